// The grid parts of the worksheets (import/classWorksheetImport): filling a
// string grid with a sheet's cells.
#include "import/classWorksheetImport.h"

#include "import/SheetCellStore.h"

#include "foundation/ui/StringGrid.h"

#include <QFontMetrics>
#include <QFontMetricsF>

#include <algorithm>
#include <thread>
#include <vector>

void TBaseWorksheet::ClearGrid(plat::StringGrid& aGrid)
{
    aGrid.Clear();
    aGrid.SetCell(0, 0, QString());
    aGrid.SetFixedRows(0);
    aGrid.SetFixedCols(0);
    aGrid.SetRowCount(0);
    aGrid.SetColCount(0);
}

namespace {

char16_t Unit(char ch) { return uchar(ch); }
char16_t Unit(QChar ch) { return ch.unicode(); }

template <class Text>
bool PrintableAscii(const Text& t)
{
    for (const auto ch : t)
        if (Unit(ch) < 0x20 || Unit(ch) > 0x7E)
            return false;
    return true;
}

// The widest text of a grid column that fits the limit, in pixels, plus the
// margin. Texts of printable ASCII are bounded first: the sum of their
// characters' advances plus, per neighbouring pair, the most (the least)
// any pair of the column's characters gains from shaping (kerning); a text
// bounded to no more than the widest so far, or to more than the limit, is
// not shaped. Every other text is measured as it is. Texts come from the
// store's UTF-8 where there is one (no text made to be bounded).
int WidestText(const plat::StringGrid& aGrid, const TSheetCellStore* aStore, const QFont& aFont, int aCol, int aLimit)
{
    constexpr int Margin = 6;
    const QFontMetrics fm(aFont);
    const QFontMetricsF fmf(aFont);
    const int firstRow = aGrid.FixedRows(), rows = aGrid.RowCount();
    auto each = [&](auto&& use) {
        for (int r = firstRow; r < rows; ++r) {
            if (aStore)
                use(r, aStore->Utf8(aCol, r)); // the grid's rows and columns are the sheet's
            else
                use(r, aGrid.Cell(aCol, r));
        }
    };
    bool present[128] = {};
    each([&](int, const auto& t) {
        if (PrintableAscii(t))
            for (const auto ch : t)
                present[Unit(ch)] = true;
    });
    double advance[128] = {};
    std::vector<char16_t> chars;
    for (char16_t ch = 0x20; ch < 0x7F; ++ch)
        if (present[ch]) {
            advance[ch] = fmf.horizontalAdvance(QString(QChar(ch)));
            chars.push_back(ch);
        }
    double gain = 0, loss = 0;
    for (const char16_t a : chars)
        for (const char16_t b : chars) {
            const QChar pair[] = {QChar(a), QChar(b)};
            const double g = fmf.horizontalAdvance(QString(pair, 2)) - advance[a] - advance[b];
            gain = std::max(gain, g);
            loss = std::min(loss, g);
        }
    int width = 45;
    each([&](int r, const auto& t) {
        if (t.isEmpty())
            return; // 0 wide
        if (PrintableAscii(t)) {
            double sum = 0;
            for (const auto ch : t)
                sum += advance[Unit(ch)];
            const double pairs = double(t.size() - 1);
            if (qRound(sum + pairs * gain) + Margin <= width || qRound(sum + pairs * loss) + Margin > aLimit)
                return; // not wider than the widest so far, or too wide to count
        }
        if (const int w = fm.horizontalAdvance(aGrid.Cell(aCol, r)) + Margin; w <= aLimit)
            width = std::max(width, w);
    });
    return width;
}

} // namespace

void TBaseWorksheet::AutoSizeColumns(plat::StringGrid& aGrid, const TSheetCellStore* aStore)
{
    aGrid.BeginUpdate();
    const int limit = aGrid.ClientWidth() * 9 / 10;
    const int first = aGrid.FixedCols(), cols = std::max(aGrid.ColCount() - first, 0);
    // Texts made to be measured are most of a large sheet's sizing: the
    // columns of a grid without a store are measured side by side (font
    // metrics are reentrant, and the grid's texts are only read), each text
    // taken as it is measured, so no copy of the sheet's texts is made.
    // A store's are read in place, which one thread does faster than more
    // threads load their fonts.
    std::vector<int> widths(size_t(cols), 45);
    const QFont font = aGrid.font();
    auto measure = [&](int c) {
        // A font of the thread's own: one shared across threads looks its
        // engine up again (under a lock) at every call.
        QFont own;
        own.fromString(font.toString());
        widths[size_t(c)] = WidestText(aGrid, aStore, own == font ? own : font, c + first, limit);
    };
    const size_t cells = size_t(cols) * size_t(std::max(aGrid.RowCount() - aGrid.FixedRows(), 0));
    const int threads =
        cells < 20000 || aStore ? 1 : std::clamp(int(std::thread::hardware_concurrency()), 1, cols);
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t)
        pool.emplace_back([&, t] {
            for (int c = t; c < cols; c += threads)
                measure(c);
        });
    for (int c = 0; c < cols; c += threads)
        measure(c);
    for (std::thread& t : pool)
        t.join();
    for (int c = 0; c < cols; ++c)
        aGrid.SetColWidth(c + first, widths[size_t(c)]);
    aGrid.EndUpdate();
}

void TBaseWorksheet::GridLoadCells(plat::StringGrid& aGrid, bool aAutoSizeColumns)
{
    const int rowHeight = aGrid.RowCount() > 0 ? aGrid.RowHeight(0) : aGrid.DefaultRowHeight();
    aGrid.BeginUpdate();
    aGrid.Reset();
    const int maxRow = m_cells->MaxRow(), maxCol = m_cells->MaxCol();
    aGrid.SetRowCount(maxRow + 1);
    aGrid.SetColCount(maxCol + 1);
    for (int c = 1; c <= maxCol; ++c) {
        aGrid.SetCell(c, 0, TBaseCell::GetColumnCharacters(c));
        aGrid.SetCellAlignment(c, 0, Qt::AlignHCenter | Qt::AlignVCenter);
    }
    const bool fromStore = CellStore() != nullptr;
    if (!fromStore)
        for (int r = 1; r <= maxRow; ++r) {
            aGrid.SetCell(0, r, QString::number(r));
            aGrid.SetCellAlignment(0, r, Qt::AlignRight | Qt::AlignVCenter);
        }
    aGrid.SetCell(0, 0, QString());
    aGrid.SetCellAlignment(0, 0, Qt::AlignRight | Qt::AlignVCenter);
    aGrid.SetFixedRows(1);
    aGrid.SetFixedCols(1);
    aGrid.SetColWidth(0, aGrid.TextWidth(QString::number(maxRow)) + 8);
    if (fromStore) {
        // Cells not made yet: the grid reads the row numbers and the texts
        // as loaded from the store (what a copy of them would show) and asks
        // for a cell object only where it needs one.
        aGrid.TextSource = [this](int c, int r) {
            if (c == 0)
                return QString::number(r);
            const TSheetCellStore* store = LoadedStore();
            return store && r >= 1 ? store->Value(c, r) : QString();
        };
        aGrid.AlignmentSource = [](int c, int) {
            return c == 0 ? Qt::AlignRight | Qt::AlignVCenter : Qt::Alignment();
        };
        aGrid.ObjectSource = [this](int c, int r) -> void* { return c >= 1 && r >= 1 ? GetCell(c, r) : nullptr; };
    } else {
        for (int i = 0; i < m_cells->Count(); ++i) {
            TWorksheetCell* cell = m_cells->GetItem(i);
            if (cell->TabIndex() != m_tabIndex || cell->Sheet() != m_sheetIndex)
                continue;
            if (cell->Col() >= aGrid.ColCount())
                aGrid.SetColCount(cell->Col() + 1);
            if (cell->Row() >= aGrid.RowCount())
                aGrid.SetRowCount(cell->Row() + 1);
            aGrid.SetCell(cell->Col(), cell->Row(), cell->Value());
            aGrid.SetObject(cell->Col(), cell->Row(), cell);
        }
    }
    // Rows of the default height need no height of their own.
    if (rowHeight != aGrid.DefaultRowHeight())
        for (int r = 0; r < aGrid.RowCount(); ++r)
            aGrid.SetRowHeight(r, rowHeight);
    aGrid.EndUpdate();
    if (aAutoSizeColumns)
        AutoSizeColumns(aGrid, fromStore ? CellStore() : nullptr);
}
