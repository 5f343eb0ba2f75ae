#pragma once
// The LinkWare Live import window: a signed-in user browses the
// organisation's projects (ten to a page, searchable, sortable) and their
// label sets, or its equipment, picks what each data line of the job gets,
// filters, trims and decorates the rows, and imports them. The data-entry
// window reads the result through IQzLinkwareImport:
//
//   TfrmLinkwareAPIMain w(owner, &login, lwLabels, lines, current, fonts, counts, gs1Lines, rect, "Line", true);
//   if (w.Execute())
//       for (int i = 0; i < w.OutputCount(); ++i) use(w.Output(i), w.getAddToStream(i));
//   savePersona(w.ActivePersonaIndex());
//
// Every request runs synchronously on the GUI thread; the longer ones
// behind the please-wait window the editing library provides through
// LinkwareWindowHooks(). A failed request shows the error page with Retry.
#include "linkware/ui/LinkwarePainting.h"
#include "linkware/classLinkwareImport.h"
#include "linkware/classLinkwareLiveAPI.h"

#include "foundation/ui/BaseForm.h"
#include "foundation/QzEventTypes.h"
#include "import/interfaces_Kestrin.h"

#include <QFont>
#include <QRect>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QSplitter;
class QStackedWidget;
class QTimer;
class QToolButton;
class TVirtualListModel;
class QTabBar;
class TLinkwareLineTabBar;
namespace plat { class StringGrid; }

// What the editing and shell libraries give this window at start-up
// (linkware/ comes before them): the please-wait window and the help
// video. Without them no please-wait shows and help does nothing visible.
struct TLinkwareWindowHooks {
    std::function<void(const QString& aPrompt, const QString& aCaption, TColor aHeaderColour)> ShowPleaseWait;
    std::function<void()> HidePleaseWait;
    std::function<void(const QString& aVideoFile)> ShowVideo;
};
TLinkwareWindowHooks& LinkwareWindowHooks();

class TfrmLinkwareAPIMain : public TBaseForm, public IQzLinkwareImport {
public:
    // aLineFonts: the type face of each line (may be shorter than the
    // lines); aLineDataCounts: the values each line already holds;
    // aLinesWithData: the lines holding GS1 data. aDataEntryHandler is the
    // data-entry window's handler; the window keeps it for its caller.
    TfrmLinkwareAPIMain(QWidget* AOwner, TLinkwareAPILogin* aLogin, TLinkwareDataType aDataType, int aLineCount,
                        int aCurrentLine, const std::vector<QFont>& aLineFonts, const std::vector<int>& aLineDataCounts,
                        const std::vector<int>& aLinesWithData, const QRect& aClientRect,
                        const QString& aStreamIdent = QStringLiteral("Line"), bool useBuildColours = false,
                        TNotifyEvent aDataEntryHandler = {});
    ~TfrmLinkwareAPIMain() override;

    // IQzLinkwareImport
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    bool getAddToStream(int index) override;
    int OutputCount() override;
    int TotalLineCount() override;
    TStringObjectList* Output(int index) override;
    bool Execute() override;

    int ActivePersonaIndex() const;
    int GetActivePersonaIndex() const { return ActivePersonaIndex(); }
    const TNotifyEvent& DataEntryHandler() const { return fDataEntryHandler; }

    // State the tests and the data-entry window look at.
    int CurrentLine() const { return fOutputIndex; }
    TLinkwareImportCollection& Imports() { return *fOutput; }
    TLinkwareImportBase* CurrentImport() const;
    TLinkwareProjects* Projects() const { return fProjects.get(); }
    TLinkwareBaseList* CurrentAPI() const;
    TLinkwareAPIBaseClass* LastRequest() const { return fLastAPI; }
    int ProjectPageIndex() const { return fProjectPageIndex; }

    // Operations (the controls call them; so may tests).
    void SelectLine(int index);
    void UpdateOutput();
    void ApplyFilter();
    void SetStatusFilter(const std::vector<int>& aStatuses);
    void Search(const QString& aText, TSearchOperator aOperator);
    void ClearSearch();
    void ToggleRow(int aRow);
    void MoveCopyLines(QObject* Sender, int aFromIndex, const std::vector<int32_t>& aToIndexes,
                       TStreamOperation aOperation, bool* aResult = nullptr);
    void ClickProject(int aRow);
    void ClickLabelSet(int aRow);
    void ClickAssetHeader(int aCol);
    void ChoosePersona(int index);
    void ApplySortOrder(int aOrder);
    void ShowFilterPage();
    void BackToList();
    TColor LineColour() const;

    // Header
    plat::Panel* pnlHeader;
    QLabel* imgHeader;
    QLabel* lblTitle;
    QLabel* lblOrganisation;
    QComboBox* cmbPersonas;
    // Left pane
    QStackedWidget* pgLeft;
    QWidget* tabLabelSets;
    QWidget* tabAssets;
    QWidget* tabFilter;
    QWidget* tabError;
    QLabel* lblProjectsHeader;
    QLabel* lblSortedBy;
    QLineEdit* txtSearch;
    QLabel* lblCacheInfo;
    plat::StringGrid* grdProjects;
    plat::Button* btnPrevProjects;
    QLabel* pnlProjectsPage;
    plat::Button* btnNextProjects;
    QWidget* pnlSearchInfo;
    QLabel* lblSearchInfo;
    plat::Button* btnClearSearch;
    plat::Button* btnRefresh;
    QLabel* lblLabelSetsHeader;
    plat::StringGrid* grdLabelSets;
    QLabel* pnlNoLabelsets;
    plat::Button* btnPrevLabelsets;
    QLabel* pnlLabelsetsPage;
    plat::Button* btnNextLabelsets;
    QLabel* lblAssetsHeader;
    QListWidget* grdProperties;
    plat::StringGrid* grdAssets;
    QLabel* lblFilterTitle;
    QWidget* pnlStatus;
    QLabel* lblStatusCaption;
    QListWidget* lbCableStatusFilter;
    plat::Button* btnStatusAll;
    plat::Button* btnStatusMisc;
    plat::Button* btnStatusFail;
    plat::Button* btnStatusPass;
    plat::Button* btnStatusNone;
    QWidget* pnlAssetType;
    QComboBox* cmbFilterHWType;
    QLineEdit* edtStart;
    QLineEdit* edtCount;
    QCheckBox* chkToTheEnd;
    plat::Button* btnClearFilter;
    QWidget* pnlSort;
    QLabel* lblSortTitle;
    QLabel* lblSortCaption;
    QListWidget* lbSortOrder;
    plat::Button* btnApplySort;
    plat::Button* btnBackToList;
    QLabel* imgError;
    QLabel* lblError;
    plat::Button* btnRetry;
    plat::Button* btnCloseError;
    // Right pane
    QTabBar* tabSplits; // a TLinkwareLineTabBar
    QWidget* pnlColourStrip;
    QLabel* lblLineHeader;
    QLabel* imgLineWarning;
    QLabel* lblAssetHeader;
    QLabel* lblFiltering;
    plat::Button* btnCopyMove;
    plat::Button* btnTrim;
    plat::Button* btnInsertText;
    plat::Button* btnFilterSort;
    QLineEdit* txtFind;
    QCheckBox* chkSelectAll;
    QToolButton* btnTextOptions;
    QWidget* pnlTextOptions;
    QLineEdit* edtPrefix;
    QWidget* pnlSeparatorRow;
    QLabel* lblSeparator;
    QLineEdit* edtSeparator;
    QLineEdit* edtSuffix;
    QListView* lbOutput;
    QLabel* pnlNoData;
    QLabel* lblFooterCount;
    plat::Button* btnClearLine;
    // Footer
    QLabel* lblURL;
    QCheckBox* chkLogout;
    QCheckBox* chkAddToStream;
    plat::Button* btnImport;
    plat::Button* btnCancel;
    plat::Button* btnHelp;
    // 1 second each; the tests fire them.
    QTimer* tmrLastFetched;
    QTimer* tmrFilter;

protected:
    void DoShow() override;
    bool CloseQuery() override;
    void done(int r) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TLinkwareLineTabBar;
    void BuildHeader(QWidget* parent);
    QWidget* BuildLabelSetPage();
    QWidget* BuildAssetPage();
    QWidget* BuildFilterPage();
    QWidget* BuildErrorPage();
    QWidget* BuildRightPane();
    void BuildFooter(QWidget* parent);
    void Connect();

    void BeginUpdate() { ++fUpdateCount; }
    void EndUpdate() { fUpdateCount = fUpdateCount > 0 ? fUpdateCount - 1 : 0; }
    bool IsUpdating() const { return fUpdateCount > 0; }

    // Window (first show, personas, closing)
    void InitWindow();
    void InitCaptions();
    void LoadData(const std::function<void()>& aBeforeLoad);
    void FillPersonas();
    void HandleBeforeSwitchPersona();
    void HandleAfterSwitchPersona();
    void FormClose();
    void ShowPleaseWait();
    void HidePleaseWait();
    // Runs a request; a reply that cannot be read is reported, never thrown on.
    void RunRequest(const std::function<void()>& aRequest);
    void SendRequest(TLinkwareAPIBaseClass* aList);

    // Browser (left pane)
    void SetupGrids();
    void GetProjects(bool aRefetch);
    void GetProjectsJson(const QString& aJson);
    void ProjectsFetched(TLinkwareAPIBaseClass* aRequest);
    void FillProjectsGrid();
    void UpdateProjectPaging();
    void UpdateCacheInfo();
    void GetLabelSets(const QString& aProjectID, bool aRefetch);
    void LabelSetsFetched(TLinkwareAPIBaseClass* aRequest);
    void FillLabelSetsGrid();
    void UpdateLabelsetPaging();
    TLinkwareLabels* GetLabelsAPI(int aLine);
    void FetchLabels(TLinkwareLabelSet* aLabelSet, bool aRefetch);
    void LabelsFetched(TLinkwareAPIBaseClass* aRequest);
    void SelectProject(const QString& aProjectID);
    TLinkwareAssets* GetAssetsAPI(int aLine);
    void FetchAssets(bool aRefetch);
    void AssetsFetched(TLinkwareAPIBaseClass* aRequest);
    void ShowDataPage();
    void RequestFailed(TLinkwareAPIBaseClass* aRequest);
    void ShowErrorPage(TLinkwareAPIBaseClass* aRequest);
    void Retry();
    void Refresh();
    void FillSortList();
    TLinkwareLabelsets* LabelsetsSlot(int aLine) const;
    void DropProjectRows();
    void DropLabelSetRows();
    void SetSelectedProject(const TLinkwareProject* p);
    void ForgetSelectedProject() { SetSelectedProject(nullptr); }

    // Lines (right pane)
    void OutputUpdated();
    void UpdateFooter();
    void UpdateFilterButton();
    void UpdateNoData();
    void TransformsUpdated(TLinkwareImportBase* aLine);
    void LineCleared();
    void ShowTextOptions();
    void SetTextOptionsExpanded(bool aExpanded);
    void TextOptionEdited();
    void ShowEquipmentProps();
    void ShowFilter();
    void FilterApplied(TLinkwareImportBase* aLine);
    void FilterFieldEdited(bool aCount);
    void FindInOutput(const QString& aText);
    void SelectAllClicked();
    void EditRow(int aRow);
    void CopyMoveClicked();
    // False, with the message, when the line has no rows to work on.
    bool LineHasRows(const TLinkwareImportBase* aLine) const;
    void TrimClicked();
    void InsertTextClicked();
    void ClearLineClicked();
    void IntervalTextsChanged();
    void UpdateFilteringLink();
    void UpdateAddToStreamCaption();
    void RefreshRows();
    void RepaintLists();
    QString StreamHeader(int aLine) const;

    TLinkwareAPILogin* fLogin;
    TLinkwareDataType fDataType;
    int fLineCount;
    std::unique_ptr<TLinkwareImportCollection> fOutput;
    int fOutputIndex = 0;
    std::vector<QFont> fLineFonts;
    std::vector<int> fLinesWithData;
    QString fStreamIdent;
    bool fUseBuildColours;
    QRect fParentRect;
    bool fSyncChecksBetweenLines;
    std::vector<int> fVisitedTabs{0};
    bool fInit = true;
    int fUpdateCount = 0;
    bool fDestroying = false;
    TNotifyEvent fDataEntryHandler;

    std::unique_ptr<TLinkwareProjects> fProjects;
    std::vector<std::unique_ptr<TLinkwareLabelsets>> fLabelsetsList;
    TLinkwareLabelsets* fLabelsets = nullptr;
    TLinkwareLabels* fActiveLabels = nullptr;
    TLinkwareAssets* fActiveAssets = nullptr;
    TLinkwareCollection fAPICache;
    TLinkwareAPIBaseClass* fLastAPI = nullptr;
    // The project whose label sets show, kept by identity: the project
    // list frees its records on every refetch and search.
    QString fSelectedProjectID;
    QString fSelectedProjectName;
    TSearchOperator fSearchOperator = soAnd;
    int fProjectPageSize = 10;
    int fProjectPageIndex = 0;
    int fProjectsPageCount = 1;
    int fLabelsetPageSize = 1;
    int fLabelsetPageIndex = 0;
    int fLabelsetPageCount = 1;
    bool fProjectsNeedAutoWidth = true;
    QSize fTrimClientRect;
    std::vector<std::unique_ptr<TLinkwareLabel>> fStatusSamples;
    int fPleaseWaitDepth = 0;

    TVirtualListModel* fOutputModel;
    TImportItemDelegate* fOutputDelegate;
};
