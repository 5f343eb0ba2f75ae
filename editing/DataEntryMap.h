#pragma once
// The data-entry map of the patch-panel designer: a grid with one column per
// build and one row per data line of each list (port and title lines), a
// "Start build at:" offset row and an "Edit build" row, kept in step with
// the active split. Row 0 and column 0 act as fixed cells; a line cell
// carries its split stream, an offset cell its build stream (not owned).
#include "designitems/constants_patchPanel.h"

#include <QString>
#include <Qt>
#include <vector>

class QTableWidget;
class TBuildDataStream;
class TDataStreamCollection;
class TSplitDataStream;

// Item data roles of the cell objects.
constexpr int DataEntryMapSplitRole = Qt::UserRole + 1;
constexpr int DataEntryMapBuildRole = Qt::UserRole + 2;

TSplitDataStream* DataEntryMapSplit(const QTableWidget& grid, int row, int column);
TBuildDataStream* DataEntryMapBuild(const QTableWidget& grid, int row, int column);

// Fills the grid, one span of each kind per build; a missing one counts as
// spanPort / titlePerGroup. Returns the width the grid needs;
// availableWidth is not used.
int FillDataEntryMap(TDataStreamCollection& dataStreams, QTableWidget& grid,
                     const std::vector<TPortLabelSpan>& portSpans, int availableWidth,
                     const std::vector<TTitleLabelSpan>& titleSpans);
// Column 0, a vertical scroll bar and every other column.
int DataEntryMapWidth(const TDataStreamCollection& dataStreams, const QTableWidget& grid);
void SelectSplitStreamCell(const TDataStreamCollection& dataStreams, QTableWidget& grid, int column,
                           int splitIndex, int listIndex);
void SelectSplitStreamRow(const TSplitDataStream* splitStream, QTableWidget& grid);
// The data streams' empty-text helper.
QString DataEntryMapEmptyText();
