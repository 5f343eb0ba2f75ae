// The HTTP/1.1 answer reader of the direct download: heads, the three kinds
// of body framing, answers that arrive a byte at a time, and malformed or
// oversized answers, each read from a growing in-memory connection.
#include "webupdate/HttpAnswer.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {

using Framing = THttpAnswerReader::Framing;

// A connection the answer arrives on in pieces of `step` bytes; the body is
// read with reads of at most `readMax` bytes after each piece.
struct Outcome {
    // A refused answer sets only ok, problem and whatever body came out of earlier pieces; status
    // stays 0 and framing Unknown, so look at ok first.
    bool ok = true;
    QString problem;
    int status = 0;
    Framing framing = Framing::Unknown;
    QByteArray body;
    bool complete = false;
    // Also true where the body was whole before the end: a length of 5 with its 5 bytes passes, a
    // length of 10 with 3 bytes does not.
    bool closedWell = false;
};

// Plays the network: appends each piece to the bytes under the buffer, pumps the reader, then
// drains what it offers, so that parsing and body reads take turns. Returns at the first piece
// that is refused.
Outcome readAnswer(const QByteArray& wire, int step, qint64 readMax = 1 << 20, bool noBody = false)
{
    // The buffer reads this array in place, so bytes appended to it become readable behind the
    // current position without reopening; it has to outlive the buffer.
    QByteArray backing;
    QBuffer connection(&backing);
    connection.open(QIODevice::ReadOnly);
    THttpAnswerReader r(noBody);
    Outcome out;
    // The test for at == 0 gives an empty wire one round, so that the reader is pumped at least
    // once.
    for (qsizetype at = 0; at < wire.size() || at == 0; at += step) {
        backing.append(wire.mid(at, step));
        if (!r.Pump(connection)) {
            out.ok = false;
            out.problem = r.Problem();
            return out;
        }
        std::vector<char> piece(static_cast<size_t>(readMax));
        // Draining after every piece keeps the reader from counting on a body that has arrived
        // whole. With readMax 3 the 5 bytes of "Hello" take at least two reads.
        while (r.HeadComplete() && r.Available(connection) > 0) {
            const qint64 n = r.Read(connection, piece.data(), readMax);
            EXPECT_GT(n, 0);
            EXPECT_LE(n, readMax);
            out.body.append(piece.data(), n);
        }
        if (wire.isEmpty())
            break;
    }
    out.status = r.Status();
    out.framing = r.BodyFraming();
    // Asked before Closed, because the table wants to know whether the body was whole while the
    // connection still stood. A body that runs up to the end of the connection gives false here
    // and true from Closed.
    out.complete = r.HeadComplete() && r.Complete(connection);
    out.closedWell = r.Closed(connection);
    std::vector<char> rest(1 << 16);
    // Takes what can still be read once the end is known. For a length of 3 with "abcdef" on the
    // wire nothing more may come out here, or the comparison with "abc" fails.
    for (qint64 n; (n = r.Read(connection, rest.data(), qint64(rest.size()))) > 0;)
        out.body.append(rest.data(), n);
    return out;
}

struct Case {
    const char* name;
    QByteArray wire;
    int status;
    Framing framing;
    QByteArray body;
    bool complete;   // before the connection ends
    bool closedWell; // the end of the connection ends the body
};

TEST(HttpAnswer, FramingsInPiecesOfEverySize)
{
    // Chunks of 5, 1 and 6 bytes make the 12 of "Hello world!". The second has an extension with a
    // quoted space, the third a size with leading zeros, and a trailer field follows the last
    // chunk; none of that may reach the body.
    const QByteArray chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                               "5\r\nHello\r\n1;name=\"x y\"\r\n \r\n0006\r\nworld!\r\n0\r\nX-Trailer: 1\r\n\r\n";
    // Some rows fix less obvious rules. "gzip, CHUNKED" gives "abc" as sent, since only the chunk
    // framing is taken off. Of a chunk of size A, that is 10, the 5 bytes that came are still
    // handed out. A 204 is complete although it announces 7 bytes, and the 404 is taken from the
    // third head, after two interim ones.
    const Case cases[] = {
        {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Type: text/plain\r\n\r\nHello", 200, Framing::Length,
         "Hello", true, true},
        {"length, more behind the body", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabcdef", 200, Framing::Length,
         "abc", true, true},
        {"length, repeated alike", "HTTP/1.1 200 OK\r\nContent-Length: 2, 2\r\nContent-Length: 2\r\n\r\nab", 200,
         Framing::Length, "ab", true, true},
        {"length, cut short", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", 200, Framing::Length, "abc", false,
         false},
        {"chunked, extensions and a trailer", chunked, 200, Framing::Chunked, "Hello world!", true, true},
        {"chunked wins over a length", "HTTP/1.1 200 OK\r\nContent-Length: 99\r\ntransfer-encoding: gzip, CHUNKED\r\n\r\n"
                                      "3\r\nabc\r\n0\r\n\r\n",
         200, Framing::Chunked, "abc", true, true},
        {"chunked, cut in a chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nA\r\n01234", 200,
         Framing::Chunked, "01234", false, false},
        {"up to the end of the connection", "HTTP/1.0 200 OK\r\nServer: old\r\n\r\nall of it", 200,
         Framing::UntilClose, "all of it", false, true},
        {"no body for 204", "HTTP/1.1 204 No Content\r\nContent-Length: 7\r\n\r\n", 204, Framing::None, "", true,
         true},
        {"interim answers first", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\n"
                                  "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone",
         404, Framing::Length, "gone", true, true},
        {"bare line feeds and no reason", "HTTP/1.1 200\nContent-Length: 2\n\nok", 200, Framing::Length, "ok", true,
         true},
    };
    // Pieces of 1 part every CR from its LF, 2 and 7 move the cuts elsewhere, and 1 << 20 brings
    // each answer whole; the outcome must not depend on it.
    for (const Case& c : cases)
        for (const int step : {1, 2, 7, 1 << 20}) {
            const Outcome o = readAnswer(c.wire, step, 3);
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(step));
            ASSERT_TRUE(o.ok) << o.problem.toStdString();
            EXPECT_EQ(o.status, c.status);
            EXPECT_EQ(o.framing, c.framing);
            EXPECT_EQ(o.body, c.body);
            EXPECT_EQ(o.complete, c.complete);
            EXPECT_EQ(o.closedWell, c.closedWell);
        }
}

TEST(HttpAnswer, TheHeadKeepsTheServersFieldsAndAHeadRequestHasNoBody)
{
    const QByteArray wire = "HTTP/1.1 301 Moved Permanently\r\nlocation: /there\r\nSet-Thing: a\r\n"
                            "X-Folded: one\r\n\ttwo\r\nset-thing: b\r\nContent-Length: 5\r\n\r\n";
    QByteArray backing = wire;
    QBuffer connection(&backing);
    connection.open(QIODevice::ReadOnly);
    // With true the reader expects no body, as after a HEAD request: Content-Length: 5 is then
    // only a field, and the answer is complete with its head.
    THttpAnswerReader r(true);
    ASSERT_TRUE(r.Pump(connection));
    ASSERT_TRUE(r.HeadComplete());
    EXPECT_EQ(r.Status(), 301);
    EXPECT_EQ(r.Reason(), "Moved Permanently");
    // Fields keeps the spelling the server sent, while Field finds a name whatever its case.
    EXPECT_EQ(r.Fields().first().first, "location");
    EXPECT_EQ(r.Field("Location"), "/there");
    // Repeated fields are joined in order of arrival, even with another field between them.
    EXPECT_EQ(r.Field("SET-THING"), "a, b");
    // The line break and the tab of the folded line come out as one space.
    EXPECT_EQ(r.Field("X-Folded"), "one two");
    EXPECT_EQ(r.BodyFraming(), Framing::None);
    EXPECT_TRUE(r.Complete(connection));
}

TEST(HttpAnswer, MalformedAndOversizedAnswersAreRefused)
{
    const QByteArray ok = "HTTP/1.1 200 OK\r\n";
    // Some rows rest on their numbers. Hex 1000000000000000 is 2 to the 60th, which fits 64 bits,
    // so it takes a lower bound to refuse it; twenty nines do not fit. 20 fields of 8007 bytes
    // make a head of over 160000, 14 of 10005 make trailers of 140070. The line that is too long
    // never ends, so the reader must give up on length alone instead of waiting for a line feed.
    const std::pair<const char*, QByteArray> cases[] = {
        {"not HTTP", "SSH-2.0-OpenSSH\r\n\r\n"},
        {"HTTP/2 status line", "HTTP/2 200\r\n\r\n"},
        {"status not three digits", "HTTP/1.1 20x OK\r\n\r\n"},
        {"status run on", "HTTP/1.1 2000 OK\r\n\r\n"},
        {"switching protocols", "HTTP/1.1 101 Switching Protocols\r\nUpgrade: h2c\r\n\r\n"},
        {"field without a colon", ok + "Content-Length 5\r\n\r\n"},
        {"space before the colon", ok + "Content-Length : 5\r\n\r\n"},
        {"fold before any field", ok + " folded\r\n\r\n"},
        {"length not a number", ok + "Content-Length: 5x\r\n\r\n"},
        {"negative length", ok + "Content-Length: -5\r\n\r\n"},
        {"lengths that differ", ok + "Content-Length: 5\r\nContent-Length: 6\r\n\r\n"},
        {"length past 64 bits", ok + "Content-Length: 99999999999999999999\r\n\r\n"},
        {"chunk size not hex", ok + "Transfer-Encoding: chunked\r\n\r\nzz\r\n"},
        {"chunk size too large", ok + "Transfer-Encoding: chunked\r\n\r\n1000000000000000\r\n"},
        {"chunk size missing", ok + "Transfer-Encoding: chunked\r\n\r\n;ext\r\n"},
        {"chunk longer than its size", ok + "Transfer-Encoding: chunked\r\n\r\n2\r\nabc\r\n0\r\n\r\n"},
        {"line too long", ok + "X: " + QByteArray(THttpAnswerReader::kMaxLine + 10, 'a')},
        {"head too long", ok + QByteArray("X-A: ").append(QByteArray(8000, 'a')).append("\r\n").repeated(20)},
        {"too many fields", ok + QByteArray("X: 1\r\n").repeated(THttpAnswerReader::kMaxFields + 1) + "\r\n"},
        {"trailers too long", ok + "Transfer-Encoding: chunked\r\n\r\n0\r\n"
                                   + QByteArray("T: ").append(QByteArray(10000, 't')).append("\r\n").repeated(14)},
    };
    for (const auto& [name, wire] : cases)
        for (const int step : {1, 4096, 1 << 20}) {
            // Pieces of 4096 still bring the head that is too long in 40 parts, so the limits are
            // also tried on input that has arrived only partly.
            if (step == 1 && wire.size() > 4096)
                continue; // a byte at a time only where it is quick
            const Outcome o = readAnswer(wire, step);
            EXPECT_FALSE(o.ok) << name << ", pieces of " << step;
            EXPECT_FALSE(o.problem.isEmpty()) << name;
        }
    // A long line that is still within the bound passes.
    const Outcome fine = readAnswer(ok + "X: " + QByteArray(THttpAnswerReader::kMaxLine - 10, 'a')
                                        + "\r\nContent-Length: 1\r\n\r\n!",
                                    1000);
    // The field line has kMaxLine - 7 characters, or kMaxLine - 5 with its line end, so it is
    // within the bound whichever way it is counted.
    EXPECT_TRUE(fine.ok) << fine.problem.toStdString();
    EXPECT_EQ(fine.body, "!");
}

// An answer nobody reads yet: its body stays in the connection until taken,
// and once moved over the connection may go without losing a byte.
TEST(HttpAnswer, TheRestOfACompleteBodyOutlivesTheConnection)
{
    // In the chunked wire the 4 bytes left over lie behind another size line, so moving the rest
    // has to take off that framing too.
    for (const QByteArray& wire :
         {QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nabcdef"),
          QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n4\r\ncdef\r\n0\r\n\r\n")}) {
        QByteArray backing = wire;
        QBuffer connection(&backing);
        connection.open(QIODevice::ReadOnly);
        THttpAnswerReader r;
        ASSERT_TRUE(r.Pump(connection));
        char two[2];
        ASSERT_EQ(r.Read(connection, two, 2), 2);
        // Complete speaks of arrival, not of reading: it holds with 4 of the 6 bytes still
        // untaken. It is checked before TakeRest because bytes still under way could not be moved
        // over.
        ASSERT_TRUE(r.Complete(connection));
        r.TakeRest(connection);
        // An empty device takes the place of the connection, so the 4 bytes reported below can
        // come only from the reader itself.
        QBuffer gone;
        gone.open(QIODevice::ReadOnly);
        EXPECT_EQ(r.Available(gone), 4);
        char rest[8];
        // Asks for 8 bytes and gets the 4 there are, as the read ends with the body.
        ASSERT_EQ(r.Read(gone, rest, 8), 4);
        EXPECT_EQ(QByteArray(rest, 4), "cdef");
        EXPECT_EQ(r.Available(gone), 0);
    }
}

} // namespace
