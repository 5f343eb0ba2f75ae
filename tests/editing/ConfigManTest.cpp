// The template configurations window, the new position window and the job
// options window on a real job.
#include "tests/editing/EditingTestSupport.h"

#include "document/JobInfo.h"
#include "document/ListData.h"
#include "document/TmpSet.h"
#include "editing/ConfigManT.h"
#include "editing/NewPos.h"
#include "editing/frmJobOptions.h"
#include "foundation/ui/Confirm.h"
#include "foundation/ui/OnOff.h"
#include "foundation/ui/ImageMenu.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>
#include <QTest>

using namespace edtest;

namespace {

// Drives the template configurations window, the new position window and the job options window
// against a real job with three named configurations. Each test changes something through an
// action, tile, key or mouse click, then reads the result back from the current job. Several tests
// also save the job and load it into a second one, which shows that the change reaches the file.
// Modal windows block their caller, so their handlers are set up before the call that opens them.
// The configurations window, the new position window and the current job are shared, so the
// fixture builds the job before each test and frees the two windows after it.
class ConfigManTest : public EditingTest {
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        freshJob();
    }
    // A job with the configurations One, Two and Three; One is current.
    static void freshJob()
    {
        TJobSet* old = CurrentJob();
        // The current job is cleared before the old one is deleted, so that nothing can reach a
        // deleted job through CurrentJob().
        SetCurrentJob(nullptr);
        delete old;
        TJobSet* job = MakeLabelJob();
        TTemplateSet* ts = job->TemplateSet;
        ts->UserTemplateListSet->SetUsername(QStringLiteral("One"));
        ts->MakeNewUTLS(QStringLiteral("Two"));
        ts->MakeNewUTLS(QStringLiteral("Three"));
        // Goes back to index 0 after the two additions, so that the tests start from One.
        ts->MakeCurrentUTLS(0);
        // Building the job may mark it as altered; with the flag cleared, a later GetAltered()
        // speaks for the window under test.
        job->SetAltered(false);
        SetCurrentJob(job);
    }
    void TearDown() override
    {
        // The windows go before the base fixture is taken down, while what they work on is still
        // there.
        FreeFormConfigManT();
        FreeFormNewPos();
        EditingTest::TearDown();
    }
    static TTemplateSet& ts() { return *CurrentJob()->TemplateSet; }
    static QString current() { return ts().UserTemplateListSet->UserName(); }
    static QStringList names()
    {
        QStringList n;
        ts().GetUTLSNameS(n);
        return n;
    }
    // Writes the current job to a file and returns a second job loaded from it, owned by the
    // caller. In a chained call the temporary job lives until the end of the full expression, so
    // reading a name from it inside an EXPECT is fine.
    std::unique_ptr<TJobSet> reloaded()
    {
        const QString file = WriteJob(*CurrentJob(), path(QStringLiteral("options.qzj")));
        auto j = std::make_unique<TJobSet>(nullptr);
        // ASSERT macros need a function returning void, so a failed load is recorded here and the
        // job is returned all the same.
        EXPECT_TRUE(j->LoadFromFile(file, false));
        return j;
    }
    // Counts the tiles, with 0 while the window has no menu or the menu no base.
    static int tiles(TFormConfigManT& w) { return w.ImageMenu && w.ImageMenu->Base() ? w.ImageMenu->Base()->Count() : 0; }
};

TEST_F(ConfigManTest, TilesApplyTheConfigurationClicked)
{
    shell.SetTemplateMode(true);
    TFormConfigManT& w = *FormConfigManT();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_TRUE(w.mnuEdit->menuAction()->isVisible()) << "template editing shows \"&Edit\"";
    ASSERT_EQ(tiles(w), 3);
    EXPECT_EQ(w.ImageMenu->Base()->Caption(), QStringLiteral("One"));
    EXPECT_EQ(w.ImageMenu->Selected(), 0);
    // Compares just the last two parts of the path, since the folders before them depend on where
    // the pictures are installed.
    EXPECT_EQ(TFormConfigManT::TilePicture(QStringLiteral("QZ-5030"), 2).section('/', -2),
              QStringLiteral("Category/Unknown.jpg"))
        << "a missing picture falls back to the unknown one";
    // Menu items count from 0 but Option counts from 1, so item 1 is configuration 2. The click
    // takes effect later, through the event loop, hence the wait.
    w.ImageMenu->ClickTile(w.ImageMenu->MenuItem(1));
    ASSERT_TRUE(WaitFor([] { return current() == QStringLiteral("Two"); }));
    EXPECT_EQ(w.Option, 2);
    EXPECT_TRUE(CurrentJob()->GetAltered());
    EXPECT_TRUE(shell.calls.contains(QStringLiteral("RefreshImage")));
    SaveShot(w, QStringLiteral("editing-template-options.png"));
    EXPECT_EQ(reloaded()->TemplateSet->UserTemplateListSet->UserName(), QStringLiteral("Two"));
    // Escape closes it as "&Cancel" does, giving the page view back its
    // template editing state; the configuration chosen stays.
    shell.calls.clear();
    Activate(w);
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(shell.calls.contains(QStringLiteral("ViewLabels(off)")));
    EXPECT_EQ(current(), QStringLiteral("Two"));
    w.show();
    // The first tile is chosen although Two is still the current configuration: Option does not
    // follow the current one on show.
    EXPECT_EQ(w.Option, 1) << "every show starts at the first tile";
    // A double click also closes the window.
    w.ImageMenu->ClickTile(w.ImageMenu->MenuItem(2), true);
    ASSERT_TRUE(WaitFor([&] { return !w.isVisible(); }));
    EXPECT_EQ(current(), QStringLiteral("Three"));
}

TEST_F(ConfigManTest, DeletingMakesTheNeighbourCurrentFirst)
{
    // Before the question appears the following configuration is made current, or the one before
    // it when the last is to go: deleting 2 shows Three, deleting 3 shows Two. After Cancel all
    // three names remain.
    const struct {
        int option;
        int answer;
        const char* currentAtQuestion;
        QStringList left;
    } cases[] = {
        {2, plat::mrOk, "Three", {"One", "Three"}},
        {3, plat::mrOk, "Two", {"One", "Two"}},
        {3, plat::mrCancel, "Two", {"One", "Two", "Three"}},
    };
    for (const auto& c : cases) {
        // The window is freed before the job is replaced, so that it does not go on showing a
        // deleted job.
        FreeFormConfigManT();
        freshJob();
        TFormConfigManT& w = *FormConfigManT();
        w.show();
        QString seen, question;
        SetDialogAutomation([&](TfrmConfirm& d) {
            // Runs while the question is open, so this records the current configuration before
            // the answer has any effect.
            seen = current();
            question = d.GetPrompt();
            return c.answer;
        });
        w.Option = c.option;
        w.actDelete->trigger();
        EXPECT_EQ(seen, QString::fromLatin1(c.currentAtQuestion)) << c.option;
        // simplified() folds line breaks and runs of spaces, so the layout of the prompt does not
        // matter.
        EXPECT_EQ(question.simplified(), QStringLiteral("Are you sure you want to delete configuration %1: '%2'?")
                                             .arg(c.option)
                                             .arg(c.option == 2 ? "Two" : "Three"));
        EXPECT_EQ(names(), c.left) << c.option;
        EXPECT_EQ(tiles(w), c.left.size());
        EXPECT_EQ(reloaded()->TemplateSet->NumofUTLS(), c.left.size());
    }
}

TEST_F(ConfigManTest, NamesLoseCommasAndAtSignsAndStayUnique)
{
    TFormConfigManT& w = *FormConfigManT();
    w.show();
    w.Option = 1;
    // The first name is taken already and is refused, so the second is used. The comma and the at
    // sign are dropped but the space stays, which makes "Rack, A@1" into "Rack A1".
    inputs = {QStringLiteral("Two"), QStringLiteral("Rack, A@1")};
    w.actRename->trigger();
    // The rename asks, reports the duplicate and asks again, which makes three prompts.
    ASSERT_EQ(prompts.size(), 3);
    EXPECT_EQ(prompts[0], QStringLiteral("Enter new configuration name."));
    EXPECT_EQ(prompts[1], QStringLiteral("A configuration called 'Two' already exists."));
    EXPECT_EQ(names()[0], QStringLiteral("Rack A1"));
    EXPECT_EQ(w.ImageMenu->Base()->Caption(), QStringLiteral("Rack A1"));

    inputs = {QStringLiteral("New,@Four")};
    w.actNew->trigger();
    // A new configuration goes to the end of the list and becomes the current one.
    EXPECT_EQ(names(), (QStringList{"Rack A1", "Two", "Three", "NewFour"}));
    EXPECT_EQ(current(), QStringLiteral("NewFour"));
    EXPECT_EQ(tiles(w), 4);
    // Cancelling the name adds nothing.
    answers = {plat::mrCancel};
    w.actNew->trigger();
    EXPECT_EQ(names().size(), 4);
    auto j = reloaded();
    QStringList stored;
    j->TemplateSet->GetUTLSNameS(stored);
    EXPECT_EQ(stored, names());
}

TEST_F(ConfigManTest, NewPositionChecksItsNumberAndMovesTheConfiguration)
{
    TFormConfigManT& w = *FormConfigManT();
    w.show();
    w.Option = 3;
    bool shot = false;
    // The handler must be in place before the action is triggered, because the trigger does not
    // return until the window closes.
    WhenModal<TFormNewPos>([&](TFormNewPos& d) {
        EXPECT_EQ(d.EditCURRENTPOS->text(), QStringLiteral("3"));
        EXPECT_FALSE(d.EditCURRENTPOS->isEnabled());
        QTest::keyClicks(d.EditNEWPOS, QStringLiteral("x"));
        QTest::keyClick(d.EditNEWPOS, Qt::Key_Return);
        // A refused entry keeps the window open and puts the old number back into the box.
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.EditNEWPOS->text(), QStringLiteral("3"));
        SaveShot(d, QStringLiteral("editing-new-position.png"));
        shot = true;
        // Selecting everything lets the 0 replace the restored 3 instead of being added to it.
        d.EditNEWPOS->selectAll();
        QTest::keyClicks(d.EditNEWPOS, QStringLiteral("0"));
        QTest::keyClick(d.EditNEWPOS, Qt::Key_Return);
    });
    w.actPosition->trigger();
    // Shows that the handler ran; without it the checks inside could be skipped unnoticed.
    EXPECT_TRUE(shot);
    // Whether the typed x replaces the 3 or follows it depends on the selection in the box, so
    // both messages are accepted.
    EXPECT_TRUE(prompts.contains(QStringLiteral("3x is not a valid positive Integer.")) ||
                prompts.contains(QStringLiteral("x is not a valid positive Integer.")))
        << prompts.join('|').toStdString();
    EXPECT_EQ(names(), (QStringList{"Three", "One", "Two"})) << "0 passes and goes first";
    EXPECT_EQ(w.ImageMenu->Base()->Caption(), QStringLiteral("Three"));
}

TEST_F(ConfigManTest, LabelOrderSwitchSetsTheListDownFlag)
{
    ts().FListOrder = true;
    TFormConfigManT& w = *FormConfigManT();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_FALSE(w.pnlOrder->isVisible()) << "not for the first configuration";
    w.ImageMenu->ClickTile(w.ImageMenu->MenuItem(1));
    ASSERT_TRUE(WaitFor([&] { return w.pnlOrder->isVisible(); }));
    EXPECT_TRUE(w.selOrder->Checked());
    w.selOrder->SetChecked(false);
    // The flag is the reverse of the switch: off means the order runs down, on means it runs
    // across.
    EXPECT_TRUE(CurrentJob()->JobInfo->FListDown);
    EXPECT_FALSE(OptionsLabelOrderAcross());
    EXPECT_TRUE(reloaded()->JobInfo->FListDown);
    w.selOrder->SetChecked(true);
    EXPECT_FALSE(CurrentJob()->JobInfo->FListDown);
}

TEST_F(ConfigManTest, JobOptionsAlignmentAndStartOfBuilds)
{
    TfrmJobOptions w;
    const struct {
        const char* text;
        int position;
        const char* read;
    } aligns[] = {{"centre", 1, "Centre"}, {"Right", 2, "Right"}, {"left", 0, "Left"},
                  {"RIGHT", 2, "Right"},   {"middle", 1, "Centre"}, {"", 1, "Centre"}};
    // Slider positions 0, 1 and 2 stand for left, centre and right. Case is ignored, unknown or
    // empty text becomes centre, and reading back gives one fixed spelling, so "RIGHT" comes back
    // as "Right".
    for (const auto& a : aligns) {
        w.SetAlignment(QString::fromLatin1(a.text));
        EXPECT_EQ(w.selAlign->value(), a.position) << a.text;
        EXPECT_EQ(w.Alignment(), QString::fromLatin1(a.read)) << a.text;
    }

    CurrentListDataList().InitLData(1, CurrentJob());
    // With an empty list the loop over the items below would pass without checking anything.
    ASSERT_GT(CurrentListDataList().ListCount(), 0);
    w.SetHeader(QStringLiteral("Rack A"));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    Activate(w);
    QTest::keyClick(&w, Qt::Key_G, Qt::AltModifier);
    EXPECT_EQ(w.OffsetTo(), OS_Page);
    for (int i = 0; i < CurrentListDataList().ListCount(); ++i)
        EXPECT_EQ(CurrentListDataList().GetItem(i)->OffsetTo, OS_Page) << i;
    // Bold marks the current choice among the labels; the third one belongs to the page setting.
    EXPECT_TRUE(w.lblStartAt[2]->font().bold());
    EXPECT_FALSE(w.lblStartAt[0]->font().bold());
    QTest::mouseClick(w.lblAlign[0], Qt::LeftButton);
    EXPECT_EQ(w.Alignment(), QStringLiteral("Left"));
    EXPECT_TRUE(w.lblAlign[0]->font().bold());
    SaveShot(w, QStringLiteral("editing-job-options.png"));
    w.hide();

    // EditAlignment shows the alignment alone and puts everything back.
    WhenModal<TfrmJobOptions>([](TfrmJobOptions& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Set Text Alignment"));
        EXPECT_EQ(d.Prompt(), QStringLiteral("Set Text Alignment"));
        EXPECT_FALSE(d.pnlJobHeader->isVisible());
        EXPECT_FALSE(d.pnlStartAt->isVisible());
        EXPECT_TRUE(d.pnlAlign->isVisible());
        SaveShot(d, QStringLiteral("editing-job-options-alignment.png"));
        d.selAlign->setValue(2);
        QTest::mouseClick(d.btnOk, Qt::LeftButton);
    });
    EXPECT_EQ(w.EditAlignment(), plat::mrOk);
    EXPECT_EQ(w.Alignment(), QStringLiteral("Right"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Job Options"));
    // isHidden() is asked because the window itself is closed by now: isVisible() would be false
    // for its panels in any case.
    EXPECT_FALSE(w.pnlJobHeader->isHidden());
    EXPECT_EQ(w.EditHeader(), plat::mrCancel);

    // With a store the window shows its text and OK writes the choice back;
    // Cancel leaves it.
    QString stored = QStringLiteral("centre");
    // The store hands out a reference, so the window can both read and write the local string.
    SetJobOptionsAlignmentStore([&stored]() -> QString& { return stored; });
    const struct {
        bool ok;
        int shown;
        const char* stored;
    } runs[] = {{true, 1, "Left"}, {false, 0, "Left"}};
    for (const auto& r : runs) {
        // The slider stood at Right, so position 1 in the first run shows that the text was read
        // from the store. That run stores Left, which the second shows as 0 and leaves alone on
        // Cancel.
        WhenModal<TfrmJobOptions>([&r](TfrmJobOptions& d) {
            EXPECT_EQ(d.selAlign->value(), r.shown);
            d.selAlign->setValue(r.ok ? 0 : 2);
            QTest::mouseClick(r.ok ? d.btnOk : d.btnCancel, Qt::LeftButton);
        });
        w.ShowModal();
        EXPECT_EQ(stored, QString::fromLatin1(r.stored)) << r.ok;
    }
    // The store refers to a local string, so it is removed before that string goes out of scope.
    SetJobOptionsAlignmentStore(nullptr);
    EXPECT_EQ(w.Header(), QStringLiteral("Rack A"));
}

} // namespace
