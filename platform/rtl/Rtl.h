#pragma once
// Numeric helpers with the runtime library's semantics that documents and
// page arithmetic depend on.
#include <cstdint>

namespace plat {

// Nearest integer, halves to even (banker's rounding), as the runtime's Round.
int64_t RoundHalfEven(double value);

// a * b / c computed in 64 bits, rounded to nearest with halves away from
// zero; -1 when c is 0 (the platform's MulDiv contract).
int32_t MulDiv(int32_t a, int32_t b, int32_t c);

} // namespace plat
