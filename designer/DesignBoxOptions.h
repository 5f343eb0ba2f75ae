#pragma once
// Option objects of a design canvas: grid, rulers, mouse interaction,
// selection style, guides, alignment guides, background, page options,
// defaults for new items and the work area. Each writes and reads its own
// keys of the design document; the drawn ones ask their box to redraw.
#include "designer/DesignBoxTypes.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace plat {
class JsonObject;
class Canvas;
}
class TDesignBox;

// Font of rulers and text items, with its JSON form ("font" object and
// "fitSize"). Every change of face, size, colour or style calls OnChange;
// copies take the values only, never the owner's OnChange or update depth.
class TDesignFont {
public:
    TDesignFont() = default;
    TDesignFont(const TDesignFont& o)
        : fName(o.fName), fSize(o.fSize), fColor(o.fColor), fStyle(o.fStyle), fFitSize(o.fFitSize)
    {
    }
    // Takes the other font's values and notifies once when any changed.
    TDesignFont& operator=(const TDesignFont& o)
    {
        Assign(o);
        return *this;
    }

    const QString& Name() const { return fName; }
    void SetName(const QString& v) { if (v != fName) { fName = v; changed(); } }
    int32_t Size() const { return fSize; } // points
    void SetSize(int32_t points) { if (points != fSize) { fSize = points; changed(); } }
    // Character height in screen pixels, negative as the platform's fonts give it.
    int32_t Height() const;
    TColor Color() const { return fColor; }
    void SetColor(TColor v) { if (v != fColor) { fColor = v; changed(); } }
    TFontStyles Style() const { return fStyle; }
    void SetStyle(TFontStyles v) { if (v != fStyle) { fStyle = v; changed(); } }
    // The last size the fit search found; not a visible change of the font.
    int32_t FitSize() const { return fFitSize; }
    void SetFitSize(int32_t v) { fFitSize = v; }

    // Raised while the font's own bookkeeping changes it; the owner's change
    // handler ignores those changes. Setting true adds a level, false removes one.
    bool updatingFont() const { return fUpdateCount > 0; }
    void SetUpdatingFont(bool on)
    {
        if (on) ++fUpdateCount;
        else if (fUpdateCount > 0) --fUpdateCount;
    }

    void Assign(const TDesignFont& other);
    // Largest point size (2..999) at which text fits muWidth x muHeight on the
    // canvas (whose font carries face and style): the fit size takes it, the
    // canvas font takes it times scale. An empty text or rectangle changes nothing.
    void sizeToRect(const QString& text, plat::Canvas& canvas, double scale, int32_t muWidth, int32_t muHeight);
    void SaveToJson(plat::JsonObject& json) const;
    // Reads face, size, colour and style, then notifies once when any changed.
    void LoadFromJson(const plat::JsonObject& json);
    friend bool operator==(const TDesignFont& a, const TDesignFont& b)
    {
        return a.fName == b.fName && a.fSize == b.fSize && a.fColor == b.fColor && a.fStyle == b.fStyle &&
               a.fFitSize == b.fFitSize;
    }

    std::function<void()> OnChange;

private:
    void changed() { if (OnChange) OnChange(); }

    QString fName = QStringLiteral("Arial");
    int32_t fSize = 12;
    TColor fColor = clBlack;
    TFontStyles fStyle;
    int32_t fFitSize = 12;
    int32_t fUpdateCount = 0;
};

class TDesignBoxGridOptions {
public:
    explicit TDesignBoxGridOptions(TDesignBox* box) : FDesignBox(box) {}

    // Grid pitches below this are taken as this on load, so no division is by zero.
    static constexpr double MinSizeMm = 0.1;
    static constexpr double MaxSizeMm = 1000.0;

    bool Visible() const;
    void SetVisible(bool v);
    double SizeMm() const { return FSizemm; }
    void SetSizeMm(double v);
    TColor Color() const { return FColor; }
    void SetColor(TColor v);
    bool SnapToGrid() const { return FSnapToGrid; }
    void SetSnapToGrid(bool v) { FSnapToGrid = v; }
    TDesignBoxGridStyle Style() const { return fStyle; }
    void SetStyle(TDesignBoxGridStyle v);
    TPenStyle LineStyle() const { return fLineStyle; }
    void SetLineStyle(TPenStyle v);
    double OffsetLeftMM() const { return fOffsets[0]; }
    double OffsetTopMM() const { return fOffsets[1]; }
    double OffsetRightMM() const { return fOffsets[2]; }
    double OffsetBottomMM() const { return fOffsets[3]; }
    void SetOffsetLeftMM(double v) { setOffset(0, v); }
    void SetOffsetTopMM(double v) { setOffset(1, v); }
    void SetOffsetRightMM(double v) { setOffset(2, v); }
    void SetOffsetBottomMM(double v) { setOffset(3, v); }
    bool OnTop() const { return fOnTop; }
    void SetOnTop(bool v);
    void ResetMargins();
    void Assign(const TDesignBoxGridOptions& source);
    // Every value, without redrawing and keeping the owning box.
    void CopyValues(const TDesignBoxGridOptions& s)
    {
        TDesignBox* box = FDesignBox;
        *this = s;
        FDesignBox = box;
    }

    void SaveToJson(plat::JsonObject& json) const;
    void LoadFromJson(const plat::JsonObject& json);

private:
    void setOffset(int i, double v);
    void redraw();

    TDesignBox* FDesignBox;
    bool FVisible = false;
    double FSizemm = 5.0;
    TColor FColor = 0x00F7E1CE;
    bool FSnapToGrid = false;
    TDesignBoxGridStyle fStyle = TDesignBoxGridStyle::dbgsBoth;
    TPenStyle fLineStyle = TPenStyle::psSolid;
    double fOffsets[4] = {0, 0, 0, 0};
    bool fOnTop = false;
};

class TDesignBoxRulerOptions {
public:
    explicit TDesignBoxRulerOptions(TDesignBox* box);

    TColor ForegroundColor() const { return fForegroundColor; }
    void SetForegroundColor(TColor v);
    TColor BackgroundColor() const { return fBackgroundColor; }
    void SetBackgroundColor(TColor v);
    bool Visible() const { return fVisible; }
    void SetVisible(bool v);
    int32_t HeightPx() const { return fRulerHeightPx; }
    int32_t WidthPx() const { return fRulerWidthPx; }
    void SetRulerSizePx(int32_t widthPx, int32_t heightPx) // laid out by the box
    {
        fRulerWidthPx = widthPx;
        fRulerHeightPx = heightPx;
    }
    bool ShowUnits() const { return fShowUnits; }
    void SetShowUnits(bool v);
    const QString& Units() const { return fUnits; }
    void SetUnits(const QString& v);
    TDesignMeasurementSystem MeasurementSystem() const { return fMeasurementSystem; }
    void SetMeasurementSystem(TDesignMeasurementSystem v);
    const TDesignFont& Font() const { return fFont; }
    void SetFont(const TDesignFont& f);
    TPoint RulerOffset() const { return fOffset; }
    void SetRulerOffset(TPoint p) { fOffset = p; }
    void Assign(const TDesignBoxRulerOptions& source);
    void CopyValues(const TDesignBoxRulerOptions& s)
    {
        TDesignBox* box = fDesignBox;
        *this = s;
        fDesignBox = box;
    }

    void SaveToJson(plat::JsonObject& json) const;
    void LoadFromJson(const plat::JsonObject& json);

private:
    void invalidate();

    TDesignBox* fDesignBox;
    TColor fForegroundColor = clBlack;
    TColor fBackgroundColor = clWhite;
    bool fVisible = true;
    int32_t fRulerHeightPx = 0;
    int32_t fRulerWidthPx = 0;
    bool fShowUnits = false;
    QString fUnits = QStringLiteral("mm");
    TDesignMeasurementSystem fMeasurementSystem = TDesignMeasurementSystem::dbMetric;
    TDesignFont fFont;
    TPoint fOffset;
};

class TDesignBoxMouseInteractionOptions {
public:
    bool DragSelect = true;
    bool ShowLiveProps = false;
    TColor LivePropColor = 0x008FBC8F;
    TColor LivePropTextColor = clWhite;
    bool DrawFromCentre = false;

    void Assign(const TDesignBoxMouseInteractionOptions& s) { *this = s; }
    void SaveToJson(plat::JsonObject& json) const;
    void LoadFromJson(const plat::JsonObject& json);
};

class TDesignSelectionStyle {
public:
    TColor Color() const { return fColor; }
    void SetColor(TColor v);
    TColor InactiveColor = clBlack;
    int32_t PenWidth() const { return fPenWidth; }
    void SetPenWidth(int32_t v);
    TDesignSelectionGrabHandleStyle GrabHandleCanSize() const { return fGrabHandleCanSize; }
    void SetGrabHandleCanSize(TDesignSelectionGrabHandleStyle v);
    TDesignSelectionGrabHandleStyle GrabHandleNoSize() const { return fGrabHandleNoSize; }
    void SetGrabHandleNoSize(TDesignSelectionGrabHandleStyle v);
    // Raised by the setters when a value changes (the box redraws the selection).
    std::function<void(TDesignSelectionStyle*)> fInternalOnChange;

    // Copies the five values without a notification.
    void AssignTo(TDesignSelectionStyle& dest) const;
    void Assign(const TDesignSelectionStyle& source) { source.AssignTo(*this); }
    bool SameValues(const TDesignSelectionStyle& other) const;

    void SaveToJson(plat::JsonObject& json) const;
    void LoadFromJson(const plat::JsonObject& json);

    static constexpr int32_t MaxPenWidth = 100;

private:
    void changed();

    TColor fColor = clHotLight;
    int32_t fPenWidth = 1;
    TDesignSelectionGrabHandleStyle fGrabHandleCanSize = TDesignSelectionGrabHandleStyle::ghsSquare;
    TDesignSelectionGrabHandleStyle fGrabHandleNoSize = TDesignSelectionGrabHandleStyle::ghsNone;
};

class TDesignBoxGuide {
public:
    double PositionMM() const { return fPositionMu / 1000.0; }
    void SetPositionMM(double mm);
    int32_t PositionMu() const { return fPositionMu; }
    void SetPositionMu(int32_t mu) { fPositionMu = mu; }
    TDesignOrientation Orientation = TDesignOrientation::doHorz;
    TColor LineColour = clBlack;
    int32_t LineWidthPX = 0;
    TPenStyle LineStyle = TPenStyle::psSolid;

    int32_t PositionPx() const;
    // Signed distance in mm (times the view scale) to the nearer edge of a pixel rectangle.
    double getProximityTo(const TRect& pixelRect, double viewScale) const;

    void SaveToJson(plat::JsonObject& json) const;
    void LoadFromJson(const plat::JsonObject& json);

private:
    int32_t fPositionMu = 0;
};

class TDesignBoxGuides {
public:
    explicit TDesignBoxGuides(TDesignBox* box) : fDesignBox(box) {}

    bool Visible() const { return fVisible; }
    void SetVisible(bool v);
    bool OnTop() const { return fOnTop; }
    void SetOnTop(bool v);
    bool SnapToGuides() const { return fSnapToGuides; }
    void SetSnapToGuides(bool v) { fSnapToGuides = v; }
    double SnapProximityMM() const { return fSnapProximityMu / 1000.0; }
    void SetSnapProximityMM(double mm);

    TDesignBoxGuide* Add(std::unique_ptr<TDesignBoxGuide> guide);
    TDesignBoxGuide* AddGuide(TDesignOrientation orientation, double positionMM, TPenStyle style,
                              TColor colour, int32_t widthPx);
    void Remove(TDesignBoxGuide* guide);
    void Clear() { fList.clear(); }
    int32_t Count() const { return int32_t(fList.size()); }
    // Throws plat::Exception for an index outside 0..Count - 1.
    TDesignBoxGuide* Items(int32_t index) const;
    // Flags and snap distance, not the guide lines.
    void AssignTo(TDesignBoxGuides& dest) const;
    void Assign(const TDesignBoxGuides& source) { source.AssignTo(*this); }
    // Flags, snap distance and copies of the guide lines.
    void CopyValues(const TDesignBoxGuides& s)
    {
        s.AssignTo(*this);
        fList.clear();
        for (const auto& g : s.fList)
            fList.push_back(std::make_unique<TDesignBoxGuide>(*g));
    }

    void SaveToJson(plat::JsonObject& json) const;
    void LoadFromJson(const plat::JsonObject& json);

private:
    void redraw();

    TDesignBox* fDesignBox;
    std::vector<std::unique_ptr<TDesignBoxGuide>> fList;
    bool fVisible = true;
    bool fOnTop = false;
    bool fSnapToGuides = true;
    int32_t fSnapProximityMu = 2500;
};

class TDesignBoxAlignGuideOptions {
public:
    bool Active = true;
    TColor Colour = 0x008B3D48;
    TPenStyle Style = TPenStyle::psDash;
    int32_t WidthPx = 1;
    int32_t ThresholdMu = 250;
    bool Permalign = false;

    void Assign(const TDesignBoxAlignGuideOptions& s) { *this = s; }
    void SaveToJson(plat::JsonObject& json) const;
    void LoadFromJson(const plat::JsonObject& json);
};

class TDesignBoxBackgroundOptions {
public:
    explicit TDesignBoxBackgroundOptions(TDesignBox* box) : FDesignBox(box) {}

    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& name);
    TDesignBoxBackgroundPosition Position() const { return FPosition; }
    void SetPosition(TDesignBoxBackgroundPosition p);
    double LeftMM() const { return fPosMu.x / 1000.0; }
    double TopMM() const { return fPosMu.y / 1000.0; }
    double WidthMM() const { return fSizeMu.cx / 1000.0; }
    double HeightMM() const { return fSizeMu.cy / 1000.0; }
    void SetLeftMM(double mm);
    void SetTopMM(double mm);
    void SetWidthMM(double mm);
    void SetHeightMM(double mm);
    TDesignGradient Gradient() const { return fGradient; }
    void SetGradient(TDesignGradient g);
    TColor BackgroundColorTo() const { return fBackgroundColorTo; }
    void SetBackgroundColorTo(TColor c);
    void Clear();
    void AssignTo(TDesignBoxBackgroundOptions& dest) const;
    void Assign(const TDesignBoxBackgroundOptions& source) { source.AssignTo(*this); }
    void CopyValues(const TDesignBoxBackgroundOptions& s)
    {
        TDesignBox* box = FDesignBox;
        *this = s;
        FDesignBox = box;
    }

    void SaveToJson(plat::JsonObject& json) const;
    void LoadFromJson(const plat::JsonObject& json);

private:
    void pushGeometry();

    TDesignBox* FDesignBox;
    QString FFileName;
    TDesignBoxBackgroundPosition FPosition = TDesignBoxBackgroundPosition::bgStretch;
    TPoint fPosMu;
    TSize fSizeMu;
    TDesignGradient fGradient = TDesignGradient::dgNone;
    TColor fBackgroundColorTo = clNone;
};

class TDesignBoxPageOptions {
public:
    bool StretchWidth = false;
    bool StretchHeight = false;
    bool KeepOriginalSize = false;

    void Assign(const TDesignBoxPageOptions& s) { *this = s; }
    void SaveToJson(plat::JsonObject& json) const;
    void LoadFromJson(const plat::JsonObject& json);
};

class TDesignBoxDefaults {
public:
    int32_t RectRadiusMu = 0;
    TDesignTextAutoSize TextAutoSize = TDesignTextAutoSize::tasFont;
    TBrushStyle TextBrushStyle = TBrushStyle::bsClear;
    TPenStyle TextPenStyle = TPenStyle::psClear;
    TAlignment TextAlignment = TAlignment::taCenter;
    TTextLayout TextLayout = TTextLayout::tlCenter;
    int32_t PolygonSides = 5;
    QString PasteTextClass = QStringLiteral("TDesignBoxItemText");
    QString PasteTextBoxClass = QStringLiteral("TDesignBoxItemTextBox");
    QString PasteBitmapClass = QStringLiteral("TDesignBoxItemGraphic");
    int32_t MaxGraphicPasteWidth = 0;
    int32_t MaxGraphicPasteHeight = 0;
    int32_t EditorMaxLength = 0;

    // Polygons need at least three sides; larger counts are capped so a
    // document cannot ask for millions of vertices.
    static constexpr int32_t MinPolygonSides = 3;
    static constexpr int32_t MaxPolygonSides = 1000;

    // The drawing defaults only, not the paste classes, limits or editor length.
    void AssignTo(TDesignBoxDefaults& dest) const;
    void Assign(const TDesignBoxDefaults& source) { source.AssignTo(*this); }
    void SaveToJson(plat::JsonObject& json) const;
    void LoadFromJson(const plat::JsonObject& json);
};

class TDesignBoxWorkArea {
public:
    explicit TDesignBoxWorkArea(TDesignBox* box) : fDesignBox(box) {}

    bool Active() const { return FActive; }
    void SetActive(bool v);
    double LeftMM() const { return FPosMu.x / 1000.0; }
    double TopMM() const { return FPosMu.y / 1000.0; }
    double WidthMM() const { return FSizeMu.cx / 1000.0; }
    double HeightMM() const { return FSizeMu.cy / 1000.0; }
    void SetLeftMM(double mm);
    void SetTopMM(double mm);
    void SetWidthMM(double mm);
    void SetHeightMM(double mm);
    TPoint fDrawOffsetPx;

private:
    void setMu(int32_t& field, double mm);

    TDesignBox* fDesignBox;
    bool FActive = true;
    TPoint FPosMu;
    TSize FSizeMu;
};
