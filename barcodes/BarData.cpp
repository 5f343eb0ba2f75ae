/*
 * Turns a text into a bar code symbol and paints it into a rectangle of a canvas, with a fitted
 * caption where one applies. Render and DrawBarCode first run the type's PrepText, which checks
 * and encodes the text and leaves the caption and error text behind, then hand the result to
 * RenderBarCode. That calls the type's DrawSymbol, either straight on the destination or on a work
 * bitmap with one pixel per module, which is then stretched into place. The one-dimensional types
 * draw through DrawBarPattern or DrawElement, which move a shared bar position and record the used
 * area; RenderBarCode must reset both before each symbol. An empty encoded string means nothing to
 * draw.
 */
#include "barcodes/BarData.h"

#include <QImage>
#include <cstring>

#include "barcodes/classEANBarCode.h"
#include "barcodes/classGS1Data.h"
#include "platform/gdi/FontCache.h"
#include "platform/rtl/Rtl.h"
#include "platform/vcl/ClassRegistry.h"

// ---------------------------------------------------------------------------
// Type tables

const char* const BarCodeClassNames[BarCodeTypeCountValue] = {
    "TBarCode",      "TBarCode128",        "TBarCode25",
    "TBarCode39",    "TBarCodeEAN13",      "TBarCodeEAN8",
    "TBarCode2D",    "TBarCodeDataMatrix", "TBarCodeDataMatrixGS1",
    "TBarCode128GS1"};

// Indexed by the ordinal of bcFontType like the other tables here, so a new type needs an entry at
// the same position in each of them. BarCodeName reads this one after a range check.
const QString BarCodeNames[BarCodeTypeCountValue] = {
    QStringLiteral("Text"),       QStringLiteral("Code 128"),  QStringLiteral("Code 2 of 5"),
    QStringLiteral("Code 3 of 9"), QStringLiteral("EAN-13"),   QStringLiteral("EAN-8"),
    QString::fromUtf8("QR Code\u00AE"), QStringLiteral("Datamatrix"),
    QStringLiteral("GS1 Data Matrix"), QStringLiteral("GS1 Code 128")};

// Differs from BarCodeNames in the last two entries, where the GS1 mark stands in brackets behind
// the symbology.
const QString BarCodeListNames[BarCodeTypeCountValue] = {
    QStringLiteral("Text"),       QStringLiteral("Code 128"),  QStringLiteral("Code 2 of 5"),
    QStringLiteral("Code 3 of 9"), QStringLiteral("EAN-13"),   QStringLiteral("EAN-8"),
    QString::fromUtf8("QR Code\u00AE"), QStringLiteral("Datamatrix"),
    QStringLiteral("Datamatrix (GS1)"), QStringLiteral("Code 128 (GS1)")};

// Same order as the names; a swapped pair would put one type's description beside another type.
const QString BarCodeDescriptions[BarCodeTypeCountValue] = {
    QStringLiteral("Convert to text"),
    QStringLiteral("Shipping & supply chain"),
    QStringLiteral("Packaging, Warehouse & Distribution"),
    QStringLiteral("Automotive & Defense"),
    QStringLiteral("Electronics, Retail & Govt"),
    QStringLiteral("Retail"),
    QStringLiteral("Retail, Entertainment & Advertising"),
    QStringLiteral("Retail, wholesale & accounting"),
    QStringLiteral("GS1 variant of datamatrix"),
    QStringLiteral("GS1 variant of code 128")};

// The EAN-13 sample carries its check digit too: the odd places add up to 26 and the even ones to
// 22, 26 + 3 * 22 = 92, and 8 more reach the next ten.
const QString BarCodeSampleTexts[BarCodeTypeCountValue] = {
    QString(),
    QStringLiteral("1"),
    QStringLiteral("123"),
    QStringLiteral("3"),
    QStringLiteral("1234567890128"),
    // With its check digit (12345678 would draw the refused-data cross).
    QStringLiteral("12345670"),
    QStringLiteral("welkor"),
    QStringLiteral("welkor"),
    QStringLiteral("(01)1234567890(7001)123456789"),
    QStringLiteral("(01)1234567890(7001)123456789")};

// ---------------------------------------------------------------------------
// Registration

plat::Font& BarcodeDefaultFont() {
    // Built on the first call and shared from then on. RenderBarCode starts each caption from it,
    // so a caller that changes it through the returned reference changes the captions drawn later.
    static plat::Font font = [] {
        plat::Font f;
        f.Name = QStringLiteral("Arial");
        f.SetSize(10);
        f.FontColor = plat::clBlack;
        return f;
    }();
    return font;
}

// CreateTyped finds its classes by name, so a type left out here ends in its "Unknown barcode
// class" exception. The two-dimensional types are registered elsewhere.
void registerBarData1DClasses() {
    plat::RegisterClass<TBarcode>();
    plat::RegisterClass<TBarCodeWithHeight>();
    plat::RegisterClass<TBarCode128>();
    plat::RegisterClass<TBarCode39>();
    plat::RegisterClass<TBarCode25>();
    plat::RegisterClass<TBarCodeBaseEAN>();
    plat::RegisterClass<TBarCodeEAN13>();
    plat::RegisterClass<TBarCodeEAN8>();
    plat::RegisterClass<TBarCode128GS1>();
}

// ---------------------------------------------------------------------------
// TBarcode

namespace {

// Target column x reads source column x * sw / dw, and rows work the same way: 3 columns stretched
// to 6 read 0, 0, 1, 1, 2, 2. The products are taken in 64 bits so that large sizes cannot
// overflow them.
QImage stretchNearest(const QImage& srcIn, const QSize& size) {
    const QImage src = srcIn.format() == QImage::Format_RGB32 ? srcIn : srcIn.convertToFormat(QImage::Format_RGB32);
    if (src.size() == size) return src;
    QImage dst(size, QImage::Format_RGB32);
    const int sw = src.width(), sh = src.height(), dw = size.width(), dh = size.height();
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return dst;
    // The column map is the same for each row, so the divisions are done once per column here and
    // not once per pixel.
    std::vector<int> xmap(static_cast<size_t>(dw));
    for (int x = 0; x < dw; ++x) xmap[size_t(x)] = int(int64_t(x) * sw / dw);
    int lastSy = -1;
    const uint32_t* lastRow = nullptr;
    for (int y = 0; y < dh; ++y) {
        const int sy = int(int64_t(y) * sh / dh);
        auto* out = reinterpret_cast<uint32_t*>(dst.scanLine(y));
        // When enlarging, neighbouring rows often come from the same source row; the one just
        // written is then copied whole.
        if (sy == lastSy && lastRow) {
            std::memcpy(out, lastRow, size_t(dw) * 4);
        } else {
            const auto* in = reinterpret_cast<const uint32_t*>(src.constScanLine(sy));
            for (int x = 0; x < dw; ++x) out[x] = in[xmap[size_t(x)]];
        }
        lastSy = sy;
        lastRow = out;
    }
    return dst;
}

// Draws the first usedW columns of the work bitmap stretched (nearest pixel)
// into target. A bar symbol (all rows alike) becomes one filled rectangle per
// dark run: exactly the pixels of the stretch, crisp on vector targets too.
bool rowsAlike(const QImage& work, int usedW) {
    // Compares each row with row 0 over the first usedW pixels; columns further right do not
    // count. RGB32 is required because the byte count assumes four bytes per pixel. A bitmap of
    // one row counts as alike.
    const int h = work.height();
    bool alike = work.format() == QImage::Format_RGB32 && h > 0;
    const size_t rowBytes = size_t(usedW) * 4;
    for (int y = 1; alike && y < h; ++y)
        alike = std::memcmp(work.constScanLine(0), work.constScanLine(y), rowBytes) == 0;
    return alike;
}

// A plain raster target takes a bar symbol as one stretched row repeated down
// the target (row copies instead of a fill per bar and row).
bool rasterRowTarget(plat::Canvas& canvas) {
    // Each condition rules out a case where drawing would be more than a plain copy of pixels: a
    // clip, a transform, smoothing, another copy mode or a pixel format that is not 32 bits wide.
    const QImage* img = canvas.Image();
    return img && !canvas.IsPainting() && !canvas.HasClip() && canvas.WorldTransform().isIdentity() &&
           canvas.copyMode == plat::cmSrcCopy && !canvas.smoothStretch &&
           (img->format() == QImage::Format_RGB32 || img->format() == QImage::Format_ARGB32 ||
            img->format() == QImage::Format_ARGB32_Premultiplied);
}

// covered: part of the target that is painted over right after (the
// caption's cell); a row copy leaves it out.
void stretchInto(plat::Canvas& canvas, const QImage& work, int usedW, const plat::Rect& target, plat::Color light,
                 bool alike, bool asRow, const plat::Rect& covered) {
    // Three ways lead to the same picture: one stretched row repeated down a raster target, one
    // filled rectangle per dark run for other canvases, and a full nearest-pixel stretch for
    // symbols whose rows differ.
    const int dw = target.Width();
    if (alike && asRow && dw > 0 && target.Height() > 0) {
        // Every pixel of the row is written: light modules in the light
        // colour the background fill would have left.
        const auto* src = reinterpret_cast<const uint32_t*>(work.constScanLine(0));
        QImage row(dw, 1, QImage::Format_RGB32);
        auto* out = reinterpret_cast<uint32_t*>(row.scanLine(0));
        // Source column x * usedW / dw, stepped without a division per pixel.
        int sx = 0, acc = 0;
        // With usedW 3 and dw 7 the accumulator yields source columns 0, 0, 0, 1, 1, 2, 2, the
        // same as the division. sx reaches usedW only after the last pixel, so it is not read
        // there.
        for (int x = 0; x < dw; ++x) {
            // The alpha byte is set because the target may be an ARGB32 image, where it counts.
            out[x] = src[sx] | 0xFF000000u;
            acc += usedW;
            while (acc >= dw) acc -= dw, ++sx;
        }
        // Cutting the covered part down to the target keeps the four pieces below inside it. If
        // nothing is left of it, the row goes over the whole target in one call.
        const plat::Rect c = plat::IntersectRect(covered, target);
        if (c.Left >= c.Right || c.Top >= c.Bottom) {
            canvas.StretchDraw(target, row);
            return;
        }
        // Draws one piece of the target around the covered cell; empty pieces drop out, so a cell
        // that touches an edge needs no special case.
        auto part = [&](int l, int t, int r, int b) {
            if (l >= r || t >= b) return;
            // A piece of full width can use the row as it is. A narrower one needs a view that
            // starts at its own column, since the whole row would otherwise be squeezed into it.
            // The view borrows the pixels, so row has to outlive it.
            if (l == target.Left && r == target.Right) {
                canvas.StretchDraw({l, t, r, b}, row);
                return;
            }
            // A view of the row's pixels, no copy.
            const QImage view(row.constBits() + qsizetype(l - target.Left) * 4, r - l, 1, row.bytesPerLine(),
                              QImage::Format_RGB32);
            canvas.StretchDraw({l, t, r, b}, view);
        };
        // The pieces are the band above the cell, the parts left and right of it, and the band
        // below.
        part(target.Left, target.Top, target.Right, c.Top);
        part(target.Left, c.Top, c.Left, c.Bottom);
        part(c.Right, c.Top, target.Right, c.Bottom);
        part(target.Left, c.Bottom, target.Right, target.Bottom);
        return;
    }
    if (alike && dw > 0) {
        // Light runs are skipped, so the caller must have filled the target with the light colour
        // before. RenderBarCode does so whenever it does not ask for the row copy.
        const auto* row = reinterpret_cast<const uint32_t*>(work.constScanLine(0));
        const QRgb lightRgb = plat::ToQColor(light).rgb() | 0xFF000000u;
        const plat::Brush saved = canvas.brush;
        int x = 0;
        while (x < dw) {
            // The run is measured in target pixels: it grows as long as the source column behind
            // the next pixel has the same colour. Each bar thus becomes one rectangle without
            // seams.
            const uint32_t c = row[int64_t(x) * usedW / dw];
            int e = x + 1;
            while (e < dw && row[int64_t(e) * usedW / dw] == c) ++e;
            if ((c | 0xFF000000u) != lightRgb) {
                canvas.brush = {plat::FromQColor(QColor::fromRgb(c)), plat::bsSolid};
                canvas.FillRect({target.Left + x, target.Top, target.Left + e, target.Bottom});
            }
            x = e;
        }
        canvas.brush = saved;
        return;
    }
    // The unused columns are cut off first, otherwise they would take up a share of the target's
    // width.
    const QImage src = usedW == work.width() ? work : work.copy(0, 0, usedW, work.height());
    canvas.Draw(target.Left, target.Top, stretchNearest(src, QSize(target.Width(), target.Height())));
}

// Caption point sizes fitted to a caption height, per thread.
struct CaptionFit {
    plat::Font font; // at the size the fit starts from
    int dpi = 0;
    // Height the caption had to fit, in the canvas's units; RenderBarCode takes a fifth of the
    // rectangle's height.
    int T = 0;
    // Value of FontCacheGeneration when the fit was made. An entry with another value no longer
    // matches, so sizes measured earlier are not reused after it changes.
    unsigned generation = 0;
    // Result of the fit in points, before any further reduction for a caption that is too wide.
    int size = 0;
};

// Each thread keeps its own list, so no lock is needed, and a fit made in one thread is not seen
// by another.
std::vector<CaptionFit>& captionFits() {
    thread_local std::vector<CaptionFit> fits;
    return fits;
}

// The list is bounded at 32 entries. When it is full the oldest one goes, whether or not it was
// used lately.
void rememberCaptionFit(CaptionFit fit) {
    auto& fits = captionFits();
    if (fits.size() >= 32) fits.erase(fits.begin());
    fits.push_back(std::move(fit));
}

} // namespace

PLAT_DEFINE_CLASS_NAMED(TBarcode, "TBarcode")

void TBarcode::declareProperties(plat::PropertyTable<TBarcode>& p) {
    // The caption is marked as not stored: PrepText of most types here overwrites it with the text
    // it is given. The type has no default value declared, unlike the flags and the indent.
    p.integer("BarCodeType", &TBarcode::GetBarCodeTypeOrd, &TBarcode::SetBarCodeType);
    p.boolean("TextBelow", &TBarcode::TextBelow, &TBarcode::SetTextBelow).def(true);
    p.boolean("WideText", &TBarcode::WideText, &TBarcode::SetWideText).def(true);
    p.string("Caption", &TBarcode::Caption, &TBarcode::SetCaption).stored(false);
    p.integer("IndentPercent", &TBarcode::IndentPercent, &TBarcode::SetIndentPercent).def(10);
}

TBarcode::TBarcode(plat::Component* AOwner) : TNamedControl(AOwner) { ClearRectUsed(); }
TBarcode::~TBarcode() = default;

// Creates the class named in BarCodeClassNames for the type. An ordinal past the table or an empty
// name falls back to the plain text object; a name that cannot be resolved to a creatable barcode
// class raises an exception.
TBarcode* TBarcode::CreateTyped(plat::Component* AOwner, bcFontType Value) {
    const char* name = int(Value) < BarCodeTypeCountValue ? BarCodeClassNames[Value] : nullptr;
    if (!name || !*name) name = "TBarCode";
    // Every barcode field makes one: the name is looked up as it stands.
    const plat::ClassInfo* info = plat::FindClass(QLatin1StringView(name));
    // The descent from TBarcode is checked here because the static_cast below relies on it.
    if (!info || !info->inheritsFrom(TBarcode::staticClassInfo()) || !info->canCreate())
        throw plat::Exception(QStringLiteral("Unknown barcode class - %1 - unable to create bar code").arg(QLatin1StringView(name)));
    auto* obj = static_cast<TBarcode*>(info->create(AOwner));
    // Set after creation because constructors write a type of their own: TBarCode128 sets
    // bcCode128, for example. The requested value has to win.
    obj->FBarCodeType = Value;
    return obj;
}

// No owner component is passed, so the returned pointer alone is responsible for deleting the
// object.
std::unique_ptr<TBarcode> TBarcode::CreateTyped(bcFontType Value) {
    return std::unique_ptr<TBarcode>(CreateTyped(nullptr, Value));
}

// An index outside the table gives a null string, so callers may pass an unchecked ordinal.
QString TBarcode::BarCodeName(int index) {
    if (index < 0 || index >= BarCodeTypeCountValue) return QString();
    return BarCodeNames[index];
}

// Copies the settings, not the drawing state or the last error. The object's own name is cleared
// rather than taken from the source.
void TBarcode::Assign(const TBarcode& Source) {
    FBarCodeType = Source.FBarCodeType;
    setName(QString());
    SetCaption(Source.FCaption);
    SetTextBelow(Source.FTextBelow);
    SetWideText(Source.FWideText);
    SetIndentPercent(Source.FIndentPercent);
}

// Another barcode of whatever type takes over the settings through its Assign; other destinations
// are left to the base class.
void TBarcode::assignTo(plat::Persistent& Dest) const {
    if (auto* b = dynamic_cast<TBarcode*>(&Dest)) {
        b->Assign(*this);
        return;
    }
    TNamedControl::assignTo(Dest);
}

void TBarcode::Dump(const QString&, bool) {}

// An ordinal outside the tables is ignored and the old type stays, which keeps the field valid as
// a table index.
void TBarcode::SetBarCodeType(int Value) {
    if (Value >= 0 && Value < BarCodeTypeCountValue) FBarCodeType = bcFontType(Value);
}
void TBarcode::SetTextBelow(bool Value) { FTextBelow = Value; }
void TBarcode::SetWideText(bool Value) { FWideText = Value; }
void TBarcode::SetCaption(const QString& Value) { FCaption = Value; }
// Values outside 0 to 20 are ignored, not clamped. RenderBarCode takes the margin off on each
// side, so even at 20 at least 60 percent of the width and height remain for the symbol.
void TBarcode::SetIndentPercent(int Value) {
    if (Value >= 0 && Value <= 20) FIndentPercent = Value;
}

// The empty state has its left and top at the largest int and its right and bottom at 0, so that
// widening it by minimum and maximum lets the first element set all four edges. Without the reset
// the marks of the previous symbol would still count.
void TBarcode::ClearRectUsed() {
    RectUsed = {std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), 0, 0};
}

// The plain object encodes nothing and hands the text back unchanged. The derived versions follow
// the same contract: clear the old error, and on refusal return an empty string with the reason in
// FLastError.
QString TBarcode::PrepText(const QString& text, bool, const QString&) {
    FLastError.clear();
    FCaption = text;
    return text;
}

plat::Rect TBarcode::DrawSymbol(const QString& txtEncoded, plat::Canvas& Canvas, const plat::Rect& Rect, bool) {
    // A plain object writes its text and marks nothing, so no bitmap reaches
    // the destination.
    Canvas.TextOut(Rect.Left, Rect.Top, txtEncoded);
    return Rect;
}

// Zero means that no width is known in advance; RenderBarCode then uses the width of the
// rectangle.
int TBarcode::SymbolModules(const QString&) const { return 0; }

// Draws one run of n equal modules and moves the bar position behind it in the current direction.
// A light run paints nothing, yet it moves the position and counts as used, so the background has
// to be light already.
void TBarcode::DrawElement(plat::Canvas& Canvas, int n, int Height, bool dark) {
    int l = 0, t = 0, r = 0, b = 0;
    const int x = barPosX, y = barPosY;
    switch (Dir) {
    case dirLeftRight:
        l = x; r = x + n; t = y; b = y + Height; barPosX = x + n;
        break;
    case dirRightLeft:
        // Counted backwards with x itself included: x = 9 and n = 3 cover pixels 7, 8 and 9, the
        // right edge being exclusive, and the next run starts at 6.
        l = x - n + 1; r = x + 1; t = y - Height + 1; b = y + 1; barPosX = x - n;
        break;
    case dirUp:
        l = x; r = x + Height; t = y - n + 1; b = y + 1; barPosY = y - n;
        break;
    case dirdown:
        l = x - Height; r = x; t = y; b = y + n; barPosY = y + n;
        break;
    }
    const plat::Rect rect{l, t, r, b};
    if (dark && &Canvas == fWork.canvas && Canvas.brush.BrushColor == fWork.color &&
        Canvas.brush.Style == plat::bsSolid && !Canvas.HasClip() && !Canvas.IsPainting() &&
        Canvas.WorldTransform().isIdentity()) {
        // The work bitmap is written directly: a drawing call per element
        // costs more than its pixels.
        const int cl = std::max(l, 0), cr = std::min(r, fWork.width);
        const int ct = std::max(t, 0), cb = std::min(b, fWork.height);
        for (int yy = ct; cl < cr && yy < cb; ++yy) {
            uint32_t* line = fWork.bits + fWork.stride * yy;
            std::fill(line + cl, line + cr, fWork.pixel);
        }
    } else if (dark) {
        // Other RGB32 images without clip or transform are also written directly, with the pixel
        // value worked out from the brush. Whatever remains, such as a painter or a vector device,
        // goes through FillRect.
        QImage* img = Canvas.IsPainting() ? nullptr : Canvas.Image();
        if (img && img->format() == QImage::Format_RGB32 && !Canvas.HasClip() &&
            Canvas.WorldTransform().isIdentity()) {
            const plat::Rect c = plat::IntersectRect(rect, {0, 0, img->width(), img->height()});
            const uint32_t px = plat::ToQColor(Canvas.brush.BrushColor).rgb() | 0xFF000000u;
            if (c.Top < c.Bottom && c.Left < c.Right) {
                const qsizetype stride = img->bytesPerLine();
                uchar* row = img->bits() + stride * c.Top;
                for (int yy = c.Top; yy < c.Bottom; ++yy, row += stride) {
                    auto* line = reinterpret_cast<uint32_t*>(row);
                    std::fill(line + c.Left, line + c.Right, px);
                }
            }
        } else {
            Canvas.FillRect(rect);
        }
    }
    // The full rectangle is recorded, not the part cut to the image, and light runs are included.
    // Trailing light modules such as the gap of Code 39 therefore belong to the symbol's width.
    AddToRectUsed(rect);
}

// Draws up to 32 modules from a bit mask, lowest bit first, where a set bit is dark. Neighbouring
// equal bits are joined into one run, so a wide bar is one rectangle.
void TBarcode::DrawBarPattern(uint32_t Pattern, plat::Canvas& Canvas, int Modules, int Height) {
    // A height of 0 stands for the bar height given to RenderBarCode.
    if (Height == 0) Height = barLenH;
    if (Dir == dirLeftRight && Height > 0 && Modules > 0 && &Canvas == fWork.canvas &&
        Canvas.brush.BrushColor == fWork.color && Canvas.brush.Style == plat::bsSolid && !Canvas.HasClip() &&
        !Canvas.IsPainting() && Canvas.WorldTransform().isIdentity()) {
        // What DrawElement does run by run, on the work bitmap in one pass.
        const int x = barPosX, y = barPosY;
        // The rows are cut to the bitmap once for the whole pattern; the columns are cut per run
        // below.
        const int ct = std::max(y, 0), cb = std::min(y + Height, fWork.height);
        for (int k = 0; k < Modules;) {
            const bool bit = (Pattern >> k) & 1u;
            int n = 1;
            while (k + n < Modules && (((Pattern >> (k + n)) & 1u) != 0) == bit) ++n;
            const int cl = std::max(x + k, 0), cr = std::min(x + k + n, fWork.width);
            for (int yy = ct; bit && cl < cr && yy < cb; ++yy)
                std::fill(fWork.bits + fWork.stride * yy + cl, fWork.bits + fWork.stride * yy + cr, fWork.pixel);
            k += n;
        }
        // One rectangle over all modules, the same area the single runs would have marked between
        // them.
        AddToRectUsed({x, y, x + Modules, y + Height});
        barPosX = x + Modules;
        return;
    }
    // Other directions and canvases take the slower way through DrawElement, which does its own
    // clipping and moves the position.
    int k = 0;
    while (k < Modules) {
        const bool bit = (Pattern >> k) & 1u;
        int n = 1;
        while (k + n < Modules && (((Pattern >> (k + n)) & 1u) != 0) == bit) ++n;
        DrawElement(Canvas, n, Height, bit);
        k += n;
    }
}

// Fixed start values: left to right from the origin with a bar height of 32. The height hardly
// matters for full-height bars, since RenderBarCode reduces them to one row and stretches that.
void TBarcode::Render(const QString& barText, plat::Canvas& toCanvas, const plat::Rect& DestRect,
                      const QString& BarCodeData) {
    const QString encoded = PrepText(barText, true, BarCodeData);
    RenderBarCode(encoded, toCanvas, dirLeftRight, 0, 0, 32, DestRect, true);
}

// The position and height are in work bitmap pixels unless the symbol is drawn directly. Option
// reaches DrawSymbol only; PrepText is given true regardless, so Code 39 gets its check character
// here too.
void TBarcode::DrawBarCode(const QString& barText, plat::Canvas& toCanvas, bcDirection inDir, int inX, int inY,
                           int inH, const plat::Rect& ClipRect, bool Option) {
    const QString encoded = PrepText(barText, true, QString());
    RenderBarCode(encoded, toCanvas, inDir, inX, inY, inH, ClipRect, Option);
}

void TBarcode::RenderBarCode(const QString& txtEncoded, plat::Canvas& toCanvas, bcDirection inDir, int inX,
                             int inY, int inH, const plat::Rect& ClipRect, bool Option) {
    // Cleared before the early returns, so after a call that drew no symbol it does not show the
    // place of an older one.
    FLastSymbolRect = {};
    if (txtEncoded.isEmpty()) return;
    ClearRectUsed();
    Dir = inDir;
    barPosX = inX;
    barPosY = inY;
    barLenH = inH;

    const int W = ClipRect.Width();
    const int H = ClipRect.Height();
    // This return must stay above SaveDC; from there on the method runs through to RestoreDC.
    if (W <= 0 || H <= 0) return;
    const bool withHeight = DrawsWithHeight();
    // On a PDF or a page printer a symbol that fills its rectangle is drawn
    // there itself: its one-pixel-per-module bitmap stretched by the device
    // (modules of exactly equal size), not first resampled to device pixels.
    const bool onDevice = withHeight && !DrawsDirect() && toCanvas.IsVectorDevice();
    const bool direct = DrawsDirect() || onDevice;
    // Room for the caption is a fifth of the height, so a rectangle 100 high gives 20. Below a
    // height of 5 the division gives 0 and the caption is dropped. Types listed in
    // BarCodeTypesOwnText take no room here.
    const int T = (FTextBelow && !FCaption.isEmpty() && !BarCodeTypesOwnText.contains(FBarCodeType)) ? H / 5 : 0;
    // Symbol area in coordinates of the work bitmap, whose origin is the corner of ClipRect. The
    // direct branch shifts it to the canvas and shifts its result back.
    plat::Rect S{0, 0, W, H};

    // Paired with RestoreDC at the end, since the font, brush, pen and text alignment of the
    // caller's canvas are changed in between.
    const int savedDC = toCanvas.SaveDC();
    int captionH = 0, captionW = 0;
    if (T > 0) {
        toCanvas.font.Assign(BarcodeDefaultFont());
        toCanvas.font.Escapement = 0;
        auto measure = [&]() {
            const plat::Size sz = toCanvas.TextExtent(FCaption);
            captionW = sz.cx;
            captionH = sz.cy;
        };
        // Point sizes here; the loops stop at 1 point.
        int size = std::max(1, toCanvas.font.Size());
        auto setSize = [&](int s) {
            size = std::max(1, s);
            toCanvas.font.SetSize(size);
            measure();
        };
        // The fit to the height depends on the font and the device only,
        // never on the text: labels of one layout ask the same question.
        const int dpi = toCanvas.PixelsPerInchY();
        const unsigned generation = plat::FontCacheGeneration();
        CaptionFit* known = nullptr;
        // The lookup has to run while the canvas still holds the starting font, because that font
        // with its starting size is part of the key.
        for (CaptionFit& f : captionFits())
            if (f.T == T && f.dpi == dpi && f.generation == generation && f.font == toCanvas.font) known = &f;
        if (known) {
            setSize(known->size);
        } else {
            // Copied before setSize changes the canvas font; a key with the fitted size would not
            // match the next lookup.
            const plat::Font start = toCanvas.font;
            setSize(size);
            // Grows until the height reaches T, then steps back if it went past. With T = 20 and
            // heights of 19 at 12 points and 21 at 13, it climbs to 13 and returns to 12. The
            // guard ends the loop for a font whose height does not keep growing.
            for (int guard = 0; captionH < T && guard < 4000; ++guard) setSize(size + 1);
            while (captionH > T && size > 1) setSize(size - 1);
            rememberCaptionFit({start, dpi, T, generation, size});
        }
        while (captionW > W && size > 1) setSize(size - 1);
        // The reduction for width just above depends on the text, so it comes after the fit has
        // been remembered. The symbol gives up the height actually measured, not the whole of T.
        S.Bottom -= captionH;
    }

    plat::Rect Sym;
    plat::Rect R = ClipRect;
    if (direct) {
        // Same pixels as a 1:1 work bitmap, drawn where they belong. The
        // symbol fills its own rectangle with the light colour; the rest of
        // the destination is filled here.
        const plat::Rect absS = plat::OffsetRect(S, ClipRect.Left, ClipRect.Top);
        toCanvas.brush = {fWhiteColor, plat::bsSolid};
        if (absS != ClipRect || onDevice) toCanvas.FillRect(ClipRect);
        toCanvas.brush = {fBlackColor, plat::bsSolid};
        toCanvas.pen = {fBlackColor, 1, plat::psClear, plat::pmCopy};
        Sym = DrawSymbol(txtEncoded, toCanvas, absS, Option);
        // On a vector device the bitmap of the symbol fills the rectangle, so all of ClipRect is
        // reported. An untouched RectUsed means nothing was drawn, and the reported place stays
        // empty.
        if (!RectUsedEmpty()) FLastSymbolRect = onDevice ? ClipRect : Sym;
        // Back to coordinates relative to ClipRect, because the caption code below adds its corner
        // again.
        Sym = plat::OffsetRect(Sym, -ClipRect.Left, -ClipRect.Top);
    } else {
        int workW = W;
        // One pixel per module, so the bitmap must hold the whole symbol even when the rectangle
        // is narrower. Ten Code 128 characters need 11 * 9 + 13 = 112 columns and would lose bars
        // in a width of 100.
        if (!withHeight) workW = std::max(W, SymbolModules(txtEncoded));
        // Bars from the top row down to barLenH: one row holds the symbol.
        if (!withHeight && FullHeightBars() && Dir == dirLeftRight && barPosY == 0) barLenH = 1;
        const int workH = withHeight ? H : std::max(1, barLenH);
        // A symbol as large as its rectangle on a plain image is drawn where
        // it lands: the work bitmap is that part of the image itself (the
        // same pixels as drawing apart and copying them in, without the
        // allocation and the copy).
        QImage* onto = withHeight ? toCanvas.DirectImage() : nullptr;
        // The work image is laid over raw pixels of the destination, so the rectangle must lie
        // wholly inside it and the format must match.
        const bool inPlace = onto && onto->format() == QImage::Format_RGB32 && ClipRect.Left >= 0 &&
                             ClipRect.Top >= 0 && ClipRect.Right <= onto->width() && ClipRect.Bottom <= onto->height();
        QImage work = inPlace ? QImage(onto->bits() + qsizetype(ClipRect.Top) * onto->bytesPerLine() +
                                           qsizetype(ClipRect.Left) * qsizetype(sizeof(QRgb)),
                                       workW, workH, onto->bytesPerLine(), QImage::Format_RGB32)
                              : QImage(workW, workH, QImage::Format_RGB32);
        // The drawing methods paint dark modules only, so the light ones come from this fill.
        work.fill(plat::ToQColor(fWhiteColor));
        {
            plat::Canvas wc(&work);
            wc.brush = {fBlackColor, plat::bsSolid};
            wc.pen = {fBlackColor, 1, plat::psClear, plat::pmCopy};
            wc.font.Assign(toCanvas.font);
            // Lets DrawElement and DrawBarPattern recognise this canvas and write its pixels
            // directly. The stride is counted in pixels, hence the division by 4, and the pixel
            // value is made ready for the dark colour, which is why they compare the brush with
            // it.
            fWork = {&wc, reinterpret_cast<uint32_t*>(work.bits()), work.bytesPerLine() / 4, work.width(), work.height(),
                     fBlackColor, plat::ToQColor(fBlackColor).rgb() | 0xFF000000u};
            // Clears the shortcut on leaving the block, also by an exception. It would otherwise
            // keep pointers to a canvas and pixels that are gone.
            struct Forget {
                WorkPixels& w;
                ~Forget() { w = {}; }
            } forget{fWork};
            Sym = DrawSymbol(txtEncoded, wc, S, Option);
            // The canvas is finished before the bitmap is read below.
            wc.End();
        }
        if (inPlace) {
            if (!RectUsedEmpty()) FLastSymbolRect = ClipRect;
        } else if (!RectUsedEmpty()) {
            // The right edge of the marks is the width to stretch. It may lie beyond the bitmap,
            // since elements are recorded uncut, so it is clamped.
            const int usedW = std::clamp(RectUsed.Right, 1, work.width());
            int d = 0;
            if (!withHeight) {
                const int dx = int(plat::RoundHalfEven(W / 100.0 * FIndentPercent));
                const int dy = int(plat::RoundHalfEven(H / 100.0 * FIndentPercent));
                // The smaller margin is used on all sides: 300 by 100 at 10 percent gives 30 and
                // 10, so 10 is taken off and R is 280 by 80.
                d = std::min(dx, dy);
            }
            R = plat::InflateRect(ClipRect, -d, -d);
            if (!R.IsEmpty()) {
                toCanvas.brush = {fWhiteColor, plat::bsSolid};
                plat::Rect target = R;
                if (!withHeight && R.Width() >= usedW) {
                    // Whole device pixels per module keep the bar widths even
                    // at thermal resolutions; the symbol stays inside R.
                    const int m = R.Width() / usedW;
                    // Continuing with R 280 wide and 112 modules: 2 pixels each make 224, and the
                    // 56 left over are split into 28 on either side. An R narrower than the symbol
                    // skips this and the modules are squeezed into it.
                    const int drawW = m * usedW;
                    const int x = R.Left + (R.Width() - drawW) / 2;
                    target = {x, R.Top, x + drawW, R.Bottom};
                }
                const bool alike = rowsAlike(work, usedW);
                const bool asRow = alike && rasterRowTarget(toCanvas);
                if (asRow) {
                    // The row covers the target; only the strips beside it
                    // need the light fill.
                    toCanvas.FillRect({R.Left, R.Top, target.Left, R.Bottom});
                    toCanvas.FillRect({target.Right, R.Top, R.Right, R.Bottom});
                } else {
                    toCanvas.FillRect(R);
                }
                // The caption's light cell (its band with wide text) goes
                // over the bars below: those pixels need no bar copy.
                plat::Rect covered{};
                // The cell worked out here must match the place where the caption is drawn further
                // down, formula for formula. If the two drift apart, a strip shows neither bars
                // nor light fill. The EAN types are left out as they get no caption from this
                // method.
                if (asRow && T > 0 && !withHeight && !dynamic_cast<TBarCodeBaseEAN*>(this)) {
                    const int cy = std::max(ClipRect.Top, R.Bottom - captionH);
                    int cx = std::max(ClipRect.Left, R.Left + (R.Width() - captionW) / 2);
                    if (cx + captionW > ClipRect.Left + W) cx = ClipRect.Left + W - captionW;
                    covered = FWideText ? plat::Rect{R.Left, cy, R.Right, R.Bottom}
                                        : plat::Rect{cx, cy, cx + captionW, cy + captionH};
                }
                stretchInto(toCanvas, work, usedW, target, fWhiteColor, alike, asRow, covered);
                // The stretched bars without the margin or the strips beside them, including the
                // part that a caption will cover.
                FLastSymbolRect = target;
            }
        }
    }

    // The EAN types are skipped because their painters are told to write the text themselves.
    if (T > 0 && !dynamic_cast<TBarCodeBaseEAN*>(this)) {
        int x = 0, y = 0;
        if (withHeight) {
            // Centred under the symbol, in the room that was taken off the bottom of S. Both
            // values are relative to ClipRect until its corner is added.
            x = ClipRect.Left + std::max(0, Sym.Left + (Sym.Width() - captionW) / 2);
            y = ClipRect.Top + std::max(0, S.Bottom);
        } else {
            // The caption sits on the lower end of the bars, which run down the full height of R.
            y = std::max(ClipRect.Top, R.Bottom - captionH);
            if (FWideText) {
                toCanvas.brush = {fWhiteColor, plat::bsSolid};
                // Wide text clears the whole width of R behind the caption, so no bar ends show
                // beside it; without it they remain visible left and right of the text.
                toCanvas.FillRect({R.Left, y, R.Right, R.Bottom});
            }
            x = std::max(ClipRect.Left, R.Left + (R.Width() - captionW) / 2);
        }
        // Keeps the right end of the caption inside the rectangle by moving it left.
        if (x + captionW > ClipRect.Left + W) x = ClipRect.Left + W - captionW;
        // Opaque text: each cell is filled in the light colour behind the glyphs.
        toCanvas.brush = {fWhiteColor, plat::bsSolid};
        toCanvas.font.FontColor = fBlackColor;
        toCanvas.SetTextAlign(plat::TA_LEFT | plat::TA_TOP);
        toCanvas.TextOut(x, y, FCaption);
    }
    toCanvas.RestoreDC(savedDC);
}

// ---------------------------------------------------------------------------
// TBarCodeWithHeight

PLAT_DEFINE_CLASS(TBarCodeWithHeight)

void TBarCodeWithHeight::declareProperties(plat::PropertyTable<TBarCodeWithHeight>& p) {
    p.enumeration("Alignment", &TBarCodeWithHeight::Alignment, &TBarCodeWithHeight::SetAlignment,
                  {"bcaLeft", "bcaRight", "bcaCentre"})
        .def(bcaCentre);
    p.enumeration("PixelMode", &TBarCodeWithHeight::PixelMode, &TBarCodeWithHeight::SetPixelMode,
                  {"pmStandard", "pmDotPeen"})
        .def(pmStandard);
    p.integer("PixelReduction", &TBarCodeWithHeight::PixelReduction, &TBarCodeWithHeight::SetPixelReduction);
    p.boolean("PixelReductionActive", &TBarCodeWithHeight::PixelReductionActive,
              &TBarCodeWithHeight::SetPixelReductionActive);
    p.integer("PixelReductionThresholdMu", &TBarCodeWithHeight::PixelReductionThresholdMu,
              &TBarCodeWithHeight::SetPixelReductionThresholdMu);
}

// One set of defaults for the whole program, returned by reference so that it can be changed.
// Constructors copy it, so a change affects objects created afterwards and not existing ones.
TBarCodeWithHeight::PixelReductionDefaults& TBarCodeWithHeight::DefaultPixelReduction() {
    static PixelReductionDefaults d;
    return d;
}

TBarCodeWithHeight::TBarCodeWithHeight(plat::Component* AOwner) : TBarcode(AOwner) {
    const auto& d = DefaultPixelReduction();
    fAlignment = bcaCentre;
    fPixelReductionActive = d.active;
    fPixelReduction = d.pixels;
    FPixelReductionThresholdMu = d.thresholdMu;
}

// The common settings come from whatever barcode is given. The rest is copied only from a source
// that has it; otherwise this object keeps its own values.
void TBarCodeWithHeight::Assign(const TBarcode& Source) {
    TBarcode::Assign(Source);
    if (auto* s = dynamic_cast<const TBarCodeWithHeight*>(&Source)) {
        fAlignment = s->fAlignment;
        fPixelMode = s->fPixelMode;
        fPixelReduction = s->fPixelReduction;
        FPixelReductionThresholdMu = s->FPixelReductionThresholdMu;
        fPixelReductionActive = s->fPixelReductionActive;
        fHeightFieldMu = s->fHeightFieldMu;
    }
}

// ---------------------------------------------------------------------------
// Code 128

namespace {

// Element widths (bar, space, bar, space, bar, space) of values 0..105.
const char* const kCode128Widths[106] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232"};
// Seven elements adding up to 13 modules, where the other characters have six adding up to 11.
// That is why the stop is drawn and counted apart.
const char* const kCode128Stop = "2331112";

// Lays the widths out from bit 0, starting with a bar and alternating. Start B, "211214", sets
// bits 0, 1, 3 and 6, which is 75; its last four modules are light and leave no bit, so
// DrawBarPattern must be told the module count.
uint32_t widthsToMask(const char* widths) {
    uint32_t mask = 0;
    int pos = 0;
    bool dark = true;
    for (const char* p = widths; *p; ++p) {
        const int n = *p - '0';
        for (int i = 0; i < n; ++i, ++pos)
            if (dark) mask |= 1u << pos;
        dark = !dark;
    }
    return mask;
}

// Negative, so it cannot be confused with a character code in the same vector, and the digit tests
// reject it.
constexpr int kFNC1 = -1;
constexpr int vCodeC = 99, vCodeB = 100, vFNC1 = 102, vStartB = 104, vStartC = 105, vStop = 106;

// Printable ASCII and the one extra character 0xC6, which encode128 gives value 93. Control
// characters are refused, as code sets B and C have no values for them.
bool acceptedChar(QChar c) {
    const ushort u = c.unicode();
    return (u >= 0x20 && u <= 0x7E) || u == 0xC6;
}

// Code sets B and C; kFNC1 entries are FNC1. gs1: the sequence begins with
// FNC1, which follows the start character.
QString encode128(const std::vector<int>& T, bool gs1) {
    // Builds the symbol values from start to stop. For "1234567" they are 105, 12, 34, 56, 100,
    // 23, then the check value and 106: pairs in set C, then a switch to B for the odd digit.
    const int n = int(T.size());
    auto isDigit = [&](int i) { return T[i] >= '0' && T[i] <= '9'; };
    auto digitRun = [&](int p, int k) {
        if (p + k > n) return false;
        for (int i = p; i < p + k; ++i)
            if (!isDigit(i)) return false;
        return true;
    };
    std::vector<int> vals;
    // Index of the first data character. In a GS1 sequence entry 0 is the FNC1, which is written
    // by hand right after the start value.
    const int first = gs1 ? 1 : 0;
    bool setC = digitRun(first, 4);
    vals.push_back(setC ? vStartC : vStartB);
    int p = 0;
    if (gs1) {
        vals.push_back(vFNC1);
        p = 1;
    }
    while (p < n) {
        // FNC1 has the same value in both code sets, so no switch is needed around it.
        if (T[p] == kFNC1) {
            vals.push_back(vFNC1);
            ++p;
            continue;
        }
        if (!setC) {
            // A switch to set C must pay for itself. Four digits at the end take three values
            // instead of four, but in the middle they gain nothing because of the switch back; six
            // take five. With five digits at the end the first goes out in set B and the last four
            // then qualify.
            const int k = (p == first || p == n - 4) ? 4 : 6;
            if (p != first && digitRun(p, k)) {
                vals.push_back(vCodeC);
                setC = true;
            }
        }
        if (setC) {
            if (digitRun(p, 2)) {
                vals.push_back((T[p] - '0') * 10 + (T[p + 1] - '0'));
                p += 2;
                continue;
            }
            // No pair is left at this point, so the set changes back to B and the same character
            // is written below.
            vals.push_back(vCodeB);
            setC = false;
        }
        // In set B the value is the code minus 32, so "A" becomes 33. The character 0xC6 lies
        // outside that range and has its value given directly.
        vals.push_back(T[p] == 0xC6 ? 93 : T[p] - 32);
        ++p;
    }
    // The start value counts once and each later value is multiplied by its place. For "1234567":
    // 105 + 12 + 68 + 168 + 400 + 115 = 868, and 868 mod 103 is 44. Reducing at each step keeps
    // the sum small.
    int sum = vals[0] % 103;
    for (size_t i = 1; i < vals.size(); ++i) sum = (sum + vals[i] * int(i)) % 103;
    vals.push_back(sum);
    vals.push_back(vStop);
    QString out;
    out.reserve(int(vals.size()));
    for (int v : vals) out.append(TBarCode128::CodeUnit(v));
    return out;
}

} // namespace

PLAT_DEFINE_CLASS(TBarCode128)
void TBarCode128::declareProperties(plat::PropertyTable<TBarCode128>&) {}
PLAT_DEFINE_CLASS(TBarCode128GS1)
void TBarCode128GS1::declareProperties(plat::PropertyTable<TBarCode128GS1>&) {}

TBarCode128::TBarCode128(plat::Component* AOwner) : TBarcode(AOwner) { FBarCodeType = bcCode128; }

// Values 0 to 94 become characters 32 to 126 and the rest jump to 200 to 211, so the stop value
// 106 is 211. This keeps an encoded symbol an ordinary string, one character per value.
QChar TBarCode128::CodeUnit(int v) { return QChar(ushort(v < 95 ? v + 32 : v + 105)); }

// Inverse of CodeUnit; an unknown character gives 0.
int TBarCode128::ValueOf(QChar c) {
    const ushort u = c.unicode();
    if (u >= 32 && u <= 126) return u - 32;
    if (u >= 195 && u <= 211) return u - 105;
    if (u == 0xC6) return 93;
    return 0;
}

// The 107 masks are built on the first call and then only read. A value outside 0 to 106 gets the
// pattern of 0.
uint32_t TBarCode128::Pattern(int v) {
    static const auto table = [] {
        std::vector<uint32_t> t(107);
        for (int i = 0; i < 106; ++i) t[i] = widthsToMask(kCode128Widths[i]);
        t[106] = widthsToMask(kCode128Stop);
        return t;
    }();
    return (v >= 0 && v <= 106) ? table[v] : table[0];
}

// Gives back the values behind an encoded string, including start, check and stop.
std::vector<int> TBarCode128::SymbolValues(const QString& txtEncoded) {
    std::vector<int> out;
    out.reserve(txtEncoded.size());
    for (QChar c : txtEncoded) out.push_back(ValueOf(c));
    return out;
}

// The caption is set before the checks, so it holds the given text even when the text is refused.
QString TBarCode128::PrepText(const QString& text, bool, const QString&) {
    FCaption = text;
    FLastError.clear();
    if (text.isEmpty()) {
        FLastError = QStringLiteral("No data to encode");
        return QString();
    }
    std::vector<int> T;
    T.reserve(text.size());
    for (QChar c : text) {
        if (!acceptedChar(c)) {
            FLastError = QStringLiteral("Code 128 cannot encode the character (%1)").arg(c);
            return QString();
        }
        T.push_back(c.unicode());
    }
    return encode128(T, false);
}

// Must agree with what DrawSymbol draws, as RenderBarCode sizes the work bitmap by it. The last
// character is the 13-module stop.
int TBarCode128::SymbolModules(const QString& txtEncoded) const {
    return txtEncoded.isEmpty() ? 0 : 11 * (int(txtEncoded.size()) - 1) + 13;
}

plat::Rect TBarCode128::DrawSymbol(const QString& txtEncoded, plat::Canvas& Canvas, const plat::Rect& Rect, bool) {
    const int m = int(txtEncoded.size());
    // The last character is left out of the loop and drawn as the stop pattern with its two
    // additional modules.
    for (int i = 0; i < m - 1; ++i) DrawBarPattern(Pattern(ValueOf(txtEncoded[i])), Canvas, 11, barLenH);
    if (m > 0) DrawBarPattern(Pattern(vStop), Canvas, 13, barLenH);
    return Rect;
}

// The caption keeps the text as entered, while the symbol carries the identifiers and values
// without brackets. An error from the parser is passed on as it is.
QString TBarCode128GS1::PrepText(const QString& text, bool, const QString&) {
    FCaption = text;
    FLastError.clear();
    QString error;
    const auto elements = TGS1Data::ParseElementString(text, &error);
    if (!error.isEmpty()) {
        FLastError = error;
        return QString();
    }
    // The leading FNC1 marks the symbol as GS1; encode128 relies on it being entry 0 when its flag
    // is true.
    std::vector<int> T{kFNC1};
    for (size_t i = 0; i < elements.size(); ++i) {
        const auto& e = elements[i];
        for (QChar c : e.AI + e.Value) {
            // Narrower than plain Code 128: the character 0xC6 is refused here.
            if (c.unicode() < 0x20 || c.unicode() > 0x7E) {
                FLastError = QStringLiteral("GS1 Code 128 cannot encode the character (%1)").arg(c);
                return QString();
            }
            T.push_back(c.unicode());
        }
        // A separator follows a field that needs one, except the last, where the end of the symbol
        // already closes it.
        if (e.FNC1Required && i + 1 < elements.size()) T.push_back(kFNC1);
    }
    return encode128(T, true);
}

// ---------------------------------------------------------------------------
// Interleaved 2 of 5

namespace {
// Five elements per digit, two of them wide. ModuleString draws W as three modules and n as one.
const char* const kITFDigits[10] = {"nnWWn", "WnnnW", "nWnnW", "WWnnn", "nnWnW",
                                    "WnWnn", "nWWnn", "nnnWW", "WnnWn", "nWnWn"};
}

PLAT_DEFINE_CLASS(TBarCode25)
void TBarCode25::declareProperties(plat::PropertyTable<TBarCode25>&) {}

TBarCode25::TBarCode25(plat::Component* AOwner) : TBarcode(AOwner) { FBarCodeType = bcCode25; }

// An odd number of digits is accepted and returned unchanged; the digit that makes it even is
// added only when the modules are built.
QString TBarCode25::PrepText(const QString& text, bool, const QString&) {
    FCaption = text;
    FLastError.clear();
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            FLastError = QStringLiteral("Invalid character (%1). Interleaved 2 of 5 accepts digits 0-9 only").arg(c);
            return QString();
        }
    }
    if (text.isEmpty()) FLastError = QStringLiteral("No data to encode");
    return text;
}

// Weights run 3, 1, 3 from the left: "123" gives 3 + 2 + 9 = 14, so the check digit is 6.
// ModuleString asks for it only for an odd count, where the rightmost digit has weight 3 as well.
// The outer remainder turns a 10 into 0.
int TBarCode25::CheckDigit(const QString& digits) {
    int sum = 0;
    for (int i = 0; i < digits.size(); ++i) sum += (digits[i].unicode() - '0') * ((i % 2 == 0) ? 3 : 1);
    return (10 - sum % 10) % 10;
}

// Returns one character per module, 1 for dark and 0 for light. The input must be digits only, as
// each one is used as a table index; PrepText sees to that. "123" is drawn as "1236".
QString TBarCode25::ModuleString(const QString& digitsIn) {
    QString digits = digitsIn;
    if (digits.size() % 2 == 1) digits.append(QChar('0' + CheckDigit(digitsIn)));
    QString m = QStringLiteral("1010");
    for (int i = 0; i + 1 < digits.size(); i += 2) {
        const char* a = kITFDigits[digits[i].unicode() - '0'];
        const char* b = kITFDigits[digits[i + 1].unicode() - '0'];
        // The first digit of a pair is carried by the bars and the second by the spaces between
        // them, which is why digits are needed in pairs.
        for (int e = 0; e < 5; ++e) {
            m += (a[e] == 'W') ? QStringLiteral("111") : QStringLiteral("1");
            m += (b[e] == 'W') ? QStringLiteral("000") : QStringLiteral("0");
        }
    }
    // Standard stop: wide bar, narrow space, narrow bar.
    m += QStringLiteral("11101");
    return m;
}

int TBarCode25::SymbolModules(const QString& txtEncoded) const {
    if (txtEncoded.isEmpty()) return 0;
    // A pair has six narrow and four wide elements, 18 modules. Rounding up allows for the added
    // check digit: "123" gives 4 + 36 + 5 = 45.
    return 4 + 18 * int((txtEncoded.size() + 1) / 2) + 5;
}

plat::Rect TBarCode25::DrawSymbol(const QString& txtEncoded, plat::Canvas& Canvas, const plat::Rect& Rect, bool) {
    ClearRectUsed();
    const QString m = ModuleString(txtEncoded);
    int k = 0;
    // Equal neighbours are joined, so each bar or space is a single DrawElement call.
    while (k < m.size()) {
        int n = 1;
        while (k + n < m.size() && m[k + n] == m[k]) ++n;
        DrawElement(Canvas, n, barLenH, m[k] == QLatin1Char('1'));
        k += n;
    }
    return Rect;
}

// ---------------------------------------------------------------------------
// Code 39

namespace {
// The position of a character is its value in the check sum. The asterisk at 43 is the start and
// stop character and lies outside the sum's range of 0 to 42.
const char kCode39Chars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%*";
const char* const kCode39Patterns[44] = {
    "nnnwwnwnn", "wnnwnnnnw", "nnwwnnnnw", "wnwwnnnnn", "nnnwwnnnw", "wnnwwnnnn", "nnwwwnnnn",
    "nnnwnnwnw", "wnnwnnwnn", "nnwwnnwnn", "wnnnnwnnw", "nnwnnwnnw", "wnwnnwnnn", "nnnnwwnnw",
    "wnnnwwnnn", "nnwnwwnnn", "nnnnnwwnw", "wnnnnwwnn", "nnwnnwwnn", "nnnnwwwnn", "wnnnnnnww",
    "nnwnnnnww", "wnwnnnnwn", "nnnnwnnww", "wnnnwnnwn", "nnwnwnnwn", "nnnnnnwww", "wnnnnnwwn",
    "nnwnnnwwn", "nnnnwnwwn", "wwnnnnnnw", "nwwnnnnnw", "wwwnnnnnn", "nwnnwnnnw", "wwnnwnnnn",
    "nwwnwnnnn", "nwnnnnwnw", "wwnnnnwnn", "nwwnnnwnn", "nwnwnwnnn", "nwnwnnnwn", "nwnnnwnwn",
    "nnnwnwnwn", "nwnnwnwnn"};

// Full ASCII pairs for codes 0..127; a leading blank stands for no shift.
QString fullAsciiPair(int code) {
    // Maps a code from 0 to 127 to one or two characters of the basic set: "a" becomes "+A" and
    // "!" becomes "/A". The shift signs and the asterisk are themselves written as pairs, "*" as
    // "/J", so text cannot be mistaken for a shift or a stop.
    if (code == 0) return QStringLiteral("%U");
    if (code >= 1 && code <= 26) return QStringLiteral("$") + QChar('A' + code - 1);
    if (code >= 27 && code <= 31) return QStringLiteral("%") + QChar('A' + code - 27);
    if (code == ' ' || code == '-' || code == '.' || (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z'))
        return QString(QChar(code));
    if (code >= 33 && code <= 44) return QStringLiteral("/") + QChar('A' + code - 33);
    if (code == '/') return QStringLiteral("/O");
    if (code == ':') return QStringLiteral("/Z");
    if (code >= ';' && code <= '?') return QStringLiteral("%") + QChar('F' + code - ';');
    if (code == '@') return QStringLiteral("%V");
    if (code >= '[' && code <= '_') return QStringLiteral("%") + QChar('K' + code - '[');
    if (code == '`') return QStringLiteral("%W");
    if (code >= 'a' && code <= 'z') return QStringLiteral("+") + QChar('A' + code - 'a');
    if (code >= '{' && code <= '~') return QStringLiteral("%") + QChar('P' + code - '{');
    return QStringLiteral("%T"); // 127
}
} // namespace

PLAT_DEFINE_CLASS(TBarCode39)
void TBarCode39::declareProperties(plat::PropertyTable<TBarCode39>&) {}

TBarCode39::TBarCode39(plat::Component* AOwner) : TBarcode(AOwner) { FBarCodeType = bcCode39; }

int TBarCode39::CharValue(QChar c) {
    if (c.unicode() > 127) return -1;
    const char* p = std::strchr(kCode39Chars, char(c.unicode()));
    // strchr also finds the closing zero of the string, so code 0 has to be excluded by hand.
    return (p && c.unicode() != 0) ? int(p - kCode39Chars) : -1;
}

QChar TBarCode39::ValueChar(int v) { return (v >= 0 && v < 44) ? QChar(kCode39Chars[v]) : QChar('0'); }

// Nine elements, three of them wide at three modules, make 15. For "0" the mask is 24005: dark at
// bits 0, 2, 6 to 8, 10 to 12 and 14. A value out of range is drawn as "0".
uint32_t TBarCode39::Pattern(int v) {
    if (v < 0 || v >= 44) v = 0;
    uint32_t mask = 0;
    int pos = 0;
    bool dark = true;
    for (const char* p = kCode39Patterns[v]; *p; ++p) {
        const int n = (*p == 'w') ? 3 : 1;
        for (int i = 0; i < n; ++i, ++pos)
            if (dark) mask |= 1u << pos;
        dark = !dark;
    }
    return mask; // bit 15 (the gap) stays light
}

QString TBarCode39::PrepText(const QString& text, bool Option, const QString&) {
    FCaption = text;
    FLastError.clear();
    if (text.isEmpty()) {
        FLastError = QStringLiteral("No data to encode");
        return QString();
    }
    QString out = QStringLiteral("*");
    int sum = 0;
    for (QChar c : text) {
        if (c.unicode() > 127) {
            FLastError = QStringLiteral("Code 39 cannot encode the character (%1)").arg(c);
            return QString();
        }
        const QString pair = fullAsciiPair(c.unicode());
        // The sum runs over the expanded characters, not the original ones: "a" counts as "+" and
        // "A", 41 + 10 = 51, and 51 mod 43 gives check character "8", so the result is "*+A8*".
        for (QChar pc : pair) sum += CharValue(pc);
        out += pair;
    }
    if (Option) out += ValueChar(sum % 43);
    out += QLatin1Char('*');
    return out;
}

// Counts 15 modules and the light gap for each character, the last one included, as DrawSymbol
// draws them.
int TBarCode39::SymbolModules(const QString& txtEncoded) const { return 16 * int(txtEncoded.size()); }

plat::Rect TBarCode39::DrawSymbol(const QString& txtEncoded, plat::Canvas& Canvas, const plat::Rect& Rect, bool) {
    for (QChar c : txtEncoded) DrawBarPattern(Pattern(std::max(0, CharValue(c))), Canvas, 16, barLenH);
    return Rect;
}

// ---------------------------------------------------------------------------
// EAN-13 / EAN-8

PLAT_DEFINE_CLASS(TBarCodeBaseEAN)
void TBarCodeBaseEAN::declareProperties(plat::PropertyTable<TBarCodeBaseEAN>&) {}
PLAT_DEFINE_CLASS(TBarCodeEAN13)
void TBarCodeEAN13::declareProperties(plat::PropertyTable<TBarCodeEAN13>&) {}
PLAT_DEFINE_CLASS(TBarCodeEAN8)
void TBarCodeEAN8::declareProperties(plat::PropertyTable<TBarCodeEAN8>&) {}

// The painter does the encoding and drawing and lives as long as this object. The base settings
// are replaced by ones for EAN-13, with a margin of 2 percent, before the flags are passed on.
TBarCodeEAN13::TBarCodeEAN13(plat::Component* AOwner)
    : TBarCodeBaseEAN(AOwner), fEAN13(std::make_unique<TEAN13Painter>()) {
    FBarCodeType = bcCodeEAN13;
    FTextBelow = true;
    FWideText = false;
    FIndentPercent = 2;
    fEAN13->SetTextBelow(FTextBelow);
    fEAN13->SetWideText(FWideText);
}
TBarCodeEAN13::~TBarCodeEAN13() = default;

// The painter keeps its error text until DrawSymbol reads it to choose the colour, so this has to
// run before the drawing.
QString TBarCodeEAN13::PrepText(const QString& text, bool, const QString&) {
    const QString enc = fEAN13->EncodeEAN13(text);
    FLastError = fEAN13->ErrorMessage();
    return enc;
}

plat::Rect TBarCodeEAN13::DrawSymbol(const QString& txtEncoded, plat::Canvas& Canvas, const plat::Rect& Rect, bool) {
    // Size and text settings are set again for each drawing, so the object's own TextBelow and
    // WideText do not reach the painter here.
    fEAN13->SetTextSize(-1);
    fEAN13->SetTextBelow(true);
    fEAN13->SetWideText(false);
    // Refused data is drawn in the error colour instead of the dark one, so it shows on the label.
    fEAN13->SetBlack(fEAN13->ErrorMessage().isEmpty() ? fBlackColor : EANErrorColor);
    fEAN13->SetWhite(fWhiteColor);
    const plat::Rect r = fEAN13->RenderBarcode(Canvas, Rect, txtEncoded, FIndentPercent);
    // The painter does not go through DrawElement, so the area is marked here. With nothing
    // marked, RenderBarCode would not copy the work bitmap to the destination.
    AddToRectUsed(Rect);
    return r;
}

// Set up like EAN-13, except that the margin keeps the value of the base class.
TBarCodeEAN8::TBarCodeEAN8(plat::Component* AOwner)
    : TBarCodeBaseEAN(AOwner), fEAN8(std::make_unique<TEAN8Painter>()) {
    FBarCodeType = bcCodeEAN8;
    FTextBelow = true;
    FWideText = false;
    fEAN8->SetTextBelow(FTextBelow);
    fEAN8->SetWideText(FWideText);
}
TBarCodeEAN8::~TBarCodeEAN8() = default;

// Leaves the caption alone, as the EAN-13 version does; only the encoded text and the error come
// from the painter.
QString TBarCodeEAN8::PrepText(const QString& text, bool, const QString&) {
    const QString enc = fEAN8->encodeEAN8(text);
    FLastError = fEAN8->ErrorMessage();
    return enc;
}

plat::Rect TBarCodeEAN8::DrawSymbol(const QString& txtEncoded, plat::Canvas& Canvas, const plat::Rect& Rect, bool) {
    fEAN8->SetTextSize(-1);
    fEAN8->SetTextBelow(true);
    fEAN8->SetWideText(false);
    // Relies on the error left by encodeEAN8, so the colour belongs to the text encoded last by
    // this object.
    fEAN8->SetBlack(fEAN8->ErrorMessage().isEmpty() ? fBlackColor : EANErrorColor);
    fEAN8->SetWhite(fWhiteColor);
    const plat::Rect r = fEAN8->RenderBarcode(Canvas, Rect, txtEncoded, FIndentPercent);
    // The whole rectangle counts as used, since the painter records nothing itself.
    AddToRectUsed(Rect);
    return r;
}
