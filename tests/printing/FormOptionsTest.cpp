// The options window in its three modes: panels per mode, the page edits,
// the thermal panel's OK (port, printer type, cutter), the never-ask-again
// reset, and screenshots of each mode.
#include "PrintTestSupport.h"

#include "foundation/regutils.h"
#include "printing/FormOptions.h"
#include "printing/PrintShellHooks.h"
#include "printing/options/ThermalOptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

namespace {

// A fatal assertion leaves only the function it stands in, and that function must return void. A
// failed grab or save is therefore reported here while the calling test goes on with its next
// case.
void saveOptionsShot(QWidget& w, const QString& name)
{
    // Showing a window leaves layout and paint events queued; they are handled first so that the
    // picture has the final geometry.
    QApplication::processEvents();
    const QImage img = w.grab().toImage();
    ASSERT_FALSE(img.isNull());
    ASSERT_TRUE(img.save(QDir(QStringLiteral(QV_BIN_DIR)).absoluteFilePath(name)));
}

class FormOptionsTest : public PrintingTest {
protected:
    // The window is built last, so that its constructor already meets the features, the port hook
    // and the cleared thermal options.
    void SetUp() override
    {
        PrintingTest::SetUp();
        features[featThermal] = true;
        features[featFineAdjust] = true;
        features[featPRINTTOFILE] = false;
        ResetPrintShellHooks();
        // The hook reads mainPort at the moment it is called, so a test can still set the port
        // after SetUp. It also holds the fixture's address, which is why TearDown resets the
        // hooks.
        PrintShellHooks().MainPort = [this] { return mainPort; };
        ProgramThermalOptions().Clear(false);
        form = std::make_unique<TFormOptions>();
    }
    void TearDown() override
    {
        // The window goes first, while the hooks and the base fixture it may use are still in
        // place.
        form.reset();
        ResetPrintShellHooks();
        PrintingTest::TearDown();
    }
    // The job flag and the driver box are set before SetOptMode, so that the mode is applied with
    // the kind of job already known.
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
    // The panels are named by their object names. A panel in neither list is not checked for that
    // row, and a null shot means that no picture is saved.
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
        // isVisibleTo tells whether the panel is shown within the window, whatever the desktop
        // does with the window itself. findChild gives null for an unknown name, so a renamed
        // panel needs its new name in the table.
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
    // The end page takes its limit from the tag, set here to 999, so 123 fits. The limit of the
    // copies is the window's own: 150 ends as 99.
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
    // Reads what the last row left in the copies box, so a row added after it changes this number.
    EXPECT_EQ(form->GetCopies(), 7);
}

// No printer is added and mainPort is empty, so the port box has no entry. OK must then refuse,
// end the window as cancelled and leave the port setting unwritten.
TEST_F(FormOptionsTest, OkWithoutAPortCancelsThePrint)
{
    showPrint(true);
    ASSERT_EQ(form->cboThermConnect->count(), 0);
    EXPECT_FALSE(form->btnOKClick());
    EXPECT_EQ(form->GetModalResult(), plat::mrCancel);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Print operation cancelled: Printer port not set")});
    EXPECT_FALSE(settings.contains(QStringLiteral("settings\\options/thermalprintdevice")));
}

// Without LOWERDPI only the 300 dpi printer exists; the cutter frequency
// follows the cutter switch.
TEST_F(FormOptionsTest, OkStoresTypeAndCutter)
{
    // With LOWERDPI on, model 0 gives the 200 type and model 1 the 300 type; with it off, the
    // index is ignored. The frequency is 1 without the cutter, 16777215 for a cut at the end of
    // the run, and otherwise the count: row three cuts every 3.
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
        // The same window serves all the rows. It is hidden and shown again after the feature
        // changes, and each control is set anew so that nothing carries over from the row before.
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
    // The dialog is reached through a reference to one shared function object. The earlier one is
    // put back at the end, because the replacement refers to locals of this test and must not
    // outlive them.
    const auto kept = TFormOptions::PrintToFileDialog();
    TFormOptions::PrintToFileDialog() = [&](QWidget*, QString& file) {
        ++asked;
        file = answer;
        return !answer.isEmpty();
    };
    // The answer is still empty, so the dialog counts as cancelled and OK fails without closing
    // the window as accepted. The second click, with a file name, must ask again: two calls in
    // all.
    EXPECT_FALSE(form->btnOKClick());
    EXPECT_NE(form->GetModalResult(), plat::mrOk);
    answer = QStringLiteral("/tmp/labels.prn");
    EXPECT_TRUE(form->btnOKClick());
    EXPECT_EQ(form->PrintFileName, answer);
    EXPECT_EQ(asked, 2);
    TFormOptions::PrintToFileDialog() = kept;
}

// Two of the three values carry the NeverAskAgain prefix, so the first click reports 2. The second
// finds none left and must say so, and Units has to survive both.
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

// The colour type is read together with the kind of job: types 1 and 2 are tried on a thermal job,
// 3 to 7 on an ordinary one. The flag is therefore set before the type.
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
    // The stored switch is off at this point, so the true result comes from the feature alone,
    // which overrides the setting.
    features[featAllLines] = true;
    EXPECT_TRUE(form->GetAllLines());
}
