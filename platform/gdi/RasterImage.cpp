#include "platform/gdi/RasterImage.h"

#include <cstdlib>
#include <limits>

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

} // namespace plat
