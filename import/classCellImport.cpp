/*
 * Holds the cells taken from a sheet, keeps them in order, and builds, stores and draws their
 * output. A cell parses its text when storing it. The list owns its cells, numbers them on entry
 * and sorts them by precomputed keys when the outermost update bracket closes. A generation
 * counter tells the position, line and sort caches when they are stale. TCellList merges the cells
 * of a row or column into one text and passes it through its transforms, while TQuantityCellList
 * adds a total and a binary search by position.
 */
#include "import/classCellImport.h"

#include "foundation/classGraphicUtils.h"
#include "platform/gdi/Canvas.h"

#include <QLocale>
#include <charconv>
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <cstdlib>
#include <new>
#include <sys/mman.h>
#include <unordered_set>
#include <utility>

namespace {

// Upper limit for a quantity and for the running total; 64-bit, so sums can be compared with it
// before they are cut down.
constexpr int64_t MaxInt32 = 2147483647;

[[noreturn]] void IndexError(int index)
{
    throw plat::Exception(QStringLiteral("List index out of bounds (%1)").arg(index));
}

} // namespace

const QStringList& XLSOptionNames()
{
    static const QStringList names{QStringLiteral("ooIncludeBlankCells"), QStringLiteral("ooShowLineNumber"),
                                   QStringLiteral("ooShowQuantity"),      QStringLiteral("ooAllowMergeByCol"),
                                   QStringLiteral("ooDrawHorzGridLine"),  QStringLiteral("ooShowBorders"),
                                   QStringLiteral("ooAutoFillCellValues")};
    return names;
}

// Most cell texts are words: a number starts with a digit, a sign or a point
// (after blanks), so anything else is refused before the locale is asked.
static bool MayBeNumber(const QString& text)
{
    // Only the first character that is no blank decides, so "12 apples" passes here and is refused
    // by the real parser. Empty or blank text is no number. The comma is let through for locales
    // that use it as decimal point, and U+2212 is the typographic minus sign.
    for (const QChar c : text) {
        if (c.isSpace())
            continue;
        return c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('+') || c == QLatin1Char('.') || c == QLatin1Char(',')
               || c == QChar(0x2212);
    }
    return false;
}

// Accepts finite numbers only. Plain decimals take a fast path; the rest, such as text with a plus
// sign, an exponent or blanks around it, goes to the locale. The locale and its decimal point are
// looked up once, so a later change of the default locale is not seen.
bool TryParseLocaleFloat(const QString& text, double& value)
{
    if (!MayBeNumber(text)) {
        value = 0;
        return false;
    }
    // Plain decimals ("-12.5") where the locale writes them so: parsed
    // directly, correctly rounded like the locale's own parser.
    static const bool pointLocale = QLocale().decimalPoint() == QLatin1String(".");
    // The length test keeps buf within its 64 bytes; longer text goes to the locale.
    if (pointLocale && text.size() < 64) {
        char buf[64];
        int n = 0;
        bool digits = false, point = false, plain = true;
        // Lets through digits, one point, and a minus in first place: -12.5 is copied whole, while
        // 1.2.3 stops at the second point and is left to the locale.
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u >= '0' && u <= '9')
                digits = true;
            else if (u == '.' && !point)
                point = true;
            else if (!(u == '-' && n == 0)) {
                plain = false;
                break;
            }
            buf[n++] = char(u);
        }
        if (plain && digits) {
            const auto r = std::from_chars(buf, buf + n, value);
            // The whole text must have been used up. A lone minus or point does not get here,
            // because digits is still false.
            return r.ec == std::errc() && r.ptr == buf + n && std::isfinite(value);
        }
    }
    // Looked up once: asking the system for the locale per cell dominates bulk loads.
    static const QLocale locale = [] {
        QLocale l(QLocale().name()); // a plain copy, not the live system locale queried on every use
        // Where the comma groups digits, 1,234 is refused rather than read as 1234.
        l.setNumberOptions(QLocale::RejectGroupSeparator);
        return l;
    }();
    bool ok = false;
    value = locale.toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(value);
}

// Reads whole numbers exactly, where a double would lose digits above 2^53. Text with a fraction
// is refused.
bool TryParseInt64(const QString& text, int64_t& value)
{
    if (!MayBeNumber(text)) {
        value = 0;
        return false;
    }
    bool ok = false;
    value = text.trimmed().toLongLong(&ok, 10);
    return ok;
}

TSelectionMouseButton MouseButtonToSelection(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return smbLeft;
    case Qt::RightButton: return smbRight;
    case Qt::MiddleButton: return smbMiddle;
    default: return smbNone;
    }
}

// ---- cells -------------------------------------------------------------------

const TPropClass& TBaseCell::ClassProps()
{
    using T = TBaseCell;
    static const TPropClass c("TBaseCell", nullptr,
                              {xlsprops::Int<T, int>("Row", &T::Row, &T::SetRow),
                               xlsprops::Int<T, int>("Col", &T::Col, &T::SetCol),
                               xlsprops::Str("ColChars", &T::ColChars, &T::SetColChars)});
    return c;
}

// Writes the number in the letters A to Z, which have no zero digit; that is why 1 is taken off
// before each division. For 28, 27 % 26 = 1 gives B, then n = 27 / 26 = 1 gives A, so AB; 26 gives
// Z. Zero and negative numbers give an empty string.
QString TBaseCell::GetColumnCharacters(int n)
{
    QString s;
    while (n > 0) {
        s.prepend(QChar(char16_t(65 + (n - 1) % 26)));
        n = (n - 1) / 26;
    }
    return s;
}

int TBaseCell::GetColumnNumber(const QString& letters)
{
    const QString s = letters.toUpper();
    // Kept in 64 bits and checked after each letter, so the loop is left before the value could
    // overflow. AB gives 1 and then 1 * 26 + 2 = 28, the reverse of GetColumnCharacters; empty
    // text gives 0.
    int64_t result = 0;
    for (QChar c : s) {
        result = result * 26 + (int64_t(c.unicode()) - 64);
        if (result > std::numeric_limits<int>::max() || result < std::numeric_limits<int>::min())
            return 0; // no sheet has that many columns
    }
    return int(result);
}

bool TBaseCell::InRange(const TCellRange& aRange) const
{
    return aRange.Contains(*this);
}

bool TWorksheetCellBorders::Any() const
{
    return Left.Style != wcbsNone || Right.Style != wcbsNone || Top.Style != wcbsNone || Bottom.Style != wcbsNone;
}

bool TWorksheetCellBorders::All() const
{
    return Left.Style != wcbsNone && Right.Style != wcbsNone && Top.Style != wcbsNone && Bottom.Style != wcbsNone;
}

TWorksheetCell::TWorksheetCell() = default;

TWorksheetCell::TWorksheetCell(int aTabIndex, int aSheet, int aCol, int aRow, int aSequence, const QString& aValue)
    : m_sheet(aSheet), m_sequence(aSequence), m_tabIndex(aTabIndex)
{
    SetCol(aCol);
    SetRow(aRow);
    m_creating = true;
    StoreValue(aValue); // the virtual setter is not reachable from a base constructor
    m_creating = false;
}

const TPropClass& TWorksheetCell::ClassProps()
{
    using T = TWorksheetCell;
    static const TPropClass c("TWorksheetCell", &TBaseCell::ClassProps(),
                              {xlsprops::Enum("Alignment", 3, &T::Alignment, &T::SetAlignment),
                               xlsprops::Int<T, int>("TabIndex", &T::TabIndex, &T::SetTabIndex),
                               xlsprops::Int<T, int>("Sheet", &T::Sheet, &T::SetSheet),
                               xlsprops::Int<T, int>("Sequence", &T::Sequence, &T::SetSequence),
                               xlsprops::Str("Value", &T::Value, &T::SetValue),
                               xlsprops::Bool("IsNumeric", &T::IsNumeric, &T::SetIsNumeric)});
    return c;
}

// Keeps the parsed number beside the text. Text that is no number leaves m_parses false and the
// number 0. IsNumeric is set anew with each store and replaces what it held before.
void TWorksheetCell::StoreValue(const QString& v)
{
    m_value = v;
    int64_t i = 0;
    double d = 0;
    if (TryParseLocaleFloat(v, d)) {
        m_parses = true;
        m_number = d;
    } else if (TryParseInt64(v, i)) {
        m_parses = true;
        m_number = double(i);
    } else {
        m_parses = false;
        m_number = 0;
    }
    m_isNumeric = m_parses;
}

void TWorksheetCell::SetValue(const QString& Value)
{
    // The same text again is no change and leaves IsNumeric as it is; while the cell is being
    // created the text is stored regardless.
    if (Value == m_value && !m_creating)
        return;
    StoreValue(Value);
}

bool TWorksheetCell::Matches(const QString& aPattern, TCellMatchOptions Options) const
{
    // Equality counts whatever Options holds; the looser tests run only when asked for.
    if (m_value.compare(aPattern, Qt::CaseInsensitive) == 0)
        return true;
    if (Options.contains(cmoStartsWith) && m_value.startsWith(aPattern, Qt::CaseInsensitive))
        return true;
    if (Options.contains(cmoEndsWith) && m_value.endsWith(aPattern, Qt::CaseInsensitive))
        return true;
    return Options.contains(cmoContains) && m_value.contains(aPattern, Qt::CaseSensitive);
}

QString TWorksheetCell::ToString() const
{
    // The value goes in last, so a place marker such as %1 inside it is not filled in.
    return QStringLiteral("%1) %2[%3, %4] = %5").arg(m_sequence).arg(m_sheet).arg(Col()).arg(Row()).arg(m_value);
}

plat::JsonObject TWorksheetCell::asJSON() const
{
    plat::JsonObject o;
    TRttiObjectStreamer::WritePropsToJson(o, this);
    return o;
}

void TWorksheetCell::fromJson(const plat::JsonObject& aJsonValue)
{
    TRttiObjectStreamer::ReadPropsFromJson(aJsonValue, this);
}

const TPropClass& TSelectedCell::ClassProps()
{
    using T = TSelectedCell;
    // TBaseCellList::fromJson recognises a selected cell by the name InterleaveMode, and the other
    // two classes by DefaultQty and Modified, so stored lists depend on these property names.
    static const TPropClass c("TSelectedCell", &TWorksheetCell::ClassProps(),
                              {xlsprops::Enum("InterleaveMode", 2, &T::InterleaveMode, &T::SetInterleaveMode)});
    return c;
}

TColor TSelectedCell::GetBackgroundColor() const
{
    // The second colour needs both the mark on the cell and interleaving switched on in its list;
    // a cell without a list takes the usual colour.
    if (m_interleaveMode == cilInterleaved && ParentList() && ParentList()->Interleave())
        return plat::RGB(250, 218, 94);
    return plat::RGB(255, 255, 49);
}

QString TSelectedCell::GetDescription() const
{
    return QStringLiteral("Selected cell[%1, %2] on sheet %3").arg(Col()).arg(Row()).arg(Sheet());
}

const TPropClass& TQuantityCell::ClassProps()
{
    using T = TQuantityCell;
    static const TPropClass c("TQuantityCell", &TWorksheetCell::ClassProps(),
                              {xlsprops::Int64("DefaultQty", &T::DefaultQty, &T::SetDefaultQty)});
    return c;
}

// Whole numbers are tried first so that long ones stay exact, then numbers with a fraction, which
// are rounded; other text gives the default. The result can be 0 or negative.
int64_t TQuantityCell::Quantity() const
{
    int64_t q = 0;
    double d = 0;
    const QString v = Value();
    if (TryParseInt64(v, q)) {
        // taken as it is
    } else if (TryParseLocaleFloat(v, d)) {
        if (d <= double(MaxInt32)) {
            // 2.5 becomes 3 and -2.5 becomes -3. The sign is taken off before rounding and put
            // back after it, since floor(-2.5 + 0.5) would give -2.
            const double r = d < 0 ? -std::floor(-d + 0.5) : std::floor(d + 0.5); // halves away from zero
            // Casting a double from below the int64 range is undefined, so that case is caught
            // first. The upper end is covered by the test against MaxInt32.
            q = r <= double(std::numeric_limits<int64_t>::min()) ? std::numeric_limits<int64_t>::min() : int64_t(r);
        } else {
            q = MaxInt32;
        }
    } else {
        q = m_defaultQty;
    }
    // Needed for whole numbers and for the default, which have not been limited up to here.
    return std::min<int64_t>(q, MaxInt32);
}

QString TQuantityCell::GetDescription() const
{
    return QStringLiteral("Quantity cell[%1, %2] on sheet %3").arg(Col()).arg(Row()).arg(Sheet());
}

const TPropClass& TEditCell::ClassProps()
{
    using T = TEditCell;
    static const TPropClass c("TEditCell", &TWorksheetCell::ClassProps(),
                              {xlsprops::Bool("Modified", &T::Modified, &T::SetModified),
                               xlsprops::Str("OldValue", &T::OldValue, &T::SetOldValue)});
    return c;
}

void TEditCell::SetValue(const QString& Value)
{
    // Remembers the text before the first change only: A set to B and then to C still has A in
    // OldValue, and setting A again does not clear Modified. The check has to run before the base
    // setter overwrites the old text.
    if (Value != this->Value() && !m_modified && !Creating()) {
        m_oldValue = this->Value();
        m_modified = true;
    }
    TWorksheetCell::SetValue(Value);
}

void TEditCell::Revert()
{
    if (!m_modified)
        return;
    // Taken aside before the state is reset. The text then goes through the base setter, because
    // the setter of this class would record the revert as a new change.
    const QString old = m_oldValue;
    m_oldValue.clear();
    m_modified = false;
    TWorksheetCell::SetValue(old);
}

QString TEditCell::GetDescription() const
{
    return QStringLiteral("Cell[%1, %2] on sheet %3").arg(Col()).arg(Row()).arg(Sheet());
}

void TEditCell::fromJson(const plat::JsonObject& aJsonValue)
{
    TWorksheetCell::fromJson(aJsonValue);
    // Reading the properties can set the flag, through the value setter or from a stored Modified.
    // The loaded text counts as the unmodified state.
    m_modified = false;
}

QPoint TCellRange::TopLeft() const
{
    // CellFrom and CellTo may be any two opposite corners; x is the column and y the row. Column
    // 4, row 2 to column 1, row 7 gives (1, 2) here and (4, 7) in BottomRight.
    return QPoint(std::min(CellFrom.Col(), CellTo.Col()), std::min(CellFrom.Row(), CellTo.Row()));
}

QPoint TCellRange::BottomRight() const
{
    return QPoint(std::max(CellFrom.Col(), CellTo.Col()), std::max(CellFrom.Row(), CellTo.Row()));
}

bool TCellRange::Contains(const TBaseCell& aCell) const
{
    // The corners are put in order first, and both ends belong to the range.
    const QPoint tl = TopLeft(), br = BottomRight();
    return aCell.Col() >= tl.x() && aCell.Col() <= br.x() && aCell.Row() >= tl.y() && aCell.Row() <= br.y();
}

// ---- base cell list -------------------------------------------------------------

TBaseCellList::TBaseCellList() = default;

TBaseCellList::~TBaseCellList()
{
    for (TWorksheetCell* c : m_cells) // deferred cells were never made
        delete c;
}

void TBaseCellList::MakeDeferred() const
{
    // m_deferred is emptied before Make receives the list, so a call back into the list from there
    // finds no batch waiting. The maker is kept in m_madeFrom until Clear or the end of the list.
    std::unique_ptr<TDeferredCells> deferred = std::move(m_deferred);
    m_cells = deferred->Make(const_cast<TBaseCellList&>(*this));
    m_madeFrom = std::move(deferred);
}

// Takes over the cells of a sheet at once instead of one Add per cell, either finished or as an
// object that makes them later. They must come sorted by tab, sheet, column and row, because the
// list is marked as being in that order, and with their sequence numbers set, as none are given
// out here. The list owns them afterwards.
void TBaseCellList::AdoptSheetCells(std::vector<TWorksheetCell*> aCells, std::unique_ptr<TDeferredCells> aDeferred,
                                    int aMaxRow, int aMaxCol, const QString& aLongest)
{
    // Clear has to go before BeginUpdate because it sets the update count to 0. The sort order is
    // changed while the list is empty, so nothing is sorted for it.
    Clear();
    BeginUpdate();
    SetSortOrder(clsoSheetColRow);
    if (aDeferred) {
        m_deferred = std::move(aDeferred);
    } else {
        m_cells = std::move(aCells);
        for (TWorksheetCell* c : m_cells)
            c->SetParentList(this);
    }
    m_maxRow = std::max(m_maxRow, aMaxRow);
    m_maxCol = std::max(m_maxCol, aMaxCol);
    if (aLongest.size() > m_longest.size())
        m_longest = aLongest;
    m_sequence = Count() + 1;
    if (OnAddCell) {
        // In entry order, as Add would have told them.
        std::vector<TWorksheetCell*> bySequence = Cells();
        // Works on a copy, so the list itself stays in sheet order.
        std::sort(bySequence.begin(), bySequence.end(),
                  [](const TWorksheetCell* a, const TWorksheetCell* b) { return a->Sequence() < b->Sequence(); });
        for (TWorksheetCell* c : bySequence)
            OnAddCell(this, c);
    }
    if (Count() > 0)
        MarkModified();
    m_inSheetOrder = true;
    // With one cell for every row and column, the index of a cell follows from its position, which
    // AdoptedCell makes use of. The generation is taken after MarkModified, and the shortcut
    // lapses as soon as the counter moves on.
    if (size_t(Count()) == size_t(std::max(m_maxRow, 0)) * size_t(std::max(m_maxCol, 0)))
        m_adoptedGeneration = m_generation;
    EndUpdate(true);
}

const TPropClass& TBaseCellList::ClassProps()
{
    using T = TBaseCellList;
    static const TPropClass c(
        "TBaseCellList", nullptr,
        {xlsprops::Int<T, int>("MaxRow", &T::MaxRow, &T::SetMaxRow),
         xlsprops::Int<T, int>("MaxCol", &T::MaxCol, &T::SetMaxCol),
         xlsprops::Enum("SortOrder", 6, &T::SortOrder, &T::SetSortOrder),
         xlsprops::Bool("Interleave", &T::Interleave, &T::SetInterleave),
         xlsprops::Enum("MergeMode", 3, &T::MergeMode, &T::SetMergeMode),
         xlsprops::Str("MergeSeparator", &T::MergeSeparator, &T::SetMergeSeparator),
         xlsprops::Set("Options", XLSOptionNames(), &T::Options, &T::SetOptions),
         xlsprops::Enum("SequenceNumberDisplay", 4, &T::SequenceNumberDisplay, &T::SetSequenceNumberDisplay),
         xlsprops::Enum("StringReduceOption", 4, &T::StringReduceOption, &T::SetStringReduceOption)});
    return c;
}

void TBaseCellList::Notify()
{
    // The flag is dropped before the handler runs, so a Notify from inside the handler fires only
    // after a new change. Inside an update bracket, or with no handler set, the flag stays for
    // later.
    if (m_updateCount == 0 && OnChange && m_modified) {
        m_modified = false;
        OnChange(this);
    }
}

void TBaseCellList::Changed()
{
    MarkModified();
    Notify();
}

void TBaseCellList::EndUpdate(bool FireEvent)
{
    // The count stays at 0 when no bracket is open, for example after a Clear inside one; the sort
    // and the event below still run.
    if (m_updateCount > 0)
        --m_updateCount;
    if (m_updateCount == 0) {
        // Sorting has to come first: Resort depends on m_modified, which Notify clears, and the
        // handler then finds the list in order. With FireEvent false the flag stays set and a
        // later Notify reports the change.
        Resort();
        if (FireEvent)
            Notify();
    }
}

void TBaseCellList::Resort()
{
    // Adopted cells, deferred or made, are in this order already.
    if (m_inSheetOrder && !m_interleave && EffectiveSortOrder() == clsoSheetColRow)
        return;
    // An unmodified list is taken to be in order, so a change that affects the order has to call
    // MarkModified before it gets here.
    if (!Cells().empty() && m_modified && m_updateCount == 0) {
        if (m_interleave)
            SortInterleaved();
        else
            SortCells();
    }
}

bool TBaseCellList::LessColRow(const TWorksheetCell* a, const TWorksheetCell* b)
{
    if (a->Col() != b->Col())
        return a->Col() < b->Col();
    return a->Row() < b->Row();
}

bool TBaseCellList::LessRowCol(const TWorksheetCell* a, const TWorksheetCell* b)
{
    if (a->Row() != b->Row())
        return a->Row() < b->Row();
    return a->Col() < b->Col();
}

bool TBaseCellList::LessSheetColRow(const TWorksheetCell* a, const TWorksheetCell* b)
{
    if (a->TabIndex() != b->TabIndex())
        return a->TabIndex() < b->TabIndex();
    if (a->Sheet() != b->Sheet())
        return a->Sheet() < b->Sheet();
    return LessColRow(a, b);
}

bool TBaseCellList::LessSheetRowCol(const TWorksheetCell* a, const TWorksheetCell* b)
{
    if (a->TabIndex() != b->TabIndex())
        return a->TabIndex() < b->TabIndex();
    if (a->Sheet() != b->Sheet())
        return a->Sheet() < b->Sheet();
    return LessRowCol(a, b);
}

int TBaseCellList::CompareCellsAlpha(const TWorksheetCell* a, const TWorksheetCell* b)
{
    // Numbers before texts, numbers by value, texts case-folded: a total order,
    // so the result does not depend on the order the cells were entered in.
    double x = 0, y = 0;
    // A NaN is treated as text, since it compares as neither less nor greater and would break the
    // order.
    const bool na = a->IsNumeric() && a->NumericValue(x) && !std::isnan(x);
    const bool nb = b->IsNumeric() && b->NumericValue(y) && !std::isnan(y);
    if (na != nb)
        return na ? -1 : 1;
    if (na)
        return x < y ? -1 : (x > y ? 1 : 0);
    return a->Value().toCaseFolded().compare(b->Value().toCaseFolded());
}

namespace {

// Sort keys computed once per cell and sort rather than once per comparison:
// the cells sit all over the heap, and case folding allocates.
uint64_t OrderBits(int v)
{
    // Turning over the sign bit makes unsigned order match signed order: in hex, -1 becomes
    // 7FFFFFFF and 0 becomes 80000000, so -1 still comes first.
    return uint32_t(v) ^ 0x80000000u;
}

// Three words compared from k0 to k2, each made of two 32-bit fields with the more significant one
// in the upper half. SortByPositionKeys takes the words apart again and relies on this layout.
struct PositionSortKey {
    uint64_t k0, k1, k2;
    TWorksheetCell* cell;
    bool operator<(const PositionSortKey& o) const
    {
        if (k0 != o.k0)
            return k0 < o.k0;
        if (k1 != o.k1)
            return k1 < o.k1;
        return k2 < o.k2;
    }
};

// Orders by interleave mark, then numbers before texts, then the number or the folded text, and
// last the entry sequence for ties. The number must not be NaN; MakeAlphaKey sees to that by
// keeping such a cell as text.
struct AlphaSortKey {
    int mark;
    bool text;
    double number;
    QString folded;
    int sequence;
    TWorksheetCell* cell;
    bool operator<(const AlphaSortKey& o) const
    {
        if (mark != o.mark)
            return mark < o.mark;
        // Exactly one of the two is a text here, so this key goes first if it is the number.
        if (text != o.text)
            return !text;
        if (!text && number != o.number)
            return number < o.number;
        if (text)
            if (const int c = folded.compare(o.folded); c != 0)
                return c < 0;
        return sequence < o.sequence;
    }
};

int InterleaveMark(const TWorksheetCell* c)
{
    auto* s = dynamic_cast<const TSelectedCell*>(c);
    // Cells of another class, such as quantities, have no mode and count as 0.
    return s ? int(s->InterleaveMode()) : 0;
}

PositionSortKey MakePositionKey(TWorksheetCell* c, TCellListSortOrder order, int mark)
{
    // The mark takes the top field, so cells with different marks form separate blocks before
    // their position counts. The sequence comes last and keeps cells at the same position in entry
    // order.
    const uint64_t m = OrderBits(mark) << 32, seq = OrderBits(c->Sequence());
    auto pair = [](int a, int b) { return OrderBits(a) << 32 | OrderBits(b); };
    switch (order) {
    case clsoColRow: return {m | OrderBits(c->Col()), OrderBits(c->Row()) << 32 | seq, 0, c};
    case clsoRowCol: return {m | OrderBits(c->Row()), OrderBits(c->Col()) << 32 | seq, 0, c};
    // For tab 1, sheet 0, column 3, row 7 the six fields are the mark, 1, 0, 3, 7 and the
    // sequence, each passed through OrderBits.
    case clsoSheetColRow: return {m | OrderBits(c->TabIndex()), pair(c->Sheet(), c->Col()), OrderBits(c->Row()) << 32 | seq, c};
    case clsoSheetRowCol: return {m | OrderBits(c->TabIndex()), pair(c->Sheet(), c->Row()), OrderBits(c->Col()) << 32 | seq, c};
    case clsoSequence:
    case clsoAlpha: break;
    }
    // Serves clsoSequence. Both callers handle clsoAlpha with alpha keys before they would get
    // here.
    return {m | seq, 0, 0, c};
}

AlphaSortKey MakeAlphaKey(TWorksheetCell* c, int mark)
{
    AlphaSortKey k{mark, true, 0, QString(), c->Sequence(), c};
    if (c->IsNumeric() && c->NumericValue(k.number) && !std::isnan(k.number))
        k.text = false;
    else
        k.folded = c->Value().toCaseFolded();
    return k;
}

// Sorts the keys (unless already in order) and writes the cells back in key
// order; true when the order changed.
template <class Key>
bool SortByKeys(std::vector<Key>& keys, std::vector<TWorksheetCell*>& cells)
{
    // Reporting that nothing moved matters: SortBy then leaves the generation alone, and the
    // indexes built for it stay valid.
    if (std::is_sorted(keys.begin(), keys.end()))
        return false;
    std::sort(keys.begin(), keys.end());
    for (size_t i = 0; i < keys.size(); ++i)
        cells[i] = keys[i].cell;
    return true;
}

// Words for the sort, on huge pages where the system gives them: faulting in
// the 4 KB pages of two fresh buffers for half a million cells took longer
// than the sort itself.
struct ScratchWords {
    static constexpr size_t Huge = size_t(2) << 20;
    explicit ScratchWords(size_t n)
    {
        // Rounded up to whole blocks of 2 MB, because aligned_alloc wants a multiple of the
        // alignment: 500000 words are 4000000 bytes and become 4194304.
        const size_t bytes = (n * sizeof(uint64_t) + Huge - 1) / Huge * Huge;
        words = static_cast<uint64_t*>(std::aligned_alloc(Huge, bytes));
        if (!words)
            throw std::bad_alloc();
        // Only a hint, so the result is not looked at; the memory works on normal pages as well.
        // The words are not initialised.
        madvise(words, bytes, MADV_HUGEPAGE);
    }
    ~ScratchWords() { std::free(words); }
    ScratchWords(const ScratchWords&) = delete;
    ScratchWords& operator=(const ScratchWords&) = delete;
    uint64_t* words;
};

// Puts the cells in the order of their position keys; true when the order
// changed. A loaded sheet's cells arrive row by row and are listed column by
// column, and a comparison sort of half a million keys took longer than
// reading them, so the bits that differ between keys are packed into one
// 64-bit word and radix sorted. The keys are read as six 32-bit fields, most
// significant first: bits above a field's highest differing bit are the same
// in every key, so the packed bits order as the keys do, and the index below
// them keeps equal keys in entry order. The last differing field (the entry
// sequence) is left out when it rises with the index anyway. Keys whose
// packed bits and index do not fit go to the comparison sort.
template <class MakeKey>
bool SortByPositionKeys(std::vector<TWorksheetCell*>& cells, MakeKey make)
{
    const size_t n = cells.size();
    if (n < 2)
        return false;
    constexpr int Fields = 6;
    const auto field = [](const PositionSortKey& k, int f) {
        // Fields 0 and 1 are the halves of k0, 2 and 3 those of k1, 4 and 5 those of k2; an even
        // number means the upper half.
        const uint64_t w = f < 2 ? k.k0 : f < 4 ? k.k1 : k.k2;
        return uint32_t(f % 2 == 0 ? w >> 32 : w);
    };
    const PositionSortKey first = make(cells[0]);
    PositionSortKey previous = first;
    bool sorted = true;
    uint32_t differ[Fields] = {};
    bool rises[Fields] = {true, true, true, true, true, true};
    // One pass finds three things: whether the list is in order already, which bits of a field
    // differ from those of the first key, and which fields grow strictly from one cell to the
    // next.
    for (size_t i = 1; i < n; ++i) {
        const PositionSortKey k = make(cells[i]);
        sorted = sorted && !(k < previous);
        for (int f = 0; f < Fields; ++f) {
            differ[f] |= field(k, f) ^ field(first, f);
            rises[f] = rises[f] && field(k, f) > field(previous, f);
        }
        previous = k;
    }
    if (sorted)
        return false;
    int width[Fields];
    // The number of low bits needed to tell the values of a field apart; it is 0 for a field that
    // is the same in all keys.
    for (int f = 0; f < Fields; ++f)
        width[f] = 32 - std::countl_zero(differ[f]);
    // Goes up from the least significant field and stops at the first one that differs. Only that
    // one can be dropped: it decides just between keys that are equal in the other fields, and
    // there the index gives the same order if the field rises with it.
    for (int f = Fields - 1; f >= 0; --f)
        if (width[f] > 0) {
            if (rises[f])
                width[f] = 0;
            break;
        }
    // Bits for the largest index: 500000 cells need 19, as 499999 is below 2^19 = 524288. With 100
    // columns (7 bits) and 5000 rows (13 bits) the total is 39 of the 64 bits.
    const int wi = 64 - std::countl_zero(uint64_t(n - 1));
    int wk = 0;
    for (int w : width)
        wk += w;
    if (wk + wi > 64) {
        std::vector<PositionSortKey> keys;
        keys.reserve(n);
        for (TWorksheetCell* c : cells)
            keys.push_back(make(c));
        return SortByKeys(keys, cells);
    }
    ScratchWords bufferA(n), bufferB(n);
    uint64_t* a = bufferA.words;
    uint64_t* b = bufferB.words;
    for (size_t i = 0; i < n; ++i) {
        // The key is made a second time instead of being stored in the first pass, so make must
        // give the same key for the same cell both times.
        const PositionSortKey k = make(cells[i]);
        uint64_t packed = 0;
        // Each field is cut to its width and appended below the ones before it; a field of width 0
        // is passed over. The index goes in below them all.
        for (int f = 0; f < Fields; ++f)
            if (width[f] > 0)
                packed = packed << width[f] | (field(k, f) & ((uint64_t(1) << width[f]) - 1));
        a[i] = packed << wi | i;
    }
    constexpr int DigitBits = 11;
    std::vector<size_t> count(size_t(1) << DigitBits);
    // Goes from the lowest digit of the packed bits upwards, so 20 bits take two passes. The index
    // bits need no pass, because the words start out in index order. Each pass has to keep the
    // order of equal digits, or it would undo the passes before it.
    for (int shift = wi; shift < wi + wk; shift += DigitBits) {
        const uint64_t mask = (uint64_t(1) << std::min(DigitBits, wi + wk - shift)) - 1;
        std::fill(count.begin(), count.end(), 0);
        for (size_t i = 0; i < n; ++i)
            ++count[(a[i] >> shift) & mask];
        if (count[(a[0] >> shift) & mask] == n)
            continue; // the same digit everywhere: this pass would change nothing
        size_t at = 0;
        // Turns the counts into starting places: 3, 0, 2 becomes 0, 3, 3.
        for (size_t& c : count)
            at += std::exchange(c, at);
        // Read from front to back, so words with the same digit keep their order.
        for (size_t i = 0; i < n; ++i)
            b[count[(a[i] >> shift) & mask]++] = a[i];
        // After this, a points to the newest order, whichever buffer that lies in. The memory is
        // freed through bufferA and bufferB, so exchanging the pointers does no harm to it.
        std::swap(a, b);
    }
    const uint64_t index = (uint64_t(1) << wi) - 1;
    static_assert(sizeof(uintptr_t) <= sizeof(uint64_t));
    // The next loop overwrites cells, so the old pointers are first set aside in b, whose contents
    // are no longer needed.
    for (size_t i = 0; i < n; ++i)
        b[i] = reinterpret_cast<uintptr_t>(cells[i]);
    for (size_t i = 0; i < n; ++i)
        cells[i] = reinterpret_cast<TWorksheetCell*>(uintptr_t(b[a[i] & index]));
    return true;
}

// Where a cell goes in cells already in key order: after its equals.
template <class Key, class MakeKey>
size_t InsertPosition(const std::vector<TWorksheetCell*>& cells, const Key& key, MakeKey make)
{
    // Binary search for the first cell with a greater key, making keys only for the cells it
    // touches. Among 1, 3, 3, 5 a new 3 gets place 3, behind both equals.
    size_t lo = 0, hi = cells.size();
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (key < make(cells[mid]))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

} // namespace

TCellListSortOrder TBaseCellList::EffectiveSortOrder() const
{
    // Alphabetical order with a merge mode is column, row.
    if (m_sortOrder == clsoAlpha && m_mergeMode != clmmNone)
        return clsoColRow;
    return m_sortOrder;
}

void TBaseCellList::SortBy(bool interleaved)
{
    const TCellListSortOrder order = EffectiveSortOrder();
    bool changed = false;
    if (order == clsoAlpha) {
        std::vector<AlphaSortKey> keys;
        keys.reserve(Cells().size());
        for (TWorksheetCell* c : Cells())
            keys.push_back(MakeAlphaKey(c, interleaved ? InterleaveMark(c) : 0));
        changed = SortByKeys(keys, Cells());
    } else {
        changed = SortByPositionKeys(Cells(), [order, interleaved](TWorksheetCell* c) {
            return MakePositionKey(c, order, interleaved ? InterleaveMark(c) : 0);
        });
    }
    if (changed)
        ++m_generation; // list order changed: indexes that keep list order are stale
}

// The cell must not be in the list yet, and the list must be in the order SortBy gives for the
// present modes. The keys have to be built as they are there, or the next full sort would move the
// cell elsewhere.
size_t TBaseCellList::SortedInsertPosition(TWorksheetCell* aCellObj) const
{
    const TCellListSortOrder order = EffectiveSortOrder();
    const bool interleaved = m_interleave;
    const int mark = interleaved ? InterleaveMark(aCellObj) : 0;
    if (order == clsoAlpha)
        return InsertPosition(Cells(), MakeAlphaKey(aCellObj, mark), [&](TWorksheetCell* c) {
            return MakeAlphaKey(c, interleaved ? InterleaveMark(c) : 0);
        });
    return InsertPosition(Cells(), MakePositionKey(aCellObj, order, mark), [&](TWorksheetCell* c) {
        return MakePositionKey(c, order, interleaved ? InterleaveMark(c) : 0);
    });
}

void TBaseCellList::SortInterleaved()
{
    SortBy(true);
}

void TBaseCellList::SortCells()
{
    SortBy(false);
}

void TBaseCellList::SetSortOrder(TCellListSortOrder Value)
{
    if (Value == m_sortOrder)
        return;
    // Set first, because Resort reads it through EffectiveSortOrder. Inside an update bracket
    // Resort and Notify leave the work to EndUpdate.
    m_sortOrder = Value;
    if (!Cells().empty()) {
        MarkModified();
        Resort();
        Notify();
    }
}

// Takes over the cell, gives it the next sequence number in place of any it had, and raises MaxRow
// and MaxCol to take it in. The cell is appended before OnAddCell, so the handler finds it in the
// list.
void TBaseCellList::Add(TWorksheetCell* aCellObj)
{
    aCellObj->SetSequence(m_sequence);
    m_maxRow = std::max(m_maxRow, aCellObj->Row());
    m_maxCol = std::max(m_maxCol, aCellObj->Col());
    aCellObj->SetParentList(this);
    Cells().push_back(aCellObj);
    if (aCellObj->Value().size() > m_longest.size())
        m_longest = aCellObj->Value();
    m_sequence = Count() + 1;
    if (OnAddCell)
        OnAddCell(this, aCellObj);
    // Outside an update bracket the list is in order: the new cell goes to
    // its place rather than re-sorting the list (a pasted column would be
    // quadratic). Its key is read after OnAddCell, which may change it.
    if (m_updateCount == 0 && Cells().size() > 1) {
        // Taken out again so that the search covers only the cells that are already in order.
        Cells().pop_back();
        Cells().insert(Cells().begin() + ptrdiff_t(SortedInsertPosition(aCellObj)), aCellObj);
    }
    MarkModified();
    Notify();
}

// The index must be valid, as it is not checked. With freeCell false the caller has to look after
// the cell.
void TBaseCellList::RemoveAt(int index, bool freeCell)
{
    TWorksheetCell* cell = Cells()[size_t(index)];
    Cells().erase(Cells().begin() + index);
    for (size_t i = size_t(index); i < Cells().size(); ++i)
        Cells()[i]->DecSequence();
    m_sequence = Count() + 1;
    if (freeCell)
        delete cell;
    MarkModified();
    Notify();
}

// Deletes the cell, so the pointer is dead afterwards. Returns the index it had, or -1 when it was
// not in the list and nothing happened.
int TBaseCellList::Remove(TWorksheetCell* aCellObj)
{
    const int i = IndexOf(aCellObj);
    if (i >= 0)
        RemoveAt(i, true);
    return i;
}

// Takes the cell out without deleting it; the caller owns it from then on. The parent is reset
// only while it is still this list, so a new parent set by an OnChange handler in the meantime
// stays.
TWorksheetCell* TBaseCellList::Extract(TWorksheetCell* aCellObj)
{
    const int i = IndexOf(aCellObj);
    if (i < 0)
        return nullptr;
    RemoveAt(i, false);
    if (aCellObj->ParentList() == this)
        aCellObj->SetParentList(nullptr);
    return aCellObj;
}

void TBaseCellList::Clear()
{
    const bool had = Count() > 0;
    m_deferred.reset(); // never made: nothing to free
    m_madeFrom.reset();
    for (TWorksheetCell* c : m_cells)
        delete c;
    m_cells.clear();
    // Ends any open update bracket, so the event below is not held back. The sort order and the
    // two modes are kept.
    m_updateCount = 0;
    m_sequence = 1;
    m_maxRow = 0;
    m_maxCol = 0;
    ++m_generation;
    if (had) {
        MarkModified();
        Notify();
    }
}

void TBaseCellList::ClearForTab(int aTabIndex)
{
    // Goes backwards, as a removal shifts only the cells behind the index, which have been looked
    // at already.
    for (int i = Count() - 1; i >= 0; --i)
        if (Cells()[size_t(i)]->TabIndex() == aTabIndex)
            Remove(Cells()[size_t(i)]);
}

void TBaseCellList::RemoveWorksheet(int aTabIndex)
{
    BeginUpdate();
    for (int i = Count() - 1; i >= 0; --i)
        if (Cells()[size_t(i)]->TabIndex() == aTabIndex)
            Remove(Cells()[size_t(i)]);
    // The tabs behind the removed one move up: without tab 1, tab 3 becomes 2. This changes
    // positions even when no cell was removed, which is why the generation is stepped below.
    for (TWorksheetCell* c : Cells())
        if (c->TabIndex() > aTabIndex)
            c->SetTabIndex(c->TabIndex() - 1);
    ++m_generation;
    EndUpdate(true);
}

int TBaseCellList::IndexOf(const TWorksheetCell* aCell) const
{
    // Searched from the end: the cells just worked on are usually the last ones.
    for (size_t i = Cells().size(); i-- > 0;)
        if (Cells()[i] == aCell)
            return int(i);
    return -1;
}

int TBaseCellList::SheetCellCount(int aTabIndex) const
{
    return int(std::count_if(Cells().begin(), Cells().end(), [&](const TWorksheetCell* c) { return c->TabIndex() == aTabIndex; }));
}

// Walks the list and returns the first match in list order; PositionIndex keeps the same cell when
// two share a position.
TWorksheetCell* TBaseCellList::GetCell(int TabIndex, int Sheet, int Col, int Row) const
{
    for (TWorksheetCell* c : Cells())
        if (c->TabIndex() == TabIndex && c->Sheet() == Sheet && c->Col() == Col && c->Row() == Row)
            return c;
    return nullptr;
}

// Finds a cell by arithmetic as long as the adopted full grid is unchanged: with 3 rows, column 2,
// row 1 lies at 1 * 3 + 0 = 3. The position is compared once more, so a request for another tab or
// sheet is not answered with the wrong cell. A nullptr means that this shortcut has no answer, not
// that the cell is missing.
TWorksheetCell* TBaseCellList::AdoptedCell(int TabIndex, int Sheet, int Col, int Row) const
{
    if (m_adoptedGeneration != m_generation || Col < 1 || Row < 1 || Col > m_maxCol || Row > m_maxRow)
        return nullptr;
    const size_t i = size_t(Col - 1) * size_t(m_maxRow) + size_t(Row - 1);
    if (i >= size_t(Count()))
        return nullptr;
    TWorksheetCell* c = Cells()[i];
    return c->TabIndex() == TabIndex && c->Sheet() == Sheet && c->Col() == Col && c->Row() == Row ? c : nullptr;
}

const std::unordered_map<TBaseCellList::PosKey, TWorksheetCell*, TBaseCellList::PosHash>& TBaseCellList::PositionIndex() const
{
    // Rebuilt on the first use after a change of generation. The index holds plain pointers and
    // copies of the positions, so whatever removes or moves cells has to step the counter.
    if (m_posIndexGeneration != m_generation) {
        m_posIndex.clear();
        m_posIndex.reserve(Cells().size());
        for (TWorksheetCell* c : Cells())
            m_posIndex.emplace(PosKey{c->TabIndex(), c->Sheet(), c->Col(), c->Row()}, c); // first in list order wins
        m_posIndexGeneration = m_generation;
    }
    return m_posIndex;
}

TWorksheetCell* TBaseCellList::NeighbourCell(const TWorksheetCell* cell, TCellSelectionDirection direction) const
{
    // Stays on the same tab and sheet, within rows 1 to MaxRow and columns 1 to MaxCol. A nullptr
    // can mean the edge or a position without a cell.
    int col = cell->Col(), row = cell->Row();
    switch (direction) {
    case csdUp: if (row <= 1) return nullptr; --row; break;
    case csdDown: if (row >= m_maxRow) return nullptr; ++row; break;
    case csdLeft: if (col <= 1) return nullptr; --col; break;
    case csdRight: if (col >= m_maxCol) return nullptr; ++col; break;
    case csdUnknown: return nullptr;
    }
    const auto& index = PositionIndex();
    const auto it = index.find(PosKey{cell->TabIndex(), cell->Sheet(), col, row});
    return it == index.end() ? nullptr : it->second;
}

QRect TBaseCellList::Extent(int aTabIndex) const
{
    bool found = false;
    int left = 0, top = 0, right = 0, bottom = 0;
    for (const TWorksheetCell* c : Cells()) {
        // A tab index of -1 takes in the cells of all tabs.
        if (aTabIndex != -1 && c->TabIndex() != aTabIndex)
            continue;
        if (!found) {
            left = right = c->Col();
            top = bottom = c->Row();
            found = true;
        } else {
            right = std::max(right, c->Col());
            bottom = std::max(bottom, c->Row());
        }
    }
    if (!found)
        return QRect();
    // Both corners belong to the rectangle: columns 2 to 4 give a width of 3. Without a matching
    // cell the result is the null rectangle above.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

void TBaseCellList::InsertColAt(int aNewColIndex, int aTabIndex, int aSheetIndex, const TWorkSheetCellClass& aNewCellClass)
{
    BeginUpdate();
    // The old cells have to move first, or the new ones, which get aNewColIndex, would be shifted
    // as well. Inserting at 2 turns columns 2 and 3 into 3 and 4.
    for (TWorksheetCell* c : Cells())
        if (c->TabIndex() == aTabIndex && c->Sheet() == aSheetIndex && c->Col() >= aNewColIndex && c->Col() <= m_maxCol
            && c->Row() >= 0 && c->Row() <= m_maxRow)
            c->SetCol(c->Col() + 1);
    ++m_maxCol;
    MarkModified();
    if (aNewCellClass) {
        const int rows = m_maxRow;
        for (int r = 1; r <= rows; ++r) {
            // Each call makes one cell, and Add takes it over. A null result ends the filling.
            TWorksheetCell* cell = aNewCellClass();
            if (!cell)
                break;
            cell->SetTabIndex(aTabIndex);
            cell->SetSheet(aSheetIndex);
            cell->SetCol(aNewColIndex);
            cell->SetRow(r);
            Add(cell);
        }
    }
    EndUpdate(true);
}

void TBaseCellList::SetInterleave(bool Value)
{
    if (Value == m_interleave)
        return;
    // Interleaving and merging exclude each other. Switching this on parks the merge mode, and
    // switching it off brings that mode back. The field is set directly, since SetMergeMode would
    // fire its own events as well.
    m_interleave = Value;
    // The handler is called with the flag already changed, but before the merge mode and the order
    // of the cells follow.
    if (BeforeInterleaveChanged)
        BeforeInterleaveChanged(this, m_interleave);
    if (m_interleave) {
        m_savedMergeMode = m_mergeMode;
        m_mergeMode = clmmNone;
        // Interleaving is now asked for directly, so the note SetMergeMode keeps for bringing it
        // back is dropped.
        m_savedInterleave = false;
    } else {
        m_mergeMode = m_savedMergeMode;
    }
    MarkModified();
    Resort();
    Notify();
    if (OnChangeInterleave)
        OnChangeInterleave(this);
}

void TBaseCellList::SetMergeMode(TCellListMergeMode Value)
{
    if (Value == m_mergeMode)
        return;
    m_mergeMode = Value;
    if (BeforeMergeChanged)
        BeforeMergeChanged(this, m_mergeMode);
    // The counterpart of SetInterleave: a merge mode switches interleaving off but remembers it,
    // and going back to clmmNone switches it on again. The parked merge mode is reset, so it
    // cannot return later in place of the one chosen here.
    if (m_mergeMode != clmmNone && m_interleave) {
        m_savedInterleave = true;
        m_interleave = false;
        m_savedMergeMode = clmmNone;
    } else if (m_mergeMode == clmmNone && m_savedInterleave) {
        m_savedInterleave = false;
        m_interleave = true;
    }
    MarkModified();
    if (!Cells().empty()) { // the order depends on both modes
        // Called directly and not through Resort, so the order is brought up to date inside an
        // update bracket too.
        if (m_interleave)
            SortInterleaved();
        else
            SortCells();
    }
    if (OnChangeMergeMode)
        OnChangeMergeMode(this);
    Notify();
}

void TBaseCellList::SetMergeSeparator(const QString& Value)
{
    if (Value == m_mergeSeparator)
        return;
    m_mergeSeparator = Value;
    Changed();
}

void TBaseCellList::SetSequenceNumberDisplay(TXLSSequenceNumberDisplay Value)
{
    if (Value == m_sequenceNumberDisplay)
        return;
    m_sequenceNumberDisplay = Value;
    Changed();
}

void TBaseCellList::WriteCells(plat::JsonObject& o) const
{
    plat::JsonArray cells;
    for (const TWorksheetCell* c : Cells())
        cells.add(c->asJSON());
    o.add(QStringLiteral("Cells"), cells);
}

plat::JsonObject TBaseCellList::asJSON() const
{
    plat::JsonObject o;
    TRttiObjectStreamer::WritePropsToJson(o, this);
    WriteCells(o);
    return o;
}

void TBaseCellList::fromJson(const plat::JsonObject& aJsonValue, const IWorksheetCellLookup* aWorkbookSheets)
{
    TRttiObjectStreamer::ReadPropsFromJson(aJsonValue, this);
    // One bracket around the loop, so the list is sorted once at the end and not for each cell.
    // Cells that were in the list before stay in it.
    BeginUpdate();
    try {
        for (const plat::JsonValue& v : JsonArrayMember(aJsonValue, QStringLiteral("Cells"))) {
            const plat::JsonObject& jo = JsonObjectOf(v);
            std::unique_ptr<TWorksheetCell> cell;
            if (jo.contains(QStringLiteral("InterleaveMode")))
                cell = std::make_unique<TSelectedCell>();
            else if (jo.contains(QStringLiteral("DefaultQty")))
                cell = std::make_unique<TQuantityCell>();
            else if (jo.contains(QStringLiteral("Modified")))
                cell = std::make_unique<TEditCell>();
            else
                throw EJsonLoadException(QStringLiteral("Unknown cell type in TBaseCellList.fromJson"));
            cell->fromJson(jo);
            if (aWorkbookSheets) {
                // The tab is checked before the look-up, so a list stored with a tab that the
                // workbook lacks ends in an exception.
                if (cell->TabIndex() < 0 || cell->TabIndex() >= aWorkbookSheets->SheetCount())
                    IndexError(cell->TabIndex());
                if (const TWorksheetCell* current = aWorkbookSheets->SheetCell(cell->TabIndex(), cell->Col(), cell->Row())) {
                    // The present text of the workbook wins over the stored one, and the
                    // difference marks the list as modified. Where the workbook has no cell, the
                    // stored text is kept.
                    if (current->Value() != cell->Value()) {
                        cell->SetValue(current->Value());
                        MarkModified();
                    }
                }
            }
            Add(cell.release());
        }
    } catch (...) {
        // The bracket has to be closed before the exception goes on, or the open count would hold
        // back later sorts and events. Cells added so far stay; the one being read is freed by its
        // unique_ptr.
        EndUpdate(false);
        throw;
    }
    // Sorts but fires no event; if the list was modified, the flag stays set and a later Notify
    // reports it.
    EndUpdate(false);
}

// ---- selected cells ----------------------------------------------------------------

TCellList::TCellList()
    : m_transforms(std::make_unique<TOutputTransformList>(true)), m_intervals(std::make_unique<TIntervalTextList>(true))
{
}

const TPropClass& TCellList::ClassProps()
{
    using T = TCellList;
    static const TPropClass c("TCellList", &TBaseCellList::ClassProps(),
                              {xlsprops::Str("Longest", &T::Longest, &T::SetLongest)});
    return c;
}

void TCellList::Clear(TClearMiscOptions aOptions)
{
    // Done before the base call, because that one can fire OnChange, and the handler should not
    // see the old transforms and intervals.
    if (aOptions.contains(cmTransformations))
        m_transforms->Clear();
    if (aOptions.contains(cmIntervals))
        m_intervals->Clear();
    TBaseCellList::Clear();
}

const std::vector<TWorksheetCell*>& TCellList::LineCells(bool byColumn, int tab, int line)
{
    // The cells are grouped once per generation and direction, then looked up. The sheet is not
    // part of the key, so a line runs across the sheets of a tab. The returned reference holds
    // until the next rebuild.
    if (m_lineIndexGeneration != Generation() || m_lineIndexByColumn != byColumn) {
        m_lineIndex.clear();
        // The tab goes into the upper half and the line into the lower one: tab 2, row 5 gives 2 *
        // 4294967296 + 5 = 8589934597. The cast to uint32_t keeps a negative line from spilling
        // into the tab.
        for (TWorksheetCell* c : Cells())
            m_lineIndex[(int64_t(c->TabIndex()) << 32) | uint32_t(byColumn ? c->Col() : c->Row())].push_back(c);
        m_lineIndexGeneration = Generation();
        m_lineIndexByColumn = byColumn;
    }
    static const std::vector<TWorksheetCell*> none;
    const auto it = m_lineIndex.find((int64_t(tab) << 32) | uint32_t(line));
    return it == m_lineIndex.end() ? none : it->second;
}

// Builds the text for the item at index and leaves the cells that went into it in m_related.
// Without merging that is the item alone. Otherwise the cells of its line are gathered, empty ones
// are filled or dropped, and the pieces are ordered and joined. An index out of range throws, with
// m_related already emptied.
QString TCellList::MergedOutput(int index)
{
    m_related.clear();
    if (index < 0 || index >= Count())
        IndexError(index);
    TWorksheetCell* item = Cells()[size_t(index)];
    if (MergeMode() == clmmNone) {
        m_related.push_back(item);
        return TStringProcessor::ReduceString(item->Value(), StringReduceOption());
    }
    const bool blanks = Options().contains(ooIncludeBlankCells);
    // Merging down a column needs both the option and an order by column; in other cases the cells
    // of the row are merged.
    const bool byColumn = Options().contains(ooAllowMergeByCol) && (SortOrder() == clsoColRow || SortOrder() == clsoSheetColRow);
    // The neighbour look-ups below use the position index, so this stays valid.
    const std::vector<TWorksheetCell*>& line = LineCells(byColumn, item->TabIndex(), byColumn ? item->Col() : item->Row());
    std::unordered_set<const TWorksheetCell*> seen; // only for long rows; short ones are searched
    const bool useSet = line.size() > 32;
    for (TWorksheetCell* c : line) {
        TWorksheetCell* use = c;
        if (c->IsEmpty() && Options().contains(ooAutoFillCellValues)) {
            // Climbs to the nearest cell with text in the same column. A position without a cell
            // ends the climb; the empty cell is then kept, and the test for blanks below decides
            // about it.
            TWorksheetCell* up = NeighbourCell(c, csdUp);
            while (up && up->IsEmpty())
                up = NeighbourCell(up, csdUp);
            if (up)
                use = up;
        }
        if (use->IsEmpty() && !blanks)
            continue;
        // Filling can bring in the same cell more than once: down a column with A and two empty
        // cells below it, both of them turn into A, which must appear only once.
        const bool fresh = useSet ? seen.insert(use).second
                                  : std::find(m_related.begin(), m_related.end(), use) == m_related.end();
        if (fresh)
            m_related.push_back(use);
    }
    // Order the pieces of the item.
    const bool perSheet = MergeMode() == clmmMergePerSheet;
    switch (SortOrder()) {
    case clsoColRow:
    case clsoSheetColRow:
        // The pieces of a column are put in row order and those of a row in column order. Merging
        // per sheet compares tab and sheet first, so the pieces of a sheet stay together.
        if (byColumn)
            std::stable_sort(m_related.begin(), m_related.end(), perSheet ? LessSheetRowCol : LessRowCol);
        else
            std::stable_sort(m_related.begin(), m_related.end(), perSheet ? LessSheetColRow : LessColRow);
        break;
    case clsoRowCol:
    case clsoSheetRowCol:
        std::stable_sort(m_related.begin(), m_related.end(), perSheet ? LessSheetRowCol : LessRowCol);
        break;
    case clsoSequence:
    case clsoAlpha:
        // The pieces stay as they follow each other in the list.
        break;
    }
    const QString sep = MergeSeparator();
    QString text;
    for (const TWorksheetCell* c : m_related) {
        const QString v = c->Value();
        // A separator needs text before it, so leading empty pieces add nothing. With - as
        // separator, the pieces a, empty, b give a--b. Without a separator the empty piece becomes
        // one blank and gives "a b", unless the reduce option is sroRemove.
        if (!sep.isEmpty() && !text.isEmpty())
            text += sep + v;
        else if (blanks && !sep.startsWith(QLatin1Char(' ')) && !text.isEmpty() && v.isEmpty()
                 && StringReduceOption() != sroRemove)
            text += QLatin1Char(' ');
        else
            text += v;
    }
    return TStringProcessor::ReduceString(text, StringReduceOption());
}

QString TCellList::TransformedOutput(int index, bool)
{
    // The transforms get the merged and already reduced text, not the values of the single cells.
    const QString merged = MergedOutput(index);
    if (m_transforms->Enabled())
        return m_transforms->GetOutput(merged, index);
    return merged;
}

int TCellList::AddTransform(TBaseTransformObject* Value)
{
    const int i = m_transforms->Add(Value);
    Changed();
    return i;
}

int TCellList::RemoveTransform(int index)
{
    const int i = m_transforms->Remove(index);
    Changed();
    return i;
}

void TCellList::ClearTransformations()
{
    if (m_transforms->Count() > 0) {
        // Marks the list without calling Notify, so OnChange comes with a later event. With no
        // transforms there is nothing to report.
        m_transforms->Clear();
        MarkModified();
    }
}

void TCellList::ClearIntervals()
{
    if (m_intervals->Count() > 0) {
        m_intervals->Clear();
        MarkModified();
    }
}

int TCellList::InterleavedCount() const
{
    // Counts the marked cells whether or not interleaving is switched on in the list.
    return int(std::count_if(Cells().begin(), Cells().end(), [](const TWorksheetCell* c) {
        auto* s = dynamic_cast<const TSelectedCell*>(c);
        return s && s->InterleaveMode() == cilInterleaved;
    }));
}

void TCellList::WriteCells(plat::JsonObject& o) const
{
    TBaseCellList::WriteCells(o);
    o.add(QStringLiteral("Transforms"), m_transforms->asJSON());
    o.add(QStringLiteral("Intervals"), m_intervals->asJSON());
}

void TCellList::fromJson(const plat::JsonObject& aJsonValue, const IWorksheetCellLookup* aWorkbookSheets)
{
    TBaseCellList::fromJson(aJsonValue, aWorkbookSheets);
    // WriteCells stores both members together, so Transforms being there stands for Intervals as
    // well. Without it both lists stay as they were.
    if (aJsonValue.contains(QStringLiteral("Transforms"))) {
        m_transforms->fromJson(JsonObjectMember(aJsonValue, QStringLiteral("Transforms")));
        m_intervals->fromJson(JsonObjectMember(aJsonValue, QStringLiteral("Intervals")));
    }
}

// ---- quantity cells -------------------------------------------------------------------

TQuantityCellList::TQuantityCellList()
{
    // Set directly, since a new list has no cells to sort and no change to report.
    m_sortOrder = clsoSheetRowCol;
}

const TPropClass& TQuantityCellList::ClassProps()
{
    using T = TQuantityCellList;
    static const TPropClass c("TQuantityCellList", &TBaseCellList::ClassProps(),
                              {xlsprops::Int64("DefaultQuantity", &T::DefaultQuantity, &T::SetDefaultQuantity)});
    return c;
}

void TQuantityCellList::Add(TWorksheetCell* aCellObj)
{
    // The default is handed over before the base call, so a handler called from there reads the
    // same Quantity as the total below. Cells of another class are stored but not counted.
    auto* q = dynamic_cast<TQuantityCell*>(aCellObj);
    if (q)
        q->SetDefaultQty(m_defaultQuantity);
    TBaseCellList::Add(aCellObj);
    if (q) {
        const int64_t qty = q->Quantity();
        // The total stops at 2147483647 instead of growing past it.
        m_total = std::min<int64_t>(m_total + qty, MaxInt32);
        m_max = std::max(m_max, qty);
    }
}

int TQuantityCellList::Remove(TWorksheetCell* aCellObj)
{
    // The quantity is read before the base call deletes the cell. A cell that is not in this list
    // must not lower the total.
    if (auto* q = dynamic_cast<TQuantityCell*>(aCellObj); q && IndexOf(aCellObj) >= 0)
        m_total -= q->Quantity();
    const int i = TBaseCellList::Remove(aCellObj);
    if (Cells().empty())
        m_total = 0;
    return i;
}

void TQuantityCellList::Clear()
{
    // Reset before the base call, whose OnChange would otherwise show the old total.
    m_total = 0;
    TBaseCellList::Clear();
}

void TQuantityCellList::SetSortOrder(TCellListSortOrder Value)
{
    // GetQuantityCell searches by position, so the two orders that ignore positions are refused
    // before anything is changed.
    if (Value == clsoSequence || Value == clsoAlpha)
        throw EInvalidQuantityCellSortOrder(QStringLiteral("Sequential sort order is not valid for quanity cell list."));
    TBaseCellList::SetSortOrder(Value);
}

TCellListSortOrder TQuantityCellList::EffectiveSortOrder() const
{
    // Quantities are looked up by position: always per sheet.
    return m_sortOrder == clsoRowCol || m_sortOrder == clsoSheetRowCol ? clsoSheetRowCol : clsoSheetColRow;
}

void TQuantityCellList::SortCells()
{
    InvalidateIndexes();
    SortBy(false);
    // Taken after SortBy, which steps the generation when it moves cells; a value from before
    // would be stale and the next look-up would sort again.
    m_sortedGeneration = Generation();
}

// Binary search by tab and then along one axis: the row in an order by row, otherwise the column.
// The other index is not compared, so in an order by row a quantity in column 5 of row 7 answers
// for row 7 whatever ColIndex says.
TQuantityCell* TQuantityCellList::GetQuantityCell(int TabIndex, int ColIndex, int RowIndex)
{
    if (Cells().empty())
        return nullptr;
    // Sorted once per change of the list rather than once per look-up.
    if (m_sortedGeneration != Generation())
        SortCells();
    // Has to be the same test as in EffectiveSortOrder, which decides how the cells really lie.
    const bool rowMajor = m_sortOrder == clsoRowCol || m_sortOrder == clsoSheetRowCol;
    int lo = 0, hi = Count() - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const TWorksheetCell* c = Cells()[size_t(mid)];
        int cmp = c->TabIndex() < TabIndex ? -1 : (c->TabIndex() > TabIndex ? 1 : 0);
        if (cmp == 0) {
            const int key = rowMajor ? c->Row() : c->Col();
            const int want = rowMajor ? RowIndex : ColIndex;
            cmp = key < want ? -1 : (key > want ? 1 : 0);
        }
        if (cmp == 0)
            return dynamic_cast<TQuantityCell*>(Cells()[size_t(mid)]);
        if (cmp < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return nullptr;
}

int64_t TQuantityCellList::getQuantity(int TabIndex, int ColIndex, int RowIndex)
{
    if (TQuantityCell* c = GetQuantityCell(TabIndex, ColIndex, RowIndex))
        return c->Quantity();
    // For a position without a cell. A cell whose text is no number answers with its own copy of
    // the default, which Add and SetDefaultQuantity hand to it.
    return m_defaultQuantity;
}

// Judges from the first cell of the tab how the quantities run. The counts include that cell, so
// both are at least 1. B2, B3 and B4 give 3 in the column and 1 in the row, hence roColumn; a
// single cell gives 1 and 1, hence roNone. With an empty list aSourceCell is not touched.
TRangeOrientation TQuantityCellList::Orientation(int aTabIndex, TWorksheetCell*& aSourceCell) const
{
    if (Cells().empty())
        return roNone;
    aSourceCell = nullptr;
    for (TWorksheetCell* c : Cells())
        if (c->TabIndex() == aTabIndex) {
            aSourceCell = c;
            break;
        }
    if (!aSourceCell)
        return roNone;
    int inCol = 0, inRow = 0;
    for (const TWorksheetCell* c : Cells()) {
        if (c->TabIndex() != aTabIndex)
            continue;
        if (c->Col() == aSourceCell->Col())
            ++inCol;
        if (c->Row() == aSourceCell->Row())
            ++inRow;
    }
    if (inRow < inCol && inRow == 1)
        return roColumn;
    if (inCol < inRow && inCol == 1)
        return roRow;
    if (inCol > 1 && inRow > 1)
        return roBoth;
    return roNone;
}

void TQuantityCellList::SetDefaultQuantity(int64_t Value)
{
    if (Value == m_defaultQuantity)
        return;
    m_defaultQuantity = Value;
    // Each quantity cell has its own copy of the default, which its Quantity falls back to.
    for (TWorksheetCell* c : Cells())
        if (auto* q = dynamic_cast<TQuantityCell*>(c))
            q->SetDefaultQty(Value);
    Changed();
}

double TQuantityCellList::MeanQuantity() const
{
    // A total of 10 over 4 cells gives 2.5, while 1 over 4 is raised to 1. An empty list or a
    // total of 0 gives the default quantity.
    if (!Cells().empty() && m_total != 0)
        return std::max(double(m_total) / double(Count()), 1.0);
    return double(m_defaultQuantity);
}

// ---- deselected cells ----------------------------------------------------------------

void TDeselectedList::Clear(TClearCellTypes aCellTypes)
{
    for (int i = Count() - 1; i >= 0; --i) {
        TWorksheetCell* c = Cells()[size_t(i)];
        // ctSelected takes a cell whatever its class; ctQuantity alone takes only quantity cells.
        // The loop runs backwards because Remove shifts the cells behind the index.
        if (aCellTypes.contains(ctSelected) || (aCellTypes.contains(ctQuantity) && dynamic_cast<TQuantityCell*>(c)))
            Remove(c);
    }
}

void TDeselectedList::ClearForTab(int aTabIndex, TClearCellTypes aCellTypes)
{
    for (int i = Count() - 1; i >= 0; --i) {
        TWorksheetCell* c = Cells()[size_t(i)];
        // Cells of other tabs stay; for the rest the choice is the same as in Clear.
        if (c->TabIndex() != aTabIndex)
            continue;
        if (aCellTypes.contains(ctSelected) || (aCellTypes.contains(ctQuantity) && dynamic_cast<TQuantityCell*>(c)))
            Remove(c);
    }
}

// ---- drawing in the grid ---------------------------------------------------------------

void TWorksheetCellBorders::Draw(plat::Canvas& C, const plat::Rect& R) const
{
    // The box ends up 1 further out at the left and top only, since the next two lines take the
    // widening back at the right and bottom.
    plat::Rect r = plat::InflateRect(R, 1, 1);
    r.Right -= 1;
    r.Bottom -= 1;
    // Sets the pen for one edge and draws it; an edge without a style leaves canvas and pen alone.
    // Styles that are not named below fall back to a solid line of width 1. Thick and double come
    // out alike, as a solid line of width 2.
    auto edge = [&C](const TWorksheetCellBorder& b, int x1, int y1, int x2, int y2) {
        if (b.Style == wcbsNone)
            return;
        switch (b.Style) {
        case wcbsDashed: case wcbsMedium_dashed: C.pen.Style = plat::psDash; break;
        case wcbsDotted: C.pen.Style = plat::psDot; break;
        case wcbsDash_dot: case wcbsMedium_dash_dot: case wcbsSlanted_dash_dot: C.pen.Style = plat::psDashDot; break;
        case wcbsDash_dot_dot: case wcbsMedium_dash_dot_dot: C.pen.Style = plat::psDashDotDot; break;
        default: C.pen.Style = plat::psSolid; break;
        }
        switch (b.Style) {
        case wcbsMedium: case wcbsThick: case wcbsDouble: case wcbsMedium_dashed: case wcbsMedium_dash_dot:
        case wcbsMedium_dash_dot_dot:
            C.pen.Width = 2;
            break;
        default:
            C.pen.Width = 1;
            break;
        }
        C.pen.PenColor = b.Color;
        C.MoveTo(x1, y1);
        C.LineTo(x2, y2);
    };
    // edge changes the style, width and colour of the pen, so the caller's pen is kept here and
    // put back at the end.
    const plat::Pen saved = C.pen;
    edge(Top, r.Left, r.Top, r.Right, r.Top);
    edge(Right, r.Right, r.Top, r.Right, r.Bottom);
    edge(Bottom, r.Right, r.Bottom, r.Left, r.Bottom);
    edge(Left, r.Left, r.Bottom, r.Left, r.Top);
    C.pen = saved;
}

// Paints from back to front: background, corner mark, borders, text. The order matters, because a
// later step covers what lies under it. The font colour is left changed and the brush is left
// solid.
void TWorksheetCell::GridDrawCell(plat::Canvas& Canvas, const plat::Rect& Rect, bool, TColor BgColor, bool aBorders) const
{
    const auto* selected = dynamic_cast<const TSelectedCell*>(this);
    TColor bg = BgColor;
    // With a BgColor of 0, and for edit cells in any case, the cell's own colour is used.
    // Interleaved and quantity cells take a shade derived from BgColor, and a plain selected cell
    // takes BgColor itself.
    if (BgColor == 0 || dynamic_cast<const TEditCell*>(this))
        bg = GetBackgroundColor();
    else if (selected && selected->InterleaveMode() == cilInterleaved)
        bg = TGraphicUtils::getInterleaveColor(BgColor);
    else if (dynamic_cast<const TQuantityCell*>(this))
        bg = TGraphicUtils::getRepeatsColor(BgColor);
    Canvas.brush.Style = plat::bsSolid;
    Canvas.brush.BrushColor = bg;
    Canvas.FillRect(Rect);
    if (selected && selected->InterleaveMode() == cilInterleaved && !(ParentList() && ParentList()->Interleave())) {
        // Corner mark of a cell that would be interleaved once interleaving is on.
        const int h = Rect.Height();
        // A triangle in the lower left corner: with a height of 20 it begins 5 below the top and
        // reaches 15 to the right along the bottom.
        const plat::Point corner[] = {{Rect.Left, Rect.Top + h / 4}, {Rect.Left, Rect.Bottom},
                                      {Rect.Left + h * 3 / 4, Rect.Bottom}};
        Canvas.brush.BrushColor = BgColor;
        Canvas.pen.PenColor = BgColor;
        Canvas.Polygon(corner);
    }
    if (aBorders && m_borders.Any())
        m_borders.Draw(Canvas, Rect);
    // Goes by the colour that was really painted, not by BgColor, so the text stands out against
    // it.
    Canvas.font.FontColor = TGraphicUtils::isColorDark(bg) ? plat::clWhite : plat::clBlack;
    Canvas.brush.Style = plat::bsClear;
    // DT_NOPREFIX shows an & in the text as it is instead of underlining the letter after it.
    unsigned format = plat::DT_SINGLELINE | plat::DT_VCENTER | plat::DT_NOPREFIX;
    if (m_alignment == caRight)
        format |= plat::DT_RIGHT;
    else if (m_alignment == caCentre)
        format |= plat::DT_CENTER;
    plat::Rect textRect = Rect;
    Canvas.DrawText(m_value, textRect, format);
    Canvas.brush.Style = plat::bsSolid;
}

void TSelectedCell::GridDrawCell(plat::Canvas& Canvas, const plat::Rect& Rect, bool aShowSequenceNumber, TColor BgColor,
                                 bool aBorders) const
{
    // The cell has to be painted first, as the box with the number lies over it.
    TWorksheetCell::GridDrawCell(Canvas, Rect, aShowSequenceNumber, BgColor, aBorders);
    if (!aShowSequenceNumber)
        return;
    const plat::Font savedFont = Canvas.font;
    Canvas.font.SetSize(7);
    Canvas.font.FontColor = plat::clWhite;
    const QString text = QString::number(Sequence());
    // Measured after the small font is set, since the box is sized to fit this text.
    const plat::Size size = Canvas.TextExtent(text);
    // The box sticks out over the upper left corner: a cell at (100, 50) gets its number at (96,
    // 46) and the box from (94, 44).
    const int x = Rect.Left - 4, y = Rect.Top - 4;
    Canvas.brush.Style = plat::bsSolid;
    Canvas.brush.BrushColor = plat::RGB(80, 200, 120);
    Canvas.pen.PenColor = plat::cl3DDkShadow;
    Canvas.pen.Width = 1;
    Canvas.pen.Style = plat::psSolid;
    Canvas.Rectangle(x - 2, y - 2, x + size.cx + 2, y + size.cy + 2);
    Canvas.brush.Style = plat::bsClear;
    Canvas.TextOut(x, y, text);
    Canvas.brush.Style = plat::bsSolid;
    // Gives back the caller's font, as both size and colour were changed; the pen keeps the
    // settings made for the box.
    Canvas.font = savedFont;
}
