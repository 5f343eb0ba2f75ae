#pragma once
// The spreadsheet reader over one workbook file: every sheet and stored
// cell read, with its displayed text.
#include "ImportTarget.h"

#include "platform/workbook/Workbook.h"

namespace qvfuzz {

inline void ReadWholeWorkbook(const uint8_t* data, size_t size)
{
    std::unique_ptr<plat::Workbook> wb;
    try {
        wb = plat::Workbook::fromBytes(Input(data, size));
    } catch (const plat::WorkbookError&) {
        return;
    }
    for (int s = 1; s <= wb->sheetCount(); ++s) {
        wb->setActiveSheet(s);
        (void)wb->sheetName();
        const int rows = wb->rowCount();
        for (int r = 0; r < rows && r < 1 << 20; ++r) {
            auto [first, last] = wb->rowCells(r);
            for (const plat::WorkbookCell* c = first; c != last; ++c) {
                (void)wb->displayText(*c);
                (void)wb->style(*c);
            }
        }
    }
}

} // namespace qvfuzz
