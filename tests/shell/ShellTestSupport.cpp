/*
 * Builds job files with the job model and runs each shell test against a freshly made main window.
 * The fixture puts the process-wide state (features, start-up arguments, hooks, abort flag) back
 * to defaults before the window is made and again after it is gone. Confirm dialogs are answered
 * from a queue in the fixture, and their prompts are recorded. Tests open a job through the
 * start-up path, send mouse events straight to the page panel and wait by running the event loop,
 * since redraws happen there.
 */
#include "tests/shell/ShellTestSupport.h"

#include "document/JobSet.h"
#include "foundation/ui/Confirm.h"
#include "foundation/Features.h"
#include "foundation/PrnRec.h"
#include "printing/PrinterIDThread.h"
#include "printing/options/PrintServices.h"
#include "shell/Startup.h"
#include "tests/support/TestSupport.h"
#include "tools/qv-job/JobTool.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTimer>

namespace shelltest {

QString SampleJobFile()
{
    static const QString file = [] {
        const QString path = QDir(qvtest::sandboxDir()).filePath(QStringLiteral("sample job.qzj"));
        TJobSet job(nullptr);
        jobtool::MakeSampleJob(job, 100, false);
        EXPECT_TRUE(job.SaveTofile(path));
        // The job is a local of this initializer, so the current job is cleared before it goes out
        // of scope.
        SetCurrentJob(nullptr);
        return path;
    }();
    return file;
}

QString CopyOfSampleJob(const QString& relativeName)
{
    const QString path = QDir(qvtest::sandboxDir()).filePath(relativeName);
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QFile::copy doesn't overwrite, so a copy left by an earlier call must go first.
    QFile::remove(path);
    EXPECT_TRUE(QFile::copy(SampleJobFile(), path));
    return path;
}

QString ThreeTemplateJob(const QString& path, bool labels)
{
    TJobSet job(nullptr);
    SetCurrentJob(&job);
    job.MakeNewTemplate(210000, 297000);
    // Sizes are in thousandths of a millimetre. The left edges are 10000, 70000 and 130000, which
    // leaves 10 mm between templates and ends the last at 180000 of 210000. The cut and the user
    // template share each rectangle.
    for (int i = 0; i < 3; ++i) {
        job.MakeCutTemplate(10000 + i * 60000, 10000, 50000, 20000);
        job.MakeUserTemplate(10000 + i * 60000, 10000, 50000, 20000, 0, QStringLiteral("List1"));
    }
    if (labels) {
        job.MakeLabelDefinition(40000, 15000, 0, QStringLiteral("Wide"));
        job.MakeLabelDefinition(20000, 10000, 0, QStringLiteral("Narrow"));
        // Each label starts 1 mm inside its template: 11000 against 10000, and 71000 against
        // 70000.
        job.MakeLabelBrick(11000, 11000, 40000, 15000, 0, QStringLiteral("List1"), QStringLiteral("Wide"));
        job.MakeLabelBrick(71000, 11000, 20000, 10000, 0, QStringLiteral("List1"), QStringLiteral("Narrow"));
    }
    EXPECT_TRUE(job.SaveTofile(path));
    SetCurrentJob(nullptr);
    return path;
}

bool WaitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    // The condition is tested before the time, so one already true returns at once, and one met in
    // the last pass still counts. A slow event handler can overrun the limit, which is only looked
    // at between passes.
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void ShellTest::SetUpTestSuite()
{
    InitDefaultFont();
    RegisterProgramClasses();
    InstallPanelDesignerHooks();
    // Made here, before a main window exists, because the first call clears the current job.
    SampleJobFile();
}

void ShellTest::SetUp()
{
    ReplaceFeatures(DefaultFeatures());
    SetStartupArguments({});
    ClearCommandLineFileToOpen();
    MainHooks() = TMainHooks();
    PrintAbort = false;
    // A thermal job opened starts the printer search: it never asks the
    // machine's print server here (a test sets its own devices).
    LocateHooks().Devices = [] { return QList<plat::SpoolDevice>{}; };
    // The handler holds the fixture's address, so TearDown has to remove it before the fixture is
    // destroyed.
    SetDialogAutomation([this](TfrmConfirm& d) {
        prompts << d.GetPrompt().simplified();
        return answers.isEmpty() ? DefaultButtonResult(d) : answers.takeFirst();
    });
    main = std::make_unique<TformMain>();
    main->QuitOnClose = false;
    main->show();
    QApplication::processEvents();
}

void ShellTest::TearDown()
{
    // The window goes first, while the hooks and the dialog answers it may need on closing are
    // still in place.
    main.reset();
    FreeLocateThread();
    ResetLocateHooks();
    SetDialogAutomation(nullptr);
    MainHooks() = TMainHooks();
    ReplaceFeatures(DefaultFeatures());
    PrintAbort = false;
}

// The name must be the full path, as it is compared with the one the window reports. A failed
// assertion leaves only this helper, and the calling test runs on.
void ShellTest::OpenJob(const QString& file)
{
    ProcessCommandLine({file});
    main->FileOpenMessage();
    ASSERT_EQ(main->JobFullFileName(), file);
    ASSERT_TRUE(WaitForRedraw());
}

bool ShellTest::WaitForRedraw()
{
    // Counted before the refresh is asked for, so a redraw done within that call is seen too. An
    // idle timer means no further refresh is pending.
    const int before = main->RedrawCount;
    main->RefreshImage();
    return WaitFor([&] { return main->RedrawCount > before && !main->tmrRefresh->isActive(); });
}

void ShellTest::SaveShot(const QString& name)
{
    QApplication::processEvents();
    const QImage img = main->grab().toImage();
    ASSERT_FALSE(img.isNull());
    ASSERT_TRUE(img.save(QDir(QStringLiteral(QV_BIN_DIR)).absoluteFilePath(name)));
}

namespace {
void sendMouse(QWidget* w, QEvent::Type type, int x, int y, Qt::MouseButton b, Qt::MouseButtons held,
               Qt::KeyboardModifiers mods)
{
    const QPointF at(x, y);
    QMouseEvent e(type, at, w->mapToGlobal(at), b, held, mods);
    QApplication::sendEvent(w, &e);
}
} // namespace

void ShellTest::Press(int x, int y, Qt::KeyboardModifiers mods, Qt::MouseButton b)
{
    sendMouse(main->PanelPAPER, QEvent::MouseButtonPress, x, y, b, b, mods);
}

void ShellTest::Move(int x, int y, Qt::KeyboardModifiers mods)
{
    // A move carries no button of its own but reports the left one as held, so it acts as a drag
    // even without a Press before it.
    sendMouse(main->PanelPAPER, QEvent::MouseMove, x, y, Qt::NoButton, Qt::LeftButton, mods);
}

void ShellTest::Release(int x, int y, Qt::KeyboardModifiers mods, Qt::MouseButton b)
{
    sendMouse(main->PanelPAPER, QEvent::MouseButtonRelease, x, y, b, Qt::NoButton, mods);
}

} // namespace shelltest
