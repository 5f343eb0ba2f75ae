#pragma once
// Runs a python3 script given as text, for the benchmarks that write their
// inputs with, and measure against, a python peer.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdio>

// False (and python's error on stderr) when the script fails; out takes its
// trimmed standard output.
inline bool RunPython(const char* script, const QStringList& args, QString* out = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + args);
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        std::fprintf(stderr, "python3 failed: %s\n", p.readAllStandardError().constData());
        return false;
    }
    if (out)
        *out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    return true;
}
