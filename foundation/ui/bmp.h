#pragma once
// TfrmBmp: the page viewer: a bitmap zoomed to fit or at full size, which
// can be shown inverted.
#include "foundation/ui/BaseForm.h"
#include "platform/gdi/Bitmap.h"

class QLabel;
class QScrollArea;

class TfrmBmp : public TBaseForm {
public:
    explicit TfrmBmp(QWidget* parent = nullptr);
    QScrollArea* ScrollBox;
    QLabel* imgOutput;
    plat::Panel* pnlBottom;
    plat::Button* btnFit;
    plat::Button* btnInvert;
    plat::Button* btnOk;

    // Shows a bitmap modally; the modal result.
    int Execute(const plat::Bitmap* bmp, const QString& capt);
    // Loads a bitmap file (a clear message when it cannot be read) and shows it.
    int Execute(const QString& fName, const QString& capt);
    // Shows a page image (a copy is shown; the image need not outlive the call).
    int Execute(const QImage& page, const QString& capt);
    void SetBitmap(const QImage& picture);

    bool Stretched() const { return FStretch; }
    // The picture as shown (inverted or not).
    const QImage& Shown() const { return FShown; }
    void btnFitClick();
    void btnInvertClick();
    void FormShow();
    void FormResize();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void DoShow() override;

private:
    void showPicture();
    const plat::Bitmap* FSrcImage = nullptr;
    QImage FSource; // copy of FSrcImage's pixels (or of a picture set)
    QImage FShown;
    bool FStretch = false;
};
