// The panel favourites: the composite document of a pair of designers, the
// list's limits, look-ups and changes surviving a reload, the file read back
// by Python's json and ImageMagick, and a real design stored and applied.
#include "designer/DesignBoxPaint.h"
#include "foundation/FileUtil.h"
#include "panels/model/Design_PanelStorage.h"
#include "panels/model/Designer_Labels.h"
#include "panels/model/Designer_Panel.h"
#include "panels/model/classQzThermalRollPapers.h"
#include "platform/rtl/DateTime.h"
#include "tests/panels/PanelsTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

using Entry = TPanelCompositeList::Entry;

// Builds the smallest composite the list accepts. An empty id or panelId leaves the key out
// instead of storing an empty text, which the tests for entries without an ID rely on. The name
// falls back to the id. The caller owns the result until a list takes it.
Entry favourite(const QString& id, const QString& name = QString(), const QString& panelId = QString())
{
    auto e = std::make_unique<plat::JsonObject>();
    if (!id.isEmpty())
        e->add(QStringLiteral("uniqueId"), id);
    if (!panelId.isEmpty())
        e->add(QStringLiteral("panelUniqueId"), panelId);
    plat::JsonObject& panel = e->addObject(QStringLiteral("panel"));
    panel.add(QStringLiteral("description"), name.isEmpty() ? id : name);
    plat::JsonObject& labels = e->addObject(QStringLiteral("labels"));
    labels.add(QStringLiteral("Material"), 1);
    labels.add(QStringLiteral("RollHeightMM"), 100.0);
    labels.add(QStringLiteral("StripHeightMu"), 12000);
    return e;
}

// Reads through the locked stream with the data file key, as the list file is written, so tests
// compare the JSON text and not the raw bytes on disk.
QByteArray fileContent(const QString& path)
{
    TLockedStream s;
    s.LoadFromFile(path, DataFileKey());
    return s.Content();
}

// Python's json reading the favourites' JSON text: its output for the script.
QByteArray python(const QByteArray& json, const char* script)
{
    QProcess p;
    p.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(script)});
    // The text is returned as if it were output, so the comparison in the test fails with a
    // readable reason.
    if (!p.waitForStarted(10000))
        return "no python3";
    p.write(json);
    // json.load reads up to the end of its input; without closing the channel the script would
    // wait until the timeout.
    p.closeWriteChannel();
    p.waitForFinished(30000);
    // Error output is appended, so a Python traceback shows up in the failed comparison instead of
    // an empty result.
    return p.readAllStandardOutput().trimmed() + p.readAllStandardError();
}

// The names in list order, for comparing a whole list in one expectation.
QStringList names(const TPanelCompositeList& list)
{
    QStringList out;
    for (int i = 0; i < list.Count(); ++i)
        out << list.Name(i);
    return out;
}

// Fixture with a temporary directory for the list file and a connected pair of designers: strips
// is built on panel, and each has its own box. The tests fill the pair with design(), store it and
// compare what comes back.
class PanelStorage : public PanelsTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Default names end with the current date, so it is pinned here to get a fixed text.
        SetPanelStorageToday([] { return plat::EncodeDate(2026, 12, 14); });
    }
    // The date source is shared beyond this fixture; an empty function takes the pinned date away
    // for the tests that follow.
    void TearDown() override { SetPanelStorageToday({}); }
    QString path(const QString& name = QStringLiteral("patchpanelfavourites.qzjs")) const { return dir.filePath(name); }

    // A copper panel on a 50 mm roll.
    static void design(TPatchPanelDesigner& panel, TPanelLabelDesigner& strips, int rows, int groups, int ports,
                       int32_t stripMu, bool titles, int lines)
    {
        panel.BeginUpdate();
        panel.SetUserRowsPerPanel(rows);
        panel.SetUserGroupsPerRow(groups);
        panel.SetUserPortsPerGroup(ports);
        panel.SetStripHeightMu(stripMu);
        if (titles)
            panel.SetPortsAndTitles(ptPortsAndTitles);
        panel.EndUpdate();
        // One title per group, rounded up: 60 lines in groups of 12 need (60 + 11) / 12 = 5, and
        // 61 would need 6. Without titles the second length is 0.
        const int titlesNeeded = titles ? (lines + ports - 1) / ports : 0;
        panel.SetDataLengths({{lines, titlesNeeded}});
        // The panel is laid out before the strips, which are built on it.
        panel.AutoLayout();
        const TQzPaperLayout* l = ThermalRollPapers().FindByHeightMu(50000)->FindLayoutByHeightMu(stripMu);
        // A failed assertion leaves only this function, not the test that called it; the strips
        // are then not set up.
        ASSERT_TRUE(l);
        strips.BeginUpdate();
        strips.SetRollHeightMM(50);
        strips.ReadPaperSettings(*l);
        // Set after ReadPaperSettings, so the requested strip height has the last word over what
        // the paper layout brings.
        strips.SetStripHeightMu(stripMu);
        strips.EndUpdate();
        strips.AutoLayout();
    }

    QTemporaryDir dir;
    // The boxes are declared before the designers that hold their addresses, and panel before
    // strips, which points to it. Members are destroyed in reverse, so nothing outlives what it
    // refers to.
    TDesignBox panelBox, stripBox;
    TPatchPanelDesigner panel{&panelBox, false};
    TPanelLabelDesigner strips{&panel, &stripBox, 50000, false};
};

TEST_F(PanelStorage, DocumentPairsInOrderAndTheDefaultName)
{
    design(panel, strips, 1, 1, 24, 9000, false, 24);
    const plat::JsonObject doc =
        TPanelStorage::asJsonObject(panel, strips, unitMM, QStringLiteral("rack.qzj"), {savePanelConfig});
    // The order of the keys is checked as well, not just their presence.
    EXPECT_EQ(doc.keys(), (QStringList{"OEM", "Edition", "Version", "uniqueId", "panelUniqueId",
                                       "originalTemplateFilename", "measurementUnits", "defaultName", "panel",
                                       "labels"}));
    EXPECT_EQ(doc.getString("defaultName"),
              QStringLiteral("Copper (RJ45) 24 ports, 9mm strip, 50mm Non-adhesive (14-Dec-26)"));
    // The ID of the pair is the two designer IDs joined by a hyphen, so it changes when either
    // design does.
    EXPECT_EQ(doc.getString("uniqueId"), panel.GetUniqueID() + "-" + strips.GetUniqueID());
    EXPECT_EQ(doc.getString("panelUniqueId"), panel.GetUniqueID());
    EXPECT_EQ(doc.getString("originalTemplateFilename"), QStringLiteral("rack.qzj"));
    // The fallback of -1 makes a missing key fail, since 0 and 1 are both valid units: inches and
    // millimetres.
    EXPECT_EQ(doc.getInt("measurementUnits", -1), 1);
    // The name shown for a composite is the description of its panel, not the defaultName stored
    // beside it.
    EXPECT_EQ(PanelCompositeName(doc), panel.GetDescription());
    // All four options, in inches: the design box and a thumbnail follow.
    const plat::JsonObject all = TPanelStorage::asJsonObject(
        panel, strips, unitInch, QString(), {savePanelConfig, savePanelImage, saveDesignBox, saveCurrentBuildOnly});
    // The first seven keys, up to measurementUnits, are skipped. The options add designBox and
    // thumbnail after the labels and leave the keys before them in place.
    EXPECT_EQ(all.keys().mid(7), (QStringList{"defaultName", "panel", "labels", "designBox", "thumbnail"}));
    EXPECT_EQ(all.getInt("measurementUnits", -1), 0);
}

TEST_F(PanelStorage, AFullListRefusesWithoutTouchingTheFile)
{
    TPanelCompositeList list(50, path(), false);
    for (int i = 0; i < 50; ++i) {
        Entry e = favourite(QStringLiteral("id%1").arg(i));
        // Only the last of the 50 entries asks for a save, so the file is written once with the
        // full list. Add takes the entry by reference and empties it on success.
        ASSERT_TRUE(list.Add(e, i == 49, true));
        EXPECT_FALSE(e) << "the list took it";
    }
    EXPECT_FALSE(list.CanAddItems());
    const QByteArray before = fileContent(path());
    // The time is kept beside the content, because rewriting the file with the same text would
    // show only there.
    const QDateTime written = QFileInfo(path()).lastModified();

    Entry kept = favourite(QStringLiteral("another"));
    EXPECT_FALSE(list.Add(kept, true, false));
    ASSERT_TRUE(kept) << "refused without aFreeIfUnused: still the caller's";
    EXPECT_FALSE(list.Add(kept, true, true));
    EXPECT_FALSE(kept) << "refused with aFreeIfUnused: freed";
    EXPECT_EQ(list.Count(), 50);
    EXPECT_EQ(fileContent(path()), before);
    EXPECT_EQ(QFileInfo(path()).lastModified(), written);
}

TEST_F(PanelStorage, ASixtyEntryFileKeepsItsFirstFifty)
{
    {
        // A larger limit of 100 is needed to write more entries than the list under test may hold.
        TPanelCompositeList big(100, path(), false);
        for (int i = 0; i < 60; ++i) {
            Entry e = favourite(QStringLiteral("id%1").arg(i));
            big.Add(e, false, true);
        }
        big.SaveToFile();
    }
    // Reading stops at the limit of 50: id0 to id49 stay and the last ten are dropped without an
    // error.
    TPanelCompositeList list(50, path(), true);
    ASSERT_EQ(list.Count(), 50);
    EXPECT_EQ(list.Name(0), QStringLiteral("id0"));
    EXPECT_EQ(list.Name(49), QStringLiteral("id49"));
    // Saving the shortened list makes the cut permanent, which the count read by Python confirms.
    list.SaveToFile();
    EXPECT_EQ(python(fileContent(path()), "import json,sys; a=json.load(sys.stdin); print(len(a), a[-1]['uniqueId'])"),
              QByteArray("50 id49"));
}

TEST_F(PanelStorage, DuplicatesByCaseAndEntriesWithoutID)
{
    TPanelCompositeList list(50, path(), false);
    // The first two IDs differ only in case and count as one. The two empty ones leave the key
    // out, and entries without an ID are not duplicates of each other: 1 + 2 = 3.
    for (const char* id : {"Panel-AbC", "panel-abc", "", ""}) {
        // The four share one name, which shows that names play no part in finding duplicates.
        Entry e = favourite(QString::fromLatin1(id), QStringLiteral("n"));
        list.Add(e, false, true);
    }
    EXPECT_EQ(list.Count(), 3) << "one of the two that differ in case only; both without an ID";
    list.SaveToFile();
    TPanelCompositeList again(50, path(), true);
    EXPECT_EQ(again.Count(), 3);
    // The entry added first is the one that stays, and it is found in any case.
    EXPECT_EQ(again.IndexOfUniqueID(QStringLiteral("PANEL-ABC")), 0);
}

TEST_F(PanelStorage, LookUps)
{
    TPanelCompositeList list(50, path(), false);
    // The first entry has a panel ID of its own, the second only a uniqueId, so the two ways of
    // finding a panel can be told apart.
    Entry a = favourite(QStringLiteral("P1-L1"), QStringLiteral("First"), QStringLiteral("P1"));
    Entry b = favourite(QStringLiteral("PnL77-Lbl"), QStringLiteral("  My Panel\t"));
    list.Add(a, false, true);
    list.Add(b, false, true);
    EXPECT_EQ(list.IndexOfPanelID(QStringLiteral("pnl77")), 1) << "no panelUniqueId: a prefix of uniqueId, any case";
    EXPECT_EQ(list.IndexOfPanelID(QStringLiteral("p1")), 0);
    EXPECT_EQ(list.IndexOfPanelID(QStringLiteral("P")), 1)
        << "the first entry's panelUniqueId is compared whole, the second's uniqueId by its beginning";
    // Blanks and tabs around a name and its case are ignored, but the rest must match as a whole:
    // "my" does not find "My Panel".
    EXPECT_EQ(list.IndexOfName(QStringLiteral(" my panel ")), 1);
    EXPECT_EQ(list.IndexOfName(QStringLiteral("my")), -1);
    EXPECT_EQ(list.IndexOfComposite(*favourite(QStringLiteral("p1-l1"))), 0);
    // The text is put together from the labels part that favourite() fills in: 100.0 mm roll
    // height and 12000 micrometres strip height.
    EXPECT_EQ(list.getDescription(0), QStringLiteral("Adhesive 100mm wide roll, 12mm strip"));
    // With two entries the valid indexes are 0 and 1; one past the end throws, and so does a
    // negative index.
    EXPECT_THROW(list.Items(2), EPanelListError);
    EXPECT_THROW(list.Swap(0, -1), EPanelListError);
}

TEST_F(PanelStorage, ChangesSurviveAReloadAndSwapWaitsForTheSave)
{
    TPanelCompositeList list(50, path(), false);
    for (const char* id : {"a", "b", "c", "d"}) {
        Entry e = favourite(QString::fromLatin1(id));
        list.Add(e, true, true);
    }
    const QByteArray saved = fileContent(path());
    list.Swap(0, 3);
    EXPECT_EQ(fileContent(path()), saved) << "Swap does not save";
    // A second list read from the file shows the stored order, while the list in memory is already
    // swapped.
    EXPECT_EQ(names(TPanelCompositeList(50, path(), true)), (QStringList{"a", "b", "c", "d"}));
    list.SaveToFile();
    EXPECT_EQ(names(TPanelCompositeList(50, path(), true)), (QStringList{"d", "b", "c", "a"}));

    plat::JsonObject replacement = *favourite(QStringLiteral("x"));
    list.Replace(1, replacement);
    SetPanelCompositeName(replacement, QStringLiteral("changed afterwards"));
    EXPECT_EQ(list.Name(1), QStringLiteral("x")) << "Replace stores a copy";
    list.Delete(2);
    // Items gives access to the entry inside the list, so renaming it here changes what is saved.
    // The steps lead from d, b, c, a over d, x, c, a and d, x, a to the final names.
    SetPanelCompositeName(list.Items(0), QStringLiteral("renamed"));
    list.SaveToFile();
    EXPECT_EQ(names(TPanelCompositeList(50, path(), true)), (QStringList{"renamed", "x", "a"}));
}

TEST_F(PanelStorage, TheFileIsPlainAsciiThatPythonReads)
{
    TPanelCompositeList list(50, path(), false);
    // One character for each case of escaping: a slash, a two-byte and a three-byte character, one
    // beyond 16 bits that needs a surrogate pair, quotes and a tab.
    const QString name = QString::fromUtf8("Rack 2/\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \"q\"\ttab");
    Entry e = favourite(QStringLiteral("id"), name);
    list.Add(e, true, true);
    const QByteArray text = fileContent(path());
    // The cast matters: where char is signed, a byte above 127 would be negative and pass the
    // comparison.
    for (char c : text)
        ASSERT_LT(uchar(c), 128) << "plain ASCII";
    EXPECT_TRUE(text.contains(R"(Rack 2\/\u00E9t\u00E9 \u20AC \uD83D\uDE00 \"q\"\ttab)")) << text.constData();
    EXPECT_FALSE(text.contains(' ' + QByteArray("\"panel\""))) << "compact";
    // The script writes UTF-8 bytes directly, so the result does not depend on the output encoding
    // of the machine. The name ends in a letter, so the trimming in python() takes nothing from
    // it.
    EXPECT_EQ(python(text, "import json,sys; a=json.load(sys.stdin); "
                           "sys.stdout.buffer.write(a[0]['panel']['description'].encode('utf-8'))"),
              name.toUtf8());
    EXPECT_EQ(TPanelCompositeList(50, path(), true).Name(0), name);
}

TEST_F(PanelStorage, TextsThatAreNoFavouritesLeaveTheListUsable)
{
    TPanelCompositeList list(50, path(), false);
    Entry e = favourite(QStringLiteral("kept"));
    list.Add(e, false, true);
    // Stores any text through the same stream and key as a real list, so only the content is
    // wrong, not the file around it.
    const auto write = [&](const QByteArray& content) {
        TLockedStream s;
        s.SetContent(content);
        s.SaveToFile(path(), DataFileKey());
    };
    write("this is no JSON");
    list.LoadFromFile(path());
    EXPECT_EQ(names(list), QStringList{"kept"}) << "no JSON: the list as it was";
    write(R"({"uniqueId":"x"})");
    list.LoadFromFile(path());
    EXPECT_EQ(names(list), QStringList{"kept"}) << "JSON but no array";
    // Four elements that are no objects stand before two usable entries. The text as a whole is a
    // valid array, so it replaces the list and "kept" disappears.
    write(R"([1,"two",null,[],{"uniqueId":"a","panel":{"description":"A"},"thumbnail":"%%%"},)"
          R"({"uniqueId":"b","panel":{"description":"B"},"thumbnail":"aGVsbG8="}])");
    list.LoadFromFile(path());
    EXPECT_EQ(names(list), (QStringList{"A", "B"})) << "elements that are no objects are skipped";
    for (int i = 0; i < 2; ++i) {
        // A thumbnail that cannot be read costs only the preview; the composite is still created.
        const std::unique_ptr<TPanelComposite> c = list.CreateComposite(i);
        EXPECT_FALSE(c->HasPreview()) << "not Base64, or no JPEG: no preview";
    }
    EXPECT_TRUE(DecodePanelThumbnail(QStringLiteral("aGVsbG8=")).isNull());
}

TEST_F(PanelStorage, ARealDesignStoredAndAppliedToANewPair)
{
    // 60 lines on panels of 2 x 2 x 12 = 48 ports spread over two panels, with five titles.
    design(panel, strips, 2, 2, 12, 12000, true, 60);
    TPanelCompositeList list(50, path(), false);
    ASSERT_TRUE(list.AddFavourite(panel, strips, unitMM, QStringLiteral("job.qzj"),
                                  {savePanelConfig, savePanelImage, saveDesignBox}));
    // Other options and another template name do not make it a new favourite: the ID comes from
    // the two designs alone.
    EXPECT_FALSE(list.AddFavourite(panel, strips, unitMM, QString(), {savePanelConfig}))
        << "the same design twice is a duplicate";

    // Read from disk without a SaveToFile in between, which shows that AddFavourite has saved by
    // itself.
    const TPanelCompositeList fresh(50, path(), true);
    ASSERT_EQ(fresh.Count(), 1);
    TDesignBox panelBox2, stripBox2;
    // The rulers are set to opposite states, so loading code that switched both on or both off
    // would be noticed.
    panelBox2.RulerOptions().SetVisible(false);
    stripBox2.RulerOptions().SetVisible(true);
    TPatchPanelDesigner panel2(&panelBox2, false);
    TPanelLabelDesigner strips2(&panel2, &stripBox2, 50000, false);
    // The new pair gets the same lengths that design() used, 60 lines and 5 titles, so the items
    // of both pairs can be compared one by one.
    panel2.SetDataLengths({{60, 5}});
    QImage thumbnail;
    QString templateName;
    TPanelStorage::fromJsonObject(fresh.Items(0), panel2, strips2, &thumbnail, templateName, false, {});
    EXPECT_FALSE(panelBox2.RulerOptions().Visible()) << "loading leaves the rulers as they were";
    EXPECT_TRUE(stripBox2.RulerOptions().Visible());
    EXPECT_EQ(templateName, QStringLiteral("job.qzj"));
    EXPECT_EQ(panel2.GetUniqueID() + "-" + strips2.GetUniqueID(), fresh.Items(0).getString("uniqueId"));

    // The items are listed in box order, unsorted, so the comparison covers the stacking as well
    // as class, position and size.
    const auto placed = [](const TDesignBox& box) {
        QStringList out;
        for (const TDesignBoxBaseItem* i : box.Items())
            out << QStringLiteral("%1 %2,%3 %4x%5")
                       .arg(i->ClassName())
                       .arg(i->muPos().x)
                       .arg(i->muPos().y)
                       .arg(i->muSize().cx)
                       .arg(i->muSize().cy);
        return out;
    };
    EXPECT_EQ(placed(panelBox2), placed(panelBox));
    EXPECT_EQ(placed(stripBox2), placed(stripBox));
    TDesignPaintState s1, s2;
    // Rendering also covers what positions do not show, such as texts and fonts: the two pages
    // must match pixel by pixel.
    const QImage page1 = RenderDesignPage(stripBox, s1), page2 = RenderDesignPage(stripBox2, s2);
    ASSERT_FALSE(page1.isNull());
    EXPECT_EQ(page2, page1) << "the same strip page";
    page2.save(PanelShotsDir() + QStringLiteral("/favourite-strips.png"));

    // The thumbnail: a JPEG of the panel page's proportions, as ImageMagick reads it.
    ASSERT_FALSE(thumbnail.isNull());
    const QString jpeg = dir.filePath(QStringLiteral("thumb.jpg"));
    {
        // The inner scope closes the file, so its content is on disk before the other program
        // opens it.
        QFile f(jpeg);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromBase64(fresh.Items(0).getString("thumbnail").toLatin1()));
    }
    if (QStandardPaths::findExecutable(QStringLiteral("identify")).isEmpty())
        QV_SKIP_UNLESS_CI("ImageMagick identify");
    QProcess id;
    // The format gives three words, type, width and height, which are split at the blanks below.
    id.start(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m %w %h"), jpeg});
    ASSERT_TRUE(id.waitForFinished(30000));
    const QStringList seen = QString::fromLatin1(id.readAllStandardOutput()).split(' ');
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0], QStringLiteral("JPEG"));
    EXPECT_EQ(QSize(seen[1].toInt(), seen[2].toInt()), thumbnail.size());
    const double pageRatio = double(panelBox.PageWidthMM()) / panelBox.PageHeightMM();
    // Whole pixels cannot keep the ratio of the page exactly, hence the tolerance of 0.02.
    EXPECT_NEAR(seen[1].toDouble() / seen[2].toDouble(), pageRatio, 0.02);
}

} // namespace

// Documents that read through setters and checks into a layout that cannot
// place them are refused as read, whatever the designers held before.
TEST_F(PanelStorage, DocumentsTheLayoutCannotTakeAreRefusedAndThePairStaysAsItWas)
{
    design(panel, strips, 2, 2, 6, 12000, false, 20);
    // The JSON of both designers in one text, so a single comparison shows a change in either of
    // them.
    const auto state = [&] {
        return (panel.toJsonObject(false, TDesignMeasurementSystem::dbMetric).toJsonString() +
                strips.toJsonObject(false, TDesignMeasurementSystem::dbMetric).toJsonString())
            .toStdString();
    };
    const std::string before = state();
    const QString beforeID = panel.GetUniqueID() + strips.GetUniqueID();
    // Each document holds values that no layout can place, such as a list number of 0 or a
    // negative build index. The last two have two configurations that do not fit together.
    const char* const refused[] = {
        R"({"buildConfigs":[{"ListNumber":0}]})",
        R"({"buildConfigs":[{"ListNumber":2}]})",
        R"({"buildConfigs":[{"ListNumber":-5}]})",
        R"({"buildConfigs":[{"ListIndex":-1}]})",
        R"({"buildConfigs":[{"ListIndex":3}]})",
        R"({"buildConfigs":[{"BuildIndex":-1}]})",
        // Merged, every configuration of a document goes into the build
        // being edited: these are refused only when they replace the design.
        R"({"buildConfigs":[{"BuildNumber":12},{"BuildIndex":2}]})",
        R"({"buildConfigs":[{"BuildIndex":0},{"BuildIndex":0}]})",
    };
    // Picks the documents with two configurations by counting the two key names. {"BuildIndex":-1}
    // has one and is tried both ways; the last two documents have two and are tried only as a
    // replacement.
    const auto replacesOnly = [](const char* doc) { return QByteArray(doc).count("BuildIndex") + QByteArray(doc).count("BuildNumber") > 1; };
    for (const char* doc : refused) {
        SCOPED_TRACE(doc);
        plat::JsonObject composite;
        composite.add(QStringLiteral("panel"), plat::JsonObject::parse(QString::fromLatin1(doc)));
        // The labels part is present but empty, so the refusal comes from the panel part alone.
        composite.add(QStringLiteral("labels"), plat::JsonObject());
        for (const bool merge : {false, true}) {
            if (merge && replacesOnly(doc))
                continue;
            SCOPED_TRACE(merge ? "merged" : "replacing");
            QString templateName;
            EXPECT_THROW(TPanelStorage::fromJsonObject(composite, panel, strips, nullptr, templateName, merge, {}),
                         plat::Exception);
            // Checked after each attempt, because the same pair serves the next document: a change
            // left behind would falsify the attempts that follow.
            EXPECT_EQ(panel.GetUniqueID() + strips.GetUniqueID(), beforeID);
            EXPECT_EQ(state(), before);
        }
    }
    // Ports whose indexes repeat are where no layout put them: dropped, and
    // the pair lays out.
    plat::JsonObject composite;
    // Both ports come without an index, so they read as the same one twice.
    composite.add(QStringLiteral("panel"),
                  plat::JsonObject::parse(QStringLiteral(R"({"Status":1,"buildConfigs":[{"Ports":[{},{}]}]})")));
    composite.add(QStringLiteral("labels"), plat::JsonObject());
    QString templateName;
    EXPECT_NO_THROW(TPanelStorage::fromJsonObject(composite, panel, strips, nullptr, templateName, false, {}));
    EXPECT_NO_THROW(strips.AutoLayout());
}

// The window's own favourite: the current build only, merged into the build
// being edited, whose ports the document brings again.
TEST_F(PanelStorage, AFavouriteOfTheCurrentBuildMergesIntoIt)
{
    // One row of two groups of six gives exactly 12 ports for the 12 lines, without fillers.
    design(panel, strips, 1, 2, 6, 12000, false, 12);
    const plat::JsonObject favourite = TPanelStorage::asJsonObject(
        panel, strips, unitMM, QString(), {savePanelConfig, savePanelImage, saveCurrentBuildOnly});
    // Counted before the merge, as there is no second pair to compare with.
    const int items = int(stripBox.Items().Count());
    QString templateName;
    ASSERT_NO_THROW(TPanelStorage::fromJsonObject(favourite, panel, strips, nullptr, templateName, true, {}));
    // Still 12 and not 24: the ports of the document take the place of those in the build instead
    // of being added to them.
    EXPECT_EQ(panel.BuildConfig(0)->PortCount(), 12);
    EXPECT_EQ(int(stripBox.Items().Count()), items);
}
