#pragma once
// Painting of LinkWare Live data in the owner-drawn lists and grids of the
// import window and the trim dialog: the test-status pill of a cable ID, the
// hardware-type tag of an asset, one row of a line's import, the asset grid
// and the ticks of the cable-status filter list. No state; every colour,
// text and size is fixed.
#include "linkware/classLinkwareImport.h"

#include "platform/gdi/Canvas.h"

#include <QStyledItemDelegate>
#include <functional>

class QListWidget;
class QWidget;
namespace plat { class StringGrid; }

// The owner-draw state of a list row.
enum TOwnerDrawStateFlag { odSelected, odFocused, odDisabled };
using TOwnerDrawState = TEnumSet<TOwnerDrawStateFlag>;

// What a row painter reads of its list.
struct TLinkwareListStyle {
    plat::Color Color = plat::clWindow;
    plat::Font Font;
    int ItemHeight = 22;
    // The widget whose style draws the check glyph (none: the application's).
    const QWidget* Widget = nullptr;
};

enum TLinkwareStatusAlignment { lsaLeft, lsaRight, lsaCenter };

// The pill colour of a status; white (no pill) for the plain statuses.
plat::Color LabelStatusColour(const TLinkwareLabel& aLabel);
// The pill and upper-case status text in the cell; false (nothing drawn)
// when the cell is narrower than the text box and force is false.
bool DrawLabelStatus(const TLinkwareLabel& aLabel, plat::Canvas& aCanvas, const plat::Rect& aCell, bool force,
                     TLinkwareStatusAlignment aAlignment);
// The hardware-type tag at the cell's right; false when the cell is too narrow.
bool DrawAssetHWType(const TLinkwareAsset& aAsset, plat::Canvas& aCanvas, const plat::Rect& aCell);
// Row index of a line's import: check glyph for records, text in the row
// colours, number box and status or type flags.
void DrawImportItem(const TLinkwareImportBase& aImport, const TLinkwareListStyle& aList, plat::Canvas& aCanvas,
                    int index, TLinkwareImportOptions aOptions, TOwnerDrawState aState, const plat::Rect& aRect);
// The text of a row's number box: the record's Index + 1, "H" / "F" for an
// inserted header / footer text, else index + 1.
QString ImportItemNumberText(const TLinkwareImportBase& aImport, int index);

// The asset grid of the equipment page: a header row whose cells carry
// their TEquipmentProp (as the cell object) and one row per asset.
void FillAssetGrid(const TLinkwareAssets* aAssets, plat::StringGrid& aGrid);
// The property a header cell of the asset grid stands for; -1 for none.
int AssetGridColumnProp(const plat::StringGrid& aGrid, int aCol);

// Ticks the status rows (items carrying a sample TLinkwareLabel) whose
// status the filter includes.
void SyncStatusChecks(const TLinkwareImportCableIDFilter& aFilter, QListWidget& aList);
// The sample label of a status row, or nullptr.
TLinkwareLabel* StatusRowLabel(const QListWidget& aList, int aRow);

// The row painter of the virtual lists that show a line's import (the
// window's output list, the trim dialog's list): DrawImportItem on a
// canvas over the view's painter.
class TImportItemDelegate : public QStyledItemDelegate {
public:
    TImportItemDelegate(std::function<const TLinkwareImportBase*()> aImport,
                        std::function<TLinkwareImportOptions()> aOptions, QObject* parent);
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& index) const override;
    int ItemHeight = 22;
    // The rows' width when they are wider than the list (0: the list's).
    int ItemWidth = 0;

private:
    std::function<const TLinkwareImportBase*()> m_import;
    std::function<TLinkwareImportOptions()> m_options;
};

// The program's small pictures by name ("symbol", "symbol-cancel",
// "warning", "LinkWareLive", "clipboard-cut-font", "double-angle-up",
// "double-angle-down") at size px.
QPixmap LinkwareImage(const QString& aName, int px);
