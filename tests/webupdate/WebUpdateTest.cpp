// The software update check against the stand-in service: the pending
// list in the settings, the query and its merge, downloads with bounded
// repeats, and the whole check.
#include "platform/rtl/DateTime.h"
#include "tests/webupdate/WebUpdateFixture.h"
#include "webupdate/ConWebUpdate.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QThread>

namespace {

// Drives TWebUpdate inside the test process. Tests seed the stored state through the settings, let
// the object work against the service, then compare its list as text along with the files, the
// settings and the service's log.
class SoftwareUpdate : public WebUpdateFixture {
protected:
    // Short pauses between attempts.
    void quick(TWebUpdate& t, const char* base = "https")
    {
        prepare(t, base);
        TRetryPolicy p;
        p.FirstDelayMs = 10;
        p.MaxDelayMs = 40;
        p.MaxFruitlessAttempts = 3;
        p.QueryTimeoutMs = 3000;
        t.SetRetryPolicy(p);
    }
    // A pending software entry in the settings, with its file.
    void pend(const QList<std::tuple<QString, QString, qint64, qint64>>& entries)
    {
        int n = 0;
        for (const auto& [name, version, size, received] : entries) {
            auto e = TUpdateObject::CreateTyped(0, QStringLiteral("update:%1:abc:%2:%3").arg(size).arg(version, name));
            ASSERT_TRUE(e);
            // Numbers start at 1 and are set before SaveState, since the stored keys carry them:
            // two entries become update1 and update2.
            e->SetIdx(++n);
            e->SetReceived(received);
            e->SaveState();
            // The file gets exactly as many bytes as the entry claims, 400 for an entry at 400 of
            // 1000, so the saved count and the partial file agree.
            ASSERT_TRUE(writeFile(e->FullName(), QByteArray(received, 'p')));
        }
        // The count must match the numbered keys just written. An empty list stores 0, which also
        // hides entries left by an earlier case.
        WriteRegString(0, QStringLiteral("WebUpdate"), QStringLiteral("WebUpdDownCount"), QString::number(n));
    }
    static QStringList listOf(const TWebUpdate& t)
    {
        QStringList out;
        for (const auto& e : t.Entries())
            out << QStringLiteral("%1 %2 %3/%4 #%5")
                       .arg(e->FileName(), e->IDCode())
                       .arg(e->Received())
                       .arg(e->Size())
                       .arg(e->Idx());
        return out;
    }
    // Asks for the download folder at each call, so it follows a test that switches folders
    // between cases.
    static QString pendingFile(const QString& name) { return TUpdateObject::DownloadFolder() + QLatin1Char('/') + name; }
    // Counts what the service has logged since its last Reset, so a test that loops over cases
    // must reset the service before each count.
    int requests(const char* script) { return int(server->Requests(QLatin1String(script)).size()); }
};

TEST_F(SoftwareUpdate, TheQueryMergesTheAnswerIntoThePendingList)
{
    struct Case {
        const char* name;
        QList<std::tuple<QString, QString, qint64, qint64>> pending;
        const char* reply;
        // True when a good answer leaves something to download. The error case expects false
        // although its pending entry stays in the list, so the result can't be read from the list
        // alone.
        bool result;
        QStringList list;
        QStringList gone; // files deleted
        // Null means that the case has no expected log line, and the check is skipped.
        const char* line = nullptr;
    } cases[] = {
        {"a newer line", {}, "update:1000:abc:5.2.1.31:Setup.run\r\nend\r\n", true, {"Setup.run 5.2.1.31 0/1000 #1"}, {}},
        {"the same pending file goes on",
         {{"Setup.run", "5.2.1.31", 1000, 400}},
         "update:1000:abc:5.2.1.31:Setup.run\r\nend\r\n",
         true,
         {"Setup.run 5.2.1.31 400/1000 #1"},
         {}},
        {"a newer version replaces only its own entry",
         {{"Setup.run", "5.2.1.31", 1000, 400}, {"Extra.run", "5.2.1.31", 10, 3}},
         "update:1200:abc:5.2.1.32:Setup.run\r\nEND\r\n",
         true,
         {"Extra.run 5.2.1.31 3/10 #2", "Setup.run 5.2.1.32 0/1200 #2"},
         {}},
        {"the running version is cancelled", {}, "update:1000:abc:5.2.1.30:Old.run\r\nend\r\n", false, {}, {"Old.run"},
         "-> Cancelling download of Item: Software update, File=Old.run, Version=5.2.1.30, Size=1000"},
        {"an error answer", {{"Setup.run", "5.2.1.31", 1000, 400}}, "ERROR no updates today\r\nupdate:1:abc:9.9.9.9:X.run\r\n",
         false, {"Setup.run 5.2.1.31 400/1000 #1"}, {}},
        {"bad lines are skipped",
         {},
         "news:1:abc:5.2.1.31:a.mp4:https://x\r\nupdate:1:abc:5.2.1.31:../../Evil.run\r\n\r\n\r\n"
         "update:5:abc:5.2.1.31:Good.run\r\nend\r\nupdate:1:abc:9.9.9.9:After.run\r\n",
         true,
         {"Good.run 5.2.1.31 0/5 #1"},
         {},
         "TWebUpdate/0: >< Line skipped: "},
        {"no end line", {}, "update:5:abc:5.2.1.31:Good.run", true, {"Good.run 5.2.1.31 0/5 #1"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a folder of its own, named by the hash of its title, so files of one case
        // can't be found by the next.
        TUpdateObject::SetDownloadFolder(root.path() + QStringLiteral("/dl-") + QString::number(qHash(QLatin1String(c.name))));
        WriteRegString(0, QStringLiteral("WebUpdate"), QStringLiteral("WebUpdDownCount"), QStringLiteral("0"));
        pend(c.pending);
        // The file is there in every case, so the cancelled entry has something to delete and its
        // absence afterwards proves the deletion.
        ASSERT_TRUE(writeFile(pendingFile(QStringLiteral("Old.run")), "old"));
        const QString outside = root.path() + QStringLiteral("/Evil.run");
        ASSERT_TRUE(writeFile(outside, "keep"));
        ASSERT_TRUE(server->SetInventory(c.reply));
        // The log is shared by all cases. Without this, a line from an earlier case could satisfy
        // the check of a later one.
        log.clear();
        TWebUpdate t;
        quick(t);
        t.SetVer(QStringLiteral("5.2.1.30"));
        EXPECT_EQ(t.Query(), c.result);
        QStringList list = listOf(t);
        EXPECT_EQ(list, c.list);
        for (const QString& g : c.gone)
            EXPECT_FALSE(QFileInfo::exists(pendingFile(g))) << g.toStdString();
        EXPECT_EQ(readAll(outside), QByteArray("keep"));
        if (c.line) {
            EXPECT_TRUE(logHas(QLatin1String(c.line))) << logText().toStdString();
        }
    }
    // The service is not reset between the cases, so its log holds the queries of all of them, and
    // last() picks the newest.
    const QJsonObject query = server->Requests(QStringLiteral("SoftwareUpdateQuery.php")).last().toObject();
    EXPECT_EQ(query.value(QStringLiteral("query")).toObject().value(QStringLiteral("currentversion")),
              QStringLiteral("5.2.1.30"));
    EXPECT_EQ(query.value(QStringLiteral("query")).toObject().value(QStringLiteral("version")),
              QStringLiteral("Quibrel Vextane"));
}

TEST_F(SoftwareUpdate, AQueryWithoutAnswerOrThatNeverEndsFails)
{
    ASSERT_TRUE(server->SetFaults(R"([{"kind":"fail","status":503,"script":"query"}])"));
    {
        TWebUpdate t;
        quick(t);
        EXPECT_FALSE(t.Query());
        EXPECT_EQ(t.QueryStatus(), 503);
    }
    ASSERT_TRUE(server->SetInventory("update:5:abc:9.2.1.31:Good.run\r\nend\r\n"));
    // The stall of 5 seconds is longer than the 4 seconds allowed below, so the test can pass only
    // if the client gives up by itself.
    ASSERT_TRUE(server->SetFaults(R"([{"kind":"stall","at":10,"seconds":5,"script":"query"}])"));
    TWebUpdate t;
    quick(t);
    // Changes one field of the policy that quick set and keeps the rest. At 300 ms the limit for
    // the whole query runs out before the 500 ms block time-out from prepare.
    TRetryPolicy p = t.RetryPolicy();
    p.QueryTimeoutMs = 300;
    t.SetRetryPolicy(p);
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(t.Query());
    EXPECT_LT(timer.elapsed(), 4000);
    EXPECT_TRUE(logHas(QStringLiteral(">< The update query did not complete in time")));
    // Whatever part of the answer had arrived is dropped. This differs from an answer that is
    // complete but lacks its end line, which is accepted.
    EXPECT_EQ(t.FileCount(), 0);
}

TEST_F(SoftwareUpdate, PendingListRoundTripAndPruning)
{
    pend({{"Setup.run", "5.2.1.31", 1000, 400}, {"Older.run", "5.2.1.29", 10, 10}, {"Same.run", "5.2.1.30", 10, 2}});
    // This key lies under the same parent as the pending entries, so a pruning that cleared the
    // whole parent would lose it.
    WriteRegString(0, QStringLiteral("WebUpdate\\") + TUpdateObject::NewsKeyName(QStringLiteral("Tips.mp4")),
                   QStringLiteral("Duration"), QStringLiteral("7"));
    TWebUpdate t;
    t.SetVer(QStringLiteral("5.2.1.30"));
    t.PrunePending();
    EXPECT_EQ(listOf(t), QStringList{"Setup.run 5.2.1.31 400/1000 #1"});
    EXPECT_FALSE(QFileInfo::exists(pendingFile(QStringLiteral("Older.run"))));
    EXPECT_FALSE(QFileInfo::exists(pendingFile(QStringLiteral("Same.run"))));
    EXPECT_TRUE(QFileInfo::exists(pendingFile(QStringLiteral("Setup.run"))));
    EXPECT_EQ(ReadRegInteger(0, QStringLiteral("WebUpdate"), QStringLiteral("WebUpdDownCount"), -1), 1);
    QString v;
    // Lowering the count is not enough: the keys of removed entries must go too.
    EXPECT_FALSE(ReadRegString(0, QStringLiteral("WebUpdate\\update2"), QStringLiteral("Mode"), v));
    EXPECT_EQ(ReadRegString(0, QStringLiteral("WebUpdate\\") + TUpdateObject::NewsKeyName(QStringLiteral("Tips.mp4")),
                            QStringLiteral("Duration")),
              QStringLiteral("7"))
        << "the news videos' keys stay";

    // A second object starts from the settings alone, so it shows that the first one stored the
    // pruned list and did not just hold it in memory.
    TWebUpdate again;
    again.SetVer(QStringLiteral("5.2.1.30"));
    again.LoadPending();
    ASSERT_EQ(again.FileCount(), 1);
    EXPECT_TRUE(again.getObj(0)->Equals(t.getObj(0)));
    EXPECT_EQ(again.getObj(0)->Received(), 400);
    // An index past the end gives null, so callers can test the result instead of the count.
    EXPECT_EQ(again.getObj(1), nullptr);
    // Running the new version, the old pending download goes with its file.
    again.SetVer(QStringLiteral("5.2.1.31"));
    again.PrunePending();
    EXPECT_EQ(again.FileCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(pendingFile(QStringLiteral("Setup.run"))));
}

TEST_F(SoftwareUpdate, DownloadsGiveUpAfterFiveFailedHeadersOrFruitlessRepeats)
{
    const QByteArray content = makeServedFile(QStringLiteral("Setup.run"), 100000);
    auto entry = TUpdateObject::CreateTyped(0, QStringLiteral("update:100000:%1:5.2.1.31:Setup.run").arg(md5Hex(content)));
    struct Case {
        const char* faults;
        // A failed header counts against a limit of five, which quick does not change. Answers
        // that start well but bring no good data stop at the three fruitless attempts. Each fault
        // is set for nine times, so it outlasts both limits.
        int requests;
        const char* line;
    } cases[] = {
        {R"([{"kind":"fail","status":500,"times":9}])", 5, nullptr},
        {R"([{"kind":"corrupt","chunk":0,"times":9}])", 3, ">< Giving up on Setup.run after 3 attempts without progress"},
        {R"([{"kind":"flip","at":5,"times":9}])", 3, ">< Giving up on Setup.run after 3 attempts without progress"},
    };
    for (const Case& c : cases) {
        // Empties the request log, without which the second case would count 5 + 3 requests
        // instead of 3.
        ASSERT_TRUE(server->Reset());
        ASSERT_TRUE(server->SetFaults(c.faults));
        log.clear();
        TWebUpdate t;
        quick(t);
        t.SetUpdateObject(*entry);
        EXPECT_FALSE(t.Download()) << c.faults;
        EXPECT_FALSE(t.DLAvailable());
        EXPECT_EQ(requests("SoftwareDownloadFile.php"), c.requests) << c.faults;
        if (c.line) {
            EXPECT_TRUE(logHas(QLatin1String(c.line))) << logText().toStdString();
        }
    }
}

TEST_F(SoftwareUpdate, ADownloadResumesAfterEachBreakUntilComplete)
{
    const QByteArray content = makeServedFile(QStringLiteral("Setup.run"), 200000);
    // A cut in the first answer, a corrupt chunk in the second, a cut
    // before the first whole chunk of the third.
    ASSERT_TRUE(server->SetFaults(R"([{"kind":"cut","at":40000},{"kind":"corrupt","chunk":1,"after":1},)"
                                  R"({"kind":"cut","at":30000,"after":2}])"));
    auto entry = TUpdateObject::CreateTyped(0, QStringLiteral("update:200000:%1:5.2.1.31:Setup.run").arg(md5Hex(content)));
    TWebUpdate t;
    quick(t);
    t.SetUpdateObject(*entry);
    // Only one of the planned attempts brings no progress, which stays under the limit of three,
    // so the download must not give up.
    EXPECT_TRUE(t.Download()) << logText().toStdString();
    EXPECT_EQ(t.DownloadedFile(), entry->FullName());
    EXPECT_EQ(readAll(entry->FullName()), content);
    QList<qint64> offsets;
    for (const QJsonValue& v : server->Requests(QStringLiteral("SoftwareDownloadFile.php")))
        offsets << qint64(v.toObject().value(QStringLiteral("byteoffset")).toDouble());
    // Each attempt resumes at the last good chunk: 0, then 32768 after the
    // cut, 65536 after the corrupt chunk and again after the last cut. A
    // loaded machine may add an attempt (a time-out), never a step back.
    ASSERT_GE(offsets.size(), 4);
    EXPECT_LE(offsets.size(), 6);
    // Only the first three offsets are compared exactly, because an extra time-out may repeat a
    // later one.
    EXPECT_EQ(offsets.mid(0, 3), (QList<qint64>{0, 32768, 65536}));
    for (qsizetype i = 1; i < offsets.size(); ++i) {
        EXPECT_GE(offsets[i], offsets[i - 1]) << i;
        // A resume point lies on a chunk boundary. The short last chunk, 3392 bytes after six
        // whole ones, never becomes one, as it completes the file.
        EXPECT_EQ(offsets[i] % 32768, 0) << i;
    }
}

TEST_F(SoftwareUpdate, TheWholeCheckDownloadsEveryListedFileAndMarksTheUpdateReady)
{
    // Different seeds give the two files different bytes, so a mix-up between them would show.
    // Setup.run takes three chunks, while Tools.run is smaller than one.
    const QByteArray a = makeServedFile(QStringLiteral("Setup.run"), 90000, 3);
    const QByteArray b = makeServedFile(QStringLiteral("Tools.run"), 5000, 4);
    ASSERT_TRUE(server->SetInventory(QStringLiteral("update:90000:%1:5.2.1.31:Setup.run\r\n"
                                                    "update:5000:%2:5.2.1.31:Tools.run\r\nend\r\n")
                                         .arg(md5Hex(a), md5Hex(b))
                                         .toLatin1()));
    {
        const char* base = "https";
        SCOPED_TRACE(base);
        TUpdateObject::SetDownloadFolder(root.path() + QStringLiteral("/dl-") + QLatin1String(base));
        WriteRegString(0, QStringLiteral("WebUpdate"), QStringLiteral("WebUpdDownCount"), QStringLiteral("0"));
        TWebUpdate t;
        quick(t, base);
        t.SetVer(QStringLiteral("5.2.1.30"));
        QList<TWebUpdateDoing> phases;
        t.SetOnProgress([&](TUpdateObject*) {
            // Progress is reported many times within a phase, so a phase is noted only when it
            // changes. A return to the query after a download would add a third item.
            if (phases.isEmpty() || phases.last() != t.Doing())
                phases << t.Doing();
        });
        EXPECT_TRUE(t.Execute()) << logText().toStdString();
        EXPECT_EQ(phases, (QList<TWebUpdateDoing>{updQuery, updDownload}));
        EXPECT_EQ(t.Doing(), updIdle);
        EXPECT_EQ(listOf(t), (QStringList{"Setup.run 5.2.1.31 90000/90000 #1", "Tools.run 5.2.1.31 5000/5000 #2"}));
        EXPECT_EQ(readAll(t.getObj(0)->FullName()), a);
        EXPECT_EQ(readAll(t.getObj(1)->FullName()), b);
        EXPECT_EQ(ReadRegString(0, QStringLiteral("WebUpdate"), QStringLiteral("WebUpdReadyAndWaiting")), QStringLiteral("1"));
        EXPECT_EQ(ReadRegString(0, QStringLiteral("WebUpdate"), QStringLiteral("WebUpdLastCheck")),
                  QString::number(int(plat::Date())));
        // The second entry is stored under its own number with its full size, so finishing one
        // file does not overwrite the state of the other.
        EXPECT_EQ(ReadRegString(0, QStringLiteral("WebUpdate\\update2"), QStringLiteral("Received")), QStringLiteral("5000"));
    }
}

TEST_F(SoftwareUpdate, AStopRequestEndsTheWholeCheck)
{
    const QByteArray a = makeServedFile(QStringLiteral("Setup.run"), 90000, 3);
    // Both lines share one check value, but only Setup.run exists on the service. Second.run needs
    // no content, as it must never be requested.
    ASSERT_TRUE(server->SetInventory(QStringLiteral("update:90000:%1:5.2.1.31:Setup.run\r\n"
                                                    "update:90000:%1:5.2.1.31:Second.run\r\nend\r\n")
                                         .arg(md5Hex(a))
                                         .toLatin1()));
    TWebUpdate t;
    quick(t);
    t.SetVer(QStringLiteral("5.2.1.30"));
    // The owner asks to stop once the first chunk is in.
    t.SetOnProgress([&t](TUpdateObject* e) {
        // Reports may come before any data is in, with a count of 0. Stopping at one of those
        // would leave no partial chunk count to check.
        if (e->Received() > 0)
            t.SetAbort(true);
    });
    EXPECT_FALSE(t.Execute());
    EXPECT_EQ(requests("SoftwareDownloadFile.php"), 1) << "the second file is not started";
    // Just one chunk of the 90000 bytes is kept, so the stop took effect before the second was
    // stored. The settings hold the same number, which lets a later check resume there.
    EXPECT_EQ(t.getObj(0)->Received(), 32768);
    EXPECT_EQ(ReadRegString(0, QStringLiteral("WebUpdate\\update1"), QStringLiteral("Received")), QStringLiteral("32768"));
}

TEST_F(SoftwareUpdate, TheCheckRunsInAWorkerThreadAndThroughTheProxy)
{
    const QByteArray a = makeServedFile(QStringLiteral("Setup.run"), 70000, 5);
    ASSERT_TRUE(server->SetInventory(
        QStringLiteral("update:70000:%1:5.2.1.31:Setup.run\r\nend\r\n").arg(md5Hex(a)).toLatin1()));
    TConnectionSettings proxy;
    proxy.ProxyType = ptHttp;
    proxy.ProxyServer = QStringLiteral("127.0.0.1");
    proxy.ProxyPort = QString::number(server->Port("proxy"));
    ASSERT_TRUE(proxy.Save()); // every transfer starts with the stored settings
    TWebUpdate t;
    quick(t, "https");
    t.SetVer(QStringLiteral("5.2.1.30"));
    // The worker writes this variable, ok and the log. They need no lock, because the test reads
    // them only after wait() has returned.
    QThread* progressThread = nullptr;
    t.SetOnProgress([&](TUpdateObject*) { progressThread = QThread::currentThread(); });
    bool ok = false;
    QThread* worker = QThread::create([&] { ok = t.Execute(); });
    worker->start();
    worker->wait();
    EXPECT_TRUE(ok) << logText().toStdString();
    // Progress is called directly in the thread that runs Execute, so a callback must not assume
    // that it is in the owner's thread.
    EXPECT_EQ(progressThread, worker);
    // The caller owns a thread made by QThread::create. It is deleted only after the comparison
    // above, which needs its address.
    delete worker;
    EXPECT_EQ(readAll(t.getObj(0)->FullName()), a);
    int tunnels = 0;
    for (const QJsonValue& v : server->Log())
        tunnels += v.toObject().value(QStringLiteral("proxy")).toString() == QLatin1String("CONNECT");
    // Both transfers, the query and the one download, have to pass through the proxy. A single
    // tunnel would mean that one of them went around it.
    EXPECT_EQ(tunnels, 2);
}

} // namespace
