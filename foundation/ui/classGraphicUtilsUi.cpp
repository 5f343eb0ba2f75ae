// The button parts of the graphic utilities (foundation/classGraphicUtils).
#include "foundation/classGraphicUtils.h"

#include "platform/rtl/Rtl.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QListWidget>
#include <QStyle>
#include <QStyleOption>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

using namespace plat;

namespace {

// Falls back to 96 without an application or a screen, and when the screen reports no positive
// value, so callers can scale by it.
int screenDpi()
{
    const QScreen* s = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
    const int dpi = s ? qRound(s->logicalDotsPerInch()) : 96;
    return dpi > 0 ? dpi : 96;
}

} // namespace

void TGraphicUtils::BadgeSpeedButton(QWidget* Button, int, const QString& badgeText, TColor BadgeColor)
{
    // The unnamed int argument is ignored: Target 0 always badges the normal picture.
    BadgeGlowButton(Button, 0, badgeText, BadgeColor);
}

// Draws the button's icon centred on a transparent image, adds the badge and stores the result for
// one icon mode: disabled for Target 1, normal for any other value. A widget that is not a button
// is left alone.
void TGraphicUtils::BadgeGlowButton(QWidget* w, int Target, const QString& BadgeText, TColor BadgeColor)
{
    const bool disabled = Target == 1;
    auto* button = qobject_cast<QAbstractButton*>(w);
    if (!button)
        return;
    // At 96 dpi the side is 24 pixels, at 144 dpi it is 36. A 16 by 16 icon therefore gets a
    // larger canvas, not a larger picture.
    const int side = MulDiv(24, screenDpi(), 96);
    QSize size = button->iconSize();
    size = size.expandedTo(QSize(side, side));
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        // The block ends the painter before DrawBadge gets the image, as an image can have only
        // one active painter.
        QPainter p(&img);
        const QPixmap pic = button->icon().pixmap(button->iconSize(), disabled ? QIcon::Disabled : QIcon::Normal);
        p.drawPixmap((size.width() - pic.width()) / 2, (size.height() - pic.height()) / 2, pic);
    }
    DrawBadge(img, BadgeText, BadgeColor, fsBold, 8, QStringLiteral("Arial Narrow"), 179);
    QIcon icon = button->icon();
    icon.addPixmap(QPixmap::fromImage(img), disabled ? QIcon::Disabled : QIcon::Normal);
    button->setIcon(icon);
}

// An empty list gives 0.
int TGraphicUtils::WidestText(const QStringList& aTexts, const QFont& aFont)
{
    const QFontMetrics fm(aFont);
    int widest = 0;
    for (const QString& t : aTexts)
        widest = std::max(widest, fm.horizontalAdvance(t));
    return widest;
}

int TGraphicUtils::getListBoxMaxTextWidth(const QListWidget& aList)
{
    QStringList items;
    for (int i = 0; i < aList.count(); ++i)
        items << aList.item(i)->text();
    return getListBoxMaxTextWidth(aList, items, aList.font());
}

int TGraphicUtils::getListBoxMaxTextWidth(const QAbstractItemView& aList, const QStringList& aItems,
                                          const QFont& aFont)
{
    // Never less than the list's present width: with a list 200 wide, texts of 150 give 200 and
    // texts of 260 give 260.
    return std::max(aList.width(), WidestText(aItems, aFont));
}

void TGraphicUtils::PaintThemedRect(QPainter& painter, const QWidget& widget, const QRect& aRect, int element,
                                    int inflateSize, bool sunken)
{
    QStyleOptionButton o;
    o.initFrom(&widget);
    // The rectangle grows on every side: 100 by 20 with an inflateSize of 2 becomes 104 by 24. A
    // negative value shrinks it.
    o.rect = aRect.adjusted(-inflateSize, -inflateSize, inflateSize, inflateSize);
    if (sunken)
        o.state |= QStyle::State_Sunken;
    o.features = QStyleOptionButton::None;
    widget.style()->drawPrimitive(QStyle::PrimitiveElement(element), &o, &painter, &widget);
}

void TGraphicUtils::ClearBadges(const std::vector<QWidget*>& buttons)
{
    // Removes the whole icon, picture included, so a caller wanting the plain picture has to set
    // it again. Null entries and other widgets are skipped.
    for (QWidget* w : buttons)
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            b->setIcon(QIcon());
}
