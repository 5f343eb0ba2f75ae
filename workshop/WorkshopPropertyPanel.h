#pragma once
// TWorkshopPropertyPanel: the label designer's property controls, the groups
// of the Size & Position, Text, Barcode, Shapes and Options ribbon pages,
// and the showing of a selection in them. The window hands it the ribbon's
// pages and a narrow host (TWorkshopPropertyHost); the panel changes no
// item itself. The edits of its boxes, sliders and lists go out as one
// signal, edited(TPropertyEdit, value); those of the font and text boxes as
// textEdited(TTextEdit, text), a colour menu's choice as colourChosen; its
// own actions (font style, text background, lock aspect, the symbol's
// alignment) and the barcode and shape colour buttons go out as edited too.
// The window applies them (frmWorkshopProperties.cpp, frmWorkshopText.cpp)
// and binds the catalogue's other actions itself.
// While the panel shows something it holds the host's update bracket open,
// so those handlers let the shown values pass without writing them back
// over the selection.
#include "designer/DesignBoxItemList.h"
#include "designer/DesignBoxTypes.h"
#include "designitems/constants_design.h"

#include <QObject>

#include <array>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QSlider;
class QSpinBox;
class QToolButton;
class QWidget;
class TDesignBoxItemBaseText;
class TDesignBoxWidget;
class TFieldFontInfo;
class TProfiler;
namespace plat {
class TRibbonGroup;
class TRibbonPage;
struct Font;
} // namespace plat

// The edits the panel's controls ask for (TWorkshopPropertyPanel::edited);
// the value is the control's (an index for the lists).
enum class TPropertyEdit : uint8_t {
    Angle,
    ResizeOnRotate, // the value: the angle shown
    CharRotation,
    CharSpacing,
    CharWidth,
    FontSize,
    ArrowHead,
    ArrowStem,
    ArrowDirection,
    CornerRadius,
    DividerWidth,
    DividerOrientation,
    PenWidth,
    Grid, // rows or columns: both are read
    StarPoints,
    StarDepth,
    PolygonSides,
    GroundStyle,
    Thunderbolt,
    BrushStyle,
    QuietZone,
    QRErrorCorrection,
    BarcodeType,
    Dimension, // a shown left, top, width or height: all four are read
    GridSize,
    Units, // the switch: 1 millimetres
    // Lists taken when an entry is chosen (the value: its index).
    PenStyle,
    LegacyShape,
    DataMatrixShapeSize,
    PixelMode,
    // The panel's actions: the value 1 on, 0 off.
    Bold,
    Italic,
    Underline,
    StrikeOut,
    LockAspect,       // either of the two Lock Aspect actions
    TextBackground,   // the value: the background style (the action's tag)
    BarcodeAlignment, // the value: bcaLeft, bcaRight or bcaCentre
    // A colour button clicked: the window asks for the colour.
    BarcodeColour,
    ShapeColour,
};

// The edits of the font and text boxes (TWorkshopPropertyPanel::textEdited).
enum class TTextEdit : uint8_t {
    FontName,        // a name chosen from the list, or typed whole and Return or Tab pressed
    UnknownFontName, // a typed name no font has
    FontSize,        // the size box's text, at every change
    FieldText,       // the text field's edit, at every change
    BarcodeText,     // the barcode's edit, at every change
};

// What the panel asks of the window.
struct TWorkshopPropertyHost {
    // The window: parent of the actions the catalogue lacks, where the
    // labels of the unit edits are found, and the font and DPI of swatches.
    QWidget* Window = nullptr;
    std::function<QAction*(const QString& name)> Action;
    std::function<plat::TRibbonGroup*(const QString& name)> Group;
    std::function<TDesignBoxWidget&()> Box;
    std::function<TDesignMeasurementUnit()> Unit;
    // Header and ribbon controls by name, and the labels among them: the data
    // entry may host the band outside the window.
    std::function<QToolButton*(const QString& name)> Button;
    std::function<QList<QLabel*>()> Labels;
    // The window's update bracket: true opens it, false closes it.
    std::function<void(bool open)> Updating;
};

// The ribbon pages the panel's groups go on.
struct TWorkshopPropertyPages {
    plat::TRibbonPage *ObjectProps = nullptr, *TextFormat = nullptr, *BarCodeProperties = nullptr,
                      *Shapes = nullptr, *Settings = nullptr;
};

class TWorkshopPropertyPanel : public QObject {
    Q_OBJECT
public:
    TWorkshopPropertyPanel(TWorkshopPropertyHost host, const TWorkshopPropertyPages& pages);

    // ---- controls (the names tests find them by) ----
    QWidget *tbBasicProps = nullptr, *tbRotationTrackbar = nullptr, *tbTextFormat = nullptr,
            *tbTextFieldData = nullptr, *tbBarCodeType = nullptr, *tbBarCodeProps = nullptr, *tbBarCodeData = nullptr,
            *tbFill = nullptr, *tbOutline = nullptr, *tbRectangleProps = nullptr, *tbStarProps = nullptr,
            *tbArrowProps = nullptr, *tbPolygonProps = nullptr, *tbDividerProps = nullptr, *tbGridProps = nullptr,
            *tbElectricalGround = nullptr, *tbThunderbolt = nullptr, *tbMeasurementUnits = nullptr;
    QDoubleSpinBox *edtLeft = nullptr, *edtTop = nullptr, *edtWidth = nullptr, *edtHeight = nullptr;
    QDoubleSpinBox *spinPenWidth = nullptr, *spinCornerRadius = nullptr, *spinDividerWidth = nullptr,
                   *spinFontSize = nullptr, *spinGridSize = nullptr, *spinCornerRadius2 = nullptr;
    QSpinBox *spinArrowHead = nullptr, *spinArrowStem = nullptr, *spinCharSpacing = nullptr, *spinCharWidth = nullptr,
             *spinGridColumns = nullptr, *spinGridRows = nullptr, *spinStarPoints = nullptr, *spinStarDepth = nullptr,
             *spinPolygonSides = nullptr;
    QSlider *trackAngle = nullptr, *trackCharRotation = nullptr, *trackQuietZone = nullptr;
    QLabel *lblAngleCaption = nullptr, *lblQuietZonePc = nullptr, *lblInches = nullptr, *lblMillimeters = nullptr;
    QCheckBox *chkResizeOnRotate = nullptr, *toggleUnits = nullptr;
    QFontComboBox* cmbFontName = nullptr;
    QComboBox *cmbFontSize = nullptr, *cmbBarCodeType = nullptr, *cmbPenStyle = nullptr, *cmbBrushStyle = nullptr,
              *cmbArrowDirection = nullptr, *cmbDividerOrientation = nullptr, *cmbElectricalGroundStyle = nullptr,
              *cmbThunderbolt = nullptr, *cmbQRErrorCorrection = nullptr, *cmbLegacyShapeType = nullptr;
    QToolButton *btnFillColour = nullptr, *btnLineColour = nullptr, *btnFontColour = nullptr,
                *btnTextColourBG = nullptr;
    QLineEdit *txtTextField = nullptr, *txtBarCode = nullptr;
    QAction *actLockAspect = nullptr, *actImageLockAspect = nullptr, *actTBSTextOnly = nullptr, *actTBSFull = nullptr,
            *actTBSNone = nullptr, *actBold = nullptr, *actItalic = nullptr, *actUnderline = nullptr,
            *actStrikeOut = nullptr, *actFontAutoSize = nullptr, *actStretchToBorders = nullptr,
            *actTextBelow = nullptr, *actCutInText = nullptr;
    // Two-dimensional barcodes: the Data Matrix size or shape list (entries
    // carry their shape or size, barcodes/ui/functions_ecc200Ui), the pixel
    // mode box, and the symbol's alignment actions.
    QComboBox *cmbDMShapeSize = nullptr, *cmbPixelMode = nullptr;
    QAction *actBarCodeLeft = nullptr, *actBarCodeCentre = nullptr, *actBarCodeRight = nullptr;
    // The barcodes' and the legacy shapes' colour; the length of the barcode
    // edit's text, kept by the panel as it is typed or shown.
    QToolButton *btnBarCodeColour = nullptr, *colorLegacyShape = nullptr;
    QLabel* lblBarcodeLength = nullptr;
    // The colour buttons (fill, line, font, text background).
    std::array<QToolButton*, 4> ColourButtons() const
    {
        return {btnFillColour, btnLineColour, btnFontColour, btnTextColourBG};
    }

    // ---- filling ----
    // The lists' entries, the captions and the shape hints.
    void FillLists(TProfiler& p);
    // Steps, decimals and unit captions of the length edits; the switch.
    void ShowUnit(TDesignMeasurementUnit unit);
    void FillBarcodeTypes(int type);
    void SelectBarcodeType(int type);

    // ---- showing the selection ----
    // The first item's properties; nothing selected: the canvas's font.
    void ShowSelection(const TDesignBoxItemArray& items);
    // Pen width, radius, divider and font size of one item (several: empty)
    // and the grid size.
    void ShowNumbers(const TDesignBoxItemArray& items, int32_t gridSizeMu);
    // The first item's place and size on its label, moved or sized by the deltas.
    void ShowDimensions(const TDesignBoxItemArray& items, TPointF sizeDelta = {}, TPointF posDelta = {});
    void ClearDimensions();
    void ShowFontSize(double mm);
    void ShowItemFont(TDesignBoxItemBaseText* item);
    void ShowFont(const plat::Font& font);
    void ShowFieldFont(TFieldFontInfo& info);
    // The Data Matrix sizes that fit the first selected Data Matrix's data.
    void ShowDataMatrixSizes();
    void UpdateLockAspectImages();
    // Both Lock Aspect actions (Size & Position, Images) checked or not.
    void ShowLockAspect(bool on);
    // The swatch of a colour button (kind: 0 font, 1 fill, 2 line).
    void SetColourButtonGlyph(QToolButton* button, TColor colour, int kind);

signals:
    // A control changed: the window applies it unless it is updating.
    void edited(TPropertyEdit edit, double value);
    void textEdited(TTextEdit edit, const QString& text);
    // An entry of a colour button's menu: a swatch (its colour) or, swatch
    // false, the colour dialog.
    void colourChosen(QToolButton* button, bool swatch, uint colour);

private:
    void bindControls();
    void bindTextBoxes();
    void bindActions();
    plat::TRibbonGroup* group(plat::TRibbonPage* page, const char* name, const QString& caption);
    void buildPages(const TWorkshopPropertyPages& pages);
    void buildBarcodePage(const TWorkshopPropertyPages& pages);
    void buildShapePages(const TWorkshopPropertyPages& pages);
    void buildOptionsPage(const TWorkshopPropertyPages& pages);
    void buildColourMenus();
    void fillPenStyles();
    void setShapeHints();
    // The parts of ShowSelection, in its order.
    void showBarcode(TDesignBoxBaseItem* item);
    void showShape(TDesignBoxBaseItem* item, TDesignMeasurementUnit unit);
    void showPictureAndText(TDesignBoxBaseItem* item);

    TWorkshopPropertyHost fHost;
};
