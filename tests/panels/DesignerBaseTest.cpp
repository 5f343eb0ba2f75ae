// The base designer: split recalculation, offset validation, clamps and the
// designer document (key names and value kinds checked by python3's json,
// older documents, failures that leave the designer as it was).
#include "panels/model/Designer_Panel.h"
#include "platform/json/Json.h"
#include "platform/rtl/Exception.h"
#include "tests/panels/PanelsTestSupport.h"

#include <QProcess>
#include <QTemporaryDir>

namespace {

// The designer works without a design box, which is enough for the calculations and for reading
// and writing documents. cfg() asks for the active configuration afresh on each use, because
// loading a document can replace it.
class DesignerBase : public PanelsTest {
protected:
    TPatchPanelDesigner d{nullptr, false};
    TDesignerBuildConfig& cfg() { return *d.ActiveBuildConfig(); }
};

TEST_F(DesignerBase, SplitsFitTheStrip)
{
    // A line needs at least 4 mm. Three lines on 10000 would get 3333 each, so two of 5000 remain.
    // A title takes half the strip but leaves the label its 4 mm: 6000 gives 4000 and not 3000.
    // What the division leaves over is halved into the offset: 14000 / 3 = 4666, remainder 2,
    // offset 1.
    struct Case {
        int32_t strip;
        int32_t splitCount;
        TPortsAndTitles content;
        int32_t label, split, visible, offsetY;
    } cases[] = {
        {10000, 3, ptPorts, 10000, 5000, 2, 0},
        {10000, 3, ptPortsAndTitles, 5000, 5000, 1, 0},
        {6000, 1, ptPortsAndTitles, 4000, 4000, 1, 0},
        {12000, 2, ptPorts, 12000, 6000, 2, 0},
        {14000, 3, ptPorts, 14000, 4666, 3, 1},
        // A strip under 4 mm: no split fits, nothing divides by the count.
        {3000, 1, ptPorts, 3000, 3000, 0, 1500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.strip << " " << c.splitCount << " " << int(c.content));
        // A fresh designer per row, since a strip that is too low also lowers the stored split
        // count and would spoil the next row.
        TPatchPanelDesigner dd(nullptr, false);
        TDesignerBuildConfig& b = *dd.ActiveBuildConfig();
        b.SetPortsAndTitles(c.content);
        b.SetSplitCount(c.splitCount);
        // The height is set last, and the values read below are those calculated for it from the
        // content and split count already in place.
        dd.SetStripHeightMu(c.strip);
        EXPECT_EQ(b.LabelHeightMu(), c.label);
        EXPECT_EQ(b.ActualSplitHeightMu(), c.split);
        EXPECT_EQ(b.VisibleSplitCount(), c.visible);
        EXPECT_EQ(b.SplitOffsetMu().y, c.offsetY);
        // There is one font for each visible split, so a strip on which nothing fits has none.
        EXPECT_EQ(b.FontCount(), c.visible);
    }
}

TEST_F(DesignerBase, ASplitCountOfZeroCountsAsOne)
{
    // A strip of 3 mm brings the stored split count down to 0. The recalculation must survive that
    // 0 as a divisor, and a later height of 9000 must give one full-height line again instead of
    // staying at none.
    d.SetStripHeightMu(3000);
    EXPECT_EQ(cfg().SplitCount(), 0);
    cfg().RecalcSplits();
    d.SetStripHeightMu(9000);
    EXPECT_EQ(cfg().VisibleSplitCount(), 1);
    EXPECT_EQ(cfg().ActualSplitHeightMu(), 9000);
    EXPECT_EQ(cfg().GetSplitHeightForUnits(0, unitMM), 9.0);
    // The same 0 can also arrive from a document, where it skips the setters used above.
    const auto doc = plat::JsonObject::parse(QByteArray(R"({"StripHeightMu":12000,"buildConfigs":[{"SplitCount":0}]})"));
    d.fromJsonObject(doc, QStringLiteral("6.0.0.0"), false);
    EXPECT_EQ(cfg().VisibleSplitCount(), 1);
    EXPECT_EQ(cfg().ActualSplitHeightMu(), 12000);
}

TEST_F(DesignerBase, MaxSplitCountAndClamps)
{
    // 25000 / 4000 gives 6 whole lines; with titles half the strip is left, and 12500 / 4000 gives
    // 3. The third call yields 0 although half of 8000 would hold one line, because a titled strip
    // lower than the last argument, 9000, gets none.
    EXPECT_EQ(TDesignerBuildConfig::MaxSplitCount(25000, false, 9000), 6);
    EXPECT_EQ(TDesignerBuildConfig::MaxSplitCount(25000, true, 9000), 3);
    EXPECT_EQ(TDesignerBuildConfig::MaxSplitCount(8000, true, 9000), 0);
    // The adjustment is held within 1000 micrometres either way instead of being refused. The list
    // index behaves differently: one that does not exist is ignored and the old index stays.
    d.SetAdjStripHeightMu(1500);
    EXPECT_EQ(d.AdjStripHeightMu(), 1000);
    d.SetAdjStripHeightMu(-2000);
    EXPECT_EQ(d.AdjStripHeightMu(), -1000);
    d.SetActiveListIndex(2);
    EXPECT_EQ(d.ActiveListIndex(), 0);
}

TEST_F(DesignerBase, OffsetTypesNeverSplitATitledGroupOrRow)
{
    // The spans must be set before the offset type, which is checked against them when it is
    // assigned. An offset finer than the title is widened to the title's own unit, so a title per
    // row turns nextPort into nextRow.
    cfg().SetSpans(spanPort, titlePerRow);
    cfg().SetOffsetType(nextPort);
    EXPECT_EQ(cfg().OffsetType(), nextRow);
    cfg().SetSpans(spanPort, titlePerGroup);
    cfg().SetOffsetType(nextPort);
    EXPECT_EQ(cfg().OffsetType(), nextGroup);
    TDesignerBuildConfig* second = d.NewBuildConfig(1, 0, false);
    // The second build has no titles, yet its offset is still widened: the titles of the other
    // build in the designer count as well. Changing the first build to a title per row therefore
    // also raises the limit for the second. nextPanel is coarser than either and passes unchanged.
    second->SetSpans(spanPort, titleNone);
    second->SetOffsetType(nextPort);
    EXPECT_EQ(second->OffsetType(), nextGroup);
    cfg().SetSpans(spanPort, titlePerRow);
    second->SetOffsetType(nextGroup);
    EXPECT_EQ(second->OffsetType(), nextRow);
    second->SetOffsetType(nextPanel);
    EXPECT_EQ(second->OffsetType(), nextPanel);
}

TEST_F(DesignerBase, TheCurrentBuildAloneReadsBackAsBuildOne)
{
    d.NewBuildConfig(1, 0, false);
    // The last argument makes the new build the active one, so the build written below is the
    // third, with index 2.
    d.NewBuildConfig(2, 0, true);
    ASSERT_EQ(d.ActiveBuildIndex(), 2);
    // With true as the first argument only the active build is written, renumbered as index 0 and
    // number 1. The document's own active index has to become 0 with it, or it would point at a
    // build the document does not contain.
    const plat::JsonObject json = d.toJsonObject(true, TDesignMeasurementSystem::dbMetric);
    const plat::JsonArray* configs = json.getArray(QStringLiteral("buildConfigs"));
    ASSERT_TRUE(configs);
    ASSERT_EQ(configs->count(), 1);
    const plat::JsonObject& c = *configs->at(0).toObject();
    EXPECT_EQ(c.getInt(QStringLiteral("BuildIndex"), -1), 0);
    EXPECT_EQ(c.getInt(QStringLiteral("BuildNumber"), -1), 1);
    EXPECT_EQ(c.keyAt(c.count() - 1), QStringLiteral("BuildNumber"));
    EXPECT_EQ(json.getInt(QStringLiteral("ActiveBuildIndex"), -1), 0);

    TPatchPanelDesigner back(nullptr, false);
    back.fromJsonObject(json, QStringLiteral("6.0.0.0"), false);
    EXPECT_EQ(back.BuildCount(), 1);
    EXPECT_TRUE(back.GetBuildConfig(0));
    // A single build that still carries its old index of 2 must also be read as the first one,
    // otherwise build 0 would be missing after loading.
    const auto only = plat::JsonObject::parse(QByteArray(R"({"buildConfigs":[{"BuildIndex":2}]})"));
    back.fromJsonObject(only, QStringLiteral("6.0.0.0"), false);
    EXPECT_TRUE(back.GetBuildConfig(0));
}

TEST_F(DesignerBase, DocumentKindsAsPythonReadsThem)
{
    TDesignBox box;
    TPatchPanelDesigner p(&box, false);
    p.SetStripHeightMu(12000);
    p.SetPortsAndTitles(ptPortsAndTitles);
    p.SetPortVertLines(true);
    // The ports and titles checked by the script come from the layout, so it has to run before the
    // document is written.
    p.AutoLayout();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("panel.json"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(p.toJsonObject(false, TDesignMeasurementSystem::dbMetric).toJson());
    // Closing flushes the buffered text to disk before another process opens the file.
    f.close();
    // Python serves as an independent reader. Its True equals 1, so a flag written as a JSON
    // boolean would pass the value check; comparing the type is what catches it. Dictionaries keep
    // the file's order, which lets the key order be tested. The title is four ports of 15750 plus
    // three gaps of 2000, 69000 wide.
    const char* script = R"(
import json, sys
d = json.load(open(sys.argv[1]))
def b(v): assert v in (0, 1) and type(v) is int, v
for k in ("PortVertLines", "GroupVertLines", "PortOutlines", "useBuildColours"): b(d[k])
assert d["PortVertLines"] == 1
for k in ("EventsEnabled", "ShowSpacing", "ShowSplitEdges", "SelectSpacing", "ShowPageBreaks"): b(d["visualOptions"][k])
assert type(d["Status"]) is int and d["Status"] == 0
for k in ("StripHeightMu", "UserPortsPerGroup", "PanelType", "PortOrder", "LabelPosition", "TitleOption"):
    assert type(d[k]) is int, k
assert type(d["PortWidthMM"]) is float and d["PortWidthMM"] == 15.75
assert d["classRef:LabelFieldClass"] == "Class Reference - to do"
assert d["NudgeOptions"] == "[nudgeAllRows,nudgeBothMargins]"
assert d["description"] == "4 Port Panel: 1 rows of 1 groups of 4 ports"
assert "UniqueID" not in d and "LeftMarginMu" not in d
c = d["buildConfigs"][0]
order = ["BuildIndex", "ListIndex", "PortWidthMu", "PortWidthMM", "PortsAndTitles", "PortLabelSpan", "TitleLabelSpan",
         "Material", "BuildNumber", "ListNumber", "OffsetType", "LabelHeightMu", "LabelHeightMM", "LabelHeightIn",
         "SplitCount", "ActualSplitHeightMM", "ActualSplitHeightIn", "ActualSplitHeightMu", "VisibleSplitCount",
         "Ports", "Titles"]
assert list(c.keys()) == order, list(c.keys())
assert c["PortsAndTitles"] == 1 and c["TitleLabelSpan"] == 1 and c["OffsetType"] == 1
port = c["Ports"][0]
assert port["Flags"] == "pGroupStart,pRowStart", port["Flags"]
assert port["LabelPosition"] == "lpAbove"
assert c["Ports"][3]["Flags"] == "pGroupEnd,pRowEnd,pPanelEnd"
assert len(c["Titles"]) == 1 and c["Titles"][0]["WidthMu"] == 4 * 15750 + 3 * 2000
print("ok")
)";
    QProcess py;
    py.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(script), file});
    // This fails when python3 cannot be started as well as when it runs for more than 30 seconds.
    ASSERT_TRUE(py.waitForFinished(30000));
    EXPECT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    // The script prints ok as its last step, so the word proves that it ran through to its end.
    EXPECT_EQ(py.readAllStandardOutput().trimmed(), QByteArray("ok"));
}

TEST_F(DesignerBase, OlderDocumentsKeepTheirMeaning)
{
    // An old port span of 1 or 2 held two facts: no port labels, and a title per group or per row.
    // Without an offset type the build gets nextPanel. In the last row the title per row comes
    // from TitlePosition, and the offset of 0 is widened to nextRow to suit it.
    struct Case {
        const char* config;
        TPortLabelSpan port;
        TTitleLabelSpan title;
        TPanelOffsetType offset;
    } cases[] = {
        {R"({"PortLabelSpan":0,"TitleLabelSpan":1})", spanPort, titlePerGroup, nextPanel},
        {R"({"PortLabelSpan":1})", spanNone, titlePerGroup, nextPanel},
        {R"({"PortLabelSpan":2})", spanNone, titlePerRow, nextPanel},
        {R"({"TitlePosition":2,"OffsetType":0})", spanPort, titlePerRow, nextRow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        TPatchPanelDesigner dd(nullptr, false);
        const QByteArray doc = QByteArray(R"({"StripHeightMu":12000,"buildConfigs":[)") + c.config + "]}";
        dd.fromJsonObject(plat::JsonObject::parse(doc), QStringLiteral("5.5.19.7"), false);
        const TDesignerBuildConfig& b = *dd.ActiveBuildConfig();
        EXPECT_EQ(b.PortLabelSpan(), c.port);
        EXPECT_EQ(b.TitleLabelSpan(), c.title);
        EXPECT_EQ(b.OffsetType(), c.offset);
    }
    // The top-level span of the oldest documents and their strip height.
    TPatchPanelDesigner dd(nullptr, false);
    // A span of 0 means something else at this level: here it reads as spanNone, while inside a
    // build, as in the first row above, it reads as spanPort. The millimetre values are converted
    // to micrometres, 9.5 to 9500 and 12.5 to 12500.
    dd.fromJsonObject(plat::JsonObject::parse(QByteArray(
                          R"({"PortLabelSpan":0,"LabelHeightMM":9.5,"AutoPortsPerGroup":6,"AutoGroupCount":2,)"
                          R"("AutoRowCount":3,"PortActualWidthMM":12.5,"buildConfigs":[{"TitleLabelSpan":1}]})")),
                      QStringLiteral("5.0.0.0"), false);
    EXPECT_EQ(dd.StripHeightMu(), 9500);
    EXPECT_EQ(dd.ActiveBuildConfig()->PortLabelSpan(), spanNone);
    EXPECT_EQ(dd.UserPortsPerGroup(), 6);
    EXPECT_EQ(dd.UserGroupsPerRow(), 2);
    EXPECT_EQ(dd.UserRowsPerPanel(), 3);
    EXPECT_EQ(dd.PortWidthMu(), 12500);
}

TEST_F(DesignerBase, AFailedDocumentLeavesTheDesignerAsItWas)
{
    TDesignBox box;
    TPatchPanelDesigner p(&box, false);
    p.SetStripHeightMu(12000);
    p.SetUserPortsPerGroup(6);
    // A second, active build makes the starting state differ from a new designer, so a failed load
    // that merely reset everything would be noticed.
    p.NewBuildConfig(1, 0, true);
    p.AutoLayout();
    const QByteArray before = p.toJsonObject(false, TDesignMeasurementSystem::dbMetric).toJson();
    const int itemsBefore = box.Items().Count();
    // Each document begins with a valid port count of 2 where the designer has 6, so a load that
    // applies values before it fails shows up in the comparison. The faults lie at different
    // depths, the last one in the design box items. A null message accepts any text.
    struct Case {
        const char* json;
        const char* message;
    } cases[] = {
        {R"({"UserPortsPerGroup":2,"SplitCount":2})", "TBaseDesigner.fromJsonObject - incompatible JSON format detected. "},
        {R"({"UserPortsPerGroup":2,"buildConfigs":[]})", "Invalid designer job. No build configurations detected."},
        {R"({"UserPortsPerGroup":2,"buildConfigs":[{"SplitCount":"two"}]})", nullptr},
        {R"({"UserPortsPerGroup":2,"buildConfigs":[{"OffsetType":7}]})", nullptr},
        {R"({"UserPortsPerGroup":2,"PanelType":9,"buildConfigs":[{}]})", nullptr},
        {R"({"UserPortsPerGroup":2,"buildConfigs":[{"TitleLabelSpan":3}]})", nullptr},
        {R"({"UserPortsPerGroup":2,"Status":1,"buildConfigs":[{}],"designBox":{"items":[7]}})", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            p.fromJsonObject(plat::JsonObject::parse(QByteArray(c.json)), QStringLiteral("6.0.0.0"), false);
            ADD_FAILURE() << "no failure";
        } catch (const plat::Exception& e) {
            if (c.message) {
                EXPECT_EQ(e.Message(), QLatin1String(c.message));
            }
        }
        // One designer goes through all the rows, so damage from one failure would show in the
        // later ones too. The update count must be back at 0: left higher, it would mean that an
        // update begun during the load was never ended.
        EXPECT_EQ(p.toJsonObject(false, TDesignMeasurementSystem::dbMetric).toJson(), before);
        EXPECT_EQ(p.UpdateCount(), 0);
        EXPECT_TRUE(p.ActiveBuildConfig());
        EXPECT_EQ(box.Items().Count(), itemsBefore);
    }
}

TEST_F(DesignerBase, ItemInfoFlagsAndAWholeRoundTrip)
{
    TPanelItemInfo info(3, 4, 2);
    plat::JsonObject json;
    info.saveToJson(json);
    // The default "x" tells the two cases apart: a missing key would return it, while an item
    // without flags must write the key with an empty text.
    EXPECT_EQ(json.getString(QStringLiteral("Flags"), QStringLiteral("x")), QString());
    info.AddFlag(pRowEnd);
    info.AddFlag(9);
    TPanelItemInfo back;
    // An unknown flag name is passed over without losing the names around it, and the row number,
    // absent from the document, takes its default of 1.
    back.loadFromJson(plat::JsonObject::parse(QByteArray(R"({"ItemIndex":3,"Flags":"pRowEnd,pBogus,pGroupStart"})")));
    EXPECT_EQ(back.Flags(), (TPanelItemFlags{pGroupStart, pRowEnd}));
    EXPECT_EQ(back.RowNumber(), 1);

    TDesignBox box;
    TPatchPanelDesigner p(&box, false);
    // The values differ from the defaults, so a setting that is not written or not read back
    // changes the second document.
    p.BeginUpdate();
    p.SetStripHeightMu(16000);
    p.SetUserPortsPerGroup(6);
    p.SetUserGroupsPerRow(2);
    p.SetUserRowsPerPanel(2);
    p.SetLeftMarginMM(7.25);
    p.SetPortOrder(poDownColumns);
    p.ActiveBuildConfig()->SetSplitCount(3);
    p.EndUpdate();
    p.AutoLayout();
    const plat::JsonObject written = p.toJsonObject(false, TDesignMeasurementSystem::dbMetric);
    TDesignBox box2;
    TPatchPanelDesigner q(&box2, false);
    q.fromJsonObject(written, QStringLiteral("6.0.0.0"), false);
    // The written document contains laid-out ports and items, so the copy is laid out as well
    // before the two texts are compared byte for byte.
    q.AutoLayout();
    EXPECT_EQ(q.UniqueID(), p.UniqueID());
    EXPECT_EQ(q.LeftMarginMu(), 7250);
    EXPECT_EQ(q.toJsonObject(false, TDesignMeasurementSystem::dbMetric).toJson(), written.toJson());
}

} // namespace
