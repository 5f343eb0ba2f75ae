/*
 * Checks the GS1 application identifier table, the validation of single elements, the building and
 * parsing of element strings, and the job collection that holds them per build. Elements take
 * their lengths, patterns and separator needs from one static lookup table, so the fixture reloads
 * the built-in table before each of its tests. An element is validated first by itself, where
 * options may change its value, and then as part of a dataset, which orders the elements and
 * places the separators. JSON round trips and the streaming of the collection by property name are
 * compared as exact text.
 */
#include <gtest/gtest.h>

#include "barcodes/classGS1ApplicationIdentifiers.h"
#include "barcodes/classGS1Data.h"
#include "barcodes/BarCodes.h"
#include "barcodes/BarData.h"
#include "platform/rtl/Exception.h"
#include "platform/vcl/ClassRegistry.h"
#include "platform/vcl/PropertyAccess.h"

namespace {

// Gives each test the built-in table, whatever an earlier test loaded into the static lookup.
class GS1 : public ::testing::Test {
protected:
    // Empty JSON selects the built-in table; true replaces a table that is already loaded, which
    // would otherwise be kept.
    void SetUp() override { TGS1Lookup::FromJson(QString(), true); }
};

TEST_F(GS1, BuiltInTableCountsAndTellingRows) {
    // The three content types counted below add up to this number: 420 + 101 + 1 = 522.
    EXPECT_EQ(TGS1Lookup::Count(), 522);
    int n = 0, x = 0, y = 0, fnc1 = 0, maxLen = 0;
    QString previous;
    for (int i = 0; i < TGS1Lookup::Count(); ++i) {
        const auto a = TGS1Lookup::GetItem(i);
        // Strictly ascending codes also prove that no code occurs twice. The comparison is by
        // text, so "10" comes before "3103".
        EXPECT_LT(previous, a.AI);
        previous = a.AI;
        n += a.contentType == QLatin1String("N");
        x += a.contentType == QLatin1String("X");
        y += a.contentType == QLatin1String("Y");
        fnc1 += a.FNC1Required;
        maxLen = std::max(maxLen, a.MaxLength);
        EXPECT_EQ(a.FNC1Required, a.separatorRequired) << a.AI.toStdString();
    }
    EXPECT_EQ(n, 420);
    EXPECT_EQ(x, 101);
    EXPECT_EQ(y, 1);
    EXPECT_EQ(fnc1, 186);
    EXPECT_EQ(maxLen, 90);

    // The fixed 18 digits need no separator, since a scanner knows where the value ends.
    const auto sscc = TGS1Lookup::GetAI(QStringLiteral("00"));
    EXPECT_EQ(sscc.Description, QStringLiteral("Serial Shipping Container Code (SSCC)"));
    EXPECT_EQ(sscc.RegEx, QStringLiteral("(\\d{18})"));
    EXPECT_TRUE(sscc.FixedLength);
    EXPECT_FALSE(sscc.FNC1Required);
    EXPECT_EQ(sscc.GetFullDescription(), QStringLiteral("Serial Shipping Container Code (SSCC) (len=18)"));

    const auto batch = TGS1Lookup::GetAI(QStringLiteral("10"));
    EXPECT_EQ(batch.RegEx, QStringLiteral("([!%-?A-Z_a-z\\x22]{1,20})"));
    EXPECT_TRUE(batch.FNC1Required);
    // The minimum is 0 although the pattern asks for at least one character, so length and pattern
    // are separate limits.
    EXPECT_EQ(batch.MinLength, 0);
    EXPECT_EQ(batch.MaxLength, 20);
    // One message is built for the required codes and one for the excluded codes; this entry has
    // just the first kind.
    ASSERT_EQ(batch.InformationMessages().size(), 1);
    EXPECT_EQ(batch.InformationMessages()[0],
              QStringLiteral("\"10\" requires the following AIs: \"01\" or \"02\" or \"8006\" or \"8026\""));

    const auto weight = TGS1Lookup::GetAI(QStringLiteral("3103"));
    ASSERT_EQ(weight.InformationMessages().size(), 2);
    // The excluded range is written out in full and includes the code itself.
    EXPECT_EQ(weight.InformationMessages()[1],
              QStringLiteral("\"3103\" excludes the following AIs: \"3100\" & \"3101\" & \"3102\" & \"3103\" & \"3104\" & \"3105\""));

    const auto grai = TGS1Lookup::GetAI(QStringLiteral("8003"));
    EXPECT_EQ(grai.RegEx, QStringLiteral("(0)(\\d{13})([!%-?A-Z_a-z\\x22]{0,16})"));
    // The lengths are sums over the three pattern groups: 1 + 13 + 0 = 14 at least and 1 + 13 + 16
    // = 30 at most.
    EXPECT_EQ(grai.MinLength, 14);
    EXPECT_EQ(grai.MaxLength, 30);
    // Fixed length does not imply that the separator can be dropped: 7003 carries both flags.
    EXPECT_TRUE(TGS1Lookup::GetAI(QStringLiteral("7003")).FNC1Required);
    EXPECT_TRUE(TGS1Lookup::GetAI(QStringLiteral("7003")).FixedLength);
    EXPECT_EQ(TGS1Lookup::GetAI(QStringLiteral("8010")).contentType, QStringLiteral("Y"));
    // Codes are matched exactly, so a trailing blank finds nothing. A failed lookup returns an
    // entry that is not Valid instead of throwing.
    EXPECT_FALSE(TGS1Lookup::GetAI(QStringLiteral("8003 ")).Valid());
    EXPECT_FALSE(TGS1Lookup::GetAI(QStringLiteral("03")).Valid());
}

TEST_F(GS1, LoadingRulesAndRoundTrip) {
    // A complete entry without the lists of required and excluded codes, which are optional.
    const QString one = QStringLiteral(
        "[{\"AI\":\"99\",\"desc\":\"Company internal information\",\"title\":\"INTERNAL\",\"notes\":\"\","
        "\"regEx\":\"(.{1,3})\",\"fnc1Req\":true,\"separatorReq\":true,\"maxLen\":3,\"minLen\":0,"
        "\"fixedLen\":false,\"checkDigit\":false,\"contentType\":\"X\"}]");
    TGS1Lookup::FromJson(one); // table not empty: first load wins
    EXPECT_EQ(TGS1Lookup::Count(), 522);
    TGS1Lookup::FromJson(one, true);
    EXPECT_EQ(TGS1Lookup::Count(), 1);
    EXPECT_EQ(TGS1Lookup::GetAI(QStringLiteral("99")).MaxLength, 3);
    EXPECT_TRUE(TGS1Lookup::GetAI(QStringLiteral("99")).Requires.empty());

    // Every entry survives its own JSON.
    TGS1Lookup::FromJson(QString(), true);
    // The second export is compared with the first as text, so a field lost or reordered on either
    // side shows up.
    const QString all = TGS1Lookup::ToJson();
    TGS1Lookup::FromJson(all, true);
    EXPECT_EQ(TGS1Lookup::ToJson(), all);
    const auto a = TGS1Lookup::GetAI(QStringLiteral("3103"));
    TGS1ApplicationIdentifier b;
    b.fromJson(a.toJson());
    EXPECT_EQ(b.toJson(), a.toJson());
    EXPECT_TRUE(a.toJson().startsWith(QLatin1String("{\"AI\":\"3103\",\"desc\":")));

    for (const char* bad : {"", "{}", "[{\"AI\":\"01\"}]", "[1]", "not json"}) {
        // Empty text is skipped because it loads the built-in table and is no error.
        if (!*bad) continue;
        EXPECT_THROW(TGS1Lookup::FromJson(QString::fromLatin1(bad), true), plat::Exception) << bad;
    }
    // The lookup is static and outlives this test, so the built-in table is put back after the
    // failed loads.
    TGS1Lookup::FromJson(QString(), true);
}

TEST_F(GS1, SyntaxDictionaryDialect) {
    TGS1ApplicationIdentifier a;
    // This dialect has no overall lengths; they follow from the components. The excludes mix a
    // range object, an array and a bare number.
    a.fromGS1Json(QStringLiteral(
        "{\"applicationIdentifier\":\"8003\",\"description\":\"GRAI\",\"formatString\":\"N1+N13+X..16\","
        "\"title\":\"GRAI\",\"fnc1required\":true,\"regex\":\"x\",\"separatorRequired\":true,"
        "\"excludes\":[{\"start\":\"3100\",\"end\":\"3102\"},[\"01\",\"02\"],37],"
        "\"components\":[{\"optional\":false,\"type\":\"N\",\"fixedLength\":true,\"length\":1},"
        "{\"optional\":false,\"type\":\"N\",\"fixedLength\":true,\"length\":13,\"checkDigit\":true},"
        "{\"optional\":true,\"type\":\"X\",\"fixedLength\":false,\"length\":16}]}"));
    // All components count for the maximum, 1 + 13 + 16 = 30, and just the mandatory ones for the
    // minimum, 1 + 13 = 14.
    EXPECT_EQ(a.MaxLength, 30);
    EXPECT_EQ(a.MinLength, 14);
    EXPECT_FALSE(a.FixedLength);
    EXPECT_EQ(a.contentType, QStringLiteral("X"));
    // One component with a check digit is enough to set the flag for the whole entry.
    EXPECT_TRUE(a.checkDigit);
    ASSERT_EQ(a.Excludes.size(), 3u);
    // A start and end pair is expanded to every code between them, both ends included.
    EXPECT_EQ(a.Excludes[0], (QStringList{"3100", "3101", "3102"}));
    EXPECT_EQ(a.Excludes[2], QStringList{"37"});
    // The last part is rebuilt from the components, so the variable one reads X16 and not X..16 as
    // in the format string.
    EXPECT_EQ(a.toSummary(), QStringLiteral("8003,GRAI,MaxLength=30,FixedLength=false,\"N1,N13,X16\""));
}

TEST_F(GS1, DescriptionSearch) {
    const auto gtin = TGS1Lookup::GetAI(QStringLiteral("01"));
    EXPECT_TRUE(gtin.matches(QStringLiteral("gtin"), gsmAbbreviation));
    // The same text is found as a whole word in the next line, so a match in one mode says nothing
    // about another.
    EXPECT_FALSE(TGS1Lookup::GetAI(QStringLiteral("00")).matches(QStringLiteral("SSCC"), gsmAbbreviation));
    EXPECT_TRUE(TGS1Lookup::GetAI(QStringLiteral("00")).matches(QStringLiteral("SSCC"), gsmWholeWord));
    EXPECT_TRUE(TGS1Lookup::GetAI(QStringLiteral("10")).matches(QStringLiteral("number"), gsmPartial));
    // A complete match ignores case and the brackets around the abbreviation, but needs the whole
    // description.
    EXPECT_TRUE(gtin.matches(QStringLiteral("global trade item number gtin"), gsmCompleteMatch));
    EXPECT_FALSE(gtin.matches(QStringLiteral("trade"), gsmCompleteMatch));
}

// One element with its expected outcome. valueAfter differs from value where an option lets
// validation rewrite it; an empty correctDigit means that the digit is not compared.
struct ItemCase {
    const char* ai;
    const char* value;
    TCheckDigitOptions options;
    TGS1ValidationResultType result;
    const char* valueAfter;
    const char* correctDigit;
};

TEST_F(GS1, ElementValidation) {
    // Length is judged before the pattern: 13 digits for 01 are too short, while 14 characters
    // with a letter fail the pattern. The check digit is looked for at its own place, not at the
    // end: in 8003 it is digit 14 and in 253 digit 13, and the serial text behind it stays
    // unchanged. The 91 rows show that an eight-digit value is tested there too: 1234567 sums to
    // 60, so 0 passes and 8 fails.
    const ItemCase cases[] = {
        {"01", "09506000134352", 0, vrPassed, "09506000134352", "2"},
        {"01", "09506000134353", 0, vrCheckDigitFail, "09506000134353", "2"},
        {"01", "09506000134353", algReplaceInvalid, vrCheckDigitFixed, "09506000134352", "2"},
        {"01", "0950600013435", 0, vrTooShort, "0950600013435", ""},
        {"01", "0950600013435A", 0, vrRegExFail, "0950600013435A", ""},
        {"01", "0950600013435", algAddMissing, vrCheckDigitAdded, "09506000134352", "2"},
        {"10", "ABC-12", 0, vrPassed, "ABC-12", ""},
        {"10", "ABC 12", 0, vrRegExFail, "ABC 12", ""},        // blank is not a GS1 character
        {"10", "123456789012345678901", 0, vrTooLong, "123456789012345678901", ""},
        {"8003", "1950600013435X", 0, vrRegExFail, "1950600013435X", ""},
        {"8003", "09506000134353SER9", algReplaceInvalid, vrCheckDigitFixed, "09506000134352SER9", "2"},
        {"253", "9506000134352DOC1", 0, vrPassed, "9506000134352DOC1", "2"},
        {"253", "9506000134351DOC1", 0, vrCheckDigitFail, "9506000134351DOC1", "2"},
        {"91", "12345670", 0, vrPassed, "12345670", "0"},
        {"91", "12345678", 0, vrCheckDigitFail, "12345678", "0"},
        {"17", "2012251", 0, vrTooLong, "2012251", ""},
        {"17", "20122", 0, vrTooShort, "20122", ""},
        {"9999", "1", 0, vrInvalidAICode, "1", ""},
        {"21", "", 0, vrPassed, "", ""},
    };
    for (const auto& c : cases) {
        TGS1DataItem item(QString::fromLatin1(c.ai), QString::fromLatin1(c.value));
        // Validate may change the item, so the value is read after the call.
        const auto r = item.Validate(c.options);
        EXPECT_EQ(r->Result, c.result) << c.ai << " " << c.value << " got " << int(r->Result);
        EXPECT_EQ(item.Value(), QString::fromLatin1(c.valueAfter)) << c.ai << " " << c.value;
        if (*c.correctDigit) { EXPECT_EQ(r->ValidCheckDigit, QString::fromLatin1(c.correctDigit)) << c.ai << " " << c.value; }
    }
}

TEST_F(GS1, CheckDigitAddedForGS1KeyOneDigitShort) {
    TGS1DataItem gtin(QStringLiteral("01"), QStringLiteral("0950600013435"));
    const auto r = gtin.Validate(algAddMissing);
    EXPECT_EQ(r->Result, vrCheckDigitAdded);
    EXPECT_EQ(gtin.Value(), QStringLiteral("09506000134352"));
    // Validation knows nothing about rows; the caller fills in the row before asking for the
    // message.
    r->DatasetRow = 1;
    EXPECT_EQ(r->ValidationMessage(), QStringLiteral("Row 1: \"09506000134352\" was missing the check digit. Added \"2\""));
    // Without the option, or two digits short, it stays too short.
    TGS1DataItem plain(QStringLiteral("01"), QStringLiteral("0950600013435"));
    EXPECT_EQ(plain.Validate(0)->Result, vrTooShort);
    TGS1DataItem shorter(QStringLiteral("01"), QStringLiteral("095060001343"));
    // Two missing digits cannot be completed by one check digit.
    EXPECT_EQ(shorter.Validate(algAddMissing)->Result, vrTooShort);
    // An AI without a check digit gets nothing added.
    TGS1DataItem date(QStringLiteral("17"), QStringLiteral("20122"));
    EXPECT_EQ(date.Validate(algAddMissing)->Result, vrTooShort);
    EXPECT_EQ(date.Value(), QStringLiteral("20122"));
}

TEST_F(GS1, Mod10) {
    TMod10 m;
    // The length given counts the check digit, so 14 goes with 13 digits. Weights 3 and 1 from the
    // left sum to 78, and 2 more reach 80.
    EXPECT_EQ(m.Calculate(14, QStringLiteral("0950600013435")), QStringLiteral("2"));
    // A letter or a wrong number of digits gives an empty result, not an exception.
    EXPECT_EQ(m.Calculate(14, QStringLiteral("09506000134A5")), QString());
    EXPECT_EQ(m.Calculate(14, QStringLiteral("123")), QString());
    QString existing, correct;
    // Here the text includes its check digit. The call splits it off as the existing one and
    // returns the computed one beside it: 5901234123457 sums to 83 without its last digit, hence
    // 7.
    EXPECT_TRUE(m.Validate(QStringLiteral("5901234123457"), existing, correct));
    EXPECT_FALSE(m.Validate(QStringLiteral("5901234123450"), existing, correct));
    EXPECT_EQ(existing, QStringLiteral("0"));
    EXPECT_EQ(correct, QStringLiteral("7"));
    // Algorithms are found by class name regardless of case; an unknown name gives a null pointer.
    EXPECT_NE(FindGs1Algorithm(QStringLiteral("tmod10")), nullptr);
    EXPECT_EQ(FindGs1Algorithm(QStringLiteral("TMod11")), nullptr);
}

TEST_F(GS1, ElementStringsOrderSeparatorsAndText) {
    TGS1Data d;
    d.Add(std::make_unique<TGS1DataItem>(QStringLiteral("10"), QStringLiteral("ABC")));
    d.Add(std::make_unique<TGS1DataItem>(QStringLiteral("21"), QStringLiteral("S1")));
    d.Add(std::make_unique<TGS1DataItem>(QStringLiteral("01"), QStringLiteral("09506000134352")));
    d.Add(std::make_unique<TGS1DataItem>(QStringLiteral("7003"), QStringLiteral("2012251030")));
    // The fixed-length elements 01 and 7003 move ahead of the others, and each group keeps the
    // order of adding. The character 0x1d ends an element that needs a separator, except the last
    // one. The literals are split because a hex escape would swallow the digits that follow it.
    EXPECT_EQ(d.BarCodeData(), QStringLiteral("0109506000134352" "70032012251030\x1d" "10ABC\x1d" "21S1"));
    // Identifier, value and separator all count: 2 + 14, then 4 + 10 + 1, 2 + 3 + 1 and 2 + 2.
    EXPECT_EQ(d.DataLength(), 16 + 15 + 6 + 4);
    EXPECT_EQ(d.HumanReadableInterpretation(),
              QStringLiteral("(01)09506000134352(7003)2012251030(10)ABC(21)S1"));
    // The result holds failures only, so an empty list means that the dataset passed.
    EXPECT_TRUE(d.Validate().empty());
    EXPECT_TRUE(d.ValidationOK());

    // Adding a second 21 is accepted; the duplicate is reported by Validate, once for the pair.
    d.Add(std::make_unique<TGS1DataItem>(QStringLiteral("21"), QStringLiteral("S2")));
    auto results = d.Validate();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]->Result, vrDuplicateAICodes);
    EXPECT_EQ(results[0]->ValidationMessage(), QStringLiteral("\"21\" appears more than once in the GS1 dataset"));
    EXPECT_EQ(d.ValidationResult(), vrDuplicateAICodes);

    TGS1Data bad;
    // Identifiers must be numeric; a letter raises the conversion error before any validation.
    EXPECT_THROW(bad.Add(std::make_unique<TGS1DataItem>(QStringLiteral("X1"), QStringLiteral("1"))), plat::EConvertError);
}

TEST_F(GS1, ValidationMessages) {
    TGS1DataItem item(QStringLiteral("01"), QStringLiteral("09506000134353"));
    auto r = item.Validate(0);
    r->DatasetRow = 4;
    EXPECT_EQ(r->ValidationMessage(),
              QStringLiteral("Row 4: \"09506000134353\" has an incorrect check digit (should be 2) for Global Trade "
                             "Item Number (GTIN) (01)"));
    TGS1DataItem fix(QStringLiteral("01"), QStringLiteral("09506000134353"));
    r = fix.Validate(algReplaceInvalid);
    r->DatasetRow = 2;
    // The message quotes the value after the replacement, and names the old and the new digit.
    EXPECT_EQ(r->ValidationMessage(),
              QStringLiteral("Row 2: \"09506000134352\" had an incorrect check digit. Changed from \"3\" to \"2\""));
    TGS1DataItem unknown(QStringLiteral("9999"), QStringLiteral("1"));
    r = unknown.Validate(0);
    // With a field name in place of a row, the message points to the column.
    r->FieldName = QStringLiteral("Col A");
    EXPECT_EQ(r->ValidationMessage(), QStringLiteral("Invalid GS1 Application Identifer (\"9999\") for column \"Col A\""));
}

TEST_F(GS1, ElementListJson) {
    TGS1Data d;
    d.Add(std::make_unique<TGS1DataItem>(QStringLiteral("10"), QStringLiteral("L\"1")));
    d.Add(std::make_unique<TGS1DataItem>(QStringLiteral("01"), QStringLiteral("09506000134352")));
    const QString js = d.toJson();
    // The items are written in encoding order, not in the order of adding. A dataset that was not
    // validated yet reports vrPassed.
    EXPECT_EQ(js, QStringLiteral("{\"items\":[{\"AI\":\"01\",\"value\":\"09506000134352\",\"FNC1Req\":false},"
                                 "{\"AI\":\"10\",\"value\":\"L\\\"1\",\"FNC1Req\":true}],\"validationResult\":\"vrPassed\"}"));
    TGS1Data back;
    back.fromJson(js, true);
    EXPECT_EQ(back.toJson(), js);

    // A stored FNC1 flag wins over the table.
    TGS1Data noSep;
    // The second item has no flag at all, which is accepted. An unknown result name does not
    // throw, but leaves the dataset not OK.
    noSep.fromJson(QStringLiteral("{\"items\":[{\"AI\":\"10\",\"value\":\"A\",\"FNC1Req\":false},"
                                  "{\"AI\":\"21\",\"value\":\"B\"}],\"validationResult\":\"vrNoSuchThing\"}"),
                   true);
    EXPECT_EQ(noSep.BarCodeData(), QStringLiteral("10A21B"));
    EXPECT_FALSE(noSep.ValidationOK());

    TGS1Data bad;
    try {
        // The position in the message counts from 0, so the 3 is item 1.
        bad.fromJson(QStringLiteral("{\"items\":[{\"AI\":\"10\",\"value\":\"A\"},3]}"), true);
        FAIL();
    } catch (const plat::Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("TGS1Data Json Array item 1 is not a JsonObject"));
    }
    // The items list is mandatory.
    EXPECT_THROW(bad.fromJson(QStringLiteral("{\"list\":[]}"), true), plat::Exception);
}

TEST_F(GS1, ParseElementString) {
    QString err;
    // The value of 10 runs to the end of the text, because a bracket starts a new element only if
    // it names an identifier.
    auto e = TGS1Data::ParseElementString(QStringLiteral("(01)09506000134352(17)201225(10)A(B)C"), &err);
    ASSERT_TRUE(err.isEmpty()) << err.toStdString();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[2].Value, QStringLiteral("A(B)C")); // brackets inside a value that name no AI
    EXPECT_FALSE(e[0].FNC1Required);
    EXPECT_TRUE(e[2].FNC1Required);
    // Parsing also validates: the last two entries are well formed but have a wrong check digit
    // and a blank, and one failure empties the whole result.
    for (const char* bad : {"", "01)123", "(01", "(0x)12", "(01)", "(01)09506000134353", "(10)A B"}) {
        EXPECT_TRUE(TGS1Data::ParseElementString(QString::fromLatin1(bad), &err).empty()) << bad;
        EXPECT_FALSE(err.isEmpty()) << bad;
    }
}

// Makes a build with a single batch element, so its data is two characters longer than the batch
// text.
std::unique_ptr<TGS1BuildData> build(int number, const QString& counter, const QString& batch) {
    auto b = std::make_unique<TGS1BuildData>();
    b->SetBuildNumber(number);
    b->SetCounterUserName(counter);
    b->Add(std::make_unique<TGS1DataItem>(QStringLiteral("10"), batch));
    return b;
}

TEST_F(GS1, JobCollectionMaximumAndCounters) {
    TGS1JobCollection c;
    c.Add(build(1, QStringLiteral("Serial"), QString(38, QLatin1Char('A')).left(18))); // 20 chars
    // 2 + 18 + 2 = 22 characters, the same as the next build. Counter names differ in case
    // throughout to show that matching ignores it.
    c.Add(build(1, QStringLiteral("serial"), QString(18, QLatin1Char('B')) + QStringLiteral("12")));
    c.Add(build(2, QStringLiteral("SERIAL"), QString(18, QLatin1Char('C')) + QStringLiteral("12")));
    c.Add(build(1, QString(), QStringLiteral("X")));
    EXPECT_EQ(c.MaxDataLength(), 22);
    // Of two builds with equal length the first one holds the maximum.
    EXPECT_EQ(c.MaxData(), QStringLiteral("10") + QString(18, QLatin1Char('B')) + QStringLiteral("12"));
    // Delete hands the build back to the caller. It held the maximum, so the collection has to
    // find the next longest; later items move up by one.
    auto gone = c.Delete(1);
    EXPECT_EQ(c.MaxDataLength(), 22);
    EXPECT_EQ(c.MaxData(), QStringLiteral("10") + QString(18, QLatin1Char('C')) + QStringLiteral("12"));

    const auto cogs = c.toStringList(2, QStringLiteral("serial"));
    ASSERT_EQ(cogs.size(), 2u);
    EXPECT_EQ(cogs[0], c.GetItem(0));
    EXPECT_EQ(cogs[1], c.GetItem(1));

    // Builds without a counter name are matched by build number.
    EXPECT_EQ(c.toStringList(3, QStringLiteral("Build 1"))[0], c.GetItem(2));
    EXPECT_EQ(c.toStringList(3, QStringLiteral("Build 1 Row 2"))[0], c.GetItem(2));
    // The number must match as a whole: Build 12 is not found by its beginning, and the slot
    // without a match holds a null pointer.
    EXPECT_EQ(c.toStringList(3, QStringLiteral("Build 12"))[0], nullptr);

    c.RenameCounter(QStringLiteral("SERIAL"), QStringLiteral("Lot"));
    EXPECT_EQ(c.GetItem(0)->CounterUserName(), QStringLiteral("Lot"));
    EXPECT_EQ(c.GetItem(1)->CounterUserName(), QStringLiteral("Lot"));
    // An empty name removes the builds that have no counter name, here one of three.
    c.ClearCounter(QString());
    EXPECT_EQ(c.Count(), 2);
    c.ClearCounter(QStringLiteral("lot"));
    EXPECT_EQ(c.Count(), 0);
    c.Clear();
    EXPECT_EQ(c.MaxDataLength(), 0);
    c.Add(build(1, QString(), QStringLiteral("12345678")));
    // 2 + 8 = 10 is shorter than the earlier 22, so this holds only if clearing resets the
    // maximum.
    EXPECT_EQ(c.MaxDataLength(), 10);
}

TEST_F(GS1, JobCollectionJsonAndRows) {
    TGS1JobCollection c;
    c.SetCounterUserName(QStringLiteral("Serial"));
    c.Add(build(3, QStringLiteral("Build 3 Row 2"), QStringLiteral("A")));
    c.Add(build(3, QStringLiteral("Build 3 Row 2"), QStringLiteral("B")));
    c.Add(build(3, QStringLiteral("Build 3"), QStringLiteral("C")));
    c.Add(build(4, QStringLiteral("Build 4 Row 5"), QStringLiteral("D")));
    // Each row is listed once, in order of first appearance. A name without a row counts as row 1,
    // and build 4 is left out.
    EXPECT_EQ(c.LinesWithGS1Data(3), (std::vector<int>{2, 1}));

    TGS1JobCollection back;
    back.SetJSONData(c.JSONData());
    EXPECT_EQ(back.JSONData(), c.JSONData());
    EXPECT_EQ(back.Count(), 4);
    EXPECT_EQ(back.GetItem(3)->BuildNumber(), 4);
    EXPECT_EQ(back.CounterUserName(), QStringLiteral("Serial"));

    TGS1JobCollection arr;
    // A bare array is accepted as well as an object; the 5 is no object and is skipped.
    arr.fromJson(QStringLiteral("[{\"items\":[],\"buildNumber\":7},5]"));
    ASSERT_EQ(arr.Count(), 1);
    EXPECT_EQ(arr.GetItem(0)->BuildNumber(), 7);
    // Unreadable text leaves the collection as it was.
    arr.fromJson(QStringLiteral("not json"));
    EXPECT_EQ(arr.Count(), 1);
    // A build data without its number is refused and nothing is added.
    EXPECT_THROW(arr.fromJson(QStringLiteral("[{\"items\":[],\"buildNumber\":1},{\"items\":[]}]")), plat::Exception);
    EXPECT_EQ(arr.Count(), 1);

    TGS1BuildData copy;
    copy.SetBuildNumber(9);
    // Assigning copies the items and the counter name, but the target keeps its own build number.
    copy.AssignFrom(*c.GetItem(0));
    EXPECT_EQ(copy.BuildNumber(), 9);
    EXPECT_EQ(copy.CounterUserName(), QStringLiteral("Build 3 Row 2"));
    EXPECT_EQ(copy.Count(), 1);
}

} // namespace

namespace {

TEST(GS1Streaming, CollectionIsRegisteredAndStreamsItsJson) {
    registerBarcodeClasses();
    // Classes are found by name regardless of case, once they are registered.
    ASSERT_NE(plat::FindClass(QStringLiteral("tgs1jobcollection")), nullptr);
    ASSERT_NE(plat::FindClass(QStringLiteral("TMod10")), nullptr);
    // Without an owner the component belongs to the caller, so the smart pointer frees it.
    std::unique_ptr<plat::Component> c(plat::CreateComponent(QStringLiteral("TGS1JobCollection"), nullptr));
    auto* coll = dynamic_cast<TGS1JobCollection*>(c.get());
    ASSERT_NE(coll, nullptr);
    // Setting the property by name takes the path of streaming: the JSON text alone must restore
    // the items and the counter name.
    plat::SetPropText(*coll, QStringLiteral("JSONData"),
                      QStringLiteral("{\"items\":[{\"items\":[{\"AI\":\"10\",\"value\":\"A1\"}],\"buildNumber\":2}],"
                                     "\"counterUserName\":\"Serial\"}"));
    ASSERT_EQ(coll->Count(), 1);
    EXPECT_EQ(coll->GetItem(0)->BuildNumber(), 2);
    EXPECT_EQ(plat::GetPropText(*coll, QStringLiteral("CounterUserName")), QStringLiteral("Serial"));
    EXPECT_EQ(coll->toJsonObject().getArray(QStringLiteral("items"))->count(), 1);
    // The shared collection is one object, the same at each call.
    EXPECT_EQ(&GS1JobCollection(), &GS1JobCollection());
}

} // namespace

namespace {

TEST(GS1BarCode, SummariesAndSizeShapeConsistency) {
    TGS1BarCode b;
    EXPECT_EQ(b.GetSummary(), QStringLiteral("GS1 DataMatrix Autosize"));
    EXPECT_EQ(b.QuietZonePercent(), 10);
    EXPECT_EQ(b.GetBarCodeType(), int(bcGS1DataMatrix));
    b.SetSize(ecc200_16x16);
    b.SetShape(shape_Square);
    EXPECT_EQ(b.GetSummary(), QStringLiteral("GS1 DataMatrix (16 x 16) Square"));
    // Size and shape must agree, and the later call wins: a 12 x 36 size resets Square to auto,
    // and Square then resets that size to autosize. A rectangular size with the Rectangle shape
    // keeps both.
    b.SetSize(ecc200_12x36);
    EXPECT_EQ(b.Shape(), shape_auto);
    b.SetShape(shape_Square);
    EXPECT_EQ(b.Size(), ecc200_autosize);
    b.SetSize(ecc200_8x18);
    b.SetShape(shape_Rectangle);
    EXPECT_EQ(b.Size(), ecc200_8x18);
    EXPECT_EQ(b.GetSizeSummary(), QStringLiteral("(8 x 18) Rectangle"));
}

} // namespace
