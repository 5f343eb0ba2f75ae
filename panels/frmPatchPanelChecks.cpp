// TfrmPatchPanel: the strip-height check of a panel-type or row-count change
// on high-density stock, and the start-up panel's "Please select...." prompt.
#include "panels/frmPatchPanel1.h"

#include "designer/ui/DesignBoxWidget.h"
#include "panels/PanelViewController.h"
#include "panels/model/Designer_Labels.h"
#include "panels/model/Designer_Panel.h"
#include "panels/model/classQzThermalRollPapers.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// Watches the start-up strip list and its prompt: the prompt hides while
// the list is dropped down or typed on, shows again when the list closes
// without a choice, and a click on it drops the list down.
class TStartupPromptWatch : public QObject {
public:
    TStartupPromptWatch(QComboBox* strips, QLabel* prompt)
        : QObject(prompt), fStrips(strips), fPopup(strips->view()->window()), fPrompt(prompt)
    {
        strips->installEventFilter(this);
        fPopup->installEventFilter(this);
        prompt->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == fStrips && e->type() == QEvent::KeyRelease)
            fPrompt->hide();
        else if (o == fPopup && e->type() == QEvent::Show)
            fPrompt->hide();
        else if (o == fPopup && e->type() == QEvent::Hide)
            fPrompt->setVisible(fStrips->currentIndex() < 0);
        else if (o == fPrompt && e->type() == QEvent::MouseButtonRelease) {
            fPrompt->hide();
            fStrips->showPopup();
            return true;
        }
        return false;
    }

private:
    QComboBox* fStrips;
    QWidget* fPopup; // the list's drop-down window
    QLabel* fPrompt;
};

} // namespace

void TfrmPatchPanel::WireStartupPrompt()
{
    // The prompt stands inside the strip list, where its choice will show.
    auto* inside = new QHBoxLayout(cmbStripHeight2);
    inside->setContentsMargins(6, 0, 24, 0);
    lblPleaseSelect->setParent(cmbStripHeight2);
    lblPleaseSelect->setObjectName(QStringLiteral("lblPleaseSelect"));
    lblPleaseSelect->setAutoFillBackground(true);
    lblPleaseSelect->setCursor(Qt::PointingHandCursor);
    inside->addWidget(lblPleaseSelect);
    new TStartupPromptWatch(cmbStripHeight2, lblPleaseSelect);
}

bool TfrmPatchPanel::ApplyLabellerStripHeight(bool checked)
{
    const int32_t h = fLabeller->StripHeightMu();
    if (!fDesigner->PanelSpec().HighDensity) {
        TQzPaperSize* roll = ThermalRollPapers().FindByHeightMu(fLabeller->RollHeightMu());
        if (TQzPaperLayout* layout = roll ? roll->FindLayoutByHeightMu(h) : nullptr)
            return fViewController->SetLabelHeight(fDataStreams.get(), layout, 0, checked);
    }
    // High-density strips follow the rows and need not be one of the
    // table's layouts: the height is checked against the data, the builds
    // it cuts are re-split and the strips stay as the designer laid them.
    if (!checked && !fViewController->ValidateStripHeight(h, fDataStreams.get()))
        return false;
    const TBuildInfoArray builds = fViewController->CheckStripHeight(h, fDataStreams.get()).Builds;
    fDesigner->SetStripHeightMu(h);
    if (fViewController->AfterSetLabelHeight)
        fViewController->AfterSetLabelHeight(fViewController.get(), builds, nullptr);
    return true;
}

void TfrmPatchPanel::PanelTypeChosen(int index)
{
    if (IsUpdating() || index < 0)
        return;
    const TPanelType type = index == 1 ? pnlFibre : pnlCopper;
    const TPanelType before = fDesigner->PanelType();
    if (type == before)
        return;
    const bool highDensity = PanelTypeSpecs[size_t(type)].HighDensity;
    const bool wasHighDensity = fDesigner->PanelSpec().HighDensity;
    const bool flagChanges = highDensity != wasHighDensity;
    // The strip height the change gives: leaving high density puts back the
    // user's own strips, so those are what the data is checked against.
    int32_t proposed = fLabeller->GetStripHeightMu(fDesigner->UserRowsPerPanel(), highDensity);
    if (!highDensity && fLabeller->HeldUserStripHeightMu() > 0)
        proposed = fLabeller->HeldUserStripHeightMu();
    if (flagChanges && !fViewController->ValidateStripHeight(proposed, fDataStreams.get())) {
        SyncControls();
        return;
    }
    fLabeller->SetLayoutType(PanelTypeSpecs[size_t(type)].LayoutType);
    fDesigner->SetPanelType(type);
    fLabeller->SetAutoStripCount(highDensity);
    fLabeller->CalculateAutoStrips(fDesigner->UserRowsPerPanel());
    if (!ApplyLabellerStripHeight(flagChanges)) {
        fLabeller->SetLayoutType(PanelTypeSpecs[size_t(before)].LayoutType);
        fDesigner->SetPanelType(before);
        fLabeller->SetAutoStripCount(wasHighDensity);
        fLabeller->CalculateAutoStrips(fDesigner->UserRowsPerPanel());
        SyncControls();
        return;
    }
    fViewController->UpdateSavedRegistryValues();
    SyncControls();
    UpdateEnableStates();
    cmbStripHeight->update();
    cmbStripHeight2->update();
}

void TfrmPatchPanel::RowCountChosen(int rows)
{
    if (IsUpdating())
        return;
    if (rows < 1)
        rows = fDesigner->UserRowsPerPanel();
    const int before = fDesigner->UserRowsPerPanel();
    const bool highDensity = fDesigner->PanelSpec().HighDensity;
    const bool asked = highDensity && rows != fLabeller->StripCount();
    if (asked && !fViewController->ValidateStripHeight(fLabeller->GetStripHeightMu(rows, true), fDataStreams.get())) {
        BeginUpdate();
        cmbRowCount->setCurrentText(QString::number(before));
        EndUpdate();
        return;
    }
    fViewController->beginDesignBoxUpdate();
    fDesigner->SetUserRowsPerPanel(rows);
    fLabeller->SetAutoStripCount(highDensity);
    fLabeller->CalculateAutoStrips(fDesigner->UserRowsPerPanel());
    bool applied = true;
    if (highDensity)
        applied = ApplyLabellerStripHeight(asked);
    if (!applied) {
        fDesigner->SetUserRowsPerPanel(before);
        fLabeller->CalculateAutoStrips(before);
    }
    fViewController->UpdateSavedRegistryValues();
    fViewController->endDesignBoxUpdate();
    BeginUpdate();
    cmbRowCount->setCurrentText(QString::number(fDesigner->UserRowsPerPanel()));
    EndUpdate();
    UpdateEnableStates();
    cmbLabelPos->update();
    RefreshNavigation();
}
