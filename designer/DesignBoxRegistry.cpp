/*
 * Keeps one table from class name to factory, through which design items are registered, looked up
 * and created by name. All functions here work on the table returned by registry(), so a class has
 * to be registered before CreateDesignItem can build it.
 */
#include "designer/DesignBoxRegistry.h"

#include "designer/DesignBoxItem.h"

#include "platform/vcl/NameTable.h"

namespace {
// The same kind of table as the class registry of platform/vcl.
plat::NameTable<TDesignBoxItemFactory>& registry()
{
    // Built on first use, so a registration made while another file's statics are being
    // initialised still finds a constructed table.
    static plat::NameTable<TDesignBoxItemFactory> r;
    return r;
}
} // namespace

void RegisterDesignItemClass(const QString& className, TDesignBoxItemFactory factory)
{
    registry().insertOrReplace(className, std::move(factory));
}

bool IsDesignItemClassRegistered(const QString& className)
{
    return registry().contains(className);
}

QString RegisteredDesignItemClassName(const QString& className)
{
    const auto entry = registry().find(className);
    return entry ? entry->name : QString();
}

TDesignBoxBaseItem* CreateDesignItem(const QString& className, TDesignBox* box)
{
    const auto entry = registry().find(className);
    return entry ? entry->value(box) : nullptr;
}

QStringList RegisteredDesignItemClasses()
{
    return registry().names();
}

void registerDesignerClasses()
{
    RegisterDesignItemClass<TDesignBoxBaseItem>(QStringLiteral("TDesignBoxBaseItem"));
    RegisterDesignItemClass<TDesignBoxUnknownItem>(QStringLiteral("TDesignBoxUnknownItem"));
}
