#pragma once
// The label designer's rules for new items, row arrangement, label
// divisions, deletion and conversion, without widgets: where a new data
// field, fixed barcode or picture goes on its label, when a label's data
// fields sit in equal full-width rows and how they are stacked again, which
// split buttons the template's split codes give, when a change of the
// division is refused or asks first, and the texts of the delete and
// convert questions. The window measures, asks and refreshes; these decide.
#include "designer/DesignBoxItemList.h"
#include "designer/DesignBoxTypes.h"

#include <QString>

#include <vector>

class TDesignBox;
class TDesignBoxBaseItem;
class TFieldSet;
class TQzBaseField;

namespace workshop {

// A box in whole micrometres (relative to a label unless said).
struct TMuBox {
    int32_t Left = 0, Top = 0, Width = 0, Height = 0;
    friend bool operator==(const TMuBox&, const TMuBox&) = default;
};

struct TSizeMM {
    double Width = 0, Height = 0;
};

constexpr int32_t SmallestBarcodeSideMu = 4000;
constexpr double LargestFixedSideMM = 100.0;
constexpr TColor FieldOutlinePenColour = 0xDCDCDC;
// Symbologies of the barcode field actions (the action's tag).
constexpr int SymbologyQRCode = 6;
constexpr int SymbologyGS1DataMatrix = 8;
constexpr int SymbologyGS1Code128 = 9;

// ---- new items ----

// A new barcode in a label of labelW x labelH: half the label each way, at
// least 4 mm, square (the smaller side) for a QR Code, centred.
TMuBox DefaultBarcodeBox(int32_t labelW, int32_t labelH, int symbology);
// The design item of a fixed barcode shows at most 100 mm either way.
TSizeMM FixedBarcodeItemSizeMM(int32_t fieldWidthMu, int32_t fieldHeightMu);
// A picture item of itemW x itemH mm (height / width = ratio) fitted to a
// label: too wide, it takes the label's width (at most 100 mm); then too
// tall, the label's height, the aspect kept each time.
TSizeMM FitPictureMM(TSizeMM item, double ratio, TSizeMM label);
// The captions of the symbologies 0 to 9 ("Text" ... "GS1 Code 128").
QString SymbologyName(int symbology);

// ---- rows of data fields ----

// An item fills full-width rows of its label (micrometres, page
// coordinates): left and width within 1 mm of the label's, the label's
// height a whole number of its heights (within 1 mm), and its top on a row
// (within 1 mm, or 2 % of a row). An item of no height is never arranged.
bool IsArrangedInBrick(const TRect& label, const TRect& item);
bool IsArrangedInBrick(const TDesignBoxBaseItem* label, const TDesignBoxBaseItem* item);
// The data-field items (visible, with options) that overlap the label.
TDesignBoxItemArray DataFieldsOnLabel(TDesignBox& box, const TDesignBoxBaseItem* label);
// At least one data field overlaps the label and each one is arranged.
bool BrickFieldsArranged(TDesignBox& box, const TDesignBoxBaseItem* label);
// count equal rows down a label (page coordinates).
std::vector<TRect> StackedRows(const TRect& label, int count);
// The label's arranged data fields of its list (sorted top to bottom, then
// left to right, when asked) stacked again in equal full-width rows; their
// job fields and twins follow. Returns the job fields written.
std::vector<TQzBaseField*> AutoArrange(TDesignBox& box, TDesignBoxBaseItem* label, bool sort);

// ---- label divisions ----

struct TSplitButtonSpec {
    QString Name;
    QString Code;
    int Columns = 1;
    int Rows = 1;
    bool Vertical = false; // on the second tool bar
    bool NoSplit = false;  // the one-label button before the first vertical one
};
// The split buttons of the template's two split strings in tool bar order:
// codes of one character or with a "0" are skipped, "99" ends the list,
// codes starting with "1" go on the first tool bar.
std::vector<TSplitButtonSpec> SplitButtonSpecs(const QString& split1, const QString& split2);
// The refusal of a division smaller than 1 mm (empty: allowed); the width
// is checked unless only rows change, the height unless only columns do.
QString SplitSizeRefusal(int32_t labelWidthMu, int32_t labelHeightMu, int across, int down, bool checkWidth,
                         bool checkHeight);
enum class TSplitReset { No, Yes, AskChange, AskReset };
// Whether a division change lays the data fields out again or asks.
TSplitReset SplitResetRule(bool columnsChanged, bool changed, bool arranged);
QString SplitResetQuestion(TSplitReset rule, int columns, int rows, int across, int down);

// ---- layers, deletion, conversion ----

// Moves fields in the label's field list: 0 to the front, 1 forward, 2
// backward, 3 to the back; any other kind raises "Unknown layer request".
void MoveFieldLayers(TFieldSet* list, const std::vector<TQzBaseField*>& fields, int kind);

// The selection to delete, each job field once (the first item stands for
// its copies), split into data fields and the rest.
struct TDeleteLists {
    TDesignBoxItemArray Items, DataFields, Others;
};
TDeleteLists DeleteLists(const TDesignBoxItemArray& items);
QString DeleteQuestion(int count);

// "Convert %d %s to %s?" with the noun for count barcodes or text fields.
QString ConvertQuestion(int count, bool barcodes, int target);

// The entries of the shared barcode menu: caption, component name, symbology.
struct TBarCodeMenuEntry {
    QString Caption;
    QString Name;
    int Symbology = 0;
};
std::vector<TBarCodeMenuEntry> BarCodeMenuEntries();

} // namespace workshop
