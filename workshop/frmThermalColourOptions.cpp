/*
 * Offers black or white in a modal dialog and hands the choice back through a reference. A press
 * on a panel reaches the event filter, which calls SetSelected; that stores the colour, underlines
 * the chosen caption and asks the box behind the panels to repaint. The filter then draws the
 * frame during that box's paint event. ChooseThermalColour runs either the dialog or the stored
 * hook and writes the value only on mrOk.
 */
#include "workshop/frmThermalColourOptions.h"

#include "foundation/ProductInfo.h"
#include "foundation/ui/DialogButtons.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QVBoxLayout>

namespace {

// Returns a reference to one function-local static, so the setter and ChooseThermalColour share
// the same hook and it is built on first use.
TThermalColourDialogHook& dialogHook()
{
    static TThermalColourDialogHook hook;
    return hook;
}

// The layout uses multiples of this: a margin of 10 leaves room for the frame at 5, and a gap of
// 20 keeps it 15 pixels from the other panel.
constexpr int kFocusMargin = 5;

QLabel* colourPanel(QWidget* parent, const char* name, const QString& caption, const QColor& back,
                    const QColor& text)
{
    auto* p = new QLabel(caption, parent);
    p->setObjectName(QLatin1String(name));
    p->setAlignment(Qt::AlignCenter);
    // Without this the label would not paint the palette's Window colour set below.
    p->setAutoFillBackground(true);
    p->setFrameShape(QFrame::Box);
    QPalette pal = p->palette();
    pal.setColor(QPalette::Window, back);
    pal.setColor(QPalette::WindowText, text);
    p->setPalette(pal);
    p->setFixedSize(120, 80);
    return p;
}

} // namespace

TfrmThermalColourOptions::TfrmThermalColourOptions(QWidget* parent) : TBaseForm(parent)
{
    setObjectName(QStringLiteral("frmThermalColourOptions"));
    setWindowTitle(ProductInfo().ApplicationTitle);
    auto* root = new QVBoxLayout(this);
    auto* header = new QHBoxLayout();
    imgIcon = new QLabel(this);
    imgIcon->setObjectName(QStringLiteral("imgIcon"));
    imgIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    header->addWidget(imgIcon);
    lblTitle = new QLabel(QStringLiteral("Thermal Colour Options"), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont f = lblTitle->font();
    f.setPointSize(f.pointSize() + 3);
    f.setBold(true);
    lblTitle->setFont(f);
    header->addWidget(lblTitle, 1);
    root->addLayout(header);
    // The paint box behind the panels draws the focus frame.
    fPaintBox = new QWidget(this);
    fPaintBox->setObjectName(QStringLiteral("PaintBox1"));
    auto* panels = new QHBoxLayout(fPaintBox);
    panels->setContentsMargins(2 * kFocusMargin, 2 * kFocusMargin, 2 * kFocusMargin, 2 * kFocusMargin);
    panels->setSpacing(4 * kFocusMargin);
    pnlBlack = colourPanel(fPaintBox, "pnlBlack", QStringLiteral("Black"), Qt::black, Qt::white);
    pnlWhite = colourPanel(fPaintBox, "pnlWhite", QStringLiteral("White"), Qt::white,
                           palette().color(QPalette::WindowText));
    panels->addWidget(pnlBlack);
    panels->addWidget(pnlWhite);
    // The panels are watched for mouse presses, the box for its paint event. The casts give the
    // list a single element type.
    for (QWidget* w : {static_cast<QWidget*>(pnlBlack), static_cast<QWidget*>(pnlWhite), fPaintBox})
        w->installEventFilter(this);
    root->addWidget(fPaintBox, 0, Qt::AlignHCenter);
    AddOkCancelRow(*root, this, btnOK, btnCancel,
                   {.okCaption = QStringLiteral("OK"), .cancelCaption = QStringLiteral("Cancel"), .okName = "btnOK",
                    .images = false, .plainPush = true});
    // The help button exists but has nothing to show.
    btnHelp = new QPushButton(QStringLiteral("Help"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnHelp->hide();
    SetSelected(plat::clBlack);
}

void TfrmThermalColourOptions::setTitle(const QString& text) { lblTitle->setText(text); }

void TfrmThermalColourOptions::SetSelected(plat::Color value)
{
    fSelected = value;
    for (QLabel* p : {pnlBlack, pnlWhite}) {
        // True for exactly one panel. With white, pnlWhite gives true == true and pnlBlack false
        // == true; any value other than white chooses pnlBlack.
        const bool chosen = (p == pnlWhite) == (value == plat::clWhite);
        QFont f = p->font();
        f.setBold(true);
        f.setUnderline(chosen);
        p->setFont(f);
    }
    fPaintBox->update();
}

bool TfrmThermalColourOptions::eventFilter(QObject* o, QEvent* e)
{
    if (o == fPaintBox && e->type() == QEvent::Paint) {
        QLabel* chosen = fSelected == plat::clWhite ? pnlWhite : pnlBlack;
        QPainter p(fPaintBox);
        QStyleOptionFocusRect opt;
        opt.initFrom(fPaintBox);
        // The panels are children of fPaintBox, so their geometry is already in its coordinates. A
        // panel of 120 by 80 gets a frame of 130 by 90.
        opt.rect = chosen->geometry().adjusted(-kFocusMargin, -kFocusMargin, kFocusMargin, kFocusMargin);
        p.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
        // A one-pixel pen draws the right and bottom edges one pixel beyond the rectangle's size,
        // hence the trim.
        p.drawRect(opt.rect.adjusted(0, 0, -1, -1));
        return false;
    }
    if (e->type() == QEvent::MouseButtonPress && (o == pnlBlack || o == pnlWhite)) {
        SetSelected(o == pnlWhite ? plat::clWhite : plat::clBlack);
        return true;
    }
    if (e->type() == QEvent::MouseButtonDblClick && o == pnlBlack) {
        SetSelected(plat::clBlack);
        SetModalResult(plat::mrOk);
        return true;
    }
    return TBaseForm::eventFilter(o, e);
}

void SetThermalColourDialogHook(TThermalColourDialogHook hook) { dialogHook() = std::move(hook); }

bool ChooseThermalColour(QWidget* parent, const QString& title, plat::Color& value)
{
    TfrmThermalColourOptions dialog(parent);
    dialog.setTitle(title);
    // Maps every other colour to black, so that the value written back is one of the two.
    dialog.SetSelected(value == plat::clWhite ? plat::clWhite : plat::clBlack);
    const int r = dialogHook() ? dialogHook()(dialog) : dialog.ShowModal();
    if (r != plat::mrOk)
        return false;
    value = dialog.Selected();
    return true;
}
