/*
 * Lays out a table with one column per build, in which the cells for data lines and start offsets
 * remember the stream they stand for. The fill writes the heading first, then the line rows, whose
 * number depends on the tallest build, and only then places the offset and design rows beneath
 * them. Stream pointers travel in the items' data roles, so the selection functions search the
 * table itself and need no separate index. The streams must outlive the filled cells, and a change
 * to the builds, lists or splits calls for a new fill.
 */
#include "editing/DataEntryMap.h"

#include "document/DataStreams.h"
#include "foundation/Utils.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTableWidget>

namespace {

const QString kListWords[2] = {QStringLiteral("Port"), QStringLiteral("Title")};

// Creates the item on first use, so callers can style a cell without a null check. setItem passes
// ownership to the table; row and column must already lie inside the grid.
QTableWidgetItem* mapCell(QTableWidget& grid, int row, int column)
{
    QTableWidgetItem* item = grid.item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        grid.setItem(row, column, item);
    }
    return item;
}

void setMapText(QTableWidget& grid, int row, int column, const QString& text, bool centred = false)
{
    QTableWidgetItem* item = mapCell(grid, row, column);
    item->setText(text);
    if (centred)
        item->setTextAlignment(Qt::AlignCenter);
}

// Only ever adds rows: a short build that follows a tall one must not cut off the lines already
// written.
void growMapRows(QTableWidget& grid, int rows)
{
    if (grid.rowCount() < rows)
        grid.setRowCount(rows);
}

} // namespace

// The pointer is stored as an integer in the item's data. A cell without an item, or an item
// without this role, yields null, so headings and blank cells can be queried like line cells.
TSplitDataStream* DataEntryMapSplit(const QTableWidget& grid, int row, int column)
{
    const QTableWidgetItem* item = grid.item(row, column);
    return item ? reinterpret_cast<TSplitDataStream*>(item->data(DataEntryMapSplitRole).value<quintptr>()) : nullptr;
}

TBuildDataStream* DataEntryMapBuild(const QTableWidget& grid, int row, int column)
{
    const QTableWidgetItem* item = grid.item(row, column);
    return item ? reinterpret_cast<TBuildDataStream*>(item->data(DataEntryMapBuildRole).value<quintptr>()) : nullptr;
}

int FillDataEntryMap(TDataStreamCollection& dataStreams, QTableWidget& grid,
                     const std::vector<TPortLabelSpan>& portSpans, int, const std::vector<TTitleLabelSpan>& titleSpans)
{
    const int builds = dataStreams.BuildCount();
    // clear deletes the old items and with them the stream pointers of the previous fill. Two rows
    // remain, the heading and the thin gap below it, and lines start at row 2.
    grid.clear();
    grid.setRowCount(2);
    grid.setColumnCount(builds + 1);
    grid.horizontalHeader()->hide();
    grid.verticalHeader()->hide();
    grid.setShowGrid(false);
    grid.setSelectionMode(QAbstractItemView::SingleSelection);
    grid.setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    grid.setStyleSheet(QStringLiteral("QTableWidget { gridline-color: rgb(128, 128, 128); }"));
    grid.setUpdatesEnabled(false);

    const QFontMetrics fm(grid.font());
    // Every build column gets the width of this sample text; the actual labels do not widen it.
    const int defaultWidth = fm.horizontalAdvance(QStringLiteral("Title Line 99 (999 ports)"));
    QFont bold = grid.font();
    bold.setBold(true);
    grid.setColumnWidth(0, QFontMetrics(bold).horizontalAdvance(QStringLiteral("Label Design: ")));
    setMapText(grid, 0, 0, QStringLiteral("Build"));
    grid.setRowHeight(1, ScaleForDpi(8));

    int lastLineRow = 1;
    for (int b = 0; b < builds; ++b) {
        TBuildDataStream* build = dataStreams.Build(b);
        const int column = b + 1;
        setMapText(grid, 0, column, QString::number(build->BuildNumber()), true);
        grid.setColumnWidth(column, defaultWidth);
        const TPortLabelSpan port = b < int(portSpans.size()) ? portSpans[size_t(b)] : spanPort;
        const TTitleLabelSpan title = b < int(titleSpans.size()) ? titleSpans[size_t(b)] : titlePerGroup;
        int row = 2;
        // Lists are taken from last to first, so the last list of a build fills its topmost rows.
        for (int l = build->Count() - 1; l >= 0; --l) {
            TListDataStream* list = build->List(l);
            // Both spans decide this together: list 1 is left out for titleNone only if the port
            // span is spanPort. With another port span its lines still appear.
            if (list->ListIndex == 1 && title == titleNone && port == spanPort)
                continue;
            if (list->ListIndex == 0 && port == spanNone && title != titleNone)
                continue;
            const QString& word = kListWords[std::clamp(list->ListIndex, 0, 1)];
            for (int k = 0; k < list->Count(); ++k) {
                TSplitDataStream* split = list->Split(k);
                growMapRows(grid, row + 1);
                QTableWidgetItem* item = mapCell(grid, row, column);
                item->setText(QStringLiteral("%1 Line %2 (%3 %4s)").arg(word).arg(k + 1).arg(split->Count()).arg(word));
                item->setData(DataEntryMapSplitRole, QVariant::fromValue(quintptr(split)));
                ++row;
            }
        }
        // row is already one past the last line. A build without lines gives 1, so the result
        // never falls below the gap row.
        lastLineRow = std::max(lastLineRow, row - 1);
    }

    // With three lines in the tallest build the lines take rows 2 to 4, so spacer is 5, empty 6,
    // offsets 7 and design 8, and the grid gets 9 rows.
    const int spacer = lastLineRow + 1, empty = spacer + 1, offsets = empty + 1, design = offsets + 1;
    grid.setRowCount(design + 1);
    grid.setRowHeight(spacer, ScaleForDpi(8));
    grid.setRowHeight(empty, ScaleForDpi(24));
    setMapText(grid, offsets, 0, QStringLiteral("Start build at:"), true);
    setMapText(grid, design, 0, QStringLiteral("Label Design: "));
    QFont link = grid.font();
    link.setUnderline(true);
    const QColor hot = QApplication::palette().color(QPalette::Link);
    for (int b = 0; b < builds; ++b) {
        TBuildDataStream* build = dataStreams.Build(b);
        const int column = b + 1;
        // The first build gets a blank cell without a build pointer, so DataEntryMapBuild returns
        // null there.
        if (b > 0) {
            QTableWidgetItem* item = mapCell(grid, offsets, column);
            item->setText(PanelOffsetTypeNames[size_t(std::clamp(int(build->OffsetType), 0, 3))]);
            item->setTextAlignment(Qt::AlignCenter);
            item->setData(DataEntryMapBuildRole, QVariant::fromValue(quintptr(build)));
        } else {
            setMapText(grid, offsets, column, QString(), true);
        }
        QTableWidgetItem* edit = mapCell(grid, design, column);
        edit->setText(QStringLiteral("Edit build %1").arg(column));
        edit->setFont(link);
        edit->setForeground(hot);
    }
    // Row 0 and column 0 are the fixed cells.
    for (int c = 0; c < grid.columnCount(); ++c)
        mapCell(grid, 0, c)->setFlags(Qt::ItemIsEnabled);
    // Enabled alone leaves out the selectable and editable flags, so these cells can be neither
    // picked nor typed into. mapCell also creates items for the blank ones.
    for (int r = 0; r < grid.rowCount(); ++r)
        mapCell(grid, r, 0)->setFlags(Qt::ItemIsEnabled);
    grid.setUpdatesEnabled(true);

    const int width = DataEntryMapWidth(dataStreams, grid);
    // The old current cell is dropped first, so without an active split the grid ends with nothing
    // selected.
    grid.setCurrentCell(-1, -1);
    grid.clearSelection();
    if (TBuildDataStream* b = dataStreams.ActiveBuildStream())
        if (TListDataStream* l = b->ActiveListStream())
            if (TSplitDataStream* s = l->ActiveSplit())
                SelectSplitStreamRow(s, grid);
    return width;
}

// The scroll bar's extent is counted whether or not the bar is showing.
int DataEntryMapWidth(const TDataStreamCollection&, const QTableWidget& grid)
{
    int width = grid.columnWidth(0) + grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &grid);
    for (int c = 1; c < grid.columnCount(); ++c)
        width += grid.columnWidth(c);
    return width;
}

// column is a grid column, so build 0 is column 1. Without a match the current cell stays as it
// was.
void SelectSplitStreamCell(const TDataStreamCollection&, QTableWidget& grid, int column, int splitIndex,
                           int listIndex)
{
    for (int r = 1; r < grid.rowCount(); ++r)
        if (TSplitDataStream* s = DataEntryMapSplit(grid, r, column);
            s && s->ListIndex() == listIndex && s->SplitIndex() == splitIndex) {
            grid.setCurrentCell(r, column);
            return;
        }
}

// Compares stream pointers, not indexes, and repaints the viewport even when no cell matches.
void SelectSplitStreamRow(const TSplitDataStream* splitStream, QTableWidget& grid)
{
    if (!splitStream)
        return;
    const int column = splitStream->BuildIndex() + 1;
    for (int r = 1; r < grid.rowCount(); ++r)
        if (DataEntryMapSplit(grid, r, column) == splitStream) {
            grid.setCurrentCell(r, column);
            break;
        }
    grid.viewport()->update();
}

QString DataEntryMapEmptyText() { return QString(); }
