#pragma once
// Text items: the text base (text, hint, font, placement, auto size,
// rotation, case and character modifications), the one-line text item and
// the word-wrapped text box with justified and distributed lines.
#include "designer/DesignBoxFontObject.h"
#include "designer/DesignBoxItemSizable.h"
#include "designer/JustifiedDrawText.h"

#include <QImage>

#include <array>
#include <functional>
#include <vector>

QV_ENUM_NAMES(TTextBackgroundStyle, "tbsTextOnly", "tbsFullRect", "tbsClear")
enum class TDesignTextCase { tcNone, tcUpper, tcLower };
QV_ENUM_NAMES(TDesignTextCase, "tcNone", "tcUpper", "tcLower")
enum class TDesignTextMod { tmClipToRect, tmAlignLeftOnOverflow, tmResistorCoding };
using TDesignTextMods = TSet<TDesignTextMod>;
QV_ENUM_NAMES(TDesignTextMod, "tmClipToRect", "tmAlignLeftOnOverflow", "tmResistorCoding")
enum class TDesignCharMod { cmUnderline6, cmUnderline8, cmUnderline9, cmSlashZero };
using TDesignCharMods = TSet<TDesignCharMod>;
QV_ENUM_NAMES(TDesignCharMod, "cmUnderline6", "cmUnderline8", "cmUnderline9", "cmSlashZero")
enum class TDesignEditorOption { edoAllChars, edoNumbersOnly };
QV_ENUM_NAMES(TDesignEditorOption, "edoAllChars", "edoNumbersOnly")
enum class TDesignTextJustification { jLeft, jCentre, jRight, jFull, jDistribute };
QV_ENUM_NAMES(TDesignTextJustification, "jLeft", "jCentre", "jRight", "jFull", "jDistribute")

// The canvas font from a design font at a point size.
void ApplyDesignFont(plat::Canvas& canvas, const TDesignFont& font, int32_t points);

class TDesignBoxItemBaseText : public TDesignBoxItemFilledShape, public IFontObject {
public:
    explicit TDesignBoxItemBaseText(TDesignBox* box);
    TDesignBoxItemBaseText(const TDesignBoxItemBaseText&) = delete;
    TDesignBoxItemBaseText& operator=(const TDesignBoxItemBaseText&) = delete;
    QString ClassName() const override { return QStringLiteral("TDesignBoxItemBaseText"); }
    void Paint(plat::Canvas& canvas) override;
    void AssignTo(TDesignBoxBaseItem& dest) const override;
    void SaveToJson(plat::JsonObject& json) const override;
    void LoadFromJson(const plat::JsonObject& json) override;
    void SetWidthMM(double mm) override;
    void SetHeightMM(double mm) override;
    void SetOptions(TItemOptions options) override;
    TDesignRotationType supportsRotation() const override;
    // A text item is named by the text it shows.
    QString ItemName() const override { return GetText(); }

    virtual QString GetText() const { return FText; }
    virtual void SetText(const QString& t) { if (t != FText) { FText = t; Changed(); } }
    const QString& TextHint() const { return FTextHint; }
    void SetTextHint(const QString& t) { FTextHint = t; }
    TDesignFont& Font() { return FFont; }
    const TDesignFont& Font() const { return FFont; }
    IFontObject* AsFontObject() override { return this; }
    TDesignFont& ItemFont() override { return FFont; }
    // Takes the font's values; the font's change notification does the rest.
    void SetFont(const TDesignFont& f) { FFont.Assign(f); }
    int32_t FitSize() const { return FFont.FitSize(); }
    void SetFitSize(int32_t v) { FFont.SetFitSize(v); }
    TAlignment Alignment() const { return FAlignment; }
    virtual void SetAlignment(TAlignment a) { FAlignment = a; Changed(); }
    TTextLayout Layout() const { return FLayout; }
    void SetLayout(TTextLayout l) { FLayout = l; Changed(); }
    TDesignTextAutoSize TextAutoSize() const { return GetTextAutoSize(); }
    virtual TDesignTextAutoSize GetTextAutoSize() const { return fTextAutoSize; }
    void SetTextAutoSize(TDesignTextAutoSize a) { if (a != fTextAutoSize) { fTextAutoSize = a; Changed(); } }
    TDesignTextMods TextMods() const { return fTextMods; }
    void SetTextMods(TDesignTextMods m) { if (m != fTextMods) { fTextMods = m; Changed(); } }
    TDesignCharMods CharMods() const { return FCharMods; }
    void SetCharMods(TDesignCharMods m) { if (m != FCharMods) { FCharMods = m; Changed(); } }
    TDesignTextCase TextCase() const { return FCase; }
    void SetTextCase(TDesignTextCase c) { if (c != FCase) { FCase = c; Changed(); } }
    TTextBackgroundStyle TextBackgroundStyle() const { return fTextBackgroundStyle; }
    void SetTextBackgroundStyle(TTextBackgroundStyle s)
    {
        if (s != fTextBackgroundStyle) {
            fTextBackgroundStyle = s;
            Changed();
        }
    }
    TColor TextHintColour() const { return fTextHintColour; }
    void SetTextHintColour(TColor c) { fTextHintColour = c; }
    int32_t CharAngle() const { return fCharAngle; }
    void SetCharAngle(int32_t degrees);
    int32_t CharWidth() const { return FCharWidth; }
    void SetCharWidth(int32_t percent) { if (percent != FCharWidth) { FCharWidth = percent; Changed(); } }
    int32_t CharSpacing() const { return FCharSpacing; }
    void SetCharSpacing(int32_t percent) { if (percent != FCharSpacing) { FCharSpacing = percent; Changed(); } }
    bool ColourCoded() const { return FColourCoded; }
    void SetColourCoded(bool on);
    int32_t ColourScheme() const { return FColourScheme; }
    void SetColourScheme(int32_t n) { if (n != FColourScheme) { FColourScheme = n; Changed(); } }
    TColor ColourSchemeBG() const { return FColourSchemeBG; }
    void SetColourSchemeBG(TColor c) { if (c != FColourSchemeBG) { FColourSchemeBG = c; Changed(); } }
    TColor ColourSchemeFG() const { return FColourSchemeFG; }
    void SetColourSchemeFG(TColor c) { if (c != FColourSchemeFG) { FColourSchemeFG = c; Changed(); } }
    // A colour-coded item takes its scheme's colours into its brush and font.
    void FixColourSchemeColours();
    bool Clipped() const { return fTextMods.Contains(TDesignTextMod::tmClipToRect); }
    void SetClipped(bool on)
    {
        if (on) fTextMods.Include(TDesignTextMod::tmClipToRect);
        else fTextMods.Exclude(TDesignTextMod::tmClipToRect);
    }
    double RoundnessMM() const { return FRoundnessMu / 1000.0; }
    void SetRoundnessMM(double mm);
    double GetFontSizeMM();
    void SetFontSizeMM(double mm);
    // Alignment and layout in effect at the last paint (an overflowing text may align left).
    TAlignment ActiveAlignment() const { return fActiveAlignment; }
    TTextLayout ActiveLayout() const { return FLayout; }
    TDesignEditorOption EditorOption() const { return fEditorOption; }
    void SetEditorOption(TDesignEditorOption o) { fEditorOption = o; }
    bool CanSizeInOptions() const { return fCanSizeInOptions; }

    // The text to restore when in-place editing is cancelled.
    // An empty text recorded is restored too (Esc on a new item leaves it empty).
    void SaveOriginalText() { fOriginalText = GetText(); fOriginalTextSaved = true; }
    void RestoreOriginalText() { if (fOriginalTextSaved) SetText(fOriginalText); }
    const QString& OriginalText() const { return fOriginalText; }
    // The box is in editing mode and its in-place editor edits this item.
    bool IsBeingEdited() const;
    // What the last paint wrote, output by output (colour and background
    // cell, clNone for none), and the font it was written in.
    struct TTextPiece {
        QString text;
        TPoint origin; // pen position the output started from
        bool underlined = false;
        TColor colour = clNone;
        TColor background = clNone;
    };
    const std::vector<TTextPiece>& LastPieces() const { return fDrawnPieces; }
    const plat::Font& LastFont() const { return fDrawnFont; }
    // The off-screen buffer of clipped drawing (white between paints).
    const QImage& ClipBuffer() const { return bmBuffer; }
    // Background and text colour of a digit in the resistor colour code.
    static void ResistorColours(int digit, TColor& background, TColor& text);
    TRect TextRectPixels() const { return fTextRectPixels; }
    const std::array<TPoint, 4>& TextArea() const { return fTextArea; }

    // The text rectangle and its turned corners; this base takes the item's
    // pixel rectangle, the plain text item measures its text.
    virtual void CalcTextRect(plat::Canvas& canvas, const QString& text, bool useGivenText);
    // The text as drawn: case and character modifications applied.
    QString DisplayText() const;

protected:
    virtual void PaintText(plat::Canvas& canvas);
    int32_t zoomedFontSize() const;
    // The design font's change notification.
    void FontChanged();
    // A frame-sized item takes the size of its measured text (pixels at the
    // item's zoom) as its size at 100 %.
    void sizeFrameToText();

    QString FText;
    QString FTextHint;
    TDesignFont FFont;
    bool fCanSizeInOptions = false;
    QString fOriginalText;
    bool fOriginalTextSaved = false;
    TDesignEditorOption fEditorOption = TDesignEditorOption::edoAllChars;
    TTextLayout FLayout = TTextLayout::tlCenter;
    TAlignment FAlignment = TAlignment::taCenter;
    TDesignTextAutoSize fTextAutoSize = TDesignTextAutoSize::tasFont;
    TColor fTextHintColour = 0x00D3D3D3;
    TTextBackgroundStyle fTextBackgroundStyle = TTextBackgroundStyle::tbsTextOnly;
    TDesignCharMods FCharMods;
    TDesignTextMods fTextMods;
    TDesignTextCase FCase = TDesignTextCase::tcNone;
    int32_t FRoundnessMu = 0;
    int32_t fFontSizeMu = 0;
    int32_t FColourScheme = -1;
    bool FColourCoded = false;
    TColor FColourSchemeBG = clNone;
    TColor FColourSchemeFG = clNone;
    int32_t fCharAngle = 0;
    int32_t FCharWidth = 0;
    int32_t FCharSpacing = 0;
    QImage bmBuffer;
    TAlignment fActiveAlignment = TAlignment::taCenter;
    std::vector<TTextPiece> fDrawnPieces;
    plat::Font fDrawnFont;
    TRect fTextRectPixels;
    TPoint fTextPoint;
    std::array<TPoint, 4> fTextArea{};
    bool fDrawText = false;
};

class TDesignBoxItemText : public TDesignBoxItemBaseText {
public:
    explicit TDesignBoxItemText(TDesignBox* box) : TDesignBoxItemBaseText(box) { fDrawText = true; }
    QString ClassName() const override { return QStringLiteral("TDesignBoxItemText"); }
    // Where the text goes in the item (canvas font already set): the given
    // text, else the item's, else the hint (not while edited), else "Wy".
    void CalcTextRect(plat::Canvas& canvas, const QString& text, bool useGivenText) override;
};

// Text supplied and stored by the caller (data fields linked to a source).
class IVirtualText {
public:
    using TDesignGetText = std::function<void(TDesignBoxItemBaseText* item, QString& text)>;
    using TDesignSetText = std::function<void(TDesignBoxItemBaseText* item, const QString& text)>;
    virtual ~IVirtualText() = default;
    virtual void SetOnGetText(TDesignGetText f) = 0;
    virtual const TDesignGetText& GetOnGetText() const = 0;
    virtual void SetOnSetText(TDesignSetText f) = 0;
    virtual const TDesignSetText& GetOnSetText() const = 0;
    virtual bool isLinked() const = 0;
};

// A text bound to a position in a data stream (item and list index).
class IVirtualStreamObject {
public:
    virtual ~IVirtualStreamObject() = default;
    virtual int32_t GetItemIndex() const = 0;
    virtual void SetItemIndex(int32_t v) = 0;
    virtual int32_t GetListIndex() const = 0;
    virtual void SetListIndex(int32_t v) = 0;
};

// Paints an item in the caller's place: (item, canvas, item's pixel rectangle).
using TDesignCanvasEvent = std::function<void(TDesignBoxBaseItem*, plat::Canvas&, const TRect&)>;

class IVirtualGraphic {
public:
    virtual ~IVirtualGraphic() = default;
    virtual void SetOnPaint(TDesignCanvasEvent f) = 0;
    virtual const TDesignCanvasEvent& GetOnPaint() const = 0;
};

class TDesignBoxItemVirtualText : public TDesignBoxItemText, public IVirtualText {
public:
    explicit TDesignBoxItemVirtualText(TDesignBox* box) : TDesignBoxItemText(box) {}
    QString ClassName() const override { return QStringLiteral("TDesignBoxItemVirtualText"); }
    // The callback's text when one is set, else the item's own.
    QString GetText() const override;
    // The callback hears the text first; the item keeps it too.
    void SetText(const QString& t) override;
    void SetOnGetText(TDesignGetText f) override { FOnGetText = std::move(f); }
    const TDesignGetText& GetOnGetText() const override { return FOnGetText; }
    void SetOnSetText(TDesignSetText f) override { FOnSetText = std::move(f); }
    const TDesignSetText& GetOnSetText() const override { return FOnSetText; }
    bool isLinked() const override { return FOnGetText && FOnSetText; }

private:
    TDesignGetText FOnGetText;
    TDesignSetText FOnSetText;
};

class TDesignBoxItemVirtualTextStream : public TDesignBoxItemVirtualText, public IVirtualStreamObject {
public:
    explicit TDesignBoxItemVirtualTextStream(TDesignBox* box) : TDesignBoxItemVirtualText(box) {}
    QString ClassName() const override { return QStringLiteral("TDesignBoxItemVirtualTextStream"); }
    int32_t GetItemIndex() const override { return fItemIndex; }
    void SetItemIndex(int32_t v) override;
    int32_t GetListIndex() const override { return fListIndex; }
    void SetListIndex(int32_t v) override;
    int32_t ItemIndex() const { return fItemIndex; }
    int32_t ListIndex() const { return fListIndex; }
    void AssignTo(TDesignBoxBaseItem& dest) const override;
    void SaveToJson(plat::JsonObject& json) const override;
    void LoadFromJson(const plat::JsonObject& json) override;

private:
    // A new position shows another text: an open editor is closed first and
    // a remaining editor shows the new text afterwards.
    void setIndex(int32_t& field, int32_t v);

    int32_t fItemIndex = 0;
    int32_t fListIndex = 0;
};

// A stream-bound text that a callback may paint instead of the text.
class TDesignBoxItemVirtualTextGraphic : public TDesignBoxItemVirtualTextStream, public IVirtualGraphic {
public:
    explicit TDesignBoxItemVirtualTextGraphic(TDesignBox* box) : TDesignBoxItemVirtualTextStream(box) {}
    QString ClassName() const override { return QStringLiteral("TDesignBoxItemVirtualTextGraphic"); }
    void Paint(plat::Canvas& canvas) override;
    TDesignTextAutoSize GetTextAutoSize() const override { return TDesignTextAutoSize::tasNone; }
    void SetOnPaint(TDesignCanvasEvent f) override { fOnPaint = std::move(f); }
    const TDesignCanvasEvent& GetOnPaint() const override { return fOnPaint; }
    const TDesignCanvasEvent& OnPaint() const { return fOnPaint; }

private:
    TDesignCanvasEvent fOnPaint;
};

// The current local date and time in a date-time pattern ("dd/mm/yyyy").
class TDesignBoxItemDateTime : public TDesignBoxItemText {
public:
    explicit TDesignBoxItemDateTime(TDesignBox* box);
    QString ClassName() const override { return QStringLiteral("TDesignBoxItemDateTime"); }
    QString GetText() const override;
    void Paint(plat::Canvas& canvas) override;
    const QString& Format() const { return FFormat; }
    void SetFormat(const QString& f) { if (f != FFormat) { FFormat = f; Changed(); } }
    void AssignTo(TDesignBoxBaseItem& dest) const override;
    void SaveToJson(plat::JsonObject& json) const override;
    void LoadFromJson(const plat::JsonObject& json) override;
    // The canvas of the last paint (only for identity; never drawn on later).
    const plat::Canvas* LastCanvas() const { return fCanvas; }

private:
    QString FFormat = QStringLiteral("dd/mm/yyyy");
    plat::Canvas* fCanvas = nullptr;
};

// Base of the barcode items: no auto size, turned in whole quarter turns,
// a code placeholder while the symbol is not shown.
class TDesignBoxBaseBarCodeText : public TDesignBoxItemText {
public:
    explicit TDesignBoxBaseBarCodeText(TDesignBox* box);
    QString ClassName() const override { return QStringLiteral("TDesignBoxBaseBarCodeText"); }
    void Paint(plat::Canvas& canvas) override;
    TDesignRotationType supportsRotation() const override { return TDesignRotationType::drtBlock; }
    // Barcode items drop their cached symbol here.
    virtual void InvalidateBarCode() {}
};

class TDesignBoxItemTextBox : public TDesignBoxItemBaseText {
public:
    explicit TDesignBoxItemTextBox(TDesignBox* box);
    QString ClassName() const override { return QStringLiteral("TDesignBoxItemTextBox"); }
    void Paint(plat::Canvas& canvas) override;
    void AssignTo(TDesignBoxBaseItem& dest) const override;
    void SaveToJson(plat::JsonObject& json) const override;
    void LoadFromJson(const plat::JsonObject& json) override;
    TDesignTextJustification Justification() const { return FJustification; }
    void SetJustification(TDesignTextJustification j) { if (j != FJustification) { FJustification = j; Changed(); } }
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool v) { if (v != FWordWrap) { FWordWrap = v; Changed(); } }
    bool DrawBounds() const { return FDrawBounds; }
    void SetDrawBounds(bool v) { if (v != FDrawBounds) { FDrawBounds = v; Changed(); } }
    TRect BoundingRect() const { return fBoundingRect; }

private:
    TDesignTextJustification FJustification = TDesignTextJustification::jLeft;
    bool FWordWrap = false;
    bool FDrawBounds = false;
    TRect fBoundingRect;
};
