#pragma once
// Bit helpers shared by the designers and the LinkWare Live client. The bit
// number is taken modulo 32, so bit 33 is bit 1.
#include <cstdint>

constexpr bool TestBit(int32_t value, int bit)
{
    return (uint32_t(value) >> (unsigned(bit) % 32u)) & 1u;
}

constexpr int32_t SetBit(int32_t value, int bit)
{
    return int32_t(uint32_t(value) | (1u << (unsigned(bit) % 32u)));
}

constexpr int32_t ChangeBit(bool state, int32_t value, int bit)
{
    const uint32_t mask = 1u << (unsigned(bit) % 32u);
    return int32_t(state ? uint32_t(value) | mask : uint32_t(value) & ~mask);
}
