#pragma once
// The main window with the program's own label designer, for the tests that
// open a job and press F6: no vivor mode, no stored designer settings, no
// modifier keys held.

#include "tests/shell/ShellTestSupport.h"

#include "editing/DataEntry.h"
#include "editing/OpenFileDialog.h"
#include "foundation/Features.h"
#include "foundation/regutils.h"
#include "shell/MainJobCommands.h"
#include "workshop/WorkshopClasses.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QTimer>

namespace shelltest {

// Runs build/bin/qv-job; its exit code, -1 when it did not end normally. A
// run that writes to standard error fails the test.
inline int RunJobTool(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(QV_BIN_DIR "/qv-job"), args);
    if (!p.waitForFinished(120000))
        return -1;
    EXPECT_TRUE(p.readAllStandardError().isEmpty());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

class WorkshopShellTest : public ShellTest {
protected:
    static void SetUpTestSuite()
    {
        ShellTest::SetUpTestSuite();
        // The program's own designer, whatever an earlier suite registered.
        registerWorkshopClasses();
    }
    void SetUp() override
    {
        ShellTest::SetUp();
        InstallMainJobCommands(*main);
        EraseRegKey(0, QStringLiteral("Designer"));
        TFeatureSet f = CurrentFeatures();
        f.Set(swVivor, false);
        ReplaceFeatures(f);
        SetDataEntryKeyboardQuery([] { return Qt::KeyboardModifiers(Qt::NoModifier); });
    }
    void TearDown() override
    {
        SetDataEntryKeyboardQuery(nullptr);
        ShellTest::TearDown();
    }
    // "Open Job", choosing the file in the open dialog.
    void openWithOpenJob(const QString& file)
    {
        QTimer timer;
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (auto* d = dynamic_cast<TfrmOpenFileDialog*>(QApplication::activeModalWidget()); d && d->isVisible()) {
                d->SetFolder(QFileInfo(file).absolutePath());
                d->SetFileName(QFileInfo(file).fileName());
                QTest::mouseClick(d->btnOpenFile, Qt::LeftButton);
            } else if (auto* w = QApplication::activeModalWidget(); w && w->isVisible()) {
                // The job's notes: nothing to add.
                if (auto* skip = w->findChild<QAbstractButton*>(QStringLiteral("btnSkip")))
                    QTest::mouseClick(skip, Qt::LeftButton);
            }
        });
        timer.start();
        main->Action(QStringLiteral("actFileOpen"))->trigger();
        timer.stop();
        ASSERT_EQ(QFileInfo(main->JobFullFileName()).canonicalFilePath(), QFileInfo(file).canonicalFilePath());
        ASSERT_TRUE(WaitForRedraw());
    }
};

} // namespace shelltest
