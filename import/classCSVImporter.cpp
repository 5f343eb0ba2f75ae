/*
 * Holds what the import lines have gathered and decides from it whether the import may run. Output
 * goes through AddObject, which splits an entry between fOutput, for display and lookup, and
 * fOwned, for lifetime, so the two must be cleared together. Column state lives in vectors that
 * grow when a column is set; reading past their end gives unticked or empty. The collection sums
 * up the lines' counts, and CanImport can also check GS1 data against the chosen symbol size.
 */
#include "import/classCSVImporter.h"

#include "barcodes/functions_ecc200.h"

#include <algorithm>

QString TCSVImportItem::Text() const
{
    QString s;
    for (const QString& v : Strings) {
        // An empty value brings no separator: a, empty, c with a dash give a-c. If no value is
        // left, prefix and suffix still appear.
        if (v.isEmpty()) continue;
        if (!s.isEmpty()) s += Separator;
        s += v;
    }
    return Prefix + s + Suffix;
}

void TValidationResults::Add(const QString& aText, std::unique_ptr<TGS1ValidationResult> aResult)
{
    m_entries.push_back(Entry{aText, std::move(aResult)});
}

QStringList TValidationResults::Texts() const
{
    QStringList r;
    for (const auto& e : m_entries) r << e.Text;
    return r;
}

int TValidationResults::ErrorCount() const
{
    return int(std::count_if(m_entries.begin(), m_entries.end(), [](const Entry& e) {
        // Entries without a finding, such as rule texts, are not errors.
        return e.Result && (e.Result->Result == vrCheckDigitFail || e.Result->Result == vrDuplicateAICodes);
    }));
}

int TValidationResults::IndexOfAI(const QString& aAI) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_entries[size_t(i)].Result && m_entries[size_t(i)].Result->AICode == aAI) return i;
    return -1;
}

TCSVImportLine::TCSVImportLine() = default;
TCSVImportLine::~TCSVImportLine() = default;

void TCSVImportLine::AddObject(const QString& S, std::unique_ptr<TObjectBase> aObject)
{
    // Listed before the move, since aObject is null afterwards. A null object still adds an entry,
    // with nothing to own.
    fOutput.AddObject(S, aObject.get());
    if (aObject) fOwned.push_back(std::move(aObject));
}

TGS1BuildData* TCSVImportLine::getGS1Data(int index) const
{
    if (index < 0 || index >= Count()) return nullptr;
    auto* g = dynamic_cast<TGS1OutputItem*>(getObject(index));
    return g ? g->Data : nullptr;
}

QString TCSVImportLine::Text() const
{
    QString s;
    for (const auto& l : fOutput.Lines()) s += l.Text + QLatin1String("\r\n");
    return s;
}

void TCSVImportLine::ClearOutput()
{
    BeginUpdate();
    // The list goes first: it holds raw pointers to the objects fOwned is about to delete.
    fOutput.Clear();
    fOwned.clear();
    EndUpdate();
}

void TCSVImportLine::ClearErrors()
{
    fValidationResults.Clear();
    fInformationResults.clear();
}

void TCSVImportLine::ClearAll(bool aClearDecorators)
{
    ClearOutput();
    fVisibleFields.clear();
    // fOldElements is not cleared, so the last AI of a column outlives even a full clear.
    fGS1Elements.clear();
    ClearErrors();
    if (aClearDecorators) {
        fSeparator.clear();
        fPrefix.clear();
        fSuffix.clear();
    }
}

bool TCSVImportLine::GetFieldVisible(int index) const
{
    return index >= 0 && index < int(fVisibleFields.size()) && fVisibleFields[size_t(index)];
}

void TCSVImportLine::SetFieldVisible(int index, bool Value)
{
    if (index < 0) return;
    if (index >= int(fVisibleFields.size())) fVisibleFields.resize(size_t(index) + 1, false);
    fVisibleFields[size_t(index)] = Value;
}

QString TCSVImportLine::GetGS1Element(int index) const
{
    return index >= 0 && index < int(fGS1Elements.size()) ? fGS1Elements[size_t(index)] : QString();
}

void TCSVImportLine::SetGS1Element(int index, const QString& Value)
{
    if (index < 0) return;
    if (index >= int(fGS1Elements.size())) fGS1Elements.resize(size_t(index) + 1);
    // Saved before it is overwritten. Clearing twice loses nothing: with 01 set, the first clear
    // keeps 01 as the old element, and the second passes an empty text, which SetOldGS1Element
    // ignores.
    if (Value.isEmpty()) SetOldGS1Element(index, fGS1Elements[size_t(index)]);
    fGS1Elements[size_t(index)] = Value;
    SetFieldVisible(index, !Value.isEmpty());
}

QString TCSVImportLine::GetOldGS1Element(int index) const
{
    return index >= 0 && index < int(fOldElements.size()) ? fOldElements[size_t(index)] : QString();
}

void TCSVImportLine::SetOldGS1Element(int index, const QString& Value)
{
    if (index < 0 || Value.isEmpty()) return;
    if (index >= int(fOldElements.size())) fOldElements.resize(size_t(index) + 1);
    fOldElements[size_t(index)] = Value;
}

TCSVCheckState TCSVImportLine::FieldsState() const
{
    // Index 0 is left out of the comparison, so at least two entries are needed. False, true,
    // false gives cvGrayed; false, true, true gives cvChecked.
    if (fVisibleFields.size() < 2) return cvUnchecked;
    const bool first = fVisibleFields[1];
    for (size_t i = 2; i < fVisibleFields.size(); ++i)
        if (fVisibleFields[i] != first) return cvGrayed;
    return first ? cvChecked : cvUnchecked;
}

std::vector<int> TCSVImportLine::GetErrorLines() const
{
    std::vector<int> rows;
    if (!fGS1Mode) return rows;
    // Messages without a finding are skipped, so positions here need not match those of the
    // messages.
    for (int i = 0; i < fValidationResults.Count(); ++i)
        if (const TGS1ValidationResult* r = fValidationResults.Objects(i)) rows.push_back(r->DatasetRow);
    return rows;
}

TCSVImportLine* TCSVImportCollection::Add()
{
    // Lines are held by pointer, so the address returned stays good as the vector grows.
    m_lines.push_back(std::make_unique<TCSVImportLine>());
    return m_lines.back().get();
}

TCSVImportLine* TCSVImportCollection::GetLine(int index) const
{
    return index >= 0 && index < Count() ? m_lines[size_t(index)].get() : nullptr;
}

TCSVImportLine* TCSVImportCollection::GS1Line() const
{
    // With no GS1 line the index is -1, which GetLine turns into nullptr.
    return GetLine(GS1LineIndex());
}

int TCSVImportCollection::GS1LineIndex() const
{
    for (int i = 0; i < Count(); ++i)
        if (m_lines[size_t(i)]->GS1Mode()) return i;
    return -1;
}

int TCSVImportCollection::TotalItemCount() const
{
    int n = 0;
    for (const auto& l : m_lines) n += l->Count();
    return n;
}

int TCSVImportCollection::MaxItemCount() const
{
    int n = 0;
    for (const auto& l : m_lines) n = std::max(n, l->Count());
    return n;
}

int TCSVImportCollection::AvgItemCount() const
{
    // Whole-number division: 7 entries on 2 lines give 3.
    return Count() == 0 ? 0 : TotalItemCount() / Count();
}

QString TCSVImportCollection::LineInfo() const
{
    QStringList parts;
    for (int i = 0; i < Count(); ++i)
        parts << QStringLiteral("%1 Line %2 = %3")
                     .arg(m_lines[size_t(i)]->GS1Mode() ? QStringLiteral("GS1") : QStringLiteral("CSV"))
                     .arg(i + 1)
                     .arg(m_lines[size_t(i)]->Count());
    return parts.join(QStringLiteral(" | "));
}

bool TCSVImportCollection::CanImport(bool aEnforceEqualLineCount, bool aCheckBarCodeSize, bool aMustHaveGS1Data) const
{
    if (Count() == 0) return false;
    // Lines without entries are left out: 5, 0 and 5 compare as equal.
    std::vector<int> counts;
    for (const auto& l : m_lines)
        if (l->Count() > 0) counts.push_back(l->Count());
    bool ok = true;
    if (const TCSVImportLine* g = GS1Line(); g && aMustHaveGS1Data && g->Count() == 0) ok = false;
    if (!ok && !aEnforceEqualLineCount) {
        ok = !counts.empty();
    } else if (ok) {
        ok = std::all_of(counts.begin(), counts.end(), [&](int c) { return c == counts.front(); });
    }
    if (ok && aCheckBarCodeSize) {
        for (const auto& l : m_lines) {
            // With automatic size there is no fixed symbol to overflow; otherwise one entry that
            // does not fit refuses the whole import.
            if (!l->GS1Mode() || l->GS1BarCode().Size() == ecc200_autosize) continue;
            const TGS1BarCode& bc = l->GS1BarCode();
            for (int i = 0; i < l->Count(); ++i)
                if (const TGS1BuildData* d = l->getGS1Data(i);
                    d && !DataFitsSymbolSize(d->BarCodeData(), bc.Size(), bc.Shape(), bc.EncodeMode()))
                    return false;
        }
    }
    return ok;
}
