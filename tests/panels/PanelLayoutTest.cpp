// The device layout engine: data lengths and panels, shape limits, position
// mapping, unique ID, a golden table of item rectangles from the factory
// formulas, resize propagation, split selection, the label set and the
// screenshots of a patch panel and a terminal block.
#include "designer/DesignBoxPaint.h"
#include "designer/DesignBoxShapes.h"
#include "designitems/Design_PanelItems.h"
#include "designitems/Design_Ridurado_Items.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/TextField.h"
#include "foundation/Utils.h"
#include "panels/model/Design_LabelItems.h"
#include "panels/model/Designer_Panel.h"
#include "platform/json/Json.h"
#include "tests/panels/PanelsTestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

namespace {

// Fixture for the layout tests. Designers built on &box put their items there; tests that check
// only numbers may pass nullptr instead. Several settings are grouped between BeginUpdate and
// EndUpdate, and AutoLayout runs before items are read. The box is a member, so it outlives the
// designers declared inside a test.
class PanelLayout : public PanelsTest {
protected:
    TDesignBox box;
};

// Value copy of an item's class name, position and size in micrometres. Being detached from the
// item, a list of these still shows the old layout after the items have moved.
struct Rect {
    QString cls;
    int32_t left, top, width, height;
    // Compares the same five fields as the equality below, so sorting two lists brings equal
    // rectangles to equal indexes.
    bool operator<(const Rect& o) const
    {
        return std::tie(cls, left, top, width, height) < std::tie(o.cls, o.left, o.top, o.width, o.height);
    }
    bool operator==(const Rect& o) const
    {
        return std::tie(cls, left, top, width, height) == std::tie(o.cls, o.left, o.top, o.width, o.height);
    }
};

// Lets a failed comparison print readable rectangles, for example
// TPanelPort(5000,12000,15750,12750).
std::ostream& operator<<(std::ostream& os, const Rect& r)
{
    return os << r.cls.toStdString() << "(" << r.left << "," << r.top << "," << r.width << "," << r.height << ")";
}

// Sorting drops the stacking order of the box on purpose: callers compare which rectangles exist,
// not which lies in front. A test that cares about the order has to look at box.Items() itself.
std::vector<Rect> itemRects(TDesignBox& box)
{
    std::vector<Rect> out;
    for (TDesignBoxBaseItem* i : box.Items())
        out.push_back({i->ClassName(), i->muPos().x, i->muPos().y, i->WidthMu(), i->HeightMu()});
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(PanelLayout, DataSpreadsOverAsManyPanelsAsItNeeds)
{
    TPatchPanelDesigner d(&box, false);
    d.BeginUpdate();
    d.SetUserPortsPerGroup(4);
    d.SetUserGroupsPerRow(3);
    d.SetUserRowsPerPanel(2);
    d.EndUpdate();
    EXPECT_EQ(d.TotalUserPortsPerPanel(), 24);
    // 30 entries do not fit the 24 ports of one panel (4 x 3 x 2), so a second panel is opened and
    // the length is filled up to 48 positions.
    d.SetDataLengths({{30, 0}});
    EXPECT_EQ(d.AdjTotalDataLength(), 48);
    EXPECT_EQ(d.PanelCount(), 2);
    // An index past the end is pulled back to the last panel, here 1 of the indexes 0 and 1.
    d.SetPanelIndex(7);
    EXPECT_EQ(d.PanelIndex(), 1);
    d.AutoLayout();
    const TDesignerBuildConfig& c = *d.GetBuildConfig(0);
    ASSERT_EQ(c.PortCount(), 48);
    // Port items count from 0: index 29 is the 30th and last entry with data. Index 30 is the
    // first filler and already belongs to the second panel, which starts at index 24.
    EXPECT_TRUE(c.GetPortItem(29)->hasData());
    EXPECT_FALSE(c.GetPortItem(30)->hasData());
    EXPECT_EQ(c.GetPortItem(30)->PanelIndex(), 1);
    EXPECT_EQ(d.TemplateName(), QStringLiteral("2 rows of 3 groups of 4 (24 total ports)"));
    // The designer has one build configuration here, so a list with lengths for two builds does
    // not match and is refused.
    EXPECT_THROW(d.SetDataLengths({{1, 0}, {2, 0}}), EDesignerException);
}

TEST_F(PanelLayout, ShapeLimits)
{
    TPatchPanelDesigner d(&box, false);
    // The group count gives way to the ports per group. 3 groups of 24 would be 72 ports in a row
    // and come back as 2 groups (48); with 48 ports per group a single group is left.
    d.SetUserGroupsPerRow(3);
    d.SetUserPortsPerGroup(24);
    EXPECT_EQ(d.UserGroupsPerRow(), 2);
    d.SetUserPortsPerGroup(48);
    EXPECT_EQ(d.UserGroupsPerRow(), 1);
    // Nothing may divide by a shape of zero.
    d.SetUserPortsPerGroup(0);
    // Negative values are raised to 1 just as zeros are.
    d.SetUserGroupsPerRow(-3);
    d.SetUserRowsPerPanel(0);
    EXPECT_EQ(d.UserPortsPerGroup(), 1);
    EXPECT_EQ(d.UserGroupsPerRow(), 1);
    EXPECT_EQ(d.UserRowsPerPanel(), 1);
    // The same zeros arrive through the JSON reader, which must keep the lower limit of 1 as the
    // setters do: 1 x 1 x 1 gives one port per panel.
    d.fromJsonObject(plat::JsonObject::parse(QByteArray(
                         R"({"UserPortsPerGroup":0,"UserGroupsPerRow":0,"UserRowsPerPanel":0,"buildConfigs":[{}]})")),
                     QStringLiteral("6.0.0.0"), false);
    EXPECT_EQ(d.TotalUserPortsPerPanel(), 1);
    // With one port per panel, five entries need five panels, and position 3 stays position 3.
    d.SetDataLengths({{5, 0}});
    EXPECT_EQ(d.PanelCount(), 5);
    EXPECT_EQ(d.DownColumnPosition(3), 3);
    // There is nothing to compare afterwards: the layout of the smallest shape only has to finish
    // without throwing.
    d.AutoLayout();
}

// The first build has 10 entries and is filled up to the boundary at which the second may start.
// With four ports per group, the next group and the next row both begin after 12, the next panel
// after 2 x 3 x 4 = 24, and the next port directly after 10.
TEST_F(PanelLayout, ABuildStartsAtItsOffsetBoundary)
{
    struct Case {
        TPanelOffsetType offset;
        int32_t groups, rows;
        // Length of the first build including its fillers, which is also its last one-based
        // position.
        int32_t firstLength;
    } cases[] = {{nextGroup, 3, 2, 12}, {nextRow, 3, 2, 12}, {nextPanel, 3, 2, 24}, {nextPort, 3, 2, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.offset));
        TPatchPanelDesigner d(nullptr, false);
        d.SetUserGroupsPerRow(c.groups);
        d.SetUserRowsPerPanel(c.rows);
        // The second configuration must exist before the lengths are set, because the number of
        // length pairs has to match the number of builds.
        d.NewBuildConfig(1, 0, false)->SetOffsetType(c.offset);
        d.SetDataLengths({{10, 0}, {5, 0}});
        EXPECT_EQ(d.AdjPortLengths()[0][0], c.firstLength);
        // Positions count from 1 and builds from 0. With a filled length of 12, position 12 still
        // belongs to build 0 and position 13 opens build 1.
        EXPECT_EQ(d.BuildOfPosition(c.firstLength), 0);
        EXPECT_EQ(d.BuildOfPosition(c.firstLength + 1), 1);
    }
}

// Found by the panel_design fuzz target: {"PortWidthIn":244816} overflowed
// the conversion to micrometres (undefined behaviour) before the clamps.
TEST_F(PanelLayout, LengthsBeyondTheInt32RangeStopAtItsEnds)
{
    // 244816 x 25400 is 6,218,326,400, far above the int32 maximum of 2,147,483,647, so the result
    // stops at that maximum.
    EXPECT_EQ(LengthToMu(244816, 25400), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(LengthToMu(-1e300, 1000), std::numeric_limits<int32_t>::min());
    // NaN lies neither above nor below a limit, so comparing with the two ends cannot catch it;
    // the agreed result is 0.
    EXPECT_EQ(LengthToMu(std::nan(""), 1000), 0);
    EXPECT_EQ(LengthToMu(-1.5, 1000), -1500);
    // 0.00099 x 1000 is 0.99 and becomes 0: the fraction is cut off, not rounded.
    EXPECT_EQ(LengthToMu(0.00099, 1000), 0);

    TPatchPanelDesigner d(&box, false);
    d.BeginUpdate();
    // The conversion stops at the int32 ends first, then the limits of the settings apply: 90 mm
    // for the port width, 0 for the left margin and 20 mm for the port spacing.
    d.SetPortWidthIn(244816);
    d.SetLeftMarginMM(-1e300);
    d.SetHorzPortSpacingIn(1e20);
    d.EndUpdate();
    d.AutoLayout();
    EXPECT_EQ(d.PortWidthMu(), 90000);
    EXPECT_EQ(d.LeftMarginMu(), 0);
    EXPECT_EQ(d.HorzPortSpacingMu(), 20000);
}

TEST_F(PanelLayout, TitlesClampsIdentityAndDescriptions)
{
    TPatchPanelDesigner d(&box, false);
    // The ID of an untouched designer contains its default measures in micrometres, such as 15750
    // and 12750. Changing a default therefore changes the ID, which would no longer equal the one
    // stored with a favourite.
    EXPECT_EQ(d.UniqueID(), QStringLiteral("1-P1-1-4-0-0-0-0-5000-5000-15750-2000-5000-12750-0"));
    d.SetTitleOption(toPerGroup);
    d.SetStripHeightMu(12000);
    d.AutoLayout();
    const TDesignerBuildConfig& c = *d.GetBuildConfig(0);
    ASSERT_GE(c.TitleCount(), 1);
    // A title covers its whole group: four ports of 15750 and the three gaps of 2000 between them,
    // together 69000, or 69.0 mm.
    EXPECT_EQ(c.GetTitleItem(0)->WidthMu(), 4 * 15750 + 3 * 2000);
    EXPECT_EQ(d.TitleWidthMM(0), (4 * 15750 + 3 * 2000) / 1000.0);

    d.BeginUpdate();
    // Each value lies outside its range on purpose: 1 mm is raised to 2, 60 mm is lowered to 50
    // and 25 mm to 20.
    d.SetPortWidthMM(1.0);
    d.SetLeftMarginMM(60.0);
    d.SetHorzPortSpacingMM(25);
    d.EndUpdate();
    d.AutoLayout();
    EXPECT_EQ(d.PortWidthMu(), 2000);
    EXPECT_EQ(d.LeftMarginMu(), 50000);
    EXPECT_EQ(d.HorzPortSpacingMu(), 20000);

    TPatchPanelDesigner p(nullptr, false);
    p.SetUserPortsPerGroup(4);
    p.SetUserGroupsPerRow(3);
    p.SetUserRowsPerPanel(2);
    EXPECT_EQ(p.GetDescription(), QStringLiteral("24 Port Panel: 2 rows of 3 groups of 4 ports"));
    TTerminalBlockDesigner t(nullptr, false);
    t.SetUserPortsPerGroup(12);
    t.SetUserRowsPerPanel(2);
    // Poles are 12 ports x 1 group x 2 rows. The wording keeps the plural even for a single group.
    EXPECT_EQ(t.GetDescription(), QStringLiteral("24 Poles: 2 rows of 1 groups"));
    t.SetUserGroupsPerRow(2);
    // Two groups of 12 make 24 ports in a row. Asking for 12 drops a group and keeps the group
    // size, instead of halving both groups to 6.
    t.SetUserPortsPerRow(12);
    EXPECT_EQ(t.UserGroupsPerRow(), 1);
    EXPECT_EQ(t.UserPortsPerGroup(), 12);
}

TEST_F(PanelLayout, ItemRectanglesFollowTheFactoryFormulas)
{
    // Copper, one row of two groups of four, a title per group, strip 12 mm.
    TPatchPanelDesigner d(&box, false);
    d.BeginUpdate();
    d.SetUserGroupsPerRow(2);
    d.SetStripHeightMu(12000);
    d.SetPortsAndTitles(ptPortsAndTitles);
    d.EndUpdate();
    d.AutoLayout();

    // The measures are written out here and not read from the designer, so a changed default fails
    // this test instead of moving both sides of the comparison.
    const int32_t pw = 15750, ph = 12750, ps = 2000, gs = 5000, margin = 5000, strip = 12000;
    // The 12 mm strip is shared equally: titles take y 0 to 6000, port labels 6000 to 12000, and
    // the ports begin below at 12000.
    const int32_t label = strip / 2, split = strip / 2;
    const int32_t groupWidth = 4 * pw + 3 * ps;
    // The margin runs the full height: 12750 + 1000 + 12000 = 25750, which the page shows as 26
    // mm.
    std::vector<Rect> expected{{QStringLiteral("TMarginSpacer"), 0, 0, margin, ph + 2 * 500 + strip}};
    // x is the running left edge. It moves on by a port, then by a port gap or a group gap, so the
    // pushes below must come before the step that belongs to them.
    int32_t x = margin;
    for (int g = 0; g < 2; ++g) {
        expected.push_back({QStringLiteral("TTitleLabelContainer"), x, 0, groupWidth, label});
        expected.push_back({QStringLiteral("TLabelFieldItem"), x, 0, groupWidth, split});
        for (int p = 0; p < 4; ++p) {
            expected.push_back({QStringLiteral("TPanelPort"), x, 2 * label, pw, ph});
            expected.push_back({QStringLiteral("TDesignLabelBrick"), x, label, pw, split});
            // The text field has the same rectangle as the label under it, because the label is
            // not divided into several splits here.
            expected.push_back({QStringLiteral("TLabelFieldItem"), x, label, pw, split});
            x += pw;
            if (p < 3) {
                expected.push_back({QStringLiteral("TLabelDivider"), x, label, ps, label});
                // The spacer keeps the height of a port but starts at y 0, while the ports
                // themselves start at 12000.
                expected.push_back({QStringLiteral("TPortSpacer"), x, 0, ps, ph});
                x += ps;
            } else if (g == 0) {
                // A group gap lies only between groups. Nothing follows the last port of the
                // second group, so the items end at 5000 + 69000 + 5000 + 69000 = 148000.
                expected.push_back({QStringLiteral("TLabelGroupDivider"), x, 0, gs, strip});
                expected.push_back({QStringLiteral("TGroupSpacer"), x, 0, gs, ph});
                x += gs;
            }
        }
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(itemRects(box), expected);
    // The items end at 148 mm; the page is 5 mm wider, as much as the margin on the left.
    EXPECT_EQ(box.PageWidthMM(), 153);
    EXPECT_EQ(box.PageHeightMM(), 26);
    // Three gaps in each of two groups make six port spacers, and two groups have one gap between
    // them.
    EXPECT_EQ(d.Spacers().size(), 6u);
    EXPECT_EQ(d.GroupSpacers().size(), 1u);
    // The split items lie in front of everything.
    const TDesignBoxBaseItem* last = box.Items().Last();
    EXPECT_EQ(last->ClassName(), QStringLiteral("TLabelFieldItem"));
}

TEST_F(PanelLayout, ResizingAPortWidensItsColumnInEveryRow)
{
    TPatchPanelDesigner d(&box, false);
    d.BeginUpdate();
    d.SetUserGroupsPerRow(2);
    d.SetUserRowsPerPanel(2);
    d.SetStripHeightMu(12000);
    d.SetPortsAndTitles(ptPortsAndTitles);
    d.EndUpdate();
    d.AutoLayout();
    // A zoom other than 100 % would expose a mix-up of pixels and micrometres while the resize is
    // passed on.
    box.SetScalePercent(200);
    const std::vector<Rect> before = itemRects(box);
    std::vector<TPanelPort*> ports;
    for (TDesignBoxBaseItem* i : box.Items())
        if (auto* p = dynamic_cast<TPanelPort*>(i))
            ports.push_back(p);
    // Ordered by row and then by column, so index 1 is the second port of the first row whatever
    // order the box holds the items in.
    std::sort(ports.begin(), ports.end(), [](auto* a, auto* b) {
        return std::make_pair(a->muPos().y, a->muPos().x) < std::make_pair(b->muPos().y, b->muPos().x);
    });
    ASSERT_EQ(ports.size(), 16u);
    TPanelPort* a = ports[1];
    // Taken before the resize, since the port is about to change: the column runs from 5000 +
    // 15750 + 2000 = 22750 to 38500.
    const int32_t colLeft = a->muPos().x, colRight = colLeft + a->WidthMu();
    // Setting the width of one port is enough: the designer passes the change on to the other
    // items without a new AutoLayout, and its status turns to custom.
    a->SetWidthMM(a->WidthMM() + 2.0);
    EXPECT_EQ(d.Status(), dsCustom);
    const std::vector<Rect> after = itemRects(box);
    // Resizing moves and widens the items that are there; none may be added or lost.
    ASSERT_EQ(after.size(), before.size());
    // Every row: the port and its split of that column 2 mm wider, what lies
    // right of the column 2 mm further right, the group's title 2 mm wider.
    int widenedPorts = 0;
    for (TPanelPort* p : ports) {
        // The left edge of the column does not move, so x still identifies its ports after the
        // resize.
        if (p->muPos().x == colLeft) {
            EXPECT_EQ(p->WidthMu(), 15750 + 2000);
            ++widenedPorts;
        } else if (p->muPos().x > colLeft) {
            EXPECT_GE(p->muPos().x, colRight + 2000);
        }
    }
    // One port in each of the two rows. The count also keeps the loop from passing when no port
    // matched at all.
    EXPECT_EQ(widenedPorts, 2);
    for (TDesignBoxBaseItem* i : box.Items()) {
        // List 0 holds the port labels and list 1 the titles, so the index keeps title fields out
        // of this check.
        if (auto* f = dynamic_cast<TLabelFieldItem*>(i); f && f->ListIndex() == 0 && f->muPos().x == colLeft) {
            EXPECT_EQ(f->WidthMu(), 17750);
        }
        // Only the titles of the first group start left of the column, at 5000. Those of the
        // second group keep their width and are left out.
        if (auto* t = dynamic_cast<TTitleLabelContainer*>(i); t && t->muPos().x < colLeft) {
            EXPECT_EQ(t->WidthMu(), 69000 + 2000);
        }
    }
    // The page follows the rightmost edge in millimetres, whatever the zoom.
    EXPECT_EQ(box.PageWidthMM(), 148 + 2);
}

TEST_F(PanelLayout, WideningTheLeftMarginSetsEveryRightMargin)
{
    TPatchPanelDesigner d(&box, false);
    d.SetUserRowsPerPanel(2);
    d.AutoLayout();
    // The right margin is added by hand at 100 to 105 mm, 5 mm wide, so that its new width of 8 mm
    // can only come from the left one.
    auto* right = new TMarginSpacer(&box);
    right->SetLaterality(latRight);
    box.Items().Add(right, TRectF{100, 30, 105, 40});
    TMarginSpacer* left = nullptr;
    for (TDesignBoxBaseItem* i : box.Items())
        if (auto* m = dynamic_cast<TMarginSpacer*>(i); m && m->Laterality() == latLeft)
            left = m;
    ASSERT_TRUE(left);
    // The handler leads the size change of the item to the designer. It captures d by reference,
    // so the item must not be resized after d is gone.
    left->fOnChangeSize = [&d](TBaseQzDesignItem* i) { d.ItemResized(i); };
    left->SetWidthMM(8);
    EXPECT_EQ(right->WidthMu(), 8000);
    EXPECT_EQ(d.LeftMarginMu(), 8000);
    EXPECT_EQ(d.RightMarginMu(), 8000);
}

TEST_F(PanelLayout, SplitSelectionAndDownColumns)
{
    TPatchPanelDesigner d(&box, false);
    d.BeginUpdate();
    // Two builds of four entries with two splits each; the second build starts in the next row of
    // the panel.
    d.SetStripHeightMu(16000);
    d.SetUserRowsPerPanel(2);
    d.ActiveBuildConfig()->SetSplitCount(2);
    TDesignerBuildConfig* second = d.NewBuildConfig(1, 0, false);
    second->SetOffsetType(nextRow);
    second->SetSplitCount(2);
    d.EndUpdate();
    d.SetDataLengths({{4, 0}, {4, 0}});
    d.AutoLayout();
    int expected = 0;
    // Counted by hand first, to have a figure that does not come from SelectSplitItems. Build
    // numbers start at 1 and split indexes at 0, so this is the second split of the second build.
    for (TDesignBoxBaseItem* i : box.Items())
        if (auto* f = dynamic_cast<TLabelFieldItem*>(i); f && f->BuildNumber() == 2 && f->SplitIndex() == 1)
            ++expected;
    EXPECT_EQ(expected, 4);
    EXPECT_EQ(SelectSplitItems(box, 2, 0, 1), 4);
    EXPECT_EQ(box.SelCount(), 4);
    // There is no third build. The call returns 0 and still clears the four items selected before.
    EXPECT_EQ(SelectSplitItems(box, 3, 0, 0), 0);
    EXPECT_EQ(box.SelCount(), 0);

    d.SetPortOrder(poDownColumns);
    d.SetUserGroupsPerRow(2);
    // Position 9 (row 2, first port) is the second position down the first column.
    EXPECT_EQ(d.DownColumnPosition(9), 2);
    // Two rows of eight: position 5 is column 5 in the upper row, and the four columns before it
    // use up 4 x 2 = 8 numbers, which gives 9.
    EXPECT_EQ(d.DownColumnPosition(5), 9);
    EXPECT_EQ(d.DownColumnPosition(2), 3);
    // A panel holds 16 ports, so 17 is the first port of the next panel and keeps its number: the
    // order starts anew on each panel.
    EXPECT_EQ(d.DownColumnPosition(17), 17);
}

TEST_F(PanelLayout, UpdateLabelsetSizesTheDefinitionsAndTheJobKeepsThem)
{
    TJobSet job(nullptr);
    job.MakeNewTemplate(210000, 297000);
    TLabelDefinitionSet& defs = *job.Labelset->LabelDefinitionSet;
    // Build and list are matched to a definition by this user name. The 10 x 10 mm start size
    // differs from the layout, so the update has something to change.
    TLabelDefinition* ports = defs.MakeLabelDefinition(10000, 10000, 0, QStringLiteral("Build 1 List1"));
    TLabelDefinition* titles = defs.MakeLabelDefinition(10000, 10000, 0, QStringLiteral("Build 1 List2"));
    ports->MakeTextField(0, 0, 10000, 10000, QStringLiteral("Field1"));
    titles->MakeTextField(0, 0, 10000, 10000, QStringLiteral("Field1"));

    TPatchPanelDesigner d(&box, false);
    d.BeginUpdate();
    d.SetUserGroupsPerRow(2);
    d.SetStripHeightMu(12000);
    d.SetPortsAndTitles(ptPortsAndTitles);
    d.EndUpdate();
    d.AutoLayout();
    // The result tells whether anything changed: the first call adapts the sizes, the second finds
    // them right already.
    EXPECT_TRUE(d.UpdateLabelset(*job.Labelset));
    EXPECT_FALSE(d.UpdateLabelset(*job.Labelset));
    EXPECT_EQ(ports->muWidth, 15750);
    EXPECT_EQ(ports->muHeight, 6000);
    EXPECT_EQ(titles->muWidth, 69000);
    EXPECT_EQ(titles->muHeight, 6000);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("panel.qzj"));
    ASSERT_TRUE(job.SaveTofile(file));
    // A second job object makes sure that the sizes checked below come from the file and not from
    // memory.
    TJobSet back(nullptr);
    ASSERT_TRUE(back.LoadFromFile(file, false));
    const TLabelDefinitionSet& read = *back.Labelset->LabelDefinitionSet;
    const TLabelDefinition* p = read.GetLabelDefinitionByUserName(QStringLiteral("Build 1 List1"));
    const TLabelDefinition* t = read.GetLabelDefinitionByUserName(QStringLiteral("Build 1 List2"));
    ASSERT_TRUE(p && t);
    EXPECT_EQ(std::make_pair(p->muWidth, p->muHeight), std::make_pair(15750, 6000));
    EXPECT_EQ(std::make_pair(t->muWidth, t->muHeight), std::make_pair(69000, 6000));

    // A job without the definitions of a build is refused before anything changes.
    d.NewBuildConfig(1, 0, false);
    // The new second build has no definitions named for it in the job, so the update has to throw.
    d.SetUserGroupsPerRow(1);
    EXPECT_THROW(d.UpdateLabelset(*job.Labelset), EDesignerException);
    EXPECT_EQ(titles->muWidth, 69000);
}

TEST_F(PanelLayout, ScreenshotsOfAPatchPanelAndATerminalBlock)
{
    // Text source shared by the three designers. Titles read "Title 3", port labels "P3.1", where
    // the zero-based split index is shown counting from 1.
    const auto texts = [](TBaseDesigner*, TLabelFieldItem* f, TTextLayout&, TAlignment&, TDesignFont& font, void*&,
                          QString&, QString& text) {
        text = f->ListIndex() == 1 ? QStringLiteral("Title %1").arg(f->LabelNumber())
                                   : QStringLiteral("P%1.%2").arg(f->LabelNumber()).arg(f->SplitIndex() + 1);
        font.SetSize(8);
        return true;
    };
    {
        TPatchPanelDesigner d(&box, false);
        d.OnGetSplitData = texts;
        d.BeginUpdate();
        d.SetUserRowsPerPanel(2);
        d.SetUserGroupsPerRow(3);
        d.SetStripHeightMu(16000);
        d.SetPortsAndTitles(ptPortsAndTitles);
        d.EndUpdate();
        // 24 ports fill two rows of three groups of four, and 6 titles give one to each group.
        d.SetDataLengths({{24, 6}});
        d.AutoLayout();
        TDesignPaintState state;
        const QImage page = RenderDesignPage(box, state);
        ASSERT_FALSE(page.isNull());
        // A page image alone is not enough; the paint state must also report that no item failed.
        EXPECT_EQ(state.FailedItems, 0);
        EXPECT_TRUE(page.save(PanelShotsDir() + QStringLiteral("/patch-panel-2x3x4.png")));
    }
    {
        // The preview: a JPEG of the page at 100 % without the split texts,
        // which come back afterwards.
        TPatchPanelDesigner d(&box, false);
        d.OnGetSplitData = texts;
        d.SetStripHeightMu(12000);
        // The zoom must neither affect the size of the preview nor be lost: it is checked against
        // 100 % below and must read 150 again afterwards.
        box.SetScalePercent(150);
        QBuffer jpeg;
        jpeg.open(QIODevice::WriteOnly);
        d.SaveAsJpegToStream(jpeg);
        const QImage preview = QImage::fromData(jpeg.data(), "JPEG");
        ASSERT_FALSE(preview.isNull());
        // One pixel of tolerance for rounding millimetres to whole pixels.
        EXPECT_NEAR(preview.width(), DesignMMToPixels(box.PageWidthMM()), 1);
        EXPECT_EQ(box.ScalePercent(), 150);
        for (TDesignBoxBaseItem* i : box.Items())
            if (auto* f = dynamic_cast<TLabelFieldItem*>(i)) {
                EXPECT_TRUE(f->CaptionVisible());
            }
    }
    // A box of its own, so that nothing from the patch panels gets into the count of bars.
    TDesignBox tbox;
    TTerminalBlockDesigner t(&tbox, false);
    t.OnGetSplitData = texts;
    t.BeginUpdate();
    t.SetUserPortsPerGroup(12);
    t.SetUserRowsPerPanel(2);
    t.SetStripHeightMu(9000);
    t.EndUpdate();
    t.SetDataLengths({{24, 0}});
    t.AutoLayout();
    int bars = 0;
    for (TDesignBoxBaseItem* i : tbox.Items())
        if (auto* r = dynamic_cast<TDesignBoxItemRectangle*>(i);
            r && r->ClassName() == QLatin1String("TDesignBoxItemRectangle")) {
            ++bars;
            EXPECT_EQ(r->WidthMu(), t.PageWidthMu());
            // 0.75 x 6200 gives a bar height of 4650.
            EXPECT_EQ(r->HeightMu(), std::lround(0.75 * 6200));
        }
    EXPECT_EQ(bars, 2);
    // The first item of the box lies behind the others, so the bars do not cover the ports.
    EXPECT_EQ(tbox.Items().First()->ClassName(), QStringLiteral("TDesignBoxItemRectangle"));
    TDesignPaintState state;
    const QImage page = RenderDesignPage(tbox, state);
    ASSERT_FALSE(page.isNull());
    EXPECT_TRUE(page.save(PanelShotsDir() + QStringLiteral("/terminal-block-2-rows.png")));
}

} // namespace
