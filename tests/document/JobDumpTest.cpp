/*
 * Checks the text dump of a job line by line: its two opening lines, the blocks chosen by flags,
 * the extra material line, and when a file is written at all. SetUp builds a small job with known
 * coordinates, one counter and one label definition, so the expected numbers can be read from it.
 * dumpLines writes a new dump and splits it, and expectInOrder matches patterns against the
 * result. The dump code remembers its current file, to which single lines are appended, so the
 * order of dump calls matters in the later tests. The development-build override is shared state
 * as well and is put back after each test.
 */
#include "DocumentTestSupport.h"

#include "document/CNTSet.h"
#include "document/JobSet.h"
#include "document/JobSetUtils.h"
#include "document/LabSet.h"
#include "document/TmpSet.h"
#include "document/JobInfo.h"
#include "foundation/QzJsonCommon.h"
#include "printing/options/ThermalOptions.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

using qvdoc::DocumentTest;

class JobDumpTest : public DocumentTest {
protected:
    void SetUp() override
    {
        SetCurrentJob(&job);
        job.MakeNewTemplate(210000, 297000);
        job.SetQzPartNum(QStringLiteral("QZ-100"));
        TTemplateSet* ts = job.TemplateSet;
        // Two cuts side by side, each with a user template 1000 inside on all sides. The second
        // pair starts at 50000 and 51000, the numbers the patterns look for.
        for (int i = 0; i < 2; ++i) {
            ts->MakeCutTemplate(10000 + i * 40000, 10000, 38000, 20000);
            ts->MakeUserTemplate(11000 + i * 40000, 11000, 36000, 18000, 0, QStringLiteral("List1"));
        }
        TCounter* c = qvdoc::MakeCounter(job, QStringLiteral("Build 1"), 3);
        // Three cogs: A, "B C" and D. The quotes keep the blank inside one cog, and the dump must
        // write them again.
        c->getWheel(0)->SetCommaText(QStringLiteral("A,\"B C\",D"));
        TLabelDefinition* d = job.MakeLabelDefinition(36000, 18000, 0, QStringLiteral("Build 1"));
        d->MakeTextField(1000, 1000, 20000, 8000, QString())->SetCounterName(QStringLiteral("Build 1"));
        // Made after the text field, yet the dump lists it first, at position 0, with the text
        // field moved to 1.
        TQzBaseField* g = d->MakeGraphicField(22000, 1000, 8000, 8000, QString());
        g->SetCounterName(QStringLiteral("logo"));
        for (int i = 0; i < 2; ++i)
            job.MakeLabelBrick(11000 + i * 40000, 11000, 36000, 18000, 0, QStringLiteral("Build 1"),
                               QStringLiteral("Build 1"));
        file = dir.filePath(QStringLiteral("dump.txt"));
    }
    void TearDown() override
    {
        // Undoes the 0 or 1 set by the release-build test, which would otherwise reach the tests
        // run after it.
        SetDevelopmentBuildOverride(-1);
        DocumentTest::TearDown();
    }

    QStringList dumpLines(unsigned flags)
    {
        // A function that returns a value cannot use the fatal ASSERT macros, so failures are
        // recorded here and the callers check the line count.
        EXPECT_EQ(TSCJobUtils::Dump(&job, file, flags, true), 0);
        // Opened without text mode, so the carriage returns stay in the data and the line endings
        // can be checked.
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
        QStringList lines = text.split(QStringLiteral("\r\n"));
        // The text ends with a line break, so the split leaves an empty last entry: "a", "b" and
        // "" for two lines.
        lines.removeLast();
        return lines;
    }

    // Every pattern matches one line in order (lines between are skipped).
    static void expectInOrder(const QStringList& lines, const std::vector<const char*>& patterns)
    {
        // The position only moves forward and passes a line once it has matched, so two patterns
        // cannot share a line and a wrong order fails.
        int at = 0;
        for (const char* p : patterns) {
            // Anchored at both ends, so the blanks at the start of a pattern check the indentation
            // exactly.
            const QRegularExpression re(QStringLiteral("^") + QString::fromUtf8(p) + QStringLiteral("$"));
            while (at < lines.size() && !re.match(lines[at]).hasMatch())
                ++at;
            ASSERT_LT(at, lines.size()) << "no line matches " << p << "\n" << lines.join('\n').toStdString();
            ++at;
        }
    }

    TJobSet job{nullptr};
    // Deleted with its contents together with the fixture. Google Test makes a new fixture for
    // each test, so no dump carries over.
    QTemporaryDir dir;
    QString file;
};

// Object values differ from run to run, so the patterns fix just their form: eight digits, capital
// letters.
#define HEX "[0-9A-F]{8}"
// Matches how a control is introduced: class name, an optional user name between double asterisks,
// then its own value, parent and owner. The last two may be a value or the text for none. cls has
// to be a string literal, because the parts are joined as adjacent literals.
#define CTL(cls) cls " (Username=\"\\*\\*[^\"]*\\*\\*\" )?\\(" HEX ", parent=(" HEX "|\\*\\*__No Parent__\\*\\*), Owner=(" HEX "|\\*\\*__No Owner__\\*\\*)\\)"

TEST_F(JobDumpTest, LinesFollowTheFormatsOfEachFlag)
{
    // Numbering differs by block. Definitions, fields, lists and bricks count from 0, so the brick
    // at 51000 is number 1 of two; counters and wheels count from 1, so the job's only counter is
    // number 1. In the last case two flags are joined, and the definition also lists the bricks
    // that use it.
    const struct {
        unsigned flags;
        std::vector<const char*> patterns;
    } cases[] = {
        {sjdLabelSet,
         {"" CTL("TLabelset") "; NumOfLabelDefinitions=1; NumOfLabelBricks=2; NumOfLLS=1",
          "  " CTL("TLabelDefinitionSet") "; NumOfLabelDefinitions=1",
          "    0: " CTL("TLabelDefinition") "; tag=1000; muWidth=36000; muHeight=18000",
          "      " CTL("TFieldSet") "; NumOfFields=2; ",
          "        0: " CTL("TQzGraphicField") "; Pos=0; Coords=\\(22000,1000\\); Dimensions=\\(8000,8000\\); "
          "CounterName=\\*\\*logo\\*\\*; WheelName=\\*\\*\\*\\*",
          "        JSON: .*",
          "        1: " CTL("TQzTextField") "; Pos=1; Coords=\\(1000,1000\\); Dimensions=\\(20000,8000\\); "
          "CounterName=\"\\*\\*Build 1\\*\\*\"; Wheel=\"\"; Font=[^,]+,\\d+",
          "        JSON: \\{.*\\}",
          "  0: " CTL("TLabelListSet") "; Position=0; numOfLabelBricks=2",
          "    0: " CTL("TLabelList") "; NumOfBricks=2; Offset=0 \\(OS_Label\\); Stepvalue=1, RepeatValue=1",
          "      1: TLabelBrick \\(" HEX "\\); Coords=\\(51000,11000\\); Dimensions=\\(36000,18000\\)",
          "        0: " CTL("TLabelDefinition") "; tag=1000; muWidth=36000; muHeight=18000"}},
        {sjdCounters,
         {"" CTL("TCounterSet") ", TotalNumOfWheels=1; CounterSetCount=3; NumOfCounters=1",
          "  1: " CTL("TCounter") ", username=\\*\\*Build 1\\*\\*; Wheels.Count=1",
          "    1: " CTL("TWheel") "; Cogs.Count=3", "      Cogs.CSV=A,\"B C\",D"}},
        {sjdTemplates,
         {"" CTL("TTemplateSet") "; ControlCount=\\d+",
          "  " CTL("TCutTemplateList") "; ControlCount=\\d+; NumOfBricks=2; isHeaderDef=0, isLineDef=0, "
          "isLabelListDef=\\d, isAGrid=1; Params=LabelSize\\(WxH\\)=\\d+x\\d+;AcrossxDown=\\d+x\\d+;"
          "Margins-LTRW=\\d+,\\d+,\\d+,\\d+;Pitch\\(H,V\\)=\\d+,\\d+;Gap\\(H,V\\)=\\d+,\\d+; Grid=2x1",
          "    1: TCutTemplate \\(" HEX "\\); Coords=\\(50000,10000\\); Dimensions=\\(38000x20000\\); "
          "LDUserName=@; Rotation=0",
          "  " CTL("TUserTemplateListSet") "; ControlCount=1",
          "    0: " CTL("TUserTemplateList") "; ControlCount=0; NumOfBricks=2, UTL.Grid=2x1",
          "      0: TUserTemplate \\(" HEX "\\); Coords=\\(11000,11000\\); Dimensions=\\(36000x18000\\); "
          "LDuserName=@; Rotation=0"}},
        {sjdLabelSet | sjdBrickLinks,
         {"      LDBrickList: TList \\(" HEX "\\) \\(back links\\); Count = 2",
          "        1; TLabelBrick \\(" HEX "\\); Coords=\\(51000,11000\\); Dimension=\\(36000,18000\\)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        const QStringList lines = dumpLines(c.flags);
        // Guards the two fixed indexes below; a shorter dump would be read past its end.
        ASSERT_GE(lines.size(), 2);
        EXPECT_EQ(lines[0], QStringLiteral("QZ-100, PaperSize=(210000 x 297000), Laser, LabelBricks=2, "
                                           "UserTemplateListSets=1, LabelListSets=1, Counters=1, No PrePrint"));
        EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Job.Info.Desc=, VHS=")));
        EXPECT_TRUE(lines[1].endsWith(QStringLiteral("ListDown=0,")));
        // Each block is indented two blanks deeper than the line opening it.
        expectInOrder(lines, c.patterns);
    }
}

// The mounted label stock as the dump sees it.
class DumpedMaterial : public TThermalMaterial {
public:
    // Of the values given by this class, the expected line shows order code, software and
    // description. The other overrides are fixed replies needed to make the class concrete.
    bool IsTag() const override { return false; }
    bool HasTagId() const override { return false; }
    bool GetInUse() const override { return true; }
    std::shared_ptr<TThermalMaterial> Clone() const override { return std::make_shared<DumpedMaterial>(*this); }
    bool GetLeadinPrinted() const override { return false; }
    void SetLeadinPrinted(bool) override {}
    int32_t Wastage() const override { return 0; }
    bool SoldByLength() const override { return false; }
    int32_t GetPageHeight() const override { return 0; }
    void SetPageHeight(int32_t) override {}
    void Use(int32_t) override {}
    bool WriteUsedRollData() override { return true; }
    // These getters return references, so the strings have to be members that live as long as the
    // object.
    const QString& OrderCode() const override { return order; }
    const QString& Software() const override { return software; }
    const QString& Description() const override { return description; }
    QString order = QStringLiteral("QZ-ROLL-9"), software = QStringLiteral("6.1"), description = QStringLiteral("White roll");
};

TEST_F(JobDumpTest, AJobWithAMaterialAddsTheMaterialLine)
{
    job.Info()->FMaterial = std::make_shared<DumpedMaterial>();
    // With and without a block chosen, the material line must come third, right after the two job
    // lines.
    for (unsigned flags : {0u, unsigned(sjdCounters)}) {
        SCOPED_TRACE(flags);
        const QStringList lines = dumpLines(flags);
        ASSERT_GE(lines.size(), 3);
        EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Job.Info.Desc=")));
        EXPECT_EQ(lines[2], QStringLiteral("Job.Info.Material.OrderCode=QZ-ROLL-9, Software=6.1, Description=White roll, "
                                           "VersionText"));
    }
    // Without the material the line goes away entirely and two lines are left.
    job.Info()->FMaterial.reset();
    EXPECT_EQ(dumpLines(0).size(), 2);
}

TEST_F(JobDumpTest, NoFlagsGiveTheTwoJobLines)
{
    EXPECT_EQ(dumpLines(0).size(), 2);
    // Appending goes on in the same file; a new file starts afresh.
    TSCJobUtils::Dump(QStringLiteral("marker"));
    // The last argument false appends. The file then holds 2 lines from the first dump, 1 marker
    // and 2 more job lines, which makes 5 line breaks.
    EXPECT_EQ(TSCJobUtils::Dump(&job, file, 0, false), 0);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()).count(QStringLiteral("\r\n")), 5);
}

TEST_F(JobDumpTest, ReleaseBuildAndMissingFileWriteNothing)
{
    SetDevelopmentBuildOverride(0);
    // The result is 0 even when nothing is written, so only the missing files below show that the
    // dump was skipped.
    EXPECT_EQ(TSCJobUtils::Dump(&job, file, 15, true), 0);
    const QString named = TSCJobUtils::DumpFileName(QStringLiteral("job"));
    EXPECT_EQ(TSCJobUtils::DumpToNewFile(&job, QStringLiteral("job"), 15, true), 0);
    TSCJobUtils::Dump(QStringLiteral("line"));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(QFile::exists(named));

    // A development build appends a single line only to a file that exists.
    SetDevelopmentBuildOverride(1);
    const QString gone = dir.filePath(QStringLiteral("gone.txt"));
    // This dump makes gone.txt the current file. After its removal the single line has a target
    // that no longer exists, and must not create it again.
    ASSERT_EQ(TSCJobUtils::Dump(&job, gone, 0, true), 0);
    QFile::remove(gone);
    TSCJobUtils::Dump(QStringLiteral("line"));
    EXPECT_FALSE(QFile::exists(gone));
}

TEST_F(JobDumpTest, NewFileIsNamedFromTheTimeAndIdentInTheDumpsFolder)
{
    // The variable is process-wide, so it is set for this one dump and removed before the checks.
    qputenv("QZROOT", dir.filePath(QStringLiteral("root")).toLocal8Bit());
    EXPECT_EQ(TSCJobUtils::DumpToNewFile(&job, QStringLiteral("J7"), sjdCounters, true), 0);
    const QString name = TSCJobUtils::CurrentFileName();
    qunsetenv("QZROOT");
    // The date keeps its dashes, while the time is six digits without separators; the identifier
    // J7 follows an underscore. The start is left open because the temporary folder's path varies.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/root/~SCDumps/\\d{4}-\\d\\d-\\d\\dT\\d{6}_J7\\.txt$"))
                    .match(name)
                    .hasMatch())
        << name.toStdString();
    EXPECT_TRUE(QFile::exists(name));
}

} // namespace
