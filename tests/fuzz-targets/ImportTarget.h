#pragma once
// Set-up shared by the import targets (workbooks, CSV, import macros).
#include "FuzzSupport.h"

#include "foundation/ui/Confirm.h"
#include "foundation/FoundationClasses.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace qvfuzz {

inline void StartImport(int* argc, char*** argv)
{
    Start(argc, argv);
    registerFoundationClasses();
    SetDialogAutomation([](TfrmConfirm& d) { return DefaultButtonResult(d); });
}

// Runs a writer program of the tests; false when it failed.
inline bool RunWriter(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    return p.waitForFinished(180000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

inline QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace qvfuzz
