// Field font transfer object, font comparison, fitting a font to a
// rectangle and the fonts the program carries.
#include "designitems/design_FontUtils.h"

#include <QFontDatabase>
#include <QImage>

#include <gtest/gtest.h>

TEST(FieldFontInfo, FittingAndStretchingExcludeEachOther)
{
    TFieldFontInfo f;
    f.SetStretch(true);
    EXPECT_EQ(f.getAutoSizeFont(), asfStretch);
    f.SetAutoSize(true);
    EXPECT_FALSE(f.Stretch());
    EXPECT_EQ(f.getAutoSizeFont(), asfFitMe);
    f.SetStretch(true);
    EXPECT_FALSE(f.AutoSize());
    f.SetStretch(false);
    EXPECT_EQ(f.getAutoSizeFont(), asfDontFitMe);
}

TEST(FieldFontInfo, FitSizeComesFromFittingOwnFontOrFont)
{
    TFieldFontInfo f;
    f.Font().SetSize(14);
    f.SetFitSize(30);
    f.SetGivenSize(22);
    EXPECT_EQ(f.GetFitSize(), 14); // neither fitting nor own font
    f.SetOwnFont(true);
    EXPECT_EQ(f.GetFitSize(), 22);
    f.SetAutoSize(true);
    EXPECT_EQ(f.GetFitSize(), 30);
}

TEST(FieldFontInfo, FitSizeInMillimetres)
{
    TFieldFontInfo f;
    f.Font().SetSize(12);
    f.SetOwnFont(true);
    f.SetGivenSize(12);
    const double mm = f.GetFitSizeMM(); // 12 pt = 16 px at 96 dpi = 4.233 mm
    EXPECT_NEAR(mm, 4.233, 0.01);
    // The cached value changes nothing, not even the fitting flag.
    f.SetAutoSize(true);
    f.SetFitSize(12);
    f.SetFitSizeMM(mm);
    EXPECT_TRUE(f.AutoSize());
    // A new height turns fitting off and gives the own font its size.
    f.SetFitSizeMM(8.467);
    EXPECT_FALSE(f.AutoSize());
    EXPECT_EQ(f.Font().Size(), 24);
    EXPECT_EQ(f.GivenSize(), 24);
}

TEST(FontUtils, FontEquality)
{
    plat::Font a, b;
    a.Name = QStringLiteral("Arial");
    b.Name = QStringLiteral("ARIAL");
    EXPECT_TRUE(TQzFontUtils::isFontEqual(a, b));
    b.FontColor = 0x0000FF;
    EXPECT_FALSE(TQzFontUtils::isFontEqual(a, b));
    b = a;
    b.Style = plat::fsBold;
    EXPECT_FALSE(TQzFontUtils::isFontEqual(a, b));
    b = a;
    b.SetSize(20);
    EXPECT_FALSE(TQzFontUtils::isFontEqual(a, b));
}

TEST(FontUtils, SizeFontToRect)
{
    QImage img(400, 200, QImage::Format_RGB32);
    plat::Canvas canvas(&img);
    plat::Font font;
    font.SetSize(10);

    // No area: unchanged.
    TQzFontUtils::SizeFontToRectV1(canvas, QStringLiteral("abc"), font, 96, plat::Rect{0, 0, 0, 50});
    EXPECT_EQ(font.Size(), 10);
    TQzFontUtils::SizeFontToRectV1(canvas, QStringLiteral("abc"), font, 96, plat::Rect{0, 0, 100, 0});
    EXPECT_EQ(font.Size(), 10);

    // A short text fills the height: 48 px at 96 dpi is 36 pt less the leading.
    TQzFontUtils::SizeFontToRectV1(canvas, QStringLiteral("a"), font, 96, plat::Rect{0, 0, 300, 48});
    EXPECT_GT(font.Size(), 24);
    EXPECT_LE(font.Size(), 36);
    EXPECT_EQ(canvas.font.Size(), font.Size());

    // Too wide even at 4 points: stops at 4.
    TQzFontUtils::SizeFontToRectV1(canvas, QString(200, QLatin1Char('W')), font, 96, plat::Rect{0, 0, 20, 48});
    EXPECT_EQ(font.Size(), 4);

    // An empty text measures "Wyž": it fits where "WWWWWWWW" would not.
    plat::Font empty, wide;
    TQzFontUtils::SizeFontToRectV1(canvas, QString(), empty, 96, plat::Rect{0, 0, 60, 40});
    TQzFontUtils::SizeFontToRectV1(canvas, QStringLiteral("Wy\u017E"), wide, 96, plat::Rect{0, 0, 60, 40});
    EXPECT_EQ(empty.Size(), wide.Size());
    canvas.font = empty;
    EXPECT_LE(canvas.TextWidth(QStringLiteral("Wy\u017E")), 60);
}

TEST(FontUtils, CarriedFontsLoadAndUnload)
{
    TQzFontUtils::LoadFontsFromResource();
    const QList<int> ids = TQzFontUtils::LoadedFontIds();
    ASSERT_EQ(ids.size(), 2);
    const char* families[] = {"Material Design Icons", "OCR B"};
    for (int i = 0; i < 2; ++i) {
        ASSERT_GE(ids[i], 0) << i;
        const QStringList f = QFontDatabase::applicationFontFamilies(ids[i]);
        ASSERT_FALSE(f.isEmpty()) << i;
        EXPECT_TRUE(f.front().startsWith(QLatin1String(families[i]), Qt::CaseInsensitive)) << f.front().toStdString();
    }
    TQzFontUtils::UnloadResFonts();
    EXPECT_TRUE(TQzFontUtils::LoadedFontIds().isEmpty());
    for (int id : ids)
        EXPECT_TRUE(QFontDatabase::applicationFontFamilies(id).isEmpty()) << id;
}
