/*
 * Checks how lists of cable labels and assets become the lines of an import. Records pass a status
 * or type filter and a range; their texts are then trimmed, stripped of outer blanks, given a
 * prefix and suffix, and mixed with interval texts. Each line keeps a full output and an enabled
 * output, which differ once a record is switched off. Changed settings need UpdateFrom,
 * ApplyFilter or UpdateTransforms before the output is compared, while Trim takes effect at once.
 * The last test covers a collection that holds several such lines.
 */
#include <gtest/gtest.h>

#include "linkware/classLinkwareImport.h"
#include "tests/linkware/LinkwareTestSupport.h"

#include <QStringList>

namespace {

// Each pair is a label's name and its cable status, the value the status filter works on.
std::unique_ptr<TLinkwareLabels> labels(const std::vector<std::pair<QString, int>>& items)
{
    return MakeCableIds(items);
}

// One asset of each of three types. The second has null dates and the third lacks the calibration
// date altogether, so both ways of having no date are covered.
std::unique_ptr<TLinkwareAssets> assets()
{
    auto list = std::make_unique<TLinkwareAssets>();
    list->LoadFromResponse(plat::JsonValue::parse(QStringLiteral(R"({"items":[
        {"id":"1","type":1,"model":"DSX-8000","serial_number":"S1","first_use_date":"2022-05-04T12:00:00Z",
         "calibration_date":"2024-02-01T12:00:00Z"},
        {"id":"2","type":2,"model":"CFP2","serial_number":"S2","first_use_date":null,"calibration_date":null},
        {"id":"3","type":3,"model":"PL adapter","serial_number":"S3","first_use_date":"2023-01-10T12:00:00Z"}]})")));
    return list;
}

// The full output, which also shows records that are switched off; EnabledList leaves those out.
QStringList lines(const TLinkwareImportBase& imp)
{
    return imp.List().ToStringList();
}

// An interval of 0 or 1 switches the repeating off, so such a text appears only at the top or the
// tail, as the flags say.
TNthOutput* interval(const QString& text, int every, bool top = false, bool tail = false)
{
    auto* n = new TNthOutput;
    n->SetText(text);
    if (every > 1)
        n->SetInterval(every);
    else
        n->SetIntervalActive(false);
    n->SetOutputAtTop(top);
    n->SetOutputAtTail(tail);
    return n;
}

TEST(ImportModel, CableIdsTakeTheFilteredRange)
{
    auto list = labels({{"L1", 5}, {"L2", 1}, {"L3", 5}, {"L4", 100}, {"L5", 2}, {"L6", 5}});
    TLinkwareImportCableID imp;
    EXPECT_EQ(imp.Filter.Start(), 1);
    EXPECT_EQ(imp.Filter.Count(), 0);
    EXPECT_FALSE(imp.Filter.Active());
    EXPECT_EQ(imp.Filter.Summary(), "Start at 1 and import 0 labels and Cable Status is 0 or 1 or 3 or 4 or 5 or 6 "
                                    "or 100 or 200");
    int applied = 0;
    // Counts only calls that pass this line as the sender.
    imp.AfterApplyFilter = [&](QObject* s) { applied += s == &imp; };

    imp.UpdateFrom(list.get());
    EXPECT_TRUE(imp.hasAPI());
    // Status 2 has no row of its own: it goes with "Unknown" (200).
    EXPECT_EQ(lines(imp), (QStringList{"L1", "L2", "L3", "L4", "L5", "L6"}));
    EXPECT_EQ(imp.EnabledList().ToStringList(), lines(imp));
    EXPECT_EQ(imp.GetObject(2), list->GetLabel(2));
    // L5 has status 2, so it disappears together with the "Unknown" status.
    imp.Filter.ToggleStatus(200, false);
    imp.ApplyFilter();
    EXPECT_EQ(lines(imp), (QStringList{"L1", "L2", "L3", "L4", "L6"}));
    imp.Filter.ToggleStatus(200, true);
    imp.ApplyFilter();
    applied = 0;

    // The start is counted from 1 and the count limits the lines: start 3 with count 2 gives the
    // third and fourth.
    imp.Filter.SetStart(3);
    imp.Filter.SetCount(2);
    EXPECT_TRUE(imp.Filter.Active());
    EXPECT_EQ(imp.ApplyFilter(), 2);
    EXPECT_EQ(lines(imp), (QStringList{"L3", "L4"}));
    EXPECT_EQ(applied, 1);

    // A start behind the last of six records gives an empty output, not an error.
    imp.Filter.SetStart(9);
    imp.ApplyFilter();
    EXPECT_EQ(imp.Count(), 0);

    imp.ClearFilter();
    EXPECT_EQ(imp.Filter.Start(), 1);
    imp.Filter.ToggleStatus(5, false);
    imp.Filter.AddStatus(2);
    imp.Filter.AddStatus(2);
    // Eight statuses by default, less 5, plus 2; adding 2 a second time changes nothing.
    EXPECT_EQ(imp.Filter.StatusCount(), 8);
    EXPECT_TRUE(imp.Filter.Active() == false); // as many statuses as the default
    imp.Filter.RemoveStatus(100);
    EXPECT_TRUE(imp.Filter.Active());
    imp.ApplyFilter();
    // Statuses 5 and 100 are off now, which removes L1, L3, L4 and L6.
    EXPECT_EQ(lines(imp), (QStringList{"L2", "L5"}));
    // Three calls of ApplyFilter and one of ClearFilter since the counter was reset: clearing
    // applies the filter as well.
    EXPECT_EQ(applied, 4);
    EXPECT_EQ(imp.Filter.getLabelStatus(-1), -1);
    EXPECT_EQ(imp.Filter.getLabelStatus(99), -1);

    // Values below the range are raised to the lowest allowed one, 1 for the start and 0 for the
    // count.
    imp.Filter.SetStart(0);
    imp.Filter.SetCount(-4);
    EXPECT_EQ(imp.Filter.Start(), 1);
    EXPECT_EQ(imp.Filter.Count(), 0);
}

TEST(ImportModel, FilterFinish)
{
    TLinkwareImportAssetFilter f;
    EXPECT_EQ(f.Count(), 2147483647); // no limit until the user sets one
    // The result is the last index, counted from 0. Start 3 with count 2 covers indexes 2 and 3;
    // start 8 with count 5 stops at the end of the list, 9; count 0 means no limit; an empty list
    // gives -1. In the second case start plus count would exceed an int, and 9 is still expected.
    const std::tuple<int, int, int, int> cases[] = {
        {1, 0, 10, 9}, {1, 2147483647, 10, 9}, {3, 2, 10, 3}, {8, 5, 10, 9}, {1, 0, 0, -1}};
    for (const auto& [start, count, listCount, finish] : cases) {
        f.SetStart(start);
        f.SetCount(count);
        EXPECT_EQ(f.Finish(listCount), finish) << start << " " << count << " " << listCount;
    }
}

TEST(ImportModel, AssetsNeedSelectedProperties)
{
    auto list = assets();
    TLinkwareImportAsset imp;
    EXPECT_TRUE(imp.isMultiColumn());
    imp.UpdateFrom(list.get());
    EXPECT_EQ(imp.Count(), 0); // no property selected: the line stays empty
    EXPECT_TRUE(imp.hasAPI());

    imp.ToggleProp(eModel, true);
    imp.ToggleProp(eCalibration, true);
    imp.UpdateFrom(list.get());
    // A missing date leaves out its separator too, so "CFP2" has no trailing dash.
    EXPECT_EQ(lines(imp), (QStringList{"DSX-8000-01-Feb-24", "CFP2", "PL adapter"}));

    TImportTextOptions opts;
    opts.Separator = " / ";
    imp.SetTextOptions(opts);
    imp.ToggleProp(eCalibration, false);
    imp.ToggleProp(eFirstUse, true);
    // Switched on after the first use date, yet printed before it: the order of the parts is fixed
    // and does not follow the order of the calls.
    imp.ToggleProp(eSerial, true);
    imp.UpdateFrom(list.get());
    EXPECT_EQ(lines(imp), (QStringList{"DSX-8000 / S1 / 04-May-22", "CFP2 / S2", "PL adapter / S3 / 10-Jan-23"}));

    imp.Filter.AssetType = hwModule;
    EXPECT_EQ(imp.Filter.Summary(), "Asset Type is Module");
    EXPECT_TRUE(imp.Filter.Active());
    imp.Filter.SetStart(1);
    imp.ApplyFilter();
    EXPECT_EQ(lines(imp), QStringList{"CFP2 / S2"});

    imp.Filter.SetStart(2);
    imp.Filter.SetCount(5);
    // Unlike the cable ID filter, which goes back to start 1, this one resets only the type. Start
    // 2 therefore leaves two of the three assets.
    imp.ClearFilter(); // keeps start and count
    EXPECT_EQ(imp.Filter.AssetType, hwNone);
    EXPECT_EQ(imp.Filter.Summary(), "");
    EXPECT_EQ(imp.Filter.Start(), 2);
    EXPECT_EQ(imp.Filter.Count(), 5);
    EXPECT_EQ(imp.Count(), 2);

    // A list of the other kind only empties the source texts and the enabled list.
    TLinkwareImportCableID cables;
    auto l = labels({{"A", 5}});
    cables.UpdateFrom(l.get());
    cables.UpdateFrom(list.get());
    EXPECT_EQ(cables.OrigCount(), 0);
    EXPECT_EQ(cables.EnabledCount(), 0);
    // The line stays linked to its earlier list, although its texts are gone.
    EXPECT_EQ(cables.API(), l.get());
}

TEST(ImportModel, TrimsAndDecorations)
{
    struct Case {
        int left, right;
        bool reverse;
        const char* expected;
    };
    // With reverse set, the counts say what to keep: 3 and 2 give "ABC" plus "FG". Reverse with
    // both counts at 0 keeps the whole text instead of nothing, and a count beyond the length
    // gives an empty text.
    const Case cases[] = {
        {3, 0, true, "ABC"},   {0, 0, true, "ABCDEFG"}, {3, 2, false, "DE"}, {0, 3, true, "EFG"},
        {3, 2, true, "ABCFG"}, {7, 0, false, ""},       {12, 0, false, ""},  {1, 1, false, "BCDEF"},
    };
    auto list = labels({{"ABCDEFG", 5}, {" B  C ", 5}});
    for (const Case& c : cases) {
        // A new line for each case, so no trim carries over from the one before.
        TLinkwareImportCableID imp;
        imp.UpdateFrom(list.get());
        imp.Trim(c.left, c.right, c.reverse);
        EXPECT_EQ(imp.GetString(0), c.expected) << c.left << " " << c.right << " " << c.reverse;
        EXPECT_EQ(imp.EnabledList().Strings(0), c.expected);
        // Asking for 12 must not store more than 7, the length of the longest text.
        EXPECT_LE(imp.trimLeft(), 7);
    }

    TLinkwareImportCableID imp;
    imp.UpdateFrom(list.get());
    EXPECT_EQ(imp.GetString(1), "B  C"); // blanks at the ends go
    EXPECT_EQ(imp.MaxString(), "ABCDEFG");
    // Returns the source text with its outer blanks; only the output drops them.
    EXPECT_EQ(imp.MinString(), " B  C ");
    TImportTextOptions opts;
    opts.Prefix = "[";
    opts.Suffix = "]";
    imp.SetTextOptions(opts);
    imp.Trim(2, 1, false);
    // Counts the characters left after trimming, without prefix and suffix.
    EXPECT_EQ(imp.TrimLength(0), 4);
    int updated = 0;
    imp.UpdateTransforms([&](QObject*) { ++updated; });
    // Trimming counts the outer blanks, which go only afterwards: " B  C " less two and one leaves
    // "  C", then "C", and the brackets come last.
    EXPECT_EQ(lines(imp), (QStringList{"[CDEF]", "[C]"}));
    EXPECT_EQ(updated, 1);
    // Setting the field alone does not rebuild the output; UpdateTransforms has to follow.
    imp.ReverseTrim = true;
    imp.UpdateTransforms();
    // Now the two first and the one last character stay: "AB" and "G" from the first text, and "
    // B" and a blank, stripped to "B", from the second.
    EXPECT_EQ(lines(imp), (QStringList{"[ABG]", "[B]"}));
    EXPECT_EQ(imp.TrimLength(0), 3);
}

TEST(ImportModel, TextOptionsContent)
{
    // The default separator "-" and an empty one do not count as content; another separator, a
    // prefix or a suffix does.
    const std::tuple<const char*, const char*, const char*, bool> cases[] = {
        {"-", "", "", false}, {"", "", "", false}, {"/", "", "", true}, {"-", "P", "", true}, {"-", "", "S", true}};
    for (const auto& [sep, prefix, suffix, content] : cases) {
        TImportTextOptions o;
        o.Separator = sep;
        o.Prefix = prefix;
        o.Suffix = suffix;
        EXPECT_EQ(o.hasContent(), content) << sep << prefix << suffix;
    }
    TImportTextOptions o;
    o.Separator = ":";
    o.Prefix = "x";
    o.Clear();
    EXPECT_EQ(o.Separator, "-");
    EXPECT_FALSE(o.hasContent());
}

TEST(ImportModel, IntervalTextsMixIntoTheOutput)
{
    auto list = labels({{"A", 5}, {"B", 5}, {"C", 5}, {"D", 5}, {"E", 5}});
    TLinkwareImportCableID imp;
    imp.Intervals.Add(interval("HEAD", 0, true));
    imp.Intervals.Add(interval("--", 3));
    imp.Intervals.Add(interval("END", 0, false, true));
    int rebuilt = 0;
    imp.AfterUpdateEnabledList = [&](QObject*) { ++rebuilt; };
    imp.UpdateFrom(list.get());
    // The interval text counts as an entry: every third position.
    EXPECT_EQ(lines(imp), (QStringList{"HEAD", "A", "B", "--", "C", "D", "--", "E", "END"}));
    EXPECT_EQ(imp.OrigCount(), 5);
    // An interval text has no record behind it, so code that reads records from the output must
    // expect null.
    EXPECT_EQ(TLinkwareImportBase::AsRecord(imp.GetObject(0)), nullptr);
    EXPECT_GE(rebuilt, 1);

    // A record switched off stays in the output, leaves the enabled lines
    // and does not count towards the intervals.
    list->GetLabel(1)->SetEnabled(false);
    imp.UpdateTransforms();
    // A and C are entries one and two, so "--" comes third, after C. D and E fill the next round,
    // which adds a second "--" before the tail text.
    EXPECT_EQ(lines(imp), (QStringList{"HEAD", "A", "B", "C", "--", "D", "E", "--", "END"}));
    EXPECT_EQ(imp.EnabledList().ToStringList(), (QStringList{"HEAD", "A", "C", "--", "D", "E", "--", "END"}));
    EXPECT_EQ(imp.EnabledList().Objects(0), nullptr);
    EXPECT_EQ(imp.EnabledList().Objects(2), list->GetLabel(2));
    // The index of a record counts enabled records only: with B off, C follows A directly. Its
    // place in the enabled list is 2, because the top text counts there.
    EXPECT_EQ(list->GetLabel(2)->Index(), 1);
    EXPECT_FALSE(imp.isAllEnabled());
}

TEST(ImportModel, CopyToReproducesTheLineOnAnotherList)
{
    auto first = labels({{"A-1", 5}, {"A-2", 1}, {"A-3", 5}, {"A-4", 4}});
    auto second = labels({{"B-1", 5}, {"B-2", 1}, {"B-3", 6}, {"B-4", 5}, {"B-5", 5}});
    TLinkwareImportCableID from;
    from.Filter.SetStart(2);
    from.Filter.SetCount(3);
    from.Filter.RemoveStatus(4);
    TImportTextOptions opts;
    opts.Prefix = "#";
    from.SetTextOptions(opts);
    from.Intervals.Add(interval("TOP", 0, true));
    from.UpdateFrom(first.get());
    from.Trim(1, 0, false);
    from.UpdateTransforms();
    // A-4 is dropped by its status, and the interval text gets neither the trim nor the prefix.
    EXPECT_EQ(lines(from), (QStringList{"TOP", "#-2", "#-3"}));

    TLinkwareImportCableID to;
    from.CopyTo(to, second.get());
    EXPECT_EQ(to.Filter.Start(), 2);
    EXPECT_EQ(to.Filter.Count(), 3);
    EXPECT_FALSE(to.Filter.IncludesStatus(4));
    EXPECT_EQ(to.trimLeft(), 1);
    EXPECT_EQ(to.TextOptions().Prefix, "#");
    EXPECT_EQ(to.Intervals.Count(), 1);
    EXPECT_EQ(to.API(), second.get());
    // The copied range picks the second to fourth label of the new list, so B-5 stays out.
    EXPECT_EQ(lines(to), (QStringList{"TOP", "#-2", "#-3", "#-4"}));
    EXPECT_EQ(to.EnabledTexts(), lines(to));

    auto gear = assets();
    TLinkwareImportAsset a;
    a.ToggleProp(eSerial, true);
    a.Filter.AssetType = hwAdapter;
    a.Filter.SetCount(1);
    TLinkwareImportAsset b;
    a.CopyTo(b, gear.get());
    EXPECT_TRUE(b.SelectedProps.contains(eSerial));
    EXPECT_EQ(b.Filter.AssetType, hwAdapter);
    EXPECT_EQ(b.Filter.Count(), 1);
    // S3 belongs to the third asset but the first adapter: start and count apply to the records
    // that pass the type filter.
    EXPECT_EQ(lines(b), QStringList{"S3"});
}

TEST(ImportModel, FindIgnoresCase)
{
    auto list = labels({{"Rack-A-001", 5}, {"Rack-B-002", 5}});
    TLinkwareImportCableID imp;
    imp.UpdateFrom(list.get());
    EXPECT_EQ(imp.IndexOf("rack-b-002"), 1);
    EXPECT_EQ(imp.IndexOf("b-002"), -1);
    EXPECT_EQ(imp.Find("RACK-B-002"), 1);
    // Find falls back to a part of the text when no whole text matches, whereas IndexOf accepts
    // whole texts only.
    EXPECT_EQ(imp.Find("b-00"), 1);
    EXPECT_EQ(imp.Find("001"), 0);
    EXPECT_EQ(imp.Find("C-003"), -1);
    // An index behind the end gives an empty text or null instead of an exception.
    EXPECT_EQ(imp.GetString(5), "");
    EXPECT_EQ(imp.GetObject(5), nullptr);
}

TEST(ImportModel, CollectionOfLines)
{
    TLinkwareImportCollection lines;
    EXPECT_TRUE(lines.isMultiColumn());
    EXPECT_TRUE(lines.Options.contains(lwioShowLineNumbers));
    EXPECT_TRUE(lines.Options.contains(lwioDrawFlags));
    auto* cable = lines.Add(lwLabels, 0);
    auto* gear = lines.Add(lwEquipment, 1);
    EXPECT_NE(dynamic_cast<TLinkwareImportCableID*>(cable), nullptr);
    EXPECT_NE(dynamic_cast<TLinkwareImportAsset*>(gear), nullptr);
    EXPECT_EQ(gear->LineIndex, 1);
    // An empty collection reports multi-column; a cable ID line makes that false even beside an
    // asset line.
    EXPECT_FALSE(lines.isMultiColumn());

    int updates = 0, clears = 0;
    lines.AfterUpdate = [&](QObject*) { ++updates; };
    lines.AfterClearLine = [&](QObject*) { ++clears; };
    auto list = labels({{"A", 5}, {"B", 5}});
    lines.UpdateFrom(0, list.get());
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(lines.EnabledCount(), 2);
    EXPECT_EQ(lines.GetEnabledListCount(0), 2);
    EXPECT_EQ(lines.GetListCount(1), 0);
    EXPECT_EQ(lines.LinesWithData(), std::vector<int>{0});

    lines.setExistingDataCounts({3, 4});
    EXPECT_TRUE(lines.hasDataConflict(0));
    EXPECT_FALSE(lines.hasDataConflict(1)); // nothing to import there
    EXPECT_TRUE(lines.hasAnyDataConflict());
    EXPECT_EQ(lines.LinesWithExistingData(), (std::vector<int>{0, 1}));
    EXPECT_EQ(lines.getExistingDataCount(7), 0);

    EXPECT_THROW(lines.ClearLine(2), ELinkwareRangeError);
    cable->GetFilter()->SetStart(2);
    lines.ClearLine(0);
    EXPECT_EQ(clears, 1);
    EXPECT_FALSE(cable->hasAPI());
    EXPECT_EQ(cable->GetFilter()->Start(), 1);
    EXPECT_FALSE(lines.hasAnyDataConflict());

    lines.UpdateAllFrom(list.get());
    // Updating all lines raises the event once, not once for each line.
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(lines.GetListCount(0), 2);
    // Dropping the links empties the lines as well, so no entry is left that points to a record of
    // the list.
    lines.ClearAPILinks();
    EXPECT_FALSE(cable->hasAPI());
    EXPECT_EQ(cable->Count(), 0);
}

} // namespace
