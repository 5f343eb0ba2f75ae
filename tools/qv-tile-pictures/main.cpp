// Draws the main window's start-tile pictures, our own artwork, into PNG
// files:
//   qv-tile-pictures <folder>
// writes NEWJOB.png, OPENJOB.png, Catalogue.png, CatQuessor.png,
// CatVandrel.png and Help.png (240 x 240, transparent corners) and prints
// one line "path WxH" for each. shell/resources/PNG/ holds its output; run
// it again there after a change here. Shapes only, no text: the pictures do
// not depend on the fonts installed.
//   qv-tile-pictures --templates <template-folder> <folder>
// draws the browser's picture of every template file (*.qzt) of the
// template folder from the template itself: its sheet or roll with the
// labels and their printed parts to scale, as <folder>/<base name>.png
// (200 x 150), one line "path WxH" for each.
#include "tools/qv-tile-pictures/TemplatePicture.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cstdio>
#include <functional>
#include <string>

namespace {

constexpr int kSize = 240;

const QColor kWhite(255, 255, 255);

// A rounded square in the tile's colour, the glyph drawn on it in white.
QImage tile(const QColor& colour, const std::function<void(QPainter&, const QColor&)>& glyph)
{
    QImage img(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(8, 8, kSize - 16, kSize - 16), 36, 36);
    // A slightly darker lower band gives the square some depth.
    QPainterPath band;
    band.addRoundedRect(QRectF(8, 8, kSize - 16, kSize - 16), 36, 36);
    QPainterPath lower;
    lower.addRect(QRectF(0, kSize * 0.62, kSize, kSize));
    p.setBrush(colour.darker(112));
    p.drawPath(band.intersected(lower));
    glyph(p, colour);
    return img;
}

void fillPolygon(QPainter& p, std::initializer_list<QPointF> points, const QColor& colour)
{
    p.setBrush(colour);
    p.drawPolygon(QPolygonF(QList<QPointF>(points)));
}

// A label sheet: a white page with a folded corner and rows of labels.
void sheet(QPainter& p, const QRectF& r, const QColor& ink, int cols, int rows)
{
    const qreal fold = r.width() * 0.22;
    fillPolygon(p, {r.topLeft(), {r.right() - fold, r.top()}, {r.right(), r.top() + fold}, r.bottomRight(), r.bottomLeft()},
                kWhite);
    fillPolygon(p, {{r.right() - fold, r.top()}, {r.right() - fold, r.top() + fold}, {r.right(), r.top() + fold}},
                ink.lighter(160));
    const qreal m = r.width() * 0.12;
    const qreal top = r.top() + fold + m * 0.4;
    const qreal gap = r.width() * 0.06;
    const qreal w = (r.width() - 2 * m - (cols - 1) * gap) / cols;
    const qreal h = (r.bottom() - m - top - (rows - 1) * gap) / rows;
    p.setBrush(ink.lighter(135));
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
            p.drawRoundedRect(QRectF(r.left() + m + x * (w + gap), top + y * (h + gap), w, h), 4, 4);
}

void newJob(QPainter& p, const QColor& c)
{
    sheet(p, QRectF(62, 40, 104, 140), c, 2, 4);
    // The "new" badge: a green disc with a white plus.
    p.setBrush(QColor(46, 158, 79));
    p.setPen(QPen(kWhite, 6));
    p.drawEllipse(QPointF(164, 166), 34, 34);
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    p.drawRoundedRect(QRectF(164 - 18, 166 - 5, 36, 10), 3, 3);
    p.drawRoundedRect(QRectF(164 - 5, 166 - 18, 10, 36), 3, 3);
}

void openJob(QPainter& p, const QColor& c)
{
    // The folder's back with its tab.
    fillPolygon(p, {{44, 74}, {96, 74}, {108, 88}, {196, 88}, {196, 184}, {44, 184}}, QColor(255, 255, 255, 150));
    // A job sheet standing in it.
    p.save();
    p.translate(120, 120);
    p.rotate(-8);
    sheet(p, QRectF(-44, -70, 88, 110), c, 2, 3);
    p.restore();
    // The front flap, opened towards the viewer.
    fillPolygon(p, {{36, 116}, {204, 116}, {186, 188}, {52, 188}}, kWhite);
    p.setBrush(c.lighter(150));
    p.drawRoundedRect(QRectF(96, 140, 52, 10), 4, 4);
}

void catalogue(QPainter& p, const QColor& c)
{
    // A fan of three label sheets: the stock templates to choose from.
    const struct {
        qreal angle, dx;
        int cols, rows;
    } sheets[] = {{-16, -26, 1, 5}, {0, 0, 3, 6}, {16, 26, 2, 3}};
    const int order[] = {0, 2, 1};
    for (int i : order) {
        p.save();
        p.translate(120 + sheets[i].dx, 124);
        p.rotate(sheets[i].angle);
        if (i != 1)
            p.setOpacity(0.9);
        sheet(p, QRectF(-50, -72, 100, 136), c, sheets[i].cols, sheets[i].rows);
        p.restore();
    }
}

void help(QPainter& p, const QColor&)
{
    // A ring with a question mark drawn as a stroke and a dot.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kWhite, 12));
    p.drawEllipse(QPointF(120, 120), 74, 74);
    QPainterPath q;
    q.moveTo(94, 98);
    q.cubicTo(94, 70, 146, 66, 148, 96);
    q.cubicTo(149, 116, 121, 116, 120, 138);
    q.lineTo(120, 146);
    p.setPen(QPen(kWhite, 16, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(q);
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    p.drawEllipse(QPointF(120, 172), 10, 10);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--templates") {
        QCoreApplication app(argc, argv); // the job model's loader logs through it
        return DrawTemplatePictures(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::printf("usage: qv-tile-pictures <folder>\n       qv-tile-pictures --templates <template-folder> <folder>\n");
        return 0;
    }
    // An option is never taken for a folder name.
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: qv-tile-pictures <folder>\n       qv-tile-pictures --templates <template-folder> <folder>\n");
        return 1;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.exists()) {
        std::fprintf(stderr, "no folder %s\n", argv[1]);
        return 1;
    }
    const struct {
        const char* name;
        QColor colour;
        std::function<void(QPainter&, const QColor&)> glyph;
    } pictures[] = {
        {"NEWJOB", QColor(52, 116, 196), newJob},
        {"OPENJOB", QColor(226, 146, 40), openJob},
        {"Catalogue", QColor(58, 160, 92), catalogue},
        {"CatQuessor", QColor(22, 150, 156), catalogue},
        {"CatVandrel", QColor(196, 70, 58), catalogue},
        {"Help", QColor(132, 88, 200), help},
    };
    for (const auto& pic : pictures) {
        const QString path = dir.filePath(QString::fromLatin1(pic.name) + QStringLiteral(".png"));
        const QImage img = tile(pic.colour, pic.glyph);
        if (!img.save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s %dx%d\n", qPrintable(path), img.width(), img.height());
    }
    return 0;
}
