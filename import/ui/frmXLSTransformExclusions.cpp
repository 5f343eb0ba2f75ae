/*
 * Lets the user limit which sample entries a line's transforms apply to, by unticking entries and
 * by setting a start and end row. The dialog keeps its own copy of the entries but edits the
 * caller's transform list directly. The delegate reads that list each time it paints, so no tick
 * or range state is stored in the model. Edits made here end in Changed, which brings the view and
 * the info line back in step with the list. Exclusions are keyed by text, the range by row index.
 */
#include "import/ui/frmXLSTransformExclusions.h"

#include "import/VirtualListModel.h"
#include "import/classCellTransforms.h"

#include "foundation/classGraphicUtils.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

// A named class rather than an alias, so that the header can forward-declare it without including
// the model's header.
class TExclusionModel : public TVirtualListModel {
public:
    using TVirtualListModel::TVirtualListModel;
};

namespace {
// Shared by painting and by the click test in eventFilter, so the area that reacts matches the box
// that is drawn.
int CheckWidth()
{
    return QApplication::style()->pixelMetric(QStyle::PM_IndicatorWidth);
}
} // namespace

class TExclusionDelegate : public QStyledItemDelegate {
public:
    TExclusionDelegate(const TfrmXLSTransformExclusions* dlg, QObject* parent) : QStyledItemDelegate(parent), m_dlg(dlg) {}
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& index) const override
    {
        const int row = index.row();
        const TOutputTransformList* t = m_dlg->fTransforms;
        const QString text = m_dlg->RowText(row);
        const bool selected = o.state & QStyle::State_Selected;
        // The bounds test keeps RowText's out-of-bounds message from being looked up as if it were
        // an entry.
        const bool excluded = row < m_dlg->fOutput.size() && t->Excluded(text);
        // The range goes by row, unlike the exclusion above: two rows with equal text share their
        // tick but can differ here.
        const bool inRange = t->IndexInRange(row);
        QColor bg = o.palette.base().color(), fg = o.palette.text().color();
        // Selection wins over the range tint. The tint is a fixed colour that ignores the palette,
        // so its text colour is chosen by brightness; a dark theme's light text would be hard to
        // read on it.
        if (selected) {
            bg = o.palette.highlight().color();
            fg = o.palette.highlightedText().color();
        } else if (!excluded && inRange) {
            bg = QColor(0xFF, 0xEB, 0xCD);
            fg = TGraphicUtils::isColorDark(plat::RGB(0xFF, 0xEB, 0xCD)) ? Qt::white : Qt::black;
        }
        p->fillRect(o.rect, bg);
        QStyleOptionViewItem check(o);
        // A copy of the option is narrowed to the box at the left edge, so the row's own rectangle
        // stays intact for the text and the marker.
        check.rect = QRect(o.rect.left(), o.rect.top(), CheckWidth(), o.rect.height());
        // The tick means "transformed", the reverse of the excluded flag. Replacing the state also
        // drops the row's selected and hover flags from the indicator.
        check.state = QStyle::State_Enabled | (excluded ? QStyle::State_Off : QStyle::State_On);
        QApplication::style()->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, p);
        QFont f = o.font;
        f.setBold(true);
        p->setFont(f);
        p->setPen(fg);
        p->drawText(o.rect.adjusted(CheckWidth() + 8, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
        const bool isStart = row == t->StartOutputIndex(), isEnd = row == t->EndOutputIndex();
        if (isStart || isEnd) {
            const int s = o.rect.height();
            // A square as high as the row, flush right. QRect::right() is the last pixel inside,
            // hence the + 1: with right 379 and height 20 it starts at 360, and the inset leaves
            // 16 by 16.
            const QRectF sq = QRectF(o.rect.right() - s + 1, o.rect.top(), s, s).adjusted(2, 2, -2, -2);
            QPainterPath tri;
            // The start marker points down and the end marker points up, so both point into the
            // range between them.
            if (isStart) {
                tri.moveTo(sq.topLeft());
                tri.lineTo(sq.topRight());
                tri.lineTo(sq.center().x(), sq.bottom());
            } else {
                tri.moveTo(sq.bottomLeft());
                tri.lineTo(sq.bottomRight());
                tri.lineTo(sq.center().x(), sq.top());
            }
            tri.closeSubpath();
            p->fillPath(tri, QColor(0x5C, 0x71, 0x1A));
        }
    }
    QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const override
    {
        // Only the height has a minimum, 20 pixels; a width of 0 leaves the default width alone.
        return QStyledItemDelegate::sizeHint(o, i).expandedTo(QSize(0, 20));
    }

private:
    const TfrmXLSTransformExclusions* m_dlg;
};

TfrmXLSTransformExclusions::TfrmXLSTransformExclusions(QWidget* AOwner, const QStringList& aOutput,
                                                       TOutputTransformList* aTransforms, int aLineNumber)
    : TfrmXLSBaseDialog(AOwner), fOutput(aOutput), fTransforms(aTransforms), fLineNumber(aLineNumber)
{
    // fTransforms is kept as a plain pointer, so the list must outlive the dialog.
    setObjectName(QStringLiteral("frmXLSTransformExclusions"));
    setWindowTitle(QStringLiteral("Transformation Exclusions"));
    auto* root = NewRootLayout();
    auto* header = new QVBoxLayout(pnlHeader);
    lblHeader = NewHeaderLabel(QStringLiteral("Set Exclusions, Start and End Indexes"), 4);
    lblSubHeader = new QLabel(
        QStringLiteral("Untick items to exclude them from transformation.  Set the start and end points to limit the "
                       "range of  items to transform.  Only highlighted items will be transformed."),
        pnlHeader);
    lblSubHeader->setWordWrap(true);
    header->addWidget(lblHeader);
    header->addWidget(lblSubHeader);
    auto* body = new QHBoxLayout;
    body->setContentsMargins(12, 8, 12, 8);
    auto* left = new QVBoxLayout;
    fModel = new TExclusionModel(this);
    fModel->Text = [this](int row) { return RowText(row); };
    lstEntries = new QListView;
    lstEntries->setModel(fModel);
    lstEntries->setUniformItemSizes(true);
    lstEntries->setItemDelegate(new TExclusionDelegate(this, lstEntries));
    lstEntries->setFixedSize(380, 260);
    // Mouse events of a scroll area arrive at its viewport, so a filter on the view itself would
    // miss the clicks.
    lstEntries->viewport()->installEventFilter(this);
    left->addWidget(lstEntries);
    lblInfo = new QLabel;
    left->addWidget(lblInfo);
    body->addLayout(left);
    auto* buttons = new QVBoxLayout;
    btnSetStart = new plat::Button(QStringLiteral("Set Start"));
    btnSetEnd = new plat::Button(QStringLiteral("Set End"));
    btnClearRange = new plat::Button(QStringLiteral("Clear Range"));
    btnClearExclusions = new plat::Button(QStringLiteral("Clear Exclusions"));
    for (plat::Button* b : {btnSetStart, btnSetEnd, btnClearRange, btnClearExclusions}) {
        b->setFixedSize(120, 26);
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    body->addLayout(buttons);
    root->addLayout(body);
    btnOK = NewDialogButton(QStringLiteral("OK"), plat::mrOk);
    btnCancel = NewDialogButton(QStringLiteral("Cancel"), plat::mrCancel);
    AddButtonRow(root, {btnOK, btnCancel});
    btnSetStart->OnClick = [this] { SetStart(); };
    btnSetEnd->OnClick = [this] { SetEnd(); };
    btnClearRange->OnClick = [this] { ClearRange(); };
    btnClearExclusions->OnClick = [this] { ClearExclusions(); };
    // Rows are announced only after the Text callback and the delegate are in place.
    fModel->SetCount(int(fOutput.size()));
    lblInfo->setText(InfoText());
}

void TfrmXLSTransformExclusions::SetHeaderColor(TColor aColor)
{
    TfrmXLSBaseDialog::SetHeaderColor(aColor);
    SetLabelColor(lblHeader, fHeaderTextColor);
    SetLabelColor(lblSubHeader, fHeaderTextColor);
}

QString TfrmXLSTransformExclusions::RowText(int aRow) const
{
    // A bad row gives a message instead of an exception, so a stray request from the view stays
    // harmless to painting.
    if (aRow < 0 || aRow >= fOutput.size())
        return QStringLiteral("List index out of bounds (%1)").arg(aRow);
    return fOutput.at(aRow);
}

QString TfrmXLSTransformExclusions::InfoText() const
{
    return QStringLiteral("Start Index = %1, End index = %2")
        .arg(fTransforms->StartOutputIndex())
        .arg(fTransforms->EndOutputIndex());
}

int TfrmXLSTransformExclusions::SelectedIndex() const
{
    // Returns -1 without a current row, which SetStart and SetEnd rely on to refuse.
    const QModelIndex i = lstEntries->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void TfrmXLSTransformExclusions::SetSelectedIndex(int v)
{
    lstEntries->setCurrentIndex(fModel->index(v));
}

void TfrmXLSTransformExclusions::Changed()
{
    fModel->Refresh();
    lstEntries->viewport()->update();
    lblInfo->setText(InfoText());
}

void TfrmXLSTransformExclusions::SetStart()
{
    const int sel = SelectedIndex();
    if (sel < 0)
        return;
    // A negative end means no end is set. Otherwise the start must lie strictly before it: with
    // the end at 5, row 4 is accepted and row 5 is refused.
    if (fTransforms->EndOutputIndex() >= 0 && sel >= fTransforms->EndOutputIndex())
        return;
    fTransforms->SetStartOutputIndex(sel);
    Changed();
}

void TfrmXLSTransformExclusions::SetEnd()
{
    const int sel = SelectedIndex();
    // The end must lie strictly after the start: with the start at 3, row 4 is the first one
    // accepted. A missing selection, -1, is refused here too as long as the start is -1 or more.
    if (sel <= fTransforms->StartOutputIndex() || sel >= fOutput.size())
        return;
    fTransforms->SetEndOutputIndex(sel);
    Changed();
}

void TfrmXLSTransformExclusions::ClearRange()
{
    fTransforms->ClearRange();
    Changed();
}

void TfrmXLSTransformExclusions::ClearExclusions()
{
    fTransforms->ClearExclusions();
    Changed();
}

void TfrmXLSTransformExclusions::ToggleExclusion(int aRow)
{
    if (aRow < 0 || aRow >= fOutput.size())
        return;
    // The exclusion is stored by text, so toggling one row toggles each row with the same text.
    const QString& s = fOutput.at(aRow);
    fTransforms->SetExcluded(s, !fTransforms->Excluded(s));
    Changed();
}

bool TfrmXLSTransformExclusions::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lstEntries->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(event);
        const QPoint pos = me->position().toPoint();
        const QModelIndex i = lstEntries->indexAt(pos);
        // Subtracting the item's left edge keeps the test right when the list is scrolled
        // sideways. With a box 13 pixels wide, offset 12 toggles and offset 13 does not.
        if (me->button() == Qt::LeftButton && i.isValid() && pos.x() - lstEntries->visualRect(i).left() < CheckWidth())
            ToggleExclusion(i.row());
    }
    // The event is passed on even after a toggle, so the click still gets its normal handling.
    return TfrmXLSBaseDialog::eventFilter(watched, event);
}
