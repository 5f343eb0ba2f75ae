// Panel designs turned into the job's template: strips, user templates,
// lists, bricks and data rows, the strips' pre-print lines, the checks that
// leave the job as it was, and the result seen by the job file, the job's
// own page drawing and the design.
#include "designer/DesignBox.h"
#include "designer/DesignBoxPaint.h"
#include "designer/DesignBoxShapes.h"
#include "designitems/DesignBoxHelper.h"
#include "document/GraphicField.h"
#include "document/JobInfo.h"
#include "document/JobSet.h"
#include "document/JobSetUtils.h"
#include "document/LabSet.h"
#include "document/TextField.h"
#include "document/TmpSet.h"
#include "foundation/PrnRec.h"
#include "foundation/QzJsonCommon.h"
#include "printing/options/CalibrationInForce.h"
#include "printing/options/ThermalOptions.h"
#include "tests/designitems/JobDesignTestSupport.h"
#include "tests/designitems/PanelTemplateSupport.h"
#include "tools/qv-job/JobTool.h"

#include <QDir>
#include <QObject>
#include <QRegularExpression>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

struct PrintedLine {
    QString name;
    int32_t left, top, width, height, rotation;
};

class PanelTemplate : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterJobDesignClasses(); }
    void SetUp() override
    {
        job.MakeNewTemplate(210000, 297000);
        SetCurrentJob(&job);
        SetDevelopmentBuildOverride(1);
        PrnRec().AllLines = false;
        box.SetPageWidthMM(300);
        box.SetPageHeightMM(28);
    }
    void TearDown() override
    {
        SetDevelopmentBuildOverride(-1);
        SetCurrentJob(nullptr);
    }

    // The old template's label list definitions.
    void templateLists(const QStringList& names)
    {
        for (const QString& n : names)
            job.MakeUserTemplate(1000, 1000, 20000, 10000, 0, n);
    }
    TTestStripLabel* label(int index, int build, int list, int32_t left, int strip, int32_t width = 10000,
                           int across = 1, int down = 1)
    {
        return PlaceOnDesign(box, new TTestStripLabel(&box, index, build, list, across, down), left,
                             designer.leftMargin + strip * designer.stripHeight, width, designer.stripHeight);
    }
    TLabelDivider* divider(TPanelLabelLineType type, int32_t left, int32_t top, int32_t width = 2000,
                           int32_t height = 12000)
    {
        auto* d = PlaceOnDesign(box, new TLabelDivider(&box), left, top, width, height);
        d->LineOptions().SetLineType(type);
        d->LineOptions().SetLineWidthMu(300);
        return d;
    }
    TTestCutMark* mark(TPanelCutMarkKind kind, int32_t left, int32_t top, int32_t height = 12000,
                       TCutMarkPenStyle pen = cpsDashDot)
    {
        return PlaceOnDesign(box, new TTestCutMark(&box, kind, pen), left, top, 1000, height);
    }

    void make()
    {
        // The designer window reaches both events unchanged.
        TDesignBoxHelper::makeTemplate(
            box, &window, job, designer, [this](QObject* s) { before += s == &window ? 1 : 100; },
            [this](QObject* s) { after += s == &window ? 1 : 100; });
    }

    QString dump()
    {
        const QString file = dir.filePath(QStringLiteral("dump.txt"));
        EXPECT_EQ(TSCJobUtils::Dump(&job, file, 15, true), 0);
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromUtf8(f.readAll());
    }

    TLabelDefinition* strip(int i) const
    {
        return job.TemplateSet->GetPrePrintLabelDefinitionBYUserName(QStringLiteral("PrePrint%1").arg(i + 1));
    }
    static std::vector<PrintedLine> lines(const TLabelDefinition* def)
    {
        std::vector<PrintedLine> r;
        for (int i = def->NumOfFields() - 1; i >= 0; --i) {
            const TQzBaseField* f = def->FieldSet->getField(i);
            r.push_back({f->UserName(), f->muLeft(), f->muTop(), f->muWidth(), f->muHeight(), f->Rotation()});
        }
        return r;
    }
    static QStringList lineNames(const TLabelDefinition* def)
    {
        QStringList r;
        for (const PrintedLine& l : lines(def))
            r << l.name;
        return r;
    }

    // A panel of two lists and two builds on two strips with every kind of line.
    void fullPanel()
    {
        templateLists({QStringLiteral("List1"), QStringLiteral("List2")});
        // An existing definition of the wrong size, with pre-print lines of
        // an earlier rebuild and a text field that only looks like one.
        TLabelDefinition* old = job.MakeLabelDefinition(5000, 5000, 0, QStringLiteral("Build 1 List1"));
        old->MakeLineField(0, 0, 100, 100, QStringLiteral("pp_Line1"));
        old->MakeShapeField(0, 0, 100, 100, QStringLiteral("pp_Box1"));
        keep = old->MakeTextField(0, 0, 100, 100, QStringLiteral("pp_Keep1"));
        const int32_t top0 = designer.leftMargin, top1 = designer.leftMargin + designer.stripHeight;
        label(0, 1, 0, 10000, 0, 10000, 3, 2);
        label(2, 1, 1, 60000, 0);
        label(1, 1, 0, 45000, 0, 10000, 1, 2);
        label(3, 2, 0, 10000, 1);
        divider(ltVertLine, 40000, top0);
        divider(ltVertTramLines, 55000, top0);
        divider(ltBox, 75000, top0);
        divider(ltDivider, 80000, top1);
        divider(ltVertLineLeft, 85000, top1);
        divider(ltVertLineRight, 90000, top1);
        divider(ltNone, 95000, top1); // not a line
        PlaceOnDesign(box, new TLabelPanelDivider(&box), 100000, top0, 2000, 12000)
            ->LineOptions()
            .SetLineType(ltVertLine); // panel dividers print nothing
        auto* bar = PlaceOnDesign(box, new TDesignBoxItemDivider(&box), 110000, top1 + 11000, 50000, 1000);
        bar->SetOrientation(TDesignOrientation::doHorz);
        PlaceOnDesign(box, new TDesignBoxItemDivider(&box), 120000, top0, 500, 12000);
        mark(pckGroup, 130000, top0);
        mark(pckPanel, 140000, top0);
        mark(pckCustom, 150000, top0);
        mark(pckGroup, 160000, top1, 12000, cpsClear);
        mark(pckJob, 1000, 0, 28000);
        mark(pckJob, 290000, 0, 28000);
    }

    TJobSet job{nullptr};
    TDesignBox box;
    TTestPanelDesigner designer;
    TQzBaseField* keep = nullptr;
    QTemporaryDir dir;
    QObject window;
    int before = 0, after = 0;
};

TEST_F(PanelTemplate, PanelDesignBecomesTheJobsTemplate)
{
    fullPanel();
    CalibrationInForce().LeftShift = 700;
    CalibrationInForce().TopShift = 800;
    job.JobInfo->SetmuLeftShift(300);
    job.TemplateSet->SetTemplatemuTopShift(400);
    make();
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);

    TTemplateSet* ts = job.TemplateSet;
    EXPECT_EQ(ts->name(), QStringLiteral("NewTempSet"));
    EXPECT_EQ(ts->PrePrintLabelDefinitionset->name(), QStringLiteral("NewPrePrintLabDefSet"));
    EXPECT_EQ(job.Labelset->name(), QStringLiteral("LabelSet"));
    EXPECT_EQ(job.PapermuWidth(), 300000);
    EXPECT_EQ(job.PapermuHeight(), 28000);
    EXPECT_EQ(ts->FMedia, QStringLiteral("THERMAL"));
    EXPECT_EQ(ts->FGFTLayout, gftAcross);
    EXPECT_TRUE(ts->FFeed);
    EXPECT_TRUE(PrnRec().AllLines);
    EXPECT_EQ(CalibrationInForce().LeftShift, 0);
    EXPECT_EQ(CalibrationInForce().TopShift, 0);
    EXPECT_EQ(job.JobInfo->FmuLeftShift, 0);
    EXPECT_EQ(ts->FTemplatemuTopShift, 0);
    EXPECT_TRUE(ProgramThermalOptions().Rotated());
    EXPECT_EQ(ProgramThermalOptions().PaperMuWidth(), 300000);
    EXPECT_EQ(ProgramThermalOptions().PaperMuHeight(), 28000);

    // One pre-print definition and cut template per strip.
    TCutTemplateList* cuts = ts->GetCutTemplateList();
    ASSERT_EQ(cuts->NumOfCutTemplates(), 2);
    EXPECT_EQ(cuts->Params.TopMargin, 2000);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(strip(i)) << i;
        EXPECT_EQ(strip(i)->name(), QStringLiteral("PrePrint%1").arg(i));
        EXPECT_EQ(cuts->GetCutTemplate(i)->LabelDefinition(), strip(i));
        EXPECT_EQ(cuts->GetCutTemplate(i)->muTop(), 2000 + i * 12000);
        EXPECT_EQ(strip(i)->muHeight, 12000);
    }

    // User templates in label order, 450 µm taller than their definitions.
    TUserTemplateListSet* option = ts->GetUserTemplateListSet();
    ASSERT_EQ(option->GetCount(), 2);
    EXPECT_EQ(option->getUTL(0)->GetAll_Count(), 3);
    EXPECT_EQ(option->getUTL(1)->GetAll_Count(), 1);
    EXPECT_EQ(option->getUTL(0)->GetUserTemplate(1)->muLeft(), 45000);

    const struct {
        const char* name;
        int bricks;
        std::vector<int32_t> lefts;
        QStringList counters;
    } lists[] = {
        {"Build 1 List1", 4, {10000, 20000, 30000, 45000}, {"Build 1 List1 Row 1", "Build 1 List1 Row 2"}},
        {"Build 1 List2", 1, {60000}, {"Build 1 List2"}},
        {"Build 2 List1", 1, {10000}, {"Build 2 List1"}},
    };
    for (const auto& l : lists) {
        SCOPED_TRACE(l.name);
        TLabelList* list = job.GetLabelListByUserName(QString::fromUtf8(l.name));
        ASSERT_TRUE(list);
        ASSERT_EQ(list->GetAll_Count(), l.bricks);
        for (int b = 0; b < l.bricks; ++b)
            EXPECT_EQ(list->GetBrick(b)->muLeft(), l.lefts[size_t(b)]);
        TLabelDefinition* def = job.GetLabelDefinitionByUserName(QString::fromUtf8(l.name));
        ASSERT_TRUE(def);
        EXPECT_EQ(def->muWidth, 10000);
        EXPECT_EQ(def->muHeight, 12000 - 450);
        // The data rows from the top down (the job model renames a
        // definition's fields whenever one is destroyed, so rows are told by
        // their place).
        std::map<int32_t, TQzBaseField*> rows;
        for (int i = 0; i < def->NumOfFields(); ++i)
            if (TQzBaseField* f = def->FieldSet->getField(i); !f->CounterName().isEmpty())
                rows[f->muTop()] = f;
        ASSERT_EQ(rows.size(), size_t(l.counters.size()));
        int r = 0;
        for (const auto& [top, f] : rows) {
            EXPECT_EQ(f->CounterName(), l.counters[r]);
            EXPECT_EQ(top, r * (def->muHeight / int(l.counters.size())));
            EXPECT_EQ(f->muHeight(), def->muHeight / int(l.counters.size()));
            EXPECT_EQ(f->muWidth(), 10000);
            EXPECT_TRUE(f->UserName().startsWith(QStringLiteral("Field")));
            ++r;
        }
    }
    // Earlier pre-print lines and shapes are gone, other fields stay.
    // (The job model renames a definition's fields when one is destroyed.)
    TLabelDefinition* b1 = job.GetLabelDefinitionByUserName(QStringLiteral("Build 1 List1"));
    EXPECT_EQ(b1->NumOfFields(), 3);
    EXPECT_GE(b1->FieldSet->IndexOf(keep), 0);
    for (int i = 0; i < b1->NumOfFields(); ++i)
        EXPECT_TRUE(dynamic_cast<TQzTextField*>(b1->FieldSet->getField(i)));

    // The strips' lines.
    // Requested names are stems: each definition numbers them from 1.
    EXPECT_EQ(lineNames(strip(0)),
              QStringList({"pp_JobStart1_1", "pp_JobStart1_2", "pp_JobEnd1_1", "pp_JobEnd1_2", "pp_Divider1",
                           "pp_Divider2", "pp_Divider3", "pp_Divider4", "pp_Line1", "pp_CutMark0_1", "pp_CutMark0_2",
                           "pp_CutMark1_1"}));
    EXPECT_EQ(lineNames(strip(1)),
              QStringList({"pp_Divider1", "pp_Divider2", "pp_Divider3", "pp_Line1", "pp_CutMark2_1"}));
    std::map<QString, PrintedLine> byName;
    for (int s = 0; s < 2; ++s)
        for (const PrintedLine& l : lines(strip(s)))
            byName[QString::number(s) + l.name] = l;
    const struct {
        const char* key;
        PrintedLine line;
    } geometry[] = {
        {"0pp_JobStart1_1", {"", 1000, 3 * 2800, 1000, 2800, 90}},   // a third down the roll
        {"0pp_JobEnd1_2", {"", 290000, 6 * 2800, 1000, 2800, 90}},   // two thirds down
        {"0pp_Divider1", {"", 41000, 0, 300, 12000, 90}},            // centred in its item
        {"0pp_Divider2", {"", 55000, 0, 300, 12000, 90}},            // tram lines: left rail
        {"0pp_Divider3", {"", 56700, 0, 300, 12000, 90}},            // and right rail
        {"0pp_Divider4", {"", 75000, 0, 300, 12000, 90}},
        {"1pp_Divider1", {"", 80000, 0, 300, 12000, 90}},
        {"0pp_Line1", {"", 120000, 0, 500, 12000, 90}},              // vertical bar
        {"1pp_Line1", {"", 110000, 11000, 50000, 1000, 0}},          // horizontal bar at the strip's foot
        {"0pp_CutMark0_1", {"", 130000, 3600, 1000, 1200, 90}},      // group mark pair
        {"0pp_CutMark1_1", {"", 140000, 3000, 350, 4000, 90}},       // panel mark, two strips
        {"1pp_CutMark2_1", {"", 140000, 3000, 350, 4000, 90}},
    };
    for (const auto& g : geometry) {
        SCOPED_TRACE(g.key);
        ASSERT_TRUE(byName.count(QString::fromUtf8(g.key)));
        const PrintedLine& l = byName[QString::fromUtf8(g.key)];
        EXPECT_EQ(l.left, g.line.left);
        EXPECT_EQ(l.top, g.line.top);
        EXPECT_EQ(l.width, g.line.width);
        EXPECT_EQ(l.height, g.line.height);
        EXPECT_EQ(l.rotation, g.line.rotation);
    }
    auto* pair = static_cast<TQzLineField*>(strip(0)->GetFieldByUserName(QStringLiteral("pp_JobStart1_1")));
    EXPECT_EQ(pair->muLineWidth(), 1000);
    EXPECT_EQ(pair->muLineLength(), 2800);
    auto* bar = static_cast<TQzLineField*>(strip(1)->GetFieldByUserName(QStringLiteral("pp_Line1")));
    EXPECT_EQ(bar->muLineWidth(), 1000);
    EXPECT_EQ(bar->muLineLength(), 50000);

    // Written and read back by the job model, the job is the same.
    const QString before = dump();
    const QString file = dir.filePath(QStringLiteral("panel.qzj"));
    ASSERT_TRUE(job.SaveTofile(file));
    TJobSet reread(nullptr);
    ASSERT_TRUE(reread.LoadFromFile(file, false));
    const QString dumpFile = dir.filePath(QStringLiteral("reread.txt"));
    ASSERT_EQ(TSCJobUtils::Dump(&reread, dumpFile, 15, true), 0);
    QFile f(dumpFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Node addresses and the writing version read back differ by nature, and
    // a template list's grid parameters live only as long as the list (the
    // job file does not hold them).
    auto comparable = [](QString text) {
        static const QRegularExpression version(QStringLiteral("VHS=[0-9A-F]*"));
        static const QRegularExpression address(QStringLiteral("\\b[0-9A-F]{8,16}\\b"));
        static const QRegularExpression margins(QStringLiteral("Margins-LTRW=[-0-9,]*"));
        return text.replace(version, QStringLiteral("VHS="))
            .replace(address, QStringLiteral("#"))
            .replace(margins, QStringLiteral("Margins"));
    };
    EXPECT_EQ(comparable(QString::fromUtf8(f.readAll())), comparable(before));
}

// The job model draws each strip's lines, and so does the design laid out
// from the job with the pre-print items; both written for a reviewer.
TEST_F(PanelTemplate, StripsShowTheirLinesOnThePageAndTheDesign)
{
    fullPanel();
    make();
    const QString shots = QStringLiteral(QV_BIN_DIR "/designitems-shots");
    QDir().mkpath(shots);

    jobtool::InitJobTool();
    const int dpi = 150;
    QImage page;
    {
        // The page drawing fills the global print record; later tests get it back.
        TPrnRec own = PrnRec();
        TPrnRecStack keep(&own);
        page = jobtool::RenderPage(job, 0, dpi).copy();
    }
    ASSERT_FALSE(page.isNull());
    ASSERT_TRUE(page.save(shots + QStringLiteral("/panel-template-page.png")));
    auto dark = [](QRgb c) { return qGray(c) < 100; };
    auto px = [dpi](int32_t mu) { return int(mu * dpi / 25400.0 + 0.5); };
    auto darkNear = [&](int32_t xMu, int32_t yMu) {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (dark(page.pixel(px(xMu) + dx, px(yMu) + dy)))
                    return true;
        return false;
    };
    // The tram lines' rails at 55.15 and 56.85 mm on strip 1, the horizontal
    // bar near the foot of strip 2.
    EXPECT_TRUE(darkNear(55150, 2000 + 6000));
    EXPECT_TRUE(darkNear(56850, 2000 + 6000));
    EXPECT_TRUE(darkNear(135000, 14000 + 11500));
    EXPECT_FALSE(darkNear(135000, 2000 + 11500));

    TDesignBox design;
    TDesignPageLayout layout;
    ASSERT_TRUE(TDesignBoxHelper::loadTemplateMB(design, job, 0, 0, clWhite, false, true, false, false, layout));
    const TDesignBoxItemArray cuts = TDesignBoxHelper::GetSortedCutTemplates(design, false);
    ASSERT_EQ(cuts.size(), 2u);
    const TDesignBoxItemArray items = TDesignBoxHelper::AddPrePrintItems(design, job.TemplateSet, cuts);
    // Each strip shows its own lines, once.
    EXPECT_EQ(int(items.size()), strip(0)->NumOfFields() + strip(1)->NumOfFields());
    for (auto* i : items) {
        EXPECT_TRUE(dynamic_cast<TDesignLinePrePrint*>(i));
        EXPECT_TRUE(i->Options().IsEmpty());
    }
    design.SetScalePercent(100);
    TDesignPaintState ps;
    const QImage shot = RenderDesignPage(design, ps);
    ASSERT_FALSE(shot.isNull());
    ASSERT_TRUE(shot.save(shots + QStringLiteral("/panel-template-design.png")));
    const auto* horzBar = *std::find_if(items.begin(), items.end(), [](TDesignBoxBaseItem* i) {
        auto* p = dynamic_cast<TDesignLinePrePrint*>(i);
        return p->BaseField()->UserName() == QStringLiteral("pp_Line1") && p->muSize().cx == 50000;
    });
    EXPECT_EQ(horzBar->muPos().y, 14000 + 11000);
    EXPECT_EQ(dynamic_cast<const TDesignLinePrePrint*>(horzBar)->Angle(), 360);
    const TRect r = horzBar->RectPixels();
    EXPECT_TRUE(dark(shot.pixel((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2)));
}

// The checks run before the job changes: a failing rebuild leaves the job
// exactly as it was and calls neither event.
TEST_F(PanelTemplate, FailedChecksLeaveTheJobAsItWas)
{
    const struct {
        const char* what;
        QStringList lists;
        int listIndex, build;
        const char* message;
    } cases[] = {
        {"three label lists", {"List1", "List2", "List3"}, 0, 1, "Incorrect number of lists"},
        {"list without a template list", {"List1"}, 1, 1, "UTL not found"},
        {"negative list", {"List1", "List2"}, -1, 1, "UTL not found"},
        {"build beyond the table", {"List1"}, 0, 21, "build 21"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        job.MakeNewTemplate(210000, 297000);
        job.TemplateSet->MakeCutTemplate(1000, 1000, 50000, 30000);
        templateLists(c.lists);
        box.Items().ClearItems();
        label(0, 1, 0, 10000, 0);
        label(1, c.build, c.listIndex, 30000, 0);
        const QString was = dump();
        const QString name = job.TemplateSet->name();
        before = after = 0;
        try {
            make();
            ADD_FAILURE() << "no error";
        } catch (const EDesignerException& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.message))) << e.Message().toStdString();
        }
        EXPECT_EQ(dump(), was);
        EXPECT_EQ(job.TemplateSet->name(), name);
        EXPECT_EQ(job.TemplateSet->GetCutTemplateList()->NumOfCutTemplates(), 1);
        EXPECT_EQ(before + after, 0);
    }
}

TEST_F(PanelTemplate, NothingToBuildChangesNothing)
{
    templateLists({QStringLiteral("List1")});
    const struct {
        const char* what;
        bool labels;
        int32_t stripHeight, rollHeight, adjustment;
    } cases[] = {
        {"no labels", false, 12000, 28000, 0},
        {"strip height 0", true, 0, 28000, 0},
        {"roll height 0", true, 12000, 0, 0},
        {"adjusted strip of no height", true, 12000, 28000, -12000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        box.Items().ClearItems();
        divider(ltVertLine, 40000, 2000);
        if (c.labels)
            label(0, 1, 0, 10000, 0);
        designer.stripHeight = c.stripHeight;
        designer.rollHeight = c.rollHeight;
        designer.adjustment = c.adjustment;
        const QString was = dump();
        make();
        EXPECT_EQ(dump(), was);
        EXPECT_EQ(before + after, 0);
    }
}

TEST_F(PanelTemplate, OneListAndListsWithoutLabels)
{
    // No label list definition: one list "List1"; names without the list.
    label(0, 1, 0, 10000, 0, 10000, 1, 1);
    designer.horzLines = false;
    make();
    TUserTemplateListSet* option = job.TemplateSet->GetUserTemplateListSet();
    ASSERT_EQ(option->GetCount(), 1);
    EXPECT_EQ(option->getUTL(0)->UserName(), QStringLiteral("List1"));
    TLabelDefinition* def = job.GetLabelDefinitionByUserName(QStringLiteral("Build 1"));
    ASSERT_TRUE(def);
    EXPECT_EQ(def->muHeight, 12000);
    ASSERT_TRUE(job.GetLabelListByUserName(QStringLiteral("Build 1")));
    EXPECT_EQ(def->GetFieldByUserName(QStringLiteral("Field1"))->CounterName(), QStringLiteral("Build 1"));

    // Two lists, labels only in the first: the second gets the 5 x 5 fillers.
    job.MakeNewTemplate(210000, 297000);
    templateLists({QStringLiteral("Left"), QStringLiteral("Right")});
    make();
    option = job.TemplateSet->GetUserTemplateListSet();
    TUserTemplate* filler = option->getUTL(1)->GetUserTemplate(0);
    ASSERT_TRUE(filler);
    EXPECT_EQ(option->getUTL(1)->GetAll_Count(), 1);
    EXPECT_EQ((std::array{filler->muLeft(), filler->muTop(), filler->GetmuWidth(), filler->GetmuHeight()}),
              (std::array{0, 0, 5, 5}));
    TCutTemplateList* cuts = job.TemplateSet->GetCutTemplateList();
    ASSERT_EQ(cuts->NumOfCutTemplates(), 3); // two strips and the filler
    EXPECT_EQ(cuts->GetCutTemplate(2)->GetmuWidth(), 5);
    EXPECT_TRUE(job.GetLabelListByUserName(QStringLiteral("Build 1 Left")));
}

TEST_F(PanelTemplate, JobMarksAndPanelCutMarks)
{
    templateLists({QStringLiteral("List1")});
    label(0, 1, 0, 10000, 0);
    // The 5 mm rule: 4.9 mm starts the job, 5 mm ends it.
    mark(pckJob, 4900, 0, 28000);
    mark(pckJob, 5000, 0, 28000);
    make();
    QStringList names = lineNames(strip(0));
    EXPECT_EQ(names, QStringList({"pp_JobStart1_1", "pp_JobStart1_2", "pp_JobEnd1_1", "pp_JobEnd1_2"}));
    EXPECT_EQ(strip(0)->GetFieldByUserName(QStringLiteral("pp_JobStart1_1"))->muLeft(), 4900);
    EXPECT_EQ(strip(0)->GetFieldByUserName(QStringLiteral("pp_JobEnd1_1"))->muLeft(), 5000);
    designer.cutMarks.Exclude(cmJobStart);
    make();
    EXPECT_EQ(lineNames(strip(0)), QStringList({"pp_JobEnd1_1", "pp_JobEnd1_2"}));

    // A panel mark by net strip count: the strips it marks, the top and the length.
    const int32_t h = 12000;
    const struct {
        int strips, offset;
        std::vector<std::pair<int, int32_t>> stripAndTop; // 1-based strip
        int32_t length;
    } panels[] = {
        {1, 0, {{1, 3600}, {1, 7200}}, 1200},  // a pair on the only strip
        {2, 0, {{1, h / 4}, {2, h / 4}}, h / 3},
        {3, 1, {{2, h / 4}, {3, h / 4}}, h / 3}, // one offset strip: two net strips after it
        {3, 0, {{1, h / 2}, {3, 0}}, h / 2},
        {4, 0, {{2, 0}, {3, h / 2}}, h / 2},
        {5, 0, {{2, 0}, {4, 0}}, h},
        {6, 0, {{2, 0}, {5, 0}}, h},
        {9, 0, {{3, 0}, {6, 0}}, h},
    };
    for (const auto& p : panels) {
        SCOPED_TRACE(p.strips);
        box.Items().ClearItems();
        label(0, 1, 0, 10000, 0);
        mark(pckPanel, 140000, designer.leftMargin);
        designer.strips = p.strips;
        designer.offsetStrips = p.offset;
        designer.rollHeight = 4000 + p.strips * h;
        make();
        std::vector<std::pair<int, int32_t>> found;
        int32_t length = 0;
        for (int s = 0; s < p.strips; ++s)
            for (const PrintedLine& l : lines(strip(s))) {
                found.push_back({s + 1, l.top});
                length = l.height;
            }
        std::vector<std::pair<int, int32_t>> expected = p.stripAndTop;
        std::sort(found.begin(), found.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected);
        EXPECT_EQ(length, p.length);
    }
}

TEST_F(PanelTemplate, DividerEdgeCases)
{
    templateLists({QStringLiteral("List1")});
    label(0, 1, 0, 10000, 0);
    const int32_t top = designer.leftMargin;
    // Tram lines whose right rail would run into the feed-out and the last cut mark.
    const int32_t nearEdge = designer.pageWidth - 2000 - designer.feedOut - designer.cutMarkWidth;
    divider(ltVertTramLines, nearEdge, top);
    divider(ltVertTramLines, nearEdge - 1, top);
    // Half way down a strip: the line starts half a strip down.
    divider(ltVertLine, 60000, top + 6000, 2000, 6000);
    // A plain custom cut mark adds nothing.
    mark(pckCustom, 70000, top);
    make();
    EXPECT_EQ(lineNames(strip(0)), QStringList({"pp_Divider1", "pp_Divider2", "pp_Divider3", "pp_Divider4"}));
    EXPECT_EQ(strip(0)->GetFieldByUserName(QStringLiteral("pp_Divider1"))->muLeft(), nearEdge);
    EXPECT_EQ(strip(0)->GetFieldByUserName(QStringLiteral("pp_Divider3"))->muLeft(), nearEdge - 1 + 2000 - 300);
    const TQzBaseField* half = strip(0)->GetFieldByUserName(QStringLiteral("pp_Divider4"));
    EXPECT_EQ(half->muTop(), 6000);
    EXPECT_EQ(half->muLeft(), 61000);
}

} // namespace
