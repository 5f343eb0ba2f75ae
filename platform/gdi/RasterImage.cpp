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

bool StretchDrawNearest(QImage& dst, const QRect& target, const QImage& src)
{
    // The painter's fast stretch works in 16.16 fixed point; outside its
    // range it takes another path, which is left to it.
    constexpr int kRange = 0x7000;
    if (dst.format() != QImage::Format_RGB32 || src.format() != QImage::Format_RGB32 ||
        dst.devicePixelRatio() != 1.0 || src.devicePixelRatio() != 1.0 || src.width() < 2 || src.height() < 2 ||
        src.width() >= kRange || src.height() >= kRange || dst.width() >= kRange || dst.height() >= kRange ||
        target.width() <= 0 || target.height() <= 0 || target.width() >= kRange || target.height() >= kRange ||
        std::abs(target.left()) >= kRange || std::abs(target.top()) >= kRange ||
        std::abs(target.right()) >= kRange || std::abs(target.bottom()) >= kRange)
        return false;
    const std::vector<int>& xs = sampleMap(false, src.width(), dst.width(), target.left(), target.width());
    const std::vector<int>& ys = sampleMap(true, src.height(), dst.height(), target.top(), target.height());
    // The painted columns: one run of indices within the picture.
    int x0 = 0;
    while (x0 < dst.width() && xs[size_t(x0)] < 0)
        ++x0;
    int x1 = x0;
    while (x1 < dst.width() && xs[size_t(x1)] >= 0) {
        if (xs[size_t(x1)] >= src.width())
            return false;
        ++x1;
    }
    for (int x = x1; x < dst.width(); ++x)
        if (xs[size_t(x)] >= 0)
            return false;
    if (x0 >= x1)
        return true;
    // The columns as runs of one source pixel each: an enlarged symbol's
    // modules fill, rather than pick, their pixels.
    struct Run { int source, length; };
    std::vector<Run> runs;
    for (int x = x0; x < x1; ++x) {
        if (!runs.empty() && runs.back().source == xs[size_t(x)])
            ++runs.back().length;
        else
            runs.push_back({xs[size_t(x)], 1});
    }
    const qsizetype stride = dst.bytesPerLine();
    uchar* bits = dst.bits();
    const size_t runBytes = size_t(x1 - x0) * sizeof(QRgb);
    const size_t sourceBytes = size_t(src.width()) * sizeof(QRgb);
    int lastSource = -1;
    const uchar* lastRow = nullptr;
    for (int y = 0; y < dst.height(); ++y) {
        const int sy = ys[size_t(y)];
        if (sy < 0 || sy >= src.height())
            continue;
        uchar* row = bits + y * stride + qsizetype(x0) * qsizetype(sizeof(QRgb));
        // Rows equal in the source (a module's height) are one copy.
        if (lastRow && (sy == lastSource || std::memcmp(src.constScanLine(sy), src.constScanLine(lastSource),
                                                        sourceBytes) == 0)) {
            std::memcpy(row, lastRow, runBytes);
        } else {
            const auto* s = reinterpret_cast<const QRgb*>(src.constScanLine(sy));
            auto* d = reinterpret_cast<QRgb*>(row);
            for (const Run& run : runs) {
                if (run.length == 1)
                    *d++ = s[run.source];
                else
                    d = std::fill_n(d, run.length, s[run.source]);
            }
        }
        lastSource = sy;
        lastRow = row;
    }
    return true;
}

} // namespace plat
