#include "platform/vcl/ClassRegistry.h"

#include "platform/vcl/ComponentStream.h"

#include <QHash>

#include <mutex>
#include <vector>

namespace plat {

namespace {

std::mutex& registryMutex()
{
    static std::mutex m;
    return m;
}

// Classes in registration order, and by case-folded name: readers look a
// class up for every node they create.
struct ClassTable {
    std::vector<const ClassInfo*> ordered;
    QHash<QString, const ClassInfo*> byName;
};

ClassTable& registry()
{
    static ClassTable r;
    return r;
}

const ClassInfo* findLocked(const QString& name)
{
    return registry().byName.value(name.toCaseFolded(), nullptr);
}

} // namespace

void RegisterClass(const ClassInfo& info)
{
    std::lock_guard lock(registryMutex());
    if (const ClassInfo* existing = findLocked(info.name())) {
        if (existing == &info)
            return;
        throw EFilerError(QStringLiteral("A class named %1 already exists").arg(info.name()));
    }
    registry().ordered.push_back(&info);
    registry().byName.insert(info.name().toCaseFolded(), &info);
}

void UnRegisterClass(const ClassInfo& info)
{
    std::lock_guard lock(registryMutex());
    auto& r = registry();
    if (std::erase(r.ordered, &info) > 0)
        r.byName.remove(info.name().toCaseFolded());
}

const ClassInfo* FindClass(const QString& name)
{
    std::lock_guard lock(registryMutex());
    return findLocked(name);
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
    std::lock_guard lock(registryMutex());
    QStringList names;
    for (const ClassInfo* c : registry().ordered)
        names << c->name();
    return names;
}

} // namespace plat
