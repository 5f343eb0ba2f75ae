#pragma once
// The text field: a fixed text or the value of a counter (the whole counter
// or one wheel) for the label being drawn, where picture, symbol and date
// wheels contribute entries of their own. It owns its font, the size in use
// (fitted or given), alignment, field and character rotation, case, and the
// per-character marks of the print record. The barcode field reuses the
// gathering of the value and replaces the drawing.
#include "document/FieldKinds.h"
#include "document/Fieldobj.h"
#include "platform/gdi/Canvas.h"
#include "platform/gdi/StreamedFont.h"

#include <QString>
#include <memory>
#include <vector>

class TPicObject;
class TSymObject;
class TDateObject;
class TCounter;
class TJobInfo;
namespace plat {
class Bitmap;
}

enum TTextLayout { tlTop, tlCenter, tlBottom };
enum TTextBackgroundStyle { tbsTextOnly, tbsFullRect, tbsClear };
enum TTextCase { ttcNone, ttcUpper, ttcLower };

// One entry of the list a field draws for one label: a text with at most one
// object of a counter wheel (a copy, owned by the entry) and, for barcodes,
// the GS1 element string of the value (empty when the wheel has none).
struct TRenderEntry {
    QString Text;
    std::unique_ptr<TPicObject> Picture;
    std::unique_ptr<TSymObject> Symbol;
    std::unique_ptr<TDateObject> Date;
    QString GS1;

    TRenderEntry();
    ~TRenderEntry();
    TRenderEntry(TRenderEntry&&) noexcept;
    TRenderEntry& operator=(TRenderEntry&&) noexcept;
    // The text and GS1 string only (the barcode field's text cache).
    TRenderEntry TextCopy() const;
    bool HasObject() const { return Picture || Symbol || Date; }
};
using TRenderList = std::vector<TRenderEntry>;

// Text and background colour of a digit under digit colour coding (colour
// type 0), $BBGGRR.
struct TDigitColours {
    plat::Color Text;
    plat::Color Background;
};
const TDigitColours& DigitColours(int digit);

// The character drawn for c under the print record's marks, and whether it is
// underlined: "6", "8", "9" with their underline options, "0" slashed (U+00D8)
// with SubZero.
struct TMarkedChar {
    QChar Char;
    bool Underline = false;
};
TMarkedChar MarkCharacter(QChar c, bool underline6, bool underline8, bool underline9, bool subZero);
// Any of the four marks is set in the current print record.
bool CharacterMarksActive();

// Turns bmp by angle radians (positive clockwise on the device) onto a new
// bitmap as large as the turned rectangle, filled with `fill`.
void RotateBitmap(plat::Bitmap& bmp, double angle, plat::Color fill);

class TQzTextField : public TQzBaseField, public ITextFieldAccess {
    PLAT_CLASS(TQzTextField, TQzBaseField)
public:
    explicit TQzTextField(plat::Component* AOwner);
    ~TQzTextField() override;

    // Published (stream order after the base field's).
    int32_t GetFitSize() const;
    void SetFitSize(int32_t n);
    int32_t ActualFitSize() const { return FFitSize; }
    bool FitMe() const { return FFitMe; }
    void SetFitMe(bool v) { FFitMe = v; }
    int32_t GivenSize() const { return FGivenSize; }
    void SetGivenSize(int32_t n);
    // Created on first use from the current job's font or the default font.
    plat::Font& GetFont();
    const plat::Font& GetFont() const { return const_cast<TQzTextField*>(this)->GetFont(); }
    // nullptr or the default font object: back to the default font.
    void SetFont(const plat::Font* Value);
    int32_t CharRotation() const { return FCharRotation; }
    void SetCharRotation(int32_t v);
    bool Clipped() const { return FClipped; }
    void SetClipped(bool v);
    // "Left", "Right" or "Centre" (see SetAlignment for other texts).
    const QString& Alignment() const { return FAlignment; }
    void SetAlignment(const QString& v);
    bool Border() const { return FBorder; }
    void SetBorder(bool v);
    plat::Color BGColor() const { return FBGColor; }
    void SetBGColor(plat::Color v);
    bool bgTransparent() const { return FbgTransparent; }
    void SetbgTransparent(bool v);
    const QString& FixedText() const { return FFixedText; }
    void SetFixedText(const QString& v);
    // Largest value index the fixed text is printed for; -1: always.
    int32_t MAXValue() const { return FMAXValue; }
    void SetMAXValue(int32_t v);
    bool OwnFont() const { return FOwnFont; }
    void SetOwnFontValue(bool v) { FOwnFont = v; }
    TTextCase TextCase() const { return FTextCase; }
    void SetTextCase(TTextCase v) { FTextCase = v; }

    // Kept in the extended JSON.
    TTextLayout Layout() const { return FLayout; }
    void SetLayout(TTextLayout v) { FLayout = v; }
    int CharSpacingPc() const { return FCharSpacingPc; }
    void SetCharSpacingPc(int v) { FCharSpacingPc = v; }
    int CharWidthPc() const { return FCharWidthPc; }
    void SetCharWidthPc(int v) { FCharWidthPc = v; }
    TTextBackgroundStyle BackgroundType() const { return FBackgroundType; }
    void SetBackgroundType(TTextBackgroundStyle v) { FBackgroundType = v; }
    const plat::Pen& Pen() const { return FPen; }
    void SetPen(const plat::Pen& v) { FPen = v; }
    const plat::Brush& Brush() const { return FBrush; }
    void SetBrush(const plat::Brush& v) { FBrush = v; }

    // 2 stretch to border, 1 given size, 0 fitted.
    int getAutoSizeFont() const;
    bool CounterHasImage() const;
    // The symbol of the field's counter (first symbol wheel), or nullptr.
    TSymObject* getSymbol() const;

    // ITextFieldAccess (what label definitions ask).
    void SetFieldFont(const plat::Font* Value) override { SetFont(Value); }
    plat::Font& GetFieldFont() override { return GetFont(); }
    bool GetOwnFont() const override { return FOwnFont; }
    void SetOwnFont(bool Value) override { FOwnFont = Value; }
    bool GetFitMe() const override { return FFitMe; }
    void SetAlignmentText(const QString& Value) override { SetAlignment(Value); }

    void WriteJson(plat::JsonObject& json) const override;
    void ReadJson(const plat::JsonObject& json) override;
    int Print() override;
    void GetProperties(QStringList& AStringList) const override;
    bool SetProperty(const QString& AString) override;
    int32_t MaxValueRequired() const override;
    void Dump(const QString& caption, bool bPerform) override;
    QString FieldDescription() const override { return QStringLiteral("Text field"); }

    // The list Print draws for the current print record's value.
    TRenderList BuildRenderList() const;
    // Draws the list into the device rectangle; true when something was drawn.
    virtual bool Render(TRenderList& list);
    // The front entry through a design text item (the field painter).
    bool RenderAsTextItem(const TRenderList& list);
    // All entries side by side through an off-screen bitmap.
    bool RenderLayout(const TRenderList& list);

    plat::StreamedFont& FontObject();

protected:
    void assignTo(plat::Persistent& Dest) const override;
    // Barcode fields join plain text entries before drawing.
    virtual void PrepareRenderList(TRenderList&) const {}

private:
    std::unique_ptr<plat::StreamedFont> FFont;
    int32_t FFitSize = 0;
    bool FFitMe = true;
    int32_t FGivenSize = 0;
    int32_t FCharRotation = 0;
    bool FClipped = true;
    QString FAlignment = QStringLiteral("Centre");
    bool FBorder = false;
    plat::Color FBGColor = plat::clWhite;
    bool FbgTransparent = true;
    QString FFixedText;
    int32_t FMAXValue = -1;
    bool FOwnFont = false;
    TTextCase FTextCase = ttcNone;
    TTextLayout FLayout = tlCenter;
    int FCharSpacingPc = 100;
    int FCharWidthPc = 100;
    TTextBackgroundStyle FBackgroundType = tbsClear;
    plat::Pen FPen;
    plat::Brush FBrush;
};
