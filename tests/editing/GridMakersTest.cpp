// The template grid makers and the label size dialog on real jobs: the grid
// arithmetic and its limits, the edits' checks, what OK adds to the job (and
// that it survives save and reload), and what Cancel leaves.
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/PrePrint.h"
#include "document/TmpSet.h"
#include "editing/MakeLab.h"
#include "editing/MakeTemp.h"
#include "editing/NewLabSize.h"
#include "editing/PrnOpts.h"
#include "tests/editing/EditingTestSupport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>

using namespace edtest;

namespace {

// Runs the grid dialogs against a real current job, with the editing hooks installed and
// millimetres as the unit. The dialogs' edits therefore take millimetres while the job model holds
// micrometres: "10" typed in an edit becomes 10000 in a brick.
class GridMakers : public EditingTest {
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        InstallEditingDocumentHooks();
        // Code 2 is millimetres. The typed texts and the expected ones below, such as "62" for
        // 62000, hold only under this unit.
        UnitsCode() = 2;
    }
    // Enters text as a user would: the old text is selected so that the keys replace it, and Tab
    // then moves the focus on, so the dialog sees the edit being left.
    static void type(QLineEdit* e, const QString& text)
    {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Tab);
    }
    // Gives a job with a 210 x 297 mm page and no templates yet, so bricks counted afterwards come
    // from the test itself.
    static TJobSet* blankJob()
    {
        auto* job = new TJobSet(nullptr);
        job->MakeNewTemplate(210000, 297000);
        return job;
    }
};

// Feeds BuildGridParams one parameter set per case and compares the problem text it returns. The
// function also writes the derived sizes back into the parameters, and it does so for some refused
// grids too: 101 across still leaves a width of 210000 / 101 = 2079.
TEST_F(GridMakers, GridArithmeticAndLimits)
{
    struct Case {
        const char* name;
        bool byPitch;
        int32_t left, top, right, bottom, width, height, hgap, vgap, hpitch, vpitch, across, down, min;
        QString problem;
        // Zero here means "not checked", not "expected to be zero". The vertical pitch, right
        // margin and horizontal gap are compared only when expHPitch is set.
        int32_t expWidth, expHeight, expHPitch, expVPitch, expRight, expHGap;
    };
    // Gap mode divides what margins and gaps leave: (210000 - 20000 - 2 * 2000) / 3 = 62000 wide,
    // (297000 - 20000 - 3 * 2000) / 4 = 67750 high. Pitch mode works out the far margin instead:
    // 210000 - 5000 - (2 * 55000 + 50000) = 45000. In the margin cases the label size comes out as
    // 0, so the hugely negative minimum keeps the size check from reporting first.
    const Case cases[] = {
        {"gap mode", false, 10000, 10000, 10000, 10000, 0, 0, 2000, 2000, 0, 0, 3, 4, 1000, "", 62000, 67750, 64000, 69750, 10000, 2000},
        {"pitch mode", true, 5000, 0, 0, 0, 50000, 50000, 0, 0, 55000, 55000, 3, 1, 1000, "", 50000, 50000, 55000, 55000, 45000, 5000},
        {"101 across", false, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 101, 1, 1000, "too many labels", 2079, 0, 0, 0, 0, 0},
        {"0 across", false, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1000, "zero labels", 0, 0, 0, 0, 0, 0},
        {"0.9 mm", false, 0, 0, 207300, 0, 0, 0, 0, 0, 0, 0, 3, 1, 1000, "labels too small", 900, 0, 0, 0, 0, 0},
        {"0.09 mm with a line", false, 0, 0, 209730, 0, 0, 0, 0, 0, 0, 0, 3, 1, 100, "labels too small", 90, 0, 0, 0, 0, 0},
        {"0.9 mm with a line", false, 0, 0, 207300, 0, 0, 0, 0, 0, 0, 0, 3, 1, 100, "", 900, 0, 0, 0, 0, 0},
        {"negative gap", true, 0, 0, 0, 0, 50000, 50000, 0, 0, 40000, 50000, 2, 1, 1000, "negative gap between labels", 0, 0, 0, 0, 0, 0},
        {"pitch past the page", true, 0, 0, 0, 0, 50000, 50000, 0, 0, 60000, 50000, 4, 1, 1000, "negative margin", 0, 0, 0, 0, 0, 0},
        {"left margin past the page", false, 210000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, -1000000, "left/right margins incorrect", 0, 0, 0, 0, 0, 0},
        {"top margin past the page", false, 0, 297000, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, -1000000, "top/bottom margins incorrect", 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from fresh parameters, because BuildGridParams changes the ones it is
        // given.
        TTemplateListParams p;
        p.FByPitch = c.byPitch;
        p.LeftMargin = c.left;
        p.TopMargin = c.top;
        p.RightMargin = c.right;
        p.BottomMargin = c.bottom;
        p.LabelWidth = c.width;
        p.LabelHeight = c.height;
        p.HGap = c.hgap;
        p.VGap = c.vgap;
        p.HPitch = c.hpitch;
        p.VPitch = c.vpitch;
        p.LabelsAcross = c.across;
        p.LabelsDown = c.down;
        EXPECT_EQ(BuildGridParams(p, 210000, 297000, c.min), c.problem);
        if (c.expWidth) {
            EXPECT_EQ(p.LabelWidth, c.expWidth);
        }
        if (c.expHeight) {
            EXPECT_EQ(p.LabelHeight, c.expHeight);
        }
        if (c.expHPitch) {
            EXPECT_EQ(p.HPitch, c.expHPitch);
            EXPECT_EQ(p.VPitch, c.expVPitch);
            EXPECT_EQ(p.RightMargin, c.expRight);
            EXPECT_EQ(p.HGap, c.expHGap);
        }
    }
}

TEST_F(GridMakers, CutTemplateEditorAddsItsGridToTheJob)
{
    SetCurrentJob(blankJob());
    TformMakeCT dlg;
    // The handler has to be registered before ShowModal, which returns only once the handler's
    // click has closed the dialog.
    WhenModal<TformMakeCT>([&](TformMakeCT& d) {
        type(d.EditLEFTMARGIN, "10");
        type(d.EditTOPMARGIN, "10");
        type(d.EditRIGHTMARGIN, "10");
        type(d.EditBOTTOMMARGIN, "10");
        type(d.EditHGAP, "2");
        type(d.EditVGAP, "2");
        type(d.EditLabelsAcross, "3");
        type(d.EditLabelsDown, "4");
        EXPECT_EQ(d.Problem(), QString());
        EXPECT_TRUE(d.btnOk->isEnabled());
        EXPECT_EQ(d.EditLABELWIDTH->text(), QStringLiteral("62")) << "derived values show in the other mode's edits";
        // A bad text is reported and keeps OK on the last good grid.
        type(d.EditLabelsDown, "x");
        EXPECT_EQ(d.StatusBar->currentMessage(), QStringLiteral("x is not a valid Value."));
        EXPECT_FALSE(d.SelectMode(1)) << "the tab stays while an edit is wrong";
        // The good value is typed again before OK, since the rejected "x" would otherwise still
        // stand in the edit.
        type(d.EditLabelsDown, "4");
        SaveShot(d, QStringLiteral("editing-cut-template-editor.png"));
        QTest::mouseClick(d.btnOk, Qt::LeftButton);
    });
    ASSERT_EQ(dlg.ShowModal(), plat::mrOk);
    TCutTemplateList* cts = CurrentJob()->TemplateSet->GetCutTemplateList();
    ASSERT_EQ(cts->Count(), 12);
    // Bricks run row by row. With three across, index 5 is the last column of the second row: left
    // 10000 + 2 * 64000 = 138000, top 10000 + 69750 = 79750.
    EXPECT_EQ(cts->GetBrick(5)->muLeft(), 10000 + 2 * 64000);
    EXPECT_EQ(cts->GetBrick(5)->muTop(), 10000 + 69750);
    EXPECT_EQ(cts->GetBrick(5)->GetmuWidth(), 62000);

    const QString file = WriteJob(*CurrentJob(), path(QStringLiteral("grid.qzj")));
    TJobSet loaded(nullptr);
    ASSERT_TRUE(loaded.LoadFromFile(file, false));
    ASSERT_EQ(loaded.TemplateSet->GetCutTemplateList()->Count(), 12);
    // The last brick ends at 10000 + 209250 + 67750 = 287000, exactly the 10 mm bottom margin
    // above the page end of 297000. A rounding error in the saved pitch or height would show here.
    EXPECT_EQ(loaded.TemplateSet->GetCutTemplateList()->GetBrick(11)->GetmuBottom(), 10000 + 3 * 69750 + 67750);

    // The editor opens on the grid it finds, and Cancel adds nothing.
    TformMakeCT again;
    WhenModal<TformMakeCT>([&](TformMakeCT& d) {
        EXPECT_EQ(d.EditLEFTMARGIN->text(), QStringLiteral("10"));
        QTest::mouseClick(d.btnCancel, Qt::LeftButton);
    });
    EXPECT_EQ(again.ShowModal(), plat::mrCancel);
    EXPECT_EQ(cts->Count(), 12);
}

TEST_F(GridMakers, UserTemplateEditorLinesMakeAPrePrintDefinition)
{
    SetCurrentJob(MakeLabelJob());
    TJobSet* job = CurrentJob();
    TCutTemplateList* cts = job->TemplateSet->GetCutTemplateList();
    TFormMakeUT dlg;
    // The selection is handed over before the dialog is shown; the editor takes its starting size
    // from it and works on these bricks.
    dlg.SelectedCutTemplates = {cts->GetBrick(0), cts->GetBrick(1)};
    WhenModal<TFormMakeUT>([&](TFormMakeUT& d) {
        EXPECT_EQ(d.EditLABELWIDTH->text(), QStringLiteral("50")) << "one label filling the cut template";
        d.cbxOutline->click();
        type(d.EditLEFTMARGIN, "5");
        type(d.EditRIGHTMARGIN, "5");
        EXPECT_TRUE(d.btnOk->isEnabled()) << d.Problem().toStdString();
        SaveShot(d, QStringLiteral("editing-user-template-editor.png"));
        QTest::mouseClick(d.btnOk, Qt::LeftButton);
    });
    ASSERT_EQ(dlg.ShowModal(), plat::mrOk);
    // Both selected cut templates must carry a definition, not just the first one.
    for (int i = 0; i < 2; ++i) {
        auto* ct = dynamic_cast<TTemplateBrick*>(cts->GetBrick(i));
        ASSERT_NE(ct, nullptr);
        TLabelDefinition* def = ct->LabelDefinition();
        ASSERT_NE(def, nullptr);
        // The outline of the single label is made of four line fields, one for each side.
        EXPECT_EQ(def->NumOfFields(), 4);
        // The margins leave 50000 - 5000 - 5000 = 40000 for the label. The definition reaches from
        // the brick's left edge to the outline's right side, so it is 45000 wide and not the full
        // 50000.
        EXPECT_EQ(def->muWidth, 5000 + 40000);
    }
}

TEST_F(GridMakers, LabelGridMakerKeepsItsDefinitionOnlyOnOk)
{
    // Two empty 50 x 30 mm user templates.
    TJobSet* job = blankJob();
    SetCurrentJob(job);
    job->TemplateSet->MakeCutTemplate(10000, 10000, 50000, 30000);
    job->TemplateSet->MakeCutTemplate(70000, 10000, 50000, 30000);
    job->TemplateSet->MakeUserTemplate(10000, 10000, 50000, 30000, 0, QStringLiteral("List1"));
    job->TemplateSet->MakeUserTemplate(70000, 10000, 50000, 30000, 0, QStringLiteral("List1"));
    // Counts taken beforehand let the checks below measure only what the dialog adds.
    const int definitions = job->Labelset->NumOfLabelDefinitions();
    const int bricks = job->Labelset->NumOfLabelBrickS();
    TUserTemplateList* uts = job->TemplateSet->GetUserTemplateListSet()->getUTL(0);
    ASSERT_NE(uts, nullptr);
    TFormMakeLAB dlg;
    dlg.SelectedUserTemplates = {uts->GetBrick(0), uts->GetBrick(1)};
    // The same dialog object is shown twice, cancelled first. The "2" accepted in the first
    // showing is what a bad text falls back to in the second.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "ok" : "cancel");
        prompts.clear();
        WhenModal<TFormMakeLAB>([&](TFormMakeLAB& d) {
            d.EditNumAcross->setText(QStringLiteral("2"));
            d.EditHGAP->setText(QStringLiteral("1,5"));
            // setText does not leave the edit as typing and Tab do, so the calculation is called
            // directly. A decimal comma is refused here, although the label size dialog further
            // down takes one.
            d.Calc();
            EXPECT_EQ(prompts, QStringList{"1,5 is not a valid Value."});
            EXPECT_EQ(d.EditHGAP->text(), ok ? QStringLiteral("2") : QStringLiteral("0"))
                << "the edit returns to its last good text, kept between showings";
            d.EditHGAP->setText(QStringLiteral("2"));
            EXPECT_EQ(d.Calc(), QString());
            // Two labels across with one 2 mm gap: (50000 - 2000) / 2 = 24000.
            EXPECT_EQ(d.LabelWidth, 24000);
            // Two labels in each of two user templates make four bricks. They are in the job while
            // the dialog is still open, so Cancel has to take them out again.
            EXPECT_EQ(job->Labelset->NumOfLabelBrickS(), bricks + 4);
            EXPECT_TRUE(d.btnOk->isEnabled());
            if (ok)
                SaveShot(d, QStringLiteral("editing-create-label-definition.png"));
            QTest::mouseClick(ok ? d.btnOk : d.btnCancel, Qt::LeftButton);
        });
        dlg.ShowModal();
        // The four bricks share one new definition, which is why OK adds 1 here and 4 below.
        EXPECT_EQ(job->Labelset->NumOfLabelDefinitions(), definitions + (ok ? 1 : 0));
        EXPECT_EQ(job->Labelset->NumOfLabelBrickS(), bricks + (ok ? 4 : 0));
    }
    const QString file = WriteJob(*job, path(QStringLiteral("labels.qzj")));
    TJobSet loaded(nullptr);
    ASSERT_TRUE(loaded.LoadFromFile(file, false));
    EXPECT_EQ(loaded.Labelset->NumOfLabelDefinitions(), definitions + 1);
}

TEST_F(GridMakers, LabelSizeDialogTakesSizesUpToItsLimits)
{
    struct Case {
        const char* width;
        bool accepted;
    };
    // The upper limit of 900 mm is itself allowed and one micrometre more is refused. "25,4" shows
    // that a decimal comma is read as 25.4 mm.
    for (const Case c : {Case{"900", true}, Case{"900.001", false}, Case{"0", false}, Case{"25,4", true}}) {
        SCOPED_TRACE(c.width);
        prompts.clear();
        TFormNEWLABSIZE dlg;
        WhenModal<TFormNEWLABSIZE>([&](TFormNEWLABSIZE& d) {
            EXPECT_EQ(d.EditWIDTH->text(), QStringLiteral("40"));
            EXPECT_EQ(d.lblWidthUnits->text(), QStringLiteral("millimeters"));
            d.EditWIDTH->setText(QString::fromLatin1(c.width));
            QTest::mouseClick(d.btnOk, Qt::LeftButton);
            // A refused size leaves the dialog open, so the handler must press Cancel or ShowModal
            // would not return.
            if (!c.accepted) {
                EXPECT_TRUE(d.isVisible());
                SaveShot(d, QStringLiteral("editing-label-size.png"));
                QTest::mouseClick(d.btnCancel, Qt::LeftButton);
            }
        });
        const int r = dlg.ShowModal();
        EXPECT_EQ(r, c.accepted ? plat::mrOk : plat::mrCancel);
        EXPECT_EQ(prompts, c.accepted ? QStringList() : QStringList{"Invalid dimensions."});
        if (c.accepted) {
            // Only the two accepted widths reach this line: 900 mm gives 900000 and "25,4" gives
            // 25400.
            EXPECT_EQ(dlg.LABELDEFMUWIDTH, QString::fromLatin1(c.width) == "900" ? 900000 : 25400);
        }
    }
}

} // namespace
