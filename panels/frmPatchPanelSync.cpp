// TfrmPatchPanel: the controls filled from the designers and kept in step with them.
#include "panels/frmPatchPanel1.h"

#include "designer/ui/DesignBoxWidget.h"
#include "designitems/DesignBoxHelper.h"
#include "document/DataStreams.h"
#include "document/JobSet.h"
#include "document/TextField.h"
#include "editing/DataEntryMap.h"
#include "editing/EditingShell.h"
#include "foundation/regutils.h"
#include "foundation/ui/Confirm.h"
#include "panels/PanelCombos.h"
#include "panels/PanelFavouritesFill.h"
#include "panels/PanelViewController.h"
#include "panels/dlgStringValue1.h"
#include "panels/frmPanelCompositeManager1.h"
#include "panels/frmShader.h"
#include "panels/model/Designer_Labels.h"
#include "panels/model/Designer_Panel.h"
#include "panels/model/PanelCommands.h"
#include "panels/model/classQzThermalRollPapers.h"
#include "platform/rtl/Format.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

using enum TAlignment;

namespace {

using namespace panelcombos;

// "0.###"
QString formatValue(double v)
{
    // Three fixed decimals put a point in the text, so stripping trailing zeros can only reach the
    // fraction: 10 becomes "10.000", then "10.", then "10", and 12.5 becomes "12.5".
    QString s = QString::number(v, 'f', 3);
    s.remove(QRegularExpression(QStringLiteral("0+$")));
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s;
}

} // namespace

QString PatchPanelStripText(const TQzPaperLayout& layout, TDesignMeasurementUnit unit)
{
    return TfrmPanelDesigner::StripLayoutText(layout, unit, QStringLiteral(" "));
}

// ---------------------------------------------------------------------------
// Filling and syncing

void TfrmPatchPanel::InitUI()
{
    // The lists are filled inside an update pair, so handlers that test IsUpdating leave the
    // designers alone while the controls take their first values.
    BeginUpdate();
    TPanelViewController::InitActionList(actions());
    fViewController->InitPanelTypeControl(cmbPanelType);
    fViewController->InitRowCountControl(cmbRowCount);
    fViewController->InitPortsPerGroupControl(cmbPortsPerGroup);
    fViewController->InitGroupsPerRowControl(cmbGroupCount);
    fViewController->InitDataOrderControl(cmbDataOrder);
    fViewController->InitMaterialCombo(cmbMaterial);
    fViewController->InitRollHeightCombo(cmbRollHeight);
    fViewController->InitStripHeightCombo(cmbStripHeight, true);
    fViewController->InitLabelPosControl(cmbLabelPos, true);
    fViewController->InitPortsAndTitles(cmbPortTitle, cmbTitles);
    fViewController->InitOffsetCombo(cmbOffsetInplace);
    // The display text is worked out from the item's data when it is asked for, so it follows the
    // unit in force then and the stored item text can stay as it is.
    for (QComboBox* c : {cmbStripHeight, cmbStripHeight2}) {
        showAs(c, [this, c](const QString& v, int i) {
            if (!c->isEnabled() && fDesigner->PanelType() == pnlFibreHiDen)
                return QStringLiteral("Current media has no strips");
            // The item data holds a layout pointer as void*. An item without one gives null and
            // shows its stored text.
            auto* l = static_cast<TQzPaperLayout*>(c->itemData(i).value<void*>());
            return l ? PatchPanelStripText(*l, fMeasurementUnit) : v;
        });
    }
    showAs(cmbPanelType, named({QStringLiteral("Copper (RJ45)"), QStringLiteral("Fibre")}));
    showAs(cmbRowCount, suffixed(QStringLiteral(" Rows per Panel")));
    showAs(cmbGroupCount, suffixed(QStringLiteral(" Groups per Row")));
    showAs(cmbPortsPerGroup, suffixed(QStringLiteral(" Ports per Group")));
    for (QComboBox* c : {cmbMaterial, cmbMaterial2})
        showAs(c, named({QStringLiteral("Non-adhesive"), QStringLiteral("Adhesive")}));
    showAs(cmbAlign, named({QStringLiteral("Align Left"), QStringLiteral("Align Right"), QStringLiteral("Align Centre")}));
    showAs(cmbLayout, named({QStringLiteral("Layout Top"), QStringLiteral("Layout Middle"), QStringLiteral("Layout Bottom")}));
    ShowLabelPositions(cmbLabelPos);
    showAs(cmbTitles, [this](const QString& v, int i) { return TitlesText(v, i); });
    showAs(cmbStartAtStrip, [](const QString& v, int) { return QStringLiteral("Strip ") + v; });
    for (QComboBox* c : {cmbBuildNav, cmbBuildNav2})
        showAs(c, [](const QString& v, int) { return QStringLiteral("Build ") + v; });
    // The height is that of one line when the active build is split into n: 2 lines of 6.35 mm
    // read "2 lines each 6.35mm high". Without an active build the height shows as 0.00.
    showAs(cmbSplitCount, [this](const QString& v, int) {
        const int n = v.toInt();
        const TDesignerBuildConfig* c = fDesigner->ActiveBuildConfig();
        const double h = c ? c->GetSplitHeightForUnits(n, fMeasurementUnit) : 0;
        return plat::Format(QStringLiteral("%d %s"), n, n > 1 ? QStringLiteral("lines") : QStringLiteral("line"))
               + plat::Format(QStringLiteral(" each %3.2f%s high"), h, unitText());
    });
    TPanelViewController::InitAlignmentControlEnum(cmbAlign, taCenter);
    TPanelViewController::InitLayoutControlEnum(cmbLayout, tlCenter);
    TPanelViewController::InitFontControls(cmbFont, cmbFontSize);
    fViewController->initMeasurementCombo(cmbUnitsStartup, findChild<QToolButton*>(QStringLiteral("tglUnits")));
    FillFavourites();
    EndUpdate();
    // The pages are chosen after the lists are filled, because ShowDesignPage ends in
    // RefreshNavigation, which reads the designer and sets the navigators again.
    ShowSettingsPage(1);
    ShowDesignPage(0);
}

void TfrmPatchPanel::FillFavourites()
{
    if (!fFavourites)
        return;
    FillFavouritesListView(*fFavourites, lvFavourites, fMeasurementUnit);
    FillFavouritesCombo(*fFavourites, cmbFavourites2, fMeasurementUnit);
    actApplyFavourite->setEnabled(fFavourites->Count() > 0);
}

void TfrmPatchPanel::SyncControls()
{
    // Copies the designers' state into the controls. Setting an action's check emits toggled, so
    // without the update pair the handlers would write the same values back and store them again.
    BeginUpdate();
    btnScale->setText(QStringLiteral("%1%").arg(currentBox()->ScalePercent()));
    // The list offers copper and fibre only; another type shows no choice.
    cmbPanelType->setCurrentIndex(fDesigner->PanelType() == pnlFibre    ? 1
                                  : fDesigner->PanelType() == pnlCopper ? 0
                                                                        : -1);
    ShowDimensions();
    cmbPortsPerGroup->setCurrentText(QString::number(fDesigner->UserPortsPerGroup()));
    cmbRowCount->setCurrentText(QString::number(fDesigner->UserRowsPerPanel()));
    // The list is refilled before its text is set, since setCurrentText on a combo that is not
    // editable can pick only an item already there.
    fViewController->InitGroupsPerRowControl(cmbGroupCount);
    cmbGroupCount->setCurrentText(QString::number(fDesigner->UserGroupsPerRow()));
    ShowLabelPosition();
    cmbDataOrder->setCurrentIndex(fDesigner->PortOrder() == poDownColumns ? 1 : 0);
    cmbMaterial->setCurrentIndex(fDesigner->Material() == matAdhesive ? 1 : 0);
    // The roll is found by the labeller's height and matched to the list by pointer, so the list
    // must hold the same paper objects that the lookup returns.
    TQzPaperSize* roll = ThermalRollPapers().FindByHeightMu(fLabeller->RollHeightMu());
    for (int i = 0; i < cmbRollHeight->count(); ++i)
        if (cmbRollHeight->itemData(i).value<void*>() == roll)
            cmbRollHeight->setCurrentIndex(i);
    if (roll)
        fViewController->SetPaperSize(roll);
    // The paper size is set before the strip lists are filled, the same order as when the user
    // picks a roll.
    fViewController->InitStripHeightCombo(cmbStripHeight2, false);
    fViewController->UpdateStripHeights(cmbStripHeight);
    actPortLines->setChecked(fLabeller->PortVertLines());
    actGroupLines->setChecked(fLabeller->GroupVertLines());
    actGroupMarks->setChecked(fLabeller->CutMarks().Contains(cmGroup));
    actPanelMarks->setChecked(fLabeller->CutMarks().Contains(cmPanel));
    // One action stands for two marks: it shows checked if either the job's start or its end is
    // marked.
    actTrailingMarks->setChecked(fLabeller->CutMarks().Contains(cmJobStart) || fLabeller->CutMarks().Contains(cmJobEnd));
    actShowStripLines->setChecked(fLabeller->ShowStripLines());
    EndUpdate();
    // This comes after EndUpdate because it may have to correct the split count through
    // SetSplitCountIndex, which returns at once during an update.
    InitSplitControls(nullptr);
    RefreshFavouriteState();
    UpdatePortTitleControls();
    UpdateEnableStates();
}

void TfrmPatchPanel::ShowDimensions()
{
    if (!txtPortWidth)
        return;
    BeginUpdate();
    txtPortWidth->setText(formatValue(toUnit(fDesigner->PortWidthMu())));
    txtPortSpacing->setText(formatValue(toUnit(fDesigner->HorzPortSpacingMu())));
    txtPortGroupSpacing->setText(formatValue(toUnit(fDesigner->HorzGroupSpacingMu())));
    txtLeftMargin->setText(formatValue(toUnit(fDesigner->LeftMarginMu())));
    EndUpdate();
}

void TfrmPatchPanel::UpdateEnableStates()
{
    // The stock can be changed only while there is a single build and the panel type has strips.
    // The lines, group marks and start strip depend on the type alone.
    const bool hiDen = fDesigner->PanelType() == pnlFibreHiDen;
    const bool one = BuildCount() <= 1;
    for (QComboBox* c : {cmbMaterial, cmbRollHeight, cmbLabelPos, cmbStripHeight})
        c->setEnabled(one && !hiDen);
    for (QAction* a : {actPortLines, actGroupLines, actGroupMarks})
        a->setEnabled(!hiDen);
    cmbStartAtStrip->setEnabled(!hiDen);
}

void TfrmPatchPanel::UpdatePortTitleControls()
{
    BeginUpdate();
    cmbPortTitle->setCurrentIndex(int(fDesigner->PortsAndTitles()));
    fViewController->AfterChangePortsAndTitles(cmbTitles, cmbSplitCount, actPortLines, actGroupLines, actGroupMarks);
    EndUpdate();
}

void TfrmPatchPanel::RefreshNavigation()
{
    if (!cmbBuildNav || !fDesigner)
        return;
    BeginUpdate();
    TPanelViewController::InitBuildNav(cmbBuildNav, CurrentBuild(), std::max(1, BuildCount()));
    TPanelViewController::InitBuildNav(cmbBuildNav2, CurrentBuild(), std::max(1, BuildCount()));
    cmbBuildNav2->setVisible(BuildCount() > 1);
    if (auto* caption = findChild<QLabel*>(QStringLiteral("lblBuildNav2")))
        caption->setVisible(BuildCount() > 1);
    const bool panel = pagesDesigner->currentIndex() == 0;
    // With no panels the count is still taken as 1, so an index of 0 reads "Panel 1 of 1" and both
    // arrows are disabled.
    const int count = std::max(1, fDesigner->PanelCount());
    lblNavigator->setText(plat::Format(QStringLiteral("Panel %d of %d"), fDesigner->PanelIndex() + 1, count));
    for (QWidget* w : std::initializer_list<QWidget*>{lblNavigator, btnPrevPanel, btnNextPanel})
        w->setVisible(panel);
    btnPrevPanel->setEnabled(fDesigner->PanelIndex() > 0);
    btnNextPanel->setEnabled(fDesigner->PanelIndex() < count - 1);
    cmbDataOrder->setEnabled(fDesigner->UserRowsPerPanel() > 1);
    // Spacing between groups has no effect with one group in a row, and spacing between ports none
    // with one port in a group, so those fields are disabled.
    for (QWidget* w : std::initializer_list<QWidget*>{txtPortGroupSpacing, btnGroupSpacingUp, btnGroupSpacingDown})
        w->setEnabled(fDesigner->UserGroupsPerRow() > 1);
    for (QWidget* w : std::initializer_list<QWidget*>{txtPortSpacing, btnPortSpacingUp, btnPortSpacingDown})
        w->setEnabled(fDesigner->UserPortsPerGroup() > 1);
    if (lblPanelLayout)
        lblPanelLayout->setText(
            QStringLiteral("<span style=\"font-size:10pt\">Panel Layout</span> "
                           "<span style=\"font-size:9pt; color:gray\">%1</span>")
                .arg(plat::Format(QStringLiteral("%d %ss"), fDesigner->TotalUserPortsPerPanel(), QStringLiteral("Port"))));
    UpdateHelpIcons();
    EndUpdate();
}

void TfrmPatchPanel::InitSplitControls(TQzPaperLayout* layout)
{
    BeginUpdate();
    // At least one line is offered, even if the designer reports none.
    const int max = std::max(1, fDesigner->GetBuildMaxSplitCount());
    cmbSplitCount->clear();
    for (int i = 1; i <= max; ++i)
        cmbSplitCount->addItem(QString::number(i));
    const TDesignerBuildConfig* c = fDesigner->ActiveBuildConfig();
    const int current = c ? c->SplitCount() : 1;
    bool rerun = false;
    if (current >= 1 && current <= max)
        cmbSplitCount->setCurrentIndex(current - 1);
    else {
        cmbSplitCount->setCurrentIndex(max - 1);
        // The build has more lines than now fit, or none. With a maximum of 3 and a current count
        // of 5, index 2 is shown here and SetSplitCountIndex(2) then brings the build down to 3
        // lines.
        rerun = true;
    }
    // A layout passed by the caller gives the number of strips to choose from; with null the
    // labeller's own count is used.
    fViewController->InitSkipLinesControls(cmbStartAtStrip, layout ? layout->StripCount() : fLabeller->StripCount());
    initFineTune(layout);
    const int build = std::max(1, CurrentBuild());
    for (auto [label, text] : {std::pair{lblPortTitleBuild, "Ports/Titles for Build %d"},
                               std::pair{lblTitlesBuild, "Titles for Build %d"},
                               std::pair{lblSplitBuild, "Split Configuration for Build %d"}})
        if (label)
            label->setText(plat::Format(QString::fromLatin1(text), build));
    EndUpdate();
    if (rerun)
        SetSplitCountIndex(max - 1);
}

void TfrmPatchPanel::SetSplitCountIndex(int index)
{
    if (IsUpdating() || index < 0)
        return;
    const int splits = index + 1;
    // CurrentBuild counts from 1, while the split configuration takes the build from 0. The list
    // index is kept from going below 0 in the same way.
    const int build = CurrentBuild() - 1;
    const int list = std::max(0, CurrentListIndex());
    if (!ChangeSplitConfig(1, splits, false, build, list, false, true)) {
        // A refused change leaves the old split in the designer, so the list is filled again from
        // there to stop it showing the rejected choice.
        InitSplitControls(nullptr);
        return;
    }
    fViewController->UpdateSplitCount(splits);
    UpdateLabelset();
}

void TfrmPatchPanel::SyncPageButtons()
{
    const int page = pagesRibbon->currentIndex();
    for (int i = 0; i < int(pageButtons.size()); ++i)
        pageButtons[size_t(i)]->setChecked(i == page);
    // The menu items are found by the names mnuPage0 to mnuPage4. Before the menu exists only the
    // buttons are set.
    for (int i = 0; i < 5; ++i)
        if (QAction* a = mnuPanel ? mnuPanel->findChild<QAction*>(QStringLiteral("mnuPage%1").arg(i)) : nullptr)
            a->setChecked(i == page);
}

void TfrmPatchPanel::ShowSettingsPage(int index)
{
    // The page being left is noted before the switch; afterwards currentIndex would already give
    // the new one.
    fFromPageIndex = pagesRibbon->currentIndex();
    pagesRibbon->setCurrentIndex(index);
    if (SettingsCollapsed())
        ToggleSettingsArea();
    SyncPageButtons();
    // Page 3 is the data entry page, so the focus is handed on through the callback when one is
    // set.
    if (index == 3 && OnFocusWheel)
        OnFocusWheel(this, true, false, nullptr, QChar());
}

void TfrmPatchPanel::ShowDesignPage(int index)
{
    pagesDesigner->setCurrentIndex(index);
    actPanelPreview->setChecked(index == 0);
    actLabelPreview->setChecked(index == 1);
    // Each canvas has its own zoom, and currentBox goes by the page index, so the percentage is
    // read after the page has changed.
    btnScale->setText(QStringLiteral("%1%").arg(currentBox()->ScalePercent()));
    RefreshNavigation();
}

TDesignBoxWidget* TfrmPatchPanel::currentBox() const { return pagesDesigner->currentIndex() == 1 ? fLabelBox : fDesignBox; }

QString TfrmPatchPanel::unitText() const { return fMeasurementUnit == unitMM ? QStringLiteral("mm") : QStringLiteral("in"); }
// Lengths are kept in micrometres and an inch has 25400 of them: 12700 gives 12.7 in millimetres
// and 0.5 in inches.
double TfrmPatchPanel::toUnit(int32_t mu) const { return fMeasurementUnit == unitMM ? mu / 1000.0 : mu / 25400.0; }
int32_t TfrmPatchPanel::fromUnit(double v) const
{
    // The fraction of a micrometre is cut off, not rounded: 0.333 inch is 8458.2 and becomes 8458.
    return int32_t(std::trunc(fMeasurementUnit == unitMM ? v * 1000.0 : v * 25400.0));
}

void TfrmPatchPanel::ChangeUnits(TDesignMeasurementUnit unit)
{
    // Checking the units button emits toggled, whose handler calls this method again. The update
    // pair makes that handler return.
    BeginUpdate();
    SetMeasurementUnit(unit);
    cmbUnitsStartup->setCurrentIndex(unit == unitMM ? 1 : 0);
    if (auto* t = findChild<QToolButton*>(QStringLiteral("tglUnits")))
        t->setChecked(unit == unitMM);
    EndUpdate();
}
