#include "barcodes/QRCodeEncoder.h"

#include <cstring>

namespace {

// Error correction codewords per block and number of blocks, by level
// (L, M, Q, H) and version (index 0 unused); ISO/IEC 18004 table 9.
constexpr int8_t kEccPerBlock[4][41] = {
    {-1, 7, 10, 15, 20, 26, 18, 20, 24, 30, 18, 20, 24, 26, 30, 22, 24, 28, 30, 28, 28,
     28, 28, 30, 30, 26, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {-1, 10, 16, 26, 18, 24, 16, 18, 22, 22, 26, 30, 22, 22, 24, 24, 28, 28, 26, 26, 26,
     26, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28},
    {-1, 13, 22, 18, 26, 18, 24, 18, 22, 20, 24, 28, 26, 24, 20, 30, 24, 28, 28, 26, 30,
     28, 30, 30, 30, 30, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {-1, 17, 28, 22, 16, 22, 28, 26, 26, 24, 28, 24, 28, 22, 24, 24, 30, 28, 28, 26, 28,
     30, 24, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
};
constexpr int8_t kNumBlocks[4][41] = {
    {-1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 4, 4, 4, 4, 4, 6, 6, 6, 6, 7, 8,
     8, 9, 9, 10, 12, 12, 12, 13, 14, 15, 16, 17, 18, 19, 19, 20, 21, 22, 24, 25},
    {-1, 1, 1, 1, 2, 2, 4, 4, 4, 5, 5, 5, 8, 9, 9, 10, 10, 11, 13, 14, 16,
     17, 17, 18, 20, 21, 23, 25, 26, 28, 29, 31, 33, 35, 37, 38, 40, 43, 45, 47, 49},
    {-1, 1, 1, 2, 2, 4, 4, 6, 6, 8, 8, 8, 10, 12, 16, 12, 17, 16, 18, 21, 20,
     23, 23, 25, 27, 29, 34, 34, 35, 38, 40, 43, 45, 48, 51, 53, 56, 59, 62, 65, 68},
    {-1, 1, 1, 2, 4, 4, 4, 5, 6, 8, 8, 11, 11, 16, 16, 18, 16, 19, 21, 25, 25,
     25, 34, 30, 32, 35, 37, 40, 42, 45, 48, 51, 54, 57, 60, 63, 66, 70, 74, 77, 81},
};

int rawDataModules(int ver)
{
    int result = (16 * ver + 128) * ver + 64;
    if (ver >= 2) {
        const int numAlign = ver / 7 + 2;
        result -= (25 * numAlign - 10) * numAlign - 55;
        if (ver >= 7)
            result -= 36;
    }
    return result;
}

} // namespace

// ---------------------------------------------------------------------------

int TErrorCorrectionLevel::FormatBits(TErrorCorrectionOrdinal level)
{
    static constexpr int bits[4] = {1, 0, 3, 2};
    return bits[level & 3];
}

TGenericGF::TGenericGF(int primitive, int generatorBase) : m_base(generatorBase)
{
    int x = 1;
    for (int i = 0; i < 255; ++i) {
        m_exp[i] = uint8_t(x);
        m_log[x] = i;
        x <<= 1;
        if (x & 0x100)
            x ^= primitive;
    }
    for (int i = 255; i < 512; ++i)
        m_exp[i] = m_exp[i - 255];
    m_log[0] = 0;
}

const TGenericGF& TGenericGF::QRCodeField256()
{
    static const TGenericGF field(0x11D, 0);
    return field;
}

TGenericGFPoly::TGenericGFPoly(const TGenericGF& field, std::vector<uint8_t> coefficients)
    : m_field(&field), m_coef(std::move(coefficients))
{
}

TGenericGFPoly TGenericGFPoly::Multiply(const TGenericGFPoly& other) const
{
    std::vector<uint8_t> product(m_coef.size() + other.m_coef.size() - 1, 0);
    for (size_t i = 0; i < m_coef.size(); ++i)
        for (size_t j = 0; j < other.m_coef.size(); ++j)
            product[i + j] ^= m_field->Multiply(m_coef[i], other.m_coef[j]);
    return TGenericGFPoly(*m_field, std::move(product));
}

namespace {

// Generators (x - a^base)...(x - a^(base+degree-1)), highest first.
std::vector<std::vector<uint8_t>> BuildGenerators(const TGenericGF& field, int maxDegree)
{
    std::vector<std::vector<uint8_t>> gens{{1}};
    while (int(gens.size()) <= maxDegree) {
        const int d = int(gens.size());
        TGenericGFPoly prev(field, gens.back());
        gens.push_back(prev.Multiply(TGenericGFPoly(field, {1, field.Exp(d - 1 + field.GeneratorBase())})).Coefficients());
    }
    return gens;
}

// Every degree a QR or Micro QR block uses, built once and never changed
// afterwards, so threads share it without a lock.
constexpr int MaxQRGeneratorDegree = 68;

const std::vector<std::vector<uint8_t>>& QRGenerators()
{
    static const std::vector<std::vector<uint8_t>> gens = BuildGenerators(TGenericGF::QRCodeField256(), MaxQRGeneratorDegree);
    return gens;
}

} // namespace

std::vector<uint8_t> TReedSolomonEncoder::Generator(int degree) const
{
    if (&m_field == &TGenericGF::QRCodeField256() && degree <= MaxQRGeneratorDegree)
        return QRGenerators()[size_t(degree)];
    return BuildGenerators(m_field, degree)[size_t(degree)]; // other fields are not cached
}

void TReedSolomonEncoder::Encode(const uint8_t* data, int dataLen, uint8_t* ecOut, int ecLen) const
{
    if (ecLen <= 0 || ecLen > 255)
        return;
    const std::vector<uint8_t> gen = Generator(ecLen); // gen[0] == 1
    int genLog[256];
    for (int i = 1; i <= ecLen; ++i)
        genLog[i] = gen[i] ? m_field.Log(gen[i]) : -1;
    std::memset(ecOut, 0, size_t(ecLen));
    for (int i = 0; i < dataLen; ++i) {
        const uint8_t factor = data[i] ^ ecOut[0];
        std::memmove(ecOut, ecOut + 1, size_t(ecLen - 1));
        ecOut[ecLen - 1] = 0;
        if (factor) {
            const int lf = m_field.Log(factor);
            for (int j = 0; j < ecLen; ++j)
                if (genLog[j + 1] >= 0)
                    ecOut[j] ^= m_field.Exp(lf + genLog[j + 1]);
        }
    }
}

// ---------------------------------------------------------------------------

void TBitArray::AppendBits(uint32_t value, int numBits)
{
    for (int i = numBits - 1; i >= 0; --i) {
        if ((m_size & 7) == 0)
            m_bytes.push_back(0);
        if ((value >> i) & 1)
            m_bytes.back() |= uint8_t(0x80 >> (m_size & 7));
        ++m_size;
    }
}

TByteMatrix::TByteMatrix(int size) : m_size(size), m_cells(size_t(size) * size, 0) {}

int TECBlocks::NumBlocks() const
{
    int n = 0;
    for (const auto& b : Blocks)
        n += b.Count;
    return n;
}

int TECBlocks::TotalDataCodewords() const
{
    int n = 0;
    for (const auto& b : Blocks)
        n += b.Count * b.DataCodewords;
    return n;
}

struct TVersionTable {
    std::vector<TVersion> versions;
    TVersionTable()
    {
        versions.reserve(40);
        for (int v = 1; v <= 40; ++v)
            versions.push_back(TVersion(v));
    }
};

TVersion::TVersion(int number) : m_number(number), m_totalCodewords(rawDataModules(number) / 8)
{
    for (int level = 0; level < 4; ++level) {
        const int blocks = kNumBlocks[level][number];
        const int ec = kEccPerBlock[level][number];
        const int shortLen = m_totalCodewords / blocks;
        const int longCount = m_totalCodewords % blocks;
        TECBlocks& e = m_ecBlocks[level];
        e.ECCodewordsPerBlock = ec;
        e.Blocks.push_back({blocks - longCount, shortLen - ec});
        if (longCount)
            e.Blocks.push_back({longCount, shortLen + 1 - ec});
    }
    if (number >= 2) {
        const int size = Dimension();
        const int numAlign = number / 7 + 2;
        const int step = (number == 32) ? 26 : (number * 4 + numAlign * 2 + 1) / (numAlign * 2 - 2) * 2;
        m_alignment.assign(size_t(numAlign), 0);
        m_alignment[0] = 6;
        for (int i = numAlign - 1, pos = size - 7; i >= 1; --i, pos -= step)
            m_alignment[size_t(i)] = pos;
    }
}

const TVersion& TVersion::GetVersion(int number)
{
    static const TVersionTable table;
    if (number < 1 || number > 40)
        throw EQRMatrixTooLarge(QStringLiteral("Trying to store too many bytes"));
    return table.versions[size_t(number - 1)];
}

// ---------------------------------------------------------------------------

int TMatrixUtil::FormatInfoBits(TErrorCorrectionOrdinal level, int mask)
{
    const int data = (TErrorCorrectionLevel::FormatBits(level) << 3) | mask;
    int rem = data;
    for (int i = 0; i < 10; ++i)
        rem = (rem << 1) ^ ((rem >> 9) * 0x537);
    return ((data << 10) | (rem & 0x3FF)) ^ 0x5412;
}

int TMatrixUtil::VersionInfoBits(int version)
{
    int rem = version;
    for (int i = 0; i < 12; ++i)
        rem = (rem << 1) ^ ((rem >> 11) * 0x1F25);
    return (version << 12) | (rem & 0xFFF);
}

void TMatrixUtil::BuildFunctionPatterns(const TVersion& version, TByteMatrix& m, std::vector<uint8_t>& fn)
{
    const int size = version.Dimension();
    m = TByteMatrix(size);
    fn.assign(size_t(size) * size, 0);
    auto set = [&](int x, int y, bool dark) {
        m.Set(x, y, dark ? 1 : 0);
        fn[size_t(y) * size + x] = 1;
    };
    // Timing patterns.
    for (int i = 0; i < size; ++i) {
        set(6, i, i % 2 == 0);
        set(i, 6, i % 2 == 0);
    }
    // Finder patterns with their separators.
    auto finder = [&](int cx, int cy) {
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx) {
                const int x = cx + dx, y = cy + dy;
                if (x < 0 || y < 0 || x >= size || y >= size)
                    continue;
                const int dist = std::max(std::abs(dx), std::abs(dy));
                set(x, y, dist != 2 && dist != 4);
            }
    };
    finder(3, 3);
    finder(size - 4, 3);
    finder(3, size - 4);
    // Alignment patterns, except where they meet the finders.
    const auto& centers = version.AlignmentPatternCenters();
    const int n = int(centers.size());
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            if ((i == 0 && j == 0) || (i == 0 && j == n - 1) || (i == n - 1 && j == 0))
                continue;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    set(centers[size_t(i)] + dx, centers[size_t(j)] + dy,
                        std::max(std::abs(dx), std::abs(dy)) != 1);
        }
    // Format areas (filled per mask later) and the dark module.
    for (int i = 0; i < 9; ++i) {
        fn[size_t(8) * size + i] = 1;
        fn[size_t(i) * size + 8] = 1;
    }
    for (int i = 0; i < 8; ++i) {
        fn[size_t(8) * size + (size - 1 - i)] = 1;
        fn[size_t(size - 1 - i) * size + 8] = 1;
    }
    set(8, size - 8, true);
    // Version information.
    if (version.Number() >= 7) {
        const int bits = VersionInfoBits(version.Number());
        for (int i = 0; i < 18; ++i) {
            const bool bit = (bits >> i) & 1;
            const int a = size - 11 + i % 3, b = i / 3;
            set(a, b, bit);
            set(b, a, bit);
        }
    }
}

namespace {

// The modules of the two copies of the format information: f(x, y, bit).
template <typename F>
void forEachFormatModule(int size, F&& f)
{
    for (int i = 0; i <= 5; ++i)
        f(8, i, i);
    f(8, 7, 6);
    f(8, 8, 7);
    f(7, 8, 8);
    for (int i = 9; i < 15; ++i)
        f(14 - i, 8, i);
    for (int i = 0; i < 8; ++i)
        f(size - 1 - i, 8, i);
    for (int i = 8; i < 15; ++i)
        f(8, size - 15 + i, i);
}

} // namespace

void TMatrixUtil::PlaceFormatInfo(TErrorCorrectionOrdinal level, int mask, TByteMatrix& m)
{
    const int bits = FormatInfoBits(level, mask);
    forEachFormatModule(m.Width(), [&](int x, int y, int bit) { m.Set(x, y, uint8_t((bits >> bit) & 1)); });
    m.Set(8, m.Width() - 8, 1);
}

void TMatrixUtil::PlaceData(const std::vector<uint8_t>& cw, TByteMatrix& m, const std::vector<uint8_t>& fn)
{
    const int size = m.Width();
    const size_t totalBits = cw.size() * 8;
    size_t i = 0;
    for (int right = size - 1; right >= 1; right -= 2) {
        if (right == 6)
            right = 5;
        const bool upward = ((right + 1) & 2) == 0;
        for (int vert = 0; vert < size; ++vert) {
            const int y = upward ? size - 1 - vert : vert;
            for (int j = 0; j < 2; ++j) {
                const int x = right - j;
                if (fn[size_t(y) * size + x])
                    continue;
                uint8_t v = 0;
                if (i < totalBits)
                    v = (cw[i >> 3] >> (7 - (i & 7))) & 1;
                ++i;
                m.Set(x, y, v);
            }
        }
    }
}

namespace {

constexpr int kMaxSize = 177;

// The eight mask patterns over the largest matrix, one byte per module.
const uint8_t* maskTable(int mask)
{
    static const std::vector<uint8_t> table = [] {
        std::vector<uint8_t> t(size_t(8) * kMaxSize * kMaxSize);
        for (int k = 0; k < 8; ++k)
            for (int y = 0; y < kMaxSize; ++y)
                for (int x = 0; x < kMaxSize; ++x) {
                    bool invert;
                    switch (k) {
                    case 0: invert = (x + y) % 2 == 0; break;
                    case 1: invert = y % 2 == 0; break;
                    case 2: invert = x % 3 == 0; break;
                    case 3: invert = (x + y) % 3 == 0; break;
                    case 4: invert = (x / 3 + y / 2) % 2 == 0; break;
                    case 5: invert = (x * y) % 2 + (x * y) % 3 == 0; break;
                    case 6: invert = ((x * y) % 2 + (x * y) % 3) % 2 == 0; break;
                    default: invert = ((x + y) % 2 + (x * y) % 3) % 2 == 0; break;
                    }
                    t[(size_t(k) * kMaxSize + y) * kMaxSize + x] = invert;
                }
        return t;
    }();
    return table.data() + size_t(mask & 7) * kMaxSize * kMaxSize;
}

inline int popcount64(uint64_t x)
{
    x = x - ((x >> 1) & 0x5555555555555555ull);
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return int((x * 0x0101010101010101ull) >> 56);
}

// One row or column of modules as N 64-bit words; module i at bit i + 4, so
// that four light modules pad it on each side.
template <int N>
struct TLine {
    uint64_t w[N] = {};
    void set(int i) { w[i >> 6] |= uint64_t(1) << (i & 63); }
    friend TLine operator&(const TLine& a, const TLine& b)
    {
        TLine r;
        for (int j = 0; j < N; ++j)
            r.w[j] = a.w[j] & b.w[j];
        return r;
    }
    friend TLine operator|(const TLine& a, const TLine& b)
    {
        TLine r;
        for (int j = 0; j < N; ++j)
            r.w[j] = a.w[j] | b.w[j];
        return r;
    }
    friend TLine operator^(const TLine& a, const TLine& b)
    {
        TLine r;
        for (int j = 0; j < N; ++j)
            r.w[j] = a.w[j] ^ b.w[j];
        return r;
    }
    static TLine Load(const uint64_t* words)
    {
        TLine r;
        for (int j = 0; j < N; ++j)
            r.w[j] = words[j];
        return r;
    }
    TLine operator~() const
    {
        TLine r;
        for (int j = 0; j < N; ++j)
            r.w[j] = ~w[j];
        return r;
    }
    // Bit i of the result is bit i + k (shr) or i - k (shl) of this; 0 < k < 64.
    TLine shr(int k) const
    {
        TLine r;
        for (int j = 0; j < N; ++j)
            r.w[j] = (w[j] >> k) | (j + 1 < N ? w[j + 1] << (64 - k) : 0);
        return r;
    }
    TLine shl(int k) const
    {
        TLine r;
        for (int j = 0; j < N; ++j)
            r.w[j] = (w[j] << k) | (j > 0 ? w[j - 1] >> (64 - k) : 0);
        return r;
    }
    int count() const
    {
        int c = 0;
        for (int j = 0; j < N; ++j)
            c += popcount64(w[j]);
        return c;
    }
};

// Rules 1 and 3 on one line; `valid` marks the modules of the matrix.
template <int N>
int linePenalty(const TLine<N>& dark, const TLine<N>& valid)
{
    const TLine<N> light = ~dark & valid;
    // Rule 1: a run of n >= 5 has n - 4 five-module windows and scores n - 2.
    const TLine<N> d5 = dark & dark.shr(1) & dark.shr(2) & dark.shr(3) & dark.shr(4);
    const TLine<N> l5 = light & light.shr(1) & light.shr(2) & light.shr(3) & light.shr(4);
    const TLine<N> w = d5 | l5;
    int penalty = w.count() + 2 * (w & ~w.shl(1)).count();
    // Rule 3: 1011101 with four light modules before or after; outside the
    // matrix counts as light.
    const TLine<N> lp = ~dark;
    const TLine<N> pat = dark & lp.shr(1) & dark.shr(2) & dark.shr(3) & dark.shr(4) & lp.shr(5) & dark.shr(6);
    const TLine<N> before = lp.shl(1) & lp.shl(2) & lp.shl(3) & lp.shl(4);
    const TLine<N> after = lp.shr(7) & lp.shr(8) & lp.shr(9) & lp.shr(10);
    penalty += 40 * (pat & (before | after)).count();
    return penalty;
}

// The four rules over a matrix given as its rows and its columns.
template <int N>
int penaltyOfLines(const TLine<N>* rows, const TLine<N>* cols, int size)
{
    TLine<N> valid;
    for (int i = 0; i < size; ++i)
        valid.set(i + 4);
    int penalty = 0;
    int dark = 0;
    for (int i = 0; i < size; ++i) {
        penalty += linePenalty(rows[i], valid) + linePenalty(cols[i], valid);
        dark += rows[i].count();
    }
    // Rule 2: 2 x 2 blocks of one colour.
    for (int y = 0; y + 1 < size; ++y) {
        const TLine<N> dd = rows[y] & rows[y + 1];
        const TLine<N> ll = ~rows[y] & ~rows[y + 1] & valid;
        penalty += 3 * ((dd & dd.shr(1)) | (ll & ll.shr(1))).count();
    }
    // Rule 4: each full 5 % by which the dark share differs from half.
    const int total = size * size;
    penalty += std::abs(dark * 2 - total) * 10 / total * 10;
    return penalty;
}

template <int N>
void linesOf(const uint8_t* d, int size, TLine<N>* rows, TLine<N>* cols)
{
    for (int y = 0; y < size; ++y) {
        const uint8_t* r = d + size_t(y) * size;
        for (int x = 0; x < size; ++x)
            if (r[x]) {
                rows[y].set(x + 4);
                cols[x].set(y + 4);
            }
    }
}

template <int N>
int penaltyOf(const uint8_t* d, int size)
{
    TLine<N> rows[kMaxSize], cols[kMaxSize];
    linesOf<N>(d, size, rows, cols);
    return penaltyOfLines<N>(rows, cols, size);
}

// A mask pattern as the bits of the rows and of the columns of the largest
// matrix, laid out as TLine's words (module i at bit i + 4).
struct TMaskPlanes {
    uint64_t rows[kMaxSize][3] = {};
    uint64_t cols[kMaxSize][3] = {};
};

const TMaskPlanes& maskPlanes(int mask)
{
    static const std::vector<TMaskPlanes> planes = [] {
        std::vector<TMaskPlanes> p(8);
        for (int k = 0; k < 8; ++k) {
            const uint8_t* t = maskTable(k);
            for (int y = 0; y < kMaxSize; ++y)
                for (int x = 0; x < kMaxSize; ++x)
                    if (t[size_t(y) * kMaxSize + x]) {
                        p[size_t(k)].rows[y][(x + 4) >> 6] |= uint64_t(1) << ((x + 4) & 63);
                        p[size_t(k)].cols[x][(y + 4) >> 6] |= uint64_t(1) << ((y + 4) & 63);
                    }
        }
        return p;
    }();
    return planes[size_t(mask & 7)];
}

// The mask of lowest penalty (the lower number of equal ones) for the
// unmasked matrix: each trial is the matrix's rows and columns with the
// mask's bits flipped outside the function patterns and the format bits
// set, the same modules ApplyMask and PlaceFormatInfo give, without a byte
// matrix per trial.
template <int N>
int chooseMaskOf(const TByteMatrix& base, const std::vector<uint8_t>& fn, TErrorCorrectionOrdinal level)
{
    const int size = base.Width();
    TLine<N> baseRows[kMaxSize], baseCols[kMaxSize], freeRows[kMaxSize], freeCols[kMaxSize];
    linesOf<N>(base.Data(), size, baseRows, baseCols);
    for (int y = 0; y < size; ++y) {
        const uint8_t* f = fn.data() + size_t(y) * size;
        for (int x = 0; x < size; ++x)
            if (!f[x]) {
                freeRows[y].set(x + 4);
                freeCols[x].set(y + 4);
            }
    }
    struct TFormatModule { int x, y, bit; };
    TFormatModule format[30];
    int formatCount = 0;
    forEachFormatModule(size, [&](int x, int y, int bit) { format[formatCount++] = {x, y, bit}; });
    TLine<N> rows[kMaxSize], cols[kMaxSize];
    int best = -1, bestMask = 0;
    for (int mask = 0; mask < 8; ++mask) {
        const TMaskPlanes& planes = maskPlanes(mask);
        for (int i = 0; i < size; ++i) {
            rows[i] = baseRows[i] ^ (TLine<N>::Load(planes.rows[i]) & freeRows[i]);
            cols[i] = baseCols[i] ^ (TLine<N>::Load(planes.cols[i]) & freeCols[i]);
        }
        // The format areas are light in the unmasked matrix and no mask
        // touches them: their dark bits are set.
        const int bits = TMatrixUtil::FormatInfoBits(level, mask);
        for (int k = 0; k < formatCount; ++k)
            if ((bits >> format[k].bit) & 1) {
                rows[format[k].y].set(format[k].x + 4);
                cols[format[k].x].set(format[k].y + 4);
            }
        const int score = penaltyOfLines<N>(rows, cols, size);
        if (best < 0 || score < best) {
            best = score;
            bestMask = mask;
        }
    }
    return bestMask;
}

} // namespace

void TMatrixUtil::ApplyMask(int mask, TByteMatrix& m, const std::vector<uint8_t>& fn)
{
    const int size = m.Width();
    const uint8_t* table = maskTable(mask);
    uint8_t* d = m.Data();
    for (int y = 0; y < size; ++y) {
        const uint8_t* f = fn.data() + size_t(y) * size;
        const uint8_t* t = table + size_t(y) * kMaxSize;
        uint8_t* row = d + size_t(y) * size;
        for (int x = 0; x < size; ++x)
            row[x] ^= t[x] & uint8_t(f[x] ^ 1);
    }
}

int TMatrixUtil::ChooseMask(const TByteMatrix& m, const std::vector<uint8_t>& fn, TErrorCorrectionOrdinal level)
{
    switch ((m.Width() + 8 + 63) / 64) {
    case 1: return chooseMaskOf<1>(m, fn, level);
    case 2: return chooseMaskOf<2>(m, fn, level);
    default: return chooseMaskOf<3>(m, fn, level);
    }
}

int TMatrixUtil::Penalty(const TByteMatrix& m)
{
    const int size = m.Width();
    switch ((size + 8 + 63) / 64) {
    case 1: return penaltyOf<1>(m.Data(), size);
    case 2: return penaltyOf<2>(m.Data(), size);
    default: return penaltyOf<3>(m.Data(), size);
    }
}

// ---------------------------------------------------------------------------

bool TEncoder::IsAlphanumeric(char16_t c)
{
    return AlphanumericCode(c) >= 0;
}

int TEncoder::AlphanumericCode(char16_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    switch (c) {
    case ' ': return 36;
    case '$': return 37;
    case '%': return 38;
    case '*': return 39;
    case '+': return 40;
    case '-': return 41;
    case '.': return 42;
    case '/': return 43;
    case ':': return 44;
    default: return -1;
    }
}

int TEncoder::CharCountBits(TQRMode mode, int version)
{
    const int range = version <= 9 ? 0 : version <= 26 ? 1 : 2;
    static constexpr int bits[3][3] = {{10, 12, 14}, {9, 11, 13}, {8, 16, 16}};
    return bits[int(mode)][range];
}

TQRCode TEncoder::Encode(TQRMode mode, const QByteArray& payload, int charCount, TErrorCorrectionOrdinal level)
{
    // Data bits without the count, to size the version.
    const int n = int(payload.size());
    int dataBits = 0;
    switch (mode) {
    case TQRMode::Numeric: dataBits = (n / 3) * 10 + (n % 3 == 2 ? 7 : n % 3 == 1 ? 4 : 0); break;
    case TQRMode::Alphanumeric: dataBits = (n / 2) * 11 + (n % 2) * 6; break;
    case TQRMode::Byte: dataBits = n * 8; break;
    }
    auto chooseVersion = [&](int countBits) {
        const int bytes = (4 + countBits + dataBits + 7) / 8;
        for (int v = 1; v <= 40; ++v)
            if (TVersion::GetVersion(v).ECBlocksForLevel(level).TotalDataCodewords() >= bytes)
                return v;
        return 0;
    };
    int versionNumber = chooseVersion(CharCountBits(mode, 1));
    if (versionNumber)
        versionNumber = chooseVersion(CharCountBits(mode, versionNumber));
    const int countBits = versionNumber ? CharCountBits(mode, versionNumber) : 0;
    if (!versionNumber || charCount >= (1 << countBits))
        throw EQRMatrixTooLarge(QStringLiteral("Trying to store too many bytes"));
    const TVersion& version = TVersion::GetVersion(versionNumber);
    const TECBlocks& ecb = version.ECBlocksForLevel(level);
    const int capacityBytes = ecb.TotalDataCodewords();

    TBitArray bits;
    bits.Reserve(capacityBytes * 8);
    static constexpr int modeIndicator[3] = {1, 2, 4};
    bits.AppendBits(uint32_t(modeIndicator[int(mode)]), 4);
    bits.AppendBits(uint32_t(charCount), countBits);
    const char* p = payload.constData();
    switch (mode) {
    case TQRMode::Numeric:
        for (int i = 0; i < n;) {
            const int k = std::min(3, n - i);
            int v = 0;
            for (int j = 0; j < k; ++j)
                v = v * 10 + (p[i + j] - '0');
            bits.AppendBits(uint32_t(v), k == 3 ? 10 : k == 2 ? 7 : 4);
            i += k;
        }
        break;
    case TQRMode::Alphanumeric:
        for (int i = 0; i < n; i += 2) {
            const int a = AlphanumericCode(char16_t(uchar(p[i])));
            if (i + 1 < n)
                bits.AppendBits(uint32_t(a * 45 + AlphanumericCode(char16_t(uchar(p[i + 1])))), 11);
            else
                bits.AppendBits(uint32_t(a), 6);
        }
        break;
    case TQRMode::Byte:
        for (int i = 0; i < n; ++i)
            bits.AppendBits(uchar(p[i]), 8);
        break;
    }
    const int capacityBits = capacityBytes * 8;
    bits.AppendBits(0, std::min(4, capacityBits - bits.Size()));
    if (bits.Size() % 8)
        bits.AppendBits(0, 8 - bits.Size() % 8);
    std::vector<uint8_t> data = bits.Bytes();
    for (bool ec = true; int(data.size()) < capacityBytes; ec = !ec)
        data.push_back(ec ? 0xEC : 0x11);

    // Reed-Solomon per block, then interleave.
    const int numBlocks = ecb.NumBlocks();
    const int ecLen = ecb.ECCodewordsPerBlock;
    std::vector<int> blockStart, blockLen;
    for (const auto& bp : ecb.Blocks)
        for (int i = 0; i < bp.Count; ++i) {
            blockStart.push_back(blockStart.empty() ? 0 : blockStart.back() + blockLen.back());
            blockLen.push_back(bp.DataCodewords);
        }
    std::vector<uint8_t> ecWords(size_t(numBlocks) * ecLen);
    const TReedSolomonEncoder rs(TGenericGF::QRCodeField256());
    for (int b = 0; b < numBlocks; ++b)
        rs.Encode(data.data() + blockStart[size_t(b)], blockLen[size_t(b)], ecWords.data() + size_t(b) * ecLen, ecLen);
    std::vector<uint8_t> final;
    final.reserve(size_t(version.TotalCodewords()));
    const int maxLen = blockLen.back();
    for (int i = 0; i < maxLen; ++i)
        for (int b = 0; b < numBlocks; ++b)
            if (i < blockLen[size_t(b)])
                final.push_back(data[size_t(blockStart[size_t(b)] + i)]);
    for (int i = 0; i < ecLen; ++i)
        for (int b = 0; b < numBlocks; ++b)
            final.push_back(ecWords[size_t(b) * ecLen + i]);

    TQRCode qr;
    qr.Mode = mode;
    qr.Version = versionNumber;
    qr.Level = level;
    TByteMatrix base;
    std::vector<uint8_t> fn;
    TMatrixUtil::BuildFunctionPatterns(version, base, fn);
    TMatrixUtil::PlaceData(final, base, fn);
    qr.MaskPattern = TMatrixUtil::ChooseMask(base, fn, level);
    TMatrixUtil::ApplyMask(qr.MaskPattern, base, fn);
    TMatrixUtil::PlaceFormatInfo(level, qr.MaskPattern, base);
    qr.Matrix = std::move(base);
    return qr;
}

// ---------------------------------------------------------------------------

TQRCodeSymbol::TQRCodeSymbol() = default;

void TQRCodeSymbol::SetData(const QString& value)
{
    // After a failed encode the same text is encoded again, so the error is
    // reported again instead of a matrix that belongs to other data.
    if (value == FData && FVersion != 0)
        return;
    FData = value;
    Update();
}

void TQRCodeSymbol::SetEncoding(int value)
{
    if (value == FEncoding)
        return;
    FEncoding = value;
    Update();
}

void TQRCodeSymbol::SetQuietZone(int value)
{
    if (value < 0 || value > 100 || value == FQuietZone)
        return;
    FQuietZone = value;
    // The matrix does not depend on the margin around it: only the size
    // changes. Without a matrix (none yet, or a failed encode) it encodes.
    if (FVersion == 0 || FUpdateLock > 0) {
        Update();
        return;
    }
    FRows = FColumns = FMatrixSize + 2 * FQuietZone;
}

void TQRCodeSymbol::SetErrorCorrectionOrdinal(TErrorCorrectionOrdinal value)
{
    if (value == FErrorCorrectionOrdinal || value > ecoH)
        return;
    FErrorCorrectionOrdinal = value;
    Update();
}

void TQRCodeSymbol::EndUpdate()
{
    if (FUpdateLock > 0 && --FUpdateLock == 0)
        Update();
}

bool TQRCodeSymbol::IsBlack(int row, int column) const
{
    const int r = row - FQuietZone, c = column - FQuietZone;
    if (r < 0 || c < 0 || r >= FMatrixSize || c >= FMatrixSize)
        return false;
    return FElements[size_t(r) * FMatrixSize + c] != 0;
}

void TQRCodeSymbol::Update()
{
    if (FUpdateLock > 0)
        return;
    // A failed encode leaves no matrix behind: the symbol never shows
    // modules that belong to other data.
    FElements.clear();
    FMatrixSize = 0;
    FVersion = 0;
    FRows = FColumns = 0;
    FFilteredData.clear();

    TQRMode mode = TQRMode::Byte;
    int encoding = FEncoding;
    if (encoding == 0) {
        bool numeric = !FData.isEmpty(), alpha = true, latin1 = true;
        for (QChar ch : FData) {
            const char16_t c = ch.unicode();
            if (c < '0' || c > '9')
                numeric = false;
            if (!TEncoder::IsAlphanumeric(c))
                alpha = false;
            if (c > 255)
                latin1 = false;
        }
        encoding = numeric ? 1 : alpha ? 2 : latin1 ? 3 : 4;
    }
    QByteArray payload;
    int count = 0;
    switch (encoding) {
    case 1:
        mode = TQRMode::Numeric;
        for (QChar ch : FData)
            if (ch >= u'0' && ch <= u'9') {
                payload.append(char(ch.unicode()));
                FFilteredData.append(ch);
            }
        count = int(payload.size());
        break;
    case 2:
        mode = TQRMode::Alphanumeric;
        for (QChar ch : FData)
            if (TEncoder::IsAlphanumeric(ch.unicode())) {
                payload.append(char(ch.unicode()));
                FFilteredData.append(ch);
            }
        count = int(payload.size());
        break;
    case 3:
        for (QChar ch : FData)
            if (ch.unicode() < 256) {
                payload.append(char(ch.unicode()));
                FFilteredData.append(ch);
            }
        count = int(payload.size());
        break;
    case 4:
    case 5:
        FFilteredData = FData;
        if (encoding == 5)
            payload = QByteArray("\xEF\xBB\xBF");
        payload += FData.toUtf8();
        count = int(payload.size());
        break;
    default:
        break; // no characters for an unknown encoding
    }
    const TQRCode qr = TEncoder::Encode(mode, payload, count, FErrorCorrectionOrdinal);
    FMatrixSize = qr.Matrix.Width();
    FElements.assign(qr.Matrix.Data(), qr.Matrix.Data() + size_t(FMatrixSize) * FMatrixSize);
    FVersion = qr.Version;
    FRows = FColumns = FMatrixSize + 2 * FQuietZone;
}
