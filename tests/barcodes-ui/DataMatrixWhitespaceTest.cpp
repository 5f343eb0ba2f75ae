/*
 * Checks the whitespace settings record, its stored defaults and the dialog that edits it. The
 * record is saved and read back through the registry helpers, and values outside the dialog's
 * range are pulled in on reading. EditDatamatrixWhitespace blocks while its dialog is open, so a
 * timer queued beforehand has to edit and close it. Stored defaults outlive a single test, so what
 * one test saves can be read by the next.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QSlider>
#include <QTimer>

#include "barcodes/ui/frmDataMatrixWhiteOptions.h"
#include "foundation/regutils.h"

namespace {

// Call this before the function that opens the dialog: the zero timer fires once the dialog's own
// event loop runs. It fires a single time and does nothing if no such dialog is visible then.
void acceptNextDialog(const std::function<void(TfrmDataMatrixWhiteOptions*)>& edit)
{
    // The callback is captured by value because it runs after this function has returned.
    QTimer::singleShot(0, [edit] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<TfrmDataMatrixWhiteOptions*>(w); d && d->isVisible()) {
                edit(d);
                d->accept();
                return;
            }
    });
}

TEST(DataMatrixWhitespace, DefaultsSummaryAndSettings)
{
    TDatamatrixWhitespace w;
    EXPECT_TRUE(w.active);
    EXPECT_EQ(w.ThresholdMM, 5);
    EXPECT_EQ(w.AmountPixels, 1);
    EXPECT_EQ(w.ThresholdMu(), 5000);
    // The active text ends in a space, because the not-active note is appended straight after it.
    EXPECT_EQ(w.Summary(), QStringLiteral("Under 5mm, increase whitespace by 1 pixels "));
    w.active = false;
    EXPECT_EQ(w.Summary(), QStringLiteral("Under 5mm, increase whitespace by 1 pixels (Not active)"));

    w.ThresholdMM = 8;
    w.AmountPixels = 2;
    w.SaveDefaults();
    // The three stored values differ from the built-in defaults, so a match can only come from the
    // store.
    TDatamatrixWhitespace loaded = TDatamatrixWhitespace::New();
    EXPECT_FALSE(loaded.active);
    EXPECT_EQ(loaded.ThresholdMM, 8);
    EXPECT_EQ(loaded.AmountPixels, 2);

    // Out-of-range stored values are clamped to what the dialog offers.
    WriteRegInteger(0, QStringLiteral("DataMatrix"), QStringLiteral("PixelReductionAmountPx"), 99);
    WriteRegInteger(0, QStringLiteral("DataMatrix"), QStringLiteral("PixelReductionThresholdMM"), -3);
    loaded = TDatamatrixWhitespace::New();
    // 99 drops to the upper limit of 3 pixels, and -3 rises to the lower limit of 4 mm.
    EXPECT_EQ(loaded.AmountPixels, 3);
    EXPECT_EQ(loaded.ThresholdMM, 4);
}

TEST(DataMatrixWhitespace, DialogRows)
{
    TDatamatrixWhitespace w;
    w.AmountPixels = 3;
    TfrmDataMatrixWhiteOptions d(nullptr, w, false);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Quibrel Vextane: Datamatrix Darkness Control"));
    // The dialog is not shown here, so isVisible would be false for its children in any case;
    // isHidden tells whether the row itself was hidden.
    EXPECT_FALSE(d.rowMessage->isHidden());
    EXPECT_EQ(d.lblPixelInfo->text(), QStringLiteral("3 pixels"));
    EXPECT_EQ(d.lblHeightInfo->text(), QStringLiteral("5mm"));
    d.trackAmount->setValue(1);
    EXPECT_EQ(d.lblPixelInfo->text(), QStringLiteral("1 pixel"));
    EXPECT_TRUE(d.rowMessage->isHidden());
    d.chkActive->setChecked(false);
    EXPECT_FALSE(d.trackHeightMM->isEnabled());
    EXPECT_EQ(d.trackAmount->tickPosition(), QSlider::NoTicks);
    EXPECT_FALSE(d.chkSaveAsDefaults->isHidden());

    // With true as the last argument the save box is hidden but checked, so accepting also stores
    // the values.
    TfrmDataMatrixWhiteOptions program(nullptr, w, true);
    EXPECT_TRUE(program.chkSaveAsDefaults->isHidden());
    EXPECT_TRUE(program.chkSaveAsDefaults->isChecked());
}

TEST(DataMatrixWhitespace, EditCopiesBackOnOk)
{
    TDatamatrixWhitespace record;
    acceptNextDialog([](TfrmDataMatrixWhiteOptions* d) { d->trackHeightMM->setValue(9); });
    ASSERT_TRUE(EditDatamatrixWhitespace(nullptr, record, false));
    EXPECT_EQ(record.ThresholdMM, 9);
    // Not saved as defaults unless asked for.
    EXPECT_NE(TDatamatrixWhitespace::New().ThresholdMM, 9);

    acceptNextDialog([](TfrmDataMatrixWhiteOptions* d) { d->trackAmount->setValue(2); });
    // Passing the shared defaults record with true must change both the record in memory and the
    // stored copy.
    ASSERT_TRUE(EditDatamatrixWhitespace(nullptr, DatamatrixWhitespaceDefaults(), true));
    EXPECT_EQ(DatamatrixWhitespaceDefaults().AmountPixels, 2);
    EXPECT_EQ(TDatamatrixWhitespace::New().AmountPixels, 2);

    // Cancelling needs its own timer, since acceptNextDialog ends in accept.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<TfrmDataMatrixWhiteOptions*>(w); d && d->isVisible())
                d->reject();
    });
    TDatamatrixWhitespace untouched;
    EXPECT_FALSE(EditDatamatrixWhitespace(nullptr, untouched, false));
}

} // namespace
