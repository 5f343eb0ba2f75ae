#include "platform/rtl/Ansi.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace plat {

namespace {

// Bytes 0x80..0x9F of Windows-1252; undefined bytes keep their own code.
const char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

QChar AnsiToChar(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return QChar(kHigh[byte - 0x80]);
    return QChar(char16_t(byte));
}

bool CharToAnsi(QChar c, unsigned char& byte)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
        byte = static_cast<unsigned char>(u);
        return true;
    }
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == u) {
            byte = static_cast<unsigned char>(0x80 + i);
            return true;
        }
    return false;
}

bool IsAscii(const char* data, qsizetype n)
{
    uint64_t any = 0;
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        std::memcpy(&word, data + i, 8);
        any |= word;
    }
    for (; i < n; ++i)
        any |= static_cast<unsigned char>(data[i]);
    return !(any & 0x8080808080808080ull);
}

QString FromAnsi(const QByteArray& bytes)
{
    // Latin-1 but for 0x80..0x9F: widened in one pass, then those mended
    // (record readers decode every text through here).
    if (bytes.isEmpty())
        return QStringLiteral(""); // empty, not null
    QString out = QString::fromLatin1(bytes);
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    // Record texts are long (counter lists, field settings) and nearly
    // always plain ASCII.
    if (IsAscii(bytes.constData(), n))
        return out;
    QChar* d = out.data();
    for (qsizetype i = 0; i < n; ++i)
        if (b[i] >= 0x80 && b[i] <= 0x9F)
            d[i] = AnsiToChar(b[i]);
    return out;
}

QByteArray ToAnsi(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        unsigned char b;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += '?';
            ++i;
        } else if (CharToAnsi(text[i], b)) {
            out += static_cast<char>(b);
        } else {
            out += '?';
        }
    }
    return out;
}

} // namespace plat
