// The automatic layout of TBasePanelDesigner and its item factories.
#include "panels/model/Designer_BasePanel.h"

#include "designer/DesignBox.h"
#include "designer/DesignBoxItemList.h"
#include "designitems/Design_PanelItems.h"
#include "designitems/Design_Ridurado_Items.h"
#include "foundation/classGraphicUtils.h"
#include "panels/model/Design_LabelItems.h"

#include <algorithm>
#include <cmath>

// The running state of one pass of layoutItems, handed by reference to the helpers that place
// items. They place at x and y; addSpacer and the main loop move x, and just the main loop moves
// the rest.
struct TBasePanelDesigner::LayoutState {
    double x = 0, y = 0; // the cursor, mm
    int32_t row = 0;
    int32_t panel = 0;
    // 1-based number on the current panel, counted down the columns when the port order is
    // poDownColumns.
    int32_t portNumber = 1;
    // 0-based index of the current port among its own build's labels; it starts again at 0 when
    // the build changes.
    int32_t dataIndex = 0;
    // Collected while the rows are laid out and sent behind the other items once the pass is over.
    TDesignBoxItemArray decorations;
};

namespace {

double mm(int32_t mu)
{
    return mu / 1000.0;
}

} // namespace

// Hands the item to the design box and sets its bounds twice: first as a float rectangle in mm,
// then in whole Mu. The box's selection style replaces whatever the caller had set, so a style of
// its own must be set after this call.
template <class T>
T* TBasePanelDesigner::addItem(T* item, double leftMM, double topMM, double widthMM, double heightMM)
{
    // IDs follow the order of adding. A parent must therefore be added before its children read
    // its QzID().
    if constexpr (std::is_base_of_v<TBaseQzDesignItem, T>)
        item->SetQzID(fNextItemID++);
    item->SetSelectionStyle(fDesignBox->SelectionStyle());
    fDesignBox->Items().Add(item, TRectF{float(leftMM), float(topMM), float(leftMM + widthMM),
                                         float(topMM + heightMM)});
    // Lengths in Mu as computed: the float rectangle would round them.
    item->SetMuBounds(static_cast<int32_t>(std::lround(leftMM * 1000)), static_cast<int32_t>(std::lround(topMM * 1000)),
                      static_cast<int32_t>(std::lround(widthMM * 1000)),
                      static_cast<int32_t>(std::lround(heightMM * 1000)));
    // The callbacks are attached after the bounds are set, so this first sizing does not reach
    // ItemResized as if the user had done it.
    if constexpr (std::is_base_of_v<TBaseQzDesignItem, T>)
        watchItem(*item);
    return item;
}

// Both callbacks hold a plain pointer to this designer, so they must not fire once it is gone.
void TBasePanelDesigner::watchItem(TBaseQzDesignItem& item)
{
    item.fOnChangeSize = [this](TBaseQzDesignItem* changed) { ItemResized(changed); };
    item.fOnMove = [this](TBaseQzDesignItem* moved, TPoint deltaMu) { ItemMoved(moved, deltaMu); };
}

// Goes through the items on the design box and writes their present widths into the matching build
// records. Records of panels that are not shown keep their width, as do those whose item finds no
// configuration or no match.
void TBasePanelDesigner::RecordItemWidths()
{
    if (!fDesignBox)
        return;
    // The design box holds the panel shown: its ports and titles are found
    // in their build's lists by label number on that panel.
    const auto find = [this](const std::vector<std::unique_ptr<TPanelItemInfo>>& list,
                             int32_t labelNumber) -> TPanelItemInfo* {
        // The label number alone is not enough: the lists cover all panels while the box holds
        // one, so the panel index must agree too. The match works because layoutItems gives the
        // item and its record the same label number (index + 1).
        for (const auto& info : list)
            if (info->LabelNumber() == labelNumber && info->PanelIndex() == fPanelIndex)
                return info.get();
        return nullptr;
    };
    for (TDesignBoxBaseItem* item : fDesignBox->Items()) {
        if (auto* port = dynamic_cast<TPanelPort*>(item)) {
            if (TDesignerBuildConfig* c = GetBuildConfig(port->GetBuildIndex()))
                if (TPanelItemInfo* info = find(c->Ports(), port->GetLabelNumber()))
                    info->SetWidthMu(port->WidthMu());
        } else if (auto* title = dynamic_cast<TTitleLabelContainer*>(item)) {
            if (TDesignerBuildConfig* c = GetBuildConfig(title->GetBuildIndex()))
                if (TPanelItemInfo* info = find(c->Titles(), title->GetLabelNumber()))
                    info->SetWidthMu(title->WidthMu());
        }
    }
}

// The widths are recorded before OnChange fires, so a handler that reads the configurations finds
// the new values. During an update the event is dropped, not postponed, but the widths are still
// recorded.
void TBasePanelDesigner::CustomChanged()
{
    RecordItemWidths();
    if (fUpdateCount == 0 && fLayoutUpdateCount == 0 && OnChange)
        OnChange(this);
}

// Takes ownership of the spacer and moves the cursor by its width. A spacer of zero or negative
// width that does not allow this is destroyed and null is returned, so callers must test the
// result; the cursor still moves, and a negative width pulls the next item back over the last one.
TBaseCustomRowItem* TBasePanelDesigner::addSpacer(TBaseCustomRowItem* spacer, LayoutState& s, double widthMM,
                                                  double heightMM, TItemOptions options)
{
    std::unique_ptr<TBaseCustomRowItem> owned(spacer);
    if (widthMM <= 0 && !spacer->GetAllowZeroWidth()) {
        s.x += widthMM;
        return nullptr;
    }
    spacer->SetOptions(options);
    spacer->SetVisible(fVisualOptions->ShowSpacing());
    spacer->SetPanelRowNumber(s.row + 1);
    // Ownership passes to the design box here; the plain pointer stays usable for the return
    // value.
    addItem(owned.release(), s.x, s.y, widthMM, heightMM);
    s.x += widthMM;
    return spacer;
}

// Builds the port at the cursor without moving it; layoutItems steps over it afterwards, because
// labels and title still need the port's left edge.
TPanelPort* TBasePanelDesigner::addPort(LayoutState& s, TDesignerBuildConfig& cfg, TLabelGroupPositions groupPos,
                                        TPanelLabelPosition lp)
{
    auto* port = new TPanelPort(fDesignBox);
    port->SetOptions({});
    port->SetPortNumber(s.portNumber);
    port->SetPanelRowNumber(s.row + 1);
    port->SetTitleLabelSpan(cfg.TitleLabelSpan());
    port->SetShowNumber(true);
    port->SetBuildNumber(cfg.BuildNumber());
    port->SetListIndex(0);
    port->SetLabelNumber(s.dataIndex + 1);
    port->SetLabelIndex(s.dataIndex);
    port->SetPanelType(fPanelType);
    port->SetPortSpaceMu(fHorzPortSpacingMu);
    port->SetGroupSpaceMu(fHorzGroupSpacingMu);
    port->SetPortWidthMu(fPortWidthMu);
    port->SetSplitDown(cfg.VisibleSplitCount());
    port->SetSplitAcross(1);
    port->SetGroupPos(groupPos);
    double top = s.y;
    // With labels above, the port sits under them: one label height lower, or two when the build
    // has both port labels and titles. With a label height of 9 mm that is 9 or 18 mm below the
    // row's top.
    if (lp == lpAbove && PanelSpec().ShowLabels)
        top += mm(cfg.LabelHeightMu()) * (cfg.HasPortsAndTitles() ? 2 : 1);
    port->SetPortHeightMM(float(mm(fPortHeightMu)));
    port->Padding().LeftMu = 0;
    port->Padding().RightMu = 0;
    port->SetLabelPosition(lp);
    port->SetLabelHeightMM(mm(cfg.LabelHeightMu()));
    port->SetColor(fDesignBox->PageColor());
    port->Font().Assign(fDesignBox->Font());
    // The item's real width comes from the build's configuration, whereas SetPortWidthMu above was
    // given the designer's general port width.
    addItem(port, s.x, top, mm(cfg.PortWidthMu()), mm(fPortHeightMu));
    return port;
}

// Offers copies of the field's values to the OnGetSplitData handler and writes them back if it
// returns true. On false, or without a handler, the field stays as it was.
void TBasePanelDesigner::fillField(TLabelFieldItem& f, TDesignerBuildConfig* cfg, bool storeFont)
{
    if (!OnGetSplitData)
        return;
    QString text = f.GetText(), data = f.DataString();
    TDesignFont font(f.Font());
    TAlignment alignment = f.Alignment();
    TTextLayout layout = f.Layout();
    void* object = f.DataObject();
    if (!OnGetSplitData(this, &f, layout, alignment, font, object, data, text))
        return;
    f.SetText(text);
    f.SetDataString(data);
    f.SetDataObject(object);
    f.SetFont(font);
    f.SetAlignment(alignment);
    f.SetLayout(layout);
    f.SetTextAutoSize(TDesignTextAutoSize::tasNone);
    // The stored font is what drawLabelSplit starts from for this split at the next layout.
    if (storeFont && cfg)
        cfg->SetFont(f.SplitIndex(), font);
}

// Stacks one text field per visible split in the port's label band, with an invisible brick across
// the whole stack. Inside and Outside must have been resolved to Above or Below by the caller,
// otherwise it throws. The port must already be in the design box, since its ID becomes the
// fields' parent ID.
void TBasePanelDesigner::drawLabelSplit(LayoutState& s, TDesignerBuildConfig& cfg, TPanelPort& port,
                                        TPanelLabelPosition lp, bool groupStart, bool groupEnd)
{
    if (lp != lpAbove && lp != lpBelow)
        throw EPanelDesignerException(QStringLiteral("Label Position must be Above or Below in DrawLabelSplit"));
    const int32_t splits = cfg.VisibleSplitCount();
    const double splitH = mm(cfg.ActualSplitHeightMu());
    const double labelH = mm(cfg.LabelHeightMu());
    // When the build has titles, they take the first band and the port labels move one label
    // height further down, whether the labels are above or below the port.
    const double titleBand = cfg.HasTitles() ? labelH : 0;
    double width = mm(cfg.PortWidthMu()) + port.Padding().LeftMM() + port.Padding().RightMM();
    // Padding towards a neighbouring port widens the label; at the outer edges of a group it is
    // left out. addPort sets both paddings to 0, in which case the label is as wide as the port.
    if (groupStart)
        width -= port.Padding().LeftMM();
    if (groupEnd)
        width -= port.Padding().RightMM();
    auto* brick = new TDesignLabelBrick(fDesignBox);
    brick->SetOptions({TItemOption::canSize, TItemOption::canMove, TItemOption::canSelect});
    brick->Brush().SetColor(0xFFFF00); // cyan, RGB 0, 255, 255
    brick->SetLabelIndex(port.GetLabelIndex());
    brick->SetVisible(false);
    addItem(brick, s.x, s.y + titleBand + (lp == lpBelow ? mm(fPortHeightMu) : 0), width, splits * splitH);
    const double left = s.x - (groupStart ? 0 : port.Padding().LeftMM());
    for (int32_t split = 0; split < splits; ++split) {
        auto* f = new TLabelFieldItem(fDesignBox);
        double top = lp == lpAbove ? split * splitH + s.y : mm(fPortHeightMu) + s.y + split * splitH;
        // Centres the stack of splits in the label height. With a 9 mm label, two splits of 4 mm
        // and no titles, the fields above a port start 0.5 and 4.5 mm below the row's top.
        top += (labelH - splits * splitH) / 2 + titleBand;
        f->SetOptions({TItemOption::canSelect, TItemOption::canEdit});
        f->SetParentID(port.QzID());
        f->SetPanelRowNumber(port.GetPanelRowNumber());
        f->SetSelectionEdges(AllDesignEdges);
        TDesignEdges edges;
        if (fVisualOptions->ShowSplitEdges())
            edges.Include(lp == lpAbove ? TDesignEdge::deBottom : TDesignEdge::deTop);
        f->SetDrawEdges(edges);
        f->SetBuildNumber(cfg.BuildNumber());
        f->SetLabelNumber(port.GetLabelNumber());
        f->SetListIndex(port.GetListIndex());
        f->SetSplitIndex(split);
        // Where a build has titles as well, the title's first split uses entry 0, so the port
        // labels start at entry 1: splits 0, 1, 2 take 1, 2, 3. Without titles the entries start
        // at 0 and repeat after eight.
        const int32_t entry = cfg.HasPortsAndTitles() && port.GetListIndex() == 0 ? split + 1 : split % 8;
        f->SelectionStyle().SetColor(PanelSplitColour(entry));
        f->SelectionStyle().InactiveColor = TGraphicUtils::adjustLuminance(PanelSplitColour(entry), 1.2);
        f->SetText(QString());
        f->SetCaptionVisible(true);
        f->SetUseBuildColours(fUseBuildColours);
        // A build may have fewer stored fonts than splits; the remaining fields keep their own
        // font until the handler supplies one.
        if (split < cfg.FontCount())
            f->SetFont(cfg.GetFont(split));
        addItem(f, left, top, width, splitH);
        // The item's own selection style was set by addItem; the split colour wins.
        f->SelectionStyle().SetColor(PanelSplitColour(entry));
        f->SelectionStyle().InactiveColor = TGraphicUtils::adjustLuminance(PanelSplitColour(entry), 1.2);
        fillField(*f, &cfg, true);
        // Checked after fillField, because the handler may have changed the font colour. White
        // text gets a black background to stay readable.
        if (f->Font().Color() == clWhite)
            f->Brush().SetColor(clBlack);
        f->SetVisible(true);
        fLabels.push_back(f);
    }
}

// Places one title container with its fields, starting at x and covering the width worked out by
// layoutItems. The title lies at the row's top for Above and directly under the ports for Below.
// It throws for an unresolved position, and for Below when the build has no titles.
void TBasePanelDesigner::drawHeaderSplit(LayoutState& s, TDesignerBuildConfig& cfg, double x, double widthMM,
                                         int32_t titleIndex, TPanelLabelPosition lp)
{
    double top = 0;
    if (lp == lpAbove)
        top = s.y;
    else if (lp == lpBelow && cfg.HasTitles())
        top = mm(fPortHeightMu) + s.y;
    else
        throw EPanelDesignerException(QStringLiteral("Label Pos must be Above or Below in DrawHeaderSplit"));
    auto* box = new TTitleLabelContainer(fDesignBox);
    box->SetOptions({});
    box->SetLabelNumber(titleIndex + 1);
    box->SetLabelIndex(titleIndex);
    box->SetPanelRowNumber(s.row + 1);
    box->SetLabelPosition(fLabelPos);
    box->SetListIndex(1);
    box->SetBuildNumber(cfg.BuildNumber());
    box->SetSplitHeightMM(mm(cfg.ActualSplitHeightMu()));
    box->SetSplitDown(cfg.SplitCount());
    box->SetVisible(true);
    addItem(box, x, top, widthMM, mm(cfg.LabelHeightMu()));
    for (int32_t split = 0; split < cfg.VisibleSplitCount(); ++split) {
        auto* f = new TLabelFieldItem(fDesignBox);
        f->SetOptions({TItemOption::canSelect});
        f->SetParentID(box->QzID());
        f->SetFont(box->Font());
        f->SetSplitIndex(split);
        f->SetLabelNumber(box->GetLabelNumber());
        f->SetListIndex(box->GetListIndex());
        f->SetBuildNumber(box->GetBuildNumber());
        f->SetPanelRowNumber(s.row + 1);
        TDesignEdges edges;
        if (fVisualOptions->ShowSplitEdges())
            edges.Include(lp == lpAbove ? TDesignEdge::deBottom : TDesignEdge::deTop);
        f->SetDrawEdges(edges);
        f->SetCaptionVisible(true);
        f->SetUseBuildColours(fUseBuildColours);
        addItem(f, x, top + split * box->SplitHeightMM(), widthMM, box->SplitHeightMM());
        // This has to follow addItem, which puts the box's selection style on the field.
        f->SelectionStyle().SetColor(PanelSplitColour(split % 8));
        f->SelectionStyle().InactiveColor = TGraphicUtils::adjustLuminance(PanelSplitColour(split % 8), 1.2);
        // The title's font is not stored: the configuration keeps fonts by split index alone, so
        // it would replace the port label's font for the same split.
        fillField(*f, &cfg, false);
    }
}

// Adds the line between two ports or two groups at the cursor, without moving it. The spacer added
// next starts at the same x and does the moving.
void TBasePanelDesigner::addDivider(LayoutState& s, TDesignerBuildConfig& cfg, bool group, TPanelLabelPosition lp)
{
    TLabelDivider* d = group ? new TLabelGroupDivider(fDesignBox) : new TLabelDivider(fDesignBox);
    const bool perRow = cfg.TitleLabelSpan() == titlePerRow;
    const double labelH = mm(cfg.LabelHeightMu());
    // A group divider is as high as the strip, unless one title spans the row; then it keeps to
    // the label height so as not to cut through that title.
    const double height = group && !perRow ? mm(fStripHeightMu) : labelH;
    double top = s.y;
    if (cfg.HasPortsAndTitles() && lp == lpBelow)
        top += labelH;
    if (lp == lpBelow)
        top += mm(fPortHeightMu);
    if (lp == lpAbove && cfg.HasTitles() && (!group || perRow))
        top += labelH;
    d->SetOptions({});
    d->SetColor(clWhite);
    d->SetShowBackground(false);
    // The divider is added even when no line is wanted; it then just draws nothing.
    d->LineOptions().SetLineType((group ? fGroupVertLines : fPortVertLines) ? ltVertLine : ltNone);
    d->LineOptions().SetLineWidthMu(450);
    d->SetBuildIndex(cfg.BuildIndex());
    d->SetPanelRowNumber(s.row + 1);
    d->SetVisible(true);
    addItem(d, s.x, top, mm(group ? fHorzGroupSpacingMu : fHorzPortSpacingMu), height);
}

// Runs one layout if the designer is idle and a design box is set. BeforeLayout fires even when
// the layout is then refused. A call refused because of fUpdateCount is remembered in
// fRequestedUpdate; one refused for another reason alone is forgotten.
void TBasePanelDesigner::AutoLayout()
{
    if (BeforeLayout)
        BeforeLayout(this);
    if (fStatus != dsAuto || fUpdateCount > 0 || fLayoutUpdateCount > 0 || !fDesignBox) {
        if (fUpdateCount > 0)
            fRequestedUpdate = true;
        return;
    }
    ClampSettings();
    fDesignBox->BeginUpdate();
    // Leaving dsAuto blocks nested calls: an event raised during the layout that asks for another
    // one is turned away by the test above.
    fStatus = dsDesigning;
    try {
        layoutItems();
    } catch (...) {
        // Without this the status would stay at dsDesigning and later layouts would be refused.
        fStatus = dsAuto;
        fDesignBox->Items().EndUpdate();
        fDesignBox->Endupdate(true);
        throw;
    }
    fStatus = dsAuto;
    fDesignBox->Endupdate(true);
    // A remembered request is cleared first and then served by a full new run. AfterLayout is left
    // to the last run, so listeners hear of the finished state.
    if (fRequestedUpdate) {
        fRequestedUpdate = false;
        AutoLayout();
    } else if (AfterLayout) {
        AfterLayout(this);
    }
}

// Walks through the positions of all panels, row by row, and records a port for each and a title
// where one is due. Items are created just for the panel shown. The position gives the place on
// the panel; s.dataIndex and titleIndex give the data that goes there, which differ in down-column
// order.
void TBasePanelDesigner::layoutItems()
{
    TDesignBox& box = *fDesignBox;
    ClearPortsAndTitles();
    // Fewer ports or larger panels can leave the old index past the end. std::clamp needs
    // PanelCount() to be at least 1 here.
    fPanelIndex = std::clamp(fPanelIndex, 0, PanelCount() - 1);
    // These lists hold plain pointers to items the box owns, so they are emptied together with it.
    fSpacers.clear();
    fGroupSpacers.clear();
    fLabels.clear();
    box.Items().Clear();
    box.Items().BeginUpdate();
    fNextItemID = 0;

    // With 4 ports per group, 2 groups and 3 rows, P is 8 ports per row and N is 24 per panel.
    const int32_t ppg = fUserPortsPerGroup, P = TotalUserPortsPerRow(), N = TotalUserPortsPerPanel(),
                  R = fUserRowCount;
    const bool down = fPortOrder == poDownColumns;
    const bool showLabels = PanelSpec().ShowLabels;
    const double rowHeight = RowHeightMM();
    LayoutState s;
    // The next title index of each build, with at least one entry so that the clamped access below
    // is valid even without builds.
    std::vector<int32_t> titleIndex(size_t(std::max(1, BuildCount())), 0);
    bool rowStart = true, buildStart = true, marginPending = true;
    int32_t itemIndex = 0;
    int32_t group = 1;
    int32_t b = BuildOfPosition(1);
    const int32_t end = PanelCount() * N;
    for (int32_t a = 1; a <= end;) {
        TDesignerBuildConfig* cfgp = configOf(b);
        if (!cfgp)
            break;
        TDesignerBuildConfig& cfg = *cfgp;
        const int32_t given = b < int32_t(fDataLengths.size()) ? fDataLengths[size_t(b)][0] : 0;
        // Positions past the build's given length fill up the panel and carry no data: with 10
        // given labels, index 10 is the first empty one. A build without a given length is not
        // marked empty.
        const bool noData = given >= 1 && s.dataIndex >= given;
        const bool onPanel = s.panel == fPanelIndex;
        // The margin goes in before the row's first port and moves the cursor, so decoration and
        // ports start to its right. marginPending is set again at the end of a row.
        if (onPanel && fLeftMarginMu > 0 && marginPending) {
            auto* m = static_cast<TMarginSpacer*>(addSpacer(new TMarginSpacer(fDesignBox), s, mm(fLeftMarginMu),
                                                            rowHeight, {}));
            if (m)
                m->SetLaterality(latLeft);
            marginPending = false;
        }
        TPanelLabelPosition lp = fLabelPos;
        // Inside turns the labels of rows 1 and 2 towards each other (below, then above), and so
        // on by pairs; Outside is the reverse.
        if (lp == lpInside)
            lp = s.row % 2 == 0 ? lpBelow : lpAbove;
        else if (lp == lpOutside)
            lp = s.row % 2 == 0 ? lpAbove : lpBelow;
        if (rowStart && onPanel) {
            const TDesignBoxItemArray deco = AddRowDecoration(cfg, s.row, {float(s.x), float(s.y)}, lp);
            s.decorations.insert(s.decorations.end(), deco.begin(), deco.end());
        }
        // The remainder is never 1 when a group has a single port, hence the second test. With 4
        // ports per group, positions 1, 5 and 9 start a group and 4, 8 and 12 end one.
        const bool groupStart = a % ppg == 1 || ppg == 1;
        const bool groupEnd = a % ppg == 0;
        const bool perGroup = cfg.TitleLabelSpan() == titlePerGroup, perRow = cfg.TitleLabelSpan() == titlePerRow;
        // A build that begins in the middle of a group or row gets its title at once, over what
        // remains of it.
        const bool titleDue = cfg.HasTitles() && ((perGroup && groupStart) || rowStart || buildStart);
        if (titleDue) {
            int32_t u = 0, widthMu = 0;
            if (perGroup) {
                // u counts the ports from here to the end of the group. With 4 per group, position
                // 7 gives 4 - 6 % 4 = 2: two port widths and one spacing, and the adjusted length
                // changes by -2. A full group changes it by 0.
                u = ppg - (a - 1) % ppg;
                widthMu = u * cfg.PortWidthMu() + (u - 1) * fHorzPortSpacingMu;
                if (b < int32_t(fAdjDataLengths.size()))
                    fAdjDataLengths[size_t(b)][1] += u - ppg;
            } else {
                u = P - (a - 1) % P;
                // Counts the group gaps from the row's end. With P = 8 and groups of 4, position 3
                // leaves u = 6 and gaps = 5 / 4 = 1, so the title covers 6 ports, 4 port spacings
                // and 1 group spacing.
                const int32_t gaps = (u - 1) / ppg;
                widthMu = u * cfg.PortWidthMu() + (u - gaps - 1) * fHorzPortSpacingMu + gaps * fHorzGroupSpacingMu;
                if (b < int32_t(fAdjDataLengths.size()))
                    fAdjDataLengths[size_t(b)][1] += u - P;
            }
            const int32_t ti = titleIndex[size_t(std::clamp(b, 0, int32_t(titleIndex.size()) - 1))];
            if (onPanel && showLabels)
                drawHeaderSplit(s, cfg, s.x, mm(widthMu), ti, lp);
            // Recorded for hidden panels as well, unlike the container drawn above.
            TPanelItemInfo* t = cfg.AddTitle(ti, ti + 1, s.row + 1);
            t->SetWidthMu(widthMu);
            t->SetHeightMu(cfg.LabelHeightMu());
            t->SetBuildNumber(cfg.BuildNumber());
            t->SetPanelIndex(s.panel);
            t->SetLabelPosition(lp);
            if (perRow)
                t->SetFlags({pGroupStart, pGroupEnd, pRowEnd});
        }
        const bool rowEnd = a % P == 0, panelEnd = a % N == 0;
        if (onPanel) {
            TLabelGroupPositions gp;
            if (groupStart)
                gp.Include(isFirst);
            if (groupEnd)
                gp.Include(isLast);
            TPanelPort* port = addPort(s, cfg, gp, lp);
            if (cfg.HasPortLabels() && showLabels)
                drawLabelSplit(s, cfg, *port, lp, groupStart, groupEnd);
            // Moved after port, labels and title are placed, as they share the same left edge;
            // divider and spacer follow from the new position.
            s.x += mm(cfg.PortWidthMu());
            if (!groupEnd) {
                if (cfg.HasPortLabels())
                    addDivider(s, cfg, false, lp);
                if (auto* sp = static_cast<TPortSpacer*>(addSpacer(new TPortSpacer(fDesignBox), s,
                                                                   mm(fHorzPortSpacingMu), mm(fPortHeightMu), {}))) {
                    sp->SetIndex(s.portNumber - 1);
                    // Overrides the visibility addSpacer took from ShowSpacing: the spacer is
                    // there as an item but shows neither background nor line.
                    sp->SetVisible(true);
                    sp->SetShowBackground(false);
                    sp->LineOptions().SetLineType(ltNone);
                    fSpacers.push_back(sp);
                }
            } else if (!rowEnd) {
                if (cfg.HasPortLabels())
                    addDivider(s, cfg, true, lp);
                if (auto* sp = static_cast<TGroupSpacer*>(addSpacer(new TGroupSpacer(fDesignBox), s,
                                                                    mm(fHorzGroupSpacingMu), mm(fPortHeightMu), {}))) {
                    sp->SetIndex(int32_t(fGroupSpacers.size()));
                    sp->SetVisible(true);
                    sp->SetShowBackground(false);
                    sp->LineOptions().SetLineType(ltNone);
                    fGroupSpacers.push_back(sp);
                }
            }
        }
        // itemIndex runs on across builds and panels, while the label number starts again at 1
        // with a new build.
        TPanelItemInfo* info = cfg.AddPort(itemIndex, s.dataIndex + 1, s.row + 1);
        info->SetWidthMu(cfg.PortWidthMu());
        info->SetHeightMu(fPortHeightMu);
        info->SetBuildNumber(cfg.BuildNumber());
        info->SetPanelIndex(s.panel);
        info->SetLabelPosition(lp);
        TPanelItemFlags flags;
        if (groupStart)
            flags.Include(pGroupStart);
        if (groupEnd)
            flags.Include(pGroupEnd);
        if (rowEnd)
            flags.Include(pRowEnd);
        if (a % P == 1 || P == 1)
            flags.Include(pRowStart);
        if (panelEnd)
            flags.Include(pPanelEnd);
        info->SetFlags(flags);
        info->SethasData(!noData);

        // Advance.
        rowStart = false;
        buildStart = false;
        ++a;
        ++itemIndex;
        // Numbers the groups from 1 across all panels; it is not reset at a panel's end, as
        // TitleIndexOfGroup takes it below.
        if (groupEnd)
            ++group;
        if (titleDue && b < int32_t(titleIndex.size()))
            titleIndex[size_t(b)] += (perGroup && down) ? R : 1;
        const int32_t nb = a <= end ? BuildOfPosition(a) : b;
        bool buildChanged = false;
        // The new build starts at its first label. buildChanged keeps the step below from moving
        // on to the second one straight away.
        if (nb != b) {
            b = nb;
            s.dataIndex = 0;
            buildStart = true;
            buildChanged = true;
        }
        if (a <= end && PanelOfPosition(a) != s.panel) {
            s.panel = PanelOfPosition(a);
            // 0 and not 1, because the step below still adds 1; in down-column order the row-end
            // step sets the number instead.
            s.portNumber = 0;
            s.row = 0;
            rowStart = true;
            s.x = s.y = 0;
        }
        if (!down) {
            if (!buildChanged)
                ++s.dataIndex;
        } else if (!rowEnd || !panelEnd) {
            // In this order the next port along the row is not the next one in the data, so both
            // indexes are looked up from the position.
            s.dataIndex = DataIndexOfPosition(a, b);
            if (b < int32_t(titleIndex.size()))
                titleIndex[size_t(b)] = std::max(0, TitleIndexOfGroup(group, b));
        } else {
            // The last position of a panel is also the last in column order, so the next panel
            // simply carries on with the following index.
            if (!buildChanged)
                ++s.dataIndex;
            if (b < int32_t(titleIndex.size()))
                if (const TDesignerBuildConfig* nc = GetBuildConfig(b))
                    titleIndex[size_t(b)] = nc->TitleCount();
        }
        // Going right in down-column order skips a whole column. With 3 rows, row 1 reads 1, 4, 7
        // and row 2 starts again at 2, from s.row + 1 below; s.row must therefore be updated
        // first.
        s.portNumber += down ? R : 1;
        if (rowEnd) {
            s.row = panelEnd ? 0 : s.row + 1;
            rowStart = true;
            // At a panel's end the cursor is left alone, since the change of panel above has
            // already put it back to 0.
            if (!panelEnd) {
                s.x = 0;
                s.y += rowHeight;
            }
            marginPending = true;
            if (down)
                s.portNumber = s.row + 1;
        }
    }
    // For example "3 rows of 2 groups of 4 (24 total ports)"; the total is that of one panel, not
    // of the whole job.
    fTemplateName = QStringLiteral("%1 rows of %2 groups of %3 (%4 total ports)")
                        .arg(fUserRowCount)
                        .arg(fUserGroupCount)
                        .arg(fUserPortsPerGroup)
                        .arg(N);
    box.Items().EndUpdate();
    SortDesignItemsByPos(RowHeightMu());
    // The stacking is set after the sort by position: decorations behind, label fields in front,
    // where neither ports nor spacers cover them.
    box.Items().SendToBack(s.decorations);
    box.Items().BringToFront(fLabels);
    int32_t index = 0;
    for (TDesignBoxBaseItem* item : box.Items()) {
        // Given out last, so that the index is the item's final place in the list. Items of other
        // classes are counted too, which can leave gaps in the numbers.
        if (auto* q = dynamic_cast<TBaseQzDesignItem*>(item))
            q->SetIndex(index);
        ++index;
    }
    InitDesignBox();
}
