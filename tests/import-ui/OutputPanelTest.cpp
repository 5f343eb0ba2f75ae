// The output side of the spreadsheet import window: line tabs, the virtual
// output list with its limits and badges, prefixes and suffixes, the output
// commands and their dialogs, driven as a user drives them on an openpyxl
// workbook; what "Import" hands back is checked against lines rebuilt
// headless from the window's macro JSON.
#include "import/ui/frmEveryNth.h"
#include "import/ui/frmXLSClearOptions.h"
#include "import/ui/frmXLSImport2.h"
#include "import/ui/frmXLSIntervalText.h"
#include "import/ui/frmXLSManageFrontBack.h"
#include "import/ui/frmXLSSelectOutput.h"
#include "import/ui/frmXLSSeparators.h"
#include "import/ui/frmXLSSortOrder.h"
#include "import/ui/frmXLSTransform.h"
#include "import/ui/frmXLSTransformExclusions.h"
#include "tests/import/ImportTestSupport.h"
#include "tests/import-ui/ImportWindowSupport.h"
#include "tests/import/WorkbookTestSupport.h"

#include "foundation/classGraphicUtils.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCommandLinkButton>
#include <QDir>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace xlstest;

namespace {

// Default options for open(), which applies them unless a test passes its own set.
const TXLSImportOptions kOptions{xoAllowEdit, xoAllowImport, xoAllowChangeOutputs, xoUseBuildColours};

// The sequence dialog of the job editing windows, as a stand-in that sets a
// number sequence.
void useSequenceStandIn(const QString& first, const QString& last)
{
    // The lambda copies both strings, so it can run long after this function has returned.
    // Returning true reports the dialog as accepted. The hook is global and stays installed until
    // SetUp or TearDown empties it.
    SequenceDialogHook() = [first, last](const TSequenceDialogRequest&, TSeqData& d) {
        d.Seed(first, last);
        return true;
    };
}

} // namespace

// Shares one generated workbook between the tests, while each test opens its own window. Tests
// declare their DialogAnswers before the window, so the window is destroyed first and its closing
// still finds the answers in place.
class XLSOutputPanel : public ::testing::Test {
protected:
    // Runs once before the first test and has the Python script write the workbook to s_book.
    // Waiting and exit code are checked separately: the wait fails on a start error or after 60
    // seconds, while a script that ran but failed shows up only in its exit code.
    static void SetUpTestSuite()
    {
        s_book = wbtest::tempPath(QStringLiteral("output.xlsx"));
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral(QV_SOURCE_DIR "/tests/import/write_import_book.py"), s_book});
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0);
    }
    void SetUp() override
    {
        XLSImportHooks() = TXLSImportHooks();
        SequenceDialogHook() = {};
        TGraphicUtils::SetColourCoding(TGraphicUtils::DefaultColourCoding(), 1.0);
    }
    void TearDown() override { SequenceDialogHook() = {}; }

    // The window on the label's lines; the first selection's sort question
    // is answered with "Selection Order".
    std::unique_ptr<TfrmXLSImp> open(int lines, TXLSImportOptions options = kOptions)
    {
        // The line ids are simply 0 to lines - 1, so open(3) passes 0, 1 and 2.
        std::vector<int> ids;
        for (int i = 0; i < lines; ++i)
            ids.push_back(i);
        auto w = std::make_unique<TfrmXLSImp>(nullptr, ids, 0, s_book, options, std::vector<TColor>{}, 7, 2,
                                              QStringLiteral("Line"));
        w->resize(1300, 700);
        // The window must really be shown, because several tests check isVisible(), which is false
        // for every child of a hidden window.
        w->show();
        return w;
    }
    // Arms the reply before the dialog exists. It has to be called ahead of the first cell
    // selection, since the modal dialog blocks inside that click and nothing after the click could
    // answer it.
    void answerSortOrder()
    {
        WhenModal<TfrmXLSSortOrder>([](TfrmXLSSortOrder& d) { d.OrderButtons[2]->click(); });
    }
    static QString s_book;
};

// The static member needs this one definition outside the class; SetUpTestSuite gives it its
// value.
QString XLSOutputPanel::s_book;

TEST_F(XLSOutputPanel, LinesAreAddedRemovedAndRenamed)
{
    DialogAnswers answers(kYes);
    auto w = open(1);
    EXPECT_EQ(w->tabLines->count(), 0) << "a single line shows no tabs";
    EXPECT_EQ(w->Streams()[0]->Color(), plat::RGB(112, 128, 144));
    // Drops prompts recorded so far, so the count of one below belongs to the refused removal
    // alone.
    answers.clear();
    w->RemoveOutputStream();
    EXPECT_EQ(answers.prompts.size(), 1) << "the last line stays";
    EXPECT_EQ(w->Streams().size(), 1u);

    w->AddOutputStream();
    ASSERT_EQ(w->tabLines->count(), 2);
    // With a second line the first one gives up its single-line grey and takes the palette colour
    // of its index, like the new line.
    EXPECT_EQ(w->Streams()[0]->Color(), TGraphicUtils::getLineColour(0));
    EXPECT_EQ(w->Streams()[1]->Color(), TGraphicUtils::getLineColour(1));
    EXPECT_EQ(w->tabLines->tabText(1), "Row 2");
    EXPECT_EQ(w->SelectedStream(), w->Streams()[1].get());
    EXPECT_TRUE(w->actCopyMove->isVisible());
    w->AddOutputStream();

    // Removing a line with entries asks; the first of three leaves the new first current.
    answerSortOrder();
    // Adding a line makes it current, so the test has to go back to the first tab before it
    // selects a cell there.
    w->tabLines->setCurrentIndex(0);
    // The helper takes the column before the row, so (1, 3) is cell A3.
    click(*w->grdWorksheet, 1, 3);
    ASSERT_EQ(w->OutputListCount(), 1);
    answers.clear();
    // Queues a single No. The first removal uses it up and leaves three lines; the repeated call
    // falls back to the Yes given to the constructor and deletes the line.
    answers.answers = {kNo};
    w->RemoveOutputStream();
    EXPECT_EQ(answers.prompts.value(0), shown("Line 1 contains 1 label items? Are you sure you want to delete? "));
    EXPECT_EQ(w->Streams().size(), 3u);
    w->RemoveOutputStream();
    ASSERT_EQ(w->Streams().size(), 2u);
    // The index stays 0, but it now means the former second line. Its tab still reads "Row 2", so
    // the name goes with the stream and not with the position.
    EXPECT_EQ(w->tabLines->currentIndex(), 0);
    EXPECT_EQ(w->tabLines->tabText(0), "Row 2");
    EXPECT_EQ(w->SelectedStream(), w->Streams()[0].get());

    // Armed before the rename because the input dialog blocks inside that call. It must open with
    // the current name filled in.
    WhenModal<QInputDialog>([](QInputDialog& d) {
        EXPECT_EQ(d.textValue(), "Row 2");
        d.setTextValue(QStringLiteral("Cable A"));
        d.accept();
    });
    w->RenameOutputStream();
    EXPECT_EQ(w->Streams()[0]->StreamName(), "Cable A");
    EXPECT_EQ(w->tabLines->tabText(0), "Cable A");

    // Goes from two lines to one. The answers are cleared afterwards, so the message checked next
    // comes from the refused attempt on the last line.
    w->RemoveOutputStream();
    answers.clear();
    w->RemoveOutputStream();
    EXPECT_EQ(answers.prompts.value(0),
              shown("Cannot delete this output stream.  You must have at least one output stream. "));
    EXPECT_EQ(w->Streams().size(), 1u);
}

TEST_F(XLSOutputPanel, LimitsOfTheOutputList)
{
    DialogAnswers answers(kYes);
    answerSortOrder();
    auto w = open(1);
    click(*w->grdWorksheet, 1, 3);
    struct Case { int entries; bool warning; bool import; };
    // The values sit on both sides of two limits: the warning starts at 10001 entries, and Import
    // is switched off at 50000. At 49999 the warning shows but importing is still possible.
    const Case cases[] = {{10000, false, true}, {10001, true, true}, {49999, true, true}, {50000, true, false}};
    for (const Case& c : cases) {
        // One selected cell without a repeats cell is output as often as the default quantity
        // says, so the quantity directly sets the number of entries.
        w->SelectedStream()->Quantity()->SetDefaultQuantity(c.entries);
        w->RebuildOutput();
        EXPECT_EQ(w->OutputListCount(), c.entries);
        // isVisibleTo asks whether the image would show if the window did, so the result depends
        // on the image's own state and not on the window being on screen.
        EXPECT_EQ(w->imgOutputWarning->isVisibleTo(w.get()), c.warning) << c.entries;
        EXPECT_EQ(w->btnImport->isEnabled(), c.import) << c.entries;
        EXPECT_EQ(w->lblLabels->text(), QStringLiteral("Labels: %1").arg(c.entries));
        // The count and the time reach the footer's message.
        EXPECT_TRUE(w->lblMessage->text().startsWith(QStringLiteral("%1 labels in ").arg(c.entries)))
            << w->lblMessage->text().toStdString();
        EXPECT_TRUE(w->lblMessage->text().endsWith(QStringLiteral("ms")));
    }
    EXPECT_EQ(w->actSorting->toolTip(), QStringLiteral("Change Sort Order|Select the sort order of the label data output|29"));
    EXPECT_EQ(w->actOptions->toolTip(), QStringLiteral("Spreadsheet Importer Options|Allows modification of various "
                                                       "options relating to this spreadsheet import session|11"));
    // The list asks only for the rows it shows.
    EXPECT_EQ(w->OutputListText(49999), "A3");
}

TEST_F(XLSOutputPanel, BadgesAndEntryClicks)
{
    DialogAnswers answers(kYes);
    answerSortOrder();
    auto w = open(2);
    TXLSImportGrid& g = *w->grdWorksheet;
    click(g, 1, 3);
    // In quantity mode a click marks a repeats cell instead of a label cell. B4 holds the repeats
    // for row 4; the mode is then set back so that A4 is selected as a label.
    w->SetSelectMode(csmQuantity);
    click(g, 2, 4);
    w->SetSelectMode(csmSelect);
    click(g, 1, 4);
    TOutputStream& s = *w->SelectedStream();
    s.Quantity()->SetDefaultQuantity(7);
    // Options() is copied into a local set, so a change takes effect only once it is handed back
    // through SetOptions.
    TXLSOptions o = s.Selected()->Options();
    o += ooShowQuantity;
    s.Selected()->SetOptions(o);
    w->RebuildOutput();
    // A3 has no repeats cell and uses the default of 7, while A4 takes 4 from B4, which makes 11
    // entries. Index 8 is therefore the second A4.
    ASSERT_EQ(texts(s.Output()), (QStringList{"A3", "A3", "A3", "A3", "A3", "A3", "A3", "A4", "A4", "A4", "A4"}));
    EXPECT_EQ(OutputBadgeText(s, 0), "7") << "no repeats cell on row 3: the default quantity";
    EXPECT_EQ(OutputBadgeText(s, 8), "4");
    o -= ooShowQuantity;
    s.Selected()->SetOptions(o);
    // Without ooShowQuantity the badge is the entry's position counted from one, so index 8 shows
    // 9.
    EXPECT_EQ(OutputBadgeText(s, 8), "9");

    // An entry from the other sheet shows that sheet and outlines its cells.
    w->tabSheets->setCurrentIndex(1);
    click(g, 1, 1);
    // Going back to the first sheet makes the next check meaningful: the click on the entry has to
    // bring up the second sheet by itself.
    w->tabSheets->setCurrentIndex(0);
    const int last = w->OutputListCount() - 1;
    ASSERT_EQ(w->OutputListText(last), "old");
    w->ClickOutputEntry(last);
    EXPECT_EQ(w->tabSheets->currentIndex(), 1);
    ASSERT_NE(w->SelectedOutputCellList(), nullptr);
    // The list stores its items under a more general type. The cast holds here because this entry
    // came from a clicked worksheet cell.
    EXPECT_EQ(static_cast<TWorksheetCell*>(w->SelectedOutputCellList()->Items.front())->Value(), "old");
    EXPECT_EQ(g.CurrentRow(), 1);
}

TEST_F(XLSOutputPanel, PrefixesSuffixesAndSwap)
{
    DialogAnswers answers(kYes);
    answerSortOrder();
    auto w = open(1);
    click(*w->grdWorksheet, 1, 3);
    click(*w->grdWorksheet, 1, 4);
    // Ticking the box comes first because the button that opens the prefix dialog has to be
    // enabled before it can be clicked.
    w->chkPrefix->click();
    ASSERT_TRUE(w->btnPrefix->isEnabled());
    useSequenceStandIn(QStringLiteral("1"), QStringLiteral("9"));
    WhenModal<TfrmXLSManageFrontBack>([](TfrmXLSManageFrontBack& d) {
        d.AddSequence();
        // This inner reply is armed while the outer dialog is already running, just before
        // AddSeparator opens the nested dialog that it answers.
        WhenModal<TfrmXLSSeparators>([](TfrmXLSSeparators& s) {
            s.memSeparators->setPlainText(QStringLiteral("-"));
            s.btnOK->click();
        });
        d.AddSeparator();
        d.btnClose->click();
    });
    w->btnPrefix->click();
    // Prefixes are joined in list order, the sequence and then the separator, and the sequence
    // moves on by one per entry: 1 and "-" before A3, 2 and "-" before A4.
    EXPECT_EQ(texts(w->SelectedStream()->Output()), (QStringList{"1-A3", "2-A4"}));
    EXPECT_EQ(w->lstPrefix->model()->rowCount(), 2);

    // The state mark of the first prefix turns only that one off.
    w->RebuildOutput();
    // Lets the list finish its pending layout, so that the row rectangle read next matches what is
    // on screen.
    QApplication::processEvents();
    const QRect r = w->lstPrefix->visualRect(w->lstPrefix->model()->index(0, 0));
    // The mark sits at the right end of the row, so the click lands four pixels inside that edge.
    // A second click at the same spot turns the sequence on again, which the later "1-A3"
    // confirms.
    QTest::mouseClick(w->lstPrefix->viewport(), Qt::LeftButton, {}, QPoint(r.right() - 4, r.center().y()));
    EXPECT_EQ(texts(w->SelectedStream()->Output()), (QStringList{"-A3", "-A4"}));
    QTest::mouseClick(w->lstPrefix->viewport(), Qt::LeftButton, {}, QPoint(r.right() - 4, r.center().y()));

    // Unticking hides the list and drops the prefixes without deleting them.
    w->chkPrefix->click();
    EXPECT_EQ(texts(w->SelectedStream()->Output()), (QStringList{"A3", "A4"}));
    EXPECT_EQ(w->lstPrefix->width(), 0);
    EXPECT_EQ(w->SelectedStream()->Decorators()->Prefixes()->Count(), 2);
    w->chkPrefix->click();
    EXPECT_EQ(texts(w->SelectedStream()->Output()), (QStringList{"1-A3", "2-A4"}));

    w->SwapDecorators();
    // The swap keeps the order within the list, so the sequence still comes before the separator,
    // now behind the cell text: A3, 1, "-" gives "A31-".
    EXPECT_EQ(texts(w->SelectedStream()->Output()), (QStringList{"A31-", "A42-"}));
    EXPECT_TRUE(w->chkSuffix->isChecked());
    EXPECT_FALSE(w->chkPrefix->isChecked());
    EXPECT_EQ(w->lstSuffix->model()->rowCount(), 2);
    EXPECT_EQ(w->lstPrefix->model()->rowCount(), 0);

    w->CopyOutputToClipboard();
    // Each entry ends with CR LF, the last one included.
    EXPECT_EQ(QApplication::clipboard()->text(), "A31-\r\nA42-\r\n");
}

TEST_F(XLSOutputPanel, CancelledTransformKeepsTheEarlierTransforms)
{
    DialogAnswers answers(kYes);
    auto w = open(1);
    answers.clear();
    // With nothing selected, Transform shows a message and opens no dialog, so no dialog reply is
    // armed for this call.
    w->Transform();
    EXPECT_EQ(answers.prompts.value(0),
              shown("There are no selected cells.\r\n\r\nPlease select some data to use transformations"));
    answerSortOrder();
    click(*w->grdWorksheet, 3, 3);
    TOutputTransformList* t = w->SelectedStream()->Selected()->Transforms();
    auto* first = new TPositionalTransform;
    first->SetStartPos(2);
    first->SetLen(1);
    first->SetOriginalText(QStringLiteral("C3"));
    t->Add(first);
    // Switched off before the snapshot is taken, so that cancelling has to restore the disabled
    // state as well as the contents.
    t->SetEnabled(false);
    const QString before = t->asJsonString();
    WhenModal<TfrmXLSTransform>([](TfrmXLSTransform& d) {
        EXPECT_FALSE(d.TransformsEnabled());
        // Changes contents and enabled state before cancelling, so a cancel that undid just one of
        // them would fail. The pointer t is used again afterwards, which means the list has to be
        // restored in place and not replaced by another object.
        d.Clear();
        d.InsertCharacter(QChar(u'#'));
        d.SetTransformsEnabled(true);
        d.btnCancel->click();
    });
    w->Transform();
    EXPECT_EQ(t->asJsonString(), before);
    EXPECT_FALSE(t->Enabled());
    EXPECT_TRUE(w->SelectedStream()->Selected()->Intervals()->Enabled());
}

TEST_F(XLSOutputPanel, ClearRepeatsOnlyKeepsTheSelectedCells)
{
    DialogAnswers answers(kYes);
    answerSortOrder();
    auto w = open(1);
    TXLSImportGrid& g = *w->grdWorksheet;
    click(g, 1, 3);
    w->SetSelectMode(csmQuantity);
    click(g, 2, 3);
    w->SetSelectMode(csmSelect);
    ASSERT_EQ(w->SelectedStream()->Quantity()->Count(), 1);
    WhenModal<TfrmXLSClearOptions>([](TfrmXLSClearOptions& d) {
        // Only the first 28 characters are compared, which ends just after "[o". The total of 2 is
        // the selected cell A3 plus the repeats cell B3.
        EXPECT_EQ(d.WorksheetCountText(0).left(28), "(2 total cell selections) [o");
        // With this box unticked the selected cells are kept, and clearing takes away the repeats
        // cell.
        d.chkSelected->setChecked(false);
        d.btnClear->click();
    });
    w->ClearSelections(false);
    EXPECT_EQ(w->SelectedStream()->Selected()->Count(), 1);
    EXPECT_EQ(w->SelectedStream()->Quantity()->Count(), 0);
    EXPECT_EQ(w->OutputListCount(), 1);
    EXPECT_EQ(g.Object(2, 3), w->CurrentWorksheet()->GetCell(2, 3)) << "the grid holds no freed repeats cell";
}

TEST_F(XLSOutputPanel, ARebuildRunsNoUserInput)
{
    DialogAnswers answers(kYes);
    answerSortOrder();
    auto w = open(1);
    click(*w->grdWorksheet, 1, 3);
    // A key press queued before the rebuild reaches its control only after it.
    struct Probe : QObject {
        TfrmXLSImp* w;
        int keys = 0, duringRebuild = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::KeyPress) {
                ++keys;
                duringRebuild += w->Rebuilding();
            }
            return false;
        }
    } probe;
    probe.w = w.get();
    w->lstOutput->installEventFilter(&probe);
    // postEvent only queues the key and takes ownership of the event. If RebuildOutput delivered
    // queued input, the probe would already have counted it before the check for zero.
    QCoreApplication::postEvent(w->lstOutput, new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier));
    w->RebuildOutput();
    EXPECT_EQ(probe.keys, 0);
    QApplication::processEvents();
    EXPECT_EQ(probe.keys, 1);
    EXPECT_EQ(probe.duringRebuild, 0);
}

TEST_F(XLSOutputPanel, EverythingCopiedToLineTwoImportsAsTheMacroRebuilds)
{
    DialogAnswers answers(kYes);
    answerSortOrder();
    auto w = open(2);
    TXLSImportGrid& g = *w->grdWorksheet;
    // Column C and D of rows 1..8: 16 entries "C1".."D8" in selection order.
    drag(g, {QPoint(3, 1), QPoint(3, 8)});
    drag(g, {QPoint(4, 1), QPoint(4, 8)});
    ASSERT_EQ(w->OutputListCount(), 16);

    // A prefix sequence and a suffix separator.
    useSequenceStandIn(QStringLiteral("1"), QStringLiteral("99"));
    w->chkPrefix->click();
    w->AddDecorator(false, true);
    w->chkSuffix->click();
    WhenModal<TfrmXLSSeparators>([](TfrmXLSSeparators& s) {
        s.memSeparators->setPlainText(QStringLiteral(";"));
        s.btnOK->click();
    });
    w->AddDecorator(true, false);
    EXPECT_EQ(w->OutputListText(0), "1C1;");

    // An interval text every 12th entry.
    WhenModal<TfrmXLSIntervalText>([](TfrmXLSIntervalText& d) {
        WhenModal<TfrmEveryNth>([](TfrmEveryNth& n) {
            n.edtText->setText(QStringLiteral("--"));
            n.spnInterval->setValue(12);
            n.btnOK->click();
        });
        d.Add();
        d.btnClose->click();
    });
    w->InsertText();
    EXPECT_EQ(w->actIntervalText->toolTip(), "Manage interval texts (1 items)");

    // A cross-ferrule made by marking blocks on the sample "C1" / "D8".
    WhenModal<TfrmXLSTransform>([](TfrmXLSTransform& d) {
        d.First();
        ASSERT_EQ(d.Current(), "C1");
        // Marks the character at position 2 of "C1", transfers it, adds a dash, then does the same
        // with position 1. The result is "1-C", built from three transforms: two blocks and one
        // inserted character.
        d.MarkPress(2, false);
        d.MarkRelease({});
        d.Transfer();
        d.InsertCharacter(QChar(u'-'));
        d.MarkPress(1, false);
        d.MarkRelease({});
        d.Transfer();
        d.rbCrossFerrule->click();
        saveShot(d, QStringLiteral("xls-transform-window.png"));
        d.btnOK->click();
    });
    w->Transform();
    const TOutputTransformList* t = w->SelectedStream()->Selected()->Transforms();
    ASSERT_EQ(t->Count(), 3);
    EXPECT_EQ(t->UserTransformType(), ttCrossFerrule);
    EXPECT_EQ(w->actShuffle->toolTip(), "Manage text transformations (3 items)");
    const QStringList line1 = texts(w->SelectedStream()->Output());
    // Each entry, then its cross-ferruled twin, behind the sequence and before the separator.
    EXPECT_EQ(line1.mid(0, 4), (QStringList{"1C1;", "21-C;", "3C2;", "42-C;"})) << line1.join(u',').toStdString();
    // The interval text takes the twelfth place itself, so it stands at index 11 after eleven
    // entries.
    EXPECT_EQ(line1.value(11), "--");
    EXPECT_TRUE(w->tabLines->isVisible());
    // A tab bar can count as visible and still be squeezed to almost nothing, so its height is
    // checked too.
    EXPECT_GT(w->tabLines->height(), 10) << w->tabLines->count();
    saveShot(*w, QStringLiteral("xls-import-output-side.png"));

    // Copy everything to line 2.
    WhenModal<TfrmXLSSelectOutput>([](TfrmXLSSelectOutput& d) {
        EXPECT_EQ(d.FromIndex(), 0);
        d.SetToIndex(1);
        // Copying leaves the dialog open, so it still has to be closed for CopyMoveLines to
        // return.
        d.btnCopy->click();
        saveShot(d, QStringLiteral("xls-select-output.png"));
        d.btnClose->click();
    });
    w->CopyMoveLines();
    EXPECT_EQ(w->SelectedStream(), w->Streams()[1].get());
    EXPECT_EQ(w->tabLines->currentIndex(), 1);

    // "Import": each line's texts equal a headless rebuild from the macro JSON.
    const QString json = w->asJson();
    // The workbook and the stream list are declared before the macro that holds pointers to them,
    // so they outlive it.
    TQzWorkbook book;
    TOutputStreamList streams;
    TWorksheetImportMacro macro(&book, &streams);
    ASSERT_TRUE(macro.FromJson(json, 2, true));
    ASSERT_EQ(streams.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        // No window drives these streams, so their output has to be built explicitly before it is
        // compared.
        streams[size_t(i)]->Update();
        EXPECT_EQ(texts(w->Output(i)), texts(streams[size_t(i)]->Output())) << "line " << i + 1;
        EXPECT_EQ(texts(w->Output(i)), line1);
    }
    // 16 cells with their twins make 32 entries. Interval texts at places 12 and 24 bring the
    // total to 34; the next would be at 36, past the end.
    EXPECT_EQ(line1.size(), 16 * 2 + 2) << "original and transformed, an interval text every 12th";
}

TEST_F(XLSOutputPanel, ScreenshotsOfTheOutputDialogs)
{
    DialogAnswers answers(kYes);
    answerSortOrder();
    auto w = open(3);
    drag(*w->grdWorksheet, {QPoint(1, 2), QPoint(1, 6)});
    TOutputStream& s = *w->SelectedStream();
    // Needed further down: the "every nth" dialog loads this item, and the clear dialog counts it
    // as "1 items".
    s.Selected()->Intervals()->Add(new TNthOutput);

    // The merge warning: merging by column allowed, a merge set, a column order.
    TXLSOptions o = s.Selected()->Options();
    o += ooAllowMergeByCol;
    s.Selected()->SetOptions(o);
    s.Selected()->SetSortOrder(clsoSheetColRow);
    w->ToggleMerge();
    EXPECT_TRUE(w->lblMergeWarning->isVisible());
    EXPECT_EQ(w->lblOutputHeader->text(), "Output sorted by Column, then Row (merged)");
    saveShot(*w, QStringLiteral("xls-import-merge-warning.png"));
    w->ToggleMerge();
    EXPECT_FALSE(w->lblMergeWarning->isVisible());

    // These dialogs are shown without a modal loop, so the test can set them up and capture them
    // directly. They live on the stack but have the window as parent; being declared later, they
    // are destroyed first, so the window never tries to delete them.
    TfrmXLSIntervalText iv(w.get(), {});
    iv.SetHeaderColor(s.Color());
    iv.SetTransformList(s.Selected()->Intervals());
    iv.show();
    saveShot(iv, QStringLiteral("xls-interval-text.png"));

    TfrmEveryNth nth(w.get());
    nth.SetHeaderColor(s.Color());
    nth.fromNthOutput(*s.Selected()->Intervals()->NthOutput(0));
    nth.show();
    saveShot(nth, QStringLiteral("xls-every-nth.png"));

    s.Decorators()->Prefixes()->SetEnabled(true);
    auto* sep = new TCellSeparators;
    sep->Add(QStringLiteral("-"));
    s.Decorators()->Prefixes()->Add(sep);
    TfrmXLSManageFrontBack fb(w.get(), s.Decorators()->Prefixes());
    fb.SetHeaderColor(s.Color());
    fb.show();
    saveShot(fb, QStringLiteral("xls-front-back.png"));

    TfrmXLSClearOptions clear(w.get(), TXLSImportOptions{xoAllowEdit});
    clear.SetHeaderColor(plat::RGB(255, 255, 255));
    std::vector<TfrmXLSClearOptions::TStreamName> lines;
    // Each name is paired with a plain pointer to a stream of the window, so the window has to
    // outlive the dialog.
    for (auto& l : w->Streams())
        lines.emplace_back(l->StreamName(), l.get());
    clear.SetStreamNames(lines, 0);
    clear.SetWorksheetNames({{QStringLiteral("First (output.xlsx)"), w->CurrentWorksheet()}}, 0);
    clear.show();
    EXPECT_EQ(clear.chkIntervals->text(), "Remove Interval Texts (1 items)");
    saveShot(clear, QStringLiteral("xls-clear-options.png"));

    TOutputTransformList list;
    const QStringList entries{"A2", "A3", "A4", "A5", "A6"};
    list.SetStartOutputIndex(1);
    list.SetEndOutputIndex(3);
    // Combines a range narrower than the five entries with an exclusion by text, so the picture
    // covers both ways of leaving entries out.
    list.AddExclusion(QStringLiteral("A3"));
    TfrmXLSTransformExclusions ex(w.get(), entries, &list, 0);
    ex.show();
    saveShot(ex, QStringLiteral("xls-transform-exclusions.png"));
}

TEST_F(XLSOutputPanel, MoveEmptiesTheSourceAndIntervalTextsOpenOnDoubleClick)
{
    DialogAnswers answers(kYes);
    answerSortOrder();
    auto w = open(2);
    drag(*w->grdWorksheet, {QPoint(1, 1), QPoint(1, 4)});
    auto* n = new TNthOutput;
    n->SetText(QStringLiteral("**"));
    n->SetInterval(2);
    w->SelectedStream()->Selected()->Intervals()->Add(n);
    // The interval was added straight to the list, so the output is rebuilt explicitly before it
    // is read.
    w->RebuildOutput();
    const QStringList before = texts(w->SelectedStream()->Output());
    // With an interval of 2 the text takes every second place, so it falls between the cells and
    // none follows A4.
    ASSERT_EQ(before, (QStringList{"A1", "**", "A2", "**", "A3", "**", "A4"}));

    // A double-click on an interval text edits it.
    WhenModal<TfrmEveryNth>([](TfrmEveryNth& d) {
        EXPECT_EQ(d.edtText->text(), "**");
        d.edtText->setText(QStringLiteral("##"));
        d.btnOK->click();
    });
    w->DoubleClickOutputEntry(1);
    EXPECT_EQ(w->OutputListText(1), "##");

    // Takes the source index, the target indexes and the operation. The target becomes the current
    // line, and the edited "##" must arrive with the cells.
    ASSERT_TRUE(w->MoveCopyStreams(0, {1}, soMove));
    EXPECT_EQ(w->SelectedStream(), w->Streams()[1].get());
    EXPECT_EQ(texts(w->Streams()[1]->Output()), (QStringList{"A1", "##", "A2", "##", "A3", "##", "A4"}));
    EXPECT_EQ(w->Streams()[0]->Output()->Count(), 0);
    EXPECT_EQ(w->Streams()[0]->Selected()->Intervals()->Count(), 0) << "moved settings leave the source";
    // Copying a line onto itself and cancelling both report false, so a caller can tell that
    // nothing was transferred.
    EXPECT_FALSE(w->MoveCopyStreams(0, {0}, soCopy));
    EXPECT_FALSE(w->MoveCopyStreams(0, {1}, soCancel));
}

TEST_F(XLSOutputPanel, ALineBeyondTheLabelShowsWhyItCannotBeActivated)
{
    DialogAnswers answers(kYes);
    auto w = open(2);
    w->AddOutputStream();
    w->Streams()[2]->SetVisible(false); // as a macro's third line on a label of two
    // The added line is already current, and a tab bar signals only a change of index. Going to
    // tab 0 and back makes the window look at the line again, now that it is hidden.
    w->tabLines->setCurrentIndex(0);
    w->tabLines->setCurrentIndex(2);
    EXPECT_EQ(w->OutputInfoText(), "Line 3 (from the opened file) \r\ncannot be activated\r\n\r\nThe current label "
                                   "configuration \r\nonly contains 2 lines.");
    // The output area, grid and sheet tabs give way to the two info panels, so nothing can be
    // selected for a line the label does not have.
    EXPECT_FALSE(w->pnlOutputArea->isVisible());
    EXPECT_FALSE(w->grdWorksheet->isVisible());
    EXPECT_FALSE(w->tabSheets->isVisible());
    EXPECT_TRUE(w->pnlOutputInfo->isVisible());
    EXPECT_TRUE(w->pnlGridInfo->isVisible());
    saveShot(*w, QStringLiteral("xls-import-inactive-line.png"));
    w->tabLines->setCurrentIndex(1);
    EXPECT_TRUE(w->pnlOutputArea->isVisible());
    EXPECT_TRUE(w->grdWorksheet->isVisible());
    EXPECT_FALSE(w->pnlOutputInfo->isVisible());
}
