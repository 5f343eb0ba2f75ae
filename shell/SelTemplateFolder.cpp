/*
 * Adds a Cancel button to the base folder picker and tests the chosen folder when the window is
 * closing with OK. The base handles the choice itself, so CloseQuery reads it back through GetDir.
 * Cancel and other results go straight to the base's CloseQuery.
 */
#include "shell/SelTemplateFolder.h"

#include "foundation/ui/ButtonImages.h"
#include "foundation/ui/Confirm.h"
#include "foundation/Utils.h"

#include <QDir>

TfrmSelTemplateFolder::TfrmSelTemplateFolder(QWidget* parent)
    : TfrmSelFolder(parent, QStringLiteral("frmSelTemplateFolder"))
{
    setWindowTitle(QStringLiteral("Select User Template folder"));
    btnCancel = new plat::Button(QStringLiteral("&Cancel"), pnlBottom);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->SetModalResult(plat::mrCancel);
    btnCancel->SetCancel(true);
    TBtnImageChanger::SetButtonGlyph(btnCancel, 29);
    const int gap = ScaleForDpi(8), h = ScaleForDpi(36), cw = ScaleForDpi(110);
    btnCancel->setGeometry(gap, ScaleForDpi(6), cw, h);
    // At scale 1 with a 300-pixel panel, Cancel covers 8 to 118 and OK starts at 126 with width
    // 166, leaving 8 at the right.
    btnOk->setGeometry(2 * gap + cw, ScaleForDpi(6), pnlBottom->width() - 3 * gap - cw, h);
}

bool TfrmSelTemplateFolder::HoldsCatalogues(const QString& folder)
{
    // The empty name is ruled out first because QDir takes it as the current directory. File names
    // are matched; contents are not read.
    return !folder.isEmpty() && !QDir(folder).entryList({QStringLiteral("*.xml")}, QDir::Files).isEmpty();
}

bool TfrmSelTemplateFolder::CloseQuery()
{
    // The picker's own OK handling has chosen a folder: only one with
    // catalogue files is taken.
    if (GetModalResult() != plat::mrOk || HoldsCatalogues(GetDir()))
        return TfrmSelFolder::CloseQuery();
    ShowInfo(QStringLiteral("This folder doesn't appear to contain templates"), QStringLiteral("Unable to select folder"),
             QStringLiteral("Browser - Change folder"));
    return false;
}
