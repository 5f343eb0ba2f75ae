#include "designer/DesignBoxRegistry.h"

#include "designer/DesignBoxItem.h"

#include <QHash>
#include <mutex>

namespace {
struct Entry {
    QString name;
    TDesignBoxItemFactory factory;
};

struct Registry {
    std::mutex lock;
    QHash<QString, Entry> byLowerName;
    QStringList order;
};

Registry& registry()
{
    static Registry r;
    return r;
}
} // namespace

void RegisterDesignItemClass(const QString& className, TDesignBoxItemFactory factory)
{
    auto& r = registry();
    std::lock_guard g(r.lock);
    const QString key = className.toLower();
    if (!r.byLowerName.contains(key))
        r.order << className;
    r.byLowerName.insert(key, Entry{className, std::move(factory)});
}

bool IsDesignItemClassRegistered(const QString& className)
{
    auto& r = registry();
    std::lock_guard g(r.lock);
    return r.byLowerName.contains(className.toLower());
}

QString RegisteredDesignItemClassName(const QString& className)
{
    auto& r = registry();
    std::lock_guard g(r.lock);
    auto it = r.byLowerName.constFind(className.toLower());
    return it == r.byLowerName.constEnd() ? QString() : it->name;
}

TDesignBoxBaseItem* CreateDesignItem(const QString& className, TDesignBox* box)
{
    TDesignBoxItemFactory f;
    {
        auto& r = registry();
        std::lock_guard g(r.lock);
        auto it = r.byLowerName.constFind(className.toLower());
        if (it == r.byLowerName.constEnd())
            return nullptr;
        f = it->factory;
    }
    return f(box);
}

QStringList RegisteredDesignItemClasses()
{
    auto& r = registry();
    std::lock_guard g(r.lock);
    return r.order;
}

void registerDesignerClasses()
{
    RegisterDesignItemClass<TDesignBoxBaseItem>(QStringLiteral("TDesignBoxBaseItem"));
    RegisterDesignItemClass<TDesignBoxUnknownItem>(QStringLiteral("TDesignBoxUnknownItem"));
}
