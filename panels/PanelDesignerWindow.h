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
// rebuilds the template, steps the zoom and shows or hides the data entry,
// makes the commands from the window's table and holds the lists and
// buttons both windows have; the windows keep their device controls and
// supply only the steps in which they differ (the virtual hooks below).
#include "editing/BaseBuildForm.h"
#include "foundation/ui/RibbonCommands.h"
#include "panels/PanelSavedState.h"
#include "panels/model/PanelViewState.h"
#include "platform/json/Json.h"

#include <array>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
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
class TQzPaperSize;

class TfrmPanelDesigner : public TfrmBaseBuildSettings {
public:
    TfrmPanelDesigner(QWidget* aOwner, TFieldChangedEvent aOnFieldChanged,
                      TSplitConfigChangedEvent aOnSplitConfigChanged);
    ~TfrmPanelDesigner() override;

    // One label across each strip.
    int GetSplitAcross() override { return 1; }

    // ---- label texts: both designers ask for every label ----
    // What the designers ask of a label item (whichever designer asks): its
    // text, and its look where its field gives one.
    bool GetSplitData(TBaseDesigner* designer, TLabelFieldItem* item, TTextLayout& layout, TAlignment& alignment,
                      TDesignFont& font, void*& dataObject, QString& dataString, QString& text);
    bool GetSplitFont(TBaseDesigner* designer, TLabelFieldItem* item, TTextLayout& layout, TAlignment& alignment,
                      TDesignFont& font);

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

    // The measurement unit follows the data entry's: the view controller
    // first, then the window's own controls (nothing before the designers
    // are made).
    void ApplyMeasurementUnit() final;

    // The current field's font into the window's font controls (nothing
    // before they are made).
    void UpdateFontControls() final;

    // ---- strip and label-position lists ----
    // A strip layout chosen in combo (a list of the roll's layouts).
    virtual void ApplyStripLayout(QComboBox* combo) = 0;
    // A label position chosen: those between the rows are told and refused
    // while the panel has one row.
    void ApplyLabelPosition(int index);

    // Registers the window class T with the editor registry as name.
    template <class T>
    static void RegisterDesigner(const QString& name)
    {
        RegisterBuildFormClass(name, [](QWidget* owner, TFieldChangedEvent onField, TSplitConfigChangedEvent onSplit) {
            return new T(owner, std::move(onField), std::move(onSplit));
        });
    }

    // Both windows' commands of the same name and kind.
    QAction *actDataEntry = nullptr, *actPanelPreview = nullptr, *actLabelPreview = nullptr;
    QToolButton* btnDataEntry = nullptr;
    QToolButton* btnScale = nullptr;
    QToolButton *btnPrevPanel = nullptr, *btnNextPanel = nullptr, *btnAutoSize = nullptr;
    QLabel* lblNavigator = nullptr;
    QComboBox *cmbMaterial = nullptr, *cmbStripHeight = nullptr, *cmbLabelPos = nullptr, *cmbFontSize = nullptr;

protected:
    // A label's look, as the designers take it.
    struct TSplitLook {
        TTextLayout& Layout;
        TAlignment& Alignment;
        TDesignFont& Font;
    };
    // The label's text (dataString: what a barcode or GS1 field encodes,
    // where it differs) and its look where its field gives one.
    virtual bool SplitData(TLabelFieldItem& item, const TSplitLook& look, QString& dataString, QString& text) = 0;
    // The look of the label's text field; false without one.
    virtual bool SplitFont(TLabelFieldItem& item, const TSplitLook& look) = 0;
    // The window's commands as its table makes them; the ones both windows
    // have are bound here, the data entry's toggle wired.
    void CreateCommands(const std::vector<TCommandDef>& table);
    QAction* Command(const char* name) const { return fCommands[name]; }
    const plat::TCommandActions& Commands() const { return fCommands; }
    // A control's handler that does nothing while the window fills its
    // controls (IsUpdating): only the user's changes act. The handler takes
    // the signal's arguments or none.
    template <class Sender, class Signal, class Handler>
    void OnUserChange(Sender* sender, Signal signal, Handler handler)
    {
        // Constrained, so that Qt's probing of the slot's arity with fewer
        // arguments finds no call rather than a failing body (Clang).
        connect(sender, signal, this,
                [this, handler](auto... args) -> void
                    requires(std::is_invocable_v<const Handler&, decltype(args)...> ||
                             std::is_invocable_v<const Handler&>)
        {
            if (!IsUpdating())
                CallHandler(handler, args...);
        });
    }
    // The call is kept dependent on the handler's type: Clang checks a call
    // that is not, even in a discarded branch.
    template <class Handler, class... Args>
    static void CallHandler(const Handler& handler, Args... args)
    {
        if constexpr (std::is_invocable_v<const Handler&, Args...>)
            handler(args...);
        else
            handler();
    }
    // The strip list lays the strips out, the label-position list places the labels.
    void WireStripLists();
    // The field's font into the font controls, inside one update of them.
    virtual void ShowFieldFont(const TFieldFontInfo& font) = 0;
    // After the font controls show the field's font.
    virtual void FieldFontShown() {}
    // A size chosen or typed in the font-size list (a list with an edit).
    virtual void FontSizeChosen() = 0;
    void WireFontSizeList();
    // The label-position list shows the designer's position (none past the four).
    void ShowLabelPosition();
    // After a label position was applied.
    virtual void LabelPositionApplied() {}
    // The window's own controls after the unit changed.
    virtual void MeasurementUnitApplied() = 0;
    // Rebuilds the template from a control's handler: a design the template
    // cannot take is told, not thrown through the event loop.
    void UpdateTemplateTelling();
    // The paper a job opens on: the saved material, roll and strip, or those
    // the job's part number names (remember: they become the saved ones).
    struct TPaperChoice {
        QString Material;
        int32_t StripMu = 0, PaperMu = 0;
    };
    TPaperChoice SavedPaperChoice(bool remember) const;
    // The chosen roll onto the designers, with its material and the strip
    // layout closest to the chosen strip; rollChosen runs once the roll is
    // set, noLayout where the roll has no layout near it. nullptr (nothing
    // changed) without such a roll.
    TQzPaperSize* OpenOnPaper(const TPaperChoice& choice, const std::function<void()>& rollChosen,
                              const std::function<void()>& noLayout);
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
    // Before the labels' texts or looks may change: the label set follows
    // the device, or the field font changed.
    virtual void LabelTextsChanging() {}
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
    // The font into the current field (reset: the field's default) at the
    // field's auto size; both designers redraw their labels with it.
    void ApplyLabelFont(const plat::Font* font, bool reset = false);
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
    plat::TCommandActions fCommands;
    bool fUpdatingTemplate = false;
    int fTemplateUpdates = 0;
};
