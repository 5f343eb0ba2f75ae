/*
 * These tests build a counter set from comma texts, ask it for values by index, and write it to a
 * stream and read it back. A counter is an ordered row of wheels, each holding a list of values
 * (its cogs) or one object. An index is split over the wheels in mixed radix, with wheel 0 turning
 * fastest. Tests that touch process-wide state, namely the GS1 job collection, the deferred switch
 * and the picture size provider, put it back themselves, because the fixture renews only its
 * counter set.
 */
#include "barcodes/FldObjData.h"
#include "barcodes/SymbolsClass.h"
#include "barcodes/classGS1Data.h"
#include "document/CNTSet.h"
#include "document/DocumentClasses.h"
#include "foundation/FoundationClasses.h"
#include "platform/gdi/Canvas.h"
#include "platform/vcl/ComponentStream.h"

#include <QImage>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

namespace {

class CounterTest : public ::testing::Test {
protected:
    // Streaming creates components from their class names, so the classes are registered once
    // before the first test reads or writes a set.
    static void SetUpTestSuite()
    {
        registerFoundationClasses();
        registerDocumentClasses();
    }
    // Adds a counter named Series1 to the fixture's set, with one wheel for each text in the given
    // order, so the first text becomes the fastest wheel. The empty wheel name lets the counter
    // number the wheels itself: Data Entry1, Data Entry2 and so on.
    TCounter* counter(const QStringList& wheels)
    {
        TCounter* c = set.MakeNewCounter(QStringLiteral("Series1"));
        for (const QString& w : wheels)
            c->MakeNewWheel(QString())->SetCommaText(w);
        return c;
    }
    TCounterSet set{nullptr};
};

TEST_F(CounterTest, MixedRadixValuesFirstWheelFastest)
{
    TCounter* c = counter({QStringLiteral("X,Y"), QStringLiteral("1,2,3")});
    EXPECT_EQ(c->CounterCount(), 6);
    // Index 3 over wheels of 2 and 3 cogs: 3 mod 2 = 1 picks Y, then 3 / 2 = 1 picks 2, giving Y2.
    // Indexes wrap at the count of 6 in both directions, so 6 reads as 0 and -3 reads as 3.
    const struct {
        int64_t value;
        const char* text;
    } cases[] = {{0, "X1"}, {1, "Y1"}, {2, "X2"}, {3, "Y2"}, {4, "X3"}, {5, "Y3"}, {6, "X1"}, {-3, "Y2"}};
    for (const auto& k : cases)
        EXPECT_EQ(c->GetString(k.value), QString::fromLatin1(k.text)) << k.value;
    EXPECT_EQ(c->GetWheelString(QStringLiteral("Data Entry2"), 3, false), QStringLiteral("2"));
    EXPECT_EQ(c->GetWheelString(QStringLiteral("Data Entry1"), 3, false), QStringLiteral("Y"));
    // Unlike GetString, which wraps a negative index, GetWheelString answers -1 with an empty
    // string.
    EXPECT_EQ(c->GetWheelString(QStringLiteral("Data Entry1"), -1, false), QString());
    // The wheel name of GetWheelString matches exactly.
    EXPECT_EQ(c->GetWheelString(QStringLiteral("data entry1"), 3, false), QString());
    // The lookup of a counter by its user name ignores case, while the wheel name above does not.
    EXPECT_EQ(set.GetCounterString(QStringLiteral("SERIES1"), 5), QStringLiteral("Y3"));
}

TEST_F(CounterTest, ObjectWheelsCountOneAndAddNoText)
{
    TCounter* c = counter({});
    // A counter without wheels has no values at all. The count is 0 here, not the 1 that an empty
    // product would give.
    EXPECT_EQ(c->CounterCount(), 0);
    TWheel* w = c->MakeNewWheel(QString());
    TSymObject sym(QStringLiteral("Wingdings"));
    w->SetSymObj(&sym);
    EXPECT_EQ(c->CounterCount(), 1);
    EXPECT_EQ(c->GetString(0), QString());
    TWheel* d = c->MakeNewWheel(QString());
    TDateObject date;
    date.SetDateForm(QStringLiteral("yyyy-mm-dd"));
    d->SetDatObj(&date);
    // A date wheel has no cogs to measure, so a sample date in the wheel's format stands for its
    // width. Its 10 characters are also the whole maximum length below, as the symbol wheel adds
    // none.
    EXPECT_EQ(d->GetWidestString(), QStringLiteral("2022-12-28"));
    EXPECT_EQ(c->GetMaxStringLength(), 10);
    c->MakeNewWheel(QString())->SetCommaText(QStringLiteral("a,bb,c"));
    // The symbol and the date count one each, so 1 * 1 * 3 = 3, and index 1 goes straight through
    // to the third wheel.
    EXPECT_EQ(c->CounterCount(), 3);
    EXPECT_EQ(c->GetString(1), QStringLiteral("bb"));
    // The widest string does include the sample date, although GetString leaves it out, and it is
    // put together from the last wheel to the first.
    EXPECT_EQ(c->GetWidestString(), QStringLiteral("bb2022-12-28"));
}

TEST_F(CounterTest, OverflowIsAnErrorNotACount)
{
    QStringList wheels;
    for (int i = 0; i < 10; ++i)
        wheels << QStringLiteral("0,1,2,3,4,5,6,7,8,9");
    TCounter* c = counter(wheels);
    // Ten wheels of ten cogs make 10^10 values, more than a 32-bit int can hold (2147483647).
    // CounterCount and the total of the set throw rather than return a truncated number;
    // CounterCount64 is the call that can report it.
    EXPECT_THROW(c->CounterCount(), ECounterOverflow);
    EXPECT_THROW(set.CounterSetCount(), ECounterOverflow);
    int64_t n = 0;
    ASSERT_TRUE(c->CounterCount64(n));
    EXPECT_EQ(n, 10000000000LL);
    // Values stay reachable by index beyond 32 bits.
    EXPECT_EQ(c->GetString(9876543210LL), QStringLiteral("0123456789"));
}

TEST_F(CounterTest, CursorWalksLikeTheIndex)
{
    // 3 * 2 * 4 = 24 values. Each walk of 30 steps therefore passes the wrap at least once: from
    // -7 it crosses 0, from 0 and from 5 it crosses 24.
    TCounter* c = counter({QStringLiteral("a,b,c"), QStringLiteral("1,2"), QStringLiteral("x,y,z,w")});
    for (int64_t start : {-7, 0, 5}) {
        TCounterCursor cur(*c, start);
        // The cursor moves on together with i, so a single wrong carry would show up at the step
        // where it happens.
        for (int64_t i = start; i < start + 30; ++i, cur.Next())
            ASSERT_EQ(cur.Text(), c->GetString(i)) << i;
    }
}

TEST_F(CounterTest, WheelNamesAndPositions)
{
    TCounter* c = counter({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    ASSERT_TRUE(c->DestroyWheel(QStringLiteral("Data Entry2")));
    QStringList names;
    c->GetWheelNames(names);
    // Removing the middle wheel closes the gap: the wheel holding c moves to position 1 and takes
    // over the name Data Entry2.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Data Entry1"), QStringLiteral("Data Entry2")}));
    EXPECT_EQ(c->getWheel(1)->GetCommaText(), QStringLiteral("c"));
    EXPECT_EQ(c->getWheel(1)->FPosition, 1);
    EXPECT_FALSE(c->DestroyWheel(QStringLiteral("nope")));

    ASSERT_TRUE(c->MoveWheelFromTo(0, 99)); // clamped to the last place
    EXPECT_EQ(c->getWheel(1)->GetCommaText(), QStringLiteral("a"));
    // The name follows the position, not the values, so the moved wheel is now Data Entry2. This
    // lookup ignores case, unlike the one in GetWheelString.
    EXPECT_EQ(c->GetWheelPosition(QStringLiteral("data entry2")), 1);

    // An empty name asks for a generated one. Series1 is taken, so this counter becomes Series2,
    // and the next request that clashes gets Series3. A name that is still free comes back
    // unchanged.
    EXPECT_EQ(set.MakeNewCounter(QString())->UserName(), QStringLiteral("Series2"));
    EXPECT_EQ(set.GetCounterUniqueUserName(QStringLiteral("Series1")), QStringLiteral("Series3"));
    EXPECT_EQ(set.GetCounterUniqueUserName(QStringLiteral("Free")), QStringLiteral("Free"));
    EXPECT_EQ(set.IndexOfUserName(QStringLiteral("series2")), 1);
    set.destroyCounter(QStringLiteral("Series1"));
    EXPECT_EQ(set.NumOfCounters(), 1);
    // The wheels go with their counter. Series2 never got one, so the total drops to 0.
    EXPECT_EQ(set.TotalNumOfWheels(), 0);
}

TEST_F(CounterTest, AlteredRollsUpAndClears)
{
    TCounter* c = counter({QStringLiteral("a,b")});
    // Building the counter has already altered the set, so the flag is cleared first to tie the
    // next change to the wheel alone.
    set.SetAltered(false);
    EXPECT_FALSE(set.GetAltered());
    c->getWheel(0)->SetCommaText(QStringLiteral("x"));
    EXPECT_TRUE(set.GetAltered());
    set.SetAltered(false);
    // Clearing on the set must reach down to the wheels; a wheel left altered would make the set
    // report a change again.
    EXPECT_FALSE(c->getWheel(0)->GetAltered());
}

TEST_F(CounterTest, StreamRoundTripKeepsWheelsAndObjects)
{
    TCounter* c = counter({QStringLiteral("\"a b\",c")});
    TWheel* w = c->MakeNewWheel(QString());
    TSymObject sym(QStringLiteral("Symbol"));
    sym.SetSymbol(QChar(0x41));
    sym.SetSize(22);
    sym.SetBold(true);
    w->SetSymObj(&sym);
    TWheel* p = c->MakeNewWheel(QString());
    TPicObject pic;
    pic.SetFileName(QStringLiteral("/srv/logo.png"));
    p->SetImgObj(&pic);

    const QByteArray bytes = plat::WriteComponent(set);
    TCounterSet back(nullptr);
    plat::ReadComponent(bytes, back);
    // The asserts guard what follows: without a counter, the wheels or the objects, the next lines
    // would use a missing element or a null pointer.
    ASSERT_EQ(back.NumOfCounters(), 1);
    TCounter* r = back.getCounter(0);
    ASSERT_EQ(r->WheelCount(), 3);
    EXPECT_EQ(r->getWheel(0)->Cogs, (QStringList{QStringLiteral("a b"), QStringLiteral("c")}));
    ASSERT_NE(r->getWheel(1)->GetSymObj(), nullptr);
    EXPECT_EQ(r->getWheel(1)->GetSymObj()->Name(), QStringLiteral("Symbol"));
    EXPECT_EQ(r->getWheel(1)->GetSymObj()->Symbol(), QChar(0x41));
    EXPECT_EQ(r->getWheel(1)->GetSymObj()->Size(), 22);
    EXPECT_TRUE(r->getWheel(1)->GetSymObj()->Bold());
    ASSERT_NE(r->getWheel(2)->GetImgObj(), nullptr);
    EXPECT_EQ(r->getWheel(2)->GetImgObj()->FileName(), QStringLiteral("/srv/logo.png"));
    EXPECT_EQ(r->UserName(), QStringLiteral("Series1"));
    EXPECT_TRUE(back.UserName().isEmpty()); // the set's own name is dropped
}

TEST_F(CounterTest, LoadStopsAtAPositionGap)
{
    TCounter* c = counter({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // Positions now run 0, 1, 3. The reader expects 2 after 1, finds 3 and stops, so only the
    // first two wheels arrive.
    c->getWheel(2)->FPosition = 3;
    TCounterSet back(nullptr);
    plat::ReadComponent(plat::WriteComponent(set), back);
    EXPECT_EQ(back.getCounter(0)->WheelCount(), 2);
}

TEST_F(CounterTest, GS1DataAttachesPerCogOnLoad)
{
    counter({QStringLiteral("one,two,three")});
    // The job collection is shared by the whole process, so entries of an earlier test would be
    // attached too. It has to be filled before the set is read, as loading is what links the data
    // to the cogs.
    GS1JobCollection().Clear();
    for (int i = 0; i < 2; ++i) {
        auto data = std::make_unique<TGS1BuildData>();
        data->SetCounterUserName(QStringLiteral("Series1"));
        GS1JobCollection().Add(std::move(data));
    }
    TCounterSet back(nullptr);
    plat::ReadComponent(plat::WriteComponent(set), back);
    TWheel* w = back.getCounter(0)->getWheel(0);
    EXPECT_TRUE(w->HasGS1Data());
    EXPECT_EQ(w->GetGS1Data(0), GS1JobCollection().GetItem(0));
    EXPECT_EQ(w->GetGS1Data(4), GS1JobCollection().GetItem(1)); // 4 mod 3
    // Two entries name Series1 and the wheel has three cogs. They are handed out in collection
    // order to cogs 0 and 1, which leaves cog 2 with null data and an empty string.
    EXPECT_EQ(w->GetGS1Data(2), nullptr);
    EXPECT_EQ(w->GetGS1String(2), QString());
    w->ClearGS1Data();
    EXPECT_FALSE(w->HasGS1Data());
    GS1JobCollection().Clear();
}

// A wheel keeps its comma text until its values are asked for: values, count,
// text and stream bytes as when the text is split at once, a stream read
// leaves the lists unsplit, and threads asking at once all get the same list.
TEST_F(CounterTest, DeferredCogListsMatchTheSplitList)
{
    // These texts cover the edges of splitting: quotes, outer blanks, an empty first or last
    // value, no text at all, a doubled quote, inner blanks, a quote left open, an embedded null
    // character and characters beyond ASCII.
    const QString texts[] = {
        QStringLiteral("a,b,c"),        QStringLiteral("\"a b\",c"), QStringLiteral(" a , b "),
        QStringLiteral("a,"),           QStringLiteral(",a"),         QString(),
        QStringLiteral("\"x\"\"y\",z"), QStringLiteral("a b c"),     QStringLiteral("\"open"),
        QStringLiteral("a") + QChar(0) + QStringLiteral("b,c"),       QStringLiteral("\u00e9t\u00e9,\u20ac"),
    };
    TCounterSet plainSet(nullptr), deferredSet(nullptr);
    TCounter* plain = plainSet.MakeNewCounter(QStringLiteral("Series1"));
    TCounter* deferred = deferredSet.MakeNewCounter(QStringLiteral("Series1"));
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        // The switch is global and counts at the moment SetCommaText runs, so it is set anew
        // before each of the two wheels.
        TCogList::Deferred() = false;
        TWheel* p = plain->MakeNewWheel(QString());
        p->SetCommaText(text);
        TCogList::Deferred() = true;
        TWheel* d = deferred->MakeNewWheel(QString());
        d->SetCommaText(text);
        // The state is checked before anything asks for the values, because list() below is what
        // splits a deferred text.
        EXPECT_FALSE(p->Cogs.isDeferred());
        EXPECT_TRUE(d->Cogs.isDeferred());
        EXPECT_EQ(d->GetCommaText(), p->GetCommaText());
        EXPECT_EQ(d->Cogs.list(), p->Cogs.list());
        EXPECT_EQ(d->CogCount(), p->CogCount());
        // The range runs past both ends, so negative and wrapped indexes are compared too, also
        // for the wheel without values.
        for (int64_t v = -4; v <= p->CogCount() + 4; ++v)
            EXPECT_EQ(d->GetString(v), p->GetString(v)) << v;
    }
    const QByteArray bytes = plat::WriteComponent(plainSet);
    EXPECT_EQ(plat::WriteComponent(deferredSet), bytes);

    // The counters here are called Series1 as well, so GS1 entries left in the collection would be
    // attached on loading.
    GS1JobCollection().Clear();
    for (bool on : {false, true}) {
        TCogList::Deferred() = on;
        TCounterSet back(nullptr);
        plat::ReadComponent(bytes, back);
        TCounter* r = back.getCounter(0);
        ASSERT_EQ(r->WheelCount(), int(std::size(texts)));
        // A wheel read with an empty comma text is not deferred even when the switch is on. This
        // check comes before the write and GetString below, which may ask for the values.
        for (int i = 0; i < r->WheelCount(); ++i)
            EXPECT_EQ(r->getWheel(i)->Cogs.isDeferred(), on && !plain->getWheel(i)->GetCommaText().isEmpty()) << i;
        EXPECT_EQ(plat::WriteComponent(back), bytes) << on;
        EXPECT_EQ(r->GetString(12345), plain->GetString(12345));
    }
    TCogList::Deferred() = true;

    // Nothing asks this wheel for a value before the threads start, so the first split happens
    // while they compete for it. The largest index is 7 * 600 = 4200, inside the 5000 values.
    TWheel* big = deferred->MakeNewWheel(QString());
    QStringList values;
    for (int i = 0; i < 5000; ++i)
        values << QStringLiteral("V%1").arg(i);
    big->SetCommaText(values.join(QLatin1Char(',')));
    std::vector<std::thread> readers;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 8; ++t)
        readers.emplace_back([&, t] {
            if (big->GetString(t * 600) != values.at(t * 600) || big->CogCount() != values.size())
                ++wrong;
        });
    // All readers must have ended before the count is read and before the wheel's list is replaced
    // below.
    for (std::thread& t : readers)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
    // Setting a list replaces the text not yet split.
    big->SetCommaText(QStringLiteral("x,y"));
    big->Cogs = QStringList{QStringLiteral("z")};
    EXPECT_FALSE(big->Cogs.isDeferred());
    EXPECT_EQ(big->GetCommaText(), QStringLiteral("z"));
}

TEST_F(CounterTest, MeasuringPicksWidestAndNarrowest)
{
    TCounter* c = counter({QStringLiteral("i,WWW,ii"), QStringLiteral("1,22")});
    QImage img(10, 10, QImage::Format_RGB32);
    plat::Canvas cv(&img);
    int px = 0;
    EXPECT_EQ(c->getWheel(0)->GetMaxString(cv, px), QStringLiteral("WWW"));
    EXPECT_EQ(px, cv.TextWidth(QStringLiteral("WWW")));
    EXPECT_EQ(c->getWheel(0)->GetMinString(cv, px), QStringLiteral("i"));
    EXPECT_EQ(c->GetMaxString(cv, px), QStringLiteral("22WWW")); // last wheel first
    EXPECT_EQ(c->GetMaxStringLength(), 5);

    TWheel* p = c->MakeNewWheel(QString());
    TPicObject pic;
    pic.SetFileName(QStringLiteral("logo"));
    p->SetImgObj(&pic);
    EXPECT_EQ(p->GetMaxStringLength(), 1);
    // The provider is global and answers for any file name, so no picture file is needed. It is
    // reset at the end of the test, or later tests would get this size.
    SetCounterPictureSizeProvider([](const QString&, int& w, int& h) {
        w = 200;
        h = 100;
        return true;
    });
    // A picture of 200 by 100 is scaled by the smaller ratio. Here that is min(50 / 200, 100 /
    // 100) = 0.25, so 50 wide; below it is min(500 / 200, 1) = 1, so 200.
    EXPECT_EQ(c->GetGraphicWidth(50, 100), 50);  // limited by the width
    EXPECT_EQ(c->GetGraphicWidth(500, 100), 200); // limited by the height
    SetCounterPictureSizeProvider([](const QString&, int& w, int& h) {
        w = 0; // an empty picture is no divisor
        h = 0;
        return true;
    });
    EXPECT_EQ(c->GetGraphicWidth(50, 100), 0);
    SetCounterPictureSizeProvider({});
}

} // namespace
