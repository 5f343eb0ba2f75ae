/*
 * Runs the message, question, input and retry dialogs without a user and checks what they show,
 * return and store. An automation callback takes the place of the user: it records the window's
 * state, then takes the next scripted answer, which may work the window's controls before giving a
 * modal result. Answers must be queued before the call that opens the dialog. The shared window,
 * the answer queue and the settings carry state from one call to the next within a test, so the
 * order of the steps matters.
 */
#include "foundation/ui/Confirm.h"
#include "foundation/ui/Retry.h"
#include "SettingsFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace {

// Answers dialogs from a script and records what each one showed.
class Dialogs : public SettingsFixture {
protected:
    // Texts and states are copied while the dialog is open, because the tests read them after the
    // call has returned. The window pointer is kept just to compare identities.
    struct Seen {
        QString caption, header, prompt;
        QStringList buttons; // visible button captions
        bool neverAgainOffered = false;
        QColor headerColor;
        TfrmConfirm* window = nullptr;
    };
    void SetUp() override
    {
        SettingsFixture::SetUp();
        // Set after the base fixture is ready. The callback captures the fixture, so it must be
        // removed again in TearDown.
        SetDialogAutomation([this](TfrmConfirm& f) {
            Seen s;
            s.caption = f.windowTitle();
            s.header = f.Header();
            s.prompt = f.GetPrompt();
            // Captions come in the order in which the buttons are found below the panel, not from
            // left to right on screen; the expected lists follow that order. isHidden is used
            // because isVisible would be false for all buttons of a window not yet shown.
            for (plat::Button* b : f.pnlBase->findChildren<plat::Button*>())
                if (!b->isHidden())
                    s.buttons << b->text();
            s.neverAgainOffered = !f.pnlNeverAgain->isHidden() && f.cbxNeverAskAgain->isEnabled();
            s.headerColor = f.HeaderColor();
            s.window = &f;
            seen.push_back(s);
            // A dialog without a scripted answer is cancelled instead of waiting for a user, so
            // tests can leave the answer out when they want a refusal.
            if (answers.empty())
                return int(plat::mrCancel);
            // The answer is moved off the queue before it runs. It may queue more answers or open
            // a nested dialog, which would otherwise find this same entry at the front, and
            // growing the vector could destroy the function while it executes.
            auto a = answers.front();
            answers.erase(answers.begin());
            return a(f);
        });
    }
    void TearDown() override
    {
        SetDialogAutomation(nullptr);
        SettingsFixture::TearDown();
    }
    // Queues a fixed modal result for one dialog; further calls line up behind it.
    void answer(int mr) { answers.push_back([mr](TfrmConfirm&) { return mr; }); }
    std::vector<std::function<int(TfrmConfirm&)>> answers;
    std::vector<Seen> seen;
};

} // namespace

// The limit is 48 characters a line. A break at a space consumes the space, and a word too long
// for a line is cut with a hyphen that comes on top of the 48.
TEST(ConfirmPrompt, BreaksIntoLinesOf48)
{
    const QString a48(48, 'a');
    EXPECT_EQ(TfrmConfirm::BreakPrompt(a48), QStringList{a48});
    const QString s49 = QString(30, 'x') + " " + QString(18, 'y');
    EXPECT_EQ(TfrmConfirm::BreakPrompt(s49), QStringList{s49}); // last character never examined
    // With 50 characters the text no longer fits: it breaks at the space after 30, leaving 19 for
    // the second line.
    const QString s50 = QString(30, 'x') + " " + QString(19, 'y');
    EXPECT_EQ(TfrmConfirm::BreakPrompt(s50), (QStringList{QString(30, 'x'), QString(19, 'y')}));
    const QString word(60, 'w');
    EXPECT_EQ(TfrmConfirm::BreakPrompt(word), (QStringList{QString(48, 'w') + "-", QString(12, 'w')}));
    // The empty line between the two line ends is kept as an entry of its own.
    EXPECT_EQ(TfrmConfirm::BreakPrompt("First sentence here.\r\n\r\nSecond one."),
              (QStringList{"First sentence here.", "", "Second one."}));
    // Trailing white space and line ends add no empty lines, so just the two halves of the word
    // remain.
    EXPECT_EQ(TfrmConfirm::BreakPrompt(QString(60, 'w') + " \r\n\t"), (QStringList{QString(48, 'w') + "-", QString(12, 'w')}));
}

TEST(ConfirmHeader, ColoursOfConfirmAndRetry)
{
    TfrmConfirm c;
    // Here a header that merely starts with IMPORTANT turns red; the retry dialog further down is
    // stricter.
    c.SetHeader("IMPORTANT: read this");
    EXPECT_EQ(c.HeaderColor(), QColor(255, 0, 0));
    c.SetHeader("Note");
    EXPECT_EQ(c.HeaderColor(), QColor(128, 0, 0));
}

TEST_F(Dialogs, RoutinesShowTheirButtonsAndDefaults)
{
    // Nothing is queued, so the dialog is cancelled and the result is false.
    EXPECT_FALSE(ShowInfo("Saved."));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].header, "Information");
    EXPECT_EQ(seen[0].buttons, QStringList{"&Close"});
    answer(plat::mrOk);
    EXPECT_TRUE(ShowInfoOK("x")); // only the automatic answer can give true
    EXPECT_EQ(seen[1].buttons, QStringList{"&OK"});

    answer(plat::mrOk);
    EXPECT_TRUE(ConfirmYesNo("Delete it?"));
    EXPECT_EQ(seen[2].caption, "Confirmation required");
    EXPECT_EQ(seen[2].header, "Confirmation required");
    EXPECT_EQ(seen[2].buttons, (QStringList{"&No", "&Yes"}));
    // An empty prompt is replaced by a standard question, and the empty queue makes this one a
    // refusal.
    EXPECT_FALSE(ConfirmOKCancel(""));
    EXPECT_EQ(seen[3].prompt, "Do you really want to do this?");
    EXPECT_EQ(seen[3].buttons, (QStringList{"&Cancel", "&OK"}));

    answer(plat::mrOk);
    // The two empty texts leave caption and header to the routine. Each button text is followed by
    // its image index, first for the accepting button, then for the other.
    EXPECT_TRUE(ConfirmCustom("Go?", "", "", "&Print", 34, "&Skip", 29));
    EXPECT_EQ(seen[4].buttons, (QStringList{"&Skip", "&Print"}));
    // The shared window is untouched by the calls.
    EXPECT_EQ(frmConfirm()->btnOk->text(), "&Yes");
    EXPECT_FALSE(frmConfirm()->btnOk->isHidden());
}

TEST_F(Dialogs, NestedDialogsEachGetTheirOwnWindow)
{
    TfrmConfirm* shared = frmConfirm();
    // Runs while the outer dialog is open, so the inner call starts and ends inside it. Both
    // windows exist at the same time, which makes the later comparison of their addresses
    // meaningful.
    answers.push_back([this](TfrmConfirm& outer) {
        // A dialog opened while another shows (a timer, a callback).
        EXPECT_EQ(frmConfirm(), &outer);
        // The outer answer has already left the queue, so this one is at the front when the inner
        // dialog asks.
        answer(plat::mrOk);
        EXPECT_TRUE(ConfirmOKCancel("inner", "Inner"));
        EXPECT_EQ(frmConfirm(), &outer); // restored to the outer window
        EXPECT_EQ(outer.Header(), "Outer");
        return int(plat::mrOk);
    });
    EXPECT_TRUE(ConfirmYesNo("outer", "Outer"));
    EXPECT_EQ(frmConfirm(), shared);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NE(seen[0].window, seen[1].window);
    EXPECT_EQ(seen[1].header, "Inner");
}

TEST_F(Dialogs, NeverAskAgainIsStored)
{
    EXPECT_TRUE(frmConfirm()->NeverAgain("", true)); // empty key: skip
    // False means that the question still has to be asked. The call also prepares the shared
    // window to offer the tick box under this key, and the next question picks that up.
    EXPECT_FALSE(frmConfirm()->NeverAgain("DelJob", true));
    answers.push_back([](TfrmConfirm& f) {
        f.cbxNeverAskAgain->setChecked(true);
        return int(plat::mrOk);
    });
    EXPECT_TRUE(ConfirmYesNo("Delete the job?"));
    // Called after the question to drop the key and the tick box, so that a later, unrelated
    // question does not offer them.
    frmConfirm()->ClearNeverAgain();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].neverAgainOffered);
    // The stored name is a fixed prefix followed by the key, here "DelJob".
    EXPECT_EQ(ReadRegString(0, "settings", "NeverAskAgainDelJob"), "1");
    // The next time the caller skips the question.
    EXPECT_TRUE(frmConfirm()->NeverAgain("DelJob", true));
    frmConfirm()->ClearNeverAgain();
    EXPECT_TRUE(frmConfirm()->pnlNeverAgain->isHidden());
    // Not ticked: nothing stored.
    EXPECT_FALSE(frmConfirm()->NeverAgain("Other", true));
    answer(plat::mrOk);
    ConfirmYesNo("Other?");
    frmConfirm()->ClearNeverAgain();
    // The fallback text tells a value that was never written from one stored as empty.
    EXPECT_EQ(ReadRegString(0, "settings", "NeverAskAgainOther", "<none>"), "<none>");
    // The start's clearing reaches the shared window once it exists.
    EXPECT_FALSE(frmConfirm()->NeverAgain("Later", true));
    ClearSharedNeverAgain();
    EXPECT_TRUE(frmConfirm()->pnlNeverAgain->isHidden());
    EXPECT_TRUE(frmConfirm()->naKey.isEmpty());
}

TEST_F(Dialogs, InputHistoryKeepsThirteenNewestFirst)
{
    // Queues an answer that types the text, then makes a real input call, so each use passes
    // through the history once. It returns what the caller of the input routine would receive.
    auto type = [this](const QString& text) {
        answers.push_back([text](TfrmConfirm& f) {
            f.cbxInput->setEditText(text);
            return int(plat::mrOk);
        });
        QString v;
        EXPECT_TRUE(InputRequired(v, "Part number:"));
        return v;
    };
    // Fourteen entries are one too many for thirteen places: P14 ends up first, P2 last, and P1 is
    // gone.
    for (int i = 1; i <= 14; ++i)
        EXPECT_EQ(type(QString("P%1").arg(i)), QString("P%1").arg(i));
    // The key is made from the prompt without its space and colon, so prompts that differ just in
    // those would share a history.
    const QString key = "Status\\HistPartnumber";
    EXPECT_EQ(InputHistoryKey("Part number:"), key);
    EXPECT_EQ(ReadRegInteger(0, key, "Count", 0), 13);
    EXPECT_EQ(ReadRegString(0, key, "Item1"), "P14");
    EXPECT_EQ(ReadRegString(0, key, "Item13"), "P2");
    // An entry third in the list moves to the top, once.
    type("P12");
    EXPECT_EQ(ReadRegString(0, key, "Item1"), "P12");
    // The list was P14, P13, P12 and so on. P12 moves to the front and the two before it slide
    // down by one.
    EXPECT_EQ(ReadRegString(0, key, "Item2"), "P14");
    EXPECT_EQ(ReadRegString(0, key, "Item3"), "P13");
    // The first entry is offered when no initial value is given.
    answers.push_back([](TfrmConfirm& f) {
        EXPECT_EQ(f.cbxInput->currentText(), "P12");
        return int(plat::mrCancel);
    });
    // The variable's old content is not used as the initial value, since the box offers P12, and
    // cancelling empties it. Callers must keep their own copy if they need the old text.
    QString v = "keep?";
    EXPECT_FALSE(InputRequired(v, "Part number:"));
    EXPECT_TRUE(v.isEmpty());
    EXPECT_EQ(ReadRegString(0, key, "Item1"), "P12"); // cancel leaves history
    // Default prompt.
    QString w;
    answer(plat::mrOk);
    InputRequired(w);
    EXPECT_EQ(seen.back().header, "Input required");
    EXPECT_EQ(seen.back().prompt, "Please enter the information required");
    // Accepting an empty text adds no entry, but a count of 0 is written; the fallback of -1 would
    // show if it were missing.
    EXPECT_EQ(ReadRegInteger(0, "Status\\HistPleaseentertheinformationrequired", "Count", -1), 0);
}

// The input history box is made with the first input shown: a message that
// asks nothing has none, a window asking for input has it in the input
// panel, focused, before the masked box in Tab order, also on a window
// cloned from one that shows its input.
TEST_F(Dialogs, TheInputBoxIsMadeWithTheFirstInputShown)
{
    TfrmConfirm plain;
    EXPECT_EQ(plain.cbxInput, nullptr);
    answer(plat::mrOk);
    ConfirmYesNo("Nothing to type?");
    ASSERT_EQ(seen.size(), 1u);

    bool focused = false;
    answers.push_back([&](TfrmConfirm& f) {
        EXPECT_NE(f.cbxInput, nullptr);
        // The check above merely records a failure, so this guard keeps a missing box from
        // crashing the run. A fatal assertion can't be used in a lambda that returns a value.
        if (f.cbxInput) {
            EXPECT_EQ(f.cbxInput->parentWidget(), f.pnlInput);
            EXPECT_FALSE(f.cbxInput->isHidden());
            EXPECT_TRUE(f.edtInput->isHidden());
            EXPECT_EQ(f.cbxInput->geometry(), f.edtInput->geometry());
            QWidget* next = f.cbxInput->nextInFocusChain();
            // The editable box has child widgets that take part in the focus chain too; they are
            // skipped to reach the next control of the window.
            while (next && f.cbxInput->isAncestorOf(next))
                next = next->nextInFocusChain();
            EXPECT_EQ(next, f.edtInput);
            // Focus may sit on the box itself or on the line edit inside it, and both count.
            focused = f.focusWidget() == f.cbxInput || f.cbxInput->isAncestorOf(f.focusWidget());
            f.cbxInput->setEditText(QStringLiteral("typed"));
        }
        return int(plat::mrOk);
    });
    EXPECT_TRUE(ShowConfirm("Type here", "Input", "Input", true));
    EXPECT_TRUE(focused);

    TfrmConfirm asking;
    // Showing the input panel marks this window as one that asks for input. The clone has no box
    // of its own yet, so copying must create it.
    asking.pnlInput->show();
    TfrmConfirm clone;
    clone.Clone(&asking);
    ASSERT_NE(clone.cbxInput, nullptr);
    EXPECT_FALSE(clone.cbxInput->isHidden());
}

TEST_F(Dialogs, MaskedInputUsesNoHistory)
{
    // The last argument of the call below selects the masked field, so the answer types there and
    // not into the history box.
    answers.push_back([](TfrmConfirm& f) {
        EXPECT_FALSE(f.edtInput->isHidden());
        EXPECT_EQ(f.edtInput->echoMode(), QLineEdit::Password);
        f.edtInput->setText("secret");
        return int(plat::mrOk);
    });
    QString v;
    EXPECT_TRUE(InputRequired(v, "Password", "", "", "", true));
    EXPECT_EQ(v, "secret");
    // What was typed must leave no trace in the settings under the key that this prompt would
    // have.
    EXPECT_EQ(ReadRegString(0, "Status\\HistPassword", "Item1", "<none>"), "<none>");
}

TEST_F(Dialogs, AutoConfirmCallbackAnswers)
{
    int calls = 0;
    // Set on the shared window but honoured by the dialog opened afterwards. It captures a local
    // variable by reference and the shared window may outlive this test, so it is taken off again
    // right after the call.
    frmConfirm()->FAutoConfirm = [&] {
        ++calls;
        return int(plat::mrOk);
    };
    EXPECT_TRUE(ConfirmOKCancel("Wait for the printer"));
    frmConfirm()->FAutoConfirm = nullptr;
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(seen.empty()); // answered before the automation was asked
}

TEST_F(Dialogs, OperationInProgressStaysUntilCallbackAnswers)
{
    int polls = 0;
    TfrmConfirm* shared = frmConfirm();
    // The first poll returns mrNone, meaning no answer yet, and the second accepts. One poll that
    // settled everything would not show that the window keeps asking.
    shared->FAutoConfirm = [&] { return ++polls >= 2 ? int(plat::mrOk) : int(plat::mrNone); };
    ShowOperationInProgress("Printing page 1");
    TfrmConfirm* op = OperationInProgressForm();
    EXPECT_EQ(frmConfirm(), op); // the global names the window in progress
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->windowTitle(), "Operation in progress");
    EXPECT_EQ(op->Header(), "Please wait...");
    EXPECT_TRUE(op->btnOk->isHidden());
    EXPECT_EQ(op->btnCancel->text(), "&Cancel");
    QElapsedTimer t;
    // The progress call returns at once, so the test has to run the event loop itself for the
    // polls to happen. The five second limit turns a window that never gets an answer into a
    // failure instead of a hang.
    t.start();
    while (op->GetModalResult() == plat::mrNone && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(op->GetModalResult(), plat::mrOk);
    EXPECT_EQ(polls, 2);
    // Hiding ends the progress window's role and makes the global name the shared window again, as
    // it did before.
    HideOperationInProgress();
    EXPECT_EQ(OperationInProgressForm(), nullptr);
    EXPECT_EQ(frmConfirm(), shared);
    shared->FAutoConfirm = nullptr;
}

TEST_F(Dialogs, RetryDialog)
{
    answer(plat::mrNo);
    // The retry window serves this question with its buttons relabelled for the call, so captions
    // and modal results must be restored before the next plain retry.
    EXPECT_EQ(RetryYesNoCancel("Printer not ready", "IMPORTANT"), plat::mrNo);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].buttons, (QStringList{"&Cancel", "&Yes", "&No"}));
    EXPECT_EQ(seen[0].headerColor, QColor(255, 0, 0));
    EXPECT_EQ(frmRetry()->btnRetry->text(), "&Retry"); // put back
    EXPECT_EQ(frmRetry()->btnOk->GetModalResult(), plat::mrOk);
    answer(plat::mrRetry);
    EXPECT_EQ(ShowRetry("x", "IMPORTANT: check"), plat::mrRetry);
    EXPECT_EQ(seen[1].headerColor, QColor(128, 0, 0)); // red only for exactly IMPORTANT
}

TEST_F(Dialogs, ClosingWithoutAButtonIsRefused)
{
    TfrmConfirm f;
    EXPECT_FALSE(f.close());
    // A close request is refused until this flag says that a choice was made, so the window can't
    // be dismissed without an answer.
    f.bChosen = true;
    EXPECT_TRUE(f.close());
}

TEST_F(Dialogs, LayoutStacksHeaderPromptAndButtons)
{
    // Geometry is checked inside the answer, when the window is already laid out for this prompt
    // and still open.
    answers.push_back([](TfrmConfirm& f) {
        EXPECT_EQ(f.pnlTop->y(), 0);
        EXPECT_EQ(f.pnlTop->height(), 39);
        EXPECT_EQ(f.Panel2->y(), f.pnlTop->height());
        // The button panel may overlap the prompt area by one pixel, but no more.
        EXPECT_GE(f.pnlBase->y(), f.Panel2->y() + f.Panel2->height() - 1);
        EXPECT_EQ(f.pnlBase->y() + f.pnlBase->height(), f.height());
        // Two lines of text with an empty one between them.
        EXPECT_EQ(f.PromptLineCount(), 3);
        // Buttons evenly spaced across the panel.
        const int gapLeft = f.btnCancel->x();
        const int gapMid = f.btnOk->x() - (f.btnCancel->x() + f.btnCancel->width());
        // Whole pixel division can leave the gaps one pixel apart.
        EXPECT_NEAR(gapLeft, gapMid, 1);
        QPixmap shot = f.grab();
        EXPECT_EQ(shot.size(), f.size());
        EXPECT_EQ(shot.toImage().pixelColor(2, 2), QColor(Qt::white)); // header panel
        return int(plat::mrOk);
    });
    ConfirmYesNo("Line one of the question.\r\n\r\nLine three.", "Header");
}

// A long prompt with blank lines shows whole: its last line is inside the
// prompt's area, not cut off by the buttons.
TEST_F(Dialogs, ALongPromptShowsWhole)
{
    // Proves that the answer really ran; without it the expectations inside could be skipped and
    // the test would still pass.
    bool checked = false;
    answers.push_back([&checked](TfrmConfirm& f) {
        // Showing the window and handling its events completes the layout, so that the cursor
        // rectangle below reflects the real text position.
        f.show();
        QCoreApplication::processEvents();
        QTextCursor end(f.mmoPrompt->document());
        end.movePosition(QTextCursor::End);
        EXPECT_EQ(f.PromptLineCount(), 15);
        // The last line's bottom, the prompt area's and the buttons' top, in
        // the window's coordinates.
        const int last = f.mmoPrompt->viewport()->mapTo(&f, f.mmoPrompt->cursorRect(end).bottomLeft()).y();
        const int area = f.pnlPrompt->mapTo(&f, QPoint(0, f.pnlPrompt->height())).y();
        EXPECT_LE(last, area);
        EXPECT_LE(area, f.pnlBase->mapTo(&f, QPoint(0, 0)).y());
        checked = true;
        return int(plat::mrCancel);
    });
    ConfirmCustom(QStringLiteral("Please turn on the KVR-3 Thermal Printer, plug in the USB cable to a free USB port "
                                 "and make sure that both the 'Power' and 'Print' lights are lit up on the front "
                                 "panel of the KVR-3 Thermal Printer.\r\n\r\n(if the 'Print' light is NOT on, press "
                                 "the 'Stop' button on the KVR-3 Thermal Printer to activate it)\r\n\r\nIMPORTANT: "
                                 "Please ensure that any other USB printers connected are OFFLINE for the KVR-3 "
                                 "Thermal Printer identification process.\r\n\r\nClick Find below when the printer "
                                 "is ready"),
                  QStringLiteral("Identify printer port"), QStringLiteral("KVR-3 Thermal Printer"),
                  QStringLiteral("&Find"), -1, QStringLiteral("&Cancel"), -1);
    EXPECT_TRUE(checked);
}

// Return in the shown window presses its default button, which must be one
// that shows: an information box hides its Yes button and closes with the
// other ("&Close" or "&OK"); a question has the button its caller chose.
TEST_F(Dialogs, ReturnPressesTheDefaultButtonThatShows)
{
    // The key goes to the window itself and not to a button, so the result depends on the window's
    // default button rather than on which button has the focus.
    auto pressReturn = [](TfrmConfirm& f) {
        f.show();
        QCoreApplication::processEvents();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(&f, &press);
        const int mr = f.GetModalResult();
        f.hide();
        return mr == plat::mrNone ? -1 : mr; // -1: Return did nothing
    };
    // Both information boxes expect mrCancel, since the button they show is the cancelling one,
    // whatever its caption. In the last case the false argument makes No the default.
    const struct {
        const char* name;
        std::function<bool()> call;
        int result; // the pressed button's modal result
    } cases[] = {
        {"information, Close", [] { return ShowInfo("Saved."); }, plat::mrCancel},
        {"information, OK", [] { return ShowInfoOK("Saved."); }, plat::mrCancel},
        {"yes/no, Yes first", [] { return ConfirmYesNo("Delete it?"); }, plat::mrOk},
        {"yes/no, No first", [] { return ConfirmYesNo("Delete it?", "", "", false); }, plat::mrCancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int pressed = 0;
        // The result is stored for the check and also handed back as the dialog's answer, so the
        // call can finish. The answer captures locals by reference, which is fine because it runs
        // before this round of the loop ends.
        answers.push_back([&](TfrmConfirm& f) { return pressed = pressReturn(f); });
        c.call();
        EXPECT_EQ(pressed, c.result);
    }
}
