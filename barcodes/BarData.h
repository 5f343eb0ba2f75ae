#pragma once
// The barcode object: one class per symbology, created by type number and
// drawn into a rectangle of any canvas. Every symbology follows the same
// pipeline: PrepText (data -> encoded text), DrawSymbol (encoded text ->
// modules on a work bitmap, one pixel per module), one stretch of the work
// bitmap into the destination, then the caption.
#include <QString>
#include <algorithm>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "barcodes/types_ecc200.h" // TPixelMode, TBarCodeAlignment
#include "foundation/BaseControl.h"
#include "platform/gdi/Canvas.h"
#include "platform/rtl/Exception.h"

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

// Font that captions start from; set once by the application at start-up.
plat::Font& BarcodeDefaultFont();

// Base of all barcode classes; stands for bcNone and draws no symbol.
// Subclasses override PrepText and DrawSymbol (and SymbolModules for bar
// symbols); Render runs the pipeline for every class alike.
class TBarcode : public TNamedControl {
    PLAT_CLASS(TBarcode, TNamedControl)
public:
    explicit TBarcode(plat::Component* AOwner = nullptr);
    ~TBarcode() override;

    // An object of the class registered for Value, owned by AOwner (or by the
    // caller when AOwner is null), with its type set to Value. Throws
    // plat::Exception when no barcode class is registered under the name.
    static TBarcode* CreateTyped(plat::Component* AOwner, bcFontType Value);
    static std::unique_ptr<TBarcode> CreateTyped(bcFontType Value);
    static int BarCodeTypeCount() { return BarCodeTypeCountValue; }
    static QString BarCodeName(int index);

    // Copies the settings (type, caption, text below, wide text, indent) and
    // clears the component name; subclasses add their own settings.
    virtual void Assign(const TBarcode& Source);
    // Writes nothing: barcodes are dumped by the field that owns them.
    void Dump(const QString& caption, bool bPerform) override;

    // The drawing entry point of the program.
    void Render(const QString& barText, plat::Canvas& toCanvas, const plat::Rect& DestRect,
                const QString& BarCodeData = QString());
    void DrawBarCode(const QString& barText, plat::Canvas& toCanvas, bcDirection inDir, int inX, int inY,
                     int inH, const plat::Rect& ClipRect, bool Option);
    void RenderBarCode(const QString& txtEncoded, plat::Canvas& toCanvas, bcDirection inDir, int inX,
                       int inY, int inH, const plat::Rect& ClipRect, bool Option);

    // Encodes text into what DrawSymbol understands and sets Caption. An
    // empty result means the data was refused (LastError says why).
    // Exceptions of an encoder (data too long ...) pass out of Render.
    virtual QString PrepText(const QString& text, bool Option, const QString& BarCodeData);
    // Draws the symbol on the work bitmap's canvas within Rect (one pixel
    // per module), widens RectUsed by what it paints and returns the
    // rectangle the symbol occupies. The canvas brush holds the dark colour.
    virtual plat::Rect DrawSymbol(const QString& txtEncoded, plat::Canvas& Canvas, const plat::Rect& Rect,
                                  bool Option);
    // Width / height where the symbology fixes it; 0 otherwise.
    virtual double AspectRatio() const { return 0.0; }
    // Modules across a one-dimensional symbol for an encoded text; 0 for
    // symbologies that lay out their own rectangle.
    virtual int SymbolModules(const QString& txtEncoded) const;
    // Draws into the whole rectangle (the TBarCodeWithHeight family): work
    // bitmap as large as the destination, no border from IndentPercent.
    virtual bool DrawsWithHeight() const { return false; }
    // Lays out whole-pixel modules in the destination rectangle itself, so
    // the pipeline lets it draw straight on the destination (EAN). Such a
    // DrawSymbol fills its whole rectangle, light modules included.
    virtual bool DrawsDirect() const { return false; }
    // Every element DrawSymbol paints spans the whole bar height, so all
    // rows of the work bitmap are alike and one row stands for them.
    virtual bool FullHeightBars() const { return false; }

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
    plat::Color BlackColor() const { return fBlackColor; }
    void SetBlackColor(plat::Color c) { fBlackColor = c; }
    plat::Color WhiteColor() const { return fWhiteColor; }
    void SetWhiteColor(plat::Color c) { fWhiteColor = c; }

    // Why the last PrepText refused its data (empty when it did not).
    const QString& LastError() const { return FLastError; }

    // Area of the work bitmap painted by the last draw.
    const plat::Rect& GetRectUsed() const { return RectUsed; }
    bool RectUsedEmpty() const { return RectUsed.Left == std::numeric_limits<int>::max(); }
    void ClearRectUsed();
    void AddToRectUsed(const plat::Rect& r) {
        const auto [x0, x1] = std::minmax(r.Left, r.Right);
        const auto [y0, y1] = std::minmax(r.Top, r.Bottom);
        RectUsed.Left = std::min(RectUsed.Left, x0);
        RectUsed.Right = std::max(RectUsed.Right, x1);
        RectUsed.Top = std::min(RectUsed.Top, y0);
        RectUsed.Bottom = std::max(RectUsed.Bottom, y1);
    }

    // One symbol character of a one-dimensional symbology: the low Modules
    // bits of Pattern from the least significant, 1 dark.
    void DrawBarPattern(uint32_t Pattern, plat::Canvas& Canvas, int Modules, int Height);

    // Where the last draw put the symbol on the destination; empty when
    // nothing was drawn.
    const plat::Rect& LastSymbolRect() const { return FLastSymbolRect; }

protected:
    void assignTo(plat::Persistent& Dest) const override;
    // Fills one element of the pen walk (dark ones only) and moves the pen.
    void DrawElement(plat::Canvas& Canvas, int n, int Height, bool dark);

    bcFontType FBarCodeType = bcNone;
    plat::Rect RectUsed;
    int barPosX = 0, barPosY = 0;
    int barLenH = 0;
    bcDirection Dir = dirLeftRight;
    bool FTextBelow = false;
    QString FCaption;
    bool FWideText = false;
    int FIndentPercent = 10;
    plat::Color fWhiteColor = plat::clWhite;
    plat::Color fBlackColor = plat::clBlack;
    QString FLastError;

private:
    int GetBarCodeTypeOrd() const { return int(FBarCodeType); }
    plat::Rect FLastSymbolRect;
    // The pipeline's work bitmap while DrawSymbol runs: dark elements in
    // its brush colour are written into its pixels directly.
    struct WorkPixels {
        const plat::Canvas* canvas = nullptr;
        uint32_t* bits = nullptr;
        qsizetype stride = 0; // pixels
        int width = 0, height = 0;
        plat::Color color = 0;
        uint32_t pixel = 0;
    } fWork;
};

// Base of the symbologies that draw into the whole rectangle.
class TBarCodeWithHeight : public TBarcode {
    PLAT_CLASS(TBarCodeWithHeight, TBarcode)
public:
    explicit TBarCodeWithHeight(plat::Component* AOwner = nullptr);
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

    // Defaults of the dark-area reduction, filled from the Data Matrix
    // whitespace settings by whoever owns them (read by the constructor).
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
    PLAT_CLASS(TBarCode128, TBarcode)
public:
    explicit TBarCode128(plat::Component* AOwner = nullptr);
    QString PrepText(const QString& text, bool Option, const QString& BarCodeData) override;
    plat::Rect DrawSymbol(const QString& txtEncoded, plat::Canvas& Canvas, const plat::Rect& Rect, bool Option) override;
    int SymbolModules(const QString& txtEncoded) const override;
    bool FullHeightBars() const override { return true; }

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
    PLAT_CLASS(TBarCode128GS1, TBarCode128)
public:
    using TBarCode128::TBarCode128;
    QString PrepText(const QString& text, bool Option, const QString& BarCodeData) override;
};

// Interleaved 2 of 5.
class TBarCode25 : public TBarcode {
    PLAT_CLASS(TBarCode25, TBarcode)
public:
    explicit TBarCode25(plat::Component* AOwner = nullptr);
    QString PrepText(const QString& text, bool Option, const QString& BarCodeData) override;
    plat::Rect DrawSymbol(const QString& txtEncoded, plat::Canvas& Canvas, const plat::Rect& Rect, bool Option) override;
    int SymbolModules(const QString& txtEncoded) const override;
    bool FullHeightBars() const override { return true; }
    // Modules of the whole symbol, "1" dark, "0" light.
    static QString ModuleString(const QString& digits);
    static int CheckDigit(const QString& digits);
};

// Code 39, full ASCII, with its modulo-43 check character.
class TBarCode39 : public TBarcode {
    PLAT_CLASS(TBarCode39, TBarcode)
public:
    explicit TBarCode39(plat::Component* AOwner = nullptr);
    QString PrepText(const QString& text, bool Option, const QString& BarCodeData) override;
    plat::Rect DrawSymbol(const QString& txtEncoded, plat::Canvas& Canvas, const plat::Rect& Rect, bool Option) override;
    int SymbolModules(const QString& txtEncoded) const override;
    bool FullHeightBars() const override { return true; }
    static int CharValue(QChar c);      // -1 outside the Code 39 set
    static QChar ValueChar(int v);
    static uint32_t Pattern(int v);    // 16 modules incl. the gap
};

// EAN-13 and EAN-8: the painter lays out the whole symbol with its digits.
class TBarCodeBaseEAN : public TBarCodeWithHeight {
    PLAT_CLASS(TBarCodeBaseEAN, TBarCodeWithHeight)
public:
    using TBarCodeWithHeight::TBarCodeWithHeight;
    bool DrawsDirect() const override { return true; }
};

class TBarCodeEAN13 : public TBarCodeBaseEAN {
    PLAT_CLASS(TBarCodeEAN13, TBarCodeBaseEAN)
public:
    explicit TBarCodeEAN13(plat::Component* AOwner = nullptr);
    ~TBarCodeEAN13() override;
    QString PrepText(const QString& text, bool Option, const QString& BarCodeData) override;
    plat::Rect DrawSymbol(const QString& txtEncoded, plat::Canvas& Canvas, const plat::Rect& Rect, bool Option) override;
    TEAN13Painter& Painter() { return *fEAN13; }

private:
    std::unique_ptr<TEAN13Painter> fEAN13;
};

class TBarCodeEAN8 : public TBarCodeBaseEAN {
    PLAT_CLASS(TBarCodeEAN8, TBarCodeBaseEAN)
public:
    explicit TBarCodeEAN8(plat::Component* AOwner = nullptr);
    ~TBarCodeEAN8() override;
    QString PrepText(const QString& text, bool Option, const QString& BarCodeData) override;
    plat::Rect DrawSymbol(const QString& txtEncoded, plat::Canvas& Canvas, const plat::Rect& Rect, bool Option) override;
    TEAN8Painter& Painter() { return *fEAN8; }

private:
    std::unique_ptr<TEAN8Painter> fEAN8;
};

// Registers TBarcode, TBarCodeWithHeight and the one-dimensional classes
// with the class registry (registerBarcodeClasses calls it).
void registerBarData1DClasses();
