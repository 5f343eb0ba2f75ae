/*
 * Sets up a fixed-size dialog with a coloured header panel and helpers for readable text on it.
 */
#include "import/frmXLSBaseDialog.h"

#include "foundation/Confirm.h"
#include "foundation/classGraphicUtils.h"

#include <QPalette>

TfrmXLSBaseDialog::TfrmXLSBaseDialog(QWidget* aOwner) : TBaseForm(aOwner), pnlHeader(new plat::Panel(this))
{
    setWindowTitle(ApplicationTitle());
    // A fixed dialog border: no maximise box, no resizing by the user.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
    pnlHeader->setAutoFillBackground(true);
}

// Picks white text for a dark header and black for a light one. The choice is only stored;
// existing labels get it through SetLabelColor.
void TfrmXLSBaseDialog::SetHeaderColor(TColor aColor)
{
    m_headerColor = aColor;
    pnlHeader->SetColor(plat::ToQColor(aColor));
    fHeaderTextColor = TGraphicUtils::isColorDark(aColor) ? plat::RGB(255, 255, 255) : plat::RGB(0, 0, 0);
}

void TfrmXLSBaseDialog::SetLabelColor(QWidget* aLabel, TColor aColor)
{
    // Labels draw with WindowText and entry fields with Text, so both roles are set.
    QPalette p = aLabel->palette();
    p.setColor(QPalette::WindowText, plat::ToQColor(aColor));
    p.setColor(QPalette::Text, plat::ToQColor(aColor));
    aLabel->setPalette(p);
}
