/*
 * Reads the GS1 Application Identifier table from JSON, keeps it for the whole program and answers
 * questions about its records. The compact dialect is strict and throws on a missing or mistyped
 * field, while the syntax-dictionary dialect fills most gaps with defaults and works out lengths
 * from an entry's components. A load builds a complete new vector first and then swaps it into one
 * shared pointer behind a mutex, so a lookup works on the snapshot it took. GetAI loads the
 * built-in table when nothing is there; Count and GetItem take the table as it stands and see it
 * empty before the first load.
 */
#include "barcodes/classGS1ApplicationIdentifiers.h"

#include <QFile>
#include <memory>
#include <mutex>

#include "platform/json/Json.h"
#include "platform/rtl/Exception.h"

namespace {

using plat::JsonArray;
using plat::JsonObject;
using plat::JsonValue;

// Being noreturn lets the helpers below use a value straight after their check, with no dummy
// return.
[[noreturn]] void fail(const QString& what) {
    throw plat::Exception(QStringLiteral("GS1 Application Identifier table: %1").arg(what));
}

// The reference points into obj, so it must not outlive the object it was read from.
const JsonValue& member(const JsonObject& obj, const char* key) {
    const JsonValue* v = obj.find(QLatin1String(key));
    if (!v) fail(QStringLiteral("missing \"%1\"").arg(QLatin1String(key)));
    return *v;
}

QString reqString(const JsonObject& obj, const char* key) {
    const JsonValue& v = member(obj, key);
    if (!v.isString()) fail(QStringLiteral("\"%1\" is not a string").arg(QLatin1String(key)));
    return v.toString();
}

bool reqBool(const JsonObject& obj, const char* key) {
    const JsonValue& v = member(obj, key);
    if (!v.isBool()) fail(QStringLiteral("\"%1\" is not true or false").arg(QLatin1String(key)));
    return v.toBool();
}

int reqInt(const JsonObject& obj, const char* key) {
    const JsonValue& v = member(obj, key);
    if (!v.isInt()) fail(QStringLiteral("\"%1\" is not a number").arg(QLatin1String(key)));
    return v.toInt();
}

QString optString(const JsonObject& obj, const char* key) { return obj.getString(QLatin1String(key)); }
bool optBool(const JsonObject& obj, const char* key, bool def = false) { return obj.getBool(QLatin1String(key), def); }

// Codes may be written as JSON numbers or strings and both become text here. A JSON number cannot
// carry a leading zero, so a code such as 01 has to be a string to keep its two digits.
QString valueText(const JsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isInt()) return QString::number(v.toInt64());
    if (v.isDouble()) return QString::number(v.toDouble());
    if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return v.toJsonString();
}

// A rule list: each element is one group (array of codes, {start,end}, or one value).
TGS1AIGroups readGroups(const JsonObject& obj, const char* key) {
    // A missing list gives no groups at all, which is how the optional rule keys of both dialects
    // are read.
    TGS1AIGroups out;
    const JsonArray* arr = obj.getArray(QLatin1String(key));
    if (!arr) return out;
    for (const JsonValue& g : *arr) {
        QStringList group;
        const JsonObject* range = g.toObject();
        if (const JsonArray* codes = g.toArray()) {
            for (const JsonValue& c : *codes) group << valueText(c);
        } else if (range && range->contains(QStringLiteral("start")) && range->contains(QStringLiteral("end"))) {
            // The width of the start text sets the width of every code, because converting through
            // a number drops leading zeros: start "01" and end "03" give 01, 02 and 03. When the
            // ends are not numbers, are reversed or lie too far apart, the group stays empty.
            const QString s = valueText(*range->find(QStringLiteral("start")));
            const QString e = valueText(*range->find(QStringLiteral("end")));
            bool ok1 = false, ok2 = false;
            const qlonglong a = s.toLongLong(&ok1), b = e.toLongLong(&ok2);
            // A range of more than ten thousand codes is no AI range.
            if (ok1 && ok2 && b >= a && b - a < 10000)
                for (qlonglong n = a; n <= b; ++n) group << QString::number(n).rightJustified(s.size(), QLatin1Char('0'));
        } else {
            group << valueText(g);
        }
        // An empty group is kept as well, so a non-empty list does not prove that it holds a code;
        // anyCode makes that test.
        out.push_back(group);
    }
    return out;
}

// Ranges were expanded on reading and come out as plain arrays of strings, a form that readGroups
// takes back unchanged.
JsonArray groupsJson(const TGS1AIGroups& groups) {
    JsonArray arr;
    for (const auto& g : groups) {
        JsonArray& inner = arr.addArray();
        for (const auto& c : g) inner.add(c);
    }
    return arr;
}

// One entry that is no object throws and so ends the load of the whole table.
TGS1ApplicationIdentifier readCompact(const JsonValue& v) {
    const JsonObject* o = v.toObject();
    if (!o) fail(QStringLiteral("an entry is not an object"));
    TGS1ApplicationIdentifier r;
    r.fromJsonObject(*o);
    return r;
}

// Key names often stand in brackets at the end of a description. Without the brackets "(GTIN)"
// becomes the word GTIN and can match a search token.
QString cleanDescription(const QString& d) {
    QString s = d;
    s.remove(QLatin1Char('('));
    s.remove(QLatin1Char(')'));
    return s.trimmed();
}

// Codes inside a group are joined with "&" and the groups with groupJoin. The groups {01, 02} and
// {37} joined by " or " read: "01" & "02" or "37".
QString groupsText(const TGS1AIGroups& groups, const QString& groupJoin) {
    QStringList parts;
    for (const auto& g : groups) {
        QStringList q;
        for (const auto& c : g) q << QStringLiteral("\"%1\"").arg(c);
        parts << q.join(QStringLiteral(" & "));
    }
    return parts.join(groupJoin);
}

bool anyCode(const TGS1AIGroups& groups) {
    for (const auto& g : groups)
        if (!g.isEmpty()) return true;
    return false;
}

// An empty item is quoted too, so that its place in the line stays visible. Quotes inside are
// doubled: a"b becomes "a""b".
QString csvItem(const QString& s) {
    if (s.contains(QLatin1Char(',')) || s.contains(QLatin1Char('"')) || s.contains(QLatin1Char(' ')) || s.isEmpty())
        return QLatin1Char('"') + QString(s).replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
    return s;
}

// A parser error is thrown again with the table's own prefix, so a caller sees one kind of message
// for bad syntax and for bad fields.
template <typename T> T parsed(const QString& text) {
    try {
        return T::parse(text);
    } catch (const plat::Exception& e) {
        fail(e.Message());
    }
}

} // namespace

// Qt resources of a static library are registered by hand.
static int registerGS1Resources() {
    // Qt does not allow this macro inside a namespace, so the helper has to stay at file scope.
    Q_INIT_RESOURCE(barcodes);
    return 0;
}

static void initGS1Resources() {
    // A function-local static is initialised once even when several threads arrive together.
    [[maybe_unused]] static const int once = registerGS1Resources();
}

// The keys must stay in step with fromJsonObject. The format string, label, start and end codes,
// digital link data and components have no key here, so they are lost on a trip through this
// dialect.
plat::JsonObject TGS1ApplicationIdentifier::toJsonObject() const {
    JsonObject o;
    o.add(QStringLiteral("AI"), AI);
    o.add(QStringLiteral("desc"), Description);
    o.add(QStringLiteral("title"), Title);
    o.add(QStringLiteral("notes"), Notes);
    o.add(QStringLiteral("regEx"), RegEx);
    o.add(QStringLiteral("fnc1Req"), FNC1Required);
    o.add(QStringLiteral("separatorReq"), separatorRequired);
    o.add(QStringLiteral("maxLen"), MaxLength);
    o.add(QStringLiteral("minLen"), MinLength);
    o.add(QStringLiteral("fixedLen"), FixedLength);
    o.add(QStringLiteral("checkDigit"), checkDigit);
    o.add(QStringLiteral("contentType"), contentType);
    o.add(QStringLiteral("requires"), groupsJson(Requires));
    o.add(QStringLiteral("excludes"), groupsJson(Excludes));
    return o;
}

// Everything is read into a local record and moved over at the end. A throw halfway therefore
// leaves this record as it was, and fields the dialect does not carry go back to their defaults.
void TGS1ApplicationIdentifier::fromJsonObject(const plat::JsonObject& o) {
    TGS1ApplicationIdentifier r;
    r.AI = reqString(o, "AI");
    r.Description = reqString(o, "desc");
    r.Title = reqString(o, "title");
    r.Notes = reqString(o, "notes");
    r.RegEx = reqString(o, "regEx");
    r.FNC1Required = reqBool(o, "fnc1Req");
    r.separatorRequired = reqBool(o, "separatorReq");
    r.MaxLength = reqInt(o, "maxLen");
    r.MinLength = reqInt(o, "minLen");
    r.FixedLength = reqBool(o, "fixedLen");
    r.checkDigit = reqBool(o, "checkDigit");
    r.contentType = reqString(o, "contentType");
    r.Requires = readGroups(o, "requires");
    r.Excludes = readGroups(o, "excludes");
    *this = std::move(r);
}

QString TGS1ApplicationIdentifier::toJson() const { return toJsonObject().toJsonString(); }

void TGS1ApplicationIdentifier::fromJson(const QString& objectText) { fromJsonObject(parsed<JsonObject>(objectText)); }

// The code itself is the one required key; a missing optional key leaves the entry usable. As in
// the compact reader, the record is replaced in one step at the end.
void TGS1ApplicationIdentifier::fromGS1Json(const plat::JsonObject& d) {
    TGS1ApplicationIdentifier r;
    r.AI = reqString(d, "applicationIdentifier");
    r.Description = optString(d, "description");
    r.FormatString = optString(d, "formatString");
    r.LabelHTML = optString(d, "label");
    r.Title = optString(d, "title");
    r.Notes = optString(d, "note");
    r.FNC1Required = optBool(d, "fnc1required");
    r.RegEx = optString(d, "regex");
    r.separatorRequired = optBool(d, "separatorRequired");
    // An end code is looked at only when there is a start code.
    if (const JsonValue* start = d.find(QStringLiteral("start"))) {
        r.StartAI = valueText(*start);
        const JsonValue* end = d.find(QStringLiteral("end"));
        r.EndAI = end ? valueText(*end) : QString();
    }
    r.gs1DigitalLinkPrimaryKey = optBool(d, "gs1DigitalLinkPrimaryKey");
    r.gs1DigitalLinkQualifiers = readGroups(d, "gs1DigitalLinkQualifiers");
    r.Requires = readGroups(d, "requires");
    r.Excludes = readGroups(d, "excludes");
    // Starts as true and is cleared by the first component of variable length, so an entry without
    // components counts as fixed with both lengths 0.
    r.FixedLength = true;
    if (const JsonArray* comps = d.getArray(QStringLiteral("components"))) {
        for (const JsonValue& cv : *comps) {
            const JsonObject* c = cv.toObject();
            if (!c) continue;
            TGS1Component comp;
            comp.optional = optBool(*c, "optional");
            comp.contenttype = optString(*c, "type");
            comp.fixedLength = optBool(*c, "fixedLength");
            comp.length = c->getInt(QStringLiteral("length"));
            // A required fixed part of 13 followed by an optional variable part of 17 gives a
            // maximum of 30 and a minimum of 13. A required part of variable length adds nothing
            // to the minimum.
            r.MaxLength += comp.length;
            if (!comp.optional && comp.fixedLength) r.MinLength += comp.length;
            if (!comp.fixedLength) r.FixedLength = false;
            // Once a component of type X has been seen the type stays X; otherwise the last
            // component decides.
            if (r.contentType != QLatin1String("X")) r.contentType = comp.contenttype;
            // A component without a true or false value here leaves the answer of the earlier ones
            // standing.
            if (const JsonValue* cd = c->find(QStringLiteral("checkDigit")); cd && cd->isBool()) r.checkDigit = cd->toBool();
            r.components.push_back(comp);
        }
    }
    *this = std::move(r);
}

void TGS1ApplicationIdentifier::fromGS1Json(const QString& objectText) { fromGS1Json(parsed<JsonObject>(objectText)); }

QString TGS1ApplicationIdentifier::DescriptionWithLength() const {
    return QStringLiteral("%1 (len=%2)").arg(Description).arg(MaxLength);
}

// The texts only describe the rules and check no data. Any one required group is enough, hence
// "or", whereas all excluded groups apply together.
QStringList TGS1ApplicationIdentifier::GetRuleTexts() const {
    QStringList out;
    if (anyCode(Requires))
        out << QStringLiteral("\"%1\" requires the following AIs: ").arg(AI) + groupsText(Requires, QStringLiteral(" or "));
    if (anyCode(Excludes))
        out << QStringLiteral("\"%1\" excludes the following AIs: ").arg(AI) + groupsText(Excludes, QStringLiteral(" & "));
    return out;
}

static const QStringList& gs1KeyNames() {
    static const QStringList names{"GDTI", "GLN", "GCN", "GSIN", "GINC", "GIAI", "NHRN", "GRAI",
                                   "ITIP", "CPID", "GSRN", "SRIN", "QMN", "IBAN", "GTIN", "NSN"};
    return names;
}

bool TGS1ApplicationIdentifier::MatchesSearch(const QString& aText, int aMode) const {
    // The key name is compared with case before the description is searched, so "GTIN" can match
    // but "gtin" cannot.
    if (aMode == 3)
        return gs1KeyNames().contains(aText, Qt::CaseSensitive) && matches(aText, gsmWholeWord);
    // Keeps other numbers out of the enum cast below. The case-blind gsmAbbreviation has the value
    // 3 and is not reachable from here, since mode 3 was answered above.
    if (aMode < 0 || aMode > 2) return false;
    return matches(aText, TGS1MatchType(aMode));
}

// Words are split at blanks alone, so a comma stays part of its word. An empty token is contained
// in any text and matches under gsmPartial, but it is no word because empty parts are dropped.
bool TGS1ApplicationIdentifier::matches(const QString& aToken, TGS1MatchType aMatchType) const {
    const QStringList& abbreviations = gs1KeyNames();
    const QString desc = cleanDescription(Description);
    const QStringList words = desc.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    auto isWord = [&] {
        for (const auto& w : words)
            if (w.compare(aToken, Qt::CaseInsensitive) == 0) return true;
        return false;
    };
    switch (aMatchType) {
    case gsmCompleteMatch: return desc.compare(aToken, Qt::CaseInsensitive) == 0;
    case gsmWholeWord: return isWord();
    case gsmPartial: return desc.toUpper().contains(aToken.toUpper());
    case gsmAbbreviation: return abbreviations.contains(aToken, Qt::CaseInsensitive) && isWord();
    }
    return false;
}

QString TGS1ApplicationIdentifier::toSummary() const {
    QStringList comps;
    // Type and length are run together, so two components may read N13,X17. The comma makes
    // csvItem quote that field as one.
    for (const auto& c : components) comps << c.contenttype + QString::number(c.length);
    QStringList items{AI, Description, QStringLiteral("MaxLength=%1").arg(MaxLength),
                      QStringLiteral("FixedLength=%1").arg(FixedLength ? "true" : "false"), comps.join(QLatin1Char(','))};
    QStringList quoted;
    for (const auto& i : items) quoted << csvItem(i);
    return quoted.join(QLatin1Char(','));
}

// ---------------------------------------------------------------------------

namespace {

// The table is immutable once built: a load or reload builds a new one and
// swaps it in under the lock, and readers keep the snapshot they took, so a
// reload on one thread never changes a table another thread is reading.
using TAITable = std::vector<TGS1ApplicationIdentifier>;
// The mutex is not recursive: code that holds it must use aiTableSlot directly, since Table and
// setAITable would lock it again.
std::mutex g_aiTableLock;
// The slot starts with an empty table instead of a null pointer, so readers can dereference it
// unchecked. Touch the returned reference only under the lock.
std::shared_ptr<const TAITable>& aiTableSlot() {
    static std::shared_ptr<const TAITable> table = std::make_shared<const TAITable>();
    return table;
}

void setAITable(std::shared_ptr<const TAITable> t) {
    std::lock_guard<std::mutex> guard(g_aiTableLock);
    aiTableSlot() = std::move(t);
}

} // namespace

// The pointer is copied while the lock is held; the copy keeps that table alive after a swap.
std::shared_ptr<const std::vector<TGS1ApplicationIdentifier>> TGS1Lookup::Table() {
    std::lock_guard<std::mutex> guard(g_aiTableLock);
    return aiTableSlot();
}

QString TGS1Lookup::BuiltInJson() {
    // The resource path does not resolve until the static library's resources are registered.
    initGS1Resources();
    QFile f(QStringLiteral(":/gs1/gs1-application-identifiers.json"));
    if (!f.open(QIODevice::ReadOnly)) fail(QStringLiteral("the built-in table is missing"));
    return QString::fromUtf8(f.readAll());
}

void TGS1Lookup::FromJson(const QString& js, bool Reload) {
    if (!Reload && !Table()->empty()) return;
    // Parsing and reading run without the lock, so other threads are not held up. If either
    // throws, the present table stays in place, also on a reload.
    const JsonArray arr = parsed<JsonArray>(js.isEmpty() ? BuiltInJson() : js);
    auto loaded = std::make_shared<TAITable>();
    loaded->reserve(size_t(arr.count()));
    for (const JsonValue& v : arr) loaded->push_back(readCompact(v));
    std::lock_guard<std::mutex> guard(g_aiTableLock);
    // The test is repeated because another thread may have filled the table during the parse.
    // Without Reload the first one to finish wins and this result is dropped.
    if (Reload || aiTableSlot()->empty()) aiTableSlot() = std::move(loaded);
}

// An empty table counts as not loaded, so the built-in one comes back on the next GetAI after a
// Clear.
void TGS1Lookup::EnsureLoaded() {
    if (Table()->empty()) FromJson();
}

void TGS1Lookup::Clear() { setAITable(std::make_shared<const TAITable>()); }

int TGS1Lookup::Count() { return int(Table()->size()); }

// The index belongs to the table of this moment. After a reload it may name another record or lie
// out of range, which throws.
TGS1ApplicationIdentifier TGS1Lookup::GetItem(int index) {
    const auto list = Table();
    if (index < 0 || index >= int(list->size()))
        throw plat::Exception(QStringLiteral("GS1 Application Identifier index out of range (%1)").arg(index));
    return (*list)[size_t(index)];
}

// Goes through the records in table order and returns a copy. Test Valid() on the result, as an
// unknown code is not an error here.
TGS1ApplicationIdentifier TGS1Lookup::GetAI(const QString& Code) {
    EnsureLoaded();
    const auto list = Table();
    for (const auto& a : *list)
        if (a.AI.compare(Code, Qt::CaseInsensitive) == 0) return a;
    return TGS1ApplicationIdentifier();
}

QString TGS1Lookup::ToJson() {
    JsonArray arr;
    for (const auto& a : *Table()) arr.add(a.toJsonObject());
    return arr.toJsonString();
}
