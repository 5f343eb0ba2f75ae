/*
 * Fills a list with copies of the saved material records and closes with one of three answers: a
 * chosen record, a cancel or a request to import a file. Each list item carries the index of its
 * copy in FRows, so the link holds however the user sorts the columns. Showing the window rebuilds
 * both the items and FRows, and closing it empties them. The chosen record is therefore copied
 * once more into FTagSelected, which the caller can still read afterwards. A filter in
 * FMaterialType has to be set before each showing, because filling the list clears it.
 */
#include "printing/ui/MaterialSel.h"

#include "platform/rtl/Format.h"
#include "printing/FiledTag.h"
#include "printing/StockLog.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString quantityText(const TMaterial& m, int32_t n)
{
    return StockAmountText(m.ByLength() ? 2 : 0, m.GetUnitQty(n), m.UnitText());
}

} // namespace

TfrmMaterialSel::TfrmMaterialSel(QWidget* parent) : TBaseForm(parent)
{
    setObjectName(QStringLiteral("frmMaterialSel"));
    setWindowTitle(QStringLiteral("Select material"));
    auto* layout = new QVBoxLayout(this);
    lblHeader = new QLabel(QStringLiteral("Select saved material"), this);
    QFont f = lblHeader->font();
    f.setBold(true);
    f.setPixelSize(ScaleForDpi(16));
    lblHeader->setFont(f);
    layout->addWidget(lblHeader);
    lvSavedTags = new QTreeWidget(this);
    lvSavedTags->setObjectName(QStringLiteral("lvSavedTags"));
    lvSavedTags->setRootIsDecorated(false);
    lvSavedTags->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvSavedTags->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvSavedTags->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvSavedTags->setToolTip(QStringLiteral("Select a meterial to use..."));
    lvSavedTags->setHeaderLabels({QStringLiteral("Order code"), QStringLiteral("ID"), QStringLiteral("Description"),
                                  QStringLiteral("Qty"), QStringLiteral("Remaining")});
    // Grid lines; a style sheet on items also takes over their selected look.
    lvSavedTags->setStyleSheet(QStringLiteral(
        "QTreeView::item { border: 1px solid #d0d0d0; }"
        "QTreeView::item:selected { background: palette(highlight); color: palette(highlighted-text); }"));
    lvSavedTags->setSortingEnabled(true);
    lvSavedTags->sortByColumn(0, Qt::AscendingOrder);
    layout->addWidget(lvSavedTags, 1);
    // A double click takes the same path as the Select button, so the rule of exactly one selected
    // row holds for it too.
    connect(lvSavedTags, &QTreeWidget::itemDoubleClicked, this, [this] { actSelectExecute(); });

    pnlButtons = new plat::Panel(this);
    pnlButtons->setMinimumHeight(ScaleForDpi(42));
    layout->addWidget(pnlButtons);
    auto button = [this](const QString& caption, int image) {
        auto* b = new plat::Button(caption, pnlButtons);
        b->SetImageIndex(image);
        b->resize(ScaleForDpi(130), ScaleForDpi(32));
        return b;
    };
    btnSelect = button(QStringLiteral("&Select"), 34);
    btnSelect->setDefault(true);
    btnSelect->OnClick = [this] { actSelectExecute(); };
    btnCancel = button(QStringLiteral("&Cancel"), 29);
    btnCancel->SetCancel(true);
    btnCancel->OnClick = [this] { actCancelExecute(); };
    btnImport = button(QStringLiteral("&Import VozeRuv"), 70);
    btnImport->OnClick = [this] { actImportExecute(); };
    resize(ScaleForDpi(620), ScaleForDpi(320));
    SpaceActionButtonsInPanel(pnlButtons);
}

// Defined here because the header only declares TFiledTagData, and destroying the unique_ptr
// members needs the complete type.
TfrmMaterialSel::~TfrmMaterialSel() = default;

void TfrmMaterialSel::DoShow()
{
    TBaseForm::DoShow();
    FormShow();
    SpaceActionButtonsInPanel(pnlButtons);
}

void TfrmMaterialSel::FormShow()
{
    // Starts from an empty list, so that showing the window again does not add the same records
    // twice.
    FormClose();
    if (TFiledTagList::MaterialsCount() > 0) {
        TFiledTagList saved;
        // Sorting is off while rows go in, so the list is not reordered at each insertion; turning
        // it on again sorts once by the current column.
        lvSavedTags->setSortingEnabled(false);
        // Tags are numbered from 1 to Count(), unlike the rows and FRows, which start at 0.
        for (int32_t i = 1; i <= saved.Count(); ++i) {
            const TFiledTagData* r = saved.getTag(i);
            if (!FMaterialType.isEmpty() && r->Software() != FMaterialType)
                continue;
            // The rows get copies of their own because saved is gone at the end of this block.
            auto copy = std::make_unique<TFiledTagData>();
            copy->Assign(*r);
            auto* item = new QTreeWidgetItem(lvSavedTags, {r->OrderCode(), r->TagID(), r->Description(),
                                                           quantityText(*r, r->Quantity()),
                                                           quantityText(*r, r->Remaining())});
            // The size before the push is the index the copy is about to get. If the filter passes
            // only tags 1 and 3, their items hold 0 and 1.
            item->setData(0, Qt::UserRole, int(FRows.size()));
            FRows.push_back(std::move(copy));
        }
        lvSavedTags->setSortingEnabled(true);
    }
    FMaterialType.clear();
    for (int c = 0; c < lvSavedTags->columnCount(); ++c)
        lvSavedTags->resizeColumnToContents(c);
}

void TfrmMaterialSel::FormClose()
{
    // The items go before the records, so no item is left holding an index into an emptied FRows.
    lvSavedTags->clear();
    FRows.clear();
}

// Takes the position as currently sorted, not an index into FRows; the item's stored index makes
// the link. Gives null for a row that does not exist. The pointer is good only until FormClose
// drops the records.
const TFiledTagData* TfrmMaterialSel::RowRecord(int row) const
{
    QTreeWidgetItem* item = lvSavedTags->topLevelItem(row);
    if (!item)
        return nullptr;
    const int at = item->data(0, Qt::UserRole).toInt();
    return at >= 0 && at < int(FRows.size()) ? FRows[size_t(at)].get() : nullptr;
}

void TfrmMaterialSel::actSelectExecute()
{
    // The list allows several selected rows, so with none or with two the command does nothing and
    // the window stays open.
    const QList<QTreeWidgetItem*> chosen = lvSavedTags->selectedItems();
    if (chosen.size() != 1)
        return;
    const int at = chosen.first()->data(0, Qt::UserRole).toInt();
    if (at < 0 || at >= int(FRows.size()))
        return;
    FTagSelected = std::make_unique<TFiledTagData>();
    FTagSelected->Assign(*FRows[size_t(at)]);
    SetModalResult(plat::mrOk);
}

void TfrmMaterialSel::actCancelExecute()
{
    FMaterialType.clear();
    SetModalResult(plat::mrCancel);
}

void TfrmMaterialSel::actImportExecute() { SetModalResult(mrImport); }

void TfrmMaterialSel::done(int r)
{
    // The rows are dropped only after the base class has closed the dialog, whichever result it
    // closed with. FTagSelected is a separate copy and is not touched.
    TBaseForm::done(r);
    FormClose();
}
