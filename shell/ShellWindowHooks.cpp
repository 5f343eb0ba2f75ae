#include "shell/ShellWindowHooks.h"

#include "document/GraphicPool.h"
#include "editing/frmJobOptions.h"
#include "import/ui/frmXLSImport2.h"
#include "shell/AppSettings.h"
#include "shell/Browser.h"
#include "shell/Download.h"
#include "shell/Main.h"
#include "shell/SelTemplateFolder.h"
#include "shell/StartTiles.h"
#include "shell/Startup.h"
#include "foundation/ui/ImageMenu.h"
#include "foundation/ui/PleaseWait.h"

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QStringList>

namespace {

// The program's own PNG, then JPEG resource of that name, or a null image.
// Resources never change while the program runs, and the main window makes
// its start tiles again on every command update (twice in its first
// showing): each is decoded once. A name that is no resource is remembered
// as such, so the pool's names skip the resource look-ups. The start-up
// decodes the start tiles' pictures on its worker: a caller of the GUI
// thread finds them decoded or waits for the one in hand.
QImage resourceMenuPicture(const QString& name)
{
    static TDecodedPictures pictures;
    return pictures.Get(name, [](const QString& n) {
        if (auto p = TGraphicPool::GetResourceAsPng(n); p && !p->Empty())
            return p->Image();
        if (auto j = TGraphicPool::GetResourceAsJpeg(n, false); j && !j->Empty())
            return j->Image();
        return QImage();
    });
}

// Tile pictures: the program's resources, then the names the graphic pool
// loads ("file:" paths). The pool is the shell's own, so no job's pictures
// change and every tile is decoded once.
QImage poolMenuPicture(const QString& name, bool& fromPool)
{
    fromPool = false;
    if (QImage image = resourceMenuPicture(name); !image.isNull())
        return image;
    fromPool = true;
    static TGraphicPool pool(nullptr);
    TImage* img = pool.Image(name, true);
    return img && img->Picture ? img->Picture->Image() : QImage();
}

} // namespace

void PreloadMenuPictures(const QStringList& names)
{
    for (const QString& name : names)
        resourceMenuPicture(name);
}

void registerShellWindowHooks()
{
    TXLSImportHooks& xls = XLSImportHooks();
    xls.ShowPleaseWait = [](const QString& prompt, const QString& caption) {
        if (frmPleaseWait)
            frmPleaseWait->Display(prompt, caption);
    };
    xls.StepPleaseWait = [] {
        if (frmPleaseWait)
            frmPleaseWait->MarqueeTick(1);
    };
    xls.HidePleaseWait = [] {
        if (frmPleaseWait)
            frmPleaseWait->hide();
    };
    SetMenuPictureSource(poolMenuPicture);
    InstallBrowserDocumentHooks();
    // The job options' alignment is a program setting ("settings" /
    // "Alignment"), loaded and saved with the others.
    SetJobOptionsAlignmentStore([]() -> QString& { return AppOptions().Alignment; });

    // The start-up makes the please-wait window before the main window and
    // the browser at its place in the window order; the main window's first
    // showing loads the catalogue and its shut-down keeps the folder.
    StartupHooks().CreatePleaseWait = [] { return static_cast<QWidget*>(CreatePleaseWaitWindow()); };
    SetStartupWindowFactory(QStringLiteral("TFormBrowser"), [] {
        if (!FormBrowser)
            FormBrowser = new TFormBrowser;
        return static_cast<QWidget*>(FormBrowser);
    });
    SetStartupWindowFactory(QStringLiteral("TfrmSelTemplateFolder"), [] { return new TfrmSelTemplateFolder; },
                            TStartupMaking::OnFirstUse);
    // The embedded update check's progress window.
    SetStartupWindowFactory(QStringLiteral("TfrmDownload"), [] { return new TfrmDownload; }, TStartupMaking::OnFirstUse);
    TMainHooks& main = MainHooks();
    main.ReloadTemplateCatalogue = [](bool showProgress) {
        if (!FormBrowser)
            return;
        if (showProgress)
            FormBrowser->InitBrowser();
        else
            LoadCatalogueOnFirstShow(*FormBrowser);
    };
    main.BrowserCurrentFolder = [] { return FormBrowser ? FormBrowser->FCurrentPath : QString(); };
    main.CloseBrowser = [] {
        if (FormBrowser)
            FormBrowser->close();
    };
}
