/*
 * Turns a favourites list into the rows of a combo box or a tree list, and leads back from a tree
 * row to its entry. Both fills silence the widget, empty it and add one row per entry in list
 * order, with a raw pointer to the entry as the row's data. The rows own nothing, so a fill has to
 * be repeated once the list's entries are replaced or freed.
 */
#include "panels/PanelFavouritesFill.h"

#include "foundation/ui/Ui.h"
#include "panels/model/Design_PanelStorage.h"
#include "panels/model/classPanelCompositeView.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QTreeWidget>

#include <algorithm>

void FillFavouritesCombo(const TPanelCompositeList& aList, QComboBox* aComboBox,
                         TDesignMeasurementUnit /*aMeasurementUnit*/)
{
    const QSignalBlocker blocker(aComboBox);
    aComboBox->clear();
    const QFontMetrics metrics(aComboBox->font());
    // Starts from the box's own width, so the drop-down width kept in the Tag is never narrower
    // than the box itself.
    int width = aComboBox->width();
    for (int32_t i = 0; i < aList.Count(); ++i) {
        const QString text = FavouriteComboText(aList, i);
        aComboBox->addItem(text, QVariant::fromValue<void*>(const_cast<plat::JsonObject*>(&aList.Items(i))));
        width = std::max(width, metrics.horizontalAdvance(text));
    }
    plat::SetTag(aComboBox, width);
    const bool empty = aList.Count() == 0;
    aComboBox->setPlaceholderText(empty ? QStringLiteral("There are no saved favourites") : QString());
    aComboBox->setEnabled(!empty);
    // At least one row even for an empty list, at most 51 before the drop-down scrolls.
    aComboBox->setMaxVisibleItems(std::max(1, std::min(aComboBox->count(), 51)));
}

void FillFavouritesListView(const TPanelCompositeList& aList, QTreeWidget* aListView,
                            TDesignMeasurementUnit aMeasurementUnit)
{
    const QSignalBlocker blocker(aListView);
    aListView->setRootIsDecorated(false);
    aListView->setSelectionMode(QAbstractItemView::SingleSelection);
    aListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    aListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    aListView->setColumnCount(6);
    aListView->setHeaderLabels({QStringLiteral("#"), QStringLiteral("Name"), QStringLiteral("Description"),
                                QStringLiteral("Roll Width"), QStringLiteral("Ports/Titles"),
                                QStringLiteral("Port Size")});
    // Removes the rows only; the header labels set above survive it.
    aListView->clear();
    for (int32_t i = 0; i < aList.Count(); ++i) {
        auto* item = new QTreeWidgetItem(aListView, FavouriteListColumns(aList, i, aMeasurementUnit));
        item->setData(0, Qt::UserRole, QVariant::fromValue<void*>(const_cast<plat::JsonObject*>(&aList.Items(i))));
    }
    // Runs after the rows are in, since the widths are measured from their contents.
    for (int c = 0; c < aListView->columnCount(); ++c)
        aListView->resizeColumnToContents(c);
}

plat::JsonObject* FavouriteOfItem(const QTreeWidgetItem* item)
{
    // A null item, or one without data in column 0, gives nullptr.
    return item ? static_cast<plat::JsonObject*>(item->data(0, Qt::UserRole).value<void*>()) : nullptr;
}
