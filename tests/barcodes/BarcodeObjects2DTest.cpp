/*
 * Draws QR and Data Matrix objects and reads the images back with separate decoders, so encoding,
 * placement and painting are checked together. PrepText builds the module matrix and DrawSymbol
 * paints the matrix last built, while Render does both. Some tests call DrawSymbol directly to
 * check the returned rectangle or settings that take effect only while drawing. The last test runs
 * the command line tool as a separate process and decodes the picture it writes.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include "barcodes/BarCodes.h"
#include "barcodes/BarData2D.h"
#include "platform/vcl/PropertyAccess.h"
#include "tests/barcodes/Decode2D.h"

namespace {

class Barcodes2D : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, because CreateTyped finds only registered
    // classes.
    static void SetUpTestSuite() { registerBarcodeClasses(); }

    // Leaves 20 white pixels around the target rectangle, which gives the decoders a quiet zone.
    // With data left empty, the barcode has to derive what it encodes from text.
    static QImage renderImage(TBarcode& bc, const QString& text, int w, int h, const QString& data = QString())
    {
        QImage img(w + 40, h + 40, QImage::Format_RGB32);
        img.fill(Qt::white);
        plat::Canvas canvas(&img);
        bc.Render(text, canvas, plat::Rect(20, 20, 20 + w, 20 + h), data);
        canvas.End();
        return img;
    }
};

TEST_F(Barcodes2D, CreatedByTypeWithTheirDefaults)
{
    auto qr = TBarcode::CreateTyped(bcCode2D);
    ASSERT_NE(dynamic_cast<TBarCode2D*>(qr.get()), nullptr);
    EXPECT_EQ(qr->BarCodeType(), bcCode2D);
    EXPECT_EQ(qr->AspectRatio(), 1.0);
    auto dm = TBarcode::CreateTyped(bcDataMatrix);
    auto* d = dynamic_cast<TBarCodeDataMatrix*>(dm.get());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->IndentPercent(), 5);
    EXPECT_EQ(d->Shape(), shape_auto);
    EXPECT_EQ(d->Size(), ecc200_autosize);
    auto gs1 = TBarcode::CreateTyped(bcGS1DataMatrix);
    EXPECT_NE(dynamic_cast<TBarCodeDataMatrixGS1*>(gs1.get()), nullptr);
    EXPECT_EQ(gs1->BarCodeType(), bcGS1DataMatrix);
}

TEST_F(Barcodes2D, QrSquareFitAndBorder)
{
    TBarCode2D bc;
    // The matrix must exist before DrawSymbol is called on its own, and it is reused for the three
    // alignments below.
    bc.PrepText(QStringLiteral("HELLO WORLD"), true, QString());
    bc.SetIndentPercent(10);
    bc.SetAlignment(bcaRight);
    QImage img(300, 300, QImage::Format_RGB32);
    plat::Canvas canvas(&img);
    // The border is 10 percent of the shorter side, 10 pixels, which leaves a square of 80.
    // Aligned right it ends at 290 and so starts at 210.
    EXPECT_EQ(bc.DrawSymbol({}, canvas, plat::Rect(0, 0, 300, 100), true), plat::Rect(210, 10, 290, 90));
    bc.SetAlignment(bcaLeft);
    // Alignment acts only horizontally. In a tall field the square is centred vertically: (300 -
    // 80) / 2 = 110.
    EXPECT_EQ(bc.DrawSymbol({}, canvas, plat::Rect(0, 0, 100, 300), true), plat::Rect(10, 110, 90, 190));
    bc.SetAlignment(bcaCentre);
    EXPECT_EQ(bc.DrawSymbol({}, canvas, plat::Rect(0, 0, 300, 100), true), plat::Rect(110, 10, 190, 90));
}

TEST_F(Barcodes2D, QrRendersDecodesAndReportsFailures)
{
    TBarCode2D bc;
    plat::SetPropText(bc, QStringLiteral("ErrorCorrectionLevel"), QStringLiteral("ecoH"));
    EXPECT_EQ(bc.GetErrorCorrectionLevel(), ecoH);
    const QImage img = renderImage(bc, QStringLiteral("Patch panel A-12 \u00e9"), 300, 300);
    const auto d = decode2d::ZxingQr(img);
    ASSERT_TRUE(d.ok);
    // The accented letter must come back as one Latin-1 byte, not as a UTF-8 pair.
    EXPECT_EQ(d.bytes, QStringLiteral("Patch panel A-12 \u00e9").toLatin1());

    // The largest QR symbol holds 1273 bytes at level H, so 3000 letters cannot fit at any
    // version.
    const QString tooLong(3000, QChar(u'x'));
    // The failure is reported twice: the exception reaches the caller, and LastError keeps the
    // message.
    EXPECT_THROW(renderImage(bc, tooLong, 300, 300), EQRMatrixTooLarge);
    EXPECT_FALSE(bc.LastError().isEmpty());
    // Drawing after the failure shows no modules of the earlier data.
    QImage after(300, 300, QImage::Format_RGB32);
    after.fill(Qt::white);
    {
        plat::Canvas canvas(&after);
        bc.DrawSymbol({}, canvas, plat::Rect(0, 0, 300, 300), true);
    }
    EXPECT_EQ(after.pixel(150, 150), qRgb(255, 255, 255));
    EXPECT_FALSE(decode2d::ZxingQr(after).ok);
    // The same text must fail again; the earlier attempt must not pass for a finished matrix.
    EXPECT_THROW(renderImage(bc, tooLong, 300, 300), EQRMatrixTooLarge);
}

TEST_F(Barcodes2D, DataMatrixSizeAndShapeCoupling)
{
    TBarCodeDataMatrix bc;
    // Size and shape exclude each other: choosing a size sets the shape to automatic, and changing
    // the shape sets the size back to automatic.
    bc.SetSize(ecc200_16x48);
    EXPECT_EQ(bc.Shape(), shape_auto);
    bc.SetShape(shape_Square);
    EXPECT_EQ(bc.Size(), ecc200_autosize);
    bc.SetShape(shape_auto);
    bc.SetSize(ecc200_20x20);
    bc.SetShape(shape_auto); // unchanged: the size stays
    EXPECT_EQ(bc.Size(), ecc200_20x20);
    bc.SetSize(TECC200Size(200)); // out of range: automatic
    EXPECT_EQ(bc.Size(), ecc200_autosize);

    plat::SetPropText(bc, QStringLiteral("Size"), QStringLiteral("ecc200_16x48"));
    EXPECT_EQ(bc.Size(), ecc200_16x48);
    EXPECT_FALSE(bc.PrepText(QStringLiteral("ABC"), true, {}).isEmpty());
    // ActiveSize describes the symbol chosen by the last PrepText. With 16 rows and 48 columns,
    // the aspect ratio is 48 / 16 = 3.
    EXPECT_EQ(bc.ActiveSize().Size, ecc200_16x48);
    EXPECT_DOUBLE_EQ(bc.AspectRatio(), 3.0);

    TBarCodeDataMatrix copy;
    copy.Assign(bc);
    EXPECT_EQ(copy.Size(), ecc200_16x48);

    bc.SetSize(ecc200_10x10);
    // Data that do not fit a fixed size throw, while empty data simply give an empty result.
    EXPECT_THROW(bc.PrepText(QStringLiteral("too long for ten by ten"), true, {}), EMatrixTooSmall);
    EXPECT_TRUE(bc.PrepText(QString(), true, {}).isEmpty());
}

TEST_F(Barcodes2D, DataMatrixRendersAndDecodes)
{
    TBarCodeDataMatrix bc;
    const QString text = QStringLiteral("Cable 0042 blue / rack B");
    const QImage img = renderImage(bc, text, 240, 240);
    const auto z = decode2d::ZxingDataMatrix(img);
    ASSERT_TRUE(z.ok);
    EXPECT_EQ(z.bytes, text.toLatin1());
    // The second decoder is an external program that may not be installed, so its check is
    // optional.
    if (decode2d::DmtxreadAvailable()) {
        const auto x = decode2d::Dmtxread(img);
        ASSERT_TRUE(x.ok);
        EXPECT_EQ(x.bytes, text.toLatin1());
    }
    // An empty text draws nothing.
    TBarCodeDataMatrix fresh;
    const QImage empty = renderImage(fresh, QString(), 240, 240);
    EXPECT_TRUE(fresh.RectUsedEmpty());
    EXPECT_EQ(empty.pixel(120, 120), qRgb(255, 255, 255));
}

TEST_F(Barcodes2D, DarkAreaControlByFieldHeight)
{
    TBarCodeDataMatrix bc;
    bc.SetPixelReduction(1);
    bc.SetPixelReductionActive(true);
    bc.SetPixelReductionThresholdMu(5000);
    bc.PrepText(QStringLiteral("12345678"), true, {});
    QImage img(200, 200, QImage::Format_RGB32);
    plat::Canvas canvas(&img);
    // The field height is compared with the threshold while drawing, so PrepText need not run
    // again. 4000 is below 5000 and turns the reduction on; exactly 5000 does not.
    bc.SetHeightFieldMu(4000);
    bc.DrawSymbol({}, canvas, plat::Rect(0, 0, 200, 200), true);
    EXPECT_TRUE(bc.DataMatrix().BlockReductionActive());
    EXPECT_EQ(bc.DataMatrix().BlockReductionPx(), 1);
    bc.SetHeightFieldMu(5000);
    bc.DrawSymbol({}, canvas, plat::Rect(0, 0, 200, 200), true);
    EXPECT_FALSE(bc.DataMatrix().BlockReductionActive());
}

TEST_F(Barcodes2D, GS1DataMatrixEncodesTheElementString)
{
    TBarCodeDataMatrixGS1 bc;
    const QString hri = QStringLiteral("(01)09501101530003(10)AB12");
    // Identifier 01 has a fixed length, so no separator follows it, and 10 needs none because it
    // comes last.
    const QString element = QStringLiteral("0109501101530003") + QStringLiteral("10AB12");
    QImage img = renderImage(bc, hri, 240, 240, element);
    auto d = decode2d::ZxingDataMatrix(img);
    ASSERT_TRUE(d.ok);
    // This identifier is reported for a Data Matrix with a leading FNC1, which marks the content
    // as GS1 data.
    EXPECT_EQ(d.symbologyId, "]d2");
    EXPECT_EQ(d.bytes, element.toLatin1());
    EXPECT_EQ(bc.Caption(), hri);

    // Without an element string the bracketed text gives it, GS after the
    // variable-length elements.
    img = renderImage(bc, QStringLiteral("(10)AB12(01)09501101530003"), 240, 240);
    d = decode2d::ZxingDataMatrix(img);
    ASSERT_TRUE(d.ok);
    // The literal is split after the escape because a hex escape takes in all hex digits that
    // follow, and 0109 would become part of it.
    EXPECT_EQ(d.bytes, QByteArray("10AB12\x1D" "0109501101530003"));
}

TEST_F(Barcodes2D, ToolDrawsTwoDimensionalTypesWithProperties)
{
    QTemporaryDir dir;
    // QV_BIN_DIR is a string literal set by the build and joins with the tool's name at compile
    // time.
    const QString tool = QStringLiteral(QV_BIN_DIR "/qv-barcode");
    struct Case {
        int type;
        QString data;
        QStringList sets;
        bool qr;
    } cases[] = {
        {6, QStringLiteral("QV-0001"), {QStringLiteral("ErrorCorrectionLevel=ecoQ")}, true},
        {7, QStringLiteral("Rack 7 port 12"), {QStringLiteral("Size=ecc200_32x32"), QStringLiteral("PixelMode=pmStandard")},
         false},
        {7, QStringLiteral("ABCDEFGH"), {QStringLiteral("Shape=shape_Rectangle")}, false},
    };
    for (const auto& c : cases) {
        // The runs share one output file, but their data differ, so a picture left over from the
        // previous case would fail the comparison.
        const QString out = dir.filePath(QStringLiteral("out.png"));
        QStringList args{QStringLiteral("--type"), QString::number(c.type), QStringLiteral("--data"), c.data,
                         QStringLiteral("--out"), out, QStringLiteral("--width-mm"), QStringLiteral("30"),
                         QStringLiteral("--height-mm"), QStringLiteral("30")};
        for (const auto& s : c.sets)
            args << QStringLiteral("--set") << s;
        QProcess p;
        p.start(tool, args);
        ASSERT_TRUE(p.waitForFinished(30000));
        // The exit code is checked before the image is loaded, so a failed run shows the tool's
        // own error text.
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        const QImage img(out);
        const auto d = c.qr ? decode2d::ZxingQr(img) : decode2d::ZxingDataMatrix(img);
        ASSERT_TRUE(d.ok) << c.data.toStdString();
        EXPECT_EQ(d.bytes, c.data.toLatin1());
    }
    QProcess p;
    // An unknown enum name given to --set must make the tool fail instead of falling back to a
    // default size.
    p.start(tool, {QStringLiteral("--type"), QStringLiteral("7"), QStringLiteral("--data"), QStringLiteral("x"),
                   QStringLiteral("--out"), dir.filePath(QStringLiteral("bad.png")), QStringLiteral("--set"),
                   QStringLiteral("Size=ecc200_99x99")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_NE(p.exitCode(), 0);
}

} // namespace
