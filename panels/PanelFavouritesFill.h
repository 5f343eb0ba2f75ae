#pragma once
// The favourites controls of the panel windows and the favourites manager:
// a combo box and a report-style list of the favourites, in list order, each
// item carrying its entry (a plat::JsonObject* of the list, borrowed) as its
// data (Qt::UserRole).
#include "designitems/constants_design.h"

class QComboBox;
class QTreeWidget;
class QTreeWidgetItem;
class TPanelCompositeList;
namespace plat {
class JsonObject;
}

// "1. name (description)" per entry. The box's Tag gets the width its
// drop-down list needs; an empty list disables the box with the hint
// "There are no saved favourites".
void FillFavouritesCombo(const TPanelCompositeList& aList, QComboBox* aComboBox,
                         TDesignMeasurementUnit aMeasurementUnit);
// Columns "#", "Name", "Description", "Roll Width", "Ports/Titles", "Port Size".
void FillFavouritesListView(const TPanelCompositeList& aList, QTreeWidget* aListView,
                            TDesignMeasurementUnit aMeasurementUnit);
// The entry an item stands for.
plat::JsonObject* FavouriteOfItem(const QTreeWidgetItem* item);
