#pragma once
// "Search & Replace": gathers what the import window needs to find cells by
// text and select them, replace text in cells, or select a range of cells.
// The window runs the workbook's operation afterwards.
#include "import/ui/frameXLSRangeEdit.h"
#include "import/ui/frmXLSBaseDialog.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabBar;
class QTimer;

class TfrmXLSFindReplace : public TfrmXLSBaseDialog {
public:
    explicit TfrmXLSFindReplace(QWidget* aOwner = nullptr);

    // Arguments go back only when the dialog closes with "Find".
    static bool Execute(QWidget* aOwner, QString& FindWhat, QString& ReplaceWith, TCellMatchOptions& aFindOption,
                        TWorksheetScope& aScope, TFindSelectionOption& aSelectionOption, TFindSelectReplace& aResult,
                        TCellRange& aRange);

    void SetHeaderColor(TColor aColor) override;

    QString FindWhat() const;
    void SetFindWhat(const QString& v);
    QString ReplaceWith() const;
    void SetReplaceWith(const QString& v);
    TCellMatchOptions FindOption() const;
    void SetFindOption(TCellMatchOptions v);
    TWorksheetScope Scope() const;
    void SetScope(TWorksheetScope v);
    TFindSelectionOption SelectionOption() const;
    void SetSelectionOption(TFindSelectionOption v);
    TFindSelectReplace Result() const;
    void SetResult(TFindSelectReplace v);
    TCellRange* Range() { return frameRange->Range(); }
    void SetRange(TCellRange* v) { frameRange->SetRange(v); }

    // Enables "Find" for the tab shown (the 100 ms timer's work).
    void UpdateFindEnabled();

    QLabel* lblHeader;
    QTabBar* tabMode;
    QLabel* lblFindWhat;
    QLineEdit* edtFindWhat;
    QLabel* lblReplaceWith;
    QLineEdit* edtReplaceWith;
    QGroupBox* grpHowToFind;
    QRadioButton* rbExact;
    QRadioButton* rbContains;
    QRadioButton* rbPartial;
    QCheckBox* chkStartsWith;
    QCheckBox* chkEndsWith;
    QGroupBox* grpWhereToLook;
    QRadioButton* rbCurrentSheet;
    QRadioButton* rbAllSheets;
    QGroupBox* grpWhatToDo;
    QRadioButton* rbSelect;
    QRadioButton* rbInterleave;
    QRadioButton* rbUnselect;
    TframeXLSRangeEdit* frameRange;
    plat::Button* btnFind;
    plat::Button* btnClose;
    QTimer* tmrEnable;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void ApplyLayout();
    void FindOptionClicked();
};
