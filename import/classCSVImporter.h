#pragma once
// The data behind the CSV and GS1 import window: one import line per
// data-entry line with its ticked columns, AI codes, text options, symbol
// settings, output entries and GS1 findings, and the collection that
// decides whether Import is allowed.
//
// Ownership: a line owns its text items, its findings and the holders of
// its GS1 entries; the element strings themselves belong to the window's
// GS1 job collection until the caller takes them after Import. A cancelled
// import therefore frees everything with the window.
#include "import/classCellTransforms.h"
#include "import/typesXLSImport.h"

#include "barcodes/classGS1Data.h"

#include <QStringList>
#include <memory>
#include <vector>

enum TCSVCheckState { cvUnchecked, cvChecked, cvGrayed };
enum TCSVImportOption { csvShowSampleData, csvShowRecordNavigator, csvShowHumanReadableOn, csvAEMImport, csvShowBuildColours };
using TCSVImportOptions = TEnumSet<TCSVImportOption>;

// The output entry of one record of a text line: the values of the ticked
// columns, in column order.
class TCSVImportItem : public TObjectBase {
public:
    QStringList Strings;
    QString Separator, Prefix, Suffix;
    // Non-empty values joined by the separator, between prefix and suffix.
    QString Text() const;
};

// The object of a GS1 line's output entry: the element string it shows.
class TGS1OutputItem : public TObjectBase {
public:
    explicit TGS1OutputItem(TGS1BuildData* d) : Data(d) {}
    TGS1BuildData* Data; // owned by the window's GS1 job collection
};

// Validation messages; an entry's finding (none for a rule text) is owned here.
class TValidationResults {
public:
    void Add(const QString& aText, std::unique_ptr<TGS1ValidationResult> aResult = nullptr);
    void Clear() { m_entries.clear(); }
    int Count() const { return int(m_entries.size()); }
    const QString& Strings(int i) const { return m_entries[size_t(i)].Text; }
    const TGS1ValidationResult* Objects(int i) const { return m_entries[size_t(i)].Result.get(); }
    QStringList Texts() const;
    // Findings of kind vrCheckDigitFail or vrDuplicateAICodes.
    int ErrorCount() const;
    // First finding with exactly this AI code (case counts); -1 when none.
    int IndexOfAI(const QString& aAI) const;

private:
    struct Entry {
        QString Text;
        std::unique_ptr<TGS1ValidationResult> Result;
    };
    std::vector<Entry> m_entries;
};

class TCSVImportLine {
public:
    TCSVImportLine();
    ~TCSVImportLine();
    TCSVImportLine(const TCSVImportLine&) = delete;
    TCSVImportLine& operator=(const TCSVImportLine&) = delete;

    bool GS1Mode() const { return fGS1Mode; }
    void SetGS1Mode(bool v) { fGS1Mode = v; }
    const QString& Separator() const { return fSeparator; }
    void SetSeparator(const QString& v) { fSeparator = v; }
    const QString& Prefix() const { return fPrefix; }
    void SetPrefix(const QString& v) { fPrefix = v; }
    const QString& Suffix() const { return fSuffix; }
    void SetSuffix(const QString& v) { fSuffix = v; }
    bool isNew() const { return fIsNew; }
    void SetIsNew(bool v) { fIsNew = v; }

    TStringObjectList& List() { return fOutput; }
    TValidationResults& ValidationResults() { return fValidationResults; }
    const TValidationResults& ValidationResults() const { return fValidationResults; }
    QStringList& InformationResults() { return fInformationResults; }
    TGS1BarCode& GS1BarCode() { return fGS1BarCode; }
    const TGS1BarCode& GS1BarCode() const { return fGS1BarCode; }

    // Appends an entry; the line owns aObject.
    void AddObject(const QString& S, std::unique_ptr<TObjectBase> aObject);
    int Count() const { return fOutput.Count(); }
    const QString& getString(int index) const { return fOutput.Strings(index); }
    TObjectBase* getObject(int index) const { return fOutput.Objects(index); }
    // The element string of a GS1 entry; nullptr for a text entry.
    TGS1BuildData* getGS1Data(int index) const;
    QString Text() const;
    void BeginUpdate() { ++fUpdates; }
    void EndUpdate() { if (fUpdates > 0) --fUpdates; }
    void ClearOutput();
    void ClearErrors();
    void ClearAll(bool aClearDecorators);

    bool GetFieldVisible(int index) const;
    void SetFieldVisible(int index, bool Value);
    QString GetGS1Element(int index) const;
    // A column with an AI is ticked, one without is not; clearing keeps the last AI.
    void SetGS1Element(int index, const QString& Value);
    QString GetOldGS1Element(int index) const;
    void SetOldGS1Element(int index, const QString& Value);
    int GS1ElementCount() const { return int(fGS1Elements.size()); }
    int VisibleFieldCount() const { return int(fVisibleFields.size()); }
    TCSVCheckState FieldsState() const;
    // Record rows of the findings, in message order (-1 for none); empty on a text line.
    std::vector<int> GetErrorLines() const;

private:
    bool fGS1Mode = false;
    QString fSeparator;
    TStringObjectList fOutput;
    std::vector<std::unique_ptr<TObjectBase>> fOwned;
    TValidationResults fValidationResults;
    QStringList fInformationResults;
    TGS1BarCode fGS1BarCode;
    std::vector<bool> fVisibleFields;
    std::vector<QString> fGS1Elements;
    std::vector<QString> fOldElements;
    bool fIsNew = true;
    QString fSuffix, fPrefix;
    int fUpdates = 0;
};

class TCSVImportCollection {
public:
    TCSVImportLine* Add();
    int Count() const { return int(m_lines.size()); }
    TCSVImportLine* GetLine(int index) const;
    TCSVImportLine* Lines(int index) const { return GetLine(index); }
    TCSVImportLine* GS1Line() const;
    int GS1LineIndex() const;
    int TotalItemCount() const;
    int MaxItemCount() const;
    int AvgItemCount() const;
    QString LineInfo() const;
    bool CanImport(bool aEnforceEqualLineCount, bool aCheckBarCodeSize, bool aMustHaveGS1Data) const;
    TGS1FilterMode GS1FilterMode() const { return fGS1FilterMode; }
    void SetGS1FilterMode(TGS1FilterMode v) { fGS1FilterMode = v; }

private:
    std::vector<std::unique_ptr<TCSVImportLine>> m_lines;
    TGS1FilterMode fGS1FilterMode = fltAll;
};
