/*
 * Loads a stored macro in two stages: the file is opened with a 16-bit key from the settings, then
 * its plain bytes are parsed into a temporary record and replayed into one output stream. The head
 * is parsed first, so the caller can refuse a different workbook before the body is read. The
 * target is changed only after parsing and the stream checks have passed. The record supplies cell
 * positions and options, while the cell texts are fetched through the caller's callback.
 */
#include "import/classLegacyMacro.h"

#include "import/LegacyStream.h"
#include "foundation/FileUtil.h"
#include "foundation/regutils.h"

int32_t LegacyMacroKey()
{
    // The mask keeps the low 16 bits, so a setting of 0x14C58 gives the same key as 0x4C58, and a
    // negative setting cannot yield a negative key.
    return ReadRegInteger(0, QStringLiteral("settings\\Obfuscation"), QStringLiteral("LegacyMacroKey"), DefaultLegacyMacroKey)
           & 0xFFFF;
}

namespace {

// The file name without its folders, whichever separator the writer used.
QString bareName(const QString& path)
{
    // lastIndexOf gives -1 for a missing separator, so a bare name is returned whole. With both
    // kinds present the later one counts: "C:\a/b.xls" gives "b.xls".
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

} // namespace

bool ReadLegacyMacro(TWorksheetImportMacro* aMacro, const QString& aFileName, int aTabIndex, int aStreamIndex,
                     const TGetCellTextEvent& aGetCellText, const TConfirmWorkbookEvent& aConfirmWorkbook,
                     const QString& aCurrentFileName, int aRowCount, int, int aSheetIndex,
                     const TXLSNotifyEvent& aOnQuantityChange, const TXLSNotifyEvent& aOnSelectionChange)
{
    TLockedStream stream;
    if (!stream.LoadFromFile(aFileName, LegacyMacroKey()))
        throw plat::EStreamError(QStringLiteral("Unable to read %1").arg(aFileName));
    return ReadLegacyMacroBytes(aMacro, stream.Content(), aTabIndex, aStreamIndex, aGetCellText, aConfirmWorkbook,
                                aCurrentFileName, aRowCount, aSheetIndex, aOnQuantityChange, aOnSelectionChange);
}

bool ReadLegacyMacroBytes(TWorksheetImportMacro* aMacro, const QByteArray& aBytes, int aTabIndex, int aStreamIndex,
                          const TGetCellTextEvent& aGetCellText, const TConfirmWorkbookEvent& aConfirmWorkbook,
                          const QString& aCurrentFileName, int aRowCount, int aSheetIndex,
                          const TXLSNotifyEvent& aOnQuantityChange, const TXLSNotifyEvent& aOnSelectionChange)
{
    TLegacyReader in(aBytes);
    TLegacyMacroData d;
    ReadLegacyMacroHead(in, d);
    if (aConfirmWorkbook) {
        const QString a = bareName(d.WorkbookName), b = bareName(aCurrentFileName);
        // Folders and case are ignored, so "D:\Old\Book.xls" matches "book.xls" without a
        // question. The callback receives both names in full.
        if (a.compare(b, Qt::CaseInsensitive) != 0 && !aConfirmWorkbook(aMacro, d.WorkbookName, aCurrentFileName))
            return false;
    }
    ReadLegacyMacroBody(in, d);
    const auto& selected = d.Selected;
    const auto& interleaved = d.Interleaved;
    const bool interleave = d.Interleave, blanks = d.IncludeBlanks, separator = d.MergeSeparator;
    const bool mergePerSheet = d.MergePerSheet, prefixFlag = d.PrefixFlag, suffixFlag = d.SuffixFlag;
    const int quantityCol = d.QuantityCol;

    // The whole file was read: now the stream takes the set-up.
    TOutputStreamList* streams = aMacro->OutputStreams();
    if (!streams || streams->empty())
        throw plat::Exception(QStringLiteral("There is no output line to load the macro into."));
    if (aStreamIndex >= int(streams->size()))
        throw plat::Exception(QStringLiteral("There is no output line %1 to load the macro into.").arg(aStreamIndex + 1));
    // A negative index selects the first stream.
    TOutputStream& target = *(*streams)[size_t(aStreamIndex < 0 ? 0 : aStreamIndex)];
    auto text = [&](int col, int row) {
        QString t;
        if (aGetCellText)
            aGetCellText(aMacro, col, row, t);
        return t;
    };
    TCellList* sel = target.Selected();
    sel->BeginUpdate();
    for (const auto& c : selected)
        sel->Add(new TSelectedCell(aTabIndex, aSheetIndex, c.Col, c.Row, c.Sequence, text(c.Col, c.Row)));
    // With no ordinary cells the list keeps the handler it had, even if interleaved cells follow.
    if (!selected.empty())
        sel->OnChange = aOnSelectionChange;
    sel->SetMergeMode(mergePerSheet ? clmmMergePerSheet : clmmNone);
    // Working on a copy of the current options changes this one flag and keeps the others.
    TXLSOptions options = sel->Options();
    if (blanks)
        options += ooIncludeBlankCells;
    else
        options -= ooIncludeBlankCells;
    sel->SetOptions(options);
    sel->SetInterleave(interleave);
    for (const auto& c : interleaved) {
        auto* cell = new TSelectedCell(aTabIndex, aSheetIndex, c.Col, c.Row, c.Sequence, text(c.Col, c.Row));
        cell->SetInterleaveMode(cilInterleaved);
        sel->Add(cell);
    }
    sel->SetMergeSeparator(separator ? QStringLiteral(" ") : QString());
    sel->EndUpdate(true);
    // A column below 1 leaves the quantity list untouched. Otherwise rows 1 to aRowCount get one
    // cell each, blank or not.
    if (quantityCol >= 1) {
        TQuantityCellList* qty = target.Quantity();
        qty->BeginUpdate();
        for (int r = 1; r <= aRowCount; ++r)
            qty->Add(new TQuantityCell(aTabIndex, aSheetIndex, quantityCol, r, r, text(quantityCol, r)));
        qty->EndUpdate(true);
        // Attached after EndUpdate, so this handler is not called for the rows just added.
        qty->OnChange = aOnQuantityChange;
    }
    target.Decorators()->Prefixes()->SetEnabled(prefixFlag);
    target.Decorators()->Suffixes()->SetEnabled(suffixFlag);
    return true;
}
