/*
 * Lets the user choose a barcode type and its options while a preview shows the result. FBarcode
 * is the working object: control handlers write to it and then call ShowPreview, and a change of
 * type replaces it through ChangeBarCodeType, which also decides which panels are visible.
 * AssignBarCode and SetCogData load a barcode and its data, and GetSettings hands the result on.
 * Busy, fUpdatingControls and bShowing keep changes made by the code itself from being handled as
 * user input or from nesting.
 */
#include "barcodes/ui/frmBarcodeType.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "barcodes/BarData2D.h"
#include "barcodes/classGS1Data.h"
#include "barcodes/ui/frmDataMatrixWhiteOptions.h"
#include "barcodes/functions_ecc200.h"
#include "barcodes/ui/functions_ecc200Ui.h"

namespace {

constexpr int kPreviewWidth = 320;
constexpr int kPreviewHeight = 160;

// Wraps one row of controls in a widget of its own, so that labels and fields can be shown or
// hidden together. The widget takes over the layout, and parent owns the widget.
QWidget* panel(QWidget* parent, QLayout* layout)
{
    auto* w = new QWidget(parent);
    layout->setContentsMargins(0, 2, 0, 2);
    w->setLayout(layout);
    return w;
}

} // namespace

TfrmBarcodeType::TfrmBarcodeType(QWidget* owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Barcode Type"));
    auto* root = new QVBoxLayout(this);
    // The dialog follows the size hint of its layout, so it shrinks and grows as panels are hidden
    // and shown, and the user cannot resize it.
    root->setSizeConstraint(QLayout::SetFixedSize);

    auto* header = new QLabel(QStringLiteral("Barcode Options"), this);
    header->setAlignment(Qt::AlignCenter);
    header->setAutoFillBackground(true);
    QPalette pal = header->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, QColor(128, 0, 0));
    header->setPalette(pal);
    QFont hf(QStringLiteral("Arial"));
    hf.setBold(true);
    hf.setPointSize(12);
    header->setFont(hf);
    header->setMinimumHeight(32);
    root->addWidget(header);

    auto* typeRow = new QFormLayout;
    cboBarCode = new QComboBox(this);
    auto* typeLabel = new QLabel(QStringLiteral("&Barcode"), this);
    typeLabel->setBuddy(cboBarCode);
    typeRow->addRow(typeLabel, cboBarCode);
    root->addLayout(typeRow);

    imgShow = new QLabel(this);
    imgShow->setFixedSize(kPreviewWidth, kPreviewHeight);
    imgShow->setFrameShape(QFrame::Box);
    root->addWidget(imgShow);

    // Data Matrix rows.
    auto* dmForm = new QFormLayout;
    auto* sizeRow = new QHBoxLayout;
    cboSize = new QComboBox(this);
    lblSizeInfo = new QLabel(this);
    QFont bold = lblSizeInfo->font();
    bold.setBold(true);
    lblSizeInfo->setFont(bold);
    sizeRow->addWidget(cboSize);
    sizeRow->addWidget(lblSizeInfo, 1);
    dmForm->addRow(QStringLiteral("Size"), sizeRow);
    cboShape = new QComboBox(this);
    dmForm->addRow(QStringLiteral("Shape"), cboShape);
    auto* pixelRow = new QHBoxLayout;
    cmbPixelMode = new QComboBox(this);
    btnOptions = new QPushButton(QStringLiteral("Options\u2026"), this);
    pixelRow->addWidget(cmbPixelMode);
    pixelRow->addWidget(btnOptions);
    dmForm->addRow(QStringLiteral("Pixel Mode"), pixelRow);
    pnlDataMatrix = panel(this, dmForm);
    root->addWidget(pnlDataMatrix);

    auto* optRow = new QHBoxLayout;
    cbxTextBelow = new QCheckBox(QStringLiteral("&Text below barcode"), this);
    cbxCutInText = new QCheckBox(QStringLiteral("&Cut-in Text"), this);
    cbxCutInText->setChecked(true);
    optRow->addWidget(cbxTextBelow);
    optRow->addWidget(cbxCutInText);
    optRow->addStretch(1);
    pnlOptions = panel(this, optRow);
    root->addWidget(pnlOptions);

    auto* indentRow = new QHBoxLayout;
    auto* indentLabel = new QLabel(QStringLiteral("Border &padding"), this);
    tbIndent = new QSlider(Qt::Horizontal, this);
    tbIndent->setRange(0, 20);
    tbIndent->setPageStep(5);
    tbIndent->setToolTip(QStringLiteral("Specify the amount of margin appearing around the printed barcode"));
    indentLabel->setBuddy(tbIndent);
    lblIndentTxt = new QLabel(QStringLiteral("10%"), this);
    indentRow->addWidget(indentLabel);
    indentRow->addWidget(tbIndent, 1);
    indentRow->addWidget(lblIndentTxt);
    pnlIndent = panel(this, indentRow);
    root->addWidget(pnlIndent);

    auto* qrRow = new QFormLayout;
    cboQRCode = new QComboBox(this);
    // The item order must match TErrorCorrectionOrdinal, since the index is cast to it and back.
    cboQRCode->addItems({QStringLiteral("L - 7% damage"), QStringLiteral("M - 15% damage"),
                         QStringLiteral("Q - 25% damage"), QStringLiteral("H - 30% damage")});
    auto* qrLabel = new QLabel(QStringLiteral("&Error correction level"), this);
    qrLabel->setBuddy(cboQRCode);
    qrRow->addRow(qrLabel, cboQRCode);
    pnlQRCode = panel(this, qrRow);

    auto* alignRow = new QFormLayout;
    cboAlignment = new QComboBox(this);
    auto* alignLabel = new QLabel(QStringLiteral("Field &Alignment"), this);
    alignLabel->setBuddy(cboAlignment);
    alignRow->addRow(alignLabel, cboAlignment);
    pnlAlignment2D = panel(this, alignRow);
    root->addWidget(pnlAlignment2D);
    root->addWidget(pnlQRCode); // just above the buttons

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    root->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // FormCreate
    FBarcode = TBarcode::CreateTyped(bcNone);
    // The slider is set before its signal is connected, so no handler runs here; the value agrees
    // with the initial label text of 10%.
    tbIndent->setValue(10);
    pnlDataMatrix->hide();
    pnlQRCode->hide();
    pnlAlignment2D->hide();
    // FBarcode must exist by now, because filling the type list reads its type and the preview
    // renders it. The signals are connected afterwards, so filling the combos calls no handler.
    InitControls();

    // activated and clicked fire on user action, not when code sets an index or a check mark.
    // currentIndexChanged and valueChanged, used below for some controls, fire in both cases, so
    // those handlers also run while a barcode is being loaded.
    connect(cboBarCode, qOverload<int>(&QComboBox::activated), this, [this](int) {
        ChangeBarCodeType(SelectedType(), nullptr);
    });
    connect(cbxTextBelow, &QCheckBox::clicked, this, [this] { onTextOptionClicked(); });
    connect(cbxCutInText, &QCheckBox::clicked, this, [this] { onTextOptionClicked(); });
    connect(tbIndent, &QSlider::valueChanged, this, [this](int v) { onIndentChanged(v); });
    connect(cboQRCode, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int) { onQRCodeChanged(); });
    connect(cboAlignment, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int) { onQRCodeChanged(); });
    connect(cboAlignment, qOverload<int>(&QComboBox::activated), this, [this](int i) { onAlignmentSelected(i); });
    connect(cboShape, qOverload<int>(&QComboBox::activated), this, [this](int i) { onShapeSelected(i); });
    connect(cboSize, qOverload<int>(&QComboBox::activated), this, [this](int i) { onSizeSelected(i); });
    connect(cmbPixelMode, qOverload<int>(&QComboBox::activated), this, [this](int i) { onPixelModeSelected(i); });
    connect(btnOptions, &QPushButton::clicked, this, [this] { onOptionsClicked(); });
}

TfrmBarcodeType::~TfrmBarcodeType()
{
    ClearDataMatrixLists();
}

void TfrmBarcodeType::InitControls()
{
    FillBarCodeTypes();
    FillDataMatrixLists();
    // The alignment names stand in the order of TBarCodeAlignment, so the combo index serves as
    // the enum value.
    QStringList names;
    FillAlignmentNames(names);
    cboAlignment->clear();
    cboAlignment->addItems(names);
    ShowPreview();
    FitClientPanel();
}

// The list is filtered, so an index says nothing about the type; the type number is kept as item
// data. No selection counts as bcNone.
bcFontType TfrmBarcodeType::SelectedType() const
{
    if (cboBarCode->currentIndex() < 0)
        return bcNone;
    return bcFontType(cboBarCode->currentData().toInt());
}

// Rebuilds the type list for the present kind of data: with GS1 data it offers the GS1 types,
// without it the others, and hidden types in neither case. The signals of the combo are blocked
// because clearing and refilling it would otherwise report index changes.
void TfrmBarcodeType::FillBarCodeTypes()
{
    const QSignalBlocker block(cboBarCode);
    cboBarCode->clear();
    for (int t = 0; t < BarCodeTypeCountValue; ++t) {
        const bool gs1 = BarCodeTypesGS1.contains(t), hidden = BarCodeTypesHidden.contains(t);
        const bool offer = fHasGS1Data ? (gs1 && !hidden) : (!gs1 && !hidden);
        if (offer)
            cboBarCode->addItem(BarCodeNames[t], t);
    }
    // If the type of FBarcode is not on offer, the first entry is selected instead; FBarcode
    // itself is not changed here.
    const int i = cboBarCode->findData(int(FBarcode ? FBarcode->BarCodeType() : bcNone));
    cboBarCode->setCurrentIndex(i >= 0 ? i : 0);
    if (!fHasGS1Data)
        showMessage(QString());
}

void TfrmBarcodeType::ClearDataMatrixLists()
{
    if (!cboSize)
        return;
    cboSize->clear();
    cboShape->clear();
    cmbPixelMode->clear();
}

void TfrmBarcodeType::FillDataMatrixLists()
{
    ClearDataMatrixLists();
    std::vector<TECC200Param> params;
    // The size fill hands its params on to the shape fill, so the size combo has to come first.
    FillSymbolSizeCombo(cboSize, QString(), params, true, true, false, true);
    FillSymbolShapeCombo(cboShape, params, true);
    QStringList names;
    FillPixelModeNames(names);
    cmbPixelMode->addItems(names);
    cmbPixelMode->setCurrentIndex(0);
}

bool TfrmBarcodeType::OffersTextBelow(bcFontType type) const
{
    return type == bcCode128 || type == bcCode25 || type == bcCode39 || type == bcCodeEAN13 || type == bcCode2D
           || BarCodeTypesGS1.contains(type);
}

// Asks the object rather than the type number, so each class derived from TBarCodeWithHeight
// counts. A null FBarcode gives false.
bool TfrmBarcodeType::WithHeightFamily() const
{
    return dynamic_cast<const TBarCodeWithHeight*>(FBarcode.get()) != nullptr;
}

bool TfrmBarcodeType::IsDataMatrix() const
{
    return dynamic_cast<const TBarCodeDataMatrix*>(FBarcode.get()) != nullptr;
}

// Replaces FBarcode with a new object of type Value and brings the controls into line with it.
// With a Source the settings come from that barcode, and the controls are then set from it;
// without one they are read from the controls, so the user's choices survive a change of type.
// Calls made while one is running return at once.
void TfrmBarcodeType::ChangeBarCodeType(bcFontType Value, const TBarcode* Source)
{
    if (Busy)
        return;
    Busy = true;
    FBarcode = TBarcode::CreateTyped(Value);
    // The list is refilled after the new object exists, because the selection is looked up by its
    // type.
    FillBarCodeTypes();
    if (Source) {
        FBarcode->Assign(*Source);
    } else {
        FBarcode->SetIndentPercent(tbIndent->value());
        // The box may still be checked from an earlier type, so the check counts only if the new
        // type offers text below.
        FBarcode->SetTextBelow(cbxTextBelow->isChecked() && OffersTextBelow(Value));
        // Wide text is the opposite of cut-in text, hence the negation here and when the box is
        // loaded from Source.
        FBarcode->SetWideText(!cbxCutInText->isChecked());
        if (auto* dm = dynamic_cast<TBarCodeDataMatrix*>(FBarcode.get())) {
            // The shape is cast straight from the combo index, while the size is read from item
            // data, because the size list need not follow the enum. No selection means automatic
            // for both.
            dm->SetShape(cboShape->currentIndex() < 0 ? shape_auto : TECC200Shape(cboShape->currentIndex()));
            dm->SetSize(cboSize->currentIndex() < 0 ? ecc200_autosize
                                                   : TECC200Size(cboSize->currentData(ecc200ValueRole).toInt()));
            dm->SetPixelMode(cmbPixelMode->currentIndex() == 1 ? pmDotPeen : pmStandard);
        }
    }
    // While this is set, onTextOptionClicked and onSizeSelected return without touching the
    // barcode.
    fUpdatingControls = true;
    const bcFontType type = FBarcode->BarCodeType();
    pnlOptions->setVisible(type != bcNone && type != bcDataMatrix);
    pnlQRCode->setVisible(type == bcCode2D);
    // The combo follows the object, so without a Source it shows the level a new barcode starts
    // with. If the index changes, onQRCodeChanged runs and writes the same level back.
    if (auto* qr = dynamic_cast<TBarCode2D*>(FBarcode.get()))
        cboQRCode->setCurrentIndex(int(qr->GetErrorCorrectionLevel()));
    pnlAlignment2D->setVisible(WithHeightFamily());
    cbxTextBelow->setVisible(OffersTextBelow(type));
    if (Source) {
        cbxTextBelow->setChecked(Source->TextBelow());
        cbxCutInText->setChecked(!Source->WideText());
    }
    // The cut-in choice needs text below to be on, so this has to come after the check boxes are
    // loaded from Source.
    cbxCutInText->setVisible(OffersTextBelow(type) && cbxTextBelow->isChecked() && !WithHeightFamily());
    const bool dataMatrix = type == bcDataMatrix || type == bcGS1DataMatrix;
    pnlDataMatrix->setVisible(dataMatrix);
    if (dataMatrix) {
        // The lists are filled just when empty, which keeps the present selection when switching
        // between the two Data Matrix types.
        if (cboSize->count() == 0)
            FillDataMatrixLists();
        // The cast gives null for a null Source or one of another class, and the combos then keep
        // what they show.
        if (auto* src = dynamic_cast<const TBarCodeDataMatrix*>(Source)) {
            SelectComboItemByValue(cboSize, int(src->Size()));
            cboShape->setCurrentIndex(int(src->Shape()));
            cmbPixelMode->setCurrentIndex(int(src->PixelMode()));
        }
    }
    if (auto* wh = dynamic_cast<TBarCodeWithHeight*>(FBarcode.get()))
        cboAlignment->setCurrentIndex(int(wh->Alignment()));
    // Both flags are lowered at the end of the normal path; when EMatrixTooSmall leaves this
    // method earlier, AssignBarCode lowers them.
    fUpdatingControls = false;
    Busy = false;
    ShowPreview();
    FitClientPanel();
}

void TfrmBarcodeType::showMessage(const QString& text)
{
    lblSizeInfo->setText(text);
}

// Draws FBarcode into a fresh white image and shows it. An encoder exception ends as text in the
// size label, and the label image is still replaced, so the preview of earlier settings does not
// linger. Without a selected type nothing is drawn.
void TfrmBarcodeType::ShowPreview()
{
    if (cboBarCode->currentIndex() < 0 || bShowing)
        return;
    // A nested call would replace fPreview while a canvas is still painting on it.
    bShowing = true;
    fPreview = QImage(imgShow->width(), imgShow->height(), QImage::Format_RGB32);
    fPreview.fill(Qt::white);
    // Without sample text the name of the selected type is encoded, so there is something to draw.
    QString text = fSampleText.isEmpty() ? cboBarCode->currentText() : fSampleText;
    if (fBarCodeData.isEmpty())
        fBarCodeData = text;
    try {
        // The canvas lives inside the try block, so it is gone before fPreview becomes a pixmap,
        // also after an exception.
        plat::Canvas canvas(&fPreview);
        FBarcode->Render(text, canvas, plat::Rect(0, 0, fPreview.width(), fPreview.height()), fBarCodeData);
        canvas.End();
    } catch (const EMatrixTooSmall& e) {
        showMessage(e.Message());
    } catch (const plat::Exception& e) {
        // An encoder refusing the data (too long for any QR version ...)
        // must not escape through the event loop; the label says why.
        showMessage(e.Message());
    }
    imgShow->setPixmap(QPixmap::fromImage(fPreview));
    bShowing = false;
}

void TfrmBarcodeType::FitClientPanel()
{
    adjustSize();
}

// Loads an existing barcode into the dialog. A null Source changes nothing, and an empty sample
// text keeps the earlier one.
void TfrmBarcodeType::AssignBarCode(const TBarcode* Source, const QString& aSampleText)
{
    if (!Source)
        return;
    if (!aSampleText.isEmpty())
        fSampleText = aSampleText;
    try {
        ChangeBarCodeType(Source->BarCodeType(), Source);
    } catch (const EMatrixTooSmall&) {
        // The exception skipped the end of ChangeBarCodeType. With Busy still set, each later
        // change of type would return at once.
        Busy = false;
        fUpdatingControls = false;
        showMessage(QStringLiteral("Size is too small"));
    }
    const int i = cboBarCode->findData(int(Source->BarCodeType()));
    if (i >= 0)
        cboBarCode->setCurrentIndex(i);
    // If the value differs, onIndentChanged runs: going from 10 to 15 updates the label to 15%,
    // writes 15 back to FBarcode and redraws the preview.
    tbIndent->setValue(FBarcode->IndentPercent());
}

// Sets what the preview encodes. With aData the encoded data comes from it and aString is just the
// text; a null aData means plain data, and aString serves as both.
void TfrmBarcodeType::SetCogData(const QString& aString, const TGS1Data* aData)
{
    fSampleText = aString;
    const bool hadGS1 = fHasGS1Data;
    fHasGS1Data = aData != nullptr;
    fBarCodeData = aData ? aData->BarCodeData() : aString;
    // Only gaining or losing GS1 data changes which types are on offer, so the list is left alone
    // otherwise.
    if (hadGS1 != fHasGS1Data)
        FillBarCodeTypes();
    if (!fSampleText.isEmpty() || !fBarCodeData.isEmpty())
        ShowPreview();
}

// Hands the working barcode to Dest; without a Dest or a barcode nothing happens.
void TfrmBarcodeType::GetSettings(TBarcodeSettingsTarget* Dest) const
{
    if (Dest && FBarcode)
        Dest->SetBarCode(*FBarcode);
}

void TfrmBarcodeType::onTextOptionClicked()
{
    if (fUpdatingControls)
        return;
    FBarcode->SetTextBelow(cbxTextBelow->isChecked());
    cbxCutInText->setVisible(cbxTextBelow->isChecked() && !WithHeightFamily());
    FBarcode->SetWideText(cbxTextBelow->isChecked() && !cbxCutInText->isChecked());
    // This builds a new FBarcode from the controls, so the check boxes, not the object changed
    // above, decide what the new one gets. It also updates the panels and the preview.
    ChangeBarCodeType(SelectedType(), nullptr);
}

void TfrmBarcodeType::onIndentChanged(int position)
{
    lblIndentTxt->setText(QStringLiteral("%1%").arg(position));
    FBarcode->SetIndentPercent(position);
    ShowPreview();
}

// Serves the QR level combo and the alignment combo. When the barcode is not a QR code it just
// redraws.
void TfrmBarcodeType::onQRCodeChanged()
{
    if (auto* qr = dynamic_cast<TBarCode2D*>(FBarcode.get())) {
        const int i = cboQRCode->currentIndex();
        qr->SetErrorCorrectionLevel(i < 0 ? ecoL : TErrorCorrectionOrdinal(i));
    }
    ShowPreview();
}

void TfrmBarcodeType::onAlignmentSelected(int index)
{
    // The clamp keeps the cast inside the three alignments, so an index of -1 becomes bcaLeft.
    if (auto* wh = dynamic_cast<TBarCodeWithHeight*>(FBarcode.get()))
        wh->SetAlignment(TBarCodeAlignment(std::clamp(index, 0, 2)));
    ShowPreview();
}

// Shape and fixed size exclude each other: choosing square or rectangle returns the size to
// automatic, so the encoder can pick one of that shape.
void TfrmBarcodeType::onShapeSelected(int index)
{
    if (auto* dm = dynamic_cast<TBarCodeDataMatrix*>(FBarcode.get())) {
        dm->SetShape(index < 0 ? shape_auto : ClampEcc200Shape(index));
        if (dm->Shape() != shape_auto) {
            // Setting the index from code does not fire activated, so the size of the barcode has
            // to be set separately. Index 0 must be the automatic entry.
            cboSize->setCurrentIndex(0);
            dm->SetSize(ecc200_autosize);
        }
    }
    ShowPreview();
}

// Applies the chosen size after trying it on the present data. If it is too small, the combo and
// the barcode both return to the automatic size and the label names the rejected one.
void TfrmBarcodeType::onSizeSelected(int index)
{
    if (fUpdatingControls)
        return;
    auto* dm = dynamic_cast<TBarCodeDataMatrix*>(FBarcode.get());
    if (dm) {
        // The label is cleared first, so that a text found in it after the trial comes from this
        // selection.
        showMessage(QString());
        const TECC200Size size =
            index < 0 ? ecc200_autosize : ClampEcc200Size(cboSize->itemData(index, ecc200ValueRole).toInt());
        dm->SetSize(size);
        if (size != ecc200_autosize)
            SelectComboItemByValue(cboShape, shape_auto);
        try {
            // The preview reports a size that is too small; try it here so
            // the list can fall back to the automatic size.
            dm->PrepText(fSampleText.isEmpty() ? cboBarCode->currentText() : fSampleText, true, fBarCodeData);
        } catch (const EMatrixTooSmall&) {
            // The local size still holds the rejected choice, so picking 8x18 reports "8x18 is too
            // small" although the barcode becomes automatic.
            const TECC200Param& p = Ecc200Param(size);
            showMessage(QStringLiteral("%1x%2 is too small").arg(p.Rows).arg(p.Cols));
            cboSize->setCurrentIndex(0);
            dm->SetSize(ecc200_autosize);
        } catch (const plat::Exception&) {
        }
    }
    // ShowPreview may write its own message to the label. The one from the trial is kept here and
    // put back afterwards; with none, the text from the preview stays.
    const QString message = lblSizeInfo->text();
    ShowPreview();
    if (!message.isEmpty())
        showMessage(message);
}

void TfrmBarcodeType::onPixelModeSelected(int index)
{
    // IsDataMatrix has just proved the class, which is what makes the static_cast valid.
    if (IsDataMatrix())
        static_cast<TBarCodeDataMatrix*>(FBarcode.get())->SetPixelMode(index == 1 ? pmDotPeen : pmStandard);
    ShowPreview();
}

void TfrmBarcodeType::onOptionsClicked()
{
    auto* wh = dynamic_cast<TBarCodeWithHeight*>(FBarcode.get());
    if (!wh)
        return;
    TDatamatrixWhitespace record;
    record.active = wh->PixelReductionActive();
    // The barcode keeps the threshold in thousandths of the unit the dialog edits: 2000 is shown
    // as 2 and goes back as 2000.
    record.ThresholdMM = wh->PixelReductionThresholdMu() / 1000;
    record.AmountPixels = wh->PixelReduction();
    // The barcode is written when the dialog returns true; otherwise it keeps its settings, since
    // the edit works on a local record.
    if (EditDatamatrixWhitespace(this, record, false)) {
        wh->SetPixelReductionActive(record.active);
        wh->SetPixelReductionThresholdMu(record.ThresholdMM * 1000);
        wh->SetPixelReduction(record.AmountPixels);
    }
    ShowPreview();
}
