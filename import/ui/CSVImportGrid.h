#pragma once
// The string grid of the CSV import window: cell colours and bold texts
// asked of the window, a check box column, one editable column with an
// in-place editor (and an optional find button in it), and clicks on fixed
// cells. Keyboard: Space toggles a check box, F2 or Return edits, typing
// starts an edit, Return commits, Escape cancels.
#include "foundation/ui/StringGrid.h"

#include <QColor>
#include <functional>

class QLineEdit;
class QToolButton;

struct TCSVCellStyle {
    QColor Background; // invalid: the grid's own
    QColor Text;
    bool Bold = false;
};

class TCSVImportGrid : public plat::StringGrid {
public:
    explicit TCSVImportGrid(QWidget* parent = nullptr);

    std::function<void(int col, int row, TCSVCellStyle& style)> OnCellStyle;
    // The check box column (-1: none) and its states.
    int CheckCol = -1;
    std::function<bool(int row)> IsChecked;
    std::function<void(int row)> OnCheckClick;
    // The editable column (-1: none).
    int EditCol = -1;
    std::function<void(int col, int row, const QString& text)> OnEditDone;
    // Shows a find button in the editor when set; it returns the chosen text
    // or an empty one (nothing chosen).
    std::function<QString(int row)> OnFindClick;
    std::function<void(int col, int row)> OnFixedCellClick;
    // The column that takes the width the others leave (-1: none).
    int StretchCol = -1;
    void Stretch();

    void StartEdit(int row, const QString& initial = QString(), bool selectAll = true);
    // Ends an edit in progress and commits it.
    void EndEdit();
    bool Editing() const;
    QLineEdit* Editor() const { return m_editor; }
    QToolButton* FindButton() const { return m_find; }
    QModelIndex IndexOf(int col, int row) const { return model()->index(row, col); }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void placeEditor();
    void cancelEdit();
    QLineEdit* m_editor;
    QToolButton* m_find;
    int m_editRow = -1;
    bool m_committing = false;
};
