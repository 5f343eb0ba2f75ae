/*
 * Draws and stores pictures and two electrical symbols as design items. A picture item holds two
 * images: fOriginal, the unturned source, and FPicture, the one shown. Loading fills both, a new
 * angle rebuilds FPicture from fOriginal, and painting fits FPicture into the item's rectangle.
 * JSON carries both images, so a reloaded item can be shown at once and still be turned from its
 * source. The symbols keep no image: they compute their shapes from the item's rectangle at paint
 * time and turn them with a canvas transform.
 */
#include "designer/DesignBoxPicture.h"

#include "designer/DesignBox.h"
#include "designer/DesignBoxJson.h"
#include "designer/DesignBoxUnits.h"
#include "designer/DesignBoxUtils.h"
#include "platform/json/Json.h"
#include "platform/rtl/Exception.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <utility>
#include <QSaveFile>
#include <QTransform>

#include <cmath>

using dbjson::Mode;

namespace {

// Pairs BeginUpdate with EndUpdate through scope, so the update also ends when the code between
// them throws. It holds a reference, so the item must outlive the bracket.
struct UpdateBracket {
    TDesignBoxBaseItem& item;
    explicit UpdateBracket(TDesignBoxBaseItem& i) : item(i) { item.BeginUpdate(); }
    ~UpdateBracket() { item.EndUpdate(); }
};

} // namespace

TDesignBoxItemBaseGraphic::TDesignBoxItemBaseGraphic(TDesignBox* box) : TDesignBoxItemFilledShape(box)
{
    // A picture draws no outline.
    BeginStyleUpdate();
    FPen.SetStyle(TPenStyle::psClear);
    EndStyleUpdate();
}

void TDesignBoxItemBaseGraphic::SetGraphic(const QImage& image, const QString& format)
{
    // The shown picture changes even when the image is empty; the early return below concerns the
    // original and the item's size.
    FPicture = image;
    fFormat = format.toLower();
    if (!fOriginal.isNull() || image.width() * image.height() <= 0)
        return;
    fOriginal = image;
    // Both sides must be zero for the picture to set the size, so an item that was already given
    // one side keeps its bounds. The position is passed back unchanged.
    if (FWidth == 0 && FHeight == 0) {
        const int32_t dpi = ScreenPixelsPerInch();
        SetMuBounds(FPosition.x, FPosition.y, DesignPixelsToMu(image.width(), dpi), DesignPixelsToMu(image.height(), dpi));
        SnapshotSize();
    }
}

// Decodes into locals first and touches the item after that has succeeded; this is what leaves the
// item intact when the data is unreadable. The item's size is settled next, and the images are
// stored last.
void TDesignBoxItemBaseGraphic::LoadFromStream(QIODevice& stream, bool keepOriginalAspect)
{
    // A sequential device, such as a socket, cannot seek, so it is read from where it stands.
    if (!stream.isSequential() && stream.pos() != 0)
        stream.seek(0);
    QImage img;
    QString fmt;
    if (!TDesignBoxUtils::bytesToPicture(stream.readAll(), img, &fmt))
        throw plat::EStreamError(QStringLiteral("The picture cannot be read: its data is damaged or in a format "
                                                "the program does not know."));
    // A picture without area would divide by zero in the ratios below, so the item is left as it
    // was.
    if (img.width() == 0 || img.height() == 0)
        return;
    const int32_t dpi = ScreenPixelsPerInch();
    if (keepOriginalAspect) {
        SetOriginalSize({DesignPixelsToMu(img.width(), dpi), DesignPixelsToMu(img.height(), dpi)});
        const TRect u = UnscaledRectPixels();
        const int rw = u.Width(), rh = u.Height();
        // One side of the frame is held and the other follows from the picture's proportions. A
        // 200 x 100 frame with a 100 x 100 picture compares 1 with 2, takes the second branch and
        // gets the width 100 * 100 / 100 = 100, with the height still 100.
        if (rw > 0 && rh > 0) {
            int nw = rw, nh = rh;
            if (double(img.height()) / img.width() >= double(rw) / rh)
                nh = RoundEven(double(rw) * img.height() / img.width());
            else
                nw = RoundEven(double(rh) * img.width() / img.height());
            SetHeightMM(DesignPixelsToMM(dpi, float(nh)));
            SetWidthMM(DesignPixelsToMM(dpi, float(nw)));
        }
    } else {
        SetWidthMM(DesignPixelsToMM(dpi, float(img.width())));
        SetHeightMM(DesignPixelsToMM(dpi, float(img.height())));
        SnapshotSize();
    }
    FPicture = img;
    fFormat = fmt;
    // Must be set before the rebuild below, which starts from fOriginal; with the former original
    // in place a turned item would go on showing the former picture.
    fOriginal = img;
    if (fAngle != 0)
        RebuildRotatedImage();
}

// A missing file is told apart from one that exists but cannot be opened: the first returns
// quietly, the second throws with the system's reason.
void TDesignBoxItemBaseGraphic::LoadFromFile(const QString& fileName, bool keepOriginalAspect)
{
    QFile file(fileName);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly))
        throw plat::EStreamError(QStringLiteral("Cannot open the picture %1: %2").arg(fileName, file.errorString()));
    LoadFromStream(file, keepOriginalAspect);
}

// The reference is to FPicture itself, so whatever the caller draws or assigns is the shown
// picture at once. Changed() is not called here.
QImage& TDesignBoxItemBaseGraphic::getBitmap()
{
    // Another format gives way to an empty bitmap, which the caller fills.
    if (fFormat != QLatin1String("bmp")) {
        FPicture = QImage();
        fFormat = QStringLiteral("bmp");
    }
    return FPicture;
}

void TDesignBoxItemBaseGraphic::UpdateOriginalImageSize()
{
    // The original size is kept in Mu everywhere else, so this converts too.
    if (HasGraphic()) {
        const int32_t dpi = ScreenPixelsPerInch();
        SetOriginalSize({DesignPixelsToMu(FPicture.width(), dpi), DesignPixelsToMu(FPicture.height(), dpi)});
    }
}

QString TDesignBoxItemBaseGraphic::GraphicAsBase64() const
{
    return TDesignBoxUtils::pictureToBase64(FPicture, fFormat);
}

// Text that does not decode empties the picture instead of throwing, unlike LoadFromStream.
// Changed() is called in both cases.
void TDesignBoxItemBaseGraphic::GraphicFromBase64(const QString& text)
{
    QImage pic;
    QString fmt;
    if (TDesignBoxUtils::base64ToPicture(text, pic, &fmt)) {
        FPicture = pic;
        fFormat = fmt;
    } else {
        FPicture = QImage();
    }
    Changed();
}

// The extension includes its dot, as SaveToFile compares it with the dotted suffix of the given
// name. A picture whose format is unknown counts as png.
QString TDesignBoxItemBaseGraphic::GraphicFileExtension() const
{
    if (FPicture.isNull())
        return {};
    return QLatin1Char('.') + (fFormat.isEmpty() ? QStringLiteral("png") : fFormat);
}

void TDesignBoxItemBaseGraphic::SaveToFile(const QString& fileName, bool original)
{
    // Without an original the shown picture is written, even if the caller asked for the original.
    const QImage& src = (original && !fOriginal.isNull()) ? fOriginal : FPicture;
    if (src.isNull())
        throw plat::Exception(QStringLiteral("There is no picture to save."));
    if (fileName.trimmed().isEmpty())
        throw plat::Exception(QStringLiteral("Cannot save the picture: no file name was given."));
    const QString ext = GraphicFileExtension();
    // The comparison ignores case and takes .jpeg for .jpg, so "a.JPEG" becomes ".jpg". A name
    // without an extension gives "." and is refused below.
    QString given = QLatin1Char('.') + QFileInfo(fileName).suffix().toLower();
    if (given == QLatin1String(".jpeg"))
        given = QStringLiteral(".jpg");
    // The picture is written in its own format; a name promising another
    // format would give a file that its readers misjudge.
    if (given != ext)
        throw plat::Exception(QStringLiteral("Cannot save the picture as \"%1\": the picture is a %2 image and needs the extension \"%3\".")
                                  .arg(fileName, ext.mid(1).toUpper(), ext));
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed save leaves
    // an existing file untouched. Commit also fails after an earlier write error, which is why the
    // result of write is not tested by itself.
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        throw plat::Exception(QStringLiteral("Cannot write \"%1\": %2").arg(fileName, f.errorString()));
    f.write(TDesignBoxUtils::graphicToBytes(src, fFormat));
    if (!f.commit())
        throw plat::Exception(QStringLiteral("Cannot write \"%1\": %2").arg(fileName, f.errorString()));
    // The first save names the item; saving a copy elsewhere later does not change that name.
    if (fFilename.isEmpty())
        fFilename = fileName;
}

// Stores the angle, rebuilds the shown picture and, with fResizeRotated on, turns the frame along
// with it. The inner scope closes the update bracket before Changed() is called, and Changed() is
// called even if the angle stays the same.
void TDesignBoxItemBaseGraphic::SetAngle(int32_t degrees)
{
    {
        UpdateBracket bracket(*this);
        const int32_t before = fAngle;
        if (degrees != before) {
            // The remainder keeps its sign in C++, so -90 stays -90 and 450 becomes 90. A request
            // for 360 on an unturned item gives 0 again and rebuilds nothing. RebuildRotatedImage
            // reads fAngle, so it must be set first.
            fAngle = degrees % 360;
            if (fAngle != before)
                RebuildRotatedImage();
            // Reduces the change of angle to 0..179, so that a quarter turn in either direction
            // reads as 90: from 0 to 270 gives 270 % 180 = 90, and from 0 to -90 gives -90 + 180 =
            // 90. A half turn gives 0 and keeps the frame.
            const int32_t turn = ((fAngle - before) % 180 + 180) % 180;
            if (fResizeRotated && turn == 90) {
                // The centre is taken before the swap and stays in place. An item at (100, 100)
                // sized 200 x 100 has its centre at (200, 150); after the swap it is 100 x 200 at
                // (150, 50).
                const int32_t cx = FPosition.x + FWidth / 2, cy = FPosition.y + FHeight / 2;
                std::swap(FWidth, FHeight);
                FPosition.x = cx - FWidth / 2;
                FPosition.y = cy - FHeight / 2;
            }
        }
    }
    Changed();
}

// Starts from fOriginal at each turn, not from the picture last shown, so repeated turns do not
// add up their resampling losses. At angle 0 the original is put back unaltered.
void TDesignBoxItemBaseGraphic::RebuildRotatedImage()
{
    if (fAngle == 0 && !fOriginal.isNull()) {
        FPicture = fOriginal;
        return;
    }
    // An item turned before it has an original adopts the shown picture as its source. From then
    // on FPicture can be overwritten without losing the unturned image.
    if (fOriginal.isNull())
        fOriginal = FPicture;
    QImage work = fOriginal;
    // An empty image has no bottom-left pixel to sample below.
    if (work.height() == 0)
        return;
    // The background colour handed to RotateBitmap is the picture's bottom-left pixel, unless the
    // item sits in a design box whose page is solid or clear; then the page colour is used. An
    // item may have no design box, hence the null test.
    TColor bg = plat::FromQColor(work.pixelColor(0, work.height() - 1));
    if (FDesignBox && (FDesignBox->PageStyle() == TBrushStyle::bsSolid || FDesignBox->PageStyle() == TBrushStyle::bsClear))
        bg = FDesignBox->PageColor();
    RotateBitmap(work, fAngle, bg);
    FPicture = work;
}

// Stretching takes precedence: the whole of r is used and fCentre has no effect. Otherwise fCentre
// is passed on to the proportional fit.
TRect TDesignBoxItemBaseGraphic::PictureRect(const TRect& r) const
{
    if (fStretch)
        return r;
    const TSize o = fOriginal.isNull() ? TSize{FPicture.width(), FPicture.height()}
                                       : TSize{fOriginal.width(), fOriginal.height()};
    // Natural proportions of the shown picture (a turned picture has its own).
    TRect src{0, 0, FPicture.width(), FPicture.height()};
    (void)o;
    return DesignFitRectProportional(src, r, fCentre);
}

// Draws the filled shape first, then one of three things in order of precedence: the placeholder,
// the picture, or the text for an item without a picture.
void TDesignBoxItemBaseGraphic::Paint(plat::Canvas& canvas)
{
    TDesignBoxItemFilledShape::Paint(canvas);
    TRect r = RectPixels();
    if (fShowPlaceholder) {
        DrawPlaceholder(canvas, r, 0, fPlaceHolderText, fPlaceHolderTextColor, fPlaceHolderTextBGColor, false);
        return;
    }
    if (!FPicture.isNull()) {
        r = PictureRect(r);
        canvas.copyMode = plat::cmSrcCopy;
        canvas.smoothStretch = true;
        canvas.StretchDraw(toPlatRect(r), FPicture);
        canvas.smoothStretch = false;
        return;
    }
    canvas.font.Name = QStringLiteral("Arial");
    canvas.font.SetSize(9);
    canvas.font.Style = 0;
    const plat::Size e = canvas.TextExtent(fNoGraphicText);
    // The text position below is a top-left corner, so the alignment is set to match and the
    // caller's alignment is put back afterwards. In a rectangle 100 wide, a text 60 wide starts 20
    // from the left.
    const unsigned align = canvas.TextAlign();
    canvas.SetTextAlign(plat::TA_LEFT | plat::TA_TOP);
    canvas.TextOut(r.Left + (r.Width() - e.cx) / 2, r.Top + (r.Height() - e.cy) / 2, fNoGraphicText);
    canvas.SetTextAlign(align);
}

// Copies the picture fields when the target is a picture item too; the base part is copied for any
// target. FPicture is copied as already turned, so no rebuild is needed, and QImage shares its
// pixels until one side changes them.
void TDesignBoxItemBaseGraphic::AssignTo(TDesignBoxBaseItem& dest) const
{
    if (auto* d = dynamic_cast<TDesignBoxItemBaseGraphic*>(&dest)) {
        d->FPicture = FPicture;
        d->fFormat = fFormat;
        d->fNoGraphicText = fNoGraphicText;
        d->fStretch = fStretch;
        d->fCentre = fCentre;
        d->fStoreImageData = fStoreImageData;
        d->fFilename = fFilename;
        d->fOriginal = fOriginal;
        d->fResizeRotated = fResizeRotated;
    }
    TDesignBoxItemFilledShape::AssignTo(dest);
}

// With fStoreImageData on, "data" holds the shown, possibly turned picture and "originalData" the
// unturned one, both encoded in fFormat. With it off neither is written, and the file name can
// still point to the picture. Several settings are written only when they are set.
void TDesignBoxItemBaseGraphic::SaveToJson(plat::JsonObject& json) const
{
    TDesignBoxItemFilledShape::SaveToJson(json);
    auto& img = json.addObject(QStringLiteral("img"));
    img.set(QStringLiteral("storeImageData"), fStoreImageData);
    if (fStoreImageData && !FPicture.isNull())
        img.set(QStringLiteral("data"), TDesignBoxUtils::pictureToBase64(FPicture, fFormat));
    if (!fFilename.isEmpty())
        img.set(QStringLiteral("filename"), fFilename);
    if (!fNoGraphicText.isEmpty())
        img.set(QStringLiteral("noGraphicText"), fNoGraphicText);
    if (fStretch)
        img.set(QStringLiteral("stretch"), true);
    if (fCentre)
        img.set(QStringLiteral("centre"), true);
    img.set(QStringLiteral("placeHolderTextColor"), ColorToString(fPlaceHolderTextColor));
    img.set(QStringLiteral("placeHolderTextBGColor"), ColorToString(fPlaceHolderTextBGColor));
    if (!fPlaceHolderText.isEmpty())
        img.set(QStringLiteral("placeHolderText"), fPlaceHolderText);
    img.set(QStringLiteral("showPlaceholder"), fShowPlaceholder);
    if (fStoreImageData && !fOriginal.isNull())
        img.set(QStringLiteral("originalData"), TDesignBoxUtils::pictureToBase64(fOriginal, fFormat));
    if (fResizeRotated)
        img.set(QStringLiteral("resizeRotated"), true);
    if (fAngle != 0)
        img.set(QStringLiteral("angle"), fAngle);
}

void TDesignBoxItemBaseGraphic::LoadFromJson(const plat::JsonObject& json)
{
    TDesignBoxItemFilledShape::LoadFromJson(json);
    const plat::JsonObject* img = json.getObject(QStringLiteral("img"));
    if (!img)
        return;
    dbjson::readBool(*img, QStringLiteral("storeImageData"), fStoreImageData, Mode::Tolerant);
    QString text;
    if (dbjson::readString(*img, QStringLiteral("data"), text, Mode::Tolerant)) {
        // Decoded into locals, so unreadable data leaves the present picture and format in place.
        QImage pic;
        QString fmt;
        if (TDesignBoxUtils::base64ToPicture(text, pic, &fmt)) {
            FPicture = pic;
            fFormat = fmt;
        }
    }
    if (dbjson::readString(*img, QStringLiteral("originalData"), text, Mode::Tolerant)) {
        QImage pic;
        // No format is asked for here: fFormat comes from "data" and serves both images, as it did
        // when they were saved.
        if (TDesignBoxUtils::base64ToPicture(text, pic))
            fOriginal = pic;
    } else if (!FPicture.isNull()) {
        fOriginal = FPicture;
    }
    dbjson::readString(*img, QStringLiteral("filename"), fFilename, Mode::Tolerant);
    dbjson::readString(*img, QStringLiteral("noGraphicText"), fNoGraphicText, Mode::Tolerant);
    dbjson::readBool(*img, QStringLiteral("stretch"), fStretch, Mode::Tolerant);
    dbjson::readBool(*img, QStringLiteral("centre"), fCentre, Mode::Tolerant);
    dbjson::readColor(*img, QStringLiteral("placeHolderTextColor"), fPlaceHolderTextColor, Mode::Tolerant);
    dbjson::readColor(*img, QStringLiteral("placeHolderTextBGColor"), fPlaceHolderTextBGColor, Mode::Tolerant);
    dbjson::readString(*img, QStringLiteral("placeHolderText"), fPlaceHolderText, Mode::Tolerant);
    dbjson::readBool(*img, QStringLiteral("showPlaceholder"), fShowPlaceholder, Mode::Tolerant);
    dbjson::readBool(*img, QStringLiteral("resizeRotated"), fResizeRotated, Mode::Tolerant);
    // Goes straight into fAngle and not through SetAngle. The stored picture is already turned and
    // the stored size already fits it, so SetAngle could exchange width and height a second time.
    dbjson::readInt(*img, QStringLiteral("angle"), fAngle, Mode::Tolerant);
}

// Without a callback this behaves as an ordinary picture item. With one, the picture painting of
// the base graphic is bypassed and the callback draws over what PaintBase leaves, within the
// item's pixel rectangle.
void TDesignBoxItemVirtualGraphic::Paint(plat::Canvas& canvas)
{
    if (!OnPaint) {
        TDesignBoxItemBaseGraphic::Paint(canvas);
        return;
    }
    PaintBase(canvas);
    OnPaint(this, canvas, RectPixels());
}

// ---- symbols ----

namespace {

// A rotation whose last two terms shift the result so that (cx, cy) maps to itself. With y running
// downwards, positive degrees turn clockwise: 90 degrees about (10, 10) takes (20, 10) to (10,
// 20).
QTransform turnAbout(int32_t cx, int32_t cy, int32_t degrees)
{
    const float t = float(degrees * M_PI / 180.0);
    const float c = std::cos(t), s = std::sin(t);
    return QTransform(c, s, -s, c, cx - cx * c + cy * s, cy - cx * s - cy * c);
}

} // namespace

TDesignBoxItemThunderbolt::TDesignBoxItemThunderbolt(TDesignBox* box) : TDesignBoxItemBaseShape(box)
{
    BeginStyleUpdate();
    FBrush.SetColor(clBlack);
    EndStyleUpdate();
}

// Scales a table of fractions of the rectangle's width and height into points. With the pointer
// the lower end is an arrow head; without it the bolt ends in a single tip at (0.55, 1). In a
// rectangle of 200 x 100 at the origin the third point, (0.634, 0.447), becomes (127, 45).
std::vector<plat::Point> TDesignBoxItemThunderbolt::Outline(const TRect& rect, bool pointer)
{
    static const float withPointer[11][2] = {{0.316f, 0}, {0.023f, 0.606f}, {0.634f, 0.447f}, {0.554f, 0.816f},
                                             {0.421f, 0.765f}, {0.590f, 1}, {0.895f, 0.783f}, {0.720f, 0.823f},
                                             {1, 0.271f}, {0.339f, 0.445f}, {0.709f, 0}};
    static const float without[7][2] = {{0.316f, 0}, {0.023f, 0.606f}, {0.634f, 0.447f}, {0.550f, 1},
                                        {1, 0.271f}, {0.339f, 0.445f}, {0.709f, 0}};
    const TRect r = rect.Normalized();
    std::vector<plat::Point> out;
    // Must match the number of rows in the table chosen below, or the loop reads past its end.
    const int n = pointer ? 11 : 7;
    for (int i = 0; i < n; ++i) {
        const float* f = pointer ? withPointer[i] : without[i];
        out.push_back({r.Left + RoundEven((r.Right - r.Left) * double(f[0])),
                       r.Top + RoundEven((r.Bottom - r.Top) * double(f[1]))});
    }
    return out;
}

// Sets no pen or brush of its own, so the bolt takes what the base Paint left on the canvas. A
// placeholder replaces the symbol.
void TDesignBoxItemThunderbolt::Paint(plat::Canvas& canvas)
{
    TDesignBoxItemBaseShape::Paint(canvas);
    if (fShowPlaceholder)
        return;
    const TRect r = RectPixels().Normalized();
    // Saving and restoring the canvas state confines the turn to this symbol. In the product of
    // transforms the left one acts first, so the bolt turns about its own centre before the
    // canvas's existing transform applies.
    canvas.SaveDC();
    if (fAngle != 0)
        canvas.SetWorldTransform(turnAbout((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2, fAngle) * canvas.WorldTransform());
    canvas.Polygon(Outline(r, fShowPointer));
    canvas.RestoreDC();
}

void TDesignBoxItemThunderbolt::AssignTo(TDesignBoxBaseItem& dest) const
{
    if (auto* d = dynamic_cast<TDesignBoxItemThunderbolt*>(&dest))
        d->fShowPointer = fShowPointer;
    TDesignBoxItemBaseShape::AssignTo(dest);
}

void TDesignBoxItemThunderbolt::SaveToJson(plat::JsonObject& json) const
{
    TDesignBoxItemBaseShape::SaveToJson(json);
    // The flag sits directly in the item's own object, not in a nested one as the picture's
    // settings do; LoadFromJson reads it from the same place.
    json.set(QStringLiteral("showPointer"), fShowPointer);
}

void TDesignBoxItemThunderbolt::LoadFromJson(const plat::JsonObject& json)
{
    TDesignBoxItemBaseShape::LoadFromJson(json);
    dbjson::readBool(json, QStringLiteral("showPointer"), fShowPointer, Mode::Tolerant);
}

TDesignBoxItemGroundSymbol::TDesignBoxItemGroundSymbol(TDesignBox* box) : TDesignBoxItemBaseShape(box)
{
    BeginStyleUpdate();
    FBrush.SetColor(clBlack);
    EndStyleUpdate();
}

// Fits the symbol into the rectangle at a fixed ratio of height to width, centres it, and then
// draws the stem and the bars from top to bottom. All parts scale with the fitted width sw.
void TDesignBoxItemGroundSymbol::Paint(plat::Canvas& canvas)
{
    TDesignBoxItemBaseShape::Paint(canvas);
    if (fShowPlaceholder)
        return;
    const TRect R = RectPixels();
    const int32_t W = R.Width(), H = R.Height();
    if (W <= 1 || H <= 1)
        return;
    const int n = fShowFourthBar ? 4 : 3;
    // Height of the symbol for a width of 1: n bars, n - 1 gaps, the top inset and stem (0.06 +
    // 0.7 = 0.76) and 0.06 more below. Three bars give 1.172, four give 1.308. These factors must
    // stay in step with those used for bh, g, o and s.
    const double f = n * 0.08 + (n - 1) * 0.056 + 0.76 + 0.06;
    int32_t sw, sh;
    // The shorter direction decides. With three bars, 100 x 200 keeps the width 100 and gets the
    // height 117, while 100 x 100 keeps the height and gets the width 85.
    if (H < RoundEven(W * f)) {
        sh = H;
        sw = RoundEven(H / f);
    } else {
        sw = W;
        sh = RoundEven(W * f);
    }
    const int32_t left = R.Left + (W - sw) / 2, top = R.Top + (H - sh) / 2;
    // The lower limit of 1 keeps bars, gaps and stem from vanishing in a very small item.
    const int32_t bh = std::max(1, RoundEven(sw * 0.08)), g = std::max(1, RoundEven(sw * 0.056));
    const int32_t o = std::max(0, RoundEven(sw * 0.06)), s = std::max(1, RoundEven(sw * 0.7));
    const int32_t cx = left + sw / 2, cy = top + sh / 2;
    canvas.pen = plat::Pen{FPen.Color(), FPen.Width(), plat::psSolid};
    canvas.brush = FBrush.toCanvasBrush();
    canvas.SaveDC();
    if (fAngle != 0)
        canvas.SetWorldTransform(turnAbout(cx, cy, fAngle) * canvas.WorldTransform());
    // The right edge is the left edge plus bh, because halving an odd bh twice would lose a pixel:
    // 7 spans cx - 3 to cx + 4.
    canvas.Rectangle(cx - bh / 2, top + o, cx - bh / 2 + bh, top + o + s);
    const double widths[4] = {0.9, 0.75, 0.6, 0.42};
    // The first bar starts where the stem ends, so the two touch. For the 100 x 200 case, with top
    // 41, the bars start at 41 + 6 + 70 = 117, then 131 and 145, each 8 high with gaps of 6.
    int32_t y = top + o + s;
    for (int i = 0; i < n; ++i) {
        const int32_t bw = RoundEven(sw * widths[i]);
        canvas.Rectangle(cx - bw / 2, y, cx + bw / 2, y + bh);
        y += bh + g;
    }
    canvas.RestoreDC();
}

void TDesignBoxItemGroundSymbol::AssignTo(TDesignBoxBaseItem& dest) const
{
    if (auto* d = dynamic_cast<TDesignBoxItemGroundSymbol*>(&dest))
        d->fShowFourthBar = fShowFourthBar;
    TDesignBoxItemBaseShape::AssignTo(dest);
}

void TDesignBoxItemGroundSymbol::SaveToJson(plat::JsonObject& json) const
{
    TDesignBoxItemBaseShape::SaveToJson(json);
    json.set(QStringLiteral("showFourthBar"), fShowFourthBar);
}

void TDesignBoxItemGroundSymbol::LoadFromJson(const plat::JsonObject& json)
{
    TDesignBoxItemBaseShape::LoadFromJson(json);
    dbjson::readBool(json, QStringLiteral("showFourthBar"), fShowFourthBar, Mode::Tolerant);
}
