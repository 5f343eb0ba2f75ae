#pragma once
// TfrmPanelDesigner: what the patch-panel and terminal-block designer
// windows share. Each holds two canvases and two designers: the panel
// preview, where a device designer (TBasePanelDesigner) draws the device
// with its labels, and the print preview, where a TPanelLabelDesigner lays
// those labels onto the strips of a thermal roll, with the view controller
// over both. After every strip layout the job's template is rebuilt from
// the print preview (TDesignBoxHelper::makeTemplate), so the job prints
// what the print preview shows.
//
// The base owns the canvases' designers and the view controller, asks the
// window for every label's text and font (GetSplitData, GetSplitFont),
// rebuilds the template, steps the zoom and shows or hides the data entry;
// the windows keep their device controls.
#include "editing/BaseBuildForm.h"
#include "panels/PanelSavedState.h"
#include "panels/model/PanelViewState.h"
#include "platform/json/Json.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QToolButton;
class TBaseDesigner;
class TBasePanelDesigner;
class TDesignBox;
class TDesignBoxWidget;
class TDesignFont;
class TLabelFieldItem;
class TPanelLabelDesigner;
class TPanelViewController;
class TQzPaperLayout;

class TfrmPanelDesigner : public TfrmBaseBuildSettings {
public:
    TfrmPanelDesigner(QWidget* aOwner, TFieldChangedEvent aOnFieldChanged,
                      TSplitConfigChangedEvent aOnSplitConfigChanged);
    ~TfrmPanelDesigner() override;

    // ---- label texts: both designers ask for every label ----
    virtual bool GetSplitData(TBaseDesigner* designer, TLabelFieldItem* item, TTextLayout& layout,
                              TAlignment& alignment, TDesignFont& font, void*& dataObject, QString& dataString,
                              QString& text) = 0;
    virtual bool GetSplitFont(TBaseDesigner* designer, TLabelFieldItem* item, TTextLayout& layout,
                              TAlignment& alignment, TDesignFont& font) = 0;

    // ---- template ----
    // Rebuilds the job's template from the print preview.
    virtual void UpdateTemplate() = 0;
    // Template rebuilds so far.
    int TemplateUpdateCount() const { return fTemplateUpdates; }
    // The host closed (or prints): the rebuild reports bfImmediateUpdate.
    bool ImmediateUpdate() const { return fImmediateUpdate; }

    // ---- data entry ----
    // actDataEntry is checkable: its trigger has inverted its state already.
    void ToggleDataEntryPanel();

    TBasePanelDesigner& PanelDesigner() const { return *fDesigner; }
    TPanelLabelDesigner& LabelDesigner() const { return *fLabeller; }
    TPanelViewController& ViewController() const { return *fViewController; }
    TDesignBoxWidget& PanelBox() const { return *fDesignBox; }
    TDesignBoxWidget& LabelBox() const { return *fLabelBox; }

    // A strip layout in words, "<height> Strips (<n> across)", with its
    // adjustment after separator ("+0.50mm") when it has one.
    static QString StripLayoutText(const TQzPaperLayout& layout, TDesignMeasurementUnit unit,
                                   const QString& separator);

    QAction* actDataEntry = nullptr;
    QToolButton* btnDataEntry = nullptr;
    QToolButton* btnScale = nullptr;

protected:
    // The flags both windows report, with bfImmediateUpdate while it holds.
    TBuildFormParams PanelParams() const;
    // The roll-paper table's first paper is where a new design starts (the
    // table must hold one); makeDesigner makes the device designer, named
    // name, on the panel preview once the table is read; the label designer lays its
    // strips out on that paper: a terminal block's from the paper's first
    // strip layout, a patch panel's on one strip. settingsKey: the view
    // controller's registry key (empty: its own).
    void CreateDesigners(const std::function<std::unique_ptr<TBasePanelDesigner>(TDesignBox*)>& makeDesigner,
                         const QString& name, bool terminalBlock, const QString& settingsKey = QString());
    // Both designers ask the window for their labels' texts and fonts; a
    // change of the device's ports updates the job's label set.
    void WireSplitTexts();
    // The designers' items live on the canvases: their events go first.
    void DropDesignerEvents();
    void ReleaseDesigners();
    // Rebuilds the job's template from the print preview now (nothing while
    // a rebuild runs or without a job); prepare runs first, finished after.
    void RebuildTemplate(const std::function<void()>& prepare = {}, const std::function<void()>& finished = {});
    bool TemplateUpdating() const { return fUpdatingTemplate; }
    // The device's ports and titles into the job's label definitions; a
    // change is told through OnTemplateChanged. Nothing without a label set.
    void UpdateLabelset();
    // Before the label set follows the device.
    virtual void LabelsetUpdating() {}
    // The host closed with a positive result: the design is kept and the
    // template rebuilt once more with bfImmediateUpdate; a job that was not
    // changed before stays unchanged when the rebuild leaves it as it was.
    void KeepDesign();
    // Each build's longest data (ports, titles), as the data streams hold it.
    std::vector<std::array<int32_t, 2>> StreamDataLengths() const;
    // A strip layout chosen: the label designer's strips from startStrip
    // (-1: the current one), the data entry's splits following; false when
    // the user refused it. Errors reach the caller.
    bool SetStripLayout(TQzPaperLayout* layout, int startStrip);
    // After a new strip height: the label set follows the device, and each
    // build's splits as the layout allows.
    void ApplyBuildSplits(const TBuildInfoArray& builds);
    // The print preview's page, "<w>mm x <h>mm".
    QString PageSizeText() const;
    // One zoom step of a canvas, told when it is at its limit: in to 500 %,
    // out to minPercent.
    bool StepZoom(TDesignBoxWidget& box, bool in, int minPercent);
    // The program-wide measurement unit (the "Units" setting): inches when
    // it says so, millimetres otherwise.
    static TDesignMeasurementUnit ProgramMeasurementUnit();
    // The design stored with the job: null unless it parses to a JSON object,
    // so a damaged one leaves the job editable.
    static plat::JsonValue StoredDesign();
    // The job's template file, stored with the design (empty without a job).
    QString JobTemplateFile() const;
    // The design into the job, and a changed roll-paper table to its file.
    void StoreDesign(const plat::JsonObject& config);
    static void SaveRollPapers();
    // The field font changed: both designers redraw their labels with it.
    void UpdateDesignerFonts();
    // The label-position list (a panelcombos list) in words; the rows
    // between the rows are greyed while a panel has one row.
    void ShowLabelPositions(QComboBox* combo);
    // The dialog hosting the window (not the window itself) closed with a
    // positive result over a job: the design is to be kept.
    bool HostClosedAccepted() const;
    // Closing keeps the design (bfImmediateUpdate) and a changed roll-paper table.
    void closeEvent(QCloseEvent* e) override;
    // The data-entry button shows whether the data entry is open.
    virtual void ShowDataEntryGlyph(bool on) = 0;

    TDesignBoxWidget* fDesignBox = nullptr;
    TDesignBoxWidget* fLabelBox = nullptr;
    std::unique_ptr<TBasePanelDesigner> fDesigner;
    std::unique_ptr<TPanelLabelDesigner> fLabeller;
    std::unique_ptr<TPanelViewController> fViewController;
    bool fImmediateUpdate = false;
    // The job as saved or opened, for the templates rebuilt on the way.
    TPanelSavedState fSavedState;

private:
    bool fUpdatingTemplate = false;
    int fTemplateUpdates = 0;
};
