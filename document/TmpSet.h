#pragma once
// The page template of a job: paper, cut templates (die-cut label
// positions), template options each holding named user-template lists
// (label areas inside the cut templates), pre-print definitions, part
// numbers and notes, the thermal settings of the stock, help texts, view
// settings and the pending fine adjustment. It answers where template bricks
// are, whether they are valid, and moves, resizes and draws them.
#include "document/PrePrint.h"
#include "platform/gdi/Canvas.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

class TLabelDefinition;
class TLabelDefinitionSet;
class TQzBaseField;
class TDeltaBrick;
class TThermalOptions;

class TCutTemplate : public TTemplateBrick {
public:
    // Drawn only in template mode or with pre-printing shown; 0 always.
    int Print() override;
    // Geometry edits move (left, top) or keep (width, height) the cut
    // templates inside it.
    bool SetProperty(const QString& AString) override;
};

class TUserTemplate : public TTemplateBrick {
public:
    int Print() override;
};

class TUserTemplateList;

class TCutTemplateList : public TTemplateList {
    PLAT_CLASS(TCutTemplateList, TTemplateList)
public:
    explicit TCutTemplateList(plat::Component* AOwner);

    // Not stored: the template has more than one option.
    bool Locked = false;

    TCutTemplate* MakeCutTemplate(int32_t L, int32_t T, int32_t W, int32_t H);
    TCutTemplate* GetCutTemplate(int I) const;
    int NumOfCutTemplates() const { return Count(); }
    int AddCutTemplate(TCutTemplate* ACutTemplate) { return Add(ACutTemplate); }
    bool CutTemplateValid(const TBrick* ABrick) const { return BrickValid(ABrick); }
    bool CutTemplateListValid(const TCutTemplateList* AList) const;
    bool ListIsValid() const;
    bool ContainsUserTemplateList(const TUserTemplateList* AUserTemplateList) const;

    // Cut templates show no caption.
    int Print() override;
    bool PrintBrick(TBrick* ABrick) override;

    void Dump(const QString&, bool) override {}
};

class TUserTemplateList : public TTemplateList {
    PLAT_CLASS(TUserTemplateList, TTemplateList)
public:
    explicit TUserTemplateList(plat::Component* AOwner);

    int32_t GetStepValue() const { return FStepValue; }
    int32_t GetRepeatValue() const { return FRepeatValue; }
    // R is the brick rotation (multiples of 90), not the template rotation.
    TUserTemplate* MakeUserTemplate(int32_t L, int32_t T, int32_t W, int32_t H, int32_t R);
    TUserTemplate* GetUserTemplate(int I) const;
    bool UserTemplateValid(const TBrick* ABrick) const { return BrickValid(ABrick); }
    bool UserTemplateListValid(const TUserTemplateList* AList) const;
    bool ListIsValid() const;

    void Dump(const QString&, bool) override {}
};

// One template option: user-template lists in list order.
class TUserTemplateListSet : public TNamedControl {
    PLAT_CLASS(TUserTemplateListSet, TNamedControl)
public:
    explicit TUserTemplateListSet(plat::Component* AOwner);

    bool FAltered = false;
    int32_t FPosition = 0;

    int GetCount() const;
    TUserTemplateList* getUTL(int Index) const;
    // The first non-header list whose list number is listindex + 1.
    TUserTemplateList* getUTLByListIndex(int listindex) const;
    TUserTemplateList* GetUserTemplateListBYName(const QString& ListName) const;
    int GetIndexOfUTL(const TUserTemplateList* list) const;
    QString GetUserTemplateListUniqueUserName(const QString& ListName) const;
    TUserTemplateList* MakeUserTemplateList(const QString& ListName);
    TUserTemplate* MakeUserTemplate(int32_t L, int32_t T, int32_t W, int32_t H, int32_t R, const QString& ListName);
    void AddUserTemplateList(const TUserTemplateList* AUserTemplateList);
    bool RenameList(const QString& AListName, const QString& NewListName);
    void AddListToList(const QString& FromList, const QString& ToList);
    void MoveBrickSToList(const std::vector<TBrick*>& AList, const QString& ListName);
    bool DestroyBrick(TBrick* ABrick);
    bool DestroyList(const QString& AListName);
    void SORTUserTemplateList(const QString& AListName, const QString& ASortOrderString);
    bool ADJUSTBY(int32_t muLeftShift, int32_t muTopShift, double WidthSCALE, double HeightSCALE);
    bool ResizeBrick(TBrick* ABrick, const TMuRect& ARect);
    void GetItemsin(const TBrick* ABrick, std::vector<TBrick*>& AList) const;
    void GetSameTypeTouchedby(const TBrick* ABrick, std::vector<TBrick*>& AList) const;
    TBrick* GetItematXY(int32_t muX, int32_t muY) const;
    TBrick* ContainerOf(const TBrick* ABrick) const;
    TUserTemplateList* GetUserTemplateListContaining(const TBrick* AUserTemplate) const;
    bool UserTemplateValid(const TBrick* AUserTemplate) const;
    bool UserTemplateListValid(const TUserTemplateList* AList) const;
    bool ISValid() const;
    int CountLabelLists() const;
    int Print();
    bool PrintBrick(TBrick* ABrick);
    void UnHookAllTemplatesUsingDefinition(const TLabelDefinition* ALabelDefinition);

    bool GetAltered();
    void SetAltered(bool Value);

    void UnDump() override {}
    void Dump(const QString&, bool) override {}
};

// Holds the template options that are not current.
class TUTLSSet : public TBaseControl {
    PLAT_CLASS(TUTLSSet, TBaseControl)
public:
    explicit TUTLSSet(plat::Component* AOwner);
    int Count() const { return controlCount(); }
    TUserTemplateListSet* GetOption(int I) const;
    void UnDump() override {}
    void Dump(const QString&, bool) override {}
};

enum GFTFormat : uint8_t {
    gftPaged,
    gftSingle,
    gftAcross,
    gftVertical,
    gftMultiRoll,
    gftPagedReversed,
    gftReversed,
    gftVerticalReversed
};

enum TJobDesignType : uint8_t { dtLW, dtPatchPanel, dtTerminalBlock };

class TTemplateSet : public TBaseControl {
    PLAT_CLASS(TTemplateSet, TBaseControl)
public:
    explicit TTemplateSet(plat::Component* AOwner);
    ~TTemplateSet() override;

    int32_t FIdWord = 19792, FIdStamp = 0;
    bool FAltered = false;
    QString FCAT, FAPP, FTYP, FQzPartNum, FFileId, FRemarks;
    int32_t FPaperMuWidth = 0, FPaperMuHeight = 0;
    int32_t FTemplatemuLeftShift = 0, FTemplatemuTopShift = 0, FTemplatemuWidthShift = 0,
            FTemplatemuHeightShift = 0;
    QString FVHS, FDials, FDialsImage, FMedia;
    int32_t FBFTLeft = 0, FBFTHeight = 0, FBFTTop = 0, FBFTWidth = 0;
    QString FGuide, FGuideImage, FRibbon, FRibbonImage, FGuideVideo, FRibbonVideo, FDialsVideo;
    bool FFeed = false;
    uint8_t FSpeed = 2;
    int32_t FMaxFTV = 0, FMaxFTH = 0;
    QString FTopImgName, FBotImgName;
    int32_t FImgMuWidth = 0, FImgMuHeight = 0;
    GFTFormat FGFTLayout = gftPaged;
    bool FListOrder = false;
    QString FSensorPositionImage, FSensorPositionVideo;
    int32_t FSliceMuWidth = 0, fPanelMuWidth = 0;
    bool FAutoOffsetPage = false;
    QString FSplit2, FSplit1;
    std::unique_ptr<TThermalOptions> FThermOpts;
    int32_t FMainZoom = 0, FLayoutZoom = 0;
    bool FLineOverride = false;
    plat::PenStyle FLineStyle = plat::psSolid;
    int32_t FLineSize = 200;
    bool FHSLineFull = false;
    TLabelDefinitionSet* PrePrintLabelDefinitionset = nullptr;
    TCutTemplateList* CutTemplateList = nullptr;
    TUserTemplateListSet* UserTemplateListSet = nullptr; // the current option
    TUTLSSet* UTLSSet = nullptr;                         // the other options
    QStringList PartNums, Notes;

    // Properties (the stream's accessors).
    bool GetAltered();
    void SetAltered(bool Value);
    void SetCategory(const QString& Value);
    void SetApplication(const QString& Value);
    void SetTemplateName(const QString& Value);
    void SetQzPartNum(const QString& Value);
    QString GetPartNumsCommaText() const;
    void SetPartNumsCommaText(const QString& Value);
    QString GetNotesCommaText() const;
    void SetNotesCommaText(const QString& Value);
    void SetFileId(const QString& Value);
    void SetRemarks(const QString& Value);
    int32_t GetPaperMuWidth() const;
    int32_t GetPaperMuHeight() const;
    void SetPaperMuWidth(int32_t Value);
    void SetPaperMuHeight(int32_t Value);
    void SetTemplatemuLeftShift(int32_t Value);
    void SetTemplatemuTopShift(int32_t Value);
    void SetTemplatemuWidthShift(int32_t Value);
    void SetTemplatemuHeightShift(int32_t Value);
    // The largest total fine-tune shift per axis in micrometres (0: the
    // fine tune window allows 15 % of the label).
    int32_t GetMaxFineTuneX() const { return FMaxFTH; }
    int32_t GetMaxFineTuneY() const { return FMaxFTV; }
    void SetMaxFineTuneX(int32_t Value) { FMaxFTH = Value; }
    void SetMaxFineTuneY(int32_t Value) { FMaxFTV = Value; }
    // "00" also clears Split2.
    void SetSplit1(const QString& Value);
    void SetSplits(const QString& s1, const QString& s2);
    void SetMainZoom(int32_t Value);
    void SetFeed(bool Value);
    // An empty name becomes "Rectangle.jpg" (top) or the top name (bottom).
    void SetTopImgName(const QString& Value);
    void SetBotImgName(const QString& Value);
    QString GetJSON() const;
    void SetJSON(const QString& Value);

    // Thermal values, held by the thermal options.
    TThermalOptions* ThermOpts() const { return FThermOpts.get(); }
    void SetThermOpts(const TThermalOptions& Value);
    int GetSensor() const;
    void SetSensor(int Value);
    int GetSensitivity() const;
    void SetSensitivity(int Value);
    int32_t GetOffsetX() const;
    void SetOffsetX(int32_t Value);
    int32_t GetOffsetY() const;
    void SetOffsetY(int32_t Value);
    bool GetRotated() const;
    void SetRotated(bool Value);
    int32_t GetDarkness() const;
    void SetDarkness(int32_t Value);
    int32_t GetPaperHPos() const;
    void SetPaperHPos(int32_t Value);
    int32_t GetPaperVPos() const;
    void SetPaperVPos(int32_t Value);
    int32_t GetHShift() const;
    void SetHShift(int32_t Value);
    int32_t GetDelay() const;
    void SetDelay(int32_t Value);
    int32_t GetCutPos() const;
    void SetCutPos(int32_t Value);
    int32_t GetCutFreq() const;
    void SetCutFreq(int32_t Value);
    int32_t GetDoublePrint() const;
    void SetDoublePrint(int32_t Value);
    bool GetDoubleHeat() const;
    void SetDoubleHeat(bool Value);
    bool GetRollBack() const;
    void SetRollBack(bool Value);
    QString GetCutterAction() const;
    void SetCutterAction(const QString& Value);
    bool GetCutterOn() const;
    void SetCutterOn(bool Value);

    // Template bricks.
    TCutTemplateList* GetCutTemplateList() const { return CutTemplateList; }
    TUserTemplateListSet* GetUserTemplateListSet() const { return UserTemplateListSet; }
    bool CutTemplateExists() const;
    bool UserTemplateExists() const;
    bool CutTemplateListLocked() const { return CutTemplateList && CutTemplateList->Locked; }
    TCutTemplate* MakeCutTemplate(int32_t L, int32_t T, int32_t W, int32_t H);
    void AddCutTemplate(TCutTemplate* ACutTemplate);
    TUserTemplate* MakeUserTemplate(int32_t L, int32_t T, int32_t W, int32_t H, int32_t R, const QString& ListName);
    void AddCutTemplateList(const TCutTemplateList* ACutTemplateList);
    void AddUserTemplateList(const TUserTemplateList* AUserTemplateList);
    bool CutTemplateValid(const TBrick* ACutTemplate) const;
    bool UserTemplateValid(const TBrick* AUserTemplate) const;
    bool LabelBrickValid(const TBrick* ALabelBrick) const;
    bool CutTemplateListValid(const TCutTemplateList* ACutTemplateList) const;
    bool UserTemplateListValid(const TUserTemplateList* AUserTemplateList) const;
    TBrick* ContainerOf(const TBrick* ABrick) const;
    TBrick* GetItematXY(int32_t muX, int32_t muY) const;
    void GetItemsin(const TBrick* ABrick, std::vector<TBrick*>& AList) const;
    void GetSameTypeTouchedby(const TBrick* ABrick, std::vector<TBrick*>& AList) const;
    bool MoveSelectedBrickS(const std::vector<TBrick*>& AList, int32_t muDX, int32_t muDY);
    bool ResizeBricks(const std::vector<TBrick*>& ABrickList, const std::vector<TDeltaBrick>& ADELTAList);
    bool DestroyBrick(TBrick* ABrick);
    TUserTemplateList* GetUserTemplateListContaining(const TBrick* AUserTemplate) const;
    TBrick* GetHeaderCT() const;
    TBrick* GetNonHeaderCT() const;

    // Drawing.
    void Print();
    bool PrintBrick(TBrick* ABrick);
    void PrintCutTemplatesOutline(plat::Color AColor);
    void PrintUserTemplatesRelative(plat::Color AColor, const TBrick* ACutTemplate);

    // Template options.
    int NumofUTLS() const;
    TUserTemplateListSet* GetUTLSBYUserName(const QString& AUserName) const;
    TUserTemplateListSet* GetUTLSBYPosition(int aPosition) const;
    int GetUTLSNameS(QStringList& AStringList) const;
    QString GetUTLSUniqueUserName(const QString& AUserName) const;
    bool MakeNewUTLS(const QString& AUserName);
    bool MakeCurrentUTLS(int aPosition);
    bool MoveUTLSFromTo(int CurrentPos, int NewPos);
    void DestroyUTLS(int aPosition);
    // Every option, the current one included.
    std::vector<TUserTemplateListSet*> Options() const;

    // Pre-print definitions.
    TLabelDefinition* MakePrePrintLabelDefinition(int32_t AmuWidth, int32_t AmuHeight, const QString& AName);
    bool DestroyPrePrintLabelDefinition(TLabelDefinition* ALabelDefinition);
    bool DestroyUnusedPrePrintLabelDefinitions();
    void GetPrePrintLabelDefinitionNameS(QStringList& DefinitionNameS) const;
    TLabelDefinition* GetPrePrintLabelDefinitionBYUserName(const QString& AName) const;
    bool PrintPrePrintLabelDefinition(TLabelDefinition* ALabelDefinition);
    bool ResizePrePrintFields(const std::vector<TQzBaseField*>& ANItemList, const std::vector<TDeltaBrick>& ADELTAList);
    QString GetPrePrintLabelDefinitionUniqueUserName(const QString& AName) const;
    bool DestroyPrePrintField(TQzBaseField* AField);
    bool PrePrintExists() const;

    // Template file (".qzt"): a component resource of this set in a locked
    // container under the document-file key. Save's container errors pass to
    // the caller. Load reads into this set and answers IsValid; a missing
    // file answers false, a body that is no resource shows "Invalid Template
    // format", and a record that does not read passes its error on (the set
    // is then never valid).
    bool Save(const QString& filename);
    bool Load(const QString& filename);
    // Load for a set made for this load and dropped when it fails (the
    // catalogue's entries): the record is read once, straight into this
    // set, so a record that does not read leaves it half read (and never
    // valid).
    bool LoadFresh(const QString& filename);
    bool IsValid() const;
    // The last Load showed why it failed.
    bool LoadReported() const { return FLoadReported; }

    // Slices, design type, fine adjustment.
    void SetSliceMuWidth(int32_t panelMuWidth, int32_t nonCutterSliceMuWidth);
    int32_t getSliceMuWidth() const;
    bool useSlices() const;
    TJobDesignType GetDesignType() const;
    bool isPatchPanel() const;
    // Turns the pending shifts into brick geometry; false (and nothing
    // changes) on paper without a size.
    bool CommitFineAdjust();

    void UnDump() override {}
    void Dump(const QString&, bool) override {}

protected:
    void assignTo(plat::Persistent& Dest) const override;
    void loaded() override;

private:
    void markAltered();
    void lockCutTemplates();
    // keepOnError: a record that does not read leaves this set as it was.
    bool load(const QString& filename, bool keepOnError);
    bool FLoadReported = false;
    // The brick lies within the paper, edges included.
    bool onPaper(const TBrick& b) const;
};
