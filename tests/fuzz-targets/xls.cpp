// XLS workbooks (OLE2 compound file, BIFF8 records).
#include "WorkbookTarget.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qvfuzz::StartImport(argc, argv);
    if (qvfuzz::WritingSeeds()) {
        // The call yields books of both formats; only the two XLS ones become seeds here, the
        // second being the openpyxl workbook converted to XLS.
        const qvfuzz::SeedBooks b = qvfuzz::WriteSeedBooks();
        qvfuzz::WriteSeed(QStringLiteral("libreoffice.xls"), b.lbXls);
        qvfuzz::WriteSeed(QStringLiteral("three-sheets.xls"), b.lbXlsFromXlsx);
        qvfuzz::SeedsDone();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvfuzz::ReadWholeWorkbook(data, size);
    return 0;
}
