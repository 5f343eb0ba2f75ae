/*
 * Exercises a template set through the bricks, lists and options made in it: streaming, validity,
 * moving and resizing, hit testing, fine adjustment and copying. The fixture gives each test a new
 * job with an A4 template, and ts points to the template set inside that job. Positions and sizes
 * are whole micrometres, so 1000 is 1 mm. Many tests clear the altered flag just before an edit,
 * so that the flag they check afterwards belongs to that edit alone.
 */
#include "DocumentTestSupport.h"
#include "RecordedMessages.h"

#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/TmpSet.h"
#include "foundation/PrnRec.h"
#include "platform/rtl/Exception.h"
#include "platform/vcl/ComponentStream.h"
#include "printing/options/ThermalOptions.h"

namespace {

using qvdoc::DocumentTest;

// A template on A4 with a job around it, so that bricks find their job.
class TemplateTest : public DocumentTest {
protected:
    // 210000 by 297000 is A4 in micrometres; the bounds checked in the tests rest on this size.
    // The job owns the set, so ts is only valid as long as the job is.
    void SetUp() override
    {
        job.MakeNewTemplate(210000, 297000);
        ts = job.TemplateSet;
    }
    // Collects the names in list order and relies on getUTL returning null for the first index
    // past the end.
    std::vector<QString> listNames(const TUserTemplateListSet* option) const
    {
        std::vector<QString> names;
        for (int i = 0; TUserTemplateList* l = option->getUTL(i); ++i)
            names.push_back(l->UserName());
        return names;
    }
    TJobSet job{nullptr};
    TTemplateSet* ts = nullptr;
};

TEST_F(TemplateTest, DefinitionNamesAndRotationsStreamAsCommaTexts)
{
    TLabelDefinition* a = ts->MakePrePrintLabelDefinition(20000, 10000, QStringLiteral("A"));
    EXPECT_EQ(a->UserName(), QStringLiteral("A1")); // definition names are numbered
    // Written straight to the field to get round the numbering, so that the streamed text below
    // holds a plain "A".
    a->FUserName = QStringLiteral("A");
    TUserTemplateList* list = ts->GetUserTemplateListSet()->MakeUserTemplateList(QStringLiteral("List1"));
    TUserTemplate* bricks[3];
    const int32_t rotations[3] = {0, 90, 90};
    for (int i = 0; i < 3; ++i) {
        // The bricks start at 0, 30000 and 60000 and are 20000 wide, so they do not overlap.
        bricks[i] = list->MakeUserTemplate(i * 30000, 0, 20000, 10000, 0);
        bricks[i]->SetRotation(rotations[i]);
    }
    bricks[0]->SetLabelDefinition(a);
    bricks[1]->SetLabelDefinition(a);
    // One entry per brick, each ended by a comma. An empty entry repeats the definition of the
    // brick before it, and "@" stands for no definition: "A", then the same again, then none.
    // Rotations are written out in full even when they repeat.
    EXPECT_EQ(list->GetALL_LDUN(), QStringLiteral("A,,@,"));
    EXPECT_EQ(list->GetRotations(), QStringLiteral("0,90,90,"));
    EXPECT_EQ(a->ReferenceCount(), 2);
    ASSERT_EQ(a->LDBrickList.size(), 2u);

    // Read back through the template set: the names bind to its definitions.
    TJobSet other(nullptr);
    // Reading into a second job shows that the bricks are bound by name to that job's own
    // definition, and that its reference count is built up again from the two bricks using it.
    plat::ReadComponent(plat::WriteComponent(*ts), *other.TemplateSet);
    TUserTemplateList* back = other.TemplateSet->GetUserTemplateListSet()->getUTL(0);
    ASSERT_TRUE(back);
    TLabelDefinition* backA = other.TemplateSet->GetPrePrintLabelDefinitionBYUserName(QStringLiteral("A"));
    ASSERT_TRUE(backA);
    EXPECT_EQ(back->GetTemplateBrick(0)->LabelDefinition(), backA);
    EXPECT_EQ(back->GetTemplateBrick(1)->LabelDefinition(), backA);
    EXPECT_EQ(back->GetTemplateBrick(2)->LabelDefinition(), nullptr);
    EXPECT_EQ(backA->ReferenceCount(), 2);
    EXPECT_EQ(back->GetTemplateBrick(2)->GetRotation(), 90);
    // Reading sets many properties, yet must not leave the template marked as changed.
    EXPECT_FALSE(other.TemplateSet->GetAltered());

    // An empty rotation entry is 0 (not the one before); a bad one fails the read.
    back->SetRotations(QStringLiteral("90,,180,"));
    EXPECT_EQ(back->GetTemplateBrick(1)->GetRotation(), 0);
    EXPECT_EQ(back->GetTemplateBrick(2)->GetRotation(), 180);
    EXPECT_THROW(back->SetRotations(QStringLiteral("90,x,0,")), plat::EConvertError);
    // One entry for three bricks is refused.
    EXPECT_THROW(back->SetALL_LDUN(QStringLiteral("A,")), plat::EConvertError);
}

TEST_F(TemplateTest, PrePrintEditsAlterTheTemplate)
{
    TLabelDefinition* pre = ts->MakePrePrintLabelDefinition(20000, 10000, QStringLiteral("Art"));
    TQzBaseField* f = pre->MakeField(&TQzBaseField::staticClassInfo(), 0, 0, 5000, 5000, QString());
    // Creating the definition and its field may have set the flag, so it is cleared before the
    // edit under test.
    job.SetAltered(false);
    f->SetmuLeft(1000); // would otherwise close without asking
    // The change travels upwards from the field through its definition to the template set and the
    // job. Clearing the job's flag below travels the other way, down to the field.
    EXPECT_TRUE(ts->GetAltered());
    EXPECT_TRUE(job.GetAltered());
    job.SetAltered(false);
    EXPECT_FALSE(f->Altered);
}

TEST_F(TemplateTest, TemplateRotationIsKeptInItsRange)
{
    // From 45 each time: values outside 0 ... 359 (after adding 360) change nothing.
    const struct {
        // Negative values get 360 added once: -90 becomes 270 and -360 becomes 0, but -400 becomes
        // -40 and is refused. 360 is refused as well and is not wrapped to 0.
        int32_t set, stored;
    } cases[] = {{-90, 270}, {90, 90}, {359, 359}, {360, 45}, {-400, 45}, {0, 0}, {-360, 0}};
    TTemplateBrick b;
    for (const auto& c : cases) {
        // Starting from 45 makes a refused value visible, because 45 is then still there.
        b.SetRotation(45);
        b.SetRotation(c.set);
        EXPECT_EQ(b.GetRotation(), c.stored) << c.set;
    }
    EXPECT_EQ(b.Rotation(), 0); // the brick rotation is another value
}

TEST_F(TemplateTest, ListKindsFollowTheirNames)
{
    // Case does not matter, and a name can be header and line at once, as "header line" shows.
    // Label lists are those that are neither, which includes "Jobs", since "Job" alone does not
    // make a header.
    const struct {
        const char* name;
        bool header, line, label;
    } cases[] = {{"Job Header", true, false, false}, {"JOB DETAILS", true, false, false},
                 {"Line 1", false, true, false},     {"List1", false, false, true},
                 {"header line", true, true, false}, {"Jobs", false, false, true}};
    for (const auto& c : cases) {
        TUserTemplateList l(nullptr);
        l.FUserName = QString::fromLatin1(c.name);
        EXPECT_EQ(l.isHeaderDef(), c.header) << c.name;
        EXPECT_EQ(l.isLineDef(), c.line) << c.name;
        EXPECT_EQ(l.isLabelListDef(), c.label) << c.name;
    }
    // A null list is allowed and is of neither kind, so "not a header" does not imply "label
    // list".
    EXPECT_FALSE(TTemplateList::isHeaderDef(nullptr));
    EXPECT_FALSE(TTemplateList::isLabelListDef(nullptr));
}

TEST_F(TemplateTest, OptionListsAreNamedMergedAndMoved)
{
    TUserTemplateListSet* option = ts->GetUserTemplateListSet();
    option->MakeUserTemplateList(QStringLiteral("List1"));
    option->MakeUserTemplateList(QStringLiteral("List3"));
    // The number at the end is replaced by the lowest free one: with List1 and List3 present,
    // "List3" turns into "List2". A name without a number gets one even when it is not taken.
    EXPECT_EQ(option->GetUserTemplateListUniqueUserName(QStringLiteral("List3")), QStringLiteral("List2"));
    EXPECT_EQ(option->GetUserTemplateListUniqueUserName(QStringLiteral("Other")), QStringLiteral("Other1"));
    // A taken name is made unique.
    EXPECT_EQ(option->MakeUserTemplateList(QStringLiteral("list1"))->UserName(), QStringLiteral("list2"));

    TUserTemplate* u1 = option->MakeUserTemplate(0, 0, 5000, 5000, 0, QStringLiteral("List1"));
    option->MakeUserTemplate(0, 10000, 5000, 5000, 0, QStringLiteral("List3"));
    // Adding a list to itself must neither double its brick nor free the list.
    option->AddListToList(QStringLiteral("List1"), QStringLiteral("List1"));
    EXPECT_EQ(option->GetUserTemplateListBYName(QStringLiteral("List1"))->Count(), 1);
    option->AddListToList(QStringLiteral("List1"), QStringLiteral("List3"));
    EXPECT_EQ(option->GetUserTemplateListBYName(QStringLiteral("List1")), nullptr); // freed once empty
    // The moved brick goes behind the one already in List3, hence index 1.
    EXPECT_EQ(option->GetUserTemplateListBYName(QStringLiteral("List3"))->IndexOf(u1), 1);

    // A brick of another option is reported by its index and the others move.
    TUserTemplateListSet stranger(nullptr);
    TUserTemplate* foreign = stranger.MakeUserTemplate(0, 0, 5000, 5000, 0, QStringLiteral("X"));
    QStringList shown;
    {
        // The block ends the recorder before the checks, so the earlier hosts are back by then.
        // Only the prompt of each message is kept.
        qvdoc::RecordedMessages told([&](const char*, const TUserMessage& m) { shown << m.Prompt; });
        // The foreign brick is at index 0 of the selection, which is the number the message
        // reports. It stays in its own list, while u1 still leaves List3 for the new list.
        option->MoveBrickSToList({foreign, u1}, QStringLiteral("Moved"));
    }
    ASSERT_EQ(shown.size(), 1);
    // simplified() folds line breaks and repeated spaces, so the check does not depend on how the
    // message is laid out.
    EXPECT_TRUE(shown[0].simplified().contains(QStringLiteral("ERROR : Cannot find selected brick 0 in UserTemplateListSet 'Option 1'")))
        << shown[0].toStdString();
    EXPECT_EQ(option->GetUserTemplateListBYName(QStringLiteral("Moved"))->IndexOf(u1), 0);
    EXPECT_EQ(stranger.GetUserTemplateListBYName(QStringLiteral("X"))->IndexOf(foreign), 0);
    // Emptied lists are freed: "list2" never held a brick.
    EXPECT_EQ(listNames(option), (std::vector<QString>{QStringLiteral("List3"), QStringLiteral("Moved")}));
}

TEST_F(TemplateTest, NewTemplateSetValues)
{
    // Made without MakeNewTemplate, so unlike the fixture's set it has no paper size and its paper
    // width is 0.
    TTemplateSet fresh(nullptr);
    EXPECT_EQ(fresh.NumofUTLS(), 1);
    EXPECT_EQ(fresh.GetUserTemplateListSet()->UserName(), QStringLiteral("Option 1"));
    EXPECT_FALSE(fresh.CutTemplateExists());
    EXPECT_EQ(fresh.FSplit1, QStringLiteral("00"));
    EXPECT_EQ(fresh.GetDarkness(), 20);
    EXPECT_EQ(fresh.FLineSize, 200);
    EXPECT_EQ(fresh.GetCutPos(), 120);
    EXPECT_EQ(fresh.GetDoublePrint(), 75);
    EXPECT_EQ(fresh.GetCutterAction(), QStringLiteral("THROUGH"));
    EXPECT_EQ(fresh.FIdWord, 19792);
    EXPECT_EQ(fresh.GetSensor(), int(tseReflect));
    EXPECT_EQ(fresh.GetSensitivity(), int(tsvMedium));
    EXPECT_EQ(fresh.GetDelay(), 5000);
    EXPECT_TRUE(fresh.GetRollBack());
    EXPECT_EQ(fresh.GetPaperMuWidth(), 0);
    EXPECT_FALSE(fresh.GetAltered());
    EXPECT_EQ(fresh.GetJSON(), QStringLiteral(R"({"SliceMuWidth":0,"panelMuWidth":0})"));

    // Split codes and image names.
    fresh.FSplit2 = QStringLiteral("12");
    fresh.SetSplit1(QStringLiteral("01"));
    EXPECT_EQ(fresh.FSplit2, QStringLiteral("12"));
    fresh.SetSplit1(QStringLiteral("00"));
    EXPECT_EQ(fresh.FSplit2, QString());
    // An empty top name turns into a fixed default, whereas an empty bottom name takes over the
    // current top name. The order of these calls therefore matters.
    fresh.SetTopImgName(QString());
    EXPECT_EQ(fresh.FTopImgName, QStringLiteral("Rectangle.jpg"));
    fresh.SetTopImgName(QStringLiteral("Top.jpg"));
    fresh.SetBotImgName(QString());
    EXPECT_EQ(fresh.FBotImgName, QStringLiteral("Top.jpg"));

    // The slice settings: panel width only when present; other text ignored.
    fresh.SetJSON(QStringLiteral(R"({"SliceMuWidth":5,"panelMuWidth":7})"));
    fresh.SetJSON(QStringLiteral(R"({"SliceMuWidth":9})"));
    EXPECT_EQ(fresh.GetJSON(), QStringLiteral(R"({"SliceMuWidth":9,"panelMuWidth":7})"));
    // The first text is no JSON at all and the second is valid JSON but not an object; both leave
    // the stored widths untouched.
    fresh.SetJSON(QStringLiteral("not json"));
    fresh.SetJSON(QStringLiteral("[1]"));
    EXPECT_EQ(fresh.GetJSON(), QStringLiteral(R"({"SliceMuWidth":9,"panelMuWidth":7})"));

    // Thermal properties pass through to the thermal options.
    fresh.SetCutPos(200);
    EXPECT_EQ(fresh.ThermOpts()->CutPos(), 200);
    EXPECT_TRUE(fresh.GetAltered());
    // Clearing the set's flag also clears that of its thermal options, which SetCutPos had
    // changed.
    fresh.SetAltered(false);
    EXPECT_FALSE(fresh.ThermOpts()->Altered());
    fresh.SetQzPartNum(QStringLiteral("QZ-100T"));
    EXPECT_EQ(fresh.ThermOpts()->QzPartNum, QStringLiteral("QZ-100T"));
}

TEST_F(TemplateTest, CutTemplateValidity)
{
    // Covers 100000 to 120000 in both directions; the last two rows of the table are placed
    // against it.
    TCutTemplate* existing = ts->MakeCutTemplate(100000, 100000, 20000, 20000);
    // The rows sit on either side of each limit. 190000 + 20000 is exactly the paper width of
    // 210000 and passes, one more fails; likewise 290000 + 7000 meets the height of 297000. A
    // template starting at 120000 only touches the existing one and passes, so shared edges are no
    // overlap.
    const struct {
        int32_t l, t, w, h;
        bool valid;
    } cases[] = {
        {0, 0, 999, 5000, false},        {0, 0, 1000, 1000, true},          {190000, 0, 20000, 5000, true},
        {190001, 0, 20000, 5000, false}, {0, 290000, 5000, 7000, true},     {0, 290000, 5000, 7001, false},
        {-1, 0, 5000, 5000, false},      {110000, 110000, 5000, 5000, false}, {120000, 100000, 5000, 5000, true},
    };
    for (const auto& c : cases) {
        // Making a template does not check it, so even invalid ones exist and can be tested. Each
        // is destroyed before the next row, or it would count as an overlap there.
        TCutTemplate* t = ts->MakeCutTemplate(c.l, c.t, c.w, c.h);
        EXPECT_EQ(ts->CutTemplateValid(t), c.valid) << c.l << "," << c.t << " " << c.w << "x" << c.h;
        ts->DestroyBrick(t);
    }
    EXPECT_TRUE(ts->CutTemplateValid(existing));

    // User templates: inside a cut template, not overlapping, at least 1 mm.
    TUserTemplate* inside = ts->MakeUserTemplate(101000, 101000, 5000, 5000, 0, QStringLiteral("List1"));
    TUserTemplate* across = ts->MakeUserTemplate(118000, 101000, 5000, 5000, 0, QStringLiteral("List1"));
    TUserTemplate* tiny = ts->MakeUserTemplate(110000, 110000, 999, 5000, 0, QStringLiteral("List1"));
    TUserTemplate* overlap = ts->MakeUserTemplate(103000, 103000, 5000, 5000, 0, QStringLiteral("List2"));
    EXPECT_FALSE(ts->UserTemplateValid(inside)); // the overlap in List2 counts
    ts->DestroyBrick(overlap);
    EXPECT_TRUE(ts->UserTemplateValid(inside));
    EXPECT_FALSE(ts->UserTemplateValid(across));
    EXPECT_FALSE(ts->UserTemplateValid(tiny));
}

TEST_F(TemplateTest, MovesCarryUserTemplatesAndRefuseOverlaps)
{
    // The two cut templates share the same height range and leave a gap from 60000 to 70000. Each
    // holds one user template.
    TCutTemplate* a = ts->MakeCutTemplate(10000, 10000, 50000, 30000);
    TCutTemplate* b = ts->MakeCutTemplate(70000, 10000, 50000, 30000);
    TUserTemplate* u = ts->MakeUserTemplate(12000, 12000, 20000, 10000, 0, QStringLiteral("List1"));
    TUserTemplate* v = ts->MakeUserTemplate(72000, 12000, 20000, 10000, 0, QStringLiteral("List1"));
    ts->SetAltered(false);

    // Only the cut template is named, but the user template inside it moves by the same 50000, and
    // the one in the other cut template stays.
    EXPECT_TRUE(job.MoveBricks({a}, 0, 50000));
    EXPECT_EQ(a->FmuTop, 60000);
    EXPECT_EQ(u->FmuTop, 62000);
    EXPECT_EQ(v->FmuTop, 12000);
    EXPECT_TRUE(ts->GetAltered());

    ts->SetAltered(false);
    // 10000 + 60000 and 60000 - 50000 give exactly the place of b. The second move would put the
    // top at 360000, below the paper's end at 297000. A refused move leaves positions and the
    // altered flag as they were.
    EXPECT_FALSE(job.MoveBricks({a}, 60000, -50000)); // onto b
    EXPECT_FALSE(job.MoveBricks({a}, 0, 300000));     // off the paper
    EXPECT_EQ(a->FmuLeft, 10000);
    EXPECT_EQ(a->FmuTop, 60000);
    EXPECT_EQ(u->FmuTop, 62000);
    EXPECT_FALSE(ts->GetAltered());

    // User templates stay inside their cut template; a mix of containers moves nothing.
    EXPECT_TRUE(job.MoveBricks({u}, 25000, 0));
    EXPECT_FALSE(job.MoveBricks({u}, 10000, 0));
    // Moving down by 1000 would fit for either brick alone; it is refused because they lie in
    // different cut templates.
    EXPECT_FALSE(job.MoveBricks({u, v}, 0, 1000));

    // Resizing a cut template that would lose its user template is undone.
    std::vector<TDeltaBrick> shrink(1);
    // 10000 less puts the right edge at 50000, short of the user template's edge at 57000. With
    // 2000 less it is 58000, which still holds it. The vector has one entry per brick.
    shrink[0].dMuWidth = -10000;
    ts->SetAltered(false);
    EXPECT_FALSE(ts->ResizeBricks({a}, shrink));
    EXPECT_EQ(a->GetmuWidth(), 50000);
    EXPECT_FALSE(ts->GetAltered());
    shrink[0].dMuWidth = -2000;
    EXPECT_TRUE(ts->ResizeBricks({a}, shrink));
    EXPECT_EQ(a->GetmuWidth(), 48000);
    // Moving by a resize carries the user templates too.
    std::vector<TDeltaBrick> down(1);
    down[0].dMuTop = 1000;
    EXPECT_TRUE(ts->ResizeBricks({a}, down));
    EXPECT_EQ(u->FmuTop, 63000);

    // The property editor's geometry edits: off the paper is refused.
    EXPECT_FALSE(b->SetProperty(QStringLiteral("muLeft,PT_Integer,195000,NONE")));
    EXPECT_EQ(b->FmuLeft, 70000);
    EXPECT_TRUE(b->SetProperty(QStringLiteral("muWidth,PT_Integer,60000,NONE")));
}

TEST_F(TemplateTest, TemplateOptions)
{
    // An empty name is replaced by a numbered one. The new option becomes the current one at once,
    // and having more than one option locks the cut templates.
    EXPECT_TRUE(ts->MakeNewUTLS(QString()));
    EXPECT_EQ(ts->GetUserTemplateListSet()->UserName(), QStringLiteral("Configuration1"));
    EXPECT_EQ(ts->GetUTLSBYUserName(QStringLiteral("Option 1"))->FPosition, 0);
    EXPECT_EQ(ts->GetUserTemplateListSet()->FPosition, 1);
    EXPECT_TRUE(ts->CutTemplateListLocked());

    TTemplateSet other(nullptr);
    other.MakeNewUTLS(QStringLiteral("Configuration2"));
    // The name is already taken, so the lowest free number is used, which here is smaller than the
    // one asked for.
    EXPECT_TRUE(other.MakeNewUTLS(QStringLiteral("Configuration2")));
    EXPECT_EQ(other.GetUserTemplateListSet()->UserName(), QStringLiteral("Configuration1"));

    ts->MakeNewUTLS(QStringLiteral("Third"));
    QStringList names;
    // Three names are filled in, in position order, yet the result is 2 and so not their count.
    EXPECT_EQ(ts->GetUTLSNameS(names), 2);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Option 1"), QStringLiteral("Configuration1"), QStringLiteral("Third")}));

    // A target past the end is taken as the last position. "Option 1" goes to 2 and the others
    // move up to 0 and 1.
    EXPECT_TRUE(ts->MoveUTLSFromTo(0, 5));
    EXPECT_EQ(ts->GetUTLSBYUserName(QStringLiteral("Option 1"))->FPosition, 2);
    EXPECT_EQ(ts->GetUTLSBYUserName(QStringLiteral("Configuration1"))->FPosition, 0);
    // False when source and target are the same, and also when the source does not exist.
    EXPECT_FALSE(ts->MoveUTLSFromTo(2, 2));
    EXPECT_FALSE(ts->MoveUTLSFromTo(7, 0));

    // The current option cannot be destroyed; another can, the rest close up.
    ts->DestroyUTLS(ts->GetUserTemplateListSet()->FPosition);
    EXPECT_EQ(ts->NumofUTLS(), 3);
    ts->DestroyUTLS(0);
    EXPECT_EQ(ts->NumofUTLS(), 2);
    EXPECT_EQ(ts->GetUTLSBYUserName(QStringLiteral("Option 1"))->FPosition, 1);
    EXPECT_TRUE(ts->MakeCurrentUTLS(1));
    EXPECT_EQ(ts->GetUserTemplateListSet()->UserName(), QStringLiteral("Option 1"));
    // False because that option is already current.
    EXPECT_FALSE(ts->MakeCurrentUTLS(1));
    // Removes "Third" and leaves a single option, which unlocks the cut templates again.
    ts->DestroyUTLS(0);
    EXPECT_FALSE(ts->CutTemplateListLocked());
}

TEST_F(TemplateTest, HitsFollowTheShowActionsInTemplateMode)
{
    TCutTemplate* cut = ts->MakeCutTemplate(10000, 10000, 50000, 30000);
    TUserTemplate* user = ts->MakeUserTemplate(12000, 12000, 20000, 10000, 0, QStringLiteral("List1"));
    bool templateMode = false, showCut = true, showUser = true;
    // The hooks capture the locals by reference, so the loop switches the mode by assigning to
    // them, without installing new hooks.
    DocumentHooks().TemplateMode = [&] { return templateMode; };
    DocumentHooks().ShowCutTemplates = [&] { return showCut; };
    DocumentHooks().ShowUserTemplates = [&] { return showUser; };
    // The point at 15000 lies in both templates, the one at 50000, 30000 only in the cut template.
    // The user template wins while it is shown, and hiding it exposes the cut template. Outside
    // template mode the show flags have no effect: user templates are hit even when hidden, cut
    // templates not at all.
    const struct {
        bool templateMode, showCut, showUser;
        int32_t x, y;
        TBrick* hit;
    } cases[] = {
        {false, true, true, 15000, 15000, user}, {false, true, true, 50000, 30000, nullptr}, // no cut templates outside
        {true, true, true, 15000, 15000, user},  {true, true, true, 50000, 30000, cut},
        {true, true, false, 15000, 15000, cut},  {true, false, false, 15000, 15000, nullptr},
        {false, false, false, 15000, 15000, user},
    };
    for (const auto& c : cases) {
        templateMode = c.templateMode;
        showCut = c.showCut;
        showUser = c.showUser;
        EXPECT_EQ(ts->GetItematXY(c.x, c.y), c.hit) << c.templateMode << c.showCut << c.showUser << " " << c.x;
        // The job must give the same answer as its template set.
        EXPECT_EQ(job.GetItemATXY(c.x, c.y), c.hit);
    }
}

TEST_F(TemplateTest, DesignTypeFollowsPartNumbers)
{
    // The part number of the current job counts as well: "TB/12" alone is a terminal block, but
    // with "PP/4" in the current job it becomes a patch panel. Case matters, since "tb/12" falls
    // back to dtLW, the type for numbers that match neither.
    const struct {
        const char* own;
        const char* current;
        TJobDesignType type;
    } cases[] = {{"Qz-PP24", "", dtPatchPanel}, {"TB/12", "", dtTerminalBlock}, {"TB/12", "PP/4", dtPatchPanel},
                 {"tb/12", "", dtLW},           {"LW-1", "", dtLW}};
    TJobSet current(nullptr);
    SetCurrentJob(&current);
    for (const auto& c : cases) {
        TTemplateSet t(nullptr);
        t.SetQzPartNum(QString::fromLatin1(c.own));
        current.TemplateSet->SetQzPartNum(QString::fromLatin1(c.current));
        EXPECT_EQ(t.GetDesignType(), c.type) << c.own << " " << c.current;
    }
}

TEST_F(TemplateTest, FineAdjustmentScalesBricksAndNeedsAPaperSize)
{
    TCutTemplate* c = ts->MakeCutTemplate(10000, 20000, 50000, 30000);
    ts->SetTemplatemuLeftShift(100);
    // The scale is the shifted width over the paper width: (210000 + 52500) / 210000 = 1.25.
    ts->SetTemplatemuWidthShift(52500); // a quarter wider
    EXPECT_TRUE(ts->CommitFineAdjust());
    // ceil(1.25 x 10000) and floor(1.25 x (10000 + 50000 - 1)).
    EXPECT_EQ(c->FmuLeft, 100 + 12500);
    // The last covered position is 59999, and 1.25 times that is 74998.75, cut to 74998. From
    // 12500 to there, both ends counted, the width is 62499. The left shift of 100 moves the brick
    // but does not enter its width.
    EXPECT_EQ(c->GetmuWidth(), 74998 - 12500 + 1);
    EXPECT_EQ(c->GetmuHeight(), 30000);
    // A commit uses up the shift, so a second one would not scale the bricks again.
    EXPECT_EQ(ts->FTemplatemuWidthShift, 0);

    // Paper without a size has no scale: the shifts stay pending.
    TTemplateSet empty(nullptr);
    TCutTemplate* d = empty.MakeCutTemplate(1000, 1000, 5000, 5000);
    empty.SetTemplatemuWidthShift(500);
    EXPECT_FALSE(empty.CommitFineAdjust());
    EXPECT_EQ(d->GetmuWidth(), 5000);
    EXPECT_EQ(empty.FTemplatemuWidthShift, 500);
}

TEST_F(TemplateTest, AssignCopiesTemplateProperties)
{
    ts->SetCategory(QStringLiteral("Cat"));
    ts->SetQzPartNum(QStringLiteral("P-1"));
    // In comma text the quotes keep "a b" together, so this makes two notes and not three.
    ts->SetNotesCommaText(QStringLiteral("\"a b\",c"));
    ts->SetCutPos(180);
    ts->SetJSON(QStringLiteral(R"({"SliceMuWidth":3,"panelMuWidth":4})"));
    // Made only so that the last check can show that it is not copied.
    ts->MakeCutTemplate(0, 0, 5000, 5000);
    TTemplateSet copy(nullptr);
    copy.assign(*ts);
    EXPECT_EQ(copy.FCAT, QStringLiteral("Cat"));
    EXPECT_EQ(copy.ThermOpts()->QzPartNum, QStringLiteral("P-1"));
    EXPECT_EQ(copy.Notes, (QStringList{QStringLiteral("a b"), QStringLiteral("c")}));
    EXPECT_EQ(copy.GetCutPos(), 180);
    // The copy began without a paper size, so this value can only come from the source.
    EXPECT_EQ(copy.GetPaperMuWidth(), 210000);
    EXPECT_EQ(copy.GetJSON(), ts->GetJSON());
    EXPECT_FALSE(copy.CutTemplateExists()); // bricks are not template properties
}

} // namespace
