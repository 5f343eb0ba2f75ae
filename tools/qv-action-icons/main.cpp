// Draws the pictures of the main tool bar's and the label editor's action
// bar commands, our own artwork, into PNG files named after the commands:
//   qv-action-icons <main folder> <label editor folder>
// writes 32 x 32 pictures (transparent background) and prints one line
// "path WxH" for each. shell/resources/actions/ and
// editing/resources/actions/ hold its output; run it again there after a
// change here. Shapes only, no text: the pictures do not depend on the
// fonts installed.
#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

// Drawn on a 64 x 64 grid, saved at half size for a smooth edge.
constexpr int kGrid = 64;
constexpr int kSize = 32;

const QColor kInk(52, 64, 84);
const QColor kPaper(255, 255, 255);
const QColor kBlue(52, 116, 196);
const QColor kGreen(46, 158, 79);
const QColor kOrange(226, 146, 40);
const QColor kRed(200, 56, 48);
const QColor kYellow(244, 196, 48);
const QColor kGrey(150, 158, 170);

using Glyph = std::function<void(QPainter&)>;

// Widths are in grid units and halve on saving, so the default 3 becomes 1.5 pixels. The round
// caps let strokes that merely meet at a point, as in letterA, join without a notch.
QPen pen(const QColor& c, qreal w = 3)
{
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Like the other helpers, this leaves its pen and brush set on the painter, so whatever is drawn
// next must choose its own.
void polygon(QPainter& p, std::initializer_list<QPointF> points, const QColor& fill, const QColor& outline = kInk)
{
    p.setPen(pen(outline));
    p.setBrush(fill);
    p.drawPolygon(QPolygonF(QList<QPointF>(points)));
}

// A page with a folded corner.
void page(QPainter& p, const QRectF& r, const QColor& fill = kPaper)
{
    // The fold takes 30 percent of the width in both directions: on a page 36 wide it cuts 10.8
    // units off the top right corner.
    const qreal f = r.width() * 0.3;
    polygon(p, {r.topLeft(), {r.right() - f, r.top()}, r.topRight() + QPointF(0, f), r.bottomRight(), r.bottomLeft()},
            fill);
    // The outline above has only the slanted edge of the fold; these two strokes add its inner
    // edges. A polyline is not filled, so the brush does not matter.
    p.setPen(pen(kInk, 2.5));
    p.drawPolyline(QPolygonF({{r.right() - f, r.top()}, {r.right() - f, r.top() + f}, {r.right(), r.top() + f}}));
}

// The last line lies at top + (n - 1) * step, which the caller has to keep inside its shape:
// fileNew's three lines from 28 in steps of 7 end at 42, on a page that ends at 54.
void lines(QPainter& p, qreal left, qreal right, qreal top, int n, qreal step, const QColor& c = kGrey)
{
    p.setPen(pen(c, 3));
    for (int i = 0; i < n; ++i)
        p.drawLine(QPointF(left, top + i * step), QPointF(right, top + i * step));
}

// The paper-coloured rim sets the disc off from the picture under it. With half the pen it reaches
// 13.5 units from the centre, so a badge nearer than that to the edge of the grid is cut off.
void badge(QPainter& p, QPointF at, const QColor& c)
{
    p.setPen(pen(kPaper, 3));
    p.setBrush(c);
    p.drawEllipse(at, 12, 12);
}

void plus(QPainter& p, QPointF at)
{
    // The disc has to come first, as it would cover the strokes.
    badge(p, at, kGreen);
    p.setPen(pen(kPaper, 4));
    p.drawLine(at + QPointF(-6, 0), at + QPointF(6, 0));
    p.drawLine(at + QPointF(0, -6), at + QPointF(0, 6));
}

// r is the reach along each axis, not along the stroke: with r = 11 a stroke ends about 15.6 units
// from the centre, before its round cap.
void cross(QPainter& p, QPointF at, qreal r, const QColor& c, qreal w = 5)
{
    p.setPen(pen(c, w));
    p.drawLine(at + QPointF(-r, -r), at + QPointF(r, r));
    p.drawLine(at + QPointF(-r, r), at + QPointF(r, -r));
}

// An arrow from a to b with a filled head.
void arrow(QPainter& p, QPointF a, QPointF b, const QColor& c, qreal w = 5)
{
    p.setPen(pen(c, w));
    const QPointF d = b - a;
    const qreal len = std::hypot(d.x(), d.y());
    // u points along the arrow and n across it. The division needs a and b to differ.
    const QPointF u = d / len, n(-u.y(), u.x());
    // The shaft stops 8 units short of b, so that its thick round end does not show beyond the
    // tip, and the head reaches 12 back to overlap it. From (4, 32) to (18, 32) the shaft ends at
    // x = 10 and the head's corners are (6, 40) and (6, 24). The head keeps its size whatever w
    // is.
    p.drawLine(a, b - u * 8);
    p.setPen(pen(c, 2));
    p.setBrush(c);
    p.drawPolygon(QPolygonF({b, b - u * 12 + n * 8, b - u * 12 - n * 8}));
}

void floppy(QPainter& p, const QRectF& r)
{
    // The top right corner is cut by a fixed 10 units, while the two panels below depend partly on
    // the size of r: in a box 48 wide the upper one is 24 wide, in one 42 wide only 18.
    polygon(p, {r.topLeft(), r.topRight() - QPointF(10, 0), r.topRight() + QPointF(0, 10), r.bottomRight(), r.bottomLeft()},
            kBlue);
    p.setPen(pen(kInk, 2));
    p.setBrush(kPaper);
    p.drawRect(QRectF(r.left() + 10, r.top() + 2, r.width() - 24, r.height() * 0.32));
    p.drawRect(QRectF(r.left() + 8, r.bottom() - r.height() * 0.38, r.width() - 16, r.height() * 0.38 - 2));
}

void folder(QPainter& p, bool open)
{
    // The darker back goes first; the open front shares its bottom edge and covers its lower part.
    polygon(p, {{6, 16}, {24, 16}, {29, 22}, {56, 22}, {56, 52}, {6, 52}}, kOrange.darker(115));
    if (open)
        polygon(p, {{14, 30}, {62, 30}, {54, 52}, {6, 52}}, kOrange);
}

// A letter A from strokes.
void letterA(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(pen(c, 6));
    p.drawLine(QPointF(r.left(), r.bottom()), QPointF(r.center().x(), r.top()));
    p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.right(), r.bottom()));
    // The bar sits 62 percent down, where the slanted strokes are 19 percent of the width in from
    // each side. Starting at 25 percent leaves a gap of about 2.6 units for a letter 44 wide,
    // which the thick strokes and round caps close.
    p.drawLine(QPointF(r.left() + r.width() * 0.25, r.top() + r.height() * 0.62),
               QPointF(r.right() - r.width() * 0.25, r.top() + r.height() * 0.62));
}

// A label sheet with rows of labels.
void sheet(QPainter& p, const QRectF& r, int cols, int rows, int mark = -1)
{
    p.setPen(pen(kInk, 2.5));
    p.setBrush(kPaper);
    p.drawRect(r);
    const qreal gx = 3, gy = 3;
    // There is one gap more than there are labels in each direction. For 2 x 5 labels on 38 x 52
    // units that gives (38 - 9) / 2 = 14.5 by (52 - 18) / 5 = 6.8.
    const qreal w = (r.width() - (cols + 1) * gx) / cols, h = (r.height() - (rows + 1) * gy) / rows;
    p.setPen(Qt::NoPen);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) {
            // mark is a row counted from 0 at the top; the default -1 matches none, so all labels
            // stay blue.
            p.setBrush(y == mark ? kGreen : kBlue.lighter(150));
            p.drawRect(QRectF(r.left() + gx + x * (w + gx), r.top() + gy + y * (h + gy), w, h));
        }
}

void gear(QPainter& p, QPointF c, const QColor& fill)
{
    QPainterPath path;
    const int teeth = 8;
    // Each tooth takes two steps of 22.5 degrees, an even one at radius 26 and an odd one at
    // radius 19. The line to p0 draws the flank between the two radii, the line to p1 the top of
    // the tooth or the floor of the gap.
    for (int i = 0; i < teeth * 2; ++i) {
        const qreal a0 = M_PI * i / teeth, a1 = M_PI * (i + 1) / teeth;
        const qreal r = (i % 2 == 0) ? 26 : 19;
        const QPointF p0 = c + QPointF(std::cos(a0) * r, std::sin(a0) * r);
        const QPointF p1 = c + QPointF(std::cos(a1) * r, std::sin(a1) * r);
        if (i == 0)
            path.moveTo(p0);
        else
            path.lineTo(p0);
        path.lineTo(p1);
    }
    // The last step ends at radius 19 and the first began at 26, so closing the path draws the one
    // flank still needed.
    path.closeSubpath();
    // A path is filled by the odd-even rule unless told otherwise, so this inner circle becomes a
    // hole that shows the background.
    path.addEllipse(c, 8, 8);
    p.setPen(pen(kInk, 2.5));
    p.setBrush(fill);
    p.drawPath(path);
}

void printer(QPainter& p)
{
    // The order makes the paper pass through: the body covers the foot of this page, from 24 to
    // 28, and the second page is then drawn over the body.
    page(p, QRectF(18, 6, 28, 22));
    p.setPen(pen(kInk));
    p.setBrush(kGrey.lighter(120));
    p.drawRoundedRect(QRectF(6, 24, 52, 22), 5, 5);
    page(p, QRectF(18, 38, 28, 20));
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawEllipse(QPointF(50, 31), 3, 3);
}

// ---- the main tool bar ----

void fileNew(QPainter& p)
{
    page(p, QRectF(12, 6, 36, 48));
    lines(p, 18, 40, 28, 3, 7);
    plus(p, {46, 48});
}

void fileOpen(QPainter& p) { folder(p, true); }

void useVozeRuv(QPainter& p)
{
    // A roll of labels with its tag.
    p.setPen(pen(kInk));
    p.setBrush(kPaper);
    p.drawEllipse(QPointF(26, 32), 20, 20);
    p.setBrush(kGrey.lighter(130));
    p.drawEllipse(QPointF(26, 32), 8, 8);
    // The strip starts at the lowest point of the roll, 32 + 20 = 52, and covers part of its rim,
    // so the roll seems to run out into it.
    polygon(p, {{26, 52}, {58, 52}, {58, 40}, {40, 40}}, kPaper);
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawRect(QRectF(44, 43, 10, 6));
}

void fileSave(QPainter& p) { floppy(p, QRectF(8, 8, 48, 48)); }

void fileSaveAs(QPainter& p)
{
    floppy(p, QRectF(4, 4, 42, 42));
    // A pencil over the corner.
    p.setPen(pen(kInk, 2.5));
    p.setBrush(kYellow);
    p.drawPolygon(QPolygonF({{34, 58}, {30, 62}, {28, 56}, {52, 32}, {58, 38}}));
    // The tip reuses two corners of the pencil, (28, 56) and (30, 62), so both must move together.
    p.setBrush(kInk);
    p.drawPolygon(QPolygonF({{28, 56}, {30, 62}, {26, 62}}));
}

void jobNotes(QPainter& p)
{
    p.setPen(pen(kInk));
    p.setBrush(kYellow.lighter(140));
    p.drawRect(QRectF(12, 8, 40, 50));
    lines(p, 18, 46, 22, 4, 8, kInk.lighter(170));
    p.setPen(pen(kRed, 4));
    for (int x : {20, 32, 44})
        p.drawLine(QPointF(x, 4), QPointF(x, 12));
}

void filePrint(QPainter& p) { printer(p); }

void reloadTemplates(QPainter& p)
{
    p.setPen(pen(kBlue, 6));
    p.setBrush(Qt::NoBrush);
    // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. This one runs
    // from 30 to 180 degrees and ends at (10, 32), the next from 210 to 360 and ends at (54, 32);
    // the arrow heads have their tips at these two points.
    p.drawArc(QRectF(10, 10, 44, 44), 30 * 16, 150 * 16);
    p.drawArc(QRectF(10, 10, 44, 44), 210 * 16, 150 * 16);
    arrow(p, {14, 22}, {10, 32}, kBlue, 2);
    arrow(p, {50, 42}, {54, 32}, kBlue, 2);
}

void copyJob(QPainter& p)
{
    // The tinted page lies behind, so it has to be drawn before the white one that overlaps it.
    page(p, QRectF(6, 4, 30, 40), kBlue.lighter(170));
    page(p, QRectF(26, 20, 30, 40));
    lines(p, 31, 48, 38, 3, 6);
}

void startAtLine(QPainter& p)
{
    sheet(p, QRectF(20, 6, 38, 52), 2, 5, 2);
    // The arrow's height matches the marked row: row 2 starts at 6 + 3 + 2 * 9.8 = 28.6 and is 6.8
    // high, so its middle is at 32. Another row or number of rows needs another height.
    arrow(p, {4, 32}, {18, 32}, kGreen, 5);
}

void labelDesigner(QPainter& p)
{
    // A label with a shape and a pen drawing on it.
    p.setPen(pen(kInk));
    p.setBrush(kPaper);
    p.drawRoundedRect(QRectF(4, 14, 48, 34), 6, 6);
    p.setBrush(kBlue.lighter(140));
    p.drawEllipse(QRectF(10, 22, 16, 16));
    p.setPen(pen(kInk, 2.5));
    p.setBrush(kOrange);
    p.drawPolygon(QPolygonF({{34, 50}, {30, 56}, {28, 50}, {54, 20}, {60, 26}}));
}

void graphicsLayout(QPainter& p)
{
    p.setPen(pen(kInk));
    p.setBrush(kPaper);
    p.drawRect(QRectF(6, 10, 52, 44));
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawRect(QRectF(12, 16, 18, 12));
    p.setBrush(kGreen);
    p.drawEllipse(QRectF(36, 16, 16, 16));
    lines(p, 12, 52, 40, 2, 7, kInk.lighter(160));
}

void fineTune(QPainter& p)
{
    p.setPen(pen(kRed, 4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(32, 32), 20, 20);
    p.drawEllipse(QPointF(32, 32), 8, 8);
    p.setPen(pen(kInk, 3));
    // Each hair crosses the outer ring and stops 4 units before the inner one, which leaves the
    // centre open.
    p.drawLine(QPointF(32, 4), QPointF(32, 20));
    p.drawLine(QPointF(32, 44), QPointF(32, 60));
    p.drawLine(QPointF(4, 32), QPointF(20, 32));
    p.drawLine(QPointF(44, 32), QPointF(60, 32));
}

void options(QPainter& p) { gear(p, {32, 32}, kGrey.lighter(115)); }

void sendJob(QPainter& p)
{
    page(p, QRectF(6, 8, 34, 46));
    lines(p, 12, 30, 28, 3, 7);
    arrow(p, {30, 40}, {60, 24}, kGreen, 6);
}

// ---- the label editor's action bar ----

void properties(QPainter& p)
{
    p.setPen(pen(kInk));
    p.setBrush(kPaper);
    p.drawRect(QRectF(8, 6, 48, 52));
    for (int i = 0; i < 4; ++i) {
        const qreal y = 16 + i * 11;
        p.setPen(pen(kGrey, 3));
        p.drawLine(QPointF(14, y), QPointF(50, y));
        p.setPen(pen(kInk, 2));
        p.setBrush(kBlue);
        // The knobs step to the right row by row, at x = 20, 29, 38 and 47. The remainder only
        // matters from a fifth row on, where it would bring the knob back to the left.
        p.drawEllipse(QPointF(20 + (i * 9) % 28, y), 4, 4);
    }
}

void setFont(QPainter& p) { letterA(p, QRectF(10, 8, 44, 48), kInk); }

void defaultFont(QPainter& p)
{
    letterA(p, QRectF(6, 6, 38, 44), kGrey);
    arrow(p, {58, 48}, {38, 58}, kBlue, 4);
}

void autoFit(QPainter& p)
{
    p.setPen(pen(kInk, 2.5));
    p.setBrush(kPaper);
    p.drawRect(QRectF(6, 14, 52, 36));
    letterA(p, QRectF(22, 20, 20, 24), kInk);
    arrow(p, {18, 32}, {9, 32}, kBlue, 3);
    arrow(p, {46, 32}, {55, 32}, kBlue, 3);
}

void stretch(QPainter& p)
{
    p.setPen(pen(kInk, 2.5));
    p.setBrush(kBlue.lighter(160));
    p.drawRect(QRectF(16, 20, 32, 24));
    arrow(p, {24, 32}, {4, 32}, kInk, 4);
    arrow(p, {40, 32}, {60, 32}, kInk, 4);
}

void colourCoding(QPainter& p)
{
    p.setPen(pen(kInk, 2.5));
    p.setBrush(kPaper);
    p.drawEllipse(QRectF(4, 8, 56, 48));
    const QColor colours[] = {kRed, kOrange, kYellow, kGreen, kBlue};
    for (int i = 0; i < 5; ++i) {
        // The dots go from 162 to 378 degrees in steps of 54. As y grows downwards, that carries
        // them from the left over the top to the right and leaves the bottom of the oval free.
        const qreal a = M_PI * (0.9 + i * 0.3);
        p.setPen(Qt::NoPen);
        p.setBrush(colours[i]);
        p.drawEllipse(QPointF(32 + std::cos(a) * 16, 32 + std::sin(a) * 13), 6, 6);
    }
}

void image(QPainter& p)
{
    p.setPen(pen(kInk));
    p.setBrush(kBlue.lighter(170));
    p.drawRect(QRectF(4, 10, 56, 44));
    polygon(p, {{8, 50}, {24, 28}, {36, 42}, {44, 34}, {56, 50}}, kGreen);
    p.setPen(Qt::NoPen);
    p.setBrush(kYellow);
    p.drawEllipse(QPointF(46, 20), 6, 6);
}

void warningSymbols(QPainter& p)
{
    polygon(p, {{32, 6}, {60, 56}, {4, 56}}, kYellow);
    p.setPen(pen(kInk, 6));
    p.drawLine(QPointF(32, 24), QPointF(32, 40));
    // A point takes the shape of the pen's cap, so the round pen of width 6 makes a round dot.
    p.drawPoint(QPointF(32, 49));
}

void barcode(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kPaper);
    p.drawRect(QRectF(4, 10, 56, 44));
    p.setBrush(kInk);
    const int widths[] = {3, 1, 2, 1, 3, 2, 1, 1, 3, 1, 2, 3, 1};
    qreal x = 8;
    // Even entries are bars and odd ones gaps, each twice its number wide plus one unit that stays
    // blank. The first bar spans 8 to 14, the next starts at 18. The bar from 54 to 58 moves x to
    // 59, which ends the loop before the table does and keeps the bars on the paper, which ends at
    // 60.
    for (int i = 0; i < 13 && x < 56; ++i) {
        if (i % 2 == 0)
            p.drawRect(QRectF(x, 14, widths[i] * 2, 36));
        x += widths[i] * 2 + 1;
    }
}

void tutorialVideo(QPainter& p)
{
    p.setPen(pen(kInk));
    p.setBrush(kInk.lighter(130));
    p.drawRoundedRect(QRectF(4, 12, 56, 40), 6, 6);
    p.setPen(Qt::NoPen);
    p.setBrush(kPaper);
    p.drawPolygon(QPolygonF({{26, 22}, {26, 42}, {42, 32}}));
}

void closeWindow(QPainter& p)
{
    badge(p, {32, 32}, kRed);
    p.setPen(pen(kPaper, 2));
    p.setBrush(kRed);
    p.drawEllipse(QPointF(32, 32), 26, 26);
    cross(p, {32, 32}, 11, kPaper, 6);
}

QImage draw(const Glyph& glyph)
{
    QImage big(kGrid, kGrid, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, so it must be cleared before anything is drawn on it.
    big.fill(Qt::transparent);
    {
        // Each picture gets a painter of its own, so no pen or brush carries over from another.
        // The block ends the painter before the image is read for scaling.
        QPainter p(&big);
        p.setRenderHint(QPainter::Antialiasing);
        glyph(p);
    }
    return big.scaled(kSize, kSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Stops at the first file that cannot be written and returns false; the pictures saved before it
// stay in the folder.
bool writeAll(const QDir& dir, std::initializer_list<std::pair<const char*, Glyph>> pictures)
{
    for (const auto& [name, glyph] : pictures) {
        const QString path = dir.filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
        const QImage img = draw(glyph);
        if (!img.save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return false;
        }
        std::printf("%s %dx%d\n", qPrintable(path), img.width(), img.height());
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const char* usage = "usage: qv-action-icons <main folder> <label editor folder>\n";
    // Options are looked at before the arguments are counted, so --help works without folders. The
    // first argument that starts with a dash decides, which also means that a folder name cannot
    // begin with one.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(usage, stdout);
            return 0;
        } else if (argv[i][0] == '-') {
            std::fprintf(stderr, "unknown option %s\n%s", argv[i], usage);
            return 1;
        }
    if (argc != 3) {
        std::fputs(usage, stderr);
        return 1;
    }
    const QDir mainDir(QString::fromLocal8Bit(argv[1])), editorDir(QString::fromLocal8Bit(argv[2]));
    // Both folders must exist already, since none is created here; checking them together means
    // nothing is written if either is missing.
    if (!mainDir.exists() || !editorDir.exists()) {
        std::fprintf(stderr, "no folder %s or %s\n", argv[1], argv[2]);
        return 1;
    }
    // The first name of each pair becomes the file name, the second is the function that draws it.
    // If a picture for the main folder fails, && skips the label editor's pictures altogether.
    const bool ok = writeAll(mainDir, {{"actFileNew", fileNew},
                                       {"actFileOpen", fileOpen},
                                       {"actFileReadGOOJ", useVozeRuv},
                                       {"actFileSave", fileSave},
                                       {"actFileSaveAs", fileSaveAs},
                                       {"actEditNotes", jobNotes},
                                       {"actFilePrint", filePrint},
                                       {"actTempReloadXML", reloadTemplates},
                                       {"actFileCopy", copyJob},
                                       {"actEditStartAt", startAtLine},
                                       {"actEditDavivUredozer", labelDesigner},
                                       {"actEditLayout", graphicsLayout},
                                       {"actFileFineTune", fineTune},
                                       {"actSetOptions", options},
                                       {"actFileSendToSat", sendJob}})
                 && writeAll(editorDir, {{"actSetProperties", properties},
                                         {"actSetFont", setFont},
                                         {"actSetNoFont", defaultFont},
                                         {"actSetAutofit", autoFit},
                                         {"actEditStretch", stretch},
                                         {"actSetColour", colourCoding},
                                         {"actImage", image},
                                         {"actWarningSymbols", warningSymbols},
                                         {"actEditBarCode", barcode},
                                         {"actHelpVideo", tutorialVideo},
                                         {"actFileClose", closeWindow}});
    return ok ? 0 : 1;
}
