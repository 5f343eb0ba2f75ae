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
#include "foundation/regutils.h"
#include "platform/rtl/Exception.h"
#include "tests/editing/EditingTestSupport.h"

#include <gtest/gtest.h>

using namespace edtest;

namespace {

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
    c->MakeNewWheel(QStringLiteral("W"))->Cogs = {value};
}

class BaseBuildFormTest : public EditingTest {
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        SetCurrentJob(MakeBuildJob());
        // The page view's selection: the template the bricks are made on.
        selection = std::make_unique<TSelectedBricks>(nullptr);
        selection->Add(TDocItem{job().GetUserTemplateListset()->getUTL(0)->GetUserTemplate(0), nullptr}, false);
        shell.selection = selection.get();
        editor = std::make_unique<TTestEditor>(nullptr, nullptr, nullptr);
        editor->AfterBuildChanged = [this](TfrmBaseBuildSettings*, int b) { events << QStringLiteral("Build%1").arg(b); };
        editor->OnSplitConfigChanged = [this](TfrmBaseBuildSettings*, int a, int l, int b, int d) {
            events << QStringLiteral("Split(%1,%2,%3,%4)").arg(a).arg(l).arg(b).arg(d);
        };
    }
    void TearDown() override
    {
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
        EXPECT_LE(std::abs(got.red() - c.colour.red()) + std::abs(got.green() - c.colour.green())
                      + std::abs(got.blue() - c.colour.blue()),
                  2)
            << c.index;
        EXPECT_EQ(BuildLineColour(c.index), c.colour) << c.index;
    }
    EXPECT_EQ(editor->getBuildColour(-1), editor->getBuildColour(0));
    EXPECT_EQ(editor->getBuildColour(999), editor->getBuildColour(0));
    EXPECT_EQ(editor->getBuildColour(9), editor->getBuildColour(1));

    struct PageCase {
        int pages, asked, expected;
    };
    for (const PageCase& c : {PageCase{3, 5, 2}, PageCase{0, 5, 0}, PageCase{3, 1, 1}, PageCase{3, -4, 0}}) {
        editor->pages = c.pages;
        editor->SetPageIndex(c.asked);
        EXPECT_EQ(editor->PageIndex(), c.expected) << c.pages << " pages, asked " << c.asked;
    }

    editor->EndUpdate();
    EXPECT_EQ(editor->UpdateCount(), 0);
    editor->DisableControls();
    editor->BeginUpdate();
    editor->EnableControls();
    EXPECT_TRUE(editor->IsUpdating());
    editor->EndUpdate();
    editor->EndUpdate();
    EXPECT_EQ(editor->UpdateCount(), 0);

    struct TBareEditor : TfrmBaseBuildSettings {
        TBareEditor() : TfrmBaseBuildSettings(nullptr, nullptr, nullptr) {}
        TBuildFormParams GetParams() override { return 0; }
    } bare;
    EXPECT_THROW(bare.GetSplitDown(), plat::Exception);
    EXPECT_THROW(bare.GetSplitAcross(), plat::Exception);
}

TEST_F(BaseBuildFormTest, UnitAlreadyInForceStoresNothing)
{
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
    SetCurrentJob(bare);
    delete old;
    int fired = 0;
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
    EXPECT_EQ(order, (QStringList{"InitSession", "NewSet", "PreBuild", "AfterExecute"}));
    EXPECT_EQ(editor->CurrentBuild(), 1);
    EXPECT_EQ(events, QStringList{"Build1"});
    EXPECT_EQ(counterNames(), QStringList{"Build 1"});
    ASSERT_EQ(editor->FieldCount(), 1);
    TQzBaseField* f = editor->getField(0);
    EXPECT_EQ(f->UserName(), QStringLiteral("Field1"));
    EXPECT_EQ(f->CounterName(), QStringLiteral("Build 1"));
    EXPECT_EQ(f->muWidth(), 60000);
    EXPECT_EQ(f->muHeight(), 40000);
    EXPECT_EQ(editor->CurrentBaseField(), f);
    EXPECT_EQ(editor->CurrentCounter(), job().CounterSet->GetCounterByUserName(QStringLiteral("Build 1")));
    EXPECT_THROW(editor->getField(1), plat::Exception);
    EXPECT_EQ(editor->FieldByName(QStringLiteral("Field1")), f);

    EXPECT_EQ(editor->ReplaceField(f, f), -1);
    EXPECT_EQ(editor->FieldCount(), 1);
    EXPECT_EQ(editor->ReplaceField(f, nullptr), 0);
    EXPECT_EQ(editor->FieldCount(), 0);
}

TEST_F(BaseBuildFormTest, AddBuildFiresOnceAndMakesTheBuild)
{
    ASSERT_TRUE(editor->Execute(false));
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
    EXPECT_FALSE(editor->DeleteQzDataField(only));
    EXPECT_EQ(editor->FieldCount(), 1);

    // A second field showing the same counter: deleting it keeps the counter.
    TLabelDefinition* def = job().GetLabelDefinitionByUserName(QStringLiteral("Build 1"));
    TQzBaseField* twin = def->MakeTextField(0, 30000, 60000, 10000, QStringLiteral("Field2"));
    twin->SetCounterName(QStringLiteral("Build 1"));
    editor->UpdateFields();
    ASSERT_EQ(editor->FieldCount(), 2);
    EXPECT_TRUE(editor->DeleteQzDataField(twin));
    EXPECT_EQ(editor->FieldCount(), 1);
    EXPECT_EQ(counterNames(), QStringList{"Build 1"});
    EXPECT_EQ(editor->GetLData(0)->SplitDown(), 1);

    // A field whose counter is missing raises and leaves the job as it was.
    TQzBaseField* lost = def->MakeTextField(0, 30000, 60000, 10000, QStringLiteral("Field2"));
    lost->SetCounterName(QStringLiteral("Build 1 Row 7"));
    editor->UpdateFields();
    ASSERT_EQ(editor->FieldCount(), 2);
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
            while (counter->WheelCount() > 0)
                counter->DestroyWheel(counter->getWheel(0)->UserName());
            if (c.filledRows.contains(QString::number(r)))
                GiveValue(job(), counter->UserName(), QStringLiteral("v"));
            editor->FillOutputLayer(counter);
        }
        prompts.clear();
        headers.clear();
        answers = {plat::mrNo};
        const bool applied = editor->ChangeSplitConfig(1, c.down, false, 0, 0, false, true);
        if (c.prompt.isEmpty()) {
            EXPECT_TRUE(prompts.isEmpty()) << c.down;
            EXPECT_TRUE(applied);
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
    EXPECT_EQ(loaded.Labelset->NumOfLabelBrickS(), bricks);
}

} // namespace
