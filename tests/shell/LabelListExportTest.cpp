// The label list export: the cable ID format's files of 253 lines and its
// truncation, the CSV form, read back with iconv; and the main window's
// command with its proposed name.
#include "tests/shell/ShellTestSupport.h"

#include "document/CNTSet.h"
#include "document/JobInfo.h"
#include "document/JobSet.h"
#include "foundation/Features.h"
#include "shell/LabelListExport.h"
#include "shell/MainJobCommands.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

using namespace shelltest;

namespace {

// Exports label lists from counter sets built in memory and reads the files back through iconv, so
// encoding, line ends, splitting into files and truncation are judged by a decoder other than the
// program's own. The direct tests fill a set, call ExportLabelList with a callback in place of the
// truncation question, and compare the reported files and their lines with what was put in. The
// last test takes the main window's route: a callback replaces the save dialog, and a queued timer
// operates the truncation window while the command is blocked in it.
QString freshExportDir(const QString& name)
{
    const QString dir = QDir(qvtest::sandboxDir()).filePath(QStringLiteral("export/") + name);
    // Leftovers would upset the tests that list the folder, and the truncation cases reuse one
    // folder four times.
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    return dir;
}

// The file's lines as iconv reads UTF-16LE (an independent reader).
QStringList iconvLines(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("UTF-16LE"), QStringLiteral("-t"),
                                      QStringLiteral("UTF-8"), file});
    EXPECT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0) << file.toStdString();
    QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
    // The last line must be terminated too; without removing that ending, the split would add an
    // empty string after the last text.
    text.chop(2);
    return text.split(QStringLiteral("\r\n"));
}

// Two bytes are the length of a UTF-16 byte-order mark; a shorter file gives a shorter array,
// which then compares unequal to it.
QByteArray firstBytes(const QString& file)
{
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.read(2);
}

// A single wheel makes the counter's values the cogs themselves, in their order.
TCounter* addCounter(TCounterSet& set, const QString& name, const QStringList& cogs)
{
    TCounter* c = set.MakeNewCounter(name);
    c->MakeNewWheel(QStringLiteral("W"))->Cogs = cogs;
    return c;
}

// Counts from 1: "CABLE-%04d" with 600 gives CABLE-0001 to CABLE-0600. The pattern must hold
// exactly one int conversion.
QStringList numbered(const char* pattern, int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QString::asprintf(pattern, i + 1);
    return list;
}

} // namespace

TEST(LabelListExportTest, IdFormatWritesFilesOf253Lines)
{
    TCounterSet set(nullptr);
    const QStringList texts = numbered("CABLE-%04d", 600);
    addCounter(set, QStringLiteral("Series1"), texts);
    const QString dir = freshExportDir(QStringLiteral("ids"));
    bool asked = false;
    // The callback records the call and agrees to go on, so a needless question would not stop the
    // export and shows only in the flag.
    const TLabelListExport r = ExportLabelList(set, dir + QStringLiteral("/a very long job name.ids"), true,
                                               [&](TTruncMode&, int&) { return asked = true; });
    EXPECT_FALSE(asked); // nothing longer than 18 characters
    EXPECT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
    EXPECT_EQ(r.Lines, 600);
    // Each name keeps the first 16 characters of the one given, "a very long job " with its final
    // space, and adds a space and a digit: 18 before the extension.
    const QStringList expected = {dir + QStringLiteral("/a very long job  1.ids"), dir + QStringLiteral("/a very long job  2.ids"),
                                  dir + QStringLiteral("/a very long job  3.ids")};
    ASSERT_EQ(r.Files, expected);
    EXPECT_EQ(QDir(dir).entryList(QDir::Files).size(), 3);
    QStringList all;
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(firstBytes(expected[i]), QByteArray("\xFF\xFE", 2)) << "no byte-order mark";
        const QStringList lines = iconvLines(expected[i]);
        // 600 lines fill two files of 253 and leave 94 for the third.
        EXPECT_EQ(lines.size(), (QList<qsizetype>{253, 253, 94})[i]);
        all << lines;
    }
    // Joined in file order the lines must equal the input, which catches a line lost or repeated
    // at a file boundary where the counts might not.
    EXPECT_EQ(all, texts);
}

TEST(LabelListExportTest, LongTextsAreCutAsChosen)
{
    const QString t19 = QStringLiteral("ABCDEFGHIJKLMNOPQRS"); // 19 characters
    // Of 18 characters two are dots, leaving 16 of the text. Right keeps A to P, Left keeps D to
    // S. Split keeps the first k and the last 16 - k: 8 gives A to H and L to S, 3 gives ABC and
    // the 13 from G to S.
    const struct {
        TTruncMode mode;
        int split;
        const char* expected;
    } cases[] = {
        {TTruncMode::Right, 8, "ABCDEFGHIJKLMNOP.."},
        {TTruncMode::Left, 8, "..DEFGHIJKLMNOPQRS"},
        {TTruncMode::Split, 8, "ABCDEFGH..LMNOPQRS"},
        {TTruncMode::Split, 3, "ABC..GHIJKLMNOPQRS"},
    };
    for (const auto& c : cases) {
        TCounterSet set(nullptr);
        addCounter(set, QStringLiteral("Series1"), {QStringLiteral("short"), t19});
        const QString dir = freshExportDir(QStringLiteral("trunc"));
        const TLabelListExport r = ExportLabelList(set, dir + QStringLiteral("/t.ids"), true, [&](TTruncMode& m, int& k) {
            m = c.mode;
            k = c.split;
            return true;
        });
        ASSERT_EQ(r.Files.size(), 1);
        EXPECT_EQ(iconvLines(r.Files[0]), (QStringList{QStringLiteral("short"), QLatin1String(c.expected)}));
    }
    EXPECT_EQ(TruncateExportText(t19, TTruncMode::Right, 8).size(), 18);
    // The boundary: exactly 18 characters come back unchanged, so cutting starts at 19.
    EXPECT_EQ(TruncateExportText(t19.left(18), TTruncMode::Right, 8), t19.left(18));

    // Cancelled: no file at all.
    TCounterSet set(nullptr);
    addCounter(set, QStringLiteral("Series1"), {t19});
    const QString dir = freshExportDir(QStringLiteral("cancel"));
    const TLabelListExport r = ExportLabelList(set, dir + QStringLiteral("/t.ids"), true, [](TTruncMode&, int&) { return false; });
    EXPECT_TRUE(r.Files.isEmpty());
    // The folder is checked besides the returned list, since a file could be written without being
    // reported.
    EXPECT_TRUE(QDir(dir).entryList(QDir::Files).isEmpty());
}

TEST(LabelListExportTest, CsvIsOneFileAndRelatedCountersShareLineNumbers)
{
    TCounterSet set(nullptr);
    addCounter(set, QStringLiteral("Series1"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    addCounter(set, QStringLiteral("Series1 second"), {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z"),
                                                          QStringLiteral("w")});
    addCounter(set, QStringLiteral("Other"), {QStringLiteral("1"), QStringLiteral("2")});
    const QString dir = freshExportDir(QStringLiteral("csv"));
    const TLabelListExport r = ExportLabelList(set, dir + QStringLiteral("/list.csv"), false, {});
    ASSERT_EQ(r.Files, QStringList{dir + QStringLiteral("/list.csv")});
    // The second counter starts again at line 0; the third continues after
    // it (line 4, 5 of a two-value wheel: values 0 and 1).
    EXPECT_EQ(iconvLines(r.Files[0]), (QStringList{"a", "b", "c", "x", "y", "z", "w", "1", "2"}));
}

TEST_F(ShellTest, ExportCommandProposesTheJobsNameAndWrites)
{
    OpenJob(CopyOfSampleJob(QStringLiteral("export/job for export.qzj")));
    InstallMainJobCommands(*main);
    SetFeatures(TFeatureSet{swListExportCSV}, fmRemove);
    QStringList asked;
    const QString dir = freshExportDir(QStringLiteral("command"));
    SetExportSaveDialog([&](const QString& folder, QString& fileName, const QString& filter, const QString& ext) {
        // Recorded before the name is changed, so asked[1] holds the proposal; the export itself
        // is then directed into the test's own folder.
        asked << folder << fileName << filter << ext;
        fileName = dir + QStringLiteral("/") + fileName;
        return true;
    });
    // The description has 19 characters, more than the 16 expected before ".ids", and a "/" kept
    // in the proposal would point into a subfolder.
    CurrentJob()->JobInfo->FJobDescription = QStringLiteral("Rack A: patch/leads");
    addCounter(*CurrentJob()->CounterSet, QStringLiteral("Long texts"), {QStringLiteral("ABCDEFGHIJKLMNOPQRS")});
    bool shown = false;
    // Texts longer than 18 characters open the truncation window; its OK
    // keeps "left".
    QTimer::singleShot(0, [&] {
        // Queued before the command is triggered, because trigger() returns only once the
        // truncation window has closed; the timer fires from that window's event loop.
        TfrmTrunc& w = frmTrunc();
        shown = w.isVisible();
        EXPECT_TRUE(w.lTrunc->isChecked());
        EXPECT_FALSE(w.edtSplit->isEnabled());
        // The split position can be edited only while splitting is chosen; going through that
        // choice and back leaves "left" in force at OK.
        w.sTrunc->setChecked(true);
        EXPECT_TRUE(w.edtSplit->isEnabled());
        w.grab().save(QStringLiteral(QV_BIN_DIR "/shell-trunc.png"));
        w.lTrunc->setChecked(true);
        w.btnOk->click();
    });
    main->UpdateMenus();
    ASSERT_TRUE(main->Action(QStringLiteral("actFileExport"))->isEnabled());
    main->Action(QStringLiteral("actFileExport"))->trigger();
    // The callback refers to local variables of this test and must not outlive them.
    SetExportSaveDialog(nullptr);
    EXPECT_TRUE(shown);
    ASSERT_EQ(asked.size(), 4);
    EXPECT_EQ(asked[0], QFileInfo(main->JobFullFileName()).absolutePath());
    EXPECT_EQ(asked[1].size(), 16 + 4) << asked[1].toStdString();
    EXPECT_EQ(asked[3], QStringLiteral("ids"));
    const QStringList files = QDir(dir).entryList(QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    // entryList sorts by name, so the last file holds the end of the list, and the counter added
    // last supplies its final line.
    EXPECT_EQ(iconvLines(QDir(dir).filePath(files.last())).last(), QStringLiteral("..DEFGHIJKLMNOPQRS"));
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join(QLatin1Char('|')).toStdString();
}
