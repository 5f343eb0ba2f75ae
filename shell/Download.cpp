/*
 * Adds a Hide button to the please-wait window, in the inherited layout if there is one, else
 * centred near the bottom edge.
 */
#include "shell/Download.h"

#include "foundation/ui/DialogButtons.h"

#include <QLayout>

TfrmDownload::TfrmDownload(QWidget* parent) : TfrmPleaseWait(parent)
{
    setObjectName(QStringLiteral("frmDownload"));
    setWindowTitle(QStringLiteral("Download progress"));
    btnHideToBg = NewCancelButton(this, "btnHideToBg", QStringLiteral("&Hide"));
    if (layout())
        layout()->addWidget(btnHideToBg);
    else
        btnHideToBg->setGeometry(width() / 2 - 50, height() - 40, 100, 32);
    // The handler hides the window and does nothing to the work in progress.
    connect(btnHideToBg, &QPushButton::clicked, this, [this] { hide(); });
}

void TfrmDownload::HideEnabled(bool on) { btnHideToBg->setEnabled(on); }
