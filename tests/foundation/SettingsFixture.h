#pragma once
// Each test gets empty registry files, shared data folder and per-user
// folder of its own, so that tests never see each other's settings even
// when the whole suite runs in one process.
#include "foundation/ErrorLogHost.h"
#include "foundation/FieldDefs.h"
#include "foundation/regutils.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/FormatSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <ostream>

// Readable QString values in failure messages (one definition whichever
// suite's support header comes first).
#ifndef QV_TEST_QSTRING_PRINTTO
#define QV_TEST_QSTRING_PRINTTO
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
#endif

// Takes the plain message a failing error log shows (OnPlain, by default
// kept in a list); everything else goes on to the host installed before.
class PlainMessageRecorder : public IErrorLogHost {
public:
    std::function<void(const QString&)> OnPlain;
    void Install() { FNext = InstallErrorLogHost(this); }
    void Uninstall() { InstallErrorLogHost(FNext); }
    void LogFileFailed(const TUserMessage& m) override { OnPlain(m.Prompt); }
    void ShowLoggedError(const TUserMessage& m) override { next().ShowLoggedError(m); }
    void DumpFileFailed(const TUserMessage& m) override { next().DumpFileFailed(m); }
    void ShowProfile(const TUserMessage& m) override { next().ShowProfile(m); }

private:
    IErrorLogHost& next() { return FNext ? *FNext : ErrorLogHost(); }
    IErrorLogHost* FNext = nullptr;
};

class SettingsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        qputenv("QV_REGISTRY_DIR", (root.path() + "/registry").toLocal8Bit());
        qputenv("QV_SHARED_DATA_DIR", (root.path() + "/shared").toLocal8Bit());
        qputenv("QV_USER_DIR", (root.path() + "/user").toLocal8Bit());
        plat::RegistryHive::resetAll();
        ResetDataFolderCache();
        plat::ResetDefaultFormatSettings();
        plainRecorder.OnPlain = [this](const QString& text) { plainMessages << text; };
        plainRecorder.Install();
    }
    void TearDown() override
    {
        plainRecorder.Uninstall();
        qunsetenv("QV_REGISTRY_DIR");
        qunsetenv("QV_SHARED_DATA_DIR");
        qunsetenv("QV_USER_DIR");
        plat::RegistryHive::resetAll();
        ResetDataFolderCache();
    }
    static QByteArray readFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString errorLog() const { return QString::fromLatin1(readFile(root.path() + "/user/Error.log")); }

    QTemporaryDir root;
    QStringList plainMessages;
    PlainMessageRecorder plainRecorder;
};
