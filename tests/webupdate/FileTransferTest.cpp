// The chunked download against the stand-in service: resume, chunk checks,
// the whole-file digest and the saved state.
#include "tests/webupdate/WebUpdateFixture.h"
#include "webupdate/ConWebUpdate.h"

#include <QJsonObject>
#include <QThread>
#include <cstring>

namespace {

constexpr qint64 kChunk = 32768;
// A chunk on the wire: offset, length and check value, then the data.
constexpr qint64 kWireChunk = 20 + kChunk;

class FileDownload : public WebUpdateFixture {
protected:
    // A software entry for a served file, as the query lists it.
    std::unique_ptr<TUpdateObject> listed(const QString& name, const QByteArray& content, const QString& md5 = QString())
    {
        auto e = TUpdateObject::CreateTyped(
            0, QStringLiteral("update:%1:%2:5.2.1.31:%3").arg(content.size()).arg(md5.isEmpty() ? md5Hex(content) : md5, name));
        EXPECT_TRUE(e);
        if (e)
            e->SetIdx(1);
        return e;
    }
    // One attempt: the request, its header and the chunks.
    bool attempt(TWebUpdate& t)
    {
        t.SetURL(t.DownloadAddress(*t.UpdateObject()));
        if (t.DoReadHead() > 200)
            return false;
        const bool ok = t.DoGetFile();
        t.ResetHttpClient();
        return ok;
    }
    QList<qint64> offsets()
    {
        QList<qint64> out;
        for (const QJsonValue& v : server->Requests(QStringLiteral("SoftwareDownloadFile.php")))
            out << qint64(v.toObject().value(QStringLiteral("byteoffset")).toDouble());
        return out;
    }
    static qint64 savedReceived()
    {
        return ReadRegString(0, QStringLiteral("WebUpdate\\update1"), QStringLiteral("Received")).toLongLong();
    }
};

// One fault of the service in the first answer.
struct FaultCase {
    const char* name;
    const char* faults;
    qint64 kept;      // bytes of the file after the attempt
    bool retry;
    const char* line; // in the log
};

void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << c.name;
}

// 300000 bytes: nine whole chunks and one of 5088 bytes. On the wire the
// answer starts with 2 bytes, then each chunk takes 20 + its length.
const FaultCase kFaults[] = {
    {"corrupt chunk", R"([{"kind":"corrupt","chunk":3}])", 3 * kChunk, true,
     ">< CRC32 checksum comparison failed - 32768 bytes of data not intact at offs 98304 "},
    {"wrong check value", R"([{"kind":"badcheck","chunk":0}])", 0, true, ">< CRC32 checksum comparison failed"},
    {"missing check value", R"([{"kind":"zerocheck","chunk":2}])", 2 * kChunk, true,
     ">< CRC32 checksum data not received"},
    {"chunk for another place", R"([{"kind":"offset","chunk":4}])", 4 * kChunk, true,
     ">< Offset 00028000 found - 00020000 expected"},
    {"wrong first offset", R"([{"kind":"offset","chunk":0}])", 0, true, ">< Offset 00008000 found - 00000000 expected"},
    {"no more for now", R"([{"kind":"zerolen","chunk":5}])", 5 * kChunk, false, nullptr},
    {"connection cut", R"([{"kind":"cut","at":60122}])", kChunk, true, " data bytes read - 32Kb expected"},
    {"cut inside a field", R"([{"kind":"cut","at":65584}])", 2 * kChunk, true, ">< 6 bytes read -  8 expected"},
    {"stalled", R"([{"kind":"stall","at":98384,"seconds":3}])", 3 * kChunk, true, ">< 6 bytes read -  8 expected"},
    {"corrupt file", R"([{"kind":"flip","at":1000}])", 0, true,
     ">< MD5 checksum comparison failed - downloaded file is corrupted"},
};

class DownloadFault : public FileDownload, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(DownloadFault, LeavesFileAndStateAtTheLastGoodChunkAndTheNextAttemptResumesThere)
{
    const FaultCase& c = GetParam();
    const QByteArray content = makeServedFile(QStringLiteral("Setup1.run"), 300000);
    ASSERT_TRUE(server->SetFaults(c.faults));
    {
        TWebUpdate t;
        prepare(t);
        auto e = listed(QStringLiteral("Setup1.run"), content);
        e->SaveState();
        WriteRegString(0, QStringLiteral("WebUpdate"), QStringLiteral("WebUpdDownCount"), QStringLiteral("1"));
        t.SetUpdateObject(*e);
        EXPECT_FALSE(attempt(t));
        EXPECT_EQ(t.GetRetry(), c.retry);
        EXPECT_EQ(t.UpdateObject()->Received(), c.kept);
        EXPECT_EQ(savedReceived(), c.kept);
        // After a digest failure the file is whole but counts nothing.
        if (QByteArray(c.name) != "corrupt file") {
            EXPECT_EQ(readAll(t.UpdateObject()->FullName()), content.left(c.kept));
        }
        if (c.line) {
            EXPECT_TRUE(logHas(QLatin1String(c.line))) << logText().toStdString();
        }
    }
    // The pending entry as the next check reads it back resumes at what was kept.
    {
        TWebUpdate t;
        prepare(t);
        ASSERT_EQ(t.FileCount(), 1);
        EXPECT_EQ(t.getObj(0)->Received(), c.kept);
        t.SetUpdateObject(*t.getObj(0));
        EXPECT_TRUE(attempt(t)) << logText().toStdString();
        EXPECT_EQ(readAll(t.UpdateObject()->FullName()), content);
        EXPECT_EQ(savedReceived(), content.size());
    }
    EXPECT_EQ(offsets(), (QList<qint64>{0, c.kept}));
}

INSTANTIATE_TEST_SUITE_P(Faults, DownloadFault, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<FaultCase>& info) {
                             std::string n;
                             for (const char* p = info.param.name; *p; ++p)
                                 n += std::isalnum(uchar(*p)) ? *p : '_';
                             return n;
                         });

TEST_F(FileDownload, ACompleteFileReadsNoChunkAndIsChecked)
{
    const QByteArray content = makeServedFile(QStringLiteral("Setup2.run"), 70000);
    for (const bool intact : {true, false}) {
        TWebUpdate t;
        prepare(t);
        auto e = listed(QStringLiteral("Setup2.run"), content);
        QByteArray disk = content;
        if (!intact)
            disk[100] = char(disk[100] ^ 1);
        ASSERT_TRUE(writeFile(e->FullName(), disk));
        e->SetReceived(e->Size());
        t.SetUpdateObject(*e);
        EXPECT_EQ(attempt(t), intact);
        EXPECT_EQ(t.UpdateObject()->Received(), intact ? e->Size() : 0);
    }
}

TEST_F(FileDownload, AFileThatCannotBeCreatedFailsWithoutARepeat)
{
    const QByteArray content = makeServedFile(QStringLiteral("Setup3.run"), 1000);
    TWebUpdate t;
    prepare(t);
    auto e = listed(QStringLiteral("Setup3.run"), content);
    ASSERT_TRUE(QDir().mkpath(e->FullName())); // a folder where the file should be
    t.SetUpdateObject(*e);
    EXPECT_FALSE(attempt(t));
    EXPECT_FALSE(t.GetRetry());
    EXPECT_TRUE(logHas(QStringLiteral(">< Unable to create update file ")));
}

TEST_F(FileDownload, LargeFileIn32KChunks)
{
    const QByteArray content = makeServedFile(QStringLiteral("Setup64.run"), 64ll << 20, 7);
    QTemporaryDir downloads(scratchTemplate());
    TUpdateObject::SetDownloadFolder(downloads.path());
    TWebUpdate t;
    prepare(t);
    t.SetDebugLevel(TraceNone);
    auto e = listed(QStringLiteral("Setup64.run"), content);
    t.SetUpdateObject(*e);
    // A slow start: the service sends on meanwhile, more than the input
    // buffer holds, and nothing of it may be lost.
    int progress = 0;
    t.SetOnProgress([&](TUpdateObject*) {
        if (++progress == 1)
            QThread::msleep(200);
    });
    EXPECT_TRUE(attempt(t)) << logText().toStdString();
    EXPECT_EQ(progress, 2048 + 1);
    QFile file(t.UpdateObject()->FullName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_EQ(file.size(), content.size());
    const uchar* mapped = file.map(0, file.size());
    ASSERT_TRUE(mapped);
    EXPECT_EQ(std::memcmp(mapped, content.constData(), size_t(content.size())), 0);
    EXPECT_EQ(savedReceived(), content.size());
    const QJsonArray requests = server->Requests(QStringLiteral("SoftwareDownloadFile.php"));
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].toObject().value(QStringLiteral("query")).toObject().value(QStringLiteral("buffersize")),
              QStringLiteral("32768"));
}

// The service may answer in HTTP chunks, here after a redirect: the file
// and its state come out as from an answer of known length.
TEST_F(FileDownload, AChunkedAnswerAfterARedirectBringsTheSameFile)
{
    const QByteArray content = makeServedFile(QStringLiteral("Setup5.run"), 3 * kChunk + 12345, 5);
    ASSERT_TRUE(server->SetFaults(R"([{"kind":"redirect"},{"kind":"chunked","after":1}])"));
    TWebUpdate t;
    prepare(t);
    auto e = listed(QStringLiteral("Setup5.run"), content);
    t.SetUpdateObject(*e);
    EXPECT_TRUE(attempt(t)) << logText().toStdString();
    EXPECT_EQ(readAll(t.UpdateObject()->FullName()), content);
    EXPECT_EQ(savedReceived(), content.size());
    EXPECT_EQ(offsets(), (QList<qint64>{0, 0}));
}

// The same faults once the answer has come fast for megabytes, where the
// receiving loop waits awake: file and state end at the last good chunk,
// and the next attempt resumes there.
TEST_F(FileDownload, FaultsAfterAFastStartLeaveFileAndStateAtTheLastGoodChunk)
{
    const QByteArray content = makeServedFile(QStringLiteral("Setup4.run"), 4ll << 20, 3);
    constexpr qint64 kGood = 100 * kChunk;
    const QByteArray inData = QByteArray::number(2 + 100 * kWireChunk + 20 + 1000);
    const struct {
        const char* name;
        QByteArray faults;
        const char* line;
    } cases[] = {
        {"connection cut", R"([{"kind":"cut","at":)" + inData + "}]", " data bytes read - 32Kb expected"},
        {"stalled", R"([{"kind":"stall","seconds":3,"at":)" + inData + "}]", " data bytes read - 32Kb expected"},
        {"corrupt chunk", R"([{"kind":"corrupt","chunk":100}])",
         ">< CRC32 checksum comparison failed - 32768 bytes of data not intact at offs 3276800 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(server->Reset());
        ASSERT_TRUE(server->SetFaults(c.faults));
        log.clear();
        TWebUpdate t;
        prepare(t);
        t.SetDebugLevel(TraceNone); // the failures only: a line a read would slow the answer down
        auto e = listed(QStringLiteral("Setup4.run"), content);
        QFile::remove(e->FullName());
        t.SetUpdateObject(*e);
        EXPECT_FALSE(attempt(t));
        EXPECT_TRUE(t.GetRetry());
        EXPECT_EQ(t.UpdateObject()->Received(), kGood);
        EXPECT_EQ(savedReceived(), kGood);
        EXPECT_EQ(readAll(t.UpdateObject()->FullName()), content.left(kGood));
        EXPECT_TRUE(logHas(QLatin1String(c.line))) << logText().toStdString();
        EXPECT_TRUE(attempt(t)) << logText().toStdString();
        EXPECT_EQ(readAll(t.UpdateObject()->FullName()), content);
        EXPECT_EQ(savedReceived(), content.size());
        EXPECT_EQ(offsets(), (QList<qint64>{0, kGood}));
    }
}

} // namespace
