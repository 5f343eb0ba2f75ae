#pragma once
// The barcode object: one class per symbology, created by type number and
// drawn into a rectangle of any canvas. Every symbology follows the same
// pipeline: PrepText (data -> encoded text), DrawSymbol (encoded text ->
// modules on a work bitmap, one pixel per module), one stretch of the work
// bitmap into the destination, then the caption.
#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "platform/rtl/Exception.h"

class QPainter;
class TEAN13Painter;
class TEAN8Painter;

// Barcode type number (stored in job files as one byte).
enum bcFontType : uint8_t {
    bcNone = 0,
    bcCode128 = 1,
    bcCode25 = 2,
    bcCode39 = 3,
    bcCodeEAN13 = 4,
    bcCodeEAN8 = 5,
    bcCode2D = 6,
    bcDataMatrix = 7,
    bcGS1DataMatrix = 8,
    bcGS1Code128 = 9,
};

enum bcDirection { dirLeftRight, dirRightLeft, dirUp, dirdown };
enum TBarCodeAlignment { bcaLeft, bcaRight, bcaCentre };
enum TPixelMode { pmStandard, pmDotPeen };

constexpr int BarCodeTypeCountValue = 10;

// Constant tables indexed by bcFontType.
extern const char* const BarCodeClassNames[BarCodeTypeCountValue];
extern const QString BarCodeNames[BarCodeTypeCountValue];
extern const QString BarCodeListNames[BarCodeTypeCountValue];
extern const QString BarCodeDescriptions[BarCodeTypeCountValue];
extern const QString BarCodeSampleTexts[BarCodeTypeCountValue];

// Type sets (small bit sets over bcFontType).
class TBarCodeTypeSet {
public:
    constexpr TBarCodeTypeSet(std::initializer_list<bcFontType> types) {
        for (auto t : types) m_bits |= 1u << t;
    }
    constexpr bool contains(int type) const {
        return type >= 0 && type < BarCodeTypeCountValue && (m_bits & (1u << type));
    }

private:
    uint32_t m_bits = 0;
};
inline constexpr TBarCodeTypeSet BarCodeTypesGS1{bcGS1DataMatrix, bcGS1Code128};
inline constexpr TBarCodeTypeSet BarCodeTypesHidden{bcGS1Code128};
inline constexpr TBarCodeTypeSet BarCodeTypesOwnText{bcCodeEAN13, bcCodeEAN8};
inline constexpr TBarCodeTypeSet BarCodeTypesNumeric{bcCode25, bcCodeEAN13, bcCodeEAN8};
inline constexpr TBarCodeTypeSet BarCodeTypes2DPage{bcNone, bcCode2D, bcDataMatrix};

class EBarCodeException : public plat::Exception {
public:
    using Exception::Exception;
};

// Raised when a GS1 type is asked for where only plain types may be created.
class EInvalidBarCodeType : public EBarCodeException {
public:
    using EBarCodeException::EBarCodeException;
};

class TBarcode;
using TBarcodeFactory = std::function<std::unique_ptr<TBarcode>()>;

// Class registry of the barcode classes, names compared without case.
void RegisterBarcodeClass(const QString& className, TBarcodeFactory factory);
void UnregisterBarcodeClass(const QString& className);
bool IsBarcodeClassRegistered(const QString& className);
std::unique_ptr<TBarcode> CreateBarcodeByClassName(const QString& className);

// Font that captions start from; set once by the application at start-up.
QFont& BarcodeDefaultFont();

// Base of all barcode classes; stands for bcNone and draws no symbol.
class TBarcode {
public:
    TBarcode();
    virtual ~TBarcode();
    TBarcode(const TBarcode&) = delete;
    TBarcode& operator=(const TBarcode&) = delete;

    // Creates an object of the class registered for Value and sets its type
    // field to Value. Throws plat::Exception for an unregistered class.
    static std::unique_ptr<TBarcode> CreateTyped(bcFontType Value);
    static int BarCodeTypeCount() { return BarCodeTypeCountValue; }
    static QString BarCodeName(int index);

    // Registered class name of this object ("TBarCode128" ...).
    virtual QString ClassName() const { return QStringLiteral("TBarCode"); }

    // Copies the settings (type, caption, text below, wide text, indent).
    virtual void Assign(const TBarcode& Source);

    // The drawing entry point of the program.
    void Render(const QString& barText, QPainter& toCanvas, const QRect& DestRect,
                const QString& BarCodeData = QString());
    void DrawBarCode(const QString& barText, QPainter& toCanvas, bcDirection inDir, int inX, int inY,
                     int inH, const QRect& ClipRect, bool Option);
    void RenderBarCode(const QString& txtEncoded, QPainter& toCanvas, bcDirection inDir, int inX,
                       int inY, int inH, const QRect& ClipRect, bool Option);

    // Encodes text into what DrawSymbol understands and sets Caption. An
    // empty result means the data was refused (LastError says why).
    virtual QString PrepText(const QString& text, bool Option, const QString& BarCodeData);
    // Draws the symbol on the work bitmap within Rect (one pixel per module),
    // widens RectUsed by what it paints, returns the symbol's rectangle.
    virtual QRect DrawSymbol(const QString& txtEncoded, QPainter& Canvas, const QRect& Rect, bool Option);
    // Width / height where the symbology fixes it; 0 otherwise.
    virtual double AspectRatio() const { return 0.0; }
    // Modules across a one-dimensional symbol for an encoded text; 0 for
    // symbologies that lay out their own rectangle.
    virtual int SymbolModules(const QString& txtEncoded) const;
    // Draws into the whole rectangle (the TBarCodeWithHeight family).
    virtual bool DrawsWithHeight() const { return false; }
    // Lays out whole-pixel modules in the full rectangle itself, so the
    // pipeline lets it draw on the destination (no work bitmap, no stretch).
    virtual bool DrawsDirect() const { return false; }

    // Published properties.
    bcFontType BarCodeType() const { return FBarCodeType; }
    void SetBarCodeType(int Value);
    bool TextBelow() const { return FTextBelow; }
    virtual void SetTextBelow(bool Value);
    bool WideText() const { return FWideText; }
    virtual void SetWideText(bool Value);
    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& Value);
    int IndentPercent() const { return FIndentPercent; }
    void SetIndentPercent(int Value);
    QColor BlackColor() const { return fBlackColor; }
    void SetBlackColor(const QColor& c) { fBlackColor = c; }
    QColor WhiteColor() const { return fWhiteColor; }
    void SetWhiteColor(const QColor& c) { fWhiteColor = c; }

    // Published property access by name (the streaming and tools use it);
    // false when the name is unknown or the value does not convert.
    virtual QStringList PublishedPropertyNames() const;
    virtual bool SetPublishedProperty(const QString& name, const QString& value);
    virtual QString GetPublishedProperty(const QString& name) const;

    // Why the last PrepText refused its data (empty when it did not).
    const QString& LastError() const { return FLastError; }

    // Area of the work bitmap painted by the last draw.
    const QRect& GetRectUsed() const { return RectUsed; }
    bool RectUsedEmpty() const { return RectUsed.left() == std::numeric_limits<int>::max(); }
    void ClearRectUsed();
    void AddToRectUsed(const QRect& r);

    // One symbol character of a one-dimensional symbology: the low Modules
    // bits of Pattern from the least significant, 1 dark.
    void DrawBarPattern(uint32_t Pattern, QPainter& Canvas, int Modules, int Height);

    // Rectangle (exclusive right/bottom) the last draw put the symbol in on
    // the destination; empty when nothing was drawn.
    const QRect& LastSymbolRect() const { return FLastSymbolRect; }

protected:
    // Fills one element (exclusive edges) of the pen walk and moves the pen.
    void DrawElement(QPainter& Canvas, int n, int Height, bool dark);

    bcFontType FBarCodeType = bcNone;
    // RectUsed is kept with exclusive right/bottom as plain integers.
    QRect RectUsed;
    int barPosX = 0, barPosY = 0;
    int barLenH = 0;
    bcDirection Dir = dirLeftRight;
    bool FTextBelow = false;
    QString FCaption;
    bool FWideText = false;
    int FIndentPercent = 10;
    QColor fWhiteColor = QColor(255, 255, 255);
    QColor fBlackColor = QColor(0, 0, 0);
    QString FLastError;

private:
    int m_usedL = 0, m_usedT = 0, m_usedR = 0, m_usedB = 0;
    QRect FLastSymbolRect;
};

// Base of the symbologies that draw into the whole rectangle.
class TBarCodeWithHeight : public TBarcode {
public:
    TBarCodeWithHeight();
    QString ClassName() const override { return QStringLiteral("TBarCodeWithHeight"); }
    void Assign(const TBarcode& Source) override;
    bool DrawsWithHeight() const override { return true; }
    int SymbolModules(const QString&) const override { return 0; }

    TBarCodeAlignment Alignment() const { return fAlignment; }
    void SetAlignment(TBarCodeAlignment a) { fAlignment = a; }
    TPixelMode PixelMode() const { return fPixelMode; }
    void SetPixelMode(TPixelMode m) { fPixelMode = m; }
    int PixelReduction() const { return fPixelReduction; }
    void SetPixelReduction(int v) { fPixelReduction = v; }
    bool PixelReductionActive() const { return fPixelReductionActive; }
    void SetPixelReductionActive(bool v) { fPixelReductionActive = v; }
    int PixelReductionThresholdMu() const { return FPixelReductionThresholdMu; }
    void SetPixelReductionThresholdMu(int v) { FPixelReductionThresholdMu = v; }
    int HeightFieldMu() const { return fHeightFieldMu; }
    void SetHeightFieldMu(int Value) { fHeightFieldMu = Value; }

    QStringList PublishedPropertyNames() const override;
    bool SetPublishedProperty(const QString& name, const QString& value) override;
    QString GetPublishedProperty(const QString& name) const override;

    // Defaults of the dark-area reduction, filled from the Data Matrix
    // whitespace settings by whoever owns them (applied by the constructor).
    struct PixelReductionDefaults {
        bool active = false;
        int pixels = 0;
        int thresholdMu = 0;
    };
    static PixelReductionDefaults& DefaultPixelReduction();

protected:
    TBarCodeAlignment fAlignment = bcaCentre;
    TPixelMode fPixelMode = pmStandard;
    int fPixelReduction = 0;
    bool fPixelReductionActive = false;
    int FPixelReductionThresholdMu = 0;
    int fHeightFieldMu = 0;
};

// Code 128 (code sets B and C).
class TBarCode128 : public TBarcode {
public:
    TBarCode128();
    QString ClassName() const override { return QStringLiteral("TBarCode128"); }
    QString PrepText(const QString& text, bool Option, const QString& BarCodeData) override;
    QRect DrawSymbol(const QString& txtEncoded, QPainter& Canvas, const QRect& Rect, bool Option) override;
    int SymbolModules(const QString& txtEncoded) const override;

    // Symbol values of an encoded text (start, data, check, stop).
    static std::vector<int> SymbolValues(const QString& txtEncoded);
    // Code unit holding symbol value v, and back.
    static QChar CodeUnit(int v);
    static int ValueOf(QChar c);
    // Bar/space widths bit mask of value v (11 modules; the stop 13).
    static uint32_t Pattern(int v);
};

// GS1-128: the data is a GS1 element string in its human-readable form,
// "(01)09506000134352(10)ABC"; the brackets are never encoded.
class TBarCode128GS1 : public TBarCode128 {
public:
    QString ClassName() const override { return QStringLiteral("TBarCode128GS1"); }
    QString PrepText(const QString& text, bool Option, const QString& BarCodeData) override;
};

// Interleaved 2 of 5.
class TBarCode25 : public TBarcode {
public:
    TBarCode25();
    QString ClassName() const override { return QStringLiteral("TBarCode25"); }
    QString PrepText(const QString& text, bool Option, const QString& BarCodeData) override;
    QRect DrawSymbol(const QString& txtEncoded, QPainter& Canvas, const QRect& Rect, bool Option) override;
    int SymbolModules(const QString& txtEncoded) const override;
    // Modules of the whole symbol, "1" dark, "0" light.
    static QString ModuleString(const QString& digits);
    static int CheckDigit(const QString& digits);
};

// Code 39, full ASCII, with its modulo-43 check character.
class TBarCode39 : public TBarcode {
public:
    TBarCode39();
    QString ClassName() const override { return QStringLiteral("TBarCode39"); }
    QString PrepText(const QString& text, bool Option, const QString& BarCodeData) override;
    QRect DrawSymbol(const QString& txtEncoded, QPainter& Canvas, const QRect& Rect, bool Option) override;
    int SymbolModules(const QString& txtEncoded) const override;
    static int CharValue(QChar c);      // -1 outside the Code 39 set
    static QChar ValueChar(int v);
    static uint32_t Pattern(int v);    // 16 modules incl. the gap
};

// EAN-13 and EAN-8: the painter lays out the whole symbol with its digits.
class TBarCodeBaseEAN : public TBarCodeWithHeight {
public:
    QString ClassName() const override { return QStringLiteral("TBarCodeBaseEAN"); }
    bool DrawsDirect() const override { return true; }
};

class TBarCodeEAN13 : public TBarCodeBaseEAN {
public:
    TBarCodeEAN13();
    ~TBarCodeEAN13() override;
    QString ClassName() const override { return QStringLiteral("TBarCodeEAN13"); }
    QString PrepText(const QString& text, bool Option, const QString& BarCodeData) override;
    QRect DrawSymbol(const QString& txtEncoded, QPainter& Canvas, const QRect& Rect, bool Option) override;
    TEAN13Painter& Painter() { return *fEAN13; }

private:
    std::unique_ptr<TEAN13Painter> fEAN13;
};

class TBarCodeEAN8 : public TBarCodeBaseEAN {
public:
    TBarCodeEAN8();
    ~TBarCodeEAN8() override;
    QString ClassName() const override { return QStringLiteral("TBarCodeEAN8"); }
    QString PrepText(const QString& text, bool Option, const QString& BarCodeData) override;
    QRect DrawSymbol(const QString& txtEncoded, QPainter& Canvas, const QRect& Rect, bool Option) override;
    TEAN8Painter& Painter() { return *fEAN8; }

private:
    std::unique_ptr<TEAN8Painter> fEAN8;
};

// Registers the one-dimensional classes and TBarcode itself.
void registerBarData1DClasses();
