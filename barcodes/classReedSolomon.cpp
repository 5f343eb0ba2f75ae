/*
 * Adds Reed-Solomon error codewords to a Data Matrix codeword stream. Encode looks up the block
 * layout of the symbol, divides each interleaved block by a generator polynomial and writes the
 * remainders after the data. The tables build on each other: field() supplies powers and
 * logarithms, generators() multiplies out the polynomials with them, and products() turns one
 * polynomial into rows of ready products. Each table is built on first use and kept for the rest
 * of the run.
 */
#include "barcodes/classReedSolomon.h"

#include <array>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

struct TField {
    // With 512 entries the sum of two logarithms, at most 254 + 254 = 508, indexes exp without a
    // modulo. log[0] stays 0 and means nothing, so zero operands must be handled before a lookup.
    std::array<uint8_t, 512> exp{};
    std::array<int, 256> log{};
    TField()
    {
        int x = 1;
        for (int i = 0; i < 255; ++i) {
            exp[size_t(i)] = uint8_t(x);
            log[size_t(x)] = i;
            // Doubling 128 gives 0x100, which is reduced to 0x2D, so exp[8] is 45.
            x <<= 1;
            if (x & 0x100)
                x ^= 0x12D;
        }
        for (int i = 255; i < 512; ++i)
            exp[size_t(i)] = exp[size_t(i - 255)];
    }
};

const TField& field()
{
    static const TField f;
    return f;
}

// A block error length must be listed here to be encodable; other degrees keep an empty
// polynomial, for which products() returns nullptr.
constexpr int kDegrees[] = {5, 7, 10, 11, 12, 14, 18, 20, 24, 28, 36, 42, 48, 56, 62, 68};

struct TGenerators {
    std::array<TPloy, 69> polys;
    TGenerators()
    {
        for (int degree : kDegrees) {
            TPloy g{1}; // lowest first
            for (int i = 1; i <= degree; ++i) {
                // g *= (x + 2^i)
                TPloy next(g.size() + 1, 0);
                const uint8_t root = field().exp[size_t(i)];
                // Each coefficient moves one place up for x and, times the root, stays in place:
                // {1} with root 2 becomes {2, 1}.
                for (size_t k = 0; k < g.size(); ++k) {
                    next[k + 1] ^= g[k];
                    next[k] ^= TReedSolomon::Multiply(g[k], root);
                }
                g = std::move(next);
            }
            polys[size_t(degree)] = std::move(g);
        }
    }
};

const TGenerators& generators()
{
    static const TGenerators g;
    return g;
}

// For a generator, the products of its coefficients (x^(e-1) first) with
// every factor: one division step is then a shift and a row of XORs. Built
// for a degree when a symbol first needs it.
const uint8_t* products(int e)
{
    static std::array<std::vector<uint8_t>, 69> rows;
    static std::array<std::once_flag, 69> built;
    // Threads asking for the same degree wait for one build. The row is not resized afterwards, so
    // the returned pointer stays valid.
    std::call_once(built[size_t(e)], [e] {
        const TPloy& gen = generators().polys[size_t(e)];
        if (gen.size() != size_t(e + 1))
            return;
        const TField& f = field();
        std::vector<uint8_t>& t = rows[size_t(e)];
        t.assign(size_t(256 * e), 0);
        for (int j = 0; j < e; ++j) {
            const uint8_t g = gen[size_t(e - 1 - j)];
            if (!g)
                continue;
            const int gl = f.log[g];
            for (int factor = 1; factor < 256; ++factor)
                t[size_t(factor * e + j)] = f.exp[size_t(f.log[size_t(factor)] + gl)];
        }
    });
    return rows[size_t(e)].empty() ? nullptr : rows[size_t(e)].data();
}

} // namespace

uint8_t TReedSolomon::Multiply(uint8_t a, uint8_t b)
{
    if (!a || !b)
        return 0;
    const TField& f = field();
    return f.exp[size_t(f.log[a] + f.log[b])];
}

const TPloy& TReedSolomon::Generator(int degree)
{
    static const TPloy empty;
    if (degree < 0 || degree > 68)
        return empty;
    return generators().polys[size_t(degree)];
}

TEcc200ByteArray TReedSolomon::Encode(const TEcc200ByteArray& CodewordStream, int aSize)
{
    if (aSize < 1 || aSize > 30)
        throw plat::Exception(QStringLiteral("Size specified not found - cannot encode"));
    const TECC200Param& p = Ecc200Param(aSize);
    // The loops below index the stream by the block layout, so its length has to match exactly.
    if (int(CodewordStream.size()) != p.DataLength)
        throw EDataMatrixException(QStringLiteral("Codeword stream does not match the symbol size"));
    const int B = p.BlockCount;
    const int e = p.BlockErrorLength;
    const uint8_t* table = e >= 1 && e <= 68 ? products(e) : nullptr;
    if (!table)
        throw EDataMatrixException(QStringLiteral("No error correction for the symbol size"));

    TEcc200ByteArray out(size_t(p.DataLength + p.ErrorLength), 0);
    std::memcpy(out.data(), CodewordStream.data(), CodewordStream.size());
    uint8_t rem[69];
    for (int b = 0; b < B; ++b) {
        // The 1558 data codewords of 144x144 do not divide by 10: blocks 0 to 7 take 156 and
        // blocks 8 and 9 take 155.
        const int nb = (p.Size == ecc200_144x144 && b >= 8) ? 155 : p.BlockDataLength;
        // Remainder register rem[0] is the highest coefficient.
        std::memset(rem, 0, sizeof rem);
        for (int k = 0; k < nb; ++k) {
            // The factor is the next data codeword plus the coefficient about to be shifted out;
            // it selects the row to subtract, which in this field is XOR.
            const uint8_t factor = CodewordStream[size_t(b + k * B)] ^ rem[0];
            std::memmove(rem, rem + 1, size_t(e)); // rem[e] stays 0
            const uint8_t* row = table + size_t(factor) * size_t(e);
            for (int j = 0; j < e; ++j)
                rem[j] ^= row[j];
        }
        for (int j = 0; j < e; ++j)
            out[size_t(b + (nb + j) * B)] = rem[j];
    }
    return out;
}
