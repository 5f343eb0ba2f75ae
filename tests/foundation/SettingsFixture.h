#pragma once
// Each test gets empty registry files, shared data folder and per-user
// folder of its own, so that tests never see each other's settings even
// when the whole suite runs in one process.
#include "foundation/FieldDefs.h"
#include "foundation/regutils.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/FormatSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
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
        SetPlainMessageHandler([this](const QString& text) { plainMessages << text; });
    }
    void TearDown() override
    {
        SetPlainMessageHandler(nullptr);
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
};
