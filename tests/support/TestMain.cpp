// Shared main() of every test executable: a private sandbox for settings and
// data folders, an offscreen application object at 96 dpi, then GoogleTest.
// QV_TEST_APP chooses the application object (qv_test_suite's APP): 0 a
// QCoreApplication, 1 a QGuiApplication, 2 (the default) a QApplication,
// so that the core suites run without Qt Widgets.
#ifndef QV_TEST_APP
#define QV_TEST_APP 2
#endif
#if QV_TEST_APP == 2
#include <QApplication>
using TestApplication = QApplication;
#elif QV_TEST_APP == 1
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tests/support/Sandbox.h"
#include "tests/support/TestSupport.h"

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    // A child process (a test's helper program, a killed clipboard owner)
    // nests its sandbox in its parent's, so the parent's removal takes it
    // along even when the child never gets to clean up.
    const QString parentSandbox = qEnvironmentVariable("QV_TEST_SANDBOX");
    const QString base = !parentSandbox.isEmpty() && QDir(parentSandbox).exists() ? parentSandbox : QDir::tempPath();
    QTemporaryDir sandbox(base + QStringLiteral("/qv-test-XXXXXX"));
    if (!sandbox.isValid())
        return 2;
    const QString root = sandbox.path();
    qputenv("QV_TEST_SANDBOX", root.toLocal8Bit());
    qvtest::PointFoldersAt(root);

    const qvtest::ChildEntry child = qvtest::ChildEntryFromArguments(argc, argv);
    for (int i = 1; i < argc; ++i)
        if (!child && std::strncmp(argv[i], "--qv-child=", 11) == 0)
            return 3; // a child entry this executable does not have
    if (!child)
        ::testing::InitGoogleTest(&argc, argv);
    TestApplication app(argc, argv);
    TestApplication::setOrganizationName(QStringLiteral("QuibrelVextaneTests"));
    TestApplication::setApplicationName(QStringLiteral("tests"));
    if (child)
        return child();
    return RUN_ALL_TESTS();
}
