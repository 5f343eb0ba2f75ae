// TfrmPatchPanel: its header, pages, commands and the map's cells, as the window is made.
#include "panels/frmPatchPanel1.h"

#include "designer/ui/DesignBoxWidget.h"
#include "designitems/DesignBoxHelper.h"
#include "document/DataStreams.h"
#include "document/JobSet.h"
#include "document/TextField.h"
#include "editing/DataEntryMap.h"
#include "editing/EditingShell.h"
#include "foundation/regutils.h"
#include "foundation/ui/Confirm.h"
#include "panels/PanelCombos.h"
#include "panels/PanelFavouritesFill.h"
#include "panels/PanelViewController.h"
#include "panels/dlgStringValue1.h"
#include "panels/frmPanelCompositeManager1.h"
#include "panels/frmShader.h"
#include "panels/model/Designer_Labels.h"
#include "panels/model/Designer_Panel.h"
#include "panels/model/PanelCommands.h"
#include "panels/model/classQzThermalRollPapers.h"
#include "platform/rtl/Format.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

using enum TAlignment;

namespace {

using namespace panelcombos;

} // namespace

// The map's cells: the build colour of the active split (of every split
// while build colours are on), white elsewhere in build columns.
class TPatchPanelMapDelegate : public QStyledItemDelegate {
public:
    // The window is the delegate's QObject parent, so Qt deletes the delegate along with it and
    // fWindow cannot outlive the window it points to.
    TPatchPanelMapDelegate(TfrmPatchPanel* w) : QStyledItemDelegate(w), fWindow(w) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The base class's paint is not called, so the standard text, selection and focus drawing
        // do not happen: a cell shows just what drawMapCell paints. The rectangle is in the
        // coordinates of the map's viewport.
        fWindow->drawMapCell(*p, option.rect, index.row(), index.column());
    }

private:
    TfrmPatchPanel* fWindow;
};

// ---------------------------------------------------------------------------
// Layout

void TfrmPatchPanel::buildUi()
{
    // Builds the window from top to bottom: header, toolbar, settings pages, canvases, footer,
    // then the startup panel and the menu. The order matters beyond looks, because the commands
    // must exist before the buttons, pages and menu items that take them.
    auto* root = flush(new QVBoxLayout(this));

    // Tight: the part number and its needed length keep to a 1024 px screen
    // beside the data entry.
    const auto [header, hl] = newBar(this, "pnlHeader", {4, 4, 4, 4});
    hl->setSpacing(4);
    auto* title = new QLabel(QStringLiteral("<b>%1</b>").arg(PatchPanelCaption), header);
    lblHeader = newNamed<QLabel>("lblHeader", QStringLiteral("<no template>"), header);
    hl->addWidget(title);
    hl->addWidget(lblHeader, 1);
    // Must come before the loop below and before the page builders. They copy the action pointers
    // while building, so a command made later would not reach its button.
    buildActions();
    for (QAction* a : {actFileSaveAs, actPrintLabels, actDataEntry, actAddtoFavourites}) {
        auto* b = new QToolButton(header);
        // The button takes its text, tooltip, enabled and checked state from the action and
        // follows later changes, so nothing else here needs to keep them in step.
        b->setDefaultAction(a);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        hl->addWidget(b);
    }
    btnMenu = newButton(header, QStringLiteral("Menu"), "btnMenu");
    btnMenu->setToolTip(QStringLiteral("Patch Panel Menu (Shortcut key is F10)"));
    connect(btnMenu, &QToolButton::clicked, this, [this] {
        btnMenu->setProperty("Tag", 1);
        // mnuPanel is made at the end of buildUi. The handler reads the member when the button is
        // clicked, so connecting it this early works. popup returns at once and does not wait for
        // a choice.
        mnuPanel->popup(btnMenu->mapToGlobal(QPoint(0, 0)));
    });
    hl->addWidget(btnMenu);
    root->addWidget(header);

    const auto [toolbar, tl] = newBar(this, "pnlTopToolbar", {4, 0, 4, 0});
    // The position in this list is the page number handed to ShowSettingsPage, so it must match
    // the order in which the pages are added to pagesRibbon below: Data Entry is 3 in both.
    const QStringList pages{QStringLiteral("Favourites"), QStringLiteral("Panel Design"), QStringLiteral("Label Design"),
                            QStringLiteral("Data Entry"), QStringLiteral("Settings")};
    for (int i = 0; i < pages.size(); ++i) {
        auto* b = newButton(toolbar, pages[i], "btnPage");
        b->setCheckable(true);
        // Qt groups auto-exclusive buttons by their parent: checking one page button unchecks the
        // one before. The video, Linkware and Close buttons share the toolbar but are not given
        // this flag here.
        b->setAutoExclusive(true);
        connect(b, &QToolButton::clicked, this, [this, i] { ShowSettingsPage(i); });
        tl->addWidget(b);
        pageButtons.push_back(b);
    }
    pageButtons[4]->setToolTip(QStringLiteral("Display units, rulers and view settings"));
    tl->addStretch(1);
    auto* video = new QToolButton(toolbar);
    video->setDefaultAction(actHelpVideo);
    tl->addWidget(video);
    btnLinkware = newButton(toolbar, QStringLiteral("Linkware™ Live"), "btnLinkware");
    connect(btnLinkware, &QToolButton::clicked, this, [this] {
        // The callback is optional; with none set, the click does nothing.
        if (OnActionRequest)
            OnActionRequest(this, QStringLiteral("actSegImpLinkwareLiveLabels"));
    });
    tl->addWidget(btnLinkware);
    auto* close = newButton(toolbar, QStringLiteral("Close"), "btnClose");
    connect(close, &QToolButton::clicked, this, [this] { CloseHostForm(); });
    tl->addWidget(close);
    root->addWidget(toolbar);

    pagesRibbon = newNamed<QStackedWidget>("pagesRibbon", this);
    // The order of these five calls fixes the page numbers used by the toolbar buttons and the
    // menu. The stack takes ownership of the pages, which their builders return without a parent.
    pagesRibbon->addWidget(buildFavouritesPage());
    pagesRibbon->addWidget(buildPanelDesignPage());
    pagesRibbon->addWidget(buildLabelDesignPage());
    pagesRibbon->addWidget(buildDataEntryPage());
    pagesRibbon->addWidget(buildSettingsPage());
    // The pages show no tabs: their names are for assistive tools.
    const QStringList pageNames{QStringLiteral("Favourites"), QStringLiteral("Panel Design"),
                                QStringLiteral("Label Design"), QStringLiteral("Data Entry"),
                                QStringLiteral("Units && Settings")};
    // Names are set while the stack still holds the bare pages, so they stay on the pages and not
    // on the scroll areas wrapped around them later. The doubled ampersand is for captions that
    // treat one as a shortcut mark; here "Units && Settings" becomes "Units & Settings".
    for (int i = 0; i < pagesRibbon->count() && i < pageNames.size(); ++i)
        pagesRibbon->widget(i)->setAccessibleName(QString(pageNames[i]).replace(QStringLiteral("&&"), QStringLiteral("&")));
    // As high as its highest page: the canvases take the rest.
    fPageControlHeight = 0;
    // A first height, taken from the pages at their natural size. FitSettingsPages measures them
    // again once their lists are narrowed and replaces this value when it has wrapped at least one
    // page.
    for (int i = 0; i < pagesRibbon->count(); ++i)
        fPageControlHeight = std::max(fPageControlHeight, pagesRibbon->widget(i)->sizeHint().height());
    pagesRibbon->setFixedHeight(fPageControlHeight);
    root->addWidget(pagesRibbon);
    // Needs the five pages in the stack. It puts each one inside a QScrollArea at the same index,
    // so the page numbers stay valid, but from here on pagesRibbon->widget(i) returns the scroll
    // area and not the page itself. With a highest page of 180 and a scroll bar of 16, the ribbon
    // ends up 196 pixels high.
    FitSettingsPages();

    pagesDesigner = newNamed<QStackedWidget>("pagesDesigner", this);
    fDesignBox = newNamed<TDesignBoxWidget>("PanelPreview", pagesDesigner);
    fLabelBox = newNamed<TDesignBoxWidget>("LabelPreview", pagesDesigner);
    // The panel canvas is index 0 and the label canvas index 1, the same numbers that
    // actPanelPreview and actLabelPreview hand to ShowDesignPage.
    pagesDesigner->addWidget(fDesignBox);
    pagesDesigner->addWidget(fLabelBox);
    // The stretch of 1 gives the canvases the height left over by the bars and the fixed-height
    // ribbon.
    root->addWidget(pagesDesigner, 1);

    const auto [footer, fl] = newBar(this, "pnlFooter", {4, 2, 4, 2});
    auto* zoomOut = newButton(footer, QStringLiteral("-"), "btnZoomOut");
    auto* zoomIn = newButton(footer, QStringLiteral("+"), "btnZoomIn");
    btnScale = newButton(footer, QStringLiteral("100%"), "btnScale");
    btnScale->setToolTip(QStringLiteral("Click to return to 100% scaling"));
    connect(zoomOut, &QToolButton::clicked, this, [this] { ZoomOut(); });
    connect(zoomIn, &QToolButton::clicked, this, [this] { ZoomIn(); });
    connect(btnScale, &QToolButton::clicked, this,
            [this] { TPanelViewController::LaunchScaleDlg(this, *currentBox()); });
    auto* preview = new QToolButton(footer);
    preview->setDefaultAction(actPanelPreview);
    auto* print = new QToolButton(footer);
    // Despite the variable's name this button shows the label preview; printing is the
    // actPrintLabels button in the header.
    print->setDefaultAction(actLabelPreview);
    cmbBuildNav = newCombo(footer, "cmbBuildNav");
    cmbBuildNav->setMinimumWidth(90);
    // This list and cmbBuildNav2 on the label page do the same job. Each passes itself to
    // BuildNavChosen, which can then read the choice from the list that was used.
    OnUserChange(cmbBuildNav, &QComboBox::activated, [this] { BuildNavChosen(cmbBuildNav); });
    btnPrevPanel = newButton(footer, QStringLiteral("<"), "btnPrevPanel");
    btnNextPanel = newButton(footer, QStringLiteral(">"), "btnNextPanel");
    lblNavigator = newNamed<QLabel>("pnlNavigator", footer);
    connect(btnPrevPanel, &QToolButton::clicked, this, [this] {
        // The step is taken from the designer's own index, not from a copy held here, and
        // RefreshNavigation follows so that the footer shows the index the designer ended up with.
        fDesigner->SetPanelIndex(fDesigner->PanelIndex() - 1);
        RefreshNavigation();
    });
    connect(btnNextPanel, &QToolButton::clicked, this, [this] {
        fDesigner->SetPanelIndex(fDesigner->PanelIndex() + 1);
        RefreshNavigation();
    });
    lblPageSizeInfo = newNamed<QLabel>("lblPageSizeInfo", footer);
    // The element type is spelled out because the list mixes QToolButton and QComboBox pointers,
    // from which the compiler cannot deduce one common type.
    for (QWidget* w : std::initializer_list<QWidget*>{zoomOut, zoomIn, btnScale, preview, print, cmbBuildNav})
        fl->addWidget(w);
    fl->addStretch(1);
    for (QWidget* w : std::initializer_list<QWidget*>{lblPageSizeInfo, btnPrevPanel, lblNavigator, btnNextPanel})
        fl->addWidget(w);
    root->addWidget(footer);

    // Comes after the pages because choosing a roll in the startup panel also writes to
    // cmbRollHeight on the label page.
    buildStartupPanel();

    mnuPanel = newNamed<QMenu>("mnuPanel", this);
    mnuPanel->addAction(QStringLiteral("Close Menu"));
    mnuPanel->addSeparator();
    // Items that run a command under the menu's own words.
    const auto twin = [this](const QString& caption, QAction* command) {
        // A second action is needed because one QAction has one text, and the command's own text
        // is already used on the buttons. The object name is the command's with "Menu" added, so
        // actPrintLabels gives actPrintLabelsMenu.
        QAction* a = mnuPanel->addAction(caption);
        a->setObjectName(command->objectName() + QStringLiteral("Menu"));
        a->setCheckable(command->isCheckable());
        a->setChecked(command->isChecked());
        // Keeps the item's check mark in step with the command without a loop. If both are off and
        // the item is clicked, the item turns on, triggers the command, the command turns on and
        // sets the item to on again; that is no change, so no further signal is sent.
        connect(command, &QAction::toggled, a, &QAction::setChecked);
        // Triggering the command, rather than calling its handler, runs whatever is connected to
        // it and flips its checked state as a button press would. The command is also the
        // connection's context, so the link ends if the command is deleted.
        connect(a, &QAction::triggered, command, [command] { command->trigger(); });
        return a;
    };
    mnuPanel->addAction(actPanelPreview);
    twin(QStringLiteral("Label Preview"), actLabelPreview);
    mnuPanel->addAction(actPrintLabels);
    mnuPanel->addSeparator();
    const QStringList menuPages{QStringLiteral("Favourites"), QStringLiteral("Panel Design"),
                                QStringLiteral("Label Design"), QStringLiteral("Data Entry"),
                                QStringLiteral("Settings && Units")};
    // As with the toolbar, the position in menuPages is the page number. It also ends the object
    // name, so mnuPage3 is the Data Entry item.
    for (int i = 0; i < menuPages.size(); ++i) {
        QAction* a = mnuPanel->addAction(QString(menuPages[i]).replace(QStringLiteral("&&"), QStringLiteral("&&")));
        a->setCheckable(true);
        a->setObjectName(QStringLiteral("mnuPage%1").arg(i));
        connect(a, &QAction::triggered, this, [this, i] { ShowSettingsPage(i); });
    }
    mnuPanel->addSeparator();
    mnuPanel->addAction(actOpenFavourites);
    mnuPanel->addAction(actAddtoFavourites);
    mnuPanel->addSeparator();
    twin(QStringLiteral("Save job as…"), actFileSaveAs);
    twin(QStringLiteral("Print job…"), actPrintLabels);
    mnuPanel->addSeparator();
    mnuPanel->addAction(actResetToDefaultFont);
    mnuPanel->addAction(actHelpVideo);
}

// Creates the commands, looks them up by name and connects their handlers. Buttons and menu items
// share these actions, so a command behaves the same wherever it is started. actPanelPreview and
// actLabelPreview are not looked up here, yet must be set by the time they are connected below.
void TfrmPatchPanel::buildActions()
{
    CreateCommands(panels::PatchPanelCommands());
    actAddtoFavourites = Command("actAddtoFavourites");
    actOpenFavourites = Command("actOpenFavourites");
    actApplyFavourite = Command("actApplyFavourite");
    actPrintLabels = Command("actPrintLabels");
    actFileSaveAs = Command("actFileSaveAs");
    actResetToDefaultFont = Command("actResetToDefaultFont");
    actHelpVideo = Command("actHelpVideo");
    actUseBuildColours = Command("actUseBuildColours");
    // The command's name differs from the member's: actShowStripLines holds
    // "actShowLabelStripLines". A search for the member's name will not find the command's
    // definition.
    actShowStripLines = Command("actShowLabelStripLines");
    actShowPageBreaks = Command("actShowPageBreaks");
    actPortLines = Command("actPortLines");
    actGroupLines = Command("actGroupLines");
    actGroupMarks = Command("actGroupMarks");
    actPanelMarks = Command("actPanelMarks");
    actTrailingMarks = Command("actTrailingMarks");

    connect(actPanelPreview, &QAction::triggered, this, [this] { ShowDesignPage(0); });
    connect(actLabelPreview, &QAction::triggered, this, [this] { ShowDesignPage(1); });
    connect(actAddtoFavourites, &QAction::triggered, this, [this] { AddToFavourites(); });
    connect(actOpenFavourites, &QAction::triggered, this, [this] {
        // The manager works on the window's own favourites through a borrowed pointer and in the
        // current unit of measure. It lives on the stack, so the configuration returned by
        // Selected is applied while the manager still exists.
        TfrmPanelCompositeManager m(this, fFavourites.get(), fMeasurementUnit);
        if (QWidget* host = HostForm())
            m.setGeometry(host->geometry());
        if (m.ShowModal() == plat::mrOk)
            if (const plat::JsonObject* c = m.Selected())
                ApplyConfiguration(*c, true);
        // Runs whatever the dialog's result, because the favourites may have been edited in the
        // manager before it was cancelled.
        FillFavourites();
        RefreshFavouriteState();
    });
    connect(actApplyFavourite, &QAction::triggered, this, [this] { ApplySelectedFavourite(); });
    connect(actPrintLabels, &QAction::triggered, this, [this] { PrintJob(); });
    connect(actFileSaveAs, &QAction::triggered, this, [this] { SaveJob(); });
    connect(actResetToDefaultFont, &QAction::triggered, this, [this] { ResetFont(); });
    connect(actHelpVideo, &QAction::triggered, this,
            [] { EditingShell().ShowVideo(QStringLiteral("QZ_Patch_Panels.mp4")); });
    OnUserChange(actUseBuildColours, &QAction::toggled, [this](bool on) {
        // Both designers hold their own copy of this option, so both must be told before the two
        // canvases are redrawn; otherwise the panel and its labels would be coloured by different
        // rules.
        fDesigner->SetuseBuildColours(on);
        fLabeller->SetuseBuildColours(on);
        WriteRegBool(QStringLiteral("Designer"), QStringLiteral("useBuildColours"), on);
        fDesignBox->Redraw(true);
        fLabelBox->Redraw(true);
        // The actions are made before the data entry page, so a toggle can come when there is no
        // map yet.
        if (grdDataEntryMap)
            grdDataEntryMap->viewport()->update();
    });
    OnUserChange(actShowStripLines, &QAction::toggled, [this](bool on) {
        // One command drives two settings of the labeller, the strip lines and the split edges, so
        // they must be changed together. The panel's canvas is not affected and is not redrawn.
        fLabeller->SetShowStripLines(on);
        fLabeller->VisualOptions().SetShowSplitEdges(on);
        WriteRegBool(QStringLiteral("Designer"), QStringLiteral("showStripLines"), on);
        fLabelBox->Redraw(true);
    });
    OnUserChange(actShowPageBreaks, &QAction::toggled, [this](bool on) {
        fLabeller->VisualOptions().SetShowPageBreaks(on);
        WriteRegBool(QStringLiteral("Designer"), QStringLiteral("ShowPageBreaks"), on);
        // Page breaks need the labels laid out again, where the strip lines above need just a
        // redraw.
        fLabeller->AutoLayout();
    });
    for (QAction* a : {actPortLines, actGroupLines})
        connect(a, &QAction::toggled, this, [this, a](bool on) {
            // toggled is also sent when code sets the check mark. While the window is loading its
            // controls, this guard keeps such a change from being written back to the designers.
            if (IsUpdating())
                return;
            // Sent to the panel's designer and to the labeller alike, so both canvases show the
            // same lines.
            for (TBaseDesigner* d : std::initializer_list<TBaseDesigner*>{fDesigner.get(), fLabeller.get()})
                a == actPortLines ? d->SetPortVertLines(on) : d->SetGroupVertLines(on);
        });
    for (QAction* a : {actGroupMarks, actPanelMarks, actTrailingMarks})
        connect(a, &QAction::toggled, this, [this, a](bool on) {
            if (IsUpdating())
                return;
            // The marks are one set, so it is read, changed and written back whole; marks
            // belonging to the other two commands survive. With cmGroup set, turning on
            // actTrailingMarks gives cmGroup, cmJobStart and cmJobEnd; turning it off again leaves
            // cmGroup.
            TCutMarks m = fLabeller->CutMarks();
            auto set = [&](TCutMark k) { on ? m.Include(k) : m.Exclude(k); };
            if (a == actGroupMarks)
                set(cmGroup);
            else if (a == actPanelMarks)
                set(cmPanel);
            else {
                set(cmJobStart);
                set(cmJobEnd);
            }
            fLabeller->SetCutMarks(m);
        });
}

// Lays out a grid with captions in row 0, lists in row 1, the dimensions in row 2 and a stretch
// below. The lists get no items here and must be filled before their handlers are of use.
QWidget* TfrmPatchPanel::buildPanelDesignPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabPanelDesign"));
    auto* g = new QGridLayout(page);
    cmbPanelType = newCombo(page, "cmbPanelType");
    cmbRowCount = newCombo(page, "cmbRowCount");
    cmbGroupCount = newCombo(page, "cmbGroupCount");
    cmbPortsPerGroup = newCombo(page, "cmbPortsPerGroup");
    cmbDataOrder = newCombo(page, "cmbDataOrder");
    g->addWidget(new QLabel(QStringLiteral("Panel Type"), page), 0, 0);
    g->addWidget(cmbPanelType, 1, 0);
    g->addWidget(new QLabel(QStringLiteral("Rows per Panel"), page), 0, 1);
    g->addWidget(cmbRowCount, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Groups per Row"), page), 0, 2);
    g->addWidget(cmbGroupCount, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Ports per Group"), page), 0, 3);
    g->addWidget(cmbPortsPerGroup, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Numbering direction:"), page), 0, 4);
    g->addWidget(cmbDataOrder, 1, 4);

    auto edit = [page](const char* name) {
        auto* e = new QLineEdit(page);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaximumWidth(70);
        return e;
    };
    auto unitLabel = [page] {
        // Called three times, so three labels share the name lblUnit: findChild would return a
        // single one of them, findChildren the whole set. A change of unit has to reach all three,
        // since their text starts as "mm".
        auto* l = newNamed<QLabel>("lblUnit", QStringLiteral("mm"), page);
        return l;
    };
    txtPortWidth = edit("txtPortWidth");
    txtPortSpacing = edit("txtPortSpacing");
    txtPortGroupSpacing = edit("txtPortGroupSpacing");
    txtLeftMargin = edit("txtLeftMargin");
    // Hidden and left out of the layout, but still a live field: code can read and set its text,
    // and it is wired to the edit timer with the other three.
    txtLeftMargin->hide();
    btnPortWidthUp = newButton(page, QStringLiteral("▲"), "btnPortWidthUp");
    btnPortWidthDown = newButton(page, QStringLiteral("▼"), "btnPortWidthDown");
    connect(btnPortWidthUp, &QToolButton::clicked, this, [this] { StepPortWidth(true); });
    connect(btnPortWidthDown, &QToolButton::clicked, this, [this] { StepPortWidth(false); });
    btnPortSpacingUp = newButton(page, QStringLiteral("▲"), "btnPortSpacingUp");
    btnPortSpacingDown = newButton(page, QStringLiteral("▼"), "btnPortSpacingDown");
    btnGroupSpacingUp = newButton(page, QStringLiteral("▲"), "btnGroupSpacingUp");
    btnGroupSpacingDown = newButton(page, QStringLiteral("▼"), "btnGroupSpacingDown");
    // The first argument picks the group spacing (true) or the port spacing (false), the second
    // the direction, up being true.
    connect(btnPortSpacingUp, &QToolButton::clicked, this, [this] { StepSpacing(false, true); });
    connect(btnPortSpacingDown, &QToolButton::clicked, this, [this] { StepSpacing(false, false); });
    connect(btnGroupSpacingUp, &QToolButton::clicked, this, [this] { StepSpacing(true, true); });
    connect(btnGroupSpacingDown, &QToolButton::clicked, this, [this] { StepSpacing(true, false); });
    auto* dims = new QHBoxLayout;
    dims->addWidget(new QLabel(QStringLiteral("Port Width"), page));
    dims->addWidget(txtPortWidth);
    dims->addWidget(btnPortWidthUp);
    dims->addWidget(btnPortWidthDown);
    dims->addWidget(unitLabel());
    dims->addSpacing(12);
    dims->addWidget(new QLabel(QStringLiteral("Spacing Between Port"), page));
    dims->addWidget(txtPortSpacing);
    dims->addWidget(btnPortSpacingUp);
    dims->addWidget(btnPortSpacingDown);
    dims->addWidget(unitLabel());
    dims->addWidget(new QLabel(QStringLiteral("Group"), page));
    dims->addWidget(txtPortGroupSpacing);
    dims->addWidget(btnGroupSpacingUp);
    dims->addWidget(btnGroupSpacingDown);
    dims->addWidget(unitLabel());
    dims->addStretch(1);
    // Spans the five list columns, so the width of the dimension fields does not stretch a single
    // list's column.
    g->addLayout(dims, 2, 0, 1, 5);
    lblPanelLayout = newNamed<QLabel>("lblPanelLayout", page);
    lblPanelLayout->setTextFormat(Qt::RichText);
    g->addWidget(lblPanelLayout, 0, 5);
    g->setRowStretch(3, 1);
    // textEdited reports typing and not setText, so filling the fields from code does not start
    // the timer. No value is read here: a half-typed number is left alone until the timer fires.
    for (QLineEdit* e : {txtPortWidth, txtPortSpacing, txtPortGroupSpacing, txtLeftMargin})
        connect(e, &QLineEdit::textEdited, this, [this] {
            if (!IsUpdating())
                EditTimer.start();
        });

    // Reads a list's text as a whole number, or -1 when it is empty or not a number: "24" gives
    // 24, "abc" gives -1. The group and port handlers refuse values below 1, which covers both -1
    // and a literal 0; RowCountChosen is handed the -1 as it is.
    auto intOf = [](QComboBox* c) {
        bool ok = false;
        const int v = c->currentText().toInt(&ok);
        return ok ? v : -1;
    };
    // activated is sent for a choice by the user, also when the same item is picked again, and not
    // when code changes the index.
    connect(cmbPanelType, &QComboBox::activated, this, [this](int i) { PanelTypeChosen(i); });
    connect(cmbRowCount, &QComboBox::activated, this, [this, intOf] { RowCountChosen(intOf(cmbRowCount)); });
    connect(cmbGroupCount, &QComboBox::activated, this, [this, intOf] {
        if (IsUpdating() || intOf(cmbGroupCount) < 1)
            return;
        fDesigner->SetUserGroupsPerRow(intOf(cmbGroupCount));
        // Saves what the designer now reports, not the number picked, so a value the designer
        // adjusts is stored as adjusted.
        fViewController->SetSavedPanelGroupCount(fDesigner->UserGroupsPerRow());
        RefreshNavigation();
    });
    connect(cmbPortsPerGroup, &QComboBox::activated, this, [this, intOf] {
        if (IsUpdating() || intOf(cmbPortsPerGroup) < 1)
            return;
        fDesigner->SetUserPortsPerGroup(intOf(cmbPortsPerGroup));
        fViewController->SetSavedPanelPortCount(fDesigner->UserPortsPerGroup());
        // The choices for groups per row depend on the ports per group, so that list is refilled.
        // The refill happens inside an update so that handlers testing IsUpdating stay quiet, and
        // the designer's present group count is then selected again.
        BeginUpdate();
        fViewController->InitGroupsPerRowControl(cmbGroupCount);
        cmbGroupCount->setCurrentText(QString::number(fDesigner->UserGroupsPerRow()));
        EndUpdate();
        ShowDimensions();
        // The build number is counted from 1 and the build's index from 0, so build 3 is passed as
        // 2. The span has to be set again because the ports in a group have changed.
        SetTitleSpanOfBuild(CurrentBuild() - 1);
        RefreshNavigation();
    });
    connect(cmbDataOrder, &QComboBox::activated, this, [this](int i) {
        // Item 1 is down the columns and every other index is across the rows, so the list must be
        // filled in that order.
        if (!IsUpdating())
            fDesigner->SetPortOrder(i == 1 ? poDownColumns : poAcrossRows);
    });
    return page;
}

// Builds the lists for stock, titles and strips, the line and cut mark buttons, the font row and
// the build navigator. It reads the actions made by buildActions and does not fill the lists.
QWidget* TfrmPatchPanel::buildLabelDesignPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabLabelDesign"));
    auto* g = new QGridLayout(page);
    cmbMaterial = newCombo(page, "cmbMaterial");
    cmbRollHeight = newCombo(page, "cmbRollHeight");
    cmbStripHeight = newCombo(page, "cmbStripHeight");
    cmbLabelPos = newCombo(page, "cmbLabelPos");
    cmbPortTitle = newCombo(page, "cmbPortTitle");
    cmbTitles = newCombo(page, "cmbTitles");
    cmbSplitCount = newCombo(page, "cmbSplitCount");
    cmbStartAtStrip = newCombo(page, "cmbStartAtStrip");
    cmbBuildNav2 = newCombo(page, "cmbBuildNav2");
    const std::vector<std::pair<const char*, QComboBox*>> row{
        {"Material", cmbMaterial},        {"Roll Width", cmbRollHeight}, {"Strip Height", cmbStripHeight},
        {"Label Position", cmbLabelPos},  {"Ports/Titles", cmbPortTitle}, {"Titles", cmbTitles},
        {"Lines per Label", cmbSplitCount}, {"Start at Strip", cmbStartAtStrip}};
    // Two rows of four lists, the lines and cut marks, then the font: the
    // page fits beside the data entry on a 1024 px screen.
    constexpr int kColumns = 4;
    for (size_t i = 0; i < row.size(); ++i) {
        // Each list takes two grid rows, its caption above it. Titles, at index 5, gives r = 5 / 4
        // * 2 = 2 and c = 1: caption in row 2, list in row 3. Eight lists fill rows 0 to 3; a
        // ninth would run into the lines and font rows placed at 4 and 5 below.
        const int r = int(i) / kColumns * 2, c = int(i) % kColumns;
        auto* caption = new QLabel(QString::fromLatin1(row[i].first), page);
        // These three captions are kept in members so that their text can be changed after the
        // page is built; the other five are not.
        if (row[i].second == cmbPortTitle)
            lblPortTitleBuild = caption;
        else if (row[i].second == cmbTitles)
            lblTitlesBuild = caption;
        else if (row[i].second == cmbSplitCount)
            lblSplitBuild = caption;
        g->addWidget(caption, r, c);
        g->addWidget(row[i].second, r + 1, c);
    }
    auto* lines = new QHBoxLayout;
    lines->addWidget(new QLabel(QStringLiteral("Lines:"), page));
    for (QAction* a : {actPortLines, actGroupLines}) {
        auto* b = new QToolButton(page);
        // The button shares the action itself, so its pressed state follows the command wherever
        // it was changed.
        b->setDefaultAction(a);
        lines->addWidget(b);
    }
    lines->addSpacing(12);
    lines->addWidget(new QLabel(QStringLiteral("Cut marks:"), page));
    for (QAction* a : {actGroupMarks, actPanelMarks, actTrailingMarks}) {
        auto* b = new QToolButton(page);
        b->setDefaultAction(a);
        lines->addWidget(b);
    }
    lines->addSpacing(12);
    // The label page's own toggle of the settings page's "Panel breaks":
    // one option under two captions, so the button follows the action
    // without taking its text.
    auto* breaks = newNamed<QToolButton>("btnPageBreaks", page);
    breaks->setText(QStringLiteral("Page breaks"));
    breaks->setCheckable(true);
    // The start state must be copied by hand, since the two connections below pass on later
    // changes and not the present value.
    breaks->setChecked(actShowPageBreaks->isChecked());
    // The pair does not loop, because setChecked sends toggled just when the value changes: a
    // click sets the action, the action sets the button to the value it already has, and it ends
    // there. The work itself is done by the action's own handler.
    connect(breaks, &QToolButton::toggled, actShowPageBreaks, &QAction::setChecked);
    connect(actShowPageBreaks, &QAction::toggled, breaks, &QToolButton::setChecked);
    lines->addWidget(breaks);
    lines->addStretch(1);
    g->addLayout(lines, 4, 0, 1, kColumns);
    cmbFont = newCombo(page, "cmbFont");
    cmbFontSize = newCombo(page, "cmbFontSize");
    cmbFontSize->setEditable(true);
    // lineEdit() returns null until the list is editable, so setEditable must come first. Three
    // characters allow "999" or "8.5" but not "10.5".
    cmbFontSize->lineEdit()->setMaxLength(3);
    cmbAlign = newCombo(page, "cmbAlign");
    cmbLayout = newCombo(page, "cmbLayout");
    auto* nav = new QHBoxLayout;
    auto* navCaption = newNamed<QLabel>("lblBuildNav2", QStringLiteral("Show label design for:"), page);
    nav->addWidget(navCaption);
    nav->addWidget(cmbBuildNav2);
    nav->addSpacing(12);
    // The margin adjustment shares the navigator's row: the font row is full.
    buildFineTune(page, nav);
    g->addLayout(buildFontRow(page), 5, 0, 1, kColumns);
    g->addLayout(nav, 6, 0, 1, kColumns);
    g->setRowStretch(7, 1);

    OnUserChange(cmbMaterial, &QComboBox::activated, [this](int i) {
        fDesigner->SetMaterial(i == 1 ? matAdhesive : matNonAdhesive);
        // The labeller takes the material back from the designer instead of reading the index
        // again, so the two cannot disagree. The saved values are updated after both are set.
        fLabeller->SetMaterial(fDesigner->Material());
        fViewController->UpdateSavedRegistryValues();
    });
    OnUserChange(cmbRollHeight, &QComboBox::activated, [this] {
        // The item's data is a paper size pointer stored as void*, and the cast does not check it:
        // whoever fills the list must store exactly a TQzPaperSize*. An item without data gives
        // null, and then nothing is changed.
        if (auto* p = static_cast<TQzPaperSize*>(cmbRollHeight->currentData().value<void*>())) {
            fViewController->SetPaperSize(p);
            fViewController->UpdateLabellerHeight();
            BeginUpdate();
            // The strip heights on offer depend on the roll, so the list is refilled once the new
            // paper size is set. It is then applied by an explicit call after EndUpdate, because
            // the refill itself is not a choice by the user.
            fViewController->InitStripHeightCombo(cmbStripHeight, false);
            EndUpdate();
            ApplyStripLayout(cmbStripHeight);
        }
    });
    WireStripLists();
    connect(cmbPortTitle, &QComboBox::activated, this, [this](int i) { ApplyPortsAndTitles(i); });
    OnUserChange(cmbTitles, &QComboBox::activated, [this](int i) {
        // The strips take the titles' new spans and fonts in one layout.
        fLabeller->BeginLayoutUpdate();
        // Item 1 means a title per row, any other index a title per group. The option is set
        // before the spans are worked out, since they follow from it.
        fDesigner->SetTitleOption(i == 1 ? toPerRow : toPerGroup);
        SetTitleSpanOfBuild(CurrentBuild() - 1);
        // The labeller has a build configuration of its own, so the panel's port and title spans
        // are copied over to it. Either side may have no active build, in which case the labels
        // keep their spans.
        if (TDesignerBuildConfig* lc = fLabeller->ActiveBuildConfig())
            if (const TDesignerBuildConfig* pc = fDesigner->ActiveBuildConfig())
                lc->SetSpans(pc->PortLabelSpan(), pc->TitleLabelSpan());
        UpdateDesignerFonts();
        // Pairs with BeginLayoutUpdate above. A return added between the two would leave the
        // labeller's layout held back.
        fLabeller->EndLayoutUpdate();
        UpdatePortTitleControls();
        RefreshDataEntryMapWhenShown();
    });
    connect(cmbSplitCount, &QComboBox::activated, this, [this](int i) { SetSplitCountIndex(i); });
    OnUserChange(cmbStartAtStrip, &QComboBox::activated, [this](int i) {
        // The strips are laid out again, which rebuilds the template.
        fLabeller->SetOffsetStripCount(i);
        fLabeller->AutoLayout();
    });
    OnUserChange(cmbBuildNav2, &QComboBox::activated, [this] { BuildNavChosen(cmbBuildNav2); });
    return page;
}

// Builds the map of builds and blocks, the list that is placed over it for offsets, and the Add
// Build button. The map gets no rows or cells here.
QWidget* TfrmPatchPanel::buildDataEntryPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabDataEntry"));
    auto* l = new QVBoxLayout(page);
    l->addWidget(new QLabel(QStringLiteral(" To activate data entry, select a block below:"), page));
    auto* row = new QHBoxLayout;
    grdDataEntryMap = newNamed<QTableWidget>("grdDataEntryMap", page);
    grdDataEntryMap->horizontalHeader()->hide();
    grdDataEntryMap->verticalHeader()->hide();
    // A cell is not edited in place; a click goes to MapCellClicked, which decides what it means
    // for that row and column.
    grdDataEntryMap->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The table does not take ownership of its delegate. The window passed in does, as its parent.
    grdDataEntryMap->setItemDelegate(new TPatchPanelMapDelegate(this));
    grdDataEntryMap->setMinimumHeight(160);
    connect(grdDataEntryMap, &QTableWidget::cellClicked, this, [this](int r, int c) { MapCellClicked(r, c); });
    // The hand shows over what a click acts on.
    grdDataEntryMap->setMouseTracking(true);
    connect(grdDataEntryMap, &QTableWidget::cellEntered, this,
            [this](int r, int c) { grdDataEntryMap->viewport()->setCursor(MapCursorAt(r, c)); });
    // One list serves the whole map, so it is kept out of the layout and hidden until needed. Its
    // "Tag" property tells OffsetChanged what the choice belongs to and must be set before the
    // list is shown; a missing Tag reads as 0.
    cmbOffsetInplace = newCombo(page, "cmbOffsetInplace");
    cmbOffsetInplace->hide();
    connect(cmbOffsetInplace, &QComboBox::activated, this,
            [this](int i) { OffsetChanged(cmbOffsetInplace->property("Tag").toInt(), i); });
    row->addWidget(grdDataEntryMap);
    btnAddBuild = newNamed<QPushButton>("btnAddBuild", QStringLiteral("Add Build"), page);
    btnAddBuild->setToolTip(QStringLiteral("Add a new build"));
    connect(btnAddBuild, &QPushButton::clicked, this, [this] { AddBuildClicked(); });
    auto* side = new QVBoxLayout;
    side->addWidget(btnAddBuild);
    side->addStretch(1);
    row->addLayout(side);
    row->addStretch(1);
    l->addLayout(row);
    return page;
}

QWidget* TfrmPatchPanel::buildFavouritesPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabFavourites"));
    auto* l = new QHBoxLayout(page);
    lvFavourites = newNamed<QTreeWidget>("lvFavourites", page);
    lvFavourites->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvFavourites->setRootIsDecorated(false);
    lvFavourites->setMinimumHeight(150);
    // FavouriteOfItem can return null, and such a row ignores the double click. The text of the
    // second column is passed along with the configuration, so the order of the columns matters
    // here.
    connect(lvFavourites, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (const plat::JsonObject* c = FavouriteOfItem(item))
            ApplyFavourite(*c, item->text(1), true);
    });
    l->addWidget(lvFavourites, 1);
    auto* side = new QVBoxLayout;
    for (QAction* a : {actApplyFavourite, actAddtoFavourites, actOpenFavourites}) {
        auto* b = new QToolButton(page);
        b->setDefaultAction(a);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        side->addWidget(b);
    }
    side->addStretch(1);
    l->addLayout(side);
    return page;
}

QWidget* TfrmPatchPanel::buildSettingsPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabSettings"));
    auto* l = new QHBoxLayout(page);
    for (QAction* a : {actUseBuildColours, actShowStripLines, actShowPageBreaks}) {
        auto* b = new QToolButton(page);
        b->setDefaultAction(a);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        l->addWidget(b);
    }
    auto* immediate = newNamed<QToolButton>("tglImmediateUpdate", page);
    immediate->setText(QStringLiteral("Update template constantly"));
    immediate->setCheckable(true);
    // Needs no IsUpdating guard: it stores a flag and does nothing else, so a change made by code
    // gives the right result too.
    connect(immediate, &QToolButton::toggled, this, [this](bool on) { fImmediateUpdate = on; });
    l->addWidget(immediate);
    auto* mm = newNamed<QToolButton>("tglUnits", page);
    mm->setText(QStringLiteral("Millimetres"));
    mm->setCheckable(true);
    connect(mm, &QToolButton::toggled, this, [this](bool on) {
        // Unlike the flag above, this converts the window to another unit, so setting the button
        // to match the present unit during an update must not start it.
        if (!IsUpdating())
            ChangeUnits(on ? unitMM : unitInch);
    });
    l->addWidget(mm);
    buildViewToggles(page, l);
    l->addStretch(1);
    return page;
}

// Builds the prompt for label stock. The user leaves it either with a roll and a strip height or
// with a favourite; the handlers below clear one way when the other is taken and enable Continue
// when a way is complete.
void TfrmPatchPanel::buildStartupPanel()
{
    pnlStartup = newNamed<QFrame>("pnlStartup", this);
    pnlStartup->setFrameShape(QFrame::StyledPanel);
    pnlStartup->setAutoFillBackground(true);
    auto* g = new QGridLayout(pnlStartup);
    g->addWidget(new QLabel(QStringLiteral("<b>Choose the label stock for this panel</b>"), pnlStartup), 0, 0, 1, 2);
    cmbMaterial2 = newCombo(pnlStartup, "cmbMaterial2");
    cmbRollHeight2 = newCombo(pnlStartup, "cmbRollHeight2");
    cmbStripHeight2 = newCombo(pnlStartup, "cmbStripHeight2");
    cmbUnitsStartup = newCombo(pnlStartup, "cmbUnitsStartup");
    cmbFavourites2 = newCombo(pnlStartup, "cmbFavourites2");
    lblPleaseSelect = new QLabel(QStringLiteral("Please select...."), pnlStartup);
    int r = 1;
    // The five captions take rows 1 to 5 under the heading, and r is left at 6, which is where the
    // Continue button goes. A further pair in the list moves the button down by itself.
    for (auto [text, c] : std::initializer_list<std::pair<const char*, QComboBox*>>{
             {"Material", cmbMaterial2}, {"Roll Width", cmbRollHeight2}, {"Strip Height", cmbStripHeight2},
             {"Units", cmbUnitsStartup}, {"or a favourite", cmbFavourites2}}) {
        g->addWidget(new QLabel(QString::fromLatin1(text), pnlStartup), r, 0);
        g->addWidget(c, r, 1);
        ++r;
    }
    WireStartupPrompt();
    btnContinue = newNamed<QPushButton>("btnContinue", QStringLiteral("Continue"), pnlStartup);
    btnContinue->setDefault(true);
    g->addWidget(btnContinue, r, 1);
    connect(btnContinue, &QPushButton::clicked, this, [this] { ContinueStartup(); });
    connect(cmbRollHeight2, &QComboBox::activated, this, [this] {
        // Choosing a roll drops the favourite. Setting an index from code does not send activated,
        // so the favourites handler does not run and undo the choice.
        cmbFavourites2->setCurrentIndex(-1);
        if (auto* p = static_cast<TQzPaperSize*>(cmbRollHeight2->currentData().value<void*>())) {
            BeginUpdate();
            // Mirrors the choice on the label page by index, so both roll lists must hold the same
            // rolls in the same order.
            cmbRollHeight->setCurrentIndex(cmbRollHeight2->currentIndex());
            fViewController->SetPaperSize(p);
            fViewController->InitStripHeightCombo(cmbStripHeight2, false);
            // The refilled strip list is left without a choice on purpose of the test below: index
            // -1 shows the request to select and keeps Continue disabled until a strip height is
            // picked for the new roll.
            cmbStripHeight2->setCurrentIndex(-1);
            EndUpdate();
        }
        lblPleaseSelect->setVisible(cmbStripHeight2->currentIndex() < 0);
        btnContinue->setEnabled(cmbStripHeight2->currentIndex() >= 0);
    });
    connect(cmbStripHeight2, &QComboBox::activated, this, [this] {
        cmbFavourites2->setCurrentIndex(-1);
        lblPleaseSelect->setVisible(cmbStripHeight2->currentIndex() < 0);
        // Both lists are tested, since the strip list can hold items while the roll is unselected.
        // Roll 2 with strip 0 enables the button; roll -1 with strip 0 does not.
        btnContinue->setEnabled(cmbRollHeight2->currentIndex() >= 0 && cmbStripHeight2->currentIndex() >= 0);
    });
    connect(cmbFavourites2, &QComboBox::activated, this, [this](int i) {
        if (i < 0)
            return;
        // A favourite replaces the roll and strip choice. Emptying the strip list also sets its
        // index to -1, so going back to a roll starts that choice afresh. Continue is enabled
        // without either of them.
        cmbRollHeight2->setCurrentIndex(-1);
        cmbStripHeight2->clear();
        lblPleaseSelect->show();
        btnContinue->setEnabled(true);
    });
    connect(cmbUnitsStartup, &QComboBox::activated, this, [this](int i) {
        ChangeUnits(i == 1 ? unitMM : unitInch);
        // Refilling the list for the new unit loses its selection, so the index is put back. This
        // relies on the rolls keeping their order in both units; with nothing chosen, -1 is kept
        // and the list stays unselected.
        const int keep = cmbRollHeight2->currentIndex();
        fViewController->InitRollHeightCombo(cmbRollHeight2);
        cmbRollHeight2->setCurrentIndex(keep);
    });
    // The panel is a child of the window but in no layout, so it lies over the other parts instead
    // of moving them. It stays hidden until other code shows it.
    pnlStartup->hide();
}
