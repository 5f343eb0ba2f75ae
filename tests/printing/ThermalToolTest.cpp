/*
 * Runs the built qv-thermal program as a child process, compares the file it makes from an image
 * byte for byte with a stored one, and checks the exit codes for bad input.
 */
#include "PrintTestSupport.h"

#include "tests/support/TestSupport.h"

#include <QFile>
#include <QProcess>

namespace {

// Gives the tool's exit code, or -1 when it does not start, crashes or runs out of time, which
// keeps those apart from the codes 0, 1 and 2 tested below.
int runTool(const QStringList& args, QString* err = nullptr)
{
    QProcess p;
    p.start(QStringLiteral(QV_BIN_DIR "/qv-thermal"), args);
    if (!p.waitForFinished(30000))
        return -1;
    if (err)
        *err = QString::fromLocal8Bit(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace

TEST(ThermalTool, WritesTheWorkedExampleFromAnImage)
{
    if (!QFile::exists(QStringLiteral(QV_BIN_DIR "/qv-thermal")))
        QV_SKIP_UNLESS_CI("qv-thermal is not built");
    const QString png = qvtest::sandboxDir() + QStringLiteral("/page.png");
    const QString out = qvtest::sandboxDir() + QStringLiteral("/page.dpl");
    // At 300 dots per inch, 295 by 591 dots is about 25 by 50 mm, which agrees with the
    // PaperMuHeight of 50000 set below.
    ASSERT_TRUE(PrintingTest::testPage(295, 591).save(png));
    QString err;
    ASSERT_EQ(runTool({QStringLiteral("--image"), png, QStringLiteral("--set"), QStringLiteral("RollBack=false"),
                       QStringLiteral("--set"), QStringLiteral("PaperMuHeight=50000"), QStringLiteral("--out"), out},
                      &err),
              0)
        << err.toStdString();
    QFile got(out), golden(QStringLiteral(QV_FIXTURES_DIR "/printing/document1.dpl"));
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    EXPECT_EQ(got.readAll(), golden.readAll());

    // Bad input is refused with a message, and writes nothing.
    QFile::remove(out);
    EXPECT_EQ(runTool({QStringLiteral("--image"), png, QStringLiteral("--set"), QStringLiteral("Darkness=dark"),
                       QStringLiteral("--out"), out}),
              2);
    EXPECT_EQ(runTool({QStringLiteral("--image"), qvtest::sandboxDir() + QStringLiteral("/missing.png"),
                       QStringLiteral("--out"), out}),
              1);
    // The good output was removed beforehand, so a file here could only come from one of the
    // refused runs.
    EXPECT_FALSE(QFile::exists(out));
}
