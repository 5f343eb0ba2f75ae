#pragma once
// The CSV and GS1 import window: a CSV file becomes a record table; on a
// text line the user ticks columns into texts with prefix, separator and
// suffix; on the GS1 line the user gives columns GS1 Application
// Identifiers and every record becomes a validated element string with a
// Data Matrix preview. The data-entry window creates it, calls Execute,
// reads one list per line through IQzCSVGS1Import and frees it.
#include "import/classCSVImporter.h"
#include "import/classRecordTable.h"
#include "import/interfaces_KestrinCSV.h"

#include "barcodes/classECC200DataMatrix.h"
#include "platform/gdi/Bitmap.h"
#include "foundation/ui/Ui.h"

#include <QRect>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QSlider;
class QSplitter;
class QTabBar;
class QTabWidget;
class QToolButton;
class QWidget;
class TCSVImportGrid;
class TCSVOutputModel;
class TCSVReportModel;
class TfrmLoading;
class TQzBaseField;
class TQzTextField;

class TfrmCSVImport : public plat::Form, public IQzCSVGS1Import, public IQzMultiLineFields {
public:
    // The width the widest output entry needs (0 without text entries).
    int OutputEntriesWidth() const;
    // aClientRect: left, top, width and height (a width or height of 0 keeps
    // the design size). Reads the file before it returns.
    TfrmCSVImport(QWidget* AOwner, const QString& aFilename, bool aIsGS1Import, bool aHeadersPresent,
                  const QString& aCounterName, const std::vector<TQzBaseField*>& aFields, int aLineCount,
                  int aCurrentLineIndex, const std::vector<int>& aWheelCounts, const std::vector<int>& aCogCounts,
                  TCSVImportOptions aOptions, TCheckDigitOptions aAlgorithmOptions, const QRect& aClientRect,
                  const std::vector<TColor>& ColourCoding, int aLastColourIndex = 0);
    ~TfrmCSVImport() override;

    // IQzCSVGS1Import
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    bool getAddToStream(int index) override;
    int OutputCount() override;
    int TotalLineCount() override;
    TStringObjectList* Output(int index) override;
    int FileCount() override { return 1; }
    QString FileName(int index) override;
    bool Execute() override;
    bool AreHeadersPresent() override { return fHeadersPresent; }
    TGS1BarCode* BarCode() override;
    std::unique_ptr<TGS1BuildData> TakeGS1Data(int line, int entry) override;
    // IQzMultiLineFields
    int LineCount() override { return fLineCount; }
    TQzBaseField* LineFields(int index) override;

    int BarCodeLineIndex() const { return fImportLines.GS1LineIndex(); }
    QString DataString() const;
    int ActiveLineCount() const;
    TObjectBase* GetObject(int i) const;
    QString GetString(int i) const;
    TCheckDigitOptions CheckDigitOptions() const { return fCheckDigitOptions; }
    bool HeadersPresent() const { return fHeadersPresent; }

    // Model and state, for the controls and for tests.
    TCSVImportCollection& ImportLines() { return fImportLines; }
    TCSVImportLine* CurrentLine() const;
    int CurrentLineIndex() const;
    TRecordTable& Table() { return tblCSV; }
    int RowCount() const { return fRowCount; }
    int CurrentRow() const { return fCurrentRow; }
    TGS1FilterMode FilterMode() const { return fFilterMode; }
    TGS1JobCollection& GS1JobData() { return fLocalGS1JobData; }
    // Every progress text the loading window showed.
    const QStringList& ProgressLog() const { return m_progressLog; }
    int ColName() const { return 0; }
    int ColSample() const;
    int ColAI() const;
    int ColDesc() const;
    int ColTick() const;

    // Commands the controls run.
    void SelectLine(int index);
    void ToggleColumn(int field);
    void SetImportAll(TCSVCheckState state);
    void SetHeadersSwitch(bool on);
    void SetFilterMode(TGS1FilterMode mode);
    void CommitAICell(int row, const QString& code);
    // The number of messages in the report.
    int ValidateGS1(bool showResult = false);
    void RecordNext();
    void RecordPrior();
    QStringList AIScan();
    // Paints entry i of the current line's output as the list shows it.
    QImage RenderOutputEntry(int i, int width) const;

    // Controls.
    QLabel* imgLogo;
    QLabel* lblHeader;
    QLabel* lblFileInfo;
    QCheckBox* chkHasHeaders;
    QTabBar* tabSplits;
    QTabWidget* pageLeft;
    QWidget* tabImport;
    QWidget* tabData;
    QLabel* lblInstructions;
    QCheckBox* chkSelectAll;
    QPushButton* btnPrior;
    QLabel* lblNavigator;
    QPushButton* btnNext;
    TCSVImportGrid* gridCSVColumns;
    QListView* lstValidationReport;
    TCSVImportGrid* dataGrid;
    QPushButton* btnValidate;
    QCheckBox* btnToggleFilter;
    QWidget* pnlLineWarning;
    QWidget* pnlTextOptions;
    QToolButton* btnTextOptions;
    QLineEdit* txtPrefix;
    QLineEdit* txtSeparator;
    QLineEdit* txtSuffix;
    QLineEdit* txtFieldCaption;
    QPushButton* btnFieldCaptionFont;
    QLabel* lblFontSummary;
    QWidget* pnlGS1Options;
    QToolButton* btnGS1Options;
    QComboBox* cmbSymbology;
    QComboBox* cmbSize;
    QComboBox* cmbShape;
    QCheckBox* chkHumanReadable;
    QSlider* trkQuietZone;
    QLabel* lblQuietZone;
    QComboBox* cmbAlignment;
    QComboBox* cmbPixelMode;
    QListView* lstCSVOutput;
    QLabel* pnlOutputEmpty;
    QLabel* lblLabelCount;
    QLabel* lblDebug;
    plat::Button* btnImport;
    plat::Button* btnCancel;

protected:
    bool CloseQuery() override;

private:
    friend class TCSVLineListModel;
    friend class TCSVOutputModel;
    friend class TCSVReportModel;
    friend class TCSVOutputDelegate;
    void buildControls();
    void createImportLines();
    void initControls();
    void importCSV(const QString& aFileName);
    int readFile(const QString& aFileName, TfrmLoading* loading);
    void createTableFields(TRecordTable& t, int columns, bool visible, const QStringList& names);
    void fillColumnGrid();
    void afterImportCSV(bool gs1Mode, bool initial, TfrmLoading* loading, bool rebuild);
    void fillDataGrid();
    void rebuildCurrentAndNew();
    void rebuildAll();
    void buildOutput(TCSVImportLine* line);
    void buildTextOutput(TCSVImportLine* line);
    void buildGS1Output(TCSVImportLine* line);
    void applyRowFilter();
    void updateLineControls();
    void updateOutputPanel();
    void updateSelectAll();
    void updateNavigator();
    void updateSample();
    void labelField(int k, const QString& label);
    void setGS1Controls();
    void refreshAIColumn();
    void setDescCell(int row, const QString& code);
    bool chooseAIWithLookup(int row, QString& code);
    void gs1TickClick(int row);
    void textTickClick(int row);
    void setFieldTick(int field, bool on);
    void updateFontSummary();
    void chooseCaptionFont();
    void reportDoubleClick(int index);
    void progress(TfrmLoading* loading, const QString& text);
    QColor lineColour(int lineIndex) const;
    void cellStyleColumns(int col, int row, struct TCSVCellStyle& st) const;
    void cellStyleData(int col, int row, struct TCSVCellStyle& st) const;
    int outputItemHeight() const;
    int fOutputWidth = 0; // the output entries' width while wider than the list
    bool askImportWithFindings();

    QString fCSVFilename;
    bool fHeadersPresent = false;
    bool fReadWithHeaders = false;
    int fCurrentRow = 0;
    QStringList fHeaderRow;
    int fNextID = 0;
    bool fAllowGS1Mode = false;
    QString fCounterName;
    int fLineCount = 1;
    TCSVImportCollection fImportLines;
    std::vector<std::unique_ptr<TQzTextField>> fLineGraphics;
    std::vector<bool> fCheckStates;
    int fUpdatingControls = 0;
    TCSVImportOptions fOptions;
    TCheckDigitOptions fCheckDigitOptions = 0;
    std::unique_ptr<TEcc200DataMatrix> fDataMatrix;
    mutable plat::Bitmap bmpBarCode;
    std::vector<int> fFilterRows;
    std::vector<TColor> fLineColours;
    int fCurrentLineIndex = -1;
    TGS1FilterMode fFilterMode = fltValid;
    std::vector<int> fWheelCounts, fCogCounts;
    std::vector<TQzBaseField*> fFields;
    TGS1JobCollection fLocalGS1JobData;
    std::vector<TRecordField*> fDataGridFields;
    std::vector<int> m_dataGridIDs; // record identifier of each data grid row (row 1 = [0])
    bool fTogglingHeaders = false;
    int fRowCount = 0;
    bool fUseBuildColours = false;
    TRecordTable tblCSV;
    bool m_tableOpen = false;
    bool m_closeOnShow = false;
    QStringList m_progressLog;
    TCSVOutputModel* m_outputModel = nullptr;
    TCSVReportModel* m_reportModel = nullptr;
};
