// The build-settings base window through a small editor of its own: the
// session on a real job, builds, splits and data fields, and that what they
// change survives saving and loading the job.
#include "document/CNTSet.h"
#include "document/DataStreams.h"
#include "document/JobInfo.h"
#include "document/LabSet.h"
#include "document/ListData.h"
#include "document/TextField.h"
#include "document/TmpSet.h"
#include "editing/BaseBuildForm.h"
#include "editing/BuildSettingsControls.h"
#include "editing/EdObj.h"
#include "editing/PrnOpts.h"
#include "foundation/ui/QzToggleButton.h"
#include "designer/DesignBox.h"
#include "foundation/Utils.h"
#include "foundation/regutils.h"
#include "platform/rtl/Exception.h"
#include "tests/editing/EditingTestSupport.h"

#include <QAction>
#include <QFileInfo>
#include <QFontDialog>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <map>
#include <gtest/gtest.h>

using namespace edtest;

namespace {

// A concrete editor that takes its split from the label data and writes down the calls the base
// makes into it. The constructor body runs after the base has been built, so firing OnFieldChanged
// there with 7, 8, 9 reaches a handler only if the base constructor has already stored it.
class TTestEditor : public TfrmBaseBuildSettings {
public:
    TTestEditor(QWidget* owner, TFieldChangedEvent a, TSplitConfigChangedEvent b)
        : TfrmBaseBuildSettings(owner, std::move(a), std::move(b))
    {
        // An editor's own creation code may already fire the handlers.
        if (OnFieldChanged)
            OnFieldChanged(this, 7, 8, 9);
    }
    TBuildFormParams params = 409;
    // A negative value leaves the count to the base class; zero or more replaces it, which lets a
    // test ask for page counts that the job does not have.
    int pages = -1;
    QStringList calls;
    TBuildFormParams GetParams() override { return params; }
    int GetSplitAcross() override { return GetLData(-1)->SplitAcross(); }
    int GetSplitDown() override { return GetLData(-1)->SplitDown(); }
    int GetPageCount() override { return pages >= 0 ? pages : TfrmBaseBuildSettings::GetPageCount(); }
    void CurrentBuildChanged() override { calls << "CurrentBuildChanged"; }
    void SetLayout(bool dataEntry, bool fields) override
    {
        calls << QStringLiteral("SetLayout(%1,%2)").arg(dataEntry).arg(fields);
    }
};

// One 60 x 40 mm label list whose definition has no field yet: the session
// makes its row counter and row field.
TJobSet* MakeBuildJob()
{
    // The job is handed over as a plain pointer and the caller passes it on to SetCurrentJob.
    // Template and brick share position and size, 10000, 10000, 60000 x 40000, so the brick lies
    // exactly on the one label of List1.
    auto* job = new TJobSet(nullptr);
    job->MakeNewTemplate(210000, 297000);
    TTemplateSet* ts = job->TemplateSet;
    ts->MakeCutTemplate(10000, 10000, 60000, 40000);
    ts->MakeUserTemplate(10000, 10000, 60000, 40000, 0, QStringLiteral("List1"));
    job->MakeLabelDefinition(60000, 40000, 0, QStringLiteral("Build 1"));
    job->MakeLabelBrick(10000, 10000, 60000, 40000, 0, QStringLiteral("Build 1"), QStringLiteral("Build 1"));
    job->JobInfo->FJobDescription = QStringLiteral("Rack A");
    return job;
}

void GiveValue(TJobSet& job, const QString& counter, const QString& value)
{
    TCounter* c = job.CounterSet->GetCounterByUserName(counter);
    ASSERT_NE(c, nullptr) << counter.toStdString();
    // Every call adds one more wheel holding a single value, so a counter that already has wheels
    // must be emptied first if its old data is not to count. The assertion above leaves only this
    // helper, not the calling test.
    c->MakeNewWheel(QStringLiteral("W"))->Cogs = {value};
}

class BaseBuildFormTest : public EditingTest {
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        // The job has to be current before the next lines, because job() reads CurrentJob and the
        // selection is made from the user template of that job.
        SetCurrentJob(MakeBuildJob());
        // The page view's selection: the template the bricks are made on.
        selection = std::make_unique<TSelectedBricks>(nullptr);
        selection->Add(TDocItem{job().GetUserTemplateListset()->getUTL(0)->GetUserTemplate(0), nullptr}, false);
        shell.selection = selection.get();
        // Null handlers keep the constructor of the test editor from firing anything; the
        // recording handlers are attached afterwards, so events starts out empty.
        editor = std::make_unique<TTestEditor>(nullptr, nullptr, nullptr);
        editor->AfterBuildChanged = [this](TfrmBaseBuildSettings*, int b) { events << QStringLiteral("Build%1").arg(b); };
        editor->OnSplitConfigChanged = [this](TfrmBaseBuildSettings*, int a, int l, int b, int d) {
            events << QStringLiteral("Split(%1,%2,%3,%4)").arg(a).arg(l).arg(b).arg(d);
        };
    }
    void TearDown() override
    {
        // The editor goes first, while the selection and the job it worked with still exist. The
        // shell then lets go of the selection before that is freed, so it never holds a pointer to
        // a deleted object.
        editor.reset();
        shell.selection = nullptr;
        selection.reset();
        EditingTest::TearDown();
    }
    TJobSet& job() { return *CurrentJob(); }
    QStringList counterNames()
    {
        QStringList names;
        job().CounterSet->GetCounterNames(names);
        // Sorted, so that the expected lists do not depend on the order in which the counter set
        // keeps its counters.
        names.sort();
        return names;
    }
    std::unique_ptr<TSelectedBricks> selection;
    std::unique_ptr<TTestEditor> editor;
    QStringList events;
};

TEST_F(BaseBuildFormTest, ValuesOfTheBase)
{
    // The luminance step of factor 1 may move a channel by one.
    struct ColourCase {
        int index;
        QColor colour;
    };
    for (const ColourCase& c : {ColourCase{-1, QColor(244, 164, 96)}, ColourCase{999, QColor(244, 164, 96)},
                                ColourCase{0, QColor(244, 164, 96)}, ColourCase{9, QColor(86, 169, 207)},
                                ColourCase{15, QColor(255, 255, 194)}}) {
        const QColor got = editor->getBuildColour(c.index);
        // The three channel differences are added up and may reach 2 in total. BuildLineColour
        // does not go through the luminance step, so it is compared exactly below.
        EXPECT_LE(std::abs(got.red() - c.colour.red()) + std::abs(got.green() - c.colour.green())
                      + std::abs(got.blue() - c.colour.blue()),
                  2)
            << c.index;
        EXPECT_EQ(BuildLineColour(c.index), c.colour) << c.index;
    }
    EXPECT_EQ(editor->getBuildColour(-1), editor->getBuildColour(0));
    // Index 9 has the colour of index 1, but 999 gets the colour of 0, as -1 does. An index far
    // out of range is thus not wrapped round by eight, which would lead from 999 to 7.
    EXPECT_EQ(editor->getBuildColour(999), editor->getBuildColour(0));
    EXPECT_EQ(editor->getBuildColour(9), editor->getBuildColour(1));

    struct PageCase {
        int pages, asked, expected;
    };
    // The page index is held between 0 and the page count less one: 5 of 3 pages becomes 2 and -4
    // becomes 0. Without pages the upper limit would be -1, so 0 has to win.
    for (const PageCase& c : {PageCase{3, 5, 2}, PageCase{0, 5, 0}, PageCase{3, 1, 1}, PageCase{3, -4, 0}}) {
        editor->pages = c.pages;
        editor->SetPageIndex(c.asked);
        EXPECT_EQ(editor->PageIndex(), c.expected) << c.pages << " pages, asked " << c.asked;
    }

    // An EndUpdate without a BeginUpdate must not take the count below zero, or the next
    // BeginUpdate would only bring it back to zero and the editor would not count as updating.
    editor->EndUpdate();
    EXPECT_EQ(editor->UpdateCount(), 0);
    editor->DisableControls();
    editor->BeginUpdate();
    // EnableControls does not end the update opened by BeginUpdate. Of the two EndUpdate calls
    // that follow, one more than was opened, the last has to leave the count at zero.
    editor->EnableControls();
    EXPECT_TRUE(editor->IsUpdating());
    editor->EndUpdate();
    editor->EndUpdate();
    EXPECT_EQ(editor->UpdateCount(), 0);

    // An editor that overrides only GetParams can be created, but the base has no split of its own
    // to offer: both getters throw, so an editor that is asked for its split must override them.
    struct TBareEditor : TfrmBaseBuildSettings {
        TBareEditor() : TfrmBaseBuildSettings(nullptr, nullptr, nullptr) {}
        TBuildFormParams GetParams() override { return 0; }
    } bare;
    EXPECT_THROW(bare.GetSplitDown(), plat::Exception);
    EXPECT_THROW(bare.GetSplitAcross(), plat::Exception);
}

TEST_F(BaseBuildFormTest, UnitAlreadyInForceStoresNothing)
{
    // Code 2 is the one that unitMM stands for, so the first call asks for what is already set. It
    // must neither fire the event nor write the setting; the change to inches does both, once.
    UnitsCode() = 2;
    int fired = 0;
    editor->AfterUnitsChanged = [&](TfrmBaseBuildSettings*, int) { ++fired; };
    editor->SetMeasurementUnit(unitMM);
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(ReadRegString(0, QStringLiteral("settings"), QStringLiteral("Units")).isEmpty());
    editor->SetMeasurementUnit(unitInch);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(ReadRegString(0, QStringLiteral("settings"), QStringLiteral("Units")), QStringLiteral("inches"));
}

TEST_F(BaseBuildFormTest, RegistryStoresTheHandlersBeforeEditorCode)
{
    RegisterBuildFormClass(QStringLiteral("TTestEditor"),
                           [](QWidget* owner, TFieldChangedEvent a, TSplitConfigChangedEvent b) {
                               return new TTestEditor(owner, std::move(a), std::move(b));
                           });
    // The name is registered as "TTestEditor" and asked for in lower case, so the lookup ignores
    // case. The text in seen is written during construction, which works only if the handlers are
    // passed to the constructor and not assigned to the finished editor. With no owner given, the
    // caller has to delete the result.
    QString seen;
    std::unique_ptr<TfrmBaseBuildSettings> made(CreateBuildForm(
        QStringLiteral("ttesteditor"), nullptr,
        [&](TfrmBaseBuildSettings*, int s, int b, int l) { seen = QStringLiteral("%1 %2 %3").arg(s).arg(b).arg(l); },
        nullptr));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(seen, QStringLiteral("7 8 9"));
    EXPECT_EQ(made->Params(), 409);
    EXPECT_EQ(CreateBuildForm(QStringLiteral("TNoSuchEditor"), nullptr, nullptr, nullptr), nullptr);
}

TEST_F(BaseBuildFormTest, ExecuteWithoutUserTemplatesDoesNothing)
{
    auto* bare = new TJobSet(nullptr);
    TJobSet* old = CurrentJob();
    // The new job is made current before the old one is deleted, so CurrentJob does not point at a
    // deleted job in between.
    SetCurrentJob(bare);
    delete old;
    int fired = 0;
    // One counter serves all the handlers, so a single check of zero covers every callback of a
    // session. The early exit must also leave Initialising off, otherwise the editor would go on
    // as if a session were still starting.
    editor->OnInitSession = editor->AfterExecute = editor->OnPreBuild = [&](TfrmBaseBuildSettings*) { ++fired; };
    editor->OnNewUserTemplateListSet = [&](TfrmBaseBuildSettings*, TUserTemplateListSet*) { ++fired; };
    EXPECT_FALSE(editor->Execute(false));
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(editor->CurrentBuild(), 0);
    EXPECT_FALSE(editor->Initialising());
}

TEST_F(BaseBuildFormTest, ExecuteMakesTheRowCounterAndField)
{
    QStringList order;
    editor->OnInitSession = [&](TfrmBaseBuildSettings*) { order << "InitSession"; };
    editor->OnNewUserTemplateListSet = [&](TfrmBaseBuildSettings*, TUserTemplateListSet*) { order << "NewSet"; };
    editor->OnPreBuild = [&](TfrmBaseBuildSettings*) { order << "PreBuild"; };
    editor->AfterExecute = [&](TfrmBaseBuildSettings*) { order << "AfterExecute"; };
    ASSERT_TRUE(editor->Execute(false));
    // The whole order matters here: the session is initialised before the template list set is
    // announced, OnPreBuild follows, and AfterExecute comes last, when a handler may rely on the
    // finished session.
    EXPECT_EQ(order, (QStringList{"InitSession", "NewSet", "PreBuild", "AfterExecute"}));
    EXPECT_EQ(editor->CurrentBuild(), 1);
    EXPECT_EQ(events, QStringList{"Build1"});
    EXPECT_EQ(counterNames(), QStringList{"Build 1"});
    ASSERT_EQ(editor->FieldCount(), 1);
    TQzBaseField* f = editor->getField(0);
    EXPECT_EQ(f->UserName(), QStringLiteral("Field1"));
    EXPECT_EQ(f->CounterName(), QStringLiteral("Build 1"));
    // The label is not split, so the one field that Execute makes covers all of its 60000 x 40000.
    EXPECT_EQ(f->muWidth(), 60000);
    EXPECT_EQ(f->muHeight(), 40000);
    EXPECT_EQ(editor->CurrentBaseField(), f);
    EXPECT_EQ(editor->CurrentCounter(), job().CounterSet->GetCounterByUserName(QStringLiteral("Build 1")));
    EXPECT_THROW(editor->getField(1), plat::Exception);
    EXPECT_EQ(editor->FieldByName(QStringLiteral("Field1")), f);

    // Replacing a field by itself is no change and gives -1. Replacing it by null takes it out of
    // the editor's list and gives 0, the index at which getField found it.
    EXPECT_EQ(editor->ReplaceField(f, f), -1);
    EXPECT_EQ(editor->FieldCount(), 1);
    EXPECT_EQ(editor->ReplaceField(f, nullptr), 0);
    EXPECT_EQ(editor->FieldCount(), 0);
}

TEST_F(BaseBuildFormTest, AddBuildFiresOnceAndMakesTheBuild)
{
    ASSERT_TRUE(editor->Execute(false));
    // Execute has already reported Build1 and may have set the layout, so both records are emptied
    // to let the checks see only what AddBuild does.
    events.clear();
    editor->calls.clear();
    editor->AddBuild();
    EXPECT_EQ(events, QStringList{"Build2"});
    EXPECT_EQ(editor->CurrentBuild(), 2);
    EXPECT_EQ(editor->BuildCount(), 2);
    EXPECT_TRUE(editor->calls.contains(QStringLiteral("SetLayout(1,1)")));
    EXPECT_EQ(counterNames(), (QStringList{"Build 1", "Build 2"}));
    ASSERT_EQ(editor->FieldCount(), 1);
    EXPECT_EQ(editor->getField(0)->CounterName(), QStringLiteral("Build 2"));
    EXPECT_GE(editor->DataStreams().BuildCount(), 2);
    TLabelDefinition* def = job().GetLabelDefinitionByUserName(QStringLiteral("Build 2"));
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(job().Labelset->LabelListSet->NumOfLabelBricksByDefinition(def), 1) << "one brick on the selected template";
}

TEST_F(BaseBuildFormTest, DeletingDataFields)
{
    ASSERT_TRUE(editor->Execute(false));
    TQzBaseField* only = editor->getField(0);
    // The last field of a build cannot be deleted; the call answers false and does not raise.
    EXPECT_FALSE(editor->DeleteQzDataField(only));
    EXPECT_EQ(editor->FieldCount(), 1);

    // A second field showing the same counter: deleting it keeps the counter.
    TLabelDefinition* def = job().GetLabelDefinitionByUserName(QStringLiteral("Build 1"));
    TQzBaseField* twin = def->MakeTextField(0, 30000, 60000, 10000, QStringLiteral("Field2"));
    twin->SetCounterName(QStringLiteral("Build 1"));
    // The field was made on the definition directly, without the editor, whose own list shows it
    // only after UpdateFields.
    editor->UpdateFields();
    ASSERT_EQ(editor->FieldCount(), 2);
    EXPECT_TRUE(editor->DeleteQzDataField(twin));
    EXPECT_EQ(editor->FieldCount(), 1);
    EXPECT_EQ(counterNames(), QStringList{"Build 1"});
    // The counter stays because Field1 still shows it, and the split is back to one row together
    // with the number of fields.
    EXPECT_EQ(editor->GetLData(0)->SplitDown(), 1);

    // A field whose counter is missing raises and leaves the job as it was.
    TQzBaseField* lost = def->MakeTextField(0, 30000, 60000, 10000, QStringLiteral("Field2"));
    lost->SetCounterName(QStringLiteral("Build 1 Row 7"));
    editor->UpdateFields();
    ASSERT_EQ(editor->FieldCount(), 2);
    // The counter has to be looked up before anything is taken away. Were the field removed first,
    // the exception would leave the job one field short, which this count and the ones after the
    // catch would show.
    const int fieldsBefore = def->NumOfFields();
    try {
        editor->DeleteQzDataField(lost);
        ADD_FAILURE() << "no error";
    } catch (const plat::Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot locate counter \"Build 1 Row 7\" in DeleteQzDataField"));
    }
    EXPECT_EQ(def->NumOfFields(), fieldsBefore);
    EXPECT_EQ(editor->FieldCount(), 2);
    EXPECT_EQ(def->GetFieldByUserName(lost->UserName()), lost);
}

TEST_F(BaseBuildFormTest, SplitChangeAsksBeforeLosingData)
{
    ASSERT_TRUE(editor->Execute(false));
    ASSERT_TRUE(editor->ChangeSplitConfig(1, 4, false, 0, 0, true, true));
    ASSERT_EQ(counterNames(),
              (QStringList{"Build 1 Row 1", "Build 1 Row 2", "Build 1 Row 3", "Build 1 Row 4"}));

    struct Case {
        int down;
        QStringList filledRows;
        QString prompt; // empty: nothing asked
    };
    const QString tail = QStringLiteral(" will be deleted Are you sure you want to change the label split?");
    for (const Case& c : {Case{2, {"3", "4"}, QStringLiteral("Data entered in lines 3 to 4") + tail},
                          Case{3, {"4"}, QStringLiteral("Data entered in line 4") + tail},
                          Case{2, {"1", "2"}, QString()}}) {
        for (int r = 1; r <= 4; ++r) {
            TCounter* counter = job().CounterSet->GetCounterByUserName(QStringLiteral("Build 1 Row %1").arg(r));
            // Values left from the case before would alter the prompt, so each row starts without
            // wheels. DestroyWheel works by name, and taking wheel 0 until none is left avoids
            // indices that shift during the loop.
            while (counter->WheelCount() > 0)
                counter->DestroyWheel(counter->getWheel(0)->UserName());
            if (c.filledRows.contains(QString::number(r)))
                GiveValue(job(), counter->UserName(), QStringLiteral("v"));
            // The wheels were changed on the counter itself, so this is called for emptied and
            // filled rows alike before the split looks for entered data.
            editor->FillOutputLayer(counter);
        }
        prompts.clear();
        headers.clear();
        // No is the answer kept ready for the question. In the last case it goes unused, and the
        // change is applied although the answer would have refused it.
        answers = {plat::mrNo};
        const bool applied = editor->ChangeSplitConfig(1, c.down, false, 0, 0, false, true);
        if (c.prompt.isEmpty()) {
            EXPECT_TRUE(prompts.isEmpty()) << c.down;
            EXPECT_TRUE(applied);
            // The change went through, so only two rows exist from here on. The loop could not
            // fill rows 3 and 4 again, which is why the case without a prompt has to be the last
            // one.
            break;
        }
        ASSERT_EQ(prompts.size(), 1) << c.down;
        EXPECT_EQ(prompts[0], c.prompt);
        EXPECT_EQ(headers[0], QStringLiteral("Label Rows"));
        EXPECT_FALSE(applied);
        EXPECT_EQ(counterNames().size(), 4) << "a refused change keeps every row";
    }
    EXPECT_EQ(counterNames(), (QStringList{"Build 1 Row 1", "Build 1 Row 2"}));
    EXPECT_EQ(events.last(), QStringLiteral("Split(1,0,0,2)"));
}

TEST_F(BaseBuildFormTest, SplitBuildAndFieldSurviveSaveAndReload)
{
    ASSERT_TRUE(editor->Execute(false));
    ASSERT_TRUE(editor->ChangeSplitConfig(1, 2, false, 0, 0, true, true));
    // The field is asked for with the plain series name "Build 1", yet it becomes a third row: the
    // split grows from 2 to 3 and its counter is "Build 1 Row 3".
    TQzBaseField* added = editor->AddQzDataField(&TQzTextField::staticClassInfo(), QStringLiteral("Build 1"), 0, 0);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(editor->GetLData(0)->SplitDown(), 3);
    editor->AddBuild();

    const QStringList counters = counterNames();
    EXPECT_EQ(counters, (QStringList{"Build 1 Row 1", "Build 1 Row 2", "Build 1 Row 3", "Build 2"}));
    TLabelDefinition* def = job().GetLabelDefinitionByUserName(QStringLiteral("Build 1"));
    ASSERT_EQ(def->NumOfFields(), 3);
    struct Row {
        QString field, counter;
        int top, height;
    };
    // A split into two shares the label height of 40000, so the rows start at 0 and 20000. The
    // added third field leaves these two where they were.
    const std::vector<Row> rows = {{"Field1", "Build 1 Row 1", 0, 20000}, {"Field2", "Build 1 Row 2", 20000, 20000}};
    for (const Row& r : rows) {
        TQzBaseField* f = def->GetFieldByUserName(r.field);
        ASSERT_NE(f, nullptr) << r.field.toStdString();
        EXPECT_EQ(f->CounterName(), r.counter);
        EXPECT_EQ(f->muTop(), r.top);
        EXPECT_EQ(f->muHeight(), r.height);
    }
    EXPECT_EQ(added->CounterName(), QStringLiteral("Build 1 Row 3"));
    const int bricks = job().Labelset->NumOfLabelBrickS();

    // The file is loaded into a separate job set, so nothing found there can come from the job
    // still open in the editor.
    const QString file = WriteJob(job(), path(QStringLiteral("split.qzj")));
    TJobSet loaded(nullptr);
    ASSERT_TRUE(loaded.LoadFromFile(file, false));
    QStringList names;
    loaded.CounterSet->GetCounterNames(names);
    names.sort();
    EXPECT_EQ(names, counters);
    EXPECT_EQ(loaded.Labelset->NumOfLLS(), 2);
    TLabelDefinition* back = loaded.GetLabelDefinitionByUserName(QStringLiteral("Build 1"));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->NumOfFields(), 3);
    for (const Row& r : rows) {
        TQzBaseField* f = back->GetFieldByUserName(r.field);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->CounterName(), r.counter);
        EXPECT_EQ(f->muTop(), r.top);
    }
    EXPECT_NE(loaded.GetLabelDefinitionByUserName(QStringLiteral("Build 2")), nullptr);
    // The number of bricks is compared with the count taken before saving, so the brick made by
    // AddBuild has to come back as well.
    EXPECT_EQ(loaded.Labelset->NumOfLabelBrickS(), bricks);
}

// Deleting a field names the rest "Field1".."FieldN" in z order, which is
// not the row order: a new session must still bind each row's field to its
// own series, not to the one its new name stands for.
TEST_F(BaseBuildFormTest, RowFieldsKeepTheirSeriesAfterTheirNamesFollowTheZOrder)
{
    ASSERT_TRUE(editor->Execute(false));
    ASSERT_TRUE(editor->ChangeSplitConfig(1, 3, false, 0, 0, true, true));
    TLabelDefinition* def = job().GetLabelDefinitionByUserName(QStringLiteral("Build 1"));
    ASSERT_EQ(def->NumOfFields(), 3);
    // The fields belong to the job and outlive the editor, so their addresses can serve as keys
    // even after the names change and a new session begins.
    std::map<TQzBaseField*, QString> series;
    for (TQzBaseField* f : def->FieldSet->FieldList)
        series[f] = f->CounterName();
    // Making and at once destroying an extra field is enough to set off the renaming. The map was
    // filled earlier, so the extra field is not in it.
    ASSERT_TRUE(def->DestroyField(def->MakeTextField(0, 0, 5000, 5000, QString())));
    ASSERT_EQ(def->GetFieldByUserName(QStringLiteral("Field1"))->CounterName(), QStringLiteral("Build 1 Row 3"))
        << "the z order is the row order; the case shows nothing";

    const auto newSession = [&] {
        // A new editor on the same job stands for closing and reopening the window; what it knows
        // about rows and fields has to be worked out again by Execute.
        editor = std::make_unique<TTestEditor>(nullptr, nullptr, nullptr);
        return editor->Execute(false);
    };
    ASSERT_TRUE(newSession());
    // No fourth counter may appear: a field bound by its new name would have asked for a different
    // series than the one it shows.
    EXPECT_EQ(counterNames(), (QStringList{"Build 1 Row 1", "Build 1 Row 2", "Build 1 Row 3"}));
    for (const auto& [field, counter] : series)
        EXPECT_EQ(field->CounterName(), counter) << field->UserName().toStdString();

    // A "Field r" whose series is gone is still row r's field.
    TQzBaseField* second = def->GetFieldByUserName(QStringLiteral("Field2"));
    second->SetCounterName(QStringLiteral("Build 1 Row 9"));
    ASSERT_TRUE(newSession());
    EXPECT_EQ(second->CounterName(), QStringLiteral("Build 1 Row 2"));
    EXPECT_EQ(def->NumOfFields(), 3);
}

} // namespace

namespace {

// Stands in for a designer view. The calls are only written down, but the box is a real
// TDesignBox, so a test can see whether an update is still open and how often it redraws.
class TRecordingDesigner : public IBaseDesigner {
public:
    TDesignBox box;
    QStringList calls;
    TDesignBox* DesignBox() override { return &box; }
    void SetActiveListIndex(int i) override { calls << QStringLiteral("List%1").arg(i); }
    void UpdateLabelData() override { calls << "UpdateLabelData"; }
};

class TRecordingController : public IPanelViewController {
public:
    QStringList calls;
    void SelectSplitItems(int b, int l, int r) override { calls << QStringLiteral("%1,%2,%3").arg(b).arg(l).arg(r); }
};

// Adds what the panel tests look at. BeforePrint writes into order, which a test's own handlers
// can share to show the sequence, and setCurrentLabel puts the editor on a label without going
// through a selection.
class TPanelEditor : public TTestEditor {
public:
    using TTestEditor::TTestEditor;
    int activeSplitChanges = 0;
    QStringList order;
    void ActiveSplitChanged() override { ++activeSplitChanges; }
    void BeforePrint() override { order << "BeforePrint"; }
    QString ClassDescription() override { return QStringLiteral("Test Editor"); }
    void setCurrentLabel(TLabelDefinition* d) { fCurrentLabel = d; }
};

// Runs the panel editor on the job of the base fixture, with the label already split into two
// rows. The plain editor is dropped, so these tests must not use it. If an assertion in SetUp
// fails, the test body is skipped but TearDown still runs.
class BaseBuildPanelTest : public BaseBuildFormTest {
protected:
    void SetUp() override
    {
        BaseBuildFormTest::SetUp();
        editor.reset();
        panel = std::make_unique<TPanelEditor>(nullptr, nullptr, nullptr);
        ASSERT_TRUE(panel->Execute(false));
        ASSERT_TRUE(panel->ChangeSplitConfig(1, 2, false, 0, 0, true, true));
    }
    void TearDown() override
    {
        // Freed before the base fixture releases the selection and the job that the panel works
        // on.
        panel.reset();
        BaseBuildFormTest::TearDown();
    }
    std::unique_ptr<TPanelEditor> panel;
};

TEST_F(BaseBuildPanelTest, SelectPanelSplitMakesTheLineCurrent)
{
    TRecordingDesigner device, labels;
    TRecordingController controller;
    QStringList fired;
    panel->OnFieldChanged = [&](TfrmBaseBuildSettings*, int s, int b, int l) {
        fired << QStringLiteral("Field(%1,%2,%3)").arg(s).arg(b).arg(l);
    };
    panel->NeedDataEntryRefresh = [&](TfrmBaseBuildSettings*) { fired << "Refresh"; };
    panel->OnFocusWheel = [&](TfrmBaseBuildSettings*, bool, bool, TQzBaseField* f, QChar) {
        fired << "Focus:" + f->CounterName();
        EXPECT_TRUE(device.box.isUpdating()) << "the boxes stay in their update until the end";
    };
    int redraws = 0;
    device.box.AfterRedraw = [&](TDesignBox*) { ++redraws; };

    // The row argument counts from 0 and the counter names from 1, so row 1 is "Build 1 Row 2".
    // The event begins with the row and gives 1,0,0, whereas the controller receives build, list
    // and row as 1,0,1.
    panel->SelectPanelSplit(&device, &labels, &controller, 1, 0, 1, true);
    EXPECT_EQ(fired, (QStringList{"Field(1,0,0)", "Focus:Build 1 Row 2"}));
    EXPECT_EQ(panel->CurrentSplitIndex(), 1);
    EXPECT_EQ(panel->CurrentBaseField()->CounterName(), QStringLiteral("Build 1 Row 2"));
    EXPECT_EQ(panel->DataStreams().ActiveBuildStream()->ActiveListStream()->ActiveRowIndex(), 1);
    EXPECT_EQ(controller.calls, QStringList{"1,0,1"});
    EXPECT_EQ(device.calls, QStringList{"UpdateLabelData"}) << "the list did not change";
    EXPECT_EQ(labels.calls, QStringList{"UpdateLabelData"});
    EXPECT_EQ(panel->activeSplitChanges, 1);
    EXPECT_FALSE(device.box.isUpdating());
    EXPECT_FALSE(labels.box.isUpdating());
    // Several things change while the box is in its update, but it redraws once, when the update
    // ends.
    EXPECT_EQ(redraws, 1);

    // The same line again: only a refresh of the data entry.
    fired.clear();
    // The controller may be null. As the line is already current, neither OnFieldChanged nor
    // ActiveSplitChanged comes again.
    panel->SelectPanelSplit(&device, &labels, nullptr, 1, 0, 1, false);
    EXPECT_EQ(fired, QStringList{"Refresh"});
    EXPECT_EQ(panel->activeSplitChanges, 1);

    // From another build: that build comes back and both designers take the list.
    panel->AddBuild();
    ASSERT_EQ(panel->CurrentBuild(), 2);
    device.calls.clear();
    fired.clear();
    panel->SelectPanelSplit(&device, &labels, &controller, 1, 0, 1, false);
    EXPECT_EQ(panel->CurrentBuild(), 1);
    EXPECT_EQ(device.calls, (QStringList{"List0", "UpdateLabelData"}));
    EXPECT_EQ(fired, QStringList{"Field(1,0,0)"});
    EXPECT_EQ(panel->CurrentBaseField()->CounterName(), QStringLiteral("Build 1 Row 2"));

    // A line without a field raises and leaves no update open.
    try {
        // The list has two rows, so row 5 has no field. The exception leaves the method in the
        // middle of its work, and the updates begun by then must still be closed, or box and panel
        // would stay frozen.
        panel->SelectPanelSplit(&device, &labels, &controller, 1, 0, 5, false);
        ADD_FAILURE() << "no error";
    } catch (const plat::Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Qz Base Field could not be identified from job parameters!"));
    }
    EXPECT_FALSE(device.box.isUpdating());
    EXPECT_FALSE(panel->IsUpdating());
}

TEST_F(BaseBuildPanelTest, SplitButtonsFollowTheCurrentSplit)
{
    QWidget bar;
    struct Button {
        bool vertical;
        int across, down;
        bool down_after;
    };
    // The list is 1 x 2: a vertical button takes the rows; the 2 x 1 button
    // was down before and must be released although its group is exclusive.
    const std::vector<Button> specs = {{true, 1, 1, true}, {true, 2, 1, false}, {false, 2, 1, false},
                                       {false, 1, 1, false}};
    std::vector<TAdvSplitToolbarButton*> buttons;
    for (const Button& s : specs) {
        auto* b = new TAdvSplitToolbarButton(&bar);
        b->SetSplitAcross(s.across);
        b->SetSplitDown(s.down);
        b->SetAllowAllUp(false);
        // Vertical buttons take over the row count of the list: {1, 1} becomes 1 x 2 and matches,
        // {2, 1} becomes 2 x 2 and does not. Horizontal buttons keep theirs, so {1, 1} stays 1 x 1
        // and is not down either.
        s.vertical ? panel->AddVertSplitButton(b) : panel->AddHorzSplitButton(b);
        buttons.push_back(b);
    }
    buttons[2]->setChecked(true);
    panel->UpdateSplitButtons();
    for (size_t i = 0; i < specs.size(); ++i) {
        EXPECT_EQ(buttons[i]->isChecked(), specs[i].down_after) << i;
        EXPECT_TRUE(buttons[i]->isEnabled()) << i;
        // Releasing the last pressed button of an exclusive group needs AllowAllUp for a moment;
        // the setting each button came with must be back afterwards.
        EXPECT_FALSE(buttons[i]->AllowAllUp()) << i;
    }
    EXPECT_EQ(buttons[0]->SplitDown(), 2);
    EXPECT_EQ(buttons[1]->SplitDown(), 2);
    EXPECT_EQ(buttons[3]->SplitDown(), 1) << "horizontal buttons keep their rows";

    // On a header label nothing can be split; a freed button drops out.
    TLabelDefinition* header = job().MakeLabelDefinition(60000, 10000, 0, QStringLiteral("Header 1"));
    // Without this check the buttons might be disabled for some other reason and the case would
    // show nothing about headers.
    ASSERT_TRUE(header->IsHeader());
    panel->setCurrentLabel(header);
    delete buttons[3];
    panel->UpdateSplitButtons();
    // Stops at 3 because the fourth pointer belongs to the button just deleted.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_FALSE(buttons[i]->isEnabled()) << i;
}

TEST_F(BaseBuildPanelTest, FieldFontDialog)
{
    TQzTextField* field = panel->CurrentField();
    ASSERT_NE(field, nullptr);
    QList<int> proposed;
    struct Case {
        bool confirm;
        QString name;
        int size; // 0: the proposed size
        int fitSize;
        bool fits;
    };
    int events = 0, lastMode = -1;
    panel->OnFontChanged = [&](QObject*, const plat::Font&, int mode, bool) {
        ++events;
        lastMode = mode;
    };
    // The first case cancels after the dialog has already altered the font it was given, so the
    // caller must discard that copy. The second picks 14 where 6 was proposed, which turns the fit
    // off. The third leaves the proposed 10 alone, so the new typeface is still fitted.
    for (const Case& c : {Case{false, "Times New Roman", 14, 4, true}, Case{true, "Times New Roman", 14, 4, false},
                          Case{true, "Courier New", 0, 10, true}}) {
        SetFieldFontDialog([&](QWidget*, plat::Font& font) {
            proposed << font.Size();
            font.Name = c.name;
            font.Style = plat::fsBold;
            if (c.size)
                font.SetSize(c.size);
            return c.confirm;
        });
        // Set again in each round, because a confirmed size such as 14 turns the fit off and would
        // otherwise carry over into the next case.
        field->SetFitMe(true);
        field->SetFitSize(c.fitSize);
        const int before = events;
        panel->ChangeFieldFont();
        EXPECT_EQ(events - before, c.confirm ? 1 : 0) << c.name.toStdString();
        if (!c.confirm) {
            EXPECT_EQ(field->GetFont().Name, TJobSet::Font().Name) << "cancelled";
            continue;
        }
        EXPECT_EQ(field->GetFont().Name, c.name);
        EXPECT_TRUE(field->GetFont().Bold());
        EXPECT_EQ(field->GetFitMe(), c.fits) << c.name.toStdString();
        EXPECT_EQ(lastMode, field->getAutoSizeFont());
        EXPECT_EQ(panel->FieldFont().Font().Name, c.name) << "the font information follows";
    }
    // The installed function refers to local variables of this test, so it has to be taken out
    // before they go out of scope.
    SetFieldFontDialog(nullptr);
    // A fit size below 6 is proposed as 6; keeping the proposed size keeps the fit.
    EXPECT_EQ(proposed, (QList<int>{6, 6, 10}));

    const QString file = WriteJob(job(), path(QStringLiteral("font.qzj")));
    TJobSet loaded(nullptr);
    ASSERT_TRUE(loaded.LoadFromFile(file, false));
    auto* back = dynamic_cast<TQzTextField*>(
        loaded.GetLabelDefinitionByUserName(QStringLiteral("Build 1"))->GetFieldByUserName(field->UserName()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetFont().Name, QStringLiteral("Courier New"));
    EXPECT_TRUE(back->GetFont().Bold());
}

TEST_F(BaseBuildPanelTest, TheQtFontDialogAnswers)
{
    TQzTextField* field = panel->CurrentField();
    ASSERT_NE(field, nullptr);
    // Set up beforehand, because ChangeFieldFont does not return until the modal dialog is closed.
    // With no replacement installed, the real QFontDialog opens and its answer has to be given
    // from inside.
    WhenModal<QFontDialog>([](QFontDialog& d) {
        QFont f = d.currentFont();
        f.setPointSize(20);
        d.setCurrentFont(f);
        d.accept();
    });
    panel->ChangeFieldFont();
    EXPECT_EQ(field->GetFont().Size(), 20);
    EXPECT_FALSE(field->GetFitMe());
}

TEST_F(BaseBuildPanelTest, PrintJobOnlyWithPages)
{
    int printed = 0;
    panel->OnPrintJob = [&](TfrmBaseBuildSettings*) {
        panel->order << "OnPrintJob";
        ++printed;
    };
    QString caption;
    // Replaces the automation of the fixture in order to read the window title too, so it has to
    // fill prompts and headers itself. The call to simplified turns line breaks in the prompt into
    // single spaces.
    SetDialogAutomation([&](TfrmConfirm& d) {
        prompts << d.GetPrompt().simplified();
        headers << d.Header();
        caption = d.windowTitle();
        return DefaultButtonResult(d);
    });
    ASSERT_EQ(job().PageCount(true), 0);
    panel->PrintJob();
    EXPECT_EQ(prompts, QStringList{"There is nothing to print. Please add some data & try again"});
    EXPECT_EQ(headers, QStringList{"Test Editor"});
    EXPECT_EQ(caption, QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    EXPECT_EQ(printed, 0);

    // One value in a single row is enough for the job to have a page.
    GiveValue(job(), QStringLiteral("Build 1 Row 1"), QStringLiteral("A1"));
    ASSERT_GT(job().PageCount(true), 0);
    prompts.clear();
    panel->PrintJob();
    EXPECT_TRUE(prompts.isEmpty());
    // The list is not cleared between the two calls, so it also shows that the refused print did
    // not get as far as BeforePrint.
    EXPECT_EQ(panel->order, (QStringList{"BeforePrint", "OnPrintJob"}));
}

TEST_F(BaseBuildPanelTest, TheHostForm)
{
    QWidget host;
    auto* embedded = new TPanelEditor(&host, nullptr, nullptr);
    host.show();
    EXPECT_EQ(embedded->HostForm(), &host);
    embedded->SetHostBounds(30, 40, 500, 400);
    EXPECT_EQ(host.frameGeometry(), QRect(30, 40, 500, 400));
    // The host is a local variable and only gets closed; it deletes the embedded editor as its
    // child when the test ends.
    embedded->CloseHostForm();
    EXPECT_FALSE(host.isVisible());

    // On its own the editor is its host, and closing it frees it.
    QPointer<TfrmBaseBuildSettings> alone = new TPanelEditor(nullptr, nullptr, nullptr);
    alone->show();
    EXPECT_EQ(alone->HostForm(), alone.data());
    alone->CloseHostForm();
    EXPECT_TRUE(WaitFor([&] {
        // A deferred delete is not carried out by ordinary event processing at this level, so it
        // is sent on explicitly while waiting. The QPointer turns null once the editor is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return alone.isNull();
    }));
}

TEST_F(BaseBuildPanelTest, ButtonMarginsAndComboItems)
{
    SetScreenPixelsPerInch(144);
    QWidget form;
    auto* withMargins = new QToolButton(&form);
    withMargins->setProperty("ImageMargins", QVariant::fromValue(QMargins(2, 4, 6, 8)));
    auto* plain = new QToolButton(&form);
    const QMargins plainBefore = plain->contentsMargins();
    TfrmBaseBuildSettings::ScaleButtonMargins(&form);
    // At 144 ppi the factor is 144 / 96 = 1.5, so 2, 4, 6, 8 become 3, 6, 9, 12. A second call
    // must start from the ImageMargins property again; scaling the margins already set would make
    // them larger each time.
    TfrmBaseBuildSettings::ScaleButtonMargins(&form);
    SetScreenPixelsPerInch(0);
    EXPECT_EQ(withMargins->contentsMargins(), QMargins(3, 6, 9, 12)) << "scaled once, whatever the calls";
    EXPECT_EQ(plain->contentsMargins(), plainBefore);

    struct ComboCase {
        int index;
        bool selected;
        QColor background;
    };
    TComboItemStyle combo;
    combo.Color = plat::clWhite;
    // A selected item takes the highlight colour, except where its index is in the given set {2}:
    // that item keeps its own yellow even when selected. An invalid colour in the table stands for
    // the highlight.
    for (const ComboCase& c : {ComboCase{0, false, QColor(255, 255, 0)}, ComboCase{0, true, QColor()},
                               ComboCase{2, true, QColor(255, 255, 0)}}) {
        QImage img(120, 20, QImage::Format_RGB32);
        img.fill(Qt::black);
        plat::Canvas canvas(&img);
        const plat::Size used = TfrmBaseBuildSettings::DrawComboItem(
            canvas, combo, c.index, plat::Rect{0, 0, 120, 20}, plat::RGB(255, 255, 0), plat::clDefault, {2}, 0,
            QStringLiteral("B"), QString(), QStringLiteral("Item"), c.selected);
        const QColor expected = c.background.isValid() ? c.background : plat::ToQColor(plat::clHighlight);
        // The point lies near the right edge, clear of the short text at the left. The image
        // starts out black, so a background that was never painted fails as well.
        EXPECT_EQ(QColor(img.pixel(118, 1)), expected) << c.index << " " << c.selected;
        EXPECT_GT(used.cx, 4);
    }
}

TEST_F(BaseBuildPanelTest, ActionHelpers)
{
    QAction action(nullptr);
    action.setCheckable(true);
    TQzToggleButton toggle(nullptr);
    for (bool on : {true, false}) {
        TfrmBaseBuildSettings::SetToggleAction(&action, &toggle, on);
        EXPECT_EQ(action.isChecked(), on);
        EXPECT_EQ(action.property("ImageIndex").toInt(), TfrmBaseBuildSettings::ToggleActionImages[on]);
        EXPECT_EQ(toggle.font().bold(), on);
    }
    struct ImageCase {
        bool checked, onlyWhenChecked;
        int image;
    };
    // The order counts: the first case gives the action an icon, so the second shows that -1
    // removes it again and does not merely leave it unset.
    for (const ImageCase& c : {ImageCase{true, true, 34}, ImageCase{false, true, -1}, ImageCase{false, false, 29}}) {
        TfrmBaseBuildSettings::SetCheckedActionImage(&action, c.checked, c.onlyWhenChecked);
        EXPECT_EQ(action.isChecked(), c.checked);
        EXPECT_EQ(action.property("ImageIndex").toInt(), c.image);
        EXPECT_EQ(action.icon().isNull(), c.image < 0);
    }

    QToolButton speed;
    QStringList asked;
    // Hands out one plain colour per name, so the pixel in the middle tells which image reached
    // the button, and asked shows that only the image needed was fetched.
    const TNamedImages images = [&](const QString& name) {
        asked << name;
        QPixmap pm(8, 8);
        pm.fill(name == "double-angle-left" ? Qt::red : Qt::blue);
        return QIcon(pm);
    };
    TfrmBaseBuildSettings::SetSpeedButtonGlyph(&action, true, "double-angle-left", "double-angle-right", &speed, images);
    EXPECT_TRUE(action.isChecked());
    EXPECT_EQ(speed.icon().pixmap(8, 8).toImage().pixelColor(4, 4), QColor(Qt::red));
    TfrmBaseBuildSettings::SetSpeedButtonGlyph(&action, false, "double-angle-left", "double-angle-right", &speed, images);
    EXPECT_EQ(asked, (QStringList{"double-angle-left", "double-angle-right"}));
    EXPECT_EQ(speed.icon().pixmap(8, 8).toImage().pixelColor(4, 4), QColor(Qt::blue));

    QLabel notAButton;
    // An action takes the hint when there is one; without it the hint goes to the button. A
    // control that is not a button, like the label here, is left alone.
    TfrmBaseBuildSettings::SetActionHint(&action, &speed, QStringLiteral("on the action"));
    TfrmBaseBuildSettings::SetActionHint(nullptr, &speed, QStringLiteral("on the button"));
    TfrmBaseBuildSettings::SetActionHint(nullptr, &notAButton, QStringLiteral("nowhere"));
    EXPECT_EQ(action.toolTip(), QStringLiteral("on the action"));
    EXPECT_EQ(speed.toolTip(), QStringLiteral("on the button"));
    EXPECT_TRUE(notAButton.toolTip().isEmpty());
}

} // namespace
