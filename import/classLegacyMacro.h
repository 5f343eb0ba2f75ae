#pragma once
// Older import macros (".xli"): the set-up of one data-entry line as a
// stream of integers and texts in the locked container, read (never
// written) into one output stream of a macro. The whole file is read and
// checked before the stream is touched.
#include "import/classWorksheetMacro.h"

#include <functional>

// Container key of ".xli" files ("settings\Obfuscation" / "LegacyMacroKey");
// obfuscation, not protection.
int32_t LegacyMacroKey();
constexpr int32_t DefaultLegacyMacroKey = 0x4C58;

using TGetCellTextEvent = std::function<void(TWorksheetImportMacro* aMacro, int aCol, int aRow, QString& aText)>;
using TConfirmWorkbookEvent = std::function<bool(TWorksheetImportMacro* aMacro, const QString& aStoredName,
                                                 const QString& aCurrentName)>;

// False when aConfirmWorkbook refused the stored workbook (nothing changed).
// Raises "Invalid XLI file format. Cannot load this file." for an unknown
// version, ELegacyMacroError for a damaged file and the container's errors.
bool ReadLegacyMacro(TWorksheetImportMacro* aMacro, const QString& aFileName, int aTabIndex, int aStreamIndex,
                     const TGetCellTextEvent& aGetCellText, const TConfirmWorkbookEvent& aConfirmWorkbook,
                     const QString& aCurrentFileName, int aRowCount, int aColCount, int aSheetIndex,
                     const TXLSNotifyEvent& aOnQuantityChange, const TXLSNotifyEvent& aOnSelectionChange);
// The same on the unlocked bytes.
bool ReadLegacyMacroBytes(TWorksheetImportMacro* aMacro, const QByteArray& aBytes, int aTabIndex, int aStreamIndex,
                          const TGetCellTextEvent& aGetCellText, const TConfirmWorkbookEvent& aConfirmWorkbook,
                          const QString& aCurrentFileName, int aRowCount, int aSheetIndex,
                          const TXLSNotifyEvent& aOnQuantityChange, const TXLSNotifyEvent& aOnSelectionChange);
