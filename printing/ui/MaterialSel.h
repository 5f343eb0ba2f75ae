#pragma once
// TfrmMaterialSel: the saved VozeRuvs in a list, to mount one, or to ask
// for a VozeRuv file to import (modal result mrImport).
#include "foundation/ui/BaseForm.h"

#include <memory>
#include <vector>

class QLabel;
class QTreeWidget;
class TFiledTagData;

class TfrmMaterialSel : public TBaseForm {
public:
    static constexpr int mrImport = 5;

    explicit TfrmMaterialSel(QWidget* parent = nullptr);
    ~TfrmMaterialSel() override;

    QLabel* lblHeader;
    QTreeWidget* lvSavedTags;
    plat::Panel* pnlButtons;
    plat::Button *btnSelect, *btnCancel, *btnImport;

    // Only records of this part number are listed (cleared after showing).
    QString FMaterialType;
    // The record chosen by Select (a copy; the window owns it).
    std::unique_ptr<TFiledTagData> FTagSelected;

    void FormShow();
    void FormClose();
    // With exactly one row selected: takes its record and closes with mrOk.
    void actSelectExecute();
    void actCancelExecute();
    void actImportExecute();
    // The record a row shows.
    const TFiledTagData* RowRecord(int row) const;

protected:
    void DoShow() override;
    void done(int r) override;

private:
    std::vector<std::unique_ptr<TFiledTagData>> FRows;
};
