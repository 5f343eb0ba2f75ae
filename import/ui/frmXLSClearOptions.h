#pragma once
// "Clear Cell Selections and Remove Items": which kinds of cells and line
// items to clear, on which lines and worksheets, with what each would
// affect. It returns the choices; the import window does the clearing.
#include "import/ui/frmXLSBaseDialog.h"

#include <utility>
#include <vector>

class QCheckBox;
class QLabel;
class QListWidget;
class TBaseWorksheet;
class TOutputStream;

class TfrmXLSClearOptions : public TfrmXLSBaseDialog {
public:
    using TStreamName = std::pair<QString, TOutputStream*>;
    using TWorksheetName = std::pair<QString, TBaseWorksheet*>;

    TfrmXLSClearOptions(QWidget* AOwner, TXLSImportOptions Options);
    void SetHeaderColor(TColor aColor) override;

    TClearCellTypes CellTypes() const;
    void SetCellTypes(TClearCellTypes v);
    TClearMiscOptions MiscOptions() const;
    void SetMiscOptions(TClearMiscOptions v);
    QString StreamIdent() const { return fStreamIdent; }
    void SetStreamIdent(const QString& v) { fStreamIdent = v; }
    bool IsStreamSelected(int i) const;
    bool IsWorksheetSelected(int i) const;
    int SelectedStreamCount() const;
    int SelectedWorksheetCount() const;
    TOutputStream* Stream(int i) const { return fStreamNames[size_t(i)].second; }
    TBaseWorksheet* Worksheet(int i) const { return fWorksheetNames[size_t(i)].second; }

    void SetStreamNames(const std::vector<TStreamName>& aStreamNames, int aCurrentStreamIndex);
    void SetWorksheetNames(const std::vector<TWorksheetName>& aWorksheetNames, int aCurrentWorksheet);
    // Selections of a worksheet over the ticked lines (repeats when that box is ticked).
    int WorksheetSelectionCount(int i) const;
    QString WorksheetCountText(int i) const;
    void ClearAndResetAll();

    QLabel* lblHeader;
    QCheckBox* chkSelected;
    QCheckBox* chkQuantity;
    QCheckBox* chkEdited;
    QCheckBox* chkPrefixes;
    QCheckBox* chkIntervals;
    QCheckBox* chkTransformations;
    QCheckBox* chkSuffixes;
    QListWidget* lstStreams;
    QListWidget* lstWorksheets;
    QLabel* lblWarning;
    plat::Button* btnClearAll;
    plat::Button* btnCancel;
    plat::Button* btnClear;

protected:
    void showEvent(QShowEvent* e) override;

private:
    friend class TClearListDelegate;
    void UpdateItemCounts();
    void Validate();
    TXLSImportOptions fOptions;
    QString fStreamIdent;
    int fCurrentStreamIndex = -1;
    int fCurrentWorksheetIndex = -1;
    std::vector<TStreamName> fStreamNames;
    std::vector<TWorksheetName> fWorksheetNames;
    TColor fSavedHeaderColor = plat::clBtnFace;
};
