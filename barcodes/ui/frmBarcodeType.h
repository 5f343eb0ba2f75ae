/*
 * Declares a Qt dialog that owns one barcode object and passes its settings on through an
 * interface instead of knowing the field being edited. AssignBarCode takes the starting barcode
 * with a sample text, SetCogData the data string with its GS1 data, and GetSettings hands the
 * result to a TBarcodeSettingsTarget, whose SetBarCode receives it by const reference.
 */
#pragma once
// The "Barcode Options" dialog: the symbology of a barcode field and its
// settings, with a live preview of the field's data.
#include <QDialog>
#include <memory>

#include "barcodes/BarData.h"

// Forward declarations are enough for these, since the header only uses pointers to them; QImage
// is held by value below and needs its full type from the includes.
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QWidget;
class TGS1Data;

// Whoever takes the edited settings (a barcode field).
class TBarcodeSettingsTarget {
public:
    virtual ~TBarcodeSettingsTarget() = default;
    virtual void SetBarCode(const TBarcode& Source) = 0;
};

class TfrmBarcodeType : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBarcodeType(QWidget* owner = nullptr);
    ~TfrmBarcodeType() override;

    void AssignBarCode(const TBarcode* Source, const QString& aSampleText);
    void SetCogData(const QString& aString, const TGS1Data* aData);
    void GetSettings(TBarcodeSettingsTarget* Dest) const;
    // The dialog keeps ownership: callers must not delete the pointer, and it is good only as long
    // as FBarcode holds that same object.
    TBarcode* Barcode() const { return FBarcode.get(); }

    // Controls, named as the form has them.
    QComboBox* cboBarCode = nullptr;
    QLabel* imgShow = nullptr;
    QWidget* pnlDataMatrix = nullptr;
    QComboBox* cboSize = nullptr;
    QLabel* lblSizeInfo = nullptr;
    QComboBox* cboShape = nullptr;
    QComboBox* cmbPixelMode = nullptr;
    QPushButton* btnOptions = nullptr;
    QWidget* pnlOptions = nullptr;
    QCheckBox* cbxTextBelow = nullptr;
    QCheckBox* cbxCutInText = nullptr;
    QWidget* pnlIndent = nullptr;
    QSlider* tbIndent = nullptr;
    QLabel* lblIndentTxt = nullptr;
    QWidget* pnlQRCode = nullptr;
    QComboBox* cboQRCode = nullptr;
    QWidget* pnlAlignment2D = nullptr;
    QComboBox* cboAlignment = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    // The last preview drawn.
    const QImage& PreviewImage() const { return fPreview; }

private:
    void InitControls();
    void FillBarCodeTypes();
    void FillDataMatrixLists();
    void ClearDataMatrixLists();
    void ChangeBarCodeType(bcFontType Value, const TBarcode* Source);
    void ShowPreview();
    void FitClientPanel();
    bool OffersTextBelow(bcFontType type) const;
    bool WithHeightFamily() const;
    bool IsDataMatrix() const;
    bcFontType SelectedType() const;

    void onTextOptionClicked();
    void onIndentChanged(int position);
    void onQRCodeChanged();
    void onAlignmentSelected(int index);
    void onShapeSelected(int index);
    void onSizeSelected(int index);
    void onPixelModeSelected(int index);
    void onOptionsClicked();
    void showMessage(const QString& text);

    std::unique_ptr<TBarcode> FBarcode;
    bool Busy = false;
    bool bShowing = false;
    bool fUpdatingControls = false;
    QString fSampleText;
    QString fBarCodeData;
    bool fHasGS1Data = false;
    QImage fPreview;
};
