#pragma once
// TfrmDistributors ("List of Distributors"): the distributors of the text
// file supplied with the installation ("QZ Distributor List.txt" in the
// program's folder), one tab-separated line each.
#include "foundation/ui/BaseForm.h"

#include <QString>
#include <QStringList>
#include <vector>

class QTreeWidget;

struct TDistributorList {
    std::vector<QStringList> Rows; // five fields each; an empty row separates distributors
    bool DataError = false;        // a line with fewer than five fields
};
// A missing file gives an empty list.
TDistributorList ReadDistributorList(const QString& fileName);
QString DistributorListFile();

// The column widths for a list W pixels wide.
std::vector<int> DistributorColumnWidths(int w);

class TfrmDistributors : public TBaseForm {
public:
    explicit TfrmDistributors(QWidget* parent = nullptr);

    QTreeWidget* lvDistributors;
    plat::Button* btnOk;
    QString FileName; // the list's file (tests set another)

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void sizeColumns();
};
