#pragma once
// TFormFade: fades one window in or out through its opacity on a timer.
// A fade-in starts fast and slows down, a fade-out starts slow and speeds
// up. There is one current fade: starting another frees it.
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

// Called with the level after each step; false ends the fade.
using TCallBackFunc = std::function<bool(int level)>;

class TFormFade : public QObject {
public:
    static void FadeIn(QWidget* form, int interval, TCallBackFunc callBack = {});
    static void FadeOut(QWidget* form, int interval, TCallBackFunc callBack = {});
    // Processes events while the fade runs, then frees it.
    static void Wait();
    static bool Fading();
    // Stops and frees the current fade.
    static void Stop();
    // The current fade (tests step it).
    static TFormFade* Current();

    // One timer step.
    void Tick();
    int Level() const { return FFade; }
    int Interval() const { return FTimer.interval(); }
    bool Running() const { return FTimer.isActive(); }
    int Increment() const { return FIncrement; }

    ~TFormFade() override;

private:
    TFormFade(QWidget* form, int dir, int interval, TCallBackFunc callBack);
    static void start(QWidget* form, int dir, int interval, TCallBackFunc callBack);

    QTimer FTimer;
    QPointer<QWidget> FForm;
    int FFadeDir;
    int FIncrement = 12;
    int FFade;
    bool FNoRecurse = false;
    TCallBackFunc FCallBack;
};
