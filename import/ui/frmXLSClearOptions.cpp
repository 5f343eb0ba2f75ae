/*
 * Offers two tick lists, output lines and worksheets, beside boxes for what to clear, and hands
 * the choices back through getters. The caller fills the lines with SetStreamNames and then the
 * worksheets with SetWorksheetNames, because the second call also counts the items of the ticked
 * lines. After that, a change in the lines list refreshes those counts, the check that both lists
 * have a tick, and the worksheet rows, whose totals are computed while they are painted. Row i of
 * a list stands for entry i of the matching name vector.
 */
#include "import/ui/frmXLSClearOptions.h"

#include "import/classCellOutput.h"
#include "import/classWorksheetImport.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

// Own check boxes, then a line's colour square and text, or a worksheet's
// name and its grey selection count.
class TClearListDelegate : public QStyledItemDelegate {
public:
    // The lines flag picks the row layout: colour square and text when true, name and count when
    // false. The delegate keeps a plain pointer to the dialog and asks it for colours and counts
    // at paint time, so a row shows the state of its last repaint.
    TClearListDelegate(const TfrmXLSClearOptions* dlg, bool lines, QObject* parent)
        : QStyledItemDelegate(parent), m_dlg(dlg), m_lines(lines)
    {
    }
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& index) const override
    {
        // Filling with the base colour and drawing the row by hand leaves out the usual selection
        // highlight; the tick is what marks a row.
        p->fillRect(o.rect, o.palette.base());
        QStyleOptionViewItem check(o);
        const int h = o.rect.height();
        // The box gets a square as wide as the row is high. For a 20-pixel row at left 0 it covers
        // 2 to 21, so x becomes 25; a line's colour square then covers 25 to 42 and its text
        // starts at 46.
        check.rect = QRect(o.rect.left() + 2, o.rect.top(), h, h);
        check.state = QStyle::State_Enabled
            | (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
        QApplication::style()->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, p);
        int x = check.rect.right() + 4;
        p->setPen(o.palette.text().color());
        if (m_lines) {
            const QRect square(x, o.rect.top() + 1, h - 2, h - 2);
            p->fillRect(square, plat::ToQColor(m_dlg->Stream(index.row())->Color()));
            x = square.right() + 4;
            p->drawText(QRect(x, o.rect.top(), o.rect.right() - x, h), Qt::AlignLeft | Qt::AlignVCenter,
                        index.data().toString());
            return;
        }
        const QString name = index.data().toString();
        p->drawText(QRect(x, o.rect.top(), o.rect.right() - x, h), Qt::AlignLeft | Qt::AlignVCenter, name);
        // Measuring the name with a trailing space puts the count one space behind it, however
        // long the name is.
        x += o.fontMetrics.horizontalAdvance(name + u' ');
        p->setPen(o.palette.color(QPalette::Disabled, QPalette::Text));
        // A name wider than the row would make the remaining width negative, so it is held at 0.
        p->drawText(QRect(x, o.rect.top(), std::max(0, o.rect.right() - x), h), Qt::AlignLeft | Qt::AlignVCenter,
                    m_dlg->WorksheetCountText(index.row()));
    }
    QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const override
    {
        // Rows are at least 20 pixels high, which also sets the least size of the tick box and the
        // colour square, as both are derived from the row height.
        return QStyledItemDelegate::sizeHint(o, i).expandedTo(QSize(0, 20));
    }

private:
    const TfrmXLSClearOptions* m_dlg;
    bool m_lines;
};

TfrmXLSClearOptions::TfrmXLSClearOptions(QWidget* AOwner, TXLSImportOptions Options)
    : TfrmXLSBaseDialog(AOwner), fOptions(Options)
{
    setObjectName(QStringLiteral("frmXLSClearOptions"));
    auto* root = NewRootLayout();
    auto* header = new QVBoxLayout(pnlHeader);
    lblHeader = NewHeaderLabel(QStringLiteral("Clear Cell Selections and Remove Items "), 4);
    header->addWidget(lblHeader);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(12, 8, 12, 8);
    auto* left = new QVBoxLayout;
    auto* grpCells = new QGroupBox(QStringLiteral("Select the types of selections to clear..."));
    auto* gc = new QVBoxLayout(grpCells);
    chkSelected = new QCheckBox(QStringLiteral("Clear Selected && interleaved cells"));
    chkSelected->setChecked(true);
    chkQuantity = new QCheckBox(QStringLiteral("Clear Repeater Cells"));
    chkQuantity->setChecked(true);
    chkEdited = new QCheckBox(QStringLiteral("Reset Edited Cells to original value"));
    for (QCheckBox* c : {chkSelected, chkQuantity, chkEdited})
        gc->addWidget(c);
    auto* grpMisc = new QGroupBox(QStringLiteral("Select to remove any additional items..."));
    auto* gm = new QVBoxLayout(grpMisc);
    chkPrefixes = new QCheckBox(QStringLiteral("Remove Prefixes"));
    chkIntervals = new QCheckBox(QStringLiteral("Remove Interval Texts"));
    chkTransformations = new QCheckBox(QStringLiteral("Remove Transformations"));
    chkSuffixes = new QCheckBox(QStringLiteral("Remove Suffixes"));
    for (QCheckBox* c : {chkPrefixes, chkIntervals, chkTransformations, chkSuffixes})
        gm->addWidget(c);
    left->addWidget(grpCells);
    left->addWidget(grpMisc);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral(".. from these lines")));
    lstStreams = new QListWidget;
    // setItemDelegate takes no ownership; the list passed as parent is what deletes the delegate.
    lstStreams->setItemDelegate(new TClearListDelegate(this, true, lstStreams));
    lstStreams->setFixedSize(380, 110);
    right->addWidget(lstStreams);
    right->addWidget(new QLabel(QStringLiteral("... from these worksheets in the selected lines")));
    lstWorksheets = new QListWidget;
    lstWorksheets->setItemDelegate(new TClearListDelegate(this, false, lstWorksheets));
    lstWorksheets->setFixedSize(380, 110);
    right->addWidget(lstWorksheets);
    body->addLayout(left);
    body->addLayout(right);
    root->addLayout(body);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(12, 0, 12, 0);
    // A label shows "&&" as it stands: the caption's single ampersand.
    lblWarning = new QLabel(QStringLiteral("Please select at least one worksheet & one line "));
    QPalette wp = lblWarning->palette();
    wp.setColor(QPalette::WindowText, Qt::red);
    lblWarning->setPalette(wp);
    lblWarning->hide();
    btnClearAll = new plat::Button(QStringLiteral("Clear && Reset All"));
    btnClearAll->setFixedSize(130, 28);
    // Without this the button could become the one Enter presses while it has the focus; Enter is
    // meant for the default button, Clear.
    btnClearAll->setAutoDefault(false);
    btnCancel = NewDialogButton(QStringLiteral("Cancel"), plat::mrCancel);
    btnClear = NewDialogButton(QStringLiteral("Clear"), plat::mrOk);
    footer->addWidget(lblWarning, 1);
    footer->addWidget(btnClearAll);
    footer->addWidget(btnCancel);
    footer->addWidget(btnClear);
    root->addLayout(footer);

    // Changing a tick in the lines list also sets the four removal boxes afresh from the new
    // counts, replacing what the user had chosen there. The worksheet list needs an explicit
    // repaint because its totals are not item data, so nothing else tells it that they changed.
    connect(lstStreams, &QListWidget::itemChanged, this, [this] {
        UpdateItemCounts();
        Validate();
        lstWorksheets->viewport()->update();
    });
    connect(lstWorksheets, &QListWidget::itemChanged, this, [this] { Validate(); });
    // Repeater cells are part of the worksheet totals only while this box is ticked, so the rows
    // are repainted with the new sum.
    connect(chkQuantity, &QCheckBox::toggled, this, [this] { lstWorksheets->viewport()->update(); });
    btnClearAll->OnClick = [this] { ClearAndResetAll(); };
    chkEdited->setVisible(fOptions.contains(xoAllowEdit));
}

void TfrmXLSClearOptions::SetHeaderColor(TColor aColor)
{
    TfrmXLSBaseDialog::SetHeaderColor(aColor);
    SetLabelColor(lblHeader, fHeaderTextColor);
}

void TfrmXLSClearOptions::showEvent(QShowEvent* e)
{
    fSavedHeaderColor = HeaderColor();
    chkEdited->setVisible(fOptions.contains(xoAllowEdit));
    TfrmXLSBaseDialog::showEvent(e);
}

// Goes by the ticks alone; whether a box is visible or enabled plays no part.
TClearCellTypes TfrmXLSClearOptions::CellTypes() const
{
    TClearCellTypes t;
    if (chkSelected->isChecked())
        t += ctSelected;
    if (chkQuantity->isChecked())
        t += ctQuantity;
    if (chkEdited->isChecked())
        t += ctEdited;
    return t;
}

// Replaces the whole choice: a type missing from v is unticked.
void TfrmXLSClearOptions::SetCellTypes(TClearCellTypes v)
{
    chkSelected->setChecked(v.contains(ctSelected));
    chkQuantity->setChecked(v.contains(ctQuantity));
    chkEdited->setChecked(v.contains(ctEdited));
}

TClearMiscOptions TfrmXLSClearOptions::MiscOptions() const
{
    TClearMiscOptions m;
    if (chkIntervals->isChecked())
        m += cmIntervals;
    if (chkTransformations->isChecked())
        m += cmTransformations;
    if (chkPrefixes->isChecked())
        m += cmPrefixes;
    if (chkSuffixes->isChecked())
        m += cmSuffixes;
    return m;
}

// Ticks set here last until the next UpdateItemCounts, which overwrites them. To preset them, call
// this after SetStreamNames and SetWorksheetNames.
void TfrmXLSClearOptions::SetMiscOptions(TClearMiscOptions v)
{
    chkIntervals->setChecked(v.contains(cmIntervals));
    chkTransformations->setChecked(v.contains(cmTransformations));
    chkPrefixes->setChecked(v.contains(cmPrefixes));
    chkSuffixes->setChecked(v.contains(cmSuffixes));
}

// An index outside the list counts as not selected, so this can be asked about any i; Stream(i)
// itself has no such check.
bool TfrmXLSClearOptions::IsStreamSelected(int i) const
{
    return i >= 0 && i < lstStreams->count() && lstStreams->item(i)->checkState() == Qt::Checked;
}

bool TfrmXLSClearOptions::IsWorksheetSelected(int i) const
{
    return i >= 0 && i < lstWorksheets->count() && lstWorksheets->item(i)->checkState() == Qt::Checked;
}

int TfrmXLSClearOptions::SelectedStreamCount() const
{
    int n = 0;
    for (int i = 0; i < lstStreams->count(); ++i)
        n += IsStreamSelected(i);
    return n;
}

int TfrmXLSClearOptions::SelectedWorksheetCount() const
{
    int n = 0;
    for (int i = 0; i < lstWorksheets->count(); ++i)
        n += IsWorksheetSelected(i);
    return n;
}

// Copies the pairs but not the streams they point to, which must stay alive while the dialog uses
// them. It leaves the item counts alone; they follow in SetWorksheetNames.
void TfrmXLSClearOptions::SetStreamNames(const std::vector<TStreamName>& aStreamNames, int aCurrentStreamIndex)
{
    // Keeps the itemChanged handler from counting and validating while the list and the vector are
    // being exchanged.
    const QSignalBlocker b(lstStreams);
    fStreamNames = aStreamNames;
    fCurrentStreamIndex = aCurrentStreamIndex;
    lstStreams->clear();
    for (size_t i = 0; i < fStreamNames.size(); ++i) {
        auto* item = new QListWidgetItem(
            QStringLiteral("%1 (%2 items)").arg(fStreamNames[i].first).arg(fStreamNames[i].second->Output()->Count()));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        // A negative index ticks all lines. With three lines and index 1 only the second is
        // ticked; an index past the end ticks none, and Validate then disables Clear.
        item->setCheckState(aCurrentStreamIndex < 0 || int(i) == aCurrentStreamIndex ? Qt::Checked : Qt::Unchecked);
        lstStreams->addItem(item);
    }
    Validate();
}

// The ticks follow the same rule as for the lines: a negative index ticks all worksheets,
// otherwise just the one at that index. The worksheets are borrowed pointers too.
void TfrmXLSClearOptions::SetWorksheetNames(const std::vector<TWorksheetName>& aWorksheetNames, int aCurrentWorksheet)
{
    {
        const QSignalBlocker b(lstWorksheets);
        fWorksheetNames = aWorksheetNames;
        fCurrentWorksheetIndex = aCurrentWorksheet;
        lstWorksheets->clear();
        for (size_t i = 0; i < fWorksheetNames.size(); ++i) {
            auto* item = new QListWidgetItem(fWorksheetNames[i].first);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
            item->setCheckState(aCurrentWorksheet < 0 || int(i) == aCurrentWorksheet ? Qt::Checked : Qt::Unchecked);
            lstWorksheets->addItem(item);
        }
    }
    // This depends on the ticks in the lines list, which is why that list has to be filled before
    // this method is called.
    UpdateItemCounts();
    Validate();
}

// Adds up the ticked lines for one worksheet, matching cells to it by its tab index. If two ticked
// lines have 5 and 3 selected cells and 2 and 0 repeater cells there, the result is 10 with
// chkQuantity ticked and 8 without. The index must be valid, since Worksheet(i) does not check it;
// WorksheetCountText does so before calling.
int TfrmXLSClearOptions::WorksheetSelectionCount(int i) const
{
    const TBaseWorksheet* ws = Worksheet(i);
    int n = 0;
    for (size_t s = 0; s < fStreamNames.size(); ++s)
        if (IsStreamSelected(int(s))) {
            n += fStreamNames[s].second->Selected()->SheetCellCount(ws->TabIndex());
            if (chkQuantity->isChecked())
                n += fStreamNames[s].second->Quantity()->SheetCellCount(ws->TabIndex());
        }
    return n;
}

QString TfrmXLSClearOptions::WorksheetCountText(int i) const
{
    if (i < 0 || i >= int(fWorksheetNames.size()))
        return QString();
    // The file name is inserted last, so a percent sign followed by a digit in it is not taken for
    // a place marker.
    return QStringLiteral("(%1 total cell selections) [%2]")
        .arg(WorksheetSelectionCount(i))
        .arg(Worksheet(i)->GetFilenameNoPath());
}

// Sums the removable items over the ticked lines and makes the four boxes match: caption, enabled
// state and tick. The ticked worksheets have no influence on these sums.
void TfrmXLSClearOptions::UpdateItemCounts()
{
    int intervals = 0, transforms = 0, prefixes = 0, suffixes = 0;
    for (size_t s = 0; s < fStreamNames.size(); ++s)
        if (IsStreamSelected(int(s))) {
            const TOutputStream* st = fStreamNames[s].second;
            intervals += st->Selected()->Intervals()->Count();
            transforms += st->Selected()->Transforms()->Count();
            prefixes += st->Decorators()->Prefixes()->Count();
            suffixes += st->Decorators()->Suffixes()->Count();
        }
    struct Box { QCheckBox* box; const char* caption; int count; };
    const Box boxes[] = {
        {chkIntervals, "Remove Interval Texts (%1 items)", intervals},
        {chkTransformations, "Remove Transformations (%1 items)", transforms},
        {chkPrefixes, "Remove Prefixes (%1 items)", prefixes},
        {chkSuffixes, "Remove Suffixes (%1 items)", suffixes},
    };
    for (const Box& b : boxes) {
        b.box->setText(QString::fromUtf8(b.caption).arg(b.count));
        b.box->setEnabled(b.count > 0);
        // With 2 prefixes on one ticked line and none on another, the box reads "Remove Prefixes
        // (2 items)" and is enabled and ticked. At a total of 0 it is disabled and unticked, so
        // MiscOptions() leaves that kind out.
        b.box->setChecked(b.count > 0);
    }
}

// Clear needs at least one line and one worksheet; the warning is shown exactly when the button is
// disabled. The type boxes are not looked at, so Clear stays available with none of them ticked.
void TfrmXLSClearOptions::Validate()
{
    const bool ok = SelectedStreamCount() > 0 && SelectedWorksheetCount() > 0;
    btnClear->setEnabled(ok);
    lblWarning->setVisible(!ok);
}

// Ticks everything and closes the dialog with the same result as Clear, so the caller reads the
// choices through the same getters.
void TfrmXLSClearOptions::ClearAndResetAll()
{
    for (QCheckBox* c : {chkSelected, chkQuantity, chkEdited, chkPrefixes, chkIntervals, chkTransformations, chkSuffixes})
        c->setChecked(true);
    for (QListWidget* l : {lstStreams, lstWorksheets}) {
        // The signals must stay blocked here: a change in the lines list would run
        // UpdateItemCounts, which would untick the removal boxes with a count of 0 that were
        // ticked just above. Validate is called by hand afterwards for the same reason.
        const QSignalBlocker b(l);
        for (int i = 0; i < l->count(); ++i)
            l->item(i)->setCheckState(Qt::Checked);
    }
    Validate();
    SetModalResult(plat::mrOk);
}
