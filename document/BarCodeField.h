#pragma once
// The barcode field: a text field that encodes its gathered value in its own
// barcode object and draws through a design barcode item. The barcode's
// settings travel in the field's own published properties; the reader
// creates the barcode from BarCodeType and applies the rest.
#include "barcodes/BarData.h"
#include "barcodes/QRCodeEncoder.h"
#include "barcodes/types_ecc200.h"
#include "document/TextField.h"

#include <memory>

class TQzBarCodeField : public TQzTextField, public IBarCodeFieldAccess {
    PLAT_CLASS(TQzBarCodeField, TQzTextField)
public:
    explicit TQzBarCodeField(plat::Component* AOwner);
    ~TQzBarCodeField() override;

    // The field's barcode (never null after construction).
    TBarcode* BarCode() const { return FBarCode.get(); }
    // Recreates the barcode with Value's type, then copies its settings.
    void SetBarCode(const TBarcode* Value);
    bcFontType GetBarCodeType() const;
    // A different type recreates the barcode. A type whose class cannot be
    // made throws plat::Exception and keeps the old barcode.
    void SetBarCodeType(int Value);
    // Recreates the barcode even for the same type (settings reset).
    void RecreateBarCode(int Value);

    // Settings of the barcode; those its class does not take read as the
    // defaults and are not set.
    bool BarCodeText() const;
    void SetBarCodeText(bool v);
    int32_t BarCodeIndent() const;
    void SetBarCodeIndent(int32_t v);
    TErrorCorrectionOrdinal BarCode2DEC() const;
    void SetBarCode2DEC(TErrorCorrectionOrdinal v);
    int32_t BarCode2DEN() const;
    void SetBarCode2DEN(int32_t v);
    TECC200Shape BarCodeShape() const;
    void SetBarCodeShape(TECC200Shape v);
    TECC200Size BarCodeSize() const;
    void SetBarCodeSize(TECC200Size v);
    TBarCodeAlignment BarCodeAlignment() const;
    void SetBarCodeAlignment(TBarCodeAlignment v);
    TPixelMode PixelMode() const;
    void SetPixelMode(TPixelMode v);

    // IBarCodeFieldAccess.
    void SetBarcodeType(int bcType) override { SetBarCodeType(bcType); }
    void AssignBarcode(const TBarcode& bc) override { SetBarCode(&bc); }

    // The list of the last Render (texts and GS1 strings).
    const TRenderList& TextCache() const { return FTextCache; }
    // What the design item shows and encodes: the first cached text, and the
    // first entry's GS1 string when it has one, else that text.
    QString GetText() const;
    QString GetBarCodeData() const;
    // The item kind: a fixed barcode item without a counter or when the
    // counter has a picture wheel.
    bool UsesFixedItem() const;
    // BuildNumber * 100 + ListNumber * 10 + FieldNumber.
    int ItemIdentity() const;

    void GetProperties(QStringList& AStringList) const override;
    bool SetProperty(const QString& AString) override;
    bool Render(TRenderList& list) override;
    bool RenderDesign();
    void Dump(const QString& caption, bool bPerform) override;
    // The type's name and the user name ("Code 128 Field1").
    QString FieldDescription() const override;

protected:
    void assignTo(plat::Persistent& Dest) const override;
    void PrepareRenderList(TRenderList& list) const override;

private:
    std::unique_ptr<TBarcode> FBarCode;
    TRenderList FTextCache;
};
