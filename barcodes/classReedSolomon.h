#pragma once
// Reed-Solomon error correction of Data Matrix ECC 200: GF(256)/0x12D,
// generator roots 2^1 .. 2^e, blocks interleaved.
#include "barcodes/types_ecc200.h"

using TPloy = std::vector<uint8_t>; // lowest degree first

class TReedSolomon {
public:
    // Data and error codewords, interleaved, for the data codewords of `aSize`.
    static TEcc200ByteArray Encode(const TEcc200ByteArray& CodewordStream, int aSize);
    // Generator of degree `degree`, lowest coefficient first (leading 1 last).
    static const TPloy& Generator(int degree);
    static uint8_t Multiply(uint8_t a, uint8_t b);
};
