#pragma once
// What label definitions ask of the text and barcode fields they make and
// hold. The field classes implement these (a barcode field is a text field
// too); the definitions find them with dynamic_cast and create them by their
// registered class names.
#include <QString>

class TBarcode;
namespace plat {
struct Font;
}

namespace FieldClassNames {
inline const QString Text = QStringLiteral("TQzTextField");
inline const QString BarCode = QStringLiteral("TQzBarCodeField");
inline const QString Graphic = QStringLiteral("TQzGraphicField");
inline const QString Shape = QStringLiteral("TQzShapeField");
inline const QString Line = QStringLiteral("TQzLineField");
} // namespace FieldClassNames

class ITextFieldAccess {
public:
    virtual ~ITextFieldAccess() = default;
    // nullptr: back to the job's font; the default font object itself is not
    // a font of the field's own.
    virtual void SetFieldFont(const plat::Font* Value) = 0;
    virtual plat::Font& GetFieldFont() = 0;
    virtual bool GetOwnFont() const = 0;
    virtual void SetOwnFont(bool Value) = 0;
    virtual bool GetFitMe() const = 0;
    // "Left", "Right" or "Centre".
    virtual void SetAlignmentText(const QString& Value) = 0;
};

class IBarCodeFieldAccess {
public:
    virtual ~IBarCodeFieldAccess() = default;
    virtual void SetBarcodeType(int bcType) = 0;
    // The type and settings of bc, copied into the field's own barcode.
    virtual void AssignBarcode(const TBarcode& bc) = 0;
};
