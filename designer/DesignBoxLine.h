#pragma once
// Straight line across the item rectangle: along a diagonal, or through the
// centre at an angle. Own pen, end handles, hit test and rubber-band test.
#include "designer/DesignBoxItemSizable.h"

#include <optional>
#include <utility>

enum class TDesignLineOrientation { ldTopLeftBottomRight, ldTopRightBottomLeft };
QV_ENUM_NAMES(TDesignLineOrientation, "ldTopLeftBottomRight", "ldTopRightBottomLeft")
enum class TDragHandleLineEnd { dhlStart, dhlEnd };
enum class TLineEndStyle { leNone, lePointer, leArrowHead, leReverseArrow, leCircle, leFilledCircle, leAntenna, leGround };
QV_ENUM_NAMES(TLineEndStyle, "leNone", "lePointer", "leArrowHead", "leReverseArrow", "leCircle", "leFilledCircle",
              "leAntenna", "leGround")

using TLinePoints = std::pair<plat::Point, plat::Point>;

class TDesignBoxItemLine : public TDesignBoxItemSizable {
public:
    explicit TDesignBoxItemLine(TDesignBox* box);
    QString ClassName() const override { return QStringLiteral("TDesignBoxItemLine"); }
    int32_t HitPenWidthPx() const override { return fPen.Width(); }

    void Paint(plat::Canvas& canvas) override;
    void PaintSelection(plat::Canvas& canvas) override;
    void CommitSizeOffset() override;
    bool GetLockAspect() const override { return false; }
    bool PointInRgn(int32_t x, int32_t y) const override;
    bool RectsIntersect(const TRect& rect) const override;
    void SaveToJson(plat::JsonObject& json) const override;
    void LoadFromJson(const plat::JsonObject& json) override;
    void AssignTo(TDesignBoxBaseItem& dest) const override;
    void SetSelectedHandle(TDragHandlePos handle) override;
    bool SelectHandleAtPos(int32_t x, int32_t y) override;
    TDesignRotationType supportsRotation() const { return TDesignRotationType::drtFree; }

    void SetOrigins(TPoint from, TPoint to);
    TDesignLineOrientation Orientation() const { return fLineOrientation; }
    void SetOrientation(TDesignLineOrientation o);
    int32_t SelectionTolerancePx() const { return fSelectionTolerancePx; }
    int32_t Angle() const { return fAngle; }
    void SetAngle(int32_t a) { if (a != fAngle) { fAngle = a; Changed(); } }
    bool AngleActive() const { return fAngle > 0; }
    void SetAngleActive(bool on);
    // Angle of the drawn line in degrees, 0..360.
    double CurrentAngle() const;
    TDesignPen& Pen() { return fPen; }
    const TDesignPen& Pen() const { return fPen; }
    void SetPen(const TDesignPen& pen);
    bool StaticPenWidth() const { return fStaticPenWidth; }
    void SetStaticPenWidth(bool v) { if (v != fStaticPenWidth) { fStaticPenWidth = v; Changed(); } }
    // The line's thickness in millimetres; the pen shows it at the screen's
    // resolution (a width never set is the pen's).
    double PenWidthMM() const;
    void SetPenWidthMM(double mm);
    TDragHandlePos EndHandle(TDragHandleLineEnd e) const { return fLineDragHandles[size_t(e)]; }
    bool ShowPlaceholder() const { return FShowPlaceholder; }
    void SetShowPlaceholder(bool v) { FShowPlaceholder = v; }

    // End points in pixels: the diagonal of the orientation.
    TLinePoints EndPoints(const TRect& r) const;
    // End points of a line through the centre of r at degrees; none when the
    // geometry gives no two crossings with the rectangle's edges.
    static std::optional<TLinePoints> AngledEndPoints(const TRect& r, double degrees);

protected:
    void UpdateEndHandles();

    TDesignPen fPen;
    TDesignLineOrientation fLineOrientation = TDesignLineOrientation::ldTopLeftBottomRight;
    int32_t fSelectionTolerancePx = 15;
    std::array<TDragHandlePos, 2> fLineDragHandles{TDragHandlePos::dhTopLeft, TDragHandlePos::dhTopLeft};
    int32_t fUnscaledPenWidth = 2;
    bool fStaticPenWidth = false;
    int32_t fAngle = -1;
    double fPenWidthMM = -1;
    bool FShowPlaceholder = false;
    QString FPlaceHolderText;
};

class TDesignBoxItemLineEx : public TDesignBoxItemLine {
public:
    explicit TDesignBoxItemLineEx(TDesignBox* box) : TDesignBoxItemLine(box) {}
    QString ClassName() const override { return QStringLiteral("TDesignBoxItemLineEx"); }
    TLineEndStyle getLineEndStyle(TDragHandleLineEnd e) const { return fLineEndStyles[size_t(e)]; }
    void setLineEndStyle(TDragHandleLineEnd e, TLineEndStyle s) { fLineEndStyles[size_t(e)] = s; }
    void SaveToJson(plat::JsonObject& json) const override;
    void LoadFromJson(const plat::JsonObject& json) override;
    void AssignTo(TDesignBoxBaseItem& dest) const override;

private:
    std::array<TLineEndStyle, 2> fLineEndStyles{TLineEndStyle::leNone, TLineEndStyle::leNone};
};
