#pragma once
// Items with four corner grab handles (TDesignBoxItemSizable) and items with
// a pen, a brush and an angle (TDesignBoxItemFilledShape), the pen and brush
// values with their JSON form, and the geometry helpers the drawn items share.
// Every drawn item paints through plat::Canvas at the zoom of its box.
#include "designer/DesignBoxItem.h"
#include "platform/gdi/Canvas.h"

#include <QImage>

#include <array>
#include <functional>

// Outline pen of an item. Width in screen pixels at 100 %.
class TDesignPen {
public:
    TColor Color() const { return fColor; }
    int32_t Width() const { return fWidth; }
    TPenStyle Style() const { return fStyle; }
    void SetColor(TColor c) { if (c != fColor) { fColor = c; changed(); } }
    void SetWidth(int32_t w) { if (w != fWidth) { fWidth = w; changed(); } }
    void SetStyle(TPenStyle s) { if (s != fStyle) { fStyle = s; changed(); } }
    void Assign(const TDesignPen& o);
    void SaveToJson(plat::JsonObject& json) const;
    void LoadFromJson(const plat::JsonObject& json);
    plat::Pen toCanvasPen() const;
    std::function<void()> OnChange;

private:
    void changed() { if (OnChange) OnChange(); }
    TColor fColor = clBlack;
    int32_t fWidth = 1;
    TPenStyle fStyle = TPenStyle::psSolid;
};

class TDesignBrush {
public:
    TColor Color() const { return fColor; }
    TBrushStyle Style() const { return fStyle; }
    void SetColor(TColor c) { if (c != fColor) { fColor = c; changed(); } }
    void SetStyle(TBrushStyle s) { if (s != fStyle) { fStyle = s; changed(); } }
    void Assign(const TDesignBrush& o);
    void SaveToJson(plat::JsonObject& json) const;
    void LoadFromJson(const plat::JsonObject& json);
    plat::Brush toCanvasBrush() const;
    std::function<void()> OnChange;

private:
    void changed() { if (OnChange) OnChange(); }
    TColor fColor = clWhite;
    TBrushStyle fStyle = TBrushStyle::bsSolid;
};

using TDragHandleRectArray = std::array<TRect, 4>;

class TDesignBoxItemSizable : public TDesignBoxBaseItem {
public:
    explicit TDesignBoxItemSizable(TDesignBox* designBox);
    QString ClassName() const override { return QStringLiteral("TDesignBoxItemSizable"); }

    // Draws the item on the canvas at the item's zoom (the box's or its own scale).
    virtual void Paint(plat::Canvas& canvas);
    // Selection frame and grab handles; canvas pen and brush colours are kept.
    virtual void PaintSelection(plat::Canvas& canvas);
    // Paints the item into pixelRect at the given scale (draw previews, thumbnails).
    virtual void RenderTo(plat::Canvas& canvas, const TRect& pixelRect, double scale);

    void AssignTo(TDesignBoxBaseItem& dest) const override;
    TRect RectPixels() const override;
    TRect BoundsRectMuSized() const;
    bool SelectHandleAtPos(int32_t x, int32_t y) override;
    void SetSizeOffset(TPoint offset, TDragHandlePos handle) override;
    void CommitSizeOffset() override;
    virtual void SetSelectedHandle(TDragHandlePos handle) { fSelectedHandle = handle; }
    TDragHandlePos SelectedHandle() const { return fSelectedHandle; }
    const TDragHandleRectArray& DragHandles() const { return fDragHandles; }
    void SetCoords(float leftMM, float topMM, float rightMM, float bottomMM);

    // Handle rectangles around the corners of r, half size a.
    static TDragHandleRectArray ComputeHandles(const TRect& r, int32_t a);
    int32_t HandleHalfSize() const;

    // The position or size label shown beside a selected item while the
    // surface drags or sizes it (when the box shows live properties).
    void DrawLiveProperties(plat::Canvas& canvas);

protected:
    // Base part of every paint: saved selection colours and the live-property label.
    void PaintBase(plat::Canvas& canvas);
    // The plain selection frame of the base item.
    void PaintSelectionFrame(plat::Canvas& canvas);
    void DrawGrabHandle(plat::Canvas& canvas, TDragHandlePos handle, const TRect& rect);
    TColor selectionColor() const;
    // Placeholder picture of a kind (0 landscape, 1 shapes, 2 two-dimensional
    // code) under a padlock in fillColour with the caption on it; showPanel
    // puts a white panel behind kinds 0 and 1. The caption colour is unused.
    void DrawPlaceholder(plat::Canvas& canvas, const TRect& rect, int kind, const QString& caption,
                         TColor captionColour, TColor fillColour, bool showPanel);

    TDragHandleRectArray fDragHandles{};
    TDragHandlePos fSelectedHandle = TDragHandlePos::dhBottomRight;
};

class TDesignBoxItemFilledShape : public TDesignBoxItemSizable {
public:
    explicit TDesignBoxItemFilledShape(TDesignBox* designBox);
    QString ClassName() const override { return QStringLiteral("TDesignBoxItemFilledShape"); }
    bool IsFilledShape() const override { return true; }
    int32_t HitPenWidthPx() const override { return FPen.Width(); }

    void AssignTo(TDesignBoxBaseItem& dest) const override;
    void Paint(plat::Canvas& canvas) override;
    TRect RectPixels() const override;
    void SaveToJson(plat::JsonObject& json) const override;
    void LoadFromJson(const plat::JsonObject& json) override;
    void RenderTo(plat::Canvas& canvas, const TRect& pixelRect, double scale) override;

    TDesignPen& Pen() { return FPen; }
    const TDesignPen& Pen() const { return FPen; }
    void SetPen(const TDesignPen& pen);
    TDesignBrush& Brush() { return FBrush; }
    const TDesignBrush& Brush() const { return FBrush; }
    virtual void SetBrush(const TDesignBrush& brush) { FBrush.Assign(brush); }
    int32_t Angle() const { return fAngle; }
    virtual void SetAngle(int32_t degrees);
    virtual TDesignRotationType supportsRotation() const { return TDesignRotationType::drtFree; }
    int32_t UnscaledPenWidth() const { return fUnscaledPenWidth; }
    bool StaticPenWidth() const { return fStaticPenWidth; }
    void SetStaticPenWidth(bool v) { if (v != fStaticPenWidth) { fStaticPenWidth = v; Changed(); } }
    bool ConstrainRotation() const { return fconstrainRotation; }
    void SetConstrainRotation(bool v) { fconstrainRotation = v; }
    TColor SavedBrushColor() const { return fSavedBrushColor; }
    void SetSavedBrushColor(TColor c) { fSavedBrushColor = c; }
    const QString& PlaceHolderText() const { return fPlaceHolderText; }
    void SetPlaceHolderText(const QString& t) { fPlaceHolderText = t; }
    TColor PlaceHolderTextColor() const { return fPlaceHolderTextColor; }
    void SetPlaceHolderTextColor(TColor c) { fPlaceHolderTextColor = c; }
    TColor PlaceHolderTextBGColor() const { return fPlaceHolderTextBGColor; }
    void SetPlaceHolderTextBGColor(TColor c) { fPlaceHolderTextBGColor = c; }
    bool ShowPlaceholder() const { return fShowPlaceholder; }
    void SetShowPlaceholder(bool v) { if (v != fShowPlaceholder) { fShowPlaceholder = v; Changed(); } }

protected:
    // Canvas pen and brush from the item, pen width scaled by the zoom.
    void PrepareCanvas(plat::Canvas& canvas);

    TDesignPen FPen;
    TDesignBrush FBrush;
    int32_t fUnscaledPenWidth = 2;
    bool fStaticPenWidth = false;
    int32_t fAngle = 0;
    bool fconstrainRotation = false;
    TColor fSavedBrushColor = 0;
    QString fPlaceHolderText;
    TColor fPlaceHolderTextColor = 0;
    TColor fPlaceHolderTextBGColor = 0;
    bool fShowPlaceholder = false;

private:
    void styleChanged();
};

// Geometry shared by the drawn items.
TPoint RotatePointByAngle(TPoint centre, TPoint point, double radians);
TPoint ClampPointToRect(TPoint point, const TRect& rect);
// Turns an image clockwise by degrees onto a background of the given colour.
void RotateBitmap(QImage& image, double degrees, TColor background);
// Half-to-even rounding used by the drawing geometry.
int32_t RoundEven(double v);
plat::Rect toPlatRect(const TRect& r);
