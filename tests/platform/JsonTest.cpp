/*
 * Parses, queries, edits and writes JSON through JsonObject, JsonArray and JsonValue. Several
 * tests write a value out and parse it again, so the reader and the writer check each other.
 * Members form an ordered sequence in which a key may repeat, and lookups by key take the first
 * match. Malformed text throws EJsonError with a line and column, whereas a typed getter that
 * finds no member, or one of an unsuitable kind, returns the caller's default.
 */
#include "platform/json/Json.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

using namespace plat;

TEST(Json, KeepsOrderAndDuplicatesAndFindsFirst)
{
    const JsonObject o = JsonObject::parse(QByteArray(R"({"b":1,"a":2,"b":3})"));
    ASSERT_EQ(o.count(), 3);
    EXPECT_EQ(o.keyAt(0), "b");
    EXPECT_EQ(o.keyAt(1), "a");
    EXPECT_EQ(o.keys(), (QStringList{"b", "a", "b"}));
    EXPECT_EQ(o.getInt("b"), 1);
    EXPECT_EQ(o.toJson(), QByteArray(R"({"b":1,"a":2,"b":3})"));
}

TEST(Json, RoundTripKeepsNumberKindsAndText)
{
    const QByteArray text =
        R"({"i":3,"d":3.0,"neg":-9223372036854775808,"f":0.1,"s":"Gr\u00fc\u00dfe \"q\" \\ \n","t":true,)"
        R"("n":null,"a":[1,[],{}],"o":{"x":{"y":[false]}}})";
    const JsonObject o = JsonObject::parse(text);
    EXPECT_TRUE(o.find("i")->isInt());
    EXPECT_TRUE(o.find("d")->isDouble());
    // The digits alone are one more than INT64_MAX, so the sign has to count before the number is
    // judged too large for an integer.
    EXPECT_EQ(o.getInt64("neg"), INT64_MIN);
    EXPECT_EQ(o.getString("s"), QString::fromUtf8("Grüße \"q\" \\ \n"));
    const JsonObject again = JsonObject::parse(o.toJson());
    EXPECT_EQ(again, o);
    EXPECT_EQ(JsonObject::parse(o.toJson(JsonFormat::indented(4))), o);
    EXPECT_TRUE(again.find("d")->isDouble()); // 3.0 stays a float after writing
}

TEST(Json, TypedGettersWithDefaults)
{
    const JsonObject o = JsonObject::parse(QByteArray(
        R"({"s":"x","i":7,"d":2.0,"h":2.5,"big":5000000000,"b":true,"o":{"k":1},"a":[1,"two",3.5]})"));
    EXPECT_EQ(o.getString("s", "def"), "x");
    EXPECT_EQ(o.getString("i", "def"), "def"); // no conversion of numbers to text
    EXPECT_EQ(o.getString("missing", "def"), "def");
    EXPECT_EQ(o.getInt("i", -1), 7);
    EXPECT_EQ(o.getInt("d", -1), 2);    // integral float converts
    EXPECT_EQ(o.getInt("h", -1), -1);   // a fraction does not
    EXPECT_EQ(o.getInt("big", -1), -1); // out of 32-bit range
    EXPECT_EQ(o.getInt64("big"), 5000000000LL);
    EXPECT_EQ(o.getInt("s", -1), -1);
    EXPECT_DOUBLE_EQ(o.getDouble("i"), 7.0);
    EXPECT_DOUBLE_EQ(o.getDouble("s", 1.5), 1.5);
    EXPECT_TRUE(o.getBool("b"));
    EXPECT_TRUE(o.getBool("i", true));
    ASSERT_NE(o.getObject("o"), nullptr);
    EXPECT_EQ(o.getObject("o")->getInt("k"), 1);
    // Asking for an object where an array is stored gives null instead of an exception.
    EXPECT_EQ(o.getObject("a"), nullptr);
    const JsonArray* a = o.getArray("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getInt(0), 1);
    EXPECT_EQ(a->getString(1), "two");
    EXPECT_DOUBLE_EQ(a->getDouble(2), 3.5);
    // An index past the three elements yields the default, just as a missing key does.
    EXPECT_EQ(a->getInt(9, -4), -4);
}

TEST(Json, EditingMembers)
{
    JsonObject o;
    o.add("a", 1);
    o.add("a", 2);
    o.set("a", "first");            // replaces the first only
    o.set("z", 2.5);                // appended
    o.insert(0, "start", nullptr);
    // The reference is to the array inside o, so edits made through arr appear in o's output.
    JsonArray& arr = o.addArray("list");
    arr.add(true);
    arr.addObject().add("k", QString("v"));
    // Inserting at 0 shifts the elements already there, giving 42, true, {"k":"v"}.
    arr.insert(0, qint64(42));
    EXPECT_EQ(o.toJson(), QByteArray(R"({"start":null,"a":"first","a":2,"z":2.5,"list":[42,true,{"k":"v"}]})"));
    // Only the first "a" goes, so the next lookup finds the second one, with value 2. Removing
    // index 0 then drops "start" and leaves that "a" in front.
    EXPECT_TRUE(o.remove("a"));
    EXPECT_EQ(o.getInt("a"), 2);
    EXPECT_FALSE(o.remove("nope"));
    o.removeAt(0);
    EXPECT_EQ(o.keyAt(0), "a");

    // Copies are deep.
    JsonObject copy = o;
    copy.getArray("list")->clear();
    EXPECT_EQ(o.getArray("list")->count(), 3);
}

TEST(Json, IndentedLayout)
{
    JsonObject o;
    o.add("a", 1);
    o.addArray("b").add("x");
    // Each nesting level adds one indent step, a space follows the colon, and no line break ends
    // the text.
    EXPECT_EQ(o.toJson(JsonFormat::indented(2)), QByteArray("{\n  \"a\": 1,\n  \"b\": [\n    \"x\"\n  ]\n}"));
    EXPECT_EQ(o.toJson(JsonFormat::indented(1, '\t')), QByteArray("{\n\t\"a\": 1,\n\t\"b\": [\n\t\t\"x\"\n\t]\n}"));
}

TEST(Json, AsciiOnlyEscapesEveryCharacterAbove127AndTheSlash)
{
    JsonObject o;
    o.add(QString::fromUtf8("k\xC3\xA9y/"), QString::fromUtf8("a/b\\/ \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80") +
                                                QString(QChar(8)) + "\t\n\f\r" + QString(QChar(1)) + QChar(0x7F));
    const QByteArray text = o.toJson(JsonFormat::compactAscii());
    EXPECT_EQ(text, QByteArray(R"({"k\u00E9y\/":"a\/b\\\/ \u00E9\u20AC\uD83D\uDE00\b\t\n\f\r\u0001)") + char(0x7F) +
                        "\"}");
    for (char c : text)
        EXPECT_LT(uchar(c), 128) << "plain ASCII only";
    // It reads back as the same text.
    EXPECT_EQ(JsonObject::parse(text), o);
}

TEST(Json, BadInputGivesPositionedError)
{
    using namespace std::string_view_literals;
    // A string_view made with sv keeps its NUL bytes; a plain C string would end at the first one
    // and hide the garbage behind it.
    struct Case { std::string_view text; int line; int column; };
    // Lines and columns count from 1 and name the first byte that cannot be accepted: the x after
    // {"a":1} and a space is column 9. Input that ends too early is reported one past its end, so
    // [1,2 gives column 5.
    const Case cases[] = {
        {"{\"a\":1,\n \"b\":}"sv, 2, 6},
        {"[1,2"sv, 1, 5},
        {"{\"a\":1} x"sv, 1, 9},
        {""sv, 1, 1},
        {"{\"a\":\"\xC3\"}"sv, 1, 7}, // broken UTF-8
        // Nothing but whitespace after the value, a NUL byte included.
        {"123\0"sv, 1, 4},
        {"{\"a\":1}\0garbage"sv, 1, 8},
        {"[1] \n\0"sv, 2, 1},
        {"\"x\"\0\0"sv, 1, 4},
    };
    for (const Case& c : cases) {
        const QByteArray text(c.text.data(), qsizetype(c.text.size()));
        try {
            JsonValue::parse(text);
            ADD_FAILURE() << "accepted: " << text.toPercentEncoding().toStdString();
        } catch (const EJsonError& e) {
            EXPECT_EQ(e.line(), c.line) << text.toPercentEncoding().toStdString() << " " << e.Message().toStdString();
            EXPECT_EQ(e.column(), c.column) << text.toPercentEncoding().toStdString() << " " << e.Message().toStdString();
            EXPECT_TRUE(e.Message().startsWith("Invalid JSON at line")) << e.Message().toStdString();
        }
    }
    // Valid JSON whose root is of the wrong kind is refused with the same exception.
    EXPECT_THROW(JsonObject::parse(QByteArray("[1]")), EJsonError);
    EXPECT_THROW(JsonArray::parse(QByteArray("{}")), EJsonError);
    // The explicit length 3 makes the NUL part of the input.
    EXPECT_THROW(JsonObject::parse(QByteArray("{}\0", 3)), EJsonError);
    // Trailing whitespace is still fine.
    EXPECT_EQ(JsonValue::parse(QByteArray(" [1] \r\n\t ")).toArray()->count(), 1);
}

TEST(Json, NestingLimitAndBom)
{
    // The limit is inclusive: exactly JsonMaxDepth open brackets pass and one more fails.
    const QByteArray ok = QByteArray(JsonMaxDepth, '[') + QByteArray(JsonMaxDepth, ']');
    EXPECT_NO_THROW(JsonValue::parse(ok));
    const QByteArray deep = QByteArray(JsonMaxDepth + 1, '[') + QByteArray(JsonMaxDepth + 1, ']');
    try {
        JsonValue::parse(deep);
        ADD_FAILURE() << "too deep accepted";
    } catch (const EJsonError& e) {
        EXPECT_TRUE(e.Message().contains("nesting deeper than")) << e.Message().toStdString();
    }
    EXPECT_EQ(JsonObject::parse(QByteArray("\xEF\xBB\xBF{\"a\":1}")).getInt("a"), 1);
}

// Each number is the double the C library reads from the same text, bit for
// bit; zeros written with digits or an exponent once went through
// RapidJSON's exact path, which passes zero to clz() (a wrong number in a
// release build).
TEST(Json, NumbersReadAsTheCLibraryReadsThem)
{
    // The list covers zeros in odd spellings, underflow to zero, subnormals, the largest double
    // and integers just outside the 64-bit range, which become doubles. The last value lies
    // exactly halfway between 1 and the next double, so it tests the rounding.
    const char* doubles[] = {"0e100", "0.000000000000000000000000", "-0e5", "0.0e-7", "1e-400", "-1e-400",
                             "2.2250738585072011e-308", "4.9406564584124654e-324", "0.1", "3.0", "1.7976931348623157e308",
                             "123456789012345678901234567890", "9223372036854775808", "-9223372036854775809",
                             "0.30000000000000004", "1.00000000000000011102230246251565404236316680908203125"};
    for (const char* text : doubles) {
        // v is an object of its own because the parsed document is a temporary that ends with this
        // statement.
        const JsonValue v = JsonValue::parse(QByteArray("[") + text + "]").toArray()->at(0);
        ASSERT_TRUE(v.isDouble()) << text;
        const double want = std::strtod(text, nullptr);
        const double got = v.toDouble();
        // Comparing bytes tells -0.0 from 0.0, which == treats as equal, so "-0e5" must keep its
        // sign.
        EXPECT_EQ(std::memcmp(&got, &want, sizeof want), 0) << text << ": " << got << " against " << want;
    }
    EXPECT_EQ(JsonValue::parse(QByteArray("9223372036854775807")).toInt64(), INT64_MAX);
    // Without a fraction or exponent, -0 counts as an integer, unlike "-0e5" above.
    EXPECT_TRUE(JsonValue::parse(QByteArray("-0")).isInt());
    // The default of 5 differs from the expected 0, which proves that the member itself was read.
    EXPECT_EQ(JsonObject::parse(QByteArray(R"({"pageWidthMM":0.000000000000000000000000})")).getDouble("pageWidthMM", 5), 0.0);
    // All three have the magnitude 1e309, beyond the largest double of about 1.8e308, and are
    // refused instead of becoming infinity.
    for (const char* tooBig : {"10e308", "1e309", "-0.00001e314"}) {
        try {
            JsonValue::parse(QByteArray(tooBig));
            ADD_FAILURE() << "accepted: " << tooBig;
        } catch (const EJsonError& e) {
            EXPECT_TRUE(e.Message().contains("Number too big")) << tooBig << ": " << e.Message().toStdString();
        }
    }
}

// A string or key that begins with U+FEFF keeps it, written raw or escaped,
// and reads back the same after writing (the fuzzer's "\uFEFF\uFEFF").
TEST(Json, ALeadingByteOrderMarkInAStringIsKept)
{
    const QString bom(QChar(0xFEFF));
    // With two marks in a row, dropping just the leading one would still shorten the string and
    // fail the comparison.
    for (const QByteArray& text : {QByteArray("\"\xEF\xBB\xBF\xEF\xBB\xBF\""), QByteArray("\"\\ufeff\\ufeff\"")}) {
        const plat::JsonValue v = plat::JsonValue::parse(text);
        EXPECT_EQ(v.toString(), bom + bom);
        EXPECT_TRUE(plat::JsonValue::parse(v.toJson(plat::JsonFormat::compact())) == v);
    }
    const plat::JsonObject o = plat::JsonObject::parse(QString::fromUtf8("{\"\xEF\xBB\xBFkey\":1}"));
    EXPECT_TRUE(o.contains(bom + QStringLiteral("key")));
    // A mark before the document is no part of it.
    EXPECT_EQ(plat::JsonValue::parse(QByteArray("\xEF\xBB\xBF\"a\"")).toString(), QStringLiteral("a"));
}
