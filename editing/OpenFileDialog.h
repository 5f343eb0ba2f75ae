#pragma once
// The program's own open dialog ("Open"): a folder tree beside the chosen
// folder's contents, a file-name box and four view styles. Used where the
// program decides file by file what is offered: an extension list, or a
// filter callback that alone decides when set. The file system model's own
// watcher keeps both views current.
#include "foundation/ui/BaseForm.h"

#include <QElapsedTimer>
#include <QStringList>
#include <functional>

class QAbstractItemView;
class QFileSystemModel;
class QLineEdit;
class QListView;
class QMenu;
class QModelIndex;
class QSplitter;
class QStackedWidget;
class QToolButton;
class QTreeView;
class QAction;
class TOpenFileFilterModel;

// The type the file list shows for the program's own files; empty for others.
QString OpenDialogFileType(const QString& fileName);

class TfrmOpenFileDialog : public TBaseForm {
public:
    using TFileFilter = std::function<bool(const QString& fullFileName)>;

    explicit TfrmOpenFileDialog(QWidget* owner);
    ~TfrmOpenFileDialog() override;

    // Extensions separated by ";" (an empty entry stands for files without
    // one); an empty folder starts in the documents folder.
    int Execute(const QString& folder, const QString& extensions, TFileFilter filter = {});
    // Sets folder, extensions and filter as Execute does, without showing.
    void Prepare(const QString& folder, const QString& extensions, TFileFilter filter = {});

    QString GetFullFileName() const;
    QString GetFolder() const;
    void SetFolder(const QString& folder);
    QString GetFileName() const;
    void SetFileName(const QString& name);
    int GetViewStyle() const { return FViewStyle; }
    void SetViewStyle(int style);
    const QStringList& Extensions() const { return FExtensions; }
    // The file names the list offers now, in its order (tests, keyboard).
    QStringList ShownEntries() const;
    // Whether the list's entry of that name is a folder.
    bool EntryIsFolder(const QString& name) const;
    // A click and a double click on the list's entry of that name.
    void ClickEntry(const QString& name);
    void DoubleClickEntry(const QString& name);
    // The folder list was read (the model reads in the background).
    bool FolderLoaded() const { return FLoaded; }

    QSplitter* splitOpenFile;
    QTreeView* tvFolders;
    QListView* lvIcons;   // icon, small icon and list styles
    QTreeView* lvDetails; // details style
    QStackedWidget* stkFiles;
    QLineEdit* edFile;
    plat::Button* btnOpenFile;
    plat::Button* btnCancel;
    QToolButton* btnView;
    QMenu* tbPopup;
    QAction* actViewIcons;
    QAction* actViewIconsSmall;
    QAction* actViewList;
    QAction* actViewDetails;

protected:
    bool CloseQuery() override;
    void DoShow() override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void SetExt(const QString& text);
    QAbstractItemView* currentView() const;
    QModelIndex entryIndex(const QString& name) const;
    void listClicked(const QModelIndex& index);
    void listDoubleClicked(const QModelIndex& index);
    void folderChosen(const QModelIndex& index);
    void applyViewStyle(int style);
    void keepSplitterInRange();

    QFileSystemModel* FFolders;
    QFileSystemModel* FFiles;
    TOpenFileFilterModel* FFilter;
    QStringList FExtensions;
    TFileFilter FFilterCallback;
    int FViewStyle = 3;
    bool FLoaded = false;
    bool FSelectionIsFile = false;
    QElapsedTimer FFolderOpenedByClick;
};
