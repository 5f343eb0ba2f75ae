// Twin fields: items on different labels bound to one job field. The update
// operations change the selected item and its twins only; moves are written
// back to the field in whole micrometres and followed by every twin.
#include "designer/DesignBox.h"
#include "designer/DesignBoxShapes.h"
#include "designer/DesignBoxUnits.h"
#include "designitems/DesignBoxHelper.h"
#include "designitems/DesignItemsClasses.h"
#include "tests/designitems/JobDesignTestSupport.h"
#include "document/BarCodeField.h"
#include "document/DocumentClasses.h"
#include "document/GraphicField.h"
#include "document/ShapeFields.h"
#include "document/TextField.h"
#include "foundation/FoundationClasses.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Three labels: two data labels and the header label.
class TwinFields : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        RegisterJobDesignClasses();
    }
    void SetUp() override
    {
        // The labels start at 10, 80 and 150 mm and are 60 mm wide, so they do not overlap.
        // Indexes 0 and 1 are the data labels, 2 is the header.
        for (int i = 0; i < 3; ++i) {
            auto* l = new TDesignLabelBrick(&box);
            l->SetMuBounds(10000 + i * 70000, 20000, 60000, 40000);
            // The header is marked twice, by its data index and by its flag, and the two must
            // agree.
            l->SetDataIndex(i < 2 ? i : diHeader);
            l->SetisHeader(i == 2);
            box.Items().Append(l);
            label[i] = l;
        }
    }
    // An item bound to the field on label i, 5.013 mm into it.
    template <class Item>
    Item* place(TQzBaseField* field, int i)
    {
        // The item is bound to its field and its label before it gets its bounds. These are
        // absolute: on label 1 the left edge is 80000 + 5013 = 85013. The odd micrometres would
        // expose a detour through rounded millimetres.
        auto* item = new Item(&box);
        box.Items().Append(item);
        // The cast goes from the item's class to the field interface and is not checked, so place
        // works only for item classes that implement IFieldObject.
        auto* f = dynamic_cast<IFieldObject*>(item);
        f->SetBaseField(field);
        f->SetContainer(label[i]);
        SetItemMuBounds(item, label[i]->muPos().x + 5013, label[i]->muPos().y + 3007, 20011, 10009);
        return item;
    }
    TDesignBox box;
    TDesignLabelBrick* label[3] = {};
    // Owns the fields until the test ends. Each one is a separate heap object, so the pointers
    // handed out by field stay valid when the vector grows.
    std::vector<std::unique_ptr<TQzBaseField>> fields;
    template <class F>
    F* field()
    {
        fields.push_back(std::make_unique<F>(nullptr));
        return static_cast<F*>(fields.back().get());
    }
};

// Turns every operation into the same three steps: make the items, apply the change, read the
// value. The value is text, so numbers, flags and combinations of them can all be compared in one
// loop.
struct UpdateCase {
    const char* name;
    // Makes an item of the tested class bound to a field of its kind on label i
    // (the same field for the same `shared` pointer).
    std::function<TDesignBoxBaseItem*(TwinFields&, TQzBaseField*& shared, int i)> make;
    // Works on the selection in the box and returns the number of items it counts as changed.
    std::function<int32_t(TDesignBox&)> apply;
    std::function<QString(TDesignBoxBaseItem*)> value;
};

template <class Item, class Field>
std::function<TDesignBoxBaseItem*(TwinFields&, TQzBaseField*&, int)> maker(
    std::function<void(Item*)> setup = nullptr)
{
    // The field pointer is passed by reference: the first call finds null, creates the field and
    // leaves it in the caller's variable, and later calls with that variable bind to the same
    // field. The setup runs on every item, so all items of a case start alike.
    return [setup](TwinFields& t, TQzBaseField*& shared, int i) -> TDesignBoxBaseItem* {
        if (!shared)
            shared = t.template field<Field>();
        Item* item = t.template place<Item>(shared, i);
        if (setup)
            setup(item);
        return item;
    };
}

// Gives null for an item of another class, so a case may use it only with the class its maker
// creates. The same holds for the helper below.
auto text = [](TDesignBoxBaseItem* i) { return dynamic_cast<TDesignBoxItemBaseText*>(i); };
auto props = [](TDesignBoxBaseItem* i) { return dynamic_cast<TDesignBarCode*>(i)->Properties(); };

// The properties object depends on the barcode type, so a case that reads data matrix or QR
// properties has to set the type in its setup first.
void setType(TDesignBarCode* b, bcFontType t) { b->SetBarcodeType(t); }

} // namespace

// Each operation on one selected item: its twin takes the value; an item of
// the same class on another field and the header label's item for the same
// field keep theirs.
TEST_F(TwinFields, UpdateOperationsReachTwinsOnly)
{
    using Fixed = TDesignFixedText;
    using BC = TDesignBarCodeFixed;
    // Each operation must pass a value that differs from what a new item has, or the check for a
    // change in the loop below fails.
    const std::vector<UpdateCase> cases = {
        {"char spacing", maker<Fixed, TQzTextField>(), [](TDesignBox& b) { return TDesignBoxHelper::updateCharSpacing(b, 140); },
         [](TDesignBoxBaseItem* i) { return QString::number(text(i)->CharSpacing()); }},
        {"char width", maker<Fixed, TQzTextField>(), [](TDesignBox& b) { return TDesignBoxHelper::updateCharWidth(b, 70); },
         [](TDesignBoxBaseItem* i) { return QString::number(text(i)->CharWidth()); }},
        {"clip", maker<Fixed, TQzTextField>(), [](TDesignBox& b) { return TDesignBoxHelper::updateClipToRect(b, true); },
         [](TDesignBoxBaseItem* i) { return QString::number(text(i)->Clipped()); }},
        {"alignment", maker<Fixed, TQzTextField>(),
         [](TDesignBox& b) { return TDesignBoxHelper::updateTextAlignment(b, TAlignment::taRightJustify); },
         [](TDesignBoxBaseItem* i) { return QString::number(int(text(i)->Alignment())); }},
        {"layout", maker<Fixed, TQzTextField>(), [](TDesignBox& b) { return TDesignBoxHelper::updateTextLayout(b, tlBottom); },
         [](TDesignBoxBaseItem* i) { return QString::number(int(text(i)->Layout())); }},
        {"corner", maker<TDesignRectangleField, TQzRectangleField>(),
         [](TDesignBox& b) { return TDesignBoxHelper::updateCornerRadius(b, 2.5); },
         [](TDesignBoxBaseItem* i) { return QString::number(dynamic_cast<TDesignBoxItemRectangle*>(i)->RoundnessMm()); }},
        {"data matrix", maker<BC, TQzBarCodeField>([](BC* b) { setType(b, bcDataMatrix); }),
         [](TDesignBox& b) { return TDesignBoxHelper::updateDataMatrix(b, true, shape_Rectangle, false, TECC200Size(0)); },
         [](TDesignBoxBaseItem* i) { return QString::number(dynamic_cast<TDataMatrixProps*>(props(i))->Shape()); }},
        {"divider", maker<TDesignDividerField, TQzDividerField>(),
         [](TDesignBox& b) { return TDesignBoxHelper::updateDivider(b, 1500, TDesignOrientation::doVert, true); },
         [](TDesignBoxBaseItem* i) {
             // Width and orientation go into one text, so the twin has to match in both.
             auto* d = dynamic_cast<TDesignBoxItemDivider*>(i);
             return QStringLiteral("%1 %2").arg(d->DividerWidthMM()).arg(int(d->Orientation()));
         }},
        {"ground", maker<TDesignElectricalGroundField, TQzElectricGroundField>(),
         [](TDesignBox& b) { return TDesignBoxHelper::updateElectricalGround(b, true); },
         [](TDesignBoxBaseItem* i) { return QString::number(dynamic_cast<TDesignBoxItemGroundSymbol*>(i)->ShowFourthBar()); }},
        {"grid rows only", maker<TDesignGridField, TQzGridField>(),
         [](TDesignBox& b) { return TDesignBoxHelper::updateGrid(b, -1, 4); },
         [](TDesignBoxBaseItem* i) {
             // The call gives -1 for the columns and sets only the rows to 4. Both are read, so
             // the twin must also agree with its source in the part left alone.
             auto* g = dynamic_cast<TDesignBoxItemGrid*>(i);
             return QStringLiteral("%1x%2").arg(g->Columns()).arg(g->Rows());
         }},
        {"thunderbolt", maker<TDesignThunderboltField, TQzThunderboltField>(),
         [](TDesignBox& b) { return TDesignBoxHelper::updateThunderbolt(b, false); },
         [](TDesignBoxBaseItem* i) { return QString::number(dynamic_cast<TDesignBoxItemThunderbolt*>(i)->ShowPointer()); }},
        {"image", maker<TDesignGraphicFixed, TQzGraphicField>(),
         [](TDesignBox& b) { return TDesignBoxHelper::updateImage(b, true, true, true, true); },
         [](TDesignBoxBaseItem* i) {
             // Of the four flags passed, the result is judged by these two.
             auto* g = dynamic_cast<TDesignBoxItemBaseGraphic*>(i);
             return QStringLiteral("%1 %2").arg(g->Stretch()).arg(g->Centre());
         }},
        {"barcode", maker<BC, TQzBarCodeField>([](BC* b) { setType(b, bcCode128); }),
         [](TDesignBox& b) { return TDesignBoxHelper::updateBarCode(b, true, true, 5, clRed); },
         [](TDesignBoxBaseItem* i) {
             auto* p = props(i);
             return QStringLiteral("%1 %2 %3 %4").arg(p->TextBelow()).arg(p->WideText()).arg(p->QuietZone()).arg(p->BarCodeColour());
         }},
        {"barcode, colour unchanged", maker<BC, TQzBarCodeField>([](BC* b) { setType(b, bcCode128); }),
         [](TDesignBox& b) { return TDesignBoxHelper::updateBarCode(b, true, false, 10, clNone); },
         [](TDesignBoxBaseItem* i) {
             // clNone leaves the colour alone, so the difference from the earlier value has to
             // come from the text position.
             auto* p = props(i);
             return QStringLiteral("%1 %2").arg(p->TextBelow()).arg(p->BarCodeColour());
         }},
        {"pen", maker<TDesignRectangleField, TQzRectangleField>(),
         [](TDesignBox& b) { return TDesignBoxHelper::updatePen(b, nullptr, clRed, 500, TPenStyle::psDash); },
         [](TDesignBoxBaseItem* i) {
             const TDesignPen* p = ItemPen(i);
             return QStringLiteral("%1 %2 %3").arg(p->Color()).arg(p->Width()).arg(int(p->Style()));
         }},
        {"star", maker<TDesignStarField, TQzStarField>(), [](TDesignBox& b) { return TDesignBoxHelper::updateStar(b, 7, -1); },
         [](TDesignBoxBaseItem* i) { return QString::number(dynamic_cast<TDesignBoxItemStar*>(i)->Points()); }},
        {"legacy shape", maker<TDesignRectangleField, TQzShapeField>(),
         [](TDesignBox& b) { return TDesignBoxHelper::updateLegacyShapeType(b, true, 2, true, TColor(0x00FF0000)); },
         [](TDesignBoxBaseItem* i) { return QString::number(ItemBrush(i)->Color()); }},
        {"polygon", maker<TDesignPolygonField, TQzPolygonField>(),
         [](TDesignBox& b) { return TDesignBoxHelper::updatePolygon(b, 8, true, true); },
         [](TDesignBoxBaseItem* i) {
             // Both the number of sides and the stretching have to arrive at the twin.
             auto* p = dynamic_cast<TDesignBoxItemPolygon*>(i);
             return QStringLiteral("%1 %2").arg(p->sides()).arg(p->Stretch());
         }},
        {"qr", maker<BC, TQzBarCodeField>([](BC* b) { setType(b, bcCode2D); }),
         [](TDesignBox& b) { return TDesignBoxHelper::updateQRCode(b, ecoH); },
         [](TDesignBoxBaseItem* i) { return QString::number(dynamic_cast<TQRCodeProps*>(props(i))->ErrorCorrection()); }},
        {"arrow", maker<TDesignArrowField, TQzArrowField>(),
         [](TDesignBox& b) { return TDesignBoxHelper::updateArrow(b, 40, -1, TDesignDirection::adLeft, true); },
         [](TDesignBoxBaseItem* i) {
             // The stem ratio is passed as -1; head ratio and direction are what changes.
             auto* a = dynamic_cast<TDesignBoxItemArrow*>(i);
             return QStringLiteral("%1 %2 %3").arg(a->HeadRatio()).arg(a->StemRatio()).arg(int(a->Direction()));
         }},
    };
    // The box is not emptied between cases, so items of earlier cases are still there. Deselecting
    // them first keeps the operation, and its count of 1, to the new item.
    for (const UpdateCase& c : cases) {
        box.Items().DeselectAll();
        // Both start as null, which makes the maker create one field for the first three items and
        // a second one for the stranger.
        TQzBaseField* shared = nullptr;
        TQzBaseField* other = nullptr;
        TDesignBoxBaseItem* selected = c.make(*this, shared, 0);
        TDesignBoxBaseItem* twin = c.make(*this, shared, 1);
        TDesignBoxBaseItem* headerItem = c.make(*this, shared, 2);
        // Placed on the same label as the twin, so that the field is the only thing that sets it
        // apart.
        TDesignBoxBaseItem* stranger = c.make(*this, other, 1);
        // Read from the selected item alone, but it also serves for the header item and the
        // stranger, since all four were made the same way.
        const QString before = c.value(selected);
        selected->SetSelected(true);
        // Only the selected item is counted; the twin changes without raising the result to 2.
        EXPECT_EQ(c.apply(box), 1) << c.name;
        const QString after = c.value(selected);
        EXPECT_NE(after, before) << c.name << " " << after.toStdString();
        EXPECT_EQ(c.value(twin), after) << c.name;
        EXPECT_EQ(c.value(headerItem), before) << c.name << ": a header item is no twin";
        EXPECT_EQ(c.value(stranger), before) << c.name << ": another field's item is no twin";
    }
}

// The unchanged markers leave every value as it was.
TEST_F(TwinFields, MarkersChangeNothing)
{
    TQzRectangleField* shape = field<TQzRectangleField>();
    auto* a = place<TDesignRectangleField>(shape, 0);
    auto* b = place<TDesignRectangleField>(shape, 1);
    // Only the first item's pen is set here, so its twin still has a different pen when the update
    // starts.
    a->Pen().SetStyle(TPenStyle::psDot);
    a->Pen().SetColor(TColor(0x00008000));
    a->SetSelected(true);
    // No colour, no width and no style is given, yet the selected item still counts as 1 and its
    // pen is still passed on to the twin.
    EXPECT_EQ(TDesignBoxHelper::updatePen(box, nullptr, clNone, -1, TPenStyle::psUserStyle), 1);
    EXPECT_EQ(a->Pen().Style(), TPenStyle::psDot);
    EXPECT_EQ(a->Pen().Color(), TColor(0x00008000));
    EXPECT_EQ(b->Pen().Style(), TPenStyle::psDot); // the twin takes the source's pen whole
    // clDefault works as a second marker for an unchanged colour.
    EXPECT_EQ(TDesignBoxHelper::updatePen(box, nullptr, clDefault, -1, TPenStyle::psUserStyle), 1);
    EXPECT_EQ(a->Pen().Color(), TColor(0x00008000));

    // psUserStyle: the second selected item takes the first one's style.
    auto* c = place<TDesignRectangleField>(field<TQzRectangleField>(), 0);
    // Bound to a field of its own, so it is no twin of the first item and can only take the style
    // by being selected.
    c->Pen().SetStyle(TPenStyle::psDashDot);
    c->SetSelected(true);
    TDesignBoxHelper::updatePen(box, nullptr, clNone, -1, TPenStyle::psUserStyle);
    EXPECT_EQ(c->Pen().Style(), TPenStyle::psDot);

    // Nothing to change: no bracket opened, nothing counted.
    const int draws = box.DrawCount();
    // Two items are still selected, so the 0 comes from both switches being off, not from an empty
    // selection. The unchanged draw count shows that the box was not touched.
    EXPECT_EQ(TDesignBoxHelper::updateLegacyShapeType(box, false, 1, false, clRed), 0);
    EXPECT_EQ(box.DrawCount(), draws);
}

TEST_F(TwinFields, TheTwinTest)
{
    // All five items share this field, so each pair below is decided by label, header or class and
    // not by the field.
    TQzTextField* shared = field<TQzTextField>();
    auto* a = place<TDesignFixedText>(shared, 0);
    auto* sameLabel = place<TDesignFixedText>(shared, 0);
    auto* b = place<TDesignFixedText>(shared, 1);
    auto* header = place<TDesignFixedText>(shared, 2);
    // Same field and a data label, but another item class: that alone rules it out as a twin.
    auto* otherClass = place<TDesignTextField>(shared, 1);
    EXPECT_TRUE(IsTwinField(a, b, false));
    EXPECT_FALSE(IsTwinField(a, sameLabel, false));
    // The third argument lets an item on the same label count as a twin; without it, twins must be
    // on different labels.
    EXPECT_TRUE(IsTwinField(a, sameLabel, true));
    EXPECT_FALSE(IsTwinField(a, header, false));
    EXPECT_FALSE(IsTwinField(a, otherClass, false));
    // The item itself is not in its own result, nor are the item on its own label, the header's
    // item and the one of another class.
    EXPECT_EQ(TDesignBoxHelper::GetTwinItems(box, a), (TDesignBoxItemArray{b}));
    EXPECT_EQ(TDesignBoxHelper::GetTwins(box, a)->Count(), 1);
    // The search passes over the header's item at 0 and the one on the same label at 1, so it
    // applies the strict test and finds position 2.
    EXPECT_EQ(TDesignBoxBaseItemListHelper::IndexOfTwin({header, sameLabel, b}, a), 2);
}

// A move of 1.5 mm reaches the field as exactly 1500 micrometres and every
// twin follows; the header label's item and the label's other items stay.
TEST_F(TwinFields, StoredGeometryMovesTwinsInWholeMicrometres)
{
    TQzTextField* shared = field<TQzTextField>();
    auto* a = place<TDesignFixedText>(shared, 0);
    auto* b = place<TDesignFixedText>(shared, 1);
    auto* header = place<TDesignFixedText>(shared, 2);
    // On the twin's label but with its own field, it shows that following a twin does not drag the
    // rest of that label along.
    auto* neighbour = place<TDesignFixedText>(field<TQzTextField>(), 1);
    // Gives the field its starting geometry. The field stores positions relative to the label:
    // 15013 - 10000 = 5013.
    TDesignBoxHelper::StoreItemGeometry(box, {a});
    ASSERT_EQ(shared->muLeft(), 5013);
    ASSERT_EQ(shared->muWidth(), 20011);
    // Taken after the first store, so any later difference is due to the second one.
    const TPoint headerAt = header->muPos(), neighbourAt = neighbour->muPos();

    // Expected in the field afterwards: left 5013 + 1500 = 6513 and width 20011 + 7 = 20018. The
    // extra 7 micrometres would be lost if the size were rounded to hundredths of a millimetre.
    SetItemMuBounds(a, a->muPos().x + 1500, a->muPos().y, a->WidthMu() + 7, a->HeightMu());
    a->SetSelected(true);
    b->SetSelected(true);
    // The second item is passed too but still has its old place. The first item in the list
    // decides, and its twin follows; storing the second one as well would put 5013 back into the
    // field.
    const std::vector<TQzBaseField*> written = TDesignBoxHelper::StoreItemGeometry(box, {a, b});
    EXPECT_EQ(written, (std::vector<TQzBaseField*>{shared})); // two twins: the field once
    EXPECT_EQ(shared->muLeft(), 6513);
    EXPECT_EQ(shared->muTop(), 3007);
    EXPECT_EQ(shared->muWidth(), 20018);
    EXPECT_TRUE(shared->Altered);
    // Measured from its own label: the twin now stands at 80000 + 6513 = 86513.
    EXPECT_EQ(b->muPos().x - label[1]->muPos().x, 6513);
    EXPECT_EQ(b->WidthMu(), 20018);
    // The header's item shares the field and still stays, so after a move it no longer matches the
    // field's position.
    EXPECT_EQ(header->muPos(), headerAt);
    EXPECT_EQ(neighbour->muPos(), neighbourAt);
}

TEST_F(TwinFields, FontDetailsFollowToTwins)
{
    TQzTextField* shared = field<TQzTextField>();
    auto* a = place<TDesignFixedText>(shared, 0);
    auto* b = place<TDesignFixedText>(shared, 1);
    // Set directly on one item, which leaves the twin unchanged until the call below copies the
    // details over.
    a->Font().SetSize(23);
    a->SetTextAutoSize(TDesignTextAutoSize::tasStretch);
    a->SetMaxString(QStringLiteral("WWW"));
    // Works on the list it is given, so nothing needs to be selected. The auto-size mode and the
    // longest string travel along with the font.
    TDesignBoxHelper::MatchQzFontDetails(box, {a});
    EXPECT_EQ(b->Font().Size(), 23);
    EXPECT_EQ(b->TextAutoSize(), TDesignTextAutoSize::tasStretch);
    EXPECT_EQ(b->GetMaxString(), QStringLiteral("WWW"));
}
