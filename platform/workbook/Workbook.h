#pragma once
// Spreadsheet workbooks read for the import: XLSX (a zip of XML parts, read
// with libzip and expat) and XLS (BIFF8 records in an OLE2 compound file,
// opened with libgsf). The format comes from the file's first bytes.
//
//   auto wb = plat::Workbook::open(path);          // throws WorkbookError
//   wb->setActiveSheet(1);                          // 1-based
//   for (int r = 1; r <= wb->rowCount(); ++r)
//       for (const plat::WorkbookCell& c : wb->rowCells(r))
//           text = wb->displayText(c);
//
// Cells are held sparsely: only stored cells take memory, whatever size a
// sheet declares.
//
// WorkbookStream reads one sheet at a time without keeping its cells: an
// XLSX file is read from disk part by part, the shared strings packed as
// UTF-8, each cell handed to a sink as the sheet's XML is parsed.
#include "platform/rtl/Exception.h"
#include "platform/workbook/NumberFormat.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace plat {

class WorkbookError : public Exception {
public:
    using Exception::Exception;
};

enum class WorkbookFormat { Unknown, Xlsx, Xls };
// From the first bytes of a file: "PK\3\4" is XLSX, the OLE2 signature XLS.
WorkbookFormat DetectWorkbookFormat(const QByteArray& head);

enum class HorzAlign { General, Left, Center, Right, Fill, Justify, CenterAcross, Distributed };
// Excel's line styles in its own order (BIFF8 codes 0 to 13).
enum class BorderLine { None, Thin, Medium, Dashed, Dotted, Thick, Double, Hair, MediumDashed, DashDot,
                        MediumDashDot, DashDotDot, MediumDashDotDot, SlantDashDot };

struct BorderEdge {
    BorderLine line = BorderLine::None;
    uint32_t rgb = 0; // 0xRRGGBB, resolved through palette and theme
    bool operator==(const BorderEdge&) const = default;
};

struct CellStyle {
    HorzAlign align = HorzAlign::General;
    BorderEdge left, right, top, bottom;
    int numFmt = 0; // index into the workbook's formats
};

struct WorkbookCell {
    enum Kind : uint8_t { Blank, Number, String, Boolean, Error };
    int row = 0; // 1-based
    int col = 0;
    Kind kind = Blank;
    uint32_t style = 0;
    double number = 0;
    int32_t str = -1; // index into the workbook's texts for String and Error
};

struct WorkbookSheet {
    QString name;
    std::vector<WorkbookCell> cells;    // row by row, columns ascending
    std::vector<std::pair<int, uint32_t>> rows; // (row, first cell index), ascending
    int rowCount = 0;
    int colCount = 0;
    // Sorts what the reader stored and derives the row index and counts.
    void finish();
    // Room for at most that many cells before reading: address space only
    // (pages are touched as cells arrive), marked for huge pages because
    // first touches of 4 KB pages dominate large sheets on virtual machines.
    void reserveCells(size_t upTo);
};

class Workbook {
public:
    // Opens and reads the whole file; WorkbookError for anything that is
    // not a readable workbook.
    static std::unique_ptr<Workbook> open(const QString& path);
    static std::unique_ptr<Workbook> fromBytes(const QByteArray& bytes);

    WorkbookFormat format() const { return m_format; }
    int sheetCount() const { return int(m_sheets.size()); }
    void setActiveSheet(int sheet1); // WorkbookError outside 1..sheetCount
    int activeSheet() const { return m_active + 1; }
    QString sheetName() const { return sheet().name; }
    int rowCount() const { return sheet().rowCount; }
    int colCount() const { return sheet().colCount; }
    // Stored cells of a row of the active sheet, in column order.
    std::pair<const WorkbookCell*, const WorkbookCell*> rowCells(int row) const;
    size_t storedCellCount() const { return sheet().cells.size(); }
    QString displayText(const WorkbookCell& c) const;
    const CellStyle& style(const WorkbookCell& c) const { return style(c.style); }
    const CellStyle& style(uint32_t index) const;
    const NumberFormat& numberFormat(uint32_t styleIndex) const;
    bool date1904() const { return m_date1904; }

    // Filled by the readers.
    WorkbookFormat m_format = WorkbookFormat::Unknown;
    std::vector<WorkbookSheet> m_sheets;
    std::vector<CellStyle> m_styles;
    std::vector<NumberFormat> m_formats;
    std::vector<QString> m_texts; // shared strings, then inline and formula texts
    // Room for that many more texts, reserved like a sheet's cells.
    void reserveTexts(size_t more);
    bool m_date1904 = false;

private:
    const WorkbookSheet& sheet() const;
    int m_active = 0;
};

// Texts packed one after another, each as its length (uint32_t, host
// order) and its UTF-8 bytes; AppendPackedText returns where it starts.
uint32_t AppendPackedText(std::vector<char>& bytes, QByteArrayView utf8);
QByteArrayView PackedText(const char* bytes, uint32_t at);

// A stored cell as a sheet is streamed. String and Error cells name their
// text by index into the packed texts (str), or carry it (text, valid for
// the call) when str is -1.
struct StreamedCell {
    int row = 0; // 1-based
    int col = 0;
    WorkbookCell::Kind kind = WorkbookCell::Blank;
    uint32_t style = 0; // a valid index into the workbook's styles
    double number = 0;
    int32_t str = -1;
    QByteArrayView text;
};

class SheetCellSink {
public:
    virtual ~SheetCellSink() = default;
    // Cells come in the file's order (row by row nearly always); a later
    // cell at the same position replaces an earlier one.
    virtual void cell(const StreamedCell& c) = 0;
};

class WorkbookStream {
public:
    // Reads the workbook's parts but the sheets' cells (an XLS file, one
    // stream of records, is read whole); WorkbookError when it is not a
    // readable workbook.
    static std::unique_ptr<WorkbookStream> open(const QString& path);
    ~WorkbookStream();

    // Styles, formats, sheet names, the 1904 flag (an XLS file's cells too).
    const Workbook& workbook() const;
    int sheetCount() const { return workbook().sheetCount(); }
    // A guess of the bytes that the texts and a sheet's texts take packed,
    // for reserving room.
    size_t textSizeHint(int sheet1) const;
    // At least as many as the sheet's stored cells, for the same.
    size_t cellCountHint(int sheet1) const;
    // The texts that cells name by index (XLSX: the shared strings), once;
    // a sheet read before names none (str -1, no text).
    void readTexts(std::vector<char>& bytes, std::vector<uint32_t>& at);
    // The cells of a sheet (1-based; WorkbookError outside 1..sheetCount).
    void readSheet(int sheet1, SheetCellSink& sink);

private:
    WorkbookStream();
    void checkSheet(int sheet1) const;
    struct Impl;
    std::unique_ptr<Impl> d;
    size_t m_sharedCount = 0;
};

// Format readers (one file each); they throw WorkbookError.
void ReadXlsx(const QByteArray& bytes, Workbook& wb);
void ReadXls(const QByteArray& bytes, Workbook& wb);
// BIFF8 records of a workbook stream (the XLS reader once the compound file is open).
void ReadBiff8(const QByteArray& stream, Workbook& wb);

// The default 64-entry colour palette (indexes 0 to 63).
uint32_t DefaultPaletteColor(int index);

} // namespace plat
