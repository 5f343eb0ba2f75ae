/*
 * Shows a small window that stays on top, with a message and a progress bar, while the caller's
 * own code does the work. Display shows the window and hands the text to SetPrompt; Tock and Tick
 * move the bar and then refresh, which paints at once and handles waiting events. The bar itself
 * holds range and position, and the setters here clamp against it, so a position past either end
 * stops at that end.
 */
#include "foundation/ui/PleaseWait.h"

#include "foundation/Features.h"
#include "foundation/Utils.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

TfrmPleaseWait* frmPleaseWait = nullptr;

// Later calls return the existing window and ignore their owner argument.
TfrmPleaseWait* CreatePleaseWaitWindow(QWidget* owner)
{
    if (!frmPleaseWait) {
        frmPleaseWait = new TfrmPleaseWait(owner);
        frmPleaseWait->hide();
    }
    return frmPleaseWait;
}

TfrmPleaseWait::TfrmPleaseWait(QWidget* parent) : TBaseForm(parent)
{
    setObjectName(QStringLiteral("frmPleaseWait"));
    setWindowTitle(QStringLiteral("Processing..."));
    // A tool window without border icons that stays on top.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(false);
    SaveInDesktop = false;
    const int w = ScaleForDpi(426), h = ScaleForDpi(144);
    resize(w, h);

    pnlCaption = new plat::Panel(this);
    pnlCaption->setObjectName(QStringLiteral("pnlCaption"));
    pnlCaption->SetColor(Qt::white);
    pnlCaption->setGeometry(0, 0, w, ScaleForDpi(45));
    plat::SetAlign(pnlCaption, plat::alTop);
    lblPrompt = new QLabel(QStringLiteral("Processing.. please wait"), pnlCaption);
    lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
    lblPrompt->setAlignment(Qt::AlignCenter);
    QPalette pal = lblPrompt->palette();
    pal.setColor(QPalette::WindowText, QColor(0x80, 0, 0)); // maroon
    lblPrompt->setPalette(pal);
    plat::SetAlign(lblPrompt, plat::alClient);

    const int margin = ScaleForDpi(32);
    pbProgress = new QProgressBar(this);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->setTextVisible(false);
    pbProgress->setRange(0, 100);
    pbProgress->setValue(0);
    // Unscaled, the margin of 32 puts the bar at x 32 and y 45 + 16 = 61, with a width of 426 - 64
    // = 362.
    pbProgress->setGeometry(margin, ScaleForDpi(45) + margin / 2, w - 2 * margin, ScaleForDpi(32));
    FBarColour = palette().color(QPalette::Highlight);
    plat::ArrangeAligned(this);
}

// The window is shown before SetPrompt runs, because repaint() does nothing on a hidden widget.
// The bar colour is chosen anew here, so one set by a caller lasts until the next Display.
void TfrmPleaseWait::Display(const QString& aMessage, const QString& aCaption)
{
    const QString message = aMessage.isEmpty() ? QStringLiteral("Processing .. please wait") : aMessage;
    setWindowTitle(aCaption.isEmpty() ? QStringLiteral("Processing") : aCaption);
    // Aqua in Vuvizerod mode, the theme's highlight otherwise.
    SetBarColour(HasFeature(swVuvizerod) ? QColor(0, 255, 255) : QApplication::palette().color(QPalette::Highlight));
    show();
    raise();
    activateWindow();
    SetPrompt(message);
}

void TfrmPleaseWait::SetPrompt(const QString& aText)
{
    // Only x changes: a window 426 wide on a screen 1920 wide moves to 747, and y stays where it
    // was. Without any screen the move is skipped.
    if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
        move((s->geometry().width() - width()) / 2, y());
    lblPrompt->setText(aText);
    refresh();
}

// repaint() draws without waiting for the event loop, which the caller's work is holding up.
// processEvents() can run other handlers, so code may re-enter the caller's objects before this
// returns.
void TfrmPleaseWait::refresh()
{
    repaint();
    QApplication::processEvents();
}

void TfrmPleaseWait::Timer(int aMax, int aMin, int aCurrent)
{
    if (aMax <= 0 || aMin >= aMax) {
        pbProgress->hide();
        return;
    }
    pbProgress->show();
    pbProgress->setMinimum(0);
    pbProgress->setMaximum(aMax);
    // The position is set against 0..aMax first and SetMinValue then lifts it if needed. For a
    // maximum of 50 and a minimum of 10, a current value of 1 gives 10, and 5 is first 5 and then
    // 10.
    SetPosition(aCurrent == 1 ? aMin : aCurrent);
    SetMinValue(aMin);
}

void TfrmPleaseWait::Tock(int aPosition)
{
    SetPosition(aPosition);
    refresh();
}

void TfrmPleaseWait::Tick(int aSteps) { Tock(GetPosition() + aSteps); }

// The wrap is tested before the step, and the step is clamped: in 0..100, 95 plus 10 stops at 100,
// and the next call goes to 0 and on to 10.
void TfrmPleaseWait::MarqueeTick(int tickBy)
{
    if (GetPosition() == GetMaxValue())
        SetPosition(GetMinValue());
    SetPosition(GetPosition() + tickBy);
}

// Moves the bar as Tick does but without refresh(), so no pending events run inside the call.
void TfrmPleaseWait::StepBy(int aSteps) { SetPosition(GetPosition() + aSteps); }

int TfrmPleaseWait::GetMinValue() const { return pbProgress->minimum(); }

void TfrmPleaseWait::SetMinValue(int v)
{
    // Read before the range changes, because QProgressBar resets a value that falls outside its
    // new range. Qt also moves the other limit when the two would cross, which keeps the clamp's
    // bounds in order.
    const int pos = pbProgress->value();
    pbProgress->setMinimum(v);
    pbProgress->setValue(std::clamp(pos, pbProgress->minimum(), pbProgress->maximum()));
}

int TfrmPleaseWait::GetMaxValue() const { return pbProgress->maximum(); }

void TfrmPleaseWait::SetMaxValue(int v)
{
    const int pos = pbProgress->value();
    pbProgress->setMaximum(v);
    pbProgress->setValue(std::clamp(pos, pbProgress->minimum(), pbProgress->maximum()));
}

int TfrmPleaseWait::GetPosition() const { return pbProgress->value(); }

void TfrmPleaseWait::SetPosition(int v)
{
    // QProgressBar ignores a value outside its range; the window's bar clamps.
    pbProgress->setValue(std::clamp(v, pbProgress->minimum(), pbProgress->maximum()));
}

void TfrmPleaseWait::SetBarColour(const QColor& c)
{
    FBarColour = c;
    QPalette pal = pbProgress->palette();
    pal.setColor(QPalette::Highlight, c);
    pbProgress->setPalette(pal);
}
