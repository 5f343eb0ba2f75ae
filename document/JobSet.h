#pragma once
// The root of a job in memory: job information, template set, counter set,
// label set and the job's own graphic pool. It rolls the parts' altered flags
// up, answers the page arithmetic of printing and the page view, checks,
// moves and resizes items across the parts, and draws a page or one item on
// the current print record.
//
// The current job belongs to the main window, which replaces it with
// SetCurrentJob and frees jobs with FreeJobSet: drawing handles window
// messages, and a job being drawn is freed (and the current job replaced)
// only once its drawing has returned.
#include "document/DocumentHooks.h"
#include "document/TmpSet.h"
#include "foundation/BaseControl.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TJobInfo;
class TCounterSet;
class TCounter;
class TLabelset;
class TLabelListSet;
class TLabelList;
class TLabelBrick;
class TLabelDefinition;
class TGraphicPool;
class TQzBaseField;
struct TPrnRec;
class TDeltaBrick;
class TGS1JobCollection;
class TVersionNumber;
class QIODevice;
namespace plat {
struct Font;
}

class TJobSet : public TBaseControl, public TJobAccess {
    PLAT_CLASS(TJobSet, TBaseControl)
public:
    explicit TJobSet(plat::Component* AOwner);
    ~TJobSet() override;

    bool FAltered = false;
    TJobInfo* JobInfo = nullptr;
    TTemplateSet* TemplateSet = nullptr;
    TCounterSet* CounterSet = nullptr;
    TLabelset* Labelset = nullptr;
    // Every job has its own pool: a temporary job never touches the
    // pictures of the open one.
    TGraphicPool* GraphicPool = nullptr;

    // Altered roll-up.
    bool GetAltered();
    void SetAltered(bool Value);
    bool TemplateSetAltered();
    void SetTemplateSetAltered(bool Value);

    // Parts.
    void MakeNewTemplate(int32_t NewmuWidth, int32_t NewmuHeight);
    // Takes the given template set over.
    void ReplaceTemplateSet(TTemplateSet* aNewTemplateSet);
    void ClearLabelset();

    // Forwarded properties.
    int32_t PapermuWidth() const;
    int32_t PapermuHeight() const;
    void SetPapermuWidth(int32_t v);
    void SetPapermuHeight(int32_t v);
    QString QzPartNum() const;
    void SetQzPartNum(const QString& v);
    TJobInfo* Info() const { return JobInfo; }
    // The current job's job font (the default font without a current job).
    static plat::Font& Font();
    bool GetIsSet() const { return TemplateExists(); }
    TJobDesignType DesignType() const;
    QString JobInfo_Template_PathNoBackSlash() const;
    QString JobInfo_Template_FileNameNoExt() const;

    // Templates and items.
    bool TemplateExists() const;
    bool CutTemplateExists() const;
    bool UserTemplateExists() const;
    bool PreprintExists() const;
    bool isPatchPanel() const;
    int NumOfLabelBricks() override;
    TBrick* GetItemATXY(int32_t muX, int32_t muY) const;
    void GetItemsIn(const TBrick* ABrick, std::vector<TBrick*>& AList) const;
    void GetSameTypeTouchedBy(const TBrick* ABrick, std::vector<TBrick*>& AList) const;
    bool ItemValid(TDocItem anItem) override;
    bool LabelBrickValid(const TBrick* ALabelBrick) const;
    bool LabelBrickResizeValid(const TBrick* ALabelBrick) const;
    bool LabelListValid(const QString& AListName) const;
    bool MoveBricks(const std::vector<TBrick*>& AList, int32_t muDX, int32_t muDY);
    bool ResizeItems(const std::vector<TDocItem>& anItemList, const std::vector<TDeltaBrick>& ADeltaList);
    bool ResizeLabels(const std::vector<TBrick*>& ABrickList, const std::vector<TDeltaBrick>& ADeltaList);
    bool ResizePreprintItems(const std::vector<TQzBaseField*>& anItemList, const std::vector<TDeltaBrick>& ADeltaList);
    bool DestroyBrick(TBrick* ABrick);
    bool DestroyField(TQzBaseField* AField);
    bool AutoCreateLabels();
    bool AutoCreateLabelsINEmptyLists();
    void SetFont(const plat::Font& Font);

    // Page arithmetic.
    int32_t PageCount(bool ForAllBuilds) override;
    int32_t DoublePages() const;
    bool DoubleAvailable() const;
    int32_t GetDSInfo(int32_t AValue, int32_t& Spool);
    int32_t CountToPage(int32_t nPage);
    int32_t PagesForLength(int32_t len) const;
    int32_t LabelsForLength(int32_t len);
    int32_t RealignAtPage();

    // Draws the record's page on its canvas (the record is current while it
    // draws). A drawing started while another runs (from the messages it
    // handles) draws nothing and answers false.
    bool Print(TPrnRec& rec);
    bool PrintItem(TBrick* obj);
    bool PrintItem(TQzBaseField* obj);
    bool PrintItem(TLabelDefinition* obj);
    void PrintLabelBricksRELATIVE(plat::Color AColor, const TBrick* AUserTemplate);
    bool IsDrawing() const { return FDrawing > 0; }
    // The header line of a printed page.
    static QString PageHeaderText(int32_t pageNumber, int32_t lastPage);

    // Material tests.
    bool GetThermal() const;
    bool JobIs(const QString& jobType) const;
    bool JobTemplate(const QString& jobType) const;
    bool ContinuousStock() const;
    bool Thermal() const { return GetThermal(); }

    // Forwarded to the parts.
    // The template's pending fine adjustment (0 without a template).
    int32_t GetTemplatemuLeftShift() const;
    int32_t GetTemplatemuTopShift() const;
    int32_t GetTemplatemuWidthShift() const;
    int32_t GetTemplatemuHeightShift() const;
    void SetTemplatemuLeftShift(int32_t v);
    void SetTemplatemuTopShift(int32_t v);
    void SetTemplatemuWidthShift(int32_t v);
    void SetTemplatemuHeightShift(int32_t v);
    // The template's cut and user templates are valid and it is a template set.
    bool TemplateValid() const;
    // Turns the template's pending shifts into brick geometry (false without
    // a template or on paper without a size: nothing changes then).
    bool CommitTemplateFineAdjust();
    TCutTemplate* MakeCutTemplate(int32_t L, int32_t T, int32_t W, int32_t H);
    TUserTemplate* MakeUserTemplate(int32_t L, int32_t T, int32_t W, int32_t H, int32_t R, const QString& ListName);
    TCutTemplateList* GetCutTemplateList() const;
    TUserTemplateListSet* GetUserTemplateListset() const;
    int NumofUTLS() override;
    TLabelBrick* MakeLabelBrick(int32_t L, int32_t T, int32_t W, int32_t H, int32_t R, const QString& AListName,
                                const QString& ALabelDefinitionName);
    TLabelDefinition* MakeLabelDefinition(int32_t AmuWidth, int32_t AmuHeight, int32_t aRotation, const QString& AName);
    TLabelDefinition* MakePreprintLabelDefinition(int32_t AmuWidth, int32_t AmuHeight, const QString& AName);
    TLabelListSet* GetLabelListset() const;
    TLabelList* GetLabelListByUserName(const QString& aname) const;
    TLabelDefinition* GetLabelDefinitionByUserName(const QString& aname) const;
    int NumOfCounters() const;
    int32_t CounterSetCount(bool bDSMax) override;
    int32_t GetCounterCount(const QString& ACounterName) override;
    QString GetCounterString(const QString& ACounterName, int64_t AValue) const;
    TCounter* GetCounterByUserName(const QString& AName) const;
    QStringList& Notes();

    // Job, Vuvizerod job (".sje"), template and counter files, all locked
    // containers under the document-file key. Loading reads into a new job
    // and takes its parts over only when everything was read: a damaged
    // file leaves this job (records, pictures, GS1 data, altered flag) as it
    // was. ShowDialogs decides whether the general failure message shows.
    bool SaveTofile(const QString& AFileName);
    bool LoadFromFile(const QString& AFullFileName, bool ShowDialogs);
    bool JobToStream(QIODevice& outStream, bool bIsVuvizerod);
    // The job records of a container's content; false (this job unchanged)
    // on a read error, other errors pass to the caller.
    bool JobFromStream(const QByteArray& inStream);
    bool LoadTemplateSet(const QString& AFullFileName);
    bool SaveTemplateSet(const QString& AFullFileName);
    bool SaveCounterTofile(const QString& AFullFileName);
    bool LoadCounterFromFile(const QString& AFullFileName);
    // The GS1 data read with the last JobFromStream (the process-wide
    // collection takes it when this job is the current one).
    TGS1JobCollection* LoadedGS1() const { return FLoadedGS1.get(); }
    // The file this job was last read from or written to (empty: never
    // saved). A name given to it by a command is no file of its own.
    const QString& FileOfRecord() const { return FFileOfRecord; }

    // What the parts ask of their job.
    int32_t CurrentTemplatePosition() override;
    bool ListDown() override;
    TJobInfo* GetJobInfo() override { return JobInfo; }
    TTemplateSet* GetTemplateSet() override { return TemplateSet; }
    TCounterSet* GetCounterSet() override { return CounterSet; }
    TLabelset* GetLabelset() override { return Labelset; }
    TGraphicPool* GetGraphicPool() override { return GraphicPool; }
    bool IsSet() override { return TemplateExists(); }
    void MarkAltered() override { SetAltered(true); }

    void UnDump() override {}
    void Dump(const QString&, bool) override {}

protected:
    // Read errors of the job set node itself are skipped.
    void readState(plat::Reader& reader) override;

private:
    friend void FreeJobSet(TJobSet* job);
    friend class TJobDrawing;
    friend class TJobHold;
    template <typename F> bool draw(F&& drawing);
    int FDrawing = 0;
    int FHolds = 0;
    bool FFreePending = false;
    // Takes the parts of a job that was read (which keeps this job's old ones).
    void swapParts(TJobSet& other);
    // Reads the records into a new job and takes its parts on success; the
    // reader's message and the writing version read otherwise.
    // prepare runs on the job read before its parts are taken.
    bool readJob(const QByteArray& content, QString& error, QString& vhs,
                 const std::function<void(TJobSet&)>& prepare);
    // The GS1 data this job's wheels refer to: the process-wide collection
    // for the current job, else what the last load read (nullptr when none;
    // writing then takes the process-wide one).
    TGS1JobCollection* gs1Collection(bool forWriting);
    // True when an upgrade changed the job read.
    bool runUpgrades(const TVersionNumber& v);
    void ConvertMultiListBuilds();
    std::unique_ptr<TGS1JobCollection> FLoadedGS1;
    QString FFileOfRecord;
};

// The main window's current job (nullptr when none).
TJobSet* CurrentJob();
// Makes job current; while the current job is being drawn the change waits
// until that drawing has returned.
void SetCurrentJob(TJobSet* job);
// Frees a job now, or once its drawing has returned and its last hold went.
void FreeJobSet(TJobSet* job);

// Held by what works on a job across a nested event loop (a print run, a
// LinkWare Live request): the job is not freed under it (FreeJobSet waits for
// the last hold), and a queued change of job, such as a file handed over by
// a second start, waits while JobHeld() is true. The job may be none.
class TJobHold {
public:
    explicit TJobHold(TJobSet* job);
    ~TJobHold();
    TJobHold(const TJobHold&) = delete;
    TJobHold& operator=(const TJobHold&) = delete;

private:
    TJobSet* FJob;
};
bool JobHeld();

// The part-number families of the label stock (settings under "Printers":
// "ContinuousStockFamilies", "DoubleSidedFamilies", comma lists; none by
// default).
QStringList ContinuousStockFamilies();
QStringList DoubleSidedFamilies();
