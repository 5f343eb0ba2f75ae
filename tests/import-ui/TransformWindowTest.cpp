// The text transformation window and its two small dialogs: blocks marked
// with the mouse on the sample row, transfers, inserted characters, methods,
// cancelling, and the exclusions and range of entries.
#include "import/classCellOutput.h"
#include "import/ui/frmXLSTransform.h"
#include "import/ui/frmXLSTransformAlgorithm.h"
#include "import/ui/frmXLSTransformExclusions.h"
#include "tests/import/ImportTestSupport.h"
#include "tests/import-ui/ImportWindowSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QCommandLinkButton>
#include <QLabel>
#include <QListView>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace xlstest;

namespace {

// Sample entries as the import window hands them in.
struct Sample {
    // The entries get ascending positions from 1 and are sorted by sequence, so they keep the
    // order of the given texts. UpdateFrom then derives the output strings from the selected
    // cells. The tests declare the sample before the window, which is given pointers to list and
    // out, so the sample outlives it.
    explicit Sample(QStringList texts)
    {
        for (int i = 0; i < texts.size(); ++i)
            cells.Selected()->Add(Sel(1, i + 1, texts[i]));
        cells.Selected()->SetSortOrder(clsoSequence);
        out.UpdateFrom(cells.Selected(), cells.Quantity(), nullptr);
    }
    TOutputStream cells;
    TOutputStrings out;
    TOutputTransformList list;
};

// A press on cell `from`, a move over `to` and the release (1-based positions).
void markDrag(TfrmXLSTransform& w, int from, int to, Qt::KeyboardModifiers releaseMods = Qt::NoModifier)
{
    // Calls the window's mark handlers directly, so no cell position has to be turned into pixels.
    // Modifiers matter here only at the release; a press with true as its second argument is tried
    // separately below.
    w.MarkPress(from, false);
    w.MarkMove(to);
    w.MarkRelease(releaseMods);
}

} // namespace

TEST(XLSTransformWindow, MarkedBlocksBecomeTransforms)
{
    // The drag runs from one cell to another, both counted from 1; start and len describe the
    // block expected from it. Dragging 7 to 3 gives the same start 3 and length 7 - 3 + 1 = 5 as
    // dragging 3 to 7, and differs only in the added tsmReverse. The sample stays in source order,
    // "CDEFG", even then.
    struct Case { int from, to; Qt::KeyboardModifiers mods; int start, len; TTransformStringManipulations m; const char* sample; };
    const Case cases[] = {
        {3, 7, Qt::NoModifier, 3, 5, {}, "CDEFG"},
        {7, 3, Qt::NoModifier, 3, 5, {tsmReverse}, "CDEFG"},
        {7, 3, Qt::ControlModifier, 3, 5, {tsmReverse, tsmUpper}, "CDEFG"},
        {1, 2, Qt::AltModifier, 1, 2, {tsmLower}, "AB"},
        {4, 4, Qt::NoModifier, 4, 1, {}, "D"},
    };
    for (const Case& c : cases) {
        // Each case gets its own list and window, so no mark or transform of the case before can
        // show up.
        Sample s({QStringLiteral("ABCDEFGH")});
        TfrmXLSTransform w(nullptr, &s.list, &s.out, QString(), 0);
        w.show();
        ASSERT_EQ(w.Current(), "ABCDEFGH");
        markDrag(w, c.from, c.to, c.mods);
        // The cast gives null both for no pending block and for a block of another kind, so the
        // check after it covers the two.
        const auto* t = dynamic_cast<const TPositionalTransform*>(w.PendingBlock());
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->StartPos(), c.start) << c.from << "->" << c.to;
        EXPECT_EQ(t->Len(), c.len);
        EXPECT_EQ(t->StringManipulations(), c.m);
        EXPECT_EQ(t->SampleText(), c.sample);
        EXPECT_EQ(t->OriginalText(), "ABCDEFGH");
    }
    // A release with Shift held keeps the range marked and makes no block.
    Sample s({QStringLiteral("ABCDEFGH")});
    TfrmXLSTransform w(nullptr, &s.list, &s.out, QString(), 0);
    w.show();
    w.MarkPress(2, true);
    w.MarkMove(5);
    w.MarkRelease(Qt::ShiftModifier);
    EXPECT_EQ(w.PendingBlock(), nullptr);
    // Both ends of the marked range are inclusive and counted from 1.
    EXPECT_EQ(w.SelStart(), 2);
    EXPECT_EQ(w.SelEnd(), 5);
}

TEST(XLSTransformWindow, TransfersTargetPositionsUndoAndInsertedCharacters)
{
    Sample s({QStringLiteral("AB12-CD"), QStringLiteral("EF34-GH")});
    TfrmXLSTransform w(nullptr, &s.list, &s.out, QString(), 0);
    w.show();
    // Target positions count from 0, unlike the marked cells, which count from 1.
    EXPECT_EQ(w.NextTargetPos(), 0);
    // Cells 1 to 4 are "AB12". They go to target 0, so the next free position is 4; the inserted
    // "/" takes 4, and "CD" from cells 6 and 7 lands at 5. Cell 5, the dash, is never marked, so
    // the slash stands in its place.
    markDrag(w, 1, 4);
    w.Transfer();
    ASSERT_EQ(s.list.Count(), 1);
    EXPECT_EQ(static_cast<TBasePositionalTransform*>(s.list.items(0))->TargetPos(), 0);
    EXPECT_EQ(w.NextTargetPos(), 4);
    // After a transfer nothing is marked any more, which -1 stands for.
    EXPECT_EQ(w.SelStart(), -1);
    w.InsertCharacter(QChar(u'/'));
    ASSERT_EQ(s.list.Count(), 2);
    EXPECT_EQ(static_cast<TBasePositionalTransform*>(s.list.items(1))->TargetPos(), 4);
    markDrag(w, 6, 7);
    w.Transfer();
    EXPECT_EQ(static_cast<TBasePositionalTransform*>(s.list.items(2))->TargetPos(), 5);
    // The window's text is checked against the list's own output for entry 0 first, so a
    // difference can be told from a wrong expectation in the next line.
    EXPECT_EQ(w.OutputText(), s.list.GetOutput(w.Current(), 0));
    EXPECT_EQ(w.OutputText(), "AB12/CD");
    w.Next();
    EXPECT_EQ(w.OutputText(), "EF34/GH") << "the same blocks on the next entry";
    // Takes off the last transform, the one for cells 6 and 7, and stays on the second entry:
    // "EF34/" is left of "EF34/GH".
    w.Undo();
    EXPECT_EQ(s.list.Count(), 2);
    EXPECT_EQ(w.OutputText(), "EF34/");
    w.Clear();
    EXPECT_EQ(s.list.Count(), 0);
    EXPECT_TRUE(w.OutputText().isEmpty());
    EXPECT_EQ(TransformHint(2), "Manage text transformations (2 items)");
}

TEST(XLSTransformWindow, InsertMenuHas95CharactersInColumnsOfTwelve)
{
    Sample s({QStringLiteral("A")});
    TfrmXLSTransform w(nullptr, &s.list, &s.out, QString(), 0);
    const auto& items = w.InsertActions();
    // The printable ASCII characters run from 32 to 126, which makes 95, and each is found at its
    // code minus 32.
    ASSERT_EQ(items.size(), 95u);
    QString starts;
    for (QAction* a : items)
        if (a->property("ColumnBreak").toBool())
            starts += QChar(a->data().toInt());
    // A new column starts at each twelfth item after the first: index 12 is code 44, the comma,
    // index 24 is code 56, the 8, and so on to index 84, the t. Seven breaks make eight columns,
    // the last with eleven items. The first column carries no break.
    EXPECT_EQ(starts, ",8DP\\ht");
    EXPECT_EQ(items[0]->text(), "(Space)");
    // Qt takes a single ampersand in an action's text as the mark of a shortcut letter, so it has
    // to be doubled to be shown.
    EXPECT_EQ(items[38 - 32]->text(), "&&");
    EXPECT_EQ(items[45 - 32]->text(), "- (Dash)");
    w.show();
    // The code of # is 35, so this is item 3.
    items[size_t('#' - 32)]->trigger();
    ASSERT_EQ(s.list.Count(), 1);
    EXPECT_EQ(static_cast<TInsertCharacterTransform*>(s.list.items(0))->Text(), "#");
}

TEST(XLSTransformWindow, OriginalNavigationExplainsItself)
{
    DialogAnswers answers;
    Sample s({QStringLiteral("AB-CD"), QStringLiteral("EF-GH")});
    TfrmXLSTransform w(nullptr, &s.list, &s.out, QString(), 0);
    w.show();
    // Nothing has been transferred yet, so there is no source entry to go back to and the button
    // explains itself instead.
    w.Original();
    ASSERT_EQ(answers.prompts.size(), 1);
    EXPECT_EQ(answers.prompts[0], shown("The \"original\" navigation button will return you to the text you used as "
                                        "the source of transformations"));
    EXPECT_EQ(answers.headers[0], "Transformations");
    markDrag(w, 1, 2);
    // The first transfer makes the current entry the source, which is where Original leads after
    // the move to the last entry. The count of prompts stays at 1 because it now has somewhere to
    // go.
    w.Transfer();
    w.Last();
    EXPECT_EQ(w.Current(), "EF-GH");
    w.Original();
    EXPECT_EQ(w.Current(), "AB-CD");
    EXPECT_EQ(answers.prompts.size(), 1);
}

TEST(XLSTransformWindow, CrossFerrulingInterleavesAndStopsStripping)
{
    Sample s({QStringLiteral("AB-CD"), QStringLiteral("EF-GH")});
    // Set on the list before the window is built, which takes the state of its check box from
    // there.
    s.list.SetStripWhitespace(true);
    TfrmXLSTransform w(nullptr, &s.list, &s.out, QString(), 0);
    // Has to be on before the third transfer, as that is when the reaction to cross ferruling
    // happens.
    w.SetAutoInterleaveCrossFerruled(true);
    w.show();
    EXPECT_TRUE(w.chkStripWhitespace->isChecked());
    // Right block to the left, the separator, left block to the right.
    markDrag(w, 4, 5);
    w.Transfer();
    markDrag(w, 3, 3);
    w.Transfer();
    markDrag(w, 1, 2);
    w.Transfer();
    // Detected on the third transfer: the reaction interleaves and stops stripping.
    ASSERT_TRUE(s.list.CanCrossFerrule());
    EXPECT_EQ(s.list.UserTransformType(), ttCrossFerrule);
    EXPECT_TRUE(w.rbCrossFerrule->isEnabled());
    EXPECT_TRUE(w.rbCrossFerrule->isChecked());
    EXPECT_EQ(w.rbCrossFerrule->text(), "Cross Ferruling (recommended)");
    EXPECT_TRUE(w.chkAlternate->isChecked());
    EXPECT_FALSE(w.chkStripWhitespace->isChecked());
    // Another method, then cross ferruling chosen again.
    w.rbFixed->click();
    EXPECT_EQ(s.list.UserTransformType(), ttUserDefined);
    EXPECT_FALSE(w.rbCrossFerrule->isChecked());
    // Puts both settings back by hand, so that choosing cross ferruling again has something to
    // change. The output mode is asserted first to show that it starts from the plain one.
    w.chkAlternate->setChecked(false);
    w.chkStripWhitespace->setChecked(true);
    ASSERT_EQ(s.list.OutputMode(), tomTransformed);
    w.rbCrossFerrule->click();
    EXPECT_EQ(s.list.UserTransformType(), ttCrossFerrule);
    EXPECT_EQ(s.list.OutputMode(), tomOriginalAndTransformed);
    EXPECT_TRUE(w.chkAlternate->isChecked());
    EXPECT_FALSE(s.list.StripWhitespace());
    EXPECT_FALSE(w.chkStripWhitespace->isChecked());
    // The three blocks turn "AB-CD" into "CD-AB", and the same positions turn the next entry
    // "EF-GH" into "GH-EF".
    EXPECT_EQ(w.OutputText(), "CD-AB");
    w.Next();
    EXPECT_EQ(w.OutputText(), "GH-EF");
}

TEST(XLSTransformWindow, CancelAfterATransferAsks)
{
    Sample s({QStringLiteral("ABCD")});
    TfrmXLSTransform w(nullptr, &s.list, &s.out, QString(), 0);
    w.show();
    markDrag(w, 1, 2);
    w.Transfer();
    // Created only now, with No as the answer to the question that cancelling brings up after a
    // transfer.
    DialogAnswers answers(kNo);
    w.SetModalResult(plat::mrCancel);
    EXPECT_TRUE(w.isVisible()) << "No keeps the window open";
    ASSERT_EQ(answers.prompts.size(), 1);
    EXPECT_EQ(answers.prompts[0], "Do you want to cancel your changes?");
    // No is also the default button, so pressing Enter does not throw away the changes.
    EXPECT_EQ(answers.defaults[0], kNo);
    answers.answers = {kYes};
    w.SetModalResult(plat::mrCancel);
    // Once Yes is answered the list no longer counts as modified.
    EXPECT_FALSE(s.list.Modified());
}

TEST(XLSTransformAlgorithm, ChoosesAMethod)
{
    TfrmXLSTransformAlgorithm dlg;
    dlg.SetUserMode(ttCrossFerrule);
    // The default button follows the user mode even while that method cannot be chosen, since
    // cross ferruling has not been allowed yet.
    EXPECT_TRUE(dlg.MethodButtons[3]->isDefault());
    EXPECT_FALSE(dlg.MethodButtons[3]->isEnabled());
    dlg.SetCanCrossFerrule(true);
    dlg.SetUserMode(ttUserDefined);
    dlg.SetTransformTextMode(ttmRegEx);
    // In user defined mode the text mode picks the default button: ttmRegEx is button 2.
    EXPECT_TRUE(dlg.MethodButtons[2]->isDefault());
    dlg.MethodButtons[1]->click();
    EXPECT_EQ(dlg.GetModalResult(), plat::mrOk);
    EXPECT_EQ(dlg.TransformTextMode(), ttmProportional);
    // Button 1 changes only the text mode; the user mode was already ttUserDefined and stays so.
    EXPECT_EQ(dlg.UserMode(), ttUserDefined);
}

TEST(XLSTransformExclusions, RangeAndExclusions)
{
    TOutputTransformList list;
    const QStringList entries{"a", "b", "c", "d"};
    TfrmXLSTransformExclusions dlg(nullptr, entries, &list, 0);
    // An index of -1 means that this end of the range is not set.
    EXPECT_EQ(dlg.InfoText(), "Start Index = -1, End index = -1");
    // A row outside the four entries gives the error as its text and does not throw.
    EXPECT_EQ(dlg.RowText(9), "List index out of bounds (9)");
    struct Step { int row; bool end; int start, stop; };
    // The steps build on each other, since one list keeps the range from step to step. An end
    // counts only if it lies after the start, and a start only if it lies before the end, so a
    // range with both ends set spans at least two rows.
    const Step steps[] = {
        {2, false, 2, -1}, // start at 2
        {1, true, 2, -1},  // an end before the start does nothing
        {2, true, 2, -1},  // nor at the start
        {3, true, 2, 3},
        {3, false, 2, 3},  // a start at the end does nothing
        {1, false, 1, 3},
    };
    for (const Step& s : steps) {
        dlg.SetSelectedIndex(s.row);
        s.end ? dlg.SetEnd() : dlg.SetStart();
        EXPECT_EQ(list.StartOutputIndex(), s.start) << s.row << s.end;
        EXPECT_EQ(list.EndOutputIndex(), s.stop) << s.row << s.end;
    }
    EXPECT_EQ(dlg.InfoText(), "Start Index = 1, End index = 3");
    dlg.show();
    // A click on the check mark excludes the entry's text.
    const QRect r = dlg.lstEntries->visualRect(dlg.lstEntries->model()->index(2, 0));
    // Row 2 is "c". Three pixels in from the left edge of the row hits the check mark and not the
    // text.
    QTest::mouseClick(dlg.lstEntries->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 3, r.center().y()));
    EXPECT_TRUE(list.Excluded("c"));
    dlg.ClearExclusions();
    EXPECT_FALSE(list.Excluded("c"));
    dlg.ClearRange();
    EXPECT_EQ(list.StartOutputIndex(), -1);
}
