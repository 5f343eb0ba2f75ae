// The design document: writing, reading, events, encodings and failures.
#include "designer/DesignBox.h"
#include "platform/json/Json.h"
#include "platform/rtl/Exception.h"
#include "tests/designer/DesignerTestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
QString fixture(const char* name)
{
    return QStringLiteral(QV_FIXTURES_DIR "/designer/") + QString::fromLatin1(name);
}

// Items get new IDs when they are loaded, so two saves would differ in their itemID values alone.
// SetID takes the counter and moves it on itself, which is why the loop never increments it: the
// items become 1, 2, 3 in list order.
void renumber(TDesignBox& box)
{
    int32_t id = 1;
    for (auto* item : box.Items())
        item->SetID(id);
}

QByteArray saved(TDesignBox& box)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    box.SaveToStream(buf);
    return bytes;
}

void loadBytes(TDesignBox& box, const QByteArray& bytes)
{
    // QBuffer wants a pointer to an array it may change, so it gets a local copy, which lives
    // until the load has finished.
    QByteArray copy = bytes;
    QBuffer buf(&copy);
    buf.open(QIODevice::ReadOnly);
    box.LoadFromStream(buf);
}
} // namespace

TEST(DesignDocument, TopLevelKeysInWriterOrder)
{
    TDesignBox box;
    // The third argument asks for the thumbnail, which then comes first; the call without
    // arguments at the end of the test leaves it out.
    const plat::JsonObject doc = box.toJsonObject(false, false, true);
    // The object keeps its keys in the order they were added, so walking it gives the order of the
    // written text. Moving a write in the saver breaks this list even when the content stays the
    // same.
    QStringList keys;
    for (const auto& m : doc)
        keys << m.key;
    const QStringList expected = {
        "thumbnail", "devVersion", "rulersVisible", "rulerForegroundColor", "rulerBackgroundColor",
        "rulerShowUnits", "rulerUnits", "measurementSystem", "rulerFont", "gridVisible", "gridSizeMM",
        "gridSnapTo", "dragSelect", "showLiveProps", "drawFromCentre", "livePropColor", "livePropTextColor",
        "pageWidthMM", "pageHeightMM", "origPageWidthMM", "origPageHeightMM", "pageSizeDynamic",
        "backgroundColor", "pageColor", "pageStyle", "mode", "drawClass", "scalePercent", "wantTabs",
        "fitToWindow", "fitToWidth", "borderStyle", "printOptions.backgroundGraphics",
        "DesignDocumentProperties", "items", "textOptions", "clipboardOptions", "selectionStyle",
        "backgroundOptions", "guides", "alignmentGuideOptions", "defaults", "pageOptions"};
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(doc.getString(QStringLiteral("backgroundColor")), QStringLiteral("clSilver"));
    // For an untouched box the style writes a single key, not its full set of values. A reader
    // therefore has to start from the same defaults as the writer.
    EXPECT_EQ(doc.getObject(QStringLiteral("selectionStyle"))->toJsonString(),
              QStringLiteral(R"({"inactiveColor":"clBlack"})"));
    EXPECT_FALSE(box.toJsonObject().contains(QStringLiteral("thumbnail")));
}

TEST(DesignDocument, LegacyDocumentLoadsFirstMatchAndOlderKeys)
{
    TDesignBox box;
    box.LoadFromFile(fixture("legacy-document.json"));
    EXPECT_EQ(box.PageWidthMM(), 62); // the first of two "pageWidthMM"
    EXPECT_EQ(box.PageHeightMM(), 29);
    EXPECT_EQ(box.ScalePercent(), 150);
    EXPECT_FALSE(box.WantTabs());
    EXPECT_TRUE(box.FitToWindow());
    EXPECT_EQ(box.PageColor(), 0x00E0FFFF);
    EXPECT_EQ(box.PageStyle(), TBrushStyle::bsClear);
    EXPECT_EQ(box.DrawClass(), QStringLiteral("TTestShapeItem"));
    EXPECT_FALSE(box.RulerOptions().Visible());
    EXPECT_EQ(box.RulerOptions().ForegroundColor(), 0x800000);
    EXPECT_TRUE(box.GridOptions().Visible());
    EXPECT_DOUBLE_EQ(box.GridOptions().SizeMm(), 2.5);
    EXPECT_EQ(box.GridOptions().Color(), clSilver);
    EXPECT_TRUE(box.MouseInteraction().ShowLiveProps);
    EXPECT_FALSE(box.MouseInteraction().DragSelect);
    EXPECT_EQ(box.DocumentProperties().TemplateID, QStringLiteral("CBL-62x29"));
    EXPECT_EQ(box.TextOptions(), (TDesignBoxTextOptions{TDesignBoxTextOption::doInplaceEditing,
                                                        TDesignBoxTextOption::doActiveEditorIsLastSelected}));
    EXPECT_EQ(box.ClipboardOptions(), (TDesignBoxClipboardOptions{TDesignBoxClipboardOption::coAllowCopy,
                                                                  TDesignBoxClipboardOption::coAllowPaste}));
    EXPECT_EQ(box.SelectionStyle().Color(), clRed);
    EXPECT_EQ(box.Guides().Count(), 1);
    EXPECT_FALSE(box.Guides().SnapToGuides());
    EXPECT_TRUE(box.AlignmentGuideOptions().Permalign);
    EXPECT_EQ(box.Defaults().TextAutoSize, TDesignTextAutoSize::tasFrame);
    EXPECT_EQ(box.Defaults().PolygonSides, 6);
    EXPECT_TRUE(box.PageOptions().StretchHeight);

    ASSERT_EQ(box.Items().Count(), 3);
    // The cast succeeds only if the class was found by its name in the document. A name that is
    // not registered gives a TDesignBoxUnknownItem instead, as the next item shows.
    auto* pen = dynamic_cast<TTestPenItem*>(box.Items()[0]);
    ASSERT_NE(pen, nullptr);
    EXPECT_EQ(pen->PenWidth, 3);
    EXPECT_TRUE(pen->LockAspect());
    EXPECT_EQ(pen->SelectionStyle().PenWidth(), 2);
    EXPECT_EQ(pen->CustomProperties().GetItem(QStringLiteral("field")), QStringLiteral("Port"));
    EXPECT_NE(pen->ItemID(), 17);
    EXPECT_EQ(pen->DesignBoxParent(), &box);
    // An item of an unregistered class is not dropped: it takes its place in the list and its
    // position is read, so the document can still be shown and saved.
    auto* unknown = dynamic_cast<TDesignBoxUnknownItem*>(box.Items()[1]);
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->muPos(), (TPoint{35000, 2000}));
    EXPECT_FALSE(box.Items()[2]->Visible());
}

TEST(DesignDocument, SecondSaveIsByteIdentical)
{
    // The fixture itself is in an older form, so it is not compared. What must hold is that one
    // save, loaded and saved again, gives the same bytes. Both boxes are renumbered first, since
    // their IDs come from loading.
    TDesignBox first;
    first.LoadFromFile(fixture("legacy-document.json"));
    renumber(first);
    const QByteArray s1 = saved(first);

    TDesignBox second;
    loadBytes(second, s1);
    renumber(second);
    const QByteArray s2 = saved(second);
    EXPECT_EQ(s1, s2);

    // The item of the unknown class went out with all its own keys.
    const auto doc = plat::JsonObject::parse(s1);
    const plat::JsonObject* port = doc.getArray(QStringLiteral("items"))->getObject(1);
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->getString(QStringLiteral("obj")), QStringLiteral("TDesignLabelPortItem"));
    EXPECT_EQ(port->getInt(QStringLiteral("portNumber")), 12);
    EXPECT_EQ(port->getObject(QStringLiteral("portStyle"))->getString(QStringLiteral("shape")), QStringLiteral("rj45"));
    // The unknown item's stored keys are written back, but itemID is the current one: renumber
    // gave the second item 2.
    EXPECT_EQ(port->getInt(QStringLiteral("itemID")), 2);
    EXPECT_EQ(doc.getArray(QStringLiteral("clipboardOptions"))->count(), 2);
}

TEST(DesignDocument, LoadEventsAndOuterBracket)
{
    // The source needs two items so that the event list can show one "item" entry for each, all of
    // them between "before" and the closing redraw.
    TDesignBox source;
    AddItem(source, 1, 1, 2, 2);
    AddItem(source, 3, 3, 2, 2);
    const plat::JsonObject doc = source.toJsonObject();

    TDesignBox box;
    QStringList events;
    box.BeforeLoadFromJson = [&](TDesignBox*, const plat::JsonObject&) { events << "before"; };
    box.AfterLoadItem = [&](TDesignBox* b, const plat::JsonObject* src, const TDesignBoxBaseItem*, TDesignBoxBaseItem* it) {
        EXPECT_EQ(b, &box);
        // The item already has its parent when the handler runs, so a handler may reach the box
        // through it.
        EXPECT_EQ(it->DesignBoxParent(), &box);
        EXPECT_NE(src, nullptr);
        events << "item";
    };
    box.AfterLoadFromJson = [&](TDesignBox*, const plat::JsonObject&) { events << "after"; };
    box.OnChange = [&](TDesignBox*) { events << "change"; };
    box.BeforeRedraw = [&](TDesignBox*) { events << "redraw"; };
    box.LoadFromJson(doc);
    // The load runs in a bracket of its own. Closing it gives the redraw and the first change;
    // then the "after" handler runs, and a second change follows it.
    EXPECT_EQ(events, (QStringList{"before", "item", "item", "redraw", "change", "after", "change"}));

    events.clear();
    // With an outer bracket open, the redraw and the change of the load's own bracket wait for the
    // outer close. The change that follows "after" is not held back, so it still appears here.
    box.BeginUpdate();
    box.LoadFromJson(doc);
    EXPECT_EQ(events, (QStringList{"before", "item", "item", "after", "change"}));
    events.clear();
    box.Endupdate(true);
    EXPECT_EQ(events, (QStringList{"redraw", "change"}));
}

TEST(DesignDocument, FailedLoadLeavesDocumentAsItWas)
{
    // Each text starts with a valid width of 200 and fails further on. A loader that applied
    // values while reading would leave that 200 behind, so the document has to be read completely
    // before the box is touched.
    const char* bad[] = {
        R"({"pageWidthMM":200,"items":[{"obj":"TTestShapeItem"},{"xMu":5}]})",   // element without "obj"
        R"({"pageWidthMM":200,"items":{"obj":"TTestShapeItem"}})",                // items not an array
        R"({"pageWidthMM":200,"pageColor":"no colour"})",                         // unreadable colour
        R"({"pageWidthMM":200,"gridVisible":"yes"})",                             // wrong type
        R"({"pageWidthMM":200,"items":[],"guides":{"items":[3]}})",
    };
    for (const char* text : bad) {
        TDesignBox box;
        // 120 is neither the default of 100 nor the 200 of the texts, so both a reset and a
        // partial load would show.
        box.SetPageWidthMM(120);
        auto* keep = AddItem(box, 1, 1, 1, 1);
        // The handlers are attached after the width is set and the item added, so these counts
        // cover the failed load alone.
        int after = 0, changes = 0, resizes = 0, loaded = 0;
        box.AfterLoadFromJson = [&](TDesignBox*, const plat::JsonObject&) { ++after; };
        box.OnChange = [&](TDesignBox*) { ++changes; };
        box.OnResize = [&](TDesignBox*) { ++resizes; };
        box.AfterLoadItem = [&](TDesignBox*, const plat::JsonObject*, const TDesignBoxBaseItem*, TDesignBoxBaseItem*) {
            ++loaded;
        };
        EXPECT_THROW(box.LoadFromJson(plat::JsonObject::parse(QString::fromLatin1(text))), plat::Exception) << text;
        EXPECT_EQ(box.PageWidthMM(), 120) << text;
        ASSERT_EQ(box.Items().Count(), 1) << text;
        EXPECT_EQ(box.Items()[0], keep);
        // None of the four events may fire. In the first text the element before the bad one is
        // valid, and even for that one AfterLoadItem must not be called.
        EXPECT_EQ(after + changes + resizes + loaded, 0) << text;
        EXPECT_FALSE(box.isUpdating());
    }
}

TEST(DesignDocument, ValuesAreClampedOnLoad)
{
    TDesignBox box;
    // Values out of range are corrected and the load goes on; text of the wrong type, as in the
    // test above, is refused. A page side of 0 or -5 becomes 1, a negative pen width 0, and the
    // grid size ends above 0.
    box.LoadFromJson(QStringLiteral(
        R"({"scalePercent":1000,"pageWidthMM":0,"pageHeightMM":-5,"gridSizeMM":0,"origPageWidthMM":-3,)"
        R"("selectionStyle":{"penWidth":-2},"defaults":{"polygonSides":100000000}})"));
    EXPECT_EQ(box.ScalePercent(), 500);
    EXPECT_EQ(box.PageWidthMM(), 1);
    EXPECT_EQ(box.PageHeightMM(), 1);
    EXPECT_GT(box.GridOptions().SizeMm(), 0);
    EXPECT_EQ(box.OrigPageSizeMM().cx, 0);
    EXPECT_EQ(box.SelectionStyle().PenWidth(), 0);
    EXPECT_EQ(box.Defaults().PolygonSides, TDesignBoxDefaults::MaxPolygonSides);
    // The lower limit of the scale: 3 becomes 10, the same limits as in SetScalePercent.
    box.LoadFromJson(QStringLiteral(R"({"scalePercent":3})"));
    EXPECT_EQ(box.ScalePercent(), 10);
}

TEST(DesignDocument, EmptyObjectAndOptionSets)
{
    TDesignBox box;
    box.SetPageWidthMM(80);
    box.SetPageColor(clRed);
    AddItem(box, 1, 1, 1, 1);
    box.CanvasState().BackgroundPicture = QImage(4, 4, QImage::Format_RGB32);
    box.Guides().AddGuide(TDesignOrientation::doHorz, 3, TPenStyle::psSolid, clBlack, 1);
    // Missing keys are treated in two ways. Items, background picture, text options and clipboard
    // options are replaced in any case, so they end up empty; page size, page colour and guides
    // keep what they had.
    box.LoadFromJson(QStringLiteral("{}"));
    EXPECT_EQ(box.Items().Count(), 0);
    EXPECT_TRUE(box.CanvasState().BackgroundPicture.isNull());
    EXPECT_TRUE(box.TextOptions().IsEmpty());
    EXPECT_TRUE(box.ClipboardOptions().IsEmpty());
    EXPECT_EQ(box.PageWidthMM(), 80);
    EXPECT_EQ(box.PageColor(), clRed);
    EXPECT_EQ(box.Guides().Count(), 1);

    // A document's own text options come back; the clipboard options under the writer's key too.
    TDesignBox a;
    // An option set other than the default is used, so a loader that skipped the key would leave b
    // with a different set.
    a.SetClipboardOptions({TDesignBoxClipboardOption::coAllowCut});
    TDesignBox b;
    b.LoadFromJson(a.toJsonObject());
    EXPECT_EQ(b.TextOptions(), a.TextOptions());
    EXPECT_EQ(b.ClipboardOptions(), a.ClipboardOptions());
}

TEST(DesignDocument, TextThatIsNotAnObjectIsIgnored)
{
    TDesignBox box;
    AddItem(box, 1, 1, 1, 1);
    int after = 0;
    box.AfterLoadFromJson = [&](TDesignBox*, const plat::JsonObject&) { ++after; };
    // An array, a number and empty text are passed over quietly, with the items kept and no
    // "after" event. Only text that cannot be parsed raises an error.
    for (const QString& t : {QStringLiteral("[1,2]"), QStringLiteral("42"), QString()})
        box.LoadFromJson(t);
    EXPECT_THROW(box.LoadFromJson(QStringLiteral("nonsense")), plat::Exception); // not JSON: the caller hears of it
    EXPECT_EQ(box.Items().Count(), 1);
    EXPECT_EQ(after, 0);
    EXPECT_TRUE(box.LoadItems(QStringLiteral("[]"), 0, 0).empty());
}

TEST(DesignDocument, UnknownDrawClassLeavesNone)
{
    TDesignBox box;
    box.LoadFromJson(QStringLiteral(R"({"drawClass":"TNoSuchItem"})"));
    EXPECT_TRUE(box.DrawClass().isEmpty());
    // The name is matched without regard to case, and the box stores the spelling of the
    // registration, not that of the document.
    box.LoadFromJson(QStringLiteral(R"({"drawClass":"ttestpenitem"})"));
    EXPECT_EQ(box.DrawClass(), QStringLiteral("TTestPenItem"));
}

TEST(DesignDocument, LoadItemsAddsWithOffsets)
{
    TDesignBox source;
    AddItem(source, 1, 2, 3, 4);
    TDesignBox box;
    auto* existing = AddItem(box, 0, 0, 1, 1);
    // The offsets are in millimetres and are added to the stored position: 1 + 5 = 6 mm and 2 + 10
    // = 12 mm. The item already in the box stays below the new one.
    const auto added = box.LoadItems(source.toJsonObject(), 5, 10);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0]->muPos(), (TPoint{6000, 12000}));
    EXPECT_EQ(box.Items().Count(), 2);
    EXPECT_EQ(box.Items()[0], existing);
    EXPECT_EQ(box.LoadItems(source.asJson(), 0, 0).size(), 1u);
}

TEST(DesignDocument, PageInfo)
{
    // Both start at -1 to show which one is written: a key missing from the text leaves its
    // variable alone, and the call still returns true.
    int32_t w = -1, h = -1;
    EXPECT_TRUE(TDesignBox::getPageInfo(QStringLiteral(R"({"pageWidthMM":70})"), w, h));
    EXPECT_EQ(w, 70);
    EXPECT_EQ(h, -1);
    EXPECT_FALSE(TDesignBox::getPageInfo(QStringLiteral("[]"), w, h));
    // The cast picks the overload taking a pointer to an object; a bare nullptr would not say
    // which one is meant.
    EXPECT_FALSE(TDesignBox::getPageInfo(static_cast<const plat::JsonObject*>(nullptr), w, h));
}

TEST(DesignDocument, TextIsWrittenAsUtf8AndOldAnsiFilesStillLoad)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.json"));
    TDesignBox box;
    auto* item = AddItem(box, 1, 1, 1, 1);
    // The characters take 3, 2, 3 and 4 bytes in UTF-8. The last one lies outside the 16-bit range
    // and is a surrogate pair in a QString, which a writer working on single code units could
    // split.
    const QString text = QString::fromUtf8("\xE2\x82\xAC \xC3\xBC \xE6\xBC\xA2 \xF0\x9F\x98\x80");
    item->CustomProperties().AddOrSet(QStringLiteral("caption"), text);
    box.SaveToFile(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The text stands in the file as plain UTF-8 and not as escape sequences, with no byte order
    // mark in front and the whole document on one line.
    EXPECT_TRUE(bytes.contains(text.toUtf8()));
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_FALSE(bytes.contains('\n'));

    TDesignBox back;
    back.LoadFromFile(path);
    ASSERT_EQ(back.Items().Count(), 1);
    EXPECT_EQ(back.Items()[0]->CustomProperties().GetItem(QStringLiteral("caption")), text);

    TDesignBox ansi;
    // These bytes are not UTF-8, so the decoder has to fall back to the Windows code page for the
    // accented letter and the euro sign to come out right.
    ansi.LoadFromFile(fixture("windows-1252.json"));
    EXPECT_EQ(ansi.PageWidthMM(), 40);
    ASSERT_EQ(ansi.Items().Count(), 1);
    EXPECT_EQ(ansi.Items()[0]->CustomProperties().GetItem(QStringLiteral("caption")),
              QString::fromUtf8("Caf\xC3\xA9 \xE2\x82\xAC 5"));

    // A byte order mark is not written but is accepted, and it is removed before parsing.
    EXPECT_EQ(TDesignBox::DecodeDocumentText(QByteArray("\xEF\xBB\xBF{}")), QStringLiteral("{}"));
}

TEST(DesignDocument, FileErrorsAreReported)
{
    TDesignBox box;
    EXPECT_THROW(box.LoadFromFile(QStringLiteral("/nonexistent/dir/doc.json")), plat::EStreamError);
    EXPECT_THROW(box.SaveToFile(QStringLiteral("/nonexistent/dir/doc.json")), plat::EStreamError);
    QTemporaryDir dir;
    // The path exists but cannot be opened for writing, which is a different failure from the
    // missing folder above and must end in the same exception type.
    EXPECT_THROW(box.SaveToFile(dir.path()), plat::EStreamError); // a folder, not a file
}

TEST(DesignDocument, SaveHooksMayAddKeys)
{
    TDesignBox box;
    bool before = false;
    // The first hook gets the object while it is still empty, so keys it adds would stand before
    // the box's own. The second runs when the rest is written, so "panel" must be the last key.
    box.BeforeSaveToJson = [&](plat::JsonObject* json) { before = json && json->isEmpty(); };
    box.AfterSaveToJson = [](TDesignBox*, plat::JsonObject& json) { json.add(QStringLiteral("panel"), 3); };
    const auto doc = box.toJsonObject();
    EXPECT_TRUE(before);
    EXPECT_EQ(doc.keyAt(doc.count() - 1), QStringLiteral("panel"));
}
