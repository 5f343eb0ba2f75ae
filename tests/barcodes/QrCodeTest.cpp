/*
 * Encodes text as QR symbols and checks them in two ways: by decoding a rendered image with ZXing,
 * and by comparing internal steps with slow, plain reference code. SetData builds the whole
 * matrix, and Rows, Columns and IsBlack then describe it with the quiet zone around it. The
 * capacity helper predicts how much text fills a version exactly, which drives the tests over
 * versions and levels. The penalty helper scores a matrix by the rules and serves both the penalty
 * test and the mask test. Random data comes from seeded generators, so each run repeats the same
 * cases.
 */
#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "barcodes/QRCodeEncoder.h"
#include "tests/barcodes/Decode2D.h"

namespace {

QImage qrImage(const TQRCodeSymbol& s, int scale)
{
    // The symbol's own quiet zone is part of Rows/Columns.
    return decode2d::ModuleImage(s.Rows(), s.Columns(), [&](int r, int c) { return s.IsBlack(r, c); }, scale, 0);
}

TEST(QrCode, NumericTenDigitsAtLIsVersionOne)
{
    TQRCodeSymbol s;
    s.SetData(QStringLiteral("0123456789"));
    EXPECT_EQ(s.Version(), 1);
    // Version 1 has 21 modules, and the default quiet zone adds 4 on each side, 29 in all.
    EXPECT_EQ(s.Rows(), 21 + 2 * 4);
    EXPECT_EQ(s.Columns(), s.Rows());
    EXPECT_FALSE(s.IsBlack(0, 0));          // quiet zone
    EXPECT_TRUE(s.IsBlack(4, 4));           // finder corner
    // Positions outside the symbol read as light, so callers need no range check.
    EXPECT_FALSE(s.IsBlack(-1, 200));       // outside
    const auto d = decode2d::ZxingQr(qrImage(s, 4));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.bytes, QByteArray("0123456789"));
}

TEST(QrCode, FormatAndVersionBchWords)
{
    // ISO/IEC 18004 Annex C values.
    EXPECT_EQ(TMatrixUtil::FormatInfoBits(ecoM, 0), 0x5412);
    EXPECT_EQ(TMatrixUtil::FormatInfoBits(ecoL, 0), 0x77C4);
    EXPECT_EQ(TMatrixUtil::FormatInfoBits(ecoQ, 7), 0x2BED);
    EXPECT_EQ(TMatrixUtil::FormatInfoBits(ecoH, 2), 0x1CE7);
    EXPECT_EQ(TMatrixUtil::FormatInfoBits(ecoH, 0), 0x1689);
    // The top six bits are the version, 7 << 12 = 0x7000, and the lower twelve are the BCH
    // remainder 0xC94.
    EXPECT_EQ(TMatrixUtil::VersionInfoBits(7), 0x07C94);
    EXPECT_EQ(TMatrixUtil::VersionInfoBits(40), 0x28C69);
}

TEST(QrCode, ModeChoiceAndFilter)
{
    // Encoding 0 chooses the mode from the text. The others drop what their mode cannot hold, and
    // the unknown number 9 drops everything.
    struct Case {
        int encoding;
        QString data;
        TQRMode mode;
        QString filtered;
    } cases[] = {
        {0, QStringLiteral("HELLO WORLD"), TQRMode::Alphanumeric, QStringLiteral("HELLO WORLD")},
        {0, QStringLiteral("Hello World"), TQRMode::Byte, QStringLiteral("Hello World")},
        {0, QStringLiteral("Caf\u00e9 \u20ac"), TQRMode::Byte, QStringLiteral("Caf\u00e9 \u20ac")},
        {1, QStringLiteral("A1B2C3"), TQRMode::Numeric, QStringLiteral("123")},
        {2, QStringLiteral("ab-CD"), TQRMode::Alphanumeric, QStringLiteral("-CD")},
        {3, QStringLiteral("x\u20acy"), TQRMode::Byte, QStringLiteral("xy")},
        {9, QStringLiteral("dropped"), TQRMode::Byte, QString()},
    };
    for (const auto& c : cases) {
        TQRCodeSymbol s;
        s.SetEncoding(c.encoding);
        s.SetData(c.data);
        EXPECT_EQ(s.FilteredData(), c.filtered) << c.data.toStdString();
        const auto d = decode2d::ZxingQr(qrImage(s, 4));
        // Empty filtered data must still give a symbol that decodes.
        ASSERT_TRUE(d.ok) << c.data.toStdString();
        // The euro sign is not in Latin-1, so automatic encoding turns to UTF-8 for this case.
        if (c.encoding == 0 && c.data.contains(QChar(0x20ac)))
            EXPECT_EQ(d.bytes, c.filtered.toUtf8());
        else
            EXPECT_EQ(d.bytes, c.filtered.toLatin1());
    }
}

TEST(QrCode, ByteOrderMarkEncoding)
{
    TQRCodeSymbol s;
    s.SetEncoding(5);
    s.SetData(QStringLiteral("\u00e9t\u00e9"));
    const auto d = decode2d::ZxingQr(qrImage(s, 4));
    ASSERT_TRUE(d.ok);
    // Encoding 5 puts the three bytes of the byte order mark before the UTF-8 text.
    EXPECT_EQ(d.bytes, QByteArray("\xEF\xBB\xBF") + QStringLiteral("\u00e9t\u00e9").toUtf8());
}

TEST(QrCode, QuietZoneRangeAndFailedEncodeLeavesNoSymbol)
{
    TQRCodeSymbol s;
    // 101 is out of range and leaves the quiet zone at 4; 0 is valid and moves the finder corner
    // to the first row and column.
    s.SetQuietZone(101);
    EXPECT_EQ(s.QuietZone(), 4);
    s.SetQuietZone(0);
    s.SetData(QStringLiteral("ABC"));
    EXPECT_EQ(s.Rows(), 21);
    EXPECT_TRUE(s.IsBlack(0, 0));

    const QString tooLong(3000, QChar(u'x'));
    EXPECT_THROW(s.SetData(tooLong), EQRMatrixTooLarge);
    // A failed encode clears the earlier symbol, so the old code cannot be drawn for the new text.
    EXPECT_EQ(s.Rows(), 0);
    EXPECT_FALSE(s.IsBlack(0, 0));
    // The same text again reports the error again rather than drawing nothing quietly.
    EXPECT_THROW(s.SetData(tooLong), EQRMatrixTooLarge);
    s.SetData(QStringLiteral("ABC"));
    EXPECT_EQ(s.Rows(), 21);
    try {
        s.SetData(tooLong);
    } catch (const EQRMatrixTooLarge& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Trying to store too many bytes"));
    }
}

// Largest character count of `mode` that fits version v at `level`.
int capacityChars(TQRMode mode, int v, TErrorCorrectionOrdinal level)
{
    // The mode indicator takes 4 bits and the character count a width that depends on mode and
    // version. Version 1 at level L has 19 x 8 = 152 bits, which leaves 138 for digits.
    const int bits = TVersion::GetVersion(v).ECBlocksForLevel(level).TotalDataCodewords() * 8
                     - 4 - TEncoder::CharCountBits(mode, v);
    switch (mode) {
    case TQRMode::Numeric: {
        // Three digits take 10 bits, two take 7 and one takes 4: 138 bits hold 13 x 3 digits, and
        // the remaining 8 bits hold two more, 41 in all.
        int n = bits / 10 * 3;
        const int rest = bits % 10;
        n += rest >= 7 ? 2 : rest >= 4 ? 1 : 0;
        return n;
    }
    // Two characters take 11 bits and a single one 6: version 1 at level L leaves 139 bits, so 24
    // + 1 = 25 characters.
    case TQRMode::Alphanumeric: return bits / 11 * 2 + (bits % 11 >= 6 ? 1 : 0);
    default: return bits / 8;
    }
}

TEST(QrCode, EveryVersionAndLevelDecodes)
{
    // The fixed seed makes a failure repeatable.
    QRandomGenerator rng(18004);
    const QString alnum = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:");
    int checked = 0;
    for (int v = 1; v <= 40; ++v) {
        for (int level = ecoL; level <= ecoH; ++level) {
            const auto lv = TErrorCorrectionOrdinal(level);
            // kind: 0 numeric, 1 alphanumeric, 2 Latin-1 bytes, 3 UTF-8 mixed
            for (int kind = 0; kind < 4; ++kind) {
                const TQRMode mode = kind == 0 ? TQRMode::Numeric : kind == 1 ? TQRMode::Alphanumeric : TQRMode::Byte;
                // Filling a version to its last character tests the length limits, the padding and
                // the choice of version together.
                const int cap = capacityChars(mode, v, lv);
                QString data;
                QByteArray expected;
                if (kind == 0) {
                    for (int i = 0; i < cap; ++i)
                        data += QChar(u'0' + rng.bounded(10));
                } else if (kind == 1) {
                    for (int i = 0; i < cap; ++i)
                        data += alnum[rng.bounded(int(alnum.size()))];
                } else if (kind == 2) {
                    // Codes 32 to 255, each one byte in Latin-1.
                    for (int i = 0; i < cap; ++i)
                        data += QChar(char16_t(32 + rng.bounded(224)));
                    if (!data.isEmpty())
                        data[0] = QChar(u'a'); // never all-numeric or alphanumeric
                } else {
                    // "Ä€1a": 2 + 3 + 1 + 1 bytes in UTF-8
                    const QString unit = QStringLiteral("\u00c4\u20ac1a");
                    // Each unit is 7 bytes, which is all that version 1 at level H can hold: (72 -
                    // 12) / 8 = 7.
                    while (data.toUtf8().size() + 7 <= cap)
                        data += unit;
                    // Single-byte characters fill the rest up to exactly cap bytes.
                    while (data.toUtf8().size() < cap)
                        data += QChar(u'z');
                    if (!data.contains(QChar(0x20ac)))
                        data += QChar(0x20ac); // then it does not fit this version: skip below
                }
                expected = kind == 3 ? data.toUtf8() : data.toLatin1();
                TQRCodeSymbol s;
                s.SetQuietZone(4);
                s.SetErrorCorrectionOrdinal(lv);
                s.SetData(data);
                // Text beyond the capacity belongs to a larger version, so the checks for v do not
                // apply.
                if (kind == 3 && expected.size() > cap)
                    continue;
                ASSERT_EQ(s.Version(), v) << "kind " << kind << " level " << level;
                const auto d = decode2d::ZxingQr(qrImage(s, 3));
                ASSERT_TRUE(d.ok) << "version " << v << " level " << level << " kind " << kind;
                ASSERT_EQ(d.bytes, expected) << "version " << v << " level " << level << " kind " << kind;
                ++checked;
            }
        }
    }
    // Up to 40 x 4 x 4 = 640 symbols are possible; the limit makes sure that few were skipped.
    EXPECT_GT(checked, 600);
}

TEST(QrCode, OneMoreCharacterMovesToNextVersion)
{
    // The digit count field widens at versions 10 and 27, so 9 and 26 are the last versions before
    // a change.
    for (int v : {1, 9, 10, 26, 27, 39}) {
        const int cap = capacityChars(TQRMode::Numeric, v, ecoQ);
        TQRCodeSymbol s;
        s.SetErrorCorrectionOrdinal(ecoQ);
        s.SetData(QString(cap + 1, QChar(u'7')));
        EXPECT_EQ(s.Version(), v + 1) << v;
    }
}

} // namespace

namespace {

// The four penalty rules written out module by module.
int referencePenalty(const TByteMatrix& m)
{
    const int n = m.Width();
    auto at = [&](int x, int y) { return int(m.Get(x, y)); };
    int p = 0;
    // The first pass scans rows, the second columns.
    for (int pass = 0; pass < 2; ++pass)
        for (int k = 0; k < n; ++k) {
            // Positions outside the matrix count as light, so a pattern at the edge has its light
            // side there.
            auto cell = [&](int i) { return (i < 0 || i >= n) ? 0 : pass ? at(k, i) : at(i, k); };
            int run = 1;
            // The step to i = n closes a run that reaches the edge.
            for (int i = 1; i <= n; ++i) {
                if (i < n && cell(i) == cell(i - 1)) {
                    ++run;
                    continue;
                }
                // A run of 5 costs 3 and each further module 1, so 7 equal modules cost 5.
                if (run >= 5)
                    p += 3 + run - 5;
                run = 1;
            }
            const int pattern[7] = {1, 0, 1, 1, 1, 0, 1};
            for (int i = 0; i + 7 <= n; ++i) {
                bool match = true;
                for (int j = 0; j < 7; ++j)
                    match = match && cell(i + j) == pattern[j];
                bool before = true, after = true;
                for (int j = 1; j <= 4; ++j) {
                    before = before && cell(i - j) == 0;
                    after = after && cell(i + 6 + j) == 0;
                }
                // Light modules on both sides still cost 40 once, not twice.
                if (match && (before || after))
                    p += 40;
            }
        }
    int dark = 0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            dark += at(x, y);
            // Squares of 2 x 2 may overlap: a block of 3 x 3 equal modules holds four of them and
            // costs 12.
            if (x + 1 < n && y + 1 < n && at(x, y) == at(x + 1, y) && at(x, y) == at(x, y + 1)
                && at(x, y) == at(x + 1, y + 1))
                p += 3;
        }
    // Each full 5 percent away from half dark costs 10, and the integer division drops the rest.
    // With n = 21 and 250 dark modules, 59 x 10 / 441 = 1, so 10.
    return p + std::abs(dark * 2 - n * n) * 10 / (n * n) * 10;
}

TEST(QrCode, PenaltyMatchesTheRulesModuleByModule)
{
    QRandomGenerator rng(7);
    // All are real symbol sizes, 4 x version + 17, from version 1 to 40.
    for (int size : {21, 25, 53, 57, 117, 121, 177}) {
        for (int round = 0; round < 4; ++round) {
            TByteMatrix m(size);
            // Sparse and dense fills produce long runs and finder-like patterns.
            const int density = 1 + round * 3;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    m.Set(x, y, rng.bounded(12) < density ? 1 : 0);
            EXPECT_EQ(TMatrixUtil::Penalty(m), referencePenalty(m)) << size << " " << round;
        }
    }
}

// The mask search scores bit planes; it must pick what applying each mask
// to the modules and scoring them by the rules picks.
TEST(QrCode, ChosenMaskIsTheLowestPenaltyOfTheAppliedMasks)
{
    QRandomGenerator rng(11);
    int checked = 0;
    for (int v : {1, 2, 6, 7, 10, 14, 27, 32, 40}) {
        const TVersion& version = TVersion::GetVersion(v);
        for (int level = ecoL; level <= ecoH; ++level)
            for (int round = 0; round < 2; ++round) {
                std::vector<uint8_t> codewords(size_t(version.TotalCodewords()));
                // Mostly zero words give long runs and finder-like patterns.
                for (auto& c : codewords)
                    c = round ? uint8_t(rng.bounded(256)) : (rng.bounded(8) ? 0 : uint8_t(rng.bounded(256)));
                TByteMatrix base;
                std::vector<uint8_t> fn;
                // This must come before PlaceData, which needs the marks in fn to keep data out of
                // the function patterns.
                TMatrixUtil::BuildFunctionPatterns(version, base, fn);
                TMatrixUtil::PlaceData(codewords, base, fn);
                int best = -1, bestMask = -1;
                for (int mask = 0; mask < 8; ++mask) {
                    // Masking changes the modules, so each mask starts from a fresh copy.
                    TByteMatrix trial = base;
                    TMatrixUtil::ApplyMask(mask, trial, fn);
                    // The format bits depend on the mask and count in the score, so they are
                    // placed before scoring.
                    TMatrixUtil::PlaceFormatInfo(TErrorCorrectionOrdinal(level), mask, trial);
                    const int score = referencePenalty(trial);
                    // On equal scores the lower mask number stays, and ChooseMask has to settle
                    // ties the same way.
                    if (best < 0 || score < best) {
                        best = score;
                        bestMask = mask;
                    }
                }
                EXPECT_EQ(TMatrixUtil::ChooseMask(base, fn, TErrorCorrectionOrdinal(level)), bestMask)
                    << "version " << v << " level " << level << " round " << round;
                ++checked;
            }
    }
    // Nine versions, four levels and two rounds make 72 comparisons.
    EXPECT_EQ(checked, 9 * 4 * 2);
}

// The quiet zone only frames the matrix: changing it keeps the modules.
TEST(QrCode, QuietZoneFramesTheSameModules)
{
    TQRCodeSymbol s;
    s.SetData(QStringLiteral("Patch panel A-12 port 07"));
    const int size = s.MatrixSize();
    ASSERT_GT(size, 0);
    // Copied, because the comparison must not depend on memory that the symbol owns.
    const std::vector<uint8_t> before(s.Modules(), s.Modules() + size_t(size) * size);
    for (int q : {0, 7, 4}) {
        s.SetQuietZone(q);
        EXPECT_EQ(s.Rows(), size + 2 * q);
        EXPECT_EQ(s.Columns(), size + 2 * q);
        ASSERT_EQ(s.MatrixSize(), size);
        EXPECT_TRUE(std::equal(before.begin(), before.end(), s.Modules()));
        for (int r = 0; r < s.Rows(); ++r)
            for (int c = 0; c < s.Columns(); ++c) {
                // Subtracting the quiet zone gives the matrix position. The inside test is
                // evaluated first and keeps the index within the copy.
                const int mr = r - q, mc = c - q;
                const bool inside = mr >= 0 && mc >= 0 && mr < size && mc < size;
                ASSERT_EQ(s.IsBlack(r, c), inside && before[size_t(mr) * size + mc] != 0) << q << " " << r << " " << c;
            }
    }
    // Without a matrix a new quiet zone still reports the failed data.
    TQRCodeSymbol tooLong;
    EXPECT_THROW(tooLong.SetData(QString(8000, QChar(u'x'))), EQRMatrixTooLarge);
    // The refused text is remembered, so a change that needs the matrix tries it again and throws
    // again.
    EXPECT_THROW(tooLong.SetQuietZone(2), EQRMatrixTooLarge);
}

} // namespace
