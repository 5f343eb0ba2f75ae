/*
 * Builds a dialog with its Cancel button hidden around a fixed-size label, and fits the picture it
 * is given into that label while keeping the unscaled original.
 */
#include "foundation/ui/ImgMessage.h"

#include <QLabel>
#include <QVBoxLayout>

TfrmImgMessage::TfrmImgMessage(QWidget* parent) : TfrmQzOK(parent)
{
    setObjectName(QStringLiteral("frmImgMessage"));
    SaveInDesktop = false;
    btnCancel->setVisible(false);
    imgShowing = new QLabel(pnlMain);
    imgShowing->setObjectName(QStringLiteral("imgShowing"));
    imgShowing->setFixedSize(200, 200);
    imgShowing->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(pnlMain);
    layout->addWidget(imgShowing, 0, Qt::AlignCenter);
}

void TfrmImgMessage::SetImage(const QImage& picture)
{
    // Stored before the null test, so a null picture also replaces the old one and Image() matches
    // the cleared label.
    FImage = picture;
    if (picture.isNull()) {
        imgShowing->clear();
        return;
    }
    // A 400 x 100 picture becomes 200 x 50; one smaller than the label is enlarged.
    imgShowing->setPixmap(QPixmap::fromImage(
        picture.scaled(imgShowing->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

int TfrmImgMessage::ImageWidth() const { return imgShowing->width(); }

int TfrmImgMessage::ImageHeight() const { return imgShowing->height(); }
