#pragma once
// Types shared by the Data Matrix ECC 200 encoder, its renderer and the
// size/shape pickers.
#include <QStringList>
#include <cstdint>
#include <vector>

#include "platform/rtl/Exception.h"

enum TEncodeMode : uint8_t { encAuto, encASCII, encC40, encText, encX12, encEDIFACT, encBase256 };
enum TDataMatrixType : uint8_t { dmStandard, dmGS1 };
// Shared with the barcode objects, which include this header for them.
enum TPixelMode : uint8_t { pmStandard, pmDotPeen };
enum TBarCodeAlignment : uint8_t { bcaLeft, bcaRight, bcaCentre };
enum TECC200Shape : uint8_t { shape_Square, shape_Rectangle, shape_auto };

enum TECC200Size : uint8_t {
    ecc200_autosize,
    ecc200_8x18, ecc200_8x32, ecc200_12x26, ecc200_12x36, ecc200_16x36, ecc200_16x48,
    ecc200_10x10, ecc200_12x12, ecc200_14x14, ecc200_16x16, ecc200_18x18, ecc200_20x20,
    ecc200_22x22, ecc200_24x24, ecc200_26x26, ecc200_32x32, ecc200_36x36, ecc200_40x40,
    ecc200_44x44, ecc200_48x48, ecc200_52x52, ecc200_64x64, ecc200_72x72, ecc200_80x80,
    ecc200_88x88, ecc200_96x96, ecc200_104x104, ecc200_120x120, ecc200_132x132, ecc200_144x144,
};
constexpr int kEcc200SizeCount = 31; // including ecc200_autosize

using TEcc200ByteArray = std::vector<uint8_t>;

class EDataMatrixException : public plat::Exception {
public:
    using plat::Exception::Exception;
};

// Data that does not fit the fixed symbol size asked for.
class EMatrixTooSmall : public EDataMatrixException {
public:
    using EDataMatrixException::EDataMatrixException;
};

struct TECC200Param {
    int32_t Size = 0;
    int32_t Rows = 0, Cols = 0;
    int32_t RegionRows = 0, RegionCols = 0;
    int32_t RegionVCount = 0, RegionHCount = 0;
    int32_t MatrixRows = 0, MatrixCols = 0;
    int32_t DataLength = 0, ErrorLength = 0;
    int32_t BlockDataLength = 0, BlockErrorLength = 0, BlockCount = 0;
    int32_t MaxAlpha = 0, MaxNumeric = 0;
    TECC200Shape Shape() const { return Rows != Cols ? shape_Rectangle : shape_Square; }
};

// Attributes of size `size`; an out-of-range value gives the all-zero entry.
const TECC200Param& Ecc200Param(int size);

// A size or count read from a file or a setting, clamped to the valid range.
TECC200Size ClampEcc200Size(int value);
TECC200Shape ClampEcc200Shape(int value);
TEncodeMode ClampEncodeMode(int value);
TPixelMode ClampPixelMode(int value);
TBarCodeAlignment ClampAlignment(int value);

// "Square", "Rectangle", "Auto".
QString ShapeName(TECC200Shape shape);
QStringList ShapeNames();
