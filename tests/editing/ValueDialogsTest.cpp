// The value generator windows: sequence, repeating text and columns.
#include "editing/EditingClasses.h"
#include "foundation/ui/QzToggleButton.h"
#include "editing/frmColumns.h"
#include "editing/frmRepeat.h"
#include "editing/frmSequence.h"
#include "foundation/regutils.h"
#include "import/classSequencer.h"
#include "import/ui/frmXLSManageFrontBack.h"
#include "platform/registry/Registry.h"
#include "tests/editing/EditingTestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTest>

using namespace edtest;

// Drives the three value generator windows modally and checks what each one hands back. A test
// arranges its window, registers a WhenModal callback that types and clicks inside it, and then
// calls ShowModal or the function that opens it. The callback has to be registered first, because
// the modal call does not return until the callback has closed the window. Questions land in the
// fixture's prompts and headers and take their replies from answers in the order queued, so a test
// sets the replies before the window runs. Results are read from the window's data after it has
// closed.
class ValueDialogsTest : public EditingTest {
protected:
    void TearDown() override
    {
        // The hook outlives a single test, and registerEditingClasses() leaves it set in the
        // import test. It is emptied here so that later tests start without it.
        SequenceDialogHook() = {};
        EditingTest::TearDown();
    }
};

namespace {

// Selecting all first makes the typed keys replace the old content. With an empty text no key is
// sent and the old content stays.
void typeInto(QLineEdit* e, const QString& text)
{
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
}

// Space toggles the box that has the focus, so this flips the current state rather than setting a
// given one. Callers have to know the state before the call.
void toggleBox(QCheckBox* box)
{
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
}

} // namespace

TEST_F(ValueDialogsTest, SequencePreviewFollowsTheBoxes)
{
    TfrmSequence f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Sequence"));
    WhenModal<TfrmSequence>([](TfrmSequence& w) {
        Activate(w);
        EXPECT_TRUE(w.edStart->hasFocus());
        EXPECT_EQ(w.lblFrom->text(), QStringLiteral("1"));
        EXPECT_EQ(w.lblTo->text(), QStringLiteral("100"));
        EXPECT_EQ(w.lblOutput->text(), QStringLiteral("This sequence will generate 100 labels"));
        EXPECT_FALSE(w.cbxCogged->isVisible());
        EXPECT_FALSE(w.chkAddToStream->isVisible());
        // From here 7 to 120 is in force. The labels are read while the window is open, which
        // shows that the preview follows each key and does not wait for OK.
        typeInto(w.edStart, QStringLiteral("7"));
        typeInto(w.edEnd, QStringLiteral("120"));
        EXPECT_EQ(w.lblFrom->text(), QStringLiteral("7"));
        toggleBox(w.cbxFrontFill);
        EXPECT_EQ(w.lblFrom->text(), QStringLiteral("007")) << "front filled to the end's length";
        // The step goes in through the spin box's own editor. From 7 to 120 in steps of 2 the
        // values are 7, 9 and so on up to 119, which is (120 - 7) / 2 = 56 whole steps plus the
        // first value, so 57 labels. The To label still shows the end as typed, 120.
        w.udStepby->setFocus();
        w.udStepby->selectAll();
        QTest::keyClicks(w.udStepby, QStringLiteral("2"));
        typeInto(w.edPrefix, QStringLiteral("C-"));
        EXPECT_EQ(w.lblFrom->text(), QStringLiteral("C-007"));
        EXPECT_EQ(w.lblTo->text(), QStringLiteral("C-120"));
        EXPECT_EQ(w.lblOutput->text(), QStringLiteral("This sequence will generate 57 labels"));
        // Off and on again: the padding goes from the preview at once, and the box ends up ticked,
        // which the FrontFill() check after OK depends on.
        toggleBox(w.cbxFrontFill);
        EXPECT_EQ(w.lblFrom->text(), QStringLiteral("C-7"));
        toggleBox(w.cbxFrontFill);
        SaveShot(w, QStringLiteral("editing-sequence.png"));
        // Return in an edit acts as OK, so ShowModal gives mrOk without a click on the button.
        QTest::keyClick(w.edStart, Qt::Key_Return);
    });
    ASSERT_EQ(f.ShowModal(), plat::mrOk);
    EXPECT_EQ(f.data->sStart(), QStringLiteral("7"));
    EXPECT_EQ(f.data->sEnd(), QStringLiteral("120"));
    EXPECT_EQ(f.data->nStep(), 2);
    EXPECT_EQ(f.data->Prefix(), QStringLiteral("C-"));
    EXPECT_TRUE(f.data->FrontFill());
    EXPECT_TRUE(prompts.isEmpty());
}

// Each case starts at 1 with the step left alone, so the end value is also the number of items.
// The cases sit on both sides of the limits: 500001 is refused outright, 6001 asks, and 1001 asks
// only when cogged. A target count above 0 asks about overwriting unless the values are added to
// the stream.
TEST_F(ValueDialogsTest, SequenceOkChecksTheCount)
{
    struct Case {
        const char* end;
        bool cogged;
        int target;
        bool addToStream;
        QList<int> replies; // to the questions, in turn
        QStringList asked;
        bool closes;
    } const cases[] = {
        {"100", false, 0, false, {}, {}, true},
        {"500001", false, 0, false, {},
         {"These settings will create 500001 items, which is greater than the 500000 limit. Please adjust your settings"},
         false},
        {"6001", false, 0, false, {plat::mrCancel},
         {"These settings will create 6001 items, which may take some time and consume large amounts of media. Are "
          "you sure?"},
         false},
        {"6001", false, 0, false, {plat::mrOk},
         {"These settings will create 6001 items, which may take some time and consume large amounts of media. Are "
          "you sure?"},
         true},
        {"1001", false, 0, false, {}, {}, true},
        {"1001", true, 0, false, {plat::mrOk},
         {"These settings will create 1001 items, which may take some time and consume large amounts of media. Are "
          "you sure?"},
         true},
        {"10", false, 1, false, {plat::mrCancel}, {"This will overwrite 1 Line of data. Do you want to continue?"}, false},
        {"10", false, 3, false, {plat::mrOk}, {"This will overwrite 3 Lines of data. Do you want to continue?"}, true},
        {"10", false, 3, true, {}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.end) + (c.cogged ? " cogged" : "") + " target " + std::to_string(c.target));
        // The fixture's lists last for the whole test, so each case clears the prompts and
        // replaces the replies. Otherwise the comparison with c.asked would include questions from
        // earlier cases.
        prompts.clear();
        answers = c.replies;
        TfrmSequence f;
        f.data->Seed(QStringLiteral("1"), QString::fromLatin1(c.end));
        f.SetShowCogged(true);
        f.data->SetIsCogged(c.cogged);
        f.TargetDataCount = c.target;
        // The box is hidden by default, as the preview test shows, and the click on it below needs
        // it on screen.
        f.SetShowAddToStream(true);
        bool stayedOpen = false;
        WhenModal<TfrmSequence>([&](TfrmSequence& w) {
            if (c.addToStream)
                QTest::mouseClick(w.chkAddToStream, Qt::LeftButton);
            QTest::mouseClick(w.btnOK, Qt::LeftButton);
            // A window that accepted OK is already hidden here. If it is still visible, the OK was
            // refused or the question declined, and Cancel has to be clicked or ShowModal would
            // never return.
            stayedOpen = w.isVisible();
            if (stayedOpen)
                QTest::mouseClick(w.btnCancel, Qt::LeftButton);
        });
        const int r = f.ShowModal();
        EXPECT_EQ(r, c.closes ? plat::mrOk : plat::mrCancel);
        EXPECT_EQ(stayedOpen, !c.closes);
        EXPECT_EQ(prompts, c.asked);
        // The add choice is compared just for accepted windows; after Cancel it has no meaning to
        // the caller.
        if (c.closes) {
            EXPECT_EQ(f.AddToStream(), c.addToStream);
        }
    }
}

TEST_F(ValueDialogsTest, SequenceCancelAndReset)
{
    TfrmSequence f;
    f.data->Seed(QStringLiteral("5"), QStringLiteral("50"));
    WhenModal<TfrmSequence>([](TfrmSequence& w) {
        Activate(w);
        // 5 to 10004 makes 10000 values, well above the 6000 at which OK would ask, so the empty
        // prompts after Escape show that cancelling skips the count check.
        typeInto(w.edEnd, QStringLiteral("10004"));
        EXPECT_EQ(w.ValueCount(), 10000);
        QTest::keyClick(w.edEnd, Qt::Key_Escape);
    });
    EXPECT_EQ(f.ShowModal(), plat::mrCancel);
    EXPECT_TRUE(prompts.isEmpty()) << "Cancel asks nothing";
    EXPECT_EQ(f.data->sEnd(), QStringLiteral("50")) << "the sequence as shown";

    // The same window is shown a second time and starts from 5 to 50 again, since the cancelled
    // edit was not kept.
    WhenModal<TfrmSequence>([](TfrmSequence& w) {
        Activate(w);
        typeInto(w.edEnd, QStringLiteral("60"));
        // Reset works in two stages. The first click returns to the values the window was opened
        // with, 5 to 50; a second click, with nothing left to undo, goes to the defaults, 1 to
        // 100.
        QTest::mouseClick(w.btnReset, Qt::LeftButton);
        EXPECT_EQ(w.edStart->text(), QStringLiteral("5"));
        EXPECT_EQ(w.edEnd->text(), QStringLiteral("50"));
        QTest::mouseClick(w.btnReset, Qt::LeftButton);
        EXPECT_EQ(w.edStart->text(), QStringLiteral("1"));
        EXPECT_EQ(w.edEnd->text(), QStringLiteral("100"));
        // The tutorial button leaves the window open, so OK can still be clicked after it. The
        // request is recorded in shell.calls.
        QTest::mouseClick(w.btnTutorial, Qt::LeftButton);
        QTest::mouseClick(w.btnOK, Qt::LeftButton);
    });
    EXPECT_EQ(f.ShowModal(), plat::mrOk);
    EXPECT_EQ(f.data->sEnd(), QStringLiteral("100"));
    EXPECT_TRUE(shell.calls.contains(QStringLiteral("ShowVideo(QZ_LINES.mp4)")));
}

TEST_F(ValueDialogsTest, SequenceKeepsWhatTheCallerGave)
{
    // Prefix and suffix seeded from the data lines, step and repeat of a
    // stored sequence: all shown and kept through OK.
    TfrmSequence f;
    // Seeding splits both texts into the shared prefix "Cable ", the numbers 1 and 12, and the
    // shared suffix "A". Steps of 5 give 1, 6 and 11, and a repeat of 2 makes that 6 labels.
    f.data->Seed(QStringLiteral("Cable 1A"), QStringLiteral("Cable 12A"));
    f.data->SetnStep(5);
    f.data->SetnRepeat(2);
    f.SetHeaderColor(plat::clNavy);
    WhenModal<TfrmSequence>([](TfrmSequence& w) {
        EXPECT_EQ(w.edPrefix->text(), QStringLiteral("Cable "));
        EXPECT_EQ(w.edSuffix->text(), QStringLiteral("A"));
        EXPECT_EQ(w.udStepby->value(), 5);
        EXPECT_EQ(w.udRept->value(), 2);
        EXPECT_EQ(w.lblFrom->text(), QStringLiteral("Cable 1A"));
        EXPECT_EQ(w.lblOutput->text(), QStringLiteral("This sequence will generate 6 labels"));
        // The header was set to navy, and its text is expected in white to stay readable on the
        // dark colour.
        EXPECT_EQ(w.lblHeader->palette().color(QPalette::WindowText), QColor(Qt::white));
        QTest::mouseClick(w.btnOK, Qt::LeftButton);
    });
    ASSERT_EQ(f.ShowModal(), plat::mrOk);
    EXPECT_EQ(f.data->Prefix(), QStringLiteral("Cable "));
    EXPECT_EQ(f.data->Suffix(), QStringLiteral("A"));
    EXPECT_EQ(f.data->nStep(), 5);
    EXPECT_EQ(f.data->nRepeat(), 2);
    // Index 2 counted from 0 in 1, 1, 6, 6, 11, 11 is the first 6.
    EXPECT_EQ(f.data->Iterate(2), QStringLiteral("Cable 6A"));

    // Without prefixes and suffixes the rules are hidden and the boxes locked.
    TfrmSequence g;
    // Switched off before seeding, so that the "A" of A1 and A9 does not end up in the prefix box.
    g.data->SetAllowPrefSuff(false);
    g.data->Seed(QStringLiteral("A1"), QStringLiteral("A9"));
    // The result is the state before the call, so the first call gives true and the second false.
    EXPECT_TRUE(g.FillOption(false)) << "shown until hidden";
    EXPECT_FALSE(g.FillOption(false));
    WhenModal<TfrmSequence>([](TfrmSequence& w) {
        EXPECT_FALSE(w.pnlRules->isVisible());
        EXPECT_FALSE(w.pnlFrontFill->isVisible());
        EXPECT_FALSE(w.edPrefix->isEnabled());
        EXPECT_TRUE(w.edPrefix->isReadOnly());
        EXPECT_TRUE(w.edPrefix->text().isEmpty());
        QTest::mouseClick(w.btnCancel, Qt::LeftButton);
    });
    EXPECT_EQ(g.ShowModal(), plat::mrCancel);
}

TEST_F(ValueDialogsTest, ImportWindowsEditSequencesInTheSequenceWindow)
{
    registerEditingClasses();
    // The rest of the test needs the hook that registerEditingClasses() installs, so it stops here
    // if the hook is empty.
    ASSERT_TRUE(SequenceDialogHook());
    TSeqData seq;
    seq.Init();
    seq.Seed(QStringLiteral("10"), QStringLiteral("20"));
    WhenModal<TfrmSequence>([](TfrmSequence& w) {
        Activate(w);
        EXPECT_TRUE(w.cbxCogged->isVisible()) << "the import offers the cycle per cell";
        EXPECT_FALSE(w.chkAddToStream->isVisible());
        typeInto(w.edEnd, QStringLiteral("30"));
        QTest::keyClick(w.edEnd, Qt::Key_Return);
    });
    EXPECT_TRUE(EditSequenceDecorator(nullptr, seq, plat::clNavy));
    EXPECT_EQ(seq.sEnd(), QStringLiteral("30"));
    // 10 to 30 with both ends counted gives 21, so the edit reached the caller's own seq.
    EXPECT_EQ(seq.Range(), 21);
}

TEST_F(ValueDialogsTest, RepeatingText)
{
    TfrmRepeat f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Repeating Text"));
    for (int n : {0, -3})
        f.SetNum(n);
    EXPECT_EQ(f.Num(), 1) << "0 and less are ignored";
    f.SetNum(7);
    EXPECT_EQ(f.Num(), 7);
    // A count above 0 also brings up the panel with the Add switch, which the callback below
    // clicks.
    f.SetTargetDataCount(3);
    EXPECT_TRUE(f.Add()) << "existing data: added to by default";

    // Empty text refused; then Add switched off asks before overwriting, and
    // the default No keeps the window open.
    answers << plat::mrOk << plat::mrNo << plat::mrYes;
    WhenModal<TfrmRepeat>([](TfrmRepeat& w) {
        Activate(w);
        EXPECT_TRUE(w.pnlAdd->isVisible());
        QTest::mouseClick(w.btnOK, Qt::LeftButton);
        EXPECT_TRUE(w.isVisible());
        QTest::keyClicks(w.edText, QStringLiteral("SPARE"));
        QTest::mouseClick(w.selAddOn, Qt::LeftButton);
        EXPECT_FALSE(w.Add());
        SaveShot(w, QStringLiteral("editing-repeating-text.png"));
        QTest::mouseClick(w.btnOK, Qt::LeftButton);
        EXPECT_TRUE(w.isVisible());
        // Return in the text box acts as OK again. This time the queued Yes is taken and the
        // window closes, which makes the third prompt.
        QTest::keyClick(w.edText, Qt::Key_Return);
    });
    EXPECT_EQ(f.ShowModal(), plat::mrOk);
    EXPECT_EQ(f.Text(), QStringLiteral("SPARE"));
    EXPECT_FALSE(f.Add());
    ASSERT_EQ(prompts.size(), 3);
    EXPECT_EQ(prompts[0], QStringLiteral("Please enter some text"));
    EXPECT_EQ(headers[0], QStringLiteral("Repeating Text"));
    EXPECT_EQ(prompts[1], QStringLiteral("This will overwrite 3 existing data items - This CANNOT be UNDONE - Continue?"));
    EXPECT_EQ(headers[1], QStringLiteral("Repeating Text"));
}

TEST_F(ValueDialogsTest, ColumnsFromCopiedData)
{
    // The header text is already complete right after construction, so the wheel name has to be in
    // the registry before the window is created.
    WriteRegString(plat::HKEY_LOCAL_MACHINE, QStringLiteral("Status"), QStringLiteral("WheelName"),
                   QStringLiteral("Field"));
    TfrmColumns f;
    EXPECT_EQ(f.lblHeader->text(), QStringLiteral("Select columns to merge into Field"));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Import Data"));
    // Three ways to be wrong: valid JSON that is not an object, text that is not JSON, and an
    // object whose counters are not an array. Each leaves the list empty.
    for (const char* bad : {"[1, 2]", "not json", "{\"counters\": 5}"}) {
        f.fromJsonString(QString::fromLatin1(bad));
        EXPECT_EQ(f.ColumnList->count(), 0) << bad;
    }
    // Of the four entries two are usable. A missing name does no harm, but an entry without data
    // and one that is not an object are skipped. The number 3 becomes text like its neighbours.
    f.fromJsonString(QStringLiteral(
        R"({"counters":[{"name":"Row 1","data":["A-01","Rack 2",3]},{"data":["x","y"]},{"name":"no data"},7]})"));
    ASSERT_EQ(f.ColumnList->count(), 2);
    EXPECT_EQ(f.ColumnList->item(0)->text(), QStringLiteral("A-01,\"Rack 2\",3"));
    EXPECT_EQ(f.ColumnList->item(1)->text(), QStringLiteral("x,y"));
    f.fromJsonString(QStringLiteral("oops"));
    EXPECT_EQ(f.ColumnList->count(), 2) << "a bad text leaves the window as it was";

    WhenModal<TfrmColumns>([](TfrmColumns& w) {
        Activate(w);
        for (int i = 0; i < 2; ++i)
            w.ColumnList->item(i)->setCheckState(Qt::Checked);
        SaveShot(w, QStringLiteral("editing-import-data.png"));
        QTest::mouseClick(w.btnOK, Qt::LeftButton);
    });
    EXPECT_EQ(f.ShowModal(), plat::mrOk);
    // The ticked columns are joined in list order. TheData has one plain value per line, each
    // ended by CR LF, while TheCSVData is a single line in which the value with a space is quoted.
    EXPECT_EQ(f.TheData, QStringLiteral("A-01\r\nRack 2\r\n3\r\nx\r\ny\r\n"));
    EXPECT_EQ(f.TheCSVData, QStringLiteral("A-01,\"Rack 2\",3,x,y"));
}
