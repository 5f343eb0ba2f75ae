/*
 * Supplies the pictures on the program's buttons, drawn with QPainter instead of loaded from
 * resources. The constructor queues one maker per picture in the image lists. A maker runs at the
 * first request, unless the screen is not at 96 pixels per inch: then every picture is drawn and
 * rescaled at once. Buttons reach the list through the provider function registered when the
 * shared instance is created. TBtnImageChanger lends a button another image, caption and result,
 * and puts the old ones back when it is destroyed.
 */
#include "foundation/ui/ButtonImages.h"

#include "foundation/Utils.h"
#include "platform/rtl/Rtl.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

// Emptying is needed because the stored pictures have the old size and Image hands them out
// without fitting them again.
void TImageList::SetSize(int width, int height)
{
    FWidth = width;
    FHeight = height;
    Clear();
}

// Brings a picture to the list's format and exact size. The scaling ignores the aspect ratio, so a
// picture that is not square is distorted in a square list.
QImage TImageList::fit(const QImage& image) const
{
    QImage img = image.convertToFormat(QImage::Format_ARGB32);
    if (img.size() != QSize(FWidth, FHeight))
        img = img.scaled(FWidth, FHeight);
    return img;
}

// The empty picture and its maker are pushed together. FImages and FMakers must stay the same
// length, since one index addresses both.
int TImageList::AddLazy(std::function<QImage()> make)
{
    FImages.emplace_back();
    FMakers.push_back(std::move(make));
    return Count() - 1;
}

int TImageList::Add(const QImage& image, const QImage& mask)
{
    // Without a mask the picture keeps its own alpha. With one, mask pixels lighter than mid grey
    // (above 127) become fully transparent and the others leave the picture as it is.
    QImage img = fit(image);
    if (!mask.isNull()) {
        const QImage m = mask.convertToFormat(QImage::Format_RGB32).scaled(FWidth, FHeight);
        for (int y = 0; y < FHeight; ++y)
            for (int x = 0; x < FWidth; ++x)
                if (qGray(m.pixel(x, y)) > 127)
                    img.setPixel(x, y, 0);
    }
    FImages.push_back(img);
    // The empty maker tells Image that this picture is already there.
    FMakers.emplace_back();
    return Count() - 1;
}

void TImageList::Clear()
{
    FImages.clear();
    FMakers.clear();
}

QImage TImageList::Image(int index) const
{
    if (index < 0 || index >= Count())
        return QImage();
    const auto i = static_cast<size_t>(index);
    // The maker is taken out of the list before it runs, so each picture is drawn once and its
    // captures are released afterwards. A maker may itself call Image on the same list, as the
    // disabled pictures do for their normal ones, but it must not add to or clear the list.
    if (FMakers[i]) {
        const std::function<QImage()> make = std::move(FMakers[i]);
        FMakers[i] = nullptr;
        FImages[i] = fit(make());
    }
    return FImages[i];
}

// Rebuilds a black and white mask from the alpha channel: white where alpha is below 128, black
// elsewhere. Add reads white the same way, so a picture and its mask can be put back into a list,
// though partial alpha is lost.
QImage TImageList::Mask(int index) const
{
    const QImage img = Image(index);
    if (img.isNull())
        return img;
    QImage m(img.size(), QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            m.setPixel(x, y, qAlpha(img.pixel(x, y)) < 128 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return m;
}

namespace {

// Draws one picture on a transparent 24 by 24 square. The hand-drawn symbols belong to the main
// list only; with extra set, each index gets the numbered tile.
QImage glyph(int index, bool extra)
{
    QImage img(24, 24, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    auto pen = [&](QColor c, double w) {
        QPen pn(c, w);
        pn.setCapStyle(Qt::RoundCap);
        pn.setJoinStyle(Qt::RoundJoin);
        p.setPen(pn);
        p.setBrush(Qt::NoBrush);
    };
    if (!extra) {
        switch (index) {
        case 34: // OK / Yes
            pen(QColor(0, 140, 40), 3.2);
            p.drawPolyline(QPolygonF({QPointF(4, 13), QPointF(10, 19), QPointF(20, 5)}));
            return img;
        case 29: // Cancel / No
            pen(QColor(200, 30, 30), 3.2);
            p.drawLine(QPointF(5, 5), QPointF(19, 19));
            p.drawLine(QPointF(19, 5), QPointF(5, 19));
            return img;
        case 37: { // Retry
            pen(QColor(20, 90, 200), 3);
            // Qt counts arc angles in sixteenths of a degree, hence the factor 16. The arc runs
            // from 30 degrees over 280 degrees, and the gap left takes the arrow head.
            p.drawArc(QRectF(4, 4, 16, 16), 30 * 16, 280 * 16);
            p.setBrush(QColor(20, 90, 200));
            p.setPen(Qt::NoPen);
            p.drawPolygon(QPolygonF({QPointF(15, 2), QPointF(22, 7), QPointF(15, 11)}));
            return img;
        }
        case 75: // No (retry dialog)
            pen(QColor(200, 30, 30), 2.6);
            p.drawEllipse(QRectF(4, 4, 16, 16));
            p.drawLine(QPointF(7, 17), QPointF(17, 7));
            return img;
        case 82: // Invert
            p.setPen(QPen(Qt::black, 1.5));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(3.5, 3.5, 17, 17));
            p.setBrush(Qt::black);
            p.drawPolygon(QPolygonF({QPointF(3.5, 3.5), QPointF(20.5, 3.5), QPointF(3.5, 20.5)}));
            return img;
        case 85: // Zoom
            pen(QColor(60, 60, 60), 2.4);
            p.drawEllipse(QRectF(3, 3, 12, 12));
            pen(QColor(60, 60, 60), 3.5);
            p.drawLine(QPointF(14, 14), QPointF(20, 20));
            return img;
        default: break;
        }
    }
    // Every other picture: a rounded tile whose hue follows the index.
    const int hue = (index * 47 + (extra ? 180 : 0)) % 360;
    p.setPen(QPen(QColor::fromHsv(hue, 200, 120), 1));
    p.setBrush(QColor::fromHsv(hue, 140, 230));
    p.drawRoundedRect(QRectF(2.5, 2.5, 19, 19), 4, 4);
    p.setPen(QColor::fromHsv(hue, 255, 70));
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(9);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(2, 2, 20, 20), Qt::AlignCenter, QString::number(index));
    return img;
}

// Greys a picture and lifts it into the upper half of the scale: black becomes 128 and white 128 +
// 127 = 255. Alpha is kept, so the outline stays the same.
QImage disabledLook(const QImage& src)
{
    QImage img = src.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            const int g = 128 + qGray(c) / 2;
            img.setPixel(x, y, qRgba(g, g, g, qAlpha(c)));
        }
    return img;
}

QIcon providerIcon(int imageIndex, int disabledIndex)
{
    return dmButtonImages().ButtonIcon(imageIndex, disabledIndex);
}

} // namespace

TdmButtonImages::TdmButtonImages()
{
    ImageList1.BkColor = QColor(255, 0, 255);
    for (int i = 0; i < 135; ++i)
        ilButtons.AddLazy([i] { return glyph(i, false); });
    // Picture i has its disabled look at i + 135, which SetButtonGlyph relies on. Both loops must
    // therefore run in this order and with the same count.
    for (int i = 0; i < 135; ++i)
        ilButtons.AddLazy([this, i] { return disabledLook(ilButtons.Image(i)); });
    for (int i = 0; i < 134; ++i)
        ilDButtons.AddLazy([i] { return glyph(i, true); });
    // Comes last because it works on the filled lists.
    DataModuleCreate();
}

void TdmButtonImages::DataModuleCreate()
{
    ResizeImageListImagesforHighDPI(ilButtons);
    ResizeImageListImagesforHighDPI(ilDButtons);
}

void TdmButtonImages::ResizeImageListImagesforHighDPI(TImageList& imgList, int pixelsPerInch)
{
    const int ppi = pixelsPerInch > 0 ? pixelsPerInch : ScreenPixelsPerInch();
    if (ppi == 96)
        return;
    std::vector<std::pair<QImage, QImage>> temp;
    // Image and mask are copied out first, since SetSize below empties the list. Asking for them
    // also runs each waiting maker, so nothing is lazy after a rescale.
    for (int i = 0; i < imgList.Count(); ++i)
        temp.emplace_back(imgList.Image(i), imgList.Mask(i));
    // At 120 pixels per inch the side is 30 and the scale 125, so a picture sits 3 pixels in from
    // each edge. At 144 the scale is exactly 150 and still centres, with an offset of 6. At 192
    // the side is 48 and the picture is stretched.
    const int side = plat::MulDiv(24, ppi, 96);
    imgList.SetSize(side, side);
    const int scale = ppi * 100 / 96;
    for (const auto& [image, mask] : temp) {
        // The work squares are 24 pixels wide, so a list that has already been enlarged would be
        // cropped here. Run this once per list.
        QImage pic(24, 24, QImage::Format_RGB32);
        pic.fill(Qt::white);
        QImage msk(24, 24, QImage::Format_RGB32);
        msk.fill(Qt::white);
        {
            QPainter p(&pic);
            p.drawImage(0, 0, image);
            QPainter q(&msk);
            q.drawImage(0, 0, mask);
        }
        QImage newPic(side, side, QImage::Format_RGB32);
        newPic.fill(Qt::white);
        QImage newMask(side, side, QImage::Format_RGB32);
        // White counts as transparent in a mask, so the border around a centred picture stays
        // see-through.
        newMask.fill(Qt::white);
        {
            QPainter p(&newPic);
            QPainter q(&newMask);
            if (scale > 150) {
                p.drawImage(QRect(0, 0, side, side), pic);
                q.drawImage(QRect(0, 0, side, side), msk);
            } else {
                const int off = (side - 24) / 2;
                p.drawImage(off, off, pic);
                q.drawImage(off, off, msk);
            }
        }
        imgList.Add(newPic, newMask);
    }
}

QIcon TdmButtonImages::ButtonIcon(int imageIndex, int disabledIndex) const
{
    QIcon icon;
    const QImage img = ilButtons.Image(imageIndex);
    if (img.isNull())
        return icon;
    icon.addPixmap(QPixmap::fromImage(img), QIcon::Normal);
    // The default of -1 lies outside the list and gives a null image. The icon then has no
    // disabled pixmap of its own and Qt derives one.
    const QImage dis = ilButtons.Image(disabledIndex);
    if (!dis.isNull())
        icon.addPixmap(QPixmap::fromImage(dis), QIcon::Disabled);
    return icon;
}

TdmButtonImages& dmButtonImages()
{
    // Built once and never deleted, so references to it stay valid until the process ends.
    static TdmButtonImages* instance = [] {
        auto* dm = new TdmButtonImages;
        plat::Button::SetImageProvider(&providerIcon);
        return dm;
    }();
    return *instance;
}

void TBtnImageChanger::SetButtonGlyph(plat::Button* button, int imageIndex, const QString& caption)
{
    if (!button)
        return;
    dmButtonImages(); // the shared list
    // An index of -1 keeps the button's present image.
    if (imageIndex != -1)
        button->SetImageIndex(imageIndex);
    // Points at the greyed twin, for example 34 to 169.
    if (button->ImageIndex() >= 0)
        button->SetDisabledImageIndex(button->ImageIndex() + 135);
    if (!caption.isEmpty())
        button->setText(caption);
}

// Remembers the button's caption, result and image before changing them. The button is not owned
// and must outlive this object, whose destructor writes to it; a null button makes both do
// nothing.
TBtnImageChanger::TBtnImageChanger(plat::Button* button, int imageIndex, const QString& caption, int modalResult)
    : FBtn(button), CaptionTxt(button ? button->text() : QString()),
      ModalResult(button ? button->GetModalResult() : 0), ImageIndex(button ? button->ImageIndex() : -1)
{
    SetButton(imageIndex, caption, modalResult);
}

TBtnImageChanger::~TBtnImageChanger()
{
    if (!FBtn)
        return;
    FBtn->setText(CaptionTxt);
    FBtn->SetModalResult(static_cast<plat::ModalResult>(ModalResult));
    FBtn->SetImageIndex(ImageIndex);
}

void TBtnImageChanger::SetButton(int imageIndex, const QString& caption, int modalResult)
{
    if (!FBtn)
        return;
    SetButtonGlyph(FBtn, imageIndex);
    const int b = ScaleForDpi(50);
    if (!caption.isEmpty()) {
        FBtn->setText(caption);
        const int w = QFontMetrics(QApplication::font()).horizontalAdvance(caption);
        // A caption too wide for one line gets a button of double height and about half the text
        // width. At a scale of 1, a text of 200 pixels gives 50 + 100 = 150, over 140, so the
        // button becomes 154 by 64; a text of 60 gives 110 by 32.
        if (ScaleForDpi(140) < b + w / 2)
            FBtn->resize(ScaleForDpi(4) + b + w / 2, ScaleForDpi(64));
        else
            FBtn->resize(b + w, ScaleForDpi(32));
    } else {
        FBtn->resize(ScaleForDpi(100), ScaleForDpi(32));
    }
    // Zero keeps the result the button already has.
    if (modalResult != 0)
        FBtn->SetModalResult(static_cast<plat::ModalResult>(modalResult));
}
