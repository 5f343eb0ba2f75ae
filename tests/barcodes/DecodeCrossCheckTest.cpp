// Symbols rendered at thermal-printer resolutions must decode with an
// independent reader to exactly the data they were given.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>

#include "barcodes/BarCodes.h"
#include "barcodes/BarData.h"
#include "platform/gdi/Canvas.h"

namespace {

// Holds text rather than raw bytes, since the cases here compare character strings.
struct Decoded {
    bool ok = false;
    std::string text;
    std::string symbologyId;
};

Decoded decode(const QImage& image, ZXing::BarcodeFormats format) {
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                          int(gray.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(format);
    hints.setTryHarder(true);
    // Extended Code 39 writes a lower case letter as a pair, so "abc" is carried as +A+B+C.
    // Without this hint the reader would return the pairs and not the original letters.
    hints.setTryCode39ExtendedMode(true);
    // With this set, a Code 39 symbol must end in a correct check character to count as valid.
    hints.setValidateCode39CheckSum(true);
    const auto r = ZXing::ReadBarcode(view, hints);
    return {r.isValid(), r.text(), r.symbologyIdentifier()};
}

// Draws one barcode into a rectangle given in millimetres, with a white margin of a quarter inch
// around it. A drawing error is recorded as a test failure, but the image is still returned. If
// keep is given, the caller takes ownership of the barcode object and must delete it.
QImage render(bcFontType type, const QString& data, int dpi, double widthMM, double heightMM,
              bool textBelow, QRect* symbolRect = nullptr, TBarcode** keep = nullptr) {
    registerBarcodeClasses();
    auto bc = TBarcode::CreateTyped(type);
    bc->SetTextBelow(textBelow);
    // At 203 dpi, 60 mm is 479.5 pixels and rounds to 480, and 15 mm rounds to 120. The margin is
    // 50, so the image is 580 x 220.
    const int W = int(std::lround(widthMM * dpi / 25.4)), H = int(std::lround(heightMM * dpi / 25.4));
    const int margin = dpi / 4;
    QImage img(W + 2 * margin, H + 2 * margin, QImage::Format_RGB32);
    img.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    img.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    img.fill(Qt::white);
    {
        // The inner scope destroys the canvas, and so ends painting, before the image is returned.
        plat::Canvas canvas(&img);
        bc->Render(data, canvas, {margin, margin, margin + W, margin + H});
    }
    EXPECT_TRUE(bc->LastError().isEmpty()) << bc->LastError().toStdString();
    // Has to be read before the release below, which leaves bc null.
    if (symbolRect) *symbolRect = bc->LastSymbolRect().ToQRect();
    if (keep) *keep = bc.release();
    return img;
}

struct DecodeCase {
    bcFontType type;
    const char* data;
    const char* expected; // decoded text; nullptr: same as data
    ZXing::BarcodeFormat format;
};

// EAN data without its check digit is expected back with it: 590123412345 has a weighted sum of
// 83, so 7 is added. Interleaved 2 of 5 codes digits in pairs, so seven digits come back as eight.
// Plain Code 128 keeps parentheses as ordinary characters, unlike the GS1 type.
const DecodeCase kDecodeCases[] = {
    {bcCode128, "1", nullptr, ZXing::BarcodeFormat::Code128},
    {bcCode128, "1234ABC", nullptr, ZXing::BarcodeFormat::Code128},
    {bcCode128, "A1234567", nullptr, ZXing::BarcodeFormat::Code128},
    {bcCode128, "Cable 42/7 Rack-B", nullptr, ZXing::BarcodeFormat::Code128},
    {bcCode128, "(01)1234567890(7001)123456789", nullptr, ZXing::BarcodeFormat::Code128},
    {bcCode25, "123456", nullptr, ZXing::BarcodeFormat::ITF},
    {bcCode25, "1234567", "12345670", ZXing::BarcodeFormat::ITF},
    {bcCode25, "00012345678905", nullptr, ZXing::BarcodeFormat::ITF},
    {bcCode39, "CODE-39", nullptr, ZXing::BarcodeFormat::Code39},
    {bcCode39, "abc", nullptr, ZXing::BarcodeFormat::Code39},
    {bcCode39, "Rack #7/b", nullptr, ZXing::BarcodeFormat::Code39},
    {bcCodeEAN13, "590123412345", "5901234123457", ZXing::BarcodeFormat::EAN13},
    {bcCodeEAN13, "4006381333931", nullptr, ZXing::BarcodeFormat::EAN13},
    {bcCodeEAN8, "9638507", "96385074", ZXing::BarcodeFormat::EAN8},
    {bcCodeEAN8, "40170725", nullptr, ZXing::BarcodeFormat::EAN8},
};

TEST(DecodeCrossCheck, OneDimensionalSymbolsDecodeAtThermalResolutions) {
    for (int dpi : {203, 300}) {
        for (const auto& c : kDecodeCases) {
            // The data must decode the same with and without the printed line of text.
            for (bool textBelow : {false, true}) {
                const QImage img = render(c.type, QString::fromLatin1(c.data), dpi, 60, 15, textBelow);
                const Decoded d = decode(img, c.format);
                const std::string expected = c.expected ? c.expected : c.data;
                EXPECT_TRUE(d.ok) << c.data << " at " << dpi << " dpi";
                EXPECT_EQ(d.text, expected) << c.data << " at " << dpi << " dpi";
            }
        }
    }
}

struct GS1Case {
    const char* hri;
    const char* decoded; // with GS (0x1D) after variable-length elements
};

TEST(DecodeCrossCheck, GS1Code128CarriesFNC1AndTheGS1Identifier) {
    // The parentheses are for reading and are not encoded. A separator follows a variable-length
    // element such as (10) when another element comes after it. None follows the last element or
    // those of fixed length such as (01), (17) and (3103). Splitting the literal after \x1d keeps
    // the next digits out of the hex escape.
    const GS1Case cases[] = {
        {"(01)09506000134352(17)201225(10)ABC", "010950600013435217201225" "10ABC"},
        {"(01)09506000134352(10)AB12(21)XYZ7", "0109506000134352" "10AB12\x1d" "21XYZ7"},
        {"(10)LOT-7(3103)000750(400)PO-12", "10LOT-7\x1d" "3103000750" "400PO-12"},
        {"(11)250101", "11250101"},
    };
    for (int dpi : {203, 300}) {
        for (const auto& c : cases) {
            const QImage img = render(bcGS1Code128, QString::fromLatin1(c.hri), dpi, 80, 15, true);
            const Decoded d = decode(img, ZXing::BarcodeFormat::Code128);
            EXPECT_TRUE(d.ok) << c.hri << " at " << dpi;
            // The identifier ]C1 reports FNC1 in first position, which sets a GS1 symbol apart
            // from plain Code 128.
            EXPECT_EQ(d.symbologyId, "]C1") << c.hri;
            EXPECT_EQ(d.text, c.decoded) << c.hri;
        }
    }
}

TEST(DecodeCrossCheck, ModulesAreWholeDevicePixelsInsideTheRectangle) {
    for (int dpi : {203, 300}) {
        QRect sym;
        TBarcode* raw = nullptr;
        render(bcCode128, QStringLiteral("Cable 42/7"), dpi, 37.3, 10, false, &sym, &raw);
        // Takes over the object that render released, so it is deleted at the end of each pass.
        std::unique_ptr<TBarcode> bc(raw);
        const int modules = bc->SymbolModules(bc->PrepText(QStringLiteral("Cable 42/7"), true, QString()));
        ASSERT_GT(modules, 0);
        // A remainder would mean that some modules are wider than others or have fractional
        // widths. The module count is taken from the prepared text, not from the raw input.
        EXPECT_EQ(sym.width() % modules, 0) << dpi;
        // Same rounding as in render, so the limits match the rectangle that was drawn in: 298
        // pixels at 203 dpi and 441 at 300.
        const int W = int(std::lround(37.3 * dpi / 25.4));
        const int margin = dpi / 4;
        EXPECT_GE(sym.left(), margin);
        EXPECT_LE(sym.left() + sym.width(), margin + W);
    }
}

TEST(DecodeCrossCheck, ToolWritesADecodablePngAndReportsErrors) {
    const QString tool = QStringLiteral(QV_BIN_DIR "/qv-barcode");
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("gs1.png"));
    QProcess p;
    p.start(tool, {"--type", "9", "--data", "(01)09506000134352(17)201225(10)ABC", "--out", out, "--dpi", "300",
                   "--width-mm", "70", "--height-mm", "20", "--set", "TextBelow=true", "--set", "IndentPercent=5"});
    // A tool that cannot be started fails here too, before its exit code is looked at.
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QImage img(out);
    ASSERT_FALSE(img.isNull());
    const Decoded d = decode(img, ZXing::BarcodeFormat::Code128);
    EXPECT_EQ(d.symbologyId, "]C1");
    EXPECT_EQ(d.text, "010950600013435217201225" "10ABC");

    // One refused command line and a piece of the message it must print. Matching a fragment
    // leaves the rest of the wording free to change.
    struct Bad {
        QStringList args;
        const char* stderrPart;
    };
    const Bad bad[] = {
        {{"--type", "4", "--data", "1234567890123"}, "check digit"},
        {{"--type", "2", "--data", "12A4"}, "digits 0-9 only"},
        {{"--type", "9", "--data", "(01)123"}, "too short"},
        {{"--type", "1", "--data", "x", "--set", "NoSuchProperty=1"}, "NoSuchProperty"},
        {{"--type", "1", "--data", "x", "--set", "TextBelow=maybe"}, "TextBelow"},
        {{"--type", "12", "--data", "x"}, "0 to 9"},
    };
    for (const auto& b : bad) {
        const QString badOut = dir.filePath(QStringLiteral("bad.png"));
        QProcess q;
        // The output path is added here, so each command line lacks nothing but valid input.
        q.start(tool, b.args + QStringList{"--out", badOut});
        ASSERT_TRUE(q.waitForFinished(30000));
        EXPECT_EQ(q.exitCode(), 1) << b.args.join(' ').toStdString();
        EXPECT_TRUE(QString::fromLocal8Bit(q.readAllStandardError()).contains(QLatin1String(b.stderrPart)))
            << b.args.join(' ').toStdString();
        // A refused request must leave no file. The path is shared by all the cases, so a file
        // left by one would also fail those after it.
        EXPECT_FALSE(QFile::exists(badOut));
    }
}

} // namespace

namespace {

// Draws without the render helper, because that one records a failure whenever LastError is set,
// and here an error is required.
TEST(DecodeCrossCheck, RefusedEanDataNeverScans) {
    // The first has a wrong check digit: the weighted sum of its first twelve digits is 92, which
    // calls for 8 and not 3. The second contains a letter and the third is too short.
    for (const char* bad : {"1234567890123", "12345A7890128", "12345"}) {
        registerBarcodeClasses();
        auto bc = TBarcode::CreateTyped(bcCodeEAN13);
        QImage img(600, 250, QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            plat::Canvas canvas(&img);
            bc->Render(QString::fromLatin1(bad), canvas, {50, 50, 550, 200});
        }
        EXPECT_FALSE(bc->LastError().isEmpty()) << bad;
        // EAN-8 is tried as well, so that bars drawn for refused data cannot pass as the shorter
        // symbol either.
        EXPECT_FALSE(decode(img, ZXing::BarcodeFormat::EAN13 | ZXing::BarcodeFormat::EAN8).ok) << bad;
    }
}

} // namespace
