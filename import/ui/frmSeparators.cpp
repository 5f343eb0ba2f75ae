/*
 * Edits a TSepData: a list of separator texts, one per line, and a flag that has meaning only for
 * several lines. SetData fills the controls and GetData reads them back. LinesChanged runs on each
 * edit and keeps the check box off and disabled while there are fewer than two lines.
 */
#include "import/ui/frmSeparators.h"

#include "import/sep.h"
#include "foundation/ui/Ui.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TfrmSeparators* frmSeparators = nullptr;

TfrmSeparators::TfrmSeparators(QWidget* parent) : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("Separators"));
    setObjectName(QStringLiteral("frmSeparators"));
    auto* layout = new QVBoxLayout(this);
    memSeparators = new QPlainTextEdit(this);
    memSeparators->setObjectName(QStringLiteral("memSeparators"));
    memSeparators->setLineWrapMode(QPlainTextEdit::NoWrap);
    memSeparators->setToolTip(QStringLiteral("One separator per line; each line goes with the next output line in turn"));
    layout->addWidget(memSeparators, 1);
    auto* row = new QHBoxLayout();
    cbxCogged = new QCheckBox(QStringLiteral("Repeat for &each cell"), this);
    cbxCogged->setObjectName(QStringLiteral("cbxCogged"));
    row->addWidget(cbxCogged);
    row->addStretch(1);
    btnOK = new plat::Button(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->SetModalResult(plat::mrOk);
    btnOK->setDefault(true);
    row->addWidget(btnOK);
    layout->addLayout(row);
    resize(320, 240);
    connect(memSeparators, &QPlainTextEdit::textChanged, this, [this] { LinesChanged(); });
    // The connection reports later edits only; this call disables the box for the empty editor.
    LinesChanged();
}

QStringList TfrmSeparators::Lines() const
{
    QStringList lines = memSeparators->toPlainText().split(QLatin1Char('\n'));
    // Splitting leaves an empty last part after a final line end, and for an empty text as well.
    // Only that one is dropped: "a\nb\n" gives two lines, while an empty line in between stays as
    // a separator.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void TfrmSeparators::LinesChanged()
{
    const bool several = Lines().size() > 1;
    cbxCogged->setEnabled(several);
    if (!several)
        cbxCogged->setChecked(false);
}

void TfrmSeparators::SetData(const TSepData& aData)
{
    // The text must come first: it triggers LinesChanged, which settles whether the box is
    // enabled. A single text with Cogged set therefore leaves the box unticked.
    memSeparators->setPlainText(aData.Texts.join(QLatin1Char('\n')));
    cbxCogged->setChecked(aData.Cogged && cbxCogged->isEnabled());
}

void TfrmSeparators::GetData(TSepData& aData) const
{
    aData.Texts = Lines();
    aData.Cogged = cbxCogged->isChecked();
}
