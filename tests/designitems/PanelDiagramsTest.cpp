// Connector pictures of panel ports measured on rendered images, and
// screenshots of panel rows of every panel type at two zooms.
#include "designer/DesignBox.h"
#include "designer/DesignBoxItemList.h"
#include "designer/DesignBoxPaint.h"
#include "designer/DesignBoxUnits.h"
#include "designitems/DesignItemsClasses.h"
#include "designitems/Design_PanelDiagrams.h"
#include "designitems/Design_PanelItems.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include "tests/designitems/PanelImageSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class PanelDiagrams : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        registerDesignItemsClasses();
        SetScreenPixelsPerInch(96);
    }
};

constexpr QRgb kSilver = qRgb(0xC0, 0xC0, 0xC0);
constexpr QRgb kGrey = qRgb(0x80, 0x80, 0x80);
constexpr QRgb kSlate = qRgb(0x77, 0x88, 0x99);
constexpr QRgb kGold = qRgb(0xDA, 0xA5, 0x20);
constexpr QRgb kCaption = qRgb(0x00, 0xFF, 0xFF); // 0xFFFF00 with blue in the high byte

QImage draw(TBaseDiagram& d, int w, int h, const QString& caption = QString(), bool drawCaption = false,
            double scale = 1.0)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::black);
    plat::Canvas canvas(&img);
    d.Draw(canvas, {0, 0}, {w, h}, scale, caption, drawCaption);
    canvas.End();
    return img;
}

// Starts of runs of a colour along a row.
std::vector<int> runsOnRow(const QImage& img, int y, QRgb colour)
{
    std::vector<int> starts;
    for (int x = 0; x < img.width(); ++x)
        if (img.pixel(x, y) == colour && (x == 0 || img.pixel(x - 1, y) != colour))
            starts.push_back(x);
    return starts;
}

} // namespace

TEST_F(PanelDiagrams, RJ45BodyKeepsItsProportionsAndIsCentred)
{
    struct Case {
        int w, h;
        QRect body; // the jack outline's extent
    } cases[] = {
        {100, 60, QRect(14, 6, 72, 48)}, // width clamped to 1.5 x height
        {200, 60, QRect(64, 6, 72, 48)},
        {60, 100, QRect(6, 10, 48, 80)}, // narrow: the width margins hold
    };
    for (const auto& c : cases) {
        TRJ45Diagram d;
        const QImage img = draw(d, c.w, c.h);
        // The 2-pixel outline straddles the outline's path by a pixel each way.
        const QRect drawn = PixelBox(img, [](QRgb p) { return p == kGrey || p == kSlate || p == kGold; });
        EXPECT_EQ(drawn, c.body.adjusted(-1, -1, 1, 1)) << c.w << "x" << c.h;
        // Centred: as much silver on either side.
        EXPECT_LE(std::abs(drawn.left() - (c.w - 1 - drawn.right())), 1) << c.w << "x" << c.h;
        EXPECT_EQ(img.pixel(0, 0), kSilver);
    }
}

TEST_F(PanelDiagrams, RJ45HasSevenContactsAndACentredCaption)
{
    TRJ45Diagram d;
    const QImage img = draw(d, 100, 60, QStringLiteral("24"), true, 1.0);
    // Contacts stand one cell in from the body's top (h / 5 / 2 = 4.8 -> 5).
    const int contactRow = 6 + 5 + 2;
    EXPECT_EQ(runsOnRow(img, contactRow, kGold).size(), 7u);
    const QRect text = PixelBox(img, [](QRgb p) { return p == kCaption; });
    ASSERT_FALSE(text.isNull());
    // Caption rectangle: (ox, Round(oy + ch)) to (W - ox, h) = (14, 16) to (86, 48).
    EXPECT_LE(std::abs((text.left() + text.right()) / 2 - 50), 2);
    EXPECT_LE(std::abs((text.top() + text.bottom()) / 2 - 32), 3);
    // The caption grows with the zoom.
    TRJ45Diagram big;
    const QImage zoomed = draw(big, 300, 180, QStringLiteral("24"), true, 3.0);
    const QRect bigText = PixelBox(zoomed, [](QRgb p) { return p == kCaption; });
    EXPECT_GT(bigText.height(), 2 * text.height());
    // No caption without the flag.
    TRJ45Diagram bare;
    EXPECT_TRUE(PixelBox(draw(bare, 100, 60, QStringLiteral("24"), false), [](QRgb p) { return p == kCaption; }).isNull());
}

TEST_F(PanelDiagrams, RJ45KeepsItsBitmapUntilInvalidatedOrResized)
{
    TRJ45Diagram d;
    EXPECT_EQ(d.Cache(), nullptr);
    draw(d, 100, 60);
    const QImage* first = d.Cache();
    ASSERT_NE(first, nullptr);
    draw(d, 100, 60);
    EXPECT_EQ(d.Cache(), first);
    // Another height at the same width builds anew instead of stretching the old picture.
    const QImage shorter = draw(d, 100, 40);
    EXPECT_EQ(d.Cache()->height(), 40);
    TRJ45Diagram fresh;
    EXPECT_EQ(shorter, draw(fresh, 100, 40));
    d.Invalidate();
    EXPECT_EQ(d.Cache(), nullptr);
}

TEST_F(PanelDiagrams, FibreConnectorIsACircleWithACore)
{
    TFibreDiagram d;
    const QImage img = draw(d, 30, 30);
    EXPECT_EQ(img.pixel(0, 0), kSilver);
    const QRect outer = PixelBox(img, [](QRgb p) { return p != kSilver; });
    EXPECT_EQ(outer, QRect(2, 2, 26, 26));
    // Along the middle row: a 1-pixel outline, slate grey, then the core's outline 5 pixels in.
    const auto greys = runsOnRow(img, 15, kGrey);
    ASSERT_GE(greys.size(), 2u);
    EXPECT_EQ(greys[0], 2);
    EXPECT_EQ(img.pixel(3, 15), kSlate);
    EXPECT_EQ(greys[1], 7);
    EXPECT_EQ(img.pixel(15, 15), kGold);
    EXPECT_EQ(d.Cache(), nullptr);

    // The caption in white, centred, on a transparent background.
    const QImage captioned = draw(d, 60, 60, QStringLiteral("8"), true);
    const QRect text = PixelBox(captioned, [](QRgb p) { return p == qRgb(255, 255, 255); });
    ASSERT_FALSE(text.isNull());
    EXPECT_LE(std::abs((text.left() + text.right()) / 2 - 30), 2);
    EXPECT_LE(std::abs((text.top() + text.bottom()) / 2 - 30), 4);
    // Tiny rectangles draw only the ground.
    const QImage tiny = draw(d, 4, 3);
    EXPECT_TRUE(PixelBox(tiny, [](QRgb p) { return p != kSilver; }).isNull());
}

TEST_F(PanelDiagrams, TerminalPoleHasItsScrewInTheTopSquare)
{
    TTerminalPoleDiagram d;
    const QImage img = draw(d, 40, 60);
    const QRgb screw = qRgb(0xF5, 0xF5, 0xF5), black = qRgb(0, 0, 0);
    EXPECT_EQ(img.pixel(0, 0), qRgb(0xA3, 0x83, 0x6F));  // outline
    EXPECT_EQ(img.pixel(20, 50), qRgb(0xEB, 0xD6, 0xC9)); // body
    const QRect head = PixelBox(img, [&](QRgb p) { return p == screw || p == black; });
    // The square's 40 x 40 shrunk by 5 on each side.
    EXPECT_EQ(head, QRect(5, 5, 30, 30));
    // The slot runs from top left to bottom right.
    EXPECT_EQ(img.pixel(12, 12), black);
    EXPECT_EQ(img.pixel(28, 28), black);
    EXPECT_EQ(img.pixel(28, 12), screw);
}

TEST_F(PanelDiagrams, PanelRowsScreenshots)
{
    const QString dir = QStringLiteral(QV_BIN_DIR "/designer-shots");
    QDir().mkpath(dir);
    TDesignBox box;
    box.SetPageWidthMM(150);
    box.SetPageHeightMM(132);
    box.SetPageColor(0xF0FAFF);
    box.BeginUpdate();
    auto add = [&](const char* cls, float x, float y, float w, float h) {
        auto* item = dynamic_cast<TBaseQzDesignItem*>(box.Items().Add(cls, TRectF{x, y, x + w, y + h}));
        item->SetVisible(true);
        item->SetIndex(box.Items().Count() - 1);
        return item;
    };
    int number = 1;
    float y = 4;
    for (TPanelType type : {pnlCopper, pnlFibre, pnlFibreHiDen, pnlTerminalBlock}) {
        const PanelTypeSpec& spec = PanelTypeSpecs[type];
        const float pw = spec.PortWidthMu / 1000.0f, ph = spec.PortHeightMu / 1000.0f + 5;
        auto* title = static_cast<TTitleLabelContainer*>(add("TTitleLabelContainer", 4, y, 140, 4));
        title->LineOptions().SetLineType(ltVertTramLines);
        title->LineOptions().SetColor(0x8B0000);
        y += 5;
        float x = 0;
        auto spacer = [&](const char* cls, float w) {
            auto* s = static_cast<TBaseLabelSpacer*>(add(cls, x, y, w, ph));
            s->SetShowBackground(true);
            x += w;
        };
        spacer("TMarginSpacer", 4);
        for (int group = 0; group < 2; ++group) {
            for (int p = 0; p < 3; ++p) {
                auto* port = static_cast<TPanelPort*>(add("TPanelPort", x, y, pw, ph));
                port->SetPanelType(type);
                port->SetPortHeightMM(spec.PortHeightMu / 1000.0f);
                port->SetPortNumber(number++);
                x += pw;
                if (p < 2)
                    spacer("TPortSpacer", std::max(1.0f, spec.PortSpaceMu / 1000.0f));
            }
            if (group == 0)
                spacer("TGroupSpacer", std::max(2.0f, spec.GroupSpaceMu / 1000.0f));
        }
        spacer("TMarginSpacer", 4);
        auto* rowBreak = static_cast<TRowBreak*>(add("TRowBreak", x + 1, y, 0, ph));
        rowBreak->LineOptions().SetLineType(ltVertLine);
        rowBreak->LineOptions().SetStyle(TPenStyle::psDot);
        y += ph + 3;
    }
    // A divider of every line type, on a coloured background so the page-coloured gap shows.
    for (int t = 0; t <= int(ltVertLineRight); ++t) {
        auto* d = static_cast<TLabelDivider*>(add("TLabelDivider", 4 + t * 14.0f, y, 12, 14));
        d->SetShowBackground(true);
        d->SetColor(0xB0E0B0);
        d->LineOptions().SetLineType(TPanelLabelLineType(t));
        d->LineOptions().SetOrientation(t == int(ltBox) ? loHorz : loVert);
        d->LineOptions().SetColor(0x800000);
        d->LineOptions().SetLineWidthMM(1.0);
    }
    box.Endupdate(false);
    for (int zoom : {100, 300}) {
        box.SetScalePercent(zoom);
        TDesignPaintState state;
        const QImage img = RenderDesignPage(box, state);
        EXPECT_EQ(state.FailedItems, 0);
        ASSERT_FALSE(img.isNull());
        EXPECT_TRUE(img.save(dir + QStringLiteral("/panel-items-%1.png").arg(zoom)));
    }
}
