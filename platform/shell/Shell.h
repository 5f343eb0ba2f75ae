#pragma once
// Starting other programs and opening documents. Arguments always travel as
// a list to the program itself; nothing is ever given to a shell to parse.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace plat {

struct ProcessResult {
    bool Started = false;
    bool Finished = false; // ended within the wait
    int ExitCode = -1;
    QString Error;         // why it did not start or finish
};

// Starts folder/program (program alone when folder is empty) with the
// folder as working folder and waits up to waitMs (-1: no limit) for it to
// end. A program that outlives the wait keeps running. With whileWaiting,
// the wait goes in steps of 20 ms and calls it after each (a window that
// keeps its events flowing).
ProcessResult RunProgramAndWait(const QString& folder, const QString& program, const QStringList& arguments,
                                int waitMs, const std::function<void()>& whileWaiting = {});

// Starts a program without waiting; returns its process id, or 0 on failure.
int64_t StartProgram(const QString& folder, const QString& program, const QStringList& arguments);

// Opens a file with the desktop's default application, or an address of an
// allowed kind (http, https, mailto). False for anything else or when the
// desktop refuses.
bool OpenDocument(const QString& pathOrUrl);
// Whether OpenDocument would accept the text (scheme and form only).
bool IsOpenableDocument(const QString& pathOrUrl);

// For tests and tools: replaces the desktop opener (the call is recorded
// instead of starting an application). Empty restores the desktop's.
using DocumentOpener = bool (*)(const QString& url);
void SetDocumentOpener(DocumentOpener opener);

} // namespace plat
