#pragma once
// TWorkshopFooter: the strip under the label designer's page. It holds the
// numbered build strip (filled by the window), the page button ("Page n/m"),
// the page scroll bar and slider with their step buttons, the zoom and the
// fit and find shortcuts. It shows the paging it is given and tells what the
// user asks through its signals; the buttons that repeat a ribbon command
// run the designer's action of that name. When the footer is too narrow the
// shortcuts go first, then the page controls move to a second row.
#include <QLabel>
#include <QPointer>
#include <QSlider>
#include <QWidget>

#include <functional>
#include <vector>

class QAction;
class QHBoxLayout;
class QScrollBar;
class QToolButton;

// The page slider: a horizontal slider that paints its tick texts (the
// texts come from OnGetTickMarkText, asked once per tick in order).
class TPageTrackBar : public QSlider {
public:
    explicit TPageTrackBar(QWidget* parent);
    std::function<QString(int index)> OnGetTickMarkText;
    int TickStep() const { return fStep; }
    void SetTickStep(int step);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    int fStep = 1;
};

class TWorkshopFooter : public QWidget {
    Q_OBJECT
public:
    // action: the designer's action by name; the page, zoom and shortcut
    // buttons run those actions.
    TWorkshopFooter(QWidget* parent, std::function<QAction*(const QString&)> action);

    // ---- controls (the names tests find them by) ----
    QWidget* pnlBuild = nullptr; // the numbered build strip
    QToolButton* spdGotoPage = nullptr;
    QWidget* pnlNavScroll = nullptr;
    QScrollBar* sbPages = nullptr;
    QToolButton *btnFirstPage = nullptr, *btnPageLeft = nullptr, *btnPageRight = nullptr, *btnLastPage = nullptr,
                *btnPrevPage = nullptr, *btnNextPage = nullptr;
    TPageTrackBar* trackPages = nullptr;
    QWidget* pnlScale = nullptr;
    QToolButton *btnZoomIn = nullptr, *btnZoomOut = nullptr, *btnScale = nullptr;
    // The fit and zoom shortcuts, the longest and shortest data, and the two
    // property pages, beside the zoom.
    QWidget *pnlScaleShortcuts = nullptr, *pnlFind = nullptr;
    QToolButton *btnGotoFormatting = nullptr, *btnGotoProperties = nullptr;

    // ---- paging shown (index 0-based) ----
    // The page button's text, the jump hints, the bar, the slider, and the
    // page controls shown only for more than one page.
    void ShowPages(int index, int count);
    // The slider's range, value, jump and labelled ticks for the room it has.
    void ShowPageTrack(int index, int count);
    void ShowPageScroll(int index, int count);
    void ShowPageIndex(int index);
    // One page until the template is laid out.
    void ResetPages();
    // While the pointer is over the scroll bar, the page it went to shows
    // above it (the page button's text).
    void ShowPageHint();
    // The labelled ticks of the slider, one flag per page.
    const std::vector<bool>& PageShowEvery() const { return fPageShowEvery; }

signals:
    void gotoPageClicked();
    void scaleClicked();
    // The scroll bar's or the slider's value (the 1-based page).
    void pageScrolled(int page);
    void pageTracked(int page);
    void trackDragged();
    // The page controls' room changed: the slider's ticks want laying out.
    void trackResized();
    void formattingPageClicked();
    void propertiesPageClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildPageControls();
    void buildShortcuts();
    void layoutRows();

    std::function<QAction*(const QString&)> fAction;
    QHBoxLayout* fRow = nullptr;
    QHBoxLayout* fWrapRow = nullptr;
    bool fWrapped = false;
    int fPageCount = 0;
    std::vector<bool> fPageShowEvery;
    int fPrevTickMark = 0;
    // Made as the pointer first enters the scroll bar, hidden as it leaves.
    QPointer<QLabel> fPageHint;
};
