#pragma once
// A ribbon-style tool bar over plain Qt widgets, shared by the designers:
// a marker row, a tab row (a File button before the tabs) and a stack of
// pages. A page is a row of groups; a group is a frame of controls laid out
// in columns of up to three rows above its caption, with an optional
// launcher button beside the caption.
//
// Pages carry a tag: 0 for a page that is always shown, 1 for a contextual
// page shown for a selection. The contextual marker spans the visible tag-1
// tabs: a band in the marker row (captioned when the row is taller than
// 21 px) and a coloured edge on each of those tabs.
//
// When a page is too narrow for its groups, groups from the right take their
// compact caption and show their small buttons as icons only, until the
// page fits.
//
// Pages and groups are found by object name ("pageShapes", "tbFill"); group
// names are unique across the ribbon.
#include <QFrame>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QAction;
class QGridLayout;
class QLabel;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace plat {

class TRibbonGroup : public QFrame {
public:
    static constexpr int Rows = 3;

    TRibbonGroup(const QString& name, QWidget* parent);

    QString Caption() const { return fCaption; }
    void SetCaption(const QString& caption);
    // Empty: the caption is used.
    QString CompactCaption() const { return fCompactCaption; }
    void SetCompactCaption(const QString& caption);

    // A large button: icon over text, the full height of the group.
    QToolButton* AddLargeAction(QAction* action);
    // A small button: icon beside text, one row of the current column; a
    // button whose property "IconOnly" is true always shows its icon only.
    QToolButton* AddSmallAction(QAction* action);
    // Any control, in the next rows of the current column (a new column when
    // the current one has too few rows left).
    void AddWidget(QWidget* w, int rows = 1);
    // Any control, in a column of its own as tall as the group.
    void AddLargeWidget(QWidget* w);
    // A label over or beside its control, in one row.
    void AddLabeledWidget(QLabel* label, QWidget* w);
    // Ends the current column.
    void NewColumn();
    int ColumnCount() const { return fColumn + (fRow > 0 ? 1 : 0); }

    // The launcher: a small button at the caption's right end.
    QToolButton* SetLauncher(std::function<void()> onClick, const QString& hint);
    QToolButton* Launcher() const { return fLauncher; }

    bool Compact() const { return fCompact; }
    void SetCompact(bool compact);
    // The caption shown now (the compact one in compact mode).
    QString ShownCaption() const;
    // The tool buttons the group made for actions.
    const std::vector<QToolButton*>& ActionButtons() const { return fButtons; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void place(QWidget* w, int rows);
    void refreshCaption();

    QString fCaption, fCompactCaption;
    QGridLayout* fGrid = nullptr;
    QLabel* fCaptionLabel = nullptr;
    QToolButton* fLauncher = nullptr;
    std::vector<QToolButton*> fButtons, fSmallButtons;
    int fColumn = 0, fRow = 0;
    bool fCompact = false;
};

class TRibbonPage : public QWidget {
public:
    TRibbonPage(const QString& name, int tag, QWidget* parent);
    int Tag() const { return fTag; }
    TRibbonGroup* AddGroup(const QString& name, const QString& caption = QString());
    // nullptr for a name the page does not hold.
    TRibbonGroup* Group(const QString& name) const;
    const std::vector<TRibbonGroup*>& Groups() const { return fGroups; }
    // Puts the groups in full or compact mode for the page's width.
    void FitGroups();

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool event(QEvent* e) override;

private:
    int fTag;
    std::vector<TRibbonGroup*> fGroups;
    bool fFitting = false;
};

class TRibbon : public QWidget {
public:
    explicit TRibbon(QWidget* parent);

    TRibbonPage* AddPage(const QString& name, const QString& caption, int tag, const QString& hint = QString());
    int PageCount() const { return int(fPages.size()); }
    TRibbonPage* PageAt(int index) const;
    int IndexOf(const TRibbonPage* page) const;
    // nullptr for a name the ribbon does not hold.
    TRibbonPage* Page(const QString& name) const;
    // Any page's group, by name.
    TRibbonGroup* Group(const QString& name) const;
    TRibbonGroup* Group(const QString& pageName, const QString& groupName) const;
    // The page holding the group, or nullptr.
    TRibbonPage* PageOf(const TRibbonGroup* group) const;

    QString PageCaption(const TRibbonPage* page) const;
    void SetPageCaption(TRibbonPage* page, const QString& caption);
    void SetPageHint(TRibbonPage* page, const QString& hint);
    bool PageVisible(const TRibbonPage* page) const;
    void SetPageVisible(TRibbonPage* page, bool visible);
    bool PageEnabled(const TRibbonPage* page) const;
    TRibbonPage* ActivePage() const;
    // A hidden page is shown first: the tab of the active page is always visible.
    void SetActivePage(TRibbonPage* page);
    std::vector<TRibbonPage*> VisiblePages() const;

    QToolButton* FileButton() const { return fFileButton; }
    QTabBar* TabBar() const { return fTabs; }
    QStackedWidget* Stack() const { return fStack; }
    QWidget* MarkerRow() const { return fMarker; }

    // The contextual marker: the span, in the ribbon's coordinates, from the
    // left edge of the first to the right edge of the last visible tag-1 tab
    // (empty without one), captioned when the marker row is taller than
    // 21 px and tab groups are used; without tab groups no marker shows.
    void UpdateContextualMarker(const QString& caption);
    QRect ContextualSpan() const { return fSpan; }
    QString ContextualCaption() const;
    bool UseTabGroups() const { return fUseTabGroups; }
    void SetUseTabGroups(bool use) { fUseTabGroups = use; }
    int MarkerRowHeight() const;
    void SetMarkerRowHeight(int px);
    static QColor ContextualColour();

    // After the active page changed (also by a click on a tab).
    std::function<void(TRibbonPage* page)> OnPageChanged;
    std::function<void()> OnFileButtonClick;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QWidget* fMarker = nullptr;
    QTabBar* fTabs = nullptr;
    QStackedWidget* fStack = nullptr;
    QToolButton* fFileButton = nullptr;
    std::vector<TRibbonPage*> fPages;
    QRect fSpan;
    QString fSpanCaption; // as asked for; shown only where it fits
    bool fUseTabGroups = true;
};

} // namespace plat
