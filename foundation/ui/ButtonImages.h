#pragma once
// The shared 24-pixel button images. ilButtons holds 135 pictures at indexes
// 0-134 and their disabled look 135 places further on; ilDButtons holds 134
// further pictures. The pictures are drawn here (a consistent set of simple
// glyphs; the program names images only by index): 34 OK/Yes tick, 29
// Cancel/No cross, 37 Retry arrow, 75 No sign, 82 invert, 85 zoom.
#include "foundation/ui/Ui.h"

#include <QIcon>
#include <QImage>
#include <QString>
#include <functional>
#include <vector>

class TImageList {
public:
    TImageList(int width = 24, int height = 24) : FWidth(width), FHeight(height) {}
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // Changing the size empties the list.
    void SetSize(int width, int height);
    int Count() const { return static_cast<int>(FImages.size()); }
    int Add(const QImage& image, const QImage& mask = QImage());
    // A picture drawn the first time it is asked for: the start-up does not
    // pay for the hundreds of pictures no window has shown yet.
    int AddLazy(std::function<QImage()> make);
    void Clear();
    // The picture at index (transparent where the mask is white), or a null
    // image for an index outside the list.
    QImage Image(int index) const;
    QImage Mask(int index) const;
    QColor BkColor;

private:
    QImage fit(const QImage& image) const;
    int FWidth, FHeight;
    mutable std::vector<QImage> FImages; // ARGB32
    mutable std::vector<std::function<QImage()>> FMakers; // of pictures not drawn yet
};

class TdmButtonImages {
public:
    TdmButtonImages();
    // Its lists' pictures are drawn on demand from this object.
    TdmButtonImages(const TdmButtonImages&) = delete;
    TdmButtonImages& operator=(const TdmButtonImages&) = delete;
    TImageList ilButtons;
    TImageList ilDButtons;
    TImageList ImageList1;

    void DataModuleCreate();
    // Redraws a list of 24-pixel images for a screen of pixelsPerInch (the
    // screen's when 0): nothing at 96; at up to 150 % centred unscaled on
    // the larger square, above that stretched.
    static void ResizeImageListImagesforHighDPI(TImageList& imgList, int pixelsPerInch = 0);

    // Icon of a button image with its disabled look.
    QIcon ButtonIcon(int imageIndex, int disabledIndex = -1) const;
};

// The shared instance, created on first use (at start-up, before the first
// window); it also becomes the image provider of plat::Button.
TdmButtonImages& dmButtonImages();

// Puts an image and caption on a button for the time of one dialog.
class TBtnImageChanger {
public:
    TBtnImageChanger(plat::Button* button, int imageIndex, const QString& caption, int modalResult);
    ~TBtnImageChanger();
    TBtnImageChanger(const TBtnImageChanger&) = delete;
    TBtnImageChanger& operator=(const TBtnImageChanger&) = delete;

    static void SetButtonGlyph(plat::Button* button, int imageIndex, const QString& caption = QString());
    void SetButton(int imageIndex, const QString& caption, int modalResult);

private:
    plat::Button* FBtn;
    QString CaptionTxt;
    int ModalResult;
    int ImageIndex;
};
