/*
 * Puts the two-part confirmation dialog through its calls without a user: a callback given to
 * SetDialogAutomation receives the dialog, and the number it returns becomes the result of the
 * call. Inside the callback the tests copy what the dialog shows into a Seen, then check it once
 * the call has returned. The callback and the shared dialog from frmDblRetry() outlive a single
 * test, so the fixture clears both. The last test shows the dialog for real and clicks its
 * buttons.
 */
#include "printing/ui/DblRetry.h"

#include "foundation/ui/Ui.h"

#include "tests/support/ModalSupport.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct Seen {
    QString caption, header, prompt, header2, prompt2;
    QColor headerColor, header2Color;
    QString ok, middle, cancel;
    int okImage = 0;
};

// The initialiser list is positional: its order must match the members of Seen, or two strings
// change places without an error. The cast to a reference throws std::bad_cast when the dialog is
// of another type.
Seen look(TfrmConfirm& c)
{
    auto& d = dynamic_cast<TfrmDblRetry&>(c);
    return {d.windowTitle(), d.Header(), d.GetPrompt(), d.Header2(), d.Prompt2(), d.HeaderColor(), d.Header2Color(),
            d.btnOk->text(), d.btnRetry->text(), d.btnCancel->text(), d.btnOk->ImageIndex()};
}

class DblRetryTest : public ::testing::Test {
protected:
    // The callbacks capture locals of the test body by reference, so none may stay installed once
    // the test has ended. Freeing the shared dialog keeps its state from reaching the next test.
    void TearDown() override
    {
        SetDialogAutomation(nullptr);
        FreeSharedDblRetry();
    }
};

} // namespace

TEST_F(DblRetryTest, EmptyTextsTakeDefaults)
{
    Seen seen;
    TfrmDblRetry* tmpl = frmDblRetry();
    SetDialogAutomation([&](TfrmConfirm& d) {
        seen = look(d);
        return int(plat::mrRetry);
    });
    EXPECT_EQ(DblRetryDialog(QString(), QString(), QString(), QString(), QString()), plat::mrRetry);
    EXPECT_EQ(seen.caption, QStringLiteral("Confirmation required"));
    EXPECT_EQ(seen.header, QStringLiteral("Confirmation required"));
    EXPECT_EQ(seen.prompt, QStringLiteral("Do you really want to do this?"));
    EXPECT_EQ(frmDblRetry(), tmpl); // the template is back
}

TEST_F(DblRetryTest, HeaderColours)
{
    Seen seen;
    SetDialogAutomation([&](TfrmConfirm& d) {
        seen = look(d);
        return int(plat::mrOk);
    });
    const QString text = QStringLiteral("IMPORTANT: check the roll");
    // The arguments run prompt, header, second prompt, caption, second header. Both headers get
    // the same text to show that their rules differ: the second turns red although more follows
    // after IMPORTANT, the first stays dark red.
    EXPECT_EQ(DblRetryDialog(QStringLiteral("p"), text, QStringLiteral("remarks"), QStringLiteral("c"), text), plat::mrOk);
    EXPECT_EQ(seen.header2Color, QColor(255, 0, 0));
    EXPECT_EQ(seen.headerColor, QColor(128, 0, 0)); // only exactly "IMPORTANT" is red here
    EXPECT_EQ(seen.prompt2, QStringLiteral("remarks"));
    DblRetryDialog(QStringLiteral("p"), QStringLiteral("IMPORTANT"), QString(), QString(), QStringLiteral("Remarks"));
    EXPECT_EQ(seen.headerColor, QColor(255, 0, 0));
    EXPECT_EQ(seen.header2Color, QColor(128, 0, 0));
}

// One callback serves both calls and tells them apart by the header. The inner dialog is opened
// from within the outer one's callback, and the two return different results (mrOk and mrCancel),
// so an inner result leaking into the outer call would fail the check.
TEST_F(DblRetryTest, NestedCallLeavesTheOuterDialogAlone)
{
    Seen outerBefore, outerAfter, inner;
    int depth = 0;
    SetDialogAutomation([&](TfrmConfirm& d) {
        if (d.Header() == QStringLiteral("Outer")) {
            if (depth++ == 0) {
                outerBefore = look(d);
                DblRetryDialog(QStringLiteral("inner prompt"), QStringLiteral("Inner"), QStringLiteral("inner 2"),
                               QStringLiteral("Inner caption"), QStringLiteral("Inner 2"));
                outerAfter = look(d);
            }
            return int(plat::mrCancel);
        }
        inner = look(d);
        return int(plat::mrOk);
    });
    EXPECT_EQ(DblRetryDialog(QStringLiteral("outer prompt"), QStringLiteral("Outer"), QStringLiteral("outer 2"),
                             QStringLiteral("Outer caption"), QStringLiteral("Outer 2")),
              plat::mrCancel);
    EXPECT_EQ(inner.header, QStringLiteral("Inner"));
    EXPECT_EQ(inner.prompt2, QStringLiteral("inner 2"));
    EXPECT_EQ(outerAfter.header, outerBefore.header);
    EXPECT_EQ(outerAfter.prompt, QStringLiteral("outer prompt"));
    EXPECT_EQ(outerAfter.prompt2, QStringLiteral("outer 2"));
    EXPECT_EQ(outerAfter.header2, QStringLiteral("Outer 2"));
    EXPECT_EQ(outerAfter.caption, QStringLiteral("Outer caption"));
}

TEST_F(DblRetryTest, ButtonsAreChangedForOneCallOnly)
{
    Seen seen;
    SetDialogAutomation([&](TfrmConfirm& d) {
        seen = look(d);
        return int(plat::mrOk);
    });
    const QString cancelBefore = frmDblRetry()->btnCancel->text();
    // An image number stands before the caption of its button, in the order Cancel, middle, OK: 40
    // and "&Print" belong to OK, and the empty string after 29 is Cancel's caption.
    DblRetryDialogButtons(QStringLiteral("p"), QStringLiteral("h"), QString(), 29, QString(), 37,
                          QStringLiteral("&Skip"), 40, QStringLiteral("&Print"), QStringLiteral("c"), QString());
    EXPECT_EQ(seen.ok, QStringLiteral("&Print"));
    EXPECT_EQ(seen.okImage, 40);
    EXPECT_EQ(seen.middle, QStringLiteral("&Skip"));
    EXPECT_EQ(seen.cancel, cancelBefore); // empty caption: unchanged
    EXPECT_EQ(frmDblRetry()->btnOk->ImageIndex(), 34);
    EXPECT_NE(frmDblRetry()->btnOk->text(), QStringLiteral("&Print"));
}

// The pre-print question with a template's remarks: the "Advice" panel sits
// between the prompt and the buttons, and a click where a button shows
// reaches that button.
TEST_F(DblRetryTest, RemarksLeaveTheButtonsClickable)
{
    const QString remarks = QStringLiteral("Load the labels with the liner side down.\r\nUse the 19 mm core.");
    struct Case {
        plat::Button* (*button)(TfrmDblRetry&);
        int result;
    };
    const Case cases[] = {{[](TfrmDblRetry& d) { return d.btnOk; }, plat::mrOk},
                          {[](TfrmDblRetry& d) { return d.btnRetry; }, plat::mrRetry},
                          {[](TfrmDblRetry& d) { return d.btnCancel; }, plat::mrCancel}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        QString shot;
        // Offscreen the dialog answers without showing: show it, as the
        // call has laid it out, and click where the button is seen.
        SetDialogAutomation([&](TfrmConfirm& dialog) {
            auto& d = dynamic_cast<TfrmDblRetry&>(dialog);
            d.show();
            QApplication::processEvents();
            EXPECT_EQ(d.Prompt2(), TfrmConfirm::BreakPrompt(remarks).join(u'\n'));
            // mapTo gives dialog coordinates, since a widget's own position is relative to its
            // parent. QRect::bottom() is top + height - 1: a panel of height 40 at 0 ends at 39,
            // and one directly below it starts at 40.
            const QRect mid(d.pnlMid->mapTo(&d, QPoint(0, 0)), d.pnlMid->size());
            const QRect prompt(d.pnlPrompt->mapTo(&d, QPoint(0, 0)), d.pnlPrompt->size());
            const QRect base(d.pnlBase->mapTo(&d, QPoint(0, 0)), d.pnlBase->size());
            EXPECT_GE(mid.top(), prompt.bottom()) << "the remarks are below the prompt";
            EXPECT_LE(mid.bottom(), base.top()) << "the remarks end above the buttons";
            EXPECT_LE(base.bottom(), d.height() - 1);
            // The second prompt shows every line of the remarks.
            EXPECT_GE(d.mmoPrompt2->height(), 2 * QFontMetrics(d.mmoPrompt2->font()).height());
            const QImage img = d.grab().toImage();
            shot = QStringLiteral(QV_BIN_DIR "/printing-shots/pre-print-advice.png");
            QDir().mkpath(QFileInfo(shot).absolutePath());
            img.save(shot);
            plat::Button* button = c.button(d);
            const QPoint at = button->mapTo(&d, button->rect().center());
            // childAt finds the widget on top at that point, which may be a child of the button. A
            // panel lying over the button would be found instead and fail the check.
            QWidget* hit = d.childAt(at);
            EXPECT_TRUE(hit == button || button->isAncestorOf(hit))
                << (hit ? hit->metaObject()->className() : "nothing") << " covers the button";
            // The callback returns an int, so a fatal ASSERT, which returns no value, cannot be
            // used here. Without a widget there is nothing to click, and mrNone matches none of
            // the expected results.
            if (!hit)
                return int(plat::mrNone);
            // The click goes to the widget found, not straight to the button, so the modal result
            // shows whether the button can really be reached.
            QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(&d, at));
            return d.GetModalResult();
        });
        const int mr = DblRetryDialogButtons(QStringLiteral("Print a test page of labels to check the positioning of "
                                                             "the information on your labels"),
                                             QStringLiteral("Pre-print options"), remarks, 29,
                                             QStringLiteral("&Cancel print"), 101, QStringLiteral("Print &test page"), 34,
                                             QStringLiteral("&Print part/full job"), QStringLiteral("Printing"),
                                             QStringLiteral("Advice"));
        EXPECT_EQ(mr, c.result);
    }
}
