#pragma once
// TfrmPleaseWait: the program's progress window. One instance is created
// hidden at start-up (frmPleaseWait); import and update windows may make
// their own. A prompt over a progress bar that counts up (Tock, Tick,
// StepBy), ticks like a marquee (MarqueeTick) or follows a running total
// (Timer). Every call that changes what shows repaints and handles pending
// events, so a long operation stays responsive between its steps.
#include "foundation/ui/BaseForm.h"

class QLabel;
class QProgressBar;

class TfrmPleaseWait : public TBaseForm {
public:
    explicit TfrmPleaseWait(QWidget* parent = nullptr);

    plat::Panel* pnlCaption;
    QLabel* lblPrompt;
    QProgressBar* pbProgress;

    // Empty arguments give "Processing .. please wait" and "Processing".
    // Shows the window without waiting and brings it to the front.
    void Display(const QString& aMessage = QString(), const QString& aCaption = QString());
    // Centres the window across the screen and shows the text.
    void SetPrompt(const QString& aText);
    // A running total: no positive maximum (or no minimum below it) hides
    // the bar; otherwise the bar runs min..max at current (min when current
    // is 1).
    void Timer(int aMax, int aMin, int aCurrent);
    // The position clamped to the bar's range.
    void Tock(int aPosition);
    void Tick(int aSteps = 1);
    // At the maximum the bar starts again from the minimum.
    void MarqueeTick(int tickBy = 1);
    void StepBy(int aSteps = 1);

    int GetMinValue() const;
    void SetMinValue(int v);
    int GetMaxValue() const;
    void SetMaxValue(int v);
    int GetPosition() const;
    // Kept within the bar's range, as the bar's own position is.
    void SetPosition(int v);
    void SetBarColour(const QColor& c);
    QColor BarColour() const { return FBarColour; }

private:
    void refresh();
    QColor FBarColour;
};

// The start-up's instance (nullptr until CreatePleaseWaitWindow ran).
extern TfrmPleaseWait* frmPleaseWait;
// Creates the start-up's instance, hidden, once.
TfrmPleaseWait* CreatePleaseWaitWindow(QWidget* owner = nullptr);
