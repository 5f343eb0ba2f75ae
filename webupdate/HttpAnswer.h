#pragma once
// Reads an HTTP/1.1 answer from a connection: the status line and header
// fields, then the body by its framing (a length, chunks, or up to the end of
// the connection). A body of known length is read straight from the
// connection into the caller's memory; chunks are decoded into a buffer of
// their own. Bounded: a line longer than kMaxLine, a head longer than kMaxHead
// or more than kMaxFields fields end the answer as malformed.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

class QIODevice;

class THttpAnswerReader {
public:
    enum class Framing { Unknown, None, Length, Chunked, UntilClose };
    static constexpr qsizetype kMaxLine = 16 * 1024;
    static constexpr qsizetype kMaxHead = 128 * 1024;
    static constexpr int kMaxFields = 256;

    // noBody: the answer to a HEAD request, which has none whatever it says.
    explicit THttpAnswerReader(bool noBody = false) : FNoBody(noBody) {}

    // Takes what has arrived of the head and, in a chunked body, of the
    // chunks. False once the answer is malformed (Problem() says how).
    bool Pump(QIODevice& source);

    bool HeadComplete() const { return FFraming != Framing::Unknown; }
    int Status() const { return FStatus; }
    const QByteArray& Reason() const { return FReason; }
    // In the order and spelling the server sent them.
    const QList<QPair<QByteArray, QByteArray>>& Fields() const { return FFields; }
    QByteArray Field(const QByteArray& name) const;
    Framing BodyFraming() const { return FFraming; }
    // The body's length when the head gave one, otherwise -1.
    qint64 BodyLength() const { return FFraming == Framing::Length ? FLength : FFraming == Framing::None ? 0 : -1; }

    // Body bytes ready to be read.
    qint64 Available(const QIODevice& source) const;
    qint64 Read(QIODevice& source, char* dest, qint64 max);
    // Every byte of the body has arrived (read, held here or waiting in source).
    bool Complete(const QIODevice& source) const;
    // Moves what source still holds of a complete body here, so that the
    // connection can go.
    void TakeRest(QIODevice& source);
    // The connection ended: true when that ends the body as it should (a
    // body up to the end of the connection, or one already complete).
    bool Closed(QIODevice& source);
    // Decoded body bytes held here (the caller bounds them by not pumping).
    qint64 HeldBytes() const { return Held(); }

    QString Problem() const { return FProblem; }

private:
    enum class Step { StatusLine, Fields, ChunkSize, ChunkData, ChunkEnd, Trailer, Done };
    // One line without its line end; false while no whole line is there (or
    // it is too long, which sets the problem).
    bool TakeLine(QIODevice& source, QByteArray& line);
    bool Fail(const QString& problem);
    bool HeadEnded();
    bool PumpChunks(QIODevice& source);
    qint64 Held() const { return FHeld.size() - FHeldAt; }

    bool FNoBody;
    Step FStep = Step::StatusLine;
    Framing FFraming = Framing::Unknown;
    int FStatus = 0;
    QByteArray FReason;
    QList<QPair<QByteArray, QByteArray>> FFields;
    qsizetype FHeadBytes = 0;
    qint64 FLength = 0;   // Length: the body's length
    qint64 FLeft = 0;     // Length: not yet taken from source; Chunked: left of the chunk
    QByteArray FHeld;     // decoded chunks, or the rest of a complete body
    qsizetype FHeldAt = 0;
    bool FEnded = false;  // the connection ended (an until-close body is complete)
    QString FProblem;
};
