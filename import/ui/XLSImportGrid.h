#pragma once
// The worksheet grid of the spreadsheet import window: a string grid whose
// cells the window draws, whose mouse presses, moves and releases the window
// handles cell by cell, with clicks on fixed cells reported apart, in-place
// editing that reports each finished edit, and a zoom (Ctrl + wheel, or
// Zoom) that changes the row heights by whole pixels.
#include "foundation/ui/StringGrid.h"

#include <functional>

class QLineEdit;

class TXLSImportGrid : public plat::StringGrid {
public:
    explicit TXLSImportGrid(QWidget* parent = nullptr);

    // Cell under a viewport point; false outside the cells.
    bool MouseToCell(const QPoint& pos, int& col, int& row) const;
    QRect CellRect(int col, int row) const;
    bool IsFixed(int col, int row) const { return col < FixedCols() || row < FixedRows(); }

    int CurrentCol() const { return m_curCol; }
    int CurrentRow() const { return m_curRow; }
    void SetCurrentCell(int col, int row);

    int FirstVisibleCol() const;
    int FirstVisibleRow() const;
    int LastVisibleCol() const;  // last fully visible
    int LastVisibleRow() const;
    void SetFirstVisibleCol(int col);
    void SetFirstVisibleRow(int row);

    // Row heights are DesignRowHeight() + ZoomFactor().
    void SetDesignRowHeight(int h) { m_designRowHeight = h; SetDefaultRowHeight(h + m_zoom); }
    int DesignRowHeight() const { return m_designRowHeight; }
    int ZoomFactor() const { return m_zoom; }
    void Zoom(int delta);

    bool AllowEditing() const { return m_allowEditing; }
    void SetAllowEditing(bool v);
    bool IsEditing() const { return m_editCol >= 0; }
    QLineEdit* Editor() const { return m_editor; }
    void StartEdit(int col, int row);
    // Writes the editor's text into the cell and reports it.
    void CommitEdit();
    void CancelEdit();

    // Repaints one cell (objects change without the grid knowing).
    void InvalidateCell(int col, int row);
    void Invalidate() { viewport()->update(); }

    std::function<void(QPainter& p, const QRect& rect, int col, int row)> OnDrawCell;
    std::function<void(QPainter& p)> OnPaintOverlay;
    std::function<void(Qt::MouseButton button, Qt::KeyboardModifiers mods, int col, int row)> OnMouseDown;
    std::function<void(int col, int row)> OnMouseMove;
    std::function<void(Qt::MouseButton button, int col, int row)> OnMouseUp;
    std::function<void(int col, int row)> OnFixedCellClick;
    std::function<void(int col, int row)> OnEditCellDone;
    std::function<void(int col, int row)> OnCurrentCellMoved;
    std::function<void()> OnZoom;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int m_curCol = 1, m_curRow = 1;
    int m_designRowHeight = 22;
    int m_zoom = 0;
    bool m_allowEditing = false;
    QLineEdit* m_editor = nullptr;
    int m_editCol = -1, m_editRow = -1;
    int m_pressCol = -1, m_pressRow = -1;
    Qt::MouseButton m_pressButton = Qt::NoButton;
};
