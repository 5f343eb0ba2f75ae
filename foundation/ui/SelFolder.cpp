/*
 * A folder picker: a directory tree above one wide button that shows the chosen path and accepts
 * it. Showing the window reads the last folder from the settings and selects it through SetDir;
 * each move in the tree then runs vwDirChange, which updates the button. The tree's current index
 * is the only record of the choice, and GetDir reads it for the button, the click and the saving
 * on close.
 */
#include "foundation/ui/SelFolder.h"

#include "foundation/ui/ButtonImages.h"
#include "foundation/ui/Confirm.h"
#include "foundation/Utils.h"
#include "foundation/regutils.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFont>
#include <QTreeView>

TfrmSelFolder::TfrmSelFolder(QWidget* parent, const QString& name) : TBaseForm(parent)
{
    // The name becomes part of the settings key, so pickers with the same name share one
    // remembered folder.
    setObjectName(name);
    setWindowTitle(QStringLiteral("Select folder to use"));
    resize(ScaleForDpi(420), ScaleForDpi(480));
    pnlBottom = new plat::Panel(this);
    pnlBottom->resize(width(), ScaleForDpi(48));
    pnlBottom->move(0, height());
    plat::SetAlign(pnlBottom, plat::alBottom);
    btnOk = new plat::Button(QStringLiteral("&Select"), pnlBottom);
    QFont bold = btnOk->font();
    bold.setBold(true);
    btnOk->setFont(bold);
    btnOk->SetImageIndex(34);
    btnOk->setLayoutDirection(Qt::RightToLeft); // image at the right
    btnOk->setDefault(true);
    btnOk->SetWordWrap(true);
    // Unscaled, the button is 420 - 16 = 404 wide with 8 free at each side, and 36 high with 6
    // above and below in the 48 high panel.
    btnOk->setGeometry(ScaleForDpi(8), ScaleForDpi(6), width() - ScaleForDpi(16), ScaleForDpi(36));
    btnOk->OnClick = [this] {
        // Without a folder the click does nothing and the window stays open.
        if (!GetDir().isEmpty())
            SetModalResult(plat::mrOk);
    };
    Panel1 = new plat::Panel(this);
    plat::SetAlign(Panel1, plat::alClient);
    vwDir = new QTreeView(Panel1);
    vwDir->setHeaderHidden(true);
    vwDir->setRootIsDecorated(false);
    plat::SetAlign(vwDir, plat::alClient);
    TBtnImageChanger::SetButtonGlyph(btnOk, -1);
    SpaceActionButtonsInPanel(pnlBottom);
    plat::ArrangeAligned(this);
}

// The tree's model is made when the picker is first used, not with the
// window: the program makes its pickers at start-up, and a file system model
// lists the root at once, watches it and loads the MIME database for icons.
void TfrmSelFolder::EnsureModel()
{
    // Later calls must stop here, or each would add another model.
    if (FModel)
        return;
    FModel = new QFileSystemModel(this);
    FModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    FModel->setRootPath(QDir::rootPath());
    vwDir->setModel(FModel);
    // Column 0 holds the folder name; the others are file details.
    for (int c = 1; c < FModel->columnCount(); ++c)
        vwDir->hideColumn(c);
    // The view gets its selection model from setModel, so the connection can only be made after
    // it.
    connect(vwDir->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { vwDirChange(); });
}

QString TfrmSelFolder::DefaultFolder()
{
    return IncludeBackslash(QDir::homePath());
}

QString TfrmSelFolder::SettingName() const
{
    // A picker named "dlgExport" uses the key "dlgExportOutstAllerDir". Changing the suffix would
    // lose the folders already stored.
    return objectName() + QStringLiteral("OutstAllerDir");
}

// On failure the user is told and the tree's current folder stays as it was.
bool TfrmSelFolder::SetDir(const QString& Value)
{
    const QFileInfo fi(Value);
    EnsureModel();
    if (!Value.isEmpty() && fi.isDir()) {
        const QModelIndex idx = FModel->index(fi.absoluteFilePath());
        vwDir->setCurrentIndex(idx);
        vwDir->scrollTo(idx);
        // Needed when idx was already current, as no change is signalled then and vwDirChange does
        // not run.
        btnOk->setText(fi.absoluteFilePath());
        return true;
    }
    ShowInfo(QStringLiteral("WARNING: Folder '") + Value + QStringLiteral("' does not exist"),
             QStringLiteral("Select Folder"));
    return false;
}

QString TfrmSelFolder::GetDir() const
{
    const QModelIndex idx = vwDir->currentIndex();
    // Before the first EnsureModel there is no model, and the result is empty.
    if (!FModel || !idx.isValid())
        return QString();
    return IncludeBackslash(FModel->filePath(idx));
}

void TfrmSelFolder::vwDirChange()
{
    const QString d = GetDir();
    btnOk->setText(d.isEmpty() ? QStringLiteral("&Select") : d);
}

void TfrmSelFolder::FormShow()
{
    const QString stored = ReadRegString(0, QStringLiteral("Files\\Current"), SettingName(), DefaultFolder());
    SetDir(stored);
}

void TfrmSelFolder::FormClose()
{
    // With nothing selected the stored folder is kept rather than overwritten with an empty one.
    const QString d = GetDir();
    if (!d.isEmpty())
        WriteRegString(0, QStringLiteral("Files\\Current"), SettingName(), d);
}

void TfrmSelFolder::DoShow()
{
    TBaseForm::DoShow();
    FormShow();
}

void TfrmSelFolder::done(int r)
{
    // Runs whatever the result r, so the folder is remembered even when the picker is cancelled.
    FormClose();
    TBaseForm::done(r);
}
