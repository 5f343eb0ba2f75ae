// The designer's property rules on a design of two data labels, each item
// bound to a job field with a twin on the other label: lengths in the
// window's unit, fill colour and style, rotation with PNG pictures, the
// character angle, arranging, and the colour swatch.
#include "designer/DesignBox.h"
#include "designer/DesignBoxPicture.h"
#include "designer/DesignBoxShapes.h"
#include "designer/DesignBoxUnits.h"
#include "designitems/DesignBoxHelper.h"
#include "designitems/DesignItemsClasses.h"
#include "designitems/Design_Ridurado_Items.h"
#include "document/DocumentClasses.h"
#include "document/GraphicField.h"
#include "document/ShapeFields.h"
#include "document/TextField.h"
#include "foundation/FoundationClasses.h"
#include "workshop/model/WorkshopProperties.h"
#include "workshop/model/WorkshopSwatch.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Exercises the property changes on real design items and checks that they reach three places: the
// selected item, its job field and the twin on the other label. A test makes a field by placing
// its first item, places a twin by passing the same field pointer again, selects one item and
// calls a workshop function on the box. These functions take their targets from the selection or
// from a label, so selecting has to come before the call. The remaining tests need no design and
// check lengths, style names and the colour swatch on plain values.
class WorkshopProperties : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        registerFoundationClasses();
        registerDocumentClasses();
        registerDesignItemsClasses();
        // The screen resolution is global state, so it is set to a fixed number and does not
        // depend on the machine.
        SetScreenPixelsPerInch(96);
    }
    void SetUp() override
    {
        for (int i = 0; i < 2; ++i) {
            auto* l = new TDesignLabelBrick(&box);
            // Label 1 starts at 80000, with a 10 mm gap after label 0.
            l->SetMuBounds(10000 + i * 70000, 20000, 60000, 30000);
            l->SetDataIndex(i);
            box.Items().Append(l);
            label[i] = l;
        }
    }
    // An item on label i bound to field (made on first use).
    template <class Item, class Field>
    Item* place(Field*& field, int i, int32_t top = 3000)
    {
        // field is a reference to the caller's pointer. If it is null, a field is made and written
        // back, so a second call with the same variable binds another item to the same field and
        // makes it a twin.
        if (!field) {
            fields.push_back(std::make_unique<Field>(nullptr));
            field = static_cast<Field*>(fields.back().get());
        }
        auto* item = new Item(&box);
        box.Items().Append(item);
        // The item class has to implement IFieldObject, or the cast gives null.
        auto* f = dynamic_cast<IFieldObject*>(item);
        f->SetBaseField(field);
        f->SetContainer(label[i]);
        // The item starts 5 mm in from the label's left edge and is 20 x 8 mm; top is measured
        // from the label's top.
        SetItemMuBounds(item, label[i]->muPos().x + 5000, label[i]->muPos().y + top, 20000, 8000);
        item->SetOptions(TItemOptions{TItemOption::canSelect, TItemOption::canSize, TItemOption::canMove});
        return item;
    }
    void selectOnly(TDesignBoxBaseItem* item)
    {
        // The workshop functions act on what is selected, so an earlier selection must not stay.
        box.Items().DeselectAll();
        item->SetSelected(true);
    }
    TDesignBox box;
    TDesignLabelBrick* label[2] = {};
    std::vector<std::unique_ptr<TQzBaseField>> fields;
};

TEST(WorkshopLengths, MillimetresAndInchesAsTheEditsShowThem)
{
    const workshop::TLengthEditSpec mm = workshop::LengthEditSpec(unitMM);
    EXPECT_DOUBLE_EQ(mm.Step, 0.25);
    EXPECT_DOUBLE_EQ(mm.Minimum, 0.25);
    EXPECT_EQ(mm.Decimals, 2);
    EXPECT_EQ(mm.UnitText, QStringLiteral("mm"));
    const workshop::TLengthEditSpec in = workshop::LengthEditSpec(unitInch);
    // The inch step is 0.1 mm expressed in inches, not a round number of inches, hence the
    // tolerance in the comparison.
    EXPECT_NEAR(in.Step, 0.1 / 25.4, 1e-12);
    EXPECT_EQ(in.Decimals, 3);
    EXPECT_EQ(in.UnitText, QStringLiteral("in"));
    // The grid has its own spec: no decimals in millimetres, and in inches a step worth 0.5 mm.
    EXPECT_EQ(workshop::GridSizeEditSpec(unitMM).Decimals, 0);
    EXPECT_NEAR(workshop::GridSizeEditSpec(unitInch).Step, 0.5 / 25.4, 1e-12);

    struct Case {
        double mm;
        TDesignMeasurementUnit unit;
        const char* shown;
    } cases[] = {{25.4, unitInch, "1.000"}, {workshop::MinimumItemSizeMM, unitInch, "0.010"},
                 {2.54, unitInch, "0.100"}, {25.4, unitMM, "25.400"}};
    for (const Case& c : cases)
        EXPECT_EQ(QString::number(workshop::ShownLength(c.mm, c.unit), 'f', 3), QLatin1String(c.shown)) << c.mm;
    // Typed values become whole micrometres, truncated toward zero.
    EXPECT_EQ(workshop::ShownToMu(1.0, unitInch), 25400);
    // 0.0019 mm is 1.9 micrometres and gives 1. The negative value gives -1, where rounding down
    // would give -2.
    EXPECT_EQ(workshop::ShownToMu(0.0019, unitMM), 1);
    EXPECT_EQ(workshop::ShownToMu(-0.0019, unitMM), -1);
    // 1e12 mm does not fit into 32 bits and is held at the largest value instead of wrapping
    // round.
    EXPECT_EQ(workshop::ShownToMu(1e12, unitMM), INT32_MAX);
}

TEST_F(WorkshopProperties, FillColourOnAClearTextBackgroundGivesTextOnlyOnItemFieldAndTwin)
{
    TQzTextField* field = nullptr;
    auto* text = place<TDesignFixedText>(field, 0);
    auto* twin = place<TDesignFixedText>(field, 1);
    // The test rests on a clear background; a different default would make the checks below
    // meaningless, so it stops here.
    ASSERT_EQ(text->TextBackgroundStyle(), TTextBackgroundStyle::tbsClear);
    const TBrushStyle styleBefore = text->Brush().Style();
    selectOnly(text);
    const workshop::TFillChange r = workshop::SetBrushColour(box, nullptr, plat::RGB(255, 0, 0));
    // Counts the selected items that changed. The twin changes too but is not counted.
    EXPECT_EQ(r.Changed, 1);
    EXPECT_TRUE(r.BackgroundWasClear);
    EXPECT_FALSE(r.BrushWasClear) << "a text keeps its brush style";
    EXPECT_EQ(text->Brush().Style(), styleBefore);
    // The twin was not selected, so it can have got the style and colour only by way of the shared
    // field.
    for (auto* t : {text, twin}) {
        EXPECT_EQ(t->TextBackgroundStyle(), TTextBackgroundStyle::tbsTextOnly);
        EXPECT_EQ(t->Brush().Color(), plat::RGB(255, 0, 0));
    }
    EXPECT_EQ(field->BackgroundType(), TTextBackgroundStyle::tbsTextOnly);
    EXPECT_FALSE(field->bgTransparent());
}

TEST_F(WorkshopProperties, ClearThenSolidGivesTheFillColourBackOnItemAndTwin)
{
    TQzRectangleField* field = nullptr;
    auto* rect = place<TDesignRectangleField>(field, 0);
    auto* twin = place<TDesignRectangleField>(field, 1);
    selectOnly(rect);
    // Gives the shape a colour of its own, which the later change back to solid has to bring back.
    ASSERT_EQ(workshop::SetBrushColour(box, nullptr, plat::RGB(0, 128, 0)).Changed, 1);
    ASSERT_EQ(workshop::SetBrushStyle(box, TBrushStyle::bsClear), 1);
    EXPECT_EQ(twin->Brush().Style(), TBrushStyle::bsClear);
    // Something else paints the clear brush meanwhile.
    rect->Brush().SetColor(plat::clWhite);
    twin->Brush().SetColor(plat::clWhite);
    // The brushes are white by now, so the green expected below must come from a remembered fill
    // colour and not from the brush.
    ASSERT_EQ(workshop::SetBrushStyle(box, TBrushStyle::bsSolid), 1);
    for (auto* r : {rect, twin}) {
        EXPECT_EQ(r->Brush().Style(), TBrushStyle::bsSolid);
        EXPECT_EQ(r->Brush().Color(), plat::RGB(0, 128, 0));
    }
    // A colour on a clear shape makes it solid.
    workshop::SetBrushStyle(box, TBrushStyle::bsClear);
    // Choosing a colour for a clear shape would show nothing, so it also switches the style to
    // solid and reports that the brush was clear.
    const workshop::TFillChange r = workshop::SetBrushColour(box, nullptr, plat::RGB(0, 0, 255));
    EXPECT_TRUE(r.BrushWasClear);
    EXPECT_EQ(twin->Brush().Style(), TBrushStyle::bsSolid);
    EXPECT_EQ(twin->Brush().Color(), plat::RGB(0, 0, 255));
}

TEST(WorkshopFillStyles, TheEightNamesAndNothingElse)
{
    EXPECT_EQ(workshop::BrushStyleNames().size(), 8);
    TBrushStyle s = TBrushStyle::bsSolid;
    // The style is returned through the second argument and the result says whether the name was
    // known.
    EXPECT_TRUE(workshop::BrushStyleFromName(QStringLiteral("bsDiagCross"), s));
    EXPECT_EQ(s, TBrushStyle::bsDiagCross);
    EXPECT_EQ(workshop::BrushStyleDisplayName(TBrushStyle::bsClear), QStringLiteral("Transparent"));
    // The prefix and the case both count, so solid and BSSOLID are refused as well as the empty
    // name.
    for (const char* bad : {"bsImage", "", "solid", "BSSOLID"})
        EXPECT_FALSE(workshop::BrushStyleFromName(QLatin1String(bad), s)) << bad;
}

TEST_F(WorkshopProperties, ExcludingPngImagesTurnsTheTextOnly)
{
    QImage png(8, 8, QImage::Format_ARGB32);
    png.fill(Qt::red);
    // The two pictures get separate fields, so they count as two images and not as twins.
    TQzGraphicField* pictureField = nullptr;
    auto* a = place<TDesignGraphicFixed>(pictureField, 0);
    a->SetGraphic(png, QStringLiteral("png"));
    TQzGraphicField* otherField = nullptr;
    auto* b = place<TDesignGraphicFixed>(otherField, 0, 12000);
    b->SetGraphic(png, QStringLiteral("png"));
    TQzTextField* textField = nullptr;
    // The tops 3000, 12000 and 20000 with a height of 8000 keep the three items from overlapping
    // on the 30 mm label.
    auto* text = place<TDesignFixedText>(textField, 0, 20000);
    box.Items().DeselectAll();
    for (TDesignBoxBaseItem* i : std::initializer_list<TDesignBoxBaseItem*>{a, b, text})
        i->SetSelected(true);
    // Two of the three selected items are PNG pictures, so the set is mixed and AllPng is false.
    workshop::TRotationSet set = workshop::CollectRotation(box);
    EXPECT_EQ(set.PngCount, 2);
    EXPECT_FALSE(set.AllPng());
    // Changes the set in place; what remains is the text, which is then the one item turned.
    workshop::ExcludePngImages(set);
    ASSERT_EQ(set.Items.size(), 1u);
    workshop::ApplyRotation(box, set.Items, 90, true);
    EXPECT_EQ(text->Angle(), 90);
    EXPECT_EQ(textField->Rotation(), 90) << "the job field turns with its item";
    EXPECT_EQ(a->Angle(), 0);
    EXPECT_EQ(b->Angle(), 0);

    box.Items().DeselectAll();
    a->SetSelected(true);
    // With nothing but a PNG selected, there would be no item left to turn after excluding.
    EXPECT_TRUE(workshop::CollectRotation(box).AllPng());
}

TEST_F(WorkshopProperties, QuarterTurnsStopSizingADataFieldToItsLongestValueHalfTurnsDoNot)
{
    TQzTextField* field = nullptr;
    auto* item = place<TDesignTextField>(field, 0);
    auto* twin = place<TDesignTextField>(field, 1);
    struct Case {
        int angle;
        bool sizeToMax;
    } cases[] = {{180, true}, {0, true}, {90, false}, {270, false}};
    // The angle carries over from case to case, so 270 after 90 also shows that the angle is set
    // and not added. The size flag is switched on again each time because a quarter turn clears
    // it.
    for (const Case& c : cases) {
        item->SetSizeToMax(true);
        twin->SetSizeToMax(true);
        selectOnly(item);
        workshop::TRotationSet set = workshop::CollectRotation(box);
        // One item is selected, but the collected set already contains its twin.
        ASSERT_EQ(set.Items.size(), 2u) << "the twin turns too";
        workshop::ApplyRotation(box, set.Items, c.angle, true);
        EXPECT_EQ(item->Angle(), c.angle);
        EXPECT_EQ(twin->Angle(), c.angle);
        EXPECT_EQ(item->GetSizeToMax(), c.sizeToMax) << c.angle;
        EXPECT_EQ(twin->GetSizeToMax(), c.sizeToMax) << c.angle;
    }
}

TEST_F(WorkshopProperties, CharacterAngleReachesItemFieldAndTwin)
{
    TQzTextField* field = nullptr;
    auto* item = place<TDesignFixedText>(field, 0);
    auto* twin = place<TDesignFixedText>(field, 1);
    selectOnly(item);
    // The return value counts the selected item alone, though the twin and the field take the
    // angle too.
    EXPECT_EQ(workshop::SetCharRotation(box, 45), 1);
    EXPECT_EQ(item->CharAngle(), 45);
    EXPECT_EQ(twin->CharAngle(), 45);
    EXPECT_EQ(field->CharRotation(), 45);
}

TEST_F(WorkshopProperties, ThreeFieldsArrangedDownA30mmLabelGetRowsAt0And10And20mm)
{
    TQzTextField *f1 = nullptr, *f2 = nullptr, *f3 = nullptr;
    // Out of order on purpose: the layout follows their positions.
    auto* c = place<TDesignFixedText>(f3, 0, 21000);
    // The item for the first row is made second, so an arrangement by order of creation would put
    // it in the wrong place.
    auto* a = place<TDesignFixedText>(f1, 0, 1000);
    auto* b = place<TDesignFixedText>(f2, 0, 11000);
    auto* twinOfB = place<TDesignFixedText>(f2, 1, 2000);
    // The twin of b is not a candidate, since it lies on the other label.
    ASSERT_EQ(workshop::ArrangeCandidates(box, label[0], 0).size(), 3u);
    const std::vector<TQzBaseField*> changed = workshop::ArrangeItems(box, label[0], 0, true);
    EXPECT_EQ(changed.size(), 3u);
    const int32_t top = label[0]->muPos().y;
    int row = 0;
    // Sorted by their tops of 1000, 11000 and 21000, the items get rows of 30000 / 3 = 10000 over
    // the label's full width.
    for (auto* item : {a, b, c}) {
        EXPECT_EQ(item->muPos().y - top, row * 10000) << row;
        EXPECT_EQ(item->HeightMu(), 10000);
        EXPECT_EQ(item->WidthMu(), 60000);
        ++row;
    }
    // Fields keep their position relative to the label, so these values carry no label offset.
    EXPECT_EQ(f1->muTop(), 0);
    EXPECT_EQ(f2->muTop(), 10000);
    EXPECT_EQ(f3->muTop(), 20000);
    // The twin started at 2000 and lands in the second row because its field does, though label 1
    // itself was not arranged.
    EXPECT_EQ(twinOfB->muPos().y - label[1]->muPos().y, 10000) << "the twin follows its field";

    // Across: columns of the label's width.
    ASSERT_EQ(workshop::ArrangeCells({0, 0, 60000, 30000}, 4, false).back().Left, 45000);
    // The last argument chooses rows or columns. Four columns of 60000 are 15000 wide, so the last
    // starts at 45000; zero cells give an empty result.
    EXPECT_TRUE(workshop::ArrangeCells({0, 0, 60000, 30000}, 0, true).empty());
}

TEST(WorkshopSwatch, ShrinksItsLettersToFitAndDrawsNoneWhereThereIsNoRoom)
{
    // Far too large for a 32 px swatch, so letters can appear there only if the font is made
    // smaller.
    QFont big;
    big.setPointSize(72);
    // A button not yet laid out is 0 or a few pixels: no hang, no letters.
    EXPECT_TRUE(workshop::ColourSwatch(0, plat::clBlack, 0, big, true).isNull());
    // Sides this small still give an image of the size asked for, filled with the colour right
    // into the corner.
    for (int side : {1, 2, 3}) {
        const QImage tiny = workshop::ColourSwatch(side, plat::RGB(255, 0, 0), 1, big, true);
        ASSERT_EQ(tiny.width(), side);
        EXPECT_EQ(tiny.pixelColor(0, 0), QColor(255, 0, 0)) << side;
    }
    // A full swatch: frame, fill and the kind's letters.
    const QImage s = workshop::ColourSwatch(32, plat::RGB(0, 0, 255), 0, big, true);
    ASSERT_EQ(s.size(), QSize(32, 32));
    // Counts pixels of nearly pure blue inside the frame, leaving out 2 px on each side. White has
    // red 255 and is not counted, nor are the paler edges of smoothed letters.
    int letterPixels = 0;
    for (int y = 2; y < 30; ++y)
        for (int x = 2; x < 30; ++x)
            if (s.pixelColor(x, y).blue() > 200 && s.pixelColor(x, y).red() < 80)
                ++letterPixels;
    // The limit is low because the number of pixels in the letters depends on the font installed.
    EXPECT_GT(letterPixels, 10) << "kind 0 writes its letters in the colour";
    // This point lies near the top edge, just inside the frame, where the background shows. Blue
    // has no red in it, so 255 means the fill is not the colour itself.
    EXPECT_EQ(s.pixelColor(16, 3).red(), 255) << "behind a dark colour the text swatch is white";
    EXPECT_EQ(workshop::SwatchLetters(2), QStringLiteral("Fg"));
}

} // namespace
