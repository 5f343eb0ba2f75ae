#pragma once
// Data Matrix ECC 200 encoder: encodation with look-ahead mode selection
// (ASCII, C40, Text, X12, EDIFACT, Base 256), size choice, Reed-Solomon,
// module placement, and the painter with dark-area control.
#include <QImage>
#include <QString>
#include <array>

#include "barcodes/types_ecc200.h"
#include "platform/gdi/Canvas.h"

// Look-ahead counts: ASCII, C40, Text, X12, EDIFACT, Base 256.
using TEcc200ModeCounts = std::array<float, 6>;

// Program-wide defaults of the dark-area control, and one symbol's copy.
struct TDatamatrixWhitespace {
    bool active = true;
    int32_t ThresholdMM = 5;
    int32_t AmountPixels = 1;

    static TDatamatrixWhitespace New();
    void LoadValues();
    void SaveDefaults() const;
    void Assign(const TDatamatrixWhitespace& source) { *this = source; }
    int32_t ThresholdMu() const { return ThresholdMM * 1000; }
    QString Summary() const;
};

// The program-wide default record (made by New at start-up).
TDatamatrixWhitespace& DatamatrixWhitespaceDefaults();

class TEcc200DataMatrix {
public:
    TEcc200DataMatrix();
    ~TEcc200DataMatrix();
    TEcc200DataMatrix(const TEcc200DataMatrix&) = delete;
    TEcc200DataMatrix& operator=(const TEcc200DataMatrix&) = delete;

    TEcc200ByteArray Calculate(const QString& Data, TECC200Size aSize, TECC200Shape aShape,
                               TEncodeMode aEncodeMode, TEcc200ByteArray& EncodeStream,
                               TDataMatrixType aDataMatrixType, const QString& aHumanReadableText);
    // The same on bytes (each data character's low 8 bits).
    TEcc200ByteArray CalculateBytes(const QByteArray& Data, TECC200Size aSize, TECC200Shape aShape,
                                    TEncodeMode aEncodeMode, TEcc200ByteArray& EncodeStream,
                                    TDataMatrixType aDataMatrixType, const QString& aHumanReadableText);

    TECC200Param GetParam() const { return Ecc200Param(fSize); }
    TECC200Param Param() const { return GetParam(); }
    const TEcc200ByteArray& Matrix() const { return fMatrix; }
    // Rows and columns of the current matrix (0 before the first encode).
    int MatrixRowsNow() const { return fMatrixRows; }
    int MatrixColsNow() const { return fMatrixCols; }
    bool Module(int row, int col) const { return fMatrix[size_t(row) * fMatrixCols + col] != 0; }

    // Painting (see RenderTo).
    plat::Rect RenderTo(plat::Canvas* aCanvas, int aQuietZone, const plat::Rect& aClipRect, TPixelMode aPixelMode,
                        TBarCodeAlignment aAlignment);
    void SetTempColors(plat::Color aFalseColor, plat::Color aTrueColor);
    void ResetColors();
    int QuietZone() const { return FQuietZone; }
    void SetQuietZone(int value) { FQuietZone = value; }
    bool ShowHumanReadable() const { return FShowHumanReadable; }
    void SetShowHumanReadable(bool value) { FShowHumanReadable = value; }
    const plat::Font& TextFont() const { return fTextFont; }
    void SetTextFont(const plat::Font& font) { fTextFont.Assign(font); }
    int BlockSize() const { return fBlockSize; }
    int BlockReductionPx() const { return FBlockReductionPx; }
    void SetBlockReductionPx(int value) { FBlockReductionPx = std::max(0, value); }
    bool BlockReductionActive() const { return fBlockReductionActive; }
    void SetBlockReductionActive(bool value) { fBlockReductionActive = value; }
    TEncodeMode EncodeMode() const { return TEncodeMode(fOriginalEncodeMode); }
    TECC200Shape Shape() const { return fShape; }
    // The symbol at the last render's block size, one block of pixels per
    // module, as the work bitmap holds it (made on demand: a render straight
    // into a plain image needs none).
    QImage Bitmap() const;
    const plat::Rect& UsedRect() const { return fUsedRect; }

    // Capacity searches over the sizes of a shape.
    static int FindFittingSize(TECC200Shape shape, int n, TECC200Size* size);
    static int NextCapacityAbove(TECC200Shape shape, int n);
    static bool IsSymbolCapacity(TECC200Shape shape, int n);
    static int Randomise253State(int value, int position);
    static int Randomise255State(int value, int position);

    // The data codeword stream alone (exposed for tests of the encodation).
    TEcc200ByteArray BuildStream(const QByteArray& data);

private:
    class TStreamBuilder;
    friend class TStreamBuilder;
    void PlaceAndAssemble(const TEcc200ByteArray& stream);

    uint8_t fOriginalEncodeMode = 0;
    TECC200Size fSize = ecc200_autosize;
    TECC200Shape fShape = shape_auto;
    TEncodeMode fEncodeMode = encAuto;
    TEcc200ByteArray fMatrix;
    QImage fBitmap;
    void paintSquares(QImage& into, int blockSize) const;
    void paintDots(QImage& into, int blockSize) const;
    bool growsLightModules(int blockSize) const;
    // Square modules at block size bs stretched into target of img without
    // a work bitmap; false, drawing nothing, where that does not apply.
    bool drawModulesInto(QImage& img, const QRect& target, int bs) const;
    TPixelMode fPixelMode = pmStandard;
    int32_t FQuietZone = 0;
    plat::Rect fTargetRect;
    plat::Canvas* fCanvas = nullptr;
    TDataMatrixType fDataMatrixType = dmStandard;
    bool FShowHumanReadable = false;
    plat::Color fWhite = plat::clWhite;
    plat::Color fBlack = plat::clBlack;
    TBarCodeAlignment fAlignment = bcaLeft;
    QString fHumanReadable;
    QString fData;
    int32_t fBlockSize = 0;
    int32_t FBlockReductionPx = 0;
    bool fBlockReductionActive = false;
    plat::Font fTextFont;
    plat::Rect fUsedRect;
    int fMatrixRows = 0;
    int fMatrixCols = 0;
};
