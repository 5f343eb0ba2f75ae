#include "platform/rtl/Rtl.h"

#include <cmath>

namespace plat {

int64_t RoundHalfEven(double value)
{
    return static_cast<int64_t>(std::nearbyint(value)); // default FE_TONEAREST: halves to even
}

int32_t MulDiv(int32_t a, int32_t b, int32_t c)
{
    if (c == 0)
        return -1;
    const int64_t product = static_cast<int64_t>(a) * b;
    int64_t q = product / c;
    const int64_t r = product % c;
    // Round half away from zero: compare twice the remainder with the divisor.
    if (r != 0 && 2 * (r < 0 ? -r : r) >= (c < 0 ? -static_cast<int64_t>(c) : c))
        q += ((product < 0) != (c < 0)) ? -1 : 1;
    return static_cast<int32_t>(q);
}

} // namespace plat
