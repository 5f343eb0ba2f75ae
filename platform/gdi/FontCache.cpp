#include "platform/gdi/FontCache.h"

#include "platform/gdi/OpenTypeLayout.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QTextLayout>
#include <QVarLengthArray>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace plat {

// ---- one font ---------------------------------------------------------------

CachedFont::CachedFont(const QFont& font, QPaintDevice* device, bool spaced)
    : m_font(font), m_metrics(device ? QFontMetrics(font, device) : QFontMetrics(font)), m_spaced(spaced),
      m_decorated(font.underline() || font.strikeOut()), m_deviceFont(device ? QFont(font, device) : font)
{
    m_ascent = m_metrics.ascent();
    m_descent = m_metrics.descent();
    m_leading = m_metrics.leading();
    m_averageWidth = m_metrics.averageCharWidth();
    m_maxWidth = m_metrics.maxWidth();
}

void CachedFont::loadGlyphs() const
{
    m_loaded = true;
    m_state.fill(Shaped);
    m_raw = QRawFont::fromFont(m_deviceFont);
    if (!m_raw.isValid())
        return;
    // QPainter::setFont completes the font from the device's default font;
    // the glyph run may stand in for drawText only where that gives the
    // same font engine.
    m_drawable = QRawFont::fromFont(m_deviceFont.resolve(QFont())) == m_raw;
    // Layout machinery the scan does not read (AAT, Graphite) may change any glyph.
    for (const char* tag : {"morx", "mort", "kerx", "trak", "Silf"})
        if (!m_raw.fontTable(tag).isEmpty())
            return;
    QChar chars[kCount];
    for (int i = 0; i < kCount; ++i)
        chars[i] = QChar(char16_t(kFirst + i));
    int n = kCount;
    if (!m_raw.glyphIndexesForChars(chars, kCount, m_glyph.data(), &n) || n != kCount)
        return;
    std::vector<bool> affected;
    FindShapedGlyphs(m_raw.fontTable("GSUB"), m_raw.fontTable("GPOS"),
                     std::span<const uint32_t>(m_glyph.data(), m_glyph.size()), affected);
    for (int i = 0; i < kCount; ++i) {
        const int c = kFirst + i;
        // Controls and the soft hyphen (which shaping hides) stay with Qt.
        const bool plain = (c < 0x7F || c >= 0xA0) && c != 0xAD;
        m_state[size_t(i)] = plain && m_glyph[size_t(i)] != 0 && !affected[size_t(i)] ? Unknown : Shaped;
    }
    m_run.setRawFont(m_raw);
}

namespace {

std::atomic<int> g_fastText{-1}; // -1: not read from the environment yet

} // namespace

bool FastTextEnabled()
{
    int v = g_fastText.load(std::memory_order_relaxed);
    if (v < 0) {
        v = qEnvironmentVariable("QV_FAST_TEXT") == QLatin1String("0") ? 0 : 1;
        int expected = -1;
        if (!g_fastText.compare_exchange_strong(expected, v))
            v = expected;
    }
    return v == 1;
}

void SetFastTextEnabled(bool enabled)
{
    g_fastText.store(enabled ? 1 : 0);
}

bool CachedFont::prepare(QStringView text) const
{
    if (m_spaced || !FastTextEnabled())
        return false;
    if (!m_loaded)
        loadGlyphs();
    QVarLengthArray<uint32_t, 32> pending;
    for (QChar ch : text) {
        const int i = int(ch.unicode()) - kFirst;
        if (i < 0 || i >= kCount || m_state[size_t(i)] == Shaped)
            return false;
        if (m_state[size_t(i)] == Unknown)
            pending.append(uint32_t(i));
    }
    if (pending.isEmpty())
        return true;
    // Advances are read once per character. Only whole-pixel advances are
    // taken: then adding them up cannot round differently from the layout.
    QVarLengthArray<quint32, 32> glyphs;
    for (uint32_t i : pending)
        glyphs.append(m_glyph[i]);
    QVarLengthArray<QPointF, 32> advances(glyphs.size());
    if (!m_raw.advancesForGlyphIndexes(glyphs.constData(), advances.data(), int(glyphs.size())))
        return false;
    bool all = true;
    for (qsizetype k = 0; k < pending.size(); ++k) {
        const double a = advances[k].x() * 64;
        const auto fixed = static_cast<int32_t>(std::lround(a));
        const bool whole = advances[k].y() == 0 && fixed >= 0 && fixed % 64 == 0 && std::abs(a - fixed) < 1e-6;
        m_advance[pending[k]] = fixed;
        m_state[pending[k]] = whole ? Simple : Shaped;
        all = all && whole;
    }
    return all;
}

bool CachedFont::IsSimple(QStringView text) const
{
    return prepare(text);
}

namespace {

// Shaped texts kept per font; the store starts afresh when full.
constexpr qsizetype kMaxShapedTexts = 256;

} // namespace

int CachedFont::Width(QStringView text) const
{
    if (text.isEmpty())
        return 0;
    if (prepare(text)) {
        int64_t sum = 0;
        for (QChar ch : text)
            sum += m_advance[size_t(ch.unicode() - kFirst)];
        return int((sum + 32) >> 6);
    }
    if (!FastTextEnabled())
        return m_metrics.horizontalAdvance(text.toString());
    const QString key = text.toString();
    if (const auto found = m_shapedWidths.constFind(key); found != m_shapedWidths.constEnd())
        return *found;
    if (m_shapedWidths.size() >= kMaxShapedTexts)
        m_shapedWidths.clear();
    const int width = m_metrics.horizontalAdvance(key);
    m_shapedWidths.insert(key, width);
    return width;
}

namespace {

// Painters whose drawText puts glyphs from the glyph cache at whole-pixel
// positions: the raster engine on a plain image without scaling. An opaque
// background (drawText fills the text's box) and right-to-left layout
// (neutral characters move to the other end) are Qt's to draw. A painter's
// direction is automatic unless set (Qt 6): simple text holds no
// right-to-left character, so that lays it out left to right too.
bool glyphRunPainter(QPainter& p)
{
    if (p.backgroundMode() != Qt::TransparentMode || p.layoutDirection() == Qt::RightToLeft)
        return false;
    QPaintDevice* d = p.device();
    if (!d || d->devType() != QInternal::Image || static_cast<QImage*>(d)->devicePixelRatio() != 1.0)
        return false;
    const QPaintEngine* e = p.paintEngine();
    if (!e || e->type() != QPaintEngine::Raster)
        return false;
    const QTransform t = p.combinedTransform();
    return t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) && t.dy() == std::floor(t.dy());
}

} // namespace

namespace {

constexpr size_t kMaxTouchedBoxes = 1024;
// Remembered glyph pixels per font: large glyphs are drawn by the painter,
// and the store starts afresh when full (128 fonts stay within about 32 MB;
// one run may overshoot by its own glyphs).
constexpr int kMaxCompositeSide = 64;
constexpr size_t kCompositeBudget = 64 * 1024;

// The plain raster image a painter writes to when its glyphs may be copied
// in: 32-bit RGB, opaque solid pen, plain source-over drawing, no clip.
QImage* compositeTarget(QPainter& p)
{
    QImage* img = static_cast<QImage*>(p.device());
    if (img->format() != QImage::Format_RGB32 || p.compositionMode() != QPainter::CompositionMode_SourceOver ||
        p.opacity() != 1.0 || p.hasClipping())
        return nullptr;
    const QBrush& b = p.pen().brush();
    if (b.style() != Qt::SolidPattern || b.color().alpha() != 255)
        return nullptr;
    return img;
}

// Whether every pixel of box (inside img) is colour.
bool uniform(const QImage& img, const QRect& box, uint32_t colour)
{
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(img.constScanLine(y)) + box.left();
        for (int x = 0; x < box.width(); ++x)
            if (row[x] != colour)
                return false;
    }
    return true;
}

} // namespace

QImage CachedFont::renderAlone(uint32_t glyph, int hints, uint32_t pen, uint32_t background, const QRect& area) const
{
    QImage img(area.size(), QImage::Format_RGB32);
    img.fill(background);
    QPainter sp(&img);
    sp.setRenderHints(QPainter::RenderHints(hints));
    sp.setPen(QColor::fromRgb(pen));
    QGlyphRun run;
    run.setRawFont(m_raw);
    const quint32 g = glyph;
    const QPointF zero(0, 0);
    run.setRawData(&g, &zero, 1);
    sp.drawGlyphRun(QPointF(-area.left(), -area.top()), run);
    sp.end();
    return img;
}

const CachedFont::GlyphBox& CachedFont::touchedBox(uint32_t glyph, int hints, QChar ch) const
{
    const uint64_t key = (uint64_t(glyph) << 32) | uint32_t(hints);
    auto it = m_touched.find(key);
    if (it != m_touched.end())
        return it->second;
    GlyphBox g;
    const QRect ink = InkBounds(ch);
    if (ink.isEmpty()) {
        g.usable = true;
    } else {
        // Drawn at both extremes of contrast, any pixel the glyph covers at
        // all changes in one of them (a blend that moves neither extreme
        // moves no colour between them); the box of those is all the
        // painter writes. It must lie clear of the area's edge, or the
        // area was too small to tell.
        const QRect area = ink.adjusted(-4, -4, 4, 4);
        const QImage dark = renderAlone(glyph, hints, 0xFF000000u, 0xFFFFFFFFu, area);
        const QImage light = renderAlone(glyph, hints, 0xFFFFFFFFu, 0xFF000000u, area);
        QRect changed;
        for (int y = 0; y < area.height(); ++y) {
            const auto* d = reinterpret_cast<const uint32_t*>(dark.constScanLine(y));
            const auto* l = reinterpret_cast<const uint32_t*>(light.constScanLine(y));
            for (int x = 0; x < area.width(); ++x)
                if (d[x] != 0xFFFFFFFFu || l[x] != 0xFF000000u)
                    changed |= QRect(x, y, 1, 1);
        }
        g.usable = changed.isEmpty() || QRect(QPoint(0, 0), area.size()).adjusted(1, 1, -1, -1).contains(changed);
        if (g.usable && !changed.isEmpty())
            g.box = changed.translated(area.topLeft());
    }
    if (m_touched.size() >= kMaxTouchedBoxes)
        m_touched.clear();
    return m_touched.emplace(key, g).first->second;
}

const std::vector<uint32_t>& CachedFont::composite(const CompositeKey& key, const QRect& box) const
{
    auto it = m_composites.find(key);
    if (it != m_composites.end())
        return it->second;
    m_compositePixels += size_t(box.width()) * size_t(box.height());
    const QImage img = renderAlone(key.glyph, key.hints, key.pen, key.background, box);
    std::vector<uint32_t> pixels(size_t(box.width()) * size_t(box.height()));
    for (int y = 0; y < box.height(); ++y)
        std::memcpy(pixels.data() + size_t(y) * size_t(box.width()), img.constScanLine(y),
                    size_t(box.width()) * sizeof(uint32_t));
    return m_composites.emplace(key, std::move(pixels)).first->second;
}

bool CachedFont::drawComposited(QPainter& p, const quint32* glyphs, const QPoint* origins, QStringView chars) const
{
    QImage* img = compositeTarget(p);
    if (!img)
        return false;
    const QTransform t = p.combinedTransform();
    return compositeInto(*img, QPoint(int(t.dx()), int(t.dy())), p.pen().color().rgb(), int(p.renderHints()), glyphs,
                         origins, chars);
}

bool CachedFont::compositeInto(QImage& image, QPoint shift, uint32_t pen, int hints, const quint32* glyphs,
                               const QPoint* origins, QStringView chars) const
{
    QImage* img = &image;
    // The store starts afresh only here: the plan below keeps pointers into it.
    if (m_compositePixels > kCompositeBudget) {
        m_composites.clear();
        m_compositePixels = 0;
    }
    QVarLengthArray<std::pair<const std::vector<uint32_t>*, QRect>, 64> plan;
    int right = std::numeric_limits<int>::min(); // last column written so far
    const QRect bounds = img->rect();
    for (qsizetype i = 0; i < chars.size(); ++i) {
        const GlyphBox& g = touchedBox(glyphs[i], hints, chars[i]);
        if (!g.usable)
            return false;
        if (g.box.isEmpty())
            continue;
        if (g.box.width() > kMaxCompositeSide || g.box.height() > kMaxCompositeSide)
            return false;
        const QRect box = g.box.translated(origins[i] + shift);
        // Each glyph must find untouched background: boxes left to right,
        // apart, inside the image and of one fully opaque colour. Then its
        // pixels are those it gives on that background anywhere.
        if (box.left() <= right || !bounds.contains(box))
            return false;
        right = box.right();
        const uint32_t background = reinterpret_cast<const uint32_t*>(img->constScanLine(box.top()))[box.left()];
        if ((background >> 24) != 0xFF || !uniform(*img, box, background))
            return false;
        plan.append({&composite({glyphs[i], pen, background, hints}, g.box), box});
    }
    if (plan.isEmpty())
        return true;
    uchar* bits = img->bits();
    const qsizetype stride = img->bytesPerLine();
    for (const auto& [pixels, box] : plan) {
        const int w = box.width();
        for (int y = 0; y < box.height(); ++y)
            std::memcpy(reinterpret_cast<uint32_t*>(bits + stride * (box.top() + y)) + box.left(),
                        pixels->data() + size_t(y) * size_t(w), size_t(w) * sizeof(uint32_t));
    }
    return true;
}

bool CachedFont::DrawOnImage(QImage& img, QPoint origin, QStringView text, uint32_t pen, int hints) const
{
    if (text.isEmpty())
        return true;
    if (m_decorated || img.format() != QImage::Format_RGB32 || img.devicePixelRatio() != 1.0 ||
        (pen >> 24) != 0xFF || !prepare(text) || !m_drawable)
        return false;
    const qsizetype n = text.size();
    QVarLengthArray<quint32, 64> glyphs(n);
    QVarLengthArray<QPoint, 64> origins(n);
    int64_t x = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const size_t k = size_t(text[i].unicode() - kFirst);
        glyphs[i] = m_glyph[k];
        origins[i] = origin + QPoint(int(x >> 6), 0);
        x += m_advance[k];
    }
    return compositeInto(img, QPoint(0, 0), pen, hints, glyphs.constData(), origins.constData(), text);
}

bool CachedFont::DrawChars(QPainter& p, std::span<const QPoint> origins, QStringView chars) const
{
    const qsizetype n = chars.size();
    if (n == 0 || qsizetype(origins.size()) != n || m_decorated || !glyphRunPainter(p) || !prepare(chars) ||
        !m_drawable)
        return false;
    QVarLengthArray<quint32, 64> glyphs(n);
    QVarLengthArray<QPointF, 64> positions(n);
    const QPoint o = origins[0];
    for (qsizetype i = 0; i < n; ++i) {
        glyphs[i] = m_glyph[size_t(chars[i].unicode() - kFirst)];
        positions[i] = QPointF(origins[size_t(i)] - o);
    }
    if (drawComposited(p, glyphs.constData(), origins.data(), chars))
        return true;
    m_run.setRawData(glyphs.constData(), positions.constData(), int(n));
    p.drawGlyphRun(QPointF(o), m_run);
    return true;
}

QRect CachedFont::InkBounds(QChar ch) const
{
    const int i = int(ch.unicode()) - kFirst;
    if (i < 0 || i >= kCount || m_state[size_t(i)] != Simple)
        return {};
    if (!m_inkKnown[size_t(i)]) {
        // The outline's box, widened by two pixels for hinting and
        // antialiasing.
        const QRectF box = m_raw.boundingRect(m_glyph[size_t(i)]);
        m_ink[size_t(i)] = box.isEmpty() ? QRect()
                                         : QRect(QPoint(int(std::floor(box.left())) - 2, int(std::floor(box.top())) - 2),
                                                 QPoint(int(std::ceil(box.right())) + 1, int(std::ceil(box.bottom())) + 1));
        m_inkKnown[size_t(i)] = true;
    }
    return m_ink[size_t(i)];
}

void CachedFont::Draw(QPainter& p, QPoint origin, QStringView text) const
{
    if (text.isEmpty())
        return;
    if (!m_decorated && glyphRunPainter(p) && prepare(text) && m_drawable) {
        const qsizetype n = text.size();
        QVarLengthArray<quint32, 64> glyphs(n);
        QVarLengthArray<QPointF, 64> positions(n);
        QVarLengthArray<QPoint, 64> origins(n);
        int64_t x = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const size_t k = size_t(text[i].unicode() - kFirst);
            glyphs[i] = m_glyph[k];
            positions[i] = QPointF(double(x) / 64, 0);
            origins[i] = origin + QPoint(int(x >> 6), 0);
            x += m_advance[k];
        }
        if (drawComposited(p, glyphs.constData(), origins.constData(), text))
            return;
        // The run points at these arrays only for this call.
        m_run.setRawData(glyphs.constData(), positions.constData(), int(n));
        p.drawGlyphRun(QPointF(origin), m_run);
        return;
    }
    if (!m_decorated && !m_spaced && FastTextEnabled() && glyphRunPainter(p)) {
        if (!m_loaded)
            loadGlyphs();
        if (m_drawable) {
            const ShapedRuns& s = shaped(text);
            if (s.usable) {
                const QPointF at(origin.x(), origin.y() - s.ascent);
                for (const QGlyphRun& run : s.runs)
                    p.drawGlyphRun(at, run);
                return;
            }
        }
    }
    p.setFont(m_font);
    p.drawText(origin, text.toString());
}

const CachedFont::ShapedRuns& CachedFont::shaped(QStringView text) const
{
    const QString key = text.toString();
    if (const auto found = m_shapedRuns.constFind(key); found != m_shapedRuns.constEnd())
        return *found;
    if (m_shapedRuns.size() >= kMaxShapedTexts)
        m_shapedRuns.clear();
    ShapedRuns s;
    // Controls (tabs go to tab stops) and right-to-left text (neutral
    // characters move with it) are laid out by drawText alone.
    bool plain = true;
    for (QChar ch : text) {
        const QChar::Direction d = ch.direction();
        if (ch.unicode() < 0x20 || (ch.unicode() >= 0x7F && ch.unicode() < 0xA0) || d == QChar::DirR ||
            d == QChar::DirAL || d == QChar::DirAN || d == QChar::DirRLE || d == QChar::DirRLO ||
            d == QChar::DirRLI || d == QChar::DirLRE || d == QChar::DirLRO || d == QChar::DirPDF ||
            d == QChar::DirLRI || d == QChar::DirFSI || d == QChar::DirPDI || ch.isSurrogate())
            plain = false;
    }
    if (plain) {
        // One unwrapped line, left to right, as drawText lays it out; its
        // glyph runs have the baseline at the line's ascent.
        QTextLayout layout(key, m_deviceFont.resolve(QFont()));
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        option.setTextDirection(Qt::LeftToRight);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        if (line.isValid()) {
            line.setPosition(QPointF(0, 0));
            layout.endLayout();
            s.ascent = line.ascent();
            s.runs = layout.glyphRuns();
            // Glyphs the font lacks come from other fonts, whose engines
            // drawText picks apart: those texts are Qt's to draw.
            s.usable = std::all_of(s.runs.cbegin(), s.runs.cend(),
                                   [&](const QGlyphRun& run) { return run.rawFont() == m_raw; });
        } else {
            layout.endLayout();
        }
    }
    return *m_shapedRuns.insert(key, std::move(s));
}

// ---- the cache ----------------------------------------------------------------

namespace {

struct Key {
    QString name;
    int height, width;
    unsigned style;
    int quality, ppi, dpi, charExtra;
    double wordSpacing;
    bool operator==(const Key&) const = default;
};

struct KeyHash {
    size_t operator()(const Key& k) const
    {
        size_t h = qHash(k.name);
        for (const size_t v : {size_t(k.height), size_t(k.width), size_t(k.style), size_t(k.quality), size_t(k.ppi),
                               size_t(k.dpi), size_t(k.charExtra), size_t(qHash(k.wordSpacing))})
            h = h * 1000003u ^ v;
        return h;
    }
};

constexpr size_t kMaxEntries = 128;

// Bumped when the font database changes; caches built before are dropped.
std::atomic<unsigned> g_generation{0};
std::mutex g_appMutex;
std::atomic<QCoreApplication*> g_watchedApp{nullptr};

struct Cache {
    struct Slot {
        std::shared_ptr<CachedFont> font;
        uint64_t used = 0;
    };
    std::unordered_map<Key, Slot, KeyHash> map;
    uint64_t tick = 0;
    unsigned generation = 0;
    const Key* lastKey = nullptr;
    std::shared_ptr<CachedFont> last;
    uint64_t* lastUsed = nullptr;

    void clear()
    {
        lastKey = nullptr;
        last = nullptr;
        lastUsed = nullptr;
        map.clear();
    }
    ~Cache()
    {
        // Fonts belong to the application's font machinery; once it is gone
        // they are left alone.
        if (QCoreApplication::instance())
            clear();
        else {
            // Left to the process's end, held from a static so that leak
            // checkers see them as kept, not lost.
            static std::mutex keptLock;
            static auto* kept = new std::vector<std::shared_ptr<CachedFont>>;
            std::lock_guard<std::mutex> hold(keptLock);
            for (auto& [key, slot] : map)
                kept->push_back(std::move(slot.font));
            kept->push_back(std::move(last));
        }
    }
};

Cache& cache()
{
    thread_local Cache c;
    return c;
}

void clearThisThread()
{
    cache().clear();
}

// Watches the running application: its font database changes drop the
// caches, and the main thread's cache goes before the application does.
void watchApplication()
{
    QCoreApplication* app = QCoreApplication::instance();
    auto* gui = qobject_cast<QGuiApplication*>(app);
    std::lock_guard lock(g_appMutex);
    if (app == g_watchedApp)
        return;
    g_watchedApp = app;
    ++g_generation;
    if (gui) {
        QObject::connect(gui, &QGuiApplication::fontDatabaseChanged, gui, [] { ++g_generation; }, Qt::DirectConnection);
        QObject::connect(gui, &QObject::destroyed, [] {
            std::lock_guard l(g_appMutex);
            g_watchedApp = nullptr;
        });
        qAddPostRoutine(clearThisThread);
    }
}

} // namespace

CachedFontHandle CachedFontFor(const Font& font, QPaintDevice* device, int charExtra, double wordSpacing)
{
    if (QCoreApplication::instance() != g_watchedApp)
        watchApplication();
    Cache& c = cache();
    const unsigned gen = g_generation.load(std::memory_order_relaxed);
    if (gen != c.generation) {
        c.clear();
        c.generation = gen;
    }
    const int dpi = device ? device->logicalDpiY() : -1;
    ++c.tick;
    if (c.last) {
        const Key& k = *c.lastKey;
        if (k.height == font.Height && k.width == font.Width && k.style == font.Style &&
            k.quality == int(font.Quality) && k.ppi == font.PixelsPerInch && k.dpi == dpi && k.charExtra == charExtra &&
            k.wordSpacing == wordSpacing && k.name == font.Name) {
            *c.lastUsed = c.tick;
            return CachedFontHandle(c.last);
        }
    }
    Key key{font.Name, font.Height, font.Width, font.Style, int(font.Quality), font.PixelsPerInch, dpi, charExtra,
            wordSpacing};
    auto it = c.map.find(key);
    if (it == c.map.end()) {
        if (c.map.size() >= kMaxEntries) {
            auto oldest = c.map.begin();
            for (auto j = c.map.begin(); j != c.map.end(); ++j)
                if (j->second.used < oldest->second.used)
                    oldest = j;
            c.map.erase(oldest);
            c.last = nullptr;
            c.lastKey = nullptr;
            c.lastUsed = nullptr;
        }
        QFont f = ToQFont(font, device);
        if (charExtra != 0)
            f.setLetterSpacing(QFont::AbsoluteSpacing, charExtra);
        if (wordSpacing != 0)
            f.setWordSpacing(wordSpacing);
        it = c.map.emplace(std::move(key), Cache::Slot{std::make_shared<CachedFont>(f, device, charExtra != 0 || wordSpacing != 0), 0}).first;
    }
    it->second.used = c.tick;
    c.lastKey = &it->first;
    c.last = it->second.font;
    c.lastUsed = &it->second.used;
    return CachedFontHandle(c.last);
}

unsigned FontCacheGeneration()
{
    return g_generation.load(std::memory_order_relaxed);
}

int FontCacheSize()
{
    return int(cache().map.size());
}

void ClearFontCache()
{
    cache().clear();
}

} // namespace plat
