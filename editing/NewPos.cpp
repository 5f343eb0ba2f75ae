/*
 * Asks for a new position and checks it as text. HOLDNEWPOSTEXT is both input and result: showing
 * copies it into the box, and each successful check, on leaving the box or closing with OK, writes
 * it back. An accepted text therefore stays there even after a cancel, so it counts only with an
 * OK result.
 */
#include "editing/NewPos.h"

#include "editing/EditingControls.h"
#include "foundation/ui/DialogButtons.h"
#include "foundation/ui/Confirm.h"
#include "foundation/Utils.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {
// Turns null when the form is destroyed, so FormNewPos never returns a dead pointer.
QPointer<TFormNewPos> g_newPos;
}

TFormNewPos::TFormNewPos(QWidget* owner) : TBaseForm(owner)
{
    setObjectName(QStringLiteral("FormNewPos"));
    setWindowTitle(QStringLiteral("New position"));
    setWindowFlag(Qt::Tool, true);
    SaveInDesktop = false;
    auto* root = new QVBoxLayout(this);
    root->addWidget(new QLabel(QStringLiteral("Enter new position:"), this));
    auto* grid = new QGridLayout;
    EditCURRENTPOS = new QLineEdit(this);
    EditCURRENTPOS->setEnabled(false);
    EditNEWPOS = new QLineEdit(this);
    EditNEWPOS->setContextMenuPolicy(Qt::NoContextMenu);
    auto* lCurrent = new QLabel(QStringLiteral("Current\nposition:"), this);
    auto* lNew = new plat::Label(QStringLiteral("New\nposition:"), this);
    lNew->SetFocusControl(EditNEWPOS);
    grid->addWidget(lCurrent, 0, 0);
    grid->addWidget(EditCURRENTPOS, 0, 1);
    grid->addWidget(lNew, 1, 0);
    grid->addWidget(EditNEWPOS, 1, 1);
    root->addLayout(grid);
    AddOkCancelRow(*root, nullptr, btnOK, btnCancel, EditingOkCancel(QStringLiteral("&Ok")));
    EditNEWPOS->installEventFilter(this);
}

// Surrounding spaces are tolerated: " 7 " is kept as "7".
bool TFormNewPos::CheckNewPos()
{
    const QString text = EditNEWPOS->text().trimmed();
    if (!IsUnsignedInteger(text)) {
        // The message can take the focus from the box; without this flag that FocusOut would check
        // the same bad text again.
        FChecking = true;
        ShowInfo(EditNEWPOS->text() + QStringLiteral(" is not a valid positive Integer."));
        EditNEWPOS->setText(HOLDNEWPOSTEXT);
        EditNEWPOS->setFocus();
        FChecking = false;
        return false;
    }
    HOLDNEWPOSTEXT = text;
    return true;
}

bool TFormNewPos::eventFilter(QObject* watched, QEvent* event)
{
    // The event still goes on to the base, so the edit handles its own focus loss.
    if (watched == EditNEWPOS && event->type() == QEvent::FocusOut && !FChecking && isVisible())
        CheckNewPos();
    return TBaseForm::eventFilter(watched, event);
}

void TFormNewPos::DoShow()
{
    EditCURRENTPOS->setText(HOLDCURRENTPOSTEXT);
    EditNEWPOS->setText(HOLDNEWPOSTEXT);
    TBaseForm::DoShow();
    EditNEWPOS->setFocus();
    EditNEWPOS->selectAll();
}

// Cancel skips the check, so a bad text cannot block it.
bool TFormNewPos::CloseQuery()
{
    // OK pressed with Enter never left the box: check it here as well.
    if (GetModalResult() == plat::mrOk)
        return CheckNewPos();
    return true;
}

// The one form is reused with its old texts, so set both before each showing.
TFormNewPos* FormNewPos()
{
    if (!g_newPos)
        g_newPos = new TFormNewPos(nullptr);
    return g_newPos.data();
}

// Harmless before first use or when repeated, as deleting null does nothing.
void FreeFormNewPos()
{
    delete g_newPos.data();
}
