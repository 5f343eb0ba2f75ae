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
#include "barcodes/functions_ecc200.h"
#include "barcodes/ui/functions_ecc200Ui.h"
#include "document/JobSet.h"
#include "document/GraphicField.h"
#include "document/TextField.h"
#include "foundation/ProductInfo.h"
#include "foundation/TimeTrack.h"
#include "foundation/Utils.h"
#include "foundation/ui/Confirm.h"
#include "foundation/ui/dlgConfirm.h"
#include "platform/rtl/Format.h"
#include "foundation/ui/Ribbon.h"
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

namespace {

// A control in a ribbon group, with its label beside it when it has one.
template <class W>
W* place(plat::TRibbonGroup* group, const char* name, const QString& label, W* w)
{
    w->setObjectName(QLatin1String(name));
    if (label.isEmpty())
        group->AddWidget(w);
    else
        group->AddLabeledWidget(new QLabel(label), w);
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
            a = Action(QLatin1String(name));
        if (!a) {
            a = new QAction(caption, this);
            a->setObjectName(QLatin1String(name));
            addAction(a);
        }
        if (checkable)
            a->setCheckable(true);
    };
    const auto group = [this](plat::TRibbonPage* page, const char* name, const QString& caption) {
        plat::TRibbonGroup* g = RibbonGroup(QLatin1String(name));
        if (!g)
            g = page->AddGroup(QLatin1String(name), caption);
        return g;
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

    // Size and position.
    plat::TRibbonGroup* g = group(pageObjectProps, "tbBasicProps", QStringLiteral("Size & Position"));
    tbBasicProps = g;
    edtLeft = place(g, "edtLeft", QStringLiteral("Left"), lengthSpin(g, 9999));
    edtTop = place(g, "edtTop", QStringLiteral("Top"), lengthSpin(g, 9999));
    g->NewColumn();
    edtWidth = place(g, "edtWidth", QStringLiteral("Width"), lengthSpin(g, 9999));
    edtHeight = place(g, "edtHeight", QStringLiteral("Height"), lengthSpin(g, 9999));
    g = group(pageObjectProps, "tbRotationTrackbar", QStringLiteral("Rotation"));
    tbRotationTrackbar = g;
    lblAngleCaption = place(g, "lblAngleCaption", QString(), new QLabel());
    trackAngle = place(g, "trackAngle", QString(), track(g, 360, 5));
    chkResizeOnRotate = place(g, "chkResizeOnRotate", QString(), new QCheckBox(QStringLiteral("Resize on rotate")));

    // Text.
    g = group(pageTextFormat, "tbTextFormat", QStringLiteral("Text"));
    tbTextFormat = g;
    g->NewColumn();
    cmbFontName = place(g, "cmbFontName", QStringLiteral("Font"), new QFontComboBox());
    cmbFontName->setMaximumWidth(150);
    cmbFontSize = place(g, "cmbFontSize", QStringLiteral("Points"), new QComboBox());
    cmbFontSize->setEditable(true);
    spinFontSize = place(g, "spinFontSize", QStringLiteral("mm"), lengthSpin(g, 999));
    g->NewColumn();
    btnFontColour = place(g, "btnFontColour", QString(), colourButton(g));
    btnTextColourBG = place(g, "btnTextColourBG", QString(), colourButton(g));
    g = group(pageTextFormat, "tbTextChars", QStringLiteral("Characters"));
    spinCharSpacing = place(g, "spinCharSpacing", QStringLiteral("Spacing %"), intSpin(g, 0, 500, 0));
    spinCharWidth = place(g, "spinCharWidth", QStringLiteral("Width %"), intSpin(g, 0, 500, 0));
    trackCharRotation = place(g, "trackCharRotation", QStringLiteral("Angle"), track(g, 360, 5));
    g = group(pageTextFormat, "tbTextFieldData", QStringLiteral("Text field data"));
    tbTextFieldData = g;
    txtTextField = place(g, "txtTextField", QString(), new QLineEdit());
    txtTextField->setMaxLength(250);
    txtTextField->setMinimumWidth(160);
    // The text page's own corner radius (its tool bar is hidden).
    g = group(pageTextFormat, "tbTextCornerRadius", QString());
    spinCornerRadius2 = place(g, "spinCornerRadius2", QStringLiteral("Radius"), lengthSpin(g, 25));
    spinCornerRadius2->setRange(0, 25);
    spinCornerRadius2->setSingleStep(0.5);
    spinCornerRadius2->setDecimals(1);

    // Barcode.
    g = group(pageBarCodeProperties, "tbBarCodeType", QStringLiteral("Change selected barcode type"));
    tbBarCodeType = g;
    cmbBarCodeType = place(g, "cmbBarCodeType", QString(), new QComboBox());
    cmbBarCodeType->setItemDelegate(new TBarCodeListDelegate(cmbBarCodeType));
    cmbBarCodeType->setMinimumWidth(150);
    g = group(pageBarCodeProperties, "tbBarCodeProps", QStringLiteral("Barcode"));
    tbBarCodeProps = g;
    g->NewColumn();
    lblQuietZonePc = place(g, "lblQuietZonePc", QString(), new QLabel());
    trackQuietZone = place(g, "trackQuietZone", QString(), track(g, 20, 5));
    g = group(pageBarCodeProperties, "tbQRCodeProps", QStringLiteral("QR Code"));
    cmbQRErrorCorrection = place(g, "cmbQRErrorCorrection", QStringLiteral("Error Correction"), new QComboBox());
    g = group(pageBarCodeProperties, "tbDataMatrixProps", QStringLiteral("DataMatrix Properties"));
    cmbDMShapeSize = place(g, "cmbDMShapeSize", QStringLiteral("Size/Shape"), new QComboBox());
    cmbDMShapeSize->setItemDelegate(new TDataMatrixSizeDelegate(cmbDMShapeSize));
    cmbDMShapeSize->setMinimumWidth(140);
    cmbPixelMode = place(g, "cmbPixelMode", QStringLiteral("Pixel Mode"), new QComboBox());
    cmbPixelMode->setMinimumWidth(130);
    g = group(pageBarCodeProperties, "tbBarCodeData", QStringLiteral("Barcode Data"));
    tbBarCodeData = g;
    txtBarCode = place(g, "txtBarCode", QString(), new QLineEdit());
    txtBarCode->setMinimumWidth(160);

    // Shapes.
    g = group(pageShapes, "tbFill", QStringLiteral("Fill"));
    tbFill = g;
    btnFillColour = place(g, "btnFillColour", QString(), colourButton(g));
    cmbBrushStyle = place(g, "cmbBrushStyle", QStringLiteral("Fill Style"), new QComboBox());
    g = group(pageShapes, "tbOutline", QStringLiteral("Outline"));
    tbOutline = g;
    btnLineColour = place(g, "btnLineColour", QString(), colourButton(g));
    cmbPenStyle = place(g, "cmbPenStyle", QStringLiteral("Line Style"), new QComboBox());
    g->NewColumn();
    spinPenWidth = place(g, "spinPenWidth", QStringLiteral("Thickness"), lengthSpin(g, 25));
    g = group(pageShapes, "tbRectangleProps", QStringLiteral("Rectangle"));
    tbRectangleProps = g;
    spinCornerRadius = place(g, "spinCornerRadius", QStringLiteral("Radius"), lengthSpin(g, 25));
    g = group(pageShapes, "tbStarProps", QStringLiteral("Star"));
    tbStarProps = g;
    spinStarPoints = place(g, "spinStarPoints", QStringLiteral("Star Points"), intSpin(g, 2, 50, 5));
    spinStarDepth = place(g, "spinStarDepth", QStringLiteral("Point Depth"), intSpin(g, 1, 100, 50));
    g = group(pageShapes, "tbArrowProps", QStringLiteral("Arrow"));
    tbArrowProps = g;
    cmbArrowDirection = place(g, "cmbArrowDirection", QStringLiteral("Direction"), new QComboBox());
    spinArrowHead = place(g, "spinArrowHead", QStringLiteral("Head"), intSpin(g, 1, 100, 33));
    spinArrowStem = place(g, "spinArrowStem", QStringLiteral("Stem"), intSpin(g, 1, 100, 45));
    g = group(pageShapes, "tbPolygonProps", QStringLiteral("Polygon"));
    tbPolygonProps = g;
    spinPolygonSides = place(g, "spinPolygonSides", QStringLiteral("Sides"), intSpin(g, 3, 50, 5));
    g = group(pageShapes, "tbDividerProps", QStringLiteral("Divider"));
    tbDividerProps = g;
    spinDividerWidth = place(g, "spinDividerWidth", QStringLiteral("Thickness"), lengthSpin(g, 25));
    cmbDividerOrientation = place(g, "cmbDividerOrientation", QStringLiteral("Direction"), new QComboBox());
    g = group(pageShapes, "tbGridProps", QStringLiteral("Grid"));
    tbGridProps = g;
    spinGridRows = place(g, "spinGridRows", QStringLiteral("Rows"), intSpin(g, 1, 50, 2));
    spinGridColumns = place(g, "spinGridColumns", QStringLiteral("Columns"), intSpin(g, 1, 50, 2));
    g = group(pageShapes, "tbElectricalGround", QStringLiteral("Electrical Ground"));
    tbElectricalGround = g;
    cmbElectricalGroundStyle = place(g, "cmbElectricalGroundStyle", QStringLiteral("Style"), new QComboBox());
    g = group(pageShapes, "tbThunderbolt", QStringLiteral("Thunderbolt Symbol"));
    tbThunderbolt = g;
    cmbThunderbolt = place(g, "cmbThunderbolt", QStringLiteral("Style"), new QComboBox());
    g = group(pageShapes, "tbLegacyShape", QStringLiteral("Shape"));
    cmbLegacyShapeType = place(g, "cmbLegacyShapeType", QString(), new QComboBox());
    cmbLegacyShapeType->addItems(
        {QStringLiteral("Rounded Rectangle"), QStringLiteral("Rectangle"), QStringLiteral("Ellipse")});

    // Options: the unit switch and the grid size.
    g = group(pageSettings, "tbMeasurementUnits", QStringLiteral("Measurement Units"));
    tbMeasurementUnits = g;
    auto* units = new QWidget();
    auto* unitRow = new QHBoxLayout(units);
    unitRow->setContentsMargins(0, 0, 0, 0);
    lblInches = new QLabel(QStringLiteral("Inches"), units);
    toggleUnits = new QCheckBox(units);
    toggleUnits->setObjectName(QStringLiteral("toggleUnits"));
    lblMillimeters = new QLabel(QStringLiteral("Millimeters"), units);
    for (QWidget* w : std::initializer_list<QWidget*>{lblInches, toggleUnits, lblMillimeters})
        unitRow->addWidget(w);
    place(g, "pnlUnits", QString(), units);
    spinGridSize = place(g, "spinGridSize", QStringLiteral("Size"), lengthSpin(g, 9999));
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
            if (!IsUpdating())
                ColourButtonChosen(b, a->data().isValid(), a->data().toUInt());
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
    // The symbol's alignment: left 0, right 1, centre 2.
    const std::pair<QAction**, int> alignments[] = {
        {&actBarCodeLeft, int(bcaLeft)}, {&actBarCodeRight, int(bcaRight)}, {&actBarCodeCentre, int(bcaCentre)}};
    for (const auto& entry : alignments) {
        QAction** slot = entry.first;
        const int alignment = entry.second;
        const char* name = alignment == bcaLeft ? "actBarCodeLeft" : alignment == bcaRight ? "actBarCodeRight"
                                                                                           : "actBarCodeCentre";
        action(*slot, name, QString(), true);
        connect(*slot, &QAction::triggered, this, [this, alignment] {
            if (!IsUpdating())
                setBarCodeAlignment(alignment);
        });
    }
    connect(cmbDMShapeSize, qOverload<int>(&QComboBox::activated), this, [this](int i) { cmbDMShapeSizeSelect(i); });
    connect(cmbPixelMode, qOverload<int>(&QComboBox::activated), this, [this](int i) { cmbPixelModeSelect(i); });
    bindNumericControls();
    bindPropertyActions();
}

// The commands of the catalogue whose work is the property panel's.
void TfrmWorkshop::bindPropertyActions()
{
    const auto tagged = [this](const char* category, std::function<void(int)> run) {
        for (QAction* a : Actions())
            // The space-equally pair is of the category too, with tag 0.
            if (a->property("Category").toString() == QLatin1String(category) &&
                !a->objectName().startsWith(QLatin1String("actSpaceEqually")))
                connect(a, &QAction::triggered, this, [this, a, run] {
                    if (!IsUpdating())
                        run(a->property("Tag").toInt());
                });
    };
    tagged("Align", [this](int tag) { AlignSelection(tag); });
    tagged("SizeTo", [this](int tag) { SizeSelectionTo(tag); });
    tagged("Rotation", [this](int angle) { SetRotation(angle, chkResizeOnRotate->isChecked()); });
    const auto on = [this](const char* name, std::function<void()> run) {
        if (QAction* a = Action(QLatin1String(name)))
            connect(a, &QAction::triggered, this, [this, run] {
                if (!IsUpdating())
                    run();
            });
    };
    on("actArrangeHorz", [this] { ArrangeFields(false); });
    on("actArrangeVert", [this] { ArrangeFields(true); });
    on("actSpaceEquallyHorz", [this] { AlignSelection(12); });
    on("actSpaceEquallyVert", [this] { AlignSelection(13); });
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
    cmbDMShapeSize->clear();
    FillSymbolShapeSizeCombo(cmbDMShapeSize, true, QString());
    {
        QStringList modes;
        FillPixelModeNames(modes);
        cmbPixelMode->clear();
        cmbPixelMode->addItems(modes);
        cmbPixelMode->setCurrentIndex(0);
    }
    cmbQRErrorCorrection->clear();
    cmbQRErrorCorrection->addItems(
        {QStringLiteral("Low"), QStringLiteral("Medium"), QStringLiteral("Quartile"), QStringLiteral("High")});
    p.Start(QStringLiteral("   cmbPen/BrushStyle"));
    FillPenStyles();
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
    p.Start(QStringLiteral("   CSV Import Action Switch"));
    // Thermal jobs import GS1 data from CSV through the same button and entry.
    {
        const bool thermal = CurrentJob() && CurrentJob()->Thermal();
        QAction* plain = Action(QStringLiteral("actImportCSV"));
        QAction* gs1 = Action(QStringLiteral("actImportCSVGS1"));
        QAction* from = thermal ? plain : gs1;
        QAction* to = thermal ? gs1 : plain;
        if (plat::TRibbonGroup* import = RibbonGroup(QStringLiteral("tbImport")))
            for (QToolButton* b : import->ActionButtons())
                if (b->objectName() == QLatin1String("btnImportCSV") || b->defaultAction() == plain) {
                    b->setObjectName(QStringLiteral("btnImportCSV"));
                    b->setDefaultAction(to);
                    break;
                }
        for (QMenu* m : mnuDesigner->findChildren<QMenu*>())
            for (QAction* entry : m->actions())
                if (entry == from) {
                    m->insertAction(entry, to);
                    m->removeAction(entry);
                    break;
                }
    }
    p.Start(QStringLiteral("   Misc control settings"));
    txtTextField->setMaxLength(250);
    lblAngleCaption->setText(plat::Format(QStringLiteral("%s (%d°)"), QStringLiteral("Angle"), 0));
    lblQuietZonePc->setText(plat::Format(QStringLiteral("Quiet zone: %d%%"), trackQuietZone->value()));
    // The hints of the shape property controls.
    const std::pair<QWidget*, const char*> shapeHints[] = {
        {spinPolygonSides, "Adjust the number of sides for the selected polygons"},
        {spinArrowStem, "Adjust the size of the arrow stem"},
        {spinArrowHead, "Adjust the size of the arrow head"},
        {cmbArrowDirection, "Adjust the direction of the selected arrow(s)"},
        {spinStarDepth, "Adjust the distance between the inner and outer points of the selected stars"},
        {spinStarPoints, "Adjust the number of points on the selected stars"},
        {spinCornerRadius, "Adjust the corner radius of the rectangle."},
        {cmbPenStyle, "Adjust the line colour of the selected objects"},
        {cmbBrushStyle, "Adjust the fill colour of the selected objects"},
        {spinPenWidth, "Adjust the thickness of the line of the selected objects"},
        {spinGridRows, "Adjust the number of rows in the grid object"},
        {spinGridColumns, "Adjust the number of columns in the grid object"}};
    for (const auto& [control, hint] : shapeHints)
        if (control)
            control->setToolTip(QString::fromUtf8(hint));
    p.Start(QStringLiteral("   Init DPI Aware Controls"));
    pnlDesign->CompactWidth = ScaleForDpi(30);
    p.Stop(QStringLiteral("   Init DPI Aware Controls"));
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
    for (QLabel* l : Controls<QLabel>())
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
            if (auto* p2 = dynamic_cast<TBase2DBarCodeProps*>(p)) {
                actBarCodeLeft->setChecked(p2->Alignment() == bcaLeft);
                actBarCodeCentre->setChecked(p2->Alignment() == bcaCentre);
                actBarCodeRight->setChecked(p2->Alignment() == bcaRight);
            }
            if (auto* dm = dynamic_cast<TDataMatrixProps*>(p)) {
                UpdateDataMatrixShapeSizes();
                cmbPixelMode->setCurrentIndex(int(dm->PixelMode()));
            }
        }
    }
    if (auto* s = propAs<TDesignBoxItemFilledShape>(item)) {
        SetColourButtonGlyph(btnLineColour, s->Pen().Color(), 2);
        if (cmbPenStyle->isEnabled() && cmbPenStyle->count() > 1)
            cmbPenStyle->setCurrentIndex(cmbPenStyle->findData(EnumToName(s->Pen().Style())));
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
    if (auto* r = propAs<TDesignBoxItemRectangle>(item)) {
        showValue(spinCornerRadius, workshop::ShownLength(r->RoundnessMm(), unit));
        showValue(spinCornerRadius2, workshop::ShownLength(r->RoundnessMm(), unit));
    }
    if (auto* s = propAs<TDesignBoxItemStar>(item)) {
        spinStarPoints->setValue(s->Points());
        spinStarDepth->setValue(s->Delta());
    }
    if (auto* a = propAs<TDesignBoxItemArrow>(item)) {
        cmbArrowDirection->setCurrentIndex(int(a->Direction()));
        spinArrowHead->setValue(a->HeadRatio());
        spinArrowStem->setValue(a->StemRatio());
    }
    if (auto* p = propAs<TDesignBoxItemPolygon>(item)) {
        spinPolygonSides->setValue(p->sides());
        Action(QStringLiteral("actPolyStretch"))->setChecked(p->Stretch());
    }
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
            cmbLegacyShapeType->setCurrentIndex(shape->ShapeRectAngle() ? (shape->ShapeElipse() ? 0 : 1)
                                                 : shape->ShapeElipse() ? 2 : -1);
    }
    // The toggles write both picture flags: they must show this picture's.
    if (auto* g = propAs<TDesignBoxItemBaseGraphic>(item)) {
        Action(QStringLiteral("actStretchImage"))->setChecked(g->Stretch());
        Action(QStringLiteral("actCentreImage"))->setChecked(g->Centre());
        SetCheckedActionImage(actImageLockAspect, g->LockAspect(), false);
    }
    if (auto* f = propAs<IFixedTextFieldObject>(item)) {
        txtTextField->setText(f->GetFixedText());
        if (propAs<TDesignBarCode>(item))
            txtBarCode->setText(f->GetFixedText());
    }
    if (auto* t = propAs<TDesignBoxItemBaseText>(item)) {
        actTBSTextOnly->setChecked(t->TextBackgroundStyle() == TTextBackgroundStyle::tbsTextOnly);
        actTBSFull->setChecked(t->TextBackgroundStyle() == TTextBackgroundStyle::tbsFullRect);
        actTBSNone->setChecked(t->TextBackgroundStyle() == TTextBackgroundStyle::tbsClear);
        for (QAction* b : {actTBSTextOnly, actTBSFull, actTBSNone})
            if (auto* button = Control<QToolButton>(QStringLiteral("btnTextbackground")); button && b->isChecked())
                button->setIcon(b->icon());
        Action(QStringLiteral("actClipToRect"))->setChecked(t->Clipped());
        Action(QStringLiteral("actLayoutTop"))->setChecked(t->Layout() == TTextLayout::tlTop);
        Action(QStringLiteral("actLayoutMiddle"))->setChecked(t->Layout() == TTextLayout::tlCenter);
        Action(QStringLiteral("actLayoutBottom"))->setChecked(t->Layout() == TTextLayout::tlBottom);
        SetColourButtonGlyph(btnFontColour, t->Font().Color(), 0);
        // The alignment buttons show the text's own alignment.
        const std::pair<const char*, TAlignment> aligns[] = {{"actAlignLeft", TAlignment::taLeftJustify},
                                                             {"actAlignCentre", TAlignment::taCenter},
                                                             {"actAlignRight", TAlignment::taRightJustify}};
        for (const auto& entry : aligns)
            if (QAction* a = Action(QLatin1String(entry.first)); a && entry.second != t->Alignment())
                a->setChecked(false);
        for (const auto& entry : aligns)
            if (QAction* a = Action(QLatin1String(entry.first)); a && entry.second == t->Alignment())
                a->setChecked(true);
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
    Ribbon1->SetPageVisible(pageBarCodeProperties, bc != nullptr);
    if (!bc)
        return;
    const int type = bc->BarcodeType();
    SelectBarcodeType(type);
    if (TBaseBarCodeProps* p = bc->Properties()) {
        SetCheckedActionImage(actTextBelow, p->TextBelow(), false);
        SetCheckedActionImage(actCutInText, p->TextBelow() && !p->WideText(), false);
    }
    actCutInText->setEnabled(type != bcCode2D && type != bcDataMatrix && type != bcGS1DataMatrix);
    if (tbTextBelowCntnr)
        tbTextBelowCntnr->setVisible(type != bcCodeEAN13 && type != bcCodeEAN8);
    const bool fixed = propAs<IFixedTextFieldObject>(item) && !propAs<IDynamicFieldObject>(item);
    const auto show = [this](const char* name, bool on) {
        if (plat::TRibbonGroup* g = RibbonGroup(QLatin1String(name)))
            g->setVisible(on);
    };
    show("tbBarCodeData", fixed);
    show("tb2DProps", type == bcNone || type == bcCode2D || type == bcDataMatrix);
    show("tbDataMatrixProps", type == bcDataMatrix || type == bcGS1DataMatrix);
    show("tbQRCodeProps", type == bcCode2D);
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
        ApplyFieldFont(this, &f, false, int(fFieldFontInfo->getAutoSizeFont()));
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
    if (!fFieldFontInfo->AutoSize() && !fFieldFontInfo->Stretch())
        Action(QStringLiteral("actNoTextAutosize"))->setChecked(true);
    const std::pair<const char*, TAlignment> aligns[] = {{"actAlignLeft", TAlignment::taLeftJustify},
                                                         {"actAlignRight", TAlignment::taRightJustify},
                                                         {"actAlignCentre", TAlignment::taCenter}};
    for (const auto& [name, alignment] : aligns)
        if (alignment == fFieldFontInfo->Alignment())
            Action(QLatin1String(name))->setChecked(true);
    // The auto-size button shows the mode in force.
    if (auto* b = Control<QToolButton>(QStringLiteral("btnTextAutoSize"))) {
        QAction* shown = fFieldFontInfo->Stretch()     ? actStretchToBorders
                         : fFieldFontInfo->AutoSize() ? actFontAutoSize
                                                      : Action(QStringLiteral("actNoTextAutosize"));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setIcon(shown->icon());
    }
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

namespace {

// A selection to align or size: something selected, all on one label (the
// user is told when not).
bool selectionOnOneLabel(TDesignBox& box)
{
    if (box.SelCount() == 0)
        return false;
    if (workshop::SelectionOnOneLabel(box))
        return true;
    ShowInfo(QStringLiteral("All selected objects must be on the same label."), QStringLiteral("Vuzer Ovodirod"),
             ProductInfo().ApplicationTitle);
    return false;
}

} // namespace

void TfrmWorkshop::AlignSelection(int operation)
{
    if (operation < 0 || operation > 13 || !selectionOnOneLabel(*FDesignBox))
        return;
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
    if (kind < 0 || kind > 5 || !selectionOnOneLabel(*FDesignBox))
        return;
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
    if (edAcross && edAcross->value() != across)
        edAcross->setValue(across);
    if (edDown && edDown->value() != down)
        edDown->setValue(down);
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
    for (QDoubleSpinBox* radius : {spinCornerRadius, spinCornerRadius2})
        connect(radius, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this, counted](double v) {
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
    // The font size applies at every step (buttons, arrow keys, wheel) and
    // when a typed value is committed, not at every key typed.
    spinFontSize->setKeyboardTracking(false);
    connect(spinFontSize, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this](double) {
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
    connect(cmbBarCodeType, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        if (IsUpdating() || i < 0)
            return;
        const int type = cmbBarCodeType->itemData(i, Qt::UserRole).toInt();
        // "Text" turns the barcodes into text fields, as the convert menu's
        // entry does; the header holds one text only.
        if (type == 0) {
            EnsureCurrentLabel();
            if (fCurrentBrick && fCurrentBrick->GetisHeader())
                ShowInfo(QStringLiteral("Barcodes cannot be converted to a text field.\n"
                                        "There can be only one text field on the header"),
                         QStringLiteral("Add fixed text"));
            else
                convertBarCodeAction(0, false);
            // Declined or refused, the list shows the barcode's own type again.
            const TDesignBoxItemArray selected = FDesignBox->getSelectedItemsArray();
            if (!selected.empty())
                RefreshBarcodeProperties(selected.front());
            return;
        }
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
    initTextCommands();
}

// --- text and barcode conversion, two-dimensional barcodes ------------------

void TfrmWorkshop::ConvertField(TQzBaseField* oldField, TQzBaseField* newField)
{
    TfrmBaseBuildSettings::ConvertField(oldField, newField);
    TJobSet* j = CurrentJob();
    if (!j || !oldField || !newField || oldField == newField)
        return;
    // The callers have usually replaced it already; a second call finds nothing.
    ReplaceField(oldField, newField);
    if (CurrentBaseField() == oldField)
        SetCurrentBaseField(newField);
    workshop::TFieldItemSource source;
    source.Handlers = FieldHandlers();
    source.LabelColour = fSettings->getActiveLabelColour();
    source.FieldOutline = fSettings->FieldOutline;
    source.FieldColouring = fSettings->FieldColouring;
    const workshop::TFieldConversionResult r = workshop::ConvertFieldItems(*FDesignBox, *j, oldField, newField, source);
    if (r.Made.empty())
        return;
    // The replaced items wait hidden for the clean-up; nothing here may keep them.
    for (size_t i = 0; i < r.Replaced.size(); ++i) {
        std::replace(fUserObjects.begin(), fUserObjects.end(), r.Replaced[i], r.Made[i]);
        std::replace(fSelectionHistory.begin(), fSelectionHistory.end(), r.Replaced[i], r.Made[i]);
    }
    UpdateObjectList();
    if (r.FirstSelected)
        SelectItem(r.FirstSelected);
    StartCleanUp();
}

void TfrmWorkshop::setBarCodeAlignment(int alignment)
{
    if (workshop::SetBarCodeAlignment(*FDesignBox, ClampAlignment(alignment)) > 0)
        MarkDesignModified();
}

void TfrmWorkshop::cmbPixelModeSelect(int index)
{
    if (IsUpdating() || index < 0)
        return;
    if (workshop::SetPixelMode(*FDesignBox, ClampPixelMode(index)) > 0)
        MarkDesignModified();
}

void TfrmWorkshop::UpdateDataMatrixShapeSizes()
{
    if (!cmbDMShapeSize)
        return;
    TDesignBarCode* bc = nullptr;
    for (TDesignBoxBaseItem* i : FDesignBox->getSelectedItemsArray())
        if (auto* b = propAs<TDesignBarCode>(i); b && dynamic_cast<TDataMatrixProps*>(b->Properties())) {
            bc = b;
            break;
        }
    if (!bc)
        return;
    // The sizes that fit: a fixed barcode's own text, else the longest value
    // of its counter, else what it shows now.
    QString text;
    if (auto* fixed = propAs<IFixedTextFieldObject>(bc))
        text = fixed->GetFixedText();
    if (text.isEmpty())
        text = bc->GetMaxString();
    if (text.isEmpty())
        text = bc->GetText();
    auto* props = static_cast<TDataMatrixProps*>(bc->Properties());
    TPropWindowUpdate w(this);
    cmbDMShapeSize->clear();
    FillSymbolShapeSizeCombo(cmbDMShapeSize, true, text);
    cmbDMShapeSize->setCurrentIndex(FindShapeSizeItem(cmbDMShapeSize, props->Shape(), props->Size()));
}

void TfrmWorkshop::cmbDMShapeSizeSelect(int index)
{
    if (IsUpdating() || index < 0)
        return;
    const int kind = cmbDMShapeSize->itemData(index, ecc200KindRole).toInt();
    const int value = cmbDMShapeSize->itemData(index, ecc200ValueRole).toInt();
    if (kind != 1 && kind != 2)
        return;
    bool setShape = kind == 2, setSize = kind == 1;
    TECC200Shape shape = shape_auto;
    TECC200Size size = ecc200_autosize;
    if (setShape) {
        shape = TECC200Shape(std::clamp(value, 0, int(shape_auto)));
        // The automatic shape frees the size too.
        setSize = shape == shape_auto;
    } else {
        size = TECC200Size(std::clamp(value, 0, kEcc200SizeCount - 1));
        // The automatic size frees the shape too.
        setShape = size == ecc200_autosize;
    }
    if (!cmbDMShapeSize->itemData(index, ecc200CanFitRole).toBool() &&
        ConfirmDialog(this,
                      QStringLiteral("Your data may not fit into the selected barcode type \nand could result in data "
                                     "loss. Continue anyway?"),
                      QStringLiteral("Barcode data warning"), {mbYes, mbNo}, {}, mbNo, 0,
                      QStringLiteral("Barcode data warning")) != plat::mrYes) {
        // No: the list shows the barcode as it stays.
        UpdateDataMatrixShapeSizes();
        return;
    }
    if (TDesignBoxHelper::updateDataMatrix(*FDesignBox, setShape, shape, setSize, size) > 0) {
        UpdateDataMatrixShapeSizes();
        MarkDesignModified();
    }
}
