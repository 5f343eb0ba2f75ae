#include "import/classLegacyMacro.h"

#include "import/LegacyStream.h"
#include "import/Transforms.h"
#include "foundation/FileUtil.h"
#include "foundation/regutils.h"

int32_t LegacyMacroKey()
{
    return ReadRegInteger(0, QStringLiteral("settings\\Obfuscation"), QStringLiteral("LegacyMacroKey"), DefaultLegacyMacroKey)
           & 0xFFFF;
}

namespace {

// The file name without its folders, whichever separator the writer used.
QString bareName(const QString& path)
{
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

struct StoredCell {
    int col, row, seq;
};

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
    const int32_t version = in.ReadInt();
    if (version < 1201 || version > 1205)
        throw plat::Exception(QStringLiteral("Invalid XLI file format. Cannot load this file."));
    const int v = version - 1201;
    const QString stored = in.ReadText();
    if (aConfirmWorkbook) {
        const QString a = bareName(stored), b = bareName(aCurrentFileName);
        if (a.compare(b, Qt::CaseInsensitive) != 0 && !aConfirmWorkbook(aMacro, stored, aCurrentFileName))
            return false;
    }
    in.ReadText();
    if (v > 2)
        in.ReadInt();
    in.ReadInt();
    const bool mergePerSheet = in.ReadInt() != 0;
    auto readCells = [&in]() {
        const int32_t n = in.ReadCount(12);
        std::vector<StoredCell> cells;
        cells.reserve(size_t(n));
        for (int32_t i = 0; i < n; ++i) {
            const int col = in.ReadInt(), row = in.ReadInt(), seq = in.ReadInt();
            cells.push_back({col, row, seq});
        }
        return cells;
    };
    const std::vector<StoredCell> selected = readCells();
    const bool interleave = in.ReadInt() != 0;
    in.ReadInt();
    std::vector<StoredCell> interleaved;
    if (interleave)
        interleaved = readCells();
    const bool prefixFlag = in.ReadInt() != 0;
    const int32_t prefixCount = in.ReadInt();
    const bool suffixFlag = in.ReadInt() != 0;
    const int32_t suffixCount = in.ReadInt();
    bool separator = false, blanks = false;
    int quantityCol = 0;
    if (!prefixFlag && prefixCount == 0 && !suffixFlag && suffixCount == 0) {
        if (v > 0)
            separator = in.ReadInt() != 0;
        if (v > 1)
            blanks = in.ReadInt() != 0;
        TTransformList transforms; // passed over, not applied
        transforms.streamIn(in);
        if (v > 3) {
            in.ReadInt();
            quantityCol = in.ReadInt();
            in.ReadInt(); // its row is not used
        }
    }

    // The whole file was read: now the stream takes the set-up.
    TOutputStreamList* streams = aMacro->OutputStreams();
    if (!streams || streams->empty())
        throw plat::Exception(QStringLiteral("There is no output line to load the macro into."));
    if (aStreamIndex >= int(streams->size()))
        throw plat::Exception(QStringLiteral("There is no output line %1 to load the macro into.").arg(aStreamIndex + 1));
    TOutputStream& target = *(*streams)[size_t(aStreamIndex < 0 ? 0 : aStreamIndex)];
    auto text = [&](int col, int row) {
        QString t;
        if (aGetCellText)
            aGetCellText(aMacro, col, row, t);
        return t;
    };
    TCellList* sel = target.Selected();
    sel->BeginUpdate();
    for (const StoredCell& c : selected)
        sel->Add(new TSelectedCell(aTabIndex, aSheetIndex, c.col, c.row, c.seq, text(c.col, c.row)));
    if (!selected.empty())
        sel->OnChange = aOnSelectionChange;
    sel->SetMergeMode(mergePerSheet ? clmmMergePerSheet : clmmNone);
    TXLSOptions options = sel->Options();
    if (blanks)
        options += ooIncludeBlankCells;
    else
        options -= ooIncludeBlankCells;
    sel->SetOptions(options);
    sel->SetInterleave(interleave);
    for (const StoredCell& c : interleaved) {
        auto* cell = new TSelectedCell(aTabIndex, aSheetIndex, c.col, c.row, c.seq, text(c.col, c.row));
        cell->SetInterleaveMode(cilInterleaved);
        sel->Add(cell);
    }
    sel->SetMergeSeparator(separator ? QStringLiteral(" ") : QString());
    sel->EndUpdate(true);
    if (quantityCol >= 1) {
        TQuantityCellList* qty = target.Quantity();
        qty->BeginUpdate();
        for (int r = 1; r <= aRowCount; ++r)
            qty->Add(new TQuantityCell(aTabIndex, aSheetIndex, quantityCol, r, r, text(quantityCol, r)));
        qty->EndUpdate(true);
        qty->OnChange = aOnQuantityChange;
    }
    target.Decorators()->Prefixes()->SetEnabled(prefixFlag);
    target.Decorators()->Suffixes()->SetEnabled(suffixFlag);
    return true;
}
