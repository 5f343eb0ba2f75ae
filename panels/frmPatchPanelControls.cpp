// TfrmPatchPanel: the field-font row (size, auto size, bold, italic,
// underline, alignment, layout), the rulers, the left margin offset, the
// help icons, the canvases' context menu, the collapsible settings area, the
// window's pictures and the data-entry map's decorations.
#include "panels/frmPatchPanel1.h"

#include "designer/ui/DesignBoxWidget.h"
#include "designitems/DesignBoxHelper.h"
#include "designitems/design_FontUtils.h"
#include "document/DataStreams.h"
#include "document/TextField.h"
#include "editing/DataEntryMap.h"
#include "foundation/classGraphicUtils.h"
#include "foundation/regutils.h"
#include "foundation/ui/Confirm.h"
#include "panels/PanelViewController.h"
#include "panels/model/Designer_Labels.h"
#include "panels/model/Designer_Panel.h"
#include "panels/model/classQzThermalRollPapers.h"
#include "panels/symbols/classDiagrams.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>

#include <cmath>
#include "document/JobSet.h"
#include "editing/EditingShell.h"
#include "panels/PanelCombos.h"
#include "panels/PanelFavouritesFill.h"
#include "panels/dlgStringValue1.h"
#include "panels/frmPanelCompositeManager1.h"
#include "panels/frmShader.h"
#include "panels/model/PanelCommands.h"
#include "platform/rtl/Format.h"
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

using enum TAlignment;
using panelcombos::newNamed;

namespace {

// ---------------------------------------------------------------------------
// Pictures: simple shapes on a 24-pixel grid, drawn at twice the size.

const QColor kInk(52, 64, 84);
const QColor kBlue(52, 116, 196);
const QColor kGold(226, 170, 40);
const QColor kRed(200, 56, 48);

// Widths are in grid units, not pixels: the painter is scaled by two, so the default 2.2 comes out
// as a 4.4-pixel stroke. Round caps and joins keep the ends of short strokes from looking cut off.
QPen inkPen(const QColor& c = kInk, qreal w = 2.2)
{
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Draws an open arrowhead centred on (x, y). It reaches `size` to each side across its direction
// and half of that along it: direction 0 at (9, 12) with size 6 runs (12, 6), (6, 12), (12, 18).
// The caller sets the pen.
void chevron(QPainter& p, qreal x, qreal y, qreal size, int direction)
{
    // direction: 0 left, 1 up, 2 right, 3 down
    QPolygonF v;
    switch (direction) {
    case 0: v << QPointF(x + size / 2, y - size) << QPointF(x - size / 2, y) << QPointF(x + size / 2, y + size); break;
    case 1: v << QPointF(x - size, y + size / 2) << QPointF(x, y - size / 2) << QPointF(x + size, y + size / 2); break;
    case 2: v << QPointF(x - size / 2, y - size) << QPointF(x + size / 2, y) << QPointF(x - size / 2, y + size); break;
    default: v << QPointF(x - size, y - size / 2) << QPointF(x, y + size / 2) << QPointF(x + size, y - size / 2); break;
    }
    p.drawPolyline(v);
}

// Ten corners, 36 degrees apart, alternate between the full radius and 0.45 of it. The first lies
// at -90 degrees, which is straight up because y grows downwards. The gold brush and thin pen stay
// set on the painter, so whoever draws on afterwards has to choose a pen again.
void star(QPainter& p, QPointF c, qreal r)
{
    QPolygonF s;
    for (int i = 0; i < 10; ++i) {
        const qreal a = -M_PI / 2 + i * M_PI / 5;
        const qreal rr = i % 2 ? r * 0.45 : r;
        s << QPointF(c.x() + rr * std::cos(a), c.y() + rr * std::sin(a));
    }
    p.setBrush(kGold);
    p.setPen(inkPen(kInk, 1.2));
    p.drawPolygon(s);
}

// Paints one named picture in 24 by 24 coordinates. A name that matches no branch leaves the
// canvas untouched, and PatchPanelImage relies on that to tell unknown names. A new picture needs
// a branch here and at least one visible pixel.
void drawPicture(QPainter& p, const QString& name)
{
    p.setPen(inkPen());
    p.setBrush(Qt::NoBrush);
    if (name == QLatin1String("double-angle-left") || name == QLatin1String("double-angle-right")) {
        const int d = name.endsWith(QLatin1String("left")) ? 0 : 2;
        chevron(p, 9, 12, 6, d);
        chevron(p, 15, 12, 6, d);
    } else if (name == QLatin1String("angle-up-bold") || name == QLatin1String("angle-down-bold")) {
        p.setPen(inkPen(kInk, 3.2));
        chevron(p, 12, 12, 6, name.startsWith(QLatin1String("angle-up")) ? 1 : 3);
    } else if (name == QLatin1String("save")) {
        p.drawRoundedRect(QRectF(4, 4, 16, 16), 2, 2);
        p.setBrush(kInk);
        p.drawRect(QRectF(8, 4, 8, 5));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(7, 13, 10, 7));
    } else if (name == QLatin1String("printer")) {
        p.drawRect(QRectF(7, 3, 10, 6));
        p.drawRoundedRect(QRectF(3, 9, 18, 8), 2, 2);
        // The white sheet is painted over the body, hiding the body's lower edge between x 7 and
        // 17, so the paper seems to come out in front.
        p.setBrush(Qt::white);
        p.drawRect(QRectF(7, 14, 10, 7));
    } else if (name == QLatin1String("star-add") || name == QLatin1String("star-cancel")
               || name == QLatin1String("star-list")) {
        if (name == QLatin1String("star-list")) {
            // Three lines at y 7, 12 and 17 stand for the list's rows, right of the smaller star.
            for (int i = 0; i < 3; ++i)
                p.drawLine(QPointF(13, 7 + i * 5), QPointF(21, 7 + i * 5));
            star(p, QPointF(7, 12), 6);
        } else {
            star(p, QPointF(10, 11), 8);
            p.setPen(inkPen(name == QLatin1String("star-add") ? kBlue : kRed, 2.4));
            if (name == QLatin1String("star-add")) {
                p.drawLine(QPointF(18, 15), QPointF(18, 22));
                p.drawLine(QPointF(14.5, 18.5), QPointF(21.5, 18.5));
            } else {
                p.drawLine(QPointF(15, 15), QPointF(21, 21));
                p.drawLine(QPointF(21, 15), QPointF(15, 21));
            }
        }
    } else if (name == QLatin1String("network_ethernet")) {
        // An RJ45 socket.
        p.drawRect(QRectF(4, 5, 16, 13));
        p.drawRect(QRectF(8, 18, 8, 3));
        p.setPen(inkPen(kGold, 1.4));
        for (int i = 0; i < 5; ++i)
            p.drawLine(QPointF(7 + i * 2.5, 7), QPointF(7 + i * 2.5, 10));
    } else if (name == QLatin1String("margins-wide")) {
        p.drawRect(QRectF(3, 4, 18, 16));
        p.setPen(inkPen(kBlue, 1.4));
        p.drawLine(QPointF(7, 4), QPointF(7, 20));
        p.drawLine(QPointF(17, 4), QPointF(17, 20));
    } else if (name == QLatin1String("gear")) {
        const QPointF c(12, 12);
        for (int i = 0; i < 8; ++i) {
            const qreal a = i * M_PI / 4;
            p.drawLine(QPointF(c.x() + 6 * std::cos(a), c.y() + 6 * std::sin(a)),
                       QPointF(c.x() + 9.5 * std::cos(a), c.y() + 9.5 * std::sin(a)));
        }
        p.drawEllipse(c, 6, 6);
        p.drawEllipse(c, 2.2, 2.2);
    } else if (name == QLatin1String("movie-filled-help")) {
        p.setBrush(kInk);
        p.drawRoundedRect(QRectF(3, 5, 18, 14), 2, 2);
        p.setPen(QPen(Qt::white, 2));
        p.setFont(QFont(QStringLiteral("Sans"), 9, QFont::Bold));
        p.drawText(QRectF(3, 5, 18, 14), Qt::AlignCenter, QStringLiteral("?"));
    } else if (name == QLatin1String("LinkWareLive")) {
        p.setPen(inkPen(kBlue, 2.2));
        // Arc angles are sixteenths of a degree. This ring starts at 45 degrees and sweeps 270,
        // leaving its gap on the right; the next one starts at 225 and leaves its gap on the left.
        // The line drawn after them joins the two through the gaps.
        p.drawArc(QRectF(3, 7, 10, 10), 45 * 16, 270 * 16);
        p.drawArc(QRectF(11, 7, 10, 10), 225 * 16, 270 * 16);
        p.drawLine(QPointF(9, 12), QPointF(15, 12));
    } else if (name == QLatin1String("close-window")) {
        p.drawRoundedRect(QRectF(3, 3, 18, 18), 2, 2);
        p.setPen(inkPen(kRed, 2.4));
        p.drawLine(QPointF(8, 8), QPointF(16, 16));
        p.drawLine(QPointF(16, 8), QPointF(8, 16));
    } else if (name == QLatin1String("help")) {
        p.setPen(inkPen(kBlue, 1.6));
        p.setBrush(QColor(232, 240, 252));
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.setPen(QPen(kBlue, 2));
        p.setFont(QFont(QStringLiteral("Sans"), 10, QFont::Bold));
        p.drawText(QRectF(3, 3, 18, 18), Qt::AlignCenter, QStringLiteral("?"));
    } else if (name.startsWith(QLatin1String("offset-"))) {
        // Where a build starts: one port on, the next group, the next row, a new panel.
        const int kind = name.mid(7).toInt();
        // The number after the seven characters of "offset-" is a TPanelOffsetType value. The
        // offset list's item index and drawOffsetCell build their names from the same numbering,
        // so changing the enum's order changes which picture each entry gets.
        p.setPen(inkPen(kInk, 1.4));
        if (kind == int(nextRow)) {
            p.drawRect(QRectF(4, 4, 16, 6));
            p.drawRect(QRectF(4, 14, 16, 6));
            p.setBrush(kBlue);
            p.drawRect(QRectF(4, 14, 5, 6));
        } else if (kind == int(nextPanel)) {
            p.drawRect(QRectF(2, 6, 9, 12));
            p.setBrush(kBlue);
            p.drawRect(QRectF(13, 6, 9, 12));
        } else {
            const int cells = 4;
            for (int i = 0; i < cells; ++i) {
                // Of the four cells, nextPort marks the third alone, while the remaining kinds
                // mark the third and fourth. For nextGroup those two also move 1.5 units right, to
                // x 13.5 and 18.5, which shows the gap between groups.
                const bool first = kind == int(nextPort) ? i == 2 : i >= 2;
                p.setBrush(first ? kBlue : Qt::NoBrush);
                p.drawRect(QRectF(2 + i * 5 + (kind == int(nextGroup) && i >= 2 ? 1.5 : 0), 8, 4, 8));
            }
        }
    }
}

// Font-size box: only the main keyboard's digits reach it as typed
// characters; editing and navigation keys pass.
class TDigitsOnly : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning true swallows the key. Enter, Backspace, arrows and Ctrl combinations carry no
    // printable text and pass on, so pasting still works and FontSizeChosen has to cope with text
    // that is no number. A keypad digit is printable but has the keypad modifier, so it is stopped
    // like a letter.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            const QString t = k->text();
            const bool digit = k->key() >= Qt::Key_0 && k->key() <= Qt::Key_9 && !(k->modifiers() & Qt::KeypadModifier);
            if (!t.isEmpty() && t.at(0).isPrint() && !digit)
                return true;
        }
        return QObject::eventFilter(o, e);
    }
};

// Puts `icon` right of `anchor` in whatever layout holds the anchor.
void placeBeside(QWidget* anchor, QWidget* icon)
{
    // Without a parent that has a layout there is no place to look for, and the icon stays with
    // the parent it was created with.
    QWidget* parent = anchor->parentWidget();
    if (!parent || !parent->layout())
        return;
    icon->setParent(parent);
    // Searches depth first through nested layouts and stops at the first one that holds the
    // anchor. It is a std::function because the lambda has to call itself. Layouts belonging to
    // child widgets are not entered, as only layout items are followed.
    std::function<bool(QLayout*)> put = [&](QLayout* l) {
        if (auto* box = qobject_cast<QBoxLayout*>(l)) {
            // indexOf finds direct items alone and gives -1 otherwise, so an anchor deeper down is
            // left to the recursion below.
            const int i = box->indexOf(anchor);
            if (i >= 0) {
                box->insertWidget(i + 1, icon);
                return true;
            }
        }
        if (auto* grid = qobject_cast<QGridLayout*>(l); grid && grid->indexOf(anchor) >= 0) {
            // A grid cell holds one widget: the anchor and the icon share a row.
            auto* cell = new QWidget(parent);
            auto* row = new QHBoxLayout(cell);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(2);
            // The swap must come before the anchor joins the new row, while the grid can still
            // find it. replaceWidget hands back the old layout item, which the caller owns;
            // deleting that item leaves the anchor widget alive.
            delete grid->replaceWidget(anchor, cell);
            // The anchor takes all spare width and the icon keeps its own, so the pair fills the
            // cell as the anchor did alone.
            row->addWidget(anchor, 1);
            row->addWidget(icon);
            return true;
        }
        for (int i = 0; i < l->count(); ++i)
            if (QLayout* child = l->itemAt(i)->layout(); child && put(child))
                return true;
        return false;
    };
    put(parent->layout());
}

} // namespace

// Draws each picture once and keeps it in a cache shared by the whole program. A name without a
// picture gives a null icon. It works with QPixmap and an unguarded static table, so it belongs to
// the GUI thread.
QIcon PatchPanelImage(const QString& name)
{
    static QHash<QString, QIcon> cache;
    if (auto it = cache.constFind(name); it != cache.constEnd())
        return *it;
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels. Without this fill the test for visible pixels below
    // would be meaningless.
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is read and turned into a pixmap. The
        // scale of two maps the 24-unit grid onto the 48 pixels.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(2, 2);
        drawPicture(p, name);
    }
    QIcon icon;
    // Nothing drawn: no such picture.
    const QImage empty(48, 48, QImage::Format_ARGB32_Premultiplied);
    // One pixel with any opacity is enough, and both loops stop as soon as it is found. Only a
    // picture that drew nothing costs the full scan of 2304 pixels.
    bool any = false;
    for (int y = 0; y < image.height() && !any; ++y)
        for (int x = 0; x < image.width() && !any; ++x)
            any = qAlpha(image.pixel(x, y)) != 0;
    if (any)
        icon = QIcon(QPixmap::fromImage(image));
    // Null icons are stored as well, so an unknown name is drawn and scanned once and not at every
    // call.
    cache.insert(name, icon);
    return icon;
}

// ---------------------------------------------------------------------------
// Building

QHBoxLayout* TfrmPatchPanel::buildFontRow(QWidget* page)
{
    // The font, size, alignment and layout lists must exist already; they are only placed and
    // wired here. The auto size action, its button, the style buttons and the reset button are
    // created on the way.
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Font:"), page));
    cmbFont->setMaximumWidth(170);
    row->addWidget(cmbFont);
    // A typed size takes effect but is not added to the list of sizes.
    cmbFontSize->setInsertPolicy(QComboBox::NoInsert);
    cmbFontSize->setMaximumWidth(60);
    // lineEdit() is null unless the list is editable, so it must have been made editable before
    // this row is built. The filter belongs to the list and is deleted with it.
    cmbFontSize->lineEdit()->installEventFilter(new TDigitsOnly(cmbFontSize));
    row->addWidget(cmbFontSize);
    actAutoSizeFont = newNamed<QAction>("actAutoSizeFont", QStringLiteral("Autosize"), this);
    actAutoSizeFont->setCheckable(true);
    actAutoSizeFont->setIconText(QStringLiteral("As"));
    addAction(actAutoSizeFont);
    btnAutoSize = newNamed<QToolButton>("btnAutoSize", page);
    // The button mirrors the action's check state, so the rest of the code sets the action and
    // leaves the button alone.
    btnAutoSize->setDefaultAction(actAutoSizeFont);
    row->addWidget(btnAutoSize);
    // Makes a checkable button whose letter shows its own style. It listens to toggled, which
    // fires for setChecked in code too and not just for clicks; ToggleFontStyle therefore has to
    // test IsUpdating() itself.
    auto styleButton = [&](const QString& text, const char* name, plat::FontStyle style) {
        auto* b = new QToolButton(page);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setCheckable(true);
        QFont f = b->font();
        f.setBold(style == plat::fsBold);
        f.setItalic(style == plat::fsItalic);
        f.setUnderline(style == plat::fsUnderline);
        b->setFont(f);
        connect(b, &QToolButton::toggled, this, [this, style](bool on) { ToggleFontStyle(style, on); });
        row->addWidget(b);
        return b;
    };
    btnBold = styleButton(QStringLiteral("B"), "btnBold", plat::fsBold);
    btnItalic = styleButton(QStringLiteral("I"), "btnItalic", plat::fsItalic);
    btnUnderline = styleButton(QStringLiteral("U"), "btnUnderline", plat::fsUnderline);
    row->addWidget(cmbAlign);
    row->addWidget(cmbLayout);
    auto* rs = newNamed<QToolButton>("btnResetFont", page);
    // A tool button shows its default action's icon text, so this short form keeps the button
    // narrow while the action keeps its full text for the menu.
    actResetToDefaultFont->setIconText(QStringLiteral("Rs"));
    rs->setDefaultAction(actResetToDefaultFont);
    row->addWidget(rs);
    row->addStretch(1);

    connect(actAutoSizeFont, &QAction::toggled, this, [this](bool on) { SetAutoSizeFont(on); });
    WireFontSizeList();
    // activated comes from the user's choice and not from setCurrentIndex, so filling or
    // presetting the list does not apply a font.
    connect(cmbFont, &QComboBox::activated, this, [this] {
        if (IsUpdating() || !CurrentField())
            return;
        // Reading the field first means that size and styles are its present ones and the name is
        // the one thing that changes.
        syncFontInfo();
        plat::Font f = FieldFont().Font();
        f.Name = cmbFont->currentText();
        ApplyLabelFont(&f);
    });
    // The item index itself is the code that is passed on, so the order of the entries in both
    // lists is tied to ApplyTextAlignment and ApplyTextLayout.
    connect(cmbAlign, &QComboBox::activated, this, [this](int i) { ApplyTextAlignment(i); });
    connect(cmbLayout, &QComboBox::activated, this, [this](int i) { ApplyTextLayout(i); });
    return row;
}

void TfrmPatchPanel::buildFineTune(QWidget* page, QBoxLayout* row)
{
    lblLeftOffsetTitle = newNamed<QLabel>("lblLeftOffsetTitle", page);
    // The title is long ("Margin adjustment for 9.00mm strip"): it gives way first.
    lblLeftOffsetTitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lblLeftOffsetTitle->setMinimumWidth(80);
    trkLeftOffset = newNamed<QSlider>("trkLeftOffset", Qt::Horizontal, page);
    trkLeftOffset->setMinimumWidth(90);
    // The slider counts thousandths of a millimetre, so this starting range is 3 mm to either
    // side. InitLeftOffsetControl gets the slider later, together with the margin and the strip
    // height.
    trkLeftOffset->setRange(-3000, 3000);
    lblLeftOffset = newNamed<QLabel>("lblLeftOffset", page);
    lblLeftOffset->setMinimumWidth(50);
    btnResetLeftOffset = newNamed<QPushButton>("btnResetLeftOffset", QStringLiteral("Reset"), page);
    // The strip adjustment of the layout, shown beside the margin's.
    lblStripAdjustTitle = newNamed<QLabel>("lblStripAdjustTitle", page);
    lblStripAdjustTitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lblStripAdjustTitle->setMinimumWidth(60);
    lblStripAdjust = newNamed<QLabel>("lblStripAdjust", page);
    row->addWidget(lblLeftOffsetTitle, 1);
    for (QWidget* w : std::initializer_list<QWidget*>{trkLeftOffset, lblLeftOffset, btnResetLeftOffset})
        row->addWidget(w);
    row->addWidget(lblStripAdjustTitle, 1);
    row->addWidget(lblStripAdjust);
    // The timer is stopped and started around each step, so during a drag its countdown begins
    // anew with the latest movement, while the offset itself is set at once.
    OnUserChange(trkLeftOffset, &QSlider::valueChanged, [this](int v) {
        timerCustomChanges.stop();
        SetLeftOffset(v);
        timerCustomChanges.start();
    });
    OnUserChange(btnResetLeftOffset, &QPushButton::clicked, [this] { ResetLeftOffset(); });
}

void TfrmPatchPanel::buildViewToggles(QWidget* page, QBoxLayout* row)
{
    // One above the other: the row keeps to the width of the window.
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* rulers = newNamed<QLabel>("lblRulers", QStringLiteral("Rulers"), page);
    row->addWidget(rulers);
    row->addLayout(column);
    // `box` is 0 for the panel preview and 1 for the print preview, the same numbers SetRulers
    // uses. The action carries the state and the text; the button in the column merely shows it.
    auto make = [&](const QString& text, const char* name, int box) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setCheckable(true);
        addAction(a);
        // ApplyRulers sets these checks from the canvases' state. The test keeps that from coming
        // back as a user change and being written to the registry.
        connect(a, &QAction::toggled, this, [this, box](bool on) {
            if (!IsUpdating())
                SetRulers(box, on);
        });
        auto* b = new QToolButton(page);
        b->setDefaultAction(a);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        column->addWidget(b);
        return a;
    };
    actRulersPanel = make(QStringLiteral("…on Panel Preview"), "actRulersPanel", 0);
    actRulersLabel = make(QStringLiteral("…on Print Preview"), "actRulersLabel", 1);
}

void TfrmPatchPanel::buildHelpIcons()
{
    // The text serves as tooltip and as the message shown on a click. The click handler copies it,
    // since it runs long after this function has returned.
    auto make = [this](QWidget* anchor, const char* name, const QString& text) {
        auto* b = new QToolButton(anchor->parentWidget());
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(PatchPanelImage(QStringLiteral("help")));
        b->setAutoRaise(true);
        b->setToolTip(text);
        // A click on the icon leaves the focus in the edit or list the user was working in.
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, [text] { ShowInfo(text, PatchPanelCaption); });
        placeBeside(anchor, b);
        return b;
    };
    btnHelpPortSpacing = make(txtPortSpacing, "btnHelpPortSpacing",
                              QStringLiteral("Set Ports per Group to more than 1 to enable Spacing Between Ports"));
    btnHelpGroupSpacing = make(txtPortGroupSpacing, "btnHelpGroupSpacing",
                               QStringLiteral("Set Groups per Row to more than 1 to enable Spacing Between Groups"));
    btnHelpDataOrder = make(cmbDataOrder, "btnHelpDataOrder",
                            QStringLiteral("Set Rows per Panel to more than 1 to enable Numbering Direction"));
    // The icon shares the list's column: the list gives up the room (1024 pixels wide).
    cmbDataOrder->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // With this size policy the width follows from 18 characters and not from the longest entry,
    // so long entries no longer push the column wider.
    cmbDataOrder->setMinimumContentsLength(18);
    for (QToolButton* b : {btnHelpPortSpacing, btnHelpGroupSpacing, btnHelpDataOrder})
        b->setIconSize(QSize(16, 16));
}

void TfrmPatchPanel::buildCanvasMenu()
{
    // The menu holds the same action objects as the buttons, so checks, enabled state and pictures
    // agree without further code.
    mnuCanvas = newNamed<QMenu>("mnuCanvas", this);
    for (QAction* a : {actPanelPreview, actLabelPreview})
        mnuCanvas->addAction(a);
    mnuCanvas->addSeparator();
    mnuCanvas->addAction(actOpenFavourites);
    mnuCanvas->addAction(actAddtoFavourites);
    mnuCanvas->addSeparator();
    mnuCanvas->addAction(actResetToDefaultFont);
    for (TDesignBoxWidget* box : {fDesignBox, fLabelBox}) {
        // This policy makes the canvas emit customContextMenuRequested. For a scroll area the
        // point is relative to the viewport, so it is mapped through the viewport and not through
        // the frame around it. popup returns at once and does not block.
        box->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(box, &QWidget::customContextMenuRequested, this,
                [this, box](const QPoint& at) { mnuCanvas->popup(box->viewport()->mapToGlobal(at)); });
    }
}

void TfrmPatchPanel::applyGlyphs()
{
    // The picture goes on the action, so each button and menu entry using that action gets it.
    auto icon = [](QAction* a, const char* name) { a->setIcon(PatchPanelImage(QString::fromLatin1(name))); };
    icon(actFileSaveAs, "save");
    icon(actPrintLabels, "printer");
    icon(actAddtoFavourites, "star-add");
    icon(actPanelPreview, "network_ethernet");
    icon(actLabelPreview, "margins-wide");
    icon(actHelpVideo, "movie-filled-help");
    // The header and footer buttons show picture and caption; the narrow
    // toolbar buttons (video, settings, expand, close) only their picture.
    for (QToolButton* b : findChildren<QToolButton*>()) {
        // Buttons without a default action give null here, match none of the actions and keep
        // their style.
        QAction* a = b->defaultAction();
        // Remembers the button found for this action. showDataEntryGlyph passes it on, which is
        // why that call has to come after this loop.
        if (a == actDataEntry)
            btnDataEntry = b;
        if (a == actFileSaveAs || a == actPrintLabels || a == actAddtoFavourites || a == actDataEntry
            || a == actPanelPreview || a == actLabelPreview)
            b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        else if (a == actHelpVideo)
            b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    pageButtons[0]->setIcon(PatchPanelImage(QStringLiteral("star-list")));
    pageButtons[0]->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    pageButtons[4]->setIcon(PatchPanelImage(QStringLiteral("gear")));
    pageButtons[4]->setToolButtonStyle(Qt::ToolButtonIconOnly);
    btnLinkware->setIcon(PatchPanelImage(QStringLiteral("LinkWareLive")));
    btnLinkware->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The close button is looked up by object name and skipped when the window has none. Renaming
    // the widget would silently lose its picture and tooltip.
    if (auto* close = findChild<QToolButton*>(QStringLiteral("btnClose"))) {
        close->setIcon(PatchPanelImage(QStringLiteral("close-window")));
        close->setToolButtonStyle(Qt::ToolButtonIconOnly);
        close->setToolTip(QStringLiteral("Close"));
    }
    // Created after the loop over the tool buttons, so it sets its own style here. The starting
    // picture points up, matching a settings area that is open at first.
    btnExpand = newNamed<QToolButton>("btnExpand", pageButtons[4]->parentWidget());
    btnExpand->setToolTip(QStringLiteral("Expand/collapse the design settings"));
    btnExpand->setIcon(PatchPanelImage(QStringLiteral("angle-up-bold")));
    btnExpand->setToolButtonStyle(Qt::ToolButtonIconOnly);
    connect(btnExpand, &QToolButton::clicked, this, [this] { ToggleSettingsArea(); });
    placeBeside(pageButtons[4], btnExpand);
    showDataEntryGlyph();
    // The item's index becomes the number in the picture's name, so the entries must stand in the
    // order of TPanelOffsetType.
    for (int i = 0; i < cmbOffsetInplace->count(); ++i)
        cmbOffsetInplace->setItemIcon(i, PatchPanelImage(QStringLiteral("offset-%1").arg(i)));
}

void TfrmPatchPanel::showFavouriteGlyph(bool found)
{
    // The red cross shows when `found` is true and the blue plus when it is false. The action's
    // text and behaviour stay as they are.
    actAddtoFavourites->setIcon(PatchPanelImage(found ? QStringLiteral("star-cancel") : QStringLiteral("star-add")));
}

void TfrmPatchPanel::showDataEntryGlyph()
{
    // The check state is read at this moment, so this has to run again after the action is
    // switched for the picture to follow.
    SetSpeedButtonGlyph(actDataEntry, actDataEntry->isChecked(), QStringLiteral("double-angle-left"),
                        QStringLiteral("double-angle-right"), btnDataEntry, PatchPanelImage);
}

// ---------------------------------------------------------------------------
// Field font

void TfrmPatchPanel::syncFontInfo()
{
    // The controls change the current field's font as it is now.
    if (TQzTextField* f = CurrentField())
        fFieldFontInfo->fromField(*f);
}

// Brings the name list, the auto size action and the style buttons in line with the field's font.
// It returns early while the font row has not been built, so it may be called during construction.
void TfrmPatchPanel::updateFontStyleControls()
{
    if (!btnBold)
        return;
    const TFieldFontInfo& fi = FieldFont();
    // A face the screen does not list by that name (a metric twin) is still shown.
    if (!fi.Font().Name.isEmpty() && cmbFont->findText(fi.Font().Name) < 0) {
        // The missing name goes to the top and is selected there. Setting the index does not emit
        // activated, so showing the face does not apply it.
        cmbFont->insertItem(0, fi.Font().Name);
        cmbFont->setCurrentIndex(0);
    }
    // A check that really changes fires toggled, and the handlers behind these four controls
    // ignore it just while IsUpdating() is true. Outside an update the change would be applied to
    // the field as if the user had made it.
    actAutoSizeFont->setChecked(fi.AutoSize());
    btnBold->setChecked(fi.Font().Bold());
    btnItalic->setChecked(fi.Font().Italic());
    btnUnderline->setChecked(fi.Font().Underline());
}

// A chosen size ends automatic sizing: the flag is cleared, the size goes into the font, and the
// result is applied and shown. With no current field nothing happens.
void TfrmPatchPanel::FontSizeChosen()
{
    if (!CurrentField())
        return;
    syncFontInfo();
    bool ok = false;
    // Blanks around the number are allowed: " 12 " gives 12. Empty text, words, zero and negative
    // numbers fall back to the field's fitted size, so a useless entry freezes the size at what
    // fits.
    int size = cmbFontSize->currentText().trimmed().toInt(&ok);
    if (!ok || size <= 0)
        size = FieldFont().FitSize();
    fFieldFontInfo->SetAutoSize(false);
    plat::Font f = FieldFont().Font();
    f.SetSize(size);
    fFieldFontInfo->SetFont(&f);
    // Unticking the action inside an update keeps its handler from calling SetAutoSizeFont, which
    // would apply the font a second time.
    BeginUpdate();
    actAutoSizeFont->setChecked(false);
    EndUpdate();
    ApplyLabelFont(&f);
    UpdateFontControls();
}

// The font goes out unchanged; what differs is the auto size flag, set in the field's font info
// before ApplyLabelFont runs. The early return covers checks set by code during an update.
void TfrmPatchPanel::SetAutoSizeFont(bool on)
{
    if (IsUpdating() || !CurrentField())
        return;
    syncFontInfo();
    fFieldFontInfo->SetAutoSize(on);
    plat::Font f = FieldFont().Font();
    ApplyLabelFont(&f);
    BeginUpdate();
    // The fitted size is read after the font was applied, and written inside an update so that the
    // text does not count as a new entry.
    cmbFontSize->setCurrentText(QString::number(FieldFont().FitSize()));
    EndUpdate();
}

void TfrmPatchPanel::ToggleFontStyle(plat::FontStyle style, bool on)
{
    if (IsUpdating() || !CurrentField())
        return;
    syncFontInfo();
    plat::Font f = FieldFont().Font();
    // Styles form a set, so one is added or removed without touching the others: a bold font with
    // italic switched on becomes bold italic, and switching bold off then leaves italic.
    f.Style = on ? (f.Style | style) : (f.Style & ~plat::FontStyles(style));
    ApplyLabelFont(&f);
    UpdateFontControls();
}

void TfrmPatchPanel::ApplyTextAlignment(int index)
{
    if (IsUpdating() || index < 0 || index > 2 || !CurrentField())
        return;
    // The list runs Left, Right, Centre, and these codes and the choice below must keep that
    // order. The field stores the word while the font info stores the enum value, so both are set
    // from the same index.
    static const QString codes[] = {QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Centre")};
    const TAlignment a = index == 0 ? taLeftJustify : index == 1 ? taRightJustify : taCenter;
    CurrentField()->SetAlignment(codes[index]);
    fFieldFontInfo->SetAlignment(a);
    afterTextChange([this, a] { TDesignBoxHelper::updateTextAlignment(*fDesignBox, a); });
}

void TfrmPatchPanel::ApplyTextLayout(int index)
{
    if (IsUpdating() || index < 0 || index > 2 || !CurrentField())
        return;
    // Entries 0, 1 and 2 mean top, centre and bottom. The range test above leaves 1 as the one
    // value that reaches the last case.
    const TTextLayout l = index == 0 ? tlTop : index == 2 ? tlBottom : tlCenter;
    CurrentField()->SetLayout(l);
    fFieldFontInfo->SetLayout(l);
    afterTextChange([this, l] { TDesignBoxHelper::updateTextLayout(*fDesignBox, l); });
}

// Common ending for alignment and layout changes. The callers have already changed the field and
// the font info; here the selected items follow, then the fonts and controls, and last the
// template if updates are immediate.
void TfrmPatchPanel::afterTextChange(const std::function<void()>& toSelectedItems)
{
    {
        // The selected items of the panel preview take it too, in one repaint.
        TDesignBoxUpdateGuard g(*fDesignBox);
        // The inner block releases the guard before the fonts and controls are refreshed, so the
        // canvas is not held back during those steps.
        toSelectedItems();
    }
    UpdateDesignerFonts();
    UpdateFontControls();
    if (fImmediateUpdate)
        UpdateTemplate();
}

// ---------------------------------------------------------------------------
// Rulers

void TfrmPatchPanel::SetRulers(int box, bool on)
{
    // Anything other than 0 means the label canvas.
    TDesignBoxWidget* b = box == 0 ? fDesignBox : fLabelBox;
    // This is a reference to the canvas's own options, so the setters below act on it directly and
    // Redraw shows the result.
    TDesignBoxRulerOptions& r = b->RulerOptions();
    r.SetVisible(on);
    r.SetShowUnits(on);
    r.SetMeasurementSystem(MeasurementUnitToSystem(fMeasurementUnit));
    b->Redraw(true);
    // Each canvas has its own registry value, so the two rulers are remembered independently.
    WriteRegBool(QStringLiteral("Designer"), box == 0 ? QStringLiteral("patchPanelRuler") : QStringLiteral("LabelPreviewRuler"), on);
}

// Works the other way round from SetRulers: the canvases' visibility decides the checks. It also
// hands them the current measurement unit, so it suits a change of unit. The update keeps the
// checks from being saved as user choices, and without the actions it does nothing.
void TfrmPatchPanel::ApplyRulers()
{
    if (!actRulersPanel)
        return;
    BeginUpdate();
    for (int box = 0; box < 2; ++box) {
        TDesignBoxWidget* b = box == 0 ? fDesignBox : fLabelBox;
        TDesignBoxRulerOptions& r = b->RulerOptions();
        r.SetShowUnits(r.Visible());
        r.SetMeasurementSystem(MeasurementUnitToSystem(fMeasurementUnit));
        (box == 0 ? actRulersPanel : actRulersLabel)->setChecked(r.Visible());
        b->Redraw(true);
    }
    EndUpdate();
}

// ---------------------------------------------------------------------------
// Left margin offset

void TfrmPatchPanel::SetLeftOffset(int32_t mu)
{
    // The offset goes to the controller first. Below, the layout takes its value from the labeller
    // and not from `mu`, so what is remembered for the strip is what the labeller holds.
    fViewController->SetLeftOffsetMu(mu);
    // The list's items carry layout pointers as void*. The list may not exist yet, or its current
    // item may hold none.
    TQzPaperLayout* layout =
        cmbStripHeight ? static_cast<TQzPaperLayout*>(cmbStripHeight->currentData().value<void*>()) : nullptr;
    // Fallback when the list gives no layout: find the roll by its height, then the layout on it
    // by strip height. If either is missing the offset still applies but is not kept with a paper.
    if (!layout)
        if (TQzPaperSize* roll = ThermalRollPapers().FindByHeightMu(fLabeller->RollHeightMu()))
            layout = roll->FindLayoutByHeightMu(fLabeller->StripHeightMu());
    if (layout) {
        layout->setLeftOffsetMu(fLabeller->LeftOffsetMu());
        // Marks the papers as changed without saving them, so dragging the slider does not write
        // at every step. ResetLeftOffset saves at once.
        ThermalRollPapers().SetModified(true);
    }
    updateLeftOffsetDisplay();
}

void TfrmPatchPanel::ResetLeftOffset()
{
    // The slider is moved inside an update and the offset is then set by a direct call. That call
    // is needed even when the slider already stood at 0, as no valueChanged would come.
    BeginUpdate();
    trkLeftOffset->setValue(0);
    EndUpdate();
    SetLeftOffset(0);
    ThermalRollPapers().Save();
    UpdateTemplate();
}

void TfrmPatchPanel::updateLeftOffsetDisplay()
{
    // Both display parts are missing until buildFineTune has run, and SetLeftOffset may get here
    // before that.
    if (trkLeftOffset)
        fViewController->UpdateLeftOffsetDisplay(fLabeller->StripHeightMu(), lblLeftOffsetTitle, lblLeftOffset);
    // The title may be squeezed narrower than its text, so the tooltip carries the whole of it and
    // must be renewed with each new text.
    if (lblLeftOffsetTitle)
        lblLeftOffsetTitle->setToolTip(lblLeftOffsetTitle->text());
}

// Sets up the slider and the texts for a strip. With a null layout the margin and strip height
// come from the labeller; the offset comes from the labeller in both cases.
void TfrmPatchPanel::initFineTune(TQzPaperLayout* layout)
{
    if (!trkLeftOffset)
        return;
    const int32_t margin = layout ? layout->leftMarginMu() : fLabeller->LeftMarginMu();
    const int32_t strip = layout ? layout->stripHeightMu() : fLabeller->StripHeightMu();
    fViewController->InitLeftOffsetControl(margin, fLabeller->LeftOffsetMu(), strip, trkLeftOffset, lblLeftOffsetTitle,
                                           lblLeftOffset);
    lblLeftOffsetTitle->setToolTip(lblLeftOffsetTitle->text());
    // Passes on the same strip height as the margin controls, so both adjustments describe one
    // strip.
    fViewController->UpdateStripAdjustUI(strip, lblStripAdjustTitle, lblStripAdjust);
    lblStripAdjustTitle->setToolTip(lblStripAdjustTitle->text());
}

// ---------------------------------------------------------------------------
// Help icons and the settings area

void TfrmPatchPanel::UpdateHelpIcons()
{
    if (!btnHelpPortSpacing)
        return;
    // Each icon explains why the control beside it is disabled, so it shows exactly while the
    // count it names is 1: with one port per group there is no spacing between ports to set.
    btnHelpPortSpacing->setVisible(fDesigner->UserPortsPerGroup() == 1);
    btnHelpGroupSpacing->setVisible(fDesigner->UserGroupsPerRow() == 1);
    btnHelpDataOrder->setVisible(fDesigner->UserRowsPerPanel() == 1);
}

// The state lives in a dynamic property of the ribbon. Before the first toggle the property is not
// set, which reads as false, so the area counts as open.
bool TfrmPatchPanel::SettingsCollapsed() const { return pagesRibbon->property("collapsed").toBool(); }

void TfrmPatchPanel::ToggleSettingsArea()
{
    if (!SettingsCollapsed()) {
        // The height is taken before the ribbon is hidden and kept on the button under "Tag".
        btnExpand->setProperty("Tag", pagesRibbon->height());
        pagesRibbon->setProperty("collapsed", true);
        pagesRibbon->hide();
        btnExpand->setIcon(PatchPanelImage(QStringLiteral("angle-down-bold")));
    } else {
        pagesRibbon->setProperty("collapsed", false);
        pagesRibbon->show();
        btnExpand->setIcon(PatchPanelImage(QStringLiteral("angle-up-bold")));
    }
    // Opening or closing the area changes what lies beneath the startup panel, so the shade is
    // renewed while that panel is up.
    if (StartupPanelShown())
        UpdateShade();
}

// ---------------------------------------------------------------------------
// Data-entry map decorations

void TfrmPatchPanel::drawOffsetCell(QPainter& p, const QRect& fillRect, const QRect& cell, TPanelOffsetType offset,
                                    const QColor& fill)
{
    const QIcon image = PatchPanelImage(QStringLiteral("offset-%1").arg(int(offset)));
    // The picture is at most 16 pixels and leaves a pixel above and below: a 14-pixel row gives
    // 12. Rows of two pixels or less get no picture.
    const int side = std::min(16, fillRect.height() - 2);
    if (side > 0)
        image.paint(&p, QRect(fillRect.left() + 8, fillRect.center().y() - side / 2, side, side));
    // The drop-down mark lives in a square as high as the cell at its right end. The 1 is added
    // because QRect::right() is the last pixel inside. For a cell at 0, 0 that is 100 wide and 20
    // high, x0 is 80 and the mark runs (86, 8), (90, 12), (94, 8).
    const qreal h = cell.height();
    const qreal x0 = cell.right() + 1 - h, y0 = cell.top();
    // The mark is normally grey. On a fill that is about as bright as that grey it would vanish,
    // so a pale yellow is used there.
    const bool grey = TGraphicUtils::SameLuminance(plat::FromQColor(fill), plat::RGB(0xA9, 0xA9, 0xA9), 20);
    // The painter belongs to the caller, so the pen and the smoothing are put back afterwards.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(grey ? QColor(0xFF, 0xFF, 0xE0) : QColor(0xA9, 0xA9, 0xA9), 1));
    p.drawPolyline(QPolygonF{QPointF(x0 + 0.3 * h, y0 + 0.4 * h), QPointF(x0 + 0.5 * h, y0 + 0.6 * h),
                             QPointF(x0 + 0.7 * h, y0 + 0.4 * h)});
    p.restore();
}

void TfrmPatchPanel::drawActiveLineArrow(QPainter& p, const QRect& fillRect, int row)
{
    // The line the map shows filled: the window's current split.
    const int line = CurrentSplitIndex();
    if (line < 0 || CurrentBuild() < 1)
        return;
    int k = line;
    if (const TDesignerBuildConfig* c = fDesigner->ActiveBuildConfig();
        c && c->PortsAndTitles() == ptPortsAndTitles && CurrentListIndex() == 0)
        ++k;
    if (row != k + 2)
        return;
    // A cell with text keeps it; the arrow goes just into an empty one.
    if (QTableWidgetItem* item = grdDataEntryMap->item(row, 0); item && !item->text().isEmpty())
        return;
    // Half of this width stays free on each side. With a scaled value of 54, a fill 200 wide gives
    // an arrow 146 wide that starts 27 in. Narrow columns can leave no width at all, which the
    // next test catches.
    const int s = TGraphicUtils::DPIScale(54);
    QRect box(fillRect.left() + s / 2, fillRect.top() + 1, fillRect.width() - s, fillRect.height() - 1);
    if (box.width() <= 0 || box.height() <= 0)
        return;
    // The arrow takes the colour of the line it points at.
    const QColor colour = getBuildColour(line);
    const plat::Color fg = plat::FromQColor(colour);
    plat::Canvas canvas(&p);
    TArrowSymbol arrow;
    // The right and bottom edges get 1 added because QRect gives the last pixel inside. The second
    // colour is derived from the line's own with a luminance factor of 0.9.
    arrow.DrawTo(&canvas, plat::Rect(box.left(), box.top(), box.right() + 1, box.bottom() + 1), fg,
                 TGraphicUtils::adjustLuminance(fg, 0.9), arLeft);
}

// ---------------------------------------------------------------------------
// Filling the map when it shows

namespace {

// Runs a callback at every Show event of the watched widget, before the widget handles it, and
// lets the event through. Show events also come when a minimised window is restored, so the
// callback must decide whether there is work to do.
class TShowWatcher : public QObject {
public:
    TShowWatcher(QObject* parent, std::function<void()> onShow) : QObject(parent), fOnShow(std::move(onShow)) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show)
            fOnShow();
        return QObject::eventFilter(o, e);
    }

private:
    std::function<void()> fOnShow;
};

} // namespace

void TfrmPatchPanel::watchDataEntryMap()
{
    // The watcher has the grid as parent and is deleted with it. The stale flag makes repeated
    // shows cheap, and it is cleared before filling so that a show during the fill does not start
    // another.
    grdDataEntryMap->installEventFilter(new TShowWatcher(grdDataEntryMap, [this] {
        if (!fMapStale)
            return;
        fMapStale = false;
        RefreshDataEntryMap();
    }));
}

// Fills the map now if it can be seen, or else empties it and leaves the work to the watcher. Call
// this after a change to the layout or its data in place of a direct refresh.
void TfrmPatchPanel::RefreshDataEntryMapWhenShown()
{
    if (grdDataEntryMap && !grdDataEntryMap->isVisible()) {
        // Its cells would point at line streams the layout may have
        // replaced: it holds none until it is filled again.
        fMapStale = true;
        // Setting the row count to zero deletes the items, and with them whatever they refer to is
        // no longer reached from the grid.
        grdDataEntryMap->setRowCount(0);
        grdDataEntryMap->setColumnCount(0);
        return;
    }
    // A direct fill makes a pending one unnecessary.
    fMapStale = false;
    RefreshDataEntryMap();
}

namespace {

using namespace panelcombos;

// Both ends are allowed values, as the range is used with std::clamp.
struct Range {
    int32_t lo, hi;
};
// Limits in thousandths of a millimetre: ports are 2 to 90 mm wide, port spacing goes to 20 mm,
// group spacing and margins to 50 mm. Typed values and the step buttons share the limits for port
// width and both spacings.
constexpr Range PortWidthRange{2000, 90000}, PortSpacingRange{0, 20000}, GroupSpacingRange{0, 50000},
    MarginRange{0, 50000};

// Indexed by TPortsAndTitles values when a message is built, so the order must match that enum.
const QStringList PortsAndTitlesNames{QStringLiteral("Ports"), QStringLiteral("Ports and Titles"),
                                      QStringLiteral("Titles")};

} // namespace

// ---------------------------------------------------------------------------
// Device and strip controls

void TfrmPatchPanel::ApplyDimensionEdits()
{
    // Takes the typed margin, port width and spacings over in one go. Both models hold back their
    // layout until all five setters have run, so no layout is made from a mix of old and new
    // sizes.
    BeginUpdate();
    fDesigner->BeginLayoutUpdate();
    fLabeller->BeginLayoutUpdate();
    auto read = [this](QLineEdit* e, int32_t current, Range r) {
        bool ok = false;
        const double v = e->text().toDouble(&ok);
        // Text that is no number keeps the current value; anything else is converted from the
        // display unit and forced into the range. In millimetres 25.4 becomes 25400, and a port
        // width of 0.5 becomes 500 and is raised to 2000.
        return std::clamp(ok ? fromUnit(v) : current, r.lo, r.hi);
    };
    // All four edits are read before the first setter runs, so nothing the setters cause can
    // replace text that is still to be read.
    const int32_t margin = read(txtLeftMargin, fDesigner->LeftMarginMu(), MarginRange);
    const int32_t width = read(txtPortWidth, fDesigner->PortWidthMu(), PortWidthRange);
    const int32_t spacing = read(txtPortSpacing, fDesigner->HorzPortSpacingMu(), PortSpacingRange);
    const int32_t group = read(txtPortGroupSpacing, fDesigner->HorzGroupSpacingMu(), GroupSpacingRange);
    // One edit serves both margins, which keeps the panel symmetrical.
    fDesigner->SetLeftMarginMM(margin / 1000.0);
    fDesigner->SetRightMarginMM(margin / 1000.0);
    fDesigner->SetPortWidthMM(width / 1000.0);
    fDesigner->SetHorzPortSpacingMM(spacing / 1000.0);
    fDesigner->SetHorzGroupSpacingMM(group / 1000.0);
    EndUpdate();
    // Writes the accepted values back, so the user sees a corrected or rejected entry replaced by
    // what is in force.
    ShowDimensions();
    // The holds are released in reverse order, the labels before the panel.
    fLabeller->EndLayoutUpdate();
    fDesigner->EndLayoutUpdate();
    RefreshNavigation();
}

void TfrmPatchPanel::StepPortWidth(bool up)
{
    if (IsUpdating())
        return;
    const int32_t mu = fDesigner->PortWidthMu();
    // Steps are 0.25 mm up to 31 mm and 0.5 mm beyond it. The two comparisons differ at exactly
    // 31000 so that the way down retraces the way up: 31000 goes up to 31500, back to 31000 and
    // then down to 30750.
    const int32_t step = up ? (mu < 31000 ? 250 : 500) : (mu <= 31000 ? 250 : 500);
    const int32_t next = std::clamp(mu + (up ? step : -step), PortWidthRange.lo, PortWidthRange.hi);
    // At a limit the clamped value equals the present one, and no layout or repaint is started.
    if (next == mu)
        return;
    {
        // Both canvases repaint once, after the device and the strips were laid out.
        TDesignBoxUpdateGuard panel(*fDesignBox), strips(*fLabelBox);
        fDesigner->SetPortWidthMM(next / 1000.0);
    }
    ShowDimensions();
}

void TfrmPatchPanel::StepSpacing(bool group, bool up)
{
    if (IsUpdating())
        return;
    const int32_t mu = group ? fDesigner->HorzGroupSpacingMu() : fDesigner->HorzPortSpacingMu();
    const Range range = group ? GroupSpacingRange : PortSpacingRange;
    // Both spacings move by 0.25 mm in either direction. A step past the end stops on it: 100
    // steps down to 0 and not to -150.
    const int32_t next = std::clamp(mu + (up ? 250 : -250), range.lo, range.hi);
    if (next == mu)
        return;
    {
        TDesignBoxUpdateGuard panel(*fDesignBox), strips(*fLabelBox);
        if (group)
            fDesigner->SetHorzGroupSpacingMM(next / 1000.0);
        else
            fDesigner->SetHorzPortSpacingMM(next / 1000.0);
    }
    ShowDimensions();
}

QString TfrmPatchPanel::TitlesText(const QString& value, int index) const
{
    if (!cmbTitles->isEnabled())
        return QStringLiteral("Available when Titles are selected");
    // Index 1 stands for a title over the whole row and other values for one over a group. A row
    // of 120000 in millimetres adds "(120.00mm wide title)" to the value.
    const int32_t mu = index == 1 ? fDesigner->RowWidthMu() : fDesigner->GroupWidthMu();
    return value + QLatin1Char(' ')
           + plat::Format(fMeasurementUnit == unitMM ? QStringLiteral("(%0.2fmm wide title)")
                                                     : QStringLiteral("(%0.2fin wide title)"),
                          toUnit(mu));
}

// Switches between ports, titles or both. Up to three obstacles are checked before anything is
// changed: a strip too low for both, lines that would be lost, and data that would be hidden. The
// first may not be overridden; the other two ask the user.
void TfrmPatchPanel::ApplyPortsAndTitles(int v)
{
    if (IsUpdating() || v < 0)
        return;
    const TPortsAndTitles mode = TPortsAndTitles(v);
    const TPortsAndTitles current = fDesigner->PortsAndTitles();
    bool agreed = true;
    const double minMM = ThermalRollPapers().GetMinHeightForTitle(fDesigner->Material()) / 1000.0;
    const double stripMM = fLabeller->StripHeightMM();
    if (mode == ptPortsAndTitles && stripMM < minMM) {
        ShowInfo(plat::Format(QStringLiteral("%fmm strip height & %s material does not support port and title rows "
                                             "together.\r\n\r\n(Min height required = %fmm)"),
                              stripMM, cmbMaterial->currentText().toLower(), minMM),
                 PanelConfigurationHeader);
        agreed = false;
    } else if (mode == ptPortsAndTitles && GetSplitDown() > 1) {
        // Ports and titles together leave one line per label, so a build split into more lines
        // needs the user's consent first.
        agreed = ConfirmYesNo(plat::Format(QStringLiteral("Changing title setting will reduce available lines per "
                                                          "label from %d to %d and will cause loss of data."),
                                           GetSplitDown(), 1)
                                  + QStringLiteral("\r\n\r\n Do you want to continue?"),
                              PanelConfigurationHeader, QString(), false);
    } else if (mode != ptPortsAndTitles && current != ptPortsAndTitles && current != mode) {
        // Between ports alone and titles alone, list 0 holds the ports and list 1 the titles. The
        // question comes up when the list being left has data and the one to be shown is missing
        // or empty; otherwise the user has something to look at and is not asked.
        TBuildDataStream* b = fDataStreams->ActiveBuildStream();
        TListDataStream* active = b ? b->ActiveListStream() : nullptr;
        TListDataStream* shown = b ? b->GetList(mode == ptTitles ? 1 : 0) : nullptr;
        if (active && active->DataCount() > 0 && (!shown || shown->DataCount() == 0))
            agreed = ConfirmYesNo(plat::Format(QStringLiteral("You have %d items in the %s list, which will be hidden "
                                                              "if you switch to %s."),
                                               active->DataCount(), PortsAndTitlesNames[current],
                                               PortsAndTitlesNames[mode])
                                      + QStringLiteral("\r\n\r\n Do you want to continue?"),
                                  PatchPanelCaption);
    }
    if (!agreed) {
        // Puts the list back on the mode still in force. Inside the update this does not start the
        // function over.
        BeginUpdate();
        cmbPortTitle->setCurrentIndex(int(current));
        EndUpdate();
        return;
    }
    // Remembered before the mode changes, because the choice of list at the end depends on where
    // the user was.
    const int wasList = CurrentListIndex();
    fLabeller->BeginLayoutUpdate();
    fDesigner->SetPortsAndTitles(mode);
    // The new mode may allow fewer lines than are set. The split is then cut to the maximum, for
    // this build alone; its index is one less than its number because builds are counted from 1.
    const int max = fDesigner->GetBuildMaxSplitCount();
    if (max < GetSplitDown()) {
        ChangeSplitConfig(1, max, false, CurrentBuild() - 1, 0, true, true);
        UpdateLabelset();
    }
    // The labels take over the spans that the panel's configuration holds after the switch, before
    // the layout hold is released, so the strips are laid out once with the right spans.
    if (TDesignerBuildConfig* lc = fLabeller->ActiveBuildConfig())
        if (const TDesignerBuildConfig* pc = fDesigner->ActiveBuildConfig())
            lc->SetSpans(pc->PortLabelSpan(), pc->TitleLabelSpan());
    fLabeller->EndLayoutUpdate();
    InitSplitControls(fViewController->PaperLayout());
    // Moves the selection when its list has gone: from ports to titles when just titles remain,
    // and the reverse. Switching to both keeps the list that was current.
    if (wasList == 0 && mode == ptTitles)
        SelectSplit(CurrentBuild(), 1, 0, false);
    else if (wasList == 1 && mode == ptPorts)
        SelectSplit(CurrentBuild(), 0, 0, false);
    SetTitleSpanOfBuild(CurrentBuild() - 1);
    UpdatePortTitleControls();
}

void TfrmPatchPanel::ApplyStripLayout(QComboBox* combo)
{
    // An item without a layout pointer, or an empty list, gives null and changes nothing.
    auto* layout = static_cast<TQzPaperLayout*>(combo->currentData().value<void*>());
    if (!layout)
        return;
    // When the layout is not accepted, the strip height list is filled anew so that it does not
    // keep showing the refused choice. The split controls stay as they are, since the strip did
    // not change.
    if (!SetStripLayout(layout, 0)) {
        BeginUpdate();
        fViewController->UpdateStripHeights(cmbStripHeight);
        EndUpdate();
        return;
    }
    // Refilling the list changes its current item, and the update keeps that from counting as
    // another choice by the user.
    BeginUpdate();
    fViewController->UpdateStripHeights(cmbStripHeight);
    EndUpdate();
    // The split controls are set up last, from the layout now in force.
    InitSplitControls(layout);
}
