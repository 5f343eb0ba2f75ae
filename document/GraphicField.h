#pragma once
// The field kinds of the first job-file format besides texts: the picture
// field, the legacy rectangle/ellipse and the legacy line. They keep their
// own published properties; the shape and the line draw directly on the
// print canvas, the picture through the field painter.
#include "document/Fieldobj.h"
#include "platform/gdi/Canvas.h"

class TQzGraphicField : public TQzBaseField {
    PLAT_CLASS(TQzGraphicField, TQzBaseField)
public:
    explicit TQzGraphicField(plat::Component* AOwner);

    int32_t Scale() const { return FScale; }
    void SetScale(int32_t v);
    bool Center = false;
    bool Stretch() const { return FStretch; }
    void SetStretch(bool v);
    bool Border = false;
    bool LockAspect() const { return FLockAspect; }
    void SetLockAspect(bool v) { FLockAspect = v; }

    // The picture for the current print record: the counter's wheel text,
    // else CounterName itself (a pool name or a "file:" path).
    QString PictureName() const;

    void WriteJson(plat::JsonObject& json) const override;
    void ReadJson(const plat::JsonObject& json) override;
    // 0 without a picture name, else 1 (also when the picture cannot load).
    int Print() override;
    int RenderDesign();
    void GetProperties(QStringList& AStringList) const override;
    bool SetProperty(const QString& AString) override;
    void Dump(const QString& caption, bool bPerform) override;

protected:
    void assignTo(plat::Persistent& Dest) const override;

private:
    int32_t FScale = 100;
    bool FStretch = true;
    bool FLockAspect = true;
};

// Both flags: rounded rectangle; one: rectangle or ellipse; none: nothing.
class TQzShapeField : public TQzBaseField {
    PLAT_CLASS(TQzShapeField, TQzBaseField)
public:
    explicit TQzShapeField(plat::Component* AOwner);

    bool ShapeRectAngle() const { return FShapeRectAngle; }
    void SetShapeRectAngle(bool v);
    bool ShapeElipse() const { return FShapeElipse; }
    void SetShapeElipse(bool v);
    int32_t muShapeLineWidth() const { return FmuShapeLineWidth; }
    void SetmuShapeLineWidth(int32_t v);
    plat::Color ShapeColor() const { return FShapeColor; }
    void SetShapeColor(plat::Color v);

    // Corner ellipse of the rounded rectangle in device pixels.
    plat::Size CornerSize() const;

    int Print() override;
    void GetProperties(QStringList& AStringList) const override;
    bool SetProperty(const QString& AString) override;
    void Dump(const QString& caption, bool bPerform) override;

protected:
    void assignTo(plat::Persistent& Dest) const override;

private:
    bool FShapeRectAngle = true;
    bool FShapeElipse = true;
    int32_t FmuShapeLineWidth = 30;
    plat::Color FShapeColor = plat::clBlack;
};

// A line through the centre of the field's rectangle; its length and the
// rotation give the end points.
class TQzLineField : public TQzBaseField {
    PLAT_CLASS(TQzLineField, TQzBaseField)
public:
    explicit TQzLineField(plat::Component* AOwner);

    int32_t muLineWidth() const { return FmuLineWidth; }
    void SetmuLineWidth(int32_t v);
    int32_t muLineLength() const { return FmuLineLength; }
    void SetmuLineLength(int32_t v);
    plat::Color LineColor() const { return FLineColor; }
    void SetLineColor(plat::Color v);
    bool LineClipped() const { return FLineClipped; }
    void SetLineClipped(bool v);
    plat::PenStyle Style() const { return FStyle; }
    void SetStyle(plat::PenStyle v);

    // The rectangle from the centre, length and rotation (no marking).
    void RederiveRect();
    // End points on the device for the current print record.
    void DeviceEnds(plat::Point& P, plat::Point& Q) const;
    // The print record hides this line on the current page.
    bool Hidden() const;

    int Print() override;
    // Re-derives the rectangle first.
    void GetProperties(QStringList& AStringList) const override;
    bool SetProperty(const QString& AString) override;
    void Dump(const QString& caption, bool bPerform) override;

protected:
    void assignTo(plat::Persistent& Dest) const override;

private:
    int32_t FmuLineWidth = 300;
    int32_t FmuLineLength = 10000;
    plat::Color FLineColor = plat::clBlack;
    bool FLineClipped = true;
    plat::PenStyle FStyle = plat::psSolid;
};
