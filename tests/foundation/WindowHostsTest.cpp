// The windows' hosts show the core's own texts in the program's message
// dialogs, with the buttons each question had, and turn the button pressed
// into the core's typed answer. A stock question's poll is the shared
// dialog's automatic answer for its scope.
#include "foundation/ui/Confirm.h"
#include "foundation/ui/Retry.h"
#include "foundation/ui/WindowHosts.h"
#include "editing/EditingHosts.h"
#include "printing/ui/PrintHosts.h"
#include "document/JobLoadHost.h"
#include "printing/StockHost.h"
#include "printing/options/PrintHost.h"
#include "SettingsFixture.h"

#include <QStringList>

#include <functional>

namespace {

// What one dialog showed at the moment the automation was asked for its answer.
struct Seen {
    QString caption, header, prompt;
    QStringList buttons; // visible, sorted
};

class WindowHosts : public SettingsFixture {
protected:
    // The base fixture is set up first and torn down last, so the automation exists only inside
    // its lifetime.
    void SetUp() override
    {
        SettingsFixture::SetUp();
        // Stands in for the user: it records the dialog and returns the button to press. It
        // captures the fixture, so TearDown has to remove it.
        SetDialogAutomation([this](TfrmConfirm& f) {
            // Runs of white space in the prompt are collapsed, so line breaks added for layout do
            // not matter.
            Seen s{f.windowTitle(), f.Header(), f.GetPrompt().simplified(), {}};
            for (plat::Button* b : f.pnlBase->findChildren<plat::Button*>())
                if (!b->isHidden())
                    s.buttons << b->text();
            // Sorting makes the result independent of creation order. '&' sorts before letters, so
            // "&Cancel" comes before "C&ontinue" in the expected lists.
            s.buttons.sort();
            seen.push_back(s);
            // The poll's answer wins; 0 means that it has none yet, and the chosen button is
            // pressed instead.
            const int automatic = f.FAutoConfirm ? f.FAutoConfirm() : 0;
            return automatic ? automatic : press;
        });
    }
    void TearDown() override
    {
        SetDialogAutomation(nullptr);
        SettingsFixture::TearDown();
    }
    std::vector<Seen> seen;
    int press = plat::mrOk;
};

// Three different texts, so a host that swapped caption, header and prompt would be noticed.
const TUserMessage kTold{QStringLiteral("The prompt"), QStringLiteral("The header"), QStringLiteral("The caption")};

// These overloads turn each kind of answer into a word, so that one table can hold all the
// questions.
QString named(TJobStart a)
{
    return a == TJobStart::NewJob ? "new" : a == TJobStart::ExistingJob ? "existing" : "cancel";
}
QString named(TExistingJob a)
{
    return a == TExistingJob::OldJob ? "old" : a == TExistingJob::CurrentJob ? "current" : "cancel";
}
QString named(TShortMaterial a)
{
    return a == TShortMaterial::Continue ? "continue" : a == TShortMaterial::Change ? "change" : "cancel";
}
QString named(bool a) { return a ? "yes" : "no"; }

TEST_F(WindowHosts, ShowTheCoresTextsWithTheQuestionsButtonsAndTypeTheAnswer)
{
    IStockHost& stock = WindowStockHost();
    IPrintHost& print = WindowPrintHost();
    // Each row names the button pressed, the question, the buttons expected and the answer.
    // mrRetry is the second choice of a three-way question. mrAbort stands for closing without a
    // choice: it cancels the start of a job but lets short material continue. Messages that ask
    // nothing return an empty text.
    const struct {
        const char* what;
        int press;
        std::function<QString()> ask;
        QStringList buttons;
        const char* answer;
    } cases[] = {
        {"job not readable", plat::mrOk, [] { WindowJobLoadHost().JobNotReadable(kTold); return QString(); }, {"&OK"},
         ""},
        {"graphics not loaded", plat::mrOk, [] { WindowJobLoadHost().GraphicsNotLoaded(kTold); return QString(); },
         {"&Close"}, ""},
        {"print message", plat::mrOk, [&] { print.ShowInfo(kTold); return QString(); }, {"&OK"}, ""},
        {"print question", plat::mrOk,
         [&] { return named(print.ConfirmCustom(kTold, QStringLiteral("&Go"), 34, QStringLiteral("&Stop"), 29)); },
         {"&Go", "&Stop"}, "yes"},
        {"start a job: existing", plat::mrRetry, [&] { return named(stock.StartJob(kTold)); },
         {"&Cancel", "&Existing", "&New"}, "existing"},
        {"start a job: closed", plat::mrAbort, [&] { return named(stock.StartJob(kTold)); },
         {"&Cancel", "&Existing", "&New"}, "cancel"},
        {"existing job: current", plat::mrRetry, [&] { return named(stock.ExistingJob(kTold)); },
         {"&Current", "&Old", "C&ancel"}, "current"},
        {"existing job: old", plat::mrOk, [&] { return named(stock.ExistingJob(kTold)); },
         {"&Current", "&Old", "C&ancel"}, "old"},
        {"short: change", plat::mrRetry, [&] { return named(stock.ContinueOrChange(kTold)); },
         {"&Cancel", "C&ontinue", "Chan&ge"}, "change"},
        {"short: closed otherwise continues", plat::mrAbort, [&] { return named(stock.ContinueOrChange(kTold)); },
         {"&Cancel", "C&ontinue", "Chan&ge"}, "continue"},
        {"short: cancel", plat::mrCancel, [&] { return named(stock.ContinueOrChange(kTold)); },
         {"&Cancel", "C&ontinue", "Chan&ge"}, "cancel"},
        {"short over several rolls", plat::mrCancel, [&] { return named(stock.ContinueShort(kTold)); },
         {"&Cancel", "C&ontinue"}, "no"},
        {"use the material", plat::mrOk, [&] { return named(stock.UseDetectedMaterial(kTold)); }, {"&No", "&Yes"},
         "yes"},
        {"keep waiting", plat::mrCancel, [&] { return named(stock.KeepWaiting(kTold)); }, {"&No", "&Yes"}, "no"},
        {"put material in", plat::mrOk, [&] { return named(stock.PutMaterialIn(kTold)); }, {"&Cancel", "&OK"}, "yes"},
        {"box empty", plat::mrOk, [&] { stock.BoxEmpty(kTold); return QString(); }, {"&Close"}, ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // Cleared for each row, so that the count below covers one question only.
        seen.clear();
        press = k.press;
        EXPECT_EQ(k.ask(), QString::fromLatin1(k.answer));
        // Exactly one dialog per question; the ASSERT also stops the test before seen[0] is read
        // from an empty list.
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].caption, kTold.Caption);
        EXPECT_EQ(seen[0].header, kTold.Header);
        EXPECT_EQ(seen[0].prompt, kTold.Prompt);
        EXPECT_EQ(seen[0].buttons, k.buttons);
    }
}

TEST_F(WindowHosts, AStockPollAnswersTheQuestionsOfItsScopeOnly)
{
    // With Cancel as the button, a yes below can only have come from the poll.
    press = plat::mrCancel;
    int polls = 0;
    {
        // The comma operator counts the call and then answers with spOk.
        TStockPollScope poll([&] { return ++polls, int(spOk); });
        EXPECT_TRUE(StockHost().MaterialChanged(kTold));
        {
            // A message that must be read: no poll inside.
            TStockPollScope unanswered{TStockPoll()};
            // An empty poll hides the outer one for as long as the inner scope lasts.
            EXPECT_FALSE(frmConfirm()->FAutoConfirm);
            EXPECT_FALSE(StockHost().PutMaterialIn(kTold));
        }
        // The end of the inner scope brought the outer poll back.
        EXPECT_TRUE(StockHost().PutMaterialIn(kTold));
    }
    // Of the four questions, the first and third were polled. The other two, one under the empty
    // poll and one after the scope, reached the dialog automation and got Cancel.
    EXPECT_EQ(polls, 2);
    EXPECT_FALSE(frmConfirm()->FAutoConfirm);
    EXPECT_FALSE(StockHost().MaterialChanged(kTold));
    // The polled questions were answered before anyone pressed a button.
    EXPECT_EQ(seen.size(), 2u);
}

} // namespace
