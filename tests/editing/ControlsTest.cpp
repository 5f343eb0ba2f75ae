// The small controls of the editing windows: toggle button, arrow,
// please-wait window and the confirmation dialog with any row of buttons.
#include "foundation/ui/Arrow.h"
#include "foundation/ui/QzToggleButton.h"
#include "foundation/ui/dlgConfirm.h"
#include "foundation/ui/frmPleaseWait2.h"
#include "editing/EditingClasses.h"
#include "linkware/ui/frmLinkwareAPIMain1.h"
#include "tests/editing/EditingTestSupport.h"

#include <QCheckBox>
#include <QTest>

using namespace edtest;

// Exercises the small controls shared by the editing windows: the toggle button, the arrow, the
// please-wait window and the confirmation dialog. Toggle buttons are clicked or set from code
// while a log counts the events, which separates real clicks and changes from silent ones. Arrows
// are drawn on a white host and judged by pixel colours at points worked out from their size. The
// please-wait window is one shared instance, so the tests that use it free it at the end. Dialogs
// are either run modally with a handler set up beforehand or answered by the fixture's message
// automation.
class ControlsTest : public EditingTest {};

namespace {

// Records the events of one button, with changes of state kept apart from clicks. The handlers
// capture the log's address, so a log must stay where it is while its button can still fire.
struct ToggleLog {
    QList<bool> checked;
    int clicks = 0;
    void watch(TQzToggleButton& b)
    {
        b.OnChecked = [this](QObject*, bool v) { checked << v; };
        b.OnClick = [this] { ++clicks; };
    }
};

} // namespace

TEST_F(ControlsTest, ToggleButtonFlipsOnEachClickWithItsLook)
{
    QWidget panel;
    TQzToggleButton b(&panel);
    EXPECT_EQ(b.size(), QSize(90, 28));
    EXPECT_FALSE(b.Checked());
    EXPECT_TRUE(b.FontTrue().bold());
    EXPECT_FALSE(b.FontFalse().bold());
    EXPECT_EQ(b.ImageIndexTrue(), -1);
    EXPECT_EQ(b.ImageIndexFalse(), -1);

    // Set with no captions for the two states, so the same text has to survive a press and a
    // release.
    b.setText(QStringLiteral("Design"));
    ToggleLog log;
    log.watch(b);
    panel.show();
    // Empty state captions keep the caption; the pressed font is bold.
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_TRUE(b.Checked());
    EXPECT_TRUE(b.isChecked()) << "drawn pressed";
    EXPECT_TRUE(b.font().bold());
    EXPECT_EQ(b.text(), QStringLiteral("Design"));
    // The space key acts on the focused widget, so the button takes the focus first.
    b.setFocus();
    QTest::keyClick(&b, Qt::Key_Space);
    EXPECT_FALSE(b.Checked());
    EXPECT_FALSE(b.font().bold());
    // One event for the mouse and one for the key, each with the new state.
    EXPECT_EQ(log.checked, (QList<bool>{true, false}));
    EXPECT_EQ(log.clicks, 2);

    // Only the style of a state font counts: face and size stay the button's.
    QFont italic(QStringLiteral("Liberation Serif"), 20);
    italic.setItalic(true);
    b.SetFontTrue(italic);
    // Read while the button is up, so that the values to keep are known before the 20 point serif
    // font could come into play.
    const QString face = b.font().family();
    const int points = b.font().pointSize();
    b.SetChecked(true);
    EXPECT_TRUE(b.font().italic());
    // The italic font replaces the bold default for the pressed state; the two styles are not
    // added up.
    EXPECT_FALSE(b.font().bold());
    EXPECT_EQ(b.font().family(), face);
    EXPECT_EQ(b.font().pointSize(), points);
    b.SetChecked(false);
    log.checked.clear();

    b.SetCaptionTrue(QStringLiteral("Shown"));
    b.SetCaptionFalse(QStringLiteral("Hidden"));
    // The button is up at this point, so the caption for that state shows at once, without a
    // change of state.
    EXPECT_EQ(b.text(), QStringLiteral("Hidden"));
    b.SetChecked(true);
    EXPECT_EQ(b.text(), QStringLiteral("Shown"));
    EXPECT_EQ(log.clicks, 2) << "setting Checked is no click";
}

TEST_F(ControlsTest, ToggleButtonsOfOneGroupReleaseEachOther)
{
    QWidget panel;
    TQzToggleButton a(&panel), b(&panel), other(&panel);
    ToggleLog la, lb;
    la.watch(a);
    lb.watch(b);
    // Group 0: both stay pressed.
    a.SetChecked(true);
    // Group 0 means no group, so pressing the second button leaves the first one down.
    b.SetChecked(true);
    EXPECT_TRUE(a.Checked());
    EXPECT_TRUE(b.Checked());

    // Group 3: pressing one again (no change, no event) still releases the
    // other, without the other's event; a button of group 4 stays.
    for (TQzToggleButton* t : {&a, &b})
        t->SetGroupIndex(3);
    other.SetGroupIndex(4);
    other.SetChecked(true);
    b.SetAllowAllUp(true);
    // The logs still hold the presses made in group 0 and are emptied, so that the checks below
    // see later events alone.
    la.checked.clear();
    lb.checked.clear();
    b.SetChecked(true);
    EXPECT_FALSE(a.Checked());
    EXPECT_FALSE(a.isChecked());
    EXPECT_TRUE(b.Checked());
    EXPECT_TRUE(other.Checked());
    EXPECT_TRUE(la.checked.isEmpty());
    EXPECT_TRUE(lb.checked.isEmpty());
    EXPECT_TRUE(a.AllowAllUp()) << "takes the sender's AllowAllUp";

    panel.show();
    // Here the state of a really changes, so a reports it, while b is again released without an
    // event of its own.
    QTest::mouseClick(&a, Qt::LeftButton);
    EXPECT_TRUE(a.Checked());
    EXPECT_FALSE(b.Checked());
    EXPECT_EQ(la.checked, QList<bool>{true});
    EXPECT_TRUE(lb.checked.isEmpty());
}

TEST_F(ControlsTest, ToggleButtonFollowsItsAction)
{
    QWidget panel;
    TQzToggleButton b(&panel);
    QAction action(QStringLiteral("Hide Data Entry Box"));
    action.setCheckable(true);
    // Group and picture index travel as dynamic properties of the action and are set before
    // SetAction, which takes them over.
    action.setProperty("ImageIndex", 12);
    action.setProperty("GroupIndex", 2);
    b.SetAction(&action);
    EXPECT_EQ(b.GroupIndex(), 2);
    EXPECT_EQ(b.ImageIndexTrue(), 12);
    action.setChecked(true);
    EXPECT_TRUE(b.Checked());
    panel.show();
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_FALSE(b.Checked());
    // The action drove the button above; here the click on the button has to drive the action.
    EXPECT_FALSE(action.isChecked()) << "button and action stay in step";
}

namespace {

// Gives the colour as #rrggbb without alpha, so that a failed comparison prints something
// readable.
QString pixelName(const QImage& img, QPoint p)
{
    return QColor(img.pixel(p)).name();
}

QString pixelName(const QImage& img, int x, int y)
{
    return pixelName(img, QPoint(x, y));
}

// The arrow drawn on white, as its parent shows it.
QImage paintArrow(TArrow& arrow, QWidget& host)
{
    // Host and arrow are shown and pending events handled before the grab. The host is grabbed
    // rather than the arrow, so that its white background shows around the outline, and cutting it
    // to the arrow's geometry makes (0, 0) the arrow's own corner.
    host.show();
    arrow.show();
    QApplication::processEvents();
    return host.grab(arrow.geometry()).toImage();
}

// Three probes for one direction: the tip lies on the outline, the second point in the filled
// shaft, and the third beside the shaft, where the host must show through.
struct ArrowCase {
    TDirection dir;
    QPoint tip, inShaft, besideShaft;
};

} // namespace

// The points of the right arrow give the others by mirroring and swapping. Left takes 23 - x, so
// the shaft point (4, 12) becomes (19, 12). Down swaps x and y, giving (12, 4), and up mirrors
// that to (12, 19).
TEST_F(ControlsTest, ArrowPaintsItsOutlineInEachDirection)
{
    // 24 x 24: m = (24 - 11) div 2 = 6, a = round(0.33 x 24) = 8.
    const ArrowCase cases[] = {
        {dirRight, {23, 12}, {4, 12}, {4, 3}},
        {dirLeft, {0, 12}, {19, 12}, {19, 3}},
        {dirDown, {12, 23}, {12, 4}, {3, 4}},
        {dirUp, {12, 0}, {12, 19}, {3, 19}},
    };
    QWidget host;
    host.setAutoFillBackground(true);
    host.setPalette(QPalette(Qt::white));
    host.resize(200, 60);
    int x = 4;
    for (const ArrowCase& c : cases) {
        TArrow arrow(&host);
        arrow.setGeometry(0, 0, 24, 24);
        arrow.SetDirection(c.dir);
        arrow.SetLineColour(plat::clRed);
        arrow.SetArrowColour(plat::clBlue);
        const QImage img = paintArrow(arrow, host);
        SCOPED_TRACE(int(c.dir));
        // The tip is compared with the line colour and the shaft with the fill, so swapping the
        // two would fail here.
        EXPECT_EQ(pixelName(img, c.tip), QColor(Qt::red).name());
        EXPECT_EQ(pixelName(img, c.inShaft), QColor(Qt::blue).name());
        EXPECT_EQ(pixelName(img, c.besideShaft), QColor(Qt::white).name());
        arrow.hide();
        x += 30;
    }

    // The shaft of the right arrow: x 0 to 16 between y 6 and 18.
    TArrow right(&host);
    right.setGeometry(0, 0, 24, 24);
    right.SetDirection(dirRight);
    right.SetLineColour(plat::clRed);
    right.SetArrowColour(plat::clBlue);
    const QImage img = paintArrow(right, host);
    // The shaft edges lie at m = 6 and 24 - 6 = 18, and the head begins at 24 - 8 = 16.
    for (int px = 1; px <= 16; ++px) {
        EXPECT_EQ(pixelName(img, px, 6), QColor(Qt::red).name()) << px;
        EXPECT_EQ(pixelName(img, px, 18), QColor(Qt::red).name()) << px;
        // Column 16 is left out of these checks because the back edge of the head runs through it,
        // so points above and inside the shaft are red there.
        if (px < 16) {
            EXPECT_EQ(pixelName(img, px, 5), QColor(Qt::white).name()) << px;
            EXPECT_EQ(pixelName(img, px, 19), QColor(Qt::white).name()) << px;
            EXPECT_EQ(pixelName(img, px, 12), QColor(Qt::blue).name()) << px;
        }
    }
    EXPECT_EQ(pixelName(img, 16, 0), QColor(Qt::red).name()) << "head starts at W - a";
    EXPECT_EQ(pixelName(img, 15, 2), QColor(Qt::white).name());
    right.hide();

    // The four arrows, large enough to look at.
    QWidget sheet;
    sheet.setAutoFillBackground(true);
    sheet.setPalette(QPalette(Qt::white));
    sheet.resize(420, 120);
    const TDirection dirs[] = {dirRight, dirLeft, dirDown, dirUp};
    for (int i = 0; i < 4; ++i) {
        // The sheet is the parent and deletes the arrows with itself.
        auto* a = new TArrow(&sheet);
        a->setGeometry(10 + i * 100, 10, 90, 60);
        a->SetDirection(dirs[i]);
        a->SetArrowColour(plat::RGB(86, 169, 207));
        a->SetArrowText(QStringLiteral("Step %1").arg(i + 1));
    }
    sheet.show();
    SaveShot(sheet, QStringLiteral("editing-arrows.png"));
}

TEST_F(ControlsTest, ArrowTurnsAboutItsCentreAndChangesInPlace)
{
    QWidget host;
    TArrow arrow(&host);
    arrow.setGeometry(100, 100, 27, 24);
    arrow.SetDirection(dirRight); // from unset: no swap
    EXPECT_EQ(arrow.geometry(), QRect(100, 100, 27, 24));
    // From horizontal to vertical, width and height change places. Half the difference, 3 div 2 =
    // 1, is added to the left edge and taken from the top, which turns (100, 100) into (101, 99)
    // and keeps the centre to within a pixel.
    arrow.SetDirection(dirUp);
    EXPECT_EQ(arrow.geometry(), QRect(101, 99, 24, 27));
    arrow.SetDirection(dirDown);
    EXPECT_EQ(arrow.geometry(), QRect(101, 99, 24, 27));
    arrow.SetDirection(dirUnset); // vertical to unset: no swap
    EXPECT_EQ(arrow.geometry(), QRect(101, 99, 24, 27));

    // A child counts as visible only when its parent is shown, so the host must be up for the
    // checks on isVisible().
    host.show();
    arrow.SetArrowColour(plat::clGreen);
    // clNone and -1 mean "leave as it is": colour and position stay, and just the visibility is
    // applied.
    arrow.Change(true, plat::clNone, -1, -1);
    EXPECT_EQ(arrow.pos(), QPoint(101, 99));
    EXPECT_TRUE(arrow.isVisible());
    EXPECT_EQ(arrow.ArrowColour(), plat::clGreen);
    // Each coordinate is handled by itself: x moves to 5 while the -1 keeps y at 99.
    arrow.Change(false, plat::clRed, 5, -1);
    EXPECT_EQ(arrow.pos(), QPoint(5, 99));
    EXPECT_FALSE(arrow.isVisible());
    EXPECT_EQ(arrow.ArrowColour(), plat::clRed);
}

TEST_F(ControlsTest, ArrowTextIsFittedIntoTheShaft)
{
    QWidget host;
    host.setAutoFillBackground(true);
    host.setPalette(QPalette(Qt::white));
    host.resize(300, 100);
    TArrow arrow(&host);
    arrow.setGeometry(0, 0, 240, 80);
    arrow.SetDirection(dirRight);
    arrow.SetArrowColour(plat::clBlue);
    // Outline and fill are both blue and the host is white, so the red pixels counted below can
    // come from the text alone.
    arrow.SetLineColour(plat::clBlue);
    plat::Font f = arrow.Font();
    f.FontColor = plat::clRed;
    arrow.SetFont(f);
    arrow.SetArrowText(QStringLiteral("Top label"));
    // The size is chosen to suit the shaft, not taken from the font that was set, so it is checked
    // as a range.
    EXPECT_GT(arrow.GetFontSize(), 8);
    EXPECT_LE(arrow.GetFontSize(), 60);
    const QImage img = paintArrow(arrow, host);
    // m = (80 - 36) div 2 = 22: the shaft runs from y 22 to 58.
    int top = img.height(), bottom = -1, left = img.width(), rightmost = -1;
    // Finds the box around the text. The limits start reversed, so the first red pixel sets all
    // four, and a bottom still at -1 means that nothing was drawn.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c(img.pixel(x, y));
            // Smoothed glyph edges mix red with the blue behind them; pixels that are more than
            // faintly blue are not counted.
            if (c.red() > 150 && c.blue() < 150 && c.green() < 150) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                rightmost = std::max(rightmost, x);
            }
        }
    ASSERT_GE(bottom, 0) << "text drawn";
    EXPECT_GE(top, 22);
    EXPECT_LE(bottom, 58);
    EXPECT_GE(left, 0);
    EXPECT_LT(rightmost, 240);
}

TEST_F(ControlsTest, PleaseWaitWindowIsSharedUntilFreed)
{
    TfrmPleaseWait2* w = ShowPleaseWait(QStringLiteral("Loading the template catalogue"), QStringLiteral("Please wait...."),
                                        nullptr, plat::clNavy);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->size(), QSize(500, 108));
    EXPECT_EQ(w->AMessage(), QStringLiteral("Loading the template catalogue"));
    EXPECT_EQ(w->lblTitle->palette().color(QPalette::WindowText), QColor(Qt::white)) << "white on a dark band";
    SaveShot(*w, QStringLiteral("editing-please-wait.png"));

    // With false the window is hidden but kept, so the next call shows the same object again.
    HidePleaseWait(false);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(SharedPleaseWait(), w);

    // Over a window: centred on it; a light band gets black text.
    QWidget owner;
    owner.setGeometry(50, 60, 900, 700);
    owner.show();
    // The same window comes back with new texts, a new band colour and an owner to sit over.
    EXPECT_EQ(ShowPleaseWait(QStringLiteral("Printing"), QStringLiteral("Busy"), &owner, plat::clYellow), w);
    EXPECT_EQ(w->geometry().center(), owner.frameGeometry().center());
    EXPECT_EQ(w->Title(), QStringLiteral("Busy"));
    EXPECT_EQ(w->lblTitle->palette().color(QPalette::WindowText), QColor(Qt::black));
    // With true the shared window is deleted, so w must not be used after this line.
    HidePleaseWait(true);
    EXPECT_EQ(SharedPleaseWait(), nullptr);
    HidePleaseWait(true); // nothing left to hide
}

TEST_F(ControlsTest, TheLinkWareWindowWaitsInTheSharedPleaseWaitWindow)
{
    // Registering is what fills the hooks, so it has to come before they are checked and called.
    registerEditingClasses();
    TLinkwareWindowHooks& hooks = LinkwareWindowHooks();
    ASSERT_TRUE(hooks.ShowPleaseWait && hooks.HidePleaseWait);
    hooks.ShowPleaseWait(QStringLiteral("Please wait while we access data from LinkWare Live"), QStringLiteral("Busy"),
                         plat::clNavy);
    ASSERT_TRUE(SharedPleaseWait());
    EXPECT_TRUE(SharedPleaseWait()->isVisible());
    EXPECT_EQ(SharedPleaseWait()->AMessage(), QStringLiteral("Please wait while we access data from LinkWare Live"));
    EXPECT_EQ(SharedPleaseWait()->Title(), QStringLiteral("Busy"));
    // The hook hides the window without freeing it, which is why the pointer is still valid in the
    // next line.
    hooks.HidePleaseWait();
    EXPECT_FALSE(SharedPleaseWait()->isVisible());
    HidePleaseWait(true);
    // The hooks are global and were taken by reference, so clearing them keeps later tests free of
    // this registration.
    hooks = {};
}

namespace {

QStringList buttonTexts(const TdlgConfirm& d)
{
    QStringList t;
    for (const plat::Button* b : d.Buttons())
        t << b->text();
    return t;
}

} // namespace

TEST_F(ControlsTest, ConfirmDialogButtonsByKindAndCaption)
{
    struct Case {
        // Captions are matched to the kinds by position and may be fewer: with just "&Overwrite"
        // given, Yes gets that text and the other three keep their own.
        TMsgDlgButtons kinds;
        QStringList captions;
        QStringList texts;
    } const cases[] = {
        {{mbYes, mbNo}, {}, {"Yes", "No"}},
        {{mbYes, mbNo, mbCancel, mbNoToAll}, {"&Overwrite"}, {"&Overwrite", "No", "Cancel", "No to all"}},
        {{mbYesToAll, mbAbort, mbRetry, mbIgnore, mbAll, mbHelp, mbClose, mbOK}, {},
         {"Yes to all", "Abort", "Retry", "Ignore", "All", "Help", "Close", "OK"}},
    };
    for (const Case& c : cases) {
        auto d = NewConfirmDialog(nullptr, false, QStringLiteral("Prompt"), QStringLiteral("Header"), c.kinds, c.captions,
                                  mbNo, 0, QString(), false);
        EXPECT_EQ(buttonTexts(*d), c.texts);
        // Button i belongs to kind i, so the array order of the kinds carries over to the buttons
        // and their object names.
        for (size_t i = 0; i < c.kinds.size(); ++i) {
            const plat::Button* b = d->Buttons()[i];
            EXPECT_EQ(b->objectName(), QStringLiteral("btn") + TdlgConfirm::KindName(c.kinds[i]));
            EXPECT_GE(b->width(), 95);
        }
    }
    // A caption wider than 95 pixels widens its button.
    auto wide = NewConfirmDialog(nullptr, false, {}, {}, {mbOK}, {QStringLiteral("Print all remaining labels now")},
                                 mbOK, 0, {}, false);
    EXPECT_GT(wide->Buttons()[0]->width(), 95);
    EXPECT_EQ(wide->windowTitle(), ApplicationTitle()) << "no caption: the application title";
}

TEST_F(ControlsTest, ConfirmDialogKeysAndHelp)
{
    bool check = true;
    auto d = NewConfirmDialog(nullptr, check, QStringLiteral("Replace the 12 values of Data Entry 2?"),
                              QStringLiteral("Overwrite"), {mbYes, mbNo}, {}, mbNo, 2, QStringLiteral("Labels"), true);
    // No is the default as asked for, and without a Cancel button it also answers Escape.
    EXPECT_EQ(d->DefaultButton(), d->Buttons()[1]);
    EXPECT_EQ(d->EscapeButton(), d->Buttons()[1]);
    EXPECT_TRUE(d->chkNeverAsk->isChecked());
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Labels"));
    // Set up before ShowModal, which does not return until a key or click ends the dialog.
    WhenModal<TdlgConfirm>([](TdlgConfirm& w) {
        Activate(w);
        EXPECT_EQ(w.focusWidget(), w.Buttons()[1]) << "the default button is active";
        EXPECT_TRUE(w.chkNeverAsk->isVisible());
        EXPECT_LT(w.Buttons()[0]->x(), w.Buttons()[1]->x()) << "left to right in array order";
        EXPECT_GT(w.Buttons()[1]->x(), w.width() / 2) << "at the right";
        SaveShot(w, QStringLiteral("editing-confirm-dialog.png"));
        QTest::keyClick(&w, Qt::Key_Escape);
    });
    EXPECT_EQ(d->ShowModal(), plat::mrNo);

    // The same dialog object is shown a second time and needs a new handler. Return goes to the
    // focused widget, which has to be the default button.
    WhenModal<TdlgConfirm>([](TdlgConfirm& w) {
        Activate(w); QTest::keyClick(w.focusWidget(), Qt::Key_Return); });
    EXPECT_EQ(d->ShowModal(), plat::mrNo) << "Enter: the default button";

    auto help = NewConfirmDialog(nullptr, false, QStringLiteral("?"), {}, {mbOK, mbHelp}, {}, mbOK, 7, {}, false);
    WhenModal<TdlgConfirm>([](TdlgConfirm& w) {
        Activate(w); QTest::mouseClick(w.Buttons()[1], Qt::LeftButton); });
    EXPECT_EQ(help->ShowModal(), plat::mrOk) << "Help ends with OK";
    // Images of different formats compare as unequal, so the expected icon is first converted to
    // the format the pixmap gave. Icon 7 was asked for above.
    EXPECT_EQ(help->imgIcon->pixmap().toImage(),
              TdlgConfirm::IconPicture(0, help->palette().color(QPalette::Window)).convertToFormat(
                  help->imgIcon->pixmap().toImage().format()))
        << "an icon beyond the list shows icon 0";
}

TEST_F(ControlsTest, ConfirmRoutinesAnswerThroughTheMessageAutomation)
{
    // Unanswered: the default button's result.
    EXPECT_EQ(ConfirmDialog(nullptr, QStringLiteral("Delete the build?"), QStringLiteral("Builds"), {mbYes, mbNo}, {},
                            mbNo, 2),
              plat::mrNo);
    // value() gives an empty string when nothing was recorded, so a missing prompt fails the check
    // instead of stopping the run.
    EXPECT_EQ(prompts.value(0), QStringLiteral("Delete the build?"));
    EXPECT_EQ(headers.value(0), QStringLiteral("Builds"));
    answers << plat::mrYes;
    EXPECT_EQ(ConfirmDialog(nullptr, QStringLiteral("Again?"), {}, {mbYes, mbNo, mbCancel}, {}, mbYes), plat::mrYes);

    // Help as default answers OK; the check box state comes back unchanged.
    bool check = true;
    // The result is that of the default button, and Help stands for OK here just as a click on it
    // does in the dialog.
    EXPECT_EQ(ShowConfirmDialog(nullptr, check, QStringLiteral("Read the help?"), {}, {mbHelp, mbCancel}, {}, mbHelp, 0,
                                {}, true),
              plat::mrOk);
    EXPECT_TRUE(check);
    ConfirmDialogOneButton(nullptr, QStringLiteral("Limit of 20 builds per job reached"), QStringLiteral("Builds"), mbOK,
                           QStringLiteral("&Understood"));
    // Each of the four calls in this test adds one prompt, so the one-button message sits at index
    // 3.
    EXPECT_EQ(prompts.value(3), QStringLiteral("Limit of 20 builds per job reached"));
    EXPECT_EQ(prompts.size(), 4);
    // The shared window's own never-ask-again setting is left alone.
    EXPECT_TRUE(frmConfirm()->naKey.isEmpty());
}
