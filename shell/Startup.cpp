#include "shell/Startup.h"

#include "shell/HelpWindowHooks.h"

#include "shell/Splash.h"
#include "shell/StockCatalogue.h"
#include "shell/UpdateCheck.h"

#include "barcodes/BarCodes.h"
#include "barcodes/BarData.h"
#include "designitems/DesignItemsClasses.h"
#include "designitems/design_FontUtils.h"
#include "panels/PanelJobHooks.h"
#include "panels/model/PanelsModelClasses.h"
#include "panels/model/classPanelJob.h"
#include "shell/Browser.h"
#include "document/DocumentClasses.h"
#include "document/JobLoadHost.h"
#include "document/ListEditHost.h"
#include "editing/AlignDialogs.h"
#include "editing/ConfigManT.h"
#include "editing/EditingClasses.h"
#include "editing/FieldEdit.h"
#include "editing/LISTMAN.h"
#include "editing/ListManDialogs.h"
#include "editing/NewPos.h"
#include "editing/TLISTMAN.h"
#include "editing/frmJobOptions.h"
#include "editing/PrnOpts.h"
#include "editing/TempDetails.h"
#include "foundation/CrashFields.h"
#include "foundation/ui/ButtonImages.h"
#include "foundation/ui/Confirm.h"
#include "foundation/ErrorLogHost.h"
#include "foundation/Features.h"
#include "foundation/FieldDefs.h"
#include "foundation/FoundationClasses.h"
#include "foundation/NamingHost.h"
#include "foundation/PrnRec.h"
#include "foundation/ui/QzOK.h"
#include "foundation/ui/Retry.h"
#include "foundation/ui/SelFolder.h"
#include "foundation/SettingsHost.h"
#include "foundation/TimeTrack.h"
#include "foundation/ui/bmp.h"
#include "foundation/dump.h"
#include "import/ui/frmSeparators.h"
#include "printing/ui/DblRetry.h"
#include "shell/AppSettings.h"
#include "shell/Main.h"
#include "shell/MainJobCommands.h"
#include "shell/MainPrinting.h"
#include "shell/ShellWindowHooks.h"
#include "foundation/ui/WindowHosts.h"
#include "editing/EditingHosts.h"
#include "printing/ui/PrintHosts.h"
#include "webupdate/ui/UpdateHosts.h"
#include "printing/pageprinter/DesignBoxPrint.h"
#include "shell/StartTiles.h"
#include "webupdate/senddata/ProbReport.h"
#include "webupdate/senddata/SendData.h"
#include "printing/StockHost.h"
#include "printing/options/PrintHost.h"
#include "webupdate/UpdateHost.h"
#include "webupdate/ConDataPost.h"
#include "webupdate/senddata/SendToSat.h"
#include "webupdate/ui/settings.h"
#include "panels/frmPatchPanel1.h"
#include "panels/frmTerminalBlocks1.h"
#include "platform/crash/CrashReport.h"
#include "printing/options/PrintServices.h"
#include "shell/MainPrint.h"
#include "workshop/WorkshopClasses.h"
#include "workshop/frameRibbonBackstagePane.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHash>
#include <QImageReader>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <fontconfig/fontconfig.h>
#include <future>
#include <optional>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

struct TRegisteredWindow {
    TStartupWindowFactory factory;
    TStartupMaking making = TStartupMaking::AtStart;
    QPointer<QWidget> instance;
};

// The start-up has made the windows of its order: those made on first use
// may be made from now on.
bool g_orderMade = false;

// Class names of the registry in creation order, with the captions the
// windows carry (kept here so that the order reads as one list).
const QStringList& orderList()
{
    static const QStringList order{
        QStringLiteral("TformMain"),          QStringLiteral("TfrmQzOK"),
        QStringLiteral("TfrmSendData"),       QStringLiteral("TfrmMakeTemp"),
        QStringLiteral("TfrmGraphicFineTune"), QStringLiteral("TFormAlign"),
        QStringLiteral("TFormALIGNINWINDOW"), QStringLiteral("TfrmBmp"),
        QStringLiteral("TFormBrowser"),       QStringLiteral("TFormConfigManT"),
        QStringLiteral("TfrmCalibrate"),      QStringLiteral("TfrmJobOptions"),
        QStringLiteral("TfrmDateFormat"),     QStringLiteral("TfrmDistributors"),
        QStringLiteral("TFormEditDetails"),   QStringLiteral("TFormLabMan"),
        QStringLiteral("TFormListLength"),    QStringLiteral("TFormLISTMAN"),
        QStringLiteral("TformMakeCT"),        QStringLiteral("TFormMakeLAB"),
        QStringLiteral("TFormMakeUT"),        QStringLiteral("TfrmMaterialSel"),
        QStringLiteral("TFormNEWLABSIZE"),    QStringLiteral("TFormNewPos"),
        QStringLiteral("TFormONEORALL"),      QStringLiteral("TfrmProbReport"),
        QStringLiteral("TfrmRetry"),          QStringLiteral("TfrmSelFolder"),
        QStringLiteral("TfrmSendToSat"),      QStringLiteral("TFormSIZE"),
        QStringLiteral("TFormSORT"),          QStringLiteral("TfrmStartAt"),
        QStringLiteral("TFormStartPos"),      QStringLiteral("TFormSTEPRPT"),
        QStringLiteral("TfrmTempDetails"),    QStringLiteral("TfrmSelTemplateFolder"),
        QStringLiteral("TFormTLISTMAN"),      QStringLiteral("TfrmTrunc"),
        QStringLiteral("TfrmVideoViewer"),    QStringLiteral("TfrmPrnOpts"),
        QStringLiteral("TfrmFieldEdit"),      QStringLiteral("TfrmXMLMenu"),
        QStringLiteral("TfrmVideoMenu"),      QStringLiteral("TfrmImageView"),
        QStringLiteral("TfrmDblRetry"),       QStringLiteral("TfrmPrintLog"),
        QStringLiteral("TfrmUpdateSettings"), QStringLiteral("TfrmSeparators"),
        QStringLiteral("TfrmDownload"),
    };
    return order;
}

QHash<QString, TRegisteredWindow>& registry()
{
    static QHash<QString, TRegisteredWindow> r;
    return r;
}

QStringList& made()
{
    static QStringList m;
    return m;
}

// The windows of the order that are built in the libraries before the shell.
// Those that nothing reaches before a command asks for them (through
// StartupWindow or their own accessor, which makes the window when it is
// missing) are made on first use: hidden and unreached, they only cost the
// start its time. TfrmRetry exists already (the shared dialogs).
void registerBuiltWindows()
{
    auto set = [](const char* name, TStartupWindowFactory f, TStartupMaking making = TStartupMaking::OnFirstUse) {
        TRegisteredWindow& w = registry()[QLatin1String(name)];
        if (!w.factory) {
            w.factory = std::move(f);
            w.making = making;
        }
    };
    set("TfrmQzOK", [] { return new TfrmQzOK; });
    set("TfrmSendData", [] { return new TfrmSendData; });
    set("TFormAlign", [] { return new TFormAlign; });
    set("TFormALIGNINWINDOW", [] { return new TFormALIGNINWINDOW; });
    set("TfrmBmp", [] { return new TfrmBmp; });
    set("TfrmProbReport", [] { return new TfrmProbReport; });
    set("TfrmRetry", [] { return frmRetry(); }, TStartupMaking::AtStart);
    set("TfrmSelFolder", [] { return new TfrmSelFolder; });
    set("TfrmSendToSat", [] { return new TfrmSendToSat; });
    set("TFormSIZE", [] { return new TFormSIZE; });
    set("TfrmTempDetails", [] { return new TfrmTempDetails; });
    // The page drawing asks prnOptsWindow() and takes none as hidden.
    set("TfrmPrnOpts", [] { return new TfrmPrnOpts; });
    set("TFormConfigManT", [] { return FormConfigManT(); });
    set("TfrmJobOptions", [] { return new TfrmJobOptions; });
    set("TFormListLength", [] { return FormListLength(); });
    set("TFormLISTMAN", [] { return FormLISTMAN(); });
    set("TFormNewPos", [] { return FormNewPos(); });
    set("TFormSORT", [] { return FormSORT(); });
    set("TFormStartPos", [] { return FormStartPos(); });
    set("TFormSTEPRPT", [] { return FormSTEPRPT(); });
    set("TFormTLISTMAN", [] { return FormTLISTMAN(); });
    set("TfrmFieldEdit", [] { return frmFieldEdit(); });
    set("TfrmDblRetry", [] { return frmDblRetry(); });
    set("TfrmUpdateSettings", [] { return new TfrmUpdateSettings; });
    set("TfrmSeparators", [] {
        if (!frmSeparators)
            frmSeparators = new TfrmSeparators;
        return frmSeparators;
    });
}

// SIGTERM (the session ending, a service manager) ends the program at any
// time, a modal dialog or a question showing included: the loops end, then
// the shut-down steps run without asking anything and the settings are saved.
int termPipe[2] = {-1, -1};

void onTerm(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(termPipe[1], &c, 1);
}

void closeOnTerm()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, termPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(termPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [notifier] {
        char c;
        [[maybe_unused]] const ssize_t n = ::read(termPipe[0], &c, 1);
        if (TformMain* m = formMain())
            m->TerminateSession();
        else
            QCoreApplication::exit(0);
    });
    struct sigaction sa = {};
    sa.sa_handler = onTerm;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
}

// What Qt loads once per process for the first showing, read on workers
// while the GUI thread makes the application object and the windows:
// fontconfig's configuration and font caches first, begun before the
// application object (most of the font database's cost; Qt then finds them
// read), and once the application object stands and this start is known
// to be the only one the font database (the shared dialogs' first text),
// the image format plugins (Qt asks every one of them about the menu bars'
// standard icons), the main tool bar's and the start tiles' pictures, and
// beside them the TLS backend with OpenSSL (the first showing's module
// update asks for it). Qt loads each under its own lock, so the GUI thread
// finds it loaded or waits for it. Finished before the application object
// goes.
class TStartUpPreload {
public:
    TStartUpPreload()
        : FThread([this] {
              FcInit();
              FFontConfigSet.set_value();
              const std::optional<QStringList> pictures = FGo.get();
              if (!pictures)
                  return;
              QFontDatabase::families();
              QImageReader::supportedImageFormats();
              PreloadMainToolBarPictures();
              PreloadMenuPictures(*pictures);
          })
    {
    }
    TStartUpPreload(const TStartUpPreload&) = delete;
    TStartUpPreload& operator=(const TStartUpPreload&) = delete;
    ~TStartUpPreload() { Finish(); }

    // pictures: the start tiles' of any brand (resources registered).
    void Begin(QStringList pictures)
    {
        // The TLS backend beside the rest: the first showing asks for it.
        FTls = std::thread([] { TDataPost::TlsAvailable(); });
        open(std::move(pictures));
    }
    // Waits until fontconfig is read: a font asked for meanwhile would have
    // Qt read it a second time beside the worker, not wait for it.
    void WaitForFontConfig() { FFontConfig.wait(); }
    // Stops after what runs (nothing of Qt's if Begin was not called) and
    // joins.
    void Finish()
    {
        open(std::nullopt);
        for (std::thread* t : {&FThread, &FTls})
            if (t->joinable())
                t->join();
    }

private:
    void open(std::optional<QStringList> pictures)
    {
        if (!FOpened) {
            FOpened = true;
            FGoSet.set_value(std::move(pictures));
        }
    }

    std::promise<void> FFontConfigSet;
    std::future<void> FFontConfig = FFontConfigSet.get_future();
    std::promise<std::optional<QStringList>> FGoSet;
    std::future<std::optional<QStringList>> FGo = FGoSet.get_future();
    bool FOpened = false;
    std::thread FThread; // after the others: they stand when it starts
    std::thread FTls;
};

// The worker is finished when this goes: declared after the application
// object, it goes first.
struct TFinishBeforeApplication {
    TStartUpPreload& preload;
    ~TFinishBeforeApplication() { preload.Finish(); }
};

} // namespace

QWidget* HideFormAndPump(QWidget* form, bool hide)
{
    if (form && hide)
        form->hide();
    QCoreApplication::processEvents();
    return form;
}

const QStringList& StartupWindowOrder() { return orderList(); }

bool SetStartupWindowFactory(const QString& className, TStartupWindowFactory factory, TStartupMaking making)
{
    if (!orderList().contains(className) || className == QLatin1String("TformMain"))
        return false;
    TRegisteredWindow& w = registry()[className];
    w.factory = std::move(factory);
    w.making = making;
    return true;
}

QWidget* StartupWindow(const QString& className)
{
    auto it = registry().find(className);
    if (it == registry().end())
        return nullptr;
    TRegisteredWindow& w = it.value();
    if (!w.instance && g_orderMade && w.making == TStartupMaking::OnFirstUse && w.factory)
        w.instance = w.factory();
    return w.instance.data();
}

QStringList StartupWindowsMade() { return made(); }

TStartupHooks& StartupHooks()
{
    static TStartupHooks hooks;
    return hooks;
}

void InitDefaultFont()
{
    plat::Font& f = BarcodeDefaultFont();
    f.FontColor = plat::clBlack;
    f.SetSize(12);
    f.Style = plat::fsBold;
}

void RegisterProgramClasses()
{
    registerFoundationClasses();
    registerBarcodeClasses();
    registerDocumentClasses();
    registerDesignItemsClasses();
    registerPanelClasses();
    registerEditingClasses();
    registerWorkshopClasses();
    registerPatchPanelClasses();
    registerTerminalBlockClasses();
}

void InstallWindowHosts()
{
    InstallFoundationWindowHosts(true);
    InstallPrintWindowHosts(true);
    InstallUpdateWindowHosts(true);
    InstallEditingWindowHosts(true);
    // The designers measure on the system's printers.
    InstallSystemPrinterSource();
}

void InstallPanelDesignerHooks()
{
    InstallPanelJobHooks();
    SetPatchPanelCodeTest(&TPanelOrderCode::isPatchPanel);
    TPanelJob::InitJob();
    // The label designer's file pane hides the roll's tag while a page or
    // thermal print run is on.
    TframeRibbonBackstagePane::PrintRunActive() = [] { return PrintBusy.load() || ThermalRunActive; };
}

TformMain* CreateProgramWindows()
{
    // The main window's button on the task bar is the window's own (step 3).
    Dumper();
    Profiler();
    QApplication::setApplicationName(QStringLiteral("Quibrel Vextane"));
    // No display name: Qt would append it to every window title, also to
    // those that already name the program (the main window's, the message
    // boxes'), which then named it twice.
    dmButtonImages();
    InstallWindowHosts();
    TStartupHooks& h = StartupHooks();
    QWidget* splash = h.CreateSplash ? HideFormAndPump(h.CreateSplash(), HasFeature(swNoSplash)) : nullptr;
    if (h.CreatePleaseWait)
        HideFormAndPump(h.CreatePleaseWait(), true);
    if (h.ReadAhead)
        h.ReadAhead();
    // The shared retry window is one of the start's windows; the message
    // window is made by the first message.
    frmRetry();

    made().clear();
    g_orderMade = false;
    auto* main = new TformMain;
    registry()[QStringLiteral("TformMain")].instance = main;
    made() << QStringLiteral("TformMain");
    registerBuiltWindows();
    for (const QString& name : orderList()) {
        TRegisteredWindow& w = registry()[name];
        if (name == QLatin1String("TformMain") || !w.factory || w.making == TStartupMaking::OnFirstUse)
            continue;
        w.instance = w.factory();
        if (w.instance)
            made() << name;
    }
    g_orderMade = true;
    if (HasFeature(swNoSplash)) {
        if (h.HideSplash)
            h.HideSplash();
    } else if (splash) {
        splash->show();
    }
    return main;
}

QString InstallCrashReporter()
{
    const QString file = CrashReportFileName();
    const QString earlier = plat::TakeCrashReport(file);
    plat::InstallCrashHandler(file);
    PublishCrashReport();
    return earlier;
}

void TellEarlierCrash(const QString& report)
{
    LogError(0, QStringLiteral("Crash report of the last run: ") + report);
    ShowInfo(QStringLiteral("The program ended unexpectedly when it last ran.\r\nA report was saved as\r\n") + report +
                 QStringLiteral("\r\nPlease send it to Orlenby support."),
             QStringLiteral("Crash report"));
}

int RunQuibrelVextane(int argc, char** argv)
{
    TStartUpPreload preload;
    QApplication app(argc, argv);
    const TFinishBeforeApplication finish{preload};
    const QStringList arguments = app.arguments().mid(1);
    if (HandOverToRunningInstance(arguments))
        return 0;
    // The brand is read later, with the program data folder named.
    preload.Begin(AnyBrandStartTilePictures());
    const QString earlierCrash = InstallCrashReporter();
    QApplication::setQuitOnLastWindowClosed(false);
    SetStartupArguments(arguments);
    InitDefaultFont();
    RegisterProgramClasses();
    InstallPanelDesignerHooks();
    registerShellWindowHooks();
    registerHelpWindowHooks();
    InstallAppSettings();
    registerPrintingWindowHooks();
    InstallSplashWindows();
    // Before the catalogue is read: a new user's per-product folder gets the
    // stock catalogue that ships with the program.
    StartupHooks().ReadAhead = [&preload] {
        InstallStockCatalogue();
        TFormBrowser::ReadStartFolderAhead();
        preload.WaitForFontConfig();
        // Before the first text: adding a font drops the fonts Qt has
        // resolved so far (the main window would add them later).
        TQzFontUtils::LoadFontsFromResource();
    };
    TformMain* main = CreateProgramWindows();
    StartupHooks().ReadAhead = nullptr;
    InstallMainJobCommands(*main);
    InstallUpdateCheck(*main);
    StartHandOverListener([](const QStringList& args) {
        if (TformMain* m = formMain())
            m->ExecMessageEvent(args);
    }, [](uint16_t code) {
        if (TformMain* m = formMain())
            m->UpdateCallback(code);
    });
    closeOnTerm();
    // The first showing waits for the splash while events flow; inside the
    // message loop, a quit asked for meanwhile (SIGTERM, the probe) holds.
    QTimer::singleShot(0, main, [main, earlierCrash] {
        main->show();
        // The benchmark's probe: the moment of the first showing, then the end.
        if (qEnvironmentVariableIsSet("QV_REPORT_FIRST_SHOW")) {
            std::fputs("first-show\n", stdout);
            std::fflush(stdout);
            QCoreApplication::exit(0);
            return;
        }
        if (!earlierCrash.isEmpty())
            TellEarlierCrash(earlierCrash);
    });
    const int rc = app.exec();
    main->EndTerminatedSession();
    StopHandOverListener();
    // The shared retry windows are freed below and the separators window
    // stays; asked by name, so that a window made on first use and never
    // used is not made now.
    for (const QString& name : orderList())
        if (name != QLatin1String("TformMain") && name != QLatin1String("TfrmRetry") &&
            name != QLatin1String("TfrmDblRetry") && name != QLatin1String("TfrmSeparators")) {
            QWidget* w = registry().value(name).instance.data(); // none made now
            if (w)
                delete w;
        }
    delete main;
    TFormBrowser::DropStartFolderReadAhead();
    FreeSharedDblRetry();
    FreeSharedRetry();
    FreeSharedDialogs();
    return rc;
}
