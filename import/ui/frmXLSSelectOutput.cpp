/*
 * Lets the user pair two lines and start a transfer between them. Each output stream is one row in
 * both lists, and the row texts are computed from the streams while painting. The two chosen
 * indices are the central state: a click goes through SetFromIndex or SetToIndex to ShowChoice,
 * which updates list and colour box and ends in EvaluateStatus, where buttons and message are
 * decided. A button press runs MoveCopy, which checks again before calling OnMoveCopy. The buttons
 * stay disabled as long as that callback is not set.
 */
#include "import/ui/frmXLSSelectOutput.h"

#include "import/classCellTransforms.h"

#include "foundation/ui/Confirm.h"
#include "foundation/classGraphicUtils.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

const QString kPrompt = QStringLiteral("Select a source & destination and press Move or Copy");

QString LineName(int i)
{
    return QStringLiteral("Line %1").arg(i + 1);
}

// The mapping panel's colour with the line colour inset (a valid line only).
class TColourBox : public QWidget {
public:
    explicit TColourBox(QWidget* parent) : QWidget(parent) { setFixedSize(28, 28); }
    // -1 stands for no line, and the box then shows just the panel colour.
    int Line = -1;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        // The inset leaves a 2 pixel rim, so the 28 pixel box holds a 24 pixel square of line
        // colour.
        if (Line >= 0)
            p.fillRect(rect().adjusted(2, 2, -2, -2), plat::ToQColor(TGraphicUtils::getLineColour(Line)));
    }
};

class TArrow : public QWidget {
public:
    explicit TArrow(QWidget* parent) : QWidget(parent) { setFixedSize(40, 28); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(palette().windowText().color(), 2));
        // At 40 by 28 pixels the shaft runs from (4,14) to (34,14), and the two head strokes reach
        // that tip from (28,8) and (28,20).
        const int y = height() / 2;
        p.drawLine(4, y, width() - 6, y);
        p.drawLine(width() - 12, y - 6, width() - 6, y);
        p.drawLine(width() - 12, y + 6, width() - 6, y);
    }
};

} // namespace

// Stands outside the unnamed namespace because the dialog's header names it as a friend, which it
// needs for the private LineCount and RowText. Inside the namespace it would be a different class
// without that access.
class TLineRowDelegate : public QStyledItemDelegate {
public:
    TLineRowDelegate(const TfrmXLSSelectOutput* dlg, bool greyEmpty, QObject* parent)
        : QStyledItemDelegate(parent), m_dlg(dlg), m_greyEmpty(greyEmpty)
    {
    }
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& index) const override
    {
        const int i = index.row();
        const bool selected = o.state & QStyle::State_Selected;
        p->fillRect(o.rect, selected ? o.palette.highlight() : o.palette.base());
        const int h = o.rect.height();
        // For a row 22 pixels high this is an 18 pixel square, 2 pixels from the edges; the text
        // follows 3 pixels after its right side.
        const QRect square(o.rect.left() + 2, o.rect.top() + 2, h - 4, h - 4);
        p->fillRect(square, plat::ToQColor(TGraphicUtils::getLineColour(i)));
        QColor text = selected ? o.palette.highlightedText().color() : o.palette.text().color();
        // Used for the source list only, since an empty line can be a destination but not a
        // source. A selected row keeps the highlight text colour so that it stays readable.
        if (m_greyEmpty && !selected && m_dlg->LineCount(i) == 0)
            text = o.palette.color(QPalette::Disabled, QPalette::Text);
        p->setPen(text);
        p->drawText(QRect(square.right() + 3, o.rect.top(), o.rect.width(), h), Qt::AlignLeft | Qt::AlignVCenter,
                    m_dlg->RowText(i));
    }
    QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const override
    {
        // The items hold empty strings, so a minimum height of 22 is enforced here; the width is
        // left to the base class.
        return QStyledItemDelegate::sizeHint(o, i).expandedTo(QSize(0, 22));
    }

private:
    const TfrmXLSSelectOutput* m_dlg;
    bool m_greyEmpty;
};

// The vector is copied but the streams are not, so they must outlive the dialog.
TfrmXLSSelectOutput::TfrmXLSSelectOutput(QWidget* AOwner, const std::vector<TStringObjectList*>& aOutputStreams)
    : TfrmXLSBaseDialog(AOwner)
{
    setObjectName(QStringLiteral("frmXLSSelectOutput"));
    auto* root = NewRootLayout();
    auto* header = new QVBoxLayout(pnlHeader);
    lblHeader = NewHeaderLabel(QStringLiteral("Copy or Move Selections between Lines"), 4);
    lblSubHeader = new QLabel(kPrompt, pnlHeader);
    header->addWidget(lblHeader);
    header->addWidget(lblSubHeader);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(12, 8, 12, 8);
    auto* fromCol = new QVBoxLayout;
    fromCol->addWidget(new QLabel(QStringLiteral("From")));
    lstFrom = new QListWidget;
    // The view does not take ownership of its delegate; making the list its parent gets it
    // deleted.
    lstFrom->setItemDelegate(new TLineRowDelegate(this, true, lstFrom));
    fromCol->addWidget(lstFrom);
    auto* toCol = new QVBoxLayout;
    toCol->addWidget(new QLabel(QStringLiteral("To")));
    lstTo = new QListWidget;
    lstTo->setItemDelegate(new TLineRowDelegate(this, false, lstTo));
    toCol->addWidget(lstTo);
    for (QListWidget* l : {lstFrom, lstTo})
        l->setFixedSize(200, 200);
    auto* mid = new QVBoxLayout;
    auto* mapping = new QHBoxLayout;
    shpFrom = new TColourBox(this);
    imgArrow = new TArrow(this);
    shpTo = new TColourBox(this);
    mapping->addWidget(shpFrom);
    mapping->addWidget(imgArrow);
    mapping->addWidget(shpTo);
    // Installed once all three pointers are set, because eventFilter compares the watched object
    // with them.
    for (QWidget* w : {shpFrom, imgArrow, shpTo})
        w->installEventFilter(this);
    btnMove = new plat::Button(QStringLiteral("Move"));
    btnCopy = new plat::Button(QStringLiteral("Copy"));
    for (plat::Button* b : {btnMove, btnCopy}) {
        b->setFixedSize(96, 28);
        // Keeps Qt from making either one the dialog's automatic default button, where pressing
        // Enter could start a transfer.
        b->setAutoDefault(false);
    }
    mid->addStretch();
    mid->addLayout(mapping);
    mid->addWidget(btnMove, 0, Qt::AlignHCenter);
    mid->addWidget(btnCopy, 0, Qt::AlignHCenter);
    mid->addStretch();
    body->addLayout(fromCol);
    body->addLayout(mid);
    body->addLayout(toCol);
    root->addLayout(body);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(12, 0, 12, 0);
    imgWarning = new QLabel;
    imgWarning->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(20, 20));
    lblMessage = new QLabel(kPrompt);
    btnClose = NewDialogButton(QStringLiteral("Close"), plat::mrOk);
    footer->addWidget(imgWarning);
    footer->addWidget(lblMessage, 1);
    footer->addWidget(btnClose);
    root->addLayout(footer);

    fToIndex = -1;
    fFromIndex = -1;
    fOutputStreams = aOutputStreams;
    fAllowNew = false;
    // Row i stands for stream i, so a null stream gets a row as well and counts as empty.
    for (size_t i = 0; i < fOutputStreams.size(); ++i) {
        lstFrom->addItem(QString());
        lstTo->addItem(QString());
    }
    connect(lstFrom, &QListWidget::itemClicked, this, [this] {
        imgWarning->hide();
        SetFromIndex(lstFrom->currentRow());
    });
    connect(lstTo, &QListWidget::itemClicked, this, [this] {
        imgWarning->hide();
        SetToIndex(lstTo->currentRow());
    });
    // Qt's event loop carries no exceptions: the error shows here.
    auto guarded = [this](TStreamOperation op) {
        try {
            MoveCopy(op);
        } catch (const plat::Exception& e) {
            ShowInfo(e.Message(), QStringLiteral("Error"), ApplicationTitle());
        }
    };
    btnMove->OnClick = [guarded] { guarded(soMove); };
    btnCopy->OnClick = [guarded] { guarded(soCopy); };
    // No line is chosen and OnMoveCopy is not set yet, so both buttons start disabled and the
    // message asks for a destination.
    EvaluateStatus();
}

void TfrmXLSSelectOutput::SetHeaderColor(TColor aColor)
{
    TfrmXLSBaseDialog::SetHeaderColor(aColor);
    SetLabelColor(lblHeader, fHeaderTextColor);
    SetLabelColor(lblSubHeader, fHeaderTextColor);
}

// An index out of range and a null stream both count as 0 items, so callers need no check of their
// own.
int TfrmXLSSelectOutput::LineCount(int i) const
{
    return ValidLine(i) && fOutputStreams[size_t(i)] ? fOutputStreams[size_t(i)]->Count() : 0;
}

QString TfrmXLSSelectOutput::RowText(int i) const
{
    return ValidLine(i) ? QStringLiteral("%1 (%2 items)").arg(LineName(i)).arg(LineCount(i)) : QString();
}

// Preselects the source line only; the destination is left as it was.
void TfrmXLSSelectOutput::SetCurrentIndex(int v)
{
    fCurrentIndex = v;
    fCurrentStream = ValidLine(v) ? fOutputStreams[size_t(v)] : nullptr;
    SetFromIndex(v);
}

void TfrmXLSSelectOutput::SetFromIndex(int v)
{
    fFromIndex = v;
    ShowChoice(lstFrom, shpFrom, v);
}

void TfrmXLSSelectOutput::SetToIndex(int v)
{
    fToIndex = v;
    ShowChoice(lstTo, shpTo, v);
}

// Accepts any v. With -1 the list loses its selection; at or beyond the row count the list stays
// as it is, but the box turns blank. The blocker keeps the list's own signals silent while code
// changes the row.
void TfrmXLSSelectOutput::ShowChoice(QListWidget* aList, QWidget* aBox, int v)
{
    const QSignalBlocker b(aList);
    if (v >= -1 && v < aList->count()) {
        aList->setCurrentRow(v);
        if (v < 0)
            aList->clearSelection();
    }
    // Valid because the constructor creates both boxes as TColourBox.
    static_cast<TColourBox*>(aBox)->Line = ValidLine(v) ? v : -1;
    aBox->update();
    EvaluateStatus();
}

// An empty text means there is nothing to complain about: the prompt returns and the icon goes.
void TfrmXLSSelectOutput::ShowMessage(const QString& aText)
{
    if (aText.isEmpty()) {
        lblMessage->setText(kPrompt);
        imgWarning->hide();
    } else {
        lblMessage->setText(aText);
        imgWarning->show();
    }
}

QString TfrmXLSSelectOutput::Message() const
{
    return lblMessage->text();
}

bool TfrmXLSSelectOutput::WarningShown() const
{
    // isVisible() would be false for as long as the dialog itself is not shown; isHidden() tells
    // whether the icon was hidden explicitly.
    return !imgWarning->isHidden();
}

void TfrmXLSSelectOutput::EvaluateStatus()
{
    const bool callback = bool(OnMoveCopy);
    if (!ValidLine(fFromIndex) || !ValidLine(fToIndex)) {
        QString msg;
        // The destination is asked for first, so with neither line chosen the user is told to pick
        // a destination.
        if (fToIndex < 0)
            msg = QStringLiteral("Please select a destination Line");
        else if (fFromIndex < 0)
            msg = QStringLiteral("Please select a source Line");
        btnMove->setEnabled(false);
        btnCopy->setEnabled(false);
        ShowMessage(msg);
        return;
    }
    TStringObjectList* S = fOutputStreams[size_t(fFromIndex)];
    TStringObjectList* D = fOutputStreams[size_t(fToIndex)];
    // Streams are compared by pointer, so two rows that share one stream count as the same line.
    // An empty source is reported before that: choosing the same empty line twice gives "Source
    // Line is empty".
    const bool ok = S && S->Count() > 0 && S != D;
    btnMove->setEnabled(ok && callback);
    btnCopy->setEnabled(ok && callback);
    QString msg;
    if (!S || S->Count() == 0)
        msg = QStringLiteral("Source Line is empty");
    else if (S == D)
        msg = QStringLiteral("Please select different Lines for source and destination");
    ShowMessage(msg);
}

void TfrmXLSSelectOutput::showEvent(QShowEvent* e)
{
    TfrmXLSBaseDialog::showEvent(e);
    // OnMoveCopy is a plain member, and assigning it updates nothing. Checking again on show lets
    // the buttons reflect a callback set after construction.
    EvaluateStatus();
}

// Repeats the checks of EvaluateStatus because it can also be called directly. A refused choice
// throws, while answering No to the overwrite question just returns with nothing changed.
void TfrmXLSSelectOutput::MoveCopy(TStreamOperation aOperation)
{
    imgWarning->hide();
    if (!ValidLine(fFromIndex))
        throw plat::Exception(QStringLiteral("Please select a source Line"));
    if (!ValidLine(fToIndex))
        throw plat::Exception(QStringLiteral("Please select a destination Line"));
    if (fFromIndex == fToIndex || fOutputStreams[size_t(fFromIndex)] == fOutputStreams[size_t(fToIndex)])
        throw plat::Exception(QStringLiteral("Please select different Lines for the source and destination"));
    if (LineCount(fFromIndex) == 0)
        throw plat::Exception(QStringLiteral("There are no items in %1").arg(LineName(fFromIndex)));
    const int existing = LineCount(fToIndex);
    if (existing > 0
        && !ConfirmYesNo(QStringLiteral("The target line already has %1 items. Overwrite this data?").arg(existing),
                         QStringLiteral("Copy or Move between lines"), ApplicationTitle()))
        return;
    // The callback gets the destination as a list with one entry. Only when it returns true are
    // the lists repainted, which has to be requested on the viewports since the items themselves
    // did not change. EvaluateStatus then disables the buttons if the source is now empty.
    if (OnMoveCopy && OnMoveCopy(nullptr, fFromIndex, {fToIndex}, aOperation)) {
        lstFrom->viewport()->update();
        lstTo->viewport()->update();
        EvaluateStatus();
    }
}

// Answers a click on the colour boxes or the arrow, which look like controls but do nothing, with
// a hint and consumes it.
bool TfrmXLSSelectOutput::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == shpFrom || watched == shpTo || watched == imgArrow) && event->type() == QEvent::MouseButtonRelease) {
        ShowInfoOK(QStringLiteral("Please press either the \"Move\" or \"Copy\" button"));
        return true;
    }
    return TfrmXLSBaseDialog::eventFilter(watched, event);
}

void SelectOutputDialog(QWidget* AOwner, const std::vector<TStringObjectList*>& aOutputStreams, int aCurrentIndex,
                        TMoveCopyEvent aOnMoveCopy)
{
    TfrmXLSSelectOutput dlg(AOwner, aOutputStreams);
    // Set before SetCurrentIndex, whose status check already looks at the callback.
    dlg.OnMoveCopy = std::move(aOnMoveCopy);
    dlg.SetHeaderColor(plat::RGB(255, 255, 255));
    dlg.SetCurrentIndex(aCurrentIndex);
    // Blocks until the dialog is closed. Its result is ignored because each transfer has already
    // gone through the callback by then.
    dlg.ShowModal();
}
