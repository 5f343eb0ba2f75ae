/*
 * Drives shared controls and windows without a user: the tests set properties, send mouse events
 * or call the handlers directly, and then read fonts, sizes, pixels and stored values. Only the
 * folder picker test needs the settings fixture, since the picker keeps its folder in the registry
 * between closing and showing. Its warnings are answered by a function installed for the length of
 * the test.
 */
#include "foundation/ui/Confirm.h"
#include "foundation/ui/OnOff.h"
#include "foundation/ui/QzOK.h"
#include "foundation/ui/SelFolder.h"
#include "foundation/ui/bmp.h"
#include "SettingsFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QTreeView>
#include <QScrollArea>
#include <QSlider>

TEST(OnOffSwitch, CheckedMarksActiveSideBold)
{
    TOnOff sw;
    sw.SetChecked(true);
    EXPECT_TRUE(sw.FOnPrompt->font().bold());
    EXPECT_FALSE(sw.FOffPrompt->font().bold());
    int changes = 0;
    // The sender is the slider even when a prompt is clicked, so handlers see one source for
    // either way of switching.
    sw.OnChange = [&](QObject* sender) {
        ++changes;
        EXPECT_EQ(sender, sw.FTrackBar);
    };
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // A press on a prompt selects its side. sendEvent delivers it at once, so the result can be
    // read on the next line.
    QCoreApplication::sendEvent(sw.FOffPrompt, &press);
    EXPECT_FALSE(sw.Checked());
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(sw.FOffPrompt->font().bold());
    EXPECT_FALSE(sw.FOnPrompt->font().bold());
    sw.Loading = true;
    sw.SetPosition(1);
    EXPECT_EQ(changes, 1); // not raised while reading a stored form
}

TEST(OnOffSwitch, SliderFillsTheRoomBetweenPrompts)
{
    TOnOff sw;
    sw.resize(100, 30);
    sw.Arrange(true);
    // The free room runs from the right edge of the off prompt to the left edge of the on prompt.
    const int between = sw.FOnPrompt->x() - (sw.FOffPrompt->x() + sw.FOffPrompt->width());
    EXPECT_EQ(sw.FTrackBar->width(), std::max(40, between));
    sw.resize(40, 30);
    sw.Arrange(true);
    EXPECT_EQ(sw.FTrackBar->width(), 40); // never narrower
    sw.SetFontSize(12);
    EXPECT_EQ(sw.FontSize(), 12); // 12 x 96 / 96
}

TEST(PageViewer, CaptionFitAndInvert)
{
    TfrmBmp viewer;
    viewer.resize(700, 700);
    plat::Bitmap bmp(640, 480, plat::pf24bit);
    bmp.Canvas().SetPixel(0, 0, plat::clBlack);
    EXPECT_EQ(viewer.Execute(&bmp, ""), plat::mrOk);
    // An empty caption is replaced by one that gives the bitmap's size.
    EXPECT_EQ(viewer.windowTitle(), "Bitmap preview : 640x480");
    EXPECT_TRUE(viewer.Stretched());

    plat::Bitmap wide(200, 100, plat::pf24bit);
    viewer.Execute(&wide, "Page");
    // The viewport is set by hand and the resize handler called directly, which fixes the room at
    // 600 by 600. The factor is the smaller of 600/200 = 3 and 600/100 = 6, so 200x100 becomes
    // 600x300.
    viewer.ScrollBox->viewport()->resize(600, 600);
    viewer.FormResize();
    EXPECT_EQ(viewer.imgOutput->size(), QSize(600, 300));

    viewer.btnInvertClick();
    EXPECT_EQ(viewer.Shown().pixelColor(5, 5), QColor(Qt::black)); // white inverted
    EXPECT_EQ(wide.Canvas().Pixel(5, 5), plat::clWhite);          // source untouched
    viewer.btnFitClick(); // full size: a fresh copy
    EXPECT_FALSE(viewer.Stretched());
    EXPECT_EQ(viewer.Shown().pixelColor(5, 5), QColor(Qt::white));
}

TEST(QzOKWindow, HeaderAndButtons)
{
    TfrmQzOK w;
    w.SetPrompt("Job options");
    EXPECT_EQ(w.Prompt(), "Job options");
    EXPECT_EQ(w.btnOk->ImageIndex(), 34);
    EXPECT_EQ(w.btnCancel->DisabledImageIndex(), 29 + 135);
    EXPECT_EQ(w.btnOk->GetModalResult(), plat::mrOk);
}

class FolderPicker : public SettingsFixture {};

TEST_F(FolderPicker, RemembersFolderPerWindow)
{
    QStringList warnings;
    // Answers each confirmation with Cancel and keeps its prompt, so that warnings can be counted.
    SetDialogAutomation([&](TfrmConfirm& f) {
        warnings << f.GetPrompt();
        return int(plat::mrCancel);
    });
    const QString a = root.path() + "/a";
    const QString b = root.path() + "/b";
    QDir().mkpath(a);
    QDir().mkpath(b);
    // The second argument becomes the start of the registry value name, which keeps the two
    // pickers' folders apart.
    TfrmSelFolder one(nullptr, "frmOne");
    TfrmSelFolder two(nullptr, "frmTwo");
    // Nothing is listed or watched before a picker is used (they are made at start-up).
    EXPECT_EQ(one.vwDir->model(), nullptr);
    EXPECT_TRUE(one.GetDir().isEmpty());
    one.FormShow(); // first time: the default folder
    EXPECT_TRUE(warnings.isEmpty());
    ASSERT_TRUE(one.SetDir(a));
    EXPECT_EQ(one.GetDir(), a + "/");
    // Closing is what stores the folder; the registry is read below only after both pickers were
    // closed.
    one.FormClose();
    ASSERT_TRUE(two.SetDir(b));
    two.FormClose();
    EXPECT_EQ(ReadRegString(0, "Files\\Current", "frmOneOutstAllerDir"), a + "/");
    EXPECT_EQ(ReadRegString(0, "Files\\Current", "frmTwoOutstAllerDir"), b + "/");
    // A stored folder that has gone: warning, the tree stays where it was.
    QDir(a).removeRecursively();
    // Moves the tree to b while the registry still names a, so FormShow finds a stored folder that
    // no longer exists.
    one.SetDir(b);
    one.FormShow();
    ASSERT_EQ(warnings.size(), 1);
    // The long prompt is shown broken into lines of 48 characters.
    EXPECT_TRUE(warnings[0].startsWith("WARNING: Folder '"));
    EXPECT_TRUE(warnings[0].endsWith("exist")) << warnings[0].toStdString();
    EXPECT_EQ(one.GetDir(), b + "/");
    // The function refers to the local list, so it must be removed before the test ends.
    SetDialogAutomation(nullptr);
}
