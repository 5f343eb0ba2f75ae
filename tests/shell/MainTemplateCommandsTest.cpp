// The main window's Template menu driven through its actions on a template
// of six cut templates (two rows of three): selecting all, refresh before
// and after the first save, re-gridding with its refusals and its cancel,
// and the tool windows' refusals and placement.
#include "tests/shell/ShellTestSupport.h"

#include "document/JobSet.h"
#include "document/TmpSet.h"
#include "document/LabSet.h"
#include "editing/EdObj.h"
#include "editing/FormSELECT.h"
#include "editing/NewLabSize.h"
#include "editing/TempDetails.h"
#include "editing/MakeTemp.h"
#include "editing/TLISTMAN.h"
#include "foundation/Features.h"
#include "foundation/FileUtil.h"
#include "platform/rtl/Ansi.h"
#include "shell/MainJobCommands.h"
#include "document/PrePrint.h"
#include "editing/LabMan.h"
#include "shell/MainTemplateCommands.h"
#include "tests/support/ModalSupport.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QScrollArea>
#include <QStatusBar>
#include <QTest>
#include <algorithm>
#include <tuple>

using namespace shelltest;

namespace {

// Whole grids are compared as vectors of this struct, which is why equality is defaulted. Values
// are thousandths of a millimetre (the 210000 x 297000 page is 210 x 297 mm), and brace lists rely
// on the field order left, top, width, height.
struct TCutRect {
    int32_t l, t, w, h;
    bool operator==(const TCutRect&) const = default;
};

// Each test starts in template mode on a page of six cut templates and drives the commands through
// their actions. The messages a command shows collect in prompts, and replies to its questions are
// queued in answers beforehand.
class TemplateCommands : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SetFeatures(TFeatureSet{swTemplateEdit}, fmAdd);
        InstallMainJobCommands(*main);
        TJobSet* job = CurrentJob();
        job->MakeNewTemplate(210000, 297000);
        // Three columns at a pitch of 60000 and two rows at a pitch of 40000, with gaps of 10000
        // between the 50000 x 30000 pieces. Tests rely on the creation order: 0 to 2 is the top
        // row, 3 to 5 the bottom one, so index 4 sits at 70000, 50000.
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c)
                job->TemplateSet->MakeCutTemplate(10000 + c * 60000, 10000 + r * 40000, 50000, 30000);
        main->SetTemplateMode(true);
        main->UpdateMenus();
        ASSERT_TRUE(WaitForRedraw());
    }
    TCutTemplateList* cuts() const { return CurrentJob()->TemplateSet->GetCutTemplateList(); }
    // Takes a snapshot of positions and sizes that does not depend on list order, so a command may
    // put cut templates back in another order and still compare equal.
    std::vector<TCutRect> cutRects() const
    {
        std::vector<TCutRect> r;
        for (int i = 0; i < cuts()->Count(); ++i) {
            TBrick* b = cuts()->GetBrick(i);
            r.push_back({b->muLeft(), b->muTop(), b->GetmuWidth(), b->GetmuHeight()});
        }
        // Sorts by top, then left, which is reading order: 70000, 10000 comes before 10000, 50000.
        // Expected lists in the tests must be written in this order.
        std::sort(r.begin(), r.end(), [](const TCutRect& a, const TCutRect& b) {
            return std::tie(a.t, a.l) < std::tie(b.t, b.l);
        });
        return r;
    }
    // Replaces the selection with the cut templates at these list positions. The selection is
    // cleared first, so each ChangeStatus adds its brick, and the menus are updated because run()
    // insists on an enabled action.
    void select(std::initializer_list<int> indexes)
    {
        TSelectedBricks* sel = main->SelectedBricks();
        sel->Clear();
        for (int i : indexes)
            sel->ChangeStatus({cuts()->GetBrick(i), nullptr});
        main->UpdateMenus();
    }
    // Triggering a disabled action does nothing in Qt, so the check turns that into a visible
    // failure. The trigger is synchronous: a handler for a modal window must be armed before this
    // call. A failed assertion leaves this helper but not the calling test.
    void run(const char* action)
    {
        QAction* a = main->Action(QLatin1String(action));
        ASSERT_TRUE(a->isEnabled()) << action;
        a->trigger();
    }
};

TEST_F(TemplateCommands, SelectAllCutTemplatesTogglesTheWholeSelection)
{
    QAction* selectAll = main->Action(QStringLiteral("actTempCutSelAll"));
    // Starting from a partial selection shows that the first run completes it instead of clearing
    // it.
    select({1});
    // With one of six selected the first run gives 6, the second finds all selected and gives 0,
    // the third gives 6 again. The check mark must follow each time.
    const struct {
        int selected;
        bool checked;
    } steps[] = {{6, true}, {0, false}, {6, true}};
    for (const auto& s : steps) {
        run("actTempCutSelAll");
        EXPECT_EQ(main->SelectedBricks()->GetCount(), s.selected);
        EXPECT_EQ(selectAll->isChecked(), s.checked);
    }
    // Run by the main window's own executor (the start tiles' path) it
    // counts its state the same way.
    EXPECT_TRUE(main->ExecuteMainAction(QStringLiteral("actTempCutSelAll")));
    // The loop ended with all six selected, so this fourth run has to clear them.
    EXPECT_EQ(main->SelectedBricks()->GetCount(), 0);
}

TEST_F(TemplateCommands, RefreshBeforeTheFirstSaveChangesNothing)
{
    // Both forms count as never saved: an empty name, and the single space that a new template
    // carries when no folder is known.
    for (const char* name : {"", " "}) {
        SCOPED_TRACE(std::string("template file \"") + name + "\"");
        prompts.clear();
        main->SetTemplateFullFileName(QLatin1String(name));
        CurrentJob()->SetTemplateSetAltered(true);
        const std::vector<TCutRect> before = cutRects();
        run("actTempRefresh");
        ASSERT_EQ(prompts.size(), 1);
        EXPECT_TRUE(prompts[0].startsWith(QStringLiteral("Please save this template at least once before using "
                                                         "Refresh.")));
        EXPECT_EQ(cutRects(), before);
        // The flag set above must survive, since a save or a reload would have cleared it.
        EXPECT_TRUE(CurrentJob()->TemplateSetAltered());
        EXPECT_EQ(main->TemplateFullFileName(), QLatin1String(name));
        EXPECT_TRUE(main->GetTemplateMode());
    }
}

// Refresh is checked from both sides: the page must look as it did with the unsaved edit, and a
// separate job set reads the file to show that the edit went through the disk. The second half
// repeats this with a save that is refused.
TEST_F(TemplateCommands, RefreshSavesThenReloadsTheTemplate)
{
    const QString file = QDir(qvtest::sandboxDir()).filePath(QStringLiteral("refresh/grid.qzt"));
    QDir().mkpath(QFileInfo(file).path());
    // A file left by an earlier run would satisfy the existence check below without any save.
    QFile::remove(file);
    TTemplateSet* ts = CurrentJob()->TemplateSet;
    ts->SetApplication(QStringLiteral("Cable Labelling"));
    ts->SetTemplateName(QStringLiteral("grid"));
    ts->SetQzPartNum(QStringLiteral("QZ-1"));
    main->ShowJobDetails();
    main->SetTemplateFullFileName(file);
    // The seventh piece starts at 200000, well below the grid, whose bottom row ends at 50000 +
    // 30000 = 80000.
    CurrentJob()->TemplateSet->MakeCutTemplate(10000, 200000, 50000, 30000); // an edit not saved yet
    CurrentJob()->SetTemplateSetAltered(true);
    const std::vector<TCutRect> edited = cutRects();
    run("actTempRefresh");
    ASSERT_TRUE(QFileInfo::exists(file)) << prompts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(cutRects(), edited) << "the reloaded template holds the edit";
    EXPECT_FALSE(CurrentJob()->TemplateSetAltered());
    EXPECT_TRUE(main->GetTemplateMode());
    EXPECT_TRUE(main->ScrollBoxGraphicMenu->isHidden());
    TJobSet back(nullptr);
    ASSERT_TRUE(back.LoadTemplateSet(file));
    EXPECT_EQ(back.TemplateSet->GetCutTemplateList()->Count(), 7);

    // A save that is refused (a fine adjustment pending) reloads nothing:
    // the edit stays on the page.
    prompts.clear();
    // The set is fetched from the job again rather than through ts, because a reload can replace
    // the object. This eighth piece must stay on the page while the file keeps its seven.
    CurrentJob()->TemplateSet->MakeCutTemplate(70000, 200000, 50000, 30000);
    // A shift other than zero is what counts as a pending fine adjustment and makes the save
    // refuse.
    CurrentJob()->TemplateSet->FTemplatemuLeftShift = 300;
    const std::vector<TCutRect> unsaved = cutRects();
    run("actTempRefresh");
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].startsWith(QStringLiteral("Cannot save template fine adjustments"))) << prompts[0].toStdString();
    EXPECT_EQ(cutRects(), unsaved);
    ASSERT_TRUE(back.LoadTemplateSet(file));
    EXPECT_EQ(back.TemplateSet->GetCutTemplateList()->Count(), 7);
}

TEST_F(TemplateCommands, RegridRefusesWhatIsNoGrid)
{
    const std::vector<TCutRect> before = cutRects();
    // Positions 0, 1 and 3 fill three corners of a two by two block and lack 4. Positions 0 and 4
    // are two opposite corners of it. Neither fills its rows and columns completely.
    const struct {
        const char* name;
        std::vector<int> selected;
        QString message;
    } cases[] = {
        {"an L shape", {0, 1, 3}, QStringLiteral("Selected items are not in a grid.")},
        {"a diagonal", {0, 4}, QStringLiteral("Selected items are not in a grid.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        // The selection is built here by hand because select() takes a brace list and the cases
        // hold vectors.
        TSelectedBricks* sel = main->SelectedBricks();
        sel->Clear();
        for (int i : c.selected)
            sel->ChangeStatus({cuts()->GetBrick(i), nullptr});
        main->UpdateMenus();
        run("actTempEditSel");
        ASSERT_EQ(prompts.size(), 1);
        EXPECT_EQ(prompts[0], c.message);
        EXPECT_EQ(cutRects(), before);
        // A refusal leaves the selection in place as well, so the user can correct it.
        EXPECT_EQ(sel->GetCount(), int(c.selected.size()));
    }
    // A user template first: the selection must be of cut templates.
    prompts.clear();
    // The user template lies inside the first cut template, which spans 10000 to 60000 across and
    // 10000 to 40000 down.
    TBrick* user = CurrentJob()->TemplateSet->MakeUserTemplate(12000, 12000, 20000, 10000, 0, QStringLiteral("List1"));
    // Order matters here: the user template becomes the first selected item and the cut template
    // is added after it.
    main->SelectedBricks()->Replacewith({user, nullptr});
    main->SelectedBricks()->ChangeStatus({cuts()->GetBrick(0), nullptr});
    main->UpdateMenus();
    run("actTempEditSel");
    EXPECT_EQ(prompts, QStringList{QStringLiteral("Select Cut Templates to edit.")});
}

// The command removes the selected cut templates and the user templates before its editor opens,
// so Cancel has to rebuild the cut templates, including the label bound to one of them. The user
// templates stay deleted, as the question warned.
TEST_F(TemplateCommands, RegridCancelledPutsTheCutTemplatesBackWithoutTheirUserTemplates)
{
    TTemplateSet* ts = CurrentJob()->TemplateSet;
    ts->MakeUserTemplate(12000, 12000, 20000, 10000, 0, QStringLiteral("List1"));
    ASSERT_TRUE(ts->UserTemplateExists());
    // The label goes on position 4, which is among the selected four, so its binding has to
    // survive the removal and return.
    TLabelDefinition* label = ts->MakePrePrintLabelDefinition(50000, 30000, QStringLiteral("PrePrint"));
    static_cast<TTemplateBrick*>(cuts()->GetBrick(4))->SetLabelDefinition(label);
    const std::vector<TCutRect> before = cutRects();
    select({0, 1, 3, 4}); // the left two columns
    answers = {plat::mrOk}; // "&Yes"
    QString left, across, hpitch;
    int tab = -1;
    // Armed before the command, because run() does not come back until the window closes. The
    // values are copied out for checking afterwards; a tab of -1 and empty texts would show that
    // the window never opened.
    qvtest::WhenModal<TformMakeCT>([&](TformMakeCT& d) {
        left = d.EditLEFTMARGIN->text();
        across = d.EditLabelsAcross->text();
        hpitch = d.EditHPITCH->text();
        tab = d.TabControl->currentIndex();
        // Taken off the page while the editor is open.
        EXPECT_EQ(cuts()->Count(), 2);
        d.btnCancel->click();
    });
    run("actTempEditSel");
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].startsWith(QStringLiteral("This operation will delete all the User Templates")));
    EXPECT_EQ(tab, 1);
    // The editor must describe the selected part, not the whole page: left margin 10000, two
    // columns, and a pitch of 70000 - 10000 = 60000. EditFieldText builds the expected texts, so
    // the test does not fix their number format itself.
    EXPECT_EQ(left, TTemplateListParams::EditFieldText(10000));
    EXPECT_EQ(across, QStringLiteral("2"));
    EXPECT_EQ(hpitch, TTemplateListParams::EditFieldText(60000));
    EXPECT_EQ(cutRects(), before);
    EXPECT_FALSE(ts->UserTemplateExists());
    int labelled = 0;
    // The cut template is looked up by its label and then checked by position, since its place in
    // the list may have changed.
    for (int i = 0; i < cuts()->Count(); ++i) {
        auto* b = static_cast<TTemplateBrick*>(cuts()->GetBrick(i));
        if (b->LabelDefinition() == label) {
            ++labelled;
            EXPECT_EQ(b->muLeft(), 70000);
            EXPECT_EQ(b->muTop(), 50000);
        }
    }
    EXPECT_EQ(labelled, 1) << "the pre-print label comes back with its cut template";
}

TEST_F(TemplateCommands, RegridTakesTheEditorsGrid)
{
    select({0, 1, 2, 3, 4, 5});
    qvtest::WhenModal<TformMakeCT>([&](TformMakeCT& d) {
        // Real key presses replace the old 3, and Tab leaves the field so that the editor takes
        // the value before its problem text is read.
        d.EditLabelsAcross->setFocus();
        d.EditLabelsAcross->selectAll();
        QTest::keyClicks(d.EditLabelsAcross, QStringLiteral("2"));
        QTest::keyClick(d.EditLabelsAcross, Qt::Key_Tab);
        EXPECT_EQ(d.Problem(), QString());
        d.grab().save(QStringLiteral(QV_BIN_DIR "/shell-regrid-cut-templates.png"));
        QTest::mouseClick(d.btnOk, Qt::LeftButton);
    });
    run("actTempEditSel");
    // Two columns instead of three, with margins, pitches and both rows kept: lefts are 10000 and
    // 10000 + 60000 = 70000, tops 10000 and 10000 + 40000 = 50000. Six pieces become four.
    const std::vector<TCutRect> expected = {{10000, 10000, 50000, 30000}, {70000, 10000, 50000, 30000},
                                         {10000, 50000, 50000, 30000}, {70000, 50000, 50000, 30000}};
    EXPECT_EQ(cutRects(), expected);
    EXPECT_TRUE(CurrentJob()->TemplateSetAltered());
}

TEST_F(TemplateCommands, ConfigurationsRefusedWhileAFineAdjustmentIsPending)
{
    // No modal handler is armed in this test, as the refusal has to come before any window opens.
    CurrentJob()->TemplateSet->FTemplatemuTopShift = 500;
    run("actTempConfigManager");
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].startsWith(QStringLiteral("Cannot create multiple configurations with temporary fine "
                                                     "adjustmets pending.")));
}

TEST_F(TemplateCommands, TemplateListManagerOpensLeftOfTheMainWindowOnce)
{
    CurrentJob()->TemplateSet->MakeUserTemplate(12000, 12000, 20000, 10000, 0, QStringLiteral("List1"));
    main->move(700, 100);
    main->UpdateMenus();
    // The accessor hands out a window that can already have been shown and placed. Hiding it and
    // removing the qvPlaced property (an invalid QVariant does that in Qt) makes the next showing
    // count as the first.
    TFormTLISTMAN* w = FormTLISTMAN();
    w->hide();
    w->setProperty("qvPlaced", QVariant());
    run("actTempListMan");
    ASSERT_TRUE(w->isVisible());
    const QRect m = main->frameGeometry();
    // The tool window ends where the main window begins, but does not go past the left screen
    // edge. With the main frame at 700, a frame 300 wide lands at 400 and one 800 wide at 0.
    EXPECT_EQ(w->frameGeometry().left(), std::max(0, m.left() - w->frameGeometry().width()));
    EXPECT_EQ(w->frameGeometry().top(), m.top() + w->frameGeometry().height());
    // Moved by the user, it stays where it was put.
    w->move(5, 6);
    // Hidden first, so that the second run really shows it again and would place it anew if the
    // earlier placement were not remembered.
    w->hide();
    run("actTempListMan");
    EXPECT_EQ(w->pos(), QPoint(5, 6));
    w->hide();
}

// The label goes through its whole life: made in the size of the selected piece, chosen from a
// list for two pieces, then saved and read back with both bindings.
TEST_F(TemplateCommands, PrePrintLabelMadeAppliedAndKeptInTheTemplateFile)
{
    select({0});
    QString width;
    qvtest::WhenModal<TFormNEWLABSIZE>([&](TFormNEWLABSIZE& d) {
        width = d.EditWIDTH->text();
        QTest::mouseClick(d.btnOk, Qt::LeftButton);
    });
    run("actTempCreatePPLabel");
    EXPECT_EQ(width, TTemplateListParams::EditFieldText(50000)) << "the first selected item's size";
    EXPECT_EQ(prompts, QStringList{QStringLiteral("New Label def Width =50000 Height =30000")});
    TTemplateSet* ts = CurrentJob()->TemplateSet;
    QStringList names;
    ts->GetPrePrintLabelDefinitionNameS(names);
    ASSERT_EQ(names.size(), 1);
    TLabelDefinition* made = ts->GetPrePrintLabelDefinitionBYUserName(names[0]);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->muWidth, 50000);

    // A second one; the label definition editor's current label is the
    // first, and that is what the list starts on.
    ts->MakePrePrintLabelDefinition(20000, 10000, QStringLiteral("Other"));
    // The choice list takes its starting entry from this window, so the window has to exist until
    // the apply command has run; it is freed right after.
    FormLabMan()->SetCurrentLabel(made);
    // Two of six are selected, and the third is checked below to have no label, so applying must
    // not spread beyond the selection.
    select({0, 1});
    QString caption, current;
    int offered = 0;
    qvtest::WhenModal<TFormSELECT>([&](TFormSELECT& d) {
        caption = d.windowTitle();
        current = d.cmbCounterNames->currentText();
        offered = d.cmbCounterNames->count();
        d.grab().save(QStringLiteral(QV_BIN_DIR "/shell-apply-preprint-label.png"));
        QTest::mouseClick(d.btnOK, Qt::LeftButton);
    });
    run("actTempApplyLabel");
    FreeFormLabMan();
    EXPECT_EQ(caption, QStringLiteral("Pre print Labels."));
    EXPECT_EQ(current, names[0]);
    EXPECT_EQ(offered, 2);
    auto* first = static_cast<TTemplateBrick*>(cuts()->GetBrick(0));
    auto* second = static_cast<TTemplateBrick*>(cuts()->GetBrick(1));
    EXPECT_EQ(first->LabelDefinition(), made);
    EXPECT_EQ(second->LabelDefinition(), made);
    EXPECT_EQ(static_cast<TTemplateBrick*>(cuts()->GetBrick(2))->LabelDefinition(), nullptr);

    const QString file = QDir(qvtest::sandboxDir()).filePath(QStringLiteral("preprint.qzt"));
    ASSERT_TRUE(CurrentJob()->SaveTemplateSet(file));
    TJobSet back(nullptr);
    ASSERT_TRUE(back.LoadTemplateSet(file));
    TCutTemplateList* backCuts = back.TemplateSet->GetCutTemplateList();
    // Loading creates new label objects, so the bindings are compared by user name instead of by
    // pointer. Pieces without a label are skipped by the null test.
    int bound = 0;
    for (int i = 0; i < backCuts->Count(); ++i) {
        const TLabelDefinition* d = static_cast<TTemplateBrick*>(backCuts->GetBrick(i))->LabelDefinition();
        bound += d && d->UserName() == names[0];
    }
    EXPECT_EQ(bound, 2);
}

TEST_F(TemplateCommands, DetailsAndNewTemplateTakeWhatTheDetailsWindowSays)
{
    // Selecting all makes the typed text replace the old one, and Tab ends the editing as a user
    // would, so handlers that run on leaving a field take part.
    auto type = [](QLineEdit* e, const QString& text) {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Tab);
    };
    TTemplateSet* ts = CurrentJob()->TemplateSet;
    ts->SetApplication(QStringLiteral("Cable Labelling"));
    ts->SetTemplateName(QStringLiteral("grid"));
    ts->SetQzPartNum(QStringLiteral("QZ-1"));
    main->ShowJobDetails();
    // Both flags are cleared after the preparation, so finding them set later proves that the
    // details window's changes set them.
    CurrentJob()->SetAltered(false);
    CurrentJob()->SetTemplateSetAltered(false);
    QString shownApp;
    qvtest::WhenModal<TfrmTempDetails>([&](TfrmTempDetails& d) {
        shownApp = d.edApp->text();
        type(d.edTyp, QStringLiteral("grid two"));
        type(d.edRemarks, QStringLiteral("Use the white roll"));
        type(d.EditHeight, QStringLiteral("290"));
        QTest::mouseClick(d.btnOK, Qt::LeftButton);
    });
    run("actTempNotes");
    EXPECT_EQ(shownApp, QStringLiteral("Cable Labelling"));
    EXPECT_EQ(main->EditTyp1->text(), QStringLiteral("grid two"));
    // QLineEdit clears its modified mark when text is set by code, so the command has to set the
    // mark itself after filling the field.
    EXPECT_TRUE(main->EditTyp1->isModified());
    EXPECT_EQ(ts->FRemarks, QStringLiteral("Use the white roll"));
    // The field is in millimetres and the set holds thousandths: 290 becomes 290000.
    EXPECT_EQ(ts->GetPaperMuHeight(), 290000);
    EXPECT_TRUE(CurrentJob()->GetAltered());
    EXPECT_TRUE(CurrentJob()->TemplateSetAltered());
    EXPECT_TRUE(ts->FGuide.isEmpty()) << "only thermal jobs keep a guide";
    EXPECT_EQ(ts->FTYP, QStringLiteral("grid two"));

    // A new template (the old one not saved: the question answered No).
    main->SetTemplateFullFileName(QStringLiteral("/templates/old/grid.qzt"));
    // The changes above left the template altered, which is why New asks about saving first.
    answers = {plat::mrNo};
    qvtest::WhenModal<TfrmTempDetails>([&](TfrmTempDetails& d) {
        type(d.edTyp, QStringLiteral("fresh"));
        type(d.EditWidth, QStringLiteral("100"));
        type(d.EditHeight, QStringLiteral("150"));
        QTest::mouseClick(d.btnOK, Qt::LeftButton);
    });
    run("actTempNew");
    // New puts another template set into the job, so the earlier pointer must not be used from
    // here on.
    ts = CurrentJob()->TemplateSet;
    EXPECT_EQ(ts->GetPaperMuWidth(), 100000);
    EXPECT_EQ(ts->GetPaperMuHeight(), 150000);
    EXPECT_EQ(ts->FTYP, QStringLiteral("fresh"));
    EXPECT_EQ(ts->GetCutTemplateList()->Count(), 0);
    // The folder of the old file is kept and its name dropped, leaving a path that ends in a
    // slash.
    EXPECT_EQ(main->TemplateFullFileName(), QStringLiteral("/templates/old/"));
    EXPECT_EQ(main->EditTyp1->text(), QStringLiteral("fresh"));
    EXPECT_TRUE(main->GetTemplateMode());
}

TEST_F(TemplateCommands, ObjToTextWritesTheRecordsBesideTheFile)
{
    const QString job = CopyOfSampleJob(QStringLiteral("objtext/sample.qzj"));
    const QString tmpl = QDir(qvtest::sandboxDir()).filePath(QStringLiteral("objtext/grid.QZT"));
    ASSERT_TRUE(CurrentJob()->SaveTemplateSet(tmpl));
    // Unpacks a written text file and returns an empty string when it cannot be opened, parsed or
    // is not marked current. Callers therefore check for empty text before looking at the content.
    auto textOf = [](const QString& file) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        QByteArray content;
        bool current = false;
        if (!TLockedStream::ParseContainer(f.readAll(), uint16_t(DataFileKey()), content, current) || !current)
            return QString();
        return plat::FromAnsi(content);
    };
    // The last two numbers are how many objects start at the beginning of a line and how often the
    // sample text occurs. The template file holds one such object, and its list counts the six
    // pieces of the set-up.
    const struct {
        QString file;
        QString txt;
        const char* contains;
        int topLevel, contained;
    } cases[] = {
        {job, QDir(qvtest::sandboxDir()).filePath(QStringLiteral("objtext/sample.txt")), "TTemplateSet\r\n", 4, 1},
        {tmpl, QDir(qvtest::sandboxDir()).filePath(QStringLiteral("objtext/grid.txt")), "object TCutTemplateList\r\n    All_Count = 6\r\n", 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        QFile::remove(c.txt);
        // The hook supplies the file name in place of a user's choice. It refers to the table
        // entry, which outlives the loop.
        TemplateCommandHooks().ObjToTextFile = [&c] { return c.file; };
        ASSERT_TRUE(main->ExecuteMainAction(QStringLiteral("actDevObjToText")));
        const QString text = textOf(c.txt);
        ASSERT_FALSE(text.isEmpty());
        // The search needs a line break before the word, so an object on the very first line is
        // missed and added separately.
        EXPECT_EQ(text.count(QStringLiteral("\r\nobject ")) + (text.startsWith(QStringLiteral("object ")) ? 1 : 0),
                  c.topLevel);
        EXPECT_EQ(text.count(QLatin1String(c.contains)), c.contained) << text.left(400).toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral("end\r\n")));
    }
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join(QLatin1Char('|')).toStdString();
    // The path does not exist, yet the message is about the extension: the refusal goes by name,
    // whatever its letter case.
    TemplateCommandHooks().ObjToTextFile = [] { return QStringLiteral("/nowhere/notes.TXT"); };
    ASSERT_TRUE(main->ExecuteMainAction(QStringLiteral("actDevObjToText")));
    EXPECT_EQ(prompts, QStringList{QStringLiteral("Can't convert .txt files.")});
    TemplateCommandHooks() = TTemplateCommandHooks();
}

} // namespace

namespace {

// Types a file name into the platform's save dialog once it shows, and
// accepts it with Return.
void TypeIntoSaveDialog(const QString& name, QString* shownFolder = nullptr, QStringList* filters = nullptr)
{
    // This only arms the handler, so call it before the command that opens the dialog. Both output
    // pointers may be null; otherwise they must stay valid until the dialog has been handled.
    qvtest::WhenModal<QFileDialog>([name, shownFolder, filters](QFileDialog& d) {
        if (shownFolder)
            *shownFolder = d.directory().absolutePath();
        if (filters)
            *filters = d.nameFilters();
        // The field is found by the object name used in Qt's own file dialog; a native dialog has
        // no such child.
        auto* edit = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, name);
        QTest::keyClick(edit, Qt::Key_Return);
    });
}

} // namespace

// Ctrl+S on a template never saved asks for its name, as Save As does; no
// developer message, and no file of a blank name.
TEST_F(TemplateCommands, SavingANewTemplateAsksForItsName)
{
    main->SetTemplateFullFileName(QString());
    answers = {plat::mrNo}; // not saving the template of the set-up
    qvtest::WhenModal<TfrmTempDetails>([](TfrmTempDetails& d) {
        d.edApp->setText(QStringLiteral("Cable"));
        d.edTyp->setText(QStringLiteral("Wrap"));
        d.edOrd->setText(QStringLiteral("QZ-NEW"));
        QTest::mouseClick(d.btnOK, Qt::LeftButton);
    });
    run("actTempNew");
    // With no earlier folder to keep, the new template's file name is a single space, which Save
    // must treat as no name.
    ASSERT_EQ(main->TemplateFullFileName(), QStringLiteral(" "));
    CurrentJob()->TemplateSet->MakeCutTemplate(10000, 10000, 50000, 30000);
    CurrentJob()->SetTemplateSetAltered(true);
    prompts.clear();
    QString folder;
    TypeIntoSaveDialog(QStringLiteral("my-template"), &folder);
    ASSERT_EQ(main->Action(QStringLiteral("actFileSave"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    run("actFileSave");
    ASSERT_TRUE(WaitFor([] { return !QApplication::activeModalWidget(); }));
    for (const QString& p : prompts)
        EXPECT_FALSE(p.contains(QStringLiteral("fnTemplateSaveSuccessful"))) << p.toStdString();
    // The handler fills in the folder, so an empty one means it never ran, and the paths built
    // below would point elsewhere.
    ASSERT_FALSE(folder.isEmpty()) << "the save dialog was not shown";
    EXPECT_EQ(main->TemplateFullFileName(), folder + QStringLiteral("/my-template.qzt"));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/my-template.qzt")).isFile());
    // This is the file that would appear if the blank name were taken literally and given its
    // extension.
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/ .qzt")));
    TTemplateSet reread(nullptr);
    ASSERT_TRUE(reread.Load(folder + QStringLiteral("/my-template.qzt")));
    EXPECT_EQ(reread.FQzPartNum, QStringLiteral("QZ-NEW"));
}

// A name typed without extension gets the file kind's, so the open dialog
// lists the file.
TEST_F(TemplateCommands, SaveDialogsAddTheExtension)
{
    const QString folder = QDir(qvtest::sandboxDir()).filePath(QStringLiteral("save-dialogs"));
    QDir().mkpath(folder);
    struct Case {
        bool job;
        const char* typed;
        const char* written;
    };
    // The middle case already has its extension and must not get a second one.
    for (const Case c : {Case{true, "nu-job1", "nu-job1.qzj"}, Case{true, "rack.qzj", "rack.qzj"},
                         Case{false, "strip", "strip.qzt"}}) {
        SCOPED_TRACE(c.typed);
        // The name goes in as the proposal and comes back as the full path chosen.
        QString name = QStringLiteral("proposed");
        QStringList filters;
        TypeIntoSaveDialog(QLatin1String(c.typed), nullptr, &filters);
        const bool ok = c.job ? main->JobSaveDialog(folder, name) : main->TemplateSaveDialog(folder, name);
        ASSERT_TRUE(ok);
        EXPECT_EQ(name, QDir(folder).filePath(QLatin1String(c.written)));
        EXPECT_EQ(filters, QStringList{c.job ? QStringLiteral("Job files (*.qzj)") : QStringLiteral("Template files (*.qzt)")});
    }
    // The open dialog lists the same kind.
    QStringList openFilters;
    // Rejecting the dialog must make the open call return false; the filters are read before that.
    qvtest::WhenModal<QFileDialog>([&openFilters](QFileDialog& d) {
        openFilters = d.nameFilters();
        d.reject();
    });
    QString none;
    EXPECT_FALSE(main->TemplateOpenDialog(folder, none));
    EXPECT_EQ(openFilters, QStringList{QStringLiteral("Template files (*.qzt)")});
}
