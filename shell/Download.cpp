#include "shell/Download.h"

#include "foundation/ButtonImages.h"

#include <QLayout>

TfrmDownload::TfrmDownload(QWidget* parent) : TfrmPleaseWait(parent)
{
    setObjectName(QStringLiteral("frmDownload"));
    setWindowTitle(QStringLiteral("Download progress"));
    btnHideToBg = new plat::Button(QStringLiteral("&Hide"), this);
    btnHideToBg->setObjectName(QStringLiteral("btnHideToBg"));
    btnHideToBg->SetModalResult(plat::mrCancel);
    btnHideToBg->SetCancel(true);
    TBtnImageChanger::SetButtonGlyph(btnHideToBg, 29);
    if (layout())
        layout()->addWidget(btnHideToBg);
    else
        btnHideToBg->setGeometry(width() / 2 - 50, height() - 40, 100, 32);
    connect(btnHideToBg, &QPushButton::clicked, this, [this] { hide(); });
}

void TfrmDownload::HideEnabled(bool on) { btnHideToBg->setEnabled(on); }
