/*
 * Lets the user pick the data field that data is copied or moved into, and asks before one that
 * holds values is overwritten. The caller sets the mode and fills the list; each item carries its
 * counter as a raw pointer, and the combo's index-changed signal keeps the selected counter in
 * step with the user's choice. The combo paints its popup rows and its closed face through one
 * callback, so both look the same. The counters are read again at every paint and on closing, so
 * they must outlive their place in the list.
 */
#include "editing/FormSELECT.h"

#include "document/CNTSet.h"
#include "editing/EditingControls.h"
#include "foundation/ui/Confirm.h"
#include "foundation/classGraphicUtils.h"
#include "platform/gdi/Canvas.h"
#include "platform/gdi/Font.h"
#include "foundation/ui/DialogButtons.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <QVBoxLayout>

namespace {

const char* const kDataField = "Data field";

// Routes the painting of popup rows to the combo's OnDrawItem. The combo is also the Qt parent, so
// it deletes the delegate and m_combo stays valid for the delegate's life.
class ComboItemDelegate : public QStyledItemDelegate {
public:
    explicit ComboItemDelegate(TOwnerDrawCombo* combo) : QStyledItemDelegate(combo), m_combo(combo) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (m_combo->OnDrawItem)
            m_combo->OnDrawItem(*p, index.row(), option.rect, option.state & QStyle::State_Selected);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), m_combo->ItemHeight};
    }

private:
    TOwnerDrawCombo* m_combo;
};

// When CounterCount64 gives no count, the largest int64_t stands in for it, so CloseQuery treats
// the counter as filled and still asks.
int64_t valueCount(const TCounter& c)
{
    int64_t n = 0;
    return c.CounterCount64(n) ? n : INT64_MAX;
}

} // namespace

TOwnerDrawCombo::TOwnerDrawCombo(QWidget* parent) : QComboBox(parent)
{
    setItemDelegate(new ComboItemDelegate(this));
}

void TOwnerDrawCombo::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    // Text and icon are emptied so that the style draws only the frame and arrow; the callback
    // paints the content over them.
    opt.currentText.clear();
    opt.currentIcon = QIcon();
    p.drawComplexControl(QStyle::CC_ComboBox, opt);
    if (currentIndex() >= 0 && OnDrawItem) {
        // The callback gets only the edit field part, which keeps it off the arrow. Focus counts
        // as selected here, so the closed face is highlighted while it has the keyboard.
        const QRect r = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
        OnDrawItem(p, currentIndex(), r, hasFocus());
    }
}

TFormSELECT::TFormSELECT(QWidget* AOwner) : TBaseForm(AOwner)
{
    setObjectName(QStringLiteral("FormSELECT"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(ApplicationTitle());
    SaveInDesktop = false;

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 8);
    pnlHeader = NewHeaderBand(this, QString(), 13, lblHeader);
    root->addWidget(pnlHeader);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 8, 12, 4);
    LabelSELECT = new QLabel(this);
    body->addWidget(LabelSELECT);
    cmbCounterNames = new TOwnerDrawCombo(this);
    cmbCounterNames->setObjectName(QStringLiteral("cmbCounterNames"));
    cmbCounterNames->setMinimumWidth(360);
    cmbCounterNames->setMinimumHeight(26);
    cmbCounterNames->OnDrawItem = [this](QPainter& p, int index, const QRect& r, bool selected) {
        drawItem(p, index, r, selected);
    };
    LabelSELECT->setBuddy(cmbCounterNames);
    body->addWidget(cmbCounterNames);
    root->addLayout(body);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 4, 12, 0);
    buttons->addStretch();
    NewOkCancelButtons(this, btnOK, btnCancel, {.okCaption = QStringLiteral("&OK"), .okName = nullptr, .cancelName = nullptr});
    btnOK->setFixedSize(96, 30);
    btnCancel->setFixedSize(96, 30);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    root->addLayout(buttons);

    connect(cmbCounterNames, &QComboBox::currentIndexChanged, this,
            [this](int index) { fSelectedCounter = counterAt(index); });
    SetMode(false);
    // There is nothing to choose until SetCounterNames has filled the list.
    btnOK->setEnabled(false);
}

void TFormSELECT::SetMode(bool aIsMove)
{
    fIsMove = aIsMove;
    lblHeader->setText(aIsMove ? QStringLiteral("Move Data Between Fields") : QStringLiteral("Copy Data Between Fields"));
    LabelSELECT->setText(QStringLiteral("Select %1 to %2 to:")
                             .arg(QString::fromLatin1(kDataField).toLower(),
                                  aIsMove ? QStringLiteral("move") : QStringLiteral("copy")));
}

void TFormSELECT::SetLabel(const QString& aCaption)
{
    // SetMode writes the same label, so a custom caption has to be set after it.
    LabelSELECT->setText(aCaption);
}

TCounter* TFormSELECT::counterAt(int index) const
{
    // The index is -1 when the combo has no current item.
    if (index < 0 || index >= cmbCounterNames->count())
        return nullptr;
    return static_cast<TCounter*>(cmbCounterNames->itemData(index).value<void*>());
}

void TFormSELECT::SetCounterNames(const QString& aCurrentCounterName, const QStringList& allCounterNames,
                                  const std::vector<TCounter*>& counters)
{
    // Clearing, adding and sorting can all change the current index. The signal stays blocked
    // throughout, so the selected counter is set by hand below.
    QSignalBlocker block(cmbCounterNames);
    cmbCounterNames->clear();
    fSelectedCounter = nullptr;
    cmbCounterNames->setMaxVisibleItems(std::max<int>(1, int(allCounterNames.size())));
    for (int i = 0; i < allCounterNames.size(); ++i) {
        if (allCounterNames[i].compare(aCurrentCounterName, Qt::CaseInsensitive) == 0)
            continue;
        // A name beyond the end of counters is still listed, with a null counter; it is then drawn
        // with its plain text and no detail.
        TCounter* c = size_t(i) < counters.size() ? counters[size_t(i)] : nullptr;
        // The pointer is stored as void* because counterAt reads it back as that type. It travels
        // with its item, so sorting does not part a name from its counter.
        cmbCounterNames->addItem(allCounterNames[i], QVariant::fromValue(static_cast<void*>(c)));
    }
    // The list is sorted, as the names are shown.
    cmbCounterNames->model()->sort(0);
    if (cmbCounterNames->count() > 0) {
        cmbCounterNames->setCurrentIndex(0);
        fSelectedCounter = counterAt(0);
    }
    btnOK->setEnabled(cmbCounterNames->count() > 0);
}

QString TFormSELECT::SelectedName() const
{
    return fSelectedCounter ? fSelectedCounter->UserName() : QString();
}

QString TFormSELECT::ItemCaption(const TCounter& counter)
{
    QString s = counter.UserName();
    s.replace(QRegularExpression(QStringLiteral("row"), QRegularExpression::CaseInsensitiveOption),
              QString::fromLatin1(kDataField));
    return s;
}

QString TFormSELECT::ItemDetail(const TCounter& counter)
{
    QString values;
    for (int i = 0; i < 3; ++i)
        values += counter.GetString(i) + QLatin1Char(',');
    // Values 1, 2 and 3 of 50 labels give "(50 labels - 1,2,3,…)". The values go in last, so a
    // percent sign in the data is not taken for a place marker.
    return QStringLiteral("(%1 labels - %2\u2026)").arg(valueCount(counter)).arg(values);
}

void TFormSELECT::drawItem(QPainter& p, int index, const QRect& rect, bool selected)
{
    TCounter* c = counterAt(index);
    plat::Canvas canvas(&p);
    TComboItemStyle style;
    style.Color = selected ? plat::clHighlight : plat::clWindow;
    style.Font = plat::FromQFont(cmbCounterNames->font(), 96);
    style.Font.FontColor = selected ? plat::clHighlightText : plat::clWindowText;
    style.Enabled = cmbCounterNames->isEnabled();
    const QString caption = c ? ItemCaption(*c) : cmbCounterNames->itemText(index);
    TGraphicUtils::DrawComboItem(canvas, style, index, plat::Rect::FromQRect(rect), caption,
                                 c ? ItemDetail(*c) : QString());
}

bool TFormSELECT::CloseQuery()
{
    // Only OK with a counter chosen can overwrite data; any other way of closing passes without a
    // question.
    if (GetModalResult() != plat::mrOk || !fSelectedCounter)
        return true;
    const int64_t n = valueCount(*fSelectedCounter);
    if (n < 1)
        return true;
    // Answering no returns false, which refuses the close, so another field can be chosen.
    return ConfirmYesNo(QStringLiteral("This will OVERWRITE %1 labels in %2. Continue?").arg(n).arg(SelectedName()),
                        lblHeader->text(), ApplicationTitle());
}
