// The designer's property pages: the controls of the size and position,
// text, barcode and shape pages, switching them between millimetres and
// inches, showing the selection in them, and the numeric controls that
// change the selected items, their job fields and their twins. The rules
// themselves live in workshop/model/WorkshopProperties.
#include "workshop/frmWorkshop.h"

#include "designer/DesignBoxCanvas.h"
#include "designer/DesignBoxPicture.h"
#include "designer/DesignBoxShapes.h"
#include "designer/DesignBoxUnits.h"
#include "designer/ui/DesignBoxWidget.h"
#include "designitems/DesignBoxHelper.h"
#include "designitems/Design_Ridurado_Barcodes.h"
#include "designitems/Design_Ridurado_Functions.h"
#include "designitems/ui/DesignItemListDelegates.h"
#include "document/JobSet.h"
#include "document/GraphicField.h"
#include "document/TextField.h"
#include "foundation/ProductInfo.h"
#include "foundation/TimeTrack.h"
#include "foundation/ui/Confirm.h"
#include "foundation/ui/dlgConfirm.h"
#include "platform/rtl/Format.h"
#include "workshop/dlgRadio.h"
#include "workshop/model/WorkshopProperties.h"
#include "workshop/model/WorkshopSwatch.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// An update bracket of the window for a scope.
struct TPropWindowUpdate {
    explicit TPropWindowUpdate(TfrmWorkshop* w) : fW(w) { fW->BeginUpdate(); }
    ~TPropWindowUpdate() { fW->EndUpdate(); }
    TfrmWorkshop* fW;
};

template <class T>
T* propAs(TDesignBoxBaseItem* item)
{
    return dynamic_cast<T*>(item);
}

// The barcode types of the type list: text, then the symbologies.
const char* const kBarcodeTypeTexts[] = {"Text",       "Code 128",   "Code 2 of 5",      "Code 3 of 9",    "EAN-13",
                                         "EAN-8",      "QR Code\u00ae", "Datamatrix", "Datamatrix (GS1)", "Code 128 (GS1)"};

bool isGS1Type(int type) { return type == bcGS1DataMatrix || type == bcGS1Code128; }

void setSpin(QDoubleSpinBox* spin, const workshop::TLengthEditSpec& spec, bool minimumIsStep)
{
    spin->setDecimals(spec.Decimals);
    spin->setSingleStep(spec.Step);
    if (minimumIsStep)
        spin->setMinimum(spec.Minimum);
}

void showValue(QDoubleSpinBox* spin, double value)
{
    spin->setSpecialValueText(QString());
    spin->setValue(value);
}

// An empty edit: the spin shows nothing until a value is set.
void emptyValue(QDoubleSpinBox* spin)
{
    spin->setSpecialValueText(QStringLiteral(" "));
    spin->setValue(spin->minimum());
}

} // namespace

// --- building the pages -----------------------------------------------------

QWidget* TfrmWorkshop::ribbonPage(QWidget*& page, const char* name, const QString& caption, int tag)
{
    if (!page)
        page = Ribbon1->findChild<QWidget*>(QLatin1String(name));
    if (!page) {
        page = new QWidget(Ribbon1);
        page->setObjectName(QLatin1String(name));
        plat::SetTag(page, tag);
        Ribbon1->addTab(page, caption);
        Ribbon1->setTabVisible(Ribbon1->indexOf(page), tag == 0);
    }
    // A ribbon page never widens the window: what does not fit is cut off.
    page->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    if (!page->layout()) {
        auto* row = new QHBoxLayout(page);
        row->setContentsMargins(4, 2, 4, 2);
        row->setSpacing(2);
        row->addStretch();
    }
    return page;
}

QWidget* TfrmWorkshop::propertyGroup(QWidget* page, const char* name, const QString& caption)
{
    auto* frame = new QFrame(page);
    frame->setObjectName(QLatin1String(name));
    frame->setFrameShape(QFrame::StyledPanel);
    auto* col = new QVBoxLayout(frame);
    col->setContentsMargins(4, 2, 4, 1);
    col->setSpacing(1);
    auto* body = new QGridLayout();
    body->setHorizontalSpacing(4);
    body->setVerticalSpacing(2);
    col->addLayout(body, 1);
    auto* title = new QLabel(caption, frame);
    title->setAlignment(Qt::AlignHCenter);
    title->setEnabled(false);
    col->addWidget(title);
    // The settings page stacks its view toggles in a grid: the group takes
    // the next column there, before the stretch.
    if (auto* grid = qobject_cast<QGridLayout*>(page->layout())) {
        const int column = grid->columnCount();
        grid->setColumnStretch(column - 1, 0);
        grid->addWidget(frame, 0, column, 3, 1);
        grid->setColumnStretch(column + 1, 1);
        return frame;
    }
    auto* row = static_cast<QHBoxLayout*>(page->layout());
    row->insertWidget(row->count() - 1, frame);
    return frame;
}

namespace {

QGridLayout* bodyOf(QWidget* group) { return static_cast<QGridLayout*>(group->layout()->itemAt(0)->layout()); }

template <class W>
W* place(QWidget* group, int row, int col, const char* name, const QString& label, W* w)
{
    w->setObjectName(QLatin1String(name));
    QGridLayout* g = bodyOf(group);
    if (!label.isEmpty()) {
        auto* l = new QLabel(label, group);
        l->setBuddy(w);
        g->addWidget(l, row, col * 2);
    }
    g->addWidget(w, row, col * 2 + 1);
    return w;
}

QDoubleSpinBox* lengthSpin(QWidget* parent, double maximum)
{
    auto* s = new QDoubleSpinBox(parent);
    s->setMaximum(maximum);
    s->setKeyboardTracking(false);
    s->setMinimumWidth(72);
    s->setMaximumWidth(96);
    return s;
}

QSpinBox* intSpin(QWidget* parent, int minimum, int maximum, int value)
{
    auto* s = new QSpinBox(parent);
    s->setRange(minimum, maximum);
    s->setValue(value);
    s->setKeyboardTracking(false);
    s->setMaximumWidth(72);
    return s;
}

QSlider* track(QWidget* parent, int maximum, int page)
{
    auto* t = new QSlider(Qt::Horizontal, parent);
    t->setRange(0, maximum);
    t->setPageStep(page);
    t->setTickPosition(QSlider::NoTicks);
    t->setMinimumWidth(110);
    t->setMaximumWidth(160);
    return t;
}

QToolButton* colourButton(QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    b->setFixedSize(28, 28);
    b->setPopupMode(QToolButton::InstantPopup);
    return b;
}

} // namespace

void TfrmWorkshop::initPropertyPages()
{
    const auto action = [this](QAction*& a, const char* name, const QString& caption, bool checkable) {
        if (!a)
            a = findChild<QAction*>(QLatin1String(name));
        if (!a) {
            a = new QAction(caption, this);
            a->setObjectName(QLatin1String(name));
            addAction(a);
        }
        a->setCheckable(checkable);
    };
    action(actLockAspect, "actLockAspect", QStringLiteral("Lock Aspect"), true);
    action(actImageLockAspect, "actImageLockAspect", QStringLiteral("Lock Aspect"), true);
    action(actTBSNone, "actTBSNone", QStringLiteral("No Background"), true);
    action(actTBSTextOnly, "actTBSTextOnly", QStringLiteral("Text Background"), true);
    action(actTBSFull, "actTBSFull", QStringLiteral("Full background"), true);
    action(actDeleteItems, "actDeleteItems", QStringLiteral("Delete"), false);
    action(actBold, "actBold", QStringLiteral("Bold"), true);
    action(actItalic, "actItalic", QStringLiteral("Italic"), true);
    action(actUnderline, "actUnderline", QStringLiteral("Underline"), true);
    action(actStrikeOut, "actStrikeOut", QStringLiteral("Strike"), true);
    action(actFontAutoSize, "actFontAutoSize", QStringLiteral("Auto Size Font On"), true);
    action(actStretchToBorders, "actStretchToBorders", QStringLiteral("Stretch Text"), true);
    action(actTextBelow, "actTextBelow", QStringLiteral("Text Below"), true);
    action(actCutInText, "actCutInText", QStringLiteral("Cut-in Text"), true);
    actTBSTextOnly->setProperty("Tag", 0);
    actTBSFull->setProperty("Tag", 1);
    actTBSNone->setProperty("Tag", 2);

    // Size and position.
    ribbonPage(pageObjectProps, "pageObjectProps", QStringLiteral("Set Size && Position"), 1);
    tbBasicProps = propertyGroup(pageObjectProps, "tbBasicProps", QStringLiteral("Size & Position"));
    edtLeft = place(tbBasicProps, 0, 0, "edtLeft", QStringLiteral("Left"), lengthSpin(tbBasicProps, 9999));
    edtTop = place(tbBasicProps, 1, 0, "edtTop", QStringLiteral("Top"), lengthSpin(tbBasicProps, 9999));
    edtWidth = place(tbBasicProps, 0, 1, "edtWidth", QStringLiteral("Width"), lengthSpin(tbBasicProps, 9999));
    edtHeight = place(tbBasicProps, 1, 1, "edtHeight", QStringLiteral("Height"), lengthSpin(tbBasicProps, 9999));
    auto* lock = new QToolButton(tbBasicProps);
    lock->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    lock->setDefaultAction(actLockAspect);
    place(tbBasicProps, 2, 1, "btnLockAspect", QString(), lock);
    tbRotationTrackbar = propertyGroup(pageObjectProps, "tbRotationTrackbar", QStringLiteral("Rotation"));
    lblAngleCaption = place(tbRotationTrackbar, 0, 0, "lblAngleCaption", QString(), new QLabel(tbRotationTrackbar));
    trackAngle = place(tbRotationTrackbar, 1, 0, "trackAngle", QString(), track(tbRotationTrackbar, 360, 5));
    chkResizeOnRotate = place(tbRotationTrackbar, 2, 0, "chkResizeOnRotate", QString(),
                              new QCheckBox(QStringLiteral("Resize on rotate"), tbRotationTrackbar));

    // Text.
    ribbonPage(pageTextFormat, "pageTextFormat", QStringLiteral("Text Properties"), 1);
    tbTextFormat = propertyGroup(pageTextFormat, "tbTextFormat", QStringLiteral("Text"));
    cmbFontName = place(tbTextFormat, 0, 0, "cmbFontName", QString(), new QFontComboBox(tbTextFormat));
    cmbFontName->setMaximumWidth(170);
    cmbFontSize = place(tbTextFormat, 0, 1, "cmbFontSize", QString(), new QComboBox(tbTextFormat));
    cmbFontSize->setEditable(true);
    spinFontSize = place(tbTextFormat, 1, 0, "spinFontSize", QStringLiteral("mm"), lengthSpin(tbTextFormat, 999));
    btnFontColour = place(tbTextFormat, 1, 1, "btnFontColour", QString(), colourButton(tbTextFormat));
    btnTextColourBG = place(tbTextFormat, 2, 1, "btnTextColourBG", QString(), colourButton(tbTextFormat));
    auto* styles = new QWidget(tbTextFormat);
    auto* styleRow = new QHBoxLayout(styles);
    styleRow->setContentsMargins(0, 0, 0, 0);
    for (QAction* a : {actBold, actItalic, actUnderline, actStrikeOut, actTBSTextOnly, actTBSFull, actTBSNone}) {
        auto* b = new QToolButton(styles);
        b->setDefaultAction(a);
        styleRow->addWidget(b);
    }
    place(tbTextFormat, 2, 0, "pnlTextStyles", QString(), styles);
    auto* chars = propertyGroup(pageTextFormat, "tbTextChars", QStringLiteral("Characters"));
    spinCharSpacing = place(chars, 0, 0, "spinCharSpacing", QStringLiteral("Spacing %"), intSpin(chars, 0, 500, 0));
    spinCharWidth = place(chars, 1, 0, "spinCharWidth", QStringLiteral("Width %"), intSpin(chars, 0, 500, 0));
    trackCharRotation = place(chars, 2, 0, "trackCharRotation", QStringLiteral("Angle"), track(chars, 360, 5));
    tbTextFieldData = propertyGroup(pageTextFormat, "tbTextFieldData", QStringLiteral("Text field data"));
    txtTextField = place(tbTextFieldData, 0, 0, "txtTextField", QString(), new QLineEdit(tbTextFieldData));
    txtTextField->setMinimumWidth(160);
    txtTextField->setMaxLength(250);

    // Barcode.
    ribbonPage(pageBarCodeProperties, "pageBarCodeProperties", QStringLiteral("Barcode Properties"), 1);
    tbBarCodeType = propertyGroup(pageBarCodeProperties, "tbBarCodeType", QStringLiteral("Change selected barcode type"));
    cmbBarCodeType = place(tbBarCodeType, 0, 0, "cmbBarCodeType", QString(), new QComboBox(tbBarCodeType));
    cmbBarCodeType->setItemDelegate(new TBarCodeListDelegate(cmbBarCodeType));
    cmbBarCodeType->setMinimumWidth(150);
    tbBarCodeProps = propertyGroup(pageBarCodeProperties, "tbBarCodeProps", QStringLiteral("Barcode"));
    lblQuietZonePc = place(tbBarCodeProps, 0, 0, "lblQuietZonePc", QString(), new QLabel(tbBarCodeProps));
    trackQuietZone = place(tbBarCodeProps, 1, 0, "trackQuietZone", QString(), track(tbBarCodeProps, 20, 5));
    auto* below = new QToolButton(tbBarCodeProps);
    below->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    below->setDefaultAction(actTextBelow);
    place(tbBarCodeProps, 0, 1, "btnTextBelow", QString(), below);
    auto* cutIn = new QToolButton(tbBarCodeProps);
    cutIn->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    cutIn->setDefaultAction(actCutInText);
    place(tbBarCodeProps, 1, 1, "btnCutInText", QString(), cutIn);
    auto* qr = propertyGroup(pageBarCodeProperties, "tbQRCodeProps", QStringLiteral("QR Code"));
    cmbQRErrorCorrection = place(qr, 0, 0, "cmbQRErrorCorrection", QStringLiteral("Error Correction"),
                                 new QComboBox(qr));
    tbBarCodeData = propertyGroup(pageBarCodeProperties, "tbBarCodeData", QStringLiteral("Barcode Data"));
    txtBarCode = place(tbBarCodeData, 0, 0, "txtBarCode", QString(), new QLineEdit(tbBarCodeData));

    // Shapes.
    ribbonPage(pageShapes, "pageShapes", QStringLiteral("Shape Properties"), 1);
    tbFill = propertyGroup(pageShapes, "tbFill", QStringLiteral("Fill"));
    btnFillColour = place(tbFill, 0, 0, "btnFillColour", QString(), colourButton(tbFill));
    cmbBrushStyle = place(tbFill, 1, 0, "cmbBrushStyle", QStringLiteral("Fill Style"), new QComboBox(tbFill));
    tbOutline = propertyGroup(pageShapes, "tbOutline", QStringLiteral("Outline"));
    btnLineColour = place(tbOutline, 0, 0, "btnLineColour", QString(), colourButton(tbOutline));
    cmbPenStyle = place(tbOutline, 1, 0, "cmbPenStyle", QStringLiteral("Line Style"), new QComboBox(tbOutline));
    spinPenWidth = place(tbOutline, 2, 0, "spinPenWidth", QStringLiteral("Thickness"), lengthSpin(tbOutline, 25));
    tbRectangleProps = propertyGroup(pageShapes, "tbRectangleProps", QStringLiteral("Rectangle"));
    spinCornerRadius = place(tbRectangleProps, 0, 0, "spinCornerRadius", QStringLiteral("Radius"),
                             lengthSpin(tbRectangleProps, 25));
    tbStarProps = propertyGroup(pageShapes, "tbStarProps", QStringLiteral("Star"));
    spinStarPoints = place(tbStarProps, 0, 0, "spinStarPoints", QStringLiteral("Star Points"),
                           intSpin(tbStarProps, 2, 50, 5));
    spinStarDepth = place(tbStarProps, 1, 0, "spinStarDepth", QStringLiteral("Point Depth"),
                          intSpin(tbStarProps, 1, 100, 50));
    tbArrowProps = propertyGroup(pageShapes, "tbArrowProps", QStringLiteral("Arrow"));
    cmbArrowDirection = place(tbArrowProps, 0, 0, "cmbArrowDirection", QStringLiteral("Direction"),
                              new QComboBox(tbArrowProps));
    spinArrowHead = place(tbArrowProps, 1, 0, "spinArrowHead", QStringLiteral("Head"), intSpin(tbArrowProps, 1, 100, 33));
    spinArrowStem = place(tbArrowProps, 2, 0, "spinArrowStem", QStringLiteral("Stem"), intSpin(tbArrowProps, 1, 100, 45));
    tbPolygonProps = propertyGroup(pageShapes, "tbPolygonProps", QStringLiteral("Polygon"));
    spinPolygonSides = place(tbPolygonProps, 0, 0, "spinPolygonSides", QStringLiteral("Sides"),
                             intSpin(tbPolygonProps, 3, 50, 5));
    tbDividerProps = propertyGroup(pageShapes, "tbDividerProps", QStringLiteral("Divider"));
    spinDividerWidth = place(tbDividerProps, 0, 0, "spinDividerWidth", QStringLiteral("Thickness"),
                             lengthSpin(tbDividerProps, 25));
    cmbDividerOrientation = place(tbDividerProps, 1, 0, "cmbDividerOrientation", QStringLiteral("Direction"),
                                  new QComboBox(tbDividerProps));
    tbGridProps = propertyGroup(pageShapes, "tbGridProps", QStringLiteral("Grid"));
    spinGridRows = place(tbGridProps, 0, 0, "spinGridRows", QStringLiteral("Rows"), intSpin(tbGridProps, 1, 50, 2));
    spinGridColumns = place(tbGridProps, 1, 0, "spinGridColumns", QStringLiteral("Columns"),
                            intSpin(tbGridProps, 1, 50, 2));
    tbElectricalGround = propertyGroup(pageShapes, "tbElectricalGround", QStringLiteral("Electrical Ground"));
    cmbElectricalGroundStyle = place(tbElectricalGround, 0, 0, "cmbElectricalGroundStyle", QStringLiteral("Style"),
                                     new QComboBox(tbElectricalGround));
    tbThunderbolt = propertyGroup(pageShapes, "tbThunderbolt", QStringLiteral("Thunderbolt Symbol"));
    cmbThunderbolt = place(tbThunderbolt, 0, 0, "cmbThunderbolt", QStringLiteral("Style"), new QComboBox(tbThunderbolt));
    auto* legacy = propertyGroup(pageShapes, "tbLegacyShape", QStringLiteral("Shape"));
    cmbLegacyShapeType = place(legacy, 0, 0, "cmbLegacyShapeType", QString(), new QComboBox(legacy));
    cmbLegacyShapeType->addItems({QStringLiteral("Ellipse"), QStringLiteral("Rectangle")});
    // The kind of the selected shape shows its own group.
    for (QWidget* w : {tbRectangleProps, tbStarProps, tbArrowProps, tbPolygonProps, tbDividerProps, tbGridProps,
                       tbElectricalGround, tbThunderbolt, legacy})
        w->hide();

    // Options: the unit switch and the grid size.
    pageSettings->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    tbMeasurementUnits = propertyGroup(pageSettings, "tbMeasurementUnits",
                                       QStringLiteral("Measurement Units"));
    lblInches = place(tbMeasurementUnits, 0, 0, "lblInches", QString(), new QLabel(QStringLiteral("Inches")));
    toggleUnits = place(tbMeasurementUnits, 0, 1, "toggleUnits", QString(), new QCheckBox(tbMeasurementUnits));
    lblMillimeters = place(tbMeasurementUnits, 0, 2, "lblMillimeters", QString(),
                           new QLabel(QStringLiteral("Millimeters")));
    spinGridSize = place(tbMeasurementUnits, 1, 0, "spinGridSize", QStringLiteral("Size"),
                         lengthSpin(tbMeasurementUnits, 9999));
    spinGridSize->setMinimum(0);

    // Colour buttons: a swatch menu and the colour dialog.
    for (QToolButton* b : {btnFillColour, btnLineColour, btnFontColour, btnTextColourBG}) {
        auto* menu = new QMenu(b);
        const TColor swatches[] = {plat::clBlack, plat::clWhite, plat::RGB(255, 0, 0), plat::RGB(0, 128, 0),
                                   plat::RGB(0, 0, 255), plat::RGB(255, 255, 0), plat::RGB(255, 165, 0),
                                   plat::RGB(128, 128, 128)};
        for (TColor c : swatches) {
            QImage img = workshop::ColourSwatch(16, c, 1, QFont(), false);
            QAction* a = menu->addAction(QIcon(QPixmap::fromImage(img)), QString());
            a->setData(QVariant::fromValue<uint>(c));
        }
        QAction* more = menu->addAction(QStringLiteral("More Colours…"));
        more->setData(QVariant());
        b->setMenu(menu);
        connect(menu, &QMenu::triggered, this, [this, b](QAction* a) {
            if (IsUpdating())
                return;
            TColor c;
            if (a->data().isValid()) {
                c = a->data().toUInt();
            } else {
                const QColor q = QColorDialog::getColor(Qt::black, this);
                if (!q.isValid())
                    return;
                c = plat::RGB(q.red(), q.green(), q.blue());
            }
            if (b == btnFillColour || b == btnTextColourBG) {
                if (SetBrushColor(c))
                    MarkDesignModified();
            } else if (b == btnLineColour) {
                if (TDesignBoxHelper::updatePen(*FDesignBox, CurrentJob(), c, -1, TPenStyle::psUserStyle) > 0) {
                    SetColourButtonGlyph(btnLineColour, c, 2);
                    MarkDesignModified();
                }
            } else {
                plat::Font f = FieldFont().Font();
                f.FontColor = c;
                fFieldFontInfo->SetFont(&f);
                UpdateDesignItemsFont(*fFieldFontInfo);
                SetColourButtonGlyph(btnFontColour, c, 0);
                MarkDesignModified();
            }
        });
    }
    for (QAction* a : {actTBSTextOnly, actTBSFull, actTBSNone})
        connect(a, &QAction::triggered, this, [this, a] {
            if (!IsUpdating())
                SetTextBackground(a->property("Tag").toInt());
        });
    connect(actLockAspect, &QAction::triggered, this, [this](bool on) {
        if (!IsUpdating())
            updateLockAspect(on);
    });
    const auto styleAction = [this](QAction* a, plat::FontStyle s) {
        connect(a, &QAction::triggered, this, [this, s](bool on) {
            if (!IsUpdating())
                SetFontStyle(s, on);
        });
    };
    styleAction(actBold, plat::fsBold);
    styleAction(actItalic, plat::fsItalic);
    styleAction(actUnderline, plat::fsUnderline);
    styleAction(actStrikeOut, plat::fsStrikeOut);
    for (QAction* a : {actTextBelow, actCutInText})
        connect(a, &QAction::triggered, this, [this] {
            if (IsUpdating())
                return;
            if (TDesignBoxHelper::updateBarCode(*FDesignBox, actTextBelow->isChecked(), !actCutInText->isChecked(),
                                                trackQuietZone->value(), plat::clNone) > 0)
                MarkDesignModified();
        });
    bindNumericControls();
}

// --- filling the controls ---------------------------------------------------

void TfrmWorkshop::initControls()
{
    BeginUpdate();
    TProfiler& p = Profiler();
    initPropertyPages();
    p.Start(QStringLiteral("   Font Controls"));
    cmbFontSize->clear();
    cmbFontSize->addItems(QStringLiteral("4,5,6,7,8,9,10,11,12,14,16,18,20,22,24,26,28,36,48,72").split(QLatin1Char(',')));
    p.Start(QStringLiteral("   Bar Code Controls"));
    FillBarcodeTypes(0);
    cmbQRErrorCorrection->clear();
    cmbQRErrorCorrection->addItems(
        {QStringLiteral("Low"), QStringLiteral("Medium"), QStringLiteral("Quartile"), QStringLiteral("High")});
    p.Start(QStringLiteral("   cmbPen/BrushStyle"));
    cmbPenStyle->clear();
    cmbPenStyle->addItems({QStringLiteral("psSolid"), QStringLiteral("psClear")});
    cmbBrushStyle->clear();
    for (const QString& name : workshop::BrushStyleNames()) {
        TBrushStyle s = TBrushStyle::bsSolid;
        workshop::BrushStyleFromName(name, s);
        cmbBrushStyle->addItem(workshop::BrushStyleDisplayName(s), name);
    }
    p.Start(QStringLiteral("   cmbArrowDirection"));
    cmbArrowDirection->clear();
    cmbArrowDirection->addItems({QStringLiteral("Up"), QStringLiteral("Right"), QStringLiteral("Down"),
                                 QStringLiteral("Left")});
    cmbArrowDirection->setCurrentIndex(1);
    p.Start(QStringLiteral("   cmbDividerOrientation"));
    cmbDividerOrientation->clear();
    cmbDividerOrientation->addItems({QStringLiteral("Horizontal"), QStringLiteral("Vertical")});
    cmbDividerOrientation->setCurrentIndex(1);
    p.Start(QStringLiteral("   edit boxes"));
    for (QWidget* w : std::initializer_list<QWidget*>{edtLeft, edtTop, edtWidth, edtHeight})
        w->setEnabled(true);
    actLockAspect->setEnabled(true);
    p.Start(QStringLiteral("   Electrical Shapes"));
    cmbElectricalGroundStyle->clear();
    cmbElectricalGroundStyle->addItems({QStringLiteral("Three bars"), QStringLiteral("Four bars")});
    cmbThunderbolt->clear();
    cmbThunderbolt->addItems({QStringLiteral("With Arrow"), QStringLiteral("No Arrow")});
    p.Start(QStringLiteral("   Misc control settings"));
    txtTextField->setMaxLength(250);
    lblAngleCaption->setText(plat::Format(QStringLiteral("%s (%d°)"), QStringLiteral("Angle"), 0));
    lblQuietZonePc->setText(plat::Format(QStringLiteral("Quiet zone: %d%%"), trackQuietZone->value()));
    p.Stop(QStringLiteral("   Misc control settings"));
    EndUpdate();
    ApplyMeasurementUnit();
}

void TfrmWorkshop::ApplyMeasurementUnit()
{
    TfrmBaseBuildSettings::ApplyMeasurementUnit();
    if (!edtLeft)
        return;
    const TDesignMeasurementUnit unit = MeasurementUnit();
    const workshop::TLengthEditSpec spec = workshop::LengthEditSpec(unit);
    BeginUpdate();
    TDesignBoxRulerOptions& rulers = FDesignBox->RulerOptions();
    rulers.SetMeasurementSystem(unit == unitMM ? TDesignMeasurementSystem::dbMetric
                                               : TDesignMeasurementSystem::dbImperial);
    for (QDoubleSpinBox* s : {edtHeight, edtLeft, edtTop, edtWidth, spinCornerRadius, spinDividerWidth, spinFontSize,
                              spinPenWidth})
        setSpin(s, spec, true);
    edtLeft->setMinimum(0);
    edtTop->setMinimum(0);
    // The labels beside the edits carry the unit.
    for (QLabel* l : findChildren<QLabel*>())
        if (QWidget* buddy = l->buddy()) {
            const QString name = buddy->objectName();
            if (name == QLatin1String("edtHeight"))
                l->setText(plat::Format(QStringLiteral("%s (%s)"), QStringLiteral("Height"), spec.UnitText));
            else if (name == QLatin1String("edtLeft"))
                l->setText(plat::Format(QStringLiteral("%s (%s)"), QStringLiteral("Left"), spec.UnitText));
            else if (name == QLatin1String("edtTop"))
                l->setText(plat::Format(QStringLiteral("%s (%s)"), QStringLiteral("Top"), spec.UnitText));
            else if (name == QLatin1String("edtWidth"))
                l->setText(plat::Format(QStringLiteral("%s (%s)"), QStringLiteral("Width"), spec.UnitText));
            else if (name == QLatin1String("spinCornerRadius") || name == QLatin1String("spinDividerWidth") ||
                     name == QLatin1String("spinFontSize") || name == QLatin1String("spinPenWidth"))
                l->setText(spec.UnitText);
            else if (name == QLatin1String("spinGridSize"))
                l->setText(plat::Format(QStringLiteral("%s (%s)"), QStringLiteral("Size"), spec.UnitText));
        }
    setSpin(spinGridSize, workshop::GridSizeEditSpec(unit), false);
    toggleUnits->setChecked(MeasurementUnitToToggle(unit));
    QFont bold = lblInches->font();
    bold.setBold(unit == unitInch);
    lblInches->setFont(bold);
    bold.setBold(unit == unitMM);
    lblMillimeters->setFont(bold);
    EndUpdate();
    const TDesignBoxItemArray selected = FDesignBox->getSelectedItemsArray();
    RefreshDimensionEdits(selected);
    RefreshNumericProperties(selected);
}

// --- showing the selection --------------------------------------------------

void TfrmWorkshop::RefreshItemProperties(const TDesignBoxItemArray& items)
{
    if (items.empty()) {
        TPropWindowUpdate w(this);
        plat::Font f;
        f.Name = FDesignBox->Canvas().Font().Name();
        f.SetSize(FDesignBox->Canvas().Font().Size());
        cmbFontName->setCurrentFont(QFont(f.Name));
        cmbFontSize->setCurrentText(QString::number(f.Size()));
        return;
    }
    TDesignBoxUpdateGuard update(*FDesignBox);
    TPropWindowUpdate w(this);
    const TDesignMeasurementUnit unit = MeasurementUnit();
    TDesignBoxBaseItem* item = items.front();
    if (auto* bc = propAs<TDesignBarCode>(item)) {
        txtBarCode->setText(bc->GetText());
        FillBarcodeTypes(bc->BarcodeType());
        SelectBarcodeType(bc->BarcodeType());
        if (TBaseBarCodeProps* p = bc->Properties()) {
            SetCheckedActionImage(actTextBelow, p->TextBelow(), false);
            SetCheckedActionImage(actCutInText, p->TextBelow() && !p->WideText(), false);
            trackQuietZone->setValue(p->QuietZone());
            if (auto* qrp = dynamic_cast<TQRCodeProps*>(p))
                cmbQRErrorCorrection->setCurrentIndex(int(qrp->ErrorCorrection()));
        }
    }
    if (auto* s = propAs<TDesignBoxItemFilledShape>(item)) {
        SetColourButtonGlyph(btnLineColour, s->Pen().Color(), 2);
        if (cmbPenStyle->isEnabled() && cmbPenStyle->count() > 1)
            cmbPenStyle->setCurrentIndex(s->Pen().Style() == TPenStyle::psClear ? 1 : 0);
        showValue(spinPenWidth, workshop::ShownPenWidth(s->Pen().Width(), unit));
        const bool clear = s->Brush().Style() == TBrushStyle::bsClear;
        SetColourButtonGlyph(btnFillColour, clear ? s->SavedBrushColor() : s->Brush().Color(), 1);
        const auto* tf = propAs<TDesignTextField>(item);
        SetColourButtonGlyph(btnTextColourBG, tf ? tf->BrushColour() : s->Brush().Color(), 1);
        if (cmbBrushStyle->isEnabled() && cmbBrushStyle->count() > 1) {
            const int i = cmbBrushStyle->findData(workshop::BrushStyleNames().value(int(s->Brush().Style())));
            cmbBrushStyle->setCurrentIndex(i);
        }
        trackAngle->setValue(s->Angle());
        lblAngleCaption->setText(plat::Format(QStringLiteral("%s (%d°)"), QStringLiteral("Angle"), s->Angle()));
    }
    if (auto* r = propAs<TDesignBoxItemRectangle>(item))
        showValue(spinCornerRadius, workshop::ShownLength(r->RoundnessMm(), unit));
    if (auto* s = propAs<TDesignBoxItemStar>(item)) {
        spinStarPoints->setValue(s->Points());
        spinStarDepth->setValue(s->Delta());
    }
    if (auto* a = propAs<TDesignBoxItemArrow>(item)) {
        cmbArrowDirection->setCurrentIndex(int(a->Direction()));
        spinArrowHead->setValue(a->HeadRatio());
        spinArrowStem->setValue(a->StemRatio());
    }
    if (auto* p = propAs<TDesignBoxItemPolygon>(item))
        spinPolygonSides->setValue(p->sides());
    if (auto* d = propAs<TDesignBoxItemDivider>(item)) {
        showValue(spinDividerWidth, workshop::ShownLength(d->DividerWidthMM(), unit));
        cmbDividerOrientation->setCurrentIndex(int(d->Orientation()));
    }
    if (auto* g = propAs<TDesignBoxItemGrid>(item)) {
        spinGridRows->setValue(g->Rows());
        spinGridColumns->setValue(g->Columns());
    }
    if (auto* g = propAs<TDesignBoxItemGroundSymbol>(item))
        cmbElectricalGroundStyle->setCurrentIndex(g->ShowFourthBar() ? 1 : 0);
    if (auto* t = propAs<TDesignBoxItemThunderbolt>(item))
        cmbThunderbolt->setCurrentIndex(t->ShowPointer() ? 0 : 1);
    if (auto* f = propAs<IFieldObject>(item)) {
        auto* shape = dynamic_cast<TQzShapeField*>(f->GetBaseField());
        if (shape)
            cmbLegacyShapeType->setCurrentIndex(shape->ShapeElipse() ? 0 : shape->ShapeRectAngle() ? 1 : -1);
    }
    if (auto* g = propAs<TDesignBoxItemBaseGraphic>(item))
        SetCheckedActionImage(actImageLockAspect, g->LockAspect(), false);
    if (auto* f = propAs<IFixedTextFieldObject>(item)) {
        txtTextField->setText(f->GetFixedText());
        if (propAs<TDesignBarCode>(item))
            txtBarCode->setText(f->GetFixedText());
    }
    if (auto* t = propAs<TDesignBoxItemBaseText>(item)) {
        actTBSTextOnly->setChecked(t->TextBackgroundStyle() == TTextBackgroundStyle::tbsTextOnly);
        actTBSFull->setChecked(t->TextBackgroundStyle() == TTextBackgroundStyle::tbsFullRect);
        actTBSNone->setChecked(t->TextBackgroundStyle() == TTextBackgroundStyle::tbsClear);
        SetColourButtonGlyph(btnFontColour, t->Font().Color(), 0);
        spinCharWidth->setValue(t->CharWidth());
        spinCharSpacing->setValue(t->CharSpacing());
        trackCharRotation->setValue(t->CharAngle());
    }
    const bool font = propAs<TDesignBoxItemBaseText>(item) != nullptr;
    cmbFontName->setEnabled(font);
    cmbFontSize->setEnabled(font);
    spinFontSize->setEnabled(font);
    actLockAspect->setChecked(item->LockAspect());
    UpdateLockAspectImages();
}

void TfrmWorkshop::RefreshNumericProperties(const TDesignBoxItemArray& items)
{
    TPropWindowUpdate w(this);
    const TDesignMeasurementUnit unit = MeasurementUnit();
    if (items.size() == 1) {
        TDesignBoxBaseItem* item = items.front();
        if (auto* s = propAs<TDesignBoxItemFilledShape>(item))
            showValue(spinPenWidth, workshop::ShownPenWidth(s->Pen().Width(), unit));
        if (auto* r = propAs<TDesignBoxItemRectangle>(item))
            showValue(spinCornerRadius, workshop::ShownLength(r->RoundnessMm(), unit));
        if (auto* d = propAs<TDesignBoxItemDivider>(item))
            showValue(spinDividerWidth, workshop::ShownLength(d->DividerWidthMM(), unit));
        if (auto* t = propAs<TDesignBoxItemBaseText>(item))
            ShowFontSize(t->GetFontSizeMM());
    } else {
        for (QDoubleSpinBox* s : {spinPenWidth, spinCornerRadius, spinDividerWidth, spinFontSize})
            emptyValue(s);
    }
    spinGridSize->setValue(workshop::ShownLength(fSettings->GridSizeMu / 1000.0, unit));
}

void TfrmWorkshop::RefreshDimensionEdits(const TDesignBoxItemArray& items, TPointF sizeDelta, TPointF posDelta)
{
    if (items.empty())
        return;
    TPropWindowUpdate w(this);
    TDesignBoxBaseItem* item = items.front();
    TPointF origin{0, 0};
    if (auto* f = propAs<IFieldObject>(item); f && f->GetContainer())
        origin = {float(f->GetContainer()->LeftMM()), float(f->GetContainer()->TopMM())};
    if (items.size() > 1) {
        for (QDoubleSpinBox* s : {edtLeft, edtTop, edtWidth, edtHeight})
            emptyValue(s);
    } else {
        const TDesignMeasurementUnit unit = MeasurementUnit();
        const double left = item->LeftMM() - origin.x + posDelta.x;
        const double top = item->TopMM() - origin.y + posDelta.y;
        const double width = item->WidthMM() + sizeDelta.x;
        const double height = item->HeightMM() + sizeDelta.y;
        const double minimum = workshop::ShownLength(workshop::MinimumItemSizeMM, unit);
        edtWidth->setMinimum(minimum);
        edtHeight->setMinimum(minimum);
        showValue(edtLeft, workshop::ShownLength(left, unit));
        showValue(edtTop, workshop::ShownLength(top, unit));
        showValue(edtWidth, workshop::ShownLength(width, unit));
        showValue(edtHeight, workshop::ShownLength(height, unit));
    }
    actLockAspect->setChecked(item->LockAspect());
    actImageLockAspect->setChecked(item->LockAspect());
}

void TfrmWorkshop::ClearDimensionEdits()
{
    TPropWindowUpdate w(this);
    for (QDoubleSpinBox* s : {edtLeft, edtTop, edtWidth, edtHeight})
        emptyValue(s);
    actLockAspect->setChecked(false);
    actImageLockAspect->setChecked(false);
    UpdateLockAspectImages();
}

void TfrmWorkshop::RefreshBarcodeProperties(TDesignBoxBaseItem* item)
{
    auto* bc = propAs<TDesignBarCode>(item);
    Ribbon1->setTabVisible(Ribbon1->indexOf(pageBarCodeProperties), bc != nullptr);
    if (!bc)
        return;
    const int type = bc->BarcodeType();
    SelectBarcodeType(type);
    if (TBaseBarCodeProps* p = bc->Properties()) {
        SetCheckedActionImage(actTextBelow, p->TextBelow(), false);
        SetCheckedActionImage(actCutInText, p->TextBelow() && !p->WideText(), false);
    }
    actCutInText->setEnabled(type != bcCode2D);
    const bool fixed = propAs<IFixedTextFieldObject>(item) && !propAs<IDynamicFieldObject>(item);
    tbBarCodeData->setVisible(fixed);
    if (auto* qr = pageBarCodeProperties->findChild<QWidget*>(QStringLiteral("tbQRCodeProps")))
        qr->setVisible(type == bcCode2D);
}

void TfrmWorkshop::FillBarcodeTypes(int type)
{
    TPropWindowUpdate w(this);
    cmbBarCodeType->clear();
    const auto add = [this](int t) {
        cmbBarCodeType->addItem(QString::fromUtf8(kBarcodeTypeTexts[t]));
        cmbBarCodeType->setItemData(cmbBarCodeType->count() - 1, t, Qt::UserRole);
    };
    if (isGS1Type(type))
        add(bcGS1DataMatrix);
    else
        for (int t = 0; t <= bcDataMatrix; ++t)
            add(t);
    cmbBarCodeType->setCurrentIndex(-1);
}

void TfrmWorkshop::SelectBarcodeType(int type)
{
    TPropWindowUpdate w(this);
    cmbBarCodeType->setCurrentIndex(cmbBarCodeType->findData(type, Qt::UserRole));
}

// --- property changes -------------------------------------------------------

void TfrmWorkshop::UpdateDesignItemsFont(const TFieldFontInfo& info)
{
    workshop::UpdateDesignItemsFont(*FDesignBox, CurrentJob(), info);
}

void TfrmWorkshop::SetBrushStyle(TBrushStyle style)
{
    if (workshop::SetBrushStyle(*FDesignBox, style) > 0)
        MarkDesignModified();
}

bool TfrmWorkshop::SetBrushColor(TColor colour)
{
    const workshop::TFillChange r = workshop::SetBrushColour(*FDesignBox, CurrentJob(), colour);
    {
        TPropWindowUpdate w(this);
        if (r.BrushWasClear)
            cmbBrushStyle->setCurrentIndex(0);
        if (r.BackgroundWasClear)
            actTBSTextOnly->setChecked(true);
    }
    SetColourButtonGlyph(btnTextColourBG, colour, 1);
    SetColourButtonGlyph(btnFillColour, colour, 1);
    return r.Changed > 0;
}

void TfrmWorkshop::SetColourButtonGlyph(QToolButton* button, TColor colour, int kind)
{
    if (!button)
        return;
    const int limit = int(32 * logicalDpiX() / 96.0);
    const int side = std::min({button->height(), button->width(), limit});
    const bool letters = button->toolButtonStyle() == Qt::ToolButtonIconOnly || button->text().isEmpty();
    const QImage swatch = workshop::ColourSwatch(side, colour, kind, font(), letters);
    if (swatch.isNull())
        return;
    button->setIconSize(swatch.size());
    button->setIcon(QIcon(QPixmap::fromImage(swatch)));
    button->setProperty("SwatchColour", QVariant::fromValue<uint>(colour));
}

void TfrmWorkshop::SetRotation(int angle, bool resize)
{
    workshop::TRotationSet set = workshop::CollectRotation(*FDesignBox);
    if (set.PngCount > 0) {
        int answer = 0;
        if (RotationQuestion) {
            answer = RotationQuestion(set.PngCount, set.AllPng());
        } else {
            const QString prompt = plat::Format(QStringLiteral("Your selection contains %d PNG images. Rotating a "
                                                               "transparent PNG image will remove transparency. "
                                                               "Please choose an option."),
                                                set.PngCount);
            const int r = set.AllPng()
                              ? ConfirmDialog(this, prompt, QStringLiteral("Vuzer Ovodirod"), {mbYes, mbCancel},
                                              {QStringLiteral("Yes, Rotate"), QStringLiteral("Cancel")}, mbCancel, 2,
                                              ProductInfo().ApplicationTitle)
                              : ConfirmDialog(this, prompt, QStringLiteral("Vuzer Ovodirod"), {mbYes, mbNo, mbCancel},
                                              {QStringLiteral("Yes, Rotate All"), QStringLiteral("Exclude PNG Images"),
                                               QStringLiteral("Cancel")},
                                              mbCancel, 2, ProductInfo().ApplicationTitle);
            answer = r == plat::mrYes ? 1 : r == plat::mrNo ? 2 : 0;
        }
        if (answer == 0)
            return;
        if (answer == 2)
            workshop::ExcludePngImages(set);
    }
    workshop::ApplyRotation(*FDesignBox, set.Items, angle, resize);
    MarkDesignModified();
}

void TfrmWorkshop::updateLockAspect(bool on)
{
    {
        TPropWindowUpdate w(this);
        workshop::SetLockAspect(*FDesignBox, on);
        UpdateLockAspectImages();
    }
    MarkDesignModified();
}

void TfrmWorkshop::SetTextBackground(int style)
{
    TDesignBoxBaseItem* first = nullptr;
    workshop::SetTextBackground(*FDesignBox, TTextBackgroundStyle(std::clamp(style, 0, 2)), &first);
    MarkDesignModified();
}

void TfrmWorkshop::SetFontStyle(plat::FontStyle style, bool on)
{
    plat::Font f = FieldFont().Font();
    f.Style = on ? (f.Style | style) : (f.Style & ~plat::FontStyles(style));
    fFieldFontInfo->SetFont(&f);
    UpdateDesignItemsFont(*fFieldFontInfo);
    UpdateFontControls();
    if (CurrentField())
        ApplyFieldFont(this, &f, false, 0);
    MarkDesignModified();
}

void TfrmWorkshop::ShowFontSize(double mm)
{
    TPropWindowUpdate w(this);
    showValue(spinFontSize, workshop::ShownLength(mm, MeasurementUnit()));
}

void TfrmWorkshop::ApplyFontSizeEdit()
{
    if (IsUpdating())
        return;
    const double mm = workshop::ShownToMu(spinFontSize->value(), MeasurementUnit()) / 1000.0;
    fFieldFontInfo->SetFitSizeMM(mm);
    if (TQzTextField* f = CurrentField())
        fFieldFontInfo->toField(*f);
    UpdateDesignItemsFont(*fFieldFontInfo);
    TPropWindowUpdate w(this);
    actFontAutoSize->setChecked(fFieldFontInfo->AutoSize());
    cmbFontSize->setCurrentText(QString::number(fFieldFontInfo->GetFitSize()));
}

void TfrmWorkshop::ShowItemFont(TDesignBoxItemBaseText* item)
{
    if (!item)
        return;
    TPropWindowUpdate w(this);
    cmbFontName->setCurrentFont(QFont(item->Font().Name()));
    cmbFontSize->setCurrentText(QString::number(item->Font().Size()));
    const TFontStyles st = item->Font().Style();
    actBold->setChecked(st.Contains(TFontStyle::fsBold));
    actItalic->setChecked(st.Contains(TFontStyle::fsItalic));
    actUnderline->setChecked(st.Contains(TFontStyle::fsUnderline));
    actStrikeOut->setChecked(st.Contains(TFontStyle::fsStrikeOut));
    ShowFontSize(item->GetFontSizeMM());
}

void TfrmWorkshop::ShowFont()
{
    if (!cmbFontName)
        return;
    TPropWindowUpdate w(this);
    const plat::Font& f = FieldFont().Font();
    cmbFontName->setCurrentFont(QFont(f.Name));
    cmbFontSize->setCurrentText(QString::number(f.Size()));
    actBold->setChecked(f.Bold());
    actItalic->setChecked(f.Style & plat::fsItalic);
    actUnderline->setChecked(f.Style & plat::fsUnderline);
    actStrikeOut->setChecked(f.Style & plat::fsStrikeOut);
}

void TfrmWorkshop::ShowFieldFontInfo()
{
    if (!cmbFontSize)
        return;
    TPropWindowUpdate w(this);
    cmbFontSize->setCurrentText(QString::number(fFieldFontInfo->GetFitSize()));
    ShowFontSize(fFieldFontInfo->GetFitSizeMM());
    actFontAutoSize->setChecked(fFieldFontInfo->AutoSize());
    actStretchToBorders->setChecked(fFieldFontInfo->Stretch());
}

void TfrmWorkshop::ArrangeFields(bool vertical)
{
    int choice = -1;
    if (ArrangeChoice)
        choice = ArrangeChoice();
    else
        if (!ShowRadioChoice(this, QStringLiteral("Arrange Item Types"),
                             QStringLiteral("Select which type of items to arrange"), 0,
                             {QStringLiteral("Text objects only"), QStringLiteral("Text and barcode objects"),
                              QStringLiteral("All data fields"), QStringLiteral("All objects")},
                             0, choice))
            choice = -1;
    if (choice < 0)
        return;
    EnsureCurrentLabel();
    const TDesignBoxItemArray items = workshop::ArrangeCandidates(*FDesignBox, fCurrentBrick, choice);
    if (items.empty())
        return;
    const std::vector<TQzBaseField*> fields = workshop::ArrangeItems(*FDesignBox, fCurrentBrick, choice, vertical);
    if (AfterFieldsChanged && !fields.empty())
        AfterFieldsChanged(this, fields);
    MarkDesignModified();
}

void TfrmWorkshop::AlignSelection(int operation)
{
    if (operation < 0 || operation > 13 || FDesignBox->SelCount() == 0)
        return;
    if (!workshop::SelectionOnOneLabel(*FDesignBox)) {
        ShowInfo(QStringLiteral("All selected objects must be on the same label."), QStringLiteral("Vuzer Ovodirod"),
                 ProductInfo().ApplicationTitle);
        return;
    }
    static const TItemAlignment kAlign[] = {TItemAlignment::ialLeftSides,   TItemAlignment::ialRightSides,
                                            TItemAlignment::ialTopSides,    TItemAlignment::ialBottomSides,
                                            TItemAlignment::ialVertCenters, TItemAlignment::ialHorzCenters};
    // Operations 0-5 align the selection, 6-11 the same to its label.
    TDesignBoxItemArray selected = FDesignBox->getSelectedItemsArray();
    {
        TDesignBoxUpdateGuard update(*FDesignBox);
        if (operation < 6) {
            FDesignBox->AlignItems(kAlign[operation]);
        } else if (operation < 12) {
            auto* f = propAs<IFieldObject>(selected.front());
            if (TDesignBoxBaseItem* label = f ? f->GetContainer() : fCurrentBrick)
                FDesignBox->AlignTo(kAlign[operation - 6], label);
        } else if (operation == 12) {
            FDesignBox->SpaceEqually(selected);
        } else {
            FDesignBox->SpaceEquallyVert(selected);
        }
    }
    RefreshDimensionEdits(selected);
    StoreSelectionGeometry(selected);
}

void TfrmWorkshop::SizeSelectionTo(int kind)
{
    if (kind < 0 || kind > 5 || FDesignBox->SelCount() == 0)
        return;
    if (!workshop::SelectionOnOneLabel(*FDesignBox)) {
        ShowInfo(QStringLiteral("All selected objects must be on the same label."), QStringLiteral("Vuzer Ovodirod"),
                 ProductInfo().ApplicationTitle);
        return;
    }
    TDesignBoxItemArray selected = FDesignBox->getSelectedItemsArray();
    {
        TDesignBoxUpdateGuard update(*FDesignBox);
        if (kind == 2 || kind == 5) {
            auto* f = propAs<IFieldObject>(selected.front());
            TDesignBoxBaseItem* label = f && f->GetContainer() ? f->GetContainer() : fCurrentBrick;
            if (label) {
                using O = TItemSizeOption;
                FDesignBox->SizeItemsTo(kind == 2 ? O::izoLargest : O::izoUnchanged,
                                        kind == 5 ? O::izoLargest : O::izoUnchanged, label);
                for (TDesignBoxBaseItem* i : selected)
                    if (kind == 2)
                        i->SetLeftMM(label->LeftMM());
                    else
                        i->SetTopMM(label->TopMM());
            }
        } else {
            using O = TItemSizeOption;
            const O widths[] = {O::izoLargest, O::izoSmallest, O::izoUnchanged,
                                O::izoUnchanged, O::izoUnchanged, O::izoUnchanged};
            const O heights[] = {O::izoUnchanged, O::izoUnchanged, O::izoUnchanged,
                                 O::izoLargest, O::izoSmallest, O::izoUnchanged};
            FDesignBox->SizeItems(widths[kind], heights[kind]);
        }
    }
    RefreshDimensionEdits(selected);
    StoreSelectionGeometry(selected);
}

void TfrmWorkshop::UpdateLockAspectImages()
{
    for (QAction* a : {actLockAspect, actImageLockAspect})
        a->setProperty("ImageIndex", a->isChecked() ? 42 : 59);
}

void TfrmWorkshop::ShowSplits() { ShowSplitCounts(GetSplitAcross(), GetSplitDown()); }

void TfrmWorkshop::ShowSplitCounts(int across, int down)
{
    TPropWindowUpdate w(this);
    setProperty("SplitAcross", across);
    setProperty("SplitDown", down);
}

void TfrmWorkshop::MarkDesignModified()
{
    fDesignModified = true;
    if (fSettings->LiveUpdateTemplate && AfterUpdateTemplate)
        AfterUpdateTemplate(this);
}

// --- the numeric controls ---------------------------------------------------

void TfrmWorkshop::bindNumericControls()
{
    const auto counted = [this](int changed) {
        if (changed > 0)
            MarkDesignModified();
    };
    connect(trackAngle, &QSlider::valueChanged, this, [this](int v) {
        lblAngleCaption->setText(plat::Format(QStringLiteral("%s (%d°)"), QStringLiteral("Angle"), v));
        if (!IsUpdating())
            SetRotation(v, true);
    });
    connect(chkResizeOnRotate, &QCheckBox::clicked, this, [this] {
        if (!IsUpdating())
            SetRotation(trackAngle->value(), true);
    });
    // Set by the property refresh too: while the window updates it must not
    // write the shown angle back over the selection, its fields and twins.
    connect(trackCharRotation, &QSlider::valueChanged, this, [this, counted](int v) {
        if (!IsUpdating())
            counted(workshop::SetCharRotation(*FDesignBox, v));
    });
    connect(spinArrowHead, qOverload<int>(&QSpinBox::valueChanged), this, [this, counted](int v) {
        if (!IsUpdating())
            counted(TDesignBoxHelper::updateArrow(*FDesignBox, v, -1, TDesignDirection::adRight, false));
    });
    connect(spinArrowStem, qOverload<int>(&QSpinBox::valueChanged), this, [this, counted](int v) {
        if (!IsUpdating())
            counted(TDesignBoxHelper::updateArrow(*FDesignBox, -1, v, TDesignDirection::adRight, false));
    });
    connect(spinCharSpacing, qOverload<int>(&QSpinBox::valueChanged), this, [this, counted](int v) {
        if (!IsUpdating())
            counted(TDesignBoxHelper::updateCharSpacing(*FDesignBox, v));
    });
    connect(spinCharWidth, qOverload<int>(&QSpinBox::valueChanged), this, [this, counted](int v) {
        if (!IsUpdating())
            counted(TDesignBoxHelper::updateCharWidth(*FDesignBox, v));
    });
    connect(spinCornerRadius, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this, counted](double v) {
        if (!IsUpdating())
            counted(TDesignBoxHelper::updateCornerRadius(*FDesignBox, v));
    });
    connect(spinDividerWidth, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this, counted](double v) {
        if (!IsUpdating())
            counted(TDesignBoxHelper::updateDivider(*FDesignBox, int32_t(std::trunc(v * 1000)),
                                                    TDesignOrientation::doHorz, false));
    });
    connect(spinPenWidth, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this, counted](double v) {
        if (!IsUpdating())
            counted(TDesignBoxHelper::updatePen(*FDesignBox, CurrentJob(), plat::clNone, int32_t(std::trunc(v * 1000)),
                                                TPenStyle::psUserStyle));
    });
    // The font size applies when the value is committed, not at every key.
    connect(spinFontSize, &QDoubleSpinBox::editingFinished, this, [this] { ApplyFontSizeEdit(); });
    connect(spinFontSize, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this](double) {
        if (!spinFontSize->hasFocus())
            ApplyFontSizeEdit();
    });
    const auto grid = [this, counted](int) {
        if (!IsUpdating())
            counted(TDesignBoxHelper::updateGrid(*FDesignBox, spinGridColumns->value(), spinGridRows->value()));
    };
    connect(spinGridColumns, qOverload<int>(&QSpinBox::valueChanged), this, grid);
    connect(spinGridRows, qOverload<int>(&QSpinBox::valueChanged), this, grid);
    connect(spinGridSize, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this](double v) {
        if (IsUpdating())
            return;
        fSettings->GridSizeMu = workshop::ShownToMu(v, MeasurementUnit());
        ApplyViewSettings();
    });
    connect(spinStarPoints, qOverload<int>(&QSpinBox::valueChanged), this, [this, counted](int v) {
        if (!IsUpdating())
            counted(TDesignBoxHelper::updateStar(*FDesignBox, v, -1));
    });
    connect(spinStarDepth, qOverload<int>(&QSpinBox::valueChanged), this, [this, counted](int v) {
        if (!IsUpdating())
            counted(TDesignBoxHelper::updateStar(*FDesignBox, -1, v));
    });
    connect(spinPolygonSides, qOverload<int>(&QSpinBox::valueChanged), this, [this, counted](int v) {
        if (!IsUpdating())
            counted(TDesignBoxHelper::updatePolygon(*FDesignBox, v, false, false));
    });
    connect(trackQuietZone, &QSlider::valueChanged, this, [this, counted](int v) {
        lblQuietZonePc->setText(plat::Format(QStringLiteral("Quiet zone: %d%%"), v));
        if (!IsUpdating())
            counted(TDesignBoxHelper::updateBarCode(*FDesignBox, actTextBelow->isChecked(), !actCutInText->isChecked(),
                                                    v, plat::clNone));
    });
    connect(toggleUnits, &QCheckBox::toggled, this, [this](bool on) {
        if (IsUpdating())
            return;
        BeginUpdate();
        SetMeasurementUnit(ToggleToMeasurementUnit(on));
        EndUpdate();
    });
    connect(cmbArrowDirection, qOverload<int>(&QComboBox::currentIndexChanged), this, [this, counted](int i) {
        if (!IsUpdating() && i >= 0)
            counted(TDesignBoxHelper::updateArrow(*FDesignBox, -1, -1, TDesignDirection(i), true));
    });
    connect(cmbDividerOrientation, qOverload<int>(&QComboBox::currentIndexChanged), this, [this, counted](int i) {
        if (!IsUpdating() && i >= 0)
            counted(TDesignBoxHelper::updateDivider(*FDesignBox, -1, TDesignOrientation(i), true));
    });
    connect(cmbElectricalGroundStyle, qOverload<int>(&QComboBox::currentIndexChanged), this, [this, counted](int i) {
        if (!IsUpdating() && i >= 0)
            counted(TDesignBoxHelper::updateElectricalGround(*FDesignBox, i == 1));
    });
    connect(cmbThunderbolt, qOverload<int>(&QComboBox::currentIndexChanged), this, [this, counted](int i) {
        if (!IsUpdating() && i >= 0)
            counted(TDesignBoxHelper::updateThunderbolt(*FDesignBox, i == 0));
    });
    connect(cmbQRErrorCorrection, qOverload<int>(&QComboBox::currentIndexChanged), this, [this, counted](int i) {
        if (!IsUpdating() && i >= 0)
            counted(TDesignBoxHelper::updateQRCode(*FDesignBox, TErrorCorrectionOrdinal(i)));
    });
    connect(cmbBrushStyle, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int i) {
        TBrushStyle s = TBrushStyle::bsSolid;
        if (!IsUpdating() && workshop::BrushStyleFromName(cmbBrushStyle->itemData(i).toString(), s))
            SetBrushStyle(s);
    });
    connect(cmbPenStyle, qOverload<int>(&QComboBox::currentIndexChanged), this, [this, counted](int i) {
        if (!IsUpdating() && i >= 0)
            counted(TDesignBoxHelper::updatePen(*FDesignBox, CurrentJob(), plat::clNone, -1,
                                                i == 1 ? TPenStyle::psClear : TPenStyle::psSolid));
    });
    connect(cmbBarCodeType, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        if (IsUpdating() || i < 0)
            return;
        const int type = cmbBarCodeType->itemData(i, Qt::UserRole).toInt();
        // Between symbologies only: turning a barcode into text is the
        // conversion command's.
        if (type == 0)
            return;
        TDesignBoxItemArray changed;
        {
            TDesignBoxUpdateGuard update(*FDesignBox);
            for (TDesignBoxBaseItem* item : FDesignBox->getSelectedItemsArray())
                if (auto* bc = propAs<TDesignBarCode>(item)) {
                    bc->SetBarcodeType(bcFontType(type));
                    bc->toField();
                    changed.push_back(item);
                }
            TDesignBoxHelper::ReplicateToTwins(*FDesignBox, changed,
                                               [](TDesignBox&, TDesignBoxBaseItem* s, TDesignBoxBaseItem* t) {
                                                   auto* a = propAs<TDesignBarCode>(s);
                                                   auto* c = propAs<TDesignBarCode>(t);
                                                   if (a && c)
                                                       c->SetBarcodeType(a->BarcodeType());
                                               });
        }
        if (!changed.empty()) {
            RefreshBarcodeProperties(changed.front());
            MarkDesignModified();
        }
    });
    const auto dimension = [this](QDoubleSpinBox* edit) {
        connect(edit, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this, edit](double) {
            if (IsUpdating() || FDesignBox->SelCount() != 1 || edit->specialValueText() == QLatin1String(" "))
                return;
            TDesignBoxItemArray selected = FDesignBox->getSelectedItemsArray();
            TDesignBoxBaseItem* item = selected.front();
            int32_t ox = 0, oy = 0;
            if (auto* f = propAs<IFieldObject>(item); f && f->GetContainer()) {
                ox = f->GetContainer()->muPos().x;
                oy = f->GetContainer()->muPos().y;
            }
            const TDesignMeasurementUnit unit = MeasurementUnit();
            {
                TDesignBoxUpdateGuard update(*FDesignBox);
                SetItemMuBounds(item, ox + workshop::ShownToMu(edtLeft->value(), unit),
                                oy + workshop::ShownToMu(edtTop->value(), unit),
                                workshop::ShownToMu(edtWidth->value(), unit),
                                workshop::ShownToMu(edtHeight->value(), unit));
            }
            StoreSelectionGeometry(selected);
        });
    };
    for (QDoubleSpinBox* e : {edtLeft, edtTop, edtWidth, edtHeight})
        dimension(e);
    connect(cmbFontName, &QFontComboBox::currentFontChanged, this, [this](const QFont& f) {
        if (IsUpdating())
            return;
        plat::Font font = FieldFont().Font();
        font.Name = f.family();
        fFieldFontInfo->SetFont(&font);
        UpdateDesignItemsFont(*fFieldFontInfo);
        fRecentFonts.removeAll(f.family());
        fRecentFonts.prepend(f.family());
        MarkDesignModified();
    });
    connect(txtTextField, &QLineEdit::editingFinished, this, [this] {
        if (IsUpdating())
            return;
        TDesignBoxItemArray selected = FDesignBox->getSelectedItemsArray();
        if (selected.empty())
            return;
        if (auto* f = propAs<IFixedTextFieldObject>(selected.front()); f && f->GetFixedText() != txtTextField->text()) {
            f->SetFixedText(txtTextField->text());
            AfterEditItem(selected.front());
        }
    });
}
