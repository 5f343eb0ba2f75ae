// The label list manager, the template list manager and their dialogs,
// driven on real jobs: what the windows change is saved and loaded again.
#include "tests/editing/EditingTestSupport.h"

#include "document/LabSet.h"
#include "document/TmpSet.h"
#include "editing/EdObj.h"
#include "editing/LISTMAN.h"
#include "editing/ListManDialogs.h"
#include "editing/TLISTMAN.h"
#include "foundation/ui/Confirm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

using namespace edtest;

namespace {

// Sizes and positions are in thousandths of a millimetre: 40000 by 20000 is a 40 x 20 mm label,
// and the 210000 by 297000 page made below is A4.
constexpr int32_t kW = 40000, kH = 20000;

// A 4 x 4 grid of 40 x 20 mm templates; label list A holds the first three
// rows (12 labels), list "Build 10" three labels of the last row with step
// 2 and repeat 4. The user template lists are Left (column 0), Middle
// (column 1) and Right (columns 2 and 3).
TJobSet* makeListJob()
{
    // The job comes back as a raw pointer and the caller decides who keeps it: SetUp hands it to
    // SetCurrentJob, the sort test puts a second one into a unique_ptr.
    auto* job = new TJobSet(nullptr);
    job->MakeNewTemplate(210000, 297000);
    TTemplateSet* ts = job->TemplateSet;
    TLabelDefinition* d = job->MakeLabelDefinition(kW, kH, 0, QStringLiteral("Build 1"));
    // Right stands twice because columns 2 and 3 share one list, so it gets 8 templates while Left
    // and Middle get 4 each.
    const char* utl[4] = {"Left", "Middle", "Right", "Right"};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // The pitch is the label size plus a 5 mm gap: columns start at 10, 55, 100 and 145
            // mm, rows at 10, 35, 60 and 85 mm, so the grid ends at 185 by 105 mm, well inside the
            // page.
            const int32_t x = 10000 + c * 45000, y = 10000 + r * 25000;
            ts->MakeCutTemplate(x, y, kW, kH);
            ts->MakeUserTemplate(x, y, kW, kH, 0, QString::fromLatin1(utl[c]));
            if (r < 3 || c < 3)
                job->MakeLabelBrick(x, y, kW, kH, 0, r < 3 ? QStringLiteral("A") : QStringLiteral("Build 10"),
                                    d->UserName());
        }
    // The list exists only because the loop made labels with its name. Step and repeat differ from
    // the 1 and 1 of list A, so a test can tell which list a value came from.
    TLabelList* b10 = job->GetLabelListByUserName(QStringLiteral("Build 10"));
    b10->SetStepValue(2);
    b10->SetRepeatValue(4);
    // Template list Left was made first; the default list the new template
    // brought is dropped so that the rows are the three named ones.
    if (TUserTemplateListSet* ls = job->GetUserTemplateListset())
        for (int i = ls->GetCount() - 1; i >= 0; --i)
            if (ls->getUTL(i)->GetAll_Count() == 0)
                ls->DestroyList(ls->getUTL(i)->UserName());
    // Building the job counts as a change. The flag is cleared so that a test can later show that
    // refused commands left the job unaltered.
    job->SetAltered(false);
    return job;
}

// Gives each test a fresh grid job as the current job and a page selection that the shell and the
// test share. A test picks rows with selectRows or labels with selectLabels, triggers an action of
// a manager window, and then looks at the job, the selection and the recorded prompts. The
// scripted inputs and answers stand in for the user in message and name prompts, while WhenModal
// handles the real dialogs. Where saving matters, reloaded sends the job through a file and the
// checks are made on the copy.
class ListManTest : public EditingTest {
protected:
    // Holds a pointer to view. Members are destroyed in reverse order, so view would go first;
    // TearDown therefore resets the selection while view is still alive.
    std::unique_ptr<TSelectedBricks> sel;
    QWidget view;

    void SetUp() override
    {
        EditingTest::SetUp();
        sel = std::make_unique<TSelectedBricks>(&view);
        // The shell gets a plain pointer to the same object, so what a window selects is seen in
        // sel, and what a test puts into sel is what the commands work on.
        shell.selection = sel.get();
        SetCurrentJob(makeListJob());
    }
    void TearDown() override
    {
        // The windows and dialogs go first, while the selection and the job they work on still
        // exist. Freeing them here also means the next test starts with new windows and not with
        // rows or values left over from this one.
        FreeFormLISTMAN();
        FreeFormTLISTMAN();
        FreeListManDialogs();
        sel.reset();
        EditingTest::TearDown();
    }
    static TJobSet& job() { return *CurrentJob(); }
    // Looks the list up anew at each call and gives null when the name is gone, which the tests
    // use to check that a list was merged or deleted. A pointer kept across such a command could
    // be stale.
    static TLabelList* list(const char* name) { return job().GetLabelListByUserName(QString::fromLatin1(name)); }
    // Saves the current job and reads it into a new one.
    std::unique_ptr<TJobSet> reloaded()
    {
        // Each call writes the same file name, so a later call replaces the earlier file. The
        // current job stays in place and the copy is independent of it.
        const QString file = WriteJob(job(), path(QStringLiteral("lists.qzj")));
        auto j = std::make_unique<TJobSet>(nullptr);
        // EXPECT and not ASSERT, because a fatal googletest assertion can only be used in a
        // function that returns void.
        EXPECT_TRUE(j->LoadFromFile(file, false));
        return j;
    }
    static void selectRows(QListWidget* box, std::initializer_list<int> rows)
    {
        // Clearing first makes the given rows the whole selection, and an empty list leaves
        // nothing selected. Rows must exist, since item gives null for a row out of range.
        box->clearSelection();
        for (int r : rows)
            box->item(r)->setSelected(true);
    }
    static void selectRows(QTreeWidget* lv, std::initializer_list<int> rows)
    {
        // Same contract as the version for the label lists, with top-level items as rows.
        lv->clearSelection();
        for (int r : rows)
            lv->topLevelItem(r)->setSelected(true);
    }
    static void type(QLineEdit* e, const QString& text)
    {
        e->setFocus();
        // Selecting the old text makes the first key replace it. Real key events are sent, so the
        // field reacts as it does to a user, which setText would not ensure.
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    void selectLabels(const char* listName, int count)
    {
        sel->Clear();
        TLabelList* l = list(listName);
        // Takes the first labels in list order, so count must not exceed the length of the list.
        // The selection is emptied before, so only these labels are in it.
        for (int i = 0; i < count; ++i)
            sel->Add({l->GetBrick(i), nullptr}, false);
    }
};

// The exact row texts show the layout: names are padded to the longest one, "Build 10" with 8
// characters, plus one blank, so "A" is followed by 8 blanks. The counts 12 and 3 are not padded.
TEST_F(ListManTest, RowsLineUpAndCommandsNeedTheirSelection)
{
    TFormLISTMAN& w = *FormLISTMAN();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ASSERT_EQ(w.ListBox->count(), 2);
    EXPECT_EQ(w.ListBox->item(0)->text(), QStringLiteral("A        12 Step=1 Repeat=1"));
    EXPECT_EQ(w.ListBox->item(1)->text(), QStringLiteral("Build 10 3 Step=2 Repeat=4"));
    EXPECT_TRUE(w.ListBox->item(0)->isSelected()) << "the first row is selected";
    SaveShot(w, QStringLiteral("editing-list-manager.png"));

    // Each row gives a command a selection it must refuse: none where one or more lists are
    // needed, one where two are needed, two where exactly one is needed. New list is refused
    // although a row is selected, because it works on the labels selected on the page and there
    // are none yet.
    const struct {
        QAction* action;
        std::initializer_list<int> rows;
        const char* message;
    } cases[] = {
        {w.actNewList, {0}, "Select required labels first."},
        {w.actMergeLists, {0}, "Select 2 or more lists to merge first."},
        {w.actDeleteList, {}, "Select 1 or more lists to delete"},
        {w.actRename, {0, 1}, "Select 1 list to rename."},
        {w.actSortList, {}, "Select 1 or more lists to sort"},
        {w.actStepRepeat, {}, "Select 1 or more lists to edit step/repeat."},
        {w.actStartPosition, {0, 1}, "Select 1 list to set start position."},
        {w.actLength, {}, "Select 1 list to set length."},
        {w.actSelectLabels, {}, "Select 1 or more lists to activate."},
    };
    for (const auto& c : cases) {
        // Prompts pile up over the whole test. Starting from an empty list lets the comparison
        // prove that the command showed its one message and nothing after it.
        prompts.clear();
        selectRows(w.ListBox, c.rows);
        c.action->trigger();
        EXPECT_EQ(prompts, QStringList{QString::fromLatin1(c.message)});
    }
    EXPECT_FALSE(job().GetAltered()) << "refused commands change nothing";
}

TEST_F(ListManTest, NewListRefusesOtherBuildsNamesAndJoinsAnExistingList)
{
    // A second build owns "Other"; build 1 stays current.
    job().Labelset->MakeNewLLS(QStringLiteral("Build 2"));
    // The label lies at 200 mm, clear of the grid. It has to be made before build 0 becomes
    // current again, otherwise Other would not belong to the second build.
    job().MakeLabelBrick(10000, 200000, kW, kH, 0, QStringLiteral("Other"), QStringLiteral("Build 1"));
    job().Labelset->MakeCurrentLLS(0);
    TFormLISTMAN& w = *FormLISTMAN();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

    // The two labels are the items the new list is to take. They stay selected while the name is
    // refused and asked again.
    selectLabels("A", 2);
    // Only name prompts use up an input, while every prompt uses up an answer, messages included.
    // That is why two names go with four answers.
    inputs = {QStringLiteral("Other"), QStringLiteral("Build 10")};
    answers = {plat::mrOk, plat::mrOk, plat::mrOk, plat::mrYes}; // name, message, name, Yes
    w.actNewList->trigger();
    ASSERT_EQ(prompts.size(), 4);
    EXPECT_EQ(prompts[0], QStringLiteral("Enter new list name"));
    EXPECT_EQ(headers[0], QStringLiteral("New list name"));
    EXPECT_EQ(prompts[1], QStringLiteral("Cannot create a list called 'Other' because it already exists in another build."));
    EXPECT_EQ(prompts[2], QStringLiteral("Enter new list name"));
    EXPECT_EQ(prompts[3], QStringLiteral("A list called 'Build 10' already exists. Do you want to add selected items to "
                                         "this list?"));
    // Labels move and are not copied: 12 - 2 = 10 stay in A and 3 + 2 = 5 are now in Build 10.
    EXPECT_EQ(list("A")->GetAll_Count(), 10);
    EXPECT_EQ(list("Build 10")->GetAll_Count(), 5);
    EXPECT_TRUE(shell.calls.contains(QStringLiteral("RefreshImage")));

    // A new name makes the list; its labels survive save and reload.
    selectLabels("A", 3);
    inputs = {QStringLiteral("Rack B")};
    // With no answers queued the prompt is accepted, so only the name has to be supplied.
    answers.clear();
    w.actNewList->trigger();
    // A, Build 10 and Rack B. Other is not among the rows because the window shows the lists of
    // the current build.
    EXPECT_EQ(w.ListBox->count(), 3);
    auto j = reloaded();
    ASSERT_TRUE(j->GetLabelListByUserName(QStringLiteral("Rack B")));
    EXPECT_EQ(j->GetLabelListByUserName(QStringLiteral("Rack B"))->GetAll_Count(), 3);
    EXPECT_EQ(j->GetLabelListByUserName(QStringLiteral("Build 10"))->GetAll_Count(), 5);
}

TEST_F(ListManTest, MergeRenameAndDeleteChangeTheJob)
{
    TFormLISTMAN& w = *FormLISTMAN();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Rename: the proposal is based on the old name; a name of this build
    // is refused and asked again.
    selectRows(w.ListBox, {1});
    inputs = {QStringLiteral("A"), QStringLiteral("Shelf 7")};
    // Key shortcuts reach only the active window, so it is activated before F2 is sent.
    Activate(w);
    QTest::keyClick(w.ListBox, Qt::Key_F2);
    // Name, refusal, name again: the taken name costs two prompts and the free one ends the loop.
    ASSERT_EQ(prompts.size(), 3);
    EXPECT_EQ(prompts[1], QStringLiteral("A list called 'A' already exists."));
    ASSERT_TRUE(list("Shelf 7"));
    // The renamed list still has step 2, so renaming keeps the settings of the list.
    EXPECT_EQ(list("Shelf 7")->FStepValue, 2);

    prompts.clear();
    selectRows(w.ListBox, {0, 1});
    // All is not in use, so no question about joining an existing list comes up. Both source lists
    // disappear and their 12 + 3 labels end in one.
    inputs = {QStringLiteral("All")};
    w.actMergeLists->trigger();
    ASSERT_EQ(w.ListBox->count(), 1);
    EXPECT_EQ(list("All")->GetAll_Count(), 15);
    EXPECT_FALSE(list("A"));

    // Delete asks (singular here), No keeps the list, Yes removes it and the
    // definition nobody uses any more.
    selectRows(w.ListBox, {0});
    prompts.clear();
    // The refusal is played as Cancel. This one answer is used up by the first trigger, so the
    // second trigger below finds none queued and goes through.
    answers = {plat::mrCancel};
    w.actDeleteList->trigger();
    EXPECT_EQ(prompts, QStringList{QStringLiteral("Do you want to delete the selected list?")});
    EXPECT_TRUE(list("All"));
    // Puts a label of the doomed list into the page selection, so the count of 0 afterwards proves
    // that deleting takes it out.
    sel->Add({list("All")->GetBrick(0), nullptr}, false);
    w.actDeleteList->trigger();
    EXPECT_FALSE(list("All"));
    EXPECT_EQ(sel->GetCount(), 0) << "deleted labels leave the page selection";
    // Every label used the one definition, so it goes with the last list.
    EXPECT_EQ(job().Labelset->NumOfLabelDefinitions(), 0);
    EXPECT_EQ(reloaded()->Labelset->NumOfLabelBrickS(), 0);
}

TEST_F(ListManTest, SortDialogKeepsItsGroupsOnTwoAxesAndGivesTheCode)
{
    TFormSORT& d = *FormSORT();
    EXPECT_EQ(d.FirstIndex(), TFormSORT::sdLeftToRight);
    EXPECT_EQ(d.SecondIndex(), TFormSORT::sdTopToBottom);
    // Indexes 0 and 1 run horizontally, 2 and 3 vertically. A code joins the first and second
    // direction, for example 2 and 1 give TB + RL. Two directions on the same axis, such as 0 and
    // 1, have no code and give an empty string.
    const struct {
        int first, second;
        const char* code;
    } codes[] = {{0, 2, "LRTB"}, {0, 3, "LRBT"}, {1, 2, "RLTB"}, {1, 3, "RLBT"}, {2, 1, "TBRL"},
                 {2, 0, "TBLR"}, {3, 1, "BTRL"}, {3, 0, "BTLR"}, {0, 1, ""},     {2, 3, ""}};
    for (const auto& c : codes)
        EXPECT_EQ(TFormSORT::SortCode(c.first, c.second), QString::fromLatin1(c.code)) << c.first << "," << c.second;
    // A click on the axis the other group holds moves the other group.
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    // The groups start at left to right and top to bottom. Taking the vertical axis for the first
    // group pushes the second one to left to right, so both never sit on one axis. The next click
    // only turns the second group round on its own axis and leaves the first alone.
    QTest::mouseClick(d.First[TFormSORT::sdTopToBottom], Qt::LeftButton);
    EXPECT_EQ(d.SecondIndex(), TFormSORT::sdLeftToRight);
    QTest::mouseClick(d.Second[TFormSORT::sdRightToLeft], Qt::LeftButton);
    EXPECT_EQ(d.FirstIndex(), TFormSORT::sdTopToBottom);
    EXPECT_EQ(d.SortCode(), QStringLiteral("TBRL"));
    SaveShot(d, QStringLiteral("editing-sort.png"));
    // The list manager opens this same dialog as a modal one further down, so it must not still be
    // showing.
    d.hide();

    // Through the list manager: the list is sorted by TBRL, as stored.
    std::unique_ptr<TJobSet> expected(makeListJob());
    expected->Labelset->GetLabelListSet()->SortLabelList(QStringLiteral("A"), QStringLiteral("TBRL"));
    TFormLISTMAN& w = *FormLISTMAN();
    w.show();
    selectRows(w.ListBox, {0});
    // The steps are set up before the trigger, because trigger does not return until the modal
    // dialog closes. The two clicks lead to TBRL whether the dialog opens with its first choice or
    // with the one left from above.
    WhenModal<TFormSORT>([](TFormSORT& s) {
        QTest::mouseClick(s.First[TFormSORT::sdTopToBottom], Qt::LeftButton);
        QTest::mouseClick(s.Second[TFormSORT::sdRightToLeft], Qt::LeftButton);
        QTest::mouseClick(s.btnOK, Qt::LeftButton);
    });
    w.actSortList->trigger();
    TLabelList* want = expected->GetLabelListByUserName(QStringLiteral("A"));
    auto j = reloaded();
    TLabelList* got = j->GetLabelListByUserName(QStringLiteral("A"));
    ASSERT_EQ(got->GetAll_Count(), 12);
    // Without this check the loop below would also pass if neither job had been sorted at all.
    EXPECT_NE(got->GetBrick(0)->muLeft(), 10000) << "the first label is no longer the top left one";
    for (int i = 0; i < 12; ++i) {
        // The two jobs hold different label objects, so the order is compared by position.
        EXPECT_EQ(got->GetBrick(i)->muLeft(), want->GetBrick(i)->muLeft()) << i;
        EXPECT_EQ(got->GetBrick(i)->muTop(), want->GetBrick(i)->muTop()) << i;
    }
}

TEST_F(ListManTest, StepRepeatStartAndLengthDialogsCheckTheirNumbers)
{
    TFormLISTMAN& w = *FormLISTMAN();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

    // Step 2 with repeat x: the step is kept, the repeat refused and reset,
    // the dialog stays until Cancel.
    selectRows(w.ListBox, {0, 1});
    // Visibility is noted inside the handler, since the dialog is closed by the time trigger
    // returns.
    bool stayed = false;
    WhenModal<TFormSTEPRPT>([&](TFormSTEPRPT& d) {
        EXPECT_EQ(d.EditSTEP->text(), QStringLiteral("2")) << "seeded from the last selected list";
        EXPECT_EQ(d.EditREPEAT->text(), QStringLiteral("4"));
        type(d.EditSTEP, QStringLiteral("2"));
        type(d.EditREPEAT, QStringLiteral("x"));
        QTest::mouseClick(d.btnOK, Qt::LeftButton);
        stayed = d.isVisible();
        // The step was read before the repeat failed, so the 2 is already taken over, while the
        // repeat field goes back to its 4.
        EXPECT_EQ(d.STEPVALUE, 2);
        EXPECT_EQ(d.EditREPEAT->text(), QStringLiteral("4"));
        SaveShot(d, QStringLiteral("editing-step-repeat.png"));
        type(d.EditSTEP, QStringLiteral("3"));
        type(d.EditREPEAT, QStringLiteral("5"));
        // Return in a field does the same as OK, and this time both numbers are valid.
        QTest::keyClick(d.EditREPEAT, Qt::Key_Return);
    });
    w.actStepRepeat->trigger();
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(prompts.contains(QStringLiteral("x is not a valid Value.")));
    // One dialog writes to every selected list: both A and Build 10 now have step 3 and repeat 5.
    EXPECT_EQ(list("A")->FStepValue, 3);
    EXPECT_EQ(list("A")->FRepeatValue, 5);
    EXPECT_EQ(list("Build 10")->FRepeatValue, 5);
    EXPECT_EQ(w.ListBox->item(0)->text(), QStringLiteral("A        12 Step=3 Repeat=5"));

    // Start position: the label typed is one more than the offset stored;
    // signed numbers pass, other text is refused with the dialog open.
    const struct {
        // The cases run in this order on one list, each on what the last one left. The bad text
        // comes first, while the offset is still 0, so 0 means untouched. After that 3 is stored
        // as 2 and -1 as -2.
        const char* typed;
        bool accepted;
        int32_t offset;
    } starts[] = {{"abc", false, 0}, {"3", true, 2}, {"-1", true, -2}};
    for (const auto& c : starts) {
        selectRows(w.ListBox, {1});
        prompts.clear();
        bool open = false;
        WhenModal<TFormStartPos>([&](TFormStartPos& d) {
            EXPECT_EQ(d.lblName->text(), QStringLiteral("Build 10"));
            EXPECT_EQ(d.rbPage->isEnabled(), d.cbAutoOffset->isChecked()) << "only with Auto offset";
            // An accepted pass leaves Auto offset on, so Space is sent only when it is off; a
            // second press would switch it off again and disable the page button.
            if (!d.cbAutoOffset->isChecked()) {
                d.cbAutoOffset->setFocus();
                QTest::keyClick(d.cbAutoOffset, Qt::Key_Space);
            }
            EXPECT_TRUE(d.rbPage->isEnabled());
            // click does nothing on a disabled button, so Auto offset has to be on first.
            d.rbPage->click();
            type(d.EditStart, QString::fromLatin1(c.typed));
            QTest::mouseClick(d.btnOK, Qt::LeftButton);
            open = d.isVisible();
            // A refused value keeps the modal dialog running. Without Cancel the trigger below
            // would never return.
            if (open)
                QTest::mouseClick(d.btnCancel, Qt::LeftButton);
        });
        w.actStartPosition->trigger();
        EXPECT_EQ(open, !c.accepted) << c.typed;
        EXPECT_EQ(list("Build 10")->FOffset, c.offset) << c.typed;
        if (!c.accepted) {
            EXPECT_EQ(prompts, QStringList{QStringLiteral("abc is not a valid Value.")});
        }
    }
    EXPECT_TRUE(list("Build 10")->FAutoOffset);
    EXPECT_EQ(list("Build 10")->FOffsetTo, OS_Page);

    // Length: a fixed number of labels.
    selectRows(w.ListBox, {0});
    WhenModal<TFormListLength>([&](TFormListLength& d) {
        EXPECT_TRUE(d.cbAutomatic->isChecked());
        // A length must be a whole number. 1.5 keeps the dialog open and the field ends at 0.
        type(d.EditLength, QStringLiteral("1.5"));
        QTest::keyClick(d.EditLength, Qt::Key_Return);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.EditLength->text(), QStringLiteral("0"));
        d.cbAutomatic->setFocus();
        // Space turns Automatic off, so the 40 typed next is stored as a fixed length with
        // FAutoVolume false.
        QTest::keyClick(d.cbAutomatic, Qt::Key_Space);
        type(d.EditLength, QStringLiteral("40"));
        QTest::mouseClick(d.btnOK, Qt::LeftButton);
    });
    w.actLength->trigger();
    EXPECT_FALSE(list("A")->FAutoVolume);
    EXPECT_EQ(list("A")->FVolume, 40);

    auto j = reloaded();
    TLabelList* b = j->GetLabelListByUserName(QStringLiteral("Build 10"));
    // The copy shows the sum of the dialogs: the offset of the last accepted pass, negative sign
    // included, and the step set for both lists at the start.
    EXPECT_EQ(b->FOffset, -2);
    EXPECT_EQ(b->FOffsetTo, OS_Page);
    EXPECT_EQ(b->FStepValue, 3);
    EXPECT_EQ(j->GetLabelListByUserName(QStringLiteral("A"))->FVolume, 40);
}

TEST_F(ListManTest, SelectLabelsReplacesThePageSelection)
{
    TFormLISTMAN& w = *FormLISTMAN();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // One label of A is selected beforehand. Ending with 3 labels and not 4 shows that the old
    // selection was dropped and not added to.
    selectLabels("A", 1);
    selectRows(w.ListBox, {1});
    w.actSelectLabels->trigger();
    ASSERT_EQ(sel->GetCount(), 3);
    EXPECT_EQ(sel->BrickList()[0].brick, list("Build 10")->GetBrick(0));
}

TEST_F(ListManTest, TemplateListManagerMakesDeletesAndSelectsLists)
{
    TFormTLISTMAN& w = *FormTLISTMAN();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    TUserTemplateListSet* ls = job().GetUserTemplateListset();
    ASSERT_EQ(w.lvLists->topLevelItemCount(), 3);
    EXPECT_EQ(w.lvLists->headerItem()->text(1), QStringLiteral("Brick Count"));
    QTreeWidgetItem* right = w.lvLists->topLevelItem(2);
    EXPECT_EQ(right->text(0), QStringLiteral("Right"));
    // Two columns of four templates each.
    EXPECT_EQ(right->text(1), QStringLiteral("8"));
    EXPECT_EQ(w.lblInfo->height(), 0);
    SaveShot(w, QStringLiteral("editing-template-list-manager.png"));

    // A row's click selects its templates on the page.
    QTest::mouseClick(w.lvLists->viewport(), Qt::LeftButton, {},
                      w.lvLists->visualItemRect(w.lvLists->topLevelItem(1)).center());
    ASSERT_EQ(sel->GetCount(), 4);
    EXPECT_EQ(sel->BrickList()[0].brick, ls->GetUserTemplateListBYName(QStringLiteral("Middle"))->GetBrick(0));

    // New list from the selection; an existing name asks Yes/No/Cancel and
    // No asks for the name again.
    inputs = {QStringLiteral("Left"), QStringLiteral("Centre")};
    answers = {plat::mrOk, plat::mrNo, plat::mrOk};
    prompts.clear();
    w.actNewList->trigger();
    ASSERT_EQ(prompts.size(), 3);
    EXPECT_EQ(prompts[1],
              QStringLiteral("A list called 'Left' already exists. Do you want to add selected items to this list?"));
    EXPECT_EQ(ls->GetUserTemplateListBYName(QStringLiteral("Centre"))->GetAll_Count(), 4);
    // All 4 templates moved to Centre, and the list left empty is gone.
    EXPECT_FALSE(ls->GetUserTemplateListBYName(QStringLiteral("Middle")));

    // Deleting Left and Right names both (the new list came last).
    prompts.clear();
    answers = {plat::mrOk};
    // The rows are now Left, Right and Centre, so 0 and 1 are the two old lists.
    selectRows(w.lvLists, {0, 1});
    Activate(w);
    QTest::keyClick(w.lvLists, Qt::Key_Delete);
    EXPECT_EQ(prompts, QStringList{QStringLiteral("Do you want to delete lists Left, Right ?")});
    ASSERT_EQ(w.lvLists->topLevelItemCount(), 1);
    EXPECT_EQ(w.lvLists->topLevelItem(0)->text(0), QStringLiteral("Centre"));

    // Step/repeat through the shared dialog, then save and reload.
    selectRows(w.lvLists, {0});
    WhenModal<TFormSTEPRPT>([](TFormSTEPRPT& d) {
        type(d.EditSTEP, QStringLiteral("2"));
        type(d.EditREPEAT, QStringLiteral("3"));
        QTest::mouseClick(d.btnOK, Qt::LeftButton);
    });
    w.actStepRepeat->trigger();
    EXPECT_EQ(w.lvLists->topLevelItem(0)->text(2), QStringLiteral("2"));
    auto j = reloaded();
    TUserTemplateListSet* jls = j->GetUserTemplateListset();
    ASSERT_EQ(jls->GetCount(), 1);
    EXPECT_EQ(jls->getUTL(0)->UserName(), QStringLiteral("Centre"));
    EXPECT_EQ(jls->getUTL(0)->FRepeatValue, 3);

    // Renaming to an existing name is refused; the proposal is free.
    inputs = {QStringLiteral("Centre"), QStringLiteral("Middle")};
    prompts.clear();
    selectRows(w.lvLists, {0});
    w.actRename->trigger();
    // At least two prompts are needed before the second one is read; a failed size check stops the
    // test there.
    ASSERT_GE(prompts.size(), 2);
    EXPECT_EQ(prompts[1], QStringLiteral("A list called 'Centre' already exists."));
    EXPECT_TRUE(ls->GetUserTemplateListBYName(QStringLiteral("Middle")));
}

TEST_F(ListManTest, TemplateListManagerMergesIntoASelectedListAndRefusesWithItsOwnTexts)
{
    TFormTLISTMAN& w = *FormTLISTMAN();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    TUserTemplateListSet* ls = job().GetUserTemplateListset();
    // New list takes the templates selected on the page, so they must be gone for the first case
    // to be refused.
    sel->Clear();
    const struct {
        QAction* action;
        std::initializer_list<int> rows;
        const char* message;
    } cases[] = {
        {w.actNewList, {}, "Select required user templates first."},
        {w.actMergeLists, {0}, "Select 2 or more lists to merge first."},
        {w.actDeleteList, {}, "Select 1 or more lists to delete"},
        {w.actRename, {0, 1}, "Select 1 lists to rename."},
        {w.actSortList, {}, "Select 1 or more lists to sort"},
        {w.actStepRepeat, {}, "Select 1 or more lists to edit step/repeat."},
        {w.actSelectTemplates, {}, "Select 1 or more lists to select"},
    };
    for (const auto& c : cases) {
        prompts.clear();
        selectRows(w.lvLists, c.rows);
        c.action->trigger();
        EXPECT_EQ(prompts, QStringList{QString::fromLatin1(c.message)});
    }
    EXPECT_FALSE(job().GetAltered()) << "refused commands change nothing";

    // Merging Left and Middle into Left: Left keeps its own templates and
    // takes Middle's.
    selectRows(w.lvLists, {0, 1});
    // Typed in lower case, the name still meets the existing Left, which brings up the question
    // answered with Yes. The result is 4 + 4 templates, and with Right two rows remain.
    inputs = {QStringLiteral("left")};
    answers = {plat::mrOk, plat::mrYes};
    prompts.clear();
    w.actMergeLists->trigger();
    ASSERT_EQ(w.lvLists->topLevelItemCount(), 2);
    EXPECT_EQ(ls->GetUserTemplateListBYName(QStringLiteral("Left"))->GetAll_Count(), 8);
    EXPECT_FALSE(ls->GetUserTemplateListBYName(QStringLiteral("Middle")));
    auto j = reloaded();
    ASSERT_TRUE(j->GetUserTemplateListset()->GetUserTemplateListBYName(QStringLiteral("Left")));
    EXPECT_EQ(j->GetUserTemplateListset()->GetUserTemplateListBYName(QStringLiteral("Left"))->GetAll_Count(), 8);
}

} // namespace
