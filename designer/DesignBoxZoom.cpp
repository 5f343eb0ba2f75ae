#include "designer/DesignBox.h"

#include "designer/DesignBoxUnits.h"
#include "foundation/FieldDefs.h"
#include "platform/rtl/Rtl.h"

#include <algorithm>
#include <exception>

TDesignUpdateBracket::TDesignUpdateBracket(TDesignBox* box) : m_box(box), m_pending(std::uncaught_exceptions())
{
    if (m_box)
        m_box->BeginUpdate();
}

TDesignUpdateBracket::~TDesignUpdateBracket() noexcept(false)
{
    if (!m_box)
        return;
    if (std::uncaught_exceptions() <= m_pending) {
        m_box->Endupdate(true);
        return;
    }
    // Endupdate lowers the count before it redraws, so the box leaves its
    // update whatever the redraw raises; the first error goes on.
    try {
        m_box->Endupdate(true);
    } catch (const std::exception& e) {
        LogError(0, QStringLiteral("Designer: closing an update after an error raised: ") + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        LogError(0, QStringLiteral("Designer: closing an update after an error raised an unknown exception"));
    }
}

void TDesignBox::SetScale(double x)
{
    const auto p = static_cast<int32_t>(plat::RoundHalfEven(x * 100));
    if (p == fScalePercent)
        return;
    fFitToWindow = false;
    fFitToWidth = false;
    fZoomToObjects = false;
    const int32_t before = fScalePercent;
    BeginUpdate();
    SetScalePercent(p);
    EndUpdateNoRedraw();
    Redraw(false);
    // A redraw that computes a fit raises the event itself; here the percent
    // is set, so the event follows whenever it changed.
    if (fScalePercent != before && AfterScale)
        AfterScale(this);
}

namespace {

// Sets one fit mode; switching it on switches the other two off.
bool chooseFitMode(bool& mode, bool v, bool& other, bool& third)
{
    if (v == mode)
        return false;
    mode = v;
    if (v)
        other = third = false;
    return true;
}

} // namespace

void TDesignBox::SetFitToWindow(bool v)
{
    if (chooseFitMode(fFitToWindow, v, fFitToWidth, fZoomToObjects))
        Redraw(false);
}

void TDesignBox::SetFitToWidth(bool v)
{
    if (chooseFitMode(fFitToWidth, v, fFitToWindow, fZoomToObjects))
        Redraw(false);
}

void TDesignBox::ZoomToObjects(const TDesignBoxItemArray& items)
{
    if (items.empty())
        return;
    TDesignBoxBaseItemList& list = ZoomToList();
    list.Empty();
    for (TDesignBoxBaseItem* item : items)
        if (item && FItems->IndexOf(item) >= 0)
            list.Append(item);
    fFitToWidth = false;
    fFitToWindow = false;
    fZoomToObjects = true;
    Redraw(false);
}

int32_t TDesignBox::PageWidthPx() const
{
    return int32_t(plat::RoundHalfEven(ScaleFactor() * DesignMMToPixels(FPageSizeMM.cx)));
}

int32_t TDesignBox::PageHeightPx() const
{
    return int32_t(plat::RoundHalfEven(ScaleFactor() * DesignMMToPixels(FPageSizeMM.cy)));
}
