// The label designer's footer: its rows, the page controls and the paging
// they show, the zoom and the shortcuts (see WorkshopFooter.h).
#include "workshop/WorkshopFooter.h"

#include "editing/BaseBuildForm.h"
#include "platform/rtl/Format.h"
#include "workshop/model/WorkshopPaging.h"

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

// Builds a footer of page, zoom and shortcut controls and keeps its scroll bar, slider and page
// button in step with the paging it is given. The constructor makes the controls and looks up
// their actions by name through fAction. Paging comes in through ShowPages and its parts; what the
// user does goes out as signals or triggered actions. ShowPageTrack works out which ticks get a
// text, and the slider's paintEvent fetches those texts through a callback that reads the stored
// flags. An event filter lays the rows out again as the room changes.
TPageTrackBar::TPageTrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    setObjectName(QStringLiteral("trackPages"));
    setTickPosition(QSlider::TicksBelow);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setMinimumHeight(34);
}

void TPageTrackBar::SetTickStep(int step)
{
    // A step below 1 counts as 1. It is only kept for TickStep(): Qt's own marks stay one per
    // page, and which of them carry a text is up to OnGetTickMarkText.
    fStep = std::max(1, step);
    setTickInterval(1);
    update();
}

void TPageTrackBar::paintEvent(QPaintEvent* e)
{
    QSlider::paintEvent(e);
    if (!OnGetTickMarkText || maximum() <= minimum())
        return;
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
    // The handle's centre can't reach the ends of the groove; it travels the groove's width less
    // one handle, and the texts are placed along that travel.
    const int span = groove.width() - handle.width();
    QPainter p(this);
    QFont f = font();
    // One point below the widget's font but at least 6; a font sized in pixels reports -1 here and
    // so gets 6 too.
    f.setPointSizeF(std::max(6.0, f.pointSizeF() - 1));
    p.setFont(f);
    p.setPen(palette().color(QPalette::WindowText));
    const int y = height() - 2;
    // Asked in order: the handler remembers the previous tick it answered.
    for (int i = minimum(); i <= maximum(); ++i) {
        const QString text = OnGetTickMarkText(i);
        if (text.isEmpty())
            continue;
        // With a groove from 0, 210 wide, and a handle of 10, span is 200. On a range of 1 to 11,
        // tick 6 lies 100 along it, and half a handle more makes x 105.
        const int x = groove.left() + handle.width() / 2 +
                      QStyle::sliderPositionFromValue(minimum(), maximum(), i, span, opt.upsideDown);
        const int w = p.fontMetrics().horizontalAdvance(text);
        // Centred on the tick, but pushed inwards at both ends so that the first and last texts
        // aren't cut. The inner max keeps the upper bound from going below 0, which std::clamp
        // requires, when a text is wider than the slider.
        p.drawText(std::clamp(x - w / 2, 0, std::max(0, width() - w)), y, text);
    }
}

// The action parameter is moved from before the body runs, so everything below has to use fAction.
TWorkshopFooter::TWorkshopFooter(QWidget* parent, std::function<QAction*(const QString&)> action)
    : QWidget(parent), fAction(std::move(action))
{
    setObjectName(QStringLiteral("pnlDesignBoxFooter"));
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(4, 2, 4, 2);
    rows->setSpacing(2);
    fRow = new QHBoxLayout();
    fRow->setSpacing(4);
    rows->addLayout(fRow);
    fWrapRow = new QHBoxLayout();
    rows->addLayout(fWrapRow);
    pnlBuild = new QWidget(this);
    pnlBuild->setObjectName(QStringLiteral("pnlBuild"));
    auto* strip = new QHBoxLayout(pnlBuild);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(0);
    fRow->addWidget(pnlBuild);
    spdGotoPage = new QToolButton(this);
    spdGotoPage->setObjectName(QStringLiteral("spdGotoPage"));
    spdGotoPage->setText(QStringLiteral("Page 999/999"));
    spdGotoPage->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    spdGotoPage->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    connect(spdGotoPage, &QToolButton::clicked, this, &TWorkshopFooter::gotoPageClicked);
    fRow->addWidget(spdGotoPage);
    buildPageControls();
    fRow->addWidget(pnlNavScroll, 1);
    // The footer filters its own events, and eventFilter answers with layoutRows. That reads
    // pnlScale and the shortcut panels, so no resize may be forced before buildShortcuts has run.
    installEventFilter(this);

    pnlScale = new QWidget(this);
    pnlScale->setObjectName(QStringLiteral("pnlScale"));
    auto* scale = new QHBoxLayout(pnlScale);
    scale->setContentsMargins(0, 0, 0, 0);
    btnZoomOut = new QToolButton(pnlScale);
    btnZoomOut->setObjectName(QStringLiteral("btnZoomOut"));
    btnZoomOut->setText(QStringLiteral("-"));
    btnScale = new QToolButton(pnlScale);
    btnScale->setObjectName(QStringLiteral("btnScale"));
    btnScale->setMinimumWidth(52);
    btnZoomIn = new QToolButton(pnlScale);
    btnZoomIn->setObjectName(QStringLiteral("btnZoomIn"));
    btnZoomIn->setText(QStringLiteral("+"));
    for (QToolButton* b : {btnZoomOut, btnScale, btnZoomIn})
        scale->addWidget(b);
    fRow->addWidget(pnlScale);
    // Actions are looked up once, here and in the build methods, so they must exist before the
    // footer is made; buildShortcuts reads icons straight from the result.
    connect(btnZoomIn, &QToolButton::clicked, fAction(QStringLiteral("actZoomIn")), &QAction::trigger);
    connect(btnZoomOut, &QToolButton::clicked, fAction(QStringLiteral("actZoomOut")), &QAction::trigger);
    connect(btnScale, &QToolButton::clicked, this, &TWorkshopFooter::scaleClicked);
    buildShortcuts();
}

void TWorkshopFooter::buildPageControls()
{
    pnlNavScroll = new QWidget(this);
    pnlNavScroll->setObjectName(QStringLiteral("pnlNavScroll"));
    auto* nav = new QHBoxLayout(pnlNavScroll);
    nav->setContentsMargins(0, 0, 0, 0);
    nav->setSpacing(1);
    // Each step button runs its action (made with the ribbon).
    const auto navButton = [this](QToolButton*& b, const char* name, const QString& text, const QString& hint,
                                  const char* action) {
        b = new QToolButton(pnlNavScroll);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolTip(hint);
        b->setAutoRaise(true);
        // Only the click is passed on. Unlike a button with a default action, this one keeps its
        // own text and hint and doesn't follow the action's enabled state.
        connect(b, &QToolButton::clicked, fAction(QLatin1String(action)), &QAction::trigger);
    };
    navButton(btnFirstPage, "btnFirstPage", QStringLiteral("|<"), QStringLiteral("First page"), "actFirstPage");
    navButton(btnPageLeft, "btnPageLeft", QStringLiteral("<<"), QString(), "actPagePageLeft");
    navButton(btnPrevPage, "btnPrevPage", QStringLiteral("<"), QStringLiteral("Previous page"), "actPrevPage");
    sbPages = new QScrollBar(Qt::Horizontal, pnlNavScroll);
    sbPages->setObjectName(QStringLiteral("sbPages"));
    sbPages->setMinimumWidth(120);
    navButton(btnNextPage, "btnNextPage", QStringLiteral(">"), QStringLiteral("Next page"), "actNextPage");
    navButton(btnPageRight, "btnPageRight", QStringLiteral(">>"), QString(), "actPagePageRight");
    navButton(btnLastPage, "btnLastPage", QStringLiteral(">|"), QStringLiteral("Last page"), "actLastPage");
    trackPages = new TPageTrackBar(pnlNavScroll);
    trackPages->OnGetTickMarkText = [this](int index) {
        const QString t = workshop::PageTickText(fPageShowEvery, fPageCount, index, fPrevTickMark);
        // Recorded even when the text is empty: fPrevTickMark is the last tick asked about, not
        // the last one labelled.
        fPrevTickMark = index;
        return t;
    };
    for (QWidget* w : std::initializer_list<QWidget*>{btnFirstPage, btnPageLeft, btnPrevPage, sbPages, btnNextPage,
                                                      btnPageRight, btnLastPage})
        nav->addWidget(w);
    nav->addWidget(trackPages, 1);
    // The page slider keeps room for its tick texts; when the footer is too
    // narrow for it (the object list open on a small screen) the page
    // controls go to a row of their own.
    trackPages->setMinimumWidth(160);
    // Fires for setValue and setRange too, not just for the user. A receiver may call ShowPages
    // back: setting a value the bar already has emits nothing, so the round ends.
    connect(sbPages, &QScrollBar::valueChanged, this, &TWorkshopFooter::pageScrolled);
    sbPages->installEventFilter(this);
    // Dragging the slider tells the page it is on.
    connect(trackPages, &QSlider::sliderMoved, this, [this](int) { emit trackDragged(); });
    // The labelled ticks follow the room the slider has.
    pnlNavScroll->installEventFilter(this);
    // Unlike sliderMoved, this also comes when ShowPageTrack or ShowPageIndex changes the value.
    connect(trackPages, &QSlider::valueChanged, this, &TWorkshopFooter::pageTracked);
}

// Pictures only: the shortcuts show their actions' icons and states.
void TWorkshopFooter::buildShortcuts()
{
    const auto panel = [this](QWidget*& p, const char* name) {
        p = new QWidget(this);
        p->setObjectName(QLatin1String(name));
        auto* l = new QHBoxLayout(p);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(1);
        fRow->addWidget(p);
        p->setMinimumWidth(1);
        return l;
    };
    const auto shortcut = [this](QHBoxLayout* l, const char* name, const char* action) {
        auto* b = new QToolButton(l->parentWidget());
        b->setObjectName(QLatin1String(name));
        // As default action it supplies icon, hint, enabled and checked state, and runs on a
        // click, so nothing else needs connecting.
        b->setDefaultAction(fAction(QLatin1String(action)));
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setAutoRaise(true);
        l->addWidget(b);
    };
    QHBoxLayout* fits = panel(pnlScaleShortcuts, "pnlScaleShortcuts");
    shortcut(fits, "btnFitToLabel2", "actFitToLabel");
    shortcut(fits, "btnZoomTo1002", "actZoomTo100");
    shortcut(fits, "btnFitToWidth2", "actFitToWidth");
    shortcut(fits, "btnFitToWindow2", "actFitToWindow");
    QHBoxLayout* find = panel(pnlFind, "pnlFind");
    shortcut(find, "btnGotoLongest", "actGoToLongest");
    shortcut(find, "btnGotoShortest", "actGoToShortest");
    // The two property pages, with the pictures of their commands.
    const auto goTo = [this, find](QToolButton*& b, const char* name, const QString& hint, const char* icon,
                                   void (TWorkshopFooter::*clicked)()) {
        b = new QToolButton(pnlFind);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        b->setAutoRaise(true);
        // This action lends only its picture; the click emits the footer's own signal and doesn't
        // trigger it.
        QAction* a = fAction(QLatin1String(icon));
        b->setIcon(a->icon());
        connect(a, &QAction::changed, b, [b, a] { b->setIcon(a->icon()); });
        connect(b, &QToolButton::clicked, this, clicked);
        find->addWidget(b);
    };
    goTo(btnGotoFormatting, "btnGotoFormatting", QStringLiteral("Text Properties"), "actSetFont",
         &TWorkshopFooter::formattingPageClicked);
    goTo(btnGotoProperties, "btnGotoProperties", QStringLiteral("Set Size & Position"), "actLockAspect",
         &TWorkshopFooter::propertiesPageClicked);
}

bool TWorkshopFooter::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == this) {
        if (e->type() == QEvent::Resize || e->type() == QEvent::LayoutRequest)
            layoutRows();
    } else if (watched == sbPages) {
        if (e->type() == QEvent::Enter && !fPageHint) {
            // The ToolTip flag makes the label a window of its own although the footer owns it, so
            // ShowPageHint moves it in screen coordinates. It is only prepared here, not yet
            // shown.
            fPageHint = new QLabel(this, Qt::ToolTip | Qt::FramelessWindowHint);
            fPageHint->setObjectName(QStringLiteral("fPageHint"));
            fPageHint->setAutoFillBackground(true);
            QPalette p = fPageHint->palette();
            p.setColor(QPalette::Window, Qt::white);
            fPageHint->setPalette(p);
            QFont bold = font();
            bold.setBold(true);
            fPageHint->setFont(bold);
            fPageHint->setMargin(3);
        } else if (e->type() == QEvent::Leave && fPageHint) {
            fPageHint->hide();
        }
    } else if (watched == pnlNavScroll && e->type() == QEvent::Resize) {
        emit trackResized();
    }
    // The filter just listens; the base class returns false, so the watched widgets still get
    // their events.
    return QWidget::eventFilter(watched, e);
}

// Decides two things from the width: whether the page controls wrap and whether the shortcuts
// show. Say row comes to 320, nav to 400 and shortcuts to 158. At 900 all fit in one row (878); at
// 800 the shortcuts hide; at 700 the page controls wrap (below 720), which frees enough of the
// first row (478) for the shortcuts to show again.
void TWorkshopFooter::layoutRows()
{
    const QMargins m = layout()->contentsMargins();
    // Three gaps part the four items of a full first row; they are counted even if some item is
    // hidden.
    int row = m.left() + m.right() + 3 * fRow->spacing();
    for (QWidget* w : {pnlBuild, static_cast<QWidget*>(spdGotoPage), pnlScale})
        if (!w->isHidden())
            row += w->sizeHint().width();
    // The shortcuts repeat ribbon commands: they go first when room is short,
    // and never hold the window wider (their minimum is a pixel).
    const int shortcuts = pnlScaleShortcuts->sizeHint().width() + pnlFind->sizeHint().width() + 2 * fRow->spacing();
    const int nav = pnlNavScroll->isHidden() ? 0 : pnlNavScroll->minimumSizeHint().width();
    // The page controls keep the first row while they fit there.
    const bool wrap = width() < row + nav;
    const bool roomForShortcuts = width() >= row + shortcuts + (wrap ? 0 : nav);
    // True only when the present state differs from the wanted one. Showing or hiding asks for a
    // new layout, which leads back here, so it must not be done needlessly.
    if (pnlScaleShortcuts->isHidden() == roomForShortcuts) {
        pnlScaleShortcuts->setVisible(roomForShortcuts);
        pnlFind->setVisible(roomForShortcuts);
    }
    if (wrap == fWrapped)
        return;
    fWrapped = wrap;
    if (wrap) {
        fRow->removeWidget(pnlNavScroll);
        fWrapRow->addWidget(pnlNavScroll, 1);
    } else {
        fWrapRow->removeWidget(pnlNavScroll);
        // Put back just before the zoom; addWidget would place it after the shortcuts.
        fRow->insertWidget(fRow->indexOf(pnlScale), pnlNavScroll, 1);
    }
}

void TWorkshopFooter::ShowPages(int index, int count)
{
    ShowPageTrack(index, count);
    ShowPageScroll(index, count);
    spdGotoPage->setText(plat::Format(QStringLiteral("Page %d/%d"), index + 1, count));
    // Read back from the bar, so ShowPageScroll must have run first. The page button's text above
    // must likewise be set before it becomes the bar's hint.
    const int large = sbPages->pageStep();
    QAction* right = fAction(QStringLiteral("actPagePageRight"));
    QAction* left = fAction(QStringLiteral("actPagePageLeft"));
    TfrmBaseBuildSettings::SetActionHint(right, btnPageRight,
                                         plat::Format(QStringLiteral("Jump %d pages forward"), large));
    TfrmBaseBuildSettings::SetActionHint(left, btnPageLeft,
                                         plat::Format(QStringLiteral("Jump %d pages backwards"), large));
    btnPageRight->setToolTip(right->toolTip());
    btnPageLeft->setToolTip(left->toolTip());
    sbPages->setToolTip(spdGotoPage->text());
    pnlNavScroll->setVisible(count > 1);
    spdGotoPage->setVisible(count > 1);
}

// Takes a 0-based index, while the bar counts from 1. If the range shrinks, Qt first clamps the
// old value: going from page 8 of 10 to index 0 of 3 emits pageScrolled with 3, then with 1.
void TWorkshopFooter::ShowPageScroll(int index, int count)
{
    sbPages->setRange(1, std::max(1, count));
    sbPages->setSingleStep(1);
    sbPages->setPageStep(workshop::PageScrollLargeChange(count));
    sbPages->setValue(index + 1);
}

void TWorkshopFooter::ShowPageTrack(int index, int count)
{
    fPageCount = count;
    // Without pages the slider keeps its former range, value and flags; only fPageCount becomes 0.
    if (count == 0)
        return;
    trackPages->setRange(1, std::max(1, count));
    trackPages->setValue(index + 1);
    // The page jumps go as far as the scroll bar's large change says.
    trackPages->setPageStep(workshop::PageScrollLargeChange(count));
    const QFontMetrics fm(trackPages->font());
    // The last page has the widest number, so its width plus 6 pixels serves for every label. The
    // spacing grows with the screen: 12 pixels at 96 dpi, 18 at 144. As the step also depends on
    // the slider's present width, this has to run again after trackResized.
    const int labelWidth = fm.horizontalAdvance(QString::number(count)) + 6;
    const double spacing = 12.0 * logicalDpiX() / 96.0;
    const int step = std::max(1, workshop::PageTickStep(count, trackPages->width(), labelWidth, spacing));
    fPageShowEvery = workshop::PageShowEvery(count, step);
    // Pages start at 1, so 0 stands before the first tick.
    fPrevTickMark = 0;
    trackPages->SetTickStep(step);
}

// For a move within the paging already shown: ranges, ticks and the page button's text stay as
// they are.
void TWorkshopFooter::ShowPageIndex(int index)
{
    sbPages->setValue(index + 1);
    trackPages->setValue(index + 1);
}

// Touches the scroll bar alone; the slider, fPageCount and the page button keep their last state.
void TWorkshopFooter::ResetPages()
{
    sbPages->setRange(1, 1);
    sbPages->setPageStep(5);
    sbPages->setValue(1);
}

void TWorkshopFooter::ShowPageHint()
{
    // Null until the pointer has first entered the scroll bar; until then there is nothing to
    // show.
    if (!fPageHint)
        return;
    fPageHint->setText(spdGotoPage->text());
    fPageHint->adjustSize();
    // Lifted by the footer's height: with the pointer at y 900 and a footer 60 high, the label's
    // top is at 840.
    fPageHint->move(QCursor::pos() - QPoint(0, height()));
    fPageHint->show();
}
