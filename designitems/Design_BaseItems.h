#pragma once
// The base of the panel designers' items: a text item with a data binding,
// padding and numbering; label line items that draw bars or page-coloured
// gaps across a label; spacers with their own background; row items and the
// dividers between labels, groups and panels.
#include "designer/DesignBoxJson.h"
#include "designer/DesignBoxText.h"
#include "platform/rtl/Exception.h"

#include <functional>

// The designers' exception: it carries only a message.
class EDesignerException : public plat::Exception {
public:
    using plat::Exception::Exception;
};

enum TLineOrientation { loVert, loHorz };
enum TPanelLabelLineType { ltNone, ltVertLine, ltBox, ltDivider, ltVertTramLines, ltVertLineLeft, ltVertLineRight };

// Left and right padding of an item.
class TItemPadding {
public:
    int32_t LeftMu = 0;
    int32_t RightMu = 0;
    double LeftMM() const { return LeftMu / 1000.0; }
    double RightMM() const { return RightMu / 1000.0; }
    int32_t LeftPixels() const;
    int32_t RightPixels() const;
};

class TBaseLabelLineItem;

class TLineOptions {
public:
    explicit TLineOptions(TBaseLabelLineItem* parent) : fParent(parent) {}
    TBaseLabelLineItem* Parent() const { return fParent; }

    bool Visible() const { return fVisible; }
    void SetVisible(bool v) { fVisible = v; }
    TPanelLabelLineType LineType() const { return fLineType; }
    void SetLineType(TPanelLabelLineType t) { fLineType = t; }
    TLineOrientation Orientation() const { return fOrientation; }
    void SetOrientation(TLineOrientation o) { fOrientation = o; }
    TColor Color() const { return fColor; }
    void SetColor(TColor c) { fColor = c; }
    TPenStyle Style() const { return fStyle; }
    void SetStyle(TPenStyle s) { fStyle = s; }
    int32_t LineWidthMu() const { return FLineWidthMu; }
    void SetLineWidthMu(int32_t mu) { FLineWidthMu = mu; }
    float LineWidthMM() const { return FLineWidthMu / 1000.0f; }
    // Whole micrometres, cut, not rounded.
    void SetLineWidthMM(double mm);
    int32_t LineWidthPx() const;
    void Assign(const TLineOptions& other);

private:
    TBaseLabelLineItem* fParent;
    bool fVisible = false;
    TLineOrientation fOrientation = loVert;
    TPenStyle fStyle = TPenStyle::psSolid;
    TColor fColor = 0;
    int32_t FLineWidthMu = 450;
    TPanelLabelLineType fLineType = ltNone;
};

class TBaseQzDesignItem : public TDesignBoxItemBaseText {
public:
    explicit TBaseQzDesignItem(TDesignBox* box);
    QString ClassName() const override { return QStringLiteral("TBaseQzDesignItem"); }
    void AssignTo(TDesignBoxBaseItem& dest) const override;
    void SetWidthMM(double mm) override;
    void SetHeightMM(double mm) override;
    // A size given with the mouse is a size change like any other.
    void CommitSizeOffset() override;
    // A move given with the mouse or the keys is told through fOnMove.
    bool CommitDrawOffset() override;
    TPoint GetSelectionRectPaddingPx() const override { return fSelectionRectPaddingPx; }
    void SaveToJson(plat::JsonObject& json) const override;
    void LoadFromJson(const plat::JsonObject& json) override;

    virtual void SetIndex(int32_t index) { fIndex = index; }
    virtual QString GetDescription() const { return QStringLiteral("Base Orlenby Design Item"); }
    QString Description() const { return GetDescription(); }

    const QString& DataString() const { return fDataString; }
    void SetDataString(const QString& s) { fDataString = s; }
    // Any object the designer attaches; never owned.
    void* DataObject() const { return fDataObject; }
    void SetDataObject(void* o) { fDataObject = o; }
    bool CaptionVisible() const { return fCaptionVisible; }
    void SetCaptionVisible(bool v) { fCaptionVisible = v; }
    TItemPadding& Padding() { return fPadding; }
    const TItemPadding& Padding() const { return fPadding; }
    // Fired with the item after every width or height change (also one
    // made with the mouse).
    std::function<void(TBaseQzDesignItem*)> fOnChangeSize;
    // Fired with the item and the distance in Mu after it was moved by a
    // drag or a nudge (not when its position is set).
    std::function<void(TBaseQzDesignItem*, TPoint)> fOnMove;
    // Width and height in Mu before the last width or height change.
    TSize prevSize() const { return fPrevSize; }
    int32_t Index() const { return fIndex; }
    int32_t QzID() const { return fID; }
    void SetQzID(int32_t id) { fID = id; }
    int32_t ParentID() const { return fParentID; }
    void SetParentID(int32_t id) { fParentID = id; }
    void SetSelectionRectPaddingPx(int32_t cx, int32_t cy) { fSelectionRectPaddingPx = {cx, cy}; }

    // "|canSize|canMove..." for the options the item has; empty for none.
    QString OptionsToString() const;
    // Sizes font to the rectangle and answers its point size.
    static int32_t FitFontToRect(plat::Canvas& canvas, const QString& sample, plat::Font& font, int32_t dpi,
                                 const TRect& rect);

protected:
    QString fDataString;
    void* fDataObject = nullptr;
    bool fCaptionVisible = false;
    TItemPadding fPadding;
    TSize fPrevSize;
    int32_t fIndex = 0;
    int32_t fID = 0;
    int32_t fParentID = -1;
    TPoint fSelectionRectPaddingPx;
};

class TBaseLabelLineItem : public TBaseQzDesignItem {
public:
    explicit TBaseLabelLineItem(TDesignBox* box);
    QString ClassName() const override { return QStringLiteral("TBaseLabelLineItem"); }
    QString GetDescription() const override { return QStringLiteral("Base Label Line Item"); }
    void AssignTo(TDesignBoxBaseItem& dest) const override;
    void SaveToJson(plat::JsonObject& json) const override;
    void LoadFromJson(const plat::JsonObject& json) override;
    void Paint(plat::Canvas& canvas) override;
    // The label lines in the item's pixel rectangle at the design's zoom.
    virtual void DrawLines(plat::Canvas& canvas);
    // Thickness in pixels of a bar at the item's zoom.
    int32_t LineThicknessPx() const;

    TLineOptions& LineOptions() { return fLineOptions; }
    const TLineOptions& LineOptions() const { return fLineOptions; }

protected:
    TLineOptions fLineOptions{this};
};

// A line item with a background colour. Its font is the item's own text
// font, so one font object is written and read.
class TBaseLabelSpacer : public TBaseLabelLineItem {
public:
    explicit TBaseLabelSpacer(TDesignBox* box);
    QString ClassName() const override { return QStringLiteral("TBaseLabelSpacer"); }
    QString GetDescription() const override { return QStringLiteral("Base Label Spacer"); }
    void AssignTo(TDesignBoxBaseItem& dest) const override;
    void SaveToJson(plat::JsonObject& json) const override;
    void LoadFromJson(const plat::JsonObject& json) override;
    void Paint(plat::Canvas& canvas) override;

    bool ShowBackground() const { return fShowBackground; }
    void SetShowBackground(bool v) { fShowBackground = v; }
    TColor Color() const { return fColor; }
    void SetColor(TColor c) { fColor = c; }

    // The key of the background colour; earlier files wrote it as a second "color".
    static QString BackgroundColorKey() { return QStringLiteral("backgroundColor"); }

protected:
    // Canvas font and label lines: the painting every spacer shares.
    void PaintAsSpacer(plat::Canvas& canvas);

    bool fShowBackground = false;
    TColor fColor = 0xFFFFFF;
};

class TBaseCustomRowItem : public TBaseLabelSpacer {
public:
    explicit TBaseCustomRowItem(TDesignBox* box);
    QString ClassName() const override { return QStringLiteral("TBaseCustomRowItem"); }
    QString GetDescription() const override { return QStringLiteral("Base Custom Panel Item"); }
    void AssignTo(TDesignBoxBaseItem& dest) const override;
    void SaveToJson(plat::JsonObject& json) const override;
    void LoadFromJson(const plat::JsonObject& json) override;
    // Only the row break may have zero width.
    virtual bool GetAllowZeroWidth() const { return false; }
    int32_t GetPanelRowNumber() const { return fPanelRowNumber; }
    void SetPanelRowNumber(int32_t n) { fPanelRowNumber = n; }

protected:
    int32_t fPanelRowNumber = 0;
};

class TLabelDivider : public TBaseCustomRowItem {
public:
    explicit TLabelDivider(TDesignBox* box);
    QString ClassName() const override { return QStringLiteral("TLabelDivider"); }
    QString GetDescription() const override { return QStringLiteral("Label Divider"); }
    void AssignTo(TDesignBoxBaseItem& dest) const override;
    void SaveToJson(plat::JsonObject& json) const override;
    void LoadFromJson(const plat::JsonObject& json) override;
    void Paint(plat::Canvas& canvas) override;
    int32_t BuildIndex() const { return fBuildIndex; }
    void SetBuildIndex(int32_t i) { fBuildIndex = i; }

protected:
    int32_t fBuildIndex = 0;
};

class TLabelGroupDivider : public TLabelDivider {
public:
    explicit TLabelGroupDivider(TDesignBox* box) : TLabelDivider(box) {}
    QString ClassName() const override { return QStringLiteral("TLabelGroupDivider"); }
    QString GetDescription() const override { return QStringLiteral("Label Group Divider"); }
};

class TLabelPanelDivider : public TLabelDivider {
public:
    explicit TLabelPanelDivider(TDesignBox* box);
    QString ClassName() const override { return QStringLiteral("TLabelPanelDivider"); }
    QString GetDescription() const override { return QStringLiteral("Panel Label Divider"); }
};

// Ordinal of an enumeration read from JSON; a value outside 0..count-1 keeps the field.
template <class E>
bool readOrdinal(const plat::JsonObject& json, const QString& key, E& out, int count)
{
    int32_t v = 0;
    if (!dbjson::readInt(json, key, v, dbjson::Mode::Tolerant) || v < 0 || v >= count)
        return false;
    out = static_cast<E>(v);
    return true;
}

void registerDesignBaseItemClasses();
