#include "platform/gdi/FontCache.h"

#include "platform/gdi/OpenTypeLayout.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QVarLengthArray>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <unordered_map>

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

bool CachedFont::prepare(QStringView text) const
{
    if (m_spaced)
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
    return m_metrics.horizontalAdvance(text.toString());
}

namespace {

// Painters whose drawText puts glyphs from the glyph cache at whole-pixel
// positions: the raster engine on a plain image without scaling.
bool glyphRunPainter(QPainter& p)
{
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
        int64_t x = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const size_t k = size_t(text[i].unicode() - kFirst);
            glyphs[i] = m_glyph[k];
            positions[i] = QPointF(double(x) / 64, 0);
            x += m_advance[k];
        }
        // The run points at these arrays only for this call.
        m_run.setRawData(glyphs.constData(), positions.constData(), int(n));
        p.drawGlyphRun(QPointF(origin), m_run);
        return;
    }
    p.setFont(m_font);
    p.drawText(origin, text.toString());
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
        std::unique_ptr<CachedFont> font;
        uint64_t used = 0;
    };
    std::unordered_map<Key, Slot, KeyHash> map;
    uint64_t tick = 0;
    unsigned generation = 0;
    const Key* lastKey = nullptr;
    CachedFont* last = nullptr;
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
        else
            for (auto& [key, slot] : map)
                (void)slot.font.release();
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

const CachedFont& CachedFontFor(const Font& font, QPaintDevice* device, int charExtra, double wordSpacing)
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
            return *c.last;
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
        it = c.map.emplace(std::move(key), Cache::Slot{std::make_unique<CachedFont>(f, device, charExtra != 0 || wordSpacing != 0), 0}).first;
    }
    it->second.used = c.tick;
    c.lastKey = &it->first;
    c.last = it->second.font.get();
    c.lastUsed = &it->second.used;
    return *c.last;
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
