#include "platform/vcl/ClassRegistry.h"

#include "platform/vcl/ComponentStream.h"
#include "platform/vcl/NameTable.h"

namespace plat {

namespace {

// Readers look a class up for every node they create.
NameTable<const ClassInfo*>& registry()
{
    static NameTable<const ClassInfo*> r;
    return r;
}

} // namespace

void RegisterClass(const ClassInfo& info)
{
    const auto entry = registry().insertIfAbsent(info.name(), &info);
    if (entry.value != &info)
        throw EFilerError(QStringLiteral("A class named %1 already exists").arg(info.name()));
}

void UnRegisterClass(const ClassInfo& info)
{
    registry().removeIf(info.name(), [&](const ClassInfo* c) { return c == &info; });
}

const ClassInfo* FindClass(const QString& name)
{
    const auto entry = registry().find(name);
    return entry ? entry->value : nullptr;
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
