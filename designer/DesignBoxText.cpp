/*
 * Measures, fits, draws, copies and stores the designer's text items. A paint puts the item's font
 * on the canvas at the current zoom, has the virtual CalcTextRect measure, may resize the frame
 * and then lets PaintText draw; the derived items mostly change where the text comes from or how
 * it is placed. Font changes return through FFont.OnChange to FontChanged, so bulk changes are
 * wrapped in BeginStyleUpdate and EndStyleUpdate to keep the frame from resizing. Stored sizes are
 * thousandths of a millimetre at 100 % zoom, whereas measured rectangles are zoomed pixels, and
 * mixing the two gives wrong frames.
 */
#include "designer/DesignBoxText.h"

#include "designer/DesignBox.h"
#include "designer/DesignBoxCanvas.h"
#include "designer/DesignBoxJson.h"
#include "designer/DesignBoxUnits.h"
#include "designer/DesignColors.h"
#include "platform/json/Json.h"
#include "platform/rtl/DateTime.h"

#include <QFontMetricsF>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <memory>

using dbjson::Mode;

// Leaves Orientation alone; a caller that turns text sets it afterwards, as
// TDesignBoxItemBaseText::Paint does. PixelsPerInch has to be set before SetSize, because the
// points are converted at that resolution.
void ApplyDesignFont(plat::Canvas& canvas, const TDesignFont& font, int32_t points)
{
    canvas.font.Name = font.Name();
    // Design pixels are screen pixels times the zoom on every device (a print
    // sets the zoom to the printer's resolution), so points convert at the
    // screen's resolution, never the device's.
    canvas.font.PixelsPerInch = ScreenPixelsPerInch();
    // A small zoom can round the size down to nothing: 8 points at 5 % is 0.4, which becomes 0 and
    // is raised to 1 here.
    canvas.font.SetSize(std::max(1, points));
    unsigned st = 0;
    if (font.Style().Contains(TFontStyle::fsBold)) st |= plat::fsBold;
    if (font.Style().Contains(TFontStyle::fsItalic)) st |= plat::fsItalic;
    if (font.Style().Contains(TFontStyle::fsUnderline)) st |= plat::fsUnderline;
    if (font.Style().Contains(TFontStyle::fsStrikeOut)) st |= plat::fsStrikeOut;
    canvas.font.Style = st;
    canvas.font.FontColor = font.Color();
    canvas.font.Escapement = 0;
}

// Finds the largest whole point size at which the text fits the given box, by binary search
// between 2 and 999. The box is at 100 % zoom, so the fitted size is stored unscaled and the
// canvas receives it multiplied by scale. Empty text or a box without area leaves both fonts as
// they were.
void TDesignFont::sizeToRect(const QString& text, plat::Canvas& canvas, double scale, int32_t muWidth,
                             int32_t muHeight)
{
    TDesignFont& font = *this;
    if (text.isEmpty() || muWidth <= 0 || muHeight <= 0)
        return;
    const int32_t w = DesignMuToPixels(muWidth), h = DesignMuToPixels(muHeight);
    if (w <= 0 || h <= 0)
        return;
    // Each probe changes the canvas font, so both branches below finish by setting the final size.
    auto fits = [&](int n) {
        canvas.font.SetSize(n);
        const plat::Size s = canvas.TextExtent(text);
        return s.cx <= w && s.cy <= h;
    };
    // FontChanged returns at once while this flag is set, so storing the fitted size neither
    // resizes a frame nor reports a change.
    font.SetUpdatingFont(true);
    if (fits(2)) {
        // Relies on the extent growing with the size. If 12 is the largest that fits, mid runs
        // 500, 250, 125, 63, 32, 16, 8, 12, 14, 13: best becomes 8, then 12, and the loop ends
        // when hi drops below lo.
        int lo = 2, hi = 999, best = 2;
        while (lo <= hi) {
            const int mid = (lo + hi) / 2;
            if (fits(mid)) {
                best = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        font.SetFitSize(std::max(2, best));
        // The search ran at 100 %, so a best size of 12 at a scale of 1.5 draws at 18. A scale of
        // zero or less leaves the unscaled size on the canvas.
        canvas.font.SetSize(scale > 0 ? std::max(2, RoundEven(scale * best)) : best);
    } else {
        // Even 2 points overflow, so 2 is kept as the fitted size; the drawn size may still shrink
        // with the zoom, down to 1.
        font.SetFitSize(2);
        canvas.font.SetSize(std::max(1, RoundEven(scale * 2)));
    }
    font.SetUpdatingFont(false);
}

TDesignBoxItemBaseText::TDesignBoxItemBaseText(TDesignBox* box) : TDesignBoxItemFilledShape(box)
{
    // The surface's font, the one its text calls measure in (else Arial 12).
    if (box)
        FFont = box->Canvas().Font();
    fCanSizeInOptions = HasOption(TItemOption::canSize);
    // Keeps the brush and pen defaults below from being handled as style changes by the user of
    // the item.
    BeginStyleUpdate();
    FBrush.SetStyle(TBrushStyle::bsClear);
    FPen.SetWidth(0);
    EndStyleUpdate();
    // Attached last, so taking over the surface's font above does not run FontChanged on a
    // half-built item.
    FFont.OnChange = [this] { FontChanged(); };
}

// Editing mode alone is not enough: the box has one in-place editor, which may be absent or belong
// to another item.
bool TDesignBoxItemBaseText::IsBeingEdited() const
{
    if (!FDesignBox || FDesignBox->Mode() != TDesignBoxMode::dbmEditing)
        return false;
    const IDesignInplaceEdit* editor = FDesignBox->InplaceEditor();
    return editor && editor->DesignItem() == this;
}

// Needs a fresh fTextRectPixels, so CalcTextRect has to run first. A text measured 150 pixels wide
// at zoom 1.5 is stored as the equivalent of 100 pixels; the top left corner stays where it is.
void TDesignBoxItemBaseText::sizeFrameToText()
{
    // The text was measured at the item's zoom; the stored size is at 100 %.
    const double z = GetScale() > 0 ? GetScale() : 1.0;
    SetMuBounds(FPosition.x, FPosition.y, DesignPixelsToMu(RoundHalfUp(fTextRectPixels.Width() / z)),
                DesignPixelsToMu(RoundHalfUp(fTextRectPixels.Height() / z)));
}

// Reacts to a font change in a fixed order: resize the frame if it follows the text, pass the new
// size to an open editor, then report the change, so listeners already see the new bounds.
void TDesignBoxItemBaseText::FontChanged()
{
    // Fitting, loading, copying and construction change the font without wanting a resize, and a
    // style update or the updating flag holds them off here.
    if (FFont.updatingFont() || !FDesignBox || isUpdatingStyle())
        return;
    if (fTextAutoSize == TDesignTextAutoSize::tasFrame) {
        plat::Canvas& c = FDesignBox->Canvas().getCanvas();
        ApplyDesignFont(c, FFont, FFont.Size());
        // Replaces the whole-point size with the zoomed pixel height, so a height of 16 at zoom
        // 1.5 measures at 24. The negative sign marks a character height without internal leading,
        // as in GDI.
        c.font.Height = -RoundHalfUp(FDesignBox->ScaleFactor() * std::abs(FFont.Height()));
        CalcTextRect(c, QString(), false);
        sizeFrameToText();
    }
    if (IsBeingEdited())
        FDesignBox->InplaceEditor()->SetFontSize(FFont.Size());
    Changed();
}

int32_t TDesignBoxItemBaseText::zoomedFontSize() const
{
    return FDesignBox ? RoundEven(GetScale() * FFont.Size()) : FFont.Size();
}

// Letter case comes before the zero replacement, because lower-casing afterwards would turn the
// substituted U+00D8 into its small form. PaintText repeats these steps on its own copy, so a
// change here belongs there too.
QString TDesignBoxItemBaseText::DisplayText() const
{
    QString s = GetText();
    if (FCase == TDesignTextCase::tcUpper)
        s = s.toUpper();
    else if (FCase == TDesignTextCase::tcLower)
        s = s.toLower();
    if (FCharMods.Contains(TDesignCharMod::cmSlashZero) && !GetText().trimmed().isEmpty())
        s.replace(QLatin1Char('0'), QChar(0x00D8));
    return s;
}

// The base does not measure: it takes the item's whole rectangle as the text rectangle and derives
// the turned corners from it. TDesignBoxItemText overrides this with a real measurement.
void TDesignBoxItemBaseText::CalcTextRect(plat::Canvas&, const QString&, bool)
{
    fTextRectPixels = RectPixels();
    fTextArea = RotatedRectCorners(fTextRectPixels.Left, fTextRectPixels.Top, fTextRectPixels.Width(),
                                   fTextRectPixels.Height(), 360 - fAngle, true);
    fTextPoint = fTextArea[0];
}

// Font first, then measuring, then the frame, then the text: sizeFrameToText uses the rectangle
// CalcTextRect just made, and PaintText reads the bounds it may have changed.
void TDesignBoxItemBaseText::Paint(plat::Canvas& canvas)
{
    TDesignBoxItemFilledShape::Paint(canvas);
    ApplyDesignFont(canvas, FFont, zoomedFontSize());
    // Tenths of a degree, counted the other way round: an angle of 90 gives 2700. PaintText clears
    // it again on its drawing target and turns by a transform instead.
    canvas.font.Orientation = 3600 - fAngle * 10;
    CalcTextRect(canvas, QString(), false);
    if (fTextAutoSize == TDesignTextAutoSize::tasFrame && !HasOption(TItemOption::canSize))
        sizeFrameToText();
    if (fDrawText)
        PaintText(canvas);
}

// Gives the background for a digit and a black or white text colour to go with it.
void TDesignBoxItemBaseText::ResistorColours(int digit, TColor& background, TColor& text)
{
    struct Cell { int r, g, b; bool blackText; };
    static constexpr Cell code[10] = {{0, 0, 0, false},     {102, 51, 0, false}, {230, 0, 0, false},
                                      {232, 123, 0, false}, {255, 255, 23, true}, {0, 153, 0, false},
                                      {0, 0, 80, false},    {102, 0, 102, false}, {96, 96, 96, true},
                                      {255, 255, 255, true}};
    // A value outside 0 to 9 takes the colours of the nearer end instead of reading past the
    // table.
    const Cell& c = code[std::clamp(digit, 0, 9)];
    // Red goes in the lowest byte and blue in the third, the order TColor uses, not the RRGGBB of
    // web colours.
    background = TColor(c.r | (c.g << 8) | (c.b << 16));
    text = c.blackText ? TColor(0x000000) : TColor(0xFFFFFF);
}

void TDesignBoxItemBaseText::SetCharAngle(int32_t degrees)
{
    if (degrees == fCharAngle)
        return;
    // Results stay between -359 and 359: 450 is stored as 90 and -450 as -90.
    fCharAngle = degrees % 360; // the remainder keeps the sign
    Changed();
}

// Switching off also drops resistor coding, which has no effect without colour coding; switching
// on again does not bring it back.
void TDesignBoxItemBaseText::SetColourCoded(bool on)
{
    if (on == FColourCoded)
        return;
    FColourCoded = on;
    if (!on)
        fTextMods.Exclude(TDesignTextMod::tmResistorCoding);
    Changed();
}

// Writes the scheme's colours into the real brush and font, so they replace the item's own. The
// full background is forced for schemes above 0, the same test PaintText uses to decide that a
// scheme applies.
void TDesignBoxItemBaseText::FixColourSchemeColours()
{
    if (!FColourCoded)
        return;
    if (FColourScheme > 0)
        fTextBackgroundStyle = TTextBackgroundStyle::tbsFullRect;
    FBrush.SetColor(FColourSchemeBG);
    FFont.SetColor(FColourSchemeFG);
}

void TDesignBoxItemBaseText::SetRoundnessMM(double mm)
{
    // Cut off, not rounded: 2.0009 mm becomes 2000. Comparing after the conversion means a
    // difference too small to store does not count as a change.
    const int32_t mu = int32_t(std::trunc(mm * 1000));
    if (mu == FRoundnessMu)
        return;
    FRoundnessMu = mu;
    Changed();
}

// Not const, because it refreshes fFontSizeMu from the current point size before answering. The
// path is points, screen pixels, thousandths of a millimetre; SetFontSizeMM goes the reverse way.
double TDesignBoxItemBaseText::GetFontSizeMM()
{
    fFontSizeMu = DesignPixelsToMu(PointsToPixels(FFont.Size()));
    return fFontSizeMu / 1000.0;
}

void TDesignBoxItemBaseText::SetFontSizeMM(double mm)
{
    const int32_t mu = int32_t(std::trunc(mm * 1000));
    if (mu == fFontSizeMu)
        return;
    fFontSizeMu = mu;
    // The font's change notification resizes a frame and reports the change.
    FFont.SetSize(PixelsToPoints(DesignMuToPixels(mu)));
}

// With tasFrame the frame follows the text, so a width set from outside is ignored; the next
// measurement would overwrite it.
void TDesignBoxItemBaseText::SetWidthMM(double mm)
{
    if (fTextAutoSize != TDesignTextAutoSize::tasFrame)
        TDesignBoxItemFilledShape::SetWidthMM(mm);
}

// Ignored under tasFrame for the same reason as the width.
void TDesignBoxItemBaseText::SetHeightMM(double mm)
{
    if (fTextAutoSize != TDesignTextAutoSize::tasFrame)
        TDesignBoxItemFilledShape::SetHeightMM(mm);
}

// A frame that follows its text and one the user can size exclude each other, so allowing canSize
// ends the automatic frame before the options are stored.
void TDesignBoxItemBaseText::SetOptions(TItemOptions options)
{
    if (options.Contains(TItemOption::canSize) && fTextAutoSize == TDesignTextAutoSize::tasFrame)
        fTextAutoSize = TDesignTextAutoSize::tasNone;
    TDesignBoxItemFilledShape::SetOptions(options);
}

// Free rotation is the default, also for an item without a design box; just device version 1
// limits it to blocks.
TDesignRotationType TDesignBoxItemBaseText::supportsRotation() const
{
    return FDesignBox && FDesignBox->DevVersion() == 1 ? TDesignRotationType::drtBlock : TDesignRotationType::drtFree;
}

namespace {
// ASCII digits only, unlike QChar::isDigit, because PaintText subtracts '0' from the character to
// choose a resistor colour.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// How many characters of the text fit a width given in the font's own
// pixels. Measured unhinted at the font's own height scaled to a fine
// resolution, so the screen at any zoom, a PDF and a printer end a clipped
// text after the character their own glyphs end after; a size rebuilt from
// whole points would measure up to half a point larger than what is drawn.
qsizetype fittingLength(const plat::Font& font, const QString& text, double widthPixels)
{
    // Receives the factor by which the reference font is enlarged. The limit below is multiplied
    // by it so both sides of the comparison use the same units: a width of 50 with a factor of 20
    // allows (50 + 1) * 20 = 1020.
    int fine = 1;
    const QFontMetricsF fm(plat::UnhintedReferenceFont(font, fine));
    // One device pixel of slack: a text fitted to its width by the hinted
    // measure may come out a fraction of a pixel wider unhinted; the
    // device's own check after this still cuts a text that really overflows.
    const double limit = (widthPixels + 1.0) * fine;
    qsizetype n = text.size();
    // Shortens from the end one code unit at a time. Removing the low half of a surrogate pair
    // would leave its high half alone, so that goes too. The result can be 0, and the caller then
    // decides what to show.
    while (n > 0 && fm.horizontalAdvance(text.left(n)) > limit) {
        --n;
        if (n > 0 && text[n - 1].isHighSurrogate())
            --n;
    }
    return n;
}
} // namespace

// Settles the text, its size and its clipping first, then chooses the canvas or a buffer as
// target, paints the background, places and turns the text, and writes it whole or in pieces. The
// pieces, font and alignment actually used stay in fDrawnPieces, fDrawnFont and fActiveAlignment.
// The target's state is saved near the top and put back at the end, so a new exit in between would
// leave the canvas altered.
void TDesignBoxItemBaseText::PaintText(plat::Canvas& canvas)
{
    const TRect r = RectPixels().Normalized();
    // A scheme and resistor coding both depend on FColourCoded; a scheme replaces the item's
    // colours as a whole, resistor coding colours single digits.
    const bool schemed = FColourCoded && FColourScheme > 0;
    const bool resistor = FColourCoded && fTextMods.Contains(TDesignTextMod::tmResistorCoding);
    QString s = GetText();
    // Taken before the hint is substituted, since the hint later needs its own colour and no
    // background. If the hint is empty as well, the method still measures and then leaves.
    const bool blank = s.isEmpty();
    TColor colour = schemed ? FColourSchemeFG : FFont.Color();
    unsigned style = 0;
    if (FFont.Style().Contains(TFontStyle::fsBold)) style |= plat::fsBold;
    if (FFont.Style().Contains(TFontStyle::fsItalic)) style |= plat::fsItalic;
    if (FFont.Style().Contains(TFontStyle::fsUnderline)) style |= plat::fsUnderline;
    if (FFont.Style().Contains(TFontStyle::fsStrikeOut)) style |= plat::fsStrikeOut;
    if (blank) {
        s = FTextHint;
        colour = fTextHintColour;
        style &= ~unsigned(plat::fsUnderline | plat::fsStrikeOut);
    }
    if (FCase == TDesignTextCase::tcUpper)
        s = s.toUpper();
    else if (FCase == TDesignTextCase::tcLower)
        s = s.toLower();
    // Looks at the real text, not at s, so zeros in a hint stay as they are. It has to follow the
    // case change for the reason given at DisplayText.
    if (FCharMods.Contains(TDesignCharMod::cmSlashZero) && !GetText().trimmed().isEmpty())
        s.replace(QLatin1Char('0'), QChar(0x00D8));

    if (fTextAutoSize == TDesignTextAutoSize::tasFont && !s.isEmpty()) {
        // Bounds can run backwards, so their absolute size is what the text is fitted into.
        const TRect mu = BoundsRectMuSized();
        FFont.sizeToRect(s, canvas, GetScale(), std::abs(mu.Width()), std::abs(mu.Height()));
        // Overwrites the 100 % size that sizeToRect stored with the one now on the canvas: a best
        // size of 12 at zoom 2 becomes 24, and the editor gets that same size.
        FFont.SetFitSize(canvas.font.Size());
        if (IsBeingEdited())
            FDesignBox->InplaceEditor()->SetFontSize(FFont.FitSize());
    }
    // A clipping field ends a value too wide for it after its last whole
    // character, never through a glyph; the rest is drawn as text (a PDF
    // keeps it readable), the buffer below only where it still overflows.
    bool clip = fTextMods.Contains(TDesignTextMod::tmClipToRect);
    // fittingLength measures plain, unturned text, so the shortening is skipped when stretching,
    // an angle, or a changed character width or spacing would make that measure wrong. For width
    // and spacing, 100 and values up to 0 mean unchanged.
    if (clip && !s.isEmpty() && fTextAutoSize != TDesignTextAutoSize::tasStretch && fAngle == 0 && fCharAngle == 0
        && (FCharWidth <= 0 || FCharWidth == 100) && (FCharSpacing <= 0 || FCharSpacing == 100) && r.Width() > 0) {
        // Not even one character fits: the first shows, clipped, so the field is not blank.
        // The width in the font's pixels: the item's millimetres at its zoom.
        const double widthPixels = std::abs(BoundsRectMuSized().Width()) / 25400.0 *
                                   (canvas.font.PixelsPerInch > 0 ? canvas.font.PixelsPerInch : 96) *
                                   (GetScale() > 0 ? GetScale() : 1.0);
        // The lower limit is two units when the text starts with a surrogate pair, since half a
        // pair is not a character. Reading s[0] relies on the empty check above.
        s = s.left(std::max<qsizetype>(fittingLength(canvas.font, s, widthPixels), s[0].isHighSurrogate() ? 2 : 1));
        // A device whose glyphs come out wider still never shows a cut one.
        while (s.size() > 1 && canvas.TextExtent(s).cx > r.Width())
            s.chop(s[s.size() - 1].isLowSurrogate() ? 2 : 1);
        // Text that now fits in both directions needs no clipping and skips the buffer; one that
        // is too tall still goes through it.
        const plat::Size e = canvas.TextExtent(s);
        if (e.cx <= r.Width() && e.cy <= r.Height())
            clip = false;
    }
    // Measures again with the final text and font size, replacing what Paint measured before
    // fitting and shortening. It stands ahead of the early return so the text rectangle is current
    // even when nothing gets drawn.
    CalcTextRect(canvas, s, true);
    if (s.isEmpty() || r.Width() <= 0 || r.Height() <= 0)
        return;

    // Clipped text is drawn into a buffer holding the pixels under the
    // rectangle, so nothing outside it is touched.
    // A PDF or a printer clips by itself, and its text stays text.
    const bool clipOnDevice = clip && canvas.IsVectorDevice();
    // The saved level is handed back by RestoreDC at the very end, so no return may come between
    // the two.
    const int clipLevel = clipOnDevice ? canvas.SaveDC() : 0;
    if (clipOnDevice)
        canvas.IntersectClipRect(toPlatRect(r));
    std::unique_ptr<plat::Canvas> bufferCanvas;
    // From here T gives positions on the target and r the place on the real canvas. They differ
    // once the buffer is used, where T starts at 0, 0, so new drawing code has to position by T.
    TRect T = r;
    if (clip && !clipOnDevice) {
        bmBuffer = QImage(r.Width(), r.Height(), QImage::Format_ARGB32);
        // The buffer takes the canvas's resolution so that text sizes agree on both: 96 pixels per
        // inch are 3780 dots per metre.
        bmBuffer.setDotsPerMeterX(int(std::lround(canvas.PixelsPerInchX() / 0.0254)));
        bmBuffer.setDotsPerMeterY(int(std::lround(canvas.PixelsPerInchY() / 0.0254)));
        bmBuffer.fill(Qt::white);
        bufferCanvas = std::make_unique<plat::Canvas>(&bmBuffer);
        // The pixels under the rectangle where it lands on the device: an
        // item rendered into a given rectangle paints through a translation.
        const QRect under = canvas.WorldTransform().mapRect(QRect(r.Left, r.Top, r.Width(), r.Height()));
        bufferCanvas->CopyRect(plat::Rect{0, 0, r.Width(), r.Height()}, canvas,
                               plat::Rect{under.left(), under.top(), under.left() + under.width(),
                                          under.top() + under.height()});
        T = {0, 0, r.Width(), r.Height()};
    }
    plat::Canvas& target = bufferCanvas ? *bufferCanvas : canvas;
    const plat::Font savedFont = target.font;
    const plat::Brush savedBrush = target.brush;
    const plat::Pen savedPen = target.pen;
    // A fresh buffer canvas has its own default font and would otherwise miss the name and the
    // fitted size.
    if (&target != &canvas)
        target.font = canvas.font;
    target.font.Style = style;
    target.font.FontColor = colour;
    // Item rotation comes from the world transform further down, so the turn Paint put into the
    // font is removed; only fCharAngle goes back into the font.
    target.font.Escapement = 0;
    target.font.Orientation = 0;
    target.pen = FPen.toCanvasPen();

    TColor brushColour = FBrush.Color();
    plat::BrushStyle brushStyle = FBrush.Style() == TBrushStyle::bsClear ? plat::bsClear : plat::bsSolid;
    if (schemed)
        brushColour = FColourSchemeBG;
    else if (resistor)
        brushStyle = plat::bsClear;

    // Fills the whole rectangle once, with the pen off so no border appears. A scheme forces this
    // whatever the background style says.
    if (fTextBackgroundStyle == TTextBackgroundStyle::tbsFullRect || schemed) {
        int32_t k = DesignMuToPixels(FRoundnessMu);
        if (FDesignBox)
            k = RoundEven(k * GetScale());
        target.brush.BrushColor = brushColour;
        target.brush.Style = plat::bsSolid;
        target.pen.Style = plat::psClear;
        // RoundRect takes the width and height of the corner ellipse, hence twice the radius k.
        target.RoundRect(T.Left, T.Top, T.Right + 1, T.Bottom + 1, 2 * k, 2 * k);
        target.pen = FPen.toCanvasPen();
        brushStyle = plat::bsSolid;
    } else {
        brushStyle = plat::bsClear;
    }

    const plat::Font baseFont = target.font;
    // The template for the pieces drawn later: width, height and character turn collect here, and
    // the piece loop reloads it before each output.
    plat::Font record = baseFont;
    if (fCharAngle != 0) {
        // Font angles are tenths of a degree, so 45 becomes 450. Escapement turns the line and
        // Orientation the characters, and setting both keeps them in step.
        record.Escapement = fCharAngle * 10;
        record.Orientation = fCharAngle * 10;
    }
    target.font = record;
    // The unit for the width and spacing percentages, measured before either is applied: with an
    // "o" of 8 pixels, a character width of 150 asks for 12.
    const int32_t oWidth = target.TextExtent(QStringLiteral("o")).cx;
    if (FCharWidth > 0 && FCharWidth != 100)
        record.Width = int(std::trunc(FCharWidth / 100.0 * oWidth));
    else if (fTextAutoSize == TDesignTextAutoSize::tasStretch)
        record.Width = std::max<int32_t>(1, T.Width() / std::max<int32_t>(1, int32_t(s.size())));
    if (fTextAutoSize == TDesignTextAutoSize::tasStretch)
        record.Height = T.Height();
    const int oldExtra = target.TextCharacterExtra();
    // The extra is the difference from the normal width: 150 % of 8 is 12, so 4 pixels are added
    // per character, while 50 % gives -4 and tightens the text.
    if (FCharSpacing > 0 && FCharSpacing != 100)
        target.SetTextCharacterExtra(RoundEven(FCharSpacing / 100.0 * oWidth) - oWidth);

    target.font = record;
    plat::Size e = target.TextExtent(s);
    // The first width was an estimate from the character count, so it is corrected by what was
    // really measured: a width of 10 that gives 120 pixels in a rectangle of 100 becomes 8.
    if (fTextAutoSize == TDesignTextAutoSize::tasStretch && e.cx > 0 && record.Width > 0) {
        record.Width = RoundEven(double(r.Width()) / e.cx * record.Width);
        record.Height = r.Height();
        target.font = record;
        e = target.TextExtent(s);
    }
    const int32_t tw = e.cx, th = e.cy;
    TAlignment align = FAlignment;
    // Shows the start of a text that is too wide instead of its middle or end. Stretched text
    // already fills the width and is left out. FAlignment itself is not changed, so the set
    // alignment returns once the text fits.
    if (tw > r.Width() && fTextMods.Contains(TDesignTextMod::tmAlignLeftOnOverflow) &&
        fTextAutoSize != TDesignTextAutoSize::tasStretch)
        align = TAlignment::taLeftJustify;
    fActiveAlignment = align;

    const QTransform oldTransform = target.WorldTransform();
    if (fAngle != 0) {
        // The turn goes around the middle of the text as aligned, not of the frame, so left or
        // right aligned text keeps its centre where it would lie unturned.
        const double px = align == TAlignment::taLeftJustify    ? T.Left + tw / 2
                          : align == TAlignment::taRightJustify ? T.Left + T.Width() - tw / 2
                                                                : T.Left + T.Width() / 2;
        const double py = FLayout == TTextLayout::tlTop      ? T.Top + th / 2
                          : FLayout == TTextLayout::tlBottom ? T.Top + T.Height() - th / 2
                                                             : T.Top + T.Height() / 2;
        QTransform rot;
        rot.translate(px, py);
        // Positive angles in QTransform run clockwise on a surface whose y axis points down; the
        // minus sign makes positive item angles anticlockwise.
        rot.rotate(-fAngle);
        rot.translate(-px, -py);
        // Qt applies the left factor first, so the text turns in item coordinates and then follows
        // the transform already in force, such as a translation.
        target.SetWorldTransform(rot * oldTransform);
    }
    int32_t x = T.Left, y = T.Top;
    if (fTextAutoSize != TDesignTextAutoSize::tasStretch) {
        // Centred text wider than the rectangle spills equally on both sides: 140 pixels in 100
        // start 20 pixels left of the edge.
        x = align == TAlignment::taLeftJustify    ? T.Left
            : align == TAlignment::taRightJustify ? T.Right - tw
                                                  : T.Left + (T.Width() - tw) / 2;
        y = FLayout == TTextLayout::tlTop      ? T.Top
            : FLayout == TTextLayout::tlBottom ? T.Bottom - th
                                               : T.Top + (T.Height() - th) / 2;
    }
    const unsigned oldAlign = target.TextAlign();
    const plat::Point oldPenPos = target.PenPos();
    // Every output starts at the pen position and moves it on along the
    // baseline, so turned characters follow each other along their turn.
    target.SetTextAlign(plat::TA_LEFT | plat::TA_TOP | plat::TA_UPDATECP);
    target.MoveTo(x, y);
    fDrawnPieces.clear();
    const bool underlineMods = FCharMods.Contains(TDesignCharMod::cmUnderline6) ||
                               FCharMods.Contains(TDesignCharMod::cmUnderline8) ||
                               FCharMods.Contains(TDesignCharMod::cmUnderline9);
    // Reads the pen position before the output moves it on, and logs the piece with its place and
    // colours; a transparent background is logged as clNone.
    auto write = [&](const QString& piece, TColor fg, plat::BrushStyle bs, TColor bg) {
        target.font.FontColor = fg;
        target.brush.Style = bs;
        target.brush.BrushColor = bg;
        const plat::Point at = target.PenPos();
        target.TextOut(at.X, at.Y, piece);
        fDrawnPieces.push_back({piece, TPoint{at.X, at.Y}, (target.font.Style & plat::fsUnderline) != 0, fg,
                                bs == plat::bsSolid ? bg : clNone});
    };
    // Splitting is needed just when single characters can look different. Other text goes out in
    // one call.
    if (fCharAngle != 0 || underlineMods || resistor) {
        QString piece;
        for (qsizetype i = 0; i < s.size(); ++i) {
            piece += s[i];
            const bool last = i + 1 == s.size();
            const QChar zeroSlash(0x00D8);
            auto digitLike = [&](QChar c) { return isDigit(c) || (resistor && c == zeroSlash); };
            // A piece ends at the last character and wherever this or the next character is
            // digit-like, so digits stand alone: "AB12C" is written as "AB", "1", "2", "C". With a
            // character angle each character is its own piece.
            if (fCharAngle == 0 && !last && !digitLike(s[i]) && !digitLike(s[i + 1]))
                continue;
            // Reloading the template drops an underline the previous piece may have added.
            target.font = record;
            if ((piece == QLatin1String("6") && FCharMods.Contains(TDesignCharMod::cmUnderline6)) ||
                (piece == QLatin1String("8") && FCharMods.Contains(TDesignCharMod::cmUnderline8)) ||
                (piece == QLatin1String("9") && FCharMods.Contains(TDesignCharMod::cmUnderline9)))
                target.font.Style |= plat::fsUnderline;
            const bool oneDigit = piece.size() == 1 && (isDigit(piece[0]) || piece[0] == zeroSlash);
            if (blank) {
                write(piece, fTextHintColour, plat::bsClear, brushColour);
            } else if (resistor && oneDigit) {
                TColor bg, fg;
                // A slashed zero is no longer the character '0', so it is mapped back to digit 0;
                // the others use their distance from '0', as '7' gives 7.
                ResistorColours(piece[0] == zeroSlash ? 0 : piece[0].unicode() - '0', bg, fg);
                write(piece, fg, plat::bsSolid, bg);
            } else {
                plat::BrushStyle bs = brushStyle;
                if (fTextBackgroundStyle == TTextBackgroundStyle::tbsTextOnly && !resistor)
                    bs = FBrush.Style() == TBrushStyle::bsClear ? plat::bsClear : plat::bsSolid;
                write(piece, colour, bs, brushColour);
            }
            piece.clear();
        }
    } else if (blank) {
        write(s, fTextHintColour, plat::bsClear, brushColour);
    } else {
        // A background behind the text alone takes effect here with the brush's colour, unless the
        // brush is clear.
        const bool textOnly = fTextBackgroundStyle == TTextBackgroundStyle::tbsTextOnly &&
                              FBrush.Style() != TBrushStyle::bsClear;
        write(s, colour, textOnly ? plat::bsSolid : brushStyle, textOnly ? FBrush.Color() : brushColour);
    }
    target.SetTextAlign(oldAlign);
    target.SetPenPos(oldPenPos);
    target.SetTextCharacterExtra(oldExtra);
    target.SetWorldTransform(oldTransform);
    // Keeps the template with its final width, height and turn, without the underline of single
    // digits.
    fDrawnFont = record;
    target.font = savedFont;
    target.brush = savedBrush;
    target.pen = savedPen;
    if (bufferCanvas) {
        // Ends painting on the image before it is read for the copy back to the canvas.
        bufferCanvas.reset();
        StretchBitmapToCanvas(canvas, r, bmBuffer);
        bmBuffer.fill(Qt::white);
    }
    if (clipOnDevice)
        canvas.RestoreDC(clipLevel);
}

// The target may be another kind of item; the cast then fails and just the shared part is copied.
// Results of a paint, such as the drawn pieces, are left out because the next paint makes them
// anew.
void TDesignBoxItemBaseText::AssignTo(TDesignBoxBaseItem& dest) const
{
    if (auto* d = dynamic_cast<TDesignBoxItemBaseText*>(&dest)) {
        d->FText = FText;
        d->FTextHint = FTextHint;
        // The copy takes its size with the rest of the geometry below.
        d->BeginStyleUpdate();
        d->FFont = FFont;
        d->EndStyleUpdate();
        d->fCanSizeInOptions = fCanSizeInOptions;
        d->fOriginalText = fOriginalText;
        d->fOriginalTextSaved = fOriginalTextSaved;
        d->fEditorOption = fEditorOption;
        d->FLayout = FLayout;
        d->FAlignment = FAlignment;
        d->fTextAutoSize = fTextAutoSize;
        d->fTextHintColour = fTextHintColour;
        d->fTextBackgroundStyle = fTextBackgroundStyle;
        d->FCharMods = FCharMods;
        d->fTextMods = fTextMods;
        d->FCase = FCase;
        d->FRoundnessMu = FRoundnessMu;
        d->fFontSizeMu = fFontSizeMu;
        d->FColourScheme = FColourScheme;
        d->FColourCoded = FColourCoded;
        d->FColourSchemeBG = FColourSchemeBG;
        d->FColourSchemeFG = FColourSchemeFG;
        d->fCharAngle = fCharAngle;
        d->FCharWidth = FCharWidth;
        d->FCharSpacing = FCharSpacing;
    }
    TDesignBoxItemFilledShape::AssignTo(dest);
}

// Many keys are left out at their default value, so the values tested here have to stay equal to
// what a new item holds.
void TDesignBoxItemBaseText::SaveToJson(plat::JsonObject& json) const
{
    TDesignBoxItemFilledShape::SaveToJson(json);
    // Virtual items get their text from outside, so storing a snapshot would be pointless.
    if (!GetText().isEmpty() && !dynamic_cast<const IVirtualText*>(this))
        json.set(QStringLiteral("text"), GetText());
    FFont.SaveToJson(json);
    if (FAlignment != TAlignment::taCenter)
        json.set(QStringLiteral("alignment"), EnumToName(FAlignment));
    if (FLayout != TTextLayout::tlCenter)
        json.set(QStringLiteral("layout"), EnumToName(FLayout));
    auto& tr = json.addObject(QStringLiteral("textRectPixels"));
    tr.set(QStringLiteral("left"), fTextRectPixels.Left);
    tr.set(QStringLiteral("top"), fTextRectPixels.Top);
    tr.set(QStringLiteral("right"), fTextRectPixels.Right);
    tr.set(QStringLiteral("bottom"), fTextRectPixels.Bottom);
    // Leaving out tasFont works because LoadFromJson falls back to it when neither this key nor
    // the three separate flags are present.
    if (fTextAutoSize != TDesignTextAutoSize::tasFont)
        json.set(QStringLiteral("textAutoSize"), EnumToName(fTextAutoSize));
    if (FRoundnessMu != 0)
        json.set(QStringLiteral("roundnessMu"), FRoundnessMu);
    json.set(QStringLiteral("fontSizeMu"), fFontSizeMu);
    if (!FTextHint.isEmpty())
        json.set(QStringLiteral("textHint"), FTextHint);
    if (fTextHintColour != TColor(0x00D3D3D3))
        json.set(QStringLiteral("textHintColour"), ColorToString(fTextHintColour));
    if (fTextBackgroundStyle != TTextBackgroundStyle::tbsTextOnly)
        json.set(QStringLiteral("textBackgroundStyle"), EnumToName(fTextBackgroundStyle));
    if (!FCharMods.IsEmpty())
        json.set(QStringLiteral("charMods"), dbjson::setToArray(FCharMods));
    if (FColourCoded)
        json.set(QStringLiteral("colourCoded"), true);
    if (FColourScheme != -1)
        json.set(QStringLiteral("colourScheme"), FColourScheme);
    if (FColourSchemeBG != clNone)
        json.set(QStringLiteral("colourSchemeBG"), ColorToString(FColourSchemeBG));
    if (FColourSchemeFG != clNone)
        json.set(QStringLiteral("colourSchemeFG"), ColorToString(FColourSchemeFG));
    if (!fTextMods.IsEmpty())
        json.set(QStringLiteral("textMods"), dbjson::setToArray(fTextMods));
    if (FCase != TDesignTextCase::tcNone)
        json.set(QStringLiteral("textCase"), EnumToName(FCase));
}

void TDesignBoxItemBaseText::LoadFromJson(const plat::JsonObject& json)
{
    TDesignBoxItemFilledShape::LoadFromJson(json);
    QString t;
    if (dbjson::readString(json, QStringLiteral("text"), t, Mode::Tolerant))
        SetText(t);
    // The stored geometry holds; a loaded font does not resize the frame.
    BeginStyleUpdate();
    FFont.LoadFromJson(json);
    EndStyleUpdate();
    // Both sets start empty because SaveToJson omits empty ones; without this, flags the item held
    // before would survive a load. It has to precede the textAutoSize block, which may add
    // clipping.
    FCharMods = {};
    fTextMods = {};
    dbjson::readEnum(json, QStringLiteral("alignment"), FAlignment, Mode::Tolerant);
    dbjson::readEnum(json, QStringLiteral("layout"), FLayout, Mode::Tolerant);
    if (const auto* v = json.find(QStringLiteral("textAutoSize"))) {
        const QString name = v->toString();
        // Accepted as a name of its own and split into two settings: no automatic sizing, plus the
        // clip flag.
        if (name == QLatin1String("tasClip")) {
            fTextAutoSize = TDesignTextAutoSize::tasNone;
            fTextMods.Include(TDesignTextMod::tmClipToRect);
        } else if (EnumFromName(name, fTextAutoSize)) {
            fTextMods.Exclude(TDesignTextMod::tmClipToRect);
        }
    } else {
        // Without textAutoSize three separate flags decide, with the font ahead of the frame and
        // the frame ahead of clipping. The font flag counts as set when missing, so clipText takes
        // effect only if autoSizeFont is stored as false.
        const bool frame = json.getBool(QStringLiteral("autoSizeFrame"), false);
        const bool font = json.getBool(QStringLiteral("autoSizeFont"), true);
        const bool clip = json.getBool(QStringLiteral("clipText"), false);
        if (font)
            fTextAutoSize = TDesignTextAutoSize::tasFont;
        else if (frame)
            fTextAutoSize = TDesignTextAutoSize::tasFrame;
        else if (clip)
            fTextMods.Include(TDesignTextMod::tmClipToRect);
    }
    const plat::JsonObject* tr = json.getObject(QStringLiteral("textRectPixels"));
    if (tr && tr->find(QStringLiteral("left")) && tr->find(QStringLiteral("top")) &&
        tr->find(QStringLiteral("right")) && tr->find(QStringLiteral("bottom"))) {
        // Read into a local first, so a rectangle with a missing or unreadable edge does not leave
        // a mix of old and new values.
        TRect r;
        if (dbjson::readInt(*tr, QStringLiteral("left"), r.Left, Mode::Tolerant) &&
            dbjson::readInt(*tr, QStringLiteral("top"), r.Top, Mode::Tolerant) &&
            dbjson::readInt(*tr, QStringLiteral("right"), r.Right, Mode::Tolerant) &&
            dbjson::readInt(*tr, QStringLiteral("bottom"), r.Bottom, Mode::Tolerant))
            fTextRectPixels = r;
    }
    dbjson::readInt(json, QStringLiteral("roundnessMu"), FRoundnessMu, Mode::Tolerant);
    dbjson::readInt(json, QStringLiteral("fontSizeMu"), fFontSizeMu, Mode::Tolerant);
    dbjson::readString(json, QStringLiteral("textHint"), FTextHint, Mode::Tolerant);
    dbjson::readColor(json, QStringLiteral("textHintColour"), fTextHintColour, Mode::Tolerant);
    dbjson::readEnum(json, QStringLiteral("textBackgroundStyle"), fTextBackgroundStyle, Mode::Tolerant);
    dbjson::readSet(json, QStringLiteral("charMods"), FCharMods, Mode::Tolerant);
    dbjson::readBool(json, QStringLiteral("colourCoded"), FColourCoded, Mode::Tolerant);
    dbjson::readInt(json, QStringLiteral("colourScheme"), FColourScheme, Mode::Tolerant);
    dbjson::readColor(json, QStringLiteral("colourSchemeBG"), FColourSchemeBG, Mode::Tolerant);
    dbjson::readColor(json, QStringLiteral("colourSchemeFG"), FColourSchemeFG, Mode::Tolerant);
    TDesignTextMods mods;
    // Merged by OR instead of assigned, because the clip flag may have been set from textAutoSize
    // or clipText above.
    if (dbjson::readSet(json, QStringLiteral("textMods"), mods, Mode::Tolerant))
        fTextMods = TDesignTextMods::fromBits(fTextMods.bits() | mods.bits());
    dbjson::readEnum(json, QStringLiteral("textCase"), FCase, Mode::Tolerant);
}

// ---- plain text ----

void TDesignBoxItemText::CalcTextRect(plat::Canvas& canvas, const QString& text, bool useGivenText)
{
    const TRect R = RectPixels().Normalized();
    QString m = useGivenText ? text : GetText();
    // While the item is being edited the hint gives way, so an emptied text does not measure as
    // wide as its hint.
    if (m.isEmpty() && !IsBeingEdited())
        m = FTextHint;
    if (m.isEmpty())
        m = QStringLiteral("Wy");
    const plat::Size e = canvas.TextExtent(m);
    int32_t x = R.Left, y = R.Top;
    // A following frame is resized to the text afterwards, so the text starts at its corner.
    // Otherwise alignment decides: 40 pixels centred in a frame from 10 with width 100 start at 10
    // + 30 = 40.
    if (fTextAutoSize != TDesignTextAutoSize::tasFrame) {
        if (FAlignment == TAlignment::taRightJustify)
            x = R.Left + R.Width() - e.cx;
        else if (FAlignment == TAlignment::taCenter)
            x = R.Left + (R.Width() - e.cx) / 2;
        if (FLayout == TTextLayout::tlCenter)
            y = R.Top + (R.Height() - e.cy) / 2;
        else if (FLayout == TTextLayout::tlBottom)
            y = R.Top + R.Height() - e.cy;
    }
    // Text larger than the frame would get a start outside it when centred or aligned right or
    // bottom; clipped text starts at the edge instead. The far edges are not limited here.
    if (fTextMods.Contains(TDesignTextMod::tmClipToRect)) {
        x = std::max(x, R.Left);
        y = std::max(y, R.Top);
    }
    fTextRectPixels = {x, y, x + e.cx, y + e.cy};
    fTextArea = RotatedRectCorners(x, y, e.cx, e.cy, 360 - fAngle, true);
    fTextPoint = fTextArea[0];
}

// ---- virtual text ----

QString TDesignBoxItemVirtualText::GetText() const
{
    // With a handler set, FText is ignored. The handler runs on each call and a paint asks more
    // than once, so it should be quick and give steady answers.
    if (!FOnGetText)
        return FText;
    QString t;
    // The handler takes a non-const item although reading is const; changing the item from inside
    // it would do so in the middle of measuring or painting.
    FOnGetText(const_cast<TDesignBoxItemVirtualText*>(this), t);
    return t;
}

void TDesignBoxItemVirtualText::SetText(const QString& t)
{
    // Runs before the base stores the text, so a handler that looks at the stored text still finds
    // the old one.
    if (FOnSetText)
        FOnSetText(this, t);
    TDesignBoxItemText::SetText(t);
}

// ---- text box ----

TDesignBoxItemTextBox::TDesignBoxItemTextBox(TDesignBox* box) : TDesignBoxItemBaseText(box)
{
    // Neither the frame nor the font adapts to the text, so the box keeps the size it was given.
    fTextAutoSize = TDesignTextAutoSize::tasNone;
}

void TDesignBoxItemTextBox::Paint(plat::Canvas& canvas)
{
    TDesignBoxItemBaseText::Paint(canvas);
    TRect r = RectPixels().Normalized();
    // Narrower than a millimetre the box could not hold a character.
    const int32_t minW = RoundEven(DesignMMToPixels(1.0) * GetScale());
    if (r.Width() < minW)
        r.Right = r.Left + minW;
    canvas.font.FontColor = FFont.Color();
    const QString s = DisplayText();
    // The modes all ask for joFitHeight; distribution differs from full justification by two
    // further flags.
    switch (FJustification) {
    case TDesignTextJustification::jLeft: DrawAlignedText(canvas, s, r, TAlignment::taLeftJustify, joFitHeight); break;
    case TDesignTextJustification::jCentre: DrawAlignedText(canvas, s, r, TAlignment::taCenter, joFitHeight); break;
    case TDesignTextJustification::jRight: DrawAlignedText(canvas, s, r, TAlignment::taRightJustify, joFitHeight); break;
    case TDesignTextJustification::jFull: DrawJustifiedText(canvas, s, r, joFitHeight); break;
    case TDesignTextJustification::jDistribute:
        DrawJustifiedText(canvas, s, r, joJustifyLastLines | joDistribute | joFitHeight);
        break;
    }
    // Taken after drawing, from the local rectangle that may have been widened, and saved with the
    // item.
    fBoundingRect = r;
    if (FDrawBounds) {
        canvas.pen = plat::Pen{0x00F0CAA6, 1, plat::psSolid};
        canvas.brush.Style = plat::bsClear;
        canvas.Rectangle(toPlatRect(r));
    }
}

void TDesignBoxItemTextBox::AssignTo(TDesignBoxBaseItem& dest) const
{
    if (auto* d = dynamic_cast<TDesignBoxItemTextBox*>(&dest)) {
        d->FJustification = FJustification;
        d->FWordWrap = FWordWrap;
        d->FDrawBounds = FDrawBounds;
    }
    TDesignBoxItemBaseText::AssignTo(dest);
}

void TDesignBoxItemTextBox::SaveToJson(plat::JsonObject& json) const
{
    TDesignBoxItemBaseText::SaveToJson(json);
    json.set(QStringLiteral("justification"), EnumToName(FJustification));
    json.set(QStringLiteral("wordWrap"), FWordWrap);
    json.set(QStringLiteral("drawBounds"), FDrawBounds);
    // Stored under four dotted keys, where the base text uses a child object for its rectangle;
    // LoadFromJson reads these same names.
    json.set(QStringLiteral("boundingRect.left"), fBoundingRect.Left);
    json.set(QStringLiteral("boundingRect.top"), fBoundingRect.Top);
    json.set(QStringLiteral("boundingRect.right"), fBoundingRect.Right);
    json.set(QStringLiteral("boundingRect.bottom"), fBoundingRect.Bottom);
}

void TDesignBoxItemTextBox::LoadFromJson(const plat::JsonObject& json)
{
    TDesignBoxItemBaseText::LoadFromJson(json);
    dbjson::readEnum(json, QStringLiteral("justification"), FJustification, Mode::Tolerant);
    dbjson::readBool(json, QStringLiteral("wordWrap"), FWordWrap, Mode::Tolerant);
    dbjson::readBool(json, QStringLiteral("drawBounds"), FDrawBounds, Mode::Tolerant);
    dbjson::readInt(json, QStringLiteral("boundingRect.left"), fBoundingRect.Left, Mode::Tolerant);
    dbjson::readInt(json, QStringLiteral("boundingRect.top"), fBoundingRect.Top, Mode::Tolerant);
    dbjson::readInt(json, QStringLiteral("boundingRect.right"), fBoundingRect.Right, Mode::Tolerant);
    dbjson::readInt(json, QStringLiteral("boundingRect.bottom"), fBoundingRect.Bottom, Mode::Tolerant);
}

// ---- stream-bound virtual text ----

void TDesignBoxItemVirtualTextStream::setIndex(int32_t& field, int32_t v)
{
    if (v == field)
        return;
    // An open editor still holds the text of the old index, so it is closed before the field
    // changes.
    if (FDesignBox && FDesignBox->EditorMode())
        FDesignBox->HideEditor(false);
    field = v;
    Changed();
    // GetText has to be asked after the new index is stored, or the editor would receive the old
    // entry's text.
    if (FDesignBox && FDesignBox->InplaceEditor())
        FDesignBox->InplaceEditor()->SetText(GetText());
}

void TDesignBoxItemVirtualTextStream::SetItemIndex(int32_t v)
{
    setIndex(fItemIndex, v);
}

void TDesignBoxItemVirtualTextStream::SetListIndex(int32_t v)
{
    setIndex(fListIndex, v);
}

void TDesignBoxItemVirtualTextStream::AssignTo(TDesignBoxBaseItem& dest) const
{
    if (auto* d = dynamic_cast<TDesignBoxItemVirtualTextStream*>(&dest)) {
        d->fItemIndex = fItemIndex;
        d->fListIndex = fListIndex;
    }
    TDesignBoxItemVirtualText::AssignTo(dest);
}

void TDesignBoxItemVirtualTextStream::SaveToJson(plat::JsonObject& json) const
{
    TDesignBoxItemVirtualText::SaveToJson(json);
    json.set(QStringLiteral("itemIndex"), fItemIndex);
    json.set(QStringLiteral("listIndex"), fListIndex);
}

void TDesignBoxItemVirtualTextStream::LoadFromJson(const plat::JsonObject& json)
{
    TDesignBoxItemVirtualText::LoadFromJson(json);
    dbjson::readInt(json, QStringLiteral("itemIndex"), fItemIndex, Mode::Tolerant);
    dbjson::readInt(json, QStringLiteral("listIndex"), fListIndex, Mode::Tolerant);
}

// ---- virtual text graphic ----

void TDesignBoxItemVirtualTextGraphic::Paint(plat::Canvas& canvas)
{
    const double zoom = FDesignBox ? FDesignBox->ScaleFactor() : GetScale();
    ApplyDesignFont(canvas, FFont, FFont.Size());
    // Cuts the zoomed height off where FontChanged rounds it: 15 at zoom 1.5 is 22.5 and gives 22
    // here.
    canvas.font.Height = -int32_t(std::trunc(zoom * std::abs(FFont.Height())));
    CalcTextRect(canvas, QString(), false);
    // A handler replaces the normal text drawing, not the preparation: the font is set and the
    // text rectangle measured before it runs. Without one the inherited Paint does its own setup
    // again.
    if (fOnPaint) {
        DrawLiveProperties(canvas);
        fOnPaint(this, canvas, RectPixels());
    } else {
        TDesignBoxItemVirtualTextStream::Paint(canvas);
    }
}

// ---- date and time ----

TDesignBoxItemDateTime::TDesignBoxItemDateTime(TDesignBox* box) : TDesignBoxItemText(box)
{
    // The text comes from the clock, so editing is switched off while the other options are kept.
    TItemOptions o = Options();
    o.Exclude(TItemOption::canEdit);
    TDesignBoxItemText::SetOptions(o);
}

QString TDesignBoxItemDateTime::GetText() const
{
    // Reads the clock on each call, so stored text is not shown and two calls in one paint may
    // differ when the format includes small units.
    return plat::FormatDateTime(FFormat, plat::Now());
}

void TDesignBoxItemDateTime::Paint(plat::Canvas& canvas)
{
    fCanvas = &canvas;
    TDesignBoxItemText::Paint(canvas);
}

void TDesignBoxItemDateTime::AssignTo(TDesignBoxBaseItem& dest) const
{
    if (auto* d = dynamic_cast<TDesignBoxItemDateTime*>(&dest))
        d->FFormat = FFormat;
    TDesignBoxItemText::AssignTo(dest);
}

void TDesignBoxItemDateTime::SaveToJson(plat::JsonObject& json) const
{
    TDesignBoxItemText::SaveToJson(json);
    // The format is what brings the item back; GetText ignores a text loaded by the base.
    json.set(QStringLiteral("format"), FFormat);
}

void TDesignBoxItemDateTime::LoadFromJson(const plat::JsonObject& json)
{
    TDesignBoxItemText::LoadFromJson(json);
    dbjson::readString(json, QStringLiteral("format"), FFormat, Mode::Tolerant);
}

// ---- barcode text base ----

TDesignBoxBaseBarCodeText::TDesignBoxBaseBarCodeText(TDesignBox* box) : TDesignBoxItemText(box)
{
    // Keeps the given frame and font size instead of adapting either to the text.
    fTextAutoSize = TDesignTextAutoSize::tasNone;
}

void TDesignBoxBaseBarCodeText::Paint(plat::Canvas& canvas)
{
    // The placeholder stands in for the text, so the inherited Paint is skipped and the text
    // rectangle keeps its last value.
    if (fShowPlaceholder) {
        PaintBase(canvas);
        DrawPlaceholder(canvas, RectPixels(), 2, fPlaceHolderText, fPlaceHolderTextColor, fPlaceHolderTextBGColor,
                        false);
        return;
    }
    TDesignBoxItemText::Paint(canvas);
}
