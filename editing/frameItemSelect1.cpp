/*
 * Draws a sliding on/off switch and builds the selection row that puts a caption in front of it.
 * The checked state lives only in the switch's QAbstractButton base; the row's Value reads and
 * sets it there. Mouse, keyboard, caption click and SetValue all end in the toggled signal, which
 * the row passes on as OnClick. Colours go from the row to its panels, the label and the switch
 * through SetRowColor.
 */
#include "editing/frameItemSelect1.h"

#include "foundation/classGraphicUtils.h"
#include "platform/gdi/Font.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kPanelBorder = 6;
constexpr int kSpacer = 8;

} // namespace

TToggleSwitch::TToggleSwitch(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TToggleSwitch::SetOffCaption(const QString& v)
{
    FOffCaption = v;
    update();
}

void TToggleSwitch::SetOnCaption(const QString& v)
{
    FOnCaption = v;
    update();
}

void TToggleSwitch::SetSwitchWidth(int v)
{
    FSwitchWidth = v;
    // The width is part of sizeHint, so the layout has to be told as well as the painting.
    updateGeometry();
    update();
}

// Measures the wider of the two captions, so the size does not change when the switch flips. A
// 45-pixel switch with captions of 18 and 20 pixels asks for 45 + 6 + 20 = 71.
QSize TToggleSwitch::sizeHint() const
{
    const QFontMetrics fm(font());
    const int captions = std::max(fm.horizontalAdvance(FOffCaption), fm.horizontalAdvance(FOnCaption));
    return {FSwitchWidth + 6 + captions, std::max(20, fm.height())};
}

bool TToggleSwitch::hitButton(const QPoint& pos) const
{
    // The caption beside the track counts as part of the button.
    return rect().contains(pos);
}

void TToggleSwitch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int h = 20;
    const QRectF track(1.5, (height() - h) / 2.0 + 0.5, FSwitchWidth - 3, h - 1);
    const bool on = isChecked();
    const QColor accent = isEnabled() ? palette().color(QPalette::Highlight) : palette().color(QPalette::Mid);
    const QColor text = isEnabled() ? (CaptionColor.isValid() ? CaptionColor : palette().color(QPalette::WindowText))
                                    : palette().color(QPalette::Disabled, QPalette::WindowText);
    p.setPen(QPen(on ? accent : text, 1.5));
    p.setBrush(on ? accent : QColor(Qt::transparent));
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // The track is 19 high, so the knob is 11 across with 4 pixels around it. For a 45-pixel
    // switch the track runs from 1.5 to 43.5, which puts the knob's left edge at 5.5 when off and
    // 28.5 when on.
    const qreal d = track.height() - 8;
    const qreal knobX = on ? track.right() - 4 - d : track.left() + 4;
    p.setPen(Qt::NoPen);
    p.setBrush(on ? palette().color(QPalette::HighlightedText) : text);
    p.drawEllipse(QRectF(knobX, track.top() + 4, d, d));
    if (hasFocus()) {
        p.setPen(QPen(text, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(track.adjusted(-1, -1, 1, 1), track.height() / 2, track.height() / 2);
    }
    p.setPen(text);
    p.drawText(QRect(FSwitchWidth + 6, 0, width() - FSwitchWidth - 6, height()), Qt::AlignVCenter | Qt::AlignLeft,
               on ? FOnCaption : FOffCaption);
}

TframeItemSelect::TframeItemSelect(QWidget* AOwner) : plat::Panel(AOwner)
{
    setObjectName(QStringLiteral("frameItemSelect"));
    resize(320, RowHeight);
    setFixedHeight(RowHeight);
    // The font is set on the frame because SetLineCaption and IdealWidth measure their texts with
    // it.
    QFont f(plat::ResolveFontFamily(QStringLiteral("Segoe UI")));
    f.setPointSize(9);
    setFont(f);
    SetColor(plat::ToQColor(plat::clBtnFace));

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    Panel1 = new plat::Panel(this);
    outer->addWidget(Panel1);
    auto* row = new QHBoxLayout(Panel1);
    row->setContentsMargins(kPanelBorder, kPanelBorder, kPanelBorder, kPanelBorder);
    row->setSpacing(0);
    lblCaption = new QLabel(QStringLiteral("Item Caption"), Panel1);
    lblCaption->setTextFormat(Qt::PlainText);
    lblCaption->setFixedWidth(119);
    lblCaption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblCaption->installEventFilter(this);
    row->addWidget(lblCaption);
    Bevel1 = new QWidget(Panel1);
    Bevel1->setFixedWidth(kSpacer);
    row->addWidget(Bevel1);
    ToggleSwitch1 = new TToggleSwitch(Panel1);
    ToggleSwitch1->SetSwitchWidth(45);
    row->addWidget(ToggleSwitch1, 1);
    // This fires for changes made in code too: SetValue with a new value raises OnClick, while
    // setting the present value again does not.
    connect(ToggleSwitch1, &QAbstractButton::toggled, this, [this] {
        if (OnClick)
            OnClick(this);
    });
    lblCaption->setBuddy(ToggleSwitch1);
}

bool TframeItemSelect::eventFilter(QObject* o, QEvent* e)
{
    // The enabled test is needed because toggle() also flips a disabled button.
    if (o == lblCaption && e->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton && ToggleSwitch1->isEnabled()) {
        ToggleSwitch1->toggle();
        return true;
    }
    return plat::Panel::eventFilter(o, e);
}

bool TframeItemSelect::Value() const
{
    return ToggleSwitch1->isChecked();
}

void TframeItemSelect::SetValue(bool v)
{
    ToggleSwitch1->setChecked(v);
}

QString TframeItemSelect::LineCaption() const
{
    return lblCaption->text();
}

void TframeItemSelect::SetLineCaption(const QString& v)
{
    lblCaption->setFont(font());
    lblCaption->setText(v);
    lblCaption->setFixedWidth(QFontMetrics(font()).horizontalAdvance(v) + 8);
}

// Panel1 fills the whole frame, so it needs the colour as well. CaptionColor is a plain field that
// triggers no repaint, hence the update() call at the end.
void TframeItemSelect::SetRowColor(plat::Color c)
{
    FRowColor = c;
    SetColor(plat::ToQColor(c));
    Panel1->SetColor(plat::ToQColor(c));
    const QColor text = TGraphicUtils::isColorDark(c) ? Qt::white : Qt::black;
    QPalette p = lblCaption->palette();
    p.setColor(QPalette::WindowText, text);
    lblCaption->setPalette(p);
    ToggleSwitch1->CaptionColor = text;
    ToggleSwitch1->update();
}

bool TframeItemSelect::ToggleEnabled() const
{
    return ToggleSwitch1->isEnabled();
}

void TframeItemSelect::SetToggleEnabled(bool v)
{
    ToggleSwitch1->setEnabled(v);
}

int TframeItemSelect::CaptionWidth() const
{
    return lblCaption->width();
}

void TframeItemSelect::SetCaptionWidth(int v)
{
    lblCaption->setFixedWidth(v);
}

int TframeItemSelect::IdealWidth() const
{
    const QFontMetrics fm(font());
    const int captions = std::max(fm.horizontalAdvance(OnCaption()), fm.horizontalAdvance(OffCaption()));
    // With a 100-pixel label, a 45-pixel switch and a widest caption of 20, this gives 100 + 45 +
    // 20 + 12 + 8 + 8 = 193. The last 8 has room for the 6-pixel gap that the switch leaves before
    // its caption.
    return lblCaption->width() + ToggleSwitch1->SwitchWidth() + captions + 2 * kPanelBorder + kSpacer + 8;
}
