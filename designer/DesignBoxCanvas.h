#pragma once
// Drawing-style interface of a design canvas: text, rectangle, ellipse,
// line, picture and shape calls in millimetres that each add a design item
// with the surface's current font, pen and brush, on top of the box's items.
#include "designer/DesignBoxItemSizable.h"
#include "designer/DesignBoxText.h"
#include "designer/DesignBoxTypes.h"

#include <QImage>

#include <functional>
#include <memory>

class TDesignBoxItemText;
class TDesignBoxItemBaseText;
class TDesignBoxItemTextBox;
class TDesignBoxItemBaseGraphic;
class TDesignBoxItemRectangle;
class TDesignBoxItemEllipse;
class TDesignBoxItemLine;

enum class TTextFormats { tfBottom, tfCalcRect, tfCenter, tfLeft, tfRight, tfTop };
using TTextFormat = TSet<TTextFormats>;

class TDesignBoxCanvas {
public:
    explicit TDesignBoxCanvas(TDesignBox* box);
    ~TDesignBoxCanvas();

    TDesignBox* DesignBoxParent() const { return fBox; }
    TDesignFont& Font() { return fFont; }
    void SetFont(const TDesignFont& f) { fFont = f; }
    TDesignPen& Pen() { return fPen; }
    void SetPen(const TDesignPen& p) { fPen.Assign(p); }
    TDesignBrush& Brush() { return fBrush; }
    void SetBrush(const TDesignBrush& b) { fBrush.Assign(b); }
    double FontSizeMM();
    void SetFontSizeMM(double mm);

    void BeginUpdate();
    void EndUpdate();
    // The surface's screen canvas (at the screen resolution); items measure on it.
    plat::Canvas& getCanvas() { return measureCanvas(); }

    using TTextClassFactory = std::function<TDesignBoxItemBaseText*(TDesignBox*)>;
    TDesignBoxItemBaseText* TextOut(float leftMM, float topMM, const QString& text);
    TDesignBoxItemBaseText* TextOut(const TTextClassFactory& cls, float leftMM, float topMM, const QString& text);
    TDesignBoxItemTextBox* TextRect(TRectF& rectMM, const QString& text, TTextFormat format);
    // Text items whose shown text comes from and goes back to the caller.
    using TVirtualTextClassFactory = std::function<TDesignBoxItemVirtualText*(TDesignBox*)>;
    TDesignBoxItemVirtualText* VirtualTextOut(const TVirtualTextClassFactory& cls, float leftMM, float topMM,
                                              const IVirtualText::TDesignGetText& getText,
                                              const IVirtualText::TDesignSetText& setText);
    TDesignBoxItemVirtualText* VirtualTextRect(const TVirtualTextClassFactory& cls, TRectF& rectMM,
                                               const IVirtualText::TDesignGetText& getText,
                                               const IVirtualText::TDesignSetText& setText, TTextFormat format);
    // Width and height of the text in mm in the surface font, the same at every zoom.
    TPointF TextExtent(const QString& text);
    TPointF MeasureText(const QString& text) { return TextExtent(text); }
    float TextWidth(const QString& text) { return TextExtent(text).x; }
    float TextHeight(const QString& text) { return TextExtent(text).y; }

    using TGraphicClassFactory = std::function<TDesignBoxItemBaseGraphic*(TDesignBox*)>;
    TDesignBoxItemBaseGraphic* StretchDraw(const TGraphicClassFactory& cls, const TRectF& rectMM, const QImage& graphic);
    TDesignBoxItemBaseGraphic* Draw(const TGraphicClassFactory& cls, float leftMM, float topMM, const QImage& graphic);

    TDesignBoxItemRectangle* Rectangle(const TRectF& boundsMM, float roundnessMM = 0);
    TDesignBoxItemRectangle* Rectangle(float l, float t, float r, float b, float roundnessMM = 0)
    {
        return Rectangle(TRectF{l, t, r, b}, roundnessMM);
    }
    TDesignBoxItemEllipse* Ellipse(const TRectF& boundsMM);
    TDesignBoxItemEllipse* Ellipse(float l, float t, float r, float b) { return Ellipse(TRectF{l, t, r, b}); }
    TDesignBoxItemLine* Line(const TRectF& boundsMM);
    TDesignBoxItemLine* Line(TPointF start, TPointF end) { return Line(TRectF{start.x, start.y, end.x, end.y}); }
    using TSizableClassFactory = std::function<TDesignBoxItemSizable*(TDesignBox*)>;
    TDesignBoxItemSizable* Shape(const TSizableClassFactory& cls, const TRectF& boundsMM);

private:
    void place(TDesignBoxBaseItem* item, const TRectF& boundsMM);
    plat::Canvas& measureCanvas();

    TDesignBox* fBox;
    TDesignFont fFont;
    TDesignPen fPen;
    TDesignBrush fBrush;
    int32_t fFontSizeMu = 0;
    QImage fMeasureImage;
    std::unique_ptr<plat::Canvas> fMeasure;
};
