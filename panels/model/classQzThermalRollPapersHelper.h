#pragma once
// Filling the designer windows' choice lists from the roll-paper table.
#include "designitems/constants_design.h"

#include <QList>
#include <QPair>
#include <QString>

class TQzPaperLayout;
class TQzPaperSize;

// One list entry: the text shown and the layout it stands for.
using TPaperLayoutEntries = QList<QPair<QString, TQzPaperLayout*>>;

// Appends one entry per layout of the roll width (the list is not cleared)
// and returns the index, counting the entries already there, of the layout
// nearest aHeightMu (FindClosestMu); -1 when there is none.
int32_t ListPaperLayouts(const TQzPaperSize& aPaperSize, TPaperLayoutEntries& aStrings, int32_t aHeightMu,
                         TDesignMeasurementUnit aMeasurementUnit);

// The split choices of a strip: "11,12,...,1n" for n = strip height div
// 4000 (at least 1): one column of i rows.
QString LayoutSplitCodes(const TQzPaperLayout& aLayout);
