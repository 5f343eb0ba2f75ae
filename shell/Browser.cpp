/*
 * Shows the template files of one folder as a tree of picture tiles, arranged by XML catalogues,
 * and hands back the file the user picks. Execute has loadFolder fill TemplateFiles when needed,
 * BuildMenu reads the catalogue into ImageMenu, and a click on a template's tile sets CurrentFile
 * and ends the modal showing. While a build runs, FUsable lists the same entries that
 * TemplateFiles holds, so it has to be emptied before they are freed. A material narrows the
 * tiles, and a single match is returned without a window. The shell functions and document hooks
 * reach the window through FormBrowser, which may be null.
 */
#include "shell/Browser.h"

#include "document/DocumentHooks.h"
#include "document/JobLoadHost.h"
#include "document/TmpSet.h"
#include "editing/JobOptions.h"
#include "foundation/BrowserImages.h"
#include "foundation/ui/ButtonImages.h"
#include "foundation/ui/Confirm.h"
#include "foundation/FieldDefs.h"
#include "foundation/Features.h"
#include "foundation/ProductInfo.h"
#include "foundation/Utils.h"
#include "foundation/regutils.h"
#include "platform/shell/Shell.h"
#include "shell/TemplateCatalogue.h"
#include "shell/TemplatesXml.h"
#include "foundation/ui/ImageMenu.h"
#include "foundation/ui/PleaseWait.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

// Null until a window is assigned and again once that window is destroyed, so the shell functions
// at the end test it on each call.
TFormBrowser* FormBrowser = nullptr;

namespace {

// The layout used when none is remembered, and the one BuildMenu falls back to when the remembered
// one cannot be read.
const QString kTemplatesXml = QStringLiteral("Templates.xml");
// Compared both with an item's ID (readCatalogue moves that item to the end) and with a tile's
// caption (the tile that receives the templates no other tile names).
const QString kSpecialTemplates = QStringLiteral("Special Templates");

// Held inside a function so that it exists at its first use, whatever the order in which static
// objects are set up. Empty until SetPatchPanelCodeTest fills it.
TPatchPanelCodeTest& patchPanelTest()
{
    static TPatchPanelCodeTest test;
    return test;
}

// A prefix test, so "https" links count too; so would a local file whose name begins with "http".
bool beginsWithHttp(const QString& s) { return s.startsWith(QLatin1String("http"), Qt::CaseInsensitive); }

// The extension of a link's file part in lower case (".qzt"), empty when none.
QString linkExtension(const QString& link)
{
    // Either kind of slash ends the folder part, so a dot in a folder name is not taken for an
    // extension: in "a.b/ABC" the dot is at 1 and the slash at 3, which gives an empty result. In
    // "a/ABC.QZT" the dot at 5 lies past the slash at 1 and gives ".qzt". With neither present
    // both are -1, and the result is empty as well.
    const qsizetype slash = std::max(link.lastIndexOf(QLatin1Char('/')), link.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = link.lastIndexOf(QLatin1Char('.'));
    return dot > slash ? link.mid(dot).toLower() : QString();
}

// The folder that catalogues, their template folder and the documents they link must lie in; the
// InsideFolder checks measure against it.
QString productFolder() { return IncludeBackslash(GetUserDataFolder()); }

// The folder's template files by name. The extension is compared here, as a
// name filter would (without case): QDir makes a regular expression of the
// filter for every listing.
QFileInfoList templateFilesOf(const QString& folder)
{
    // Sorted by name, so that two listings of an unchanged folder give equal stamps.
    QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
    const QString ext = TemplateFileExt();
    files.removeIf([&](const QFileInfo& f) { return !f.fileName().endsWith(ext, Qt::CaseInsensitive); });
    return files;
}

// Each file's name, size and time: a file saved since changes it.
QStringList stampOf(const QFileInfoList& files)
{
    // One text per file, such as "ABC.qzt|2048|" followed by the time in milliseconds. A file
    // added, removed or renamed changes the list too, so comparing two stamps tells whether the
    // folder must be read again.
    QStringList stamp;
    for (const QFileInfo& f : files)
        stamp << f.fileName() + QLatin1Char('|') + QString::number(f.size()) + QLatin1Char('|')
                     + QString::number(f.lastModified().toMSecsSinceEpoch());
    return stamp;
}

// Whether loading templates had anything to tell the user (and keeps it
// untold).
class TToldRecorder final : public IJobLoadHost {
public:
    // One flag is enough: when it is set, ReadStartFolderAhead throws away the whole read, and the
    // ordinary load that follows tells the user itself.
    bool Told = false;
    void GraphicsNotLoaded(const TUserMessage&) override { Told = true; }
    void JobFromNewerVersion(const TUserMessage&) override { Told = true; }
    void JobNotReadable(const TUserMessage&) override { Told = true; }
    void MultiListBuildsConverted(const TUserMessage&) override { Told = true; }
    void CounterNotLoaded(const TUserMessage&) override { Told = true; }
    void TemplateNotLoaded(const TUserMessage&) override { Told = true; }
    void TemplateNotSaved(const TUserMessage&) override { Told = true; }
    void FineTuneNotLoaded(const TUserMessage&) override { Told = true; }
};

// One folder's templates loaded before the browser asks for them. They may be used only while both
// the folder name and the stamp still match.
struct TFolderReadAhead {
    QString folder; // as loadFolder names it, with its separator
    // Taken before the files are read, so a file saved during the reading makes the stamp differ
    // later and the entries go unused.
    QStringList stamp;
    std::unique_ptr<TTemplateFiles> files;
};

// The single slot for a read made ahead: ReadStartFolderAhead fills it, and takeReadAhead or
// DropStartFolderReadAhead empties it.
std::unique_ptr<TFolderReadAhead>& folderReadAhead()
{
    static std::unique_ptr<TFolderReadAhead> ahead;
    return ahead;
}

// The entries read ahead for folder as it stands now, or nullptr. Asked once:
// the first load takes them or they go.
std::unique_ptr<TTemplateFiles> takeReadAhead(const QString& folder, const QStringList& stamp)
{
    // Moving out of the slot empties it whatever the checks below say; entries that do not match
    // are freed when this function returns.
    const std::unique_ptr<TFolderReadAhead> ahead = std::move(folderReadAhead());
    if (!ahead || ahead->folder != folder || ahead->stamp != stamp)
        return nullptr;
    return std::move(ahead->files);
}

// Does nothing when progress is not wanted or the wait window does not exist; the same holds for
// hideProgress, so the callers need not test either.
void showProgress(bool on, const QString& prompt)
{
    if (on && frmPleaseWait)
        frmPleaseWait->Display(prompt, QStringLiteral("Browser"));
}

void hideProgress(bool on)
{
    if (on && frmPleaseWait)
        frmPleaseWait->hide();
}

} // namespace

void SetPatchPanelCodeTest(TPatchPanelCodeTest test) { patchPanelTest() = std::move(test); }

// False for every code while no test has been set.
bool IsPatchPanelOrderCode(const QString& code) { return patchPanelTest() && patchPanelTest()(code); }

// ---------------------------------------------------------------- window

TFormBrowser::TFormBrowser(QWidget* parent) : TBaseForm(parent)
{
    setObjectName(QStringLiteral("FormBrowser"));
    setWindowTitle(QStringLiteral("Select Template"));
    resize(ScaleForDpi(678), ScaleForDpi(571));

    pnlHeader = new plat::Panel(this);
    pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
    pnlHeader->SetColor(Qt::white);
    pnlHeader->resize(width(), ScaleForDpi(56));
    plat::SetAlign(pnlHeader, plat::alTop);
    lblTitle = new QLabel(pnlHeader);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont title(plat::ResolveFontFamily(QStringLiteral("Arial")));
    title.setBold(true);
    title.setPixelSize(27);
    lblTitle->setFont(title);
    QPalette maroon = lblTitle->palette();
    maroon.setColor(QPalette::WindowText, QColor(0x80, 0, 0));
    lblTitle->setPalette(maroon);
    lblTitle->setContentsMargins(ScaleForDpi(12), 0, ScaleForDpi(48), 0);
    plat::SetAlign(lblTitle, plat::alClient);

    mnuBrowser = new QMenu(this);
    actJumpTop = new QAction(QStringLiteral("Back to &top"), this);
    // ResetBrowser is the one way back to the top: the menu entry and the button both trigger this
    // action rather than call it themselves.
    connect(actJumpTop, &QAction::triggered, this, [this] { ResetBrowser(); });
    mnuBackToTop = mnuBrowser->addAction(QStringLiteral("Back to top"));
    // The layouts' picture is drawn (its digits a font of their own) when the
    // menu first shows, not with each catalogue load of a hidden window.
    connect(mnuBrowser, &QMenu::aboutToShow, this, [this] {
        QIcon picture;
        // The first entry is "Back to top" and takes no picture. The picture is fetched at most
        // once per showing, and only if some layout lacks it.
        for (QAction* a : mnuBrowser->actions().mid(1))
            if (a->icon().isNull()) {
                if (picture.isNull())
                    picture = dmButtonImages().ButtonIcon(59);
                a->setIcon(picture);
            }
    });
    connect(mnuBackToTop, &QAction::triggered, actJumpTop, &QAction::trigger);
    actMenu = new QAction(QStringLiteral("Layouts"), this);
    actMenu->setToolTip(QStringLiteral("Select alternate layout"));
    connect(actMenu, &QAction::triggered, this, [this] { actMenuExecute(); });
    btnLayouts = new QToolButton(pnlHeader);
    btnLayouts->setObjectName(QStringLiteral("btnLayouts"));
    btnLayouts->setDefaultAction(actMenu);
    btnLayouts->setAutoRaise(true);
    // Hidden until rebuildLayoutMenu finds more than one layout to choose from.
    btnLayouts->setVisible(false);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    lblStatus = new QLabel(StatusBar1);
    lblStatus->setMinimumWidth(ScaleForDpi(200));
    StatusBar1->addWidget(lblStatus, 1);
    StatusBar1->resize(width(), ScaleForDpi(22));
    plat::SetAlign(StatusBar1, plat::alBottom);

    // Bottom panels stack upwards in creation order: status bar, web link,
    // buttons.
    pnlWeblink = new plat::Panel(this);
    pnlWeblink->setObjectName(QStringLiteral("pnlWeblink"));
    pnlWeblink->resize(width(), ScaleForDpi(26));
    plat::SetAlign(pnlWeblink, plat::alBottom);
    lblInfo = new QLabel(pnlWeblink);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setAlignment(Qt::AlignCenter);
    QFont link = lblInfo->font();
    link.setUnderline(true);
    lblInfo->setFont(link);
    QPalette blue = lblInfo->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    lblInfo->setPalette(blue);
    lblInfo->setCursor(Qt::PointingHandCursor);
    // A QLabel has no click signal, so eventFilter watches for the mouse button's release.
    lblInfo->installEventFilter(this);
    plat::SetAlign(lblInfo, plat::alClient);
    btnVideo = new plat::Button(QStringLiteral("Video"), pnlWeblink);
    btnVideo->setVisible(false);
    pnlVideo = new plat::Panel(this);
    pnlVideo->setVisible(false);

    pnlButtons = new plat::Panel(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    pnlButtons->resize(width(), ScaleForDpi(48));
    plat::SetAlign(pnlButtons, plat::alBottom);
    btnCancel = new plat::Button(QStringLiteral("&Cancel"), pnlButtons);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Ends the modal showing with a result that Execute does not take for a choice.
    btnCancel->SetModalResult(plat::mrCancel);
    btnCancel->SetCancel(true);
    btnBack = new plat::Button(QStringLiteral("&Back"), pnlButtons);
    btnBack->setObjectName(QStringLiteral("btnBack"));
    btnBack->OnClick = [this] { btnBackClick(); };
    btnJumpToTop = new plat::Button(QStringLiteral("Back to &top"), pnlButtons);
    btnJumpToTop->setObjectName(QStringLiteral("btnJumpToTop"));
    btnJumpToTop->OnClick = [this] { actJumpTop->trigger(); };
    TBtnImageChanger::SetButtonGlyph(btnCancel, 29);
    TBtnImageChanger::SetButtonGlyph(btnBack, 37);
    const int bw = ScaleForDpi(120), bh = ScaleForDpi(32), gap = ScaleForDpi(8);
    btnCancel->setGeometry(gap, gap, bw, bh);

    sbGraphicBrowser = new QScrollArea(this);
    sbGraphicBrowser->setObjectName(QStringLiteral("sbGraphicBrowser"));
    sbGraphicBrowser->setFrameShape(QFrame::NoFrame);
    sbGraphicBrowser->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The tile panel keeps its own size instead of being stretched to the scroll area, which is
    // what lets a long page of tiles scroll.
    sbGraphicBrowser->setWidgetResizable(false);
    // The tile panel inside takes the keys (arrows, Return): the scroll box
    // taking the focus left Return to nothing.
    sbGraphicBrowser->setFocusPolicy(Qt::NoFocus);
    QPalette white = sbGraphicBrowser->palette();
    white.setColor(QPalette::Window, Qt::white);
    sbGraphicBrowser->setPalette(white);
    sbGraphicBrowser->viewport()->setAutoFillBackground(true);
    // Made without a parent because setWidget, below, takes ownership of it.
    pnlGraphicBrowser = new QWidget;
    pnlGraphicBrowser->setObjectName(QStringLiteral("pnlGraphicBrowser"));
    sbGraphicBrowser->setWidget(pnlGraphicBrowser);
    // Wheel events over the tiles arrive at the viewport; eventFilter passes them to wheelEvent.
    sbGraphicBrowser->viewport()->installEventFilter(this);
    plat::SetAlign(sbGraphicBrowser, plat::alClient);

    // The web link belongs to the maker's own brands only.
    const TOEMVersion brand = CurrentOEMVersion();
    pnlWeblink->setVisible(brand == oemQz || brand == oemQzLaser);
    // An empty path marks a window that has loaded nothing: both Execute and DoShow then call
    // InitBrowser.
    FCurrentPath.clear();
    FCaption = QStringLiteral("Select Template");
    plat::ArrangeAligned(this);
}

// The tiles go first, while the panel they sit on still exists; Qt destroys the child widgets
// after this body. FormBrowser is cleared only if it points here, so destroying a second browser
// leaves the first one reachable.
TFormBrowser::~TFormBrowser()
{
    delete ImageMenu;
    delete TemplateFiles;
    if (FormBrowser == this)
        FormBrowser = nullptr;
}

// A lone separator counts as no folder because it is what adding a separator to an empty path can
// leave.
bool TFormBrowser::NoFolder(const QString& path)
{
    return path.isEmpty() || path == QLatin1String("\\") || path == QLatin1String("/");
}

// Region codes are compared without case; any code but US, an empty one included, gets the second
// address.
QString TFormBrowser::MakerWebSite(const QString& regionCode)
{
    return regionCode.compare(QLatin1String("US"), Qt::CaseInsensitive) == 0 ? QStringLiteral("www.orlenby-us.com")
                                                                              : QStringLiteral("www.orlenby.com");
}

// Starts over. The path is set to "/", which NoFolder takes for none, so LoadTemplates picks the
// start folder again instead of rereading the current one. The templates must be loaded before
// BuildMenu, which looks its tiles up among them.
void TFormBrowser::InitBrowser()
{
    FCurrentPath = QStringLiteral("/");
    fCountryCode = GetUserRegionCode();
    lblInfo->setText(QStringLiteral("To find out more about Orlenby labeling solutions visit %1")
                         .arg(MakerWebSite(fCountryCode)));
    LoadTemplates();
    BuildMenu();
}

// Rereads the current folder even if it seems unchanged, or goes to the start folder when there is
// none. The tiles are not touched, so callers follow it with BuildMenu.
void TFormBrowser::LoadTemplates()
{
    if (!NoFolder(FCurrentPath)) {
        loadFolder(FCurrentPath, true);
        return;
    }
    SetCurrentPath(StartFolder());
}

// The remembered folder if file information is to be kept and that folder still exists, otherwise
// the default browser folder, which is created if missing. A missing "SaveFileInfo" setting counts
// as "True".
QString TFormBrowser::StartFolder()
{
    QString dir;
    const QString save = ReadRegString(0, QStringLiteral("Files"), QStringLiteral("SaveFileInfo"), QStringLiteral("True"));
    if (save.startsWith(QLatin1Char('T'), Qt::CaseInsensitive))
        dir = ReadRegString(0, QStringLiteral("Files\\Current"), QStringLiteral("BrowserDir"));
    if (!dir.isEmpty() && !QFileInfo(dir).isDir())
        dir.clear();
    if (NoFolder(dir))
        dir = GetBrowserFolder();
    if (!QFileInfo(dir).isDir())
        QDir().mkpath(dir);
    if (!QFileInfo(dir).isDir())
        dir = GetBrowserFolder();
    return dir;
}

// Loads the start folder's templates in advance and parks them in the slot for loadFolder. Nothing
// is shown: the messages go to a recorder, and if there were any the result is dropped, so that
// the later ordinary load reports them to the user.
void TFormBrowser::ReadStartFolderAhead()
{
    auto ahead = std::make_unique<TFolderReadAhead>();
    // Named as loadFolder will name it, with its separator; takeReadAhead compares the two texts
    // exactly.
    ahead->folder = IncludeBackslash(StartFolder());
    if (NoFolder(ahead->folder))
        return;
    const QFileInfoList files = templateFilesOf(ahead->folder);
    ahead->stamp = stampOf(files);
    ahead->files = std::make_unique<TTemplateFiles>(nullptr, false);
    TToldRecorder told;
    // Puts the former host back on every way out, an exception included. It is declared after the
    // recorder and so destroyed before it, which keeps the installed host from pointing at a dead
    // object.
    struct Restore {
        IJobLoadHost* host;
        ~Restore() { InstallJobLoadHost(host); }
    } restore{InstallJobLoadHost(&told)};
    for (const QFileInfo& f : files)
        ahead->files->AddFile(ahead->folder + f.fileName());
    if (!told.Told)
        folderReadAhead() = std::move(ahead);
}

// For use when files are about to change in a way the read made ahead should not outlive, or when
// its memory is no longer wanted.
void TFormBrowser::DropStartFolderReadAhead() { folderReadAhead().reset(); }

void TFormBrowser::SetCurrentPath(const QString& P) { loadFolder(P, false); }

// Makes path the current folder and fills TemplateFiles from it. Without force a folder already
// loaded with at least one entry is kept, and with it the entries that tiles are being made from.
// A path that is no folder still becomes the current one, but the entries loaded before stay.
void TFormBrowser::loadFolder(const QString& path, bool force)
{
    const QString p = IncludeBackslash(path);
    if (!force && p == FCurrentPath && TemplateFiles && TemplateFiles->Count() > 0)
        return;
    FLastPath = FCurrentPath;
    FCurrentPath = p;
    if (NoFolder(p))
        return;
    // The copy list of a build in progress refers to these entries.
    if (FUsable)
        FUsable->Clear();
    // The number of templates found last time, used as the length of the progress bar. Text that
    // is no number reads as 0, and the bar then takes 500.
    const int expected = ReadRegString(0, QStringLiteral("settings"), QStringLiteral("BrowserCount"), QStringLiteral("500"))
                             .toInt();
    const QFileInfoList files = templateFilesOf(p);
    // The stamp comes from the very listing that is loaded and is taken before the files are read,
    // so a file saved meanwhile is noticed by the next Execute.
    FFolderStamp = stampOf(files);
    if (std::unique_ptr<TTemplateFiles> ahead = takeReadAhead(p, FFolderStamp)) {
        // The entries read ahead replace the whole list, so the old one is deleted rather than
        // cleared. FUsable was emptied above and no longer points into it.
        delete TemplateFiles;
        TemplateFiles = ahead.release();
    } else {
        if (!TemplateFiles)
            TemplateFiles = new TTemplateFiles(nullptr, false);
        else
            TemplateFiles->Clear();
        showProgress(FShowProgress, QStringLiteral("Loading templates"));
        if (FShowProgress && frmPleaseWait) {
            frmPleaseWait->SetMinValue(0);
            frmPleaseWait->SetMaxValue(expected > 0 ? expected : 500);
            frmPleaseWait->SetPosition(0);
        }
        for (const QFileInfo& f : files) {
            TemplateFiles->AddFile(p + f.fileName());
            if (FShowProgress && frmPleaseWait)
                frmPleaseWait->Tick(1);
        }
        hideProgress(FShowProgress);
    }
    // (Written only when it changed: a settings write waits for the disk.)
    if (TemplateFiles->Count() > 100 && TemplateFiles->Count() != expected)
        WriteRegString(0, QStringLiteral("settings"), QStringLiteral("BrowserCount"),
                       QString::number(TemplateFiles->Count()));
    // AddFile kept only entries whose load found them valid: no second check.
    if (FUsable) {
        // Reached when the folder changes during a build. The build goes on with a list over the
        // new entries, in which none is marked as used.
        FUsable = std::make_unique<TTemplateFiles>(nullptr, true);
        for (int i = 0; i < TemplateFiles->Count(); ++i)
            if (TTemplateFile* e = TemplateFiles->Items(i))
                FUsable->Add(e);
    }
}

// The same recipe as loadFolder's stamp, so that Execute can compare the two.
QStringList TFormBrowser::folderStamp(const QString& folder) { return stampOf(templateFilesOf(folder)); }

// Lists the valid entries for one build, sharing the pointers held by TemplateFiles. The build
// blanks positions in this list, so each attempt at a catalogue needs a fresh one.
void TFormBrowser::fillUsable()
{
    FUsable = std::make_unique<TTemplateFiles>(nullptr, true);
    for (int i = 0; TemplateFiles && i < TemplateFiles->Count(); ++i)
        if (TTemplateFile* e = TemplateFiles->Items(i); e && e->IsValid())
            FUsable->Add(e);
}

// Deletes the menu in use. Whoever wants to keep that one must set ImageMenu to null first, as
// Execute does.
void TFormBrowser::newImageMenu()
{
    delete ImageMenu;
    ImageMenu = new TImageMenu(pnlGraphicBrowser, false,
                               [this](TImageMenu* m, TImageMenuItem* item) { ImageClick(m, item); });
    ImageMenu->SetMaxCols(4);
    ImageMenu->SetMaxTopCols(4);
    ImageMenu->SetAllowUnknown(true);
}

// Makes all tiles afresh from the remembered layout, or from Templates.xml if that cannot be read.
// If both fail the user is told and an empty menu remains. The folder must have been loaded
// before; the root catalogue may then switch to another one.
void TFormBrowser::BuildMenu()
{
    if (FBuilding)
        return; // a build runs already (events are handled while it reads)
    FBuilding = true;
    // Ends the build on every way out. FUsable in particular must not outlive it, since its
    // entries can be freed by the next load, and FBuilding left set would block every later build.
    struct Done {
        TFormBrowser* b;
        ~Done()
        {
            b->FUsable.reset();
            b->FReading.clear();
            b->FPictures.reset();
            b->FBuilding = false;
        }
    } done{this};

    newImageMenu();
    // Listed afresh by each build: pictures added since are found.
    if (FListPictureFolders)
        FPictures = std::make_unique<TBrowserImageFolders>();
    showProgress(FShowProgress, QStringLiteral("Building browser"));
    fillUsable();
    hideProgress(FShowProgress);

    const QString sel = ReadRegString(0, QStringLiteral("Files\\Current"), QStringLiteral("BrowserSel"), kTemplatesXml);
    CountUsableTemplates = 0;
    bool ok = tryReadRoot(sel);
    if (!ok && sel.compare(kTemplatesXml, Qt::CaseInsensitive) != 0
        && QFileInfo(productFolder() + kTemplatesXml).isFile()) {
        // The failed attempt may have made tiles, blanked entries and counted templates, so all
        // three start again before the second try.
        newImageMenu();
        fillUsable();
        CountUsableTemplates = 0;
        ok = tryReadRoot(kTemplatesXml);
    }
    if (!ok) {
        newImageMenu();
        CountUsableTemplates = 0;
        ShowInfo(QStringLiteral("The template browser cannot be loaded.\r\n\r\nPlease reinstall this software."),
                 QStringLiteral("IMPORTANT: Template browser error"));
    } else
        ImageMenu->SetCurrent(ImageMenu->Base());
    rebuildLayoutMenu();
}

// Turns a failed read into false and a log line, leaving it to BuildMenu whether to try another
// layout. Tiles made before the failure stay in ImageMenu.
bool TFormBrowser::tryReadRoot(const QString& name)
{
    try {
        readCatalogue(name, nullptr);
        return true;
    } catch (const plat::Exception& e) {
        LogError(0, QStringLiteral("Template browser: %1").arg(e.Message()));
        return false;
    }
}

// Reads one catalogue and adds its items below parent; a null parent means the root. addItem calls
// back here for linked sub-catalogues. The root alone sets the template folder first and, after
// all items are placed, collects the leftover templates and removes empty categories.
void TFormBrowser::readCatalogue(const QString& name, TImageMenuItem* parent)
{
    QString file;
    if (!InsideFolder(productFolder(), name, file))
        throw ETemplateCatalogueError(QStringLiteral("%1 lies outside the program's data folder").arg(name));
    xmlFileName = file;
    const TXMLTemplatesType root = LoadTemplatesXML(file);
    if (!parent) {
        // Only the root names the template folder: a sub-catalogue that
        // reloaded it would free the entries its tiles are made from.
        QString dir;
        if (!InsideFolder(productFolder(), root.Dir(), dir))
            throw ETemplateCatalogueError(
                QStringLiteral("%1: dir %2 lies outside the program's data folder").arg(name, root.Dir()));
        // Must come before the items, which are looked up in FUsable. If the folder is already
        // loaded this changes nothing; otherwise loadFolder refills FUsable.
        SetCurrentPath(dir);
    }
    // The chain of catalogues now being read, the outermost first. Each is taken off again when
    // its items are done, so one file may be linked from two places but not from within itself.
    FReading << QFileInfo(file).absoluteFilePath();
    const std::vector<TXMLItemType> items = root.Items().All();
    TImageMenuItem* after = nullptr;
    int special = -1;
    for (size_t i = 0; i < items.size(); ++i) {
        // The first item with this ID is held back and added last, because the leftover templates
        // are put below the last tile of the top level, if that tile has the caption.
        if (special < 0 && items[i].ID() == kSpecialTemplates) {
            special = int(i);
            continue;
        }
        after = addItem(items[i], parent, after);
    }
    if (special >= 0)
        after = addItem(items[size_t(special)], parent, after);
    FReading.removeLast();
    // Sub-catalogues end here, and so does a root read for a material with at most one match:
    // Execute then needs no tiles, as it shows no window.
    if (parent || !(fMaterial.isEmpty() || CountUsableTemplates > 1))
        return;

    const QString caption = root.Browser().Caption();
    FCaption = caption.isEmpty() ? QStringLiteral("Select Template") : caption;
    // Templates some tile names are not special.
    std::function<void(TImageMenuItem*)> unlist = [&](TImageMenuItem* level) {
        for (TImageMenuItem* e = level ? level->First() : nullptr; e; e = e->Next()) {
            if (!e->Action().isEmpty()) {
                // An action may lack the extension, while the entries are looked up by full file
                // name: "ABC" is sought as "ABC.qzt".
                const QString n = linkExtension(e->Action()).isEmpty() ? e->Action() + TemplateFileExt() : e->Action();
                const int idx = FUsable->IndexByName(n);
                // Blanked rather than removed, so the other positions stay as they are; the loop
                // below skips the nulls.
                if (idx >= 0)
                    FUsable->SetItems(idx, nullptr);
            }
            unlist(e->SubMenu());
        }
    };
    unlist(ImageMenu->Base());
    TImageMenuItem* last = ImageMenu->Base() ? ImageMenu->Base()->Last() : nullptr;
    if (last && last->Caption() == kSpecialTemplates) {
        for (int i = 0; i < FUsable->Count(); ++i) {
            TTemplateFile* e = FUsable->Items(i);
            // With a material set, the leftovers must match it just as the listed templates do.
            if (!e || (!fMaterial.isEmpty() && !e->TemplateIs(fMaterial, false)))
                continue;
            new TImageMenuItem(e->TemplateFileName(), nullptr, pictureURL(e->FQzPartNum + QStringLiteral(".jpg")),
                               last, e->FQzPartNum);
            ++CountUsableTemplates;
        }
    }
    // Categories can end up without tiles, as addItem leaves out templates that are missing,
    // filtered or of an unsupported medium.
    ImageMenu->RemoveEmptyOptions(nullptr);
    ResetBrowser();
}

// Makes the tile of one catalogue item and of everything below it. An item that gets no tile
// returns after unchanged, so the next sibling follows the last tile really made; its sub-items
// are left out with it.
TImageMenuItem* TFormBrowser::addItem(const TXMLItemType& item, TImageMenuItem* parent, TImageMenuItem* after)
{
    QString caption = item.Caption();
    QString link = item.TemplateFile();
    const QString ext = linkExtension(link);
    bool isTemplate = ext == TemplateFileExt();
    if (ext.isEmpty() && !link.isEmpty() && !beginsWithHttp(link)) {
        link += TemplateFileExt();
        isTemplate = true;
    }
    // A link that is no template gets -1, for which Items has to answer null: from here on, a null
    // entry means there is no usable template behind the link.
    const int index = isTemplate ? FUsable->IndexByName(link) : -1;
    TTemplateFile* entry = FUsable->Items(index);
    if (entry && caption.isEmpty())
        caption = entry->FQzPartNum;

    // An item that names no medium counts as laser. By the first letter, "Laser" passes in any
    // case, while other media need the thermal feature. A template link without a usable entry is
    // dropped too.
    const QString media = item.Media().isEmpty() ? QStringLiteral("Laser") : item.Media();
    if ((CatalogueValue::FirstLetter(media) != QLatin1Char('L') && !HasFeature(swThermal)) || (isTemplate && !entry)) {
        // Blanked so that a template refused for its medium does not come back among the special
        // templates.
        if (entry)
            FUsable->SetItems(index, nullptr);
        return after;
    }
    if (entry)
        entry->LoadXML(item);
    const bool subCatalogue = ext == QLatin1String(".xml") || ext == QLatin1String(".fml");
    if (!fMaterial.isEmpty()) {
        if (entry && !entry->TemplateIs(fMaterial, false))
            return after;
        if (entry && ImageMenu->Base()) {
            // For a material, a template that already has a tile somewhere below the base tile's
            // submenu gets no second one, so a single template listed twice there is not counted
            // twice.
            std::function<bool(TImageMenuItem*)> named = [&](TImageMenuItem* level) {
                for (TImageMenuItem* e = level ? level->First() : nullptr; e; e = e->Next())
                    if (e->Action() == link || named(e->SubMenu()))
                        return true;
                return false;
            };
            if (named(ImageMenu->Base()->SubMenu()))
                return after;
        }
        if (beginsWithHttp(link))
            return after;
    }
    // A category that opens a sub-catalogue has no action of its own, so a click on it makes
    // ImageClick update the status bar and choose nothing.
    auto* tile = new TImageMenuItem(subCatalogue ? QString() : link, after, pictureURL(item.Image()), parent,
                                    caption);
    if (entry) {
        ++CountUsableTemplates;
        // The last match wins. With exactly one match this is the file Execute returns without
        // showing the window; with more, DoShow clears it again.
        if (!fMaterial.isEmpty())
            CurrentFile = FCurrentPath + link;
    }
    // The first tile made becomes the base, from which the top level is reached.
    if (!ImageMenu->Base())
        ImageMenu->SetBase(tile);
    if (subCatalogue) {
        QString file;
        // A file that links one already being read would never end.
        if (InsideFolder(productFolder(), link, file) && FReading.contains(QFileInfo(file).absoluteFilePath()))
            LogError(0, QStringLiteral("Template browser: %1 links %2, which it is part of").arg(xmlFileName, link));
        else
            readCatalogue(link, tile);
    }
    for (const TXMLItemType& sub : item.Items().All())
        addItem(sub, tile, nullptr);
    // Pending events are handled while the tiles are made, at most every
    // 10 ms: as responsive, and a large catalogue does not wait on them.
    if (!FEventTimer.isValid() || FEventTimer.elapsed() >= 10) {
        // Handlers run here can call back into this window. FBuilding turns away a second
        // BuildMenu, and loadFolder renews FUsable if the folder is read again meanwhile.
        QApplication::processEvents();
        FEventTimer.start();
    }
    return tile;
}

// During a build with listed picture folders the name is looked up in that listing; otherwise each
// name is searched for by itself.
QString TFormBrowser::pictureURL(const QString& name) const
{
    return FPictures ? FPictures->URL(name) : GetBrowserImageURL(name);
}

// Replaces the layout entries by one for each XML file in the data folder. The loop starts at 1 to
// keep "Back to top", and it walks a copy of the list, as entries are removed on the way.
void TFormBrowser::rebuildLayoutMenu()
{
    const QList<QAction*> actions = mnuBrowser->actions();
    for (qsizetype i = 1; i < actions.size(); ++i) {
        mnuBrowser->removeAction(actions[i]);
        delete actions[i];
    }
    const QStringList layouts = QDir(productFolder()).entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    int tag = 0;
    for (const QString& f : layouts) {
        QAction* a = mnuBrowser->addAction(QFileInfo(f).completeBaseName());
        a->setData(++tag);
        a->setProperty("layoutName", QFileInfo(f).completeBaseName());
        a->setToolTip(QStringLiteral("Select alternate layout"));
        connect(a, &QAction::triggered, this, [this, a] { actPickLayoutExecute(a); });
    }
    // More than two entries means "Back to top" and at least two layouts; with a single layout
    // there is nothing to choose.
    btnLayouts->setVisible(mnuBrowser->actions().size() > 2);
}

// Lets the user choose a template and returns whether CurrentFile holds one. With a material set,
// three matches open the window, one is returned at once, and none gives a message unless the
// material is a patch panel order code.
bool TFormBrowser::Execute()
{
    if (isVisible())
        hide();
    // CountUsableTemplates is that of the last build, so a material build with fewer than 20
    // matches also makes the next call start over.
    if (NoFolder(FCurrentPath) || CountUsableTemplates < 20) {
        InitBrowser();
    } else if (folderStamp(FCurrentPath) != FFolderStamp) {
        // A template saved into the folder (a user template) since it was
        // read: its tile shows now, not only after "Reload template XML".
        loadFolder(FCurrentPath, true);
        BuildMenu();
    }
    TImageMenu* aside = nullptr;
    if (!fMaterial.isEmpty()) {
        // The full menu is kept while one for the material is built. Its tiles are cleared because
        // both menus draw on the same panel, and ImageMenu is set to null so that newImageMenu
        // does not delete it.
        aside = ImageMenu;
        aside->ClearTiles();
        ImageMenu = nullptr;
        BuildMenu();
    }
    int result = plat::mrNone;
    if (CountUsableTemplates > 1)
        result = ShowModal();
    else if (CountUsableTemplates == 0) {
        if (!fMaterial.isEmpty() && IsPatchPanelOrderCode(fMaterial)) {
            result = plat::mrOk;
            // Counted as one match, which is what BrowserShellCountUsable then reports.
            CountUsableTemplates = 1;
            CurrentFile = FCurrentPath + QStringLiteral("QZ-PP-PatchPanelCustom.qzt");
        } else {
            result = plat::mrCancel;
            ShowInfo(QStringLiteral("Please re-install the software or, if that doesn't help, contact technical support."),
                     fMaterial.isEmpty() ? QStringLiteral("Unable to find any templates")
                                         : QStringLiteral("Mounted material not found in templates"));
        }
    }
    if (aside) {
        // The material's menu was for this call only; the full one returns without the catalogue
        // being read again.
        delete ImageMenu;
        ImageMenu = aside;
    }
    return result == plat::mrOk || (!CurrentFile.isEmpty() && !fMaterial.isEmpty());
}

// Goes to the top level. While hidden, only the texts and buttons are updated, since DoShow lays
// the tiles out later. With a material and a file already chosen, a visible window closes with
// that file.
void TFormBrowser::ResetBrowser()
{
    if (isVisible() && ImageMenu && ImageMenu->Base()) {
        ImageMenu->SetCurrent(ImageMenu->Base());
        if (!CurrentFile.isEmpty() && !fMaterial.isEmpty()) {
            SetModalResult(plat::mrOk);
            UpdateStatusBar();
            return;
        }
        ImageMenu->ShowMenu(ImageMenu->Base());
    }
    UpdateStatusBar();
}

QString TFormBrowser::StatusText() const
{
    QString text;
    TImageMenuItem* cur = ImageMenu ? ImageMenu->Current() : nullptr;
    // Climbs from the level shown to the top and puts each caption in front: below "Laser" within
    // "Shells" the text is first "..Laser", then "..Shells..Laser".
    for (TImageMenuItem* p = cur ? cur->Parent() : nullptr; p; p = p->Parent())
        text.prepend(QStringLiteral("..") + p->Caption());
    return text;
}

QString TFormBrowser::HeaderText() const
{
    TImageMenuItem* cur = ImageMenu ? ImageMenu->Current() : nullptr;
    TImageMenuItem* parent = cur ? cur->Parent() : nullptr;
    if (!parent)
        return FCaption;
    // A printer-kind category at the top level has no grandparent: the title stands in.
    const QString above = parent->Parent() ? parent->Parent()->Caption() : FCaption;
    // These two captions say little by themselves, so the level above is named as well: "Thermal
    // Printer" below "Shells" gives "Shells - Thermal".
    if (parent->Caption() == QLatin1String("Thermal Printer"))
        return above + QStringLiteral(" - Thermal");
    if (parent->Caption() == QLatin1String("Laser Printer"))
        return above + QStringLiteral(" - Laser");
    return parent->Caption();
}

void TFormBrowser::UpdateStatusBar()
{
    lblStatus->setText(StatusText());
    lblTitle->setText(HeaderText());
    TImageMenuItem* cur = ImageMenu ? ImageMenu->Current() : nullptr;
    // At the top level the current tile has no parent, and there is nothing to go back to.
    const bool below = cur && cur->Parent();
    btnBack->setEnabled(below);
    btnJumpToTop->setEnabled(below);
    StatusBar1->clearMessage();
}

// Decides what a click means: no action is a category, a web link or another extension opens a
// document and leaves the browser up, and the rest is a template, which becomes CurrentFile and
// closes the window.
void TFormBrowser::ImageClick(TImageMenu*, TImageMenuItem* item)
{
    if (!item || item->Action().isEmpty()) {
        UpdateStatusBar();
        return;
    }
    const QString action = item->Action();
    const QString ext = linkExtension(action);
    if (beginsWithHttp(action) || (!ext.isEmpty() && ext != TemplateFileExt())) {
        openDocument(action);
        return;
    }
    QString file;
    const QString name = ext.isEmpty() ? action + TemplateFileExt() : action;
    // A name that leads out of the template folder is refused with a beep. The path found is used
    // for this test only; CurrentFile is composed from the folder and the name.
    if (!InsideFolder(FCurrentPath, name, file)) {
        QApplication::beep();
        return;
    }
    CurrentFile = FCurrentPath + name;
    SetModalResult(plat::mrOk);
}

void TFormBrowser::openDocument(const QString& action)
{
    // Catalogues come with module updates: their links open as documents or
    // web pages, never as programs.
    if (beginsWithHttp(action)) {
        if (!plat::OpenDocument(action))
            LogError(0, QStringLiteral("Template browser: cannot open %1").arg(action));
        return;
    }
    QString file;
    // For a link outside the data folder this is made from an empty path, which is no file, so the
    // test below sends it to the log.
    const QFileInfo fi(InsideFolder(productFolder(), action, file) ? file : QString());
    if (file.isEmpty() || !fi.isFile() || fi.isExecutable()
        || fi.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0) {
        LogError(0, QStringLiteral("Template browser: %1 is not a document of the data folder").arg(action));
        return;
    }
    ShellOpen(fi.absoluteFilePath());
}

void TFormBrowser::btnBackClick()
{
    TImageMenuItem* cur = ImageMenu ? ImageMenu->Current() : nullptr;
    if (cur && cur->Parent() && sbGraphicBrowser->isVisible()) {
        ImageMenu->ShowMenu(cur->Parent());
        UpdateStatusBar();
        return;
    }
    // Nothing above to show: the window ends with a result that Execute does not count as a
    // choice.
    SetModalResult(plat::mrRetry);
}

void TFormBrowser::actPickLayoutExecute(QAction* item)
{
    if (!item)
        return;
    // Stored first, because BuildMenu reads the layout's name from the settings. BuildMenu also
    // deletes the layout actions, item among them, so item must not be used after that call.
    WriteRegString(0, QStringLiteral("Files\\Current"), QStringLiteral("BrowserSel"), item->property("layoutName").toString() + QStringLiteral(".xml"));
    BuildMenu();
}

void TFormBrowser::actMenuExecute()
{
    if (mnuBrowser->actions().size() >= 2)
        mnuBrowser->popup(btnLayouts->mapToGlobal(QPoint(ScaleForDpi(8), ScaleForDpi(8))));
}

void TFormBrowser::lblInfoClick()
{
    const TOEMVersion brand = CurrentOEMVersion();
    if (brand == oemQz || brand == oemQzLaser)
        plat::OpenDocument(QStringLiteral("https://") + MakerWebSite(fCountryCode));
}

void TFormBrowser::layoutTiles()
{
    if (!ImageMenu)
        return;
    // ShowMenu can change the sizes in the window; the flag keeps resizeEvent from laying the
    // tiles out again meanwhile.
    NoResize = true;
    ImageMenu->ShowMenu(ImageMenu->Current() ? ImageMenu->Current() : ImageMenu->Base());
    // RFID stock with a material: the tiles stay out of sight (laying them
    // out shows the tile area).
    if (HasFeature(swRFID) && !fMaterial.isEmpty())
        sbGraphicBrowser->setVisible(false);
    NoResize = false;
}

void TFormBrowser::placeButtons()
{
    // Back and Back to top sit at the right of the button panel.
    const int bw = ScaleForDpi(120), bh = ScaleForDpi(32), gap = ScaleForDpi(8);
    // Unscaled, in a panel 678 wide, this button starts at 678 - 8 - 120 = 550 and Back at 678 - 2
    // * 128 = 422; Back ends at 542, which leaves the gap of 8 between them.
    btnJumpToTop->setGeometry(pnlButtons->width() - gap - bw, gap, bw, bh);
    btnBack->setGeometry(pnlButtons->width() - 2 * (gap + bw), gap, bw, bh);
}

void TFormBrowser::DoShow()
{
    TBaseForm::DoShow();
    NoResize = false;
    FClosing = false;
    pnlVideo->setVisible(false);
    btnBack->setVisible(true);
    btnBack->setEnabled(false);
    // A choice from an earlier showing must not count for this one: paintEvent would close the
    // window at once.
    CurrentFile.clear();
    if (FCurrentPath.isEmpty())
        InitBrowser();
    sbGraphicBrowser->setVisible(true);
    plat::ArrangeAligned(this);
    placeButtons();
    btnLayouts->move(pnlHeader->width() - btnLayouts->width() - ScaleForDpi(6),
                     pnlHeader->height() - btnLayouts->height() - ScaleForDpi(4));
    // InitBrowser may have found a file for the material just now. Then no tiles are needed, and
    // paintEvent closes the window.
    if (CurrentFile.isEmpty())
        layoutTiles();
    // The window opens on its tiles, ready for the arrow keys and Return.
    pnlGraphicBrowser->setFocus(Qt::OtherFocusReason);
    UpdateStatusBar();
}

void TFormBrowser::paintEvent(QPaintEvent* e)
{
    TBaseForm::paintEvent(e);
    if (FClosing || !isModal())
        return;
    // Nothing to browse, or a choice made already: close once painted.
    int r = plat::mrNone;
    if (NoFolder(FCurrentPath))
        r = plat::mrCancel;
    else if (!CurrentFile.isEmpty())
        r = plat::mrOk;
    if (r != plat::mrNone) {
        // Set before the timer is started, so that further paints do not queue a second close. The
        // zero timer lets the painting finish before the modal result is set.
        FClosing = true;
        QTimer::singleShot(0, this, [this, r] { SetModalResult(r); });
    }
}

void TFormBrowser::resizeEvent(QResizeEvent* e)
{
    TBaseForm::resizeEvent(e);
    if (NoResize)
        return;
    UpdateStatusBar();
    placeButtons();
    if (CurrentFile.isEmpty())
        layoutTiles();
}

void TFormBrowser::hideEvent(QHideEvent* e)
{
    // Stays set until DoShow clears it, so size changes of a hidden window do not lay out tiles.
    NoResize = true;
    TBaseForm::hideEvent(e);
}

bool TFormBrowser::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lblInfo && event->type() == QEvent::MouseButtonRelease) {
        lblInfoClick();
        return true;
    }
    if (sbGraphicBrowser && watched == sbGraphicBrowser->viewport() && event->type() == QEvent::Wheel) {
        wheelEvent(static_cast<QWheelEvent*>(event));
        // Taken as handled, so that the scroll area does not scroll a second time by its own rule.
        return true;
    }
    return TBaseForm::eventFilter(watched, event);
}

void TFormBrowser::wheelEvent(QWheelEvent* e)
{
    QScrollBar* bar = sbGraphicBrowser->verticalScrollBar();
    // The angle is used directly as pixels: a usual wheel notch of 120 moves the tiles by 120. The
    // scroll bar keeps the value within its range.
    bar->setValue(bar->value() - e->angleDelta().y());
    e->accept();
}

// ---------------------------------------------------------------- shell glue

bool BrowserShellExecute(QString& currentFile)
{
    if (!FormBrowser || !FormBrowser->Execute())
        return false;
    currentFile = FormBrowser->CurrentFile;
    return true;
}

// Tells that a list has been loaded, which may still be empty.
bool BrowserShellHasCatalogue() { return FormBrowser && FormBrowser->TemplateFiles; }

namespace {

// The catalogue entry of a file name, else the one the second lookup finds.
bool assignFromCatalogue(const QString& fileName, const QString& other,
                         TTemplateFile* (TTemplateFiles::*lookup)(const QString&) const, TTemplateSet& ts)
{
    if (!BrowserShellHasCatalogue())
        return false;
    TTemplateFiles& files = *FormBrowser->TemplateFiles;
    TTemplateFile* entry = fileName.isEmpty() ? nullptr : files.TemplateByName(fileName);
    if (!entry && !other.isEmpty())
        entry = (files.*lookup)(other);
    // The entry may still be null here when neither lookup found one; the answer of AssignXMLProps
    // is passed on as it is.
    return AssignXMLProps(entry, &ts);
}

} // namespace

bool BrowserShellAssignProps(const QString& fileName, const QString& partNumber, TTemplateSet& ts)
{
    return assignFromCatalogue(fileName, partNumber, &TTemplateFiles::TemplateByPartNo, ts);
}

int BrowserShellCountUsable() { return FormBrowser ? FormBrowser->CountUsableTemplates : 0; }

QString BrowserShellMaterial() { return FormBrowser ? FormBrowser->GetMaterial() : QString(); }

// The functions look FormBrowser up when they are called, so they can be installed before the
// window exists. A reload reads the templates first and then rebuilds the tiles from them. The
// second hook looks by file name first and then by type, where BrowserShellAssignProps goes by
// part number.
void InstallBrowserDocumentHooks()
{
    TDocumentHooks& h = DocumentHooks();
    h.ReloadTemplateCatalogue = [] {
        if (FormBrowser) {
            FormBrowser->LoadTemplates();
            FormBrowser->BuildMenu();
        }
    };
    h.AssignCatalogueTemplate = [](const QString& fileName, const QString& templateName, TTemplateSet& ts) {
        return assignFromCatalogue(fileName, templateName, &TTemplateFiles::TemplateByTyp, ts);
    };
}
