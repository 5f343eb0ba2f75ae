#pragma once
// Worksheets of the spreadsheet import: the cells of one workbook sheet, CSV
// file, text file or clipboard text, as edit cells, with where they came
// from. The loaders read into fresh cells and swap them in only when the
// whole source was read, so a failed load leaves a sheet as it was.
#include "import/classCellImport.h"
#include "platform/rtl/HugePages.h"

#include <QString>
#include <memory>

namespace plat { class StringGrid; }

// Display options of one sheet.
class TXLSWorksheetoptions : public TObjectBase {
public:
    static const TPropClass& ClassProps();
    const TPropClass* PropClass() const override { return &ClassProps(); }
    void Assign(const TXLSWorksheetoptions& Source) { *this = Source; }

    int headerCount() const { return m_headerCount; }
    void SetheaderCount(int v) { m_headerCount = v; }
    int maxHeaderRows() const { return m_maxHeaderRows; }
    void SetmaxHeaderRows(int v) { m_maxHeaderRows = v; }
    TColor gridLineColor() const { return m_gridLineColor; }
    void SetgridLineColor(TColor v) { m_gridLineColor = v; }
    int gridLineWidth() const { return m_gridLineWidth; }
    void SetgridLineWidth(int v) { m_gridLineWidth = v; }

private:
    int m_headerCount = 0;
    int m_maxHeaderRows = 0;
    TColor m_gridLineColor = plat::clBtnFace;
    int m_gridLineWidth = 1;
};

// Largest rectangle of cells a sheet may have ("settings\Import" /
// "MaxWorksheetCells"): the grid is completed to its rectangle, so one cell
// far out would otherwise create billions.
int64_t MaxWorksheetCells();
constexpr int64_t DefaultMaxWorksheetCells = 5000000;

// Text of a CSV or text file: a byte-order mark names the encoding, else
// valid UTF-8 is UTF-8, else Windows-1252.
QString DecodeTextFile(const QByteArray& bytes);
// Strict UTF-8 (no overlong forms, surrogates, values past U+10FFFF or
// cut-off sequence) into text; false at the first fault.
bool DecodeUtf8(QByteArrayView bytes, QString& text);
// The same check without the text, and the text into out (room for
// bytes.size() units): its units, or -1 at the first fault.
bool IsStrictUtf8(QByteArrayView bytes);
qsizetype DecodeUtf8Into(QByteArrayView bytes, char16_t* out);
// True when DecodeTextFile reads the bytes as strict UTF-8 (no byte-order
// mark, valid throughout).
bool IsTextFileUtf8(const QByteArray& bytes);

// Creates the loaders' cells (the constructor sets the value, so an edit
// cell does not count as modified).
using TWorksheetCellMaker = std::function<TWorksheetCell*(int aTabIndex, int aSheet, int aCol, int aRow, const QString& aValue)>;
template <class T>
TWorksheetCellMaker CellMakerOf()
{
    return [](int t, int s, int c, int r, const QString& v) -> TWorksheetCell* { return new T(t, s, c, r, 0, v); };
}

// The loaders of a cell list. The list keeps its cells when the source
// cannot be read (plat::Exception).
// Loaded CSV and workbook sheets keep their cells in a compact store and
// make the cell objects at their first use, unless someone is told of each
// cell as it loads; off (objects made at once) with QV_DEFER_SHEET_CELLS=0.
bool& DeferSheetCellsSwitch();
inline bool DeferSheetCells() { return DeferSheetCellsSwitch(); }

void LoadFromCSV(TBaseCellList& aList, const QString& aFilename, int aTabIndex, int aSheetIndex,
                 const TWorksheetCellMaker& aCellClass, const TXLSNotifyEvent& OnLoadCell);
void LoadFromTabDelim(TBaseCellList& aList, const QString& aTabDelimString, int aTabIndex, int aSheetIndex,
                      const TWorksheetCellMaker& aCellClass, const TXLSNotifyEvent& OnLoadCell);
// Returns the sheet's name.
QString LoadFromXLSX(TBaseCellList& aList, const QString& aFilename, int aTabIndex, int aSheetIndex,
                     const TWorksheetCellMaker& aCellClass, const TXLSNotifyEvent& OnLoadCell);

// The cells of a sheet, with a position look-up that follows the list.
class TSheetCellList : public TCellList {
public:
    TWorksheetCell* Find(int aTabIndex, int aSheet, int aCol, int aRow) const;
    // Room for that many cells before a load adds them.
    void Reserve(size_t aCount) { plat::ReserveHuge(Cells(), aCount); }
};

class TSheetCellStore;

class TBaseWorksheet : public TObjectBase {
public:
    TBaseWorksheet(const QString& afilename, int aSheetIndex, int aTabindex, TXLSNotifyEvent OnLoadCell,
                   TXLSNotifyEvent aAfterCreateWorksheet, bool aLinkToFile);
    ~TBaseWorksheet() override;
    static const TPropClass& ClassProps();
    const TPropClass* PropClass() const override { return &ClassProps(); }

    virtual void LoadFromFile() = 0;
    // The grid routines are built with the windows
    // (import/ui/classWorksheetImportUi.cpp).
    void GridLoadCells(plat::StringGrid& aGrid, bool aAutoSizeColumns);
    virtual QString GetSheetDisplayName() const = 0;

    QString Filename() const { return m_filename; }
    void SetFilename(const QString& v) { m_filename = v; }
    int SheetIndex() const { return m_sheetIndex; }
    void SetSheetIndex(int v) { m_sheetIndex = v; }
    QString SheetName() const { return m_sheetName; }
    void SetSheetName(const QString& v) { m_sheetName = v; }
    int TabIndex() const { return m_tabIndex; }
    void SetTabIndex(int v) { m_tabIndex = v; }
    bool LinkToFile() const { return m_linkToFile; }
    void SetLinkToFile(bool v) { m_linkToFile = v; }
    TCellList* CellData() const { return m_cells.get(); }
    TXLSWorksheetoptions* Options() const { return m_options.get(); }

    QString GetFilenameNoPath() const;
    TWorksheetCell* GetCell(int ACol, int ARow) const;
    // The compact store of the loaded cells while no cell object was
    // needed yet, else nullptr.
    const TSheetCellStore* CellStore() const;
    // The store the sheet's cells were loaded from, made or not, while the
    // list holds them; else nullptr.
    const TSheetCellStore* LoadedStore() const;
    int CellCount() const { return m_cells->Count(); }
    int EditCount() const;
    void UndoEdits(const TXLSNotifyEvent& AfterUndoEdits);
    void InsertColAt(int aNewColIndex, int aTabIndex);
    void InsertRowAt(int aNewRowIndex, int aTabIndex);
    void RemoveAll();
    bool canUpdateFromFile() const;

    static void ClearGrid(plat::StringGrid& aGrid);
    // Sizes each column to its widest text that fits 9/10 of the grid; with
    // a store, the texts of the cells below the fixed ones are its texts.
    static void AutoSizeColumns(plat::StringGrid& aGrid, const TSheetCellStore* aStore = nullptr);

    plat::JsonObject asJSON() const;
    void fromJSON(const plat::JsonObject& aJsonValue, bool aLoadCellData);

    TXLSNotifyEvent OnLoadCell;
    TXLSNotifyEvent AfterCreateWorksheet;

protected:
    static TWorksheetCell* NewEditCell() { return new TEditCell(); }
    static TWorksheetCellMaker EditCells() { return CellMakerOf<TEditCell>(); }

private:
    QString m_filename;
    int m_sheetIndex = 0;
    QString m_sheetName;
    int m_tabIndex = 0;
    bool m_linkToFile = true;
    std::unique_ptr<TSheetCellList> m_cells;
    std::unique_ptr<TXLSWorksheetoptions> m_options;
};

class TXLWorksheet : public TBaseWorksheet {
public:
    TXLWorksheet(const QString& afilename, int aSheetIndex, int aTabindex, TXLSNotifyEvent OnLoadCell = {},
                 TXLSNotifyEvent aAfterCreateWorksheet = {}, bool aLinkToFile = true);
    void LoadFromFile() override;
    QString GetSheetDisplayName() const override { return SheetName(); }
};

class TCSVWorksheet : public TBaseWorksheet {
public:
    TCSVWorksheet(const QString& afilename, int aSheetIndex, int aTabindex, TXLSNotifyEvent OnLoadCell = {},
                  TXLSNotifyEvent aAfterCreateWorksheet = {}, bool aLinkToFile = true);
    void LoadFromFile() override;
    QString GetSheetDisplayName() const override { return Filename(); }
};

class TTabDelimWorksheet : public TBaseWorksheet {
public:
    TTabDelimWorksheet(const QString& afilename, int aSheetIndex, int aTabindex, TXLSNotifyEvent OnLoadCell = {},
                       TXLSNotifyEvent aAfterCreateWorksheet = {}, bool aLinkToFile = true);
    void LoadFromFile() override;
    QString GetSheetDisplayName() const override;
    QString ClipboardAsText() const { return m_clipboard; }
    void SetClipboardAsText(const QString& aValue);

private:
    QString m_clipboard;
};
