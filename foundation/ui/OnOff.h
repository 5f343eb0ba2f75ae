#pragma once
// TOnOff: an on/off switch, a two-position slider with a prompt on each side
// and up to two sample lines per state; the active side's texts are bold.
#include "foundation/ui/Ui.h"

#include <functional>

class QSlider;

class TOnOff : public plat::Panel {
public:
    explicit TOnOff(QWidget* parent = nullptr);

    QSlider* FTrackBar;
    plat::Label* FOffPrompt;
    plat::Label* FOffSample1;
    plat::Label* FOffSample2;
    plat::Label* FOnPrompt;
    plat::Label* FOnSample1;
    plat::Label* FOnSample2;

    int Position() const;
    void SetPosition(int p);
    bool Checked() const { return Position() != 0; }
    void SetChecked(bool c);

    QString OffPrompt() const;
    void SetOffPrompt(const QString& t);
    QString OnPrompt() const;
    void SetOnPrompt(const QString& t);
    void SetOffSample1(const QString& t);
    void SetOffSample2(const QString& t);
    void SetOnSample1(const QString& t);
    void SetOnSample2(const QString& t);
    QString FontFace() const;
    void SetFontFace(const QString& face);
    int FontSize() const;
    // Stores size x 96 / screen pixels per inch (truncated) on both prompts.
    void SetFontSize(int size);
    Qt::Orientation Orientation() const { return FOrientation; }
    void SetOrientation(Qt::Orientation o);
    int ThumbLength() const { return FThumbLength; }
    void SetThumbLength(int l);
    bool Wrap() const { return FWrap; }
    void SetWrap(bool w);

    // Raised with the slider as sender when the position changes.
    std::function<void(QObject* sender)> OnChange;
    // True while the control is being read from a stored form: no OnChange.
    bool Loading = false;

    // Lays the control out (full: the labels too).
    void Arrange(bool full);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void markBold();
    void positionChanged();
    Qt::Orientation FOrientation = Qt::Horizontal;
    int FThumbLength = 20;
    bool FWrap = false;
    int FFontPoints = 0;
};
