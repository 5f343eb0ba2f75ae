#pragma once
// The connector pictures of panel ports: an RJ45 jack (copper), a round
// connector (both fibre types) and a screw terminal (terminal blocks),
// scaled to the port's rectangle.
#include "designitems/Design_BaseDiagram.h"

// Builds its picture in a bitmap kept until invalidated or the size or caption changes.
class TRJ45Diagram : public TBaseDiagram {
public:
    ~TRJ45Diagram() override { CleanUp(); }
    TRect Draw(plat::Canvas& canvas, TPoint origin, TSize size, double scale, const QString& caption,
               bool drawCaption) override;
    void Invalidate() override { CleanUp(); }
    void CleanUp() { fCache.reset(); }
    // Where the last build put the jack body in the bitmap.
    TRect BodyRect() const { return fBody; }

private:
    TRect fBody;
    QString fCachedCaption;
    bool fCachedDrawCaption = false;
};

class TFibreDiagram : public TBaseDiagram {
public:
    ~TFibreDiagram() override { CleanUp(); }
    TRect Draw(plat::Canvas& canvas, TPoint origin, TSize size, double scale, const QString& caption,
               bool drawCaption) override;
    void Invalidate() override { CleanUp(); }
    void CleanUp() { fCache.reset(); }
};

class TTerminalPoleDiagram : public TBaseDiagram {
public:
    ~TTerminalPoleDiagram() override { CleanUp(); }
    TRect Draw(plat::Canvas& canvas, TPoint origin, TSize size, double scale, const QString& caption,
               bool drawCaption) override;
    void Invalidate() override { CleanUp(); }
    void CleanUp() { fCache.reset(); }
};

void registerPanelDiagramClasses();
