#pragma once
// Image buffers for large raster targets (page buffers, drawing surfaces).
// A fresh allocation of tens of megabytes costs far more in first-touch page
// faults than painting it; large buffers therefore ask the kernel for huge
// pages, and a buffer that keeps its size is reused instead of reallocated.
#include <QImage>

#include <cstdint>

namespace plat {

// A new image of the size and format; its pixels are undefined. Null when the
// size is not positive or the memory cannot be had.
QImage NewRasterImage(int width, int height, QImage::Format format = QImage::Format_RGB32);

// Makes image a width x height image of the format, keeping its buffer (and
// pixels) when it already is one that nothing else shares; true when a new
// buffer was made.
bool FitRasterImage(QImage& image, int width, int height, QImage::Format format = QImage::Format_RGB32);

// Draws src stretched into target of dst, nearest pixel, with exactly the
// pixels of the painter's unsmoothed stretch (sampling, clipping at dst and
// the rows or columns it leaves out at the edges), without its per-pixel
// cost: each source row is scaled once and repeated rows are copied. Only
// for a 32-bit opaque picture (at least 2 x 2) onto a 32-bit image within
// the painter's exact range; false, drawing nothing, otherwise.
bool StretchDrawNearest(QImage& dst, const QRect& target, const QImage& src);
// The same for the picture of a module matrix (columns x rows, row by row,
// nonzero for dark) at blockSize pixels a module in dark and light, without
// making the picture: each painted row is filled module by module.
bool StretchDrawModulesNearest(QImage& dst, const QRect& target, const uint8_t* modules, int columns, int rows,
                               int blockSize, QRgb dark, QRgb light);

} // namespace plat
