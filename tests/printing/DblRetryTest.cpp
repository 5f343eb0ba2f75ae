/*
 * Checks the shared retry dialog without a user. Each test installs a callback that is given the
 * dialog in place of a person, copies what it shows into a Seen and returns the button result,
 * which the dialog call then passes back to the test. The checks run after the call, on the copy,
 * because the shared form may by then show something else. They cover default texts, header
 * colours, a dialog opened from within another, and button changes that must not last.
 */
#include "printing/ui/DblRetry.h"

#include "foundation/ui/Ui.h"

#include <QColor>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// look() fills this by position, so a field added or moved here has to be added or moved there
// too.
struct Seen {
    QString caption, header, prompt, header2, prompt2;
    QColor headerColor, header2Color;
    QString ok, middle, cancel;
    int okImage = 0;
};

Seen look(TfrmConfirm& c)
{
    // The cast to a reference throws if the callback is given some other dialog, so a wrong form
    // cannot pass unnoticed.
    auto& d = dynamic_cast<TfrmDblRetry&>(c);
    return {d.windowTitle(), d.Header(), d.GetPrompt(), d.Header2(), d.Prompt2(), d.HeaderColor(), d.Header2Color(),
            d.btnOk->text(), d.btnRetry->text(), d.btnCancel->text(), d.btnOk->ImageIndex()};
}

class DblRetryTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The callbacks capture local variables of the test by reference, so none may stay
        // installed after the test has ended.
        SetDialogAutomation(nullptr);
        FreeSharedDblRetry();
    }
};

} // namespace

TEST_F(DblRetryTest, EmptyTextsTakeDefaults)
{
    Seen seen;
    // Taken before the call, to compare afterwards that the same form is in place again and not a
    // new one.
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
    // The order is prompt, header, second prompt, caption, second header. The same long text goes
    // into both headers to show that their rules differ: it turns the second one bright red (255,
    // 0, 0), while the first stays dark red (128, 0, 0).
    EXPECT_EQ(DblRetryDialog(QStringLiteral("p"), text, QStringLiteral("remarks"), QStringLiteral("c"), text), plat::mrOk);
    EXPECT_EQ(seen.header2Color, QColor(255, 0, 0));
    EXPECT_EQ(seen.headerColor, QColor(128, 0, 0)); // only exactly "IMPORTANT" is red here
    EXPECT_EQ(seen.prompt2, QStringLiteral("remarks"));
    // The reverse case: the bare word makes the first header bright red, and an ordinary second
    // header is dark red. The callback overwrites seen on this call.
    DblRetryDialog(QStringLiteral("p"), QStringLiteral("IMPORTANT"), QString(), QString(), QStringLiteral("Remarks"));
    EXPECT_EQ(seen.headerColor, QColor(255, 0, 0));
    EXPECT_EQ(seen.header2Color, QColor(128, 0, 0));
}

TEST_F(DblRetryTest, NestedCallLeavesTheOuterDialogAlone)
{
    Seen outerBefore, outerAfter, inner;
    int depth = 0;
    SetDialogAutomation([&](TfrmConfirm& d) {
        if (d.Header() == QStringLiteral("Outer")) {
            // The callback is entered again by the inner call, which has the header "Inner" and so
            // takes the other branch. The counter lets the inner dialog open once only, even if
            // the outer one is handed in again.
            if (depth++ == 0) {
                outerBefore = look(d);
                DblRetryDialog(QStringLiteral("inner prompt"), QStringLiteral("Inner"), QStringLiteral("inner 2"),
                               QStringLiteral("Inner caption"), QStringLiteral("Inner 2"));
                // Taken after the inner dialog has closed but while the outer one is still open,
                // which is when leftover inner texts would show.
                outerAfter = look(d);
            }
            return int(plat::mrCancel);
        }
        inner = look(d);
        return int(plat::mrOk);
    });
    // The inner dialog answers mrOk and the outer one mrCancel, so this also shows that the inner
    // result does not replace the outer one.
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
    // Read from the shared form before the call, as the caption that an empty argument must leave
    // in place.
    const QString cancelBefore = frmDblRetry()->btnCancel->text();
    // Each image number stands before its caption: 40 belongs to "&Print" on the OK button, and 29
    // goes with the empty caption of the cancel button.
    DblRetryDialogButtons(QStringLiteral("p"), QStringLiteral("h"), QString(), 29, QString(), 37,
                          QStringLiteral("&Skip"), 40, QStringLiteral("&Print"), QStringLiteral("c"), QString());
    EXPECT_EQ(seen.ok, QStringLiteral("&Print"));
    EXPECT_EQ(seen.okImage, 40);
    EXPECT_EQ(seen.middle, QStringLiteral("&Skip"));
    EXPECT_EQ(seen.cancel, cancelBefore); // empty caption: unchanged
    // After the call the OK button has to be back at its own image, 34, and no longer at the 40
    // passed in.
    EXPECT_EQ(frmDblRetry()->btnOk->ImageIndex(), 34);
    EXPECT_NE(frmDblRetry()->btnOk->text(), QStringLiteral("&Print"));
}
