#pragma once
// TframeItemSelect: one row of the item selection window: a caption and an
// on/off switch that shows the caption of its state. A click on the caption
// flips the switch; every change of the switch raises OnClick.
#include "platform/gdi/Graphics.h"
#include "foundation/ui/Ui.h"

#include <QAbstractButton>
#include <functional>

class QLabel;

// A small sliding switch with the caption of its state beside it.
class TToggleSwitch : public QAbstractButton {
public:
    explicit TToggleSwitch(QWidget* parent = nullptr);
    QString OffCaption() const { return FOffCaption; }
    void SetOffCaption(const QString& v);
    QString OnCaption() const { return FOnCaption; }
    void SetOnCaption(const QString& v);
    int SwitchWidth() const { return FSwitchWidth; }
    void SetSwitchWidth(int v);
    QColor CaptionColor;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QString FOffCaption = QStringLiteral("Off");
    QString FOnCaption = QStringLiteral("On");
    int FSwitchWidth = 50;
};

class TframeItemSelect : public plat::Panel {
public:
    explicit TframeItemSelect(QWidget* AOwner = nullptr);

    plat::Panel* Panel1;
    QLabel* lblCaption;
    QWidget* Bevel1;
    TToggleSwitch* ToggleSwitch1;

    bool Value() const;
    void SetValue(bool v);
    QString LineCaption() const;
    // The label takes the frame's font and the text's width plus 8.
    void SetLineCaption(const QString& v);
    QString OffCaption() const { return ToggleSwitch1->OffCaption(); }
    void SetOffCaption(const QString& v) { ToggleSwitch1->SetOffCaption(v); }
    QString OnCaption() const { return ToggleSwitch1->OnCaption(); }
    void SetOnCaption(const QString& v) { ToggleSwitch1->SetOnCaption(v); }
    plat::Color RowColor() const { return FRowColor; }
    // White texts on a dark colour, black otherwise.
    void SetRowColor(plat::Color c);
    bool ToggleEnabled() const;
    void SetToggleEnabled(bool v);
    int CaptionWidth() const;
    void SetCaptionWidth(int v);
    // Label, switch, the wider state caption, borders, padding and spacer.
    int IdealWidth() const;

    std::function<void(TframeItemSelect* Sender)> OnClick;

    static constexpr int RowHeight = 38;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    plat::Color FRowColor = plat::clBtnFace;
};
