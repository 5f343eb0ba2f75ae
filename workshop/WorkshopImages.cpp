/*
 * Paints small icons in code and hands them out by image index and action name. WorkshopImage
 * looks in its cache and on a miss calls draw, which paints some fixed indexes itself, then lets
 * byName try the name, and at last puts the name's initials on a tile. byName goes through shapes,
 * alignment glyphs and code symbols before a table whose kind number selects a case. The helpers
 * paint on the painter they are given and leave their pen, brush or font set, so the order of
 * calls within a picture matters. Calls belong on the GUI thread, as QPixmap work does.
 */
#include "workshop/WorkshopImages.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRegularExpression>

#include <cmath>

namespace workshop {

namespace {

// The drawings' coordinates are written out for a square of 32. Changing S alone would resize the
// canvas and the box that centres text, but not the shapes.
constexpr int S = 32;
const QColor kInk(40, 60, 90);
const QColor kAccent(20, 120, 200);
const QColor kFill(170, 210, 240);

// Corners lie evenly on a circle. As y grows downwards, the default turn puts the first corner at
// the top and the others follow clockwise: with 6 sides and r 12 the first is (16, 4) and the
// fourth (16, 28).
QPolygonF regular(int sides, double r, double cx = 16, double cy = 16, double turn = -M_PI / 2)
{
    QPolygonF p;
    for (int i = 0; i < sides; ++i)
        p << QPointF(cx + r * std::cos(turn + 2 * M_PI * i / sides), cy + r * std::sin(turn + 2 * M_PI * i / sides));
    return p;
}

void bars(QPainter& p, const QRectF& r)
{
    // Bars and gaps alternate through this list. Its length is even, so an entry keeps its colour
    // when the list repeats.
    static const int widths[] = {2, 1, 1, 3, 1, 2, 1, 1, 2, 1, 3, 1};
    double x = r.left();
    bool black = true;
    // Only a bar's left edge is tested, so the last one may pass r. From 4 to 28, the twelve
    // widths take 19 * 1.2 = 22.8, and the next black bar runs from 26.8 to 29.2, still within the
    // picture.
    for (int i = 0; x < r.right(); ++i) {
        const double w = widths[i % 12] * 1.2;
        if (black)
            p.fillRect(QRectF(x, r.top(), w, r.height()), kInk);
        x += w;
        black = !black;
    }
}

// Fills a fixed pattern of 7 by 7 cells, the same at each call. The cell size comes from the width
// alone, so r must be square.
void matrix(QPainter& p, const QRectF& r, bool qr)
{
    const int n = 7;
    const double c = r.width() / n;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (((x * 7 + y * 3 + x * y) % 3) == 0 || (!qr && (x == 0 || y == n - 1)))
                p.fillRect(QRectF(r.left() + x * c, r.top() + y * c, c, c), kInk);
    // Painted over the pattern in three corners: a dark square of 3 cells, a white one of 2 inside
    // it and a dark cell in the middle, which leaves a ring half a cell thick.
    if (qr)
        for (QPointF o : {r.topLeft(), QPointF(r.right() - 3 * c, r.top()), QPointF(r.left(), r.bottom() - 3 * c)}) {
            p.fillRect(QRectF(o, QSizeF(3 * c, 3 * c)), kInk);
            p.fillRect(QRectF(o + QPointF(c / 2, c / 2), QSizeF(2 * c, 2 * c)), Qt::white);
            p.fillRect(QRectF(o + QPointF(c, c), QSizeF(c, c)), kInk);
        }
}

// Centres the text on the whole picture, whatever is drawn around it. The font and a one pixel pen
// in colour c stay set afterwards. Where the named font is missing Qt takes another, so widths may
// vary.
void letters(QPainter& p, const QString& text, const QColor& c = kInk, int px = 15, bool bold = true)
{
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(px);
    f.setBold(bold);
    p.setFont(f);
    p.setPen(c);
    p.drawText(QRect(0, 0, S, S), Qt::AlignCenter, text);
}

void arrow(QPainter& p, QPointF from, QPointF to)
{
    p.setPen(QPen(kAccent, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
    // The unit vector along the line; from and to must differ, or this divides by zero.
    const QPointF d = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
    const QPointF n(-d.y(), d.x());
    p.setBrush(kAccent);
    p.setPen(Qt::NoPen);
    // The head reaches 2 beyond the end and 6 back. From (12, 16) to (26, 16) the tip is at (28,
    // 16) and the other corners at (20, 21) and (20, 11).
    p.drawPolygon(QPolygonF({to + d * 2, to - d * 6 + n * 5, to - d * 6 - n * 5}));
}

// Lines of a text block with the given alignment (0 left, 1 right, 2 centre).
void textLines(QPainter& p, int align)
{
    const int widths[] = {22, 14, 20, 12};
    for (int i = 0; i < 4; ++i) {
        const int w = widths[i];
        // The block spans 5 to 27. A line of 14 starts at 5 when left aligned, at 27 - 14 = 13
        // when right aligned and at 16 - 7 = 9 when centred.
        const int x = align == 0 ? 5 : align == 1 ? 27 - w : 16 - w / 2;
        p.fillRect(QRect(x, 7 + i * 5, w, 2), kInk);
    }
}

// Tags 0 to 5 align items with each other, 6 to 11 do the same six against the label, shown by a
// frame. Tag 8 is thus the top case with a frame, as 8 % 6 is 2.
void alignGlyph(QPainter& p, int tag)
{
    p.setPen(QPen(kAccent, 1.5));
    const bool label = tag >= 6;
    if (label)
        p.drawRect(QRectF(2.5, 2.5, 27, 27));
    const int t = tag % 6; // left, right, top, bottom, vertical centre, horizontal centre
    const QColor fill = kFill;
    p.setPen(QPen(kInk, 1));
    p.setBrush(fill);
    // With the frame drawn, the edge cases move one pixel inwards; the two centre cases don't use
    // it.
    const int edge = label ? 5 : 4;
    switch (t) {
    case 0: p.drawRect(edge, 7, 16, 6); p.drawRect(edge, 18, 10, 6); p.fillRect(edge - 2, 4, 2, 24, kAccent); break;
    // With edge 4 the boxes start at 7 and 13, both end at 23, and the accent bar stands at 24.
    // The bottom case does the same with x and y swapped.
    case 1: p.drawRect(27 - edge - 16, 7, 16, 6); p.drawRect(27 - edge - 10, 18, 10, 6);
        p.fillRect(28 - edge, 4, 2, 24, kAccent); break;
    case 2: p.drawRect(7, edge, 6, 16); p.drawRect(18, edge, 6, 10); p.fillRect(4, edge - 2, 24, 2, kAccent); break;
    case 3: p.drawRect(7, 27 - edge - 16, 6, 16); p.drawRect(18, 27 - edge - 10, 6, 10);
        p.fillRect(4, 28 - edge, 24, 2, kAccent); break;
    case 4: p.drawRect(7, 8, 6, 16); p.drawRect(18, 11, 6, 10); p.fillRect(4, 15, 24, 2, kAccent); break;
    default: p.drawRect(8, 7, 16, 6); p.drawRect(11, 18, 10, 6); p.fillRect(15, 4, 2, 24, kAccent); break;
    }
}

// The kind is the position of the action's name in the shapes list of byName, so cases and list
// must change together. Kind 10, like any unknown number, lands in default.
void shape(QPainter& p, int kind)
{
    p.setPen(QPen(kInk, 2));
    p.setBrush(kFill);
    switch (kind) {
    case 0: p.drawRect(QRectF(5, 8, 22, 16)); break;
    case 1: p.drawEllipse(QRectF(4, 8, 24, 16)); break;
    case 2: p.drawPolygon(QPolygonF({QPointF(16, 5), QPointF(28, 27), QPointF(4, 27)})); break;
    case 3: p.drawPolygon(regular(6, 12)); break;
    case 4: p.drawLine(QPointF(5, 27), QPointF(27, 5)); break;
    case 5: p.fillRect(QRectF(3, 14, 26, 4), kInk); break;
    case 6:
        p.drawPolygon(QPolygonF({QPointF(4, 12), QPointF(18, 12), QPointF(18, 6), QPointF(28, 16), QPointF(18, 26),
                                 QPointF(18, 20), QPointF(4, 20)}));
        break;
    case 7: {
        QPolygonF star;
        for (int i = 0; i < 10; ++i) {
            // Ten corners, 36 degrees apart, alternate between radius 13 and 5.5, starting with a
            // point at (16, 3).
            const double r = i % 2 ? 5.5 : 13, a = -M_PI / 2 + M_PI * i / 5;
            star << QPointF(16 + r * std::cos(a), 16 + r * std::sin(a));
        }
        p.drawPolygon(star);
        break;
    }
    case 8:
        p.drawRect(QRectF(4, 6, 24, 20));
        p.drawLine(QPointF(12, 6), QPointF(12, 26));
        p.drawLine(QPointF(20, 6), QPointF(20, 26));
        p.drawLine(QPointF(4, 16), QPointF(28, 16));
        break;
    case 9:
        p.setBrush(QColor(250, 200, 30));
        p.drawPolygon(QPolygonF({QPointF(16, 3), QPointF(30, 28), QPointF(2, 28)}));
        p.setBrush(kInk);
        p.drawPolygon(QPolygonF({QPointF(17, 9), QPointF(12, 19), QPointF(16, 19), QPointF(14, 26), QPointF(20, 16),
                                 QPointF(16, 16)}));
        break;
    default:
        p.drawLine(QPointF(16, 4), QPointF(16, 14));
        // Three lines narrowing downwards: 20 wide at y 14, 12 at y 19 and 4 at y 24.
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(6 + i * 4, 14 + i * 5), QPointF(26 - i * 4, 14 + i * 5));
        break;
    }
}

void padlock(QPainter& p, bool locked)
{
    p.setPen(QPen(kInk, 2.5));
    p.setBrush(Qt::NoBrush);
    // Qt measures arcs in sixteenths of a degree, anticlockwise from three o'clock. 180 draws the
    // full upper half; 150 stops 30 degrees short on the left, so the shackle looks open.
    p.drawArc(QRectF(9, 4, 14, 16), 0, locked ? 180 * 16 : 150 * 16);
    p.setBrush(locked ? QColor(230, 170, 30) : kFill);
    p.setPen(QPen(kInk, 1.5));
    p.drawRoundedRect(QRectF(6, 14, 20, 14), 2, 2);
}

void toggle(QPainter& p, bool on)
{
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(5, 5, 22, 22), 3, 3);
    if (on) {
        p.setPen(QPen(QColor(0, 140, 40), 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(9, 16), QPointF(14, 21), QPointF(23, 10)}));
    }
}

// A picture by the action's name; false when the name names no kind.
bool byName(QPainter& p, const QString& n)
{
    // The order is the contract with shape(): the position found is passed on as its kind. The
    // loop's 11 has to follow the length of this list.
    static const char* const shapes[] = {"actRectangle", "actEllipse", "actTriangle", "actPolygon", "actLine",
                                         "actDivider", "actArrow", "actStar", "actGrid", "actThunderbolt",
                                         "actGround"};
    for (int k = 0; k < 11; ++k)
        if (n == QLatin1String(shapes[k])) {
            shape(p, k);
            return true;
        }
    // Positions become alignGlyph tags: the six item alignments first, then the label ones in the
    // same order of sides. The loop's 12 goes with the list.
    static const char* const align[] = {"actAlignLeftEdges", "actAlignRightEdges", "actAlignTopEdges",
                                        "actAlignBottomEdges", "actAlignVertCentre", "actAlignHorzCentre",
                                        "actLabelLeft", "actLabelRight", "actLabelTop", "actLabelBottom",
                                        "actLabelVertCentre", "actLabelHorzCentre"};
    for (int k = 0; k < 12; ++k)
        if (n == QLatin1String(align[k])) {
            alignGlyph(p, k);
            return true;
        }
    // Tested before the prefixes below, or a name such as actBarQRCode would match actBar and get
    // plain bars.
    if (n.contains(QLatin1String("QRCode")) || n.contains(QLatin1String("Datamatrix"))) {
        matrix(p, QRectF(5, 5, 22, 22), n.contains(QLatin1String("QR")));
        return true;
    }
    if (n.startsWith(QLatin1String("actBar")) || n.startsWith(QLatin1String("actEAN")) || n == QLatin1String("actAddBarCode")) {
        bars(p, QRectF(4, 6, 24, 20));
        return true;
    }
    // Several names may share a kind and so a picture, as actAddImage and actAddLogo do with 32. A
    // kind that has no case in the switch, such as 54, gets the "#" of default.
    const struct {
        const char* name;
        int kind;
    } table[] = {{"actAlignLeft", 100}, {"actAlignRight", 101}, {"actAlignCentre", 102}, {"actZoomIn", 1},
                 {"actZoomOut", 2}, {"actPrevPage", 3}, {"actNextPage", 4}, {"actFirstPage", 5},
                 {"actLastPage", 6}, {"actPagePageLeft", 7}, {"actPagePageRight", 8}, {"actBold", 9},
                 {"actItalic", 10}, {"actUnderline", 11}, {"actStrikeOut", 12}, {"actBringToFront", 13},
                 {"actSendToBack", 14}, {"actBringForward", 15}, {"actSendBackward", 16}, {"actDeleteItems", 17},
                 {"actAddDataField", 18}, {"actDrawFixedText", 19}, {"actAddFixedText_Deprecated", 19},
                 {"actFontSizeInc", 20}, {"actFontSizeDec", 21}, {"actSave", 22}, {"actPrint", 23},
                 {"actHelp", 24}, {"actClose", 25}, {"actDataEntry", 26}, {"actAddBuild", 27},
                 {"actSequence", 28}, {"actRepeatText", 29}, {"actImportCSV", 30}, {"actImportXLSX", 31},
                 {"actAddImage", 32}, {"actAddLogo", 32}, {"actArrangeHorz", 33}, {"actArrangeVert", 34},
                 {"actEditCopy", 35}, {"actEditPaste", 36}, {"actFitToWindow", 37}, {"actFitToWidth", 38},
                 {"actFitToLabel", 39}, {"actSymbol", 40}, {"actESymbol", 41}, {"actAddWarningSymbol", 41},
                 {"actTextToBarcode", 42}, {"actResetToText", 43}, {"actFontColour", 44},
                 {"actBrushColour", 45}, {"actFontBackgroundColour", 45}, {"actPenColour", 46},
                 {"actLayoutTop", 47}, {"actLayoutMiddle", 48}, {"actLayoutBottom", 49},
                 {"actBarCodeLeft", 100}, {"actBarCodeCentre", 102}, {"actBarCodeRight", 101},
                 {"actRotate_0", 50}, {"actRotate90", 51}, {"actRotate180", 52}, {"actRotate270", 53},
                 {"actGoto", 54}, {"actFindText", 1}};
    int kind = -1;
    for (const auto& t : table)
        if (n == QLatin1String(t.name))
            kind = t.kind;
    // Nothing has been painted when false is returned, so draw can still start its tile on an
    // empty canvas.
    if (kind < 0)
        return false;
    // The cases that draw frames without setting a pen, such as 18, 33, 34 and 37 to 39, rely on
    // this pen and the empty brush.
    p.setPen(QPen(kInk, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    switch (kind) {
    case 100: textLines(p, 0); break;
    case 101: textLines(p, 1); break;
    case 102: textLines(p, 2); break;
    case 1: case 2:
        p.drawEllipse(QRectF(5, 5, 16, 16));
        p.drawLine(QPointF(19, 19), QPointF(27, 27));
        p.drawLine(QPointF(9, 13), QPointF(17, 13));
        // Both zoom pictures share the lens and the level stroke; the upright one turns the minus
        // into a plus.
        if (kind == 1)
            p.drawLine(QPointF(13, 9), QPointF(13, 17));
        break;
    case 3: letters(p, QStringLiteral("\u2039"), kAccent, 26); break;
    case 4: letters(p, QStringLiteral("\u203A"), kAccent, 26); break;
    case 5: letters(p, QStringLiteral("|\u2039"), kAccent, 22); break;
    case 6: letters(p, QStringLiteral("\u203A|"), kAccent, 22); break;
    case 7: letters(p, QStringLiteral("\u00AB"), kAccent, 24); break;
    case 8: letters(p, QStringLiteral("\u00BB"), kAccent, 24); break;
    case 9: letters(p, QStringLiteral("B"), kInk, 20); break;
    case 10: {
        // Sets its own font because letters() has no italic and uses another face.
        QFont f(QStringLiteral("Liberation Serif"));
        f.setPixelSize(22);
        f.setItalic(true);
        p.setFont(f);
        p.setPen(kInk);
        p.drawText(QRect(0, 0, S, S), Qt::AlignCenter, QStringLiteral("I"));
        break;
    }
    case 11: letters(p, QStringLiteral("U"), kInk, 18); p.fillRect(QRect(9, 26, 14, 2), kInk); break;
    case 12: letters(p, QStringLiteral("S"), kInk, 18); p.fillRect(QRect(7, 15, 18, 2), kAccent); break;
    case 13: case 14: case 15: case 16: {
        // The second square overlaps the first, so the blue fill goes to the second for the front
        // kinds (13, 15) and to the first for the back ones.
        const bool front = kind == 13 || kind == 15;
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(front ? QColor(220, 220, 220) : kFill);
        p.drawRect(QRectF(4, 4, 15, 15));
        p.setBrush(front ? kFill : QColor(220, 220, 220));
        p.drawRect(QRectF(13, 13, 15, 15));
        break;
    }
    case 17:
        p.setPen(QPen(QColor(200, 30, 30), 3.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8, 8), QPointF(24, 24));
        p.drawLine(QPointF(24, 8), QPointF(8, 24));
        break;
    case 18: p.drawRect(QRectF(3, 8, 26, 16)); letters(p, QStringLiteral("ab"), kAccent, 13); break;
    case 19: letters(p, QStringLiteral("T"), kInk, 24); break;
    case 20: letters(p, QStringLiteral("A\u25B2"), kInk, 14); break;
    case 21: letters(p, QStringLiteral("A\u25BC"), kInk, 14); break;
    case 22:
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(kFill);
        p.drawRect(QRectF(5, 5, 22, 22));
        p.fillRect(QRectF(10, 5, 12, 8), Qt::white);
        p.fillRect(QRectF(9, 18, 14, 9), kInk);
        break;
    case 23:
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(kFill);
        p.drawRect(QRectF(4, 12, 24, 11));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 4, 14, 8));
        p.drawRect(QRectF(9, 19, 14, 9));
        break;
    case 24: letters(p, QStringLiteral("?"), kAccent, 24); break;
    case 25: letters(p, QStringLiteral("\u2715"), kInk, 20); break;
    case 26:
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4, 5, 24, 22));
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(8, 10 + i * 4.5), QPointF(24, 10 + i * 4.5));
        break;
    case 27: letters(p, QStringLiteral("+"), kAccent, 26); break;
    case 28: letters(p, QStringLiteral("123"), kInk, 12); break;
    case 29: letters(p, QStringLiteral("AAA"), kInk, 11); break;
    case 30: letters(p, QStringLiteral("CSV"), QColor(0, 120, 60), 11); break;
    case 31:
        p.setPen(QPen(QColor(0, 120, 60), 1.5));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4, 5, 24, 22));
        p.drawLine(QPointF(4, 12), QPointF(28, 12));
        p.drawLine(QPointF(4, 19), QPointF(28, 19));
        p.drawLine(QPointF(13, 5), QPointF(13, 27));
        break;
    case 32:
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(QColor(200, 230, 250));
        p.drawRect(QRectF(4, 6, 24, 20));
        p.setBrush(QColor(60, 160, 80));
        p.drawPolygon(QPolygonF({QPointF(6, 24), QPointF(14, 13), QPointF(20, 20), QPointF(23, 17), QPointF(27, 24)}));
        break;
    case 33: for (int i = 0; i < 3; ++i) p.drawRect(QRectF(3 + i * 9.5, 10, 7, 12)); break;
    case 34: for (int i = 0; i < 3; ++i) p.drawRect(QRectF(9, 3 + i * 9.5, 14, 7)); break;
    case 35: case 36:
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(5, 4, 14, 18));
        p.setBrush(kind == 35 ? Qt::white : kFill);
        p.drawRect(QRectF(12, 10, 14, 18));
        break;
    // The frame has to come before arrow(), which leaves no pen and an accent brush: drawn later
    // it would be a filled block covering the arrow.
    case 37: p.drawRect(QRectF(6, 6, 20, 20)); arrow(p, QPointF(16, 16), QPointF(24, 24)); break;
    case 38: p.drawRect(QRectF(4, 9, 24, 14)); arrow(p, QPointF(12, 16), QPointF(26, 16)); break;
    case 39: p.drawRoundedRect(QRectF(5, 9, 22, 14), 3, 3); letters(p, QStringLiteral("L"), kAccent, 12); break;
    case 40: letters(p, QStringLiteral("\u2605"), kAccent, 22); break;
    case 41: shape(p, 9); break;
    // The leading spaces push the T to the right, clear of the bars, since letters() centres the
    // whole string.
    case 42: bars(p, QRectF(4, 4, 14, 14)); letters(p, QStringLiteral("   T"), kAccent, 14); break;
    case 43: letters(p, QStringLiteral("T"), kAccent, 22); break;
    case 44: letters(p, QStringLiteral("A"), kInk, 20); p.fillRect(QRect(6, 25, 20, 4), QColor(200, 30, 30)); break;
    case 45:
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(QColor(250, 210, 60));
        p.drawRect(QRectF(5, 6, 22, 20));
        break;
    case 46:
        p.setPen(QPen(QColor(200, 30, 30), 3));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(6, 6, 20, 20));
        break;
    case 47: case 48: case 49: {
        p.setPen(QPen(kInk, 1));
        p.drawRect(QRectF(4.5, 4.5, 23, 23));
        // The two lines together are 6 high, so 13 centres them: they cover 13 to 19 around the
        // middle at 16. The other two keep them near the top or bottom of the frame.
        const int y = kind == 47 ? 7 : kind == 48 ? 13 : 19;
        p.fillRect(QRect(8, y, 16, 2), kInk);
        p.fillRect(QRect(8, y + 4, 12, 2), kInk);
        break;
    }
    case 50: case 51: case 52: case 53:
        // Kind 52 gives (52 - 50) * 90 = 180. The arc then uses the thin pen letters() left and
        // runs 270 degrees from 45, leaving a quarter open on the right.
        letters(p, QString::number((kind - 50) * 90), kInk, 11);
        p.drawArc(QRectF(3, 3, 26, 26), 45 * 16, 270 * 16);
        break;
    default: letters(p, QStringLiteral("#"), kInk, 20); break;
    }
    return true;
}

QPixmap draw(int index, const QString& name)
{
    QPixmap pm(S, S);
    // A new pixmap's content is undefined, so it must be filled before anything is painted.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (index) {
    case imgToggleOff: toggle(p, false); return pm;
    case imgToggleOn: toggle(p, true); return pm;
    case imgLocked: padlock(p, true); return pm;
    case imgUnlocked: padlock(p, false); return pm;
    case imgSlashZero: case imgSlashZero + 1:
        // The base index gives the plain picture, the one after it the same in the accent colour.
        letters(p, QStringLiteral("0"), index == imgSlashZero ? kInk : kAccent, 22);
        p.setPen(QPen(index == imgSlashZero ? kInk : kAccent, 2));
        p.drawLine(QPointF(10, 25), QPointF(22, 7));
        return pm;
    case imgUnderline6: case imgUnderline6 + 1: case imgUnderline8: case imgUnderline8 + 1: case imgUnderline9:
    case imgUnderline9 + 1: {
        // Odd distances from imgUnderline6 are the accented pictures. This needs the bases for 8
        // and 9 to lie an even distance from it, and the digit below needs the three bases in
        // rising order.
        const bool on = (index - imgUnderline6) % 2 == 1;
        const int digit = index < imgUnderline8 ? 6 : index < imgUnderline9 ? 8 : 9;
        letters(p, QString::number(digit), on ? kAccent : kInk, 20);
        p.fillRect(QRect(10, 26, 12, 3), on ? kAccent : kInk);
        return pm;
    }
    default: break;
    }
    if (!name.isEmpty() && byName(p, name))
        return pm;
    // Any other action: its initials on a tile.
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(235, 240, 248));
    p.drawRoundedRect(QRectF(2.5, 2.5, 27, 27), 5, 5);
    QString initials;
    // Drops the first three letters and splits before each capital: "actEditCut" becomes "Edit"
    // and "Cut", giving "EC". Skipping empty parts is what makes at(0) valid; a name of three
    // letters or fewer leaves the tile blank.
    for (const QString& w : name.mid(3).split(QRegularExpression(QStringLiteral("(?=[A-Z])")), Qt::SkipEmptyParts))
        if (initials.size() < 2)
            initials += w.at(0);
    letters(p, initials, kInk, 13);
    return pm;
}

} // namespace

// A negative index means no picture and yields a null icon, which is not cached. Everything else
// is painted once per key and kept from then on.
QIcon WorkshopImage(int imageIndex, const QString& name)
{
    if (imageIndex < 0)
        return QIcon();
    static QHash<QString, QIcon> cache;
    // Below imgActionBase the name is left out, so one entry serves an index whatever name comes
    // with it. From there on the name is part of the key, as the picture depends on it, and the
    // colon keeps digits in a name apart from the index.
    const QString key = QString::number(imageIndex) + QLatin1Char(':') + (imageIndex >= imgActionBase ? name : QString());
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, QIcon(draw(imageIndex, name)));
    return *it;
}

} // namespace workshop
