// What the real program loads up to its main window's first showing, as the
// dynamic loader itself reports it: the spooler's and the XLS and XLSX
// readers' libraries, and the many libraries they bring, wait for their
// first use.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The shared objects the loader mapped, by file name, from its "files" log.
QStringList loadedObjects(const QString& logFolder)
{
    QStringList names;
    const QRegularExpression mapped(QStringLiteral("file=(\\S+) \\[0\\];  generating link map"));
    for (const QString& log : QDir(logFolder).entryList({QStringLiteral("ld.*")}, QDir::Files)) {
        QFile f(logFolder + QLatin1Char('/') + log);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : f.readAll().split('\n')) {
            const QRegularExpressionMatch m = mapped.match(QString::fromLocal8Bit(line));
            if (m.hasMatch())
                names << m.captured(1).section(QLatin1Char('/'), -1);
        }
    }
    return names;
}

} // namespace

TEST(StartUpLibraries, FirstShowingLoadsNoSpoolerOrXlsLibraries)
{
    QTemporaryDir logs;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QV_REPORT_FIRST_SHOW"), QStringLiteral("1"));
    env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    env.insert(QStringLiteral("LD_DEBUG_OUTPUT"), logs.filePath(QStringLiteral("ld")));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(QV_BIN_DIR "/quibrel-vextane"), {QStringLiteral("-NOSPLASH+")});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_TRUE(p.readAllStandardOutput().contains("first-show")) << p.readAllStandardError().toStdString();

    const QStringList loaded = loadedObjects(logs.path());
    ASSERT_TRUE(loaded.contains(QStringLiteral("libQt6Widgets.so.6"))) << loaded.join(' ').toStdString();
    for (const char* lib : {"libcups.so", "libgsf-1.so", "libgnutls.so", "libavahi-client.so", "libgio-2.0.so",
                            "libxml2.so", "libzip.so", "libbz2.so"}) {
        SCOPED_TRACE(lib);
        EXPECT_FALSE(loaded.indexOf(QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(
                                                           QLatin1String(lib)))) >= 0)
            << loaded.join(' ').toStdString();
    }
}
