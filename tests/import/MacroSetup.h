#pragma once
// A macro over a workbook of one linked CSV sheet and one pasted sheet, and
// four output streams with selected, quantity and deselected cells, a merge,
// a prefix and an interleave: what the macro tests save and the macro fuzz
// target starts from.
#include "import/classCellDecorators.h"
#include "import/classCellOutput.h"
#include "import/classWorkbook.h"
#include "import/classWorksheetImport.h"
#include "import/classWorksheetMacro.h"

#include <memory>

// A workbook of one linked CSV sheet and one pasted sheet, and four streams.
struct MacroSetup {
    TQzWorkbook wb;
    TOutputStreamList streams;
    TWorksheetImportMacro macro{&wb, &streams};

    explicit MacroSetup(const QString& csvPath)
    {
        wb.Add(new TCSVWorksheet(csvPath, 0, 0));
        auto* pasted = new TTabDelimWorksheet(QString(), 0, 1, {}, {}, false);
        pasted->SetClipboardAsText(QStringLiteral("p\tq"));
        wb.Add(pasted);
        for (int i = 0; i < 4; ++i) {
            auto s = std::make_unique<TOutputStream>();
            s->SetStreamName(QStringLiteral("Line %1").arg(i + 1));
            s->SetColor(plat::RGB(10 * i, 20, 30));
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
    }
};

