#pragma once
// Label definitions (a label layout with its fields in drawing order), the
// definition set, label bricks that place a definition on the page, label
// lists of bricks grouped in builds, and the label set that holds the job's
// definitions and builds, counts its labels and pages and draws them.
//
// Every node below a label set (definitions, field sets, fields, builds,
// lists) is owned by the label set and parented where it belongs, so the
// label set streams as one node record.
#include "document/ListObj.h"
#include "foundation/BaseControl.h"
#include "platform/gdi/StreamedFont.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TQzBaseField;
class TBarcode;
class TDeltaBrick;
class TLabelDefinition;
class TLabelList;
class TLabelListSet;
namespace plat {
class ClassInfo;
}

// Fields drawn since the label set's drawing began; text fields name their
// temporary design items by it.
int32_t& PrintedFieldCount();
// Labels drawn since the job's drawing began, 0 ... 201: messages are
// processed each time it wraps (after every label in printer mode).
int32_t& LabelMessageCount();

// Refits a text field to its widest values (label-set queries fill it in).
using TFitTextFieldHook = std::function<void(TLabelDefinition& definition, TQzBaseField& field)>;
TFitTextFieldHook& FitTextFieldHook();

class TFieldSet : public TBaseControl {
    PLAT_CLASS(TFieldSet, TBaseControl)
public:
    explicit TFieldSet(plat::Component* AOwner);
    ~TFieldSet() override;

    // The fields in position order, front-most first (not owning: the
    // fields are child controls of the set).
    std::vector<TQzBaseField*> FieldList;
    bool FAltered = false;

    static int NumOfFields(const TFieldSet* set);
    int NumOfFields() const { return NumOfFields(this); }
    TQzBaseField* getField(int Index) const;
    TQzBaseField* FieldbyName(const QString& aUsername) const;
    int IndexOf(const TQzBaseField* field) const;

    // Sorts by the fields' Position, then restacks them in that order.
    void SortControlsByPosition();
    // Position := index; reports child fields missing from the list.
    void UpdatePositions();
    // "Field1" ... "FieldN" and positions 0 ... N-1 in position order.
    void RenumberFields();

    bool GetAltered();
    void SetAltered(bool Value);

    void UnDump() override {}
    void Dump(const QString&, bool) override {}

protected:
    void loaded() override;
};

class TLabelDefinition : public TNamedControl {
    PLAT_CLASS(TLabelDefinition, TNamedControl)
public:
    explicit TLabelDefinition(plat::Component* AOwner);
    ~TLabelDefinition() override;

    int32_t muWidth = 0, muHeight = 0;
    bool Selected = false;
    int32_t FReferenceCount = 0;
    int32_t FRotation = 0;
    // The bricks bound to the definition (label bricks and template bricks
    // with a pre-print definition); not owning.
    std::vector<TBrick*> LDBrickList;
    int32_t LabelBGColor = 0xFFFFFF;
    bool LabelTransparent = false;
    bool BorderVisible = false;
    int32_t BorderColor = 0;
    int32_t BorderSelectedColor = 0;
    int32_t BordermuWidth = 0;
    bool FAltered = false;
    TFieldSet* FieldSet = nullptr;

    int32_t ReferenceCount() const { return FReferenceCount; }
    void IncRef() { ++FReferenceCount; }
    void DecRef();
    int32_t Rotation() const { return FRotation; }
    // Value mod 360, keeping its sign.
    void SetRotation(int32_t Value);
    // The definition's name speaks of a header ("header" or "job ").
    static bool IsHeader(const TLabelDefinition* definition);
    bool IsHeader() const { return IsHeader(this); }

    // The definition's font, made on first use from the current job's font
    // (when that differs from the default font) or the default font.
    plat::Font& GetFFont();
    plat::StreamedFont& FontObject();
    // nullptr or the job font: the job font; the default font object itself:
    // the default font; otherwise a copy. Hands it to the text fields that
    // have no font of their own; true when one took it.
    bool SetFont(const plat::Font* Value);
    bool SetAlignment(int Align);

    QString GetFieldUniqueUserName(const QString& AUserName) const;
    TQzBaseField* GetFieldByUserName(const QString& aname) const;
    TQzBaseField* GetFieldByCounterName(const QString& aname) const;
    TQzBaseField* GetFieldAtXY(int32_t muX, int32_t muY) const;

    // Fields of a registered field class (nullptr when the class is not
    // registered); the new field is the front-most.
    TQzBaseField* MakeField(const plat::ClassInfo* aFieldClass, int32_t L, int32_t T, int32_t W, int32_t H,
                            const QString& AUserName);
    TQzBaseField* MakeTextField(int32_t L, int32_t T, int32_t W, int32_t H, const QString& AUserName);
    TQzBaseField* MakeBarCodeField(int32_t L, int32_t T, int32_t W, int32_t H, const QString& AUserName,
                                   int bcType);
    TQzBaseField* MakeBarCodeField(int32_t L, int32_t T, int32_t W, int32_t H, const QString& AUserName,
                                   const TBarcode& bc);
    TQzBaseField* MakeGraphicField(int32_t L, int32_t T, int32_t W, int32_t H, const QString& AUserName);
    TQzBaseField* MakeShapeField(int32_t L, int32_t T, int32_t W, int32_t H, const QString& AUserName);
    TQzBaseField* MakeLineField(int32_t L, int32_t T, int32_t W, int32_t H, const QString& AUserName);
    // Replace a field by one of the other kind; the old field is detached
    // and handed back to the caller, who frees it.
    TQzBaseField* MakeBarCodeIntoTextField(TQzBaseField* bc);
    TQzBaseField* MakeTextIntoBarCodeField(TQzBaseField* text, const TBarcode& bc);
    TQzBaseField* MakeTextIntoBarCodeField(TQzBaseField* text, int bcType);

    bool DestroyField(TQzBaseField* AField);
    bool ResizeFields(const std::vector<TQzBaseField*>& anItemList, const std::vector<TDeltaBrick>& ADeltaList);
    int32_t MaxValueRequired() const;
    bool AnyFieldExists() const { return NumOfFields() > 0; }
    int NumOfFields() const { return TFieldSet::NumOfFields(FieldSet); }
    int DataFieldCount() const;
    bool RenameCounterWheelReferences(const QString& FromCounterName, const QString& FromWheelName,
                                      const QString& ToCounterName, const QString& ToWheelName);
    void BringFieldToFront(TQzBaseField* AField);
    void SendFieldToBack(TQzBaseField* AField);

    // Draws the label at the print record's origin; the result of the
    // front-most field drawn (0 without fields).
    int Print();

    bool GetAltered();
    void SetAltered(bool Value);

    void Dump(const QString&, bool) override {}

protected:
    void loaded() override;

private:
    // Inserts a made field at the front and names and places it.
    void adopt(TQzBaseField* field, int32_t L, int32_t T, int32_t W, int32_t H, const QString& AUserName);
    // Takes a field out of the set without freeing it; its former index.
    int detach(TQzBaseField* field);
    TQzBaseField* makeBarCodeField(int32_t L, int32_t T, int32_t W, int32_t H, const QString& AUserName,
                                   const std::function<void(TQzBaseField&)>& setType);
    std::unique_ptr<plat::StreamedFont> FFont;
};

// Binds a brick (a label or a template brick) to a definition, keeping the
// definition's brick list and reference count in step.
void BindBrickToDefinition(TBrick& brick, TLabelDefinition*& bound, TLabelDefinition* Value);

class TLabelDefinitionSet : public TBaseControl {
    PLAT_CLASS(TLabelDefinitionSet, TBaseControl)
public:
    explicit TLabelDefinitionSet(plat::Component* AOwner);

    bool FAltered = false;

    TLabelDefinition* MakeLabelDefinition(int32_t aMuWidth, int32_t aMuHeight, int32_t aRotation,
                                          const QString& aName);
    int NumOfLabelDefinitions() const;
    TLabelDefinition* GetLabelDefinition(int I) const;
    TLabelDefinition* GetLabelDefinitionByUserName(const QString& AUserName) const;
    QString GetLabelDefinitionUniqueUserName(const QString& AUserName) const;
    // objects (optional): the definition of each name.
    void GetLabelDefinitionNames(QStringList& DefinitionNames, std::vector<TLabelDefinition*>* objects = nullptr) const;
    TLabelDefinition* GetHeaderLabelDefinition() const;
    bool PrintLabelDefinition(TLabelDefinition* ALabelDefinition);
    bool DestroyField(TQzBaseField* AField);
    bool DestroyUnusedLabelDefinitions();
    bool ResizeFields(const std::vector<TQzBaseField*>& anItemList, const std::vector<TDeltaBrick>& aDeltaList);
    bool AnyFieldExists() const;
    void RenameCounterWheelReferences(const QString& FromCounterName, const QString& FromWheelName,
                                      const QString& ToCounterName, const QString& ToWheelName);

    bool GetAltered();
    void SetAltered(bool Value);

    void UnDump() override {}
    void Dump(const QString&, bool) override {}
};

class TLabelBrick : public TBrick {
public:
    TLabelBrick() = default;
    ~TLabelBrick() override;

    TLabelDefinition* LabelDefinition = nullptr; // not owned; counts this brick

    void SetLabelDefinition(TLabelDefinition* Value);
    QString GetLDUserName() const;

    // The size is the definition's: setting it resizes every brick of it.
    void SetmuWidth(int32_t Value) override;
    int32_t GetmuWidth() const override;
    void SetmuHeight(int32_t Value) override;
    int32_t GetmuHeight() const override;
    int Print() override;
    void GetProperties(QStringList& AStringList) const override;
    bool SetProperty(const QString& AString) override;
    bool AlignDefinition(int Align) override;
    bool SetDefinitionFont(const plat::Font& Font) override;
};

enum TOFFsetType : uint8_t { OS_Label = 0, OS_Line = 1, OS_Page = 2 };

class TLabelList : public TListController {
    PLAT_CLASS(TLabelList, TListController)
public:
    explicit TLabelList(plat::Component* AOwner);

    TOFFsetType FOffsetTo = OS_Label;
    bool PrimaryList = false;

    TLabelBrick* MakeLabelBrick(int32_t aMuLeft, int32_t aMuToP, TLabelDefinition* ALabelDefinition);
    TLabelBrick* GetLabelBrick(int I) const;
    QString GetALL_LDUN() const;
    void SetALL_LDUN(const QString& Value);
    void SetOffset(int32_t Value);
    void SetVolume(int32_t Value);
    void SetAutoOffset(bool Value);
    void SetAutoVolume(bool Value);
    void SetOffsetTo(TOFFsetType Value);

    static bool isHeaderDef(const TLabelList* list);
    static bool isLineDef(const TLabelList* list);
    bool isHeaderDef() const { return isHeaderDef(this); }
    bool isLineDef() const { return isLineDef(this); }
    void DestroyAllBricksUsingDefinition(const TLabelDefinition* ALabelDefinition);
    int NumOfBricksByDefinition(const TLabelDefinition* aLabelDefinition) const;
    int32_t MaxLabelsRequired() const;
    int32_t MaxPagesRequired(bool ForAllBuilds) const;

    void Dump(const QString&, bool) override {}

protected:
    void loaded() override;
    void bricksRemade() override { FPendingRuns.clear(); }

private:
    // Labels one definition needs: ceil(values / step) x repeat.
    int64_t labelsFor(const TLabelDefinition& definition) const;
    // The definition names read (ALL_LDUN) until the loaded hook binds them:
    // each names the bricks from its first up to the next one's; a null
    // name ("@" in the file) binds none.
    struct PendingRun {
        size_t first;
        QString name;
    };
    std::vector<PendingRun> FPendingRuns;
};

class TLabelListSet : public TNamedControl {
    PLAT_CLASS(TLabelListSet, TNamedControl)
public:
    explicit TLabelListSet(plat::Component* AOwner);

    bool FAltered = false;
    int32_t FPosition = 0;

    int Count() const;
    TLabelList* GetList(int I) const;
    TLabelList* PGetLabelListByUserName(const QString& ListName) const;
    TLabelList* PMakeLabelList(const QString& AValidListName);
    void PMoveBrickSToList(const std::vector<TBrick*>& AList, const QString& ListName);
    void PAddListToList(const QString& FromList, const QString& ToList);
    bool DestroyList(const QString& AListName);
    bool PRenameList(const QString& AListName, const QString& NewListName);
    bool SortLabelList(const QString& AListName, const QString& ASortOrderString);
    bool DestroyBrick(TBrick* ABrick);
    void DestroyAllBricksUsingDefinition(const TLabelDefinition* ALabelDefinition);
    bool PrintBrick(TBrick* ABrick);
    TBrick* GetItemAtXY(int32_t muX, int32_t muY) const;
    void GetItemsin(const TBrick* ABrick, std::vector<TBrick*>& AList) const;
    void GetSameTypeTouchedBy(const TBrick* ABrick, std::vector<TBrick*>& AList) const;
    bool LabelBrickValid(const TBrick* ALabelBrick) const;
    QString GetListNameOFLabelBrick(const TBrick* ALabelBrick) const;
    int32_t MaxValueONPageZero() const;
    int32_t MaxPagesRequired(bool ForAllBuilds) const;
    int NumOfLabelBricks() const;
    int NumOfLabelBricksByDefinition(const TLabelDefinition* aLabelDefinition) const;
    void GetListNames(QStringList& AStringList) const;
    TLabelList* GetNHListByIndex(int index) const;
    QString GetPrimaryListName();
    TLabelList* PrimaryList();
    void SetPrimaryListByName(const QString& aname);

    bool GetAltered();
    void SetAltered(bool Value);

    void UnDump() override {}
    void Dump(const QString&, bool) override {}
};

class TLLSSet : public TBaseControl {
    PLAT_CLASS(TLLSSet, TBaseControl)
public:
    explicit TLLSSet(plat::Component* AOwner);
    int NumOfListSets() const { return controlCount(); }
    TLabelListSet* GetListSet(int I) const;
    void UnDump() override {}
    void Dump(const QString&, bool) override {}
};

class TLabelset : public TBaseControl {
    PLAT_CLASS(TLabelset, TBaseControl)
public:
    explicit TLabelset(plat::Component* AOwner);
    ~TLabelset() override;

    bool FAltered = false;
    TLabelDefinitionSet* LabelDefinitionSet = nullptr;
    TLabelListSet* LabelListSet = nullptr; // the current build
    TLLSSet* LLSSet = nullptr;             // the other builds

    // Definitions.
    int NumOfLabelDefinitions() const;
    TLabelDefinition* GetLabelDefinition(int I) const;
    TLabelDefinition* GetLabelDefinitionByUserName(const QString& aname) const;
    TLabelDefinition* GetHeaderLabelDefinition() const;
    TLabelDefinition* MakeLabelDefinition(int32_t aMuWidth, int32_t aMuHeight, int32_t aRotation,
                                          const QString& aName);
    QString GetLabelDefinitionUniqueUserName(const QString& aname) const;
    void GetLabelDefinitionNames(QStringList& DefinitionNames) const;
    bool ResizeFields(const std::vector<TQzBaseField*>& anItemList, const std::vector<TDeltaBrick>& ADeltaList);
    bool DestroyUnusedLabelDefinitions();
    bool AnyFieldExists() const;
    void RenameCounterWheelReferences(const QString& FromCounterName, const QString& FromWheelName,
                                      const QString& ToCounterName, const QString& ToWheelName);
    bool PrintLabelDefinition(TLabelDefinition* ALabelDefinition);
    bool DestroyField(TQzBaseField* AField);
    bool DestroyLabelDefinition(TLabelDefinition* ALabelDefinition);
    void DestroyAllBricksForDefinition(const TLabelDefinition* aLabelDefinition);

    // The current build.
    TLabelListSet* GetLabelListSet() const { return LabelListSet; }
    int NumOfLabelBrickS() const;
    bool LabelBrickValid(const TBrick* ALabelBrick) const;
    int32_t MaxValueONPageZero() const;
    bool PrintBrick(TBrick* ABrick);
    void GetItemsin(const TBrick* ABrick, std::vector<TBrick*>& AList) const;
    TBrick* GetItemAtXY(int32_t muX, int32_t muY) const;
    QString GetListNameOFLabelBrick(const TBrick* ALabelBrick) const;
    void GetSameTypeTouchedBy(const TBrick* ABrick, std::vector<TBrick*>& AList) const;

    // Lists and bricks.
    TLabelBrick* MakeLabelBrick(int32_t L, int32_t T, int32_t W, int32_t H, int32_t aRotation,
                                const QString& AListName, const QString& ALabelDefinitionName);
    TLabelList* GetLabelListByUserName(const QString& aname) const;
    QString GetLabelListUniqueUserName(const QString& AListName) const;
    TLabelList* MakeLabelList(const QString& aname);
    void MoveBrickSToList(const std::vector<TBrick*>& AList, const QString& ListName);
    void AddListToList(const QString& FromList, const QString& ToList);
    bool RenameList(const QString& AListName, const QString& NewListName);
    TBrick* GetLabelBrick_IJ(int I, int J) const;
    bool DestroyBrick(TBrick* ABrick);
    bool AlignFields(int Align);
    bool SetFont(const plat::Font& Font);

    // Pages and drawing.
    int32_t MaxPagesRequired(bool ForAllBuilds) const;
    void MaxXY();
    int Print();

    // Builds.
    int NumOfLLS() const;
    int GetCurrentLLSnum() const;
    TLabelListSet* GetLLSByUserName(const QString& AUserName) const;
    TLabelListSet* GetLLSByPosition(int APosition) const;
    int GetLLSNames(QStringList& AStringList) const;
    QString GetLLSUniqueUserName(const QString& AUserName) const;
    bool MakeNewLLS(const QString& AUserName);
    bool MakeCurrentLLS(int APosition);
    bool MoveLLSFromTo(int CurrentPos, int NewPos);
    void DestroyLLS(int APosition);
    // Every build, the current one included, in position order.
    std::vector<TLabelListSet*> Builds() const;

    bool GetAltered();
    void SetAltered(bool Value);

    void UnDump() override {}
    void Dump(const QString&, bool) override {}

protected:
    void loaded() override;

private:
    // The list of that name is free in every build or is the current build's.
    bool usableInCurrentBuild(const QString& ListName) const;
};
