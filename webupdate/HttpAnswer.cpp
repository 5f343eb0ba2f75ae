/*
 * Parses an HTTP/1 answer step by step as bytes arrive. Pump reads the head line by line,
 * HeadEnded then picks the framing, and PumpChunks decodes a chunked body into FHeld. With a known
 * length or an until-close body the bytes stay in the source until Read or TakeRest fetches them.
 * FStep and FLeft keep the position between calls, so a call that runs out of bytes simply returns
 * and the next resumes there. The first problem is final.
 */
#include "webupdate/HttpAnswer.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>

namespace {

// Empty text fails, and so do signs and blanks, which Qt's number conversions would let through:
// "+5" is refused.
bool allDigits(const QByteArray& s, bool hex)
{
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [hex](char c) {
        return (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
    });
}

} // namespace

QByteArray THttpAnswerReader::Field(const QByteArray& name) const
{
    // An absent field and one with an empty value both give an empty result.
    QByteArray joined;
    for (const auto& [n, v] : FFields) {
        if (n.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (!joined.isEmpty())
            joined += ", ";
        joined += v;
    }
    return joined;
}

// Keeps the first problem and returns false, so that callers can return its result directly.
bool THttpAnswerReader::Fail(const QString& problem)
{
    if (FProblem.isEmpty())
        FProblem = problem;
    return false;
}

// False has two meanings, more bytes needed or line too long, so callers return FProblem.isEmpty()
// to tell them apart.
bool THttpAnswerReader::TakeLine(QIODevice& source, QByteArray& line)
{
    if (!source.canReadLine()) {
        if (source.bytesAvailable() > kMaxLine)
            Fail(QStringLiteral("a line of the answer is too long"));
        return false;
    }
    // The 2 leaves room for the line end: 16384 characters with CR LF just fit. A longer line
    // comes back without its '\n' and is refused.
    line = source.readLine(kMaxLine + 2);
    if (!line.endsWith('\n'))
        return Fail(QStringLiteral("a line of the answer is too long"));
    line.chop(line.endsWith("\r\n") ? 2 : 1);
    return true;
}

bool THttpAnswerReader::Pump(QIODevice& source)
{
    if (!FProblem.isEmpty())
        return false;
    QByteArray line;
    while (FStep == Step::StatusLine || FStep == Step::Fields) {
        if (!TakeLine(source, line))
            return FProblem.isEmpty();
        // The removed line end counts as 2. The sum is not reset after an interim answer, so
        // endless 1xx heads or blank lines also run into kMaxHead.
        FHeadBytes += line.size() + 2;
        if (FHeadBytes > kMaxHead)
            return Fail(QStringLiteral("the answer's head is too long"));
        if (FStep == Step::StatusLine) {
            if (line.isEmpty())
                continue; // stray line ends before a head are tolerated
            // HTTP/1.x SP 3DIGIT [SP reason]
            if (line.size() < 12 || !line.startsWith("HTTP/1.") || line[8] != ' '
                || !allDigits(line.mid(9, 3), false) || (line.size() > 12 && line[12] != ' '))
                return Fail(QStringLiteral("the answer does not begin with an HTTP/1 status line"));
            // In "HTTP/1.1 200 OK" the status is at 9 to 11 and the reason starts at 13. A line
            // ending after the status has 12 characters and gives an empty reason.
            FStatus = line.mid(9, 3).toInt();
            FReason = line.mid(13).trimmed();
            // Drops the fields of an interim answer, which would otherwise mix with those of the
            // real one.
            FFields.clear();
            FStep = Step::Fields;
            continue;
        }
        if (line.isEmpty()) {
            if (FStatus / 100 == 1) {
                if (FStatus == 101)
                    return Fail(QStringLiteral("the server switched protocols unasked"));
                FStep = Step::StatusLine; // an interim answer: the real one follows
                continue;
            }
            if (!HeadEnded())
                return false;
            break;
        }
        if (line[0] == ' ' || line[0] == '\t') {
            // An obsolete folded continuation of the field before.
            if (FFields.isEmpty())
                return Fail(QStringLiteral("a malformed header line"));
            FFields.last().second += ' ' + line.trimmed();
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        // Refuses a line without a colon, an empty name and a blank within or after the name, as
        // in "Name : x".
        if (colon <= 0 || line.left(colon).contains(' ') || line.left(colon).contains('\t'))
            return Fail(QStringLiteral("a malformed header line"));
        if (FFields.size() >= kMaxFields)
            return Fail(QStringLiteral("the answer has too many header lines"));
        FFields.append({line.left(colon), line.mid(colon + 1).trimmed()});
    }
    return FFraming == Framing::Chunked ? PumpChunks(source) : true;
}

// The order decides: answers that have no body come first, then Transfer-Encoding, then
// Content-Length, and without either the body runs to the end of the connection. Setting FFraming
// is also what makes HeadComplete() true.
bool THttpAnswerReader::HeadEnded()
{
    FStep = Step::Done;
    if (FNoBody || FStatus == 204 || FStatus == 304) {
        FFraming = Framing::None;
        return true;
    }
    const QByteArray codings = Field("Transfer-Encoding");
    if (!codings.isEmpty()) {
        // The length, if one is given too, does not count.
        if (codings.split(',').last().trimmed().compare("chunked", Qt::CaseInsensitive) == 0) {
            FFraming = Framing::Chunked;
            FStep = Step::ChunkSize;
        } else {
            FFraming = Framing::UntilClose;
        }
        return true;
    }
    const QByteArray lengths = Field("Content-Length");
    if (lengths.isEmpty()) {
        FFraming = Framing::UntilClose;
        return true;
    }
    // Repeats of one length are tolerated, differing lengths are not.
    QByteArray length;
    for (const QByteArray& part : lengths.split(',')) {
        const QByteArray v = part.trimmed();
        // "5, 5" gives 5 and "5, 6" fails. Eighteen digits at most keep the value within a qint64.
        if (!allDigits(v, false) || v.size() > 18 || (!length.isEmpty() && v.toLongLong() != length.toLongLong()))
            return Fail(QStringLiteral("the answer's length is not one number"));
        length = v;
    }
    FFraming = Framing::Length;
    FLength = FLeft = length.toLongLong();
    return true;
}

// Goes round until the bytes run out, the body ends or a problem shows. "5", "hello", an empty
// line, "0" and an empty line pass through ChunkSize, ChunkData, ChunkEnd, ChunkSize and Trailer
// to Done, with "hello" left in FHeld.
bool THttpAnswerReader::PumpChunks(QIODevice& source)
{
    QByteArray line;
    for (;;) {
        switch (FStep) {
        case Step::ChunkSize: {
            if (!TakeLine(source, line))
                return FProblem.isEmpty();
            // A chunk extension after the semicolon is ignored: "1a;x=y" is a chunk of 26 bytes.
            const qsizetype semi = line.indexOf(';');
            const QByteArray hex = (semi < 0 ? line : line.left(semi)).trimmed();
            // Fifteen hex digits are 60 bits, so the size cannot overflow the signed FLeft.
            if (!allDigits(hex, true) || hex.size() > 15)
                return Fail(QStringLiteral("a chunk's size is malformed"));
            FLeft = hex.toLongLong(nullptr, 16);
            FStep = FLeft == 0 ? Step::Trailer : Step::ChunkData;
            break;
        }
        case Step::ChunkData: {
            const qint64 want = std::min(source.bytesAvailable(), FLeft);
            if (want <= 0)
                return true;
            // Once the caller has read everything held, the buffer starts again at 0; until then
            // new data is appended behind the bytes already read.
            if (FHeldAt > 0 && FHeldAt == FHeld.size()) {
                FHeld.clear();
                FHeldAt = 0;
            }
            const qsizetype at = FHeld.size();
            // Grown first so that the source writes straight into it, then cut to what really
            // came; a read error counts as 0 bytes.
            FHeld.resize(at + want);
            const qint64 got = std::max<qint64>(0, source.read(FHeld.data() + at, want));
            FHeld.resize(at + got);
            FLeft -= got;
            if (got < want)
                return true;
            if (FLeft == 0)
                FStep = Step::ChunkEnd;
            break;
        }
        case Step::ChunkEnd:
            if (!TakeLine(source, line))
                return FProblem.isEmpty();
            if (!line.isEmpty())
                return Fail(QStringLiteral("a chunk does not end where its size says"));
            FStep = Step::ChunkSize;
            break;
        case Step::Trailer:
            if (!TakeLine(source, line))
                return FProblem.isEmpty();
            // Trailer lines share the head's byte budget, so they cannot go on without end.
            FHeadBytes += line.size() + 2;
            if (FHeadBytes > kMaxHead)
                return Fail(QStringLiteral("the answer's head is too long"));
            if (line.isEmpty())
                FStep = Step::Done; // trailer fields are not used
            break;
        default: return true;
        }
    }
}

qint64 THttpAnswerReader::Available(const QIODevice& source) const
{
    // For chunks only decoded bytes count, since what waits in the source still contains size
    // lines.
    qint64 n = Held();
    if (FFraming == Framing::Length)
        n += std::min(source.bytesAvailable(), FLeft);
    else if (FFraming == Framing::UntilClose)
        n += source.bytesAvailable();
    return n;
}

qint64 THttpAnswerReader::Read(QIODevice& source, char* dest, qint64 max)
{
    qint64 got = 0;
    // Held bytes came before those in the source, so they go out first. With 10 held and max 30,
    // up to 20 more are read directly from the source.
    if (const qint64 held = Held(); held > 0 && max > 0) {
        got = std::min(held, max);
        std::memcpy(dest, FHeld.constData() + FHeldAt, size_t(got));
        FHeldAt += got;
        if (FHeldAt == FHeld.size()) {
            FHeld.clear();
            FHeldAt = 0;
        }
    }
    const bool direct = (FFraming == Framing::Length && FLeft > 0) || (FFraming == Framing::UntilClose && !FEnded);
    if (got < max && direct) {
        const qint64 want = FFraming == Framing::Length ? std::min(max - got, FLeft) : max - got;
        const qint64 r = source.read(dest + got, want);
        if (r > 0) {
            got += r;
            if (FFraming == Framing::Length)
                FLeft -= r;
        }
    }
    return got;
}

bool THttpAnswerReader::Complete(const QIODevice& source) const
{
    switch (FFraming) {
    case Framing::None: return true;
    // FLeft falls as bytes are taken, so with 100 left and 100 waiting the body is complete,
    // though unread.
    case Framing::Length: return source.bytesAvailable() >= FLeft;
    case Framing::Chunked: return FStep == Step::Done;
    case Framing::UntilClose: return FEnded;
    default: return false;
    }
}

void THttpAnswerReader::TakeRest(QIODevice& source)
{
    qint64 n = 0;
    // Capped at FLeft, so bytes after the body stay in the source. Chunked bodies give n = 0, as
    // their data is already in FHeld.
    if (FFraming == Framing::Length)
        n = std::min(FLeft, source.bytesAvailable());
    else if (FFraming == Framing::UntilClose)
        n = source.bytesAvailable();
    if (n <= 0)
        return;
    if (FHeldAt > 0) {
        // Bytes already read are cut off before the rest is appended, which keeps the body's
        // order.
        FHeld.remove(0, FHeldAt);
        FHeldAt = 0;
    }
    const QByteArray rest = source.read(n);
    FHeld += rest;
    if (FFraming == Framing::Length)
        FLeft -= rest.size();
}

bool THttpAnswerReader::Closed(QIODevice& source)
{
    if (FFraming == Framing::UntilClose) {
        // The rest is fetched before FEnded is set, because Read leaves the source alone from then
        // on.
        TakeRest(source);
        FEnded = true;
        return true;
    }
    return HeadComplete() && Complete(source);
}
