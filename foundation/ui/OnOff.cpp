/*
 * Builds a two-position switch from a horizontal or vertical slider and six clickable labels,
 * three for each side. The slider's value, 0 or 1, is the only record of the state. A label click,
 * a drag or a setter ends in that value; its change signal then updates the bold texts and calls
 * OnChange unless Loading is set. Text, font and size changes go through Arrange, which measures
 * the labels and fits the slider around them.
 */
#include "foundation/ui/OnOff.h"

#include "foundation/Utils.h"

#include <QMouseEvent>
#include <QSlider>

namespace {

// A label that moves the switch to its tag when clicked.
class SwitchLabel : public plat::Label {
public:
    // The owner is also the Qt parent, so the label is deleted with the switch and m_owner stays
    // valid for the label's life. The tag is the position a click asks for, 0 or 1.
    SwitchLabel(const QString& text, int tag, TOnOff* owner) : plat::Label(text, owner), m_owner(owner)
    {
        plat::SetTag(this, tag);
        adjustSize();
    }

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            m_owner->SetPosition(plat::Tag(this));
    }

private:
    TOnOff* m_owner;
};

// Bold text is wider, so the label is sized again after the font change. A label that wraps keeps
// its size, since its width was given to it and does not come from its text.
void setBold(QLabel* l, bool bold)
{
    QFont f = l->font();
    f.setBold(bold);
    l->setFont(f);
    if (l->wordWrap())
        return;
    l->adjustSize();
}

} // namespace

TOnOff::TOnOff(QWidget* parent) : plat::Panel(parent)
{
    FTrackBar = new QSlider(Qt::Horizontal, this);
    // The range makes the slider clamp: SetPosition(5) ends at 1 and SetPosition(-3) at 0.
    FTrackBar->setRange(0, 1);
    FTrackBar->setSingleStep(1);
    FTrackBar->setPageStep(1);
    FTrackBar->setTickPosition(QSlider::NoTicks);
    FTrackBar->setFocusPolicy(Qt::NoFocus);
    FTrackBar->resize(55, FThumbLength + ScaleForDpi(4));
    FOffPrompt = new SwitchLabel(QStringLiteral("Off"), 0, this);
    FOffSample1 = new SwitchLabel(QString(), 0, this);
    FOffSample2 = new SwitchLabel(QString(), 0, this);
    FOnPrompt = new SwitchLabel(QStringLiteral("On"), 1, this);
    FOnSample1 = new SwitchLabel(QString(), 1, this);
    FOnSample2 = new SwitchLabel(QString(), 1, this);
    // Connected after the six labels exist, because the handler reaches markBold, which uses them
    // all.
    connect(FTrackBar, &QSlider::valueChanged, this, [this] { positionChanged(); });
    resize(200, 30);
    Arrange(true);
}

int TOnOff::Position() const
{
    return FTrackBar->value();
}

// A real change runs positionChanged through the slider's signal before setValue returns, so
// OnChange has already been called when the next line runs. Setting the present value raises
// nothing, and the bold state is still refreshed.
void TOnOff::SetPosition(int p)
{
    if (FTrackBar->value() != p)
        FTrackBar->setValue(p); // raises the change handling
    markBold();
}

void TOnOff::SetChecked(bool c)
{
    SetPosition(c ? 1 : 0);
    markBold();
}

// Reached for user input and for SetPosition alike. The bold texts follow the state even while
// Loading; only the notification is held back.
void TOnOff::positionChanged()
{
    markBold();
    if (!Loading && OnChange)
        OnChange(FTrackBar);
}

// Any value other than 0 counts as on, the same test Checked uses.
void TOnOff::markBold()
{
    const bool on = Position() != 0;
    for (QLabel* l : {FOnPrompt, FOnSample1, FOnSample2})
        setBold(l, on);
    for (QLabel* l : {FOffPrompt, FOffSample1, FOffSample2})
        setBold(l, !on);
}

QString TOnOff::OffPrompt() const { return FOffPrompt->text(); }
QString TOnOff::OnPrompt() const { return FOnPrompt->text(); }

void TOnOff::SetOffPrompt(const QString& t)
{
    FOffPrompt->setText(t);
    Arrange(true);
}

void TOnOff::SetOnPrompt(const QString& t)
{
    FOnPrompt->setText(t);
    Arrange(true);
}

void TOnOff::SetOffSample1(const QString& t) { FOffSample1->setText(t); Arrange(true); }
void TOnOff::SetOffSample2(const QString& t) { FOffSample2->setText(t); Arrange(true); }
void TOnOff::SetOnSample1(const QString& t) { FOnSample1->setText(t); Arrange(true); }
void TOnOff::SetOnSample2(const QString& t) { FOnSample2->setText(t); Arrange(true); }

QString TOnOff::FontFace() const
{
    return FOffPrompt->font().family();
}

// Only the two prompts take the face; the sample labels keep their own fonts, so a sample can show
// a different one. FontFace reads it back from the Off prompt.
void TOnOff::SetFontFace(const QString& face)
{
    for (QLabel* l : {FOffPrompt, FOnPrompt}) {
        QFont f = l->font();
        f.setFamily(plat::ResolveFontFamily(face));
        l->setFont(f);
    }
    Arrange(true);
}

int TOnOff::FontSize() const
{
    // FFontPoints is 0 until SetFontSize stores a positive result; until then the Off prompt's own
    // font answers.
    return FFontPoints > 0 ? FFontPoints : FOffPrompt->font().pointSize();
}

void TOnOff::SetFontSize(int size)
{
    // At 120 pixels per inch a size of 12 gives 12 x 96 / 120 = 9.6, stored as 9; at 96 it stays
    // 12. The product is formed in 64 bits so that a large size cannot overflow it.
    FFontPoints = static_cast<int>(static_cast<int64_t>(size) * 96 / ScreenPixelsPerInch());
    for (QLabel* l : {FOffPrompt, FOnPrompt}) {
        QFont f = l->font();
        // Qt refuses a point size of 0 or less, so a result truncated to 0 is applied as 1.
        f.setPointSize(std::max(1, FFontPoints));
        l->setFont(f);
    }
    Arrange(true);
}

void TOnOff::SetOrientation(Qt::Orientation o)
{
    FOrientation = o;
    FTrackBar->setTickPosition(o == Qt::Horizontal ? QSlider::TicksAbove : QSlider::TicksBelow);
    FTrackBar->setTickPosition(QSlider::NoTicks); // tick marks are never drawn
    Arrange(true);
}

void TOnOff::SetThumbLength(int l)
{
    FThumbLength = l;
    Arrange(false);
}

void TOnOff::SetWrap(bool w)
{
    FWrap = w;
    FOffPrompt->setWordWrap(w);
    FOnPrompt->setWordWrap(w);
}

void TOnOff::resizeEvent(QResizeEvent* e)
{
    plat::Panel::resizeEvent(e);
    Arrange(true);
}

// All labels placed are measured in bold, their widest state, so flipping the switch later does
// not call for new positions. With full false only the slider's geometry is set, from the places
// the labels already have.
void TOnOff::Arrange(bool full)
{
    const int g = ScaleForDpi(2);
    const int minSlider = ScaleForDpi(40);
    FTrackBar->setOrientation(FOrientation);
    // A label is left at its size only when it wraps and FWrap is set too.
    auto adjust = [this](QLabel* l) {
        if (!l->wordWrap() || !FWrap)
            l->adjustSize();
    };
    if (FOrientation == Qt::Vertical) {
        FTrackBar->setGeometry(g, 0, FThumbLength + g, height() + g);
        if (full) {
            setBold(FOffPrompt, true);
            setBold(FOnPrompt, true);
            adjust(FOffPrompt);
            adjust(FOnPrompt);
            // With a thumb length of 20 and unscaled distances the texts start at 2 + 20 + 2 + 4 =
            // 28, clear of the slider.
            const int left = FTrackBar->x() + FThumbLength + g + ScaleForDpi(4);
            FOffPrompt->move(left, g);
            FOnPrompt->move(left, contentsRect().height() - FOnPrompt->height() - g);
            // The Off texts stack downwards from the top and the On texts upwards from the bottom.
            // An empty sample adds no offset, so it takes no room in the stack.
            FOffSample1->move(left, FOffPrompt->y() + (FOffSample1->text().isEmpty() ? 0 : FOffPrompt->height()));
            FOffSample2->move(left, FOffSample1->y() + (FOffSample2->text().isEmpty() ? 0 : FOffSample1->height()));
            FOnSample2->move(left, FOnPrompt->y() - (FOnSample2->text().isEmpty() ? 0 : FOnSample2->height()));
            FOnSample1->move(left, FOnSample2->y() - (FOnSample1->text().isEmpty() ? 0 : FOnSample1->height()));
        }
    } else {
        if (full) {
            for (QLabel* l : {FOffPrompt, FOffSample1, FOffSample2, FOnPrompt, FOnSample1, FOnSample2}) {
                setBold(l, true);
                adjust(l);
            }
            FOffPrompt->move(g, (height() - FOffPrompt->height()) / 2);
            FOnPrompt->move(width() - g - FOnPrompt->width(), FOffPrompt->y());
            int x = FOffPrompt->x() + FOffPrompt->width();
            int sampleTop = FOffPrompt->y();
            if (!FOffSample1->text().isEmpty()) {
                int block = FOffSample1->height();
                if (!FOffSample2->text().isEmpty())
                    block += g + FOffSample2->height();
                // The sample lines are centred as one block: in a height of 30, two lines of 12
                // with a gap of 2 make 26, so the first starts at 2 and the second at 16.
                sampleTop = (height() - block) / 2;
                FOffSample1->move(x, sampleTop);
                FOffSample2->move(x, sampleTop + FOffSample1->height() + g);
                const QLabel* longer = FOffSample1->text().size() > FOffSample2->text().size() ? FOffSample1 : FOffSample2;
                x = FOffSample1->x() + longer->width();
            }
            FTrackBar->move(x, FTrackBar->y());
            int sliderW;
            if (!FOnSample1->text().isEmpty()) {
                // The On samples share one left edge, set by the wider of the two, and take their
                // heights from the Off samples so that both sides line up.
                const int r = FOnPrompt->x() - std::max(FOnSample1->width(), FOnSample2->width()) - g;
                FOnSample1->move(r, FOffSample1->y());
                FOnSample2->move(r, FOffSample2->y());
                sliderW = r - FTrackBar->x();
            } else {
                sliderW = width() - FTrackBar->x() - FOnPrompt->width() - g;
            }
            // A control too narrow for its texts still gets a slider of the minimum width.
            FTrackBar->resize(std::max(sliderW, minSlider), FTrackBar->height());
        }
        const int h = FThumbLength + ScaleForDpi(4);
        // Centres the slider on the Off prompt. For a thumb of 20, h is 24 unscaled; a prompt 16
        // high at y 7 gives 7 - (24 - 16) / 2 = 3, and both centres fall on 15.
        FTrackBar->setGeometry(FTrackBar->x(), FOffPrompt->y() - (h - FOffPrompt->height()) / 2, FTrackBar->width(), h);
    }
    // Measuring left labels of both sides bold; this restores the look that belongs to the state.
    if (full)
        markBold();
}
