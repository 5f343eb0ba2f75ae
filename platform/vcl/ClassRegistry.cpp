#include "platform/vcl/ClassRegistry.h"

#include "platform/vcl/ComponentStream.h"

#include <mutex>
#include <vector>

namespace plat {

namespace {

std::mutex& registryMutex()
{
    static std::mutex m;
    return m;
}

std::vector<const ClassInfo*>& registry()
{
    static std::vector<const ClassInfo*> classes;
    return classes;
}

const ClassInfo* findLocked(const QString& name)
{
    for (const ClassInfo* c : registry())
        if (c->name().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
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
    registry().push_back(&info);
}

void UnRegisterClass(const ClassInfo& info)
{
    std::lock_guard lock(registryMutex());
    auto& r = registry();
    std::erase(r, &info);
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
    for (const ClassInfo* c : registry())
        names << c->name();
    return names;
}

} // namespace plat
