/*
 * Builds and runs a modal window in which the user picks a source row and a destination row and
 * copies data between them. Filling the lists turns the counter set, and the copied job if there
 * is one, into two row vectors; the list widgets, the row painter and the buttons all work from
 * these, with the chosen rows kept as indexes. A counter set must therefore be given before a row
 * is chosen. A copy asks first, then goes through the caller's event or, for a copied job's entry,
 * straight into the target counter. Copies that succeed are counted, and that count decides the
 * result when the window closes.
 */
#include "workshop/frmWorkshopCopyData.h"

#include "document/CNTSet.h"
#include "document/CopiedJob.h"
#include "foundation/ui/dlgConfirm.h"
#include "platform/rtl/Format.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

const QString kCopyTitle = QStringLiteral("Vuzer Ovodirod");
const QString kCopyHint = QStringLiteral("Select a source & destination and press Copy");
// The system's hot-light colour (links, the selected row).
const QColor kCopyHotLight(0, 102, 204);

// Two lines a row: the field's name two points larger, then its values (or
// why it takes no copies), cut with an ellipsis.
class TCopyRowDelegate : public QStyledItemDelegate {
public:
    TCopyRowDelegate(QObject* parent, const std::vector<workshop::TCopyDataRow>& rows, bool destination)
        : QStyledItemDelegate(parent), fRows(rows), fDestination(destination)
    {
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        // Every row is 38 pixels high, whatever its text, which is what allows the lists to be set
        // to uniform item sizes.
        return {option.rect.width(), 38};
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int r = index.row();
        // Refilling replaces the rows before it clears the list items, so an index can briefly
        // point past the rows.
        if (r < 0 || r >= int(fRows.size()))
            return;
        const workshop::TCopyDataRow& row = fRows[size_t(r)];
        const bool selected = option.state & QStyle::State_Selected;
        // The widget's own focus counts too, so the selected row keeps its active colour when the
        // style option lacks the focus flag.
        const bool focused = option.state & QStyle::State_HasFocus ||
                             (option.widget && option.widget->hasFocus());
        // Only the destination list bars rows; a field that cannot receive data may still be a
        // source.
        const bool barred = fDestination && !row.CanReceive;
        QColor back = Qt::white, text = option.palette.color(QPalette::Active, QPalette::WindowText);
        // Selection comes before barring: a barred row that is selected gets the selection
        // colours, and only its second line still tells that it takes no copies.
        if (selected && focused) {
            back = kCopyHotLight;
            text = Qt::white;
        } else if (selected) {
            back = QColor(128, 128, 128);
            text = Qt::white;
        } else if (barred) {
            text = option.palette.color(QPalette::Disabled, QPalette::WindowText);
        }
        p->save();
        p->fillRect(option.rect, back);
        QFont big = option.font;
        big.setPointSizeF(big.pointSizeF() + 2);
        const QFontMetrics bigMetrics(big);
        const QRect inner = option.rect.adjusted(4, 1, -4, -1);
        QRect first(inner.left(), inner.top(), inner.width(), bigMetrics.height());
        p->setFont(big);
        p->setPen(text);
        p->drawText(first, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                    bigMetrics.elidedText(row.Text, Qt::ElideRight, first.width()));
        const QString second = barred ? QStringLiteral("(Cannot copy to this field)") : workshop::CopyDataValuesLine(row);
        if (!second.isEmpty()) {
            // A QRect's bottom is its last pixel, hence the + 1. In a row at 0 with 38 pixels,
            // inner runs from 1 to 36; a name 20 pixels high fills 1 to 20 and leaves 21 to 36, 16
            // pixels, for the second line.
            const QRect rest(inner.left(), first.bottom() + 1, inner.width(), inner.bottom() - first.bottom());
            p->setFont(option.font);
            p->setPen(selected ? QColor(Qt::white) : kCopyHotLight);
            p->drawText(rest, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                        QFontMetrics(option.font).elidedText(second, Qt::ElideRight, rest.width()));
        }
        p->restore();
    }

private:
    // A reference to the form's vector, not a copy: after a refill the delegate paints the new
    // rows without being told.
    const std::vector<workshop::TCopyDataRow>& fRows;
    bool fDestination;
};

QListWidget* rowList(QWidget* parent, const char* name)
{
    auto* l = new QListWidget(parent);
    l->setObjectName(QLatin1String(name));
    l->setUniformItemSizes(true);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->setMinimumWidth(220);
    return l;
}

} // namespace

TfrmWorkshopCopyData::TfrmWorkshopCopyData(QWidget* parent) : TBaseForm(parent)
{
    setObjectName(QStringLiteral("frmWorkshopCopyData"));
    setWindowTitle(QStringLiteral("Copy between fields"));
    setWindowFlag(Qt::Tool);
    setSizeGripEnabled(true);
    resize(720, 480);
    auto* root = new QVBoxLayout(this);
    lblHeader = new QLabel(QStringLiteral("Copy data between fields"), this);
    QFont f = lblHeader->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    lblHeader->setFont(f);
    root->addWidget(lblHeader);
    lblHint = new QLabel(kCopyHint, this);
    root->addWidget(lblHint);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    auto* fromPane = new QWidget(split);
    auto* fromCol = new QVBoxLayout(fromPane);
    fromCol->setContentsMargins(0, 0, 0, 0);
    fromCol->addWidget(new QLabel(QStringLiteral("From"), fromPane));
    lstFrom = rowList(fromPane, "lstFrom");
    fromCol->addWidget(lstFrom, 1);
    auto* rest = new QWidget(split);
    auto* restRow = new QHBoxLayout(rest);
    restRow->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QVBoxLayout();
    buttons->addStretch();
    btnCopy = new QPushButton(QStringLiteral("Copy"), rest);
    btnCopy->setObjectName(QStringLiteral("btnCopy"));
    btnCopyToAll = new QPushButton(QStringLiteral("Copy to All"), rest);
    btnCopyToAll->setObjectName(QStringLiteral("btnCopyToAll"));
    for (QPushButton* b : {btnCopy, btnCopyToAll}) {
        // Keeps Enter from starting a copy when one of these buttons has the focus; Close is the
        // default button.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    restRow->addLayout(buttons);
    auto* toCol = new QVBoxLayout();
    toCol->addWidget(new QLabel(QStringLiteral("To"), rest));
    lstTo = rowList(rest, "lstTo");
    toCol->addWidget(lstTo, 1);
    restRow->addLayout(toCol, 1);
    split->addWidget(fromPane);
    split->addWidget(rest);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    // The splitter after the "From" list shows as a dashed line.
    split->setStyleSheet(QStringLiteral("QSplitter::handle { border-left: 1px dashed gray; }"));
    root->addWidget(split, 1);

    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setStyleSheet(QStringLiteral("background: #FFFFE1; padding: 4px;"));
    lblMessage->hide();
    root->addWidget(lblMessage);
    auto* foot = new QHBoxLayout();
    lblFooter = new QLabel(kCopyHint, this);
    foot->addWidget(lblFooter, 1);
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);
    foot->addWidget(btnClose);
    root->addLayout(foot);

    // The delegates are bound to the member vectors themselves, so fillLists must assign to those
    // and never swap in other objects.
    lstFrom->setItemDelegate(new TCopyRowDelegate(lstFrom, fSources, false));
    lstTo->setItemDelegate(new TCopyRowDelegate(lstTo, fDestinations, true));
    // Both handlers stay quiet while fFilling is set; otherwise clearing and filling a list would
    // choose rows on its own.
    connect(lstFrom, &QListWidget::currentRowChanged, this, [this](int r) {
        if (!fFilling)
            ChooseFrom(r);
    });
    connect(lstTo, &QListWidget::currentRowChanged, this, [this](int r) {
        if (!fFilling)
            ChooseTo(r);
    });
    connect(btnCopy, &QPushButton::clicked, this, [this] { btnCopyClick(); });
    connect(btnCopyToAll, &QPushButton::clicked, this, [this] { btnCopyToAllClick(); });
    // The mrOk only ends the window. CloseQuery puts the final result in its place.
    connect(btnClose, &QPushButton::clicked, this, [this] { SetModalResult(plat::mrOk); });
    setTabOrder(lstFrom, btnCopy);
    setTabOrder(btnCopy, btnCopyToAll);
    setTabOrder(btnCopyToAll, lstTo);
    setTabOrder(lstTo, btnClose);
    updateButtons();
}

TfrmWorkshopCopyData::~TfrmWorkshopCopyData() = default;

bool TfrmWorkshopCopyData::Execute(QWidget* owner, TCounterSet* counterSet, int sourceIndex, int destinationIndex,
                                   TMoveCopyEvent moveCopy, TAfterCopyCounter afterCopy)
{
    TfrmWorkshopCopyData dialog(owner);
    // The counter set goes first because it fills the rows and resets both choices; a source or
    // destination chosen earlier would be lost.
    dialog.SetCounterSet(counterSet);
    dialog.OnMoveCopy = std::move(moveCopy);
    dialog.AfterCopyCounter = std::move(afterCopy);
    dialog.SetDataFromCounter(sourceIndex);
    dialog.SetDataToCounter(destinationIndex);
    const int r = dialog.ShowModal();
    return r == plat::mrOk || r == plat::mrYes || r == plat::mrAll || r == plat::mrYesToAll;
}

void TfrmWorkshopCopyData::SetCounterSet(TCounterSet* set)
{
    fCounterSet = set;
    fillLists();
}

void TfrmWorkshopCopyData::fillLists()
{
    // Set while the lists change, since each clear and each first item can move the current row
    // and call a handler when rows and items do not match yet.
    fFilling = true;
    fSources.clear();
    fDestinations.clear();
    if (fCounterSet) {
        // A null pointer tells the row builder that there are no copied entries to add.
        fSources = workshop::CopyDataSourceRows(*fCounterSet, TCopiedJob::Valid() ? &TCopiedJob::Instance() : nullptr);
        fDestinations = workshop::CopyDataDestinationRows(*fCounterSet);
    }
    lstFrom->clear();
    lstTo->clear();
    for (const workshop::TCopyDataRow& r : fSources)
        lstFrom->addItem(r.Text);
    for (const workshop::TCopyDataRow& r : fDestinations)
        lstTo->addItem(r.Text);
    lstFrom->setCurrentRow(-1);
    lstTo->setCurrentRow(-1);
    fFilling = false;
    // The old indexes belong to the former rows and have to go before updateButtons looks rows up
    // with them.
    fDataFrom = fDataTo = -1;
    lblMessage->clear();
    lblMessage->hide();
    updateButtons();
}

namespace {

// The row chosen in a list (-1 for none or one beyond it), shown without
// running the list's change handler again.
int showChosen(QListWidget* list, int row, size_t rows, bool& filling)
{
    // With 3 rows, row 2 is kept while 3 and -1 both give -1. from() and to() rely on this and
    // index the vectors with no further check against their size.
    const int chosen = row >= 0 && size_t(row) < rows ? row : -1;
    // After a click the list already stands on the row and is left alone; a choice made from code
    // moves it with the handler muted.
    if (list->currentRow() != chosen) {
        filling = true;
        list->setCurrentRow(chosen);
        filling = false;
    }
    return chosen;
}

} // namespace

void TfrmWorkshopCopyData::SetDataFromCounter(int counterIndex)
{
    // A counter's position in the set is not its row, as the rows are sorted and the sources may
    // include copied entries. Without a counter set nothing is chosen.
    ChooseFrom(fCounterSet ? workshop::CopyDataRowOfCounter(fSources, *fCounterSet, counterIndex) : -1);
}

void TfrmWorkshopCopyData::SetDataToCounter(int counterIndex)
{
    ChooseTo(fCounterSet ? workshop::CopyDataRowOfCounter(fDestinations, *fCounterSet, counterIndex) : -1);
}

void TfrmWorkshopCopyData::ChooseFrom(int row)
{
    fDataFrom = showChosen(lstFrom, row, fSources.size(), fFilling);
    updateButtons();
}

void TfrmWorkshopCopyData::ChooseTo(int row)
{
    fDataTo = showChosen(lstTo, row, fDestinations.size(), fFilling);
    updateButtons();
}

const workshop::TCopyDataRow* TfrmWorkshopCopyData::from() const
{
    // The pointer leads into the vector and holds only until the lists are filled again.
    return fDataFrom >= 0 ? &fSources[size_t(fDataFrom)] : nullptr;
}

const workshop::TCopyDataRow* TfrmWorkshopCopyData::to() const
{
    return fDataTo >= 0 ? &fDestinations[size_t(fDataTo)] : nullptr;
}

void TfrmWorkshopCopyData::updateButtons()
{
    // The same row of the two lists is the same counter: both are sorted alike.
    btnCopy->setEnabled(workshop::CanCopyData(from(), to(), fDataFrom, fDataTo));
    btnCopyToAll->setEnabled(workshop::CanCopyDataToAll(from()));
}

// Turns a row's counter into the position that OnMoveCopy expects, or -1 for a null counter or one
// not in the set.
int TfrmWorkshopCopyData::counterIndex(const TCounter* c) const
{
    if (!fCounterSet || !c)
        return -1;
    for (int i = 0; i < fCounterSet->NumOfCounters(); ++i)
        if (fCounterSet->getCounter(i) == c)
            return i;
    return -1;
}

QString TfrmWorkshopCopyData::Message() const { return lblMessage->text(); }

void TfrmWorkshopCopyData::copied(const QString& toText)
{
    // Counts copy operations, not fields: a Copy to All to five fields adds one.
    ++fCopies;
    // The values line is made while a row is painted, so a repaint is enough and the rows and the
    // choice stay as they are.
    lstFrom->viewport()->update();
    lstTo->viewport()->update();
    // Reads the source row without a null check; callers must get here with a source still chosen.
    lblMessage->setText(plat::Format(QStringLiteral("Data copied from %s to %s"), from()->Text, toText));
    lblMessage->show();
    updateButtons();
}

void TfrmWorkshopCopyData::btnCopyClick()
{
    const workshop::TCopyDataRow* src = from();
    const workshop::TCopyDataRow* dst = to();
    // The conditions are tested again because this method is public and can be called without the
    // button, whose enabled state otherwise guards it.
    if (!OnMoveCopy || !src || !dst || !dst->Counter || !workshop::CanCopyData(src, dst, fDataFrom, fDataTo))
        return;
    const QString question = workshop::CopyDataQuestion(workshop::CopyDataValueCount(*dst));
    // No is the default answer, so a hasty Enter overwrites nothing.
    if (ConfirmDialog(this, question, kCopyTitle, {mbYes, mbNo}, {}, mbNo) != plat::mrYes)
        return;
    TCounter* target = dst->Counter;
    bool done = false;
    // A source in the job goes through the caller's event by position. An entry of the copied job
    // has no counter in this set, so its data is written straight into the target. The rows are
    // used again afterwards for the message, so neither callback may refill the lists.
    if (src->Counter) {
        done = OnMoveCopy(this, counterIndex(src->Counter), {counterIndex(target)}, soCopy);
        if (done && AfterCopyCounter)
            AfterCopyCounter(this, target);
    } else if (src->Copied) {
        done = workshop::CopyFromCopiedData(*target, *src->Copied);
        if (done && AfterCopyCounter)
            AfterCopyCounter(this, target);
    }
    if (done)
        copied(dst->Text);
}

void TfrmWorkshopCopyData::btnCopyToAllClick()
{
    const workshop::TCopyDataRow* src = from();
    if (!OnMoveCopy || !src || !workshop::CanCopyDataToAll(src))
        return;
    const std::vector<TCounter*> targets = workshop::CopyToAllTargets(fDestinations, src->Counter);
    if (targets.empty())
        return;
    int64_t existing = 0;
    std::vector<int32_t> indexes;
    for (TCounter* c : targets) {
        // A temporary row with only its counter set is enough for counting. Targets holding 10, 0
        // and 5 values lead to a single question about 15.
        workshop::TCopyDataRow r;
        r.Counter = c;
        existing += workshop::CopyDataValueCount(r);
        indexes.push_back(counterIndex(c));
    }
    if (ConfirmDialog(this, workshop::CopyDataQuestion(existing), kCopyTitle, {mbYes, mbNo}, {}, mbNo) != plat::mrYes)
        return;
    // All targets go in one call, so the whole set succeeds or fails as one result. With three
    // targets the message names "3 Fields" as the destination.
    if (OnMoveCopy(this, counterIndex(src->Counter), indexes, soCopy))
        copied(plat::Format(QStringLiteral("%d %s"), int(targets.size()), QStringLiteral("Fields")));
}

// Closing is never refused; this hook is used only to settle the result that Execute turns into
// true or false.
bool TfrmWorkshopCopyData::CloseQuery()
{
    // However the window closes, its result says whether anything was copied.
    OverrideModalResult(fCopies > 0 ? plat::mrOk : plat::mrCancel);
    return true;
}
