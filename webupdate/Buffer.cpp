/*
 * Keeps the held bytes as a window that slides through one block of storage. Appending goes
 * through Tail, which moves the window back to the start only when the end is too near; taking
 * bytes just advances FHead. NextLine builds on ReadUntil and keeps its result in FLine for
 * AsString.
 */
#include "webupdate/Buffer.h"

#include <QIODevice>
#include <algorithm>
#include <cstring>

namespace {

bool isBlankOrControl(uint8_t c)
{
    return c <= ' ';
}

} // namespace

TBuffer::TBuffer(int bufSize)
{
    SetBuffer(bufSize);
}

TBuffer::~TBuffer() = default;

void TBuffer::SetBuffer(int iSize)
{
    // A negative size counts as 0; the storage is then null and Room() is 0, so Put and Fill
    // return before touching it.
    FSize = std::max(0, iSize);
    // Not zero-filled: only held bytes are ever read, and untouched pages of
    // a 32 MiB buffer then cost nothing.
    FData.reset(FSize > 0 ? new uint8_t[size_t(FSize)] : nullptr);
    FUsed = 0;
    Reset();
}

void TBuffer::Empty()
{
    if (FUsed > 0)
        std::memset(FData.get(), 0, size_t(FUsed));
    FUsed = 0;
    Reset();
}

void TBuffer::Reset()
{
    // FUsed stays as it is, since the old bytes are still in the storage and a later Empty has to
    // wipe them.
    FHead = 0;
    FLast = 0;
    FLine.clear();
}

// Expects n to be at most Room(). With size 10, FHead 6, FLast 3 and n 4, the end would be 13, so
// the 3 bytes move to the front and offset 3 is returned. Pointers from an earlier Front() no
// longer fit after such a move.
uint8_t* TBuffer::Tail(int n)
{
    if (FHead + FLast + n > FSize && FHead > 0) {
        std::memmove(FData.get(), FData.get() + FHead, size_t(FLast));
        FHead = 0;
    }
    return FData.get() + FHead + FLast;
}

int TBuffer::Put(const void* data, int n)
{
    n = std::min(std::max(0, n), Room());
    if (n == 0)
        return 0;
    std::memcpy(Tail(n), data, size_t(n));
    FLast += n;
    FUsed = std::max(FUsed, FHead + FLast);
    return n;
}

int TBuffer::Fill(QIODevice& device, int64_t max)
{
    const int n = int(std::min<int64_t>(std::max<int64_t>(0, max), Room()));
    if (n == 0)
        return 0;
    const qint64 got = device.read(reinterpret_cast<char*>(Tail(n)), n);
    // A read error (-1) and no data (0) both come back as 0.
    if (got <= 0)
        return 0;
    FLast += int(got);
    FUsed = std::max(FUsed, FHead + FLast);
    return int(got);
}

int TBuffer::Get(void* dest, int n)
{
    n = std::min(std::max(0, n), FLast);
    if (n > 0)
        std::memcpy(dest, Front(), size_t(n));
    Remove(n);
    return n;
}

void TBuffer::Remove(int n)
{
    n = std::min(std::max(0, n), FLast);
    FHead += n;
    FLast -= n;
    if (FLast == 0)
        FHead = 0;
}

// An empty result can also mean a blank field, which is removed, so NextLine looks for the line
// feed itself first.
QByteArray TBuffer::ReadUntil(char ch)
{
    const uint8_t* front = Front();
    const void* hit = FLast > 0 ? std::memchr(front, uint8_t(ch), size_t(FLast)) : nullptr;
    if (!hit)
        return QByteArray();
    const int len = int(static_cast<const uint8_t*>(hit) - front);
    int b = 0, e = len;
    while (b < e && isBlankOrControl(front[b]))
        ++b;
    while (e > b && isBlankOrControl(front[e - 1]))
        --e;
    QByteArray text(reinterpret_cast<const char*>(front + b), e - b);
    Remove(len + 1);
    return text;
}

QByteArray TBuffer::NextLine()
{
    // Empty lines are skipped however many follow each other; only bytes
    // after the last line feed make the untrimmed final line.
    QByteArray line;
    // Held bytes "\r\n\r\nack\nxy" give "ack", then "xy", then an empty line.
    while (FLast > 0) {
        const bool hasFeed = std::memchr(Front(), '\n', size_t(FLast)) != nullptr;
        if (!hasFeed) {
            line = QByteArray(reinterpret_cast<const char*>(Front()), FLast);
            Remove(FLast);
            break;
        }
        line = ReadUntil('\n');
        if (!line.isEmpty())
            break;
    }
    FLine = line;
    return FLine;
}

QString TBuffer::AsString(int len) const
{
    return QString::fromLatin1(len < 0 ? FLine : FLine.left(len));
}

QByteArray TBuffer::GetStr() const
{
    return QByteArray(reinterpret_cast<const char*>(Front()), FLast);
}
