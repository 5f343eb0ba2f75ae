#pragma once
// TfrmImageView: a borderless, stay-on-top window that shows one picture or
// a timed sequence of pictures, each fading in. The options window shows a
// template's printer hint pictures in it; the start-up news shows timed
// pictures that may link to a web page.
#include "foundation/ui/BaseForm.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QLabel;
class QTimer;

// A picture's link and display time, and the picture fitted for display.
class TAdImageData {
public:
    explicit TAdImageData(const QString& link = QString(), int durationSeconds = 0)
        : FLink(link), FDuration(durationSeconds)
    {
    }
    // Fits the picture for a screen of the given resolution and keeps it.
    void SetImage(const QImage& image, int screenDpi);

    QString FLink;
    int FDuration = 0; // seconds; 0 until closed
    QImage FImage;
};

// A picture's size on a screen of this resolution: scaled by dpi / 96, then
// no side above 500 pixels at 96 dpi (scaled likewise).
QSize FitHelpPicture(QSize size, int screenDpi);
// Links come with downloaded news: only web addresses are opened.
bool IsWebLink(const QString& link);

class TfrmImageView : public TBaseForm {
public:
    explicit TfrmImageView(QWidget* parent = nullptr);
    ~TfrmImageView() override;

    QLabel* imgHelp;
    QWidget* pnlClose;
    plat::Button* btnClose;
    QTimer* tmrTicker;
    QList<std::pair<QString, std::shared_ptr<TAdImageData>>> FImageList;
    int64_t FDuration = 0; // milliseconds of the current picture
    int FIndex = -1;
    QWidget* FCallingFrm = nullptr;
    int FAlpha = 255;
    QString FLink;
    int64_t FTrkImage = 0; // time-out of the current picture (tick count)
    int FFadeSpeed = 4;
    bool FIsPositioned = false;
    // Opens a web address (the desktop's browser by default).
    std::function<void(const QString& url)> OpenLink;
    // Folders searched for a picture, in order (data and per-user folders).
    std::function<QStringList()> Folders;

    void SetCallingFrm(QWidget* form);
    // Adds the picture found by file name; an empty name clears the list.
    void SetImage(const QString& name, std::shared_ptr<TAdImageData> data = nullptr);
    void SetDuration(int seconds) { FDuration = int64_t(seconds) * 1000; }
    int GetDuration() const { return int(FDuration / 1000); }
    void SetLink(const QString& link) { FLink = link; }
    void SetPosition(int left, int top);
    QString GetImageFile() const;
    bool GetIsShowing() const { return isVisible() && FAlpha > 0; }
    void btnCloseClick() { close(); }
    // The ticker's step (public for tests on a virtual clock).
    void Tick();
    void NextImage();
    void ImageClicked();

    // The window's own fade: in fast then slowing, out slow then speeding
    // up; level 0..255 is the window's opacity. FadeTick is one step (the
    // fade timer's); false once the fade has ended.
    void FadeIn(int intervalMs);
    void FadeOut(int intervalMs);
    bool FadeTick();
    bool Fading() const { return FFadeRunning; }
    int FadeLevel() const { return FFadeLevel; }
    // Hides the window, fading a timed picture out first.
    void HideView();

protected:
    void DoShow() override;
    void hideEvent(QHideEvent* e) override;
    void changeEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void drawPicture();
    void startFade(int direction, int intervalMs);
    // The window that opened the viewer comes back to the front.
    void bringOpenerToFront();
    bool FShowing = false;
    QTimer* tmrFade;
    bool FFadeRunning = false;
    int FFadeDir = 0; // 0 in, 255 out
    int FFadeIncrement = 12;
    int FFadeLevel = 255;
    int FFadeInterval = 0;
};

TfrmImageView* frmImageView();
