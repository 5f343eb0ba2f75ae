/*
 * Carries a text field's font settings to and from an editable copy, fits a font to a rectangle,
 * and registers the program's embedded fonts with Qt. fromField fills the copy, the setters adjust
 * it, and toField writes it back through GetFitSize, so the size that reaches the field depends on
 * the sizing mode. Loading, unloading and the id query share one process-wide list, filled by the
 * first load and emptied on unload.
 */
#include "designitems/design_FontUtils.h"

#include "barcodes/SymbolsClass.h"
#include "document/TextField.h"
#include "foundation/PrnRec.h"
#include "foundation/Utils.h"
#include "platform/rtl/Rtl.h"

#include <QFile>
#include <QFontDatabase>

#include <cmath>

void TFieldFontInfo::fromField(TQzTextField& field)
{
    fFont = field.GetFont();
    fFitSize = field.ActualFitSize();
    SetAutoSize(field.FitMe());
    FOwnFont = field.OwnFont();
    fGivenSize = field.GivenSize();
    const int a = TextToAlignment(field.Alignment());
    fAlignment = a == 1 ? TAlignment::taRightJustify : a == 2 ? TAlignment::taCenter : TAlignment::taLeftJustify;
    // Stretching after fitting: a field with both gets stretch only.
    if (field.StretchToBorder)
        SetStretch(true);
    fLayout = field.Layout();
    // The symbol's name, style and size replace those of the field's font, and its size becomes
    // the given size too; colour and the other font attributes still come from GetFont.
    if (const TSymObject* sym = field.getSymbol()) {
        fFont.Name = sym->Name();
        plat::FontStyles st = 0;
        if (sym->Bold())
            st |= plat::fsBold;
        if (sym->Italic())
            st |= plat::fsItalic;
        if (sym->ULine())
            st |= plat::fsUnderline;
        if (sym->Strike())
            st |= plat::fsStrikeOut;
        fFont.Style = st;
        fFont.SetSize(sym->Size());
        fGivenSize = sym->Size();
    }
}

void TFieldFontInfo::toField(TQzTextField& field) const
{
    field.SetFont(&fFont);
    field.SetFitMe(fAutoSize);
    field.SetFitSize(GetFitSize());
    field.SetOwnFont(FOwnFont);
    field.SetGivenSize(fGivenSize);
    field.SetAlignment(AlignmentToText(fAlignment == TAlignment::taRightJustify ? 1
                                       : fAlignment == TAlignment::taCenter  ? 2
                                                                             : 0));
    field.StretchToBorder = fStretch;
    field.SetLayout(fLayout);
}

void TFieldFontInfo::SetFont(const plat::Font* font)
{
    if (font)
        fFont = *font;
}

void TFieldFontInfo::SetAutoSize(bool v)
{
    fAutoSize = v;
    if (v)
        fStretch = false;
}

void TFieldFontInfo::SetStretch(bool v)
{
    fStretch = v;
    if (v)
        fAutoSize = false;
}

TAutoSizeFont TFieldFontInfo::getAutoSizeFont() const
{
    if (fStretch)
        return asfStretch;
    return fAutoSize ? asfFitMe : asfDontFitMe;
}

int32_t TFieldFontInfo::GetFitSize() const
{
    // Auto-size takes precedence over the given size, which counts only for a field with its own
    // font; otherwise the size in fFont applies.
    if (fAutoSize)
        return fFitSize;
    if (FOwnFont)
        return fGivenSize;
    return fFont.Size();
}

double TFieldFontInfo::GetFitSizeMM()
{
    fFontSizeMu = DevicePixelsToMu(PointsToPixels(double(GetFitSize())));
    return fFontSizeMu / 1000.0;
}

void TFieldFontInfo::SetFitSizeMM(double mm)
{
    const int32_t v = int32_t(std::trunc(mm * 1000.0));
    // Compares with the micrometres kept by the last GetFitSizeMM or SetFitSizeMM call; 3.5279 mm
    // truncates to 3527, and an equal value leaves mode and font untouched.
    if (v == fFontSizeMu)
        return;
    fFontSizeMu = v;
    // With fitting left on, GetFitSize would go on returning fFitSize and the entered height would
    // have no effect. For the same reason fGivenSize must follow below when the field has its own
    // font.
    SetAutoSize(false);
    fFont.SetSize(PixelsToPoints(double(MuToDevicePixels(v))));
    if (FOwnFont)
        fGivenSize = fFont.Size();
}

bool TQzFontUtils::isFontEqual(const plat::Font& a, const plat::Font& b)
{
    return a.Name.compare(b.Name, Qt::CaseInsensitive) == 0 && a.Size() == b.Size() && a.Style == b.Style &&
           a.FontColor == b.FontColor && a.Orientation == b.Orientation && a.Quality == b.Quality;
}

void TQzFontUtils::SizeFontToRectV1(plat::Canvas& canvas, const QString& text, plat::Font& font, int dpi,
                                    const plat::Rect& r)
{
    const int w = r.Right - r.Left, hPx = r.Bottom - r.Top;
    if (w == 0 || hPx == 0 || dpi <= 0)
        return;
    const QString sample = text.isEmpty() ? QStringLiteral("Wy\u017E") : text;
    canvas.font = font;
    const plat::TextMetrics tm = canvas.GetTextMetrics();
    const double h = hPx * 72.0 / dpi;
    const double height = tm.Height > 0 ? tm.Height : 1;
    // Only the ratio of leading to height matters, so metrics taken at the incoming size can be
    // scaled. 40 pixels at 96 dpi give h = 30 points; with height 20 and leading 4 the size is 30
    // - 4 * 1.5 = 24.
    int size = int(plat::RoundHalfEven(h - tm.InternalLeading * (h / height)));
    canvas.font.SetSize(size);
    // The limit of 4 stops only this shrinking; a height that already gave 4 points or less is
    // kept.
    while (canvas.TextWidth(sample) > w && size > 4) {
        --size;
        canvas.font.SetSize(size);
    }
    font.SetSize(size);
}

namespace {

struct TResFont {
    QString name;
    QString resource;
    int id = -1;
};

std::vector<TResFont>& resFonts()
{
    static std::vector<TResFont> fonts;
    return fonts;
}

} // namespace

QStringList TQzFontUtils::ResourceFontNames()
{
    return {QStringLiteral("MATERIALDESIGN"), QStringLiteral("OCRB")};
}

void TQzFontUtils::LoadFontsFromResource()
{
    Q_INIT_RESOURCE(designitems);
    auto& fonts = resFonts();
    // A filled list means loading was already tried, even if it failed; UnloadResFonts must clear
    // it before another try.
    if (!fonts.empty())
        return;
    // Entries start with id -1 before any resource is read, so a font that fails, and those after
    // it, still appear in LoadedFontIds and are skipped on unload.
    for (const QString& name : ResourceFontNames())
        fonts.push_back({name, QStringLiteral(":/fonts/%1").arg(name), -1});
    for (TResFont& f : fonts) {
        QFile file(f.resource);
        if (!file.open(QIODevice::ReadOnly))
            break;
        const QByteArray data = file.readAll();
        if (data.isEmpty())
            break;
        f.id = QFontDatabase::addApplicationFontFromData(data);
        if (f.id < 0)
            break;
    }
}

void TQzFontUtils::UnloadResFonts()
{
    for (const TResFont& f : resFonts())
        if (f.id >= 0)
            QFontDatabase::removeApplicationFont(f.id);
    resFonts().clear();
}

QList<int> TQzFontUtils::LoadedFontIds()
{
    QList<int> ids;
    for (const TResFont& f : resFonts())
        ids << f.id;
    return ids;
}
