// Import macros (".xli2", JSON): read into a fresh workbook and streams,
// cell data forced and not, with the stream counts the import window asks for.
#include "ImportTarget.h"

#include "import/classCellOutput.h"
#include "import/classWorkbook.h"
#include "import/classWorksheetImport.h"
#include "import/classWorksheetMacro.h"
#include "platform/rtl/Exception.h"

namespace {

void seeds()
{
    const QString csv = qvfuzz::WriteFile(QStringLiteral("macro.csv"), "A-1,x\n3,4");
    TQzWorkbook wb;
    wb.Add(new TCSVWorksheet(csv, 0, 0));
    auto* pasted = new TTabDelimWorksheet(QString(), 0, 1, {}, {}, false);
    pasted->SetClipboardAsText(QStringLiteral("p\tq"));
    wb.Add(pasted);
    TOutputStreamList streams;
    for (int i = 0; i < 4; ++i) {
        auto s = std::make_unique<TOutputStream>();
        s->SetStreamName(QStringLiteral("Line %1").arg(i + 1));
        streams.push_back(std::move(s));
    }
    TOutputStream& first = *streams[0];
    first.Selected()->Add(new TSelectedCell(0, 0, 2, 1, 0, QStringLiteral("A-1")));
    first.Selected()->Add(new TSelectedCell(0, 0, 1, 1, 0, QStringLiteral("x")));
    first.Selected()->SetMergeMode(clmmMergeAcrossSheets);
    first.Selected()->SetMergeSeparator(QStringLiteral("-"));
    first.Quantity()->Add(new TQuantityCell(0, 0, 1, 2, 0, QStringLiteral("2")));
    first.Deselected()->Add(new TSelectedCell(1, 0, 2, 1, 0, QStringLiteral("q")));
    auto* sep = new TCellSeparators();
    sep->Add(QStringLiteral("<"));
    first.Decorators()->Prefixes()->Add(sep);
    first.Decorators()->Prefixes()->SetEnabled(true);
    streams[1]->Selected()->SetInterleave(true);
    TWorksheetImportMacro macro(&wb, &streams);
    qvfuzz::WriteSeed(QStringLiteral("two-sheets.xli2"), macro.AsJson().toUtf8());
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
