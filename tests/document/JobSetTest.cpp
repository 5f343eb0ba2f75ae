/*
 * Tests a whole job: how many pages it prints, which material it is for, how it resizes and draws
 * its parts, and when it counts as altered or may be freed. Most tests work on the fixture's job,
 * which SetUp makes on the heap and registers as the current one; sheet() fills it with a cut
 * template, a user template inside that, and labels fed by a counter. Features, the print record
 * and the document hooks are shared by the process, so tests that touch them have to put them back
 * or leave that to TearDown.
 */
#include "DocumentTestSupport.h"

#include "document/CNTSet.h"
#include "document/GraphicPool.h"
#include "document/JobInfo.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "foundation/Features.h"
#include "foundation/PrnRec.h"
#include "foundation/regutils.h"
#include "printing/options/ThermalOptions.h"
#include "platform/gdi/Canvas.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QImage>

namespace {

using qvdoc::DocumentTest;

class JobSetTest : public DocumentTest {
protected:
    void SetUp() override
    {
        // The feature set is global, so a copy is kept here and put back in TearDown.
        keep = CurrentFeatures();
        job = new TJobSet(nullptr);
        job->MakeNewTemplate(210000, 297000);
        SetCurrentJob(job);
    }
    // FreeJobSet gets whatever `job` points to at the end. A test that frees its job early must
    // therefore store another one in the pointer first.
    void TearDown() override
    {
        ReplaceFeatures(keep);
        DocumentTest::TearDown();
        FreeJobSet(job);
    }
    // One cut template with a user template and a list of `bricks` labels
    // inside it, showing a counter of `values` values.
    TLabelList* sheet(int bricks, int values)
    {
        job->MakeCutTemplate(0, 0, 200000, 100000);
        job->MakeUserTemplate(0, 0, 200000, 100000, 0, QStringLiteral("List1"));
        qvdoc::MakeCounter(*job, QStringLiteral("Build 1"), values);
        TLabelDefinition* d = job->MakeLabelDefinition(20000, 10000, 0, QStringLiteral("Build 1"));
        d->MakeField(&TQzBaseField::staticClassInfo(), 0, 0, 10000, 5000, QString())
            ->SetCounterName(QStringLiteral("Build 1"));
        // Width and height are given as 0 because a label brick has the size of its definition,
        // 20000 by 10000. The pitch of 25000 leaves a gap of 5000, which the resize test relies
        // on.
        for (int i = 0; i < bricks; ++i)
            job->MakeLabelBrick(i * 25000, 0, 0, 0, 0, QStringLiteral("Build 1"), QStringLiteral("Build 1"));
        return job->GetLabelListByUserName(QStringLiteral("Build 1"));
    }
    TFeatureSet keep;
    TJobSet* job = nullptr;
};

TEST_F(JobSetTest, PageCountSingleAndDoubleSided)
{
    // Double-sided counting needs both the switch and the job's own setting. For 5 values, 2
    // bricks a page make 3 pages, doubled 6, less 1 for the odd label: 5. For 4 values it is 2
    // pages doubled, and printing adds the run of 75 to reach 79.
    struct Case {
        int values;
        bool doubleSwitch, doubleSided, printing;
        int pages;
    };
    // 2 bricks a page; double-sided: labels = values div (2 div 2), pages doubled, minus an odd label.
    const Case cases[] = {
        {4, false, true, false, 2}, {4, true, false, false, 2}, {4, true, true, false, 4},
        {4, true, true, true, 79}, // the double-print run (75) while printing
        {5, false, false, false, 3}, {5, true, true, false, 5},
    };
    for (const Case& c : cases) {
        // Lists and counters are rebuilt for each case; otherwise "Build 1" would collect two more
        // bricks per round and the 2 labels a page would no longer hold.
        job->ClearLabelset();
        // The job points to this set, so a new one is put in its place straight after the delete.
        delete job->CounterSet;
        job->CounterSet = new TCounterSet(job);
        job->CounterSet->setParent(job);
        sheet(2, c.values);
        ReplaceFeatures({});
        if (c.doubleSwitch)
            SetFeatures({swDoubleSided}, fmAdd);
        job->JobInfo->FDoubleSided = c.doubleSided;
        // PrinterMode belongs to the shared record and is reset after the loop. The loop uses
        // EXPECT and not ASSERT, so that reset is reached after a failed case too.
        PrnRec().PrinterMode = c.printing;
        EXPECT_EQ(job->PageCount(true), c.pages) << c.values << " " << c.doubleSwitch << c.doubleSided << c.printing;
    }
    PrnRec().PrinterMode = false;
}

TEST_F(JobSetTest, ZeroDivisorsFromDataAreGuarded)
{
    sheet(1, 4);
    // One brick: labels a page are 1 div 2 = 0.
    job->JobInfo->FRealignAt = 7;
    // With no labels per page to divide by, the stored setting of 7 is returned as it is.
    EXPECT_EQ(job->RealignAtPage(), 7);
    // No labels, an even count and printing double-sided: every page is
    // the double-print run's.
    job->ClearLabelset();
    SetFeatures({swDoubleSided}, fmAdd);
    job->JobInfo->FDoubleSided = true;
    PrnRec().PrinterMode = true;
    // This is the condition for the next check: when the double-print run takes up the whole page
    // count, nothing remains for labels and the result is 0.
    ASSERT_EQ(job->PageCount(true), job->DoublePages());
    EXPECT_EQ(job->CountToPage(3), 0);
    PrnRec().PrinterMode = false;
}

TEST_F(JobSetTest, PagesForLength)
{
    // The length is divided by the paper width and rounded up: 100000 fits on one page, 100001
    // needs two. A length or a paper width of 0 gives 0 pages.
    const struct {
        int32_t paper, length, pages;
    } cases[] = {{100000, 1, 1}, {100000, 100000, 1}, {100000, 100001, 2}, {100000, 0, 0}, {0, 5000, 0}};
    for (const auto& c : cases) {
        job->SetPapermuWidth(c.paper);
        EXPECT_EQ(job->PagesForLength(c.length), c.pages) << c.paper << " " << c.length;
    }
    job->SetPapermuWidth(100000);
    // The method is called on a job that still has its paper width, yet it answers 0 because it
    // depends on the current job.
    SetCurrentJob(nullptr);
    EXPECT_EQ(job->PagesForLength(5000), 0); // no current job
}

TEST_F(JobSetTest, MaterialTests)
{
    // Media T is thermal by itself. No media or media L is not, even with a T at the end of the
    // part number. For X the last letter of the part number decides, in either case.
    const struct {
        const char* media;
        const char* part;
        bool thermal;
    } thermal[] = {{"T", "QZ-1", true}, {"", "QZ-1T", false}, {"L", "QZ-1T", false},
                   {"X", "QZ-1t", true}, {"X", "", false},      {"X", "QZ-1", false}};
    for (const auto& c : thermal) {
        job->TemplateSet->FMedia = QString::fromLatin1(c.media);
        job->TemplateSet->SetQzPartNum(QString::fromLatin1(c.part));
        EXPECT_EQ(job->GetThermal(), c.thermal) << c.media << " " << c.part;
    }
    // Only letters and digits are compared, without case, and the part number has to begin with
    // the type: QZ-100/W is read as QZ100W and matches qz100. A type longer than the part number
    // fails, an empty one matches.
    const struct {
        const char* part;
        const char* type;
        bool is;
    } jobIs[] = {{"QZ-100/W", "qz100", true}, {"QZ-100/W", "QZ 100 W", true}, {"QZ-100", "QZ-100W", false},
                 {"QZ-100", "", true},        {"AB-1", "QZ", false}};
    for (const auto& c : jobIs) {
        job->TemplateSet->SetQzPartNum(QString::fromLatin1(c.part));
        EXPECT_EQ(job->JobIs(QString::fromLatin1(c.type)), c.is) << c.part << " " << c.type;
    }
    // The stock families are settings, none by default.
    job->TemplateSet->SetQzPartNum(QStringLiteral("CT-12"));
    EXPECT_FALSE(job->ContinuousStock());
    // The families are separated by commas; the blank before "ct" and its lower case do not
    // prevent the match with CT-12.
    WriteRegString(0, QStringLiteral("Printers"), QStringLiteral("ContinuousStockFamilies"), QStringLiteral("AB, ct"));
    EXPECT_TRUE(job->ContinuousStock());
    // The setting is kept outside the job, so it is written back for the tests that follow.
    WriteRegString(0, QStringLiteral("Printers"), QStringLiteral("ContinuousStockFamilies"), QString());
    job->JobInfo->SetJobInfo_Template_FullFileName(QStringLiteral("/t/LW-Flag 12.qzt"));
    // The template name is compared with case, unlike the part number in JobIs.
    EXPECT_TRUE(job->JobTemplate(QStringLiteral("LW-")));
    EXPECT_FALSE(job->JobTemplate(QStringLiteral("lw-")));
    EXPECT_EQ(job->JobInfo_Template_FileNameNoExt(), QStringLiteral("LW-Flag 12"));
    EXPECT_EQ(job->JobInfo_Template_PathNoBackSlash(), QStringLiteral("/t"));
}

TEST_F(JobSetTest, AHalfInvalidResizeIsUndone)
{
    TLabelList* list = sheet(2, 4);
    TBrick* a = list->GetBrick(0);
    TBrick* b = list->GetBrick(1);
    // The flag is cleared first, so that the check after the refused resize shows that the undo
    // also leaves the job unaltered.
    job->SetAltered(false);
    std::vector<TDeltaBrick> deltas(2);
    // The first change is valid by itself. The second puts the bottom of its label at 95000 +
    // 10000 = 105000, below the template's 100000, and both labels must then return to 0.
    deltas[0].dMuLeft = 1000;
    deltas[1].dMuTop = 95000; // out of its user template
    EXPECT_FALSE(job->ResizeItems({{a, nullptr}, {b, nullptr}}, deltas));
    EXPECT_EQ(a->FmuLeft, 0);
    EXPECT_EQ(b->FmuTop, 0);
    EXPECT_FALSE(job->GetAltered());
    // A resize grows the definition, so every label of it must stay valid.
    deltas[1] = TDeltaBrick();
    deltas[0] = TDeltaBrick();
    deltas[0].dMuWidth = 6000; // 26000 wide: the labels at 0 and 25000 overlap
    EXPECT_FALSE(job->ResizeItems({{a, nullptr}, {b, nullptr}}, deltas));
    EXPECT_EQ(a->GetmuWidth(), 20000);
    // 24000 still fits into the pitch of 25000. Only the first label asks for it, but the second
    // grows as well because both share one definition.
    deltas[0].dMuWidth = 4000;
    EXPECT_TRUE(job->ResizeItems({{a, nullptr}, {b, nullptr}}, deltas));
    EXPECT_EQ(b->GetmuWidth(), 24000);
    EXPECT_TRUE(job->GetAltered());
    // Lists of different lengths change nothing and answer true.
    EXPECT_TRUE(job->ResizeItems({{a, nullptr}}, deltas));
    EXPECT_EQ(a->GetmuWidth(), 24000);
}

TEST_F(JobSetTest, OneItemIsDrawnByThePartThatHoldsIt)
{
    TLabelList* list = sheet(2, 4);
    TLabelDefinition* pre = job->MakePreprintLabelDefinition(30000, 20000, QStringLiteral("Pre"));
    TQzBaseField* preField = pre->MakeField(&TQzBaseField::staticClassInfo(), 0, 0, 1000, 1000, QString());
    TQzBaseField* labelField = list->GetLabelBrick(0)->LabelDefinition->FieldSet->getField(0);
    QImage page(100, 100, QImage::Format_RGB32);
    plat::Canvas canvas(&page);
    // The shared record now points to a local canvas, so it has to be cleared before the test
    // ends.
    PrnRec().Canvas = &canvas;
    bool templateMode = false;
    // The mode is captured by reference, so the assignments below switch it without setting the
    // hook again.
    DocumentHooks().TemplateMode = [&] { return templateMode; };
    // PrintItem has an overload for bricks and one for fields; a plain nullptr would be ambiguous,
    // so the casts choose.
    EXPECT_FALSE(job->PrintItem(static_cast<TBrick*>(nullptr)));
    EXPECT_FALSE(job->PrintItem(static_cast<TQzBaseField*>(nullptr)));
    // A label brick outside template mode; a cut template only inside it.
    EXPECT_TRUE(job->PrintItem(list->GetBrick(1)));
    EXPECT_FALSE(job->PrintItem(job->GetCutTemplateList()->GetBrick(0)));
    templateMode = true;
    EXPECT_TRUE(job->PrintItem(job->GetCutTemplateList()->GetBrick(0)));
    EXPECT_FALSE(job->PrintItem(list->GetBrick(1)));
    // A field draws its definition: in template mode only as a pre-print one.
    PrnRec().X1 = PrnRec().Y1 = 0;
    job->PrintItem(preField);
    // X2 shows what was drawn: from 0 it reaches 30000, the width of the pre-print definition and
    // not the 1000 of the field.
    EXPECT_EQ(PrnRec().X2, 30000);
    // Set back to 0 so that a field that is skipped cannot be mistaken for the 30000 left by the
    // one before.
    PrnRec().X2 = 0;
    job->PrintItem(labelField);
    EXPECT_EQ(PrnRec().X2, 0);
    templateMode = false;
    job->PrintItem(labelField);
    EXPECT_EQ(PrnRec().X2, 20000);
    PrnRec().Canvas = nullptr;
}

TEST_F(JobSetTest, ThermalOptionsStartFromTheOpenJobsTemplate)
{
    // Values that differ from the defaults checked further down, so it is clear where Clear takes
    // them from.
    job->TemplateSet->SetCutPos(250);
    job->TemplateSet->SetDarkness(31);
    job->TemplateSet->FSpeed = 4;
    TThermalOptions o;
    o.Clear(false);
    EXPECT_EQ(o.CutPos(), 250);
    EXPECT_EQ(o.Darkness(), 31);
    EXPECT_EQ(o.Speed(), 4);
    EXPECT_EQ(o.PaperMuWidth(), 210000);
    EXPECT_EQ(o.RunOff(), 0);
    // Taking over the template's values does not count as a change by the user.
    EXPECT_FALSE(o.Altered());
    // With true the open job is ignored and fixed defaults are used; the same happens with false
    // when there is no current job.
    o.Clear(true);
    EXPECT_EQ(o.CutPos(), 120);
    SetCurrentJob(nullptr);
    o.Clear(false);
    EXPECT_EQ(o.Darkness(), 25);
}

TEST_F(JobSetTest, AlteredRollsUpAndClearsDown)
{
    TJobSet fresh(nullptr);
    EXPECT_FALSE(fresh.GetAltered());
    EXPECT_FALSE(fresh.GetIsSet()); // no paper yet
    EXPECT_TRUE(job->GetAltered()); // its new template
    job->SetAltered(false);
    job->JobInfo->SetJobDescription(QStringLiteral("Patch room"));
    EXPECT_TRUE(job->GetAltered());
    job->SetAltered(false);
    // Setting the flag to false on the job also clears it in its parts. In the other direction, a
    // change in a part makes the job altered.
    EXPECT_FALSE(job->JobInfo->Altered);
    job->setLoading(true);
    // While the job is loading, setting the flag has no effect, so reading a file does not leave
    // the job marked as changed.
    job->SetAltered(true);
    EXPECT_FALSE(job->GetAltered());
    job->setLoading(false);
    job->MakeCutTemplate(0, 0, 5000, 5000);
    EXPECT_TRUE(job->TemplateSetAltered());
    job->SetAltered(false);
    EXPECT_FALSE(job->GetAltered());
}

TEST_F(JobSetTest, LabelsAreMadeForEmptyTemplateLists)
{
    job->MakeCutTemplate(0, 0, 100000, 50000);
    job->MakeUserTemplate(1000, 1000, 30000, 20000, 0, QStringLiteral("List1"));
    // The two templates differ on purpose: one is wider, the other higher. A label of 28000 by
    // 20000 fits into both.
    job->MakeUserTemplate(40000, 1000, 28000, 22000, 0, QStringLiteral("List1"));
    job->GetUserTemplateListset()->GetUserTemplateListBYName(QStringLiteral("List1"))->SetStepValue(2);
    EXPECT_TRUE(job->AutoCreateLabels());
    // No label list has the template list's name yet, so it keeps it.
    TLabelList* list = job->GetLabelListByUserName(QStringLiteral("List1"));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->Count(), 2);
    // Each label is placed at the corner of its own template, and the list takes over the step
    // value of the template list.
    EXPECT_EQ(list->GetBrick(1)->FmuLeft, 40000);
    EXPECT_EQ(list->GetBrick(0)->GetmuWidth(), 28000);  // the smallest width
    EXPECT_EQ(list->GetBrick(0)->GetmuHeight(), 20000); // and height
    EXPECT_EQ(list->FStepValue, 2);
    // The first call answered true because it made labels; now that they exist, both calls make
    // nothing and answer false.
    EXPECT_FALSE(job->AutoCreateLabels()); // labels exist now
    EXPECT_FALSE(job->AutoCreateLabelsINEmptyLists());
}

TEST_F(JobSetTest, EveryJobSetHasItsOwnPool)
{
    const QString file = QDir(qvtest::sandboxDir()).filePath(QStringLiteral("logo.png"));
    QImage img(20, 10, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(file));
    // The current pool is the one of the current job, so it changes with SetCurrentJob and is null
    // when there is no job.
    ASSERT_EQ(CurrentGraphicPool(), job->GraphicPool);
    CurrentGraphicPool()->Image(file, true);
    ASSERT_TRUE(CurrentGraphicPool()->Exists(TGraphicPool::PoolKey(file)));
    {
        // A temporary job (an export) leaves the open job's pictures alone.
        TJobSet temporary(nullptr);
        // Making another job does not change the current one; its pool starts empty and is filled
        // through its own member.
        EXPECT_EQ(CurrentGraphicPool(), job->GraphicPool);
        EXPECT_EQ(temporary.GraphicPool->GetImageCount(), 0);
        temporary.GraphicPool->Image(file, true);
        // Adding a picture to a pool marks the job that owns it as altered.
        EXPECT_TRUE(temporary.GetAltered());
    }
    // The temporary job and its pool are gone by now, though it had loaded the same file.
    EXPECT_TRUE(CurrentGraphicPool()->Exists(TGraphicPool::PoolKey(file)));
    EXPECT_TRUE(DocumentHooks().GraphicExists(TGraphicPool::PoolKey(file)));
    SetCurrentJob(nullptr);
    EXPECT_EQ(CurrentGraphicPool(), nullptr);
}

// A child that says when its job is freed.
struct FreedFlag : plat::Component {
    bool* flag;
    // Passing the owner hands this object to the job, which frees it together with itself. The
    // flag it points to must live longer than the job.
    FreedFlag(plat::Component* owner, bool* f) : plat::Component(owner), flag(f) {}
    ~FreedFlag() override { *flag = true; }
};

TEST_F(JobSetTest, AJobBeingDrawnIsFreedOnlyAfterTheDrawing)
{
    TLabelList* list = sheet(3, 3);
    ASSERT_TRUE(list);
    QImage page(400, 400, QImage::Format_RGB32);
    plat::Canvas canvas(&page);
    PrnRec().Canvas = &canvas;
    // Pixels per micrometre at 96 dots per inch, as an inch has 25400 micrometres.
    PrnRec().ScaleX = PrnRec().ScaleY = 96.0 / 25400;
    PrnRec().PrinterMode = true; // messages after every label
    PrnRec().LastPage = 1;
    PrnRec().ListView = false;

    bool freed = false;
    // Not deleted in this test: the job owns it and frees it at its own end.
    new FreedFlag(job, &freed);
    auto* next = new TJobSet(nullptr);
    int calls = 0;
    // Both start with the value that would fail, so a hook that is never called cannot let the
    // test pass.
    bool nestedDrew = true, freedDuringDrawing = true;
    DocumentHooks().ProcessMessages = [&] {
        // The hook runs once for each of the three labels, but the closing is played through only
        // the first time. Later calls just count.
        if (++calls > 1)
            return;
        // What a closed window would do mid-draw.
        nestedDrew = CurrentJob()->Print(PrnRec());
        // Both requests come while the job is being drawn. Neither takes effect at once: the job
        // stays alive and stays the current one until Print has finished.
        TJobSet* closing = CurrentJob();
        SetCurrentJob(next);
        FreeJobSet(closing);
        freedDuringDrawing = freed;
        EXPECT_EQ(CurrentJob(), closing); // still drawing
    };
    // The waiting switch and release are carried out before this call returns, so `job` points to
    // freed memory until it is set to the next job below.
    EXPECT_TRUE(job->Print(PrnRec()));
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(nestedDrew);
    EXPECT_FALSE(freedDuringDrawing);
    EXPECT_TRUE(freed);
    EXPECT_EQ(CurrentJob(), next);
    job = next; // freed by TearDown
    PrnRec().Canvas = nullptr;
}

} // namespace
