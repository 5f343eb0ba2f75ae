/*
 * Holds the settings behind a design box's drawing surface (font, grid, rulers, guides,
 * background, selection look, item defaults, work area) and moves them to and from JSON. A typical
 * setter compares the new value with the stored one, stores it and then asks the owning box to
 * repaint through redrawBox or invalidateBox. Several loaders write the fields directly instead,
 * so they ask for no repaint themselves. Background settings are also mirrored into the box's
 * CanvasState, which has to be refreshed whenever the stored values change. Lengths set in
 * millimetres are mostly kept in Mu and converted to pixels on demand.
 */
#include "designer/DesignBoxOptions.h"

#include "designer/DesignBox.h"
#include "designer/DesignBoxJson.h"
#include "designer/DesignBoxUnits.h"
#include "designer/DesignBoxUtils.h"

#include <QByteArray>
#include <QBuffer>
#include <QFileInfo>
#include <QImage>

#include <cmath>

using dbjson::Mode;

namespace {
const QString kFont = QStringLiteral("font");

// A null box is allowed here and in invalidateBox, so an options object without an owner can be
// edited and loaded; its values change and nothing is painted.
void redrawBox(TDesignBox* box)
{
    if (box)
        box->Redraw(false);
}

void invalidateBox(TDesignBox* box)
{
    if (box)
        box->Invalidate();
}

} // namespace

// ---- font ----

int32_t TDesignFont::Height() const
{
    // Points are 1/72 inch, so size 10 at 96 pixels per inch gives 10 * 96 / 72 = 13.33 and a
    // result of -13. The minus sign follows the font convention in which a negative height means
    // character height without internal leading.
    return -RoundHalfUp(fSize * double(ScreenPixelsPerInch()) / 72.0);
}

// Copies all fields but calls changed() at most once, and only when name, size, colour or style
// differ. fFitSize is copied without being compared, so a difference in it alone sends no
// notification.
void TDesignFont::Assign(const TDesignFont& o)
{
    if (this == &o)
        return;
    // The comparison has to come before the copying; afterwards both objects would be equal and no
    // change could be detected.
    const bool differs = fName != o.fName || fSize != o.fSize || fColor != o.fColor || fStyle != o.fStyle;
    fName = o.fName;
    fSize = o.fSize;
    fColor = o.fColor;
    fStyle = o.fStyle;
    fFitSize = o.fFitSize;
    if (differs)
        changed();
}

// Size and colour are written as decimal strings, which the loader accepts alongside plain JSON
// numbers. fitSize goes into the enclosing object, next to "font" rather than inside it.
void TDesignFont::SaveToJson(plat::JsonObject& json) const
{
    auto& f = json.addObject(kFont);
    f.add(QStringLiteral("name"), fName);
    f.add(QStringLiteral("size"), QString::number(fSize));
    f.add(QStringLiteral("color"), QString::number(static_cast<int32_t>(fColor)));
    f.add(QStringLiteral("style"), dbjson::setToArray(fStyle));
    json.add(QStringLiteral("fitSize"), fFitSize);
}

void TDesignFont::LoadFromJson(const plat::JsonObject& json)
{
    if (const plat::JsonObject* f = json.getObject(kFont)) {
        // Reading goes into a copy that is handed to Assign at the end, so listeners get one
        // notification with the font complete instead of one per field.
        TDesignFont read(*this);
        dbjson::readString(*f, QStringLiteral("name"), read.fName, Mode::Tolerant);
        // Accepts a JSON number or a string holding one: " 12 " gives 12, while "abc" or a missing
        // key gives the default. The fallback is def, not the font's current value.
        auto number = [f](const QString& key, int32_t def) {
            const plat::JsonValue* v = f->find(key);
            if (!v)
                return def;
            if (v->isNumber())
                return v->toInt(def);
            bool ok = false;
            const int32_t n = v->toString().trimmed().toInt(&ok);
            return ok ? n : def;
        };
        // A missing or unreadable size becomes 10. The clamp then keeps the result in 1..1638, so
        // 0 is loaded as 1 and 5000 as 1638.
        read.fSize = std::clamp(number(QStringLiteral("size"), 10), 1, 1638);
        read.fColor = static_cast<TColor>(number(QStringLiteral("color"), 0));
        dbjson::readSet(*f, QStringLiteral("style"), read.fStyle, Mode::Tolerant);
        Assign(read);
    }
    // Read from the outer object, matching where SaveToJson puts it, and therefore also when there
    // is no "font" object at all.
    dbjson::readInt(json, QStringLiteral("fitSize"), fFitSize, Mode::Tolerant);
}

// ---- grid ----

bool TDesignBoxGridOptions::Visible() const
{
    // NaN needs its own test because NaN > 0 is false; without it a grid with a NaN size would
    // count as hidden. A size of zero or below hides the grid while FVisible keeps its value.
    return FVisible && (FSizemm > 0 || std::isnan(FSizemm));
}

void TDesignBoxGridOptions::redraw()
{
    redrawBox(FDesignBox);
}

void TDesignBoxGridOptions::SetVisible(bool v)
{
    if (v != FVisible) {
        FVisible = v;
        redraw();
    }
}

void TDesignBoxGridOptions::SetSizeMm(double v)
{
    // NaN compares unequal to itself, so setting NaN again passes this test and redraws.
    if (v != FSizemm) {
        FSizemm = v;
        redraw();
    }
}

void TDesignBoxGridOptions::SetColor(TColor v)
{
    if (v != FColor) {
        FColor = v;
        redraw();
    }
}

void TDesignBoxGridOptions::SetStyle(TDesignBoxGridStyle v)
{
    if (v != fStyle) {
        fStyle = v;
        redraw();
    }
}

void TDesignBoxGridOptions::SetLineStyle(TPenStyle v)
{
    if (v != fLineStyle) {
        fLineStyle = v;
        redraw();
    }
}

// The index is used without a range check, so the caller must pass a valid one; ResetMargins uses
// 0 to 3.
void TDesignBoxGridOptions::setOffset(int i, double v)
{
    if (v != fOffsets[i]) {
        fOffsets[i] = v;
        redraw();
    }
}

void TDesignBoxGridOptions::SetOnTop(bool v)
{
    if (v != fOnTop) {
        fOnTop = v;
        redraw();
    }
}

// Goes through setOffset, so each offset that was not zero causes its own redraw, and nothing is
// redrawn when all four are zero already.
void TDesignBoxGridOptions::ResetMargins()
{
    for (int i = 0; i < 4; ++i)
        setOffset(i, 0);
}

// Writes the fields directly to get a single invalidation instead of one redraw per setter.
// FDesignBox is left alone, so the target keeps drawing on its own box.
void TDesignBoxGridOptions::Assign(const TDesignBoxGridOptions& s)
{
    FVisible = s.FVisible;
    FColor = s.FColor;
    FSizemm = s.FSizemm;
    invalidateBox(FDesignBox);
}

void TDesignBoxGridOptions::SaveToJson(plat::JsonObject& json) const
{
    json.add(QStringLiteral("gridVisible"), FVisible);
    json.add(QStringLiteral("gridSizeMM"), FSizemm);
    json.add(QStringLiteral("gridSnapTo"), FSnapToGrid);
}

void TDesignBoxGridOptions::LoadFromJson(const plat::JsonObject& json)
{
    dbjson::readBool(json, QStringLiteral("gridVisible"), FVisible);
    // The limits are applied only when a size was actually read; otherwise the current size stays
    // exactly as it was.
    if (dbjson::readDouble(json, QStringLiteral("gridSizeMM"), FSizemm))
        FSizemm = std::clamp(FSizemm, MinSizeMm, MaxSizeMm);
    dbjson::readBool(json, QStringLiteral("gridSnapTo"), FSnapToGrid);
    dbjson::readColor(json, QStringLiteral("gridColor"), FColor);
}

// ---- rulers ----

TDesignBoxRulerOptions::TDesignBoxRulerOptions(TDesignBox* box) : fDesignBox(box)
{
    // The rulers start with a copy of the box's font, so the box must have its font constructed
    // before it creates its ruler options.
    if (box)
        fFont = box->Font();
}

void TDesignBoxRulerOptions::invalidate()
{
    invalidateBox(fDesignBox);
}

void TDesignBoxRulerOptions::SetForegroundColor(TColor v)
{
    if (v != fForegroundColor) {
        fForegroundColor = v;
        invalidate();
    }
}

void TDesignBoxRulerOptions::SetBackgroundColor(TColor v)
{
    if (v != fBackgroundColor) {
        fBackgroundColor = v;
        invalidate();
    }
}

// Showing or hiding the rulers goes through Redraw, whereas the colour, unit and font setters only
// invalidate the box.
void TDesignBoxRulerOptions::SetVisible(bool v)
{
    if (v != fVisible) {
        fVisible = v;
        redrawBox(fDesignBox);
    }
}

void TDesignBoxRulerOptions::SetShowUnits(bool v)
{
    if (v != fShowUnits) {
        fShowUnits = v;
        invalidate();
    }
}

void TDesignBoxRulerOptions::SetUnits(const QString& v)
{
    if (v != fUnits) {
        fUnits = v;
        invalidate();
    }
}

// Also replaces the unit text, so a text given through SetUnits is lost when the system changes.
// It survives a call with the current system, since that returns early.
void TDesignBoxRulerOptions::SetMeasurementSystem(TDesignMeasurementSystem v)
{
    if (v == fMeasurementSystem)
        return;
    // Indexed by the enum value, so the order must match TDesignMeasurementSystem, and a new
    // member there needs an entry here or the lookup reads past the end.
    static const char* const units[] = {"mm", "cm", "in"};
    fMeasurementSystem = v;
    fUnits = QString::fromLatin1(units[static_cast<int>(v)]);
    invalidate();
}

void TDesignBoxRulerOptions::SetFont(const TDesignFont& f)
{
    if (f == fFont)
        return;
    fFont.Assign(f);
    invalidate();
}

// Takes over visibility, colours and ruler dimensions. Units, measurement system, font and owning
// box remain those of the target.
void TDesignBoxRulerOptions::Assign(const TDesignBoxRulerOptions& s)
{
    fVisible = s.fVisible;
    fForegroundColor = s.fForegroundColor;
    fBackgroundColor = s.fBackgroundColor;
    fRulerWidthPx = s.fRulerWidthPx;
    fRulerHeightPx = s.fRulerHeightPx;
    invalidate();
}

void TDesignBoxRulerOptions::SaveToJson(plat::JsonObject& json) const
{
    json.add(QStringLiteral("rulersVisible"), fVisible);
    json.add(QStringLiteral("rulerForegroundColor"), ColorToString(fForegroundColor));
    json.add(QStringLiteral("rulerBackgroundColor"), ColorToString(fBackgroundColor));
    json.add(QStringLiteral("rulerShowUnits"), fShowUnits);
    json.add(QStringLiteral("rulerUnits"), fUnits);
    json.add(QStringLiteral("measurementSystem"), EnumToName(fMeasurementSystem));
    // The font adds its own "font" object, so the result is nested as rulerFont.font.name, with
    // fitSize directly under rulerFont. LoadFromJson passes the same inner object back to the
    // font.
    fFont.SaveToJson(json.addObject(QStringLiteral("rulerFont")));
}

void TDesignBoxRulerOptions::LoadFromJson(const plat::JsonObject& json)
{
    dbjson::readBool(json, QStringLiteral("rulersVisible"), fVisible);
    dbjson::readColor(json, QStringLiteral("rulerForegroundColor"), fForegroundColor);
    dbjson::readColor(json, QStringLiteral("rulerBackgroundColor"), fBackgroundColor);
    dbjson::readBool(json, QStringLiteral("rulerShowUnits"), fShowUnits);
    dbjson::readString(json, QStringLiteral("rulerUnits"), fUnits);
    // Stored without SetMeasurementSystem, because that would overwrite the unit text read just
    // above with the standard one.
    dbjson::readEnum(json, QStringLiteral("measurementSystem"), fMeasurementSystem);
    if (const plat::JsonObject* f = json.getObject(QStringLiteral("rulerFont")))
        fFont.LoadFromJson(*f);
}

// ---- mouse interaction ----

void TDesignBoxMouseInteractionOptions::SaveToJson(plat::JsonObject& json) const
{
    json.add(QStringLiteral("dragSelect"), DragSelect);
    json.add(QStringLiteral("showLiveProps"), ShowLiveProps);
    json.add(QStringLiteral("drawFromCentre"), DrawFromCentre);
    json.add(QStringLiteral("livePropColor"), ColorToString(LivePropColor));
    json.add(QStringLiteral("livePropTextColor"), ColorToString(LivePropTextColor));
}

void TDesignBoxMouseInteractionOptions::LoadFromJson(const plat::JsonObject& json)
{
    dbjson::readBool(json, QStringLiteral("dragSelect"), DragSelect);
    // Both keys feed the same field. "showLiveProps" is read second, so it wins when a document
    // contains both.
    dbjson::readBool(json, QStringLiteral("showLivePositioning"), ShowLiveProps);
    dbjson::readBool(json, QStringLiteral("showLiveProps"), ShowLiveProps);
    dbjson::readBool(json, QStringLiteral("drawFromCentre"), DrawFromCentre);
    // The text colour is looked at only if the background colour was read, so the two are taken as
    // a pair; a text colour on its own is ignored.
    if (dbjson::readColor(json, QStringLiteral("livePropColor"), LivePropColor))
        dbjson::readColor(json, QStringLiteral("livePropTextColor"), LivePropTextColor);
}

// ---- selection style ----

void TDesignSelectionStyle::changed()
{
    // The callback is optional. The setters reach this point only after a real change, so the
    // listener is not called for repeated values.
    if (fInternalOnChange)
        fInternalOnChange(this);
}

void TDesignSelectionStyle::SetColor(TColor v)
{
    if (v != fColor) {
        fColor = v;
        changed();
    }
}

void TDesignSelectionStyle::SetPenWidth(int32_t v)
{
    if (v != fPenWidth) {
        fPenWidth = v;
        changed();
    }
}

void TDesignSelectionStyle::SetGrabHandleCanSize(TDesignSelectionGrabHandleStyle v)
{
    if (v != fGrabHandleCanSize) {
        fGrabHandleCanSize = v;
        changed();
    }
}

void TDesignSelectionStyle::SetGrabHandleNoSize(TDesignSelectionGrabHandleStyle v)
{
    if (v != fGrabHandleNoSize) {
        fGrabHandleNoSize = v;
        changed();
    }
}

// Writes the target's fields directly, so its change callback does not fire; whoever copies a
// style has to trigger any repaint.
void TDesignSelectionStyle::AssignTo(TDesignSelectionStyle& d) const
{
    d.fColor = fColor;
    d.InactiveColor = InactiveColor;
    d.fPenWidth = fPenWidth;
    d.fGrabHandleCanSize = fGrabHandleCanSize;
    d.fGrabHandleNoSize = fGrabHandleNoSize;
}

// Compares the same five fields that AssignTo copies, so a style equals its copy right after
// assignment. A new field has to be added in both places.
bool TDesignSelectionStyle::SameValues(const TDesignSelectionStyle& o) const
{
    return fColor == o.fColor && InactiveColor == o.InactiveColor && fPenWidth == o.fPenWidth
           && fGrabHandleCanSize == o.fGrabHandleCanSize && fGrabHandleNoSize == o.fGrabHandleNoSize;
}

// Apart from the inactive colour, values are left out when they equal the constants tested here.
// These constants must agree with the defaults of a new object, or an omitted value would come
// back as something else.
void TDesignSelectionStyle::SaveToJson(plat::JsonObject& json) const
{
    if (fColor != clHotLight)
        json.add(QStringLiteral("color"), ColorToString(fColor));
    json.add(QStringLiteral("inactiveColor"), ColorToString(InactiveColor));
    if (fPenWidth != 1)
        json.add(QStringLiteral("penWidth"), fPenWidth);
    if (fGrabHandleCanSize != TDesignSelectionGrabHandleStyle::ghsSquare)
        json.add(QStringLiteral("grabHandleCanSize"), EnumToName(fGrabHandleCanSize));
    if (fGrabHandleNoSize != TDesignSelectionGrabHandleStyle::ghsNone)
        json.add(QStringLiteral("grabHandleNoSize"), EnumToName(fGrabHandleNoSize));
}

void TDesignSelectionStyle::LoadFromJson(const plat::JsonObject& json)
{
    // Each value is read into a local first. Reading straight into the field would make the setter
    // see no difference, and the change callback would be skipped.
    TColor c = fColor;
    if (dbjson::readColor(json, QStringLiteral("color"), c))
        SetColor(c);
    dbjson::readColor(json, QStringLiteral("inactiveColor"), InactiveColor);
    int32_t w = fPenWidth;
    if (dbjson::readInt(json, QStringLiteral("penWidth"), w))
        SetPenWidth(std::clamp(w, 0, MaxPenWidth));
    auto g = fGrabHandleCanSize;
    if (dbjson::readEnum(json, QStringLiteral("grabHandleCanSize"), g))
        SetGrabHandleCanSize(g);
    g = fGrabHandleNoSize;
    if (dbjson::readEnum(json, QStringLiteral("grabHandleNoSize"), g))
        SetGrabHandleNoSize(g);
}

// ---- guides ----

void TDesignBoxGuide::SetPositionMM(double mm)
{
    // Only stores the position; a guide has no link to its box, so the caller must ask for the
    // repaint.
    fPositionMu = DesignMMToMu(mm);
}

int32_t TDesignBoxGuide::PositionPx() const
{
    return DesignMuToPixels(fPositionMu);
}

// Returns the signed distance in millimetres from the nearer parallel edge to the guide. With top
// 10, bottom 50 and a horizontal guide at 12 the result is 2; at 45 it is -5, the sign meaning the
// guide lies above that edge. On a tie the bottom or right edge is used.
double TDesignBoxGuide::getProximityTo(const TRect& r, double viewScale) const
{
    const int32_t dpi = ScreenPixelsPerInch();
    const double top = DesignPixelsToMM(dpi, float(r.Top)), left = DesignPixelsToMM(dpi, float(r.Left));
    const double right = DesignPixelsToMM(dpi, float(r.Right)), bottom = DesignPixelsToMM(dpi, float(r.Bottom));
    // The rectangle is taken as it appears in the zoomed view, so the guide position is scaled to
    // match: a guide at 20 mm with viewScale 2 is compared as 40 mm.
    const double p = PositionMM() * viewScale;
    if (Orientation == TDesignOrientation::doHorz)
        return std::abs(p - bottom) > std::abs(p - top) ? p - top : p - bottom;
    return std::abs(p - right) > std::abs(p - left) ? p - left : p - right;
}

void TDesignBoxGuide::SaveToJson(plat::JsonObject& json) const
{
    json.add(QStringLiteral("positionMu"), fPositionMu);
    json.add(QStringLiteral("lineColour"), ColorToString(LineColour));
    json.add(QStringLiteral("lineWidthPx"), LineWidthPX);
    json.add(QStringLiteral("lineStyle"), EnumToName(LineStyle));
    json.add(QStringLiteral("orientation"), EnumToName(Orientation));
}

void TDesignBoxGuide::LoadFromJson(const plat::JsonObject& json)
{
    dbjson::readMu(json, QStringLiteral("positionMu"), fPositionMu);
    dbjson::readColor(json, QStringLiteral("lineColour"), LineColour);
    if (dbjson::readInt(json, QStringLiteral("lineWidthPx"), LineWidthPX))
        LineWidthPX = std::clamp(LineWidthPX, 0, 100);
    dbjson::readEnum(json, QStringLiteral("lineStyle"), LineStyle);
    dbjson::readEnum(json, QStringLiteral("orientation"), Orientation);
}

void TDesignBoxGuides::redraw()
{
    redrawBox(fDesignBox);
}

void TDesignBoxGuides::SetVisible(bool v)
{
    if (v != fVisible) {
        fVisible = v;
        redraw();
    }
}

void TDesignBoxGuides::SetOnTop(bool v)
{
    if (v != fOnTop) {
        fOnTop = v;
        redraw();
    }
}

void TDesignBoxGuides::SetSnapProximityMM(double mm)
{
    // Comparing after the conversion means a change in millimetres too small to alter the stored
    // integer causes no redraw.
    const int32_t mu = DesignMMToMu(mm);
    if (mu != fSnapProximityMu) {
        fSnapProximityMu = mu;
        redraw();
    }
}

// The list takes ownership and returns a plain pointer for access. Growth of the vector does not
// move the guide itself, so the pointer holds until the guide is removed or the list is replaced
// by loading. No redraw is requested here.
TDesignBoxGuide* TDesignBoxGuides::Add(std::unique_ptr<TDesignBoxGuide> guide)
{
    fList.push_back(std::move(guide));
    return fList.back().get();
}

TDesignBoxGuide* TDesignBoxGuides::AddGuide(TDesignOrientation orientation, double positionMM, TPenStyle style,
                                            TColor colour, int32_t widthPx)
{
    auto g = std::make_unique<TDesignBoxGuide>();
    g->Orientation = orientation;
    g->SetPositionMM(positionMM);
    g->LineStyle = style;
    g->LineColour = colour;
    g->LineWidthPX = widthPx;
    return Add(std::move(g));
}

// Finds the guide by address and destroys it, so the caller's pointer is dead afterwards. A null
// or unknown pointer matches nothing and leaves the list unchanged.
void TDesignBoxGuides::Remove(TDesignBoxGuide* guide)
{
    for (auto it = fList.begin(); it != fList.end(); ++it)
        if (it->get() == guide) {
            fList.erase(it);
            // Leaving at once matters, because erase has invalidated the iterator that the loop
            // would advance.
            return;
        }
}

TDesignBoxGuide* TDesignBoxGuides::Items(int32_t index) const
{
    if (index < 0 || index >= Count())
        throw plat::Exception(QStringLiteral("Argument out of range"));
    return fList[size_t(index)].get();
}

// Copies the settings only; the guides themselves stay with their list, which owns them through
// unique_ptr.
void TDesignBoxGuides::AssignTo(TDesignBoxGuides& d) const
{
    d.fVisible = fVisible;
    d.fOnTop = fOnTop;
    d.fSnapToGuides = fSnapToGuides;
    d.fSnapProximityMu = fSnapProximityMu;
}

void TDesignBoxGuides::SaveToJson(plat::JsonObject& json) const
{
    auto& g = json.addObject(QStringLiteral("guides"));
    g.add(QStringLiteral("visible"), fVisible);
    g.add(QStringLiteral("onTop"), fOnTop);
    g.add(QStringLiteral("snapToGuides"), fSnapToGuides);
    auto& items = g.addArray(QStringLiteral("items"));
    for (const auto& guide : fList)
        guide->SaveToJson(items.addObject());
}

void TDesignBoxGuides::LoadFromJson(const plat::JsonObject& json)
{
    const plat::JsonValue* v = json.find(QStringLiteral("guides"));
    if (!v)
        return;
    const plat::JsonObject* g = v->toObject();
    // The code after this check uses g without testing it again, so it depends on wrongType not
    // returning. The same holds for the other wrongType calls.
    if (!g)
        dbjson::wrongType(QStringLiteral("guides"));
    // The new guides are collected separately, so an exception on a bad entry leaves the existing
    // list intact.
    std::vector<std::unique_ptr<TDesignBoxGuide>> list;
    if (const plat::JsonValue* iv = g->find(QStringLiteral("items"))) {
        const plat::JsonArray* items = iv->toArray();
        if (!items)
            dbjson::wrongType(QStringLiteral("items"));
        for (const auto& e : *items) {
            const plat::JsonObject* eo = e.toObject();
            if (!eo)
                dbjson::wrongType(QStringLiteral("items"));
            auto guide = std::make_unique<TDesignBoxGuide>();
            guide->LoadFromJson(*eo);
            list.push_back(std::move(guide));
        }
    }
    // Replaces the whole list, which destroys the old guides and ends the life of pointers handed
    // out by Add or Items. A "guides" object without "items" therefore empties the list, while a
    // missing "guides" key changes nothing.
    fList = std::move(list);
    dbjson::readBool(*g, QStringLiteral("visible"), fVisible);
    dbjson::readBool(*g, QStringLiteral("onTop"), fOnTop);
    dbjson::readBool(*g, QStringLiteral("snapToGuides"), fSnapToGuides);
}

// ---- alignment guides ----

void TDesignBoxAlignGuideOptions::SaveToJson(plat::JsonObject& json) const
{
    auto& o = json.addObject(QStringLiteral("alignmentGuideOptions"));
    o.add(QStringLiteral("active"), Active);
    o.add(QStringLiteral("colour"), ColorToString(Colour));
    o.add(QStringLiteral("style"), EnumToName(Style));
    o.add(QStringLiteral("widthPx"), WidthPx);
    o.add(QStringLiteral("thresholdMu"), ThresholdMu);
    o.add(QStringLiteral("permalign"), Permalign);
}

void TDesignBoxAlignGuideOptions::LoadFromJson(const plat::JsonObject& json)
{
    const plat::JsonValue* v = json.find(QStringLiteral("alignmentGuideOptions"));
    if (!v)
        return;
    const plat::JsonObject* o = v->toObject();
    if (!o)
        dbjson::wrongType(QStringLiteral("alignmentGuideOptions"));
    dbjson::readBool(*o, QStringLiteral("active"), Active);
    dbjson::readColor(*o, QStringLiteral("colour"), Colour);
    dbjson::readEnum(*o, QStringLiteral("style"), Style);
    if (dbjson::readInt(*o, QStringLiteral("widthPx"), WidthPx))
        WidthPx = std::clamp(WidthPx, 0, 100);
    // A negative threshold is raised to 0; there is no upper limit, unlike the line width above,
    // which is held to 0..100.
    if (dbjson::readMu(*o, QStringLiteral("thresholdMu"), ThresholdMu))
        ThresholdMu = std::max(ThresholdMu, 0);
    dbjson::readBool(*o, QStringLiteral("permalign"), Permalign);
}

// ---- background ----

void TDesignBoxBackgroundOptions::pushGeometry()
{
    // Converts the stored Mu position and size to the pixel values kept in the box's CanvasState.
    // It has to run after each change to fPosMu or fSizeMu, before the redraw, or the canvas state
    // keeps the old geometry.
    if (!FDesignBox)
        return;
    auto& cs = FDesignBox->CanvasState();
    cs.BGPos = {DesignMuToPixels(fPosMu.x), DesignMuToPixels(fPosMu.y)};
    cs.BGSize = {DesignMuToPixels(fSizeMu.cx), DesignMuToPixels(fSizeMu.cy)};
}

// There is no early return for an unchanged name, so setting the same name again rereads the file
// from disk.
void TDesignBoxBackgroundOptions::SetFileName(const QString& name)
{
    FFileName = name;
    if (FDesignBox) {
        // Starts as a null image, so an empty name, a missing file or a failed load removes the
        // previous picture instead of leaving it in place.
        QImage img;
        if (!name.isEmpty() && QFileInfo::exists(name))
            img.load(name);
        FDesignBox->CanvasState().BackgroundPicture = img;
    }
    redrawBox(FDesignBox);
}

void TDesignBoxBackgroundOptions::SetPosition(TDesignBoxBackgroundPosition p)
{
    if (p == FPosition)
        return;
    FPosition = p;
    // The canvas state holds its own copy of the placement, so it must be updated before the
    // redraw is requested.
    if (FDesignBox)
        FDesignBox->CanvasState().BackgroundPos = p;
    redrawBox(FDesignBox);
}

void TDesignBoxBackgroundOptions::SetLeftMM(double mm)
{
    fPosMu.x = DesignMMToMu(mm);
    pushGeometry();
    redrawBox(FDesignBox);
}

void TDesignBoxBackgroundOptions::SetTopMM(double mm)
{
    fPosMu.y = DesignMMToMu(mm);
    pushGeometry();
    redrawBox(FDesignBox);
}

void TDesignBoxBackgroundOptions::SetWidthMM(double mm)
{
    fSizeMu.cx = DesignMMToMu(mm);
    pushGeometry();
    redrawBox(FDesignBox);
}

void TDesignBoxBackgroundOptions::SetHeightMM(double mm)
{
    fSizeMu.cy = DesignMMToMu(mm);
    pushGeometry();
    redrawBox(FDesignBox);
}

// Skips the redraw while the box is in an update, unlike the position and size setters, which ask
// for it regardless. The value is stored either way.
void TDesignBoxBackgroundOptions::SetGradient(TDesignGradient g)
{
    fGradient = g;
    if (FDesignBox && !FDesignBox->isUpdating())
        FDesignBox->Redraw(false);
}

void TDesignBoxBackgroundOptions::SetBackgroundColorTo(TColor c)
{
    fBackgroundColorTo = c;
    if (FDesignBox && !FDesignBox->isUpdating())
        FDesignBox->Redraw(false);
}

// Resets picture, file name and geometry, but keeps the placement mode, the gradient and its
// second colour.
void TDesignBoxBackgroundOptions::Clear()
{
    fPosMu = {};
    fSizeMu = {};
    FFileName.clear();
    pushGeometry();
    if (FDesignBox)
        FDesignBox->CanvasState().BackgroundPicture = QImage();
    redrawBox(FDesignBox);
}

void TDesignBoxBackgroundOptions::AssignTo(TDesignBoxBackgroundOptions& d) const
{
    // The owning box stays that of the destination: copying it would let one
    // box's options draw on another box.
    d.FFileName = FFileName;
    d.FPosition = FPosition;
    d.fPosMu = fPosMu;
    d.fSizeMu = fSizeMu;
    d.fGradient = fGradient;
    d.fBackgroundColorTo = fBackgroundColorTo;
    // The fields were written without the setters, so the target's canvas state has to be brought
    // up to date by hand, here and for the placement below.
    d.pushGeometry();
    if (d.FDesignBox)
        d.FDesignBox->CanvasState().BackgroundPos = FPosition;
}

void TDesignBoxBackgroundOptions::SaveToJson(plat::JsonObject& o) const
{
    // The picture lives in the box's canvas state, not in this object, so it is embedded as PNG
    // data from there; without a box an empty string is written.
    o.add(QStringLiteral("imageData"),
          FDesignBox ? TDesignBoxUtils::pictureToBase64(FDesignBox->CanvasState().BackgroundPicture, QStringLiteral("png")) : QString());
    o.add(QStringLiteral("filename"), FFileName);
    o.add(QStringLiteral("position"), EnumToName(FPosition));
    o.add(QStringLiteral("leftMu"), fPosMu.x);
    o.add(QStringLiteral("topMu"), fPosMu.y);
    o.add(QStringLiteral("widthMu"), fSizeMu.cx);
    o.add(QStringLiteral("heightMu"), fSizeMu.cy);
    o.add(QStringLiteral("gradient"), EnumToName(fGradient));
    o.add(QStringLiteral("backgroundColorTo"), ColorToString(fBackgroundColorTo));
}

void TDesignBoxBackgroundOptions::LoadFromJson(const plat::JsonObject& o)
{
    dbjson::readString(o, QStringLiteral("filename"), FFileName);
    if (dbjson::readEnum(o, QStringLiteral("position"), FPosition) && FDesignBox)
        FDesignBox->CanvasState().BackgroundPos = FPosition;
    dbjson::readMu(o, QStringLiteral("leftMu"), fPosMu.x);
    dbjson::readMu(o, QStringLiteral("topMu"), fPosMu.y);
    dbjson::readMu(o, QStringLiteral("widthMu"), fSizeMu.cx);
    dbjson::readMu(o, QStringLiteral("heightMu"), fSizeMu.cy);
    pushGeometry();
    if (FDesignBox) {
        QString data;
        QImage img;
        // Embedded image data takes precedence, and the file is opened only when no such data was
        // read. This lets a document show its background where the original file does not exist.
        if (dbjson::readString(o, QStringLiteral("imageData"), data))
            TDesignBoxUtils::base64ToPicture(data, img);
        else if (!FFileName.isEmpty() && QFileInfo::exists(FFileName))
            img.load(FFileName);
        // Assigned even if neither source supplied an image, so a picture from an earlier document
        // does not linger.
        FDesignBox->CanvasState().BackgroundPicture = img;
    }
    TDesignGradient g = fGradient;
    if (dbjson::readEnum(o, QStringLiteral("gradient"), g))
        SetGradient(g);
    dbjson::readColor(o, QStringLiteral("backgroundColorTo"), fBackgroundColorTo);
}

// ---- page options ----

void TDesignBoxPageOptions::SaveToJson(plat::JsonObject& o) const
{
    o.add(QStringLiteral("keepOriginalSize"), KeepOriginalSize);
    o.add(QStringLiteral("stretchWidth"), StretchWidth);
    o.add(QStringLiteral("stretchHeight"), StretchHeight);
}

void TDesignBoxPageOptions::LoadFromJson(const plat::JsonObject& o)
{
    dbjson::readBool(o, QStringLiteral("keepOriginalSize"), KeepOriginalSize);
    dbjson::readBool(o, QStringLiteral("stretchWidth"), StretchWidth);
    dbjson::readBool(o, QStringLiteral("stretchHeight"), StretchHeight);
}

// ---- defaults ----

void TDesignBoxDefaults::AssignTo(TDesignBoxDefaults& d) const
{
    d.RectRadiusMu = RectRadiusMu;
    d.TextAutoSize = TextAutoSize;
    d.TextPenStyle = TextPenStyle;
    d.TextBrushStyle = TextBrushStyle;
    d.TextAlignment = TextAlignment;
    d.TextLayout = TextLayout;
    d.PolygonSides = PolygonSides;
}

// Writes only values that differ from the constants tested here, so an untouched set of defaults
// yields an empty object. Changing a constant changes what an absent key stands for in documents
// already saved.
void TDesignBoxDefaults::SaveToJson(plat::JsonObject& json) const
{
    auto& o = json.addObject(QStringLiteral("defaults"));
    if (RectRadiusMu != 0)
        o.add(QStringLiteral("rectRadius"), RectRadiusMu);
    if (TextAutoSize != TDesignTextAutoSize::tasFont)
        o.add(QStringLiteral("textAutoSize"), EnumToName(TextAutoSize));
    if (TextPenStyle != TPenStyle::psClear)
        o.add(QStringLiteral("textPenStyle"), EnumToName(TextPenStyle));
    if (TextBrushStyle != TBrushStyle::bsClear)
        o.add(QStringLiteral("textBrushStyle"), EnumToName(TextBrushStyle));
    if (TextLayout != TTextLayout::tlCenter)
        o.add(QStringLiteral("textLayout"), EnumToName(TextLayout));
    if (TextAlignment != TAlignment::taCenter)
        o.add(QStringLiteral("textAlignment"), EnumToName(TextAlignment));
    if (PolygonSides != 5)
        o.add(QStringLiteral("polygonSides"), PolygonSides);
    if (EditorMaxLength > 0)
        o.add(QStringLiteral("editorMaxLength"), EditorMaxLength);
}

void TDesignBoxDefaults::LoadFromJson(const plat::JsonObject& json)
{
    const plat::JsonValue* v = json.find(QStringLiteral("defaults"));
    if (!v)
        return;
    const plat::JsonObject* o = v->toObject();
    if (!o)
        dbjson::wrongType(QStringLiteral("defaults"));
    if (dbjson::readInt(*o, QStringLiteral("rectRadius"), RectRadiusMu))
        RectRadiusMu = std::max(RectRadiusMu, 0);
    // Without the key the mode comes from two flags, with the font flag first: font true gives
    // tasFont whatever the frame flag says, font false with frame true gives tasFrame, and both
    // false give tasNone. The starting value font = true makes a document with none of these keys
    // load as tasFont, the very value SaveToJson omits.
    if (!o->contains(QStringLiteral("textAutoSize"))) {
        bool font = true, frame = false;
        dbjson::readBool(*o, QStringLiteral("autoSizeFont"), font);
        dbjson::readBool(*o, QStringLiteral("autoSizeFrame"), frame);
        TextAutoSize = font ? TDesignTextAutoSize::tasFont
                            : (frame ? TDesignTextAutoSize::tasFrame : TDesignTextAutoSize::tasNone);
    } else {
        dbjson::readEnum(*o, QStringLiteral("textAutoSize"), TextAutoSize);
    }
    dbjson::readEnum(*o, QStringLiteral("textBrushStyle"), TextBrushStyle);
    dbjson::readEnum(*o, QStringLiteral("textPenStyle"), TextPenStyle);
    dbjson::readEnum(*o, QStringLiteral("textLayout"), TextLayout);
    dbjson::readEnum(*o, QStringLiteral("textAlignment"), TextAlignment);
    // A side count outside MinPolygonSides..MaxPolygonSides is moved to the nearest limit instead
    // of being rejected.
    if (dbjson::readInt(*o, QStringLiteral("polygonSides"), PolygonSides))
        PolygonSides = std::clamp(PolygonSides, MinPolygonSides, MaxPolygonSides);
    // Negative lengths become 0, a value that SaveToJson does not write.
    if (dbjson::readInt(*o, QStringLiteral("editorMaxLength"), EditorMaxLength))
        EditorMaxLength = std::max(EditorMaxLength, 0);
}

// ---- work area ----

void TDesignBoxWorkArea::SetActive(bool v)
{
    if (v != FActive) {
        FActive = v;
        redrawBox(fDesignBox);
    }
}

// Shared by the four setters below, which pass the coordinate to change by reference. The test is
// made on the converted integer, so a millimetre value that maps to the stored Mu neither writes
// nor redraws.
void TDesignBoxWorkArea::setMu(int32_t& field, double mm)
{
    const int32_t mu = DesignMMToMu(mm);
    if (mu != field) {
        field = mu;
        redrawBox(fDesignBox);
    }
}

void TDesignBoxWorkArea::SetLeftMM(double mm) { setMu(FPosMu.x, mm); }
void TDesignBoxWorkArea::SetTopMM(double mm) { setMu(FPosMu.y, mm); }
void TDesignBoxWorkArea::SetWidthMM(double mm) { setMu(FSizeMu.cx, mm); }
void TDesignBoxWorkArea::SetHeightMM(double mm) { setMu(FSizeMu.cy, mm); }
