/*
 * Lets the user pick one existing file by walking a folder tree beside a filtered file list. One
 * file system model feeds the tree with folders; a second one feeds both list views through a
 * shared filter that also sorts. The tree's current index is the only record of the open folder,
 * so a list click or a style change goes through SetFolder, and folderChosen then points both
 * lists at that folder. The extensions and the callback must be in place before the folder opens,
 * which Prepare sees to. An Open result passes CloseQuery only when GetFullFileName names a real
 * file.
 */
#include "editing/OpenFileDialog.h"

#include "editing/JobOptions.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

QString OpenDialogFileType(const QString& fileName)
{
    // Only the last dot counts and it stays in the extension, so "plan.old.TXT" gives ".txt". A
    // name without a dot gives an empty extension and so an empty type.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot < 0 ? QString() : fileName.mid(dot).toLower();
    if (ext.isEmpty())
        return QString();
    if (ext == JobFileExt())
        return QStringLiteral("Quibrel Vextane job");
    if (ext == VuvizerodJobExt())
        return QStringLiteral("Vuvizerod job");
    if (ext == TemplateFileExt())
        return QStringLiteral("Quibrel Vextane template");
    return QString();
}

// Folders always; files by the callback when set, else by the extension list.
class TOpenFileFilterModel : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    // Both pointers lead to members of the dialog, so new values are seen at the next filter run.
    // Changing them refilters nothing by itself; invalidate() must follow.
    const QStringList* extensions = nullptr;
    const TfrmOpenFileDialog::TFileFilter* callback = nullptr;

    bool fileShown(const QFileInfo& info) const
    {
        // A set callback decides alone and gets the full path; the extension list is then not
        // looked at.
        if (callback && *callback)
            return (*callback)(info.absoluteFilePath());
        // No list means no restriction, so each file is shown.
        if (!extensions || extensions->isEmpty())
            return true;
        const QString name = info.fileName();
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        const QString ext = dot < 0 ? QString() : name.mid(dot).toLower();
        // The comparison is exact against a lower-cased extension, so list entries need lower case
        // and their dot: ".txt" finds "A.TXT", while "txt" or ".TXT" finds nothing.
        return extensions->contains(ext);
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        // The cast holds only while the source model is a QFileSystemModel, as the dialog's
        // constructor sets it.
        auto* fs = static_cast<QFileSystemModel*>(sourceModel());
        const QModelIndex i = fs->index(row, 0, parent);
        // Only the shown folder's entries are filtered; its ancestors stay.
        if (fs->isDir(i))
            return true;
        return fileShown(fs->fileInfo(i));
    }
    // The type column names the program's own files (the desktop may not
    // know them: "qzj File" or "unknown" otherwise).
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Column 2 is the type column of QFileSystemModel. Folders and files with no type of the
        // program's own fall through to the model's text.
        if (role == Qt::DisplayRole && index.column() == 2) {
            auto* fs = static_cast<QFileSystemModel*>(sourceModel());
            const QModelIndex src = mapToSource(index);
            if (!fs->isDir(src)) {
                const QString type = OpenDialogFileType(fs->fileName(src.siblingAtColumn(0)));
                if (!type.isEmpty())
                    return type;
            }
        }
        return QSortFilterProxyModel::data(index, role);
    }
    bool lessThan(const QModelIndex& a, const QModelIndex& b) const override
    {
        auto* fs = static_cast<QFileSystemModel*>(sourceModel());
        // The folder test comes before the names, so in ascending order a folder "zeta" stands
        // above a file "alpha".
        const bool da = fs->isDir(a), db = fs->isDir(b);
        if (da != db)
            return da; // folders first
        return QString::localeAwareCompare(fs->fileName(a), fs->fileName(b)) < 0;
    }
};

TfrmOpenFileDialog::TfrmOpenFileDialog(QWidget* owner) : TBaseForm(owner)
{
    setObjectName(QStringLiteral("frmOpenFileDialog"));
    setWindowTitle(QStringLiteral("Open"));
    SaveInDesktop = false;
    resize(720, 460);

    // Two models are needed because the tree must list folders only while the lists also show
    // files. Their indexes are not interchangeable; a path carries a folder from one to the other.
    FFolders = new QFileSystemModel(this);
    FFolders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    FFolders->setRootPath(QStringLiteral("/"));
    FFiles = new QFileSystemModel(this);
    FFiles->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Drives);
    FFiles->setRootPath(QStringLiteral("/"));
    FFilter = new TOpenFileFilterModel(this);
    FFilter->extensions = &FExtensions;
    FFilter->callback = &FFilterCallback;
    FFilter->setSourceModel(FFiles);
    FFilter->setDynamicSortFilter(true);
    // The signal can arrive for a folder the user has already left, so only the one now open
    // counts as loaded. Comparing as QDir keeps a different spelling of the same path from
    // mattering.
    connect(FFiles, &QFileSystemModel::directoryLoaded, this, [this](const QString& path) {
        if (QDir(path) == QDir(GetFolder()))
            FLoaded = true;
    });

    auto* root = new QVBoxLayout(this);
    splitOpenFile = new QSplitter(Qt::Horizontal);
    splitOpenFile->setChildrenCollapsible(false);
    tvFolders = new QTreeView;
    tvFolders->setObjectName(QStringLiteral("tvFolders"));
    tvFolders->setModel(FFolders);
    // The tree shows names only; the size, type and date columns are hidden.
    for (int c = 1; c < FFolders->columnCount(); ++c)
        tvFolders->hideColumn(c);
    tvFolders->setHeaderHidden(true);
    splitOpenFile->addWidget(tvFolders);

    stkFiles = new QStackedWidget;
    lvIcons = new QListView;
    lvIcons->setObjectName(QStringLiteral("lvFiles"));
    lvIcons->setModel(FFilter);
    lvIcons->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvIcons->setResizeMode(QListView::Adjust);
    lvIcons->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvDetails = new QTreeView;
    lvDetails->setObjectName(QStringLiteral("lvFilesDetails"));
    lvDetails->setModel(FFilter);
    lvDetails->setRootIsDecorated(false);
    lvDetails->setItemsExpandable(false);
    lvDetails->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvDetails->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvDetails->setSortingEnabled(true);
    lvDetails->sortByColumn(0, Qt::AscendingOrder);
    lvDetails->header()->setStretchLastSection(false);
    lvDetails->setColumnWidth(0, 240);
    stkFiles->addWidget(lvIcons);
    stkFiles->addWidget(lvDetails);
    splitOpenFile->addWidget(stkFiles);
    splitOpenFile->setSizes({220, 500});
    root->addWidget(splitOpenFile, 1);

    auto* bottom = new QHBoxLayout;
    auto* lblFile = new plat::Label(QStringLiteral("File &name"));
    edFile = new QLineEdit;
    edFile->setObjectName(QStringLiteral("edFile"));
    lblFile->SetFocusControl(edFile);
    btnView = new QToolButton;
    btnView->setObjectName(QStringLiteral("btnView"));
    btnView->setToolTip(QStringLiteral("View style"));
    btnView->setPopupMode(QToolButton::InstantPopup);
    tbPopup = new QMenu(QStringLiteral("View style"), this);
    // Each entry holds the address of an action member, so the loop below can fill the members in.
    // The order is the style number: 0 icons, 1 small icons, 2 list, 3 details, and applyViewStyle
    // relies on the same order.
    struct ViewAction {
        QAction** action;
        const char* caption;
        QStyle::StandardPixmap icon;
    } actions[] = {{&actViewIcons, "Icons", QStyle::SP_FileDialogContentsView},
                   {&actViewIconsSmall, "Small icons", QStyle::SP_FileDialogInfoView},
                   {&actViewList, "List", QStyle::SP_FileDialogListView},
                   {&actViewDetails, "Details", QStyle::SP_FileDialogDetailedView}};
    int tag = 0;
    for (const ViewAction& a : actions) {
        *a.action = tbPopup->addAction(style()->standardIcon(a.icon), QString::fromLatin1(a.caption));
        (*a.action)->setCheckable(true);
        (*a.action)->setData(tag);
        // The tag is captured by value; by reference, each action would see the counter after the
        // loop instead of its own number.
        connect(*a.action, &QAction::triggered, this, [this, tag] { applyViewStyle(tag); });
        ++tag;
    }
    btnView->setMenu(tbPopup);
    btnOpenFile = new plat::Button(QStringLiteral("&Open"));
    btnOpenFile->setFixedSize(96, 30);
    btnOpenFile->setObjectName(QStringLiteral("btnOpenFile"));
    btnOpenFile->SetModalResult(plat::mrOk);
    btnOpenFile->setDefault(true);
    btnCancel = new plat::Button(QStringLiteral("&Cancel"));
    btnCancel->setFixedSize(96, 30);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->SetModalResult(plat::mrCancel);
    btnCancel->SetCancel(true);
    bottom->addWidget(lblFile);
    bottom->addWidget(edFile, 1);
    bottom->addSpacing(20);
    bottom->addWidget(btnView);
    bottom->addWidget(btnOpenFile);
    bottom->addWidget(btnCancel);
    root->addLayout(bottom);

    connect(tvFolders->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& i) { folderChosen(i); });
    // Clicking the folder that is already current changes no selection, so this second connection
    // is what opens it again.
    connect(tvFolders, &QTreeView::clicked, this, [this](const QModelIndex& i) { folderChosen(i); });
    for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(lvIcons), static_cast<QAbstractItemView*>(lvDetails)}) {
        connect(v, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) { listClicked(i); });
        connect(v, &QAbstractItemView::activated, this, [this](const QModelIndex& i) { listDoubleClicked(i); });
    }
    connect(splitOpenFile, &QSplitter::splitterMoved, this, [this] { keepSplitterInRange(); });

    setTabOrder(tvFolders, lvIcons);
    setTabOrder(lvIcons, lvDetails);
    setTabOrder(lvDetails, edFile);
    setTabOrder(edFile, btnOpenFile);
    setTabOrder(btnOpenFile, btnCancel);
    setTabOrder(btnCancel, btnView);
    // Runs last because it needs the actions, the button and both views. The tree has no current
    // folder yet, so it sets the style without opening one.
    applyViewStyle(FViewStyle);
}

TfrmOpenFileDialog::~TfrmOpenFileDialog() = default;

void TfrmOpenFileDialog::SetExt(const QString& text)
{
    FExtensions.clear();
    if (text.isEmpty())
        return;
    // Splitting keeps empty parts: ".a;.b;" gives ".a", ".b" and "", and the last one matches
    // names without a dot.
    FExtensions = text.split(QLatin1Char(';'));
}

void TfrmOpenFileDialog::Prepare(const QString& folder, const QString& extensions, TFileFilter filter)
{
    SetExt(extensions);
    FFilterCallback = std::move(filter);
    // The filter holds only pointers to the values just changed, so it has to be told to judge its
    // rows again.
    FFilter->invalidate();
    QString start = folder;
    if (start.isEmpty())
        start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Covers both a missing documents folder and a given folder that does not exist; each ends in
    // the home folder.
    if (start.isEmpty() || !QFileInfo(start).isDir())
        start = QDir::homePath();
    SetFolder(start);
}

int TfrmOpenFileDialog::Execute(const QString& folder, const QString& extensions, TFileFilter filter)
{
    Prepare(folder, extensions, std::move(filter));
    return ShowModal();
}

QString TfrmOpenFileDialog::GetFolder() const
{
    // Gives an empty string while the tree has no current item, which callers test for.
    return FFolders->filePath(tvFolders->currentIndex());
}

void TfrmOpenFileDialog::SetFolder(const QString& folder)
{
    if (folder.isEmpty())
        return;
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QModelIndex i = FFolders->index(path);
    // A path the model cannot find leaves the open folder as it was.
    if (!i.isValid())
        return;
    tvFolders->setCurrentIndex(i);
    tvFolders->scrollTo(i);
    // Called directly because setCurrentIndex sends no signal when the folder is already current.
    // For a new folder the signal has run folderChosen once already, and the repeat does no harm.
    folderChosen(i);
}

void TfrmOpenFileDialog::folderChosen(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    const QString path = FFolders->filePath(index);
    // Setting the index makes the selection signal call this method again; in that inner call the
    // index already matches, so it goes no deeper.
    if (tvFolders->currentIndex() != index)
        tvFolders->setCurrentIndex(index);
    tvFolders->expand(index);
    // The path crosses over to the file model here, and the returned index must still be mapped
    // through the filter before a view can use it.
    const QModelIndex src = FFiles->setRootPath(path);
    FLoaded = false;
    const QModelIndex shown = FFilter->mapFromSource(src);
    // Both views get the folder, though one is hidden: switching styles then shows the same place,
    // and entryIndex and ShownEntries read the root from lvIcons whatever the style.
    lvIcons->setRootIndex(shown);
    lvDetails->setRootIndex(shown);
    FFilter->sort(0, Qt::AscendingOrder);
    FSelectionIsFile = false;
}

QString TfrmOpenFileDialog::GetFileName() const { return edFile->text(); }
void TfrmOpenFileDialog::SetFileName(const QString& name) { edFile->setText(name); }

QString TfrmOpenFileDialog::GetFullFileName() const
{
    if (edFile->text().isEmpty())
        return QString();
    // A full path typed into the box names the file itself.
    const QString typed = QDir::fromNativeSeparators(edFile->text().trimmed());
    if (QDir::isAbsolutePath(typed))
        return QDir::cleanPath(typed);
    // Dropping only the "~" keeps the slash, so "~/a.txt" becomes the home path followed by
    // "/a.txt".
    if (typed.startsWith(QLatin1String("~/")))
        return QDir::cleanPath(QDir::homePath() + typed.mid(1));
    QString folder = GetFolder();
    // The root folder already ends in a slash; adding another would give "//name".
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + edFile->text();
}

void TfrmOpenFileDialog::SetViewStyle(int style)
{
    // Numbers outside 0 to 3 are ignored, since applyViewStyle uses the style as an array index
    // without checking it.
    if (style >= 0 && style <= 3)
        applyViewStyle(style);
}

void TfrmOpenFileDialog::applyViewStyle(int style)
{
    const QString folder = GetFolder();
    FViewStyle = style;
    QAction* acts[] = {actViewIcons, actViewIconsSmall, actViewList, actViewDetails};
    for (int i = 0; i < 4; ++i)
        acts[i]->setChecked(i == style);
    btnView->setIcon(acts[style]->icon());
    tbPopup->hide();
    if (style == 3) {
        stkFiles->setCurrentWidget(lvDetails);
    } else {
        stkFiles->setCurrentWidget(lvIcons);
        // Styles 0 and 1 both use icon mode and differ in size: 48 pixel icons in 96 by 80 cells,
        // or 16 pixel icons in 160 by 22 cells. Style 2 has no grid and fills columns from top to
        // bottom.
        const bool icons = style != 2;
        lvIcons->setViewMode(icons ? QListView::IconMode : QListView::ListMode);
        lvIcons->setFlow(icons ? QListView::LeftToRight : QListView::TopToBottom);
        lvIcons->setWrapping(true);
        const int side = style == 0 ? 48 : 16;
        lvIcons->setIconSize(QSize(side, side));
        lvIcons->setGridSize(style == 0 ? QSize(96, 80) : style == 1 ? QSize(160, 22) : QSize());
        // Icon mode would otherwise let the user drag entries around; this must come after
        // setViewMode, which brings its own movement default.
        lvIcons->setMovement(QListView::Static);
    }
    // The style change shows the same folder again.
    if (!folder.isEmpty())
        SetFolder(folder);
}

QAbstractItemView* TfrmOpenFileDialog::currentView() const
{
    return FViewStyle == 3 ? static_cast<QAbstractItemView*>(lvDetails) : static_cast<QAbstractItemView*>(lvIcons);
}

void TfrmOpenFileDialog::listClicked(const QModelIndex& index)
{
    // In the details view the click may land in any column, while the file is looked up by its
    // name column.
    const QModelIndex src = FFilter->mapToSource(index.siblingAtColumn(0));
    if (!src.isValid())
        return;
    if (FFiles->isDir(src)) {
        FSelectionIsFile = false;
        SetFolder(FFiles->filePath(src));
        // Started only after the folder has been opened, so the time spent opening it does not use
        // up the double-click interval.
        FFolderOpenedByClick.start();
        return;
    }
    edFile->setText(FFiles->fileName(src));
    FSelectionIsFile = true;
}

void TfrmOpenFileDialog::listDoubleClicked(const QModelIndex& index)
{
    // The first click of a double click on a folder opened it: the second
    // lands on whatever now lies under the mouse and must not close.
    if (FFolderOpenedByClick.isValid() && FFolderOpenedByClick.elapsed() <= QApplication::doubleClickInterval()) {
        // Only one activation is swallowed; without this, a quick second one on a file would be
        // lost too.
        FFolderOpenedByClick.invalidate();
        return;
    }
    const QModelIndex src = FFilter->mapToSource(index.siblingAtColumn(0));
    if (!src.isValid())
        return;
    if (FFiles->isDir(src)) {
        // A folder opens; it never closes the dialog.
        if (QDir(FFiles->filePath(src)) != QDir(GetFolder()))
            SetFolder(FFiles->filePath(src));
        return;
    }
    edFile->setText(FFiles->fileName(src));
    FSelectionIsFile = true;
    // Asks to close with Open; CloseQuery still has the last word on whether the file exists.
    SetModalResult(plat::mrOk);
}

bool TfrmOpenFileDialog::CloseQuery()
{
    if (GetModalResult() != plat::mrOk)
        return true;
    // With Open, an empty box, an unknown name or the name of a folder keeps the dialog up. Any
    // other result closes it unchecked.
    return !edFile->text().isEmpty() && QFileInfo(GetFullFileName()).isFile();
}

void TfrmOpenFileDialog::DoShow()
{
    TBaseForm::DoShow();
    applyViewStyle(FViewStyle);
    // Deferred to the event loop so that the tree has its final size when the current folder is
    // centred.
    QTimer::singleShot(0, this, [this] { tvFolders->scrollTo(tvFolders->currentIndex(), QAbstractItemView::PositionAtCenter); });
}

void TfrmOpenFileDialog::resizeEvent(QResizeEvent* e)
{
    TBaseForm::resizeEvent(e);
    keepSplitterInRange();
}

void TfrmOpenFileDialog::keepSplitterInRange()
{
    const QList<int> sizes = splitOpenFile->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    // Before the first layout both sizes are zero and there is nothing to share out.
    if (total <= 0)
        return;
    // Each side keeps at least a quarter of the width: of 720, a left side of 100 becomes 180 and
    // one of 600 becomes 540.
    const int left = std::clamp(sizes.value(0), total / 4, total * 3 / 4);
    if (left != sizes.value(0))
        splitOpenFile->setSizes({left, total - left});
}

QModelIndex TfrmOpenFileDialog::entryIndex(const QString& name) const
{
    // Searches the rows the filter lets through in the open folder, so a hidden file, or a folder
    // not read yet, gives an invalid index.
    const QModelIndex parent = lvIcons->rootIndex();
    for (int r = 0; r < FFilter->rowCount(parent); ++r) {
        const QModelIndex i = FFilter->index(r, 0, parent);
        if (i.data().toString() == name)
            return i;
    }
    return {};
}

QStringList TfrmOpenFileDialog::ShownEntries() const
{
    QStringList out;
    const QModelIndex parent = lvIcons->rootIndex();
    for (int r = 0; r < FFilter->rowCount(parent); ++r)
        out << FFilter->index(r, 0, parent).data().toString();
    return out;
}

bool TfrmOpenFileDialog::EntryIsFolder(const QString& name) const
{
    const QModelIndex i = entryIndex(name);
    return i.isValid() && FFiles->isDir(FFilter->mapToSource(i));
}

void TfrmOpenFileDialog::ClickEntry(const QString& name)
{
    const QModelIndex i = entryIndex(name);
    if (i.isValid()) {
        // Makes the entry current first, as a mouse click would, then takes the same path as one.
        currentView()->setCurrentIndex(i);
        listClicked(i);
    }
}

void TfrmOpenFileDialog::DoubleClickEntry(const QString& name)
{
    const QModelIndex i = entryIndex(name);
    if (i.isValid()) {
        currentView()->setCurrentIndex(i);
        // No first click is simulated, so a folder opens from here directly. Soon after a
        // ClickEntry that opened a folder, though, this call is swallowed like the second half of
        // a double click.
        listDoubleClicked(i);
    }
}
