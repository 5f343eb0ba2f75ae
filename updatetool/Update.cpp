/*
 * Runs an update window for a calling program: it settles who the caller is, then checks for and
 * downloads updates or starts the installers already downloaded. FormCreate drives the start in a
 * fixed order: identity, transfer object, settings dialog, window settings, caller look-up, then
 * the mode chosen by the arguments. The transfer in FFileTran calls back with progress, status
 * text and log lines, and lines marked as failures are gathered in FProblems. An ending goes
 * through EndTool, which waits while FRunning is set and otherwise takes effect once. Result codes
 * go to the caller's window if it was found; without one, the window or standard error gives the
 * reason.
 */
#include "updatetool/Update.h"

#include "foundation/ui/Confirm.h"
#include "foundation/FieldDefs.h"
#include "foundation/ProductInfo.h"
#include "foundation/TimeTrack.h"
#include "foundation/Utils.h"
#include "foundation/regutils.h"
#include "platform/ini/IniFile.h"
#include "platform/ipc/LocalInstance.h"
#include "platform/rtl/Format.h"
#include "updatetool/UpdateImages.h"
#include "webupdate/ConWebUpdate.h"
#include "webupdate/ui/settings.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolBar>
#include <climits>
#include <cstdio>

namespace {

// Sizes before scaling; they are passed through px() where they are used, so a new one needs the
// same. The four status widths add up to 400 and so fit the form width of 410.
constexpr int kFormWidth = 410;
constexpr int kDisplayHeight = 58;
constexpr int kCaptionRow = 18;
constexpr int kDetailsHeight = 96;
constexpr int kStatusWidths[4] = {110, 110, 90, 100};
// Longest value the command line passes on.
constexpr int kMaxArgumentValue = 9999;

int px(int v)
{
    return ScaleForDpi(v);
}

// Pads to two digits, 7 giving "07"; a longer number is not cut.
QString two(int64_t v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

// A missing value reads as 0 and so as off. Any other number is on, which lets a count such as
// WebUpdDownCount be asked as a flag.
bool settingOn(const char* name)
{
    return ReadRegInteger(0, wu::kWebUpdateKey, QLatin1String(name), 0) != 0;
}

// Stored as text but read back as a number by settingOn, so the text has to stay a numeral.
void writeReady(bool waiting)
{
    WriteRegString(0, wu::kWebUpdateKey, QStringLiteral("WebUpdReadyAndWaiting"),
                   waiting ? QStringLiteral("1") : QStringLiteral("0"));
}

// Windows hands a program its arguments with the quotes of the command
// line removed; the labelling program quotes most values.
QString unquoted(const QString& v)
{
    // A single quote character both starts and ends with a quote; the length test leaves it as it
    // is. One pair is removed, so inner quotes stay.
    if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
        return v.mid(1, v.size() - 2);
    return v;
}

// The calling programs the tool knows, looked for beside it in this order.
struct TKnownCaller {
    const char* File;
    // Becomes sWinTitle. A title that is not empty makes FormCreate look for the caller's window,
    // and it begins the tray tip.
    const char* Title;
    const char* Product;
    const char* Brand;
};
// The first file found wins, so the order decides when several of these programs share the folder.
const TKnownCaller kKnownCallers[] = {
    {"quibrel-vextane", "Advanced", "Quibrel Vextane Software", "Orlenby"},
    {"dravonel", "- Advanced", "Dravonel Labeling Software", "Tormaque"},
    {"tormaque-dravonel", "- Advanced", "Dravonel Labeling Software", "Tormaque"},
    {"ulmar-corvane", "Advanced Labeling", "ULMAR CORVANE Labeling System", "ULMAR"},
};

// Marks the window busy for a scope: an end asked for meanwhile waits.
class TBusy {
public:
    // The flag is cleared at the end, not restored. Two scopes on one flag must not nest, or the
    // inner one would mark the window idle while the outer still works.
    explicit TBusy(bool& flag) : FFlag(flag) { FFlag = true; }
    ~TBusy() { FFlag = false; }
    TBusy(const TBusy&) = delete;
    TBusy& operator=(const TBusy&) = delete;

private:
    bool& FFlag;
};

} // namespace

// Minutes and seconds, with hours in front only when there are some: 65000 ms gives "01:05" and
// 3725000 ms gives "01:02:05". A negative time counts as zero.
QString FormatElapsed(int64_t ms)
{
    if (ms < 0)
        ms = 0;
    const int64_t hours = (ms / 3600000) % 60;
    QString text;
    if (hours > 0)
        text = two(hours) + QLatin1Char(':');
    return text + two((ms / 60000) % 60) + QLatin1Char(':') + two((ms / 1000) % 60);
}

// The suffix takes 11 characters, so a title of more than 52 loses the end of the suffix first.
QString TrayTip(const QString& winTitle)
{
    // The notification area holds 63 characters and a terminator.
    return (winTitle + QStringLiteral(" Web Update")).left(63);
}

// The comparison is exact and minds case; an empty or unlisted brand gets the last text.
QString TaglineForBrand(const QString& brand)
{
    if (brand == QLatin1String("Tormaque"))
        return QStringLiteral("Keeping your Dravonel labeling software up to date");
    if (brand == QLatin1String("Vandrel"))
        return QStringLiteral("Keeping your Harvell labeling software up to date");
    return QStringLiteral("Keeping your Quibrel Vextane labelling software up to date");
}

// Builds the controls alone. The transfer and the settings dialog wait for FormCreate, which first
// has to settle the settings key.
TfrmUpdate::TfrmUpdate(QWidget* parent) : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("Web Update Tool"));
    setWindowIcon(UpdateToolIcon());
    // A single border with minimise and system menu; half transparent.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowOpacity(0.5);
    SaveInDesktop = false;

    // Adding the action to the window is what makes its shortcut work there: Start is in the tray
    // menu but not on the tool bar, and still answers to Ctrl+U.
    auto action = [this](const QString& text, TUpdateGlyph glyph, const QKeySequence& key, auto slot) {
        auto* a = new QAction(UpdateToolGlyph(glyph), text, this);
        if (!key.isEmpty())
            a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        addAction(a);
        return a;
    };
    actDetails = action(QStringLiteral("&Details"), TUpdateGlyph::Details, QKeySequence(), [this] { actDetailsExecute(); });
    actDetails->setCheckable(true);
    actProperties = action(QStringLiteral("&Settings/Proxy"), TUpdateGlyph::Settings,
                           QKeySequence(Qt::ALT | Qt::Key_Return), [this] { actPropertiesExecute(); });
    actClose = action(QStringLiteral("S&top"), TUpdateGlyph::Stop, QKeySequence(Qt::CTRL | Qt::Key_S),
                      [this] { actCloseExecute(); });
    // Enabled when a run starts or when EndWithReason shows its text. InProgress reads this state
    // too, so it is more than a matter of display.
    actClose->setEnabled(false);
    actTrayShowHide = action(QStringLiteral("&Hide to Tray"), TUpdateGlyph::HideToTray, QKeySequence(),
                             [this] { actTrayShowHideExecute(); });
    actUpdate = action(QStringLiteral("Start"), TUpdateGlyph::Start, QKeySequence(Qt::CTRL | Qt::Key_U),
                       [this] { actUpdateExecute(); });
    actShowHide = new QAction(QStringLiteral("Show/Hide update window"), this);
    connect(actShowHide, &QAction::triggered, this, [this] { ShowHideWindow(); });

    ToolBar1 = new QToolBar(this);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolBar1->setIconSize(QSize(px(16), px(16)));
    ToolBar1->setMovable(false);
    ToolBar1->addAction(actDetails);
    ToolBar1->addAction(actProperties);
    ToolBar1->addAction(actClose);
    ToolBar1->addAction(actTrayShowHide);

    pmTray = new QMenu(this);
    QFont bold = pmTray->font();
    bold.setBold(true);
    actShowHide->setFont(bold); // the default item
    pmTray->addAction(actShowHide);
    pmTray->addAction(actUpdate);
    pmTray->addAction(actClose);
    pmTray->addAction(actProperties);

    pnlDisplay = new plat::Panel(this);
    Gauge = new QProgressBar(pnlDisplay);
    Gauge->setRange(0, 100);
    Gauge->setValue(0);
    Gauge->setTextVisible(false);
    lblTagline = new QLabel(pnlDisplay);
    lblTagline->setAlignment(Qt::AlignCenter);

    pnlCaptions = new plat::Panel(this);
    // Places the caption but not the value label it returns: the value's width depends on the
    // window, so LayoutControls sets it.
    auto row = [this](const QString& caption, int n) {
        auto* c = new QLabel(caption, pnlCaptions);
        c->setGeometry(px(8), px(4 + n * kCaptionRow), px(56), px(kCaptionRow));
        auto* v = new QLabel(pnlCaptions);
        return v;
    };
    lblFile = row(QStringLiteral("File"), 0);
    lblVersion = row(QStringLiteral("Version"), 1);
    lblSize = row(QStringLiteral("Size"), 2);
    lblTime = row(QStringLiteral("Time"), 3);
    pnlCaptions->hide();

    // The failures of a run that did nothing, under the captions.
    pnlDetails = new plat::Panel(this);
    mmoDetails = new QPlainTextEdit(pnlDetails);
    mmoDetails->setReadOnly(true);
    mmoDetails->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    pnlDetails->hide();

    StatusBar = new QStatusBar(this);
    StatusBar->setSizeGripEnabled(false);
    for (int i = 0; i < 4; ++i) {
        StatusPanels[i] = new QLabel(StatusBar);
        StatusPanels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        StatusPanels[i]->setContentsMargins(px(2), 0, px(2), 0);
        StatusPanels[i]->setFixedWidth(px(kStatusWidths[i]));
        StatusBar->addWidget(StatusPanels[i]);
    }
    StatusBar->hide();

    // RecomputeHeight keeps a width above the form width, so the width is set first; otherwise a
    // wider default of a new window would remain.
    resize(px(kFormWidth), px(kDisplayHeight));
    RecomputeHeight();
}

TfrmUpdate::~TfrmUpdate()
{
    // The transfer is stopped and released first, while the labels its callbacks write to still
    // exist.
    if (FFileTran)
        FFileTran->SetAbort(true);
    FFileTran.reset();
    RemoveTrayIcon();
}

// ------------------------------------------------------------------ start-up

void TfrmUpdate::FormCreate(const QStringList& arguments)
{
    FArguments = arguments;
    // The command line comes first, so that the first pruning of the pending
    // list already runs with the caller's settings key and version.
    if (!ParseCommandLine(arguments))
        return;
    // A /regkey= on the command line skips the look-up, which would also replace the title, brand
    // and product given there.
    if (RegKey.isEmpty() && !DetectCallingProgram())
        return;
    ApplyIdentity();

    FFileTran = std::make_unique<TWebUpdate>();
    FFileTran->SetAgent(QStringLiteral("Orlenby Web Update Utility"));
    FFileTran->SetOnProgress([this](TUpdateObject* upd) { ProgressCallBack(upd); });
    FFileTran->SetOnDoing([this](const QString& s) { DoingCallback(s); });
    // As the transfer logs by default, and the failures kept for the window.
    FFileTran->SetLogger([this](const QString& line, bool) {
        LogError(0, line);
        // The mark "><" denotes a failure, and the text behind it is kept: ">< Unable to connect"
        // adds "Unable to connect". BeginUpdate compares the length of this list before and after
        // a run to tell a failure from an empty answer.
        const qsizetype at = line.indexOf(QLatin1String(">< "));
        if (at >= 0)
            FProblems << line.mid(at + 3);
    });
    FFileTran->SetVer(Version);
    // Created once the settings key is known; it reads the settings of older
    // versions before LoadWindowSettings deletes their file.
    frmUpdateSettings = new TfrmUpdateSettings(this);
    frmUpdateSettings->hide();
    // Has an effect only now that both the transfer and the dialog exist. It also sets the log
    // level, ahead of the Log calls below.
    ApplyProxySettings();

    LoadWindowSettings();
    FFileTran->Log(QStringLiteral(">> Params \"") + CommandLineText() + QLatin1Char('"'), TraceDetails);

    // The title only decides whether to look; the window is found by its class. CallerFound then
    // settles in ReportToCaller whether the caller or this tool tells the user.
    if (!sWinTitle.isEmpty()) {
        CallerFound = plat::InstanceRunning(kCallerWindowClass, 1000);
        if (!CallerFound)
            FFileTran->Log(QStringLiteral(">< Unable to locate window \"") + sWinTitle + QLatin1Char('"'),
                           TraceHighlights);
    }

    // Tested after the caller look-up, so that the result code can reach the caller's window.
    if (!QFileInfo(TUpdateObject::DownloadFolder()).isDir()) {
        FFileTran->Log(QStringLiteral(">< The download folder cannot be created"), TraceNone);
        ReportToCaller(UpdateResult::NoDownloadFolder);
        return;
    }

    lblTagline->setText(TaglineForBrand(Brand.isEmpty() ? ProductInfo().CompanyShortName : Brand));
    UpdateStartEnabled();

    // Without /show= the tool works from the tray: it installs if /perform= was given or a
    // download is marked as waiting, and otherwise queues a check. With /show= it opens the
    // settings dialog, unless /test= was given.
    if (!bShow) {
        InstallTrayIcon();
        const bool waiting = settingOn("WebUpdReadyAndWaiting");
        if (bPerform || waiting) {
            // The waiting mark is enough by itself. With /perform= alone a stored count other than
            // zero is needed, or the result is NothingWaiting.
            if (waiting || settingOn("WebUpdDownCount"))
                DoPerformUpdate();
            else
                ReportToCaller(UpdateResult::NothingWaiting);
        } else {
            // Once the window is up; the tool closes after the update.
            QTimer::singleShot(0, this, [this] { BeginUpdate(); });
        }
    } else if (!bTest) {
        actPropertiesExecute();
    }
}

// Reads arguments of the form /name=value in any order, the names without regard to case. A
// repeated name takes the last value. The first unknown argument ends the tool, and the values
// read before it stay set.
bool TfrmUpdate::ParseCommandLine(const QStringList& arguments)
{
    struct Row {
        const char* Name;
        QString* TextValue;
        bool* FlagValue;
    };
    // Each row sets exactly one of the two pointers; the assignment below takes a row without
    // TextValue for a flag and writes through FlagValue.
    const Row rows[] = {
        {"version", &Version, nullptr}, {"from", &sCallingExe, nullptr}, {"show", nullptr, &bShow},
        {"title", &sWinTitle, nullptr}, {"regkey", &RegKey, nullptr},    {"product", &Product, nullptr},
        {"oem", &Brand, nullptr},       {"perform", nullptr, &bPerform}, {"test", nullptr, &bTest},
        {"startup", nullptr, &bStartup},
    };
    for (const QString& raw : arguments) {
        const QString arg = raw.trimmed();
        const QString lower = arg.toLower();
        const Row* match = nullptr;
        for (const Row& r : rows)
            if (lower.startsWith(QLatin1Char('/') + QLatin1String(r.Name) + QLatin1Char('='))) {
                match = &r;
                break;
            }
        if (!match) {
            const QString why = QStringLiteral("Unknown argument \"") + arg.left(200) + QLatin1Char('"');
            // The transfer and its logger do not exist yet when FormCreate parses, so the line is
            // logged directly and the problem added by hand. ReportToCaller shows the last problem
            // as the reason.
            LogError(0, QStringLiteral("Update tool: ") + why);
            FProblems << why;
            ReportToCaller(UpdateResult::BadArgument);
            return false;
        }
        // The 2 stands for the slash and the equals sign: in "/from=abc" the name has 4 letters
        // and the value starts at 6. It is cut from the argument itself, not the lower-case copy,
        // so its case is kept.
        const QString value = unquoted(arg.mid(int(qstrlen(match->Name)) + 2).left(kMaxArgumentValue));
        if (match->TextValue)
            *match->TextValue = value;
        else
            *match->FlagValue = true; // any value, even "0"
    }
    if (FFileTran)
        FFileTran->SetVer(Version);
    return true;
}

// Fills in title, brand, settings key and product from the first known program file beside the
// tool. If there is none it shows a message, reports NoCallingProgram and returns false, and
// FormCreate goes no further.
bool TfrmUpdate::DetectCallingProgram()
{
    const QString folder = ToolFolder();
    for (const TKnownCaller& k : kKnownCallers) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(k.File);
        if (!QFileInfo(path).isFile())
            continue;
        sCallingExe = path;
        sWinTitle = QLatin1String(k.Title);
        Brand = QLatin1String(k.Brand);
        RegKey = QStringLiteral("Software\\") + Brand + QLatin1Char('\\') + QLatin1String(k.Product);
        // The key names the product with " Software"; the product title,
        // which names the program's folders, is the program's own:
        // "Quibrel Vextane", so the download folder is the program's
        // "Quibrel Vextane Software/Updates", not "... Software Software".
        Product = QLatin1String(k.Product);
        // A product name without this ending is kept whole. RegKey was built above from the full
        // name and is not affected.
        if (Product.endsWith(QLatin1String(" Software")))
            Product.chop(int(qstrlen(" Software")));
        return true;
    }
    ShowInfo(QStringLiteral("Unable to determine software version"), QStringLiteral("Update failed"));
    ReportToCaller(UpdateResult::NoCallingProgram);
    return false;
}

void TfrmUpdate::ApplyIdentity()
{
    // This is the shared record and not a copy, so code that asks ProductInfo() later sees the
    // caller's identity. Values not given leave what is there.
    TProductInfo& p = ProductInfo();
    if (!RegKey.isEmpty())
        p.BaseRegKey = RegKey;
    if (!Product.isEmpty())
        p.ProductTitle = p.ApplicationTitle = Product;
    if (!Brand.isEmpty())
        p.CompanyShortName = Brand;
    // The caller's version: the transfer weighs the pending downloads against
    // it as soon as it is made (the tool's own version is the program's
    // build, not the caller's).
    if (!Version.isEmpty())
        p.FileVersion = Version;
    // The shared data folder may be a setting of the key just chosen.
    ResetDataFolderCache();
}

QString TfrmUpdate::ToolFolder()
{
    return QCoreApplication::applicationDirPath();
}

QString TfrmUpdate::CommandLineText() const
{
    return FArguments.join(QLatin1Char(' '));
}

// ------------------------------------------------------------------ settings

void TfrmUpdate::LoadWindowSettings()
{
    // SaveWindowSettings does nothing while this is set, so a state that is only half loaded
    // cannot be written back.
    RegProtect = true;
    // INT_MIN marks a coordinate that is not stored. Both are needed further down; with only one
    // of them the window is not moved.
    int top = INT_MIN, left = INT_MIN; // centred
    bool details = false;
    const QString legacy = TConnectionSettings::LegacyFileName();
    if (QFileInfo(legacy).isFile()) {
        const plat::IniFile ini(legacy);
        const QString sec = QStringLiteral("Main");
        top = plat::StrToIntDef(ini.readString(sec, QStringLiteral("FormTop")), top);
        left = plat::StrToIntDef(ini.readString(sec, QStringLiteral("FormLeft")), left);
        details = plat::StrToIntDef(ini.readString(sec, QStringLiteral("Details")), 0) != 0;
        // Deleted once read, so this path is taken one time; the values get into the settings key
        // when SaveWindowSettings runs.
        QFile::remove(legacy);
    }
    const QString& key = wu::kWebUpdateKey;
    // What the old file gave serves as the default here, so the key wins: 80 in the file and 120
    // in the key give 120.
    top = ReadRegInteger(0, key, QStringLiteral("FormTop"), top);
    left = ReadRegInteger(0, key, QStringLiteral("FormLeft"), left);
    details = ReadRegInteger(0, key, QStringLiteral("Details"), details ? 1 : 0) != 0;
    const bool status = ReadRegInteger(0, key, QStringLiteral("Status"), 0) != 0;
    if (top != INT_MIN && left != INT_MIN) {
        move(left, top);
        FirstTime = false; // placed, not centred
    }
    actDetails->setChecked(details);
    pnlCaptions->setVisible(details);
    StatusBar->setVisible(status);
    RecomputeHeight();
    FWindowSettingsLoaded = true;
    RegProtect = false;
}

void TfrmUpdate::SaveWindowSettings()
{
    // A run that never read them (a bad command line) keeps the stored ones.
    if (RegProtect || !FWindowSettingsLoaded)
        return;
    const QString& key = wu::kWebUpdateKey;
    // While FirstTime is set the window has not been given a place, and the stored position is
    // left alone.
    if (!FirstTime) {
        WriteRegString(0, key, QStringLiteral("FormTop"), QString::number(y()));
        WriteRegString(0, key, QStringLiteral("FormLeft"), QString::number(x()));
    }
    WriteRegString(0, key, QStringLiteral("Details"), actDetails->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    // Asks isHidden and not isVisible: EndTool hides the window before saving, and by then no
    // child would count as visible, so the bar would be stored as off each time.
    WriteRegString(0, key, QStringLiteral("Status"), StatusBar->isHidden() ? QStringLiteral("0") : QStringLiteral("1"));
    if (frmUpdateSettings)
        frmUpdateSettings->SaveSettings();
}

// Half a minute unless set otherwise, held between no wait and ten minutes: -5 becomes 0 and
// 900000 becomes 600000.
int TfrmUpdate::InstallerWaitMs()
{
    return std::clamp(ReadRegInteger(0, wu::kWebUpdateKey, QStringLiteral("InstallerWaitMs"), 30000), 0, 600000);
}

// ------------------------------------------------------------------ results

void TfrmUpdate::ReportToCaller(uint16_t code)
{
    // A bad command line or an unknown caller is reported before FormCreate has made the transfer,
    // so it may be null here.
    if (FFileTran)
        FFileTran->Log(QStringLiteral(">> Result code 0x") + QString::number(code, 16).toUpper(), TraceHighlights);
    if (CallerFound) {
        const plat::HandOverResult r = plat::SendResultCode(kCallerWindowClass, code, 2000);
        if (r != plat::HandOverResult::Delivered && FFileTran)
            FFileTran->Log(QStringLiteral(">< The calling window did not take the result code"), TraceHighlights);
    }
    // Codes below FirstEnding only inform, and the tool carries on. The others end it, or leave
    // the window open with the reason.
    if (code < UpdateResult::FirstEnding)
        return;
    // A caller that took the code tells the user itself.
    if (CallerFound) {
        EndTool();
        return;
    }
    switch (code) {
    case UpdateResult::NoDownloadFolder:
        EndWithReason(QStringLiteral("The download folder cannot be created:\n") + TUpdateObject::DownloadFolder());
        break;
    case UpdateResult::NothingWaiting:
        EndWithReason(QStringLiteral("No downloaded update is waiting to be installed."));
        break;
    case UpdateResult::BadArgument:
        EndWithReason(FProblems.isEmpty() ? QStringLiteral("The command line holds an unknown argument.")
                                          : FProblems.last());
        break;
    default: // the calling program: its own message has shown
        EndTool();
        break;
    }
}

void TfrmUpdate::EndWithReason(const QString& reason)
{
    if (FEnded)
        return;
    // RecomputeHeight shows the failure list only when this is not empty, so it is set before the
    // layout is done below.
    FReason = reason;
    if (bStartup && CallerFound) {
        // Nobody asked: the program's start goes on undisturbed.
        if (FFileTran)
            FFileTran->Log(QStringLiteral(">> Start-up check ended: ") + reason, TraceHighlights);
        EndTool();
        return;
    }
    if (ReasonsToStandardError) {
        std::fprintf(stderr, "Web Update Tool: %s\n", reason.toLocal8Bit().constData());
        for (const QString& p : FProblems)
            std::fprintf(stderr, "  %s\n", p.toLocal8Bit().constData());
        std::fflush(stderr);
        EndTool();
        return;
    }
    // The reason takes the gauge's place: nothing was transferred.
    Gauge->hide();
    lblTagline->setText(reason);
    lblTagline->setWordWrap(true);
    lblTagline->setToolTip(reason);
    // The list is visible only together with the captions; with details off it is filled here and
    // appears when Details is pressed.
    mmoDetails->setPlainText(FProblems.isEmpty() ? reason : FProblems.join(QLatin1Char('\n')));
    DoingCallback(QStringLiteral("Nothing was done"));
    actClose->setText(QStringLiteral("&Close"));
    actClose->setEnabled(true);
    actUpdate->setEnabled(false);
    // Read, not glanced at: the window is opaque while it tells why.
    setWindowOpacity(1.0);
    // With the icon gone, Escape and minimising leave the window on the task bar instead of hiding
    // it, so the reason cannot get lost.
    RemoveTrayIcon();
    RecomputeHeight();
    showNormal();
    raise();
    activateWindow();
}

void TfrmUpdate::EndTool()
{
    // Several routes lead here for one closing, such as done, closeEvent and the end of a run;
    // those after the first return at once.
    if (FEnded)
        return;
    if (FFileTran)
        FFileTran->SetAbort(true);
    // A transfer or installation is still on the call stack and uses this window. Whoever set
    // FRunning calls EndTool again after clearing it.
    if (FRunning) {
        // The update returns once it sees the abort; the end follows then.
        FEndPending = true;
        hide();
        return;
    }
    // Set before hiding and saving, so that a close event caused by them does not start the end
    // again. FOnEnd comes last, after the settings are stored.
    FEnded = true;
    hide();
    RemoveTrayIcon();
    SaveWindowSettings();
    if (FOnEnd)
        FOnEnd();
}

// ------------------------------------------------------------------ actions

void TfrmUpdate::BeginUpdate()
{
    if (FEnded)
        return;
    // Problems noted earlier, such as a caller's window that was not found, are not blamed on this
    // run.
    const qsizetype before = FProblems.size();
    // Noted beforehand because actUpdateExecute returns false both when it may not start and when
    // the run brings nothing.
    const bool ran = actUpdate->isEnabled();
    const bool ok = actUpdateExecute();
    if (FEnded || FEndPending)
        return;
    if (!ran) {
        EndWithReason(QStringLiteral("The connection settings are incomplete: the update check did not run."));
        return;
    }
    if (!ok && !FileTran()->GetAbort() && FileTran()->QueryAnswered() && FProblems.size() == before) {
        // The service answered and listed nothing newer: not a failure.
        EndWithReason(QStringLiteral("No updates available at this time"));
        return;
    }
    if (!ok && !FileTran()->GetAbort()) {
        // The first failure is the cause; the later ones follow from it.
        const QString why = FProblems.size() > before ? TDataTransfer::PlainProblem(FProblems.at(before))
                                                      : QStringLiteral("See the details.");
        EndWithReason(QStringLiteral("The update check failed: ") + why);
        return;
    }
    // Reached after a run that succeeded or was aborted; neither needs a reason on screen.
    EndTool();
}

bool TfrmUpdate::actUpdateExecute()
{
    // Callbacks and clicks can arrive while Execute is still working, so a second start is refused
    // here as well as by the disabled action.
    if (FRunning || !FFileTran || !actUpdate->isEnabled())
        return false;
    // Read again at each start, so that changes made in the settings dialog count for this run.
    ApplyProxySettings();
    actClose->setEnabled(true);
    bool ok = false;
    {
        // The inner braces matter: the flag has to be cleared before UpdateStartEnabled and
        // EndTool below, which both read it. Otherwise Start would stay disabled and the end would
        // be put off once more.
        TBusy busy(FRunning);
        UpdateStartEnabled();
        ok = FFileTran->Execute();
    }
    UpdateStartEnabled();
    if (FEndPending)
        EndTool();
    return ok;
}

void TfrmUpdate::actCloseExecute()
{
    close();
}

// Never refuses the close; it only tells the transfer to stop. EndTool handles a run that has not
// returned yet.
bool TfrmUpdate::CloseQuery()
{
    if (FFileTran)
        FFileTran->SetAbort(true);
    return true;
}

void TfrmUpdate::done(int r)
{
    TBaseForm::done(r);
    EndTool();
}

void TfrmUpdate::closeEvent(QCloseEvent* e)
{
    TBaseForm::closeEvent(e);
    if (e->isAccepted())
        EndTool();
}

void TfrmUpdate::actPropertiesExecute()
{
    if (!frmUpdateSettings)
        return;
    frmUpdateSettings->ShowModal();
    // The dialog may have completed or emptied the connection settings, on which Start depends.
    UpdateStartEnabled();
}

void TfrmUpdate::actTrayShowHideExecute()
{
    // Without a notification area a hidden window could not come back.
    if (TrayIcon)
        hide();
    else
        showMinimized();
}

void TfrmUpdate::ShowHideWindow()
{
    // A minimised window counts as hidden, so one click brings it back in both cases.
    if (isHidden() || isMinimized()) {
        showNormal();
        raise();
        activateWindow();
    } else {
        hide();
    }
}

void TfrmUpdate::keyPressEvent(QKeyEvent* e)
{
    // Only Escape without a modifier puts the window away, and it is not passed on to the base
    // class.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        actTrayShowHideExecute();
        return;
    }
    TBaseForm::keyPressEvent(e);
}

void TfrmUpdate::changeEvent(QEvent* e)
{
    TBaseForm::changeEvent(e);
    // Hiding is queued until the state change has been handled. Without a tray icon the window
    // simply stays minimised.
    if (e->type() == QEvent::WindowStateChange && TrayIcon && isMinimized())
        QTimer::singleShot(0, this, [this] { hide(); });
}

void TfrmUpdate::actDetailsExecute()
{
    // Plain, then the captions, then the status bar as well, then plain.
    const bool check = StatusBar->isHidden();
    // Read before the panel changes below, as it tells the first press from the second: at first
    // the captions are hidden and only they appear; next they are shown and the status bar joins
    // them; with the bar shown, both go.
    const bool captionsShown = !pnlCaptions->isHidden();
    // The click has already flipped the mark. On the second press that would leave it off with the
    // captions showing, so it is set to match.
    actDetails->setChecked(check);
    StatusBar->setVisible(check && captionsShown);
    pnlCaptions->setVisible(check);
    RecomputeHeight();
    // A run that did nothing shows its failures as well.
    if (!FReason.isEmpty() && check)
        mmoDetails->setFocus();
}

void TfrmUpdate::UpdateStartEnabled()
{
    // Before the settings dialog exists nothing counts as complete, and Start stays disabled.
    const bool complete = frmUpdateSettings && frmUpdateSettings->Values().Complete();
    actUpdate->setEnabled(complete && !FRunning);
}

void TfrmUpdate::ApplyProxySettings()
{
    if (!FFileTran || !frmUpdateSettings)
        return;
    const TConnectionSettings s = frmUpdateSettings->Values();
    FFileTran->SetProxy(s);
    // The stored level is brought into 0 to 3 before the cast, so 7 becomes 3 and not a value
    // outside those four.
    FFileTran->SetDebugLevel(TTraceLevelType(std::clamp(s.LogLevel, 0, 3)));
}

bool TfrmUpdate::InProgress() const
{
    return actClose->isEnabled() && FFileTran && FFileTran->InProgress();
}

// ------------------------------------------------------------------ progress

void TfrmUpdate::ProgressCallBack(TUpdateObject* upd)
{
    if (!upd)
        return;
    const int64_t maximum = std::max<int64_t>(upd->Size(), 0);
    const int64_t position = std::clamp<int64_t>(upd->Received(), 0, std::max<int64_t>(maximum, 0));
    // The gauge counts in int: large files are shown in coarser steps.
    int shift = 0;
    // 5000000000 bytes need a shift of 2, giving 1250000000, which fits. The position is shifted
    // by the same amount, so the proportion holds.
    while ((maximum >> shift) > INT_MAX)
        ++shift;
    // With a size of 0 the range is 0 to 0, which a QProgressBar shows as a busy indicator.
    Gauge->setRange(0, int(maximum >> shift));
    Gauge->setValue(int(position >> shift));
    lblFile->setText(upd->FileName());
    lblVersion->setText(upd->IDCode());

    // The entry's own start tick moves with every chunk: time and rate are
    // measured from where this download began in this run.
    const uint32_t now = GetTickCount32();
    // The first report starts the clock even for an entry without a name
    // (the query): the time is never measured from the machine's start.
    if (!FProgressBegun || upd->FileName() != FProgressName || position < FProgressStart) {
        // The clock restarts for a new file name and when the position falls below where it began,
        // as when a download starts over.
        FProgressBegun = true;
        FProgressName = upd->FileName();
        FProgressTick = now;
        FProgressStart = position;
    }
    if (upd->TixStart() != 0) {
        // The unsigned 32-bit difference stays right when the tick counter wraps: from 4294967000
        // to 500 it gives 796 ms.
        int64_t elapsed = int64_t(uint32_t(now - FProgressTick));
        // Two reports within one tick would otherwise divide by zero in the rate.
        if (elapsed == 0)
            elapsed = 1;
        QString time = FormatElapsed(elapsed);
        // Counts what arrived in this run only; a resumed download would otherwise show too high a
        // rate and too short a time left.
        const int64_t gained = position - FProgressStart;
        if (gained > 0) {
            StatusPanels[2]->setText(TDataTransfer::formatMbKb(int64_t(double(gained) / (double(elapsed) / 1000.0)))
                                     + QStringLiteral("/s"));
            // Time per byte so far times the bytes to come: 2000000 bytes in 10000 ms with 6000000
            // left gives 30000 ms, shown as "00:10 elapsed, 00:30 left".
            const int64_t remaining = int64_t(double(elapsed) / double(gained) * double(maximum - position));
            if (remaining > 0)
                time += QStringLiteral(" elapsed, ") + FormatElapsed(remaining) + QStringLiteral(" left");
        }
        lblTime->setText(time);
    }
    lblSize->setText(TDataTransfer::formatMbKb(position) + QStringLiteral(" of ") + TDataTransfer::formatMbKb(maximum));
    ShowBufferFill();
}

void TfrmUpdate::DoingCallback(const QString& sDoing)
{
    StatusPanels[1]->setText(sDoing);
    ShowSocketState();
}

void TfrmUpdate::ShowSocketState()
{
    if (FFileTran)
        StatusPanels[0]->setText(TDataTransfer::txtState(FFileTran->ClientState()));
    ShowBufferFill();
}

void TfrmUpdate::ShowBufferFill()
{
    if (FFileTran)
        StatusPanels[3]->setText(QStringLiteral(" Buf: ") + QString::number(FFileTran->InData().Last()));
}

// ------------------------------------------------------------------ tray

void TfrmUpdate::InstallTrayIcon()
{
    // A second call changes nothing. Without a notification area TrayIcon stays null, which the
    // hiding code takes as a sign to minimise instead.
    if (TrayIcon || !QSystemTrayIcon::isSystemTrayAvailable())
        return;
    TrayIcon = new QSystemTrayIcon(windowIcon(), this);
    TrayIcon->setToolTip(TrayTip(sWinTitle));
    TrayIcon->setContextMenu(pmTray);
    connect(TrayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
        if (why == QSystemTrayIcon::Trigger)
            ShowHideWindow();
    });
    TrayIcon->show();
}

void TfrmUpdate::RemoveTrayIcon()
{
    if (!TrayIcon)
        return;
    TrayIcon->hide();
    delete TrayIcon;
    // Has to be null again, since Escape, minimising and InstallTrayIcon all decide by this
    // pointer.
    TrayIcon = nullptr;
}

// ------------------------------------------------------------------ window

void TfrmUpdate::DoShow()
{
    TBaseForm::DoShow();
    for (int i = 0; i < 4; ++i)
        StatusPanels[i]->setFixedWidth(px(kStatusWidths[i]));
    ShowSocketState();
    // FormCreate uses the title for the caller look-up and the tray tip, so it has to run before
    // the window is first shown.
    sWinTitle.clear();
    RecomputeHeight();
}

void TfrmUpdate::LayoutControls()
{
    const int w = width();
    Gauge->setGeometry(px(8), px(8), w - px(16), px(20));
    // After EndWithReason the gauge is gone and the text gets nearly the whole panel, 50 units
    // high instead of 20, for a reason of several lines.
    if (Gauge->isHidden())
        lblTagline->setGeometry(px(8), px(4), w - px(16), px(kDisplayHeight - 8));
    else
        lblTagline->setGeometry(px(8), px(32), w - px(16), px(20));
    const int valueLeft = px(68);
    QLabel* const values[] = {lblFile, lblVersion, lblSize, lblTime};
    // Uses the same row offset as the captions placed in the constructor; both have to change
    // together.
    for (int n = 0; n < 4; ++n)
        values[n]->setGeometry(valueLeft, px(4 + n * kCaptionRow), w - valueLeft - px(8), px(kCaptionRow));
}

// Stacks the shown parts from top to bottom and fixes the window to their sum. It asks isHidden
// because children of a window not yet shown are not visible, and their heights would be left out.
// Call it after showing or hiding a part.
void TfrmUpdate::RecomputeHeight()
{
    const int w = std::max(width(), px(kFormWidth));
    int y = 0;
    if (!ToolBar1->isHidden()) {
        const int h = ToolBar1->sizeHint().height();
        ToolBar1->setGeometry(0, y, w, h);
        y += h;
    }
    pnlDisplay->setGeometry(0, y, w, px(kDisplayHeight));
    y += px(kDisplayHeight);
    if (!pnlCaptions->isHidden()) {
        const int h = px(8 + 4 * kCaptionRow);
        pnlCaptions->setGeometry(0, y, w, h);
        y += h;
    }
    pnlDetails->setVisible(!FReason.isEmpty() && !pnlCaptions->isHidden());
    if (!pnlDetails->isHidden()) {
        const int h = px(kDetailsHeight);
        pnlDetails->setGeometry(0, y, w, h);
        mmoDetails->setGeometry(px(8), 0, w - px(16), h - px(6));
        y += h;
    }
    if (!StatusBar->isHidden()) {
        const int h = StatusBar->sizeHint().height();
        StatusBar->setGeometry(0, y, w, h);
        y += h;
    }
    // The size comes first, as LayoutControls works from width().
    setFixedSize(w, y);
    LayoutControls();
}

// ------------------------------------------------------------------ install

int TfrmUpdate::LoadPendingUpdates()
{
    // Read before the pruning, which saves a new list. The result is therefore the count as
    // stored, not what is left; DoPerformUpdate asks FileCount for that.
    const int stored = std::max(0, ReadRegInteger(0, wu::kWebUpdateKey, QStringLiteral("WebUpdDownCount"), 0));
    // Loads every saved software entry, keeps those newer than the version,
    // deletes the others' files and saves the list.
    FFileTran->PrunePending();
    return stored;
}

void TfrmUpdate::SavePendingUpdates()
{
    FFileTran->SavePending();
}

bool TfrmUpdate::DoPerformUpdate()
{
    // Starting at AllStarted means that a list with nothing but unfinished entries also ends the
    // tool.
    enum { NothingWaiting, AllStarted, NotStarted } outcome = AllStarted;
    {
        // An end asked for while an installer is awaited only sets FEndPending. The scope closes
        // before EndTool is called below, which would otherwise be put off again.
        TBusy busy(FRunning);
        TWebUpdate& t = *FFileTran;
        LoadPendingUpdates();
        // The mark is taken back before anything is started and set again only if an installer
        // does not start.
        writeReady(false);
        if (t.FileCount() == 0)
            outcome = NothingWaiting;
        // Stop (or closing the window) ends the installation after the
        // installer being started.
        for (int i = t.FileCount() - 1; i >= 0 && outcome == AllStarted && !FEndPending; --i) {
            // Going from the last entry down keeps the remaining indexes valid when DeleteEntry
            // removes this one.
            TUpdateObject* e = t.getObj(i);
            // An entry whose download is not finished stays in the list and is passed over.
            if (!e->Done())
                continue;
            const int mode = e->GetMode();
            if (mode == umAddOn || mode == umQuery) {
                t.DeleteEntry(i);
                continue;
            }
            if (mode != umSoftware)
                continue;
            t.Log(QStringLiteral(">> Installing ") + e->FileName(), TraceHighlights);
            DoingCallback(QStringLiteral("Installing ") + e->FileName());
            // The cast relies on the mode test above. The callback handles window events during
            // the wait, which is how Stop gets through and sets FEndPending for the loop to see.
            const bool started = static_cast<TUpdateSoftware*>(e)->StartInstaller(
                InstallerWaitMs(), [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); });
            if (!started) {
                t.Log(QStringLiteral(">< The installer ") + e->FileName() + QStringLiteral(" did not start"), TraceNone);
                // The window stays open: say why where it shows without details.
                DoingCallback(QStringLiteral("Unable to install the update"));
                lblTagline->setText(QStringLiteral("Unable to install the downloaded update"));
                // The next start finds the mark and tries again; the entry is still in the list
                // because the loop is left before DeleteEntry.
                writeReady(true);
                outcome = NotStarted;
                break;
            }
            writeReady(false);
            t.DeleteEntry(i);
            // Saved after each installer and not once at the end, so that an installer already
            // started is not listed again if the tool is cut short.
            SavePendingUpdates();
        }
    }
    // Nothing waiting or an installer that failed: the window stays open,
    // unless it was closed meanwhile.
    if (outcome == AllStarted || FEndPending)
        EndTool();
    // Nothing waiting also counts as true; only an installer that did not start gives false.
    return outcome != NotStarted;
}
