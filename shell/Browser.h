#pragma once
// TFormBrowser: the template browser. It owns the template catalogue, chooses
// the template folder, reads the catalogue file ("Templates.xml" or the
// layout chosen in "Files\Current" / "BrowserSel") into a tree of picture
// tiles and returns the full path of the chosen template. With a material
// set (the order code of the mounted RFID stock) only fitting templates get
// tiles, and a single fit is chosen without showing the window.
//
// Catalogue files and links stay inside the per-product folder; tiles that
// name documents or web pages are opened by the desktop, never started as
// programs; a catalogue that links a file already being read is not read
// again, and a sub-catalogue's own "dir" is not followed.
#include "foundation/ui/BaseForm.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QScrollArea;
class QStatusBar;
class QToolButton;
class TImageMenu;
class TImageMenuItem;
class TBrowserImageFolders;
class TTemplateFiles;
class TTemplateSet;
class TXMLItemType;

class TFormBrowser : public TBaseForm {
public:
    explicit TFormBrowser(QWidget* parent = nullptr);
    ~TFormBrowser() override;

    plat::Panel* pnlHeader;
    QLabel* lblTitle;
    QToolButton* btnLayouts;
    QScrollArea* sbGraphicBrowser = nullptr;
    QWidget* pnlGraphicBrowser;
    plat::Panel* pnlButtons;
    plat::Button* btnCancel;
    plat::Button* btnBack;
    plat::Button* btnJumpToTop;
    plat::Panel* pnlWeblink;
    QLabel* lblInfo = nullptr;
    plat::Button* btnVideo;
    plat::Panel* pnlVideo;
    QStatusBar* StatusBar1;
    QLabel* lblStatus;
    QMenu* mnuBrowser;
    QAction* mnuBackToTop;
    QAction* actJumpTop;
    QAction* actMenu;

    // Full reset: no folder, region and link text, LoadTemplates, BuildMenu.
    void InitBrowser();
    // Chooses the template folder and loads the catalogue from it.
    void LoadTemplates();
    // Loads the folder's template files into the catalogue (once per folder).
    void SetCurrentPath(const QString& P);
    // Builds the tile tree from the active catalogue file.
    void BuildMenu();
    // Runs the browser: true when a template was chosen (CurrentFile).
    bool Execute();
    void SetMaterial(const QString& code) { fMaterial = code; }
    QString GetMaterial() const { return fMaterial; }
    void ResetBrowser();
    void UpdateStatusBar();

    QString CurrentFile;
    QString FCurrentPath;
    QString FLastPath;
    QString FCaption;
    QString xmlFileName;
    TImageMenu* ImageMenu = nullptr;
    TTemplateFiles* TemplateFiles = nullptr;
    int CountUsableTemplates = 0;
    bool FShowProgress = true;
    // Off: every tile picture is looked up on the disk (as before the
    // folders were listed once per build).
    bool FListPictureFolders = true;
    bool NoResize = true;
    QString HeaderText() const;
    QString StatusText() const;

    // Handlers (public for the window's tests).
    void ImageClick(TImageMenu* sender, TImageMenuItem* item);
    void btnBackClick();
    void actPickLayoutExecute(QAction* item);
    void actMenuExecute();
    void lblInfoClick();

    // A folder path that means "none" ("\" or "/" alone, or empty).
    static bool NoFolder(const QString& path);
    // The folder LoadTemplates starts from when none is current: the one
    // saved last ("Files\Current" / "BrowserDir"), else the product's.
    static QString StartFolder();
    // Reads the start folder's template files ahead of the first load, which
    // takes them when it loads that folder as it still is (the same files,
    // sizes and times); any other load reads its folder itself. The start
    // reads them while Qt loads its fonts. Templates that had something to
    // tell the user are not kept, so that the first load tells it as ever.
    static void ReadStartFolderAhead();
    // Frees what the first load did not take.
    static void DropStartFolderReadAhead();
    // The web site the link label names for a region code.
    static QString MakerWebSite(const QString& regionCode);

protected:
    void DoShow() override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    void loadFolder(const QString& P, bool force);
    bool tryReadRoot(const QString& name);
    void readCatalogue(const QString& name, TImageMenuItem* parent);
    TImageMenuItem* addItem(const TXMLItemType& item, TImageMenuItem* parent, TImageMenuItem* after);
    void newImageMenu();
    void fillUsable();
    void rebuildLayoutMenu();
    void openDocument(const QString& action);
    void layoutTiles();
    void placeButtons();

    QString fMaterial;
    QString fCountryCode;
    std::unique_ptr<TTemplateFiles> FUsable;
    // The template files of the loaded folder (name, size, time) as they
    // were loaded: a template saved there since is picked up at the next run.
    QStringList FFolderStamp;
    static QStringList folderStamp(const QString& folder);
    QStringList FReading; // catalogue files being read, outermost first
    bool FBuilding = false;
    std::unique_ptr<TBrowserImageFolders> FPictures; // during a build
    QString pictureURL(const QString& name) const;
    QElapsedTimer FEventTimer;
    bool FClosing = false;
};

// The browser created at start-up (nullptr before).
extern TFormBrowser* FormBrowser;

// Whether a material order code is a patch-panel code. The panel designers
// install their test; until then no code is one.
using TPatchPanelCodeTest = std::function<bool(const QString& code)>;
void SetPatchPanelCodeTest(TPatchPanelCodeTest test);
bool IsPatchPanelOrderCode(const QString& code);

// What the main window's editing-shell members and the job loader's hooks
// answer for the browser (FormBrowser; false, 0 or empty without one).
bool BrowserShellExecute(QString& currentFile);
bool BrowserShellHasCatalogue();
// The entry found by file name, else by part number, applied to ts.
bool BrowserShellAssignProps(const QString& fileName, const QString& partNumber, TTemplateSet& ts);
int BrowserShellCountUsable();
QString BrowserShellMaterial();
// DocumentHooks: ReloadTemplateCatalogue (LoadTemplates, BuildMenu) and
// AssignCatalogueTemplate (by file name, else by template name).
void InstallBrowserDocumentHooks();
