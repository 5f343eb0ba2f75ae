/*
 * Gives the importer's dialogs a common frame: a window the user cannot resize, a coloured band on
 * top, and helpers for layout, headings and buttons. A derived constructor starts with
 * NewRootLayout, lays its headings out on pnlHeader, then adds the body and the buttons below. The
 * text colour for the band is worked out when the band's colour is set, so an override of
 * SetHeaderColor calls the base first and recolours its labels afterwards.
 */
#include "import/ui/frmXLSBaseDialog.h"

#include "foundation/ui/Confirm.h"
#include "foundation/classGraphicUtils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

TfrmXLSBaseDialog::TfrmXLSBaseDialog(QWidget* aOwner) : TBaseForm(aOwner), pnlHeader(new plat::Panel(this))
{
    setWindowTitle(ApplicationTitle());
    // A fixed dialog border: no maximise box, no resizing by the user.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
    pnlHeader->setAutoFillBackground(true);
}

void TfrmXLSBaseDialog::SetHeaderColor(TColor aColor)
{
    m_headerColor = aColor;
    pnlHeader->SetColor(plat::ToQColor(aColor));
    fHeaderTextColor = TGraphicUtils::isColorDark(aColor) ? plat::RGB(255, 255, 255) : plat::RGB(0, 0, 0);
}

void TfrmXLSBaseDialog::SetLabelColor(QWidget* aLabel, TColor aColor)
{
    QPalette p = aLabel->palette();
    p.setColor(QPalette::WindowText, plat::ToQColor(aColor));
    p.setColor(QPalette::Text, plat::ToQColor(aColor));
    aLabel->setPalette(p);
}

QVBoxLayout* TfrmXLSBaseDialog::NewRootLayout()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 8);
    // The window follows the layout's size hint, so a dialog that hides or shows widgets shrinks
    // or grows with them.
    root->setSizeConstraint(QLayout::SetFixedSize);
    root->addWidget(pnlHeader);
    return root;
}

QLabel* TfrmXLSBaseDialog::NewHeaderLabel(const QString& aText, int aLarger)
{
    // The label is merely a child of the band here; the caller still has to add it to the band's
    // layout.
    auto* l = new QLabel(aText, pnlHeader);
    QFont f = l->font();
    f.setPointSize(f.pointSize() + aLarger);
    f.setBold(true);
    l->setFont(f);
    return l;
}

plat::Button* TfrmXLSBaseDialog::NewDialogButton(const QString& aCaption, plat::ModalResult aResult)
{
    auto* b = new plat::Button(aCaption);
    b->SetModalResult(aResult);
    b->SetCancel(aResult == plat::mrCancel);
    b->setDefault(aResult == plat::mrOk);
    b->setFixedSize(88, 28);
    return b;
}

void TfrmXLSBaseDialog::AddButtonRow(QVBoxLayout* aRoot, std::initializer_list<QWidget*> aButtons)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(12, 0, 12, 0);
    row->addStretch();
    for (QWidget* b : aButtons)
        row->addWidget(b);
    aRoot->addLayout(row);
}
