#pragma once
// The panel windows' lists: they hold the values the view controller fills
// (numbers, member names, table entries) and show them in words, in the box
// and in the drop-down. A row may be drawn greyed and still be chosen, so
// that the window can say why it refuses it.
#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QMargins>
#include <QString>
#include <QToolButton>
#include <QStringList>

#include <functional>
#include <utility>

namespace panelcombos {

using TDisplayText = std::function<QString(const QString& value, int index)>;

class TDisplayCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    TDisplayText DisplayText;
    // Rows drawn as disabled (they stay selectable).
    std::function<bool(int index)> RowGreyed;
    bool BoldItems = false;

protected:
    void paintEvent(QPaintEvent*) override;
};

QComboBox* newCombo(QWidget* parent, const char* name);
// The words of a list made by newCombo.
void showAs(QComboBox* combo, TDisplayText text);
TDisplayText suffixed(const QString& suffix);
TDisplayText named(const QStringList& names);
// A text-only tool button named for the tests.
QToolButton* newButton(QWidget* parent, const QString& text, const char* name);
// A widget named for the tests and the style sheet: new W(args...).
template <class W, class... Args> W* newNamed(const char* name, Args&&... args)
{
    auto* w = new W(std::forward<Args>(args)...);
    w->setObjectName(QLatin1String(name));
    return w;
}
// A layout flush with its widget: no margins, no spacing.
template <class Layout> Layout* flush(Layout* layout)
{
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}
// A bar of the window: a frame named for the tests and the style sheet,
// with its row of controls inside margins.
struct TBar {
    QFrame* frame;
    QHBoxLayout* row;
};
TBar newBar(QWidget* parent, const char* name, const QMargins& margins);
// The header of the panel windows' zoom messages.
inline const QString kZoomHeader = QStringLiteral("Vuzer Ovodirod");

} // namespace panelcombos
