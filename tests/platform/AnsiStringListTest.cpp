/*
 * Checks the conversion between Windows-1252 bytes and QString, and the helpers that treat a
 * QStringList as delimited text, as lines or as name=value pairs. Conversions are run both ways
 * where the text can be restored, and parsing rules with no way back are checked alone. The tests
 * share no state and can run in any order.
 */
#include "platform/rtl/Ansi.h"
#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

using namespace plat;

TEST(RtlAnsi, Windows1252BothWays)
{
    // Byte 81 has no character in Windows-1252, yet it must survive as U+0081. The loop over all
    // 256 values below holds every byte to the same rule.
    const QByteArray bytes("\x80\x8A\x9F\xE9\x41\x81", 6);
    const QString text = FromAnsi(bytes);
    EXPECT_EQ(text, QString::fromUtf8("\u20AC\u0160\u0178\u00E9A\u0081"));
    EXPECT_EQ(ToAnsi(text), bytes);
    // Characters outside the code page become "?", a surrogate pair one "?".
    EXPECT_EQ(ToAnsi(QString::fromUtf8("a\u4E2Db\U0001F600c")), QByteArray("a?b?c"));
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all += char(i);
    EXPECT_EQ(ToAnsi(FromAnsi(all)), all);
}

TEST(RtlStringList, CommaTextQuoting)
{
    struct {
        QStringList list;
        const char* text;
    } cases[] = {
        {{"a", "b", "c"}, "a,b,c"},
        {{"a b", "c"}, "\"a b\",c"},
        {{"x,y"}, "\"x,y\""},
        {{"say \"hi\""}, "\"say \"\"hi\"\"\""},
        {{""}, "\"\""},
        {{"a", "", "b"}, "a,,b"},
        {{}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetCommaText(c.list), QString::fromUtf8(c.text));
        // A list of one empty string is written as a pair of quotes, which keeps it apart from the
        // empty list, written as nothing.
        EXPECT_EQ(ParseCommaText(QString::fromUtf8(c.text)), c.list.isEmpty() ? QStringList() : c.list) << c.text;
    }
}

TEST(RtlStringList, CommaTextParsingRules)
{
    EXPECT_EQ(ParseCommaText(" a b ,c"), (QStringList{"a", "b", "c"}));    // blanks split without strict
    EXPECT_EQ(ParseCommaText("a,"), (QStringList{"a", ""}));              // trailing delimiter
    EXPECT_EQ(ParseCommaText("\"ab\"cd,e"), (QStringList{"ab", "cd", "e"})); // text after a closing quote
    EXPECT_EQ(ParseCommaText("\"open"), (QStringList{"open"}));            // unterminated quote
    EXPECT_EQ(ParseDelimitedText(" a b ;c", ';', '"', true), (QStringList{" a b ", "c"}));
    EXPECT_EQ(GetDelimitedText({"a b", "c;d"}, ';', '"', true), "a b;\"c;d\"");
    EXPECT_EQ(GetDelimitedText({"a'b"}, ',', '\''), "'a''b'");
}

TEST(RtlStringList, NamesAndValues)
{
    QStringList l{"Left=10", "top=20", "plain"};
    EXPECT_EQ(ListValue(l, "TOP"), "20");
    EXPECT_EQ(ListName(l, 0), "Left");
    EXPECT_EQ(ListIndexOfName(l, "plain"), -1);
    SetListValue(l, "Width", "5");
    SetListValue(l, "left", "11");
    // An empty value removes the line. The names are matched without case, so "left" above
    // replaced "Left=10" in its place, new spelling included.
    SetListValue(l, "top", "");
    EXPECT_EQ(l, (QStringList{"left=11", "plain", "Width=5"}));
    EXPECT_EQ(ParseListText("a\r\nb\nc\r"), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(GetListText({"a", "b"}), "a\r\nb\r\n");
}
