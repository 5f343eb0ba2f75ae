/*
 * Implements the matrix barcodes: QR, Data Matrix and its GS1 variant. PrepText passes the data to
 * a symbol object owned by the barcode, which keeps the computed matrix; DrawSymbol ignores the
 * encoded text it is given and paints from that object. PrepText must therefore run on the same
 * barcode before DrawSymbol. Encoder exceptions are noted in LastError and rethrown. The
 * registration function at the end also fills the pixel reduction defaults that the
 * TBarCodeWithHeight constructor reads.
 */
#include "barcodes/BarData2D.h"

#include <QImage>
#include <algorithm>
#include <cmath>

#include "barcodes/classGS1Data.h"
#include "platform/gdi/RasterImage.h"
#include "platform/rtl/Rtl.h"
#include "platform/vcl/ClassRegistry.h"

// ---------------------------------------------------------------------------
// TBarCode2D

PLAT_DEFINE_CLASS(TBarCode2D)

void TBarCode2D::declareProperties(plat::PropertyTable<TBarCode2D>& p)
{
    p.enumeration("ErrorCorrectionLevel", &TBarCode2D::GetErrorCorrectionLevel, &TBarCode2D::SetErrorCorrectionLevel,
                  {"ecoL", "ecoM", "ecoQ", "ecoH"})
        .def(ecoL);
    p.integer("Encoding", &TBarCode2D::GetEncoding, &TBarCode2D::SetEncoding).def(0);
}

TBarCode2D::TBarCode2D(plat::Component* AOwner) : TBarCodeWithHeight(AOwner), FQRCode(new TQRCodeSymbol)
{
    FBarCodeType = bcCode2D;
}

TBarCode2D::~TBarCode2D() = default;

void TBarCode2D::SetErrorCorrectionLevel(TErrorCorrectionOrdinal Value)
{
    // Ordinals outside the range move to the nearest end, so anything above ecoH becomes ecoH.
    FQRCode->SetErrorCorrectionOrdinal(TErrorCorrectionOrdinal(std::clamp(int(Value), int(ecoL), int(ecoH))));
}

void TBarCode2D::Assign(const TBarcode& Source)
{
    TBarCodeWithHeight::Assign(Source);
    // A source of another class passes on only the settings the base classes copy; the QR settings
    // here then stay as they were.
    if (auto* s = dynamic_cast<const TBarCode2D*>(&Source)) {
        FQRCode->SetEncoding(s->FQRCode->Encoding());
        FQRCode->SetErrorCorrectionOrdinal(s->FQRCode->ErrorCorrectionOrdinal());
    }
    // Holds whatever the source was: the margin comes from FIndentPercent in DrawSymbol, and a
    // quiet zone would add a second one.
    FQRCode->SetQuietZone(0);
}

QString TBarCode2D::PrepText(const QString& text, bool, const QString&)
{
    // Set before encoding, so the caption is the new text even when SetData throws.
    FCaption = text;
    FLastError.clear();
    try {
        FQRCode->SetData(text);
    } catch (const plat::Exception& e) {
        // The symbol holds no matrix now; the caller shows the message.
        FLastError = e.Message();
        throw;
    }
    return text;
}

// One pixel per module, the quiet zone included.
QImage TBarCode2D::moduleBitmap(QRgb dark, QRgb light) const
{
    const int n = FQRCode->Columns();
    QImage modules(n, FQRCode->Rows(), QImage::Format_RGB32);
    const int q = FQRCode->QuietZone(), size = FQRCode->MatrixSize();
    const uint8_t* cells = FQRCode->Modules();
    for (int r = 0; r < modules.height(); ++r) {
        auto* line = reinterpret_cast<QRgb*>(modules.scanLine(r));
        // Row within the matrix; negative above it. With q 4, size 21 and n 29, bitmap rows 0 to 3
        // and 25 to 28 are light, and row 4 is matrix row 0.
        const int mr = r - q;
        if (mr < 0 || mr >= size) {
            std::fill_n(line, n, light);
            continue;
        }
        std::fill_n(line, q, light);
        // The cells lie row after row, size bytes each, without the quiet zone.
        const uint8_t* m = cells + size_t(mr) * size_t(size);
        for (int c = 0; c < size; ++c)
            line[q + c] = m[c] ? dark : light;
        // Fills what is left of the line: 29 - 4 - 21 = 4 pixels in the same example.
        std::fill_n(line + q + size, n - q - size, light);
    }
    return modules;
}

plat::Rect TBarCode2D::DrawSymbol(const QString&, plat::Canvas& Canvas, const plat::Rect& Rect, bool)
{
    FQRCode->SetEncoding(0);
    // Must come before Columns() is read, which counts the quiet zone as well.
    FQRCode->SetQuietZone(0);
    const int n = FQRCode->Columns();
    // The whole rectangle counts as used, not just the square, and also when the return below
    // leaves it unpainted.
    AddToRectUsed(Rect);
    if (n <= 0 || FQRCode->Rows() <= 0 || Rect.IsEmpty())
        return Rect;
    const QRgb dark = plat::ToQColor(fBlackColor).rgb(), light = plat::ToQColor(fWhiteColor).rgb();
    const int w = Rect.Width(), h = Rect.Height();
    plat::Rect square;
    // The symbol gets the largest square that fits. In a 300 x 100 rectangle at left 0 the side is
    // 100 and x is 200 for bcaRight, 100 for bcaCentre and 0 otherwise.
    if (h < w) {
        int x = Rect.Left;
        if (fAlignment == bcaRight)
            x = Rect.Right - h;
        else if (fAlignment == bcaCentre)
            x = Rect.Left + (w - h) / 2;
        square = plat::Rect(x, Rect.Top, x + h, Rect.Top + h);
    } else {
        // Tall or square rectangles are centred vertically and the alignment has no effect: 100 x
        // 300 gives an offset of 100.
        const int y = Rect.Top + (h - w) / 2;
        square = plat::Rect(Rect.Left, y, Rect.Left + w, y + w);
    }
    // The percentage is taken of the square's side and applied to each edge. Side 25 at 10 percent
    // gives 2.5, rounded to the even 2, leaving 21 pixels.
    const int border = int(plat::RoundHalfEven(square.Width() / 100.0 * FIndentPercent));
    square = plat::InflateRect(square, -border, -border);
    // An indent of 50 percent or more leaves nothing to draw.
    if (square.IsEmpty())
        return square;
    // On a plain image the modules go straight to their place, with the
    // pixels of stretching the one-pixel-per-module bitmap.
    if (Canvas.copyMode == plat::cmSrcCopy && !Canvas.smoothStretch && FQRCode->QuietZone() == 0)
        if (QImage* img = Canvas.DirectImage())
            if (plat::StretchDrawModulesNearest(*img, square.ToQRect(), FQRCode->Modules(), FQRCode->MatrixSize(),
                                                FQRCode->MatrixSize(), 1, dark, light))
                return square;
    // Used for smooth stretching, other copy modes, canvases without a direct image, or when the
    // direct drawing declines.
    Canvas.StretchDraw(square, moduleBitmap(dark, light));
    return square;
}

// ---------------------------------------------------------------------------
// TBarCodeDataMatrix

PLAT_DEFINE_CLASS(TBarCodeDataMatrix)

namespace {
// The names carry no values, so position alone ties each to its TECC200Size; inserting or sorting
// entries would shift the others.
const std::initializer_list<const char*> kSizeNames = {
    "ecc200_autosize", "ecc200_8x18",   "ecc200_8x32",   "ecc200_12x26",  "ecc200_12x36",    "ecc200_16x36",
    "ecc200_16x48",    "ecc200_10x10",  "ecc200_12x12",  "ecc200_14x14",  "ecc200_16x16",    "ecc200_18x18",
    "ecc200_20x20",    "ecc200_22x22",  "ecc200_24x24",  "ecc200_26x26",  "ecc200_32x32",    "ecc200_36x36",
    "ecc200_40x40",    "ecc200_44x44",  "ecc200_48x48",  "ecc200_52x52",  "ecc200_64x64",    "ecc200_72x72",
    "ecc200_80x80",    "ecc200_88x88",  "ecc200_96x96",  "ecc200_104x104", "ecc200_120x120", "ecc200_132x132",
    "ecc200_144x144"};
} // namespace

void TBarCodeDataMatrix::declareProperties(plat::PropertyTable<TBarCodeDataMatrix>& p)
{
    p.enumeration("Shape", &TBarCodeDataMatrix::Shape, &TBarCodeDataMatrix::SetShape,
                  {"shape_Square", "shape_Rectangle", "shape_auto"})
        .def(shape_auto);
    p.enumeration("Size", &TBarCodeDataMatrix::Size, &TBarCodeDataMatrix::SetSize, kSizeNames).def(ecc200_autosize);
    p.enumeration("EncodeMode", &TBarCodeDataMatrix::EncodeMode, &TBarCodeDataMatrix::SetEncodeMode,
                  {"encAuto", "encASCII", "encC40", "encText", "encX12", "encEDIFACT", "encBase256"})
        .def(encAuto);
}

TBarCodeDataMatrix::TBarCodeDataMatrix(plat::Component* AOwner)
    : TBarCodeWithHeight(AOwner), fDataMatrix(new TEcc200DataMatrix)
{
    FIndentPercent = 5;
    FBarCodeType = bcDataMatrix;
}

TBarCodeDataMatrix::~TBarCodeDataMatrix() = default;

void TBarCodeDataMatrix::Assign(const TBarcode& Source)
{
    TBarCodeWithHeight::Assign(Source);
    if (auto* s = dynamic_cast<const TBarCodeDataMatrix*>(&Source)) {
        // Size and shape are taken as a pair, which carries over the rule kept by the setters that
        // at most one of them is not automatic.
        fSize = s->fSize;
        fShape = s->fShape;
    }
}

void TBarCodeDataMatrix::SetShape(TECC200Shape Value)
{
    // Clamped before the comparison, so an out-of-range value equal to the current shape after
    // clamping changes nothing.
    Value = ClampEcc200Shape(Value);
    if (Value == fShape)
        return;
    fShape = Value;
    // A fixed shape and a fixed size exclude each other, and the last one set wins: choosing
    // shape_Square after ecc200_16x48 returns the size to automatic. Setting shape_auto leaves the
    // size alone.
    if (fShape != shape_auto)
        fSize = ecc200_autosize;
}

void TBarCodeDataMatrix::SetSize(TECC200Size Value)
{
    Value = ClampEcc200Size(Value);
    if (Value == fSize)
        return;
    fSize = Value;
    // Counterpart of the rule in SetShape: a fixed size already determines the shape.
    if (fSize != ecc200_autosize)
        fShape = shape_auto;
}

QString TBarCodeDataMatrix::EncodeData(const QString& Data, bool GS1)
{
    // Reset first, so empty data or a failing Calculate does not leave the parameters of the
    // previous symbol.
    fActiveSize = TECC200Param();
    if (Data.isEmpty())
        return QString();
    TEcc200ByteArray stream;
    try {
        fDataMatrix->Calculate(Data, fSize, fShape, fEncodeMode, stream, GS1 ? dmGS1 : dmStandard, FCaption);
    } catch (const plat::Exception& e) {
        FLastError = e.Message();
        throw;
    }
    fActiveSize = fDataMatrix->Param();
    QString result(qsizetype(stream.size()), Qt::Uninitialized);
    // Each stream value becomes one character with the same code, without text decoding: 129
    // becomes U+0081.
    for (size_t i = 0; i < stream.size(); ++i)
        result[qsizetype(i)] = QChar(char16_t(stream[i]));
    return result;
}

QString TBarCodeDataMatrix::PrepText(const QString& text, bool, const QString&)
{
    // Must precede EncodeData, which hands FCaption to Calculate.
    FCaption = text;
    FLastError.clear();
    return EncodeData(text, false);
}

plat::Rect TBarCodeDataMatrix::DrawSymbol(const QString&, plat::Canvas& Canvas, const plat::Rect& Rect, bool)
{
    plat::Font font = BarcodeDefaultFont();
    if (dynamic_cast<const TBarCodeDataMatrixGS1*>(this))
        font.Name = QStringLiteral("Arial Narrow");
    fDataMatrix->SetTextFont(font);
    // The pipeline adds the caption after the symbol, so the renderer's own text stays off.
    fDataMatrix->SetShowHumanReadable(false);
    fDataMatrix->SetQuietZone(FIndentPercent);
    // Reduction applies only to fields lower than the threshold: with a threshold of 8000, height
    // 5000 is reduced and 8000 is not. The symbol object keeps its settings between draws, so the
    // other branch has to switch reduction off explicitly.
    if (fHeightFieldMu < FPixelReductionThresholdMu) {
        fDataMatrix->SetBlockReductionPx(fPixelReduction);
        fDataMatrix->SetBlockReductionActive(fPixelReductionActive);
    } else {
        fDataMatrix->SetBlockReductionPx(0);
        fDataMatrix->SetBlockReductionActive(false);
    }
    // Returns before RectUsed is widened, so a degenerate rectangle leaves no used area.
    if (Rect.Width() < 1 || Rect.Height() < 1)
        return Rect;
    fDataMatrix->SetTempColors(fWhiteColor, fBlackColor);
    const plat::Rect used = fDataMatrix->RenderTo(&Canvas, FIndentPercent, Rect, fPixelMode, fAlignment);
    AddToRectUsed(Rect);
    return used;
}

double TBarCodeDataMatrix::AspectRatio() const
{
    // Zero rows or columns mean there is no matrix to measure, and the ratio falls back to square.
    // Otherwise 8 rows by 18 columns give 2.25; the cast prevents integer division from making it
    // 2.
    const int rows = fDataMatrix->MatrixRowsNow(), cols = fDataMatrix->MatrixColsNow();
    if (rows == 0 || cols == 0)
        return 1.0;
    return double(cols) / rows;
}

// ---------------------------------------------------------------------------
// TBarCodeDataMatrixGS1

PLAT_DEFINE_CLASS(TBarCodeDataMatrixGS1)

void TBarCodeDataMatrixGS1::declareProperties(plat::PropertyTable<TBarCodeDataMatrixGS1>&) {}

TBarCodeDataMatrixGS1::TBarCodeDataMatrixGS1(plat::Component* AOwner) : TBarCodeDataMatrix(AOwner)
{
    // Replaces the type set by the parent constructor; the parent's indent of 5 percent stays.
    FBarCodeType = bcGS1DataMatrix;
}

QString TBarCodeDataMatrixGS1::PrepText(const QString& text, bool, const QString& BarCodeData)
{
    FCaption = text;
    FLastError.clear();
    // The caller's element string wins over the text, which then serves only as caption.
    QString data = BarCodeData;
    if (data.isEmpty() && !text.isEmpty()) {
        // No element string from the caller: take it from the bracketed
        // human-readable form, GS after each variable-length element.
        QString error;
        const auto elements = TGS1Data::ParseElementString(text, &error);
        if (!error.isEmpty()) {
            // A parse error is reported through LastError and an empty result, whereas an encoder
            // error leaves EncodeData as an exception.
            FLastError = error;
            return QString();
        }
        for (size_t i = 0; i < elements.size(); ++i) {
            data += elements[i].AI + elements[i].Value;
            // The end of the data closes the last element, so it gets no separator.
            // "(10)ABC(01)09506000134352" becomes 10ABC, GS, 0109506000134352; with the two
            // elements swapped no GS is added.
            if (elements[i].FNC1Required && i + 1 < elements.size())
                data += QChar(29);
        }
    }
    return EncodeData(data, true);
}

// ---------------------------------------------------------------------------

void registerBarData2DClasses()
{
    // CreateTyped looks classes up in the registry, so this must run before it is asked for one of
    // these types.
    plat::RegisterClass<TBarCode2D>();
    plat::RegisterClass<TBarCodeDataMatrix>();
    plat::RegisterClass<TBarCodeDataMatrixGS1>();
    TDatamatrixWhitespace& defaults = DatamatrixWhitespaceDefaults();
    defaults = TDatamatrixWhitespace::New();
    // The values are copied, not linked: later changes to the whitespace defaults need copying
    // again, and barcodes already constructed keep what they read.
    auto& d = TBarCodeWithHeight::DefaultPixelReduction();
    d.active = defaults.active;
    d.pixels = defaults.AmountPixels;
    d.thresholdMu = defaults.ThresholdMu();
}
