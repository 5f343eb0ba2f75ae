// The settings carried from one run to the next: in-process on the shown
// main window, and the real program started twice on one settings folder.
#include "tests/shell/ShellTestSupport.h"

#include "barcodes/BarData.h"
#include "editing/JobOptions.h"
#include "foundation/ui/BaseForm.h"
#include "foundation/Features.h"
#include "foundation/regutils.h"
#include "platform/gdi/Font.h"
#include "platform/ipc/LocalInstance.h"
#include "foundation/PrnRec.h"
#include "printing/ui/FormOptions.h"
#include "shell/AppSettings.h"
#include "editing/LabMan.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QSlider>
#include <QTimer>
#include <QThread>

using namespace shelltest;

namespace {

// Runs each test on an empty store: the three key trees are wiped before the base fixture sets up
// and again after it has gone down. Tests write registry values or change the main window, call
// the save and load functions, then compare both sides.
class AppSettingsTest : public ShellTest {
protected:
    void SetUp() override
    {
        // The wipe has to come before the base set-up, so that nothing started there can pick up
        // values an earlier test stored. Deleting the tree also takes the subkeys, such as
        // settings\Options and DeskTop\formMain.
        for (const char* key : {"settings", "DeskTop", "Files"})
            DeleteRegKeyTree(0, QLatin1String(key));
        ShellTest::SetUp();
    }
    void TearDown() override
    {
        // The base goes down first, so anything it still writes on the way is removed by the wipe
        // below. AppOptions() outlives the fixture, so it is put back to its defaults by hand.
        ShellTest::TearDown();
        AppOptions() = TAppOptions();
        for (const char* key : {"settings", "DeskTop", "Files"})
            DeleteRegKeyTree(0, QLatin1String(key));
    }
    // Asks the main window by action name, so a test sees the tick the menu shows and not just the
    // option behind it.
    bool checked(const char* action) const { return main->MainActionChecked(QLatin1String(action)); }
};

// QV_BIN_DIR is a string macro set by the build. It joins the literal beside it at compile time,
// so it must stay a plain quoted path.
QString settingsProgram() { return QStringLiteral(QV_BIN_DIR "/quibrel-vextane"); }

// Starts the program, waits until it listens, asks it to end as SIGTERM
// does (the main window's own shut-down) and waits for the end.
void runProgramOnce(const QStringList& args)
{
    // If an assertion below returns early, the destructor of this local kills a program that is
    // still running. Such a return leaves only this helper; the calling test goes on with its own
    // checks.
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(settingsProgram(), args);
    ASSERT_TRUE(p.waitForStarted(10000));
    QElapsedTimer t;
    t.start();
    // The wait ends when the instance answers, when the process has ended, or after 20 seconds.
    // Watching the process state keeps an early exit from costing the whole wait.
    while (!plat::InstanceRunning(MainWindowClass(), 200) && p.state() != QProcess::NotRunning && t.elapsed() < 20000)
        QThread::msleep(50);
    // The loop does not say why it stopped; this tells a program that died during its start from
    // one that is still up.
    ASSERT_EQ(p.state(), QProcess::Running);
    // The first showing loads the settings and opens the file through queued
    // calls after the endpoint is up; a loaded machine (the sanitizer runs)
    // needs more than a blink for them.
    QThread::msleep(1500);
    p.terminate();
    ASSERT_TRUE(p.waitForFinished(20000));
    // A process ended by an unhandled signal reports CrashExit, so NormalExit shows that the
    // program caught the request and left through its own shut-down. The exit code below means
    // something only in that case.
    ASSERT_EQ(p.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(p.exitCode(), 0);
}

// Returns the stored text itself, so the tests compare the exact spelling: "1.5" and "1,5", or
// "True" and "true", count as different.
QString setting(const char* key, const char* name) { return ReadRegString(0, QLatin1String(key), QLatin1String(name)); }

QStringList closedJobs()
{
    // The list keeps the stored order, and callers compare it whole, so a swapped, doubled or
    // additional entry fails as much as a lost one.
    QStringList list;
    ReadRegStrings(0, ClosedFilesKey(), QStringLiteral("Job"), list);
    return list;
}

} // namespace

TEST(AppSettingsScaleTest, DecimalPointAndCommaReadAlike)
{
    // Either separator gives the same number and blanks around it are ignored. Text that is not
    // one whole number gives 0, which covers a second separator ("1.2.3") and "nan", although the
    // latter is a valid floating-point text. Zero thus serves as "no usable scale".
    const struct {
        const char* text;
        double scale;
    } cases[] = {{"1.5", 1.5}, {"1,5", 1.5}, {" 2 ", 2}, {"", 0}, {"abc", 0}, {"1.2.3", 0}, {"nan", 0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ScaleFromText(QLatin1String(c.text)), c.scale) << c.text;
}

TEST(AppSettingsFontTest, FontTextRoundTripsAndBadTextKeepsTheFont)
{
    plat::Font f;
    // The name holds a comma, a blank and single quotes, the characters most likely to upset a
    // comma-separated list of quoted parts. The height is negative and two styles are combined, so
    // sign and set must survive as well.
    f.Name = QStringLiteral("Courier, 'New'");
    f.Height = -27;
    f.Style = plat::fsBold | plat::fsUnderline;
    f.FontColor = plat::RGB(10, 20, 30);
    const QString text = FontToString(f);
    EXPECT_TRUE(text.startsWith(QStringLiteral("\"object TFontWrapper\"")));
    plat::Font back;
    ASSERT_TRUE(StringToFont(text, back));
    EXPECT_EQ(back, f);

    plat::Font keep;
    // The rows are an empty text, a text without the structure, a height that is no number, an
    // unknown style name and an object cut off before its "end". All of them go into the same
    // font, so a value half applied by any row shows in the comparison after the loop.
    for (const char* bad : {"", "rubbish", "\"object TFontWrapper\",\"  Font.Height = x\",end",
                            "\"object TFontWrapper\",\"  Font.Style = [fsWide]\",end", "\"object TFontWrapper\""})
        EXPECT_FALSE(StringToFont(QLatin1String(bad), keep)) << bad;
    EXPECT_EQ(keep, plat::Font());
}

TEST_F(AppSettingsTest, GeneralSettingsComeBack)
{
    // The wanted states are mixed on and off. Before loading, each action is set to the opposite,
    // so a load that skips one of them, or ticks them all alike, is noticed.
    const struct {
        const char* action;
        bool on;
    } views[] = {{"actViewTemplates", true},      {"actViewPrePrinting", false},     {"actViewLabelOutlines", true},
                 {"actViewFields", true},         {"actViewPrePrintOutlines", false}, {"actSetShowLines", false},
                 {"actViewTemplateInfo", false}};
    for (const auto& v : views)
        main->Action(QLatin1String(v.action))->setChecked(v.on);
    main->Zoom = 2.5;
    AppOptions().Alignment = QStringLiteral("Right");
    AppOptions().ResetPage = false;
    AppOptions().PrintPageInfo = true;
    AppOptions().AllLines = false;
    AppOptions().LabScale = 3.25;
    // Plants a value under settings\Options that saving has to remove; the check after the save
    // expects nothing to be left of it.
    WriteRegString(0, QStringLiteral("settings\\Options"), QStringLiteral("ShowF1Hint"), QStringLiteral("x"));
    EXPECT_TRUE(SaveAppSettings());
    EXPECT_EQ(setting("settings", "Alignment"), QStringLiteral("Right"));
    EXPECT_EQ(setting("settings", "MainScale"), QStringLiteral("2.5"));
    EXPECT_EQ(setting("settings\\Options", "ShowF1Hint"), QString());

    // Everything back to the defaults, then loaded again.
    for (const auto& v : views)
        main->Action(QLatin1String(v.action))->setChecked(!v.on);
    main->Zoom = 1;
    // Resets only the options in memory. The stored values stay, so whatever differs from the
    // defaults after the load came from the store.
    AppOptions() = TAppOptions();
    ASSERT_TRUE(LoadAppSettings());
    for (const auto& v : views)
        EXPECT_EQ(checked(v.action), v.on) << v.action;
    EXPECT_DOUBLE_EQ(main->Zoom, 2.5);
    // The slider counts in hundredths of the zoom: 2.5 becomes 250.
    EXPECT_EQ(main->tbViewScale->value(), 250);
    EXPECT_EQ(AppOptions().Alignment, QStringLiteral("Right"));
    EXPECT_FALSE(AppOptions().ResetPage);
    EXPECT_TRUE(AppOptions().PrintPageInfo);
    EXPECT_FALSE(AppOptions().AllLines);
    EXPECT_FALSE(checked("actSetPrintAllLines"));
    EXPECT_DOUBLE_EQ(AppOptions().LabScale, 3.25);
    // The print record follows the view actions: actSetShowLines was saved off and
    // actViewLabelOutlines on.
    EXPECT_FALSE(PrnRec().ShowLines);
    EXPECT_TRUE(PrnRec().ShowLabelOutlines);
}

// "Print all lines" as the user leaves it: a first start stores the default
// where the options window, its box and the menu read it, and what the
// window or the menu command changed afterwards is what the end stores.
TEST_F(AppSettingsTest, PrintAllLinesKeepsTheUsersChoice)
{
    TFormOptions options; // the program's options window
    // The fallback of -1 keeps "never stored" apart from a stored 0 or 1, so the first check
    // proves that the load itself wrote the default.
    auto stored = [] { return ReadRegInteger(0, QStringLiteral("settings\\Options"), QStringLiteral("AllLines"), -1); };
    ASSERT_TRUE(LoadAppSettings());
    EXPECT_EQ(stored(), 1);
    EXPECT_TRUE(options.cbxAllLines->isChecked());
    EXPECT_TRUE(checked("actSetPrintAllLines"));

    // click() sends the same signals as a user's click, so the box's handler has to carry the
    // change into the options before they are saved.
    options.cbxAllLines->click(); // unticked in the options window
    ASSERT_TRUE(SaveAppSettings());
    EXPECT_EQ(stored(), 0);
    // The default is ticked, as the first start showed, so the unticked box and menu after this
    // load can only come from the stored 0.
    AppOptions() = TAppOptions();
    ASSERT_TRUE(LoadAppSettings());
    EXPECT_FALSE(options.cbxAllLines->isChecked());
    EXPECT_FALSE(checked("actSetPrintAllLines"));

    main->Action(QStringLiteral("actSetPrintAllLines"))->trigger(); // ticked through the menu
    ASSERT_TRUE(SaveAppSettings());
    EXPECT_EQ(stored(), 1);
}

TEST_F(AppSettingsTest, AllLinesSwitchTicksAndHidesWithoutReading)
{
    // The stored 0 contradicts the switch on purpose. With swAllLines set the option must still
    // end up true, which shows that the stored value was passed over.
    WriteRegInteger(0, QStringLiteral("settings\\Options"), QStringLiteral("AllLines"), 0);
    SetFeatures(TFeatureSet{swAllLines}, fmAdd);
    ASSERT_TRUE(LoadAppSettings());
    EXPECT_TRUE(checked("actSetPrintAllLines"));
    EXPECT_FALSE(main->Action(QStringLiteral("actSetPrintAllLines"))->isVisible());
    EXPECT_TRUE(AppOptions().AllLines);
}

TEST_F(AppSettingsTest, ThermalDriverAndCustomSplitsFollowTheirSwitches)
{
    // The two settings work in opposite directions. The thermal option is stored as wanted but
    // counts only while swThermal is on, whereas ForceCustomSplits itself turns the feature
    // swCustomSplit on or off.
    WriteRegString(0, QStringLiteral("settings\\Options"), QStringLiteral("UsethermalPrintDriver"), QStringLiteral("True"));
    WriteRegBool(QStringLiteral("settings\\Options"), QStringLiteral("ForceCustomSplits"), true);
    SetFeatures(TFeatureSet{swThermal}, fmRemove);
    ASSERT_TRUE(LoadAppSettings());
    EXPECT_FALSE(AppOptions().ThermalDriver);
    EXPECT_TRUE(HasFeature(swCustomSplit));
    SetFeatures(TFeatureSet{swThermal}, fmAdd);
    // The first load switched swCustomSplit on, so a stored false has to take the feature away
    // again, not merely leave it alone.
    WriteRegBool(QStringLiteral("settings\\Options"), QStringLiteral("ForceCustomSplits"), false);
    ASSERT_TRUE(LoadAppSettings());
    EXPECT_TRUE(AppOptions().ThermalDriver);
    EXPECT_FALSE(HasFeature(swCustomSplit));
}

TEST_F(AppSettingsTest, DesktopRestoresOnlyStoredWindowsThatAskForIt)
{
    TBaseForm kept, optedOut, zeros;
    kept.setObjectName(QStringLiteral("frmKept"));
    optedOut.setObjectName(QStringLiteral("frmOptedOut"));
    optedOut.SaveInDesktop = false;
    zeros.setObjectName(QStringLiteral("frmZeros"));
    // All three start from a geometry that no stored layout uses, so an untouched window can be
    // told from a restored one.
    for (TBaseForm* w : {&kept, &optedOut, &zeros})
        w->setGeometry(5, 6, 200, 100);
    // Writes a layout under DeskTop\<object name>, the name by which a stored layout is matched to
    // its window. FirstTime is stored as False, so a restored window can be recognised by that
    // flag too.
    auto store = [](const char* name, int left, int top, int width, int height, bool visible) {
        const QString key = QStringLiteral("DeskTop\\") + QLatin1String(name);
        WriteRegInteger(0, key, QStringLiteral("Left"), left);
        WriteRegInteger(0, key, QStringLiteral("Top"), top);
        WriteRegInteger(0, key, QStringLiteral("Width"), width);
        WriteRegInteger(0, key, QStringLiteral("Height"), height);
        WriteRegInteger(0, key, QStringLiteral("MinLeft"), -1);
        WriteRegInteger(0, key, QStringLiteral("MinTop"), 1);
        WriteRegString(0, key, QStringLiteral("Visible"), BoolToTrueFalse(visible));
        WriteRegString(0, key, QStringLiteral("FirstTime"), QStringLiteral("False"));
    };
    store("frmKept", 40, 50, 320, 240, true);
    store("frmOptedOut", 40, 50, 320, 240, true);
    // A layout whose window does not exist must be passed over without making the load fail.
    store("frmNoSuchWindow", 40, 50, 320, 240, true);
    // Position and size all zero count as no layout, even though Visible says True; otherwise the
    // window would come up with no size.
    const QString zeroKey = QStringLiteral("DeskTop\\frmZeros");
    for (const char* v : {"Left", "Top", "Width", "Height", "MinLeft", "MinTop"})
        WriteRegInteger(0, zeroKey, QLatin1String(v), 0);
    WriteRegString(0, zeroKey, QStringLiteral("Visible"), QStringLiteral("True"));

    // The main window stored hidden and minimised still shows.
    store("formMain", 30, 40, 900, 700, false);
    WriteRegInteger(0, QStringLiteral("DeskTop\\formMain"), QStringLiteral("State"), 1);

    ASSERT_TRUE(LoadDesktopSettings());
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(main->isMinimized());
    EXPECT_EQ(main->geometry().size(), QSize(900, 700));
    EXPECT_EQ(kept.geometry(), QRect(40, 50, 320, 240));
    EXPECT_TRUE(kept.isVisible());
    EXPECT_FALSE(kept.FirstTime);
    for (TBaseForm* w : {&optedOut, &zeros}) {
        EXPECT_EQ(w->geometry(), QRect(5, 6, 200, 100)) << w->objectName().toStdString();
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
        EXPECT_TRUE(w->FirstTime) << w->objectName().toStdString();
    }

    // Not ticked: nothing is restored, but the layout is still saved.
    AppOptions().SaveDesktop = false;
    kept.setGeometry(70, 80, 300, 200);
    ASSERT_TRUE(SaveDesktopSettings());
    EXPECT_EQ(setting("DeskTop", "SaveDeskTop"), QStringLiteral("False"));
    EXPECT_EQ(ReadRegInteger(0, QStringLiteral("DeskTop\\frmKept"), QStringLiteral("Left"), 0), 70);
    // The opted-out window stands at Left 5, so the 40 still stored shows that saving neither
    // overwrote nor removed its key.
    EXPECT_EQ(ReadRegString(0, QStringLiteral("DeskTop\\frmOptedOut"), QStringLiteral("Left")), QStringLiteral("40"));
    // Differs from the 70, 80, 300, 200 just saved, so a restore that ignored the unticked option
    // would move the window.
    kept.setGeometry(1, 2, 100, 100);
    ASSERT_TRUE(LoadDesktopSettings());
    EXPECT_EQ(kept.geometry(), QRect(1, 2, 100, 100));
}

// Two runs on one settings folder, then a run as if the settings came from
// another installation.
TEST(AppSettingsTwoRunsTest, SettingsRecentFilesAndLastJobComeBack)
{
    ASSERT_TRUE(QFileInfo::exists(settingsProgram()));
    // This test does without the fixture and its main window, so it clears the shared keys itself,
    // here and at its end.
    for (const char* key : {"settings", "DeskTop", "Files"})
        DeleteRegKeyTree(0, QLatin1String(key));
    const QString job = CopyOfSampleJob(QStringLiteral("two runs/last job.qzj"));
    // Several values are written in a spelling the program does not store itself: "1,5" must come
    // back as "1.5" and "true" as "True". That happens only if the run really loaded and saved
    // them.
    WriteRegString(0, QStringLiteral("settings"), QStringLiteral("MainScale"), QStringLiteral("1,5"));
    WriteRegString(0, QStringLiteral("settings"), QStringLiteral("Alignment"), QStringLiteral("Right"));
    WriteRegString(0, QStringLiteral("settings"), QStringLiteral("MainShowFld"), QStringLiteral("True"));
    WriteRegString(0, QStringLiteral("settings"), QStringLiteral("ShowLabOutlines"), QStringLiteral("true"));
    WriteRegString(0, QStringLiteral("settings"), QStringLiteral("ShowPrePrintOutlines"), QStringLiteral("False"));

    runProgramOnce({job});
    auto expectSettingsKept = [] {
        EXPECT_EQ(setting("settings", "MainScale"), QStringLiteral("1.5"));
        EXPECT_EQ(setting("settings", "Alignment"), QStringLiteral("Right"));
        EXPECT_EQ(setting("settings", "MainShowFld"), QStringLiteral("True"));
        EXPECT_EQ(setting("settings", "ShowLabOutlines"), QStringLiteral("True"));
        EXPECT_EQ(setting("settings", "ShowPrePrintOutlines"), QStringLiteral("False"));
        EXPECT_EQ(setting("DeskTop", "SaveDeskTop"), QStringLiteral("True"));
        EXPECT_EQ(setting("Files", "SaveFileInfo"), QStringLiteral("True"));
    };
    expectSettingsKept();
    EXPECT_EQ(ReadRegString(0, CurrentFilesKey(), QStringLiteral("Job")), job);
    EXPECT_EQ(closedJobs(), QStringList{job});
    EXPECT_GT(ReadRegInteger(0, QStringLiteral("DeskTop\\formMain"), QStringLiteral("Width"), 0), 0);

    // The second run names no file: the last job opens again (the shut-down
    // stores it only when it is open) and the Reopen menu is refilled.
    const QString other = CopyOfSampleJob(QStringLiteral("two runs/older job.qzj"));
    // The job is reopened and closed again by the next run, yet the list must stay {job, other}: a
    // file already listed is not entered twice.
    ReplaceRegStrings(0, ClosedFilesKey(), QStringLiteral("Job"), {job, other});
    runProgramOnce({});
    expectSettingsKept();
    EXPECT_EQ(ReadRegString(0, CurrentFilesKey(), QStringLiteral("Job")), job);
    EXPECT_EQ(closedJobs(), (QStringList{job, other}));

    // Settings of another installation folder: neither comes back.
    WriteRegString(0, QStringLiteral("Files"), QStringLiteral("AppLocation"), QStringLiteral("/opt/elsewhere"));
    runProgramOnce({});
    expectSettingsKept();
    EXPECT_EQ(ReadRegString(0, CurrentFilesKey(), QStringLiteral("Job")), QString());
    EXPECT_EQ(closedJobs(), QStringList());
    for (const char* key : {"settings", "DeskTop", "Files"})
        DeleteRegKeyTree(0, QLatin1String(key));
}

// The label editor's zoom is the "LabScale" setting: read into the window
// when it exists, written back from it; a text that is no number (0) leaves
// the window's zoom alone rather than showing the label as nothing.
TEST_F(AppSettingsTest, TheLabelEditorsZoomComesFromAndGoesToLabScale)
{
    TFormLabMan* lm = FormLabMan();
    // The order of the rows matters: "rubbish" expects 1.25 because that is the zoom the row
    // before it left in the window.
    const struct {
        const char* stored;
        double zoom;
    } cases[] = {{"3,5", 3.5}, {"1.25", 1.25}, {"rubbish", 1.25}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        WriteRegString(0, QStringLiteral("settings"), QStringLiteral("LabScale"), QLatin1String(c.stored));
        LoadAppSettings();
        EXPECT_DOUBLE_EQ(lm->ViewingScaleLM, c.zoom);
    }
    // Only the window's own zoom is changed here, so the stored "4" shows that saving reads it
    // from there.
    lm->ViewingScaleLM = 4;
    EXPECT_TRUE(SaveAppSettings());
    EXPECT_EQ(setting("settings", "LabScale"), QStringLiteral("4"));
    // Loading and saving act on this window for as long as it exists, so it must not outlast the
    // test.
    FreeFormLabMan();
}
