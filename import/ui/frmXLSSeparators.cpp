/*
 * Edits one separator list as plain text, one separator per line, with a check box for repeating.
 * The constructor copies the caller's separators into fSeparators and fills the controls from that
 * copy; CloseQuery writes the controls back into it, and only when the dialog closes with OK. The
 * caller then reads the result through Separators(), which must happen while the dialog still
 * exists, because the dialog owns the copy.
 */
#include "import/ui/frmXLSSeparators.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <algorithm>

TfrmXLSSeparators::TfrmXLSSeparators(QWidget* AOwner, const TCellSeparators* aSeparators,
                                     TDecoratorListType aListType)
    : TfrmXLSBaseDialog(AOwner), fSeparators(std::make_unique<TCellSeparators>())
{
    setObjectName(QStringLiteral("frmXLSSeparators"));
    auto* root = NewRootLayout();
    auto* header = new QVBoxLayout(pnlHeader);
    lblHeader = NewHeaderLabel(QStringLiteral("Add separator text - 1 per line"), 3);
    header->addWidget(lblHeader);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 8, 16, 8);
    lblInfo = new QLabel;
    body->addWidget(lblInfo);
    memSeparators = new QPlainTextEdit;
    memSeparators->setToolTip(QStringLiteral("Enter separator characters. Each line applies to alternate output lines"));
    memSeparators->setFixedSize(320, 140);
    memSeparators->setTabChangesFocus(true);
    body->addWidget(memSeparators);
    chkCogged = new QCheckBox(QStringLiteral("Repeat for &each output line"));
    chkCogged->setToolTip(QStringLiteral("This sequence repeats to the end for each data item"));
    body->addWidget(chkCogged);
    lblError = new QLabel(QStringLiteral("Enter some text, 1 per line, or press Cancel."));
    QPalette ep = lblError->palette();
    ep.setColor(QPalette::WindowText, Qt::red);
    lblError->setPalette(ep);
    lblError->setFixedHeight(0);
    body->addWidget(lblError);
    root->addLayout(body);
    btnOK = NewDialogButton(QStringLiteral("&OK"), plat::mrOk);
    btnCancel = NewDialogButton(QStringLiteral("Cancel"), plat::mrCancel);
    AddButtonRow(root, {btnOK, btnCancel});

    // A null aSeparators is allowed: the list then stays as newly built, so the dialog can also
    // start from nothing.
    if (aSeparators)
        aSeparators->AssignTo(fSeparators.get());
    // Set after the copy, so the type asked for by the caller holds whatever the copied list
    // brought along.
    fSeparators->SetDecoratorType(aListType);
    memSeparators->setPlainText(fSeparators->Texts().join(u'\n'));
    chkCogged->setChecked(fSeparators->Cogged());
    lblInfo->setText(aListType == ltPrefix ? QStringLiteral("Prefixes") : QStringLiteral("Suffixes"));
}

TfrmXLSSeparators::~TfrmXLSSeparators() = default;

void TfrmXLSSeparators::SetHeaderColor(TColor aColor)
{
    TfrmXLSBaseDialog::SetHeaderColor(aColor);
    SetLabelColor(lblHeader, fHeaderTextColor);
}

QStringList TfrmXLSSeparators::MemoLines() const
{
    const QString t = memSeparators->toPlainText();
    if (t.isEmpty())
        return {};
    QStringList lines = t.split(u'\n');
    // A memo's last line break opens no further line.
    if (lines.size() > 1 && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

bool TfrmXLSSeparators::CloseQuery()
{
    const QStringList lines = MemoLines();
    // Blank lines make no separator text, so a memo of only those counts as empty.
    const bool empty = std::all_of(lines.begin(), lines.end(), [](const QString& l) { return l.isEmpty(); });
    // Only OK is refused on empty text; Cancel closes whatever the memo holds.
    if (GetModalResult() == plat::mrOk && empty) {
        // The error label sits at height 0 until needed; this gives it the height of a check box
        // line, and the dialog stays open.
        lblError->setFixedHeight(chkCogged->sizeHint().height());
        return false;
    }
    lblError->setFixedHeight(0);
    if (GetModalResult() == plat::mrOk) {
        // Cleared first so that the memo's lines replace the old texts instead of joining them.
        fSeparators->Clear();
        fSeparators->AddStrings(lines);
        fSeparators->SetCogged(chkCogged->isChecked());
    }
    return true;
}
