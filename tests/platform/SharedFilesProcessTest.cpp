// Two processes writing the same registry and INI files at once: each
// write re-reads the file under its lock, so neither loses the other's values.
#include "platform/ini/IniFile.h"
#include "platform/registry/Registry.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

using namespace plat;

namespace {

// Values per process and per store, so each store must end with 2 * 40 = 80 names.
constexpr int kWrites = 40;

// The who prefix keeps the two processes' names apart (child0, parent0). A failed ASSERT returns
// from this function only; the caller carries on.
void writeMany(const QString& dir, const QString& who)
{
    RegistryHive* hive = RegistryHive::forRoot(HKEY_CURRENT_USER);
    ASSERT_NE(hive, nullptr);
    hive->createKey("Shared");
    for (int i = 0; i < kWrites; ++i) {
        ASSERT_EQ(hive->setValue("Shared", who + QString::number(i), RegValue{REG_DWORD, RegDWordData(uint32_t(i))}),
                  ERROR_SUCCESS);
        ASSERT_TRUE(IniFile::update(dir + "/shared.ini", [&](IniFile& f) {
            f.writeString("S", who + QString::number(i), QString::number(i));
        }));
    }
}

} // namespace

// The second process of the test below.
QV_CHILD_ENTRY(SharedFilesWriter, "SharedFilesChild.Writer")
{
    const QString dir = qEnvironmentVariable("QV_SHARED_FILES_CHILD");
    // Without the variable there is no directory to share; 2 keeps this case apart from the 1 for
    // failed writes.
    if (dir.isEmpty())
        return 2;
    qputenv("QV_REGISTRY_DIR", dir.toLocal8Bit());
    // The reset comes after the variable is set and before writeMany fetches its hive, so the
    // writes go to the shared directory.
    RegistryHive::resetAll();
    writeMany(dir, "child");
    // Picks up failures inside writeMany, which the parent sees only through this exit code.
    return ::testing::Test::HasFailure() ? 1 : 0;
}

TEST(SharedFiles, TwoProcessesKeepEachOthersValues)
{
    QTemporaryDir dir;
    qputenv("QV_REGISTRY_DIR", dir.path().toLocal8Bit());
    RegistryHive::resetAll();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QV_SHARED_FILES_CHILD", dir.path());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), qvtest::ChildArguments("SharedFilesChild.Writer"));
    ASSERT_TRUE(child.waitForStarted());
    // Start once the child writes, so that the two really overlap.
    RegistryHive* hive = RegistryHive::forRoot(HKEY_CURRENT_USER);
    RegValue first;
    // Polls for the child's first value, at most 3000 times with 10 ms pauses, about 30 s.
    for (int i = 0; i < 3000 && hive->queryValue("Shared", "child0", first) != ERROR_SUCCESS; ++i)
        QThread::msleep(10);
    writeMany(dir.path(), "parent");
    ASSERT_TRUE(child.waitForFinished(120000));
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();

    QStringList names;
    // Asked through the parent's hive, which must list the child's values as well as its own.
    ASSERT_EQ(hive->valueNames("Shared", names), ERROR_SUCCESS);
    EXPECT_EQ(names.size(), 2 * kWrites);
    IniFile ini(dir.path() + "/shared.ini");
    EXPECT_EQ(ini.names("S").size(), 2 * kWrites);
    // Later tests in this process must not go on using the temporary directory, which is removed
    // when dir goes out of scope.
    qunsetenv("QV_REGISTRY_DIR");
    RegistryHive::resetAll();
}
