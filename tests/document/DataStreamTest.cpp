/*
 * These tests fill a tree of builds, lists and rows (splits) with source lists and check the label
 * texts that come out. Each row multiplies its source lists into one output list, and the list
 * above it decides how far a row repeats and in which order labels take its texts. The JSON tests
 * write such a tree and read it back, in this program and through a Python script. The last test
 * fills the tree from the counters of a job, under a limit kept in the settings.
 */
#include "DocumentTestSupport.h"

#include "document/CNTSet.h"
#include "document/DataStreams.h"
#include "document/JobSet.h"
#include "foundation/regutils.h"
#include "tests/support/TestSupport.h"

#include <climits>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

namespace {

using qvdoc::DocumentTest;
using DataStreamTest = DocumentTest;

// Builds a source list from plain texts without objects of their own. The caller moves the result
// into AddList, which takes it over.
std::unique_ptr<TSourceList> source(const QStringList& texts)
{
    auto s = std::make_unique<TSourceList>();
    for (const QString& t : texts)
        s->Add(t);
    return s;
}

QStringList outputOf(const TSplitDataStream& s)
{
    return s.Output().Strings();
}

// Reads the first n labels by label index, not by output index. n may exceed the number of texts,
// which shows where the empty labels fall.
QStringList labels(const TSplitDataStream& s, int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << s.GetData(i);
    return out;
}

TEST_F(DataStreamTest, CrossProductOfTheSourceLists)
{
    // objectsPerText is the number of source lists that are not empty: an empty list is skipped
    // and does not reduce the product to nothing. In the last case 2 * 2 * 1 = 4 texts arise, each
    // with three objects.
    struct Case {
        const char* what;
        std::vector<QStringList> sources;
        QStringList output;
        int objectsPerText;
    };
    const Case cases[] = {
        {"no sources", {}, {}, 0},
        {"(empty), (x), (empty)", {{}, {"x"}, {}}, {"x"}, 1},
        {"first list slowest", {{"A", "B"}, {"1", "2", "3"}}, {"A1", "A2", "A3", "B1", "B2", "B3"}, 2},
        {"three levels", {{"a", "b"}, {}, {"1", "2"}, {"-"}}, {"a1-", "a2-", "b1-", "b2-"}, 3},
    };
    for (const Case& c : cases) {
        TDataStreamCollection streams;
        TSplitDataStream* s = streams.GetSplitStream(0, 0, 0);
        ASSERT_NE(s, nullptr);
        // Position -1 appends, so every further list becomes the new innermost, fastest level.
        for (const QStringList& src : c.sources)
            s->AddList(-1, source(src));
        EXPECT_EQ(outputOf(*s), c.output) << c.what;
        for (int i = 0; i < s->Count(); ++i)
            EXPECT_EQ(s->Output().GetCounts(i), c.objectsPerText) << c.what;
        // A row without output still has to answer: a fixed summary word and an empty label
        // instead of an access past the end.
        if (c.output.isEmpty()) {
            EXPECT_EQ(s->SummaryText(), QStringLiteral("Empty")) << c.what;
            EXPECT_EQ(s->GetData(0), QString()) << c.what;
        }
    }
}

TEST_F(DataStreamTest, SourceObjectsAndTextObjects)
{
    TDataStreamCollection streams;
    TSplitDataStream* s = streams.GetSplitStream(0, 0, 0);
    const TTextObject mine(QStringLiteral("own"));
    auto a = std::make_unique<TSourceList>();
    // A value that brings its own object keeps it. For the others the stream makes a text object,
    // one for each source value and not one for each output text, so 1A and 1B share the object
    // for 1.
    a->Add(QStringLiteral("A"), TSourceObject::of(&mine));
    a->Add(QStringLiteral("B"));
    s->AddList(-1, std::move(a));
    s->AddList(0, source({"1"})); // inserted before: the outer level
    ASSERT_EQ(outputOf(*s), (QStringList{"1A", "1B"}));
    const auto objs = s->GetObject(0);
    ASSERT_EQ(objs.size(), 2u);
    EXPECT_EQ(objs[0].as<TTextObject>()->Text, QStringLiteral("1"));
    EXPECT_EQ(objs[1].as<TTextObject>(), &mine); // the source's own object
    EXPECT_EQ(s->OwnedTextObjectCount(), 2);     // for "1" and "B"
    // Kept only to compare addresses. The refresh replaces the objects the stream owns, so this
    // pointer must not be followed afterwards. The owned count stays at 2, which shows that the
    // old objects do not pile up.
    const TTextObject* before = s->GetObject(1)[1].as<TTextObject>();
    s->RefreshOutput();
    EXPECT_EQ(s->OwnedTextObjectCount(), 2);
    EXPECT_NE(s->GetObject(1)[1].as<TTextObject>(), before);
    EXPECT_EQ(s->GetObject(1)[1].as<TTextObject>()->Text, QStringLiteral("B"));
}

TEST_F(DataStreamTest, LabelTextsAcrossAndAlong)
{
    TDataStreamCollection streams;
    TBuildDataStream* b = streams.ActiveBuildStream();
    TListDataStream* l = b->ActiveListStream();
    l->SetSplits(2, {}, false);
    TSplitDataStream* shortRow = l->GetSplit(0);
    // Three texts beside a row of five: labels 3 and 4 start over with A1 and A2, while labels 5
    // and 6 lie beyond the longest row and stay empty.
    shortRow->AddList(-1, source({"A1", "A2", "A3"}));
    l->GetSplit(1)->AddList(-1, source({"1", "2", "3", "4", "5"}));
    // A shorter row repeats up to the longest row of its list.
    EXPECT_EQ(labels(*shortRow, 7), (QStringList{"A1", "A2", "A3", "A1", "A2", "", ""}));
    EXPECT_EQ(shortRow->GetData(-1), QString());

    TSplitDataStream* along = l->GetSplit(1);
    along->Clear();
    QStringList ten;
    for (int i = 0; i < 10; ++i)
        ten << QStringLiteral("T%1").arg(i);
    along->AddList(-1, source(ten));
    // The other row is emptied so that the ten texts alone set the length of the list.
    shortRow->Clear();
    l->SetDataStreamOrder(dsoAlong);
    l->SetRowsPerPage(4);
    // With 4 rows per page, ten texts need steps of 3 (10 / 4 rounded up). Label i takes text (i
    // mod 4) * 3 + i / 4: label 5 gives 1 * 3 + 1 = T4, and label 7 gives 3 * 3 + 1 = 10, past the
    // last text, so it is empty.
    EXPECT_EQ(labels(*along, 12),
              (QStringList{"T0", "T3", "T6", "T9", "T1", "T4", "T7", "", "T2", "T5", "T8", ""}));
    // With one row per page the step is 10 and i mod 1 is 0, so the formula falls back to the
    // plain order.
    l->SetRowsPerPage(1);
    EXPECT_EQ(labels(*along, 11), ten + QStringList{""});
    l->SetRowsPerPage(0); // no rows per page: no texts rather than a division by zero
    EXPECT_EQ(along->GetData(3), QString());
    std::span<const TSourceObject> objs;
    // Objects are looked up by output index, so 9 is found even though rows per page is still 0.
    // An index outside the output returns false.
    EXPECT_TRUE(along->GetDataObjectList(9, objs));
    EXPECT_EQ(objs.size(), 1u);
    EXPECT_FALSE(along->GetDataObjectList(10, objs));
    EXPECT_FALSE(along->GetDataObjectList(-1, objs));
    along->SetData(2, QStringLiteral("X"));
    EXPECT_EQ(along->GetString(2), QStringLiteral("X"));

    // The widest text on the screen, not the longest.
    shortRow->AddList(-1, source({"iiii", "WW", "MM"}));
    // iiii has the most characters but is narrow, and WW and MM have equally many, so only
    // measuring with the given font can tell them apart.
    EXPECT_EQ(shortRow->GetLargestText(QFont(QStringLiteral("Liberation Sans"), 20)), QStringLiteral("WW"));
    shortRow->Clear();
    EXPECT_EQ(shortRow->GetLargestText(QFont()), QString());
}

TEST_F(DataStreamTest, RowsOfAList)
{
    TDataStreamCollection streams;
    TListDataStream* l = streams.ActiveBuildStream()->ActiveListStream();
    // A new list already has one row.
    ASSERT_EQ(l->Count(), 1);
    int changes = 0;
    const TSplitChangeEvent handler = [&](TSplitDataStream&) { ++changes; };
    l->SetSplits(3, handler, false);
    EXPECT_EQ(l->Count(), 3);
    EXPECT_EQ(l->SplitDown(), 3);
    l->SetActiveRowIndex(2);
    l->SetSplits(2, handler, false); // never lowers
    EXPECT_EQ(l->Count(), 3);
    // Only TrimSplits takes rows away here. The active row 2 disappears with them, so the active
    // index has to come back to 0, the one row left.
    l->TrimSplits(1, handler);
    EXPECT_EQ(l->Count(), 1);
    EXPECT_EQ(l->ActiveRowIndex(), 0);
    EXPECT_FALSE(l->HasSplit(1));

    l->SetSplits(3, handler, true);
    for (int r = 0; r < 3; ++r)
        l->GetSplit(r)->AddList(-1, source({QStringLiteral("r%1").arg(r)}));
    // The rows behind the deleted one move up, so r1 and r2 answer at indexes 0 and 1 and the
    // split count follows.
    l->DeleteSplit(0);
    EXPECT_EQ(l->SplitDown(), 2);
    EXPECT_EQ(l->GetSplit(0)->GetString(0), QStringLiteral("r1"));
    EXPECT_EQ(l->GetSplit(1)->GetString(0), QStringLiteral("r2"));
    EXPECT_EQ(l->MaxSplitNumber(), 2);
    EXPECT_EQ(l->MaxActiveSplitNumber(), 1);
    EXPECT_TRUE(l->HasData(1, -1));
    EXPECT_FALSE(l->HasData(2, 5));
    // Only that the handler was called is checked; the number of calls is left open.
    EXPECT_GT(changes, 0);
}

TEST_F(DataStreamTest, BuildsAndEvents)
{
    TDataStreamCollection streams;
    int active = 0, filled = 0;
    streams.OnChangeActiveBuild = [&](QObject*) { ++active; };
    streams.AfterFillOutput = [&](TDataStreamCollection&, TSplitDataStream&) { ++filled; };
    for (int i = 0; i < 3; ++i)
        streams.AddBuild();
    EXPECT_EQ(streams.BuildCount(), 4);
    // A new collection starts with one build, so three additions give four. Each new build becomes
    // the active one, hence three events.
    EXPECT_EQ(active, 3);
    streams.Truncate(2);
    EXPECT_EQ(streams.BuildCount(), 2);
    // The active build had index 3 and was cut off, so the last remaining build takes its place.
    EXPECT_EQ(streams.ActiveBuildIndex(), 1);
    EXPECT_EQ(streams.BuildByNumber(3), nullptr);

    TSplitDataStream* s = streams.GetSplitStream(1, 0, 0);
    s->AddList(-1, source({"a"}));
    EXPECT_EQ(filled, 1);
    streams.BeginUpdate();
    s->AddList(-1, source({"b"}));
    // Initialising is switched on before the update ends, so closing the update cannot raise the
    // event either. Both conditions have to be gone before a refresh reports again.
    streams.SetInitialising(true);
    streams.EndUpdate();
    s->RefreshOutput();
    EXPECT_EQ(filled, 1); // neither in an update nor while initialising
    streams.SetInitialising(false);
    s->RefreshOutput();
    EXPECT_EQ(filled, 2);
    // Asking for a build or list that does not exist gives null and creates nothing.
    EXPECT_EQ(streams.GetSplitStream(5, 0, 0), nullptr);
    EXPECT_EQ(streams.GetSplitStream(1, 3, 0), nullptr);

    TBuildDataStream* b = streams.Build(0);
    // Setting the active index, in contrast, adds the lists up to that index, so index 2 leaves
    // three lists.
    b->SetActiveListIndex(2);
    EXPECT_EQ(b->Count(), 3);
    b->List(2)->SetSplits(1, {}, false);
    b->SetActiveListIndex(1);
    EXPECT_EQ(b->ActiveListStream()->SplitDown(), 0); // added lists start unsplit
    EXPECT_EQ(streams.MaxListCountPerBuild(), 3);
    // One inner vector for each build, with the longest row of each list. Build 1 has the single
    // text ab, as a and b multiply to one, so its length is 1.
    EXPECT_EQ(streams.GetMaxDataLengths(), (std::vector<std::vector<int>>{{0, 0, 0}, {1}}));
    EXPECT_EQ(streams.TotalDataGroupCount({3}, 0), 3);

    // Unique output names: a second level keeps the first name.
    TStreamStringList out;
    out.SetLevel(0);
    // The name is made on the first request from the level at that moment, level 0 giving L1-,
    // followed by four more characters. It then stays fixed.
    const QString name = out.UniqueName();
    EXPECT_TRUE(name.startsWith(QStringLiteral("L1-")));
    EXPECT_EQ(name.size(), 7);
    out.SetLevel(5);
    EXPECT_EQ(out.UniqueName(), name);
    QStringList names;
    // The names come in quick succession, so names taken from the clock would mostly be equal.
    // With only four free characters a few chance repeats are allowed.
    for (int i = 0; i < 200; ++i) {
        TStreamStringList one;
        one.SetLevel(0);
        names << one.UniqueName();
    }
    EXPECT_GT(names.size() - names.removeDuplicates(), 190); // one generator, not one per tick
}

// Supplies one filled collection for the JSON tests, so that the written, the expected and the
// damaged cases all start from the same content.
class DataStreamJsonTest : public DocumentTest {
protected:
    // Two builds: build 1 with a list of two rows, build 2 with two lists.
    void fill(TDataStreamCollection& streams)
    {
        streams.SetBuildCount(2);
        TListDataStream* l = streams.Build(0)->List(0);
        l->SetSplits(2, {}, false);
        l->GetSplit(0)->AddList(-1, source({"A", "B"}));
        l->GetSplit(0)->AddList(-1, source({"1", "2"}));
        l->GetSplit(0)->CounterName = QStringLiteral("Build 1 Row 1");
        // A blank, a quote and an empty text are the values that a comma text has to quote or mark
        // to get them back unchanged.
        l->GetSplit(1)->AddList(-1, source({"with blank", "q\"uote", ""}));
        l->GetSplit(1)->CounterName = QStringLiteral("Build 1 Row 2");
        l->SetDataStreamOrder(dsoAlong);
        // The active row, and the active list of build 2 below, are set to something other than 0,
        // otherwise a reset on reading could not be seen.
        l->SetActiveRowIndex(1);
        TBuildDataStream* b2 = streams.Build(1);
        b2->OffsetType = nextPanel;
        b2->SetListCount(2);
        b2->List(1)->SetSplits(1, {}, false);
        b2->List(1)->GetSplit(0)->AddList(-1, source({"x,y"}));
        b2->SetActiveListIndex(1);
    }
};

TEST_F(DataStreamJsonTest, WrittenAndReadBack)
{
    TDataStreamCollection streams;
    fill(streams);
    TDataStreamCollection back;
    int changes = 0;
    back.fromJson(streams.toJson(), [&](TSplitDataStream&) { ++changes; });
    EXPECT_EQ(back.toJson(), [&] {
        // Read back with every active index reset.
        TDataStreamCollection expected;
        fill(expected);
        expected.Build(0)->List(0)->SetActiveRowIndex(0);
        expected.Build(1)->SetActiveListIndex(0);
        return expected.toJson();
    }());
    ASSERT_EQ(back.BuildCount(), 2);
    const TSplitDataStream* s = back.GetSplitStream(0, 0, 1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(outputOf(*s), (QStringList{"with blank", "q\"uote", ""}));
    // The order was set on the list, yet it is read here from a single row: the list passes it on
    // to its rows.
    EXPECT_EQ(s->DataStreamOrder, dsoAlong);
    EXPECT_EQ(s->CounterName, QStringLiteral("Build 1 Row 2"));
    EXPECT_EQ(back.Build(1)->OffsetType, nextPanel);
    EXPECT_EQ(back.Build(1)->ActiveListIndex(), 0);
    // The calls add up to the texts read back: four for A1 to B2, three in the second row and one
    // in build 2.
    EXPECT_EQ(changes, 4 + 3 + 1);
}

TEST_F(DataStreamJsonTest, PythonReadsTheMembersInOrder)
{
    TDataStreamCollection streams;
    fill(streams);
    const QString path = QDir(qvtest::sandboxDir()).filePath(QStringLiteral("streams.json"));
    ASSERT_TRUE(streams.SaveToFile(path));
    QProcess py;
    // The script reports the member names as arrays. A QJsonObject sorts its keys, so the order in
    // the file could not be checked from here.
    py.start(QStringLiteral("python3"), {QStringLiteral(QV_SOURCE_DIR "/tests/document/data_streams.py"), path});
    ASSERT_TRUE(py.waitForFinished(20000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    const QJsonObject doc = QJsonDocument::fromJson(py.readAllStandardOutput()).object();
    const QJsonObject keys = doc[QStringLiteral("keys")].toObject();
    // A name the script did not report gives an empty list, so the comparison fails instead of
    // crashing.
    auto names = [&](const char* k) { return keys[QString::fromLatin1(k)].toVariant().toStringList(); };
    EXPECT_EQ(names("root"), QStringList{QStringLiteral("builds")});
    EXPECT_EQ(names("build"), (QStringList{"buildNumber", "activeListIndex", "length", "offsetType", "lists"}));
    EXPECT_EQ(names("list"), (QStringList{"listNumber", "activeRowIndex", "splitDown", "maxCount", "splits"}));
    EXPECT_EQ(names("split"), (QStringList{"splitRow", "count", "data", "dataStreamOrder", "counterName"}));
    const QJsonArray builds = doc[QStringLiteral("builds")].toArray();
    ASSERT_EQ(builds.size(), 2);
    const QJsonObject b1 = builds[0].toObject();
    // Numbers in the file start at 1, while Build and List count from 0.
    EXPECT_EQ(b1[QStringLiteral("buildNumber")].toInt(), 1);
    // The length is that of the longest row: four texts in row 1 against three in row 2.
    EXPECT_EQ(b1[QStringLiteral("length")].toInt(), 4);
    const QJsonObject l1 = b1[QStringLiteral("lists")].toArray()[0].toObject();
    EXPECT_EQ(l1[QStringLiteral("splitDown")].toInt(), 2);
    EXPECT_EQ(l1[QStringLiteral("maxCount")].toInt(), 4);
    const QJsonArray splits = l1[QStringLiteral("splits")].toArray();
    EXPECT_EQ(splits[0].toObject()[QStringLiteral("data")].toString(), QStringLiteral("A1,A2,B1,B2"));
    // Values with a blank or a quote are wrapped in quotes, and an inner quote is doubled. The
    // closing comma stands for the empty third text; without it only two would be read back.
    EXPECT_EQ(splits[1].toObject()[QStringLiteral("data")].toString(), QStringLiteral("\"with blank\",\"q\"\"uote\","));
    EXPECT_EQ(splits[1].toObject()[QStringLiteral("order")].toString(), QStringLiteral("dsoAlong"));
    EXPECT_EQ(splits[1].toObject()[QStringLiteral("counter")].toString(), QStringLiteral("Build 1 Row 2"));
    EXPECT_EQ(builds[1].toObject()[QStringLiteral("offsetType")].toInt(), int(nextPanel));
}

TEST_F(DataStreamJsonTest, BadDocumentsLeaveTheCollectionAsItWas)
{
    TDataStreamCollection streams;
    fill(streams);
    // The written form serves as a snapshot of the whole collection, so a partial change anywhere
    // would show.
    const QString before = streams.toJson();
    // Each text breaks one rule: number 0, no lists, more splits than splitDown, numbers far too
    // large, a negative active index, a row outside splitDown, an unknown order name, a build that
    // is no object, and JSON that breaks off. The huge numbers must be refused before rows or
    // builds are created for them.
    const char* bad[] = {
        R"({"builds":[{"buildNumber":0,"lists":[]}]})",
        R"({"builds":[{"buildNumber":1}]})",
        R"({"builds":[{"buildNumber":1,"lists":[{"listNumber":1,"splitDown":1,"splits":[{},{}]}]}]})",
        R"({"builds":[{"buildNumber":1,"lists":[{"listNumber":1,"splitDown":100000000,"splits":[]}]}]})",
        R"({"builds":[{"buildNumber":2000000000,"lists":[]}]})",
        R"({"builds":[{"buildNumber":1,"activeListIndex":-4,"lists":[]}]})",
        R"({"builds":[{"buildNumber":1,"lists":[{"listNumber":1,"splitDown":1,"splits":[{"splitRow":3}]}]}]})",
        R"({"builds":[{"buildNumber":1,"lists":[{"listNumber":1,"splitDown":1,"splits":[{"dataStreamOrder":"sideways"}]}]}]})",
        R"({"builds":[3]})",
        R"({"builds":)",
    };
    for (const char* text : bad) {
        TDataStreamCollection* target = &streams;
        EXPECT_ANY_THROW(target->fromJsonObject(plat::JsonObject::parse(QString::fromLatin1(text)), {}, 0)) << text;
        // Reading is all or nothing: a document that fails halfway must leave the earlier content
        // untouched.
        EXPECT_EQ(streams.toJson(), before) << text;
    }
    // Without resetting, active indexes are read and kept in range.
    streams.fromJsonObject(
        plat::JsonObject::parse(QStringLiteral(
            R"({"builds":[{"buildNumber":1,"activeListIndex":5,"lists":[{"listNumber":1,"splitDown":2,"activeRowIndex":1,"splits":[]}]}]})")),
        {}, 0);
    // The document asks for list 5 but has only one, so the index becomes 0. Row 1 exists because
    // splitDown is 2, even though no splits are given, so that index is kept.
    EXPECT_EQ(streams.Build(0)->ActiveListIndex(), 0);
    EXPECT_EQ(streams.Build(0)->List(0)->ActiveRowIndex(), 1);
    EXPECT_NO_THROW(streams.Build(0)->ActiveListStream());
}

TEST_F(DataStreamTest, FilledFromCountersAndBounded)
{
    TJobSet job(nullptr);
    job.MakeNewTemplate(210000, 297000);
    // The counter's name decides where its texts go: Build 2 Row 2 is build index 1, row index 1,
    // in the first list.
    TCounter* c = job.CounterSet->MakeNewCounter(QStringLiteral("Build 2 Row 2"));
    c->MakeNewWheel(QString())->SetCommaText(QStringLiteral("X,Y"));
    c->MakeNewWheel(QString())->SetCommaText(QStringLiteral("1,2,3"));
    TDataStreamCollection streams;
    FillDataStreamsFromCounters(streams, *job.CounterSet);
    const TSplitDataStream* s = streams.GetSplitStream(1, 0, 1);
    ASSERT_NE(s, nullptr);
    // The last wheel is the outer level: the same texts as the counter's list.
    EXPECT_EQ(outputOf(*s), (QStringList{"1X", "1Y", "2X", "2Y", "3X", "3Y"}));
    EXPECT_EQ(s->CounterName, QStringLiteral("Build 2 Row 2"));

    // The limit is read from the settings at each fill. Two times three makes six values, one more
    // than 5, so the fill throws, and the row is left empty rather than with its old texts.
    WriteRegInteger(0, QStringLiteral("Counters"), QStringLiteral("MaxListValues"), 5);
    EXPECT_THROW(FillDataStreamsFromCounters(streams, *job.CounterSet), ECounterListTooLong);
    EXPECT_EQ(streams.GetSplitStream(1, 0, 1)->Count(), 0);
    // The setting outlives this test, so a large limit is written back for the tests that follow.
    WriteRegInteger(0, QStringLiteral("Counters"), QStringLiteral("MaxListValues"), 1000000);
}

} // namespace
