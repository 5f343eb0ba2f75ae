/*
 * Lets the user edit one TNthOutput: a text, how often it goes between the entries, where
 * insertion begins and ends, and whether the text is also put above or below all entries.
 * EditEveryNth runs the whole course: it builds the dialog, loads the setting into the controls,
 * shows the dialog modally and writes the controls back on OK only. While the dialog is open the
 * controls hold the state, and their signals keep the visible rows, the enabled controls and the
 * ordinal label in step.
 */
#include "import/ui/frmEveryNth.h"

#include "import/classCellTransforms.h"

#include "foundation/ui/Confirm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

TfrmEveryNth::TfrmEveryNth(QWidget* aOwner) : TfrmXLSBaseDialog(aOwner)
{
    setObjectName(QStringLiteral("frmEveryNth"));
    auto* root = NewRootLayout();
    auto* header = new QVBoxLayout(pnlHeader);
    lblHeader = NewHeaderLabel(QStringLiteral("Insert text at intervals or as header/footer"), 3);
    header->addWidget(lblHeader);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(16, 8, 16, 8);
    grid->addWidget(new QLabel(QStringLiteral("Text to insert")), 0, 0);
    edtText = new QLineEdit;
    edtText->setPlaceholderText(QStringLiteral("(enter some text to insert)"));
    edtText->setMinimumWidth(260);
    grid->addWidget(edtText, 0, 1, 1, 2);
    chkBlank = new QCheckBox(QStringLiteral("Blank entry"));
    grid->addWidget(chkBlank, 1, 1, 1, 2);
    chkInsertEvery = new QCheckBox(QStringLiteral("Insert every"));
    chkInsertEvery->setChecked(true);
    grid->addWidget(chkInsertEvery, 2, 0);
    spnInterval = new QSpinBox;
    // QSpinBox forces a value into its range, so a loaded interval below 2 shows as 2 and is
    // stored as 2 on OK.
    spnInterval->setRange(2, 10000);
    spnInterval->setValue(5);
    grid->addWidget(spnInterval, 2, 1);
    // Fits the starting value 5; from then on the valueChanged connection replaces it.
    lblOrdinal = new QLabel(QStringLiteral("th entry."));
    grid->addWidget(lblOrdinal, 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("Begin insertion")), 3, 0);
    cbxStart = new QComboBox;
    // The list position is cast to and from TOutputStreamStartPosition, so the items must stay in
    // the order of that enum's values.
    cbxStart->addItems({QStringLiteral("Start of output"), QStringLiteral("Start after line")});
    grid->addWidget(cbxStart, 3, 1, 1, 2);
    lblStartNum = new QLabel(QStringLiteral("Begin after line"));
    grid->addWidget(lblStartNum, 4, 0);
    spnStartNum = new QSpinBox;
    spnStartNum->setRange(1, 9999999);
    spnStartNum->setValue(1);
    grid->addWidget(spnStartNum, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("End insertion")), 5, 0);
    cbxEnd = new QComboBox;
    // Here too the position is the enum value, of TOutputStreamEndPosition; an item put in the
    // middle would shift the meaning of those after it.
    cbxEnd->addItems({QStringLiteral("End of output"), QStringLiteral("For a number of entries"),
                      QStringLiteral("Stop before line")});
    grid->addWidget(cbxEnd, 5, 1, 1, 2);
    lblEndNum = new QLabel(QStringLiteral("Stop before line"));
    grid->addWidget(lblEndNum, 6, 0);
    spnEndNum = new QSpinBox;
    spnEndNum->setRange(2, 9999999);
    spnEndNum->setValue(2);
    grid->addWidget(spnEndNum, 6, 1);
    chkTop = new QCheckBox(QStringLiteral("Output above all entries (header)"));
    chkTail = new QCheckBox(QStringLiteral("Output below all entries (footer)"));
    grid->addWidget(chkTop, 7, 0, 1, 3);
    grid->addWidget(chkTail, 8, 0, 1, 3);
    root->addLayout(grid);
    btnOK = NewDialogButton(QStringLiteral("OK"), plat::mrOk);
    btnCancel = NewDialogButton(QStringLiteral("Cancel"), plat::mrCancel);
    AddButtonRow(root, {btnOK, btnCancel});

    fSavedText.clear();
    cbxStart->setCurrentIndex(0);
    cbxEnd->setCurrentIndex(0);
    connect(cbxStart, &QComboBox::currentIndexChanged, this, [this] { UpdateVisibility(); });
    connect(cbxEnd, &QComboBox::currentIndexChanged, this, [this] { UpdateVisibility(); });
    connect(chkInsertEvery, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
    connect(spnInterval, &QSpinBox::valueChanged, this,
            [this](int v) { lblOrdinal->setText(TNthOutput::getOrdinalIndicator(v)); });
    // A blank entry is simply an empty edit, which toNthOutput then stores as an empty text. The
    // text must be saved before the edit is cleared, or unticking the box would have nothing to
    // put back.
    connect(chkBlank, &QCheckBox::toggled, this, [this](bool on) {
        edtText->setEnabled(!on);
        if (on) {
            fSavedText = edtText->text();
            edtText->clear();
        } else {
            edtText->setText(fSavedText);
        }
    });
    // The connections run only on later changes, so the starting state is set by hand.
    UpdateVisibility();
    UpdateEnabling();
}

void TfrmEveryNth::SetHeaderColor(TColor aColor)
{
    // The base call comes first so that the label gets the text colour as it stands after that
    // call.
    TfrmXLSBaseDialog::SetHeaderColor(aColor);
    SetLabelColor(lblHeader, fHeaderTextColor);
}

void TfrmEveryNth::UpdateVisibility()
{
    const bool startNum = cbxStart->currentIndex() == int(sspExact);
    lblStartNum->setVisible(startNum);
    spnStartNum->setVisible(startNum);
    const int e = cbxEnd->currentIndex();
    // One spin box serves both choices that need a number: a count of entries and a line to stop
    // before.
    const bool endNum = e == int(sepOffSet) || e == int(sepExact);
    lblEndNum->setVisible(endNum);
    spnEndNum->setVisible(endNum);
}

void TfrmEveryNth::UpdateEnabling()
{
    const bool on = chkInsertEvery->isChecked();
    // The text and the header and footer boxes are left out on purpose: they work without an
    // interval too.
    for (QWidget* w : std::initializer_list<QWidget*>{spnInterval, cbxStart, spnStartNum, cbxEnd, spnEndNum})
        w->setEnabled(on);
}

// No refresh call is needed at the end: a control whose value changes sends its signal, and one
// that keeps its value already has the right state around it.
void TfrmEveryNth::fromNthOutput(const TNthOutput& n)
{
    edtText->setText(n.Text());
    spnInterval->setValue(n.Interval());
    chkInsertEvery->setChecked(n.IntervalActive());
    cbxStart->setCurrentIndex(int(n.StartPos()));
    spnStartNum->setValue(n.StartNum());
    cbxEnd->setCurrentIndex(int(n.EndPos()));
    spnEndNum->setValue(n.EndNum());
    chkTop->setChecked(n.OutputAtTop());
    chkTail->setChecked(n.OutputAtTail());
}

void TfrmEveryNth::toNthOutput(TNthOutput& n) const
{
    n.SetText(edtText->text());
    n.SetInterval(spnInterval->value());
    n.SetIntervalActive(chkInsertEvery->isChecked());
    // A combo box with nothing selected reports -1, which becomes the first choice here instead of
    // an invalid enum value.
    n.SetStartPos(TOutputStreamStartPosition(std::max(cbxStart->currentIndex(), 0)));
    n.SetStartNum(spnStartNum->value());
    n.SetEndPos(TOutputStreamEndPosition(std::max(cbxEnd->currentIndex(), 0)));
    n.SetEndNum(spnEndNum->value());
    n.SetOutputAtTop(chkTop->isChecked());
    n.SetOutputAtTail(chkTail->isChecked());
}

bool EditEveryNth(QWidget* AOwner, TNthOutput* aNthOutput, TColor aHeaderColor)
{
    if (!aNthOutput)
        return false;
    TfrmEveryNth dlg(AOwner);
    // The size must be settled before the move, as centring uses it: a 400 by 300 dialog goes 200
    // left of and 150 above the centre of the area.
    dlg.adjustSize();
    const QRect area = AOwner && AOwner->isWindow() ? AOwner->frameGeometry() : plat::ScreenRect();
    dlg.move(area.center() - QPoint(dlg.width() / 2, dlg.height() / 2));
    dlg.SetHeaderColor(aHeaderColor);
    dlg.fromNthOutput(*aNthOutput);
    if (dlg.ShowModal() != plat::mrOk)
        return false;
    dlg.toNthOutput(*aNthOutput);
    return true;
}
