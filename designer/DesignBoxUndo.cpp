/*
 * Undo and Redo move a one-based bookmark through the snapshots and reload the box from the entry
 * it lands on. AddSnapshot appends at the bookmark.
 */
#include "designer/DesignBoxUndo.h"

#include "designer/DesignBox.h"

QString TDesignUndoList::CurrentSnapshot() const
{
    if (FChangesBookmark < 1 || FChangesBookmark > Count())
        return QString();
    return FChanges.at(FChangesBookmark - 1);
}

void TDesignUndoList::loadCurrent()
{
    const QString snapshot = CurrentSnapshot();
    if (snapshot.isEmpty() || !FDesignBox)
        return;
    // While this is set AddSnapshot returns at once, so a load does not record itself as a new
    // step.
    fLoading = true;
    try {
        FDesignBox->LoadFromJson(snapshot);
    } catch (...) {
        fLoading = false;
        throw;
    }
    fLoading = false;
}

void TDesignUndoList::Undo()
{
    if (!CanUndo())
        return;
    --FChangesBookmark;
    loadCurrent();
}

void TDesignUndoList::Redo()
{
    if (!CanRedo())
        return;
    ++FChangesBookmark;
    loadCurrent();
}

void TDesignUndoList::AddSnapshot()
{
    if (!fRecording || fLoading || !FDesignBox)
        return;
    const QString doc = FDesignBox->asJson();
    if (doc == CurrentSnapshot())
        return;
    // A new change after an undo discards the steps that could be redone.
    while (Count() > FChangesBookmark)
        FChanges.removeLast();
    FChanges.append(doc);
    while (Count() > MaxSnapshots)
        FChanges.removeFirst();
    FChangesBookmark = Count();
}
