#pragma once
// The drawn shapes of later job files: a pen, a brush and a pen width in mu
// shared by all, and each class's own values, all kept in the extended JSON.
// Every shape draws through the matching design item (the field painter).
#include "document/Fieldobj.h"
#include "platform/gdi/Canvas.h"

enum TArrowDirection { adUp, adRight, adDown, adLeft };
enum TDividerOrientation { doHorz, doVert };
enum TLineDiagonal { ldTopLeftBottomRight, ldTopRightBottomLeft };

class TQzBaseShapeField : public TQzBaseField {
    PLAT_CLASS(TQzBaseShapeField, TQzBaseField)
public:
    explicit TQzBaseShapeField(plat::Component* AOwner);

    const plat::Pen& Pen() const { return FPen; }
    void SetPen(const plat::Pen& v) { FPen = v; }
    const plat::Brush& Brush() const { return FBrush; }
    void SetBrush(const plat::Brush& v) { FBrush = v; }
    int32_t PenWidthMu() const { return FPenWidthMu; }
    // Also sets the pen's pixel width at the screen's pixels per inch.
    void SetPenWidthMu(int32_t v);

    void WriteJson(plat::JsonObject& json) const override;
    void ReadJson(const plat::JsonObject& json) override;
    // Gives the print canvas the field's pen and brush, then DrawShape; 0.
    int Print() override;
    virtual bool DrawShape(plat::Canvas& canvas, const plat::Rect& deviceRect) = 0;
    QString FieldDescription() const override { return QStringLiteral("Shape"); }

private:
    plat::Pen FPen;
    plat::Brush FBrush;
    int32_t FPenWidthMu = 0;
};

// Declares a shape class whose drawing goes to the field painter.
#define QV_SHAPE_FIELD(Class)                                                  \
    PLAT_CLASS(Class, TQzBaseShapeField)                                       \
public:                                                                        \
    explicit Class(plat::Component* AOwner);                                   \
    bool DrawShape(plat::Canvas& canvas, const plat::Rect& deviceRect) override;

class TQzRectangleField : public TQzBaseShapeField {
    QV_SHAPE_FIELD(TQzRectangleField)
    int32_t CornerRadiusMu = 0;
    void WriteJson(plat::JsonObject& json) const override;
    void ReadJson(const plat::JsonObject& json) override;
};

class TQzEllipseField : public TQzBaseShapeField {
    QV_SHAPE_FIELD(TQzEllipseField)
};

class TQzTriangleField : public TQzBaseShapeField {
    QV_SHAPE_FIELD(TQzTriangleField)
};

class TQzPolygonField : public TQzBaseShapeField {
    QV_SHAPE_FIELD(TQzPolygonField)
    int Sides = 5;
    void WriteJson(plat::JsonObject& json) const override;
    void ReadJson(const plat::JsonObject& json) override;
};

class TQzArrowField : public TQzBaseShapeField {
    QV_SHAPE_FIELD(TQzArrowField)
    int HeadRatio = 45;
    int StemRatio = 33;
    TArrowDirection Direction = adRight;
    void WriteJson(plat::JsonObject& json) const override;
    void ReadJson(const plat::JsonObject& json) override;
};

class TQzStarField : public TQzBaseShapeField {
    QV_SHAPE_FIELD(TQzStarField)
    int Points = 5;
    int Delta() const { return FDelta; }
    // Above 100 becomes 100, 0 or below 1.
    void SetDelta(int v);
    void WriteJson(plat::JsonObject& json) const override;
    void ReadJson(const plat::JsonObject& json) override;

private:
    int FDelta = 38;
};

class TQzDividerField : public TQzBaseShapeField {
    QV_SHAPE_FIELD(TQzDividerField)
    TDividerOrientation Orientation = doHorz;
    int32_t DividerWidthMu = 0;
    // The brush colour.
    plat::Color Colour() const { return Brush().BrushColor; }
    void SetColour(plat::Color c);
    void WriteJson(plat::JsonObject& json) const override;
    void ReadJson(const plat::JsonObject& json) override;
};

class TQzLineFieldEx : public TQzBaseShapeField {
    QV_SHAPE_FIELD(TQzLineFieldEx)
    // The line's own thickness, separate from the base pen width.
    int32_t LinePenWidthMu = 0;
    TLineDiagonal Orientation = ldTopLeftBottomRight;
    void WriteJson(plat::JsonObject& json) const override;
    void ReadJson(const plat::JsonObject& json) override;
};

class TQzGridField : public TQzBaseShapeField {
    QV_SHAPE_FIELD(TQzGridField)
    int Rows = 0;
    int Columns = 0;
    void WriteJson(plat::JsonObject& json) const override;
    void ReadJson(const plat::JsonObject& json) override;
};

class TQzThunderboltField : public TQzBaseShapeField {
    QV_SHAPE_FIELD(TQzThunderboltField)
    bool ShowPointer = false;
    void WriteJson(plat::JsonObject& json) const override;
    void ReadJson(const plat::JsonObject& json) override;
};

class TQzElectricGroundField : public TQzBaseShapeField {
    QV_SHAPE_FIELD(TQzElectricGroundField)
    bool FourBars = false;
    void WriteJson(plat::JsonObject& json) const override;
    void ReadJson(const plat::JsonObject& json) override;
};

// Its text is kept in memory only (neither streamed nor in the JSON).
class TQzTextBox : public TQzBaseShapeField {
    QV_SHAPE_FIELD(TQzTextBox)
    QString Text;
};

#undef QV_SHAPE_FIELD
