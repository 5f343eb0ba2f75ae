// The dialogs of the import window's output side, driven through their
// controls: every-Nth and the interval text list, copy/move between lines,
// separators and the prefix/suffix manager, and the clear options.
#include "import/classCellOutput.h"
#include "import/ui/frmEveryNth.h"
#include "import/ui/frmXLSClearOptions.h"
#include "import/ui/frmXLSIntervalText.h"
#include "import/ui/frmXLSManageFrontBack.h"
#include "import/ui/frmXLSSelectOutput.h"
#include "import/ui/frmXLSSeparators.h"
#include "import/classWorksheetImport.h"
#include "tests/import/ImportTestSupport.h"
#include "tests/import-ui/ImportWindowSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

using namespace xlstest;

namespace {

// A line with n entries (cells A1..An of tab 0).
std::unique_ptr<TOutputStream> lineWith(int n)
{
    auto s = std::make_unique<TOutputStream>();
    for (int i = 1; i <= n; ++i)
        s->Selected()->Add(Sel(1, i, QStringLiteral("A%1").arg(i)));
    // Entries go in through Selected(), while the dialog tests read the line through Output(), so
    // Update() runs after the last Add. With n = 0 the loop adds nothing and the line stays empty,
    // which the status test uses as its empty source.
    s->Update();
    return s;
}

// Returns a raw new object. The callers pass it straight to a list's Add and never delete it
// themselves.
TNthOutput* nth(const QString& text, int interval, bool enabled = true)
{
    auto* n = new TNthOutput;
    n->SetText(text);
    n->SetInterval(interval);
    n->SetEnabled(enabled);
    return n;
}

} // namespace

// Each row is loaded into the dialog, read back into a second object and compared as JSON, so a
// setting lost or altered on either leg shows up as a difference in the text.
TEST(XLSEveryNthDialog, CopiesEverySettingBothWays)
{
    struct Case { const char* text; int interval; TOutputStreamStartPosition sp; int sn; TOutputStreamEndPosition ep; int en; bool top, tail; };
    // The large values matter because a spin box clamps to its range: a maximum below 10000 or
    // 9999999 would silently change the number and break the comparison. The rows also cover
    // sepEOF, sepOffSet and sepExact as end positions.
    const Case cases[] = {
        {"Cut here", 12, sspBOF, 1, sepEOF, 2, false, false},
        {"", 2, sspExact, 7, sepOffSet, 30, true, false},
        {"ZZ", 10000, sspExact, 9999999, sepExact, 9999999, false, true},
    };
    for (const Case& c : cases) {
        TNthOutput in;
        in.SetText(QString::fromUtf8(c.text));
        in.SetInterval(c.interval);
        in.SetStartPos(c.sp);
        in.SetStartNum(c.sn);
        in.SetEndPos(c.ep);
        in.SetEndNum(c.en);
        in.SetOutputAtTop(c.top);
        in.SetOutputAtTail(c.tail);
        TfrmEveryNth dlg;
        dlg.fromNthOutput(in);
        // The second row has an empty text, so an empty text alone must not be taken as a blank
        // entry on loading.
        EXPECT_FALSE(dlg.chkBlank->isChecked()) << "loading never ticks Blank entry";
        // The target starts fresh instead of as a copy of the input, so a setting that toNthOutput
        // skips keeps its default and cannot pass by accident when the row uses another value.
        TNthOutput out;
        dlg.toNthOutput(out);
        EXPECT_EQ(out.asJSON(), in.asJSON()) << c.text;
    }
}

TEST(XLSEveryNthDialog, NumberBoxesFollowTheDropDowns)
{
    struct Case { int start, end; bool startShown, endShown; };
    // The pairs are drop-down indexes. Index 0 hides the number box and a later index shows it;
    // the last row, 0 and 2, shows that the two sides work independently.
    const Case cases[] = {{0, 0, false, false}, {1, 1, true, true}, {0, 2, false, true}};
    for (const Case& c : cases) {
        TfrmEveryNth dlg;
        // isVisible() is false for children of a window that was never shown, so without show()
        // the expectations of a visible box would fail.
        dlg.show();
        dlg.cbxStart->setCurrentIndex(c.start);
        dlg.cbxEnd->setCurrentIndex(c.end);
        EXPECT_EQ(dlg.spnStartNum->isVisible(), c.startShown);
        EXPECT_EQ(dlg.spnEndNum->isVisible(), c.endShown);
        EXPECT_EQ(dlg.lblEndNum->text(), "Stop before line");
    }
    TfrmEveryNth dlg;
    EXPECT_EQ(dlg.lblOrdinal->text(), "th entry.");
    dlg.spnInterval->setValue(22);
    EXPECT_EQ(dlg.lblOrdinal->text(), TNthOutput::getOrdinalIndicator(22));
    dlg.chkInsertEvery->setChecked(false);
    EXPECT_FALSE(dlg.spnInterval->isEnabled());
    EXPECT_FALSE(dlg.cbxEnd->isEnabled());
}

TEST(XLSEveryNthDialog, BlankEntryPutsTheTextAsideAndOkStoresItEmpty)
{
    TNthOutput n;
    n.SetText(QStringLiteral("typed"));
    // The steps are registered before EditEveryNth is called, because that call returns only after
    // the dialog closes and it is these steps that click the button.
    WhenModal<TfrmEveryNth>([](TfrmEveryNth& d) {
        d.chkBlank->setChecked(true);
        EXPECT_TRUE(d.edtText->text().isEmpty());
        EXPECT_FALSE(d.edtText->isEnabled());
        // Unticking must bring the typed text back, so ticking may only set it aside. The box is
        // ticked again so that OK is pressed while the edit is blank, and the item, which began as
        // "typed", must end up empty.
        d.chkBlank->setChecked(false);
        EXPECT_EQ(d.edtText->text(), "typed");
        d.chkBlank->setChecked(true);
        d.btnOK->click();
    });
    EXPECT_TRUE(EditEveryNth(nullptr, &n, plat::RGB(0, 0, 128)));
    EXPECT_TRUE(n.Text().isEmpty());

    n.SetText(QStringLiteral("kept"));
    WhenModal<TfrmEveryNth>([](TfrmEveryNth& d) {
        d.edtText->setText(QStringLiteral("changed"));
        d.btnCancel->click();
    });
    // The edit held "changed" when Cancel was clicked, so the item may be written only on OK.
    EXPECT_FALSE(EditEveryNth(nullptr, &n, plat::RGB(0, 0, 128)));
    EXPECT_EQ(n.Text(), "kept");
}

// One dialog and one list carry their state through all the steps, so the order counts: the moves
// need the two added items, and the toggle and delete act on the row the moves left current.
TEST(XLSIntervalTextDialog, AddEditToggleDeleteAndMove)
{
    TIntervalTextList list;
    int changes = 0;
    TfrmXLSIntervalText dlg(nullptr, [&] { ++changes; });
    dlg.SetTransformList(&list);
    // The dialog is never shown here, so isVisible() would be false whatever the panel's state.
    // isVisibleTo(&dlg) asks whether the panel would appear if the dialog did.
    EXPECT_TRUE(dlg.pnlOptions->isVisibleTo(&dlg));
    EXPECT_FALSE(dlg.pnlHelp->isHidden());
    for (plat::Button* b : {dlg.btnEdit, dlg.btnDisable, dlg.btnDelete, dlg.btnDeleteAll, dlg.btnMoveUp, dlg.btnMoveDown})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();

    // Add then Cancel: nothing added, no change reported.
    WhenModal<TfrmEveryNth>([](TfrmEveryNth& d) { d.btnCancel->click(); });
    dlg.Add();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(changes, 0);
    for (const char* t : {"one", "two"}) {
        // Each Add opens its own dialog, so new steps are registered on each pass before the call.
        WhenModal<TfrmEveryNth>([t](TfrmEveryNth& d) {
            d.edtText->setText(QString::fromUtf8(t));
            d.spnInterval->setValue(3);
            d.btnOK->click();
        });
        dlg.Add();
    }
    ASSERT_EQ(list.Count(), 2);
    // One report per accepted Add; the cancelled one before the loop must not have counted.
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(dlg.pnlHelp->isHidden());
    EXPECT_EQ(list.NthOutput(1)->Text(), "two");

    // Moves: up on the first row and down on the last do nothing.
    dlg.lstItems->setCurrentRow(0);
    dlg.MoveUp();
    EXPECT_EQ(list.NthOutput(0)->Text(), "one");
    // From "one", "two" with row 0 current, this gives "two", "one" and the selection follows the
    // item to row 1. The next MoveDown starts on the last row and leaves "one" at index 1.
    dlg.MoveDown();
    EXPECT_EQ(list.NthOutput(0)->Text(), "two");
    EXPECT_EQ(dlg.lstItems->currentRow(), 1);
    dlg.MoveDown();
    EXPECT_EQ(list.NthOutput(1)->Text(), "one");

    // Disabling flips the caption; deleting a disabled item asks without its mark.
    dlg.ToggleEnabled();
    EXPECT_FALSE(list.NthOutput(1)->Enabled());
    EXPECT_EQ(dlg.btnDisable->text(), "Enable");
    EXPECT_TRUE(dlg.lstItems->item(1)->text().contains("(Disabled)"));
    // The first Delete is answered No and must keep the item; the answer is then switched to Yes.
    // The recorded default button is Yes for a single delete, while the test for deleting all
    // expects No.
    DialogAnswers answers(kNo);
    dlg.Delete();
    ASSERT_EQ(answers.prompts.size(), 1);
    const QString summary = dlg.lstItems->item(1)->text();
    // The row text is cut where " (Disabled)" begins, so the expected question names the item as
    // it would read when enabled. The check above has already made sure the mark is present.
    EXPECT_EQ(answers.prompts[0], QStringLiteral("Delete %1? ").arg(summary.left(summary.indexOf(" (Disabled)"))));
    EXPECT_FALSE(answers.prompts[0].contains("Disabled"));
    EXPECT_EQ(answers.defaults[0], kYes);
    EXPECT_EQ(list.Count(), 2) << "No keeps it";
    answers.answers = {kYes};
    dlg.Delete();
    EXPECT_EQ(list.Count(), 1);

    // Collision policy goes to the list.
    dlg.cbxCollision->setCurrentIndex(2);
    // setCurrentIndex() does not emit activated(), which Qt sends only for a user's choice, so the
    // signal is emitted by hand to reach the dialog's handler.
    emit dlg.cbxCollision->activated(2);
    EXPECT_EQ(list.CollisionPolicy(), ocpAllIntervalsAsMultipleEntries);
    EXPECT_EQ(IntervalTextHint(0), "Manage interval texts");
    EXPECT_EQ(IntervalTextHint(3), "Manage interval texts (3 items)");
}

TEST(XLSIntervalTextDialog, DeleteAllKeepsOtherItemsAndHidesOptionsForOtherLists)
{
    // This list type also holds transforms that are not interval texts. The positional one sits
    // between two interval texts, so row 1 of the dialog stands for list index 2 and the two
    // numberings must not be mixed up.
    TOutputTransformList list;
    auto* move = new TPositionalTransform;
    move->SetStartPos(1);
    move->SetLen(2);
    list.Add(nth(QStringLiteral("a"), 2));
    list.Add(move);
    list.Add(nth(QStringLiteral("b"), 4));
    TfrmXLSIntervalText dlg(nullptr, {});
    dlg.SetTransformList(&list);
    EXPECT_FALSE(dlg.pnlOptions->isVisibleTo(&dlg));
    EXPECT_EQ(dlg.lstItems->count(), 2) << "only interval texts have rows";
    DialogAnswers answers(kNo);
    dlg.DeleteAll();
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(answers.defaults.value(0), kNo);
    answers.answers = {kYes};
    dlg.DeleteAll();
    // Only the two interval texts go, so 3 items become 1, and the pointer check proves the
    // survivor is the very same object. The help panel returns although the list is not empty,
    // because no interval text is left to show.
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.items(0), move);
    EXPECT_FALSE(dlg.pnlHelp->isHidden());
}

TEST(XLSSelectOutputDialog, StatusFollowsTheChoice)
{
    auto a = lineWith(3), b = lineWith(0), c = lineWith(2);
    // The dialog gets plain pointers into a, b and c, which hold 3, 0 and 2 items, so these lines
    // have to outlive each dialog. An index of -1 in the cases means nothing is chosen on that
    // side.
    const std::vector<TStringObjectList*> lines{a->Output(), b->Output(), c->Output()};
    struct Case { int from, to; const char* message; bool enabled; };
    const Case cases[] = {
        {0, -1, "Please select a destination Line", false},
        {-1, 2, "Please select a source Line", false},
        {0, 0, "Please select different Lines for source and destination", false},
        {1, 0, "Source Line is empty", false},
        {0, 2, "Select a source & destination and press Move or Copy", true},
    };
    for (const Case& k : cases) {
        TfrmXLSSelectOutput dlg(nullptr, lines);
        // The callback is set before the indexes because the commands depend on it as well as on
        // the choice.
        dlg.OnMoveCopy = [](QObject*, int, const std::vector<int>&, TStreamOperation) { return true; };
        dlg.SetFromIndex(k.from);
        dlg.SetToIndex(k.to);
        EXPECT_EQ(dlg.Message(), k.message) << k.from << "->" << k.to;
        EXPECT_EQ(dlg.btnCopy->isEnabled(), k.enabled);
        EXPECT_EQ(dlg.btnMove->isEnabled(), k.enabled);
        EXPECT_EQ(dlg.WarningShown(), !k.enabled);
    }
    TfrmXLSSelectOutput plain(nullptr, lines);
    plain.SetCurrentIndex(-1);
    EXPECT_EQ(plain.FromIndex(), -1);
    // This is the same 0 to 2 pair that enabled both buttons above, so the missing callback is the
    // only reason they stay off.
    plain.SetFromIndex(0);
    plain.SetToIndex(2);
    EXPECT_FALSE(plain.btnCopy->isEnabled()) << "no callback, no commands";
    EXPECT_EQ(plain.lstFrom->item(0)->text(), QString()) << "rows are painted, not stored";
}

TEST(XLSSelectOutputDialog, OverwriteIsAskedOnceAndMoveEmptiesTheSource)
{
    auto a = lineWith(3), b = lineWith(2);
    const std::vector<TStringObjectList*> lines{a->Output(), b->Output()};
    std::vector<std::tuple<int, int, TStreamOperation>> calls;
    TfrmXLSSelectOutput dlg(nullptr, lines);
    // Moving the data is the callback's job, not the dialog's: here it records the call and, for a
    // move, empties the source itself.
    dlg.OnMoveCopy = [&](QObject*, int from, const std::vector<int>& to, TStreamOperation op) {
        calls.emplace_back(from, to.at(0), op);
        if (op == soMove)
            a->Output()->Clear();
        return true;
    };
    dlg.SetCurrentIndex(0);
    dlg.SetToIndex(1);
    DialogAnswers answers(kNo);
    // The target holds 2 items, so the question comes before the callback. After No, no call may
    // have been recorded.
    dlg.btnCopy->click();
    ASSERT_EQ(answers.prompts.size(), 1);
    EXPECT_EQ(answers.prompts[0], shown("The target line already has 2 items. Overwrite this data?"));
    EXPECT_EQ(answers.headers[0], "Copy or Move between lines");
    EXPECT_TRUE(calls.empty()) << "No changes nothing";
    answers.answers = {kYes};
    dlg.btnMove->click();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], std::make_tuple(0, 1, soMove));
    EXPECT_EQ(dlg.Message(), "Source Line is empty");
    EXPECT_FALSE(dlg.btnMove->isEnabled());
    // An invalid choice reaching the command is an error, not a call.
    EXPECT_THROW(dlg.MoveCopy(soCopy), plat::Exception);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(StreamOperationPastText(soMove), "Moved");
}

TEST(XLSSeparatorsDialog, EditsACopyAndRefusesAnEmptyMemo)
{
    TCellSeparators sep;
    sep.Add(QStringLiteral("-"));
    sep.SetDecoratorType(ltSuffix);
    {
        // The inner scope destroys the dialog before the separators are checked, so a write on
        // closing would be caught as well as one made while typing.
        TfrmXLSSeparators dlg(nullptr, &sep, ltSuffix);
        EXPECT_EQ(dlg.lblInfo->text(), "Suffixes");
        EXPECT_EQ(dlg.memSeparators->toPlainText(), "-");
        dlg.memSeparators->setPlainText(QStringLiteral("changed"));
        dlg.SetModalResult(plat::mrCancel);
    }
    EXPECT_EQ(sep.Texts(), QStringList{"-"}) << "Cancel leaves the decorator";

    // With no separators passed in, the dialog supplies its own object, and the third argument
    // decides both the label and the type read back at the end.
    TfrmXLSSeparators dlg(nullptr, nullptr, ltPrefix);
    EXPECT_EQ(dlg.lblInfo->text(), "Prefixes");
    for (const char* empty : {"", "\n", "\n\n"}) {
        dlg.memSeparators->setPlainText(QString::fromUtf8(empty));
        dlg.SetModalResult(plat::mrOk);
        // Lines that are all empty count as no separators. The request for mrOk is refused, the
        // result stays mrNone and the error label gets a height.
        EXPECT_EQ(dlg.GetModalResult(), plat::mrNone) << "stays open for " << empty;
        EXPECT_GT(dlg.lblError->height(), 0);
    }
    dlg.memSeparators->setPlainText(QStringLiteral(", \n; \n"));
    dlg.chkCogged->setChecked(true);
    dlg.SetModalResult(plat::mrOk);
    EXPECT_EQ(dlg.GetModalResult(), plat::mrOk);
    // The memo ", \n; \n" splits at the line breaks into ", ", "; " and an empty tail. The tail is
    // dropped, but the trailing space inside each separator is kept.
    EXPECT_EQ(dlg.Separators()->Texts(), (QStringList{", ", "; "}));
    EXPECT_TRUE(dlg.Separators()->Cogged());
    EXPECT_EQ(dlg.Separators()->DecoratorType(), ltPrefix);
}

TEST(XLSManageFrontBackDialog, CommandsFollowTheListAndEditInPlace)
{
    TCellDecoratorList list;
    // The list's type sets the header, the label of the separators dialog and the type given to a
    // new entry.
    list.SetListType(ltSuffix);
    list.SetEnabled(true);
    TfrmXLSManageFrontBack dlg(nullptr, &list);
    EXPECT_EQ(dlg.lblHeader->text(), "Manage Suffix Entries");
    EXPECT_FALSE(dlg.btnDeleteAll->isEnabled());
    EXPECT_FALSE(dlg.pnlHelp->isHidden());
    WhenModal<TfrmXLSSeparators>([](TfrmXLSSeparators& d) {
        EXPECT_EQ(d.lblInfo->text(), "Suffixes");
        d.memSeparators->setPlainText(QStringLiteral("/"));
        d.btnOK->click();
    });
    dlg.AddSeparator();
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.items(0)->DecoratorType(), ltSuffix);

    // Sequences go through the editing library's dialog; step 0 shows as 1.
    int shownStep = -1;
    // The hook stands in for the sequence dialog: it notes the step it is offered, fills in 1 to 9
    // and returns true to accept.
    SequenceDialogHook() = [&](const TSequenceDialogRequest& r, TSeqData& d) {
        EXPECT_FALSE(r.ShowAddToStream);
        shownStep = d.FStep;
        d.FStart = QStringLiteral("1");
        d.FEnd = QStringLiteral("9");
        return true;
    };
    dlg.AddSequence();
    ASSERT_EQ(list.Count(), 2);
    // The step is set to 0 directly in the stored item, so Edit has to turn it into 1 before the
    // hook sees it. Index 1 is the sequence just added, which makes the cast valid.
    static_cast<TCellSequence*>(list.items(1))->SeqData().FStep = 0;
    dlg.lstItems->setCurrentRow(1);
    dlg.Edit();
    EXPECT_EQ(shownStep, 1);
    // The hook holds a reference to the local shownStep, so it is cleared before that variable
    // goes out of scope.
    SequenceDialogHook() = {};

    // A disabled list keeps editing, deleting and moving.
    dlg.chkEnabled->setChecked(false);
    EXPECT_FALSE(list.Enabled());
    dlg.UpdateCommands();
    EXPECT_FALSE(dlg.btnSequence->isEnabled());
    EXPECT_FALSE(dlg.btnSeparator->isEnabled());
    // Row 1 is the last of two, yet Move Down stays enabled here, so the button's state does not
    // tell whether a move is possible.
    for (plat::Button* b : {dlg.btnEdit, dlg.btnDelete, dlg.btnMoveUp, dlg.btnMoveDown})
        EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
    dlg.MoveUp();
    EXPECT_TRUE(dynamic_cast<TCellSequence*>(list.items(0)));
    EXPECT_EQ(dlg.lstItems->currentRow(), 0);

    DialogAnswers answers(kNo);
    dlg.DeleteAll();
    EXPECT_EQ(list.Count(), 2);
    // value() returns an empty string for a missing prompt, so an unasked question fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(answers.prompts.value(0), "Delete ALL items ?  This is not undoable.");
    dlg.Delete();
    EXPECT_EQ(answers.prompts.value(1), QStringLiteral("Delete item %1 ?").arg(list.items(0)->Summary()));
    answers.answers = {kYes};
    dlg.Delete();
    EXPECT_EQ(list.Count(), 1);
}

TEST(XLSClearOptionsDialog, CountsTicksAndValidation)
{
    auto a = lineWith(3), b = lineWith(2);
    a->Decorators()->Prefixes()->Add(new TCellSeparators);
    b->Decorators()->Prefixes()->Add(new TCellSeparators);
    // Only the second line gets an interval text, while both get a prefix, so the counts on the
    // boxes show which lines were added up.
    b->Selected()->Intervals()->Add(nth(QStringLiteral("x"), 2));
    TTabDelimWorksheet ws(QString(), 0, 0, {}, {}, false);
    TfrmXLSClearOptions dlg(nullptr, TXLSImportOptions{xoAllowImport});
    dlg.show();
    EXPECT_FALSE(dlg.chkEdited->isVisible());
    dlg.SetStreamNames({{QStringLiteral("Line 1"), a.get()}, {QStringLiteral("Line 2"), b.get()}}, 0);
    // The 0 above ticks just the first line. With -1 the single sheet still counts as chosen:
    // Clear becomes available further down although the test never ticks a sheet.
    dlg.SetWorksheetNames({{QStringLiteral("Sheet (x.txt)"), &ws}}, -1);
    EXPECT_EQ(dlg.lstStreams->item(0)->text(), "Line 1 (3 items)");
    EXPECT_EQ(dlg.WorksheetSelectionCount(0), 3);
    EXPECT_EQ(dlg.chkIntervals->text(), "Remove Interval Texts (0 items)");
    EXPECT_FALSE(dlg.chkIntervals->isEnabled());
    EXPECT_FALSE(dlg.chkIntervals->isChecked());
    EXPECT_TRUE(dlg.chkPrefixes->isChecked());
    // Unticked by hand so that the next change of lines has something to reset.
    dlg.chkPrefixes->setChecked(false);
    dlg.lstStreams->item(1)->setCheckState(Qt::Checked);
    EXPECT_TRUE(dlg.chkPrefixes->isChecked()) << "a change of lines resets the boxes";
    EXPECT_EQ(dlg.chkPrefixes->text(), "Remove Prefixes (2 items)");
    EXPECT_EQ(dlg.chkIntervals->text(), "Remove Interval Texts (1 items)");
    // The counts are summed per line, 3 + 2 = 5, although both lines contain A1 and A2; shared
    // cells are not merged.
    EXPECT_EQ(dlg.WorksheetSelectionCount(0), 5);

    for (int i = 0; i < 2; ++i)
        dlg.lstStreams->item(i)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(dlg.btnClear->isEnabled());
    EXPECT_TRUE(dlg.lblWarning->isVisible());
    EXPECT_EQ(dlg.lblWarning->text(), "Please select at least one worksheet & one line ");
    dlg.lstStreams->item(1)->setCheckState(Qt::Checked);
    EXPECT_TRUE(dlg.btnClear->isEnabled());

    // The hidden edited-cells box gives back what was written.
    dlg.SetCellTypes(TClearCellTypes{ctQuantity, ctEdited});
    EXPECT_EQ(dlg.CellTypes(), (TClearCellTypes{ctQuantity, ctEdited}));
    // Only the second line was ticked and ctSelected was left out, so the command itself must
    // choose both lines, tick the rest and close with mrOk. Transformations and suffixes come back
    // too, although the test added none.
    dlg.ClearAndResetAll();
    EXPECT_EQ(dlg.GetModalResult(), plat::mrOk);
    EXPECT_EQ(dlg.CellTypes(), (TClearCellTypes{ctSelected, ctQuantity, ctEdited}));
    EXPECT_EQ(dlg.MiscOptions(), (TClearMiscOptions{cmIntervals, cmTransformations, cmPrefixes, cmSuffixes}));
    EXPECT_EQ(dlg.SelectedStreamCount(), 2);
    EXPECT_EQ(dlg.SelectedWorksheetCount(), 1);
}
