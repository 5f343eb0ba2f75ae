// Import macros (".xli2", JSON): read into a fresh workbook and streams,
// cell data forced and not, with the stream counts the import window asks for.
#include "ImportTarget.h"

#include "platform/rtl/Exception.h"
#include "tests/import/MacroSetup.h"

namespace {

void seeds()
{
    MacroSetup setup(qvfuzz::WriteFile(QStringLiteral("macro.csv"), "A-1,x\n3,4"));
    qvfuzz::WriteSeed(QStringLiteral("two-sheets.xli2"), setup.macro.AsJson().toUtf8());
    TQzWorkbook empty;
    TOutputStreamList none;
    qvfuzz::WriteSeed(QStringLiteral("empty.xli2"), TWorksheetImportMacro(&empty, &none).AsJson().toUtf8());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qvfuzz::StartImport(argc, argv);
    if (qvfuzz::WritingSeeds()) {
        seeds();
        qvfuzz::SeedsDone();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString json = QString::fromUtf8(qvfuzz::Input(data, size));
    for (int pass = 0; pass < 2; ++pass) {
        TQzWorkbook wb;
        TOutputStreamList streams;
        TWorksheetImportMacro macro(&wb, &streams);
        try {
            if (macro.FromJson(json, pass ? 6 : 2, pass == 1))
                (void)macro.AsJson();
        } catch (const plat::Exception&) {
        }
    }
    return 0;
}
