// The crash reporter: a child process that crashes on purpose leaves a
// report with the fields the program keeps, and the next start tells it
// once.
#include "foundation/CrashFields.h"
#include "foundation/ProductInfo.h"
#include "foundation/Version.h"
#include "foundation/regutils.h"
#include "foundation/ui/Confirm.h"
#include "platform/crash/CrashReport.h"
#include "shell/Main.h"
#include "shell/Startup.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/resource.h>

QV_CHILD_ENTRY(CrashOnPurpose, "Shell.CrashOnPurpose")
{
    // The crash is intended, so no core file should be left behind by it.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    InstallCrashReporter();
    CrashAdditionalFields()[QStringLiteral("Name")] = QStringLiteral("Ann Example");
    CrashAdditionalFields()[QStringLiteral("Version")] = QStringLiteral("Quibrel Vextane v9.8.7.6");
    SetCrashTemplateField(QStringLiteral("/labels/Template one.qzt"));
    // Any other kind, an empty one included, falls through to the write to a null pointer.
    if (qEnvironmentVariable("QV_CRASH_KIND") == QLatin1String("abort"))
        std::abort();
    // Volatile makes the compiler keep a store whose result nobody reads.
    volatile int* nowhere = nullptr;
    *nowhere = 1;
    // Reached only if the crash did not happen; the parent then sees a normal exit and reports "no
    // crash".
    return 0;
}

// The road of a real start: the reporter installed before any window, the
// main window's first showing taking the contact details and the version
// from the settings, then a crash.
QV_CHILD_ENTRY(CrashAfterStart, "Shell.CrashAfterStart")
{
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    InstallCrashReporter();
    const struct {
        const char* name;
        const char* value;
    } contact[] = {{"ContactName", "Ann Example"}, {"ContactEmail", "ann@example.com"}, {"ContactCompany", "Example Ltd"}};
    // These go into the settings and not into the crash fields, so the report can name the contact
    // only if the program itself carries them over. The parent points QV_REGISTRY_DIR into its
    // temporary folder for this child.
    for (const auto& c : contact)
        WriteRegString(plat::HKEY_LOCAL_MACHINE, QStringLiteral("Status"), QLatin1String(c.name), QLatin1String(c.value));
    InitDefaultFont();
    RegisterProgramClasses();
    TformMain main;
    main.QuitOnClose = false;
    main.show();
    // Lets work queued by the showing run before the crash.
    QCoreApplication::processEvents();
    volatile int* nowhere = nullptr;
    *nowhere = 1;
    return 0;
}

namespace {

// Runs the child entry in a folder of its own and gives the report's lines.
QStringList CrashReportOf(const QString& entry, const QString& folder, const QString& kind = QString())
{
    // Failures come back as a single line of text instead of an assertion, so the caller's
    // searches for report lines fail.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QV_USER_DIR"), folder + QLatin1Char('/'));
    env.insert(QStringLiteral("QV_REGISTRY_DIR"), folder + QStringLiteral("/registry"));
    env.insert(QStringLiteral("QV_CRASH_KIND"), kind);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(folder);
    child.start(QCoreApplication::applicationFilePath(), qvtest::ChildArguments(entry));
    // Waits up to 60 seconds. A child that exits normally counts as a failure too: the reporter
    // has to let the signal end the process after writing its report.
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::CrashExit) // the default action still ends it
        return {QStringLiteral("no crash: ") + QString::fromLocal8Bit(child.readAllStandardError())};
    QFile report(QDir(folder).filePath(QStringLiteral("CrashReport.txt")));
    if (!report.open(QIODevice::ReadOnly))
        return {QStringLiteral("no report")};
    // Split into lines so that callers compare whole lines, not parts of them.
    return QString::fromUtf8(report.readAll()).split(QLatin1Char('\n'));
}

} // namespace

TEST(CrashReport, AReportAfterARealStartCarriesTheContactVersionAndBlankedFields)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList lines = CrashReportOf(QStringLiteral("Shell.CrashAfterStart"), dir.path());
    const QString software =
        QStringLiteral("Software: ") + ProductInfo().ProductTitle + QStringLiteral(" v") + TVersionNumber().GetVersionMessage();
    // Each entry must equal a complete line. "process id: " therefore matches only when nothing
    // follows it, and a line such as "process id: 42" would fail the test; that is how the blanked
    // fields are checked.
    for (const QString& line :
         {QStringLiteral("exception message: Access violation (SIGSEGV)"), QStringLiteral("Contact name: Ann Example"),
          QStringLiteral("Contact email: ann@example.com"), QStringLiteral("Contact Company: Example Ltd"), software,
          QStringLiteral("compiled with: "), QStringLiteral("process id: "), QStringLiteral("callstack crc: "),
          QStringLiteral("madExcept version: ")})
        EXPECT_TRUE(lines.contains(line)) << line.toStdString() << "\n" << lines.join(QLatin1Char('\n')).toStdString();
    // No job or template was opened: no template is named.
    EXPECT_FALSE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("Active Template")));
}

TEST(CrashReport, AFatalSignalLeavesAReportThatTheNextStartTellsOnce)
{
    // The kind travels to the child in QV_CRASH_KIND, and the message is the line its signal must
    // leave in the report.
    const struct {
        const char* kind;
        const char* message;
    } cases[] = {{"segv", "exception message: Access violation (SIGSEGV)"},
                 {"abort", "exception message: Abnormal program termination (SIGABRT)"}};
    for (const auto& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QStringList lines = CrashReportOf(QStringLiteral("Shell.CrashOnPurpose"), dir.path(), QLatin1String(c.kind));
        // Never opened here; it only holds the path that must be vacant once the report has been
        // renamed.
        const QFile report(dir.filePath(QStringLiteral("CrashReport.txt")));
        for (const char* line : {c.message, "Contact name: Ann Example", "Software: Quibrel Vextane v9.8.7.6",
                                 "Active Template: /labels/Template one.qzt", "process id: ", "callstack crc: "})
            EXPECT_TRUE(lines.contains(QLatin1String(line))) << c.kind << ": " << line;

        // The next start keeps the report under another name and tells it;
        // the start after that has nothing to tell.
        const QByteArray kept = qgetenv("QV_USER_DIR");
        // The test process itself plays the next start, so it has to look in the folder where the
        // child crashed.
        qputenv("QV_USER_DIR", (dir.path() + QLatin1Char('/')).toLocal8Bit());
        const QString earlier = InstallCrashReporter();
        const QString again = InstallCrashReporter();
        // Both calls ran in the test process, so the handler is taken off again before the tests
        // go on.
        plat::RemoveCrashHandler();
        // A null array means the variable was not set at all, which differs from set but empty;
        // each case is put back as it was. This comes before the assertions, since a failing
        // ASSERT would return and leave the variable pointing at a folder about to be deleted.
        if (kept.isNull())
            qunsetenv("QV_USER_DIR");
        else
            qputenv("QV_USER_DIR", kept);
        ASSERT_FALSE(earlier.isEmpty()) << c.kind;
        EXPECT_TRUE(QFile::exists(earlier));
        EXPECT_FALSE(QFile::exists(report.fileName()));
        EXPECT_TRUE(again.isEmpty());
        QStringList prompts;
        // The lambda refers to a list that lives for one pass of the loop, so the automation is
        // cleared right after the call.
        SetDialogAutomation([&](TfrmConfirm& d) {
            prompts << d.GetPrompt();
            return DefaultButtonResult(d);
        });
        TellEarlierCrash(earlier);
        SetDialogAutomation(nullptr);
        ASSERT_EQ(prompts.size(), 1);
        // Both sides are simplified so that line breaks or repeated spaces in the prompt do not
        // matter.
        EXPECT_TRUE(prompts[0].simplified().contains(earlier.simplified())) << prompts[0].toStdString();
    }
}
