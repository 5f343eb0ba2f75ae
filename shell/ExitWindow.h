#pragma once
// TfrmExit ("Closing Down..."): the splash window over the main window during
// the shut-down, with a farewell in place of the greeting and the current
// step in its header line. Made by the first shut-down that shows it; lives
// until the program ends.
#include "shell/Splash.h"

class QLabel;

class TfrmExit : public TfrmSplash {
public:
    explicit TfrmExit(QWidget* owner = nullptr);

    void InitSession() override {}
    void ShowGreeting() override;
    // Shows the step the shut-down is at.
    void SetDoing(const QString& text);
    QString Doing() const;

    QLabel* lblHeader;

protected:
    void AfterShow() override;
};

extern QPointer<TfrmExit> frmExit;
