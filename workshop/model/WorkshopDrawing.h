#pragma once
// The label designer's rules for drawn and pasted items, without widgets:
// the item class each draw action arms the canvas with, the job field class
// a drawn or pasted item is stored as, and what a paste keeps (data fields
// cannot be pasted; a header text comes in as a fixed text).
#include <QString>

class TDesignBoxBaseItem;
class TDesignBoxBaseItemList;

namespace workshop {

// The registered item class a draw action draws ("actStar" -> "TDesignStarField",
// "actDrawFixedText" -> "TDesignFixedText"); empty for any other action.
QString DrawClassOfAction(const QString& actionName);

// The job field class (registered name) of a drawn or pasted item: pictures
// "TQzGraphicField", shapes by their kind 0..10 (another kind a rectangle),
// barcodes "TQzBarCodeField", fixed texts and data fields "TQzTextField",
// text boxes "TQzTextBox"; empty for an item that keeps no job field.
QString FieldClassOfItem(const TDesignBoxBaseItem* item);

// Filters the items about to be pasted, from the end: data fields go, each
// header text is replaced by a fixed text with all its properties (added at
// the end). True when something is left to paste.
bool FilterPastedItems(TDesignBoxBaseItemList& items);

} // namespace workshop
