// The stand-ins for the ribbon designer's own controls: the animated side
// bar. (The page slider is the footer's, WorkshopFooter.cpp.)
#include "workshop/frmWorkshop.h"

#include <QTimer>

#include <algorithm>

// Slides a side bar between its compact and opened widths. Open and Close set the target and fire
// the starting event, then either jump to it and fire the finishing event at once or start the
// timer. Each tick runs step, which moves the width and, once at the target, stops the timer and
// fires the finishing event.
TSideBarPanel::TSideBarPanel(QWidget* parent) : QFrame(parent)
{
    fTimer.setSingleShot(false);
    QObject::connect(&fTimer, &QTimer::timeout, this, [this] { step(); });
    setFixedWidth(CompactWidth);
}

void TSideBarPanel::Open(bool animate)
{
    if (fOpened && !fTimer.isActive())
        return;
    fOpened = true;
    fTarget = OpenedWidth;
    if (OnOpening)
        OnOpening();
    if (animate && UseAnimation && AnimationStep > 0) {
        fTimer.start(AnimationDelay);
        return;
    }
    setFixedWidth(fTarget);
    if (OnOpened)
        OnOpened();
}

void TSideBarPanel::Close(bool animate)
{
    if (!fOpened && !fTimer.isActive() && width() == CompactWidth)
        return;
    fOpened = false;
    fTarget = CompactWidth;
    if (OnClosing)
        OnClosing();
    if (animate && UseAnimation && AnimationStep > 0) {
        fTimer.start(AnimationDelay);
        return;
    }
    setFixedWidth(fTarget);
    if (OnClosed)
        OnClosed();
}

void TSideBarPanel::step()
{
    const int w = width();
    // The clamp shortens the last step, so the width lands exactly on fTarget and the timer can
    // stop.
    const int next = w < fTarget ? std::min(fTarget, w + AnimationStep) : std::max(fTarget, w - AnimationStep);
    setFixedWidth(next);
    if (next != fTarget)
        return;
    fTimer.stop();
    if (fOpened ? bool(OnOpened) : bool(OnClosed))
        (fOpened ? OnOpened : OnClosed)();
}
