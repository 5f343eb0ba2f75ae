#include "barcodes/classGS1ApplicationIdentifiers.h"

#include <QFile>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "platform/rtl/Exception.h"

namespace {

using rapidjson::Value;

QString str(const Value& v) { return QString::fromUtf8(v.GetString(), int(v.GetStringLength())); }

[[noreturn]] void fail(const QString& what) {
    throw plat::Exception(QStringLiteral("GS1 Application Identifier table: %1").arg(what));
}

const Value& member(const Value& obj, const char* key) {
    auto it = obj.FindMember(key);
    if (it == obj.MemberEnd()) fail(QStringLiteral("missing \"%1\"").arg(QLatin1String(key)));
    return it->value;
}

QString reqString(const Value& obj, const char* key) {
    const Value& v = member(obj, key);
    if (!v.IsString()) fail(QStringLiteral("\"%1\" is not a string").arg(QLatin1String(key)));
    return str(v);
}

bool reqBool(const Value& obj, const char* key) {
    const Value& v = member(obj, key);
    if (!v.IsBool()) fail(QStringLiteral("\"%1\" is not true or false").arg(QLatin1String(key)));
    return v.GetBool();
}

int reqInt(const Value& obj, const char* key) {
    const Value& v = member(obj, key);
    if (!v.IsInt()) fail(QStringLiteral("\"%1\" is not a number").arg(QLatin1String(key)));
    return v.GetInt();
}

QString optString(const Value& obj, const char* key) {
    auto it = obj.FindMember(key);
    return (it != obj.MemberEnd() && it->value.IsString()) ? str(it->value) : QString();
}

bool optBool(const Value& obj, const char* key, bool def = false) {
    auto it = obj.FindMember(key);
    return (it != obj.MemberEnd() && it->value.IsBool()) ? it->value.GetBool() : def;
}

QString valueText(const Value& v) {
    if (v.IsString()) return str(v);
    if (v.IsInt64()) return QString::number(v.GetInt64());
    if (v.IsNumber()) return QString::number(v.GetDouble());
    if (v.IsBool()) return v.GetBool() ? QStringLiteral("true") : QStringLiteral("false");
    rapidjson::StringBuffer sb;
    rapidjson::Writer<rapidjson::StringBuffer> w(sb);
    v.Accept(w);
    return QString::fromUtf8(sb.GetString());
}

// A rule list: each element is one group (array of codes, {start,end}, or one value).
TGS1AIGroups readGroups(const Value& obj, const char* key) {
    TGS1AIGroups out;
    auto it = obj.FindMember(key);
    if (it == obj.MemberEnd() || !it->value.IsArray()) return out;
    for (const Value& g : it->value.GetArray()) {
        QStringList group;
        if (g.IsArray()) {
            for (const Value& c : g.GetArray()) group << valueText(c);
        } else if (g.IsObject() && g.HasMember("start") && g.HasMember("end")) {
            const QString s = valueText(g["start"]), e = valueText(g["end"]);
            bool ok1 = false, ok2 = false;
            const qlonglong a = s.toLongLong(&ok1), b = e.toLongLong(&ok2);
            if (ok1 && ok2 && b >= a && b - a < 10000) {
                for (qlonglong n = a; n <= b; ++n) group << QString::number(n).rightJustified(s.size(), QLatin1Char('0'));
            }
        } else {
            group << valueText(g);
        }
        out.push_back(group);
    }
    return out;
}

template <typename W>
void writeGroups(W& w, const TGS1AIGroups& groups) {
    w.StartArray();
    for (const auto& g : groups) {
        w.StartArray();
        for (const auto& c : g) {
            const QByteArray u = c.toUtf8();
            w.String(u.constData(), rapidjson::SizeType(u.size()));
        }
        w.EndArray();
    }
    w.EndArray();
}

template <typename W>
void writeString(W& w, const char* key, const QString& v) {
    w.Key(key);
    const QByteArray u = v.toUtf8();
    w.String(u.constData(), rapidjson::SizeType(u.size()));
}

template <typename W>
void writeObject(W& w, const TGS1ApplicationIdentifier& a) {
    w.StartObject();
    writeString(w, "AI", a.AI);
    writeString(w, "desc", a.Description);
    writeString(w, "title", a.Title);
    writeString(w, "notes", a.Notes);
    writeString(w, "regEx", a.RegEx);
    w.Key("fnc1Req"); w.Bool(a.FNC1Required);
    w.Key("separatorReq"); w.Bool(a.separatorRequired);
    w.Key("maxLen"); w.Int(a.MaxLength);
    w.Key("minLen"); w.Int(a.MinLength);
    w.Key("fixedLen"); w.Bool(a.FixedLength);
    w.Key("checkDigit"); w.Bool(a.checkDigit);
    writeString(w, "contentType", a.contentType);
    w.Key("requires"); writeGroups(w, a.Requires);
    w.Key("excludes"); writeGroups(w, a.Excludes);
    w.EndObject();
}

void readCompact(TGS1ApplicationIdentifier& a, const Value& o) {
    if (!o.IsObject()) fail(QStringLiteral("an entry is not an object"));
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
    a = std::move(r);
}

rapidjson::Document parse(const QString& text) {
    rapidjson::Document d;
    const QByteArray u = text.toUtf8();
    d.Parse(u.constData(), u.size());
    if (d.HasParseError()) fail(QStringLiteral("the text is not JSON"));
    return d;
}

QString cleanDescription(const QString& d) {
    QString s = d;
    s.remove(QLatin1Char('('));
    s.remove(QLatin1Char(')'));
    return s.trimmed();
}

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

QString csvItem(const QString& s) {
    if (s.contains(QLatin1Char(',')) || s.contains(QLatin1Char('"')) || s.contains(QLatin1Char(' ')) || s.isEmpty())
        return QLatin1Char('"') + QString(s).replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
    return s;
}

} // namespace

// Qt resources of a static library are registered by hand.
static void initGS1Resources() {
    static bool done = false;
    if (!done) {
        Q_INIT_RESOURCE(barcodes);
        done = true;
    }
}

QString TGS1ApplicationIdentifier::toJson() const {
    rapidjson::StringBuffer sb;
    rapidjson::Writer<rapidjson::StringBuffer> w(sb);
    writeObject(w, *this);
    return QString::fromUtf8(sb.GetString());
}

void TGS1ApplicationIdentifier::fromJson(const QString& objectText) {
    auto d = parse(objectText);
    readCompact(*this, d);
}

void TGS1ApplicationIdentifier::fromGS1Json(const QString& objectText) {
    auto d = parse(objectText);
    if (!d.IsObject()) fail(QStringLiteral("an entry is not an object"));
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
    if (d.HasMember("start")) {
        r.StartAI = valueText(d["start"]);
        r.EndAI = d.HasMember("end") ? valueText(d["end"]) : QString();
    }
    r.gs1DigitalLinkPrimaryKey = optBool(d, "gs1DigitalLinkPrimaryKey");
    r.gs1DigitalLinkQualifiers = readGroups(d, "gs1DigitalLinkQualifiers");
    r.Requires = readGroups(d, "requires");
    r.Excludes = readGroups(d, "excludes");
    r.FixedLength = true;
    auto it = d.FindMember("components");
    if (it != d.MemberEnd() && it->value.IsArray()) {
        for (const Value& c : it->value.GetArray()) {
            if (!c.IsObject()) continue;
            TGS1Component comp;
            comp.optional = optBool(c, "optional");
            comp.contenttype = optString(c, "type");
            comp.fixedLength = optBool(c, "fixedLength");
            comp.length = (c.HasMember("length") && c["length"].IsInt()) ? c["length"].GetInt() : 0;
            r.MaxLength += comp.length;
            if (!comp.optional && comp.fixedLength) r.MinLength += comp.length;
            if (!comp.fixedLength) r.FixedLength = false;
            if (r.contentType != QLatin1String("X")) r.contentType = comp.contenttype;
            if (c.HasMember("checkDigit") && c["checkDigit"].IsBool()) r.checkDigit = c["checkDigit"].GetBool();
            r.components.push_back(comp);
        }
    }
    *this = std::move(r);
}

QString TGS1ApplicationIdentifier::GetFullDescription() const {
    return QStringLiteral("%1 (len=%2)").arg(Description).arg(MaxLength);
}

QStringList TGS1ApplicationIdentifier::InformationMessages() const {
    QStringList out;
    if (anyCode(Requires))
        out << QStringLiteral("\"%1\" requires the following AIs: ").arg(AI) + groupsText(Requires, QStringLiteral(" or "));
    if (anyCode(Excludes))
        out << QStringLiteral("\"%1\" excludes the following AIs: ").arg(AI) + groupsText(Excludes, QStringLiteral(" & "));
    return out;
}

bool TGS1ApplicationIdentifier::matches(const QString& aToken, TGS1MatchType aMatchType) const {
    static const QStringList abbreviations{"GDTI", "GLN", "GCN", "GSIN", "GINC", "GIAI", "NHRN", "GRAI",
                                           "ITIP", "CPID", "GSRN", "SRIN", "QMN", "IBAN", "GTIN", "NSN"};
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
    for (const auto& c : components) comps << c.contenttype + QString::number(c.length);
    QStringList items{AI, Description, QStringLiteral("MaxLength=%1").arg(MaxLength),
                      QStringLiteral("FixedLength=%1").arg(FixedLength ? "true" : "false"), comps.join(QLatin1Char(','))};
    QStringList quoted;
    for (const auto& i : items) quoted << csvItem(i);
    return quoted.join(QLatin1Char(','));
}

// ---------------------------------------------------------------------------

std::vector<TGS1ApplicationIdentifier>& TGS1Lookup::items() {
    static std::vector<TGS1ApplicationIdentifier> list;
    return list;
}

QString TGS1Lookup::BuiltInJson() {
    initGS1Resources();
    QFile f(QStringLiteral(":/gs1/gs1-application-identifiers.json"));
    if (!f.open(QIODevice::ReadOnly)) fail(QStringLiteral("the built-in table is missing"));
    return QString::fromUtf8(f.readAll());
}

void TGS1Lookup::FromJson(const QString& js, bool Reload) {
    auto& list = items();
    if (Reload) list.clear();
    if (!list.empty()) return;
    const QString text = js.isEmpty() ? BuiltInJson() : js;
    auto d = parse(text);
    if (!d.IsArray()) fail(QStringLiteral("the text is not a JSON array"));
    std::vector<TGS1ApplicationIdentifier> loaded;
    loaded.reserve(d.Size());
    for (const Value& o : d.GetArray()) {
        TGS1ApplicationIdentifier a;
        readCompact(a, o);
        loaded.push_back(std::move(a));
    }
    list = std::move(loaded);
}

void TGS1Lookup::EnsureLoaded() {
    if (items().empty()) FromJson();
}

void TGS1Lookup::Clear() { items().clear(); }

int TGS1Lookup::Count() { return int(items().size()); }

TGS1ApplicationIdentifier TGS1Lookup::GetItem(int index) {
    const auto& list = items();
    if (index < 0 || index >= int(list.size()))
        throw plat::Exception(QStringLiteral("GS1 Application Identifier index out of range (%1)").arg(index));
    return list[size_t(index)];
}

TGS1ApplicationIdentifier TGS1Lookup::GetAI(const QString& Code) {
    EnsureLoaded();
    for (const auto& a : items())
        if (a.AI.compare(Code, Qt::CaseInsensitive) == 0) return a;
    return TGS1ApplicationIdentifier();
}

QString TGS1Lookup::ToJson() {
    rapidjson::StringBuffer sb;
    rapidjson::Writer<rapidjson::StringBuffer> w(sb);
    w.StartArray();
    for (const auto& a : items()) writeObject(w, a);
    w.EndArray();
    return QString::fromUtf8(sb.GetString());
}
