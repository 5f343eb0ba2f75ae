/*
 * Checks how a list of transforms rebuilds an entry and how interval texts are placed among output
 * lines. A TOutputTransformList cuts pieces from the entry, or inserts text, and joins the results
 * in list order; the sample text behind each transform decides how its positions carry over to
 * entries of another length. A TIntervalTextList appends its texts to a string list, with a
 * running index passed by reference that tells which entry comes next. Objects attached to the
 * lines go into an optional second list.
 */
#include "import/classCellTransforms.h"

#include "tests/import/ImportTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The start counts from 1 while QString::mid counts from 0, hence start - 1. For "AB-CD" with
// start 4 and length 2 the sample text is "CD".
TPositionalTransform* Pos(const QString& original, int start, int len, int target = 0)
{
    auto* t = new TPositionalTransform;
    t->SetOriginalText(original);
    t->SetStartPos(start);
    t->SetLen(len);
    t->SetTargetPos(target);
    t->SetSampleText(original.mid(start - 1, len));
    return t;
}

TInsertCharacterTransform* Ins(const QString& original, const QString& text, int target = 0)
{
    auto* t = new TInsertCharacterTransform;
    t->SetOriginalText(original);
    t->SetText(text);
    t->SetTargetPos(target);
    return t;
}

// The cross-ferrule arrangement on AB-CD: CD to the front, the separator, AB to the back.
void FillCrossFerrule(TOutputTransformList& list)
{
    // Start and length say what is cut out, the last number where it lands in the result: CD at 1,
    // the separator at 3 and AB at 4, which spells CD-AB.
    list.Add(Pos("AB-CD", 4, 2, 1));
    list.Add(Pos("AB-CD", 3, 1, 3));
    list.Add(Pos("AB-CD", 1, 2, 4));
}

} // namespace

TEST(CellTransforms, PatternFromSample)
{
    // A sample of one character stands for itself, escaped if it has a meaning in a pattern;
    // longer samples become character classes. The plus does not simply follow the length of a
    // run: A12 gives a bare letter class, A1 one with a plus.
    const struct { const char* sample; const char* pattern; } cases[] = {
        {"", ""}, {"A", "A"}, {".", "\\."}, {"$", "\\$"}, {"AB12", "[A-Za-z]+\\d+"}, {"A12", "[A-Za-z]\\d+"},
        {"A1", "[A-Za-z]+\\d"}, {"AB", "[A-Za-z]+"}, {"12-34", "\\d+[+.\\-:/\\\\]\\d+"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TBasePositionalTransform::BuildRegEx(QString::fromUtf8(c.sample)), QString::fromUtf8(c.pattern)) << c.sample;
}

TEST(CellTransforms, PatternFromSampleMatchesSampleIncludingComma)
{
    for (const char* sample : {"AB12", "A1", "1,5", "x, y", "a/b:c", "12-34"}) {
        const QString s = QString::fromUtf8(sample);
        TPcreRegex re(TBasePositionalTransform::BuildRegEx(s));
        QString m;
        // Match puts the matched text into m. It is compared with the whole sample, since a
        // pattern that found only a part would pass the first check.
        ASSERT_TRUE(re.Match(s, m)) << sample;
        EXPECT_EQ(m, s) << sample;
    }
}

TEST(CellTransforms, FixedPositions)
{
    TOutputTransformList list;
    list.Add(Pos("ABCDEF", 4, 3)); // the last segment of the sample
    list.Add(Ins("ABCDEF", "-"));
    list.Add(Pos("ABCDEF", 1, 2));
    EXPECT_EQ(list.GetOutput("ABCDEF", 0), "DEF-AB");
    EXPECT_EQ(list.GetOutput("ABCDEFGHIJ", 0), "DEFGHIJ-AB"); // the last segment takes the rest
    EXPECT_EQ(list.GetOutput("AB", 0), "-AB");               // a start beyond the entry gives nothing
    TTransformOwnerMap map;
    // The map names the transform behind each character of the result. In "DEF-AB" characters 0 to
    // 2 come from the first, 3 from the inserted dash, and 4 and 5 from the last.
    const QString out = list.GetOutput("ABCDEF", 0, map);
    ASSERT_EQ(map.size(), size_t(out.size()));
    EXPECT_EQ(map[0], list.items(0));
    EXPECT_EQ(map[3], list.items(1));
    EXPECT_EQ(map[5], list.items(2));
}

TEST(CellTransforms, ProportionalPositions)
{
    TOutputTransformList list;
    list.SetTransformTextMode(ttmProportional);
    list.Add(Pos("AABB", 3, 2));
    list.Add(Pos("AABB", 1, 2));
    // Twice as long: starts scale by ceil(ratio x start), lengths by ceil(len x ratio).
    EXPECT_EQ(list.GetOutput("AAAABBBB", 0), "BBBAAAB");
    EXPECT_EQ(list.GetOutput("AABB", 0), "BBAA");
}

TEST(CellTransforms, PatternModeSlidesAndFallsBack)
{
    TOutputTransformList list;
    list.SetTransformTextMode(ttmRegEx);
    // The pattern built from AB12 is letters followed by digits. It is searched for in a window
    // that starts out from the sample's position and length.
    list.Add(Pos("XX-AB12-YY", 4, 4)); // sample segment AB12
    EXPECT_EQ(list.GetOutput("XX-AB12-YY", 0), "AB12");
    EXPECT_EQ(list.GetOutput("XX-ABC123-YY", 0), "ABC1"); // longer entry: the first (shortest) window wins
    // The window of 4 from position 4 holds ".ABC", which has no digit. One character more makes
    // it ".ABC1", and the match in it is ABC1.
    EXPECT_EQ(list.GetOutput("XX-.ABC1-YY", 0), "ABC1");  // the window grows until it matches
    EXPECT_EQ(list.GetOutput("X-AB1-Y", 0), "AB1");        // shorter entry: the window shifts
    EXPECT_EQ(list.GetOutput("----------", 0), "----");     // no match: plain positions
}

TEST(CellTransforms, CrossFerrule)
{
    TOutputTransformList list;
    FillCrossFerrule(list);
    EXPECT_EQ(list.UserTransformType(), ttCrossFerrule);
    EXPECT_TRUE(list.CanCrossFerrule());
    EXPECT_EQ(list.GetOutput("AB-CD", 0), "CD-AB");
    // The pieces follow the separator here. Cut at the sample's positions 4, 3 and 1, the entry
    // would give D-EFGCAB.
    EXPECT_EQ(list.GetOutput("ABCD-EFG", 0), "EFG-ABCD");
    EXPECT_EQ(list.GetOutput("A-BC", 0), "BC-A");
    EXPECT_EQ(list.GetOutput("ABC-DEFG", 0), "-DEFG-AB");

    list.Remove(1); // by index: the type is not recomputed
    EXPECT_EQ(list.UserTransformType(), ttCrossFerrule);
    list.Remove(list.items(0)); // by value: recomputed
    EXPECT_EQ(list.UserTransformType(), ttUserDefined);
    // One piece is left, and a swap around a separator can no longer be made from it.
    EXPECT_FALSE(list.CanCrossFerrule());
}

TEST(CellTransforms, StripWhitespaceAndManipulations)
{
    TOutputTransformList list;
    list.SetStripWhitespace(true);
    list.Add(Pos("a bc", 1, 2));
    auto* rev = Pos("a bc", 3, 2);
    rev->SetStringManipulations({tsmReverse, tsmUpper});
    list.Add(rev);
    // The first piece is "a " and loses its blank; the second, "bc", is reversed and put in upper
    // case.
    EXPECT_EQ(list.GetOutput("a bc", 0), "aCB");
    EXPECT_EQ(list.GetOutput("  bc", 0), "  CB"); // a segment of blanks only stays
    auto* t = static_cast<TBasePositionalTransform*>(list.items(1));
    // StoredText is the sample as it was set, Text the same after the manipulations.
    EXPECT_EQ(t->StoredText(), "bc");
    EXPECT_EQ(t->Text(), "CB");

    TTransformStringManipulations both{tsmUpper, tsmLower};
    TPositionalTransform p;
    p.SetStringManipulations(both);
    // With both set, lower case has the last word.
    EXPECT_EQ(p.Manipulate("aB"), "ab");
}

TEST(CellTransforms, ExclusionsAndRange)
{
    TOutputTransformList list;
    list.Add(Pos("ABCD", 1, 2));
    list.AddExclusion("keep");
    list.AddExclusion("KEEP");
    // Exclusions are compared without regard to case, so the second one is not added, and "Keep"
    // passes through unchanged.
    EXPECT_EQ(list.ExclusionCount(), 1);
    EXPECT_EQ(list.GetOutput("Keep", 0), "Keep");
    EXPECT_EQ(list.GetOutput("ABCD", 5), "AB"); // -1/-1: every index inside
    // Both ends belong to the range: with 2 to 3, entry 2 is transformed, while 1 and 4 come out
    // whole.
    list.SetStartOutputIndex(2);
    list.SetEndOutputIndex(3);
    EXPECT_EQ(list.GetOutput("ABCD", 1), "ABCD");
    EXPECT_EQ(list.GetOutput("ABCD", 2), "AB");
    EXPECT_EQ(list.GetOutput("ABCD", 4), "ABCD");
    list.SetExcluded("keep", false);
    EXPECT_EQ(list.ExclusionCount(), 0);
}

TEST(CellTransforms, NearestPositionAndIndexOfPos)
{
    // No positions give 0, and a single one is returned however far away it is.
    EXPECT_EQ(NearestPosition({}, 3, 1), 0);
    EXPECT_EQ(NearestPosition({7}, 3, 1), 7);
    EXPECT_EQ(NearestPosition({2, 4}, 3, 1), 2); // ties: the earlier one
    EXPECT_EQ(NearestPosition({1, 9}, 6, 0.5), 9);

    TOutputTransformList list;
    list.Add(Pos("ABCDEF", 1, 2));
    list.Add(Pos("ABCDEF", 4, 3));
    // The pieces cover positions 1 to 2 and 4 to 6. Position 3 lies in the gap between them and
    // gives -1.
    EXPECT_EQ(list.IndexOfPos(2, "ABCDEF"), 0);
    EXPECT_EQ(list.IndexOfPos(3, "ABCDEF"), -1);
    EXPECT_EQ(list.IndexOfPos(6, "ABCDEF"), 1);
}

TEST(CellTransforms, ReduceString)
{
    // Trimming cleans the ends only and leaves the double blank inside; compressing also turns
    // each inner run, tabs included, into one space; removing takes out all whitespace.
    const struct { TStringReduceOption o; const char* in; const char* out; } cases[] = {
        {sroNone, " a  b ", " a  b "}, {sroTrim, "\t a  b \r\n", "a  b"},
        {sroCompress, " a \t  b  ", "a b"}, {sroRemove, " a\t b ", "ab"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TStringProcessor::ReduceString(QString::fromUtf8(c.in), c.o), QString::fromUtf8(c.out)) << c.in;
}

TEST(CellTransforms, JsonRoundTrip)
{
    TOutputTransformList list;
    list.SetTransformTextMode(ttmRegEx);
    list.SetStripWhitespace(true);
    list.SetOutputMode(tomOriginalAndTransformed);
    list.SetStartOutputIndex(1);
    list.SetEndOutputIndex(9);
    FillCrossFerrule(list);
    auto* ins = Ins("AB-CD", "ab", 2);
    ins->SetStringManipulations({tsmReverse});
    list.Add(ins);
    list.AddExclusion("X-Y");

    TOutputTransformList copy;
    copy.fromJsonString(list.asJsonString());
    // Filling the list from JSON does not count as a change by the user.
    EXPECT_FALSE(copy.Modified());
    ASSERT_EQ(copy.Count(), 4);
    EXPECT_EQ(copy.TransformTextMode(), ttmRegEx);
    EXPECT_TRUE(copy.StripWhitespace());
    EXPECT_EQ(copy.OutputMode(), tomOriginalAndTransformed);
    EXPECT_EQ(copy.StartOutputIndex(), 1);
    EXPECT_EQ(copy.EndOutputIndex(), 9);
    EXPECT_EQ(copy.ExclusionCount(), 1);
    auto* p = dynamic_cast<TPositionalTransform*>(copy.items(0));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->StartPos(), 4);
    // The piece covers "CD", and the pattern for a run of letters is available again after
    // loading.
    EXPECT_EQ(p->RegEx(), "[A-Za-z]+");
    auto* i = dynamic_cast<TInsertCharacterTransform*>(copy.items(3));
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->Text(), "ba"); // a reversed insert text survives the round trip
    // Index 2 lies inside the stored range of 1 to 9. Outside it both lists would return the entry
    // unchanged and the comparison would prove little.
    EXPECT_EQ(copy.GetOutput("AB-CD", 2), list.GetOutput("AB-CD", 2));

    // Invalid JSON loads nothing; JSON of another kind is refused.
    TOutputTransformList other;
    other.fromJsonString("{not json");
    EXPECT_EQ(other.Count(), 0);
    EXPECT_THROW(other.fromJsonString("[1,2]"), plat::Exception);
}

TEST(IntervalTexts, IsNthAndSettings)
{
    TNthOutput n;
    EXPECT_EQ(n.Interval(), 5);
    EXPECT_TRUE(n.IsNth(5));
    EXPECT_FALSE(n.IsNth(6));
    // An interval of 1 is refused, as is 0 below. The check after them shows that a refused value
    // leaves the interval at 5.
    EXPECT_THROW(n.SetInterval(1), EInvalidEveryNth);
    try {
        n.SetInterval(0);
    } catch (const EInvalidEveryNth& e) {
        EXPECT_EQ(e.Message(), "0 is not a valid Nth value");
    }
    EXPECT_EQ(n.Interval(), 5);
    n.SetStartPos(sspExact);
    n.SetStartNum(10);
    // The end is an offset from the start, so the texts run from entry 10 to 10 + 5 = 15. Of the
    // multiples of 5, 5 comes too early and 20 too late.
    n.SetEndPos(sepOffSet);
    n.SetEndNum(5);
    EXPECT_FALSE(n.IsNth(5));
    EXPECT_TRUE(n.IsNth(10));
    EXPECT_TRUE(n.IsNth(15));
    EXPECT_FALSE(n.IsNth(20));
    n.SetStartPos(sspBOF);
    // Going back to the beginning of the file also drops the start number of 10.
    EXPECT_EQ(n.StartNum(), 0);
    EXPECT_EQ(TNthOutput::getOrdinalIndicator(11), "st entry");
    EXPECT_EQ(TNthOutput::getOrdinalIndicator(22), "nd entry");
    EXPECT_EQ(TNthOutput::getOrdinalIndicator(13), "rd entry");
    EXPECT_EQ(TNthOutput::getOrdinalIndicator(5), "th entry");
}

TEST(IntervalTexts, Summary)
{
    TNthOutput n;
    n.SetText("X");
    n.SetEndPos(sepExact);
    n.SetEndNum(20);
    n.SetOutputAtTop(true);
    EXPECT_EQ(n.GetSummary(), "Text \"X\", output every 5th entry ending before line 20, outputs at top");
    n.SetEnabled(false);
    EXPECT_TRUE(n.GetSummary().endsWith(" (Disabled)"));
}

TEST(IntervalTexts, Placement)
{
    struct Case {
        TOutputCollisionPolicy policy;
        int labelIndex;
        QStringList expected;
        int indexAfter;
    };
    // labelIndex is the number of entries already written, and both texts use the default interval
    // of 5. At 0 and 3 nothing is due; at 4 the next entry is the fifth. The policy then decides:
    // the first text only (index 5), both counted as one entry (still 5), or both counted
    // separately (6).
    const Case cases[] = {
        {ocpFirstIntervalOnly, 0, {}, 0},
        {ocpFirstIntervalOnly, 3, {}, 3},
        {ocpFirstIntervalOnly, 4, {"A"}, 5},
        {ocpAllIntervalsAsSingleEntry, 4, {"A", "B"}, 5},
        {ocpAllIntervalsAsMultipleEntries, 4, {"A", "B"}, 6},
    };
    for (const Case& c : cases) {
        TIntervalTextList list;
        list.SetCollisionPolicy(c.policy);
        for (const char* t : {"A", "B"}) {
            auto* n = new TNthOutput;
            n->SetText(t);
            list.Add(n);
        }
        TStringObjectList out;
        TAttachedObjects objects;
        int j = c.labelIndex;
        EXPECT_EQ(list.AddIntervals(out, &objects, j, true), c.expected.size());
        EXPECT_EQ(out.ToStringList(), c.expected) << int(c.policy) << " at " << c.labelIndex;
        EXPECT_EQ(j, c.indexAfter);
        // Each text added to the output also gets an attached object, so the two lists stay in
        // step.
        EXPECT_EQ(objects.size(), size_t(c.expected.size()));
    }
}

TEST(IntervalTexts, SelfFeedingTextsStop)
{
    // Two texts every 2nd entry, each counting as an entry, are always due again.
    TIntervalTextList list;
    list.SetCollisionPolicy(ocpAllIntervalsAsMultipleEntries);
    for (const char* t : {"A", "B"}) {
        auto* n = new TNthOutput;
        n->SetText(t);
        n->SetInterval(2);
        list.Add(n);
    }
    TStringObjectList out;
    // One entry is written, so the second is due. A takes it and B becomes the third, which makes
    // the fourth due, and so on without end unless the list stops itself. The bound of 100 only
    // asks that it does so early.
    int j = 1;
    EXPECT_GT(list.AddIntervals(out, nullptr, j, false), 0);
    EXPECT_LT(out.Count(), 100);
}

TEST(IntervalTexts, HeadersFootersAndJson)
{
    TIntervalTextList list;
    list.SetCollisionPolicy(ocpAllIntervalsAsSingleEntry);
    for (const char* t : {"T1", "T2"}) {
        auto* n = new TNthOutput;
        n->SetText(t);
        n->SetOutputAtTop(true);
        n->SetOutputAtTail(true);
        // With the interval switched off, only the top and tail settings can produce these texts.
        n->SetIntervalActive(false);
        list.Add(n);
    }
    TStringObjectList out;
    TAttachedObjects objects;
    EXPECT_EQ(list.AddHeaders(out, &objects, true), 2);
    int j = 0;
    // The footers go into the same output as the headers and run backwards through the list, so T2
    // comes before T1.
    EXPECT_EQ(list.AddFooters(out, &objects, j, true), 2);
    EXPECT_EQ(out.ToStringList(), (QStringList{"T1", "T2", "T2", "T1"}));
    EXPECT_EQ(static_cast<TOutputItemTransformList*>(out.Objects(0))->Index, -1);
    // Footers carry the index -2 and headers -1, so both can be told from real entries and from
    // each other.
    EXPECT_EQ(static_cast<TOutputItemTransformList*>(out.Objects(3))->Index, -2);

    TIntervalTextList copy;
    copy.fromJson(list.asJSON());
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.CollisionPolicy(), ocpAllIntervalsAsSingleEntry);
    EXPECT_EQ(copy.NthOutput(1)->Text(), "T2");
    EXPECT_FALSE(copy.NthOutput(1)->IntervalActive());
    EXPECT_TRUE(copy.NthOutput(1)->OutputAtTail());

    plat::JsonObject bad = list.asJSON();
    // An interval of 1 in the JSON is refused with the same exception as in SetInterval, so
    // loading does not get round that rule.
    bad.getArray("Items")->getObject(0)->set("Interval", 1);
    TIntervalTextList rejected;
    EXPECT_THROW(rejected.fromJson(bad), EInvalidEveryNth);
}
