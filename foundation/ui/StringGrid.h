#pragma once
// A grid of texts over QTableView, with what the windows compute with: a
// text and a non-owning object pointer per cell, fixed (header) rows and
// columns drawn apart and never selected, column widths and row heights,
// and an update bracket that redraws once at its end.
//
//   grid.BeginUpdate();
//   grid.SetColCount(3); grid.SetRowCount(10); grid.SetFixedRows(1);
//   grid.SetCell(1, 0, "A"); grid.SetObject(1, 2, cell);
//   grid.EndUpdate();
#include <QRect>
#include <QTableView>
#include <functional>
#include <vector>

namespace plat {

class StringGridModel;

class StringGrid : public QTableView {
public:
    explicit StringGrid(QWidget* parent = nullptr);
    ~StringGrid() override;

    int RowCount() const { return m_rows; }
    int ColCount() const { return m_cols; }
    void SetRowCount(int n);
    void SetColCount(int n);
    int FixedRows() const { return m_fixedRows; }
    int FixedCols() const { return m_fixedCols; }
    void SetFixedRows(int n);
    void SetFixedCols(int n);

    QString Cell(int col, int row) const;
    void SetCell(int col, int row, const QString& text);
    void* Object(int col, int row) const;
    void SetObject(int col, int row, void* object);
    // Whether the cell's own object was set (not one the source gives).
    bool HasOwnObject(int col, int row) const;
    Qt::Alignment CellAlignment(int col, int row) const;
    void SetCellAlignment(int col, int row, Qt::Alignment a);

    int ColWidth(int col) const;
    void SetColWidth(int col, int width);
    int RowHeight(int row) const;
    void SetRowHeight(int row, int height);
    int DefaultRowHeight() const { return m_defaultRowHeight; }
    void SetDefaultRowHeight(int h);
    int DefaultColWidth() const { return m_defaultColWidth; }
    void SetDefaultColWidth(int w);
    int ClientWidth() const;
    // Width of a text in the grid's font, in pixels.
    int TextWidth(const QString& text) const;

    // The selected rectangle in grid columns and rows (empty: none).
    QRect Selection() const;
    void SetSelection(const QRect& r);

    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return m_updates > 0; }

    // Clears every text and object (fixed cells included) and the sources;
    // counts stay.
    void Clear();
    // Clears everything and sets all counts to 0.
    void Reset();

    // Where the text and object of a cell never set come from, so that a
    // large sheet is shown without a copy of each cell; what is set later
    // goes over them. Read from the painting thread and, by Cell() only,
    // from threads that measure texts: the sources must allow that.
    std::function<QString(int col, int row)> TextSource;
    std::function<void*(int col, int row)> ObjectSource;
    std::function<Qt::Alignment(int col, int row)> AlignmentSource; // 0: the default

private:
    friend class StringGridModel;
    struct CellData {
        QString text;
        void* object = nullptr;
        int align = 0;
        bool hasText = false, hasObject = false;
    };
    const CellData* at(int col, int row) const;
    CellData* touch(int col, int row);
    void changed(int col, int row);
    void structureChanged();
    void applySizes();

    StringGridModel* m_model;
    std::vector<std::vector<CellData>> m_data; // per row, as far as written
    std::vector<int> m_colWidths, m_rowHeights; // 0: the default
    int m_rows = 0, m_cols = 0, m_fixedRows = 0, m_fixedCols = 0;
    int m_defaultRowHeight = 24, m_defaultColWidth = 64;
    int m_updates = 0;
    bool m_dirty = false;
};

} // namespace plat
