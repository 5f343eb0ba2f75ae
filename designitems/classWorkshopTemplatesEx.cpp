/*
 * Turns JSON text into label stock records and finds them by part number. Two accessors each hold
 * a table in a function-local static: the first call reads and parses the embedded resource, and
 * later calls return the same object. Text that does not parse leaves the table empty instead of
 * raising an error to the caller.
 */
#include "designitems/classWorkshopTemplatesEx.h"

#include "platform/json/Json.h"

#include <QFile>

#include <cmath>

// Qt resources of a static library are registered by hand.
static void initWorkshopResources() { Q_INIT_RESOURCE(designitems); }

namespace {

QByteArray readWorkshopResource(const QString& name)
{
    // Has to run before the open, or the path may not resolve. The macro sits in a function at
    // global scope because Q_INIT_RESOURCE cannot be used inside a namespace.
    initWorkshopResources();
    QFile f(QStringLiteral(":/workshop/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Digits below a micrometre are dropped: 12.3456 mm is stored as 12345 and reads back as 12.345.
void TWorkshopTemplateBase::SetHeightMM(double mm) { FHeightMu = int32_t(std::trunc(mm * 1000)); }
void TWorkshopTemplateBase::SetWidthMM(double mm) { FWidthMu = int32_t(std::trunc(mm * 1000)); }

void TWorkshopTemplateListEx::LoadFromJson(const QString& text)
{
    plat::JsonValue parsed;
    try {
        parsed = plat::JsonValue::parse(text);
    } catch (const plat::EJsonError&) {
        return;
    }
    const plat::JsonArray* rows = parsed.toArray();
    if (!rows)
        return;
    for (int i = 0; i < rows->count(); ++i) {
        auto t = std::make_unique<TWorkshopTemplate>();
        // A row that is not an object is still appended with its default values, so the list grows
        // by one record for each array element. A missing key likewise keeps its default, such as
        // a size of 0.
        if (const plat::JsonObject* row = rows->at(i).toObject()) {
            if (const plat::JsonValue* v = row->find(QStringLiteral("QzPartNum")))
                t->SetPartNumber(v->toString());
            if (const plat::JsonValue* v = row->find(QStringLiteral("WidthMM")))
                t->SetWidthMM(v->toDouble());
            if (const plat::JsonValue* v = row->find(QStringLiteral("HeightMM")))
                t->SetHeightMM(v->toDouble());
            if (const plat::JsonValue* v = row->find(QStringLiteral("Transparent")))
                t->SetTransparent(v->toBool());
            if (const plat::JsonValue* v = row->find(QStringLiteral("Type")))
                t->SetLabelType(v->toString());
        }
        fList.push_back(std::move(t));
    }
}

// The list keeps ownership. Records are held by pointer, so a result stays valid while more are
// appended, but not after Clear.
TWorkshopTemplate* TWorkshopTemplateListEx::getItemByPartNum(const QString& partNumber) const
{
    // Part numbers are ASCII: Qt's case folding matches the stock table's.
    for (const auto& t : fList)
        if (t->PartNumber().compare(partNumber, Qt::CaseInsensitive) == 0)
            return t.get();
    return nullptr;
}

const TWorkshopTemplateListEx& BuiltInWorkshopTemplates()
{
    static const TWorkshopTemplateListEx list = [] {
        TWorkshopTemplateListEx l;
        l.LoadFromJson(QString::fromUtf8(readWorkshopResource(QStringLiteral("WorkshopTemplatesEx.json"))));
        return l;
    }();
    return list;
}

const QStringList& DistributorOrderCodePrefixes()
{
    static const QStringList prefixes = [] {
        QStringList r;
        const plat::JsonValue v = [] {
            try {
                return plat::JsonValue::parse(readWorkshopResource(QStringLiteral("DistributorPrefixes.json")));
            } catch (const plat::EJsonError&) {
                return plat::JsonValue();
            }
        }();
        // Empty entries are dropped because every string starts with an empty prefix.
        if (const plat::JsonArray* a = v.toArray())
            for (int i = 0; i < a->count(); ++i)
                if (const QString p = a->getString(i); !p.isEmpty())
                    r << p;
        return r;
    }();
    return prefixes;
}
