#pragma once
// TfrmImgMessage: a message with a picture (a 200 x 200 area, the picture
// centred and scaled in proportion) and an OK button.
#include "foundation/ui/QzOK.h"

#include <QImage>

class QLabel;

class TfrmImgMessage : public TfrmQzOK {
public:
    explicit TfrmImgMessage(QWidget* parent = nullptr);
    QLabel* imgShowing;

    void SetImage(const QImage& picture);
    const QImage& Image() const { return FImage; }
    // The picture area's size.
    int ImageWidth() const;
    int ImageHeight() const;

private:
    QImage FImage;
};
