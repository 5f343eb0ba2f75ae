/*
 * Splits what a design item can do into small abstract classes, so that one item can combine
 * several of them and a caller holding the item can reach each by a cast. Two helpers sort a label
 * item's data index into data labels and markers. The two concrete holders at the end answer the
 * data interfaces from plain members; their setters store the value and notify nobody, so an item
 * that must redraw on a change implements the setters itself.
 */
#pragma once
// The interfaces through which the workshop and the job bridge talk to the
// workshop's design items. An item supports an interface when its class
// derives from it; callers ask with dynamic_cast. Items never own the job
// objects or containers they point to.
#include <QString>

#include <cstdint>

class TDesignBoxBaseItem;
class TQzBaseField;
class TQzShapeField;

// Data index of label items: 0 and above a data label, -1 the header label,
// -2/-3 build offset markers, -4/-5 job end markers.
constexpr int32_t diHeader = -1;
// The header label counts as a data label here: -1 and 0 give true, -2 gives false.
constexpr bool IsDataLabelIndex(int32_t dataIndex) { return dataIndex >= -1; }
// Covers both marker kinds, -5 to -2. An index below -5 is neither a marker nor a data label.
constexpr bool IsMarkerIndex(int32_t dataIndex) { return dataIndex >= -5 && dataIndex <= -2; }

class ITemplateObject {
public:
    virtual ~ITemplateObject() = default;
    virtual bool GetisHeader() const = 0;
    virtual void SetisHeader(bool v) = 0;
    // The pointer is untyped, so the reader must cast it back to the type the writer stored.
    virtual void* GetData() const = 0;
    virtual void SetData(void* data) = 0;
};

class INamedObject {
public:
    virtual ~INamedObject() = default;
    virtual QString Getusername() const = 0;
    virtual void Setusername(const QString& v) = 0;
    virtual QString getClassDescription() const = 0;
};

class IShapeObject {
public:
    virtual ~IShapeObject() = default;
    virtual int32_t getShapeType() const = 0;
    virtual void fromField() = 0;
};

class IFieldObject {
public:
    virtual ~IFieldObject() = default;
    virtual TDesignBoxBaseItem* GetContainer() const = 0;
    virtual void SetContainer(TDesignBoxBaseItem* container) = 0;
    virtual TQzBaseField* GetBaseField() const = 0;
    virtual void SetBaseField(TQzBaseField* field) = 0;
    virtual bool GetAltered() const = 0;
    virtual void SetAltered(bool v) = 0;
    virtual int32_t GetZOrder() const = 0;
    virtual void SetZOrder(int32_t v) = 0;
    virtual bool ConstrainToContainer() = 0;
    // Pushes the item's values into the job field. The opposite direction is fromField in
    // IShapeObject, so only shapes offer it through an interface.
    virtual void toField() = 0;
};

// Marker: the user may edit the item's text.
class IEditableField {
public:
    virtual ~IEditableField() = default;
};

class IFixedTextFieldObject {
public:
    virtual ~IFixedTextFieldObject() = default;
    virtual QString GetFixedText() const = 0;
    virtual void SetFixedText(const QString& v) = 0;
};

class IQzDesignText {
public:
    virtual ~IQzDesignText() = default;
    virtual QString GetMaxString() const = 0;
    virtual void SetMaxString(const QString& v) = 0;
    // May differ from the value last set: the fixed text item answers true only while it also has
    // a maximum string.
    virtual bool GetSizeToMax() const = 0;
    virtual void SetSizeToMax(bool v) = 0;
    virtual bool GetOwnFont() const = 0;
    virtual void SetOwnFont(bool v) = 0;
};

class IDataObject {
public:
    virtual ~IDataObject() = default;
    virtual int32_t GetBuildIndex() const = 0;
    virtual void SetBuildIndex(int32_t v) = 0;
    virtual int32_t GetListIndex() const = 0;
    virtual void SetListIndex(int32_t v) = 0;
};

// An item must not inherit both this and TDataObjectValues: it would then contain IDataObject
// twice, and a dynamic_cast from the item to IDataObject would fail as ambiguous.
class IDynamicFieldObject : public IDataObject {
public:
    virtual int32_t GetRowIndex() const = 0;
    virtual void SetRowIndex(int32_t v) = 0;
    virtual QString GetCounterName() const = 0;
    virtual void SetCounterName(const QString& v) = 0;
    virtual bool GetUseBuildColours() const = 0;
    virtual void SetUseBuildColours(bool v) = 0;
    virtual void RefreshData() = 0;
};

class ILabelObject {
public:
    virtual ~ILabelObject() = default;
    virtual int32_t GetLabelIndex() const = 0;
    virtual void SetLabelIndex(int32_t v) = 0;
    // Same signature as in ITemplateObject, so an item that derives from both answers both with
    // one override.
    virtual bool GetisHeader() const = 0;
    virtual void SetisHeader(bool v) = 0;
    virtual int32_t GetDataIndex() const = 0;
    virtual void SetDataIndex(int32_t v) = 0;
    virtual bool isDataLabel() const = 0;
};

// Plain stored values behind the data interfaces, for items that only keep them.
class TDataObjectValues : public IDataObject {
public:
    int32_t GetBuildIndex() const override { return fBuildIndex; }
    void SetBuildIndex(int32_t v) override { fBuildIndex = v; }
    int32_t GetListIndex() const override { return fListIndex; }
    void SetListIndex(int32_t v) override { fListIndex = v; }

protected:
    int32_t fBuildIndex = 0, fListIndex = 0;
};

// Repeats the build and list index so that IDataObject stays a single base.
class TDynamicFieldValues : public IDynamicFieldObject {
public:
    int32_t GetBuildIndex() const override { return fBuildIndex; }
    void SetBuildIndex(int32_t v) override { fBuildIndex = v; }
    int32_t GetListIndex() const override { return fListIndex; }
    void SetListIndex(int32_t v) override { fListIndex = v; }
    int32_t GetRowIndex() const override { return fRowIndex; }
    void SetRowIndex(int32_t v) override { fRowIndex = v; }
    QString GetCounterName() const override { return fCounterName; }
    void SetCounterName(const QString& v) override { fCounterName = v; }
    bool GetUseBuildColours() const override { return fUseBuildColours; }
    void SetUseBuildColours(bool v) override { fUseBuildColours = v; }
    // Nothing to fetch: the values are whatever the setters stored last.
    void RefreshData() override {}

protected:
    int32_t fBuildIndex = 0, fListIndex = 0, fRowIndex = 0;
    QString fCounterName;
    bool fUseBuildColours = false;
};
