/*
 * Draws a combo box's values in other words while the stored items stay as they are. The delegate
 * changes the text in the drop-down and paintEvent changes it in the closed box; both ask the same
 * DisplayText function, which showAs installs. The remaining functions make such text functions or
 * build named widgets.
 */
#include "panels/PanelCombos.h"

#include <QStyledItemDelegate>
#include <QStylePainter>

namespace panelcombos {

namespace {

class TDisplayDelegate : public QStyledItemDelegate {
public:
    explicit TDisplayDelegate(TDisplayCombo* c) : QStyledItemDelegate(c), fCombo(c) {}
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (fCombo->DisplayText)
            option->text = fCombo->DisplayText(index.data().toString(), index.row());
        if (fCombo->BoldItems)
            option->font.setBold(true);
        // Only the drawing options are changed. The model's flags are left alone, which keeps a
        // greyed row selectable.
        if (fCombo->RowGreyed && fCombo->RowGreyed(index.row())) {
            option->state &= ~QStyle::State_Enabled;
            option->palette.setCurrentColorGroup(QPalette::Disabled);
        }
    }

private:
    TDisplayCombo* fCombo;
};

} // namespace

void TDisplayCombo::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    // An editable box shows its text in its line edit, and without a current row there is no value
    // to translate.
    if (DisplayText && currentIndex() >= 0 && !isEditable())
        opt.currentText = DisplayText(currentText(), currentIndex());
    if (BoldItems) {
        QFont f = font();
        f.setBold(true);
        p.setFont(f);
    }
    p.drawComplexControl(QStyle::CC_ComboBox, opt);
    p.drawControl(QStyle::CE_ComboBoxLabel, opt);
}

QComboBox* newCombo(QWidget* parent, const char* name)
{
    auto* c = new TDisplayCombo(parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

// The combo must come from newCombo, since the cast is unchecked. Until this is called the
// drop-down has no TDisplayDelegate, so RowGreyed and BoldItems have no effect on its rows.
void showAs(QComboBox* combo, TDisplayText text)
{
    auto* c = static_cast<TDisplayCombo*>(combo);
    c->DisplayText = std::move(text);
    c->setItemDelegate(new TDisplayDelegate(c));
}

TDisplayText suffixed(const QString& suffix)
{
    return [suffix](const QString& v, int) { return v + suffix; };
}

// An index outside the names falls back to the stored value: with two names, index 2 shows the
// value itself.
TDisplayText named(const QStringList& names)
{
    return [names](const QString& v, int i) { return i >= 0 && i < names.size() ? names[i] : v; };
}

TBar newBar(QWidget* parent, const char* name, const QMargins& margins)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(margins);
    return {frame, row};
}

QToolButton* newButton(QWidget* parent, const QString& text, const char* name)
{
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

} // namespace panelcombos
