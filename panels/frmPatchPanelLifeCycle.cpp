// TfrmPatchPanel: showing, hiding, resizing, keys and closing.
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
// Life cycle

void TfrmPatchPanel::showEvent(QShowEvent* e)
{
    TfrmBaseBuildSettings::showEvent(e);
    // The base class handles the event before the timer is started.
    fUITimer.start();
}

// Can run more than once: fShownOnce limits the drop-down sizing and the part number action to the
// first call, while the choice of start-up panel and the map refresh are repeated.
void TfrmPatchPanel::RunFirstShow()
{
    const bool first = !fShownOnce;
    fShownOnce = true;
    if (first) {
        // The titles drop down is wide enough for the longest item and its
        // widest title width.
        QFont bold = cmbTitles->font();
        // Measuring the fixed title text in bold and the width text in the normal font, then
        // adding both, gives the room a two-font item needs. 99.99 stands in for a wide two-digit
        // value.
        bold.setBold(true);
        const int w = QFontMetrics(bold).horizontalAdvance(QStringLiteral("Title Across Row "))
                      + cmbTitles->fontMetrics().horizontalAdvance(
                          plat::Format(QStringLiteral("(%0.2fmm wide title)"), 99.99));
        cmbTitles->view()->setMinimumWidth(w + 7);
    }
    // A design counts as sized when its strip height is above zero and its row width is not zero.
    // Sized with no shade goes straight to the design; sized with a shade still up just refreshes
    // the shade; anything else asks for paper and strip sizes.
    if (fDesigner->StripHeightMu() > 0 && fDesigner->RowWidthMu() != 0 && !frmShader)
        HideStartupPanel();
    else if (fDesigner->StripHeightMu() > 0 && fDesigner->RowWidthMu() != 0 && frmShader)
        UpdateShade();
    else
        ShowStartupPanel();
    RefreshDataEntryMap();
    if (first && fOpenedPartNumber.contains(QStringLiteral("FLUKE"), Qt::CaseInsensitive)
        && OnActionRequest)
        OnActionRequest(this, QStringLiteral("actSegImpLinkwareLiveLabels"));
}

void TfrmPatchPanel::hideEvent(QHideEvent* e)
{
    // ShowStartupPanel creates the shade against the host form when there is one, so it is hidden
    // here explicitly. It is kept, not deleted, and RunFirstShow can still find it.
    if (frmShader)
        frmShader->hide();
    // The data entry closing with a positive result keeps the design.
    if (HostClosedAccepted())
        KeepDesign();
    TfrmBaseBuildSettings::hideEvent(e);
}

void TfrmPatchPanel::resizeEvent(QResizeEvent* e)
{
    TfrmBaseBuildSettings::resizeEvent(e);
    // Keeps the start-up panel in the middle as the form changes size. With a form 1000 wide and a
    // panel 400 wide, the centre is 499 and the left edge lands at 299.
    if (StartupPanelShown()) {
        pnlStartup->move(rect().center() - QPoint(pnlStartup->width() / 2, pnlStartup->height() / 2));
        UpdateShade();
    }
}

void TfrmPatchPanel::keyPressEvent(QKeyEvent* e)
{
    // F10 is split over two events: the press activates the menu here and the release clicks the
    // button in keyReleaseEvent. Accepting the event ends its handling, so the base class does not
    // see it.
    if (e->key() == Qt::Key_F10) {
        ActivateMenu();
        e->accept();
        return;
    }
    TfrmBaseBuildSettings::keyPressEvent(e);
}

void TfrmPatchPanel::keyReleaseEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F10 && btnMenu) {
        btnMenu->click();
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_F12) {
        // Page 0 switches to page 1, and whatever other page is showing switches back to page 0.
        ShowDesignPage(pagesDesigner->currentIndex() == 0 ? 1 : 0);
        e->accept();
        return;
    }
    TfrmBaseBuildSettings::keyReleaseEvent(e);
}

bool TfrmPatchPanel::eventFilter(QObject* o, QEvent* e) { return TfrmBaseBuildSettings::eventFilter(o, e); }

void TfrmPatchPanel::closeEvent(QCloseEvent* e)
{
    // The pointer is cleared along with the shade because the other methods test it to decide
    // whether a shade exists.
    delete frmShader;
    frmShader = nullptr;
    TfrmPanelDesigner::closeEvent(e);
}
