/*
 * Checks the linear barcode encoders against known results, from text preparation to symbol
 * values, module strings and error messages. For Code 128, PrepText comes first and returns an
 * empty string when it refuses the input; its result then goes on to the symbol values or the
 * module count. The EAN painters take the raw digits in one call and hold the error and the plain
 * text for reading afterwards. Barcodes created by type need registerBarcodeClasses to have run.
 */
#include <gtest/gtest.h>

#include "barcodes/BarCodes.h"
#include "barcodes/BarData.h"
#include "barcodes/classEANBarCode.h"

namespace {

// Runs preparation and encoding in sequence, so the result holds the start, data, check and stop
// values.
std::vector<int> code128Values(const QString& text, bcFontType type = bcCode128) {
    registerBarcodeClasses();
    auto bc = TBarcode::CreateTyped(type);
    return TBarCode128::SymbolValues(bc->PrepText(text, true, QString()));
}

struct Code128Case {
    const char* text;
    std::vector<int> values;
};

TEST(Code128, SymbolValuesOfTheValueTable) {
    // The check value is the start plus each value times its position, mod 103: "12" gives 104 + 1
    // x 17 + 2 x 18 = 157, hence 54. Start 105 or switch 99 selects set C, which packs digit
    // pairs; start 104 or switch 100 selects set B. Two digits alone stay in B, four begin in C.
    const Code128Case cases[] = {
        {"1", {104, 17, 18, 106}},
        {"12", {104, 17, 18, 54, 106}},
        {"1234", {105, 12, 34, 82, 106}},
        {"12345", {105, 12, 34, 100, 21, 54, 106}},
        {"123456", {105, 12, 34, 56, 44, 106}},
        {"1234ABC", {105, 12, 34, 100, 33, 34, 35, 70, 106}},
        {"ABC12345", {104, 33, 34, 35, 17, 99, 23, 45, 90, 106}},
        {"A1234567", {104, 33, 99, 12, 34, 56, 100, 23, 3, 106}},
        {"(01)1234567890(7001)123456789",
         {104, 8, 16, 17, 9, 99, 12, 34, 56, 78, 90, 100, 8, 23, 16, 16, 17, 9, 99, 12, 34, 56, 78, 100, 25, 47, 106}},
    };
    for (const auto& c : cases) EXPECT_EQ(code128Values(QString::fromLatin1(c.text)), c.values) << c.text;
}

TEST(Code128, RefusesControlAndAccentedCharacters) {
    registerBarcodeClasses();
    TBarCode128 bc;
    EXPECT_TRUE(bc.PrepText(QStringLiteral("A\tB"), true, QString()).isEmpty());
    EXPECT_TRUE(bc.PrepText(QString::fromUtf8("caf\u00e9"), true, QString()).isEmpty());
    EXPECT_FALSE(bc.LastError().isEmpty());
    EXPECT_EQ(bc.Caption(), QString::fromUtf8("caf\u00e9"));
    // Start, data and check symbols of 11 modules each plus the 13-module stop make 46. The call
    // also shows that the object still works after refusing text.
    EXPECT_EQ(bc.SymbolModules(bc.PrepText(QStringLiteral("1"), true, QString())), 46);
}

TEST(Code128, PatternsAreElevenModulesStartingWithABar) {
    // The stop, value 106, is left out because it is 13 modules long. Bit 0 is the first module.
    for (int v = 0; v < 106; ++v) {
        const uint32_t p = TBarCode128::Pattern(v);
        EXPECT_TRUE(p & 1u) << v;
        EXPECT_FALSE(p & (1u << 10)) << v; // ends with a space
        EXPECT_EQ(p >> 11, 0u) << v;
        // three bars: count dark runs
        int runs = 0;
        // A run is counted where a dark module follows a light one or opens the symbol.
        for (int k = 0; k < 11; ++k)
            if ((p >> k & 1u) && (k == 0 || !(p >> (k - 1) & 1u))) ++runs;
        EXPECT_EQ(runs, 3) << v;
    }
}

TEST(GS1Code128, FNC1AfterStartAndAfterVariableLengthElements) {
    // (01) fixed, (10) variable and not last -> FNC1, (17) fixed last.
    const auto v = code128Values(QStringLiteral("(01)09506000134352(10)AB12(17)201225"), bcGS1Code128);
    ASSERT_GE(v.size(), 4u);
    EXPECT_EQ(v[0], 105);
    EXPECT_EQ(v[1], 102);
    int fnc1 = 0;
    // The loop ends before the check and stop values, because a check value could happen to be
    // 102.
    for (size_t i = 1; i + 2 < v.size(); ++i) fnc1 += v[i] == 102;
    EXPECT_EQ(fnc1, 2);
    // The brackets are never encoded ('(' is value 8 in code set B).
    for (size_t i = 1; i + 2 < v.size(); ++i) EXPECT_NE(v[i], 8);
}

TEST(GS1Code128, RefusesBadElementStrings) {
    registerBarcodeClasses();
    auto bc = TBarcode::CreateTyped(bcGS1Code128);
    // In order: no brackets, one digit short, wrong check digit, unclosed bracket, letter in the
    // identifier, empty value.
    const char* bad[] = {"0109506000134352", "(01)0950600013435", "(01)09506000134353", "(99", "(0A)12", "(01)"};
    for (const char* b : bad) {
        EXPECT_TRUE(bc->PrepText(QString::fromLatin1(b), true, QString()).isEmpty()) << b;
        EXPECT_FALSE(bc->LastError().isEmpty()) << b;
    }
    EXPECT_EQ(bc->BarCodeType(), bcGS1Code128);
}

TEST(ITF, ModulesCheckDigitAndRefusal) {
    TBarCode25 bc;
    // Weights 3, 1, 3 from the right give 9 + 2 + 3 = 14, and 6 more reach 20.
    EXPECT_EQ(TBarCode25::CheckDigit(QStringLiteral("123")), 6);
    const QString m = TBarCode25::ModuleString(QStringLiteral("123"));
    // Digits are interleaved in pairs, so an odd count is completed by the check digit: four
    // digits of 9 modules between a start of 4 and a stop of 5.
    EXPECT_EQ(m.size(), 4 + 36 + 5);
    EXPECT_TRUE(m.startsWith(QLatin1String("1010")));
    EXPECT_TRUE(m.endsWith(QLatin1String("11101")));
    // An even count gets no digit added, so the length is the same.
    EXPECT_EQ(TBarCode25::ModuleString(QStringLiteral("1234")).size(), 4 + 36 + 5);
    EXPECT_EQ(bc.PrepText(QStringLiteral("1234"), true, QString()), QStringLiteral("1234"));
    EXPECT_TRUE(bc.PrepText(QStringLiteral("12A4"), true, QString()).isEmpty());
    EXPECT_TRUE(bc.LastError().contains(QLatin1String("(A)")));
    EXPECT_EQ(bc.Caption(), QStringLiteral("12A4"));
}

TEST(Code39, FullAsciiAndCheckCharacter) {
    TBarCode39 bc;
    // Each lower-case letter becomes a plus sign and its capital. The check character sums 3 x 41
    // + 10 + 11 + 12 = 156, and 156 mod 43 = 27 is R.
    EXPECT_EQ(bc.PrepText(QStringLiteral("abc"), true, QString()), QStringLiteral("*+A+B+CR*"));
    EXPECT_EQ(bc.PrepText(QStringLiteral("CODE-39"), true, QString()), QStringLiteral("*CODE-39P*"));
    EXPECT_EQ(bc.PrepText(QStringLiteral("$%+/"), false, QString()), QStringLiteral("*/D/E/K/O*"));
    EXPECT_EQ(bc.PrepText(QString(QChar(0)) + QChar(127) + QStringLiteral("@"), false, QString()),
              QStringLiteral("*%U%T%V*"));
    EXPECT_TRUE(bc.PrepText(QString::fromUtf8("\u00e9"), true, QString()).isEmpty());
    EXPECT_TRUE(bc.PrepText(QString(), true, QString()).isEmpty());
    // Three wide elements: 6 x 1 + 3 x 3 = 15 modules plus the gap.
    for (int v = 0; v < 44; ++v) {
        int dark = 0;
        for (int k = 0; k < 16; ++k) dark += (TBarCode39::Pattern(v) >> k) & 1u;
        // Five bars of at least one module each; bit 15 is the light gap between characters.
        EXPECT_GE(dark, 5) << v;
        EXPECT_FALSE(TBarCode39::Pattern(v) & (1u << 15)) << v;
    }
}

struct EanCase {
    const char* data;
    int count;       // 13 or 8
    bool ok;
    const char* messagePart;
};

TEST(EAN, CheckDigitsAreComputedOrVerified) {
    // For 123456789012 the weights 1 and 3 give 26 + 3 x 22 = 92, so the check digit is 8. For
    // 1234567 in EAN-8 the sum is 60, so 0 is expected and 8 is refused.
    const EanCase cases[] = {
        {"1234567890128", 13, true, ""},
        {"123456789012", 13, true, ""},        // check digit computed
        {"1234567890123", 13, false, "check digit"},
        {"12345A7890128", 13, false, "Invalid character (A). EAN-13 accepts digits 0-9 only"},
        {"12345678901", 13, false, "EAN-13 requires 13 digits; data contains 11 digits"},
        {"96385074", 8, true, ""},
        {"9638507", 8, true, ""},
        {"12345678", 8, false, "check digit"},
        {"123", 8, false, "EAN-8 requires 8 digits; data contains 3 digits"},
    };
    for (const auto& c : cases) {
        QString enc, err, plain;
        if (c.count == 13) {
            TEAN13Painter p;
            enc = p.EncodeEAN13(QString::fromLatin1(c.data));
            err = p.ErrorMessage();
            plain = p.PlainText();
        } else {
            TEAN8Painter p;
            enc = p.encodeEAN8(QString::fromLatin1(c.data));
            err = p.ErrorMessage();
            plain = p.PlainText();
        }
        EXPECT_EQ(err.isEmpty(), c.ok) << c.data << " " << err.toStdString();
        if (c.ok) {
            // EAN-13 is 3 + 42 + 5 + 42 + 3 modules, EAN-8 is 3 + 28 + 5 + 28 + 3.
            EXPECT_EQ(enc.size(), c.count == 13 ? 95 : 67) << c.data;
            EXPECT_EQ(plain.size(), c.count) << c.data;
        } else {
            EXPECT_TRUE(err.contains(QLatin1String(c.messagePart))) << err.toStdString();
        }
    }
    TEAN13Painter p;
    EXPECT_EQ(p.EncodeEAN13(QStringLiteral("123456789012")), p.EncodeEAN13(QStringLiteral("1234567890128")));
}

TEST(EAN, ParityOfTheLeadingDigit) {
    TEAN13Painter p;
    // The leading 1 has no bars of its own; it selects the sets of the six left digits, which
    // start after the 3 guard modules.
    const QString m = p.EncodeEAN13(QStringLiteral("1234567890128"));
    // Digit 2 in set A, digit 3 in set A, digit 4 in set B (OOEOEE).
    EXPECT_EQ(m.mid(3, 7), TEANPainter::SetPattern('A', 2));
    EXPECT_EQ(m.mid(10, 7), TEANPainter::SetPattern('A', 3));
    EXPECT_EQ(m.mid(17, 7), TEANPainter::SetPattern('B', 4));
    // The centre guard follows 3 + 6 x 7 = 45 modules.
    EXPECT_EQ(m.mid(45, 5), QStringLiteral("01010"));
    EXPECT_THROW(TEANPainter::SetPattern('Q', 1), plat::Exception);
}

} // namespace
