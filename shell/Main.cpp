// The main window's controls, creation, first showing, close request,
// shut-down steps, destruction and messages.
#include "shell/Main.h"

#include "barcodes/BarData.h"
#include "document/CNTSet.h"
#include "document/DocumentHooks.h"
#include "document/GraphicPool.h"
#include "document/JobInfo.h"
#include "document/LabSet.h"
#include "document/JobSet.h"
#include "document/ListObj.h"
#include "document/TmpSet.h"
#include "designitems/design_FontUtils.h"
#include "editing/DataEntry.h"
#include "editing/EdObj.h"
#include "editing/FieldEdit.h"
#include "editing/LabMan.h"
#include "editing/JobOptions.h"
#include "editing/PrnOpts.h"
#include "foundation/ui/Confirm.h"
#include "foundation/CrashFields.h"
#include "foundation/Features.h"
#include "foundation/FieldDefs.h"
#include "foundation/PrnRec.h"
#include "foundation/ProductInfo.h"
#include "foundation/Utils.h"
#include "foundation/Version.h"
#include "foundation/regutils.h"
#include "platform/gdi/Canvas.h"
#include "platform/registry/Registry.h"
#include "printing/RFIDUtils.h"
#include "printing/options/PrintServices.h"
#include "shell/Browser.h"
#include "shell/MainJobCommands3.h"
#include "shell/ShellWindowHooks.h"
#include "foundation/ui/ImageMenu.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStatusBar>
#include <QTabBar>
#include <QIcon>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

// The shell's resources (the tool bar pictures among them), registered by
// hand: they live in a static library (outside any namespace, as the macro
// needs).
static void initShellResources() { Q_INIT_RESOURCE(shell); }

namespace {

// Safe to call again and again: the registration is tied to the first-time initialisation of a
// static, so it happens once per process. It has to run before a ":/actions/..." path is looked
// up, otherwise that path names nothing and the picture comes back null.
void registerMainToolBarPictures()
{
    // The comma expression calls initShellResources and then yields true, so the static's
    // initialiser does the work and its value carries no information. The language runs such an
    // initialiser once, even if two threads arrive together.
    static const bool done = (initShellResources(), true);
    (void)done;
}

// The main tool bar's commands; each shows the program's picture
// ":/actions/<command>.png".
const char* const kMainToolBarCommands[] = {
    "actFileNew",   "actFileOpen", "actFileReadGOOJ",      "actFileSave",   "actFileSaveAs",
    "actEditNotes", "actFilePrint", "actTempReloadXML",    "actFileCopy",   "actEditStartAt",
    "actEditDavivUredozer", "actEditLayout", "actFileFineTune", "actSetOptions", "actFileSendToSat"};

// Gives the picture of one command, for instance "actFileNew" from ":/actions/actFileNew.png". A
// name without a picture yields a null QImage; createToolBars tests for that and leaves the action
// without an icon.
QImage mainToolBarPicture(const QString& command)
{
    // One store for the process, shared by PreloadMainToolBarPictures and createToolBars, so both
    // must ask with the same command names. The lambda is the loader handed to it, and it
    // registers the resources itself so that the order in which those two are called does not
    // matter.
    static TDecodedPictures pictures;
    return pictures.Get(command, [](const QString& c) {
        registerMainToolBarPictures();
        return QImage(QStringLiteral(":/actions/%1.png").arg(c));
    });
}

// Set at the start of the window's constructor and cleared by its destructor. It does not own the
// window; formMain hands it out.
TformMain* theMain = nullptr;

// Process-wide run flag of the shut-down (shared with printing).
bool& shutdownDoneFlag()
{
    // Lives outside the window on purpose: it can still be read after the window is gone.
    // FormCreate sets it back to false, ShutDownSteps sets it to true as its last step, and
    // FormCloseQuery and EndTerminatedSession use it to avoid a second shut-down.
    static bool done = false;
    return done;
}

} // namespace

void PreloadMainToolBarPictures()
{
    // The returned images are dropped; the calls are made for the static store in
    // mainToolBarPicture, which createToolBars asks for the same names. A command added to the
    // list is therefore covered in both places.
    for (const char* command : kMainToolBarCommands)
        mainToolBarPicture(QLatin1String(command));
}

// One table for the whole process, created on the first call. An entry may be unset, so code in
// this window tests an entry before calling it; keep that habit for new hooks, as a missing one
// stands for "this part is not there".
TMainHooks& MainHooks()
{
    static TMainHooks hooks;
    return hooks;
}

// Registry paths below the program's own key. At shut-down the closed key takes the list of
// template files, the current key the browser's folder and the open template; a change of either
// text loses what earlier runs stored there.
QString ClosedFilesKey() { return QStringLiteral("Files\\Closed"); }
QString CurrentFilesKey() { return QStringLiteral("Files\\Current"); }

// Null before the main window's constructor has started and after its destructor, so callers that
// may run at those times have to test it.
TformMain* formMain() { return theMain; }

// --- the page widgets ------------------------------------------------------

// The paper panel: the selection's handles live on it and pass their mouse
// events to it, as does the page image it holds.
class TPaperPanel : public QWidget {
public:
    TPaperPanel(TformMain* main, QWidget* parent) : QWidget(parent), FMain(main)
    {
        setObjectName(QStringLiteral("PanelPAPER"));
        setAutoFillBackground(true);
        // Without mouse tracking Qt reports moves only while a button is held; PanelPAPERMouseMove
        // would then not hear of the pointer passing over the paper.
        setMouseTracking(true);
        setAcceptDrops(true);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        // The event's position is in fractions of a pixel; toPoint rounds it to the nearest whole
        // one, so 10.6 becomes 11. Press, move and release convert in the same way, which keeps
        // the coordinates of one drag comparable.
        FMain->PanelPAPERMouseDown(e->button(), e->modifiers(), e->position().toPoint().x(), e->position().toPoint().y());
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        FMain->PanelPAPERMouseMove(e->modifiers(), e->position().toPoint().x(), e->position().toPoint().y());
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        FMain->PanelPAPERMouseUp(e->button(), e->modifiers(), e->position().toPoint().x(), e->position().toPoint().y());
    }
    // Qt sends further drag moves and the drop only to a widget that accepted the entry, so the
    // entry is put to the same test as a move. The call works because the enter event is itself a
    // kind of move event.
    void dragEnterEvent(QDragEnterEvent* e) override { dragMoveEvent(e); }
    void dragMoveEvent(QDragMoveEvent* e) override
    {
        if (FMain->PanelPAPERDragOver(e->source(), e->position().toPoint().x(), e->position().toPoint().y()))
            e->acceptProposedAction();
        else
            e->ignore();
    }
    void dropEvent(QDropEvent* e) override
    {
        // No second test here: Qt delivers a drop only after the last drag move was accepted, and
        // dragMoveEvent accepts only what PanelPAPERDragOver agreed to.
        e->acceptProposedAction();
        FMain->PanelPAPERDragDrop();
    }
    // The window system's double click stands for the second press: the
    // double click runs first, then that press (which the protection eats).
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        // Another button skips the double-click step, but its press is still passed on below,
        // since Qt sends the double-click event in place of the second press.
        if (e->button() == Qt::LeftButton)
            FMain->PanelPAPERDblClick();
        mousePressEvent(e);
    }

private:
    TformMain* FMain;
};

// Shows the window's finished page bitmap and draws nothing of its own. It is a child of the paper
// panel and lets mouse events through to it, so clicks on the page arrive in TPaperPanel's
// handlers with the panel's coordinates.
class TPageImage : public QWidget {
public:
    TPageImage(TformMain* main, QWidget* parent) : QWidget(parent), FMain(main)
    {
        setObjectName(QStringLiteral("ImagePAPER"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Tells Qt not to erase the background before painting, which avoids flicker. In return
        // paintEvent has to supply the pixels itself, hence the white fill when there is no page
        // bitmap yet.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // Taken by reference from the window at each repaint, so a new page bitmap appears with
        // the next paint event and no copy is kept here. It is drawn unscaled from the top left
        // corner; any zoom must already be in the bitmap.
        const QImage& page = FMain->PageBitmap();
        if (page.isNull())
            p.fillRect(rect(), Qt::white);
        else
            p.drawImage(0, 0, page);
    }

private:
    TformMain* FMain;
};

// --- construction ----------------------------------------------------------

TformMain::TformMain(QWidget* parent) : TBaseForm(parent)
{
    setObjectName(QStringLiteral("formMain"));
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    // Set before the parts are built, so code called from the steps below already gets this window
    // from formMain.
    theMain = this;
    // The order of these steps matters. The actions come first because menus and tool bars look
    // them up by name; the layout comes after the widgets it places; FormCreate is last because it
    // uses the panels, the menus and the timers.
    createActions();
    createMenus();
    createToolBars();
    createInfoPanel();
    createPageView();
    createStatusBar();
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->setMenuBar(mnuMain);
    auto* bars = new QHBoxLayout;
    bars->setSpacing(0);
    // The stretch factors share the spare width 3 to 2 between the main and the template bar. The
    // page control bar has no stretch; resizeEvent gives it a fixed width.
    bars->addWidget(tbarMain, 3);
    bars->addWidget(pnlTempBar, 2);
    bars->addWidget(tbPageControl);
    root->addLayout(bars);
    root->addWidget(pnlTemplateInfo);
    root->addWidget(ScrollBoxMainEdit, 1);
    root->addWidget(PanelBuildBase);
    root->addWidget(StatusBarMAIN);
    FormCreate();
}

TformMain::~TformMain()
{
    // Must run here, in the body: the child widgets are deleted later, by the base class
    // destructor, and FormDestroy still needs the paper panel and the timer.
    FormDestroy();
    // Another main window may have been created since and have taken the pointer; clearing it
    // unasked would make formMain forget that one.
    if (theMain == this)
        theMain = nullptr;
}

// Creates an action owned by the window and files it under its name. The trigger is connected to
// runCommand with the name, not to a handler, so a handler can be set, replaced or removed at any
// later time without touching the connection. An empty key leaves the action without a shortcut.
QAction* TformMain::newAction(const QString& name, const QString& caption, const QKeySequence& key, bool checkable)
{
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    a->setShortcut(key);
    a->setCheckable(checkable);
    FActions.insert(name, a);
    connect(a, &QAction::triggered, this, [this, name] { runCommand(name); });
    return a;
}

// An unknown name gives a null pointer. The menu and tool bar code uses the result unchecked, so a
// name listed there must also be created in createActions.
QAction* TformMain::Action(const QString& name) const { return FActions.value(name); }

QStringList TformMain::ActionNames() const
{
    QStringList names = FActions.keys();
    // Sorted, so that the result does not depend on the order in which the container keeps its
    // keys.
    names.sort();
    return names;
}

void TformMain::SetCommandHandler(const QString& name, std::function<void()> handler)
{
    // An empty function means "remove", so no empty one is ever stored by this method and
    // HasCommandHandler stands for something that can be called.
    if (handler)
        FHandlers.insert(name, std::move(handler));
    else
        FHandlers.remove(name);
    applyRules();
}

bool TformMain::HasCommandHandler(const QString& name) const { return FHandlers.contains(name); }

TformMain::TCommandRule TformMain::CommandRule(const QString& name) const { return FRules.value(name); }

// Tells whether commands are to be ignored just now: while the viewer or splash window shows,
// before the main window is visible, and while FormShow reloads the template catalogue. The last
// case matters because that load may run for a while with the window already on screen.
bool TformMain::ActionRefused() const
{
    const TMainHooks& h = MainHooks();
    return (h.ViewerVisible && h.ViewerVisible()) || (h.SplashVisible && h.SplashVisible()) || !isVisible() ||
           LoadingTemplates;
}

// The gate for commands, whether they come from a menu, a shortcut or one of the buttons that call
// it. A refused command and one without a handler both end silently, with no message and no result
// for the caller.
void TformMain::runCommand(const QString& name)
{
    if (ActionRefused())
        return;
    auto it = FHandlers.constFind(name);
    if (it != FHandlers.constEnd()) {
        const std::function<void()> run = it.value(); // the handler may replace itself
        run();
    }
}

// Runs a command by name for other code. The result says whether the name could be served, not
// whether the command ran: with a handler present it is true even when runCommand refuses because
// the splash window is up. An unknown name, or a plain command without a handler, gives false.
bool TformMain::ExecuteMainAction(const QString& name)
{
    QAction* a = Action(name);
    if (!a)
        return false;
    // A checkable action without a handler is just a switch, so flipping it is the whole command.
    // toggle() does not emit triggered, therefore runCommand and its refusal test are not
    // involved.
    if (a->isCheckable() && !HasCommandHandler(name)) {
        a->toggle();
        return true;
    }
    if (!HasCommandHandler(name))
        return false;
    runCommand(name);
    return true;
}

bool TformMain::MainActionChecked(const QString& name) const
{
    const QAction* a = Action(name);
    // An unknown name counts as unchecked, which lets the document hooks ask without testing for
    // the action first.
    return a && a->isChecked();
}

void TformMain::createActions()
{
    // File
    newAction(QStringLiteral("actFileNew"), QStringLiteral("&New Job"), QKeySequence(QStringLiteral("Ctrl+N")));
    newAction(QStringLiteral("actFileReadGOOJ"), QStringLiteral("Use a Voze&Ruv"));
    newAction(QStringLiteral("actFileOpen"), QStringLiteral("&Open Job"), QKeySequence(QStringLiteral("Ctrl+O")));
    newAction(QStringLiteral("actFileReopen"), QStringLiteral("&Reopen"));
    newAction(QStringLiteral("actFileSave"), QStringLiteral("&Save"), QKeySequence(QStringLiteral("Ctrl+S")));
    newAction(QStringLiteral("actFileSaveAs"), QStringLiteral("Sa&ve As"), QKeySequence(QStringLiteral("Shift+Ctrl+S")));
    newAction(QStringLiteral("actFileClose"), QStringLiteral("&Close Job"), QKeySequence(QStringLiteral("Ctrl+W")));
    newAction(QStringLiteral("actFileSendToSat"), QStringLiteral("Send Job to Vuvi&zerod"));
    newAction(QStringLiteral("actFileFineTune"), QStringLiteral("Gr&aphical Fine Tune"));
    newAction(QStringLiteral("actFileTFineTune"), QStringLiteral("Fine T&une Template"));
    newAction(QStringLiteral("actFilePrint"), QStringLiteral("&Print"), QKeySequence(QStringLiteral("Ctrl+P")));
    newAction(QStringLiteral("actFileShowPrinters"), QStringLiteral("Show 'Devices and Printers' &Window"));
    newAction(QStringLiteral("actFileTPrint"), QStringLiteral("Print T&emplates"));
    newAction(QStringLiteral("actFileExport"), QStringLiteral("E&xport Label List"));
    newAction(QStringLiteral("actFileCopy"), QStringLiteral("Copy &Job"));
    newAction(QStringLiteral("actTempReloadXML"), QStringLiteral("Reload template &XML"));
    newAction(QStringLiteral("actSetOptions"), QStringLiteral("Opt&ions"), QKeySequence(QStringLiteral("F9")));
    newAction(QStringLiteral("actFileExit"), QStringLiteral("Exi&t"), QKeySequence(QStringLiteral("Alt+F4")));
    newAction(QStringLiteral("actHelpRFIDInfo"), QStringLiteral("RFID Label &Info"));
    // View
    newAction(QStringLiteral("actViewPrintLog"), QStringLiteral("&Print Log"));
    // setChecked does not emit triggered, so the initial states below are set without running a
    // command. They are not final: FormCreate sets the pre-printing and template views again, and
    // FormShow the list and label views.
    newAction(QStringLiteral("actViewTemplateInfo"), QStringLiteral("Template &Information"), {}, true)->setChecked(true);
    newAction(QStringLiteral("actViewTemplates"), QStringLiteral("Show &Templates"), {}, true);
    newAction(QStringLiteral("actViewLabelOutlines"), QStringLiteral("Show &Label Outlines"), {}, true)->setChecked(true);
    newAction(QStringLiteral("actViewFields"), QStringLiteral("Show &Field Outlines"), {}, true);
    newAction(QStringLiteral("actViewPrePrinting"), QStringLiteral("Show P&re-printing"), {}, true);
    newAction(QStringLiteral("actViewPrePrintOutlines"), QStringLiteral("Show Pre-print &Outlines"), {}, true);
    newAction(QStringLiteral("actViewLists"), QStringLiteral("Li&st View"), {}, true);
    newAction(QStringLiteral("actViewLabels"), QStringLiteral("La&bel View"), {}, true)->setChecked(true);
    newAction(QStringLiteral("actSetShowLines"), QStringLiteral("&Show and Print Lines"), {}, true);
    newAction(QStringLiteral("actSetPrintAllLines"), QStringLiteral("&Print all Lines"), {}, true);
    newAction(QStringLiteral("actTempShowCut"), QStringLiteral("Sho&w Cut Templates"), {}, true)->setChecked(true);
    newAction(QStringLiteral("actTempShowUser"), QStringLiteral("Show User Tem&plates"), {}, true)->setChecked(true);
    newAction(QStringLiteral("actView100Pc"), QStringLiteral("100%"));
    newAction(QStringLiteral("actZoomIn"), QStringLiteral("Zoom+"), QKeySequence(QStringLiteral("Ctrl+PgUp")));
    newAction(QStringLiteral("actZoomOut"), QStringLiteral("Zoom-"), QKeySequence(QStringLiteral("Ctrl+PgDown")));
    // Edit
    newAction(QStringLiteral("actEditSetFont"), QStringLiteral("Set Default &Font"));
    newAction(QStringLiteral("actEditColourCoding"), QStringLiteral("Colour &Options"));
    newAction(QStringLiteral("actEditAlign"), QStringLiteral("&Align"));
    newAction(QStringLiteral("actEditStartAt"), QStringLiteral("&Start at Line"));
    newAction(QStringLiteral("actEditDavivUredozer"), QStringLiteral("Vuzer Ovodirod") + QChar(0x2026),
              QKeySequence(QStringLiteral("F6")));
    newAction(QStringLiteral("actEditLayout"), QStringLiteral("Graphics and La&yout") + QChar(0x2026));
    newAction(QStringLiteral("actEditNotes"), QStringLiteral("Job &Notes"));
    newAction(QStringLiteral("actEditSelConfig"), QStringLiteral("Select Confi&guration"));
    newAction(QStringLiteral("actEditSize"), QStringLiteral("Si&ze"));
    newAction(QStringLiteral("actEditListMan"), QStringLiteral("&List Manager"));
    newAction(QStringLiteral("actEditProperties"), QStringLiteral("Field &Definition Editor"), QKeySequence(QStringLiteral("F8")));
    newAction(QStringLiteral("actEditAutoCreate"), QStringLiteral("Au&to Create Labels"), {}, true)->setChecked(true);
    newAction(QStringLiteral("actEditCreateLabels"), QStringLiteral("&Create Labels"));
    newAction(QStringLiteral("actEditHeader"), QStringLiteral("Header"));
    newAction(QStringLiteral("actEditDelete"), QStringLiteral("&Delete labels"));
    // Development
    newAction(QStringLiteral("actDevObjToText"), QStringLiteral("&Obj to Text"));
    newAction(QStringLiteral("actDevSaveTemplateFromJob"), QStringLiteral("&Save Template From Job"));
    newAction(QStringLiteral("actDevTimeout"), QStringLiteral("&TIMEOUT"));
    newAction(QStringLiteral("actDevAddPrintLog"), QStringLiteral("&Add Print Log Entry"));
    newAction(QStringLiteral("actDevTestForm"), QStringLiteral("Test &Form"));
    // Template
    newAction(QStringLiteral("actTempNew"), QStringLiteral("&New Template"));
    newAction(QStringLiteral("actTempOpen"), QStringLiteral("&Open"));
    newAction(QStringLiteral("actTempReopen"), QStringLiteral("&Reopen Template"));
    newAction(QStringLiteral("actTempRefresh"), QStringLiteral("Refresh display"));
    newAction(QStringLiteral("actTempNotes"), QStringLiteral("&Edit Details"));
    newAction(QStringLiteral("actTempCutCreate"), QStringLiteral("Create Cut Te&mplates"));
    newAction(QStringLiteral("actTempUserCreate"), QStringLiteral("Create &User Templates"));
    newAction(QStringLiteral("actTempEditSel"), QStringLiteral("Edit Selected &Templates"));
    newAction(QStringLiteral("actTempCutSelAll"), QStringLiteral("Select &All Cut Templates"));
    newAction(QStringLiteral("actTempListMan"), QStringLiteral("Template &List Manager"));
    newAction(QStringLiteral("actTempConfigManager"), QStringLiteral("Con&figurations Manager"));
    newAction(QStringLiteral("actTempCreatePPLabel"), QStringLiteral("&Create Pre-print Label"));
    newAction(QStringLiteral("actTempApplyLabel"), QStringLiteral("&Apply Label to Template(s)"));
    newAction(QStringLiteral("actTempConvTypeToQzPN"), QStringLiteral("Con&vert [Type] to QZ Part Num"));
    newAction(QStringLiteral("actSetOutputDev"), QStringLiteral("Output Settin&gs (DEV)"));
    // Help
    newAction(QStringLiteral("actHelpAbout"), QStringLiteral("&About"), QKeySequence(QStringLiteral("Alt+F1")));
    newAction(QStringLiteral("actHelpIntro"), QStringLiteral("&Introduction"));
    newAction(QStringLiteral("actHelpWelkorWeb"), QStringLiteral("&Orlenby Website"));
    newAction(QStringLiteral("actHelpFeedback"), QStringLiteral("&Feedback/Support"));
    newAction(QStringLiteral("actHelpWhatsApp"), QStringLiteral("&Support via WhatsApp"));
    newAction(QStringLiteral("actHelpOrderLabels"), QStringLiteral("&Order Labels"));
    newAction(QStringLiteral("actHelpContactList"), QStringLiteral("&Distributors"));
    newAction(QStringLiteral("actHelpReadme"), QStringLiteral("&Release Notes"));
    newAction(QStringLiteral("actHelpLicence"), QStringLiteral("&Licence Agreement"));
    newAction(QStringLiteral("actHelpBrochure"), QStringLiteral("Brochure")); // the start tiles' catalogue tile
    newAction(QStringLiteral("actHelpWebUpdate"), QStringLiteral("&Check for update"));
    newAction(QStringLiteral("actHelpUpdateFromWeb"), QStringLiteral("Update from the We&b"));
    newAction(QStringLiteral("actVidOverview"), QStringLiteral("Software Overview"));

    // The commands this window runs itself; the others are set by the units
    // that build them.
    FHandlers.insert(QStringLiteral("actFileExit"), [this] { close(); });
    // The caption is refreshed only after a load that reported success; a cancelled or failed one
    // leaves the window's title as it was.
    FHandlers.insert(QStringLiteral("actFileOpen"), [this] {
        if (LoadJobFile(QString()))
            SetCaption(true);
    });
    // Chooses between template and job. The template is saved only in template mode and when its
    // template set was altered; otherwise SaveCurrentJob runs. The caption is renewed in each
    // case, as the name may have changed on the way.
    FHandlers.insert(QStringLiteral("actFileSave"), [this] {
        TJobSet* job = CurrentJob();
        // A template never saved has no name yet: it is asked for, as Save
        // As does, and never taken blank.
        if (GetTemplateMode() && job && job->TemplateSetAltered()) {
            // The trim makes a name of blanks count as no name, so "   " leads to the Save As
            // question just as an empty one does.
            if (FileNameWithoutExt(TemplateFullFileName()).trimmed().isEmpty())
                TemplateSaveAs();
            else
                fnTemplateSaveSuccessful();
        }
        else
            SaveCurrentJob();
        SetCaption(true);
    });
    FHandlers.insert(QStringLiteral("actFileSaveAs"), [this] {
        if (GetTemplateMode())
            TemplateSaveAs();
        else
            SaveCurrentJobAs(); // the dialog, then a patch-panel job's companion file
        SetCaption(true);
    });
    for (const char* toggle : {"actViewTemplateInfo", "actViewTemplates", "actViewLabelOutlines", "actViewFields",
                               "actViewPrePrinting", "actViewPrePrintOutlines", "actViewLists", "actViewLabels",
                               "actSetShowLines", "actSetPrintAllLines", "actTempShowCut", "actTempShowUser"}) {
        // Turned into a string of its own and captured by value: the handler runs long after this
        // loop and its variable are gone. The one method ViewToggled serves the whole list and
        // tells the switches apart by this name.
        const QString name = QLatin1String(toggle);
        FHandlers.insert(name, [this, name] { ViewToggled(name); });
    }
    FHandlers.insert(QStringLiteral("actView100Pc"), [this] { Zoom100(); });
    FHandlers.insert(QStringLiteral("actZoomIn"), [this] { ZoomIn(); });
    FHandlers.insert(QStringLiteral("actZoomOut"), [this] { ZoomOut(); });
    FHandlers.insert(QStringLiteral("actTempRefresh"), [this] { RefreshImage(); });
}

void TformMain::createMenus()
{
    // Short form for the lookups in this method. A misspelt name would give a null action, which
    // shows up only when the program starts, not when it is compiled.
    auto a = [this](const char* n) { return Action(QLatin1String(n)); };
    mnuMain = new QMenuBar(this);
    mnuMain->setObjectName(QStringLiteral("mnuMain"));
    mnuFile = mnuMain->addMenu(QStringLiteral("&File"));
    mnuReopen = new QMenu(QStringLiteral("&Reopen"), this);
    mnuReopen->setObjectName(QStringLiteral("mnuReopen"));
    // The submenu hangs on the action, so wherever the action is added it opens this list. The
    // menu is created empty here.
    a("actFileReopen")->setMenu(mnuReopen);
    for (const char* n : {"actFileNew", "actFileReadGOOJ", "actFileOpen", "actFileReopen", "actFileSave", "actFileSaveAs",
                          "actFileClose", "actFileSendToSat", "actFileFineTune", "actFileTFineTune", "actFilePrint",
                          "actFileShowPrinters", "actFileTPrint", "actFileExport", "actFileCopy", "actTempReloadXML",
                          "actSetOptions", "actFileExit"})
        mnuFile->addAction(a(n));
    mnuView = mnuMain->addMenu(QStringLiteral("&View"));
    for (const char* n : {"actViewPrintLog", "actViewTemplateInfo", "actViewTemplates", "actViewLabelOutlines",
                          "actViewFields", "actViewPrePrinting", "actViewPrePrintOutlines", "actViewLists",
                          "actViewLabels"})
        mnuView->addAction(a(n));
    mnuEdit = mnuMain->addMenu(QStringLiteral("&Edit"));
    for (const char* n : {"actEditSetFont", "actEditColourCoding", "actEditStartAt", "actEditDavivUredozer",
                          "actEditLayout", "actEditNotes", "actEditSelConfig", "actEditSize", "actEditListMan",
                          "actEditProperties", "actEditAutoCreate", "actEditCreateLabels"})
        mnuEdit->addAction(a(n));
    // Built in every case so that the pointer is valid; FormCreate then shows or hides it
    // according to the developer feature.
    mnuDevelopment = mnuMain->addMenu(QStringLiteral("&Development"));
    for (const char* n : {"actDevObjToText", "actDevSaveTemplateFromJob", "actDevTimeout", "actDevAddPrintLog",
                          "actDevTestForm"})
        mnuDevelopment->addAction(a(n));
    mnuTemplate = mnuMain->addMenu(QStringLiteral("&Template"));
    mnuReopenTemplate = new QMenu(QStringLiteral("Reopen Template"), this);
    mnuReopenTemplate->setObjectName(QStringLiteral("mnuReopenTemplate"));
    // The texts of the entries in this menu are full file names: ShutDownSteps reads them back as
    // the list of closed templates. Decorating an entry, with a number for instance, would end up
    // in the registry.
    a("actTempReopen")->setMenu(mnuReopenTemplate);
    for (const char* n : {"actTempNew", "actTempOpen", "actTempReopen", "actTempReloadXML", "actTempRefresh",
                          "actTempNotes", "actTempCutCreate", "actTempUserCreate", "actTempEditSel",
                          "actTempCutSelAll", "actTempListMan", "actTempConfigManager", "actTempCreatePPLabel",
                          "actTempApplyLabel", "actSetOutputDev"})
        mnuTemplate->addAction(a(n));
    mnuHelp = mnuMain->addMenu(QStringLiteral("&Help"));
    for (const char* n : {"actHelpAbout", "actHelpIntro", "actHelpWelkorWeb", "actHelpFeedback", "actHelpWhatsApp",
                          "actHelpOrderLabels", "actHelpContactList", "actHelpReadme", "actHelpLicence",
                          "actHelpWebUpdate", "actHelpUpdateFromWeb", "actVidOverview"})
        mnuHelp->addAction(a(n));
    // Not part of the menu bar: a loose menu with the window as owner, meant to be popped up. It
    // reuses the same actions, so enabling, shortcuts and handlers are shared with the Edit menu.
    pmPaper = new QMenu(this);
    pmPaper->setObjectName(QStringLiteral("pmPaper"));
    for (const char* n : {"actEditSetFont", "actEditDavivUredozer", "actEditLayout", "actEditAlign"})
        pmPaper->addAction(a(n));
}

void TformMain::createToolBars()
{
    auto a = [this](const char* n) { return Action(QLatin1String(n)); };
    tbarMain = new QToolBar(this);
    tbarMain->setObjectName(QStringLiteral("tbarMain"));
    for (const char* n : kMainToolBarCommands)
        tbarMain->addAction(a(n));
    // The pictures are resources of the program (":/actions/<action>.png",
    // drawn by tools/qv-action-icons); only these four show their captions
    // beside the picture.
    tbarMain->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (QAction* act : tbarMain->actions()) {
        // A null picture leaves the action without an icon. The icon belongs to the action and not
        // to the button, so the other places that show the same action can use it too.
        if (const QImage picture = mainToolBarPicture(act->objectName()); !picture.isNull())
            act->setIcon(QIcon(QPixmap::fromImage(picture)));
        const bool captioned = act->objectName() == QLatin1String("actFileReadGOOJ")
                               || act->objectName() == QLatin1String("actEditDavivUredozer")
                               || act->objectName() == QLatin1String("actEditLayout")
                               || act->objectName() == QLatin1String("actFileFineTune");
        // Done after the bar's own style was set above, and it has to stay that way: a change of
        // the bar's style is passed on to its buttons and would wipe out the captions of the four
        // exceptions.
        if (auto* button = qobject_cast<QToolButton*>(tbarMain->widgetForAction(act)))
            button->setToolButtonStyle(captioned ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    }

    pnlTempBar = new QWidget(this);
    pnlTempBar->setObjectName(QStringLiteral("pnlTempBar"));
    auto* tl = new QHBoxLayout(pnlTempBar);
    tl->setContentsMargins(0, 0, 0, 0);
    tbTempMan = new QToolBar(pnlTempBar);
    tbTempMan->setObjectName(QStringLiteral("tbTempMan"));
    tl->addWidget(tbTempMan);
    for (const char* n : {"actTempNew", "actTempOpen", "actTempRefresh", "actTempReloadXML", "-", "actFileTFineTune", "-",
                          "actTempNotes", "actTempCutCreate", "actTempUserCreate", "actTempEditSel", "actTempCutSelAll",
                          "-", "actTempListMan", "actTempConfigManager", "-", "actTempCreatePPLabel",
                          "actTempApplyLabel", "-", "actTempShowCut", "actTempShowUser", "actViewPrePrinting",
                          "actViewLabelOutlines", "actViewTemplates", "-", "actSetOutputDev"}) {
        // A "-" in the list stands for a separator and is not an action name, so it has to be
        // caught before the lookup.
        if (QLatin1String(n) == QLatin1String("-"))
            tbTempMan->addSeparator();
        else
            tbTempMan->addAction(a(n));
    }

    tbPageControl = new QToolBar(this);
    tbPageControl->setObjectName(QStringLiteral("tbPageControl"));
    // Makes a button owned by the page control bar but does not place it there; that is done by
    // the addWidget calls at the end, which decide the order on screen.
    auto button = [this](const char* name, const QString& text, const QString& hint) {
        auto* b = new QToolButton(tbPageControl);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolTip(hint);
        return b;
    };
    btnZoomOut = button("btnZoomOut", QStringLiteral("Zoom-"), QString());
    // The zoom and close buttons go through runCommand and so obey its refusal test and any
    // replaced handler. The page buttons further down call the window's methods directly.
    connect(btnZoomOut, &QToolButton::clicked, this, [this] { runCommand(QStringLiteral("actZoomOut")); });
    tbViewScale = new QSlider(Qt::Horizontal, tbPageControl);
    tbViewScale->setObjectName(QStringLiteral("tbViewScale"));
    // The slider counts in percent: 50 to 400 stands for a zoom factor of 0.5 to 4. Qt clamps
    // values outside the range, so setting 30 gives 50.
    tbViewScale->setRange(50, 400);
    tbViewScale->setSingleStep(10);
    tbViewScale->setPageStep(50);
    tbViewScale->setTickInterval(50);
    tbViewScale->setTickPosition(QSlider::TicksBelow);
    // Set before the signal is connected, so building the window does not start a zoom. With the
    // two swapped, SetZoomPosition would run while later widgets do not exist yet.
    tbViewScale->setValue(100);
    tbViewScale->setFixedWidth(80);
    // The modifier keys are read at the moment of the change, since the signal does not carry
    // them; the slider's hint promises Ctrl and Shift their own effect. Changes made by code, as
    // through the SetMainZoom hook, arrive here as well.
    connect(tbViewScale, &QSlider::valueChanged, this,
            [this](int v) { SetZoomPosition(v, QApplication::keyboardModifiers()); });
    btnZoomIn = button("btnZoomIn", QStringLiteral("Zoom+"), QString());
    connect(btnZoomIn, &QToolButton::clicked, this, [this] { runCommand(QStringLiteral("actZoomIn")); });
    btn100Pc = button("btn100Pc", QStringLiteral("100%"), QStringLiteral("Reset the zoom level to 100% (actual size)"));
    connect(btn100Pc, &QToolButton::clicked, this, [this] { runCommand(QStringLiteral("actView100Pc")); });
    lblZoom = new QLabel(tbPageControl);
    lblZoom->setObjectName(QStringLiteral("lblZoom"));
    btnPageFirst = button("btnPageFirst", QStringLiteral("|<"), QStringLiteral("Jump to the first page of the job"));
    connect(btnPageFirst, &QToolButton::clicked, this, [this] {
        SetToFirstPage();
        RefreshImage();
    });
    btnPagePrev = button("btnPagePrev", QStringLiteral("<"), QStringLiteral("Show the previous page of the job"));
    connect(btnPagePrev, &QToolButton::clicked, this, [this] { PrevPage(); });
    edPageNum = new QLineEdit(QStringLiteral("1"), tbPageControl);
    edPageNum->setObjectName(QStringLiteral("edPageNum"));
    edPageNum->setToolTip(QStringLiteral("Current page number (edit to go to page directly)"));
    edPageNum->setFixedWidth(40);
    edPageNum->setContextMenuPolicy(Qt::NoContextMenu);
    // textChanged also reports texts set by code, not only typing, so EdPageNumChange has to cope
    // with both. The starting text "1" was given in the constructor, before this connection, and
    // causes no call.
    connect(edPageNum, &QLineEdit::textChanged, this, [this] { EdPageNumChange(); });
    // Calls the same method once more on Enter or when the box loses the focus, when the typed
    // text is complete and no longer a half-entered number.
    connect(edPageNum, &QLineEdit::editingFinished, this, [this] { EdPageNumChange(); });
    btnPageNext = button("btnPageNext", QStringLiteral(">"), QStringLiteral("Show the next page of the job"));
    connect(btnPageNext, &QToolButton::clicked, this, [this] { NextPage(); });
    btnPageLast = button("btnPageLast", QStringLiteral(">|"), QStringLiteral("Jump to the last page of the job"));
    connect(btnPageLast, &QToolButton::clicked, this, [this] { LastPage(); });
    btnClose = button("btnClose", QStringLiteral("&Close Job"), QStringLiteral("Close the currently open job"));
    connect(btnClose, &QToolButton::clicked, this, [this] { runCommand(QStringLiteral("actFileClose")); });
    tbPageControl->addWidget(btnZoomOut);
    tbPageControl->addWidget(tbViewScale);
    tbPageControl->addWidget(btnZoomIn);
    tbPageControl->addWidget(btn100Pc);
    tbPageControl->addWidget(lblZoom);
    tbPageControl->addSeparator();
    tbPageControl->addWidget(btnPageFirst);
    tbPageControl->addWidget(btnPagePrev);
    tbPageControl->addWidget(edPageNum);
    tbPageControl->addWidget(btnPageNext);
    tbPageControl->addWidget(btnPageLast);
    tbPageControl->addSeparator();
    tbPageControl->addWidget(btnClose);
}

void TformMain::createInfoPanel()
{
    pnlTemplateInfo = new QWidget(this);
    pnlTemplateInfo->setObjectName(QStringLiteral("pnlTemplateInfo"));
    // Builds one caption with its edit below it and stores the edit through the reference, so the
    // member pointer is valid as soon as the call returns. The parts are placed by hand, caption
    // at 0 and edit at 16 in a panel 40 high, since there is no layout here.
    auto box = [this](const char* panel, const QString& caption, const char* edit, QLineEdit*& e) {
        auto* p = new QWidget(pnlTemplateInfo);
        p->setObjectName(QLatin1String(panel));
        auto* cap = new QLabel(caption, p);
        cap->move(0, 0);
        e = new QLineEdit(p);
        e->setObjectName(QLatin1String(edit));
        e->move(0, 16);
        p->setFixedHeight(40);
        return p;
    };
    PanelJobDESCBASE1 = box("PanelJobDESCBASE1", QStringLiteral("Header"), "EditJobDesc1", EditJobDesc1);
    EditJobDesc1->setToolTip(QStringLiteral("Edit the job header"));
    PanelQZPBASE1 = box("PanelQZPBASE1", QStringLiteral("Order code"), "editQzp1", editQzp1);
    PanelAPPBASE1 = box("PanelAPPBASE1", QStringLiteral("Application"), "EditApp1", EditApp1);
    PanelTYPBASE1 = box("PanelTYPBASE1", QStringLiteral("Description"), "EditTyp1", EditTyp1);
    PanelQtyBASE1 = box("PanelQtyBASE1", QStringLiteral("Pack Qty"), "EditQTY1", EditQTY1);
    PanelCOLBASE1 = new QWidget(pnlTemplateInfo);
    PanelCOLBASE1->setObjectName(QStringLiteral("PanelCOLBASE1"));
    new QLabel(QStringLiteral("Color options"), PanelCOLBASE1);
    cboPartNums = new QComboBox(PanelCOLBASE1);
    cboPartNums->setObjectName(QStringLiteral("cboPartNums"));
    cboPartNums->move(0, 16);
    PanelCOLBASE1->hide();
    lblPrintPreview = new QLabel(QStringLiteral("Print Preview"), pnlTemplateInfo);
    lblPrintPreview->setObjectName(QStringLiteral("lblPrintPreview"));
    pnlTemplateInfo->setFixedHeight(60);
    pnlTemplateInfo->hide();
    // The boxes have no layout to spread them, so eventFilter watches this panel and calls
    // pnlTemplateInfoResize when its size changes.
    pnlTemplateInfo->installEventFilter(this);
}

void TformMain::createPageView()
{
    ScrollBoxMainEdit = new QScrollArea(this);
    ScrollBoxMainEdit->setObjectName(QStringLiteral("ScrollBoxMainEdit"));
    // The page keeps its own size instead of being stretched to the view, and scroll bars appear
    // when it is larger.
    ScrollBoxMainEdit->setWidgetResizable(false);
    ScrollBoxMainEdit->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ScrollBoxMainEdit->setFocusPolicy(Qt::StrongFocus);
    QPalette pal = ScrollBoxMainEdit->palette();
    pal.setColor(QPalette::Window, Qt::white);
    ScrollBoxMainEdit->setPalette(pal);
    // The white palette colour set above shows only if the viewport fills its own background.
    ScrollBoxMainEdit->viewport()->setAutoFillBackground(true);
    // Made without a parent because setWidget below takes it over. The nesting is scroll box, base
    // panel, paper, page image; the handles and the image both sit on the paper and so scroll with
    // it.
    PanelMainBase = new QWidget;
    PanelMainBase->setObjectName(QStringLiteral("PanelMainBase"));
    PanelPAPER = new TPaperPanel(this, PanelMainBase);
    ImagePAPER = new TPageImage(this, PanelPAPER);
    ScrollBoxMainEdit->setWidget(PanelMainBase);
    // Lets this window see the viewport's wheel and size events before the scroll area acts on
    // them; eventFilter uses the first for zooming and scrolling, the second for the start tiles.
    ScrollBoxMainEdit->viewport()->installEventFilter(this);
    // The image menu lays out its panel inside a scroll box of its own.
    ScrollBoxGraphicMenu = new QScrollArea(ScrollBoxMainEdit);
    ScrollBoxGraphicMenu->setObjectName(QStringLiteral("ScrollBoxGraphicMenu"));
    ScrollBoxGraphicMenu->setFrameShape(QFrame::NoFrame);
    ScrollBoxGraphicMenu->setWidgetResizable(false);
    ScrollBoxGraphicMenu->setFocusPolicy(Qt::NoFocus);
    ScrollBoxGraphicMenu->hide();
    pnlGraphicMenu = new QWidget;
    pnlGraphicMenu->setObjectName(QStringLiteral("pnlGraphicMenu"));
    pnlGraphicMenu->setAutoFillBackground(true);
    QFont f = pnlGraphicMenu->font();
    f.setPointSize(16);
    pnlGraphicMenu->setFont(f);
    ScrollBoxGraphicMenu->setWidget(pnlGraphicMenu);
    auto* placeholder = new QLabel(pnlGraphicMenu);
    placeholder->setObjectName(QStringLiteral("lblPlaceholder"));
    placeholder->setAlignment(Qt::AlignCenter);
    placeholder->hide();

    tmrRefresh = new QTimer(this);
    tmrRefresh->setObjectName(QStringLiteral("tmrRefresh"));
    // A repeating timer of 25 ms, so up to 40 calls of RefreshTick a second while it runs. It is
    // created stopped and is switched by the document code through the EnableRefreshTimer hook.
    tmrRefresh->setInterval(25);
    tmrRefresh->setSingleShot(false);
    connect(tmrRefresh, &QTimer::timeout, this, [this] { RefreshTick(); });
    tmrSaveDesktop = new QTimer(this);
    tmrSaveDesktop->setObjectName(QStringLiteral("tmrSaveDesktop"));
    tmrSaveDesktop->setInterval(500);
    // Moving, resizing or a state change restarts this one-shot timer, and a restart begins the
    // 500 ms anew. Dragging the window for three seconds therefore saves once, half a second after
    // the last move, and not at each step.
    tmrSaveDesktop->setSingleShot(true);
    connect(tmrSaveDesktop, &QTimer::timeout, this, [this] {
        // ShutDownSteps counts ShutdownRuns up first and saves the desktop settings itself. A
        // timer still pending then, and firing while that method processes events, must not save a
        // second time.
        if (!ShutdownRuns && MainHooks().SaveDesktopSettings)
            MainHooks().SaveDesktopSettings();
    });

    PanelBuildBase = new QWidget(this);
    PanelBuildBase->setObjectName(QStringLiteral("PanelBuildBase"));
    auto* bl = new QHBoxLayout(PanelBuildBase);
    bl->setContentsMargins(0, 0, 0, 0);
    TabControlBuild = new QTabBar(PanelBuildBase);
    TabControlBuild->setObjectName(QStringLiteral("TabControlBuild"));
    TabControlBuild->setToolTip(QStringLiteral("Select which build is to be displayed"));
    connect(TabControlBuild, &QTabBar::currentChanged, this, [this] {
        // Qt also reports tab changes made by code, such as adding the first tab.
        // fUpdatingControls is raised during such updates so that they do not count as the user's
        // choice.
        if (!fUpdatingControls)
            TabControlBuildChange();
    });
    CheckBoxViewAllBuilds = new QCheckBox(QStringLiteral("View all builds"), PanelBuildBase);
    CheckBoxViewAllBuilds->setObjectName(QStringLiteral("CheckBoxViewAllBuilds"));
    // clicked, not toggled: it comes from the user and not from setChecked, so code can set the
    // box without jumping to the first page.
    connect(CheckBoxViewAllBuilds, &QCheckBox::clicked, this, [this] {
        SetToFirstPage();
        RefreshImage();
    });
    bl->addWidget(TabControlBuild, 1);
    bl->addWidget(CheckBoxViewAllBuilds);
}

void TformMain::createStatusBar()
{
    StatusBarMAIN = new QStatusBar(this);
    StatusBarMAIN->setObjectName(QStringLiteral("StatusBarMAIN"));
    StatusBarMAIN->setSizeGripEnabled(false);
    // The set widths are the narrowest; a longer text widens its panel,
    // and the last panel takes the rest of the bar.
    const int widths[3] = {100, 150, 450};
    for (int i = 0; i < 3; ++i) {
        StatusPanels[i] = new QLabel(StatusBarMAIN);
        StatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        StatusPanels[i]->setMinimumWidth(widths[i]);
        // Only the last panel, index 2, has a stretch and grows with the bar; the first two stay
        // at their minimum or the width of their text.
        StatusBarMAIN->addWidget(StatusPanels[i], i == 2 ? 1 : 0);
    }
}

// Makes this window the one that answers the editing, document and printing code. What was set
// before is kept first, for FormDestroy to put back. A hook added here that uses this window needs
// its line in FormDestroy too, or the table goes on calling a deleted window.
void TformMain::installHooks()
{
    SetEditingShell(this);
    TDocumentHooks& d = DocumentHooks();
    // A full copy, taken before the first entry is overwritten; taken later it would hold this
    // window's own functions, and the restore would put them back.
    FPrevDocumentHooks = std::make_shared<TDocumentHooks>(d);
    FPrevSecondPort = PrintServices().SecondPort;
    FPrevTemplateFileName = PrintServices().TemplateFileName;
    d.TemplateMode = [this] { return GetTemplateMode(); };
    d.ShowTemplates = [this] { return MainActionChecked(QStringLiteral("actViewTemplates")); };
    d.ShowCutTemplates = [this] { return MainActionChecked(QStringLiteral("actTempShowCut")); };
    d.ShowUserTemplates = [this] { return MainActionChecked(QStringLiteral("actTempShowUser")); };
    d.StartRow = [this] { return iStartRow; };
    // Painting and timers go on during long document work, but clicks and keys stay queued, so the
    // user cannot start a command in the middle of it.
    d.ProcessMessages = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    d.HasThermalPrinterPort = [this] { return !FPort.isEmpty(); };
    d.FireUpLocateThread = [this] { FireUpLocateThread(); };
    d.EnableRefreshTimer = [this](bool on) {
        if (on)
            tmrRefresh->start();
        else
            tmrRefresh->stop();
    };
    // Goes through the slider, whose signal then does the zooming, so slider and page agree. The
    // slider's range limits the value, and setting the value it already has does nothing.
    d.SetMainZoom = [this](int zoom) { tbViewScale->setValue(zoom); };
    d.CutListColours = {plat::RGB(0xC0, 0xC0, 0xC0), plat::clBlack, plat::clBlack};
    d.UserListColours = {plat::Color(0xEEEEAF), plat::clBlack, plat::Color(0x800000)};
    d.LabelListColours = {plat::clWhite, plat::clBlack, plat::clBlack};
    TPrintServices& p = PrintServices();
    p.SecondPort = [this] { return FPort2; };
    // Asks for the current job at each call instead of keeping it, as the job changes while the
    // hook stays. Without a job or a template set the name is empty.
    p.TemplateFileName = [] {
        TJobSet* job = CurrentJob();
        return job && job->TemplateSet ? job->JobInfo_Template_FileNameNoExt() : QString();
    };
    installPrintingHooks();
    SetEditionIconHook([this](const QString& icon) {
        const QString file = QStringLiteral(":/icons/") + icon;
        // An unknown icon name changes nothing, so the window keeps the icon it had.
        if (QFile::exists(file)) {
            // The resource names carry no suffix: QIcon given the name finds
            // the type through the MIME database, whose first loading is a
            // part of the start-up; the picture reader knows it by content.
            const QIcon i{QPixmap(file)};
            QApplication::setWindowIcon(i);
            setWindowIcon(i);
        }
    });
}

// --- life cycle ------------------------------------------------------------

void TformMain::FormCreate()
{
    fDavivUredozerOpen = fUpdatingTemplate = fInRefresh = false;
    CurrentGraphicPool();
    ClearSharedNeverAgain();
    Action(QStringLiteral("actHelpUpdateFromWeb"))->setVisible(HasFeature(swWebUpdateMenu));
    // Only the low byte counts, and it has three outcomes: 0 removes the developer feature, 255
    // toggles it, anything else adds it. So 1 adds, 256 has a low byte of 0 and removes, and -1
    // has the low byte 255 and toggles.
    const int developing = ReadRegInteger(plat::HKEY_LOCAL_MACHINE, QStringLiteral("Status"), QStringLiteral("Developing"), 0) & 0xFF;
    if (developing != 0)
        SetFeatures(TFeatureSet{swDeveloper}, developing == 255 ? fmToggle : fmAdd);
    else
        SetFeatures(TFeatureSet{swDeveloper}, fmRemove);
    // Has to follow the SetFeatures calls, since it shows the outcome of that decision and is not
    // renewed here afterwards.
    mnuDevelopment->menuAction()->setVisible(HasFeature(swDeveloper));
    // The flag outlives a window. Left at true from an earlier one, FormCloseQuery would let this
    // window close at once, without a save question and without the shut-down steps.
    shutdownDoneFlag() = false;
    PrintAbort = false;
    CounterNamePrefix() = ReadRegString(plat::HKEY_LOCAL_MACHINE, QStringLiteral("Status"), QStringLiteral("CounterName"),
                                        QStringLiteral("Series"));
    WheelNamePrefix() = ReadRegString(plat::HKEY_LOCAL_MACHINE, QStringLiteral("Status"), QStringLiteral("WheelName"),
                                      QStringLiteral("Data Entry"));
    SetVozeRuvExtension(QStringLiteral(".qzr"));
    InitPrnRec(PrnRec());
    // Comes before the first job is made below, so that questions the document code asks through
    // the hooks are already answered by this window.
    installHooks();
    // OCR-B digits and the symbol font draw and print where the system
    // has no copy of them.
    TQzFontUtils::LoadFontsFromResource();
    BarcodeDefaultFont().Name = HasFeature(swArialDefaultFont) ? QStringLiteral("Arial") : QStringLiteral("Courier New");
    FLastFitSize = 12;
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    Zoom = 1.0;
    ScaleX = ScaleY = 0;
    PanelMainBase->move(0, 0);
    PanelMainBase->hide();
    PanelBuildBase->hide();
    // The window starts with a new job instead of none; the cleared folders and names that follow
    // mean it has no file yet. The job set that is current at the end is released by FormDestroy.
    SetCurrentJob(NewJobSet());
    TemplateFolder.clear();
    FTemplateFullFileName.clear();
    JobFolder.clear();
    FJobFullFileName.clear();
    MakingCutTemplate = GroupSelecting = false;
    HoldGroupDragSelected.clear();
    // Works on the paper panel, which is a child widget of this window. FormDestroy therefore
    // clears and releases the selection while that panel still exists.
    FSelectedBricks = std::make_unique<TSelectedBricks>(PanelPAPER);
    SpareSender = std::make_unique<TBrick>();
    PositionTolerance() = 3500;
    LabelMessageCount() = 0;
    MaxReopenItems = 10;
    iStartRow = 1;
    Action(QStringLiteral("actEditSize"))->setShortcut({});
    Action(QStringLiteral("actViewPrePrinting"))->setChecked(true);
    Action(QStringLiteral("actViewTemplates"))->setChecked(false);
    ApplyEditionDefaults();
    resize(1024, 720);
}

void TformMain::showEvent(QShowEvent* e)
{
    TBaseForm::showEvent(e);
    // Qt sends a show event each time the window appears again, but the first showing must run
    // once. The flag is raised before the call because FormShow processes events, during which
    // another show event could arrive.
    if (!FShown) {
        FShown = true;
        FormShow();
    }
}

// The start-up work that needs a window on screen: catalogue, stored settings, caption, waiting
// for the splash and viewer windows, crash data. Until m_bStartup falls near the end, moves and
// resizes neither save the desktop settings nor refresh the page, so the settings being loaded do
// not trigger their own saving.
void TformMain::FormShow()
{
    TMainHooks& h = MainHooks();
    setPageBox(0);
    if (h.StartModuleUpdate)
        h.StartModuleUpdate();
    if (h.PlayNews)
        h.PlayNews(QStringLiteral("Startup"));
    if (h.ReloadTemplateCatalogue) {
        // Raised around the reload so that ActionRefused turns commands down while the catalogue
        // is being filled.
        LoadingTemplates = true;
        h.ReloadTemplateCatalogue(false);
        LoadingTemplates = false;
    }
    if (h.LoadDesktopSettings)
        h.LoadDesktopSettings();
    if (h.LoadGeneralSettings)
        h.LoadGeneralSettings();
    // With this hook set, a file named on the command line is not posted from here; the direct
    // posting is the way for a program without stored file settings.
    if (h.LoadFileSettings)
        h.LoadFileSettings();
    else if (!CommandLineFileToOpen().isEmpty())
        PostFileOpenMessage();
    // Nothing the start-up did to the fresh job shall count as the user's change, or closing at
    // once could ask to save it. For that it must come after the settings were loaded.
    if (TJobSet* job = CurrentJob())
        job->SetAltered(false);
    {
        // The slider only has to show the zoom that is already in force. Without the blocker its
        // signal would run SetZoomPosition during start-up.
        const QSignalBlocker block(tbViewScale);
        // The factor becomes a rounded percentage: 1.25 gives 125. lround matters because a
        // product such as 114.99999 would be cut to 114 by the plain conversion.
        tbViewScale->setValue(int(std::lround(Zoom * 100)));
    }
    tbViewScale->setToolTip(QString::number(tbViewScale->value()) + QStringLiteral("% zoom\r\nCtrl=Reset, Shift=100s"));
    ShowZoomLabel(tbViewScale->value());
    Action(QStringLiteral("actViewLists"))->setChecked(false);
    Action(QStringLiteral("actViewLabels"))->setChecked(true);
    SetCaption(true); // and UpdateMenus
    if (h.SplashVisible && h.SplashVisible() && h.WaitForSplash)
        h.WaitForSplash();
    // Holds the start here until the viewer window is gone, yet keeps events flowing, as otherwise
    // that window could not be closed. The 50 ms limit only bounds one round of event handling.
    while (h.ViewerVisible && h.ViewerVisible())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QMap<QString, QString>& crash = CrashAdditionalFields();
    for (const char* field : {"Name", "Company", "Email"})
        crash.insert(QLatin1String(field),
                     ReadRegString(plat::HKEY_LOCAL_MACHINE, QStringLiteral("Status"), QStringLiteral("Contact") + QLatin1String(field)));
    crash.insert(QStringLiteral("Version"), ProductInfo().ProductTitle + QStringLiteral(" v") + TVersionNumber().GetVersionMessage());
    // Called after the fields were filled in, so that the contact data and the version are in
    // place by then.
    PublishCrashReport();
    // End of the start-up phase: from now on resizing refreshes the page, and moves and resizes
    // start the timer that saves the desktop settings.
    m_bStartup = false;
    // Offers an update that waits, else checks when one is due.
    if (h.CheckForUpdate)
        h.CheckForUpdate(0);
}

void TformMain::PostFileOpenMessage()
{
    // Queued, so the file is opened from the event loop after the caller, FormShow for instance,
    // has finished. If the window is destroyed before that, Qt drops the call.
    QMetaObject::invokeMethod(this, [this] { FileOpenMessage(); }, Qt::QueuedConnection);
}

bool TformMain::printing() const
{
    // True while either of the two ways of printing, page or thermal, is running; a way whose hook
    // is unset counts as idle.
    const TMainHooks& h = MainHooks();
    return (h.PagePrinterPrinting && h.PagePrinterPrinting()) || (h.ThermalPrinting && h.ThermalPrinting());
}

bool TformMain::PrintRunning() const { return printing(); }

bool TformMain::ShutdownDone() const { return shutdownDoneFlag(); }

bool TformMain::CloseQuery() { return FormCloseQuery(); }

void TformMain::closeEvent(QCloseEvent* e)
{
    // The base class decides first whether the close is accepted, and the test below relies on
    // that result.
    TBaseForm::closeEvent(e);
    // Its closing ends the program, whatever other windows are left. Not
    // through quit(): Qt's quit first closes every visible window and gives
    // up when one refuses (a modeless window whose close query says no),
    // which left the program running with no window after the shut-down.
    if (e->isAccepted() && QuitOnClose)
        QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

void TformMain::TerminateSession()
{
    // Raised before the loops end, because code that resumes after them may already look at it. It
    // also makes ShutDownSteps leave out the news, the exit window, the print log and the update
    // checks.
    FTerminating = true;
    // exit() ends the main loop and every nested one (a modal dialog's, a
    // question's); a loop begun afterwards returns at once.
    QCoreApplication::exit(0);
}

void TformMain::EndTerminatedSession()
{
    // Does nothing unless TerminateSession was called, and nothing if a normal close has already
    // begun or finished the steps. The save questions of FormCloseQuery are left out here, as the
    // steps are called directly.
    if (!FTerminating || shutdownDoneFlag() || bClosing)
        return;
    ShutDownSteps();
    hide();
}

// Escape does not close the main window.
void TformMain::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        e->accept();
        return;
    }
    TBaseForm::keyPressEvent(e);
}

// Decides whether the window may close and, if so, runs the shut-down before answering, so a true
// result means the steps are done or already under way. The save question comes first; refusing it
// ends the matter before printing is looked at.
bool TformMain::FormCloseQuery()
{
    if (shutdownDoneFlag() || bClosing)
        return true;
    bool canClose = GetTemplateMode() ? QuerySaveTemplate() : QuerySaveJob();
    // With a run in progress closing takes two attempts. Yes to the question sets PrintAbort and
    // keeps the window open; at the next close PrintAbort is already true, this block is skipped
    // and the window closes. No leaves the run alone. If the run ended while the question was
    // open, closing goes on at once.
    if (canClose && !PrintAbort && printing()) {
        if (!ConfirmYesNo(QStringLiteral("Printing in operation.\r\nDo you wish to abort print job?"))) {
            canClose = false;
        } else if (printing()) {
            // The user closes again once the run has stopped.
            PrintAbort = true;
            canClose = false;
        }
    }
    if (canClose)
        ShutDownSteps();
    return canClose;
}

void TformMain::doing(const QString& text)
{
    if (MainHooks().ExitWindowDoing)
        MainHooks().ExitWindowDoing(text);
}

// Saves what has to survive and stops what still runs, in a fixed order. Several steps process
// events, so the window's own methods can be entered in between; bClosing, raised at the start,
// keeps a second close from starting the steps again, and shutdownDoneFlag marks their end.
void TformMain::ShutDownSteps()
{
    TMainHooks& h = MainHooks();
    // Counted before anything else, so that the desktop timer finds it non-zero and keeps still
    // during the steps below.
    ++ShutdownRuns;
    bClosing = true;
    // A closing instance takes no more hand-overs: a later start runs anew.
    StopHandOverListener();
    // When the session is being ended there is no time for extras: news, exit window, print log
    // and update calls are skipped, while settings and file lists are still saved.
    const bool terminating = QCoreApplication::closingDown() || FTerminating;
    if (!terminating && h.PlayNews)
        h.PlayNews(QStringLiteral("Startup"));
    PrintAbort = true;
    DeleteRegValue(0, QStringLiteral("settings"), QStringLiteral("featVIVOR"));
    if (!HasFeature(swNoSplash)) {
        while (h.ViewerVisible && h.ViewerVisible())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (!terminating && h.ShowExitWindow)
            h.ShowExitWindow();
    }
    // Stopped before the selections and the editor's field are cleared below, since the event
    // loops further on would otherwise let it refresh in the middle of that.
    tmrRefresh->stop();
    if (!terminating && !fInWebUpdate) {
        doing(QStringLiteral("Saving print log..."));
        if (h.SubmitPrintLog)
            h.SubmitPrintLog();
        doing(QStringLiteral("Checking for updates..."));
        if (h.StartModuleUpdate)
            h.StartModuleUpdate();
    }
    doing(QStringLiteral("Saving browser path data..."));
    WriteRegString(0, QStringLiteral("Files"), QStringLiteral("AppLocation"), QCoreApplication::applicationDirPath());
    if (h.BrowserCurrentFolder) {
        // Read before the browser is closed in the next step. An empty folder is not written, so
        // the one stored by an earlier run stays.
        const QString folder = h.BrowserCurrentFolder();
        if (!folder.isEmpty())
            WriteRegString(0, CurrentFilesKey(), QStringLiteral("BrowserDir"), folder);
        if (h.CloseBrowser)
            h.CloseBrowser();
    }
    doing(QStringLiteral("Clean up job data..."));
    FSelectedBricks->ClearNOReDraw();
    // Asks for the label manager only if it was ever made; the ordinary accessor could build a
    // window just to empty it during the shut-down. The field editor below is treated in the same
    // way.
    if (TFormLabMan* labMan = FormLabManIfMade())
        if (labMan->SelectedFields)
            labMan->SelectedFields->ClearNOReDraw();
    if (TfrmFieldEdit* editor = frmFieldEditIfMade())
        editor->SetField({});
    doing(QStringLiteral("Save closed jobs..."));
    SaveReopenList();
    doing(QStringLiteral("Terminating Printer ID task..."));
    if (h.LocateThreadRunning && h.LocateThreadRunning()) {
        if (h.TerminateLocateThread)
            h.TerminateLocateThread();
        QElapsedTimer t;
        t.start();
        // Waits for the thread to end, but not beyond about 4 seconds, so a stuck printer port
        // cannot keep the program from closing. Events are processed meanwhile, in case the
        // thread's end is reported through them.
        while (h.LocateThreadRunning() && t.elapsed() < 4000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    if (HasFeature(swTemplateEdit)) {
        doing(QStringLiteral("Save template edit data..."));
        // Builds the list with the open template in front and without a duplicate. With A, B and C
        // in the menu and B open in template mode, the loop collects A and C, and the step after
        // it makes B, A, C.
        QStringList closed;
        for (QAction* a : mnuReopenTemplate->actions())
            if (a->text() != FTemplateFullFileName)
                closed << a->text();
        if (GetTemplateMode() && !FTemplateFullFileName.isEmpty())
            closed.prepend(FTemplateFullFileName);
        ReplaceRegStrings(0, ClosedFilesKey(), QStringLiteral("Template"), closed);
        // Outside template mode an empty name is written, which overwrites the one an earlier run
        // may have left.
        WriteRegString(0, CurrentFilesKey(), QStringLiteral("Template"),
                       GetTemplateMode() ? FTemplateFullFileName : QString());
    }
    doing(QStringLiteral("Save Desktop settings..."));
    if (h.SaveDesktopSettings)
        h.SaveDesktopSettings();
    doing(QStringLiteral("Save General settings..."));
    if (h.SaveGeneralSettings)
        h.SaveGeneralSettings();
    doing(QStringLiteral("Save File Info settings..."));
    if (h.SaveFileSettings)
        h.SaveFileSettings();
    WriteRegString(plat::HKEY_LOCAL_MACHINE, QStringLiteral("Status"), QStringLiteral("Running"), QStringLiteral("False"));
    // A waiting update installs after closing; the tool this instance
    // started is closed.
    if (!terminating && h.CheckForUpdate)
        h.CheckForUpdate(3);
    if (h.StopUpdateThreads)
        h.StopUpdateThreads();
    if (h.FinishExitWindow) {
        // Shown only when there is an exit window to finish; the text goes out before that window
        // is told to end.
        doing(QStringLiteral("Shutdown Complete"));
        h.FinishExitWindow();
    }
    // Set last, so it stands for completed steps. Until here bClosing alone holds off a second
    // run.
    shutdownDoneFlag() = true;
}

// Takes down what FormCreate and installHooks set up, while the child widgets still exist. The
// general line is that whatever points at this window, be it timer, canvas, selection, shell or
// hooks, is taken away before the thing it points at goes.
void TformMain::FormDestroy()
{
    tmrRefresh->stop();
    delete GraphicMenu;
    // Cleared at once, so that nothing called later in this method meets a pointer to the deleted
    // menu.
    GraphicMenu = nullptr;
    FreeRFIDUtils();
    // The page canvas draws on this window's page image: it goes with it,
    // so that no record or later window is handed a canvas on freed memory.
    ReleasePageImageCanvas();
    if (FSelectedBricks)
        FSelectedBricks->ClearNOReDraw();
    FSelectedBricks.reset();
    SpareSender.reset();
    HoldGroupDragSelected.clear();
    // Only taken back if this window is still the registered shell; a newer one that registered
    // itself since then stays.
    if (&EditingShell() == static_cast<IEditingShell*>(this))
        SetEditingShell(nullptr);
    // What this window answered goes back to what answered before it.
    if (FPrevDocumentHooks) {
        // The entries are put back singly, not by copying the whole table, so that hooks set by
        // other parts since installHooks ran are kept. The list has to match the functions
        // assigned there.
        TDocumentHooks& d = DocumentHooks();
        const TDocumentHooks& prev = *FPrevDocumentHooks;
        d.TemplateMode = prev.TemplateMode;
        d.ShowTemplates = prev.ShowTemplates;
        d.ShowCutTemplates = prev.ShowCutTemplates;
        d.ShowUserTemplates = prev.ShowUserTemplates;
        d.StartRow = prev.StartRow;
        d.ProcessMessages = prev.ProcessMessages;
        d.HasThermalPrinterPort = prev.HasThermalPrinterPort;
        d.FireUpLocateThread = prev.FireUpLocateThread;
        d.EnableRefreshTimer = prev.EnableRefreshTimer;
        d.SetMainZoom = prev.SetMainZoom;
        PrintServices().SecondPort = FPrevSecondPort;
        PrintServices().TemplateFileName = FPrevTemplateFileName;
    }
    SetEditionIconHook(nullptr);
    removePrintingHooks();
    TQzFontUtils::UnloadResFonts();
    if (hWndUpdate > 0 && MainHooks().CloseUpdateTool)
        MainHooks().CloseUpdateTool();
    TJobSet* job = CurrentJob();
    // The job is detached before it is freed: code that runs during the release and asks for the
    // current job then gets none, not one half destroyed.
    SetCurrentJob(nullptr);
    FreeJobSet(job);
    PrnRec().Canvas = nullptr;
    LogAndShowError(0, QStringLiteral("Exit software"), false);
}

// --- messages --------------------------------------------------------------

void TformMain::ExecMessageEvent(const QStringList& arguments)
{
    // Brings the window to the front for a second start of the program. Minimised it has to be
    // restored first, as raising alone does not bring it back on screen; a window not yet shown is
    // left as it is.
    if (isVisible()) {
        if (isMinimized())
            showNormal();
        raise();
        activateWindow();
        // The window a handed-over file waits for stays in front: it is the
        // one to close first.
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modal->raise();
            modal->activateWindow();
        }
    }
    // The file name of an earlier start is dropped before the new arguments are read, so arguments
    // without a file do not open the old one again.
    ClearCommandLineFileToOpen();
    ProcessCommandLine(arguments);
    // A handed-over file opens after the save question; the sender does not
    // wait for that.
    if (!CommandLineFileToOpen().isEmpty())
        QMetaObject::invokeMethod(this, [this] { OpenHandedOverFile(); }, Qt::QueuedConnection);
}

bool TformMain::HandOverMustWait() const
{
    // Names the states in which the open job is still in use: a modal window or popup is up, a
    // print run goes on, or the job is held. Opening another file then would replace the job under
    // the code that works on it.
    return QApplication::activeModalWidget() || QApplication::activePopupWidget() || printing() || PrintBusy ||
           JobHeld();
}

void TformMain::OpenHandedOverFile()
{
    // The message may arrive from a nested event loop (a modal window, a
    // print run, a LinkWare Live request) that still works on the open job:
    // the open waits until that ended.
    if (HandOverMustWait()) {
        // One timer at a time: while a retry is pending, further hand-overs just return, and the
        // retry picks up whichever file is set by then. The flag falls before the retry so that it
        // can arm the next one, every 200 ms until the way is free.
        if (!FHandOverWaiting) {
            FHandOverWaiting = true;
            QTimer::singleShot(200, this, [this] {
                FHandOverWaiting = false;
                OpenHandedOverFile();
            });
        }
        return;
    }
    // A later hand-over replaced the file, or an earlier call opened it.
    const QString file = CommandLineFileToOpen();
    // Empty when an earlier call has already taken the name, which happens if two calls were
    // queued for one file.
    if (file.isEmpty())
        return;
    // Taken away before the open, since the save question inside it may run an event loop, and a
    // queued second call would then open the same file again.
    ClearCommandLineFileToOpen();
    // The open job is asked about under its own name; the name changes once
    // the new job loaded.
    if (!QFileInfo(file).fileName().isEmpty() && OpenJobFile(file))
        SetCaption(true);
}

void TformMain::FileOpenMessage()
{
    // Opens what the start asked for. A file from the command line comes first; without one, and
    // with the template feature, the template whose name is set is opened instead. The file name
    // test skips paths that end in a slash, as "C:/jobs/" has no file part.
    const QString file = CommandLineFileToOpen();
    if (!file.isEmpty()) {
        ClearCommandLineFileToOpen();
        // Named first only while no job is open: an open job would be saved
        // under the new name by the question before the load.
        const TJobSet* job = CurrentJob();
        if (!job || !job->GetIsSet())
            SetJobFullFileName(file);
        if (!QFileInfo(file).fileName().isEmpty() && OpenJobFile(file))
            SetCaption(true);
    } else if (HasFeature(swTemplateEdit) && !QFileInfo(FTemplateFullFileName).fileName().isEmpty()) {
        if (OpenTemplateFile(FTemplateFullFileName))
            SetCaption(true);
    }
}

void TformMain::RFIDTagRead()
{
    // The boxes are laid out anew only if the hook reports a tag read; a missing hook or a false
    // result changes nothing.
    if (MainHooks().ReadRFIDTag && MainHooks().ReadRFIDTag())
        pnlTemplateInfoResize();
}

void TformMain::ExecPagePrint(const TPagePrintRequest& request)
{
    // Without a print record there is nothing to print from, so such a request is dropped
    // silently, as it is when no print hook is set.
    if (!request.PrnRec || !MainHooks().PrintCurrentPage)
        return;
    // A local object, so its clean-up runs when the method is left, after a normal print as well
    // as after an overflow. It must stay outside the try block to span the message too.
    TPrnRecStack current(request.PrnRec);
    try {
        MainHooks().PrintCurrentPage(request.CopyIndex);
    } catch (const ECounterOverflow& e) {
        // Handled here because this is called as a message: an exception must not travel on into
        // Qt's event loop. The user gets the text and the window goes on.
        tellCounterOverflow(e.Message());
    }
}

void TformMain::UpdateCallback(int code)
{
    if (MainHooks().UpdateCallback)
        MainHooks().UpdateCallback(int16_t(code & 0xFFFF));
}

void TformMain::resizeEvent(QResizeEvent* e)
{
    // The event may be null, which lets code ask for the layout work alone; the base class gets
    // only real events.
    if (e)
        TBaseForm::resizeEvent(e);
    // The bar takes the width its buttons ask for, but at least 216. It is fixed before
    // LayoutToolBars runs, so that the space left for the other bars is known.
    tbPageControl->setFixedWidth(std::max(216, tbPageControl->sizeHint().width()));
    LayoutToolBars();
    if (isVisible() && !m_bStartup && tmrSaveDesktop)
        tmrSaveDesktop->start();
    if (ScrollBoxGraphicMenu->isVisible())
        showStartTiles();
    // Left out during start-up, when resizes come from building the window and restoring its
    // place.
    if (!m_bStartup)
        RefreshImage();
}

void TformMain::moveEvent(QMoveEvent* e)
{
    TBaseForm::moveEvent(e);
    if (isVisible() && !m_bStartup && tmrSaveDesktop)
        tmrSaveDesktop->start();
}

void TformMain::changeEvent(QEvent* e)
{
    TBaseForm::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange && isVisible() && !m_bStartup && tmrSaveDesktop)
        tmrSaveDesktop->start();
    // Brings the window up when it becomes active, except while the print record is in printer
    // mode.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && !PrnRec().PrinterMode)
        raise();
    // The program restored from the task bar brings a minimised data-entry
    // window back with it.
    if (e->type() == QEvent::WindowStateChange && !isMinimized() &&
        (static_cast<QWindowStateChangeEvent*>(e)->oldState() & Qt::WindowMinimized))
        if (TfrmDataEntry* entry = DataEntryWindow(); entry && entry->isVisible() && entry->isMinimized())
            entry->showNormal();
}

void TformMain::wheelEvent(QWheelEvent* e)
{
    // angleDelta is in eighths of a degree, 120 for one notch of a common wheel, and positive when
    // turned away from the user. The event is accepted so that it is not offered to a parent as
    // well.
    FormMouseWheel(e->angleDelta().y(), e->modifiers());
    e->accept();
}

// The page view's wheel is the window's: it scrolls by its own steps and
// zooms with Ctrl.
bool TformMain::eventFilter(QObject* watched, QEvent* e)
{
    // The boxes above the page share the window's width whenever it changes.
    if (watched == pnlTemplateInfo && e->type() == QEvent::Resize)
        pnlTemplateInfoResize();
    if (watched == ScrollBoxMainEdit->viewport() && e->type() == QEvent::Wheel) {
        wheelEvent(static_cast<QWheelEvent*>(e));
        // True swallows the wheel event; otherwise the scroll area would scroll by its own step on
        // top of the window's.
        return true;
    }
    // The start tiles cover the page view and follow its size.
    if (watched == ScrollBoxMainEdit->viewport() && e->type() == QEvent::Resize && !ScrollBoxGraphicMenu->isHidden())
        showStartTiles();
    return TBaseForm::eventFilter(watched, e);
}

// --- IEditingShell ---------------------------------------------------------

void TformMain::ShowMainPanel()
{
    // Shown first and refreshed second, as FormCreate leaves this panel hidden and the page is to
    // be drawn for the visible one.
    PanelMainBase->show();
    RefreshImage();
}


void TformMain::SetColourCoded(bool on)
{
    TJobSet* job = CurrentJob();
    // The same value again does nothing, so merely confirming the setting does not mark the job as
    // altered and cause a save question.
    if (job && job->JobInfo && job->JobInfo->FColourCoded != on) {
        job->JobInfo->FColourCoded = on;
        job->SetAltered(true);
    }
}

void TformMain::SetViewLabels(bool on)
{
    // setChecked does not emit triggered, so the handler would not run by itself; ViewToggled is
    // called by hand. This way also passes by the refusal test of runCommand, which
    // SetViewPrePrinting does too.
    Action(QStringLiteral("actViewLabels"))->setChecked(on);
    ViewToggled(QStringLiteral("actViewLabels"));
}

void TformMain::SetViewPrePrinting(bool on)
{
    Action(QStringLiteral("actViewPrePrinting"))->setChecked(on);
    ViewToggled(QStringLiteral("actViewPrePrinting"));
}

namespace {
// The platform's file dialog; false when cancelled, else fileName is the
// chosen full path.
bool chooseFile(QWidget* parent, bool save, const QString& title, const QString& folder, QString& fileName,
                const QString& filter, const QString& defaultExt, bool askOverwrite = true)
{
    QFileDialog dlg(parent, title, folder, filter);
    dlg.setObjectName(save ? QStringLiteral("SaveDialog") : QStringLiteral("OpenDialog"));
    if (save) {
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        if (!askOverwrite)
            dlg.setOption(QFileDialog::DontConfirmOverwrite);
        // A name typed without extension gets the file kind's, before the
        // overwrite question, so the file is the one the open dialog lists.
        dlg.setDefaultSuffix(defaultExt);
        // No name proposed: the box stays empty (the folder's own name would
        // land there).
        if (!fileName.isEmpty())
            dlg.selectFile(QDir(folder).filePath(fileName));
    } else {
        dlg.setFileMode(QFileDialog::ExistingFile);
    }
    // Cancelled, nothing selected or an empty name all count as no choice. fileName is written
    // only after this test, so the caller's proposal survives a cancel.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty() || dlg.selectedFiles().first().isEmpty())
        return false;
    fileName = dlg.selectedFiles().first();
    return true;
}
} // namespace

// The filter wants the extension with its dot, the default suffix without it: for ".abc" the
// filter reads "*.abc" and mid(1) gives "abc".
bool TformMain::JobSaveDialog(const QString& folder, QString& fileName)
{
    // Saving a job asks before it overwrites ("Overwrite previously saved
    // job?"): the dialog asking too put the question twice.
    return chooseFile(this, true, QStringLiteral("Save Job"), folder, fileName, QStringLiteral("Job files (*%1)").arg(JobFileExt()),
                      JobFileExt().mid(1), false);
}

bool TformMain::TemplateOpenDialog(const QString& folder, QString& fileName)
{
    return chooseFile(this, false, QStringLiteral("Open Template"), folder, fileName,
                      QStringLiteral("Template files (*%1)").arg(TemplateFileExt()), TemplateFileExt().mid(1));
}

// Leaves askOverwrite at its default, so here the dialog itself asks before an existing file is
// chosen, unlike the job's save dialog.
bool TformMain::TemplateSaveDialog(const QString& folder, QString& fileName)
{
    return chooseFile(this, true, QStringLiteral("Save Template"), folder, fileName,
                      QStringLiteral("Template files (*%1)").arg(TemplateFileExt()), TemplateFileExt().mid(1));
}

TTemplateInfoBoxes TformMain::GetTemplateInfo() const
{
    TTemplateInfoBoxes b;
    b.Quantity = EditQTY1->text();
    b.Application = EditApp1->text();
    b.Type = EditTyp1->text();
    b.OrderCode = editQzp1->text();
    b.Description = EditJobDesc1->text();
    for (int i = 0; i < cboPartNums->count(); ++i)
        b.PartNumbers << cboPartNums->itemText(i);
    // -1 when the list is empty or nothing is chosen; SetTemplateInfo takes the same value back,
    // so the pair can save and restore the boxes.
    b.PartNumberIndex = cboPartNums->currentIndex();
    return b;
}

void TformMain::SetTemplateInfo(const TTemplateInfoBoxes& b)
{
    // The former value is put back at the end, not simply false: called from an update that has
    // raised the flag itself, this method must not lower it too early.
    const bool keep = fUpdatingControls;
    fUpdatingControls = true;
    EditQTY1->setText(b.Quantity);
    EditApp1->setText(b.Application);
    EditTyp1->setText(b.Type);
    editQzp1->setText(b.OrderCode);
    EditJobDesc1->setText(b.Description);
    cboPartNums->clear();
    cboPartNums->addItems(b.PartNumbers);
    // Has to follow addItems: clearing the list drops the choice, and filling an empty box selects
    // its first entry by itself. -1 leaves the box without a choice.
    cboPartNums->setCurrentIndex(b.PartNumberIndex);
    fUpdatingControls = keep;
}

// This and the catalogue calls below are passed straight to the browser's functions, so the
// editing code needs only this window's interface. currentFile goes by reference, and the browser
// may change it.
bool TformMain::BrowserExecute(QString& currentFile) { return BrowserShellExecute(currentFile); }

bool TformMain::HasTemplateCatalogue() const { return BrowserShellHasCatalogue(); }

bool TformMain::AssignCatalogueProps(const QString& fileName, const QString& partNumber, TTemplateSet& ts)
{
    return BrowserShellAssignProps(fileName, partNumber, ts);
}

int TformMain::CountUsableTemplates() const { return BrowserShellCountUsable(); }

QString TformMain::BrowserMaterial() const { return BrowserShellMaterial(); }
