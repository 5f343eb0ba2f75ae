#pragma once
// Copied job data: a counter set with its values and wheels as one
// process-wide JSON object that the data-entry and designer windows paste
// from, and its plain-text and delimited-text forms.
#include "platform/json/Json.h"

#include <QChar>
#include <QString>
#include <cstdint>

class TCounterSet;

class TCounterSetJSON {
public:
    TCounterSetJSON() = delete;
    // Adds "userName", "objectID" and "counters" to aJsonObject; the total
    // number of values. Every value is listed, so a set holding more than
    // MaxListValues() values in all raises ECounterListTooLong and adds nothing.
    static int64_t CounterSetToJSON(const TCounterSet& ACounterSet, plat::JsonObject& aJsonObject);
    // The same as compact JSON text.
    static QString CounterSetToJSONString(const TCounterSet& ACounterSet);
};

class TCopiedJob {
public:
    TCopiedJob() = delete;
    // The shared object, empty until the first copy.
    static plat::JsonObject& Instance();
    // Replaces the shared object with the counter set's data; true when it
    // holds a value. A set too large to list is refused: the shared object
    // stays as it was, false, and *message (when given) says why.
    static bool UpdateFrom(const TCounterSet& ACounterSet, QString* message = nullptr);
    // The shared object has a "counters" pair.
    static bool Valid();
    // Every value of every counter, one a line, each ended by CR LF.
    static QString toText();
    // One column per counter (its name first with addHeaders), rows ended by
    // CR LF. A value holding the delimiter, a double quote or a line break is
    // quoted as RFC 4180 does, so it reads back unchanged.
    static QString toCSV(QChar aDelimiter, bool addHeaders);
    // Back to the state before any copy (tests).
    static void Reset();
};
