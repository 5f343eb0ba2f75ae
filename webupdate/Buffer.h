#pragma once
// TBuffer: a byte buffer of fixed capacity with a line reader. The transfer
// appends received bytes at the end and takes fields, blocks and lines from
// the front.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

class QIODevice;

class TBuffer {
public:
    explicit TBuffer(int bufSize);
    ~TBuffer();
    TBuffer(const TBuffer&) = delete;
    TBuffer& operator=(const TBuffer&) = delete;

    // (Re)allocates the storage at the capacity; holds nothing afterwards.
    void SetBuffer(int iSize);
    // Holds nothing and the storage reads as zeros.
    void Empty();
    // Holds nothing; the last line is cleared.
    void Reset();

    // Appends what fits; at most Size() - 1 bytes are ever held.
    int Put(const void* data, int n);
    int Add(const QByteArray& text) { return Put(text.constData(), int(text.size())); }
    // Appends up to max bytes read from a device (no copy in between).
    int Fill(QIODevice& device, int64_t max);
    // Copies min(n, Last()) bytes from the front and removes them.
    int Get(void* dest, int n);
    void Remove(int n);

    // The bytes before the first ch, trimmed; they and ch are removed. An
    // empty text and nothing removed when ch is not held.
    QByteArray ReadUntil(char ch);
    // The next non-empty line; a final line without a line feed comes back
    // once, untrimmed.
    QByteArray NextLine();
    // The first len bytes of the last line (all of it when len < 0), byte
    // for character.
    QString AsString(int len = -1) const;
    // The held bytes.
    QByteArray GetStr() const;

    int Size() const { return FSize; }
    int Last() const { return FLast; }
    int Room() const { return FSize > 0 ? FSize - FLast - 1 : 0; }
    const QByteArray& Line() const { return FLine; }
    const uint8_t* Front() const { return FData.get() + FHead; }

private:
    // Makes room for n more bytes at the end by moving the held bytes to
    // the front of the storage.
    uint8_t* Tail(int n);

    std::unique_ptr<uint8_t[]> FData;
    int FSize = 0;
    // Held bytes are [FHead, FHead + FLast): taking from the front only moves
    // FHead, so a large buffer is not shifted down for every block taken.
    int FHead = 0;
    int FLast = 0;
    int FUsed = 0; // high-water mark of written storage, for Empty
    QByteArray FLine;
};
