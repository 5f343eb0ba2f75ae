#include "platform/gdi/RasterImage.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace plat {

namespace {

constexpr qsizetype kHugePage = qsizetype(2) << 20;
// Below this the ordinary allocation is as quick and wastes nothing.
constexpr qsizetype kLargeImage = qsizetype(4) << 20;

void freeBuffer(void* p)
{
    std::free(p);
}

} // namespace

QImage NewRasterImage(int width, int height, QImage::Format format)
{
    if (width <= 0 || height <= 0 || format == QImage::Format_Invalid)
        return {};
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    // Rows padded to 32 bits, as QImage lays them out itself.
    const qint64 bpl = ((qint64(width) * depth + 31) / 32) * 4;
    const qint64 bytes = bpl * height;
    if (bpl > std::numeric_limits<int>::max() || bytes / height != bpl)
        return {};
    if (bytes < kLargeImage)
        return QImage(width, height, format);
    const qint64 rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* p = std::aligned_alloc(size_t(kHugePage), size_t(rounded));
    if (!p)
        return QImage(width, height, format);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    madvise(p, size_t(rounded), MADV_HUGEPAGE); // a hint; refusals change nothing
#endif
    QImage img(static_cast<uchar*>(p), width, height, qsizetype(bpl), format, freeBuffer, p);
    if (img.isNull())
        std::free(p);
    return img;
}

bool FitRasterImage(QImage& image, int width, int height, QImage::Format format)
{
    if (!image.isNull() && image.width() == width && image.height() == height && image.format() == format &&
        image.devicePixelRatio() == 1.0 && image.isDetached())
        return false;
    image = NewRasterImage(width, height, format);
    return true;
}

namespace {

// Source index the painter takes for each destination pixel along one axis
// (-1 where it leaves the pixel alone), found by letting it stretch a strip
// of indices over the same span of a strip as long as the destination: its
// sampling treats the two axes apart.
std::vector<int> probeSampleMap(bool vertical, int srcLength, int dstLength, int start, int span)
{
    constexpr QRgb kUntouched = 0xFFFFFFFFu;
    QImage source(vertical ? 1 : srcLength, vertical ? srcLength : 1, QImage::Format_RGB32);
    for (int i = 0; i < srcLength; ++i)
        source.setPixel(vertical ? 0 : i, vertical ? i : 0, 0xFF000000u | QRgb(i));
    QImage probe(vertical ? 1 : dstLength, vertical ? dstLength : 1, QImage::Format_RGB32);
    probe.fill(kUntouched);
    {
        QPainter p(&probe);
        p.drawImage(vertical ? QRect(0, start, 1, span) : QRect(start, 0, span, 1), source);
    }
    std::vector<int> map(size_t(dstLength), -1);
    for (int i = 0; i < dstLength; ++i) {
        const QRgb v = probe.pixel(vertical ? 0 : i, vertical ? i : 0);
        if (v != kUntouched)
            map[size_t(i)] = int(v & 0xFFFFFFu);
    }
    return map;
}

// The last map of each axis: the symbols of a page repeat their sizes, and
// the probe costs more than a small symbol's whole copy.
const std::vector<int>& sampleMap(bool vertical, int srcLength, int dstLength, int start, int span)
{
    struct Entry { int srcLength = -1, dstLength = -1, start = 0, span = -1; std::vector<int> map; };
    thread_local Entry last[2];
    Entry& e = last[vertical ? 1 : 0];
    if (e.srcLength != srcLength || e.dstLength != dstLength || e.start != start || e.span != span) {
        e.map = probeSampleMap(vertical, srcLength, dstLength, start, span);
        e.srcLength = srcLength;
        e.dstLength = dstLength;
        e.start = start;
        e.span = span;
    }
    return e.map;
}

} // namespace

namespace {

// Where a nearest-pixel stretch of a sw x sh picture into target of dst
// lands: the source index of every destination column and row (-1 where it
// leaves the pixel alone) and the painted columns x0 .. x1. False where the
// painter's own sampling cannot be matched.
struct TNearestPlan {
    const std::vector<int>* xs = nullptr;
    const std::vector<int>* ys = nullptr;
    int x0 = 0, x1 = 0;
};

bool planNearest(const QImage& dst, const QRect& target, int sw, int sh, TNearestPlan& plan)
{
    // The painter's fast stretch works in 16.16 fixed point; outside its
    // range it takes another path, which is left to it.
    constexpr int kRange = 0x7000;
    const int dw = dst.width(), dh = dst.height();
    if (dst.format() != QImage::Format_RGB32 || dst.devicePixelRatio() != 1.0 || sw < 2 || sh < 2 ||
        sw >= kRange || sh >= kRange || dw >= kRange || dh >= kRange || target.width() <= 0 ||
        target.height() <= 0 || target.width() >= kRange || target.height() >= kRange ||
        std::abs(target.left()) >= kRange || std::abs(target.top()) >= kRange ||
        std::abs(target.right()) >= kRange || std::abs(target.bottom()) >= kRange)
        return false;
    const std::vector<int>& xs = sampleMap(false, sw, dw, target.left(), target.width());
    plan.xs = &xs;
    plan.ys = &sampleMap(true, sh, dh, target.top(), target.height());
    // The painted columns: one run of indices within the picture.
    int x0 = 0;
    while (x0 < dw && xs[size_t(x0)] < 0)
        ++x0;
    int x1 = x0;
    while (x1 < dw && xs[size_t(x1)] >= 0) {
        if (xs[size_t(x1)] >= sw)
            return false;
        ++x1;
    }
    for (int x = x1; x < dw; ++x)
        if (xs[size_t(x)] >= 0)
            return false;
    plan.x0 = x0;
    plan.x1 = x1;
    return true;
}

// The painted columns as runs of one source unit each (a pixel, or a module
// of unit pixels): an enlarged picture fills, rather than picks, its pixels.
struct TRun {
    int source, length;
};

std::vector<TRun> columnRuns(const TNearestPlan& plan, int unit)
{
    std::vector<TRun> runs;
    const std::vector<int>& xs = *plan.xs;
    for (int x = plan.x0; x < plan.x1; ++x) {
        const int s = xs[size_t(x)] / unit;
        if (!runs.empty() && runs.back().source == s)
            ++runs.back().length;
        else
            runs.push_back({s, 1});
    }
    return runs;
}

// Writes the painted rows: rows of equal key are copies of the row drawn
// last, the others are paint(row, key) (row at column x0).
template <typename Key, typename Paint>
void writeRows(QImage& dst, const TNearestPlan& plan, int sh, Key&& keyOf, Paint&& paint)
{
    const std::vector<int>& ys = *plan.ys;
    const qsizetype stride = dst.bytesPerLine();
    uchar* bits = dst.bits();
    const size_t runBytes = size_t(plan.x1 - plan.x0) * sizeof(QRgb);
    const int dh = dst.height();
    int lastKey = -1;
    const uchar* lastRow = nullptr;
    for (int y = 0; y < dh; ++y) {
        const int sy = ys[size_t(y)];
        if (sy < 0 || sy >= sh)
            continue;
        uchar* row = bits + y * stride + qsizetype(plan.x0) * qsizetype(sizeof(QRgb));
        const int key = keyOf(sy, lastKey);
        if (lastRow && key == lastKey)
            std::memcpy(row, lastRow, runBytes);
        else
            paint(reinterpret_cast<QRgb*>(row), sy);
        lastKey = key;
        lastRow = row;
    }
}

} // namespace

bool StretchDrawNearest(QImage& dst, const QRect& target, const QImage& src)
{
    TNearestPlan plan;
    if (src.format() != QImage::Format_RGB32 || src.devicePixelRatio() != 1.0 ||
        !planNearest(dst, target, src.width(), src.height(), plan))
        return false;
    if (plan.x0 >= plan.x1)
        return true;
    const std::vector<TRun> runs = columnRuns(plan, 1);
    const size_t sourceBytes = size_t(src.width()) * sizeof(QRgb);
    // Rows equal in the source (a module's height) are one copy.
    auto keyOf = [&](int sy, int last) {
        return last >= 0 && std::memcmp(src.constScanLine(sy), src.constScanLine(last), sourceBytes) == 0 ? last : sy;
    };
    writeRows(dst, plan, src.height(), keyOf, [&](QRgb* d, int sy) {
        const auto* s = reinterpret_cast<const QRgb*>(src.constScanLine(sy));
        for (const TRun& run : runs) {
            if (run.length == 1)
                *d++ = s[run.source];
            else
                d = std::fill_n(d, run.length, s[run.source]);
        }
    });
    return true;
}

bool StretchDrawModulesNearest(QImage& dst, const QRect& target, const uint8_t* modules, int columns, int rows,
                               int blockSize, QRgb dark, QRgb light)
{
    TNearestPlan plan;
    if (!modules || columns < 1 || rows < 1 || blockSize < 1 || columns > 0x7000 / blockSize ||
        rows > 0x7000 / blockSize || !planNearest(dst, target, columns * blockSize, rows * blockSize, plan))
        return false;
    if (plan.x0 >= plan.x1)
        return true;
    const std::vector<TRun> runs = columnRuns(plan, blockSize);
    dark |= 0xFF000000u;
    light |= 0xFF000000u;
    writeRows(dst, plan, rows * blockSize, [blockSize](int sy, int) { return sy / blockSize; },
              [&](QRgb* d, int sy) {
                  const uint8_t* m = modules + size_t(sy / blockSize) * size_t(columns);
                  for (const TRun& run : runs)
                      d = std::fill_n(d, run.length, m[run.source] ? dark : light);
              });
    return true;
}

} // namespace plat
