/*
 * Shows a table of texts on demand: the view asks a small model, the model asks the grid, and the
 * grid answers from the cells written so far or else from the source callbacks. Storage grows on
 * writes within the current counts, so counts have to be set before cells, fixed parts and column
 * widths. A visible change tells the view at once or, inside an update bracket, sets one dirty
 * flag that the last EndUpdate turns into a single model reset.
 */
#include "foundation/ui/StringGrid.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QPalette>
#include <QStyledItemDelegate>

namespace plat {

// Holds no data of its own: a query reads the grid's current counts and cells, so a count changed
// inside an update bracket is seen here before the view hears of it.
class StringGridModel : public QAbstractTableModel {
public:
    explicit StringGridModel(StringGrid* grid) : m_grid(grid) {}
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_grid->m_rows; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_grid->m_cols; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        const bool fixed = index.row() < m_grid->m_fixedRows || index.column() < m_grid->m_fixedCols;
        switch (role) {
        case Qt::DisplayRole: return m_grid->Cell(index.column(), index.row());
        case Qt::TextAlignmentRole: return QVariant(int(m_grid->CellAlignment(index.column(), index.row())));
        case Qt::BackgroundRole:
            return fixed ? QVariant(m_grid->palette().button()) : QVariant();
        default: return QVariant();
        }
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (index.row() < m_grid->m_fixedRows || index.column() < m_grid->m_fixedCols)
            return Qt::ItemIsEnabled;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    }
    void reset() { beginResetModel(); endResetModel(); }
    void cellChanged(int col, int row) { emit dataChanged(index(row, col), index(row, col)); }

private:
    StringGrid* m_grid;
};

namespace {

// Texts drawn 2 pixels inside their cell and clipped, not elided: a column
// sized to its text shows all of it.
class StringGridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem o(option);
        initStyleOption(&o, index);
        const bool selected = o.state & QStyle::State_Selected;
        const QVariant bg = index.data(Qt::BackgroundRole);
        if (selected)
            p->fillRect(o.rect, o.palette.highlight());
        else if (bg.canConvert<QBrush>())
            p->fillRect(o.rect, bg.value<QBrush>());
        p->save();
        p->setPen(selected ? o.palette.highlightedText().color() : o.palette.text().color());
        p->setClipRect(o.rect);
        p->drawText(o.rect.adjusted(2, 0, -2, 0), int(o.displayAlignment) | Qt::TextSingleLine, o.text);
        p->restore();
    }
};

} // namespace

StringGrid::StringGrid(QWidget* parent) : QTableView(parent), m_model(new StringGridModel(this))
{
    setModel(m_model);
    setItemDelegate(new StringGridDelegate(this));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // The size setters accept values down to 1 pixel, so the headers must not enforce a larger
    // minimum.
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(m_defaultRowHeight);
    horizontalHeader()->setDefaultSectionSize(m_defaultColWidth);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setWordWrap(false);
}

StringGrid::~StringGrid()
{
    // The model has no parent and points back to the grid, so it is detached first and then
    // deleted here.
    setModel(nullptr);
    delete m_model;
}

// Returns null for a cell beyond what was written, which callers read as not set. The counts need
// no check, because touch refuses cells outside them and shrinking trims the storage.
const StringGrid::CellData* StringGrid::at(int col, int row) const
{
    if (row < 0 || col < 0 || size_t(row) >= m_data.size() || size_t(col) >= m_data[size_t(row)].size())
        return nullptr;
    return &m_data[size_t(row)][size_t(col)];
}

// Grows the storage just far enough for one cell: on an empty store, column 3 of row 5 creates 6
// rows, of which row 5 has 4 cells and the others none. Outside the counts it returns null and the
// setters drop the write.
StringGrid::CellData* StringGrid::touch(int col, int row)
{
    if (row < 0 || col < 0 || row >= m_rows || col >= m_cols)
        return nullptr;
    if (size_t(row) >= m_data.size())
        m_data.resize(size_t(row) + 1);
    auto& line = m_data[size_t(row)];
    if (size_t(col) >= line.size())
        line.resize(size_t(col) + 1);
    return &line[size_t(col)];
}

void StringGrid::changed(int col, int row)
{
    if (m_updates > 0)
        m_dirty = true;
    else
        m_model->cellChanged(col, row);
}

void StringGrid::structureChanged()
{
    if (m_updates > 0) {
        m_dirty = true;
        return;
    }
    m_model->reset();
    applySizes();
}

void StringGrid::applySizes()
{
    // Setting the default resizes the existing sections too, so it has to come before the
    // individual sizes or it would overwrite them.
    verticalHeader()->setDefaultSectionSize(m_defaultRowHeight);
    horizontalHeader()->setDefaultSectionSize(m_defaultColWidth);
    for (int c = 0; c < m_cols && size_t(c) < m_colWidths.size(); ++c)
        horizontalHeader()->resizeSection(c, m_colWidths[size_t(c)] > 0 ? m_colWidths[size_t(c)] : m_defaultColWidth);
    for (int r = 0; r < m_rows && size_t(r) < m_rowHeights.size(); ++r)
        verticalHeader()->resizeSection(r, m_rowHeights[size_t(r)] > 0 ? m_rowHeights[size_t(r)] : m_defaultRowHeight);
}

// Shrinking discards the cells and heights of the removed rows, so growing again does not bring
// them back. An unchanged count returns early and keeps the selection.
void StringGrid::SetRowCount(int n)
{
    n = std::max(n, 0);
    if (n == m_rows)
        return;
    m_rows = n;
    if (m_data.size() > size_t(n))
        m_data.resize(size_t(n));
    if (m_rowHeights.size() > size_t(n))
        m_rowHeights.resize(size_t(n));
    m_fixedRows = std::min(m_fixedRows, n);
    structureChanged();
}

void StringGrid::SetColCount(int n)
{
    n = std::max(n, 0);
    if (n == m_cols)
        return;
    m_cols = n;
    for (auto& line : m_data)
        if (line.size() > size_t(n))
            line.resize(size_t(n));
    if (m_colWidths.size() > size_t(n))
        m_colWidths.resize(size_t(n));
    m_fixedCols = std::min(m_fixedCols, n);
    structureChanged();
}

// Clamped to the current count: with 0 rows, asking for 1 fixed row leaves 0, so the row count
// goes first.
void StringGrid::SetFixedRows(int n)
{
    m_fixedRows = std::clamp(n, 0, m_rows);
    structureChanged();
}

void StringGrid::SetFixedCols(int n)
{
    m_fixedCols = std::clamp(n, 0, m_cols);
    structureChanged();
}

// A text that was set wins even when it is empty, since hasText decides and not the text; SetCell
// with an empty string therefore hides the source's text.
QString StringGrid::Cell(int col, int row) const
{
    const CellData* c = at(col, row);
    if (c && c->hasText)
        return c->text;
    return TextSource && row >= 0 && col >= 0 && row < m_rows && col < m_cols ? TextSource(col, row) : QString();
}

void StringGrid::SetCell(int col, int row, const QString& text)
{
    if (CellData* c = touch(col, row)) {
        c->text = text;
        c->hasText = true;
        changed(col, row);
    }
}

void* StringGrid::Object(int col, int row) const
{
    const CellData* c = at(col, row);
    if (c && c->hasObject)
        return c->object;
    return ObjectSource && row >= 0 && col >= 0 && row < m_rows && col < m_cols ? ObjectSource(col, row) : nullptr;
}

bool StringGrid::HasOwnObject(int col, int row) const
{
    const CellData* c = at(col, row);
    return c && c->hasObject;
}

// Needs no notice to the view, because objects are not displayed. Setting null still marks the
// cell as having its own object and so hides the one from ObjectSource.
void StringGrid::SetObject(int col, int row, void* object)
{
    if (CellData* c = touch(col, row)) {
        c->object = object;
        c->hasObject = true;
    }
}

// Tries the cell's own value, then the source, then the default. 0 means not set, so
// SetCellAlignment with 0 gives the cell back to the source.
Qt::Alignment StringGrid::CellAlignment(int col, int row) const
{
    const CellData* c = at(col, row);
    if (c && c->align)
        return Qt::Alignment(c->align);
    if (const Qt::Alignment a = AlignmentSource ? AlignmentSource(col, row) : Qt::Alignment(); a)
        return a;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

void StringGrid::SetCellAlignment(int col, int row, Qt::Alignment a)
{
    if (CellData* c = touch(col, row)) {
        c->align = int(a);
        changed(col, row);
    }
}

int StringGrid::ColWidth(int col) const
{
    return col >= 0 && size_t(col) < m_colWidths.size() && m_colWidths[size_t(col)] > 0 ? m_colWidths[size_t(col)]
                                                                                        : m_defaultColWidth;
}

// 0 marks a column without its own width, so the smallest stored width is 1. On an empty list,
// width 0 for column 2 stores 0, 0, 1.
void StringGrid::SetColWidth(int col, int width)
{
    if (col < 0 || col >= m_cols)
        return;
    if (m_colWidths.size() <= size_t(col))
        m_colWidths.resize(size_t(col) + 1, 0);
    m_colWidths[size_t(col)] = std::max(width, 1);
    if (m_updates > 0)
        m_dirty = true;
    else
        horizontalHeader()->resizeSection(col, m_colWidths[size_t(col)]);
}

int StringGrid::RowHeight(int row) const
{
    return row >= 0 && size_t(row) < m_rowHeights.size() && m_rowHeights[size_t(row)] > 0 ? m_rowHeights[size_t(row)]
                                                                                          : m_defaultRowHeight;
}

void StringGrid::SetRowHeight(int row, int height)
{
    if (row < 0 || row >= m_rows)
        return;
    if (m_rowHeights.size() <= size_t(row))
        m_rowHeights.resize(size_t(row) + 1, 0);
    m_rowHeights[size_t(row)] = std::max(height, 1);
    if (m_updates > 0)
        m_dirty = true;
    else
        verticalHeader()->resizeSection(row, m_rowHeights[size_t(row)]);
}

void StringGrid::SetDefaultRowHeight(int h)
{
    m_defaultRowHeight = std::max(h, 1);
    structureChanged();
}

void StringGrid::SetDefaultColWidth(int w)
{
    m_defaultColWidth = std::max(w, 1);
    structureChanged();
}

int StringGrid::ClientWidth() const
{
    return viewport()->width();
}

// The delegate insets texts by 2 pixels on each side, so a text 50 pixels wide needs a column of
// 54.
int StringGrid::TextWidth(const QString& text) const
{
    return fontMetrics().horizontalAdvance(text);
}

// Returns the bounding rectangle: column 1 in row 2 and column 3 in row 4 give 3 by 3 cells,
// including ones that are not selected.
QRect StringGrid::Selection() const
{
    const QModelIndexList sel = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
    QRect r;
    for (const QModelIndex& i : sel)
        r |= QRect(i.column(), i.row(), 1, 1);
    return r;
}

void StringGrid::SetSelection(const QRect& r)
{
    if (!selectionModel())
        return;
    selectionModel()->clearSelection();
    if (r.isEmpty())
        return;
    // QRect's right and bottom are inclusive, which matches model indexes. With 3 rows, 1 of them
    // fixed, a request for rows 0 to 9 selects rows 1 to 2.
    const QModelIndex tl = m_model->index(std::max(r.top(), m_fixedRows), std::max(r.left(), m_fixedCols));
    const QModelIndex br = m_model->index(std::min(r.bottom(), m_rows - 1), std::min(r.right(), m_cols - 1));
    if (tl.isValid() && br.isValid())
        selectionModel()->select(QItemSelection(tl, br), QItemSelectionModel::Select);
}

void StringGrid::BeginUpdate()
{
    ++m_updates;
    setUpdatesEnabled(false);
}

// Only the outermost call acts, and one without a matching BeginUpdate is ignored. Painting is
// enabled again last, so that no half-built grid is drawn.
void StringGrid::EndUpdate()
{
    if (m_updates == 0)
        return;
    if (--m_updates > 0)
        return;
    if (m_dirty) {
        m_dirty = false;
        m_model->reset();
        applySizes();
    }
    setUpdatesEnabled(true);
}

void StringGrid::Clear()
{
    m_data.clear();
    TextSource = nullptr;
    ObjectSource = nullptr;
    AlignmentSource = nullptr;
    structureChanged();
}

// Individual sizes go too, but the two default sizes stay. With the counts at 0, writes are
// dropped until new counts are set.
void StringGrid::Reset()
{
    m_data.clear();
    TextSource = nullptr;
    ObjectSource = nullptr;
    AlignmentSource = nullptr;
    m_colWidths.clear();
    m_rowHeights.clear();
    m_rows = m_cols = m_fixedRows = m_fixedCols = 0;
    structureChanged();
}

} // namespace plat
