#include "shell/HelpWindowHooks.h"

#include "foundation/ui/Confirm.h"
#include "import/ui/frmXLSImport2.h"
#include "linkware/ui/frmLinkwareAPIMain1.h"
#include "printing/PrintShellHooks.h"
#include "shell/Main.h"
#include "shell/News.h"
#include "shell/Startup.h"
#include "foundation/ui/HelpHooks.h"
#include "shell/VideoMenu.h"
#include "foundation/ui/VideoViewer.h"
#include "foundation/ui/XMLMenu.h"
#include "webupdate/ConDataTransfer.h"

#include <QFileInfo>

void registerHelpWindowHooks()
{
    THelpHooks& help = HelpHooks();
    help.AddressAnswers = [](const QString& url) { return TDataTransfer::AddressAnswers(url); };
    help.HideSplashComplete = [] {
        if (MainHooks().WaitForSplash)
            MainHooks().WaitForSplash();
    };
    MainHooks().PlayNews = [](const QString& name) { ShowNews(name); };
    LinkwareWindowHooks().ShowVideo = [](const QString& file) { ShowVideo(file); };
    PrintShellHooks().PlayVideo = [](const QString& file) { ShowVideo(file); };
    XLSImportHooks().ShowTutorial = [](const QString& menuFile) {
        if (!ShowVideoMenu(menuFile))
            ShowInfo(QStringLiteral("Video help not currently available for this topic"));
    };
    SetStartupWindowFactory(QStringLiteral("TfrmVideoViewer"), [] { return static_cast<QWidget*>(VideoViewer()); });
    // The two menu windows show only on a command and nothing reaches them
    // before: made on first use, not at start-up.
    SetStartupWindowFactory(QStringLiteral("TfrmXMLMenu"), [] { return static_cast<QWidget*>(new TfrmXMLMenu); },
                            TStartupMaking::OnFirstUse);
    SetStartupWindowFactory(QStringLiteral("TfrmVideoMenu"), [] { return static_cast<QWidget*>(VideoMenu()); },
                            TStartupMaking::OnFirstUse);
}

// The editing windows' tutorial buttons reach the viewer through the main
// window's editing shell; the build editors' help hands over a menu file of
// the video folders instead of a video.
void TformMain::ShowVideo(const QString& fileName)
{
    if (fileName.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive)
        || fileName.endsWith(QLatin1String(".fml"), Qt::CaseInsensitive)) {
        if (!ShowVideoMenu(QFileInfo(fileName).fileName()))
            ShowInfo(QStringLiteral("Video help not currently available for this topic"));
        return;
    }
    ::ShowVideo(fileName);
}
