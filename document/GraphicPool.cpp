/*
 * Keeps a job's pictures as named child images and reads missing ones from disk. A picture is held
 * as encoded bytes plus a format name and is decoded only when its pixels are first wanted.
 * Lookups go through FindImage; on a miss GetFileImage reads the file, and the bSave argument
 * decides whether the result joins the pool and marks the owning job or serves that one caller.
 * Image and the bitmap methods convert to BMP, whereas GraphicFromFile keeps the original bytes.
 * The built-in resource pictures bypass the pool entirely.
 */
#include "document/GraphicPool.h"

#include "document/DocumentHooks.h"
#include "document/JobSet.h"
#include "foundation/Utils.h"
#include "foundation/classGraphicUtils.h"
#include "platform/gdi/Canvas.h"
#include "platform/rtl/Rtl.h"
#include "platform/vcl/ComponentStream.h"

#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QtEndian>

#include <algorithm>

namespace {

// These names are also written into stored picture data and compared when it is read, so changing
// one would make existing data fail as an unknown format.
const QString kBitmap = QStringLiteral("TBitmap");
const QString kPng = QStringLiteral("TPngImage");
const QString kJpeg = QStringLiteral("TJPEGImage");
const QString kGif = QStringLiteral("TGIFImage");

QString withoutFilePrefix(const QString& name)
{
    // The match is case-sensitive: "file:logo.bmp" becomes "logo.bmp", while a name without the
    // prefix comes back unchanged.
    return name.startsWith(QLatin1String("file:")) ? name.mid(5) : name;
}

// The format a file's first bytes announce; empty when none of the four.
QString sniffFormat(const QByteArray& head)
{
    // The PNG signature is the longest of the four and needs all eight bytes, so callers pass at
    // least the first eight of a file. Shorter data can still match one of the other formats.
    static const QByteArray png("\x89PNG\r\n\x1a\n", 8);
    if (head.startsWith("BM"))
        return kBitmap;
    if (head.size() >= 8 && head.left(8) == png)
        return kPng;
    if (head.startsWith("GIF"))
        return kGif;
    // The casts matter where char is signed, because there the byte 0xFF would compare as -1.
    if (head.size() >= 2 && uint8_t(head[0]) == 0xFF && uint8_t(head[1]) == 0xD8)
        return kJpeg;
    return QString();
}

// A null result also serves as the test for an unknown format: FromStoredData rejects such data
// and Image leaves it undecoded.
const char* qtFormatOf(const QString& formatClass)
{
    if (formatClass == kBitmap)
        return "BMP";
    if (formatClass == kPng)
        return "PNG";
    if (formatClass == kJpeg)
        return "JPG";
    if (formatClass == kGif)
        return "GIF";
    return nullptr;
}

// Resources keep the platform's resource types as folders.
QString resourcePath(const char* type, const QString& name) { return QStringLiteral(":/%1/%2").arg(QLatin1String(type), name); }

// Declared ahead because its body has to follow initDocumentResources, which must stand outside
// the namespace.
void initResources();

std::unique_ptr<TPicture> resourcePicture(const char* type, const QString& formatClass, const QString& name)
{
    // Registration has to come before the open, or the path would not be found. A resource that
    // cannot be opened gives null.
    initResources();
    QFile file(resourcePath(type, name));
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    return std::make_unique<TPicture>(formatClass, file.readAll());
}

} // namespace

// The resources of a static library are registered by hand (outside any
// namespace, as the resource macro requires).
static void initDocumentResources() { Q_INIT_RESOURCE(document); }

namespace {
void initResources()
{
    // A local static is initialised once, even with several threads, so later calls cost next to
    // nothing.
    static const bool done = [] {
        initDocumentResources();
        return true;
    }();
    (void)done;
}
} // namespace

// ---------------------------------------------------------------- TPicture

TPicture::TPicture(QString formatClass, QByteArray bytes) : FFormatClass(std::move(formatClass)), FBytes(std::move(bytes))
{
}

const QImage& TPicture::Image() const
{
    if (!FDecoded) {
        // Set before decoding, so bytes that fail are not tried again on every call; the image
        // then simply stays null.
        FDecoded = true;
        if (const char* f = qtFormatOf(FFormatClass); f && !FBytes.isEmpty())
            FImage = QImage::fromData(FBytes, f);
        // A photo may go to a PDF as a JPEG again; other pictures never.
        if (FFormatClass == kJpeg && !FImage.isNull())
            FImage.setText(QString::fromLatin1(plat::kSourceFormatKey), QStringLiteral("jpeg"));
    }
    return FImage;
}

plat::Bitmap TPicture::ToBitmap() const
{
    plat::Bitmap b;
    // Bytes that do not decode give an empty bitmap, not an error.
    if (!Image().isNull())
        b.Assign(Image());
    return b;
}

std::unique_ptr<TPicture> TPicture::FromBitmap(const plat::Bitmap& bmp)
{
    // The result is a BMP whatever the bitmap was loaded from, so the original encoding is not
    // kept on this path.
    return std::make_unique<TPicture>(kBitmap, bmp.Empty() ? QByteArray() : bmp.SaveToData("BMP"));
}

QByteArray TPicture::StoredData() const
{
    // Layout: one byte for the name's length, the name, a four-byte little-endian size for BMP and
    // JPEG only, then the bytes. A BMP of 100 bytes takes 1 + 7 + 4 + 100 = 112. PNG and GIF have
    // no size field and run to the end of the data. FromStoredData must follow any change here.
    const QByteArray name = FFormatClass.toUtf8();
    QByteArray out;
    out.append(char(name.size()));
    out.append(name);
    if (FFormatClass == kBitmap || FFormatClass == kJpeg) {
        char length[4];
        qToLittleEndian<uint32_t>(uint32_t(FBytes.size()), length);
        out.append(length, 4);
    }
    out.append(FBytes);
    return out;
}

std::unique_ptr<TPicture> TPicture::FromStoredData(const QByteArray& data)
{
    auto bad = [](const QString& why) { return plat::EReadError(QStringLiteral("Invalid picture data: ") + why); };
    if (data.isEmpty())
        throw bad(QStringLiteral("no format"));
    // Read as unsigned, since a length above 127 would turn negative where char is signed.
    const int n = uint8_t(data[0]);
    if (1 + n > data.size())
        throw bad(QStringLiteral("the format name is cut short"));
    const QString formatClass = QString::fromUtf8(data.mid(1, n));
    if (!qtFormatOf(formatClass))
        throw bad(QStringLiteral("unknown format ") + formatClass);
    QByteArray bytes = data.mid(1 + n);
    if (formatClass == kBitmap || formatClass == kJpeg) {
        if (bytes.size() < 4)
            throw bad(QStringLiteral("no length"));
        const uint32_t length = qFromLittleEndian<uint32_t>(bytes.constData());
        // The check above ensures at least four bytes, so the subtraction cannot go below zero.
        // Bytes beyond the stated length are dropped by the cut that follows.
        if (length > uint32_t(bytes.size() - 4))
            throw bad(QStringLiteral("the picture is cut short"));
        bytes = bytes.mid(4, int(length));
    }
    return std::make_unique<TPicture>(formatClass, bytes);
}

// ---------------------------------------------------------------- TImage

PLAT_DEFINE_CLASS(TImage)

void TImage::declareProperties(plat::PropertyTable<TImage>& p)
{
    p.binary("Picture", &TImage::GetPictureData, &TImage::SetPictureData);
}

TImage::TImage(plat::Component* AOwner) : plat::Control(AOwner) {}

plat::Bitmap TImage::Bitmap() const { return Picture ? Picture->ToBitmap() : plat::Bitmap(); }

void TImage::SetBitmap(const plat::Bitmap& bmp) { Picture = TPicture::FromBitmap(bmp); }

QByteArray TImage::GetPictureData() const { return Picture ? Picture->StoredData() : QByteArray(); }

// If the data is malformed, FromStoredData throws before the assignment, so the previous picture
// stays in place.
void TImage::SetPictureData(const QByteArray& data) { Picture = TPicture::FromStoredData(data); }

// ---------------------------------------------------------------- TGraphicPool

PLAT_DEFINE_CLASS(TGraphicPool)

void TGraphicPool::declareProperties(plat::PropertyTable<TGraphicPool>&) {}

TGraphicPool::TGraphicPool(plat::Component* AOwner) : TBaseControl(AOwner) { setName(QStringLiteral("AllGraphics")); }

TGraphicPool::~TGraphicPool() = default;

// The prefix is removed first, so a name gives the same key with and without "file:".
QString TGraphicPool::PoolKey(const QString& aName) { return StripToAlphanumeric(withoutFilePrefix(aName), false); }

TImage* TGraphicPool::GetGraphic(int index) const
{
    // An index outside the range, or a child that is not an image, gives null.
    return index >= 0 && index < controlCount() ? dynamic_cast<TImage*>(control(index)) : nullptr;
}

TImage* TGraphicPool::FindImage(const QString& name) const
{
    // The first pass compares whole names over all children, so an exact match wins over a cached
    // entry wherever the two stand. Both passes ignore case and return the first hit.
    for (int i = 0; i < controlCount(); ++i)
        if (auto* img = dynamic_cast<TImage*>(control(i)); img && img->name().compare(name, Qt::CaseInsensitive) == 0)
            return img;
    const QString cached = QStringLiteral("____cached_") + name;
    for (int i = 0; i < controlCount(); ++i)
        if (auto* img = dynamic_cast<TImage*>(control(i)); img && img->name().startsWith(cached, Qt::CaseInsensitive))
            return img;
    return nullptr;
}

bool TGraphicPool::Exists(const QString& aName) const
{
    const TImage* img = FindImage(withoutFilePrefix(aName));
    return img && img->HasPicture();
}

TImage* TGraphicPool::addImage(const QString& key)
{
    // The pool is both owner and parent of the new image. Marking the job as altered is left to
    // the caller.
    auto* img = new TImage(this);
    img->setName(key);
    img->setParent(this);
    return img;
}

void TGraphicPool::markJobAltered()
{
    // The job that owns the pool, not whichever job is current.
    if (TJobAccess* job = OwningJob(this))
        job->MarkAltered();
}

TImage* TGraphicPool::Image(const QString& aName, bool bSave)
{
    const QString path = withoutFilePrefix(aName);
    const QString key = PoolKey(aName);
    // A pool entry is returned whatever bSave says, and the file is not read again.
    if (TImage* found = FindImage(key))
        return found;
    std::unique_ptr<TPicture> picture = GetFileImage(path);
    // A file that does not load still yields an image, one with an empty bitmap, so callers should
    // test the bitmap's size and not the pointer.
    plat::Bitmap bmp = picture ? picture->ToBitmap() : plat::Bitmap();
    if (!bSave) {
        auto temp = std::make_unique<TImage>(nullptr);
        temp->SetBitmap(bmp);
        // The pool owns the temporary until FreeTemporary is called or the pool is destroyed. The
        // returned pointer survives growth of the list, because the list holds pointers and not
        // the images themselves.
        FTemporaries.push_back(std::move(temp));
        return FTemporaries.back().get();
    }
    TImage* img = addImage(key);
    img->SetBitmap(bmp);
    markJobAltered();
    return img;
}

void TGraphicPool::FreeTemporary(TImage* image)
{
    // Matching is by address, so a pointer to a regular pool image removes nothing.
    FTemporaries.erase(std::remove_if(FTemporaries.begin(), FTemporaries.end(),
                                      [image](const std::unique_ptr<TImage>& t) { return t.get() == image; }),
                       FTemporaries.end());
}

void TGraphicPool::AddNamedImage(const QString& aName, const plat::Bitmap& bmp)
{
    // An existing image of that name is kept and the new bitmap ignored.
    if (FindImage(aName))
        return;
    addImage(StripToAlphanumeric(aName, false))->SetBitmap(bmp);
}

bool TGraphicPool::GetBitmap(const QString& aName, plat::Bitmap& BM, bool bSave)
{
    TImage* img = FindImage(aName);
    bool temporary = false;
    if (!img) {
        img = Image(aName, bSave);
        // Image searches again by key and may return a regular pool entry even here; FreeTemporary
        // then has no effect on it.
        temporary = !bSave;
    }
    if (!img)
        return false;
    // The bitmap has to be taken before the temporary is freed, as that destroys the image.
    BM = img->Bitmap();
    if (temporary)
        FreeTemporary(img);
    return true;
}

bool TGraphicPool::GetBitmapSized(const QString& aName, plat::Bitmap* BM, plat::Rect r)
{
    if (!BM)
        return false;
    // Corners may come in either order; swapping them keeps the width and height below from being
    // negative.
    if (r.Left > r.Right)
        std::swap(r.Left, r.Right);
    if (r.Top > r.Bottom)
        std::swap(r.Top, r.Bottom);
    TImage* img = FindImage(aName);
    // A miss is loaded with saving on, so asking for a size can add to the pool and mark the job.
    if (!img)
        img = Image(aName, true);
    plat::Bitmap src = img->Bitmap();
    if (src.Width() < 1 || src.Height() < 1)
        return false;
    const int rw = r.Right - r.Left, rh = r.Bottom - r.Top;
    if (src.Width() == rw && src.Height() == rh) {
        *BM = src;
        return true;
    }
    // The smaller ratio fits the picture inside the rectangle with its proportions kept: 400 by
    // 200 into 100 by 100 gives min(0.25, 0.5), hence 100 by 50.
    const double scale = std::min(double(rw) / src.Width(), double(rh) / src.Height());
    int w = int(plat::RoundHalfEven(src.Width() * scale));
    int h = int(plat::RoundHalfEven(src.Height() * scale));
    // An empty rectangle or a very flat picture can round a side to 0. A picture of 1000 by 1 in
    // 100 by 100 gives a height of 0.1, so the source size is used instead.
    if (w == 0 || h == 0) {
        w = std::max(src.Width(), 1);
        h = std::max(src.Height(), 1);
    }
    BM->SetSize(w, h);
    BM->SetPixelFormat(plat::pf32bit);
    // Source and target are brought to the same 32-bit format before resampling.
    src.SetPixelFormat(plat::pf32bit);
    TGraphicUtils::SmoothResize(src, *BM);
    return true;
}

std::unique_ptr<TPicture> TGraphicPool::GraphicFromFile(const QString& aName, bool bSave, bool bForceOverwrite)
{
    const QString path = withoutFilePrefix(aName);
    const QString key = PoolKey(aName);
    TImage* img = FindImage(key);
    std::unique_ptr<TImage> temporary;
    const bool isNew = !img;
    if (isNew) {
        temporary = std::make_unique<TImage>(nullptr);
        img = temporary.get();
    }
    // The file is read only if the entry has no bytes or overwriting is forced. When GetFileImage
    // returns null, the picture already there stays.
    if (!img->Picture || img->Picture->Bytes().isEmpty() || bForceOverwrite)
        if (std::unique_ptr<TPicture> loaded = GetFileImage(path))
            img->Picture = std::move(loaded);
    if (isNew && bSave) {
        TImage* kept = addImage(key);
        kept->Picture = std::move(img->Picture);
        // The move has emptied the temporary's picture, so the code below must look at the pool
        // image instead.
        img = kept;
        markJobAltered();
    }
    if (!img->Picture)
        return nullptr;
    // The caller gets a separate picture of its own in the original format, so it does not depend
    // on the pool entry.
    return std::make_unique<TPicture>(img->Picture->FormatClass(), img->Picture->Bytes());
}

bool TGraphicPool::SaveToStream(const QString& aName, QByteArray& Stream) const
{
    const TImage* img = FindImage(StripToAlphanumeric(aName, false));
    if (!img)
        return false;
    // These are the encoded bytes in the picture's own format, without the header StoredData adds.
    // SaveToStreamSized, by contrast, delivers a BMP.
    Stream = img->Picture ? img->Picture->Bytes() : QByteArray();
    return !Stream.isEmpty();
}

bool TGraphicPool::SaveToStreamSized(const QString& aName, QByteArray& Stream, plat::Rect aRect)
{
    plat::Bitmap bmp;
    if (!GetBitmapSized(aName, &bmp, aRect))
        return false;
    Stream = bmp.SaveToData("BMP");
    return !Stream.isEmpty();
}

std::unique_ptr<TPicture> TGraphicPool::GetFileImage(const QString& aName)
{
    QFile file(aName);
    if (aName.isEmpty() || !QFileInfo(aName).isFile() || !file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray bytes = file.readAll();
    const QString format = sniffFormat(bytes.left(8));
    if (format.isEmpty())
        return nullptr;
    auto picture = std::make_unique<TPicture>(format, bytes);
    // Two outcomes must be told apart: null means no readable file or an unknown format, while a
    // picture without bytes means the format was recognised but decoding failed. The decoded image
    // is kept in the picture, so this check is not repeated work.
    if (picture->Image().isNull())
        return std::make_unique<TPicture>(format, QByteArray()); // a load failure leaves it empty
    return picture;
}

bool TGraphicPool::LoadFileImage(const QString& InputFileName, plat::Bitmap& BM)
{
    std::unique_ptr<TPicture> picture = GetFileImage(InputFileName);
    if (!picture)
        return false;
    // True says only that the format was recognised; BM is empty if the contents did not decode.
    BM = picture->ToBitmap();
    return true;
}

bool TGraphicPool::SupportedFile(const QString& name)
{
    QFile file(name);
    if (!QFileInfo(name).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    // Judged by the first eight bytes, not by the file extension and without decoding, so a
    // damaged file can still count as supported.
    return !sniffFormat(file.read(8)).isEmpty();
}

std::unique_ptr<TPicture> TGraphicPool::GetResourceAsJpeg(const QString& ResName, bool bAllowDefault)
{
    if (auto p = resourcePicture("JPEG", kJpeg, ResName))
        return p;
    // The default picture is looked up the same way, so the result is null if that one cannot be
    // opened either.
    return bAllowDefault ? resourcePicture("JPEG", kJpeg, QStringLiteral("Unknown")) : nullptr;
}

std::unique_ptr<TPicture> TGraphicPool::GetResourceAsPng(const QString& ResName)
{
    return resourcePicture("PNG", kPng, ResName);
}

void TGraphicPool::GetResourceAsBMP(const QString& ResName, plat::Bitmap& bmp)
{
    std::unique_ptr<TPicture> p = resourcePicture("BMP", kBitmap, ResName);
    // Unlike the JPEG and PNG variants, which return null, this one throws, and bmp is left
    // untouched.
    if (!p || p->Empty())
        throw plat::Exception(QStringLiteral("Resource %1 not found").arg(ResName));
    bmp = p->ToBitmap();
}

void TGraphicPool::GetResourceAsIcon(const QString& ResName, QIcon& icon)
{
    initResources();
    const QString path = resourcePath("ICON", ResName);
    // Checked beforehand because building a QIcon from a missing path reports no error.
    if (!QFileInfo::exists(path))
        throw plat::Exception(QStringLiteral("Resource %1 not found").arg(ResName));
    icon = QIcon(path);
}

TGraphicPool* CurrentGraphicPool()
{
    TJobSet* job = CurrentJob();
    // Null without a current job, so callers have to test the result, as the picture field does.
    return job ? job->GraphicPool : nullptr;
}
