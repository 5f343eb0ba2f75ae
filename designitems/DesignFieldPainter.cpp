/*
 * Draws a job's text, barcode, picture and shape fields by copying their values onto short-lived
 * design items. The painter's methods share one path: create the item, apply the field's or
 * request's values in a fixed order, then hand it to render. InstallDesignFieldPainter registers
 * one shared painter object, and the job's drawing reaches these methods through it. A return of
 * false tells the caller that no item was drawn, which happens for a missing picture or an unknown
 * shape kind. ApplyFieldShapeStyle is exported and depends on no painter state.
 */
#include "designitems/DesignFieldPainter.h"

#include "barcodes/SymbolsClass.h"
#include "designer/DesignBoxLine.h"
#include "designer/DesignBoxPicture.h"
#include "designer/DesignBoxShapes.h"
#include "designer/DesignBoxText.h"
#include "designitems/Design_Ridurado_Barcodes.h"
#include "designitems/Design_Ridurado_Functions.h"
#include "designitems/Design_Ridurado_Items.h"
#include "document/BarCodeField.h"
#include "document/DocumentHooks.h"
#include "document/GraphicField.h"
#include "document/GraphicPool.h"
#include "document/ShapeFields.h"
#include "document/TextField.h"
#include "foundation/Features.h"
#include "platform/rtl/Rtl.h"

#include <cmath>
#include <memory>

namespace {

TRect designRect(const plat::Rect& r) { return TRect{r.Left, r.Top, r.Right, r.Bottom}; }

// Gives null when no job is current, so whatever takes the result has to cope without job info.
const TJobInfo* currentJobInfo()
{
    TJobAccess* job = DocumentHooks().CurrentJob();
    return job ? job->GetJobInfo() : nullptr;
}

TDesignTextCase designCase(TTextCase c)
{
    switch (c) {
    case ttcUpper: return TDesignTextCase::tcUpper;
    case ttcLower: return TDesignTextCase::tcLower;
    default: return TDesignTextCase::tcNone;
    }
}

// The item of a shape kind; the workshop's field items where the designers
// use them, the canvas's own line and text box.
std::unique_ptr<TDesignBoxBaseItem> shapeItem(TShapeItemRequest::Kind kind)
{
    // There is no default label, so a kind added to the request needs its own case here; until
    // then it falls through to the null below.
    switch (kind) {
    case TShapeItemRequest::Rectangle: return std::make_unique<TDesignRectangleField>(nullptr);
    case TShapeItemRequest::Ellipse: return std::make_unique<TDesignEllipseField>(nullptr);
    case TShapeItemRequest::Triangle: return std::make_unique<TDesignTriangleField>(nullptr);
    case TShapeItemRequest::Polygon: return std::make_unique<TDesignPolygonField>(nullptr);
    case TShapeItemRequest::Arrow: return std::make_unique<TDesignArrowField>(nullptr);
    case TShapeItemRequest::Star: return std::make_unique<TDesignStarField>(nullptr);
    case TShapeItemRequest::Divider: return std::make_unique<TDesignDividerField>(nullptr);
    case TShapeItemRequest::Line: return std::make_unique<TDesignBoxItemLine>(nullptr);
    case TShapeItemRequest::Grid: return std::make_unique<TDesignGridField>(nullptr);
    case TShapeItemRequest::Thunderbolt: return std::make_unique<TDesignThunderboltField>(nullptr);
    case TShapeItemRequest::ElectricGround: return std::make_unique<TDesignElectricalGroundField>(nullptr);
    case TShapeItemRequest::TextBox: return std::make_unique<TDesignBoxItemTextBox>(nullptr);
    }
    // DrawShape turns this null into a false result.
    return nullptr;
}

// The casts go to the canvas base classes, so a field item derived from one of them picks up its
// values too. The tests are independent, and request values that do not belong to the item's class
// are ignored.
void setOwnValues(TDesignBoxBaseItem& item, const TShapeItemRequest& q)
{
    if (auto* r = dynamic_cast<TDesignBoxItemRectangle*>(&item))
        r->SetRoundnessMm(q.RoundnessMm);
    if (auto* p = dynamic_cast<TDesignBoxItemPolygon*>(&item)) {
        p->Setsides(q.Sides);
        p->SetStretch(q.Stretch);
    }
    if (auto* a = dynamic_cast<TDesignBoxItemArrow*>(&item)) {
        a->SetStemRatio(q.StemRatio);
        a->SetHeadRatio(q.HeadRatio);
        // Converted by number, unlike the orientations below which are compared by name, so both
        // direction enumerations must keep the same values.
        a->SetDirection(TDesignDirection(q.Direction));
    }
    if (auto* s = dynamic_cast<TDesignBoxItemStar*>(&item)) {
        s->SetPoints(q.Points);
        s->SetDelta(q.Delta);
    }
    if (auto* d = dynamic_cast<TDesignBoxItemDivider*>(&item)) {
        d->SetColour(q.Colour);
        d->SetDividerWidthMM(q.WidthMm);
        // Any orientation other than doVert counts as horizontal.
        d->SetOrientation(q.Orientation == doVert ? TDesignOrientation::doVert : TDesignOrientation::doHorz);
    }
    if (auto* l = dynamic_cast<TDesignBoxItemLine*>(&item)) {
        l->SetPenWidthMM(q.WidthMm);
        l->SetAngle(q.Angle);
        l->SetOrientation(q.Orientation == ldTopRightBottomLeft ? TDesignLineOrientation::ldTopRightBottomLeft
                                                                : TDesignLineOrientation::ldTopLeftBottomRight);
    }
    if (auto* g = dynamic_cast<TDesignBoxItemGrid*>(&item)) {
        g->SetColumns(q.Columns);
        g->SetRows(q.Rows);
    }
    if (auto* t = dynamic_cast<TDesignBoxItemThunderbolt*>(&item))
        t->SetShowPointer(q.ShowPointer);
    if (auto* e = dynamic_cast<TDesignBoxItemGroundSymbol*>(&item))
        e->SetShowFourthBar(q.FourBars);
    if (auto* b = dynamic_cast<TDesignBoxItemTextBox*>(&item)) {
        b->SetJustification(TDesignTextJustification::jLeft);
        b->SetWordWrap(true);
        b->SetText(q.Text);
    }
}

void render(TDesignBoxBaseItem& item, plat::Canvas& canvas, const plat::Rect& r)
{
    // An item that is not sizable draws nothing, and the calling method still reports success.
    if (auto* s = dynamic_cast<TDesignBoxItemSizable*>(&item))
        s->RenderTo(canvas, designRect(r), 1.0);
}

} // namespace

void ApplyFieldShapeStyle(TDesignBoxBaseItem& item, const plat::Pen& pen, const plat::Brush& brush, double factor,
                          int angle)
{
    // At most the matching pointer is set; both stay null for an item such as a text box, which
    // then just takes the pen and brush it has.
    auto* shape = dynamic_cast<TDesignBoxItemFilledShape*>(&item);
    auto* line = dynamic_cast<TDesignBoxItemLine*>(&item);
    if (TDesignPen* p = ItemPen(&item)) {
        DesignPenFromField(pen, *p);
        // A patterned pen keeps its width at every zoom; a solid one keeps
        // whatever mark the item had.
        bool isStatic = shape ? shape->StaticPenWidth() : line && line->StaticPenWidth();
        // The static mark is set on the item as well as in the local flag, because the flag only
        // decides about the scaling below.
        if (pen.Style != plat::psSolid) {
            isStatic = true;
            if (shape)
                shape->SetStaticPenWidth(true);
            if (line)
                line->SetStaticPenWidth(true);
        }
        // Works on the width just copied from the field. A width of 3 at factor 2.5 gives 7.5 and
        // rounds to 8; at factor 0.1 it gives 0.3, rounds to 0 and is raised to 1 so the outline
        // stays visible.
        if (!isStatic)
            p->SetWidth(std::max(1, int(plat::RoundHalfEven(factor * p->Width()))));
    }
    if (TDesignBrush* b = ItemBrush(&item))
        DesignBrushFromField(brush, *b);
    // Lines are not turned here; setOwnValues gives them their angle.
    if (shape && shape->supportsRotation() != TDesignRotationType::drtNone)
        shape->SetAngle(angle);
}

// The request's size and text are applied after the field's settings, so the values worked out for
// printing win over those stored in the field.
bool TDesignFieldPainter::RenderTextItem(TQzTextField& field, const TTextItemRequest& q, plat::Canvas& canvas)
{
    std::unique_ptr<TDesignBoxItemBaseText> item;
    if (q.FixedItem) {
        auto fixed = std::make_unique<TDesignFixedText>(nullptr);
        fixed->Setusername(q.ItemUserName);
        item = std::move(fixed);
    } else {
        auto data = std::make_unique<TDesignTextField>(nullptr);
        data->Setusername(q.ItemUserName);
        item = std::move(data);
    }
    ApplyTextFieldToItem(item.get(), currentJobInfo(), &field);
    // This is a copy, so the changes below reach the item through SetFont.
    TDesignFont font = item->Font();
    font.SetSize(q.FontSize);
    // A symbol brings its own font name and style. This branch sets no text case, since in a
    // symbol font another letter is another glyph.
    if (q.Symbol) {
        font.SetName(q.Symbol->Name());
        // Starts empty and replaces the whole style, so bold or italic from the field's own font
        // does not carry over to the symbol.
        TFontStyles styles;
        const TSymFontStyle s = q.Symbol->GetStyle();
        if (s.bold)
            styles.Include(TFontStyle::fsBold);
        if (s.italic)
            styles.Include(TFontStyle::fsItalic);
        if (s.underline)
            styles.Include(TFontStyle::fsUnderline);
        if (s.strikeOut)
            styles.Include(TFontStyle::fsStrikeOut);
        font.SetStyle(styles);
        item->SetFont(font);
        item->SetText(q.Text);
    } else {
        item->SetFont(font);
        item->SetText(q.Text);
        item->SetTextCase(designCase(field.TextCase()));
    }
    // Hints are prompts for the designer and have no place on a printed label.
    item->SetTextHint(QString());
    render(*item, canvas, q.DeviceRect);
    return true;
}

bool TDesignFieldPainter::RenderBarCode(TQzBarCodeField& field, plat::Canvas& canvas)
{
    std::unique_ptr<TDesignBarCode> item;
    // Keeps a typed view of the object after ownership moves into item, for attaching the text
    // callback further down.
    TDesignBarCodeField* dataItem = nullptr;
    if (field.UsesFixedItem()) {
        item = std::make_unique<TDesignBarCodeFixed>(nullptr);
    } else {
        auto data = std::make_unique<TDesignBarCodeField>(nullptr);
        dataItem = data.get();
        item = std::move(data);
    }
    // fromField takes no argument and works from the field set here, so this has to come first.
    item->SetBaseField(&field);
    int32_t id = field.ItemIdentity();
    item->SetID(id);
    item->SetBarcodeType(bcFontType(field.GetBarCodeType()));
    item->fromField();
    if (TBaseBarCodeProps* props = item->GetProperties()) {
        props->SetfeatureEnabled(HasFeature(swBarcode));
        props->SetfeatureGS1Enabled(true);
    }
    // The callbacks hold the field by reference. That is enough because the item is destroyed when
    // this method returns.
    item->SetOnGetBarCodeData([&field](TDesignBarCode*) { return field.GetBarCodeData(); });
    // A data barcode asks for its text through the callback, while a fixed one is given its text
    // up front.
    if (dataItem)
        dataItem->SetOnGetText([&field](TDesignBoxItemBaseText*, QString& text) { text = field.GetText(); });
    else
        item->SetText(field.FixedText());
    // The rectangle comes from the field itself, as this call has no request to carry one.
    render(*item, canvas, {field.PX1, field.PY1, field.PX2, field.PY2});
    return true;
}

bool TDesignFieldPainter::RenderGraphic(TQzGraphicField&, const TGraphicItemRequest& q, plat::Canvas& canvas)
{
    if (!q.Picture || q.Picture->Empty())
        return false;
    TDesignGraphicFixed item(nullptr);
    item.SetGraphic(q.Picture->Image());
    item.SetResizeRotated(true);
    item.SetAngle(q.Angle);
    item.SetStretch(q.Stretch);
    item.SetCentre(q.Centre);
    render(item, canvas, q.DeviceRect);
    return true;
}

bool TDesignFieldPainter::DrawShape(TQzBaseShapeField&, const TShapeItemRequest& q, plat::Canvas& canvas)
{
    std::unique_ptr<TDesignBoxBaseItem> item = shapeItem(q.kind);
    if (!item)
        return false;
    // The general style goes first, so the line and divider widths in millimetres are set after
    // the scaled pen width.
    ApplyFieldShapeStyle(*item, q.Pen, q.Brush, q.Factor, q.Angle);
    setOwnValues(*item, q);
    render(*item, canvas, q.DeviceRect);
    return true;
}

void InstallDesignFieldPainter()
{
    // Built on the first call and kept until the program ends, so the registered pointer stays
    // valid and repeated calls register the same object.
    static TDesignFieldPainter painter;
    SetFieldPainter(&painter);
}
