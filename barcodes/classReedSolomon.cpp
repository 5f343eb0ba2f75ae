#include "barcodes/classReedSolomon.h"

#include <array>
#include <cstring>

namespace {

struct TField {
    std::array<uint8_t, 512> exp{};
    std::array<int, 256> log{};
    TField()
    {
        int x = 1;
        for (int i = 0; i < 255; ++i) {
            exp[size_t(i)] = uint8_t(x);
            log[size_t(x)] = i;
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
    if (int(CodewordStream.size()) != p.DataLength)
        throw EDataMatrixException(QStringLiteral("Codeword stream does not match the symbol size"));
    const int B = p.BlockCount;
    const int e = p.BlockErrorLength;
    const TPloy& gen = Generator(e);
    const TField& f = field();
    int genLog[69];
    for (int i = 0; i < e; ++i)
        genLog[i] = gen[size_t(i)] ? f.log[gen[size_t(i)]] : -1;

    TEcc200ByteArray out(size_t(p.DataLength + p.ErrorLength), 0);
    std::memcpy(out.data(), CodewordStream.data(), CodewordStream.size());
    uint8_t rem[68];
    for (int b = 0; b < B; ++b) {
        const int nb = (p.Size == ecc200_144x144 && b >= 8) ? 155 : p.BlockDataLength;
        // Remainder register rem[0] is the highest coefficient.
        std::memset(rem, 0, size_t(e));
        for (int k = 0; k < nb; ++k) {
            const uint8_t factor = CodewordStream[size_t(b + k * B)] ^ rem[0];
            std::memmove(rem, rem + 1, size_t(e - 1));
            rem[e - 1] = 0;
            if (factor) {
                const int lf = f.log[factor];
                // gen coefficients from x^(e-1) down to x^0
                for (int j = 0; j < e; ++j) {
                    const int gl = genLog[e - 1 - j];
                    if (gl >= 0)
                        rem[j] ^= f.exp[size_t(lf + gl)];
                }
            }
        }
        for (int j = 0; j < e; ++j)
            out[size_t(b + (nb + j) * B)] = rem[j];
    }
    return out;
}
