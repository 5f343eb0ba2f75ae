#pragma once
// Picture items: a picture drawn proportionally, centred or stretched in the
// item, turned by whole degrees from its unrotated original, stored in the
// design document as base64 text.
#include "designer/DesignBoxShapes.h"

#include <QByteArray>
#include <QIODevice>
#include <QImage>

class TDesignBoxItemBaseGraphic : public TDesignBoxItemFilledShape {
public:
    explicit TDesignBoxItemBaseGraphic(TDesignBox* box);
    QString ClassName() const override { return QStringLiteral("TDesignBoxItemBaseGraphic"); }
    IGraphicObject* AsGraphicObject() override { return reinterpret_cast<IGraphicObject*>(this); }
    void Paint(plat::Canvas& canvas) override;
    void AssignTo(TDesignBoxBaseItem& dest) const override;
    void SaveToJson(plat::JsonObject& json) const override;
    void LoadFromJson(const plat::JsonObject& json) override;
    void SetAngle(int32_t degrees) override;

    // Takes a picture; a first picture sizes an item that has no size yet.
    // format: "png", "bmp", "jpg", "gif" or "ico".
    void SetGraphic(const QImage& image, const QString& format = QStringLiteral("png"));
    const QImage& Picture() const { return FPicture; }
    const QImage& Original() const { return fOriginal; }
    const QString& Format() const { return fFormat; }
    bool HasGraphic() const { return !FPicture.isNull() && FPicture.width() > 0 && FPicture.height() > 0; }
    // Reads a picture of any known format from the stream (rewound first).
    // Data that is no readable picture throws plat::EStreamError and leaves
    // the item as it was.
    void LoadFromStream(QIODevice& stream, bool keepOriginalAspect);
    // A missing file does nothing; an unreadable one throws as above.
    void LoadFromFile(const QString& fileName, bool keepOriginalAspect);
    // The picture as a bitmap to fill (another format becomes an empty bitmap).
    QImage& getBitmap();
    void UpdateOriginalImageSize();
    QString GraphicAsBase64() const;
    void GraphicFromBase64(const QString& text);
    // Writes the picture (or its original) in its own format. Refuses an empty
    // name and a name whose extension is not the picture's format.
    void SaveToFile(const QString& fileName, bool original);
    QString GraphicFileExtension() const;

    bool Stretch() const { return fStretch; }
    void SetStretch(bool v) { if (v != fStretch) { fStretch = v; Changed(); } }
    bool Centre() const { return fCentre; }
    void SetCentre(bool v) { if (v != fCentre) { fCentre = v; Changed(); } }
    const QString& NoGraphicText() const { return fNoGraphicText; }
    void SetNoGraphicText(const QString& t) { fNoGraphicText = t; Changed(); }
    bool StoreImageData() const { return fStoreImageData; }
    void SetStoreImageData(bool v) { fStoreImageData = v; }
    const QString& FileName() const { return fFilename; }
    void SetFileName(const QString& f) { fFilename = f; }
    // The rotated-image switch: while on, a turn by a quarter (or three
    // quarters) exchanges the item's width and height about its centre, so
    // the frame follows the turned picture.
    bool ResizeRotated() const { return fResizeRotated; }
    void SetResizeRotated(bool v) { fResizeRotated = v; }
    // The rectangle the picture occupies inside r.
    TRect PictureRect(const TRect& r) const;

protected:
    void RebuildRotatedImage();

    QImage FPicture;
    QString fFormat;
    QString fNoGraphicText = QStringLiteral("No Graphic");
    bool fStretch = false;
    bool fCentre = false;
    bool fStoreImageData = true;
    QString fFilename;
    QImage fOriginal;
    bool fResizeRotated = false;
};

// The picture item. Documents, the paste class and the workshop's picture
// items name it "TDesignBoxItemGraphic"; "TDesignBoxItemPicture", the name
// older designs carry, is still read.
class TDesignBoxItemGraphic : public TDesignBoxItemBaseGraphic {
public:
    explicit TDesignBoxItemGraphic(TDesignBox* box) : TDesignBoxItemBaseGraphic(box) {}
    QString ClassName() const override { return QStringLiteral("TDesignBoxItemGraphic"); }
};
using TDesignBoxItemPicture = TDesignBoxItemGraphic;

// A picture that a callback paints (barcode symbols keep their encoded
// picture here, so a paint never re-encodes).
class TDesignBoxItemVirtualGraphic : public TDesignBoxItemBaseGraphic {
public:
    using TDesignCanvasEvent = std::function<void(TDesignBoxBaseItem*, plat::Canvas&, const TRect&)>;
    explicit TDesignBoxItemVirtualGraphic(TDesignBox* box) : TDesignBoxItemBaseGraphic(box) {}
    QString ClassName() const override { return QStringLiteral("TDesignBoxItemVirtualGraphic"); }
    void Paint(plat::Canvas& canvas) override;
    TDesignCanvasEvent OnPaint;
};

// The electrical warning symbol: a lightning bolt, optionally ending in an arrow head.
class TDesignBoxItemThunderbolt : public TDesignBoxItemBaseShape {
public:
    explicit TDesignBoxItemThunderbolt(TDesignBox* box);
    QString ClassName() const override { return QStringLiteral("TDesignBoxItemThunderbolt"); }
    void Paint(plat::Canvas& canvas) override;
    void SaveToJson(plat::JsonObject& json) const override;
    void LoadFromJson(const plat::JsonObject& json) override;
    void AssignTo(TDesignBoxBaseItem& dest) const override;
    bool ShowPointer() const { return fShowPointer; }
    void SetShowPointer(bool v) { if (v != fShowPointer) { fShowPointer = v; Changed(); } }
    static std::vector<plat::Point> Outline(const TRect& r, bool pointer);

private:
    bool fShowPointer = true;
};

// The electrical ground symbol: a stem over three or four falling bars.
class TDesignBoxItemGroundSymbol : public TDesignBoxItemBaseShape {
public:
    explicit TDesignBoxItemGroundSymbol(TDesignBox* box);
    QString ClassName() const override { return QStringLiteral("TDesignBoxItemGroundSymbol"); }
    void Paint(plat::Canvas& canvas) override;
    void SaveToJson(plat::JsonObject& json) const override;
    void LoadFromJson(const plat::JsonObject& json) override;
    void AssignTo(TDesignBoxBaseItem& dest) const override;
    bool ShowFourthBar() const { return fShowFourthBar; }
    void SetShowFourthBar(bool v) { if (v != fShowFourthBar) { fShowFourthBar = v; Changed(); } }

private:
    bool fShowFourthBar = false;
};
