// The data-entry window on real jobs with the classic editor: the editor it
// picks, typing into a line, builds and their buttons, the close rules, the
// stored geometry, the hosted editor's events, and a job saved and loaded.
#include "document/CNTSet.h"
#include "document/JobInfo.h"
#include "document/LabSet.h"
#include "document/ListData.h"
#include "document/TmpSet.h"
#include "editing/DataEntry.h"
#include "editing/DataEntryClasses.h"
#include "editing/EdObj.h"
#include "editing/frmBuild.h"
#include "foundation/Features.h"
#include "foundation/regutils.h"
#include "tests/editing/EditingTestSupport.h"

#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace edtest;

namespace {

// An editor for the names nobody has built yet: the classic one with its
// parameters chosen by the test.
class TTestHostedEditor : public TfrmBuild {
public:
    using TfrmBuild::TfrmBuild;
    static inline TBuildFormParams params = 409;
    static inline QString lastMade;
    TBuildFormParams GetParams() override { return params; }
};

void RegisterTestEditor(const QString& name)
{
    RegisterBuildFormClass(name, [name](QWidget* o, TFieldChangedEvent a, TSplitConfigChangedEvent b) {
        TTestHostedEditor::lastMade = name;
        return new TTestHostedEditor(o, std::move(a), std::move(b));
    });
}

// One cut template holding one user template per list, rows down as asked.
TJobSet* MakeDataEntryJob(int lists = 1)
{
    auto* job = new TJobSet(nullptr);
    job->MakeNewTemplate(210000, 297000);
    TTemplateSet* ts = job->TemplateSet;
    ts->MakeCutTemplate(10000, 10000, 60000 * lists, 30000);
    for (int i = 0; i < lists; ++i)
        ts->MakeUserTemplate(10000 + 60000 * i, 10000, 60000, 30000, 0, QStringLiteral("List%1").arg(i + 1));
    ts->SetSplits(QStringLiteral("11,12,13"), QStringLiteral("99"));
    job->JobInfo->FJobDescription = QStringLiteral("Rack A");
    return job;
}

class DataEntryWindowTest : public EditingTest {
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        SetDataEntryKeyboardQuery([this] { return modifiers; });
        features = CurrentFeatures();
    }
    void TearDown() override
    {
        window.reset();
        SetDataEntryKeyboardQuery(nullptr);
        ReplaceFeatures(features);
        shell.selection = nullptr;
        selection.reset();
        EditingTest::TearDown();
    }
    void useJob(TJobSet* job)
    {
        SetCurrentJob(job);
        selection = std::make_unique<TSelectedBricks>(nullptr);
        TUserTemplateListSet* set = job->GetUserTemplateListset();
        for (int i = 0; i < set->GetCount(); ++i)
            selection->Add(TDocItem{set->getUTL(i)->GetUserTemplate(0), nullptr}, false);
        shell.selection = selection.get();
    }
    // Opens the window as Execute does, without its modal loop.
    void open(bool newJob = true)
    {
        window = std::make_unique<TfrmDataEntry>(nullptr);
        window->OpenSession(newJob, 0);
        window->setWindowState(Qt::WindowNoState);
        window->resize(1171, 732);
        window->show();
        Activate(*window);
        QApplication::processEvents();
    }
    TBuild* line() { return window->Layers() ? window->Layers()->CurrentLayer() : nullptr; }
    QPlainTextEdit* memo()
    {
        TBuild* l = line();
        return l && l->WheelCount() > 0 ? reinterpret_cast<QPlainTextEdit*>(l->getPanel(0)->Memo()) : nullptr;
    }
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
        ASSERT_TRUE(WaitFor([&] { return window->OutputHeaderText() != QStringLiteral("Output"); }));
        QApplication::processEvents();
        window->RunBufferTimer();
    }

    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    TFeatureSet features;
    std::unique_ptr<TSelectedBricks> selection;
    std::unique_ptr<TfrmDataEntry> window;
};

TEST_F(DataEntryWindowTest, EditorChoice)
{
    struct Case {
        int type;
        bool alt, vivor;
        const char* name;
    };
    for (const Case& c : {Case{dtLW, false, false, "TfrmWorkshop"}, Case{dtLW, true, false, "TfrmBuild"},
                          Case{dtLW, false, true, "TfrmBuild"}, Case{dtLW, true, true, "TfrmWorkshop"},
                          Case{dtPatchPanel, false, false, "TfrmPatchPanel"},
                          Case{dtPatchPanel, true, true, "TfrmPatchPanel"},
                          Case{dtTerminalBlock, true, false, "TfrmTerminalBlock"}, Case{7, false, false, ""}})
        EXPECT_EQ(DataEntryEditorClassName(c.type, c.alt, c.vivor), QString::fromLatin1(c.name))
            << c.type << c.alt << c.vivor;
    for (int pt : {4, 8, 10, 12, 20})
        EXPECT_EQ(ClampOutputFontSize(pt), std::clamp(pt, 8, 12));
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
    type(QStringLiteral("A1\nA2\nA3"));
    EXPECT_EQ(window->OutputHeaderText(), QStringLiteral("Output (3)"));
    EXPECT_EQ(window->OutputLines(), (QStringList{"A1", "A2", "A3"}));
    SaveShot(*window, QStringLiteral("editing-data-entry-one-build.png"));
}

} // namespace
