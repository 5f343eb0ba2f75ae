/*
 * Resolves a dotted property path against the class information of an object, then reads or writes
 * the property through the accessors of the PropInfo it finds. The lookup also yields the
 * sub-object that holds the last part of the path, and the accessors are called on that object
 * rather than on the one passed in. Values travel as QVariant and are converted according to the
 * property's kind. The text functions are a thin layer that changes form only for the kinds whose
 * QVariant is not already fit to show or accept. A failed lookup gives nullptr or false from the
 * query functions and an EPropertyError from the getters and setters.
 */
#include "platform/vcl/PropertyAccess.h"

#include "platform/vcl/Component.h"

#include <QLocale>

namespace plat {

namespace {

// Never returns, so callers can go on using a pointer or value once they have checked it. The
// message names the class of the root object and the full path, not the sub-object where the
// lookup stopped.
[[noreturn]] void fail(const Persistent& obj, const QString& path, const QString& what)
{
    throw EPropertyError(QStringLiteral("%1.%2: %3").arg(obj.className(), path, what));
}

// The throwing form of FindPropInfo, used by the getters and setters. On return owner points to
// the object that directly holds the property.
const PropInfo& need(const Persistent& obj, const QString& path, const Persistent*& owner)
{
    const PropInfo* p = FindPropInfo(obj, path, &owner);
    if (!p)
        fail(obj, path, QStringLiteral("Property does not exist"));
    return *p;
}

// Bit i of the mask stands for names[i], so mask 5 over the names a, b, c gives a and c. Bits
// without a name are left out. The shifts are done unsigned so that bit 63 is well defined.
QStringList setMembers(const PropInfo& p, int64_t mask)
{
    QStringList names;
    for (int i = 0; i < p.names.size() && i < 64; ++i)
        if (uint64_t(mask) & (uint64_t(1) << i))
            names << p.names.at(i);
    return names;
}

} // namespace

// Every part before the last must name an Object property whose sub-object exists; otherwise the
// result is nullptr. owner is written on success alone, so a caller must not read it after a
// failed lookup.
const PropInfo* FindPropInfo(const Persistent& obj, const QString& path, const Persistent** owner)
{
    const QStringList parts = path.split(QLatin1Char('.'));
    const Persistent* o = &obj;
    for (int i = 0; i < parts.size(); ++i) {
        const PropInfo* p = o->classInfo().findProperty(parts.at(i));
        if (!p)
            return nullptr;
        if (i == parts.size() - 1) {
            if (owner)
                *owner = o;
            return p;
        }
        if (p->kind != PropKind::Object)
            return nullptr;
        o = p->getObject(*o);
        if (!o)
            return nullptr;
    }
    return nullptr;
}

bool HasProperty(const Persistent& obj, const QString& path) { return FindPropInfo(obj, path) != nullptr; }

QVariant GetPropValue(const Persistent& obj, const QString& path)
{
    const Persistent* o = nullptr;
    const PropInfo& p = need(obj, path, o);
    switch (p.kind) {
    case PropKind::Integer:
    case PropKind::Int64: return QVariant(qint64(p.getOrd(*o)));
    case PropKind::Char: return QVariant(QString(QChar(char16_t(p.getOrd(*o)))));
    case PropKind::Enumeration: return QVariant(p.nameOfValue(p.getOrd(*o)));
    case PropKind::Boolean: return QVariant(p.getOrd(*o) != 0);
    case PropKind::Set: return QVariant(setMembers(p, p.getOrd(*o)));
    case PropKind::Float: return QVariant(p.getFloat(*o));
    case PropKind::String: return QVariant(p.getString(*o));
    case PropKind::Strings: return QVariant(p.getStrings(*o));
    case PropKind::Binary: return QVariant(p.getBinary(*o));
    // A sub-object has no value of its own. The caller gets an invalid QVariant and has to extend
    // the path to one of its properties.
    case PropKind::Object: return QVariant();
    // A reference is passed as a name, with an empty one for nullptr; SetPropValue maps an empty
    // name back to nullptr.
    case PropKind::Reference: {
        const Component* c = p.getReference(*o);
        return QVariant(c ? c->name() : QString());
    }
    }
    return QVariant();
}

// Each branch converts and checks the whole value before it calls the setter, so a value refused
// here leaves the property as it was.
void SetPropValue(Persistent& obj, const QString& path, const QVariant& value)
{
    const Persistent* co = nullptr;
    const PropInfo& p = need(obj, path, co);
    // The lookup is shared with the getters and returns a const pointer; the caller passed obj as
    // non-const, so write access is restored here.
    Persistent& o = const_cast<Persistent&>(*co);
    if (!p.writable() || p.kind == PropKind::Object)
        fail(obj, path, QStringLiteral("Property is read-only"));
    const auto invalid = [&]() { fail(obj, path, QStringLiteral("Invalid property value")); };
    // The range check for all ordinal kinds, both ends included. A set passes through it as its
    // bit mask.
    const auto setOrd = [&](int64_t v) {
        if (v < p.minValue || v > p.maxValue)
            invalid();
        p.setOrd(o, v);
    };
    const bool isText = value.typeId() == QMetaType::QString;
    switch (p.kind) {
    case PropKind::Integer:
    case PropKind::Int64: {
        bool ok = false;
        int64_t v = 0;
        // Named constants are tried before plain numbers, so an identifier wins when the text
        // could be read either way.
        if (isText && !p.identifiers.empty() && p.valueOfName(value.toString().trimmed(), v))
            ok = true;
        else
            v = isText ? value.toString().trimmed().toLongLong(&ok) : value.toLongLong(&ok);
        if (!ok)
            invalid();
        setOrd(v);
        return;
    }
    case PropKind::Char: {
        const QString s = value.toString();
        // The size counts UTF-16 units, so a character that needs a surrogate pair is refused too.
        // Empty text stores 0.
        if (s.size() > 1)
            invalid();
        setOrd(s.isEmpty() ? 0 : s.at(0).unicode());
        return;
    }
    case PropKind::Enumeration: {
        int64_t v = 0;
        bool ok = false;
        // Text is looked up as a name and not parsed as a number here; an ordinal has to arrive as
        // a numeric QVariant.
        if (isText)
            ok = p.valueOfName(value.toString().trimmed(), v);
        else
            v = value.toLongLong(&ok);
        if (!ok)
            invalid();
        setOrd(v);
        return;
    }
    case PropKind::Boolean: {
        if (isText) {
            const QString s = value.toString().trimmed();
            if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
                setOrd(1);
            else if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
                setOrd(0);
            else
                invalid();
        } else {
            setOrd(value.toBool() ? 1 : 0);
        }
        return;
    }
    case PropKind::Set: {
        QStringList members;
        if (value.typeId() == QMetaType::QStringList) {
            members = value.toStringList();
        } else if (isText) {
            QString s = value.toString().trimmed();
            // "[a, b]" becomes "a, b" and then "a" and " b"; the blanks are trimmed in the loop
            // below. "[]" leaves no members and so clears the set.
            if (s.startsWith(QLatin1Char('[')) && s.endsWith(QLatin1Char(']')))
                s = s.mid(1, s.size() - 2);
            members = s.split(QLatin1Char(','), Qt::SkipEmptyParts);
        } else {
            bool ok = false;
            const int64_t v = value.toLongLong(&ok);
            if (!ok)
                invalid();
            setOrd(v);
            return;
        }
        uint64_t mask = 0;
        for (const QString& m : members) {
            // An exact match is preferred, then one that ignores case. A member given twice sets
            // the same bit again, and a name at index 64 or beyond has no bit in the mask.
            const int i = p.names.indexOf(m.trimmed(), 0);
            int found = i;
            if (found < 0)
                for (int k = 0; k < p.names.size(); ++k)
                    if (p.names.at(k).compare(m.trimmed(), Qt::CaseInsensitive) == 0)
                        found = k;
            if (found < 0 || found >= 64)
                invalid();
            mask |= uint64_t(1) << found;
        }
        setOrd(int64_t(mask));
        return;
    }
    case PropKind::Float: {
        bool ok = false;
        const double v = isText ? value.toString().trimmed().toDouble(&ok) : value.toDouble(&ok);
        if (!ok)
            invalid();
        p.setFloat(o, v);
        return;
    }
    case PropKind::String: p.setString(o, value.toString()); return;
    case PropKind::Strings: p.setStrings(o, value.toStringList()); return;
    case PropKind::Binary: p.setBinary(o, value.toByteArray()); return;
    case PropKind::Reference: {
        const QString name = value.toString();
        if (name.isEmpty()) {
            p.setReference(o, nullptr);
            return;
        }
        // Found among the components owned by the owner of the object.
        const auto* self = dynamic_cast<const Component*>(&o);
        // The search starts from the object that holds the property. If that is a sub-object that
        // is not a Component, or a Component without an owner, there is no scope and any non-empty
        // name is refused.
        const Component* scope = self ? self->owner() : nullptr;
        Component* target = scope ? scope->findComponent(name) : nullptr;
        if (!target)
            invalid();
        p.setReference(o, target);
        return;
    }
    case PropKind::Object: invalid();
    }
}

QString GetPropText(const Persistent& obj, const QString& path)
{
    const Persistent* o = nullptr;
    const PropInfo& p = need(obj, path, o);
    const QVariant v = GetPropValue(obj, path);
    switch (p.kind) {
    case PropKind::Boolean: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case PropKind::Set: return QLatin1Char('[') + v.toStringList().join(QLatin1Char(',')) + QLatin1Char(']');
    // Seventeen significant digits let a double be read back unchanged, at the price of showing
    // 0.1 as 0.10000000000000001.
    case PropKind::Float: return QString::number(v.toDouble(), 'g', 17);
    case PropKind::Strings: return v.toStringList().join(QLatin1Char('\n'));
    case PropKind::Binary: return QString::fromLatin1(v.toByteArray().toHex());
    default: return v.toString();
    }
}

void SetPropText(Persistent& obj, const QString& path, const QString& text)
{
    const Persistent* o = nullptr;
    const PropInfo& p = need(obj, path, o);
    // Strings and Binary need their text decoded first; the remaining kinds are parsed from text
    // by SetPropValue itself.
    switch (p.kind) {
    case PropKind::Strings: SetPropValue(obj, path, text.split(QLatin1Char('\n'))); return;
    case PropKind::Binary: SetPropValue(obj, path, QByteArray::fromHex(text.toLatin1())); return;
    default: SetPropValue(obj, path, text);
    }
}

} // namespace plat
