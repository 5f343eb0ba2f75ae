#include "document/FieldJson.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Numbers from a field's JSON: whole values in the int range only. A huge or
// NaN double is refused before any conversion (once undefined behaviour,
// found by fuzz_document under UBSan).
TEST(FieldJson, IntegersComeOnlyFromWholeNumbersInRange)
{
    const struct {
        plat::JsonValue value;
        bool ok;
        int out;
    } cases[] = {
        {plat::JsonValue(7), true, 7},
        {plat::JsonValue(-3.0), true, -3},
        {plat::JsonValue(2147483647.0), true, 2147483647},
        {plat::JsonValue(2.5), false, 0},
        {plat::JsonValue(2147483648.0), false, 0},
        {plat::JsonValue(1.6777e19), false, 0},
        {plat::JsonValue(-1e300), false, 0},
        {plat::JsonValue(std::numeric_limits<double>::quiet_NaN()), false, 0},
        {plat::JsonValue(std::numeric_limits<double>::infinity()), false, 0},
        {plat::JsonValue(" 12 "), true, 12},
    };
    for (const auto& c : cases) {
        int out = 0;
        EXPECT_EQ(fieldjson::ToInt(c.value, out), c.ok) << c.value.toDouble();
        EXPECT_EQ(out, c.out) << c.value.toDouble();
    }
}
