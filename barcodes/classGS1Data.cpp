/*
 * Checks GS1 values and joins them into barcode data and human-readable text. A data item takes
 * its limits from the shared AI table and tests length, pattern and check digit, repairing the
 * digit if asked. A data set keeps its items sorted with fixed lengths first, so that few
 * separators are needed, and gathers their failures. Build data adds a build number and a counter
 * name, and a program-wide collection of it keeps track of the longest barcode data. JSON reading
 * and writing passes down the same levels, and ParseElementString sends typed, bracketed text
 * through the same item check.
 */
#include "barcodes/classGS1Data.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <QHash>
#include <mutex>

#include "platform/json/Json.h"
#include "platform/rtl/Exception.h"
#include "platform/vcl/ClassRegistry.h"

namespace {

using plat::JsonArray;
using plat::JsonObject;
using plat::JsonValue;

// Names and phrases are found by the number of the enum value, so both lists must keep the enum's
// order. The names are also written to JSON; a renamed one makes stored results read back as
// vrInvalidAICode.
const QStringList kResultNames{"vrPassed",          "vrInvalidAICode",  "vrTooShort",
                               "vrTooLong",         "vrRegExFail",      "vrCheckDigitMissing",
                               "vrCheckDigitFail",  "vrCheckDigitFixed", "vrCheckDigitAdded",
                               "vrDuplicateAICodes"};
const QStringList kPhrases{"passed",
                           "is an invalid AI Code",
                           "is too short",
                           "is too long",
                           "contains invalid characters or incorrect length",
                           "is missing a check digit",
                           "has an incorrect check digit",
                           "had an incorrect check digit",
                           "was missing the check digit",
                           "appears more than once in the GS1 dataset"};

// Compiled AI patterns, anchored at both ends so the whole value must match.
// Render threads share the cache: look-ups and inserts under one lock. A
// compiled pattern is never changed nor freed, and each match has its own
// match data, so matching needs no lock.
pcre2_code* compiled(const QString& pattern) {
    static std::mutex lock;
    static QHash<QString, pcre2_code*> cache;
    std::lock_guard<std::mutex> guard(lock);
    auto it = cache.find(pattern);
    if (it != cache.end()) return it.value();
    const QByteArray u = pattern.toUtf8();
    int err = 0;
    PCRE2_SIZE off = 0;
    // PCRE2_UTF makes a count in the pattern mean characters and not bytes of UTF-8.
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(u.constData()), PCRE2_SIZE(u.size()),
                                     PCRE2_ANCHORED | PCRE2_ENDANCHORED | PCRE2_UTF, &err, &off, nullptr);
    // A pattern that does not compile is stored as null, so it is tried once and callers must test
    // the result.
    cache.insert(pattern, code);
    return code;
}

// With PCRE2_NOTEMPTY an empty match is refused, so a record without a pattern accepts no value.
// Negative return codes cover both no match and a matching error.
bool patternMatches(const QString& pattern, const QString& subject) {
    pcre2_code* code = compiled(pattern);
    if (!code) return false;
    const QByteArray s = subject.toUtf8();
    pcre2_match_data* md = pcre2_match_data_create_from_pattern(code, nullptr);
    const int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(s.constData()), PCRE2_SIZE(s.size()), 0,
                               PCRE2_NOTEMPTY, md, nullptr);
    pcre2_match_data_free(md);
    return rc >= 0;
}

// Which part of a value carries the check digit: offset and length (-1: to the end).
bool checkDigitPart(const QString& ai, int minLen, int& offset, int& length) {
    // Here the check digit is the last character of the whole value. Codes are compared as text,
    // so "1" is not "01".
    static const QStringList whole{"00", "01", "02", "91", "402", "410", "411", "412",
                                   "413", "414", "415", "416", "417", "8017", "8018"};
    if (whole.contains(ai)) {
        offset = 0;
        length = -1;
        return true;
    }
    // The check digit closes the leading part, whose size is the minimum length, and what follows
    // is free. With a minimum of 13, a value of 20 characters has its first 13 checked and the
    // last 7 left alone.
    if (ai == QLatin1String("253") || ai == QLatin1String("255")) {
        offset = 0;
        length = minLen;
        return true;
    }
    // The leading character is a filler outside the calculation. With a minimum of 14, the 13
    // characters from offset 1 are checked.
    if (ai == QLatin1String("8003")) {
        offset = 1;
        length = minLen - 1;
        return true;
    }
    return false;
}

const char* const kItemsAssert = "TGS1Data.fromJsonObject does not contain an `items` TJsonArray";

// Text that is not a JSON object gives nullopt.
std::optional<JsonObject> parseObject(const QString& text) {
    try {
        return JsonObject::parse(text);
    } catch (const plat::Exception&) {
        return std::nullopt;
    }
}

} // namespace

// A number outside the list gives an empty string, and an unknown name gives -1 in the function
// below.
QString GS1ValidationResultTypeName(TGS1ValidationResultType t) { return kResultNames.value(int(t)); }
int GS1ValidationResultTypeFromName(const QString& name) { return int(kResultNames.indexOf(name)); }
QString GS1ValidationPhrase(TGS1ValidationResultType t) { return kPhrases.value(int(t)); }

// ---------------------------------------------------------------------------
// TMod10

QString TMod10::Calculate(int aExpectedLen, const QString& aInput) const {
    // aExpectedLen counts the check digit, so one character fewer is read and the input may come
    // with or without it. The weights 3 and 1 alternate from the right: for 123 the sum is 3*3 +
    // 2*1 + 1*3 = 14 and the digit is 6. An input that is too short or holds a non-digit gives an
    // empty string.
    const int n = aExpectedLen - 1;
    if (n < 1 || aInput.size() < n) return QString();
    int sum = 0;
    int w = 3;
    for (int i = n - 1; i >= 0; --i) {
        const QChar c = aInput[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return QString();
        sum += (c.unicode() - '0') * w;
        w = 4 - w;
    }
    // The outer remainder turns 10 into 0 when the sum is a multiple of ten.
    return QString(QChar('0' + (10 - sum % 10) % 10));
}

// The last character is taken as the existing check digit and does not enter the sum. When no
// digit can be computed, aCheckDigit is empty and the result false, which lets the caller tell bad
// characters from a wrong digit.
bool TMod10::Validate(const QString& aInput, QString& aExistingCheckDigit, QString& aCheckDigit) const {
    aExistingCheckDigit = aInput.isEmpty() ? QString() : aInput.right(1);
    aCheckDigit = Calculate(int(aInput.size()), aInput);
    return !aCheckDigit.isEmpty() && aCheckDigit == aExistingCheckDigit;
}

const TGs1Algorithm* FindGs1Algorithm(const QString& className) {
    // Found through the class registry, as the stream finds any class.
    static const TMod10 mod10;
    // If the name is not found, the GS1 classes are registered and the search runs once more, so
    // the caller needs no set-up. The result is a shared static object that must not be deleted,
    // or null for a class that is no TMod10.
    const plat::ClassInfo* info = plat::FindClass(className);
    if (!info) {
        registerGS1Classes();
        info = plat::FindClass(className);
    }
    if (info && info->inheritsFrom(TMod10::staticClassInfo())) return &mod10;
    return nullptr;
}

// ---------------------------------------------------------------------------
// TGS1ValidationResult

QString TGS1ValidationResult::ValidationMessage() const {
    const QString phrase = GS1ValidationPhrase(Result);
    switch (Result) {
    case vrInvalidAICode:
        return QStringLiteral("Invalid GS1 Application Identifer (\"%1\") for column \"%2\"").arg(AICode, FieldName);
    case vrCheckDigitFail:
        // The row goes in first and the strings follow together in a single pass, so a value that
        // contains "%4" is not taken for a marker. The check digit messages show the part that was
        // checked, not the whole value.
        return QStringLiteral("Row %1: \"%2\" %3 (should be %4) for %5 (%6)")
            .arg(DatasetRow).arg(CheckDigitInput, phrase, ValidCheckDigit, AIDesc, AICode);
    case vrCheckDigitFixed:
        return QStringLiteral("Row %1: \"%2\" %3. Changed from \"%4\" to \"%5\"")
            .arg(DatasetRow).arg(CheckDigitInput, phrase, PrevCheckDigit, ValidCheckDigit);
    case vrCheckDigitAdded:
        return QStringLiteral("Row %1: \"%2\" %3. Added \"%4\"").arg(DatasetRow).arg(CheckDigitInput, phrase, ValidCheckDigit);
    case vrDuplicateAICodes:
        return QStringLiteral("\"%1\" %2").arg(AICode, phrase);
    default:
        return QStringLiteral("Row %1: \"%2\" %3 for %4 (%5)").arg(DatasetRow).arg(Value, phrase, AIDesc, AICode);
    }
}

// ---------------------------------------------------------------------------
// TGS1DataItem

TGS1DataItem::TGS1DataItem(const QString& aAI, const QString& aValue) {
    // An unknown code does not throw; the caller finds out through AIRecord().Valid().
    SetAI(aAI);
    FValue = aValue;
}

void TGS1DataItem::SetAI(const QString& v) {
    // Setting the same code again changes nothing, which also keeps a FNC1 flag that was read from
    // JSON.
    if (v == FAI && !FAI.isEmpty()) return;
    FAI = v;
    fAIRecord = TGS1Lookup::GetAI(v);
    if (fAIRecord.Valid()) {
        fDescription = fAIRecord.Description;
        fMaxLen = fAIRecord.MaxLength;
        fMinLen = fAIRecord.MinLength;
        fFixedLength = fAIRecord.FixedLength;
        fFNC1Required = fAIRecord.FNC1Required;
        fContentType = fAIRecord.contentType;
    }
}

QString TGS1DataItem::BarCodeData(bool aIsLast, TGS1Symbology Symbology) const {
    QString s = FAI + FValue;
    // Character 29 is the ASCII group separator. It ends an element whose length a scanner cannot
    // know, so ABC under AI 10 is followed by it when another element comes after; the last
    // element needs none.
    if (!aIsLast && fFNC1Required && Symbology == gs1DataMatrix) s += QChar(29);
    return s;
}

QString TGS1DataItem::HumanReadableInterpretation() const { return QStringLiteral("(%1)%2").arg(FAI, FValue); }

std::unique_ptr<TGS1ValidationResult> TGS1DataItem::Validate(TCheckDigitOptions aOptions) {
    auto r = std::make_unique<TGS1ValidationResult>();
    r->AICode = FAI;
    r->AIDesc = fDescription;
    r->Value = FValue;
    r->CheckDigitInput = FValue;
    // An empty value returns before the AI is looked up. Callers for whom it is an error test for
    // it themselves, as ParseElementString does.
    if (FValue.isEmpty()) return r;

    // The pattern comes from a fresh lookup, whereas the length limits below are those SetAI
    // stored.
    const TGS1ApplicationIdentifier rec = TGS1Lookup::GetAI(FAI);
    if (!rec.Valid()) {
        r->Result = vrInvalidAICode;
        return r;
    }
    int cdOffset = 0, cdLength = -1;
    // A GS1 key one digit short may get its check digit added; without this
    // the length test would refuse every such value before the pattern.
    const bool mayAdd = (aOptions & algAddMissing) && FValue.size() == fMaxLen - 1 &&
                        checkDigitPart(FAI, fMinLen, cdOffset, cdLength);
    // The first test that fails sets the result, and the pattern and check digit steps are then
    // passed over.
    if (FValue.size() < fMinLen && !mayAdd) r->Result = vrTooShort;
    else if (FValue.size() > fMaxLen) r->Result = vrTooLong;
    else if (FAI == QLatin1String("8003") && !FValue.startsWith(QLatin1Char('0'))) r->Result = vrRegExFail;

    bool placeholder = false;
    if (r->Result == vrPassed && !patternMatches(rec.RegEx, FValue)) {
        r->Result = vrRegExFail;
        // The value is one character short and fits the pattern once a digit is added, which marks
        // the check digit as the missing part.
        if ((aOptions & algAddMissing) && FValue.size() == fMaxLen - 1 &&
            patternMatches(rec.RegEx, FValue + QLatin1Char('0'))) {
            // "0" holds the place of the missing check digit until it is computed.
            r->Result = vrPassed;
            FValue += QLatin1Char('0');
            // The placeholder has to be replaced by the computed digit, so repair is switched on
            // even if the caller asked only for adding.
            aOptions = algReplaceInvalid;
            placeholder = true;
        }
    }

    int offset = 0, length = -1;
    // Only a value that has passed so far gets here, so the part cut out below comes from one of
    // acceptable length and pattern.
    if (r->Result == vrPassed && checkDigitPart(FAI, fMinLen, offset, length)) {
        const QString input = length < 0 ? FValue.mid(offset) : FValue.mid(offset, length);
        QString existing, correct;
        const TGs1Algorithm* alg = FindGs1Algorithm(QStringLiteral("TMod10"));
        QString repaired = input;
        if (!alg->Validate(input, existing, correct)) {
            r->Result = vrCheckDigitFail;
            r->PrevCheckDigit = existing;
            // The computed digit is empty when the part holds a non-digit; nothing can be repaired
            // then and the failure stands. Otherwise the last character is overwritten: 1230
            // becomes 1236, reported as added if the 0 was the placeholder and as fixed if it was
            // in the data.
            if ((aOptions & algReplaceInvalid) && !correct.isEmpty() && !repaired.isEmpty()) {
                repaired[repaired.size() - 1] = correct[0];
                r->Result = placeholder ? vrCheckDigitAdded : vrCheckDigitFixed;
            }
        } else if (placeholder) {
            // The right digit is itself 0, as for 1234567 with its weighted sum of 60. Nothing
            // needs replacing, but the value did gain a digit and is reported so.
            r->Result = vrCheckDigitAdded;
        }
        if (r->Result == vrCheckDigitFixed || r->Result == vrCheckDigitAdded) {
            // Puts the repaired part back between what stands before and after it, so the text
            // behind the checked part of AI 253 or 255 survives.
            FValue = FValue.left(offset) + repaired + FValue.mid(offset + int(input.size()));
            r->Value = FValue;
        }
        // Filled in for a passing value as well, so the result shows the digit that was computed.
        r->ValidCheckDigit = correct;
        r->CheckDigitInput = repaired;
        r->CheckDigitLength = int(repaired.size());
    } else if (placeholder) {
        // No check digit to compute: the value stays as it was given.
        FValue.chop(1);
        r->Result = vrRegExFail;
    }
    return r;
}

plat::JsonObject TGS1DataItem::toJsonObject() const {
    JsonObject o;
    o.add(QStringLiteral("AI"), FAI);
    o.add(QStringLiteral("value"), FValue);
    o.add(QStringLiteral("FNC1Req"), fFNC1Required);
    return o;
}

void TGS1DataItem::fromJsonObject(const plat::JsonObject& o) {
    // The AI must come first: SetAI takes the FNC1 flag from the table, and the flag stored in the
    // JSON then overrides it. A key that is missing or of the wrong type leaves its field alone.
    if (const JsonValue* ai = o.find(QStringLiteral("AI")); ai && ai->isString()) SetAI(ai->toString());
    if (const JsonValue* v = o.find(QStringLiteral("value")); v && v->isString()) FValue = v->toString();
    if (const JsonValue* f = o.find(QStringLiteral("FNC1Req")); f && f->isBool()) fFNC1Required = f->toBool();
}

QString TGS1DataItem::toJson() const { return toJsonObject().toJsonString(); }

void TGS1DataItem::fromJson(const QString& objectText) {
    const auto o = parseObject(objectText);
    if (!o) throw plat::Exception(QStringLiteral("GS1 element is not a JSON object"));
    fromJsonObject(*o);
}

// ---------------------------------------------------------------------------
// TGS1Data

void TGS1Data::Add(std::unique_ptr<TGS1DataItem> aGS1DataItem) {
    auto number = [](const TGS1DataItem& it) {
        bool ok = false;
        const int n = it.AI().toInt(&ok);
        if (!ok) throw plat::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(it.AI()));
        return n;
    };
    // Called for its exception alone. A code that is not a number is refused before the list
    // changes, and not in the middle of the sort.
    number(*aGS1DataItem);
    fList.push_back(std::move(aGS1DataItem));
    // Fixed lengths come first, then the lower code number. If 01 and 17 are fixed and 10 is not,
    // adding 10, 17 and 01 ends as 01, 17, 10. The sort is stable, so items with the same code
    // keep the order in which they were added.
    std::stable_sort(fList.begin(), fList.end(), [&](const auto& a, const auto& b) {
        if (a->FixedLength() != b->FixedLength()) return a->FixedLength();
        return number(*a) < number(*b);
    });
}

TGS1DataItem* TGS1Data::GetItem(int index) const {
    if (index < 0 || index >= Count()) throw plat::Exception(QStringLiteral("GS1 element index out of range (%1)").arg(index));
    // The list still owns the item; the pointer dies with a Delete whose result is dropped, or
    // with Clear.
    return fList[size_t(index)].get();
}

// Ownership passes to the caller. The remaining items keep their sorted order, so no new sort is
// needed.
std::unique_ptr<TGS1DataItem> TGS1Data::Delete(int index) {
    if (index < 0 || index >= Count()) throw plat::Exception(QStringLiteral("GS1 element index out of range (%1)").arg(index));
    auto out = std::move(fList[size_t(index)]);
    fList.erase(fList.begin() + index);
    return out;
}

void TGS1Data::Clear() {
    while (!fList.empty()) fList.pop_back();
}

// Appends copies in the source's order and neither clears nor sorts, so the target should be empty
// for an exact copy. Its symbology and validation result are not touched.
void TGS1Data::AssignFrom(const TGS1Data& Source) {
    for (const auto& it : Source.fList) {
        auto copy = std::make_unique<TGS1DataItem>(*it);
        fList.push_back(std::move(copy));
    }
}

QString TGS1Data::BarCodeData() const {
    QString s;
    // Each item is told whether it is the last one, because a separator depends on what follows
    // it.
    for (size_t i = 0; i < fList.size(); ++i) s += fList[i]->BarCodeData(i + 1 == fList.size(), fSymbology);
    return s;
}

QString TGS1Data::HumanReadableInterpretation() const {
    QString s;
    for (const auto& it : fList) s += it->HumanReadableInterpretation();
    return s;
}

// A code is reported once however often it occurs: 01, 10, 10, 10 gives one result, for 10.
// Besides returning the list, this sets the data set's own validation result.
std::vector<std::unique_ptr<TGS1ValidationResult>> TGS1Data::CheckForDuplicates() {
    std::vector<std::unique_ptr<TGS1ValidationResult>> out;
    QStringList reported;
    for (const auto& it : fList) {
        if (reported.contains(it->AI())) continue;
        int n = 0;
        for (const auto& other : fList)
            if (other->AI() == it->AI()) ++n;
        if (n > 1) {
            auto r = std::make_unique<TGS1ValidationResult>();
            r->Result = vrDuplicateAICodes;
            r->AICode = it->AI();
            r->AIDesc = it->Description();
            out.push_back(std::move(r));
            reported << it->AI();
            fValidationResult = vrDuplicateAICodes;
        }
    }
    return out;
}

std::vector<std::unique_ptr<TGS1ValidationResult>> TGS1Data::Validate() {
    auto out = CheckForDuplicates();
    for (const auto& it : fList) {
        // Options of 0 mean that nothing is added or repaired, so checking leaves the values as
        // they are.
        auto r = it->Validate(0);
        if (!r->Passed()) {
            // The first problem is kept as the overall result; duplicates were looked for earlier
            // and so take precedence over failing items.
            if (ValidationOK()) fValidationResult = r->Result;
            // A plain pointer back to this data set, so the result must not be used after the set
            // is gone.
            r->ItemLink = this;
            out.push_back(std::move(r));
        }
    }
    return out;
}

plat::JsonObject TGS1Data::toJsonObject() const {
    JsonObject o;
    JsonArray& items = o.addArray(QStringLiteral("items"));
    for (const auto& it : fList) items.add(it->toJsonObject());
    o.add(QStringLiteral("validationResult"), GS1ValidationResultTypeName(fValidationResult));
    return o;
}

void TGS1Data::fromJsonObject(const plat::JsonObject& aJson, bool aClearFirst) {
    // Clearing happens before the items are read, so a throw leaves the set empty or partly
    // filled. A caller that must keep its old content should read into a new object, as readBuilds
    // does.
    if (aClearFirst) Clear();
    const JsonArray* items = aJson.getArray(QStringLiteral("items"));
    if (!items) throw plat::Exception(QString::fromLatin1(kItemsAssert));
    for (int i = 0; i < items->count(); ++i) {
        const JsonObject* e = items->at(i).toObject();
        if (!e) throw plat::Exception(QStringLiteral("TGS1Data Json Array item %1 is not a JsonObject").arg(i));
        auto item = std::make_unique<TGS1DataItem>();
        item->fromJsonObject(*e);
        // Add sorts the items, so their order in the JSON does not matter, and it throws on a code
        // that is not a number.
        Add(std::move(item));
    }
    if (const JsonValue* vr = aJson.find(QStringLiteral("validationResult")); vr && vr->isString()) {
        const int t = GS1ValidationResultTypeFromName(vr->toString());
        // An unknown name must not count as passed.
        fValidationResult = t < 0 ? vrInvalidAICode : TGS1ValidationResultType(t);
    }
}

QString TGS1Data::toJson() const { return toJsonObject().toJsonString(); }

void TGS1Data::fromJson(const QString& objectText, bool aClearFirst) {
    const auto o = parseObject(objectText);
    if (!o) throw plat::Exception(QString::fromLatin1(kItemsAssert));
    fromJsonObject(*o, aClearFirst);
}

std::vector<TGS1Element> TGS1Data::ParseElementString(const QString& text, QString* error) {
    std::vector<TGS1Element> out;
    // Every error goes through here: the message is set and the elements found so far are dropped,
    // so a caller gets all of them or none.
    auto bad = [&](const QString& msg) {
        if (error) *error = msg;
        out.clear();
        return out;
    };
    if (error) error->clear();
    if (text.isEmpty()) return bad(QStringLiteral("No GS1 data to encode"));
    if (!text.startsWith(QLatin1Char('(')))
        return bad(QStringLiteral("GS1 data must start with an Application Identifier in brackets, e.g. (01)"));
    int p = 0;
    const int n = int(text.size());
    while (p < n) {
        // At the start of each round p stands on the opening bracket of an element.
        const int close = text.indexOf(QLatin1Char(')'), p);
        if (text[p] != QLatin1Char('(') || close < 0)
            return bad(QStringLiteral("Malformed GS1 element string at position %1").arg(p + 1));
        const QString ai = text.mid(p + 1, close - p - 1);
        int next = text.indexOf(QLatin1Char('('), close + 1);
        // A bracket inside a value only starts an element when an AI follows.
        while (next >= 0) {
            const int c2 = text.indexOf(QLatin1Char(')'), next);
            // If the table knows 21 but not x, "(10)AB(x)C(21)7" gives AI 10 the value AB(x)C. A
            // mistyped later code therefore becomes part of the value before it and may show up
            // there as a length or pattern error.
            if (c2 > next && TGS1Lookup::GetAI(text.mid(next + 1, c2 - next - 1)).Valid()) break;
            next = text.indexOf(QLatin1Char('('), next + 1);
        }
        const QString value = text.mid(close + 1, (next < 0 ? n : next) - close - 1);
        TGS1DataItem item(ai, value);
        if (!item.AIRecord().Valid())
            return bad(QStringLiteral("Unknown GS1 Application Identifier (%1)").arg(ai));
        if (value.isEmpty()) return bad(QStringLiteral("GS1 Application Identifier (%1) has no value").arg(ai));
        // Typed text is checked but not corrected; a wrong check digit is an error whose message
        // names the right one.
        auto r = item.Validate(0);
        if (r->Result != vrPassed) {
            QString msg = QStringLiteral("(%1) \"%2\" %3").arg(ai, r->Result == vrCheckDigitFail ? r->CheckDigitInput : value,
                                                             GS1ValidationPhrase(r->Result));
            if (r->Result == vrCheckDigitFail) msg += QStringLiteral(" (should be %1)").arg(r->ValidCheckDigit);
            return bad(msg);
        }
        // Elements stay in the order they were typed, unlike in TGS1Data. The flag tells the
        // caller which of them need a separator when another follows.
        out.push_back({ai, value, item.FNC1Required()});
        p = next < 0 ? n : next;
    }
    return out;
}

// ---------------------------------------------------------------------------
// TGS1BuildData

void TGS1BuildData::AssignFrom(const TGS1BuildData& Source) {
    // The build number is not copied; the target keeps its own.
    TGS1Data::AssignFrom(Source);
    fCounterUserName = Source.fCounterUserName;
}

plat::JsonObject TGS1BuildData::toJsonObject() const {
    JsonObject o = TGS1Data::toJsonObject();
    o.add(QStringLiteral("buildNumber"), fBuildNumber);
    o.add(QStringLiteral("counterUserName"), fCounterUserName);
    return o;
}

void TGS1BuildData::fromJsonObject(const plat::JsonObject& aJson, bool aClearFirst) {
    // Tested before the base class reads, so that a missing number throws while the old items are
    // still there.
    const JsonValue* bn = aJson.find(QStringLiteral("buildNumber"));
    if (!bn || !bn->isInt()) throw plat::Exception(QStringLiteral("GS1 build data has no \"buildNumber\""));
    TGS1Data::fromJsonObject(aJson, aClearFirst);
    fBuildNumber = bn->toInt();
    if (const JsonValue* cu = aJson.find(QStringLiteral("counterUserName")); cu && cu->isString())
        fCounterUserName = cu->toString();
}

QString TGS1BuildData::toJson() const { return toJsonObject().toJsonString(); }

void TGS1BuildData::fromJson(const QString& objectText, bool aClearFirst) {
    const auto o = parseObject(objectText);
    if (!o) throw plat::Exception(QStringLiteral("GS1 build data is not a JSON object"));
    fromJsonObject(*o, aClearFirst);
}

// ---------------------------------------------------------------------------
// TGS1JobCollection

TGS1JobCollection& GS1JobCollection() {
    static TGS1JobCollection collection(nullptr);
    return collection;
}

void TGS1JobCollection::Add(std::unique_ptr<TGS1BuildData> aGS1BuildData) {
    // The length is measured once, at this point. Items changed in the build data afterwards do
    // not alter the stored maximum until it is computed again.
    const QString data = aGS1BuildData->BarCodeData();
    if (data.size() > fMaxDataLength) {
        fMaxDataLength = int(data.size());
        fMaxData = data;
    }
    fList.push_back(std::move(aGS1BuildData));
}

TGS1BuildData* TGS1JobCollection::GetItem(int index) const {
    if (index < 0 || index >= Count()) throw plat::Exception(QStringLiteral("GS1 build data index out of range (%1)").arg(index));
    return fList[size_t(index)].get();
}

// Measures every entry afresh. Of several equally long ones the earliest supplies the text.
void TGS1JobCollection::recomputeMax() {
    fMaxDataLength = 0;
    for (const auto& b : fList) {
        const QString data = b->BarCodeData();
        if (data.size() > fMaxDataLength) {
            fMaxDataLength = int(data.size());
            fMaxData = data;
        }
    }
}

std::unique_ptr<TGS1BuildData> TGS1JobCollection::Delete(int index) {
    if (index < 0 || index >= Count()) throw plat::Exception(QStringLiteral("GS1 build data index out of range (%1)").arg(index));
    auto out = std::move(fList[size_t(index)]);
    fList.erase(fList.begin() + index);
    // A shorter entry cannot have set the maximum, so the full scan is saved for one that equals
    // it.
    if (out->BarCodeData().size() == fMaxDataLength) recomputeMax();
    return out;
}

void TGS1JobCollection::Clear() {
    fList.clear();
    fMaxDataLength = 0;
}

void TGS1JobCollection::ClearCounter(const QString& aCounterName) {
    // Runs from the end because erasing moves later entries down by one; a forward run would skip
    // the entry behind each erased one.
    for (int i = Count() - 1; i >= 0; --i)
        if (fList[size_t(i)]->CounterUserName().compare(aCounterName, Qt::CaseInsensitive) == 0)
            fList.erase(fList.begin() + i);
}

void TGS1JobCollection::RenameCounter(const QString& aOldName, const QString& aNewName) {
    for (auto& b : fList)
        if (b->CounterUserName().compare(aOldName, Qt::CaseInsensitive) == 0) b->SetCounterUserName(aNewName);
}

int GS1BuildNumberOfName(const QString& name) {
    // "Build 12 row 3" and "build12" both give 12. The result is -1 when the name starts otherwise
    // or no whole number follows.
    if (!name.startsWith(QLatin1String("Build"), Qt::CaseInsensitive)) return -1;
    const QString rest = name.mid(5).trimmed();
    const QString word = rest.section(QLatin1Char(' '), 0, 0);
    bool ok = false;
    const int n = word.toInt(&ok);
    return ok ? n : -1;
}

int GS1RowNumberOfName(const QString& name) {
    const int at = name.indexOf(QLatin1String("row"), 0, Qt::CaseInsensitive);
    if (at < 0) return 1;
    // Skips the three letters and the one character after them, so "Build 2 Row 3" gives 3. A name
    // without a usable row number counts as row 1.
    const QString rest = name.mid(at + 4).trimmed();
    const QString word = rest.section(QLatin1Char(' '), 0, 0);
    if (word.isEmpty()) return 1;
    bool ok = false;
    const int n = word.toInt(&ok);
    return ok ? n : 1;
}

std::vector<int> TGS1JobCollection::LinesWithGS1Data(int aBuildNumber) const {
    std::vector<int> rows;
    for (const auto& b : fList) {
        if (b->BuildNumber() != aBuildNumber) continue;
        const int row = GS1RowNumberOfName(b->CounterUserName());
        // Rows are listed once each, in the order they first appear and not sorted.
        if (std::find(rows.begin(), rows.end(), row) == rows.end()) rows.push_back(row);
    }
    return rows;
}

std::vector<TGS1BuildData*> TGS1JobCollection::toStringList(int aCogCount, const QString& aCounterName) const {
    // The result has aCogCount places, filled from the front in list order with the rest left
    // null; a negative count gives none. The pointers are not owned and go stale when their
    // entries are deleted.
    std::vector<TGS1BuildData*> cogs(size_t(std::max(0, aCogCount)), nullptr);
    int i = 0;
    const int counterBuild = GS1BuildNumberOfName(aCounterName);
    for (const auto& b : fList) {
        if (i >= aCogCount) break;
        bool match = false;
        // An entry with a counter name of its own is matched by that name alone. One without is
        // matched by number, so build 3 fits "Build 3 row 2". A counter name without a number
        // gives -1 and must match nothing.
        if (!b->CounterUserName().isEmpty())
            match = b->CounterUserName().compare(aCounterName, Qt::CaseInsensitive) == 0;
        else
            // Compare build numbers, not text: "Build 1" is not "Build 12".
            match = counterBuild >= 0 && counterBuild == b->BuildNumber();
        if (match) cogs[size_t(i++)] = b.get();
    }
    return cogs;
}

plat::JsonObject TGS1JobCollection::toJsonObject() const {
    JsonObject o;
    JsonArray& items = o.addArray(QStringLiteral("items"));
    for (const auto& b : fList) items.add(b->toJsonObject());
    o.add(QStringLiteral("counterUserName"), fCounterUserName);
    return o;
}

namespace {
// Build data of an array; entries that are not objects are skipped.
void readBuilds(const JsonArray& arr, std::vector<std::unique_ptr<TGS1BuildData>>& out) {
    for (const JsonValue& e : arr) {
        const JsonObject* o = e.toObject();
        if (!o) continue;
        auto b = std::make_unique<TGS1BuildData>();
        // An object without a whole "buildNumber" throws, which ends the reading of the entire
        // array.
        b->fromJsonObject(*o, true);
        out.push_back(std::move(b));
    }
}
} // namespace

void TGS1JobCollection::fromJsonObject(const plat::JsonObject& aJson) {
    // Read everything first so that a bad entry leaves the collection as it was.
    std::vector<std::unique_ptr<TGS1BuildData>> read;
    if (const JsonArray* items = aJson.getArray(QStringLiteral("items"))) readBuilds(*items, read);
    // New entries join those already present. They go through Add so that the longest data is kept
    // up to date.
    for (auto& b : read) Add(std::move(b));
    if (const JsonValue* cu = aJson.find(QStringLiteral("counterUserName")); cu && cu->isString())
        fCounterUserName = cu->toString();
}

QString TGS1JobCollection::toJson() const { return toJsonObject().toJsonString(); }

void TGS1JobCollection::fromJson(const QString& text) {
    JsonValue v;
    try {
        v = JsonValue::parse(text);
    } catch (const plat::Exception&) {
        return; // text that is not JSON reads nothing
    }
    // Both a full object and a bare array of builds are accepted. The array carries no counter
    // name, so the present one stays, and any other kind of JSON value reads nothing.
    if (const JsonObject* o = v.toObject()) {
        fromJsonObject(*o);
    } else if (const JsonArray* a = v.toArray()) {
        std::vector<std::unique_ptr<TGS1BuildData>> read;
        readBuilds(*a, read);
        for (auto& b : read) Add(std::move(b));
    }
}

// ---------------------------------------------------------------------------
// Registration

PLAT_DEFINE_CLASS(TGS1JobCollection)

void TGS1JobCollection::declareProperties(plat::PropertyTable<TGS1JobCollection>& p) {
    p.string("JSONData", &TGS1JobCollection::JSONData, &TGS1JobCollection::SetJSONData);
    p.string("CounterUserName", &TGS1JobCollection::CounterUserName, &TGS1JobCollection::SetCounterUserName);
}

PLAT_DEFINE_CLASS(TGs1Algorithm)
void TGs1Algorithm::declareProperties(plat::PropertyTable<TGs1Algorithm>&) {}
PLAT_DEFINE_CLASS(TMod10)
void TMod10::declareProperties(plat::PropertyTable<TMod10>&) {}

// FindGs1Algorithm calls this again whenever a class name is not found, so it can run more than
// once.
void registerGS1Classes() {
    plat::RegisterClass<TMod10>();
    plat::RegisterClass<TGS1JobCollection>();
}

// ---------------------------------------------------------------------------
// TGS1BarCode

namespace {
// Autosize has no shape of its own, so it is ruled out first and counts as neither rectangle nor
// square.
bool isRectangle(TECC200Size s) { return s != ecc200_autosize && Ecc200Param(s).Shape() == shape_Rectangle; }
bool isSquare(TECC200Size s) { return s != ecc200_autosize && Ecc200Param(s).Shape() == shape_Square; }
} // namespace

void TGS1BarCode::SetSize(TECC200Size v) {
    if (v == fSize) return;
    fSize = v;
    // The newest setting wins: choosing a rectangular size while the shape is square puts the
    // shape back to auto. SetShape does the reverse and drops the size to autosize, so the two
    // cannot contradict each other.
    if ((isRectangle(v) && fShape == shape_Square) || (isSquare(v) && fShape == shape_Rectangle)) fShape = shape_auto;
}

void TGS1BarCode::SetShape(TECC200Shape v) {
    if (v == fShape) return;
    fShape = v;
    if ((v == shape_Square && isRectangle(fSize)) || (v == shape_Rectangle && isSquare(fSize))) fSize = ecc200_autosize;
}

int TGS1BarCode::GetBarCodeType() const { return 8; /* bcGS1DataMatrix */ }

QString TGS1BarCode::SymbologyName(TGS1Symbology) { return QStringLiteral("GS1 DataMatrix"); }

QString TGS1BarCode::GetSizeSummary() const {
    QString s = fSize == ecc200_autosize
                    ? QStringLiteral("Autosize")
                    : QStringLiteral("(%1 x %2)").arg(Ecc200Param(fSize).Rows).arg(Ecc200Param(fSize).Cols);
    // The shape is named only when one was chosen; a size of 16 by 48 with automatic shape reads
    // just "(16 x 48)".
    if (fShape != shape_auto) s += QStringLiteral(" %1").arg(ShapeName(fShape));
    return s;
}

QString TGS1BarCode::GetSummary() const {
    return QStringLiteral("%1 %2").arg(SymbologyName(fSymbology), GetSizeSummary());
}
