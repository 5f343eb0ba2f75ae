/*
 * Connects the state kept by TPanelViewState and the two designers to the Qt controls of a
 * designer window. The Init methods empty a list, fill it and select the entry that matches the
 * designer, with the box's signals blocked, so a refill is not taken for a user's choice. Most
 * lists rely on position: an entry's index is the enum's ordinal or the number less one. Paper and
 * strip lists carry borrowed pointers to the roll table's objects instead. Some refills also
 * correct a designer value that no longer fits the list, so they belong after the change that
 * altered the limits.
 */
#include "panels/PanelViewController.h"

#include "designer/DesignBoxOptions.h"
#include "designer/ui/DesignBoxWidget.h"
#include "designitems/ui/dlgDesignBoxScale1.h"
#include "foundation/ui/Confirm.h"
#include "panels/model/Design_LabelItems.h"
#include "panels/model/Designer_Labels.h"
#include "panels/model/Designer_Panel.h"
#include "panels/model/classQzThermalRollPapers.h"
#include "panels/model/classQzThermalRollPapersHelper.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace {

// Clears the box and refills it without its signals reaching the window.
class TRefill {
public:
    // The blocker is a member built before this body runs, so the clearing is silent too. It lasts
    // until the TRefill leaves its scope, which covers the setCurrentIndex calls after the fill.
    explicit TRefill(QComboBox* box) : fBlocker(box) { box->clear(); }

private:
    QSignalBlocker fBlocker;
};

// Both ends are included, so the entry for value v sits at index v - from. Nothing is added when
// to is less than from.
void fillNumbers(QComboBox* box, int from, int to)
{
    for (int i = from; i <= to; ++i)
        box->addItem(QString::number(i));
}

// Adds the names in table order; callers select with int(value), which holds only while that order
// follows the enum's ordinals.
template <class E>
void fillEnumNames(QComboBox* box)
{
    for (const char* name : TEnumNames<E>::names)
        box->addItem(QString::fromLatin1(name));
}

} // namespace

TPanelViewController::TPanelViewController(TBasePanelDesigner* aDesigner, TPanelLabelDesigner* aLabeller,
                                           TDesignMeasurementUnit aMeasurementUnit)
    : TPanelViewState(aDesigner, aLabeller, aMeasurementUnit)
{
}

// Errors refuse the height outright and hide any warnings found with them. Warnings alone leave
// the decision to the user, whose answer is the result.
bool TPanelViewController::ValidateStripHeight(int32_t aProposedStripHeightMu,
                                               const TDataStreamCollection* DataStreams)
{
    const TStripHeightCheck check = CheckStripHeight(aProposedStripHeightMu, DataStreams);
    if (!check.Errors.isEmpty()) {
        ShowInfo(check.ErrorText(), PanelConfigurationHeader, ApplicationTitle());
        return false;
    }
    if (!check.Warnings.isEmpty())
        return ConfirmYesNo(check.WarningText(), PanelConfigurationHeader, ApplicationTitle());
    return true;
}

// Refills the strip list and brings both designers to the current layout. The label designer's
// update bracket spans the whole change, and the split controls are told only after it has closed.
void TPanelViewController::UpdateStripHeights(QComboBox* aStripHeightCombo)
{
    if (!aStripHeightCombo)
        return;
    if (fLabeller)
        fLabeller->BeginUpdate();
    // The first box passed in is remembered as the controller's strip list; later calls with
    // another box leave that reference alone.
    InitStripHeightCombo(aStripHeightCombo, !cmbStripHeight);
    // The refill has selected the entry closest to the saved strip height. A current layout
    // overrides that with its own entry, found by pointer; if it is not in the list, the closest
    // one stays selected. Without a current layout the selection is cleared, so that a mere guess
    // is not shown as chosen.
    if (fPaperLayout) {
        if (fDesigner)
            fDesigner->ReadPaperSettings(*fPaperLayout);
        if (fLabeller)
            fLabeller->ReadPaperSettings(*fPaperLayout);
        const QSignalBlocker blocker(aStripHeightCombo);
        for (int i = 0; i < aStripHeightCombo->count(); ++i)
            if (aStripHeightCombo->itemData(i).value<void*>() == fPaperLayout)
                aStripHeightCombo->setCurrentIndex(i);
    } else {
        const QSignalBlocker blocker(aStripHeightCombo);
        aStripHeightCombo->setCurrentIndex(-1);
    }
    if (aStripHeightCombo->currentIndex() < 0)
        aStripHeightCombo->setPlaceholderText(QStringLiteral("Please select..."));
    if (fLabeller)
        fLabeller->EndUpdate();
    if (fPaperLayout && OnInitSplitControls)
        OnInitSplitControls(fPaperLayout);
}

void TPanelViewController::SelectSplitItems(int buildNumber, int listIndex, int rowIndex)
{
    TPanelViewState::SelectSplitItems(buildNumber, listIndex, rowIndex, {});
}

// ---- screen ----

void TPanelViewController::ZoomIn(TDesignBox& designBox)
{
    // The scale is a factor while the zoom steps are whole percents. Rounding matters because 0.29
    // * 100 comes out just below 29 in floating point and truncation would make it 28.
    const int s = int(std::lround(designBox.Scale() * 100));
    designBox.SetScale(ZoomInPercent(s) / 100.0);
}

void TPanelViewController::ZoomOut(TDesignBox& designBox)
{
    const int s = int(std::lround(designBox.Scale() * 100));
    designBox.SetScale(ZoomOutPercent(s) / 100.0);
}

void TPanelViewController::LaunchScaleDlg(QWidget* Owner, TDesignBox& DesignBox)
{
    // The dialog is parented to the window around the owner's parent, or to the owner's own window
    // when it has no parent; without an owner it has none.
    QWidget* form = Owner ? (Owner->parentWidget() ? Owner->parentWidget()->window() : Owner->window()) : nullptr;
    TdlgDesignBoxScale dlg(form);
    dlg.SetTitle(QStringLiteral("Scale"));
    dlg.SetScale(DesignBox.Scale());
    dlg.SetFitToWindow(DesignBox.FitToWindow());
    dlg.SetFitToWidth(DesignBox.FitToWidth());
    // A cancelled dialog leaves the scale and both fit settings as they were.
    if (!dlg.Execute())
        return;
    DesignBox.SetScale(dlg.Scale());
    DesignBox.SetFitToWindow(dlg.FitToWindow());
    DesignBox.SetFitToWidth(dlg.FitToWidth());
}

// Gives the canvases one common look and behaviour, skipping null entries. It also puts the scale
// back to 1.0 and the mode to selection, so calling it on a canvas in use discards the user's
// zoom.
void TPanelViewController::InitDesignBoxes(const std::vector<TDesignBoxWidget*>& designBoxes)
{
    for (TDesignBoxWidget* w : designBoxes) {
        if (!w)
            continue;
        TDesignBox& box = *w;
        // The settings are grouped into one update, which must be closed by the Endupdate at the
        // end of the same pass.
        box.BeginUpdate();
        TDesignBoxGridOptions& grid = box.GridOptions();
        grid.SetColor(TColor(0xEBCE87));
        grid.SetSizeMm(5);
        grid.SetSnapToGrid(false);
        box.SelectionStyle().SetGrabHandleCanSize(TDesignSelectionGrabHandleStyle::ghsSquare);
        box.SelectionStyle().SetGrabHandleNoSize(TDesignSelectionGrabHandleStyle::ghsNone);
        box.SetBackgroundColor(TColor(0xFFFF00));
        box.Background().SetGradient(TDesignGradient::dgVertical);
        box.SetWantTabs(true);
        box.SetTextOptions(TDesignBoxTextOptions{});
        box.SetClipboardOptions(TDesignBoxClipboardOptions{TDesignBoxClipboardOption::coObfuscateClipboard});
        box.SetScale(1.0);
        box.SetMode(TDesignBoxMode::dbmSelect);
        box.MouseInteraction().DragSelect = false;
        box.SetPrintOptions(TDesignPrintOptions{});
        box.AlignmentGuideOptions().Active = false;
        box.SetBorderStyle(TBorderStyle::bsNone);
        w->setFrameShape(QFrame::NoFrame);
        w->setToolTip(QStringLiteral("Click on the label items in the diagram to interact with them"));
        box.Endupdate(false);
    }
}

// Hides actions by their "category" property. An action without that property reads as an empty
// string and stays visible.
void TPanelViewController::InitActionList(const QList<QAction*>& actions)
{
    for (QAction* a : actions)
        if (a && a->property("category").toString() == QLatin1String("Debug"))
            a->setVisible(false);
}

void TPanelViewController::UpdateStripAdjustUI(int32_t aStripHeightMu, QLabel* HeaderLabel, QLabel* AmountLabel) const
{
    const QStringList t = StripAdjustTexts(aStripHeightMu);
    if (HeaderLabel)
        HeaderLabel->setText(t[0]);
    if (AmountLabel)
        AmountLabel->setText(t[1]);
}

void TPanelViewController::UpdateLeftOffsetDisplay(int32_t aStripHeightMu, QLabel* TitleLabel,
                                                   QLabel* OffsetLabel) const
{
    const QStringList t = LeftOffsetTexts(aStripHeightMu);
    if (TitleLabel)
        TitleLabel->setText(t[0]);
    if (OffsetLabel)
        OffsetLabel->setText(t[1]);
}

// One slider step stands for 10 Mu, so the range of -25 to 25 covers 250 Mu either way. An
// adjustment of 47 shows as 4 and -47 as -4, both cut towards zero; 300 would be 30 and is held at
// 25 by the slider.
void TPanelViewController::InitFineTuneControl(int32_t aStripAdjustMu, int32_t aStripHeightMu, QSlider* track,
                                               QLabel* HeaderLabel, QLabel* AmountLabel) const
{
    if (!track)
        return;
    const QSignalBlocker blocker(track);
    // Set before the value, which would otherwise be clamped to the previous range.
    track->setRange(-25, 25);
    track->setValue(int(std::trunc(aStripAdjustMu / 10.0)));
    track->setSingleStep(1);
    track->setPageStep(5);
    track->setTickPosition(QSlider::NoTicks);
    if (track->isVisible())
        UpdateStripAdjustUI(aStripHeightMu, HeaderLabel, AmountLabel);
}

// Unlike the fine-tune slider, this one counts in single Mu. The range is symmetrical and at least
// 3000: a margin of 1200 gives -3000 to 3000, one of 4500 gives -4500 to 4500. The labels are
// updated even without a slider.
void TPanelViewController::InitLeftOffsetControl(int32_t aLeftmarginMu, int32_t aLeftOffsetMu, int32_t aStripHeightMu,
                                                 QSlider* track, QLabel* TitleLabel, QLabel* OffsetLabel) const
{
    if (track) {
        const QSignalBlocker blocker(track);
        const int range = std::max(aLeftmarginMu, 3000);
        track->setRange(-range, range);
        track->setValue(aLeftOffsetMu);
        track->setSingleStep(10);
        track->setPageStep(500);
        track->setTickPosition(QSlider::NoTicks);
    }
    UpdateLeftOffsetDisplay(aStripHeightMu, TitleLabel, OffsetLabel);
}

// ---- lists ----

void TPanelViewController::InitRollHeightCombo(QComboBox* aRollHeightCombo) const
{
    TRefill refill(aRollHeightCombo);
    // The paper in use wins; the saved height is looked up only while no paper is set.
    const TQzPaperSize* selected =
        fPaperSize ? fPaperSize : ThermalRollPapers().FindByHeightMu(fSavedPaperSizeMu);
    for (const auto& size : ThermalRollPapers()) {
        aRollHeightCombo->addItem(size->GetDescription(fMeasurementUnits), QVariant::fromValue<void*>(size.get()));
        if (size.get() == selected)
            aRollHeightCombo->setCurrentIndex(aRollHeightCombo->count() - 1);
    }
}

// Lists the layouts of the current paper and selects the one ListPaperLayouts reports as closest
// to the saved strip height. Without a paper the box stays empty. Each entry carries its layout
// pointer, which UpdateStripHeights compares to find the current one.
void TPanelViewController::InitStripHeightCombo(QComboBox* aComboBox, bool saveRef)
{
    if (saveRef)
        cmbStripHeight = aComboBox;
    TRefill refill(aComboBox);
    if (!fPaperSize) {
        aComboBox->setCurrentIndex(-1);
        return;
    }
    TPaperLayoutEntries entries;
    const int32_t closest = ListPaperLayouts(*fPaperSize, entries, fSavedStripHeightMu, fMeasurementUnits);
    for (const auto& [text, layout] : entries)
        aComboBox->addItem(text, QVariant::fromValue<void*>(layout));
    aComboBox->setCurrentIndex(closest);
}

void TPanelViewController::InitMaterialCombo(QComboBox* aCombo) const
{
    TRefill refill(aCombo);
    fillEnumNames<TMaterialType>(aCombo);
    aCombo->setCurrentIndex(fLabeller ? int(fLabeller->Material()) : 0);
}

void TPanelViewController::initMeasurementCombo(QComboBox* aCombo, QAbstractButton* toggle) const
{
    TRefill refill(aCombo);
    for (const QString& name : MeasurementUnitNames)
        aCombo->addItem(name);
    aCombo->setCurrentIndex(int(fMeasurementUnits));
    // The toggle shows the same unit as the list and is set silently, so the two cannot trigger
    // each other.
    if (toggle) {
        const QSignalBlocker blocker(toggle);
        toggle->setChecked(MeasurementUnitToToggle(fMeasurementUnits));
    }
}

void TPanelViewController::InitOffsetCombo(QComboBox* aCombo) const
{
    TRefill refill(aCombo);
    for (const QString& name : PanelOffsetTypeNames)
        aCombo->addItem(name);
    const TDesignerBuildConfig* c = fLabeller ? fLabeller->ActiveBuildConfig() : nullptr;
    // Without an active build configuration there is no offset type to show, so nothing is
    // selected.
    aCombo->setCurrentIndex(c ? int(c->OffsetType()) : -1);
}

void TPanelViewController::InitPanelTypeControl(QComboBox* aComboBox) const
{
    TRefill refill(aComboBox);
    for (TPanelType t : {pnlCopper, pnlFibre})
        aComboBox->addItem(PanelTypeEnumNames[size_t(t)]);
    // The ordinal serves as the index, which assumes that the two types listed have ordinals 0 and
    // 1. A type beyond them shows the first entry.
    const int type = fDesigner ? int(fDesigner->PanelType()) : 0;
    aComboBox->setCurrentIndex(type < aComboBox->count() ? type : 0);
}

void TPanelViewController::InitPortsAndTitles(QComboBox* PortTitleCombo, QComboBox* titlesCombo) const
{
    if (PortTitleCombo) {
        TRefill refill(PortTitleCombo);
        for (const QString& name : PortsAndTitlesLongNames)
            PortTitleCombo->addItem(name);
        PortTitleCombo->setCurrentIndex(fDesigner ? int(fDesigner->PortsAndTitles()) : 0);
    }
    if (titlesCombo) {
        TRefill refill(titlesCombo);
        for (const QString& name : TitleOptionNames)
            titlesCombo->addItem(name);
        const int option = fDesigner ? int(fDesigner->TitleOption()) : 0;
        titlesCombo->setCurrentIndex(option < titlesCombo->count() ? option : 0);
    }
}

void TPanelViewController::InitPortsPerGroupControl(QComboBox* aComboBox) const
{
    TRefill refill(aComboBox);
    // A count that is not among the choices sets no index here; the designer's value is left
    // untouched.
    const int32_t ports = fDesigner ? fDesigner->UserPortsPerGroup() : 0;
    for (int32_t n : PortsPerGroupChoices) {
        aComboBox->addItem(QString::number(n));
        if (n == ports)
            aComboBox->setCurrentIndex(aComboBox->count() - 1);
    }
}

// Offers as many groups as fit into MaxPortsPerRow at the current group size, and at least one. If
// the limit were 48, groups of 6 would give the numbers 1 to 8.
void TPanelViewController::InitGroupsPerRowControl(QComboBox* aComboBox) const
{
    TRefill refill(aComboBox);
    if (!fDesigner)
        return;
    const int32_t n = std::max(1, MaxPortsPerRow / std::max(1, fDesigner->UserPortsPerGroup()));
    fillNumbers(aComboBox, 1, n);
    // Larger groups can leave the designer with more groups than now fit. Its value is lowered
    // before the selection, which would otherwise point past the end of the list.
    if (fDesigner->UserGroupsPerRow() > n)
        fDesigner->SetUserGroupsPerRow(n);
    aComboBox->setCurrentIndex(fDesigner->UserGroupsPerRow() - 1);
}

void TPanelViewController::InitRowCountControl(QComboBox* aCombo) const
{
    TRefill refill(aCombo);
    fillNumbers(aCombo, 1, 12);
    const int32_t rows = fDesigner ? fDesigner->UserRowsPerPanel() : 0;
    // Counts outside 1 to 12 have no entry and show as no selection.
    aCombo->setCurrentIndex(rows >= 1 && rows <= 12 ? rows - 1 : -1);
}

// The list names the strip to start on, while the designer stores how many are skipped: 2 skipped
// selects index 2, which reads "3".
void TPanelViewController::InitSkipLinesControls(QComboBox* aComboBox, int32_t aStripCount) const
{
    TRefill refill(aComboBox);
    fillNumbers(aComboBox, 1, aStripCount);
    if (!fLabeller)
        return;
    const int32_t skipped = fLabeller->OffsetStripCount();
    if (skipped >= 0 && skipped < aComboBox->count()) {
        aComboBox->setCurrentIndex(skipped);
        return;
    }
    // The skipped count no longer fits, for example 5 skipped on a layout of 4 strips. The start
    // goes back to the first strip, and the labels are laid out again because their positions
    // depended on it.
    aComboBox->setCurrentIndex(aComboBox->count() > 0 ? 0 : -1);
    fLabeller->SetOffsetStripCount(0);
    fLabeller->AutoLayout();
}

void TPanelViewController::InitDataOrderControl(QComboBox* aCombo) const
{
    TRefill refill(aCombo);
    for (const QString& name : PortOrderNames)
        aCombo->addItem(name);
    aCombo->setCurrentIndex(fDesigner ? int(fDesigner->PortOrder()) : 0);
}

void TPanelViewController::InitLabelPosControl(QComboBox* aCombo, bool isPatchPanel) const
{
    TRefill refill(aCombo);
    const auto& names = isPatchPanel ? PanelLabelPositionNames : TerminalLabelPositionNames;
    for (size_t i = 0; i < 4; ++i)
        aCombo->addItem(names[i]);
    const int pos = fDesigner ? int(fDesigner->LabelPosition()) : 0;
    // Only four positions have names here; a designer position beyond them shows as no selection.
    aCombo->setCurrentIndex(pos < 4 ? pos : -1);
}

void TPanelViewController::InitAlignmentStringControl(QComboBox* aCombo)
{
    TRefill refill(aCombo);
    aCombo->addItems({QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Centre")});
    aCombo->setCurrentIndex(2);
}

void TPanelViewController::InitAlignmentControlEnum(QComboBox* cmbAlignment, TAlignment defaultValue)
{
    TRefill refill(cmbAlignment);
    fillEnumNames<TAlignment>(cmbAlignment);
    cmbAlignment->setCurrentIndex(int(defaultValue));
}

void TPanelViewController::InitLayoutControlEnum(QComboBox* cmbLayout, TTextLayout defaultValue)
{
    TRefill refill(cmbLayout);
    fillEnumNames<TTextLayout>(cmbLayout);
    cmbLayout->setCurrentIndex(int(defaultValue));
}

void TPanelViewController::InitFontControls(QComboBox* cmbFont, QComboBox* cmbFontSize)
{
    if (cmbFont) {
        TRefill refill(cmbFont);
        cmbFont->addItems(QFontDatabase::families());
        // No font is chosen yet at this point, so neither list may suggest one.
        cmbFont->setCurrentIndex(-1);
    }
    if (cmbFontSize) {
        TRefill refill(cmbFontSize);
        for (int size : PanelFontSizes)
            cmbFontSize->addItem(QString::number(size));
        cmbFontSize->setCurrentIndex(-1);
    }
}

void TPanelViewController::InitBuildNav(QComboBox* aCombo, int32_t currentBuildNum, int32_t buildCount)
{
    TRefill refill(aCombo);
    fillNumbers(aCombo, 1, buildCount);
    // Build numbers start at 1: build 3 of 5 selects index 2. Build 6 of 5, or build 0, selects
    // nothing.
    aCombo->setCurrentIndex(currentBuildNum - 1 < aCombo->count() ? currentBuildNum - 1 : -1);
}

// Brings the dependent controls in line with the designer's current ports and titles; it changes
// only the controls, so it has to run after the designer has taken the new setting. Any control
// may be null.
void TPanelViewController::AfterChangePortsAndTitles(QComboBox* titlesCombo, QComboBox* splitCountCombo,
                                                     QAction* PortLinesAction, QAction* GroupLinesAction,
                                                     QAction* GroupMarksAction) const
{
    if (!fDesigner)
        return;
    const TPortsAndTitles pt = fDesigner->PortsAndTitles();
    const TTitleOption option = fDesigner->TitleOption();
    if (titlesCombo) {
        const QSignalBlocker blocker(titlesCombo);
        // An option past the end of the list is held at the last entry. With toNone the first
        // entry is shown, but the list is disabled below, so it does not read as a choice.
        titlesCombo->setCurrentIndex(option == toNone ? 0 : std::min(int(option), titlesCombo->count() - 1));
        titlesCombo->setEnabled((pt == ptPortsAndTitles || pt == ptTitles) && option != toNone);
    }
    if (splitCountCombo)
        splitCountCombo->setEnabled(pt != ptPortsAndTitles);
    // Without an active build configuration both flags are false and all three line actions are
    // disabled.
    const TDesignerBuildConfig* c = fDesigner->ActiveBuildConfig();
    const bool ports = c && c->PortLabelSpan() == spanPort;
    const bool groupTitles = c && c->TitleLabelSpan() == titlePerGroup;
    if (PortLinesAction)
        PortLinesAction->setEnabled(ports);
    // Group lines and marks need labels that end at group borders or finer: one label per port, or
    // one title per group.
    for (QAction* a : {GroupLinesAction, GroupMarksAction})
        if (a)
            a->setEnabled(ports || groupTitles);
}
