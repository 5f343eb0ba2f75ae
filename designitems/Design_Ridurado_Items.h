#pragma once
// The workshop's design items: thin workshop variants of the canvas item
// classes (their JSON carries the workshop item properties), the cut
// template and label brick items of the page, the field items bound to the
// job's text, graphic and shape fields, and the pre-print items.
#include "designer/DesignBoxLine.h"
#include "designer/DesignBoxPicture.h"
#include "designer/DesignBoxShapes.h"
#include "designer/DesignBoxText.h"
#include "designitems/Design_Ridurado_Functions.h"
#include "designitems/Design_Ridurado_Interfaces.h"

#include "document/Fieldobj.h"

#include <QBuffer>
#include <QByteArray>

#include <functional>
#include <memory>

// A canvas class with the workshop item properties in its JSON and the
// workshop's item name.
template <class Base>
class TWorkshopJson : public Base {
public:
    explicit TWorkshopJson(TDesignBox* box) : Base(box) {}
    void SaveToJson(plat::JsonObject& json) const override
    {
        Base::SaveToJson(json);
        WriteWorkshopItemJson(*this, json);
    }
    void LoadFromJson(const plat::JsonObject& json) override
    {
        Base::LoadFromJson(json);
        ReadWorkshopItemJson(*this, json);
    }
    QString ItemName() const override { return WorkshopItemName(*this); }
};

#define QV_WORKSHOP_VARIANT(Name, Base)                                                \
    class Name : public TWorkshopJson<Base> {                                          \
    public:                                                                            \
        explicit Name(TDesignBox* box) : TWorkshopJson<Base>(box) {}                   \
        QString ClassName() const override { return QStringLiteral(#Name); }           \
    };

QV_WORKSHOP_VARIANT(TDesignBoxItemRectangleQz, TDesignBoxItemRectangle)
QV_WORKSHOP_VARIANT(TDesignBoxItemEllipseQz, TDesignBoxItemEllipse)
QV_WORKSHOP_VARIANT(TDesignBoxItemTriangleQz, TDesignBoxItemTriangle)
QV_WORKSHOP_VARIANT(TDesignBoxItemPolygonQz, TDesignBoxItemPolygon)
QV_WORKSHOP_VARIANT(TDesignBoxItemArrowQz, TDesignBoxItemArrow)
QV_WORKSHOP_VARIANT(TDesignBoxItemStarQz, TDesignBoxItemStar)
QV_WORKSHOP_VARIANT(TDesignBoxItemDividerQz, TDesignBoxItemDivider)
QV_WORKSHOP_VARIANT(TDesignBoxItemLineQz, TDesignBoxItemLine)
QV_WORKSHOP_VARIANT(TDesignBoxItemGraphicQz, TDesignBoxItemGraphic)

class TDesignBoxItemGridQz : public TWorkshopJson<TDesignBoxItemGrid> {
public:
    explicit TDesignBoxItemGridQz(TDesignBox* box) : TWorkshopJson<TDesignBoxItemGrid>(box) {}
    QString ClassName() const override { return QStringLiteral("TDesignBoxItemGridQz"); }
    QString ItemName() const override { return QStringLiteral("Grid"); }
};

class TDesignBoxItemTextQz : public TWorkshopJson<TDesignBoxItemText> {
public:
    explicit TDesignBoxItemTextQz(TDesignBox* box);
    QString ClassName() const override { return QStringLiteral("TDesignBoxItemTextQz"); }
    const QString& Username() const { return fUserName; }

protected:
    QString fUserName;
};

class TDesignBoxItemVirtualTextQz : public TWorkshopJson<TDesignBoxItemVirtualText> {
public:
    explicit TDesignBoxItemVirtualTextQz(TDesignBox* box) : TWorkshopJson<TDesignBoxItemVirtualText>(box) {}
    QString ClassName() const override { return QStringLiteral("TDesignBoxItemVirtualTextQz"); }
    const QString& Username() const { return fUserName; }

protected:
    QString fUserName;
};

// ---- templates and label bricks ----

class TDesignBaseTemplate : public TDesignBoxItemRectangleQz, public INamedObject {
public:
    explicit TDesignBaseTemplate(TDesignBox* box) : TDesignBoxItemRectangleQz(box) {}
    QString ClassName() const override { return QStringLiteral("TDesignBaseTemplate"); }
    QString Getusername() const override { return fUserName; }
    void Setusername(const QString& v) override;
    QString getClassDescription() const override;
    void* Data() const { return fData; }
    void SetData(void* d) { fData = d; }

protected:
    QString fUserName;
    void* fData = nullptr;
};

class TDesignCutTemplate : public TDesignBaseTemplate, public TDataObjectValues, public ITemplateObject {
public:
    explicit TDesignCutTemplate(TDesignBox* box);
    QString ClassName() const override { return QStringLiteral("TDesignCutTemplate"); }
    void SaveToJson(plat::JsonObject& json) const override;
    void LoadFromJson(const plat::JsonObject& json) override;

    bool GetisHeader() const override { return FisHeaderDef; }
    void SetisHeader(bool v) override { FisHeaderDef = v; }
    void* GetData() const override { return fData; }
    void SetData(void* d) override { fData = d; }

    int32_t Index() const { return fIndex; }
    void SetIndex(int32_t v) { fIndex = v; }
    bool isLabelListDef() const { return FisLabelListDef; }
    void SetisLabelListDef(bool v) { FisLabelListDef = v; }
    bool isHeaderDef() const { return FisHeaderDef; }
    void SetisHeaderDef(bool v) { FisHeaderDef = v; }
    bool isAGrid() const { return FisAGrid; }
    void SetisAGrid(bool v) { FisAGrid = v; }
    bool isLineDef() const { return FisLineDef; }
    void SetisLineDef(bool v) { FisLineDef = v; }
    void* CutTemplate() const { return fCutTemplate; }
    void SetCutTemplate(void* t) { fCutTemplate = t; }

private:
    int32_t fIndex = 0;
    bool FisLabelListDef = false, FisHeaderDef = false, FisAGrid = false, FisLineDef = false;
    void* fCutTemplate = nullptr;
};

class TDesignLabelBrick : public TDesignBaseTemplate, public ILabelObject, public TDataObjectValues, public ITemplateObject {
public:
    explicit TDesignLabelBrick(TDesignBox* box);
    QString ClassName() const override { return QStringLiteral("TDesignLabelBrick"); }
    void Paint(plat::Canvas& canvas) override;
    QString ItemName() const override;

    int32_t GetLabelIndex() const override { return FLabelIndex; }
    void SetLabelIndex(int32_t v) override { FLabelIndex = v; }
    bool GetisHeader() const override { return fIsHeader || fDataIndex == diHeader; }
    void SetisHeader(bool v) override;
    int32_t GetDataIndex() const override { return fDataIndex; }
    void SetDataIndex(int32_t v) override { fDataIndex = v; }
    bool isDataLabel() const override { return IsDataLabelIndex(fDataIndex); }
    void* GetData() const override { return fData; }
    void SetData(void* d) override { fData = d; }

    bool ShowShading() const { return fShowShading; }
    void SetShowShading(bool v);

private:
    int32_t fDataIndex = 0, FLabelIndex = 0;
    bool fIsHeader = false;
    bool fShowShading = true;
};

// ---- field items ----

// What every field item shares: the job field, the container label, the
// user name and the item's own z-order value.
template <class Base>
class TWorkshopFieldItem : public Base, public IFieldObject, public INamedObject {
public:
    explicit TWorkshopFieldItem(TDesignBox* box) : Base(box) {}

    TDesignBoxBaseItem* GetContainer() const override { return fContainer; }
    void SetContainer(TDesignBoxBaseItem* container) override
    {
        fContainer = container;
        if (container) {
            this->SetConstraintRect(container->BoundsRectMM());
            this->SetConstraintMode(containerMode());
        }
    }
    TQzBaseField* GetBaseField() const override { return fBaseField; }
    void SetBaseField(TQzBaseField* field) override { fBaseField = field; }
    bool GetAltered() const override;
    void SetAltered(bool v) override;
    int32_t GetZOrder() const override;
    void SetZOrder(int32_t v) override
    {
        if (v == fZOrder)
            return;
        fZOrder = v;
        SetFieldZOrder(this, fZOrder);
    }
    bool ConstrainToContainer() override { return ConstrainItemToContainer(this, fContainer); }
    void toField() override {}
    QString Getusername() const override { return fUserName; }
    void Setusername(const QString& v) override { fUserName = v; }
    TQzBaseField* BaseField() const { return fBaseField; }

protected:
    virtual TConstraintMode containerMode() const { return TConstraintMode::cmIntersects; }
    // The canvas angle, then the job field's rotation.
    void setAngleToField(int32_t degrees);

    TQzBaseField* fBaseField = nullptr;
    TDesignBoxBaseItem* fContainer = nullptr;
    QString fUserName;
    int32_t fZOrder = 0;
};

class TDesignTextField : public TWorkshopFieldItem<TDesignBoxItemVirtualTextQz>,
                         public IQzDesignText,
                         public ILabelObject,
                         public IDynamicFieldObject {
public:
    explicit TDesignTextField(TDesignBox* box);
    QString ClassName() const override { return QStringLiteral("TDesignTextField"); }
    QString getClassDescription() const override;
    void Paint(plat::Canvas& canvas) override;
    void SaveToJson(plat::JsonObject& json) const override;
    void LoadFromJson(const plat::JsonObject& json) override;
    void SetSize(double widthMM, double heightMM) override;
    void BoundsChanged() override;
    void SetAlignment(TAlignment a) override;
    void SetAngle(int32_t degrees) override { setAngleToField(degrees); }
    void toField() override;

    void Setusername(const QString& v) override;
    QString GetMaxString() const override { return fMaxString; }
    void SetMaxString(const QString& v) override;
    bool GetSizeToMax() const override { return FSizeToMax; }
    void SetSizeToMax(bool v) override;
    bool GetOwnFont() const override;
    void SetOwnFont(bool v) override;
    int32_t GetLabelIndex() const override { return fLabelIndex; }
    void SetLabelIndex(int32_t v) override { setNotify(fLabelIndex, v); }
    bool GetisHeader() const override { return fDataIndex == diHeader; }
    void SetisHeader(bool v) override { if (v) fDataIndex = diHeader; }
    int32_t GetDataIndex() const override { return fDataIndex; }
    void SetDataIndex(int32_t v) override { setNotify(fDataIndex, v); }
    bool isDataLabel() const override { return IsDataLabelIndex(fDataIndex); }
    int32_t GetBuildIndex() const override { return fBuildIndex; }
    void SetBuildIndex(int32_t v) override { setNotify(fBuildIndex, v); }
    int32_t GetListIndex() const override { return fListIndex; }
    void SetListIndex(int32_t v) override { setNotify(fListIndex, v); }
    int32_t GetRowIndex() const override { return fRowIndex; }
    void SetRowIndex(int32_t v) override;
    QString GetCounterName() const override { return fCounterName; }
    void SetCounterName(const QString& v) override;
    bool GetUseBuildColours() const override { return fUseBuildColours; }
    void SetUseBuildColours(bool v) override;
    void RefreshData() override;

    bool ShowOutlines() const { return fShowOutlines; }
    void SetShowOutlines(bool v);
    TColor BuildColour() const { return fBuildColour; }
    // The item's own brush colour (kept while build colours are shown).
    TColor BrushColour() const { return fUseBuildColours ? fBrushColour : FBrush.Color(); }
    void UpdateFontSize();

protected:
    TConstraintMode containerMode() const override { return TConstraintMode::cmContains; }

private:
    void setNotify(int32_t& field, int32_t v)
    {
        if (v != field) {
            field = v;
            Changed();
        }
    }

    int32_t fBuildIndex = 0, fListIndex = 0, fDataIndex = 0, fLabelIndex = 0, fRowIndex = 0;
    QString fCounterName;
    bool fUseBuildColours = false;
    TColor fBuildColour = 0;
    bool fShowOutlines = false;
    QString fMaxString;
    bool FSizeToMax = false;
    TColor fBrushColour = 0;
    TBrushStyle fBrushStyle = TBrushStyle::bsSolid;
    bool FOwnFont = false;
};

class TDesignFixedText : public TWorkshopFieldItem<TDesignBoxItemTextQz>,
                         public IQzDesignText,
                         public IEditableField,
                         public IFixedTextFieldObject,
                         public TDataObjectValues {
public:
    explicit TDesignFixedText(TDesignBox* box);
    QString ClassName() const override { return QStringLiteral("TDesignFixedText"); }
    QString getClassDescription() const override;
    void AssignTo(TDesignBoxBaseItem& dest) const override;
    void SetAlignment(TAlignment a) override;
    void SetAngle(int32_t degrees) override { setAngleToField(degrees); }
    void toField() override;

    QString GetFixedText() const override { return GetText(); }
    void SetFixedText(const QString& v) override;
    QString GetMaxString() const override { return fMaxString; }
    void SetMaxString(const QString& v) override { fMaxString = v; }
    bool GetSizeToMax() const override { return FSizeToMax && !fMaxString.isEmpty(); }
    void SetSizeToMax(bool v) override;
    bool GetOwnFont() const override;
    void SetOwnFont(bool v) override;

protected:
    TConstraintMode containerMode() const override { return TConstraintMode::cmContains; }

    QString fMaxString;
    bool FSizeToMax = false;
    bool FOwnFont = false;
};

class TDesignHeaderText : public TDesignFixedText {
public:
    explicit TDesignHeaderText(TDesignBox* box);
    QString ClassName() const override { return QStringLiteral("TDesignHeaderText"); }
};

// Streams a fixed picture into the item when it is first painted.
using TDesignStreamEvent = std::function<void(TDesignBoxBaseItem* item, QIODevice& stream)>;
class IStreamableObject {
public:
    virtual ~IStreamableObject() = default;
    virtual const TDesignStreamEvent& GetWriteToStream() const = 0;
    virtual void SetWriteToStream(TDesignStreamEvent e) = 0;
};

class TDesignGraphicFixed : public TWorkshopFieldItem<TDesignBoxItemGraphicQz>,
                            public IStreamableObject,
                            public TDataObjectValues {
public:
    explicit TDesignGraphicFixed(TDesignBox* box);
    QString ClassName() const override { return QStringLiteral("TDesignGraphicFixed"); }
    QString getClassDescription() const override;
    void Paint(plat::Canvas& canvas) override;
    void SetAngle(int32_t degrees) override { setAngleToField(degrees); }
    void toField() override;
    const TDesignStreamEvent& GetWriteToStream() const override { return fWriteToStream; }
    void SetWriteToStream(TDesignStreamEvent e) override { fWriteToStream = std::move(e); }

private:
    TDesignStreamEvent fWriteToStream;
    QByteArray fStreamData;
    // The data that last failed to load, so a paint does not read it again.
    QByteArray fFailedData;
};

class TDesignGraphicField : public TWorkshopFieldItem<TDesignBoxItemGraphicQz>, public TDynamicFieldValues {
public:
    explicit TDesignGraphicField(TDesignBox* box) : TWorkshopFieldItem<TDesignBoxItemGraphicQz>(box) {}
    QString ClassName() const override { return QStringLiteral("TDesignGraphicField"); }
    QString getClassDescription() const override;
    void SetAngle(int32_t degrees) override { setAngleToField(degrees); }
    void toField() override;
};

// A shape bound to a job shape field: the common part of the shape fields.
template <class Base>
class TDesignShapeFieldItem : public TWorkshopFieldItem<Base>, public TDataObjectValues, public IShapeObject {
public:
    explicit TDesignShapeFieldItem(TDesignBox* box) : TWorkshopFieldItem<Base>(box) {}
    // Pen, brush and angle, then the class's own values.
    void toField() override
    {
        ShapeItemToField(this, this->fBaseField);
        toFieldValues();
    }
    void fromField() override { fromFieldValues(); }

protected:
    virtual void toFieldValues() {}
    virtual void fromFieldValues() {}
};

#define QV_SHAPE_FIELD_BEGIN(Name, Base, Type)                                                        \
    class Name : public TDesignShapeFieldItem<Base> {                                                 \
    public:                                                                                           \
        explicit Name(TDesignBox* box) : TDesignShapeFieldItem<Base>(box) {}                          \
        QString ClassName() const override { return QStringLiteral(#Name); }                          \
        int32_t getShapeType() const override { return Type; }                                        \
        QString getClassDescription() const override;                                                 \
                                                                                                      \
    protected:                                                                                        \
        void toFieldValues() override;                                                                \
        void fromFieldValues() override;                                                              \
                                                                                                      \
    public:

QV_SHAPE_FIELD_BEGIN(TDesignRectangleField, TDesignBoxItemRectangleQz, 0)
    void SetAngle(int32_t degrees) override { setAngleToField(degrees); }
    // The job field is an old-style shape field.
    bool QzLegacy() const;
};
QV_SHAPE_FIELD_BEGIN(TDesignEllipseField, TDesignBoxItemEllipseQz, 1)
    void SetAngle(int32_t degrees) override { setAngleToField(degrees); }
    bool QzLegacy() const;
};
QV_SHAPE_FIELD_BEGIN(TDesignTriangleField, TDesignBoxItemTriangleQz, 2)
};
QV_SHAPE_FIELD_BEGIN(TDesignPolygonField, TDesignBoxItemPolygonQz, 3)
};
QV_SHAPE_FIELD_BEGIN(TDesignLineField, TDesignBoxItemLineQz, 4)
};
QV_SHAPE_FIELD_BEGIN(TDesignDividerField, TDesignBoxItemDividerQz, 5)
};
QV_SHAPE_FIELD_BEGIN(TDesignArrowField, TDesignBoxItemArrowQz, 6)
};
QV_SHAPE_FIELD_BEGIN(TDesignStarField, TDesignBoxItemStarQz, 7)
};
QV_SHAPE_FIELD_BEGIN(TDesignGridField, TDesignBoxItemGridQz, 8)
};
QV_SHAPE_FIELD_BEGIN(TDesignThunderboltField, TWorkshopJson<TDesignBoxItemThunderbolt>, 9)
};
QV_SHAPE_FIELD_BEGIN(TDesignElectricalGroundField, TWorkshopJson<TDesignBoxItemGroundSymbol>, 10)
};
#undef QV_SHAPE_FIELD_BEGIN

// ---- pre-print items: the stock's fixed artwork, never written back ----

template <class Base>
class TDesignPrePrintItem : public Base {
public:
    explicit TDesignPrePrintItem(TDesignBox* box) : Base(box) {}
    TQzBaseField* BaseField() const { return fBaseField; }
    void SetBaseField(TQzBaseField* f) { fBaseField = f; }

private:
    TQzBaseField* fBaseField = nullptr;
};

class TDesignRectanglePrePrint : public TDesignPrePrintItem<TDesignBoxItemRectangleQz> {
public:
    using TDesignPrePrintItem::TDesignPrePrintItem;
    QString ClassName() const override { return QStringLiteral("TDesignRectanglePrePrint"); }
};
class TDesignEllipsePrePrint : public TDesignPrePrintItem<TDesignBoxItemEllipseQz> {
public:
    using TDesignPrePrintItem::TDesignPrePrintItem;
    QString ClassName() const override { return QStringLiteral("TDesignEllipsePrePrint"); }
};
class TDesignLinePrePrint : public TDesignPrePrintItem<TDesignBoxItemLineQz> {
public:
    using TDesignPrePrintItem::TDesignPrePrintItem;
    QString ClassName() const override { return QStringLiteral("TDesignLinePrePrint"); }
};

// The item classes re-created from design documents by name (and their
// workshop variants); the pre-print items are not among them.
void registerDesignItemsItemClasses();

// ---- inline parts of the field item base ----

template <class Base>
bool TWorkshopFieldItem<Base>::GetAltered() const
{
    return fBaseField && fBaseField->Altered;
}

template <class Base>
void TWorkshopFieldItem<Base>::SetAltered(bool v)
{
    if (fBaseField)
        fBaseField->Altered = v;
}

template <class Base>
int32_t TWorkshopFieldItem<Base>::GetZOrder() const
{
    return fBaseField ? fBaseField->Position() : fZOrder;
}

template <class Base>
void TWorkshopFieldItem<Base>::setAngleToField(int32_t degrees)
{
    Base::SetAngle(degrees);
    if (fBaseField)
        fBaseField->SetRotation(this->Angle());
}
