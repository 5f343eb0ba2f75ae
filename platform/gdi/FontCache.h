#pragma once
// Fonts of the canvas text calls, built once and kept: the QFont, its
// metrics and, for text that needs no shaping, per-character glyphs and
// advances. Creating a QFont and QFontMetrics and shaping the text on every
// call costs more than drawing a label's bars; labels measure and draw the
// same few fonts over and over.
//
// Text that needs shaping is measured by Qt and drawn from the glyph runs
// Qt's layout gives it, both kept for texts that come again (a label's
// "Office" on every label).
//
// Text made only of characters whose glyphs no layout feature of the font
// touches (Latin-1 letters, digits and punctuation in most fonts; see
// OpenTypeLayout.h) is measured by adding cached advances and drawn as one
// glyph run: the same widths and pixels as shaping gives. Where each glyph
// of such a run lands apart from the others on one plain colour of a 32-bit
// image (captions in their cells), the pixels the painter gave that glyph
// on that colour are remembered and copied in. Anything else
// (other scripts, combining marks, ligatures the font defines, letter or
// word spacing) goes through Qt's text layout as before.
//
// Each thread has its own cache (font engines are not shared between
// threads); entries are dropped when the font database changes.
#include "platform/gdi/Font.h"

#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QRawFont>
#include <QStringView>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

class QImage;
class QPainter;
class QPaintDevice;

namespace plat {

class CachedFont {
public:
    // The font as ToQFont gives it for the device, with letter and word
    // spacing set.
    const QFont& QtFont() const { return m_font; }
    // Metrics of QtFont on the device.
    const QFontMetrics& Metrics() const { return m_metrics; }
    int Ascent() const { return m_ascent; }
    int Descent() const { return m_descent; }
    int Leading() const { return m_leading; }
    int AverageCharWidth() const { return m_averageWidth; }
    int MaxCharWidth() const { return m_maxWidth; }

    // Advance width of text: QFontMetrics::horizontalAdvance.
    int Width(QStringView text) const;
    // Draws text with the painter's pen, the baseline starting at origin:
    // QPainter::drawText with this font.
    void Draw(QPainter& painter, QPoint origin, QStringView text) const;

    // Whether text is measured (and, where the painter allows, drawn) from
    // cached glyphs rather than shaped.
    bool IsSimple(QStringView text) const;

    // One glyph run for characters each placed with its own origin (baseline
    // start, painter coordinates): what Draw would give for each character
    // in turn. False, drawing nothing, where the glyph path does not apply.
    bool DrawChars(QPainter& painter, std::span<const QPoint> origins, QStringView chars) const;
    // Draw for a painter freshly opened on img (32-bit RGB) with no clip or
    // transform, pen colour pen and render hints hints, where every glyph
    // lands alone on one plain colour: the remembered pixels are written
    // straight into the rows, no painter needed. False, drawing nothing,
    // where that does not apply.
    bool DrawOnImage(QImage& img, QPoint origin, QStringView text, uint32_t pen, int hints) const;

    // Pixels a simple character's glyph may touch, relative to its origin
    // (empty for blank glyphs); only for characters IsSimple accepts.
    QRect InkBounds(QChar ch) const;

    CachedFont(const QFont& font, QPaintDevice* device, bool spaced);
    CachedFont(const CachedFont&) = delete;
    CachedFont& operator=(const CachedFont&) = delete;

private:
    static constexpr int kFirst = 0x20, kCount = 0x100 - kFirst;
    enum : uint8_t { Unknown, Simple, Shaped };
    bool prepare(QStringView text) const;
    void loadGlyphs() const;
    // Glyphs i at origins[i] (painter coordinates) written from remembered
    // pixels when each lands alone on a plain background; false, drawing
    // nothing, when any does not.
    bool drawComposited(QPainter& painter, const quint32* glyphs, const QPoint* origins, QStringView chars) const;
    // The same into img's rows, origins moved by shift.
    bool compositeInto(QImage& img, QPoint shift, uint32_t pen, int hints, const quint32* glyphs,
                       const QPoint* origins, QStringView chars) const;

    // The pixels the painter may change when it draws a glyph alone,
    // relative to the glyph's origin (empty: none); not usable when that
    // could not be settled.
    struct GlyphBox {
        bool usable = false;
        QRect box;
    };
    const GlyphBox& touchedBox(uint32_t glyph, int hints, QChar ch) const;
    // Those pixels after the glyph was drawn in pen over background.
    struct CompositeKey {
        uint32_t glyph;
        uint32_t pen, background;
        int hints;
        bool operator==(const CompositeKey&) const = default;
    };
    struct CompositeKeyHash {
        size_t operator()(const CompositeKey& k) const
        {
            return (size_t(k.glyph) * 1000003u ^ k.pen) * 1000003u ^ (size_t(k.background) << 1) ^ size_t(k.hints);
        }
    };
    const std::vector<uint32_t>& composite(const CompositeKey& key, const QRect& box) const;
    // The glyph drawn alone in pen over background into the area (relative
    // to its origin).
    QImage renderAlone(uint32_t glyph, int hints, uint32_t pen, uint32_t background, const QRect& area) const;

    QFont m_font;
    QFontMetrics m_metrics;
    int m_ascent = 0, m_descent = 0, m_leading = 0, m_averageWidth = 0, m_maxWidth = 0;
    bool m_spaced = false;     // letter or word spacing: always shaped
    bool m_decorated = false;  // underline or strike-out: drawn by Qt
    QFont m_deviceFont;        // m_font at the device's resolution
    // Filled on first use of the glyph path.
    mutable bool m_loaded = false;
    mutable bool m_drawable = false; // the raw font is the engine drawText uses on images
    mutable QRawFont m_raw;
    mutable std::array<uint8_t, kCount> m_state{};
    mutable std::array<uint32_t, kCount> m_glyph{};
    mutable std::array<int32_t, kCount> m_advance{}; // 26.6 fixed point
    mutable std::array<QRect, kCount> m_ink{};
    mutable std::array<bool, kCount> m_inkKnown{};
    mutable QGlyphRun m_run;
    mutable std::unordered_map<uint64_t, GlyphBox> m_touched; // by glyph and hints
    mutable std::unordered_map<CompositeKey, std::vector<uint32_t>, CompositeKeyHash> m_composites;
    mutable size_t m_compositePixels = 0;
    // Texts that need shaping, measured or drawn again: their width, and the
    // glyph runs Qt's layout gives them (empty where drawText is left to Qt).
    struct ShapedRuns {
        bool usable = false;
        double ascent = 0;
        QList<QGlyphRun> runs;
    };
    const ShapedRuns& shaped(QStringView text) const;
    mutable QHash<QString, int> m_shapedWidths;
    mutable QHash<QString, ShapedRuns> m_shapedRuns;
};

// A cached font kept alive for as long as the handle lives, whatever the
// cache drops meanwhile. Used on the thread that got it (the font's engines
// and remembered glyphs belong to that thread). Converting it to a
// reference borrows from the cache: valid until the cache next drops
// entries (a later call on the thread), so only for the expression at hand.
class CachedFontHandle {
public:
    CachedFontHandle() = default;
    explicit CachedFontHandle(std::shared_ptr<const CachedFont> font) : m_font(std::move(font)) {}
    const CachedFont* operator->() const { return m_font.get(); }
    const CachedFont& operator*() const { return *m_font; }
    operator const CachedFont&() const { return *m_font; }
    explicit operator bool() const { return bool(m_font); }
    const std::shared_ptr<const CachedFont>& Shared() const { return m_font; }

private:
    std::shared_ptr<const CachedFont> m_font;
};

// The cached font for drawing font on device (null: the screen) with the
// canvas's extra character spacing and word spacing.
CachedFontHandle CachedFontFor(const Font& font, QPaintDevice* device, int charExtra = 0, double wordSpacing = 0);

// The glyph path (cached advances, glyph runs, remembered pixels) can be
// turned off: QV_FAST_TEXT=0 in the environment at start, or this call.
// Then every measurement and drawing goes through Qt's text layout.
bool FastTextEnabled();
void SetFastTextEnabled(bool enabled);

// Entries of the calling thread's cache (for tests) and dropping them.
int FontCacheSize();
void ClearFontCache();
// Changes whenever cached fonts may have become stale (font database
// changed): callers keeping answers derived from font metrics compare it.
unsigned FontCacheGeneration();

} // namespace plat
