// The input buffer of the transfer and its line reader.
#include "webupdate/Buffer.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {

QList<QByteArray> lines(const QByteArray& bytes)
{
    TBuffer b(1024);
    b.Add(bytes);
    QList<QByteArray> out;
    while (b.Last() > 0)
        out << b.NextLine();
    return out;
}

TEST(Buffer, HoldsAtMostOneByteLessThanItsCapacity)
{
    TBuffer b(10);
    EXPECT_EQ(b.Put(QByteArray(20, 'x').constData(), 20), 9);
    EXPECT_EQ(b.Last(), 9);
    EXPECT_EQ(b.Add("y"), 0);
    char out[4];
    EXPECT_EQ(b.Get(out, 4), 4);
    EXPECT_EQ(b.Room(), 4);
    EXPECT_EQ(b.Add("abcdefg"), 4); // the rest is moved down to make room
    EXPECT_EQ(b.GetStr(), QByteArray("xxxxxabcd"));
}

TEST(Buffer, LinesAreTrimmedAndEmptyOnesSkipped)
{
    struct Case {
        QByteArray in;
        QList<QByteArray> out;
    } cases[] = {
        {"abc\r\n\r\ndef", {"abc", "def"}},
        {"abc\r\n\r\n\r\n\r\nxyz\nend\n", {"abc", "xyz", "end"}},
        {"  padded \t\r\nlast", {"padded", "last"}},
        {"last without feed ", {"last without feed "}},
        {"\n\n\n", {""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lines(c.in), c.out) << c.in.toStdString();
}

TEST(Buffer, ReadUntilLeavesEverythingWhenTheMarkIsMissing)
{
    TBuffer b(64);
    b.Add("key=value;rest");
    EXPECT_EQ(b.ReadUntil('='), QByteArray("key"));
    EXPECT_EQ(b.ReadUntil('#'), QByteArray());
    EXPECT_EQ(b.GetStr(), QByteArray("value;rest"));
    b.NextLine();
    EXPECT_EQ(b.AsString(5), QStringLiteral("value"));
    EXPECT_EQ(b.Last(), 0);
}

TEST(Buffer, StreamsFarMoreThanItsCapacityInOrder)
{
    // What is taken from the front makes room at the back however often
    // the buffer wraps; a device fills it without a copy in between.
    QByteArray source(200000, Qt::Uninitialized);
    for (int i = 0; i < source.size(); ++i)
        source[i] = char(i * 31 + i / 251);
    QBuffer device(&source);
    device.open(QIODevice::ReadOnly);
    TBuffer b(4096);
    QByteArray got;
    char block[1000];
    while (got.size() < source.size()) {
        b.Fill(device, 3000);
        got.append(block, b.Get(block, 700));
    }
    EXPECT_EQ(got, source);
}

} // namespace
