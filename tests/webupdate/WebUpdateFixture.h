#pragma once
// Private settings, folders and one stand-in update service per test
// suite; transfers with short waits and a log that the test reads.
#include "foundation/ProductInfo.h"
#include "foundation/regutils.h"
#include "platform/registry/Registry.h"
#include "tests/webupdate/server/TestUpdateServer.h"
#include "webupdate/ConDataTransfer.h"
#include "webupdate/UpdateObj.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStorageInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

// QString in failure messages (one definition when the shell's tests, which
// have their own, include this fixture).
#ifndef QV_TEST_PRINT_QSTRING
#define QV_TEST_PRINT_QSTRING
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
#endif

// Private settings and folders of one test.
class WebUpdateSandbox : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        for (const char* sub : {"registry", "shared", "user", "program"})
            QDir().mkpath(root.path() + QLatin1Char('/') + QLatin1String(sub));
        qputenv("QV_REGISTRY_DIR", (root.path() + "/registry").toLocal8Bit());
        qputenv("QV_SHARED_DATA_DIR", (root.path() + "/shared").toLocal8Bit());
        qputenv("QV_USER_DIR", (root.path() + "/user").toLocal8Bit());
        qputenv("QV_DATA_DIR", (root.path() + "/program").toLocal8Bit());
        qunsetenv("http_proxy");
        plat::RegistryHive::resetAll();
        ResetDataFolderCache();
        TUpdateObject::SetDownloadFolder(QString());
        // The program these tests stand for is 5.2.1.30: the served 5.2.1.31
        // entries are newer, 5.2.1.29 older.
        m_programVersion = ProductInfo().FileVersion;
        ProductInfo().FileVersion = QStringLiteral("5.2.1.30");
    }
    void TearDown() override
    {
        ProductInfo().FileVersion = m_programVersion;
        qunsetenv("QV_REGISTRY_DIR");
        qunsetenv("QV_SHARED_DATA_DIR");
        qunsetenv("QV_USER_DIR");
        qunsetenv("QV_DATA_DIR");
        plat::RegistryHive::resetAll();
        ResetDataFolderCache();
    }

    bool logHas(const QString& text) const
    {
        for (const QString& l : log)
            if (l.contains(text))
                return true;
        return false;
    }
    QString logText() const { return log.join(QLatin1Char('\n')); }
    static QByteArray readAll(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static bool writeFile(const QString& path, const QByteArray& data)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
    }
    static QString md5Hex(const QByteArray& data)
    {
        return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
    }

    QTemporaryDir root;
    QStringList log;
    QString m_programVersion;
};

// A sandbox with the stand-in update service, one per test suite.
class WebUpdateFixture : public WebUpdateSandbox {
protected:
    // Memory-backed when there is room: large test files then never make
    // the settings' writes wait for the disk.
    static QString scratchTemplate(qint64 need = 512ll << 20)
    {
        const QStorageInfo shm(QStringLiteral("/dev/shm"));
        if (shm.isValid() && shm.isReady() && shm.bytesAvailable() > need)
            return QStringLiteral("/dev/shm/qv-webupdate-XXXXXX");
        return QDir::tempPath() + QStringLiteral("/qv-webupdate-XXXXXX");
    }
    static void SetUpTestSuite()
    {
        serverRoot = std::make_unique<QTemporaryDir>(scratchTemplate());
        server = std::make_unique<qvtest::TestUpdateServer>();
        ASSERT_TRUE(server->Start(serverRoot->path())) << "the stand-in update service did not start";
    }
    static void TearDownTestSuite()
    {
        server.reset();
        serverRoot.reset();
    }
    void SetUp() override
    {
        WebUpdateSandbox::SetUp();
        ASSERT_TRUE(server->Running());
        ASSERT_TRUE(server->Reset());
    }

    // Short waits, the log kept, everything logged.
    void prepare(TDataTransfer& t, const char* base = "https")
    {
        TTransferTimeouts to;
        to.HeaderMs = 4000;
        to.BlockMs = 500;
        to.ClientMs = 4000;
        t.SetTimeouts(to);
        t.SetServerText(server->Base(base));
        t.SetCAFile(server->CAFile());
        t.SetDebugLevel(TraceEverything);
        t.SetLogger([this](const QString& line, bool) { log << line; });
    }

    // A file of the service: size bytes made of a few random 32 KiB blocks
    // in a scrambled order (the service's pure-Python check values are
    // remembered per block, which keeps large files quick).
    static QByteArray makeServedFile(const QString& name, qint64 size, quint32 seed = 1)
    {
        QRandomGenerator rng(seed);
        constexpr int kBlock = 32768;
        QList<QByteArray> blocks;
        for (int i = 0; i < 16; ++i) {
            QByteArray b(kBlock, Qt::Uninitialized);
            rng.fillRange(reinterpret_cast<quint32*>(b.data()), kBlock / 4);
            blocks << b;
        }
        QByteArray content;
        content.reserve(size);
        while (content.size() < size)
            content += blocks[rng.bounded(16)].left(size - content.size());
        QFile f(serverRoot->path() + QLatin1Char('/') + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return content;
    }
    static inline std::unique_ptr<QTemporaryDir> serverRoot;
    static inline std::unique_ptr<qvtest::TestUpdateServer> server;
};
