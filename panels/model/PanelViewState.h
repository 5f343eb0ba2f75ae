#pragma once
// What the two panel windows share, without a widget: the pair of designers
// of a window (device and label strip designer, neither owned), the chosen
// roll width and strip layout of the roll-paper table (entries of the one
// table, not owned), the last device and paper choices kept in the settings
// store under "PatchPanel" or "TerminalBlock", the check of a new strip
// height against the builds and their data, and the strip layouts applied to
// both designers. TPanelViewController (panels/) adds the windows' lists,
// dialogs and design boxes.
//
// The Saved... setters write the settings value only when it differs from
// the value in memory; the routines that say "in memory" do not write.
#include "designitems/constants_design.h"
#include "designitems/constants_patchPanel.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

class TBasePanelDesigner;
class TPanelLabelDesigner;
class TQzPaperSize;
class TQzPaperLayout;
class TDataStreamCollection;
class TTemplateSet;
class TDesignBox;

// One build of the label strip designer, for a proposed strip height.
struct TBuildInfo {
    int32_t BuildIndex = 0;
    bool HasTitles = false;
    bool HasPorts = false;
    int32_t CurrentSplitCount = 0;
    int32_t MaxSplitCount = 0;
    int32_t SplitDiff = 0;
    int32_t DataCount = 0;
};
using TBuildInfoArray = std::vector<TBuildInfo>;

class TPanelViewState;
using TBuildInfoArrayEvent =
    std::function<void(TPanelViewState* sender, const TBuildInfoArray& builds, TQzPaperLayout* layout)>;

// What a strip height would do to the builds: errors refuse it, warnings
// (possible loss of data) ask first.
struct TStripHeightCheck {
    TBuildInfoArray Builds;
    QStringList Errors;
    QStringList Warnings;
    // The lines of the message, joined by CR LF; the warnings end with the question.
    QString ErrorText() const;
    QString WarningText() const;
};

// The header of the strip-height messages.
inline const QString PanelConfigurationHeader = QStringLiteral("Patch Panel Configuration");

class TPanelViewState {
public:
    TPanelViewState(TBasePanelDesigner* aDesigner, TPanelLabelDesigner* aLabeller,
                    TDesignMeasurementUnit aMeasurementUnit);
    virtual ~TPanelViewState();
    TPanelViewState(const TPanelViewState&) = delete;
    TPanelViewState& operator=(const TPanelViewState&) = delete;

    // ---- brackets ----
    void beginUpdate();
    void endUpdate();
    void beginDesignBoxUpdate();
    void endDesignBoxUpdate();

    // ---- saved settings ----
    void ReadSavedDeviceInfo();
    void ReadSavedPaperInfo();
    void UpdateSavedRegistryValues();
    void SetMaterialFromSaved();
    // "patchpanelfavourites.qzjs" in the per-user data folder, computed once.
    const QString& FavouritesFileName();

    // ---- paper and strip height ----
    void SetPaperSize(TQzPaperSize* Value);
    void UpdateLayoutFromStripHeight(int32_t aStripHeightMu);
    void SetPaperLayout(TQzPaperLayout* Value);
    void ApplyPaperLayout();
    void UpdateLabellerHeight();
    void UpdateDesignerStripHeightFromSaved();
    // The builds and messages of a strip height (no dialog).
    TStripHeightCheck CheckStripHeight(int32_t aProposedStripHeightMu, const TDataStreamCollection* DataStreams) const;
    // Here: true only without errors and warnings. The windows ask the user.
    virtual bool ValidateStripHeight(int32_t aProposedStripHeightMu, const TDataStreamCollection* DataStreams);
    // aLayout, or the current roll width's layout of exactly orNewStripHeightMu
    // (plat::Exception when neither is there). False when the check refused it:
    // then nothing changed. Checked: the caller has asked already.
    bool SetLabelHeight(const TDataStreamCollection* DataStreams, TQzPaperLayout* aLayout,
                        int32_t orNewStripHeightMu, bool checked = false);

    // ---- device settings ----
    void UpdateSplitCount(int32_t aSplitCount);
    void UpdateLabelPosition(TPanelLabelPosition labelPos);
    void UpdateLabelFonts();
    void UpdateJobInfo(TTemplateSet& TemplateSet);
    void SetMeasurementUnits(TDesignMeasurementUnit a);
    // With an empty list, in both designers' design boxes.
    void SelectSplitItems(int32_t aBuildNumber, int32_t aListIndex, int32_t aSplitIndex,
                          const std::vector<TDesignBox*>& aDesignBoxes);

    // ---- zoom steps (percent) ----
    static int32_t ZoomInPercent(int32_t s);
    // At most 500, the canvas's limit.
    static int32_t ZoomOutPercent(int32_t s);

    // ---- fine-tune displays: {header, amount} ----
    QStringList StripAdjustTexts(int32_t aStripHeightMu) const;
    QStringList LeftOffsetTexts(int32_t aStripHeightMu) const;

    // ---- properties ----
    TBasePanelDesigner* Designer() const { return fDesigner; }
    TPanelLabelDesigner* Labeller() const { return fLabeller; }
    const QString& SettingsRegKey() const { return fSettingsRegKey; }
    void SetSettingsRegKey(const QString& v) { fSettingsRegKey = v; }
    TDesignMeasurementUnit MeasurementUnits() const { return fMeasurementUnits; }
    bool SelectMatchingSplitItems() const { return fSelectMatchingSplitItems; }
    void SetSelectMatchingSplitItems(bool v) { fSelectMatchingSplitItems = v; }
    TQzPaperSize* PaperSize() const { return fPaperSize; }
    TQzPaperLayout* PaperLayout() const { return fPaperLayout; }
    int32_t LeftOffsetMu() const;
    void SetLeftOffsetMu(int32_t v);

    const QString& SavedMaterialCode() const { return fSavedMaterialCode; }
    void SetSavedMaterialCode(const QString& v);
    TPanelType SavedPanelType() const { return FSavedPanelType; }
    virtual void SetSavedPanelType(TPanelType v);
    int32_t SavedPanelPortCount() const { return FSavedPanelPortCount; }
    void SetSavedPanelPortCount(int32_t v);
    int32_t SavedPanelRowCount() const { return FSavedPanelRowCount; }
    void SetSavedPanelRowCount(int32_t v);
    int32_t SavedPaperSizeMu() const { return fSavedPaperSizeMu; }
    virtual void SetSavedPaperSizeMu(int32_t v);
    int32_t SavedPanelGroupCount() const { return FSavedPanelGroupCount; }
    void SetSavedPanelGroupCount(int32_t v);
    int32_t SavedStripHeightMu() const { return fSavedStripHeightMu; }
    virtual void SetSavedStripHeightMu(int32_t v);

    TBuildInfoArrayEvent AfterSetLabelHeight;
    std::function<void(TQzPaperLayout* sender)> OnInitSplitControls;

protected:
    // The strip-height list of the window, rebuilt after a new height.
    virtual void RefreshStripHeightList() {}
    void writeSetting(const QString& name, const QString& value) const;
    // The field takes the value; the setting is written only when it changed.
    template <class T>
    void store(T& field, const T& value, const char* name, const QString& text);
    bool highDensity() const;

    TBasePanelDesigner* fDesigner;
    TPanelLabelDesigner* fLabeller;
    TDesignMeasurementUnit fMeasurementUnits;
    QString fSavedMaterialCode;
    TPanelType FSavedPanelType = pnlCopper;
    int32_t FSavedPanelPortCount = 0;
    int32_t FSavedPanelRowCount = 0;
    int32_t fSavedPaperSizeMu = 0;
    int32_t FSavedPanelGroupCount = 0;
    int32_t fSavedStripHeightMu = 0;
    QString fFavouritesFilename;
    bool fSelectMatchingSplitItems = true;
    TQzPaperSize* fPaperSize = nullptr;
    TQzPaperLayout* fPaperLayout = nullptr;
    QString fSettingsRegKey = QStringLiteral("PatchPanel");
};

// Enumeration names of TPanelType.
inline const std::array<QString, 4> PanelTypeEnumNames{QStringLiteral("pnlCopper"), QStringLiteral("pnlFibre"),
                                                       QStringLiteral("pnlFibreHiDen"),
                                                       QStringLiteral("pnlTerminalBlock")};
