/*
 * Carries out what the panel designers' items share: copying, JSON storage, size and move events,
 * and the painting of bars and dividers. Down to the label divider, AssignTo, SaveToJson and
 * LoadFromJson each handle one class's own fields and hand the rest to the parent class. Saving
 * and loading call the parent first, while copying calls it last. Spacers paint through
 * PaintAsSpacer, which ends in DrawLines, and there the line options decide what appears. A field
 * added to a class therefore needs a place in all three methods of that class.
 */
#include "designitems/Design_BaseItems.h"

#include "designer/DesignBox.h"
#include "designer/DesignBoxRegistry.h"
#include "designer/DesignBoxUnits.h"
#include "designitems/design_FontUtils.h"
#include "platform/json/Json.h"

#include <cmath>

using dbjson::Mode;

int32_t TItemPadding::LeftPixels() const
{
    return DesignMMToPixels(LeftMM());
}

int32_t TItemPadding::RightPixels() const
{
    return DesignMMToPixels(RightMM());
}

// ---- line options ----

void TLineOptions::SetLineWidthMM(double mm)
{
    // The fraction is dropped, so 0.4567 mm becomes 456.
    const auto mu = static_cast<int32_t>(std::trunc(mm * 1000));
    if (mu != FLineWidthMu)
        FLineWidthMu = mu;
}

int32_t TLineOptions::LineWidthPx() const
{
    return DesignMMToPixels(LineWidthMM());
}

// Copies everything except fParent, so the options keep pointing at the item that holds them.
void TLineOptions::Assign(const TLineOptions& other)
{
    fVisible = other.fVisible;
    fOrientation = other.fOrientation;
    fStyle = other.fStyle;
    fColor = other.fColor;
    FLineWidthMu = other.FLineWidthMu;
    fLineType = other.fLineType;
}

// ---- base item ----

TBaseQzDesignItem::TBaseQzDesignItem(TDesignBox* box) : TDesignBoxItemBaseText(box)
{
    constexpr int32_t penWidth = 2;
    FSelectionStyle.SetPenWidth(penWidth);
    // The frame sits inside the item by half the selection pen.
    fSelectionRectPaddingPx = {-(penWidth / 2), -((penWidth + 1) / 2)};
    FSelectionStyle.SetColor(0x701919);
    FSelectionStyle.InactiveColor = 0xFF901E;
}

// Copies the item's data when the target is of this class too, then lets the text item copy its
// part. The data object is shared as a plain pointer, not cloned. The event handlers, the previous
// size and the selection padding stay as they are in the target.
void TBaseQzDesignItem::AssignTo(TDesignBoxBaseItem& dest) const
{
    if (auto* d = dynamic_cast<TBaseQzDesignItem*>(&dest)) {
        d->SetText(GetText());
        d->fDataString = fDataString;
        d->fDataObject = fDataObject;
        d->fCaptionVisible = fCaptionVisible;
        d->fPadding = fPadding;
        d->fIndex = fIndex;
        d->fID = fID;
        d->fParentID = fParentID;
    }
    TDesignBoxItemBaseText::AssignTo(dest);
}

// The old size is stored before the parent changes it, so the handler can compare the two through
// prevSize. The event fires even when the new width equals the old one, so a handler that sets
// this item's width again without a check of its own would recurse.
void TBaseQzDesignItem::SetWidthMM(double mm)
{
    fPrevSize = {FWidth, FHeight};
    TDesignBoxItemBaseText::SetWidthMM(mm);
    if (fOnChangeSize)
        fOnChangeSize(this);
}

void TBaseQzDesignItem::SetHeightMM(double mm)
{
    fPrevSize = {FWidth, FHeight};
    TDesignBoxItemBaseText::SetHeightMM(mm);
    if (fOnChangeSize)
        fOnChangeSize(this);
}

// Unlike the two setters, this fires only when the size really changed, and fPrevSize is left
// alone otherwise.
void TBaseQzDesignItem::CommitSizeOffset()
{
    const TSize before{FWidth, FHeight};
    TDesignBoxItemBaseText::CommitSizeOffset();
    if (FWidth == before.cx && FHeight == before.cy)
        return;
    fPrevSize = before;
    if (fOnChangeSize)
        fOnChangeSize(this);
}

// Returns what the text item answers; false means no event. The handler runs after the move and
// gets the difference: from 1000 to 1500 it receives 500. A commit that ends at the same position
// still returns true, but without an event.
bool TBaseQzDesignItem::CommitDrawOffset()
{
    const TPoint before = muPos();
    if (!TDesignBoxItemBaseText::CommitDrawOffset())
        return false;
    const TPoint now = muPos();
    if (fOnMove && !(now == before))
        fOnMove(this, TPoint{now.x - before.x, now.y - before.y});
    return true;
}

void TBaseQzDesignItem::SaveToJson(plat::JsonObject& json) const
{
    TDesignBoxItemBaseText::SaveToJson(json);
    json.add(QStringLiteral("showCaption"), fCaptionVisible);
    // Written again after the text item's keys (added, never replacing the first).
    json.add(QStringLiteral("text"), GetText());
    auto& pad = json.addObject(QStringLiteral("itemPadding"));
    pad.add(QStringLiteral("leftMu"), fPadding.LeftMu);
    pad.add(QStringLiteral("rightMu"), fPadding.RightMu);
    json.add(QStringLiteral("prevSizeCx"), fPrevSize.cx);
    json.add(QStringLiteral("prevSizeCy"), fPrevSize.cy);
    json.add(QStringLiteral("index"), fIndex);
    json.add(QStringLiteral("id"), fID);
    json.add(QStringLiteral("parentId"), fParentID);
}

void TBaseQzDesignItem::LoadFromJson(const plat::JsonObject& json)
{
    TDesignBoxItemBaseText::LoadFromJson(json);
    dbjson::readBool(json, QStringLiteral("showCaption"), fCaptionVisible, Mode::Tolerant);
    // Read into a local first, so that the text goes through SetText and stays unchanged when the
    // key cannot be read.
    QString text;
    if (dbjson::readString(json, QStringLiteral("text"), text, Mode::Tolerant))
        SetText(text);
    if (const plat::JsonObject* pad = json.getObject(QStringLiteral("itemPadding"))) {
        dbjson::readMu(*pad, QStringLiteral("leftMu"), fPadding.LeftMu, Mode::Tolerant);
        dbjson::readMu(*pad, QStringLiteral("rightMu"), fPadding.RightMu, Mode::Tolerant);
    }
    dbjson::readMu(json, QStringLiteral("prevSizeCx"), fPrevSize.cx, Mode::Tolerant);
    dbjson::readMu(json, QStringLiteral("prevSizeCy"), fPrevSize.cy, Mode::Tolerant);
    // Goes through the virtual SetIndex, so a derived class that overrides it also learns of a
    // loaded index. AssignTo copies the field directly instead.
    int32_t index = 0;
    if (dbjson::readInt(json, QStringLiteral("index"), index, Mode::Tolerant))
        SetIndex(index);
    dbjson::readInt(json, QStringLiteral("id"), fID, Mode::Tolerant);
    dbjson::readInt(json, QStringLiteral("parentId"), fParentID, Mode::Tolerant);
}

QString TBaseQzDesignItem::OptionsToString() const
{
    QString s;
    for (const QString& name : SetToNames(fOptions))
        s += QLatin1Char('|') + name;
    return s;
}

int32_t TBaseQzDesignItem::FitFontToRect(plat::Canvas& canvas, const QString& sample, plat::Font& font,
                                         int32_t dpi, const TRect& rect)
{
    TQzFontUtils::SizeFontToRectV1(canvas, sample, font, dpi, toPlatRect(rect));
    return font.Size();
}

// ---- label line item ----

TBaseLabelLineItem::TBaseLabelLineItem(TDesignBox* box) : TBaseQzDesignItem(box)
{
    fLineOptions.SetLineType(ltNone);
}

void TBaseLabelLineItem::AssignTo(TDesignBoxBaseItem& dest) const
{
    if (auto* d = dynamic_cast<TBaseLabelLineItem*>(&dest))
        d->fLineOptions.Assign(fLineOptions);
    TBaseQzDesignItem::AssignTo(dest);
}

void TBaseLabelLineItem::SaveToJson(plat::JsonObject& json) const
{
    TBaseQzDesignItem::SaveToJson(json);
    json.add(QStringLiteral("lineWidthMu"), fLineOptions.LineWidthMu());
    json.add(QStringLiteral("style"), static_cast<int>(fLineOptions.Style()));
    json.add(QStringLiteral("color"), static_cast<long long>(fLineOptions.Color()));
    json.add(QStringLiteral("orientation"), static_cast<int>(fLineOptions.Orientation()));
    json.add(QStringLiteral("lineType"), static_cast<int>(fLineOptions.LineType()));
}

void TBaseLabelLineItem::LoadFromJson(const plat::JsonObject& json)
{
    TBaseQzDesignItem::LoadFromJson(json);
    int32_t width = 0;
    if (dbjson::readMu(json, QStringLiteral("lineWidthMu"), width, Mode::Tolerant))
        fLineOptions.SetLineWidthMu(std::max(0, width));
    TPenStyle style = fLineOptions.Style();
    // The last argument is the number of valid ordinals, hence the last value plus one. For
    // lineType that is 7, so 0 to 6 are taken and anything else keeps the current type. A new
    // value added at the end of an enumeration needs its limit moved here.
    if (readOrdinal(json, QStringLiteral("style"), style, int(TPenStyle::psAlternate) + 1))
        fLineOptions.SetStyle(style);
    // The first "color" is the line's (a later one is a spacer's background in older files).
    TColor colour = fLineOptions.Color();
    if (dbjson::readColor(json, QStringLiteral("color"), colour, Mode::Tolerant))
        fLineOptions.SetColor(colour);
    TLineOrientation orientation = fLineOptions.Orientation();
    if (readOrdinal(json, QStringLiteral("orientation"), orientation, 2))
        fLineOptions.SetOrientation(orientation);
    TPanelLabelLineType type = fLineOptions.LineType();
    if (readOrdinal(json, QStringLiteral("lineType"), type, int(ltVertLineRight) + 1))
        fLineOptions.SetLineType(type);
}

// Paints only the base part; the lines are added by the spacer classes, which call DrawLines
// themselves.
void TBaseLabelLineItem::Paint(plat::Canvas& canvas)
{
    PaintBase(canvas);
}

int32_t TBaseLabelLineItem::LineThicknessPx() const
{
    // Rounding up keeps a thin bar visible when zoomed out: 3 pixels at a scale of 0.4 make 1.2
    // and are drawn as 2.
    return static_cast<int32_t>(std::ceil(fLineOptions.LineWidthPx() * GetScale()));
}

namespace {

// Converts by ordinal, so both enumerations must list their styles in the same order.
plat::PenStyle canvasPenStyle(TPenStyle s)
{
    return static_cast<plat::PenStyle>(static_cast<int>(s));
}

} // namespace

// Draws the bar or bars for the line type into the item's rectangle. The line type alone decides
// whether anything is drawn; the Visible option is not consulted here.
void TBaseLabelLineItem::DrawLines(plat::Canvas& canvas)
{
    const TPanelLabelLineType type = fLineOptions.LineType();
    if (type == ltNone)
        return;
    const TRect r = RectPixels().Normalized();
    const int32_t b = LineThicknessPx();
    plat::Rect band;
    if (fLineOptions.Orientation() == loVert) {
        // Centres the band in whole pixels: in a width of 101 a bar of 5 starts at 50 - 2 = 48 and
        // ends at 53, with 48 pixels on either side.
        const int32_t x0 = r.Left + r.Width() / 2 - b / 2;
        band = {x0, r.Top, x0 + b, r.Top + r.Height()};
    } else {
        const int32_t y0 = r.Top + r.Height() / 2 - b / 2;
        band = {r.Left, y0, r.Left + r.Width(), y0 + b};
    }
    const plat::Pen savedPen = canvas.pen;
    const plat::BrushStyle savedBrushStyle = canvas.brush.Style;
    const TColor line = fLineOptions.Color();
    switch (type) {
    case ltDivider: {
        // A gap in the page: the band in the page's own colour.
        const TColor page = FDesignBox ? FDesignBox->PageColor() : TColor(clWhite);
        canvas.pen = plat::Pen{page, 1, plat::psSolid};
        canvas.brush = plat::Brush{page, plat::bsSolid};
        canvas.Rectangle(band);
        // This case returns without reaching the restore at the end. It leaves a black pen with
        // the earlier width and style, and a solid black brush.
        canvas.pen = plat::Pen{clBlack, savedPen.Width, savedPen.Style};
        canvas.brush = plat::Brush{canvas.pen.PenColor, plat::bsSolid};
        return;
    }
    case ltVertTramLines:
    case ltVertLineLeft:
    case ltVertLineRight:
        canvas.pen = plat::Pen{line, 1, plat::psSolid};
        canvas.brush = plat::Brush{line, plat::bsSolid};
        // Each test excludes the opposite single-sided type, so tram lines pass both and get a bar
        // at either edge. The bars lie inside the rectangle and are upright whatever the
        // orientation says.
        if (type != ltVertLineRight)
            canvas.Rectangle(r.Left, r.Top, r.Left + b, r.Top + r.Height());
        if (type != ltVertLineLeft)
            canvas.Rectangle(r.Left + r.Width() - b, r.Top, r.Left + r.Width(), r.Top + r.Height());
        break;
    default:
        // The remaining types share the centred band, which follows the orientation. Only here
        // does the item's own pen style shape the outline.
        canvas.pen = plat::Pen{line, 1, canvasPenStyle(fLineOptions.Style())};
        canvas.brush = plat::Brush{line, plat::bsSolid};
        canvas.Rectangle(band);
        break;
    }
    // Style and width are put back, but the colours are not: later drawing on this canvas finds
    // the line's colour in pen and brush unless it sets its own.
    canvas.pen.Style = savedPen.Style;
    canvas.pen.Width = savedPen.Width;
    canvas.brush.Style = savedBrushStyle;
}

// ---- spacer ----

TBaseLabelSpacer::TBaseLabelSpacer(TDesignBox* box) : TBaseLabelLineItem(box)
{
    // A spacer starts with no options, an empty text and a default font, whatever the parent
    // constructors set up.
    SetOptions({});
    fColor = 0xFFFFFF;
    FFont.Assign(TDesignFont());
    fShowBackground = false;
    fCaptionVisible = false;
    FText.clear();
}

void TBaseLabelSpacer::AssignTo(TDesignBoxBaseItem& dest) const
{
    if (auto* d = dynamic_cast<TBaseLabelSpacer*>(&dest)) {
        d->fShowBackground = fShowBackground;
        d->fColor = fColor;
    }
    TBaseLabelLineItem::AssignTo(dest);
}

void TBaseLabelSpacer::SaveToJson(plat::JsonObject& json) const
{
    TBaseLabelLineItem::SaveToJson(json);
    FFont.SaveToJson(json);
    json.add(QStringLiteral("showBackground"), fShowBackground);
    // The separate key keeps the background apart from the line's "color", which the parent class
    // has already written to the same object.
    json.add(BackgroundColorKey(), ColorToString(fColor));
}

void TBaseLabelSpacer::LoadFromJson(const plat::JsonObject& json)
{
    TBaseLabelLineItem::LoadFromJson(json);
    dbjson::readBool(json, QStringLiteral("showBackground"), fShowBackground, Mode::Tolerant);
    if (!dbjson::readColor(json, BackgroundColorKey(), fColor, Mode::Tolerant)) {
        // Older files wrote the background as a second "color" after the line's.
        int seen = 0;
        for (const auto& m : json) {
            // The counter rises only on members named "color", because the first test
            // short-circuits. The first one makes it 1 and is skipped; the second makes it 2 and
            // is used. With just one such member the background keeps its value.
            if (m.key != QLatin1String("color") || ++seen < 2)
                continue;
            // The second colour is wrapped in an object of its own because a lookup by key in the
            // full object would find the line's colour first.
            plat::JsonObject one;
            one.add(m.key, m.value);
            dbjson::readColor(one, m.key, fColor, Mode::Tolerant);
            break;
        }
    }
}

// The order matters: the base part goes first so that the lines lie on top of it. The font is set
// at the zoomed size before DrawLines, which is virtual, so an override can write text with it.
void TBaseLabelSpacer::PaintAsSpacer(plat::Canvas& canvas)
{
    PaintBase(canvas);
    ApplyDesignFont(canvas, FFont, zoomedFontSize());
    DrawLines(canvas);
}

void TBaseLabelSpacer::Paint(plat::Canvas& canvas)
{
    PaintAsSpacer(canvas);
}

// ---- row item and dividers ----

TBaseCustomRowItem::TBaseCustomRowItem(TDesignBox* box) : TBaseLabelSpacer(box)
{
    SetOptions({});
}

void TBaseCustomRowItem::AssignTo(TDesignBoxBaseItem& dest) const
{
    if (auto* d = dynamic_cast<TBaseCustomRowItem*>(&dest))
        d->fPanelRowNumber = fPanelRowNumber;
    TBaseLabelSpacer::AssignTo(dest);
}

void TBaseCustomRowItem::SaveToJson(plat::JsonObject& json) const
{
    TBaseLabelSpacer::SaveToJson(json);
    json.add(QStringLiteral("rowNumber"), fPanelRowNumber);
}

void TBaseCustomRowItem::LoadFromJson(const plat::JsonObject& json)
{
    TBaseLabelSpacer::LoadFromJson(json);
    dbjson::readInt(json, QStringLiteral("rowNumber"), fPanelRowNumber, Mode::Tolerant);
}

TLabelDivider::TLabelDivider(TDesignBox* box) : TBaseCustomRowItem(box)
{
    fShowBackground = false;
    // This type makes DrawLines paint a gap in the page colour instead of a bar in the line
    // colour.
    fLineOptions.SetLineType(ltDivider);
}

void TLabelDivider::AssignTo(TDesignBoxBaseItem& dest) const
{
    if (auto* d = dynamic_cast<TLabelDivider*>(&dest))
        d->fBuildIndex = fBuildIndex;
    TBaseCustomRowItem::AssignTo(dest);
}

void TLabelDivider::SaveToJson(plat::JsonObject& json) const
{
    TBaseCustomRowItem::SaveToJson(json);
    json.add(QStringLiteral("buildIndex"), fBuildIndex);
}

void TLabelDivider::LoadFromJson(const plat::JsonObject& json)
{
    TBaseCustomRowItem::LoadFromJson(json);
    dbjson::readInt(json, QStringLiteral("buildIndex"), fBuildIndex, Mode::Tolerant);
}

void TLabelDivider::Paint(plat::Canvas& canvas)
{
    // The background has to come first, since the gap band is painted over it. Pen and brush share
    // the colour, so no separate border shows.
    if (fShowBackground) {
        canvas.pen = plat::Pen{fColor, 1, plat::psSolid};
        canvas.brush = plat::Brush{fColor, plat::bsSolid};
        canvas.Rectangle(toPlatRect(RectPixels().Normalized()));
    }
    PaintAsSpacer(canvas);
}

TLabelPanelDivider::TLabelPanelDivider(TDesignBox* box) : TLabelDivider(box)
{
    fLineOptions.SetVisible(true);
}

// Each name equals what the class's ClassName returns. Keep the two in step when a class is added
// or renamed, so that an item can be found under the name it reports.
void registerDesignBaseItemClasses()
{
    RegisterDesignItemClass<TBaseQzDesignItem>(QStringLiteral("TBaseQzDesignItem"));
    RegisterDesignItemClass<TBaseLabelLineItem>(QStringLiteral("TBaseLabelLineItem"));
    RegisterDesignItemClass<TBaseLabelSpacer>(QStringLiteral("TBaseLabelSpacer"));
    RegisterDesignItemClass<TBaseCustomRowItem>(QStringLiteral("TBaseCustomRowItem"));
    RegisterDesignItemClass<TLabelDivider>(QStringLiteral("TLabelDivider"));
    RegisterDesignItemClass<TLabelGroupDivider>(QStringLiteral("TLabelGroupDivider"));
    RegisterDesignItemClass<TLabelPanelDivider>(QStringLiteral("TLabelPanelDivider"));
}
