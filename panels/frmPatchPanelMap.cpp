// TfrmPatchPanel: the data-entry map, its cells and their clicks.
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
// Data-entry map

void TfrmPatchPanel::RefreshDataEntryMap()
{
    // MapCellClicked and OffsetChanged hold fNavMapUpdate while they work, so a refresh triggered
    // by their own changes stops here instead of refilling the grid under them. fMapStale is then
    // left as it was.
    if (fNavMapUpdate || !grdDataEntryMap || !fDataStreams)
        return;
    fMapStale = false;
    std::vector<TPortLabelSpan> ports;
    std::vector<TTitleLabelSpan> titles;
    // Both lists get one entry per build, so their positions match the stream indexes. A missing
    // configuration, or one that reports another build index, is entered as having no ports and no
    // titles.
    for (int b = 0; b < fDataStreams->BuildCount(); ++b) {
        const TDesignerBuildConfig* c = fDesigner->GetBuildConfig(b, 0);
        const bool own = c && c->BuildIndex() == b;
        ports.push_back(own ? c->PortLabelSpan() : spanNone);
        titles.push_back(own ? c->TitleLabelSpan() : titleNone);
    }
    grdDataEntryMap->verticalHeader()->setDefaultSectionSize(22);
    // Space left beside the button, less a 24 pixel margin: a parent 900 wide and a button 120
    // wide leave 756. The width set below has a floor of 200, which wins even when less than that
    // is available.
    const int available = grdDataEntryMap->parentWidget()->width() - btnAddBuild->sizeHint().width() - 24;
    const int width = FillDataEntryMap(*fDataStreams, *grdDataEntryMap, ports, available, titles);
    if (grdDataEntryMap->rowCount() > 0)
        grdDataEntryMap->setRowHeight(0, btnAddBuild->sizeHint().height());
    // As wide as it needs, no wider than the page leaves beside "Add Build".
    grdDataEntryMap->setFixedWidth(std::max(200, std::min(width, available)));
    // CurrentBuild() counts from one, unlike the index b above, so zero means there is no build to
    // select.
    if (CurrentBuild() > 0)
        SelectSplitStreamCell(*fDataStreams, *grdDataEntryMap, CurrentBuild(), CurrentSplitIndex(), CurrentListIndex());
    grdDataEntryMap->viewport()->update();
}

// Paints one cell in layers: background, outline, text, offset drawing, line arrow and block rule.
// The order matters because later layers go over earlier ones.
void TfrmPatchPanel::drawMapCell(QPainter& p, const QRect& rect, int row, int column)
{
    QTableWidgetItem* item = grdDataEntryMap->item(row, column);
    const QString text = item ? item->text() : QString();
    TSplitDataStream* split = DataEntryMapSplit(*grdDataEntryMap, row, column);
    const bool link = row == grdDataEntryMap->rowCount() - 1 && column > 0;
    const bool colours = fDesigner->useBuildColours();
    const bool currentBuild = column == CurrentBuild();
    bool active = false;
    // With build colours on, all cells that hold a split count as active. With them off, only the
    // cell matching the current build, list and split does.
    if (split)
        active = colours || (currentBuild && split->ListIndex() == CurrentListIndex()
                             && split->SplitIndex() == CurrentSplitIndex());
    QColor fill = column == 0 ? palette().window().color() : QColor(Qt::white);
    if (split && active)
        fill = getBuildColour(split->SplitIndex());
    p.fillRect(rect.adjusted(2, 1, -2, -1), fill);
    // The outline marks the current split when build colours are off. With colours on it is left
    // out, and bold text alone sets the current build apart.
    if (split && active && currentBuild && !colours) {
        QPen pen(fill.darker(143), 3);
        p.setPen(pen);
        p.drawRect(rect.adjusted(3, 2, -4, -3));
    }
    QFont f = grdDataEntryMap->font();
    f.setBold(split && active && currentBuild);
    if (link) {
        f.setUnderline(true);
        p.setPen(palette().link().color());
    } else {
        // Picks a text colour that contrasts with the fill: a lightness of 100 gives white text,
        // 200 gives black.
        p.setPen(fill.lightness() < 128 ? Qt::white : Qt::black);
    }
    p.setFont(f);
    p.drawText(rect, Qt::AlignCenter, text);
    const QRect fillRect = rect.adjusted(2, 1, -2, -1);
    // Column 1 is the first build and takes no offset, so the drawing starts at column 2.
    // OffsetChanged applies the same limit.
    if (TBuildDataStream* b = DataEntryMapBuild(*grdDataEntryMap, row, column); b && column > 1)
        drawOffsetCell(p, fillRect, rect, b->OffsetType, fill);
    if (column == 0)
        drawActiveLineArrow(p, fillRect, row);
    // The spacer under the header and the empty row above the offsets
    // close the blocks of lines with a rule.
    if (row == 1 || row == grdDataEntryMap->rowCount() - 3) {
        // The rule runs along the top edge of the cell. In a grid of ten rows it is drawn on rows
        // 1 and 7.
        p.setPen(QPen(grdDataEntryMap->palette().color(QPalette::Mid), 1));
        p.drawLine(rect.topLeft(), rect.topRight());
    }
}

Qt::CursorShape TfrmPatchPanel::MapCursorAt(int row, int column) const
{
    // Negative indexes mean the position is over no cell, so they are turned away before the grid
    // is asked for its contents.
    if (row < 0 || column < 0)
        return Qt::ArrowCursor;
    const bool clickable = row == 0 || row == grdDataEntryMap->rowCount() - 1
                           || DataEntryMapSplit(*grdDataEntryMap, row, column);
    return clickable ? Qt::PointingHandCursor : Qt::ArrowCursor;
}

// Turns a click into a build, list and split, then selects them. The last row also opens the
// settings page, the header row picks the first split in its column, and an offset cell opens a
// list and leaves the selection alone.
void TfrmPatchPanel::MapCellClicked(int row, int column)
{
    // Column 0 belongs to no build; builds start at column 1.
    if (column < 1)
        return;
    fNavMapUpdate = true;
    // Clears the flag on whichever path leaves the method, including the early return for offset
    // cells. If it stayed set, RefreshDataEntryMap would do nothing from then on.
    struct Off {
        bool& f;
        ~Off() { f = false; }
    } off{fNavMapUpdate};
    const int last = grdDataEntryMap->rowCount() - 1;
    // Stream indexes count from zero, so column 3 is build 2. List 0 and split 0 remain in force
    // when the column holds no split.
    int build = column - 1, list = 0, split = 0;
    TSplitDataStream* s = DataEntryMapSplit(*grdDataEntryMap, row, column);
    if (row == last) {
        ShowSettingsPage(2);
        if (cmbPortTitle->isEnabled())
            cmbPortTitle->setFocus();
    } else if (row == 0) {
        // Takes the first split found going down the column. If there is none, s stays null and
        // the defaults above are used.
        for (int r = 1; r < grdDataEntryMap->rowCount() && !s; ++r)
            s = DataEntryMapSplit(*grdDataEntryMap, r, column);
    } else if (!s) {
        if (DataEntryMapBuild(*grdDataEntryMap, row, column) && column > 1) {
            // The offset row: the in-place list.
            fSelectedDataEntryCell = QPoint(column, row);
            // The clicked cell was stored with the column as x and the row as y, and OffsetChanged
            // reads it back the same way round.
            cmbOffsetInplace->setProperty("Tag", column);
            // The enum value doubles as the list position, so the entries of the combo must keep
            // the order of TPanelOffsetType.
            cmbOffsetInplace->setCurrentIndex(int(DataEntryMapBuild(*grdDataEntryMap, row, column)->OffsetType));
            grdDataEntryMap->setCellWidget(row, column, cmbOffsetInplace);
            cmbOffsetInplace->show();
            cmbOffsetInplace->showPopup();
        }
        // Clicks on cells with neither a split nor an offset also end here, without moving the
        // selection.
        return;
    }
    // The split's own indexes replace the ones worked out from the column. List 0 holds port
    // labels and list 1 titles, so a build that has titles but no port labels is moved to list 1.
    if (s && row != last) {
        build = s->BuildIndex();
        list = s->ListIndex();
        split = s->SplitIndex();
        if (list == 0)
            if (const TDesignerBuildConfig* c = fDesigner->GetBuildConfig(build, 0);
                c && !c->HasPortLabels() && c->HasTitles())
                list = 1;
    } else if (row == last) {
        // The last row has no split to read, so the build comes from the column, with the same
        // switch to the titles list.
        if (const TDesignerBuildConfig* c = fDesigner->GetBuildConfig(build, 0);
            c && !c->HasPortLabels() && c->HasTitles())
            list = 1;
    }
    fGotoStartOfBuild = true;
    // SelectSplit counts builds from one: a click in column 3 gives build 2 here and passes 3. The
    // flag is raised just for the length of this call.
    SelectSplit(build + 1, list, split, true);
    fGotoStartOfBuild = false;
    if (OnFocusWheel)
        OnFocusWheel(this, true, true, nullptr, QChar());
    // A refill is blocked while the flag is held, so a repaint is requested to show the new
    // selection.
    grdDataEntryMap->viewport()->update();
}

// Stores the new offset in the data stream and in both designers, then reads back what the
// designer settled on. Column 1, the first build, is refused, as is a negative offset, which is
// what a combo gives when nothing is chosen.
void TfrmPatchPanel::OffsetChanged(int column, int offset)
{
    if (column < 2 || offset < 0)
        return;
    fNavMapUpdate = true;
    const int build = column - 1;
    TBuildDataStream* b = fDataStreams->GetItem(build);
    if (b) {
        b->OffsetType = TPanelOffsetType(offset);
        // Both designers are held in an update while their configurations change, and are released
        // in reverse order. The read-back below comes after the release.
        fDesigner->BeginLayoutUpdate();
        fLabeller->BeginLayoutUpdate();
        for (TBaseDesigner* d : std::initializer_list<TBaseDesigner*>{fDesigner.get(), fLabeller.get()})
            if (TDesignerBuildConfig* c = d->GetBuildConfig(build, 0))
                c->SetOffsetType(TPanelOffsetType(offset));
        fLabeller->EndLayoutUpdate();
        fDesigner->EndLayoutUpdate();
        // If the designer ended up with a different offset from the one asked for, the stream
        // takes the designer's value so that the two agree.
        if (const TDesignerBuildConfig* c = fDesigner->GetBuildConfig(build, 0); c && c->OffsetType() != offset)
            b->OffsetType = c->OffsetType();
    }
    grdDataEntryMap->removeCellWidget(fSelectedDataEntryCell.y(), fSelectedDataEntryCell.x());
    // Has to be cleared before the refresh, which would otherwise return at once.
    fNavMapUpdate = false;
    RefreshDataEntryMap();
}

void TfrmPatchPanel::BuildNavChosen(QComboBox* combo)
{
    bool ok = false;
    // "Build 3" is cut down to "3" and gives 3. Text that is not a number falls back to the
    // current build, and the method then returns without changing anything.
    const int build = combo->currentText().remove(QStringLiteral("Build")).trimmed().toInt(&ok);
    const int target = ok ? build : CurrentBuild();
    if (target == CurrentBuild())
        return;
    fGotoStartOfBuild = true;
    // The build is switched first, because the active configuration read below depends on it.
    SetCurrentBuild(target);
    int list = CurrentListIndex(), split = CurrentSplitIndex();
    // The list and split carried over may not exist in the new build. A build with titles alone
    // starts at list 1, split 0, one with ports alone at list 0, split 0, and one with both keeps
    // the carried values.
    if (const TDesignerBuildConfig* c = fDesigner->ActiveBuildConfig()) {
        if (c->PortsAndTitles() == ptTitles)
            list = 1, split = 0;
        else if (c->PortsAndTitles() == ptPorts)
            list = 0, split = 0;
    }
    // The target already counts from one, so nothing is added here, unlike in MapCellClicked.
    SelectSplit(target, list, split, false);
    fGotoStartOfBuild = false;
    fLabeller->AutoLayout();
    RefreshNavigation();
    UpdateFontControls();
}

// Can return null: the shade is created by ShowStartupPanel and deleted by HideStartupPanel and
// closeEvent.
TfrmShader* TfrmPatchPanel::Shader() const { return frmShader.data(); }
