/*
 * Saves an import macro, a workbook together with its output streams, and loads it into fresh
 * objects to check what comes back. The saving side is a MacroSetup, whose CSV file has to be
 * written first. The text returns through LoadFromFile or FromJson; the number passed to them sets
 * how many streams are shown, and the last flag of FromJson allows sheets to be added to a
 * workbook that has some. Broken input must throw and leave the workbook and the stream list as
 * they were. The macro holds pointers to both, so they are declared before it and outlive it.
 */
#include "import/classWorksheetMacro.h"
#include "tests/import/MacroSetup.h"
#include "tests/import/ImportTestSupport.h"
#include "tests/import/WorkbookTestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

using wbtest::writeFile;

namespace {

// Joins each cell's sequence number and value, as in "1:q", so that one comparison covers order,
// numbering and content.
QStringList SequencedValues(const TBaseCellList& list)
{
    QStringList r;
    for (int i = 0; i < list.Count(); ++i)
        r << QStringLiteral("%1:%2").arg(list.GetItem(i)->Sequence()).arg(list.GetItem(i)->Value());
    return r;
}

} // namespace

TEST(Macro, SavedAndOpenedGivesTheSameImportBack)
{
    const QString csv = writeFile(QStringLiteral("macro.csv"), "A-1,x\n3,4");
    MacroSetup saved(csv);
    const QString path = wbtest::tempPath(QStringLiteral("round.xli2"));
    ASSERT_TRUE(saved.macro.SaveToFile(path, false));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The unlocked file is UTF-8 with a byte-order mark, and "OEM" has to be the first member of
    // the JSON object.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF{\"OEM\":"));
    EXPECT_FALSE(bytes.contains('\n'));

    // The sheet now holds another value where a selected cell was stored.
    writeFile(QStringLiteral("macro.csv"), "A-1,A-2\n3,4");
    // Loading into a new workbook means that nothing can survive from the saved one except through
    // the file.
    TQzWorkbook wb;
    TOutputStreamList streams;
    TWorksheetImportMacro macro(&wb, &streams);
    int sheetsAdded = 0, streamsAdded = 0;
    TWorksheetImportMacro::Handlers h;
    h.OnAddWorksheet = [&](TObjectBase*) { ++sheetsAdded; };
    h.OnAddOutputStream = [&](TObjectBase*) { ++streamsAdded; };
    ASSERT_TRUE(macro.LoadFromFile(path, 4, false, h));
    EXPECT_EQ(sheetsAdded, 2);
    EXPECT_EQ(streamsAdded, 4);
    ASSERT_EQ(wb.Count(), 2);
    // The CSV sheet is stored as a link, so the load reads the changed file and finds A-2 at
    // column 2, row 1. The pasted sheet has no file to return to, so its text must travel inside
    // the macro.
    EXPECT_EQ(wb.GetSheet(0)->GetCell(2, 1)->Value(), "A-2");
    EXPECT_EQ(wb.GetSheet(1)->GetCell(2, 1)->Value(), "q");
    ASSERT_EQ(streams.size(), 4u);
    const TOutputStream& first = *streams[0];
    EXPECT_EQ(first.StreamName(), "Line 1");
    EXPECT_EQ(first.Color(), plat::RGB(0, 20, 30));
    // The fourth stream was made with i = 3, so its red part is 10 * 3 = 30.
    EXPECT_EQ(streams[3]->Color(), plat::RGB(30, 20, 30));
    // renumbered in stored order, the current sheet value taken
    EXPECT_EQ(SequencedValues(*first.Selected()), QStringList({"1:A-1", "2:A-2"}));
    EXPECT_EQ(first.Selected()->MergeMode(), clmmMergeAcrossSheets);
    EXPECT_EQ(first.Selected()->MergeSeparator(), "-");
    // The quantity was stored as 2, but the sheet holds 3 at column 1, row 2, and the sheet wins.
    EXPECT_EQ(SequencedValues(*first.Quantity()), QStringList({"1:3"}));
    EXPECT_EQ(SequencedValues(*first.Deselected()), QStringList({"1:q"}));
    EXPECT_TRUE(first.Decorators()->Prefixes()->Enabled());
    ASSERT_EQ(first.Decorators()->Prefixes()->Count(), 1);
    EXPECT_TRUE(streams[1]->Selected()->Interleave());
    ASSERT_EQ(first.Output()->Count(), 1); // merged across the row, with the prefix
    EXPECT_EQ(first.Output()->Strings(0), "<A-1-A-2");
    EXPECT_EQ(macro.FileStreamCount(), 4);
}

// The count given to FromJson changes what is shown, not what is read: with fewer lines than
// stored streams the rest are hidden, with more, empty streams are appended.
TEST(Macro, StreamCountsHideOrAddLines)
{
    const QString csv = writeFile(QStringLiteral("count.csv"), "a");
    MacroSetup saved(csv);
    const QString json = saved.macro.AsJson();
    {
        TQzWorkbook wb;
        TOutputStreamList streams;
        TWorksheetImportMacro macro(&wb, &streams);
        ASSERT_TRUE(macro.FromJson(json, 2, false));
        ASSERT_EQ(streams.size(), 4u);
        EXPECT_TRUE(streams[1]->Visible());
        EXPECT_FALSE(streams[2]->Visible());
        EXPECT_FALSE(streams[3]->Visible());
        EXPECT_EQ(streams[2]->Output()->Count(), 0); // not merged
        // A hidden stream is still loaded and keeps its place in the numbering.
        EXPECT_EQ(streams[3]->LineNumber(), 4);
    }
    TQzWorkbook wb;
    TOutputStreamList streams;
    TWorksheetImportMacro macro(&wb, &streams);
    ASSERT_TRUE(macro.FromJson(json, 6, false));
    ASSERT_EQ(streams.size(), 6u);
    // This counts the streams found in the macro, so the two added to reach six are left out.
    EXPECT_EQ(macro.FileStreamCount(), 4);
    EXPECT_EQ(streams[4]->LineNumber(), 5);
    EXPECT_EQ(streams[5]->LineNumber(), 6);
    EXPECT_TRUE(streams[5]->Visible());
    // An added stream continues the line numbers, takes the colour of the last stored stream and
    // starts without cells.
    EXPECT_EQ(streams[5]->Color(), streams[3]->Color());
    EXPECT_EQ(streams[5]->Count(), 0);

    // A workbook that already has sheets keeps them unless forced.
    TOutputStreamList more;
    TWorksheetImportMacro again(&wb, &more);
    ASSERT_TRUE(again.FromJson(json, 0, false));
    EXPECT_EQ(wb.Count(), 2);
    ASSERT_TRUE(again.FromJson(json, 0, true));
    // The forced load appends the macro's two sheets to the two already there.
    EXPECT_EQ(wb.Count(), 4);
}

TEST(Macro, StoredListStatesAndEditCellsComeBack)
{
    // Enumerations are stored as numbers, so ViewStyle 2 must come back as xovRelaxed and
    // MergeMode 2 as clmmMergeAcrossSheets. The cell with "OldValue" and "Modified" must come back
    // as an edit cell in the sheet.
    const char* json = R"({"Workbook":{"ViewStyle":2,"FontStyle":1,"LinkToFile":1,"Sheets":[
        {"Filename":"","SheetIndex":1,"Cells":{"Cells":[{"Modified":1,"OldValue":"was","Sheet":1,"Value":"now","Row":1,"Col":1}]}}]},
      "Streams":[{"StreamName":"S","Selected":{"Interleave":1,"MergeMode":0,"Cells":[]},"Quantity":{"Cells":[]}},
                 {"Selected":{"Interleave":0,"MergeMode":2,"Cells":[]},"Quantity":{"Cells":[]}}]})";
    TQzWorkbook wb;
    TOutputStreamList streams;
    TWorksheetImportMacro macro(&wb, &streams);
    ASSERT_TRUE(macro.FromJson(QString::fromUtf8(json), 2, false));
    EXPECT_EQ(wb.ViewStyle(), xovRelaxed);
    EXPECT_EQ(wb.FontStyle(), ofSans);
    auto* edit = dynamic_cast<TEditCell*>(wb.GetSheet(0)->GetCell(1, 1));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->Value(), "now");
    // The new value is kept, but the stored Modified of 1 is not: after a load the cell counts as
    // unmodified.
    EXPECT_FALSE(edit->Modified());
    EXPECT_TRUE(streams[0]->Selected()->Interleave());
    EXPECT_EQ(streams[1]->Selected()->MergeMode(), clmmMergeAcrossSheets);

    // Without "Streams" only the workbook is read.
    TQzWorkbook wb2;
    TOutputStreamList none;
    TWorksheetImportMacro only(&wb2, &none);
    // Here "Workbook" is a bare array of sheets, not an object with "Sheets"; both forms are read.
    // The count of 3 adds no empty streams when "Streams" is absent.
    ASSERT_TRUE(only.FromJson(QStringLiteral(R"({"Workbook":[{"SheetIndex":1,"Filename":""}]})"), 3, false));
    EXPECT_EQ(wb2.Count(), 1);
    EXPECT_TRUE(none.empty());
}

TEST(Macro, AMacroThatFailsPartWayAddsNothing)
{
    // In order: a second stream without "Selected" after a good first one, a cell with nothing but
    // a value, "Streams" as an object, a sheet without "SheetIndex", "Workbook" as a string, an
    // array at the root, and text that breaks off. The first three come after a valid sheet, so
    // sheets must not reach the workbook before the streams have been read.
    const char* const bad[] = {
        R"({"Workbook":[{"SheetIndex":1,"Filename":""}],"Streams":[{"Selected":{"Cells":[]},"Quantity":{"Cells":[]}},{"Quantity":{"Cells":[]}}]})",
        R"({"Workbook":[{"SheetIndex":1,"Filename":""}],"Streams":[{"Selected":{"Cells":[{"Value":"x"}]},"Quantity":{"Cells":[]}}]})",
        R"({"Workbook":[{"SheetIndex":1,"Filename":""}],"Streams":{}})",
        R"({"Workbook":[{"Filename":""}],"Streams":[]})",
        R"({"Workbook":"nothing"})",
        R"([1,2])",
        R"({"Workbook":)",
    };
    for (const char* json : bad) {
        TQzWorkbook wb;
        TOutputStreamList streams;
        // One stream is there beforehand, so a load that cleared the list before failing would
        // show up as well as one that added to it.
        streams.push_back(std::make_unique<TOutputStream>());
        TWorksheetImportMacro macro(&wb, &streams);
        EXPECT_THROW(macro.FromJson(QString::fromUtf8(json), 3, true), plat::Exception) << json;
        EXPECT_EQ(wb.Count(), 0) << json;
        EXPECT_EQ(streams.size(), 1u) << json;
    }
}

TEST(Macro, LockedAndPlainFilesOpenAlike)
{
    const QString csv = writeFile(QStringLiteral("locked.csv"), "a,b");
    MacroSetup saved(csv);
    const QString locked = wbtest::tempPath(QStringLiteral("locked.xli2"));
    ASSERT_TRUE(saved.macro.SaveToFile(locked, true));
    QFile f(locked);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The locked form has its own leading bytes, and member names such as "Streams" cannot be read
    // in it.
    EXPECT_TRUE(bytes.startsWith("\xD1\xE1\x4D\x44\x50"));
    EXPECT_FALSE(bytes.contains("Streams"));
    // A plain file without the byte-order mark opens too.
    const QString plain = writeFile(QStringLiteral("plain.xli2"), saved.macro.AsJson().toUtf8());
    for (const QString& path : {locked, plain}) {
        TQzWorkbook wb;
        TOutputStreamList streams;
        TWorksheetImportMacro macro(&wb, &streams);
        // Path and count are all the loader gets, so it has to tell the two forms apart by their
        // content.
        ASSERT_TRUE(macro.LoadFromFile(path, 4, false)) << path.toStdString();
        EXPECT_EQ(wb.Count(), 2);
        EXPECT_EQ(streams.size(), 4u);
    }
}
