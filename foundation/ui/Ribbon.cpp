/*
 * Builds a ribbon: a marker row, a File button beside a tab bar, and a stack of pages whose groups
 * hold buttons and widgets in a grid. TRibbon links tab, stacked page and fPages entry by a common
 * index, so pages are only ever appended here, to all three. A tab change moves the stack,
 * recomputes the marker and notifies the owner. Each page refits its groups when its size or
 * content changes, making them compact from the right until they fit.
 */
#include "foundation/ui/Ribbon.h"

#include "foundation/Utils.h"

#include <algorithm>

#include <QAction>
#include <QCoreApplication>
#include <QResizeEvent>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace plat {

namespace {

constexpr int kTagProperty = Qt::UserRole;

// The tab bar paints a coloured edge over the contextual (tag-1) tabs.
class TRibbonTabBar : public QTabBar {
public:
    explicit TRibbonTabBar(QWidget* parent) : QTabBar(parent) {}

protected:
    void paintEvent(QPaintEvent* e) override
    {
        // The tabs are painted first, so that the edge lies over them.
        QTabBar::paintEvent(e);
        QPainter p(this);
        for (int i = 0; i < count(); ++i)
            if (isTabVisible(i) && tabData(i).toInt() == 1) {
                const QRect r = tabRect(i);
                // Inset by a pixel on each side, so neighbouring edges stay apart: a tab at 10
                // with a width of 50 gets an edge from 11 with a width of 48.
                p.fillRect(QRect(r.left() + 1, r.top(), r.width() - 2, ScaleForDpi(3)), TRibbon::ContextualColour());
            }
    }
};

// The marker row: the band over the contextual tabs, with its caption.
class TRibbonMarkerRow : public QWidget {
public:
    // Keeps no copy of the span or caption; both are read from the ribbon at each paint, so an
    // update() is enough after they change.
    explicit TRibbonMarkerRow(TRibbon* ribbon) : QWidget(ribbon), fRibbon(ribbon) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The span is in the ribbon's coordinates. The row starts at the ribbon's left edge, as
        // the outer layout has no margins, so x needs no conversion.
        const QRect span = fRibbon->ContextualSpan();
        if (span.isEmpty())
            return;
        QPainter p(this);
        const QRect band(span.left(), 0, span.width(), height());
        QColor fill = TRibbon::ContextualColour();
        fill.setAlpha(60);
        p.fillRect(band, fill);
        // QRect::bottom() is the last row inside the rectangle. In a row 22 high it is 21, so the
        // solid line covers rows 20 and 21.
        p.fillRect(QRect(band.left(), band.bottom() - 1, band.width(), 2), TRibbon::ContextualColour());
        if (!fRibbon->ContextualCaption().isEmpty()) {
            p.setPen(palette().color(QPalette::WindowText));
            // The text is shortened to the band less 8 pixels, the 4 left free on each side.
            p.drawText(band.adjusted(4, 0, -4, -2), Qt::AlignCenter | Qt::TextSingleLine,
                       fontMetrics().elidedText(fRibbon->ContextualCaption(), Qt::ElideRight, band.width() - 8));
        }
    }

private:
    TRibbon* fRibbon;
};

} // namespace

// --- group ---------------------------------------------------------------------

TRibbonGroup::TRibbonGroup(const QString& name, QWidget* parent) : QFrame(parent)
{
    // Group() lookups compare this name, so it should be unique where a lookup must find this
    // group.
    setObjectName(name);
    // The column holds the grid as item 0 and the caption row as item 1. SetLauncher finds the
    // caption row by that index, so the order matters.
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(ScaleForDpi(3), ScaleForDpi(2), ScaleForDpi(5), 0);
    col->setSpacing(0);
    fGrid = new QGridLayout();
    fGrid->setContentsMargins(0, 0, 0, 0);
    fGrid->setHorizontalSpacing(ScaleForDpi(2));
    fGrid->setVerticalSpacing(0);
    // Equal stretch gives the rows the same share of the height, however few of them are filled.
    for (int r = 0; r < Rows; ++r)
        fGrid->setRowStretch(r, 1);
    col->addLayout(fGrid, 1);
    auto* foot = new QHBoxLayout();
    foot->setContentsMargins(0, 0, 0, 0);
    foot->setSpacing(0);
    fCaptionLabel = new QLabel(this);
    fCaptionLabel->setObjectName(name + QStringLiteral("Caption"));
    fCaptionLabel->setAlignment(Qt::AlignCenter);
    QPalette pal = fCaptionLabel->palette();
    pal.setColor(QPalette::WindowText, QColor(90, 90, 90));
    fCaptionLabel->setPalette(pal);
    foot->addWidget(fCaptionLabel, 1);
    col->addLayout(foot);
    // Fixed across, so a group is as wide as its size hint, the figure FitGroups adds up.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

void TRibbonGroup::SetCaption(const QString& caption)
{
    fCaption = caption;
    refreshCaption();
}

void TRibbonGroup::SetCompactCaption(const QString& caption)
{
    fCompactCaption = caption;
    refreshCaption();
}

// The short caption is used only while compact and only if there is one.
QString TRibbonGroup::ShownCaption() const
{
    return fCompact && !fCompactCaption.isEmpty() ? fCompactCaption : fCaption;
}

void TRibbonGroup::refreshCaption()
{
    // Captions are stored as the windows store them: "&&" shows one ampersand.
    QString shown = ShownCaption();
    shown.replace(QStringLiteral("&&"), QStringLiteral("&"));
    fCaptionLabel->setText(shown);
    // The hint holds the full caption, which stays readable when the short one is shown.
    fCaptionLabel->setToolTip(fCaption);
}

// Fills a column from the top and starts the next when the widget does not fit below. If Rows were
// 3, a widget of 2 after one of 2 would leave a row empty and open a new column. The clamp keeps a
// widget from asking for more rows than a column has.
void TRibbonGroup::place(QWidget* w, int rows)
{
    rows = std::clamp(rows, 1, Rows);
    if (fRow + rows > Rows)
        NewColumn();
    fGrid->addWidget(w, fRow, fColumn, rows, 1, Qt::AlignLeft | Qt::AlignVCenter);
    fRow += rows;
    // A full column is closed at once, so fRow stays below Rows between calls.
    if (fRow >= Rows) {
        ++fColumn;
        fRow = 0;
    }
}

void TRibbonGroup::NewColumn()
{
    // Does nothing in a column that is still empty, so repeated calls leave no gap.
    if (fRow > 0) {
        ++fColumn;
        fRow = 0;
    }
}

QToolButton* TRibbonGroup::AddLargeAction(QAction* action)
{
    auto* b = new QToolButton(this);
    // The button follows the action's text, icon and enabled state, and a click triggers it. The
    // group owns the button but not the action.
    b->setDefaultAction(action);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setIconSize(QSize(ScaleForDpi(32), ScaleForDpi(32)));
    b->setMinimumWidth(ScaleForDpi(44));
    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    fButtons.push_back(b);
    AddLargeWidget(b);
    return b;
}

QToolButton* TRibbonGroup::AddSmallAction(QAction* action)
{
    auto* b = new QToolButton(this);
    b->setDefaultAction(action);
    b->setAutoRaise(true);
    // Without an icon the text is the button's only content. SetCompact applies the same rule
    // later.
    b->setToolButtonStyle(action->icon().isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
    b->setIconSize(QSize(ScaleForDpi(16), ScaleForDpi(16)));
    fButtons.push_back(b);
    // Only the buttons in this list change style in SetCompact; large ones keep theirs.
    fSmallButtons.push_back(b);
    place(b, 1);
    return b;
}

void TRibbonGroup::AddWidget(QWidget* w, int rows)
{
    w->setParent(this);
    place(w, rows);
}

void TRibbonGroup::AddLargeWidget(QWidget* w)
{
    w->setParent(this);
    // Closes a started column first, which also puts fRow at 0, so after the step below the next
    // widget begins at the top of a fresh column.
    NewColumn();
    fGrid->addWidget(w, 0, fColumn, Rows, 1);
    ++fColumn;
}

void TRibbonGroup::AddLabeledWidget(QLabel* label, QWidget* w)
{
    // The label and widget share a holder that takes one grid cell, so they stay side by side and
    // the label does not need a column of its own.
    auto* row = new QWidget(this);
    auto* lay = new QHBoxLayout(row);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(ScaleForDpi(4));
    label->setParent(row);
    w->setParent(row);
    // Lets the label's mnemonic move the focus to the widget.
    label->setBuddy(w);
    lay->addWidget(label);
    lay->addWidget(w, 1);
    place(row, 1);
}

QToolButton* TRibbonGroup::SetLauncher(std::function<void()> onClick, const QString& hint)
{
    // The launcher is created on the first call and reused later, so repeated calls replace the
    // hint and the handler instead of adding a second button.
    if (!fLauncher) {
        fLauncher = new QToolButton(this);
        fLauncher->setObjectName(objectName() + QStringLiteral("Launcher"));
        fLauncher->setAutoRaise(true);
        fLauncher->setText(QStringLiteral("\u2198"));
        fLauncher->setFixedSize(ScaleForDpi(14), ScaleForDpi(14));
        // Item 1 is the caption row built in the constructor; the launcher goes to the right of
        // the caption.
        static_cast<QHBoxLayout*>(static_cast<QVBoxLayout*>(layout())->itemAt(1)->layout())->addWidget(fLauncher);
    }
    fLauncher->setToolTip(hint);
    // Drops the handler of an earlier call, which would otherwise run as well. It removes each
    // connection made to this button's signals, including those made by users of the returned
    // pointer.
    fLauncher->disconnect();
    if (onClick)
        connect(fLauncher, &QToolButton::clicked, this, [onClick = std::move(onClick)] { onClick(); });
    return fLauncher;
}

void TRibbonGroup::SetCompact(bool compact)
{
    if (compact == fCompact)
        return;
    fCompact = compact;
    for (QToolButton* b : fSmallButtons) {
        // Such a button shows only its icon in both states, so its style must not be reset to
        // text.
        if (b->property("IconOnly").toBool())
            continue;
        // A button without an icon keeps its text even when compact, or it would be blank.
        const bool hasIcon = b->defaultAction() && !b->defaultAction()->icon().isNull();
        b->setToolButtonStyle(!hasIcon ? Qt::ToolButtonTextOnly
                              : compact ? Qt::ToolButtonIconOnly
                                        : Qt::ToolButtonTextBesideIcon);
    }
    refreshCaption();
    // The grid caches its size until the next layout pass; the page measures now.
    fGrid->invalidate();
    layout()->invalidate();
    updateGeometry();
}

void TRibbonGroup::paintEvent(QPaintEvent* e)
{
    QFrame::paintEvent(e);
    QPainter p(this);
    p.setPen(QColor(200, 200, 200));
    // Draws the line that separates the group from its right neighbour, a little short of both
    // ends.
    p.drawLine(width() - 1, ScaleForDpi(4), width() - 1, height() - ScaleForDpi(4));
}

// --- page ----------------------------------------------------------------------

TRibbonPage::TRibbonPage(const QString& name, int tag, QWidget* parent) : QWidget(parent), fTag(tag)
{
    setObjectName(name);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(ScaleForDpi(2), 0, ScaleForDpi(2), 0);
    row->setSpacing(0);
    // The stretch stays the last item and takes the spare width, which keeps the groups at the
    // left.
    row->addStretch(1);
    // The groups never widen the window: a page too narrow for them makes
    // them compact, and what still does not fit is cut off at the right.
    row->setSizeConstraint(QLayout::SetNoConstraint);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

TRibbonGroup* TRibbonPage::AddGroup(const QString& name, const QString& caption)
{
    auto* g = new TRibbonGroup(name, this);
    g->SetCaption(caption);
    auto* row = static_cast<QHBoxLayout*>(layout());
    // Inserted before the closing stretch: with two groups present count() is 3, and the new one
    // goes in at 2.
    row->insertWidget(row->count() - 1, g);
    fGroups.push_back(g);
    return g;
}

TRibbonGroup* TRibbonPage::Group(const QString& name) const
{
    // The first exact match wins; an unknown name gives null.
    for (TRibbonGroup* g : fGroups)
        if (g->objectName() == name)
            return g;
    return nullptr;
}

// Shows as many groups in full as the width allows. With a width of 300, margins of 4 and groups
// of 120, 120 and 100 the total is 344; the right one compact at 60 gives 304, the middle one at
// 70 gives 254, and the left one stays full.
void TRibbonPage::FitGroups()
{
    // Changing groups below can lead back here, so a nested call returns at once. A page without
    // width has nothing to fit.
    if (fFitting || width() <= 0)
        return;
    fFitting = true;
    const auto total = [this] {
        int w = layout()->contentsMargins().left() + layout()->contentsMargins().right();
        for (TRibbonGroup* g : fGroups)
            if (!g->isHidden()) {
                // A cached size would still be that of the former state. Hidden groups take no
                // room and are not counted.
                g->layout()->invalidate();
                w += g->sizeHint().width();
            }
        return w;
    };
    // Compared with the outcome below to tell a real change from one made only to measure.
    std::vector<bool> before;
    for (TRibbonGroup* g : fGroups)
        before.push_back(g->Compact());
    // Starting from full size each time lets groups grow back when the page gets wider.
    for (TRibbonGroup* g : fGroups)
        g->SetCompact(false);
    // The groups on the right give way first, as they do on any ribbon.
    for (auto it = fGroups.rbegin(); it != fGroups.rend() && total() > width(); ++it)
        if (!(*it)->isHidden())
            (*it)->SetCompact(true);
    bool changed = false;
    for (size_t i = 0; i < fGroups.size(); ++i)
        changed = changed || fGroups[i]->Compact() != before[i];
    if (!changed) {
        // Measuring switched groups to full and back. Their layouts settle
        // here, so the round trip asks for no later layout pass: that pass
        // would measure again, and the page would lay itself out for ever.
        for (TRibbonGroup* g : fGroups) {
            g->layout()->activate();
            QCoreApplication::removePostedEvents(g, QEvent::LayoutRequest);
        }
        layout()->activate();
        QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
    }
    fFitting = false;
}

void TRibbonPage::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    FitGroups();
}

bool TRibbonPage::event(QEvent* e)
{
    // The base class goes first, so the groups are measured after it has dealt with the event. A
    // layout request follows a change of content, and Show covers a page that was hidden while
    // things changed.
    const bool r = QWidget::event(e);
    if (e->type() == QEvent::LayoutRequest || e->type() == QEvent::Show)
        FitGroups();
    return r;
}

// --- ribbon --------------------------------------------------------------------

TRibbon::TRibbon(QWidget* parent) : QWidget(parent)
{
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    fMarker = new TRibbonMarkerRow(this);
    fMarker->setObjectName(QStringLiteral("RibbonMarkerRow"));
    fMarker->setFixedHeight(ScaleForDpi(22));
    col->addWidget(fMarker);
    auto* tabRow = new QHBoxLayout();
    tabRow->setContentsMargins(0, 0, 0, 0);
    tabRow->setSpacing(ScaleForDpi(2));
    fFileButton = new QToolButton(this);
    fFileButton->setObjectName(QStringLiteral("RibbonFileButton"));
    fFileButton->setText(QStringLiteral("File"));
    fFileButton->setAutoRaise(false);
    fFileButton->setFocusPolicy(Qt::TabFocus);
    tabRow->addWidget(fFileButton, 0, Qt::AlignBottom);
    fTabs = new TRibbonTabBar(this);
    fTabs->setObjectName(QStringLiteral("RibbonTabs"));
    fTabs->setDrawBase(false);
    fTabs->setExpanding(false);
    // Too many tabs for the row: their captions shorten rather than scroll
    // out of sight.
    fTabs->setUsesScrollButtons(false);
    fTabs->setElideMode(Qt::ElideRight);
    // The style sheet fixes the padding inside each tab, scaled like the other distances.
    fTabs->setStyleSheet(QStringLiteral("QTabBar::tab { padding: %1px %2px; }").arg(ScaleForDpi(3)).arg(ScaleForDpi(3)));
    QFont tabFont = fTabs->font();
    // A tab font of 10 points becomes 9.
    tabFont.setPointSizeF(tabFont.pointSizeF() * 0.9);
    fTabs->setFont(tabFont);
    fTabs->setDocumentMode(true);
    tabRow->addWidget(fTabs, 1, Qt::AlignBottom);
    col->addLayout(tabRow);
    fStack = new QStackedWidget(this);
    fStack->setObjectName(QStringLiteral("RibbonPages"));
    fStack->setFrameShape(QFrame::StyledPanel);
    fStack->setFixedHeight(ScaleForDpi(100));
    col->addWidget(fStack);
    // Runs for user clicks and for changes made in code. When no tab is current i is -1: the stack
    // stays as it is and OnPageChanged receives null.
    connect(fTabs, &QTabBar::currentChanged, this, [this](int i) {
        if (i >= 0 && i < fStack->count())
            fStack->setCurrentIndex(i);
        // The tabs' places may differ after a change of selection, so the span is measured again
        // under the same caption.
        UpdateContextualMarker(fSpanCaption);
        if (OnPageChanged)
            OnPageChanged(PageAt(i));
    });
    connect(fFileButton, &QToolButton::clicked, this, [this] {
        if (OnFileButtonClick)
            OnFileButtonClick();
    });
}

QColor TRibbon::ContextualColour() { return QColor(230, 150, 20); }

// Appends to the stack, the tab bar and fPages in one go, which keeps their indexes equal. The
// other methods rely on this, so a page must not be added or moved in only one of them.
TRibbonPage* TRibbon::AddPage(const QString& name, const QString& caption, int tag, const QString& hint)
{
    auto* page = new TRibbonPage(name, tag, fStack);
    fStack->addWidget(page);
    // The tab bar selects its first tab inside addTab and would signal before fPages holds the
    // page. Blocked, adding a page does not raise OnPageChanged.
    const QSignalBlocker block(fTabs);
    const int i = fTabs->addTab(caption);
    // The painting and the marker read the tag from here; 1 makes the tab contextual.
    fTabs->setTabData(i, tag);
    fTabs->setTabToolTip(i, hint);
    fPages.push_back(page);
    // The signal is blocked, so the first page is selected in the bar and the stack by hand.
    if (fTabs->currentIndex() < 0 || fPages.size() == 1) {
        fTabs->setCurrentIndex(0);
        fStack->setCurrentIndex(0);
    }
    return page;
}

TRibbonPage* TRibbon::PageAt(int index) const
{
    // The range test comes before the conversion to size_t, which would turn -1 into a huge index.
    return index >= 0 && index < PageCount() ? fPages[size_t(index)] : nullptr;
}

// Compares pointers only, so null or a page of another ribbon gives -1, which the callers treat as
// unknown.
int TRibbon::IndexOf(const TRibbonPage* page) const
{
    for (size_t i = 0; i < fPages.size(); ++i)
        if (fPages[i] == page)
            return int(i);
    return -1;
}

TRibbonPage* TRibbon::Page(const QString& name) const
{
    for (TRibbonPage* p : fPages)
        if (p->objectName() == name)
            return p;
    return nullptr;
}

// Searches the pages in order and returns the first match. Where pages share group names, the
// overload with a page name picks the right one.
TRibbonGroup* TRibbon::Group(const QString& name) const
{
    for (TRibbonPage* p : fPages)
        if (TRibbonGroup* g = p->Group(name))
            return g;
    return nullptr;
}

TRibbonGroup* TRibbon::Group(const QString& pageName, const QString& groupName) const
{
    TRibbonPage* p = Page(pageName);
    return p ? p->Group(groupName) : nullptr;
}

// The group is only compared by address, so null simply finds nothing.
TRibbonPage* TRibbon::PageOf(const TRibbonGroup* group) const
{
    for (TRibbonPage* p : fPages)
        for (TRibbonGroup* g : p->Groups())
            if (g == group)
                return p;
    return nullptr;
}

// The tab bar is the only holder of the caption; an unknown page gives an empty string.
QString TRibbon::PageCaption(const TRibbonPage* page) const
{
    const int i = IndexOf(page);
    return i >= 0 ? fTabs->tabText(i) : QString();
}

void TRibbon::SetPageCaption(TRibbonPage* page, const QString& caption)
{
    if (const int i = IndexOf(page); i >= 0)
        fTabs->setTabText(i, caption);
}

void TRibbon::SetPageHint(TRibbonPage* page, const QString& hint)
{
    if (const int i = IndexOf(page); i >= 0)
        fTabs->setTabToolTip(i, hint);
}

bool TRibbon::PageVisible(const TRibbonPage* page) const
{
    const int i = IndexOf(page);
    // An unknown page counts as not visible.
    return i >= 0 && fTabs->isTabVisible(i);
}

void TRibbon::SetPageVisible(TRibbonPage* page, bool visible)
{
    const int i = IndexOf(page);
    // Returns early for an unknown page and when nothing would change.
    if (i < 0 || fTabs->isTabVisible(i) == visible)
        return;
    fTabs->setTabVisible(i, visible);
    // The bar moves off a tab it hides; the stack follows it.
    if (fTabs->currentIndex() >= 0)
        fStack->setCurrentIndex(fTabs->currentIndex());
}

bool TRibbon::PageEnabled(const TRibbonPage* page) const
{
    const int i = IndexOf(page);
    return i >= 0 && fTabs->isTabEnabled(i);
}

TRibbonPage* TRibbon::ActivePage() const { return PageAt(fTabs->currentIndex()); }

void TRibbon::SetActivePage(TRibbonPage* page)
{
    const int i = IndexOf(page);
    if (i < 0)
        return;
    // A hidden page is made visible first, so that activating it also brings its tab back.
    if (!fTabs->isTabVisible(i))
        fTabs->setTabVisible(i, true);
    fTabs->setCurrentIndex(i);
    // If the tab is already current the bar sends no signal, so the stack is set here as well.
    fStack->setCurrentIndex(i);
}

// The result follows tab order, since fPages and the tabs share their indexes.
std::vector<TRibbonPage*> TRibbon::VisiblePages() const
{
    std::vector<TRibbonPage*> out;
    for (int i = 0; i < PageCount(); ++i)
        if (fTabs->isTabVisible(i))
            out.push_back(fPages[size_t(i)]);
    return out;
}

QString TRibbon::ContextualCaption() const
{
    // A row of 21 pixels or less has no room for the text: at 22 the caption is returned, at 21 it
    // is empty and only the coloured band is painted.
    return fUseTabGroups && !fSpan.isEmpty() && MarkerRowHeight() > 21 ? fSpanCaption : QString();
}

void TRibbon::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The tabs shift and shorten with the width, so the span is measured again with the caption
    // kept from before.
    UpdateContextualMarker(fSpanCaption);
}

int TRibbon::MarkerRowHeight() const { return fMarker->height(); }

// A negative height counts as 0, which hides the row.
void TRibbon::SetMarkerRowHeight(int px) { fMarker->setFixedHeight(std::max(0, px)); }

// Finds the first and last visible contextual tabs and spans from the left of one to the right of
// the other, including any tab in between. Tabs covering 200 to 260 and 320 to 380 give a span
// from 200 to 380. Without such a tab, or with fUseTabGroups off, the span stays empty and the row
// paints nothing.
void TRibbon::UpdateContextualMarker(const QString& caption)
{
    fSpan = QRect();
    if (fUseTabGroups) {
        int first = -1, last = -1;
        for (int i = 0; i < fTabs->count(); ++i)
            if (fTabs->isTabVisible(i) && fTabs->tabData(i).toInt() == 1) {
                if (first < 0)
                    first = i;
                last = i;
            }
        if (first >= 0) {
            const QRect a = fTabs->tabRect(first), b = fTabs->tabRect(last);
            // Tab rectangles are relative to the tab bar, which starts to the right of the File
            // button, so they are mapped to the ribbon.
            const QPoint l = fTabs->mapTo(this, a.topLeft()), r = fTabs->mapTo(this, b.topRight());
            // A QRect built from two points includes both corners, hence the last row is the
            // height less 1.
            fSpan = QRect(QPoint(l.x(), 0), QPoint(r.x(), fMarker->height() - 1));
        }
    }
    // Stored even when the span is empty, so the caption is there again once a contextual tab
    // appears and the span is next computed.
    fSpanCaption = caption;
    fMarker->update();
    fTabs->update();
}

} // namespace plat
