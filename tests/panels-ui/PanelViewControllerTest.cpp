// The view controller of the panel windows: the strip-height questions and
// what a refusal leaves, the list fillers' choices, the zoom on a design box.
#include "designer/ui/DesignBoxWidget.h"
#include "designitems/ui/dlgDesignBoxScale1.h"
#include "tests/support/ModalSupport.h"
#include "document/DataStreams.h"
#include "foundation/regutils.h"
#include "panels/PanelViewController.h"
#include "tests/panels-ui/PanelsUiTestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

namespace {

// Builds the smallest data tree the view controller accepts here: one build, one list and one
// split holding `lines` entries. The texts run from P1, so with 24 lines the last entry is P24.
void fillStreams(TDataStreamCollection& streams, int lines)
{
    streams.SetBuildCount(1);
    streams.Build(0)->SetListCount(1);
    TListDataStream* list = streams.Build(0)->List(0);
    list->SetSplits(1, {}, true);
    auto source = std::make_unique<TSourceList>();
    for (int i = 0; i < lines; ++i)
        source->Add(QStringLiteral("P%1").arg(i + 1));
    // The split takes over the source list, so `source` is empty after this call and the entries
    // must already have been added.
    list->Split(0)->AddList(-1, std::move(source));
}

// The members depend on their order: `view` is built with pointers to the panel and strips inside
// `d`, so `d` has to be constructed before it and destroyed after it.
class PanelViewControllerTest : public PanelsTest {
protected:
    void SetUp() override
    {
        // The strip height is written to the registry and read back by settings(). Clearing the
        // tree first keeps a height stored by an earlier test from becoming the starting point of
        // the next one. The roll papers are shared state too, hence the reset that follows.
        DeleteRegKeyTree(0, QStringLiteral("PatchPanel"));
        ThermalRollPapers().ResetToBuiltIn();
        fillStreams(streams, 24);
    }
    // Everything a refused strip height must leave as it was.
    QStringList settings() const
    {
        // Eight values are turned into strings so that one comparison covers them all and a
        // failure prints them side by side. The paper layout is taken by address, so a switch to a
        // different layout object shows up even where its height is equal.
        const TDesignerBuildConfig* c = d.strips.BuildConfig(0);
        return {QString::number(d.strips.StripHeightMu()), QString::number(d.panel.StripHeightMu()),
                QString::number(d.strips.StripCount()), QString::number(c->SplitCount()),
                QString::number(quintptr(view.PaperLayout())), QString::number(view.SavedStripHeightMu()),
                ReadRegString(0, QStringLiteral("PatchPanel"), QStringLiteral("StripHeightMu")),
                QString::number(d.strips.Items()->Count())};
    }

    qvtest::TDesignPair d;
    TDataStreamCollection streams;
    TPanelViewController view{&d.panel, &d.strips, unitMM};
};

TEST_F(PanelViewControllerTest, StripHeightQuestions)
{
    const struct {
        const char* what;
        int32_t from;
        int splits;
        bool titles;
        int32_t to;
        int answer;
        bool applied;
        // Three meanings: a text must match the one dialog recorded, an empty string means that no
        // dialog may appear, and a null pointer leaves the dialogs unchecked for that row.
        const char* shown; // the dialog's prompt
        // True for a Yes/No question, false for a message that can just be acknowledged. An error
        // is of the second kind: the answer there is mrOk, and the height is still refused.
        bool question;
    } cases[] = {
        {"a line lost, No", 12000, 3, false, 8000, plat::mrCancel, false,
         "Changing strip height from 12mm to 8mm reduces the number of available lines and could result in loss of "
         "data in the following: Build 1, line 3 Do you want to continue?",
         true},
        {"a line lost, Yes", 12000, 3, false, 8000, plat::mrOk, true, nullptr, true},
        {"titles on 6 mm", 12000, 1, true, 6000, plat::mrOk, false,
         "Build 1: Title row on 6.00mm non-adhesive material is not supported", false},
        // The error and a loss of data: only the error is told, nothing is asked.
        {"errors suppress warnings", 12000, 3, true, 6000, plat::mrOk, false,
         "Build 1: Title row on 6.00mm non-adhesive material is not supported", false},
        {"nothing lost", 8000, 1, false, 12000, plat::mrCancel, true, "", false},
    };
    for (const auto& c : cases) {
        // One row of two groups of 12 ports gives 24 ports, matching the 24 entries in `streams`.
        // With fewer entries than ports, the loss of a line might not touch any data.
        d.Design(1, 2, 12, c.from, c.titles, 24, c.splits);
        // The controller keeps its own paper size and layout apart from the designers, so both are
        // brought to the starting height here. The size must come first, because the layout is
        // looked up in it.
        view.SetPaperSize(ThermalRollPapers().FindByHeightMu(50000));
        view.SetPaperLayout(view.PaperSize()->FindLayoutByHeightMu(c.from));
        d.strips.BuildConfig(0)->SetSplitCount(c.splits);
        // The snapshot is taken after the last piece of setup and before the call under test;
        // taken earlier, it would report the setup itself as a change.
        const QStringList before = settings();
        // The recorder answers dialogs for as long as it lives and removes its hook when the loop
        // body ends, so no answer is carried into the next row. In the row that loses nothing the
        // prepared answer is a No: a question asked there by mistake would refuse the change and
        // fail the row.
        qvtest::TDialogRecorder dialogs;
        dialogs.answers = {c.answer};
        EXPECT_EQ(view.SetLabelHeight(&streams, nullptr, c.to), c.applied) << c.what;
        if (c.shown) {
            if (*c.shown) {
                // This must stop the test on failure, because the lines below read the first
                // recorded dialog.
                ASSERT_EQ(dialogs.seen.size(), 1u) << c.what;
                EXPECT_EQ(dialogs.seen[0].prompt, QString::fromUtf8(c.shown)) << c.what;
                EXPECT_EQ(dialogs.seen[0].header, PanelConfigurationHeader);
                EXPECT_EQ(dialogs.seen[0].question, c.question) << c.what;
            } else {
                EXPECT_TRUE(dialogs.seen.empty()) << c.what;
            }
        }
        // A refusal has to leave both designers, the view's layout and the registry untouched. An
        // accepted height must reach all four, or the next start would bring back a different
        // height from the one on screen.
        if (!c.applied) {
            EXPECT_EQ(settings(), before) << c.what << ": every setting as it was";
        } else {
            EXPECT_EQ(d.strips.StripHeightMu(), c.to) << c.what;
            EXPECT_EQ(d.panel.StripHeightMu(), c.to) << c.what;
            EXPECT_EQ(view.PaperLayout()->stripHeightMu(), c.to);
            EXPECT_EQ(ReadRegString(0, QStringLiteral("PatchPanel"), QStringLiteral("StripHeightMu")),
                      QString::number(c.to));
        }
    }
    // A height for which the 50 mm roll has no layout is a caller's error and raises an exception;
    // a return of false is kept for a change that was refused.
    EXPECT_THROW(view.SetLabelHeight(&streams, nullptr, 0), plat::Exception);
    EXPECT_THROW(view.SetLabelHeight(&streams, nullptr, 7777), plat::Exception);
}

TEST_F(PanelViewControllerTest, StripHeightListFollowsTheLayout)
{
    d.Design(1, 2, 12, 12000, false, 24);
    view.SetPaperSize(ThermalRollPapers().FindByHeightMu(50000));
    view.SetPaperLayout(view.PaperSize()->FindLayoutByHeightMu(12000));
    QComboBox strips;
    int initSplits = 0;
    // The comparison adds 1 when the callback receives the current layout and 0 otherwise. The
    // later check for 1 therefore proves one call with the right layout, while a call with a
    // different layout would leave the count at 0.
    view.OnInitSplitControls = [&](TQzPaperLayout* l) { initSplits += l == view.PaperLayout(); };
    view.UpdateStripHeights(&strips);
    EXPECT_EQ(view.StripHeightCombo(), &strips);
    ASSERT_GT(strips.count(), 1);
    // Each entry carries its layout as an untyped pointer in the item data, so the selection can
    // be checked by identity as well as by its text.
    EXPECT_EQ(strips.itemData(strips.currentIndex()).value<void*>(), view.PaperLayout());
    EXPECT_EQ(strips.currentText(), QStringLiteral("12mm"));
    EXPECT_EQ(initSplits, 1);
    qvtest::TDialogRecorder dialogs;
    // No combo box is passed here. The controller still has the one given to UpdateStripHeights
    // and moves its selection from 12mm to 9mm. With a single line nothing is lost, so the
    // recorder needs no prepared answers.
    ASSERT_TRUE(view.SetLabelHeight(&streams, nullptr, 9000));
    EXPECT_EQ(strips.currentText(), QStringLiteral("9mm")) << "the remembered list follows";

    // Without a roll width the list is empty and asks for a choice.
    TPanelViewController none(&d.panel, &d.strips, unitMM);
    QComboBox empty;
    none.UpdateStripHeights(&empty);
    EXPECT_EQ(empty.count(), 0);
    EXPECT_EQ(empty.placeholderText(), QStringLiteral("Please select..."));
}

TEST_F(PanelViewControllerTest, ListChoices)
{
    d.Design(1, 6, 8, 12000, false, 24);
    QComboBox box;
    // Six groups of 12 ports would need 72 ports where 48 fit. 48 / 12 = 4, so the list ends at 4
    // and the filler also lowers the panel's own setting from 6 to 4: filling this list can change
    // the model.
    d.panel.SetUserPortsPerGroup(12);
    d.panel.SetUserGroupsPerRow(6);
    view.InitGroupsPerRowControl(&box);
    EXPECT_EQ(box.count(), 4);
    EXPECT_EQ(box.itemText(0), QStringLiteral("1"));
    EXPECT_EQ(box.itemText(3), QStringLiteral("4"));
    EXPECT_EQ(d.panel.UserGroupsPerRow(), 4) << "6 groups of 12 do not fit 48";
    EXPECT_EQ(box.currentText(), QStringLiteral("4"));

    // The same box is filled again and again on purpose. An exact count after a list of another
    // length shows that the old entries were cleared first.
    view.InitPortsPerGroupControl(&box);
    EXPECT_EQ(box.count(), 29);
    EXPECT_EQ(box.currentText(), QStringLiteral("12"));
    view.InitRowCountControl(&box);
    EXPECT_EQ(box.count(), 12);
    EXPECT_EQ(box.currentText(), QStringLiteral("1"));

    d.strips.SetStripCount(8);
    d.strips.SetOffsetStripCount(5);
    // The designer has to have accepted the offset of 5, otherwise finding 0 later would prove
    // nothing about the reset.
    ASSERT_EQ(d.strips.OffsetStripCount(), 5);
    int layouts = 0;
    d.strips.AfterLayout = [&](TBaseDesigner*) { ++layouts; };
    // Three lines give the offsets 0 to 2, listed from "1". The current offset of 5 lies outside,
    // so it falls back to 0, shown as "1", and the strips need a new layout. The offset of 2 set
    // afterwards is in range and stays selected at index 2.
    view.InitSkipLinesControls(&box, 3);
    EXPECT_EQ(box.count(), 3);
    EXPECT_EQ(box.currentText(), QStringLiteral("1"));
    EXPECT_EQ(d.strips.OffsetStripCount(), 0);
    EXPECT_GE(layouts, 1) << "the strips are laid out again";
    d.strips.SetOffsetStripCount(2);
    view.InitSkipLinesControls(&box, 3);
    EXPECT_EQ(box.currentIndex(), 2);

    // The titles list is optional: a window without one passes null.
    view.InitPortsAndTitles(&box, nullptr);
    EXPECT_EQ(box.currentText(), QStringLiteral("Ports Only"));
    view.InitLabelPosControl(&box, false);
    EXPECT_EQ(box.itemText(0), QStringLiteral("Above Poles"));
    view.InitOffsetCombo(&box);
    EXPECT_EQ(box.itemText(3), QStringLiteral("Next panel"));
    TPanelViewController::InitBuildNav(&box, 2, 3);
    EXPECT_EQ(box.currentText(), QStringLiteral("2"));
    // No paper size was given to the view in this test, so the selection has to come from the
    // fallback.
    view.InitRollHeightCombo(&box);
    EXPECT_EQ(box.count(), ThermalRollPapers().Count());
    EXPECT_EQ(box.currentText(), ThermalRollPapers().FindByHeightMu(50000)->GetDescription(unitMM))
        << "no current roll: the saved one";
}

TEST_F(PanelViewControllerTest, MoreChoicesAndWhatTheTitlesEnable)
{
    d.Design(1, 2, 12, 12000, true, 24);
    d.strips.SetMaterial(matAdhesive);
    QComboBox box, titles, splits;
    QCheckBox toggle;
    view.InitMaterialCombo(&box);
    EXPECT_EQ(box.currentText(), QStringLiteral("matAdhesive"));
    view.initMeasurementCombo(&box, &toggle);
    EXPECT_EQ(box.currentText(), QStringLiteral("Millimetres"));
    EXPECT_TRUE(toggle.isChecked()) << "on for millimetres";
    view.InitPanelTypeControl(&box);
    EXPECT_EQ(box.count(), 2);
    EXPECT_EQ(box.currentText(), QStringLiteral("pnlCopper"));
    view.InitDataOrderControl(&box);
    EXPECT_EQ(box.currentText(), QStringLiteral("across ports then down rows"));
    TPanelViewController::InitAlignmentStringControl(&box);
    EXPECT_EQ(box.currentText(), QStringLiteral("Centre"));
    TPanelViewController::InitAlignmentControlEnum(&box, TAlignment::taRightJustify);
    EXPECT_EQ(box.currentText(), QStringLiteral("taRightJustify"));
    TPanelViewController::InitLayoutControlEnum(&box, TTextLayout::tlBottom);
    EXPECT_EQ(box.currentText(), QStringLiteral("tlBottom"));
    // No current font is handed in, so the size list is filled with nothing selected. `titles`
    // serves as the font name list here and is refilled with title choices below.
    TPanelViewController::InitFontControls(&titles, &box);
    EXPECT_EQ(box.count(), 20);
    EXPECT_EQ(box.itemText(19), QStringLiteral("72"));
    EXPECT_EQ(box.currentIndex(), -1);
    EXPECT_GT(titles.count(), 0);

    view.InitPortsAndTitles(&box, &titles);
    EXPECT_EQ(box.currentText(), QStringLiteral("Ports and Titles"));
    EXPECT_EQ(titles.currentText(), QStringLiteral("Per Group"));
    QAction portLines, groupLines, groupMarks;
    view.AfterChangePortsAndTitles(&titles, &splits, &portLines, &groupLines, &groupMarks);
    EXPECT_TRUE(titles.isEnabled());
    EXPECT_FALSE(splits.isEnabled()) << "ports and titles: no split-count choice";
    EXPECT_TRUE(portLines.isEnabled());
    EXPECT_TRUE(groupLines.isEnabled());
    // Just the panel changes between the two calls, not the combo boxes, so the enabled states
    // must follow the panel's setting and not what the lists display.
    d.panel.SetPortsAndTitles(ptPorts);
    view.AfterChangePortsAndTitles(&titles, &splits, &portLines, &groupLines, &groupMarks);
    EXPECT_FALSE(titles.isEnabled()) << "ports only: no title choice";
    EXPECT_TRUE(splits.isEnabled());
}

TEST_F(PanelViewControllerTest, ZoomOnADesignBox)
{
    TDesignBoxWidget box;
    TPanelViewController::InitDesignBoxes({&box});
    EXPECT_EQ(box.ScalePercent(), 100);
    EXPECT_FALSE(box.MouseInteraction().DragSelect);
    EXPECT_EQ(box.toolTip(), QStringLiteral("Click on the label items in the diagram to interact with them"));
    const struct {
        int from;
        bool in;
        int to;
    } steps[] = {{100, true, 90}, {25, true, 15}, {15, true, 20}, {495, false, 500}, {500, false, 500}};
    for (const auto& s : steps) {
        box.SetScalePercent(s.from);
        s.in ? TPanelViewController::ZoomIn(box) : TPanelViewController::ZoomOut(box);
        EXPECT_EQ(box.ScalePercent(), s.to) << s.from;
    }
}

TEST_F(PanelViewControllerTest, TheTypedZoom)
{
    TDesignBoxWidget box;
    box.SetScalePercent(150);
    // The handler must be registered before the dialog is launched, because the launch does not
    // return until the dialog is closed. It picks 200 before pressing Cancel, so an unchanged 150
    // shows that the choice was dropped.
    qvtest::WhenModal<TfrmDesignBoxScale>([](TfrmDesignBoxScale& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Scale"));
        EXPECT_TRUE(w.PercentChoice(150)->isChecked());
        QTest::mouseClick(w.PercentChoice(200), Qt::LeftButton);
        QTest::mouseClick(w.btnCancel, Qt::LeftButton);
    });
    TPanelViewController::LaunchScaleDlg(&box, box);
    EXPECT_EQ(box.ScalePercent(), 150) << "Cancel leaves it";
    qvtest::WhenModal<TfrmDesignBoxScale>([](TfrmDesignBoxScale& w) {
        QTest::mouseClick(w.PercentChoice(200), Qt::LeftButton);
        QTest::mouseClick(w.btnOK, Qt::LeftButton);
    });
    TPanelViewController::LaunchScaleDlg(&box, box);
    EXPECT_EQ(box.ScalePercent(), 200);
}

TEST_F(PanelViewControllerTest, FineTuneControls)
{
    d.Design(1, 2, 12, 9000, false, 24);
    d.strips.SetAdjStripHeightMu(-120);
    QSlider track;
    QLabel header, amount;
    track.show();
    // The slider counts in steps of 10 micrometres: -120 becomes -12, and its range of -25 to 25
    // stands for a quarter of a millimetre either way. The text beside it is converted back to
    // -0.12mm.
    view.InitFineTuneControl(-120, 9000, &track, &header, &amount);
    EXPECT_EQ(track.minimum(), -25);
    EXPECT_EQ(track.maximum(), 25);
    EXPECT_EQ(track.value(), -12);
    EXPECT_EQ(header.text(), QStringLiteral("Fine Tune for 9.00mm strip"));
    EXPECT_EQ(amount.text(), QStringLiteral("-0.12mm"));
    // The same slider now counts single micrometres up to 5000. Qt holds a slider's value within
    // its range, so 700 would be cut to the old maximum of 25 if the value were set before the new
    // range.
    view.InitLeftOffsetControl(5000, 700, 9000, &track, &header, &amount);
    EXPECT_EQ(track.maximum(), 5000);
    EXPECT_EQ(track.value(), 700);
}

TEST_F(PanelViewControllerTest, SelectsTheSplitThroughTheEditorsInterface)
{
    d.Design(1, 2, 4, 12000, false, 8);
    // The new split count does not produce the items by itself here; both designers are laid out
    // again so that there are items of a second split to select.
    view.UpdateSplitCount(2);
    d.panel.AutoLayout();
    d.strips.AutoLayout();
    IPanelViewController& asked = view;
    asked.SelectSplitItems(1, 0, 1);
    EXPECT_GT(d.panelBox.SelCount(), 0);
    EXPECT_GT(d.stripBox.SelCount(), 0);
    const TDesignBoxItemArray chosen = d.stripBox.getSelectedItemsArray();
    asked.SelectSplitItems(1, 0, -1);
    EXPECT_EQ(d.stripBox.getSelectedItemsArray(), chosen) << "no split: nothing changes";
    view.SetSelectMatchingSplitItems(false);
    // Split 0 differs from the split 1 selected earlier, so an unchanged selection shows that the
    // switch was obeyed and not that the same items were chosen again.
    asked.SelectSplitItems(1, 0, 0);
    EXPECT_EQ(d.stripBox.getSelectedItemsArray(), chosen) << "switched off";
    QAction debug, plain;
    // The category is a dynamic property read when the list is initialised, so it has to be set
    // beforehand. An action without the property stays visible.
    debug.setProperty("category", QStringLiteral("Debug"));
    TPanelViewController::InitActionList({&debug, &plain});
    EXPECT_FALSE(debug.isVisible());
    EXPECT_TRUE(plain.isVisible());
}

} // namespace
