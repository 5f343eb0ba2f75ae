// TfrmPatchPanel: the start-up panel, where a roll and strip are chosen first.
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

} // namespace

// ---------------------------------------------------------------------------
// Start-up panel

bool TfrmPatchPanel::StartupPanelShown() const { return pnlStartup && pnlStartup->isVisible(); }

// Fills the panel's own set of combos, centres the panel and puts a shade behind it. The choices
// reach the main controls later, through ContinueStartup.
void TfrmPatchPanel::ShowStartupPanel()
{
    BeginUpdate();
    fViewController->InitMaterialCombo(cmbMaterial2);
    cmbMaterial2->setCurrentIndex(0);
    fViewController->InitRollHeightCombo(cmbRollHeight2);
    // The paper size is handed to the view controller before the strip heights are listed. With no
    // roll selected there is no paper size, and the strip list is not filled here.
    if (auto* p = static_cast<TQzPaperSize*>(cmbRollHeight2->currentData().value<void*>())) {
        fViewController->SetPaperSize(p);
        fViewController->InitStripHeightCombo(cmbStripHeight2, false);
    }
    FillFavouritesCombo(*fFavourites, cmbFavourites2, fMeasurementUnit);
    // No favourite may be preselected, because ContinueStartup gives a favourite priority over the
    // paper and strip choices.
    cmbFavourites2->setCurrentIndex(-1);
    EndUpdate();
    lblPleaseSelect->setVisible(cmbStripHeight2->currentIndex() < 0);
    // The size must be settled before the position is worked out, since centring uses the panel's
    // width and height.
    pnlStartup->adjustSize();
    QWidget* host = HostForm();
    QPoint centre = rect().center();
    // The host's centre is converted to this form's coordinates through the screen. It is used
    // only if it falls inside this form; otherwise the form's own centre stands, which keeps the
    // panel in view.
    if (host && host != this) {
        const QPoint c = mapFromGlobal(host->mapToGlobal(host->rect().center()));
        if (rect().contains(c))
            centre = c;
    }
    pnlStartup->move(centre - QPoint(pnlStartup->width() / 2, pnlStartup->height() / 2));
    pnlStartup->show();
    // An existing shade is reused, so calling this again does not stack a second one.
    if (!frmShader)
        frmShader = TfrmShader::CreateShade(host ? host : this, 162, QColor(47, 79, 79),
                                            {QStringLiteral("pnlStartup")});
    UpdateShade();
    pnlStartup->raise();
    // Checked after the combos are filled: both a roll and a strip must be selected.
    btnContinue->setEnabled(cmbRollHeight2->currentIndex() >= 0 && cmbStripHeight2->currentIndex() >= 0);
}

// Does nothing without a shade, so callers such as resizeEvent need no check of their own.
void TfrmPatchPanel::UpdateShade()
{
    if (frmShader)
        frmShader->UpdateShade();
}

void TfrmPatchPanel::HideStartupPanel()
{
    // Deleting a null pointer has no effect, so this also works when no shade was made.
    delete frmShader;
    frmShader = nullptr;
    pnlStartup->hide();
    fDesignBox->show();
}

// Carries the start-up choices into the design. A chosen favourite wins and the paper, strip and
// material combos are then ignored; without one, a strip height is required.
void TfrmPatchPanel::ContinueStartup()
{
    const int fav = cmbFavourites2->currentIndex();
    // An index of -1 means no favourite and gives null, which selects the paper and strip path
    // below.
    const plat::JsonObject* favourite =
        fav >= 0 ? static_cast<const plat::JsonObject*>(cmbFavourites2->itemData(fav).value<void*>()) : nullptr;
    if (!favourite && cmbStripHeight2->currentIndex() < 0) {
        ShowInfo(QStringLiteral("Please select paper and strip sizes \r\nor a favourite panel configuration"),
                 PatchPanelCaption);
        return;
    }
    if (!favourite) {
        BeginUpdate();
        cmbMaterial->setCurrentIndex(cmbMaterial2->currentIndex());
        EndUpdate();
        // Position 1 in the material list is adhesive; every other index, including -1 for no
        // selection, gives non-adhesive.
        fDesigner->SetMaterial(cmbMaterial2->currentIndex() == 1 ? matAdhesive : matNonAdhesive);
        // Copied from the designer, not read from the combo again, so the labels follow the
        // material the designer holds.
        fLabeller->SetMaterial(fDesigner->Material());
        if (auto* p = static_cast<TQzPaperSize*>(cmbRollHeight2->currentData().value<void*>())) {
            fViewController->SetPaperSize(p);
            fViewController->UpdateLabellerHeight();
        }
        BeginUpdate();
        // The main list has to be filled before an index is set on it. Both strip lists are filled
        // by the same call, which is why the position can be copied across.
        fViewController->InitStripHeightCombo(cmbStripHeight, false);
        cmbStripHeight->setCurrentIndex(cmbStripHeight2->currentIndex());
        EndUpdate();
        HideStartupPanel();
        ApplyStripLayout(cmbStripHeight2);
    } else {
        HideStartupPanel();
        // A favourite that is not in the stored list is loaded as a plain configuration; one that
        // is found there is applied as a favourite.
        if (fFavourites->IndexOf(favourite) < 0)
            LoadConfiguration(*favourite, true, false);
        else
            ApplyFavourite(*favourite, QString(), true);
    }
    // Reached from both paths, so the controls are brought into line whichever way the design was
    // set up.
    SyncControls();
}
