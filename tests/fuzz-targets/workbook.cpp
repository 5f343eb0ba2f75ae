// Workbooks, XLSX (zip, shared strings, styles, number formats) and XLS
// (OLE2 compound file, BIFF8 records), told apart by their magic bytes as
// the import does: every sheet and stored cell read, with its displayed text.
#include "ImportTarget.h"

#include "platform/workbook/Workbook.h"

namespace {

// The workbooks of the tests' writers: openpyxl's XLSX, and LibreOffice's
// XLSX and XLS of a CSV file (dates, numbers with formats, texts).
struct SeedBooks {
    // A member stays empty when the program that should write its book fails.
    QByteArray openpyxl, lbXlsx, lbXls, lbXlsFromXlsx;
};
SeedBooks writeSeedBooks()
{
    const QString dir = qvfuzz::Sandbox() + QStringLiteral("/books");
    QDir().mkpath(dir);
    SeedBooks b;
    if (qvfuzz::RunWriter(QStringLiteral("/usr/bin/python3"), {QStringLiteral(QV_SOURCE_DIR "/tests/import/write_import_book.py"),
                                              dir + QStringLiteral("/openpyxl.xlsx")}))
        b.openpyxl = qvfuzz::FileBytes(dir + QStringLiteral("/openpyxl.xlsx"));
    QFile csv(dir + QStringLiteral("/office.csv"));
    csv.open(QIODevice::WriteOnly);
    // The rows mix cases a converter may type differently: a quoted comma, a negative count, a
    // date before 1900, an exponent, a date with a time, a number with a thousands separator and a
    // formula. C3 A9 is the UTF-8 form of an accented e.
    csv.write("Name,Count,Date,Price,Note\nA-1,3,2024-02-29,12.5,\"x, y\"\nB-2,-7,1899-12-31,0.001,caf\xC3\xA9\n"
              "C-3,1e10,2024-01-01 12:30,\"1,234.50\",=1+2\n");
    // Closing flushes the buffered text, which the separate soffice process must find complete on
    // disk.
    csv.close();
    // A profile of its own keeps the conversion apart from the user's LibreOffice settings and
    // from an instance already running on them. The list ends in --convert-to, so each call must
    // append the target format first.
    const QStringList office{QStringLiteral("--headless"), QStringLiteral("-env:UserInstallation=file://") + dir +
                                                               QStringLiteral("/lo-profile"),
                             QStringLiteral("--convert-to")};
    if (qvfuzz::RunWriter(QStringLiteral("soffice"), office + QStringList{QStringLiteral("xlsx"), QStringLiteral("--outdir"), dir,
                                                                  dir + QStringLiteral("/office.csv")}))
        b.lbXlsx = qvfuzz::FileBytes(dir + QStringLiteral("/office.xlsx"));
    if (qvfuzz::RunWriter(QStringLiteral("soffice"), office + QStringList{QStringLiteral("xls"), QStringLiteral("--outdir"), dir,
                                                                  dir + QStringLiteral("/office.csv")}))
        b.lbXls = qvfuzz::FileBytes(dir + QStringLiteral("/office.xls"));
    // soffice names its output after the input's base name, so the copy called book.xlsx comes out
    // as book.xls. If the openpyxl book was not written, the copy fails, the conversion is skipped
    // and this member stays empty.
    if (QFile::copy(dir + QStringLiteral("/openpyxl.xlsx"), dir + QStringLiteral("/book.xlsx")) &&
        qvfuzz::RunWriter(QStringLiteral("soffice"), office + QStringList{QStringLiteral("xls"), QStringLiteral("--outdir"), dir,
                                                                  dir + QStringLiteral("/book.xlsx")}))
        b.lbXlsFromXlsx = qvfuzz::FileBytes(dir + QStringLiteral("/book.xls"));
    return b;
}

void readWholeWorkbook(const uint8_t* data, size_t size)
{
    // Only opening the book is guarded: a WorkbookError there means the bytes were refused. One
    // thrown later, while the cells are read, is not caught here and ends the run as a failure.
    std::unique_ptr<plat::Workbook> wb;
    try {
        wb = plat::Workbook::fromBytes(qvfuzz::Input(data, size));
    } catch (const plat::WorkbookError&) {
        return;
    }
    // Sheets count from 1 but rows from 0. The sheet must be made active first, since rowCount and
    // rowCells take no sheet argument.
    for (int s = 1; s <= wb->sheetCount(); ++s) {
        wb->setActiveSheet(s);
        (void)wb->sheetName();
        const int rows = wb->rowCount();
        // The second bound stops at row index 1048575, so a huge row count claimed by a damaged
        // file cannot keep one run looping for long.
        for (int r = 0; r < rows && r < 1 << 20; ++r) {
            // The pair is a half-open range of cells, so a row where first equals last is passed
            // over.
            auto [first, last] = wb->rowCells(r);
            for (const plat::WorkbookCell* c = first; c != last; ++c) {
                (void)wb->displayText(*c);
                (void)wb->style(*c);
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qvfuzz::StartImport(argc, argv);
    if (qvfuzz::WritingSeeds()) {
        const SeedBooks b = writeSeedBooks();
        qvfuzz::WriteSeed(QStringLiteral("openpyxl.xlsx"), b.openpyxl);
        qvfuzz::WriteSeed(QStringLiteral("libreoffice.xlsx"), b.lbXlsx);
        qvfuzz::WriteSeed(QStringLiteral("libreoffice.xls"), b.lbXls);
        qvfuzz::WriteSeed(QStringLiteral("three-sheets.xls"), b.lbXlsFromXlsx);
        qvfuzz::SeedsDone();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    readWholeWorkbook(data, size);
    return 0;
}
