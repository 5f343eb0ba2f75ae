/*
 * Shows the news of a given name, preferring a local video and falling back to pictures from the
 * news folder. One registry number holds the day of the last play and the play count; it is read
 * first and written only when a video is about to run. The splash is hidden just before something
 * is shown, so it stays when there is no news.
 */
#include "shell/News.h"

#include "foundation/Features.h"
#include "foundation/regutils.h"
#include "platform/rtl/DateTime.h"
#include "printing/ui/ImageView.h"
#include "shell/Main.h"
#include "foundation/ui/VideoViewer.h"
#include "webupdate/UpdateObj.h"
#include "webupdate/ConnectionSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPointer>
#include <algorithm>
#include <cmath>

namespace {

void hideSplash()
{
    if (MainHooks().SplashVisible && MainHooks().SplashVisible() && MainHooks().WaitForSplash)
        MainHooks().WaitForSplash();
}

bool isPictureFile(const QFileInfo& fi)
{
    // The suffix is lowered to match Qt's format names, so "A.PNG" counts as a picture.
    const QByteArray suffix = fi.suffix().toLower().toLatin1();
    return !suffix.isEmpty() && QImageReader::supportedImageFormats().contains(suffix);
}

} // namespace

TfrmImageView* NewsImageView()
{
    // QPointer turns null if the view is deleted, and the next call then makes a new one.
    static QPointer<TfrmImageView> view;
    if (!view)
        view = new TfrmImageView;
    return view;
}

void ShowNews(const QString& name)
{
    const bool startup = name == QLatin1String("Startup");
    if (startup && HasFeature(swNoSplash))
        return;
    const QString valueName = TUpdateObject::StartupVideoPlayedValueName();
    // Holds day * 10 + plays: 450003 is day 45000 with three plays.
    const int value = ReadRegInteger(0, wu::kWebUpdateKey, valueName, 0);
    const int today = int(std::floor(plat::Date()));
    if (startup && value / 10 == today)
        return;
    const int plays = value % 10;

    const QString video = QStringLiteral("News/") + name + QStringLiteral(".mp4");
    if (plays < 4 && !TfrmVideoViewer::FindLocalVideo(video).isEmpty()) {
        // Counted before playing. On day 45001 the value 450003 becomes 450014, and with four
        // plays the video is passed over from then on.
        WriteRegInteger(0, wu::kWebUpdateKey, valueName, today * 10 + plays + 1);
        hideSplash();
        TfrmVideoViewer* viewer = VideoViewer();
        viewer->SetStartUp(true);
        viewer->ShowVideo(video);
        return;
    }

    // The news pictures: the picture files of the news folder whose names
    // begin with the news name, in file-name order.
    const QDir folder(TUpdateObject::NewsFolder());
    QFileInfoList files = folder.entryInfoList(QDir::Files, QDir::Name);
    files.erase(std::remove_if(files.begin(), files.end(),
                               [&](const QFileInfo& fi) {
                                   return !fi.fileName().startsWith(name, Qt::CaseInsensitive) || !isPictureFile(fi);
                               }),
                files.end());
    if (files.isEmpty())
        return;
    TfrmImageView* view = NewsImageView();
    view->SetImage(QString());
    view->SetCallingFrm(nullptr);
    view->SetDuration(10);
    for (const QFileInfo& fi : files) {
        const QString key = wu::kWebUpdateKey + QLatin1Char('\\') + TUpdateObject::NewsKeyName(fi.fileName());
        const QString link = ReadRegString(0, key, QStringLiteral("Link"));
        bool ok = false;
        int seconds = ReadRegString(0, key, QStringLiteral("Duration"), QStringLiteral("10")).toInt(&ok);
        // Text that is not a number falls back to 10 seconds, as a missing value does.
        if (!ok)
            seconds = 10;
        view->SetImage(fi.absoluteFilePath(), std::make_shared<TAdImageData>(link, seconds));
    }
    hideSplash();
    view->show();
}
