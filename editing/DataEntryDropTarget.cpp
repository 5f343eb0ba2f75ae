/*
 * Turns a widget into a place where files can be dropped, by filtering its events: the constructor
 * switches its drops on and installs the filter, and the drag events then end here without
 * reaching the widget. Enter, move and drop each put the dragged data through GetDroppedFiles,
 * whose answer picks the cursor in setEffect. A drop that holds at least one allowed name also
 * goes to the owner's callback.
 */
#include "editing/DataEntryDropTarget.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

TDataEntryDropTarget::TDataEntryDropTarget(QWidget* AOwner, TFileAllowed FileAllowedEvent,
                                           TFilesDropped FilesDropEvent)
    : QObject(AOwner), fFileAllowed(std::move(FileAllowedEvent)), fFilesDropped(std::move(FilesDropEvent)),
      FOwner(AOwner)
{
    if (AOwner) {
        AOwner->setAcceptDrops(true);
        AOwner->installEventFilter(this);
    }
}

TDataEntryDropTarget::~TDataEntryDropTarget()
{
    // The pointer is already null when the owner's own destruction deletes this child.
    if (FOwner)
        FOwner->removeEventFilter(this);
}

bool TDataEntryDropTarget::GetDroppedFiles(const QMimeData* dataObject, QStringList& files) const
{
    files.clear();
    if (!dataObject || !dataObject->hasUrls())
        return false;
    for (const QUrl& url : dataObject->urls()) {
        if (!url.isLocalFile())
            continue;
        const QString name = url.toLocalFile();
        if (name.isEmpty())
            continue;
        // Without a callback no file is allowed.
        if (fFileAllowed && fFileAllowed(name))
            files << name;
    }
    return !files.isEmpty();
}

namespace {

void setEffect(QDropEvent* e, bool copy)
{
    if (copy) {
        e->setDropAction(Qt::CopyAction);
        e->accept();
    } else {
        e->setDropAction(Qt::IgnoreAction);
        e->ignore();
    }
}

} // namespace

bool TDataEntryDropTarget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != FOwner)
        return false;
    QStringList files;
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* e = static_cast<QDragEnterEvent*>(event);
        fDataObj = e->mimeData();
        setEffect(e, GetDroppedFiles(fDataObj, files));
        return true;
    }
    case QEvent::DragMove: {
        auto* e = static_cast<QDragMoveEvent*>(event);
        // Worked out anew on each move, so an owner disabled during the drag refuses the files.
        const bool ok = FOwner && FOwner->isEnabled() && GetDroppedFiles(fDataObj ? fDataObj : e->mimeData(), files);
        setEffect(e, ok);
        return true;
    }
    case QEvent::DragLeave:
        fDataObj = nullptr;
        return true;
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        // The drag is over: the kept pointer goes before the callback runs.
        fDataObj = nullptr;
        const bool ok = GetDroppedFiles(e->mimeData(), files);
        setEffect(e, ok);
        if (ok && fFilesDropped)
            fFilesDropped(this, files);
        return true;
    }
    default:
        return false;
    }
}
