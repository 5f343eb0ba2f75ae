/*
 * Keeps a table from lower-cased class name to factory; registration fills it and CreateDiagram
 * calls the factory it finds.
 */
#include "designitems/Design_BaseDiagram.h"

#include <QHash>

namespace {

QHash<QString, TDiagramFactory>& diagramClasses()
{
    // Created on first use, so registration works even during static initialisation.
    static QHash<QString, TDiagramFactory> classes;
    return classes;
}

} // namespace

void RegisterDiagramClass(const QString& className, TDiagramFactory factory)
{
    diagramClasses().insert(className.toLower(), std::move(factory));
}

std::unique_ptr<TBaseDiagram> CreateDiagram(const QString& className)
{
    const auto it = diagramClasses().constFind(className.toLower());
    return it == diagramClasses().constEnd() ? nullptr : (*it)();
}
