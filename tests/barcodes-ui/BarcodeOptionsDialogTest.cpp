/*
 * Drives the barcode type dialog through its own widgets and checks what it offers, shows and
 * hands back. Each test makes its own dialog, gives it data or a source barcode, changes a
 * control, and then reads the panels, labels or resulting barcode. Where a symbol should be
 * readable, the preview picture is decoded again and not merely checked for being there. The
 * barcode classes are registered once, before the first test.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QSlider>

#include "barcodes/BarCodes.h"
#include "barcodes/BarData2D.h"
#include "barcodes/classGS1Data.h"
#include "barcodes/ui/frmBarcodeType.h"
#include "tests/barcodes/Decode2D.h"

namespace {

class BarcodeOptionsDialog : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerBarcodeClasses(); }

    // Picks a type as a user would. Setting the index from code does not emit activated, so the
    // signal is sent by hand. A failed assertion here leaves only this helper, and the calling
    // test goes on.
    static void choose(TfrmBarcodeType& d, const QString& name)
    {
        const int i = d.cboBarCode->findText(name);
        ASSERT_GE(i, 0) << name.toStdString();
        d.cboBarCode->setCurrentIndex(i);
        emit d.cboBarCode->activated(i);
    }
    static QStringList entries(const QComboBox* c)
    {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }
};

// Goes from the full list to the single GS1 entry and back to eight, which shows that the
// narrowing ends when the GS1 data is taken away.
TEST_F(BarcodeOptionsDialog, SymbologyListWithAndWithoutGS1Data)
{
    TfrmBarcodeType d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Barcode Type"));
    EXPECT_EQ(entries(d.cboBarCode),
              (QStringList{"Text", "Code 128", "Code 2 of 5", "Code 3 of 9", "EAN-13", "EAN-8",
                           QString::fromUtf8("QR Code\u00AE"), "Datamatrix"}));
    TGS1Data gs1;
    d.SetCogData(QStringLiteral("(01)09501101530003"), &gs1);
    EXPECT_EQ(entries(d.cboBarCode), (QStringList{"GS1 Data Matrix"}));
    d.SetCogData(QStringLiteral("plain"), nullptr);
    EXPECT_EQ(d.cboBarCode->count(), 8);
}

TEST_F(BarcodeOptionsDialog, PanelsFollowTheType)
{
    TfrmBarcodeType d;
    d.SetCogData(QStringLiteral("Rack 12 port 7"), nullptr);
    choose(d, QString::fromUtf8("QR Code\u00AE"));
    EXPECT_EQ(d.Barcode()->BarCodeType(), bcCode2D);
    // The dialog is never shown in this test, so isVisible would be false for every panel;
    // isHidden tells what was hidden explicitly.
    EXPECT_FALSE(d.pnlQRCode->isHidden());
    EXPECT_FALSE(d.pnlAlignment2D->isHidden());
    EXPECT_TRUE(d.cbxCutInText->isHidden());
    const auto qr = decode2d::ZxingQr(d.PreviewImage());
    // Stops the test here when nothing was decoded, as comparing the bytes would then say nothing
    // useful.
    ASSERT_TRUE(qr.ok);
    EXPECT_EQ(qr.bytes, QByteArray("Rack 12 port 7"));
    // No activated signal is sent this time: the index change alone has to reach the barcode. The
    // cast below relies on the bcCode2D type checked above.
    d.cboQRCode->setCurrentIndex(3);
    EXPECT_EQ(static_cast<TBarCode2D*>(d.Barcode())->GetErrorCorrectionLevel(), ecoH);

    // Switching within the same dialog also checks that the QR panel goes away again.
    choose(d, QStringLiteral("Datamatrix"));
    EXPECT_TRUE(d.pnlOptions->isHidden());
    EXPECT_FALSE(d.pnlDataMatrix->isHidden());
    EXPECT_TRUE(d.pnlQRCode->isHidden());
    EXPECT_EQ(d.cboSize->itemText(0), QStringLiteral("Auto"));
    EXPECT_EQ(d.cmbPixelMode->itemText(1), QStringLiteral("Dot peen"));
    const auto dm = decode2d::ZxingDataMatrix(d.PreviewImage());
    ASSERT_TRUE(dm.ok);
    EXPECT_EQ(dm.bytes, QByteArray("Rack 12 port 7"));

    d.tbIndent->setValue(20);
    EXPECT_EQ(d.lblIndentTxt->text(), QStringLiteral("20%"));
    EXPECT_EQ(d.Barcode()->IndentPercent(), 20);
}

// The text has 50 characters, while a 10 x 10 symbol holds six digits at most, so the chosen size
// cannot work. The label has to name the refused size although the box is back at entry 0, and the
// final decode shows that the automatic size took the text.
TEST_F(BarcodeOptionsDialog, TooSmallFixedSizeFallsBackToAutomatic)
{
    TfrmBarcodeType d;
    d.SetCogData(QStringLiteral("A text far too long for the smallest square symbol"), nullptr);
    choose(d, QStringLiteral("Datamatrix"));
    const int i = d.cboSize->findText(QStringLiteral("10 x 10"));
    ASSERT_GE(i, 0);
    d.cboSize->setCurrentIndex(i);
    emit d.cboSize->activated(i);
    EXPECT_EQ(d.lblSizeInfo->text(), QStringLiteral("10x10 is too small"));
    EXPECT_EQ(d.cboSize->currentIndex(), 0);
    EXPECT_EQ(static_cast<TBarCodeDataMatrix*>(d.Barcode())->Size(), ecc200_autosize);
    EXPECT_TRUE(decode2d::ZxingDataMatrix(d.PreviewImage()).ok);
}

// Takes a 16 x 48 symbol with an indent of 15 through the dialog: first into its controls, then
// out again through GetSettings.
TEST_F(BarcodeOptionsDialog, TakesOverASourceAndHandsBackSettings)
{
    TBarCodeDataMatrix source;
    source.SetSize(ecc200_16x48);
    source.SetIndentPercent(15);
    TfrmBarcodeType d;
    d.AssignBarCode(&source, QStringLiteral("LBL-0042"));
    EXPECT_EQ(d.cboBarCode->currentText(), QStringLiteral("Datamatrix"));
    EXPECT_EQ(d.cboSize->currentText(), QStringLiteral("16 x 48 (Rectangle)"));
    EXPECT_EQ(d.tbIndent->value(), 15);

    // Starts with values that differ from the expected ones, so the checks pass only if
    // GetSettings really calls SetBarCode.
    struct Target : TBarcodeSettingsTarget {
        bcFontType type = bcNone;
        TECC200Size size = ecc200_autosize;
        void SetBarCode(const TBarcode& s) override
        {
            type = s.BarCodeType();
            // For another kind of barcode the cast gives null and size keeps its starting value.
            if (auto* dm = dynamic_cast<const TBarCodeDataMatrix*>(&s))
                size = dm->Size();
        }
    } target;
    d.GetSettings(&target);
    EXPECT_EQ(target.type, bcDataMatrix);
    EXPECT_EQ(target.size, ecc200_16x48);
}

// Paints the whole dialog into a picture, keeps it as a file and decodes the symbol from it, so
// the preview must stay readable at the size at which the dialog shows it.
TEST_F(BarcodeOptionsDialog, OffscreenScreenshot)
{
    TfrmBarcodeType d;
    d.SetCogData(QStringLiteral("Patch panel A-12 port 07"), nullptr);
    choose(d, QStringLiteral("Datamatrix"));
    d.show();
    const QImage shot = d.grab().toImage();
    d.hide();
    ASSERT_FALSE(shot.isNull());
    EXPECT_GT(shot.width(), 300);
    // The file lands in the parent of QV_BIN_DIR, which must be a string literal for
    // QStringLiteral to accept it.
    const QString file = QDir(QStringLiteral(QV_BIN_DIR)).absoluteFilePath(QStringLiteral("../barcode-options-dialog.png"));
    EXPECT_TRUE(shot.save(file));
    // The preview inside the screenshot still decodes.
    EXPECT_TRUE(decode2d::ZxingDataMatrix(shot).ok);
}

} // namespace
