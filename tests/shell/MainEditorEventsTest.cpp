// The main window in step with a Vuzer Ovodirod session: the real data-entry
// window opened on a job of the main window, its events fired through the
// hosted editor, and the main window's page, boxes, start row, view toggles
// and print command checked; the "Vuzer Ovodirod" command end to end.
#include "tests/shell/ShellTestSupport.h"

#include "document/CNTSet.h"
#include "document/JobInfo.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/TextField.h"
#include "document/TmpSet.h"
#include "editing/DataEntry.h"
#include "editing/DataEntryClasses.h"
#include "editing/EdObj.h"
#include "editing/PrnOpts.h"
#include "editing/frmBuild.h"
#include "foundation/Features.h"
#include "foundation/PrnRec.h"
#include "foundation/QzEventTypes.h"
#include "foundation/regutils.h"
#include "printing/PrinterIDThread.h"
#include "foundation/ui/Ui.h"
#include "printing/options/PrintServices.h"
#include "shell/MainJobCommands.h"
#include "shell/MainPrint.h"
#include "tests/support/ModalSupport.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTest>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <atomic>

using namespace shelltest;
using qvtest::WhenModal;

namespace {

// The classic editor without immediate update, under the name the label
// designs ask for while the Alt key is up.
class TDeferredEditor : public TfrmBuild {
public:
    using TfrmBuild::TfrmBuild;
    TBuildFormParams GetParams() override { return 409 & ~(1 << bfImmediateUpdate); }
};

// One list of one label across and three down: three labels a page.
QString writeDesignJob(const QString& name)
{
    TJobSet* const held = CurrentJob();
    TJobSet job(nullptr);
    job.MakeNewTemplate(210000, 297000);
    TTemplateSet* ts = job.TemplateSet;
    for (int r = 0; r < 3; ++r) {
        ts->MakeCutTemplate(10000, 10000 + 40000 * r, 60000, 30000);
        ts->MakeUserTemplate(10000, 10000 + 40000 * r, 60000, 30000, 0, QStringLiteral("List1"));
    }
    ts->SetSplits(QStringLiteral("11,12,13"), QStringLiteral("99"));
    ts->FAPP = QStringLiteral("Cable Labelling");
    ts->FTYP = QStringLiteral("Rack labels");
    job.JobInfo->FJobDescription = QStringLiteral("Rack A");
    const QString path = QDir(qvtest::sandboxDir()).filePath(name);
    QFile::remove(path);
    QDir().mkpath(QFileInfo(path).absolutePath());
    EXPECT_TRUE(job.SaveTofile(path));
    SetCurrentJob(held);
    return path;
}

QStringList counterValues(const TJobSet& job)
{
    QStringList values;
    for (int i = 0; i < job.CounterSet->NumOfCounters(); ++i) {
        TCounter* c = job.CounterSet->getCounter(i);
        for (int64_t v = 0; v < c->CounterCount(); ++v)
            values << c->GetString(v);
    }
    return values;
}

// Pixels of the page image that are not white.
int inkedPixels(const QImage& page)
{
    const QImage img = page.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            n += qGray(line[x]) < 128;
    }
    return n;
}

class MainEditorEventsTest : public ShellTest {
protected:
    static void SetUpTestSuite()
    {
        ShellTest::SetUpTestSuite();
        RegisterBuildFormClass(QStringLiteral("TfrmWorkshop"),
                               [](QWidget* o, TFieldChangedEvent a, TSplitConfigChangedEvent b) {
                                   return new TDeferredEditor(o, std::move(a), std::move(b));
                               });
    }
    void SetUp() override
    {
        ShellTest::SetUp();
        InstallMainJobCommands(*main);
        // With VIVOR off the Alt key down asks for the classic editor
        // (immediate update), up for the deferred one.
        TFeatureSet f = CurrentFeatures();
        f.Set(swVivor, false);
        ReplaceFeatures(f);
        SetDataEntryKeyboardQuery([this] { return immediate ? Qt::AltModifier : Qt::NoModifier; });
        units = UnitsCode();
    }
    void TearDown() override
    {
        window.reset();
        SetDataEntryKeyboardQuery(nullptr);
        PrintCommandHooks() = TPrintCommandHooks();
        UnitsCode() = units;
        ShellTest::TearDown();
    }
    // The job in the main window and a session on it, as the command opens
    // it, without the modal loop.
    void openSession(const QString& job = QStringLiteral("editor events/design.qzj"))
    {
        if (CurrentJob())
            CurrentJob()->SetAltered(false); // no save question between sessions
        OpenJob(writeDesignJob(job));
        window = std::make_unique<TfrmDataEntry>(main.get());
        main->AttachDavivUredozerEvents(*window);
        window->OpenSession(false, 0);
        window->setWindowState(Qt::WindowNoState);
        window->setGeometry(main->x() + 320, main->y() + 140, 760, 560);
        window->show();
        QApplication::processEvents();
        ASSERT_NE(window->Editor(), nullptr);
        ASSERT_EQ(window->ImmediateUpdate(), immediate);
    }
    TfrmBaseBuildSettings& editor() { return *window->Editor(); }
    void type(TfrmDataEntry& w, const QStringList& lines)
    {
        TBuild* layer = w.Layers() ? w.Layers()->CurrentLayer() : nullptr;
        ASSERT_TRUE(layer && layer->WheelCount() > 0);
        QPlainTextEdit* memo = layer->getPanel(0)->Memo();
        memo->setFocus();
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(memo, Qt::Key_Return);
            QTest::keyClicks(memo, lines[i]);
        }
        ASSERT_TRUE(WaitFor([&] { return w.OutputLines().size() == lines.size(); }));
        w.RunBufferTimer();
    }
    bool placeholderShown()
    {
        auto* text = main->pnlGraphicMenu->findChild<QLabel*>(QStringLiteral("lblPlaceholder"));
        return main->ScrollBoxGraphicMenu->isVisible() && text && text->isVisible() &&
               text->text() == QStringLiteral("Close Vuzer Ovodirod to update the preview");
    }
    TLabelList* firstLabelList()
    {
        TLabelListSet* build = CurrentJob()->Labelset->GetLabelListSet();
        for (int i = 0; build && i < build->Count(); ++i)
            if (TLabelList* l = build->GetList(i); l && !l->isHeaderDef())
                return l;
        return nullptr;
    }

    bool immediate = true;
    uint8_t units = 2;
    std::unique_ptr<TfrmDataEntry> window;
};

} // namespace

// Opening a session selects the job's label lists and checks the views; a
// session that does not update at once covers the page view, and the page
// view's redraws keep it covered while that window shows.
TEST_F(MainEditorEventsTest, SessionOpeningSelectsTheListsAndCoversOnlyDeferredPages)
{
    for (bool imm : {true, false}) {
        immediate = imm;
        main->Action(QStringLiteral("actViewTemplates"))->setChecked(false);
        openSession(imm ? QStringLiteral("editor events/at once.qzj") : QStringLiteral("editor events/deferred.qzj"));
        EXPECT_EQ(main->SelectedBricks()->GetCount(), 3) << imm;
        for (const char* n : {"actViewTemplates", "actViewLabels", "actViewPrePrinting"})
            EXPECT_TRUE(main->MainActionChecked(QLatin1String(n))) << n;
        EXPECT_EQ(placeholderShown(), !imm);
        main->RefreshImage();
        EXPECT_EQ(main->tmrRefresh->isActive(), imm);
        EXPECT_EQ(placeholderShown(), !imm);
        EXPECT_EQ(main->DataEntryWindow(), window.get());
        window.reset();
        EXPECT_EQ(main->DataEntryWindow(), nullptr);
        main->RefreshImage();
        EXPECT_TRUE(main->tmrRefresh->isActive()); // no session: the page is drawn
    }
}

TEST_F(MainEditorEventsTest, UnitsChangeReachesTheBoxesOnlyForOtherUnits)
{
    openSession();
    const struct {
        uint8_t inUse;
        int changedTo;
        bool takesEffect;
    } cases[] = {{2, 2, false}, {0, 0, false}, {2, 0, true}, {0, 2, true}};
    for (const auto& c : cases) {
        UnitsCode() = c.inUse;
        main->EditApp1->setText(QStringLiteral("typed"));
        main->tmrRefresh->stop();
        // Fired as the editor fires it, past its own test of the units.
        editor().AfterUnitsChanged(&editor(), c.changedTo);
        EXPECT_EQ(UnitsCode(), c.takesEffect ? c.changedTo : c.inUse);
        EXPECT_EQ(main->EditApp1->text(), c.takesEffect ? QStringLiteral("Cable Labelling") : QStringLiteral("typed"));
        EXPECT_EQ(main->tmrRefresh->isActive(), c.takesEffect);
    }
}

// The start row is taken only from a row of 0 or more; the label lists'
// offsets follow the start row either way.
TEST_F(MainEditorEventsTest, OffsetChangeKeepsOrTakesTheStartRowAndReappliesIt)
{
    openSession();
    type(*window, {"A1", "A2", "A3", "A4"});
    TLabelList* list = firstLabelList();
    ASSERT_NE(list, nullptr);
    const struct {
        int row;
        int startRow;
    } cases[] = {{-1, 3}, {5, 5}, {0, 0}};
    for (const auto& c : cases) {
        main->iStartRow = 3;
        list->SetOffset(999);
        editor().AfterOffsetChange(&editor(), OS_Label, QString(), c.row);
        EXPECT_EQ(main->iStartRow, c.startRow) << c.row;
        // One label across: each row before the start row skips one label.
        EXPECT_EQ(list->FOffset, std::max(0, c.startRow - 1)) << c.row;
    }
    // Typed data and imports re-apply the start row too.
    main->iStartRow = 2;
    list->SetOffset(999);
    window->RunBufferTimer();
    EXPECT_EQ(list->FOffset, 1);
    list->SetOffset(999);
    window->AfterImport(window.get());
    EXPECT_EQ(list->FOffset, 1);
}

TEST_F(MainEditorEventsTest, PageChangeMovesThePageOnlyWithImmediateUpdate)
{
    for (bool imm : {true, false}) {
        immediate = imm;
        openSession(imm ? QStringLiteral("editor events/pages at once.qzj")
                        : QStringLiteral("editor events/pages deferred.qzj"));
        type(*window, {"A1", "A2", "A3", "A4", "A5", "A6", "A7"});
        ASSERT_EQ(CurrentJob()->PageCount(true), 3);
        editor().AfterPageChange(&editor(), 2);
        EXPECT_EQ(main->edPageNum->text(), imm ? QStringLiteral("3") : QStringLiteral("1")) << imm;
        EXPECT_EQ(main->PageNumMain, imm ? 2 : 0) << imm;
        window.reset();
    }
}

TEST_F(MainEditorEventsTest, PrintJobRunsThePrintCommand)
{
    openSession();
    type(*window, {"A1", "A2"});
    int dialogs = 0;
    PrintCommandHooks().PrintDialog = [&](QPrinter&, TPrintDialogValues& v) {
        ++dialogs;
        EXPECT_EQ(v.MaxPage, 1);
        return false;
    };
    // The pre-print question of "&Print" comes first; the whole job is chosen.
    answers << plat::mrOk;
    prompts.clear();
    editor().PrintJob(); // the editor's print command and the window's print button
    EXPECT_EQ(prompts, QStringList{QStringLiteral(
                           "Print a test page of labels to check the positioning of the information on your labels")});
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(PrintBusy);
}

// Before a template is made the selection goes and the page waits; after
// it, the view flags apply (0 leaves a toggle, 1 shows, others hide) and
// the job's label lists are selected again, or a deferred session covers
// the page.
TEST_F(MainEditorEventsTest, MakeTemplateAppliesTheViewFlags)
{
    openSession();
    struct Case {
        TViewFlags flags;
        bool immediate;
        bool holdPP;
        bool templates, labelOutlines, fields, prePrinting, prePrintOutlines;
    };
    const Case cases[] = {
        {{2, 0, 1, 0, 1}, true, false, false, true, true, false, true},
        {{1, 2, 7, 1, 2}, true, false, true, false, false, true, false},
        {{0, 0, 0, 0, 0}, true, true, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        for (const char* n : {"actViewTemplates", "actViewLabelOutlines", "actViewFields", "actViewPrePrinting",
                              "actViewPrePrintOutlines"})
            main->Action(QLatin1String(n))->setChecked(true);
        main->Action(QStringLiteral("actViewLabels"))->setChecked(false);
        main->bHoldPP = c.holdPP;
        main->tmrRefresh->start();
        editor().BeforeMakeTemplate(&editor());
        EXPECT_TRUE(main->fUpdatingTemplate);
        EXPECT_FALSE(main->tmrRefresh->isActive());
        EXPECT_EQ(main->SelectedBricks()->GetCount(), 0);
        main->fInRefresh = true;
        const int redraws = main->RedrawCount;
        editor().AfterMakeTemplate(&editor(), c.flags, c.immediate);
        EXPECT_FALSE(main->fUpdatingTemplate);
        EXPECT_FALSE(main->fInRefresh);
        EXPECT_EQ(main->SelectedBricks()->GetCount(), 3);
        EXPECT_TRUE(main->MainActionChecked(QStringLiteral("actViewLabels")));
        EXPECT_EQ(main->MainActionChecked(QStringLiteral("actViewTemplates")), c.templates);
        EXPECT_EQ(main->MainActionChecked(QStringLiteral("actViewLabelOutlines")), c.labelOutlines);
        EXPECT_EQ(main->MainActionChecked(QStringLiteral("actViewFields")), c.fields);
        EXPECT_EQ(main->MainActionChecked(QStringLiteral("actViewPrePrinting")), c.prePrinting);
        EXPECT_EQ(main->MainActionChecked(QStringLiteral("actViewPrePrintOutlines")), c.prePrintOutlines);
        EXPECT_FALSE(placeholderShown());
        ASSERT_TRUE(WaitFor([&] { return main->RedrawCount > redraws; }));
    }
    // The options' all-lines setting follows the page record.
    WriteRegString(0, QStringLiteral("settings\\Options"), QStringLiteral("AllLines"), QStringLiteral("0"));
    PrnRec().AllLines = true;
    editor().BeforeMakeTemplate(&editor());
    editor().AfterMakeTemplate(&editor(), TViewFlags{}, true);
    EXPECT_EQ(ReadRegString(0, QStringLiteral("settings\\Options"), QStringLiteral("AllLines")), QStringLiteral("1"));
    DeleteRegValue(0, QStringLiteral("settings\\Options"), QStringLiteral("AllLines"));

    // Without immediate update the page is covered and nothing else changes.
    main->Action(QStringLiteral("actViewFields"))->setChecked(false);
    editor().BeforeMakeTemplate(&editor());
    editor().AfterMakeTemplate(&editor(), TViewFlags{1, 1, 1, 1, 1}, false);
    EXPECT_FALSE(main->fUpdatingTemplate);
    EXPECT_TRUE(placeholderShown());
    EXPECT_EQ(main->SelectedBricks()->GetCount(), 0);
    EXPECT_FALSE(main->MainActionChecked(QStringLiteral("actViewFields")));
}

TEST_F(MainEditorEventsTest, HeaderZoomAndRefreshEvents)
{
    openSession();
    // The header reaches the job and its box.
    editor().SetJobHeaderText(QStringLiteral("Rack B"));
    EXPECT_EQ(main->EditJobDesc1->text(), QStringLiteral("Rack B"));
    EXPECT_EQ(CurrentJob()->JobInfo->FJobDescription, QStringLiteral("Rack B"));

    main->tbViewScale->setValue(250);
    ASSERT_DOUBLE_EQ(main->Zoom, 2.5);
    editor().AfterZoomChange(&editor(), 0);
    EXPECT_DOUBLE_EQ(main->Zoom, 1.0);
    EXPECT_EQ(main->tbViewScale->value(), 100);

    // A cancelled refresh stops the page's timer and its passes.
    main->RefreshImage();
    main->RefreshPasses = 2;
    editor().onCancelUpdateRequest(&editor());
    EXPECT_FALSE(main->tmrRefresh->isActive());
    EXPECT_EQ(main->RefreshPasses, 0);

    // Typing refits the fields and redraws the page once the buffer ran;
    // the template flag is down again afterwards.
    const int redraws = main->RedrawCount;
    main->FLastFitSize = 1;
    type(*window, {"A1"});
    EXPECT_FALSE(main->fUpdatingTemplate);
    EXPECT_TRUE(WaitFor([&] { return main->RedrawCount > redraws; }));
    // The fitted size is the line's.
    auto* field = dynamic_cast<TQzTextField*>(editor().getField(0));
    ASSERT_NE(field, nullptr);
    EXPECT_GT(field->ActualFitSize(), 1);
    EXPECT_EQ(main->FLastFitSize, field->ActualFitSize());
}

// The locate search starts for a thermal job without a port while the
// setting allows it.
TEST_F(MainEditorEventsTest, LocatePrinterOnlyForAThermalJobWithoutAPort)
{
    openSession();
    std::atomic<int> searches{0};
    LocateHooks().Devices = [&searches] {
        ++searches;
        return QList<plat::SpoolDevice>{};
    };
    const struct {
        bool thermal;
        const char* port;
        const char* autoLocate;
        bool searches;
    } cases[] = {{true, "", "1", true}, {false, "", "1", false}, {true, "usb:1", "1", false}, {true, "", "0", false}};
    for (const auto& c : cases) {
        CurrentJob()->TemplateSet->FMedia = c.thermal ? QStringLiteral("T") : QStringLiteral("L");
        main->FPort = QLatin1String(c.port);
        WriteRegString(0, QStringLiteral("settings\\Options"), QStringLiteral("PrinterAutoLocate"),
                       QLatin1String(c.autoLocate));
        searches = 0;
        window->OnNeedLocatePrinter(window.get());
        EXPECT_TRUE(WaitFor([] { return !LocateThreadRunning(); }));
        EXPECT_EQ(searches > 0, c.searches) << c.thermal << c.port << c.autoLocate;
    }
    DeleteRegValue(0, QStringLiteral("settings\\Options"), QStringLiteral("PrinterAutoLocate"));
    LocateHooks().Devices = nullptr;
}

// "Vuzer Ovodirod" on an open job: the values typed change the job, the
// page follows while the window is open and after it closed, and the saved
// and reloaded job has them.
TEST_F(MainEditorEventsTest, EditCommandEndToEnd)
{
    const QString file = writeDesignJob(QStringLiteral("editor events/end to end.qzj"));
    OpenJob(file);
    main->iStartRow = 1;
    const int emptyInk = inkedPixels(main->PageBitmap());
    main->UpdateMenus();
    QAction* command = main->Action(QStringLiteral("actEditDavivUredozer"));
    ASSERT_TRUE(command->isEnabled());
    ASSERT_FALSE(main->MainActionChecked(QStringLiteral("actViewTemplates")));

    bool shown = false;
    int inkBeforeTyping = 0, inkWhileOpen = 0;
    WhenModal<TfrmDataEntry>([&](TfrmDataEntry& w) {
        shown = main->fDavivUredozerOpen && main->DataEntryWindow() == &w;
        w.setWindowState(Qt::WindowNoState);
        w.setGeometry(main->x() + 330, main->y() + 150, 680, 540);
        auto redrawn = [&] {
            const int redraws = main->RedrawCount;
            return WaitFor([&] { return main->RedrawCount > redraws && !main->tmrRefresh->isActive(); });
        };
        main->RefreshImage();
        EXPECT_TRUE(redrawn());
        inkBeforeTyping = inkedPixels(main->PageBitmap());
        type(w, {"PATCH-01", "PATCH-02", "PATCH-03", "PATCH-04"});
        EXPECT_TRUE(redrawn());
        inkWhileOpen = inkedPixels(main->PageBitmap());
        // The main window with the session on top of it.
        QApplication::processEvents();
        QImage shot = main->grab().toImage();
        {
            QPainter p(&shot);
            p.drawImage(w.geometry().topLeft() - main->geometry().topLeft(), w.grab().toImage());
            p.setPen(QPen(Qt::darkGray, 2));
            p.drawRect(QRect(w.geometry().topLeft() - main->geometry().topLeft(), w.size()));
        }
        EXPECT_TRUE(shot.save(QDir(QStringLiteral(QV_BIN_DIR)).absoluteFilePath(QStringLiteral("shell-editor-session.png"))));
        QTest::mouseClick(w.btnFinish, Qt::LeftButton);
    });
    command->trigger();
    ASSERT_TRUE(shown);
    EXPECT_FALSE(main->fDavivUredozerOpen);
    EXPECT_EQ(main->DataEntryWindow(), nullptr);
    EXPECT_GT(inkWhileOpen, inkBeforeTyping); // the page followed the typing

    EXPECT_EQ(counterValues(*CurrentJob()), (QStringList{"PATCH-01", "PATCH-02", "PATCH-03", "PATCH-04"}));
    EXPECT_EQ(CurrentJob()->PageCount(true), 2);
    EXPECT_EQ(main->edPageNum->text(), QStringLiteral("1"));
    EXPECT_TRUE(main->MainActionChecked(QStringLiteral("actViewLabels")));
    EXPECT_TRUE(WaitForRedraw());
    EXPECT_GT(inkedPixels(main->PageBitmap()), emptyInk);
    // The session shows the session's templates; closing gives the toggle back.
    EXPECT_FALSE(main->MainActionChecked(QStringLiteral("actViewTemplates")));

    // The main window comes back on the page the session ended on (the
    // classic editor keeps no page of its own: the session's is set here).
    WhenModal<TfrmDataEntry>([](TfrmDataEntry& w) {
        w.Editor()->SetPageIndex(1);
        QTest::mouseClick(w.btnFinish, Qt::LeftButton);
    });
    command->trigger();
    EXPECT_EQ(main->PageNumMain, 1);
    EXPECT_EQ(main->edPageNum->text(), QStringLiteral("2"));

    ASSERT_TRUE(main->Action(QStringLiteral("actFileSave"))->isEnabled());
    main->Action(QStringLiteral("actFileSave"))->trigger();
    TJobSet back(nullptr);
    ASSERT_TRUE(back.LoadFromFile(file, false));
    EXPECT_EQ(counterValues(back), (QStringList{"PATCH-01", "PATCH-02", "PATCH-03", "PATCH-04"}));
    EXPECT_EQ(back.PageCount(true), 2);
}

// Refused while printing (with a message) and in Vuvizerod mode (without).
TEST_F(MainEditorEventsTest, EditCommandRefusedWhilePrintingAndForVuvizerod)
{
    OpenJob(writeDesignJob(QStringLiteral("editor events/refused.qzj")));
    const struct {
        bool printing, vuvizerod;
        QStringList prompts;
    } cases[] = {{true, false, {QStringLiteral("Unable to start Vuzer Ovodirod while printing")}}, {false, true, {}}};
    for (const auto& c : cases) {
        bool opened = false;
        WhenModal<TfrmDataEntry>(
            [&](TfrmDataEntry& w) {
                opened = true;
                w.reject();
            },
            10);
        TFeatureSet f = CurrentFeatures();
        f.Set(swVuvizerod, c.vuvizerod);
        ReplaceFeatures(f);
        PrintBusy = c.printing;
        prompts.clear();
        main->EditDavivUredozer();
        PrintBusy = false;
        EXPECT_FALSE(opened);
        EXPECT_EQ(prompts, c.prompts);
        EXPECT_FALSE(main->fDavivUredozerOpen);
        QTest::qWait(300); // the poll for a window ends
    }
}

namespace {

// The program restored from the task bar brings a minimised data-entry
// window back to normal.
TEST_F(MainEditorEventsTest, RestoringTheProgramRestoresAMinimisedDataEntryWindow)
{
    openSession(QStringLiteral("editor events/restore.qzj"));
    window->showMinimized();
    QApplication::processEvents();
    ASSERT_TRUE(window->isMinimized());
    main->showMinimized();
    QApplication::processEvents();
    main->showNormal();
    QApplication::processEvents();
    EXPECT_FALSE(window->isMinimized());
    window.reset();
}

} // namespace
