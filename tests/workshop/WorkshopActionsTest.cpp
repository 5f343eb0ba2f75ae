// The designer's action catalogue and the rules that follow the selection,
// proven on selection records and on real design items, without a window.
#include "designer/DesignBox.h"
#include "tests/designitems/JobDesignTestSupport.h"
#include "designitems/Design_Ridurado_Barcodes.h"
#include "designitems/Design_Ridurado_Items.h"
#include "document/CNTSet.h"
#include "document/GraphicField.h"
#include "document/JobSet.h"
#include "document/ShapeFields.h"
#include "document/TextField.h"
#include "workshop/model/WorkshopActions.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

using namespace workshop;

namespace {

// Looks the action up by name and reads its flag at the catalogue index. An unknown name gives a
// negative index: the expectation then fails with the name, and the test of i before the subscript
// keeps -1 from being turned into a huge size_t.
bool enabled(const TEnabling& e, const char* name)
{
    const int i = ActionIndex(QLatin1String(name));
    EXPECT_GE(i, 0) << name;
    return i >= 0 && e.Enabled[size_t(i)];
}

// Runs the enabling rules on hand-made traits, with one earlier state for every action, one flag
// for each catalogue entry. The start value matters when reading a result: with before true, an
// action found off was switched off by a rule, but one found on may just have kept its state.
// Tests that must see a rule switch something on pass false.
TEnabling enable(const TSelectionTraits& t, bool before = true)
{
    return EnablingForSelection(t, std::vector<bool>(ActionCatalogue().size(), before));
}

// All pages as shown with nothing selected.
std::map<QString, bool> tagZeroPages()
{
    // Pages with another tag get an explicit false instead of being left out, so the map has an
    // entry for each ribbon page.
    std::map<QString, bool> v;
    for (const TRibbonPageDef& p : RibbonPages())
        v[QLatin1String(p.Name)] = p.Tag == 0;
    return v;
}

} // namespace

TEST(WorkshopCatalogue, CategoriesCountsAndNames)
{
    // Compared as a vector, so the order of the categories counts as well as their sizes. The
    // numbers add up to the 163 checked below; an action added to the catalogue changes both its
    // category's entry and that total.
    const std::vector<std::pair<QString, int>> expected = {
        {"NewBarcode", 7}, {"NewItem", 14}, {"Draw", 12}, {"View", 7}, {"Page", 6}, {"Font", 27},
        {"FontAuto", 3}, {"File", 5}, {"Help", 1}, {"DataEntry", 12}, {"Colour", 1}, {"Delete", 1},
        {"Settings", 11}, {"Build", 2}, {"Images", 4}, {"Shapes", 2}, {"Find", 3}, {"Barcode", 7},
        {"Align", 14}, {"SizeTo", 7}, {"Arrange", 2}, {"TextMods", 4}, {"ShapePolygon", 1}, {"Clipboard", 2},
        {"Layers", 4}, {"Rotation", 4}};
    EXPECT_EQ(CategoryCounts(), expected);
    EXPECT_EQ(ActionCatalogue().size(), 163u);
    // The name is the key by which FindAction and ActionIndex find an action, so two entries must
    // not share one. The second half of insert's result is false for a repeated name.
    std::set<QString> names;
    for (const TWorkshopActionDef& a : ActionCatalogue())
        EXPECT_TRUE(names.insert(a.name()).second) << a.Name;
    // Draw actions carry their shape kind, and the name table turns a kind into its action.
    for (int k = 0; k < ShapeKindCount; ++k) {
        // Goes the whole way round: kind to action name, name to catalogue entry, and the entry's
        // Tag back to the same kind. The null check is an ASSERT because the next lines
        // dereference the pointer.
        const TWorkshopActionDef* a = FindAction(DrawActionOfShapeKind(k));
        ASSERT_NE(a, nullptr) << k;
        EXPECT_EQ(a->Tag, k);
        EXPECT_EQ(a->GroupIndex, DrawGroup);
    }
    EXPECT_EQ(FindAction(QStringLiteral("actFontSizeInc"))->caption(), QStringLiteral("Inc Font Size"));
    EXPECT_EQ(FindAction(QStringLiteral("actFontSizeDec"))->caption(), QStringLiteral("Dec Font Size"));
    EXPECT_EQ(FindAction(QStringLiteral("actBarCode128"))->caption(), QStringLiteral("Add Fixed\nCode 128"));
}

TEST(WorkshopCatalogue, EveryAlignActionCarriesItsTagsHint)
{
    int count = 0;
    for (const TWorkshopActionDef& a : ActionCatalogue())
        if (a.category() == QLatin1String("Align")) {
            ++count;
            // The range is asserted before the tag is used, so a tag outside 0 to 11 ends the test
            // instead of reaching AlignHint. Fourteen actions share these twelve possible tags, so
            // some tags occur more than once and their actions have the same hint.
            ASSERT_GE(a.Tag, 0);
            ASSERT_LE(a.Tag, 11);
            EXPECT_FALSE(AlignHint(a.Tag).isEmpty()) << a.Name;
            // An entry may leave its own hint empty. If it does have one, the text must match the
            // tag's hint word for word, so both have to be edited together.
            if (!a.hint().isEmpty()) {
                EXPECT_EQ(a.hint(), AlignHint(a.Tag)) << a.Name;
            }
        }
    // Keeps the loop from passing without checking anything, for example after the category is
    // renamed. It is the same 14 as in the category counts.
    EXPECT_EQ(count, 14);
    EXPECT_EQ(AlignHint(7), QStringLiteral("Align selected objects to the right side of the label"));
}

TEST(WorkshopCatalogue, RadioGroups)
{
    // GroupIndex 0 means no group and is skipped. Reading a group that does not exist makes an
    // empty set, so a lost group shows up below as a size of 0.
    std::map<int, std::set<QString>> groups;
    for (const TWorkshopActionDef& a : ActionCatalogue())
        if (a.GroupIndex)
            groups[a.GroupIndex].insert(a.name());
    EXPECT_EQ(groups[501].size(), 12u);
    EXPECT_EQ(groups[80].size(), 3u);
    // "Show Data Entry" is a toggle of its own: fitting the page to the width
    // must not uncheck it.
    EXPECT_EQ(groups[31], (std::set<QString>{QStringLiteral("actFitToWidth"), QStringLiteral("actFitToWindow")}));
    const TWorkshopActionDef* de = FindAction(QStringLiteral("actDataEntry"));
    EXPECT_EQ(de->GroupIndex, 0);
    EXPECT_TRUE(de->Checked);
    EXPECT_TRUE(GroupExclusiveOptional(501));
    EXPECT_FALSE(GroupExclusiveOptional(21));
    // Fourteen pages after the File button; a tool bar belongs to one page.
    EXPECT_EQ(RibbonPages().size(), 14u);
    EXPECT_EQ(PageOfToolbar(QStringLiteral("tbFill")), QStringLiteral("pageShapes"));
    EXPECT_EQ(PageOfToolbar(QStringLiteral("tbDataSource")), QStringLiteral("pageDataFieldProps"));
}

TEST(WorkshopEnabling, NothingSelected)
{
    // Each row gives whether there is a current label, the action and the state wanted. As enable
    // starts from true here, the false rows prove that a rule switched the action off.
    // actRectangle is off without a label and on with one, while actBold is off in both cases
    // because nothing is selected.
    const struct {
        bool label;
        const char* name;
        bool on;
    } cases[] = {
        {false, "actRectangle", false},  {false, "actAddDataField", false}, {false, "actBarCode128Field", false},
        {false, "actArrangeHorz", false}, {false, "actRotate90", false},     {false, "actSave", true},
        {false, "actZoomIn", true},       {false, "actImportCSV", true},     {false, "actShowGrid", true},
        {false, "actUnderline6", true},   {false, "actColourOptions", true}, {false, "actAddBuild", true},
        {false, "actCopyData", true},     {false, "actEditCopy", false},     {false, "actDeleteItems", false},
        {false, "actBold", false},        {false, "actLabelLeft", false},    {false, "actDataEntry", true},
        {true, "actRectangle", true},     {true, "actAddDataField", true},   {true, "actBarCode128", true},
        {true, "actArrangeHorz", true},   {true, "actRotate90", true},       {true, "actBold", false},
        {true, "actSizeToWide", false},   {true, "actBringToFront", false},
    };
    for (const auto& c : cases) {
        TSelectionTraits t;
        t.HasCurrentLabel = c.label;
        EXPECT_EQ(enabled(enable(t), c.name), c.on) << c.name << " label " << c.label;
    }
    TSelectionTraits t;
    t.ClipboardValid = true;
    // Starts from all actions off, so the valid clipboard alone must switch pasting on, even with
    // no label and no selection.
    EXPECT_TRUE(enabled(enable(t, false), "actEditPaste"));
}

TEST(WorkshopEnabling, AlignmentsBySelectionCount)
{
    // One, two and three items cover both sides of the limit of two. Everything starts disabled,
    // so each action found on was switched on by the rules.
    for (int count : {1, 2, 3}) {
        TSelectionTraits t;
        t.SelectionCount = count;
        t.HasCurrentLabel = true;
        t.JobField = t.Font = t.DesignText = true;
        const TEnabling e = enable(t, false);
        for (const TWorkshopActionDef& a : ActionCatalogue())
            if (a.category() == QLatin1String("Align")) {
                // Tags 0 to 5 need at least two selected items, the higher tags just one. With a
                // single item, tag 7 is on, since by its hint it aligns to the label, while tag 5
                // stays off.
                EXPECT_EQ(e.Enabled[size_t(ActionIndex(a.name()))], a.Tag <= 5 ? count >= 2 : count >= 1)
                    << a.Name << " with " << count;
            }
        // The same split as for the alignments: this action needs a second item, whereas sizing to
        // the label's width works with one.
        EXPECT_EQ(enabled(e, "actSizeToWide"), count >= 2);
        EXPECT_TRUE(enabled(e, "actSizeToLabelWidth"));
        EXPECT_TRUE(enabled(e, "actDeleteItems"));
        EXPECT_TRUE(enabled(e, "actBringToFront"));
    }
}

TEST(WorkshopEnabling, BarcodesAndDataFields)
{
    TSelectionTraits t;
    t.SelectionCount = 1;
    t.Barcode = t.JobField = t.Font = true;
    EXPECT_TRUE(enable(t).TextBelowVisible);
    EXPECT_TRUE(enabled(enable(t), "actCutInText"));
    // The traits are changed step by step, and the EAN flag is cleared again before the 2D flag is
    // set, so each result belongs to one kind of barcode. TextBelowVisible is a separate result
    // from the enabled state of actTextBelow.
    t.EANBarcode = true; // EAN-8
    EXPECT_FALSE(enable(t).TextBelowVisible);
    t.EANBarcode = false;
    t.Barcode2D = true; // QR Code
    EXPECT_FALSE(enabled(enable(t), "actCutInText"));
    EXPECT_TRUE(enabled(enable(t), "actTextBelow"));

    TSelectionTraits text;
    text.SelectionCount = 1;
    text.JobField = text.Font = text.DesignText = true;
    EXPECT_TRUE(enabled(enable(text), "actEditCopy"));   // a fixed text
    EXPECT_FALSE(enabled(enable(text), "actTextBelow")); // no barcode
    EXPECT_FALSE(enable(text).CounterListEnabled);
    // DataField is the one trait changed here, and it turns two results round: copying goes off
    // and the counter list comes on.
    text.DataField = true;
    EXPECT_FALSE(enabled(enable(text), "actEditCopy")); // a data field
    EXPECT_TRUE(enable(text).CounterListEnabled);

    TSelectionTraits shape;
    shape.SelectionCount = 1;
    shape.Shape = shape.Pen = shape.Brush = true;
    shape.FirstShapeKind = 7;
    // Kind 7 is translated into the name of its draw action. With value_or, a missing result
    // becomes an empty string and fails the comparison like any wrong name.
    EXPECT_EQ(enable(shape).DrawShapeAction.value_or(QString()), QStringLiteral("actStar"));
    EXPECT_TRUE(enabled(enable(shape), "actBrushColour"));
    EXPECT_FALSE(enabled(enable(shape), "actPolyStretch"));
}

TEST(WorkshopPages, ByTheFirstItemsKinds)
{
    // Only the kinds in First are filled in, not the matching flags of the whole selection, so the
    // pages and tool bars must follow from the first item alone.
    TSelectionTraits t;
    t.SelectionCount = 1;
    t.HasCurrentLabel = true;
    t.First.Pen = t.First.Brush = t.First.Rectangle = t.First.Shape = t.First.JobField = true;
    t.First.Rotated = true;
    t.First.RotationSupport = 1;
    TRibbonShowing s = RibbonForSelection(t, QStringLiteral("pageDesign"), true, tagZeroPages(), {});
    EXPECT_TRUE(s.Pages[QStringLiteral("pageShapes")]);
    EXPECT_FALSE(s.Pages[QStringLiteral("pageTextFormat")]);
    for (const char* bar : {"tbFill", "tbOutline", "tbRectangleProps", "tbRotationTrackbar", "tbBasicProps"})
        EXPECT_TRUE(s.Toolbars[QLatin1String(bar)]) << bar;
    // RotationSupport 1 brings up the track bar and leaves the rotation buttons hidden.
    for (const char* bar : {"tbLegacyShape", "tbStarProps", "tbRotationButtons", "tbAlignRelative"})
        EXPECT_FALSE(s.Toolbars[QLatin1String(bar)]) << bar;
    EXPECT_EQ(s.ActivatePage, QStringLiteral("pageShapes"));
    EXPECT_EQ(s.SizeToSelectionCaption, QStringLiteral("Select multiple objects to enable"));
    EXPECT_TRUE(*s.FillStyleEnabled);

    // A plain shape field of the job model: only its own tool bar.
    t.First.LegacyShape = true;
    // Pen, Brush and Rectangle are still set from above, so LegacyShape has to outweigh them to
    // hide the fill, outline and rectangle bars.
    s = RibbonForSelection(t, QStringLiteral("pageDesign"), true, tagZeroPages(), {});
    EXPECT_TRUE(s.Toolbars[QStringLiteral("tbLegacyShape")]);
    for (const char* bar : {"tbFill", "tbOutline", "tbRectangleProps"})
        EXPECT_FALSE(s.Toolbars[QLatin1String(bar)]) << bar;
    EXPECT_FALSE(*s.FillStyleEnabled);

    // Nothing selected: the tag-0 pages, the active one kept when shown.
    s = RibbonForSelection(TSelectionTraits{}, QStringLiteral("pageShapes"), true, tagZeroPages(), {});
    EXPECT_FALSE(s.Pages[QStringLiteral("pageShapes")]);
    EXPECT_TRUE(s.Pages[QStringLiteral("pageSettings")]);
    // pageShapes was the active page but is hidden without a selection, so the choice falls back
    // to pageDesign.
    EXPECT_EQ(s.ActivatePage, QStringLiteral("pageDesign"));
    EXPECT_TRUE(s.DataEntryActionVisible);
}

TEST(WorkshopPages, DataFieldWithAnEmptyCounterPicksDataInput)
{
    TSelectionTraits t;
    t.SelectionCount = 1;
    t.First.DataField = t.First.DesignText = t.First.Font = t.First.JobField = t.First.EmptyCounter = true;
    std::map<QString, bool> shapesShown = tagZeroPages();
    // Makes the shapes page count as shown before the call, as after a selected shape. The first
    // row then covers an active page that this selection hides.
    shapesShown[QStringLiteral("pageShapes")] = true;
    const struct {
        const char* active;
        bool switchPage;
        const char* expected;
    } cases[] = {
        {"pageShapes", false, "pageDataEntry"},  // the active page is hidden now
        {"pageDesign", false, "pageDesign"},     // shown, and no switch asked for
        {"pageDesign", true, "pageDataEntry"},
        {"pageBuild", true, "pageBuild"},        // the builds page stays
        {"pageFindView", true, "pageDataEntry"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RibbonForSelection(t, QLatin1String(c.active), c.switchPage, shapesShown, {}).ActivatePage,
                  QLatin1String(c.expected))
            << c.active << " " << c.switchPage;
    // With values the text page is the fitting one; the data input page stays when active.
    t.First.EmptyCounter = false;
    EXPECT_EQ(RibbonForSelection(t, QStringLiteral("pageDesign"), true, shapesShown, {}).ActivatePage,
              QStringLiteral("pageTextFormat"));
    EXPECT_EQ(RibbonForSelection(t, QStringLiteral("pageDataEntry"), true, shapesShown, {}).ActivatePage,
              QStringLiteral("pageDataEntry"));
}

// The traits of real items: a rectangle, a plain shape field, a barcode
// and a data text field whose counter has no values.
class WorkshopSelectionScan : public ::testing::Test {
protected:
    // GoogleTest runs this once, before the first test of the suite, so the classes are registered
    // before any test makes an item.
    static void SetUpTestSuite() { RegisterJobDesignClasses(); }
    template <class T> T* add()
    {
        auto* item = new T(&box);
        item->SetMuBounds(1000, 1000, 10000, 5000);
        box.Items().Append(item);
        return item;
    }
    // GoogleTest builds a new fixture for each test, so items added in one test are not in the box
    // of another.
    TDesignBox box;
};

TEST_F(WorkshopSelectionScan, KindsOfRealItems)
{
    auto* rect = add<TDesignRectangleField>();
    TQzRectangleField rectField(nullptr);
    rect->SetBaseField(&rectField);
    TItemKinds k = ItemKinds(rect, nullptr);
    EXPECT_TRUE(k.Rectangle && k.Shape && k.Pen && k.Brush && k.JobField && k.Rotated);
    EXPECT_FALSE(k.LegacyShape || k.DesignText || k.Barcode || k.Template);
    EXPECT_EQ(k.ShapeKind, 0);

    // The same design class as rect, with a different job field behind it: the base field alone
    // decides whether the item counts as a legacy shape.
    auto* legacy = add<TDesignRectangleField>();
    TQzShapeField shapeField(nullptr);
    legacy->SetBaseField(&shapeField);
    EXPECT_TRUE(ItemKinds(legacy, nullptr).LegacyShape);

    auto* ean = add<TDesignBarCodeField>();
    ean->SetBarcodeType(bcCodeEAN8);
    auto* qr = add<TDesignBarCodeFixed>();
    qr->SetBarcodeType(bcCode2D);
    // The barcode comes first, so First describes it, while the flags of the traits themselves
    // gather both items: Barcode from ean, Shape from rect. FirstShapeKind is 0, the rectangle's
    // kind, although the rectangle is second in the list.
    TSelectionTraits t = ScanSelection({ean, rect}, true, false, nullptr);
    EXPECT_EQ(t.SelectionCount, 2);
    EXPECT_TRUE(t.Barcode && t.EANBarcode && !t.Barcode2D && t.Shape && t.Font);
    EXPECT_EQ(t.FirstShapeKind, 0);
    EXPECT_TRUE(t.First.Barcode && t.First.DesignText);
    EXPECT_FALSE(enable(t).TextBelowVisible);
    t = ScanSelection({qr}, true, false, nullptr);
    EXPECT_TRUE(t.Barcode2D);
    EXPECT_FALSE(enabled(enable(t), "actCutInText"));

    // A data field whose counter holds no values yet.
    TJobSet job(nullptr);
    // This counter gets no wheel at all, while the other gets one wheel with the values 1 and 2.
    // The two therefore differ just in having values.
    job.CounterSet->MakeNewCounter(QStringLiteral("Empty"));
    job.CounterSet->MakeNewCounter(QStringLiteral("Full"))->MakeNewWheel(QString())->Cogs = QStringList{"1", "2"};
    auto* data = add<TDesignTextField>();
    TQzTextField field(nullptr);
    field.SetCounterName(QStringLiteral("Empty"));
    data->SetBaseField(&field);
    k = ItemKinds(data, &job);
    EXPECT_TRUE(k.DataField && k.DesignText && k.EmptyCounter);
    // The field refers to its counter by name, which is looked up in the job passed along.
    // Changing the name is enough to change the answer for the same item, so the kinds must be
    // worked out afresh on each call.
    field.SetCounterName(QStringLiteral("Full"));
    EXPECT_FALSE(ItemKinds(data, &job).EmptyCounter);
    t = ScanSelection({data}, true, false, &job);
    EXPECT_FALSE(enabled(enable(t), "actEditCopy"));
}

// The contextual tabs never show a class name: an item without a job field
// or a name of its own shows its kind.
TEST_F(WorkshopSelectionScan, DisplayNamesOfItemsWithoutAName)
{
    EXPECT_EQ(ItemDisplayName(add<TDesignBoxItemRectangleQz>()), QStringLiteral("Rectangle"));
    EXPECT_EQ(ItemDisplayName(add<TDesignBoxItemEllipseQz>()), QStringLiteral("Ellipse"));
    EXPECT_EQ(ItemDisplayName(add<TDesignBoxItemLineQz>()), QStringLiteral("Line"));
    // Design fields without a job field behind them show the same kind names as the plain box
    // items: two different classes both give "Rectangle".
    EXPECT_EQ(ItemDisplayName(add<TDesignRectangleField>()), QStringLiteral("Rectangle"));
    EXPECT_EQ(ItemDisplayName(add<TDesignStarField>()), QStringLiteral("Star"));
    auto* named = add<TDesignFixedText>();
    // A name set by the user takes precedence over the kind, and a null item below gives an empty
    // string.
    named->Setusername(QStringLiteral("Part number"));
    EXPECT_EQ(ItemDisplayName(named), QStringLiteral("Part number"));
    EXPECT_EQ(ItemDisplayName(nullptr), QString());
}
