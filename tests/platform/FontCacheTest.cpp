// The canvas font cache: entries per font and device, widths and pixels the
// same as Qt's own text layout, the shaping fallback, and the layout-table
// scan that decides which characters may skip shaping.
#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <cstring>
#include <random>
#include <thread>

#include "platform/gdi/Canvas.h"
#include "platform/gdi/FontCache.h"
#include "platform/gdi/OpenTypeLayout.h"

using namespace plat;

namespace {

Font font(const char* name, int height, FontStyles style = 0)
{
    Font f;
    f.Name = QString::fromUtf8(name);
    f.Height = height;
    f.Style = style;
    f.PixelsPerInch = 96;
    return f;
}

QImage image(int w, int h, int dpi = 96)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.setDotsPerMeterX(int(dpi / 0.0254 + 0.5));
    img.setDotsPerMeterY(int(dpi / 0.0254 + 0.5));
    img.fill(Qt::white);
    return img;
}

const char* const kFaces[] = {"Arial", "Times New Roman", "Courier New", "Arial Narrow", "DejaVu Sans"};
const char* const kTexts[] = {
    "CABLE-0042-RACK-B", "Patch 7/12", "W.A.V.E. Ty", "0123456789", "\xc3\xa9t\xc3\xa9 \xc3\x85ngstr\xc3\xb6m",
    "office fi fl",                                   // ligatures in some faces
    "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d",               // Hebrew
    "A\xcc\x81" "b",                                  // combining acute
    "soft\xc2\xad" "hyphen", "tab\there", "",
};

TEST(FontCache, SameFontSameEntryOtherFontsNever)
{
    ClearFontCache();
    QImage img = image(10, 10);
    QImage printer = image(10, 10, 300);
    const Font base = font("Arial", -16);
    const CachedFont* a = &*CachedFontFor(base, &img);
    EXPECT_EQ(&*CachedFontFor(base, &img), a);
    EXPECT_EQ(FontCacheSize(), 1);

    Font bigger = base, bold = base, face = base, wide = base, cell = base;
    bigger.Height = -17;
    bold.Style = fsBold;
    face.Name = QStringLiteral("Times New Roman");
    wide.Width = 12;
    cell.Height = 16; // cell height, not character height
    struct Case {
        const char* what;
        Font f;
        QPaintDevice* device;
        int charExtra;
        double wordSpacing;
    } const cases[] = {
        {"size", bigger, &img, 0, 0},   {"style", bold, &img, 0, 0},      {"face", face, &img, 0, 0},
        {"width", wide, &img, 0, 0},    {"cell height", cell, &img, 0, 0}, {"resolution", base, &printer, 0, 0},
        {"spacing", base, &img, 2, 0}, {"word spacing", base, &img, 0, 1.5},
    };
    const QString text = QStringLiteral("Hello World");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CachedFont& other = CachedFontFor(c.f, c.device, c.charExtra, c.wordSpacing);
        EXPECT_NE(&other, a);
        // Each entry measures as its own QFont does.
        QFont q = ToQFont(c.f, c.device);
        if (c.charExtra) q.setLetterSpacing(QFont::AbsoluteSpacing, c.charExtra);
        if (c.wordSpacing != 0) q.setWordSpacing(c.wordSpacing);
        EXPECT_EQ(other.Width(text), QFontMetrics(q, c.device).horizontalAdvance(text));
        EXPECT_EQ(other.Ascent(), QFontMetrics(q, c.device).ascent());
    }
    EXPECT_NE(CachedFontFor(bold, &img)->Width(text), a->Width(text));
    EXPECT_NE(CachedFontFor(base, &img, 2)->Width(text), a->Width(text));
    // Colour and escapement do not make another font.
    Font turned = base;
    turned.Escapement = 900;
    turned.FontColor = clRed;
    EXPECT_EQ(&*CachedFontFor(turned, &img), a);
}

TEST(FontCache, WidthsAndPixelsMatchQtLayout)
{
    QImage probe = image(10, 10);
    int simple = 0;
    for (const char* face : kFaces) {
        for (const int h : {-7, -11, -16, -27, 20}) {
            for (const FontStyles st : {0u, unsigned(fsBold), unsigned(fsItalic), unsigned(fsBold | fsItalic)}) {
                const Font f = font(face, h, st);
                const CachedFont& cf = CachedFontFor(f, &probe);
                const QFont q = ToQFont(f, &probe);
                const QFontMetrics fm(q, &probe);
                for (const char* t : kTexts) {
                    const QString text = QString::fromUtf8(t);
                    SCOPED_TRACE(testing::Message() << face << " " << h << " style " << st << " '" << t << "'");
                    ASSERT_EQ(cf.Width(text), fm.horizontalAdvance(text));
                    simple += cf.IsSimple(text);
                    // Drawn through the cache (a glyph run where simple) and by Qt.
                    QImage ours = image(420, 60), qt = image(420, 60);
                    {
                        QPainter p(&ours);
                        p.translate(5, 3);
                        p.setPen(Qt::black);
                        cf.Draw(p, QPoint(2, fm.ascent()), text);
                    }
                    {
                        QPainter p(&qt);
                        p.translate(5, 3);
                        p.setPen(Qt::black);
                        p.setFont(q);
                        p.drawText(QPoint(2, fm.ascent()), text);
                    }
                    ASSERT_TRUE(ours == qt);
                }
            }
        }
    }
    EXPECT_GT(simple, 200); // the glyph path was taken, not only the fallback
}

// Glyphs that land alone on one colour are copied from remembered pixels;
// on mixed backgrounds, over other glyphs or in other colours they must
// still give Qt's pixels.
TEST(FontCache, GlyphsOverPlainAndMixedBackgroundsMatchQt)
{
    struct Scene {
        const char* name;
        QRgb pen;
        void (*paint)(QImage&);
    };
    const Scene scenes[] = {
        {"plain", qRgb(200, 0, 0), [](QImage& img) { img.fill(qRgb(51, 102, 153)); }},
        {"split", qRgb(255, 255, 255),
         [](QImage& img) {
             img.fill(qRgb(0, 0, 0));
             QPainter(&img).fillRect(0, 0, img.width(), 14, QColor(250, 250, 0));
         }},
        {"stripe", qRgb(0, 0, 0),
         [](QImage& img) {
             img.fill(Qt::white);
             QPainter(&img).fillRect(30, 0, 3, img.height(), QColor(0, 128, 0));
         }},
    };
    for (const char* t : {"1 2 3 4 x", "0123 AVAW yjq"})
    for (const char* face : {"Arial", "Times New Roman", "Courier New"}) {
        const QString text = QString::fromLatin1(t);
        for (const int h : {-11, -27}) {
            const Font f = font(face, h);
            QImage probe = image(10, 10);
            const CachedFont& cf = CachedFontFor(f, &probe);
            const QFont q = ToQFont(f, &probe);
            for (const Scene& sc : scenes) {
                SCOPED_TRACE(testing::Message() << face << " " << h << " " << sc.name << " '" << t << "'");
                QImage ours = image(300, 40), qt = image(300, 40);
                sc.paint(ours);
                sc.paint(qt);
                // Twice, the second time a pixel to the right: over its own glyphs.
                for (int dx : {0, 1}) {
                    {
                        QPainter p(&ours);
                        p.translate(4 + dx, 2);
                        p.setPen(QColor(sc.pen));
                        cf.Draw(p, QPoint(0, cf.Ascent()), text);
                    }
                    {
                        QPainter p(&qt);
                        p.translate(4 + dx, 2);
                        p.setPen(QColor(sc.pen));
                        p.setFont(q);
                        p.drawText(QPoint(0, cf.Ascent()), text);
                    }
                    ASSERT_TRUE(ours == qt) << "pass " << dx;
                }
            }
        }
    }
}

// Runs of many large glyphs in several colours fill the remembered pixels
// of a font more than once; every run still draws Qt's pixels.
TEST(FontCache, RememberedGlyphPixelsStartAfreshWhenFull)
{
    const Font f = font("Arial", -48);
    QImage probe = image(10, 10);
    const CachedFont& cf = CachedFontFor(f, &probe);
    const QFont q = ToQFont(f, &probe);
    const QString text = QStringLiteral("A B C D E F G H I J K L M N O P Q R S T U V W X Y Z");
    for (const QRgb pen : {qRgb(0, 0, 0), qRgb(200, 0, 0), qRgb(0, 0, 200), qRgb(0, 120, 0)}) {
        SCOPED_TRACE(testing::Message() << std::hex << pen);
        QImage ours = image(1800, 70), qt = image(1800, 70);
        {
            QPainter p(&ours);
            p.setPen(QColor(pen));
            cf.Draw(p, QPoint(4, cf.Ascent() + 4), text);
        }
        {
            QPainter p(&qt);
            p.setPen(QColor(pen));
            p.setFont(q);
            p.drawText(QPoint(4, cf.Ascent() + 4), text);
        }
        ASSERT_TRUE(ours == qt);
    }
}

TEST(FontCache, ComplexTextIsShaped)
{
    QImage img = image(10, 10);
    const CachedFont& sans = CachedFontFor(font("Arial", -14), &img);
    EXPECT_TRUE(sans.IsSimple(u"Rack 12/B \u00e9\u00c5\u00df"));
    EXPECT_FALSE(sans.IsSimple(u"\u05e9\u05dc\u05d5\u05dd"));     // Hebrew
    EXPECT_FALSE(sans.IsSimple(u"A\u0301"));                      // combining mark
    EXPECT_FALSE(sans.IsSimple(u"a\u00adb"));                     // soft hyphen, hidden by shaping
    EXPECT_FALSE(sans.IsSimple(u"a\tb"));                         // controls
    EXPECT_FALSE(sans.IsSimple(u"\u4e2d"));                       // other scripts, fallback faces
    // DejaVu Sans forms ligatures from f: text with f is shaped.
    const CachedFont& dejavu = CachedFontFor(font("DejaVu Sans", -14), &img);
    if (QFontDatabase::families().contains(QStringLiteral("DejaVu Sans"))) {
        EXPECT_FALSE(dejavu.IsSimple(u"office"));
        EXPECT_EQ(dejavu.Width(u"office"), QFontMetrics(ToQFont(font("DejaVu Sans", -14), &img), &img)
                                              .horizontalAdvance(QStringLiteral("office")));
    }
    // Letter spacing is left to Qt.
    EXPECT_FALSE(CachedFontFor(font("Arial", -14), &img, 3)->IsSimple(u"Rack"));
}

TEST(FontCache, CanvasTextMovesPenByMeasuredWidth)
{
    QImage img = image(300, 60);
    Canvas c(&img);
    c.font = font("Arial", -20);
    c.brush.Style = bsClear;
    const QString text = QStringLiteral("Rack 7/12");
    ASSERT_TRUE(CachedFontFor(c.font, &img)->IsSimple(text));
    c.TextOut(10, 10, text);
    EXPECT_EQ(c.PenPos().X, 10 + QFontMetrics(ToQFont(c.font, &img), &img).horizontalAdvance(text));
    c.End();
    // Ink lies within the measured advance (plus the last glyph's overhang).
    int right = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128) right = std::max(right, x);
    EXPECT_GT(right, 10 + c.TextWidth(text) - 12);
    EXPECT_LT(right, 10 + c.TextWidth(text) + 2);
}

// TextOutEach draws what TextOut gives character by character, whether
// the characters go as one run or (glyphs reaching the next cell) one by one.
TEST(FontCache, TextOutEachMatchesTextOutPerCharacter)
{
    struct Case {
        const char* face;
        int height;
        FontStyles style;
        int step;
        bool opaque;
        unsigned align;
    } const cases[] = {
        {"Arial", -18, 0, 21, true, TA_LEFT | TA_TOP},
        {"Arial", -18, 0, 21, false, TA_LEFT | TA_TOP},
        {"Times New Roman", -30, fsItalic, 9, true, TA_LEFT | TA_TOP}, // overlapping cells
        {"Courier New", -16, fsBold, 14, true, TA_CENTER | TA_BASELINE},
        {"DejaVu Sans", -16, fsUnderline, 12, true, TA_LEFT | TA_TOP}, // drawn by Qt
    };
    const QString digits = QStringLiteral("5901234123457");
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.face << " step " << k.step);
        QImage each = image(400, 80), single = image(400, 80);
        std::vector<int> xs;
        for (int i = 0; i < digits.size(); ++i) xs.push_back(8 + k.step * i + (i > 6 ? 5 : 0));
        Point pen[2];
        for (int pass = 0; pass < 2; ++pass) {
            QImage& img = pass ? single : each;
            Canvas c(&img);
            c.font = font(k.face, k.height, k.style);
            c.font.FontColor = clNavy;
            c.brush = {clYellow, k.opaque ? bsSolid : bsClear};
            c.SetTextAlign(k.align);
            if (pass == 0) {
                c.TextOutEach(xs, 30, digits);
            } else {
                for (int i = 0; i < digits.size(); ++i) c.TextOut(xs[size_t(i)], 30, QString(digits[i]));
            }
            pen[pass] = c.PenPos();
            c.End();
        }
        EXPECT_TRUE(each == single);
        EXPECT_EQ(pen[0], pen[1]);
    }
}

TEST(FontCache, LeastRecentlyUsedEntriesMakeRoom)
{
    ClearFontCache();
    QImage img = image(10, 10);
    const Font kept = font("Arial", -10);
    const CachedFont* first = &*CachedFontFor(kept, &img);
    for (int h = 11; h < 160; ++h) {
        CachedFontFor(font("Arial", -h), &img);
        EXPECT_EQ(&*CachedFontFor(kept, &img), first); // in use all along: never dropped
    }
    EXPECT_LE(FontCacheSize(), 128);
    EXPECT_EQ(CachedFontFor(font("Arial", -159), &img)->Width(u"Label"),
              QFontMetrics(ToQFont(font("Arial", -159), &img), &img).horizontalAdvance(QStringLiteral("Label")));
}

TEST(FontCache, FontDatabaseChangeDropsEntries)
{
    QImage img = image(10, 10);
    CachedFontFor(font("Arial", -12), &img);
    ASSERT_GT(FontCacheSize(), 0);
    const unsigned before = FontCacheGeneration();
    QFile ttf(QStringLiteral("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"));
    if (!ttf.open(QIODevice::ReadOnly)) QV_SKIP_UNLESS_CI("no font file to add (fonts-liberation)");
    const int id = QFontDatabase::addApplicationFontFromData(ttf.readAll());
    ASSERT_GE(id, 0);
    EXPECT_NE(FontCacheGeneration(), before);
    CachedFontFor(font("Arial", -12), &img);
    EXPECT_EQ(FontCacheSize(), 1); // rebuilt, the old entries gone
    QFontDatabase::removeApplicationFont(id);
}

TEST(FontCache, EachThreadHasItsOwnEntries)
{
    QImage img = image(10, 10);
    const int here = CachedFontFor(font("Arial", -15), &img)->Width(u"Label 42");
    int there = -1, entries = -1;
    std::thread t([&] {
        QImage local = image(10, 10);
        there = CachedFontFor(font("Arial", -15), &local)->Width(u"Label 42");
        entries = FontCacheSize();
    });
    t.join();
    EXPECT_EQ(there, here);
    EXPECT_EQ(entries, 1);
}

// ---- layout tables ----------------------------------------------------------

QRawFont rawFont(const char* family)
{
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(20);
    return QRawFont::fromFont(f);
}

std::vector<uint32_t> glyphsOf(const QRawFont& raw, const QString& chars)
{
    const QList<quint32> g = raw.glyphIndexesForString(chars);
    return {g.begin(), g.end()};
}

TEST(OpenTypeLayout, LigatureStartsAndPlainLetters)
{
    if (!QFontDatabase::families().contains(QStringLiteral("DejaVu Sans"))) QV_SKIP_UNLESS_CI("needs fonts-dejavu-core");
    const QRawFont raw = rawFont("DejaVu Sans");
    ASSERT_EQ(raw.familyName(), QStringLiteral("DejaVu Sans"));
    const std::vector<uint32_t> glyphs = glyphsOf(raw, QStringLiteral("fHk0"));
    std::vector<bool> affected;
    EXPECT_TRUE(FindShapedGlyphs(raw.fontTable("GSUB"), raw.fontTable("GPOS"), glyphs, affected));
    ASSERT_EQ(affected.size(), 4u);
    EXPECT_TRUE(affected[0]);  // f starts the fi/fl ligatures
    EXPECT_FALSE(affected[1]); // H, k and 0 are left alone
    EXPECT_FALSE(affected[2]);
    EXPECT_FALSE(affected[3]);
}

TEST(OpenTypeLayout, FontsWithoutFeaturesAndDamagedTables)
{
    const QRawFont raw = rawFont("Liberation Sans");
    const std::vector<uint32_t> glyphs = glyphsOf(raw, QStringLiteral("office 0123"));
    std::vector<bool> affected;
    const QByteArray gsub = raw.fontTable("GSUB"), gpos = raw.fontTable("GPOS");
    EXPECT_TRUE(FindShapedGlyphs(gsub, gpos, glyphs, affected));
    EXPECT_EQ(std::count(affected.begin(), affected.end(), true), 0);
    EXPECT_TRUE(FindShapedGlyphs({}, {}, glyphs, affected)); // no tables at all
    EXPECT_EQ(std::count(affected.begin(), affected.end(), true), 0);

    // Truncated or garbled tables: every glyph counts as shaped.
    const QRawFont dejavu = rawFont("DejaVu Sans");
    const QByteArray real = dejavu.fontTable("GSUB");
    for (const QByteArray& bad : {real.left(real.size() / 3), real.left(7), QByteArray("\x00\x02\x00\x00", 4),
                                  QByteArray(64, '\xff')}) {
        if (real.isEmpty()) break;
        EXPECT_FALSE(FindShapedGlyphs(bad, {}, glyphs, affected));
        EXPECT_EQ(std::count(affected.begin(), affected.end(), true), qsizetype(glyphs.size()));
    }
    // A lookup that refers to itself through a context rule ends.
    QByteArray loop(64, '\0');
    auto put = [&](int at, int v) {
        loop[at] = char(v >> 8);
        loop[at + 1] = char(v);
    };
    put(0, 1);  // version 1.0
    put(4, 10); // script list: no scripts
    put(6, 12); // feature list
    put(8, 30); // lookup list
    put(12, 1); // one feature, "liga", at 12 + 8
    std::memcpy(loop.data() + 14, "liga", 4);
    put(18, 8);
    put(22, 1); // its one lookup: 0
    put(30, 1); // one lookup, at 30 + 4
    put(32, 4);
    put(34, 5); // context substitution, one subtable at 34 + 8
    put(38, 1);
    put(40, 8);
    put(42, 3); // format 3: one input glyph, one record
    put(44, 1);
    put(46, 1);
    put(48, 14); // coverage at 42 + 14: format 1, no glyphs
    put(56, 1);
    // record (50): sequence index 0, lookup 0, the lookup itself
    EXPECT_TRUE(FindShapedGlyphs(loop, {}, glyphs, affected));
}

} // namespace

namespace {

// Draws text into img through the cache and, into ref, with QPainter::drawText,
// the painter set up the same way by setup.
template <class Setup>
void drawBoth(QImage& img, QImage& ref, const Font& f, QPoint origin, const QString& text, Setup setup)
{
    const CachedFontHandle cf = CachedFontFor(f, &img);
    {
        QPainter p(&img);
        setup(p);
        cf->Draw(p, origin, text);
    }
    {
        QPainter p(&ref);
        setup(p);
        p.setFont(ToQFont(f, &ref));
        p.drawText(origin, text);
    }
}

} // namespace

// The glyph path drew as a transparent, left-to-right painter would whatever
// the painter said: an opaque background lost its box, right-to-left layout
// its moved punctuation.
TEST(FontCache, OpaqueBackgroundAndRightToLeftAreQtsToDraw)
{
    struct Case { const char* what; Qt::BGMode mode; Qt::LayoutDirection dir; };
    const Case cases[] = {
        {"opaque", Qt::OpaqueMode, Qt::LeftToRight},
        {"right to left", Qt::TransparentMode, Qt::RightToLeft},
        {"both", Qt::OpaqueMode, Qt::RightToLeft},
    };
    for (const Case& c : cases)
        for (const char* t : {"Port 12.", "(A-7) x", "0123"}) {
            SCOPED_TRACE(testing::Message() << c.what << " '" << t << "'");
            QImage ours = image(200, 40), qt = image(200, 40);
            drawBoth(ours, qt, font("Arial", -16), QPoint(40, 25), QString::fromLatin1(t), [&](QPainter& p) {
                p.setPen(Qt::black);
                p.setBackground(QColor(255, 200, 0));
                p.setBackgroundMode(c.mode);
                p.setLayoutDirection(c.dir);
            });
            EXPECT_TRUE(ours == qt);
        }
}

// Random text, faces, sizes, styles, resolutions, image formats, clips,
// opacity and offsets (fixed seed): the cache draws what drawText draws.
TEST(FontCache, RandomTextMatchesDrawText)
{
    std::mt19937 rng(20261217);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    const QImage::Format formats[] = {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_ARGB32,
                                      QImage::Format_RGB888, QImage::Format_Grayscale8};
    const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .,:;-/()#+";
    int simple = 0;
    for (int n = 0; n < 2500; ++n) {
        Font f = font(kFaces[pick(4)], -(6 + pick(30)), FontStyles(pick(4)));
        const int dpi = pick(2) ? 96 : 300;
        f.PixelsPerInch = dpi;
        QString text;
        for (int k = 1 + pick(14); k > 0; --k)
            text += QLatin1Char(alphabet[pick(int(sizeof alphabet) - 1)]);
        QImage ours(160, 60, formats[pick(5)]);
        ours.setDotsPerMeterX(int(dpi / 0.0254 + 0.5));
        ours.setDotsPerMeterY(int(dpi / 0.0254 + 0.5));
        ours.fill(QColor(pick(256), pick(256), pick(256)));
        QImage qt = ours;
        const QRect clip = pick(3) == 0 ? QRect(pick(60), pick(20), 20 + pick(100), 10 + pick(40)) : QRect();
        const double opacity = pick(4) == 0 ? 0.5 : 1.0;
        const QPoint offset(pick(7), pick(7));
        const QColor pen(pick(256), pick(256), pick(256));
        simple += CachedFontFor(f, &ours)->IsSimple(text);
        SCOPED_TRACE(testing::Message() << "case " << n << " '" << text.toStdString() << "'");
        drawBoth(ours, qt, f, QPoint(2, 40), text, [&](QPainter& p) {
            p.translate(offset);
            if (!clip.isNull())
                p.setClipRect(clip);
            p.setOpacity(opacity);
            p.setPen(pen);
        });
        ASSERT_TRUE(ours == qt);
    }
    EXPECT_GT(simple, 1000); // the glyph path was taken
}

// The off switch sends measuring and drawing through Qt's layout.
TEST(FontCache, OffSwitchSendsEverythingThroughQt)
{
    QImage img = image(10, 10);
    const CachedFontHandle cf = CachedFontFor(font("Arial", -12), &img);
    SetFastTextEnabled(true);
    ASSERT_TRUE(cf->IsSimple(u"Port 12"));
    SetFastTextEnabled(false);
    EXPECT_FALSE(FastTextEnabled());
    EXPECT_FALSE(cf->IsSimple(u"Port 12"));
    EXPECT_EQ(cf->Width(u"Port 12"), cf->Metrics().horizontalAdvance(QStringLiteral("Port 12")));
    SetFastTextEnabled(qEnvironmentVariable("QV_FAST_TEXT") != QLatin1String("0"));
    EXPECT_EQ(cf->IsSimple(u"Port 12"), FastTextEnabled());
}

// A handle keeps its font while the cache drops entries.
TEST(FontCache, HandlesOutliveCacheDrops)
{
    QImage img = image(10, 10);
    const CachedFontHandle held = CachedFontFor(font("Arial", -13), &img);
    const int width = held->Width(u"Rack 7");
    ClearFontCache();
    for (int h = 1; h < 200; ++h)
        CachedFontFor(font("Times New Roman", -h), &img); // more than the cache keeps
    EXPECT_EQ(held->Width(u"Rack 7"), width);
}

// Painters open with an automatic layout direction: the glyph path took
// none of them, so no text on any canvas went through it. It must take
// default painters (text at once and each character apart) and still draw
// drawText's pixels.
TEST(FontCache, GlyphPathTakesDefaultPainters)
{
    const QString text = QStringLiteral("0123456789 Port/12");
    const QString digits = QStringLiteral("5901234");
    for (const char* face : {"Arial", "Times New Roman", "Courier New", "Arial Narrow"})
        for (const int h : {-9, -11, -13, -16, -21, -34})
            for (const int dpi : {96, 300}) {
                SCOPED_TRACE(testing::Message() << face << " " << h << " at " << dpi);
                Font f = font(face, h);
                f.PixelsPerInch = dpi;
                QImage probe = image(10, 10, dpi);
                const CachedFontHandle cf = CachedFontFor(f, &probe);
                const QFont q = ToQFont(f, &probe);
                ASSERT_TRUE(cf->IsSimple(text));
                std::vector<QPoint> origins;
                for (int i = 0; i < digits.size(); ++i)
                    origins.emplace_back(5 + i * (cf->Width(u"0") + 3), 45);
                QImage each = image(400, 60, dpi), single = image(400, 60, dpi);
                {
                    QPainter p(&each);
                    ASSERT_EQ(p.layoutDirection(), Qt::LayoutDirectionAuto);
                    p.setPen(Qt::darkBlue);
                    ASSERT_TRUE(cf->DrawChars(p, origins, digits));
                    cf->Draw(p, QPoint(3, 20), text);
                }
                {
                    QPainter p(&single);
                    p.setPen(Qt::darkBlue);
                    p.setFont(q);
                    for (int i = 0; i < digits.size(); ++i)
                        p.drawText(origins[size_t(i)], QString(digits[i]));
                    p.drawText(QPoint(3, 20), text);
                }
                ASSERT_TRUE(each == single);
            }
}

// TextOut on a plain image writes remembered glyphs without a painter; a
// clip over the whole image sends the same call through the painter.
TEST(FontCache, TextOutWithoutPainterMatchesPainter)
{
    for (const char* face : {"Arial", "Times New Roman", "Courier New"})
        for (const int h : {-9, -13, -22})
            for (const bool opaque : {false, true})
                for (const Color colour : {clBlack, clNavy}) {
                    SCOPED_TRACE(testing::Message() << face << " " << h << (opaque ? " opaque" : "") << " " << colour);
                    QImage direct = image(300, 50), painted = image(300, 50);
                    for (QImage* img : {&direct, &painted}) {
                        Canvas c(img);
                        if (img == &painted)
                            c.SetClipRect({0, 0, 300, 50});
                        c.font = font(face, h);
                        c.font.FontColor = colour;
                        c.brush = {clYellow, opaque ? bsSolid : bsClear};
                        c.TextOut(4, 3, QStringLiteral("CABLE-0042 RACK/7"));
                        c.TextOut(150, 20, QStringLiteral("12"));
                        c.TextOut(151, 21, QStringLiteral("34")); // over its own glyphs
                        c.End();
                    }
                    ASSERT_TRUE(direct == painted);
                }
}

// Text that needs shaping is drawn from the glyph runs Qt's layout gave it
// the first time: the pixels of drawText and the width of Qt's metrics, the
// first time and again.
TEST(FontCache, ShapedTextRunsMatchDrawTextAgainAndAgain)
{
    std::mt19937 rng(20261218);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    const QImage::Format formats[] = {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_ARGB32,
                                      QImage::Format_RGB888};
    const QString pieces[] = {
        QStringLiteral("office"), QStringLiteral("fi"), QStringLiteral("ffl"), QStringLiteral("Rack 7"),
        QStringLiteral("A\u0301"), QStringLiteral("e\u0308"), QStringLiteral("soft\u00adhyphen"),
        QStringLiteral("\u041a\u0430\u0431\u0435\u043b\u044c"), QStringLiteral("\u039a\u03b1\u03bb\u03ce\u03b4\u03b9\u03bf"),
        QStringLiteral("\u4e2d\u6587"), QStringLiteral("\u05e9\u05dc\u05d5\u05dd"), QStringLiteral(" -/# "),
        QStringLiteral("\u0142\u0105\u010d"), QStringLiteral("\u2013\u2192\u00b0"),
    };
    int shaped = 0;
    for (int n = 0; n < 600; ++n) {
        const char* face = kFaces[pick(5)];
        Font f = font(face, -(6 + pick(30)), FontStyles(pick(4)));
        const int dpi = pick(2) ? 96 : 300;
        f.PixelsPerInch = dpi;
        QString text;
        for (int k = 1 + pick(4); k > 0; --k)
            text += pieces[pick(int(std::size(pieces)))];
        QImage first(220, 70, formats[pick(4)]);
        first.setDotsPerMeterX(int(dpi / 0.0254 + 0.5));
        first.setDotsPerMeterY(int(dpi / 0.0254 + 0.5));
        first.fill(QColor(pick(256), pick(256), pick(256)));
        const QRect clip = pick(3) == 0 ? QRect(pick(60), pick(20), 20 + pick(100), 10 + pick(40)) : QRect();
        const double opacity = pick(4) == 0 ? 0.5 : 1.0;
        const QPoint offset(pick(7), pick(7));
        const QColor pen(pick(256), pick(256), pick(256));
        const CachedFontHandle cf = CachedFontFor(f, &first);
        shaped += cf->IsSimple(text) ? 0 : 1;
        SCOPED_TRACE(testing::Message() << "case " << n << " '" << text.toStdString() << "' " << face);
        const int qtWidth = QFontMetrics(ToQFont(f, &first), &first).horizontalAdvance(text);
        for (int round = 0; round < 2; ++round) {
            QImage ours = first, qt = first;
            drawBoth(ours, qt, f, QPoint(2, 45), text, [&](QPainter& p) {
                p.translate(offset);
                if (!clip.isNull())
                    p.setClipRect(clip);
                p.setOpacity(opacity);
                p.setPen(pen);
            });
            ASSERT_TRUE(ours == qt) << "round " << round;
            ASSERT_EQ(cf->Width(text), qtWidth) << "round " << round;
        }
    }
    EXPECT_GT(shaped, 500);
}
