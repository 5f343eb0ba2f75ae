#pragma once
// Points every folder a test or fuzz target could read a user's settings
// from at a private sandbox, and Qt at the offscreen platform at 96 dpi.
#include <QDir>
#include <QFile>
#include <QString>

namespace qvtest {

inline void PointFoldersAt(const QString& root)
{
    auto setDir = [&](const char* var, const char* sub) {
        const QString dir = root + QLatin1Char('/') + QLatin1String(sub);
        QDir().mkpath(dir);
        qputenv(var, dir.toLocal8Bit());
    };
    setDir("XDG_CONFIG_HOME", "config");
    setDir("XDG_DATA_HOME", "data");
    setDir("XDG_CACHE_HOME", "cache");
    setDir("XDG_RUNTIME_DIR", "runtime");
    setDir("HOME", "home");
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_FONT_DPI", "96");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
}

} // namespace qvtest
