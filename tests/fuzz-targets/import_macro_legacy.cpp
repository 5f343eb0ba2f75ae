// Import macros of the older form (".xli", record streams), as written by
// the tests' independent writer, read into a workbook with two streams.
#include "ImportTarget.h"

#include "import/classCellOutput.h"
#include "import/classLegacyMacro.h"
#include "import/classWorkbook.h"
#include "import/classWorksheetMacro.h"
#include "platform/rtl/Exception.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qvfuzz::StartImport(argc, argv);
    if (qvfuzz::WritingSeeds()) {
        const QString dir = qvfuzz::Sandbox() + QStringLiteral("/xli");
        // RunWriter is false when the script cannot start, runs over three minutes or exits with
        // an error; the run then ends with code 1 before any seed is written.
        if (!qvfuzz::RunWriter(QStringLiteral("/usr/bin/python3"), {QStringLiteral(QV_SOURCE_DIR "/tests/import/write_xli.py"), dir}))
            std::exit(1);
        for (const QString& name : QDir(dir).entryList({QStringLiteral("*.xli")}, QDir::Files))
            qvfuzz::WriteSeed(name, qvfuzz::FileBytes(dir + QLatin1Char('/') + name));
        qvfuzz::SeedsDone();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Workbook and streams are new for each input, so nothing carries over, and they are declared
    // before the macro so that they outlive the pointers it is given.
    TQzWorkbook wb;
    TOutputStreamList streams;
    streams.push_back(std::make_unique<TOutputStream>());
    streams.push_back(std::make_unique<TOutputStream>());
    TWorksheetImportMacro macro(&wb, &streams);
    try {
        // The cell callback makes its text from the two numbers it gets, so 2 and 5 give "2/5",
        // and needs no workbook content.
        ReadLegacyMacroBytes(
            &macro, qvfuzz::Input(data, size), 2, -1,
            [](TWorksheetImportMacro*, int c, int r, QString& t) { t = QStringLiteral("%1/%2").arg(c).arg(r); },
            [](TWorksheetImportMacro*, const QString&, const QString&) { return true; },
            QStringLiteral("/home/u/book.xls"), 3, 1, {}, {});
    } catch (const plat::Exception&) {
    }
    return 0;
}
