/*
 * Builds the concrete patch-panel and terminal-block designers on the shared base panel designer,
 * and keeps a drawn panel consistent when an item is resized or moved by hand. A resize enters
 * through ItemResized and is spread over the item's column by resizeColumn, while a move carries
 * along the label splits tied to that item. Either edit leaves the designer in the custom state
 * and reports it through CustomChanged. Label splits are matched to their port or title by parent
 * id, so they are shifted and widened along with that owner. A free function at the end selects
 * the splits of one list position.
 */
#include "panels/model/Designer_Panel.h"

#include "designer/DesignBox.h"
#include "designer/DesignBoxItemList.h"
#include "designer/DesignBoxShapes.h"
#include "designitems/Design_PanelItems.h"
#include "panels/model/Design_LabelItems.h"
#include "platform/json/Json.h"

#include <algorithm>
#include <cmath>

// ---- patch panel ----

PLAT_DEFINE_CLASS(TPatchPanelDesigner)
void TPatchPanelDesigner::declareProperties(plat::PropertyTable<TPatchPanelDesigner>& p)
{
    p.setOf(
        "NudgeOptions", [](const TPatchPanelDesigner& d) { return d.NudgeOptions().bits(); },
        [](TPatchPanelDesigner& d, uint32_t bits) { d.SetNudgeOptions(TNudgeOptions::fromBits(bits)); },
        {"nudgeAllRows", "nudgeBothMargins"});
}

// Visual option events stay off during setup, so the handlers wired here don't run before the
// design box is ready. The handlers capture this object's address, so it must not be relocated
// while the options can still fire.
TPatchPanelDesigner::TPatchPanelDesigner(TDesignBox* ADesignBox, bool AutoBuild)
    : TBasePanelDesigner(ADesignBox, AutoBuild, pnlCopper)
{
    fVisualOptions->SetEventsEnabled(false);
    fVisualOptions->OnShowSpacingChange = [this](TDesignerVisualOptions*) { showSpacingChanged(); };
    fVisualOptions->OnSpacingSelectableChange = [this](TDesignerVisualOptions*) { spacingSelectableChanged(); };
    // A virtual call inside a constructor reaches this class's own version, so an override in a
    // further derived class would not run here.
    if (fDesignBox)
        InitDesignBox();
    fVisualOptions->SetEventsEnabled(true);
    if (AutoBuild)
        Changed();
}

// AutoBuild is false, so the constructor skips Changed() and the scratch designer starts without
// that build. A null box is accepted: the constructor and the handlers here test for it.
std::unique_ptr<TBaseDesigner> TPatchPanelDesigner::NewScratch(TDesignBox* aBox) const
{
    return std::make_unique<TPatchPanelDesigner>(aBox, false);
}

// The panel type is set first, so the base defaults are applied to a copper panel.
void TPatchPanelDesigner::SetDefaults()
{
    BeginUpdate();
    SetPanelType(pnlCopper);
    EndUpdate();
    TBasePanelDesigner::SetDefaults();
}

void TPatchPanelDesigner::InitDesignBox()
{
    TBasePanelDesigner::InitDesignBox();
    if (fDesignBox)
        fDesignBox->SetPageColor(0xD3D3D3);
}

// A notification that arrives while an update is open is dropped here, not queued.
void TPatchPanelDesigner::DoAfterChangePortConfig()
{
    if (fUpdateCount == 0 && OnAfterChangePortConfig)
        OnAfterChangePortConfig(this);
}

// Two rows of four groups of six ports read "48 Port Panel: 2 rows of 4 groups of 6 ports". The
// measurement system is ignored because the text holds counts, not lengths.
QString TPatchPanelDesigner::GetDescription(TDesignMeasurementSystem) const
{
    return QStringLiteral("%1 Port Panel: %2 rows of %3 groups of %4 ports")
        .arg(TotalUserPortsPerPanel())
        .arg(fUserRowCount)
        .arg(fUserGroupCount)
        .arg(fUserPortsPerGroup);
}

plat::JsonObject TPatchPanelDesigner::toJsonObject(bool aCurrentBuildOnly, TDesignMeasurementSystem MeasurementSystem)
{
    plat::JsonObject json = TBasePanelDesigner::toJsonObject(aCurrentBuildOnly, MeasurementSystem);
    json.add(QStringLiteral("description"), GetDescription(MeasurementSystem));
    return json;
}

// Covers the spacers of the panel and those inside labels, whereas the selectable switch below
// touches panel spacers alone.
void TPatchPanelDesigner::showSpacingChanged()
{
    if (!fDesignBox)
        return;
    TDesignUpdateBracket bracket(*fDesignBox);
    const bool show = fVisualOptions->ShowSpacing();
    for (TDesignBoxBaseItem* item : fDesignBox->Items())
        if (dynamic_cast<TBasePanelSpacerItem*>(item) || dynamic_cast<TBaseLabelSpacer*>(item))
            item->SetVisible(show);
}

void TPatchPanelDesigner::spacingSelectableChanged()
{
    if (!fDesignBox)
        return;
    TDesignUpdateBracket bracket(*fDesignBox);
    const bool select = fVisualOptions->SelectSpacing();
    for (TDesignBoxBaseItem* item : fDesignBox->Items())
        if (dynamic_cast<TBasePanelSpacerItem*>(item)) {
            // Works on a copy of the options and writes it back, so the item's other flags survive
            // the change.
            TItemOptions o = item->Options();
            if (select)
                o.Include(TItemOption::canSelect);
            else
                o.Exclude(TItemOption::canSelect);
            item->SetOptions(o);
        }
}

// The dsDesigning status doubles as a re-entry guard: bounds changed by resizeColumn cannot start
// a second resize or be taken for a user's move. It is cleared on an exception too, otherwise
// later edits would be ignored.
void TPatchPanelDesigner::ItemResized(TBaseQzDesignItem* item)
{
    if (!item || fStatus == dsDesigning || !fDesignBox)
        return;
    fStatus = dsDesigning;
    try {
        resizeColumn(*item);
    } catch (...) {
        fStatus = dsCustom;
        throw;
    }
    // Set before CustomChanged so that whoever reacts to it sees the custom state, not a resize in
    // progress.
    fStatus = dsCustom;
    CustomChanged();
}

// A moved split returns early: it has no splits of its own to carry along and doesn't make the
// panel custom.
void TPatchPanelDesigner::ItemMoved(TBaseQzDesignItem* item, TPoint deltaMu)
{
    if (!item || fStatus == dsDesigning || !fDesignBox || dynamic_cast<TLabelFieldItem*>(item))
        return;
    // The label splits go with their port or title; the panel is hand-made
    // from now on, so that the move is kept with the document.
    for (TDesignBoxBaseItem* i : fDesignBox->Items())
        if (auto* f = dynamic_cast<TLabelFieldItem*>(i); f && f->ParentID() == item->QzID())
            f->SetMuBounds(f->muPos().x + deltaMu.x, f->muPos().y + deltaMu.y, f->WidthMu(), f->HeightMu());
    fStatus = dsCustom;
    CustomChanged();
}

namespace {

// The delta is in millimetres and goes back to integer micrometres by rounding; truncation could
// lose a unit when a product such as 1.234 * 1000 falls just below 1234.
void widenFields(TDesignBox& box, int32_t parentId, double delta)
{
    for (TDesignBoxBaseItem* i : box.Items())
        if (auto* f = dynamic_cast<TLabelFieldItem*>(i); f && f->ParentID() == parentId)
            f->SetMuBounds(f->muPos().x, f->muPos().y, f->WidthMu() + static_cast<int32_t>(std::lround(delta * 1000)),
                           f->HeightMu());
}

void moveFields(TDesignBox& box, int32_t parentId, double delta)
{
    for (TDesignBoxBaseItem* i : box.Items())
        if (auto* f = dynamic_cast<TLabelFieldItem*>(i); f && f->ParentID() == parentId)
            f->SetMuBounds(f->muPos().x + static_cast<int32_t>(std::lround(delta * 1000)), f->muPos().y, f->WidthMu(),
                           f->HeightMu());
}

// Invalidates the splits of the ports on both sides without changing their bounds. Either
// neighbour may be null.
void refreshNeighbours(TDesignBox& box, TPortSpacer& spacer)
{
    for (TBasePort* p : {spacer.GetLeftNeighbour(), spacer.GetRightNeighbour()})
        if (p)
            for (TDesignBoxBaseItem* i : box.Items())
                if (auto* f = dynamic_cast<TLabelFieldItem*>(i); f && f->ParentID() == p->QzID())
                    f->Invalidate();
}

} // namespace

// Spreads a finished resize of A over its column. A already has its new width, so the old one
// comes from prevSize. Example: A at 10000 grows from 15000 to 17000, so delta is 2000 and the
// column is 10000 to 25000. An item starting at 10000 becomes 17000 wide, one starting at 25000
// moves to 27000, and a container spanning 0 to 100000 grows to 102000.
void TPatchPanelDesigner::resizeColumn(TBaseQzDesignItem& A)
{
    TDesignBox& box = *fDesignBox;
    const int32_t w0 = A.prevSize().cx;
    const int32_t delta = A.WidthMu() - w0;
    // At least 1, because the height is used as a divisor for the row bands below.
    const int32_t rowHeight = std::max(1, RowHeightMu());
    SortDesignItemsByPos(rowHeight);
    // The column is measured with the old width, since the other items still stand where the old
    // layout put them.
    const int32_t colLeft = A.muPos().x, colRight = A.muPos().x + w0;
    // Integer division gives the band: with rows of 20000, a y of 45000 lies in row 2.
    const int32_t rowOfA = A.muPos().y / rowHeight;
    // A's own splits are widened here because the loop below skips A.
    widenFields(box, A.QzID(), delta / 1000.0);
    TDesignerUpdate update(*this);
    TDesignUpdateBracket bracket(box);
    // Declared after the two update guards, so it is destroyed first: sorting and page width are
    // settled while both are still open, also when an exception leaves the method.
    struct Finally {
        TPatchPanelDesigner& d;
        TDesignBox& box;
        ~Finally()
        {
            d.SortDesignItemsByClassAndPos();
            double right = 0;
            for (TDesignBoxBaseItem* i : box.Items())
                right = std::max(right, i->RightMM());
            // Item edges are millimetres at any zoom: the page follows the
            // rightmost edge, not its zoomed pixels.
            box.SetPageWidthMM(static_cast<int32_t>(std::lround(right)));
        }
    } finally{*this, box};

    const bool allRows = fNudgeOptions.Contains(nudgeAllRows);
    if (auto* m = dynamic_cast<TMarginSpacer*>(&A)) {
        fLeftMarginMu = fRightMarginMu = m->WidthMu();
        // Right margins in A's row count as matching within 500 micrometres of its y. Just their
        // width changes here; shifting them is left to the loop below.
        if (m->Laterality() == latLeft && fNudgeOptions.Contains(nudgeBothMargins))
            for (TDesignBoxBaseItem* i : box.Items())
                if (auto* r = dynamic_cast<TMarginSpacer*>(i); r && r != m && r->Laterality() == latRight
                                                              && (allRows || std::abs(r->muPos().y - m->muPos().y) <= 500))
                    r->SetMuBounds(r->muPos().x, r->muPos().y, m->WidthMu(), r->HeightMu());
    }
    // Row by row (the rows are told apart by their band: the layout places
    // no row break items): what starts in the column is widened, a container
    // across it grows, and what lies right of it moves.
    for (TDesignBoxBaseItem* i : box.Items().asArray()) {
        // A has its new size already, and splits follow their owner through widenFields and
        // moveFields; handling them here as well would apply the delta twice.
        if (i == &A || dynamic_cast<TLabelFieldItem*>(i) || dynamic_cast<TRowBreak*>(i))
            continue;
        if (!allRows && i->muPos().y / rowHeight != rowOfA)
            continue;
        auto* q = dynamic_cast<TBaseQzDesignItem*>(i);
        const bool container = dynamic_cast<TBasePanelContainer*>(i) != nullptr;
        const int32_t left = i->muPos().x, right = left + i->WidthMu();
        // The range is half open: an item starting exactly at the old right edge belongs to the
        // next column and is moved, not widened.
        if (left >= colLeft && left < colRight) {
            // A container may span several columns, so it grows by the difference; other items
            // take A's width outright.
            i->SetMuBounds(left, i->muPos().y, container ? i->WidthMu() + delta : A.WidthMu(), i->HeightMu());
            if (q)
                widenFields(box, q->QzID(), delta / 1000.0);
        } else if (container && left < colLeft && right > colLeft) {
            i->SetMuBounds(left, i->muPos().y, i->WidthMu() + delta, i->HeightMu());
            widenFields(box, q->QzID(), delta / 1000.0);
        } else if (left >= colRight) {
            i->SetMuBounds(left + delta, i->muPos().y, i->WidthMu(), i->HeightMu());
            if (q)
                moveFields(box, q->QzID(), delta / 1000.0);
        } else {
            // Reached by items that end left of the column and by non-containers that merely reach
            // into it; they stay as they are.
            continue;
        }
        if (auto* sp = dynamic_cast<TPortSpacer*>(i))
            refreshNeighbours(box, *sp);
    }
    if (auto* sp = dynamic_cast<TPortSpacer*>(&A))
        refreshNeighbours(box, *sp);
}

// ---- terminal block ----

PLAT_DEFINE_CLASS(TTerminalBlockDesigner)
void TTerminalBlockDesigner::declareProperties(plat::PropertyTable<TTerminalBlockDesigner>&) {}

TTerminalBlockDesigner::TTerminalBlockDesigner(TDesignBox* ADesignBox, bool AutoBuild)
    : TBasePanelDesigner(ADesignBox, AutoBuild, pnlTerminalBlock)
{
}

std::unique_ptr<TBaseDesigner> TTerminalBlockDesigner::NewScratch(TDesignBox* aBox) const
{
    return std::make_unique<TTerminalBlockDesigner>(aBox, false);
}

void TTerminalBlockDesigner::InitDesignBox()
{
    TBasePanelDesigner::InitDesignBox();
    if (fDesignBox)
        fDesignBox->SetPageColor(0xC0C0C0);
}

QString TTerminalBlockDesigner::GetDescription(TDesignMeasurementSystem) const
{
    return QStringLiteral("%1 Poles: %2 rows of %3 groups")
        .arg(TotalUserPortsPerPanel())
        .arg(fUserRowCount)
        .arg(fUserGroupCount);
}

plat::JsonObject TTerminalBlockDesigner::toJsonObject(bool aCurrentBuildOnly, TDesignMeasurementSystem MeasurementSystem)
{
    plat::JsonObject json = TBasePanelDesigner::toJsonObject(aCurrentBuildOnly, MeasurementSystem);
    json.add(QStringLiteral("description"), GetDescription(MeasurementSystem));
    return json;
}

// With a single group per row, ports per group and ports per row are the same number, so the
// groups are reduced to one before the value is passed on.
void TTerminalBlockDesigner::SetUserPortsPerRow(int32_t v)
{
    BeginUpdate();
    if (fUserGroupCount != 1)
        SetUserGroupsPerRow(1);
    EndUpdate();
    SetUserPortsPerGroup(v);
}

// Draws a grey bar across the page behind a row, starting 12% down the port and covering 75% of
// its height. With a 10 mm port at y 20 and an 8 mm label above, top is 20 + 1.2 + 8 = 29.2 and
// the height 7.5. Labels shift the bar just when they are shown above the ports. Without a design
// box the result is empty.
TDesignBoxItemArray TTerminalBlockDesigner::AddRowDecoration(TDesignerBuildConfig& config, int32_t, TPointF position,
                                                             TPanelLabelPosition labelPosition)
{
    if (!fDesignBox)
        return {};
    auto* r = new TDesignBoxItemRectangle(fDesignBox);
    // Clearing the options also removes canSelect from the bar.
    r->SetOptions({});
    const double portH = fPortHeightMu / 1000.0;
    double top = position.y + 0.12 * portH;
    if (labelPosition == lpAbove && PanelSpec().ShowLabels)
        top += config.LabelHeightMu() / 1000.0;
    constexpr TColor grey = 0x808080;
    r->Brush().SetColor(grey);
    r->Pen().SetColor(grey);
    r->Pen().SetWidth(1);
    fDesignBox->Items().Add(r, TRectF{0, float(top), float(PageWidthMu() / 1000.0), float(top + 0.75 * portH)});
    // Add took float millimetres; this sets the bounds again in whole micrometres, the unit the
    // layout works in.
    r->SetMuBounds(0, static_cast<int32_t>(std::lround(top * 1000)), PageWidthMu(),
                   static_cast<int32_t>(std::lround(0.75 * fPortHeightMu)));
    return {r};
}

// ---- split selection ----

int32_t SelectSplitItems(TDesignBox& box, int32_t buildNumber, int32_t listIndex, int32_t splitIndex)
{
    // Replaces the current selection: items that don't match are deselected, so a result of 0
    // means nothing is left selected. Hidden splits are neither selected nor counted.
    TDesignUpdateBracket bracket(box);
    int32_t n = 0;
    for (TDesignBoxBaseItem* item : box.Items()) {
        auto* f = dynamic_cast<TLabelFieldItem*>(item);
        const bool select = f && f->Visible() && f->BuildNumber() == buildNumber && f->SplitIndex() == splitIndex
                            && f->ListIndex() == listIndex;
        item->SetSelected(select);
        n += select ? 1 : 0;
    }
    return n;
}
