/*
 * Finds pictures by file name in a list of folders, fits them to the screen and shows them one
 * after another in a frameless window. SetCallingFrm starts an empty list, SetImage appends to it,
 * and showing the window runs NextImage, which copies the picture's time and link into the
 * window's own fields. Two timers work side by side: tmrTicker drives Tick, which blends the
 * current picture in and moves on at its time-out, while tmrFade drives FadeTick for the opacity
 * of the whole window. Past the last picture HideView fades a timed window out, and hiding it
 * stops the ticker and brings the opener forward.
 */
#include "printing/ui/ImageView.h"

#include "document/GraphicPool.h"
#include "foundation/ui/Confirm.h"

#include "foundation/regutils.h"
#include "printing/options/PrintServices.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

TfrmImageView* g_imageView = nullptr;

int screenDpi()
{
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? int(s->logicalDotsPerInch()) : 96;
}

} // namespace

// Both sides shrink by the same ratio, so proportions hold: at 96 dpi 1000 x 400 becomes 500 x
// 200, and at 192 dpi 800 x 300 doubles to 1600 x 600 and is then cut to 1000 x 375.
QSize FitHelpPicture(QSize size, int dpi)
{
    const int limit = 500 * dpi / 96;
    int w = size.width() * dpi / 96;
    int h = size.height() * dpi / 96;
    const int larger = std::max(w, h);
    if (larger > limit) {
        w = int(int64_t(w) * limit / larger);
        h = int(int64_t(h) * limit / larger);
    }
    // A very thin picture can round down to nothing (2000 x 1 gives 500 x 0), so each side keeps
    // at least one pixel.
    return {std::max(w, 1), std::max(h, 1)};
}

bool IsWebLink(const QString& link)
{
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // The host test turns away text that has a web scheme but names no server.
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

void TAdImageData::SetImage(const QImage& image, int dpi)
{
    FImage = image.isNull() ? QImage()
                            : image.scaled(FitHelpPicture(image.size(), dpi), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

TfrmImageView* frmImageView() { return g_imageView; }

TfrmImageView::TfrmImageView(QWidget* parent) : TBaseForm(parent)
{
    g_imageView = this;
    setObjectName(QStringLiteral("frmImageView"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    imgHelp = new QLabel(this);
    imgHelp->setAlignment(Qt::AlignCenter);
    layout->addWidget(imgHelp);
    pnlClose = new QWidget(this);
    auto* row = new QHBoxLayout(pnlClose);
    btnClose = new plat::Button(QStringLiteral("Close"), pnlClose);
    row->addStretch();
    row->addWidget(btnClose);
    layout->addWidget(pnlClose);
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
    tmrTicker = new QTimer(this);
    connect(tmrTicker, &QTimer::timeout, this, [this] { Tick(); });
    tmrFade = new QTimer(this);
    // Single shot, because FadeTick changes the interval from step to step; the handler starts the
    // timer again with the new value while the fade goes on.
    tmrFade->setSingleShot(true);
    connect(tmrFade, &QTimer::timeout, this, [this] {
        if (FadeTick())
            tmrFade->start(FFadeInterval);
    });
    OpenLink = [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); };
    Folders = [] {
        const QString data = GetDataFolder(), user = GetUserDataFolder();
        QStringList f;
        for (const char* sub : {"Browser", "Browser/Video", "Browser/Product", "Browser/Category", "Browser/Option"})
            f << QDir(data).filePath(QString::fromLatin1(sub));
        // The first folder holding the name wins, so a picture in the data folders hides one of
        // the same name in the user folders.
        f.prepend(data);
        f << user << QDir(user).filePath(QStringLiteral("Video")) << QDir(user).filePath(QStringLiteral("Video/News"));
        return f;
    };
}

TfrmImageView::~TfrmImageView()
{
    if (g_imageView == this)
        g_imageView = nullptr;
}

void TfrmImageView::SetCallingFrm(QWidget* form)
{
    // The form is not owned. It must outlive its use here, or be replaced by another call, since
    // hiding and activation both reach for it.
    FCallingFrm = form;
    FImageList.clear();
    FIndex = -1;
    FDuration = 0;
}

void TfrmImageView::SetImage(const QString& name, std::shared_ptr<TAdImageData> data)
{
    if (name.isEmpty()) {
        FImageList.clear();
        return;
    }
    for (const QString& folder : Folders()) {
        const QString path = QDir(folder).filePath(name);
        if (!QFileInfo::exists(path))
            continue;
        // Through the graphic pool, as the job's pictures are (its formats,
        // a picture it already holds under that name).
        QImage image;
        if (TGraphicPool* pool = CurrentGraphicPool()) {
            plat::Bitmap bmp;
            if (pool->GetBitmap(path, bmp, false))
                image = bmp.Image();
        }
        if (image.isNull())
            image = QImage(path);
        // The first file found settles the search: later folders are not tried when it cannot be
        // read.
        if (image.isNull())
            return; // unreadable: nothing added
        if (!data)
            data = std::make_shared<TAdImageData>();
        data->SetImage(image, screenDpi());
        FImageList.append({name, data});
        // A new picture drops an earlier placing, so SetPosition has to be called after SetImage
        // to have an effect.
        FIsPositioned = false;
        return;
    }
}

void TfrmImageView::SetPosition(int left, int top)
{
    move(left, top);
    FIsPositioned = true;
}

QString TfrmImageView::GetImageFile() const
{
    if (FImageList.isEmpty())
        return QString();
    // FIndex is -1 before the first showing and equals the list size after the last picture, hence
    // the clamp: with two pictures, index 2 gives the second name.
    return FImageList.at(std::clamp(FIndex, 0, int(FImageList.size()) - 1)).first;
}

void TfrmImageView::DoShow()
{
    FShowing = true;
    FAlpha = 0;
    tmrFade->stop();
    FFadeRunning = false;
    FFadeLevel = 0;
    setWindowOpacity(0);
    // Decided before NextImage below replaces FDuration with the first picture's time.
    pnlClose->setVisible(FDuration == 0);
    HideVisibleSplash();
    FIndex = -1;
    tmrTicker->start(20);
    NextImage();
    FShowing = false;
    // A place given with SetPosition stands (the base centres a first showing).
    const QPoint placed = pos();
    TBaseForm::DoShow();
    if (FIsPositioned)
        move(placed);
    // Posted: the window is on the screen before it starts to appear.
    QTimer::singleShot(0, this, [this] {
        // By the time this runs the window may have been hidden again or a fade may already be
        // under way; neither may be disturbed.
        if (isVisible() && !FFadeRunning && FFadeLevel == 0)
            FadeIn(4);
    });
}

void TfrmImageView::startFade(int direction, int intervalMs)
{
    FFadeDir = direction;
    FFadeIncrement = 12;
    // The direction is also the starting level: 0 climbs to 255, and 255 falls to 0.
    FFadeLevel = direction;
    FFadeInterval = std::max(1, intervalMs);
    FFadeRunning = true;
    setWindowOpacity(FFadeLevel / 255.0);
    tmrFade->start(FFadeInterval);
}

void TfrmImageView::FadeIn(int intervalMs) { startFade(0, intervalMs); }

void TfrmImageView::FadeOut(int intervalMs) { startFade(255, intervalMs); }

// Fading in at interval 4, the level goes 12, 23, 33 and so on with shrinking steps, then by one
// from 77 up, by which time the wait is 1 ms. Fading out from interval 12, it goes 243, 230, 216
// with growing steps and reaches 0 at the fourteenth.
bool TfrmImageView::FadeTick()
{
    if (!FFadeRunning)
        return false;
    if (FFadeDir == 0 && FFadeLevel < 255) {
        FFadeLevel = std::min(255, FFadeLevel + FFadeIncrement);
        if (FFadeIncrement > 1)
            --FFadeIncrement;
        if (FFadeIncrement < FFadeInterval)
            FFadeInterval -= FFadeIncrement;
    } else if (FFadeDir == 255 && FFadeLevel > 0) {
        FFadeLevel = std::max(0, FFadeLevel - FFadeIncrement);
        if (FFadeIncrement < 32)
            ++FFadeIncrement;
        FFadeInterval += FFadeIncrement / 2;
    }
    FFadeInterval = std::max(1, FFadeInterval);
    setWindowOpacity(FFadeLevel / 255.0);
    FFadeRunning = FFadeDir == 0 ? FFadeLevel < 255 : FFadeLevel > 0;
    return FFadeRunning;
}

void TfrmImageView::HideView()
{
    if (FDuration > 0 && isVisible()) {
        // Steps run here rather than on the timer: the wait must end even
        // where message pumping does not run timers.
        FadeOut(12);
        // FadeOut has just started the timer; it is stopped so that the loop alone advances the
        // fade.
        tmrFade->stop();
        while (FadeTick())
            PrintServices().ProcessMessages(FFadeInterval);
    }
    tmrFade->stop();
    FFadeRunning = false;
    hide();
}

void TfrmImageView::bringOpenerToFront()
{
    if (FCallingFrm && FCallingFrm->isVisible()) {
        FCallingFrm->raise();
        FCallingFrm->activateWindow();
    }
}

void TfrmImageView::hideEvent(QHideEvent* e)
{
    tmrTicker->stop();
    TBaseForm::hideEvent(e);
    bringOpenerToFront();
}

void TfrmImageView::changeEvent(QEvent* e)
{
    TBaseForm::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isVisible())
        bringOpenerToFront();
}

void TfrmImageView::NextImage()
{
    ++FIndex;
    TPrintServices& s = PrintServices();
    if (FImageList.isEmpty()) {
        FTrkImage = s.TickCount();
        tmrTicker->start(1);
        return;
    }
    // FDuration still holds the last picture's time here, which is what makes HideView fade rather
    // than hide at once.
    if (FIndex >= FImageList.size()) {
        FAlpha = 255;
        tmrTicker->stop();
        if (!FShowing)
            HideView();
        return;
    }
    const TAdImageData& d = *FImageList.at(FIndex).second;
    FDuration = int64_t(d.FDuration) * 1000;
    FLink = d.FLink;
    tmrTicker->setInterval(20);
    // With FFadeSpeed 4 the reserve is 512 ms, so a last picture of 5 seconds times out after 4488
    // ms. An untimed picture gets a time-out too, but Tick ignores it while FDuration is 0.
    int64_t timeout = FDuration;
    // The last picture leaves room for the window's fade.
    if (FIndex == FImageList.size() - 1 && FDuration > FFadeSpeed * 128)
        timeout -= FFadeSpeed * 128;
    FTrkImage = s.TickCount() + timeout;
    FAlpha = 1;
    drawPicture();
}

void TfrmImageView::Tick()
{
    if (FImageList.isEmpty()) {
        FIndex = 0;
        NextImage();
        return;
    }
    if (FIndex < 0 || FIndex >= FImageList.size())
        return;
    if (FDuration > 0 && PrintServices().TickCount() >= FTrkImage) {
        NextImage();
        return;
    }
    if (FAlpha < 255) {
        // From 1 in steps of 2, full strength takes 127 ticks, about 2.5 seconds at 20 ms.
        FAlpha = std::min(255, FAlpha + 2);
        drawPicture();
    }
}

void TfrmImageView::drawPicture()
{
    if (FIndex < 0 || FIndex >= FImageList.size())
        return;
    const QImage& picture = FImageList.at(FIndex).second->FImage;
    // At least one pixel each way, so the painter has a valid canvas even for an empty picture.
    // The white ground is what the picture blends in from.
    QImage canvas(picture.size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    p.setOpacity(FAlpha / 255.0);
    p.drawImage(0, 0, picture);
    p.end();
    imgHelp->setPixmap(QPixmap::fromImage(canvas));
    imgHelp->setFixedSize(canvas.size());
    adjustSize();
    // Pictures differ in size, so an unplaced window is centred again at each drawing.
    if (!FIsPositioned)
        if (QScreen* s = QGuiApplication::primaryScreen())
            move(s->availableGeometry().center() - rect().center());
}

void TfrmImageView::ImageClicked()
{
    if (!FLink.isEmpty()) {
        if (IsWebLink(FLink) && OpenLink)
            OpenLink(FLink.trimmed());
        // A picture with a link does not close on a click, even when the link is refused.
        return;
    }
    if (FDuration == 0 && pnlClose->isVisible())
        close();
}

void TfrmImageView::mousePressEvent(QMouseEvent* e)
{
    if (imgHelp->geometry().contains(e->position().toPoint()))
        ImageClicked();
    TBaseForm::mousePressEvent(e);
}

void TfrmImageView::mouseReleaseEvent(QMouseEvent* e)
{
    // The press may already have closed the window through ImageClicked, hence the visibility
    // test.
    if (FDuration == 0 && FLink.isEmpty() && isVisible())
        close();
    TBaseForm::mouseReleaseEvent(e);
}
