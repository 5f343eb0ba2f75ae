#pragma once
// A panel designer rebuilds the job's template when it lays its strips out
// and when it closes. A job the rebuilds leave as it was saved (or opened)
// is not changed: the state is taken while the job has no changes, and after
// a rebuild the job is unchanged again when its template, labels, counters
// and pictures stream as they did and the design document is the same text.
#include <QByteArray>
#include <QString>

class TJobSet;

class TPanelSavedState {
public:
    // Takes the job's state when it has no changes; forgets it otherwise.
    void Take(TJobSet* job);
    // After a rebuild: the job is unchanged again when nothing differs.
    void Restore(TJobSet* job) const;

private:
    static QByteArray Streamed(TJobSet& job);
    const TJobSet* fJob = nullptr;
    QByteArray fStreamed;
    QString fDesign;
};
