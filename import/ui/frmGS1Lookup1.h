#pragma once
// The GS1 Application Identifier lookup: a search over the AI table from
// which the user picks one code for a CSV column; and the routines that put
// the AI table into a record table and copy any record table into a grid.
#include "foundation/ui/BaseForm.h"
#include "import/classRecordTable.h"

#include <functional>
#include <vector>

class QLineEdit;
class QLabel;
class QPushButton;
class TCSVImportGrid;
namespace plat {
class StringGrid;
}

// Adds the four text fields AI, Description, Note, Length.
void CreateGS1TableFields(TRecordTable& table);
// Fields when the table has none, then one record per AI in table order.
void FillGS1Table(TRecordTable& table);
// "%d-%d" when the lengths differ and the minimum is not 0, else the maximum.
QString GS1LengthText(int aMinLength, int aMaxLength);

enum TGridFillFlag { gffFitWidths = 1, gffInvisibleFields = 2, gffKeyFields = 4, gffFieldObjects = 8 };
struct TGridFillLimits {
    int MinColWidth = 45;
    int MaxColWidth = 0; // 0: none
};
// Copies the table into the grid (one fixed header row of display labels);
// aFields lists the fields shown, one per column. maxRows <= 0: all records.
void FillGridFromDataSet(TRecordTable& table, plat::StringGrid& grid, int flags, std::vector<TRecordField*>& aFields,
                         const std::function<void(const QString&)>& progress, int maxRows, int measureRows,
                         TGridFillLimits limits = {});

class TfrmGS1Lookup : public TBaseForm {
public:
    explicit TfrmGS1Lookup(QWidget* AOwner = nullptr);
    void setUsedCodes(const QStringList& aUsedCodes) { fusedCodes = aUsedCodes; }
    const QString& AI() const { return fAI; }
    QString SearchString() const;
    void SetSearchString(const QString& v);
    // The search conditions in words (the footer).
    QString FilterText() const;

    QLineEdit* txtSearch;
    QPushButton* btnClearSearch;
    QLabel* lblInstructions;
    TCSVImportGrid* gridGS1;
    QLabel* lblFooter;
    plat::Button* btnOK;
    plat::Button* btnCancel;
    TRecordTable tblGS1;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void refreshGrid();
    void search(int key);
    void chooseCode(const QString& code);
    void chooseRow(int row);
    void clearSearch();

    QString fAI;
    QStringList fusedCodes;
    QStringList m_words;
};

// Shows texts in a list that copies them to the clipboard.
class TdlgStringsDisplay : public plat::Form {
public:
    TdlgStringsDisplay(QWidget* AOwner, const QStringList& aStrings, const QString& aHeader, const QString& aTitle);
    void CopyToClipboard();
    QLabel* lblHeader;
    class QListView* lbStrings;
    plat::Button* btnCopy;
    plat::Button* btnClose;

private:
    QStringList fStrings;
};

void DisplayStrings(QWidget* AOwner, const QStringList& aStrings, const QString& aHeader, const QString& aTitle);
