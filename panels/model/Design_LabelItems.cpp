/*
 * Draws the parts of a label panel (labels, their fields, cut marks, margins and numbered panel
 * breaks), copies them and stores them as JSON. Where a class has its own AssignTo, SaveToJson or
 * LoadFromJson, it handles the fields of its own level and leaves the rest to its base. A field's
 * content arrives through ApplySplitObjects, which hands over data objects and a barcode; Paint
 * later renders them into a cached image and copies that to the canvas. Cut marks follow the set
 * of active mark kinds instead, and spacers share one hatching routine. The function at the end
 * registers item classes under fixed names.
 */
#include "panels/model/Design_LabelItems.h"

#include "designer/DesignBox.h"
#include "designer/DesignBoxJson.h"
#include "designer/DesignBoxRegistry.h"
#include "designer/DesignBoxUnits.h"
#include "barcodes/BarData.h"
#include "barcodes/FldObjData.h"
#include "barcodes/SymbolsClass.h"
#include "barcodes/classGS1Data.h"
#include "document/BarCodeField.h"
#include "document/GraphicPool.h"
#include "foundation/classGraphicUtils.h"
#include "platform/rtl/DateTime.h"
#include "platform/json/Json.h"

#include <algorithm>
#include <cmath>

using dbjson::Mode;

namespace {

constexpr TColor LabelOutlineColour = 0xE0E0E0;
// The low byte is red and the high byte blue: 0xAD is 173, 0xD8 is 216 and 0xE6 is 230.
constexpr TColor MarginHatchColour = 0xE6D8AD; // RGB 173, 216, 230

// The cast goes by ordinal, so it holds only while both enumerations number their styles alike.
// Adding or reordering a style on one side changes what is drawn.
plat::PenStyle canvasPen(TPenStyle s)
{
    return static_cast<plat::PenStyle>(static_cast<int>(s));
}

TPenStyle cutMarkPen(TCutMarkPenStyle s)
{
    switch (s) {
    case cpsSolid: return TPenStyle::psSolid;
    case cpsDash: return TPenStyle::psDash;
    case cpsDashDot: return TPenStyle::psDashDot;
    case cpsDot: return TPenStyle::psDot;
    case cpsClear: return TPenStyle::psClear;
    }
    // Reached only by a value outside the enumeration, which then draws as a solid line.
    return TPenStyle::psSolid;
}

// An enumeration key: a name that is no member gives the default.
template <class E>
void readEnumOrDefault(const plat::JsonObject& json, const QString& key, E& out, E def)
{
    QString name;
    // When no string can be read, out keeps its current value; the default is used only for a name
    // that was read but not recognised.
    if (!dbjson::readString(json, key, name, Mode::Tolerant))
        return;
    if (!EnumFromName(name, out))
        out = def;
}

} // namespace

// ---- label item ----

TBaseLabelItem::TBaseLabelItem(TDesignBox* box) : TBaseQzDesignItem(box) {}

// A destination of another class skips the fields of this level but still gets whatever the base
// can copy, so the base call stays outside the cast.
void TBaseLabelItem::AssignTo(TDesignBoxBaseItem& dest) const
{
    if (auto* d = dynamic_cast<TBaseLabelItem*>(&dest)) {
        d->fLabelColor = fLabelColor;
        d->fOutlineStyle = fOutlineStyle;
        d->fItemAlignment = fItemAlignment;
        d->fLabelNumber = fLabelNumber;
        d->fLabelIndex = fLabelIndex;
        d->fBorderWidthPx = fBorderWidthPx;
        d->fPanelRowNumber = fPanelRowNumber;
    }
    TBaseQzDesignItem::AssignTo(dest);
}

void TBaseLabelItem::SaveToJson(plat::JsonObject& json) const
{
    TBaseQzDesignItem::SaveToJson(json);
    json.add(QStringLiteral("labelColor"), ColorToString(fLabelColor));
    json.add(QStringLiteral("outlineStyle"), EnumToName(fOutlineStyle));
    json.add(QStringLiteral("itemAlignment"), EnumToName(fItemAlignment));
    json.add(QStringLiteral("labelNumber"), fLabelNumber);
    json.add(QStringLiteral("labelIndex"), fLabelIndex);
    json.add(QStringLiteral("borderWidthPx"), fBorderWidthPx);
    json.add(QStringLiteral("rowNumber"), fPanelRowNumber);
}

void TBaseLabelItem::LoadFromJson(const plat::JsonObject& json)
{
    TBaseQzDesignItem::LoadFromJson(json);
    // labelColor decides for the whole level: if it cannot be read, the remaining keys are not
    // looked at and their fields keep the values they had.
    if (!dbjson::readColor(json, QStringLiteral("labelColor"), fLabelColor, Mode::Tolerant))
        return;
    readEnumOrDefault(json, QStringLiteral("outlineStyle"), fOutlineStyle, TPenStyle::psClear);
    readEnumOrDefault(json, QStringLiteral("itemAlignment"), fItemAlignment, ciaAsDesigned);
    dbjson::readInt(json, QStringLiteral("labelNumber"), fLabelNumber, Mode::Tolerant);
    dbjson::readInt(json, QStringLiteral("labelIndex"), fLabelIndex, Mode::Tolerant);
    dbjson::readInt(json, QStringLiteral("borderWidthPx"), fBorderWidthPx, Mode::Tolerant);
    // Paint grows the rectangle by this width and uses it as pen width, so a stored value is
    // forced into 0 to 100: -3 becomes 0 and 250 becomes 100.
    fBorderWidthPx = std::clamp(fBorderWidthPx, 0, 100);
    dbjson::readInt(json, QStringLiteral("rowNumber"), fPanelRowNumber, Mode::Tolerant);
}

void TBaseLabelItem::Paint(plat::Canvas& canvas)
{
    TRect r = RectPixels().Normalized();
    // A visible outline is drawn outside the item's own area. With a border of 2, a rectangle from
    // 10 to 50 is widened to 8 to 52; a clear outline leaves it at 10 to 50.
    if (fOutlineStyle != TPenStyle::psClear)
        r = {r.Left - fBorderWidthPx, r.Top - fBorderWidthPx, r.Right + fBorderWidthPx, r.Bottom + fBorderWidthPx};
    canvas.brush = plat::Brush{fLabelColor, plat::bsSolid};
    canvas.pen = plat::Pen{LabelOutlineColour, fBorderWidthPx, canvasPen(fOutlineStyle)};
    canvas.Rectangle(r.Left, r.Top, r.Right, r.Bottom);
}

TLabelItem::TLabelItem(TDesignBox* box) : TBaseLabelItem(box)
{
    // An item may be created without a box; it then keeps its default font instead of taking over
    // the box's.
    if (box)
        fFont.Assign(box->Font());
    SetOptions({});
}

QString TLabelItem::getUserName() const
{
    // The split part comes from the getter, not from the fSplitDown field that is saved and
    // copied.
    return PanelLabelUserName(fBuildNumber, fListIndex, fLabelNumber, GetSplitDown());
}

void TLabelItem::AssignTo(TDesignBoxBaseItem& dest) const
{
    if (auto* d = dynamic_cast<TLabelItem*>(&dest)) {
        d->fMaterial = fMaterial;
        d->fBuildNumber = fBuildNumber;
        d->fListIndex = fListIndex;
        d->fSplitDown = fSplitDown;
        d->fFont.Assign(fFont);
    }
    TBaseLabelItem::AssignTo(dest);
}

void TLabelItem::SaveToJson(plat::JsonObject& json) const
{
    TBaseLabelItem::SaveToJson(json);
    json.add(QStringLiteral("fixing"), EnumToName(fMaterial));
    json.add(QStringLiteral("buildNumber"), fBuildNumber);
    json.add(QStringLiteral("listIndex"), fListIndex);
    json.add(QStringLiteral("splitDown"), fSplitDown);
    fFont.SaveToJson(json);
}

void TLabelItem::LoadFromJson(const plat::JsonObject& json)
{
    TBaseLabelItem::LoadFromJson(json);
    // Without the fixing key the data holds nothing for this level, so the material, the numbers
    // and the font all stay as they are.
    if (!json.contains(QStringLiteral("fixing")))
        return;
    readEnumOrDefault(json, QStringLiteral("fixing"), fMaterial, matNonAdhesive);
    dbjson::readInt(json, QStringLiteral("buildNumber"), fBuildNumber, Mode::Tolerant);
    dbjson::readInt(json, QStringLiteral("listIndex"), fListIndex, Mode::Tolerant);
    dbjson::readInt(json, QStringLiteral("splitDown"), fSplitDown, Mode::Tolerant);
    fFont.LoadFromJson(json);
}

// ---- field item ----

TLabelFieldItem::TLabelFieldItem(TDesignBox* box) : TBaseQzDesignItem(box)
{
    // A field can be selected, unlike the label item, which gets an empty option set. Other
    // options, such as the canDelete that renderBuffer tests, have to be set later.
    SetOptions({TItemOption::canSelect});
    fTextAutoSize = TDesignTextAutoSize::tasNone;
    fTextMods.Include(TDesignTextMod::tmClipToRect);
    fCaptionVisible = true;
}

TLabelFieldItem::~TLabelFieldItem() = default;

QString TLabelFieldItem::PaintErrorText(int32_t labelNumber)
{
    return QStringLiteral("Err:%1").arg(labelNumber);
}

// Paint renders again only if the buffer is missing or has another size. A change that keeps the
// size therefore depends on Invalidate to become visible, which is why the setters here call it
// too.
void TLabelFieldItem::Changed()
{
    Invalidate();
    TBaseQzDesignItem::Changed();
}

void TLabelFieldItem::SetUseBuildColours(bool v)
{
    // The colour flag is read only while rendering, so setting it to the value it already has
    // needs no new image.
    if (v != fUseBuildColours)
        Invalidate();
    fUseBuildColours = v;
}

void TLabelFieldItem::AssignTo(TDesignBoxBaseItem& dest) const
{
    if (auto* d = dynamic_cast<TLabelFieldItem*>(&dest)) {
        d->FonPanel = FonPanel;
        d->fBuildNumber = fBuildNumber;
        d->fLabelNumber = fLabelNumber;
        d->fSplitIndex = fSplitIndex;
        d->fListIndex = fListIndex;
        d->fUseGlobalFont = fUseGlobalFont;
        d->fUseBuildColours = fUseBuildColours;
        d->fLabelColor = fLabelColor;
        d->fPanelRowNumber = fPanelRowNumber;
        d->fDataObjects = fDataObjects;
        d->fBarcode = fBarcode;
        d->Invalidate();
    }
    TBaseQzDesignItem::AssignTo(dest);
}

// The data objects and the barcode are not written at this level. After loading they have to be
// supplied again, as ApplySplitObjectsOf does from a data stream.
void TLabelFieldItem::SaveToJson(plat::JsonObject& json) const
{
    TBaseQzDesignItem::SaveToJson(json);
    json.add(QStringLiteral("buildNumber"), fBuildNumber);
    json.add(QStringLiteral("listIndex"), fListIndex);
    json.add(QStringLiteral("labelNumber"), fLabelNumber);
    json.add(QStringLiteral("splitIndex"), fSplitIndex);
    json.add(QStringLiteral("useGlobalFont"), fUseGlobalFont);
    json.add(QStringLiteral("useBuildColours"), fUseBuildColours);
    json.add(QStringLiteral("labelColor"), ColorToString(fLabelColor));
    json.add(QStringLiteral("rowNumber"), fPanelRowNumber);
}

void TLabelFieldItem::LoadFromJson(const plat::JsonObject& json)
{
    TBaseQzDesignItem::LoadFromJson(json);
    // Placed before the early return below, because the base may have loaded new values even when
    // buildNumber is absent and this level stops there.
    Invalidate();
    if (!dbjson::readInt(json, QStringLiteral("buildNumber"), fBuildNumber, Mode::Tolerant))
        return;
    dbjson::readInt(json, QStringLiteral("listIndex"), fListIndex, Mode::Tolerant);
    dbjson::readInt(json, QStringLiteral("labelNumber"), fLabelNumber, Mode::Tolerant);
    dbjson::readInt(json, QStringLiteral("splitIndex"), fSplitIndex, Mode::Tolerant);
    dbjson::readBool(json, QStringLiteral("useGlobalFont"), fUseGlobalFont, Mode::Tolerant);
    dbjson::readBool(json, QStringLiteral("useBuildColours"), fUseBuildColours, Mode::Tolerant);
    dbjson::readColor(json, QStringLiteral("labelColor"), fLabelColor, Mode::Tolerant);
    dbjson::readInt(json, QStringLiteral("rowNumber"), fPanelRowNumber, Mode::Tolerant);
}

void TLabelFieldItem::SetDataObjects(std::span<const TSourceObject> objects)
{
    // The elements are copied into the item's own list; the span is not kept, so the caller's list
    // may change or go away afterwards.
    fDataObjects.assign(objects.begin(), objects.end());
    Invalidate();
}

// The item holds a barcode object of its own, created with the same type as the source and then
// filled from it, so later changes to the source object do not replace it. Null removes the
// barcode, and the field goes back to drawing its objects or text.
void TLabelFieldItem::SetBarcode(const TBarcode* barcode)
{
    if (!barcode) {
        fBarcode.reset();
    } else {
        fBarcode = TBarcode::CreateTyped(barcode->BarCodeType());
        fBarcode->Assign(*barcode);
    }
    Invalidate();
}

namespace {

// Gives the top of something itemH high in a field h high. For 40 and 10 the results are 0, 15 and
// 30. An item taller than the field gets a negative top when centred or at the bottom: 10 and 14
// centred give -2, so it is cut at both edges.
int32_t layoutTop(TTextLayout layout, int32_t h, int32_t itemH)
{
    switch (layout) {
    case TTextLayout::tlTop: return 0;
    case TTextLayout::tlCenter: return (h - itemH) / 2;
    case TTextLayout::tlBottom: return h - itemH;
    }
    return 0;
}

// One entry of a composite: a text in a font, or a picture.
struct CompositePart {
    QString text;
    plat::Font font;
    plat::Bitmap picture;
    plat::Size size;
};

} // namespace

// Draws the entry's objects left to right; false when it is plain text.
bool TLabelFieldItem::paintComposite(plat::Canvas& c, int32_t w, int32_t h, double scale)
{
    // A lone text object is the plain text, drawn with the text's own rules.
    if (fDataObjects.empty() || (fDataObjects.size() == 1 && fDataObjects[0].as<TTextObject>()))
        return false;
    // Parts change the canvas font while they are measured and drawn. This copy is the starting
    // font for each part and is put back at the end.
    const plat::Font itemFont = c.font;
    std::vector<CompositePart> parts;
    int32_t total = 0;
    for (const TSourceObject& o : fDataObjects) {
        CompositePart p;
        p.font = itemFont;
        if (const auto* t = o.as<TTextObject>()) {
            p.text = t->Text;
        } else if (const auto* d = o.as<TDateObject>()) {
            // The time is taken when the buffer is rendered, so a displayed date stands still
            // until the next rendering.
            p.text = plat::FormatDateTime(d->DateForm(), plat::Now());
        } else if (const auto* sym = o.as<TSymObject>()) {
            p.text = QString(sym->Symbol());
            p.font.Name = sym->Name();
            // The item's own style is cleared first, so a symbol shows just the styles set on the
            // symbol object.
            p.font.Style = 0;
            if (sym->Bold()) p.font.Style |= plat::fsBold;
            if (sym->Italic()) p.font.Style |= plat::fsItalic;
            if (sym->ULine()) p.font.Style |= plat::fsUnderline;
            if (sym->Strike()) p.font.Style |= plat::fsStrikeOut;
            // With automatic sizing the symbol is fitted to the whole field, not to the width left
            // by earlier parts. Otherwise its size follows the zoom, cut to a whole number and at
            // least 1: size 9 at 0.75 gives 6.
            if (fTextAutoSize == TDesignTextAutoSize::tasFont)
                FitFontToRect(c, p.text, p.font, c.PixelsPerInchY(), {0, 0, w, h});
            else
                p.font.SetSize(std::max(1, static_cast<int32_t>(std::trunc(scale * sym->Size()))));
        } else if (const auto* pic = o.as<TPicObject>(); pic && !pic->FileName().isEmpty()) {
            TGraphicPool* pool = CurrentGraphicPool();
            // The picture is offered the width that earlier parts left over, but at least 1 pixel:
            // in a field of 100 with 70 used it gets 30, with 120 used it gets 1. Without a pool
            // or a bitmap the size is not set here.
            if (pool && pool->GetBitmapSized(pic->FileName(), &p.picture, {0, 0, std::max(1, w - total), h}))
                p.size = {p.picture.Width(), p.picture.Height()};
        }
        if (!p.text.isEmpty()) {
            // TextExtent measures with the canvas font, so the part's font has to be selected
            // first.
            c.font = p.font;
            p.size = c.TextExtent(p.text);
        }
        // An entry without width, such as an empty text or a picture that was not found, is
        // dropped and takes no space in the alignment.
        if (p.size.cx <= 0)
            continue;
        total += p.size.cx;
        parts.push_back(std::move(p));
    }
    int32_t x = 0;
    switch (FAlignment) {
    case TAlignment::taLeftJustify: x = 0; break;
    case TAlignment::taRightJustify: x = w - total; break;
    case TAlignment::taCenter: x = (w - total) / 2; break;
    }
    // Parts wider than the field would start left of it when right-aligned or centred. With a
    // width of 100 and a total of 130, right alignment gives -30; starting at 0 keeps the first
    // parts visible and loses the end instead.
    x = std::max(0, x);
    for (const CompositePart& p : parts) {
        if (x > w)
            break;
        const int32_t y = layoutTop(FLayout, h, p.size.cy);
        if (!p.picture.Empty()) {
            // Cropped to the width left.
            const int32_t cw = std::min(p.size.cx, w - x);
            c.CopyRect({x, y, x + cw, y + p.size.cy}, const_cast<plat::Bitmap&>(p.picture).Canvas(),
                       {0, 0, cw, p.size.cy});
        } else {
            c.font = p.font;
            c.TextOut(x, y, p.text);
        }
        x += p.size.cx;
    }
    c.font = itemFont;
    // True even if all parts were dropped, so the caller does not fall back to the plain text.
    return true;
}

// A field that is no barcode field becomes null in the cast, which makes the call below clear any
// barcode the item still has.
QString ApplySplitObjects(TLabelFieldItem& item, const TSplitDataStream& s, int labelIndex, TQzBaseField* field)
{
    return ApplySplitObjectsOf(item, s, labelIndex, dynamic_cast<TQzBarCodeField*>(field));
}

// Replaces both the objects and the barcode of the item, then returns the GS1 data string or an
// empty one. The string is not stored in the item here, so the caller has to pass it on if it is
// needed.
QString ApplySplitObjectsOf(TLabelFieldItem& item, const TSplitDataStream& s, int labelIndex, TQzBarCodeField* bc)
{
    std::span<const TSourceObject> objects;
    // A failed lookup counts as an empty list, so objects from an earlier label do not remain in
    // the item.
    if (!s.GetDataObjectList(labelIndex, objects))
        objects = {};
    item.SetDataObjects(objects);
    item.SetBarcode(bc ? bc->BarCode() : nullptr);
    // The first wheel is the last level of the entry's objects.
    if (bc && BarCodeTypesGS1.contains(bc->GetBarCodeType()) && !objects.empty())
        if (const auto* gs1 = objects.back().as<TGS1Data>())
            return gs1->BarCodeData();
    return QString();
}

// Redraws the whole field image in item coordinates, with 0,0 at its top left corner. The order
// matters: background, then content, then the dotted edges on top.
void TLabelFieldItem::renderBuffer(const TRect& r)
{
    const int32_t w = r.Width(), h = r.Height();
    // An image of the right size is used again; its old content disappears under the background
    // rectangle that covers the full area.
    if (!fBuffer || fBuffer->width() != w || fBuffer->height() != h)
        fBuffer = std::make_unique<QImage>(w, h, QImage::Format_ARGB32_Premultiplied);
    plat::Canvas c(fBuffer.get());
    const TColor back = fUseBuildColours ? TGraphicUtils::adjustLuminance(SelectionStyle().Color(), 1.2)
                                         : FBrush.Color();
    // The pen takes the background colour so that the filled rectangle shows no frame.
    c.pen = plat::Pen{back, 1, plat::psSolid};
    c.brush = plat::Brush{back, plat::bsSolid};
    c.Rectangle(0, 0, w, h);
    const double scale = GetScale();
    if (fTextAutoSize == TDesignTextAutoSize::tasFont) {
        plat::Font f;
        f.Name = FFont.Name();
        f.SetSize(FFont.Size());
        // An empty text would give nothing to fit, so a sample with a tall letter and a descender
        // sets the size instead.
        FitFontToRect(c, GetText().isEmpty() ? QStringLiteral("Wy") : GetText(), f, c.PixelsPerInchY(),
                      {0, 0, w, h});
        ApplyDesignFont(c, FFont, f.Size());
    } else {
        ApplyDesignFont(c, FFont, static_cast<int32_t>(std::trunc(scale * FFont.Size())));
    }
    // Text is drawn without a filled box behind it, so the background stays as painted.
    c.brush.Style = plat::bsClear;
    if (fCaptionVisible) {
        try {
            // A barcode takes precedence over the data objects, and the plain text is drawn only
            // if paintComposite declines.
            if (fBarcode) {
                // A GS1 symbol encodes the data behind the text.
                const bool gs1 = fBarcode->BarCodeType() == bcGS1Code128;
                const QString data = gs1 && !fDataString.isEmpty() ? fDataString : GetText();
                if (!data.isEmpty())
                    fBarcode->Render(data, c, {0, 0, w, h});
            } else if (!paintComposite(c, w, h, scale)) {
                const QString text = DisplayText();
                const plat::Size ext = c.TextExtent(text);
                int32_t x = 0, y = 0;
                // Unlike the composite, plain text is not held at the left edge. A text 130 wide
                // in a field of 100 starts at -30 when right-aligned and at -15 when centred, and
                // the image edge cuts it.
                switch (FAlignment) {
                case TAlignment::taLeftJustify: x = 0; break;
                case TAlignment::taRightJustify: x = w - ext.cx; break;
                case TAlignment::taCenter: x = (w - ext.cx) / 2; break;
                }
                switch (FLayout) {
                case TTextLayout::tlTop: y = 0; break;
                case TTextLayout::tlCenter: y = (h - ext.cy) / 2; break;
                case TTextLayout::tlBottom: y = h - ext.cy; break;
                }
                c.TextOut(x, y, text);
                // Fields that may be deleted also show their label number, small and grey, in the
                // top left corner. This is done last because it replaces the canvas font.
                if (HasOption(TItemOption::canDelete)) {
                    plat::Font small;
                    small.Name = QStringLiteral("Arial Narrow");
                    small.SetSize(7);
                    small.FontColor = plat::clGrayText;
                    c.font = small;
                    c.TextOut(1, 1, QString::number(fLabelNumber));
                }
            }
        } catch (const std::exception&) {
            const QString err = PaintErrorText(fLabelNumber);
            const plat::Size ext = c.TextExtent(err);
            c.TextOut((w - ext.cx) / 2, (h - ext.cy) / 2, err);
        }
    }
    const TDesignEdges edges = DrawEdges();
    if (edges.Contains(TDesignEdge::deTop) || edges.Contains(TDesignEdge::deBottom)) {
        c.pen = plat::Pen{LabelOutlineColour, 1, plat::psDot};
        if (edges.Contains(TDesignEdge::deTop)) {
            c.MoveTo(0, 0);
            c.LineTo(w, 0);
        }
        if (edges.Contains(TDesignEdge::deBottom)) {
            // Row h lies just outside the image, so the bottom line is moved up by the pen width
            // to the last visible row.
            c.MoveTo(0, h - c.pen.Width);
            c.LineTo(w, h - c.pen.Width);
        }
    }
    // Drawing on the image is finished before Paint passes it to another canvas.
    c.End();
}

void TLabelFieldItem::Paint(plat::Canvas& canvas)
{
    PaintBase(canvas);
    const TRect r = RectPixels().Normalized();
    // Empty and very large fields get no buffer, which bounds the memory for one item. The product
    // is formed in 64 bits because, for example, 50000 by 50000 exceeds the 32-bit range.
    if (r.Width() <= 0 || r.Height() <= 0 || int64_t(r.Width()) * r.Height() > MaxFieldItemPixels)
        return;
    if (!fBuffer || fBuffer->width() != r.Width() || fBuffer->height() != r.Height())
        renderBuffer(r);
    canvas.Draw(r.Left, r.Top, *fBuffer);
}

// ---- cut marks ----

TLabelBaseCutMark::TLabelBaseCutMark(TDesignBox* box) : TBaseLabelLineItem(box)
{
    fLineOptions.SetLineType(ltVertLine);
    fLineOptions.SetColor(CutMarkColour);
    fLineOptions.SetLineWidthMu(350);
    // SetCutMarkPenStyle returns at once if the style is already active, and then would not touch
    // the line options. The two direct assignments make sure that the active style and the line
    // style agree from the start.
    SetCutMarkPenStyle(cpsDashDot);
    fActivePenStyle = cpsDashDot;
    fLineOptions.SetStyle(cutMarkPen(cpsDashDot));
}

void TLabelBaseCutMark::SetCutMarkPenStyle(TCutMarkPenStyle s)
{
    if (s == fActivePenStyle)
        return;
    fActivePenStyle = s;
    fLineOptions.SetStyle(cutMarkPen(s));
}

// The mark is shown only if all of its kinds are active. With kinds 011, active marks 001 hide it
// and 111 show it; a mark without kinds is shown in any case. Showing it brings back the default
// style, not the one last set.
void TLabelBaseCutMark::SetActiveCutMarks(TCutMarks activeCutMarks)
{
    const TCutMarks kinds = CutMarkKinds();
    const bool all = (kinds.bits() & activeCutMarks.bits()) == kinds.bits();
    SetCutMarkPenStyle(all ? fDefaultPenStyle : cpsClear);
}

void TLabelBaseCutMark::AssignTo(TDesignBoxBaseItem& dest) const
{
    if (auto* d = dynamic_cast<TLabelBaseCutMark*>(&dest)) {
        d->fDefaultPenStyle = fDefaultPenStyle;
        d->fActivePenStyle = fActivePenStyle;
        d->fCutMarkAlign = fCutMarkAlign;
    }
    TBaseLabelLineItem::AssignTo(dest);
}

void TLabelBaseCutMark::SaveToJson(plat::JsonObject& json) const
{
    TBaseLabelLineItem::SaveToJson(json);
    // The style in force is saved, so a mark that is hidden at that moment is stored as cpsClear.
    // The default style is not written at this level.
    json.add(QStringLiteral("cutMarkPenStyle"), EnumToName(fActivePenStyle));
}

void TLabelBaseCutMark::LoadFromJson(const plat::JsonObject& json)
{
    TBaseLabelLineItem::LoadFromJson(json);
    TCutMarkPenStyle s = fActivePenStyle;
    if (json.contains(QStringLiteral("cutMarkPenStyle"))) {
        readEnumOrDefault(json, QStringLiteral("cutMarkPenStyle"), s, cpsDashDot);
        // The style is set directly in both places, since the setter would skip the line options
        // when the loaded style equals the active one.
        fActivePenStyle = s;
        fLineOptions.SetStyle(cutMarkPen(s));
    }
}

// The mark length is a tenth of the unzoomed height, at most 30 and at least 5, then zoomed again.
// A height of 200 at scale 2 gives 100, then 10, then 20 pixels; a height of 40 at scale 1 gives
// 4, which is raised to 5. A scale of zero or less counts as 1, which avoids dividing by zero.
int32_t TLabelBaseCutMark::MarkLengthPx(int32_t heightPx, double scale)
{
    if (scale <= 0)
        scale = 1;
    auto d = static_cast<int32_t>(std::trunc(std::trunc(heightPx / scale) * 0.1));
    d = std::min(d, 30);
    if (d < 6)
        d = 5;
    return static_cast<int32_t>(std::trunc(scale * d));
}

// The bar stays between 2 and 5 pixels, so it remains visible when zoomed out and narrow when
// zoomed in.
int32_t TLabelBaseCutMark::BarWidthPx(double lineWidthMM, double scale)
{
    return std::clamp(DesignMMToPixels(lineWidthMM * scale), 2, 5);
}

void TLabelBaseCutMark::Paint(plat::Canvas& canvas)
{
    TBaseLabelLineItem::Paint(canvas);
    fLineOptions.SetLineType(ltNone);
    if (fActivePenStyle == cpsClear)
        return;
    const TRect r = RectPixels().Normalized();
    const double scale = GetScale();
    const int32_t e = MarkLengthPx(r.Height(), scale);
    const int32_t f = BarWidthPx(fLineOptions.LineWidthMM(), scale);
    canvas.pen = plat::Pen{fLineOptions.Color(), std::max(1, fLineOptions.LineWidthPx()),
                           canvasPen(fLineOptions.Style())};
    canvas.brush.Style = plat::bsClear;
    int32_t x1 = 0, x2 = 0;
    // With edges at 10 and 30 and a bar width of 5, the bar runs from 10 to 15 on the left, 24 to
    // 29 on the right and 18 to 22 in the centre, where halving 5 drops the remainder.
    switch (fCutMarkAlign) {
    case TAlignment::taLeftJustify: x1 = r.Left; x2 = r.Left + f; break;
    case TAlignment::taRightJustify: x1 = r.Right - f - 1; x2 = r.Right - 1; break;
    case TAlignment::taCenter: {
        const int32_t c = r.Left + r.Width() / 2;
        x1 = c - f / 2;
        x2 = c + f / 2;
        break;
    }
    }
    // Two outlined bars sit at one third and two thirds of the height. With top 0, height 90 and
    // length 9, the centres are 30 and 60 and the first bar runs from 26 to 34. Multiplying before
    // dividing keeps the rounding error below one pixel.
    for (int third = 1; third <= 2; ++third) {
        const int32_t y = r.Top + r.Height() * third / 3;
        canvas.Rectangle(x1, y - e / 2, x2, y + e / 2);
    }
}

// ---- spacers ----

void PaintLabelMargin(TBaseLabelSpacer& item, plat::Canvas& canvas)
{
    if (item.ShowBackground()) {
        const TRect r = item.RectPixels().Normalized();
        canvas.brush = plat::Brush{MarginHatchColour, plat::bsFDiagonal};
        canvas.pen = plat::Pen{MarginHatchColour, 1, plat::psDash};
        canvas.Rectangle(r.Left, r.Top, r.Right, r.Bottom);
    }
}

TLabelMargin::TLabelMargin(TDesignBox* box) : TBaseLabelSpacer(box)
{
    SetOptions({});
    FText = QStringLiteral("L/R Margin");
    fVisible = true;
    fShowBackground = true;
    fLineOptions.SetLineType(ltNone);
}

void TLabelMargin::Paint(plat::Canvas& canvas)
{
    PaintBase(canvas);
    PaintLabelMargin(*this, canvas);
    ApplyDesignFont(canvas, FFont, zoomedFontSize());
    // Lines come after the hatching so that they are not covered by it.
    DrawLines(canvas);
}

TRollMargin::TRollMargin(TDesignBox* box) : TBaseLabelSpacer(box)
{
    SetOptions({});
    FText = QStringLiteral("Margin");
    // Roll margins start without hatching, while label margins start with it.
    fShowBackground = false;
    fLineOptions.SetLineType(ltNone);
}

void TRollMargin::AssignTo(TDesignBoxBaseItem& dest) const
{
    if (auto* d = dynamic_cast<TRollMargin*>(&dest))
        d->fLaterality = fLaterality;
    TBaseLabelSpacer::AssignTo(dest);
}

void TRollMargin::SaveToJson(plat::JsonObject& json) const
{
    TBaseLabelSpacer::SaveToJson(json);
    json.add(QStringLiteral("laterality"), EnumToName(fLaterality));
}

void TRollMargin::LoadFromJson(const plat::JsonObject& json)
{
    TBaseLabelSpacer::LoadFromJson(json);
    // An unknown name gives latLeft; if no name can be read, the present side is kept.
    readEnumOrDefault(json, QStringLiteral("laterality"), fLaterality, latLeft);
}

void TRollMargin::Paint(plat::Canvas& canvas)
{
    PaintBase(canvas);
    PaintLabelMargin(*this, canvas);
    ApplyDesignFont(canvas, FFont, zoomedFontSize());
    DrawLines(canvas);
}

TLabelGroupSpace::TLabelGroupSpace(TDesignBox* box) : TBaseLabelSpacer(box)
{
    SetOptions({});
    FText = QStringLiteral("Group Space");
    fShowBackground = false;
}

// ---- panel break ----

void TPanelBreak::SetPageNumber(int32_t n)
{
    // Setting the same number again must not report a change.
    if (n == fPageNumber)
        return;
    fPageNumber = n;
    Changed();
}

void TPanelBreak::Paint(plat::Canvas& canvas)
{
    TDesignBoxItemFilledShape::Paint(canvas);
    TRect r = RectPixels().Normalized();
    // The inset is a fixed 4 pixels on each side and does not grow with the zoom.
    r.Left += 4;
    r.Right -= 4;
    canvas.brush = plat::Brush{MarginHatchColour, plat::bsSolid};
    canvas.FillRect({r.Left, r.Top, r.Right, r.Bottom});
    // A number of zero or less means the bar is drawn without one.
    if (fPageNumber <= 0)
        return;
    const double scale = GetScale();
    plat::Font f;
    // At small zoom, up to and including 0.7, bold Arial replaces the heavier Arial Black.
    f.Name = scale <= 0.7 ? QStringLiteral("Arial") : QStringLiteral("Arial Black");
    if (scale <= 0.7)
        f.Style = plat::fsBold;
    // The font height follows the zoom: -21 at 1.5 and -7 at 0.5.
    f.Height = static_cast<int>(std::lround(-14 * scale));
    f.FontColor = clWhite;
    canvas.font = f;
    canvas.brush.Style = plat::bsClear;
    const QString text = QString::number(fPageNumber);
    canvas.TextOut(r.Left + (r.Width() - canvas.TextWidth(text)) / 2, r.Top, text);
}

// The names are plain literals and do not follow the C++ types, so renaming a class leaves its
// registered name as it was until the string is edited too.
void registerDesignLabelItemClasses()
{
    RegisterDesignItemClass<TLabelBaseCutMark>(QStringLiteral("TLabelBaseCutMark"));
    RegisterDesignItemClass<TLabelGroupCutMark>(QStringLiteral("TLabelGroupCutMark"));
    RegisterDesignItemClass<TLabelJobCutMark>(QStringLiteral("TLabelJobCutMark"));
    RegisterDesignItemClass<TRollMargin>(QStringLiteral("TRollMargin"));
    RegisterDesignItemClass<TLabelMargin>(QStringLiteral("TLabelMargin"));
    RegisterDesignItemClass<TLabelGroupSpace>(QStringLiteral("TLabelGroupSpace"));
    RegisterDesignItemClass<TBaseLabelItem>(QStringLiteral("TBaseLabelItem"));
    RegisterDesignItemClass<TLabelItem>(QStringLiteral("TLabelItem"));
    RegisterDesignItemClass<TTitleLabelitem>(QStringLiteral("TTitleLabelitem"));
    RegisterDesignItemClass<TLabelFieldItem>(QStringLiteral("TLabelFieldItem"));
}
