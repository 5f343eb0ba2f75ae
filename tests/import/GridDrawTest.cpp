/*
 * Draws single cells onto small images and reads pixels back to check the background of each cell
 * kind, the borders and the interleave mark. The cells have empty texts, so no glyph can cover the
 * pixel under test. Colours are compared as plain RGB, so both sides pass through the helpers
 * first.
 */
#include "import/classCellImport.h"

#include "foundation/classGraphicUtils.h"
#include "platform/gdi/Canvas.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

// The mask removes the alpha byte, which would otherwise make equal colours differ.
QRgb Pixel(const QImage& img, int x, int y)
{
    return img.pixel(x, y) & 0xFFFFFF;
}

// System colours such as clWindow must be resolved to real RGB values before their parts can be
// read.
QRgb Rgb(plat::Color c)
{
    const plat::Color r = plat::ColorToRGB(c);
    return qRgb(plat::GetRValue(r), plat::GetGValue(r), plat::GetBValue(r)) & 0xFFFFFF;
}

} // namespace

TEST(GridDraw, BackgroundsFollowTheCellKind)
{
    const plat::Color stream = plat::RGB(0, 0, 200);
    struct Case { std::unique_ptr<TWorksheetCell> cell; plat::Color bg; plat::Color expected; };
    // Each case owns its cell through a unique_ptr and cannot be copied, so the cases are moved in
    // one at a time.
    std::vector<Case> cases;
    cases.push_back({std::make_unique<TSelectedCell>(0, 1, 1, 1, 1, ""), stream, stream});
    cases.push_back({std::make_unique<TSelectedCell>(0, 1, 1, 1, 1, ""), 0, plat::RGB(255, 255, 49)});
    cases.push_back({std::make_unique<TQuantityCell>(0, 1, 1, 1, 1, ""), stream, TGraphicUtils::getRepeatsColor(stream)});
    cases.push_back({std::make_unique<TEditCell>(0, 1, 1, 1, 1, ""), stream, plat::clWindow});
    for (Case& c : cases) {
        QImage img(40, 20, QImage::Format_RGB32);
        img.fill(Qt::black);
        {
            // The canvas lives in its own block, so painting has ended before the image is read.
            plat::Canvas canvas(&img);
            c.cell->GridDrawCell(canvas, plat::Rect(0, 0, 40, 20), false, c.bg, false);
        }
        EXPECT_EQ(Pixel(img, 20, 10), Rgb(c.expected)) << c.cell->Description().toStdString();
    }
}

TEST(GridDraw, BordersAndInterleaveMark)
{
    TSelectedCell cell(0, 1, 1, 1, 1, "");
    cell.Borders().Top.Style = wcbsThin;
    cell.Borders().Top.Color = plat::clRed;
    cell.SetInterleaveMode(cilInterleaved); // the list is not interleaving: a corner mark
    const plat::Color stream = plat::RGB(0, 0, 200);
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        plat::Canvas canvas(&img);
        // The rectangle stays one pixel inside the image, which leaves room for a border drawn
        // just outside it.
        cell.GridDrawCell(canvas, plat::Rect(1, 1, 39, 19), false, stream, true);
    }
    EXPECT_EQ(Pixel(img, 20, 0), Rgb(plat::clRed));                                  // top edge one pixel outside
    EXPECT_EQ(Pixel(img, 20, 10), Rgb(TGraphicUtils::getInterleaveColor(stream)));   // interleave background
    EXPECT_EQ(Pixel(img, 2, 17), Rgb(stream));                                        // corner mark
    EXPECT_EQ(Pixel(img, 0, 10), qRgb(255, 255, 255) & 0xFFFFFF);                     // no left edge
}
