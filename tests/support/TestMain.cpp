// Shared main() of every test executable: a private sandbox for settings and
// data folders, an offscreen QApplication at 96 dpi, then GoogleTest.
#include <QApplication>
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
    QTemporaryDir sandbox(QDir::tempPath() + QStringLiteral("/qv-test-XXXXXX"));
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
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("QuibrelVextaneTests"));
    QApplication::setApplicationName(QStringLiteral("tests"));
    if (child)
        return child();
    return RUN_ALL_TESTS();
}
