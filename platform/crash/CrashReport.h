#pragma once
// The crash reporter: on a fatal signal (SIGSEGV, SIGABRT, SIGBUS, SIGFPE,
// SIGILL) a report file is written with async-signal-safe calls only, then
// the signal's default action ends the process (core dump included). The
// report's fields are formatted beforehand on the GUI thread: the handler
// copies bytes and formats nothing but the signal's name and the time.
#include <QByteArray>
#include <QString>

namespace plat {

// Installs the handlers; the report goes to reportFile (its folder must
// exist). False when the name does not fit the handler's buffer.
bool InstallCrashHandler(const QString& reportFile);
// Puts the previous handlers back.
void RemoveCrashHandler();
// The text written after the report's first lines, usually "name: value"
// lines; GUI thread. Longer text is cut at the buffer's size (16 KiB).
void SetCrashReportText(const QByteArray& text);

// A report left by an earlier run: renamed to "<base> <date time>.<ext>"
// beside it, so that it is told once, and that name returned; empty when
// there is none.
QString TakeCrashReport(const QString& reportFile);

} // namespace plat
