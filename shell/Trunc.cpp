/*
 * Shortens label texts for the export and asks the user how to do it. The form holds only the
 * choice: its caller reads Mode and SplitCount and hands them to TruncateExportText, which works
 * without the form. The split box and its spin button matter for the split method alone and are
 * greyed out otherwise.
 */
#include "shell/Trunc.h"

#include "foundation/ui/DialogButtons.h"

#include <QHBoxLayout>
#include <algorithm>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

QString TruncateExportText(const QString& text, TTruncMode mode, int split)
{
    if (text.size() <= 18)
        return text;
    // The box accepts numbers outside this range, so they are limited here: 18 becomes 16, which
    // leaves no tail. With 8, a 20-character text gives its first 8, "..", and its last 8, 18 in
    // all.
    split = std::clamp(split, 1, 16);
    switch (mode) {
    case TTruncMode::Right: return text.left(16) + QStringLiteral("..");
    case TTruncMode::Split: return text.left(split) + QStringLiteral("..") + text.right(16 - split);
    case TTruncMode::Left: return QStringLiteral("..") + text.right(16);
    }
    return text;
}

TfrmTrunc::TfrmTrunc(QWidget* parent) : TBaseForm(parent)
{
    setObjectName(QStringLiteral("frmTrunc"));
    setWindowTitle(QStringLiteral("Truncate label data"));
    auto* layout = new QVBoxLayout(this);
    auto* prompt = new QLabel(
        QStringLiteral("Your label text exceeds the maximum size for export. Please select a truncation method to use"), this);
    prompt->setWordWrap(true);
    layout->addWidget(prompt);
    auto radio = [&](const char* name, const char* caption, const char* sample) {
        auto* row = new QHBoxLayout;
        auto* r = new QRadioButton(QLatin1String(caption), this);
        r->setObjectName(QLatin1String(name));
        row->addWidget(r);
        row->addStretch();
        row->addWidget(new QLabel(QLatin1String(sample), this));
        layout->addLayout(row);
        return r;
    };
    rTrunc = radio("rTrunc", "Truncate &right ", "abcdef 123...");
    sTrunc = radio("sTrunc", "Truncate &split", "abcde...23456");
    lTrunc = radio("lTrunc", "Truncate &left ", "...def 123456");
    auto* splitRow = new QHBoxLayout;
    edtSplit = new QLineEdit(QStringLiteral("8"), this);
    edtSplit->setObjectName(QStringLiteral("edtSplit"));
    edtSplit->setContextMenuPolicy(Qt::NoContextMenu);
    spnSplit = new QSpinBox(this);
    spnSplit->setObjectName(QStringLiteral("spnSplit"));
    spnSplit->setRange(1, 18);
    spnSplit->setValue(8);
    splitRow->addStretch();
    splitRow->addWidget(edtSplit);
    splitRow->addWidget(spnSplit);
    layout->addLayout(splitRow);
    btnOk = NewOkButton(this);
    layout->addWidget(btnOk, 0, Qt::AlignHCenter);
    lTrunc->setChecked(true);
    for (QRadioButton* r : {rTrunc, sTrunc, lTrunc})
        connect(r, &QRadioButton::toggled, this, [this] { updateSplitControls(); });
    // The link runs one way: the spin button writes into the box, but typing leaves the spin
    // button as it was. The box is what counts.
    connect(spnSplit, &QSpinBox::valueChanged, this, [this](int v) { edtSplit->setText(QString::number(v)); });
    // The first button was checked before the signals were connected, so the initial state is set
    // by hand.
    updateSplitControls();
}

void TfrmTrunc::updateSplitControls()
{
    const bool split = sTrunc->isChecked();
    edtSplit->setEnabled(split);
    spnSplit->setEnabled(split);
}

TTruncMode TfrmTrunc::Mode() const
{
    return rTrunc->isChecked() ? TTruncMode::Right : sTrunc->isChecked() ? TTruncMode::Split : TTruncMode::Left;
}

int TfrmTrunc::SplitCount() const
{
    // A typed number is returned unchecked, even 0 or 40; TruncateExportText brings it into range.
    bool ok = false;
    const int n = edtSplit->text().trimmed().toInt(&ok);
    return ok ? n : 8;
}
