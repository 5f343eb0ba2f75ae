#pragma once
// TfrmDownload ("Download progress"): the please-wait window of the
// embedded update check, with a button that sends the download to the
// background (Cancel result).
#include "foundation/ui/PleaseWait.h"

class TfrmDownload : public TfrmPleaseWait {
public:
    explicit TfrmDownload(QWidget* parent = nullptr);
    plat::Button* btnHideToBg;
    void HideEnabled(bool on);
};
