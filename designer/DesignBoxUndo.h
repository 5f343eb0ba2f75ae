#pragma once
// Undo history of a design box as JSON snapshots of the whole document with
// a bookmark. Snapshots are recorded only when recording is switched on
// (SetRecording); the box asks for one after every change step.
#include <QString>
#include <QStringList>

#include <cstdint>

class TDesignBox;

class TDesignUndoList {
public:
    explicit TDesignUndoList(TDesignBox* designBox) : FDesignBox(designBox) {}
    virtual ~TDesignUndoList() = default;

    int32_t Count() const { return int32_t(FChanges.size()); }
    bool CanUndo() const { return FChangesBookmark > 1; }
    bool CanRedo() const { return FChangesBookmark < Count(); }
    int32_t Bookmark() const { return FChangesBookmark; }
    QString CurrentSnapshot() const;
    void Undo();
    void Redo();
    // The snapshot step; records nothing unless recording is on.
    virtual void AddSnapshot();

    bool Recording() const { return fRecording; }
    void SetRecording(bool on) { fRecording = on; }
    static constexpr int32_t MaxSnapshots = 100;

private:
    void loadCurrent();

    TDesignBox* FDesignBox;
    QStringList FChanges;
    int32_t FChangesBookmark = 0;
    bool fRecording = false;
    bool fLoading = false;
};
