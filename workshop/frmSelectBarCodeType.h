#pragma once
// The barcode-type dialog and its component: one owner-drawn entry per
// barcode type (plain text first when offered, never the GS1 types), for
// adding new barcodes or converting the selected items.
#include "barcodes/BarData.h"
#include "foundation/ui/BaseForm.h"

#include <QObject>

#include <memory>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class QTabBar;
class TBarCodeListDelegate;

class TfrmSelectBarCodeType : public TBaseForm {
public:
    explicit TfrmSelectBarCodeType(QWidget* parent);
    ~TfrmSelectBarCodeType() override;

    bcFontType BarCodeType() const;
    // Selects the first entry whose barcode has the type.
    void SetBarCodeType(bcFontType type);
    bool ConvertExisting() const { return fConvert; }
    void SetConvertExisting(bool v);
    bool ShowTextOption() const { return fShowText; }
    void SetShowTextOption(bool v);
    // The entries' barcode objects, in list order.
    const std::vector<std::unique_ptr<TBarcode>>& Entries() const { return fEntries; }

    QTabBar* tabs = nullptr;
    QListWidget* lstBarcodes = nullptr;
    QLabel* lblInfo = nullptr;
    plat::Button *btnOK = nullptr, *btnCancel = nullptr;

protected:
    bool CloseQuery() override;

private:
    void fillList();
    void rebuildTabs();
    bool fConvert = false;
    bool fShowText = false;
    std::vector<std::unique_ptr<TBarcode>> fEntries;
    TBarCodeListDelegate* fDelegate = nullptr;
};

class TBarCodeSelector : public QObject {
public:
    explicit TBarCodeSelector(QObject* owner = nullptr) : QObject(owner) {}
    bcFontType barCodeType = bcCode128;
    bool ConvertExisting = false;
    bool ShowTextOption = false;
    bool Execute();
    // Runs a selector without owner; the chosen type is written back on success.
    static bool Execute(bcFontType& type, bool convert, bool showTextOption);
};
