#pragma once
// The items the panel designers place on their design boxes: the label of a
// port or title, the text field of one split of a label, the cut marks
// printed between labels, the spacers of a strip and the marker between
// panels. Each paints itself and stores its own keys after the base item's
// in the design document. Enumeration keys are written by member name; a
// name that is no member reads as the item's default, so no value outside
// the members (which index the material, pen and name tables) is stored.
#include "designer/DesignBoxShapes.h"
#include "designitems/Design_BaseItems.h"
#include "designitems/Design_PanelItems.h"
#include "designitems/PanelDesignerInterfaces.h"
#include "designitems/constants_design.h"
#include "document/DataStreams.h"

#include <QImage>

#include <memory>

QV_ENUM_NAMES(TChildItemAlignment, "ciaAsDesigned", "ciaLeftSides", "ciaVertCentres", "ciaRightSides")
QV_ENUM_NAMES(TCutMarkPenStyle, "cpsSolid", "cpsDash", "cpsDashDot", "cpsDot", "cpsClear")
QV_ENUM_NAMES(TMaterialType, "matNonAdhesive", "matAdhesive")
QV_ENUM_NAMES(TLaterality, "latLeft", "latRight")

// The largest field item (pixels at the current zoom) that is painted.
constexpr int64_t MaxFieldItemPixels = 144'000'000;

class TBaseLabelItem : public TBaseQzDesignItem {
public:
    explicit TBaseLabelItem(TDesignBox* box);
    QString ClassName() const override { return QStringLiteral("TBaseLabelItem"); }
    QString GetDescription() const override { return QStringLiteral("Base Label"); }
    void AssignTo(TDesignBoxBaseItem& dest) const override;
    void SaveToJson(plat::JsonObject& json) const override;
    void LoadFromJson(const plat::JsonObject& json) override;
    void Paint(plat::Canvas& canvas) override;

    TColor LabelColor() const { return fLabelColor; }
    void SetLabelColor(TColor c) { fLabelColor = c; }
    TPenStyle OutlineStyle() const { return fOutlineStyle; }
    void SetOutlineStyle(TPenStyle s) { fOutlineStyle = s; }
    TChildItemAlignment itemAlignment() const { return fItemAlignment; }
    void SetitemAlignment(TChildItemAlignment a) { fItemAlignment = a; }
    int32_t PanelRowNumberValue() const { return fPanelRowNumber; }
    int32_t BorderWidthPx() const { return fBorderWidthPx; }

protected:
    TColor fLabelColor = 0xFFFFFF;
    TPenStyle fOutlineStyle = TPenStyle::psClear;
    TChildItemAlignment fItemAlignment = ciaAsDesigned;
    int32_t fLabelNumber = 0;
    int32_t fLabelIndex = 0;
    int32_t fBorderWidthPx = 1;
    int32_t fPanelRowNumber = 0;
};

class TLabelItem : public TBaseLabelItem, public IPanelLabelItem, public IPanelStripLabel {
public:
    explicit TLabelItem(TDesignBox* box);
    QString ClassName() const override { return QStringLiteral("TLabelItem"); }
    QString GetDescription() const override { return QStringLiteral("Label"); }
    void AssignTo(TDesignBoxBaseItem& dest) const override;
    void SaveToJson(plat::JsonObject& json) const override;
    void LoadFromJson(const plat::JsonObject& json) override;
    // "Build%d List%d Label%d Row%d" of build, list, label and split down.
    QString getUserName() const;

    TMaterialType Material() const { return fMaterial; }
    void SetMaterial(TMaterialType m) { fMaterial = m; }
    const TDesignFont& LabelFont() const { return fFont; }
    void SetLabelFont(const TDesignFont& f) { fFont.Assign(f); }
    // The label's font, not the text base's.
    TDesignFont& ItemFont() override { return fFont; }

    // IPanelLabelItem and IPanelStripLabel
    int32_t GetBuildNumber() const override { return fBuildNumber; }
    void SetBuildNumber(int32_t v) override { fBuildNumber = v; }
    int32_t GetListIndex() const override { return fListIndex; }
    void SetListIndex(int32_t v) override { fListIndex = v; }
    int32_t GetLabelNumber() const override { return fLabelNumber; }
    void SetLabelNumber(int32_t v) override { fLabelNumber = v; }
    int32_t GetBuildIndex() const override { return fBuildNumber - 1; }
    int32_t GetLabelIndex() const override { return fLabelIndex; }
    void SetLabelIndex(int32_t v) override { fLabelIndex = v; }
    // 1 when the stored value is 0 or less.
    int32_t GetSplitDown() const override { return fSplitDown > 0 ? fSplitDown : 1; }
    void SetSplitDown(int32_t v) override { fSplitDown = v; }
    int32_t GetSplitAcross() const override { return 1; }
    int32_t GetPanelRowNumber() const override { return fPanelRowNumber; }
    void SetPanelRowNumber(int32_t v) override { fPanelRowNumber = v; }

protected:
    TMaterialType fMaterial = matNonAdhesive;
    int32_t fBuildNumber = 0;
    int32_t fListIndex = 0;
    int32_t fSplitDown = 1;
    TDesignFont fFont;
};

// Its class tells a title from a port label.
class TTitleLabelitem : public TLabelItem {
public:
    using TLabelItem::TLabelItem;
    QString ClassName() const override { return QStringLiteral("TTitleLabelitem"); }
};

class TLabelFieldItem : public TBaseQzDesignItem {
public:
    explicit TLabelFieldItem(TDesignBox* box);
    ~TLabelFieldItem() override;
    QString ClassName() const override { return QStringLiteral("TLabelFieldItem"); }
    QString GetDescription() const override { return QStringLiteral("Field Label"); }
    void AssignTo(TDesignBoxBaseItem& dest) const override;
    void SaveToJson(plat::JsonObject& json) const override;
    void LoadFromJson(const plat::JsonObject& json) override;
    void Paint(plat::Canvas& canvas) override;
    void Changed() override;
    // Drops the cached rendering: the next paint renders the item again.
    void Invalidate() { fBuffer.reset(); }
    bool HasBuffer() const { return bool(fBuffer); }

    int32_t SplitIndex() const { return fSplitIndex; }
    void SetSplitIndex(int32_t v) { fSplitIndex = v; }
    int32_t LabelNumber() const { return fLabelNumber; }
    void SetLabelNumber(int32_t v) { fLabelNumber = v; }
    int32_t ListIndex() const { return fListIndex; }
    void SetListIndex(int32_t v) { fListIndex = v; }
    int32_t BuildNumber() const { return fBuildNumber; }
    void SetBuildNumber(int32_t v) { fBuildNumber = v; }
    int32_t BuildIndex() const { return fBuildNumber - 1; }
    int32_t PanelRowNumber() const { return fPanelRowNumber; }
    void SetPanelRowNumber(int32_t v) { fPanelRowNumber = v; }
    bool UseGlobalFont() const { return fUseGlobalFont; }
    void SetUseGlobalFont(bool v) { fUseGlobalFont = v; }
    bool UseBuildColours() const { return fUseBuildColours; }
    void SetUseBuildColours(bool v);
    TColor LabelColor() const { return fLabelColor; }
    void SetLabelColor(TColor c) { fLabelColor = c; }
    bool onPanel() const { return FonPanel; }
    void SetonPanel(bool v) { FonPanel = v; }
    int32_t TopMu() const { return FPosition.y; }
    int32_t LeftMu() const { return FPosition.x; }

    // The text drawn when the caption cannot be painted.
    static QString PaintErrorText(int32_t labelNumber);

    // What the split's entry is made of: unless it is a lone text, each of
    // its objects (text, date, symbol and picture objects) is drawn in turn; with a
    // barcode the barcode is drawn over the item. The objects are not owned
    // (the designers set them again whenever the data changes); the barcode
    // is the item's own copy, so a field changed under it leaves it whole.
    void SetDataObjects(std::span<const TSourceObject> objects);
    const std::vector<TSourceObject>& DataObjects() const { return fDataObjects; }
    void SetBarcode(const class TBarcode* barcode);
    const class TBarcode* Barcode() const { return fBarcode.get(); }

private:
    void renderBuffer(const TRect& r);
    bool paintComposite(plat::Canvas& c, int32_t w, int32_t h, double scale);

    bool FonPanel = false;
    std::unique_ptr<QImage> fBuffer;
    int32_t fBuildNumber = 1;
    int32_t fLabelNumber = 0;
    int32_t fSplitIndex = 0;
    int32_t fListIndex = 0;
    bool fUseGlobalFont = false;
    bool fUseBuildColours = false;
    TColor fLabelColor = 0xFFFFFF;
    int32_t fPanelRowNumber = 0;
    std::vector<TSourceObject> fDataObjects;
    std::shared_ptr<class TBarcode> fBarcode;
};

// The split's entry objects and, for a barcode field, its barcode go to the
// item; answers the data a GS1 symbol encodes instead of the text (empty
// when there is none).
QString ApplySplitObjects(TLabelFieldItem& item, const TSplitDataStream& s, int labelIndex, class TQzBaseField* field);
// The same for a field already known as a barcode field (or none).
QString ApplySplitObjectsOf(TLabelFieldItem& item, const TSplitDataStream& s, int labelIndex,
                            class TQzBarCodeField* barcode);

class TLabelBaseCutMark : public TBaseLabelLineItem, public IPanelCutMark {
public:
    explicit TLabelBaseCutMark(TDesignBox* box);
    QString ClassName() const override { return QStringLiteral("TLabelBaseCutMark"); }
    QString GetDescription() const override { return QStringLiteral("Base Cut Mark"); }
    void AssignTo(TDesignBoxBaseItem& dest) const override;
    void SaveToJson(plat::JsonObject& json) const override;
    void LoadFromJson(const plat::JsonObject& json) override;
    void Paint(plat::Canvas& canvas) override;

    // The kinds of cut mark the class stands for (none in the base).
    virtual TCutMarks CutMarkKinds() const { return {}; }
    // Shown in the default pen style when every kind is active, else hidden.
    void SetActiveCutMarks(TCutMarks activeCutMarks);

    TCutMarkPenStyle CutMarkPenStyle() const { return fActivePenStyle; }
    void SetCutMarkPenStyle(TCutMarkPenStyle s);
    TCutMarkPenStyle DefaultPenStyle() const { return fDefaultPenStyle; }
    void SetDefaultPenStyle(TCutMarkPenStyle s) { fDefaultPenStyle = s; }
    TColor CutMarkColor() const { return fLineOptions.Color(); }
    void SetCutMarkColor(TColor c) { fLineOptions.SetColor(c); }
    float CutMarkLineWidthMM() const { return fLineOptions.LineWidthMM(); }
    void SetCutMarkLineWidthMM(float mm) { fLineOptions.SetLineWidthMM(mm); }
    TAlignment CutMarkAlign() const { return fCutMarkAlign; }
    void SetCutMarkAlign(TAlignment a) { fCutMarkAlign = a; }

    // IPanelCutMark
    TPanelCutMarkKind GetCutMarkKind() const override { return pckCustom; }
    TCutMarkPenStyle GetActivePenStyle() const override { return fActivePenStyle; }

    // Length in pixels of one mark on an item heightPx tall at the zoom.
    static int32_t MarkLengthPx(int32_t heightPx, double scale);
    // Width in pixels of a bar of the line width at the zoom, within 2 .. 5.
    static int32_t BarWidthPx(double lineWidthMM, double scale);

protected:
    TCutMarkPenStyle fDefaultPenStyle = cpsDot;
    TCutMarkPenStyle fActivePenStyle = cpsDashDot;
    TAlignment fCutMarkAlign = TAlignment::taCenter;
};

class TLabelJobCutMark : public TLabelBaseCutMark {
public:
    using TLabelBaseCutMark::TLabelBaseCutMark;
    QString ClassName() const override { return QStringLiteral("TLabelJobCutMark"); }
    QString GetDescription() const override { return QStringLiteral("Job Cut Mark"); }
    TCutMarks CutMarkKinds() const override { return {cmJobStart, cmJobEnd}; }
    TPanelCutMarkKind GetCutMarkKind() const override { return pckJob; }
};

class TLabelCustomCutMark : public TLabelBaseCutMark {
public:
    using TLabelBaseCutMark::TLabelBaseCutMark;
    QString ClassName() const override { return QStringLiteral("TLabelCustomCutMark"); }
};

class TLabelGroupCutMark : public TLabelCustomCutMark {
public:
    using TLabelCustomCutMark::TLabelCustomCutMark;
    QString ClassName() const override { return QStringLiteral("TLabelGroupCutMark"); }
    QString GetDescription() const override { return QStringLiteral("Group Cut Mark"); }
    TCutMarks CutMarkKinds() const override { return {cmGroup}; }
    TPanelCutMarkKind GetCutMarkKind() const override { return pckGroup; }
};

class TLabelPanelCutMark : public TLabelCustomCutMark {
public:
    using TLabelCustomCutMark::TLabelCustomCutMark;
    QString ClassName() const override { return QStringLiteral("TLabelPanelCutMark"); }
    QString GetDescription() const override { return QStringLiteral("Panel Cut Mark"); }
    TCutMarks CutMarkKinds() const override { return {cmPanel}; }
    TPanelCutMarkKind GetCutMarkKind() const override { return pckPanel; }
};

class TLabelMargin : public TBaseLabelSpacer {
public:
    explicit TLabelMargin(TDesignBox* box);
    QString ClassName() const override { return QStringLiteral("TLabelMargin"); }
    QString GetDescription() const override { return QStringLiteral("Label Margin"); }
    void Paint(plat::Canvas& canvas) override;
};

class TRollMargin : public TBaseLabelSpacer {
public:
    explicit TRollMargin(TDesignBox* box);
    QString ClassName() const override { return QStringLiteral("TRollMargin"); }
    QString GetDescription() const override { return QStringLiteral("Roll Margin"); }
    void AssignTo(TDesignBoxBaseItem& dest) const override;
    void SaveToJson(plat::JsonObject& json) const override;
    void LoadFromJson(const plat::JsonObject& json) override;
    void Paint(plat::Canvas& canvas) override;
    TLaterality Laterality() const { return fLaterality; }
    void SetLaterality(TLaterality l) { fLaterality = l; }

private:
    TLaterality fLaterality = latLeft;
};

class TLabelGroupSpace : public TBaseLabelSpacer {
public:
    explicit TLabelGroupSpace(TDesignBox* box);
    QString ClassName() const override { return QStringLiteral("TLabelGroupSpace"); }
    QString GetDescription() const override { return QStringLiteral("Label Group Space"); }
};

class TPanelBreak : public TDesignBoxItemFilledShape {
public:
    explicit TPanelBreak(TDesignBox* box) : TDesignBoxItemFilledShape(box) {}
    QString ClassName() const override { return QStringLiteral("TPanelBreak"); }
    void Paint(plat::Canvas& canvas) override;
    int32_t PageNumber() const { return fPageNumber; }
    void SetPageNumber(int32_t n);

private:
    int32_t fPageNumber = 0;
};

// Paints the shared margin look: the spacer, then a light blue hatch.
void PaintLabelMargin(TBaseLabelSpacer& item, plat::Canvas& canvas);

void registerDesignLabelItemClasses();
