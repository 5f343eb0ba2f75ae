#pragma once
// TfrmVideoViewer: plays the program's tutorial videos. A video is a file
// of the "Video" folders (shared data folder first, then the per-product
// folder; names without the brand's two-letter code are tried with it) or
// else the same name on the maker's video server. The desktop's player
// plays it: the viewer hands the file or address over and closes.
#include "foundation/ui/BaseForm.h"
#include "foundation/ProductInfo.h"

#include <QString>

class TfrmVideoViewer : public TBaseForm {
public:
    explicit TfrmVideoViewer(QWidget* parent = nullptr);
    plat::Panel* pnlView;

    // Plays a video given by file name or web address; false when the
    // desktop refused it.
    bool ShowVideo(const QString& videoURL);
    // The full path of a local video, or empty.
    static QString FindLocalVideo(const QString& name);
    // Whether the video exists locally or answers on the server.
    static bool VideoExists(const QString& videoName);
    // The viewer's fade-in message: a fade from transparent at 12 ms.
    void StartFadeIn();
    // The file or address the last ShowVideo handed over.
    const QString& LastVideo() const { return FLastVideo; }

    // Set by the start-up news: wait for the splash before playing.
    bool StartUp() const { return FStartUp; }
    void SetStartUp(bool v) { FStartUp = v; }
    // Opened by a click on the video.
    const QString& Link() const { return FLink; }
    void SetLink(const QString& v) { FLink = v; }

    // The brand's two letters at the start of local video names.
    static QString BrandVideoCode(TOEMVersion brand);
    // The server's video folder of the brand, ending in "/".
    static QString VideoServerAddress(TOEMVersion brand);

private:
    bool FStartUp = false;
    bool FClosing = false;
    QString FLink;
    QString FLastVideo;
};

// The viewer of the process (made on first use, owned by the application).
TfrmVideoViewer* VideoViewer();
// Plays a video through the viewer of the process.
bool ShowVideo(const QString& videoURL);
