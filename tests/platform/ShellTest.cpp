/*
 * Runs real programs and a recording document opener to check how processes are started and
 * documents opened. The process tests read Started, Finished and ExitCode together, since these
 * tell apart a program that is missing, one that outlasts its time limit and one that ends with a
 * code of its own. The opener test launches nothing: accepted targets land in g_opened, and
 * refused ones must not reach it.
 */
#include "platform/shell/Shell.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace plat;

namespace {
QStringList g_opened;
bool recordOpen(const QString& url)
{
    g_opened << url;
    return true;
}
} // namespace

TEST(Shell, RunProgramPassesArgumentsVerbatim)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("out.txt");
    // A shell would split and expand these; a list keeps them whole.
    const ProcessResult r = RunProgramAndWait("", "/bin/sh", {"-c", "printf '%s|' \"$@\" > \"$0\"", out, "a b", "$HOME", ";rm -rf x"}, 10000);
    ASSERT_TRUE(r.Started) << r.Error.toStdString();
    EXPECT_TRUE(r.Finished);
    EXPECT_EQ(r.ExitCode, 0);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("a b|$HOME|;rm -rf x|"));
}

TEST(Shell, RunProgramReportsFailureAndTimeout)
{
    const ProcessResult missing = RunProgramAndWait("/nonexistent", "program", {}, 1000);
    EXPECT_FALSE(missing.Started);
    EXPECT_FALSE(missing.Error.isEmpty());
    // Two seconds of sleep against a 100 ms limit: the program starts but is not finished when the
    // wait gives up.
    const ProcessResult slow = RunProgramAndWait("", "/bin/sleep", {"2"}, 100);
    EXPECT_TRUE(slow.Started);
    EXPECT_FALSE(slow.Finished);
    const ProcessResult code = RunProgramAndWait("/bin", "sh", {"-c", "exit 3"}, 5000);
    EXPECT_EQ(code.ExitCode, 3);
}

TEST(Shell, AWaitThatKeepsEventsFlowingSeesTheEndWhenItComes)
{
    int rounds = 0;
    // Handed to the wait as its callback; each round spends at most about 10 ms on events, and
    // rounds proves that it was called.
    const auto pump = [&] {
        ++rounds;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    QElapsedTimer t;
    t.start();
    const ProcessResult ended = RunProgramAndWait("", "/bin/sh", {"-c", "sleep 0.3; exit 4"}, 20000, pump);
    EXPECT_TRUE(ended.Finished);
    EXPECT_EQ(ended.ExitCode, 4);
    // The program ends after about 0.3 s, so staying below 10 s shows that the wait stops at the
    // exit and does not use up its 20 s limit.
    EXPECT_LT(t.elapsed(), 10000);
    EXPECT_GT(rounds, 0);
    const ProcessResult slow = RunProgramAndWait("", "/bin/sleep", {"2"}, 150, pump);
    EXPECT_TRUE(slow.Started);
    EXPECT_FALSE(slow.Finished);
}

TEST(Shell, OpenDocumentAllowsOnlyFilesAndWebAddresses)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("doc.pdf");
    // Creates an empty file, because a path that does not exist is refused, as missing.pdf shows
    // below.
    QFile(file).open(QIODevice::WriteOnly);
    SetDocumentOpener(&recordOpen);
    g_opened.clear();
    EXPECT_TRUE(OpenDocument(file));
    EXPECT_TRUE(OpenDocument("https://example.com/help"));
    EXPECT_TRUE(OpenDocument("mailto:support@example.com"));
    EXPECT_FALSE(OpenDocument("javascript:alert(1)"));
    EXPECT_FALSE(OpenDocument("smb://host/share"));
    EXPECT_FALSE(OpenDocument(dir.filePath("missing.pdf")));
    // Taken out before the ASSERT, which could leave the test early with the recorder still
    // installed.
    SetDocumentOpener(nullptr);
    ASSERT_EQ(g_opened.size(), 3);
    EXPECT_TRUE(g_opened[0].startsWith("file://"));
}
