/*
 * Steps a window's opacity on a single-shot timer that is rearmed after each step, with levels
 * from 0 to 255. A static pointer holds the current fade; the destructor clears it, so deleting is
 * enough to stop. The callback decides whether to go on, or without one the level does.
 */
#include "foundation/ui/FormFade.h"

#include <QCoreApplication>
#include <algorithm>

namespace {

TFormFade*& currentFade()
{
    static TFormFade* fade = nullptr;
    return fade;
}

// A fade still running when the program ends is stopped while Qt is there.
struct TFadeFinaliser {
    ~TFadeFinaliser()
    {
        if (QCoreApplication::instance())
            TFormFade::Stop();
    }
} fadeFinaliser;

} // namespace

// dir is also the start level: 0 rises from transparent, 255 falls from opaque.
TFormFade::TFormFade(QWidget* form, int dir, int interval, TCallBackFunc callBack)
    : FForm(form), FFadeDir(dir), FFade(dir), FCallBack(std::move(callBack))
{
    FTimer.setSingleShot(true);
    FTimer.setInterval(std::max(interval, 0));
    connect(&FTimer, &QTimer::timeout, this, [this] { Tick(); });
    if (FForm)
        FForm->setWindowOpacity(FFade / 255.0);
    FTimer.start();
}

TFormFade::~TFormFade()
{
    FTimer.stop();
    if (currentFade() == this)
        currentFade() = nullptr;
}

void TFormFade::start(QWidget* form, int dir, int interval, TCallBackFunc callBack)
{
    Stop();
    currentFade() = new TFormFade(form, dir, interval, std::move(callBack));
}

void TFormFade::FadeIn(QWidget* form, int interval, TCallBackFunc callBack) { start(form, 0, interval, std::move(callBack)); }

void TFormFade::FadeOut(QWidget* form, int interval, TCallBackFunc callBack) { start(form, 255, interval, std::move(callBack)); }

TFormFade* TFormFade::Current() { return currentFade(); }

bool TFormFade::Fading() { return currentFade() && currentFade()->Running(); }

void TFormFade::Stop() { delete currentFade(); }

void TFormFade::Wait()
{
    while (Fading())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    Stop();
}

void TFormFade::Tick()
{
    // Keeps a callback that leads back here from taking a second step inside the first.
    if (FNoRecurse)
        return;
    FNoRecurse = true;
    FTimer.stop();
    int interval = FTimer.interval();
    if (FFadeDir == 0) {
        if (FFade < 255) {
            // The step shrinks from 12 down to 1, giving levels 12, 23, 33; the interval is cut
            // only by less than itself and stays positive.
            FFade = std::min(255, FFade + FIncrement);
            if (FIncrement > 1)
                --FIncrement;
            if (FIncrement < interval)
                interval -= FIncrement;
        }
    } else if (FFade > 0) {
        // The step grows up to 32, giving 243, then 230, while the interval lengthens by half the
        // step.
        FFade = std::max(0, FFade - FIncrement);
        if (FIncrement < 32)
            ++FIncrement;
        interval += FIncrement / 2;
    }
    FTimer.setInterval(interval);
    if (FForm)
        FForm->setWindowOpacity(FFade / 255.0);
    const bool goOn = FCallBack ? FCallBack(FFade) : (FFadeDir == 0 ? FFade < 255 : FFade > 0);
    FNoRecurse = false;
    if (goOn)
        FTimer.start();
}
