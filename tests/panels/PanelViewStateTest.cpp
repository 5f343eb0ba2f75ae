// What the panel windows share without a widget: the saved device and paper
// values (written only when they change), the strip-height check's words,
// the zoom steps and the favourites path.
#include "document/DataStreams.h"
#include "document/TmpSet.h"
#include "foundation/regutils.h"
#include "panels/model/Design_PanelStorage.h"
#include "panels/model/Designer_Labels.h"
#include "panels/model/Designer_Panel.h"
#include "panels/model/PanelViewState.h"
#include "panels/model/classQzThermalRollPapers.h"
#include "platform/registry/Registry.h"
#include "tests/panels/PanelsTestSupport.h"

#include <QFile>

namespace {

// Gives the bytes stored on disk for the current user's hive, so a test can compare the file
// before and after a call. A file that can't be opened comes back empty, and two empty results
// would compare equal, so a caller has to check that its first snapshot holds something.
QByteArray settingsFile()
{
    QFile f(plat::RegistryHive::forRoot(plat::HKEY_CURRENT_USER)->filePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A job whose build 1 has `lines` data lines on its first list.
void fillStreams(TDataStreamCollection& streams, int lines)
{
    // The counts are set from the outside in, because Build(0), List(0) and Split(0) are each
    // reached through the level sized just before. With 24 lines the list holds P1 to P24.
    streams.SetBuildCount(1);
    streams.Build(0)->SetListCount(1);
    TListDataStream* list = streams.Build(0)->List(0);
    list->SetSplits(1, {}, true);
    auto source = std::make_unique<TSourceList>();
    for (int i = 0; i < lines; ++i)
        source->Add(QStringLiteral("P%1").arg(i + 1));
    // The list takes over the source through the move, so source must not be used after this.
    list->Split(0)->AddList(-1, std::move(source));
}

// Fixture with a device designer and the strip designer that works from it, both real but without
// a window. Each test makes its own TPanelViewState on top, since what a view remembers is part of
// what is tested.
class PanelViewState : public PanelsTest {
protected:
    void SetUp() override
    {
        // The stored keys and the roll papers outlive a single test. Left in place, a strip height
        // saved by one test would break another that starts from no stored values.
        DeleteRegKeyTree(0, QStringLiteral("PatchPanel"));
        DeleteRegKeyTree(0, QStringLiteral("TerminalBlock"));
        ThermalRollPapers().ResetToBuiltIn();
    }
    // A build of `splits` lines on a strip of stripMu, with or without titles.
    void build(int32_t stripMu, int splits, bool titles)
    {
        // The device designer is finished first because the strip designer is built on it. The 24
        // in the data lengths is 2 groups of 12 ports, one entry for the single build; with titles
        // that entry also carries 2 instead of 0.
        panel.BeginUpdate();
        panel.SetUserGroupsPerRow(2);
        panel.SetUserPortsPerGroup(12);
        panel.SetStripHeightMu(stripMu);
        panel.SetPortsAndTitles(titles ? ptPortsAndTitles : ptPorts);
        panel.EndUpdate();
        panel.SetDataLengths({{24, titles ? 2 : 0}});
        panel.AutoLayout();
        strips.BeginUpdate();
        strips.SetStripHeightMu(stripMu);
        strips.EndUpdate();
        strips.AutoLayout();
        // A fatal assertion is allowed here because build returns void. It stops before
        // BuildConfig(0) is used on an empty list.
        ASSERT_GT(strips.BuildConfigCount(), 0);
        // Set directly and after the layout, so the line count is the one the test asked for.
        strips.BuildConfig(0)->SetSplitCount(splits);
    }

    // The order matters: the designers keep pointers to the boxes, and strips also points to
    // panel. Members are destroyed in reverse, so whatever is pointed to goes last.
    TDesignBox panelBox, stripBox;
    TPatchPanelDesigner panel{&panelBox, false};
    TPanelLabelDesigner strips{&panel, &stripBox, 50000, false};
    TDataStreamCollection streams;
};

TEST_F(PanelViewState, SavedPaperValues)
{
    TPanelViewState view(&panel, &strips, unitMM);
    view.ReadSavedPaperInfo();
    ASSERT_TRUE(view.PaperSize()) << "no stored values: the 50 mm roll";
    EXPECT_EQ(view.PaperSize()->HeightMu(), 50000);
    EXPECT_EQ(view.PaperLayout(), nullptr) << "the default strip height matches no layout";
    EXPECT_EQ(view.SavedMaterialCode(), QStringLiteral("K4"));

    // 6500 is 6.5 mm and reads back as 6000, a height for which the 50 mm roll has a layout. The
    // stored text stays 6500, so the rounding lives in the view alone.
    WriteRegString(0, QStringLiteral("PatchPanel"), QStringLiteral("StripHeightMu"), QStringLiteral("6500"));
    view.ReadSavedPaperInfo();
    EXPECT_EQ(view.SavedStripHeightMu(), 6000) << "whole millimetres";
    ASSERT_TRUE(view.PaperLayout());
    EXPECT_EQ(view.PaperLayout()->stripHeightMu(), 6000);
    EXPECT_EQ(strips.StripHeightMu(), 6000) << "the layout is applied";
    EXPECT_EQ(ReadRegString(0, QStringLiteral("PatchPanel"), QStringLiteral("StripHeightMu")), QStringLiteral("6500"))
        << "reading writes nothing";
    // Zero is not taken as a height: the result is 4000. The same view reads again, so the 6000 it
    // held must be replaced too.
    WriteRegString(0, QStringLiteral("PatchPanel"), QStringLiteral("StripHeightMu"), QStringLiteral("0"));
    view.ReadSavedPaperInfo();
    EXPECT_EQ(view.SavedStripHeightMu(), 4000);
}

TEST_F(PanelViewState, AValueIsWrittenOnlyWhenItChanges)
{
    TPanelViewState view(&panel, &strips, unitMM);
    view.SetSavedPaperSizeMu(100000);
    view.SetSavedPanelType(pnlFibre);
    ASSERT_EQ(ReadRegString(0, QStringLiteral("PatchPanel"), QStringLiteral("PanelType")), QStringLiteral("pnlFibre"));
    // Changed behind its back: setting the value it holds writes nothing.
    WriteRegString(0, QStringLiteral("PatchPanel"), QStringLiteral("RollWidthMu"), QStringLiteral("75000"));
    // Taken after the outside change, so the file now says 75000 while the view still holds
    // 100000. A setter that compared with the registry instead of its own value would write here
    // and change the bytes.
    const QByteArray before = settingsFile();
    ASSERT_FALSE(before.isEmpty());
    view.SetSavedPaperSizeMu(100000);
    view.SetSavedPanelType(pnlFibre);
    EXPECT_EQ(settingsFile(), before);
    // 50000 differs from the held 100000, so it is written and replaces the 75000 put there from
    // outside.
    view.SetSavedPaperSizeMu(50000);
    EXPECT_NE(settingsFile(), before);
    EXPECT_EQ(ReadRegString(0, QStringLiteral("PatchPanel"), QStringLiteral("RollWidthMu")), QStringLiteral("50000"));

    // The terminal-block window's key.
    TPanelViewState tb(&panel, &strips, unitMM);
    // The key has to be chosen before the first setter, which writes under whichever key is
    // current. The empty PatchPanel value below shows that the height went to one key only.
    tb.SetSettingsRegKey(QStringLiteral("TerminalBlock"));
    tb.SetSavedStripHeightMu(9000);
    EXPECT_EQ(ReadRegString(0, QStringLiteral("TerminalBlock"), QStringLiteral("StripHeightMu")), QStringLiteral("9000"));
    EXPECT_TRUE(ReadRegString(0, QStringLiteral("PatchPanel"), QStringLiteral("StripHeightMu")).isEmpty());
}

TEST_F(PanelViewState, SavedDeviceValues)
{
    // The first three columns after the type are stored as text, the rest is what the designer
    // must end with. The type name matches in any case. In the third row the ports are read as 6
    // while "x2" and the empty text leave 4 groups and 1 row; in the last, the bad port count also
    // keeps the valid 3 and 2 from being used.
    const struct {
        const char *type, *ports, *groups, *rows;
        TPanelType wantType;
        int32_t wantPorts, wantGroups, wantRows;
    } cases[] = {
        {"pnlFibre", "8", "3", "2", pnlFibre, 8, 3, 2},
        {"PNLFIBRE", "8", "3", "2", pnlFibre, 8, 3, 2},
        {"nonsense", "6", "x2", "", pnlCopper, 6, 4, 1},   // counts that are no number keep the designer's
        {"pnlFibre", "six", "3", "2", pnlCopper, 4, 4, 1}, // no port count: the designer is left alone
    };
    for (const auto& c : cases) {
        // Each case starts from copper, 4 ports, 4 groups and 1 row, so a value left alone can be
        // told from one that was read, and nothing carries over from the case before.
        panel.SetPanelType(pnlCopper);
        panel.SetUserPortsPerGroup(4);
        panel.SetUserGroupsPerRow(4);
        panel.SetUserRowsPerPanel(1);
        const QString key = QStringLiteral("PatchPanel");
        WriteRegString(0, key, QStringLiteral("PanelType"), QLatin1String(c.type));
        WriteRegString(0, key, QStringLiteral("PanelPortCount"), QLatin1String(c.ports));
        WriteRegString(0, key, QStringLiteral("PanelGroupCount"), QLatin1String(c.groups));
        WriteRegString(0, key, QStringLiteral("PanelRowCount"), QLatin1String(c.rows));
        TPanelViewState view(&panel, &strips, unitMM);
        view.ReadSavedDeviceInfo();
        EXPECT_EQ(panel.PanelType(), c.wantType) << c.type;
        EXPECT_EQ(panel.UserPortsPerGroup(), c.wantPorts) << c.ports;
        EXPECT_EQ(panel.UserGroupsPerRow(), c.wantGroups) << c.groups;
        EXPECT_EQ(panel.UserRowsPerPanel(), c.wantRows) << c.rows;
    }
}

TEST_F(PanelViewState, TheStripHeightCheckInWords)
{
    fillStreams(streams, 24);
    TPanelViewState view(&panel, &strips, unitMM);
    // One line too many for 8 mm: a warning naming the line that goes.
    build(12000, 3, false);
    TStripHeightCheck check = view.CheckStripHeight(8000, &streams);
    EXPECT_TRUE(check.Errors.isEmpty());
    EXPECT_EQ(check.Warnings, (QStringList{"Changing strip height from 12mm to 8mm reduces the number of available "
                                           "lines and could result in loss of data in the following:",
                                           "Build 1, line 3"}));
    EXPECT_TRUE(check.WarningText().endsWith(QStringLiteral("Build 1, line 3\r\nDo you want to continue?")));
    ASSERT_EQ(check.Builds.size(), 1u);
    EXPECT_EQ(check.Builds[0].MaxSplitCount, 2);
    EXPECT_EQ(check.Builds[0].SplitDiff, -1);
    EXPECT_EQ(check.Builds[0].DataCount, 24);
    // Two lines too many.
    build(16000, 4, false);
    // 4 lines against room for 2 gives a range instead of a single line. Index 1 is the first
    // build's entry after the heading, and value() yields an empty string if it is absent, so a
    // failure shows as a mismatch.
    EXPECT_EQ(view.CheckStripHeight(8000, &streams).Warnings.value(1), QStringLiteral("Build 1, lines 3 - 4"));
    // Without data nothing is lost.
    EXPECT_TRUE(view.CheckStripHeight(8000, nullptr).Warnings.isEmpty());
    EXPECT_TRUE(view.ValidateStripHeight(8000, nullptr));
    // Titles on 6 mm of non-adhesive stock.
    build(12000, 1, true);
    // One line alone would not be reported as a title problem: the title row together with the
    // material is what makes this an error. Errors, unlike the warnings above, make
    // ValidateStripHeight refuse outright.
    check = view.CheckStripHeight(6000, &streams);
    EXPECT_EQ(check.Errors, QStringList{"Build 1: Title row on 6.00mm non-adhesive material is not supported"});
    EXPECT_FALSE(view.ValidateStripHeight(6000, &streams));
    // Too low for any line.
    build(12000, 1, false);
    EXPECT_EQ(view.CheckStripHeight(3000, &streams).Errors,
              QStringList{"Build 1: 3.00mm is an invalid setting. Check Title and Material setting"});
}

TEST_F(PanelViewState, ZoomSteps)
{
    // Zooming in takes 10 off the percentage and zooming out adds 10. At the top, 495 + 10 = 505
    // and 520 - 10 = 510 both end at 500. At the bottom 15 and 20 zoom in to 20, yet 25 still
    // gives 15, so the lower limit is not a plain clamp of the result.
    const struct {
        int32_t from, in, out;
    } steps[] = {{100, 90, 110}, {25, 15, 35}, {15, 20, 25}, {20, 20, 30}, {495, 485, 500}, {500, 490, 500},
                 {520, 500, 500}, {10, 20, 20}};
    for (const auto& s : steps) {
        EXPECT_EQ(TPanelViewState::ZoomInPercent(s.from), s.in) << s.from;
        EXPECT_EQ(TPanelViewState::ZoomOutPercent(s.from), s.out) << s.from;
    }
}

TEST_F(PanelViewState, BothWindowsComputeOneFavouritesPath)
{
    TPanelViewState patch(&panel, &strips, unitMM);
    // Made without designers, in other units and under another key: none of these may enter the
    // path.
    TPanelViewState terminal(nullptr, nullptr, unitInch);
    terminal.SetSettingsRegKey(QStringLiteral("TerminalBlock"));
    EXPECT_EQ(patch.FavouritesFileName(), terminal.FavouritesFileName());
    EXPECT_EQ(patch.FavouritesFileName(), GetUserDataFolder() + QStringLiteral("patchpanelfavourites.qzjs"));
}

TEST_F(PanelViewState, FineTuneTexts)
{
    TPanelViewState view(&panel, &strips, unitMM);
    // Micrometres: 120 shows as 0.12mm and -500 as -0.50mm. The height passed to the text calls
    // only goes into the caption.
    strips.SetAdjStripHeightMu(120);
    strips.SetLeftOffsetMu(-500);
    EXPECT_EQ(view.StripAdjustTexts(9000), (QStringList{"Fine Tune for 9.00mm strip", "0.12mm"}));
    EXPECT_EQ(view.LeftOffsetTexts(9000), (QStringList{"Margin adjustment for 9.00mm strip", "-0.50mm"}));
    view.SetMeasurementUnits(unitInch);
    // 25400 micrometres are exactly one inch, while 120 / 25400 is about 0.005 and shows as
    // 0.00in.
    EXPECT_EQ(view.StripAdjustTexts(25400), (QStringList{"Fine Tune for 1.00in strip", "0.00in"}));
    // The view was never given this box, so the change of units has to reach it through the strip
    // designer.
    EXPECT_EQ(stripBox.RulerOptions().MeasurementSystem(), TDesignMeasurementSystem::dbImperial);
}

TEST_F(PanelViewState, SavingAndApplyingTheWindowsChoices)
{
    build(12000, 2, false);
    const TQzPaperLayout* l = ThermalRollPapers().FindByHeightMu(50000)->FindLayoutByHeightMu(12000);
    ASSERT_TRUE(l);
    strips.ReadPaperSettings(*l);
    strips.SetMaterial(matAdhesive);
    TPanelViewState view(&panel, &strips, unitMM);
    // Gathers from both designers: height, material and roll from the strips, and the counts from
    // the device, where build set 12 ports and 2 groups.
    view.UpdateSavedRegistryValues();
    const QString key = QStringLiteral("PatchPanel");
    const auto stored = [&](const char* name) { return ReadRegString(0, key, QLatin1String(name)); };
    EXPECT_EQ(stored("StripHeightMu"), QStringLiteral("12000"));
    EXPECT_EQ(stored("MaterialCode"), QStringLiteral("G3"));
    EXPECT_EQ(stored("RollWidthMu"), QStringLiteral("50000"));
    EXPECT_TRUE(stored("PanelType").isEmpty()) << "the type it holds from the start is not written";
    EXPECT_EQ(stored("PanelPortCount"), QStringLiteral("12"));
    EXPECT_EQ(stored("PanelGroupCount"), QStringLiteral("2"));
    EXPECT_EQ(stored("PanelRowCount"), QStringLiteral("1"));

    // Read back by a window that opens: the material goes to both designers.
    strips.SetMaterial(matNonAdhesive);
    // Both are moved away from the saved material, so finding matAdhesive again can only come from
    // the stored code.
    panel.SetMaterial(matNonAdhesive);
    TPanelViewState reopened(&panel, &strips, unitMM);
    reopened.ReadSavedPaperInfo();
    reopened.SetMaterialFromSaved();
    EXPECT_EQ(strips.Material(), matAdhesive);
    EXPECT_EQ(panel.Material(), matAdhesive);
    EXPECT_FALSE(strips.AutoStripCount());
    ASSERT_TRUE(reopened.PaperLayout());
    EXPECT_EQ(reopened.PaperLayout()->stripHeightMu(), 12000);

    // Splits on both designers' active builds; the job's template texts.
    reopened.UpdateSplitCount(3);
    EXPECT_EQ(panel.ActiveBuildConfig()->SplitCount(), 3);
    EXPECT_EQ(strips.ActiveBuildConfig()->SplitCount(), 3);
    TTemplateSet templates(nullptr);
    reopened.UpdateJobInfo(templates);
    EXPECT_EQ(templates.FAPP, panel.GetDescription());
    EXPECT_EQ(templates.FQzPartNum, strips.PartNumber());
    EXPECT_EQ(templates.FTYP, strips.GetDescription(TDesignMeasurementSystem::dbMetric));

    // A roll width chosen: the layout of the designer's strip height on it.
    TPanelViewState other(&panel, &strips, unitMM);
    // Choosing a roll must also replace the layout, since a layout belongs to one roll. The strip
    // designer's own roll height is checked only after UpdateLabellerHeight, which passes the
    // choice on and saves it.
    other.SetPaperSize(ThermalRollPapers().FindByHeightMu(100000));
    ASSERT_TRUE(other.PaperLayout());
    EXPECT_EQ(other.PaperLayout()->PaperSize(), other.PaperSize());
    EXPECT_EQ(other.PaperLayout(),
              other.PaperSize()->Layouts().FindClosestMu(strips.StripHeightMu()));
    other.UpdateLabellerHeight();
    EXPECT_EQ(strips.RollHeightMu(), 100000);
    EXPECT_EQ(other.SavedPaperSizeMu(), 100000);
}

TEST_F(PanelViewState, TheLabelPositionRelaysTheStrips)
{
    build(12000, 1, false);
    TPanelViewState view(&panel, &strips, unitMM);
    int layouts = 0;
    // Hooked up after build, so the layouts made there are not counted. The test asks for at least
    // one, as the exact number is not part of the promise.
    strips.AfterLayout = [&](TBaseDesigner*) { ++layouts; };
    view.UpdateLabelPosition(lpBelow);
    EXPECT_EQ(panel.LabelPosition(), lpBelow);
    EXPECT_GE(layouts, 1) << "no change handler on the device designer: the strips follow at once";
}

} // namespace

namespace {

// A strip layout whose layout fails (here the window's data lengths, which
// once did not match the designer's builds) reaches the caller as an
// exception, with both layout brackets closed: closing them used to throw
// out of a destructor, which ends the program.
TEST_F(PanelViewState, AFailingLayoutOfAStripChoiceReachesTheCaller)
{
    build(9000, 1, false);
    TPanelViewState state(&panel, &strips, unitMM);
    TQzPaperSize* roll = ThermalRollPapers().FindByHeightMu(50000);
    ASSERT_NE(roll, nullptr);
    state.SetPaperSize(roll);
    state.SetPaperLayout(roll->Layouts().FindClosestMu(12000));
    // Thrown from the device designer's layout, so the exception has to pass through the brackets
    // of both designers.
    panel.BeforeLayout = [](TBaseDesigner*) { throw plat::Exception(QStringLiteral("no layout")); };
    EXPECT_THROW(state.ApplyPaperLayout(), plat::Exception);
    EXPECT_EQ(panel.LayoutUpdateCount(), 0);
    EXPECT_EQ(strips.LayoutUpdateCount(), 0);
    panel.BeforeLayout = nullptr;
    // The same view is used again: a failed attempt must leave it and the designers able to lay
    // out once the cause is gone.
    EXPECT_NO_THROW(state.ApplyPaperLayout());
}

} // namespace
