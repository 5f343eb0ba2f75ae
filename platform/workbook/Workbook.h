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
#include "platform/rtl/Exception.h"
#include "platform/workbook/NumberFormat.h"

#include <QByteArray>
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
    const CellStyle& style(const WorkbookCell& c) const;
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

// Format readers (one file each); they throw WorkbookError.
void ReadXlsx(const QByteArray& bytes, Workbook& wb);
void ReadXls(const QByteArray& bytes, Workbook& wb);
// BIFF8 records of a workbook stream (the XLS reader once the compound file is open).
void ReadBiff8(const QByteArray& stream, Workbook& wb);

// The default 64-entry colour palette (indexes 0 to 63).
uint32_t DefaultPaletteColor(int index);

} // namespace plat
