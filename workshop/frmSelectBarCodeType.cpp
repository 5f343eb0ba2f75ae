/*
 * Lets the user pick one barcode type from a list and returns the choice to the caller. Each row
 * has a barcode object at the same index in fEntries, and the current row is what turns the
 * highlight into a type. Changing an option refills the list and the entries together, then
 * restores the earlier choice if it is still offered. The selector passes on its options, then the
 * preselection, and takes results back only after a positive modal result.
 */
#include "workshop/frmSelectBarCodeType.h"

#include "designitems/ui/DesignItemListDelegates.h"
#include "foundation/ui/DialogButtons.h"
#include "foundation/ui/Ui.h"
#include "workshop/frmGotoPage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

TfrmSelectBarCodeType::TfrmSelectBarCodeType(QWidget* parent) : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("Select Barcode Type"));
    resize(440, 520);
    auto* root = new QVBoxLayout(this);
    tabs = new QTabBar(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    tabs->addTab(QStringLiteral("Add new barcode"));
    root->addWidget(tabs);
    lstBarcodes = new QListWidget(this);
    lstBarcodes->setObjectName(QStringLiteral("lstBarcodes"));
    fDelegate = new TBarCodeListDelegate(lstBarcodes);
    lstBarcodes->setItemDelegate(fDelegate);
    lstBarcodes->setUniformItemSizes(true);
    root->addWidget(lstBarcodes, 1);
    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    QPalette p = lblInfo->palette();
    p.setColor(QPalette::WindowText, Qt::darkRed);
    lblInfo->setPalette(p);
    root->addWidget(lblInfo);
    AddOkCancelRow(*root, this, btnOK, btnCancel,
                   {.okCaption = QStringLiteral("OK"), .cancelCaption = QStringLiteral("Cancel"), .okName = "btnOK",
                    .images = false, .plainPush = true});
    connect(lstBarcodes, &QListWidget::itemClicked, this, [this] { lblInfo->clear(); });
    connect(lstBarcodes, &QListWidget::itemDoubleClicked, this, [this] {
        if (lstBarcodes->currentRow() >= 0)
            SetModalResult(plat::mrOk);
    });
    fillList();
}

TfrmSelectBarCodeType::~TfrmSelectBarCodeType() = default;

void TfrmSelectBarCodeType::fillList()
{
    // Must be read before the clearing below, since BarCodeType() looks up the current row in
    // fEntries.
    const bcFontType before = BarCodeType();
    // Kept apart from the type because bcNone is returned both for a selected plain text row and
    // for no row at all.
    const bool hadSelection = lstBarcodes->currentRow() >= 0;
    lstBarcodes->clear();
    fEntries.clear();
    fDelegate->Prefix = fConvert ? QStringLiteral("Convert to ") : QStringLiteral("Add new ");
    for (int t = bcNone; t < BarCodeTypeCountValue; ++t) {
        // Skipped types make row and type value differ: without the text row, row 0 already holds
        // a type after bcNone. Lookups therefore go through fEntries, not through the row number.
        if (t == bcGS1DataMatrix || t == bcGS1Code128 || (t == bcNone && !fShowText))
            continue;
        fEntries.push_back(TBarcode::CreateTyped(bcFontType(t)));
        auto* item = new QListWidgetItem(BarCodeNames[t], lstBarcodes);
        item->setData(Qt::UserRole, t);
        item->setSizeHint(QSize(0, 38));
    }
    // A type that has dropped out, such as bcNone once the text option is off, is not found here,
    // and the next step falls back to row 0.
    if (hadSelection)
        SetBarCodeType(before);
    if (lstBarcodes->currentRow() < 0 && lstBarcodes->count() > 0)
        lstBarcodes->setCurrentRow(0);
    lstBarcodes->viewport()->update();
}

bcFontType TfrmSelectBarCodeType::BarCodeType() const
{
    const int row = lstBarcodes->currentRow();
    return row >= 0 && row < int(fEntries.size()) ? fEntries[size_t(row)]->BarCodeType() : bcNone;
}

// A type that is not in the list leaves the current row as it was.
void TfrmSelectBarCodeType::SetBarCodeType(bcFontType type)
{
    for (size_t i = 0; i < fEntries.size(); ++i)
        if (fEntries[i]->BarCodeType() == type) {
            lstBarcodes->setCurrentRow(int(i));
            return;
        }
}

void TfrmSelectBarCodeType::SetShowTextOption(bool v)
{
    if (v == fShowText)
        return;
    fShowText = v;
    fillList();
}

void TfrmSelectBarCodeType::SetConvertExisting(bool v)
{
    if (v == fConvert)
        return;
    fConvert = v;
    rebuildTabs();
    fillList();
}

void TfrmSelectBarCodeType::rebuildTabs()
{
    while (tabs->count() > 0)
        tabs->removeTab(0);
    tabs->addTab(fConvert ? QStringLiteral("Convert selected") : QStringLiteral("Add new"));
    tabs->setCurrentIndex(0);
}

// Only accepting results need a row; a cancelled dialog closes without one. The message stays
// until the next click on an item clears it.
bool TfrmSelectBarCodeType::CloseQuery()
{
    const int r = GetModalResult();
    const bool positive = r == plat::mrOk || r == plat::mrYes || r == plat::mrAll || r == plat::mrYesToAll;
    if (positive && lstBarcodes->currentRow() < 0) {
        lblInfo->setText(QStringLiteral("Please select a barcode type"));
        return false;
    }
    return true;
}

bool TBarCodeSelector::Execute()
{
    TfrmSelectBarCodeType dialog(DialogOwnerForm(parent()));
    dialog.SetShowTextOption(ShowTextOption);
    dialog.SetConvertExisting(ConvertExisting);
    // Comes after the options because they decide the rows: bcNone can be found only once
    // ShowTextOption has added its entry.
    dialog.SetBarCodeType(barCodeType);
    const int r = dialog.ShowModal();
    // Any other result leaves barCodeType and ConvertExisting as the caller set them.
    if (r != plat::mrOk && r != plat::mrYes && r != plat::mrAll && r != plat::mrYesToAll)
        return false;
    barCodeType = dialog.BarCodeType();
    ConvertExisting = dialog.ConvertExisting();
    return true;
}

bool TBarCodeSelector::Execute(bcFontType& type, bool convert, bool showTextOption)
{
    TBarCodeSelector s;
    s.barCodeType = type;
    s.ConvertExisting = convert;
    s.ShowTextOption = showTextOption;
    if (!s.Execute())
        return false;
    type = s.barCodeType;
    return true;
}
