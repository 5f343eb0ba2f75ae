/*
 * Lets the user edit the TNthOutput entries of a transform list that belongs to the caller and
 * arrives through SetTransformList; before that there are no rows and Add does nothing. BuildRows
 * makes one row per such entry and stores the entry's address in it, which is how SelectedItem,
 * MoveBy and the row delegate get back from a row to its entry. A command that changes something
 * works directly on the list or entry, rebuilds the rows, and ends in Changed, which runs the
 * owner's callback. UpdateCommands sets the button states, driven by row changes, rebuilds and a
 * timer.
 */
#include "import/ui/frmXLSIntervalText.h"

#include "import/classCellTransforms.h"
#include "import/ui/frmEveryNth.h"

#include "foundation/ui/Confirm.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

// Delete searches the row text for this mark, so it has to match the wording that the entry
// summaries use.
const QString kDisabledMark = QStringLiteral("(Disabled)");

// Rows: highlight or window background; enabled, disabled and foreign items
// in their own text colours; the text at the row's top-left corner.
class TIntervalRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Draws the whole row itself without calling the base class, so no style decoration such as a
    // focus frame appears. Row height still comes from the base class.
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& index) const override
    {
        const bool selected = o.state & QStyle::State_Selected;
        const QPalette& pal = o.palette;
        p->fillRect(o.rect, selected ? pal.highlight() : pal.base());
        // A row without UserRole data yields 0 here, hence a null item, and is drawn in red
        // instead of being dereferenced.
        auto* item = reinterpret_cast<TBaseTransformObject*>(index.data(Qt::UserRole).value<quintptr>());
        QColor text;
        if (!item)
            text = Qt::red;
        else if (item->Enabled())
            text = selected ? pal.highlightedText().color() : pal.text().color();
        else
            text = selected ? pal.light().color() : pal.color(QPalette::Disabled, QPalette::Text);
        p->setPen(text);
        // Only the left edge moves in, by 2 pixels; the right edge stays at the cell border. Text
        // that is too long is not shortened with dots, but the tooltip set in eventFilter holds
        // all of it.
        p->drawText(o.rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, index.data().toString());
    }
};

} // namespace

// A count of 0 gives the bare sentence; 3 gives "Manage interval texts (3 items)".
QString IntervalTextHint(int aCount)
{
    const QString base = QStringLiteral("Manage interval texts");
    return aCount == 0 ? base : base + QStringLiteral(" (%1 items)").arg(aCount);
}

TfrmXLSIntervalText::TfrmXLSIntervalText(QWidget* AOwner, std::function<void()> OnChange)
    : TfrmXLSBaseDialog(AOwner), fOnChange(std::move(OnChange))
{
    setObjectName(QStringLiteral("frmXLSIntervalText"));
    auto* root = NewRootLayout();
    auto* header = new QVBoxLayout(pnlHeader);
    lblHeader = NewHeaderLabel(QStringLiteral("Insert Text"), 4);
    lblSubHeader = new QLabel(QStringLiteral("Add text to the label data at specified intervals"), pnlHeader);
    header->addWidget(lblHeader);
    header->addWidget(lblSubHeader);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(12, 8, 12, 8);
    auto* listArea = new QGridLayout;
    lstItems = new QListWidget;
    lstItems->setItemDelegate(new TIntervalRowDelegate(lstItems));
    lstItems->setMinimumSize(420, 220);
    // Without tracking, move events arrive only while a mouse button is held, and the per-row
    // tooltip would not follow the pointer.
    lstItems->setMouseTracking(true);
    // A list widget's mouse events go to its viewport, so the filter has to sit there and not on
    // lstItems.
    lstItems->viewport()->installEventFilter(this);
    pnlHelp = new QLabel(QStringLiteral("Click \"Add\" to create a text entry "));
    pnlHelp->setAlignment(Qt::AlignCenter);
    pnlHelp->setAutoFillBackground(true);
    pnlHelp->installEventFilter(this);
    listArea->addWidget(lstItems, 0, 0);
    // Shares grid cell 0,0 with the list and is added after it, so the hint covers the empty list
    // until BuildRows hides it.
    listArea->addWidget(pnlHelp, 0, 0);
    body->addLayout(listArea, 1);
    auto* buttons = new QVBoxLayout;
    btnAdd = new plat::Button(QStringLiteral("Add"));
    btnEdit = new plat::Button(QStringLiteral("Edit"));
    btnDisable = new plat::Button(QStringLiteral("Disable"));
    btnDelete = new plat::Button(QStringLiteral("Delete"));
    btnDeleteAll = new plat::Button(QStringLiteral("Delete All"));
    btnMoveUp = new plat::Button(QStringLiteral("Move up"));
    btnMoveDown = new plat::Button(QStringLiteral("Move down"));
    for (plat::Button* b : {btnAdd, btnEdit, btnDisable, btnDelete, btnDeleteAll, btnMoveUp, btnMoveDown}) {
        b->setFixedSize(96, 26);
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    body->addLayout(buttons);
    root->addLayout(body);

    pnlOptions = new QWidget;
    auto* opt = new QHBoxLayout(pnlOptions);
    opt->setContentsMargins(12, 0, 12, 4);
    opt->addWidget(new QLabel(QStringLiteral("When multiple items occupy the same output position:")));
    cbxCollision = new QComboBox;
    cbxCollision->addItems({QStringLiteral("Only the first matching entry"),
                            QStringLiteral("All matching entries, count as 1 item"),
                            QStringLiteral("All matching entries, count each entry")});
    cbxCollision->setCurrentIndex(0);
    opt->addWidget(cbxCollision, 1);
    root->addWidget(pnlOptions);
    btnClose = NewDialogButton(QStringLiteral("Close"), plat::mrOk);
    AddButtonRow(root, {btnClose});

    btnAdd->OnClick = [this] { Add(); };
    btnEdit->OnClick = [this] { Edit(); };
    btnDisable->OnClick = [this] { ToggleEnabled(); };
    btnDelete->OnClick = [this] { Delete(); };
    btnDeleteAll->OnClick = [this] { DeleteAll(); };
    btnMoveUp->OnClick = [this] { MoveUp(); };
    btnMoveDown->OnClick = [this] { MoveDown(); };
    connect(lstItems, &QListWidget::itemDoubleClicked, this, [this] { Edit(); });
    connect(lstItems, &QListWidget::itemClicked, this, [this] { SetToggleCaption(SelectedItem()); });
    connect(lstItems, &QListWidget::currentRowChanged, this, [this] { UpdateCommands(); });
    // The combo index is cast straight to the policy, so the order of the three texts must follow
    // the enum's values. The activated signal comes from user choices only, so setCurrentIndex in
    // SetTransformList does not report a change to the owner.
    connect(cbxCollision, &QComboBox::activated, this, [this](int i) {
        if (auto* l = dynamic_cast<TIntervalTextList*>(fTransformList)) {
            l->SetCollisionPolicy(TOutputCollisionPolicy(i));
            Changed();
        }
    });
    // Refreshes the button states ten times a second, which also picks up changes that send no
    // signal to this window.
    tmrCommands = new QTimer(this);
    tmrCommands->setInterval(100);
    connect(tmrCommands, &QTimer::timeout, this, [this] { UpdateCommands(); });
    tmrCommands->start();
    // Has to come after the buttons and pnlHelp exist, because BuildRows and the UpdateCommands it
    // calls use them. With no list set yet, it shows the hint.
    BuildRows();
}

void TfrmXLSIntervalText::SetHeaderColor(TColor aColor)
{
    // The base call goes first, since the labels are then coloured from the inherited
    // fHeaderTextColor.
    TfrmXLSBaseDialog::SetHeaderColor(aColor);
    SetLabelColor(lblHeader, fHeaderTextColor);
    SetLabelColor(lblSubHeader, fHeaderTextColor);
}

void TfrmXLSIntervalText::SetTransformList(TOutputTransformList* v)
{
    // Passing the list already in use returns here and does not refresh the rows.
    if (v == fTransformList)
        return;
    fTransformList = v;
    auto* intervals = dynamic_cast<TIntervalTextList*>(v);
    // The collision choice exists only for a TIntervalTextList. For another kind of list, or for
    // null, the cast gives null and the panel is hidden.
    pnlOptions->setVisible(intervals != nullptr);
    if (intervals)
        cbxCollision->setCurrentIndex(int(intervals->CollisionPolicy()));
    BuildRows();
}

void TfrmXLSIntervalText::BuildRows()
{
    // Taken before clear(), which drops the current row. The row number is restored, not the
    // entry: after deleting row 1 of 3, the selection lands on the entry that followed it; after
    // deleting row 2 of 3, two rows remain, 2 is out of range and nothing is reselected.
    const int row = lstItems->currentRow();
    lstItems->clear();
    if (fTransformList)
        for (int i = 0; i < fTransformList->Count(); ++i)
            if (auto* n = dynamic_cast<TNthOutput*>(fTransformList->items(i))) {
                auto* item = new QListWidgetItem(n->GetSummary());
                // The row keeps a plain address and owns nothing. Once an entry leaves the list
                // its row is stale, so a removal must be followed by BuildRows before the row is
                // used again.
                item->setData(Qt::UserRole, QVariant::fromValue(quintptr(n)));
                lstItems->addItem(item);
            }
    pnlHelp->setVisible(lstItems->count() == 0);
    if (row >= 0 && row < lstItems->count())
        lstItems->setCurrentRow(row);
    UpdateCommands();
}

// Called after a change is complete, so the owner's callback sees the finished list. An empty
// callback is allowed and skipped, as calling an empty std::function throws.
void TfrmXLSIntervalText::Changed()
{
    lstItems->viewport()->update();
    if (fOnChange)
        fOnChange();
}

// Null when no row is current. The pointer is borrowed from the list, so do not keep it past a
// removal.
TNthOutput* TfrmXLSIntervalText::SelectedItem() const
{
    QListWidgetItem* item = lstItems->currentItem();
    return item ? reinterpret_cast<TNthOutput*>(item->data(Qt::UserRole).value<quintptr>()) : nullptr;
}

// The caption names what a click will do, not the present state: an enabled entry shows "Disable".
// With null the old caption stays.
void TfrmXLSIntervalText::SetToggleCaption(const TNthOutput* n)
{
    if (n)
        btnDisable->setText(n->Enabled() ? QStringLiteral("Disable") : QStringLiteral("Enable"));
}

void TfrmXLSIntervalText::UpdateCommands()
{
    const int row = lstItems->currentRow();
    const bool selected = fTransformList && row >= 0 && row < fTransformList->Count() && SelectedItem();
    btnEdit->setEnabled(selected);
    btnDisable->setEnabled(selected);
    btnDelete->setEnabled(selected);
    // Both move buttons stay enabled on the first and last row as long as there are two rows;
    // MoveBy ignores a step past either end.
    btnMoveUp->setEnabled(selected && lstItems->count() > 1);
    btnMoveDown->setEnabled(selected && lstItems->count() > 1);
    btnDeleteAll->setEnabled(lstItems->count() > 0);
    btnAdd->setEnabled(true);
}

void TfrmXLSIntervalText::Add()
{
    if (!fTransformList)
        return;
    // The new entry belongs to this function until the dialog is accepted. Cancelling destroys it
    // and leaves the list untouched; release() then hands it to the list.
    auto n = std::make_unique<TNthOutput>();
    if (!EditEveryNth(this, n.get(), HeaderColor()))
        return;
    fTransformList->Add(n.release());
    BuildRows();
    lstItems->setCurrentRow(lstItems->count() - 1);
    Changed();
}

void TfrmXLSIntervalText::Edit()
{
    TNthOutput* n = SelectedItem();
    // A double-click gets here without going through the button, so the button's state is checked
    // too. The tests run left to right, so the dialog opens only for a selected entry that may be
    // edited.
    if (!n || !btnEdit->isEnabled() || !EditEveryNth(this, n, HeaderColor()))
        return;
    BuildRows();
    Changed();
}

void TfrmXLSIntervalText::ToggleEnabled()
{
    TNthOutput* n = SelectedItem();
    if (!n)
        return;
    const int row = lstItems->currentRow();
    n->SetEnabled(!n->Enabled());
    SetToggleCaption(n);
    BuildRows();
    lstItems->setCurrentRow(row);
    Changed();
}

void TfrmXLSIntervalText::Delete()
{
    TNthOutput* n = SelectedItem();
    if (!n)
        return;
    QString summary = lstItems->currentItem()->text();
    // Cuts the text from the mark onwards for the question: "Abc (Disabled)" is asked about as
    // "Abc". The entry itself is not altered.
    const int cut = summary.indexOf(QStringLiteral(" ") + kDisabledMark);
    if (cut >= 0)
        summary.truncate(cut);
    if (!ConfirmYesNo(QStringLiteral("Delete %1? ").arg(summary), QString(), QString(), true))
        return;
    fTransformList->Remove(n);
    BuildRows();
    Changed();
}

void TfrmXLSIntervalText::DeleteAll()
{
    if (!fTransformList || lstItems->count() == 0)
        return;
    if (!ConfirmYesNo(QStringLiteral("Delete all interval text entries? This is not undoable"), QString(), QString(),
                      false))
        return;
    // Runs from the end because a removal shifts the later entries down; with three entries it
    // visits 2, 1, 0 and skips none. Entries of other types have no row here and stay in the list.
    for (int i = fTransformList->Count() - 1; i >= 0; --i)
        if (auto* n = dynamic_cast<TNthOutput*>(fTransformList->items(i)))
            fTransformList->Remove(n);
    BuildRows();
    Changed();
}

void TfrmXLSIntervalText::MoveBy(int delta)
{
    const int row = lstItems->currentRow();
    const int other = row + delta;
    if (!fTransformList || row < 0 || other < 0 || other >= lstItems->count())
        return;
    auto itemAt = [this](int r) {
        return reinterpret_cast<TNthOutput*>(lstItems->item(r)->data(Qt::UserRole).value<quintptr>());
    };
    // Row numbers count only the TNthOutput entries, so they can differ from list positions. Both
    // rows are therefore translated through their stored addresses before Move.
    const int from = fTransformList->IndexOf(itemAt(row));
    const int to = fTransformList->IndexOf(itemAt(other));
    fTransformList->Move(from, to);
    BuildRows();
    lstItems->setCurrentRow(to);
    Changed();
}

bool TfrmXLSIntervalText::eventFilter(QObject* watched, QEvent* event)
{
    // A click on the hint works like the Add button, and the event is consumed.
    if (watched == pnlHelp && event->type() == QEvent::MouseButtonRelease) {
        Add();
        return true;
    }
    if (watched == lstItems->viewport() && event->type() == QEvent::MouseMove) {
        const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
        const int row = lstItems->indexAt(pos).row();
        // Hides the old tip as soon as the pointer reaches another row, so it does not linger with
        // the wrong text. Over empty space indexAt gives row -1, and the tooltip is cleared.
        if (row != fOldIndex)
            QToolTip::hideText();
        fOldIndex = row;
        lstItems->setToolTip(row >= 0 ? lstItems->item(row)->text() : QString());
    }
    return TfrmXLSBaseDialog::eventFilter(watched, event);
}
