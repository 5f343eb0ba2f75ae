/*
 * Owns the worksheets of an import and runs the operations that span them: searching, replacing,
 * selecting, and saving to and loading from JSON. A sheet's place in m_sheets serves as the tab
 * number in searches and lookups, while the sheet also carries a TabIndex of its own. Both
 * FindSelect() forms pass their hits to SelectFound(), which updates the caller's selection and
 * quantity lists. Callers follow the changes through callbacks, which may be empty.
 */
#include "import/classWorkbook.h"

#include <QFileInfo>
#include <algorithm>

TQzWorkbook::TQzWorkbook() = default;
TQzWorkbook::~TQzWorkbook() = default;

// Built on the first call and shared from then on; the names given here are the properties' names.
const TPropClass& TQzWorkbook::ClassProps()
{
    using T = TQzWorkbook;
    static const TPropClass c("TQzWorkbook", nullptr,
                              {xlsprops::Enum("ViewStyle", 3, &T::ViewStyle, &T::SetViewStyle),
                               xlsprops::Enum("FontStyle", 3, &T::FontStyle, &T::SetFontStyle),
                               xlsprops::Bool("LinkToFile", &T::LinkToFile, &T::SetLinkToFile)});
    return c;
}

// Takes ownership, so the caller must not delete the sheet or add it twice. The sheet's TabIndex
// is left as it is.
int TQzWorkbook::Add(TBaseWorksheet* aSheet)
{
    m_sheets.emplace_back(aSheet);
    return Count() - 1;
}

// Destroys the sheet, so aSheet dangles after a successful call. Returns the place it had in the
// list, or -1 when it is not in this workbook.
int TQzWorkbook::Remove(TBaseWorksheet* aSheet)
{
    const auto it = std::find_if(m_sheets.begin(), m_sheets.end(), [aSheet](const auto& s) { return s.get() == aSheet; });
    if (it == m_sheets.end())
        return -1;
    const int index = int(it - m_sheets.begin());
    // Read before the erase, which deletes the sheet.
    const int tab = aSheet->TabIndex();
    m_sheets.erase(it);
    // Closes the gap: with tabs 0, 1, 2, 3, removing 1 turns 2 and 3 into 1 and 2.
    for (auto& s : m_sheets)
        if (s->TabIndex() > tab)
            s->SetTabIndex(s->TabIndex() - 1);
    return index;
}

// Hands ownership back to the caller, or returns nullptr for a sheet not held here. Unlike
// Remove(), it leaves the TabIndex of the other sheets alone.
TBaseWorksheet* TQzWorkbook::Release(TBaseWorksheet* aSheet)
{
    const auto it = std::find_if(m_sheets.begin(), m_sheets.end(), [aSheet](const auto& s) { return s.get() == aSheet; });
    if (it == m_sheets.end())
        return nullptr;
    // The pointer has to be given up before the erase, which would otherwise delete the sheet.
    it->release();
    m_sheets.erase(it);
    return aSheet;
}

// Several sheets may come from one file; the first of them is returned.
int TQzWorkbook::IndexOfFileName(const QString& aFilename) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_sheets[size_t(i)]->Filename().compare(aFilename, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int TQzWorkbook::TotalCellCount() const
{
    int n = 0;
    for (const auto& s : m_sheets)
        n += s->CellCount();
    return n;
}

int TQzWorkbook::EditCount() const
{
    int n = 0;
    for (const auto& s : m_sheets)
        n += s->EditCount();
    return n;
}

// Keeps the order of the sheets and treats names that differ in case as different files;
// CreateFileList() does neither.
QStringList TQzWorkbook::FileNames() const
{
    QStringList out;
    for (const auto& s : m_sheets)
        if (!out.contains(s->Filename(), Qt::CaseSensitive))
            out.append(s->Filename());
    return out;
}

// "A.xls" and "a.xls" count as one file, listed in the spelling met first. The list is sorted
// without regard to case.
QStringList TQzWorkbook::CreateFileList() const
{
    QStringList out;
    for (const auto& s : m_sheets)
        if (!out.contains(s->Filename(), Qt::CaseInsensitive))
            out.append(s->Filename());
    std::sort(out.begin(), out.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return out;
}

// Reaches the sheets held now; Add() does not pass the setting on to a sheet that comes later.
void TQzWorkbook::SetLinkToFile(bool v)
{
    m_linkToFile = v;
    for (auto& s : m_sheets)
        s->SetLinkToFile(v);
}

// Returns the number of matching cells, not of replacements: a cell holding the text twice has
// both replaced and counts once.
int TQzWorkbook::FindReplace(const QString& aFindWhat, const QString& aReplaceWith, TCellMatchOptions aFindOption,
                             TWorksheetScope aScope, int aTabIndex, const TNotifyFoundCellEvent& aOnFoundCell)
{
    int count = 0;
    for (int i = 0; i < Count(); ++i) {
        // Any scope other than coAllSheets means the one sheet at aTabIndex; an index outside the
        // list matches no sheet and gives 0.
        if (aScope != coAllSheets && i != aTabIndex)
            continue;
        TCellList* cells = m_sheets[size_t(i)]->CellData();
        for (int k = 0; k < cells->Count(); ++k) {
            TWorksheetCell* c = cells->GetItem(k);
            if (!c->Matches(aFindWhat, aFindOption))
                continue;
            QString v = c->Value();
            v.replace(aFindWhat, aReplaceWith, Qt::CaseInsensitive);
            c->SetValue(v);
            ++count;
            // Called after SetValue(), so the handler sees the new text.
            if (aOnFoundCell)
                aOnFoundCell(this, i, c);
        }
    }
    return count;
}

// Applies one hit to the caller's lists. A cell is looked up by tab, sheet index, column and row,
// so the entries in the lists are objects apart from the sheet's own cell.
void TQzWorkbook::SelectFound(TWorksheetCell* found, int tab, int sheetIndex, TFindSelectionOption option,
                              TCellList* selected, TQuantityCellList* quantity, const TNotifyFoundCellEvent& onFound,
                              bool inRange)
{
    // The hit leaves the quantity list whatever the option, even when it is only being unselected.
    if (quantity)
        if (TWorksheetCell* q = quantity->GetCell(tab, sheetIndex, found->Col(), found->Row())) {
            quantity->Remove(q);
            if (onFound)
                onFound(this, tab, found);
        }
    TWorksheetCell* existing = selected->GetCell(tab, sheetIndex, found->Col(), found->Row());
    if (option == csoUnselect) {
        if (existing)
            selected->Remove(existing);
        // A text search reports each hit, selected or not; a range reports only cells that really
        // were selected.
        if ((existing || !inRange) && onFound)
            onFound(this, tab, found);
        return;
    }
    // A cell selected before keeps its entry, with its sequence and interleave mode, and is not
    // reported again here.
    if (existing)
        return;
    auto* cell = new TSelectedCell(tab, sheetIndex, found->Col(), found->Row(), selected->Sequence(), found->Value());
    cell->SetAlignment(found->Alignment());
    if (option == csoInterleaved)
        cell->SetInterleaveMode(cilInterleaved);
    selected->Add(cell);
    // Passes the new entry, where the calls above pass the sheet's cell.
    if (onFound)
        onFound(this, tab, cell);
}

// The count covers all matching cells, including those whose selection did not change.
int TQzWorkbook::FindSelect(const QString& aFindWhat, TCellMatchOptions aFindOption, TWorksheetScope aScope,
                            TFindSelectionOption aSelectionOption, TCellList* SelectedList, TQuantityCellList* QuantityList,
                            int aTabIndex, const TNotifyFoundCellEvent& aOnFoundCell)
{
    int count = 0;
    // Brackets the whole search, so that the list handles the changes as one update.
    SelectedList->BeginUpdate();
    for (int i = 0; i < Count(); ++i) {
        if (aScope != coAllSheets && i != aTabIndex)
            continue;
        TBaseWorksheet* sheet = m_sheets[size_t(i)].get();
        TCellList* cells = sheet->CellData();
        for (int k = 0; k < cells->Count(); ++k) {
            TWorksheetCell* c = cells->GetItem(k);
            if (!c->Matches(aFindWhat, aFindOption))
                continue;
            ++count;
            SelectFound(c, i, sheet->SheetIndex(), aSelectionOption, SelectedList, QuantityList, aOnFoundCell, false);
        }
    }
    SelectedList->EndUpdate(true);
    return count;
}

int TQzWorkbook::FindSelect(const TCellRange& aRange, TFindSelectionOption aSelectionOption, TCellList* SelectedList,
                            TQuantityCellList* QuantityList, int aTabIndex, const TNotifyFoundCellEvent& aOnFoundCell)
{
    int count = 0;
    // Tested before BeginUpdate(), so this return leaves no update open.
    if (aTabIndex < 0 || aTabIndex >= Count())
        return 0;
    SelectedList->BeginUpdate();
    TBaseWorksheet* sheet = m_sheets[size_t(aTabIndex)].get();
    TCellList* cells = sheet->CellData();
    for (int k = 0; k < cells->Count(); ++k) {
        TWorksheetCell* c = cells->GetItem(k);
        if (!aRange.Contains(*c))
            continue;
        ++count;
        // The final true marks a range, which keeps SelectFound() quiet about cells that were not
        // selected.
        SelectFound(c, aTabIndex, sheet->SheetIndex(), aSelectionOption, SelectedList, QuantityList, aOnFoundCell, true);
    }
    SelectedList->EndUpdate(true);
    return count;
}

// Writes the workbook's properties and then the array "Sheets", the object form that fromJSON()
// reads.
plat::JsonObject TQzWorkbook::asJSON() const
{
    plat::JsonObject o;
    TRttiObjectStreamer::WritePropsToJson(o, this);
    plat::JsonArray sheets;
    for (const auto& s : m_sheets)
        sheets.add(s->asJSON());
    o.add(QStringLiteral("Sheets"), sheets);
    return o;
}

// Accepts an object with properties and "Sheets", or a bare array of sheets. The sheets are added
// behind those already held, and when one raises an exception, the ones before it stay.
void TQzWorkbook::fromJSON(const plat::JsonValue& aJsonValue, const TXLSNotifyEvent& aOnAddWorksheet,
                           const TXLSNotifyEvent& OnAddCell, const TXLSNotifyEvent& HandleAfterCreateWorksheet)
{
    const plat::JsonArray* sheets = aJsonValue.toArray();
    if (const plat::JsonObject* o = aJsonValue.toObject()) {
        // The properties come first because the sheets below are built with m_linkToFile.
        TRttiObjectStreamer::ReadPropsFromJson(*o, this);
        sheets = &JsonArrayMember(*o, QStringLiteral("Sheets"));
    }
    if (!sheets)
        throw EMacroException(QStringLiteral("Invalid data in Workbook Macro file - expecting Array or Object"));
    for (const plat::JsonValue& v : *sheets) {
        const plat::JsonObject& so = JsonObjectOf(v);
        const plat::JsonValue* index = so.find(QStringLiteral("SheetIndex"));
        if (!index || !index->isNumber())
            throw EMacroException(QStringLiteral("A sheet of the Workbook Macro file has no SheetIndex"));
        const int sheetIndex = index->toInt();
        const int tab = so.getInt(QStringLiteral("TabIndex"));
        const QString file = so.getString(QStringLiteral("Filename"));
        std::unique_ptr<TBaseWorksheet> sheet;
        // The file extension, case aside, picks the class: "LIST.CSV" is a CSV sheet. Text files
        // get sheet index 0, and a name with any other ending, or none, becomes a TXLWorksheet
        // with the stored index.
        if (file.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
            sheet = std::make_unique<TCSVWorksheet>(file, 0, tab, OnAddCell, HandleAfterCreateWorksheet, m_linkToFile);
        else if (file.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
            sheet = std::make_unique<TTabDelimWorksheet>(file, 0, tab, OnAddCell, HandleAfterCreateWorksheet, m_linkToFile);
        else
            sheet = std::make_unique<TXLWorksheet>(file, sheetIndex, tab, OnAddCell, HandleAfterCreateWorksheet, m_linkToFile);
        // The unique_ptr still owns the sheet here, so an exception while reading frees it.
        sheet->fromJSON(so, false);
        // Kept for the callback, as release() empties the unique_ptr. The callback comes after
        // Add(), so its handler finds the sheet in the workbook.
        TBaseWorksheet* added = sheet.get();
        Add(sheet.release());
        if (aOnAddWorksheet)
            aOnAddWorksheet(added);
    }
}

// aTabIndex is the place in the list, not the sheet's TabIndex; one outside the list gives
// nullptr.
const TWorksheetCell* TQzWorkbook::SheetCell(int aTabIndex, int aCol, int aRow) const
{
    if (aTabIndex < 0 || aTabIndex >= Count())
        return nullptr;
    return m_sheets[size_t(aTabIndex)]->GetCell(aCol, aRow);
}
