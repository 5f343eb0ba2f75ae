// The classic build editor driven with keys and clicks on real jobs: the
// split chooser from the template's split strings, the custom split box and
// its refusals, split and field panel clicks, and the list selector.
#include "document/CNTSet.h"
#include "document/JobInfo.h"
#include "document/LabSet.h"
#include "document/ListData.h"
#include "document/TmpSet.h"
#include "editing/BuildSettingsControls.h"
#include "editing/EdObj.h"
#include "foundation/ui/Arrow.h"
#include "editing/frmBuild.h"
#include "foundation/Features.h"
#include "foundation/regutils.h"
#include "tests/editing/EditingTestSupport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <cmath>
#include <QTest>
#include <gtest/gtest.h>

using namespace edtest;

namespace {

// Positions and sizes share the units of the page, which is 210000 by 297000. A width of 0 is a
// placeholder that open() replaces with the label width it was given.
struct TListSpec {
    QString name;
    int left, width;
};

// A page with one cut template holding one user template per list.
TJobSet* MakeEditorJob(int labelWidth, int labelHeight, const std::vector<TListSpec>& lists)
{
    auto* job = new TJobSet(nullptr);
    job->MakeNewTemplate(210000, 297000);
    TTemplateSet* ts = job->TemplateSet;
    // The right edge starts at the cut template's left edge of 10000 and grows to the furthest
    // list. Lists at 10000 and 60000, both 45000 wide, give 105000, so the cut is 95000 wide and
    // also covers the gap between them.
    int right = 10000;
    for (const TListSpec& l : lists)
        right = std::max(right, l.left + l.width);
    ts->MakeCutTemplate(10000, 10000, right - 10000, labelHeight);
    for (const TListSpec& l : lists)
        ts->MakeUserTemplate(l.left, 10000, l.width, labelHeight, 0, l.name);
    // The entries give rows first, then columns: 21 leads to Button21, which splits two down, and
    // 12 to Button12, which splits two across. The tests expect three buttons for the first
    // string, and two plus the custom box for the second.
    ts->SetSplits(QStringLiteral("11,21,12"), QStringLiteral("31,22,99"));
    job->JobInfo->FJobDescription = QStringLiteral("Rack A");
    (void)labelWidth;
    return job;
}

// Holds one editor over one current job. Every test calls open() first, because the editor, the
// selection and the job do not exist before it.
class BuildEditorTest : public EditingTest {
protected:
    // Builds the job, selects the first label of each list, then creates, shows and executes the
    // editor. The job has to be current before the selection is filled, since the labels are read
    // back through CurrentJob().
    void open(int width, int height, const std::vector<TListSpec>& lists = {{"List1", 10000, 0}})
    {
        // The argument is const, so the zero widths are filled in on a copy.
        std::vector<TListSpec> l = lists;
        for (TListSpec& s : l)
            if (s.width == 0)
                s.width = width;
        SetCurrentJob(MakeEditorJob(width, height, l));
        selection = std::make_unique<TSelectedBricks>(nullptr);
        TUserTemplateListSet* set = CurrentJob()->GetUserTemplateListset();
        for (int i = 0; i < set->GetCount(); ++i)
            selection->Add(TDocItem{set->getUTL(i)->GetUserTemplate(0), nullptr}, false);
        // The shell gets a plain pointer while the fixture keeps ownership, which is why
        // TearDown() clears it before the selection is destroyed.
        shell.selection = selection.get();
        editor.reset(static_cast<TfrmBuild*>(CreateBuildForm(
            QStringLiteral("TfrmBuild"), nullptr,
            [this](TfrmBaseBuildSettings*, int s, int b, int li) {
                // Each change is kept as one string in call order, so a test can check the number
                // of notifications and their values in a single comparison.
                fieldChanges << QStringLiteral("%1,%2,%3").arg(s).arg(b).arg(li);
            },
            nullptr)));
        // A failed ASSERT here returns from open() only; the calling test carries on with its next
        // statement.
        ASSERT_NE(editor, nullptr);
        editor->OnFocusWheel = [this](TfrmBaseBuildSettings*, bool, bool, TQzBaseField*, QChar) { ++focusWheel; };
        // A fixed starting size keeps the geometry checks repeatable and leaves room for the
        // resize test to grow the window.
        editor->resize(420, 620);
        editor->show();
        Activate(*editor);
        ASSERT_TRUE(editor->Execute(true));
        // Pending show and layout events are handled here, so that tests can read positions and
        // sizes straight away.
        QApplication::processEvents();
    }
    // The editor goes first because it was opened on this selection, then the shell's pointer,
    // then the selection itself. The base class cleans up last.
    void TearDown() override
    {
        editor.reset();
        shell.selection = nullptr;
        selection.reset();
        EditingTest::TearDown();
    }
    // Serves the tests that have one list; the test with two lists names each item by its index.
    TListData& list() { return *CurrentListDataList().GetItem(-1); }
    // Counts the split buttons in each row, from top to bottom. The map is sorted by y, so three
    // buttons at one height and two further down give {3, 2}. Buttons in one row must have exactly
    // the same y to be counted together.
    std::vector<int> rowsOfButtons()
    {
        std::map<int, int> rows;
        for (TSplitSpeedButton* b : editor->SplitButtons())
            ++rows[b->y()];
        std::vector<int> out;
        for (auto& [y, n] : rows)
            out.push_back(n);
        return out;
    }
    // Finds a split button by object name, or returns null if there is none. Tests look a button
    // up again after a click instead of keeping the old pointer, as the chooser can be rebuilt.
    TSplitSpeedButton* button(const QString& name)
    {
        for (TSplitSpeedButton* b : editor->SplitButtons())
            if (b->objectName() == name)
                return b;
        return nullptr;
    }
    // Declared before the editor, so that it also outlives the editor when members are destroyed
    // in reverse order.
    std::unique_ptr<TSelectedBricks> selection;
    std::unique_ptr<TfrmBuild> editor;
    QStringList fieldChanges;
    int focusWheel = 0;
};

TEST_F(BuildEditorTest, SplitChooserFromTheTemplate)
{
    // The layout must be the same with the feature off and on. The feature is set before open(),
    // so the editor is built under it.
    for (bool custom : {false, true}) {
        TFeatureSet features = CurrentFeatures();
        features.Set(swCustomSplit, custom);
        ReplaceFeatures(features);
        open(50000, 30000);
        EXPECT_EQ(rowsOfButtons(), (std::vector<int>{3, 2})) << "custom split " << custom;
        // isVisibleTo() asks whether the widget would show if the editor did, so the answer does
        // not depend on the window's own state.
        EXPECT_TRUE(editor->pnlOther->isVisibleTo(editor.get()));
        int boxes = 0;
        // children() lists direct children only, so a count of one proves that the box sits in
        // pnlSplits itself and not in a nested panel.
        for (QObject* o : editor->pnlSplits->children())
            boxes += o == editor->pnlOther;
        EXPECT_EQ(boxes, 1);
        EXPECT_GT(editor->pnlOther->y(), button(QStringLiteral("Button11"))->y()) << "in the second row";
        EXPECT_EQ(editor->Params(), 409);
        // The editor must go before the job it shows, and the job must stop being current before
        // it is deleted, or the current pointer would dangle.
        editor.reset();
        TJobSet* job = CurrentJob();
        SetCurrentJob(nullptr);
        delete job;
        features.Set(swCustomSplit, false);
        ReplaceFeatures(features);
    }
}

// The label is 11000 by 10000, small enough for single digits to be refused: nine rows would be
// 10000 / 9 = 1111.11 high, the figure in the message, and four columns would be 2750 wide.
TEST_F(BuildEditorTest, CustomSplitRefusals)
{
    open(11000, 10000);
    struct Case {
        // A pointer to member lets the table name the edit box to use before any particular editor
        // is involved.
        QLineEdit* TfrmBuild::*box;
        QString key;
        QString message;
    };
    for (const Case& c : {Case{&TfrmBuild::edDown, "9", "Too many rows. H=4 (1111.11), Rows=9."},
                          Case{&TfrmBuild::edAcross, "4", "The resulting columns will be too narrow"}}) {
        QLineEdit* box = editor.get()->*c.box;
        prompts.clear();
        box->setFocus();
        // Selecting the text makes the typed digit replace the 1. Without it the box would hold
        // two digits and a different count would be tested.
        box->selectAll();
        QTest::keyClicks(box, c.key);
        // Must be fatal, because the next line reads the first prompt. No Enter key is sent, so
        // the refusal has to come from the typing itself.
        ASSERT_EQ(prompts.size(), 1) << c.key.toStdString();
        EXPECT_EQ(prompts[0], c.message);
        // A refusal undoes everything: the box returns to 1 and the list stays at one by one.
        EXPECT_EQ(box->text(), QStringLiteral("1"));
        EXPECT_EQ(list().SplitAcross(), 1);
        EXPECT_EQ(list().SplitDown(), 1);
    }
    // An accepted count changes the list in the job.
    editor->edDown->selectAll();
    // Two rows of 10000 / 2 = 5000 pass where nine did not.
    QTest::keyClicks(editor->edDown, QStringLiteral("2"));
    EXPECT_EQ(list().SplitDown(), 2);
    // Splitting also has to create a counter for the new row, not just store the number in the
    // list.
    EXPECT_NE(CurrentJob()->CounterSet->GetCounterByUserName(QStringLiteral("Build 1 Row 2")), nullptr);
}

TEST_F(BuildEditorTest, SplitAndFieldPanelClicks)
{
    open(50000, 30000);
    EXPECT_FALSE(editor->pnlListSelect->isVisibleTo(editor.get())) << "one list";
    EXPECT_FALSE(editor->pnlFieldSelector->isVisibleTo(editor.get())) << "1 x 1";
    EXPECT_TRUE(button(QStringLiteral("Button11"))->isChecked());

    TSplitSpeedButton* twoRows = button(QStringLiteral("Button21"));
    ASSERT_NE(twoRows, nullptr);
    QTest::mouseClick(twoRows, Qt::LeftButton);
    EXPECT_EQ(list().SplitDown(), 2);
    // The pressed preset shows it: its glyph stays plain, its frame does not.
    twoRows = button(QStringLiteral("Button21"));
    ASSERT_TRUE(twoRows && twoRows->isChecked());
    const QColor highlight = twoRows->palette().color(QPalette::Highlight);
    // Samples one pixel near the left edge at half height, where the frame is drawn, away from the
    // glyph in the middle.
    EXPECT_EQ(twoRows->grab().toImage().pixelColor(1, twoRows->height() / 2), highlight);
    EXPECT_NE(button(QStringLiteral("Button11"))->grab().toImage().pixelColor(1, twoRows->height() / 2), highlight);
    EXPECT_NE(CurrentJob()->CounterSet->GetCounterByUserName(QStringLiteral("Build 1 Row 2")), nullptr);
    ASSERT_TRUE(editor->pnlFieldSelector->isVisibleTo(editor.get()));
    ASSERT_EQ(editor->FieldPanels().size(), 2u);

    // The panel is found by its position, not by its place in the vector. VertPos counts from 1,
    // while the split index counts from 0, so row 2 is split 1 in the checks below.
    TFieldPanel* second = nullptr;
    for (TFieldPanel* p : editor->FieldPanels())
        if (p->VertPos == 2)
            second = p;
    ASSERT_NE(second, nullptr);
    QTest::mouseClick(second, Qt::LeftButton);
    // Comparing the whole list also proves that one click sends exactly one notification.
    EXPECT_EQ(fieldChanges, QStringList{"1,0,0"});
    EXPECT_EQ(focusWheel, 1);
    EXPECT_EQ(editor->CurrentSplitIndex(), 1);
    for (TFieldPanel* p : editor->FieldPanels())
        EXPECT_EQ(p->Selected(), p->VertPos == 2);
    EXPECT_EQ(editor->CurrentCounter()->UserName(), QStringLiteral("Build 1 Row 2"));

    // The selection must survive a rebuild. The loop fetches the panels again, since those from
    // before may have been replaced.
    editor->RebuildFieldPad();
    EXPECT_EQ(editor->SelectedFieldIndex(), 1);
    for (TFieldPanel* p : editor->FieldPanels())
        EXPECT_EQ(p->Selected(), p->VertPos == 2) << "after a rebuild";
    EXPECT_TRUE(editor->faDataEntry->isVisibleTo(editor.get()));
    EXPECT_EQ(editor->faDataEntry->ArrowColour(),
              plat::RGB(editor->getBuildColour(1).red(), editor->getBuildColour(1).green(),
                        editor->getBuildColour(1).blue()));
    SaveShot(*editor, QStringLiteral("editing-build-one-list.png"));
}

TEST_F(BuildEditorTest, NoLabelInsideTheCutTemplateDrawsNoPanels)
{
    // The cut template runs from 10000 to 60000, so moving the label's left edge to 150000 puts it
    // wholly outside. The split must still reach the list, but there is nothing to draw panels for
    // and the pad stays hidden.
    open(50000, 30000);
    // The list's only label now lies outside every cut template.
    CurrentJob()->GetUserTemplateListset()->getUTL(0)->GetUserTemplate(0)->SetmuLeft(150000);
    QTest::mouseClick(button(QStringLiteral("Button21")), Qt::LeftButton);
    EXPECT_EQ(list().SplitDown(), 2);
    EXPECT_TRUE(editor->FieldPanels().empty());
    EXPECT_FALSE(editor->pnlFieldSelector->isVisibleTo(editor.get()));
}

TEST_F(BuildEditorTest, TwoListsShowTheSelector)
{
    open(45000, 30000, {{"List1", 10000, 45000}, {"List2", 60000, 45000}});
    EXPECT_TRUE(editor->pnlListSelect->isVisibleTo(editor.get()));
    ASSERT_EQ(editor->ListPanels().size(), 2u);
    TListPanel* secondList = nullptr;
    for (TListPanel* p : editor->ListPanels()) {
        // The first list is the selected one before any click.
        EXPECT_EQ(p->Selected(), p->ListIndex == 0);
        if (p->ListIndex == 1)
            secondList = p;
    }
    ASSERT_NE(secondList, nullptr);
    QTest::mouseClick(secondList, Qt::LeftButton);
    EXPECT_EQ(editor->CurrentListIndex(), 1);
    QTest::mouseClick(button(QStringLiteral("Button12")), Qt::LeftButton);
    EXPECT_EQ(CurrentListDataList().GetItem(1)->SplitAcross(), 2);
    EXPECT_EQ(CurrentListDataList().GetItem(0)->SplitAcross(), 1) << "only the current list";
    SaveShot(*editor, QStringLiteral("editing-build-two-lists.png"));
}

} // namespace

namespace {

TEST_F(BuildEditorTest, SplitChooserCollapsesAndExpands)
{
    open(50000, 30000);
    // The field pad is hidden at one by one, so a split is needed before its movement can be
    // measured.
    QTest::mouseClick(button(QStringLiteral("Button21")), Qt::LeftButton);
    ASSERT_TRUE(editor->pnlFieldSelector->isVisibleTo(editor.get()));
    SaveShot(*editor, QStringLiteral("editing-build-splits-expanded.png"));
    const int expanded = editor->pnlSplitParent->height();
    const int outerTop = editor->pnlFieldOuter->y();
    const int arrowTop = editor->faDataEntry->y();
    const int padHeight = editor->pnlFieldSelector->height();

    QTest::mouseClick(editor->arrSplits, Qt::LeftButton);
    EXPECT_TRUE(editor->SplitsCollapsed());
    // While collapsed, the tag keeps the full height, which is what expanding has to restore.
    EXPECT_EQ(editor->SplitsTag(), expanded);
    EXPECT_EQ(editor->pnlSplitParent->height(), editor->lblSplits->height());
    // This is negative when collapsing. Going from 120 to a title of 20 gives -100, and a section
    // at 300 should then be at 200.
    const int change = editor->pnlSplitParent->height() - expanded;
    EXPECT_EQ(editor->pnlFieldOuter->y(), outerTop + change) << "the sections below move up";
    EXPECT_EQ(editor->faDataEntry->y(), arrowTop + change) << "the arrow stays beside its row";
    EXPECT_EQ(editor->pnlFieldSelector->height(), padHeight) << "the pad moves, it is not resized";
    for (TSplitSpeedButton* b : editor->SplitButtons())
        EXPECT_FALSE(b->isVisibleTo(editor.get())) << "out of the keyboard's reach";
    EXPECT_FALSE(editor->edDown->isVisibleTo(editor.get()));
    EXPECT_EQ(editor->arrSplits->arrowType(), Qt::DownArrow);
    SaveShot(*editor, QStringLiteral("editing-build-splits-collapsed.png"));

    // A rebuild keeps it collapsed; a click on the title expands it.
    editor->RebuildSplitButtons();
    EXPECT_TRUE(editor->SplitsCollapsed());
    EXPECT_EQ(editor->pnlSplitParent->height(), editor->lblSplits->height());
    QTest::mouseClick(editor->lblSplits, Qt::LeftButton);
    EXPECT_FALSE(editor->SplitsCollapsed());
    EXPECT_EQ(editor->pnlSplitParent->height(), expanded);
    EXPECT_EQ(editor->pnlFieldOuter->y(), outerTop);
    EXPECT_EQ(editor->faDataEntry->y(), arrowTop);
    EXPECT_TRUE(editor->edDown->isVisibleTo(editor.get()));

    // The keyboard reaches the collapse button.
    editor->arrSplits->setFocus();
    // Space presses a focused button in Qt, so two presses collapse the chooser and expand it
    // again.
    QTest::keyClick(editor->arrSplits, Qt::Key_Space);
    EXPECT_TRUE(editor->SplitsCollapsed());
    QTest::keyClick(editor->arrSplits, Qt::Key_Space);
    EXPECT_FALSE(editor->SplitsCollapsed());

    // Adding a build always shows the chooser.
    QTest::mouseClick(editor->arrSplits, Qt::LeftButton);
    // Without a collapsed start, the check after AddBuild() would pass even if it did nothing.
    ASSERT_TRUE(editor->SplitsCollapsed());
    editor->AddBuild();
    EXPECT_FALSE(editor->SplitsCollapsed());
    EXPECT_EQ(editor->arrSplits->arrowType(), Qt::UpArrow);
}

TEST_F(BuildEditorTest, SectionsLieOneUnderTheOther)
{
    for (bool twoLists : {false, true}) {
        if (twoLists)
            open(45000, 30000, {{"List1", 10000, 45000}, {"List2", 60000, 45000}});
        else
            open(50000, 30000);
        std::vector<QWidget*> shown;
        // Listed from top to bottom, the order the loop below relies on. The casts give all
        // entries one pointer type, which a braced list in a range loop needs.
        for (QWidget* w : {editor->pnlBuildTools, static_cast<QWidget*>(editor->fFieldInfoLabel), editor->pnlJobHeader,
                           editor->pnlListSelect, static_cast<QWidget*>(editor->bvListSpace), editor->pnlSplitParent,
                           static_cast<QWidget*>(editor->bvSplitSpacer), editor->pnlFieldOuter})
            if (w->isVisibleTo(editor.get()))
                shown.push_back(w);
        // Gaps are allowed between neighbouring sections, overlaps are not.
        for (size_t i = 1; i < shown.size(); ++i)
            EXPECT_GE(shown[i]->y(), shown[i - 1]->y() + shown[i - 1]->height()) << twoLists << " section " << i;
        EXPECT_EQ(shown.back()->y() + shown.back()->height(), editor->pnlClientLarge->height());
        // Without a header the list selector takes the header's place.
        EXPECT_FALSE(editor->pnlJobHeader->isVisibleTo(editor.get()));
        // A hidden header must take up no height, so both panels report the same top.
        EXPECT_EQ(editor->pnlListSelect->y(), editor->pnlJobHeader->y());
        EXPECT_EQ(editor->faListSel->isVisibleTo(editor.get()), twoLists);
        EXPECT_EQ(editor->faListSel->parentWidget(), editor->bvListSpace);
    }
}

TEST_F(BuildEditorTest, ListPanelsAndFieldPadFollowResizes)
{
    open(45000, 30000, {{"List1", 10000, 45000}, {"List2", 60000, 45000}});
    QTest::mouseClick(button(QStringLiteral("Button21")), Qt::LeftButton);
    // Taken before the resize, as the horizontal factor is the new width divided by this one.
    const int selectorWidth = editor->pnlListSelector->width();
    editor->resize(620, 720);
    QApplication::processEvents();
    const double h = double(editor->pnlListSelector->width()) / selectorWidth;
    ASSERT_GT(h, 1.0);
    ASSERT_EQ(editor->ListPanels().size(), 2u);
    for (TListPanel* p : editor->ListPanels()) {
        // Positions scale from the original value and are cut, not rounded: 15 at a factor of 1.5
        // becomes 22. Widths follow the same rule but never drop below MinWidth.
        EXPECT_EQ(p->x(), int(std::trunc(p->OriginalLeft() * h))) << p->ListIndex;
        EXPECT_EQ(p->width(), std::max(p->MinWidth, int(std::trunc(h * p->OriginalWidth()))));
        EXPECT_EQ(p->y(), p->OriginalTop()) << "vertical factor 1";
    }

    // The pad grows with its frame; the panels keep their widths and take its height.
    std::vector<TFieldPanel*> panels = editor->FieldPanels();
    ASSERT_EQ(panels.size(), 2u);
    // Two rows share the pad, so the vertical factor is its height over twice one panel's original
    // height. Panels 40 high in a pad of 100 give 1.25, so each becomes 50. The checks allow two
    // pixels for rounding.
    const double v = double(editor->pnlFieldSelector->height()) / (panels[0]->OriginalHeight() * 2);
    for (TFieldPanel* p : panels) {
        EXPECT_EQ(p->width(), p->OriginalWidth());
        EXPECT_NEAR(p->height(), p->OriginalHeight() * v, 2.0);
        EXPECT_NEAR(p->y(), p->OriginalTop() * v, 2.0);
    }
    EXPECT_GT(v, 1.0);
    EXPECT_LE(editor->pnlFieldSelector->height(), editor->pnlFieldOuter->height());
}

TEST_F(BuildEditorTest, ToolRowActions)
{
    open(50000, 30000);
    // Font: the dialog's choice goes to the current field and its info line.
    SetFieldFontDialog([](QWidget*, plat::Font& font) {
        font.Name = QStringLiteral("Times New Roman");
        font.SetSize(16);
        return true;
    });
    editor->actSetFont->trigger();
    // The replacement dialog is global, so it is removed before it can affect other tests.
    SetFieldFontDialog(nullptr);
    ASSERT_NE(editor->CurrentField(), nullptr);
    EXPECT_EQ(editor->CurrentField()->GetFont().Name, QStringLiteral("Times New Roman"));
    EXPECT_TRUE(editor->fFieldInfoLabel->text().contains(QStringLiteral("= Times New Roman 16pt")))
        << editor->fFieldInfoLabel->text().toStdString();
    EXPECT_FALSE(editor->actAutosize->isChecked());

    // Print: nothing to print yet, then the host's print request.
    int printed = 0;
    editor->OnPrintJob = [&](TfrmBaseBuildSettings*) { ++printed; };
    QTest::mouseClick(editor->btnPrint, Qt::LeftButton);
    EXPECT_EQ(prompts, QStringList{"There is nothing to print. Please add some data & try again"});
    EXPECT_EQ(headers, QStringList{"Vuzer Ovodirod"});
    // One wheel with one cog is enough data to print. The first click must be refused and the
    // second accepted, so the final count of 1 covers both.
    CurrentJob()->CounterSet->GetCounterByUserName(QStringLiteral("Build 1"))->MakeNewWheel(QStringLiteral("W"))->Cogs =
        {QStringLiteral("A1")};
    QTest::mouseClick(editor->btnPrint, Qt::LeftButton);
    EXPECT_EQ(printed, 1);

    // Help: the tutorial menu when its file is there, else a note.
    prompts.clear();
    editor->actHelp->trigger();
    EXPECT_EQ(prompts, QStringList{"Video help not currently available for this topic"});
    const QString folder = QDir(GetDataFolder()).filePath(QStringLiteral("Video"));
    QDir().mkpath(folder);
    const QString menu = QDir(folder).filePath(QStringLiteral("DavivUredozer.xml"));
    {
        // The inner block closes the file, so its content is written out before the help action
        // looks for it.
        QFile f(menu);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<menu/>");
    }
    editor->actHelp->trigger();
    // Removed again because the first half of this check needs the menu file to be absent.
    QFile::remove(menu);
    EXPECT_TRUE(shell.calls.contains("ShowVideo(" + menu + ")")) << shell.calls.join(' ').toStdString();
    EXPECT_EQ(FindVideoMenuFile(QStringLiteral("../DavivUredozer")), QString()) << "a bare name only";
}

} // namespace
