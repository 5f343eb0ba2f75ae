#pragma once
// Template bricks (the die-cut positions and label areas of the stock) with
// their optional pre-print definition and template rotation, the layout
// parameters a template list was generated with, and the template list that
// streams the definition names and rotations of its bricks.
#include "document/ListObj.h"
#include "foundation/dump.h"

#include <QString>
#include <cstdint>

class TLabelDefinition;

class TTemplateBrick : public TBrick {
public:
    TTemplateBrick() = default;
    // Unbinds the pre-print definition first.
    ~TTemplateBrick() override;

    TLabelDefinition* FLabelDefinition = nullptr; // not owned; counts this brick
    // The definition name read from a file until the list's loaded hook binds it.
    QString FLabelDefinitionUserName;
    // The template rotation, 0 ... 359: stored and drawn. The brick rotation
    // of TBrick (TBrick::Rotation) is a value of its own.
    int32_t FTemplateRotation = 0;

    TLabelDefinition* LabelDefinition() const { return FLabelDefinition; }
    void SetLabelDefinition(TLabelDefinition* Value);
    // "@" when there is no definition.
    QString GetLDUserName() const;
    // "@" is kept as no name.
    void SetLDUserName(const QString& Value);
    int32_t GetRotation() const { return FTemplateRotation; }
    // A negative value gets 360 added; kept only when it then lies in 0 ... 359.
    void SetRotation(int32_t Value);

    int Print() override;

protected:
    // The pre-print definition, or the brick outline in list and template
    // views; shared by cut and user templates.
    int printTemplateBrick();
};

class TTemplateListParams : public TDumpableObj {
public:
    // By gap, everything 0, one label across and down.
    TTemplateListParams() = default;

    bool FByPitch = false;
    int32_t LeftMargin = 0, TopMargin = 0, RightMargin = 0, BottomMargin = 0;
    int32_t LabelWidth = 0, LabelHeight = 0;
    int32_t HGap = 0, VGap = 0, HPitch = 0, VPitch = 0;
    int32_t LabelsAcross = 1, LabelsDown = 1;

    // The twelve values; the gap-or-pitch mode stays.
    void Assign(const TTemplateListParams& params);
    bool GetByGap() const { return !FByPitch; }
    void SetByGap(bool Value) { FByPitch = !Value; }
    void SetByPitch(bool Value) { FByPitch = Value; }
    // The text an edit field shows for a micrometre value: the value in the
    // user's display units as a floating-point number.
    static QString EditFieldText(int32_t value);

    QString ClassName() const override { return QStringLiteral("TTemplateListParams"); }
};

// The parameters with their values published for generic editors.
class TTemplateListParamsEx : public TTemplateListParams, public plat::Persistent {
    PLAT_CLASS(TTemplateListParamsEx, plat::Persistent)
public:
    QString ClassName() const override { return QStringLiteral("TTemplateListParamsEx"); }
};

class TTemplateList : public TListController {
    PLAT_CLASS(TTemplateList, TListController)
public:
    explicit TTemplateList(plat::Component* AOwner);

    TTemplateListParamsEx Params;

    TTemplateBrick* GetTemplateBrick(int I) const;
    QString GetALL_LDUN() const;
    void SetALL_LDUN(const QString& Value);
    QString GetRotations() const;
    void SetRotations(const QString& Value);

    // By words of the user name, upper-cased: "HEADER" or "JOB ", and "LINE".
    static bool isHeaderDef(const TTemplateList* list);
    static bool isLineDef(const TTemplateList* list);
    static bool isLabelListDef(const TTemplateList* list);
    bool isHeaderDef() const { return isHeaderDef(this); }
    bool isLineDef() const { return isLineDef(this); }
    bool isLabelListDef() const { return isLabelListDef(this); }

    void UnhookAllTemplatesUsingDefinition(const TLabelDefinition* ALabelDefinition);

    void UnDump() override {}
    void Dump(const QString&, bool) override {}

protected:
    // Binds the definition names read with the bricks to the pre-print
    // definitions of the template set that owns the list.
    void loaded() override;
};
