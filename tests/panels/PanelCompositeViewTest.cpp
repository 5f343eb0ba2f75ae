// A favourite described in words and drawn on a canvas: the texts, the line
// layout and the list texts in both units.
#include "panels/model/Design_PanelStorage.h"
#include "panels/model/Designer_Labels.h"
#include "panels/model/Designer_Panel.h"
#include "panels/model/classPanelCompositeView.h"
#include "panels/model/classQzThermalRollPapers.h"
#include "platform/gdi/Canvas.h"
#include "tests/panels/PanelsTestSupport.h"

#include <QImage>

namespace {

class PanelCompositeView : public PanelsTest {
protected:
    // Builds a favourite from live designers and not from a stored text, so the tests follow the
    // current document format. The 24 ports fill two groups of 12, and with titles there are 2
    // more texts, one for each group. The designers are fixture members, so a second call in the
    // same test starts from the settings of the first.
    plat::JsonObject favourite(bool titles, TCutMarks marks)
    {
        panel.BeginUpdate();
        panel.SetUserGroupsPerRow(2);
        panel.SetUserPortsPerGroup(12);
        panel.SetStripHeightMu(12000);
        panel.SetPortsAndTitles(titles ? ptPortsAndTitles : ptPorts);
        panel.EndUpdate();
        panel.SetDataLengths({{24, titles ? 2 : 0}});
        panel.AutoLayout();
        strips.ReadPaperSettings(*ThermalRollPapers().FindByHeightMu(50000)->FindLayoutByHeightMu(12000));
        strips.SetCutMarks(marks);
        // Gives the description its "Port" entry under lines.
        strips.SetPortVertLines(true);
        strips.AutoLayout();
        strips.BuildConfig(0)->SetSplitCount(2);
        return TPanelStorage::asJsonObject(panel, strips, unitMM, QString(), {savePanelConfig});
    }
    TDesignBox panelBox, stripBox;
    TPatchPanelDesigner panel{&panelBox, false};
    TPanelLabelDesigner strips{&panel, &stripBox, 50000, false};
};

TEST_F(PanelCompositeView, TextsOfAFavourite)
{
    TPanelCompositeDisplay d;
    d.fromJSONObject(favourite(true, {cmGroup, cmJobStart}), unitMM);
    EXPECT_EQ(d.PortsGroup(), QStringLiteral("12 Ports per Group"));
    EXPECT_EQ(d.DataOrder(), QStringLiteral("Port numbering: across ports then down rows"));
    EXPECT_EQ(d.PortWidth(), QStringLiteral("15.75mm"));
    // The strip count comes from the paper layout, where a 50 mm roll carries three 12 mm strips.
    EXPECT_EQ(d.StripHeight(), QStringLiteral("12.00mm Label (3 strips)"));
    EXPECT_EQ(d.SplitCount(), QStringLiteral("2 Lines of 12mm per label"));
    EXPECT_EQ(d.PortsAndTitles(), QStringLiteral("Ports and Titles (Title Per Group)"));
    EXPECT_EQ(d.StartAtLine(), QStringLiteral("Start at line 1"));
    EXPECT_EQ(d.Lines(), QStringLiteral("Port"));
    EXPECT_EQ(d.CutMarks(), QStringLiteral("Group,Job Start"));
    EXPECT_TRUE(d.Align().isEmpty());
    // This line joins two of the texts with a semicolon and ends with a space, which is part of
    // the expected value.
    EXPECT_EQ(d.TextLines().value(6), QStringLiteral("Ports and Titles (Title Per Group); 2 Lines of 12mm per label "));

    TPanelCompositeDisplay inches;
    // The same sizes converted at 25.4 mm to the inch and rounded to two places: 15.75 mm is 0.62
    // and the 50 mm roll 1.97.
    inches.fromJSONObject(favourite(false, {}), unitInch);
    EXPECT_EQ(inches.PortWidth(), QStringLiteral("0.62 in"));
    EXPECT_EQ(inches.RollHeight(), QStringLiteral("1.97 in Roll Width"));
    EXPECT_EQ(inches.PortsAndTitles(), QStringLiteral("Ports Only"));
    EXPECT_EQ(inches.CutMarks(), QStringLiteral("None"));
    inches.Clear();
    EXPECT_FALSE(inches.HasDesigners());
    EXPECT_TRUE(inches.PortWidth().isEmpty());
}

TEST_F(PanelCompositeView, DrawnAsNineLines)
{
    TPanelCompositeDisplay d;
    d.fromJSONObject(favourite(true, {}), unitMM);
    QImage image(500, 400, QImage::Format_RGB32);
    // Red serves as a marker: a pixel that is still red afterwards was never painted, which the
    // check of the bottom right corner relies on.
    image.fill(Qt::red);
    plat::Canvas canvas(&image);
    const plat::Size used = d.renderTo(canvas, {0, 0, 500, 400});
    const int h = canvas.TextHeight(QStringLiteral("Ag"));
    // Drawing has to be finished before the image is saved or its pixels are read.
    canvas.End();
    // The padding is 0.6 of the text height, rounded up. For a text height of 15 it is 9, so a
    // line takes 24 and nine lines with one closing pad take 225.
    const int pad = int(std::ceil(h * 0.6)), lh = h + pad;
    EXPECT_EQ(used.cy, lh * 9 + pad);
    EXPECT_GT(used.cx, 200);
    EXPECT_LE(used.cx, 500);
    image.save(PanelShotsDir() + QStringLiteral("/favourite-description.png"));
    // The background is the window colour; a dashed light sky blue rule ends each line.
    EXPECT_NE(image.pixel(499, 399), qRgb(255, 0, 0));
    // Counts the rows of column 1 that have the rule colour; the column lies inside the first
    // dash. Nine lines give eight rules, and a rule thicker than one pixel would raise the count.
    int rules = 0;
    for (int y = 0; y < used.cy; ++y)
        rules += image.pixel(1, y) == qRgb(135, 206, 250);
    EXPECT_EQ(rules, 8);

    // A display that has read no favourite uses no space at all, not even the padding.
    TPanelCompositeDisplay empty;
    QImage blank(50, 50, QImage::Format_RGB32);
    plat::Canvas c2(&blank);
    const plat::Size none = empty.renderTo(c2, {0, 0, 50, 50});
    EXPECT_EQ(none.cx, 0);
    EXPECT_EQ(none.cy, 0);
}

TEST_F(PanelCompositeView, ListTexts)
{
    TPanelCompositeList list(50, QString(), false);
    auto e = std::make_unique<plat::JsonObject>(favourite(true, {}));
    SetPanelCompositeName(*e, QStringLiteral("Rack"));
    // A unique_ptr cannot be copied, so Add receives e by reference; the test reads the list from
    // here on and no longer touches e.
    ASSERT_TRUE(list.Add(e, false, true));
    // The list index starts at 0 but the number shown to the user starts at 1.
    EXPECT_EQ(FavouriteComboText(list, 0), QStringLiteral("1. Rack (Non-adhesive 50mm wide roll, 12mm strip)"));
    EXPECT_EQ(FavouriteListColumns(list, 0, unitMM),
              (QStringList{"1", "Rack", "Non-adhesive 50mm wide roll, 12mm strip",
                           "50.00mm roll, 12.00mm strip with 2 row(s)", "Ports and Titles", "15.75mm x 12.75mm"}));
    // 12.75 mm is 0.50 in. The list writes the unit without a space, unlike the "0.62 in" of the
    // description.
    EXPECT_EQ(FavouriteListColumns(list, 0, unitInch).value(5), QStringLiteral("0.62in x 0.50in"));
}

} // namespace
