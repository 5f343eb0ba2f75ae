// Panel designers' items: the base item, label lines, spacers, dividers,
// ports, row breaks and title containers - their JSON, their defaults and
// how they paint.
#include "designer/DesignBox.h"
#include "designer/DesignBoxItemList.h"
#include "designer/DesignBoxPaint.h"
#include "designer/DesignBoxRegistry.h"
#include "designer/DesignBoxUnits.h"
#include "designer/DesignColors.h"
#include "designitems/DesignItemsClasses.h"
#include "designitems/Design_BaseItems.h"
#include "designitems/Design_PanelDiagrams.h"
#include "designitems/Design_PanelItems.h"
#include "platform/json/Json.h"

#include <QTemporaryDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>

#include "tests/designitems/DesignRoundTrip.h"
#include "tests/designitems/PanelImageSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

namespace {

// Fixture shared by the tests below. Its set-up runs once, before the first of them: the item
// classes have to be registered before CreateDesignItem or Items().Add can make one by name, and
// the resolution has to be fixed before millimetres are turned into the pixel positions the tests
// measure.
class PanelItems : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        registerDesignItemsClasses();
        // At 96 pixels per inch 10 mm come to about 37.8 pixels. The image sizes and sample points
        // below rely on this scale.
        SetScreenPixelsPerInch(96);
    }
};

// Saves through the virtual-free view of the base type, so one helper serves the tests that make
// items by class name and those that build them directly.
plat::JsonObject panelJson(const TDesignBoxBaseItem& item)
{
    plat::JsonObject json;
    item.SaveToJson(json);
    return json;
}

// The keys from the base item's first own key on.
QStringList ownKeys(const plat::JsonObject& json)
{
    // The JSON object keeps repeated keys, and keys() lists each occurrence in written order. What
    // comes before "showCaption", such as "obj", is cut off. Without that key the result is an
    // empty list, which matches none of the expected ones.
    const QStringList keys = json.keys();
    const int from = keys.indexOf(QStringLiteral("showCaption"));
    return from < 0 ? QStringList() : keys.mid(from);
}

// Builds a T, lets the caller preset fields, and only then loads the JSON. The order matters: a
// preset that survives shows the key was not read, and one that changes shows it was. The item is
// owned by the caller and is not put in the box's list, so the box must outlive it.
template <class T>
std::unique_ptr<T> loaded(TDesignBox& box, const char* text, std::function<void(T&)> before = {})
{
    auto item = std::make_unique<T>(&box);
    if (before)
        before(*item);
    item->LoadFromJson(plat::JsonObject::parse(QString::fromUtf8(text)));
    return item;
}

// Paints one item alone at its own place in the box, so the image must be large enough to hold the
// item's RectPixels at the box's zoom. Pixels that still have the ground colour were left
// unpainted or painted in that same colour, so choose a ground the item does not use.
QImage paintItem(TDesignBoxBaseItem& item, QSize size, QRgb ground = qRgb(0, 0, 0))
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(ground);
    plat::Canvas canvas(&img);
    PaintDesignItem(&item, canvas);
    // Painting is ended before the image is handed back, so that no painter is still active on it
    // when the caller reads pixels.
    canvas.End();
    return img;
}

// TColor holds red in the low byte and blue in the high one, the reverse of QRgb. For example
// 0x4F4F2F becomes qRgb(0x2F, 0x4F, 0x4F).
QRgb rgbOf(TColor c)
{
    return qRgb(plat::GetRValue(c), plat::GetGValue(c), plat::GetBValue(c));
}

// Gives every field of the item a value of its own, different from its default.
void fillPanelItem(TDesignBoxBaseItem& item, int n)
{
    // The casts below are separate tests, not alternatives: an item goes through the branch of
    // each class it derives from. A TPanelPort is therefore filled as a label line, a spacer, a
    // row item, a numbered item and a port in turn. A new class with fields of its own needs a
    // branch here, or the round-trip and copy tests see just its defaults.
    auto* q = dynamic_cast<TBaseQzDesignItem*>(&item);
    if (!q)
        return;
    q->SetText(QStringLiteral("Item %1").arg(n));
    q->SetCaptionVisible(n % 2);
    q->Padding() = {100 + n, 200 + n};
    q->SetIndex(n);
    q->SetQzID(50 + n);
    // For n from 0 to 18 this runs from -3 to 15, so negative ids, zero and positive ids are all
    // stored.
    q->SetParentID(n - 3);
    // Gives 20, 21 or 22 mm. The round-trip test adds its items 23 mm wide, so there this is a
    // real change of size.
    q->SetWidthMM(20 + n % 3);
    if (auto* l = dynamic_cast<TBaseLabelLineItem*>(&item)) {
        // The remainders keep the enum values in range whatever n is. With n = 7 the line type is
        // 0, the orientation 1 and the pen style 2.
        l->LineOptions().SetLineType(TPanelLabelLineType(n % 7));
        l->LineOptions().SetOrientation(TLineOrientation(n % 2));
        l->LineOptions().SetStyle(TPenStyle(n % 5));
        l->LineOptions().SetColor(0x102030 + n);
        l->LineOptions().SetLineWidthMM(0.3 + n / 10.0);
    }
    if (auto* s = dynamic_cast<TBaseLabelSpacer*>(&item)) {
        s->SetShowBackground(n % 2 == 0);
        s->SetColor(0x00C0FF - n);
        s->Font().SetName(QStringLiteral("Courier New"));
        s->Font().SetSize(8 + n);
    }
    if (auto* r = dynamic_cast<TBaseCustomRowItem*>(&item))
        r->SetPanelRowNumber(n % 4);
    if (auto* d = dynamic_cast<TLabelDivider*>(&item))
        d->SetBuildIndex(n);
    if (auto* m = dynamic_cast<TMarginSpacer*>(&item))
        m->SetLaterality(latRight);
    if (auto* num = dynamic_cast<TBaseNumberedRowItem*>(&item)) {
        // One of the two flags alone, so that swapping the bits on the way out or in would show.
        num->SetGroupPos({isLast});
        num->SetGroupIndex(n);
        num->SetItemIndex(n + 1);
    }
    if (auto* p = dynamic_cast<TBasePort*>(&item)) {
        // The two numbers are ten apart, so a value stored under the other's key would be noticed.
        p->SetPortNumber(n + 10);
        p->SetAbsPortNumber(n + 20);
    }
    if (auto* p = dynamic_cast<TBasePanelPort*>(&item)) {
        // These differ from the constructor's 12.75 mm, 4 mm and shown number, which another test
        // checks. A field that is not stored therefore falls back to a visibly different value.
        p->SetPortHeightMM(9.25f);
        p->SetLabelHeightMM(5.5);
        p->SetShowNumber(false);
        p->SetLabelPosition(lpInside);
        p->SetTitleLabelSpan(titlePerRow);
    }
    // A cast across to an interface: it succeeds for an item of whatever class that implements it,
    // and gives null for the rest. Build number, list index, label number and label index all get
    // different values, so mixed-up keys show.
    if (auto* pl = dynamic_cast<IPanelLabelItem*>(&item)) {
        pl->SetBuildNumber(3);
        pl->SetListIndex(2);
        pl->SetLabelNumber(4);
        pl->SetLabelIndex(5);
        pl->SetSplitDown(2);
    }
    if (auto* t = dynamic_cast<TTitleLabelContainer*>(&item)) {
        t->SetSplitHeightMM(3.3);
        t->SetLabelPosition(lpBelow);
    }
}

} // namespace

TEST_F(PanelItems, KeysFollowTheClassTreeParentFirstInOneObject)
{
    // Each list extends its parent's, so the expected order is the order in which the classes
    // write. A key added to a class in the middle has to be added to that class's list here, and
    // then moves the keys of the classes built on it.
    const QStringList base = {"showCaption", "text", "itemPadding", "prevSizeCx", "prevSizeCy", "index", "id", "parentId"};
    const QStringList line = base + QStringList{"lineWidthMu", "style", "color", "orientation", "lineType"};
    const QStringList spacer = line + QStringList{"font", "fitSize", "showBackground", "backgroundColor"};
    const QStringList row = spacer + QStringList{"rowNumber"};
    // "font" and "fitSize" come up a second time, after the spacer's own pair. Both occurrences
    // stay in the object, and the comparison expects both.
    const QStringList numbered = row + QStringList{"font", "fitSize", "itemIndex", "groupPos", "groupIndex"};
    const QStringList port = numbered + QStringList{"portNumber", "absPortNumber"};
    const QStringList panelPort =
        port + QStringList{"portHeightMu", "labelHeightMu", "showNumber", "labelPosition", "titlePosition"};
    struct Case {
        const char* cls;
        QStringList keys;
    } cases[] = {
        {"TBaseQzDesignItem", base},
        {"TBaseLabelLineItem", line},
        {"TBaseLabelSpacer", spacer},
        {"TBaseCustomRowItem", row},
        {"TLabelDivider", row + QStringList{"buildIndex"}},
        {"TLabelGroupDivider", row + QStringList{"buildIndex"}},
        {"TLabelPanelDivider", row + QStringList{"buildIndex"}},
        {"TRowBreak", row},
        {"TPortSpacer", row},
        {"TGroupSpacer", row},
        {"TMarginSpacer", row + QStringList{"laterality"}},
        {"TBasePanelContainer", row},
        {"TTitleLabelContainer",
         row + QStringList{"font", "fitSize", "listIndex", "splitHeightMu", "buildNumber", "labelNumber", "labelIndex",
                           "labelPosition"}},
        {"TBaseNumberedRowItem", numbered},
        {"TBasePort", port},
        {"TBasePanelPort", panelPort},
        {"TPanelPort",
         panelPort + QStringList{"splitDown", "splitAcross", "buildNumber", "listIndex", "labelIndex", "labelNumber"}},
    };
    TDesignBox box;
    for (const auto& c : cases) {
        // The item is not added to the box, so the unique_ptr owns it. The box is declared first
        // and so is destroyed after it.
        std::unique_ptr<TDesignBoxBaseItem> item(CreateDesignItem(c.cls, &box));
        ASSERT_TRUE(item) << c.cls;
        const plat::JsonObject json = panelJson(*item);
        EXPECT_EQ(ownKeys(json), c.keys) << c.cls;
        EXPECT_EQ(json.getString("obj"), c.cls);
    }
}

TEST_F(PanelItems, ReadingTakesEachKeyOnlyWhenPresent)
{
    TDesignBox box;
    // A port without "splitDown" keeps its label binding even when the other keys are there.
    auto port = loaded<TPanelPort>(box, R"({"buildNumber":5,"listIndex":4,"labelNumber":3,"labelIndex":2})",
                                   [](TPanelPort& p) {
                                       p.SetBuildNumber(7);
                                       p.SetListIndex(2);
                                       p.SetLabelNumber(9);
                                   });
    EXPECT_EQ(port->GetBuildNumber(), 7);
    EXPECT_EQ(port->GetListIndex(), 2);
    EXPECT_EQ(port->GetLabelNumber(), 9);
    // This one was not preset: 0 is the constructor's value, although the JSON holds 2. So
    // "splitDown" decides whether the whole group of label keys is read.
    EXPECT_EQ(port->GetLabelIndex(), 0);
    // A new port without presets. With "splitDown" there, the group is read, and each key in it
    // counts by itself.
    port = loaded<TPanelPort>(box, R"({"splitDown":2,"buildNumber":5,"listIndex":4})");
    EXPECT_EQ(port->GetSplitDown(), 2);
    EXPECT_EQ(port->GetBuildNumber(), 5);
    EXPECT_EQ(port->GetListIndex(), 4);
    EXPECT_EQ(port->GetLabelNumber(), 1); // absent: the default stays

    struct PortCase {
        const char* json;
        int portNumber;
    } numbers[] = {
        {R"({"number":12})", 12},                 // older documents
        {R"({"portNumber":3,"number":12})", 3},   // the newer key wins
        {R"({})", 42},                            // neither: unchanged
    };
    for (const auto& c : numbers) {
        // 42 stands in none of the JSON texts, so finding it afterwards proves that the number was
        // left alone and not set from a key.
        auto p = loaded<TBasePort>(box, c.json, [](TBasePort& b) { b.SetPortNumber(42); });
        EXPECT_EQ(p->PortNumber(), c.portNumber) << c.json;
    }

    struct TitleCase {
        const char* json;
        int listIndex;
    } titles[] = {{R"({"listNumber":6})", 6}, {R"({"listIndex":2,"listNumber":6})", 2}, {R"({})", 8}};
    // "listNumber" is read as a fallback for "listIndex": alone it gives 6, next to "listIndex":2
    // it is ignored, and with neither key the preset 8 stays.
    for (const auto& c : titles) {
        auto t = loaded<TTitleLabelContainer>(box, c.json, [](TTitleLabelContainer& tl) { tl.SetListIndex(8); });
        EXPECT_EQ(t->GetListIndex(), c.listIndex) << c.json;
    }

    // Padding sides and the line options, each left as it was when missing.
    auto spacer = loaded<TBaseLabelSpacer>(box, R"({"itemPadding":{"leftMu":300},"lineType":99,"orientation":1})",
                                           [](TBaseLabelSpacer& s) {
                                               s.Padding().RightMu = 700;
                                               s.LineOptions().SetLineType(ltBox);
                                           });
    // The padding is an object inside the object, and its sides are read one by one: the left
    // becomes 300 while the right keeps its preset 700.
    EXPECT_EQ(spacer->Padding().LeftMu, 300);
    EXPECT_EQ(spacer->Padding().RightMu, 700);
    EXPECT_EQ(spacer->LineOptions().LineType(), ltBox); // no such line type: kept
    // The rejected line type does not stop the other line options from being read: orientation 1
    // is taken.
    EXPECT_EQ(spacer->LineOptions().Orientation(), loHorz);
}

TEST_F(PanelItems, GroupPositionsAreTwoBits)
{
    TDesignBox box;
    // Bit 0 means first and bit 1 means last. The stored 6 is binary 110: bit 0 is clear and bit 1
    // set, so the item is last but not first, and the higher bit has no effect on either flag.
    struct Case {
        int stored;
        bool first, last;
    } cases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, true, true}, {6, false, true}};
    for (const auto& c : cases) {
        const QByteArray text = QByteArray("{\"groupPos\":") + QByteArray::number(c.stored) + "}";
        auto item = loaded<TBaseNumberedRowItem>(box, text.constData());
        EXPECT_EQ(item->GroupPos().Contains(isFirst), c.first) << c.stored;
        EXPECT_EQ(item->GroupPos().Contains(isLast), c.last) << c.stored;
    }
    TBaseNumberedRowItem item(&box);
    // The fallback of -1 tells a missing key from a stored 0: an item in neither position still
    // writes its "groupPos".
    EXPECT_EQ(panelJson(item).getInt("groupPos", -1), 0);
    item.SetGroupPos({isFirst, isLast});
    EXPECT_EQ(panelJson(item).getInt("groupPos", -1), 3);
}

TEST_F(PanelItems, SpacerKeepsItsBackgroundColourApartFromTheLineColour)
{
    TDesignBox box;
    TBaseLabelSpacer spacer(&box);
    // Red for the line and yellow for the background, since TColor has red in the low byte. Were
    // the two to share one key, one colour would overwrite the other on loading.
    spacer.LineOptions().SetColor(0x0000FF);
    spacer.SetColor(0x00FFFF);
    const plat::JsonObject json = panelJson(spacer);
    TBaseLabelSpacer back(&box);
    // Goes through text rather than handing the object over, so writing and parsing the colours
    // are tested as well.
    back.LoadFromJson(plat::JsonObject::parse(json.toJsonString()));
    EXPECT_EQ(back.LineOptions().Color(), TColor(0x0000FF));
    EXPECT_EQ(back.Color(), TColor(0x00FFFF));
    EXPECT_EQ(json.getString("backgroundColor"), "clYellow");

    // Colours as numbers and as names; older files held the background as a second "color".
    struct Case {
        const char* json;
        TColor line, background;
    } cases[] = {
        {R"({"color":255,"color":"clYellow"})", 0x0000FF, 0x00FFFF},
        {R"({"color":"clRed","backgroundColor":"$00C0C0C0"})", 0x0000FF, 0xC0C0C0},
        {R"({"color":"clLime","color":"clBlue","backgroundColor":"clSilver"})", 0x00FF00, 0xC0C0C0},
        {R"({"color":65280})", 0x00FF00, 0x123456},
        {R"({})", 0x654321, 0x123456},
    };
    // A first "color" is the line's. A second one is the background's, but just when
    // "backgroundColor" is missing: in the third case clBlue gives way to clSilver. A single
    // "color" leaves the background alone, so 65280, which is 0x00FF00, changes the line and the
    // preset 0x123456 stays.
    for (const auto& c : cases) {
        auto s = loaded<TBaseLabelSpacer>(box, c.json, [](TBaseLabelSpacer& sp) {
            sp.LineOptions().SetColor(0x654321);
            sp.SetColor(0x123456);
        });
        EXPECT_EQ(s->LineOptions().Color(), c.line) << c.json;
        EXPECT_EQ(s->Color(), c.background) << c.json;
    }
}

TEST_F(PanelItems, EveryClassSavesLoadsAndSavesAgainUnchanged)
{
    // The position in this list is also the n that fillPanelItem gets and the item's place in the
    // box. The check on item 2 further down relies on TBaseLabelSpacer being third.
    const QStringList classes = {"TBaseQzDesignItem",   "TBaseLabelLineItem",  "TBaseLabelSpacer",
                                 "TBaseCustomRowItem",  "TLabelDivider",       "TLabelGroupDivider",
                                 "TLabelPanelDivider",  "TBasePanelContainer", "TBaseLabelContainer",
                                 "TTitleLabelContainer", "TBasePanelSpacerItem", "TRowBreak",
                                 "TPortSpacer",         "TMarginSpacer",       "TGroupSpacer",
                                 "TBaseNumberedRowItem", "TBasePort",          "TBasePanelPort",
                                 "TPanelPort"};
    for (const QString& cls : classes)
        EXPECT_TRUE(IsDesignItemClassRegistered(cls)) << cls.toStdString();
    TDesignBox box;
    box.BeginUpdate();
    int n = 0;
    for (const QString& cls : classes) {
        TDesignBoxBaseItem* item = CreateDesignItem(cls, &box);
        ASSERT_NE(item, nullptr);
        // Lays the items out five to a row, 30 mm apart across and 20 mm down, each 23 by 13 mm.
        // For n = 7 that is column 2 of row 1: from (62, 22) to (85, 35).
        box.Items().Add(item, TRectF{float(2 + n % 5 * 30), float(2 + n / 5 * 20), float(25 + n % 5 * 30),
                                     float(15 + n / 5 * 20)});
        ASSERT_TRUE(dynamic_cast<TBaseQzDesignItem*>(item));
        // Filled after Add, so that the width set here replaces that of the rectangle and not the
        // other way round.
        fillPanelItem(*item, n);
        ++n;
    }
    box.Endupdate(false);
    // From here on the name means the reloaded box and hides the helper template called loaded.
    const auto loaded = ExpectDesignRoundTripsUnchanged(box, QStringLiteral("panelitems"));
    ASSERT_EQ(loaded->Items().Count(), classes.size());
    // Item 2 was filled with n = 2, so its background must come back as 0x00C0FD.
    EXPECT_EQ(dynamic_cast<TBaseLabelSpacer*>(loaded->Items()[2])->Color(), TColor(0x00C0FF - 2));
    const QString first = box.asJson();

    // An independent reader sees the duplicate keys in order and the background under its own key.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("design.json"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(first.toUtf8());
    // Closed before Python starts, so that the text is flushed to disk and the other process reads
    // all of it.
    out.close();
    QProcess py;
    // Python's json would keep just the last of several equal keys, so the hook looks at the raw
    // pairs before they become a dict. It collects the objects whose class is exactly
    // TBaseLabelSpacer and prints, for the first, how many "color" keys it has and its background.
    // The test needs python3 on the path; if it cannot be started, waitForFinished returns false
    // and the test stops there.
    py.start(QStringLiteral("python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import json,sys\n"
                             "spacers=[]\n"
                             "def hook(pairs):\n"
                             "    if ('obj','TBaseLabelSpacer') in pairs: spacers.append(pairs)\n"
                             "    return dict(pairs)\n"
                             "json.load(open(sys.argv[1]),object_pairs_hook=hook)\n"
                             "p=spacers[0]\n"
                             "print(sum(1 for k,v in p if k=='color'), [v for k,v in p if k=='backgroundColor'][0])\n"),
              path});
    ASSERT_TRUE(py.waitForFinished(30000));
    // One "color" key, the line's, then the background in the form ColorToString gives it. A
    // background written as a second "color" would make the count 2.
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed(),
              QStringLiteral("1 %1").arg(ColorToString(0x00C0FF - 2)));
}

TEST_F(PanelItems, BaseItemDefaultsSizeEventsAndOptions)
{
    TDesignBox box;
    auto* item = new TBaseQzDesignItem(&box);
    box.Items().Add(item, TRectF{10, 10, 40, 20});
    EXPECT_EQ(item->ParentID(), -1);
    // The negative padding pulls the selection frame inwards, which the pixel checks below
    // confirm.
    EXPECT_EQ(item->GetSelectionRectPaddingPx(), (TPoint{-1, -1}));

    // The selection frame is drawn one pixel inside the item.
    item->SetSelected(true);
    const TRect r = item->RectPixels();
    const QImage img = paintItem(*item, QSize(200, 100), qRgb(255, 255, 255));
    const QRect frame = PixelBox(img, [](QRgb c) { return c != qRgb(255, 255, 255) && qGray(c) < 200; });
    ASSERT_FALSE(frame.isNull());
    // Counts the pixels painted on the second row of the item, where the frame's top edge lies.
    // Asking for more than none lets a broken line pass as well as a solid one.
    const int framePixelsOnRow = [&] {
        int n = 0;
        for (int x = r.Left; x < r.Right; ++x)
            n += img.pixel(x, r.Top + 1) != qRgb(255, 255, 255);
        return n;
    }();
    EXPECT_GT(framePixelsOnRow, 0);
    for (int x = r.Left + 8; x < r.Right - 8; ++x)
        EXPECT_EQ(img.pixel(x, r.Top), qRgb(255, 255, 255)) << x; // outside the frame, between the handles
    item->SetSelected(false);

    int calls = 0;
    TSize seen;
    // The previous size is read inside the handler, which shows that it is already updated when
    // the event fires.
    item->fOnChangeSize = [&](TBaseQzDesignItem* i) {
        ++calls;
        seen = i->prevSize();
    };
    item->SetWidthMM(25);
    EXPECT_EQ(calls, 1);
    // Sizes are kept in thousandths of a millimetre: the item was added 30 by 10 mm, so this is
    // the size before the change to 25 mm.
    EXPECT_EQ(seen, (TSize{30000, 10000}));
    EXPECT_EQ(item->WidthMu(), 25000);
    item->SetHeightMM(7);
    EXPECT_EQ(calls, 2);
    // The previous size goes back one change, not to the start: the width is already the new 25 mm
    // and the height still the old 10 mm.
    EXPECT_EQ(item->prevSize(), (TSize{25000, 10000}));

    TLineOptions lo(nullptr);
    lo.SetLineWidthMM(0.4567);
    // 0.4567 mm are 456.7 thousandths. The fraction is cut off, not rounded, which would give 457.
    EXPECT_EQ(lo.LineWidthMu(), 456);

    item->SetOptions({});
    EXPECT_EQ(item->OptionsToString(), QString());
    item->SetOptions({TItemOption::canPrint, TItemOption::canMove});
    // The text follows a fixed order and not the one the options were given in: canPrint came
    // first above.
    EXPECT_EQ(item->OptionsToString(), "|canMove|canPrint");

    // Copying takes the binding, padding and numbering.
    item->SetDataString("data");
    item->SetCaptionVisible(true);
    item->Padding() = {120, 340};
    item->SetIndex(4);
    item->SetQzID(9);
    item->SetParentID(2);
    item->SetText("copied");
    TBaseQzDesignItem copy(&box);
    copy.Assign(*item);
    EXPECT_EQ(copy.DataString(), "data");
    EXPECT_TRUE(copy.CaptionVisible());
    EXPECT_EQ(copy.Padding().RightMu, 340);
    EXPECT_EQ(copy.Index(), 4);
    EXPECT_EQ(copy.QzID(), 9);
    EXPECT_EQ(copy.ParentID(), 2);
    EXPECT_EQ(copy.GetText(), "copied");
}

TEST_F(PanelItems, ConstructorsGiveTheirDescriptionsTextsAndFlags)
{
    TDesignBox box;
    struct Case {
        const char* cls;
        const char* description;
        const char* text;
        bool visible;
        // Compared just for items derived from TBaseCustomRowItem; in the rows of other classes
        // the value is not looked at.
        bool allowZeroWidth;
    } cases[] = {
        {"TBaseQzDesignItem", "Base Orlenby Design Item", "", true, false},
        {"TBaseLabelLineItem", "Base Label Line Item", "", true, false},
        {"TBaseLabelSpacer", "Base Label Spacer", "", true, false},
        {"TBaseCustomRowItem", "Base Custom Panel Item", "", true, false},
        {"TLabelDivider", "Label Divider", "", true, false},
        {"TLabelGroupDivider", "Label Group Divider", "", true, false},
        {"TLabelPanelDivider", "Panel Label Divider", "", true, false},
        {"TBaseNumberedRowItem", "Base Numbered Panel Item", "", true, false},
        {"TBasePort", "Base port", "", true, false},
        {"TBasePanelPort", "Base Panel Port", "", true, false},
        {"TPanelPort", "Port", "", true, false},
        {"TBasePanelSpacerItem", "Base Panel Spacer", "", false, false},
        {"TRowBreak", "Row break", "", false, true},
        {"TGroupSpacer", "Group Space", "Panel Group Gap", false, false},
        {"TMarginSpacer", "Panel Margin", "Margin", false, false},
        {"TPortSpacer", "Port Space", "Panel Item Gap", false, false},
        {"TTitleLabelContainer", "Title Label Container", "", true, false},
    };
    for (const auto& c : cases) {
        std::unique_ptr<TDesignBoxBaseItem> item(CreateDesignItem(c.cls, &box));
        auto* q = dynamic_cast<TBaseQzDesignItem*>(item.get());
        ASSERT_TRUE(q) << c.cls;
        EXPECT_EQ(q->Description(), c.description) << c.cls;
        EXPECT_EQ(q->GetText(), c.text) << c.cls;
        EXPECT_EQ(q->Visible(), c.visible) << c.cls;
        if (auto* r = dynamic_cast<TBaseCustomRowItem*>(item.get())) {
            EXPECT_EQ(r->GetAllowZeroWidth(), c.allowZeroWidth) << c.cls;
            EXPECT_TRUE(r->Options().IsEmpty()) << c.cls;
        }
    }
    TLabelDivider divider(&box);
    TLabelPanelDivider panelDivider(&box);
    EXPECT_EQ(divider.LineOptions().LineType(), ltDivider);
    EXPECT_FALSE(divider.LineOptions().Visible());
    EXPECT_TRUE(panelDivider.LineOptions().Visible());
    TBasePanelPort port(&box);
    EXPECT_EQ(port.WidthMu(), 15750);
    // 12.75 and 4.0 have exact binary forms, so comparing them for equality is sound.
    EXPECT_EQ(port.PortHeightMM(), 12.75f);
    EXPECT_EQ(port.LabelHeightMM(), 4.0);
    EXPECT_TRUE(port.ShowNumber());
}

TEST_F(PanelItems, LabelLinesPaintTheirBarsAtTheZoom)
{
    SetScreenPixelsPerInch(96);
    struct Case {
        TPanelLabelLineType type;
        TLineOrientation orientation;
        bool left, centre, right; // which bars show
        bool horizontal;
    } cases[] = {
        {ltVertLine, loVert, false, true, false, false},
        {ltBox, loHorz, false, false, false, true},
        {ltVertTramLines, loVert, true, false, true, false},
        {ltVertLineLeft, loVert, true, false, false, false},
        {ltVertLineRight, loVert, false, false, true, false},
    };
    // A new box for each pair of zoom and case, so no zoom or line option carries over from the
    // one before.
    for (int zoom : {100, 200}) {
        for (const auto& c : cases) {
            TDesignBox box;
            box.SetScalePercent(zoom);
            auto* item = new TBaseLabelSpacer(&box);
            box.Items().Add(item, TRectF{2, 2, 22, 12});
            item->LineOptions().SetLineType(c.type);
            item->LineOptions().SetOrientation(c.orientation);
            // Red on the helper's black ground: red pixels can come from nothing but the bars.
            item->LineOptions().SetColor(0x0000FF);
            const QImage img = paintItem(*item, QSize(400, 200));
            const TRect r = item->RectPixels();
            // The thickness is scaled first and then rounded up, so a part of a pixel at the
            // zoomed size counts as a whole one.
            const int b = int(std::ceil(item->LineOptions().LineWidthPx() * zoom / 100.0));
            const QRgb red = qRgb(255, 0, 0);
            const int midY = (r.Top + r.Bottom) / 2, midX = (r.Left + r.Right) / 2;
            const QString what = QStringLiteral("type %1 at %2").arg(int(c.type)).arg(zoom);
            // Both sides are true or false, so this fails when a bar is missing as well as when
            // one appears where none belongs. Right is exclusive, hence Right - 1 for the last
            // column below.
            EXPECT_EQ(img.pixel(r.Left, midY) == red, c.left || c.horizontal) << what.toStdString();
            EXPECT_EQ(img.pixel(r.Right - 1, midY) == red, c.right || c.horizontal) << what.toStdString();
            EXPECT_EQ(img.pixel(midX, midY) == red, c.centre || c.horizontal) << what.toStdString();
            // Each bar is b pixels thick.
            const QRect painted = PixelBox(img, [&](QRgb p) { return p == red; });
            // A single upright bar is measured by the width of its box. Two bars sit at opposite
            // edges, so their common box would span the item; their pixels are counted instead,
            // two bars of b pixels over the full height.
            const int bars = int(c.left) + int(c.right) + int(c.centre);
            if (c.horizontal)
                EXPECT_EQ(painted.height(), b) << what.toStdString();
            else if (bars == 1)
                EXPECT_EQ(painted.width(), b) << what.toStdString();
            else
                EXPECT_EQ(PixelCount(img, red), 2 * b * r.Height()) << what.toStdString();
        }
    }
    // 0.45 mm is 2 pixels at 96 dpi: 4 at 200 %.
    TDesignBox box;
    box.SetScalePercent(200);
    // Not added to the list: being constructed with the box is enough for the item to use its
    // zoom.
    TBaseLabelSpacer item(&box);
    EXPECT_EQ(item.LineThicknessPx(), int(std::ceil(2 * item.LineOptions().LineWidthPx())));
    EXPECT_EQ(item.LineThicknessPx(), 4);
}

TEST_F(PanelItems, NoLinesAndDividersPaintNothingOrThePage)
{
    TDesignBox box;
    box.SetPageColor(0x00FF00);
    auto* none = new TBaseLabelSpacer(&box);
    box.Items().Add(none, TRectF{2, 2, 22, 12});
    none->LineOptions().SetColor(0x0000FF);
    // Even with the background switched on, a plain spacer with its default line type must leave
    // all 20000 pixels black.
    none->SetShowBackground(true);
    const QImage blank = paintItem(*none, QSize(200, 100));
    EXPECT_EQ(PixelCount(blank, qRgb(0, 0, 0)), 200 * 100);

    auto* divider = new TLabelDivider(&box);
    box.Items().Add(divider, TRectF{2, 2, 22, 12});
    const QImage gap = paintItem(*divider, QSize(200, 100));
    const QRect band = PixelBox(gap, [](QRgb c) { return c == qRgb(0, 255, 0); });
    // Without a background the divider paints just its gap: a band in the page's green, as wide as
    // the line is thick and as high as the item.
    EXPECT_EQ(band.width(), divider->LineThicknessPx());
    EXPECT_EQ(band.height(), divider->RectPixels().Height());
    // With its background on the divider first fills its rectangle.
    divider->SetShowBackground(true);
    divider->SetColor(0xFF0000);
    const QImage filled = paintItem(*divider, QSize(200, 100));
    const TRect r = divider->RectPixels();
    // 0xFF0000 is blue in a TColor. The corner shows the fill, while the middle is still the
    // page's green, so the gap has to be painted after the background.
    EXPECT_EQ(filled.pixel(r.Left + 1, r.Top + 1), qRgb(0, 0, 255));
    EXPECT_EQ(filled.pixel((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2), qRgb(0, 255, 0));
}

TEST_F(PanelItems, SpacersHatchTheirBackgroundOnlyWhenAsked)
{
    TDesignBox box;
    struct Case {
        const char* cls;
        TColor hatch;
    } cases[] = {{"TGroupSpacer", 0x696969}, {"TPortSpacer", 0x696969}, {"TMarginSpacer", 0x4F4F2F}};
    for (const auto& c : cases) {
        auto* s = dynamic_cast<TBaseLabelSpacer*>(box.Items().Add(c.cls, TRectF{2, 2, 12, 12}));
        ASSERT_TRUE(s);
        EXPECT_EQ(PixelCount(paintItem(*s, QSize(100, 100), qRgb(255, 255, 255)), rgbOf(c.hatch)), 0) << c.cls;
        s->SetShowBackground(true);
        const QImage img = paintItem(*s, QSize(100, 100), qRgb(255, 255, 255));
        const int hatched = PixelCount(img, rgbOf(c.hatch));
        // The item is 10 mm square, about 38 pixels a side or some 1400 in all. More than 30
        // hatched pixels rule out a stray dot, and fewer than half rule out a solid fill.
        EXPECT_GT(hatched, 30) << c.cls;
        EXPECT_LT(hatched, s->RectPixels().Width() * s->RectPixels().Height() / 2) << c.cls; // hatched, not filled
        EXPECT_TRUE(PixelBox(img, [&](QRgb p) { return p == rgbOf(c.hatch); })
                        .adjusted(0, 0, 0, 0)
                        .intersects(QRect(0, 0, 100, 100)));
    }
    // Group and port spacers hatch in opposite directions.
    auto diagonalOf = [&](const char* cls) {
        // From 2 to 12 mm is roughly pixel 8 to 45, so the sampled square from 10 to 39 and the
        // neighbours one pixel further out all lie inside the item.
        auto* s = dynamic_cast<TBaseLabelSpacer*>(box.Items().Add(cls, TRectF{2, 2, 12, 12}));
        s->SetShowBackground(true);
        const QImage img = paintItem(*s, QSize(100, 100), qRgb(255, 255, 255));
        const QRgb h = qRgb(0x69, 0x69, 0x69);
        int down = 0, up = 0;
        for (int y = 10; y < 40; ++y)
            for (int x = 10; x < 40; ++x)
                if (img.pixel(x, y) == h) {
                    // For each hatched pixel, looks at the neighbour to the right, one row down
                    // and one row up. Lines falling to the right score in the first count, lines
                    // rising to the right in the second.
                    down += img.pixel(x + 1, y + 1) == h;
                    up += img.pixel(x + 1, y - 1) == h;
                }
        return down > up ? 1 : -1;
    };
    EXPECT_NE(diagonalOf("TGroupSpacer"), diagonalOf("TPortSpacer"));
}

TEST_F(PanelItems, PortsAndTitlesAreNamedByTheirLabel)
{
    TDesignBox box;
    TPanelPort port(&box);
    EXPECT_EQ(port.getUserName(), "Build1 List0 Label1 Row1");
    EXPECT_EQ(port.GetBuildIndex(), 0);
    TTitleLabelContainer title(&box);
    // Values below 1 are raised to 1, so both 0 here and -3 below give one row.
    title.SetSplitDown(0);
    EXPECT_EQ(title.GetSplitDown(), 1);
    EXPECT_EQ(title.GetSplitAcross(), 1);
    EXPECT_TRUE(title.getUserName().endsWith("Row1"));
    title.SetSplitDown(-3);
    EXPECT_EQ(title.GetSplitDown(), 1);
    title.SetSplitHeightMM(2.9999);
    // 2.9999 mm are 2999.9 thousandths, cut to 2999 like the line width.
    EXPECT_EQ(panelJson(title).getInt("splitHeightMu"), 2999);
}

TEST_F(PanelItems, PortSpacersFindTheNearestPortsEitherSide)
{
    TDesignBox box;
    const char* row[] = {"TPanelPort", "TPortSpacer", "TPortSpacer", "TPanelPort", "TGroupSpacer"};
    std::vector<TBaseQzDesignItem*> items;
    for (int i = 0; i < 5; ++i) {
        auto* q = dynamic_cast<TBaseQzDesignItem*>(box.Items().Add(row[i], TRectF{float(i * 10), 0, float(i * 10 + 9), 9}));
        // The neighbours are looked up by this index and not by the rectangles: further down,
        // changing the index alone changes the answer.
        q->SetIndex(i);
        items.push_back(q);
    }
    for (int i : {1, 2}) {
        auto* s = static_cast<TPortSpacer*>(items[i]);
        // Both spacers skip each other: from index 1 the right search passes the spacer at 2 and
        // stops at the port at 3, and from index 2 the left search passes the one at 1.
        EXPECT_EQ(s->GetLeftNeighbour(), items[0]) << i;
        EXPECT_EQ(s->GetRightNeighbour(), items[3]) << i;
    }
    // At position 0, before any port, or past the last one: none.
    auto* first = static_cast<TPortSpacer*>(items[1]);
    first->SetIndex(0);
    EXPECT_EQ(first->GetLeftNeighbour(), nullptr);
    first->SetIndex(4);
    EXPECT_EQ(first->GetRightNeighbour(), nullptr);
    first->SetIndex(1000);
    // An index far beyond the list does not break the search to the left; it still ends at the
    // last port.
    EXPECT_EQ(first->GetLeftNeighbour(), items[3]);
    // Without a box there is no list to search, and both sides must give null instead of failing.
    TPortSpacer loose(nullptr);
    EXPECT_EQ(loose.GetLeftNeighbour(), nullptr);
    EXPECT_EQ(loose.GetRightNeighbour(), nullptr);
}

TEST_F(PanelItems, PortsDrawTheDiagramOfTheirPanelType)
{
    struct Case {
        TPanelType type;
        bool rj45, fibre, pole;
    } cases[] = {{pnlCopper, true, false, false},
                 {pnlFibre, false, true, false},
                 {pnlFibreHiDen, false, true, false},
                 {pnlTerminalBlock, false, false, true}};
    for (const auto& c : cases) {
        TDesignBox box;
        auto* port = new TPanelPort(&box);
        box.Items().Add(port, TRectF{2, 2, 17.75f, 20});
        port->SetPanelType(c.type);
        // The diagram is made when the port is first painted; setting the panel type does not
        // create it yet.
        EXPECT_EQ(port->Diagram(), nullptr);
        const QImage img = paintItem(*port, QSize(120, 120));
        ASSERT_NE(port->Diagram(), nullptr) << c.type;
        EXPECT_EQ(dynamic_cast<TRJ45Diagram*>(port->Diagram()) != nullptr, c.rj45) << c.type;
        EXPECT_EQ(dynamic_cast<TFibreDiagram*>(port->Diagram()) != nullptr, c.fibre) << c.type;
        EXPECT_EQ(dynamic_cast<TTerminalPoleDiagram*>(port->Diagram()) != nullptr, c.pole) << c.type;
        // The picture fills the port's width and its connector height.
        const TRect r = port->RectPixels();
        // The diagrams contain black pixels too, such as the screw slot, but a bounding box is not
        // disturbed by those inside. The height comes from PortHeightPx, not from the item's 18 mm
        // rectangle.
        const QRect drawn = PixelBox(img, [](QRgb p) { return p != qRgb(0, 0, 0); });
        EXPECT_EQ(drawn, QRect(r.Left, r.Top, r.Width(), port->PortHeightPx())) << c.type;
    }
}

TEST_F(PanelItems, CopiesCarryEveryStoredValueButThePreviousSize)
{
    TDesignBox box;
    for (const char* cls : {"TBaseQzDesignItem", "TLabelDivider", "TMarginSpacer", "TTitleLabelContainer", "TPanelPort"}) {
        std::unique_ptr<TDesignBoxBaseItem> from(CreateDesignItem(cls, &box));
        std::unique_ptr<TDesignBoxBaseItem> to(CreateDesignItem(cls, &box));
        fillPanelItem(*from, 7);
        to->Assign(*from);
        // Rebuilds the object by position instead of by name, so repeated keys such as the second
        // "font" are kept and compared too. The previous size is left out because it belongs to
        // each item's own history. Comparing the text also checks the order of the keys.
        auto stored = [](const TDesignBoxBaseItem& item) {
            plat::JsonObject json = panelJson(item);
            plat::JsonObject own;
            const int from = json.indexOf(QStringLiteral("showCaption"));
            for (int i = from; i >= 0 && i < json.count(); ++i)
                if (!json.keyAt(i).startsWith(QLatin1String("prevSize")))
                    own.add(json.keyAt(i), json.valueAt(i));
            return own.toJsonString();
        };
        EXPECT_EQ(stored(*to), stored(*from)) << cls;
    }
}
