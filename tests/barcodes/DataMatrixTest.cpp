/*
 * Checks the Data Matrix encoder and its Reed-Solomon coder in two ways: against codewords spelled
 * out in the tests, and by painting symbols and reading them back with an independent decoder. In
 * a round trip, data goes through Calculate or CalculateBytes, dmImage paints the modules the
 * encoder object then holds, and the decoded bytes are compared with the input. Size and modules
 * are read from that same object, so the encode call has to come first. Random data comes from
 * generators with fixed seeds, so one build repeats the same symbols on each run.
 */
#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "barcodes/classECC200DataMatrix.h"
#include "barcodes/classReedSolomon.h"
#include "tests/barcodes/Decode2D.h"

namespace {

using Bytes = std::vector<int>;

// Returns the data codewords alone, pads included. Encoder exceptions pass straight through to the
// calling test.
Bytes streamOf(const QByteArray& data, TEncodeMode mode = encAuto, TECC200Size size = ecc200_autosize,
               TECC200Shape shape = shape_auto, TDataMatrixType type = dmStandard)
{
    TEcc200DataMatrix dm;
    TEcc200ByteArray stream;
    dm.CalculateBytes(data, size, shape, mode, stream, type, QString());
    // Param describes the size the encode call settled on, so it is read after that call. The
    // stream goes on with error words after DataLength entries; cutting there lets tests compare
    // s.size() with a symbol's data capacity.
    const int n = dm.Param().DataLength;
    return Bytes(stream.begin(), stream.begin() + n);
}

// Builds the text for a failed round trip. The index counts data bytes, not codewords, and equals
// the shorter length when one array is a prefix of the other. The whole stream follows in decimal,
// error words included.
std::string explain(const QByteArray& got, const QByteArray& want, const TEcc200ByteArray& stream)
{
    int i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i])
        ++i;
    std::string s = "first difference at " + std::to_string(i) + " of " + std::to_string(want.size()) + "; data "
                    + want.toHex().toStdString() + "; stream";
    for (uint8_t c : stream) {
        s += ' ';
        s += std::to_string(c);
    }
    return s;
}

// Paints the symbol dm holds now, with two light modules around it. The lambda borrows dm, which
// is enough because ModuleImage calls it before returning.
QImage dmImage(const TEcc200DataMatrix& dm, int scale = 4)
{
    return decode2d::ModuleImage(dm.MatrixRowsNow(), dm.MatrixColsNow(),
                                 [&](int r, int c) { return dm.Module(r, c); }, scale, 2);
}

TEST(DataMatrix, DigitsIn10x10WithErrorWords)
{
    TEcc200DataMatrix dm;
    TEcc200ByteArray stream;
    dm.Calculate(QStringLiteral("123456"), ecc200_autosize, shape_auto, encAuto, stream, dmStandard, QString());
    EXPECT_EQ(dm.Param().Size, ecc200_10x10);
    // Digit pairs are coded as 130 plus their value: 12 gives 142, 34 gives 164, 56 gives 186.
    // Those three fill the data part and the other five are error words.
    EXPECT_EQ(Bytes(stream.begin(), stream.end()), (Bytes{142, 164, 186, 114, 25, 5, 88, 102}));
    EXPECT_EQ(dm.MatrixRowsNow(), 10);
    const auto d = decode2d::ZxingDataMatrix(dmImage(dm));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.bytes, QByteArray("123456"));
}

// Pins the coefficient order: the constant term comes first and the leading 1 last, so degree five
// gives six entries. The division in InterleavingAndFinderPattern relies on this order.
TEST(DataMatrix, GeneratorOfDegreeFive)
{
    const TPloy& g = TReedSolomon::Generator(5);
    EXPECT_EQ(Bytes(g.begin(), g.end()), (Bytes{228, 48, 15, 111, 62, 1}));
}

TEST(DataMatrix, SizeChoice)
{
    // FindFittingSize returns the capacity of the chosen symbol and stores its size. When nothing
    // fits it returns 0 and stores ecc200_autosize, as for 50 codewords in a rectangle, where the
    // largest holds 49.
    TECC200Size size;
    EXPECT_EQ(TEcc200DataMatrix::FindFittingSize(shape_auto, 5, &size), 5);
    EXPECT_EQ(size, ecc200_12x12);
    EXPECT_EQ(TEcc200DataMatrix::FindFittingSize(shape_auto, 22, &size), 22);
    EXPECT_EQ(size, ecc200_20x20);
    EXPECT_EQ(TEcc200DataMatrix::FindFittingSize(shape_Rectangle, 50, &size), 0);
    EXPECT_EQ(size, ecc200_autosize);
    EXPECT_EQ(TEcc200DataMatrix::NextCapacityAbove(shape_Square, 3), 5);
    // 1558 is the capacity of the largest symbol, 144 x 144, so there is nothing above it and the
    // answer is 0.
    EXPECT_EQ(TEcc200DataMatrix::NextCapacityAbove(shape_auto, 1558), 0);
    EXPECT_TRUE(TEcc200DataMatrix::IsSymbolCapacity(shape_Rectangle, 49));
    EXPECT_FALSE(TEcc200DataMatrix::IsSymbolCapacity(shape_Square, 49));

    // A rectangle request too long for 16 x 48 yields a square; Param names it.
    TEcc200DataMatrix dm;
    TEcc200ByteArray stream;
    // In fixed ASCII mode 60 letters take 60 codewords, more than the 49 of a 16 x 48.
    dm.Calculate(QString(60, QChar(u'a')), ecc200_autosize, shape_Rectangle, encASCII, stream, dmStandard, {});
    EXPECT_EQ(dm.Param().Size, ecc200_32x32);
    EXPECT_EQ(dm.Param().Shape(), shape_Square);
    dm.Calculate(QStringLiteral("abcd"), ecc200_autosize, shape_Rectangle, encAuto, stream, dmStandard, {});
    EXPECT_EQ(dm.Param().Size, ecc200_8x18);
}

TEST(DataMatrix, EncodationVectors)
{
    // The expected values keep the packing formula visible. C40, Text and X12 put three values
    // into two codewords as 1600 * a + 40 * b + c + 1, high byte first: A, B, C in X12 are 14, 15,
    // 16, giving 23017, so 89 and 233. EDIFACT packs four 6-bit values into three codewords: A to
    // D are 1 to 4 and give 4, 32, 196.
    struct Case {
        const char* name;
        QByteArray data;
        TEncodeMode mode;
        TDataMatrixType type;
        Bytes prefix; // first codewords of the stream
    } cases[] = {
        {"extended char", QByteArray("\xE9"), encAuto, dmStandard, {235, 0xE9 - 127}},
        {"GS1 starts with FNC1, GS is 30", QByteArray("0112345678901231\x1D" "10ABC"), encAuto, dmGS1,
         {232, 131, 142, 164, 186, 208, 220, 142, 161, 30, 140, 66, 67, 68}},
        {"Text shift 3 brace and DEL", QByteArray("{\x7F" "a"), encText, dmStandard,
         {239, (1600 * 2 + 40 * 27 + 2 + 1) >> 8, (1600 * 2 + 40 * 27 + 2 + 1) & 0xFF}},
        {"fixed X12 then lower case goes on in ASCII", QByteArray("ABCDEFabc"), encX12, dmStandard,
         {238, (1600 * 14 + 40 * 15 + 16 + 1) >> 8, (1600 * 14 + 40 * 15 + 16 + 1) & 0xFF,
          (1600 * 17 + 40 * 18 + 19 + 1) >> 8, (1600 * 17 + 40 * 18 + 19 + 1) & 0xFF, 254, 'a' + 1, 'b' + 1,
          'c' + 1}},
        {"EDIFACT stops at a character outside its set", QByteArray("ABCDa"), encEDIFACT, dmStandard,
         {240, (1 << 2) | (2 >> 4), ((2 & 15) << 4) | (3 >> 2), ((3 & 3) << 6) | 4, 31 << 2, 'a' + 1}},
    };
    for (const auto& c : cases) {
        const Bytes s = streamOf(c.data, c.mode, ecc200_autosize, shape_auto, c.type);
        // Must stop the test here, because the next line builds a range of prefix.size() entries
        // from s.
        ASSERT_GE(s.size(), c.prefix.size()) << c.name;
        EXPECT_EQ(Bytes(s.begin(), s.begin() + c.prefix.size()), c.prefix) << c.name;
    }
}

TEST(DataMatrix, GS1StreamHasNoLatch)
{
    // The literal is split after \x1D because a hex escape takes in all hex digits that follow;
    // unsplit, the 21 would become part of the escape.
    const Bytes s = streamOf(QByteArray("10ABCDEFGHIJKLMNOPQRSTUVWXYZ\x1D" "21abcdefghijklmnop"), encAuto,
                             ecc200_autosize, shape_auto, dmGS1);
    EXPECT_EQ(s.front(), 232);
    for (size_t i = 1; i < s.size(); ++i) {
        // 129 cannot be data here: ASCII characters code as 1 to 128 and digit pairs as 130 to
        // 229. The loop has to stop at it, since randomised pads after it may take the value of a
        // latch.
        if (s[i] == 129)
            break; // pads follow
        EXPECT_TRUE(s[i] != 230 && s[i] != 231 && s[i] != 238 && s[i] != 239 && s[i] != 240) << i;
    }
}

// The first pad is a plain 129 and later ones are mixed with their position, counted from 1, hence
// i + 1 for index i. At position 3, 149 * 3 % 253 + 1 is 195; 129 + 195 is 324, above 254, so 254
// is taken off and 70 remains.
TEST(DataMatrix, PadsAreRandomisedByPosition)
{
    const Bytes s = streamOf(QByteArray("A"), encASCII, ecc200_12x12);
    ASSERT_EQ(s.size(), 5u);
    EXPECT_EQ(s[0], 'A' + 1);
    EXPECT_EQ(s[1], 129);
    for (int i = 2; i < 5; ++i)
        EXPECT_EQ(s[size_t(i)], TEcc200DataMatrix::Randomise253State(129, i + 1));
    EXPECT_EQ(TEcc200DataMatrix::Randomise253State(129, 3), 129 + (149 * 3) % 253 + 1 - 254);
}

TEST(DataMatrix, C40SegmentEnds)
{
    // Nine characters (six codewords after the latch: 7), one basic
    // character left and exactly one codeword to 8 (14 x 14): ASCII, no unlatch.
    Bytes s = streamOf(QByteArray("ABCDEFGHIJ"), encC40);
    ASSERT_EQ(s.size(), 8u);
    EXPECT_EQ(s[0], 230);
    EXPECT_EQ(s[7], 'J' + 1);
    // A shifted character after a full triplet with two codewords of room:
    // shift, value, 0 as a last triplet.
    s = streamOf(QByteArray("ABC!"), encC40);
    ASSERT_EQ(s.size(), 5u);
    // The exclamation mark is shift 2 (value 1) followed by value 0, and a 0 fills the triplet.
    // The sum is 1601, which splits into 6 and 65.
    const int v = 1600 * 1 + 40 * 0 + 0 + 1;
    EXPECT_EQ(s[3], v >> 8);
    EXPECT_EQ(s[4], v & 0xFF);
    // More room: unlatch and the one character in ASCII.
    s = streamOf(QByteArray("ABCDEF!"), encC40);
    EXPECT_EQ(s[5], 254);
    EXPECT_EQ(s[6], '!' + 1);
}

TEST(DataMatrix, EdifactAndBase256Vectors)
{
    // One gathered value with room: value + unlatch in two codewords.
    Bytes s = streamOf(QByteArray("ABCDE"), encEDIFACT, ecc200_16x16);
    EXPECT_EQ(s[4], (5 << 2) | (31 >> 4));
    EXPECT_EQ(s[5], (31 & 15) << 4);
    EXPECT_EQ(s[6], 129);

    // 250 is the shortest length that needs two length codewords: 249 + 250 / 250 is 250, then 250
    // % 250 is 0. The first data byte, also 0, follows at position 4. All three are randomised by
    // their position in the stream, with the latch as position 1.
    QByteArray bytes(250, '\0');
    for (int i = 0; i < 250; ++i)
        bytes[i] = char(i);
    s = streamOf(bytes, encBase256);
    EXPECT_EQ(s[0], 231);
    EXPECT_EQ(s[1], TEcc200DataMatrix::Randomise255State(250, 2));
    EXPECT_EQ(s[2], TEcc200DataMatrix::Randomise255State(0, 3));
    EXPECT_EQ(s[3], TEcc200DataMatrix::Randomise255State(0, 4));
}

TEST(DataMatrix, Errors)
{
    TEcc200DataMatrix dm;
    TEcc200ByteArray stream;
    // Seven digits need four codewords, three pairs and a single, and a 10 x 10 holds three. The
    // stream must be empty after the failure, so a caller cannot pick up a partial result.
    EXPECT_THROW(dm.Calculate(QStringLiteral("1234567"), ecc200_10x10, shape_auto, encAuto, stream, dmStandard, {}),
                 EMatrixTooSmall);
    EXPECT_TRUE(stream.empty());
    // 3200 digits make 1600 codewords, above the limit of 1558.
    EXPECT_THROW(dm.Calculate(QString(3200, QChar(u'9')), ecc200_autosize, shape_auto, encAuto, stream, dmStandard, {}),
                 plat::Exception);
    // A latch, two length codewords and 1556 bytes make 1559, one above the largest capacity.
    EXPECT_THROW(dm.CalculateBytes(QByteArray(1556, '\xAA'), ecc200_autosize, shape_auto, encBase256, stream,
                                   dmStandard, {}),
                 EDataMatrixException);
    // Still usable afterwards; out-of-range requests are clamped.
    dm.Calculate(QStringLiteral("123456"), TECC200Size(77), TECC200Shape(9), TEncodeMode(42), stream, dmStandard, {});
    EXPECT_EQ(dm.Param().Size, ecc200_10x10);
}

TEST(DataMatrix, InterleavingAndFinderPattern)
{
    TEcc200DataMatrix dm;
    TEcc200ByteArray stream;
    // 300 digits make 150 codewords, so the rest of the data part is padding. The size of 288
    // counts data and error words together.
    dm.Calculate(QString(300, QChar(u'7')), ecc200_52x52, shape_auto, encAuto, stream, dmStandard, {});
    EXPECT_EQ(stream.size(), 288u);
    // 144 x 144: blocks 8 and 9 carry 155 data codewords.
    TEcc200ByteArray data(1558);
    for (int i = 0; i < 1558; ++i)
        data[size_t(i)] = uint8_t(i * 7);
    // Ten blocks of 62 error words add 620 to the 1558 data codewords, giving 2178.
    const TEcc200ByteArray full = TReedSolomon::Encode(data, ecc200_144x144);
    ASSERT_EQ(full.size(), 2178u);
    // Error words of block 8 from its own 155 codewords.
    TEcc200ByteArray block8;
    // Data is dealt out to the ten blocks in turn, so block 8, counted from 0, owns indexes 8, 18
    // and so on up to 1548.
    for (int k = 0; k < 155; ++k)
        block8.push_back(data[size_t(8 + 10 * k)]);
    // Recompute with the generator directly (highest first division).
    const TPloy& g = TReedSolomon::Generator(62);
    std::vector<uint8_t> rem(62, 0);
    // Long division with a shift register: rem[0] belongs to the highest power, while g starts
    // with the lowest, hence the reversed index 61 - j. The leading 1 at g[62] is left out because
    // erasing the front entry already cancels that term.
    for (uint8_t c : block8) {
        const uint8_t f = c ^ rem[0];
        rem.erase(rem.begin());
        rem.push_back(0);
        for (int j = 0; j < 62; ++j)
            rem[size_t(j)] ^= TReedSolomon::Multiply(f, g[size_t(61 - j)]);
    }
    // Block 8 has its last data codeword at 1548, so the next slot in its stride of ten is 1558,
    // the first error word of the stream. Its second error word follows ten places on.
    EXPECT_EQ(full[1558], rem[0]);
    EXPECT_EQ(full[1568], rem[1]);
    EXPECT_THROW(TReedSolomon::Encode(data, 0), plat::Exception);

    for (TECC200Size size : {ecc200_10x10, ecc200_8x32, ecc200_64x64, ecc200_144x144}) {
        dm.Calculate(QStringLiteral("1"), size, shape_auto, encAuto, stream, dmStandard, {});
        // The left column and bottom row are solid dark. The top row alternates from dark at
        // column 0, and with an even number of columns it ends light.
        const int R = dm.MatrixRowsNow(), C = dm.MatrixColsNow();
        for (int r = 0; r < R; ++r)
            ASSERT_TRUE(dm.Module(r, 0));
        for (int c = 0; c < C; ++c)
            ASSERT_TRUE(dm.Module(R - 1, c));
        EXPECT_TRUE(dm.Module(0, 0));
        EXPECT_FALSE(dm.Module(0, C - 1));
    }
}

// Characters typical of each mode.
QByteArray modeData(TEncodeMode mode, int n, QRandomGenerator& rng)
{
    static const QByteArray sets[] = {
        "Hello, World! 0123 {}~",              // ASCII
        "ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789", // C40
        "abcdefghijklmnopqrstuvwxyz 0123456789", // Text
        "ABCXYZ019*> \r",                        // X12
        "ABC.,:;@[]^0123 ",                      // EDIFACT
    };
    QByteArray out;
    for (int i = 0; i < n; ++i) {
        if (mode == encBase256) {
            out.append(char(rng.bounded(256)));
        } else {
            const QByteArray& set = sets[mode - 1];
            out.append(set[rng.bounded(int(set.size()))]);
        }
    }
    return out;
}

// Tells whether data encodes at the given size and mode. An exception that is not an
// EDataMatrixException is not taken as "too long" and reaches the test.
bool fits(const QByteArray& data, TECC200Size size, TEncodeMode mode)
{
    TEcc200DataMatrix dm;
    TEcc200ByteArray stream;
    try {
        dm.CalculateBytes(data, size, shape_auto, mode, stream, dmStandard, {});
        return true;
    } catch (const EDataMatrixException&) {
        return false;
    }
}

TEST(DataMatrix, EverySizeAndModeDecodes)
{
    QRandomGenerator rng(16022);
    const bool haveDmtx = decode2d::DmtxreadAvailable();
    for (int size = 1; size <= 30; ++size) {
        for (int m = encASCII; m <= encBase256; ++m) {
            const auto mode = TEncodeMode(m);
            // Fill the size as far as this mode goes.
            QByteArray pool = modeData(mode, Ecc200Param(size).MaxNumeric + 8, rng);
            int lo = 0, hi = int(pool.size());
            // Binary search for a long prefix that still encodes. Each nonzero lo has passed fits,
            // so data is known to encode at this size. Rounding mid up is what ends the loop: with
            // lo 3 and hi 4, mid is 4, whereas rounding down would give 3 and leave lo unchanged.
            while (lo < hi) {
                const int mid = (lo + hi + 1) / 2;
                if (fits(pool.left(mid), TECC200Size(size), mode))
                    lo = mid;
                else
                    hi = mid - 1;
            }
            const QByteArray data = pool.left(lo);
            for (TEncodeMode request : {mode, encAuto}) {
                TEcc200DataMatrix dm;
                TEcc200ByteArray stream;
                // The fixed mode is tested at the size being filled. The automatic run gets the
                // same data but picks its own size, as its codeword count may differ.
                const TECC200Size fixed = request == encAuto ? ecc200_autosize : TECC200Size(size);
                dm.CalculateBytes(data, fixed, shape_auto, request, stream, dmStandard, {});
                const auto d = decode2d::ZxingDataMatrix(dmImage(dm, size > 25 ? 3 : 4));
                ASSERT_TRUE(d.ok) << "size " << size << " mode " << m << " request " << int(request);
                ASSERT_EQ(d.bytes, data) << "size " << size << " mode " << m << " request " << int(request)
                                         << explain(d.bytes, data, stream);
                // dmtxread is slow: once per size, rotating through the modes.
                // libdmtx interleaves 144 x 144 its own way (blocks of 156 and
                // 155 swapped), so that size is left to zxing-cpp.
                if (haveDmtx && request != encAuto && m == 1 + size % 6 && size != ecc200_144x144) {
                    const auto x = decode2d::Dmtxread(dmImage(dm, 4));
                    ASSERT_TRUE(x.ok) << "dmtxread size " << size << " mode " << m;
                    EXPECT_EQ(x.bytes, data) << "dmtxread size " << size << " mode " << m;
                }
            }
        }
    }
}

TEST(DataMatrix, AutomaticModeDecodesMixedData)
{
    QRandomGenerator rng(200);
    // Runs of different character classes make the look-ahead switch modes.
    for (int round = 0; round < 300; ++round) {
        QByteArray data;
        const int runs = 1 + rng.bounded(6);
        for (int r = 0; r < runs; ++r)
            data += modeData(TEncodeMode(1 + rng.bounded(6)), 1 + rng.bounded(round % 3 == 0 ? 60 : 12), rng);
        TEcc200DataMatrix dm;
        TEcc200ByteArray stream;
        const TECC200Shape shape = TECC200Shape(rng.bounded(3));
        // At most six runs of 60 make 360 bytes, and ASCII needs two codewords at worst for each,
        // 720 in all. The data therefore has to fit whichever shape was drawn, given that a
        // rectangle request may yield a square.
        ASSERT_NO_THROW(dm.CalculateBytes(data, ecc200_autosize, shape, encAuto, stream, dmStandard, {}))
            << data.toHex().toStdString() << " shape " << int(shape);
        const auto d = decode2d::ZxingDataMatrix(dmImage(dm));
        ASSERT_TRUE(d.ok) << data.toHex().toStdString();
        ASSERT_EQ(d.bytes, data) << explain(d.bytes, data, stream);
    }
}

TEST(DataMatrix, GS1DecodesWithIdentifier)
{
    const QByteArray element("0109501101530003\x1D" "17140704\x1D" "10AB-123");
    TEcc200DataMatrix dm;
    TEcc200ByteArray stream;
    dm.CalculateBytes(element, ecc200_autosize, shape_auto, encAuto, stream, dmGS1, {});
    const auto d = decode2d::ZxingDataMatrix(dmImage(dm));
    ASSERT_TRUE(d.ok);
    // The identifier ]d2 reports FNC1 in first position. That leading FNC1 is not part of the
    // bytes, while the separators inside the data come back as 0x1D, so the result equals the
    // input.
    EXPECT_EQ(d.symbologyId, "]d2");
    EXPECT_EQ(d.bytes, element);
    if (decode2d::DmtxreadAvailable()) {
        const auto x = decode2d::Dmtxread(dmImage(dm));
        ASSERT_TRUE(x.ok);
        EXPECT_EQ(x.bytes, element);
    }
}

} // namespace

namespace {

TEST(DataMatrix, RandomRequestsDecode)
{
    // Random runs of each mode's characters with random fixed modes, sizes
    // and shapes; every symbol that encodes must read back as its data.
    QRandomGenerator rng(12345);
    int checked = 0;
    for (int round = 0; round < 4000; ++round) {
        QByteArray data;
        const int runs = 1 + rng.bounded(8);
        for (int r = 0; r < runs; ++r)
            data += modeData(TEncodeMode(1 + rng.bounded(6)), 1 + rng.bounded(rng.bounded(4) == 0 ? 80 : 10), rng);
        const TEncodeMode mode = rng.bounded(3) == 0 ? TEncodeMode(1 + rng.bounded(6)) : encAuto;
        const TECC200Shape shape = TECC200Shape(rng.bounded(3));
        const TECC200Size size = rng.bounded(4) == 0 ? TECC200Size(1 + rng.bounded(30)) : ecc200_autosize;
        TEcc200DataMatrix dm;
        TEcc200ByteArray stream;
        try {
            dm.CalculateBytes(data, size, shape, mode, stream, dmStandard, {});
        } catch (const EMatrixTooSmall&) {
            continue;
        }
        const auto d = decode2d::ZxingDataMatrix(dmImage(dm, 3));
        ASSERT_TRUE(d.ok) << data.toHex().toStdString();
        ASSERT_EQ(d.bytes, data) << "mode " << int(mode) << " size " << int(size) << " shape " << int(shape)
                                 << explain(d.bytes, data, stream);
        ++checked;
    }
    // Guards against a pass by skipping: more than half of the 4000 rounds must have been encoded
    // and read back.
    EXPECT_GT(checked, 2000);
}

TEST(DataMatrix, ShortEdifactGroupNeverInTheLastTwoCodewords)
{
    // Fixed EDIFACT with a character outside its set: the lone unlatch
    // would be the second-last codeword of a 10 x 10 symbol.
    for (const QByteArray& data : {QByteArray("v"), QByteArray("ABCDv"), QByteArray("A.B,Cxy")}) {
        TEcc200DataMatrix dm;
        TEcc200ByteArray stream;
        dm.CalculateBytes(data, ecc200_autosize, shape_auto, encEDIFACT, stream, dmStandard, {});
        const auto d = decode2d::ZxingDataMatrix(dmImage(dm));
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.bytes, data);
    }
}

} // namespace
