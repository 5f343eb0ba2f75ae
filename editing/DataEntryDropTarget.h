#pragma once
// TDataEntryDropTarget: lets the user drop files from the desktop on a
// control of the data entry. It accepts only file lists (the local files of
// "text/uri-list"), asks its owner which files are allowed, shows the copy
// cursor when at least one is, and hands the allowed names to its owner on
// drop. It filters the owner's drag events and lives as the owner's child.
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>

class QMimeData;
class QWidget;

class TDataEntryDropTarget : public QObject {
public:
    using TFileAllowed = std::function<bool(const QString& fileName)>;
    using TFilesDropped = std::function<void(QObject* Sender, const QStringList& files)>;

    // Makes the owner accept drops.
    TDataEntryDropTarget(QWidget* AOwner, TFileAllowed FileAllowedEvent, TFilesDropped FilesDropEvent);
    ~TDataEntryDropTarget() override;

    // The allowed local files of the data, in order, each name whole
    // whatever its length; true when there is at least one.
    bool GetDroppedFiles(const QMimeData* dataObject, QStringList& files) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TFileAllowed fFileAllowed;
    TFilesDropped fFilesDropped;
    QPointer<QWidget> FOwner;
    // The data of the drag under way, kept from drag-enter for drag-move.
    const QMimeData* fDataObj = nullptr;
};
