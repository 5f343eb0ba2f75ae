/*
 * Holds the attribute table of the Data Matrix sizes and turns plain integers into the enums of
 * the barcode code. The table is indexed by the size value, so its row order and the order of
 * TECC200Size must change together. The clamp functions replace an out-of-range number with a
 * fixed default, not with the nearest valid value.
 */
#include "barcodes/types_ecc200.h"

namespace {

// ISO/IEC 16022 ECC 200 symbol attributes, indexed by TECC200Size.
// Size, Rows, Cols, RegionRows, RegionCols, RegionVCount, RegionHCount,
// MatrixRows, MatrixCols, DataLength, ErrorLength, BlockDataLength,
// BlockErrorLength, BlockCount, MaxAlpha, MaxNumeric.
const TECC200Param kParams[kEcc200SizeCount] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {1, 8, 18, 6, 16, 1, 1, 6, 16, 5, 7, 5, 7, 1, 6, 10},
    {2, 8, 32, 6, 14, 1, 2, 6, 28, 10, 11, 10, 11, 1, 13, 20},
    {3, 12, 26, 10, 24, 1, 1, 10, 24, 16, 14, 16, 14, 1, 22, 32},
    {4, 12, 36, 10, 16, 1, 2, 10, 32, 22, 18, 22, 18, 1, 31, 44},
    {5, 16, 36, 14, 16, 1, 2, 14, 32, 32, 24, 32, 24, 1, 46, 64},
    {6, 16, 48, 14, 22, 1, 2, 14, 44, 49, 28, 49, 28, 1, 72, 98},
    {7, 10, 10, 8, 8, 1, 1, 8, 8, 3, 5, 3, 5, 1, 3, 6},
    {8, 12, 12, 10, 10, 1, 1, 10, 10, 5, 7, 5, 7, 1, 6, 10},
    {9, 14, 14, 12, 12, 1, 1, 12, 12, 8, 10, 8, 10, 1, 10, 16},
    {10, 16, 16, 14, 14, 1, 1, 14, 14, 12, 12, 12, 12, 1, 16, 24},
    {11, 18, 18, 16, 16, 1, 1, 16, 16, 18, 14, 18, 14, 1, 25, 36},
    {12, 20, 20, 18, 18, 1, 1, 18, 18, 22, 18, 22, 18, 1, 31, 44},
    {13, 22, 22, 20, 20, 1, 1, 20, 20, 30, 20, 30, 20, 1, 43, 60},
    {14, 24, 24, 22, 22, 1, 1, 22, 22, 36, 24, 36, 24, 1, 52, 72},
    {15, 26, 26, 24, 24, 1, 1, 24, 24, 44, 28, 44, 28, 1, 64, 88},
    {16, 32, 32, 14, 14, 2, 2, 28, 28, 62, 36, 62, 36, 1, 91, 124},
    {17, 36, 36, 16, 16, 2, 2, 32, 32, 86, 42, 86, 42, 1, 127, 172},
    {18, 40, 40, 18, 18, 2, 2, 36, 36, 114, 48, 114, 48, 1, 169, 228},
    {19, 44, 44, 20, 20, 2, 2, 40, 40, 144, 56, 144, 56, 1, 214, 288},
    {20, 48, 48, 22, 22, 2, 2, 44, 44, 174, 68, 174, 68, 1, 259, 348},
    {21, 52, 52, 24, 24, 2, 2, 48, 48, 204, 84, 102, 42, 2, 304, 408},
    {22, 64, 64, 14, 14, 4, 4, 56, 56, 280, 112, 140, 56, 2, 418, 560},
    {23, 72, 72, 16, 16, 4, 4, 64, 64, 368, 144, 92, 36, 4, 550, 736},
    {24, 80, 80, 18, 18, 4, 4, 72, 72, 456, 192, 114, 48, 4, 682, 912},
    {25, 88, 88, 20, 20, 4, 4, 80, 80, 576, 224, 144, 56, 4, 862, 1152},
    {26, 96, 96, 22, 22, 4, 4, 88, 88, 696, 272, 174, 68, 4, 1042, 1392},
    {27, 104, 104, 24, 24, 4, 4, 96, 96, 816, 336, 136, 56, 6, 1222, 1632},
    {28, 120, 120, 18, 18, 6, 6, 108, 108, 1050, 408, 175, 68, 6, 1573, 2100},
    {29, 132, 132, 20, 20, 6, 6, 120, 120, 1304, 496, 163, 62, 8, 1954, 2608},
    {30, 144, 144, 22, 22, 6, 6, 132, 132, 1558, 620, 156, 62, 10, 2335, 3116},
};

} // namespace

// The reference points into a constant table and stays valid for the whole run; the fallback entry
// can be told by its zero Size. DataLength is BlockCount times BlockDataLength except for 144x144,
// where 10 x 156 is 1560 but the data length is 1558.
const TECC200Param& Ecc200Param(int size)
{
    if (size < 0 || size >= kEcc200SizeCount)
        return kParams[0];
    return kParams[size];
}

// 30 gives the 144x144 size, while 31 and -1 both give the automatic size.
TECC200Size ClampEcc200Size(int value)
{
    return (value < 0 || value >= kEcc200SizeCount) ? ecc200_autosize : TECC200Size(value);
}

// The test relies on shape_auto being the last enumerator: 1 gives shape_Rectangle, 3 gives
// shape_auto.
TECC200Shape ClampEcc200Shape(int value)
{
    return (value < 0 || value > shape_auto) ? shape_auto : TECC200Shape(value);
}

// encBase256 has to stay the last mode: 6 passes, 7 falls back to encAuto.
TEncodeMode ClampEncodeMode(int value)
{
    return (value < 0 || value > encBase256) ? encAuto : TEncodeMode(value);
}

TPixelMode ClampPixelMode(int value)
{
    return value == pmDotPeen ? pmDotPeen : pmStandard;
}

// 3 is one past bcaCentre and gives bcaLeft.
TBarCodeAlignment ClampAlignment(int value)
{
    return (value < 0 || value > bcaCentre) ? bcaLeft : TBarCodeAlignment(value);
}

QString ShapeName(TECC200Shape shape)
{
    // The default branch serves shape_auto and also a stray value, so the name is never empty.
    switch (shape) {
    case shape_Square: return QStringLiteral("Square");
    case shape_Rectangle: return QStringLiteral("Rectangle");
    default: return QStringLiteral("Auto");
    }
}

// The order follows the enum values 0, 1 and 2, so an index into this list can be cast to
// TECC200Shape.
QStringList ShapeNames()
{
    return {ShapeName(shape_Square), ShapeName(shape_Rectangle), ShapeName(shape_auto)};
}
