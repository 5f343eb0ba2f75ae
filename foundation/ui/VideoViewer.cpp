/*
 * Plays a video by handing its address to the desktop: a web address goes through as it is, while
 * other names are looked up in the local video folders and, if not found, turned into an address
 * on the video server. The brand chooses both the server folder and the two-letter code tried in
 * local file names. One viewer object is shared through VideoViewer() and carries the state
 * between calls.
 */
#include "foundation/ui/VideoViewer.h"

#include "foundation/Utils.h"
#include "foundation/regutils.h"
#include "platform/shell/Shell.h"
#include "foundation/ui/FormFade.h"
#include "foundation/ui/HelpHooks.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>

namespace {

bool isVideoFile(const QString& path)
{
    const QFileInfo fi(path);
    return fi.exists() && fi.isFile();
}

bool isHttpName(const QString& name)
{
    return name.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)
        || name.startsWith(QLatin1String("http://"), Qt::CaseInsensitive);
}

// The last part of a name given with folders.
QString videoFilePart(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return n.mid(n.lastIndexOf(QLatin1Char('/')) + 1);
}

// Video names come from menu files and the update service: each resolves
// inside a video folder or not at all.
QString findIn(const QString& name)
{
    QString candidate;
    // The data folder comes first, so its copy wins over one in the user data folder.
    for (const QString& folder : {GetDataFolder(), GetUserDataFolder()})
        if (InsideFolder(folder + QStringLiteral("Video"), name, candidate) && isVideoFile(candidate))
            return QFileInfo(candidate).absoluteFilePath();
    return QString();
}

} // namespace

TfrmVideoViewer::TfrmVideoViewer(QWidget* parent) : TBaseForm(parent)
{
    setObjectName(QStringLiteral("frmVideoViewer"));
    setWindowTitle(QStringLiteral("Video player"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    resize(786, 495);
    pnlView = new plat::Panel(this);
    pnlView->setObjectName(QStringLiteral("pnlView"));
    plat::SetAlign(pnlView, plat::alClient);
}

QString TfrmVideoViewer::BrandVideoCode(TOEMVersion brand)
{
    switch (brand) {
    case oemTormaque:
        return QStringLiteral("DV");
    case oemVandrel:
        return QStringLiteral("VD");
    case oemQuessor:
        return QStringLiteral("MW");
    default:
        return QStringLiteral("QZ");
    }
}

// The result ends in a slash, so a file name can be appended directly; one brand has no folder of
// its own.
QString TfrmVideoViewer::VideoServerAddress(TOEMVersion brand)
{
    QString folder;
    switch (brand) {
    case oemTormaque:
        folder = QStringLiteral("Dravonel/");
        break;
    case oemVandrel:
        break;
    case oemQuessor:
        folder = QStringLiteral("Merrowin/");
        break;
    default:
        folder = QStringLiteral("Quibrel/");
        break;
    }
    return QStringLiteral("https://video.orlenby.com/Video/") + folder;
}

// Looks for the name as given, then once more under the brand's code. With the code DV, both "QZ
// Intro.mp4" and "Intro.mp4" lead to "DV Intro.mp4". An empty result means not found.
QString TfrmVideoViewer::FindLocalVideo(const QString& name)
{
    if (name.isEmpty())
        return QString();
    QString found = findIn(name);
    if (!found.isEmpty())
        return found;
    const QString code = BrandVideoCode(CurrentOEMVersion());
    // The name already carries the code, so the first search has covered it.
    if (name.startsWith(code, Qt::CaseInsensitive))
        return QString();
    const QString coded = name.startsWith(QLatin1String("QZ"), Qt::CaseInsensitive) ? code + name.mid(2)
                                                                                     : code + QLatin1Char(' ') + name;
    return findIn(coded);
}

bool TfrmVideoViewer::VideoExists(const QString& videoName)
{
    // Just one folder is searched: the user's, or the data folder when the user's does not exist.
    QString folder = GetUserDataFolder() + QStringLiteral("Video/");
    if (!QFileInfo(folder).isDir())
        folder = GetDataFolder() + QStringLiteral("Video/");
    QString file;
    if (InsideFolder(folder, videoName, file) && isVideoFile(file))
        return true;
    // Folders are cut off and the rest is percent-encoded, so "Sub/My film.mp4" is asked for as
    // "My%20film.mp4".
    return HelpAddressAnswers(VideoServerAddress(CurrentOEMVersion())
                              + QString::fromLatin1(QUrl::toPercentEncoding(videoFilePart(videoName))));
}

bool TfrmVideoViewer::ShowVideo(const QString& videoURL)
{
    // Refuses a call that arrives while the player is being started.
    if (FClosing)
        return false;
    QString address = isHttpName(videoURL) ? videoURL : FindLocalVideo(videoURL);
    if (address.isEmpty())
        address = VideoServerAddress(CurrentOEMVersion())
                  + QString::fromLatin1(QUrl::toPercentEncoding(videoFilePart(videoURL)));
    // The splash goes before the first video opens; FStartUp is cleared below, so later calls skip
    // this.
    if (FStartUp && HelpHooks().HideSplashComplete)
        HelpHooks().HideSplashComplete();
    FLastVideo = address;
    // The desktop's player takes the video; the viewer closes at once.
    FClosing = true;
    const bool opened = plat::OpenDocument(address);
    FStartUp = false;
    hide();
    FClosing = false;
    return opened;
}

void TfrmVideoViewer::StartFadeIn() { TFormFade::FadeIn(this, 12); }

// QPointer turns null when the viewer is destroyed, and the next call then builds a new one. The
// viewer has no parent, so its deletion is tied to aboutToQuit.
TfrmVideoViewer* VideoViewer()
{
    static QPointer<TfrmVideoViewer> viewer;
    if (!viewer) {
        viewer = new TfrmVideoViewer;
        viewer->setAttribute(Qt::WA_DeleteOnClose, false);
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, viewer.data(), &QObject::deleteLater);
    }
    return viewer;
}

bool ShowVideo(const QString& videoURL) { return VideoViewer()->ShowVideo(videoURL); }
