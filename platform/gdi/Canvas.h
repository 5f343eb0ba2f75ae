#pragma once
// plat::Canvas: the drawing object every page, label, field and window
// drawing goes through. It keeps the platform's drawing semantics that the
// layout arithmetic relies on, over QPainter:
//  - integer device coordinates; Rectangle, FillRect, FrameRect, Ellipse and
//    RoundRect exclude their right and bottom edges; lines exclude their last
//    pixel; LineTo moves the pen position;
//  - pen (colour, width, style, mix mode incl. XOR/NOT on raster targets;
//    on a printer or PDF the mix modes fall back to plain copying), brush
//    (colour, hatch styles, clear), text background opaque exactly when the
//    brush is solid;
//  - font height in pixels, escapement in tenths of a degree turning text
//    counter-clockwise about its reference point, text alignment flags,
//    extra character spacing, text extents and metrics of the device;
//  - clip rectangles in device coordinates that the world transform does not
//    move; SaveDC/RestoreDC;
//  - bitmaps drawn at size or stretched (nearest pixel) with copy modes,
//    including destination invert; on vector devices (PDF, page printers)
//    embedded losslessly at their own resolution, black-and-white ones as
//    one bit per pixel, never interpolated unless smoothStretch asks;
//
// A canvas is built on any QPaintDevice (QImage, QPrinter, QPdfWriter, a
// widget inside its paintEvent) and opens its painter on the first drawing
// call; End() closes it (needed before reading an image's bytes directly;
// the canvas keeps its pen, brush, font, clip and transform and reopens on
// the next call). Built on an existing QPainter, it draws through it and
// leaves the painter's own state as it found it when destroyed.
#include "platform/gdi/Font.h"
#include "platform/gdi/Graphics.h"

#include <QRegion>
#include <QTransform>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class QImage;
class QPainter;
class QPaintDevice;

namespace plat {

class Bitmap;
class CachedFont;

enum PenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame, psUserStyle, psAlternate };

// Mix modes: how the pen (and shape fills) combine with what is there.
enum PenMode {
    pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
    pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor
};

enum BrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

// Raster operations of Draw, StretchDraw and CopyRect.
enum CopyMode {
    cmSrcCopy, cmSrcInvert, cmSrcAnd, cmSrcPaint, cmSrcErase, cmNotSrcCopy, cmNotSrcErase,
    cmMergePaint, cmDstInvert, cmBlackness, cmWhiteness, cmPatCopy, cmPatInvert
};

struct Pen {
    Color PenColor = clBlack;
    int Width = 1; // pixels; 0 and 1 both draw one pixel
    PenStyle Style = psSolid;
    PenMode Mode = pmCopy;
    bool operator==(const Pen&) const = default;
};

struct Brush {
    Color BrushColor = clWhite;
    BrushStyle Style = bsSolid;
    bool operator==(const Brush&) const = default;
};

// Text alignment flags (SetTextAlign). Horizontal: left (0), right, centre;
// vertical: top (0), bottom, baseline. UpdateCP draws at and advances the
// pen position.
enum TextAlignFlags : unsigned {
    TA_NOUPDATECP = 0, TA_UPDATECP = 1,
    TA_LEFT = 0, TA_RIGHT = 2, TA_CENTER = 6,
    TA_TOP = 0, TA_BOTTOM = 8, TA_BASELINE = 24,
};

// DrawText formats.
enum DrawTextFlags : unsigned {
    DT_TOP = 0, DT_LEFT = 0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4, DT_BOTTOM = 0x8,
    DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20, DT_EXPANDTABS = 0x40, DT_NOCLIP = 0x100,
    DT_CALCRECT = 0x400, DT_NOPREFIX = 0x800, DT_END_ELLIPSIS = 0x8000,
};

struct TextMetrics {
    int Height = 0;          // Ascent + Descent
    int Ascent = 0;
    int Descent = 0;
    int InternalLeading = 0; // Height minus the character (em) height
    int ExternalLeading = 0;
    int AveCharWidth = 0;
    int MaxCharWidth = 0;
};

// Resolution and page geometry of a device, in device pixels.
struct DeviceCaps {
    int LogPixelsX = 96;
    int LogPixelsY = 96;
    int HorzRes = 0;          // printable width
    int VertRes = 0;          // printable height
    int PhysicalWidth = 0;    // whole sheet
    int PhysicalHeight = 0;
    int PhysicalOffsetX = 0;  // unprintable margin left
    int PhysicalOffsetY = 0;  // unprintable margin top
};
DeviceCaps GetDeviceCaps(QPaintDevice* device);

constexpr Color CLR_INVALID = 0xFFFFFFFF;

// Text key of a QImage decoded from a file: "jpeg" marks a photo that a
// vector device (PDF, page printer) may embed as a JPEG again; every other
// image goes there losslessly.
inline constexpr char kSourceFormatKey[] = "qv-source-format";

class Canvas {
public:
    explicit Canvas(QPaintDevice* device);
    explicit Canvas(QPainter* painter);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Drawing tools, read at every drawing call.
    plat::Pen pen;
    plat::Brush brush;
    plat::Font font;
    CopyMode copyMode = cmSrcCopy;
    bool smoothStretch = false; // StretchDraw interpolates instead of picking pixels

    // Device.
    QPaintDevice* Device() const;
    QPainter* Painter(); // the active painter (opened when needed)
    bool IsPainting() const;
    void End();
    int PixelsPerInchX() const;
    int PixelsPerInchY() const;
    DeviceCaps Caps() const;
    // Mix modes and copy modes other than plain copy work on this device.
    bool SupportsRasterOps();
    // A PDF or a page printer: shapes and text stay shapes and text there, so
    // drawing meant for it should not go through a bitmap first.
    bool IsVectorDevice() const;

    // Pen position.
    Point PenPos() const { return m_penPos; }
    void SetPenPos(Point p) { m_penPos = p; }
    void MoveTo(int x, int y) { m_penPos = {x, y}; }
    void LineTo(int x, int y);

    // Shapes: pen outline, brush inside; right/bottom exclusive.
    void Rectangle(int x1, int y1, int x2, int y2);
    void Rectangle(const Rect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    void Ellipse(int x1, int y1, int x2, int y2);
    void Ellipse(const Rect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
    void RoundRect(int x1, int y1, int x2, int y2, int cornerWidth, int cornerHeight);
    void Polygon(std::span<const Point> points);
    void Polyline(std::span<const Point> points); // last point not drawn
    // Arc, chord and pie of the ellipse in (x1, y1, x2, y2), counter-clockwise
    // from the radial through (x3, y3) to the radial through (x4, y4).
    void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    void Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    void Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    // Brush only, plain copy.
    void FillRect(const Rect& r);
    // One-pixel frame drawn with the brush.
    void FrameRect(const Rect& r);
    void InvertRect(const Rect& r);

    // Text. TextOut moves the pen position to the end of the text.
    void TextOut(int x, int y, const QString& text);
    // TextOut(x[i], y, text[i]) for each character in turn, the painter set
    // up once (rows of separately placed digits).
    void TextOutEach(std::span<const int> x, int y, QStringView text);
    // TextOutEach with a solid brush over areas the caller already filled
    // with the brush colour (areas[i] lies under character i): where every
    // cell lies inside its area and no glyph reaches into a later cell, the
    // cells are not filled again (the same pixels, without the fills).
    void TextOutEachOverFilled(std::span<const int> x, int y, QStringView text, std::span<const Rect> areas);
    // Text at (x, y) clipped to r; r filled with the brush first unless the
    // brush is clear.
    void TextRect(const Rect& r, int x, int y, const QString& text);
    // Formatted text in r (DT_ flags); with DT_CALCRECT r gets the size the
    // text needs and nothing is drawn. Returns the text height.
    int DrawText(const QString& text, Rect& r, unsigned format);
    // Unturned extent of the text (escapement does not change it).
    Size TextExtent(const QString& text);
    int TextWidth(const QString& text) { return TextExtent(text).cx; }
    int TextHeight(const QString& text) { return TextExtent(text).cy; }
    TextMetrics GetTextMetrics();
    // Device rectangle that TextOut(x, y, text) covers, escapement included.
    Rect TextBounds(int x, int y, const QString& text);
    unsigned TextAlign() const { return m_textAlign; }
    void SetTextAlign(unsigned flags) { m_textAlign = flags; }
    int TextCharacterExtra() const { return m_charExtra; }
    void SetTextCharacterExtra(int pixels) { m_charExtra = pixels; }
    // Spreads breakExtra pixels over the breakCount blanks of the next text.
    void SetTextJustification(int breakExtra, int breakCount);

    // Clipping. SetClipRect takes device coordinates; IntersectClipRect and
    // ExcludeClipRect logical ones. ClipRect is the clip box in logical
    // coordinates (the whole device when nothing clips).
    void SetClipRect(const Rect& deviceRect);
    void IntersectClipRect(const Rect& r);
    void ExcludeClipRect(const Rect& r);
    void ResetClip();
    bool HasClip() const { return m_clip.has_value(); }
    Rect ClipRect() const;

    // World transform: x' = x*m11 + y*m21 + dx, y' = x*m12 + y*m22 + dy.
    void SetWorldTransform(double m11, double m12, double m21, double m22, double dx, double dy);
    void SetWorldTransform(const QTransform& t);
    void ResetWorldTransform();
    QTransform WorldTransform() const { return m_world; }

    // Saved drawing state (tools, pen position, clip, transform, text
    // settings). RestoreDC(-1) restores the last saved; a positive level
    // restores that one and drops those above it.
    int SaveDC();
    bool RestoreDC(int level = -1);

    // Pixels of image devices; CLR_INVALID outside the device or on devices
    // that cannot be read.
    Color Pixel(int x, int y);
    void SetPixel(int x, int y, Color c);

    // Bitmaps with the current copy mode.
    void Draw(int x, int y, const Bitmap& bitmap);
    void Draw(int x, int y, const QImage& image);
    void StretchDraw(const Rect& r, const Bitmap& bitmap);
    void StretchDraw(const Rect& r, const QImage& image);
    // Copies srcRect of an image-backed canvas (this one included) into dest.
    void CopyRect(const Rect& dest, Canvas& source, const Rect& srcRect);

    // For owners that keep the device in another form (Bitmap): called just
    // before the painter opens; SetDevice swaps the device while closed.
    void SetBeginHook(std::function<void()> hook) { m_beginHook = std::move(hook); }
    void SetDevice(QPaintDevice* device);
    // The image behind the canvas, or nullptr for other devices.
    QImage* Image();
    // The image when drawing lands on its pixels one for one (a 32-bit image
    // that only this canvas paints, with no clip or transform), so that its
    // rows may be written directly between drawing calls; nullptr otherwise.
    QImage* DirectImage();

private:
    struct SavedState;
    bool begin();
    void applyPainterState();
    void applyPen(QPainter& p, bool forShape);
    void applyBrush(QPainter& p);
    void applyMix(QPainter& p, PenMode mode);
    bool penVisible() const { return pen.Style != psClear && pen.Mode != pmNop; }
    int penPixels() const { return pen.Width > 1 ? pen.Width : 1; }
    void lineExclusive(QPainter& p, Point a, Point b);
    void drawImage(const Rect& r, const QImage& image, bool stretch, const QImage* mask);
    void drawOnDevice(QPainter& p, const QRect& target, const QImage& image);
    int freshPainterHints() const;
    QFont qfont();
    QFont qfontForText();
    // The font of the next text call from the thread's font cache; forText
    // adds the character and word spacing. The canvas holds it until its
    // next call for the same kind, so the reference outlives cache drops.
    const CachedFont& cachedFont(bool forText);
    std::shared_ptr<const CachedFont> m_heldFont[2];
    bool drawCharsAsRun(const CachedFont& cf, std::span<const int> xs, int y, QStringView text);

    QPaintDevice* m_device = nullptr;
    QPainter* m_painter = nullptr;
    bool m_ownsPainter = false;
    QTransform m_baseTransform;
    std::optional<QRegion> m_baseClip;
    std::function<void()> m_beginHook;

    Point m_penPos;
    std::optional<QRegion> m_clip; // device coordinates
    QTransform m_world;
    unsigned m_textAlign = TA_LEFT | TA_TOP;
    int m_charExtra = 0;
    int m_breakExtra = 0;
    int m_breakCount = 0;
    std::vector<SavedState> m_saved;
};

} // namespace plat
