// The designer's rules for new items, rows of data fields, label divisions,
// layers, deletion and conversion, on plain numbers and on a design of two
// data labels whose items are bound to job fields.
#include "designer/DesignBox.h"
#include "designitems/DesignBoxHelper.h"
#include "designitems/DesignItemsClasses.h"
#include "designitems/Design_Ridurado_Barcodes.h"
#include "designitems/Design_Ridurado_Items.h"
#include "document/DocumentClasses.h"
#include "document/LabSet.h"
#include "document/TextField.h"
#include "foundation/FoundationClasses.h"
#include "platform/rtl/Exception.h"
#include "workshop/model/WorkshopCreation.h"
#include "workshop/model/WorkshopProperties.h"

#include <gtest/gtest.h>

#include <memory>

using namespace workshop;

namespace {

// Pins the numbers and texts of the creation rules: free functions are called with plain sizes in
// micrometres and their results compared with worked values. The design tests build two labels in
// one box, make job fields, then place an item per field and label, so that a change made through
// label 0 can be read back on label 1 and in the field. The order matters there: labels come
// first, then fields, then items, because placing an item needs both. A case added to a table is
// run by the loop below it.
TEST(WorkshopNewItems, BarcodesTakeHalfTheLabelAtLeastFourMillimetresCentred)
{
    // Sizes are in micrometres and the box reads left, top, width, height. For 30000 x 20000 the
    // QR side is half of 20000, so 10000, and the box starts at (30000 - 10000) / 2 = 10000 and
    // (20000 - 10000) / 2 = 5000. For 5000 x 3000 the 4000 minimum wins and the top becomes (3000
    // - 4000) / 2 = -500.
    struct Case {
        int32_t w, h;
        int symbology;
        TMuBox box;
    } cases[] = {
        {30000, 20000, SymbologyQRCode, {10000, 5000, 10000, 10000}},  // QR: the smaller half, both ways
        {6000, 6000, SymbologyQRCode, {1000, 1000, 4000, 4000}},       // the 4 mm minimum, 1 mm in
        {300000, 250000, 1, {75000, 62500, 150000, 125000}},           // Code 128 on a large label
        {30001, 20001, 1, {7500, 5000, 15000, 10000}},                 // integer halves
        {5000, 3000, 1, {500, -500, 4000, 4000}},                      // the minimum overhangs a small label
    };
    for (const Case& c : cases)
        EXPECT_EQ(DefaultBarcodeBox(c.w, c.h, c.symbology), c.box) << c.w << "x" << c.h;
    // Micrometres go in and millimetres come out, with both sides capped at 100: 150 and 125
    // become 100, while 15 passes through.
    const TSizeMM item = FixedBarcodeItemSizeMM(150000, 125000);
    EXPECT_DOUBLE_EQ(item.Width, 100.0);
    EXPECT_DOUBLE_EQ(item.Height, 100.0);
    EXPECT_DOUBLE_EQ(FixedBarcodeItemSizeMM(15000, 10000).Width, 15.0);
}

TEST(WorkshopNewItems, PicturesFitTheLabelWidthFirstThenItsHeight)
{
    // 2000 x 1000 pixels at 96 dpi on a 50 x 20 mm label.
    const TSizeMM natural{2000 * 25.4 / 96, 1000 * 25.4 / 96};
    // The ratio is height over width. The natural width of about 529 mm is first cut to 50, which
    // gives a height of 25; that is above 20, so the height becomes 20 and the width 20 / 0.5 =
    // 40.
    TSizeMM r = FitPictureMM(natural, 0.5, {50, 20});
    EXPECT_DOUBLE_EQ(r.Width, 40.0);
    EXPECT_DOUBLE_EQ(r.Height, 20.0);
    // Wider than 100 mm labels still cap the width at 100 mm.
    r = FitPictureMM({500, 250}, 0.5, {300, 300});
    // The label would allow 300 mm, so it is the fixed cap that acts here, and the height follows
    // as 100 x 0.5.
    EXPECT_DOUBLE_EQ(r.Width, 100.0);
    EXPECT_DOUBLE_EQ(r.Height, 50.0);
    // A picture that fits stays as it is; a broken ratio changes nothing.
    r = FitPictureMM({10, 5}, 0.5, {50, 20});
    EXPECT_DOUBLE_EQ(r.Width, 10.0);
    // The picture is larger than this label, yet a ratio of 0 leaves it alone, since the width
    // could not be worked out by dividing by it.
    EXPECT_DOUBLE_EQ(FitPictureMM({10, 5}, 0.0, {5, 2}).Width, 10.0);
}

TEST(WorkshopRows, ArrangedItemsFillFullWidthRows)
{
    const TRect label{10000, 20000, 70000, 50000}; // 60 x 30 mm
    // An item counts as arranged when it spans the label's width and its height goes a whole
    // number of times into the label's, at a whole number of rows down. At top 29850 it lies 9850
    // below the label's top, 0.985 of a 10000 row, which is near enough to 1; at 25000 it is 0.5
    // and fails.
    struct Case {
        TRect item;
        bool arranged;
        const char* why;
    } cases[] = {
        {{10000, 20000, 70000, 30000}, true, "first of three rows"},
        {{10000, 30000, 70000, 40000}, true, "second row"},
        {{10500, 40000, 70800, 50000}, true, "within 1 mm of the edges"},
        {{10000, 20000, 70000, 50000}, true, "the whole label"},
        {{12000, 20000, 70000, 30000}, false, "left 2 mm in"},
        {{10000, 20000, 50000, 30000}, false, "not the full width"},
        {{10000, 20000, 70000, 27000}, false, "30 mm is no whole number of 7 mm rows"},
        {{10000, 25000, 70000, 35000}, false, "half a row down"},
        {{10000, 29850, 70000, 39850}, true, "a row down within 2 %"},
        {{10000, 20000, 70000, 20000}, false, "no height: no row, no division by zero"},
        {{10000, 25000, 70000, 25000}, false, "no height further down"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsArrangedInBrick(label, c.item), c.arranged) << c.why;
    // 30000 shared by three gives 10000 a row, so the last one starts at 20000 + 2 x 10000. A
    // count of zero gives no rows.
    const std::vector<TRect> rows = StackedRows(label, 3);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2], (TRect{10000, 40000, 70000, 50000}));
    EXPECT_TRUE(StackedRows(label, 0).empty());
}

// Two data labels of a build, each with the same job fields.
class WorkshopDesign : public ::testing::Test {
public:
    // Runs once before the first test of the suite, so the classes are registered by the time
    // SetUp makes its labels.
    static void SetUpTestSuite()
    {
        registerFoundationClasses();
        registerDocumentClasses();
        registerDesignItemsClasses();
    }
    // The labels are 60 x 30 mm and start 70 mm apart, at 10000 and 80000, which leaves a 10 mm
    // gap. Their tops are equal, so a mix-up of the two labels shows in the left edge and not in
    // the top.
    void SetUp() override
    {
        for (int i = 0; i < 2; ++i) {
            auto* l = new TDesignLabelBrick(&box);
            l->SetMuBounds(10000 + i * 70000, 20000, 60000, 30000);
            l->SetDataIndex(i);
            box.Items().Append(l);
            label[i] = l;
        }
    }
    TQzTextField* newField()
    {
        // The vector owns the field. Its growth moves the owning pointers and not the fields, so
        // pointers returned earlier stay good.
        fields.push_back(std::make_unique<TQzTextField>(nullptr));
        return static_cast<TQzTextField*>(fields.back().get());
    }
    // Item of class Item bound to field on label i, at the box given inside it.
    template <class Item>
    Item* place(TQzBaseField* field, int i, TRect r)
    {
        auto* item = new Item(&box);
        box.Items().Append(item);
        // The binding goes through IFieldObject, so Item has to implement it: for another class
        // the cast gives null and the next line would use it.
        auto* f = dynamic_cast<IFieldObject*>(item);
        f->SetBaseField(field);
        f->SetContainer(label[i]);
        // r is relative to the label while items lie in design coordinates, hence the label's
        // position is added. A top of 15000 on a label at 20000 becomes 35000.
        SetItemMuBounds(item, label[i]->muPos().x + r.Left, label[i]->muPos().y + r.Top, r.Width(), r.Height());
        item->SetOptions(TItemOptions{TItemOption::canSelect, TItemOption::canSize, TItemOption::canMove});
        return item;
    }
    TDesignBox box;
    TDesignLabelBrick* label[2] = {};
    // Owns the job fields until the fixture is destroyed; the tests work with plain pointers into
    // it.
    std::vector<std::unique_ptr<TQzBaseField>> fields;
};

TEST_F(WorkshopDesign, ThreeStackedRowsLessOneBecomeTwoOfHalfHeightOnEveryLabel)
{
    TQzTextField* f[3] = {newField(), newField(), newField()};
    TDesignTextField* items[2][3] = {};
    // Indexed by label, then row. Both labels use the same three fields, which makes items[0][r]
    // and items[1][r] twins.
    for (int l = 0; l < 2; ++l)
        for (int r = 0; r < 3; ++r)
            items[l][r] = place<TDesignTextField>(f[r], l, {0, r * 10000, 60000, (r + 1) * 10000});
    EXPECT_TRUE(BrickFieldsArranged(box, label[0]));
    // The middle row goes (made invisible and unbound, as the delete does).
    for (int l = 0; l < 2; ++l) {
        // The twin on the other label is taken out as well, so neither label still shows the
        // middle field.
        items[l][1]->SetVisible(false);
        items[l][1]->SetOptions({});
    }
    // The result lists job fields, not items: four items move but two fields are written.
    const std::vector<TQzBaseField*> written = AutoArrange(box, label[0], false);
    EXPECT_EQ(written.size(), 2u);
    for (int l = 0; l < 2; ++l) {
        EXPECT_EQ(items[l][0]->BoundsRectMu().Height(), 15000) << "label " << l;
        // Two rows share 30000, so the former third row moves up from 20000 to 15000 below its own
        // label's top.
        EXPECT_EQ(items[l][2]->BoundsRectMu().Top, label[l]->muPos().y + 15000) << "label " << l;
    }
    // Field positions are relative to the label, so no label offset is added here, unlike for the
    // items above.
    EXPECT_EQ(f[2]->muTop(), 15000);
    EXPECT_EQ(f[2]->muHeight(), 15000);
    EXPECT_EQ(f[2]->muWidth(), 60000);
}

TEST_F(WorkshopDesign, AFreeFieldKeepsTheLabelUnarrangedAndOutOfTheStack)
{
    TQzTextField* full = newField();
    TQzTextField* free = newField();
    auto* a = place<TDesignTextField>(full, 0, {0, 0, 60000, 30000});
    // This item is 20 x 8 mm and starts 5 mm in, so it is no full-width row. One such field is
    // enough to make the whole label count as unarranged, although the other fills it exactly.
    auto* b = place<TDesignTextField>(free, 0, {5000, 5000, 25000, 13000});
    EXPECT_FALSE(BrickFieldsArranged(box, label[0]));
    AutoArrange(box, label[0], false);
    // The stack consists of the full-width field alone, so its single row keeps the whole 30000.
    EXPECT_EQ(a->BoundsRectMu().Height(), 30000);
    EXPECT_EQ(b->BoundsRectMu().Width(), 20000) << "the free field stays where it is";
    // A label without data fields is not arranged either; a fixed text is no data field.
    place<TDesignFixedText>(newField(), 1, {0, 0, 60000, 30000});
    // The fixed text covers the whole label and would pass as a row by its bounds, so it is the
    // item's kind that decides.
    EXPECT_FALSE(BrickFieldsArranged(box, label[1]));
}

TEST_F(WorkshopDesign, DeleteListsTakeEachJobFieldOnceAndSplitDataFromFixed)
{
    TQzTextField* data = newField();
    TQzTextField* fixed = newField();
    auto* d0 = place<TDesignTextField>(data, 0, {0, 0, 60000, 15000});
    auto* d1 = place<TDesignTextField>(data, 1, {0, 0, 60000, 15000});
    auto* t0 = place<TDesignFixedText>(fixed, 0, {0, 15000, 60000, 30000});
    auto* t1 = place<TDesignFixedText>(fixed, 1, {0, 15000, 60000, 30000});
    // The first item met for a field stands for it: t1 and d1 share fields with t0 and d0 and are
    // dropped, as is the repeated t0. The order of the input is kept.
    const TDeleteLists lists = DeleteLists({t0, d0, t1, d1, t0});
    EXPECT_EQ(lists.Items, (TDesignBoxItemArray{t0, d0}));
    EXPECT_EQ(lists.DataFields, (TDesignBoxItemArray{d0}));
    EXPECT_EQ(lists.Others, (TDesignBoxItemArray{t0}));
    EXPECT_EQ(DeleteQuestion(1), QStringLiteral("Delete 1 item(s)?\r\nWARNING: This action cannot be undone"));
}

TEST(WorkshopLayers, FourKindsMoveTheFieldsAnyOtherIsRefused)
{
    TFieldSet list(nullptr);
    // Holds the fields, while the list above has plain pointers to them.
    std::vector<std::unique_ptr<TQzTextField>> owned;
    for (int i = 0; i < 3; ++i) {
        owned.push_back(std::make_unique<TQzTextField>(nullptr));
        list.FieldList.push_back(owned.back().get());
    }
    TQzBaseField* a = owned[0].get();
    TQzBaseField* c = owned[2].get();
    // The job's list holds the front-most field first.
    MoveFieldLayers(&list, {c}, 0);
    // From a, b, c, kind 0 brings c to the front: c, a, b.
    EXPECT_EQ(list.FieldList.front(), c);
    // Kind 3 sends it to the back again: a, b, c.
    MoveFieldLayers(&list, {c}, 3);
    EXPECT_EQ(list.FieldList.back(), c);
    // Kind 1 is one step towards the front: a, c, b.
    MoveFieldLayers(&list, {c}, 1);
    EXPECT_EQ(list.FieldList[1], c);
    // Kind 2 is one step towards the back: c, a, b.
    MoveFieldLayers(&list, {a}, 2);
    EXPECT_EQ(list.FieldList[1], a);
    try {
        MoveFieldLayers(&list, {a}, 4);
        // Reached when no exception came; FAIL records the failure and leaves the test.
        FAIL() << "kind 4 was accepted";
    } catch (const plat::Exception& e) {
        EXPECT_STREQ(e.what(), "Unknown layer request");
    }
    // The fields are destroyed before the list, being declared after it, so it is emptied first
    // and keeps no pointers to them.
    list.FieldList.clear();
}

TEST(WorkshopDivisions, SplitCodesGiveTheButtonsInOrder)
{
    // The first digit gives the columns and the second the rows. The last digit of a name is the
    // code's place counted through both lists: 20 makes no button but still uses up 3, so 21 gets
    // 4, and the one-label button before it shares that number.
    const std::vector<TSplitButtonSpec> b = SplitButtonSpecs(QStringLiteral("11,12,20"), QStringLiteral("21,99,22"));
    ASSERT_EQ(b.size(), 4u);
    EXPECT_EQ(b[0].Name, QStringLiteral("btnSplit111"));
    EXPECT_FALSE(b[0].Vertical);
    EXPECT_EQ(b[1].Name, QStringLiteral("btnSplit122"));
    EXPECT_EQ(b[1].Rows, 2);
    // 20 has a zero; the one-label button comes before 21; 99 ends the list.
    EXPECT_EQ(b[2].Name, QStringLiteral("btnSplit11V4"));
    EXPECT_TRUE(b[2].NoSplit && b[2].Vertical);
    EXPECT_EQ(b[2].Columns * b[2].Rows, 1);
    EXPECT_EQ(b[3].Name, QStringLiteral("btnSplit214"));
    EXPECT_EQ(b[3].Columns, 2);
    EXPECT_EQ(b[3].Rows, 1);
    // One digit, a zero and a letter are all passed over, and an empty second list adds no
    // one-label button of its own.
    EXPECT_TRUE(SplitButtonSpecs(QStringLiteral("1,10,x"), QString()).empty());
}

TEST(WorkshopDivisions, DivisionsBelowOneMillimetreAreRefusedInMillimetres)
{
    // 2500 over three columns is 833 micrometres, shown as 0.83mm. The two flags say whether the
    // columns and the rows change.
    EXPECT_EQ(SplitSizeRefusal(2500, 50000, 3, 1, true, true),
              QStringLiteral("New width (0.83mm) is smaller than the minimum (1.00mm)"));
    EXPECT_TRUE(SplitSizeRefusal(4000, 50000, 3, 1, true, true).isEmpty());
    // Only the rows change: the width is not checked.
    EXPECT_TRUE(SplitSizeRefusal(2500, 50000, 3, 1, false, true).isEmpty());
    EXPECT_EQ(SplitSizeRefusal(50000, 2000, 1, 3, true, true),
              QStringLiteral("New height (0.67mm) is smaller than the minimum (1.00mm)"));
    EXPECT_FALSE(SplitSizeRefusal(50000, 50000, 0, 1, true, true).isEmpty()) << "no division by zero";
}

TEST(WorkshopDivisions, ResetRuleAsksOnlyWhenTheFieldsAreLaidOutFreely)
{
    // Fields that are not arranged lead to a question, worded by whether the division changed.
    // Arranged fields are never asked about: of these cases only the one with changed columns
    // resets them.
    struct Case {
        bool columns, changed, arranged;
        TSplitReset rule;
    } cases[] = {
        {true, true, true, TSplitReset::Yes},        {false, true, true, TSplitReset::No},
        {true, true, false, TSplitReset::AskChange}, {false, true, false, TSplitReset::AskChange},
        {false, false, true, TSplitReset::No},       {false, false, false, TSplitReset::AskReset},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitResetRule(c.columns, c.changed, c.arranged), c.rule) << c.columns << c.changed << c.arranged;
    // The numbers are the old columns and rows, then the new ones. The plain reset question below
    // has no change to tell and prints one pair.
    EXPECT_EQ(SplitResetQuestion(TSplitReset::AskChange, 2, 1, 3, 1),
              QStringLiteral("Do you want to reset the positions of existing data fields when changing from 2x1 to "
                             "3x1 ?"));
    EXPECT_EQ(SplitResetQuestion(TSplitReset::AskReset, 1, 2, 1, 2),
              QStringLiteral("Do you want to reset the 1 x 2 position of data fields ?"));
}

TEST(WorkshopConversion, QuestionsAndMenuEntries)
{
    // The arguments are the count, whether barcodes are converted, and the target, where 0 means
    // text. The count also picks the singular or plural.
    EXPECT_EQ(ConvertQuestion(1, true, 0), QStringLiteral("Convert 1 barcode to Text?"));
    EXPECT_EQ(ConvertQuestion(2, true, 6), QString::fromUtf8("Convert 2 barcodes to QR Code®?"));
    EXPECT_EQ(ConvertQuestion(1, false, 1), QStringLiteral("Convert 1 text field to Code 128?"));
    EXPECT_EQ(ConvertQuestion(3, false, 7), QStringLiteral("Convert 3 text fields to Datamatrix?"));
    const std::vector<TBarCodeMenuEntry> menu = BarCodeMenuEntries();
    // The entries run from 0 to 7 and carry that number at the end of their names. SymbologyName
    // knows more than the menu offers, as 9 shows.
    ASSERT_EQ(menu.size(), 8u);
    EXPECT_EQ(menu.front().Name, QStringLiteral("mnuTBarCodeAdd0"));
    EXPECT_EQ(menu.front().Caption, QStringLiteral("Text…"));
    EXPECT_EQ(menu.back().Name, QStringLiteral("mnuTBarCodeDataMatrixAdd7"));
    EXPECT_EQ(SymbologyName(9), QStringLiteral("GS1 Code 128"));
}

TEST(WorkshopDimensions, InchesBecomeWholeMicrometres)
{
    // Half an inch is 12.7 mm, so exactly 12700 micrometres.
    EXPECT_EQ(ShownToMu(0.5, unitInch), 12700);
    EXPECT_EQ(ShownToMu(12.5, unitMM), 12500);
}

} // namespace
