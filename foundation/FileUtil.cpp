/*
 * Turns stream content into scrambled container files and back, and copies files whole. Loading
 * passes the file's bytes through ParseContainer, which tells the form by the first five bytes,
 * into the in-memory buffer; saving passes the whole buffer through MakeContainer into a
 * QSaveFile. The buffer holds plain content, so scrambling happens only at these two crossings.
 * The integer and string routines work on any QIODevice, and each reader must keep the byte layout
 * of its writer.
 */
#include "foundation/FileUtil.h"

#include "foundation/ProductInfo.h"
#include "foundation/regutils.h"
#include "platform/rtl/Ansi.h"
#include "platform/rtl/Exception.h"

#include <QFile>
#include <algorithm>
#include <QSaveFile>
#include <QtEndian>
#include <unistd.h>

namespace {

// Feedback constants of the scramble register (fixed for every use).
constexpr uint16_t kMul = 52845;
constexpr uint16_t kAdd = 22719;

// There is no terminating zero, so each use passes the length 5. The char() casts are needed
// because 0xD1 does not fit a signed char in a braced list.
const char kMagic[5] = {char(0xD1), char(0xE1), 'M', 'D', 'P'};
const char kOldMagic[5] = {char(0xD0), char(0xE1), 'M', 'D', 'P'};

// The register steps modulo 2^16. Unsigned 32-bit arithmetic: two uint16_t
// operands promote to int, whose product overflows (undefined) for most keys.
uint16_t nextKey(uint16_t k, uint8_t c)
{
    return uint16_t(uint32_t(uint16_t(k + c)) * kMul + kAdd);
}

} // namespace

// Each byte is XORed with the high byte of the register, and the scrambled result then steps the
// register. With key 0x5C2E, 'A' (0x41) becomes 0x41 ^ 0x5C = 0x1D. Later bytes depend on the
// earlier ones, so data must be processed from its start.
void ScrambleBytes(const uint8_t* in, uint8_t* out, size_t len, uint16_t key)
{
    uint16_t k = key;
    for (size_t i = 0; i < len; ++i) {
        const uint8_t c = uint8_t(in[i] ^ (k >> 8));
        out[i] = c;
        k = nextKey(k, c);
    }
}

void UnscrambleBytes(const uint8_t* in, uint8_t* out, size_t len, uint16_t key)
{
    uint16_t k = key;
    for (size_t i = 0; i < len; ++i) {
        // Kept in a local because the register steps with the scrambled byte, which writing out[i]
        // would destroy when both pointers name the same buffer.
        const uint8_t c = in[i];
        out[i] = uint8_t(c ^ (k >> 8));
        k = nextKey(k, c);
    }
}

QByteArray ScrambleBytes(const QByteArray& data, uint16_t key)
{
    QByteArray out(data.size(), Qt::Uninitialized);
    ScrambleBytes(reinterpret_cast<const uint8_t*>(data.constData()), reinterpret_cast<uint8_t*>(out.data()),
                  size_t(data.size()), key);
    return out;
}

QByteArray UnscrambleBytes(const QByteArray& data, uint16_t key)
{
    QByteArray out(data.size(), Qt::Uninitialized);
    UnscrambleBytes(reinterpret_cast<const uint8_t*>(data.constData()), reinterpret_cast<uint8_t*>(out.data()),
                    size_t(data.size()), key);
    return out;
}

int32_t DataFileKey()
{
    return ReadRegInteger(0, QStringLiteral("settings\\Obfuscation"), QStringLiteral("DataFileKey"), DefaultDataFileKey)
           & 0xFFFF;
}

uint16_t OldContainerKey()
{
    return uint16_t(ReadRegInteger(0, QStringLiteral("settings\\Obfuscation"), QStringLiteral("OldContainerKey"),
                                   DefaultOldContainerKey));
}

TLockedStream::TLockedStream()
{
    open(QIODevice::ReadWrite);
}

TLockedStream::~TLockedStream() = default;

void TLockedStream::Clear()
{
    SetContent(QByteArray());
}

void TLockedStream::SetContent(const QByteArray& bytes)
{
    // QBuffer ignores setData while it is open, so without this close the old content would stay.
    close();
    setData(bytes);
    open(QIODevice::ReadWrite);
    seek(0);
}

QByteArray TLockedStream::MakeContainer(const QByteArray& content, uint16_t key, uint8_t brand)
{
    QByteArray out;
    out.reserve(content.size() + 6);
    out.append(kMagic, 5);
    out.append(char(brand));
    out.append(ScrambleBytes(content, key));
    return out;
}

bool TLockedStream::ParseContainer(const QByteArray& file, uint16_t key, QByteArray& content, bool& current)
{
    current = false;
    if (file.size() >= 5 && file.startsWith(QByteArray(kMagic, 5))) {
        if (file.size() < 6)
            return false; // the magic of the current form without its brand byte
        current = true;
        content = UnscrambleBytes(file.mid(6), key);
        return true;
    }
    if (file.size() >= 5 && file.startsWith(QByteArray(kOldMagic, 5))) {
        // The caller's key is not used for this form, and current stays false, so LoadFromFile
        // reports such a file as not encrypted.
        content = UnscrambleBytes(file.mid(5), OldContainerKey());
        return true;
    }
    content = file;
    return true;
}

bool TLockedStream::LoadFromFile(const QString& filename, int32_t key)
{
    // Emptied first, so the stream holds no old content after a false return or an exception.
    Clear();
    if (filename.isEmpty())
        return false;
    FEncrypted = false;
    QFile f(filename);
    if (!f.open(QIODevice::ReadOnly))
        throw plat::EStreamError(QStringLiteral("Unable to read ") + filename + QStringLiteral(": ") + f.errorString());
    const qint64 size = f.size();
    const QByteArray bytes = f.readAll();
    // The size was taken before reading, so fewer bytes mean a cut file even when QFile reports no
    // error.
    if (bytes.size() < size || f.error() != QFileDevice::NoError)
        throw plat::EStreamError(filename + QStringLiteral(" seems corrupted: ") + f.errorString());
    QByteArray content;
    bool current = false;
    if (!ParseContainer(bytes, uint16_t(key), content, current))
        throw plat::EStreamError(filename + QStringLiteral(" seems corrupted: the file ends inside its header"));
    FEncrypted = current;
    SetContent(content);
    return true;
}

bool TLockedStream::SaveToFile(const QString& filename, int32_t key)
{
    const QByteArray content = buffer();
    QSaveFile f(filename);
    if (!f.open(QIODevice::WriteOnly))
        throw plat::EStreamError(QStringLiteral("Unable to write ") + filename + QStringLiteral(": ") + f.errorString());
    const QByteArray bytes = MakeContainer(content, uint16_t(key), uint8_t(CurrentOEMVersion()));
    // The target is untouched until commit succeeds. When this throws, the QSaveFile destructor
    // discards the temporary file and FEncrypted keeps its value.
    if (f.write(bytes) != bytes.size() || !f.commit())
        throw plat::EStreamError(QStringLiteral("Unable to write ") + filename + QStringLiteral(": ") + f.errorString());
    FEncrypted = true;
    return true;
}

QString TLockedStream::Data()
{
    const QByteArray& b = buffer();
    const qsizetype zero = b.indexOf('\0');
    // For the bytes "AB", zero, "CD" the text is "AB", yet the position becomes 5, not 2.
    seek(b.size());
    return plat::FromAnsi(zero < 0 ? b : b.left(zero));
}

// The bytes 10 27 00 00 give 10000. A stored zero and a failed read both give 0, so the result
// alone does not tell them apart.
int32_t ReadStreamInt(QIODevice& stream)
{
    char buf[4];
    if (!stream.isReadable() || stream.read(buf, 4) != 4)
        return 0;
    return qFromLittleEndian<qint32>(buf);
}

bool WriteStreamInt(QIODevice& stream, int32_t value)
{
    char buf[4];
    qToLittleEndian<qint32>(value, buf);
    return stream.isWritable() && stream.write(buf, 4) == 4;
}

QString ReadStreamString(QIODevice& stream)
{
    const int32_t n = ReadStreamInt(stream);
    if (n <= 0)
        return QString();
    // Checked against what is left before anything is allocated; a stream
    // that cannot tell is read in bounded chunks, so a forged length costs
    // no more memory than the stream really holds.
    const qint64 need = qint64(n) * 2;
    if (!stream.isSequential() && need > stream.bytesAvailable())
        return QString();
    constexpr qint64 Chunk = 64 * 1024;
    QByteArray bytes;
    while (bytes.size() < need) {
        const QByteArray part = stream.read(std::min(Chunk, need - bytes.size()));
        if (part.isEmpty())
            break;
        bytes += part;
    }
    // A text cut short gives the empty text, not the part that arrived; the bytes read are
    // consumed all the same.
    if (bytes.size() != need)
        return QString();
    QString s(n, Qt::Uninitialized);
    // The low byte comes first: 41 01 gives U+0141. Without uchar, bytes from 0x80 up could be
    // sign-extended and spoil the high half.
    for (int32_t i = 0; i < n; ++i)
        s[i] = QChar(char16_t(uchar(bytes[2 * i]) | (uchar(bytes[2 * i + 1]) << 8)));
    return s;
}

// The count is in UTF-16 code units, so a surrogate pair counts as 2 and takes 4 bytes.
bool WriteStreamString(QIODevice& stream, const QString& text)
{
    if (!WriteStreamInt(stream, int32_t(text.size())))
        return false;
    if (text.isEmpty())
        return true;
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        bytes[2 * i] = char(c & 0xFF);
        bytes[2 * i + 1] = char(c >> 8);
    }
    return stream.write(bytes) == bytes.size();
}

bool CopyFileAtomically(const QString& from, const QString& to, QString* error)
{
    QFile in(from);
    QSaveFile out(to);
    auto failed = [&](const QFileDevice& f) {
        // The text must be taken before cancelWriting, which sets an error of its own on an open
        // output.
        if (error)
            *error = f.errorString();
        out.cancelWriting();
        return false;
    };
    if (!in.open(QIODevice::ReadOnly))
        return failed(in);
    if (!out.open(QIODevice::WriteOnly))
        return failed(out);
    out.setPermissions(in.permissions());
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            return failed(in);
        if (out.write(chunk) != chunk.size())
            return failed(out);
    }
    // On disk before the rename, or a crash could leave an empty file named so.
    if (!out.flush() || ::fsync(out.handle()) != 0 || !out.commit())
        return failed(out);
    return true;
}
