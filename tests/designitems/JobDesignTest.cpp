// A job's pages laid out as designs and written back: label positions and
// their data indexes, the items made for each field, twins kept in step by
// the update operations and by moves, styles, queries and sorts.
#include "designer/DesignBox.h"
#include "designer/DesignBoxPaint.h"
#include "designer/DesignBoxShapes.h"
#include "designer/DesignBoxUnits.h"
#include "designitems/DesignBoxHelper.h"
#include "designitems/DesignItemsClasses.h"
#include "tests/designitems/JobDesignTestSupport.h"
#include "document/BarCodeField.h"
#include "document/CNTSet.h"
#include "document/DocumentClasses.h"
#include "document/DocumentHooks.h"
#include "document/GraphicField.h"
#include "document/JobInfo.h"
#include "document/JobQueries.h"
#include "document/JobSet.h"
#include "document/JobSetUtils.h"
#include "document/LabSet.h"
#include "document/ShapeFields.h"
#include "document/TextField.h"
#include "document/TmpSet.h"
#include "foundation/FileUtil.h"
#include "foundation/FoundationClasses.h"
#include "foundation/PrnRec.h"
#include "foundation/QzJsonCommon.h"
#include "barcodes/BarCodes.h"
#include "barcodes/FldObjData.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <map>
#include <numeric>

namespace {

constexpr int32_t kTplW = 90000, kTplH = 80000, kTop = 20000;

QString counterName(int build, int list) { return QStringLiteral("Build %1 List%2").arg(build).arg(list); }

TCounter* makeCounter(TJobSet& job, const QString& name, int values)
{
    TCounter* c = job.CounterSet->MakeNewCounter(name);
    QStringList cogs;
    for (int i = 1; i <= values; ++i)
        cogs << QStringLiteral("V%1").arg(i);
    c->MakeNewWheel(QString())->SetCommaText(cogs.join(QLatin1Char(',')));
    return c;
}

// A job on A4: two columns of three templates below a header strip, each
// template holding a label of list 1 above one of list 2; two builds of two
// lists, a header label, a list offset, and every field kind.
class JobDesign : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        RegisterJobDesignClasses();
    }
    void SetUp() override
    {
        job.MakeNewTemplate(210999, 297000);
        SetCurrentJob(&job);
    }
    void TearDown() override
    {
        SetCurrentJob(nullptr);
        ResetDocumentHooks();
    }

    void templates()
    {
        for (int list = 1; list <= 2; ++list)
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 2; ++c)
                    job.MakeUserTemplate(10000 + c * (kTplW + 5000), kTop + r * kTplH, kTplW, kTplH, 0,
                                         QStringLiteral("List%1").arg(list));
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 2; ++c)
                job.MakeCutTemplate(10000 + c * (kTplW + 5000), kTop + r * kTplH, kTplW, kTplH);
    }

    // The bricks of one list of a build: the upper or lower half of every template.
    TLabelList* labels(int build, int list)
    {
        const QString set = QStringLiteral("Build %1").arg(build);
        if (!job.Labelset->GetLLSByUserName(set))
            job.Labelset->MakeNewLLS(set);
        else
            job.Labelset->MakeCurrentLLS(job.Labelset->GetLLSByUserName(set)->FPosition);
        const QString name = counterName(build, list);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 2; ++c)
                job.MakeLabelBrick(10000 + c * (kTplW + 5000), kTop + r * kTplH + (list - 1) * (kTplH / 2), kTplW,
                                   kTplH / 2, 0, name, name);
        return job.GetLabelListByUserName(name);
    }

    void headerLabel()
    {
        job.Labelset->MakeCurrentLLS(job.Labelset->GetLLSByUserName(QStringLiteral("Build 1"))->FPosition);
        TLabelBrick* brick = job.MakeLabelBrick(10000, 2000, 185000, 15000, 0, QStringLiteral("Build 1 Header"),
                                                QStringLiteral("Header"));
        ASSERT_TRUE(brick && brick->LabelDefinition);
        TLabelDefinition* def = brick->LabelDefinition;
        auto* t = static_cast<TQzTextField*>(def->MakeTextField(1013, 1007, 60013, 8011, QStringLiteral("Title")));
        t->SetFixedText(QStringLiteral("Rack 7"));
        auto* bc = static_cast<TQzBarCodeField*>(def->MakeBarCodeField(120000, 1000, 50000, 12000,
                                                                      QStringLiteral("Code"), bcCode128));
        bc->SetFixedText(QStringLiteral("R7"));
    }

    // Every field kind on a data definition; geometry off whole millimetres.
    void fields(const QString& definition)
    {
        TLabelDefinition* def = job.Labelset->GetLabelDefinitionByUserName(definition);
        ASSERT_NE(def, nullptr);
        auto* data = static_cast<TQzTextField*>(def->MakeTextField(2013, 1999, 40011, 10007, QStringLiteral("Field1")));
        data->SetCounterName(definition);
        auto* fixed = static_cast<TQzTextField*>(def->MakeTextField(2013, 15013, 30000, 8000, QStringLiteral("Fixed")));
        fixed->SetFixedText(QStringLiteral("Port"));
        auto* bc = static_cast<TQzBarCodeField*>(def->MakeBarCodeField(45013, 2001, 40000, 15000,
                                                                      QStringLiteral("Bar"), bcCode128));
        bc->SetCounterName(definition);
        def->MakeBarCodeField(45000, 20000, 15000, 15000, QStringLiteral("Fix2D"), bcDataMatrix);
        const plat::ClassInfo* shapes[] = {&TQzRectangleField::staticClassInfo(), &TQzEllipseField::staticClassInfo(),
                                           &TQzStarField::staticClassInfo(),      &TQzGridField::staticClassInfo(),
                                           &TQzLineFieldEx::staticClassInfo(),    &TQzArrowField::staticClassInfo()};
        int x = 61013;
        for (const plat::ClassInfo* ci : shapes) {
            TQzBaseField* f = def->MakeField(ci, x, 21007, 4013, 4009, QStringLiteral("Shape%1").arg(x));
            if (auto* grid = dynamic_cast<TQzGridField*>(f)) {
                grid->Rows = 3;
                grid->Columns = 2;
            }
            x += 4500;
        }
    }

    void fullJob()
    {
        templates();
        for (int b = 1; b <= 2; ++b)
            for (int l = 1; l <= 2; ++l)
                labels(b, l);
        headerLabel();
        for (int b = 1; b <= 2; ++b)
            for (int l = 1; l <= 2; ++l)
                fields(counterName(b, l));
        makeCounter(job, counterName(1, 1), 9);
        makeCounter(job, counterName(1, 2), 4);
        makeCounter(job, counterName(2, 1), 9);
        makeCounter(job, counterName(2, 2), 3);
        // List 1 of build 1 starts one template in; build 2 follows build 1's data.
        job.GetLabelListByUserName(counterName(1, 1))->SetOffset(1);
        job.GetLabelListByUserName(counterName(2, 1))->SetOffset(10);
        job.GetLabelListByUserName(counterName(2, 2))->SetOffset(10);
        job.Labelset->MakeCurrentLLS(job.Labelset->GetLLSByUserName(QStringLiteral("Build 1"))->FPosition);
    }

    TDesignPageLayout page(int index, int build = 0)
    {
        box.Clear();
        TDesignPageLayout layout;
        TDesignBoxHelper::loadTemplateMB(box, job, index, build, 0x00C0FFFF, true, true, false, true, layout);
        TDesignBoxHelper::LoadLabelFields(box, job, true, job.GraphicPool, 0x00C0FFFF, true, true, {});
        return layout;
    }

    // Label items of one list in design order: data index per label.
    std::vector<int32_t> dataIndexes(int32_t listIndex, bool header = false)
    {
        std::vector<int32_t> out;
        for (auto* i : box.Items())
            if (auto* l = dynamic_cast<TDesignLabelBrick*>(i); l && l->GetListIndex() == listIndex &&
                                                               l->GetisHeader() == header)
                out.push_back(l->GetDataIndex());
        return out;
    }

    TJobSet job{nullptr};
    TDesignBox box;
};

QByteArray contentOf(const QString& path)
{
    TLockedStream s;
    s.LoadFromFile(path, DataFileKey());
    return s.Content();
}

// The job's records as the independent node-record reader prints them.
QJsonArray readJob(const QString& path, QString* error)
{
    const QString raw = path + QStringLiteral(".bin");
    QFile f(raw);
    const QByteArray bytes = contentOf(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return {};
    f.close();
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral(QV_SOURCE_DIR "/tests/document/node_record.py"), QStringLiteral("--job"), raw});
    if (!py.waitForFinished(30000)) {
        *error = QStringLiteral("python3 did not run");
        return {};
    }
    *error = QString::fromUtf8(py.readAllStandardError());
    return QJsonDocument::fromJson(py.readAllStandardOutput()).array();
}

// Names the field items' properties that differ between two reads, as
// "class.property" paths, skipping the given keys.
void diffJson(const QJsonValue& a, const QJsonValue& b, const QString& at, QStringList& out)
{
    if (a.isObject() && b.isObject()) {
        const QJsonObject oa = a.toObject(), ob = b.toObject();
        QStringList keys = oa.keys();
        for (const QString& k : ob.keys())
            if (!keys.contains(k))
                keys << k;
        for (const QString& k : keys)
            diffJson(oa.value(k), ob.value(k), at + QLatin1Char('/') + k, out);
    } else if (a.isArray() && b.isArray()) {
        const QJsonArray aa = a.toArray(), ab = b.toArray();
        // A property is a [name, value] pair: name it in the path.
        if (aa.size() == 2 && ab.size() == 2 && aa.at(0).isString() && aa.at(0) == ab.at(0) &&
            at.endsWith(QLatin1String("]"))) {
            diffJson(aa.at(1), ab.at(1), at + QLatin1Char('.') + aa.at(0).toString(), out);
            return;
        }
        for (qsizetype i = 0; i < std::max(aa.size(), ab.size()); ++i)
            diffJson(aa.at(i), ab.at(i), at + QStringLiteral("[%1]").arg(i), out);
    } else if (a != b) {
        out << at + QStringLiteral(": ") + QString::fromUtf8(QJsonDocument(QJsonArray{a, b}).toJson(QJsonDocument::Compact));
    }
}

} // namespace

TEST_F(JobDesign, PagesShowEveryLabelPositionAndWriteBackUnchanged)
{
    fullJob();
    const int pages = TJobSetQueries::PagesRequired(job);
    ASSERT_GE(pages, 4);
    const QString dir = qvtest::sandboxDir();
    const QString before = QDir(dir).filePath(QStringLiteral("before.qzj"));
    const QString after = QDir(dir).filePath(QStringLiteral("after.qzj"));
    // The dump tags the definitions it lists and saving sets the writing
    // version: both happen before the state compared.
    SetDevelopmentBuildOverride(1);
    const unsigned flags = sjdLabelSet | sjdCounters | sjdTemplates;
    const QString dumpBefore = QDir(dir).filePath(QStringLiteral("before.txt"));
    ASSERT_EQ(TSCJobUtils::Dump(&job, dumpBefore, flags, true), 0);
    ASSERT_TRUE(job.SaveTofile(before));
    ASSERT_EQ(TSCJobUtils::Dump(&job, dumpBefore, flags, true), 0);

    int fieldItems = 0;
    std::map<std::pair<int, int>, std::vector<int32_t>> rows; // (build, list): data rows shown
    for (int p = 0; p < 4; ++p) {
        page(p);
        for (auto* i : box.Items())
            if (auto* l = dynamic_cast<TDesignLabelBrick*>(i); l && l->GetDataIndex() >= 0)
                rows[{l->GetBuildIndex(), l->GetListIndex()}].push_back(l->GetDataIndex());
        TDesignBoxItemArray all = TDesignBoxHelper::GetFieldItems(box, true);
        fieldItems += int(all.size());
        for (auto* i : all)
            dynamic_cast<IFieldObject*>(i)->toField();
        TDesignBoxHelper::StoreItemGeometry(box, all);
    }
    EXPECT_GT(fieldItems, 100);
    // Every data row of every list appears once, in order, over the pages.
    const std::map<std::pair<int, int>, int> counts{{{0, 0}, 9}, {{0, 1}, 4}, {{1, 0}, 9}, {{1, 1}, 3}};
    for (const auto& [key, n] : counts) {
        std::vector<int32_t> expected(static_cast<size_t>(n));
        std::iota(expected.begin(), expected.end(), 0);
        EXPECT_EQ(rows[key], expected) << "build " << key.first << " list " << key.second;
    }
    ASSERT_TRUE(job.SaveTofile(after));
    const QString dumpAfter = QDir(dir).filePath(QStringLiteral("after.txt"));
    ASSERT_EQ(TSCJobUtils::Dump(&job, dumpAfter, flags, true), 0);
    SetDevelopmentBuildOverride(-1);
    auto linesOf = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n")) : QStringList();
    };
    const QStringList textBefore = linesOf(dumpBefore), textAfter = linesOf(dumpAfter);
    EXPECT_GT(textBefore.size(), 100);
    for (qsizetype i = 0; i < std::max(textBefore.size(), textAfter.size()); ++i)
        if (textBefore.value(i) != textAfter.value(i)) {
            ADD_FAILURE() << "dump line " << i << ": " << textBefore.value(i).toStdString() << "\n   now: "
                          << textAfter.value(i).toStdString();
            break;
        }

    QString error;
    const QJsonArray a = readJob(before, &error);
    ASSERT_FALSE(a.isEmpty()) << error.toStdString();
    const QJsonArray b = readJob(after, &error);
    ASSERT_FALSE(b.isEmpty()) << error.toStdString();
    QStringList differences;
    diffJson(a, b, QString(), differences);
    EXPECT_TRUE(differences.isEmpty()) << differences.join(QLatin1Char('\n')).toStdString();
}


// Label positions page by page: -3 before a list's offset, -2 for a build's
// list whose data ran out before the next build, -5 for the first label past
// the end away from the list's first position, then -4.
TEST_F(JobDesign, DataIndexesOfEveryPosition)
{
    fullJob();
    const struct {
        int page;
        int32_t list;
        std::vector<int32_t> expected;
    } cases[] = {
        {0, 0, {-3, 0, 1, 2, 3, 4}},
        {0, 1, {0, 1, 2, 3, -2, -2}},
        {1, 0, {5, 6, 7, 8, 0, 1}},
        {1, 1, {-2, -2, -2, -2, 0, 1}},
        {2, 1, {2, -5, -4, -4, -4, -4}},
        {3, 0, {8, -5, -4, -4, -4, -4}},
        {3, 1, {-4, -4, -4, -4, -4, -4}},
    };
    for (const auto& c : cases) {
        const TDesignPageLayout layout = page(c.page);
        EXPECT_EQ(dataIndexes(c.list), c.expected) << "page " << c.page << " list " << c.list;
        EXPECT_EQ(dataIndexes(-1, true), (std::vector<int32_t>{diHeader})) << "page " << c.page;
        EXPECT_EQ(layout.TemplatesAcross, 2);
        EXPECT_EQ(layout.TemplatesDown, 3);
        ASSERT_NE(layout.HeaderList, nullptr);
    }
    EXPECT_EQ(box.PageWidthMM(), 210); // 210999 micrometres
    EXPECT_EQ(box.PageHeightMM(), 297);
}

TEST_F(JobDesign, LayoutEdges)
{
    fullJob();
    // A second layout reuses the cut template items.
    TDesignPageLayout layout;
    TDesignBoxHelper::loadTemplateMB(box, job, 0, 0, clWhite, false, true, false, true, layout);
    EXPECT_EQ(layout.TemplateInfo[2], kTplH);
    EXPECT_EQ(layout.TemplateInfo[3], kTplW);
    TDesignBoxHelper::loadTemplateMB(box, job, 1, 0, clWhite, false, true, false, true, layout);
    EXPECT_EQ(TDesignBoxHelper::GetCutTemplates(box, true).size(), 6u);
    EXPECT_EQ(layout.TemplateInfo[2], 0); // none made this time

    // A list without user templates takes no positions rather than dividing by zero.
    job.Labelset->MakeCurrentLLS(job.Labelset->GetLLSByUserName(QStringLiteral("Build 1"))->FPosition);
    job.MakeLabelBrick(0, 0, 10000, 10000, 0, QStringLiteral("Build 1 List3"), QStringLiteral("Build 1 List3"));
    makeCounter(job, QStringLiteral("Build 1 List3"), 3);
    page(0);
    EXPECT_TRUE(dataIndexes(2).empty());
    EXPECT_EQ(dataIndexes(0), (std::vector<int32_t>{-3, 0, 1, 2, 3, 4}));
}

TEST_F(JobDesign, AJobWithoutBuildsLeavesTheDesign)
{
    // The model always keeps one build: without its label set a job has none.
    templates();
    TLabelset* kept = job.Labelset;
    job.Labelset = nullptr;
    box.SetPageWidthMM(50);
    TDesignPageLayout layout;
    EXPECT_FALSE(TDesignBoxHelper::loadTemplateMB(box, job, 0, 0, clWhite, true, true, true, true, layout));
    job.Labelset = kept;
    EXPECT_EQ(box.PageWidthMM(), 50);
    EXPECT_EQ(box.Items().Count(), 0);
}

TEST_F(JobDesign, FieldItemsOfALabel)
{
    fullJob();
    job.JobInfo->FColourCoded = true;
    job.JobInfo->FColourType = 0;
    page(0);
    // Items come from the last field to the first.
    TDesignLabelBrick* first = nullptr;
    TDesignLabelBrick* filler = nullptr;
    TDesignLabelBrick* header = nullptr;
    for (auto* i : box.Items())
        if (auto* l = dynamic_cast<TDesignLabelBrick*>(i)) {
            if (l->GetDataIndex() == 0 && l->GetListIndex() == 0 && !first)
                first = l;
            if (l->GetDataIndex() == -2 && !filler)
                filler = l;
            if (l->GetisHeader())
                header = l;
        }
    ASSERT_TRUE(first && filler && header);
    QStringList names;
    for (auto* i : box.Items())
        if (auto* f = dynamic_cast<IFieldObject*>(i); f && f->GetContainer() == first)
            names << dynamic_cast<INamedObject*>(i)->Getusername();
    TLabelDefinition* def = static_cast<TLabelBrick*>(first->GetData())->LabelDefinition;
    QStringList expected;
    for (int i = def->NumOfFields() - 1; i >= 0; --i)
        expected << def->FieldSet->getField(i)->UserName();
    EXPECT_EQ(names, expected);

    // A filler label shows no fixed text but its shapes.
    TDesignBoxItemArray fillerItems =
        TDesignBoxHelper::LoadBrickFields(box, filler, job, nullptr, {}, clWhite, false, false, job.CounterSet);
    int fixedTexts = 0, shapes = 0;
    for (auto* i : fillerItems) {
        fixedTexts += dynamic_cast<TDesignFixedText*>(i) != nullptr;
        shapes += dynamic_cast<IShapeObject*>(i) != nullptr;
    }
    EXPECT_EQ(fixedTexts, 0);
    EXPECT_EQ(shapes, 6);

    // Header items: a fixed barcode with its hint, a header text without
    // resistor coding; data texts are resistor coded (page printer, type 0).
    for (auto* i : box.Items()) {
        auto* f = dynamic_cast<IFieldObject*>(i);
        if (!f)
            continue;
        auto* t = dynamic_cast<TDesignBoxItemBaseText*>(i);
        if (f->GetContainer() == header) {
            if (auto* bc = dynamic_cast<TDesignBarCodeFixed*>(i))
                EXPECT_EQ(bc->TextHint(), QStringLiteral("Type barcode data here…"));
            else
                EXPECT_TRUE(dynamic_cast<TDesignHeaderText*>(i));
            if (t && !dynamic_cast<TDesignBarCode*>(i)) {
                EXPECT_FALSE(t->TextMods().Contains(TDesignTextMod::tmResistorCoding));
            }
        } else if (auto* d = dynamic_cast<TDesignTextField*>(i)) {
            EXPECT_TRUE(d->TextMods().Contains(TDesignTextMod::tmResistorCoding));
            EXPECT_EQ(d->GetCounterName(), f->GetBaseField()->CounterName());
            EXPECT_FALSE(d->GetMaxString().isEmpty());
        }
    }
}

TEST_F(JobDesign, AnImageCounterShowsAPicture)
{
    fullJob();
    TCounter* c = job.CounterSet->GetCounterByUserName(counterName(1, 1));
    TPicObject pic;
    pic.SetFileName(QStringLiteral("logo.png"));
    c->getWheel(0)->SetImgObj(&pic);
    page(0);
    int graphics = 0, dataTexts = 0;
    for (auto* i : box.Items()) {
        auto* d = dynamic_cast<IDataObject*>(i);
        if (!d || d->GetBuildIndex() != 0 || d->GetListIndex() != 0 || dynamic_cast<TDesignLabelBrick*>(i))
            continue;
        graphics += dynamic_cast<TDesignGraphicField*>(i) != nullptr;
        dataTexts += dynamic_cast<TDesignTextField*>(i) != nullptr;
    }
    EXPECT_EQ(graphics, 5); // one per data label of the list on the page
    EXPECT_EQ(dataTexts, 0);
}

// A page at 100 % with data shading, label colouring, field outlines and
// build colours, written for a reviewer to look at; the pixels checked here
// are the ones the styles decide.
TEST_F(JobDesign, PageScreenshot)
{
    fullJob();
    box.SetScalePercent(100);
    page(2);
    TDesignBoxHelper::ApplyFieldOutlines(box, true, true);
    TDesignPaintState ps;
    const QImage shot = RenderDesignPage(box, ps);
    ASSERT_FALSE(shot.isNull());
    const QString dir = QStringLiteral(QV_BIN_DIR "/designitems-shots");
    QDir().mkpath(dir);
    ASSERT_TRUE(shot.save(dir + QStringLiteral("/job-page.png")));
    // A data label is filled with the label colour; the header label is white
    // (full-page colour off).
    auto pixelAt = [&](const TDesignBoxBaseItem* item, int dx, int dy) {
        const TRect r = item->RectPixels();
        return shot.pixel(r.Left + dx, r.Top + dy) & 0xFFFFFF;
    };
    const TDesignBoxBaseItem* data = nullptr;
    const TDesignBoxBaseItem* header = nullptr;
    for (auto* i : box.Items())
        if (auto* l = dynamic_cast<TDesignLabelBrick*>(i)) {
            if (l->GetDataIndex() >= 0 && !data)
                data = l;
            if (l->GetisHeader())
                header = l;
        }
    ASSERT_TRUE(data && header);
    EXPECT_EQ(pixelAt(data, 120, 135), QColor(0xFF, 0xFF, 0xC0).rgb() & 0xFFFFFF);
    EXPECT_EQ(pixelAt(header, 3, 40), 0xFFFFFFu);
}
