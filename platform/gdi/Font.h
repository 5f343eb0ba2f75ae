#pragma once
// Logical font as the drawing code describes it: face name, height in device
// pixels (negative: character height, positive: cell height), styles and
// escapement in tenths of a degree. Size in points follows from the height
// and the pixels per inch of the device the font belongs to.
#include "platform/gdi/Graphics.h"

#include <QFont>
#include <QString>

class QPaintDevice;

namespace plat {

enum FontStyle : unsigned {
    fsBold = 1,
    fsItalic = 2,
    fsUnderline = 4,
    fsStrikeOut = 8,
};
using FontStyles = unsigned; // set of FontStyle bits

enum class FontQuality { Default, NonAntialiased, Antialiased };

struct Font {
    QString Name = QStringLiteral("Arial");
    int Height = -11; // pixels; -11 at 96 dpi is 8 pt
    int Width = 0;    // average character width in pixels; 0 keeps the face's own
    FontStyles Style = 0;
    Color FontColor = clWindowText;
    int Escapement = 0;   // tenths of a degree, counter-clockwise
    int Orientation = 0;  // kept for callers; text turns by Escapement
    int Charset = 1;      // ignored: all text is Unicode
    FontQuality Quality = FontQuality::Default;
    int PixelsPerInch = 96;

    // Points, from the height: -Height * 72 / PixelsPerInch, rounded.
    int Size() const;
    void SetSize(int points);
    bool Bold() const { return Style & fsBold; }
    bool Italic() const { return Style & fsItalic; }
    bool Underline() const { return Style & fsUnderline; }
    bool StrikeOut() const { return Style & fsStrikeOut; }
    // Copies face, size in points and styles from another font, keeping this
    // font's PixelsPerInch (a screen font given to a printer canvas keeps its
    // size in points, as the platform's font assignment does).
    void Assign(const Font& other);
    bool operator==(const Font&) const = default;
};

// The family the system uses for a face name: "Arial", "Arial Narrow",
// "Courier New" and "Times New Roman" map to the metric-compatible
// Liberation fonts; "Segoe UI" and "MS Sans Serif" to the UI font.
QString ResolveFontFamily(const QString& name);

// QFont for drawing on a device: pixel size from Height (cell heights are
// converted to character heights with the face's own metrics), styles,
// hinting, and a horizontal stretch when Width is set.
QFont ToQFont(const Font& font, QPaintDevice* device = nullptr);

// The font unhinted at a fine resolution, `fine` times its own: advances
// measured in it, divided by `fine`, are what a device of any resolution
// draws, scaled. A screen's hinted width can be a pixel a character narrower.
QFont UnhintedReferenceFont(const Font& font, int& fine);

// The text's advance in the font's own pixels, measured unhinted.
double UnhintedTextWidth(const Font& font, const QString& text);

// Font description from a QFont at the given pixels per inch.
Font FromQFont(const QFont& font, int pixelsPerInch);

} // namespace plat
