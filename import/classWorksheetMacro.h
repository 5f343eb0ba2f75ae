#pragma once
// Import macros (".xli2"): the workbook's sheets and every output stream of
// an import, as one compact JSON object, plain or in the locked container.
// Reading builds everything apart and adds it only when the whole macro was
// read, so a damaged macro leaves the import as it was.
#include "import/classCellOutput.h"
#include "import/classWorkbook.h"

#include <memory>
#include <vector>

using TOutputStreamList = std::vector<std::unique_ptr<TOutputStream>>;

// Container key of macro files: the data files' key ("settings\Obfuscation"
// / "DataFileKey"); obfuscation, not protection.
int32_t MacroFileKey();

class TWorksheetImportMacro : public TObjectBase {
public:
    TWorksheetImportMacro(TQzWorkbook* aWorkBook, TOutputStreamList* aOutputStreams)
        : m_workbook(aWorkBook), m_streams(aOutputStreams) {}

    TQzWorkbook* Workbook() const { return m_workbook; }
    TOutputStreamList* OutputStreams() const { return m_streams; }
    int FileStreamCount() const { return m_fileStreamCount; }

    struct Handlers {
        TXLSNotifyEvent OnAddWorksheet, OnAddOutputStream, OnSelectedChange, OnQuantityChange, OnDecoratorChange,
            OnAddCell, AfterCreateWorksheet;
    };

    QString AsJson() const;
    // Writes the macro (through a temporary file); raises the file's error.
    bool SaveToFile(const QString& aFileName, bool aEncrypted) const;
    bool LoadFromFile(const QString& aFilename, int aStreamCount, bool aForceLoadCellData, const Handlers& aHandlers = {});
    // EJsonLoadException or the cell and workbook errors; nothing is added then.
    bool FromJson(const QString& aJsonString, int aStreamCount, bool aForceLoadCellData, const Handlers& aHandlers = {});

private:
    TQzWorkbook* m_workbook;
    TOutputStreamList* m_streams;
    int m_fileStreamCount = 0;
};
