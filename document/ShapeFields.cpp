/*
 * Loads, saves and draws the shape fields. Printing runs from the base class: Print hands the
 * field's pen and brush to the canvas and calls the virtual DrawShape, whose bodies come from one
 * macro that fills a request with the shape's own values and passes it to the field painter. Each
 * WriteJson and ReadJson calls the base class first and then handles its own keys, so base values
 * are in place before a shape adds to or overrides them. The property tables stay empty here,
 * which leaves the JSON as the place where these values are kept.
 */
#include "document/ShapeFields.h"

#include "document/FieldJson.h"
#include "document/FieldPainter.h"
#include "foundation/PrnRec.h"
#include "foundation/Utils.h"
#include "platform/gdi/ColorNames.h"
#include "platform/rtl/Rtl.h"

using fieldjson::NameIndex;
using fieldjson::ToInt;

namespace {

// The position in each list is the enum value, since names are written from the enum and read back
// as an index. "adDown" is entry 2 and adDown is 2, so a reordering on one side must be made on
// the other.
const std::initializer_list<const char*> kDirections{"adUp", "adRight", "adDown", "adLeft"};
const std::initializer_list<const char*> kDividerOrientations{"doHorz", "doVert"};
const std::initializer_list<const char*> kLineDiagonals{"ldTopLeftBottomRight", "ldTopRightBottomLeft"};

// A number member (or integer text); false when absent or not convertible.
bool intMember(const plat::JsonObject& json, const char* key, int& out)
{
    // An absent key leaves out untouched, which lets callers pass a member directly and keep its
    // present value.
    const plat::JsonValue* v = json.find(QString::fromLatin1(key));
    return v && ToInt(*v, out);
}

// There are 25400 mu to the inch: at 96 pixels per inch 1000 mu gives 3.78, so 4 pixels. The
// product is formed in double, so a large width cannot overflow an integer on the way.
int screenPixels(int32_t mu) { return int(plat::RoundHalfEven(double(mu) * ScreenPixelsPerInch() / 25400.0)); }

// 2500 mu is 2.5 mm before the size factor is applied.
double mmOf(int32_t mu) { return mu / 1000.0 * FieldSizeFactor(); }

} // namespace

// ---- base

PLAT_DEFINE_CLASS(TQzBaseShapeField)

void TQzBaseShapeField::declareProperties(plat::PropertyTable<TQzBaseShapeField>&) {}

TQzBaseShapeField::TQzBaseShapeField(plat::Component* AOwner) : TQzBaseField(AOwner)
{
    // The pen starts 1 pixel wide while FPenWidthMu starts at 0; the two correspond only once
    // SetPenWidthMu has stored a different value.
    FPen = plat::Pen{plat::clBlack, 1, plat::psSolid, plat::pmCopy};
    FBrush = plat::Brush{plat::clWhite, plat::bsSolid};
}

void TQzBaseShapeField::SetPenWidthMu(int32_t v)
{
    // An equal value returns before the pen is touched, so a pixel width that came from SetPen or
    // from the "width" key survives.
    if (v == FPenWidthMu)
        return;
    FPenWidthMu = v;
    FPen.Width = screenPixels(v);
}

void TQzBaseShapeField::WriteJson(plat::JsonObject& json) const
{
    TQzBaseField::WriteJson(json);
    fieldjson::WriteBrush(json, FBrush);
    // The mu width goes along because the pen holds whole pixels and the rounding cannot be
    // undone: at 96 pixels per inch both 1000 and 1050 mu are 4 pixels.
    fieldjson::WritePen(json, FPen, FPenWidthMu);
}

void TQzBaseShapeField::ReadJson(const plat::JsonObject& json)
{
    TQzBaseField::ReadJson(json);
    if (const plat::JsonObject* b = json.getObject(QStringLiteral("brush"))) {
        // The colour changes only when its key is there, unlike the style below. Going through
        // uint32_t keeps the bits of a colour stored as a negative number.
        if (const plat::JsonValue* c = b->find(QStringLiteral("color")))
            FBrush.BrushColor = plat::Color(uint32_t(c->toInt()));
        // A brush object without a style sets style 0 instead of keeping the earlier one; without
        // a brush object nothing changes.
        int style = 0;
        if (const plat::JsonValue* s = b->find(QStringLiteral("style")))
            fieldjson::IntText(*s, style);
        // Out-of-range numbers move to the nearest end: 99 becomes bsDiagCross and -3 becomes 0.
        // The text field differs, as it ignores such a style.
        FBrush.Style = plat::BrushStyle(std::clamp(style, 0, int(plat::bsDiagCross)));
    }
    if (const plat::JsonObject* p = json.getObject(QStringLiteral("pen"))) {
        if (const plat::JsonValue* c = p->find(QStringLiteral("color")))
            FPen.PenColor = plat::Color(uint32_t(c->toInt()));
        int style = 0;
        if (const plat::JsonValue* s = p->find(QStringLiteral("style")))
            fieldjson::IntText(*s, style);
        FPen.Style = plat::PenStyle(std::clamp(style, 0, int(plat::psAlternate)));
        // "widthMu" takes precedence over "width" when both are present, since it carries the
        // finer value.
        if (const plat::JsonValue* mu = p->find(QStringLiteral("widthMu"))) {
            int v = 1000;
            fieldjson::IntText(*mu, v);
            SetPenWidthMu(v); // an unchanged width leaves the pixel width alone
        } else {
            // Pixel width alone: FPenWidthMu keeps its value, and a missing "width" gives 1 pixel.
            int w = 1;
            if (const plat::JsonValue* wv = p->find(QStringLiteral("width")))
                fieldjson::IntText(*wv, w);
            FPen.Width = w;
        }
    }
}

int TQzBaseShapeField::Print()
{
    TPrnRec& pr = PrnRec();
    // Returns 0 here as well as after drawing, so the result does not tell whether anything was
    // drawn.
    if (!pr.Canvas)
        return 0;
    pr.Canvas->pen = FPen;
    pr.Canvas->brush = FBrush;
    DrawShape(*pr.Canvas, DevRect());
    return 0;
}

// ---- the shapes

namespace {

// Fills the part of the request common to all shapes. Pen and brush come from the field and not
// from the canvas, so DrawShape does not depend on Print having set them there.
TShapeItemRequest requestFor(const TQzBaseShapeField& f, TShapeItemRequest::Kind kind, const plat::Rect& r)
{
    TShapeItemRequest q;
    q.kind = kind;
    q.Pen = f.Pen();
    q.Brush = f.Brush();
    // Values converted by mmOf already include this same factor; ratios, counts and flags go into
    // the request unscaled.
    q.Factor = FieldSizeFactor();
    q.Angle = f.Rotation();
    q.DeviceRect = r;
    return q;
}

} // namespace

// Generates the class definition, an empty property table and DrawShape. The trailing arguments
// are statements run inside DrawShape, where q and the shape's members are in scope; a shape
// without values of its own passes (void)0 as a statement that does nothing. They run at each
// draw, so a changed member shows at the next one.
#define QV_DEFINE_SHAPE(Class, kindValue, ...)                                                  \
    PLAT_DEFINE_CLASS(Class)                                                                    \
    void Class::declareProperties(plat::PropertyTable<Class>&) {}                               \
    bool Class::DrawShape(plat::Canvas& canvas, const plat::Rect& deviceRect)                   \
    {                                                                                           \
        TShapeItemRequest q = requestFor(*this, TShapeItemRequest::kindValue, deviceRect);      \
        __VA_ARGS__;                                                                            \
        return FieldPainter().DrawShape(*this, q, canvas);                                      \
    }

QV_DEFINE_SHAPE(TQzRectangleField, Rectangle, q.RoundnessMm = mmOf(CornerRadiusMu))
QV_DEFINE_SHAPE(TQzEllipseField, Ellipse, (void)0)
QV_DEFINE_SHAPE(TQzTriangleField, Triangle, (void)0)
QV_DEFINE_SHAPE(TQzPolygonField, Polygon, q.Sides = Sides; q.Stretch = StretchToBorder)
QV_DEFINE_SHAPE(TQzArrowField, Arrow, q.StemRatio = StemRatio; q.HeadRatio = HeadRatio; q.Direction = Direction)
QV_DEFINE_SHAPE(TQzStarField, Star, q.Points = Points; q.Delta = FDelta)
QV_DEFINE_SHAPE(TQzDividerField, Divider, q.Colour = Colour(); q.WidthMm = mmOf(DividerWidthMu);
                q.Orientation = Orientation)
QV_DEFINE_SHAPE(TQzLineFieldEx, Line, q.WidthMm = mmOf(LinePenWidthMu); q.Orientation = Orientation)
QV_DEFINE_SHAPE(TQzGridField, Grid, q.Columns = Columns; q.Rows = Rows)
QV_DEFINE_SHAPE(TQzThunderboltField, Thunderbolt, q.ShowPointer = ShowPointer)
QV_DEFINE_SHAPE(TQzElectricGroundField, ElectricGround, q.FourBars = FourBars)
QV_DEFINE_SHAPE(TQzTextBox, TextBox, q.Text = Text)

#undef QV_DEFINE_SHAPE

TQzRectangleField::TQzRectangleField(plat::Component* AOwner) : TQzBaseShapeField(AOwner) {}
TQzEllipseField::TQzEllipseField(plat::Component* AOwner) : TQzBaseShapeField(AOwner) {}
TQzTriangleField::TQzTriangleField(plat::Component* AOwner) : TQzBaseShapeField(AOwner) {}
TQzPolygonField::TQzPolygonField(plat::Component* AOwner) : TQzBaseShapeField(AOwner) {}
TQzArrowField::TQzArrowField(plat::Component* AOwner) : TQzBaseShapeField(AOwner) {}
TQzStarField::TQzStarField(plat::Component* AOwner) : TQzBaseShapeField(AOwner) {}
TQzDividerField::TQzDividerField(plat::Component* AOwner) : TQzBaseShapeField(AOwner) {}
TQzLineFieldEx::TQzLineFieldEx(plat::Component* AOwner) : TQzBaseShapeField(AOwner) {}
TQzGridField::TQzGridField(plat::Component* AOwner) : TQzBaseShapeField(AOwner) {}
TQzThunderboltField::TQzThunderboltField(plat::Component* AOwner) : TQzBaseShapeField(AOwner) {}
TQzElectricGroundField::TQzElectricGroundField(plat::Component* AOwner) : TQzBaseShapeField(AOwner) {}
TQzTextBox::TQzTextBox(plat::Component* AOwner) : TQzBaseShapeField(AOwner) {}

void TQzRectangleField::WriteJson(plat::JsonObject& json) const
{
    TQzBaseShapeField::WriteJson(json);
    json.add(QStringLiteral("cornerRadiusMu"), int(CornerRadiusMu));
}

void TQzRectangleField::ReadJson(const plat::JsonObject& json)
{
    TQzBaseShapeField::ReadJson(json);
    int v = 0;
    if (intMember(json, "cornerRadiusMu", v))
        CornerRadiusMu = v;
}

void TQzPolygonField::WriteJson(plat::JsonObject& json) const
{
    TQzBaseShapeField::WriteJson(json);
    json.add(QStringLiteral("sides"), Sides);
}

void TQzPolygonField::ReadJson(const plat::JsonObject& json)
{
    TQzBaseShapeField::ReadJson(json);
    // The result is ignored on purpose of the default: without the key a new field stays at 5
    // sides.
    intMember(json, "sides", Sides);
}

void TQzArrowField::WriteJson(plat::JsonObject& json) const
{
    TQzBaseShapeField::WriteJson(json);
    json.add(QStringLiteral("headRatio"), HeadRatio);
    json.add(QStringLiteral("stemRatio"), StemRatio);
    json.add(QStringLiteral("direction"), fieldjson::Name(Direction, kDirections));
}

void TQzArrowField::ReadJson(const plat::JsonObject& json)
{
    TQzBaseShapeField::ReadJson(json);
    // Stem and direction count only together with the head.
    if (!intMember(json, "headRatio", HeadRatio))
        return;
    intMember(json, "stemRatio", StemRatio);
    int d = 0;
    // d is used only after a match, so an absent direction leaves the arrow as it was.
    if (NameIndex(json.find(QStringLiteral("direction")), kDirections, d))
        Direction = TArrowDirection(d);
}

void TQzStarField::SetDelta(int v) { FDelta = v > 100 ? 100 : (v <= 0 ? 1 : v); }

void TQzStarField::WriteJson(plat::JsonObject& json) const
{
    TQzBaseShapeField::WriteJson(json);
    json.add(QStringLiteral("starPoints"), Points);
    json.add(QStringLiteral("starDelta"), FDelta);
}

void TQzStarField::ReadJson(const plat::JsonObject& json)
{
    TQzBaseShapeField::ReadJson(json);
    // The delta counts only together with the points: a "starDelta" without a usable "starPoints"
    // is not read.
    if (!intMember(json, "starPoints", Points))
        return;
    int d = 0;
    // Goes through SetDelta so that loaded values obey its limits: 0 loads as 1 and 250 as 100.
    if (intMember(json, "starDelta", d))
        SetDelta(d);
}

void TQzDividerField::SetColour(plat::Color c)
{
    // The divider has no colour member of its own. It changes a copy of the base brush and puts it
    // back, which leaves the brush style as it was.
    plat::Brush b = Brush();
    b.BrushColor = c;
    SetBrush(b);
}

void TQzDividerField::WriteJson(plat::JsonObject& json) const
{
    TQzBaseShapeField::WriteJson(json);
    json.add(QStringLiteral("orientation"), fieldjson::Name(Orientation, kDividerOrientations));
    // The same colour is also in the "brush" object written by the base class, there as part of
    // the brush and here as text.
    json.add(QStringLiteral("color"), plat::ColorToText(Colour()));
    json.add(QStringLiteral("dividerWidthMu"), int(DividerWidthMu));
}

void TQzDividerField::ReadJson(const plat::JsonObject& json)
{
    TQzBaseShapeField::ReadJson(json);
    int o = 0;
    if (NameIndex(json.find(QStringLiteral("orientation")), kDividerOrientations, o))
        Orientation = TDividerOrientation(o);
    // Read after the base class has taken the brush, so this colour wins over the brush's. A value
    // that is not a string, or text that is no colour, leaves the brush colour standing.
    if (const plat::JsonValue* c = json.find(QStringLiteral("color")); c && c->isString()) {
        plat::Color colour = 0;
        if (plat::TryTextToColor(c->toString(), colour))
            SetColour(colour);
    }
    int w = 0;
    if (intMember(json, "dividerWidthMu", w))
        DividerWidthMu = w;
}

void TQzLineFieldEx::WriteJson(plat::JsonObject& json) const
{
    TQzBaseShapeField::WriteJson(json);
    // The line's own thickness sits at the top level under this key, apart from the base pen's
    // width inside the "pen" object.
    json.add(QStringLiteral("penWidthMu"), int(LinePenWidthMu));
    json.add(QStringLiteral("orientation"), fieldjson::Name(Orientation, kLineDiagonals));
}

void TQzLineFieldEx::ReadJson(const plat::JsonObject& json)
{
    TQzBaseShapeField::ReadJson(json);
    int w = 0;
    if (intMember(json, "penWidthMu", w))
        LinePenWidthMu = w;
    int o = 0;
    // The divider uses the same key with other names, so the list passed here decides which texts
    // count.
    if (NameIndex(json.find(QStringLiteral("orientation")), kLineDiagonals, o))
        Orientation = TLineDiagonal(o);
}

void TQzGridField::WriteJson(plat::JsonObject& json) const
{
    TQzBaseShapeField::WriteJson(json);
    json.add(QStringLiteral("rows"), Rows);
    json.add(QStringLiteral("columns"), Columns);
}

void TQzGridField::ReadJson(const plat::JsonObject& json)
{
    TQzBaseShapeField::ReadJson(json);
    // Rows and columns are read independently; one may be present without the other, unlike the
    // arrow's and star's values.
    intMember(json, "rows", Rows);
    intMember(json, "columns", Columns);
}

void TQzThunderboltField::WriteJson(plat::JsonObject& json) const
{
    TQzBaseShapeField::WriteJson(json);
    json.add(QStringLiteral("showPointer"), ShowPointer);
}

void TQzThunderboltField::ReadJson(const plat::JsonObject& json)
{
    TQzBaseShapeField::ReadJson(json);
    // Takes a JSON true or false; a number or a string leaves the flag unchanged.
    if (const plat::JsonValue* v = json.find(QStringLiteral("showPointer")); v && v->isBool())
        ShowPointer = v->toBool();
}

void TQzElectricGroundField::WriteJson(plat::JsonObject& json) const
{
    TQzBaseShapeField::WriteJson(json);
    json.add(QStringLiteral("fourBars"), FourBars);
}

void TQzElectricGroundField::ReadJson(const plat::JsonObject& json)
{
    TQzBaseShapeField::ReadJson(json);
    // The same strict rule as for the pointer flag: 1 or "true" in quotes does not count as a
    // boolean.
    if (const plat::JsonValue* v = json.find(QStringLiteral("fourBars")); v && v->isBool())
        FourBars = v->toBool();
}
