// The crash reporter: a child process that crashes on purpose leaves a
// report with the fields the program keeps, and the next start tells it
// once.
#include "foundation/CrashFields.h"
#include "foundation/ui/Confirm.h"
#include "platform/crash/CrashReport.h"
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
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    InstallCrashReporter();
    CrashAdditionalFields()[QStringLiteral("Name")] = QStringLiteral("Ann Example");
    CrashAdditionalFields()[QStringLiteral("Version")] = QStringLiteral("Quibrel Vextane v9.8.7.6");
    SetCrashTemplateField(QStringLiteral("/labels/Template one.qzt"));
    if (qEnvironmentVariable("QV_CRASH_KIND") == QLatin1String("abort"))
        std::abort();
    volatile int* nowhere = nullptr;
    *nowhere = 1;
    return 0;
}

TEST(CrashReport, AFatalSignalLeavesAReportThatTheNextStartTellsOnce)
{
    const struct {
        const char* kind;
        const char* message;
    } cases[] = {{"segv", "exception message: Access violation (SIGSEGV)"},
                 {"abort", "exception message: Abnormal program termination (SIGABRT)"}};
    for (const auto& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QV_USER_DIR"), dir.path() + QLatin1Char('/'));
        env.insert(QStringLiteral("QV_CRASH_KIND"), QLatin1String(c.kind));
        child.setProcessEnvironment(env);
        child.setWorkingDirectory(dir.path());
        child.start(QCoreApplication::applicationFilePath(), qvtest::ChildArguments(QStringLiteral("Shell.CrashOnPurpose")));
        ASSERT_TRUE(child.waitForFinished(60000)) << c.kind;
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << c.kind; // the default action still ends it
        QFile report(dir.filePath(QStringLiteral("CrashReport.txt")));
        ASSERT_TRUE(report.open(QIODevice::ReadOnly)) << c.kind;
        const QStringList lines = QString::fromUtf8(report.readAll()).split(QLatin1Char('\n'));
        report.close();
        for (const char* line : {c.message, "Contact name: Ann Example", "Software: Quibrel Vextane v9.8.7.6",
                                 "Active Template: /labels/Template one.qzt", "process id: ", "callstack crc: "})
            EXPECT_TRUE(lines.contains(QLatin1String(line))) << c.kind << ": " << line;

        // The next start keeps the report under another name and tells it;
        // the start after that has nothing to tell.
        const QByteArray kept = qgetenv("QV_USER_DIR");
        qputenv("QV_USER_DIR", (dir.path() + QLatin1Char('/')).toLocal8Bit());
        const QString earlier = InstallCrashReporter();
        const QString again = InstallCrashReporter();
        plat::RemoveCrashHandler();
        if (kept.isNull())
            qunsetenv("QV_USER_DIR");
        else
            qputenv("QV_USER_DIR", kept);
        ASSERT_FALSE(earlier.isEmpty()) << c.kind;
        EXPECT_TRUE(QFile::exists(earlier));
        EXPECT_FALSE(QFile::exists(report.fileName()));
        EXPECT_TRUE(again.isEmpty());
        QStringList prompts;
        SetDialogAutomation([&](TfrmConfirm& d) {
            prompts << d.GetPrompt();
            return DefaultButtonResult(d);
        });
        TellEarlierCrash(earlier);
        SetDialogAutomation(nullptr);
        ASSERT_EQ(prompts.size(), 1);
        EXPECT_TRUE(prompts[0].simplified().contains(earlier.simplified())) << prompts[0].toStdString();
    }
}
