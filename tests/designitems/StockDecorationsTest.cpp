// What the stock carries on the design: pre-print items, the extra areas of
// wrap-around and two-part stock from the stock table, the maker's artwork;
// and the export routines' file names and copies.
#include "designer/DesignBox.h"
#include "designer/DesignBoxShapes.h"
#include "designer/DesignBoxUnits.h"
#include "designitems/DesignBoxHelper.h"
#include "designitems/classWorkshopTemplatesEx.h"
#include "designitems/functions_Pardelle.h"
#include "document/CNTSet.h"
#include "document/GraphicField.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/TmpSet.h"
#include "foundation/regutils.h"
#include "tests/designitems/JobDesignTestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Edges may differ by up to 2 micrometres (0.002 mm), which absorbs rounding but still catches a
// shift of 0.01 mm. The last two arguments are the right and bottom edges, not a width and a
// height.
bool sameRect(const TDesignBoxBaseItem* i, double l, double t, double r, double b)
{
    const TRectF x = i->BoundsRectMM();
    auto near = [](double a, double e) { return std::abs(a - e) < 0.002; };
    return near(x.Left, l) && near(x.Top, t) && near(x.Right, r) && near(x.Bottom, b);
}

// SetUp fills only the job; the box stays empty until a test calls layOut. That lets a test add
// its own pre-print definition before the layout, and lets the artwork test count items in an
// empty box.
class StockDecorations : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterJobDesignClasses(); }
    void SetUp() override
    {
        // The job measures in micrometres, so this is 100 x 60 mm.
        job.MakeNewTemplate(100000, 60000);
        // The job is current only while a test runs: TearDown sets it back to null before the
        // fixture destroys the job, so no pointer to a dead job is left for the next test.
        SetCurrentJob(&job);
        // Two cut templates 40 x 20 mm; the label sits 3 mm below the template's top.
        job.MakeCutTemplate(10000, 10000, 40000, 20000);
        // Starts 45 mm to the right of the first template (55000 - 10000). The tests use that step
        // to tell the second template's items from the first's.
        job.MakeCutTemplate(55000, 10000, 40000, 20000);
        job.CounterSet->MakeNewCounter(QStringLiteral("Build 1"))->MakeNewWheel(QString())->SetCommaText(QStringLiteral("A,B"));
        // Each label is inset 2 mm from the left of its cut template (12000 - 10000) and 3 mm from
        // the top. The bricks below use the same rectangles.
        for (int32_t left : {12000, 57000})
            job.MakeUserTemplate(left, 13000, 36000, 14000, 0, QStringLiteral("List1"));
        for (int32_t left : {12000, 57000})
            job.MakeLabelBrick(left, 13000, 36000, 14000, 0, QStringLiteral("Build 1"), QStringLiteral("Build 1"));
    }
    void TearDown() override { SetCurrentJob(nullptr); }
    // ASSERT_TRUE needs a function that returns void, and on failure it leaves only this function;
    // the calling test then goes on.
    void layOut()
    {
        TDesignPageLayout layout;
        ASSERT_TRUE(TDesignBoxHelper::loadTemplateMB(box, job, 0, 0, clWhite, false, true, false, false, layout));
    }

    // Declared before the box and so destroyed after it: design items keep pointers to the job's
    // fields, which outlive them this way.
    TJobSet job{nullptr};
    TDesignBox box;
};

TEST_F(StockDecorations, StockAreasBesideEachCutTemplate)
{
    layOut();
    // For the two-part stock, the 19 mm part is centred on the 20 mm template: 10 + (20 - 19) / 2
    // = 10.5, down to 29.5. Across, it runs from the template's right edge, 10 + 40 = 50, to 75,
    // or from 10 - 25 = -15 to the left edge, so a negative position is valid.
    const struct {
        const char* part;
        bool thermal;
        double l, t, r, b; // first template (left 10, top 10, 40 x 20 mm)
        // The hatched cases are the wrap-around tails, as wide as the template. The first starts
        // at the template's bottom, 10 + 20 = 30. The distributor's starts below the 14 mm label
        // plus twice its 3 mm offset, 10 + 14 + 6, which in this layout is also 30.
        bool hatched;
    } cases[] = {
        // Two-part 25 x 19: after the label on a roll, before it on a sheet.
        {"QV-2P025-019", true, 50, 10.5, 75, 29.5, false},
        {"qv-2p025-019", false, -15, 10.5, 10, 29.5, false},
        // Wrap-around 25 x 25: the tail below the template.
        {"QV-WA025-025", false, 10, 30, 50, 34, true},
        // A distributor's wrap-around stock: twice the label's offset above its tail.
        {"DW-51038T", false, 10, 10 + 14 + 6, 50, 47, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        const TDesignBoxItemArray made = TDesignBoxHelper::AddLabelStockShapes(box, QString::fromUtf8(c.part), c.thermal);
        // One shape for each of the two cut templates; the check must stop the test here because
        // both elements are indexed below.
        ASSERT_EQ(made.size(), 2u);
        EXPECT_TRUE(sameRect(made[0], c.l, c.t, c.r, c.b))
            << made[0]->BoundsRectMM().Left << "," << made[0]->BoundsRectMM().Top << ","
            << made[0]->BoundsRectMM().Right << "," << made[0]->BoundsRectMM().Bottom;
        // The table gives only the first template's rectangle. The second shape is the same one
        // moved by the distance between the templates, 55 - 10 = 45 mm.
        EXPECT_NEAR(made[1]->BoundsRectMM().Left - made[0]->BoundsRectMM().Left, 45, 0.002);
        auto* rect = dynamic_cast<TDesignBoxItemFilledShape*>(made[0]);
        ASSERT_TRUE(rect);
        // Compared as a whole set: the shape prints, and any further option on it would fail the
        // test.
        EXPECT_EQ(rect->Options(), (TItemOptions{TItemOption::canPrint}));
        EXPECT_EQ(rect->Brush().Style(), c.hatched ? TBrushStyle::bsFDiagonal : TBrushStyle::bsClear);
        // All three bytes are equal, so this light grey is the same in RGB and in BGR order.
        EXPECT_EQ(rect->Pen().Color(), TColor(0xDCDCDC));
        // The box is shared by all cases, so each one takes its shapes out again before the next
        // adds its own.
        for (auto* i : made)
            box.Items().Remove(i);
    }
    // A part number the stock table does not know gives an empty array rather than an error.
    EXPECT_TRUE(TDesignBoxHelper::AddLabelStockShapes(box, QStringLiteral("NOT-LISTED"), true).empty());
}

TEST_F(StockDecorations, PrePrintItemsFollowTheirFields)
{
    TLabelDefinition* pre = job.MakePreprintLabelDefinition(40000, 20000, QStringLiteral("PrePrint"));
    // Left, top, width and length of a line that stands upright after the 90 degree rotation. On
    // the second template, at 55 and 10 mm, it covers 55 + 1 = 56 to 56.3 across and 10 + 2 = 12
    // to 27 down.
    auto* line = static_cast<TQzLineField*>(pre->MakeLineField(1000, 2000, 300, 15000, QStringLiteral("pp_Line")));
    line->SetmuLineWidth(300);
    line->SetRotation(90);
    // One field class serves both shapes; the two flags set below decide whether a rectangle or an
    // ellipse item is made from it.
    auto* rect = static_cast<TQzShapeField*>(pre->MakeShapeField(5000, 5000, 10000, 8000, QStringLiteral("Box")));
    rect->SetShapeRectAngle(true);
    rect->SetShapeElipse(false);
    rect->SetShapeColor(plat::RGB(200, 0, 0));
    rect->SetmuShapeLineWidth(500);
    auto* ellipse = static_cast<TQzShapeField*>(pre->MakeShapeField(20000, 5000, 8000, 8000, QStringLiteral("Ring")));
    ellipse->SetShapeRectAngle(false);
    ellipse->SetShapeElipse(true);
    pre->MakeTextField(0, 0, 1000, 1000, QStringLiteral("Text")); // adds nothing
    layOut();

    // Sorting the templates fixes the order of the result: items 0 to 2 lie on the left template,
    // items 3 to 5 on the right one.
    const TDesignBoxItemArray cuts = TDesignBoxHelper::GetSortedCutTemplates(box, false);
    const TDesignBoxItemArray items = TDesignBoxHelper::AddPrePrintItems(box, job.TemplateSet, cuts);
    ASSERT_EQ(items.size(), 6u); // three shown fields on each of two templates
    // Unlike the stock shapes, pre-print items do not even have canPrint.
    for (auto* i : items)
        EXPECT_TRUE(i->Options().IsEmpty());
    // The second template is the one to check, as its offset of 55 mm differs from the first's 10
    // mm: an item placed without regard to its own template would show up.
    const TDesignBoxItemArray second(items.begin() + 3, items.end());
    // Back to front, as the fields stack.
    auto* l = dynamic_cast<TDesignLinePrePrint*>(second[0]);
    auto* r = dynamic_cast<TDesignRectanglePrePrint*>(second[1]);
    auto* e = dynamic_cast<TDesignEllipsePrePrint*>(second[2]);
    ASSERT_TRUE(l && r && e);
    EXPECT_EQ(l->BaseField(), line);
    EXPECT_EQ(l->Angle(), 270); // a line at 90 shows at 270
    EXPECT_NEAR(l->PenWidthMM(), 0.3, 1e-9);
    EXPECT_TRUE(sameRect(l, 56, 12, 56.3, 27));
    EXPECT_EQ(r->Pen().Color(), TColor(plat::RGB(200, 0, 0)));
    // This pen's width is held in design pixels, so the field's 500 micrometres have to be
    // converted before comparing; the line above is read in millimetres instead.
    EXPECT_EQ(r->Pen().Width(), DesignMuToPixels(500));
    EXPECT_EQ(r->Brush().Style(), TBrushStyle::bsClear);
    EXPECT_TRUE(sameRect(r, 60, 15, 70, 23));

    // A template without pre-printing adds nothing.
    job.TemplateSet->DestroyPrePrintLabelDefinition(pre);
    // The same cut templates are passed again, so the empty result can only come from the missing
    // definition.
    EXPECT_TRUE(TDesignBoxHelper::AddPrePrintItems(box, job.TemplateSet, cuts).empty());
}

TEST_F(StockDecorations, ArtworkOfTheStock)
{
    const QString folder = GetDataFolder() + QStringLiteral("Browser/Artwork");
    // Clears what an earlier, aborted run may have left, so that the next call meets a missing
    // folder, which must give an empty result and no failure.
    QDir(folder).removeRecursively();
    EXPECT_TRUE(TDesignBoxHelper::LoadArtworkItems(box, QStringLiteral("QV/ART 1")).empty());
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        // A separate box in its own scope: it is gone before loading starts, so the items found
        // later come from the file alone.
        TDesignBox art;
        auto* text = new TDesignBoxItemText(&art);
        art.Items().Add(text, {1, 1, 20, 6});
        text->SetText(QStringLiteral("Maker"));
        // Saved with a full background on purpose: the loader has to turn it to clear, as checked
        // below.
        text->SetTextBackgroundStyle(TTextBackgroundStyle::tbsFullRect);
        art.Items().Add(new TDesignBoxItemRectangle(&art), {2, 8, 30, 12});
        // The part number's slash cannot be part of the file name.
        art.SaveToFile(folder + QStringLiteral("/QVART 1.bga"));
    }
    const TDesignBoxItemArray items = TDesignBoxHelper::LoadArtworkItems(box, QStringLiteral("QV/ART 1"));
    ASSERT_EQ(items.size(), 2u);
    // The loaded items are not only returned but also placed in the box.
    EXPECT_EQ(box.Items().Count(), 2);
    for (auto* i : items)
        EXPECT_EQ(i->Options(), (TItemOptions{TItemOption::canPrint}));
    auto* text = dynamic_cast<TDesignBoxItemBaseText*>(items[0]);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->TextBackgroundStyle(), TTextBackgroundStyle::tbsClear);

    // A damaged artwork file adds nothing.
    QFile bad(folder + QStringLiteral("/BAD.bga"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The first entry is a valid rectangle and the second is a plain number. Loading is all or
    // nothing: the good rectangle must not stay behind, so the count remains 2.
    bad.write("{\"items\":[{\"obj\":\"TDesignBoxItemRectangle\"},7]}");
    // Closing writes out the buffered text before the loader opens the file.
    bad.close();
    EXPECT_TRUE(TDesignBoxHelper::LoadArtworkItems(box, QStringLiteral("BAD")).empty());
    EXPECT_EQ(box.Items().Count(), 2);
    QDir(folder).removeRecursively();
}

TEST(WorkshopTemplates, BuiltInTableAndLookUp)
{
    // The resource read by an independent JSON reader.
    QFile f(QStringLiteral(QV_SOURCE_DIR "/designitems/resources/workshop/WorkshopTemplatesEx.json"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Text that cannot be parsed gives an empty array here, which the size check then stops.
    const QJsonArray rows = QJsonDocument::fromJson(f.readAll()).array();
    ASSERT_EQ(rows.size(), 42);
    int wrap = 0, twoPart = 0;
    for (const QJsonValue& v : rows) {
        const QJsonObject o = v.toObject();
        // Exactly five keys in every row, so a missing or an additional one fails.
        EXPECT_EQ(o.keys().size(), 5);
        const bool wa = o[QStringLiteral("Type")].toString() == QStringLiteral("WA");
        // A bool adds 0 or 1. The totals of 33 and 9 make up all 42 rows, so no row has a third
        // type.
        wrap += wa;
        twoPart += o[QStringLiteral("Type")].toString() == QStringLiteral("2P");
        EXPECT_EQ(o[QStringLiteral("Transparent")].toBool(), wa);
        EXPECT_GE(o[QStringLiteral("WidthMM")].toDouble(), 12);
        EXPECT_LE(o[QStringLiteral("WidthMM")].toDouble(), 54);
        EXPECT_GE(o[QStringLiteral("HeightMM")].toDouble(), 3);
        EXPECT_LE(o[QStringLiteral("HeightMM")].toDouble(), 132);
    }
    EXPECT_EQ(wrap, 33);
    EXPECT_EQ(twoPart, 9);
    const TWorkshopTemplateListEx& builtIn = BuiltInWorkshopTemplates();
    ASSERT_EQ(builtIn.Count(), 42);
    // Comparing the last row shows that the table was read to its end and in file order.
    EXPECT_EQ(builtIn.Item(41)->PartNumber(), rows[41].toObject()[QStringLiteral("QzPartNum")].toString());
    EXPECT_EQ(DistributorOrderCodePrefixes(), (QStringList{QStringLiteral("DW-"), QStringLiteral("DWX")}));

    // A fixture table.
    const QString fixture = QStringLiteral(
        R"([{"QzPartNum":"AB-1","WidthMM":25.4,"HeightMM":3,"Transparent":true,"Type":"WA"},)"
        R"({"QzPartNum":"AB-2","WidthMM":12,"HeightMM":12.5,"Transparent":false,"Type":"2P"},)"
        R"({"QzPartNum":"ab-1","WidthMM":1,"HeightMM":1,"Transparent":false,"Type":"2P"}])");
    // The fixture's first and third part numbers differ only in case, which matters for the
    // look-up below.
    TWorkshopTemplateListEx list;
    list.LoadFromJson(fixture);
    ASSERT_EQ(list.Count(), 3);
    TWorkshopTemplate* t = list.getItemByPartNum(QStringLiteral("ab-2"));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->PartNumber(), QStringLiteral("AB-2"));
    EXPECT_DOUBLE_EQ(t->HeightMM(), 12.5);
    EXPECT_FALSE(t->Transparent());
    EXPECT_EQ(t->LabelType(), QStringLiteral("2P"));
    EXPECT_DOUBLE_EQ(list.getItemByPartNum(QStringLiteral("AB-1"))->WidthMM(), 25.4);
    EXPECT_FALSE(list.getItemByPartNum(QString()));
    // Loading appends and does not replace: 3 + 3 = 6.
    list.LoadFromJson(fixture);
    EXPECT_EQ(list.Count(), 6);
    // The look-up ignores case, so rows 0, 2, 3 and 5 all match; the first one wins, even though
    // row 2 has the exact spelling.
    EXPECT_EQ(list.getItemByPartNum(QStringLiteral("ab-1")), list.Item(0));
    // Input that is not a complete JSON array neither clears the list nor adds part of itself.
    for (const char* notAnArray : {"{\"QzPartNum\":\"X\"}", "[1,", "", "7"}) {
        list.LoadFromJson(QString::fromUtf8(notAnArray));
        EXPECT_EQ(list.Count(), 6) << notAnArray;
    }
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(PardelleFunc, ValidFileNames)
{
    // Forbidden and control characters are dropped, not replaced, and outer blanks are trimmed
    // before the name is compared with the reserved device names: "  con  " becomes "con", then
    // "con_". Only a whole name counts, in either case, so COM10 and CONSOLE stay as they are. The
    // result is cut at 255 characters.
    const struct {
        QString in, out;
    } cases[] = {
        {QStringLiteral("QV/WA-12"), QStringLiteral("QVWA-12")},
        {QStringLiteral("a\"b*c:d<e>f?g\\h|i"), QStringLiteral("abcdefghi")},
        {QStringLiteral("  con  "), QStringLiteral("con_")},
        {QStringLiteral("LPT9"), QStringLiteral("LPT9_")},
        {QStringLiteral("com1"), QStringLiteral("com1_")},
        {QStringLiteral("COM10"), QStringLiteral("COM10")},
        {QStringLiteral("CONSOLE"), QStringLiteral("CONSOLE")},
        {QStringLiteral("A\tB\x7f" "C"), QStringLiteral("ABC")},
        {QString(300, QLatin1Char('a')), QString(255, QLatin1Char('a'))},
        {QString(255, QLatin1Char('b')), QString(255, QLatin1Char('b'))},
        {QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TPardelleFunc::MakeValidFileName(c.in), c.out) << c.in.toStdString();
}

TEST(PardelleFunc, CopyFilesWithMask)
{
    QTemporaryDir dir;
    // Neither "out" nor "dest" exists yet, so the copy has to create the whole path.
    const QString src = dir.filePath(QStringLiteral("src")), dst = dir.filePath(QStringLiteral("out/dest"));
    QDir().mkpath(src + QStringLiteral("/sub"));
    // The file closes when the lambda returns, so its content is on disk before any copy starts.
    auto write = [](const QString& path, const QByteArray& data) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    };
    write(src + QStringLiteral("/a.bga"), "A");
    write(src + QStringLiteral("/b.bga"), "B");
    write(src + QStringLiteral("/c.bga"), "C");
    write(src + QStringLiteral("/note.txt"), "N");
    write(src + QStringLiteral("/sub/d.bga"), "D");

    // Filled beforehand to show that each call empties the list first. With no matching file the
    // result is 0, yet the target folder is still made.
    QStringList errors{QStringLiteral("left over")};
    EXPECT_EQ(TPardelleFunc::CopyFilesWithMask(src, dst, QStringLiteral("*.png"), errors), 0);
    EXPECT_TRUE(QDir(dst).exists());
    EXPECT_TRUE(errors.isEmpty());

    write(dst + QStringLiteral("/a.bga"), "old");
    // A folder where a file should go: that copy fails, the others go on.
    QDir().mkpath(dst + QStringLiteral("/b.bga"));
    // Of the three matches, a and c are copied, a over the existing "old", and b fails: the result
    // counts successes only. The mask is not applied to subfolders, so d.bga is not among them.
    EXPECT_EQ(TPardelleFunc::CopyFilesWithMask(src, dst, QStringLiteral("*.bga"), errors), 2);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].endsWith(QStringLiteral("b.bga")));
    QFile a(dst + QStringLiteral("/a.bga"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), QByteArray("A"));
    EXPECT_TRUE(QFile::exists(dst + QStringLiteral("/c.bga")));
    EXPECT_FALSE(QFile::exists(dst + QStringLiteral("/d.bga")));
    EXPECT_FALSE(QFile::exists(dst + QStringLiteral("/note.txt")));
}

TEST(PardelleFunc, ArtworkMastersFolderIsASetting)
{
    // Relies on the setting being unset at the start; the last line of the test empties it again
    // because it outlives the test.
    EXPECT_EQ(GetArtworkMastersFolder(), QString());
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Artwork Masters"));
    ASSERT_TRUE(WriteRegString(0, QStringLiteral("Designer"), QStringLiteral("ArtworkMastersFolder"), folder));
    EXPECT_EQ(GetArtworkMastersFolder(), folder);
    // Nothing in the test made this folder: reading the setting creates it when its parent exists.
    EXPECT_TRUE(QDir(folder).exists());
    const QString missing = dir.filePath(QStringLiteral("no/such/tree"));
    WriteRegString(0, QStringLiteral("Designer"), QStringLiteral("ArtworkMastersFolder"), missing);
    EXPECT_EQ(GetArtworkMastersFolder(), missing);
    // Here the parents are missing too. The path is still returned as set, but no folder is
    // created.
    EXPECT_FALSE(QDir(missing).exists());
    WriteRegString(0, QStringLiteral("Designer"), QStringLiteral("ArtworkMastersFolder"), QString());
}

} // namespace
