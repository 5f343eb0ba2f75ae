#pragma once
// The two-dimensional barcode objects: QR Code (bcCode2D), Data Matrix
// (bcDataMatrix) and GS1 Data Matrix (bcGS1DataMatrix).
#include <memory>

#include "barcodes/BarData.h"
#include "barcodes/QRCodeEncoder.h"
#include "barcodes/classECC200DataMatrix.h"

class TBarCode2D : public TBarCodeWithHeight {
    PLAT_CLASS(TBarCode2D, TBarCodeWithHeight)
public:
    explicit TBarCode2D(plat::Component* AOwner = nullptr);
    ~TBarCode2D() override;

    void Assign(const TBarcode& Source) override;
    QString PrepText(const QString& text, bool Option, const QString& BarCodeData) override;
    plat::Rect DrawSymbol(const QString& txtEncoded, plat::Canvas& Canvas, const plat::Rect& Rect,
                          bool Option) override;
    double AspectRatio() const override { return 1.0; }

    TErrorCorrectionOrdinal GetErrorCorrectionLevel() const { return FQRCode->ErrorCorrectionOrdinal(); }
    void SetErrorCorrectionLevel(TErrorCorrectionOrdinal Value);
    int GetEncoding() const { return FQRCode->Encoding(); }
    void SetEncoding(int Value) { FQRCode->SetEncoding(Value); }
    TQRCodeSymbol& QRCode() { return *FQRCode; }

private:
    QImage moduleBitmap(QRgb dark, QRgb light) const;
    std::unique_ptr<TQRCodeSymbol> FQRCode;
};

class TBarCodeDataMatrix : public TBarCodeWithHeight {
    PLAT_CLASS(TBarCodeDataMatrix, TBarCodeWithHeight)
public:
    explicit TBarCodeDataMatrix(plat::Component* AOwner = nullptr);
    ~TBarCodeDataMatrix() override;

    void Assign(const TBarcode& Source) override;
    QString PrepText(const QString& text, bool Option, const QString& BarCodeData) override;
    plat::Rect DrawSymbol(const QString& txtEncoded, plat::Canvas& Canvas, const plat::Rect& Rect,
                          bool Option) override;
    double AspectRatio() const override;

    TECC200Shape Shape() const { return fShape; }
    void SetShape(TECC200Shape Value);
    TECC200Size Size() const { return fSize; }
    void SetSize(TECC200Size Value);
    TEncodeMode EncodeMode() const { return fEncodeMode; }
    void SetEncodeMode(TEncodeMode Value) { fEncodeMode = ClampEncodeMode(Value); }
    const TECC200Param& ActiveSize() const { return fActiveSize; }
    TEcc200DataMatrix& DataMatrix() { return *fDataMatrix; }

protected:
    // The codeword stream as one character per byte; empty for empty data.
    QString EncodeData(const QString& Data, bool GS1);

private:
    std::unique_ptr<TEcc200DataMatrix> fDataMatrix;
    TECC200Shape fShape = shape_auto;
    TECC200Size fSize = ecc200_autosize;
    TEncodeMode fEncodeMode = encAuto;
    TECC200Param fActiveSize;
};

class TBarCodeDataMatrixGS1 : public TBarCodeDataMatrix {
    PLAT_CLASS(TBarCodeDataMatrixGS1, TBarCodeDataMatrix)
public:
    explicit TBarCodeDataMatrixGS1(plat::Component* AOwner = nullptr);
    // Caption is the human-readable text; the element string to encode is
    // BarCodeData, with GS separators.
    QString PrepText(const QString& text, bool Option, const QString& BarCodeData) override;
};

// Registers the three classes; makes the program-wide dark-area defaults
// from the settings store and hands them to new barcode objects.
void registerBarData2DClasses();
