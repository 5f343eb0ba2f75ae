// Replies of the update service. The first byte chooses the reply: with bit
// 1 set, the HTTP answer itself (head and body framing) as a direct download
// reads it, arriving in pieces of (first byte >> 2) + 1 bytes; otherwise
// even, an inventory answer (one entry a line, "end" or "ERROR" to stop) read
// into update entries as the update and module queries do; odd, the chunked
// download answer of a listed file (offset, length and check value before
// each chunk) written to the download folder.
#include "FuzzSupport.h"

#include "foundation/ui/Confirm.h"
#include "foundation/FoundationClasses.h"
#include "webupdate/Buffer.h"
#include "webupdate/ConDataTransfer.h"
#include "webupdate/ConFileTransfer.h"
#include "webupdate/HttpAnswer.h"
#include "webupdate/UpdateObj.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace {

// The file the download answers carry (its inventory line lists its size and digest).
const QByteArray kFile = "The quick brown fox jumps over the lazy dog. 0123456789";
TFileTransfer* g_transfer = nullptr;
std::unique_ptr<TUpdateObject> g_entry;

QByteArray chunk(qsizetype offset, const QByteArray& data)
{
    return QByteArray::number(qlonglong(offset), 16).rightJustified(8, '0').toUpper() +
           QByteArray::number(qlonglong(data.size()), 16).rightJustified(4, '0').toUpper() +
           QByteArray::number(qulonglong(TDataTransfer::GetCrc(data)), 16).rightJustified(8, '0').toUpper() + data;
}

void seeds()
{
    const QByteArray md5 = QCryptographicHash::hash(kFile, QCryptographicHash::Md5).toHex();
    qvfuzz::WriteSeed(QStringLiteral("inventory"),
                      QByteArray(1, '\0') + "ack\r\nupdate:300000:" + md5 + ":5.2.1.31:Setup.run\r\n"
                      "addon:1200:" + md5 + ":1.0.0.3:Templates.zip:https://example.com/a.mp4:35\r\n"
                      "help:10:" + md5 + ":2.0:Help.pdf\r\nnews:0::3.1:News.mp4:Video.mp4:12\r\n"
                      "command:0:x:6.0.0.1:settings:Options:Darkness=23\r\nquery:0::6.1.2.30:\r\nend\r\n");
    qvfuzz::WriteSeed(QStringLiteral("inventory-error"), QByteArray("\0", 1) + "ERROR 17 no such product\n");
    qvfuzz::WriteSeed(QStringLiteral("download-whole"), "\1" "\r\n" + chunk(0, kFile));
    qvfuzz::WriteSeed(QStringLiteral("download-chunks"),
                      "\1" "\r\n" + chunk(0, kFile.left(20)) + chunk(20, kFile.mid(20, 30)) + chunk(50, kFile.mid(50)));
    qvfuzz::WriteSeed(QStringLiteral("download-short"), "\1" "\r\n" + chunk(0, kFile.left(9)) + "0000");
    qvfuzz::WriteSeed(QStringLiteral("http-length"),
                      "\x1e" "HTTP/1.1 200 OK\r\nContent-Length: 12\r\nContent-Type: text/plain\r\n\r\nHello world!");
    qvfuzz::WriteSeed(QStringLiteral("http-chunked"),
                      "\x06" "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n"
                      "X-Folded: a\r\n b\r\n\r\n5;x=1\r\nHello\r\n0007\r\n world!\r\n0\r\nT: 1\r\n\r\n");
    qvfuzz::WriteSeed(QStringLiteral("http-until-close"), "\xfe" "HTTP/1.0 404 Not Found\nServer: x\n\nall of it");
}

void inventory(const QByteArray& answer)
{
    TBuffer in(int(answer.size()) + 2);
    in.Add(answer);
    for (int n = 0; n < 10000 && in.Last() > 0; ++n) {
        const QString line = QString::fromLatin1(in.NextLine()).trimmed();
        if (line.compare(QLatin1String("end"), Qt::CaseInsensitive) == 0 || line.startsWith(QLatin1String("ERROR")))
            break;
        (void)ParseHttpDate(line);
        QString why;
        if (std::unique_ptr<TUpdateObject> e = TUpdateObject::CreateTyped(0, line, &why)) {
            (void)e->IsValid();
            (void)e->IsNewVersion(QStringLiteral("5.2.1.30"));
            (void)e->FullName();
        }
    }
}

// Every read stays within what it asked for and what the head allowed.
void httpAnswer(const QByteArray& wire, int step)
{
    QByteArray backing;
    QBuffer connection(&backing);
    connection.open(QIODevice::ReadOnly);
    THttpAnswerReader r;
    char piece[700];
    qint64 body = 0;
    auto drain = [&] {
        while (r.HeadComplete() && r.Available(connection) > 0) {
            const qint64 n = r.Read(connection, piece, qint64(sizeof piece));
            if (n <= 0 || n > qint64(sizeof piece))
                std::abort();
            body += n;
        }
    };
    for (qsizetype at = 0; at < wire.size(); at += step) {
        backing.append(wire.constData() + at, std::min<qsizetype>(step, wire.size() - at));
        if (!r.Pump(connection))
            return;
        drain();
    }
    (void)r.Closed(connection);
    drain();
    if (r.BodyLength() >= 0 && body > r.BodyLength())
        std::abort();
}

void download(const QByteArray& answer)
{
    QFile::remove(g_entry->FullName());
    g_transfer->SetUpdateObject(*g_entry);
    g_transfer->InData().Reset();
    g_transfer->InData().Add(answer);
    g_transfer->DoGetFile();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qvfuzz::Start(argc, argv);
    registerFoundationClasses();
    SetDialogAutomation([](TfrmConfirm& d) { return DefaultButtonResult(d); });
    const QString folder = qvfuzz::Sandbox() + QStringLiteral("/downloads");
    TUpdateObject::SetDownloadFolder(folder);
    if (qvfuzz::WritingSeeds()) {
        seeds();
        qvfuzz::SeedsDone();
    }
    const QByteArray md5 = QCryptographicHash::hash(kFile, QCryptographicHash::Md5).toHex();
    g_entry = TUpdateObject::CreateTyped(
        0, QStringLiteral("addon:%1:%2:1.0.0.3:Fuzz.bin").arg(kFile.size()).arg(QString::fromLatin1(md5)));
    g_transfer = new TFileTransfer;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray answer = qvfuzz::Input(data + 1, size - 1);
    if (data[0] & 2)
        httpAnswer(answer, (data[0] >> 2) + 1);
    else if (data[0] & 1)
        download(answer);
    else
        inventory(answer);
    return 0;
}
