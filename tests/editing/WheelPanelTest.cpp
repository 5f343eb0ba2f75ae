// Wheel panels, builds and build layers on a real counter set in a scroll
// box, driven with QTest events; the value commands; what was typed,
// pasted, generated, dropped and chosen, read back from the saved job.
#include "barcodes/FldObjData.h"
#include "barcodes/SymbolsClass.h"
#include "barcodes/classGS1Data.h"
#include "document/CopiedJob.h"
#include "document/GraphicPool.h"
#include "foundation/ui/QzToggleButton.h"
#include "foundation/ui/frmPleaseWait2.h"
#include "editing/formSymbols.h"
#include "editing/FormSELECT.h"
#include "editing/frmColumns.h"
#include "editing/frmDateFormat.h"
#include "editing/frmRepeat.h"
#include "editing/frmSequence.h"
#include "foundation/Features.h"
#include "foundation/regutils.h"
#include "tests/editing/DataEntryRig.h"

#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>

using namespace edtest;

namespace {

// Builds counters with AddSeries, shows them with Load and then works the panels as a user would,
// comparing the memos, the wheels behind them and the count of change notifications. Panels run
// against the wheel positions: the leftmost panel shows the highest position, so with three wheels
// Panel(0) shows position 2. Windows that a command opens are handled by a WhenModal callback
// registered before the command, and questions take replies queued in answers. Edits go from a
// memo to its wheel; a wheel changed directly needs a refresh before its panel shows it.
QStringList valuesOf(const QString& stem, int n)
{
    QStringList l;
    for (int i = 1; i <= n; ++i)
        l << stem + QString::number(i);
    return l;
}

// A tag can have several actions on a panel and the first stands for them all. The result is null
// when the panel has none for the tag.
QAction* tagAction(TWheelPanel* p, TButtonTagEx tag)
{
    const QList<QAction*> all = p->TagActions(tag);
    return all.isEmpty() ? nullptr : all.first();
}

// Counts the please-wait windows shown.
class TPleaseWaitSpy : public QObject {
public:
    // A filter on the application object sees the events of the other objects too, so the spy
    // needs no pointer to a window that the panel creates for itself.
    TPleaseWaitSpy() { qApp->installEventFilter(this); }
    ~TPleaseWaitSpy() override { qApp->removeEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // The filter gets Show events for all kinds of widgets, and the cast picks out the
        // please-wait windows. One window shown twice counts twice.
        if (e->type() == QEvent::Show && dynamic_cast<TfrmPleaseWait2*>(o))
            ++shown;
        // False passes the event on, so the spy watches without changing what happens.
        return false;
    }
};

// The old text is deleted with a key of its own, so an empty text really empties the edit.
// Selecting and then typing nothing would leave the old text in place.
void typeIntoEdit(QLineEdit* e, const QString& text)
{
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, text);
}

// Answers the next sequence window with start and end (and adding to the lines).
void answerSequence(const QString& start, const QString& end, bool add = false)
{
    // The values are captured by copy because the callback runs later, when the window opens, and
    // this function has returned by then.
    WhenModal<TfrmSequence>([start, end, add](TfrmSequence& w) {
        // The prefix and suffix are emptied first, as the window can fill them from lines already
        // in the panel. Without this a sequence from 1 to 10 could come out with the old lines'
        // text around the numbers.
        typeIntoEdit(w.edPrefix, QString());
        typeIntoEdit(w.edSuffix, QString());
        typeIntoEdit(w.edStart, start);
        typeIntoEdit(w.edEnd, end);
        if (add)
            QTest::mouseClick(w.chkAddToStream, Qt::LeftButton);
        QTest::mouseClick(w.btnOK, Qt::LeftButton);
    });
}

// Switches features for the length of a scope. The earlier set comes back in the destructor, so a
// failed ASSERT that leaves the test early restores it as well.
class TFeatureScope {
public:
    TFeatureScope(std::initializer_list<int> on, std::initializer_list<int> off = {}) : fOld(CurrentFeatures())
    {
        // Works on a copy, so fOld stays as it was for the destructor. Numbers in off are taken
        // out last and win over the same number in on.
        TFeatureSet s = fOld;
        for (int n : on)
            s.Include(n);
        for (int n : off)
            s.Exclude(n);
        ReplaceFeatures(s);
    }
    ~TFeatureScope() { ReplaceFeatures(fOld); }

private:
    TFeatureSet fOld;
};

} // namespace

TEST_F(DataEntryTest, RemoveCaptionsAndTheNewPanelCommand)
{
    AddSeries(QStringLiteral("Build 1"), {{"a"}});
    AddSeries(QStringLiteral("Build 2"), {{"a"}, {"b"}, {"c"}});
    // Eight wheels are exactly the maximum, and the ten of the next series are beyond it. The two
    // cases differ below: at eight the new-panel command is disabled but visible, at ten it is
    // hidden.
    AddSeries(QStringLiteral("Build 3"), std::vector<QStringList>(8, QStringList{"v"}));
    AddSeries(QStringLiteral("Build 4"), std::vector<QStringList>(10, QStringList{"v"}));
    Load();
    QAction* remove = tagAction(Panel(0), btRemovePanel);
    ASSERT_TRUE(remove);
    // With a single panel the command clears it, since one panel has to remain. Once there are
    // several, the same tag reads Remove.
    EXPECT_EQ(remove->text(), QStringLiteral("&Clear Data Entry Panel"));
    EXPECT_EQ(remove->toolTip(), QStringLiteral("Remove the contents of this panel"));

    layers->SetLayerIndex(1);
    ASSERT_EQ(Current()->WheelCount(), 3);
    EXPECT_EQ(tagAction(Panel(0), btRemovePanel)->text(), QStringLiteral("&Remove Data Entry Panel"));
    EXPECT_EQ(tagAction(Panel(0), btRemovePanel)->toolTip(), QStringLiteral("Remove this data entry panel and its contents"));
    EXPECT_FALSE(tagAction(Panel(0), btNewPanel)->isEnabled());
    EXPECT_FALSE(tagAction(Panel(1), btNewPanel)->isEnabled());
    EXPECT_TRUE(tagAction(Panel(2), btNewPanel)->isEnabled()) << "the rightmost panel only";
    EXPECT_FALSE(tagAction(Panel(0), btShiftLeft)->isEnabled()) << "the leftmost does not go left";
    EXPECT_FALSE(tagAction(Panel(2), btShiftRight)->isEnabled()) << "the rightmost does not go right";
    EXPECT_TRUE(tagAction(Panel(1), btShiftLeft)->isEnabled());

    // A new panel is shown at the right end and its wheel takes position 0.
    QTest::mouseClick(static_cast<QToolButton*>(Panel(2)->GetWheelButton(btNewPanel)), Qt::LeftButton);
    // The wheels already there move up by one position to make room for the new one at 0, which
    // keeps the panel order in step with the wheels.
    ASSERT_EQ(Current()->WheelCount(), 4);
    EXPECT_EQ(Panel(3)->Wheel()->FPosition, 0);
    EXPECT_EQ(Current()->Selected(), Panel(3));
    EXPECT_GT(Panel(3)->x(), Panel(2)->x());

    layers->SetLayerIndex(2);
    ASSERT_EQ(Current()->WheelCount(), 8);
    EXPECT_FALSE(tagAction(Panel(7), btNewPanel)->isEnabled()) << "at the maximum";
    EXPECT_TRUE(tagAction(Panel(7), btNewPanel)->isVisible());
    // Called directly because the disabled button cannot be clicked. The limit is checked in
    // NewWheel() too, which gives null and tells the user.
    EXPECT_EQ(Current()->NewWheel(), nullptr);
    EXPECT_EQ(prompts.last(), QStringLiteral("Data entry is at the maximum allowed number of panels"));

    layers->SetLayerIndex(3);
    ASSERT_EQ(Current()->WheelCount(), 10);
    EXPECT_FALSE(tagAction(Panel(9), btNewPanel)->isVisible()) << "hidden at 10 panels";
    EXPECT_FALSE(tagAction(Panel(9), btRemovePanel)->isEnabled());
}

TEST_F(DataEntryTest, LockedJobTurnsOffEditsAndCutDeletes)
{
    AddSeries(QStringLiteral("Build 1"), {{"abc"}, {"def"}});
    Load();
    Lock(true);
    // Locking the job does not by itself refresh the actions. UpdateControls() works their states
    // out again, here and after the unlock below.
    Current()->UpdateControls();
    for (TButtonTagEx t : {btShiftLeft, btShiftRight, btRemovePanel, btRemoveAllPanels, btEditCut, btEditCopy})
        for (int i = 0; i < 2; ++i)
            EXPECT_FALSE(tagAction(Panel(i), t)->isEnabled()) << ButtonTagName(t).toStdString() << " panel " << i;
    EXPECT_FALSE(tagAction(Panel(0), btEditCut)->isVisible());
    EXPECT_TRUE(tagAction(Panel(1), btNewPanel)->isEnabled()) << "new panel is not affected";

    QApplication::clipboard()->setText(QStringLiteral("kept"));
    TDataEntryMemo* memo = Panel(0)->Memo();
    memo->selectAll();
    // The key goes straight to the memo and bypasses the disabled Cut action, so the memo has to
    // handle the lock on its own.
    QTest::keyClick(memo, Qt::Key_X, Qt::ControlModifier);
    EXPECT_TRUE(memo->toPlainText().isEmpty()) << "the selection went";
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept")) << "not to the clipboard";

    Lock(false);
    Current()->UpdateControls();
    // Panel 1 is the right one of two and shows position 0, the wheel with "abc". That is why
    // "abc" is expected on the clipboard.
    TDataEntryMemo* other = Panel(1)->Memo();
    other->selectAll();
    QTest::keyClick(other, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("abc")) << "unlocked: a real cut";
}

TEST_F(DataEntryTest, PastingKeepsNonBlankLinesAndAsksAboveSixThousand)
{
    AddSeries(QStringLiteral("Build 1"), {{}});
    Load();
    TDataEntryMemo* memo = Panel(0)->Memo();
    QApplication::clipboard()->setText(QStringLiteral("first\r\n\r\n   \r\nfourth"));
    QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(memo->Lines(), (QStringList{"first", "fourth"}));
    EXPECT_EQ(job->CounterSet->getCounter(0)->getWheel(0)->Cogs.list(), (QStringList{"first", "fourth"}))
        << "the paste reached the wheel";
    EXPECT_GE(modified, 1);

    // 6000 lines go in silently and 6001 bring the warning. No reply is queued here, and the lines
    // still arrive, so the test support's default answer lets the paste through.
    for (int n : {6000, 6001}) {
        prompts.clear();
        memo->clear();
        QApplication::clipboard()->setText(valuesOf(QStringLiteral("v"), n).join(QStringLiteral("\r\n")));
        // The same paste by way of the panel's command instead of the key, so both routes are
        // covered.
        Panel(0)->DoEditCommand(btEditPaste);
        EXPECT_EQ(memo->LineCount(), n);
        if (n == 6000)
            EXPECT_TRUE(prompts.isEmpty());
        else
            EXPECT_EQ(headers, QStringList{"Clipboard Warning"});
        // Cleared so that each pass and the declined paste start with no headers from the one
        // before.
        headers.clear();
    }
    // The clipboard still holds the 6001 values of the last pass, so this paste asks again and No
    // leaves the memo empty.
    answers << plat::mrNo;
    memo->clear();
    Panel(0)->DoEditCommand(btEditPaste);
    EXPECT_EQ(memo->LineCount(), 0) << "declined";
}

TEST_F(DataEntryTest, KeyUpOfFunctionKeysAndTyping)
{
    AddSeries(QStringLiteral("Build 1"), {{}});
    Load();
    TDataEntryMemo* memo = Panel(0)->Memo();
    EXPECT_TRUE(Panel(0)->HasHoverText()) << "an empty panel shows the hover picture";
    QTest::keyClicks(memo, QStringLiteral("A1"));
    EXPECT_FALSE(Panel(0)->HasHoverText());
    // Kept as the base for the checks that follow, each of which looks at the change in the count
    // and not at its total.
    const int afterTyping = modified;
    EXPECT_EQ(afterTyping, 2) << "one AfterModify per key";
    // Key releases that change no text must not raise a modification: F5 and the arrow add
    // nothing. F10 is the exception and raises one even though the text is the same.
    QTest::keyRelease(memo, Qt::Key_F5);
    EXPECT_EQ(modified, afterTyping);
    QTest::keyRelease(memo, Qt::Key_Left);
    EXPECT_EQ(modified, afterTyping);
    QTest::keyClick(memo, Qt::Key_F10);
    EXPECT_EQ(modified, afterTyping + 1);
    // Return went down in a dialog that it closed; only its release reaches
    // the memo, which nothing changed.
    QTest::keyRelease(memo, Qt::Key_Return);
    EXPECT_EQ(modified, afterTyping + 1);
    EXPECT_EQ(job->CounterSet->getCounter(0)->getWheel(0)->Cogs.list(), QStringList{"A1"});

    // A date stamp is not typed over.
    TDateObject date;
    date.SetDateForm(QStringLiteral("dd/mm/yyyy"));
    Panel(0)->Wheel()->SetDatObj(&date);
    // Setting the stamp on the wheel does not touch the memo, so the panel is loaded again. The
    // memo then shows the format in a Date( ) wrapper and not a formatted date.
    Panel(0)->LoadFromWheel(Panel(0)->Wheel());
    const QString shown = memo->toPlainText();
    EXPECT_EQ(shown, QStringLiteral("Date( \"dd/mm/yyyy\")"));
    QTest::keyClicks(memo, QStringLiteral("x"));
    EXPECT_EQ(memo->toPlainText(), shown);
    EXPECT_TRUE(memo->Modified());
}

TEST_F(DataEntryTest, RemoveAllKeepsTheLeftmostPanel)
{
    AddSeries(QStringLiteral("Build 1"), {{"p0"}, {"p1"}, {"p2"}, {"p3a", "p3b"}});
    Load();
    ASSERT_EQ(Current()->WheelCount(), 4);
    EXPECT_EQ(Panel(0)->Memo()->Lines(), (QStringList{"p3a", "p3b"})) << "the highest position is leftmost";
    int deleted = 0;
    layers->AfterDeleteWheel = [&](TBuild*) { ++deleted; };
    // Sent from panel 2 on purpose: the panel that survives is the leftmost one, not the one that
    // got the command.
    Panel(2)->PerformTag(btRemoveAllPanels);
    ASSERT_EQ(Current()->WheelCount(), 1);
    EXPECT_EQ(Panel(0)->Memo()->Lines(), (QStringList{"p3a", "p3b"}));
    TCounter* c = job->CounterSet->getCounter(0);
    ASSERT_EQ(c->WheelCount(), 1);
    EXPECT_EQ(c->getWheel(0)->Cogs.list(), (QStringList{"p3a", "p3b"}));
    EXPECT_EQ(Current()->Selected(), Panel(0));
    // Three panels went, but the notification came once for the whole command.
    EXPECT_EQ(deleted, 1);
    EXPECT_TRUE(prompts.isEmpty()) << "no question";

    // The remove command of one panel asks and only clears it.
    answers << plat::mrOk;
    // For the last remaining panel the command keeps the panel and its wheel and empties the
    // values, so the counts stay at 1 while CogCount() drops to 0.
    Panel(0)->PerformTag(btRemovePanel);
    EXPECT_EQ(prompts, QStringList{"Remove the contents of this panel? (Cannot be undone)"});
    EXPECT_EQ(Current()->WheelCount(), 1);
    EXPECT_EQ(c->getWheel(0)->CogCount(), 0);
}

TEST_F(DataEntryTest, ShiftMovesTheWheelAndThePanelFollows)
{
    AddSeries(QStringLiteral("Build 1"), {{"w0"}, {"w1"}, {"w2"}});
    Load();
    // Panels left to right: w2, w1, w0. Shift the middle one left.
    Panel(1)->PerformTag(btShiftLeft);
    EXPECT_EQ(Panel(0)->Memo()->Lines(), QStringList{"w1"});
    EXPECT_EQ(Panel(1)->Memo()->Lines(), QStringList{"w2"});
    EXPECT_EQ(Current()->Selected(), Panel(0));
    // Going left means going up one position: w1 moves from 1 to 2 and w2 drops to 1. GetString()
    // joins from position 0 upward, which gives w0, w2, w1.
    TCounter* c = job->CounterSet->getCounter(0);
    EXPECT_EQ(c->getWheelByPos(2)->Cogs.list(), QStringList{"w1"});
    EXPECT_EQ(c->GetString(0), QStringLiteral("w0w2w1")) << "value order follows the wheels";
}

TEST_F(DataEntryTest, MoveOffersTheSameBuildCopyEveryBuild)
{
    AddSeries(QStringLiteral("Build 1 Row 1"), {{"own"}, {"two"}});
    AddSeries(QStringLiteral("Build 1 Row 2"), {{"x"}});
    AddSeries(QStringLiteral("Build 2"), {{"y"}});
    // A GS1 series in the same build. It appears in neither list, so it is not offered as a target
    // for moving or for copying.
    TCounter* gs1 = AddSeries(QStringLiteral("Build 1 Row 3"), {{"01"}});
    TGS1BuildData data;
    gs1->getWheel(0)->AttachGS1Data({&data});
    Load();
    auto offered = [](TFormSELECT& d) {
        QStringList names;
        for (int i = 0; i < d.cmbCounterNames->count(); ++i)
            names << d.cmbCounterNames->itemText(i);
        return names;
    };
    QStringList moveNames, copyNames;
    // Cancelled after reading the names, so nothing is moved and the copy below starts from
    // unchanged data.
    WhenModal<TFormSELECT>([&](TFormSELECT& d) {
        moveNames = offered(d);
        QTest::mouseClick(d.btnCancel, Qt::LeftButton);
    });
    Panel(0)->PerformTag(btMoveTo);
    WhenModal<TFormSELECT>([&](TFormSELECT& d) {
        copyNames = offered(d);
        d.cmbCounterNames->setCurrentIndex(copyNames.indexOf(QStringLiteral("Build 2")));
        QTest::mouseClick(d.btnOK, Qt::LeftButton);
    });
    Panel(0)->PerformTag(btCopyTo);
    // Four series exist. Moving leaves out the source itself, the GS1 one and Build 2, which
    // belongs to another build, so one name remains. Copying takes Build 2 in as well and offers
    // two.
    ASSERT_EQ(moveNames.size(), 1) << moveNames.join(",").toStdString();
    EXPECT_TRUE(moveNames[0].contains(QStringLiteral("Row 2")) || moveNames[0].contains(QStringLiteral("Data field 2")))
        << moveNames[0].toStdString();
    EXPECT_EQ(copyNames.size(), 2) << copyNames.join(",").toStdString();
    TCounter* dest = job->CounterSet->GetCounterByUserName(QStringLiteral("Build 2"));
    // The copy replaces what the destination had: its one wheel "y" is gone and it has the two of
    // the source, not three.
    ASSERT_EQ(dest->WheelCount(), 2);
    EXPECT_EQ(dest->GetString(0), job->CounterSet->getCounter(0)->GetString(0)) << "copied, not moved";
    EXPECT_EQ(layers->CurrentCounter(), dest) << "the destination is shown";
    EXPECT_EQ(Current()->WheelCount(), 2);
}

TEST_F(DataEntryTest, RepeatLastLineFromTheFirstLayerCopiesTheLast)
{
    AddSeries(QStringLiteral("Build 1 Row 1"), {{"mine"}});
    AddSeries(QStringLiteral("Build 1 Row 2"), {{"mid"}});
    AddSeries(QStringLiteral("Build 1 Row 3"), {{"a", "b"}, {"c"}});
    Load();
    // The first layer has none before it to repeat, so the source wraps round to the last one.
    // "mid" in the second layer must not turn up.
    ASSERT_EQ(layers->LayerIndex(), 0);
    answers << plat::mrNo;
    EXPECT_FALSE(layers->RepeatLastLine(false)) << "the question declined";
    EXPECT_EQ(headers, QStringList{"Confirm Repeat Last Line"});
    EXPECT_TRUE(layers->RepeatLastLine(true));
    TCounter* c = job->CounterSet->getCounter(0);
    // The copy brings the wheel structure along with the values: one wheel becomes two, each with
    // its own lines.
    ASSERT_EQ(c->WheelCount(), 2);
    EXPECT_EQ(c->getWheel(0)->Cogs.list(), (QStringList{"a", "b"}));
    EXPECT_EQ(c->getWheel(1)->Cogs.list(), QStringList{"c"});
    EXPECT_EQ(Current()->WheelCount(), 2);
}

TEST_F(DataEntryTest, ArrangementsBeyondThirtyOneBitsAreRefused)
{
    // Each wheel counts as its number of lines plus one, and the product over the wheels has to
    // fit a signed 32-bit number. The sizes are chosen just past that limit.
    AddSeries(QStringLiteral("Build 1"), {valuesOf(QStringLiteral("a"), 46341), valuesOf(QStringLiteral("b"), 46340)});
    Load();
    // (46341 + 1) x (46340 + 1) = 2147534622 > 2147483647.
    EXPECT_FALSE(Current()->UpdateCounter());
    EXPECT_EQ(headers, QStringList{"Unable to update counters"});
    EXPECT_TRUE(prompts.last().contains(QStringLiteral("2147483647")));
    // Panel 0 shows the "b" wheel and panel 1 the "a" wheel. One line fewer in "a" gives 46341 x
    // 46340 = 2147441940, just under the limit.
    Panel(0)->Memo()->SetLines(valuesOf(QStringLiteral("b"), 46340));
    Panel(1)->Memo()->SetLines(valuesOf(QStringLiteral("a"), 46339));
    EXPECT_TRUE(Current()->UpdateCounter()) << "46341 x 46340 fits";
}

TEST_F(DataEntryTest, UpdateFromFollowsTheSet)
{
    AddSeries(QStringLiteral("Build 1"), {{"1"}});
    AddSeries(QStringLiteral("Build 2"), {{"2"}});
    AddSeries(QStringLiteral("Build 3"), {{"3"}});
    Load();
    layers->SetLayerIndex(2);
    job->CounterSet->destroyCounter(QStringLiteral("Build 2"));
    // The result counts layers removed or added: 1 here for the lost Build 2, and 1 again further
    // down for the new Build 4. A series replaced under its own name gives 0.
    EXPECT_EQ(layers->updateFrom(job->CounterSet, true), 1);
    ASSERT_EQ(layers->Count(), 2);
    EXPECT_EQ(layers->LayerIndex(), 1) << "the shown layer moved down with its place";
    EXPECT_EQ(layers->CurrentCounter()->UserName(), QStringLiteral("Build 3"));
    // Layers keep their own index, which has to be renumbered when one before them goes.
    EXPECT_EQ(layers->Layer(1)->LayerIndex(), 1);

    // A series replaced by one of the same name: the layer takes the new one.
    job->CounterSet->destroyCounter(QStringLiteral("Build 1"));
    TCounter* again = AddSeries(QStringLiteral("Build 1"), {{"new"}});
    EXPECT_EQ(layers->updateFrom(job->CounterSet, true), 0);
    // Matching goes by name, but the layer has to take over the new pointer, because the series it
    // pointed to has been destroyed.
    EXPECT_EQ(layers->Layer(0)->Counter(), again);
    EXPECT_EQ(layers->Layer(0)->getPanel(0)->Memo()->Lines(), QStringList{"new"});

    AddSeries(QStringLiteral("Build 4"), {{"4"}});
    EXPECT_EQ(layers->updateFrom(job->CounterSet, true), 1);
    EXPECT_EQ(layers->Count(), 3);
}

TEST_F(DataEntryTest, LayerOperationsByNumbersAndCopiedData)
{
    AddSeries(QStringLiteral("Build 1 Row 1"), {{"a1", "a2", "a3"}});
    AddSeries(QStringLiteral("Build 1 Row 2"), {{"b"}});
    AddSeries(QStringLiteral("Build 2 Row 1"), {{"c"}});
    AddSeries(QStringLiteral("Build 2 Row 2"), {{"d"}});
    Load();
    int changes = 0;
    layers->OnChangeLayer = [&](TBuildLayers*) { ++changes; };
    // The first and last numbers are the build and the row, both from 0, so 1 and 1 lead to Build
    // 2 Row 2. That is layer 3 of the set, which the next check relies on.
    layers->SetActiveLayer(1, 0, 1);
    EXPECT_EQ(layers->CurrentCounter()->UserName(), QStringLiteral("Build 2 Row 2"));
    EXPECT_EQ(layers->PreviousIndex(), 0);
    EXPECT_EQ(changes, 1);
    layers->SetActiveLayer(5, 0, 0);
    EXPECT_EQ(layers->LayerIndex(), 3) << "no such layer: nothing";

    // The caret's line is selected and shown.
    layers->SetActiveLayer(0);
    Current()->SetLineIndex(2);
    EXPECT_EQ(Current()->GetLineIndex(), 2);
    EXPECT_EQ(Panel(0)->Memo()->textCursor().selectedText(), QStringLiteral("a3"));
    // Line numbers start at 0 and wrap at the line count: 4 with three lines gives 4 - 3 = 1.
    Current()->SetLineIndex(4);
    EXPECT_EQ(Current()->GetLineIndex(), 1) << "beyond the last line: wrapped";

    // A character typed into the design editor reaches the first wheel.
    Current()->AppendStringToWheel(QStringLiteral("x"));
    EXPECT_EQ(Panel(0)->Memo()->Lines().last(), QStringLiteral("a3x"));

    // Series 2 receives a3 and not a3x: the copy takes the values stored in the series, while the
    // x added above is so far in the memo.
    EXPECT_TRUE(layers->CopyTo(job->CounterSet->getCounter(0), job->CounterSet->getCounter(2)));
    EXPECT_EQ(layers->Layer(2)->getPanel(0)->Memo()->Lines(), (QStringList{"a1", "a2", "a3"}));
    EXPECT_FALSE(layers->CopyTo(job->CounterSet->getCounter(0), nullptr));

    // Copied job data goes into the selected panel, cleaned.
    ASSERT_TRUE(TCopiedJob::UpdateFrom(*job->CounterSet));
    // The list groups the values by row across the builds. Item 1 is the second row, with "b" from
    // Build 1 and "d" from Build 2.
    WhenModal<TfrmColumns>([](TfrmColumns& d) {
        d.ColumnList->item(1)->setCheckState(Qt::Checked);
        QTest::mouseClick(d.btnOK, Qt::LeftButton);
    });
    layers->SetActiveLayer(3);
    Panel(0)->PerformTag(btApply);
    // The panel held "d" before. The merged column replaces that and is not added after it.
    EXPECT_EQ(Panel(0)->Memo()->Lines(), (QStringList{"b", "d"}));
    // The copied job is shared state outside the fixture's job, so it is emptied for whatever runs
    // next.
    TCopiedJob::Reset();

    layers->DeleteLayer(1, 0, 0);
    EXPECT_EQ(layers->Count(), 3);
    EXPECT_EQ(layers->IndexOfName(QStringLiteral("Build 2 Row 1")), -1);
    // The name is given in lower case and still finds Build 1 Row 2, so the match ignores case.
    // Build 2 Row 2 then moves to index 1.
    layers->RemoveCounter(QStringLiteral("build 1 row 2"));
    EXPECT_EQ(layers->Count(), 2);
    EXPECT_EQ(layers->Layer(1)->LayerIndex(), 1);
}

TEST_F(DataEntryTest, TruncateRefreshAndTheVuvizerodLimit)
{
    AddSeries(QStringLiteral("Build 1"), {{"w0"}, {"w1"}, {"w2"}});
    Load();
    answers << plat::mrCancel;
    // Cutting down to one panel would lose data, so this call asks first, and Cancel leaves all
    // three panels in place.
    EXPECT_FALSE(Current()->TruncateWheels(1, 1, true));
    EXPECT_EQ(headers, QStringList{"WARNING: About to reset data"});
    EXPECT_EQ(Current()->WheelCount(), 3);
    EXPECT_TRUE(Current()->TruncateWheels(2, 2, false));
    EXPECT_EQ(Current()->WheelCount(), 2);
    EXPECT_EQ(Current()->MaxWheels(), 2);
    EXPECT_EQ(job->CounterSet->getCounter(0)->WheelCount(), 2) << "the wheels went with their panels";

    // Refreshing drops the panels whose wheels lost their values.
    job->CounterSet->getCounter(0)->getWheelByPos(0)->Clear();
    Current()->RefreshData();
    ASSERT_EQ(Current()->WheelCount(), 1);
    EXPECT_EQ(Current()->Selected(), Panel(0));

    TFeatureScope vuvizerod({6});
    // The limit of 2 left by the truncation is worked out again under the switched features and
    // becomes 0. NewWheel() then refuses although just one panel is open.
    Current()->ResetMaxWheels();
    EXPECT_EQ(Current()->MaxWheels(), 0);
    prompts.clear();
    EXPECT_EQ(Current()->NewWheel(), nullptr);
    EXPECT_EQ(prompts, QStringList{"Data entry is at the maximum allowed number of panels"});
}

// An import fills the wheel and refreshes the line: its values show, not the
// picture of the empty panel.
TEST_F(DataEntryTest, RefreshedValuesClearThePictureOfTheEmptyPanel)
{
    AddSeries(QStringLiteral("Build 1"), {{}});
    Load();
    ASSERT_TRUE(Panel(0)->HasHoverText());
    // Written straight to the wheel as an import does, so the memo knows nothing of it and the
    // picture would stay without the refresh.
    job->CounterSet->getCounter(0)->getWheelByPos(0)->Cogs = QStringList{"A-001", "A-002", "A-004"};
    Current()->RefreshData();
    EXPECT_EQ(Panel(0)->Memo()->LineCount(), 3);
    EXPECT_FALSE(Panel(0)->HasHoverText());
}

TEST_F(DataEntryTest, SequencesFillThePanel)
{
    AddSeries(QStringLiteral("Build 1"), {{}});
    Load();
    TWheelPanel* p = Panel(0);
    for (int n : {1000, 1001}) {
        // Created anew in each pass, so its count covers a single fill. 1000 values must not bring
        // up the please-wait window and 1001 must.
        TPleaseWaitSpy spy;
        answerSequence(QStringLiteral("1"), QString::number(n));
        p->PerformTag(btSeq);
        EXPECT_EQ(p->Memo()->LineCount(), n);
        EXPECT_EQ(spy.shown > 0, n > 1000) << n;
        // Emptied so that the next pass again starts without lines, and the sequence window has
        // nothing to ask about overwriting.
        p->ClearData(false);
    }
    p->Memo()->SetLines(valuesOf(QStringLiteral("old"), 5));
    const int before = modified;
    answerSequence(QStringLiteral("1"), QStringLiteral("10"), true);
    EXPECT_TRUE(p->FillSequence());
    // The old lines stay in front and the bare numbers 1 to 10 follow, 15 values in all.
    QStringList expected = valuesOf(QStringLiteral("old"), 5) + valuesOf(QString(), 10);
    EXPECT_EQ(p->Memo()->Lines(), expected);
    // Adding ten lines counts as one modification, not one for each line.
    EXPECT_EQ(modified, before + 1);
    EXPECT_EQ(p->Wheel()->CogCount(), 15);
}

TEST_F(DataEntryTest, RepeatSymbolsAndInsertedText)
{
    // Set before a symbol is picked, as the symbol window is expected to offer this font. The
    // checks below compare the memo's font with it.
    WriteRegString(0, QStringLiteral("settings"), QStringLiteral("ElectricalSymbolFontName"), QStringLiteral("DejaVu Sans"));
    AddSeries(QStringLiteral("Build 1"), {{"keep"}});
    Load();
    TWheelPanel* p = Panel(0);

    int before = modified;
    WhenModal<TfrmRepeat>([](TfrmRepeat& d) { QTest::mouseClick(d.btnCancel, Qt::LeftButton); });
    EXPECT_FALSE(p->FillRepeat());
    EXPECT_EQ(modified, before + 1) << "raised although cancelled";
    EXPECT_EQ(p->Memo()->Lines(), QStringList{"keep"});

    answers << plat::mrOk; // overwrite the one line
    WhenModal<TfrmRepeat>([](TfrmRepeat& d) {
        d.SetText(QStringLiteral("rep"));
        d.SetNum(3);
        d.SetAdd(false);
        QTest::mouseClick(d.btnOK, Qt::LeftButton);
    });
    EXPECT_TRUE(p->FillRepeat());
    EXPECT_EQ(p->Memo()->Lines(), (QStringList{"rep", "rep", "rep"}));

    TSymObject ohm(QStringLiteral("DejaVu Sans"));
    ohm.SetSymbol(QChar(0x03A9));
    ohm.SetSize(20);
    ohm.SetSymType(tagEsy);
    WhenModal<TformSymbols>([&](TformSymbols& d) {
        d.SetSelected(&ohm);
        QTest::mouseClick(d.btnOK, Qt::LeftButton);
    });
    EXPECT_TRUE(p->PickSymbol(tagEsy));
    // The panel's data, the memo and the wheel all have to agree: the symbol is shown as a
    // character in its own font and stored on the wheel as an object.
    ASSERT_TRUE(p->Data().sym);
    EXPECT_EQ(p->Memo()->toPlainText(), QString(QChar(0x03A9)));
    EXPECT_EQ(p->Memo()->font().family(), QStringLiteral("DejaVu Sans"));
    ASSERT_TRUE(p->Wheel()->GetSymObj()) << "the wheel holds the symbol";

    WhenModal<TformSymbols>([](TformSymbols& d) { QTest::mouseClick(d.btnNoSymbol, Qt::LeftButton); });
    // Choosing no symbol is also an accepted result, so this returns true although the panel ends
    // up empty.
    EXPECT_TRUE(p->PickSymbol(tagEsy));
    EXPECT_FALSE(p->Data().sym);
    EXPECT_TRUE(p->Memo()->toPlainText().isEmpty());
    EXPECT_EQ(p->Memo()->font().family(), p->font().family()) << "its own font back";
    EXPECT_EQ(p->Memo()->font().pointSize(), p->font().pointSize());
    EXPECT_FALSE(p->Wheel()->GetSymObj());

    struct Case {
        const char* in;
        QStringList out;
    };
    // A tab fills up to the next even column: after "a" that is one space, after "ab" two. Spaces
    // at the start of a line are trimmed, a control character becomes a space, all three kinds of
    // line end split, and blank lines are dropped.
    const Case cases[] = {{"a\tb", {"a b"}},
                          {"ab\tc", {"ab  c"}},
                          {"\tx", {"x"}},
                          {"v\x01w", {"v w"}},
                          {"one\r\ntwo\rthree\n", {"one", "two", "three"}},
                          {"last\r\n  \r\n\t\r\n", {"last"}}};
    for (const Case& c : cases)
        EXPECT_EQ(TWheelPanel::CleanInsertText(QString::fromLatin1(c.in)), c.out) << c.in;

    p->Memo()->SetLines({"x", "y"});
    QTextCursor at = p->Memo()->textCursor();
    // Position 0 is "x" and 1 is the line end, so 2 is the start of the second line.
    at.setPosition(2); // the start of "y"
    p->Memo()->setTextCursor(at);
    int updates = 0;
    layers->AfterUpdateWheel = [&](TBuild*) { ++updates; };
    p->InsertText(QStringLiteral("in\t1\r\n\r\n \r\n"));
    // The inserted text gets a line of its own and pushes "y" down instead of joining it. The tab
    // after two characters becomes two spaces, and the blank lines behind it are dropped.
    EXPECT_EQ(p->Memo()->Lines(), (QStringList{"x", "in  1", "y"}));
    EXPECT_EQ(updates, 1);
}

TEST_F(DataEntryTest, EveryKindOfValueSurvivesSaveAndReload)
{
    TFeatureScope pictures({13});
    WriteRegString(0, QStringLiteral("settings"), QStringLiteral("ElectricalSymbolFontName"), QStringLiteral("DejaVu Sans"));
    AddSeries(QStringLiteral("Build 1"), {{}, {}, {}, {}});
    AddSeries(QStringLiteral("Build 2"), {{}});
    AddSeries(QStringLiteral("Build 3"), {{}});
    AddSeries(QStringLiteral("Build 4"), {{}});
    Load();

    // Build 1: typed, pasted, generated and dropped, left to right.
    QTest::keyClicks(Panel(0)->Memo(), QStringLiteral("T1"));
    QTest::keyClick(Panel(0)->Memo(), Qt::Key_Return);
    QTest::keyClicks(Panel(0)->Memo(), QStringLiteral("T2"));
    // The text ends with a line break, which must not turn into an empty third value.
    QApplication::clipboard()->setText(QStringLiteral("P1\nP2\n"));
    QTest::keyClick(Panel(1)->Memo(), Qt::Key_V, Qt::ControlModifier);
    answerSequence(QStringLiteral("1"), QStringLiteral("3"));
    Panel(2)->PerformTag(btSeq);
    const QString txt = path(QStringLiteral("dropped.txt"));
    {
        // The inner block closes the file before the drop, so the panel reads its full content.
        // The second line holds a two-byte UTF-8 character to check the decoding.
        QFile f(txt);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("D1\r\nD\xc3\xa9\r\n");
    }
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(txt)});
    EXPECT_TRUE(SendDrop(Panel(3), &mime));

    // Build 2: a symbol; Build 3: a date stamp; Build 4: a picture.
    layers->SetLayerIndex(1);
    TSymObject sym(QStringLiteral("DejaVu Sans"));
    sym.SetSymbol(QChar(0x2302));
    sym.SetSize(18);
    sym.SetBold(true);
    WhenModal<TformSymbols>([&](TformSymbols& d) {
        d.SetSelected(&sym);
        QTest::mouseClick(d.btnOK, Qt::LeftButton);
    });
    Panel(0)->PerformTag(btESym);
    layers->SetLayerIndex(2);
    WriteRegStrings(0, QStringLiteral("DateFormats"), QStringLiteral("Format"), {QStringLiteral("yyyy-mm-dd")});
    // The date window is kept between uses, so an earlier one is released here and the next one is
    // created after the format list has been written.
    FreeDateFormatDialog();
    WhenModal<TfrmDateFormat>([](TfrmDateFormat& d) {
        d.List->setCurrentRow(0);
        d.SelectItem();
    });
    Panel(0)->PerformTag(btDate);
    layers->SetLayerIndex(3);
    const QString png = path(QStringLiteral("logo.png"));
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::darkGreen);
    ASSERT_TRUE(logo.save(png));
    // Stands in for the file picker: it fills in the name and returns true for a file chosen. It
    // is shared by all panels and is therefore taken out again after use.
    TWheelPanel::PictureDialogHook() = [png](QWidget*, QString& name) {
        name = png;
        return true;
    };
    Panel(0)->PerformTag(btImage);
    // The picture takes the place of the memo in the panel, so one is shown while the other is
    // hidden. isVisibleTo() is asked relative to the panel itself.
    EXPECT_TRUE(Panel(0)->Image() && Panel(0)->Image()->isVisibleTo(Panel(0)));
    EXPECT_TRUE(Panel(0)->Memo()->isHidden());
    TWheelPanel::PictureDialogHook() = nullptr;

    const QString file = WriteJob(*job, path(QStringLiteral("values.qzj")));
    // A second job set reads the file, so the checks below see what was written and not objects
    // left in memory by the editing.
    TJobSet loaded(nullptr);
    ASSERT_TRUE(loaded.LoadFromFile(file, false));
    TCounter* b1 = loaded.CounterSet->GetCounterByUserName(QStringLiteral("Build 1"));
    ASSERT_TRUE(b1);
    ASSERT_EQ(b1->WheelCount(), 4);
    // Panel i shows the wheel at position 3 - i.
    EXPECT_EQ(b1->getWheelByPos(3)->Cogs.list(), (QStringList{"T1", "T2"}));
    EXPECT_EQ(b1->getWheelByPos(2)->Cogs.list(), (QStringList{"P1", "P2"}));
    EXPECT_EQ(b1->getWheelByPos(1)->Cogs.list(), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(b1->getWheelByPos(0)->Cogs.list(), (QStringList{"D1", QString::fromUtf8("D\xc3\xa9")}));

    const TSymObject* s = loaded.CounterSet->GetCounterByUserName(QStringLiteral("Build 2"))->getWheel(0)->GetSymObj();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->Name(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(s->Symbol(), QChar(0x2302));
    EXPECT_EQ(s->Size(), 18);
    EXPECT_TRUE(s->Bold());
    const TDateObject* d = loaded.CounterSet->GetCounterByUserName(QStringLiteral("Build 3"))->getWheel(0)->GetDatObj();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->DateForm(), QStringLiteral("yyyy-mm-dd"));
    const TPicObject* pic = loaded.CounterSet->GetCounterByUserName(QStringLiteral("Build 4"))->getWheel(0)->GetImgObj();
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->FileName(), png);
    // With the file deleted, FindImage() has to answer from the pool of the loaded job. The key is
    // derived from the path the picture was chosen from.
    QFile::remove(png);
    const TImage* stored = loaded.GraphicPool->FindImage(TGraphicPool::PoolKey(png));
    EXPECT_TRUE(stored && stored->HasPicture()) << "the picture travels with the job";

    // A click on the picture asks and takes it away again.
    answers << plat::mrOk;
    // This goes back to the job being edited, not the loaded one. Layer 3 is still shown, so
    // Panel(0) is the panel of Build 4.
    QTest::mouseClick(Panel(0)->Image(), Qt::LeftButton);
    EXPECT_EQ(prompts.last(), QStringLiteral("Remove the image?"));
    EXPECT_FALSE(job->CounterSet->GetCounterByUserName(QStringLiteral("Build 4"))->getWheel(0)->GetImgObj());
    EXPECT_FALSE(Panel(0)->Memo()->isHidden());
}

TEST_F(DataEntryTest, ThreePanelScreenshots)
{
    TFeatureScope pictures({13});
    const QString png = path(QStringLiteral("badge.png"));
    QImage badge(120, 60, QImage::Format_RGB32);
    badge.fill(QColor(0x30, 0x70, 0xC0));
    {
        // The painter is destroyed at the end of this block, which finishes the drawing before the
        // image is saved.
        QPainter painter(&badge);
        painter.setPen(Qt::white);
        painter.setFont(QFont(QStringLiteral("Liberation Sans"), 18, QFont::Bold));
        painter.drawText(badge.rect(), Qt::AlignCenter, QStringLiteral("LOGO"));
    }
    ASSERT_TRUE(badge.save(png));
    // Left to right the panels are the two racks, the letters and the empty one. The middle one is
    // given the picture and the right one shows the hover picture.
    AddSeries(QStringLiteral("Build 1"), {{}, {"A", "B", "C"}, {"Rack 1", "Rack 2"}});
    for (bool legacy : {false, true}) {
        // The toolbar style and images are set before Load(), since loading is what builds the
        // panels with them.
        layers->SetLegacyToolbar(legacy);
        layers->SetImages(legacy ? nullptr : &DataEntryPanelImages());
        Load();
        ASSERT_EQ(Current()->WheelCount(), 3);
        // The legacy toolbar comes to 2 * 28 + 4 = 60 pixels, against 38 for the modern one. Each
        // style has a button the other lacks: the sequence button in legacy, the shift button in
        // modern.
        EXPECT_EQ(Panel(0)->Toolbar()->height(), legacy ? 2 * (4 + 24) + 4 : 38);
        EXPECT_EQ(bool(Panel(0)->GetWheelButton(btSeq)), legacy) << "the legacy toolbar carries the values";
        EXPECT_EQ(bool(Panel(0)->GetWheelButton(btShiftLeft)), !legacy);
        ASSERT_TRUE(Panel(1)->SetPicture(png));
        EXPECT_TRUE(Panel(2)->HasHoverText());
        // The host refreshes every panel's states after a change.
        Current()->UpdateControls();
        // Puts the pointer at a fixed point, so the hover state in the pictures does not depend on
        // where it was before.
        QTest::mouseMove(area.get(), QPoint(700, 400));
        SaveShot(*area, legacy ? QStringLiteral("editing-wheel-panels-legacy.png")
                               : QStringLiteral("editing-wheel-panels-modern.png"));
        // Takes the picture off the middle wheel, because the next pass loads the same series
        // again.
        Panel(1)->ClearData(false);
    }
}
