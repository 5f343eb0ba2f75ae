#pragma once
// The job's store of pictures. Pictures are found by a key (the name without
// a leading "file:", reduced to its ASCII letters and digits, upper-cased),
// loaded from files on demand, and written into the job file with it so that
// a job prints its pictures where the files are missing. Each job set owns
// its pool; CurrentGraphicPool() is the current job's.
#include "foundation/BaseControl.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Graphics.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <memory>

class QIcon;

// One picture in its own format: "TBitmap", "TPngImage", "TJPEGImage" or
// "TGIFImage", with the bytes of its file (a BMP file for bitmaps).
class TPicture {
public:
    TPicture() = default;
    TPicture(QString formatClass, QByteArray bytes);

    const QString& FormatClass() const { return FFormatClass; }
    const QByteArray& Bytes() const { return FBytes; }
    bool Empty() const { return Image().isNull(); }
    int Width() const { return Image().width(); }
    int Height() const { return Image().height(); }
    // The decoded pixels (null for an empty picture).
    const QImage& Image() const;
    plat::Bitmap ToBitmap() const;
    // A bitmap picture of these pixels.
    static std::unique_ptr<TPicture> FromBitmap(const plat::Bitmap& bmp);

    // The stored form: the format's name as a short string, then the data
    // (bitmaps and JPEG pictures with a 4-byte length before it).
    QByteArray StoredData() const;
    // Raises plat::EReadError for data that is not such a form.
    static std::unique_ptr<TPicture> FromStoredData(const QByteArray& data);

private:
    QString FFormatClass;
    QByteArray FBytes;
    mutable QImage FImage;
    mutable bool FDecoded = false;
};

// An image node of the pool: one picture, named by its key.
class TImage : public plat::Control {
    PLAT_CLASS(TImage, plat::Control)
public:
    explicit TImage(plat::Component* AOwner);

    std::unique_ptr<TPicture> Picture; // nullptr: none

    bool HasPicture() const { return Picture && !Picture->Empty(); }
    // The picture as a bitmap (empty without a picture).
    plat::Bitmap Bitmap() const;
    void SetBitmap(const plat::Bitmap& bmp);
    QByteArray GetPictureData() const;
    void SetPictureData(const QByteArray& data);
};

class TGraphicPool : public TBaseControl {
    PLAT_CLASS(TGraphicPool, TBaseControl)
public:
    explicit TGraphicPool(plat::Component* AOwner);
    ~TGraphicPool() override;

    // The key of a picture name.
    static QString PoolKey(const QString& aName);

    int GetImageCount() const { return controlCount(); }
    TImage* GetGraphic(int index) const;
    // By node name (no case), then by a stored "____cached_" + name; the name
    // is not reduced to a key.
    TImage* FindImage(const QString& name) const;
    // A picture of at least one pixel is held under the name (without "file:").
    bool Exists(const QString& aName) const;
    // The image of that name, loaded from the file and converted to a bitmap
    // when missing. With bSave the new image joins the pool (and marks the
    // job altered); without, it is a temporary the pool frees with itself or
    // through FreeTemporary.
    TImage* Image(const QString& aName, bool bSave);
    TImage* getImageDefault(const QString& aName) { return Image(aName, true); }
    void FreeTemporary(TImage* image);
    // Adds a copy of bmp under the reduced name unless one is found.
    void AddNamedImage(const QString& aName, const plat::Bitmap& bmp);
    bool GetBitmap(const QString& aName, plat::Bitmap& BM, bool bSave);
    // Scaled to fit the rectangle, keeping the aspect ratio.
    bool GetBitmapSized(const QString& aName, plat::Bitmap* BM, plat::Rect aRect);
    // The picture in its own format (nullptr without one).
    std::unique_ptr<TPicture> GraphicFromFile(const QString& aName, bool bSave, bool bForceOverwrite);
    bool SaveToStream(const QString& aName, QByteArray& Stream) const;
    bool SaveToStreamSized(const QString& aName, QByteArray& Stream, plat::Rect aRect);

    // Pictures of files and of the program's resources.
    static std::unique_ptr<TPicture> GetFileImage(const QString& aName);
    static bool LoadFileImage(const QString& InputFileName, plat::Bitmap& BM);
    static bool SupportedFile(const QString& name);
    static std::unique_ptr<TPicture> GetResourceAsJpeg(const QString& ResName, bool bAllowDefault);
    static std::unique_ptr<TPicture> GetResourceAsPng(const QString& ResName);
    // Raise plat::Exception when the resource is missing.
    static void GetResourceAsBMP(const QString& ResName, plat::Bitmap& bmp);
    static void GetResourceAsIcon(const QString& ResName, QIcon& icon);

    void UnDump() override {}
    void Dump(const QString&, bool) override {}

private:
    TImage* addImage(const QString& key);
    void markJobAltered();
    std::vector<std::unique_ptr<TImage>> FTemporaries;
};

// The current job's pool (nullptr without a current job).
TGraphicPool* CurrentGraphicPool();
