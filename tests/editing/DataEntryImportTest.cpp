// The data-entry window's imports with scripted import windows: which lines
// an import fills, adding to or replacing their values, the GS1 reset
// question, the file checks and a dropped file, and the refill queue.
#include "barcodes/classGS1Data.h"
#include "barcodes/BarData.h"
#include "document/BarCodeField.h"
#include "document/CNTSet.h"
#include "document/LabSet.h"
#include "document/ListData.h"
#include "document/JobInfo.h"
#include "document/TmpSet.h"
#include "editing/DataEntry.h"
#include "editing/DataEntryClasses.h"
#include "editing/EdObj.h"
#include "editing/frmBuild.h"
#include "foundation/Features.h"
#include "foundation/regutils.h"
#include "import/classCSVImporter.h"
#include "import/interfaces_Kestrin.h"
#include "import/interfaces_KestrinCSV.h"
#include "import/ui/frmCSVImport1.h"
#include "editing/frameItemSelect1.h"
#include "editing/frmItemSelection1.h"
#include "foundation/classGraphicUtils.h"
#include "foundation/ui/PleaseWait.h"
#include <QProgressBar>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include "document/TextField.h"
#include "tests/editing/EditingTestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace edtest;

namespace {

// Tells a scripted import what to hand back. outputs holds one value list per import line;
// addToStream runs parallel to it and may be shorter, in which case the lines past its end count
// as false and are replaced, not added to.
struct TScript {
    std::vector<QStringList> outputs;
    std::vector<bool> addToStream;
    int gs1Output = -1; // this output's values carry GS1 data
};

// Plays the import window and its result at once: Execute succeeds without showing anything and
// Result returns the object itself, so the result lives as long as the window object. The
// constructor turns the script into output lists, and the accessors read them back.
class TScriptedImport : public IDataEntryImportWindow, public IQzBaseMultiLineImport {
public:
    // Static because the instances are created inside the factory registered in SetUp, out of a
    // test's reach. Both pointers are unowned and usually aim at a test's local variable, so a
    // test that sets one must put it back to null before that local goes away.
    static inline const TGS1BarCode* barcode = nullptr;
    static inline IQzMultiLineFields* captions = nullptr;
    const TGS1BarCode* BarCode() override { return barcode; }
    IQzMultiLineFields* Fields() override { return captions; }
    explicit TScriptedImport(const TScript& s) : fScript(s)
    {
        for (size_t o = 0; o < s.outputs.size(); ++o) {
            auto list = std::make_unique<TStringObjectList>();
            for (const QString& v : s.outputs[o]) {
                // Stays null for plain values; an item attached to a value marks it as carrying
                // GS1 data.
                TObjectBase* item = nullptr;
                if (int(o) == s.gs1Output) {
                    fData.push_back(std::make_unique<TGS1BuildData>());
                    // The item keeps a raw pointer to its build data. Growing fData moves the
                    // unique_ptrs but not the objects they own, so pointers taken in earlier
                    // rounds stay valid.
                    fItems.push_back(std::make_unique<TGS1OutputItem>(fData.back().get()));
                    item = fItems.back().get();
                }
                list->AddObject(v, item);
            }
            fOutputs.push_back(std::move(list));
        }
    }
    bool Execute() override { return true; }
    IQzBaseMultiLineImport& Result() override { return *this; }
    void SetBounds(int, int, int, int) override {}
    bool getAddToStream(int i) override { return size_t(i) < fScript.addToStream.size() && fScript.addToStream[size_t(i)]; }
    int OutputCount() override { return int(fOutputs.size()); }
    int TotalLineCount() override
    {
        int n = 0;
        for (auto& o : fOutputs)
            n += o->Count();
        return n;
    }
    TStringObjectList* Output(int i) override { return fOutputs[size_t(i)].get(); }

private:
    // A copy, so a test may change its own script once the window exists.
    TScript fScript;
    // The order of these three members matters: they are destroyed in reverse, so the lists go
    // before the items they point to, and the items before the build data they refer to.
    std::vector<std::unique_ptr<TGS1BuildData>> fData;
    std::vector<std::unique_ptr<TGS1OutputItem>> fItems;
    std::vector<std::unique_ptr<TStringObjectList>> fOutputs;
};

// Build editor that notes, for each refill of the output, how many data streams were handed over.
// One entry in refills is one call, so a test can tell a single refill of two lines (one entry, 2)
// from two refills of one line (two entries, 1 each).
class TQueueEditor : public TfrmBuild {
public:
    TQueueEditor(QWidget* o, TFieldChangedEvent a, TSplitConfigChangedEvent b) : TfrmBuild(o, std::move(a), std::move(b)) {}
    std::vector<size_t> refills;
    TBuildFormParams GetParams() override { return 409; }
    void DataStreamsAfterFillOutput(TDataStreamCollection&, const std::vector<TSplitDataStream*>& s) override
    {
        refills.push_back(s.size());
    }
};

// Opens a data-entry window on a one-label job with three counters and replaces what would need a
// user: the import windows, the open dialog and the build editor. A test sets script, and
// dialogAnswer or SetDragInfo, runs an import action, then checks the counters and what was
// recorded in requests, dialogs and prompts.
class DataEntryImportTest : public EditingTest {
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        // Kept before the change below so that TearDown can restore the set.
        features = CurrentFeatures();
        TFeatureSet f = features;
        f.Set(swVivor, false);
        ReplaceFeatures(f);
        // Must come before the window is created, since the session's editor is made from this
        // registration. FillOutput2RefillsEachQueuedLineOnce casts the editor to TQueueEditor on
        // the strength of it.
        RegisterBuildFormClass(QStringLiteral("TfrmWorkshop"), [](QWidget* o, TFieldChangedEvent a, TSplitConfigChangedEvent b) {
            return new TQueueEditor(o, std::move(a), std::move(b));
        });
        TJobSet* job = UseOneLabelJob(shell, selection);
        for (TDataEntryImportKind k : {ikCSV, ikSpreadsheet, ikLinkwareLive})
            RegisterDataEntryImport(k, [this](const TDataEntryImportRequest& r) {
                // Keeps a copy of the request for the test to examine, then builds the import from
                // script as it stands at that moment. A test can therefore set script right up to
                // the action.
                requests.push_back(r);
                return std::make_unique<TScriptedImport>(script);
            });
        // Stands in for the open dialog: it records how it was called and returns dialogAnswer. An
        // empty answer acts as a cancelled dialog.
        SetImportFileDialog([this](const QString& folder, const TImportDialogSettings& s) {
            dialogs << s.Title;
            dialogFilters << s.Filter;
            dialogFolder = folder;
            return dialogAnswer;
        });
        window = std::make_unique<TfrmDataEntry>(nullptr);
        window->OpenSession(true, 0);
        window->show();
        TCounterSet& set = *job->CounterSet;
        ASSERT_EQ(set.NumOfCounters(), 1);
        first = set.getCounter(0);
        setValues(first, {"x"});
        second = set.MakeNewCounter(QStringLiteral("Build 1 Row 2"));
        setValues(second, {"y"});
        // The name begins with "Build 1" but belongs to another build, so matching targets by a
        // bare name prefix would wrongly pick this counter up.
        tenth = set.MakeNewCounter(QStringLiteral("Build 10"));
        setValues(tenth, {"t"});
        // The layers have to be rebuilt after the two counters were added above, or they would not
        // show them; then the first line is made current.
        window->Layers()->updateFrom(&set, true);
        window->Layers()->SetActiveLayer(0, 0, 0);
    }
    void TearDown() override
    {
        // The window goes first, while the job, the selection and the registrations it was opened
        // with still exist.
        window.reset();
        // The registered functions capture this fixture, so they must not outlive it.
        for (TDataEntryImportKind k : {ikCSV, ikSpreadsheet, ikLinkwareLive})
            RegisterDataEntryImport(k, nullptr);
        SetImportFileDialog(nullptr);
        ReplaceFeatures(features);
        // The shell's pointer is cleared before the object it points to is deleted.
        shell.selection = nullptr;
        selection.reset();
        EditingTest::TearDown();
    }
    // Must be called before the import action: the chooser is modal and the action does not return
    // until it closes, so the click has to be arranged in advance.
    static void acceptGS1Chooser()
    {
        WhenModal<TfrmItemSelection>([](TfrmItemSelection& w) { QTest::mouseClick(w.btnOK, Qt::LeftButton); });
    }
    // Writes straight into the first wheel, making one if the counter has none. It goes around the
    // window, so nothing is asked and no import rule applies.
    static void setValues(TCounter* c, const QStringList& v)
    {
        if (c->WheelCount() == 0)
            c->MakeNewWheel(QStringLiteral("W"));
        c->getWheel(0)->Cogs = v;
    }
    // Reads the values back through the counter and not from the wheel, so a test sees the strings
    // the counter gives out over its whole length.
    static QStringList values(TCounter* c)
    {
        QStringList out;
        for (int64_t i = 0; i < c->CounterCount(); ++i)
            out << c->GetString(i);
        return out;
    }
    // Creates a real file, because the imports check that it exists. Its content does not matter
    // to the scripted windows, which never read it. Leaving the function closes the file, so it is
    // complete by the time the caller uses the path.
    QString file(const QString& name)
    {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("a,b\n");
        return path(name);
    }

    // The feature set in force before SetUp changed it.
    TFeatureSet features;
    std::unique_ptr<TSelectedBricks> selection;
    std::unique_ptr<TfrmDataEntry> window;
    TScript script;
    // One entry per import window created. An empty list proves that an action stopped before it
    // got that far.
    std::vector<TDataEntryImportRequest> requests;
    QStringList dialogs, dialogFilters;
    QString dialogFolder, dialogAnswer;
    // Owned by the job's counter set: first and second are lines of build 1, tenth belongs to
    // build 10.
    TCounter *first = nullptr, *second = nullptr, *tenth = nullptr;
};

TEST_F(DataEntryImportTest, TargetsAreTheCurrentBuildsLinesOnly)
{
    const TImportTargets t = window->GetImportTargets();
    ASSERT_EQ(t.Targets.size(), 2u);
    EXPECT_EQ(t.Targets[0].Counter, first);
    EXPECT_EQ(t.Targets[1].Counter, second);
    // SetUp gave the second line the single value "y".
    EXPECT_EQ(t.Targets[1].ValueCount, 1);
    EXPECT_EQ(t.CurrentTarget, 0);
}

TEST_F(DataEntryImportTest, ValuesAddedOrReplaced)
{
    struct Case {
        TScript script;
        QStringList first, second;
    };
    const std::vector<Case> cases = {
        {{{{"a", "b"}}, {}}, {"a", "b"}, {"y"}},                       // fewer outputs than targets
        {{{{"a"}, {"c"}}, {true, false}}, {"x", "a"}, {"c"}},          // add to the stream, else replace
        {{{{}, {"c", "d"}}, {false, true}}, {"x"}, {"y", "c", "d"}},   // an empty output changes nothing
    };
    for (const Case& c : cases) {
        // The cases share the counters, so the starting values are put back before each one;
        // otherwise the second case would add to "a", "b" instead of "x".
        setValues(first, {"x"});
        setValues(second, {"y"});
        script = c.script;
        window->SetDragInfo(file(QStringLiteral("values.csv")));
        window->actSegImpCSVExecute();
        EXPECT_EQ(values(first), c.first);
        EXPECT_EQ(values(second), c.second);
        EXPECT_EQ(values(tenth), (QStringList{"t"})); // build 10 is never an import target of build 1
    }
    EXPECT_TRUE(dialogs.isEmpty()); // a dropped file needs no dialog
    // Replacing plain values is done without a question; the reset question belongs to GS1 data.
    EXPECT_TRUE(prompts.isEmpty());
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().TargetCount, 2);
    EXPECT_EQ(requests.back().CounterName, first->UserName());
}

TEST_F(DataEntryImportTest, GS1ResetIsAskedOnceAndNoChangesNothing)
{
    // One output with two GS1 values; the empty addToStream means they replace what the line
    // holds.
    script = {{{"(01)1", "(01)2"}}, {}, 0};
    // The refusal has to come first: it expects the line still to hold "x", which the accepted
    // round overwrites.
    for (int answer : {int(QDialog::Rejected), int(QDialog::Accepted)}) {
        prompts.clear();
        answers = {answer};
        window->SetDragInfo(file(QStringLiteral("gs1.csv")));
        acceptGS1Chooser(); // two lines in a legacy editor: the current one takes the barcode
        window->actSegImpGS1Execute();
        // Exactly one prompt per round although two values are imported, so the question is put
        // per import and not per value.
        ASSERT_EQ(prompts.size(), 1);
        EXPECT_TRUE(prompts[0].startsWith(QStringLiteral("Importing GS1 data will erase")));
        EXPECT_EQ(values(first), answer == QDialog::Accepted ? QStringList({"(01)1", "(01)2"}) : QStringList({"x"}));
    }
    EXPECT_TRUE(first->getWheel(0)->HasGS1Data());
    EXPECT_TRUE(requests.back().GS1);
}

TEST_F(DataEntryImportTest, FileTypesAndTheOpenDialog)
{
    struct Case {
        bool ids;
        const char* name;
        bool asked;
    };
    script = {{{"v"}}, {}};
    // The .ids action takes .ids without asking and questions .csv; the CSV action takes .txt and
    // .asc and questions .xml.
    for (const Case& c : {Case{true, "cables.ids", false}, Case{true, "cables.csv", true}, Case{false, "list.txt", false},
                          Case{false, "list.asc", false}, Case{false, "list.xml", true}}) {
        prompts.clear();
        requests.clear();
        // Refusing the question about an unexpected file type must end the import, so a questioned
        // file gives one prompt and no request, and an accepted type no prompt and one request.
        answers = {int(QDialog::Rejected)};
        // The file really exists, so the extension is all that can raise a prompt here.
        dialogAnswer = file(QString::fromLatin1(c.name));
        c.ids ? window->actSegImpIDSExecute() : window->actSegImpCSVExecute();
        EXPECT_EQ(prompts.size(), c.asked ? 1 : 0) << c.name;
        EXPECT_EQ(requests.size(), c.asked ? 0u : 1u) << c.name;
    }
    // The folder of the chosen file is remembered as the import path.
    EXPECT_EQ(ReadRegString(0, QStringLiteral("Files"), QStringLiteral("ImportPath")), dir());
    // A missing file, and a cancelled dialog.
    prompts.clear();
    dialogAnswer = path(QStringLiteral("gone.csv"));
    window->actSegImpCSVExecute();
    EXPECT_EQ(prompts, (QStringList{QStringLiteral("Error: %1 does not exist.").arg(dialogAnswer)}));
    requests.clear();
    // The empty path makes the dialog count as cancelled, so no import window is created.
    dialogAnswer.clear();
    window->actSegImpXLSExecute();
    EXPECT_TRUE(requests.empty());
}

TEST_F(DataEntryImportTest, SpreadsheetRollCountAndUnavailableImports)
{
    script = {{{"s1"}}, {}};
    dialogAnswer = file(QStringLiteral("book.xlsx"));
    window->actSegImpXLSExecute();
    ASSERT_EQ(requests.size(), 1u);
    // The open dialog offers the spreadsheet files, not every file.
    EXPECT_EQ(dialogs.value(0), QStringLiteral("Import an Excel file, CSV File or saved macro file"));
    EXPECT_EQ(dialogFilters.value(0), QStringLiteral("Excel Workbooks, CSV & Saved Macro Files|*.xls;*.xlsx;*.csv;*.xli2|"
                                                     "Excel Workbooks|*.xls;*.xlsx|CSV Files|*.csv|Tab Delimited Files "
                                                     "(*.txt)|*.txt|Saved Import Macro (*.xli2)|*.xli2"));
    EXPECT_EQ(requests[0].RollCount, 1);
    EXPECT_EQ(requests[0].LineWord, QStringLiteral("Line"));
    EXPECT_EQ(values(first), (QStringList{"s1"}));
    CurrentJob()->GetUserTemplateListset()->SetUsername(QStringLiteral("Roll 1"));
    window->actSegImpXLSExecute();
    EXPECT_EQ(requests.back().RollCount, 1); // the set's position (0) plus 1

    // A null function removes the import, so the actions below have no window to open and must say
    // so.
    for (TDataEntryImportKind k : {ikCSV, ikSpreadsheet, ikLinkwareLive})
        RegisterDataEntryImport(k, nullptr);
    prompts.clear();
    window->SetDragInfo(file(QStringLiteral("x.csv")));
    window->actSegImpCSVExecute();
    window->actSegImpLinkwareLiveLabelsExecute();
    EXPECT_EQ(prompts, (QStringList{"The CSV import is not available", "The LinkWare Live import is not available"}));
}

// The real spreadsheet window on a file that is no workbook: the user is
// told, the program goes on, and the line keeps its values.
TEST_F(DataEntryImportTest, ASpreadsheetThatCannotBeReadIsToldAndChangesNothing)
{
    // Replaces the scripted factories with the real ones; TearDown removes these as well.
    RegisterStandardDataEntryImports();
    prompts.clear();
    // The extension passes the file type check, but the content is the plain text "a,b", so the
    // failure comes when the workbook is read.
    dialogAnswer = file(QStringLiteral("not a book.xlsx"));
    window->actSegImpXLSExecute();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].contains(QStringLiteral("not an Excel workbook"))) << prompts[0].toStdString();
    EXPECT_EQ(values(first), (QStringList{"x"}));
}

// Checks which kind of field a line ends up with after an import. Plain values turn a GS1 barcode
// back into text, and GS1 values give a DataMatrix. The two indents, 17 from the window's settings
// and 5 set on the starting field, show whether the barcode was newly made or kept.
TEST_F(DataEntryImportTest, GS1BarcodeFieldsFollowTheImportedValues)
{
    TfrmBaseBuildSettings* ed = window->Editor();
    TLabelDefinition* def =
        CurrentJob()->Labelset->LabelDefinitionSet->GetLabelDefinitionByUserName(ed->GetLData(-1)->BuildName(-1));
    TQzBaseField* field = ed->FieldForCounter(first);
    ASSERT_NE(def, nullptr);
    ASSERT_NE(field, nullptr);
    TGS1BarCode settings;
    settings.SetQuietZonePercent(17);
    TScriptedImport::barcode = &settings;
    struct Case {
        int startType; // -1 a text field
        int gs1Output;
        int endType;   // -1 a text field
    };
    for (const Case& c : {Case{bcGS1Code128, -1, -1}, Case{-1, 0, bcGS1DataMatrix}, Case{bcGS1Code128, 0, bcGS1DataMatrix},
                          Case{bcGS1DataMatrix, 0, bcGS1DataMatrix}}) {
        // Fetched again in each round, because an import may have replaced the field and deleted
        // the old one.
        field = ed->FieldForCounter(first);
        if (auto* bc = dynamic_cast<TQzBarCodeField*>(field))
            field = def->MakeBarCodeIntoTextField(bc), ed->ReplaceField(bc, field), delete bc;
        if (c.startType >= 0) {
            TQzBaseField* made = def->MakeTextIntoBarCodeField(field, c.startType);
            ASSERT_NE(made, nullptr);
            ed->ReplaceField(field, made);
            delete field;
            // Differs from the 17 in the window's settings, so the check at the end can tell a
            // kept barcode from a new one.
            static_cast<TQzBarCodeField*>(made)->SetBarCodeIndent(5);
        }
        // Accepts the question about erasing data, should the import ask it.
        answers = {int(QDialog::Accepted)};
        script = {{{"(01)1"}}, {}, c.gs1Output};
        window->SetDragInfo(file(QStringLiteral("f.csv")));
        // The chooser appears for the GS1 action alone; arranged for a CSV import, the click would
        // find no window to act on.
        if (c.gs1Output >= 0)
            acceptGS1Chooser();
        c.gs1Output >= 0 ? window->actSegImpGS1Execute() : window->actSegImpCSVExecute();
        auto* now = dynamic_cast<TQzBarCodeField*>(ed->FieldForCounter(first));
        EXPECT_EQ(now ? int(now->GetBarCodeType()) : -1, c.endType) << c.startType << " " << c.gs1Output;
        // A barcode made for the import takes the window's settings; one of that type keeps its own.
        if (now) {
            // From Code128 to DataMatrix the field is new and has 17; a DataMatrix that stays one
            // still has 5. The first case ends as text and does not get here.
            EXPECT_EQ(now->BarCodeIndent(), c.startType == c.endType ? 5 : 17) << c.startType;
        }
    }
    TScriptedImport::barcode = nullptr;
}

// Caption fields by line, as an import would offer them. It does not own them, and a line without
// a caption, or an index out of range, gives null.
class TCaptions : public IQzMultiLineFields {
public:
    std::vector<TQzBaseField*> fields;
    int LineCount() override { return int(fields.size()); }
    TQzBaseField* LineFields(int i) override { return i >= 0 && i < LineCount() ? fields[size_t(i)] : nullptr; }
};

// "Port:" for the first line, placed and sized by the import; none for the second.
TCaptions portCaption(TQzTextField& caption)
{
    caption.SetFixedText(QStringLiteral("Port:"));
    caption.SetmuLeft(-1);
    caption.SetmuTop(-1);
    caption.SetmuWidth(-1);
    caption.SetmuHeight(-1);
    TCaptions captions;
    captions.fields = {&caption, nullptr};
    return captions;
}

TEST_F(DataEntryImportTest, CaptionFieldsShiftTheirFieldOnce)
{
    TfrmBaseBuildSettings* ed = window->Editor();
    TQzBaseField* field = ed->FieldForCounter(first);
    ASSERT_NE(field, nullptr);
    const int32_t left = field->muLeft(), width = field->muWidth();
    TQzTextField caption(nullptr);
    TCaptions captions = portCaption(caption);
    TScriptedImport::captions = &captions;
    script = {{{"p1"}, {"p2"}}, {}};
    // Two runs show that the shift does not pile up: were the first caption left in place, the
    // field would stand at left + 10000 after the second import instead of left + 5000.
    for (int run = 0; run < 2; ++run) {
        window->SetDragInfo(file(QStringLiteral("ports.csv")));
        window->actSegImpCSVExecute();
        // The second import takes the first one's caption away before it adds its own.
        ASSERT_EQ(ed->CaptionFieldCount(), 1) << run;
        EXPECT_EQ(ed->getCaptionField(0)->muLeft(), left);
        EXPECT_EQ(ed->getCaptionField(0)->muWidth(), 5000);
        // The caption takes the field's old left edge and 5000 of its width, so the right edge
        // stays where it was.
        EXPECT_EQ(field->muLeft(), left + 5000) << run;
        EXPECT_EQ(field->muWidth(), width - 5000) << run;
    }
    TScriptedImport::captions = nullptr;
    EXPECT_EQ(values(second), (QStringList{"p2"}));
}

// Declining the GS1 reset leaves the last import's caption in place and its
// field where the caption put it.
TEST_F(DataEntryImportTest, GS1ResetDeclinedKeepsTheCaptions)
{
    TfrmBaseBuildSettings* ed = window->Editor();
    TQzBaseField* field = ed->FieldForCounter(first);
    ASSERT_NE(field, nullptr);
    const int32_t left = field->muLeft();
    TQzTextField caption(nullptr);
    TCaptions captions = portCaption(caption);
    TScriptedImport::captions = &captions;
    script = {{{"p1"}, {"p2"}}, {}};
    window->SetDragInfo(file(QStringLiteral("ports.csv")));
    window->actSegImpCSVExecute();
    // The GS1 import below offers no captions, so the one counted at the end can only be left over
    // from the first import.
    TScriptedImport::captions = nullptr;
    ASSERT_EQ(ed->CaptionFieldCount(), 1);
    // One GS1 value for the first line; the refused question must leave "p1", the caption and the
    // shifted field as they are.
    script = {{{"(01)1"}}, {}, 0};
    prompts.clear();
    answers = {int(QDialog::Rejected)};
    window->SetDragInfo(file(QStringLiteral("gs1.csv")));
    acceptGS1Chooser();
    window->actSegImpGS1Execute();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(ed->CaptionFieldCount(), 1);
    EXPECT_EQ(field->muLeft(), left + 5000);
    EXPECT_EQ(values(first), (QStringList{"p1"}));
}

TEST_F(DataEntryImportTest, TheCSVWindowOfTheImportLibrary)
{
    RegisterStandardDataEntryImports();
    QFile f(path(QStringLiteral("ports.csv")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The heading "Port" is not imported: the line gets P1 and P2. With a single column the second
    // line has no output and keeps "y".
    f.write("Port\nP1\nP2\n");
    // Flushes the text to disk before the import opens the file.
    f.close();
    window->SetDragInfo(f.fileName());
    WhenModal<TfrmCSVImport>([](TfrmCSVImport& w) { QTest::mouseClick(w.btnImport, Qt::LeftButton); });
    window->actSegImpCSVExecute();
    EXPECT_EQ(values(first), (QStringList{"P1", "P2"}));
    EXPECT_EQ(values(second), (QStringList{"y"}));
}

TEST_F(DataEntryImportTest, RefreshTimerActsOnItsFlags)
{
    window->Layers()->SetActiveLayer(0);
    window->RequestUpdate(4);
    window->RequestUpdate(2);
    int refreshed = 0;
    window->OnRefresh = [&](TfrmDataEntry*) { ++refreshed; };
    // The requests are combined as bits: 4 | 2 = 6.
    EXPECT_EQ(window->PendingFlags(), 6);
    window->RunRefreshTimer();
    // Two requests lead to one refresh, and running the timer clears the flags.
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(window->PendingFlags(), 0);
    EXPECT_EQ(window->OutputHeaderText(), QStringLiteral("Output (1)"));
    window->RequestUpdate(2);
    // Drops the pending request, so the timer run that follows does nothing and the count stays at
    // 1.
    window->ClearTimer();
    window->RunRefreshTimer();
    EXPECT_EQ(refreshed, 1);
}

TEST_F(DataEntryImportTest, FillOutput2RefillsEachQueuedLineOnce)
{
    auto* ed = static_cast<TQueueEditor*>(window->Editor());
    // Opening the session may already have filled the output; those entries must not be counted.
    ed->refills.clear();
    window->LayerQueue() = {1, 1, 0, 99, -3};
    window->FillOutput2();
    ASSERT_EQ(ed->refills.size(), 1u);
    EXPECT_EQ(ed->refills[0], 2u);
    EXPECT_TRUE(window->LayerQueue().empty());
}

// Drives the chooser that a GS1 import shows when there are several target lines. Switching a row
// on makes that line the target, switching the current row off imports without a barcode line, and
// cancelling stops the import.
TEST_F(DataEntryImportTest, LegacyGS1ImportAsksWhichLineTakesTheBarcode)
{
    struct Case {
        int click;        // the row switched on (-1: the current row switched off; -2: cancel)
        bool imported;
        int target;       // the current target the CSV window is given
        bool gs1;
        const char* name; // its counter name
    };
    const Case cases[] = {
        {1, true, 1, true, "second"},
        {-1, true, -1, false, ""},
        {-2, false, 0, false, ""},
    };
    script = {{{"v"}}, {}};
    for (const Case& c : cases) {
        requests.clear();
        window->Layers()->SetActiveLayer(0, 0, 0);
        // The first case moves the editor to split 1, so the next one has to be brought back to
        // the first line.
        window->Editor()->SetCurrentSplitIndex(0);
        int splitWhileChoosing = -1;
        TCounter* lineWhileChoosing = nullptr;
        QStringList rows;
        WhenModal<TfrmItemSelection>([&](TfrmItemSelection& w) {
            // Read before the click, to record how the chooser opens: the current line on, the
            // other off.
            for (int i = 0; i < w.RowCount(); ++i)
                rows << w.Row(i)->LineCaption() + (w.Row(i)->Value() ? "=on" : "=off");
            if (c.click == -2) {
                QTest::mouseClick(w.btnCancel, Qt::LeftButton);
                return;
            }
            // For -1 this hits row 0, which is already on, and so switches it off.
            QTest::mouseClick(w.Row(c.click >= 0 ? c.click : 0)->ToggleSwitch1, Qt::LeftButton);
            // Sampled while the chooser is still open: the editor and the layers follow the click
            // at once, not just after OK.
            splitWhileChoosing = window->Editor()->CurrentSplitIndex();
            lineWhileChoosing = window->Layers()->CurrentCounter();
            if (c.click == 1)
                SaveShot(w, QStringLiteral("editing-data-entry-gs1-chooser.png"));
            QTest::mouseClick(w.btnOK, Qt::LeftButton);
        });
        window->SetDragInfo(file(QStringLiteral("gs1.csv")));
        window->actSegImpGS1Execute();
        EXPECT_EQ(rows, (QStringList{"Field 1 (1 labels)=on", "Field 2 (1 labels)=off"})) << c.click;
        ASSERT_EQ(requests.size(), c.imported ? 1u : 0u) << c.click;
        if (!c.imported)
            continue;
        EXPECT_EQ(requests[0].CurrentTarget, c.target);
        EXPECT_EQ(requests[0].GS1, c.gs1);
        EXPECT_EQ(requests[0].CounterName, c.click == 1 ? second->UserName() : QString());
        if (c.click == 1) {
            EXPECT_EQ(splitWhileChoosing, 1);
            EXPECT_EQ(lineWhileChoosing, second);
        }
    }
    // A single target is never asked about.
    window->DeleteCounter(second->UserName(), false);
    window->Layers()->updateFrom(CurrentJob()->CounterSet, true);
    window->Layers()->SetActiveLayer(0, 0, 0);
    requests.clear();
    window->SetDragInfo(file(QStringLiteral("gs1.csv")));
    window->actSegImpGS1Execute();
    EXPECT_EQ(requests.size(), 1u);
}

TEST_F(DataEntryImportTest, FileImportsNeedASelectedColumnAndSetTheColourCoding)
{
    script = {{{"v"}}, {}};
    // Starts from a single colour, so the eight found after the import must have been set by it.
    TGraphicUtils::SetColourCoding({plat::RGB(1, 2, 3)}, 1.0);
    // With no column selected the import stops before the dialog, even though dialogAnswer names a
    // file that exists.
    window->Layers()->CurrentLayer()->SetSelected(nullptr);
    dialogAnswer = file(QStringLiteral("a.csv"));
    window->actSegImpCSVExecute();
    EXPECT_TRUE(dialogs.isEmpty());
    EXPECT_TRUE(requests.empty());
    window->Layers()->CurrentLayer()->SetSelected(window->Layers()->CurrentLayer()->getPanel(0));
    window->actSegImpCSVExecute();
    ASSERT_EQ(requests.size(), 1u);
    ASSERT_EQ(TGraphicUtils::ColourCoding().size(), 8u);
    EXPECT_EQ(TGraphicUtils::ColourCoding()[1], TGraphicUtils::adjustLuminance(plat::RGB(86, 169, 207), 1.0));
    // The colour coding is shared static state; the default is put back for the tests that follow.
    TGraphicUtils::SetColourCoding(TGraphicUtils::DefaultColourCoding(), 1.0);
}

TEST_F(DataEntryImportTest, ImportProgressTicksOncePerStep)
{
    struct Case {
        int values;
        // 1000 values give a step of 10 and so 100 ticks. For fewer than 100 values the bar moves
        // once per value and does not reach the end: 50 values stop at 50, one value at 1.
        int position; // the bar at the end (0..100)
    };
    // 250 values: a step of 2.5 rounds to 2 (halves to even), 125 ticks fill the bar.
    for (const Case& c : {Case{1000, 100}, Case{50, 50}, Case{250, 100}, Case{1, 1}}) {
        QStringList v;
        for (int i = 0; i < c.values; ++i)
            v << QString::number(i);
        script = {{v}, {}};
        QString caption, prompt;
        // position keeps the highest value seen. windows counts sightings of the progress window,
        // not separate windows.
        int position = -1, windows = 0;
        // Typing while the wheels fill waits until they are whole.
        QLineEdit typed;
        QString typedDuringImport;
        bool typedSent = false;
        // The import call blocks the test, so the progress window can be watched only from a
        // timer. With an interval of 0 it fires whenever the import lets events through.
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* p = dynamic_cast<TfrmPleaseWait*>(w); p && p->isVisible()) {
                    ++windows;
                    if (p->GetPosition() > 0 && !typedSent) { // the wheels are filling
                        typedSent = true;
                        QTest::keyClicks(&typed, QStringLiteral("z"));
                    }
                    // Gathers the field's text at each sighting, so a letter that arrived while
                    // the window was up would show even if it were gone later.
                    typedDuringImport += typed.text();
                    // Copied now, because the window no longer exists once the import returns.
                    caption = p->windowTitle();
                    prompt = p->lblPrompt->text();
                    position = std::max(position, p->GetPosition());
                }
        });
        sampler.start(0);
        window->SetDragInfo(file(QStringLiteral("many.csv")));
        window->actSegImpCSVExecute();
        sampler.stop();
        EXPECT_EQ(values(first).size(), c.values);
        EXPECT_GT(windows, 0) << c.values;
        EXPECT_EQ(caption, QStringLiteral("Importing Data"));
        EXPECT_EQ(prompt, QStringLiteral("Importing"));
        EXPECT_EQ(position, c.position) << c.values;
        // Without this the next check would prove nothing, since no typing also leaves the text
        // empty.
        EXPECT_TRUE(typedSent);
        EXPECT_TRUE(typedDuringImport.isEmpty());
        // Delivers the held keystroke, which must turn up once and not be lost.
        QApplication::processEvents();
        EXPECT_EQ(typed.text(), QStringLiteral("z")) << "posted again afterwards";
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_EQ(dynamic_cast<TfrmPleaseWait*>(w), nullptr) << "freed after the import";
    }
}

} // namespace
