// The roll-paper table: the built-in layouts, the nearest strip height, the
// file as Python's json and xxd read it, and files that must not be taken.
#include "foundation/regutils.h"
#include "panels/model/classQzThermalRollPapers.h"
#include "panels/model/classQzThermalRollPapersHelper.h"
#include "tests/panels/PanelsTestSupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// GoogleTest builds a new fixture for each test, so neither the table nor the temporary folder is
// shared between tests. Files a test writes go away with its folder.
class RollPapers : public PanelsTest {
protected:
    void SetUp() override { table.ResetToBuiltIn(); }

    // The program named must be on the search path. EXPECT is used because the ASSERT macros need
    // a function returning void, so after a failure the output got so far is still returned.
    // Trimming drops the newline that python's print leaves at the end, which would otherwise add
    // an empty item when the caller splits the lines.
    static QString run(const QString& program, const QStringList& args)
    {
        QProcess p;
        p.start(program, args);
        EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    // A failed ASSERT here leaves only this helper, and the calling test runs on. The QFile closes
    // as it goes out of scope, so the bytes are on disk before the table reads them.
    void write(const QString& file, const QByteArray& bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    TQzPaperSizeList table;
    QTemporaryDir dir;
};

TEST_F(RollPapers, BuiltInLayoutsFillTheirRoll)
{
    ASSERT_EQ(table.Count(), 2);
    for (const auto& size : table) {
        EXPECT_TRUE(size->Thermal() && size->Continuous());
        ASSERT_EQ(size->Layouts().Count(), 15) << size->HeightMu();
        // Starting at 0 makes the first strip height positive. The strict comparison below then
        // keeps the heights rising with no duplicates.
        int32_t previous = 0;
        for (const auto& l : size->Layouts()) {
            // Margins and strips must use up the roll exactly. Eight strips of 5000 on the 50000
            // roll take 40000, which leaves 10000 for the two margins together.
            EXPECT_EQ(l->leftMarginMu() + l->rightMarginMu() + l->StripCount() * l->stripHeightMu(), size->HeightMu())
                << size->HeightMu() << " " << l->stripHeightMu();
            EXPECT_GT(l->stripHeightMu(), previous);
            EXPECT_EQ(l->PaperSize(), size.get());
            previous = l->stripHeightMu();
        }
    }
    const TQzPaperLayout* five = table.FindByHeightMu(50000)->FindLayoutByHeightMu(5000);
    ASSERT_TRUE(five);
    EXPECT_EQ(five->leftOffsetMu(), 750);
    EXPECT_EQ(five->StripCount(), 8);
    // Offsets carry a sign: this one is -2000, so code using them must not take them for lengths.
    EXPECT_EQ(table.FindByHeightMu(100000)->FindLayoutByHeightMu(6000)->leftOffsetMu(), -2000);
    EXPECT_EQ(table.GetMinHeightForTitle(matNonAdhesive), 9000);
    EXPECT_EQ(table.GetMinHeightForTitle(matAdhesive), 8000);
    // The table gives 14000 while its 50000 roll alone gives 7000, so the figure for one roll
    // cannot stand in for the figure of the whole table.
    EXPECT_EQ(table.MaxLeftMarginMu(), 14000);
    EXPECT_EQ(table.FindByHeightMu(50000)->MaxLeftMarginMu(), 7000);
    EXPECT_EQ(table.FindByHeightMM(100.0f), table.Items(1));
    // This is the shared table, not the fixture's own, and it must hold both rolls although this
    // test never reset it.
    EXPECT_EQ(ThermalRollPapers().Count(), 2);
}

TEST_F(RollPapers, NearestStripHeightTiesToTheTallerStrip)
{
    const TQzPaperLayoutList& roll50 = table.FindByHeightMu(50000)->Layouts();
    // 17500 lies 2500 from both 15000 and 20000 and goes to the taller. Between 20000 and 23000
    // the middle is 21500: 21499 is still nearer the lower strip, while 21500 is a tie and goes
    // up. Heights beyond either end, 3000 and 30000, take the shortest and the tallest strip.
    // Asking for 0 finds no layout, which the loop turns into 0.
    const struct {
        int32_t asked, found;
    } cases[] = {{17500, 20000}, {16000, 15000}, {30000, 25000}, {3000, 4000}, {12000, 12000}, {21499, 20000},
                 {21500, 23000}, {0, 0}};
    for (const auto& c : cases) {
        const TQzPaperLayout* l = roll50.FindClosestMu(c.asked);
        EXPECT_EQ(l ? l->stripHeightMu() : 0, c.found) << c.asked;
    }
    // The look-up in millimetres is exact, unlike FindClosestMu. 4.9999 mm is 4999.9 Mu, so
    // rounding to the nearest unit would find the 5000 strip here.
    EXPECT_EQ(roll50.FindByHeightMM(4.9999f), nullptr);
    EXPECT_EQ(roll50.FindByHeightMM(5.0f)->stripHeightMu(), 5000);
    EXPECT_EQ(TQzPaperLayoutList(nullptr).FindClosestMu(5000), nullptr);
}

TEST_F(RollPapers, ListTextsAndSplitCodes)
{
    const TQzPaperSize& roll50 = *table.FindByHeightMu(50000);
    EXPECT_EQ(roll50.GetDescription(unitMM), QStringLiteral("50mm Roll Width"));
    EXPECT_EQ(roll50.GetDescription(unitInch), QStringLiteral("1.969in Roll Width"));
    EXPECT_EQ(roll50.Layouts().Items(1)->GetDescription(unitMM), QStringLiteral("5mm"));
    // 5 mm is 0.19685 inch and shows as 0.2, while the roll width of 1.9685 inch above keeps three
    // decimals. The two texts do not share a precision.
    EXPECT_EQ(roll50.Layouts().Items(1)->GetDescription(unitInch), QStringLiteral("0.2in"));

    // Entries already in the list stay in front, so the index returned counts them too. The 17500
    // asked for ties to the 20000 strip, the layout at index 12, which stands at 2 + 12 = 14 among
    // the 17 entries.
    TPaperLayoutEntries entries{{QStringLiteral("first"), nullptr}, {QStringLiteral("second"), nullptr}};
    EXPECT_EQ(ListPaperLayouts(roll50, entries, 17500, unitMM), 2 + 12);
    ASSERT_EQ(entries.size(), 17);
    EXPECT_EQ(entries[2].first, QStringLiteral("4mm"));
    EXPECT_EQ(entries[14].second->stripHeightMu(), 20000);
    // With 0 asked nothing is nearest and the result is -1, yet all 15 layouts are still listed. A
    // caller must check the index before using it.
    TPaperLayoutEntries none;
    EXPECT_EQ(ListPaperLayouts(roll50, none, 0, unitMM), -1);
    EXPECT_EQ(none.size(), 15);

    // The expected codes start at 11 and fit one for each full 4000 Mu of strip height, with at
    // least one: 12000 gives three, 25000 gives six, and 3000, which holds no full 4000, still
    // gives one.
    const struct {
        int32_t height;
        const char* codes;
    } splits[] = {{12000, "11,12,13"}, {4000, "11"}, {3000, "11"}, {25000, "11,12,13,14,15,16"}};
    for (const auto& s : splits)
        EXPECT_EQ(LayoutSplitCodes(TQzPaperLayout(s.height, 2, 0, 0)), QString::fromLatin1(s.codes)) << s.height;
}

TEST_F(RollPapers, SavedFileAsAnIndependentReaderSeesIt)
{
    table.FindByHeightMu(50000)->Layouts().Items(0)->SetStripAdjustMu(-150);
    // Set by hand, so that the check after the save shows SaveToFile clearing the flag.
    table.SetModified(true);
    const QString file = dir.filePath(QStringLiteral("qzpapers.json"));
    table.SaveToFile(file);
    EXPECT_FALSE(table.Modified());
    EXPECT_EQ(run(QStringLiteral("xxd"), {QStringLiteral("-l"), QStringLiteral("4"), QStringLiteral("-p"), file}),
              QStringLiteral("7b0a2020")); // "{", LF, two blanks: no byte-order mark
    // Python's dict keeps the order of the keys in the file, so writing it out again with an
    // indent of 2 must give the same text. A parse error or a failed assert ends the script with a
    // non-zero exit code, which run() reports together with the error output.
    const QString script = QStringLiteral(
        "import json,sys\n"
        "text=open(sys.argv[1],encoding='utf-8').read()\n"
        "d=json.loads(text)\n"
        "assert text.rstrip()==json.dumps(d,indent=2), 'not indented by 2'\n"
        "print(','.join(d.keys()))\n"
        "s=d['sizes'][0]\n"
        "print(','.join(s.keys()))\n"
        "print(','.join(s['layouts'][0].keys()))\n"
        "print(s['layouts'][0]['stripAdjustMu'], s['layouts'][3]['leftOffsetMu'], len(d['sizes'][1]['layouts']))\n");
    const QStringList lines = run(QStringLiteral("python3"), {QStringLiteral("-c"), script, file})
                                  .split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("minHeightForTitles_matNonAdhesive,minHeightForTitles_matAdhesive,sizes"));
    EXPECT_EQ(lines[1], QStringLiteral("heightMu,continuous,thermal,layouts"));
    EXPECT_EQ(lines[2],
              QStringLiteral("leftMarginMu,rightMarginMu,stripHeightMu,stripCount,leftOffsetMu,stripAdjustMu"));
    EXPECT_EQ(lines[3], QStringLiteral("-150 0 15"));

    // The saved text reads back to the same table.
    TQzPaperSizeList again;
    again.LoadFromFile(file);
    // Comparing the two texts covers every value that is saved at once, the adjustment of -150
    // included.
    EXPECT_EQ(again.toJson(), table.toJson());
    EXPECT_EQ(again.FileName(), file);
}

TEST_F(RollPapers, FileValuesAndMinimumHeights)
{
    const QString file = dir.filePath(QStringLiteral("qzpapers.json"));
    // A byte-order mark, a minimum below the floor, one missing, a layout as
    // tall as its roll, and optional keys left out.
    write(file, "\xEF\xBB\xBF{\"minHeightForTitles_matAdhesive\": 5000, \"sizes\": [{\"heightMu\": 30000, "
                "\"continuous\": false, \"thermal\": true, \"layouts\": ["
                "{\"leftMarginMu\": 1000, \"rightMarginMu\": 1000, \"stripHeightMu\": 14000, \"stripCount\": 2},"
                "{\"leftMarginMu\": 0, \"rightMarginMu\": 0, \"stripHeightMu\": 30000, \"stripCount\": 1}]}]}");
    // The first layout fits, 2 x 14000 plus margins of 1000 each making 30000, and stays. The
    // second is as tall as the roll and is dropped. The adhesive minimum of 5000 is raised to
    // 8000, and the missing one comes out as 9000.
    table.LoadFromFile(file);
    ASSERT_EQ(table.Count(), 1);
    const TQzPaperSize& s = *table.Items(0);
    EXPECT_FALSE(s.Continuous());
    ASSERT_EQ(s.Layouts().Count(), 1);
    EXPECT_EQ(s.Layouts().Items(0)->leftOffsetMu(), 0);
    EXPECT_EQ(s.Layouts().Items(0)->StripAdjustMu(), 0);
    EXPECT_EQ(table.GetMinHeightForTitle(matAdhesive), 8000);
    EXPECT_EQ(table.GetMinHeightForTitle(matNonAdhesive), 9000);

    // No file: the name is kept, and the first save makes the file.
    const QString missing = dir.filePath(QStringLiteral("sub-missing.json"));
    // Back to two rolls, so that the count after the load shows a missing file leaving the table
    // as it was.
    table.ResetToBuiltIn();
    table.LoadFromFile(missing);
    EXPECT_EQ(table.Count(), 2);
    table.Save();
    EXPECT_TRUE(QFile::exists(missing));
}

TEST_F(RollPapers, EntriesThatWouldBreakTheArithmeticAreSkipped)
{
    // Each size or layout object below is bad in one way; the good ones stay.
    const QByteArray text = R"({"sizes": [
        {"continuous": true, "thermal": true, "layouts": []},
        {"heightMu": "50000", "continuous": true, "thermal": true},
        {"heightMu": 0, "continuous": true, "thermal": true},
        {"heightMu": -5, "continuous": true, "thermal": true},
        {"heightMu": 40000, "continuous": 1, "thermal": true},
        {"heightMu": 40000, "continuous": true, "thermal": true, "layouts": {}},
        {"heightMu": 40000, "continuous": true, "thermal": true, "layouts": [
            {"rightMarginMu": 0, "stripHeightMu": 10000, "stripCount": 4, "leftMarginMu": 0},
            {"leftMarginMu": 0, "rightMarginMu": 0, "stripHeightMu": 10000},
            {"leftMarginMu": 0, "rightMarginMu": 0, "stripHeightMu": 0, "stripCount": 4},
            {"leftMarginMu": 0, "rightMarginMu": 0, "stripHeightMu": 10000, "stripCount": 0},
            {"leftMarginMu": 0, "rightMarginMu": 0, "stripHeightMu": -10000, "stripCount": 4},
            {"leftMarginMu": 0, "rightMarginMu": 0, "stripHeightMu": 10.5, "stripCount": 4},
            {"leftMarginMu": 0, "rightMarginMu": 0, "stripHeightMu": 10000, "stripCount": "4"},
            {"leftMarginMu": 0, "rightMarginMu": 0, "stripHeightMu": 10000, "stripCount": 4, "leftOffsetMu": null},
            {"leftMarginMu": 0, "rightMarginMu": 0, "stripHeightMu": 1e12, "stripCount": 4},
            "not an object"
        ]}
    ]})";
    // One size with one good layout is enough for the text to be taken. The surviving layout has
    // its keys in another order, so order does not matter. Numbers given as strings, 10.5, 1e12
    // (too large for 32 bits) and 1 in place of a boolean each drop their entry, and an optional
    // key may be absent but not null.
    ASSERT_TRUE(table.fromJson(QString::fromUtf8(text)));
    ASSERT_EQ(table.Count(), 1);
    ASSERT_EQ(table.Items(0)->HeightMu(), 40000);
    ASSERT_EQ(table.Items(0)->Layouts().Count(), 1);
    EXPECT_EQ(table.Items(0)->Layouts().Items(0)->StripCount(), 4);

    // Texts that leave no roll width with a layout are not taken.
    const char* refused[] = {
        R"({"sizes": []})",
        R"({"sizes": {}})",
        R"({"minHeightForTitles_matAdhesive": 20000})",
        R"({"sizes": [{"heightMu": 40000, "continuous": true, "thermal": true}]})",
        R"({"sizes": [{"heightMu": 40000, "continuous": true, "thermal": true, "layouts": [
            {"leftMarginMu": 0, "rightMarginMu": 0, "stripHeightMu": 40000, "stripCount": 1}]}],
            "minHeightForTitles_matAdhesive": 20000})",
        "[1, 2]",
        "{\"sizes\": [",
        "",
    };
    table.ResetToBuiltIn();
    // A refused text must change nothing. Two of the texts carry a minimum height of 20000, which
    // would show here if it were applied before the sizes had been judged.
    const QString before = table.toJson();
    for (const char* t : refused) {
        EXPECT_FALSE(table.fromJson(QString::fromUtf8(t))) << t;
        EXPECT_EQ(table.toJson(), before) << t;
    }
    const QString file = dir.filePath(QStringLiteral("bad.json"));
    write(file, "{\"sizes\": []}");
    table.LoadFromFile(file);
    EXPECT_EQ(table.Count(), 2);
}

} // namespace
