// The spreadsheet import window driven as the data-entry window drives it:
// created for a label's lines on an openpyxl workbook, marked with the mouse,
// searched, pasted into, zoomed, saved as a macro and reopened, and read
// back after "Import".
#include "import/ui/frmXLSFindReplace.h"
#include "import/ui/frmXLSImport2.h"
#include "import/ui/frmXLSOptions.h"
#include "import/ui/frmXLSSortOrder.h"
#include "tests/import/ImportTestSupport.h"
#include "tests/import-ui/ImportWindowSupport.h"
#include "tests/import/WorkbookTestSupport.h"

#include "foundation/classGraphicUtils.h"

#include <QApplication>
#include <QClipboard>
#include <QCommandLinkButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace xlstest;

namespace {

// Plays a user's work in the import window with mouse, key and wheel events, then compares marks,
// prompts and output lists with expected values. The fixture writes one workbook per suite, and
// each test opens its own windows on it or on another file. DialogAnswers and SortOrderAnswers
// must exist before an action that opens a modal dialog, because that action does not return until
// the dialog is answered. File choosers and progress calls go through the global XLSImportHooks,
// which are reset around each test. Expected merges come from engineOutput, which fills a separate
// output stream without a window.
const TXLSImportOptions kDataEntryOptions{xoAllowEdit, xoAllowImport, xoAllowAppend, xoSupportLegacy};

// Answers every sort order dialog with one choice and counts them.
class SortOrderAnswers {
public:
    // Polls with a timer because the dialog runs its own event loop inside the mouse event that
    // opened it, and timers still fire there.
    explicit SortOrderAnswers(QString choice) : m_choice(std::move(choice))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // The cast gives null for no modal widget and for dialogs of another type, so those
            // are left to other helpers.
            auto* d = dynamic_cast<TfrmXLSSortOrder*>(QApplication::activeModalWidget());
            if (!d || !d->isVisible() || d == m_last)
                return;
            // Remembered before the click, so a dialog that is still visible at the next tick is
            // neither counted nor clicked twice.
            m_last = d;
            ++count;
            // The comparison adds 0 or 1, so this counts only the dialogs shown in super modal
            // mode.
            superModal += d->Mode() == sodmSuperModal;
            // The choice must equal a button's caption exactly. With no match nothing is clicked,
            // and the same dialog is not tried again. The dialog outlives the loop, as its own
            // event loop cannot end before this handler returns.
            for (QCommandLinkButton* b : d->OrderButtons)
                if (b->text() == m_choice)
                    b->click();
        });
        m_timer.start(5);
    }
    // Number of dialogs seen, whatever their mode; tests compare it to prove that the question
    // came once or not at all.
    int count = 0;
    int superModal = 0;

private:
    QString m_choice;
    QTimer m_timer;
    // Cleared when the dialog goes: the next one may live at the same
    // address (Execute keeps it on the stack), and must be answered too.
    QPointer<TfrmXLSSortOrder> m_last;
};

// What the engine's merge gives for cells taken from the sheet "First"
// (text "<letter><row>", column B the row number, E8 "old").
QString firstSheetText(int col, int row)
{
    // Column B holds plain numbers, so column 2, row 5 gives "5" and not "B5".
    if (col == 2)
        return QString::number(row);
    if (col == 5 && row == 8)
        return QStringLiteral("old");
    // Column 3, row 5 gives "C5".
    return TBaseCell::GetColumnCharacters(col) + QString::number(row);
}

// Computes the expected list for cells of the sheet "First" without a window. Cells are added in
// the order of the vector, so for clsoSequence the caller lists them in the order they were
// marked.
QStringList engineOutput(const std::vector<QPoint>& selected, TCellListSortOrder order,
                         const std::vector<QPoint>& quantities = {}, TCellListSortOrder quantityOrder = clsoSheetRowCol)
{
    TOutputStream s;
    s.Selected()->SetSortOrder(order);
    s.Quantity()->SetSortOrder(quantityOrder);
    for (const QPoint& p : selected)
        s.Selected()->Add(Sel(p.x(), p.y(), firstSheetText(p.x(), p.y()), 0, 1));
    for (const QPoint& p : quantities)
        s.Quantity()->Add(new TQuantityCell(0, 1, p.x(), p.y(), 0, firstSheetText(p.x(), p.y())));
    // The merged list is read after Update, once both lists are filled.
    s.Update();
    return s.Output()->ToStringList();
}

// Reads the sequence numbers from the objects attached to the grid's cells, so it sees the marks
// of the line and sheet now shown. A cell without a selected-cell object gives -1.
std::vector<int> sequencesOf(TfrmXLSImp& w, const std::vector<QPoint>& cells)
{
    std::vector<int> out;
    for (const QPoint& p : cells) {
        auto* c = dynamic_cast<TSelectedCell*>(static_cast<TObjectBase*>(w.grdWorksheet->Object(p.x(), p.y())));
        out.push_back(c ? c->Sequence() : -1);
    }
    return out;
}

// Turns cell names into (column, row) points: "C5" becomes QPoint(3, 5). Just the first character
// is taken as the column, so names beyond column Z do not work here; rows may have several digits.
std::vector<QPoint> walk(std::initializer_list<const char*> names)
{
    std::vector<QPoint> out;
    for (const char* n : names) {
        const QString s = QString::fromLatin1(n);
        out.emplace_back(TBaseCell::GetColumnNumber(s.left(1)), s.mid(1).toInt());
    }
    return out;
}

} // namespace

// Shares one workbook among the tests of a suite. A derived fixture counts as a suite of its own,
// so the workbook is written again for it.
class XLSImportWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_book = wbtest::tempPath(QStringLiteral("lines.xlsx"));
        QProcess p;
        // Error output is merged into standard output, so the readAll below also shows what the
        // script complained about.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral(QV_SOURCE_DIR "/tests/import/write_import_book.py"), s_book});
        // Waits up to 60 seconds; the exit code means something only once the process has
        // finished.
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
    }
    void SetUp() override
    {
        // The hooks are global and tests store lambdas in them that refer to local variables. They
        // are reset before and after each test so that none is called after its variables are
        // gone.
        XLSImportHooks() = TXLSImportHooks();
        TGraphicUtils::SetColourCoding(TGraphicUtils::DefaultColourCoding(), 1.0);
    }
    void TearDown() override { XLSImportHooks() = TXLSImportHooks(); }

    // Opens and shows a window for the given number of label lines and hands its ownership to the
    // caller. An empty file name gives a window without worksheets.
    std::unique_ptr<TfrmXLSImp> open(int lines, const QString& file = s_book, TXLSImportOptions options = kDataEntryOptions)
    {
        // The lines get the ids 0 to lines - 1, so open(3) passes 0, 1 and 2.
        std::vector<int> ids;
        for (int i = 0; i < lines; ++i)
            ids.push_back(i);
        auto w = std::make_unique<TfrmXLSImp>(nullptr, ids, 0, file, options, std::vector<TColor>{}, 7, 1,
                                              QStringLiteral("Line"));
        w->show();
        return w;
    }
    // Path of the workbook written by SetUpTestSuite. It is also the default file of open(), read
    // at each call.
    static QString s_book;
};

QString XLSImportWindow::s_book;

// Takes one window through a whole session: each of three lines is marked in a different way, then
// Import ends Execute and the three output lists are compared with the engine's. Later steps build
// on the marks left by earlier ones, so their order matters.
TEST_F(XLSImportWindow, MarksLinesAndImportsWhatTheEngineMerges)
{
    DialogAnswers answers(kYes);
    SortOrderAnswers sortOrder(QStringLiteral("Selection Order"));
    auto w = open(3);
    TXLSImportGrid& g = *w->grdWorksheet;

    // The empty second sheet gets no tab.
    ASSERT_EQ(w->tabSheets->count(), 2);
    EXPECT_EQ(w->tabSheets->tabText(0), "First");
    EXPECT_EQ(w->tabSheets->tabText(1), "Third");
    EXPECT_EQ(w->tabLines->count(), 3);
    EXPECT_EQ(w->windowTitle(), ApplicationTitle() + " Spreadsheet Importer - " + s_book + " sheet 1");
    EXPECT_EQ(g.Cell(3, 5), "C5");
    EXPECT_TRUE(w->NeedsSortSelection());

    // Line 1: C5 to A2, first moving left: row after row from the start corner.
    drag(g, {QPoint(3, 5), QPoint(2, 5), QPoint(1, 4), QPoint(1, 2)});
    // The question came during the drag and was answered before the call returned.
    EXPECT_EQ(sortOrder.count, 1);
    EXPECT_EQ(sortOrder.superModal, 1);
    EXPECT_FALSE(w->NeedsSortSelection());
    // The first step goes from C5 to B5, sideways, so each row is finished before the next one up.
    // Four rows of three cells make 12.
    const auto rowWise = walk({"C5", "B5", "A5", "C4", "B4", "A4", "C3", "B3", "A3", "C2", "B2", "A2"});
    std::vector<int> rising(12);
    // Sequence numbers start at 1: the first cell of the walk has 1 and the last has 12.
    for (int i = 0; i < 12; ++i)
        rising[size_t(i)] = i + 1;
    EXPECT_EQ(sequencesOf(*w, rowWise), rising);
    // The button "Selection Order" stands for clsoSequence.
    EXPECT_EQ(w->SelectedStream()->Selected()->SortOrder(), clsoSequence);
    EXPECT_EQ(w->OutputListCount(), 12);
    EXPECT_EQ(w->OutputListText(0), "C5");

    // Line 2: the same drag first moving up: column after column.
    w->tabLines->setCurrentIndex(1);
    // Line tabs and streams share their index. The test stops here if they do not, as the checks
    // below read the selected stream.
    ASSERT_EQ(w->SelectedStream(), w->Streams()[1].get());
    EXPECT_EQ(sequencesOf(*w, {QPoint(3, 5)}), std::vector<int>{-1}); // line 1's marks are not shown
    drag(g, {QPoint(3, 5), QPoint(3, 4), QPoint(2, 3), QPoint(1, 2)});
    const auto colWise = walk({"C5", "C4", "C3", "C2", "B5", "B4", "B3", "B2", "A5", "A4", "A3", "A2"});
    EXPECT_EQ(sequencesOf(*w, colWise), rising);
    EXPECT_EQ(sortOrder.count, 1) << "the sort order is asked once";

    // Line 3: repeats in column B; the orientation is fixed by two cells.
    w->tabLines->setCurrentIndex(2);
    w->SetSelectMode(csmQuantity);
    click(g, 2, 2);
    EXPECT_EQ(w->SelectedStream()->Quantity()->Count(), 1);
    EXPECT_TRUE(w->SelectModeTimer->isActive());
    // The delay grows with the sheet by a millisecond a cell and is capped: 40 cells give 5040 ms,
    // and from 5000 cells on it stays at 10000 ms.
    EXPECT_EQ(w->SelectModeTimer->interval(), std::min(w->CurrentWorksheet()->CellCount() + 5000, 10000));
    EXPECT_TRUE(answers.prompts.last().startsWith("1 Repeat count cells selected."));
    // The click started the timer that takes the tool back. Choosing the tool again stops it, so
    // the next click still marks repeats.
    w->SetSelectMode(csmQuantity);
    click(g, 4, 6); // one repeats cell allows the next one anywhere
    EXPECT_EQ(w->SelectedStream()->Quantity()->Count(), 2);
    w->SetSelectMode(csmSelect);
    // A right click removes a repeats cell even while the select tool is active. D6 goes and B2
    // stays, which leaves the direction open again.
    click(g, 4, 6, Qt::RightButton);
    EXPECT_EQ(w->SelectedStream()->Quantity()->Count(), 1);
    w->SetSelectMode(csmQuantity);
    // B2 and B4 together fix the direction to column B.
    click(g, 2, 4);
    ASSERT_EQ(w->SelectedStream()->Quantity()->Count(), 2);
    answers.clear();
    w->SetSelectMode(csmQuantity);
    // The drag starts inside column B but reaches C3. It is refused as a whole, so B3 is not added
    // either and the count stays at 2.
    drag(g, {QPoint(2, 3), QPoint(3, 3)});
    EXPECT_EQ(answers.prompts, QStringList{shown("Repeater cells must be in a single row or a single column only.")});
    EXPECT_EQ(w->SelectedStream()->Quantity()->Count(), 2);
    answers.clear();
    click(g, 4, 3); // outside column B: refused at the press
    EXPECT_EQ(answers.prompts, QStringList{shown("Repeater cells must be in a single row or a single column only.")});
    EXPECT_EQ(answers.headers, QStringList{"Spreadsheet Importer"});
    EXPECT_EQ(w->SelectedStream()->Quantity()->Count(), 2);

    // Column header clicks select a column and clear it when it is all selected.
    w->SetSelectMode(csmSelect);
    // Row 0 of the grid holds the column letters and column 0 the row numbers, so this click hits
    // the header of column E, which has 8 cells.
    click(g, 5, 0);
    EXPECT_EQ(w->SelectedStream()->Selected()->Count(), 8);
    click(g, 5, 0);
    EXPECT_EQ(w->SelectedStream()->Selected()->Count(), 0);
    click(g, 5, 0);
    EXPECT_EQ(w->SelectedStream()->Selected()->Count(), 8);
    // A row header click takes the row.
    click(g, 0, 7);
    // Row 7 has 5 cells, and E7 is already selected with column E: 8 + 5 - 1 = 12.
    EXPECT_EQ(w->SelectedStream()->Selected()->Count(), 12);
    EXPECT_EQ(sortOrder.count, 1);

    // Zoom "+" at a design row height of 22 steps by one pixel.
    EXPECT_EQ(w->ZoomStep(), 1);
    QTest::mouseClick(w->btnZoomIn, Qt::LeftButton);
    EXPECT_EQ(g.RowHeight(1), 23);
    // 23 / 22 is 1.045, shown rounded as 105%.
    EXPECT_EQ(w->lblZoom->text(), "105%");
    QTest::mouseClick(w->btnZoomReset, Qt::LeftButton);
    EXPECT_EQ(g.RowHeight(1), 22);
    EXPECT_EQ(w->lblZoom->text(), "100%");

    // Import ends Execute; the lists are what the engine merges for these cells.
    answers.clear();
    // Execute does not return until the window is left, so the click is queued first and delivered
    // by Execute's own event loop.
    QTimer::singleShot(0, w.get(), [&] { QTest::mouseClick(w->btnImport, Qt::LeftButton); });
    ASSERT_TRUE(w->Execute());
    // With something selected on the lines, leaving by Import asks nothing.
    EXPECT_TRUE(answers.prompts.isEmpty()) << answers.prompts.join("|").toStdString();
    ASSERT_EQ(w->OutputCount(), 3);
    EXPECT_EQ(texts(w->Output(0)), engineOutput(rowWise, clsoSequence));
    // Only the first line was asked for its order; the others keep theirs.
    EXPECT_EQ(texts(w->Output(1)), engineOutput(colWise, w->Streams()[1]->Selected()->SortOrder()));
    std::vector<QPoint> line3;
    for (int r = 1; r <= 8; ++r)
        line3.emplace_back(5, r);
    // E7 is skipped because the column click had already taken it; listing it twice would give 13
    // cells instead of 12.
    for (int c = 1; c <= 5; ++c)
        if (c != 5)
            line3.emplace_back(c, 7);
    EXPECT_EQ(texts(w->Output(2)), engineOutput(line3, w->Streams()[2]->Selected()->SortOrder(), walk({"B2", "B4"})));
    EXPECT_EQ(w->Output(0)->Count(), 12);
    EXPECT_EQ(w->TotalLineCount(), 12 + 12 + 12 + 2);
    EXPECT_EQ(w->FileCount(), 1);
    EXPECT_EQ(w->FileName(0), s_book);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(w->getAddToStream(i));
}

// Runs the find dialog in its three modes. The selection is not cleared between searches, so each
// count builds on the one before.
TEST_F(XLSImportWindow, FindSelectReplaceAndRangeOnOneAndAllSheets)
{
    DialogAnswers answers;
    SortOrderAnswers sortOrder(QStringLiteral("Column Order"));
    auto w = open(1);
    TCellList* sel = w->SelectedStream()->Selected();
    // Registers what to do in the dialog, then opens it with FindReplace, which returns once the
    // handler has clicked Find. The range is four single characters: "B2C3" means column B, row 2
    // to column C, row 3. An empty range leaves the dialog's own proposal.
    auto find = [&](TFindSelectReplace mode, const QString& what, const QString& with, TWorksheetScope scope,
                    TCellMatchOptions match, const QString& range = QString()) {
        // The handler copies its values, so it does not depend on the arguments staying alive.
        WhenModal<TfrmXLSFindReplace>([=](TfrmXLSFindReplace& d) {
            d.SetResult(mode);
            d.SetFindWhat(what);
            d.SetReplaceWith(with);
            d.SetScope(scope);
            d.SetFindOption(match);
            if (!range.isEmpty()) {
                d.frameRange->edtFromCol->setText(range.mid(0, 1));
                d.frameRange->edtFromRow->setText(range.mid(1, 1));
                d.frameRange->edtToCol->setText(range.mid(2, 1));
                d.frameRange->edtToRow->setText(range.mid(3, 1));
            }
            // The fields were filled by code, so the state of the Find button is brought up to
            // date before it is checked and clicked.
            d.UpdateFindEnabled();
            EXPECT_TRUE(d.btnFind->isEnabled());
            QTest::mouseClick(d.btnFind, Qt::LeftButton);
        });
        w->FindReplace();
    };
    find(fsrFindSelect, QStringLiteral("old"), QString(), coCurrentSheet, {cmoExact});
    ASSERT_EQ(sel->Count(), 1);
    EXPECT_EQ(sel->GetItem(0)->Value(), "old");
    EXPECT_NE(dynamic_cast<TSelectedCell*>(static_cast<TObjectBase*>(w->grdWorksheet->Object(5, 8))), nullptr);
    // E8 is found again but is already selected, so it is not counted twice.
    find(fsrFindSelect, QStringLiteral("old"), QString(), coAllSheets, {cmoExact});
    EXPECT_EQ(sel->Count(), 3); // E8 on First, A1 and C3 on Third
    // Index 1 is the sheet "Third"; A1 and C3 are there.
    EXPECT_EQ(sel->SheetCellCount(1), 2);
    find(fsrFindSelect, QStringLiteral("old"), QString(), coAllSheets, {cmoContains});
    EXPECT_EQ(sel->Count(), 6); // and gold, older, bold

    find(fsrFindReplace, QStringLiteral("old"), QStringLiteral("new"), coCurrentSheet, {cmoExact});
    EXPECT_EQ(w->grdWorksheet->Cell(5, 8), "new");
    // The replacement must reach the worksheet behind the grid as well as the text on show.
    EXPECT_EQ(w->CurrentWorksheet()->GetCell(5, 8)->Value(), "new");
    // With the scope set to the current sheet, the match on the other sheet keeps its text.
    EXPECT_EQ(w->Workbook()->GetSheet(1)->GetCell(1, 1)->Value(), "old");
    find(fsrFindReplace, QStringLiteral("old"), QStringLiteral("new"), coAllSheets, {cmoExact});
    EXPECT_EQ(w->Workbook()->GetSheet(1)->GetCell(1, 1)->Value(), "new");
    EXPECT_EQ(w->Workbook()->GetSheet(1)->GetCell(3, 3)->Value(), "new");
    // An exact match compares the whole cell, so "gold" stays although it contains "old".
    EXPECT_EQ(w->Workbook()->GetSheet(1)->GetCell(2, 1)->Value(), "gold");
    // The replaced cells were selected earlier, so the line's output must follow their new text.
    EXPECT_TRUE(w->Output(0)->ToStringList().contains("new"));

    // The range starts at the grid's current cell and is kept for the next find.
    find(fsrSelectRange, QString(), QString(), coCurrentSheet, {cmoContains}, QStringLiteral("B2C3"));
    // E8 from the first search plus the four cells B2, C2, B3 and C3.
    EXPECT_EQ(sel->SheetCellCount(0), 1 + 4);
    for (const QPoint& p : walk({"B2", "C2", "B3", "C3"}))
        EXPECT_NE(dynamic_cast<TSelectedCell*>(static_cast<TObjectBase*>(w->grdWorksheet->Object(p.x(), p.y()))), nullptr);
    // Range select as interleaved cells turns interleaving on.
    EXPECT_FALSE(sel->Interleave());
    // The second visit changes just the columns. The rows 2 and 3 are kept from the last range, so
    // D2 and D3 become the two interleaved cells.
    WhenModal<TfrmXLSFindReplace>([](TfrmXLSFindReplace& d) {
        EXPECT_EQ(d.Result(), fsrSelectRange);
        EXPECT_EQ(d.frameRange->edtFromCol->text(), "B");
        d.frameRange->edtFromCol->setText(QStringLiteral("D"));
        d.frameRange->edtToCol->setText(QStringLiteral("D"));
        d.rbInterleave->setChecked(true);
        QTest::mouseClick(d.btnFind, Qt::LeftButton);
    });
    w->FindReplace();
    EXPECT_EQ(sel->InterleavedCount(), 2);
    EXPECT_TRUE(sel->Interleave());
    EXPECT_EQ(sortOrder.count, 0) << "finding asks no sort order";
}

// Pastes with the editor open and with the key sent to the grid, and checks which texts raise the
// question. The answer is No by default, so multi-line text goes into the cell.
TEST_F(XLSImportWindow, PastesIntoTheCellOrAsks)
{
    DialogAnswers answers(kNo);
    SortOrderAnswers sortOrder(QStringLiteral("Column Order"));
    auto w = open(1);
    TXLSImportGrid& g = *w->grdWorksheet;
    g.SetCell(4, 3, QStringLiteral("x"));
    w->SetSelectMode(csmEdit);
    click(g, 4, 3);
    ASSERT_TRUE(g.IsEditing());
    // Setting the text puts the cursor at its end, so the paste is appended and gives "xabc". The
    // line break at the end of the clipboard text is dropped.
    g.Editor()->setText(QStringLiteral("x"));
    QApplication::clipboard()->setText(QStringLiteral("abc\n"));
    QTest::keyClick(g.Editor(), Qt::Key_V, Qt::ControlModifier);
    // The line break makes it multi-line text: No pastes into the cell.
    EXPECT_EQ(answers.prompts,
              QStringList{shown("Tab delimited or multi-line text detected. \r\nPaste to a new worksheet [Y] or \r\nPaste "
                                "into current cell [N] ? ")});
    EXPECT_EQ(g.Editor()->text(), "xabc");
    QTest::keyClick(g.Editor(), Qt::Key_Return);
    EXPECT_FALSE(g.IsEditing());
    EXPECT_EQ(g.Cell(4, 3), "xabc");
    // Committing an edit leaves a TEditCell in the worksheet, which carries the changed text and a
    // modified flag.
    auto* own = dynamic_cast<TEditCell*>(w->CurrentWorksheet()->GetCell(4, 3));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->Value(), "xabc");
    EXPECT_TRUE(own->Modified());
    // No cell is selected at this point, so the count of 1 shows that edits also count as work to
    // be saved.
    EXPECT_EQ(w->SelectionCount(), 1); // one edited cell

    // One line of text goes into the cell without a question.
    answers.clear();
    click(g, 1, 1);
    QApplication::clipboard()->setText(QStringLiteral("-1"));
    // Sent to the grid this time, yet the text lands in the cell's editor, after "A1".
    QTest::keyClick(&g, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(answers.prompts.isEmpty());
    EXPECT_EQ(g.Editor()->text(), "A1-1");
    QTest::keyClick(g.Editor(), Qt::Key_Escape);
    // Escape drops the pasted text along with the editor.
    EXPECT_EQ(g.Cell(1, 1), "A1");

    // Editing a selected cell changes the line's output.
    w->SetSelectMode(csmSelect);
    w->SelectedStream()->Selected()->SetSortOrder(clsoSheetColRow);
    click(g, 5, 5);
    w->SetSelectMode(csmEdit);
    click(g, 5, 5);
    g.Editor()->setText(QStringLiteral("edited"));
    QTest::keyClick(g.Editor(), Qt::Key_Return);
    // Only E5 is selected. The edit of D3 above changed the worksheet but adds nothing to the
    // output.
    EXPECT_EQ(texts(w->Output(0)), QStringList{"edited"});
}

TEST_F(XLSImportWindow, PasteAsWorksheetNeedsThePasteOption)
{
    DialogAnswers answers(kYes);
    auto w = open(1, s_book, TXLSImportOptions{xoAllowEdit, xoAllowImport, xoAllowPaste});
    QApplication::clipboard()->setText(QStringLiteral("p\tq\r\nr\ts\r\n"));
    w->SetSelectMode(csmEdit);
    // No editor is open; the tabs in the text are enough to raise the question.
    QTest::keyClick(w->grdWorksheet, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(answers.prompts.size(), 1); // Yes: a new worksheet
    // The two sheets of the workbook plus the pasted one. The checks below use index 2, so the
    // test stops here if it was not added.
    ASSERT_EQ(w->tabSheets->count(), 3);
    EXPECT_EQ(w->tabSheets->tabText(2), "<clipboard>");
    EXPECT_EQ(w->tabSheets->currentIndex(), 2);
    // Tabs part the columns and line breaks the rows, so "s" is the second field of the second
    // row.
    EXPECT_EQ(w->grdWorksheet->Cell(2, 2), "s");
    QApplication::clipboard()->clear();
    answers.clear();
    w->PasteAsWorksheet();
    EXPECT_EQ(answers.prompts, QStringList{shown("Clipboard does not contain text data - can't paste as a new worksheet")});
    EXPECT_EQ(w->tabSheets->count(), 3);
    // The data-entry window's options have no paste: the command is hidden and does nothing.
    auto plain = open(1);
    // Hiding the command is one half; the direct call below shows that the method itself also does
    // nothing without the option.
    EXPECT_FALSE(plain->actPasteSheet->isVisible());
    QApplication::clipboard()->setText(QStringLiteral("p\tq"));
    plain->PasteAsWorksheet();
    EXPECT_EQ(plain->tabSheets->count(), 2);
}

// Checks the text and timing of each tool, then how long a tool lasts after a click. Timer
// handlers are called directly, so the test does not wait for the real delays.
TEST_F(XLSImportWindow, ToolsRevertAndTellTheBalance)
{
    DialogAnswers answers;
    SortOrderAnswers sortOrder(QStringLiteral("Row Order"));
    auto w = open(1);
    TXLSImportGrid& g = *w->grdWorksheet;
    struct Case { TCellSelectMode mode; const char* status; const char* message; };
    // The select tool comes last on purpose of the steps below: the first drag after the loop
    // marks plain cells with it.
    const Case cases[] = {
        {csmQuantity, "Selecting Repeats cells", "Select cells to act as Repeat Count Cells"},
        {csmInterleave, "Selecting cells to interleave", "Select cells to interleave with other selected cells"},
        {csmUnselect, "Deselecting cells", "Select cells to remove them from the output - or use right click at any time"},
        {csmEdit, "Editing cell data", "You can now edit cell values; doesn't affect imported files"},
        {csmSelect, "Selecting data cells",
         "Select cells to create labels. The selection order matters for \"Selection Sort\""},
    };
    for (const Case& c : cases) {
        w->SetSelectMode(c.mode);
        EXPECT_EQ(w->lblMessage->text(), QString::fromUtf8(c.status));
        EXPECT_EQ(w->ToolMessage(), QString::fromUtf8(c.message));
        EXPECT_EQ(g.AllowEditing(), c.mode == csmEdit);
        // The message has three stages: a wait of 200 ms, then it is painted for 3000 ms, then it
        // is gone and the timer stops. Each direct call of the handler moves one stage on.
        EXPECT_EQ(w->MsgTimer->interval(), 200);
        EXPECT_FALSE(w->MessagePainted());
        w->MsgTimerTimer();
        EXPECT_TRUE(w->MessagePainted());
        EXPECT_EQ(w->MsgTimer->interval(), 3000);
        w->MsgTimerTimer();
        EXPECT_FALSE(w->MessagePainted());
        EXPECT_FALSE(w->MsgTimer->isActive());
    }
    EXPECT_EQ(w->MessageColor(), w->SelectedStream()->Color());

    // Three plain and two interleaved cells: one fewer, back to "Cells" after 5 s.
    drag(g, {QPoint(1, 2), QPoint(1, 4)});
    w->SetSelectMode(csmInterleave);
    drag(g, {QPoint(3, 2), QPoint(3, 3)});
    // A2 to A4 are plain and C2 and C3 are interleaved: 3 - 2 = 1.
    EXPECT_EQ(w->ToolMessage(), "There are 1 fewer interleaved cells");
    // An uneven count is told in a fixed yellow instead of the line's own colour.
    EXPECT_EQ(w->MessageColor(), plat::RGB(250, 218, 94));
    EXPECT_EQ(w->SelectModeTimer->interval(), 5000);
    EXPECT_TRUE(w->SelectedStream()->Selected()->Interleave());
    w->SelectModeTimerTimer();
    EXPECT_EQ(w->SelectMode(), csmSelect);
    EXPECT_TRUE(w->actSelect->isChecked());
    // Balanced: back after 100 ms.
    w->SetSelectMode(csmInterleave);
    // C4 is the third interleaved cell, which evens out the three plain ones, so the short delay
    // applies.
    click(g, 3, 4);
    EXPECT_EQ(w->SelectModeTimer->interval(), 100);
    // Holding Ctrl keeps the tool until Ctrl is released.
    w->SetSelectMode(csmQuantity);
    // With Ctrl held, the click marks the cell but starts no timer, so more cells can follow with
    // the same tool.
    click(g, 2, 6, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_FALSE(w->SelectModeTimer->isActive());
    QTest::keyRelease(&g, Qt::Key_Control);
    EXPECT_TRUE(w->SelectModeTimer->isActive());
    EXPECT_EQ(w->SelectModeTimer->interval(), 100);
    // Choosing a tool stops the revert.
    w->SetSelectMode(csmUnselect);
    EXPECT_FALSE(w->SelectModeTimer->isActive());
    // Only the first drag asked for an order; the later marks and tools did not.
    EXPECT_EQ(sortOrder.count, 1);
}

// Sets two header rows in the options dialog and takes them away again. Marks inside the header
// rows are put aside and not deleted, which the counts before and after show.
TEST_F(XLSImportWindow, HeaderRowsFixTheGridAndQuarantineMarks)
{
    DialogAnswers answers;
    SortOrderAnswers sortOrder(QStringLiteral("Column Order"));
    auto w = open(1);
    TXLSImportGrid& g = *w->grdWorksheet;
    drag(g, {QPoint(1, 1), QPoint(1, 3)});
    EXPECT_EQ(w->SelectedStream()->Selected()->Count(), 3);
    WhenModal<TfrmXLSOptions>([](TfrmXLSOptions& d) {
        EXPECT_EQ(d.grpWorksheet->title(), "OPTIONS FOR WORKSHEET \"First\"");
        // The sheet has 8 rows, so with 7 header rows at most one data row is left.
        EXPECT_EQ(d.spnHeaderRows->maximum(), 7);
        d.spnHeaderRows->setValue(2);
        QTest::mouseClick(d.btnOK, Qt::LeftButton);
    });
    w->ShowOptions();
    // One fixed row for the column letters plus the two header rows.
    EXPECT_EQ(g.FixedRows(), 3);
    // A1 and A2 are now header cells and drop out of the selection; A3 stays.
    EXPECT_EQ(w->SelectedStream()->Selected()->Count(), 1);
    EXPECT_EQ(texts(w->Output(0)), QStringList{"A3"});
    // With header rows a column click always selects (the count includes them).
    click(g, 1, 0);
    // Rows 3 to 8 of column A make 6 cells. The second click leaves them selected, unlike in a
    // sheet without header rows, where it would clear the column.
    EXPECT_EQ(w->SelectedStream()->Selected()->Count(), 6);
    click(g, 1, 0);
    EXPECT_EQ(w->SelectedStream()->Selected()->Count(), 6);
    // Back to no header rows: the quarantined cells return.
    WhenModal<TfrmXLSOptions>([](TfrmXLSOptions& d) {
        d.spnHeaderRows->setValue(0);
        QTest::mouseClick(d.btnOK, Qt::LeftButton);
    });
    w->ShowOptions();
    EXPECT_EQ(g.FixedRows(), 1);
    // The 6 selected cells plus A1 and A2, which come back from quarantine.
    EXPECT_EQ(w->SelectedStream()->Selected()->Count(), 8);
}

// Uses the same set-up under its own suite name, to group the tests about saving and opening
// files.
class XLSImportMacros : public XLSImportWindow {};

// Saves macros for 3 and 7 lines, opens them in windows with equal, more or fewer label lines,
// then checks the overwrite question.
TEST_F(XLSImportMacros, SaveReopenAndLineCounts)
{
    DialogAnswers answers(kNo);
    SortOrderAnswers sortOrder(QStringLiteral("Selection Order"));
    const QString dir = QFileInfo(wbtest::tempPath(QStringLiteral("m"))).absolutePath();
    // The hooks refer to these two variables, so assigning a new name decides what the next file
    // dialog returns.
    QString saveAs, openName;
    XLSImportHooks().SaveFileName = [&](QWidget*, const QString& filter, const QString& ext, const QString&) {
        EXPECT_EQ(filter, "Saved Import Macro (*.xli2)|*.xli2");
        EXPECT_EQ(ext, "xli2");
        return saveAs;
    };
    XLSImportHooks().OpenFileName = [&](QWidget*, const QString&, const QString&) { return openName; };

    // Marks one cell on each line, A1 on the first, A2 on the second and so on, and saves the
    // result. The window is returned so that its output can still be read.
    auto save = [&](int lines, const QString& name) {
        auto w = open(lines);
        for (int i = 0; i < lines; ++i) {
            if (i > 0)
                w->tabLines->setCurrentIndex(i);
            click(*w->grdWorksheet, 1, i + 1);
        }
        saveAs = QDir(dir).filePath(name);
        // An old file of that name is removed first. Otherwise the overwrite question would come,
        // be answered No, and the save would fail.
        QFile::remove(saveAs);
        EXPECT_TRUE(w->SaveMacroAs());
        EXPECT_EQ(w->MacroFilename(), saveAs);
        return w;
    };
    auto three = save(3, QStringLiteral("three.xli2"));
    const QStringList line2 = texts(three->Output(1));
    EXPECT_EQ(line2, QStringList{"A2"});
    save(7, QStringLiteral("seven.xli2"));

    // note is the notice expected after loading, empty for none. outputs is the number of lines
    // afterwards and inactive how many of them the label does not have.
    struct Case { const char* file; int labelLines; const char* note; int outputs; int inactive; };
    // The larger of the two line counts wins: 3 macro lines in a label of 5 give 5 outputs, and 7
    // macro lines in a label of 5 give 7, of which 7 - 5 = 2 are inactive. The upper-case
    // extension must be taken as a macro too.
    const Case cases[] = {
        {"three.xli2", 3, "", 3, 0},
        {"data.XLI2", 3, "", 3, 0},
        {"three.xli2", 5, "There are 2 fewer lines in the macro file than in the label", 5, 0},
        {"seven.xli2", 5, "There are 2 more lines in the macro file than on the label", 7, 2},
    };
    QFile::copy(QDir(dir).filePath(QStringLiteral("three.xli2")), QDir(dir).filePath(QStringLiteral("data.XLI2")));
    for (const Case& c : cases) {
        auto w = open(c.labelLines, QString());
        EXPECT_EQ(w->tabSheets->count(), 0);
        openName = QDir(dir).filePath(QString::fromUtf8(c.file));
        answers.clear();
        w->ChooseAndOpenFile(false);
        EXPECT_TRUE(answers.prompts.isEmpty()) << answers.prompts.join("|").toStdString();
        EXPECT_EQ(w->MacroFilename(), openName);
        // An opened macro settles the sort order, so later selections ask no question.
        EXPECT_FALSE(w->NeedsSortSelection());
        EXPECT_EQ(w->tabSheets->count(), 2) << c.file;
        EXPECT_EQ(w->NotificationText(), QString::fromUtf8(c.note)) << c.file;
        // An empty note starts with the terminating zero, so this expects the notice to be hidden.
        EXPECT_EQ(w->NotificationVisible(), *c.note != 0);
        EXPECT_EQ(w->OutputCount(), c.outputs) << c.file;
        EXPECT_EQ(texts(w->Output(1)), line2) << c.file;
        int inactive = 0;
        for (int i = 0; i < w->tabLines->count(); ++i)
            inactive += !w->Streams()[size_t(i)]->Visible();
        EXPECT_EQ(inactive, c.inactive) << c.file;
        // Lines after the macro's three must be empty. The macro with 7 lines is left out, as each
        // of its lines has a cell.
        for (int i = 3; i < c.outputs && c.inactive == 0; ++i)
            EXPECT_TRUE(texts(w->Output(i)).isEmpty());
        if (*c.note) {
            EXPECT_EQ(w->tmrNotification->interval(), 8000);
            EXPECT_TRUE(w->tmrNotification->isActive());
            // Restarting with 1 ms replaces the 8 second wait; qWait then runs the event loop so
            // that the timer can fire.
            w->tmrNotification->start(1);
            QTest::qWait(30);
            EXPECT_FALSE(w->NotificationVisible());
        }
        // A selection after a macro asks no sort order.
        const int asked = sortOrder.count;
        click(*w->grdWorksheet, 4, 4);
        EXPECT_EQ(sortOrder.count, asked);
    }

    // Saving over the open macro asks nothing; over another existing file it asks, defaulting to No.
    auto w = open(3, QString());
    openName = QDir(dir).filePath(QStringLiteral("three.xli2"));
    w->ChooseAndOpenFile(false);
    answers.clear();
    saveAs = openName;
    EXPECT_TRUE(w->SaveMacroAs());
    EXPECT_TRUE(answers.prompts.isEmpty());
    saveAs = QDir(dir).filePath(QStringLiteral("seven.xli2"));
    // The answer No makes the save report false, and the window keeps the name of the macro it had
    // open.
    EXPECT_FALSE(w->SaveMacroAs());
    EXPECT_EQ(answers.prompts, QStringList{shown("seven.xli2 already exists. Are you sure you want to overwrite?")});
    EXPECT_EQ(answers.defaults, QList<int>{kNo});
    EXPECT_EQ(w->MacroFilename(), openName);
}

// Walks through the questions asked on leaving or opening another file, giving No first to see
// that the window and its selection stay.
TEST_F(XLSImportMacros, QuestionsBeforeWorkIsLostDefaultToNo)
{
    DialogAnswers answers(kNo);
    SortOrderAnswers sortOrder(QStringLiteral("Row Order"));
    XLSImportHooks().OpenFileName = [&](QWidget*, const QString&, const QString&) { return s_book; };
    auto w = open(2);
    // Leaving with Import without a selection asks; No keeps the window open.
    QTimer::singleShot(0, w.get(), [&] {
        // The first click gets the default answer No and must leave the window open. Only then is
        // Yes queued for the second click, which ends Execute.
        QTest::mouseClick(w->btnImport, Qt::LeftButton);
        EXPECT_TRUE(w->isVisible());
        answers.answers = {kYes};
        QTest::mouseClick(w->btnImport, Qt::LeftButton);
    });
    EXPECT_TRUE(w->Execute());
    EXPECT_EQ(answers.prompts.first(), shown("You haven't made a selection. Are you sure you want to exit?"));

    // Execute has closed the window, so it is shown again for the second part.
    w->show();
    click(*w->grdWorksheet, 2, 2);
    answers.clear();
    // The same file again: " is already loaded" (after the save question, answered No and then not confirmed).
    w->ChooseAndOpenFile(true);
    EXPECT_EQ(answers.prompts, QStringList{"lines.xlsx is already loaded"});
    answers.clear();
    w->ChooseAndOpenFile(false);
    // Two questions in a row, save first and go on without saving. Both are answered No, so the
    // file is not opened.
    ASSERT_EQ(answers.prompts.size(), 2);
    EXPECT_EQ(answers.prompts[0], shown("1 cells are currently selected or edited. \r\n\r\nSave these settings first? "));
    EXPECT_EQ(answers.prompts[1], shown("Are you sure you want to open a new file without saving?\r\n\r\nYou will lose 1 selections."));
    EXPECT_EQ(answers.defaults, (QList<int>{kNo, kNo}));
    EXPECT_EQ(w->SelectionCount(), 1);
    // Cancel asks the same, with "exit".
    answers.clear();
    QTimer::singleShot(0, w.get(), [&] { QTest::mouseClick(w->btnCancel, Qt::LeftButton); });
    // The second attempt comes after the first has been refused twice. It declines to save but
    // confirms leaving, so the window closes and Execute returns false.
    QTimer::singleShot(50, w.get(), [&] { answers.answers = {kNo, kYes}; w->close(); });
    EXPECT_FALSE(w->Execute());
    // Two attempts with two questions each.
    ASSERT_EQ(answers.prompts.size(), 4);
    EXPECT_EQ(answers.prompts[1], shown("Are you sure you want to exit without saving?\r\n\r\nYou will lose 1 selections."));
    for (int d : answers.defaults)
        EXPECT_EQ(d, kNo);
}

// Tries to open a broken macro and then a file that does not exist. After each failure the lines,
// sheets and selection must be as before, and the second round relies on that to be asked the same
// questions.
TEST_F(XLSImportMacros, DamagedMacroLeavesTheWindowAsItWas)
{
    DialogAnswers answers(kYes);
    SortOrderAnswers sortOrder(QStringLiteral("Row Order"));
    // The text is cut off inside the list of streams, and a number stands where the cells should
    // be.
    const QString bad = wbtest::writeFile(QStringLiteral("bad.xli2"), "{\"Workbook\":{\"Sheets\":[{\"Cells\":7}]},\"Streams\":[1");
    const QString missing = wbtest::tempPath(QStringLiteral("nowhere.xlsx"));
    auto w = open(2);
    // One selected cell makes the window ask before it opens another file.
    click(*w->grdWorksheet, 3, 3);
    for (const QString& f : {bad, missing}) {
        XLSImportHooks().OpenFileName = [f](QWidget*, const QString&, const QString&) { return f; };
        XLSImportHooks().SaveFileName = [](QWidget*, const QString&, const QString&, const QString&) { return QString(); };
        answers.clear();
        // The queue answers the first two prompts. The third, the error message, gets the default
        // answer.
        answers.answers = {kNo, kYes}; // do not save, go on without saving
        w->ChooseAndOpenFile(false);
        ASSERT_EQ(answers.prompts.size(), 3) << f.toStdString();
        EXPECT_FALSE(answers.prompts[2].isEmpty());
        EXPECT_EQ(w->OutputCount(), 2);
        EXPECT_EQ(w->tabSheets->count(), 2);
        EXPECT_EQ(texts(w->Output(0)), QStringList{"C3"});
        EXPECT_EQ(w->grdWorksheet->Cell(3, 3), "C3");
    }
    // The missing file comes second in the loop, so the last prompts belong to it.
    EXPECT_EQ(answers.prompts[2], shown(missing + " does not exist - please check and try again"));
}

// Counts the calls to the progress hooks while files of different size load. The hooks are set
// before the window is made, as the file is loaded during open().
TEST_F(XLSImportWindow, PleaseWaitOnlyForLargeFilesAndTheTutorialHook)
{
    DialogAnswers answers;
    struct Calls { int shown = 0, steps = 0, hidden = 0; QString prompt, caption, tutorial; } calls;
    XLSImportHooks().ShowPleaseWait = [&](const QString& p, const QString& c) { ++calls.shown; calls.prompt = p; calls.caption = c; };
    XLSImportHooks().StepPleaseWait = [&] { ++calls.steps; };
    XLSImportHooks().HidePleaseWait = [&] { ++calls.hidden; };
    XLSImportHooks().ShowTutorial = [&](const QString& menu) { calls.tutorial = menu; };
    QByteArray big;
    // 110 rows of 100 columns make 11,000 cells, each holding its running number: row 1, column 2,
    // counted from 0, is 102.
    for (int r = 0; r < 110; ++r) {
        QByteArrayList row;
        for (int c = 0; c < 100; ++c)
            row << QByteArray::number(r * 100 + c);
        big += row.join(',') + '\n';
    }
    struct Case { QString file; int shown, steps; };
    const Case cases[] = {
        {wbtest::writeFile(QStringLiteral("small.csv"), "a,b\n1,2\n"), 0, 0},
        {wbtest::writeFile(QStringLiteral("big.csv"), big), 1, 2}, // 11,000 cells
        {s_book, 0, 0},
    };
    for (const Case& c : cases) {
        // The counters start again for each file; the hooks refer to the variable itself, so they
        // stay valid.
        calls = Calls();
        auto w = open(1, c.file);
        EXPECT_EQ(w->tabSheets->count(), c.file == s_book ? 2 : 1);
        EXPECT_EQ(calls.shown, c.shown) << c.file.toStdString();
        EXPECT_EQ(calls.steps, c.steps) << c.file.toStdString();
        // The notice must be hidden exactly as often as it was shown.
        EXPECT_EQ(calls.hidden, c.shown) << c.file.toStdString();
        if (c.shown) {
            EXPECT_EQ(calls.prompt, "Loading file");
            EXPECT_EQ(calls.caption, "Loading, please wait");
        }
        w->actTutorial->trigger();
        EXPECT_EQ(calls.tutorial, "XLS Import.xml");
    }
}

TEST_F(XLSImportWindow, FileFiltersAndCaptionWithoutASheet)
{
    EXPECT_EQ(TfrmXLSImp::FileFilter(),
              "Excel Workbooks, CSV & Saved Macro Files|*.xls;*.xlsx;*.csv;*.xli2|Excel Workbooks|*.xls;*.xlsx|CSV "
              "Files|*.csv|Tab Delimited Files (*.txt)|*.txt|Saved Import Macro (*.xli2)|*.xli2");
    EXPECT_EQ(TfrmXLSImp::MacroFileFilter(true), "Saved Import Macro (*.xli2)|*.xli2|Legacy Saved Macros (*.xli)|*.xli");
    QStringList filters;
    // Records the filter offered and returns an empty name, which stands for a cancelled file
    // dialog.
    XLSImportHooks().OpenFileName = [&](QWidget*, const QString& f, const QString&) { filters << f; return QString(); };
    auto w = open(2, QString(), TXLSImportOptions{xoSupportLegacy});
    EXPECT_EQ(w->windowTitle(), ApplicationTitle() + " Spreadsheet Importer");
    EXPECT_FALSE(w->actEdit->isVisible());
    EXPECT_FALSE(w->actAddFile->isVisible());
    w->ChooseAndOpenFile(false);
    auto full = open(1, QString());
    full->ChooseAndOpenFile(false);
    full->ChooseAndOpenFile(true);
    // In order of the three calls: a window without the import option offers macros alone, the
    // full window offers all file types, and adding a file has its own filter.
    EXPECT_EQ(filters, (QStringList{TfrmXLSImp::MacroFileFilter(true), TfrmXLSImp::FileFilter(),
                                    TfrmXLSImp::FileFilterAppend()}));
    w->SetBounds(10, 20, 100, 500);
    // The requested width of 100 is below the window's minimum, so it is widened; the height of
    // 500 is taken as given.
    EXPECT_GE(w->width(), 600);
    EXPECT_EQ(w->height(), 500);
}

// Opens a legacy macro while the second line is current. Its cells must go to that line and refer
// to the sheet already loaded.
TEST_F(XLSImportMacros, OlderMacroAppliesToTheSheetShown)
{
    DialogAnswers answers;
    const QString dir = wbtest::tempPath(QStringLiteral("xli-window"));
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(QV_SOURCE_DIR "/tests/import/write_xli.py"), dir});
    ASSERT_TRUE(p.waitForFinished(60000));
    XLSImportHooks().OpenFileName = [&](QWidget*, const QString&, const QString&) { return dir + "/v1201.xli"; };
    auto w = open(2);
    w->tabLines->setCurrentIndex(1);
    w->ChooseAndOpenFile(false);
    EXPECT_TRUE(answers.prompts.isEmpty()) << answers.prompts.join("|").toStdString();
    TCellList* sel = w->SelectedStream()->Selected();
    ASSERT_EQ(sel->Count(), 2);
    EXPECT_EQ(w->Streams()[0]->Selected()->Count(), 0);
    for (int i = 0; i < 2; ++i) {
        const TWorksheetCell* c = sel->GetItem(i);
        // The grid must hold the very same cell object as the line's list, and the cell's value
        // must match the text on show.
        EXPECT_EQ(static_cast<TObjectBase*>(w->grdWorksheet->Object(c->Col(), c->Row())), c);
        EXPECT_EQ(c->Value(), w->grdWorksheet->Cell(c->Col(), c->Row()));
    }
    EXPECT_EQ(w->tabSheets->count(), 2); // the worksheets stay
}

// Clicks the corner cell with different tools and buttons, then checks right clicks, a
// right-button drag and the wheel.
TEST_F(XLSImportWindow, WholeSheetClicksAskFirstAndTheWheelZooms)
{
    DialogAnswers answers;
    SortOrderAnswers sortOrder(QStringLiteral("Row Order"));
    auto w = open(1);
    TXLSImportGrid& g = *w->grdWorksheet;
    TCellList* sel = w->SelectedStream()->Selected();
    struct Case { TCellSelectMode tool; Qt::MouseButton button; int answer; const char* question; int selected, interleaved; };
    // The cases run on one selection, so their order matters: each expected count starts from the
    // case before. A whole sheet is 5 columns by 8 rows, 40 cells, and a refusal leaves the count
    // as it was.
    const Case cases[] = {
        {csmSelect, Qt::LeftButton, kNo, "Select all cells in this sheet?", 0, 0},
        {csmSelect, Qt::LeftButton, kYes, "Select all cells in this sheet?", 40, 0},
        {csmSelect, Qt::RightButton, kNo, "De-selecting all cells in this sheet is not undoable. Continue?", 40, 0},
        {csmSelect, Qt::RightButton, kYes, "De-selecting all cells in this sheet is not undoable. Continue?", 0, 0},
        {csmInterleave, Qt::LeftButton, kYes, "Select all cells in this sheet as \"interleaved\" cells", 40, 40},
        {csmQuantity, Qt::LeftButton, kYes, nullptr, 40, 40}, // repeats take no whole sheet
        {csmUnselect, Qt::LeftButton, kYes, "De-selecting all cells in this sheet is not undoable. Continue?", 0, 0},
    };
    for (const Case& c : cases) {
        answers.clear();
        // The queue is replaced for every case, so an answer left over where no question came does
        // not reach the next one.
        answers.answers = {c.answer};
        w->SetSelectMode(c.tool);
        click(g, 0, 0, c.button);
        EXPECT_EQ(answers.prompts, c.question ? QStringList{shown(QString::fromUtf8(c.question))} : QStringList())
            << c.tool << " " << c.button;
        EXPECT_EQ(sel->Count(), c.selected) << c.tool << " " << c.button;
        EXPECT_EQ(sel->InterleavedCount(), c.interleaved) << c.tool << " " << c.button;
    }
    // A right click on a data cell clears it whatever the tool.
    w->SetSelectMode(csmSelect);
    drag(g, {QPoint(1, 1), QPoint(2, 2)});
    ASSERT_EQ(sel->Count(), 4);
    w->SetSelectMode(csmInterleave);
    click(g, 2, 2, Qt::RightButton);
    // A1 to B2 were four cells and the right click took B2 away.
    EXPECT_EQ(sel->Count(), 3);
    // A right-button drag deselects its rectangle.
    drag(g, {QPoint(1, 1), QPoint(2, 1)}, Qt::RightButton);
    // A1 and B1 are cleared and A2 is left; B2 had gone already.
    EXPECT_EQ(sel->Count(), 1);
    // Ctrl + wheel zooms the grid by one step a notch.
    const QPointF at = cellCentre(g, 3, 3);
    // An angle of 120 is one notch of a usual mouse wheel.
    QWheelEvent up(at, g.viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(g.viewport(), &up);
    EXPECT_EQ(g.RowHeight(1), 23);
    EXPECT_EQ(w->lblZoom->text(), "105%");
    QTest::mouseClick(w->btnZoomOut, Qt::LeftButton);
    QTest::mouseClick(w->btnZoomOut, Qt::LeftButton);
    // Two steps down from 23 give 21, and 21 / 22 is 95% when rounded.
    EXPECT_EQ(g.RowHeight(1), 21);
    EXPECT_EQ(w->lblZoom->text(), "95%");
}

TEST_F(XLSImportWindow, KeysMoveTheCurrentCellAndEscapeCancels)
{
    DialogAnswers answers;
    auto w = open(1);
    TXLSImportGrid& g = *w->grdWorksheet;
    g.SetCurrentCell(1, 1);
    QTest::keyClick(&g, Qt::Key_Right);
    QTest::keyClick(&g, Qt::Key_Down);
    EXPECT_EQ(g.CurrentCol(), 2);
    EXPECT_EQ(g.CurrentRow(), 2);
    QTest::keyClick(&g, Qt::Key_Up);
    QTest::keyClick(&g, Qt::Key_Up); // the column letters are not a cell to stand on
    // The first step goes from column 2 to 1 and the second is refused, as the row numbers are no
    // cells either.
    QTest::keyClick(&g, Qt::Key_Left);
    QTest::keyClick(&g, Qt::Key_Left);
    EXPECT_EQ(g.CurrentCol(), 1);
    EXPECT_EQ(g.CurrentRow(), 1);
    // With "Edit Data" a click opens the editor; Esc leaves the text as it was.
    w->SetSelectMode(csmEdit);
    click(g, 3, 3);
    ASSERT_TRUE(g.IsEditing());
    QTest::keyClicks(g.Editor(), QStringLiteral("zz"));
    QTest::keyClick(g.Editor(), Qt::Key_Escape);
    EXPECT_EQ(g.Cell(3, 3), "C3");
    // Queued beforehand, as Execute blocks; the key reaches the window itself and ends it as a
    // cancel.
    QTimer::singleShot(0, w.get(), [&] { QTest::keyClick(w.get(), Qt::Key_Escape); });
    EXPECT_FALSE(w->Execute());
    EXPECT_TRUE(answers.prompts.isEmpty()); // nothing to lose
}

// Given the main window's bounds on a 1024 x 768 screen, the window keeps
// within them and still shows every toolbar command.
TEST_F(XLSImportWindow, FitsTheMainWindowOfASmallScreen)
{
    auto w = open(3);
    w->SetBounds(0, 24, 1024, 720);
    // Lets the layout settle before sizes and positions are measured.
    QApplication::processEvents();
    saveShot(*w, QStringLiteral("xls-import-1024.png"));
    EXPECT_LE(w->width(), 1024);
    // A wider minimum would let the layout force the window past the screen again.
    EXPECT_LE(w->minimumSizeHint().width(), 1024);
    for (QToolBar* bar : {w->tbrMain, w->tbrRight})
        for (QAction* a : bar->actions())
            if (a->isVisible() && !a->isSeparator()) {
                QWidget* b = bar->widgetForAction(a);
                ASSERT_NE(b, nullptr) << a->text().toStdString();
                // A toolbar that is too narrow hides the buttons that do not fit and puts them in
                // its extension menu, so a hidden button means a command was cut off.
                EXPECT_TRUE(b->isVisible()) << a->text().toStdString();
                // The button's right edge is converted to window coordinates: a button may be
                // visible within its bar and still reach past the window.
                EXPECT_LE(b->mapTo(w.get(), QPoint(b->width(), 0)).x(), w->width()) << a->text().toStdString();
            }
}
