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

namespace {

// A record names the same few classes over and over: the names a thread
// found lately are answered without folding and locking, while the registry
// stays as it was.
template <typename Name> struct RecentClasses {
    struct Entry {
        Name name;
        const ClassInfo* info = nullptr;
    };
    Entry entries[16];
    size_t next = 0;
    uint64_t generation = ~uint64_t(0);

    template <typename Same> const ClassInfo* find(Same same)
    {
        const uint64_t now = g_generation.load();
        if (generation != now) {
            for (Entry& e : entries)
                e = Entry{};
            generation = now;
        }
        for (const Entry& e : entries)
            if (e.info && same(e.name))
                return e.info;
        return nullptr;
    }
    void add(Name name, const ClassInfo* info)
    {
        entries[next] = Entry{std::move(name), info};
        next = (next + 1) % std::size(entries);
    }
};

} // namespace

const ClassInfo* FindClass(const QString& name)
{
    thread_local RecentClasses<QString> recent;
    if (const ClassInfo* c = recent.find([&](const QString& n) { return n == name; }))
        return c;
    const auto entry = registry().find(name);
    if (!entry)
        return nullptr;
    recent.add(name, entry->value);
    return entry->value;
}

const ClassInfo* FindClass(QLatin1StringView name)
{
    // By the bytes: a record's class names need no text. A job names more
    // classes than a short list of recent ones holds, so each name has a
    // slot of its own by its length and a few of its bytes.
    struct Slot {
        QByteArray name;
        const ClassInfo* info = nullptr;
    };
    thread_local Slot recentSlots[64];
    thread_local uint64_t generation = ~uint64_t(0);
    const uint64_t now = g_generation.load();
    if (generation != now) {
        for (Slot& e : recentSlots)
            e = Slot{};
        generation = now;
    }
    const qsizetype n = name.size();
    const auto byte = [&](qsizetype i) { return size_t(static_cast<unsigned char>(name.data()[i])); };
    const size_t h = n > 0 ? size_t(n) * 31 + byte(n - 1) * 7 + byte(n / 2) * 13 + byte(n * 3 / 4) : 0;
    Slot& slot = recentSlots[h % std::size(recentSlots)];
    if (slot.info && slot.name.size() == n && std::memcmp(slot.name.constData(), name.data(), size_t(n)) == 0)
        return slot.info;
    const ClassInfo* info = FindClass(QString(name));
    if (info)
        slot = Slot{QByteArray(name.data(), n), info};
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
