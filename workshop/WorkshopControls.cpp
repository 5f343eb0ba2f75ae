// The stand-ins for the ribbon designer's own controls: the page slider that
// paints its tick texts and the animated side bar.
#include "workshop/frmWorkshop.h"

#include <QPainter>
#include <QStyleOptionSlider>

#include <algorithm>

TPageTrackBar::TPageTrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    setObjectName(QStringLiteral("trackPages"));
    setTickPosition(QSlider::TicksBelow);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setMinimumHeight(34);
}

void TPageTrackBar::SetTickStep(int step)
{
    fStep = std::max(1, step);
    setTickInterval(1);
    update();
}

void TPageTrackBar::paintEvent(QPaintEvent* e)
{
    QSlider::paintEvent(e);
    if (!OnGetTickMarkText || maximum() <= minimum())
        return;
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
    const int span = groove.width() - handle.width();
    QPainter p(this);
    QFont f = font();
    f.setPointSizeF(std::max(6.0, f.pointSizeF() - 1));
    p.setFont(f);
    p.setPen(palette().color(QPalette::WindowText));
    const int y = height() - 2;
    // Asked in order: the handler remembers the previous tick it answered.
    for (int i = minimum(); i <= maximum(); ++i) {
        const QString text = OnGetTickMarkText(i);
        if (text.isEmpty())
            continue;
        const int x = groove.left() + handle.width() / 2 +
                      QStyle::sliderPositionFromValue(minimum(), maximum(), i, span, opt.upsideDown);
        const int w = p.fontMetrics().horizontalAdvance(text);
        p.drawText(std::clamp(x - w / 2, 0, std::max(0, width() - w)), y, text);
    }
}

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
    const int next = w < fTarget ? std::min(fTarget, w + AnimationStep) : std::max(fTarget, w - AnimationStep);
    setFixedWidth(next);
    if (next != fTarget)
        return;
    fTimer.stop();
    if (fOpened ? bool(OnOpened) : bool(OnClosed))
        (fOpened ? OnOpened : OnClosed)();
}
