#include "updatetool/UpdateToolMain.h"

#include "foundation/ui/ButtonImages.h"
#include "foundation/ui/Confirm.h"
#include "foundation/ErrorLogHost.h"
#include "foundation/FieldDefs.h"
#include "foundation/NamingHost.h"
#include "foundation/SettingsHost.h"
#include "platform/ipc/LocalInstance.h"
#include "foundation/ui/WindowHosts.h"
#include "webupdate/ui/UpdateHosts.h"
#include "updatetool/Update.h"
#include "webupdate/UpdateHost.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QStandardPaths>
#include <cstdio>

namespace {

bool headless()
{
    const QString p = QGuiApplication::platformName();
    return p == QLatin1String("offscreen") || p == QLatin1String("minimal");
}

} // namespace

QString UpdateToolErrorLogFile()
{
    QString folder = qEnvironmentVariable("QV_USER_DIR");
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Orlenby");
    QDir().mkpath(folder);
    return QDir(folder).filePath(QStringLiteral("Orlenby Update Error.log"));
}

int UpdateToolMain(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orlenby Update"));
    // The tool ends when its window says so, not when it hides to the tray.
    QApplication::setQuitOnLastWindowClosed(false);
    SetErrorLogFileName(UpdateToolErrorLogFile());

    // One tool at a time: a second start ends at once, and the labelling
    // program waits for this endpoint instead of a window. It takes no
    // messages.
    if (plat::InstanceRunning(kUpdateToolWindowClass))
        return 0;
    plat::InstanceServer endpoint;
    if (!endpoint.Listen(kUpdateToolWindowClass, [](const QStringList&) { return false; })) {
        if (plat::InstanceRunning(kUpdateToolWindowClass))
            return 0;
        LogError(0, QStringLiteral("Update tool: its instance endpoint could not be set up"));
    }

    // Without a screen nobody reads a dialog: its text goes to the error
    // stream, and it takes its default answer.
    if (headless())
        SetDialogAutomation([](TfrmConfirm& f) {
            const QString text = f.Header() + QStringLiteral(": ") + f.GetPrompt();
            std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
            std::fflush(stderr);
            return DefaultButtonResult(f);
        });
    dmButtonImages();
    CreateSharedDialogs();
    // The tool holds no job: the job and list hosts stay quiet.
    InstallFoundationWindowHosts(true);
    InstallUpdateWindowHosts(true);

    int result = 0;
    {
        TfrmUpdate frmUpdate;
        frmUpdate.ReasonsToStandardError = headless();
        frmUpdate.SetOnEnd([] { QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection); });
        // The labelling program asks whether the tool is still at work (it
        // then starts no second check) and may ask it to close before an
        // installation; the window's own close rules apply.
        endpoint.SetRequestHandler([&frmUpdate](plat::InstanceRequest request) {
            if (request == plat::InstanceRequest::IsBusy)
                return !frmUpdate.Ended();
            QMetaObject::invokeMethod(&frmUpdate, [&frmUpdate] { frmUpdate.close(); }, Qt::QueuedConnection);
            return true;
        });
        frmUpdate.FormCreate(QApplication::arguments().mid(1));
        if (!frmUpdate.Ended()) {
            frmUpdate.show();
            result = app.exec();
        }
    }
    FreeSharedDialogs();
    return result;
}
