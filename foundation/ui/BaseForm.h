#pragma once
// TBaseForm: base of every window of both programs: one font, centring on
// the first show, pulling the window back onto the screen, even spacing of
// the action buttons of a button panel, and a stacking layout that sizes the
// window from the panels it shows. Panels are plat::Panel; stacking panels
// carry a non-zero tag and an alignment (platform/ui).
#include "foundation/ui/Ui.h"

// True only while SetFormHeightFromPanels assigns a client height.
extern bool PanelLayoutBusy;

class TBaseForm : public plat::Form {
public:
    explicit TBaseForm(QWidget* parent = nullptr);

    bool FirstTime = true;
    bool SaveInDesktop = true;

    void SpaceActionButtonsInPanel(QWidget* pnl);
    void SetFormHeightFromPanels();
    int FixPanelLayout(QWidget* base, int gap);

    // Placement on show (exposed for tests): the window's new geometry.
    static QRect PlaceOnShow(const QRect& window, const QSize& screen, bool firstTime);
    // The geometry that centres a window on its owner's frame, pulled back
    // onto the screen (exposed for tests).
    static QRect CentreOn(const QRect& window, const QRect& owner, const QRect& screen);
    // Centres the window on its owner: the parent's window, else the window
    // that was active when it was asked for (the main window, for a command).
    void CentreOnOwner();
    // Height a control adds to a stacked window (recursive).
    static int StackedContribution(QWidget* w);
    // Children of a container in stacking order.
    static QList<QWidget*> StackingOrder(QWidget* container);

protected:
    // Font, first-show centring and keep-on-screen, then the show itself.
    virtual void DoShow();
    void showEvent(QShowEvent* e) override;
};
