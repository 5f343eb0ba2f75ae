// `cmake --install` into a temporary prefix: both programs, the stock
// catalogue beside them, a desktop entry each and the job files' MIME type,
// checked with the desktop's own tools (desktop-file-validate, xdg-mime);
// then the installed program started as the file manager starts it on a
// job, while it already runs: the job reaches the running program.
#include "tests/shell/ShellTestSupport.h"

#include "foundation/PrnRec.h"
#include "foundation/regutils.h"
#include "platform/ipc/LocalInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

using namespace shelltest;

namespace {

// Installs the build into a temporary prefix, checks the result with outside tools, then starts
// the installed program twice to see a job handed to the instance already running. Every outside
// command goes through one blocking helper that hands back an exit code and the text printed. The
// steps depend on their order: the MIME and application caches are built inside the prefix before
// xdg-mime is asked about them, and the Exec line of the installed entry supplies the program that
// is started. The job path read back from the settings at the end ties the second start to the
// first process.
struct Ran {
    int exit = -1;
    QString out;
};

Ran runTool(const QString& program, const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    // Error text is merged into the output, so failure messages show it and a check for empty
    // output covers both streams.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    Ran r;
    // A program that cannot be started, or runs longer than 120 seconds, comes back as exit -1
    // with no output, so a comparison with 0 fails.
    if (!p.waitForFinished(120000))
        return r;
    // exitCode() means something only after a normal exit; a crash is reported as -2, distinct
    // from the -1 of a run that never finished.
    r.exit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromLocal8Bit(p.readAll());
    return r;
}

} // namespace

TEST(InstallTest, InstallsBothProgramsTheirDataAndTheDesktopEntriesAndOpensAJobFromTheFileManager)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString prefix = tmp.filePath(QStringLiteral("prefix"));
    const Ran installed = runTool(QStringLiteral(QV_CMAKE_COMMAND), {QStringLiteral("--install"), QStringLiteral(QV_BUILD_DIR),
                                                                     QStringLiteral("--prefix"), prefix});
    ASSERT_EQ(installed.exit, 0) << installed.out.toStdString();

    const QString share = prefix + QStringLiteral("/share");
    for (const QString& file : {QStringLiteral("/bin/quibrel-vextane"), QStringLiteral("/bin/orlenby-update"),
                                QStringLiteral("/lib/quibrel-vextane/Stock/Templates.xml"),
                                QStringLiteral("/share/applications/quibrel-vextane.desktop"),
                                QStringLiteral("/share/applications/orlenby-update.desktop"),
                                QStringLiteral("/share/mime/packages/quibrel-vextane.xml"),
                                QStringLiteral("/share/pixmaps/quibrel-vextane.png")})
        EXPECT_TRUE(QFileInfo(prefix + file).isFile()) << file.toStdString();
    EXPECT_TRUE(QFileInfo(prefix + QStringLiteral("/bin/quibrel-vextane")).isExecutable());
    // The update tool finds the program beside itself.
    EXPECT_EQ(QFileInfo(prefix + QStringLiteral("/bin/orlenby-update")).canonicalPath(),
              QFileInfo(prefix + QStringLiteral("/bin/quibrel-vextane")).canonicalPath());

    for (const char* entry : {"quibrel-vextane.desktop", "orlenby-update.desktop"}) {
        const Ran valid = runTool(QStringLiteral("desktop-file-validate"),
                                  {share + QStringLiteral("/applications/") + QLatin1String(entry)});
        EXPECT_EQ(valid.exit, 0) << entry << ": " << valid.out.toStdString();
        // The validator can print warnings and still exit with 0, so silence is required as well.
        EXPECT_TRUE(valid.out.trimmed().isEmpty()) << entry << ": " << valid.out.toStdString();
    }

    // The desktop's view of the prefix: its MIME and application caches.
    ASSERT_EQ(runTool(QStringLiteral("update-mime-database"), {share + QStringLiteral("/mime")}).exit, 0);
    ASSERT_EQ(runTool(QStringLiteral("update-desktop-database"), {share + QStringLiteral("/applications")}).exit, 0);
    QProcessEnvironment desktop = QProcessEnvironment::systemEnvironment();
    const QString empty = tmp.filePath(QStringLiteral("empty"));
    QDir().mkpath(empty);
    // With the prefix as the only data directory and an empty folder for the user's data and
    // configuration, associations of the machine running the test cannot answer the queries.
    desktop.insert(QStringLiteral("XDG_DATA_DIRS"), share);
    desktop.insert(QStringLiteral("XDG_DATA_HOME"), empty);
    desktop.insert(QStringLiteral("XDG_CONFIG_HOME"), empty);
    desktop.insert(QStringLiteral("XDG_CONFIG_DIRS"), empty);
    // Otherwise xdg-mime could hand the query to the tools of the desktop the test happens to run
    // under.
    desktop.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    // Spaces in both folder and file name: the path has to arrive as one argument.
    const QString job = CopyOfSampleJob(QStringLiteral("from the file manager/rack 7.qzj"));
    const Ran type = runTool(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("filetype"), job}, desktop);
    EXPECT_EQ(type.out.trimmed(), QStringLiteral("application/x-quibrel-vextane-job")) << type.out.toStdString();
    const Ran handler = runTool(QStringLiteral("xdg-mime"),
                                {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("application/x-quibrel-vextane-job")},
                                desktop);
    EXPECT_EQ(handler.out.trimmed(), QStringLiteral("quibrel-vextane.desktop")) << handler.out.toStdString();

    // The command the file manager runs: the entry's Exec line with %f.
    const QSettings entry(share + QStringLiteral("/applications/quibrel-vextane.desktop"), QSettings::IniFormat);
    const QStringList exec = entry.value(QStringLiteral("Desktop Entry/Exec")).toString().split(QLatin1Char(' '));
    // Splitting at spaces is enough only for a plain two-word line without quoting; this check
    // pins that form before exec[0] is used.
    ASSERT_EQ(exec, (QStringList{QStringLiteral("quibrel-vextane"), QStringLiteral("%f")}));
    const QString program = prefix + QStringLiteral("/bin/") + exec[0];

    QProcess first;
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Started without a job, so the one recorded at the end can only have come from the second
    // start.
    first.start(program, {});
    ASSERT_TRUE(first.waitForStarted(10000));
    QElapsedTimer t;
    t.start();
    // The wait ends when the instance answers, when the process has died or after 20 seconds; the
    // assertion below tells success from the other two.
    while (!plat::InstanceRunning(MainWindowClass(), 200) && first.state() == QProcess::Running && t.elapsed() < 20000)
        QThread::msleep(50);
    ASSERT_TRUE(plat::InstanceRunning(MainWindowClass(), 200));
    const Ran second = runTool(program, {job});
    // An exit of 0 also shows that the second process ended by itself instead of staying open as
    // another main window.
    EXPECT_EQ(second.exit, 0) << second.out.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
    // The running program opened it (it is the job open when it ends).
    EXPECT_TRUE(WaitFor([&] { return plat::InstanceAnswers(MainWindowClass(), 500); }, 5000));
    QThread::msleep(500);
    first.terminate();
    // The settings are read only after the process has ended, because the open job is recorded at
    // its end.
    ASSERT_TRUE(first.waitForFinished(20000));
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_EQ(ReadRegString(0, CurrentFilesKey(), QStringLiteral("Job")), job);
    // The catalogue it ships reached the new user's folder.
    EXPECT_TRUE(QFileInfo(GetUserDataFolder() + QStringLiteral("Templates.xml")).isFile()) << GetUserDataFolder().toStdString();
}
