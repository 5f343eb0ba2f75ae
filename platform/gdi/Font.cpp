/*
 * Converts between the logical Font and QFont, and measures text free of hinting. ToQFont resolves
 * the face name, builds a hinted base font, then corrects its size and stretch from measured
 * metrics. The unhinted functions run an enlarged copy of the font through that same path and
 * scale the result down. Sizes in points are derived from Height and PixelsPerInch when asked for,
 * so a change to either one changes them.
 */
#include "platform/gdi/Font.h"

#include "platform/rtl/Rtl.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <algorithm>
#include <cmath>

namespace plat {

int Font::Size() const
{
    const int ppi = PixelsPerInch > 0 ? PixelsPerInch : 96;
    // -11 at 96 gives -8.25, rounded to -8, so 8 points; a positive cell height gives a negative
    // size.
    return -MulDiv(Height, 72, ppi);
}

void Font::SetSize(int points)
{
    const int ppi = PixelsPerInch > 0 ? PixelsPerInch : 96;
    Height = -MulDiv(points, ppi, 72);
}

void Font::Assign(const Font& other)
{
    const int ppi = PixelsPerInch;
    *this = other;
    // Must be restored before SetSize, which reads it: 8 points copied from 96 to 600 pixels per
    // inch become a Height of -67.
    PixelsPerInch = ppi;
    if (ppi != other.PixelsPerInch && other.Height < 0)
        SetSize(other.Size());
}

QString ResolveFontFamily(const QString& name)
{
    const QString n = name.trimmed();
    if (n.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0
        || n.compare(QLatin1String("Helvetica"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Sans");
    if (n.compare(QLatin1String("Arial Narrow"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Sans Narrow");
    // No metric twin: the heaviest weight of the sans face stands in (baseFont).
    if (n.compare(QLatin1String("Arial Black"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Sans");
    if (n.compare(QLatin1String("Courier New"), Qt::CaseInsensitive) == 0
        || n.compare(QLatin1String("Courier"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Mono");
    if (n.compare(QLatin1String("Times New Roman"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Serif");
    if (n.isEmpty() || n.compare(QLatin1String("Segoe UI"), Qt::CaseInsensitive) == 0
        || n.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) == 0
        || n.compare(QLatin1String("Tahoma"), Qt::CaseInsensitive) == 0)
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    return n;
}

namespace {

QFont baseFont(const Font& font, int pixelSize)
{
    QFont f(ResolveFontFamily(font.Name));
    f.setPixelSize(std::max(1, pixelSize));
    f.setBold(font.Bold());
    // Comes after setBold, which sets the weight too and would overwrite Black. It tests the
    // original name, since the resolved family is the same as Arial's.
    if (font.Name.trimmed().compare(QLatin1String("Arial Black"), Qt::CaseInsensitive) == 0)
        f.setWeight(QFont::Black);
    f.setItalic(font.Italic());
    f.setUnderline(font.Underline());
    f.setStrikeOut(font.StrikeOut());
    f.setKerning(false); // per-character advances add up as the platform measures them
    f.setHintingPreference(QFont::PreferFullHinting);
    switch (font.Quality) {
    case FontQuality::NonAntialiased: f.setStyleStrategy(QFont::NoAntialias); break;
    case FontQuality::Antialiased: f.setStyleStrategy(QFont::PreferAntialias); break;
    case FontQuality::Default: break;
    }
    return f;
}

} // namespace

QFont ToQFont(const Font& font, QPaintDevice* device)
{
    int pixels = font.Height < 0 ? -font.Height : font.Height;
    // Height 0 means a default of 8 points: 11 pixels at 96 per inch.
    if (pixels == 0)
        pixels = MulDiv(8, font.PixelsPerInch > 0 ? font.PixelsPerInch : 96, 72);
    QFont f = baseFont(font, pixels);
    if (font.Height > 0) {
        // A positive height is the cell (ascent + descent): find the em size
        // that gives that cell.
        const QFontMetricsF fm = device ? QFontMetricsF(f, device) : QFontMetricsF(f);
        const double cell = fm.ascent() + fm.descent();
        if (cell > 0) {
            // Scales by wanted cell over measured cell: Height 16 with a measured cell of 18.4
            // gives 256 / 18.4, so 14 pixels.
            pixels = std::max(1, static_cast<int>(std::lround(pixels * pixels / cell)));
            f.setPixelSize(pixels);
        }
    }
    if (font.Width > 0) {
        // Measured again because the cell correction may have changed the size. The stretch is a
        // percentage: Width 6 over a natural 5 gives 120.
        const QFontMetricsF fm = device ? QFontMetricsF(f, device) : QFontMetricsF(f);
        const double natural = fm.averageCharWidth();
        if (natural > 0) {
            const int stretch = static_cast<int>(std::lround(100.0 * font.Width / natural));
            f.setStretch(std::clamp(stretch, 1, 4000));
        }
    }
    return f;
}

QFont UnhintedReferenceFont(const Font& font, int& fine)
{
    const int ppi = font.PixelsPerInch > 0 ? font.PixelsPerInch : 96;
    // Rounds up to reach at least 1200 pixels per inch: 96 gives 13, so 1248; from 1200 upwards it
    // is 1.
    fine = std::max(1, (1200 + ppi - 1) / ppi);
    Font ref = font;
    // Scaled along with Height so that a zero Height, whose default size comes from this value,
    // grows as well.
    ref.PixelsPerInch = ppi * fine;
    ref.Height = font.Height * fine;
    ref.Width = 0;
    ref.Escapement = ref.Orientation = 0;
    QFont q = ToQFont(ref);
    // Replaces the full hinting baseFont asked for, so advances are not fitted to the pixel grid.
    q.setHintingPreference(QFont::PreferNoHinting);
    return q;
}

double UnhintedTextWidth(const Font& font, const QString& text)
{
    if (text.isEmpty())
        return 0;
    int fine = 1;
    const QFont q = UnhintedReferenceFont(font, fine);
    // The result stays fractional: an advance of 656.5 at fine 13 is 50.5 pixels.
    return QFontMetricsF(q).horizontalAdvance(text) / fine;
}

Font FromQFont(const QFont& qf, int pixelsPerInch)
{
    Font f;
    f.PixelsPerInch = pixelsPerInch > 0 ? pixelsPerInch : 96;
    f.Name = qf.family();
    // pixelSize() is -1 for a font set in points; then 9 points at 96 give -12. Either way the
    // height is negative, a character height.
    if (qf.pixelSize() > 0)
        f.Height = -qf.pixelSize();
    else
        f.Height = -static_cast<int>(std::lround(qf.pointSizeF() * f.PixelsPerInch / 72.0));
    f.Style = (qf.bold() ? fsBold : 0u) | (qf.italic() ? fsItalic : 0u) | (qf.underline() ? fsUnderline : 0u)
        | (qf.strikeOut() ? fsStrikeOut : 0u);
    return f;
}

} // namespace plat
