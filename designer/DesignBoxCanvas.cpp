/*
 * Turns drawing calls in millimetres into design items placed in the box. A call makes the item,
 * sets it up from the surface's state and the box's defaults, adds it through place or directly to
 * the box's items, and ends with SnapshotSize once its bounds are settled. Text is first measured
 * on a small off-screen canvas that is kept for reuse, and some calls lay the finished item out
 * once more to learn its real size. The rectangle calls for text can write that size back to the
 * caller, so their rectangle is both input and output.
 */
#include "designer/DesignBoxCanvas.h"

#include "designer/DesignBox.h"
#include "designer/DesignBoxItemList.h"
#include "designer/DesignBoxLine.h"
#include "designer/DesignBoxPicture.h"
#include "designer/DesignBoxShapes.h"
#include "designer/DesignBoxText.h"
#include "designer/DesignBoxUnits.h"

#include <cmath>

namespace {

// A rectangle of the zoomed screen canvas in page millimetres.
TRectF zoomedPixelsToMM(const TDesignBox& box, const TRect& b)
{
    const int32_t dpi = ScreenPixelsPerInch();
    // Dividing by the zoom gives unzoomed pixels, which the screen resolution then turns into
    // millimetres: at scale 2 and 96 dpi, pixel 192 becomes 96, which is 25.4 mm. A scale of zero
    // or less counts as 1, which avoids a division by zero.
    const double z = box.ScaleFactor() > 0 ? box.ScaleFactor() : 1.0;
    return {DesignPixelsToMM(dpi, float(b.Left / z)), DesignPixelsToMM(dpi, float(b.Top / z)),
            DesignPixelsToMM(dpi, float(b.Right / z)), DesignPixelsToMM(dpi, float(b.Bottom / z))};
}

} // namespace

TDesignBoxCanvas::TDesignBoxCanvas(TDesignBox* box) : fBox(box)
{
    fFont.SetName(QStringLiteral("Arial"));
    fFont.SetSize(12);
}

// Members are destroyed in reverse order of declaration, so fMeasure goes before fMeasureImage,
// the image it was built on. Keep that order in the class.
TDesignBoxCanvas::~TDesignBoxCanvas() = default;

// Makes the canvas on first use and returns the same one afterwards. A font applied to it stays
// there for the next user, so code that measures must apply its own font first.
plat::Canvas& TDesignBoxCanvas::measureCanvas()
{
    if (!fMeasure) {
        fMeasureImage = QImage(8, 8, QImage::Format_RGB32);
        // The image gets the screen's resolution before the canvas is built on it, so measured
        // pixels match the dpi used to convert them. Qt wants dots per metre: 96 dpi is 96 /
        // 0.0254, rounded to 3780.
        fMeasureImage.setDotsPerMeterX(int(std::lround(ScreenPixelsPerInch() / 0.0254)));
        fMeasureImage.setDotsPerMeterY(int(std::lround(ScreenPixelsPerInch() / 0.0254)));
        fMeasure = std::make_unique<plat::Canvas>(&fMeasureImage);
    }
    return *fMeasure;
}

void TDesignBoxCanvas::BeginUpdate()
{
    // Each call needs a matching EndUpdate. TextOut, TextRect, StretchDraw and Rectangle open and
    // close an update of their own inside it.
    fBox->BeginUpdate();
}

void TDesignBoxCanvas::EndUpdate()
{
    fBox->Endupdate(true);
}

double TDesignBoxCanvas::FontSizeMM()
{
    // Worked out from the font on each call and also stored, because SetFontSizeMM compares a new
    // size with this stored value.
    fFontSizeMu = DesignPixelsToMu(PointsToPixels(fFont.Size()));
    return fFontSizeMu / 1000.0;
}

void TDesignBoxCanvas::SetFontSizeMM(double mm)
{
    // Sizes are kept in whole thousandths of a millimetre and cut, not rounded: 4.2339 mm becomes
    // 4233. Two sizes that differ only below that are the same size here.
    const int32_t mu = int32_t(std::trunc(mm * 1000));
    if (mu == fFontSizeMu)
        return;
    fFontSizeMu = mu;
    fFont.SetSize(PixelsToPoints(DesignMuToPixels(mu)));
}

void TDesignBoxCanvas::place(TDesignBoxBaseItem* item, const TRectF& boundsMM)
{
    fBox->Items().Add(item, boundsMM);
}

TPointF TDesignBoxCanvas::TextExtent(const QString& text)
{
    plat::Canvas& c = measureCanvas();
    // The font size is taken without the box's scale factor, and that is what keeps the result
    // independent of the zoom.
    ApplyDesignFont(c, fFont, fFont.Size());
    const plat::Size e = c.TextExtent(text);
    const int32_t dpi = ScreenPixelsPerInch();
    return {DesignPixelsToMM(dpi, float(e.cx)), DesignPixelsToMM(dpi, float(e.cy))};
}

TDesignBoxItemBaseText* TDesignBoxCanvas::TextOut(float leftMM, float topMM, const QString& text)
{
    // The plain form only supplies a factory for the default text class; the other overload does
    // the work.
    return TextOut([](TDesignBox* b) -> TDesignBoxItemBaseText* { return new TDesignBoxItemText(b); }, leftMM, topMM,
                   text);
}

TDesignBoxItemBaseText* TDesignBoxCanvas::TextOut(const TTextClassFactory& cls, float leftMM, float topMM,
                                                  const QString& text)
{
    fBox->BeginUpdate();
    // An empty or blank text becomes a single space, so the item still has a line to measure and
    // gets a height.
    const QString t = text.trimmed().isEmpty() ? QStringLiteral(" ") : text;
    const TPointF e = TextExtent(t);
    TDesignBoxItemBaseText* item = cls(fBox);
    item->SetText(t);
    item->SetBrush(fBrush);
    const auto& d = fBox->Defaults();
    item->SetTextAutoSize(d.TextAutoSize);
    item->SetAlignment(d.TextAlignment);
    item->SetLayout(d.TextLayout);
    place(item, TRectF{leftMM, topMM, leftMM + e.x, topMM + e.y});
    plat::Canvas& c = measureCanvas();
    // The first bounds came from the unzoomed font. The canvas now gets the font at the zoomed
    // size, 12 at scale 1.5 being 18, so that CalcTextRect works with the size shown on screen.
    ApplyDesignFont(c, fFont, RoundEven(fFont.Size() * fBox->ScaleFactor()));
    item->CalcTextRect(c, QString(), false);
    item->SnapshotSize();
    fBox->Endupdate(true);
    return item;
}

// rectMM is where the box is placed, and with tfCalcRect it is overwritten with the size the text
// turned out to need; otherwise it is left alone.
TDesignBoxItemTextBox* TDesignBoxCanvas::TextRect(TRectF& rectMM, const QString& text, TTextFormat f)
{
    fBox->BeginUpdate();
    auto* item = new TDesignBoxItemTextBox(fBox);
    item->SetText(text.trimmed().isEmpty() ? QStringLiteral(" ") : text);
    item->SetBrush(fBrush);
    item->SetFont(fFont);
    const auto& d = fBox->Defaults();
    // The first match wins, in the order bottom, top, centre, then the box's default. tfCenter
    // counts for both axes but yields to a side: tfCenter with tfTop puts the text at the top,
    // centred between left and right.
    item->SetLayout(f.Contains(TTextFormats::tfBottom) ? TTextLayout::tlBottom
                    : f.Contains(TTextFormats::tfTop)  ? TTextLayout::tlTop
                    : f.Contains(TTextFormats::tfCenter) ? TTextLayout::tlCenter
                                                         : d.TextLayout);
    item->SetAlignment(f.Contains(TTextFormats::tfLeft)    ? TAlignment::taLeftJustify
                       : f.Contains(TTextFormats::tfRight) ? TAlignment::taRightJustify
                       : f.Contains(TTextFormats::tfCenter) ? TAlignment::taCenter
                                                            : d.TextAlignment);
    // The frame mode ignores sizes set by hand, so it follows the placing.
    place(item, rectMM);
    item->SetTextAutoSize(f.Contains(TTextFormats::tfCalcRect) ? TDesignTextAutoSize::tasFrame
                                                               : TDesignTextAutoSize::tasNone);
    item->SnapshotSize();
    if (f.Contains(TTextFormats::tfCalcRect)) {
        // Lay the text out once to learn the box it needs.
        QImage img(8, 8, QImage::Format_RGB32);
        plat::Canvas c(&img);
        item->Paint(c);
        const TRect b = item->BoundingRect();
        // The painted item reports its box in zoomed screen pixels, so the zoom has to come out
        // again before the caller gets millimetres.
        rectMM = zoomedPixelsToMM(*fBox, b);
    }
    fBox->Endupdate(true);
    return item;
}

TDesignBoxItemVirtualText* TDesignBoxCanvas::VirtualTextOut(const TVirtualTextClassFactory& cls, float leftMM,
                                                             float topMM, const IVirtualText::TDesignGetText& getText,
                                                             const IVirtualText::TDesignSetText& setText)
{
    fBox->BeginUpdate();
    TDesignBoxItemVirtualText* item = cls(fBox);
    item->SetOnGetText(getText);
    item->SetOnSetText(setText);
    item->SetBrush(fBrush);
    item->SetFont(fFont);
    // Read after both callbacks are linked, so the text measured is the caller's. A blank one is
    // measured as a space, but unlike in TextOut the item's text is not replaced.
    const QString shown = item->GetText();
    const TPointF e = TextExtent(shown.trimmed().isEmpty() ? QStringLiteral(" ") : shown);
    place(item, TRectF{leftMM, topMM, leftMM + e.x, topMM + e.y});
    plat::Canvas& c = measureCanvas();
    ApplyDesignFont(c, fFont, RoundEven(fFont.Size() * fBox->ScaleFactor()));
    item->CalcTextRect(c, QString(), false);
    item->SnapshotSize();
    fBox->Endupdate(true);
    return item;
}

TDesignBoxItemVirtualText* TDesignBoxCanvas::VirtualTextRect(const TVirtualTextClassFactory& cls, TRectF& rectMM,
                                                              const IVirtualText::TDesignGetText& getText,
                                                              const IVirtualText::TDesignSetText& setText,
                                                              TTextFormat f)
{
    fBox->BeginUpdate();
    TDesignBoxItemVirtualText* item = cls(fBox);
    // The item's own text is a blank until the caller's text is linked.
    item->SetText(QStringLiteral(" "));
    // Linked only after the SetText above; with the setter in place earlier, the blank could be
    // sent to the caller as an edit.
    item->SetOnGetText(getText);
    item->SetOnSetText(setText);
    item->SetBrush(fBrush);
    item->SetFont(fFont);
    const bool calc = f.Contains(TTextFormats::tfCalcRect);
    // Without a matching flag the text is centred on both axes; the box's defaults, which TextRect
    // falls back on, play no part here.
    item->SetLayout(f.Contains(TTextFormats::tfBottom) ? TTextLayout::tlBottom
                    : f.Contains(TTextFormats::tfTop)  ? TTextLayout::tlTop
                                                       : TTextLayout::tlCenter);
    item->SetAlignment(f.Contains(TTextFormats::tfLeft)    ? TAlignment::taLeftJustify
                       : f.Contains(TTextFormats::tfRight) ? TAlignment::taRightJustify
                                                           : TAlignment::taCenter);
    place(item, rectMM);
    item->SetTextAutoSize(calc ? TDesignTextAutoSize::tasFrame : TDesignTextAutoSize::tasNone);
    item->SnapshotSize();
    if (calc) {
        // One paint on the screen canvas sizes the frame to the text.
        plat::Canvas& c = measureCanvas();
        item->Paint(c);
        const TRect b = item->TextRectPixels();
        rectMM = zoomedPixelsToMM(*fBox, b);
    }
    fBox->Endupdate(true);
    return item;
}

TDesignBoxItemBaseGraphic* TDesignBoxCanvas::StretchDraw(const TGraphicClassFactory& cls, const TRectF& rectMM,
                                                         const QImage& graphic)
{
    fBox->BeginUpdate();
    TDesignBoxItemBaseGraphic* item = cls(fBox);
    item->SetGraphic(graphic);
    place(item, rectMM);
    item->SnapshotSize();
    fBox->Endupdate(true);
    return item;
}

TDesignBoxItemBaseGraphic* TDesignBoxCanvas::Draw(const TGraphicClassFactory& cls, float leftMM, float topMM,
                                                  const QImage& graphic)
{
    const int32_t dpi = ScreenPixelsPerInch();
    // The size follows from the pixel count at screen resolution, not from any resolution stored
    // in the image: 192 pixels at 96 dpi make 50.8 mm. A null image has no width or height and
    // gives an empty rectangle.
    return StretchDraw(cls,
                       TRectF{leftMM, topMM, leftMM + DesignPixelsToMM(dpi, float(graphic.width())),
                              topMM + DesignPixelsToMM(dpi, float(graphic.height()))},
                       graphic);
}

TDesignBoxItemRectangle* TDesignBoxCanvas::Rectangle(const TRectF& boundsMM, float roundnessMM)
{
    fBox->BeginUpdate();
    auto* item = new TDesignBoxItemRectangle(fBox);
    place(item, boundsMM);
    item->SetRoundnessMm(roundnessMM);
    item->SnapshotSize();
    fBox->Endupdate(true);
    return item;
}

TDesignBoxItemEllipse* TDesignBoxCanvas::Ellipse(const TRectF& boundsMM)
{
    auto* item = new TDesignBoxItemEllipse(fBox);
    place(item, boundsMM);
    item->SnapshotSize();
    return item;
}

TDesignBoxItemLine* TDesignBoxCanvas::Line(const TRectF& boundsMM)
{
    auto* item = new TDesignBoxItemLine(fBox);
    // The corners are passed on as given and not sorted, so a line drawn leftwards or upwards
    // arrives with its right below its left or its bottom below its top.
    place(item, boundsMM);
    item->SnapshotSize();
    return item;
}

TDesignBoxItemSizable* TDesignBoxCanvas::Shape(const TSizableClassFactory& cls, const TRectF& b)
{
    TDesignBoxItemSizable* item = cls(fBox);
    fBox->Items().Add(item, b);
    // Sets the bounds again in whole units, with the size taken from the millimetre difference:
    // 10, 10, 30, 25 becomes position 10000, 10000 and size 20000 by 15000.
    item->SetMuBounds(DesignMMToMu(b.Left), DesignMMToMu(b.Top), DesignMMToMu(b.Right - b.Left),
                      DesignMMToMu(b.Bottom - b.Top));
    item->SnapshotSize();
    return item;
}
