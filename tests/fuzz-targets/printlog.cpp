// The print log ("Settings/pagefile.sys" of the shared data folder): read
// record by record as the upload does. The first byte chooses the form of
// the rest: even, the file's bytes as they are; odd, one record text per
// line, framed and scrambled here as the program writes them.
#include "PrintingTarget.h"

#include "foundation/FileUtil.h"
#include "foundation/regutils.h"
#include "printing/PrintLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace {

QByteArray framed(const QByteArray& lines)
{
    QByteArray out;
    for (const QByteArray& line : lines.split('\n')) {
        const QByteArray scrambled = ScrambleBytes(line.left(65535), SettingsScrambleKey());
        char n[2];
        qToLittleEndian<quint16>(quint16(scrambled.size()), n);
        out += QByteArray(n, 2) + scrambled;
    }
    return out;
}

// The record texts of a log file, one per line.
QByteArray unframed(const QByteArray& file)
{
    QByteArray lines;
    for (qsizetype at = 0; at + 2 <= file.size();) {
        const int n = qFromLittleEndian<quint16>(file.constData() + at);
        lines += UnscrambleBytes(file.mid(at + 2, n), SettingsScrambleKey());
        at += 2 + n;
        if (at < file.size())
            lines += '\n';
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qvfuzz::StartPrinting(argc, argv);
    if (qvfuzz::WritingSeeds()) {
        TMaterial m;
        qvfuzz::FillSampleMaterial(m, {10, 20});
        for (int type = 1; type <= 4; ++type)
            TPrintLogFile::log(12 * type, type, QStringLiteral("user"), m, type, 3);
        m.SetLong(m.Quantity());
        TPrintLogFile::log(500, 0, QStringLiteral("by length"), m, 1, 0);
        QFile f(TPrintLogFile::FileName());
        f.open(QIODevice::ReadOnly);
        const QByteArray log = f.readAll();
        qvfuzz::WriteSeed(QStringLiteral("written"), '\0' + log);
        qvfuzz::WriteSeed(QStringLiteral("written-texts"), '\1' + unframed(log));
        qvfuzz::SeedsDone();
    }
    QDir().mkpath(QFileInfo(TPrintLogFile::FileName()).absolutePath());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray rest = qvfuzz::Input(data + 1, size - 1);
    {
        QFile f(TPrintLogFile::FileName());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(data[0] & 1 ? framed(rest) : rest);
    }
    TPrintLogFile log;
    if (!log.File() || !log.Rewind())
        return 0;
    for (int n = 0; n < 100000 && log.NextLine(); ++n) {
        (void)log.GetRFIDLine();
        (void)log.GetUserLine();
        (void)log.GetGOOJLine();
        (void)log.GetSingleLine();
    }
    return 0;
}
