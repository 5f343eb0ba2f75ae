// Job, Vuvizerod job, counter and template files: round trips, the layout an
// independent reader finds, files of older versions, and damaged files that
// must leave the open job as it was.
#include "DocumentTestSupport.h"
#include "RecordedMessages.h"

#include "barcodes/FldObjData.h"
#include "barcodes/BarData.h"
#include "barcodes/SymbolsClass.h"
#include "barcodes/classGS1Data.h"
#include "document/CNTSet.h"
#include "document/DocumentHooks.h"
#include "document/FieldJson.h"
#include "document/Fieldobj.h"
#include "document/GraphicPool.h"
#include "document/JobFile.h"
#include "document/JobInfo.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/ShapeFields.h"
#include "document/TmpSet.h"
#include "foundation/Features.h"
#include "foundation/FieldDefs.h"
#include "foundation/FileUtil.h"
#include "foundation/ProductInfo.h"
#include "foundation/Version.h"
#include "platform/vcl/ClassRegistry.h"
#include "platform/vcl/ComponentStream.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QImage>
#include <QJsonArray>
#include <QProcess>

#include <optional>

namespace {

using qvdoc::DocumentTest;
using qvdoc::propsOf;

// Gives a version in the hex form that a job stores in its VHS property, so that a test can date a
// file to an exact build on either side of an upgrade limit.
QString hexOf(int a, int b, int c, int d) { return TVersionNumber(a, b, c, d).GetVersionHex(); }

// The version the program runs as (and stamps into what it writes): its own.
const QString kRunning = DefaultProgramVersionInfo().strings.value(QStringLiteral("FileVersion"));
// Changes the product version of the whole process. Saves made afterwards carry it, so a test that
// stamps an older version must put the running one back before it loads; TearDown restores the
// value from before the test.
void stampVersion(const TVersionNumber& v) { ProductInfo().FileVersion = v.GetVersion(); }

// An unopenable file gives an empty array, so two missing files would compare as equal. Callers
// assert that the save succeeded before they compare.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Unlocks a saved file and returns the component records inside. Tests search, cut and patch these
// bytes, which would not be possible on the locked form on disk.
QByteArray contentOf(const QString& path)
{
    TLockedStream s;
    s.LoadFromFile(path, DataFileKey());
    return s.Content();
}

// Counterpart of contentOf: wraps given bytes in a container locked with the normal data key. A
// damaged body therefore gets past the unlocking and meets the record reader, which is the part
// the damage tests aim at.
void writeContainer(const QString& path, const QByteArray& content)
{
    TLockedStream s;
    s.write(content);
    s.SaveToFile(path, DataFileKey());
}

struct Shown {
    QString header, prompt;
};

// Gives a test an empty directory, a new current job and a recorder for user messages. The GS1
// collection, the features, the product version and the current job are process-wide, so SetUp
// puts them in a known state and TearDown undoes that; a test that swaps the current job must swap
// it back before its own job dies.
class JobFileTest : public DocumentTest {
protected:
    void SetUp() override
    {
        dir = QDir(qvtest::sandboxDir()).filePath(QStringLiteral("jobfile"));
        // Files left by an earlier test would make a failed save look like a good one, so the
        // directory starts empty.
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        GS1JobCollection().Clear();
        // Loading a Vuvizerod file into the current job switches a feature on, so the features are
        // reset here and again in TearDown.
        ReplaceFeatures(DefaultFeatures());
        // Must come before the stamp on the next line, which overwrites the value. One round trip
        // test also uses it as the program's own version.
        savedVersion = ProductInfo().FileVersion;
        stampVersion(TVersionNumber(kRunning));
        // Messages raised from here on land in shown instead of needing an answer. simplified()
        // folds line breaks and runs of blanks into single spaces, so expected prompts can be
        // written as one plain line.
        told.emplace([this](const char*, const TUserMessage& m) {
            // As the dialog shows it, broken into lines.
            shown.push_back({m.Header, m.Prompt.simplified()});
        });
        job = new TJobSet(nullptr);
        SetCurrentJob(job);
    }
    void TearDown() override
    {
        // The recorder's callback writes to members of this fixture, so it goes first. The current
        // job is then cleared before the delete, or the global pointer would name a destroyed job
        // while the rest is torn down.
        told.reset();
        SetCurrentJob(nullptr);
        delete job;
        GS1JobCollection().Clear();
        ProductInfo().FileVersion = savedVersion;
        ReplaceFeatures(DefaultFeatures());
        DocumentTest::TearDown();
    }
    QString path(const QString& name) const { return QDir(dir).filePath(name); }
    // Writes a single-colour image of 16 by 9 pixels and returns its path. The uneven size is what
    // the outside tools are later asked to report, so swapped or lost dimensions would show.
    QString picture(const char* name, const char* format, QColor colour)
    {
        const QString p = path(QString::fromLatin1(name));
        QImage img(16, 9, QImage::Format_RGB32);
        img.fill(colour);
        EXPECT_TRUE(img.save(p, format));
        return p;
    }
    // Makes a field through the class registry by its stored name, the same kind of name a file
    // carries, and ties it to a counter. A name that is not registered is reported as a test
    // failure with that name.
    static TQzBaseField* field(TLabelDefinition* d, const QString& cls, int32_t l, const QString& counter)
    {
        const plat::ClassInfo* info = plat::FindClass(cls);
        EXPECT_TRUE(info) << cls.toStdString();
        TQzBaseField* f = d->MakeField(info, l, 1000, 1800, 4000, QString());
        f->SetCounterName(counter);
        return f;
    }

    // A job with the parts a file must carry: a template of two options with
    // a pre-print definition, counters with text, symbol, picture, date and
    // GS1 wheels, two builds of labels with fields of every registered kind,
    // and a PNG and a converted picture in the pool.
    void fillJob(TJobSet& j)
    {
        // The template set is fetched after this call, so the pointer used below belongs to the
        // template just made.
        j.MakeNewTemplate(210000, 297000);
        TTemplateSet* ts = j.TemplateSet;
        ts->SetTemplateName(QStringLiteral("QZ-Test"));
        TLabelDefinition* pre = ts->MakePrePrintLabelDefinition(90000, 40000, QStringLiteral("Logo"));
        field(pre, TQzBaseField::staticClassInfo().name(), 1000, QString());
        ts->MakeCutTemplate(10000, 10000, 90000, 40000)->SetLabelDefinition(pre);
        ts->MakeCutTemplate(110000, 10000, 90000, 40000);
        ts->MakeUserTemplate(12000, 12000, 40000, 30000, 0, QStringLiteral("List1"));
        ts->MakeUserTemplate(112000, 12000, 40000, 30000, 0, QStringLiteral("List1"));
        // Starts the second option: the two user templates that follow belong to it, while those
        // above belong to the first. Loads are later expected to report two options.
        ts->MakeNewUTLS(QStringLiteral("Two Up"));
        ts->MakeUserTemplate(12000, 12000, 20000, 30000, 0, QStringLiteral("List1"));
        ts->MakeUserTemplate(40000, 12000, 20000, 30000, 0, QStringLiteral("List2"))->SetRotation(90);
        // Goes back to the first option, so the job is saved with position 0 as the current one.
        ts->MakeCurrentUTLS(0);

        // The wheel order matters to the counter file test: index 0 holds text, 1 a symbol, 2 a
        // picture and 3 a date, and that test asks for the objects by these indexes.
        TCounter* c = j.CounterSet->MakeNewCounter(QStringLiteral("Build 1"));
        c->MakeNewWheel(QString())->SetCommaText(QStringLiteral("A1,B2,C3"));
        TSymObject sym(QStringLiteral("Wingdings"));
        sym.SetSymbol(QChar(0x4A));
        c->MakeNewWheel(QString())->SetSymObj(&sym);
        TPicObject pic;
        pic.SetFileName(picture("wheel.png", "PNG", Qt::green));
        c->MakeNewWheel(QString())->SetImgObj(&pic);
        TDateObject date;
        date.SetDateForm(QStringLiteral("yyyy-mm-dd"));
        c->MakeNewWheel(QString())->SetDatObj(&date);
        TCounter* gs1 = j.CounterSet->MakeNewCounter(QStringLiteral("Build 2"));
        gs1->MakeNewWheel(QString())->SetCommaText(QStringLiteral("(01)09506000134352,(01)09506000134369"));
        for (int i = 0; i < 2; ++i) {
            auto data = std::make_unique<TGS1BuildData>();
            data->SetBuildNumber(2);
            data->SetCounterUserName(QStringLiteral("Build 2"));
            // The last digit is computed as 2 + 7 * i: the first item becomes 09506000134352 and
            // the second 09506000134359. The independent reader test searches the stored JSON for
            // the second one.
            data->Add(std::make_unique<TGS1DataItem>(QStringLiteral("01"), QStringLiteral("0950600013435") +
                                                                                QString::number(2 + 7 * i)));
            GS1JobCollection().Add(std::move(data));
        }

        const char* kinds[] = {"TQzBaseField",      "TQzTextField",     "TQzBarCodeField",      "TQzGraphicField",
                               "TQzShapeField",     "TQzLineField",     "TQzRectangleField",    "TQzEllipseField",
                               "TQzTriangleField",  "TQzPolygonField",  "TQzArrowField",        "TQzStarField",
                               "TQzDividerField",   "TQzLineFieldEx",   "TQzGridField",         "TQzThunderboltField",
                               "TQzElectricGroundField", "TQzTextBox"};
        // Build 1 goes into the label list set the job already has; Build 2 first opens another.
        // That gives the two sets a load is expected to bring back.
        for (const QString& build : {QStringLiteral("Build 1"), QStringLiteral("Build 2")}) {
            if (build.endsWith(QLatin1Char('2')))
                j.Labelset->MakeNewLLS(QString());
            TLabelDefinition* d = j.MakeLabelDefinition(40000, 30000, 0, build);
            // Fields stand 2000 apart, so the last of the 18 kinds starts at 500 + 17 * 2000 =
            // 34500, still inside the 40000 given for the definition.
            int32_t left = 500;
            for (const char* kind : kinds) {
                TQzBaseField* f = field(d, QString::fromLatin1(kind), left, build);
                // The list mixes shapes with text, barcode and graphic fields. The cast gives a
                // pen width to those that derive from the shape base and leaves the others
                // untouched.
                if (auto* shape = dynamic_cast<TQzBaseShapeField*>(f))
                    shape->SetPenWidthMu(254);
                left += 2000;
            }
            // The labels take the positions and size of the two List1 user templates of the first
            // option. They name the definition by the user name it really got, not by the build
            // name that was passed in.
            j.MakeLabelBrick(12000, 12000, 40000, 30000, 0, build, d->UserName());
            j.MakeLabelBrick(112000, 12000, 40000, 30000, 0, build, d->UserName());
        }
        j.Labelset->MakeCurrentLLS(0);

        // A failed ASSERT in a helper returns from the helper only; the calling test goes on with
        // a partly filled job. The PNG is added before the photo, and the pool checks expect them
        // in that order.
        ASSERT_TRUE(j.GraphicPool->GraphicFromFile(picture("logo.png", "PNG", Qt::red), true, false));
        j.GraphicPool->Image(picture("photo.jpg", "JPG", Qt::blue), true);
        // These are set as plain fields. The setter is used elsewhere when a test wants the job to
        // count as altered.
        j.JobInfo->FKey = QStringLiteral("K-4711");
        j.JobInfo->FJobDescription = QStringLiteral("Every part");
    }

    // Everything of a job that a load could change, without changing it.
    QByteArray snapshot(TJobSet& j) const
    {
        // Joins the streamed form of the five parts, the shared GS1 data, the altered state, the
        // image count and the Vuvizerod mode into one array, so a single comparison shows whether
        // a failed load touched any of them.
        QByteArray out = plat::WriteComponent(*j.JobInfo) + plat::WriteComponent(*j.TemplateSet) +
                         plat::WriteComponent(*j.CounterSet) + plat::WriteComponent(*j.Labelset) +
                         plat::WriteComponent(*j.GraphicPool) + GS1JobCollection().toJson().toUtf8();
        out += j.GetAltered() ? "altered" : "saved";
        out += QByteArray::number(j.GraphicPool->GetImageCount());
        out += HasFeature(swVuvizerod) ? "vuvizerod" : "normal";
        return out;
    }

    // A job body the way a writer of that version stored it.
    QByteArray oldBody(TJobSet& j, const QString& vhs, bool gs1, bool pool) const
    {
        // This stays behind: the job keeps the given version text after the call. The records are
        // then joined in file order, with the GS1 record between template and counters and the
        // pool last. No key record is written, even for a locked job.
        j.JobInfo->FVHS = vhs;
        QByteArray b = plat::WriteComponent(*j.JobInfo) + plat::WriteComponent(*j.TemplateSet);
        if (gs1)
            b += plat::WriteComponent(GS1JobCollection());
        b += plat::WriteComponent(*j.CounterSet) + plat::WriteComponent(*j.Labelset);
        if (pool)
            b += plat::WriteComponent(*j.GraphicPool);
        return b;
    }

    // Replaces the shared collection with the given number of records that hold a build number and
    // a name but no data items. Tests call it once for what is to be written and again, with
    // another count, for what the program held before the load.
    static void addGS1(int count, int build)
    {
        GS1JobCollection().Clear();
        for (int i = 0; i < count; ++i) {
            auto data = std::make_unique<TGS1BuildData>();
            data->SetBuildNumber(build);
            data->SetCounterUserName(QStringLiteral("Build 2"));
            GS1JobCollection().Add(std::move(data));
        }
    }

    // Used for failure texts, so a load that fails unexpectedly shows what the user would have
    // been told.
    QStringList prompts() const
    {
        QStringList out;
        for (const Shown& s : shown)
            out << s.prompt;
        return out;
    }

    QString dir, savedVersion;
    // Owned by the fixture and deleted in TearDown, after the current job pointer has been
    // cleared.
    TJobSet* job = nullptr;
    std::vector<Shown> shown;
    // Optional so that recording can start late in SetUp and end at the start of TearDown, instead
    // of lasting as long as the fixture object.
    std::optional<qvdoc::RecordedMessages> told;
};

// Saves a full job, loads it into a new current job, saves that and compares the files byte for
// byte. A property that is lost, reordered or given another default on the way shows up without
// being named here.
TEST_F(JobFileTest, SavedLoadedAndSavedAgainGivesTheSameFile)
{
    fillJob(*job);
    const struct {
        const char* name;
        bool locked; // a Vuvizerod job file locks the current job it is loaded into
        bool builtInVersion; // the program's own version stamps the file
    } cases[] = {{"every.qzj", false, false}, {"every.sje", true, false}, {"own.qzj", false, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // The version is set afresh in each round, because the last case uses the value the
        // product held before SetUp and the others use the text of the program's own version
        // information.
        ProductInfo().FileVersion = k.builtInVersion ? savedVersion : kRunning;
        job->JobInfo->FLock = k.locked;
        const QString first = path(QString::fromLatin1(k.name));
        const QString second = path(QStringLiteral("again-") + QString::fromLatin1(k.name));
        ASSERT_TRUE(job->SaveTofile(first));
        EXPECT_FALSE(job->GetAltered());
        auto* loaded = new TJobSet(nullptr);
        // The loaded job is made current because the lock applies to the current job, and the test
        // expects FLock to follow the case.
        SetCurrentJob(loaded);
        ASSERT_TRUE(loaded->LoadFromFile(first, true)) << prompts().join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(loaded->GetAltered());
        EXPECT_EQ(loaded->JobInfo->FLock, k.locked);
        EXPECT_EQ(loaded->GraphicPool->GetImageCount(), 2);
        // The collection is shared by both jobs, so the two items read here are also what job
        // writes in the next round. A load that appended instead of replacing would give four.
        EXPECT_EQ(GS1JobCollection().Count(), 2);
        EXPECT_EQ(loaded->Labelset->NumOfLLS(), 2);
        EXPECT_EQ(loaded->TemplateSet->NumofUTLS(), 2);
        ASSERT_TRUE(loaded->SaveTofile(second));
        // Compared inside EXPECT_TRUE so that a failure does not print both files in full; the
        // block below reports the place of the first difference instead.
        EXPECT_TRUE(fileBytes(second) == fileBytes(first));
        {
            const QByteArray a = contentOf(first), b = contentOf(second);
            qsizetype i = 0;
            // Stops at the first differing byte or at the end of the shorter content, so a file
            // that is merely longer is reported too. The message shows up to 60 bytes before that
            // place, 120 in total, clamped at the start.
            while (i < a.size() && i < b.size() && a[i] == b[i])
                ++i;
            if (i < a.size() || i < b.size())
                ADD_FAILURE() << "first difference at " << i << ": " << a.mid(std::max<qsizetype>(0, i - 60), 120).toHex(' ').toStdString() << "\n vs " << b.mid(std::max<qsizetype>(0, i - 60), 120).toHex(' ').toStdString() << "\n" << a.mid(std::max<qsizetype>(0, i - 60), 120).toStdString();
        }
        // The GS1 wheel found its data again.
        TWheel* w = loaded->GetCounterByUserName(QStringLiteral("Build 2"))->getWheel(0);
        // Compares addresses: the wheel has to point at the item in the shared collection itself,
        // not at an equal copy.
        EXPECT_EQ(w->GetGS1Data(1), GS1JobCollection().GetItem(1));
        // The loaded job is deleted next, so the current job pointer has to leave it first.
        SetCurrentJob(job);
        delete loaded;
    }
    EXPECT_TRUE(shown.empty()) << prompts().join(QLatin1Char('|')).toStdString();
}

// Every shortcut of the load against the plain path, on its own and all at
// once: the job read saves to the same bytes, twice in a row (the second
// load meets the texts, classes and decodings the first one left behind).
TEST_F(JobFileTest, LoadShortcutsReadWhatThePlainPathReads)
{
    fillJob(*job);
    const QString file = path(QStringLiteral("shortcuts.qzj"));
    ASSERT_TRUE(job->SaveTofile(file));
    const QByteArray written = contentOf(file);
    // Each call returns a reference to a process-wide switch, and the addresses are kept so that
    // one loop can flip them. Their values are saved first, because they outlast this test.
    bool* switches[] = {&plat::StreamReadShortcuts(), &plat::StreamReadTrails(), &plat::StreamShareTexts(),
                        &plat::ClassInfo::HashedLookup(), &TCogList::Deferred(), &fieldjson::AsciiNameCompare(),
                        &TQzBaseField::JsonMemos(), &TBrick::PooledAllocation()};
    bool saved[std::size(switches)];
    for (size_t i = 0; i < std::size(switches); ++i)
        saved[i] = *switches[i];
    // Loads without dialogs into a job that is not the current one and returns the content of its
    // new file. Failures come back as a short text that cannot equal the written content, so they
    // fail the comparison and need no separate check.
    const auto loadAndSave = [&](const char* name) {
        TJobSet loaded(nullptr);
        if (!loaded.LoadFromFile(file, false))
            return QByteArray("not loaded");
        const QString again = path(QString::fromLatin1(name));
        return loaded.SaveTofile(again) ? contentOf(again) : QByteArray("not saved");
    };
    // Runs ten rounds for the eight switches: -1 leaves them all on, 0 to 7 turns one off, and 8
    // turns all of them off. With off at 2, for example, only the sharing of texts is off.
    for (int off = -1; off <= int(std::size(switches)); ++off) {
        SCOPED_TRACE(off);
        for (int i = 0; i < int(std::size(switches)); ++i)
            *switches[i] = !(off == i || off == int(std::size(switches)));
        EXPECT_TRUE(loadAndSave("first.qzj") == written);
        EXPECT_TRUE(loadAndSave("second.qzj") == written);
    }
    // Reached even after mismatches, because the loop uses EXPECT. An ASSERT there would return
    // early and leave later tests running with shortcuts switched off.
    for (size_t i = 0; i < std::size(switches); ++i)
        *switches[i] = saved[i];
}

// Checks the layout with a reader that shares no code with the writer. A round trip alone would
// not notice a mistake that saving and loading make in the same way.
TEST_F(JobFileTest, AnIndependentReaderWalksTheBody)
{
    // A new job information writes only the values without a default.
    ASSERT_TRUE(job->SaveTofile(path(QStringLiteral("new.qzj"))));
    QString error;
    QJsonDocument doc = qvdoc::RunNodeReader(contentOf(path(QStringLiteral("new.qzj"))), {QStringLiteral("--job")}, &error);
    ASSERT_TRUE(doc.isArray()) << error.toStdString();
    const QJsonObject info = propsOf(doc.array().at(0).toObject());
    // QJsonObject returns its keys sorted, so the expected list is in that order and not in the
    // order of the file; VHS precedes Version because capitals sort first.
    EXPECT_EQ(info.keys(), (QStringList{QStringLiteral("ColourBG"), QStringLiteral("ColourFG"), QStringLiteral("ColourType"),
                                        QStringLiteral("SizeToFit"), QStringLiteral("VHS"), QStringLiteral("Version")}));
    EXPECT_EQ(info.value(QStringLiteral("ColourType")).toInt(), 3);
    EXPECT_EQ(info.value(QStringLiteral("Version")).toInt(), 0);
    // The default of true makes a missing or non-boolean value fail, so the false has to be really
    // present in the file.
    EXPECT_EQ(info.value(QStringLiteral("SizeToFit")).toBool(true), false);
    EXPECT_EQ(info.value(QStringLiteral("VHS")).toString(), RunningVersionHex());

    fillJob(*job);
    job->JobInfo->FLock = true;
    ASSERT_TRUE(job->SaveTofile(path(QStringLiteral("every.sje"))));
    const QString pictures = path(QStringLiteral("pictures"));
    QDir().mkpath(pictures);
    doc = qvdoc::RunNodeReader(contentOf(path(QStringLiteral("every.sje"))),
                               {QStringLiteral("--job"), QStringLiteral("--pictures"), pictures}, &error);
    ASSERT_TRUE(doc.isArray()) << error.toStdString();
    const QJsonArray records = doc.array();
    QStringList classes;
    for (const QJsonValue& r : records)
        classes << r.toObject().value(QStringLiteral("class")).toString();
    // The whole record order of a locked job. The key record follows the job information directly,
    // and the pool comes last, which lets its damage be handled apart from the rest.
    EXPECT_EQ(classes, (QStringList{QStringLiteral("TJobInfo"), QStringLiteral("TJobKey"), QStringLiteral("TTemplateSet"),
                                    QStringLiteral("TGS1JobCollection"), QStringLiteral("TCounterSet"),
                                    QStringLiteral("TLabelset"), QStringLiteral("TGraphicPool")}));
    const QJsonObject key = propsOf(records.at(1).toObject());
    // The key set by fillJob and the running version are stored in the key record as well, not
    // just in the job information.
    EXPECT_EQ(key.value(QStringLiteral("Key")).toString(), QStringLiteral("K-4711"));
    EXPECT_EQ(key.value(QStringLiteral("Version")).toString(), RunningVersionHex());
    EXPECT_EQ(records.at(6).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("AllGraphics"));
    EXPECT_TRUE(propsOf(records.at(3).toObject()).value(QStringLiteral("JSONData")).toString().contains(
        QStringLiteral("09506000134359")));

    // The pool's pictures: the PNG kept as a PNG, the photo converted to a
    // bitmap; outside tools name the files inside.
    const QJsonArray images = records.at(6).toObject().value(QStringLiteral("children")).toArray();
    // Has to be an ASSERT, since the loop below indexes both images and both expectations.
    ASSERT_EQ(images.size(), 2);
    const struct {
        const char* format;
        const char* tool;
        QStringList args;
        const char* says;
    } expected[] = {{"TPngImage", "file", {QStringLiteral("-b")}, "PNG image data"},
                    {"TBitmap", "identify", {QStringLiteral("-format"), QStringLiteral("%m %w %h")}, "BMP"}};
    for (int i = 0; i < 2; ++i) {
        const QJsonObject pic = propsOf(images.at(i).toObject()).value(QStringLiteral("Picture.Data")).toObject();
        EXPECT_EQ(pic.value(QStringLiteral("format")).toString(), QString::fromLatin1(expected[i].format));
        QProcess tool;
        // The reader has unpacked the pictures as picture0 and picture1. The file and identify
        // programs must be installed on the machine; a tool that does not start makes
        // waitForFinished return false, and the test fails with its name.
        tool.start(QString::fromLatin1(expected[i].tool),
                   expected[i].args + QStringList{QDir(pictures).filePath(QStringLiteral("picture%1").arg(i))});
        ASSERT_TRUE(tool.waitForFinished(20000)) << expected[i].tool;
        const QString said = QString::fromUtf8(tool.readAllStandardOutput());
        EXPECT_TRUE(said.startsWith(QString::fromLatin1(expected[i].says))) << said.toStdString();
        // The two tools word the size differently: one prints "16 x 9" within its description, the
        // other ends its answer with " 16 9" as its format string asks.
        EXPECT_TRUE(said.contains(QStringLiteral("16 x 9")) || said.endsWith(QStringLiteral(" 16 9"))) << said.toStdString();
    }
}

// Dates the same job to versions around each upgrade limit and checks what a load keeps, drops or
// derives. The settings below are given values other than zero first, so that a reset to 0 can be
// told from a value that was kept.
TEST_F(JobFileTest, OlderVersionsLoadAsTheyWereWritten)
{
    fillJob(*job);
    job->TemplateSet->FTemplatemuLeftShift = 700;
    job->TemplateSet->FMaxFTH = 5000;
    job->TemplateSet->FMaxFTV = 3000;
    job->TemplateSet->FImgMuWidth = 1234;
    job->TemplateSet->SetCutPos(120);
    const struct {
        const char* what;
        QString vhs;
        bool gs1, pool;
        int gs1Read, images, shift, maxX, maxY, cutPos, imgWidth;
    } cases[] = {
        {"GS1 record not yet written", hexOf(5, 2, 4, 21), false, true, 0, 2, 0, 5000, 3000, 120, 1234},
        {"GS1 record written", hexOf(5, 2, 4, 22), true, true, 2, 2, 0, 5000, 3000, 120, 1234},
        {"the one older build with GS1", hexOf(5, 0, 0, 66), true, false, 2, 0, 700, 0, 0, 70, 0},
        {"no version at all", QString(), false, false, 0, 0, 700, 0, 0, 70, 0},
        {"fine-tune limit of 5000 dropped", hexOf(5, 0, 10, 76), false, true, 0, 2, 0, 0, 0, 120, 1234},
        {"fine-tune limit kept", hexOf(5, 0, 10, 77), false, true, 0, 2, 0, 5000, 3000, 120, 1234},
        {"cut position from the paper", hexOf(5, 0, 10, 17), false, true, 0, 2, 0, 0, 0, 70, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const QString file = path(QStringLiteral("old.qzj"));
        // Two records for the writer. The collection is shared, and the load at the end of the
        // previous round may have emptied it.
        addGS1(2, 2);
        if (k.gs1 && k.pool) {
            // Today's layout: the writer itself stamps that version.
            stampVersion(WritingVersion(k.vhs));
            ASSERT_TRUE(job->SaveTofile(file));
            // The load has to run as the current program; with the older stamp still set it would
            // not be an upgrade.
            stampVersion(TVersionNumber(kRunning));
            EXPECT_EQ(job->JobInfo->FVHS, k.vhs);
        } else {
            writeContainer(file, oldBody(*job, k.vhs, k.gs1, k.pool));
        }
        TJobSet loaded(nullptr);
        SetCurrentJob(&loaded);
        addGS1(3, 9); // what the program held before the load
        ASSERT_TRUE(loaded.LoadFromFile(file, true)) << prompts().join(QLatin1Char('|')).toStdString();
        // Three stale records were in place before the load, so 0 or 2 here shows that they were
        // cleared even when the file has no GS1 record of its own.
        EXPECT_EQ(GS1JobCollection().Count(), k.gs1Read);
        EXPECT_EQ(loaded.GraphicPool->GetImageCount(), k.images);
        const TTemplateSet& t = *loaded.TemplateSet;
        EXPECT_EQ(t.FTemplatemuLeftShift, k.shift);
        EXPECT_EQ(t.FMaxFTH, k.maxX);
        EXPECT_EQ(t.FMaxFTV, k.maxY);
        EXPECT_EQ(t.GetCutPos(), k.cutPos);
        EXPECT_EQ(t.FImgMuWidth, k.imgWidth);
        EXPECT_EQ(loaded.CounterSet->NumOfCounters(), 2);
        // The loaded job is a local that ends with this round, so the fixture's job becomes
        // current again first.
        SetCurrentJob(job);
    }
}

TEST_F(JobFileTest, UpgradeCutPositionFollowsThePaperHeightUnlessTheCatalogueKnowsTheTemplate)
{
    const struct {
        int32_t paperHeight;
        bool catalogue;
        int cutPos;
    } cases[] = {{21000, false, 200}, {21100, false, 70}, {21000, true, 120}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.paperHeight);
        TJobSet old(nullptr);
        old.MakeNewTemplate(100000, k.paperHeight);
        old.TemplateSet->SetCutPos(120);
        QStringList asked;
        // Stands in for the catalogue and notes what it was asked. Its answer decides whether the
        // paper height rule applies. It refers to locals of this round, so the hooks are reset
        // before the round ends.
        DocumentHooks().AssignCatalogueTemplate = [&](const QString& file, const QString& name, TTemplateSet&) {
            asked << file + QLatin1Char('|') + name;
            return k.catalogue;
        };
        old.TemplateSet->SetTemplateName(QStringLiteral("QZ-1"));
        old.JobInfo->SetJobInfo_Template_FullFileName(QStringLiteral("/t/QZ-1.qzt"));
        writeContainer(path(QStringLiteral("cut.qzj")), oldBody(old, hexOf(5, 0, 10, 17), false, true));
        ASSERT_TRUE(job->LoadFromFile(path(QStringLiteral("cut.qzj")), true));
        EXPECT_EQ(job->TemplateSet->GetCutPos(), k.cutPos);
        // One question is expected, with the bare file name: the directory of /t/QZ-1.qzt is gone
        // by the time the hook is called.
        EXPECT_EQ(asked, QStringList{QStringLiteral("QZ-1.qzt|QZ-1")});
        // What the upgrade changed is unsaved work: closing asks to save it.
        EXPECT_TRUE(job->GetAltered());
        ResetDocumentHooks();
    }
}

// Builds one label list set with three lists over two template lists: A and B both lie on Left, C
// lies on Right. The upgrade has to part A from B, as they compete for the same template list.
TEST_F(JobFileTest, OlderMultiListBuildsAreSplit)
{
    job->MakeNewTemplate(210000, 297000);
    TTemplateSet* ts = job->TemplateSet;
    ts->MakeUserTemplate(10000, 10000, 30000, 20000, 0, QStringLiteral("Left"));
    ts->MakeUserTemplate(50000, 10000, 30000, 20000, 0, QStringLiteral("Left"));
    ts->MakeUserTemplate(10000, 50000, 30000, 20000, 0, QStringLiteral("Right"));
    TLabelDefinition* d = job->MakeLabelDefinition(30000, 20000, 0, QStringLiteral("D"));
    job->MakeLabelBrick(10000, 10000, 30000, 20000, 0, QStringLiteral("A"), d->UserName());
    job->MakeLabelBrick(50000, 10000, 30000, 20000, 0, QStringLiteral("B"), d->UserName());
    job->MakeLabelBrick(10000, 50000, 30000, 20000, 0, QStringLiteral("C"), d->UserName());
    // Confirms the starting point: three lists in a single set, which is what makes the job a case
    // for splitting.
    ASSERT_EQ(job->Labelset->LabelListSet->Count(), 3);
    const QString file = path(QStringLiteral("multi.qzj"));
    // 4.4 wrote neither the GS1 record nor the pool.
    writeContainer(file, oldBody(*job, hexOf(4, 4, 0, 5), false, false));
    // This job is not made current, so the split has to work on the job being loaded.
    TJobSet loaded(nullptr);
    ASSERT_TRUE(loaded.LoadFromFile(file, true));
    ASSERT_EQ(loaded.Labelset->NumOfLLS(), 2);
    QStringList first, second;
    loaded.Labelset->GetLLSByPosition(0)->GetListNames(first);
    loaded.Labelset->GetLLSByPosition(1)->GetListNames(second);
    // The first set takes the first list of each template list, A for Left and C for Right; B, the
    // second on Left, moves to a set of its own.
    EXPECT_EQ(first, (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
    EXPECT_EQ(second, QStringList{QStringLiteral("B")});
    // After the split the first of the sets is the current one.
    EXPECT_EQ(loaded.Labelset->LabelListSet, loaded.Labelset->GetLLSByPosition(0));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].prompt.startsWith(QStringLiteral("This Job uses the older version of multi-list builds.")));

    // The same job from 4.5.0.103 on is left as it is.
    shown.clear();
    writeContainer(file, oldBody(*job, hexOf(4, 5, 0, 103), false, false));
    TJobSet later(nullptr);
    ASSERT_TRUE(later.LoadFromFile(file, true));
    EXPECT_EQ(later.Labelset->NumOfLLS(), 1);
    EXPECT_TRUE(shown.empty());
}

TEST_F(JobFileTest, VuvizerodFilesLockTheCurrentJobOnly)
{
    fillJob(*job);
    // The same job is saved twice in a row, and only the ending of the name differs. The .sje
    // ending is thus what makes the difference in the steps below.
    ASSERT_TRUE(job->SaveTofile(path(QStringLiteral("export.sje"))));
    ASSERT_TRUE(job->SaveTofile(path(QStringLiteral("plain.qzj"))));
    // The order of the steps counts. The plain file has to undo the lock the first step set, and
    // the last step starts from the unlocked state, so it shows that loading into a job that is
    // not current leaves the mode off.
    const struct {
        const char* file;
        bool current, locked, mode;
    } steps[] = {{"export.sje", true, true, true},
                 {"plain.qzj", true, false, false},
                 {"export.sje", false, false, false}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.file);
        TJobSet side(nullptr);
        TJobSet& target = s.current ? *job : side;
        ASSERT_TRUE(target.LoadFromFile(path(QString::fromLatin1(s.file)), true));
        EXPECT_EQ(target.JobInfo->FLock, s.locked);
        EXPECT_EQ(HasFeature(swVuvizerod), s.mode);
    }
    // A file that says it is locked but carries no key record still reads.
    job->JobInfo->FLock = true;
    // oldBody writes no key record, which gives a body whose job information says locked with
    // nothing to back it.
    QByteArray body = oldBody(*job, RunningVersionHex(), true, true);
    writeContainer(path(QStringLiteral("nokey.qzj")), body);
    TJobSet other(nullptr);
    EXPECT_TRUE(other.LoadFromFile(path(QStringLiteral("nokey.qzj")), true));
}

// Puts an obsolete property into a current job body, once near the start and once behind a long
// description. The first is cut out before reading; the second stays in and makes the load fail.
TEST_F(JobFileTest, OldMaterialEntryIsDroppedOnlyNearTheStart)
{
    // A property as it stands in the stream: the name behind its length (0x10 is 16 letters), then
    // a list with one text of 5 letters. QByteArrayLiteral keeps the closing zero byte, which a
    // plain C string would lose, and gives 26 bytes in all.
    const QByteArray entry = QByteArrayLiteral("\x10Material.Strings\x01\x06\x05" "QZ-10\x00");
    // Right after the job information's class and (empty) node name.
    const int propsStart = 4 + 1 + 8 + 1;
    const struct {
        const char* what;
        int descriptionLength;
        bool loads;
    } cases[] = {{"within 1023 bytes", 10, true}, {"further on", 1100, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        shown.clear();
        TJobSet source(nullptr);
        source.JobInfo->FJobDescription = QString(k.descriptionLength, QLatin1Char('d'));
        QByteArray body = oldBody(source, RunningVersionHex(), true, true);
        // The near case inserts at 14: four bytes of signature, a length byte, the 8 letters of
        // TJobInfo and a length byte for the empty name. The far case inserts in front of the VHS
        // property, found by its length byte and name, so the entry still sits between two whole
        // properties.
        const int at = k.descriptionLength > 1000 ? body.indexOf("\x03VHS") : propsStart;
        ASSERT_GT(at, 0);
        body.insert(at, entry);
        // The helper is checked on its own too: it shortens the body by exactly the entry in the
        // near case and returns the same size in the far one.
        EXPECT_EQ(StripMaterialStrings(body).size(), body.size() - (k.loads ? entry.size() : 0));
        writeContainer(path(QStringLiteral("material.qzj")), body);
        TJobSet loaded(nullptr);
        EXPECT_EQ(loaded.LoadFromFile(path(QStringLiteral("material.qzj")), true), k.loads);
        // After the refused load the new job still has its empty description, so nothing of the
        // file was taken over.
        EXPECT_EQ(loaded.JobInfo->FJobDescription.size(), k.loads ? k.descriptionLength : 0);
        EXPECT_EQ(shown.size(), k.loads ? 0u : 1u);
    }
}

TEST_F(JobFileTest, ADamagedPoolRecordLoadsTheJobWithoutPictures)
{
    fillJob(*job);
    ASSERT_TRUE(job->SaveTofile(path(QStringLiteral("pool.qzj"))));
    QByteArray content = contentOf(path(QStringLiteral("pool.qzj")));
    // The last occurrence is wanted because the picture wheel of the counter is a PNG as well. The
    // pool is the final record, so the damage stays out of the counters.
    const int at = content.lastIndexOf("TPngImage");
    ASSERT_GT(at, 0);
    // Changes one letter of the class name and keeps its length, so the bytes after it still line
    // up and the unknown class is the only problem.
    content[at + 1] = 'X';
    writeContainer(path(QStringLiteral("pool.qzj")), content);
    TJobSet loaded(nullptr);
    ASSERT_TRUE(loaded.LoadFromFile(path(QStringLiteral("pool.qzj")), true));
    // The photo behind the damaged picture is not rescued: the pool is either read whole or left
    // empty, while the rest of the job loads and the call still returns true.
    EXPECT_EQ(loaded.GraphicPool->GetImageCount(), 0);
    EXPECT_EQ(loaded.CounterSet->NumOfCounters(), 2);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].prompt, QStringLiteral("Error loading graphics for job"));
    EXPECT_EQ(shown[0].header, QStringLiteral("Load Job"));
}

TEST_F(JobFileTest, AFileThatDoesNotReadLeavesTheOpenJobAsItWas)
{
    fillJob(*job);
    ASSERT_TRUE(job->SaveTofile(path(QStringLiteral("good.qzj"))));
    const QByteArray good = contentOf(path(QStringLiteral("good.qzj")));
    // Uses the setter so that the job counts as altered. The snapshot then also proves that a
    // failed load does not clear that state and lose the prompt to save.
    job->JobInfo->SetJobDescription(QStringLiteral("edited, not saved"));
    ASSERT_TRUE(job->GetAltered());
    const QByteArray before = snapshot(*job);

    QByteArray newer = good;
    newer.replace(RunningVersionHex().toLatin1(), hexOf(99, 1, 2, 3).toLatin1());
    // The newer file is cut off as well. The version message is still the one expected, so the
    // version has to be judged before the damage is met.
    newer.truncate(newer.indexOf("TCounterSet") + 20);
    QByteArray foreignClass = good;
    // The leading byte 0x0a is the length of the ten letters. It keeps the replacement away from
    // longer class names that begin the same way, and the new name has the same length, so nothing
    // behind it moves.
    foreignClass.replace("\x0aTLabelList", "\x0aTLabelLisX");
    // Held in a named array because the table keeps a bare pointer into it, which has to stay
    // valid through the loop.
    const QByteArray newerPrompt =
        ("Job bad.qzj is from v99.1.2.3 and cannot be loaded in v" + kRunning + " Please contact Orlenby").toLatin1();
    // Turning dialogs off does not silence damage or a newer version; among these rows only the
    // unknown class then fails without a message. Its row has null texts, and the loop leaves
    // before it would use them. The second cut ends ten bytes from the start of a font property
    // name, in the middle of a label definition.
    const struct {
        const char* what;
        QByteArray content;
        bool dialogs;
        const char* header;
        const char* prompt;
    } cases[] = {
        {"cut short", good.left(good.indexOf("TLabelset") + 30), false, "Unable to load job",
         "Problems were found reading job file"},
        {"cut inside a label definition", good.left(good.indexOf("Font.", good.indexOf("TLabelDefinition")) + 10),
         false, "Unable to load job", "Problems were found reading job file"},
        {"from a newer version", newer, false, "Incompatible File", newerPrompt.constData()},
        {"an unknown class, dialogs on", foreignClass, true, "Unable to load job", "Problems were found reading job file"},
        {"an unknown class, dialogs off", foreignClass, false, nullptr, nullptr},
        {"not a job at all", QByteArrayLiteral("hello"), false, "Unable to load job",
         "Problems were found reading job file"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        shown.clear();
        writeContainer(path(QStringLiteral("bad.qzj")), k.content);
        EXPECT_FALSE(job->LoadFromFile(path(QStringLiteral("bad.qzj")), k.dialogs));
        EXPECT_EQ(snapshot(*job), before);
        if (!k.prompt) {
            EXPECT_TRUE(shown.empty());
            continue;
        }
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].header, QString::fromLatin1(k.header));
        EXPECT_TRUE(shown[0].prompt.startsWith(QString::fromLatin1(k.prompt))) << shown[0].prompt.toStdString();
        // A damaged file is told by its name and the reader's reason.
        if (shown[0].header == QLatin1String("Unable to load job")) {
            // The pattern asks for at least one visible character after the colon, so a message
            // without the reader's own reason fails.
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^Problems were found reading job file \"bad\\.qzj\":\\s+\\S"))
                            .match(shown[0].prompt)
                            .hasMatch())
                << shown[0].prompt.toStdString();
        }
    }
    // The log names the reader's error.
    const QString log = QString::fromUtf8(fileBytes(ErrorLogFileName()));
    // The rows with the unknown class leave the first kind of entry in the log, and the truncated
    // ones the stream read error checked next. The tail of the log is shown on failure.
    EXPECT_TRUE(log.contains(QStringLiteral("function TJobSet.LoadFromFile raised EFilerError [classname=EClassNotFound] "
                                            "with message : \"")))
        << log.right(400).toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("[classname=EReadError] with message : \"Stream read error")))
        << log.right(400).toStdString();
    shown.clear();
    // A missing file fails without a message even with dialogs on, unlike a damaged one.
    EXPECT_FALSE(job->LoadFromFile(path(QStringLiteral("missing.qzj")), true));
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(snapshot(*job), before);
}

TEST_F(JobFileTest, AFailedLoadGivesTheOpenJobNoFontOfItsOwn)
{
    // Definitions being read look at the current job's font; asking must not
    // make one (the job would then save it).
    SetCurrentJob(nullptr);
    TJobSet source(nullptr);
    fillJob(source);
    // Gives a definition a font of its own, so the file holds font properties and some of the cuts
    // below fall inside them.
    source.Labelset->GetLabelDefinition(0)->SetFont(&BarcodeDefaultFont());
    ASSERT_TRUE(source.SaveTofile(path(QStringLiteral("fonts.qzj"))));
    const QByteArray good = contentOf(path(QStringLiteral("fonts.qzj")));
    job->MakeNewTemplate(210000, 297000);
    SetCurrentJob(job);
    // The precondition: with a font already present, the checks in the loop would prove nothing.
    ASSERT_FALSE(job->JobInfo->HasFont());
    int failed = 0;
    // Cuts the file at every fifth byte from the label record to the end, so loads break off at
    // many points within a definition. The check after each load names the cut that first produced
    // a font.
    for (qsizetype cut = good.indexOf("TLabelset"); cut < good.size(); cut += 5) {
        writeContainer(path(QStringLiteral("cut.qzj")), good.left(cut));
        failed += !job->LoadFromFile(path(QStringLiteral("cut.qzj")), false);
        ASSERT_FALSE(job->JobInfo->HasFont()) << "cut at " << cut;
    }
    // Not every cut has to fail, since damage in the pool record still loads the job. The count
    // shows that well over a hundred loads really did break off.
    EXPECT_GT(failed, 100);
}

// Records the calls a load makes to the program's windows through the hooks, and compares both
// their number and their order.
TEST_F(JobFileTest, LoadingTellsTheWindows)
{
    job->MakeNewTemplate(100000, 50000);
    job->TemplateSet->FMedia = QStringLiteral("T");
    job->JobInfo->FListDown = true;
    job->TemplateSet->SetMainZoom(150);
    ASSERT_TRUE(job->SaveTofile(path(QStringLiteral("thermal.qzj"))));
    QStringList calls;
    TDocumentHooks& h = DocumentHooks();
    // QString::arg writes a bool as 0 or 1, so "order 0" stands for a call with false.
    h.SetLabelOrder = [&](bool on) { calls << QStringLiteral("order %1").arg(on); };
    h.TakeJobColourType = [&] { calls << QStringLiteral("colours"); };
    h.FireUpLocateThread = [&] { calls << QStringLiteral("locate"); };
    h.EnableRefreshTimer = [&](bool on) { calls << QStringLiteral("timer %1").arg(on); };
    h.SetMainZoom = [&](int z) { calls << QStringLiteral("zoom %1").arg(z); };
    ASSERT_TRUE(job->LoadFromFile(path(QStringLiteral("thermal.qzj")), true));
    // The stored zoom of 150 is missing from this list: a file of the running version does not
    // pass it on to the windows.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("order 0"), QStringLiteral("colours"), QStringLiteral("locate"),
                                  QStringLiteral("timer 1")}));
    // A job from before 5.0.4.6 also hands its zoom over.
    calls.clear();
    writeContainer(path(QStringLiteral("zoom.qzj")), oldBody(*job, hexOf(5, 0, 4, 5), false, false));
    TJobSet side(nullptr);
    ASSERT_TRUE(side.LoadFromFile(path(QStringLiteral("zoom.qzj")), true));
    EXPECT_TRUE(calls.contains(QStringLiteral("zoom 150"))) << calls.join(QLatin1Char(',')).toStdString();
    EXPECT_FALSE(calls.contains(QStringLiteral("locate"))); // not the current job
}

// ---------------------------------------------------------------- counter file

TEST_F(JobFileTest, CounterFilesRoundTripAndNeverHarmAnotherCounter)
{
    fillJob(*job);
    const QString file = path(QStringLiteral("Build 1.qzc"));
    ASSERT_TRUE(job->SaveCounterTofile(file));
    // Turns a counter into comparable text: the number of wheels, its first four strings, and the
    // name and comma text of each wheel.
    auto valuesOf = [](const TCounter* c) {
        QStringList out{QString::number(c->WheelCount())};
        for (int i = 0; i < 4; ++i)
            out << c->GetString(i);
        for (const TWheel* w : c->Wheels())
            out << w->UserName() + QLatin1Char('=') + w->GetCommaText();
        return out;
    };
    const QStringList saved = valuesOf(job->GetCounterByUserName(QStringLiteral("Build 1")));
    QString error;
    const QJsonObject record = qvdoc::ReadNodeRecord(contentOf(file), false, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(record.value(QStringLiteral("class")).toString(), QStringLiteral("TCounterSet"));
    // The job has two counters, but the file carries just the one its name asks for.
    ASSERT_EQ(record.value(QStringLiteral("children")).toArray().size(), 1);

    job->GetCounterByUserName(QStringLiteral("Build 1"))->getWheel(0)->SetCommaText(QStringLiteral("changed"));
    // Removes the fourth wheel, the date, after the first one was changed. The load therefore has
    // to bring back a deleted wheel and not merely overwrite values.
    job->GetCounterByUserName(QStringLiteral("Build 1"))->DestroyWheel(QStringLiteral("Data Entry4"));
    ASSERT_TRUE(job->LoadCounterFromFile(file));
    // Looked up again after the load instead of reusing an older pointer, as the load may have put
    // a new counter in its place.
    TCounter* back = job->GetCounterByUserName(QStringLiteral("Build 1"));
    ASSERT_TRUE(back);
    EXPECT_EQ(valuesOf(back), saved);
    EXPECT_TRUE(back->getWheel(1)->GetSymObj());
    EXPECT_TRUE(back->getWheel(2)->GetImgObj());
    EXPECT_TRUE(back->getWheel(3)->GetDatObj());
    EXPECT_TRUE(shown.empty());

    // The file of another counter, a damaged file and a missing one change
    // nothing and say why.
    ASSERT_TRUE(QFile::copy(file, path(QStringLiteral("Build 2.qzc"))));
    // Forty bytes are too few for a whole record. The name is that of no counter in the job, so an
    // accepted file would also show in the snapshot.
    writeContainer(path(QStringLiteral("Build 3.qzc")), contentOf(file).left(40));
    const QByteArray before = snapshot(*job);
    // A copy of Build 1 under the name of Build 2 is a sound file with the wrong counter in it,
    // and it gets the same answer as a damaged one. A missing file has its own message.
    const struct {
        const char* file;
        const char* prompt;
    } cases[] = {{"Build 2.qzc", "Invalid or corrupt Job file."},
                 {"Build 3.qzc", "Invalid or corrupt Job file."},
                 {"Build 4.qzc", "Unable to read "}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.file);
        shown.clear();
        EXPECT_FALSE(job->LoadCounterFromFile(path(QString::fromLatin1(k.file))));
        EXPECT_EQ(snapshot(*job), before);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].header, QStringLiteral("Failed"));
        EXPECT_TRUE(shown[0].prompt.startsWith(QString::fromLatin1(k.prompt))) << shown[0].prompt.toStdString();
    }
    // No counter has this name, so the save is refused, and it must not leave an empty file
    // behind.
    EXPECT_FALSE(job->SaveCounterTofile(path(QStringLiteral("Nobody.qzc"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("Nobody.qzc"))));
}

// ---------------------------------------------------------------- template file

TEST_F(JobFileTest, TemplateFilesRoundTrip)
{
    fillJob(*job);
    // Leaves the second option current before the save. Afterwards position 0 is expected to be
    // the current one, so saving a template also returns to the first option.
    job->TemplateSet->MakeCurrentUTLS(1);
    job->Labelset->LabelListSet->FAltered = true; // unsaved label work
    const QString file = path(QStringLiteral("every.qzt"));
    ASSERT_TRUE(job->SaveTemplateSet(file));
    // Only the template was saved: the job still needs saving.
    EXPECT_FALSE(job->TemplateSetAltered());
    EXPECT_TRUE(job->GetAltered());
    EXPECT_EQ(job->TemplateSet->GetUTLSBYPosition(0), job->TemplateSet->UserTemplateListSet);

    QString error;
    const QJsonDocument doc = qvdoc::RunNodeReader(contentOf(file), {QStringLiteral("--template")}, &error);
    ASSERT_TRUE(doc.isObject()) << error.toStdString();
    EXPECT_EQ(doc.object().value(QStringLiteral("class")).toString(), QStringLiteral("TTemplateSet"));
    EXPECT_EQ(propsOf(doc.object()).value(QStringLiteral("VHS")).toString(), RunningVersionHex());

    TJobSet other(nullptr);
    ASSERT_TRUE(other.LoadTemplateSet(file));
    EXPECT_TRUE(other.TemplateSet->IsValid());
    EXPECT_FALSE(other.TemplateSetAltered());
    // Loading a template records the full path it came from in the job information.
    EXPECT_EQ(other.JobInfo->FJobInfo_Template_FullFileName, file);
    // Compares the streamed form of both sets, so a difference in a property this test does not
    // name is caught as well.
    EXPECT_EQ(plat::WriteComponent(*other.TemplateSet), plat::WriteComponent(*job->TemplateSet));
    EXPECT_EQ(other.TemplateSet->NumofUTLS(), 2);
    EXPECT_TRUE(shown.empty());
}

TEST_F(JobFileTest, TemplateFilesThatCannotBeUsedLeaveTheJobsTemplate)
{
    fillJob(*job);
    ASSERT_TRUE(job->SaveTofile(path(QStringLiteral("job.qzj"))));
    // Overlapping user templates within one list.
    TJobSet overlapping(nullptr);
    overlapping.MakeNewTemplate(210000, 297000);
    overlapping.TemplateSet->MakeUserTemplate(0, 0, 30000, 30000, 0, QStringLiteral("L"));
    // The first template covers 0 to 30000 in both directions and this one starts at 10000, so
    // they overlap by 20000 each way within list L. Saving such a set succeeds; loading it is what
    // gets refused.
    overlapping.TemplateSet->MakeUserTemplate(10000, 10000, 30000, 30000, 0, QStringLiteral("L"));
    ASSERT_TRUE(overlapping.SaveTemplateSet(path(QStringLiteral("overlap.qzt"))));
    ASSERT_TRUE(job->SaveTemplateSet(path(QStringLiteral("good.qzt"))));
    writeContainer(path(QStringLiteral("cut.qzt")), contentOf(path(QStringLiteral("good.qzt"))).left(200));
    QByteArray foreign = contentOf(path(QStringLiteral("good.qzt")));
    // Without this check a search text that no longer occurs would leave the file sound, and the
    // case would test nothing. 0x11 is the length of the 17 letters.
    ASSERT_GT(foreign.indexOf("\x11TUserTemplateList"), 0);
    foreign.replace("\x11TUserTemplateList", "\x11TUserTemplateLisX");
    writeContainer(path(QStringLiteral("foreign.qzt")), foreign);

    const QByteArray before = plat::WriteComponent(*job->TemplateSet);
    const struct {
        const char* file;
        const char* prompt; // nullptr: nothing shown
    } cases[] = {{"job.qzj", "Invalid Template format"},
                 {"overlap.qzt", "Invalid Template format"},
                 {"missing.qzt", nullptr},
                 {"cut.qzt", "Invalid Template format"},
                 {"foreign.qzt", "TUserTemplateLisX"}};
    // The job's own loader turns each failure into false and leaves the template as it was. The
    // missing file is the one case that shows nothing, and the unknown class is told by its name.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.file);
        shown.clear();
        EXPECT_FALSE(job->LoadTemplateSet(path(QString::fromLatin1(k.file))));
        EXPECT_EQ(plat::WriteComponent(*job->TemplateSet), before);
        EXPECT_EQ(shown.size(), k.prompt ? 1u : 0u);
        if (k.prompt && !shown.empty()) {
            EXPECT_TRUE(shown[0].prompt.contains(QString::fromLatin1(k.prompt))) << shown[0].prompt.toStdString();
        }
    }
    // The template's own Load answers as the file says.
    TTemplateSet loose(nullptr);
    EXPECT_FALSE(loose.Load(path(QStringLiteral("missing.qzt"))));
    // FIdWord tells two kinds of false apart: it stays 0 when no file was read and becomes 19792
    // when the record was read but the template was found unusable, as with the overlap below.
    EXPECT_EQ(loose.FIdWord, 0);
    EXPECT_FALSE(loose.Load(path(QStringLiteral("overlap.qzt"))));
    EXPECT_EQ(loose.FIdWord, 19792);
    EXPECT_FALSE(loose.Load(path(QStringLiteral("cut.qzt"))));
    // An unknown class leaves the template's Load as an exception. The loader of the job, tested
    // above, catches it and shows it as a message.
    EXPECT_THROW(loose.Load(path(QStringLiteral("foreign.qzt"))), plat::EFilerError);
    EXPECT_FALSE(loose.IsValid());
    // A set made for the load answers alike and reads alike.
    for (const char* file : {"missing.qzt", "overlap.qzt", "cut.qzt", "good.qzt"}) {
        SCOPED_TRACE(file);
        // New sets in each round, because LoadFresh is meant for a set nothing has been loaded
        // into. Result, mark and streamed content all have to match those of Load.
        TTemplateSet fresh(nullptr), kept(nullptr);
        EXPECT_EQ(fresh.LoadFresh(path(QString::fromLatin1(file))), kept.Load(path(QString::fromLatin1(file))));
        EXPECT_EQ(fresh.FIdWord, kept.FIdWord);
        EXPECT_EQ(plat::WriteComponent(fresh), plat::WriteComponent(kept));
    }
    TTemplateSet fresh(nullptr);
    EXPECT_THROW(fresh.LoadFresh(path(QStringLiteral("foreign.qzt"))), plat::EFilerError);
    EXPECT_FALSE(fresh.IsValid());

    // A record that fails part-way leaves a loaded set as it was: only its
    // load mark is gone.
    TTemplateSet kept(nullptr);
    ASSERT_TRUE(kept.Load(path(QStringLiteral("good.qzt"))));
    const QByteArray loaded = plat::WriteComponent(kept);
    EXPECT_THROW(kept.Load(path(QStringLiteral("foreign.qzt"))), plat::EFilerError);
    EXPECT_FALSE(kept.IsValid());
    // Puts the mark back by hand, so the comparison that follows covers the rest of the set and is
    // not upset by the one value the failed load did change.
    kept.FIdWord = 19792;
    EXPECT_EQ(plat::WriteComponent(kept), loaded);
}

// The graphical fine tune's limits and layout travel with the job; the
// pending template shifts become brick geometry only on paper.
TEST_F(JobFileTest, FineTuneSettingsSurviveSaveAndReloadAndCommitOnlyOnThePaper)
{
    // The cut and user templates start far enough from the edges for the first shift to stay on
    // the paper and the second to leave it.
    job->MakeNewTemplate(100000, 80000);
    TTemplateSet* ts = job->TemplateSet;
    TCutTemplate* cut = ts->MakeCutTemplate(10000, 10000, 50000, 30000);
    TUserTemplate* user = ts->MakeUserTemplate(12000, 12000, 40000, 20000, 0, QStringLiteral("List1"));
    ts->SetMaxFineTuneX(4200);
    ts->SetMaxFineTuneY(2100);
    ts->FGFTLayout = gftVertical;
    const QString file = path(QStringLiteral("fine.qzj"));
    ASSERT_TRUE(job->SaveTofile(file));
    TJobSet loaded(nullptr);
    SetCurrentJob(&loaded);
    ASSERT_TRUE(loaded.LoadFromFile(file, true));
    EXPECT_EQ(loaded.TemplateSet->GetMaxFineTuneX(), 4200);
    EXPECT_EQ(loaded.TemplateSet->GetMaxFineTuneY(), 2100);
    EXPECT_EQ(loaded.TemplateSet->FGFTLayout, gftVertical);
    // From here on the test works with the original job again, so the loaded one must not stay
    // current.
    SetCurrentJob(job);

    job->SetTemplatemuLeftShift(1000);
    job->SetTemplatemuTopShift(-2000);
    EXPECT_EQ(job->GetTemplatemuTopShift(), -2000);
    ASSERT_TRUE(job->CommitTemplateFineAdjust());
    // Left is 10000 + 1000 = 11000 and top is 10000 - 2000 = 8000. The user template moves by the
    // same amount, from 12000 to 13000, so both keep their places relative to each other.
    EXPECT_EQ(cut->FmuLeft, 11000);
    EXPECT_EQ(cut->FmuTop, 8000);
    EXPECT_EQ(user->FmuLeft, 13000);
    // The commit uses the shift up. If it stayed pending, the next commit would apply it a second
    // time.
    EXPECT_EQ(job->GetTemplatemuLeftShift(), 0);
    EXPECT_TRUE(job->TemplateValid());
    // Pushed past the paper's left edge: committed, but no longer valid.
    job->SetTemplatemuLeftShift(-20000);
    ASSERT_TRUE(job->CommitTemplateFineAdjust());
    // The cut template is now at 11000 - 20000 = -9000. The commit itself reports success, so a
    // caller has to ask TemplateValid separately to find out whether the result still fits the
    // paper.
    EXPECT_FALSE(job->TemplateValid());
}

} // namespace
