#include "platform/vcl/ClassRegistry.h"

#include "platform/vcl/ComponentStream.h"
#include "platform/vcl/NameTable.h"

#include <atomic>
#include <cstring>
#include <iterator>

namespace plat {

namespace {

// Readers look a class up for every node they create.
NameTable<const ClassInfo*>& registry()
{
    static NameTable<const ClassInfo*> r;
    return r;
}

// Bumped by every change of the registry: a thread's recent answers hold
// only while it stays the same.
std::atomic<uint64_t> g_generation{0};

} // namespace

void RegisterClass(const ClassInfo& info)
{
    const auto entry = registry().insertIfAbsent(info.name(), &info);
    g_generation.fetch_add(1);
    if (entry.value != &info)
        throw EFilerError(QStringLiteral("A class named %1 already exists").arg(info.name()));
}

void UnRegisterClass(const ClassInfo& info)
{
    registry().removeIf(info.name(), [&](const ClassInfo* c) { return c == &info; });
    g_generation.fetch_add(1);
}

const ClassInfo* FindClass(const QString& name)
{
    // A record names the same few classes over and over: the names this
    // thread found lately are answered without folding and locking.
    struct Recent {
        QString name;
        const ClassInfo* info = nullptr;
    };
    thread_local Recent recent[16];
    thread_local size_t next = 0;
    thread_local uint64_t generation = ~uint64_t(0);
    const uint64_t now = g_generation.load();
    if (generation != now) {
        for (Recent& r : recent)
            r = Recent{};
        generation = now;
    }
    for (const Recent& r : recent)
        if (r.info && r.name == name)
            return r.info;
    const auto entry = registry().find(name);
    if (!entry)
        return nullptr;
    recent[next] = Recent{name, entry->value};
    next = (next + 1) % std::size(recent);
    return entry->value;
}

const ClassInfo* FindClass(QLatin1StringView name)
{
    // As above, by the bytes: a record's class names need no text.
    struct Recent {
        QByteArray name;
        const ClassInfo* info = nullptr;
    };
    thread_local Recent recent[16];
    thread_local size_t next = 0;
    thread_local uint64_t generation = ~uint64_t(0);
    const uint64_t now = g_generation.load();
    if (generation != now) {
        for (Recent& r : recent)
            r = Recent{};
        generation = now;
    }
    for (const Recent& r : recent)
        if (r.info && r.name.size() == name.size() && std::memcmp(r.name.constData(), name.data(), size_t(name.size())) == 0)
            return r.info;
    const ClassInfo* info = FindClass(QString(name));
    if (info) {
        recent[next] = Recent{QByteArray(name.data(), name.size()), info};
        next = (next + 1) % std::size(recent);
    }
    return info;
}

const ClassInfo& GetClass(const QString& name)
{
    if (const ClassInfo* c = FindClass(name))
        return *c;
    throw EClassNotFound(QStringLiteral("Class %1 not found").arg(name));
}

Component* CreateComponent(const QString& className, Component* owner)
{
    const ClassInfo& c = GetClass(className);
    if (!c.canCreate())
        throw EClassNotFound(QStringLiteral("Class %1 cannot be created").arg(className));
    return c.create(owner);
}

QStringList RegisteredClassNames()
{
    return registry().names();
}

} // namespace plat
