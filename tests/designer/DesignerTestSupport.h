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

// Two printers: an A4 page printer at 600 dpi and a 203 dpi label printer
// (its vertical resolution as given); counts the reads of their capabilities.
class TFakeDesignPrinters : public TDesignPrinterSource {
public:
    TFakeDesignPrinters(int32_t currentPrinter, int32_t labelDpiY) : current(currentPrinter), fLabelDpiY(labelDpiY) {}
    int32_t PrinterCount() const override { return 2; }
    int32_t CurrentPrinter() const override { return current; }
    void SelectPrinter(int32_t index) override { current = index; }
    Caps ReadCaps() const override
    {
        ++reads;
        if (current == 0)
            return Caps{TPrinterOrientation::poPortrait, 4760, 6779, 100, 100, 4960, 7016, 600, 600};
        return Caps{TPrinterOrientation::poLandscape, 812, 400, 0, 0, 812, 400, 203, fLabelDpiY};
    }
    int32_t current;
    mutable int reads = 0;

private:
    int32_t fLabelDpiY;
};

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
