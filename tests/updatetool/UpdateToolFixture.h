#pragma once
// Orlenby Update against the stand-in update service: private settings and
// folders per test (the tool's process inherits them), the test listening
// as the caller's main window and recording the result codes it receives.
#include "foundation/PrnRec.h"
#include "foundation/ProductInfo.h"
#include "platform/ipc/LocalInstance.h"
#include "tests/webupdate/WebUpdateFixture.h"
#include "updatetool/Update.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QProcess>
#include <functional>
#include <vector>

#include <unistd.h>

class UpdateToolTest : public WebUpdateFixture {
protected:
    void SetUp() override
    {
        WebUpdateFixture::SetUp();
        regKey = ProductInfo().BaseRegKey;
        WriteRegString(0, QStringLiteral("WebUpdate"), QStringLiteral("ServiceAddress"), server->Base());
        WriteRegString(0, QStringLiteral("WebUpdate"), QStringLiteral("CAFile"), server->CAFile());
        codes.clear();
        ASSERT_TRUE(StartHandOverListener({}, [this](uint16_t code) { codes.push_back(code); }));
    }
    void TearDown() override
    {
        StopHandOverListener();
        WebUpdateFixture::TearDown();
    }

    static QString toolProgram() { return QStringLiteral(QV_BIN_DIR "/orlenby-update"); }

    // A run for the labelling program: its version, settings key and title.
    QStringList callerArgs(const QString& version = QStringLiteral("5.2.0.30")) const
    {
        return {QStringLiteral("/version=") + version, QStringLiteral("/regkey=") + regKey,
                QStringLiteral("/title=Quibrel Vextane - Advanced")};
    }

    struct Run {
        bool finished = false;
        int exit = -1;
        QByteArray err;
        qint64 ms = 0;
    };
    // Runs the tool to its end (or kills it after timeoutMs), handling the
    // result codes it sends meanwhile.
    Run run(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment(), int timeoutMs = 30000,
            const QString& program = toolProgram())
    {
        std::unique_ptr<QProcess> p = start(args, env, program);
        Run r;
        QElapsedTimer t;
        t.start();
        r.finished = waitFor([&] { return p->state() == QProcess::NotRunning; }, timeoutMs);
        r.ms = t.elapsed();
        if (!r.finished) {
            p->kill();
            p->waitForFinished(5000);
        }
        r.exit = p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1;
        r.err = p->readAllStandardError();
        pump(); // a code sent just before the end
        return r;
    }
    std::unique_ptr<QProcess> start(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment(),
                                    const QString& program = toolProgram())
    {
        auto p = std::make_unique<QProcess>();
        p->setProgram(program);
        p->setArguments(args);
        if (!env.isEmpty())
            p->setProcessEnvironment(env);
        p->start();
        EXPECT_TRUE(p->waitForStarted(10000));
        return p;
    }
    // Waits with the event loop running (the result codes arrive there).
    static bool waitFor(const std::function<bool()>& done, int timeoutMs)
    {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > timeoutMs)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            ::usleep(10000);
        }
        return true;
    }
    static void pump() { QCoreApplication::processEvents(QEventLoop::AllEvents, 50); }

    // A value of "WebUpdate" (or a key below it) as the tool left it.
    static QString setting(const QString& name, const QString& sub = QString())
    {
        plat::RegistryHive::resetAll();
        const QString key = sub.isEmpty() ? QStringLiteral("WebUpdate") : QStringLiteral("WebUpdate\\") + sub;
        return ReadRegString(0, key, name);
    }
    QString downloads() const { return root.path() + QStringLiteral("/user/Updates"); }
    QString toolLog() const
    {
        return QString::fromLatin1(readAll(root.path() + QStringLiteral("/user/Orlenby Update Error.log")));
    }
    // The update queries the service saw, by the version each reported.
    QStringList queriedVersions() const
    {
        QStringList out;
        for (const QJsonValue& v : server->Requests(QStringLiteral("SoftwareUpdateQuery.php")))
            out << v.toObject().value(QStringLiteral("query")).toObject().value(QStringLiteral("currentversion")).toString();
        return out;
    }
    // A served file of size bytes listed as the only software update.
    QByteArray offerServed(const QString& name, qint64 size)
    {
        const QByteArray content = makeServedFile(name, size);
        EXPECT_TRUE(server->SetInventory(QStringLiteral("update:%1:%2:5.2.0.31:%3\r\nend\r\n")
                                             .arg(size)
                                             .arg(md5Hex(content), name)
                                             .toLatin1()));
        return content;
    }
    // Waits until the tool ended, or until it logged text and left the
    // update waiting: its window then stays open for the user.
    bool endedOrLeftWaiting(QProcess& tool, const QString& text)
    {
        return waitFor(
            [&] {
                return tool.state() == QProcess::NotRunning
                       || (toolLog().contains(text) && setting(QStringLiteral("WebUpdReadyAndWaiting")) == QLatin1String("1"));
            },
            15000);
    }
    // An inventory of one software installer served from the service.
    void offer(const QString& name, const QByteArray& content, const QString& version = QStringLiteral("5.2.0.31"))
    {
        ASSERT_TRUE(writeFile(serverRoot->path() + QLatin1Char('/') + name, content));
        ASSERT_TRUE(server->SetInventory(QStringLiteral("update:%1:%2:%3:%4\r\nend\r\n")
                                             .arg(content.size())
                                             .arg(md5Hex(content), version, name)
                                             .toLatin1()));
    }
    // An installer that records where it ran and whether an older download
    // was still beside it.
    QByteArray installerScript() const
    {
        return QByteArray("#!/bin/sh\nif [ -e Old.run ]; then echo old-present; else echo old-gone; fi > '") + marker().toLocal8Bit()
               + "'\necho \"ran in $(pwd)\" >> '" + marker().toLocal8Bit() + "'\n";
    }
    QString marker() const { return root.path() + QStringLiteral("/installer-ran.txt"); }
    // A complete download waiting as pending entry n, as a download run
    // leaves it.
    void pendingDownload(int n, const QString& name, const QByteArray& content, const QString& version)
    {
        ASSERT_TRUE(writeFile(downloads() + QLatin1Char('/') + name, content));
        auto e = TUpdateObject::CreateTyped(
            0, QStringLiteral("update:%1:%2:%3:%4").arg(content.size()).arg(md5Hex(content), version, name));
        ASSERT_TRUE(e);
        e->SetIdx(n);
        e->SetReceived(content.size());
        e->SaveState();
        WriteRegString(0, QStringLiteral("WebUpdate"), QStringLiteral("WebUpdDownCount"), QString::number(n));
        WriteRegString(0, QStringLiteral("WebUpdate"), QStringLiteral("WebUpdReadyAndWaiting"), QStringLiteral("1"));
    }

    QString regKey;
    std::vector<uint16_t> codes;
};
