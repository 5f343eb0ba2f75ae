// The label strip designer: roll settings, automatic strips, part number,
// fingerprint and document keys, the strip arithmetic in micrometres, and a
// golden table of the items a two-panel design lays out.
#include "designer/DesignBoxPaint.h"
#include "designer/DesignBoxShapes.h"
#include "panels/model/Design_LabelItems.h"
#include "panels/model/Designer_Labels.h"
#include "panels/model/Designer_Panel.h"
#include "panels/model/classQzThermalRollPapers.h"
#include "platform/json/Json.h"
#include "tests/panels/PanelsTestSupport.h"

#include <QDir>
#include <QImage>

#include <map>
#include <set>

namespace {

// A copper patch panel and the strips of its labels.
class LabelStrip : public PanelsTest {
protected:
    // Describes the same strip height to both designers, because the panel and the label strips
    // each hold their own. The panel is laid out here but the strips are not, so a test still has
    // to choose a roll or change a strip setting before it reads items. One device panel holds
    // rows x groups x ports labels, and data beyond that needs further panels.
    void device(int32_t rows, int32_t groups, int32_t ports, int32_t data, int32_t stripHeightMu = 20000)
    {
        panel.BeginUpdate();
        panel.SetUserRowsPerPanel(rows);
        panel.SetUserGroupsPerRow(groups);
        panel.SetUserPortsPerGroup(ports);
        panel.SetStripHeightMu(stripHeightMu);
        panel.EndUpdate();
        panel.SetDataLengths({{data, 0}});
        panel.AutoLayout();
        strips.BeginUpdate();
        strips.SetStripHeightMu(stripHeightMu);
        strips.EndUpdate();
    }
    // Takes both sizes in micrometres; the paper table looks a roll up by what it calls height,
    // which is the roll's width here. SetRollHeightMM wants millimetres, so 50000 is passed as
    // 50.0. The paper layout then supplies the strip height, strip count and margins that the
    // tests read back.
    void roll(int32_t widthMu, int32_t stripHeightMu)
    {
        const TQzPaperLayout* l = ThermalRollPapers().FindByHeightMu(widthMu)->FindLayoutByHeightMu(stripHeightMu);
        ASSERT_TRUE(l);
        strips.BeginUpdate();
        strips.SetRollHeightMM(widthMu / 1000.0);
        strips.ReadPaperSettings(*l);
        strips.EndUpdate();
    }
    // The dynamic_cast alone would also accept classes derived from T, so the class name is
    // compared with that of a temporary T to keep exact matches. Any T used here must therefore be
    // constructible from nullptr. The pointers are taken from stripBox in its item order and are
    // not owned by the result.
    template <class T>
    std::vector<T*> items() const
    {
        std::vector<T*> out;
        for (TDesignBoxBaseItem* i : stripBox.Items())
            if (auto* t = dynamic_cast<T*>(i); t && i->ClassName() == T(nullptr).ClassName())
                out.push_back(t);
        return out;
    }
    // Port labels by the top of their strip.
    std::map<int32_t, int> labelsPerTop() const
    {
        // The map sorts by top, so begin() is the uppermost strip and its successor the next one
        // down.
        std::map<int32_t, int> tops;
        for (TLabelItem* l : items<TLabelItem>())
            ++tops[l->muPos().y];
        return tops;
    }

    // The order of these members matters. The designers take the addresses of the boxes, and
    // strips also takes that of panel, so each must be declared after what it points to;
    // destruction then runs the other way round.
    TDesignBox panelBox, stripBox;
    TPatchPanelDesigner panel{&panelBox, false};
    TPanelLabelDesigner strips{&panel, &stripBox, 50000, false};
};

TEST_F(LabelStrip, StripsAndGroupsOfASection)
{
    // With bestFit, whole sets of rows are repeated while they fit: 3 rows go twice into 8 strips,
    // giving 6, and 10 rows are held to the 8 strips there are. With asDevice the row count itself
    // is used. Zero or negative input still gives 1.
    const struct {
        int32_t net, rows;
        TDeviceLayoutType type;
        int32_t usable;
    } usable[] = {{8, 3, bestFit, 6}, {8, 8, bestFit, 8}, {8, 10, bestFit, 8}, {8, 3, asDevice, 3},
                  {0, 3, bestFit, 1}, {-2, 1, bestFit, 1}, {4, 0, asDevice, 1}};
    for (const auto& u : usable)
        EXPECT_EQ(TPanelLabelDesigner::UsableStrips(u.net, u.rows, u.type), u.usable) << u.net << " " << u.rows;

    // 48 ports in groups of 12 make 4 groups, which is 2 a strip on 2 usable strips and all 4 on a
    // single one. With asDevice the 4 groups of the device row stay together even though 12 ports
    // fill only one of them. The rows with a zero in them check that the result never falls below
    // 1.
    const struct {
        int32_t ports, perGroup, groups, usable;
        TDeviceLayoutType type;
        int32_t perStrip;
    } groups[] = {{48, 12, 4, 2, bestFit, 2}, {36, 12, 4, 3, bestFit, 2}, {48, 12, 4, 1, bestFit, 4},
                  {12, 12, 3, 2, bestFit, 1}, {12, 12, 4, 2, asDevice, 4}, {0, 12, 4, 2, bestFit, 1},
                  {48, 12, 0, 2, bestFit, 1}, {48, 0, 4, 0, bestFit, 4}};
    for (const auto& g : groups)
        EXPECT_EQ(TPanelLabelDesigner::GroupsPerStrip(g.ports, g.perGroup, g.groups, g.usable, g.type), g.perStrip)
            << g.ports << " " << g.usable;

    // Laid out: 3 rows on 8 strips use 6 strips a section.
    device(3, 1, 4, 48, 10000);
    // Each device panel has 3 rows of 4 ports, so 48 labels need 4 panels or 12 rows. At 6 strips
    // a section that makes two sections with one break between them.
    roll(100000, 10000);
    ASSERT_EQ(strips.StripCount(), 8);
    strips.AutoLayout();
    EXPECT_EQ(strips.PanelCount(), 2);
    ASSERT_EQ(strips.PanelBreaksMu().size(), 1u);
    // A label belongs to the first section when it starts before the lead-in plus one row width.
    // The set drops repeated tops, so its size is the number of strips used there, 6 of the 8.
    std::set<int32_t> firstSection;
    for (TLabelItem* l : items<TLabelItem>())
        if (l->muPos().x < TPanelLabelDesigner::LeadInMu + panel.RowWidthMu())
            firstSection.insert(l->muPos().y);
    EXPECT_EQ(firstSection.size(), 6u);

    // 48 ports of 4 groups of 12 on 2 strips: two groups a strip.
    device(1, 4, 12, 48, 20000);
    roll(50000, 20000);
    strips.AutoLayout();
    // Two groups of 12 give 24 labels on each strip. The first strip starts below the 5000 margin
    // and the second one strip height further down, at 25000.
    const std::map<int32_t, int> tops = labelsPerTop();
    ASSERT_EQ(tops.size(), 2u);
    EXPECT_EQ(tops.begin()->second, 24);
    EXPECT_EQ(tops.begin()->first, 5000);
    EXPECT_EQ(std::next(tops.begin())->first, 25000);
}

TEST_F(LabelStrip, SliceAndPanelLengths)
{
    // An expected slice is the smallest whole multiple of a repeat length that reaches the target
    // of 700000. Six times 105000 is only 630000, so seven are taken, 735000. Two sections with
    // breaks repeat after 210000, and four of those make 840000. Where two sections already come
    // to 810000, the pitch is repeated instead: the port pitch for one group, the group pitch for
    // two.
    const struct {
        int32_t row, panels, groups, portPitch, groupPitch;
        bool breaks;
        int64_t slice;
        int32_t panel;
    } cases[] = {
        {400000, 1, 1, 17750, 100000, false, 810000, 810000}, // (400000 + 5000) x 2
        {100000, 1, 1, 17750, 100000, false, 735000, 735000}, // 105000 x 7
        {100000, 2, 1, 17750, 100000, true, 840000, 105000},
        {400000, 2, 1, 17750, 100000, true, 710000, 405000},  // the port pitch 17750 x 40
        {400000, 2, 2, 17750, 203000, true, 812000, 405000},  // the group pitch 203000 x 4
        {0, 0, 1, 17750, 100000, false, 1000000, 1000000},   // no section: 500000 x 2
        {900000, 1, 1, 0, 0, false, 700000, 700000},          // no pitch: the target
    };
    // With breaks the panel length is that of one section, 400000 + 5000 = 405000, whatever the
    // slice is. Without breaks the two lengths are equal.
    for (const auto& c : cases) {
        const auto w = TPanelLabelDesigner::CalcSliceWidth(c.row, c.panels, c.groups, c.portPitch, c.groupPitch,
                                                           c.breaks);
        EXPECT_EQ(w.sliceMu, c.slice) << c.row << " " << c.panels;
        EXPECT_EQ(w.panelMu, c.panel) << c.row << " " << c.panels;
    }
    // One section: slice and panel length are both the page's.
    device(1, 2, 4, 8);
    // The 8 labels exactly fill one device panel of 1 x 2 x 4 ports, so there is no second section
    // and no break.
    roll(50000, 20000);
    strips.AutoLayout();
    EXPECT_EQ(strips.PanelCount(), 1);
    EXPECT_EQ(strips.SliceWidthMu(), strips.PageWidthMu());
    EXPECT_EQ(strips.PanelWidthMu(), strips.PageWidthMu());
}

TEST_F(LabelStrip, JobEndMarkEndsAtThePageEnd)
{
    device(1, 2, 4, 8);
    roll(50000, 20000);
    // No AutoLayout call follows, so this also checks that changing the cut marks is enough to lay
    // the strips out.
    strips.SetCutMarks({cmJobEnd});
    const std::vector<TLabelJobCutMark*> marks = items<TLabelJobCutMark>();
    ASSERT_EQ(marks.size(), 1u);
    // The position is the left edge of the mark, so its width is added to reach the page end. The
    // height is that of the whole 50 mm roll, margins included, and not just the 40000 of the two
    // strips.
    EXPECT_EQ(marks[0]->muPos().x + marks[0]->WidthMu(), strips.PageWidthMu());
    EXPECT_EQ(marks[0]->HeightMu(), 50000);
    // The new set replaces the old one, so the count of 1 also shows that the end mark is gone.
    // The items are fetched again because marks holds pointers from the earlier layout.
    strips.SetCutMarks({cmJobStart});
    ASSERT_EQ(items<TLabelJobCutMark>().size(), 1u);
    EXPECT_EQ(items<TLabelJobCutMark>()[0]->muPos().x, 100);
}

TEST_F(LabelStrip, SplitEdgesByLabelPosition)
{
    // These stand for the two splits of one label; only the second is given an index, the first
    // stays as constructed.
    TLabelFieldItem first(&stripBox), second(&stripBox);
    second.SetSplitIndex(1);
    const TDesignEdges top{TDesignEdge::deTop}, bottom{TDesignEdge::deBottom}, none;
    // Inside a label the line between two splits is drawn once, as the top edge of the second
    // field. For labels above or below the ports both fields carry an edge, at the bottom or the
    // top respectively. A single split has nothing to separate and draws none.
    const struct {
        TPanelLabelPosition position;
        int32_t splits;
        TDesignEdges first, second;
    } cases[] = {{lpInside, 2, none, top}, {lpNone, 2, none, top}, {lpInside, 1, none, none},
                 {lpAbove, 2, bottom, bottom}, {lpBelow, 2, top, top}};
    // The same two fields pass through every case, so UpdateFieldEdges has to replace the edges
    // and not add to them: the second field has a top edge after the lpNone case and must have
    // none in the next.
    for (const auto& c : cases) {
        strips.UpdateFieldEdges(first, c.position, c.splits);
        strips.UpdateFieldEdges(second, c.position, c.splits);
        EXPECT_EQ(first.DrawEdges(), c.first) << c.position;
        EXPECT_EQ(second.DrawEdges(), c.second) << c.position;
    }
    // The same call gave the second field a top edge above, so the empty result is due to the
    // option alone.
    strips.VisualOptions().SetShowSplitEdges(false);
    strips.UpdateFieldEdges(second, lpInside, 2);
    EXPECT_EQ(second.DrawEdges(), none);
}

TEST_F(LabelStrip, RollSettingsPartNumberAndFingerprint)
{
    // An offset of 10 on 8 strips is held at 7, which leaves one net strip to print on. It is set
    // back to 0 so that the checks after it start without skipped strips.
    strips.SetStripCount(8);
    strips.SetOffsetStripCount(10);
    EXPECT_EQ(strips.OffsetStripCount(), 7);
    EXPECT_EQ(strips.NetStripCount(), 1);
    strips.SetOffsetStripCount(0);

    // The 7 strips of 6000 take 42000 of the 50000 roll, and the remaining 8000 is split into two
    // margins of 4000.
    roll(50000, 6000);
    EXPECT_EQ(strips.StripCount(), 7);
    EXPECT_EQ(strips.LeftMarginMu(), 4000);
    EXPECT_EQ(strips.LeftOffsetMu(), -2000);
    EXPECT_EQ(strips.PartNumber(), QStringLiteral("PP/K4-06/50X2TW"));
    QString material;
    int32_t strip = 0, width = 0;
    EXPECT_TRUE(strips.ReadPartNumber(strips.PartNumber(), material, strip, width));
    EXPECT_EQ(material, QStringLiteral("K4"));
    EXPECT_EQ(strip, 6000);
    EXPECT_EQ(width, 50000);
    EXPECT_FALSE(strips.AutoStripCount());
    // A code with an unknown prefix is refused, and the strip height keeps the 6000 from the
    // previous reading.
    EXPECT_FALSE(strips.ReadPartNumber(QStringLiteral("XX/K4-06/50X2TW"), material, strip, width));
    EXPECT_EQ(strip, 6000);

    // A terminal block's part number, and the automatic strip code, read back.
    TDesignBox tbBox, tbStrips;
    // The part number takes its prefix from the kind of designer it is built on, so a terminal
    // block gives TB where the patch panel gave PP.
    TTerminalBlockDesigner block(&tbBox, false);
    TPanelLabelDesigner tb(&block, &tbStrips, 100000, false);
    tb.SetMaterial(matAdhesive);
    tb.SetStripHeightMu(12000);
    EXPECT_EQ(tb.PartNumber(), QStringLiteral("TB/G3-12/100TW"));
    EXPECT_TRUE(tb.ReadPartNumber(tb.PartNumber(), material, strip, width));
    EXPECT_EQ(strip, 12000);
    // Automatic strips have no fixed height, so the code carries 00 in place of the 12.
    tb.SetAutoStripCount(true);
    EXPECT_EQ(tb.PartNumber(), QStringLiteral("TB/G3-00/100TW"));
    // Switched off first, so that the automatic mode found at the end can only have been set by
    // reading the 00 code.
    tb.SetAutoStripCount(false);
    EXPECT_TRUE(tb.ReadPartNumber(QStringLiteral("TB/G3-00/100TW"), material, strip, width));
    EXPECT_EQ(strip, 0);
    EXPECT_TRUE(tb.AutoStripCount());

    // 2 splits of an 8 mm strip on a 100 mm roll with job marks.
    TDesignBox fpBox;
    // A third strip designer on the same panel, with a box of its own, so the settings of the
    // fixture's strips are left as they are.
    TPanelLabelDesigner f(&panel, &fpBox, 100000, false);
    f.BeginUpdate();
    f.SetStripHeightMu(8000);
    f.BuildConfig(0)->SetSplitCount(2);
    f.SetLeftMarginMM(2);
    f.SetRightMarginMM(2);
    f.SetStripCount(10);
    // Given end first on purpose: the fingerprint lists the marks in the order of the set, start
    // before end, so equal sets give equal fingerprints. Its 4000 is the height of one split, 8000
    // / 2.
    f.SetCutMarks({cmJobEnd, cmJobStart});
    f.EndUpdate();
    EXPECT_EQ(f.GetUniqueID(), QStringLiteral("L100000-2000-2000-10-2-4000-0-0-cmJobStart/cmJobEnd"));
    // Turning the group lines on changes the first of the two flags from 0 to 1, and an empty set
    // of cut marks leaves just the closing dash.
    f.SetGroupVertLines(true);
    f.SetCutMarks({});
    EXPECT_EQ(f.GetUniqueID(), QStringLiteral("L100000-2000-2000-10-2-4000-1-0-"));
}

TEST_F(LabelStrip, AutomaticStripsAndTheUserSettingsTheyKeep)
{
    roll(50000, 6000);
    // Automatic strips switch to adhesive stock, so the user's material is set to the other kind
    // to make both the switch and the return visible.
    strips.SetMaterial(matNonAdhesive);
    // The 100000 roll less two margins of 2000 leaves 96000 to share between the rows, cut down to
    // whole millimetres and held at 25000. Three rows would get 32000 and are capped, four get
    // 24000, and five get 19200, which becomes 19000.
    const int32_t expected[] = {25000, 25000, 25000, 24000, 19000, 16000};
    for (int rows = 1; rows <= 6; ++rows) {
        panel.SetUserRowsPerPanel(rows);
        // The row count is set before this call because the strip count and height are derived
        // from it. Turning the mode on also puts the user's roll, margins, offset and material
        // aside.
        strips.SetAutoStripCount(true);
        EXPECT_EQ(strips.StripHeightMu(), expected[rows - 1]) << rows;
        EXPECT_EQ(strips.StripCount(), rows);
        EXPECT_EQ(strips.RollHeightMu(), 100000);
        EXPECT_EQ(strips.LeftMarginMu(), 2000);
        EXPECT_EQ(strips.RightMarginMu(), 2000);
        EXPECT_EQ(strips.Material(), matAdhesive);
        EXPECT_EQ(strips.PartNumber(), QStringLiteral("PP/G3-00/100TW"));
        // Everything put aside has to come back, whatever the row count was. Each pass of the loop
        // therefore starts from the same user settings.
        strips.SetAutoStripCount(false);
        EXPECT_EQ(strips.StripHeightMu(), 6000) << rows;
        EXPECT_EQ(strips.StripCount(), 7);
        EXPECT_EQ(strips.RollHeightMu(), 50000);
        EXPECT_EQ(strips.LeftMarginMu(), 4000);
        EXPECT_EQ(strips.RightMarginMu(), 4000);
        EXPECT_EQ(strips.LeftOffsetMu(), -2000);
        EXPECT_EQ(strips.Material(), matNonAdhesive);
    }
}

TEST_F(LabelStrip, DocumentKeysReadBack)
{
    device(1, 2, 4, 8);
    roll(50000, 20000);
    strips.SetCutMarks({cmGroup, cmJobEnd});
    strips.SetFeedOutMu(4000);
    panel.SetUserRowsPerPanel(3);
    // From here the working values are the automatic ones on a 100 mm roll, while the 50 mm roll
    // and 20 mm strip chosen above live on as the user's settings. The document has to carry both.
    strips.SetAutoStripCount(true);
    const plat::JsonObject doc = strips.toJsonObject(false, TDesignMeasurementSystem::dbMetric);
    EXPECT_EQ(doc.getString(QStringLiteral("orderCode")), QStringLiteral("PP/G3-00/100TW"));
    EXPECT_EQ(doc.getString(QStringLiteral("CutMarks")), QStringLiteral("[cmGroup,cmJobEnd]"));
    EXPECT_EQ(doc.getInt(QStringLiteral("Material")), 1);
    EXPECT_EQ(doc.getDouble(QStringLiteral("RollHeightMM")), 100.0);
    EXPECT_TRUE(doc.getBool(QStringLiteral("SaveHighDensity")));
    EXPECT_EQ(doc.getInt(QStringLiteral("UserRollHeightMu")), 50000);
    EXPECT_EQ(doc.getInt(QStringLiteral("UserStripHeightMu")), 20000);
    // The key is written twice, so the JSON object must keep repeated names and not merge them.
    EXPECT_EQ(doc.keys().count(QStringLiteral("Material")), 2);

    TDesignBox other;
    TPanelLabelDesigner again(&panel, &other, 50000, false);
    again.fromJsonObject(doc, QStringLiteral("5.6.0.0"), false);
    EXPECT_TRUE(again.AutoStripCount());
    EXPECT_EQ(again.CutMarks(), (TCutMarks{cmGroup, cmJobEnd}));
    EXPECT_EQ(again.FeedOutMu(), 4000);
    // Leaving the automatic mode brings out the user settings read from the document. The margin
    // of 5000 fits them: two strips of 20000 and two margins fill the 50000 roll.
    again.SetAutoStripCount(false);
    EXPECT_EQ(again.RollHeightMu(), 50000);
    EXPECT_EQ(again.StripHeightMu(), 20000);
    EXPECT_EQ(again.LeftMarginMu(), 5000);

    // A kept-settings block with a key missing is refused whole.
    plat::JsonObject broken = doc;
    // The document still asks for automatic strips, so a reader that applied keys as it met them
    // could leave the designer half changed. Equal fingerprints before and after, and the mode
    // still off, show that nothing was applied.
    broken.remove(QStringLiteral("UserStripCount"));
    TDesignBox third;
    TPanelLabelDesigner unchanged(&panel, &third, 50000, false);
    const QString before = unchanged.GetUniqueID();
    EXPECT_THROW(unchanged.fromJsonObject(broken, QStringLiteral("5.6.0.0"), false), EDesignerException);
    EXPECT_EQ(unchanged.GetUniqueID(), before);
    EXPECT_FALSE(unchanged.AutoStripCount());
}

// One laid-out item reduced to its class name, position and size in micrometres, so that a whole
// layout can be compared as a list of plain values.
struct Placed {
    QString cls;
    int32_t left, top, width, height;
    bool operator==(const Placed& o) const = default;
};

// Prints an item in the form of a row of the golden table, so a failed comparison can be read
// against it directly. It shares a namespace with Placed because GoogleTest finds the operator
// through the type of its argument.
std::ostream& operator<<(std::ostream& os, const Placed& p)
{
    return os << "{\"" << p.cls.toStdString() << "\", " << p.left << ", " << p.top << ", " << p.width << ", "
              << p.height << "}";
}

// Two groups of two ports a panel, 10 labels of data: three device panels,
// six groups, two a strip on the two strips of a 50 mm roll, so the labels
// break into a second section. Every cut mark on.
TEST_F(LabelStrip, GoldenItemsOfATwoPanelDesign)
{
    device(1, 2, 2, 10);
    roll(50000, 20000);
    strips.VisualOptions().SetShowPageBreaks(true);
    // Supplies each field's text and font for the page drawn at the end. The golden table compares
    // only classes and geometry, so these texts have no part in it.
    strips.OnGetSplitData = [](TBaseDesigner*, TLabelFieldItem* f, TTextLayout&, TAlignment&, TDesignFont& font,
                               void*&, QString&, QString& text) {
        text = QStringLiteral("Port %1").arg(f->LabelNumber());
        font.SetSize(10);
        return true;
    };
    strips.SetCutMarks({cmGroup, cmJobStart, cmJobEnd, cmPanel});
    // Items are recorded in the order the box holds them, and comparing vectors checks that order
    // too. An item that keeps its place on the page but moves in the sequence fails the test.
    std::vector<Placed> placed;
    for (TDesignBoxBaseItem* i : stripBox.Items())
        placed.push_back({i->ClassName(), i->muPos().x, i->muPos().y, i->WidthMu(), i->HeightMu()});
    // Port 15750 wide, port spacing 2000, group spacing 5000: a group is
    // 33500, a row 72000. Strips at 5000 and 25000, 20000 high; labels
    // (LabelHeightMu 20000) fill them. Lead-in 5000, cut marks 350 wide.
    const std::vector<Placed> golden = {
        // Left roll margin; strip 1: group cut mark, label, field, port divider ...
        {"TRollMargin", 0, 0, 159000, 5000},
        {"TLabelGroupCutMark", 4650, 5000, 350, 20000},
        {"TLabelItem", 5000, 5000, 15750, 20000},
        {"TLabelFieldItem", 5000, 5000, 15750, 20000},
        {"TLabelDivider", 20750, 5000, 2000, 20000},
        {"TLabelItem", 22750, 5000, 15750, 20000},
        {"TLabelFieldItem", 22750, 5000, 15750, 20000},
        {"TLabelGroupCutMark", 38500, 5000, 350, 20000},
        {"TLabelGroupDivider", 38500, 5000, 5000, 20000},
        {"TLabelGroupCutMark", 43500, 5000, 350, 20000},
        {"TLabelItem", 43500, 5000, 15750, 20000},
        {"TLabelFieldItem", 43500, 5000, 15750, 20000},
        {"TLabelDivider", 59250, 5000, 2000, 20000},
        {"TLabelItem", 61250, 5000, 15750, 20000},
        {"TLabelFieldItem", 61250, 5000, 15750, 20000},
        {"TLabelGroupCutMark", 77000, 5000, 350, 20000},
        {"TLabelGroupDivider", 77000, 5000, 5000, 20000},
        // strip 2
        {"TLabelGroupCutMark", 4650, 25000, 350, 20000},
        {"TLabelItem", 5000, 25000, 15750, 20000},
        {"TLabelFieldItem", 5000, 25000, 15750, 20000},
        {"TLabelDivider", 20750, 25000, 2000, 20000},
        {"TLabelItem", 22750, 25000, 15750, 20000},
        {"TLabelFieldItem", 22750, 25000, 15750, 20000},
        {"TLabelGroupCutMark", 38500, 25000, 350, 20000},
        {"TLabelGroupDivider", 38500, 25000, 5000, 20000},
        {"TLabelGroupCutMark", 43500, 25000, 350, 20000},
        {"TLabelItem", 43500, 25000, 15750, 20000},
        {"TLabelFieldItem", 43500, 25000, 15750, 20000},
        {"TLabelDivider", 59250, 25000, 2000, 20000},
        {"TLabelItem", 61250, 25000, 15750, 20000},
        {"TLabelFieldItem", 61250, 25000, 15750, 20000},
        {"TLabelGroupCutMark", 77000, 25000, 350, 20000},
        {"TLabelGroupDivider", 77000, 25000, 5000, 20000},
        // The strips are full: the second section, 5000 + 72000 + 5000 on, its
        // break 2500 before it and the panel cut mark centred there.
        {"TPanelBreak", 77000, 0, 5000, 50000},
        {"TLabelPanelCutMark", 79325, 5000, 350, 40000},
        {"TLabelGroupCutMark", 81650, 5000, 350, 20000},
        {"TLabelItem", 82000, 5000, 15750, 20000},
        {"TLabelFieldItem", 82000, 5000, 15750, 20000},
        {"TLabelDivider", 97750, 5000, 2000, 20000},
        {"TLabelItem", 99750, 5000, 15750, 20000},
        {"TLabelFieldItem", 99750, 5000, 15750, 20000},
        {"TLabelGroupCutMark", 115500, 5000, 350, 20000},
        {"TLabelGroupDivider", 115500, 5000, 5000, 20000},
        {"TLabelGroupCutMark", 120500, 5000, 350, 20000},
        {"TLabelItem", 120500, 5000, 15750, 20000},
        {"TLabelFieldItem", 120500, 5000, 15750, 20000},
        {"TLabelDivider", 136250, 5000, 2000, 20000},
        {"TLabelItem", 138250, 5000, 15750, 20000},
        {"TLabelFieldItem", 138250, 5000, 15750, 20000},
        {"TLabelGroupCutMark", 154000, 5000, 350, 20000},
        {"TLabelGroupDivider", 154000, 5000, 5000, 20000},
        // Job marks at 100 and ending at the page end; the right roll margin.
        {"TLabelJobCutMark", 100, 0, 350, 50000},
        {"TLabelJobCutMark", 158650, 0, 350, 50000},
        {"TRollMargin", 0, 45000, 159000, 5000}
    };
    // The table holds 12 labels for 10 labels of data, since the last device panel is laid out in
    // full.
    EXPECT_EQ(placed, golden);
    EXPECT_EQ(strips.PanelCount(), 2);
    ASSERT_EQ(strips.PanelBreaksMu().size(), 1u);
    // The break is recorded at 79500, the middle of the TPanelBreak item that runs from 77000 to
    // 82000. Half a mark's width before it gives the 79325 of the panel cut mark.
    EXPECT_EQ(strips.PanelBreaksMu()[0], 5000 + 72000 + 2500);
    // The second section starts at 82000; its 72000 row and the closing 5000 end the page at
    // 159000, and the job end mark starts 350 before that.
    EXPECT_EQ(strips.PageWidthMu(), 159000);

    TDesignPaintState state;
    // Painting runs through the same items once more and counts in state those that failed. The
    // image is checked for null first, as the later checks mean nothing without a page.
    const QImage page = RenderDesignPage(stripBox, state);
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(state.FailedItems, 0);
    EXPECT_TRUE(page.save(PanelShotsDir() + QStringLiteral("/label-strips-two-panels.png")));
}

} // namespace
