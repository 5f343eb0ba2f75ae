#pragma once
// Base of the connector pictures a panel port draws, and the table of
// diagram classes by name through which a port creates the one its panel
// type names.
#include "designer/DesignBoxTypes.h"

#include <QImage>
#include <QString>

#include <functional>
#include <memory>

namespace plat {
class Canvas;
}

class TBaseDiagram {
public:
    virtual ~TBaseDiagram() = default;
    // Draws the picture into the rectangle of the given size from origin;
    // scale is the design's zoom factor.
    virtual TRect Draw(plat::Canvas& canvas, TPoint origin, TSize size, double scale, const QString& caption,
                       bool drawCaption) = 0;
    // Drops the cached picture.
    virtual void Invalidate() = 0;
    const QImage* Cache() const { return fCache.get(); }

protected:
    std::unique_ptr<QImage> fCache;
};

using TDiagramFactory = std::function<std::unique_ptr<TBaseDiagram>()>;

// Registers (or replaces) a diagram class; names ignore letter case.
void RegisterDiagramClass(const QString& className, TDiagramFactory factory);
// A new diagram of the class; nullptr when the name is not registered.
std::unique_ptr<TBaseDiagram> CreateDiagram(const QString& className);
