#pragma once
// Small item classes and a fixed screen resolution for the designer tests.
#include "designer/DesignBox.h"
#include "designer/DesignBoxRegistry.h"
#include "designer/DesignBoxUnits.h"

#include <QString>

// A plain item under a name of our own.
class TTestShapeItem : public TDesignBoxBaseItem {
public:
    using TDesignBoxBaseItem::TDesignBoxBaseItem;
    QString ClassName() const override { return QStringLiteral("TTestShapeItem"); }
};

// A filled shape with a pen, as the shape items will be.
class TTestPenItem : public TDesignBoxBaseItem {
public:
    using TDesignBoxBaseItem::TDesignBoxBaseItem;
    QString ClassName() const override { return QStringLiteral("TTestPenItem"); }
    int32_t HitPenWidthPx() const override { return PenWidth; }
    bool IsFilledShape() const override { return true; }
    void SaveToJson(plat::JsonObject& json) const override;
    void LoadFromJson(const plat::JsonObject& json) override;
    int32_t PenWidth = 1;
};

// An item whose reported class name is chosen by the test.
class TNamedItem : public TDesignBoxBaseItem {
public:
    TNamedItem(TDesignBox* box, QString name) : TDesignBoxBaseItem(box), m_name(std::move(name)) {}
    QString ClassName() const override { return m_name; }

private:
    QString m_name;
};

void EnsureTestClassesRegistered();

// Fixes the screen resolution for one test and restores 96 afterwards.
struct ScopedScreenDpi {
    explicit ScopedScreenDpi(int dpi) { SetScreenPixelsPerInch(dpi); }
    ~ScopedScreenDpi() { SetScreenPixelsPerInch(96); }
};

// Adds an item with the given millimetre bounds to the box.
template <class T = TTestShapeItem>
T* AddItem(TDesignBox& box, float left, float top, float width, float height)
{
    auto* item = new T(&box);
    box.Items().Add(item, TRectF{left, top, left + width, top + height});
    return item;
}
