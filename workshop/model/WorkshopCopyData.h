#pragma once
// The rows of the designer's "Copy between fields" window without widgets:
// the job's counters (and the entries of the copied job data) as sources,
// the counters as destinations, what may be copied, the text each row shows,
// and the copy of a copied entry into a counter.
#include "platform/json/Json.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class TCounter;
class TCounterSet;

namespace workshop {

struct TCopyDataRow {
    QString Text;
    TCounter* Counter = nullptr;
    // A source row of the copied job data: its entry of "counters", or null.
    const plat::JsonObject* Copied = nullptr;
    // A destination whose counter carries GS1 data takes no copies.
    bool CanReceive = true;
};

// "Row" becomes the program's word "Field" in every name shown.
QString CopyDataRowName(const QString& name);
// The counters by shown name (letter case ignored), then, after them and in
// their order, the copied job's entries that hold data ("(Copied) " and the
// entry's name, else "Data " and its position from 1).
std::vector<TCopyDataRow> CopyDataSourceRows(const TCounterSet& set, const plat::JsonObject* copiedJob);
std::vector<TCopyDataRow> CopyDataDestinationRows(const TCounterSet& set);
// The row of a counter index of the set, -1 for none.
int CopyDataRowOfCounter(const std::vector<TCopyDataRow>& rows, const TCounterSet& set, int counterIndex);

// The number of values a row holds (a counter's value count, a copied
// entry's "data" length).
int64_t CopyDataValueCount(const TCopyDataRow& row);
// The values the second line of a row lists, joined by commas; a value with
// a comma or a double quote is quoted with inner quotes doubled. Listing
// stops once the line is longer than maxChars (the line is cut anyway).
QString CopyDataValuesLine(const TCopyDataRow& row, int maxChars = 400);

// Both buttons' rules.
bool CanCopyData(const TCopyDataRow* from, const TCopyDataRow* to, int fromRow, int toRow);
bool CanCopyDataToAll(const TCopyDataRow* from);

// The destinations of "Copy to All": every destination row's counter but
// the source's, leaving out those that take no copies (the data entry's
// copy skips them, so the question and the message must not count them).
std::vector<TCounter*> CopyToAllTargets(const std::vector<TCopyDataRow>& destinations, const TCounter* source);

// The confirmation before a copy over `existing` values.
QString CopyDataQuestion(int64_t existing);

// Replaces the counter's values with the entry's "data" texts: the counter
// keeps one wheel (its last, emptied of values and GS1 data) holding them, so
// that its value count is the data's length. False when the entry has no
// "data" array or the counter no wheel to keep and none can be made.
bool CopyFromCopiedData(TCounter& counter, const plat::JsonObject& entry);

} // namespace workshop
