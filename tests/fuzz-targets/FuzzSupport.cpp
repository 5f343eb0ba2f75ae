#include "FuzzSupport.h"

#include "tests/support/Sandbox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace qvfuzz {
namespace {

// Neither is ever destroyed: Qt's windows must not be torn down by static
// destructors after libFuzzer's exit(); the folder goes at exit by path.
QTemporaryDir* g_sandbox = nullptr;
QApplication* g_app = nullptr;
std::string g_sandboxPath;
int g_argc = 1;
char g_name[] = "fuzz-target";
char* g_argv[] = {g_name, nullptr};
bool g_seedFailed = false;

} // namespace

void Start(int*, char***)
{
    // In memory where the system has such a folder: the settings store
    // syncs every write to the disk, and some readers write settings.
    const QString base = QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    g_sandbox = new QTemporaryDir(base + QStringLiteral("/qv-fuzz-XXXXXX"));
    if (!g_sandbox->isValid()) {
        std::fprintf(stderr, "fuzz: no sandbox folder\n");
        std::exit(2);
    }
    g_sandbox->setAutoRemove(false);
    const QString root = g_sandbox->path();
    g_sandboxPath = QFile::encodeName(root).toStdString();
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(g_sandboxPath, ignored);
    });
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qvtest::PointFoldersAt(root);
    // The fuzzer's own arguments are not Qt's.
    g_app = new QApplication(g_argc, g_argv);
    QApplication::setOrganizationName(QStringLiteral("QuibrelVextaneFuzz"));
    QApplication::setApplicationName(QStringLiteral("fuzz"));
}

QString Sandbox() { return g_sandbox ? g_sandbox->path() : QDir::tempPath(); }

QString WriteFile(const QString& name, const QByteArray& bytes)
{
    const QString path = Sandbox() + QLatin1Char('/') + name;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
    return path;
}

bool WritingSeeds() { return !qEnvironmentVariableIsEmpty("QV_FUZZ_WRITE_SEEDS"); }

void WriteSeed(const QString& name, const QByteArray& bytes)
{
    const QString dir = qEnvironmentVariable("QV_FUZZ_WRITE_SEEDS");
    QDir().mkpath(dir);
    QFile f(dir + QLatin1Char('/') + name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "fuzz: cannot write seed %s\n", qPrintable(f.fileName()));
        g_seedFailed = true;
    }
}

void SeedsDone()
{
    std::fflush(stderr);
    std::exit(g_seedFailed ? 1 : 0);
}

} // namespace qvfuzz
