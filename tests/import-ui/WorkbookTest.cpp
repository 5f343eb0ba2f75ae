/*
 * Checks the import sheets and the workbook that holds them, from the bytes of a file to cells,
 * JSON and a grid. Most tests write a small file, load it into a sheet and compare the cells with
 * values spelled out or worked out separately. A loaded sheet can keep its texts in a store until
 * a cell object is asked for, so reads through CellStore have to come before GetCell or GetItem.
 * Switches and settings that outlive a sheet are put back or removed after use. Two tests start
 * Python and need it installed.
 */
#include "import/SheetCellStore.h"
#include "import/CSVStringInfo.h"
#include "import/CellPool.h"
#include "import/classWorkbook.h"
#include "foundation/regutils.h"
#include "foundation/ui/StringGrid.h"
#include "tests/import/ImportTestSupport.h"
#include "tests/import/WorkbookTestSupport.h"

#include <QLocale>
#include <QMap>
#include <QRandomGenerator>
#include <QProcess>
#include <gtest/gtest.h>

using wbtest::tempPath;
using wbtest::writeFile;

#include <map>
#include <tuple>

namespace {

// The sheet's cells as "col,row=value" in list order.
QStringList SheetCells(const TBaseWorksheet& sheet)
{
    // The list is sorted by column and then by row, so the texts come out column by column.
    // GetItem makes the cell objects, so a sheet that still had its store has none after this
    // call.
    QStringList r;
    for (int i = 0; i < sheet.CellCount(); ++i) {
        const TWorksheetCell* c = sheet.CellData()->GetItem(i);
        r << QStringLiteral("%1,%2=%3").arg(c->Col()).arg(c->Row()).arg(c->Value());
    }
    return r;
}

// Sets the limit on cells for as long as the guard lives. The destructor also runs when an ASSERT
// leaves the test early, so the low limit does not reach later tests.
struct CapGuard {
    explicit CapGuard(int cap) { WriteRegInteger(0, QStringLiteral("settings\\Import"), QStringLiteral("MaxWorksheetCells"), cap); }
    ~CapGuard() { DeleteRegValue(0, QStringLiteral("settings\\Import"), QStringLiteral("MaxWorksheetCells")); }
};

} // namespace

TEST(Worksheets, CsvLinesSplitOnCommasAndQuotes)
{
    // Doubled quotes inside a quoted field stay doubled. A comma at the end adds no field, while
    // one at the start gives an empty first field. A closing quote counts only before a comma or
    // the end: in "q"x,y the second quote is followed by x, so the field runs on through the comma
    // to the end. A quote inside an unquoted field is an ordinary character. An empty line has no
    // field and is reported as an error.
    const struct { const char* line; QStringList fields; bool error; } cases[] = {
        {"a,\"b,c\",d", {"a", "b,c", "d"}, false},
        {"\"x\"\"y\",z", {"x\"\"y", "z"}, false},
        {"a,b,", {"a", "b"}, false},
        {",a", {"", "a"}, false},
        {"\"open,end", {"open,end"}, false},
        {"\"q\"x,y", {"q\"x,y"}, false},
        {"\"", {""}, false},
        {"\"\",\"\"", {"", ""}, false},
        {"a\"b\",c", {"a\"b\"", "c"}, false},
        {"", {}, true},
    };
    TCSVStringInfo info;
    // An object that has not been given a line reports the same error as one given an empty line.
    EXPECT_TRUE(info.Error());
    for (const auto& c : cases) {
        // One object serves all cases, so each new line has to replace the fields and the error of
        // the one before.
        info.SetSourceString(QString::fromUtf8(c.line));
        EXPECT_EQ(info.FieldList(), c.fields) << c.line;
        EXPECT_EQ(info.Error(), c.error) << c.line;
    }
}

TEST(Worksheets, CsvSheetsAreCompletedToTheirRectangleTextSheetsAreNot)
{
    // Rows of 3, 1 and 2 fields, the second line empty, a tab in a field.
    const QString csv = writeFile(QStringLiteral("shape.csv"), "a,b,c\n\nd\r\ne,f\tg");
    QStringList loaded;
    TCSVWorksheet sheet(csv, 0, 0, [&](TObjectBase* c) { loaded << static_cast<TWorksheetCell*>(c)->Value(); });
    // Four lines, the empty one included, by the three columns of the widest line make 12 cells,
    // of which 6 stand in the file.
    EXPECT_EQ(sheet.CellCount(), 12);
    // The tab inside the field has become a space.
    EXPECT_EQ(sheet.GetCell(2, 4)->Value(), "f g");
    EXPECT_EQ(sheet.GetCell(1, 3)->Value(), "d");
    ASSERT_NE(sheet.GetCell(3, 2), nullptr);
    EXPECT_TRUE(sheet.GetCell(3, 2)->Value().isEmpty());
    EXPECT_EQ(loaded.size(), 12); // loaded cells and completion cells both reach the handler
    // Sequence numbers: the loaded cells in load order, the completion cells after them.
    EXPECT_EQ(sheet.GetCell(1, 1)->Sequence(), 1);
    // The fields before it are three in row 1, one in row 3 and one in row 4, so this is the sixth
    // loaded cell. The cell at column 1 of the empty row 2 comes from the completion and is
    // numbered later.
    EXPECT_EQ(sheet.GetCell(2, 4)->Sequence(), 6);
    EXPECT_GT(sheet.GetCell(1, 2)->Sequence(), 6);
    EXPECT_EQ(sheet.CellData()->SortOrder(), clsoSheetColRow);
    // Neither the completion nor the replaced tab counts as an edit.
    EXPECT_EQ(sheet.EditCount(), 0);

    const QString txt = writeFile(QStringLiteral("shape.txt"), "a\tb\tc\nd\ne\tf");
    TTabDelimWorksheet text(txt, 0, 0);
    // Rows of 3, 1 and 2 fields stay 6 cells, as nothing is filled in.
    EXPECT_EQ(text.CellCount(), 6);
    EXPECT_EQ(text.GetSheetDisplayName(), "shape.txt");
}

TEST(Worksheets, CsvFilesLoadAsTheirDecodedLinesSplit)
{
    // UTF-8 files are split in their bytes, the others after decoding: both
    // must give what splitting each decoded line gives.
    const QByteArray cases[] = {
        "a,\"b,c\",d\r\n\"x\"\"y\",z\rlast,",
        "\xC3\xA9t\xC3\xA9,\"caf\xC3\xA9,cr\xC3\xA8me\",\xE2\x82\xAC\n\n\xF0\x9F\x98\x80,\"open",
        "caf\xE9,\x80\n\"q\"x,y",                          // Windows-1252
        "ok,\xC0\x80",                                     // overlong: not UTF-8
        "ok,\xED\xA0\x80",                                 // surrogate: not UTF-8
        "ok,\xE2\x82",                                     // cut sequence at the end
        "ok,\xF5\x80\x80\x80",                             // beyond U+10FFFF
        "\xEF\xBB\xBF" "mark,\xC3\xA9\n,",                 // UTF-8 mark
        QByteArray("\xFF\xFE" "a\0,\0\xE9\0\n\0b\0", 12),  // UTF-16LE mark
        "tab\there,\"in\tquotes\"\n\n\n",
        "\"\",\"\"\r\n,\r\n\"",
        "rep,rep,\"rep\",r\tp,r\tp\nrep,r\tp,a-long-field-of-many-units,a-long-field-of-many-units",
    };
    for (const QByteArray& bytes : cases) {
        // The expected cells are worked out here in the plain way: decode the whole file, cut it
        // into lines, split each line by itself. Only fields that exist go into the map.
        QStringList expected;
        QMap<QString, QString> at;
        const QString text = DecodeTextFile(bytes);
        // Each line raises row, but rows follows only when the line has a field. Blank lines
        // between filled ones therefore count, and blank lines at the end do not: the text ending
        // in three line breaks has one row.
        int row = 0, rows = 0, cols = 0; // rows: the last one with a field
        TCSVStringInfo info;
        for (qsizetype i = 0; i < text.size();) {
            qsizetype end = i;
            while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
                ++end;
            ++row;
            info.SetSourceString(text.mid(i, end - i));
            // Columns count from 1 in a sheet and from 0 in the field list. Tabs become spaces
            // here because the sheet does the same on loading.
            for (qsizetype c = 0; c < info.FieldList().size(); ++c)
                at[QStringLiteral("%1,%2").arg(c + 1).arg(row)] = QString(info.FieldList()[c]).replace(u'\t', u' ');
            cols = std::max(cols, int(info.FieldList().size()));
            if (!info.FieldList().isEmpty())
                rows = row;
            // A carriage return followed by a line feed is one line end. Without this step it
            // would count as two and move each later row down by one.
            if (end + 1 < text.size() && text[end] == u'\r' && text[end + 1] == u'\n')
                ++end;
            i = end + 1;
        }
        const QString csv = writeFile(QStringLiteral("split.csv"), bytes);
        TCSVWorksheet sheet(csv, 0, 0);
        // Has to hold before the loops, which ask for each position of the rectangle.
        ASSERT_EQ(sheet.CellCount(), rows * cols) << bytes.toHex().constData();
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= cols; ++c) {
                const TWorksheetCell* cell = sheet.GetCell(c, r);
                ASSERT_NE(cell, nullptr) << c << "," << r << " of " << bytes.toHex().constData();
                // A position without a field is missing from the map and gives an empty string,
                // which is what a completion cell holds.
                EXPECT_EQ(cell->Value(), at.value(QStringLiteral("%1,%2").arg(c).arg(r))) << c << "," << r << " of " << bytes.toHex().constData();
            }
    }
    // The outcome for two of them, spelled out.
    TCSVWorksheet utf8(writeFile(QStringLiteral("split8.csv"), cases[1]), 0, 0);
    // The comma belongs to the field because the field is quoted. The next line of the file is
    // empty, so the emoji below is in row 3, and the quote left open after it ends with the file.
    EXPECT_EQ(utf8.GetCell(2, 1)->Value(), QStringLiteral("café,crème"));
    EXPECT_EQ(utf8.GetCell(1, 3)->Value(), QStringLiteral("\U0001F600"));
    EXPECT_EQ(utf8.GetCell(2, 3)->Value(), QStringLiteral("open"));
    TCSVWorksheet ansi(writeFile(QStringLiteral("split1252.csv"), cases[3]), 0, 0);
    // The two bytes are no valid UTF-8, so the whole file is read as Windows-1252, where they are
    // a letter and the euro sign.
    EXPECT_EQ(ansi.GetCell(2, 1)->Value(), QStringLiteral("\u00C0\u20AC"));
}

TEST(Worksheets, TabDelimitedTextKeepsCarriageReturns)
{
    // A sheet without a file name that is filled from a text below. The third argument is the tab
    // index that its cells report.
    TTabDelimWorksheet sheet(QString(), 0, 2, {}, {}, false);
    sheet.SetClipboardAsText(QStringLiteral("a\tb\r\nc"));
    // Lines end only at the line feed, so the carriage return stays with "b". The second row has
    // one field, and no cell is made at column 2 for it.
    EXPECT_EQ(SheetCells(sheet), QStringList({"1,1=a", "1,2=c", "2,1=b\r"}));
    EXPECT_EQ(sheet.GetCell(1, 2)->TabIndex(), 2);
    EXPECT_EQ(sheet.GetSheetDisplayName(), "Clipboard.Data");
    // The new text replaces the old cells. The line break at its end does not start another row.
    sheet.SetClipboardAsText(QStringLiteral("x\ty\n"));
    EXPECT_EQ(SheetCells(sheet), QStringList({"1,1=x", "2,1=y"}));
}

// The fast decoder agrees with python's strict one on what is UTF-8,
// across the eight-byte ASCII steps too.
TEST(Worksheets, Utf8DecodeAgreesWithPython)
{
    // Eight ASCII bytes, put before and after a longer sequence so that the change from one kind
    // of step to the other is tried on both sides.
    const QByteArray ascii8 = "abcdefgh";
    const QByteArray cases[] = {
        "", ascii8, ascii8 + "\xC3\xA9" + ascii8, "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF",
        "\xC0\x80",              // overlong NUL
        "\xE0\x80\xAF",          // overlong '/'
        "\xF0\x80\x80\xAF",      // overlong, four bytes
        "\xED\xA0\x80",          // a surrogate
        "\xF4\x90\x80\x80",      // past U+10FFFF
        "\xF5\x80\x80\x80", "\xFF", "\x80", ascii8 + "\x80",
        ascii8 + "\xE2\x82",      // cut off at the end
        "\xC3(", "\xE2\x28\xA1", QByteArray("a\0b", 3),
    };
    QStringList hex;
    // Passed on as hex because a command line argument cannot hold a zero byte. The empty case
    // becomes an empty argument, which still gives a line of output.
    for (const QByteArray& c : cases) hex << QString::fromLatin1(c.toHex());
    // A two-byte character, a stray continuation byte and a cut-off
    // sequence at every place of a 70-byte ASCII text: every step width
    // meets each of them at each of its offsets.
    QByteArray ascii70;
    // The characters run from code 33 to 102, so all of them are ASCII and none is a quote-free
    // gap such as a space.
    for (int i = 0; i < 70; ++i) ascii70 += char('!' + i);
    std::vector<QByteArray> placed;
    for (const QByteArray& piece : {QByteArray("\xC3\xA9"), QByteArray("\x80"), QByteArray("\xE2\x82")})
        for (int at = 0; at <= ascii70.size(); ++at) placed.push_back(ascii70.left(at) + piece + ascii70.mid(at));
    for (const QByteArray& c : placed) hex << QString::fromLatin1(c.toHex());
    QProcess py;
    // One Python process judges all texts and prints 1 or 0 for each in the order given; strict
    // decoding raises an error on the first bad sequence.
    py.start(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), QStringLiteral(R"(
import sys
for h in sys.argv[1:]:
    try:
        bytes.fromhex(h).decode('utf-8'); print(1)
    except UnicodeDecodeError:
        print(0)
)")} + hex);
    // Also false when python3 could not be started, so a machine without it fails here and not in
    // the comparison.
    ASSERT_TRUE(py.waitForFinished(60000));
    const QStringList python = QString::fromLatin1(py.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // Answers are matched to texts by position only, so a missing line would shift all later ones.
    ASSERT_EQ(python.size(), hex.size());
    for (qsizetype i = 0; i < hex.size(); ++i) {
        // The hex list holds the fixed cases first and the placed ones after them, so an index
        // past the first array continues in the second.
        const QByteArray& bytes = size_t(i) < std::size(cases) ? cases[i] : placed[size_t(i) - std::size(cases)];
        QString text;
        const bool valid = DecodeUtf8(bytes, text);
        EXPECT_EQ(valid, python[i] == u"1") << hex[i].toStdString();
        // The text is looked at only for valid input; for the rest the result is just the refusal.
        if (valid) {
            EXPECT_EQ(text, QString::fromUtf8(bytes)) << hex[i].toStdString();
        }
    }
}

TEST(Worksheets, TextFilesNameTheirEncodingOrAreUtf8OrWindows1252)
{
    // The same words come in several encodings and must decode alike. A mark at the start decides
    // first and is not part of the text. Without one, valid UTF-8 is taken as such, and anything
    // else is Windows-1252: C3 followed by a bracket is a broken sequence, so it becomes two
    // separate characters. The UTF-16 cases give their length because a zero byte would otherwise
    // end the literal.
    const struct { QByteArray bytes; QString text; } cases[] = {
        {"caf\xC3\xA9 \xE2\x82\xAC", QStringLiteral("café €")},              // UTF-8 without a mark
        {"caf\xE9 \x80", QStringLiteral("café €")},                          // not UTF-8: Windows-1252
        {"\xEF\xBB\xBF" "caf\xC3\xA9", QStringLiteral("café")},              // UTF-8 mark
        {QByteArray("\xFF\xFE" "c\0\xE9\0", 6), QStringLiteral("cé")},       // UTF-16LE mark
        {QByteArray("\xFE\xFF\0c\0\xE9", 6), QStringLiteral("cé")},          // UTF-16BE mark
        {"\xC3(", QStringLiteral("Ã(")},                                    // broken UTF-8 sequence
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeTextFile(c.bytes), c.text) << c.bytes.toHex().constData();
    // Checks that a sheet decodes its file by the same rules, here UTF-8 without a mark.
    const QString csv = writeFile(QStringLiteral("utf8.csv"), "\xC3\xA9t\xC3\xA9,ok");
    TCSVWorksheet sheet(csv, 0, 0);
    EXPECT_EQ(sheet.GetCell(1, 1)->Value(), "été");
}

TEST(Worksheets, WorkbookCellsShowTheirFormattedTextAlignmentAndBorders)
{
    // The s attribute of a cell counts the xf entries from 0. Style 1 has the built-in date format
    // 14 and the second border; style 2 has the custom format 164 and centred text.
    const QByteArray styles =
        "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"&quot;$&quot;#,##0.00\"/></numFmts>"
        "<borders count=\"2\"><border/><border><left style=\"thin\"><color rgb=\"FFFF0000\"/></left>"
        "<bottom style=\"double\"><color indexed=\"12\"/></bottom></border></borders>"
        "<cellXfs count=\"3\"><xf numFmtId=\"0\" borderId=\"0\"/><xf numFmtId=\"14\" borderId=\"1\"/>"
        "<xf numFmtId=\"164\" borderId=\"0\"><alignment horizontal=\"center\"/></xf></cellXfs>";
    const QString path = writeFile(QStringLiteral("shown.xlsx"), wbtest::xlsxBytes(
        "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>45292</v></c><c r=\"B1\" s=\"2\"><v>1234.5</v></c></row>"
        "<row r=\"3\"><c r=\"C3\" t=\"inlineStr\"><is><t>text</t></is></c></row>", styles));
    TXLWorksheet sheet(path, 1, 0);
    EXPECT_EQ(sheet.SheetName(), "Data");
    // The stored number 45292 is the day count for the first of January 2024, and the format turns
    // it into a date.
    EXPECT_EQ(sheet.GetCell(1, 1)->Value(), "1/1/2024");
    EXPECT_EQ(sheet.GetCell(2, 1)->Value(), "$1,234.50");
    EXPECT_EQ(sheet.GetCell(2, 1)->Alignment(), caCentre);
    EXPECT_EQ(sheet.GetCell(1, 1)->Alignment(), caLeft);
    const TWorksheetCellBorders& b = sheet.GetCell(1, 1)->Borders();
    EXPECT_EQ(b.Left.Style, wcbsThin);
    // The colour is written as alpha, red, green, blue, so FFFF0000 is opaque red.
    EXPECT_EQ(b.Left.Color, plat::RGB(255, 0, 0));
    EXPECT_EQ(b.Bottom.Style, wcbsDouble);
    // Entry 12 of the indexed colours is blue.
    EXPECT_EQ(b.Bottom.Color, plat::RGB(0, 0, 255));
    EXPECT_EQ(b.Top.Style, wcbsNone);
    // The farthest cell is C3. Three cells are stored and six are filled in, among them the whole
    // of row 2.
    EXPECT_EQ(sheet.CellCount(), 9); // completed to 3 x 3
}

TEST(Worksheets, OneFarCellIsRefusedAgainstTheCapNotAllocated)
{
    // The sheet is given two cells first, so that a refused load can be seen to leave them in
    // place.
    const QString csv = writeFile(QStringLiteral("keep.csv"), "a,b");
    TXLWorksheet sheet(csv, 1, 0, {}, {}, false);
    LoadFromCSV(*sheet.CellData(), csv, 0, 0, CellMakerOf<TEditCell>(), {});
    ASSERT_EQ(sheet.CellCount(), 2);
    // Only two cells are stored, but the rectangle around them has 1048576 * 16384 = 17179869184
    // positions. That is 2 to the power of 34, which in 32 bits would wrap to 0 and pass any
    // limit, so the product has to be taken in a wider type.
    const QString far = writeFile(QStringLiteral("far.xlsx"), wbtest::xlsxBytes(
        "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"1048576\"><c r=\"XFD1048576\"><v>2</v></c></row>"));
    try {
        LoadFromXLSX(*sheet.CellData(), far, 0, 1, CellMakerOf<TEditCell>(), {});
        FAIL() << "a sheet of 17 billion cells was accepted";
    } catch (const EBaseXLSImportException& e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("1048576 rows by 16384 columns"))) << e.what();
    }
    // The refusal comes before the list is touched: both old cells are still there.
    EXPECT_EQ(SheetCells(sheet), QStringList({"1,1=a", "2,1=b"}));
    // The cap is a setting: a lower one refuses a CSV rectangle too.
    CapGuard cap(3);
    // Three fields would fit a limit of 3, but completed to two rows of two they are 4 cells, and
    // it is the rectangle that counts.
    const QString big = writeFile(QStringLiteral("big.csv"), "1,2\n3");
    EXPECT_THROW(LoadFromCSV(*sheet.CellData(), big, 0, 0, CellMakerOf<TEditCell>(), {}), EBaseXLSImportException);
    EXPECT_EQ(sheet.CellCount(), 2);
}

TEST(Worksheets, AnUnreadableWorkbookLeavesTheCellsAsTheyWere)
{
    const QString path = writeFile(QStringLiteral("good.xlsx"), wbtest::xlsxBytes("<row r=\"1\"><c r=\"A1\"><v>7</v></c></row>"));
    TXLWorksheet sheet(path, 1, 0);
    ASSERT_EQ(SheetCells(sheet), QStringList({"1,1=7"}));
    // Files that fail at different stages: a start like a zip archive with nothing usable behind
    // it, another binary start followed by filler, a proper archive whose sheet XML does not close
    // its tags, and plain text.
    const QByteArray damaged[] = {
        "PK\x03\x04 not a zip",
        QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\x01'),
        wbtest::xlsxBytes("<row r=\"1\"><c r=\"A1\"><v>1</v></row>"), // not well-formed
        "plain text",
    };
    for (const QByteArray& bytes : damaged) {
        // Written over the very file the sheet was loaded from, so LoadFromFile meets the damaged
        // bytes.
        writeFile(QStringLiteral("good.xlsx"), bytes);
        EXPECT_THROW(sheet.LoadFromFile(), plat::Exception);
        // The old cell survives each failed attempt, which holds only if the list is replaced
        // after the whole file has been read.
        EXPECT_EQ(SheetCells(sheet), QStringList({"1,1=7"}));
    }
}

TEST(Workbook, RemovingASheetRenumbersTheTabsAfterIt)
{
    TQzWorkbook wb;
    // No such files exist; the last argument keeps the sheets from loading, and only their names
    // and tab indexes matter here.
    for (int i = 0; i < 3; ++i)
        wb.Add(new TTabDelimWorksheet(QStringLiteral("/none/%1.txt").arg(i), 0, i, {}, {}, false));
    EXPECT_EQ(wb.Remove(wb.GetSheet(1)), 1);
    EXPECT_EQ(wb.Count(), 2);
    // The last sheet had tab index 2 and moves up to 1, so that index and position in the workbook
    // stay the same.
    EXPECT_EQ(wb.GetSheet(1)->TabIndex(), 1);
    EXPECT_EQ(wb.GetSheet(1)->Filename(), "/none/2.txt");
    // File names are looked up without regard to case.
    EXPECT_EQ(wb.IndexOfFileName(QStringLiteral("/NONE/2.TXT")), 1);
    wb.Add(new TTabDelimWorksheet(QStringLiteral("/none/0.TXT"), 0, 2, {}, {}, false));
    EXPECT_EQ(wb.FileNames(), QStringList({"/none/0.txt", "/none/2.txt", "/none/0.TXT"}));
    // FileNames has one entry for each sheet, while CreateFileList names a file once and takes
    // names that differ only in case for the same file.
    EXPECT_EQ(wb.CreateFileList(), QStringList({"/none/0.txt", "/none/2.txt"}));
}

TEST(Workbook, ReplaceMarksEditCellsAndSelectTakesOverQuantityCells)
{
    TQzWorkbook wb;
    auto* s0 = new TTabDelimWorksheet(QString(), 0, 0, {}, {}, false);
    auto* s1 = new TTabDelimWorksheet(QString(), 0, 1, {}, {}, false);
    wb.Add(s0);
    wb.Add(s1);
    // Three cells: "AB-ab" and "zz" in the first row, "ab" in the second.
    s0->SetClipboardAsText(QStringLiteral("AB-ab\tzz\nab"));
    s1->SetClipboardAsText(QStringLiteral("ab"));
    int found = 0;
    // Two is the number of cells changed, not of matches. "AB-ab" holds the text twice and becomes
    // "X-X", since case is ignored, yet it counts and reports once. The second sheet also has an
    // "ab", which stays because only the current sheet is searched.
    EXPECT_EQ(wb.FindReplace(QStringLiteral("ab"), QStringLiteral("X"), {cmoContains}, coCurrentSheet, 0,
                             [&](TObjectBase*, int, TWorksheetCell*) { ++found; }), 2);
    EXPECT_EQ(found, 2);
    auto* edited = static_cast<TEditCell*>(s0->GetCell(1, 1));
    EXPECT_EQ(edited->Value(), "X-X");
    EXPECT_TRUE(edited->Modified());
    EXPECT_EQ(edited->OldValue(), "AB-ab");
    EXPECT_EQ(wb.EditCount(), 2);
    EXPECT_EQ(s1->GetCell(1, 1)->Value(), "ab");

    TCellList selected;
    TQuantityCellList quantity;
    // Sits on tab 1 at column 1, row 1, which is the place of the cell that the next search finds.
    quantity.Add(new TQuantityCell(1, 0, 1, 1, 0, QStringLiteral("3")));
    // Without cmoContains the whole cell has to match. The first sheet no longer has such a text
    // after the replacement, so only the cell of the second is found. Selecting it takes its place
    // out of the quantity list, so a position is not in both lists.
    EXPECT_EQ(wb.FindSelect(QStringLiteral("AB"), {}, coAllSheets, csoInterleaved, &selected, &quantity, 0, {}), 1);
    EXPECT_EQ(quantity.Count(), 0);
    ASSERT_EQ(selected.Count(), 1);
    auto* sel = static_cast<TSelectedCell*>(selected.GetItem(0));
    EXPECT_EQ(sel->TabIndex(), 1);
    EXPECT_EQ(sel->InterleaveMode(), cilInterleaved);
    // Unselecting returns the number of cells found as well, and takes them out of the selection.
    EXPECT_EQ(wb.FindSelect(QStringLiteral("ab"), {}, coAllSheets, csoUnselect, &selected, &quantity, 0, {}), 1);
    EXPECT_EQ(selected.Count(), 0);

    TCellRange range;
    range.CellTo.SetCol(2);
    range.CellTo.SetRow(2);
    // The range covers two by two positions, but a tab-delimited sheet is not completed, so the
    // fourth has no cell and three are found.
    EXPECT_EQ(wb.FindSelect(range, csoSelected, &selected, &quantity, 0, {}), 3);
    EXPECT_EQ(selected.Count(), 3);
    // The result counts the cells in the range, not those newly added, so it is 3 again while the
    // list does not grow.
    EXPECT_EQ(wb.FindSelect(range, csoSelected, &selected, &quantity, 0, {}), 3); // nothing twice
    EXPECT_EQ(selected.Count(), 3);
}

TEST(Workbook, StoredSheetsComeBackFromTheirFileOrFromTheStore)
{
    const QString path = writeFile(QStringLiteral("linked.csv"), "A-2,b");
    TQzWorkbook wb;
    wb.Add(new TCSVWorksheet(path, 0, 0));
    auto* pasted = new TTabDelimWorksheet(QString(), 0, 1, {}, {}, false);
    pasted->SetClipboardAsText(QStringLiteral("p\tq"));
    wb.Add(pasted);
    // Both settings differ from those of a new workbook as far as the test relies on them, so they
    // have to travel through the JSON to be found again.
    wb.SetViewStyle(xovRelaxed);
    wb.GetSheet(0)->Options()->SetheaderCount(2);
    plat::JsonObject stored = wb.asJSON();

    // The stored cells of the linked sheet say something else: the file wins.
    const QByteArray text = stored.toJson().replace("\"A-2\"", "\"A-1\"");
    TQzWorkbook back;
    int added = 0;
    // The first callback is called once for each sheet added.
    back.fromJSON(plat::JsonValue::parse(text), [&](TObjectBase*) { ++added; }, {}, {});
    EXPECT_EQ(added, 2);
    EXPECT_EQ(back.ViewStyle(), xovRelaxed);
    // The kind of sheet is restored too: a stored CSV sheet comes back as one.
    ASSERT_NE(dynamic_cast<TCSVWorksheet*>(back.GetSheet(0)), nullptr);
    EXPECT_EQ(back.GetSheet(0)->GetCell(1, 1)->Value(), "A-2");
    EXPECT_EQ(back.GetSheet(0)->Options()->headerCount(), 2);
    // A pasted sheet (no file name) becomes a workbook sheet that holds its stored cells.
    ASSERT_NE(dynamic_cast<TXLWorksheet*>(back.GetSheet(1)), nullptr);
    EXPECT_EQ(SheetCells(*back.GetSheet(1)), QStringList({"1,1=p", "2,1=q"}));
    EXPECT_EQ(back.GetSheet(1)->TabIndex(), 1);

    // Without the file the stored cells are used.
    QFile::remove(path);
    TQzWorkbook gone;
    gone.fromJSON(plat::JsonValue::parse(text), {}, {}, {});
    EXPECT_EQ(gone.GetSheet(0)->GetCell(1, 1)->Value(), "A-1");

    // The workbook answers the cell lists' look-ups: stored selections take the current value.
    TCellList sel;
    // A selection stored with the old value "A-1" for the first cell of tab 0, where the workbook
    // now has "A-2".
    plat::JsonObject cell = TSelectedCell(0, 0, 1, 1, 1, QStringLiteral("A-1")).asJSON();
    plat::JsonObject list;
    plat::JsonArray cells;
    cells.add(cell);
    list.add(QStringLiteral("Cells"), cells);
    // The workbook is handed in as the one to ask, and its current text replaces the stored one.
    sel.fromJson(list, &back);
    EXPECT_EQ(sel.GetItem(0)->Value(), "A-2");

    // The first text is valid JSON of the wrong kind. The second is an array with a sheet entry
    // that lacks its index, and the message has to name the missing field.
    const struct { const char* json; const char* message; } bad[] = {
        {"\"text\"", "Invalid data in Workbook Macro file - expecting Array or Object"},
        {"[{\"Filename\":\"x.xlsx\"}]", "SheetIndex"},
    };
    for (const auto& b : bad) {
        TQzWorkbook w;
        try {
            w.fromJSON(plat::JsonValue::parse(QByteArray(b.json)), {}, {}, {});
            // Records the failure and goes on, so the other case is still tried.
            ADD_FAILURE() << b.json;
        } catch (const plat::Exception& e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String(b.message))) << e.what();
        }
    }
}

TEST(Worksheets, GridShowsLettersNumbersAndTheCells)
{
    TTabDelimWorksheet sheet(QString(), 0, 0, {}, {}, false);
    sheet.SetClipboardAsText(QStringLiteral("a\tlonger text\nb"));
    plat::StringGrid grid;
    grid.resize(400, 200);
    // Deliberately more rows than the sheet needs, to see the count brought down to two rows and
    // the heading.
    grid.SetRowCount(5);
    // The height of the heading row is set before loading because the loaded rows take it over, as
    // the check of row 2 shows.
    grid.SetRowHeight(0, 30);
    sheet.GridLoadCells(grid, true);
    EXPECT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.ColCount(), 3);
    EXPECT_EQ(grid.FixedRows(), 1);
    EXPECT_EQ(grid.FixedCols(), 1);
    // Row 0 holds the column letters and column 0 the row numbers. The first cell of the sheet is
    // therefore at 1, 1, and sheet column 2 is headed "B".
    EXPECT_EQ(grid.Cell(2, 0), "B");
    EXPECT_EQ(grid.Cell(0, 2), "2");
    EXPECT_EQ(grid.Cell(0, 0), "");
    EXPECT_EQ(grid.Cell(2, 1), "longer text");
    // The grid hands out the sheet's own cell object and not a copy.
    EXPECT_EQ(grid.Object(1, 2), sheet.GetCell(1, 2));
    EXPECT_EQ(grid.RowHeight(2), 30);
    EXPECT_EQ(grid.ColWidth(1), 45); // at least 45 pixels
    // The widest text of the column decides, with 6 pixels added.
    EXPECT_EQ(grid.ColWidth(2), grid.TextWidth(QStringLiteral("longer text")) + 6);
    grid.show();
    EXPECT_TRUE(grid.grab().save(QStringLiteral(QV_BIN_DIR "/../worksheet-grid.png")));
    grid.hide();
    // Clearing takes the headings away as well, so no row or column is left.
    TBaseWorksheet::ClearGrid(grid);
    EXPECT_EQ(grid.RowCount(), 0);
    EXPECT_EQ(grid.ColCount(), 0);
}

// Workbooks written by openpyxl, xlwt and LibreOffice, read back by
// qv-workbook and compared with LibreOffice's CSV export, openpyxl and xlrd.
TEST(WorkbookFiles, ReadAsOtherProgramsReadThem)
{
    QProcess p;
    // Joins error output to normal output, so that the failure message below shows what the script
    // complained about.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The script gets the reader program to test and a directory for its files as arguments.
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(QV_SOURCE_DIR "/tests/import/workbook_check.py"), QStringLiteral(QV_BIN_DIR "/qv-workbook"),
             tempPath(QStringLiteral("check"))});
    // Waits up to 280 seconds. A script that cannot be started fails here too.
    ASSERT_TRUE(p.waitForFinished(280000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
}

// The cell allocator's off switch gives the same sheets, and cells made
// under either setting are freed under the other.
TEST(Worksheets, CellPoolAndPlainHeapLoadAlike)
{
    const QString csv = writeFile(QStringLiteral("pool.csv"), "a,b,c\n1,,3\nx");
    // Remembered so that the tests after this one run with the setting they would have had.
    const bool was = CellPoolEnabled();
    SetCellPoolEnabled(true);
    auto pooled = std::make_unique<TCSVWorksheet>(csv, 0, 0);
    // Made with the pool on and deleted with it off. The plain sheet below goes the other way,
    // made with it off and freed with it on, so each cell has to be given back to where it came
    // from whatever the switch says.
    auto* early = new TSelectedCell(0, 0, 1, 1, 0, QStringLiteral("made pooled"));
    SetCellPoolEnabled(false);
    auto plain = std::make_unique<TCSVWorksheet>(csv, 0, 0);
    EXPECT_EQ(SheetCells(*pooled), SheetCells(*plain));
    delete early;
    SetCellPoolEnabled(true);
    plain.reset();
    pooled.reset();
    // Asks again and does not rely on the call above, as turning the pool on has no effect in some
    // builds.
    if (CellPoolEnabled()) { // sanitizer builds keep the plain heap
        // Freed slots are handed out again.
        auto* a = new TEditCell(0, 0, 1, 1, 0, QStringLiteral("a"));
        // Only the address is kept, to be compared after the delete; the cell itself is not used
        // again.
        const void* slot = a;
        delete a;
        // Nothing else is made between the delete and this line, so the slot just freed is the one
        // handed out.
        auto* b = new TEditCell(0, 0, 1, 1, 0, QStringLiteral("b"));
        EXPECT_EQ(slot, static_cast<const void*>(b));
        delete b;
    }
    SetCellPoolEnabled(was);
}

// A loaded sheet is the list that adding each cell in the order of the
// file (row by row, then the empty positions column by column) and sorting
// would give: the same sequences, values, looks, longest value and order,
// whether the cells are made at once or at their first use; and a load
// makes no cell object until one is needed.
TEST(Worksheets, SheetCellsAreTheCellsOfTheirEntryOrderMadeNowOrLater)
{
    const QByteArray styles =
        "<borders count=\"2\"><border/><border><top style=\"thin\"><color rgb=\"FF00FF00\"/></top></border></borders>"
        "<cellXfs count=\"2\"><xf numFmtId=\"0\" borderId=\"0\"/><xf numFmtId=\"0\" borderId=\"1\">"
        "<alignment horizontal=\"right\"/></xf></cellXfs>";
    struct Case {
        const char* name;
        QString path;
        // Chooses the class that reads the file: a workbook sheet if true, a CSV sheet if false.
        bool workbook;
        // Stored cells in file order; the rest of the rectangle is empty.
        std::vector<std::tuple<int, int, QString>> stored;
        int rows, cols;
        // The longest value in UTF-16 units, and the first in row order if several are equal. In
        // the first case "y,z" and the text of e acute with an emoji both have 3 units, as the
        // emoji takes two, and "y,z" stands further left.
        QString longest;
        bool looks = false; // the looks of C2 and B3 below
    } cases[] = {
        {"ragged CSV with a blank line, a tab and UTF-8",
         writeFile(QStringLiteral("entry.csv"), "a,b,c\n1\n\nx,,\"y,z\",\xC3\xA9\xF0\x9F\x98\x80\n\n"),
         false,
         {{1, 1, "a"}, {2, 1, "b"}, {3, 1, "c"}, {1, 2, "1"}, {1, 4, "x"}, {2, 4, ""}, {3, 4, "y,z"},
          {4, 4, QString::fromUtf8("\xC3\xA9\xF0\x9F\x98\x80")}},
         4, 4, "y,z"},
        {"CSV value with a tab", writeFile(QStringLiteral("tab.csv"), "p\tq,r\n"), false,
         {{1, 1, "p q"}, {2, 1, "r"}}, 1, 2, "p q"},
        {"UTF-16 CSV", writeFile(QStringLiteral("utf16.csv"), QByteArray("\xFF\xFE" "a\0,\0b\0\n\0c\0", 12)), false,
         {{1, 1, "a"}, {2, 1, "b"}, {1, 2, "c"}}, 2, 2, "a"},
        {"sparse workbook with looks",
         writeFile(QStringLiteral("entry.xlsx"),
                   wbtest::xlsxBytes("<row r=\"2\"><c r=\"C2\" s=\"1\"><v>12</v></c><c r=\"A2\" t=\"inlineStr\"><is><t>long text</t></is></c></row>"
                                     "<row r=\"3\"><c r=\"B3\"><v>12</v></c></row>",
                                     styles)),
         true, {{1, 2, "long text"}, {3, 2, "12"}, {2, 3, "12"}}, 3, 3, "long text", true},
        // Read as the XML comes: rows out of order, a sheet that widens, a
        // position written twice (the later wins, also as the longest),
        // shared texts with escapes and text formats. Entry order and the
        // longest (the first in row order) are as if sorted.
        {"workbook out of order with a repeat",
         writeFile(QStringLiteral("unsorted.xlsx"),
                   wbtest::xlsxBytes("<row r=\"3\"><c r=\"A3\" t=\"s\"><v>0</v></c></row>"
                                     "<row r=\"1\"><c r=\"B1\" t=\"s\" s=\"1\"><v>1</v></c></row>"
                                     "<row r=\"2\"><c r=\"D2\" t=\"inlineStr\"><is><t>8 units!</t></is></c></row>"
                                     "<row r=\"1\"><c r=\"B1\" t=\"s\"><v>2</v></c></row>"
                                     "<row r=\"4\"><c r=\"A4\" t=\"s\" s=\"2\"><v>0</v></c><c r=\"C4\" t=\"b\"><v>1</v></c>"
                                     "<c r=\"B4\" t=\"s\" s=\"1\"><v>2</v></c></row>",
                                     "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"&quot;pre &quot;@\"/></numFmts>"
                                     "<cellXfs count=\"3\"><xf numFmtId=\"0\"/><xf numFmtId=\"164\"><alignment horizontal=\"right\"/></xf>"
                                     "<xf numFmtId=\"49\"/></cellXfs>",
                                     false,
                                     "<si><t>shared _x0041_</t></si><si><t>the longest text of all</t></si><si><t>abcd</t></si>")),
         true,
         {{2, 1, "abcd"}, {4, 2, "8 units!"}, {1, 3, "shared A"}, {1, 4, "shared A"}, {2, 4, "pre abcd"}, {3, 4, "TRUE"}},
         4, 4, "8 units!"},
    };
    // The call returns a reference to a setting shared by all sheets, so the value found here is
    // put back at the end.
    const bool was = DeferSheetCellsSwitch();
    for (const Case& c : cases) {
        for (const bool defer : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (defer ? ", made at first use" : ", made at once"));
            // Set before the sheet is built, because the constructor already loads the file.
            DeferSheetCellsSwitch() = defer;
            std::unique_ptr<TBaseWorksheet> sheet;
            if (c.workbook)
                sheet = std::make_unique<TXLWorksheet>(c.path, 1, 0);
            else
                sheet = std::make_unique<TCSVWorksheet>(c.path, 0, 0);
            EXPECT_EQ(sheet->CellStore() != nullptr, defer);
            const TCellList* list = sheet->CellData();
            // The counts and the longest value are read first, while a deferred sheet still has
            // its store, so they must be known without any cell.
            ASSERT_EQ(sheet->CellCount(), c.rows * c.cols);
            EXPECT_EQ(list->MaxRow(), c.rows);
            EXPECT_EQ(list->MaxCol(), c.cols);
            EXPECT_EQ(list->Longest(), c.longest);
            if (defer) { // read without making the cells
                // Has to come before the first GetItem below, after which there is no store to
                // read.
                for (const auto& [col, row, value] : c.stored)
                    EXPECT_EQ(sheet->CellStore()->Value(col, row), value);
            }
            EXPECT_EQ(sheet->EditCount(), 0);
            // The sequences of the entry order: stored cells, then the gaps by column.
            std::map<std::pair<int, int>, int> sequence;
            // In the first case 8 cells are stored, among them the empty field of "x,,", and get 1
            // to 8. The gaps follow column by column: column 1, row 3 is 9, then column 2 gives 10
            // and 11 for rows 2 and 3.
            int next = 0;
            for (const auto& [col, row, value] : c.stored)
                sequence[std::make_pair(col, row)] = ++next;
            for (int col = 1; col <= c.cols; ++col)
                for (int row = 1; row <= c.rows; ++row)
                    if (!sequence.count(std::make_pair(col, row)))
                        sequence[std::make_pair(col, row)] = ++next;
            // Runs along with the two loops, so it is always (col - 1) * rows + row - 1, the place
            // of a cell in a full list sorted by column and row.
            int i = 0;
            for (int col = 1; col <= c.cols; ++col)
                for (int row = 1; row <= c.rows; ++row, ++i) {
                    // For a deferred sheet the first pass through here makes all cells.
                    const TWorksheetCell* cell = list->GetItem(i);
                    ASSERT_EQ(cell->Col(), col);
                    ASSERT_EQ(cell->Row(), row);
                    EXPECT_EQ(cell->Sequence(), sequence[std::make_pair(col, row)]) << col << "," << row;
                    EXPECT_EQ(cell->ParentList(), list);
                    // Looking a cell up by position must lead to the same object as its place in
                    // the list.
                    EXPECT_EQ(sheet->GetCell(col, row), cell);
                    // Stays empty for a position that is not stored, which is the value of a
                    // filled in cell.
                    QString value;
                    for (const auto& [sc, sr, sv] : c.stored)
                        if (sc == col && sr == row)
                            value = sv;
                    EXPECT_EQ(cell->Value(), value);
                    // Of the values in these cases only "1" and "12" are numbers; "8 units!" and
                    // "TRUE" are not.
                    EXPECT_EQ(cell->IsNumeric(), value == "1" || value == "12");
                }
            EXPECT_EQ(sheet->CellStore(), nullptr); // made by the first look at a cell
            if (c.workbook && !c.looks) { // the replaced cell's look went with it
                // B1 was first written with the right-aligned style and then again without one, so
                // it ends up on the left. B4 has that style from its only write and keeps it.
                EXPECT_EQ(sheet->GetCell(2, 1)->Alignment(), caLeft);
                EXPECT_EQ(sheet->GetCell(2, 4)->Alignment(), caRight);
            }
            if (c.looks) {
                EXPECT_EQ(sheet->GetCell(3, 2)->Alignment(), caRight);
                EXPECT_EQ(sheet->GetCell(3, 2)->Borders().Top.Style, wcbsThin);
                EXPECT_EQ(sheet->GetCell(3, 2)->Borders().Top.Color, plat::RGB(0, 255, 0));
                EXPECT_EQ(sheet->GetCell(2, 3)->Alignment(), caLeft);
                EXPECT_EQ(sheet->GetCell(2, 3)->Borders().Top.Style, wcbsNone);
            }
            // A new cell of the list goes to its place as before.
            sheet->CellData()->Add(new TEditCell(0, sheet->SheetIndex(), 1, c.rows + 1, 0, QStringLiteral("added")));
            EXPECT_EQ(sheet->CellData()->GetItem(c.rows)->Value(), "added");
        }
    }
    DeferSheetCellsSwitch() = was;
}

// Events of each loaded cell come in the entry order, and a sheet told of
// them has its cells made at once.
TEST(Worksheets, LoadEventsComeInEntryOrder)
{
    const QString csv = writeFile(QStringLiteral("events.csv"), "a,b\nc\n");
    QStringList told;
    // The handler is given each cell as an object, which is why such a sheet cannot put off making
    // them.
    TCSVWorksheet sheet(csv, 0, 0, [&](TObjectBase* o) {
        auto* c = static_cast<TWorksheetCell*>(o);
        told << QStringLiteral("%1,%2=%3").arg(c->Col()).arg(c->Row()).arg(c->Value());
    });
    // The cells of the file come row by row, and the empty position at column 2, row 2 follows at
    // the end. The finished list is sorted by column instead, so "c" comes before "b" there.
    const QStringList entry{"1,1=a", "2,1=b", "1,2=c", "2,2="};
    EXPECT_EQ(told, entry);
    EXPECT_EQ(sheet.CellStore(), nullptr);
    const QStringList listed{"1,1=a", "1,2=c", "2,1=b", "2,2="};
    EXPECT_EQ(SheetCells(sheet), listed);
}

// Plain decimals skip the locale's parser; both must agree to the last bit.
TEST(Worksheets, PlainDecimalsParseAsTheLocaleParsesThem)
{
    QLocale locale(QLocale().name());
    // With group separators refused, a text such as "1,234" is no number where the comma is one.
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    // Besides plain decimals there are texts at the limits of a double: 9007199254740993 is 2 to
    // the power of 53 plus 1, cannot be held exactly and has to round the same way on both paths.
    // Exponents, commas, lone signs and words have to be accepted or refused alike too.
    for (const char* t : {"0.1", "2.675", "-123456789.123456789", "1.", ".5", "-0", "9007199254740993", "000012",
                          "0.30000000000000004", "1e5", "12,5", "1,234", "-", ".", "--1", "1.2.3", " 7", "Port 3"}) {
        const QString text = QString::fromLatin1(t);
        bool ok = false;
        // Trimmed for the locale but not for the tested function, which therefore has to cope with
        // the space in " 7" itself.
        const double want = locale.toDouble(text.trimmed(), &ok);
        double got = 0;
        EXPECT_EQ(TryParseLocaleFloat(text, got), ok) << t;
        // The number means something only if the text was accepted.
        if (ok) {
            EXPECT_EQ(got, want) << t;
        }
    }
}

// Cells in any order, positions written again, sheets widening and
// narrowing: the loaded sheet is the rectangle of the last write at each
// position, whichever order the XML holds them in.
TEST(Worksheets, WorkbookCellsInAnyOrderLoadAsTheLastWriteOfEachPosition)
{
    // Turns a column number counted from 1 into its letters, last letter first. There is no digit
    // for zero, hence the c - 1: 26 gives Z, 27 gives AA, and for 60 the remainder 59 % 26 = 7
    // gives H and 59 / 26 = 2 gives B, so BH.
    auto colName = [](int c) {
        QByteArray n;
        for (; c > 0; c = (c - 1) / 26)
            n.prepend(char('A' + (c - 1) % 26));
        return n;
    };
    // A fixed seed gives the same sheets on each run, so a failing round can be repeated from its
    // number.
    QRandomGenerator rng(9090);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        std::map<std::pair<int, int>, QString> expected; // (row, col)
        QByteArray xml;
        // bounded(n) gives 0 to n - 1, hence the added 1. The first 20 rounds write up to 30
        // cells, which leaves many gaps; the later ones write up to 400.
        const int cells = 1 + rng.bounded(round < 20 ? 30 : 400);
        // Odd rounds may use up to 60 columns, even ones up to 5. In an even round there are at
        // most 40 * 5 = 200 positions for up to 400 writes, so positions are written again.
        const int maxRow = 1 + rng.bounded(40), maxCol = 1 + rng.bounded(round % 2 ? 60 : 5);
        for (int i = 0; i < cells; ++i) {
            const int r = 1 + rng.bounded(maxRow), c = 1 + rng.bounded(maxCol);
            QString text = QString::number(rng.bounded(1000));
            const QByteArray ref = colName(c) + QByteArray::number(r);
            QByteArray cell;
            if (rng.bounded(2)) {
                // Up to eleven x make the lengths vary, so the longest value changes place from
                // round to round.
                text = QStringLiteral("t") + QString(rng.bounded(12), QLatin1Char('x')) + text;
                cell = "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + text.toUtf8() + "</t></is></c>";
            } else {
                cell = "<c r=\"" + ref + "\"><v>" + text.toUtf8() + "</v></c>";
            }
            // A later write to the same position replaces the earlier one, which is the rule the
            // loader is held to.
            expected[{r, c}] = text;
            // Each cell gets a row element of its own, so the same row number can turn up several
            // times and in any order.
            xml += "<row r=\"" + QByteArray::number(r) + "\">" + cell + "</row>";
        }
        const QString path = writeFile(QStringLiteral("any-order.xlsx"), wbtest::xlsxBytes(xml));
        TXLWorksheet sheet(path, 1, 0);
        // Taken from the positions really written, since chance may leave the outer rows and
        // columns of maxRow and maxCol unused.
        int rows = 0, cols = 0;
        for (const auto& [pos, v] : expected) {
            rows = std::max(rows, pos.first);
            cols = std::max(cols, pos.second);
        }
        ASSERT_EQ(sheet.CellData()->MaxRow(), rows);
        ASSERT_EQ(sheet.CellData()->MaxCol(), cols);
        ASSERT_EQ(sheet.CellCount(), rows * cols);
        QString longest;
        ASSERT_NE(sheet.CellStore(), nullptr);
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= cols; ++c) {
                const auto it = expected.find({r, c});
                const QString want = it == expected.end() ? QString() : it->second;
                // Going row by row and replacing only on a strictly greater length keeps the first
                // of several equally long values, as the sheet does.
                if (want.size() > longest.size())
                    longest = want;
                // Read from the store, so the check sees the loaded data before any cell object
                // exists.
                ASSERT_EQ(sheet.CellStore()->Value(c, r), want) << c << "," << r;
            }
        EXPECT_EQ(sheet.CellData()->Longest(), longest);
        // The last row and the last column can come from two different cells, so the corner may
        // never have been written and is then expected to be empty. GetCell comes last because it
        // makes the cells and ends the store.
        const auto last = expected.find(std::make_pair(rows, cols));
        EXPECT_EQ(sheet.GetCell(cols, rows)->Value(), last == expected.end() ? QString() : last->second);
    }
}
