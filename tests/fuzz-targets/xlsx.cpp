// XLSX workbooks (zip, shared strings, styles, number formats).
#include "WorkbookTarget.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qvfuzz::StartImport(argc, argv);
    if (qvfuzz::WritingSeeds()) {
        // The call yields books of both formats; only the two XLSX ones become seeds here, from
        // two different writers, openpyxl and LibreOffice.
        const qvfuzz::SeedBooks b = qvfuzz::WriteSeedBooks();
        qvfuzz::WriteSeed(QStringLiteral("openpyxl.xlsx"), b.openpyxl);
        qvfuzz::WriteSeed(QStringLiteral("libreoffice.xlsx"), b.lbXlsx);
        qvfuzz::SeedsDone();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvfuzz::ReadWholeWorkbook(data, size);
    return 0;
}
