#pragma once
// Design item classes by registered name, ignoring letter case, so that
// documents, the clipboard and the draw mode re-create items by class.
#include <QString>
#include <QStringList>

#include <functional>

class TDesignBox;
class TDesignBoxBaseItem;

using TDesignBoxItemFactory = std::function<TDesignBoxBaseItem*(TDesignBox*)>;

// Registers (or replaces) a class under its name.
void RegisterDesignItemClass(const QString& className, TDesignBoxItemFactory factory);

template <class T>
void RegisterDesignItemClass(const QString& className)
{
    RegisterDesignItemClass(className, [](TDesignBox* box) -> TDesignBoxBaseItem* { return new T(box); });
}

bool IsDesignItemClassRegistered(const QString& className);
// The name as it was registered ("tdesignboxitemellipse" gives
// "TDesignBoxItemEllipse"); empty when not registered.
QString RegisteredDesignItemClassName(const QString& className);
// A new item of the class with the box as its design box; nullptr when not registered.
TDesignBoxBaseItem* CreateDesignItem(const QString& className, TDesignBox* box);
QStringList RegisteredDesignItemClasses();

// The designer library's own classes (the base and the unknown item).
void registerDesignerClasses();
