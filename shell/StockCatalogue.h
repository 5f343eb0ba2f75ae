#pragma once
// The stock catalogue that ships beside the program ("Stock/" in the
// program's folder, written by tools/qv-stock-catalogue): "Templates.xml"
// and its template files go into the per-product folder, the tile pictures
// ("Browser/") into the shared data folder. It is installed only when the
// per-product folder has no "Templates.xml", and a file that is already
// there is never replaced: a user's own catalogue, templates and pictures
// stay as they are.
#include <QString>

struct TStockInstall {
    bool Installed = false; // the catalogue file was put in place
    int Files = 0;          // files copied, the catalogue file included
    QString Error;          // why the install stopped (nothing is half written)
};

// GetProgramDataFolder() + "Stock/".
QString StockCatalogueFolder();
// Installs from stockFolder (empty: StockCatalogueFolder()); nothing to do
// when it holds no "Templates.xml" or the per-product folder has one.
TStockInstall InstallStockCatalogue(const QString& stockFolder = QString());
