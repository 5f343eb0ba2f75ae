/*
 * Builds the options form in code and carries values between it and the caller. The constructor
 * creates the group boxes, fills the combo boxes in the order of their enum values, sets the
 * starting choices and connects the handlers last. From then on setters write into the widgets and
 * getters read them. The separator box and the transform count together drive a warning label,
 * while the worksheet options travel through a private copy of which only the header count is
 * edited here.
 */
#include "import/ui/frmXLSOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// Each font item is drawn in its own typeface.
class FontItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The row number is compared with the TOutputFont values directly, so the order in which the
    // constructor adds the items decides which face each name is drawn in.
    static QString Typeface(int index)
    {
        switch (index) {
        case ofMono: return QStringLiteral("Courier New");
        case ofSerif: return QStringLiteral("Times New Roman");
        default: return QStringLiteral("MS Shell Dlg 2");
        }
    }
    // Replaces the base painting completely, so the selected state must be handled here too:
    // highlight colours for a selected row, base and text colours otherwise.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        p->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
        // Starting from the option's font keeps size and weight equal in all rows; only the family
        // differs.
        QFont f = option.font;
        f.setFamily(Typeface(index.row()));
        // The view hands the same painter to one row after another. Without save() and restore()
        // this row's font and pen would carry over into the next.
        p->save();
        p->setFont(f);
        p->setPen(selected ? option.palette.highlightedText().color() : option.palette.text().color());
        p->drawText(option.rect.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
        p->restore();
    }
};

// Returns a label without a parent; the layout it is added to gives it one. WindowText is the
// palette role a QLabel draws its text with, and the palette is a copy, so it has to be set back.
QLabel* greyNote(const QString& text)
{
    auto* l = new QLabel(text);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, QColor(128, 128, 128));
    l->setPalette(p);
    return l;
}

} // namespace

// The worksheet copy is allocated before anything else, so GetWorksheetOptions has an object to
// work on even if SetWorksheetOptions was not called.
TfrmXLSOptions::TfrmXLSOptions(QWidget* aOwner) : TfrmXLSBaseDialog(aOwner), fWorksheetOptions(new TXLSWorksheetoptions)
{
    setObjectName(QStringLiteral("frmXLSOptions"));
    auto* root = NewRootLayout();
    auto* headerLayout = new QHBoxLayout(pnlHeader);
    lblHeader = NewHeaderLabel(QStringLiteral("Import options"), 3);
    headerLayout->addWidget(lblHeader);
    pnlHeader->setMinimumHeight(44);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 4, 12, 4);
    root->addLayout(body);

    // The controls are created without a parent. Adding them to a layout that is installed on the
    // group box makes them its children, and Qt deletes them with it.
    grpSelection = new QGroupBox(QStringLiteral("SELECTION PROPERTIES"));
    chkSequenceNumbers = new QCheckBox(QStringLiteral("Display sequence numbers on selected cells in `Select sort order`"));
    chkSequenceNumbers->setToolTip(QStringLiteral("Display the order in which the cells were selected on the worksheet"));
    (new QVBoxLayout(grpSelection))->addWidget(chkSequenceNumbers);
    body->addWidget(grpSelection);

    grpWorksheet = new QGroupBox(QStringLiteral("OPTIONS FOR WORKSHEET \"\""));
    auto* ws = new QFormLayout(grpWorksheet);
    spnHeaderRows = new QSpinBox;
    // Stays fixed at 0 until SetWorksheetOptions supplies the bound of a real worksheet.
    spnHeaderRows->setRange(0, 0);
    spnHeaderRows->setToolTip(QStringLiteral("Shows a grey line below the selected row, above which cells cannot be selected"));
    ws->addRow(QStringLiteral("Number of header rows on worksheet"), spnHeaderRows);
    spnDefaultQuantity = new QSpinBox;
    // The range also limits values set from code: SetDefaultQuantity(0) ends up as 1 and
    // SetDefaultQuantity(250) as 100.
    spnDefaultQuantity->setRange(1, 100);
    spnDefaultQuantity->setValue(1);
    spnDefaultQuantity->setToolTip(
        QStringLiteral("The default number of times data from a selected cell is listed in the label data output"));
    ws->addRow(QStringLiteral("Default number of label repeats "), spnDefaultQuantity);
    chkShowBorders = new QCheckBox(QStringLiteral("Display borders from Excel worksheets"));
    chkShowBorders->setChecked(true);
    chkShowBorders->setToolTip(QStringLiteral("If the original Excel worksheet has borders set, this option will replicate "
                                              "those borders. Does not affect selections or label data output."));
    auto* borders = new QHBoxLayout;
    borders->addWidget(chkShowBorders);
    borders->addWidget(greyNote(QStringLiteral("(all worksheets)")));
    borders->addStretch();
    ws->addRow(borders);
    body->addWidget(grpWorksheet);

    grpMerge = new QGroupBox(QStringLiteral("MERGE PROPERTIES"));
    auto* merge = new QFormLayout(grpMerge);
    edtMergeSeparator = new QLineEdit;
    edtMergeSeparator->setToolTip(QStringLiteral(
        "When selected cells are merged into a single label data output item - these character(s) are used to "
        "separate each cell data. Clear the field for no separator"));
    imgTransformWarning = new QLabel;
    imgTransformWarning->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));
    lblTransformWarning = new QLabel(QStringLiteral("Transformations may need updating"));
    auto* sep = new QHBoxLayout;
    auto* lblSeparator = new QLabel(QStringLiteral("Separate Merged Cells with"));
    lblSeparator->setBuddy(edtMergeSeparator);
    sep->addWidget(lblSeparator);
    sep->addWidget(edtMergeSeparator);
    sep->addWidget(imgTransformWarning);
    sep->addWidget(lblTransformWarning);
    merge->addRow(sep);
    chkAllowMergeByCol = new QCheckBox(QStringLiteral("Allow merging by column (when \"Col Sort\" is active)"));
    chkAllowMergeByCol->setToolTip(QStringLiteral(
        "If this option is enabled cells can be merged down columns by using the Column Order Sort option. Otherwise "
        "cells are always merged horizontally across rows. "));
    merge->addRow(chkAllowMergeByCol);
    chkAutoFill = new QCheckBox(QStringLiteral("When merged, fill blank cells with previous rows value"));
    chkAutoFill->setToolTip(QStringLiteral(
        "If selected cell ranges have blank cells, merging can produce varying length results. This option can fill "
        "empty cells with data from the above cell. Useful for worksheets with poorly formatted tabular data."));
    merge->addRow(chkAutoFill);
    body->addWidget(grpMerge);

    grpLine = new QGroupBox;
    chkIncludeBlanks = new QCheckBox(QStringLiteral("Include empty cells in the output"));
    chkIncludeBlanks->setToolTip(
        QStringLiteral("Controls whether selected empty cells are treated as part of the label data output or not"));
    (new QVBoxLayout(grpLine))->addWidget(chkIncludeBlanks);
    body->addWidget(grpLine);

    grpOutputView = new QGroupBox(QStringLiteral("OUTPUT VIEW PROPERTIES"));
    auto* view = new QFormLayout(grpOutputView);
    rbShowLineNumber = new QRadioButton(QStringLiteral("Show line numbers on output"));
    rbShowLineNumber->setToolTip(QStringLiteral(
        "When enabled, the output column will show line numbers against each entry for easier navigation"));
    rbShowQuantity = new QRadioButton(QStringLiteral("Show repeats value on output"));
    rbShowQuantity->setToolTip(
        QStringLiteral("When enabled, the output column will show the effective repeat count for each cell"));
    // Exclusive by the click handlers, so that both may also be off.
    rbShowLineNumber->setAutoExclusive(false);
    rbShowQuantity->setAutoExclusive(false);
    view->addRow(rbShowLineNumber);
    view->addRow(rbShowQuantity);
    chkGridLines = new QCheckBox(QStringLiteral("Grid lines on Output"));
    chkGridLines->setToolTip(QStringLiteral("This options adds grid lines to the output column"));
    view->addRow(chkGridLines);
    cbxWhitespace = new QComboBox;
    cbxWhitespace->setToolTip(QStringLiteral("Controls how additional space in cell data is treated, either trimmed "
                                             "(front and back), compress multiple into one or remove all together."));
    view->addRow(QStringLiteral("Whitespace in output"), cbxWhitespace);
    cbxViewSpacing = new QComboBox;
    cbxViewSpacing->setToolTip(QStringLiteral("Controls how much line spacing there is on the output column."));
    auto* spacing = new QHBoxLayout;
    spacing->addWidget(cbxViewSpacing);
    spacing->addWidget(greyNote(QStringLiteral("(All output streams)")));
    view->addRow(QStringLiteral("Output View Spacing"), spacing);
    cbxDisplayFont = new QComboBox;
    // The delegate paints the rows of the drop-down list only; the closed box keeps the normal
    // dialog font.
    cbxDisplayFont->setItemDelegate(new FontItemDelegate(cbxDisplayFont));
    cbxDisplayFont->setToolTip(QStringLiteral(
        "Changes the display font of the label data output column - does not affect the printed label"));
    auto* font = new QHBoxLayout;
    font->addWidget(cbxDisplayFont);
    font->addWidget(greyNote(QStringLiteral("Does not affect label printing")));
    view->addRow(QStringLiteral("Output Display Font"), font);
    body->addWidget(grpOutputView);

    btnOK = NewDialogButton(QStringLiteral("OK"), plat::mrOk);
    btnCancel = NewDialogButton(QStringLiteral("Cancel"), plat::mrCancel);
    AddButtonRow(root, {btnOK, btnCancel});

    // An explicit hide() survives showing the dialog. Without it both labels would appear along
    // with their parent, although no separator has been changed yet.
    imgTransformWarning->hide();
    lblTransformWarning->hide();
    // The getters cast the current index straight to the enum and the setters do the reverse, so
    // in all three combo boxes the item order must match the enum values. Inserting or sorting
    // items would silently change the meaning of a choice.
    cbxViewSpacing->addItems({QStringLiteral("Tight"), QStringLiteral("Comfortable"), QStringLiteral("Relaxed")});
    cbxViewSpacing->setCurrentIndex(xovNormal);
    cbxDisplayFont->addItems({QStringLiteral("Mono"), QStringLiteral("Sans Serif"), QStringLiteral("Serif")});
    cbxDisplayFont->setCurrentIndex(ofMono);
    cbxWhitespace->addItems({QStringLiteral("No action - leave whitespace intact"),
                             QStringLiteral("Trim leading and trailing space"),
                             QStringLiteral("Compress multiple spaces into 1 & trim"),
                             QStringLiteral("Remove all whitespace")});
    cbxWhitespace->setCurrentIndex(sroCompress);
    SetCurrentLineIndex(0);

    // Connected after the starting values are set, so no handler runs on a half-built form.
    connect(edtMergeSeparator, &QLineEdit::textChanged, this, [this] { UpdateTransformWarning(); });
    connect(rbShowLineNumber, &QRadioButton::clicked, this, [this] { RadioClicked(rbShowLineNumber, rbShowQuantity); });
    connect(rbShowQuantity, &QRadioButton::clicked, this, [this] { RadioClicked(rbShowQuantity, rbShowLineNumber); });
}

TfrmXLSOptions::~TfrmXLSOptions() = default;

void TfrmXLSOptions::SetHeaderColor(TColor aColor)
{
    // The base call comes first, because the label takes the value that fHeaderTextColor holds
    // after it.
    TfrmXLSBaseDialog::SetHeaderColor(aColor);
    SetLabelColor(lblHeader, fHeaderTextColor);
}

// A check box has two states, so any value other than sndNone that was set reads back as
// sndSorting.
TXLSSequenceNumberDisplay TfrmXLSOptions::SequenceNumberDisplay() const
{
    return chkSequenceNumbers->isChecked() ? sndSorting : sndNone;
}

void TfrmXLSOptions::SetSequenceNumberDisplay(TXLSSequenceNumberDisplay v)
{
    if (v == fSequenceNumberDisplay)
        return;
    fSequenceNumberDisplay = v;
    chkSequenceNumbers->setChecked(v != sndNone);
}

int TfrmXLSOptions::DefaultQuantity() const
{
    return spnDefaultQuantity->value();
}

void TfrmXLSOptions::SetDefaultQuantity(int v)
{
    spnDefaultQuantity->setValue(v);
}

QString TfrmXLSOptions::MergeSeparator() const
{
    return edtMergeSeparator->text();
}

// Makes v the new baseline for the warning. fMergeSep is set before the text because setText()
// emits textChanged at once, and the handler compares the two. The explicit update covers the case
// without a signal: if the user has already typed ";" and ";" is then set, the text does not
// change, but the warning must still go.
void TfrmXLSOptions::SetMergeSeparator(const QString& v)
{
    fMergeSep = v;
    edtMergeSeparator->setText(v);
    UpdateTransformWarning();
}

// Warns only while the typed separator differs from the baseline and there are transforms it could
// affect. With baseline "," and 2 transforms, typing ";" shows the warning and typing "," again
// hides it; with 0 transforms it stays hidden.
void TfrmXLSOptions::UpdateTransformWarning()
{
    const bool show = edtMergeSeparator->text() != fMergeSep && fTransformCount > 0;
    imgTransformWarning->setVisible(show);
    lblTransformWarning->setVisible(show);
}

// Builds the set from the controls alone, starting empty. A new option therefore needs a row in
// this table and a line in SetOptions, or it is lost between setting and reading.
TXLSOptions TfrmXLSOptions::Options() const
{
    TXLSOptions o;
    // QAbstractButton is the common base that lets check boxes and radio buttons share one table.
    const std::pair<TXLSOption, QAbstractButton*> controls[] = {
        {ooIncludeBlankCells, chkIncludeBlanks}, {ooShowLineNumber, rbShowLineNumber},
        {ooShowQuantity, rbShowQuantity},        {ooAllowMergeByCol, chkAllowMergeByCol},
        {ooDrawHorzGridLine, chkGridLines},      {ooShowBorders, chkShowBorders},
        {ooAutoFillCellValues, chkAutoFill}};
    for (const auto& [member, control] : controls)
        if (control->isChecked())
            o += member;
    return o;
}

// setChecked() does not emit clicked, so RadioClicked does not sort out the two radio buttons
// here: a set holding both ooShowLineNumber and ooShowQuantity checks both.
void TfrmXLSOptions::SetOptions(TXLSOptions v)
{
    fOptions = v;
    fUpdatingProps = true;
    chkIncludeBlanks->setChecked(v.contains(ooIncludeBlankCells));
    rbShowLineNumber->setChecked(v.contains(ooShowLineNumber));
    rbShowQuantity->setChecked(v.contains(ooShowQuantity));
    chkAllowMergeByCol->setChecked(v.contains(ooAllowMergeByCol));
    chkGridLines->setChecked(v.contains(ooDrawHorzGridLine));
    chkShowBorders->setChecked(v.contains(ooShowBorders));
    chkAutoFill->setChecked(v.contains(ooAutoFillCellValues));
    fUpdatingProps = false;
}

// Keeps at most one of the two buttons on after a user's click. Qt has toggled aClicked before
// this runs, so isChecked() is the new state. With line numbers on, a click on repeats turns line
// numbers off; a second click on repeats finds it unchecked, leaves the other alone, and both are
// off.
void TfrmXLSOptions::RadioClicked(QRadioButton* aClicked, QRadioButton* aOther)
{
    if (fUpdatingProps)
        return;
    fUpdatingProps = true;
    if (aClicked->isChecked())
        aOther->setChecked(false);
    fUpdatingProps = false;
}

// currentIndex() is -1 when no item is current; max() turns that into 0, so the cast gives the
// first entry instead of a value outside the enum. The font and whitespace getters below work the
// same way.
TXLSOutputView TfrmXLSOptions::OutputViewStyle() const
{
    return TXLSOutputView(std::max(cbxViewSpacing->currentIndex(), 0));
}

void TfrmXLSOptions::SetOutputViewStyle(TXLSOutputView v)
{
    cbxViewSpacing->setCurrentIndex(int(v));
}

TOutputFont TfrmXLSOptions::OutputFontStyle() const
{
    return TOutputFont(std::max(cbxDisplayFont->currentIndex(), 0));
}

void TfrmXLSOptions::SetOutputFontStyle(TOutputFont v)
{
    cbxDisplayFont->setCurrentIndex(int(v));
}

TStringReduceOption TfrmXLSOptions::Whitespace() const
{
    return TStringReduceOption(std::max(cbxWhitespace->currentIndex(), 0));
}

void TfrmXLSOptions::SetWhitespace(TStringReduceOption v)
{
    cbxWhitespace->setCurrentIndex(int(v));
}

void TfrmXLSOptions::SetCurrentLineIndex(int v)
{
    FCurrentLineIndex = v;
    grpLine->setTitle(QStringLiteral("OUTPUT OPTIONS FOR \"LINE %1\"").arg(std::max(v, 0) + 1));
}

// Keeps a full copy of the options, so that the fields without a control here can be returned
// unchanged by GetWorksheetOptions.
void TfrmXLSOptions::SetWorksheetOptions(const TXLSWorksheetoptions& aWorksheetOptions, const QString& aWorksheetName)
{
    fWorksheetOptions->Assign(aWorksheetOptions);
    fWorksheetName = aWorksheetName;
    grpWorksheet->setTitle(QStringLiteral("OPTIONS FOR WORKSHEET \"%1\"").arg(aWorksheetName));
    // Value first, as the worksheet holds it; the bound then keeps it inside the sheet.
    spnHeaderRows->setMaximum(std::max(aWorksheetOptions.headerCount(), aWorksheetOptions.maxHeaderRows()));
    spnHeaderRows->setValue(aWorksheetOptions.headerCount());
    // Lowering the maximum makes the spin box clamp its value. With a header count of 5 and at
    // most 3 rows, the bound is first 5, the value becomes 5, and this line brings both to 3.
    spnHeaderRows->setMaximum(std::max(aWorksheetOptions.maxHeaderRows(), 0));
}

// The header count is the one field taken from the form; the others go back as SetWorksheetOptions
// received them. The method can be const because it changes the object behind the pointer, not the
// pointer.
void TfrmXLSOptions::GetWorksheetOptions(TXLSWorksheetoptions& aWorksheetOptions) const
{
    fWorksheetOptions->SetheaderCount(spnHeaderRows->value());
    aWorksheetOptions.Assign(*fWorksheetOptions);
}
