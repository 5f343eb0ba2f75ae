// The label-stock colour table: lines of a fixture table in the built-in
// table's format, look-up by part number as the user types it, and the
// swatches and entries an owner-drawn list paints, read back as pixels.
#include "platform/gdi/Canvas.h"
#include "tests/support/TestSupport.h"
#include "workshop/model/ColourOptions.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace {

TColourOptions fixtureTable()
{
    QFile f(qvtest::fixture(QStringLiteral("workshop/colour-options.csv")));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    TColourOptions t;
    t.fromCSV(QString::fromUtf8(f.readAll()));
    return t;
}

QColor pixel(const QImage& img, int x, int y) { return img.pixelColor(x, y); }

// One swatch of option's colour index drawn on white at (0, 0, w, h).
QImage swatch(const TColourOption& option, int index, int w, int h)
{
    QImage img(w + 4, h + 4, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        plat::Canvas canvas(&img);
        option.DrawSwatch(canvas, index, plat::Rect{0, 0, w, h});
    }
    return img;
}

} // namespace

TEST(ColourOptions, LinesGiveNamesAsShownAndTheirColours)
{
    const TColourOptions t = fixtureTable();
    ASSERT_EQ(t.Count(), 4);
    EXPECT_EQ(t.PartNum(1), QStringLiteral("QZ-200/A"));
    const TColourOption* o = t.Option(2);
    ASSERT_EQ(o->Count(), 2);
    EXPECT_EQ(o->ColourName(0), QStringLiteral("Yellow/green strips"));
    EXPECT_EQ(o->Colour(0), ColourStripedStock);
    EXPECT_EQ(o->ColourName(1), QStringLiteral("Light brown"));
    // A light brown, not the green the maker's table gave it.
    const QColor lightBrown = plat::ToQColor(o->Colour(1));
    EXPECT_GT(lightBrown.red(), lightBrown.green());
    EXPECT_GT(lightBrown.green(), lightBrown.blue());
    // Blanks after the commas are trimmed; the last line has no colours.
    EXPECT_EQ(t.Option(1)->ColourName(2), QStringLiteral("Blue"));
    EXPECT_EQ(t.Option(1)->Colour(2), plat::RGB(63, 71, 204));
    EXPECT_EQ(t.Option(3)->Count(), 0);
    EXPECT_EQ(CapitaliseColourName(QStringLiteral("x")), QStringLiteral("X"));
    EXPECT_EQ(CapitaliseColourName(QString()), QString());
}

TEST(ColourOptions, PartNumbersAsTypedAndColoursByValue)
{
    const TColourOptions t = fixtureTable();
    struct Case {
        const char* typed;
        int option; // -1: none
    } cases[] = {{"QZ-100", 0}, {" qz - 200/a ", 1}, {"qz-300.5", 2}, {"QZ-999", -1}, {"", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(t.OptionByPartNum(QLatin1String(c.typed)), c.option < 0 ? nullptr : t.Option(c.option)) << c.typed;
    // Clear and white share a value: the first one is found.
    EXPECT_EQ(t.Option(1)->indexOfColor(plat::clWhite), 0);
    EXPECT_EQ(t.Option(0)->indexOfColor(plat::clBlack), -1);
    std::vector<const TColourOption*> objects;
    QStringList names;
    t.Option(1)->toStrings(names, objects);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Clear"), QStringLiteral("White"), QStringLiteral("Blue")}));
    EXPECT_EQ(objects, (std::vector<const TColourOption*>(3, t.Option(1))));
    // The built-in table reads without the maker's rows.
    EXPECT_GE(GetColourOptions().Count(), 0);
    EXPECT_EQ(GetColourOptions().OptionByPartNum(QStringLiteral("QZ-100")), nullptr);
}

TEST(ColourOptions, SwatchesWhiteFramedBlackStripedWithTwoGreenBars)
{
    const TColourOptions t = fixtureTable();
    const QImage white = swatch(*t.Option(0), 0, 20, 10);
    EXPECT_EQ(pixel(white, 0, 0), QColor(Qt::black));
    EXPECT_EQ(pixel(white, 19, 5), QColor(Qt::black));
    EXPECT_EQ(pixel(white, 10, 5), QColor(Qt::white));
    // A coloured swatch has no visible border.
    const QImage blue = swatch(*t.Option(1), 2, 20, 10);
    EXPECT_EQ(pixel(blue, 0, 0), QColor(63, 71, 204));
    EXPECT_EQ(pixel(blue, 10, 5), QColor(63, 71, 204));

    const QColor green(35, 177, 77), yellow(254, 242, 0);
    const QImage striped = swatch(*t.Option(2), 0, 20, 30);
    // Bars from y 7 to 13 and 17 to 23 (right and bottom edges exclusive).
    for (int y = 0; y < 30; ++y) {
        const bool bar = (y >= 7 && y < 13) || (y >= 17 && y < 23);
        EXPECT_EQ(pixel(striped, 10, y), bar ? green : yellow) << y;
    }
    // Five pixels: bars of half height 1 around y 1 and 2.
    const QImage small = swatch(*t.Option(2), 0, 20, 5);
    EXPECT_EQ(pixel(small, 10, 0), green);
    EXPECT_EQ(pixel(small, 10, 2), green);
    EXPECT_EQ(pixel(small, 10, 3), yellow);
}

TEST(ColourOptions, AnEntryShowsItsSwatchAndItsName)
{
    const TColourOptions t = fixtureTable();
    QImage img(160, 20, QImage::Format_RGB32);
    img.fill(Qt::magenta);
    {
        plat::Canvas canvas(&img);
        canvas.font.Name = QStringLiteral("Arial");
        canvas.font.SetSize(9);
        t.Option(1)->DrawItem(canvas, 2, 0, plat::Rect{0, 0, 160, 20});
    }
    // The swatch from x 4 to 18, 2 pixels inside the entry's top and bottom.
    EXPECT_EQ(pixel(img, 10, 10), QColor(63, 71, 204));
    EXPECT_NE(pixel(img, 2, 10), QColor(63, 71, 204));
    EXPECT_NE(pixel(img, 10, 0), QColor(63, 71, 204));
    // The name right of it, in the window text colour on the window colour.
    const QColor back = pixel(img, 150, 10);
    EXPECT_NE(back, QColor(Qt::magenta));
    int ink = 0;
    for (int x = 22; x < 60; ++x)
        for (int y = 2; y < 18; ++y)
            ink += pixel(img, x, y) != back;
    EXPECT_GT(ink, 10);
}
