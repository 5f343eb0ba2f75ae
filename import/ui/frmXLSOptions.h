/*
 * Pairs setters with getters over a set of public widgets. Since the getters for edited settings
 * read the widgets, they return an edit at once, whether or not it was confirmed, so a caller that
 * cancels must simply not read them. The transform count, macro flag and line index are plain
 * fields the user cannot edit here.
 */
#pragma once
// The importer's options dialog: selection, worksheet, merge, line and
// output-view settings of the engine and the import window. It keeps none of
// its own: the window hands every value in and reads it back after OK.
#include "import/classWorksheetImport.h"
#include "import/ui/frmXLSBaseDialog.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

class TfrmXLSOptions : public TfrmXLSBaseDialog {
public:
    explicit TfrmXLSOptions(QWidget* aOwner = nullptr);
    ~TfrmXLSOptions() override;

    void SetHeaderColor(TColor aColor) override;

    TXLSSequenceNumberDisplay SequenceNumberDisplay() const;
    void SetSequenceNumberDisplay(TXLSSequenceNumberDisplay v);
    int DefaultQuantity() const;
    void SetDefaultQuantity(int v);
    QString MergeSeparator() const;
    void SetMergeSeparator(const QString& v);
    int TransformCount() const { return fTransformCount; }
    // Refreshes the warning itself, so the count and the separator can be set in either order.
    void SetTransformCount(int v) { fTransformCount = v; UpdateTransformWarning(); }
    TXLSOptions Options() const;
    void SetOptions(TXLSOptions v);
    TXLSOutputView OutputViewStyle() const;
    void SetOutputViewStyle(TXLSOutputView v);
    TOutputFont OutputFontStyle() const;
    void SetOutputFontStyle(TOutputFont v);
    TStringReduceOption Whitespace() const;
    void SetWhitespace(TStringReduceOption v);
    bool isMacroFile() const { return fIsMacroFile; }
    void SetIsMacroFile(bool v) { fIsMacroFile = v; }
    int CurrentLineIndex() const { return FCurrentLineIndex; }
    void SetCurrentLineIndex(int v);

    void SetWorksheetOptions(const TXLSWorksheetoptions& aWorksheetOptions, const QString& aWorksheetName);
    void GetWorksheetOptions(TXLSWorksheetoptions& aWorksheetOptions) const;

    // These pointers are assigned in the constructor and belong to their Qt parents; they must not
    // be deleted through this class.
    QLabel* lblHeader;
    QGroupBox* grpSelection;
    QCheckBox* chkSequenceNumbers;
    QGroupBox* grpWorksheet;
    QSpinBox* spnHeaderRows;
    QSpinBox* spnDefaultQuantity;
    QCheckBox* chkShowBorders;
    QGroupBox* grpMerge;
    QLineEdit* edtMergeSeparator;
    QLabel* imgTransformWarning;
    QLabel* lblTransformWarning;
    QCheckBox* chkAllowMergeByCol;
    QCheckBox* chkAutoFill;
    QGroupBox* grpLine;
    QCheckBox* chkIncludeBlanks;
    QGroupBox* grpOutputView;
    QRadioButton* rbShowLineNumber;
    QRadioButton* rbShowQuantity;
    QCheckBox* chkGridLines;
    QComboBox* cbxWhitespace;
    QComboBox* cbxViewSpacing;
    QComboBox* cbxDisplayFont;
    plat::Button* btnOK;
    plat::Button* btnCancel;

private:
    void UpdateTransformWarning();
    void RadioClicked(QRadioButton* aClicked, QRadioButton* aOther);

    TXLSOptions fOptions;
    // True while code changes the buttons; RadioClicked then returns at once.
    bool fUpdatingProps = false;
    // The separator last set by the caller, which the edited text is compared with.
    QString fMergeSep;
    int fTransformCount = 0;
    // Working copy of the caller's worksheet options, owned here and independent of the caller's
    // object.
    std::unique_ptr<TXLSWorksheetoptions> fWorksheetOptions;
    QString fWorksheetName;
    TXLSSequenceNumberDisplay fSequenceNumberDisplay = sndNone;
    bool fIsMacroFile = false;
    // Counts from 0; only the group title adds 1.
    int FCurrentLineIndex = 0;
};
