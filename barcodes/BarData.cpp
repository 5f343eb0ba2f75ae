#include "barcodes/BarData.h"

#include <QFontMetrics>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <cmath>
#include <cstring>

#include "barcodes/classEANBarCode.h"
#include "barcodes/classGS1Data.h"
#include "platform/rtl/Rtl.h"

// ---------------------------------------------------------------------------
// Type tables

const char* const BarCodeClassNames[BarCodeTypeCountValue] = {
    "TBarCode",      "TBarCode128",        "TBarCode25",
    "TBarCode39",    "TBarCodeEAN13",      "TBarCodeEAN8",
    "TBarCode2D",    "TBarCodeDataMatrix", "TBarCodeDataMatrixGS1",
    "TBarCode128GS1"};

const QString BarCodeNames[BarCodeTypeCountValue] = {
    QStringLiteral("Text"),       QStringLiteral("Code 128"),  QStringLiteral("Code 2 of 5"),
    QStringLiteral("Code 3 of 9"), QStringLiteral("EAN-13"),   QStringLiteral("EAN-8"),
    QString::fromUtf8("QR Code\u00AE"), QStringLiteral("Datamatrix"),
    QStringLiteral("GS1 Data Matrix"), QStringLiteral("GS1 Code 128")};

const QString BarCodeListNames[BarCodeTypeCountValue] = {
    QStringLiteral("Text"),       QStringLiteral("Code 128"),  QStringLiteral("Code 2 of 5"),
    QStringLiteral("Code 3 of 9"), QStringLiteral("EAN-13"),   QStringLiteral("EAN-8"),
    QString::fromUtf8("QR Code\u00AE"), QStringLiteral("Datamatrix"),
    QStringLiteral("Datamatrix (GS1)"), QStringLiteral("Code 128 (GS1)")};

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

const QString BarCodeSampleTexts[BarCodeTypeCountValue] = {
    QString(),
    QStringLiteral("1"),
    QStringLiteral("123"),
    QStringLiteral("3"),
    QStringLiteral("1234567890128"),
    QStringLiteral("12345678"),
    QStringLiteral("welkor"),
    QStringLiteral("welkor"),
    QStringLiteral("(01)1234567890(7001)123456789"),
    QStringLiteral("(01)1234567890(7001)123456789")};

// ---------------------------------------------------------------------------
// Class registry

namespace {

struct RegisteredClass {
    QString name;
    TBarcodeFactory factory;
};

std::vector<RegisteredClass>& classRegistry() {
    static std::vector<RegisteredClass> list;
    return list;
}

RegisteredClass* findClass(const QString& name) {
    for (auto& c : classRegistry())
        if (c.name.compare(name, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

QImage stretchNearest(const QImage& srcIn, const QSize& size);

// Draws the first usedW columns of the work bitmap stretched into target.
// A bar symbol (all rows alike) becomes one filled rectangle per dark run,
// exactly the pixels of a nearest-neighbour stretch; anything else goes
// through the stretched copy.
void stretchInto(QPainter& canvas, const QImage& work, int usedW, const QRect& target, QRgb light) {
    const int h = work.height();
    bool rowsAlike = work.format() == QImage::Format_RGB32 && h > 0;
    const size_t rowBytes = size_t(usedW) * 4;
    for (int y = 1; rowsAlike && y < h; ++y)
        rowsAlike = std::memcmp(work.constScanLine(0), work.constScanLine(y), rowBytes) == 0;
    const int dw = target.width();
    if (rowsAlike && dw > 0) {
        const auto* row = reinterpret_cast<const uint32_t*>(work.constScanLine(0));
        // Destination column x shows source column x * usedW / dw.
        int x = 0;
        while (x < dw) {
            const uint32_t c = row[int64_t(x) * usedW / dw];
            int e = x + 1;
            while (e < dw && row[int64_t(e) * usedW / dw] == c) ++e;
            if ((c | 0xFF000000u) != (light | 0xFF000000u))
                canvas.fillRect(QRect(target.x() + x, target.y(), e - x, target.height()), QColor::fromRgb(c));
            x = e;
        }
        return;
    }
    const QImage src = usedW == work.width() ? work : work.copy(0, 0, usedW, work.height());
    canvas.drawImage(target.topLeft(), stretchNearest(src, target.size()));
}

} // namespace

void RegisterBarcodeClass(const QString& className, TBarcodeFactory factory) {
    if (auto* c = findClass(className)) {
        c->factory = std::move(factory);
        return;
    }
    classRegistry().push_back({className, std::move(factory)});
}

void UnregisterBarcodeClass(const QString& className) {
    auto& list = classRegistry();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const RegisteredClass& c) {
                                  return c.name.compare(className, Qt::CaseInsensitive) == 0;
                              }),
               list.end());
}

bool IsBarcodeClassRegistered(const QString& className) { return findClass(className) != nullptr; }

std::unique_ptr<TBarcode> CreateBarcodeByClassName(const QString& className) {
    auto* c = findClass(className);
    if (!c) return nullptr;
    return c->factory();
}

QFont& BarcodeDefaultFont() {
    static QFont font(QStringLiteral("Arial"), 10);
    return font;
}

void registerBarData1DClasses() {
    RegisterBarcodeClass(QStringLiteral("TBarcode"), [] { return std::make_unique<TBarcode>(); });
    RegisterBarcodeClass(QStringLiteral("TBarCode128"), [] { return std::make_unique<TBarCode128>(); });
    RegisterBarcodeClass(QStringLiteral("TBarCode39"), [] { return std::make_unique<TBarCode39>(); });
    RegisterBarcodeClass(QStringLiteral("TBarCode25"), [] { return std::make_unique<TBarCode25>(); });
    RegisterBarcodeClass(QStringLiteral("TBarCodeEAN13"), [] { return std::make_unique<TBarCodeEAN13>(); });
    RegisterBarcodeClass(QStringLiteral("TBarCodeEAN8"), [] { return std::make_unique<TBarCodeEAN8>(); });
    RegisterBarcodeClass(QStringLiteral("TBarCode128GS1"), [] { return std::make_unique<TBarCode128GS1>(); });
}

// ---------------------------------------------------------------------------
// TBarcode

namespace {

// Nearest-neighbour stretch of the work bitmap. Rows that come from the same
// source row are copied, so a bar symbol costs one expanded row per source
// row (the painter's general scaling path is many times slower).
QImage stretchNearest(const QImage& srcIn, const QSize& size) {
    const QImage src = srcIn.format() == QImage::Format_RGB32 ? srcIn : srcIn.convertToFormat(QImage::Format_RGB32);
    if (src.size() == size) return src;
    QImage dst(size, QImage::Format_RGB32);
    const int sw = src.width(), sh = src.height(), dw = size.width(), dh = size.height();
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return dst;
    std::vector<int> xmap(static_cast<size_t>(dw));
    for (int x = 0; x < dw; ++x) xmap[size_t(x)] = int(int64_t(x) * sw / dw);
    int lastSy = -1;
    const uint32_t* lastRow = nullptr;
    for (int y = 0; y < dh; ++y) {
        const int sy = int(int64_t(y) * sh / dh);
        auto* out = reinterpret_cast<uint32_t*>(dst.scanLine(y));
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

} // namespace

TBarcode::TBarcode() { ClearRectUsed(); }
TBarcode::~TBarcode() = default;

std::unique_ptr<TBarcode> TBarcode::CreateTyped(bcFontType Value) {
    QString name;
    if (int(Value) < BarCodeTypeCountValue) name = QString::fromLatin1(BarCodeClassNames[Value]);
    if (name.isEmpty()) name = QStringLiteral("TBarCode");
    auto obj = CreateBarcodeByClassName(name);
    if (!obj)
        throw plat::Exception(
            QStringLiteral("Unknown barcode class - %1 - unable to create bar code").arg(name));
    obj->FBarCodeType = Value;
    return obj;
}

QString TBarcode::BarCodeName(int index) {
    if (index < 0 || index >= BarCodeTypeCountValue) return QString();
    return BarCodeNames[index];
}

void TBarcode::Assign(const TBarcode& Source) {
    FBarCodeType = Source.FBarCodeType;
    SetCaption(Source.FCaption);
    SetTextBelow(Source.FTextBelow);
    SetWideText(Source.FWideText);
    SetIndentPercent(Source.FIndentPercent);
}

void TBarcode::SetBarCodeType(int Value) {
    if (Value >= 0 && Value < BarCodeTypeCountValue) FBarCodeType = bcFontType(Value);
}
void TBarcode::SetTextBelow(bool Value) { FTextBelow = Value; }
void TBarcode::SetWideText(bool Value) { FWideText = Value; }
void TBarcode::SetCaption(const QString& Value) { FCaption = Value; }
void TBarcode::SetIndentPercent(int Value) {
    if (Value >= 0 && Value <= 20) FIndentPercent = Value;
}

namespace {

bool parseBool(const QString& v, bool& out) {
    const QString s = v.trimmed().toLower();
    if (s == QLatin1String("true") || s == QLatin1String("1") || s == QLatin1String("yes")) {
        out = true;
        return true;
    }
    if (s == QLatin1String("false") || s == QLatin1String("0") || s == QLatin1String("no")) {
        out = false;
        return true;
    }
    return false;
}

bool parseInt(const QString& v, int& out) {
    bool ok = false;
    out = v.trimmed().toInt(&ok);
    return ok;
}

} // namespace

QStringList TBarcode::PublishedPropertyNames() const {
    return {QStringLiteral("BarCodeType"), QStringLiteral("TextBelow"), QStringLiteral("WideText"),
            QStringLiteral("Caption"), QStringLiteral("IndentPercent")};
}

bool TBarcode::SetPublishedProperty(const QString& name, const QString& value) {
    int i = 0;
    bool b = false;
    if (name.compare(QLatin1String("BarCodeType"), Qt::CaseInsensitive) == 0) {
        if (!parseInt(value, i)) return false;
        SetBarCodeType(i);
        return true;
    }
    if (name.compare(QLatin1String("TextBelow"), Qt::CaseInsensitive) == 0) {
        if (!parseBool(value, b)) return false;
        SetTextBelow(b);
        return true;
    }
    if (name.compare(QLatin1String("WideText"), Qt::CaseInsensitive) == 0) {
        if (!parseBool(value, b)) return false;
        SetWideText(b);
        return true;
    }
    if (name.compare(QLatin1String("Caption"), Qt::CaseInsensitive) == 0) {
        SetCaption(value);
        return true;
    }
    if (name.compare(QLatin1String("IndentPercent"), Qt::CaseInsensitive) == 0) {
        if (!parseInt(value, i)) return false;
        SetIndentPercent(i);
        return true;
    }
    return false;
}

QString TBarcode::GetPublishedProperty(const QString& name) const {
    auto b = [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); };
    if (name.compare(QLatin1String("BarCodeType"), Qt::CaseInsensitive) == 0) return QString::number(FBarCodeType);
    if (name.compare(QLatin1String("TextBelow"), Qt::CaseInsensitive) == 0) return b(FTextBelow);
    if (name.compare(QLatin1String("WideText"), Qt::CaseInsensitive) == 0) return b(FWideText);
    if (name.compare(QLatin1String("Caption"), Qt::CaseInsensitive) == 0) return FCaption;
    if (name.compare(QLatin1String("IndentPercent"), Qt::CaseInsensitive) == 0) return QString::number(FIndentPercent);
    return QString();
}

void TBarcode::ClearRectUsed() {
    m_usedL = m_usedT = std::numeric_limits<int>::max();
    m_usedR = m_usedB = 0;
    RectUsed = QRect(QPoint(m_usedL, m_usedT), QPoint(m_usedL, m_usedT));
}

void TBarcode::AddToRectUsed(const QRect& r) {
    // r carries exclusive right/bottom as x()+width(), y()+height().
    const int l = r.x(), t = r.y(), rr = r.x() + r.width(), bb = r.y() + r.height();
    m_usedL = std::min({m_usedL, l, rr});
    m_usedR = std::max({m_usedR, l, rr});
    m_usedT = std::min({m_usedT, t, bb});
    m_usedB = std::max({m_usedB, t, bb});
    RectUsed = QRect(m_usedL, m_usedT, m_usedR - m_usedL, m_usedB - m_usedT);
}

QString TBarcode::PrepText(const QString& text, bool, const QString&) {
    FLastError.clear();
    FCaption = text;
    return text;
}

QRect TBarcode::DrawSymbol(const QString& txtEncoded, QPainter& Canvas, const QRect& Rect, bool) {
    // A plain object writes its text and marks nothing, so no bitmap reaches
    // the destination.
    Canvas.drawText(Rect.topLeft() + QPoint(0, Canvas.fontMetrics().ascent()), txtEncoded);
    return Rect;
}

int TBarcode::SymbolModules(const QString&) const { return 0; }

void TBarcode::DrawElement(QPainter& Canvas, int n, int Height, bool dark) {
    int l = 0, t = 0, r = 0, b = 0;
    const int x = barPosX, y = barPosY;
    switch (Dir) {
    case dirLeftRight:
        l = x; r = x + n; t = y; b = y + Height; barPosX = x + n;
        break;
    case dirRightLeft:
        l = x - n + 1; r = x + 1; t = y - Height + 1; b = y + 1; barPosX = x - n;
        break;
    case dirUp:
        l = x; r = x + Height; t = y - n + 1; b = y + 1; barPosY = y - n;
        break;
    case dirdown:
        l = x - Height; r = x; t = y; b = y + n; barPosY = y + n;
        break;
    }
    const QRect rect(l, t, r - l, b - t);
    if (dark) {
        // The work bitmap is written directly: a painter call per element
        // costs more than the pixels.
        QPaintDevice* dev = Canvas.device();
        if (dev && dev->devType() == QInternal::Image && Canvas.transform().isIdentity() && !Canvas.hasClipping() &&
            static_cast<QImage*>(dev)->format() == QImage::Format_RGB32) {
            auto* img = static_cast<QImage*>(dev);
            const QRect c = rect.intersected(img->rect());
            const uint32_t px = fBlackColor.rgb() | 0xFF000000u;
            for (int y = c.top(); y <= c.bottom(); ++y) {
                auto* line = reinterpret_cast<uint32_t*>(img->scanLine(y));
                std::fill(line + c.left(), line + c.left() + c.width(), px);
            }
        } else {
            Canvas.fillRect(rect, fBlackColor);
        }
    }
    AddToRectUsed(rect);
}

void TBarcode::DrawBarPattern(uint32_t Pattern, QPainter& Canvas, int Modules, int Height) {
    if (Height == 0) Height = barLenH;
    int k = 0;
    while (k < Modules) {
        const bool bit = (Pattern >> k) & 1u;
        int n = 1;
        while (k + n < Modules && (((Pattern >> (k + n)) & 1u) != 0) == bit) ++n;
        DrawElement(Canvas, n, Height, bit);
        k += n;
    }
}

void TBarcode::Render(const QString& barText, QPainter& toCanvas, const QRect& DestRect,
                      const QString& BarCodeData) {
    const QString encoded = PrepText(barText, true, BarCodeData);
    RenderBarCode(encoded, toCanvas, dirLeftRight, 0, 0, 32, DestRect, true);
}

void TBarcode::DrawBarCode(const QString& barText, QPainter& toCanvas, bcDirection inDir, int inX,
                           int inY, int inH, const QRect& ClipRect, bool Option) {
    const QString encoded = PrepText(barText, true, QString());
    RenderBarCode(encoded, toCanvas, inDir, inX, inY, inH, ClipRect, Option);
}

void TBarcode::RenderBarCode(const QString& txtEncoded, QPainter& toCanvas, bcDirection inDir,
                             int inX, int inY, int inH, const QRect& ClipRect, bool Option) {
    FLastSymbolRect = QRect();
    if (txtEncoded.isEmpty()) return;
    ClearRectUsed();
    Dir = inDir;
    barPosX = inX;
    barPosY = inY;
    barLenH = inH;

    const int W = ClipRect.width();
    const int H = ClipRect.height();
    if (W <= 0 || H <= 0) return;
    const bool withHeight = DrawsWithHeight();
    const int T = (FTextBelow && !FCaption.isEmpty() && !BarCodeTypesOwnText.contains(FBarCodeType)) ? H / 5 : 0;
    QRect S(0, 0, W, H);

    QImage work;
    if (!DrawsDirect()) {
        int workW = W;
        if (!withHeight) workW = std::max(W, SymbolModules(txtEncoded));
        const int workH = withHeight ? H : std::max(1, barLenH);
        work = QImage(workW, workH, QImage::Format_RGB32);
        work.fill(fWhiteColor);
    }

    QFont captionFont;
    int captionH = 0, captionW = 0;
    if (T > 0) {
        captionFont = BarcodeDefaultFont();
        auto measure = [&]() {
            QFontMetrics fm(captionFont, toCanvas.device());
            captionH = fm.height();
            captionW = fm.horizontalAdvance(FCaption);
        };
        const bool pixels = captionFont.pointSize() <= 0;
        auto size = [&]() { return pixels ? captionFont.pixelSize() : captionFont.pointSize(); };
        auto setSize = [&](int s) {
            if (pixels) captionFont.setPixelSize(std::max(1, s));
            else captionFont.setPointSize(std::max(1, s));
        };
        measure();
        for (int guard = 0; captionH < T && guard < 2000; ++guard) {
            setSize(size() + 1);
            measure();
        }
        while (captionH > T && size() > 1) {
            setSize(size() - 1);
            measure();
        }
        while (captionW > W && size() > 1) {
            setSize(size() - 1);
            measure();
        }
        S.setBottom(S.bottom() - captionH);
    }

    QRect Sym;
    QRect R = ClipRect;
    if (DrawsDirect()) {
        // The symbology lays out whole-pixel modules in the full rectangle;
        // drawing it straight onto the destination gives the same pixels as
        // a 1:1 copy of a work bitmap, without the bitmap.
        toCanvas.save();
        toCanvas.fillRect(ClipRect, fWhiteColor);
        toCanvas.translate(ClipRect.topLeft());
        toCanvas.setPen(Qt::NoPen);
        toCanvas.setBrush(fBlackColor);
        Sym = DrawSymbol(txtEncoded, toCanvas, S, Option);
        toCanvas.restore();
        if (!RectUsedEmpty()) FLastSymbolRect = Sym.translated(ClipRect.topLeft());
    } else {
        {
            QPainter wp(&work);
            wp.setPen(Qt::NoPen);
            wp.setBrush(fBlackColor);
            Sym = DrawSymbol(txtEncoded, wp, S, Option);
        }
        if (!RectUsedEmpty()) {
            const int usedW = std::clamp(RectUsed.x() + RectUsed.width(), 1, work.width());
            int d = 0;
            if (!withHeight) {
                const int dx = int(plat::RoundHalfEven(W / 100.0 * FIndentPercent));
                const int dy = int(plat::RoundHalfEven(H / 100.0 * FIndentPercent));
                d = std::min(dx, dy);
            }
            R = ClipRect.adjusted(d, d, -d, -d);
            if (R.width() > 0 && R.height() > 0) {
                toCanvas.fillRect(R, fWhiteColor);
                QRect target = R;
                if (!withHeight && R.width() >= usedW) {
                    // Whole device pixels per module keep the bar widths even
                    // at thermal resolutions; the symbol stays inside R.
                    const int m = R.width() / usedW;
                    const int drawW = m * usedW;
                    target = QRect(R.x() + (R.width() - drawW) / 2, R.y(), drawW, R.height());
                }
                stretchInto(toCanvas, work, usedW, target, fWhiteColor.rgb());
                FLastSymbolRect = target;
            }
        }
    }

    if (T > 0 && !dynamic_cast<TBarCodeBaseEAN*>(this)) {
        toCanvas.save();
        toCanvas.setFont(captionFont);
        toCanvas.setPen(fBlackColor);
        int x = 0, y = 0;
        if (withHeight) {
            x = Sym.left() + (Sym.width() - captionW) / 2;
            y = S.bottom() + 1;
            x += ClipRect.left();
            y += ClipRect.top();
        } else {
            y = R.y() + R.height() - captionH;
            if (FWideText) toCanvas.fillRect(QRect(R.x(), y, R.width(), R.y() + R.height() - y), fWhiteColor);
            x = R.x() + (R.width() - captionW) / 2;
        }
        if (x < ClipRect.left()) x = ClipRect.left();
        if (y < ClipRect.top()) y = ClipRect.top();
        if (x + captionW > ClipRect.left() + W) x = ClipRect.left() + W - captionW;
        const QRect cell(x, y, captionW, captionH);
        toCanvas.fillRect(cell, fWhiteColor);
        toCanvas.drawText(cell, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, FCaption);
        toCanvas.restore();
    }
}

// ---------------------------------------------------------------------------
// TBarCodeWithHeight

TBarCodeWithHeight::PixelReductionDefaults& TBarCodeWithHeight::DefaultPixelReduction() {
    static PixelReductionDefaults d;
    return d;
}

TBarCodeWithHeight::TBarCodeWithHeight() {
    const auto& d = DefaultPixelReduction();
    fAlignment = bcaCentre;
    fPixelReductionActive = d.active;
    fPixelReduction = d.pixels;
    FPixelReductionThresholdMu = d.thresholdMu;
}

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

QStringList TBarCodeWithHeight::PublishedPropertyNames() const {
    QStringList names = TBarcode::PublishedPropertyNames();
    names << QStringLiteral("Alignment") << QStringLiteral("PixelMode") << QStringLiteral("PixelReduction")
          << QStringLiteral("PixelReductionActive") << QStringLiteral("PixelReductionThresholdMu");
    return names;
}

namespace {
const QStringList kAlignmentNames{QStringLiteral("bcaLeft"), QStringLiteral("bcaRight"), QStringLiteral("bcaCentre")};
const QStringList kPixelModeNames{QStringLiteral("pmStandard"), QStringLiteral("pmDotPeen")};

int enumValue(const QStringList& names, const QString& v) {
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(v.trimmed(), Qt::CaseInsensitive) == 0) return i;
    bool ok = false;
    const int n = v.trimmed().toInt(&ok);
    return ok && n >= 0 && n < names.size() ? n : -1;
}
} // namespace

bool TBarCodeWithHeight::SetPublishedProperty(const QString& name, const QString& value) {
    int i = 0;
    bool b = false;
    if (name.compare(QLatin1String("Alignment"), Qt::CaseInsensitive) == 0) {
        const int v = enumValue(kAlignmentNames, value);
        if (v < 0) return false;
        fAlignment = TBarCodeAlignment(v);
        return true;
    }
    if (name.compare(QLatin1String("PixelMode"), Qt::CaseInsensitive) == 0) {
        const int v = enumValue(kPixelModeNames, value);
        if (v < 0) return false;
        fPixelMode = TPixelMode(v);
        return true;
    }
    if (name.compare(QLatin1String("PixelReduction"), Qt::CaseInsensitive) == 0) {
        if (!parseInt(value, i)) return false;
        fPixelReduction = i;
        return true;
    }
    if (name.compare(QLatin1String("PixelReductionActive"), Qt::CaseInsensitive) == 0) {
        if (!parseBool(value, b)) return false;
        fPixelReductionActive = b;
        return true;
    }
    if (name.compare(QLatin1String("PixelReductionThresholdMu"), Qt::CaseInsensitive) == 0) {
        if (!parseInt(value, i)) return false;
        FPixelReductionThresholdMu = i;
        return true;
    }
    return TBarcode::SetPublishedProperty(name, value);
}

QString TBarCodeWithHeight::GetPublishedProperty(const QString& name) const {
    if (name.compare(QLatin1String("Alignment"), Qt::CaseInsensitive) == 0) return kAlignmentNames[fAlignment];
    if (name.compare(QLatin1String("PixelMode"), Qt::CaseInsensitive) == 0) return kPixelModeNames[fPixelMode];
    if (name.compare(QLatin1String("PixelReduction"), Qt::CaseInsensitive) == 0) return QString::number(fPixelReduction);
    if (name.compare(QLatin1String("PixelReductionActive"), Qt::CaseInsensitive) == 0)
        return fPixelReductionActive ? QStringLiteral("true") : QStringLiteral("false");
    if (name.compare(QLatin1String("PixelReductionThresholdMu"), Qt::CaseInsensitive) == 0)
        return QString::number(FPixelReductionThresholdMu);
    return TBarcode::GetPublishedProperty(name);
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
const char* const kCode128Stop = "2331112";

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

constexpr int kFNC1 = -1;
constexpr int vCodeC = 99, vCodeB = 100, vFNC1 = 102, vStartB = 104, vStartC = 105, vStop = 106;

bool acceptedChar(QChar c) {
    const ushort u = c.unicode();
    return (u >= 0x20 && u <= 0x7E) || u == 0xC6;
}

// Code sets B and C; kFNC1 entries are FNC1. gs1: the sequence begins with
// FNC1, which follows the start character.
QString encode128(const std::vector<int>& T, bool gs1) {
    const int n = int(T.size());
    auto isDigit = [&](int i) { return T[i] >= '0' && T[i] <= '9'; };
    auto digitRun = [&](int p, int k) {
        if (p + k > n) return false;
        for (int i = p; i < p + k; ++i)
            if (!isDigit(i)) return false;
        return true;
    };
    std::vector<int> vals;
    const int first = gs1 ? 1 : 0;
    bool setC = digitRun(first, 4);
    vals.push_back(setC ? vStartC : vStartB);
    int p = 0;
    if (gs1) {
        vals.push_back(vFNC1);
        p = 1;
    }
    while (p < n) {
        if (T[p] == kFNC1) {
            vals.push_back(vFNC1);
            ++p;
            continue;
        }
        if (!setC) {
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
            vals.push_back(vCodeB);
            setC = false;
        }
        vals.push_back(T[p] == 0xC6 ? 93 : T[p] - 32);
        ++p;
    }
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

TBarCode128::TBarCode128() { FBarCodeType = bcCode128; }

QChar TBarCode128::CodeUnit(int v) { return QChar(ushort(v < 95 ? v + 32 : v + 105)); }

int TBarCode128::ValueOf(QChar c) {
    const ushort u = c.unicode();
    if (u >= 32 && u <= 126) return u - 32;
    if (u >= 195 && u <= 211) return u - 105;
    if (u == 0xC6) return 93;
    return 0;
}

uint32_t TBarCode128::Pattern(int v) {
    static const auto table = [] {
        std::vector<uint32_t> t(107);
        for (int i = 0; i < 106; ++i) t[i] = widthsToMask(kCode128Widths[i]);
        t[106] = widthsToMask(kCode128Stop);
        return t;
    }();
    return (v >= 0 && v <= 106) ? table[v] : table[0];
}

std::vector<int> TBarCode128::SymbolValues(const QString& txtEncoded) {
    std::vector<int> out;
    out.reserve(txtEncoded.size());
    for (QChar c : txtEncoded) out.push_back(ValueOf(c));
    return out;
}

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

int TBarCode128::SymbolModules(const QString& txtEncoded) const {
    return txtEncoded.isEmpty() ? 0 : 11 * (int(txtEncoded.size()) - 1) + 13;
}

QRect TBarCode128::DrawSymbol(const QString& txtEncoded, QPainter& Canvas, const QRect& Rect, bool) {
    const int m = int(txtEncoded.size());
    for (int i = 0; i < m - 1; ++i) DrawBarPattern(Pattern(ValueOf(txtEncoded[i])), Canvas, 11, barLenH);
    if (m > 0) DrawBarPattern(Pattern(vStop), Canvas, 13, barLenH);
    return Rect;
}

QString TBarCode128GS1::PrepText(const QString& text, bool, const QString&) {
    FCaption = text;
    FLastError.clear();
    QString error;
    const auto elements = TGS1Data::ParseElementString(text, &error);
    if (!error.isEmpty()) {
        FLastError = error;
        return QString();
    }
    std::vector<int> T{kFNC1};
    for (size_t i = 0; i < elements.size(); ++i) {
        const auto& e = elements[i];
        for (QChar c : e.AI + e.Value) {
            if (c.unicode() < 0x20 || c.unicode() > 0x7E) {
                FLastError = QStringLiteral("GS1 Code 128 cannot encode the character (%1)").arg(c);
                return QString();
            }
            T.push_back(c.unicode());
        }
        if (e.FNC1Required && i + 1 < elements.size()) T.push_back(kFNC1);
    }
    return encode128(T, true);
}

// ---------------------------------------------------------------------------
// Interleaved 2 of 5

namespace {
const char* const kITFDigits[10] = {"nnWWn", "WnnnW", "nWnnW", "WWnnn", "nnWnW",
                                    "WnWnn", "nWWnn", "nnnWW", "WnnWn", "nWnWn"};
}

TBarCode25::TBarCode25() { FBarCodeType = bcCode25; }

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

int TBarCode25::CheckDigit(const QString& digits) {
    int sum = 0;
    for (int i = 0; i < digits.size(); ++i) sum += (digits[i].unicode() - '0') * ((i % 2 == 0) ? 3 : 1);
    return (10 - sum % 10) % 10;
}

QString TBarCode25::ModuleString(const QString& digitsIn) {
    QString digits = digitsIn;
    if (digits.size() % 2 == 1) digits.append(QChar('0' + CheckDigit(digitsIn)));
    QString m = QStringLiteral("1010");
    for (int i = 0; i + 1 < digits.size(); i += 2) {
        const char* a = kITFDigits[digits[i].unicode() - '0'];
        const char* b = kITFDigits[digits[i + 1].unicode() - '0'];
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
    return 4 + 18 * int((txtEncoded.size() + 1) / 2) + 5;
}

QRect TBarCode25::DrawSymbol(const QString& txtEncoded, QPainter& Canvas, const QRect& Rect, bool) {
    ClearRectUsed();
    const QString m = ModuleString(txtEncoded);
    int k = 0;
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

TBarCode39::TBarCode39() { FBarCodeType = bcCode39; }

int TBarCode39::CharValue(QChar c) {
    if (c.unicode() > 127) return -1;
    const char* p = std::strchr(kCode39Chars, char(c.unicode()));
    return (p && c.unicode() != 0) ? int(p - kCode39Chars) : -1;
}

QChar TBarCode39::ValueChar(int v) { return (v >= 0 && v < 44) ? QChar(kCode39Chars[v]) : QChar('0'); }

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
        for (QChar pc : pair) sum += CharValue(pc);
        out += pair;
    }
    if (Option) out += ValueChar(sum % 43);
    out += QLatin1Char('*');
    return out;
}

int TBarCode39::SymbolModules(const QString& txtEncoded) const { return 16 * int(txtEncoded.size()); }

QRect TBarCode39::DrawSymbol(const QString& txtEncoded, QPainter& Canvas, const QRect& Rect, bool) {
    for (QChar c : txtEncoded) DrawBarPattern(Pattern(std::max(0, CharValue(c))), Canvas, 16, barLenH);
    return Rect;
}

// ---------------------------------------------------------------------------
// EAN-13 / EAN-8

TBarCodeEAN13::TBarCodeEAN13() : fEAN13(std::make_unique<TEAN13Painter>()) {
    FBarCodeType = bcCodeEAN13;
    FTextBelow = true;
    FWideText = false;
    FIndentPercent = 2;
    fEAN13->SetTextBelow(FTextBelow);
    fEAN13->SetWideText(FWideText);
}
TBarCodeEAN13::~TBarCodeEAN13() = default;

QString TBarCodeEAN13::PrepText(const QString& text, bool, const QString&) {
    const QString enc = fEAN13->EncodeEAN13(text);
    FLastError = fEAN13->ErrorMessage();
    return enc;
}

QRect TBarCodeEAN13::DrawSymbol(const QString& txtEncoded, QPainter& Canvas, const QRect& Rect, bool) {
    fEAN13->SetTextSize(-1);
    fEAN13->SetTextBelow(true);
    fEAN13->SetWideText(false);
    fEAN13->SetBlack(fEAN13->ErrorMessage().isEmpty() ? fBlackColor : EANErrorColor);
    fEAN13->SetWhite(fWhiteColor);
    const QRect r = fEAN13->RenderBarcode(Canvas, Rect, txtEncoded, FIndentPercent);
    AddToRectUsed(Rect);
    return r;
}

TBarCodeEAN8::TBarCodeEAN8() : fEAN8(std::make_unique<TEAN8Painter>()) {
    FBarCodeType = bcCodeEAN8;
    FTextBelow = true;
    FWideText = false;
    fEAN8->SetTextBelow(FTextBelow);
    fEAN8->SetWideText(FWideText);
}
TBarCodeEAN8::~TBarCodeEAN8() = default;

QString TBarCodeEAN8::PrepText(const QString& text, bool, const QString&) {
    const QString enc = fEAN8->encodeEAN8(text);
    FLastError = fEAN8->ErrorMessage();
    return enc;
}

QRect TBarCodeEAN8::DrawSymbol(const QString& txtEncoded, QPainter& Canvas, const QRect& Rect, bool) {
    fEAN8->SetTextSize(-1);
    fEAN8->SetTextBelow(true);
    fEAN8->SetWideText(false);
    fEAN8->SetBlack(fEAN8->ErrorMessage().isEmpty() ? fBlackColor : EANErrorColor);
    fEAN8->SetWhite(fWhiteColor);
    const QRect r = fEAN8->RenderBarcode(Canvas, Rect, txtEncoded, FIndentPercent);
    AddToRectUsed(Rect);
    return r;
}
