#pragma once
// Root of every object that stands on a design canvas: geometry in Mu
// (1/1000 mm), selection, options, a process-wide identifier, the pending
// drag and resize offsets of a mouse gesture, constraints, custom
// properties and the item's JSON form.
#include "designer/DesignBoxOptions.h"
#include "designer/DesignBoxProperties.h"
#include "designer/DesignBoxTypes.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace plat {
class JsonObject;
}
class TDesignBox;
class TDesignBoxBaseItem;

// Capability queries answered by derived items (pen, brush, font, sizing,
// picture). The base answers no to each; interfaces never own the item.
class IPenObject;
class IBrushObject;
class IFontObject;
class ISizableObject;
class IGraphicObject;

// Published position and size limits, kept in step with the item's
// constraint rectangle and mode; -1 stands for no limit.
class TDesignBoxItemConstraints {
public:
    explicit TDesignBoxItemConstraints(TDesignBoxBaseItem* parent) : fParent(parent) {}

    int32_t MinLeftMu() const { return fMinPosMu.x; }
    int32_t MinTopMu() const { return fMinPosMu.y; }
    int32_t MaxLeftMu() const { return fMaxPosMu.x; }
    int32_t MaxTopMu() const { return fMaxPosMu.y; }
    int32_t MinWidthMu() const { return fMinSizeMu.cx; }
    int32_t MinHeightMu() const { return fMinSizeMu.cy; }
    int32_t MaxWidthMu() const { return fMaxSizeMu.cx; }
    int32_t MaxHeightMu() const { return fMaxSizeMu.cy; }

    void Assign(const TDesignBoxItemConstraints& source);
    void AssignTo(TDesignBoxItemConstraints& dest) const;
    void Reset();
    void Recalculate(const TRectF& rect, TConstraintMode mode);
    TDesignBoxBaseItem* Parent() const { return fParent; }

private:
    TPoint fMinPosMu;
    TSize fMinSizeMu;
    TPoint fMaxPosMu;
    TSize fMaxSizeMu;
    TDesignBoxBaseItem* fParent;
};

class TDesignBoxBaseItem {
public:
    explicit TDesignBoxBaseItem(TDesignBox* designBox);
    virtual ~TDesignBoxBaseItem();
    TDesignBoxBaseItem(const TDesignBoxBaseItem&) = delete;
    TDesignBoxBaseItem& operator=(const TDesignBoxBaseItem&) = delete;

    // Registered class name, written as "obj".
    virtual QString ClassName() const { return QStringLiteral("TDesignBoxBaseItem"); }

    // Capability queries (no reference counting: the item stays owned by its list).
    virtual IPenObject* AsPenObject() { return nullptr; }
    virtual IBrushObject* AsBrushObject() { return nullptr; }
    virtual IFontObject* AsFontObject() { return nullptr; }
    virtual ISizableObject* AsSizableObject() { return nullptr; }
    virtual IGraphicObject* AsGraphicObject() { return nullptr; }
    // Pen width in pixels of items with a pen (hit tests, selection frames,
    // page margins); 0 without a pen.
    virtual int32_t HitPenWidthPx() const { return 0; }
    // Filled shapes keep half their pen inside the page when aligned to it.
    virtual bool IsFilledShape() const { return false; }
    // Hit test of a sizable item's grab handle (records the handle); false in the base.
    virtual bool SelectHandleAtPos(int32_t, int32_t) { return false; }

    // Copying: derived classes copy their own fields, then call the base.
    virtual void AssignTo(TDesignBoxBaseItem& dest) const;
    void Assign(const TDesignBoxBaseItem& source) { source.AssignTo(*this); }

    virtual void Changed();
    virtual void SetLeftMM(double mm);
    virtual void SetTopMM(double mm);
    virtual void SetWidthMM(double mm);
    virtual void SetHeightMM(double mm);
    virtual void SetOptions(TItemOptions options);
    virtual void SetSelected(bool flag);
    virtual TPoint GetSelectionRectPaddingPx() const { return {}; }
    virtual bool CommitDrawOffset();
    virtual void CommitSizeOffset() {}
    virtual void SetDrawDirection(TDesignDirection horizontal, TDesignDirection vertical);
    virtual bool GetLockAspect() const { return fLockAspect; }
    virtual void BoundsChanged();
    virtual void SetLockAspect(bool flag);
    virtual void SetSizeOffset(TPoint offset, TDragHandlePos handle);
    virtual TRectF GetBoundsRectF() const { return BoundsRectMM(); }
    virtual bool PointInRgn(int32_t x, int32_t y) const;
    virtual bool RectsIntersect(const TRect& rect) const;
    virtual TRect RectPixels() const;
    virtual void SaveToJson(plat::JsonObject& json) const;
    virtual void LoadFromJson(const plat::JsonObject& json);
    virtual QString ItemName() const;
    virtual void SnapshotSize();
    virtual void SetSize(double widthMM, double heightMM);

    // Identity.
    int64_t ItemID() const { return fItemID; }
    // Renumbers the item from the caller's counter, which is then incremented.
    void SetID(int32_t& itemID);
    // The next identifier the process-wide counter will give (for tests and tools).
    static int64_t PeekNextItemID();

    TDesignBox* DesignBoxParent() const { return FDesignBox; }
    // Used by the box when it takes over the items of a freshly loaded document.
    void SetDesignBoxParent(TDesignBox* box);
    bool Selected() const { return FSelected; }
    bool Visible() const { return fVisible; }
    void SetVisible(bool flag);
    TItemOptions Options() const { return fOptions; }
    bool HasOption(TItemOption o) const { return fOptions.Contains(o); }
    intptr_t Tag() const { return fTag; }
    void SetTag(intptr_t tag) { fTag = tag; }
    bool LockAspect() const { return GetLockAspect(); }
    void SetTempKeepAspect(bool v) { fTempKeepAspect = v; }
    bool TempKeepAspect() const { return fTempKeepAspect; }
    TDesignEdges SelectionEdges() const { return fSelectionEdges; }
    void SetSelectionEdges(TDesignEdges e) { fSelectionEdges = e; }
    TDesignEdges DrawEdges() const { return fDrawEdges; }
    void SetDrawEdges(TDesignEdges e) { fDrawEdges = e; }
    TDesignDirection HDrawDirection() const { return fHDrawDirection; }
    TDesignDirection VDrawDirection() const { return fVDrawDirection; }
    TColor SavedSelectionColor() const { return fSavedSelectionColor; }
    TColor SavedSelectionInactiveColor() const { return fSavedSelectionInactiveColor; }
    // Applies saved selection colours (the first step of every paint).
    void ApplySavedSelectionColors();

    TDesignSelectionStyle& SelectionStyle() { return FSelectionStyle; }
    const TDesignSelectionStyle& SelectionStyle() const { return FSelectionStyle; }
    void SetSelectionStyle(const TDesignSelectionStyle& style);
    TDesignBoxCustomProperties& CustomProperties() { return FCustomProperties; }
    const TDesignBoxCustomProperties& CustomProperties() const { return FCustomProperties; }
    TDesignBoxItemConstraints& Constraints() { return *FConstraints; }
    void SetConstraints(const TDesignBoxItemConstraints& c) { FConstraints->Assign(c); }
    TRectF ConstraintRect() const { return FConstraintRect; }
    void SetConstraintRect(const TRectF& rect);
    TConstraintMode ConstraintMode() const { return FConstraintMode; }
    void SetConstraintMode(TConstraintMode mode);

    // Update brackets of the item.
    void BeginUpdate() { ++fUpdateCount; }
    void EndUpdate() { if (fUpdateCount > 0) --fUpdateCount; }
    bool isUpdating() const { return fUpdateCount > 0; }
    void BeginStyleUpdate() { ++fStyleUpdateCount; }
    void EndStyleUpdate() { if (fStyleUpdateCount > 0) --fStyleUpdateCount; }
    bool isUpdatingStyle() const { return fStyleUpdateCount > 0; }

    // Geometry.
    double LeftMM() const { return FPosition.x / 1000.0; }
    double TopMM() const { return FPosition.y / 1000.0; }
    double WidthMM() const { return FWidth / 1000.0; }
    double HeightMM() const { return FHeight / 1000.0; }
    double RightMM() const { return (double(FPosition.x) + FWidth) / 1000.0; }
    double BottomMM() const { return (double(FPosition.y) + FHeight) / 1000.0; }
    int32_t WidthMu() const { return FWidth; }
    int32_t HeightMu() const { return FHeight; }
    TPoint muPos() const { return FPosition; }
    TSize muSize() const { return {FWidth, FHeight}; }
    TPoint muCentre() const { return {FPosition.x + FWidth / 2, FPosition.y + FHeight / 2}; }
    void SetPos(double leftMM, double topMM);
    // Raw Mu geometry without any notification (loaders, renderers, derived items).
    void SetMuBounds(int32_t left, int32_t top, int32_t width, int32_t height);
    TRect BoundsRectMu() const;
    TRectF BoundsRectMM() const;
    TRectF OffsetBoundsRectMM() const;
    TPointF CenterPtMm() const;
    void SetCenterPtMm(TPointF centre);
    TPoint DrawOffset() const { return FDrawOffset; }
    void SetDrawOffset(TPoint p) { FDrawOffset = p; }
    TPoint SizeOffset() const { return FSizeOffset; }
    void SetSizeOffsetRaw(TPoint p) { FSizeOffset = p; }
    TPoint DrawOffsetMu() const;
    TPoint SizeOffsetMu() const;
    TSize OriginalSize() const { return fOriginalSize; }
    void SetOriginalSize(TSize s) { fOriginalSize = s; }
    double originalAspectRatio() const;
    double GetScale() const;
    double Scale() const { return GetScale(); }
    void SetMyScale(double s) { fMyScale = s; }

    TRect UnadjustedRectPixels() const;
    TRect UnscaledRectPixels() const;
    // The item's pixel rectangle grown by half the pen width for pens over 1 pixel.
    TRect HitRectPixels() const;

    bool IntersectsWith(const TDesignBoxBaseItem* item, double mmOffsetX, double mmOffsetY) const;
    bool Overlaps(const TDesignBoxBaseItem* item, int32_t grainMu) const;
    bool Contains(const TDesignBoxBaseItem* item) const;
    bool AlignsWithEdge(int32_t edge, int32_t value, int32_t tolerance) const;

    void moveBy(int32_t xMM, int32_t yMM);
    void sizeBy(int32_t xMM, int32_t yMM);
    void ClampDragOffset(TPoint offset);
    void SnapToGrid();
    void ConstrainWithinContainer(const TDesignBoxBaseItem* container, int32_t offsetLeftMu,
                                  int32_t offsetTopMu, bool enforceSize);

    plat::JsonObject asJsonObject() const;
    QString toJson() const;
    QString RectText() const;

protected:
    TDesignBox* FDesignBox;
    TPoint FPosition;
    int32_t FWidth = 0;
    int32_t FHeight = 0;
    bool FSelected = false;
    TDesignSelectionStyle FSelectionStyle;
    TPoint FDrawOffset;
    TItemOptions fOptions = AllItemOptions;
    bool fVisible = true;
    intptr_t fTag = 0;
    TDesignEdges fSelectionEdges = AllDesignEdges;
    TSize fOriginalSize;
    bool fTempKeepAspect = false;
    bool fLockAspect = false;
    int64_t fItemID = 0;
    TDesignDirection fHDrawDirection = TDesignDirection::adRight;
    TDesignDirection fVDrawDirection = TDesignDirection::adDown;
    TColor fSavedSelectionColor = clNone;
    TColor fSavedSelectionInactiveColor = clNone;
    int32_t fUpdateCount = 0;
    int32_t fStyleUpdateCount = 0;
    TDesignEdges fDrawEdges;
    TConstraintMode FConstraintMode = TConstraintMode::cmNone;
    TRectF FConstraintRect;
    TDesignBoxCustomProperties FCustomProperties;
    std::unique_ptr<TDesignBoxItemConstraints> FConstraints;
    double fMyScale = 1.0;
    TPoint FSizeOffset;

private:
    void constraintPixels(TRect& a, TRect& c) const;
};

// An item whose class is not registered: it keeps the whole stored object
// and writes it back as it was read, with the geometry of the item.
class TDesignBoxUnknownItem : public TDesignBoxBaseItem {
public:
    explicit TDesignBoxUnknownItem(TDesignBox* designBox);
    ~TDesignBoxUnknownItem() override;
    QString ClassName() const override { return QStringLiteral("TDesignBoxUnknownItem"); }
    // The class name the stored object carried.
    QString StoredClassName() const;
    void AssignTo(TDesignBoxBaseItem& dest) const override;
    void SaveToJson(plat::JsonObject& json) const override;
    void LoadFromJson(const plat::JsonObject& json) override;

private:
    std::unique_ptr<plat::JsonObject> fRaw;
};
