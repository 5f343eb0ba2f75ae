/*
 * Shows a picture in a scroll area, at its own size or scaled to the viewport. FSource keeps the
 * unchanged pixels and FShown those on display, so inverting touches only FShown and a return to
 * full size copies FSource again. The Execute overloads for a file and for an image wrap their
 * input in a local bitmap and call the first one, which resets the state and runs the window.
 * DoShow and resizeEvent both lead to FormResize, which does the scaling.
 */
#include "foundation/ui/bmp.h"

#include "foundation/ui/ButtonImages.h"
#include "foundation/ui/Confirm.h"
#include "foundation/Utils.h"
#include "platform/rtl/Exception.h"

#include <QLabel>
#include <QPixmap>
#include <QScrollArea>

TfrmBmp::TfrmBmp(QWidget* parent) : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("Page Viewer"));
    resize(ScaleForDpi(640), ScaleForDpi(520));
    pnlBottom = new plat::Panel(this);
    pnlBottom->resize(width(), ScaleForDpi(42));
    pnlBottom->move(0, height());
    plat::SetAlign(pnlBottom, plat::alBottom);
    btnFit = new plat::Button(QStringLiteral("&Zoom To Fit"), pnlBottom);
    btnFit->SetImageIndex(85);
    btnFit->setGeometry(0, ScaleForDpi(5), ScaleForDpi(120), ScaleForDpi(32));
    btnInvert = new plat::Button(QStringLiteral("&Invert"), pnlBottom);
    btnInvert->SetImageIndex(82);
    btnInvert->setGeometry(ScaleForDpi(130), ScaleForDpi(5), ScaleForDpi(120), ScaleForDpi(32));
    btnOk = new plat::Button(QStringLiteral("&Done"), pnlBottom);
    btnOk->SetImageIndex(34);
    btnOk->SetModalResult(plat::mrOk);
    btnOk->SetCancel(true);
    btnOk->setDefault(true);
    btnOk->setGeometry(ScaleForDpi(260), ScaleForDpi(5), ScaleForDpi(120), ScaleForDpi(32));
    ScrollBox = new QScrollArea(this);
    {
        QPalette p = ScrollBox->palette();
        p.setColor(QPalette::Window, QColor(0xC0, 0xDC, 0xC0)); // money green
        ScrollBox->setPalette(p);
        ScrollBox->setBackgroundRole(QPalette::Window);
    }
    plat::SetAlign(ScrollBox, plat::alClient);
    imgOutput = new QLabel;
    // The label stretches its pixmap to its own size, so zooming only has to resize the label. The
    // scroll area must not resize it as well, hence setWidgetResizable(false) below.
    imgOutput->setScaledContents(true);
    ScrollBox->setWidget(imgOutput);
    ScrollBox->setWidgetResizable(false);
    connect(btnFit, &QPushButton::clicked, this, [this] { btnFitClick(); });
    connect(btnInvert, &QPushButton::clicked, this, [this] { btnInvertClick(); });
    TBtnImageChanger::SetButtonGlyph(btnOk, -1);
    TBtnImageChanger::SetButtonGlyph(btnFit, -1);
    TBtnImageChanger::SetButtonGlyph(btnInvert, -1);
    plat::ArrangeAligned(this);
}

int TfrmBmp::Execute(const plat::Bitmap* bmp, const QString& capt)
{
    FSrcImage = bmp;
    // A null bitmap gives a null image: the viewer then opens empty, with 0x0 in its title.
    FSource = bmp ? bmp->Image().convertToFormat(QImage::Format_RGB32) : QImage();
    FShown = FSource; // never the picture of an earlier showing
    setWindowTitle(capt.isEmpty() ? QStringLiteral("Bitmap preview") : capt);
    FStretch = false;
    btnFitClick(); // from full size to fit
    FormShow();
    if (DialogsAnswerAutomatically()) {
        // Nobody to press Done: shown as it would be, without waiting.
        show();
        return plat::mrOk;
    }
    return ShowModal();
}

int TfrmBmp::Execute(const QString& fName, const QString& capt)
{
    plat::Bitmap bmp;
    try {
        bmp.LoadFromFile(fName);
    } catch (const plat::Exception& e) {
        ShowInfo(e.Message(), QStringLiteral("Page Viewer"));
        return plat::mrCancel;
    }
    const int r = Execute(&bmp, capt);
    // The local bitmap ends with this call, while the window may still be on show when dialogs
    // answer automatically. The pointer is dropped; the display uses FSource and FShown.
    FSrcImage = nullptr;
    return r;
}

int TfrmBmp::Execute(const QImage& page, const QString& capt)
{
    plat::Bitmap bmp;
    bmp.Assign(page);
    const int r = Execute(&bmp, capt);
    FSrcImage = nullptr;
    return r;
}

void TfrmBmp::SetBitmap(const QImage& picture)
{
    FSource = picture.convertToFormat(QImage::Format_RGB32);
    FShown = FSource;
    imgOutput->setPixmap(QPixmap::fromImage(FShown));
}

void TfrmBmp::DoShow()
{
    TBaseForm::DoShow();
    CentreOnOwner(); // over the main window
    FormResize();    // the scroll box has its size only now
}

void TfrmBmp::FormShow()
{
    // Adds to the title already set, so "Page 1" with an 800 by 600 picture becomes "Page 1 :
    // 800x600". It has to run once after each setting of the title, or the size would be appended
    // twice.
    const QSize s = FSource.size();
    setWindowTitle(windowTitle() + QStringLiteral(" : %1x%2").arg(s.width()).arg(s.height()));
}

void TfrmBmp::showPicture()
{
    imgOutput->setPixmap(QPixmap::fromImage(FShown));
}

// Switches between fit and full size. Going to full size drops an inversion, going to fit keeps
// it. FStretch is changed first because FormResize reads it at the end.
void TfrmBmp::btnFitClick()
{
    FStretch = !FStretch;
    if (!FStretch) {
        FShown = FSource; // a fresh, uninverted copy
        showPicture();
        imgOutput->resize(FShown.size());
    } else {
        if (FShown.isNull())
            FShown = FSource;
        showPicture();
    }
    FormResize();
}

void TfrmBmp::btnInvertClick()
{
    if (FShown.isNull())
        return;
    plat::Canvas c(&FShown);
    // This mode flips the pixels already in the target and ignores the source, so the image can be
    // drawn onto itself. White turns black, and a second click restores the picture.
    c.copyMode = plat::cmDstInvert;
    c.StretchDraw({0, 0, FShown.width(), FShown.height()}, FShown);
    // Painting has to be finished before FShown is turned into a pixmap.
    c.End();
    c.copyMode = plat::cmSrcCopy;
    showPicture();
}

void TfrmBmp::FormResize()
{
    SpaceActionButtonsInPanel(pnlBottom);
    if (FStretch && !FSource.isNull() && FSource.width() > 0 && FSource.height() > 0) {
        const QSize box = ScrollBox->viewport()->size();
        // The smaller ratio keeps the whole picture in view and its proportions intact. A 1200 by
        // 1600 picture in a 600 by 400 viewport has ratios 0.5 and 0.25 and is shown at 300 by
        // 400. Small pictures are enlarged the same way.
        const double scale = std::min(static_cast<double>(box.width()) / FSource.width(),
                                      static_cast<double>(box.height()) / FSource.height());
        imgOutput->resize(static_cast<int>(scale * FSource.width()), static_cast<int>(scale * FSource.height()));
    }
}

void TfrmBmp::resizeEvent(QResizeEvent* e)
{
    TBaseForm::resizeEvent(e);
    FormResize();
}
