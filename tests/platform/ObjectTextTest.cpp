// The text form of component records: a record built byte by byte with every
// kind of value against its text, and records cut anywhere refused.
#include "platform/vcl/ComponentStream.h"
#include "platform/vcl/ObjectText.h"

#include <gtest/gtest.h>

namespace {

// Prefixes the bytes with a single length byte, so a string can have 255 bytes at most. An empty
// string becomes one zero byte, the same byte that ends a list in the record.
QByteArray shortStr(const char* s)
{
    const QByteArray b(s);
    return char(b.size()) + b;
}

// After the signature come class name and object name, then the properties, each as name, kind
// byte and value. Byte arrays that hold a zero are given their length, since a plain C string
// would end at it.
QByteArray sampleRecord()
{
    QByteArray r("TPF0");
    r += shortStr("TThing") + shortStr("Root");
    // Kind 3 is a 16-bit integer, low byte first: 2C 01 is 0x012C, or 300.
    r += shortStr("Width") + QByteArray("\x03\x2C\x01", 3);
    r += shortStr("Name2") + QByteArray("\x06\x04", 2) + "it's";
    // Kind 2 is one signed byte: FB is 251 - 256 = -5.
    r += shortStr("Tag") + QByteArray("\x02\xFB", 2);
    r += shortStr("Visible") + QByteArray("\x09", 1);
    r += shortStr("Kind") + QByteArray("\x07", 1) + shortStr("skA");
    // The elements of a set have no kind byte of their own; an empty string ends them.
    r += shortStr("Opts") + QByteArray("\x0B", 1) + shortStr("a") + shortStr("b") + QByteArray(1, '\0');
    r += shortStr("Lines.Strings") + QByteArray("\x01\x06\x01x\x06\x01y\x00", 8);
    r += shortStr("Data") + QByteArray("\x0A\x03\x00\x00\x00\x01\x02\xFF", 8);
    // The count 2 is in UTF-16 units, not bytes: 00E9 is shown as #233 and 000A as #10.
    r += shortStr("Text") + QByteArray("\x12\x02\x00\x00\x00\xE9\x00\x0A\x00", 9);
    r += QByteArray(1, '\0');
    r += shortStr("TChild") + shortStr("");
    // The four bytes are the single 0x3FC00000, or 1.5; the text marks this kind with an "s".
    r += shortStr("Ratio") + QByteArray("\x0F\x00\x00\xC0\x3F", 5);
    r += QByteArray(2, '\0'); // the child's properties and children
    r += QByteArray(1, '\0'); // the root's children
    return r;
}

TEST(ObjectText, EveryKindOfValueHasItsText)
{
    const QByteArray record = sampleRecord();
    const QByteArray data = record + record; // two records one after the other
    qsizetype pos = 0;
    const QString text = plat::ObjectBinaryToText(data, pos);
    EXPECT_EQ(pos, record.size());
    const QString expected = QStringLiteral("object Root: TThing\r\n"
                                            "  Width = 300\r\n"
                                            "  Name2 = 'it''s'\r\n"
                                            "  Tag = -5\r\n"
                                            "  Visible = True\r\n"
                                            "  Kind = skA\r\n"
                                            "  Opts = [a, b]\r\n"
                                            "  Lines.Strings = (\r\n"
                                            "    'x'\r\n"
                                            "    'y')\r\n"
                                            "  Data = {\r\n"
                                            "    0102FF}\r\n"
                                            "  Text = #233#10\r\n"
                                            "  object TChild\r\n"
                                            "    Ratio = 1.5s\r\n"
                                            "  end\r\n"
                                            "end\r\n");
    EXPECT_EQ(text.toStdString(), expected.toStdString());
    // pos now stands at the second record, so the same call reads on from there.
    EXPECT_EQ(plat::ObjectBinaryToText(data, pos), text);
    EXPECT_EQ(pos, data.size());
}

TEST(ObjectText, RecordsCutShortOrNotRecordsAreRefused)
{
    const QByteArray record = sampleRecord();
    // Tries each proper prefix, from no bytes at all to a record that lacks just its last zero. A
    // refused record must leave pos where it was.
    for (qsizetype n = 0; n < record.size(); ++n) {
        qsizetype pos = 0;
        EXPECT_THROW(plat::ObjectBinaryToText(record.left(n), pos), plat::EReadError) << n;
        EXPECT_EQ(pos, 0) << n;
    }
    QByteArray wrong = record;
    wrong[0] = 'X';
    qsizetype pos = 0;
    EXPECT_THROW(plat::ObjectBinaryToText(wrong, pos), plat::EReadError);
    // A binary length beyond the end.
    QByteArray huge("TPF0");
    // The length bytes give 0x7FFFFFFF with no data behind them, so the length has to be checked
    // against what is left.
    huge += shortStr("T") + shortStr("") + shortStr("Data") + QByteArray("\x0A\xFF\xFF\xFF\x7F", 5);
    EXPECT_THROW(plat::ObjectBinaryToText(huge, pos), plat::EReadError);
}

} // namespace
