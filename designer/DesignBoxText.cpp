#include "designer/DesignBoxText.h"

#include "designer/DesignBox.h"
#include "designer/DesignBoxJson.h"
#include "designer/DesignBoxUnits.h"
#include "platform/json/Json.h"

#include <QTransform>

#include <cmath>

using dbjson::Mode;

void ApplyDesignFont(plat::Canvas& canvas, const TDesignFont& font, int32_t points)
{
    canvas.font.Name = font.Name;
    canvas.font.PixelsPerInch = canvas.PixelsPerInchY() > 0 ? canvas.PixelsPerInchY() : 96;
    canvas.font.SetSize(std::max(1, points));
    unsigned st = 0;
    if (font.Style.Contains(TFontStyle::fsBold)) st |= plat::fsBold;
    if (font.Style.Contains(TFontStyle::fsItalic)) st |= plat::fsItalic;
    if (font.Style.Contains(TFontStyle::fsUnderline)) st |= plat::fsUnderline;
    if (font.Style.Contains(TFontStyle::fsStrikeOut)) st |= plat::fsStrikeOut;
    canvas.font.Style = st;
    canvas.font.FontColor = font.Color;
    canvas.font.Escapement = 0;
}

void DesignFontSizeToRect(TDesignFont& font, const QString& text, plat::Canvas& canvas, double scale, int32_t muWidth,
                          int32_t muHeight)
{
    if (text.isEmpty() || muWidth <= 0 || muHeight <= 0)
        return;
    const int32_t w = DesignMuToPixels(muWidth), h = DesignMuToPixels(muHeight);
    if (w <= 0 || h <= 0)
        return;
    auto fits = [&](int n) {
        canvas.font.SetSize(n);
        const plat::Size s = canvas.TextExtent(text);
        return s.cx <= w && s.cy <= h;
    };
    if (fits(2)) {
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
        font.FitSize = std::max(2, best);
        canvas.font.SetSize(scale > 0 ? std::max(2, RoundEven(scale * best)) : best);
    } else {
        font.FitSize = 2;
        canvas.font.SetSize(std::max(1, RoundEven(scale * 2)));
    }
}

TDesignBoxItemBaseText::TDesignBoxItemBaseText(TDesignBox* box) : TDesignBoxItemFilledShape(box)
{
    if (box)
        FFont = box->Font();
    BeginStyleUpdate();
    FBrush.SetStyle(TBrushStyle::bsClear);
    FPen.SetWidth(0);
    EndStyleUpdate();
}

int32_t TDesignBoxItemBaseText::zoomedFontSize() const
{
    return FDesignBox ? RoundEven(GetScale() * FFont.Size) : FFont.Size;
}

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

void TDesignBoxItemBaseText::CalcTextRect(plat::Canvas& canvas, const QString& text, bool useGivenText)
{
    const TRect R = RectPixels().Normalized();
    QString m = useGivenText ? text : GetText();
    if (m.isEmpty())
        m = FTextHint;
    if (m.isEmpty())
        m = QStringLiteral("Wy");
    const plat::Size e = canvas.TextExtent(m);
    int32_t x = R.Left, y = R.Top;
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
    if (fTextMods.Contains(TDesignTextMod::tmClipToRect)) {
        x = std::max(x, R.Left);
        y = std::max(y, R.Top);
    }
    fTextRectPixels = {x, y, x + e.cx, y + e.cy};
    fTextArea = RotatedRectCorners(x, y, e.cx, e.cy, 360 - fAngle, true);
    fTextPoint = fTextArea[0];
}

void TDesignBoxItemBaseText::Paint(plat::Canvas& canvas)
{
    TDesignBoxItemFilledShape::Paint(canvas);
    ApplyDesignFont(canvas, FFont, zoomedFontSize());
    CalcTextRect(canvas, QString(), false);
    if (fTextAutoSize == TDesignTextAutoSize::tasFrame && !HasOption(TItemOption::canSize))
        SetMuBounds(FPosition.x, FPosition.y, DesignPixelsToMu(fTextRectPixels.Width()),
                    DesignPixelsToMu(fTextRectPixels.Height()));
    if (fDrawText)
        PaintText(canvas);
}

void TDesignBoxItemBaseText::PaintText(plat::Canvas& canvas)
{
    const TRect r = RectPixels().Normalized();
    QString s = DisplayText();
    TColor colour = FFont.Color;
    if (s.isEmpty()) {
        s = FTextHint;
        colour = fTextHintColour;
    }
    if (fTextAutoSize == TDesignTextAutoSize::tasFont && !s.isEmpty()) {
        const TRect mu = BoundsRectMuSized();
        DesignFontSizeToRect(FFont, s, canvas, GetScale(), std::abs(mu.Width()), std::abs(mu.Height()));
    }
    CalcTextRect(canvas, s, true);
    if (s.isEmpty())
        return;
    canvas.font.FontColor = colour;
    const plat::BrushStyle oldBrush = canvas.brush.Style;
    if (fTextBackgroundStyle == TTextBackgroundStyle::tbsFullRect) {
        canvas.brush = FBrush.toCanvasBrush();
        canvas.FillRect(toPlatRect(r));
    }
    canvas.brush.Style = fTextBackgroundStyle == TTextBackgroundStyle::tbsTextOnly && FBrush.Style() == TBrushStyle::bsSolid
                             ? plat::bsSolid
                             : plat::bsClear;
    const bool clip = fTextMods.Contains(TDesignTextMod::tmClipToRect);
    if (clip) {
        canvas.SaveDC();
        canvas.IntersectClipRect(toPlatRect(r));
    }
    const QTransform old = canvas.WorldTransform();
    const TRect& t = fTextRectPixels;
    if (fAngle != 0) {
        const double cx = t.Left + t.Width() / 2.0, cy = t.Top + t.Height() / 2.0;
        QTransform rot;
        rot.translate(cx, cy);
        rot.rotate(-fAngle);
        rot.translate(-cx, -cy);
        canvas.SetWorldTransform(rot * old);
    }
    const unsigned align = canvas.TextAlign();
    canvas.SetTextAlign(plat::TA_LEFT | plat::TA_TOP);
    canvas.TextOut(t.Left, t.Top, s);
    canvas.SetTextAlign(align);
    canvas.SetWorldTransform(old);
    if (clip)
        canvas.RestoreDC();
    canvas.brush.Style = oldBrush;
}

void TDesignBoxItemBaseText::AssignTo(TDesignBoxBaseItem& dest) const
{
    if (auto* d = dynamic_cast<TDesignBoxItemBaseText*>(&dest)) {
        d->FText = FText;
        d->FTextHint = FTextHint;
        d->FFont = FFont;
        d->FLayout = FLayout;
        d->FAlignment = FAlignment;
        d->fTextAutoSize = fTextAutoSize;
        d->fTextHintColour = fTextHintColour;
        d->fTextBackgroundStyle = fTextBackgroundStyle;
        d->FCharMods = FCharMods;
        d->fTextMods = fTextMods;
        d->FCase = FCase;
    }
    TDesignBoxItemFilledShape::AssignTo(dest);
}

void TDesignBoxItemBaseText::SaveToJson(plat::JsonObject& json) const
{
    TDesignBoxItemFilledShape::SaveToJson(json);
    if (!GetText().isEmpty())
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
    if (fTextAutoSize != TDesignTextAutoSize::tasFont)
        json.set(QStringLiteral("textAutoSize"), EnumToName(fTextAutoSize));
    if (!FTextHint.isEmpty())
        json.set(QStringLiteral("textHint"), FTextHint);
    if (fTextBackgroundStyle != TTextBackgroundStyle::tbsTextOnly)
        json.set(QStringLiteral("textBackgroundStyle"), EnumToName(fTextBackgroundStyle));
    if (!FCharMods.IsEmpty())
        json.set(QStringLiteral("charMods"), dbjson::setToArray(FCharMods));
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
        FText = t;
    FFont.LoadFromJson(json);
    dbjson::readEnum(json, QStringLiteral("alignment"), FAlignment, Mode::Tolerant);
    dbjson::readEnum(json, QStringLiteral("layout"), FLayout, Mode::Tolerant);
    if (const auto* v = json.find(QStringLiteral("textAutoSize"))) {
        const QString name = v->toString();
        if (name == QLatin1String("tasClip")) {
            fTextAutoSize = TDesignTextAutoSize::tasNone;
            fTextMods.Include(TDesignTextMod::tmClipToRect);
        } else if (EnumFromName(name, fTextAutoSize)) {
            fTextMods.Exclude(TDesignTextMod::tmClipToRect);
        }
    } else {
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
    dbjson::readString(json, QStringLiteral("textHint"), FTextHint, Mode::Tolerant);
    dbjson::readEnum(json, QStringLiteral("textBackgroundStyle"), fTextBackgroundStyle, Mode::Tolerant);
    dbjson::readSet(json, QStringLiteral("charMods"), FCharMods, Mode::Tolerant);
    TDesignTextMods mods;
    if (dbjson::readSet(json, QStringLiteral("textMods"), mods, Mode::Tolerant))
        fTextMods = TDesignTextMods::fromBits(fTextMods.bits() | mods.bits());
    dbjson::readEnum(json, QStringLiteral("textCase"), FCase, Mode::Tolerant);
}

// ---- text box ----

TDesignBoxItemTextBox::TDesignBoxItemTextBox(TDesignBox* box) : TDesignBoxItemBaseText(box)
{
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
    canvas.font.FontColor = FFont.Color;
    const QString s = DisplayText();
    switch (FJustification) {
    case TDesignTextJustification::jLeft: DrawAlignedText(canvas, s, r, TAlignment::taLeftJustify, joFitHeight); break;
    case TDesignTextJustification::jCentre: DrawAlignedText(canvas, s, r, TAlignment::taCenter, joFitHeight); break;
    case TDesignTextJustification::jRight: DrawAlignedText(canvas, s, r, TAlignment::taRightJustify, joFitHeight); break;
    case TDesignTextJustification::jFull: DrawJustifiedText(canvas, s, r, joFitHeight); break;
    case TDesignTextJustification::jDistribute:
        DrawJustifiedText(canvas, s, r, joJustifyLastLines | joDistribute | joFitHeight);
        break;
    }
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
