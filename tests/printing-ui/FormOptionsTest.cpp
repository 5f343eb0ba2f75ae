// The options window in its three modes: panels per mode, the page edits,
// the thermal panel's OK (port, printer type, cutter), the never-ask-again
// reset, and screenshots of each mode.
#include "PrintTestSupport.h"

#include "barcodes/BarData.h"
#include "barcodes/BarData2D.h"
#include "barcodes/classECC200DataMatrix.h"
#include "document/BarCodeField.h"
#include "document/JobInfo.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/TmpSet.h"
#include "foundation/ui/Confirm.h"
#include "foundation/ui/OnOff.h"
#include "foundation/regutils.h"
#include "printing/ui/FormOptions.h"
#include "printing/ui/ImageView.h"
#include "tests/support/TestSupport.h"
#include "tools/qv-job/JobTool.h"
#include "printing/PrintShellHooks.h"
#include "printing/PrinterIDThread.h"
#include "document/DocumentHooks.h"
#include "printing/options/PrintServices.h"
#include "printing/options/ThermalOptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QGuiApplication>
#include <QScreen>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <cstdio>
#include <cstdlib>

namespace {

void saveOptionsShot(QWidget& w, const QString& name)
{
    QApplication::processEvents();
    const QImage img = w.grab().toImage();
    ASSERT_FALSE(img.isNull());
    ASSERT_TRUE(img.save(QDir(QStringLiteral(QV_BIN_DIR)).absoluteFilePath(name)));
}

class FormOptionsTest : public PrintingTest {
protected:
    void SetUp() override
    {
        PrintingTest::SetUp();
        features[featThermal] = true;
        features[featFineAdjust] = true;
        features[featPRINTTOFILE] = false;
        ResetPrintShellHooks();
        PrintShellHooks().MainPort = [this] { return mainPort; };
        ProgramThermalOptions().Clear(false);
        form = std::make_unique<TFormOptions>();
    }
    void TearDown() override
    {
        form.reset();
        ResetPrintShellHooks();
        PrintingTest::TearDown();
    }
    void showPrint(bool thermal)
    {
        form->FThermalJob = thermal;
        form->cbxThermalDriver->setChecked(thermal);
        form->SetOptMode(optPrint);
        form->show();
    }

    QString mainPort;
    std::unique_ptr<TFormOptions> form;
};

} // namespace

TEST_F(FormOptionsTest, PanelsFollowTheMode)
{
    struct Case {
        TOptMode mode;
        bool thermal;
        const char* caption;
        std::vector<const char*> shown, hidden;
        const char* shot;
    };
    const Case cases[] = {
        {optOptions, false, "Options", {"pnlSave", "pnlUnits", "pnlTweaks", "pnlPrintLines", "pnlBackground", "pnlReset", "pnlCalibrate", "pnlColour"}, {"pnlPages", "pnlThermal"}, "printing-options.png"},
        {optPrint, true, "Print options", {"pnlPages", "pnlThermal", "pnlColour"}, {"pnlSave", "pnlReset", "pnlCalibrate"}, "printing-options-print.png"},
        {optPrint, false, "Print options", {"pnlPages", "pnlCalibrate"}, {"pnlThermal"}, nullptr},
        {optColour, false, "Colour options", {"pnlColour"}, {"pnlPages", "pnlCalibrate", "pnlSave", "pnlThermal"}, "printing-options-colour.png"},
    };
    spooler->addPrinter(QStringLiteral("QvThermal"));
    for (const Case& c : cases) {
        form->hide();
        form->FThermalJob = c.thermal;
        form->cbxThermalDriver->setChecked(c.thermal);
        form->SetOptMode(c.mode);
        form->show();
        EXPECT_EQ(form->windowTitle(), QLatin1String(c.caption));
        EXPECT_EQ(form->lblHeader->text(), QLatin1String(c.caption));
        for (const char* name : c.shown)
            EXPECT_TRUE(form->findChild<QGroupBox*>(QLatin1String(name))->isVisibleTo(form.get())) << c.caption << " " << name;
        for (const char* name : c.hidden)
            EXPECT_FALSE(form->findChild<QGroupBox*>(QLatin1String(name))->isVisibleTo(form.get())) << c.caption << " " << name;
        if (c.shot)
            saveOptionsShot(*form, QLatin1String(c.shot));
    }
}

TEST_F(FormOptionsTest, PageEditsKeepDigitsUpToTheirLimit)
{
    showPrint(false);
    plat::SetTag(form->edEndPage, 999);
    struct Case {
        QLineEdit* ed;
        const char* typed;
        const char* kept;
    } cases[] = {{form->edEndPage, "12a3", "123"}, {form->edCopies, "150", "99"}, {form->edCopies, "x7", "7"}};
    for (const Case& c : cases) {
        c.ed->clear();
        QTest::keyClicks(c.ed, QLatin1String(c.typed));
        EXPECT_EQ(c.ed->text(), QLatin1String(c.kept)) << c.typed;
    }
    EXPECT_EQ(form->GetCopies(), 7);
}

TEST_F(FormOptionsTest, OkWithoutAPortCancelsThePrint)
{
    showPrint(true);
    ASSERT_EQ(form->cboThermConnect->count(), 0);
    EXPECT_FALSE(form->btnOKClick());
    EXPECT_EQ(form->GetModalResult(), plat::mrCancel);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Print operation cancelled: Printer port not set")});
    EXPECT_FALSE(settings.contains(QStringLiteral("settings\\options/thermalprintdevice")));
}

// "Find Printer Port" when the spooler does not answer: the user is told the
// spooler is not running, not to check the printer's lights.
TEST_F(FormOptionsTest, FindingThePortWithoutASpoolerSaysTheSpoolerIsNotRunning)
{
    struct NoSpooler : plat::CaptureSpooler {
        std::optional<QList<plat::SpoolQueue>> queues() override { return std::nullopt; }
    };
    plat::setDefaultSpooler(std::make_shared<NoSpooler>());
    PrintServices().ConfirmCustom = [](const QString&, const QString&, const QString&, const QString&, int,
                                       const QString&, int) { return true; };
    showPrint(true);
    form->FindPrinterPort();
    plat::setDefaultSpooler(spooler);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QLatin1String("The printer spooler (CUPS) is not running"))) << messages[0].toStdString();
    EXPECT_FALSE(messages[0].contains(QLatin1String("lights")));

    // A spooler that answers without a label printer keeps its own text.
    messages.clear();
    form->FindPrinterPort();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QLatin1String("'Power' and 'Print' lights")));
}

// Without LOWERDPI only the 300 dpi printer exists; the cutter frequency
// follows the cutter switch.
TEST_F(FormOptionsTest, OkStoresTypeAndCutter)
{
    struct Case {
        bool lowerDpi;
        int model;
        bool cutter, endOfRun;
        int count;
        ThermalPrinterType type;
        int32_t freq;
    } cases[] = {
        {false, 0, false, true, 5, tptCitizen300, 1},
        {true, 0, true, true, 5, tptCitizen200, 16777215},
        {true, 1, true, false, 3, tptCitizen300, 3},
        {false, 1, false, false, 4, tptCitizen300, 1},
    };
    spooler->addPrinter(QStringLiteral("QvThermal"));
    mainPort = QStringLiteral("QvThermal");
    for (const Case& c : cases) {
        features[featLOWERDPI] = c.lowerDpi;
        form->hide();
        showPrint(true);
        EXPECT_EQ(form->cboThermConnect->currentText(), mainPort);
        form->selCLPModel->setCurrentIndex(c.model);
        form->cbxCutter->setChecked(c.cutter);
        (c.endOfRun ? form->rbEndOfRun : form->rbCutEvery)->setChecked(true);
        form->edCutCount->setValue(c.count);
        ASSERT_TRUE(form->btnOKClick());
        EXPECT_EQ(ProgramThermalOptions().Device(), c.type) << c.lowerDpi << c.model;
        EXPECT_EQ(ProgramThermalOptions().CutFreq(), c.freq) << c.cutter << c.endOfRun;
        EXPECT_EQ(settings.value(QStringLiteral("settings\\options/citizencutterfrequency")), QString::number(c.freq));
        EXPECT_EQ(settings.value(QStringLiteral("settings\\options/thermalprintdevice")), mainPort);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

// Return presses OK and Escape Cancel from any control of the window, in
// its options and its print mode.
TEST_F(FormOptionsTest, ReturnPressesOkAndEscapeCancel)
{
    spooler->addPrinter(QStringLiteral("QvThermal"));
    mainPort = QStringLiteral("QvThermal");
    const struct {
        TOptMode mode;
        Qt::Key key;
        plat::ModalResult result;
    } cases[] = {{optOptions, Qt::Key_Return, plat::mrOk}, {optOptions, Qt::Key_Escape, plat::mrCancel},
                 {optPrint, Qt::Key_Return, plat::mrOk},   {optPrint, Qt::Key_Enter, plat::mrOk},
                 {optPrint, Qt::Key_Escape, plat::mrCancel}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.key);
        form->hide();
        if (c.mode == optPrint) {
            showPrint(true);
        } else {
            form->SetOptMode(c.mode);
            form->show();
        }
        form->SetModalResult(plat::mrNone);
        QCheckBox* box = c.mode == optPrint ? form->cbxRollBack : form->cbxAllLines;
        box->setFocus();
        QTest::keyClick(box, c.key);
        EXPECT_EQ(form->GetModalResult(), c.result);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

// Each showing is centred vertically on the screen with its own size: the
// options mode, taller than the print mode shown before it, kept the print
// mode's place and its OK and Cancel fell below the screen's bottom edge.
TEST_F(FormOptionsTest, EveryShowingFitsTheScreen)
{
    spooler->addPrinter(QStringLiteral("QvThermal"));
    QWidget owner;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    owner.setGeometry(screen.adjusted(0, 24, 0, 0));
    owner.show();
    owner.activateWindow();
    const TOptMode modes[] = {optPrint, optOptions, optColour, optOptions};
    for (const TOptMode mode : modes) {
        SCOPED_TRACE(testing::Message() << mode);
        form->hide();
        if (mode == optPrint) {
            showPrint(true);
        } else {
            form->SetOptMode(mode);
            form->show();
        }
        QApplication::processEvents();
        const QRect frame = form->frameGeometry();
        EXPECT_TRUE(screen.contains(frame)) << frame.top() << ".." << frame.bottom() << " on " << screen.bottom();
        EXPECT_LE(std::abs(frame.center().y() - screen.center().y()), 1);
        EXPECT_TRUE(screen.contains(form->btnOK->mapToGlobal(form->btnOK->rect().bottomRight())));
    }
}

// The port "file:" asks for the output file on OK; cancelling that dialog
// keeps the window open.
TEST_F(FormOptionsTest, PrintToFileAsksForTheFile)
{
    features[featPRINTTOFILE] = true;
    mainPort = QStringLiteral("file:");
    showPrint(true);
    ASSERT_EQ(form->cboThermConnect->currentText(), QStringLiteral("file:"));
    QString answer;
    int asked = 0;
    const auto kept = TFormOptions::PrintToFileDialog();
    TFormOptions::PrintToFileDialog() = [&](QWidget*, QString& file) {
        ++asked;
        file = answer;
        return !answer.isEmpty();
    };
    EXPECT_FALSE(form->btnOKClick());
    EXPECT_NE(form->GetModalResult(), plat::mrOk);
    answer = QStringLiteral("/tmp/labels.prn");
    EXPECT_TRUE(form->btnOKClick());
    EXPECT_EQ(form->PrintFileName, answer);
    EXPECT_EQ(asked, 2);
    TFormOptions::PrintToFileDialog() = kept;
}

TEST_F(FormOptionsTest, ResetRemovesOnlyNeverAskAgainValues)
{
    WriteRegString(0, QStringLiteral("settings"), QStringLiteral("NeverAskAgainGFTSavedOK"), QStringLiteral("1"));
    WriteRegString(0, QStringLiteral("settings"), QStringLiteral("NeverAskAgainPrintCalibration"), QStringLiteral("1"));
    WriteRegString(0, QStringLiteral("settings"), QStringLiteral("Units"), QStringLiteral("inches"));
    form->SetOptMode(optOptions);
    form->show();
    form->btnResetNever->click();
    EXPECT_EQ(messages.last(), QStringLiteral("2 'Never show again' switches removed"));
    form->btnResetNever->click();
    EXPECT_EQ(messages.last(), QStringLiteral("No 'Never show again' switches were in use"));
    EXPECT_EQ(ReadRegString(0, QStringLiteral("settings"), QStringLiteral("Units"), QString()), QStringLiteral("inches"));
}

TEST_F(FormOptionsTest, ColourSchemesAndAllLines)
{
    struct Case {
        int type;
        bool thermal;
        plat::Color fg, bg;
    } cases[] = {{3, false, plat::clBlack, plat::clYellow}, {4, false, plat::clWhite, plat::clRed},
                 {5, false, plat::clWhite, plat::clBlue},   {6, false, plat::clBlack, plat::clRed},
                 {7, false, plat::clBlack, plat::clBlue},   {1, true, plat::clBlack, plat::clWhite},
                 {2, true, plat::clWhite, plat::clBlack}};
    for (const Case& c : cases) {
        form->FThermalJob = c.thermal;
        form->SetColourType(c.type);
        EXPECT_EQ(form->GetForeColour(), c.fg) << c.type;
        EXPECT_EQ(form->GetBackColour(), c.bg) << c.type;
    }
    form->SetAllLines(true);
    EXPECT_EQ(settings.value(QStringLiteral("settings\\options/alllines")), QStringLiteral("1"));
    EXPECT_TRUE(form->GetAllLines());
    form->SetAllLines(false);
    EXPECT_FALSE(form->GetAllLines());
    features[featAllLines] = true;
    EXPECT_TRUE(form->GetAllLines());
}

namespace {

// A page-printer job with two template options, the second one current.
void makeOptionsJob(TJobSet& job, bool listOrder)
{
    jobtool::InitJobTool();
    SetCurrentJob(&job);
    job.MakeNewTemplate(210000, 297000);
    TTemplateSet* ts = job.TemplateSet;
    ts->SetQzPartNum(QStringLiteral("QZ-100"));
    ts->MakeCutTemplate(10000, 10000, 60000, 30000);
    ts->MakeUserTemplate(10000, 10000, 60000, 30000, 0, QStringLiteral("List1"));
    ts->MakeNewUTLS(QStringLiteral("Two"));
    ts->MakeUserTemplate(10000, 10000, 30000, 30000, 0, QStringLiteral("List1"));
    ts->FListOrder = listOrder;
    job.SetAltered(false);
}

class FormOptionsJobTest : public FormOptionsTest {
protected:
    void SetUp() override
    {
        FormOptionsTest::SetUp();
        SetDialogAutomation([this](TfrmConfirm& d) {
            asked << d.Header() + QStringLiteral(": ") + d.GetPrompt().simplified();
            return answer ? answer : DefaultButtonResult(d);
        });
        folder = QDir(qvtest::sandboxDir()).filePath(QStringLiteral("options"));
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
    }
    void TearDown() override
    {
        SetDialogAutomation(nullptr);
        form.reset();
        SetCurrentJob(nullptr);
        FormOptionsTest::TearDown();
    }
    QStringList asked;
    int answer = 0;
    QString folder;
    TJobSet job{nullptr};
};

} // namespace

// The open job decides the printer-dependent controls on every showing, not
// the job that was printed last: a thermal job has no calibration and a
// reverse-print box, a page-printer job both calibration and colour modes.
TEST_F(FormOptionsJobTest, PrinterControlsFollowTheOpenJob)
{
    makeOptionsJob(job, false);
    const struct {
        const char* media;
        bool printedThermalBefore;
        bool calibrate;
        const char* colourBox;
    } cases[] = {{"T", false, false, "Reverse Print"},
                 {"L", true, true, "Colour"},
                 {"T", true, false, "Reverse Print"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.media);
        job.TemplateSet->FMedia = QLatin1String(c.media);
        form->hide();
        form->FThermalJob = c.printedThermalBefore;
        form->SetOptMode(optOptions);
        form->show();
        EXPECT_EQ(form->pnlCalibrate->isVisibleTo(form.get()), c.calibrate);
        EXPECT_EQ(form->cbxColourCode->text(), QLatin1String(c.colourBox));
        EXPECT_EQ(form->selColourMode->isVisibleTo(form.get()), c.calibrate);
    }
}

// The list order is offered for a job on a later template option whose
// template allows it; the switch changes the job, OK stores the choice, and
// the job keeps it through save and reload.
TEST_F(FormOptionsJobTest, ListOrderGoesToTheJobAndSurvivesReload)
{
    const struct {
        bool listOrder;
        int option;
        TOptMode mode;
        bool shown;
    } cases[] = {{true, 1, optOptions, true}, {true, 1, optPrint, true}, {true, 1, optColour, false},
                 {true, 0, optOptions, false}, {false, 1, optOptions, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option * 10 + int(c.mode));
        makeOptionsJob(job, c.listOrder);
        if (c.option == 0)
            job.TemplateSet->MakeCurrentUTLS(0);
        form->hide();
        form->SetOptMode(c.mode);
        form->show();
        EXPECT_EQ(form->pnlListOrder->isVisibleTo(form.get()), c.shown);
    }
    makeOptionsJob(job, true);
    int redraws = 0;
    PrintShellHooks().RedrawMain = [&] { ++redraws; };
    form->hide();
    form->SetOptMode(optOptions);
    form->show();
    ASSERT_TRUE(form->pnlListOrder->isVisibleTo(form.get()));
    EXPECT_FALSE(form->GetListDown());
    form->selOrder->SetPosition(1); // Along
    EXPECT_TRUE(job.JobInfo->FListDown);
    EXPECT_TRUE(job.GetAltered());
    EXPECT_GT(redraws, 0);
    saveOptionsShot(*form, QStringLiteral("printing-options-listorder.png"));
    ASSERT_TRUE(form->btnOKClick());
    EXPECT_EQ(settings.value(QStringLiteral("settings\\options/thermallabelsdown")), QStringLiteral("1"));

    const QString file = QDir(folder).filePath(QStringLiteral("order.qzj"));
    ASSERT_TRUE(job.SaveTofile(file));
    TJobSet loaded(nullptr);
    SetCurrentJob(&loaded);
    form->SetListDown(false);
    ASSERT_TRUE(loaded.LoadFromFile(file, false));
    EXPECT_TRUE(loaded.JobInfo->FListDown);
    EXPECT_TRUE(form->GetListDown()); // the loader told the window
    SetCurrentJob(&job);
}

// The program makes its options window on first use. Installed at the
// start, the job loader's hooks and the found port reach a window that does
// not exist yet: the first of them makes it, with the settings the start
// read; a window deleted is made again by the next. Run in a child process:
// the install holds for the process's life.
TEST_F(FormOptionsJobTest, InstalledHooksReachTheWindowBeforeItIsMade)
{
    const auto firstUse = [this] {
        form.reset();
        PrintServices().WriteString(QStringLiteral("settings\\Options"), QStringLiteral("ThermalLabelsDown"),
                                    QStringLiteral("1"));
        int made = 0;
        InstallOptionsWindow([&made](TFormOptions&) { ++made; });
        EXPECT_EQ(FormOptions(), nullptr);
        // Changed after the start: the first window keeps what the start read.
        PrintServices().WriteString(QStringLiteral("settings\\Options"), QStringLiteral("ThermalLabelsDown"),
                                    QStringLiteral("0"));

        makeOptionsJob(job, true);
        job.JobInfo->FListDown = true;
        job.JobInfo->FColourType = 5;
        job.JobInfo->FColourCoded = true;
        const QString file = QDir(folder).filePath(QStringLiteral("first-use.qzj"));
        ASSERT_TRUE(job.SaveTofile(file));
        TJobSet loaded(nullptr);
        SetCurrentJob(&loaded);
        ASSERT_TRUE(loaded.LoadFromFile(file, false));
        TFormOptions* w = FormOptions();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(made, 1);
        EXPECT_TRUE(w->GetListDown()); // the label order
        EXPECT_EQ(w->FColourType, 5); // the job's colours
        EXPECT_TRUE(w->cbxColourCode->isChecked());
        EXPECT_TRUE(w->FListDown); // the settings as the start read them

        delete w;
        ASSERT_EQ(FormOptions(), nullptr);
        ASSERT_TRUE(OptionsWindowPort());
        EXPECT_EQ(OptionsWindowPort()(QStringLiteral("usb://found")), -1);
        ASSERT_NE(FormOptions(), nullptr);
        EXPECT_EQ(made, 2);
        EXPECT_EQ(ProgramThermalOptions().Port, QStringLiteral("usb://found"));
        EXPECT_FALSE(FormOptions()->FListDown); // a later window reads the settings anew
        EXPECT_EQ(OptionsWindow(), FormOptions());
        delete FormOptions();
        DocumentHooks().TakeJobColourType();
        EXPECT_EQ(made, 3);
        ASSERT_NE(FormOptions(), nullptr);
        EXPECT_EQ(FormOptions()->FColourType, 5);
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            firstUse();
            std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

// Schemes 1 and 2 ask for the colour on page-printer jobs; every change
// goes to the job, OK stores the settings and the custom colours, and the
// job brings its colours back when it is loaded again.
TEST_F(FormOptionsJobTest, ColoursGoToTheJobAndComeBackWithIt)
{
    makeOptionsJob(job, false);
    QColor offered;
    QColor pick(10, 120, 200);
    bool accept = true;
    form->ColourDialog = [&](QColor& c, const QString& title) {
        offered = c;
        asked << title;
        if (accept)
            c = pick;
        return accept;
    };
    int userChanges = 0;
    form->fOnColourChanged = [&] { ++userChanges; };
    form->SetOptMode(optColour);
    form->show();
    form->cbxColourCode->click();
    form->PickScheme(1);
    EXPECT_EQ(asked.last(), QStringLiteral("Select text colour"));
    EXPECT_EQ(job.JobInfo->FColourType, 1);
    EXPECT_EQ(job.JobInfo->FColourFG, plat::FromQColor(pick));
    EXPECT_TRUE(job.JobInfo->FColourCoded);
    EXPECT_TRUE(job.GetAltered());
    accept = false;
    form->PickScheme(2); // cancelled: nothing changes
    EXPECT_EQ(job.JobInfo->FColourType, 1);
    EXPECT_EQ(userChanges, 2);

    QColorDialog::setCustomColor(0, QColor(1, 2, 3));
    ASSERT_TRUE(form->btnOKClick());
    EXPECT_EQ(settings.value(QStringLiteral("colourdata/colourtype")), QStringLiteral("1"));
    QStringList custom;
    ASSERT_TRUE(ReadRegStrings(0, QStringLiteral("ColourData"), QStringLiteral("CustomColour"), custom));
    ASSERT_EQ(custom.size(), 16);
    EXPECT_EQ(custom[0], QString::number(uint32_t(plat::FromQColor(QColor(1, 2, 3)))));

    const QString file = QDir(folder).filePath(QStringLiteral("colour.qzj"));
    ASSERT_TRUE(job.SaveTofile(file));
    form->SetColourType(5);
    TJobSet loaded(nullptr);
    SetCurrentJob(&loaded);
    ASSERT_TRUE(loaded.LoadFromFile(file, false));
    EXPECT_EQ(form->FColourType, 1);
    EXPECT_EQ(form->GetForeColour(), plat::FromQColor(pick));
    EXPECT_TRUE(form->cbxColourCode->isChecked());
    EXPECT_FALSE(loaded.GetAltered());
    EXPECT_EQ(userChanges, 2); // loading is not a change by the user
    SetCurrentJob(&job);

    // A thermal job's sample toggles black on white and white on black.
    form->FThermalJob = true;
    form->SetColourType(1);
    QTest::mouseClick(form->lblColourSample, Qt::LeftButton);
    EXPECT_EQ(form->FColourType, 2);
    EXPECT_EQ(form->GetBackColour(), plat::clBlack);
}

TEST_F(FormOptionsJobTest, NewDataMatrixDefaultsReachTheJobsBarcodesWhenAsked)
{
    makeOptionsJob(job, false);
    TLabelDefinition* d = job.MakeLabelDefinition(30000, 30000, 0, QStringLiteral("Codes"));
    auto* dm = dynamic_cast<TQzBarCodeField*>(d->MakeBarCodeField(1000, 1000, 20000, 20000, QString(), bcDataMatrix));
    auto* c128 = dynamic_cast<TQzBarCodeField*>(d->MakeBarCodeField(1000, 22000, 20000, 5000, QString(), bcCode128));
    ASSERT_TRUE(dm && c128);
    job.MakeLabelBrick(10000, 10000, 30000, 30000, 0, QStringLiteral("Codes"), d->UserName());
    const TDatamatrixWhitespace saved = DatamatrixWhitespaceDefaults();
    DatamatrixWhitespaceDefaults().AmountPixels = 2;
    DatamatrixWhitespaceDefaults().ThresholdMM = 7;
    auto* code = dynamic_cast<TBarCodeDataMatrix*>(dm->BarCode());
    ASSERT_TRUE(code);
    const int before = code->PixelReduction();

    answer = plat::mrNo;
    EXPECT_EQ(form->ChangeAllDataMatrix(), 0);
    EXPECT_EQ(code->PixelReduction(), before);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], QStringLiteral("Data Matrix Opions: Change all data matrix barcodes in the current job to the new "
                                       "default values?"));
    answer = 0; // Yes
    EXPECT_EQ(form->ChangeAllDataMatrix(), 1);
    EXPECT_EQ(code->PixelReduction(), 2);
    EXPECT_EQ(code->PixelReductionThresholdMu(), 7000);
    EXPECT_TRUE(job.GetAltered());
    DatamatrixWhitespaceDefaults() = saved;

    // A job without labels is not asked.
    TJobSet empty(nullptr);
    SetCurrentJob(&empty);
    asked.clear();
    EXPECT_EQ(form->ChangeAllDataMatrix(), 0);
    EXPECT_TRUE(asked.isEmpty());
    SetCurrentJob(&job);
}

// The template's printer hints: the dials' positions and a button per
// picture, shown beside the options window and hidden with it.
TEST_F(FormOptionsJobTest, PrinterHintsShowTheirPicturesBesideTheWindow)
{
    makeOptionsJob(job, false);
    job.TemplateSet->FDials = QStringLiteral("3,5");
    job.TemplateSet->FDialsImage = QStringLiteral("dials.png");
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(QColor(0x40, 0x80, 0xc0));
    ASSERT_TRUE(picture.save(QDir(folder).filePath(QStringLiteral("dials.png"))));
    TfrmImageView view;
    view.Folders = [this] { return QStringList{folder}; };
    spooler->addPrinter(QStringLiteral("QvThermal"));
    mainPort = QStringLiteral("QvThermal");
    showPrint(true);
    EXPECT_TRUE(form->pnlDials->isVisibleTo(form.get()));
    EXPECT_EQ(form->lblDialH->text(), QStringLiteral("Horizontal Dial: 3"));
    EXPECT_EQ(form->lblDialV->text(), QStringLiteral("Vertical Dial: 5"));
    EXPECT_FALSE(form->pnlGuide->isVisibleTo(form.get()));
    EXPECT_FALSE(form->btnDials->icon().isNull());
    QTest::mouseClick(form->btnDials, Qt::LeftButton);
    EXPECT_TRUE(view.isVisible());
    EXPECT_EQ(view.GetImageFile(), QStringLiteral("dials.png"));
    EXPECT_EQ(view.FCallingFrm, form.get());
    EXPECT_EQ(view.FFadeSpeed, 2);
    EXPECT_GE(view.x(), form->frameGeometry().right());
    saveOptionsShot(*form, QStringLiteral("printing-options-hints.png"));
    form->hide();
    EXPECT_FALSE(view.isVisible());
}

// The "file:" port asks for the output file; cancelling keeps the window.
TEST_F(FormOptionsJobTest, PrintToFileCancelledKeepsTheWindow)
{
    features[featPRINTTOFILE] = true;
    QString chosen;
    int asked = 0;
    const auto kept = TFormOptions::PrintToFileDialog();
    TFormOptions::PrintToFileDialog() = [&](QWidget*, QString& file) {
        ++asked;
        file = chosen;
        return !chosen.isEmpty();
    };
    showPrint(true);
    form->SelectPort(QStringLiteral("file:"));
    ASSERT_EQ(form->cboThermConnect->currentText(), QStringLiteral("file:"));
    form->SetModalResult(plat::mrNone);
    EXPECT_FALSE(form->btnOKClick());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(form->GetModalResult(), plat::mrNone);
    chosen = QDir(folder).filePath(QStringLiteral("out.prn"));
    EXPECT_TRUE(form->btnOKClick());
    EXPECT_EQ(form->PrintFileName, chosen);
    EXPECT_EQ(form->GetModalResult(), plat::mrOk);
    TFormOptions::PrintToFileDialog() = kept;
}

namespace {

// Darkness "Reset" and a double-click on its box: the template's darkness
// at 300 dpi, else 22; a template without a darkness shows the reset value.
// The red "D" marks a double-heat template.
TEST_F(FormOptionsJobTest, DarknessResetsToTheTemplatesAndDoubleHeatIsMarked)
{
    features[featLOWERDPI] = true;
    makeOptionsJob(job, false);
    job.TemplateSet->FMedia = QStringLiteral("T");
    job.TemplateSet->SetDarkness(17);
    job.TemplateSet->SetDoubleHeat(true);
    showPrint(true);
    ASSERT_EQ(form->selCLPModel->currentIndex(), 1);
    EXPECT_TRUE(form->lblDoubleHeat->isVisibleTo(form.get()));
    form->tbDarkness->setValue(5);
    form->btnDarknessReset->click();
    EXPECT_EQ(form->tbDarkness->value(), 17);
    form->tbDarkness->setValue(5);
    QTest::mouseDClick(form->edDarkness, Qt::LeftButton);
    EXPECT_EQ(form->tbDarkness->value(), 17);
    form->selCLPModel->setCurrentIndex(0);
    form->btnDarknessReset->click();
    EXPECT_EQ(form->tbDarkness->value(), 22);

    // Options without a darkness show the reset value: the template's.
    form->hide();
    form->ThermOpts().SetDarkness(0);
    job.TemplateSet->SetDoubleHeat(false);
    showPrint(true);
    EXPECT_EQ(form->tbDarkness->value(), 17);
    EXPECT_FALSE(form->lblDoubleHeat->isVisibleTo(form.get()));
}

// The tutorial videos: "Underline.mp4" beside the character options, and
// the colour video for page-printer jobs only.
TEST_F(FormOptionsJobTest, TutorialVideosPlayTheirFiles)
{
    QStringList played;
    PrintShellHooks().PlayVideo = [&](const QString& v) { played << v; };
    form->btnUnderlineVideo->click();
    form->btnColourVideo->click();
    EXPECT_EQ(played, (QStringList{QStringLiteral("Underline.mp4"), QStringLiteral("QZ_B.R.F._Colours.mp4")}));
    makeOptionsJob(job, false);
    job.TemplateSet->FMedia = QStringLiteral("T");
    form->SetOptMode(optOptions);
    form->show();
    EXPECT_FALSE(form->btnColourVideo->isVisibleTo(form.get()));
}

} // namespace

namespace {

// Without stored colours the window starts black on white for a thermal
// job and black on yellow for a page-printer job; the double-sided box is
// offered for thermal jobs only.
TEST_F(FormOptionsJobTest, ColourDefaultAndDoubleSidedBoxFollowThePrinter)
{
    features[featDSPRINT] = true;
    makeOptionsJob(job, false);
    for (const bool thermal : {true, false}) {
        SCOPED_TRACE(thermal ? "thermal" : "page printer");
        DeleteRegValue(0, QStringLiteral("ColourData"), QStringLiteral("ColourBG"));
        job.TemplateSet->FMedia = thermal ? QStringLiteral("T") : QStringLiteral("L");
        form = std::make_unique<TFormOptions>();
        EXPECT_EQ(form->GetForeColour(), plat::clBlack);
        EXPECT_EQ(form->GetBackColour(), thermal ? plat::clWhite : plat::clYellow);
        showPrint(true);
        EXPECT_EQ(form->cbxDoubleSided->isVisibleTo(form.get()), thermal);
        form->hide();
    }
}

} // namespace
