#pragma once
// TfrmColumns ("Import Data"): a choice of columns, each a list of values,
// to merge into the data entry. fromJsonString fills the list from
// {"counters":[{"data":[...]}, ...]}; after OK TheData holds the checked
// columns' values one a line and TheCSVData the same as comma text.
#include "foundation/ui/BaseForm.h"

#include <QStringList>
#include <vector>

class QLabel;
class QListWidget;

class TfrmColumns : public TBaseForm {
public:
    explicit TfrmColumns(QWidget* AOwner = nullptr);

    plat::Panel* pnlHeader;
    QLabel* lblHeader;
    QListWidget* ColumnList;
    plat::Button* btnOK;
    plat::Button* btnCancel;

    std::vector<QStringList> fCounterData;
    QString TheData;
    QString TheCSVData;

    // A text that is not a JSON object leaves the window as it was.
    void fromJsonString(const QString& aJson);

protected:
    bool CloseQuery() override;
};
