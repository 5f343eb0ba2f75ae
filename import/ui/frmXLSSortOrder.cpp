/*
 * Asks for one sort order with a column of large buttons, where a click both picks the order and
 * closes the dialog with OK. Each button carries its order as a tag, which the click handler reads
 * and SetSortOrder compares. Execute wraps this up: it sets the present order, then the mode, and
 * runs the dialog. In super-modal mode SetMode, CloseQuery and reject work together to keep the
 * dialog open until a choice is made.
 */
#include "import/ui/frmXLSSortOrder.h"

#include "foundation/ui/Confirm.h"

#include <QCommandLinkButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TfrmXLSSortOrder::TfrmXLSSortOrder(QWidget* aOwner) : TfrmXLSBaseDialog(aOwner)
{
    setObjectName(QStringLiteral("frmXLSSortOrder"));
    fMode = sodmNormal;
    auto* root = NewRootLayout();
    auto* header = new QVBoxLayout(pnlHeader);
    lblHeader = NewHeaderLabel(QStringLiteral("Choose the Sort Order of the Output"), 4);
    lblSubtitle = new QLabel(QStringLiteral("\tClick on an option below - can be changed later from the main toolbar"),
                             pnlHeader);
    header->addWidget(lblHeader);
    header->addWidget(lblSubtitle);
    setWindowTitle(QStringLiteral("%1 - Choose Sort Order").arg(ApplicationTitle()));
    fSortOrder = clsoColRow;

    struct Choice { const char* caption; TCellListSortOrder order; const char* note; };
    static const Choice choices[] = {
        {"Column Order", clsoSheetColRow, "Sorts selected cells by the column and row order of the spreadsheet."},
        {"Row Order", clsoSheetRowCol, "Sorts selected cells by the order of the original spreadsheet, columns then rows"},
        {"Selection Order", clsoSequence, "Sorts cells by the order in which they are selected by the user"},
        {"Alphanumerical", clsoAlpha, "Sorts selected cells alphanumerically"},
    };
    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 8, 16, 8);
    for (const Choice& c : choices) {
        auto* b = new QCommandLinkButton(QString::fromUtf8(c.caption), QString::fromUtf8(c.note), this);
        // Auto-default is off so that the default mark stays with the button SetSortOrder chose
        // and does not follow the focus.
        b->setAutoDefault(false);
        b->setMinimumWidth(520);
        plat::SetTag(b, int(c.order));
        connect(b, &QCommandLinkButton::clicked, this, [this, b] {
            fSortOrder = TCellListSortOrder(plat::Tag(b));
            SetModalResult(plat::mrOk);
        });
        OrderButtons.push_back(b);
        body->addWidget(b);
    }
    root->addLayout(body);
    lblInfo = new QLabel(QStringLiteral(
        "The sort order of the label data output can be changed at any time via the \"Sorting…\" button"));
    lblInfo->setContentsMargins(16, 4, 16, 4);
    lblInfo->setAutoFillBackground(true);
    QPalette ip = lblInfo->palette();
    ip.setColor(QPalette::Window, QColor(255, 255, 225));
    lblInfo->setPalette(ip);
    root->addWidget(lblInfo);
    btnCancel = NewDialogButton(QStringLiteral("Cancel"), plat::mrCancel);
    AddButtonRow(root, {btnCancel});
    // SetMode touches btnCancel, so it can run only after that button is made.
    SetMode(sodmNormal);
}

void TfrmXLSSortOrder::SetHeaderColor(TColor aColor)
{
    TfrmXLSBaseDialog::SetHeaderColor(aColor);
    SetLabelColor(lblHeader, fHeaderTextColor);
    SetLabelColor(lblSubtitle, fHeaderTextColor);
}

// Marks the button of the present order as default and gives it the focus, so that Enter confirms
// it. An order without a button leaves none marked.
void TfrmXLSSortOrder::SetSortOrder(TCellListSortOrder v)
{
    fSortOrder = v;
    for (QCommandLinkButton* b : OrderButtons) {
        const bool isDefault = plat::Tag(b) == int(v);
        b->setDefault(isDefault);
        if (isDefault)
            b->setFocus();
    }
}

void TfrmXLSSortOrder::SetMode(TSortOrderDialogMode v)
{
    fMode = v;
    Qt::WindowFlags f = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint;
    if (v == sodmNormal)
        f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    // Qt hides a visible window when its flags change, so it is shown again if it was visible.
    const bool shown = isVisible();
    setWindowFlags(f);
    if (shown)
        show();
    btnCancel->setVisible(v == sodmNormal);
}

bool TfrmXLSSortOrder::CloseQuery()
{
    // Without a choice the super-modal dialog stays.
    return fMode == sodmNormal || GetModalResult() == plat::mrOk;
}

// Qt calls reject for Esc; in super-modal mode the call is dropped, so the dialog stays open.
void TfrmXLSSortOrder::reject()
{
    if (fMode == sodmNormal)
        TfrmXLSBaseDialog::reject();
}

// Returns the chosen order, or CurrentSortOrder unchanged when the dialog ends without OK, so a
// caller need not tell the two cases apart.
TCellListSortOrder TfrmXLSSortOrder::Execute(QWidget* aOwner, TCellListSortOrder CurrentSortOrder,
                                             TSortOrderDialogMode aMode)
{
    TfrmXLSSortOrder dlg(aOwner);
    dlg.SetSortOrder(CurrentSortOrder);
    dlg.SetMode(aMode);
    return dlg.ShowModal() == plat::mrOk ? dlg.SortOrder() : CurrentSortOrder;
}
