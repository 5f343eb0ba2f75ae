/*
 * Checks the texts that can be put before or after cell values: counted sequences, lists of
 * separators, and the lists and prefix/suffix pairs that hold them. A sequence derives its number
 * base from its two end texts, turns an iteration index into a value, and renders that in the same
 * base with padding, prefix and suffix. The base must therefore fit the ends before values are
 * computed, which is why the helper sets the ends and then the base. The later tests cover comma
 * text, notification and the JSON round trip.
 */
#include "import/classCellDecorators.h"
#include "tests/import/ImportTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The base is derived last, from the same two texts that were stored as ends.
TSeqData Seq(const QString& start, const QString& end, int step = 1, int repeat = 1)
{
    TSeqData s;
    s.Init();
    s.FStart = start;
    s.FEnd = end;
    s.FStep = step;
    s.FRepeat = repeat;
    s.SetBase(start, end);
    return s;
}

// The data is taken by value, so iterating cannot change the caller's sequence.
QStringList Iterations(TSeqData s, int n)
{
    QStringList r;
    for (int i = 0; i < n; ++i)
        r << s.Iterate(i);
    return r;
}

} // namespace

TEST(Sequences, IterateInBases)
{
    // In 1..10 with step 3, index 4 has offset 12, and 12 mod 10 = 2 gives the value 3. A repeat
    // of 2 shows each value twice before moving on. Leading zeros in the start text set a minimum
    // width.
    const struct { const char* start; const char* end; int step, repeat, n; QStringList expected; } cases[] = {
        {"1", "3", 1, 1, 5, {"1", "2", "3", "1", "2"}},
        {"1", "3", 1, 2, 7, {"1", "1", "2", "2", "3", "3", "1"}},
        {"1", "10", 3, 1, 5, {"1", "4", "7", "10", "3"}}, // wraps by offset mod (span + 1)
        {"3", "1", 1, 1, 5, {"3", "2", "1", "0", "-1"}}, // descending: no wrap
        {"001", "100", 1, 1, 2, {"001", "002"}},
        {"a", "c", 1, 1, 4, {"a", "b", "c", "a"}},
        {"y", "ab", 1, 1, 4, {"y", "z", "aa", "ab"}},
        {"X", "AB", 1, 1, 3, {"X", "Y", "Z"}},
        {"A8", "B1", 1, 1, 3, {"A8", "A9", "AA"}}, // base 36, upper case
    };
    for (const auto& c : cases)
        EXPECT_EQ(Iterations(Seq(c.start, c.end, c.step, c.repeat), c.n), c.expected) << c.start << ".." << c.end;
}

TEST(Sequences, RangeRenderAndFill)
{
    EXPECT_EQ(Seq("1", "100").Range(), 100);
    // Steps of 3 from 1 reach 100 after 33 steps, which makes 34 values. A repeat count multiplies
    // the range.
    EXPECT_EQ(Seq("1", "100", 3).Range(), 34);
    EXPECT_EQ(Seq("1", "100", 1, 2).Range(), 200);

    TSeqData s = Seq("1", "100");
    EXPECT_EQ(s.Render(5), "5");
    s.fFrontFill = true;
    // Padding goes up to the width of the longer end, three digits for "100". The sign is not part
    // of that width and stands between prefix and zeros, as in "P-007S".
    EXPECT_EQ(s.Render(5), "005");
    EXPECT_EQ(s.Render(100), "100");
    s.sPrefix = "P";
    s.sSuffix = "S";
    EXPECT_EQ(s.Render(-7), "P-007S");

    TSeqData z = Seq("1", "5");
    // With no base set, Render derives it again from the ends and stores it.
    z.nBase = 0;
    EXPECT_EQ(z.Render(12), "12");
    EXPECT_EQ(z.nBase, 10);
}

TEST(Sequences, BaseAndValues)
{
    TSeqData s;
    s.SetBase("A1", "Z9");
    // Letters with digits give base 36, letters alone 26, digits alone 10. nMod is the character
    // code of the first symbol: 65 for "A", 97 for "a", 48 for "0".
    EXPECT_EQ(s.nBase, 36);
    EXPECT_EQ(s.nMod, 65);
    s.SetBase("a", "zz");
    EXPECT_EQ(s.nBase, 26);
    EXPECT_EQ(s.nMod, 97);
    // Letters have no zero, so "aa" is 1 * 26 + 1 = 27, and rendering 27 gives "aa" back.
    EXPECT_EQ(s.sVal("aa"), 27);
    s.FStart = "a";
    s.FEnd = "zz";
    EXPECT_EQ(s.Render(27), "aa");
    s.SetBase("1", "20");
    EXPECT_EQ(s.nBase, 10);
    EXPECT_EQ(s.nMod, 48);
    EXPECT_EQ(s.sVal("-12"), -12);
    // Ends without a letter or digit give no base at all, reported as 0.
    s.SetBase("-", "");
    EXPECT_EQ(s.nBase, 0);
}

TEST(Sequences, Seed)
{
    TSeqData s;
    s.Init();
    // The shared start "A" becomes the prefix and only 001 and 100 are counted. Index 4 is the
    // fifth value, padded to three digits.
    s.Seed("A001", "A100");
    EXPECT_EQ(s.sPrefix, "A");
    EXPECT_EQ(s.FStart, "001");
    EXPECT_EQ(s.FEnd, "100");
    EXPECT_EQ(s.nBase, 10);
    EXPECT_EQ(s.Iterate(4), "A005");

    s.Seed("12AB", "20AB");
    EXPECT_EQ(s.FStart, "12");
    EXPECT_EQ(s.FEnd, "20");
    EXPECT_EQ(s.sSuffix, "AB");
    // A new seed must also clear the prefix left by the one before.
    EXPECT_EQ(s.sPrefix, "");

    TSeqData k;
    k.Init();
    // Splitting must be switched off before Seed, which then keeps the whole texts as ends.
    k.FAllowPrefSuff = false;
    k.Seed("12AB", "20AB");
    EXPECT_EQ(k.FStart, "12AB");
    EXPECT_EQ(k.sSuffix, "");

    s.Seed("7", "7"); // equal values reset the sequence
    EXPECT_EQ(s.FStart, "1");
    EXPECT_EQ(s.FEnd, "100");
}

TEST(Sequences, StepBelowOneIsRefused)
{
    TSeqData s = Seq("1", "10");
    EXPECT_THROW(s.SetnStep(0), ESequenceException);
    EXPECT_EQ(s.FStep, 1);
    // Writing the field directly bypasses the setter's check, so Range and Iterate must check the
    // step themselves. A step of 0 would not advance.
    s.FStep = 0; // a field set directly, as an old file could hold
    EXPECT_THROW(s.Range(), ESequenceException);
    EXPECT_THROW(s.Iterate(1), ESequenceException);

    TCellSequence seq;
    plat::JsonObject o = seq.asJSON();
    o.set("StepBy", 0);
    TCellSequence loaded;
    EXPECT_THROW(loaded.fromJson(o), ESequenceException);
}

TEST(Sequences, CopyAndCompare)
{
    TSeqData a = Seq("1", "9");
    a.sPrefix = "x";
    auto c = a.Clone();
    EXPECT_TRUE(c->IsEqual(a));
    // Clone drops the prefix and IsEqual does not compare it, so both checks hold together.
    // SetFrom does copy it.
    EXPECT_EQ(c->sPrefix, "");
    TSeqData b;
    b.SetFrom(a);
    EXPECT_EQ(b.sPrefix, "x");
    b.FEnd = "10";
    EXPECT_FALSE(b.IsEqual(a));
}

TEST(Decorators, SeparatorsAndSequences)
{
    TCellSeparators sep;
    sep.SetDecoratorType(ltSuffix);
    // A separator list without texts leaves the value unchanged.
    EXPECT_EQ(sep.AddTo("x", 3), "x");
    sep.SetCommaText("a,b");
    // The index wraps round the texts: 5 mod 2 = 1 picks "b" and 4 mod 2 = 0 picks "a".
    EXPECT_EQ(sep.GetIteration(5), "b");
    EXPECT_EQ(sep.AddTo("x", 4), "xa");
    EXPECT_EQ(sep.Summary(), "Separators (a,b) ");
    sep.SetCogged(true);
    EXPECT_EQ(sep.ShortSummary(), "a,b*");
    sep.SetEnabled(false);
    EXPECT_EQ(sep.GetIteration(0), "");

    TCellSequence seq;
    EXPECT_EQ(seq.Count(), 100);
    EXPECT_EQ(seq.GetIteration(2), "3");
    EXPECT_EQ(seq.Summary(), "Sequence (1..100) ");
    EXPECT_EQ(seq.ShortSummary(), "1..100");

    TCellSequence target;
    seq.SetStartValue("5");
    seq.SetCogged(true);
    seq.AssignTo(&target);
    EXPECT_EQ(target.StartValue(), "5");
    EXPECT_TRUE(target.Cogged());
}

TEST(Decorators, CommaText)
{
    const QStringList items{"a b", "c", "say \"hi\"", ""};
    const QString text = StringsToCommaText(items);
    // Items with blanks or quotes are quoted, and inner quotes are doubled. The final comma stands
    // for the empty last item, which must survive the way back.
    EXPECT_EQ(text, "\"a b\",c,\"say \"\"hi\"\"\",");
    EXPECT_EQ(CommaTextToStrings(text), items);
    // Outside quotes a blank separates items just as a comma does.
    EXPECT_EQ(CommaTextToStrings("x y,z"), (QStringList{"x", "y", "z"}));
}

TEST(Decorators, ListsAndSets)
{
    TCellDecoratorList list;
    auto* a = new TCellSeparators;
    a->SetCommaText("1,2");
    auto* b = new TCellSeparators;
    b->SetCommaText("1,2,3");
    list.Add(a);
    list.Add(b);
    // The counts 2 and 3 average 2.5, which comes out as 2. MaxRangeCount looks at cogged
    // decorators only, so it is 0 until b is cogged.
    EXPECT_EQ(list.MeanCount(), 2);
    EXPECT_EQ(list.MaxRangeCount(), 0);
    b->SetCogged(true);
    EXPECT_EQ(list.MaxRangeCount(), 3);
    list.Remove(b);
    EXPECT_EQ(list.MaxRangeCount(), 3); // never lowered
    list.SetListType(ltSuffix);
    EXPECT_EQ(a->DecoratorType(), ltSuffix);

    TCellDecoratorSet set;
    int changes = 0;
    set.OnChange = [&](TObjectBase*) { ++changes; };
    set.Prefixes()->SetEnabled(true);
    EXPECT_FALSE(set.CanSwitch()); // enabled but empty; the suffix list is disabled
    auto* p = new TCellSeparators;
    p->SetCommaText("P");
    set.Prefixes()->Add(p);
    EXPECT_TRUE(set.CanSwitch());
    set.Switch();
    // Enabling the list and adding a decorator did not notify; only Switch did.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(set.Suffixes()->Count(), 1);
    EXPECT_EQ(p->DecoratorType(), ltSuffix);
}

TEST(Decorators, JsonRoundTrip)
{
    TCellDecoratorSet set;
    set.Prefixes()->SetEnabled(true);
    auto* sep = new TCellSeparators;
    sep->SetCommaText("a,\"b c\"");
    sep->SetCogged(true);
    set.Prefixes()->Add(sep);
    auto* seq = new TCellSequence;
    seq->SeqData().Seed("A01", "A20");
    seq->SetFrontFill(true);
    seq->SetStepBy(2);
    seq->SetRepeatCount(3);
    seq->SetEnabled(false);
    set.Suffixes()->Add(seq);
    set.Suffixes()->SetListType(ltSuffix);

    const plat::JsonObject json = set.AsJson();
    EXPECT_FALSE(json.getObject("Suffix")->getArray("Items")->getObject(0)->contains("Count"));
    TCellDecoratorSet copy;
    copy.fromJson(json);
    EXPECT_TRUE(copy.Prefixes()->Enabled());
    ASSERT_EQ(copy.Prefixes()->Count(), 1);
    ASSERT_EQ(copy.Suffixes()->Count(), 1);
    auto* s2 = dynamic_cast<TCellSeparators*>(copy.Prefixes()->items(0));
    ASSERT_NE(s2, nullptr);
    EXPECT_EQ(s2->Texts(), (QStringList{"a", "b c"}));
    EXPECT_TRUE(s2->Cogged());
    auto* q2 = dynamic_cast<TCellSequence*>(copy.Suffixes()->items(0));
    ASSERT_NE(q2, nullptr);
    // IsEqual leaves the prefix out, so the prefix needs its own check on the next line.
    EXPECT_TRUE(q2->SeqData().IsEqual(seq->SeqData()));
    EXPECT_EQ(q2->Prefix(), "A");
    EXPECT_FALSE(q2->Enabled());
    EXPECT_EQ(q2->DecoratorType(), ltSuffix);

    TCellDecoratorList list;
    try {
        list.fromJson(plat::JsonValue(3));
        FAIL();
    } catch (const EJsonLoadException& e) {
        EXPECT_EQ(e.Message(), "Input value is not object in TCellDecoratorListHelper.fromJson");
    }
    // Both keys are required: an object with only "Prefix" is refused.
    plat::JsonObject noSuffix;
    noSuffix.add("Prefix", *json.find("Prefix"));
    EXPECT_THROW(copy.fromJson(noSuffix), EJsonLoadException);
}
