// A panel document that cannot be laid out never ends the program: a job
// whose companion file holds one, opened in the main window and F6 pressed,
// opens the panel designer on the job's own template and says why, naming
// the companion; the job stays as it was. A companion of more builds than
// its job gives the job those builds. Favourites the window stored itself
// apply; one that cannot is told.
#include "tests/shell/PanelShellTest.h"
#include "tests/shell/PatchPanelJobSupport.h"

#include "designer/DesignBox.h"
#include "document/JobSet.h"
#include "editing/JobOptions.h"
#include "foundation/ui/Confirm.h"
#include "panels/dlgStringValue1.h"
#include "panels/frmPatchPanel1.h"
#include "panels/frmTerminalBlocks1.h"
#include "panels/model/Design_PanelStorage.h"
#include "panels/model/Designer_Labels.h"
#include "panels/model/Designer_Panel.h"

#include <QRegularExpression>
#include <QToolButton>
#include <QTreeWidget>

using namespace shelltest;

namespace {

// A file that cannot be opened reads as no bytes, so comparing the bytes before and after also
// catches a file that had content and then disappeared.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What the designers write beside a job: a copper panel of `builds` builds.
QString designOfBuilds(int builds)
{
    // The boxes are declared before the designers that hold pointers to them, so they are
    // destroyed after them.
    TDesignBox panelBox, stripBox;
    TPatchPanelDesigner panel(&panelBox, false);
    TPanelLabelDesigner strips(&panel, &stripBox, 50000, false);
    panel.SetStripHeightMu(9000);
    strips.SetStripHeightMu(9000);
    // Adds only the builds after the first, and the same ones in both designers: for 3 builds it
    // runs with b = 1 and 2, for 1 build not at all.
    for (int b = 1; b < builds; ++b) {
        panel.NewBuildConfig(b, 0, false);
        strips.NewBuildConfig(b, 0, false);
    }
    // One pair for each build, so 3 builds give three entries of {12, 0}; they are set before
    // AutoLayout, which lays the panel out with them.
    panel.SetDataLengths(TDataLengths(size_t(builds), std::array<int32_t, 2>{12, 0}));
    panel.AutoLayout();
    strips.AutoLayout();
    return plat::JsonValue(TPanelStorage::asJsonObject(panel, strips, unitMM, QString(), {savePanelConfig}))
        .toJsonString(plat::JsonFormat::compactAscii());
}

// A test round runs jobWithCompanion, editAndClose and closeWithoutSaving in that order; the last
// leaves no job open, so a loop can start its next round with a fresh job.
class PanelCompanionFault : public PanelCatalogueTest {
protected:
    void SetUp() override
    {
        SetUpCatalogue(QStringLiteral("panel-companion-fault"), QStringLiteral("Patch panel"),
                       MakePatchPanelTemplate, {QStringLiteral("PatchPanel"), QStringLiteral("Designer"),
                                                QStringLiteral("TerminalBlock")});
    }
    // A panel job of the part number with `companion` beside it, opened as
    // the command line opens it.
    QString jobWithCompanion(const QString& name, const QString& partNumber, const QString& companion)
    {
        // The part number goes into the job file and the job is closed before the companion is
        // written. The companion text is stored as given, without a designer, so it can be one
        // that no designer would produce.
        const QString file = CopyOfSampleJob(QStringLiteral("companion-fault/") + name);
        OpenJob(file);
        CurrentJob()->SetQzPartNum(partNumber);
        // EXPECT rather than ASSERT, because this method returns a value and a fatal assertion
        // needs a void function.
        EXPECT_TRUE(WriteJobFile(file));
        run("actFileClose");
        TPanelJob::InitJob();
        TPanelJob::SetJobJson(companion);
        TPanelJob::SaveJobCompanionFile(file);
        // Drops the text just set in memory, so the design the reopened job has can only come from
        // the companion file.
        TPanelJob::InitJob();
        OpenJob(file);
        return file;
    }
    // Close Job answered No: the next case opens its job with none open.
    void closeWithoutSaving()
    {
        // This handler stays installed after the close, which is why the usual one is put back
        // below; otherwise later questions would be answered No as well.
        SetDialogAutomation([this](TfrmConfirm& d) {
            prompts << d.GetPrompt().simplified();
            return plat::mrNo;
        });
        run("actFileClose");
        SetDialogAutomation([this](TfrmConfirm& d) {
            prompts << d.GetPrompt().simplified();
            return DefaultButtonResult(d);
        });
    }
    // F6, then the designer closed: what it held when it showed.
    struct Shown {
        // The defaults stand when neither known designer appears: opened stays false and both
        // counts stay 0.
        bool opened = false;
        int designerBuilds = 0;
        int jobBuilds = 0;
    };
    // The handler is set up before F6 is pressed, so it is ready when the entry window comes up.
    // It reads the counts while the designer is still open and then closes it; the wait afterwards
    // ends once no modal widget is left.
    Shown editAndClose()
    {
        Shown s;
        qvtest::WhenModal<TfrmDataEntry>([&](TfrmDataEntry& w) {
            // Lets the event loop run, so work the window queued while showing is done before its
            // counts are read.
            QTest::qWait(100);
            if (auto* ed = dynamic_cast<TfrmPatchPanel*>(w.Editor())) {
                s.opened = true;
                // The designer's count and the editor's own count are read separately, since the
                // design could have its builds without the job having them.
                s.designerBuilds = ed->PanelDesigner().BuildCount();
                s.jobBuilds = ed->BuildCount();
            } else if (dynamic_cast<TfrmTerminalBlock*>(w.Editor())) {
                // Only the opening is noted for a terminal block; both counts stay 0 and must not
                // be compared for such a job.
                s.opened = true;
            }
            // Closes with the designer's own button, as a user would. Without an editor or a
            // button of that name the window is rejected instead, so the modal loop ends either
            // way.
            if (auto* close = w.Editor() ? w.Editor()->findChild<QToolButton*>(QStringLiteral("btnClose")) : nullptr)
                QTest::mouseClick(close, Qt::LeftButton);
            else
                w.reject();
        });
        pressF6();
        EXPECT_TRUE(WaitFor([&] { return !QApplication::activeModalWidget(); }, 15000));
        return s;
    }
};

// Job and companion are compared byte for byte around the F6 round: the refused companion must not
// be rewritten or removed either.
TEST_F(PanelCompanionFault, ACompanionTheLayoutCannotTakeIsToldAndTheJobStaysAsItWas)
{
    struct Case {
        const char* name;
        const char* part;
        const char* panel;
    };
    // Each name also becomes the name of the job file, so every row has files of its own:
    // list-number-0 gives list-number-0.qzj with list-number-0.qzpp beside it.
    const Case cases[] = {
        {"list-number-0", "PP/K4-06/50X2TW", R"({"buildConfigs":[{"ListNumber":0}]})"},
        {"list-number-2", "PP/K4-06/50X2TW", R"({"buildConfigs":[{"ListNumber":2}]})"},
        {"list-number-minus-5", "PP/K4-06/50X2TW", R"({"buildConfigs":[{"ListNumber":-5}]})"},
        {"list-index-minus-1", "PP/K4-06/50X2TW", R"({"buildConfigs":[{"ListIndex":-1}]})"},
        {"list-index-3", "PP/K4-06/50X2TW", R"({"buildConfigs":[{"ListIndex":3}]})"},
        {"build-index-minus-1", "PP/K4-06/50X2TW", R"({"buildConfigs":[{"BuildIndex":-1}]})"},
        {"builds-12-and-3", "PP/K4-06/50X2TW", R"({"buildConfigs":[{"BuildNumber":12},{"BuildIndex":2}]})"},
        {"block-builds-12-and-3", "TB/G3-12/100TW",
         R"({"PanelType":3,"buildConfigs":[{"BuildNumber":12},{"BuildIndex":2}]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first row becomes {"panel":{"buildConfigs":[{"ListNumber":0}]},"labels":{}}, so the
        // labels part is present but empty in every row.
        const QString companion = QStringLiteral(R"({"panel":%1,"labels":{}})").arg(QLatin1String(c.panel));
        const QString file = jobWithCompanion(QString::fromLatin1(c.name) + QStringLiteral(".qzj"),
                                              QString::fromLatin1(c.part), companion);
        // Read after the job was written and reopened, so a difference found later comes from the
        // F6 round alone.
        const QByteArray job = fileBytes(file);
        const QByteArray stored = fileBytes(TPanelJob::CompanionFileName(file));
        // Messages from preparing the job are dropped, so the text checked below was raised by F6
        // or by closing the designer.
        prompts.clear();
        const Shown shown = editAndClose();
        EXPECT_TRUE(shown.opened);
        const QString told = prompts.join(QStringLiteral(" | "));
        EXPECT_TRUE(told.contains(QStringLiteral("cannot be used"))) << told.toStdString();
        // The message box breaks a long path where it can.
        const auto unbroken = [](QString t) { return t.remove(QRegularExpression(QStringLiteral("[\\s-]"))); };
        // Both sides lose white space and hyphens before they are compared: list-number-0.qzpp
        // becomes listnumber0.qzpp, wherever the message was wrapped.
        EXPECT_TRUE(unbroken(told).contains(unbroken(QString::fromLatin1(c.name) + QStringLiteral(".qzpp"))))
            << told.toStdString();
        EXPECT_EQ(main->JobFullFileName(), file);
        EXPECT_EQ(fileBytes(file), job);
        EXPECT_EQ(fileBytes(TPanelJob::CompanionFileName(file)), stored);
        // The checks above are EXPECTs, so this line is reached after a failed one too and the
        // next row starts with no job open.
        closeWithoutSaving();
    }
}

// The message and the designer as a person sees them (build/bin/panels-shots).
TEST_F(PanelCompanionFault, TheMessageAndTheDesignerAsShown)
{
    jobWithCompanion(QStringLiteral("shown.qzj"), QStringLiteral("PP/K4-06/50X2TW"),
                     QStringLiteral(R"({"panel":{"buildConfigs":[{"ListNumber":0}]},"labels":{}})"));
    bool shot = false;
    SetDialogAutomation([&](TfrmConfirm& d) {
        prompts << d.GetPrompt().simplified();
        // The grab comes first in the condition, so every message is saved and the file ends up
        // holding the last one; shot stays true once one save has worked.
        shot = d.grab().save(shotPath(QStringLiteral("companion-refused-message.png"))) || shot;
        return DefaultButtonResult(d);
    });
    qvtest::WhenModal<TfrmDataEntry>([&](TfrmDataEntry& w) {
        // Gives the designer time to finish drawing before its picture is taken.
        QTest::qWait(300);
        w.grab().save(shotPath(QStringLiteral("companion-refused-designer.png")));
        if (auto* close = w.Editor() ? w.Editor()->findChild<QToolButton*>(QStringLiteral("btnClose")) : nullptr)
            QTest::mouseClick(close, Qt::LeftButton);
        else
            w.reject();
    });
    pressF6();
    // The result is kept and asserted only after the handler is replaced. An ASSERT here would
    // leave the test while the installed handler still refers to the local variable shot.
    const bool closed = WaitFor([&] { return !QApplication::activeModalWidget(); }, 15000);
    // The fixture's own answers again: this one's captures end with the test.
    SetDialogAutomation([this](TfrmConfirm& d) {
        prompts << d.GetPrompt().simplified();
        return DefaultButtonResult(d);
    });
    ASSERT_TRUE(closed);
    EXPECT_TRUE(shot);
    ASSERT_FALSE(prompts.isEmpty());
    // The first message must name the field that was refused, in quotes, and not only the file.
    EXPECT_TRUE(prompts[0].contains(QStringLiteral("\"ListNumber\""))) << prompts[0].toStdString();
}

// The refusal text must be absent as well as the counts right, so a pass means the stored design
// was taken and not the template opened in its place.
TEST_F(PanelCompanionFault, ACompanionOfMoreBuildsThanItsJobGivesTheJobItsBuilds)
{
    for (const int builds : {2, 3}) {
        SCOPED_TRACE(builds);
        jobWithCompanion(QStringLiteral("builds-%1.qzj").arg(builds), QStringLiteral("PP/K4-06/50X2TW"),
                         designOfBuilds(builds));
        prompts.clear();
        const Shown shown = editAndClose();
        // Fatal, because without a designer the counts would just be the 0 they start with.
        ASSERT_TRUE(shown.opened);
        EXPECT_EQ(shown.designerBuilds, builds);
        EXPECT_EQ(shown.jobBuilds, builds);
        EXPECT_FALSE(prompts.join(QString()).contains(QStringLiteral("cannot be used"))) << prompts.join(" | ").toStdString();
        closeWithoutSaving();
    }
}

// The window's own favourite, through Add to Favourites, then Apply
// Selected answered Yes; and an entry the store refuses, told.
class PanelFavouriteApply : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Values an earlier test left under these keys would otherwise carry over into the windows
        // opened here.
        DeleteRegKeyTree(0, QStringLiteral("PatchPanel"));
        DeleteRegKeyTree(0, QStringLiteral("Designer"));
        ThermalRollPapers().ResetToBuiltIn();
        TPanelJob::InitJob();
        OpenJob(CopyOfSampleJob(QStringLiteral("favourite-apply/job.qzj")));
        CurrentJob()->SetQzPartNum(QStringLiteral("PP/K4-06/50X2TW"));
    }
    void TearDown() override
    {
        // The window goes first, while the job and the main fixture it was opened on still exist.
        w.reset();
        TPanelJob::InitJob();
        ShellTest::TearDown();
    }
    // Can be called several times in a test, with w released in between. The stock question may or
    // may not come up, so not seeing it within two seconds is no failure.
    void open()
    {
        w = std::make_unique<TfrmPatchPanel>(nullptr, nullptr, nullptr);
        w->resize(1024, 740);
        ASSERT_TRUE(w->Execute(true));
        w->show();
        // A second window starts on the remembered stock.
        if (WaitFor([&] { return w->StartupPanelShown(); }, 2000)) {
            ASSERT_TRUE(ChooseStartupStock(*w, 50000, 9000));
        }
    }
    void addFavourite(const QString& name)
    {
        // Set up before the action is triggered, because the name is asked for in a modal dialog
        // while the action is still running.
        qvtest::WhenModal<TdlgStringValue>([name](TdlgStringValue& d) {
            d.SetStringValue(name);
            QTest::mouseClick(d.btnOK, Qt::LeftButton);
        });
        w->actAddtoFavourites->trigger();
    }
    void applySelected(int index)
    {
        QTreeWidgetItem* item = w->lvFavourites->topLevelItem(index);
        ASSERT_NE(item, nullptr);
        // The action works on the selection, so the old one is cleared and the entry at index is
        // the only one applied.
        w->lvFavourites->clearSelection();
        item->setSelected(true);
        w->actApplyFavourite->trigger();
    }
    std::unique_ptr<TfrmPatchPanel> w;
};

TEST_F(PanelFavouriteApply, TheWindowsOwnFavouriteAppliesAndARefusedOneIsTold)
{
    for (const int groupPorts : {6, 12}) {
        SCOPED_TRACE(groupPorts);
        open();
        w->Favourites().Clear();
        // The emptied list is saved too, so entries kept from the previous round cannot return and
        // the new favourite is sure to be item 0.
        w->Favourites().SaveToFile();
        w->PanelDesigner().SetUserPortsPerGroup(groupPorts);
        addFavourite(QStringLiteral("Rack %1").arg(groupPorts));
        ASSERT_EQ(w->Favourites().Count(), 1);
        // The id stored with the favourite is the reference for both comparisons: the changed
        // panel must differ from it, the applied one must match it.
        const QString favourite = w->Favourites().Items(0).getString(QStringLiteral("panelUniqueId"));
        // Changed since: applying asks, and Yes applies it.
        w->PanelDesigner().SetUserGroupsPerRow(w->PanelDesigner().UserGroupsPerRow() + 1);
        // Without this difference the equality after applying would hold even if applying did
        // nothing.
        ASSERT_NE(w->PanelDesigner().GetUniqueID(), favourite);
        prompts.clear();
        answers = {plat::mrOk};
        applySelected(0);
        // Exactly one prompt: the question itself, with no refusal after it.
        ASSERT_EQ(prompts.size(), 1) << prompts.join(" | ").toStdString();
        EXPECT_TRUE(prompts[0].startsWith(QStringLiteral("Replace current panel configuration"))) << prompts[0].toStdString();
        EXPECT_EQ(w->PanelDesigner().GetUniqueID(), favourite);
        // The id above covers only the panel; items in the label designer's box show that the
        // strips were filled as well.
        EXPECT_GT(w->LabelDesigner().DesignBox()->Items().Count(), 0);
        w.reset();
    }

    // An entry whose panel the designers refuse: told, nothing changes.
    open();
    w->Favourites().Clear();
    addFavourite(QStringLiteral("Broken"));
    ASSERT_EQ(w->Favourites().Count(), 1);
    // The favourite is stored in the regular way and then altered in memory; the number under
    // "Name" is what gets it refused.
    w->Favourites().Items(0).getObject(QStringLiteral("panel"))->set(QStringLiteral("Name"), 5);
    w->PanelDesigner().SetUserGroupsPerRow(w->PanelDesigner().UserGroupsPerRow() + 1);
    // The ids of both designers are joined, so a favourite applied to just one of them would show
    // as a change.
    const QString before = w->PanelDesigner().GetUniqueID() + w->LabelDesigner().GetUniqueID();
    prompts.clear();
    answers = {plat::mrOk};
    applySelected(0);
    // Two prompts in order: the question whether to replace, answered with OK, then the refusal.
    ASSERT_EQ(prompts.size(), 2) << prompts.join(" | ").toStdString();
    EXPECT_TRUE(prompts[1].contains(QStringLiteral("cannot be applied"))) << prompts[1].toStdString();
    EXPECT_TRUE(prompts[1].contains(QStringLiteral("\"Name\""))) << prompts[1].toStdString();
    EXPECT_EQ(w->PanelDesigner().GetUniqueID() + w->LabelDesigner().GetUniqueID(), before);
}

} // namespace
