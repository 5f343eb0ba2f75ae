/*
 * Drives the trim dialog through its sliders, buttons and check box, and checks both what it shows
 * and what it does to the cable ID line behind it. The fixture owns the labels, the line and the
 * dialog; the line is filled from the labels first and the dialog then works on that same line, so
 * a moved slider shows up at once in the line's texts. The left slider's value is the count cut
 * from the left, while the right slider counts down from its maximum.
 */
#include <gtest/gtest.h>

#include "linkware/ui/frmTrimOutput1.h"
#include "foundation/ui/StringGrid.h"
#include "tests/linkware/LinkwareTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QToolButton>

namespace {

std::unique_ptr<TLinkwareLabels> cableIds(const QStringList& names)
{
    std::vector<std::pair<QString, int>> items;
    for (const QString& n : names)
        items.emplace_back(n, 5);
    return MakeCableIds(items);
}

class TrimDialog : public ::testing::Test {
protected:
    void open(const QStringList& names)
    {
        // The line must hold its texts and trim before the dialog is built, because the dialog
        // takes its starting counts from the line.
        api = cableIds(names);
        line.UpdateFrom(api.get());
        dlg = std::make_unique<TfrmTrimOutput>(nullptr, &line, api.get(), TLinkwareImportOptions{lwioShowLineNumbers, lwioDrawFlags},
                                               QApplication::font());
    }
    // Moves a slider as the user does: through its value.
    static void slide(QSlider* s, int v) { s->setValue(v); }

    // Members are destroyed in reverse order, so the dialog goes before the line and the labels
    // whose pointers it was given.
    std::unique_ptr<TLinkwareLabels> api;
    TLinkwareImportCableID line;
    std::unique_ptr<TfrmTrimOutput> dlg;
};

TEST_F(TrimDialog, SlidersKeepOneCharacterOfTwelve)
{
    open({"CAB-01-A-001", "CAB-01-A-002"});
    EXPECT_EQ(dlg->trackLeft->minimum(), 0);
    EXPECT_EQ(dlg->trackLeft->maximum(), 11);
    EXPECT_EQ(dlg->RightChars(), 0);
    dlg->SetRightChars(11);
    EXPECT_EQ(dlg->RightChars(), 11);
    // Both ends are now pushed against each other.
    slide(dlg->trackLeft, 1);
    // One and eleven would use up all twelve characters, so the right count gives way and drops to
    // 10.
    EXPECT_EQ(dlg->LeftChars(), 1);
    EXPECT_EQ(dlg->RightChars(), 10) << "the left slider pushes the right one";
    slide(dlg->trackLeft, 11);
    EXPECT_EQ(dlg->LeftChars() + dlg->RightChars(), 11);
    EXPECT_EQ(line.GetString(0), "1");
    // Never all twelve, from either side.
    slide(dlg->trackRight, dlg->trackRight->minimum());
    // The right slider's minimum is its deepest trim, eleven characters, which pushes the left
    // count from 11 back to 0.
    EXPECT_LE(dlg->LeftChars() + dlg->RightChars(), 11);
    EXPECT_EQ(dlg->RightChars(), 11);
    EXPECT_EQ(dlg->LeftChars(), 0);
    EXPECT_EQ(line.GetString(1), "C");
}

// Each slider's band shows the span the other one trims away.
TEST_F(TrimDialog, EachSliderShowsWhatTheOtherTrimsAsItsSelectionBand)
{
    open({"CAB-01-A-001", "CAB-01-A-002"});
    dlg->resize(700, 500);
    dlg->show();
    // The bands are measured in pixels, so the dialog is shown and its events are handled before
    // they are read.
    QApplication::processEvents();
    EXPECT_TRUE(dlg->trackRight->SelectionRect().isEmpty());
    slide(dlg->trackLeft, 4);
    EXPECT_EQ(dlg->trackRight->SelStart(), 0);
    EXPECT_EQ(dlg->trackRight->SelEnd(), 4);
    const QRect rightBand = dlg->trackRight->SelectionRect();
    ASSERT_FALSE(rightBand.isEmpty());
    EXPECT_LT(rightBand.left(), dlg->trackRight->width() / 4) << "from the start of the groove";

    slide(dlg->trackRight, 9); // three characters off the right
    EXPECT_EQ(dlg->RightChars(), 3);
    // Value 9 of 12 cuts three characters, so the band on the left slider runs from 9 to its
    // maximum, 11.
    EXPECT_EQ(dlg->trackLeft->SelStart(), 9);
    EXPECT_EQ(dlg->trackLeft->SelEnd(), dlg->trackLeft->maximum());
    const QRect leftBand = dlg->trackLeft->SelectionRect();
    ASSERT_FALSE(leftBand.isEmpty());
    EXPECT_GT(leftBand.left(), dlg->trackLeft->width() / 2) << "at the end of the groove";
    // The band is painted: the groove there differs from a slider without one.
    const QImage withBand = dlg->trackLeft->grab().toImage();
    dlg->trackLeft->SetSelection(0, 0);
    const QImage without = dlg->trackLeft->grab().toImage();
    EXPECT_NE(withBand, without);
    dlg->trackLeft->SetSelection(9, dlg->trackLeft->maximum());
    // Saving an image does not create missing directories.
    QDir().mkpath(QStringLiteral(QV_BIN_DIR "/linkware-shots"));
    EXPECT_TRUE(dlg->grab().save(QStringLiteral(QV_BIN_DIR "/linkware-shots/trim-bands.png")));
    dlg->hide();
}

TEST_F(TrimDialog, TrimsLiveAndCancelRestores)
{
    open({"CAB-01-A-001", "P-7", "PATCH-0003"});
    // Gives Cancel a starting trim other than zero to return to. The dialog from open() was built
    // before this trim, so a new one is made below.
    line.Trim(1, 0, false);
    line.UpdateFrom(api.get());
    dlg = std::make_unique<TfrmTrimOutput>(nullptr, &line, api.get(), TLinkwareImportOptions{lwioDrawFlags}, QApplication::font());
    EXPECT_EQ(dlg->LeftChars(), 1);
    EXPECT_TRUE(dlg->btnShortest->isVisibleTo(dlg.get()));
    slide(dlg->trackLeft, 4);
    slide(dlg->trackRight, dlg->trackRight->maximum() - 2);
    EXPECT_EQ(line.GetString(0), "01-A-0");
    // Cutting four and two characters needs more than the three that "P-7" has.
    EXPECT_EQ(dlg->lblSummary->text(), "Trimming has left insufficient characters for \"P-7\"");
    slide(dlg->trackLeft, 1);
    slide(dlg->trackRight, dlg->trackRight->maximum() - 1);
    EXPECT_EQ(dlg->lblSummary->text(), "Trimming 1 from the left & 1 from the right");
    EXPECT_EQ(line.GetString(1), "-");

    dlg->chkInverse->click(); // not undone by Cancel
    EXPECT_TRUE(line.ReverseTrim);
    EXPECT_EQ(line.GetString(0), "C1");
    // Inverse: the ends are kept, the middle greyed.
    dlg->ShowPreview("CAB-01-A-001");
    EXPECT_FALSE(dlg->IsTrimmedColumn(0));
    EXPECT_TRUE(dlg->IsTrimmedColumn(5));
    EXPECT_FALSE(dlg->IsTrimmedColumn(11));

    dlg->show();
    QApplication::processEvents();
    const QString dir = QStringLiteral(QV_BIN_DIR "/linkware-shots");
    QDir().mkpath(dir);
    EXPECT_TRUE(dlg->grab().save(dir + "/trim-dialog.png"));

    dlg->btnCancel->click();
    // Cancel brings back the counts the dialog opened with, 1 and 0, rather than clearing both.
    EXPECT_EQ(line.trimLeft(), 1);
    EXPECT_EQ(line.trimRight(), 0);
    EXPECT_TRUE(line.ReverseTrim);
}

TEST_F(TrimDialog, OkKeepsTheCountsAndResetClearsThem)
{
    open({"AB-1", "AB-2"});
    EXPECT_FALSE(dlg->btnShortest->isVisibleTo(dlg.get())) << "all texts of one length";
    EXPECT_FALSE(dlg->btnLongest->isVisibleTo(dlg.get()));
    slide(dlg->trackLeft, 3);
    EXPECT_EQ(dlg->lblSummary->text(), "Trimming 3 from the left & 0 from the right");
    dlg->btnReset->click();
    EXPECT_EQ(dlg->LeftChars(), 0);
    EXPECT_EQ(dlg->RightChars(), 0);
    // Trimmed again after the reset, so that OK has a count to keep: three of four characters go
    // and the last one stays.
    slide(dlg->trackLeft, 3);
    dlg->show();
    dlg->btnOK->click();
    EXPECT_EQ(line.trimLeft(), 3);
    EXPECT_EQ(line.EnabledTexts(), (QStringList{"1", "2"}));
}

} // namespace
