/*
 * Draws picture, shape and line fields on the print canvas and exchanges their settings as
 * comma-separated property lines. Drawing starts in Print, which takes scale, canvas and limits
 * from the shared print record and, for pictures and lines, more from the field's job. The picture
 * field resolves a name, gets its own copy of the picture from a pool and hands it to the painter,
 * while the other two set pen and brush themselves. GetProperties and SetProperty are mirror
 * images: what one writes as text the other parses, passing names it does not know to the base
 * class.
 */
#include "document/GraphicField.h"

#include "document/CNTSet.h"
#include "document/FieldPainter.h"
#include "document/GraphicPool.h"
#include "document/JobSet.h"
#include "foundation/FieldDefs.h"
#include "foundation/PrnRec.h"
#include "platform/json/Json.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Rtl.h"

#include <cmath>
#include <numbers>

namespace {

// The spelling matters for reading back: boolValue and the Stretch branch of the picture field
// both look at the leading T.
QString boolText(bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); }

// Property-text Booleans: "True"/"False" as listed, also 1/0.
bool boolValue(const QString& text)
{
    // Only the first letter counts after trimming, so "True", "true" and " t" all give true. Text
    // that neither starts with T nor equals "1" is false, including empty text; there is no error
    // result.
    const QString t = text.trimmed();
    return t.startsWith(QLatin1Char('T'), Qt::CaseInsensitive) || t == QLatin1String("1");
}

// The value sits in part 3 of a property line. False means the text there is no integer, and
// callers then leave the property as it was.
bool intValue(const QString& AString, int32_t& v) { return plat::TryStrToInt(GetPropertyPart(AString, 3), v); }

// The prefix must already hold name, type and both commas: line("Scale,PT_INTEGER,", "100") gives
// "Scale,PT_INTEGER,100,NONE", from which SetProperty reads the 100 back.
QString line(const char* prefix, const QString& value)
{
    return QLatin1String(prefix) + value + QStringLiteral(",NONE");
}

// Ties go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4. Device sizes and line ends in
// this file are rounded here, so another rounding rule would shift them by a pixel.
int32_t roundDev(double v) { return int32_t(plat::RoundHalfEven(v)); }

} // namespace

// ---- picture field

PLAT_DEFINE_CLASS(TQzGraphicField)

void TQzGraphicField::declareProperties(plat::PropertyTable<TQzGraphicField>& p)
{
    // The def() values repeat the member initialisers of the class (100, false, true, false), so a
    // change to one side needs the same change on the other.
    p.integer("Scale", &TQzGraphicField::Scale, &TQzGraphicField::SetScale).def(100);
    p.boolean("Center", &TQzGraphicField::Center).def(false);
    p.boolean("Stretch", &TQzGraphicField::Stretch, &TQzGraphicField::SetStretch).def(true);
    p.boolean("Border", &TQzGraphicField::Border).def(false);
}

TQzGraphicField::TQzGraphicField(plat::Component* AOwner) : TQzBaseField(AOwner) {}

void TQzGraphicField::SetScale(int32_t v) { setMarked(FScale, v); }

void TQzGraphicField::SetStretch(bool v) { setMarked(FStretch, v); }

void TQzGraphicField::WriteJson(plat::JsonObject& json) const
{
    TQzBaseField::WriteJson(json);
    // The aspect lock is not among the published properties or the property lines, so the JSON
    // form is what carries it.
    json.add(QStringLiteral("lockAspect"), FLockAspect);
}

void TQzGraphicField::ReadJson(const plat::JsonObject& json)
{
    TQzBaseField::ReadJson(json);
    // A missing key or a value that is not a Boolean keeps the current setting, so JSON without
    // this entry still reads.
    if (const plat::JsonValue* v = json.find(QStringLiteral("lockAspect")); v && v->isBool())
        FLockAspect = v->toBool();
}

QString TQzGraphicField::PictureName() const
{
    QString name;
    // Without a job, without a counter set, or with an empty wheel text the name stays empty, and
    // the return below falls back to CounterName.
    if (TJobSet* job = FieldJob(); job && job->CounterSet)
        name = job->CounterSet->GetCounterWheelstring(CounterName(), WheelName(), PrnRec().Value);
    return name.isEmpty() ? CounterName() : name;
}

int TQzGraphicField::Print() { return RenderDesign(); }

int TQzGraphicField::RenderDesign()
{
    // The device rectangle is stored before the early returns, so it is up to date even when no
    // picture gets drawn.
    PX1 = DevPX1();
    PY1 = DevPY1();
    PX2 = DevPX2();
    PY2 = DevPY2();
    const QString name = PictureName();
    if (name.isEmpty())
        return 0;
    TJobSet* job = FieldJob();
    // The pool of the field's own job comes first; the current job's pool serves only a field that
    // has no job or whose job has no pool.
    TGraphicPool* pool = job && job->GraphicPool ? job->GraphicPool : CurrentGraphicPool();
    if (!pool || !PrnRec().Canvas)
        return 1;
    // Printing takes nothing into the job: a picture missing from the pool is
    // read for this drawing only.
    std::unique_ptr<TPicture> picture = pool->GraphicFromFile(name, false, false);
    if (!picture || picture->Empty())
        return 1; // a picture that does not load draws nothing
    TGraphicItemRequest q;
    // The request holds a bare pointer, so the local picture has to stay alive until RenderGraphic
    // has returned.
    q.Picture = picture.get();
    q.Angle = Rotation();
    q.Stretch = FStretch;
    q.Centre = Center;
    q.DeviceRect = {PX1, PY1, PX2, PY2};
    FieldPainter().RenderGraphic(*this, q, *PrnRec().Canvas);
    return 1;
}

void TQzGraphicField::GetProperties(QStringList& list) const
{
    TQzBaseField::GetProperties(list);
    list << line("Scale,PT_INTEGER,", QString::number(FScale)) << line("Stretch,PT_BOOLEAN,", boolText(FStretch));
}

bool TQzGraphicField::SetProperty(const QString& AString)
{
    const QString name = GetPropertyName(AString).toUpper();
    if (name == QLatin1String("SCALE")) {
        int32_t v = 0;
        // Text that is no integer leaves the scale alone, yet the line still counts as handled.
        // The shape and line fields return false in that case.
        if (intValue(AString, v))
            SetScale(v);
        return true;
    }
    if (name == QLatin1String("STRETCH")) {
        SetStretch(GetPropertyPart(AString, 3).startsWith(QLatin1Char('T')));
        return true;
    }
    return TQzBaseField::SetProperty(AString);
}

void TQzGraphicField::Dump(const QString&, bool) {}

void TQzGraphicField::assignTo(plat::Persistent& Dest) const
{
    TQzBaseField::assignTo(Dest);
    // A destination of another class gets only what the base class copies. The members are written
    // directly, not through the setters, so setMarked does not run for them.
    if (auto* d = dynamic_cast<TQzGraphicField*>(&Dest)) {
        d->FScale = FScale;
        d->Center = Center;
        d->FStretch = FStretch;
        d->Border = Border;
    }
}

// ---- legacy shape

PLAT_DEFINE_CLASS(TQzShapeField)

void TQzShapeField::declareProperties(plat::PropertyTable<TQzShapeField>& p)
{
    using S = TQzShapeField;
    p.boolean("ShapeRectAngle", &S::ShapeRectAngle, &S::SetShapeRectAngle).def(true);
    p.boolean("ShapeElipse", &S::ShapeElipse, &S::SetShapeElipse).def(true);
    p.integer("muShapeLineWidth", &S::muShapeLineWidth, &S::SetmuShapeLineWidth).def(30);
    p.integer("ShapeColor", &S::ShapeColor, &S::SetShapeColor).def(0);
}

TQzShapeField::TQzShapeField(plat::Component* AOwner) : TQzBaseField(AOwner) {}

void TQzShapeField::SetShapeRectAngle(bool v) { setMarked(FShapeRectAngle, v); }
void TQzShapeField::SetShapeElipse(bool v) { setMarked(FShapeElipse, v); }
void TQzShapeField::SetmuShapeLineWidth(int32_t v) { setMarked(FmuShapeLineWidth, v); }
void TQzShapeField::SetShapeColor(plat::Color v) { setMarked(FShapeColor, v); }

plat::Size TQzShapeField::CornerSize() const
{
    // A third of the shorter side, worked out in field units and only then scaled per axis. A
    // field of 3000 by 1500 gives 500; with ScaleX 0.3 and ScaleY 0.15 the corner is 150 by 75
    // pixels, so it keeps its shape on a device with unequal resolutions.
    const int32_t c = roundDev(std::min(muWidth(), muHeight()) / 3.0);
    return {roundDev(c * PrnRec().ScaleX), roundDev(c * PrnRec().ScaleY)};
}

int TQzShapeField::Print()
{
    TPrnRec& pr = PrnRec();
    if (!pr.Canvas)
        return 0;
    plat::Canvas& cv = *pr.Canvas;
    // The pen is at least one pixel wide: a width of 30 at a scale of 0.01 rounds to 0 and is
    // raised to 1.
    const int p = std::max(1, roundDev(FmuShapeLineWidth * pr.ScaleX));
    const plat::Size corner = CornerSize();
    // A clear brush leaves the inside unfilled, so what was printed beneath the shape stays
    // visible.
    cv.brush.Style = plat::bsClear;
    cv.pen.PenColor = FShapeColor;
    cv.pen.Mode = plat::pmCopy;
    cv.pen.Style = plat::psSolid;
    cv.pen.Width = p;
    if (!pr.ShowLines)
        return 0;
    const plat::Rect r = DevRect();
    if (FShapeRectAngle && FShapeElipse)
        cv.RoundRect(r.Left, r.Top, r.Right, r.Bottom, corner.cx, corner.cy);
    else if (FShapeRectAngle)
        cv.Rectangle(r);
    else if (FShapeElipse)
        cv.Ellipse(r);
    return TQzBaseField::Print();
}

void TQzShapeField::GetProperties(QStringList& list) const
{
    TQzBaseField::GetProperties(list);
    list << line("ShapeRectAngle,PT_BOOLEAN,", boolText(FShapeRectAngle))
         << line("ShapeElipse,PT_BOOLEAN,", boolText(FShapeElipse))
         << line("muShapeLineWidth,PT_INTEGER,", QString::number(FmuShapeLineWidth))
         << line("ShapeColor,PT_INTEGER,", QString::number(int32_t(FShapeColor)));
}

bool TQzShapeField::SetProperty(const QString& AString)
{
    const QString name = GetPropertyName(AString).toUpper();
    const QString value = GetPropertyPart(AString, 3);
    int32_t n = 0;
    if (name == QLatin1String("SHAPERECTANGLE"))
        SetShapeRectAngle(boolValue(value));
    else if (name == QLatin1String("SHAPEELIPSE"))
        SetShapeElipse(boolValue(value));
    else if (name == QLatin1String("MUSHAPELINEWIDTH"))
        return intValue(AString, n) ? (SetmuShapeLineWidth(n), true) : false;
    else if (name == QLatin1String("SHAPECOLOR"))
        return intValue(AString, n) ? (SetShapeColor(plat::Color(uint32_t(n))), true) : false;
    else
        return TQzBaseField::SetProperty(AString);
    return true;
}

void TQzShapeField::Dump(const QString&, bool) {}

void TQzShapeField::assignTo(plat::Persistent& Dest) const
{
    TQzBaseField::assignTo(Dest);
    if (auto* d = dynamic_cast<TQzShapeField*>(&Dest)) {
        d->FShapeRectAngle = FShapeRectAngle;
        d->FShapeElipse = FShapeElipse;
        d->FmuShapeLineWidth = FmuShapeLineWidth;
        d->FShapeColor = FShapeColor;
    }
}

// ---- legacy line

PLAT_DEFINE_CLASS(TQzLineField)

void TQzLineField::declareProperties(plat::PropertyTable<TQzLineField>& p)
{
    using L = TQzLineField;
    p.integer("muLineWidth", &L::muLineWidth, &L::SetmuLineWidth);
    p.integer("muLineLength", &L::muLineLength, &L::SetmuLineLength);
    p.integer("LineColor", &L::LineColor, &L::SetLineColor).def(0);
    p.boolean("LineClipped", &L::LineClipped, &L::SetLineClipped).def(true);
    p.enumeration("Style", &L::Style, &L::SetStyle,
                  {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame",
                   "psUserStyle", "psAlternate"})
        .def(plat::psSolid);
}

TQzLineField::TQzLineField(plat::Component* AOwner) : TQzBaseField(AOwner) { SetDrawingRotation(0); }

void TQzLineField::SetmuLineWidth(int32_t v) { setMarked(FmuLineWidth, v); }
void TQzLineField::SetmuLineLength(int32_t v) { setMarked(FmuLineLength, v); }
void TQzLineField::SetLineColor(plat::Color v) { setMarked(FLineColor, v); }
void TQzLineField::SetLineClipped(bool v) { setMarked(FLineClipped, v); }
// Reading a file marks nothing here either (changed() skips loading).
void TQzLineField::SetStyle(plat::PenStyle v) { setMarked(FStyle, v); }

void TQzLineField::RederiveRect()
{
    const double a = -Rotation() * std::numbers::pi / 180.0;
    const int32_t h = -(FmuLineLength / 2);
    const int32_t G = roundDev(h * std::cos(a));
    const int32_t I = roundDev(h * std::sin(a));
    const int32_t cx = muLeft() + muWidth() / 2;
    const int32_t cy = muTop() + muHeight() / 2;
    // Written directly: listing the properties alters nothing.
    const bool keep = Altered;
    // The editor is detached while the four setters run, so they cannot reach it, and is put back
    // together with the old Altered flag. The centre must be read before this point, as the
    // setters overwrite the values it comes from.
    IItemEditor* editor = MyFieldEditor;
    MyFieldEditor = nullptr;
    SetmuLeft(std::min(cx - G, cx + G));
    SetmuTop(std::min(cy - I, cy + I));
    SetmuWidth(std::abs(2 * G));
    SetmuHeight(std::abs(2 * I));
    MyFieldEditor = editor;
    Altered = keep;
}

void TQzLineField::DeviceEnds(plat::Point& P, plat::Point& Q) const
{
    const TPrnRec& pr = PrnRec();
    // The length is scaled by ScaleX whatever the angle. Both ends lie at the same offset from the
    // centre of the device rectangle: with t = 1000 and rotation 0, P is 500 pixels left of it and
    // Q 500 right.
    const int32_t t = roundDev(FmuLineLength * pr.ScaleX);
    const double a = -Rotation() * std::numbers::pi / 180.0;
    const int32_t h = -(t / 2);
    const int32_t G = roundDev(h * std::cos(a));
    const int32_t I = roundDev(h * std::sin(a));
    const int32_t x1 = DevPX1(), y1 = DevPY1(), x2 = DevPX2(), y2 = DevPY2();
    const plat::Point c{x1 + (x2 - x1) / 2, y1 + (y2 - y1) / 2};
    P = {c.X + G, c.Y + I};
    Q = {c.X - G, c.Y - I};
}

bool TQzLineField::Hidden() const
{
    const TPrnRec& pr = PrnRec();
    if (!pr.ShowLines)
        return true;
    // With LastPage 5 this holds from page 4 on. The upper limits apply only there and the lower
    // limit only on page 0; a limit of 0 switches its test off.
    const bool lastPages = pr.PageNumber >= pr.LastPage - 1;
    return (pr.MaxY > 0 && pr.Y1 >= pr.MaxY && lastPages) || (pr.MaxX > 0 && pr.MaxX < pr.X1 && lastPages)
           || (pr.MinY > 0 && pr.Y1 < pr.MinY && pr.PageNumber == 0);
}

int TQzLineField::Print()
{
    TPrnRec& pr = PrnRec();
    TQzBaseField::Print(); // the device rectangle; lines get no outline
    if (!pr.Canvas)
        return 0;
    plat::Canvas& cv = *pr.Canvas;
    TJobSet* job = FieldJob();
    const TTemplateSet* tmpl = job ? job->TemplateSet : nullptr;
    // Thermal jobs take the line width from the template set instead of the field. Without a
    // template set the field's own width is used.
    const int32_t w = job && job->GetThermal() && tmpl ? tmpl->FLineSize : FmuLineWidth;
    const bool continuous = job && job->ContinuousStock();
    cv.brush.Style = plat::bsClear;
    cv.pen.PenColor = FLineColor;
    cv.pen.Mode = plat::pmCopy;
    cv.pen.Style = tmpl ? tmpl->FLineStyle : plat::psSolid;
    cv.pen.Width = std::max(1, roundDev(w * pr.ScaleX));
    // A hidden line is still drawn, but in white. Continuous stock ignores the hiding and keeps
    // the line's colour.
    if (Hidden() && !continuous)
        cv.pen.PenColor = plat::clWhite;
    plat::Point P, Q;
    DeviceEnds(P, Q);
    if (!continuous) {
        cv.MoveTo(P.X, P.Y);
        cv.LineTo(Q.X, Q.Y);
        return 0;
    }
    // Continuous stock: three short strokes mark the line (above its start,
    // at its middle, below its end).
    const int N = int(pr.ScaleY * 1000);
    const int O = (DevPY2() - DevPY1()) / 10;
    cv.MoveTo(P.X, P.Y - N);
    cv.LineTo(P.X, P.Y - N - O);
    // Each stroke is O pixels long, a tenth of the field's device height. With m = 600 and O = 100
    // the middle one runs from 650 to 550, centred on the line's middle; N keeps the outer two
    // clear of the ends.
    const int m = P.Y + (Q.Y - P.Y) / 2;
    cv.MoveTo(P.X, m + O / 2);
    cv.LineTo(P.X, m + O / 2 - O);
    cv.MoveTo(Q.X, Q.Y + N + O);
    cv.LineTo(Q.X, Q.Y + N);
    return 0;
}

void TQzLineField::GetProperties(QStringList& list) const
{
    // This must precede the base call, so that what the base lists already agrees with the present
    // length and rotation. The cast is needed because the method is const although the rectangle
    // changes.
    const_cast<TQzLineField*>(this)->RederiveRect();
    TQzBaseField::GetProperties(list);
    list << line("MULINEWIDTH,PT_INTEGER,", QString::number(FmuLineWidth))
         << line("MULINELENGTH,PT_INTEGER,", QString::number(FmuLineLength))
         << line("LINECOLOR,PT_INTEGER,", QString::number(int32_t(FLineColor)))
         << line("ROTATION,PT_INTEGER,", QString::number(Rotation()))
         << line("LineClipped,PT_BOOLEAN,", boolText(FLineClipped))
         << line("Style,PT_INTEGER,", QString::number(int(FStyle)));
}

bool TQzLineField::SetProperty(const QString& AString)
{
    const QString name = GetPropertyName(AString).toUpper();
    int32_t n = 0;
    if (name == QLatin1String("LINECLIPPED")) {
        SetLineClipped(boolValue(GetPropertyPart(AString, 3)));
        return true;
    }
    const bool known = name == QLatin1String("MULINEWIDTH") || name == QLatin1String("MULINELENGTH")
                       || name == QLatin1String("LINECOLOR") || name == QLatin1String("ROTATION")
                       || name == QLatin1String("STYLE");
    // Other names go to the base class before the integer check, since their values need not be
    // numbers.
    if (!known)
        return TQzBaseField::SetProperty(AString);
    if (!intValue(AString, n))
        return false;
    if (name == QLatin1String("MULINEWIDTH"))
        SetmuLineWidth(n);
    else if (name == QLatin1String("MULINELENGTH"))
        SetmuLineLength(n);
    else if (name == QLatin1String("LINECOLOR"))
        SetLineColor(plat::Color(uint32_t(n)));
    else if (name == QLatin1String("ROTATION"))
        SetRotation(n); // no validation for lines
    else if (n >= plat::psSolid && n <= plat::psAlternate)
        SetStyle(plat::PenStyle(n));
    else
        return false;
    return true;
}

void TQzLineField::Dump(const QString&, bool) {}

void TQzLineField::assignTo(plat::Persistent& Dest) const
{
    TQzBaseField::assignTo(Dest);
    if (auto* d = dynamic_cast<TQzLineField*>(&Dest)) {
        d->FmuLineWidth = FmuLineWidth;
        d->FmuLineLength = FmuLineLength;
        d->FLineColor = FLineColor;
        // Rotation is not a member of this class, so it is copied through the same call the
        // constructor uses to set it to 0.
        d->SetDrawingRotation(Rotation());
        d->FLineClipped = FLineClipped;
        d->FStyle = FStyle;
    }
}
