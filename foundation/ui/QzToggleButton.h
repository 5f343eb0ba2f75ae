#pragma once
// TQzToggleButton: a push button that stays pressed or released. Each click
// flips Checked; each state has its own caption, image and font style.
// Buttons with the same non-zero GroupIndex on one parent act as radio
// buttons for the pressed state: pressing one releases its siblings, which
// are told directly (no window message), without their OnChecked.
#include "foundation/ui/Ui.h"

#include <QFont>
#include <functional>

class QAction;

// Sender and the new state.
using TQzToggleButtonCheckEvent = std::function<void(QObject* Sender, bool Value)>;

class TQzToggleButton : public plat::Button {
public:
    explicit TQzToggleButton(QWidget* parent = nullptr);

    bool Checked() const { return fChecked; }
    void SetChecked(bool Value);
    bool AllowAllUp() const { return fAllowAllUp; }
    void SetAllowAllUp(bool v) { fAllowAllUp = v; }
    int GroupIndex() const { return fGroupIndex; }
    void SetGroupIndex(int v) { fGroupIndex = v; }
    const QFont& FontTrue() const { return fFontTrue; }
    void SetFontTrue(const QFont& f);
    const QFont& FontFalse() const { return fFontFalse; }
    void SetFontFalse(const QFont& f);
    int ImageIndexTrue() const { return FImageIndexTrue; }
    void SetImageIndexTrue(int v);
    int ImageIndexFalse() const { return FImageIndexFalse; }
    void SetImageIndexFalse(int v);
    const QString& CaptionTrue() const { return FCaptionTrue; }
    void SetCaptionTrue(const QString& v);
    const QString& CaptionFalse() const { return FCaptionFalse; }
    void SetCaptionFalse(const QString& v);

    TQzToggleButtonCheckEvent OnChecked;

    // The form's scaling step: both state fonts' heights by m / d.
    void ChangeScale(int m, int d);

    // Links a checkable action: its checked state becomes the button's,
    // its "ImageIndex" and "GroupIndex" properties fill the button's where
    // they are unset. A group sibling's press unchecks the action.
    void SetAction(QAction* action);
    QAction* Action() const { return fAction; }
    void ActionChange(QAction* action, bool CheckDefaults);

    // A pressed group member tells its siblings (the button-pressed notice).
    void ButtonPressed(int aGroupIndex, TQzToggleButton* Sender);

protected:
    void nextCheckState() override;
    void changeEvent(QEvent* e) override;

private:
    void UpdateLook();
    void TellGroup();

    QFont fFontFalse;
    QFont fFontTrue;
    int FImageIndexFalse = -1;
    int FImageIndexTrue = -1;
    bool fChecked = false;
    QString FCaptionFalse;
    QString FCaptionTrue;
    int fGroupIndex = 0;
    bool fAllowAllUp = false;
    QAction* fAction = nullptr;
};
