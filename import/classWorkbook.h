#pragma once
// The ordered set of worksheets of one import: owns them, finds, replaces
// and selects cell values across them, and stores itself as JSON. Stored
// cell lists look their current values up through it.
#include "import/classWorksheetImport.h"

#include <QStringList>
#include <memory>
#include <vector>

class TQzWorkbook : public TObjectBase, public IWorksheetCellLookup {
public:
    TQzWorkbook();
    ~TQzWorkbook() override;
    static const TPropClass& ClassProps();
    const TPropClass* PropClass() const override { return &ClassProps(); }

    int Add(TBaseWorksheet* aSheet);
    TBaseWorksheet* GetSheet(int index) const { return m_sheets[size_t(index)].get(); }
    int Count() const { return int(m_sheets.size()); }
    void Clear() { m_sheets.clear(); }
    int Remove(TBaseWorksheet* aSheet);
    // Hands the sheet out without freeing it or renumbering tabs.
    TBaseWorksheet* Release(TBaseWorksheet* aSheet);
    int IndexOfFileName(const QString& aFilename) const;
    int TotalCellCount() const;
    int EditCount() const;
    QStringList FileNames() const;
    QStringList CreateFileList() const;

    int FindReplace(const QString& aFindWhat, const QString& aReplaceWith, TCellMatchOptions aFindOption,
                    TWorksheetScope aScope, int aTabIndex, const TNotifyFoundCellEvent& aOnFoundCell);
    int FindSelect(const QString& aFindWhat, TCellMatchOptions aFindOption, TWorksheetScope aScope,
                   TFindSelectionOption aSelectionOption, TCellList* SelectedList, TQuantityCellList* QuantityList,
                   int aTabIndex, const TNotifyFoundCellEvent& aOnFoundCell);
    int FindSelect(const TCellRange& aRange, TFindSelectionOption aSelectionOption, TCellList* SelectedList,
                   TQuantityCellList* QuantityList, int aTabIndex, const TNotifyFoundCellEvent& aOnFoundCell);

    TXLSOutputView ViewStyle() const { return m_viewStyle; }
    void SetViewStyle(TXLSOutputView v) { m_viewStyle = v; }
    TOutputFont FontStyle() const { return m_fontStyle; }
    void SetFontStyle(TOutputFont v) { m_fontStyle = v; }
    bool LinkToFile() const { return m_linkToFile; }
    void SetLinkToFile(bool v);

    plat::JsonObject asJSON() const;
    // Appends the stored sheets; a linked sheet whose file exists loads from it.
    void fromJSON(const plat::JsonValue& aJsonValue, const TXLSNotifyEvent& aOnAddWorksheet,
                  const TXLSNotifyEvent& OnAddCell, const TXLSNotifyEvent& HandleAfterCreateWorksheet);

    // IWorksheetCellLookup
    int SheetCount() const override { return Count(); }
    const TWorksheetCell* SheetCell(int aTabIndex, int aCol, int aRow) const override;

private:
    void SelectFound(TWorksheetCell* found, int tab, int sheetIndex, TFindSelectionOption option, TCellList* selected,
                     TQuantityCellList* quantity, const TNotifyFoundCellEvent& onFound, bool inRange);
    std::vector<std::unique_ptr<TBaseWorksheet>> m_sheets;
    TXLSOutputView m_viewStyle = xovNormal;
    TOutputFont m_fontStyle = ofMono;
    bool m_linkToFile = true;
};
