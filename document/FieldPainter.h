#pragma once
// The newer field kinds print through the design-item classes so that a
// printed label matches its design. The model cannot include them (they live
// in later folders), so it hands each drawing to a field painter that the
// design-items library registers at start-up. Without one nothing is drawn
// and every call answers false.
#include "platform/gdi/Canvas.h"
#include "platform/gdi/Graphics.h"

#include <QString>

class TQzTextField;
class TQzBarCodeField;
class TQzGraphicField;
class TQzBaseShapeField;
class TSymObject;
class TPicture;

// The front entry of a text field's render list, drawn by a design text item
// into the field's rectangle (PX1, PY1, PX2, PY2) at scale 1.0.
struct TTextItemRequest {
    // A fixed-text item (the field has a fixed text), else a data text item.
    bool FixedItem = false;
    // The entry's text; with a symbol the symbol's character.
    QString Text;
    // The symbol at the front (its font name and style replace the field's).
    const TSymObject* Symbol = nullptr;
    // Font size in use, already scaled to the device (see FieldSizeFactor).
    int FontSize = 0;
    // UserName + ":" + CounterName.
    QString ItemUserName;
    plat::Rect DeviceRect;
};

// A picture field's picture, drawn by a fixed graphic item with its rotated
// image switch on, angle Rotation, the field's stretch and centring.
struct TGraphicItemRequest {
    const TPicture* Picture = nullptr;
    int Angle = 0;
    bool Stretch = true;
    bool Centre = false;
    plat::Rect DeviceRect;
};

// The shape item of a shape field with its own values; millimetre values are
// already multiplied by FieldSizeFactor. Pen and brush are the field's, the
// painter applies the shape style (static mark, width scaled by Factor).
struct TShapeItemRequest {
    enum Kind {
        Rectangle, Ellipse, Triangle, Polygon, Arrow, Star, Divider, Line, Grid, Thunderbolt, ElectricGround, TextBox
    };
    Kind kind = Rectangle;
    plat::Pen Pen;
    plat::Brush Brush;
    double Factor = 1.0;
    int Angle = 0;
    double RoundnessMm = 0;            // rectangle
    int Sides = 0;                     // polygon
    bool Stretch = false;              // polygon
    int StemRatio = 0, HeadRatio = 0;  // arrow
    int Direction = 0;                 // arrow: TArrowDirection
    int Points = 0, Delta = 0;         // star
    plat::Color Colour = plat::clBlack; // divider
    double WidthMm = 0;                // divider bar, line pen
    int Orientation = 0;               // divider, line
    int Columns = 0, Rows = 0;         // grid
    bool ShowPointer = false;          // thunderbolt
    bool FourBars = false;             // electric ground
    QString Text;                      // text box (left, word wrap)
    plat::Rect DeviceRect;
};

class IFieldPainter {
public:
    virtual ~IFieldPainter() = default;
    // Each answers whether it drew.
    virtual bool RenderTextItem(TQzTextField& field, const TTextItemRequest& request, plat::Canvas& canvas) = 0;
    // The field supplies the item kind, identity, text and barcode data.
    virtual bool RenderBarCode(TQzBarCodeField& field, plat::Canvas& canvas) = 0;
    virtual bool RenderGraphic(TQzGraphicField& field, const TGraphicItemRequest& request, plat::Canvas& canvas) = 0;
    virtual bool DrawShape(TQzBaseShapeField& field, const TShapeItemRequest& request, plat::Canvas& canvas) = 0;
};

// The registered painter; a painter that draws nothing when none is.
IFieldPainter& FieldPainter();
// nullptr puts the drawing-nothing painter back. Not owned.
void SetFieldPainter(IFieldPainter* painter);

// View factor f = ScaleY * 1000 * 25.4 / DPI of the current print record.
double FieldViewFactor();
// Device factor d = DPI / screen pixels per inch.
double FieldDeviceFactor();
// d with the print record's PrinterMode, f otherwise: the factor for sizes an
// item keeps in points or millimetres.
double FieldSizeFactor();
