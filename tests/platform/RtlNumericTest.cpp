/*
 * Runs tables of inputs with exact results through two rounding rules: ties to the even neighbour
 * for doubles, ties away from zero for a 32-bit multiply and divide.
 */
#include "platform/rtl/Rtl.h"

#include <gtest/gtest.h>

TEST(RtlNumeric, RoundHalvesToEven)
{
    struct { double in; int64_t out; } cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.4999, 2}, {2.5001, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::RoundHalfEven(c.in), c.out) << c.in;
}

TEST(RtlNumeric, MulDivRoundsHalfAwayFromZero)
{
    // 2000000000 * 2 exceeds 32 bits before the division by 4, so the product must be held wider;
    // a zero divisor gives -1.
    struct { int32_t a, b, c, out; } cases[] = {
        {1, 3, 2, 2}, {-1, 3, 2, -2}, {1, 1, 3, 0}, {2, 1, 3, 1},
        {254, 10000, 100, 25400}, {2000000000, 2, 4, 1000000000}, {5, 5, 0, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::MulDiv(c.a, c.b, c.c), c.out) << c.a << "*" << c.b << "/" << c.c;
}
