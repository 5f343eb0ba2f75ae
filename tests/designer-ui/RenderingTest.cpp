// Image export, thumbnails and printing of a design page, checked with
// independent readers: ImageMagick's identify for the files, poppler's
// pdftoppm for the printed PDF.
#include "designer/DesignBox.h"
#include "designer/DesignBoxShapes.h"
#include "designer/DesignBoxText.h"
#include "platform/json/Json.h"
#include "platform/rtl/Exception.h"
#include "printing/pageprinter/DesignBoxPrint.h"
#include "tests/designer/DesignerTestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace {

// "width height format colourspace" as identify reads the file's header.
// The system policy stops at 16000 pixels a side, short of the largest
// export; a policy of the test's own lets identify read those headers.
QString identify(const QString& file)
{
    // Worked out once, on the first call, and reused by every later one. The QFile is local to the
    // lambda, so the policy is flushed and closed before identify first starts.
    static const QString policyDir = [] {
        const QString d = QDir(qEnvironmentVariable("QV_TEST_SANDBOX", QDir::tempPath())).filePath(QStringLiteral("identify-policy"));
        QDir().mkpath(d);
        QFile f(d + QStringLiteral("/policy.xml"));
        if (f.open(QIODevice::WriteOnly))
            f.write(R"(<policymap><policy domain="resource" name="width" value="64KP"/>)"
                    R"(<policy domain="resource" name="height" value="64KP"/></policymap>)");
        return d;
    }();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Added to a copy of the current environment, so the child process keeps PATH and the rest,
    // and the test process itself is not changed.
    env.insert(QStringLiteral("MAGICK_CONFIGURE_PATH"), policyDir);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("identify"),
            {QStringLiteral("-ping"), QStringLiteral("-format"), QStringLiteral("%w %h %m %[colorspace]"), file});
    // A program that does not start, one that takes over 20 seconds and one that exits with an
    // error all end here. The message is returned in place of the header text, so it shows up in
    // the caller's failed comparison.
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return QStringLiteral("identify failed: ") + QString::fromLocal8Bit(p.readAllStandardError());
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
}

bool haveTool(const char* name)
{
    // Searches the PATH, the same way QProcess finds a program that is given without a folder.
    return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty();
}

// A fill without an outline, so that its pixels are exactly the item's.
TDesignBoxItemRectangle* filledRect(TDesignBox& box, float l, float t, float w, float h, TColor colour)
{
    auto* r = AddItem<TDesignBoxItemRectangle>(box, l, t, w, h);
    r->Brush().SetColor(colour);
    r->Pen().SetStyle(TPenStyle::psClear);
    return r;
}

// Bounding box of the pixels close to a colour; empty when there are none.
QRect extentOf(const QImage& img, QColor colour)
{
    // Starts as a null rectangle. Uniting that with the first matching pixel gives just the pixel,
    // so no special case is needed for the first match, and no match leaves it empty.
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            // Each channel may be off by up to 39, which lets slightly blended edge pixels count.
            // For pure blue that accepts anything up to 39 in red and green and from 216 in blue.
            if (std::abs(c.red() - colour.red()) < 40 && std::abs(c.green() - colour.green()) < 40
                && std::abs(c.blue() - colour.blue()) < 40)
                r = r.united(QRect(x, y, 1, 1));
        }
    return r;
}

} // namespace

// Gives each test a temporary folder of its own and a fixed 96 dpi. The pixel sizes expected below
// depend on that resolution, and the check for leftover files depends on the folder starting
// empty.
class RenderingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Checked for the whole fixture, including the tests that read their result through QImage
        // and never call identify.
        if (!haveTool("identify"))
            QV_SKIP_UNLESS_CI("needs ImageMagick (scripts/deps/designer.txt)");
        // A fatal failure in SetUp keeps the test body from running, so no test writes to an
        // invalid folder.
        ASSERT_TRUE(dir.isValid());
    }
    QString file(const QString& name) const { return dir.filePath(name); }

    ScopedScreenDpi dpi{96};
    QTemporaryDir dir;
};

TEST_F(RenderingTest, PngAtAnyZoomAndThumbnailsHaveThePageSize)
{
    struct Case {
        int w, h;
        QString thumbnail;
    };
    // The longer side of a thumbnail is 500 pixels and the other follows the page's proportions,
    // so 100 by 50 mm gives 500 by 250.
    for (const Case& c : {Case{100, 50, QStringLiteral("500 250")}, Case{50, 100, QStringLiteral("250 500")},
                         Case{80, 80, QStringLiteral("500 500")}}) {
        TDesignBox box;
        box.SetPageWidthMM(c.w);
        box.SetPageHeightMM(c.h);
        filledRect(box, 5, 5, 20, 10, clRed);
        // Set before the AfterScale handler is attached, so that the counter sees only the changes
        // the export makes.
        box.SetScale(2.0);
        int scaled = 0;
        box.AfterScale = [&](TDesignBox*) { ++scaled; };
        const QString png = file(QStringLiteral("page.png"));
        box.SaveAsPNG(png, false);
        // The page's size at zoom 1 is expected although the box stands at 200 percent: 100 mm
        // gives 378 pixels, not 756.
        EXPECT_EQ(identify(png), QStringLiteral("%1 %2 PNG sRGB").arg(DesignMMToPixels(c.w)).arg(DesignMMToPixels(c.h)));
        EXPECT_EQ(box.ScalePercent(), 200) << "the zoom comes back";
        EXPECT_EQ(scaled, 2) << "set for the rendering and back";
        const QString thumb = file(QStringLiteral("thumb.png"));
        ASSERT_TRUE(box.getThumbnail().save(thumb));
        EXPECT_EQ(identify(thumb), c.thumbnail + QStringLiteral(" PNG sRGB"));
    }
    // 100 mm / 25.4 * 96 is 377.95 and 50 mm gives 188.98; both are rounded to the nearest pixel.
    EXPECT_EQ(DesignMMToPixels(100), 378);
    EXPECT_EQ(DesignMMToPixels(50), 189);

    // The document's thumbnail is that picture as base64 PNG.
    TDesignBox box;
    // The stored text is broken into lines with CR LF, which are taken out before decoding.
    const QByteArray png = QByteArray::fromBase64(
        box.toJsonObject(false, false, true).getString(QStringLiteral("thumbnail")).remove(QStringLiteral("\r\n")).toLatin1());
    EXPECT_EQ(QImage::fromData(png, "png").size(), QSize(500, 500));
}

TEST_F(RenderingTest, TransparentPngTakesTheCornerColourOut)
{
    TDesignBox box;
    // With a border the corner pixel would belong to the border line, and its colour would be
    // taken out in place of the page's.
    box.SetPageBorder(TBorderStyle::bsNone);
    filledRect(box, 10, 10, 20, 10, clRed);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    box.SaveAsPNG(buffer, true);
    const QImage img = QImage::fromData(buffer.data(), "png");
    ASSERT_FALSE(img.isNull());
    EXPECT_TRUE(img.hasAlphaChannel());
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
    // The middle of the rectangle, which covers 10 to 30 mm across and 10 to 20 mm down.
    const QPoint inside(DesignMMToPixels(20), DesignMMToPixels(15));
    // The comparison includes the alpha value, so the red has to be fully opaque as well.
    EXPECT_EQ(img.pixelColor(inside), QColor(Qt::red));
}

TEST_F(RenderingTest, HugePagesGiveJpegsOfAtMostAboutSixteenThousandPixels)
{
    struct Case {
        int w, h;
        bool grey;
        QString expected;
    };
    // Full size for 5000 by 200 mm would be 18898 by 756 pixels, and the expected size is 85
    // percent of both. An exact limit of 16000 would need 84.7 percent, so the width ends slightly
    // above it. The small page keeps its full size.
    for (const Case& c : {Case{5000, 200, false, QStringLiteral("16063 643 JPEG sRGB")},
                         Case{100, 50, true, QStringLiteral("378 189 JPEG Gray")}}) {
        TDesignBox box;
        box.SetPageWidthMM(c.w);
        box.SetPageHeightMM(c.h);
        // The three channels differ, so the fill is not grey by itself and the Gray result in the
        // second case comes from the flag.
        filledRect(box, 1, 1, 50, 20, 0x00804020);
        const QString jpg = file(QStringLiteral("page.jpg"));
        box.SaveAsJpeg(jpg, 80, c.grey);
        EXPECT_EQ(identify(jpg), c.expected) << c.w;
        // The reduction for a huge page must not stay behind as the box's zoom.
        EXPECT_EQ(box.ScalePercent(), 100);
    }
    EXPECT_EQ(DesignMMToPixels(5000), 18898);
}

TEST_F(RenderingTest, BitmapsFollowTheZoomAndPartsCutTheirBlock)
{
    TDesignBox box;
    box.SetPageWidthMM(60);
    box.SetPageHeightMM(40);
    filledRect(box, 10, 10, 10, 10, clRed);
    QImage at100, at200;
    box.SaveAsBitmap(at100);
    box.SetScale(2.0);
    box.SaveAsBitmap(at200);
    // Unlike SaveAsPNG, this export keeps the current zoom: 227 by 151 pixels at 100 percent, 454
    // by 302 at 200.
    EXPECT_EQ(at200.size(), at100.size() * 2);
    // Back to 100 percent, because the sizes expected from here on are those at zoom 1.
    box.SetScale(1.0);

    QImage part;
    // The four numbers are edges in millimetres, not a position and a size: 10 to 20 each way is a
    // block of 10 mm, or 38 pixels. The red rectangle fills it exactly.
    box.SaveAsBitmap(part, TRectF{10, 10, 20, 20});
    ASSERT_EQ(part.size(), QSize(DesignMMToPixels(10), DesignMMToPixels(10)));
    EXPECT_EQ(part.pixelColor(part.width() / 2, part.height() / 2), QColor(Qt::red));

    const QString bmp = file(QStringLiteral("page.bmp"));
    box.SaveAsBitmap(bmp);
    EXPECT_TRUE(identify(bmp).startsWith(QStringLiteral("227 151 BMP"))) << identify(bmp).toStdString();

    // No background picture unless the print options ask for it.
    QImage background(10, 10, QImage::Format_RGB32);
    background.fill(Qt::green);
    box.CanvasState().BackgroundPicture = background;
    box.CanvasState().BackgroundPos = TDesignBoxBackgroundPosition::bgStretch;
    QImage plain, withPicture;
    box.SaveAsBitmap(plain);
    box.SetPrintOptions({TDesignPrintOption::dpoBackgroundGraphics});
    box.SaveAsBitmap(withPicture);
    // Pixel (50, 5) is about 13 mm across and 1 mm down, above the red rectangle that starts at 10
    // mm, so only the page's background shows there.
    EXPECT_EQ(plain.pixelColor(50, 5), QColor(Qt::white));
    EXPECT_EQ(withPicture.pixelColor(50, 5), QColor(Qt::green));
}

TEST_F(RenderingTest, FailedExportsAreReportedAndKeepTheOldFile)
{
    const QString existing = file(QStringLiteral("keep.png"));
    {
        // The inner block closes the file, so its contents are on disk before an export tries to
        // replace it.
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old contents");
    }
    TDesignBox huge; // far too large to render in memory
    huge.SetPageWidthMM(TDesignBox::MaxPageSizeMM);
    huge.SetPageHeightMM(TDesignBox::MaxPageSizeMM);
    // Its page can be rendered; only the missing folder makes its exports fail. That keeps the two
    // causes apart.
    TDesignBox fine;
    struct Case {
        const char* name;
        TDesignBox* box;
        QString path;
    };
    for (const Case& c : {Case{"page too large", &huge, existing},
                          Case{"no such folder", &fine, file(QStringLiteral("missing/page.png"))}}) {
        EXPECT_THROW(c.box->SaveAsPNG(c.path, false), plat::EStreamError) << c.name;
        EXPECT_THROW(c.box->SaveAsBitmap(c.path), plat::EStreamError) << c.name;
    }
    EXPECT_THROW(fine.SaveAsJpeg(file(QStringLiteral("missing/page.jpg")), 90, false), plat::EStreamError);
    QImage untouched(3, 3, QImage::Format_RGB32);
    // The overload that fills an image does not throw. A caller can notice the failure only by the
    // image being unchanged.
    huge.SaveAsBitmap(untouched);
    EXPECT_EQ(untouched.size(), QSize(3, 3)) << "a rendering too large leaves the bitmap as it was";
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old contents"));
    // An export that fails half way must not leave a partly written file under another name
    // either.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("keep.png")})
        << "no temporary file is left";
}

TEST_F(RenderingTest, PrintIsTrueSizeAtThePrintersResolutionFromThePrintableArea)
{
    if (!haveTool("pdftoppm"))
        QV_SKIP_UNLESS_CI("needs poppler-utils");
    // The fixture's SetUp does not do this, so the only test here that prints does it for itself.
    registerDesignerDrawingClasses();
    TDesignBox box;
    box.SetPageWidthMM(150);
    box.SetPageHeightMM(100);
    box.SetPageBorder(TBorderStyle::bsNone);
    // Lies at the page's origin, so its left and top edges on the sheet show the print offset
    // directly. Blue, red and black are far enough apart for extentOf to tell the three items from
    // each other.
    filledRect(box, 0, 0, 100, 20, plat::clBlue);
    auto* hidden = filledRect(box, 0, 30, 50, 10, clRed);
    TItemOptions o = hidden->Options();
    o.Exclude(TItemOption::canPrint);
    hidden->SetOptions(o);
    auto* text = AddItem<TDesignBoxItemText>(box, 20, 50, 40, 15);
    text->SetTextAutoSize(TDesignTextAutoSize::tasNone);
    text->Font().SetSize(12);
    text->SetText(QStringLiteral("H"));
    // A zoom other than 1 shows that the printed size does not depend on it.
    box.SetScale(1.5);

    auto printer = [](const QString& out) {
        // Each call makes a new printer. In the calls below it is a temporary that lives until
        // PrintDesignBox has returned and is then destroyed, so the PDF is finished before
        // pdftoppm opens it.
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(out);
        p->setResolution(300);
        p->setPageSize(QPageSize(QPageSize::A4));
        p->setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        return p;
    };
    const QString pdf = file(QStringLiteral("print.pdf"));
    PrintDesignBox(box, *printer(pdf));
    EXPECT_EQ(box.ScalePercent(), 150);
    // The item must be left out of the print without staying hidden on screen.
    EXPECT_TRUE(hidden->Visible());

    QProcess raster;
    // The top-left part of the sheet, where the page's items are.
    raster.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                  QStringLiteral("-x"), QStringLiteral("0"), QStringLiteral("-y"), QStringLiteral("0"),
                  QStringLiteral("-W"), QStringLiteral("1500"), QStringLiteral("-H"), QStringLiteral("1000"), pdf,
                  file(QStringLiteral("print"))});
    // The cut is 1500 by 1000 pixels, about 127 by 85 mm at 300 dpi. With the 10 mm margin the
    // blue bar ends at 110 mm across and the text at 75 mm down, so all the items fit.
    ASSERT_TRUE(raster.waitForFinished(30000));
    ASSERT_EQ(raster.exitCode(), 0) << raster.readAllStandardError().constData();
    const QImage page(file(QStringLiteral("print.png")));
    ASSERT_FALSE(page.isNull());
    const QRect blue = extentOf(page, QColor(0, 0, 255));
    // 100 / 25.4 * 300 is 1181.1, and the 10 mm margin is 118.1. A margin counted twice would put
    // the left edge at 236.
    EXPECT_NEAR(blue.width(), 1181, 1) << "100 mm at 300 dpi";
    EXPECT_NEAR(blue.height(), 236, 1) << "20 mm at 300 dpi";
    EXPECT_NEAR(blue.left(), 118, 1) << "10 mm from the paper's edge, the offset counted once";
    EXPECT_NEAR(blue.top(), 118, 1);
    EXPECT_TRUE(extentOf(page, QColor(255, 0, 0)).isEmpty()) << "an item that may not print";
    // A 12-point capital is about 8.6 points high: 36 pixels at 300 dpi.
    const QRect letter = extentOf(page, QColor(0, 0, 0));
    // 8.6 / 72 * 300 is 35.8. The wide tolerance allows for fonts whose capitals differ in height.
    EXPECT_NEAR(letter.height(), 36, 5);

    // A printer that cannot start: reported, and everything as it was.
    EXPECT_THROW(PrintDesignBox(box, *printer(file(QStringLiteral("missing/print.pdf")))), plat::Exception);
    EXPECT_TRUE(hidden->Visible());
    EXPECT_TRUE(hidden->HasOption(TItemOption::canSize));
    EXPECT_EQ(box.ScalePercent(), 150);
}
