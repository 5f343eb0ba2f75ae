// The CSV and GS1 import window driven on real files: reading (encodings,
// line ends, errors), text lines (ticks, Import All, header switch, text
// options), the GS1 line (AI scan, AI cells, validation, filter, symbol
// size, previews decoded by zxing-cpp, the import question), the lookup and
// string list windows, and screenshots of them all.
#include "import/ui/CSVImportGrid.h"
#include "import/ui/frmCSVImport1.h"
#include "import/ui/frmGS1Lookup1.h"
#include "import/ui/frmLoading1.h"

#include "barcodes/classGS1ApplicationIdentifiers.h"
#include "document/TextField.h"
#include "platform/rtl/Ansi.h"
#include "tests/barcodes/Decode2D.h"
#include "tests/import-ui/ImportWindowSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFontDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QMessageBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using xlstest::DialogAnswers;
using xlstest::WhenModal;

// Gives each test its own temporary directory and an empty field list. The tests hold their
// windows in local pointers, so a window is gone before the directory and the list it was given
// are destroyed.
class CSVWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running without a directory.
        ASSERT_TRUE(dir.isValid());
        TGS1Lookup::EnsureLoaded();
    }
    // Uses EXPECT because the fatal ASSERT macros need a function that returns void. The file
    // closes when f goes out of scope, so its bytes are on disk before the path is used.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Opens the window with the sample column on in every test, so ColSample can be read. The two
    // colours at the end belong to the first and second line; the tab colour test relies on them.
    std::unique_ptr<TfrmCSVImport> open(const QString& path, bool gs1, bool headers, int lines = 1, int current = 0,
                                        TCSVImportOptions extra = {}, std::vector<int> cogs = {})
    {
        TCSVImportOptions o = extra;
        o += csvShowSampleData;
        return std::make_unique<TfrmCSVImport>(nullptr, path, gs1, headers, QStringLiteral("Build1Row1"), fields, lines,
                                               current, std::vector<int>{}, cogs, o, algReplaceInvalid | algAddMissing,
                                               QRect(), std::vector<TColor>{plat::RGB(200, 60, 60), plat::RGB(60, 120, 200)});
    }
    // Reads the entries of the given line, not of the current one. With two lines the index has to
    // be passed for the second.
    static QStringList texts(TfrmCSVImport& w, int line = 0)
    {
        return w.Output(line)->ToStringList();
    }
    // Rows are grid rows, where 0 is the header. The rectangle is in viewport coordinates, so the
    // event goes to the viewport and not to the grid itself.
    static void clickCell(TCSVImportGrid& g, int col, int row, bool dbl = false)
    {
        const QPoint p = g.visualRect(g.IndexOf(col, row)).center();
        if (dbl) QTest::mouseDClick(g.viewport(), Qt::LeftButton, {}, p);
        else QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, p);
    }
    static void shot(QWidget& w, const QString& name)
    {
        QDir().mkpath(QStringLiteral(QV_BIN_DIR "/screenshots"));
        EXPECT_TRUE(w.grab().save(QStringLiteral(QV_BIN_DIR "/screenshots/") + name));
    }
    QTemporaryDir dir;
    std::vector<TQzBaseField*> fields;
};

namespace {
// Three columns and five records. The second value of the third record is empty, to show how empty
// values and separators behave.
const QByteArray kThreeByFive = "a1,b1,c1\na2,b2,c2\na3,,c3\na4,b4,c4\na5,b5,c5\n";

} // namespace

TEST_F(CSVWindow, TextLineTicksHeaderSwitchAndImportAll)
{
    // Set up before the window, so a prompt raised while the file loads finds its answer waiting.
    DialogAnswers answers;
    auto w = open(write("t.csv", kThreeByFive), false, false);
    w->show();
    TCSVImportGrid& g = *w->gridCSVColumns;
    // One header row plus a row for each of the three columns of the file.
    ASSERT_EQ(g.RowCount(), 4);
    EXPECT_EQ((QStringList{g.Cell(0, 1), g.Cell(0, 2), g.Cell(0, 3)}), (QStringList{"Column 1", "Column 2", "Column 3"}));
    EXPECT_EQ(g.Cell(w->ColSample(), 1), QStringLiteral("a1")) << "sample data of the first record";
    EXPECT_TRUE(w->btnImport->isEnabled());
    EXPECT_TRUE(texts(*w).isEmpty());
    EXPECT_FALSE(w->pnlOutputEmpty->isHidden());

    clickCell(g, w->ColTick(), 2); // tick the second column
    EXPECT_EQ(texts(*w), (QStringList{"b1", "b2", "", "b4", "b5"})) << "a record with an empty value still gives an entry";
    EXPECT_EQ(w->lblLabelCount->text(), QStringLiteral("5 labels"));

    // Keyboard: Space on the third column's tick.
    g.setFocus();
    // Moves the current cell to the tick without clicking it, so the key alone does the ticking.
    g.setCurrentIndex(g.IndexOf(w->ColTick(), 3));
    QTest::keyClick(&g, Qt::Key_Space);
    w->txtSeparator->setText("-");
    // Record 3 has an empty second value, so its entry is c3 and not -c3: a separator stands
    // between two non-empty values.
    EXPECT_EQ(texts(*w), (QStringList{"b1-c1", "b2-c2", "c3", "b4-c4", "b5-c5"}));

    // Header switch on: the first line becomes the labels.
    w->chkHasHeaders->setChecked(true);
    EXPECT_EQ(g.Cell(0, 1), QStringLiteral("a1"));
    EXPECT_EQ(w->dataGrid->RowCount(), 5) << "header row plus four records";
    EXPECT_EQ(w->dataGrid->Cell(0, 1), QStringLiteral("a2"));
    // One entry fewer, because the first line has become a header and is no longer a record.
    EXPECT_EQ(texts(*w).size(), 4);
    // Switching back must return the first line to the records and the made-up names to the
    // columns, without reading a different file.
    w->chkHasHeaders->setChecked(false);
    EXPECT_EQ(g.Cell(0, 3), QStringLiteral("Column 3"));
    EXPECT_EQ(w->dataGrid->Cell(0, 1), QStringLiteral("a1"));
    EXPECT_EQ(texts(*w).size(), 5);
    EXPECT_FALSE(w->AreHeadersPresent());

    // Import All three times: all (ticks saved), none, the saved ticks back.
    clickCell(g, w->ColTick(), 3); // only column 2 ticked now
    EXPECT_EQ(w->chkSelectAll->checkState(), Qt::PartiallyChecked);
    // Starts from a mixed state, with column 2 alone ticked. The first click saves that state
    // before ticking all, and the third can then bring it back.
    QTest::mouseClick(w->chkSelectAll, Qt::LeftButton);
    EXPECT_EQ(w->CurrentLine()->FieldsState(), cvChecked);
    EXPECT_EQ(texts(*w).first(), QStringLiteral("a1-b1-c1"));
    QTest::mouseClick(w->chkSelectAll, Qt::LeftButton);
    EXPECT_EQ(w->CurrentLine()->FieldsState(), cvUnchecked);
    EXPECT_TRUE(texts(*w).isEmpty());
    QTest::mouseClick(w->chkSelectAll, Qt::LeftButton);
    EXPECT_EQ(w->chkSelectAll->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(texts(*w).first(), QStringLiteral("b1"));

    // Clicking a data column's header toggles it.
    clickCell(*w->dataGrid, 0, 0);
    // The entry follows column order, not the order of ticking: column 1 was ticked last and still
    // comes first.
    EXPECT_EQ(texts(*w).first(), QStringLiteral("a1-b1"));
    w->txtPrefix->setText("<");
    w->txtSuffix->setText(">");
    // Prefix and suffix go once around the whole entry, not around each value.
    EXPECT_EQ(texts(*w).first(), QStringLiteral("<a1-b1>"));
    w->btnTextOptions->setChecked(true);
    // Lets the options panel take its place in the layout before the picture is made.
    QApplication::processEvents();
    shot(*w, "csv-import-text-line.png");
    w->hide();
}

// The widest entry, when wider than the output list, is its horizontal
// scroll range; narrow entries give none.
TEST_F(CSVWindow, TheWidestEntrySetsTheOutputListsScrollRange)
{
    DialogAnswers answers;
    // Four hundred wide letters are far wider than the list in a 1000-pixel window, whatever the
    // font.
    const QByteArray wide(400, 'W');
    auto w = open(write("wide.csv", "short,x\n" + wide + ",y\nmid,z\n"), false, false);
    w->resize(1000, 700);
    w->show();
    QApplication::processEvents();
    TCSVImportGrid& g = *w->gridCSVColumns;
    clickCell(g, w->ColTick(), 2); // the narrow column
    QApplication::processEvents();
    QScrollBar* bar = w->lstCSVOutput->horizontalScrollBar();
    // The wide value is in the file but its column is not ticked, so it must not count.
    EXPECT_EQ(bar->maximum(), 0);

    // Unticks the narrow column first, so the entries hold the first column's values alone.
    clickCell(g, w->ColTick(), 2);
    clickCell(g, w->ColTick(), 1); // the column with the wide value
    QApplication::processEvents();
    ASSERT_EQ(texts(*w).size(), 3);
    const int needed = w->OutputEntriesWidth();
    const int view = w->lstCSVOutput->viewport()->width();
    // Without this the next check could compare against a negative number. An entry 3000 pixels
    // wide in a view of 400 would need a range of 2600.
    ASSERT_GT(needed, view);
    EXPECT_EQ(bar->maximum(), needed - view);
    // Scrolls to the far end, so the picture shows the end of the wide entry.
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    shot(*w, "csv-import-wide-entry.png");
    w->hide();
}

TEST_F(CSVWindow, EntriesOneColumnFilesAndRecordNavigation)
{
    DialogAnswers answers;
    // All-empty records give no entry; an empty first ticked value gives no separator.
    auto w = open(write("e.csv", "x,y\n,\n,B\nC,D\n"), false, false, 1, 0, {csvShowRecordNavigator});
    w->show();
    // Sets the separator on the line itself, not through the edit field as the first test does.
    w->CurrentLine()->SetSeparator("+");
    clickCell(*w->gridCSVColumns, w->ColTick(), 1);
    clickCell(*w->gridCSVColumns, w->ColTick(), 2);
    // Four records give three entries. The second record is empty throughout and drops out; the
    // third has an empty first value and gives B without a leading plus sign.
    EXPECT_EQ(texts(*w), (QStringList{"x+y", "B", "C+D"}));
    // The navigator counts records, so the empty one is included although it has no entry.
    EXPECT_EQ(w->lblNavigator->text(), QStringLiteral("1/4"));
    QTest::mouseClick(w->btnNext, Qt::LeftButton);
    QTest::mouseClick(w->btnNext, Qt::LeftButton);
    EXPECT_EQ(w->lblNavigator->text(), QStringLiteral("3/4"));
    // Record 3 is the one with an empty first value; grid row 2 shows its second column.
    EXPECT_EQ(w->gridCSVColumns->Cell(w->ColSample(), 2), QStringLiteral("B"));
    // Two clicks would be enough to get back; the other three must do nothing.
    for (int i = 0; i < 5; ++i) QTest::mouseClick(w->btnPrior, Qt::LeftButton);
    EXPECT_EQ(w->lblNavigator->text(), QStringLiteral("1/4")) << "stops at the first record";
    w->hide();

    auto one = open(write("one.csv", "p\n\nq\n"), false, false);
    EXPECT_TRUE(one->CurrentLine()->GetFieldVisible(1)) << "the only column is ticked at once";
    // The blank line in the file gives no entry.
    EXPECT_EQ(texts(*one), (QStringList{"p", "q"}));
}

TEST_F(CSVWindow, ReadsRealWorldEncodingsAndLineEnds)
{
    DialogAnswers answers;
    // Covers accented letters, a line break inside quotes and doubled quotes. The line break also
    // shows that a record is not the same as a line of the file.
    const QString text = QStringLiteral("Name,Note\r\n\"Caf\u00e9\",\"two\r\nlines\"\r\nZ\u00fcrich,\"say \"\"hi\"\"\"\r\n");
    QStringEncoder utf16(QStringConverter::Utf16LE);
    const struct {
        const char* what;
        QByteArray bytes;
        const char* codec; // Python's name for the file's encoding
    } files[] = {
        {"UTF-8 with BOM", "\xEF\xBB\xBF" + text.toUtf8(), "utf-8-sig"},
        {"UTF-16 LE with BOM", "\xFF\xFE" + QByteArray(utf16(text)), "utf-16"},
        {"UTF-8 without BOM", text.toUtf8(), "utf-8"},
        // Read as UTF-8 this once turned every accent into U+FFFD.
        {"Windows-1252 without BOM", plat::ToAnsi(text), "cp1252"},
        {"LF line ends", QString(text).replace("\r\n", "\n").toUtf8(), "utf-8"},
    };
    // Python's csv module reads the same files: every record as a JSON line per file.
    QStringList args;
    // Numbers the files here and is reset to 0 for the second loop. The argument list alternates
    // path and codec, so file n has its path at 2 * n.
    int n = 0;
    for (const auto& f : files) args << write(QStringLiteral("enc%1.csv").arg(n++), f.bytes) << f.codec;
    QStringList python;
    // Without Python the comparison is skipped, and the fixed expectations further down still run
    // for each file.
    const QString exe = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (!exe.isEmpty()) {
        QProcess p;
        p.start(exe, QStringList{"-c",
                                 "import csv,json,sys\n"
                                 "a = sys.argv[1:]\n"
                                 "for i in range(0, len(a), 2):\n"
                                 "  with open(a[i], newline='', encoding=a[i + 1]) as f:\n"
                                 "    print(json.dumps(list(csv.reader(f, strict=True))))\n"} +
                         args);
        ASSERT_TRUE(p.waitForFinished(60000));
        // json.dumps escapes line breaks inside values, so one output line is one file. It also
        // escapes accented letters, so the encoding of the pipe does not matter.
        for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
            if (!line.isEmpty()) python << QString::fromUtf8(line);
    }
    n = 0;
    for (const auto& f : files) {
        auto w = open(args[2 * n], false, true);
        TRecordTable& t = w->Table();
        if (n < python.size()) {
            const QJsonArray rows = QJsonDocument::fromJson(python[n].toUtf8()).array();
            // Python's rows include the header, while the table counts records alone: three rows
            // against two records.
            ASSERT_EQ(rows.size(), t.TotalCount() + 1) << f.what;
            // Row 0 is compared with the column labels and row r with record r - 1. Table fields
            // are counted from 1 here and JSON columns from 0, hence k - 1.
            for (int r = 0; r < rows.size(); ++r)
                for (int k = 1; k < t.FieldCount(); ++k)
                    EXPECT_EQ(r == 0 ? t.Field(k).DisplayLabel : t.RecordAt(r - 1).Value(k),
                              rows[r].toArray()[k - 1].toString())
                        << f.what << " row " << r << " column " << k;
        }
        ++n;
        ASSERT_EQ(t.TotalCount(), 2) << f.what;
        EXPECT_EQ(t.Field(1).DisplayLabel, QStringLiteral("Name")) << f.what;
        EXPECT_EQ(t.RecordAt(0).Value(1), QStringLiteral("Caf\u00e9")) << f.what;
        // The LF file was made by replacing every line end, including the one inside the quotes,
        // so its value holds a bare LF. In the other files the reader must keep CR and LF.
        const QString lb = QString(f.what).startsWith("LF") ? "two\nlines" : "two\r\nlines";
        EXPECT_EQ(t.RecordAt(0).Value(2), lb) << f.what;
        EXPECT_EQ(t.RecordAt(1).Value(1), QStringLiteral("Z\u00fcrich")) << f.what;
        EXPECT_EQ(t.RecordAt(1).Value(2), QStringLiteral("say \"hi\"")) << f.what;
        EXPECT_EQ(t.RecordAt(0).ID, 1) << "identifiers are line positions; the header is 0";
    }
}

// With nothing ticked the output list says so across the whole list, at the
// size the window shows at, not in the corner it had before it showed.
TEST_F(CSVWindow, TheEmptyOutputNoteFillsTheList)
{
    DialogAnswers answers;
    auto w = open(write("note.csv", kThreeByFive), false, false);
    // Resized before it is shown, so the note has to follow the final layout and not the size it
    // was created with.
    w->resize(1024, 720);
    w->show();
    QApplication::processEvents();
    ASSERT_TRUE(w->pnlOutputEmpty->isVisible());
    const QRect list = w->lstCSVOutput->viewport()->rect();
    const QRect note = w->pnlOutputEmpty->geometry();
    // Makes sure the list has a real width, since a tiny list would make the checks on the note
    // meaningless.
    EXPECT_GT(list.width(), 300);
    EXPECT_TRUE(note.contains(list.center())) << note.width() << "x" << note.height();
    // Allows a margin of a tenth of the width: a list 500 pixels wide needs a note of at least
    // 450.
    EXPECT_GE(note.width(), list.width() * 9 / 10);
    // The text wraps, so its height depends on its width. The note must be tall enough for all of
    // its lines at the width it really has.
    EXPECT_GE(note.height(), w->pnlOutputEmpty->heightForWidth(note.width()));
    shot(*w, QStringLiteral("csv-import-nothing-ticked.png"));
    w->hide();
}

TEST_F(CSVWindow, LargeFileProgressAndPreviewLimit)
{
    DialogAnswers answers;
    QByteArray big;
    // With 1200 records the progress message is due at 500 and 1000, and 1500 is never reached.
    for (int i = 0; i < 1200; ++i) big += QByteArray::number(i) + ",v" + QByteArray::number(i) + "\n";
    auto w = open(write("big.csv", big), false, false);
    EXPECT_TRUE(w->ProgressLog().contains("Loaded 500 records"));
    EXPECT_TRUE(w->ProgressLog().contains("Loaded 1000 records"));
    EXPECT_FALSE(w->ProgressLog().contains("Loaded 1500 records"));
    EXPECT_EQ(w->lblFileInfo->text(), QStringLiteral("File: big.csv (1200 rows)"));
    // 1001 rows are the header and 1000 records; the file label above still gives all 1200.
    EXPECT_EQ(w->dataGrid->RowCount(), 1001) << "the preview takes at most 1000 records";
}

TEST_F(CSVWindow, FailuresMissingFileBadRecordsWarningsAndCancel)
{
    {
        // Each block has its own answers object, so the prompt counts start at zero.
        DialogAnswers answers;
        auto w = open(dir.filePath("missing.csv"), false, false);
        ASSERT_EQ(answers.prompts.size(), 1);
        EXPECT_EQ(answers.prompts[0], xlstest::shown(QStringLiteral("File missing.csv does not exist")));
        // Returns at once, with no handler set up to close a window, because nothing was loaded.
        EXPECT_FALSE(w->Execute());
    }
    {
        DialogAnswers answers;
        auto w = open(write("bad.csv", "a,b\nc,d,e\n"), false, false);
        ASSERT_EQ(answers.prompts.size(), 1);
        EXPECT_TRUE(answers.prompts[0].contains("Wrong number of fields.")) << answers.prompts[0].toStdString();
        // The first record was good, yet the error in the second clears the columns too.
        EXPECT_EQ(w->Table().FieldCount(), 0) << "no half-read table";
        // The line itself still exists after the failure; it just has no entries.
        EXPECT_EQ(w->OutputCount(), 1);
        EXPECT_EQ(w->TotalLineCount(), 0);
    }
    DialogAnswers answers;
    // Opens two lines on one file. The last list has 0 for the first line and 3 for the second,
    // and the warning panel shows for the second alone.
    auto two = open(write("two.csv", kThreeByFive), false, false, 2, 0, {}, {0, 3});
    EXPECT_TRUE(two->pnlLineWarning->isHidden());
    QTest::mouseClick(two->tabSplits, Qt::LeftButton, {}, two->tabSplits->tabRect(1).center());
    EXPECT_EQ(two->CurrentLineIndex(), 1);
    EXPECT_FALSE(two->pnlLineWarning->isHidden());
    EXPECT_EQ(two->tabSplits->tabText(1), QStringLiteral("Field 2 (CSV)"));

    // Cancel with entries asks; No keeps the window open.
    two->CurrentLine()->SetFieldVisible(1, true);
    two->ToggleColumn(2);
    // Cancel asks when there are entries to lose, so without any the question below would not
    // come.
    ASSERT_GT(two->TotalLineCount(), 0);
    // Removes earlier prompts, so the count of two below covers the cancel questions alone.
    answers.clear();
    answers.answers = {xlstest::kNo, xlstest::kYes};
    bool stayed = false;
    // Registered before Execute, which blocks in its own event loop until the window closes. The
    // first click is answered No and the second Yes, and visibility is read between the two.
    WhenModal<TfrmCSVImport>([&](TfrmCSVImport& win) {
        QTest::mouseClick(win.btnCancel, Qt::LeftButton);
        stayed = win.isVisible();
        QTest::mouseClick(win.btnCancel, Qt::LeftButton);
    });
    EXPECT_FALSE(two->Execute());
    EXPECT_TRUE(stayed);
    ASSERT_EQ(answers.prompts.size(), 2);
    EXPECT_EQ(answers.prompts[0], xlstest::shown(QStringLiteral("Are you sure you want to cancel the import of 5 items?")));

    // AEM: the switch starts off whatever the caller says.
    auto aem = open(write("aem.csv", kThreeByFive), false, true, 1, 0, {csvAEMImport});
    // The window was opened with headers set to true; the AEM option overrides that at the start,
    // and the user can still switch it on.
    EXPECT_FALSE(aem->chkHasHeaders->isChecked());
    aem->chkHasHeaders->setChecked(true);
    EXPECT_TRUE(aem->AreHeadersPresent());
}

// ---------------------------------------------------------------------------
// The GS1 line

namespace {

// The check digit can be worked out by hand. Weighting the first 13 digits of 0950600013435 by 3
// and 1 in turn gives 78, and 2 is missing to reach 80, so a final 3 is wrong.
const QByteArray kGS1File = "GTIN,Batch,Expiry\n"
                            "09506000134352,ABC1,261231\n"
                            "09506000134353,ABC2,261231\n" // wrong check digit (2 is right)
                            "9506000134352,AB C,261231\n";  // one digit short; a blank is not allowed in a batch

} // namespace

TEST_F(CSVWindow, GS1ScanCellsValidationAndFilter)
{
    DialogAnswers answers;
    auto w = open(write("gs1.csv", kGS1File), true, true);
    w->show();
    // The pointer belongs to the window and is good for as long as the window lives.
    TCSVImportLine* g = w->CurrentLine();
    ASSERT_TRUE(g && g->GS1Mode());
    EXPECT_EQ(w->BarCodeLineIndex(), 0);
    // Only GTIN is a GS1 key name.
    EXPECT_EQ((QStringList{g->GetGS1Element(1), g->GetGS1Element(2), g->GetGS1Element(3)}), (QStringList{"01", "", ""}));
    TCSVImportGrid& grid = *w->gridCSVColumns;
    EXPECT_EQ(grid.Cell(w->ColAI(), 1), QStringLiteral("01"));
    EXPECT_TRUE(grid.Cell(w->ColDesc(), 1).endsWith("(len=14)"));

    // Typing an AI into the yellow cell and pressing Return commits it.
    grid.setFocus();
    // The AI column is edited in place. The first digit opens the editor and the second must go to
    // the editor widget, since it has the focus by then.
    grid.setCurrentIndex(grid.IndexOf(w->ColAI(), 2));
    QTest::keyClick(&grid, '1'); // typing starts the in-place editor
    ASSERT_TRUE(grid.Editing());
    QTest::keyClick(grid.Editor(), '0');
    QTest::keyClick(grid.Editor(), Qt::Key_Return);
    EXPECT_EQ(g->GetGS1Element(2), QStringLiteral("10"));
    // Committing a valid AI also ticks its column, which nothing had ticked before.
    EXPECT_TRUE(g->GetFieldVisible(2));

    // The repaired GTIN passes with its finding; the short one fails.
    const QStringList report = g->ValidationResults().Texts();
    EXPECT_TRUE(report.contains(QStringLiteral("Row 2: \"09506000134352\" had an incorrect check digit. Changed from \"3\" to \"2\"")))
        << report.join('\n').toStdString();
    EXPECT_EQ(texts(*w), (QStringList{"(01)09506000134352(10)ABC1", "(01)09506000134352(10)ABC2"}))
        << "Valid GS1 Data Only: the bad record gives no entry";
    // The preview hides every record with a finding, the repaired one too.
    EXPECT_EQ(w->Table().RecordCount(), 1);
    EXPECT_EQ(w->dataGrid->RowCount(), 2);

    // With the filter off, the failing third record gets its entry back, and the preview has the
    // header and three records.
    w->SetFilterMode(fltAll);
    EXPECT_EQ(texts(*w).size(), 3);
    EXPECT_EQ(w->dataGrid->RowCount(), 4);
    // Index 2 is the third record, the one with the short GTIN and the blank in its batch.
    const TGS1BuildData* bad = g->getGS1Data(2);
    ASSERT_TRUE(bad);
    EXPECT_FALSE(bad->ValidationOK());

    // An unknown code: the message, the old AI stays in use, the column is unticked.
    grid.setCurrentIndex(grid.IndexOf(w->ColAI(), 2));
    // F2 opens the editor without typing a character, so the text can be replaced as a whole.
    QTest::keyClick(&grid, Qt::Key_F2);
    grid.Editor()->setText("999");
    QTest::keyClick(grid.Editor(), Qt::Key_Return);
    EXPECT_EQ(grid.Cell(w->ColDesc(), 2), QStringLiteral("ERROR: \"999\" is not a valid GS1 AI"));
    EXPECT_EQ(g->GetGS1Element(2), QStringLiteral("10"));
    EXPECT_FALSE(g->GetFieldVisible(2));
    // The rejected code must not disturb the entries, which still carry the batch under the old
    // AI.
    EXPECT_TRUE(texts(*w).first().contains("(10)ABC1"));

    // Untick clears the AI (remembered); ticking again brings it back without the lookup.
    clickCell(grid, w->ColTick(), 1);
    // Two values are kept per column: the one in use, now empty, and the last one, from which the
    // next tick restores it.
    EXPECT_EQ(g->GetGS1Element(1), QString());
    EXPECT_EQ(g->GetOldGS1Element(1), QStringLiteral("01"));
    clickCell(grid, w->ColTick(), 1);
    EXPECT_EQ(g->GetGS1Element(1), QStringLiteral("01"));
    EXPECT_EQ(grid.Cell(w->ColAI(), 1), QStringLiteral("01"));
    w->hide();
}

TEST_F(CSVWindow, GS1DuplicatesSymbolSizeAndPreviewsDecode)
{
    DialogAnswers answers;
    auto w = open(write("dup.csv", "Lot,Lot2\nA1,B1\nA2,B2\n"), true, true);
    TCSVImportLine* g = w->CurrentLine();
    // Commits the AI directly, without the in-place editor that the test above drives by keyboard.
    w->CommitAICell(1, "10");
    w->CommitAICell(2, "10");
    EXPECT_TRUE(texts(*w).isEmpty()) << "duplicates make every element string invalid";
    // Counts by the kind of result instead of the message text. Objects may be null for lines that
    // are plain text, so the pointer is tested first.
    int dups = 0;
    for (int i = 0; i < g->ValidationResults().Count(); ++i)
        if (const auto* r = g->ValidationResults().Objects(i); r && r->Result == vrDuplicateAICodes) ++dups;
    EXPECT_EQ(dups, 2) << "one per record";
    // Equal to the duplicate count, so the two records have no other errors.
    EXPECT_EQ(g->ValidationResults().ErrorCount(), 2);

    // Previews decode to the element string, group separator included.
    auto v = open(write("ok.csv", "GTIN,Batch,Serial\n09506000134352,L1,S1\n09506000134369,L22,S22\n"), true, true);
    // The GTIN column gets its AI from its header; the other two names are not recognised and have
    // to be set by hand.
    v->CommitAICell(2, "10");
    v->CommitAICell(3, "21");
    TCSVImportLine* vl = v->CurrentLine();
    // Fatal on a mismatch, because the loop takes the build data of each entry by index.
    ASSERT_EQ(vl->Count(), 2);
    for (int i = 0; i < vl->Count(); ++i) {
        const QImage img = v->RenderOutputEntry(i, 300);
        const decode2d::Decoded d = decode2d::ZxingDataMatrix(img);
        ASSERT_TRUE(d.ok) << "entry " << i;
        // Compares the decoded bytes with the data the barcode was built from, not with the
        // readable text, which has brackets and no separators.
        EXPECT_EQ(d.bytes, vl->getGS1Data(i)->BarCodeData().toLatin1()) << "entry " << i;
        // A batch has a variable length and another element follows it, so a group separator,
        // 0x1D, must mark where it ends.
        EXPECT_TRUE(d.bytes.contains('\x1d'));
        EXPECT_EQ(d.symbologyId, "]d2") << "a GS1 Data Matrix";
    }
    EXPECT_TRUE(v->btnImport->isEnabled());
    // A fixed size too small: no symbol, and Import is refused.
    vl->GS1BarCode().SetSize(ecc200_10x10);
    // The size was changed on the barcode directly, so validation has to run again before the
    // Import button follows. A 10x10 symbol holds at most six digits, while the GTIN with its AI
    // alone has sixteen.
    v->ValidateGS1();
    EXPECT_FALSE(v->btnImport->isEnabled());
    EXPECT_FALSE(decode2d::ZxingDataMatrix(v->RenderOutputEntry(0, 300)).ok);
    // Back to automatic size, so the symbol fits again before the data is taken.
    vl->GS1BarCode().SetSize(ecc200_autosize);
    v->ValidateGS1();

    // After Import the caller takes the element strings; the rest goes with the window.
    std::unique_ptr<TGS1BuildData> taken = v->TakeGS1Data(0, 0);
    // The caller owns the object from here on. The window gives up its pointer, so asking again
    // for the same entry returns null.
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->HumanReadableInterpretation(), QStringLiteral("(01)09506000134352(10)L1(21)S1"));
    EXPECT_EQ(v->TakeGS1Data(0, 0), nullptr) << "taken once";
    // Window and line share one barcode object, and this is a pointer to it, not a copy.
    EXPECT_EQ(v->BarCode(), &vl->GS1BarCode());
    EXPECT_EQ(v->LineCount(), 1);
    EXPECT_TRUE(dynamic_cast<TQzTextField*>(v->LineFields(0)));
}

TEST_F(CSVWindow, ImportQuestionWithFiveMessages)
{
    DialogAnswers answers;
    // Rule texts and four findings: more than two messages.
    auto w = open(write("q.csv", "GTIN,Batch\n09506000134353,A\n09506000134354,B\n12,C\n13,D\n"), true, true);
    w->CommitAICell(2, "10");
    // Keeps the faulty records in the output, so that Import has entries to offer together with
    // their errors.
    w->SetFilterMode(fltAll);
    const int messages = w->CurrentLine()->ValidationResults().Count();
    // The shortened text below has five lines, so with fewer messages it could not be told from
    // the full list.
    ASSERT_GE(messages, 5) << w->CurrentLine()->ValidationResults().Texts().join('\n').toStdString();
    QString detail, question;
    bool reportShown = false, stayed = false;
    // The handlers are nested because each dialog blocks the code that opened it. A handler has to
    // be registered before the click that opens its dialog: the one for the box before Import, the
    // one for the report before Show Report.
    WhenModal<TfrmCSVImport>([&](TfrmCSVImport& win) {
        WhenModal<QMessageBox>([&](QMessageBox& box) {
            detail = box.detailedText();
            question = box.informativeText();
            WhenModal<TdlgStringsDisplay>([&](TdlgStringsDisplay& d) {
                // The report must list every message, not the shortened choice shown in the box.
                reportShown = d.lbStrings->model()->rowCount() == messages && d.lblHeader->text() == "Validation Results";
                shot(d, "csv-import-string-list.png");
                QTest::mouseClick(d.btnClose, Qt::LeftButton);
            });
            for (QAbstractButton* b : box.buttons())
                if (b->text() == "Show Report") b->click();
        });
        QTest::mouseClick(win.btnImport, Qt::LeftButton);
        // Reached after both the report and the question have closed, so it shows whether the
        // window survived them.
        stayed = win.isVisible();
        // A new handler for the second question, because the first one has already been used up.
        WhenModal<QMessageBox>([&](QMessageBox& box) {
            for (QAbstractButton* b : box.buttons())
                if (b->text() == "Accept all (incl. errors)") b->click();
        });
        QTest::mouseClick(win.btnImport, Qt::LeftButton);
    });
    EXPECT_TRUE(w->Execute());
    EXPECT_TRUE(stayed) << "Show Report keeps the window open";
    EXPECT_TRUE(reportShown);
    const QStringList lines = detail.split('\n');
    ASSERT_EQ(lines.size(), 5) << detail.toStdString();
    // The middle of the list is replaced by this mark, so the first message stays at the top and
    // the hint comes last.
    EXPECT_EQ(lines[2], QStringLiteral("[\u2026\u2026]"));
    EXPECT_EQ(lines[4], QStringLiteral("Click Show Report for more"));
    // The filter was set to all records, so the two with short numbers are imported too.
    EXPECT_EQ(w->TotalLineCount(), 4) << "all records, errors included";
    // The number in the question is the count of all messages in the report.
    EXPECT_TRUE(question.startsWith(QStringLiteral("GS1 data has %1 validation errors.").arg(messages)));
    EXPECT_EQ(lines[0], w->CurrentLine()->ValidationResults().Strings(0));
}

TEST_F(CSVWindow, ScreenshotOfTheGS1Line)
{
    DialogAnswers answers;
    auto w = open(write("shot.csv", kGS1File), true, true);
    // Sets a size and fills in the line, so the picture shows the grid, entries and options
    // together.
    w->resize(1100, 760);
    w->show();
    w->CommitAICell(2, "10");
    w->SetFilterMode(fltAll);
    w->btnGS1Options->setChecked(true);
    QApplication::processEvents();
    shot(*w, "csv-import-gs1-line.png");
    // What the picture shows: GTIN and batch as the line's elements, every
    // record's entry (the filter shows all), the barcode options open.
    TCSVImportLine* g = w->CurrentLine();
    ASSERT_TRUE(g && g->GS1Mode());
    EXPECT_EQ(w->gridCSVColumns->Cell(w->ColAI(), 1), QStringLiteral("01"));
    EXPECT_EQ(w->gridCSVColumns->Cell(w->ColAI(), 2), QStringLiteral("10"));
    EXPECT_EQ(texts(*w).size(), 3) << texts(*w).join('|').toStdString();
    EXPECT_EQ(texts(*w).first(), QStringLiteral("(01)09506000134352(10)ABC1"));
    EXPECT_TRUE(w->pnlGS1Options->isVisible());
    w->hide();
}

// ---------------------------------------------------------------------------
// Lookup, string list and please-wait windows

TEST(GS1LookupWindow, SearchChooseAndEnter)
{
    // These tests do not use the fixture, so the table of AIs has to be loaded here.
    TGS1Lookup::EnsureLoaded();
    // A row must match every word of the search. "01 batch" finds nothing because no row satisfies
    // both words, and the apostrophe in "it's" must be taken as plain text.
    const struct {
        const char* search;
        bool expectRows;
    } cases[] = {{"gtin", true}, {"01 batch", false}, {"it's", false}, {"10", true}};
    for (const auto& c : cases) {
        TfrmGS1Lookup w;
        w.SetSearchString(c.search);
        const QStringList words = QString(c.search).split(' ');
        // Starts at 1 to pass over the header row; rows without a code are not results and are
        // left out.
        for (int r = 1; r < w.gridGS1->RowCount(); ++r) {
            const QString code = w.gridGS1->Cell(0, r);
            if (code.isEmpty()) continue;
            // A word matches if the code starts with it or the second column contains it, ignoring
            // case. So "10" finds code 10 by its start and any row that mentions 10 in its text.
            for (const QString& word : words)
                EXPECT_TRUE(code.startsWith(word, Qt::CaseInsensitive) || w.gridGS1->Cell(1, r).contains(word, Qt::CaseInsensitive))
                    << c.search << " row " << code.toStdString();
        }
        // AI is what the window would hand back, so it must be empty exactly when nothing matched.
        EXPECT_EQ(!w.AI().isEmpty(), c.expectRows) << c.search;
    }
    TfrmGS1Lookup w;
    // Marks the code as taken before the search, so the warning can appear as soon as its row is
    // selected.
    w.setUsedCodes({"01"});
    w.SetSearchString("gtin");
    EXPECT_EQ(w.AI(), QStringLiteral("01"));
    EXPECT_EQ(w.btnOK->text(), QStringLiteral("Enter code `01`"));
    EXPECT_EQ(w.lblInstructions->text(), QStringLiteral("Warning: 01 is already used within the GS1 dataset"));
    EXPECT_TRUE(w.btnOK->isEnabled()) << "a used code may still be chosen";
    EXPECT_TRUE(w.lblFooter->text().contains("gtin"));

    // Typing and Enter closes with the first row's code; no match closes with none.
    for (const char* typed : {"batch", "zzzz"}) {
        TfrmGS1Lookup d;
        // The handler is set before ShowModal, which does not return until Return has closed the
        // window.
        WhenModal<TfrmGS1Lookup>([&](TfrmGS1Lookup& win) {
            QTest::keyClicks(win.txtSearch, typed);
            if (QString(typed) == "batch") {
                win.resize(760, 480);
                QDir().mkpath(QStringLiteral(QV_BIN_DIR "/screenshots"));
                win.grab().save(QStringLiteral(QV_BIN_DIR "/screenshots/gs1-lookup.png"));
            }
            QTest::keyClick(win.txtSearch, Qt::Key_Return);
        });
        // Return closes with OK even without a match, so the caller has to look at AI and not at
        // the result alone.
        EXPECT_EQ(d.ShowModal(), plat::mrOk) << typed;
        EXPECT_EQ(d.AI(), QString(typed) == "batch" ? QStringLiteral("10") : QString()) << typed;
    }
    // Clear Search shows everything again.
    w.btnClearSearch->click();
    // All codes plus the header row. Nothing is selected after clearing, so the button goes off
    // until a row is chosen.
    EXPECT_EQ(w.gridGS1->RowCount(), TGS1Lookup::Count() + 1);
    EXPECT_EQ(w.AI(), QString());
    EXPECT_FALSE(w.btnOK->isEnabled());
}

TEST(GS1LookupWindow, TableLengthsStringListAndPleaseWait)
{
    // A minimum of 0 means that no lower limit is shown, and equal limits are written as one
    // number.
    EXPECT_EQ(GS1LengthText(0, 20), QStringLiteral("20"));
    EXPECT_EQ(GS1LengthText(4, 20), QStringLiteral("4-20"));
    EXPECT_EQ(GS1LengthText(6, 6), QStringLiteral("6"));

    TdlgStringsDisplay d(nullptr, {"a", "b", "c"}, QString(), QString());
    EXPECT_EQ(d.lblHeader->text(), QStringLiteral("Displaying 3 items"));
    EXPECT_EQ(d.windowTitle(), ApplicationTitle());
    DialogAnswers answers;
    d.CopyToClipboard();
    // A line break follows each item, the last one included.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("a\nb\nc\n"));
    TdlgStringsDisplay empty(nullptr, {}, "H", "T");
    empty.CopyToClipboard();
    // Copying an empty list must clear the clipboard, not leave the three lines copied before it.
    EXPECT_EQ(QApplication::clipboard()->text(), QString());
    EXPECT_EQ(answers.prompts.last(), QStringLiteral("0 lines of text copied to clipboard"));

    // The window has no parent, so the test owns the returned pointer and deletes it.
    std::unique_ptr<TfrmLoading> w(TfrmLoading::ShowLoading(nullptr, "Quibrel Vextane", "Loading CSV\u2026", "Loading CSV"));
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->activityInd->Animating());
    w->SetLoadingMsg("Loaded 500 records");
    EXPECT_EQ(w->LoadingMsg(), QStringLiteral("Loaded 500 records"));
    EXPECT_EQ(w->size(), QSize(474, 146));
    QDir().mkpath(QStringLiteral(QV_BIN_DIR "/screenshots"));
    EXPECT_TRUE(w->grab().save(QStringLiteral(QV_BIN_DIR "/screenshots/csv-import-please-wait.png")));
}

TEST_F(CSVWindow, TwoLinesReportNavigationAndStaticText)
{
    DialogAnswers answers;
    // Two lines on one file, opened in GS1 mode with the second as current; the first stays a text
    // line.
    auto w = open(write("two.csv", "GTIN,Batch\n09506000134352,A1\n09506000134353,A2\n"), true, true, 2, 1);
    w->show();
    EXPECT_EQ(w->tabSplits->tabText(0), QStringLiteral("Field 1 (CSV)"));
    EXPECT_EQ(w->tabSplits->tabText(1), QStringLiteral("Field 2 (GS1)"));
    EXPECT_EQ(w->CurrentLineIndex(), 1) << "the caller's line is current and is the GS1 line";
    // The text line has nothing ticked and no entries, while the GS1 line recognised the GTIN
    // column by its name and has two.
    EXPECT_EQ(w->lblDebug->text(), QStringLiteral("CSV Line 1 = 0 | GS1 Line 2 = 2"));

    // Double click on a finding shows its cell in the data preview.
    const TCSVImportLine* g = w->CurrentLine();
    // Shows both records in the preview; with the filter on, the repaired record would be hidden
    // and could not be selected.
    w->SetFilterMode(fltAll);
    QApplication::processEvents();
    // Looks the finding up by its kind, because its place in the list depends on the messages
    // before it.
    int fixed = -1;
    for (int i = 0; i < g->ValidationResults().Count(); ++i)
        if (const auto* r = g->ValidationResults().Objects(i); r && r->Result == vrCheckDigitFixed) fixed = i;
    ASSERT_GE(fixed, 0);
    const QModelIndex item = w->lstValidationReport->model()->index(fixed, 0);
    // A row scrolled out of sight has no usable rectangle, and the clicks below would miss it.
    ASSERT_FALSE(w->lstValidationReport->visualRect(item).isEmpty()) << w->lstValidationReport->height();
    const QPoint at = w->lstValidationReport->visualRect(item).center();
    QTest::mouseClick(w->lstValidationReport->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(w->lstValidationReport->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(w->pageLeft->currentWidget(), w->tabData);
    // The header takes row 0, so record 2 is in row 2. Columns count from 0 without a leading
    // column.
    EXPECT_EQ(w->dataGrid->currentIndex().row(), 2) << "record 2 in the second grid row";
    EXPECT_EQ(w->dataGrid->currentIndex().column(), 0) << "the GTIN column";

    // The text line: its static text field is what LineFields hands out.
    QTest::mouseClick(w->tabSplits, Qt::LeftButton, {}, w->tabSplits->tabRect(0).center());
    ASSERT_EQ(w->CurrentLineIndex(), 0);
    EXPECT_FALSE(w->pnlTextOptions->isHidden());
    w->txtFieldCaption->setText("Lot:");
    // Typing into the caption edit must reach the field object at once, since that object is what
    // the caller receives.
    EXPECT_EQ(static_cast<TQzTextField*>(w->LineFields(0))->FixedText(), QStringLiteral("Lot:"));
    EXPECT_TRUE(w->lblFontSummary->text().contains(QRegularExpression("^\\S.* \\d+pt ")));
    w->ToggleColumn(2);
    EXPECT_EQ(texts(*w, 0), (QStringList{"A1", "A2"}));
    // Both lines now have two entries. Before this the counts were 0 and 2, which do not pair up
    // for an import.
    EXPECT_EQ(w->lblDebug->text(), QStringLiteral("CSV Line 1 = 2 | GS1 Line 2 = 2"));
    EXPECT_TRUE(w->btnImport->isEnabled()) << "equal counts";
    w->hide();
}

TEST_F(CSVWindow, LineTabsFilledWithLineColoursAndCaptionFontDialog)
{
    DialogAnswers answers;
    const QString path = write("tabs.csv", kThreeByFive);
    // The tab's colour away from its centred text.
    auto fillOf = [](TfrmCSVImport& w, int tab) {
        // Samples a pixel five from the tab's left edge at half its height, where the centred
        // caption does not reach.
        const QImage img = w.tabSplits->grab().toImage();
        const QRect r = w.tabSplits->tabRect(tab);
        return QColor(img.pixel(r.left() + 5, r.center().y()));
    };
    TCSVImportOptions colours;
    colours += csvShowBuildColours;
    // An invalid colour stands for the window colour, which is not known until the window exists
    // and is read from its palette.
    const struct {
        TCSVImportOptions options;
        QColor first, second;
    } cases[] = {
        {colours, QColor(200, 60, 60), QColor(60, 120, 200)},
        {TCSVImportOptions{}, QColor(), QColor()}, // the window colour
    };
    for (const auto& c : cases) {
        auto w = open(path, false, false, 2, 0, c.options);
        w->show();
        QApplication::processEvents();
        const QColor window = w->tabSplits->palette().color(QPalette::Window);
        EXPECT_EQ(fillOf(*w, 0), c.first.isValid() ? c.first : window);
        EXPECT_EQ(fillOf(*w, 1), c.second.isValid() ? c.second : window);
        // The current tab changes nothing of the colours.
        QTest::mouseClick(w->tabSplits, Qt::LeftButton, {}, w->tabSplits->tabRect(1).center());
        ASSERT_EQ(w->CurrentLineIndex(), 1);
        // Checks the first tab again after the second became current, since selecting a tab could
        // have repainted the other.
        EXPECT_EQ(fillOf(*w, 0), c.first.isValid() ? c.first : window);
        if (c.first.isValid()) shot(*w, "csv-import-line-tabs.png");
        w->hide();
    }

    // The caption font: cancelled, nothing changes; confirmed, the static
    // text field takes the font and stops fitting itself.
    auto w = open(path, false, false, 2, 0, colours);
    w->show();
    auto& field = *static_cast<TQzTextField*>(w->LineFields(0));
    // Switched on first, so that both outcomes can be seen: it must still be on after Cancel and
    // be off after OK.
    field.SetFitMe(true);
    const QString before = w->lblFontSummary->text();
    // Kept for comparison with the cancelled dialog and, at the end, with the second line's font.
    const plat::Font original = field.GetFont();
    // Registered before the click, because the font dialog blocks inside the button's handler
    // until it is closed.
    WhenModal<QFontDialog>([](QFontDialog& d) { d.reject(); });
    QTest::mouseClick(w->btnFieldCaptionFont, Qt::LeftButton);
    EXPECT_EQ(w->lblFontSummary->text(), before);
    EXPECT_EQ(field.GetFont().Size(), original.Size());
    EXPECT_TRUE(field.FitMe());

    WhenModal<QFontDialog>([](QFontDialog& d) {
        QFont f = d.currentFont();
        // Changes the size alone and starts from the dialog's current font, so the other settings
        // carry over.
        f.setPointSize(23);
        d.setCurrentFont(f);
        d.accept();
    });
    QTest::mouseClick(w->btnFieldCaptionFont, Qt::LeftButton);
    EXPECT_EQ(field.GetFont().Size(), 23);
    // A chosen size and automatic fitting would contradict each other, so accepting a font turns
    // the fitting off.
    EXPECT_FALSE(field.FitMe());
    EXPECT_TRUE(w->lblFontSummary->text().contains(QRegularExpression(" 23pt "))) << w->lblFontSummary->text().toStdString();
    EXPECT_EQ(static_cast<TQzTextField*>(w->LineFields(1))->GetFont().Size(), original.Size()) << "only the current line";
    w->hide();
}
