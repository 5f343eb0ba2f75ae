#pragma once
// The panel windows' lists: they hold the values the view controller fills
// (numbers, member names, table entries) and show them in words, in the box
// and in the drop-down. A row may be drawn greyed and still be chosen, so
// that the window can say why it refuses it.
#include <QComboBox>
#include <QString>
#include <QToolButton>
#include <QStringList>

#include <functional>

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
// The header of the panel windows' zoom messages.
inline const QString kZoomHeader = QStringLiteral("Vuzer Ovodirod");

} // namespace panelcombos
