// The data-entry window on real jobs with the classic editor: the editor it
// picks, typing into a line, builds and their buttons, the close rules, the
// stored geometry, the hosted editor's events, and a job saved and loaded.
#include "barcodes/FldObjData.h"
#include "barcodes/classGS1Data.h"
#include "document/CNTSet.h"
#include "document/CntSetHelpers.h"
#include "document/JobInfo.h"
#include "document/LabSet.h"
#include "document/ListData.h"
#include "document/TmpSet.h"
#include "editing/DataEntry.h"
#include "editing/DataEntryClasses.h"
#include "editing/EdObj.h"
#include "editing/frmBuild.h"
#include "foundation/Features.h"
#include "foundation/classQzProfiler.h"
#include "foundation/regutils.h"
#include "tests/editing/EditingTestSupport.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QListView>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace edtest;

namespace {

// An editor for the names nobody has built yet: the classic one with its
// parameters chosen by the test.
class TTestHostedEditor : public TfrmBuild {
public:
    TTestHostedEditor(QWidget* o, TFieldChangedEvent a, TSplitConfigChangedEvent b)
        : TfrmBuild(o, std::move(a), std::move(b))
    {
    }
    // Static because the window creates the editor itself, so a test must choose the parameters
    // before open(). Tests that change the value put 409 back, since it would carry over to the
    // next test.
    static inline TBuildFormParams params = 409;
    // Stays set after the editor is gone; a test that expects no hosted editor has to clear it
    // first.
    static inline QString lastMade;
    // What the editor reports as a changed label design; CloseRules sets it to bring up the
    // question on closing.
    bool configModified = false;
    int f10Releases = 0, menus = 0;
    // Holds only the moves from 0, 0 to 0, 0, the form in which the window passes its own move on.
    std::vector<QPoint> moves;
    TBuildFormParams GetParams() override { return params; }
    bool GetConfigModified() override { return configModified; }
    void ActivateMenu() override { ++menus; }

protected:
    void keyReleaseEvent(QKeyEvent* e) override
    {
        f10Releases += e->key() == Qt::Key_F10;
        e->ignore(); // back up to the window, which must not send it again
    }
    void moveEvent(QMoveEvent* e) override
    {
        // A real move has different old and new positions, so equal zero positions single out the
        // posted event.
        if (e->pos() == QPoint(0, 0) && e->oldPos() == QPoint(0, 0))
            moves.push_back(e->pos());
        TfrmBuild::moveEvent(e);
    }

public:
    int sizeMessages = 0;

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        sizeMessages += e->size() == e->oldSize(); // the window's size message, not a real resize
        TfrmBuild::resizeEvent(e);
    }
};

// The widths a widget is given, in order.
class TResizeRecorder : public QObject {
public:
    // Starts recording at once, so it has to be created just before the change under test.
    explicit TResizeRecorder(QWidget* w) { w->installEventFilter(this); }
    std::vector<int> seen;

protected:
    // Returning false lets the widget handle the event as usual; the recorder only listens.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Resize)
            seen.push_back(static_cast<QResizeEvent*>(e)->size().width());
        return false;
    }
};

// Makes the test editor available under a class name the window asks for. The name is captured by
// value because the factory runs later, when a window is opened, and it then notes in lastMade
// which name was used.
void RegisterTestEditor(const QString& name)
{
    RegisterBuildFormClass(name, [name](QWidget* o, TFieldChangedEvent a, TSplitConfigChangedEvent b) {
        TTestHostedEditor::lastMade = name;
        return new TTestHostedEditor(o, std::move(a), std::move(b));
    });
}

// One cut template holding one user template per list, rows down as asked.
TJobSet* MakeDataEntryJob(int lists = 1, int down = 1)
{
    auto* job = new TJobSet(nullptr);
    job->MakeNewTemplate(210000, 297000);
    TTemplateSet* ts = job->TemplateSet;
    for (int r = 0; r < down; ++r) {
        // Rows lie 40000 apart and are 30000 high, so they never touch. With three rows their tops
        // are at 10000, 50000 and 90000; with two lists a row is 120000 wide and its fields start
        // at 10000 and 70000.
        ts->MakeCutTemplate(10000, 10000 + 40000 * r, 60000 * lists, 30000);
        for (int i = 0; i < lists; ++i)
            ts->MakeUserTemplate(10000 + 60000 * i, 10000 + 40000 * r, 60000, 30000, 0,
                                 QStringLiteral("List%1").arg(i + 1));
    }
    ts->SetSplits(QStringLiteral("11,12,13"), QStringLiteral("99"));
    job->JobInfo->FJobDescription = QStringLiteral("Rack A");
    return job;
}

// Prepares a job and a window for each test in a fixed order: features and the pretended keyboard
// state first, then useJob, then open, then typing and clicking. The editor is picked while the
// window opens, so changing the first two later has no effect on it.
class DataEntryWindowTest : public EditingTest {
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        // Reads the member at the time of the query, so a test can set the modifiers after SetUp,
        // up to the moment it opens the window.
        SetDataEntryKeyboardQuery([this] { return modifiers; });
        features = CurrentFeatures();
    }
    void TearDown() override
    {
        // The window is destroyed while its job selection still exists; the shell's pointer is
        // then cleared before the selection is freed.
        window.reset();
        SetDataEntryKeyboardQuery(nullptr);
        ReplaceFeatures(features);
        shell.selection = nullptr;
        selection.reset();
        EditingTest::TearDown();
    }
    // Makes the job current and selects the first user template of each list. Tests that call it
    // in a loop close their window first, because the window works on the selection replaced here.
    void useJob(TJobSet* job)
    {
        SetCurrentJob(job);
        selection = std::make_unique<TSelectedBricks>(nullptr);
        TUserTemplateListSet* set = job->GetUserTemplateListset();
        for (int i = 0; i < set->GetCount(); ++i)
            selection->Add(TDocItem{set->getUTL(i)->GetUserTemplate(0), nullptr}, false);
        // The shell gets a plain pointer; the fixture keeps ownership and clears it in TearDown.
        shell.selection = selection.get();
    }
    // Opens the window as Execute does, without its modal loop.
    void open(bool newJob = true)
    {
        window = std::make_unique<TfrmDataEntry>(nullptr);
        window->OpenSession(newJob, 0);
        // OpenSession may maximise the window, depending on the width of the screen. Normal state
        // and a fixed size give the same layout everywhere.
        window->setWindowState(Qt::WindowNoState);
        window->resize(1171, 732);
        window->show();
        Activate(*window);
        QApplication::processEvents();
    }
    // Null when the window has no layers, as after CreateBuildForm without a session.
    TBuild* line() { return window->Layers() ? window->Layers()->CurrentLayer() : nullptr; }
    // The text box of the current line's first panel, or null when there is no line or the line
    // has no wheel. Look it up again after switching builds, since another line is current then.
    QPlainTextEdit* memo()
    {
        TBuild* l = line();
        return l && l->WheelCount() > 0 ? reinterpret_cast<QPlainTextEdit*>(l->getPanel(0)->Memo()) : nullptr;
    }
    // Sends real key strokes, with Return between the lines: "A1\nA2" becomes A, 1, Return, A, 2.
    // It must be followed by no extra wait, as it ends by refilling the output itself.
    void type(const QString& text)
    {
        QPlainTextEdit* m = memo();
        ASSERT_NE(m, nullptr);
        m->setFocus();
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(m, Qt::Key_Return);
            QTest::keyClicks(m, lines[i]);
        }
        // A bare "Output" means no count has been shown yet. After a build was added the header
        // already reads "Output (0)", so this wait can end at once and the timer call below does
        // the refill.
        ASSERT_TRUE(WaitFor([&] { return window->OutputHeaderText() != QStringLiteral("Output"); }));
        QApplication::processEvents();
        // Runs the delayed refill directly, so the output lines can be compared without waiting
        // for the timer.
        window->RunBufferTimer();
    }

    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    TFeatureSet features;
    std::unique_ptr<TSelectedBricks> selection;
    std::unique_ptr<TfrmDataEntry> window;

    // Call before open(). With swVivor off, Alt held is what selects the classic editor for a
    // label design. TearDown restores the features.
    void classicEditor()
    {
        TFeatureSet f = CurrentFeatures();
        f.Set(swVivor, false);
        ReplaceFeatures(f);
        modifiers = Qt::AltModifier;
    }
    // A test editor under the label designer's name, not legacy: the data
    // entry on its left with a splitter that moves.
    void designerEditor()
    {
        // With swVivor off and Alt up a label design asks for this name, so the window creates the
        // test editor. The legacy flag is taken out of its parameters, and the calling test must
        // put 409 back at the end.
        RegisterTestEditor(QStringLiteral("TfrmWorkshop"));
        TTestHostedEditor::params = 409 & ~BuildFormParam(bfLegacyWorkshop);
        TFeatureSet f = CurrentFeatures();
        f.Set(swVivor, false);
        ReplaceFeatures(f);
    }
    // Null when no button has this name; click() turns that into a failure.
    QToolButton* button(const QString& name) { return window->findChild<QToolButton*>(name); }
    void click(const QString& name)
    {
        QToolButton* b = button(name);
        ASSERT_NE(b, nullptr) << name.toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
        QApplication::processEvents();
    }
    // The numbered build buttons only: "btnAddBuild" does not start with "btnBuild". They are
    // sorted as text, which matches the build order for up to nine builds.
    QStringList buildButtons()
    {
        QStringList names;
        for (QToolButton* b : window->findChildren<QToolButton*>())
            if (b->objectName().startsWith(QLatin1String("btnBuild")))
                names << b->objectName();
        names.sort();
        return names;
    }
    // Captions in the order the buttons were added to the panel, whether or not the panel is
    // visible.
    QStringList nextButtons()
    {
        QStringList names;
        for (QToolButton* b : window->pnlStartAt->findChildren<QToolButton*>())
            names << b->text();
        return names;
    }
};

TEST_F(DataEntryWindowTest, UnregisteredEditorsFallBackToTheClassicOne)
{
    // "TfrmTerminalBlock" is registered by nobody: the classic editor opens.
    RegisterTestEditor(QStringLiteral("TfrmPatchPanel"));
    // "made" is the name the test factory should have run for, empty if it should not run; "name"
    // is how the resulting editor must be called.
    struct Case {
        const char* part;
        bool alt;
        TBuildFormParams params;
        const char* made;
        const char* name;
    };
    for (const Case& c : {Case{"Qz-PP-24", false, 244 | 32, "TfrmPatchPanel", "TfrmPatchPanel"},
                          Case{"Qz-PP-24", true, 1, "TfrmPatchPanel", "TfrmPatchPanel"},
                          Case{"TB/6", false, 409, "", "TfrmTerminalBlock"}}) {
        // Without this the third case would still see the name left by the second and could not
        // show that no test editor was made.
        TTestHostedEditor::lastMade.clear();
        TTestHostedEditor::params = c.params;
        modifiers = c.alt ? Qt::AltModifier : Qt::NoModifier;
        TFeatureSet f = CurrentFeatures();
        f.Set(swVivor, true); // with Alt up a label design asks for the classic editor
        ReplaceFeatures(f);
        useJob(MakeDataEntryJob());
        // The part number decides which editor name is asked for. It has to be set before the
        // window opens.
        CurrentJob()->TemplateSet->SetQzPartNum(QString::fromLatin1(c.part));
        open();
        EXPECT_EQ(TTestHostedEditor::lastMade, QString::fromLatin1(c.made));
        // The fallback editor carries the name that was asked for, so "TfrmTerminalBlock" appears
        // here although the object is a TfrmBuild.
        EXPECT_TRUE(window->Editor()->objectName().startsWith(QString::fromLatin1(c.name)));
        EXPECT_NE(dynamic_cast<TfrmBuild*>(window->Editor()), nullptr);
        const TBuildFormParams p = window->Editor()->Params();
        // An editor with its own build controls replaces the window's bottom panel, so exactly one
        // set is shown.
        EXPECT_EQ(window->pnlBottom->isVisibleTo(window.get()), !HasBuildFormParam(p, bfHasBuildControls));
        const bool legacy = HasBuildFormParam(p, bfLegacyWorkshop);
        EXPECT_EQ(window->pnlTop->isVisibleTo(window.get()), legacy);
        EXPECT_EQ(window->pnlDataEntryActions->isVisibleTo(window.get()), !legacy);
        // A legacy editor comes first with the data entry behind it and a fixed splitter;
        // otherwise the data entry is on the left and the splitter can be moved.
        EXPECT_EQ(window->splitDataEntry->indexOf(window->pnlDataEntry), legacy ? 1 : 0);
        EXPECT_EQ(window->splitDataEntry->handle(1)->isEnabled(), !legacy);
        const int pt = window->outputControl->font().pointSize();
        EXPECT_GE(pt, 8);
        EXPECT_LE(pt, 12);
        // Closed before the next case replaces the job and the selection it was opened on.
        window.reset();
    }
    TTestHostedEditor::params = 409;
}

TEST_F(DataEntryWindowTest, EditorChoice)
{
    struct Case {
        int type;
        bool alt, vivor;
        const char* name;
    };
    // For dtLW the Alt key reverses the swVivor setting: equal values give "TfrmWorkshop",
    // different ones "TfrmBuild". The patch panel and terminal block cases get their own editor
    // whatever the two are, and the unknown type 7 gives an empty name.
    for (const Case& c : {Case{dtLW, false, false, "TfrmWorkshop"}, Case{dtLW, true, false, "TfrmBuild"},
                          Case{dtLW, false, true, "TfrmBuild"}, Case{dtLW, true, true, "TfrmWorkshop"},
                          Case{dtPatchPanel, false, false, "TfrmPatchPanel"},
                          Case{dtPatchPanel, true, true, "TfrmPatchPanel"},
                          Case{dtTerminalBlock, true, false, "TfrmTerminalBlock"}, Case{7, false, false, ""}})
        EXPECT_EQ(DataEntryEditorClassName(c.type, c.alt, c.vivor), QString::fromLatin1(c.name))
            << c.type << c.alt << c.vivor;
    // Sizes outside 8 to 12 move to the nearer limit: 4 becomes 8 and 20 becomes 12.
    for (int pt : {4, 8, 10, 12, 20})
        EXPECT_EQ(ClampOutputFontSize(pt), std::clamp(pt, 8, 12));
    // The limit includes 2560 itself. The second argument asks for a maximised window on a screen
    // of any width, shown here with 3840.
    EXPECT_TRUE(DataEntryOpensMaximised(2560, false));
    EXPECT_FALSE(DataEntryOpensMaximised(2561, false));
    EXPECT_TRUE(DataEntryOpensMaximised(3840, true));
}

TEST_F(DataEntryWindowTest, TypingRefillsTheOutput)
{
    TFeatureSet f = CurrentFeatures();
    f.Set(swVivor, false);
    ReplaceFeatures(f);
    modifiers = Qt::AltModifier; // the classic editor
    useJob(MakeDataEntryJob());
    open();
    ASSERT_NE(dynamic_cast<TfrmBuild*>(window->Editor()), nullptr);
    ASSERT_NE(line(), nullptr);
    // Each typed line is one value, so three lines make both the count in the header and the three
    // output rows.
    type(QStringLiteral("A1\nA2\nA3"));
    EXPECT_EQ(window->OutputHeaderText(), QStringLiteral("Output (3)"));
    EXPECT_EQ(window->OutputLines(), (QStringList{"A1", "A2", "A3"}));
    SaveShot(*window, QStringLiteral("editing-data-entry-one-build.png"));
}

TEST_F(DataEntryWindowTest, BuildsAreAddedOnlyWhenEveryBuildHasData)
{
    classicEditor();
    useJob(MakeDataEntryJob(1, 3));
    open();
    // A build can be added only once the current one holds data, so the first click on the button
    // below goes through without a prompt.
    type(QStringLiteral("A1\nA2"));
    EXPECT_EQ(buildButtons(), (QStringList{"btnBuild1"}));
    // One list, 1 across and 3 down: only "Line", and only from build 2 on.
    EXPECT_FALSE(window->pnlStartAt->isVisibleTo(window.get()));
    click(QStringLiteral("btnAddBuild"));
    EXPECT_EQ(window->Editor()->CurrentBuild(), 2);
    EXPECT_EQ(buildButtons(), (QStringList{"btnBuild1", "btnBuild2"}));
    EXPECT_TRUE(window->pnlStartAt->isVisibleTo(window.get()));
    EXPECT_EQ(nextButtons(), (QStringList{"Line", "Page"}));
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_EQ(button("btnBuild2")->toolTip(), QStringLiteral("This is the current build"));
    EXPECT_EQ(button("btnBuild1")->toolTip(), QStringLiteral("Click here to show build 1"));
    // The new build is current and empty, so its output shows a count of 0, not the two values of
    // build 1.
    EXPECT_EQ(window->OutputHeaderText(), QStringLiteral("Output (0)"));

    // The current build is empty.
    click(QStringLiteral("btnAddBuild"));
    // The refused click leaves the number of builds as it was; only the prompt is new.
    EXPECT_EQ(window->Editor()->BuildCount(), 2);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts.last(), QStringLiteral("Please fill the current build before adding another"));
    EXPECT_EQ(headers.last(), QStringLiteral("Empty Build Found"));

    // Back on build 1, the empty build 2 is made current instead.
    click(QStringLiteral("btnBuild1"));
    EXPECT_EQ(window->Editor()->CurrentBuild(), 1);
    EXPECT_FALSE(window->pnlStartAt->isVisibleTo(window.get()));
    EXPECT_EQ(window->OutputLines(), (QStringList{"A1", "A2"}));
    // Here the current build has data but another one is empty. The window moves to that one and
    // words its prompt differently, still without adding a build.
    click(QStringLiteral("btnAddBuild"));
    EXPECT_EQ(window->Editor()->CurrentBuild(), 2);
    EXPECT_EQ(window->Editor()->BuildCount(), 2);
    EXPECT_EQ(prompts.last(), QStringLiteral("Please fill this build before adding another"));
    SaveShot(*window, QStringLiteral("editing-data-entry-builds.png"));

    // "From next:" sets the offset of the build's lists.
    click(QStringLiteral("btnNextLine"));
    // The two offset buttons exclude each other, so choosing one must release the other.
    EXPECT_EQ(window->OffsetTo(), OS_Line);
    EXPECT_TRUE(button("btnNextLine")->isChecked());
    EXPECT_FALSE(button("btnNextPage")->isChecked());
    // Each shows its picture right of its caption.
    for (const char* name : {"btnNextLine", "btnNextPage"}) {
        EXPECT_FALSE(button(QString::fromLatin1(name))->icon().isNull()) << name;
        EXPECT_EQ(button(QString::fromLatin1(name))->layoutDirection(), Qt::RightToLeft) << name;
    }
}

TEST_F(DataEntryWindowTest, SavedAndLoadedKeepsBuildsRowsAndValues)
{
    classicEditor();
    useJob(MakeDataEntryJob());
    open();
    type(QStringLiteral("A1\nA2"));
    click(QStringLiteral("btnAddBuild"));
    // type() writes into the build that is current, which is the second one after the click above.
    type(QStringLiteral("B1\nB2\nB3"));
    ASSERT_EQ(window->Editor()->CurrentBuild(), 2);
    EXPECT_EQ(window->OutputHeaderText(), QStringLiteral("Output (3)"));
    const QString file = path(QStringLiteral("two builds.qzj"));
    ASSERT_TRUE(WriteJob(*CurrentJob(), file).size() > 0);

    TJobSet loaded(nullptr);
    // Loaded into a separate job, so the comparison cannot be satisfied by values still held in
    // the open one.
    ASSERT_TRUE(loaded.LoadFromFile(file, false));
    EXPECT_EQ(loaded.Labelset->NumOfLLS(), 2);
    QStringList values;
    for (int i = 0; i < loaded.CounterSet->NumOfCounters(); ++i) {
        TCounter* c = loaded.CounterSet->getCounter(i);
        // Joins each value to its line's name, so the checks below can tell which build it came
        // back in. Two values from the first build and three from the second make 5.
        for (int64_t v = 0; v < c->CounterCount(); ++v)
            values << c->UserName() + "=" + c->GetString(v);
    }
    values.sort();
    EXPECT_EQ(values.size(), 5) << values.join(", ").toStdString();
    EXPECT_TRUE(values.filter(QStringLiteral("Build 1")).join(",").contains("A2")) << values.join(", ").toStdString();
    EXPECT_TRUE(values.filter(QStringLiteral("Build 2")).join(",").contains("B3")) << values.join(", ").toStdString();
}

TEST_F(DataEntryWindowTest, CloseRules)
{
    RegisterTestEditor(QStringLiteral("TfrmWorkshop"));
    TFeatureSet f = CurrentFeatures();
    f.Set(swVivor, false);
    ReplaceFeatures(f);
    // "stays" means the user chose to keep the window open; "questions" is how many prompts
    // CloseQuery may show.
    struct Case {
        bool typed, designChanged;
        QList<int> answers;
        bool stays;
        int result;
        int questions;
    };
    // Data decides first: once something is typed the window closes as accepted without asking,
    // even with a changed design. Without data, an unchanged design closes silently as rejected
    // and a changed one asks; refusing keeps the window open, agreeing closes it as rejected.
    for (const Case& c : {Case{false, false, {}, false, QDialog::Rejected, 0},
                          Case{false, true, {QDialog::Rejected}, true, QDialog::Rejected, 1},
                          Case{false, true, {QDialog::Accepted}, false, QDialog::Rejected, 1},
                          Case{true, true, {}, false, QDialog::Accepted, 0}}) {
        prompts.clear();
        answers = c.answers;
        TTestHostedEditor::params = 409;
        useJob(MakeDataEntryJob());
        // Clears the mark left by building the job, so a design change can come only from
        // configModified.
        CurrentJob()->SetAltered(false);
        open();
        EXPECT_EQ(TTestHostedEditor::lastMade, QStringLiteral("TfrmWorkshop"));
        static_cast<TTestHostedEditor*>(window->Editor())->configModified = c.designChanged;
        if (c.typed)
            type(QStringLiteral("X"));
        // Starts at a value no dialog result uses, so a result that was never written would be
        // noticed.
        int result = -1;
        EXPECT_EQ(window->CloseQuery(result), !c.stays) << c.typed << c.designChanged;
        // The result means something only when the window is allowed to close.
        if (!c.stays) {
            EXPECT_EQ(result, c.result);
        }
        EXPECT_EQ(prompts.size(), c.questions);
        if (c.questions) {
            EXPECT_TRUE(prompts[0].startsWith(QStringLiteral("There is no data in this job.")));
        }
        window.reset();
    }
}

TEST_F(DataEntryWindowTest, ACancelledSessionLeavesTheJobUnaltered)
{
    classicEditor();
    useJob(MakeDataEntryJob());
    CurrentJob()->SetAltered(false);
    // A marker no real session would leave here: if the cancelled session stored its geometry, the
    // value would differ at the end.
    WriteRegString(0, QStringLiteral("Designer"), QStringLiteral("TfrmDataEntry.left"), QStringLiteral("-999"));
    window = std::make_unique<TfrmDataEntry>(nullptr);
    // Queued before Execute, which does not return until the window is closed.
    WhenModal<TfrmDataEntry>([](TfrmDataEntry& w) { QTest::mouseClick(w.btnFinish, Qt::LeftButton); });
    EXPECT_FALSE(window->Execute());
    EXPECT_FALSE(CurrentJob()->GetAltered());
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_EQ(ReadRegString(0, QStringLiteral("Designer"), QStringLiteral("TfrmDataEntry.left")), QStringLiteral("-999"));
}

TEST_F(DataEntryWindowTest, GeometryStoredWithTheTopUnderRight)
{
    classicEditor();
    useJob(MakeDataEntryJob());
    open();
    // Some data is needed for CloseQuery to accept; the cancelled session above shows that a
    // rejected one stores no geometry.
    type(QStringLiteral("A1"));
    window->setGeometry(40, 70, 700, 500);
    int result = 0;
    ASSERT_TRUE(window->CloseQuery(result));
    EXPECT_EQ(result, QDialog::Accepted);
    const QString k = QStringLiteral("Designer");
    EXPECT_EQ(ReadRegString(0, k, QStringLiteral("TfrmDataEntry.left")), QString::number(window->geometry().left()));
    // The value named "right" holds the top edge. Reading and writing both follow this, so
    // changing one side alone would misplace windows whose bounds are already stored.
    EXPECT_EQ(ReadRegString(0, k, QStringLiteral("TfrmDataEntry.right")), QString::number(window->geometry().top()));
    EXPECT_EQ(ReadRegString(0, k, QStringLiteral("TfrmDataEntry.width")), QStringLiteral("700"));
    EXPECT_EQ(ReadRegString(0, k, QStringLiteral("TfrmDataEntry.height")), QStringLiteral("500"));
    window.reset();
    // Changes the stored top by hand, to prove that reopening reads it from "right".
    WriteRegString(0, k, QStringLiteral("TfrmDataEntry.right"), QStringLiteral("55"));
    window = std::make_unique<TfrmDataEntry>(nullptr);
    window->OpenSession(false, 0);
    // The offscreen screen is narrower than 2560 pixels: maximised, the stored bounds kept as normal ones.
    EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);
    // Leaving the maximised state brings out the normal bounds, which must be the stored ones: top
    // 55 and width 700.
    window->setWindowState(Qt::WindowNoState);
    EXPECT_EQ(window->geometry().top(), 55);
    EXPECT_EQ(window->geometry().width(), 700);
    // Bounds stored on a larger screen come back inside this one.
    window.reset();
    // Left 5000 and top -300 lie off the screen, and 3000 by 2000 is too large for it, so both the
    // position and the size have to be corrected.
    for (const auto& [name, value] : {std::pair{"left", "5000"}, {"right", "-300"}, {"width", "3000"}, {"height", "2000"}})
        WriteRegString(0, k, QStringLiteral("TfrmDataEntry.") + QLatin1String(name), QLatin1String(value));
    window = std::make_unique<TfrmDataEntry>(nullptr);
    window->OpenSession(false, 0);
    window->setWindowState(Qt::WindowNoState);
    const QRect avail = window->screen()->availableGeometry();
    EXPECT_TRUE(avail.contains(window->geometry())) << window->geometry().x() << "," << window->geometry().y() << " "
                                                    << window->width() << "x" << window->height();
}

TEST_F(DataEntryWindowTest, HostedEditorEvents)
{
    classicEditor();
    // Without lines the layout and split events change nothing.
    useJob(MakeDataEntryJob());
    window = std::make_unique<TfrmDataEntry>(nullptr);
    // Creates the editor without a session, so there is an editor to raise events but no layers
    // for them to act on.
    window->CreateBuildForm(nullptr);
    TfrmBaseBuildSettings* ed = window->Editor();
    ASSERT_NE(ed, nullptr);
    ed->OnLayoutChanged(ed, 1);
    ed->OnSplitConfigChanged(ed, 1, 0, 0, 1);
    EXPECT_EQ(window->PendingFlags(), 0);
    EXPECT_EQ(window->Layers(), nullptr);
    // An action the window does not have.
    ed->OnActionRequest(ed, QStringLiteral("actNoSuchThing"));
    EXPECT_EQ(prompts, (QStringList{"actNoSuchThing not found"}));
    window.reset();

    // The printer locator is wanted only for a new job.
    for (bool newJob : {true, false}) {
        int locate = 0;
        useJob(MakeDataEntryJob());
        window = std::make_unique<TfrmDataEntry>(nullptr);
        // Attached before OpenSession, because the request is raised during that call.
        window->OnNeedLocatePrinter = [&](TfrmDataEntry*) { ++locate; };
        window->OpenSession(newJob, 0);
        EXPECT_EQ(locate, newJob ? 1 : 0);
        // The handler refers to the local counter, so the window is destroyed before the counter
        // goes out of scope.
        window.reset();
    }
}

TEST_F(DataEntryWindowTest, F10AndMovesReachTheEditor)
{
    RegisterTestEditor(QStringLiteral("TfrmWorkshop"));
    TFeatureSet f = CurrentFeatures();
    f.Set(swVivor, false);
    ReplaceFeatures(f);
    useJob(MakeDataEntryJob());
    open();
    auto* ed = dynamic_cast<TTestHostedEditor*>(window->Editor());
    ASSERT_NE(ed, nullptr);
    // Key and move forwarding is tested with both an editor and lines present.
    ASSERT_TRUE(window->HasCountersAndEditor());
    // F10 down opens the editor's menu, F10 up goes to the editor once, wherever the focus is.
    QTest::keyPress(window.get(), Qt::Key_F10);
    EXPECT_EQ(ed->menus, 1);
    QTest::keyRelease(window.get(), Qt::Key_F10);
    EXPECT_EQ(ed->f10Releases, 1);
    ASSERT_NE(memo(), nullptr);
    QTest::keyRelease(memo(), Qt::Key_F10);
    // A release in the text box adds one count, not two, although the editor hands the event back
    // to the window.
    EXPECT_EQ(ed->f10Releases, 2);
    QTest::keyRelease(window.get(), Qt::Key_F9);
    EXPECT_EQ(ed->f10Releases, 2);
    // A move of the window reaches the editor as a posted move to 0, 0.
    ed->moves.clear();
    // The forwarded move is posted, not sent, so it arrives only once the event loop has run.
    window->move(window->pos() + QPoint(40, 30));
    QApplication::processEvents();
    EXPECT_FALSE(ed->moves.empty());
    // A legacy editor is sent a size message when the window is resized.
    ASSERT_TRUE(HasBuildFormParam(ed->Params(), bfLegacyWorkshop));
    // Opening and showing the window may already have caused size messages; counting starts from
    // here.
    ed->sizeMessages = 0;
    window->resize(window->size() + QSize(30, 0));
    QApplication::processEvents();
    EXPECT_GT(ed->sizeMessages, 0);
}

TEST_F(DataEntryWindowTest, DataCopiedBetweenLines)
{
    classicEditor();
    useJob(MakeDataEntryJob());
    open();
    TCounterSet& set = *CurrentJob()->CounterSet;
    // The second line is added straight to the counter set and has no label field; the layers
    // learn of it from updateFrom below.
    set.MakeNewCounter(QStringLiteral("Build 1 Copy"));
    ASSERT_EQ(set.NumOfCounters(), 2);
    TCounter* a = set.getCounter(0);
    TCounter* b = set.getCounter(1);
    a->MakeNewWheel(QStringLiteral("W"))->Cogs = QStringList{"x", "y"};
    window->Layers()->updateFrom(&set, true);
    TfrmBaseBuildSettings* ed = window->Editor();
    // Onto the source itself: nothing.
    EXPECT_FALSE(ed->OnMoveCopyData(ed, 0, {0}, soCopy));
    // Into a line with GS1 data: refused without a word.
    TGS1BuildData gs1;
    TWheel* g = b->MakeNewWheel(QStringLiteral("G"));
    // One value is enough to show that the refused copy left the target alone: the count must
    // still be 1 afterwards.
    g->Cogs = QStringList{"(01)0"};
    g->AttachGS1Data({&gs1});
    EXPECT_FALSE(ed->OnMoveCopyData(ed, 0, {1}, soCopy));
    EXPECT_EQ(b->CounterCount(), 1);
    // The data is detached before its wheel is destroyed, and the emptied line is ready for the
    // next case.
    g->ClearGS1Data();
    b->DestroyWheel(QStringLiteral("G"));
    // Onto a picture line: the picture stays.
    TPicObject pic;
    TWheel* p = b->MakeNewWheel(QStringLiteral("P"));
    p->SetImgObj(&pic);
    // Taken before the attempt, so the comparison does not depend on how many values a picture
    // wheel counts as.
    const int picValues = b->CounterCount();
    EXPECT_FALSE(ed->OnMoveCopyData(ed, 0, {1}, soCopy));
    EXPECT_EQ(b->CounterCount(), picValues);
    EXPECT_TRUE(TCounterHelper::HasImage(*b));
    b->DestroyWheel(QStringLiteral("P"));
    EXPECT_TRUE(ed->OnMoveCopyData(ed, 0, {1}, soCopy));
    EXPECT_EQ(b->CounterCount(), 2);
    EXPECT_TRUE(prompts.isEmpty());
}

TEST_F(DataEntryWindowTest, MinimisedWhileModalHidesTheMainWindow)
{
    classicEditor();
    useJob(MakeDataEntryJob());
    QWidget main;
    main.setWindowTitle(QStringLiteral("Main"));
    main.resize(800, 600);
    main.show();
    window = std::make_unique<TfrmDataEntry>(&main);
    window->setWindowTitle(QStringLiteral("Quibrel Vextane - job"));
    window->OpenSession(true, 0);
    // Minimising a modal window has to take the main window with it, since the user could not work
    // in that one anyway.
    window->setModal(true);
    window->show();
    QApplication::processEvents();
    // The caption is compared after restoring, so the state change may not leave a different title
    // behind.
    const QString caption = window->windowTitle();
    window->setWindowState(Qt::WindowMinimized);
    QApplication::processEvents();
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quibrel Vextane - job"));
    window->setWindowState(Qt::WindowNoState);
    QApplication::processEvents();
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(window->windowTitle(), caption);
    // The main window is the parent and would delete this one when it goes out of scope, while the
    // unique_ptr also owns it. Releasing it first avoids a double delete.
    window.reset();
}

TEST_F(DataEntryWindowTest, ActionRequestsRunTheWindowsActions)
{
    classicEditor();
    useJob(MakeDataEntryJob());
    open();
    TfrmBaseBuildSettings* ed = window->Editor();
    ASSERT_TRUE(window->DataEntryPanelOpen());
    ed->OnActionRequest(ed, QStringLiteral("actCloseDataEntry"));
    EXPECT_FALSE(window->DataEntryPanelOpen());
    // Takes away any spreadsheet import that is registered, so the request below ends in the
    // prompt on every setup.
    RegisterDataEntryImport(ikSpreadsheet, nullptr);
    ed->OnActionRequest(ed, QStringLiteral("actSegImpXLS")); // nothing registered
    ed->OnActionRequest(ed, QStringLiteral("actHelpVideo")); // no menu file in the sandbox
    EXPECT_EQ(prompts, (QStringList{"The spreadsheet import is not available",
                                    "Video help not currently available for this topic"}));
}

TEST_F(DataEntryWindowTest, PanelOpenAndClosed)
{
    designerEditor();
    useJob(MakeDataEntryJob());
    open();
    type(QStringLiteral("R1\nR2"));
    click(QStringLiteral("btnAddBuild"));
    type(QStringLiteral("S1"));
    click(QStringLiteral("btnAddBuild"));
    // The first two builds have data, which is why a third, still empty one could be added.
    EXPECT_EQ(buildButtons().size(), 3);
    EXPECT_TRUE(window->DataEntryPanelOpen());
    // The panel on the left: shown, the picture points left (it folds that way).
    EXPECT_FALSE(window->btnToggleDataEntry->icon().isNull());
    // The property mirrors the direction of the arrow picture, which cannot be read from the icon
    // itself.
    EXPECT_TRUE(window->btnToggleDataEntry->property("PointsLeft").toBool());
    SaveShot(*window, QStringLiteral("editing-data-entry-panel-open.png"));
    QTest::mouseClick(window->btnToggleDataEntry, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(window->DataEntryPanelOpen());
    EXPECT_FALSE(window->btnToggleDataEntry->property("PointsLeft").toBool());
    SaveShot(*window, QStringLiteral("editing-data-entry-panel-closed.png"));
    // Opening again slides the panel out in thirds of its width.
    TResizeRecorder widths(window->pnlDataEntry);
    QTest::mouseClick(window->btnToggleDataEntry, Qt::LeftButton);
    EXPECT_TRUE(window->DataEntryPanelOpen());
    ASSERT_GE(widths.seen.size(), 3u);
    // The first width is a third of the full one, so it must be less than half of the last. The
    // sorted check then rules out a step back on the way.
    EXPECT_LT(widths.seen.front(), widths.seen.back() / 2) << "starts with a third";
    EXPECT_TRUE(std::is_sorted(widths.seen.begin(), widths.seen.end()));
    TTestHostedEditor::params = 409;
}

} // namespace

// Two panels on one line: the output list shows each value as the labels
// print it, the first panel's text first.
TEST_F(DataEntryWindowTest, TheOutputListShowsWhatPrints)
{
    classicEditor();
    useJob(MakeDataEntryJob());
    open();
    type(QStringLiteral("CAB-01-A"));
    // Adds a second panel to the same line, so the line still has one list of values, now put
    // together from two wheels.
    line()->NewPanelCommand(); // the panel menu's "new panel"
    QApplication::processEvents();
    ASSERT_EQ(line()->WheelCount(), 2);
    auto* second = reinterpret_cast<QPlainTextEdit*>(line()->getPanel(1)->Memo());
    second->setFocus();
    QTest::keyClicks(second, QStringLiteral("Rack 1"));
    // The first panel's text is already shown, so waiting for a count would prove nothing; the
    // wait ends when the second text changes the output.
    ASSERT_TRUE(WaitFor([&] { return window->OutputLines() != QStringList{"CAB-01-A"}; }));
    window->RunBufferTimer();
    QApplication::processEvents();
    // The two texts are joined without a separator.
    EXPECT_EQ(window->OutputLines(), QStringList{"CAB-01-ARack 1"});
    // The job's own value texts, in the order its labels print them.
    EXPECT_EQ(TCounterHelper::GetAllStrings(*line()->Counter()), window->OutputLines());
}

// The output column folds and unfolds from its arrow, and its splitter
// widens it or, dragged under its minimum, folds it too.
TEST_F(DataEntryWindowTest, OutputColumnFoldsFromItsArrowAndItsSplitter)
{
    classicEditor();
    useJob(MakeDataEntryJob());
    open();
    type(QStringLiteral("A1\nA2"));
    QApplication::processEvents();
    ASSERT_GT(window->pnlOutputArrowParent->width(), 0);
    ASSERT_TRUE(window->faOutput->isVisible());
    // The width before folding is the reference for the checks below: unfolding has to return to
    // it, and the drag is measured from it.
    const int open = window->pnlOutputParent->width();
    ASSERT_GT(open, 0);
    SaveShot(*window, QStringLiteral("editing-data-entry-output-open.png"));
    QTest::mouseClick(window->faOutput, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(window->pnlOutputParent->width(), 0);
    EXPECT_EQ(window->faOutput->Direction(), dirLeft);
    // A folded column has no room for its caption, so the text is emptied and comes back with the
    // count when it unfolds.
    EXPECT_TRUE(window->pnlOutHeader->text().isEmpty());
    EXPECT_TRUE(window->faOutput->isVisible()) << "the arrow stays to unfold the column";
    SaveShot(*window, QStringLiteral("editing-data-entry-output-folded.png"));
    QTest::mouseClick(window->faOutput, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(window->pnlOutputParent->width(), open);
    EXPECT_EQ(window->faOutput->Direction(), dirRight);
    EXPECT_EQ(window->pnlOutHeader->text(), QStringLiteral("Output (2)"));

    // The splitter: 40 pixels left widens the column by 40.
    QWidget* splitter = window->findChild<QWidget*>(QStringLiteral("splitterOutput"));
    ASSERT_NE(splitter, nullptr);
    ASSERT_TRUE(splitter->isVisible());
    // Positions are relative to the splitter. The output column is on its right, so dragging left
    // makes the column wider.
    const QPoint at(2, splitter->height() / 2);
    QTest::mousePress(splitter, Qt::LeftButton, {}, at);
    QTest::mouseMove(splitter, at - QPoint(40, 0));
    QTest::mouseRelease(splitter, Qt::LeftButton, {}, at - QPoint(40, 0));
    QApplication::processEvents();
    EXPECT_EQ(window->pnlOutputParent->width(), open + 40);
    // Dragged right past its minimum, the column folds.
    QTest::mousePress(splitter, Qt::LeftButton, {}, at);
    // The column is now open + 40 wide and is dragged to leave 60, which is under its minimum. At
    // a starting width of 200, for example, that is 240 less a drag of 180.
    QTest::mouseMove(splitter, at + QPoint(open + 40 - 60, 0));
    QTest::mouseRelease(splitter, Qt::LeftButton, {}, at + QPoint(open + 40 - 60, 0));
    QApplication::processEvents();
    EXPECT_EQ(window->pnlOutputParent->width(), 0);
    EXPECT_EQ(window->faOutput->Direction(), dirLeft);
    QTest::mouseClick(window->faOutput, Qt::LeftButton);
    // Folding by dragging must not overwrite the remembered width, or the column would come back
    // at the width where it folded.
    EXPECT_EQ(window->pnlOutputParent->maximumWidth(), open + 40) << "unfolds to the width last dragged";
}

// Dragging the data-entry splitter gives the lines the scroll box's width.
TEST_F(DataEntryWindowTest, LinesFollowTheDataEntrySplitter)
{
    designerEditor();
    useJob(MakeDataEntryJob());
    open();
    type(QStringLiteral("W1"));
    ASSERT_TRUE(window->DataEntryPanelOpen());
    QSplitterHandle* handle = window->splitDataEntry->handle(1);
    // The drag works only with a movable splitter, which is why this test uses the editor without
    // the legacy flag.
    ASSERT_TRUE(handle->isEnabled());
    const QPoint at(handle->width() / 2, handle->height() / 2);
    QTest::mousePress(handle, Qt::LeftButton, {}, at);
    QTest::mouseMove(handle, at + QPoint(120, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, at + QPoint(120, 0));
    QApplication::processEvents();
    ASSERT_NE(line(), nullptr);
    // Compared with the viewport, not the scroll box itself, so a visible scroll bar is not
    // counted as room for the lines.
    EXPECT_EQ(window->Layers()->Width(), window->sbBuild->viewport()->width());
    EXPECT_EQ(line()->Width(), window->sbBuild->viewport()->width());
    TTestHostedEditor::params = 409;
}

// A line with no text field shows its output in the job's default font.
TEST_F(DataEntryWindowTest, OutputOfALineWithoutTextFieldInTheJobFont)
{
    classicEditor();
    useJob(MakeDataEntryJob());
    // The job font is static and shared by all jobs, so a copy is kept and put back at the end.
    const plat::Font saved = TJobSet::Font();
    TJobSet::Font().Name = QStringLiteral("Courier New");
    TJobSet::Font().SetSize(11);
    open();
    ASSERT_TRUE(HasBuildFormParam(window->Editor()->Params(), bfLegacyWorkshop));
    // A second line that no field shows.
    TCounterSet& set = *CurrentJob()->CounterSet;
    // Made directly in the counter set, so no user template refers to it and there is no field
    // font to use.
    set.MakeNewCounter(QStringLiteral("Build 1 Copy"))->MakeNewWheel(QStringLiteral("W"))->Cogs = QStringList{"V1"};
    window->Layers()->updateFrom(&set, true);
    window->Layers()->SetActiveLayer(1);
    // Confirms that the line without a field is the active one; otherwise the font of the first
    // line's field would be checked.
    ASSERT_EQ(line()->Counter(), set.getCounter(1));
    window->FillOutput();
    EXPECT_EQ(window->outputControl->font().family(), QStringLiteral("Courier New"));
    EXPECT_EQ(window->outputControl->font().pointSize(), 11);
    TJobSet::Font() = saved;
}

// Opening the window and showing a field's data entry are timed step by step.
TEST_F(DataEntryWindowTest, TheTaskProfilerTimesOpeningAndShowingAField)
{
    classicEditor();
    useJob(MakeDataEntryJob());
    open();
    // Step names in the order the profiler reports them, with the leading blanks that mark
    // sub-steps kept.
    auto names = [] {
        QStringList out;
        for (const auto& r : GetTaskProfiler().Results())
            out << r.first;
        return out;
    };
    const QStringList opening = names();
    QStringList expected{"LOADING DATA ENTRY", "CREATE BUILD FORM", "  CREATE BUILD FORM - LW2",
                         "  AFTER BUILD FORM CREATE", "  Attach event handlers", "  Post create build form setup",
                         "frmBUILD.EXECUTE", "TfrmBaseBuildSettings.Execute", "  initSession",
                         "  CreateHeaderLabelDefinition", "  PreBuild", "  LoadSettings", "  SetLayout",
                         "  AfterExecute"};
    int at = -1;
    for (const QString& step : expected) {
        // Looks for each step after the place of the one before, so the order is checked while
        // other steps may lie between. A missing step gives -1 and leaves "at" unchanged, so the
        // remaining steps are still checked.
        const int found = opening.indexOf(step, at + 1);
        EXPECT_GT(found, at) << step.toStdString();
        at = std::max(at, found);
    }
    // Drops the steps recorded while opening, because the next check compares the complete list
    // and not just the order.
    GetTaskProfiler().Clear();
    TfrmBaseBuildSettings* ed = window->Editor();
    ed->OnFocusWheel(ed, true, false, nullptr, QChar());
    EXPECT_EQ(names(), (QStringList{"SetActiveLayer", "Set panel visible", "Set panel align", "Set panel opened width",
                                    "HandleToggleDataEntry", "UpdateDataEntryHeader", "frmBuild.UpdateFieldFontInfo"}));
}
