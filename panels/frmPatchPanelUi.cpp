// TfrmPatchPanel: its controls, the start-up panel, the data-entry map and
// the commands.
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

// "0.###"
QString formatValue(double v)
{
    // The text always has three decimals at first, so the zeros removed are never those of a whole
    // number: 100 gives "100.000" and ends as "100", while 0.25 ends as "0.25".
    QString s = QString::number(v, 'f', 3);
    s.remove(QRegularExpression(QStringLiteral("0+$")));
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s;
}

// Inclusive limits in micrometres, used as the bounds for std::clamp, so lo must not exceed hi.
struct Range {
    int32_t lo, hi;
};
// A port is 2 to 90 mm wide, ports are up to 20 mm apart, and group spacing and margin go up to 50
// mm. Typed values and the step buttons share these limits.
constexpr Range PortWidthRange{2000, 90000}, PortSpacingRange{0, 20000}, GroupSpacingRange{0, 50000},
    MarginRange{0, 50000};

// Indexed directly by TPortsAndTitles in the warning about hidden items, so the order must stay
// that of the enum.
const QStringList PortsAndTitlesNames{QStringLiteral("Ports"), QStringLiteral("Ports and Titles"),
                                      QStringLiteral("Titles")};

} // namespace

QString PatchPanelStripText(const TQzPaperLayout& layout, TDesignMeasurementUnit unit)
{
    // Builds the line shown for a strip layout: its description in the chosen unit, then the
    // number of strips, as in "(3 across)".
    QString text = layout.GetDescription(unit) + QStringLiteral(" Strips ")
                   + plat::Format(QStringLiteral("(%d across)"), layout.StripCount());
    // The sign is written apart from the number, hence the absolute value: an adjustment of -150
    // adds " -0.15mm". It stays in millimetres whatever the unit, and 0 adds nothing.
    if (const int32_t adjust = layout.StripAdjustMu(); adjust != 0)
        text += QLatin1Char(' ')
                + plat::Format(QStringLiteral("%s%0.2fmm"), adjust > 0 ? QStringLiteral("+") : QStringLiteral("-"),
                               std::abs(adjust) / 1000.0);
    return text;
}


// The map's cells: the build colour of the active split (of every split
// while build colours are on), white elsewhere in build columns.
class TPatchPanelMapDelegate : public QStyledItemDelegate {
public:
    // The window is both the Qt parent, which deletes the delegate, and the object that does the
    // painting.
    TPatchPanelMapDelegate(TfrmPatchPanel* w) : QStyledItemDelegate(w), fWindow(w) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The base paint is not called, so the usual selection and focus drawing is absent and
        // drawMapCell has to draw the whole cell.
        fWindow->drawMapCell(*p, option.rect, index.row(), index.column());
    }

private:
    TfrmPatchPanel* fWindow;
};

// ---------------------------------------------------------------------------
// Layout

void TfrmPatchPanel::buildUi()
{
    // Builds the window from top to bottom: header, toolbar, settings pages, canvases and footer.
    // Only the canvases have a stretch factor, so spare height goes to them.
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("pnlHeader"));
    auto* hl = new QHBoxLayout(header);
    // Tight: the part number and its needed length keep to a 1024 px screen
    // beside the data entry.
    hl->setContentsMargins(4, 4, 4, 4);
    hl->setSpacing(4);
    auto* title = new QLabel(QStringLiteral("<b>%1</b>").arg(PatchPanelCaption), header);
    lblHeader = new QLabel(QStringLiteral("<no template>"), header);
    lblHeader->setObjectName(QStringLiteral("lblHeader"));
    hl->addWidget(title);
    hl->addWidget(lblHeader, 1);
    // The actions must exist before any button or page is built, because those take the action
    // pointers as their default actions or put them in the menu.
    buildActions();
    for (QAction* a : {actFileSaveAs, actPrintLabels, actDataEntry, actAddtoFavourites}) {
        auto* b = new QToolButton(header);
        b->setDefaultAction(a);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        hl->addWidget(b);
    }
    btnMenu = newButton(header, QStringLiteral("Menu"), "btnMenu");
    btnMenu->setToolTip(QStringLiteral("Patch Panel Menu (Shortcut key is F10)"));
    // The tag is set before the menu pops up at the button's top left corner. The F10 key comes
    // here too, by clicking the button when it is released.
    connect(btnMenu, &QToolButton::clicked, this, [this] {
        btnMenu->setProperty("Tag", 1);
        mnuPanel->popup(btnMenu->mapToGlobal(QPoint(0, 0)));
    });
    hl->addWidget(btnMenu);
    root->addWidget(header);

    auto* toolbar = new QFrame(this);
    toolbar->setObjectName(QStringLiteral("pnlTopToolbar"));
    auto* tl = new QHBoxLayout(toolbar);
    tl->setContentsMargins(4, 0, 4, 0);
    // The order of these names fixes the page numbers: ShowSettingsPage, the menu items and the
    // pages added to pagesRibbon below all use the same indices, 0 for favourites to 4 for
    // settings.
    const QStringList pages{QStringLiteral("Favourites"), QStringLiteral("Panel Design"), QStringLiteral("Label Design"),
                            QStringLiteral("Data Entry"), QStringLiteral("Settings")};
    for (int i = 0; i < pages.size(); ++i) {
        auto* b = newButton(toolbar, pages[i], "btnPage");
        b->setCheckable(true);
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
    // The import is left to whoever set OnActionRequest; without a handler the click does nothing.
    connect(btnLinkware, &QToolButton::clicked, this, [this] {
        if (OnActionRequest)
            OnActionRequest(this, QStringLiteral("actSegImpLinkwareLiveLabels"));
    });
    tl->addWidget(btnLinkware);
    auto* close = newButton(toolbar, QStringLiteral("Close"), "btnClose");
    connect(close, &QToolButton::clicked, this, [this] { CloseHostForm(); });
    tl->addWidget(close);
    root->addWidget(toolbar);

    pagesRibbon = new QStackedWidget(this);
    pagesRibbon->setObjectName(QStringLiteral("pagesRibbon"));
    // Added in the order of the toolbar buttons. A page put elsewhere would open under the wrong
    // button.
    pagesRibbon->addWidget(buildFavouritesPage());
    pagesRibbon->addWidget(buildPanelDesignPage());
    pagesRibbon->addWidget(buildLabelDesignPage());
    pagesRibbon->addWidget(buildDataEntryPage());
    pagesRibbon->addWidget(buildSettingsPage());
    // The pages show no tabs: their names are for assistive tools.
    const QStringList pageNames{QStringLiteral("Favourites"), QStringLiteral("Panel Design"),
                                QStringLiteral("Label Design"), QStringLiteral("Data Entry"),
                                QStringLiteral("Units && Settings")};
    for (int i = 0; i < pagesRibbon->count() && i < pageNames.size(); ++i)
        pagesRibbon->widget(i)->setAccessibleName(QString(pageNames[i]).replace(QStringLiteral("&&"), QStringLiteral("&")));
    // As high as its highest page: the canvases take the rest.
    fPageControlHeight = 0;
    for (int i = 0; i < pagesRibbon->count(); ++i)
        fPageControlHeight = std::max(fPageControlHeight, pagesRibbon->widget(i)->sizeHint().height());
    pagesRibbon->setFixedHeight(fPageControlHeight);
    root->addWidget(pagesRibbon);
    FitSettingsPages();

    pagesDesigner = new QStackedWidget(this);
    pagesDesigner->setObjectName(QStringLiteral("pagesDesigner"));
    // The panel canvas is page 0 and the label canvas page 1, which currentBox, ShowDesignPage and
    // F12 rely on.
    fDesignBox = new TDesignBoxWidget(pagesDesigner);
    fDesignBox->setObjectName(QStringLiteral("PanelPreview"));
    fLabelBox = new TDesignBoxWidget(pagesDesigner);
    fLabelBox->setObjectName(QStringLiteral("LabelPreview"));
    pagesDesigner->addWidget(fDesignBox);
    pagesDesigner->addWidget(fLabelBox);
    root->addWidget(pagesDesigner, 1);

    auto* footer = new QFrame(this);
    footer->setObjectName(QStringLiteral("pnlFooter"));
    auto* fl = new QHBoxLayout(footer);
    fl->setContentsMargins(4, 2, 4, 2);
    auto* zoomOut = newButton(footer, QStringLiteral("-"), "btnZoomOut");
    auto* zoomIn = newButton(footer, QStringLiteral("+"), "btnZoomIn");
    // The text is a first value; ShowDesignPage, SyncControls and the zoom commands put the shown
    // canvas's percentage here.
    btnScale = newButton(footer, QStringLiteral("100%"), "btnScale");
    btnScale->setToolTip(QStringLiteral("Click to return to 100% scaling"));
    connect(zoomOut, &QToolButton::clicked, this, [this] { ZoomOut(); });
    connect(zoomIn, &QToolButton::clicked, this, [this] { ZoomIn(); });
    connect(btnScale, &QToolButton::clicked, this,
            [this] { TPanelViewController::LaunchScaleDlg(this, *currentBox()); });
    auto* preview = new QToolButton(footer);
    preview->setDefaultAction(actPanelPreview);
    auto* print = new QToolButton(footer);
    print->setDefaultAction(actLabelPreview);
    cmbBuildNav = newCombo(footer, "cmbBuildNav");
    cmbBuildNav->setMinimumWidth(90);
    // The activated signal comes from a choice by the user, not from code setting the index, so
    // RefreshNavigation can refill this list without changing the build.
    connect(cmbBuildNav, &QComboBox::activated, this, [this] { BuildNavChosen(cmbBuildNav); });
    btnPrevPanel = newButton(footer, QStringLiteral("<"), "btnPrevPanel");
    btnNextPanel = newButton(footer, QStringLiteral(">"), "btnNextPanel");
    lblNavigator = new QLabel(footer);
    lblNavigator->setObjectName(QStringLiteral("pnlNavigator"));
    // The handler does not test the index: RefreshNavigation disables the button at the first
    // panel, and the one for the next panel at the last.
    connect(btnPrevPanel, &QToolButton::clicked, this, [this] {
        fDesigner->SetPanelIndex(fDesigner->PanelIndex() - 1);
        RefreshNavigation();
    });
    connect(btnNextPanel, &QToolButton::clicked, this, [this] {
        fDesigner->SetPanelIndex(fDesigner->PanelIndex() + 1);
        RefreshNavigation();
    });
    lblPageSizeInfo = new QLabel(footer);
    lblPageSizeInfo->setObjectName(QStringLiteral("lblPageSizeInfo"));
    for (QWidget* w : std::initializer_list<QWidget*>{zoomOut, zoomIn, btnScale, preview, print, cmbBuildNav})
        fl->addWidget(w);
    fl->addStretch(1);
    for (QWidget* w : std::initializer_list<QWidget*>{lblPageSizeInfo, btnPrevPanel, lblNavigator, btnNextPanel})
        fl->addWidget(w);
    root->addWidget(footer);

    // The start-up panel is a child of the window but in none of its layouts, so it floats over
    // the rest and is placed by hand.
    buildStartupPanel();

    mnuPanel = new QMenu(this);
    mnuPanel->setObjectName(QStringLiteral("mnuPanel"));
    mnuPanel->addAction(QStringLiteral("Close Menu"));
    mnuPanel->addSeparator();
    // Items that run a command under the menu's own words.
    const auto twin = [this](const QString& caption, QAction* command) {
        // The twin follows the command's checked state through toggled, and a click on it triggers
        // the command. The command's own handlers therefore do the work, whichever of the two was
        // used.
        QAction* a = mnuPanel->addAction(caption);
        a->setObjectName(command->objectName() + QStringLiteral("Menu"));
        a->setCheckable(command->isCheckable());
        a->setChecked(command->isChecked());
        connect(command, &QAction::toggled, a, &QAction::setChecked);
        connect(a, &QAction::triggered, command, [command] { command->trigger(); });
        return a;
    };
    mnuPanel->addAction(actPanelPreview);
    twin(QStringLiteral("Label Preview"), actLabelPreview);
    mnuPanel->addAction(actPrintLabels);
    mnuPanel->addSeparator();
    // Qt reads a single ampersand in a menu text as a shortcut mark; the doubled one shows as a
    // plain "&".
    const QStringList menuPages{QStringLiteral("Favourites"), QStringLiteral("Panel Design"),
                                QStringLiteral("Label Design"), QStringLiteral("Data Entry"),
                                QStringLiteral("Settings && Units")};
    for (int i = 0; i < menuPages.size(); ++i) {
        QAction* a = mnuPanel->addAction(QString(menuPages[i]).replace(QStringLiteral("&&"), QStringLiteral("&&")));
        a->setCheckable(true);
        // SyncPageButtons finds the items by these names, so the number must be the page index.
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

void TfrmPatchPanel::buildActions()
{
    // Creates the commands from the table, then looks each up by name. The connections below hold
    // what each one does; the buttons and menu items only refer to the actions.
    fCommands.Create(this, panels::PatchPanelCommands(), true);
    const auto act = [this](const char* name) { return fCommands[name]; };
    actPanelPreview = act("actPanelPreview");
    actLabelPreview = act("actLabelPreview");
    actAddtoFavourites = act("actAddtoFavourites");
    actOpenFavourites = act("actOpenFavourites");
    actApplyFavourite = act("actApplyFavourite");
    actPrintLabels = act("actPrintLabels");
    actFileSaveAs = act("actFileSaveAs");
    actDataEntry = act("actDataEntry");
    actResetToDefaultFont = act("actResetToDefaultFont");
    actHelpVideo = act("actHelpVideo");
    actUseBuildColours = act("actUseBuildColours");
    // The command's name differs from the member's, so a search for the member's name will not
    // find it in the table.
    actShowStripLines = act("actShowLabelStripLines");
    actShowPageBreaks = act("actShowPageBreaks");
    actPortLines = act("actPortLines");
    actGroupLines = act("actGroupLines");
    actGroupMarks = act("actGroupMarks");
    actPanelMarks = act("actPanelMarks");
    actTrailingMarks = act("actTrailingMarks");

    // ShowDesignPage sets the checks of both preview actions, so exactly the one for the page
    // shown stays checked, even when it is triggered twice.
    connect(actPanelPreview, &QAction::triggered, this, [this] { ShowDesignPage(0); });
    connect(actLabelPreview, &QAction::triggered, this, [this] { ShowDesignPage(1); });
    connect(actAddtoFavourites, &QAction::triggered, this, [this] { AddToFavourites(); });
    // The manager gets the favourites store itself. The chosen configuration is applied while the
    // manager, which returned the pointer, is still alive. The lists are refilled even after a
    // cancel, since the store may have been edited.
    connect(actOpenFavourites, &QAction::triggered, this, [this] {
        TfrmPanelCompositeManager m(this, fFavourites.get(), fMeasurementUnit);
        if (QWidget* host = HostForm())
            m.setGeometry(host->geometry());
        if (m.ShowModal() == plat::mrOk)
            if (const plat::JsonObject* c = m.Selected())
                ApplyConfiguration(*c, true);
        FillFavourites();
        RefreshFavouriteState();
    });
    connect(actApplyFavourite, &QAction::triggered, this, [this] { ApplySelectedFavourite(); });
    connect(actPrintLabels, &QAction::triggered, this, [this] { PrintJob(); });
    connect(actFileSaveAs, &QAction::triggered, this, [this] { SaveJob(); });
    connect(actDataEntry, &QAction::triggered, this, [this] { ToggleDataEntryPanel(); });
    connect(actResetToDefaultFont, &QAction::triggered, this, [this] { ResetFont(); });
    connect(actHelpVideo, &QAction::triggered, this,
            [] { EditingShell().ShowVideo(QStringLiteral("QZ_Patch_Panels.mp4")); });
    // The toggled signal also comes when code sets the check, as SyncControls does for several
    // actions, so handlers like this one first test IsUpdating.
    connect(actUseBuildColours, &QAction::toggled, this, [this](bool on) {
        if (IsUpdating())
            return;
        // Both designers take the flag and the setting is stored. The map is repainted as well,
        // because drawMapCell reads the flag from the panel designer to colour its cells.
        fDesigner->SetuseBuildColours(on);
        fLabeller->SetuseBuildColours(on);
        WriteRegBool(QStringLiteral("Designer"), QStringLiteral("useBuildColours"), on);
        fDesignBox->Redraw(true);
        fLabelBox->Redraw(true);
        if (grdDataEntryMap)
            grdDataEntryMap->viewport()->update();
    });
    connect(actShowStripLines, &QAction::toggled, this, [this](bool on) {
        if (IsUpdating())
            return;
        // The strip lines are an aid on the label canvas, so a redraw of that canvas is enough and
        // no layout is run.
        fLabeller->SetShowStripLines(on);
        fLabeller->VisualOptions().SetShowSplitEdges(on);
        WriteRegBool(QStringLiteral("Designer"), QStringLiteral("showStripLines"), on);
        fLabelBox->Redraw(true);
    });
    connect(actShowPageBreaks, &QAction::toggled, this, [this](bool on) {
        if (IsUpdating())
            return;
        fLabeller->VisualOptions().SetShowPageBreaks(on);
        WriteRegBool(QStringLiteral("Designer"), QStringLiteral("ShowPageBreaks"), on);
        // Unlike the strip lines, a change to the page breaks has the labels laid out again.
        fLabeller->AutoLayout();
    });
    // One handler serves both actions and tells them apart by the captured pointer. The panel and
    // the labels get the same setting, so the two previews agree.
    for (QAction* a : {actPortLines, actGroupLines})
        connect(a, &QAction::toggled, this, [this, a](bool on) {
            if (IsUpdating())
                return;
            for (TBaseDesigner* d : std::initializer_list<TBaseDesigner*>{fDesigner.get(), fLabeller.get()})
                a == actPortLines ? d->SetPortVertLines(on) : d->SetGroupVertLines(on);
        });
    for (QAction* a : {actGroupMarks, actPanelMarks, actTrailingMarks})
        connect(a, &QAction::toggled, this, [this, a](bool on) {
            if (IsUpdating())
                return;
            // The set is copied, changed and written back whole, so marks of the other actions
            // survive: with the panel mark set, turning on the trailing marks gives panel, job
            // start and job end.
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

QWidget* TfrmPatchPanel::buildPanelDesignPage()
{
    // The page is made without a parent; adding it to the page stack gives it one.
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

    // The object names let the fields be found from outside this method.
    auto edit = [page](const char* name) {
        auto* e = new QLineEdit(page);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaximumWidth(70);
        return e;
    };
    // All these labels share one name, so a change of their text has to go through findChildren;
    // findChild would reach just one.
    auto unitLabel = [page] {
        auto* l = new QLabel(QStringLiteral("mm"), page);
        l->setObjectName(QStringLiteral("lblUnit"));
        return l;
    };
    txtPortWidth = edit("txtPortWidth");
    txtPortSpacing = edit("txtPortSpacing");
    txtPortGroupSpacing = edit("txtPortGroupSpacing");
    txtLeftMargin = edit("txtLeftMargin");
    // The margin field is kept out of sight, but ApplyDimensionEdits still reads it and
    // ShowDimensions fills it, so it must exist and hold a valid value.
    txtLeftMargin->hide();
    btnPortWidthUp = newButton(page, QStringLiteral("▲"), "btnPortWidthUp");
    btnPortWidthDown = newButton(page, QStringLiteral("▼"), "btnPortWidthDown");
    // The arrows bypass the text fields and step the designer's own value, then show the result.
    connect(btnPortWidthUp, &QToolButton::clicked, this, [this] { StepPortWidth(true); });
    connect(btnPortWidthDown, &QToolButton::clicked, this, [this] { StepPortWidth(false); });
    btnPortSpacingUp = newButton(page, QStringLiteral("▲"), "btnPortSpacingUp");
    btnPortSpacingDown = newButton(page, QStringLiteral("▼"), "btnPortSpacingDown");
    btnGroupSpacingUp = newButton(page, QStringLiteral("▲"), "btnGroupSpacingUp");
    btnGroupSpacingDown = newButton(page, QStringLiteral("▼"), "btnGroupSpacingDown");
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
    g->addLayout(dims, 2, 0, 1, 5);
    lblPanelLayout = new QLabel(page);
    lblPanelLayout->setObjectName(QStringLiteral("lblPanelLayout"));
    lblPanelLayout->setTextFormat(Qt::RichText);
    g->addWidget(lblPanelLayout, 0, 5);
    g->setRowStretch(3, 1);
    // textEdited is sent for typing and not for setText, so ShowDimensions does not start the
    // timer. Each keystroke starts it again.
    for (QLineEdit* e : {txtPortWidth, txtPortSpacing, txtPortGroupSpacing, txtLeftMargin})
        connect(e, &QLineEdit::textEdited, this, [this] {
            if (!IsUpdating())
                EditTimer.start();
        });

    // The items hold bare numbers and words such as "Rows per Panel" are added for display, so the
    // text can be read as an integer. Anything else gives -1, which the handlers for groups and
    // ports reject as below 1.
    auto intOf = [](QComboBox* c) {
        bool ok = false;
        const int v = c->currentText().toInt(&ok);
        return ok ? v : -1;
    };
    connect(cmbPanelType, &QComboBox::activated, this, [this](int i) { PanelTypeChosen(i); });
    connect(cmbRowCount, &QComboBox::activated, this, [this, intOf] { RowCountChosen(intOf(cmbRowCount)); });
    connect(cmbGroupCount, &QComboBox::activated, this, [this, intOf] {
        if (IsUpdating() || intOf(cmbGroupCount) < 1)
            return;
        fDesigner->SetUserGroupsPerRow(intOf(cmbGroupCount));
        // The count to remember is read back from the designer, so what is saved is what the
        // designer kept and not what was asked for.
        fViewController->SetSavedPanelGroupCount(fDesigner->UserGroupsPerRow());
        RefreshNavigation();
    });
    // Ports are set first, then the list of groups is filled again and its choice restored from
    // the designer. The dimensions, title span and navigation follow, as they read the new values.
    connect(cmbPortsPerGroup, &QComboBox::activated, this, [this, intOf] {
        if (IsUpdating() || intOf(cmbPortsPerGroup) < 1)
            return;
        fDesigner->SetUserPortsPerGroup(intOf(cmbPortsPerGroup));
        fViewController->SetSavedPanelPortCount(fDesigner->UserPortsPerGroup());
        BeginUpdate();
        fViewController->InitGroupsPerRowControl(cmbGroupCount);
        cmbGroupCount->setCurrentText(QString::number(fDesigner->UserGroupsPerRow()));
        EndUpdate();
        ShowDimensions();
        SetTitleSpanOfBuild(CurrentBuild() - 1);
        RefreshNavigation();
    });
    // Index 1 means numbering down the columns, anything else across the rows, matching what
    // SyncControls shows.
    connect(cmbDataOrder, &QComboBox::activated, this, [this](int i) {
        if (!IsUpdating())
            fDesigner->SetPortOrder(i == 1 ? poDownColumns : poAcrossRows);
    });
    return page;
}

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
    // The order here is the order on the page, read from left to right and then down.
    const std::vector<std::pair<const char*, QComboBox*>> row{
        {"Material", cmbMaterial},        {"Roll Width", cmbRollHeight}, {"Strip Height", cmbStripHeight},
        {"Label Position", cmbLabelPos},  {"Ports/Titles", cmbPortTitle}, {"Titles", cmbTitles},
        {"Lines per Label", cmbSplitCount}, {"Start at Strip", cmbStartAtStrip}};
    // Two rows of four lists, the lines and cut marks, then the font: the
    // page fits beside the data entry on a 1024 px screen.
    constexpr int kColumns = 4;
    for (size_t i = 0; i < row.size(); ++i) {
        // Each list takes two grid rows, one for its caption and one for itself. Item 5, "Titles",
        // gives row 5 / 4 * 2 = 2 and column 1, so its list sits in row 3.
        const int r = int(i) / kColumns * 2, c = int(i) % kColumns;
        auto* caption = new QLabel(QString::fromLatin1(row[i].first), page);
        // These three captions are kept because InitSplitControls rewrites them with the number of
        // the current build.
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
    auto* breaks = new QToolButton(page);
    breaks->setDefaultAction(actShowPageBreaks);
    lines->addWidget(breaks);
    lines->addStretch(1);
    g->addLayout(lines, 4, 0, 1, kColumns);
    cmbFont = newCombo(page, "cmbFont");
    cmbFontSize = newCombo(page, "cmbFontSize");
    // Sizes that are not in the list can be typed, up to three characters.
    cmbFontSize->setEditable(true);
    cmbFontSize->lineEdit()->setMaxLength(3);
    cmbAlign = newCombo(page, "cmbAlign");
    cmbLayout = newCombo(page, "cmbLayout");
    auto* nav = new QHBoxLayout;
    auto* navCaption = new QLabel(QStringLiteral("Show label design for:"), page);
    // RefreshNavigation finds the caption by this name to hide it along with the list while there
    // is a single build.
    navCaption->setObjectName(QStringLiteral("lblBuildNav2"));
    nav->addWidget(navCaption);
    nav->addWidget(cmbBuildNav2);
    nav->addSpacing(12);
    // The margin adjustment shares the navigator's row: the font row is full.
    buildFineTune(page, nav);
    g->addLayout(buildFontRow(page), 5, 0, 1, kColumns);
    g->addLayout(nav, 6, 0, 1, kColumns);
    g->setRowStretch(7, 1);

    // The labeller takes its material from the panel designer after that was set, so the two
    // cannot differ. The choice is then saved.
    connect(cmbMaterial, &QComboBox::activated, this, [this](int i) {
        if (IsUpdating())
            return;
        fDesigner->SetMaterial(i == 1 ? matAdhesive : matNonAdhesive);
        fLabeller->SetMaterial(fDesigner->Material());
        fViewController->UpdateSavedRegistryValues();
    });
    connect(cmbRollHeight, &QComboBox::activated, this, [this] {
        if (IsUpdating())
            return;
        // The steps depend on each other: the paper size comes first, then the labeller's height,
        // then the strips that belong to that paper. Whatever strip the refilled list has selected
        // is applied last.
        if (auto* p = static_cast<TQzPaperSize*>(cmbRollHeight->currentData().value<void*>())) {
            fViewController->SetPaperSize(p);
            fViewController->UpdateLabellerHeight();
            BeginUpdate();
            fViewController->InitStripHeightCombo(cmbStripHeight, false);
            // The update ends before the strip layout is applied, because that may correct the
            // split count, which is skipped during an update.
            EndUpdate();
            ApplyStripLayout(cmbStripHeight);
        }
    });
    connect(cmbStripHeight, &QComboBox::activated, this, [this] {
        if (!IsUpdating())
            ApplyStripLayout(cmbStripHeight);
    });
    connect(cmbLabelPos, &QComboBox::activated, this, [this](int i) { ApplyLabelPosition(i); });
    connect(cmbPortTitle, &QComboBox::activated, this, [this](int i) { ApplyPortsAndTitles(i); });
    connect(cmbTitles, &QComboBox::activated, this, [this](int i) {
        if (IsUpdating())
            return;
        // The strips take the titles' new spans and fonts in one layout.
        fLabeller->BeginLayoutUpdate();
        // Index 1 gives one title across the row, index 0 one for each group; TitlesText uses the
        // same index to show the width.
        fDesigner->SetTitleOption(i == 1 ? toPerRow : toPerGroup);
        SetTitleSpanOfBuild(CurrentBuild() - 1);
        // The label build takes over the spans that the panel build has just worked out. Either
        // may be missing, and then nothing is copied.
        if (TDesignerBuildConfig* lc = fLabeller->ActiveBuildConfig())
            if (const TDesignerBuildConfig* pc = fDesigner->ActiveBuildConfig())
                lc->SetSpans(pc->PortLabelSpan(), pc->TitleLabelSpan());
        applyFontToDesigners();
        fLabeller->EndLayoutUpdate();
        UpdatePortTitleControls();
        RefreshDataEntryMapWhenShown();
    });
    connect(cmbSplitCount, &QComboBox::activated, this, [this](int i) { SetSplitCountIndex(i); });
    connect(cmbStartAtStrip, &QComboBox::activated, this, [this](int i) {
        if (IsUpdating())
            return;
        // The strips are laid out again, which rebuilds the template.
        fLabeller->SetOffsetStripCount(i);
        fLabeller->AutoLayout();
    });
    connect(cmbBuildNav2, &QComboBox::activated, this, [this] { BuildNavChosen(cmbBuildNav2); });
    // No signals were blocked while building: the lists are still empty here and get their items
    // in InitUI.
    return page;
}

QWidget* TfrmPatchPanel::buildDataEntryPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabDataEntry"));
    auto* l = new QVBoxLayout(page);
    l->addWidget(new QLabel(QStringLiteral(" To activate data entry, select a block below:"), page));
    auto* row = new QHBoxLayout;
    grdDataEntryMap = new QTableWidget(page);
    grdDataEntryMap->setObjectName(QStringLiteral("grdDataEntryMap"));
    grdDataEntryMap->horizontalHeader()->hide();
    grdDataEntryMap->verticalHeader()->hide();
    // Cells are never edited in place as text; clicks go to MapCellClicked, which selects a block
    // or opens the offset list.
    grdDataEntryMap->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdDataEntryMap->setItemDelegate(new TPatchPanelMapDelegate(this));
    grdDataEntryMap->setMinimumHeight(160);
    connect(grdDataEntryMap, &QTableWidget::cellClicked, this, [this](int r, int c) { MapCellClicked(r, c); });
    // The hand shows over what a click acts on.
    grdDataEntryMap->setMouseTracking(true);
    connect(grdDataEntryMap, &QTableWidget::cellEntered, this,
            [this](int r, int c) { grdDataEntryMap->viewport()->setCursor(MapCursorAt(r, c)); });
    // One list serves all offset cells. It stays hidden until MapCellClicked puts it in a cell,
    // and its "Tag" property tells OffsetChanged which column it is for.
    cmbOffsetInplace = newCombo(page, "cmbOffsetInplace");
    cmbOffsetInplace->hide();
    connect(cmbOffsetInplace, &QComboBox::activated, this,
            [this](int i) { OffsetChanged(cmbOffsetInplace->property("Tag").toInt(), i); });
    row->addWidget(grdDataEntryMap);
    btnAddBuild = new QPushButton(QStringLiteral("Add Build"), page);
    btnAddBuild->setObjectName(QStringLiteral("btnAddBuild"));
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
    lvFavourites = new QTreeWidget(page);
    lvFavourites->setObjectName(QStringLiteral("lvFavourites"));
    // Several favourites can be selected, so ApplySelectedFavourite has to check that there is
    // just one.
    lvFavourites->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvFavourites->setRootIsDecorated(false);
    lvFavourites->setMinimumHeight(150);
    // A double click applies the favourite at once. The text of column 1 is passed as the name
    // used in the question to the user.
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
    auto* immediate = new QToolButton(page);
    immediate->setObjectName(QStringLiteral("tglImmediateUpdate"));
    immediate->setText(QStringLiteral("Update template constantly"));
    immediate->setCheckable(true);
    // No update is run here; the flag is only kept for later changes.
    connect(immediate, &QToolButton::toggled, this, [this](bool on) { fImmediateUpdate = on; });
    l->addWidget(immediate);
    auto* mm = new QToolButton(page);
    // InitUI and ChangeUnits find this button by name, to keep it in step with the units list of
    // the start-up panel.
    mm->setObjectName(QStringLiteral("tglUnits"));
    mm->setText(QStringLiteral("Millimetres"));
    mm->setCheckable(true);
    // ChangeUnits checks this button itself, inside an update; the test stops that from calling it
    // a second time.
    connect(mm, &QToolButton::toggled, this, [this](bool on) {
        if (!IsUpdating())
            ChangeUnits(on ? unitMM : unitInch);
    });
    l->addWidget(mm);
    buildViewToggles(page, l);
    l->addStretch(1);
    return page;
}

void TfrmPatchPanel::buildStartupPanel()
{
    pnlStartup = new QFrame(this);
    pnlStartup->setObjectName(QStringLiteral("pnlStartup"));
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
    // Row 0 holds the heading. The five pairs take rows 1 to 5, which leaves r at 6 for the
    // Continue button.
    int r = 1;
    for (auto [text, c] : std::initializer_list<std::pair<const char*, QComboBox*>>{
             {"Material", cmbMaterial2}, {"Roll Width", cmbRollHeight2}, {"Strip Height", cmbStripHeight2},
             {"Units", cmbUnitsStartup}, {"or a favourite", cmbFavourites2}}) {
        g->addWidget(new QLabel(QString::fromLatin1(text), pnlStartup), r, 0);
        g->addWidget(c, r, 1);
        ++r;
    }
    WireStartupPrompt();
    btnContinue = new QPushButton(QStringLiteral("Continue"), pnlStartup);
    btnContinue->setObjectName(QStringLiteral("btnContinue"));
    btnContinue->setDefault(true);
    g->addWidget(btnContinue, r, 1);
    connect(btnContinue, &QPushButton::clicked, this, [this] { ContinueStartup(); });
    // Choosing a roll drops any favourite, as the two ways of starting exclude each other. The
    // strips of the new roll are listed with none selected, so Continue stays disabled until one
    // is picked.
    connect(cmbRollHeight2, &QComboBox::activated, this, [this] {
        cmbFavourites2->setCurrentIndex(-1);
        if (auto* p = static_cast<TQzPaperSize*>(cmbRollHeight2->currentData().value<void*>())) {
            BeginUpdate();
            // Both roll lists are filled by the same call, so an index in one means the same roll
            // in the other.
            cmbRollHeight->setCurrentIndex(cmbRollHeight2->currentIndex());
            fViewController->SetPaperSize(p);
            fViewController->InitStripHeightCombo(cmbStripHeight2, false);
            cmbStripHeight2->setCurrentIndex(-1);
            EndUpdate();
        }
        lblPleaseSelect->setVisible(cmbStripHeight2->currentIndex() < 0);
        btnContinue->setEnabled(cmbStripHeight2->currentIndex() >= 0);
    });
    // A strip choice completes the pair: Continue needs both a roll and a strip when no favourite
    // is taken.
    connect(cmbStripHeight2, &QComboBox::activated, this, [this] {
        cmbFavourites2->setCurrentIndex(-1);
        lblPleaseSelect->setVisible(cmbStripHeight2->currentIndex() < 0);
        btnContinue->setEnabled(cmbRollHeight2->currentIndex() >= 0 && cmbStripHeight2->currentIndex() >= 0);
    });
    connect(cmbFavourites2, &QComboBox::activated, this, [this](int i) {
        if (i < 0)
            return;
        // The favourite brings its own roll and strips, so those choices are cleared and Continue
        // is enabled without them.
        cmbRollHeight2->setCurrentIndex(-1);
        cmbStripHeight2->clear();
        lblPleaseSelect->show();
        btnContinue->setEnabled(true);
    });
    connect(cmbUnitsStartup, &QComboBox::activated, this, [this](int i) {
        ChangeUnits(i == 1 ? unitMM : unitInch);
        // Filling the list again for the new unit loses its selection, so the index is saved and
        // put back; -1, no choice, comes back as -1.
        const int keep = cmbRollHeight2->currentIndex();
        fViewController->InitRollHeightCombo(cmbRollHeight2);
        cmbRollHeight2->setCurrentIndex(keep);
    });
    pnlStartup->hide();
}

// ---------------------------------------------------------------------------
// Filling and syncing

void TfrmPatchPanel::InitUI()
{
    // Everything up to EndUpdate only fills lists and installs display texts. The designers'
    // values are put into the controls by SyncControls, not here.
    BeginUpdate();
    TPanelViewController::InitActionList(actions());
    fViewController->InitPanelTypeControl(cmbPanelType);
    fViewController->InitRowCountControl(cmbRowCount);
    fViewController->InitPortsPerGroupControl(cmbPortsPerGroup);
    fViewController->InitGroupsPerRowControl(cmbGroupCount);
    fViewController->InitDataOrderControl(cmbDataOrder);
    fViewController->InitMaterialCombo(cmbMaterial);
    fViewController->InitRollHeightCombo(cmbRollHeight);
    fViewController->InitStripHeightCombo(cmbStripHeight, true);
    fViewController->InitLabelPosControl(cmbLabelPos, true);
    fViewController->InitPortsAndTitles(cmbPortTitle, cmbTitles);
    fViewController->InitOffsetCombo(cmbOffsetInplace);
    for (QComboBox* c : {cmbStripHeight, cmbStripHeight2}) {
        // The list is captured because the text depends on its own state: disabled by the high
        // density fibre type it shows a notice in place of a layout.
        showAs(c, [this, c](const QString& v, int i) {
            if (!c->isEnabled() && fDesigner->PanelType() == pnlFibreHiDen)
                return QStringLiteral("Current media has no strips");
            auto* l = static_cast<TQzPaperLayout*>(c->itemData(i).value<void*>());
            return l ? PatchPanelStripText(*l, fMeasurementUnit) : v;
        });
    }
    // The texts go by position: 0 is copper and 1 is fibre, as SyncControls sets them. The same
    // holds for the materials below, where 1 is adhesive.
    showAs(cmbPanelType, named({QStringLiteral("Copper (RJ45)"), QStringLiteral("Fibre")}));
    showAs(cmbRowCount, suffixed(QStringLiteral(" Rows per Panel")));
    showAs(cmbGroupCount, suffixed(QStringLiteral(" Groups per Row")));
    showAs(cmbPortsPerGroup, suffixed(QStringLiteral(" Ports per Group")));
    for (QComboBox* c : {cmbMaterial, cmbMaterial2})
        showAs(c, named({QStringLiteral("Non-adhesive"), QStringLiteral("Adhesive")}));
    showAs(cmbAlign, named({QStringLiteral("Align Left"), QStringLiteral("Align Right"), QStringLiteral("Align Centre")}));
    showAs(cmbLayout, named({QStringLiteral("Layout Top"), QStringLiteral("Layout Middle"), QStringLiteral("Layout Bottom")}));
    showAs(cmbLabelPos, [](const QString& v, int) { return QStringLiteral("Labels ") + v; });
    // The cast requires that newCombo made this list a TDisplayCombo. The two last positions are
    // greyed on a panel with one row, the rule ApplyLabelPosition enforces; it is tested on each
    // call, so it follows the row count.
    static_cast<TDisplayCombo*>(cmbLabelPos)->RowGreyed = [this](int i) {
        return (i == 2 || i == 3) && fDesigner->UserRowsPerPanel() <= 1;
    };
    showAs(cmbTitles, [this](const QString& v, int i) { return TitlesText(v, i); });
    showAs(cmbStartAtStrip, [](const QString& v, int) { return QStringLiteral("Strip ") + v; });
    for (QComboBox* c : {cmbBuildNav, cmbBuildNav2})
        showAs(c, [](const QString& v, int) { return QStringLiteral("Build ") + v; });
    // The line height comes from the active build and the current unit when the text is asked for.
    // For one line of half an inch it reads "1 line each 0.50in high".
    showAs(cmbSplitCount, [this](const QString& v, int) {
        const int n = v.toInt();
        const TDesignerBuildConfig* c = fDesigner->ActiveBuildConfig();
        const double h = c ? c->GetSplitHeightForUnits(n, fMeasurementUnit) : 0;
        return plat::Format(QStringLiteral("%d %s"), n, n > 1 ? QStringLiteral("lines") : QStringLiteral("line"))
               + plat::Format(QStringLiteral(" each %3.2f%s high"), h, unitText());
    });
    TPanelViewController::InitAlignmentControlEnum(cmbAlign, taCenter);
    TPanelViewController::InitLayoutControlEnum(cmbLayout, tlCenter);
    TPanelViewController::InitFontControls(cmbFont, cmbFontSize);
    fViewController->initMeasurementCombo(cmbUnitsStartup, findChild<QToolButton*>(QStringLiteral("tglUnits")));
    FillFavourites();
    EndUpdate();
    ShowSettingsPage(1);
    ShowDesignPage(0);
}

void TfrmPatchPanel::FillFavourites()
{
    // Without a store the lists are left as they are. Otherwise both lists are refilled, and
    // applying is possible only if there is at least one favourite.
    if (!fFavourites)
        return;
    FillFavouritesListView(*fFavourites, lvFavourites, fMeasurementUnit);
    FillFavouritesCombo(*fFavourites, cmbFavourites2, fMeasurementUnit);
    actApplyFavourite->setEnabled(fFavourites->Count() > 0);
}

void TfrmPatchPanel::SyncControls()
{
    // The designers are the source here and the controls follow. ShowDimensions opens an update
    // pair of its own inside this one, so the pairs have to nest.
    BeginUpdate();
    btnScale->setText(QStringLiteral("%1%").arg(currentBox()->ScalePercent()));
    // The list offers copper and fibre only; another type shows no choice.
    cmbPanelType->setCurrentIndex(fDesigner->PanelType() == pnlFibre    ? 1
                                  : fDesigner->PanelType() == pnlCopper ? 0
                                                                        : -1);
    ShowDimensions();
    cmbPortsPerGroup->setCurrentText(QString::number(fDesigner->UserPortsPerGroup()));
    // The counts are shown by text, not by index, so a number missing from the list leaves a combo
    // that is not editable unchanged.
    cmbRowCount->setCurrentText(QString::number(fDesigner->UserRowsPerPanel()));
    fViewController->InitGroupsPerRowControl(cmbGroupCount);
    cmbGroupCount->setCurrentText(QString::number(fDesigner->UserGroupsPerRow()));
    cmbLabelPos->setCurrentIndex(int(fDesigner->LabelPosition()));
    cmbDataOrder->setCurrentIndex(fDesigner->PortOrder() == poDownColumns ? 1 : 0);
    cmbMaterial->setCurrentIndex(fDesigner->Material() == matAdhesive ? 1 : 0);
    TQzPaperSize* roll = ThermalRollPapers().FindByHeightMu(fLabeller->RollHeightMu());
    // When no item carries the roll's pointer, the current selection is left standing.
    for (int i = 0; i < cmbRollHeight->count(); ++i)
        if (cmbRollHeight->itemData(i).value<void*>() == roll)
            cmbRollHeight->setCurrentIndex(i);
    if (roll)
        fViewController->SetPaperSize(roll);
    fViewController->InitStripHeightCombo(cmbStripHeight2, false);
    fViewController->UpdateStripHeights(cmbStripHeight);
    actPortLines->setChecked(fLabeller->PortVertLines());
    actGroupLines->setChecked(fLabeller->GroupVertLines());
    actGroupMarks->setChecked(fLabeller->CutMarks().Contains(cmGroup));
    actPanelMarks->setChecked(fLabeller->CutMarks().Contains(cmPanel));
    actTrailingMarks->setChecked(fLabeller->CutMarks().Contains(cmJobStart) || fLabeller->CutMarks().Contains(cmJobEnd));
    actShowStripLines->setChecked(fLabeller->ShowStripLines());
    EndUpdate();
    // From here on the controls may change the designers: a split count that no longer fits is
    // corrected, which needs the update to be over.
    InitSplitControls(nullptr);
    RefreshFavouriteState();
    UpdatePortTitleControls();
    UpdateEnableStates();
}

void TfrmPatchPanel::ShowDimensions()
{
    // Allows a call before the page with the fields is built. All values are rewritten in the
    // current unit, so this is also how a clamped entry becomes visible.
    if (!txtPortWidth)
        return;
    BeginUpdate();
    txtPortWidth->setText(formatValue(toUnit(fDesigner->PortWidthMu())));
    txtPortSpacing->setText(formatValue(toUnit(fDesigner->HorzPortSpacingMu())));
    txtPortGroupSpacing->setText(formatValue(toUnit(fDesigner->HorzGroupSpacingMu())));
    txtLeftMargin->setText(formatValue(toUnit(fDesigner->LeftMarginMu())));
    EndUpdate();
}

void TfrmPatchPanel::UpdateEnableStates()
{
    const bool hiDen = fDesigner->PanelType() == pnlFibreHiDen;
    // Builds share one stock, so material, roll, label position and strip height are locked as
    // soon as there is a second build.
    const bool one = BuildCount() <= 1;
    for (QComboBox* c : {cmbMaterial, cmbRollHeight, cmbLabelPos, cmbStripHeight})
        c->setEnabled(one && !hiDen);
    for (QAction* a : {actPortLines, actGroupLines, actGroupMarks})
        a->setEnabled(!hiDen);
    cmbStartAtStrip->setEnabled(!hiDen);
}

void TfrmPatchPanel::UpdatePortTitleControls()
{
    BeginUpdate();
    // The index is the enum value itself, so the list must keep the enum's order. The dependent
    // controls are then adjusted by the controller.
    cmbPortTitle->setCurrentIndex(int(fDesigner->PortsAndTitles()));
    fViewController->AfterChangePortsAndTitles(cmbTitles, cmbSplitCount, actPortLines, actGroupLines, actGroupMarks);
    EndUpdate();
}

void TfrmPatchPanel::RefreshNavigation()
{
    // ShowDesignPage may lead here early, so both the footer and the designer are checked first.
    if (!cmbBuildNav || !fDesigner)
        return;
    BeginUpdate();
    TPanelViewController::InitBuildNav(cmbBuildNav, CurrentBuild(), std::max(1, BuildCount()));
    TPanelViewController::InitBuildNav(cmbBuildNav2, CurrentBuild(), std::max(1, BuildCount()));
    cmbBuildNav2->setVisible(BuildCount() > 1);
    if (auto* caption = findChild<QLabel*>(QStringLiteral("lblBuildNav2")))
        caption->setVisible(BuildCount() > 1);
    // Stepping through panels makes sense only on the panel canvas; on the label canvas the
    // navigator is hidden.
    const bool panel = pagesDesigner->currentIndex() == 0;
    const int count = std::max(1, fDesigner->PanelCount());
    lblNavigator->setText(plat::Format(QStringLiteral("Panel %d of %d"), fDesigner->PanelIndex() + 1, count));
    for (QWidget* w : std::initializer_list<QWidget*>{lblNavigator, btnPrevPanel, btnNextPanel})
        w->setVisible(panel);
    btnPrevPanel->setEnabled(fDesigner->PanelIndex() > 0);
    btnNextPanel->setEnabled(fDesigner->PanelIndex() < count - 1);
    // With a single row there is no difference between numbering across and down.
    cmbDataOrder->setEnabled(fDesigner->UserRowsPerPanel() > 1);
    for (QWidget* w : std::initializer_list<QWidget*>{txtPortGroupSpacing, btnGroupSpacingUp, btnGroupSpacingDown})
        w->setEnabled(fDesigner->UserGroupsPerRow() > 1);
    for (QWidget* w : std::initializer_list<QWidget*>{txtPortSpacing, btnPortSpacingUp, btnPortSpacingDown})
        w->setEnabled(fDesigner->UserPortsPerGroup() > 1);
    if (lblPanelLayout)
        lblPanelLayout->setText(
            QStringLiteral("<span style=\"font-size:10pt\">Panel Layout</span> "
                           "<span style=\"font-size:9pt; color:gray\">%1</span>")
                .arg(plat::Format(QStringLiteral("%d %ss"), fDesigner->TotalUserPortsPerPanel(), QStringLiteral("Port"))));
    UpdateHelpIcons();
    EndUpdate();
}

void TfrmPatchPanel::InitSplitControls(TQzPaperLayout* layout)
{
    BeginUpdate();
    // The list runs from 1 to the most lines the build can take, so the item at index i always
    // means i + 1 lines.
    const int max = std::max(1, fDesigner->GetBuildMaxSplitCount());
    cmbSplitCount->clear();
    for (int i = 1; i <= max; ++i)
        cmbSplitCount->addItem(QString::number(i));
    const TDesignerBuildConfig* c = fDesigner->ActiveBuildConfig();
    const int current = c ? c->SplitCount() : 1;
    bool rerun = false;
    if (current >= 1 && current <= max)
        cmbSplitCount->setCurrentIndex(current - 1);
    else {
        // A current count outside the list shows the largest one. It is applied after EndUpdate,
        // since SetSplitCountIndex ignores calls during an update.
        cmbSplitCount->setCurrentIndex(max - 1);
        rerun = true;
    }
    fViewController->InitSkipLinesControls(cmbStartAtStrip, layout ? layout->StripCount() : fLabeller->StripCount());
    initFineTune(layout);
    const int build = std::max(1, CurrentBuild());
    for (auto [label, text] : {std::pair{lblPortTitleBuild, "Ports/Titles for Build %d"},
                               std::pair{lblTitlesBuild, "Titles for Build %d"},
                               std::pair{lblSplitBuild, "Split Configuration for Build %d"}})
        if (label)
            label->setText(plat::Format(QString::fromLatin1(text), build));
    EndUpdate();
    if (rerun)
        SetSplitCountIndex(max - 1);
}

void TfrmPatchPanel::SetSplitCountIndex(int index)
{
    // Index -1 comes from an empty selection and is ignored, as is any call while the controls are
    // being filled.
    if (IsUpdating() || index < 0)
        return;
    const int splits = index + 1;
    const int build = CurrentBuild() - 1;
    const int list = std::max(0, CurrentListIndex());
    // On refusal the controls are filled again from the unchanged designer. On success the
    // controller is told the new count before the label set is updated.
    if (!ChangeSplitConfig(1, splits, false, build, list, false, true)) {
        InitSplitControls(nullptr);
        return;
    }
    fViewController->UpdateSplitCount(splits);
    UpdateLabelset();
}

void TfrmPatchPanel::SyncPageButtons()
{
    const int page = pagesRibbon->currentIndex();
    // The buttons are exclusive, so the checked one ignores being unchecked in this loop; it gives
    // way when the new page's button is checked.
    for (int i = 0; i < int(pageButtons.size()); ++i)
        pageButtons[size_t(i)]->setChecked(i == page);
    for (int i = 0; i < 5; ++i)
        if (QAction* a = mnuPanel ? mnuPanel->findChild<QAction*>(QStringLiteral("mnuPage%1").arg(i)) : nullptr)
            a->setChecked(i == page);
}

void TfrmPatchPanel::ShowSettingsPage(int index)
{
    // Must be read before setCurrentIndex. A collapsed settings area is opened afterwards, so
    // choosing a page always makes it visible.
    fFromPageIndex = pagesRibbon->currentIndex();
    pagesRibbon->setCurrentIndex(index);
    if (SettingsCollapsed())
        ToggleSettingsArea();
    SyncPageButtons();
    if (index == 3 && OnFocusWheel)
        OnFocusWheel(this, true, false, nullptr, QChar());
}

void TfrmPatchPanel::ShowDesignPage(int index)
{
    // The page index goes first: the scale text below goes through currentBox, and
    // RefreshNavigation shows or hides the panel navigator by it.
    pagesDesigner->setCurrentIndex(index);
    actPanelPreview->setChecked(index == 0);
    actLabelPreview->setChecked(index == 1);
    btnScale->setText(QStringLiteral("%1%").arg(currentBox()->ScalePercent()));
    RefreshNavigation();
}

TDesignBoxWidget* TfrmPatchPanel::currentBox() const { return pagesDesigner->currentIndex() == 1 ? fLabelBox : fDesignBox; }

QString TfrmPatchPanel::unitText() const { return fMeasurementUnit == unitMM ? QStringLiteral("mm") : QStringLiteral("in"); }
// Any unit other than millimetres counts as inches. 25400 micrometres give 25.4 or 1.
double TfrmPatchPanel::toUnit(int32_t mu) const { return fMeasurementUnit == unitMM ? mu / 1000.0 : mu / 25400.0; }
int32_t TfrmPatchPanel::fromUnit(double v) const
{
    // Truncates towards zero, so a typed value never grows on its way to micrometres: 1.9999 mm
    // becomes 1999.
    return int32_t(std::trunc(fMeasurementUnit == unitMM ? v * 1000.0 : v * 25400.0));
}

void TfrmPatchPanel::ChangeUnits(TDesignMeasurementUnit unit)
{
    // The unit can be changed from the settings page or the start-up panel. Both controls are set
    // here, with their handlers held off by the update.
    BeginUpdate();
    SetMeasurementUnit(unit);
    cmbUnitsStartup->setCurrentIndex(unit == unitMM ? 1 : 0);
    if (auto* t = findChild<QToolButton*>(QStringLiteral("tglUnits")))
        t->setChecked(unit == unitMM);
    EndUpdate();
}

// ---------------------------------------------------------------------------
// Device and strip controls

void TfrmPatchPanel::ApplyDimensionEdits()
{
    // Takes over all the dimension fields together: every field is read and limited first, then
    // the designer is set with layouts held back until all values are in.
    BeginUpdate();
    fDesigner->BeginLayoutUpdate();
    fLabeller->BeginLayoutUpdate();
    auto read = [this](QLineEdit* e, int32_t current, Range r) {
        bool ok = false;
        const double v = e->text().toDouble(&ok);
        return std::clamp(ok ? fromUnit(v) : current, r.lo, r.hi);
    };
    const int32_t margin = read(txtLeftMargin, fDesigner->LeftMarginMu(), MarginRange);
    const int32_t width = read(txtPortWidth, fDesigner->PortWidthMu(), PortWidthRange);
    const int32_t spacing = read(txtPortSpacing, fDesigner->HorzPortSpacingMu(), PortSpacingRange);
    const int32_t group = read(txtPortGroupSpacing, fDesigner->HorzGroupSpacingMu(), GroupSpacingRange);
    // There is one margin field for both sides. The setters take millimetres whatever unit is
    // shown, hence the division by 1000.
    fDesigner->SetLeftMarginMM(margin / 1000.0);
    fDesigner->SetRightMarginMM(margin / 1000.0);
    fDesigner->SetPortWidthMM(width / 1000.0);
    fDesigner->SetHorzPortSpacingMM(spacing / 1000.0);
    fDesigner->SetHorzGroupSpacingMM(group / 1000.0);
    EndUpdate();
    // Rewrites the fields with what the designer holds, so a clamped or rejected entry does not
    // stay on screen.
    ShowDimensions();
    fLabeller->EndLayoutUpdate();
    fDesigner->EndLayoutUpdate();
    RefreshNavigation();
}

void TfrmPatchPanel::StepPortWidth(bool up)
{
    if (IsUpdating())
        return;
    const int32_t mu = fDesigner->PortWidthMu();
    // Steps are 0.25 mm up to 31 mm and 0.5 mm above. At exactly 31000 the step up is 500 and the
    // step down 250, so a step can be undone: 30750, 31000, 31500 and back the same way.
    const int32_t step = up ? (mu < 31000 ? 250 : 500) : (mu <= 31000 ? 250 : 500);
    const int32_t next = std::clamp(mu + (up ? step : -step), PortWidthRange.lo, PortWidthRange.hi);
    // At either limit the clamp returns the same width, and no layout or repaint is started.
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
    // The same code steps both spacings; the flag selects the value, its limits and the setter.
    const int32_t mu = group ? fDesigner->HorzGroupSpacingMu() : fDesigner->HorzPortSpacingMu();
    const Range range = group ? GroupSpacingRange : PortSpacingRange;
    // The step is 0.25 mm, and a value near the limit lands on it: 100 stepped down would be -150
    // and becomes 0.
    const int32_t next = std::clamp(mu + (up ? 250 : -250), range.lo, range.hi);
    if (next == mu)
        return;
    {
        // The guards hold both canvases until the block ends, so the change appears as one
        // repaint. The fields are refreshed after that.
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
    // While the list is disabled its text explains why, in place of a width that would not apply.
    if (!cmbTitles->isEnabled())
        return QStringLiteral("Available when Titles are selected");
    // Index 1 is a title across the whole row, otherwise it spans a group. A width of 101600 reads
    // "(101.60mm wide title)" or "(4.00in wide title)".
    const int32_t mu = index == 1 ? fDesigner->RowWidthMu() : fDesigner->GroupWidthMu();
    return value + QLatin1Char(' ')
           + plat::Format(fMeasurementUnit == unitMM ? QStringLiteral("(%0.2fmm wide title)")
                                                     : QStringLiteral("(%0.2fin wide title)"),
                          toUnit(mu));
}

void TfrmPatchPanel::ApplyLabelPosition(int index)
{
    if (IsUpdating() || index < 0)
        return;
    // Positions 2 and 3 need a second row. The list greys them, but a choice that still arrives is
    // explained and the list put back to the designer's position.
    if (fDesigner->UserRowsPerPanel() <= 1 && index >= 2) {
        ShowInfo(plat::Format(QStringLiteral("Labels \"%s\" are only available when the panel has more than 1 row"),
                              cmbLabelPos->itemText(index)),
                 PatchPanelCaption);
        BeginUpdate();
        cmbLabelPos->setCurrentIndex(int(fDesigner->LabelPosition()));
        EndUpdate();
        return;
    }
    // The list follows the enum's order, so the index can be cast directly.
    fViewController->UpdateLabelPosition(TPanelLabelPosition(index));
    RefreshNavigation();
}

void TfrmPatchPanel::ApplyPortsAndTitles(int v)
{
    if (IsUpdating() || v < 0)
        return;
    const TPortsAndTitles mode = TPortsAndTitles(v);
    const TPortsAndTitles current = fDesigner->PortsAndTitles();
    bool agreed = true;
    // The paper table gives the least height for a port row and a title row together in
    // micrometres; it is compared in millimetres, and depends on the material.
    const double minMM = ThermalRollPapers().GetMinHeightForTitle(fDesigner->Material()) / 1000.0;
    const double stripMM = fLabeller->StripHeightMM();
    // Three cases need care: a strip too low for both rows is refused outright, a label of several
    // lines would lose lines, and switching between ports and titles may hide a filled list. Other
    // changes go through without a question.
    if (mode == ptPortsAndTitles && stripMM < minMM) {
        ShowInfo(plat::Format(QStringLiteral("%fmm strip height & %s material does not support port and title rows "
                                             "together.\r\n\r\n(Min height required = %fmm)"),
                              stripMM, cmbMaterial->currentText().toLower(), minMM),
                 PanelConfigurationHeader);
        agreed = false;
    } else if (mode == ptPortsAndTitles && GetSplitDown() > 1) {
        // With ports and titles together a label has room for one line, so the lines beyond the
        // first would go. The user must agree before data is lost.
        agreed = ConfirmYesNo(plat::Format(QStringLiteral("Changing title setting will reduce available lines per "
                                                          "label from %d to %d and will cause loss of data."),
                                           GetSplitDown(), 1)
                                  + QStringLiteral("\r\n\r\n Do you want to continue?"),
                              PanelConfigurationHeader, QString(), false);
    } else if (mode != ptPortsAndTitles && current != ptPortsAndTitles && current != mode) {
        TBuildDataStream* b = fDataStreams->ActiveBuildStream();
        TListDataStream* active = b ? b->ActiveListStream() : nullptr;
        // List 0 holds ports and list 1 titles. The user is asked only if the list in use has
        // items and the one to be shown is missing or empty; if both have data nothing seems to
        // vanish.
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
        BeginUpdate();
        // Nothing has been changed in the designers yet, so undoing the choice only means putting
        // the list back.
        cmbPortTitle->setCurrentIndex(int(current));
        EndUpdate();
        return;
    }
    // Read before the mode changes, since a new split configuration below may move the selection.
    const int wasList = CurrentListIndex();
    fLabeller->BeginLayoutUpdate();
    fDesigner->SetPortsAndTitles(mode);
    // The maximum is asked for after the new mode is set, because it depends on it. With 3 lines
    // in use and a new maximum of 1, the build is cut to 1 line.
    const int max = fDesigner->GetBuildMaxSplitCount();
    if (max < GetSplitDown()) {
        ChangeSplitConfig(1, max, false, CurrentBuild() - 1, 0, true, true);
        UpdateLabelset();
    }
    // The panel build decides which labels are present; the label build must get the same spans
    // before its layout is released.
    if (TDesignerBuildConfig* lc = fLabeller->ActiveBuildConfig())
        if (const TDesignerBuildConfig* pc = fDesigner->ActiveBuildConfig())
            lc->SetSpans(pc->PortLabelSpan(), pc->TitleLabelSpan());
    fLabeller->EndLayoutUpdate();
    InitSplitControls(fViewController->PaperLayout());
    // If the list being edited has just been hidden, the selection moves to the first line of the
    // other one. With both shown, the selection is still valid and stays.
    if (wasList == 0 && mode == ptTitles)
        SelectSplit(CurrentBuild(), 1, 0, false);
    else if (wasList == 1 && mode == ptPorts)
        SelectSplit(CurrentBuild(), 0, 0, false);
    SetTitleSpanOfBuild(CurrentBuild() - 1);
    UpdatePortTitleControls();
}

void TfrmPatchPanel::ApplyStripLayout(QComboBox* combo)
{
    // The list passed in may be that of the label page or of the start-up panel; either way the
    // data is a layout pointer, and null, as with no selection, ends the call.
    auto* layout = static_cast<TQzPaperLayout*>(combo->currentData().value<void*>());
    if (!layout)
        return;
    // A refused layout leaves the labeller as it was, so the label page's list is set back to the
    // strip in use and the split controls are not touched.
    if (!SetStripLayout(layout, 0)) {
        BeginUpdate();
        fViewController->UpdateStripHeights(cmbStripHeight);
        EndUpdate();
        return;
    }
    BeginUpdate();
    fViewController->UpdateStripHeights(cmbStripHeight);
    EndUpdate();
    // The new strip may take fewer lines and has its own strip count, so the split and start lists
    // are built again from this layout.
    InitSplitControls(layout);
}

// ---------------------------------------------------------------------------
// Start-up panel

bool TfrmPatchPanel::StartupPanelShown() const { return pnlStartup && pnlStartup->isVisible(); }

void TfrmPatchPanel::ShowStartupPanel()
{
    // Prepares the choices, places the panel, shades what lies behind it and raises it on top.
    // Continue is enabled only at the end, when the selections are known.
    BeginUpdate();
    fViewController->InitMaterialCombo(cmbMaterial2);
    cmbMaterial2->setCurrentIndex(0);
    fViewController->InitRollHeightCombo(cmbRollHeight2);
    // An empty roll list gives no data and so a null pointer; the strip list is then left alone.
    if (auto* p = static_cast<TQzPaperSize*>(cmbRollHeight2->currentData().value<void*>())) {
        fViewController->SetPaperSize(p);
        fViewController->InitStripHeightCombo(cmbStripHeight2, false);
    }
    FillFavouritesCombo(*fFavourites, cmbFavourites2, fMeasurementUnit);
    cmbFavourites2->setCurrentIndex(-1);
    EndUpdate();
    lblPleaseSelect->setVisible(cmbStripHeight2->currentIndex() < 0);
    pnlStartup->adjustSize();
    QWidget* host = HostForm();
    // The panel is centred on the host form if that point lies inside this window, and otherwise
    // on this window. The host's centre goes through screen coordinates, as the two have different
    // origins.
    QPoint centre = rect().center();
    if (host && host != this) {
        const QPoint c = mapFromGlobal(host->mapToGlobal(host->rect().center()));
        if (rect().contains(c))
            centre = c;
    }
    // move takes the top left corner, so half the size is taken off: a panel of 300 by 200 centred
    // at (400, 300) goes to (250, 200). adjustSize ran before, so the size is final.
    pnlStartup->move(centre - QPoint(pnlStartup->width() / 2, pnlStartup->height() / 2));
    pnlStartup->show();
    // A shade that is already there is kept; it is only brought up to date below.
    if (!frmShader)
        frmShader = TfrmShader::CreateShade(host ? host : this, 162, QColor(47, 79, 79),
                                            {QStringLiteral("pnlStartup")});
    UpdateShade();
    pnlStartup->raise();
    btnContinue->setEnabled(cmbRollHeight2->currentIndex() >= 0 && cmbStripHeight2->currentIndex() >= 0);
}

void TfrmPatchPanel::UpdateShade()
{
    if (frmShader)
        frmShader->UpdateShade();
}

void TfrmPatchPanel::HideStartupPanel()
{
    // Deleting null does nothing, so this can be called when no shade was made. The canvas is
    // shown again for the design to appear.
    delete frmShader;
    frmShader = nullptr;
    pnlStartup->hide();
    fDesignBox->show();
}

void TfrmPatchPanel::ContinueStartup()
{
    // A favourite wins over the paper choices. With neither a favourite nor a strip the panel
    // stays open and the user is told what is needed.
    const int fav = cmbFavourites2->currentIndex();
    const plat::JsonObject* favourite =
        fav >= 0 ? static_cast<const plat::JsonObject*>(cmbFavourites2->itemData(fav).value<void*>()) : nullptr;
    if (!favourite && cmbStripHeight2->currentIndex() < 0) {
        ShowInfo(QStringLiteral("Please select paper and strip sizes \r\nor a favourite panel configuration"),
                 PatchPanelCaption);
        return;
    }
    if (!favourite) {
        // The choices are carried over to the label page in the order they depend on: material,
        // roll, then strips.
        BeginUpdate();
        cmbMaterial->setCurrentIndex(cmbMaterial2->currentIndex());
        EndUpdate();
        fDesigner->SetMaterial(cmbMaterial2->currentIndex() == 1 ? matAdhesive : matNonAdhesive);
        fLabeller->SetMaterial(fDesigner->Material());
        if (auto* p = static_cast<TQzPaperSize*>(cmbRollHeight2->currentData().value<void*>())) {
            fViewController->SetPaperSize(p);
            fViewController->UpdateLabellerHeight();
        }
        BeginUpdate();
        fViewController->InitStripHeightCombo(cmbStripHeight, false);
        // Both strip lists were filled for the same paper, so the index chosen in the start-up
        // panel fits the label page's list.
        cmbStripHeight->setCurrentIndex(cmbStripHeight2->currentIndex());
        EndUpdate();
        HideStartupPanel();
        ApplyStripLayout(cmbStripHeight2);
    } else {
        HideStartupPanel();
        // A configuration that is not in the store is loaded directly. A real favourite goes
        // through ApplyFavourite, with an empty name so that its own description is used in the
        // question.
        if (fFavourites->IndexOf(favourite) < 0)
            LoadConfiguration(*favourite, true, false);
        else
            ApplyFavourite(*favourite, QString(), true);
    }
    // Either way the designers have changed, so all controls are read from them again.
    SyncControls();
}

// ---------------------------------------------------------------------------
// Life cycle

void TfrmPatchPanel::showEvent(QShowEvent* e)
{
    TfrmBaseBuildSettings::showEvent(e);
    fUITimer.start();
}

void TfrmPatchPanel::RunFirstShow()
{
    // The flag is kept and set at once: later shows repeat the stock check and the map, but not
    // the steps meant for the first.
    const bool first = !fShownOnce;
    fShownOnce = true;
    if (first) {
        // The titles drop down is wide enough for the longest item and its
        // widest title width.
        QFont bold = cmbTitles->font();
        bold.setBold(true);
        // Measures the longest text in bold and the width note in the normal font, with 99.99
        // standing for the widest number expected.
        const int w = QFontMetrics(bold).horizontalAdvance(QStringLiteral("Title Across Row "))
                      + cmbTitles->fontMetrics().horizontalAdvance(
                          plat::Format(QStringLiteral("(%0.2fmm wide title)"), 99.99));
        cmbTitles->view()->setMinimumWidth(w + 7);
    }
    // A design with a strip height and a row width needs no start-up panel; if a shade exists it
    // is only updated. Without those sizes the user must choose the stock first.
    if (fDesigner->StripHeightMu() > 0 && fDesigner->RowWidthMu() != 0 && !frmShader)
        HideStartupPanel();
    else if (fDesigner->StripHeightMu() > 0 && fDesigner->RowWidthMu() != 0 && frmShader)
        UpdateShade();
    else
        ShowStartupPanel();
    RefreshDataEntryMap();
    // The import is requested on the first show alone, and only for a matching part number with a
    // handler set.
    if (first && fOpenedPartNumber.contains(QStringLiteral("FLUKE"), Qt::CaseInsensitive)
        && OnActionRequest)
        OnActionRequest(this, QStringLiteral("actSegImpLinkwareLiveLabels"));
}

void TfrmPatchPanel::hideEvent(QHideEvent* e)
{
    // The shade would otherwise stay behind when this window is hidden; it is deleted elsewhere.
    if (frmShader)
        frmShader->hide();
    // The data entry closing with a positive result keeps the design.
    if (auto* host = qobject_cast<QDialog*>(window()); host && host != static_cast<QWidget*>(this)
        && host->result() == QDialog::Accepted && !host->isVisible() && CurrentJob()) {
        // The job's state is taken before saving and updating, while it is still unaltered, and
        // restored once both are done. Moving either call outside that span would change what the
        // restored state covers.
        fImmediateUpdate = true;
        if (!job().GetAltered())
            fSavedState.Take(CurrentJob());
        SaveSettings();
        UpdateTemplate();
        fSavedState.Restore(CurrentJob());
    }
    TfrmBaseBuildSettings::hideEvent(e);
}

void TfrmPatchPanel::resizeEvent(QResizeEvent* e)
{
    TfrmBaseBuildSettings::resizeEvent(e);
    // The start-up panel is in no layout, so a resize has to centre it again by hand and have the
    // shade follow.
    if (StartupPanelShown()) {
        pnlStartup->move(rect().center() - QPoint(pnlStartup->width() / 2, pnlStartup->height() / 2));
        UpdateShade();
    }
}

void TfrmPatchPanel::keyPressEvent(QKeyEvent* e)
{
    // F10 is handled in two halves: the press activates the menu and the release, in
    // keyReleaseEvent, opens it. Both accept the event and skip the base class.
    if (e->key() == Qt::Key_F10) {
        ActivateMenu();
        e->accept();
        return;
    }
    TfrmBaseBuildSettings::keyPressEvent(e);
}

void TfrmPatchPanel::keyReleaseEvent(QKeyEvent* e)
{
    // click() runs the button's own handler, so the key and the mouse open the menu in the same
    // way.
    if (e->key() == Qt::Key_F10 && btnMenu) {
        btnMenu->click();
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_F12) {
        // F12 switches between the two previews: from the panel to the label, and from anything
        // else back to the panel.
        ShowDesignPage(pagesDesigner->currentIndex() == 0 ? 1 : 0);
        e->accept();
        return;
    }
    TfrmBaseBuildSettings::keyReleaseEvent(e);
}

bool TfrmPatchPanel::eventFilter(QObject* o, QEvent* e) { return TfrmBaseBuildSettings::eventFilter(o, e); }

void TfrmPatchPanel::closeEvent(QCloseEvent* e)
{
    // The shade goes before the base class closes the window, and the pointer is cleared so that
    // later calls see none.
    delete frmShader;
    frmShader = nullptr;
    TfrmPanelDesigner::closeEvent(e);
}

// ---------------------------------------------------------------------------
// Commands

void TfrmPatchPanel::ZoomIn()
{
    // The zoom belongs to the canvas on show. If StepZoom reports no change, the percentage is
    // left as it is.
    TDesignBoxWidget* box = currentBox();
    if (StepZoom(*box, true, 20))
        btnScale->setText(QStringLiteral("%1%").arg(box->ScalePercent()));
}

void TfrmPatchPanel::ZoomOut()
{
    TDesignBoxWidget* box = currentBox();
    if (StepZoom(*box, false, 20))
        btnScale->setText(QStringLiteral("%1%").arg(box->ScalePercent()));
}

void TfrmPatchPanel::ResetFont()
{
    if (IsUpdating())
        return;
    // Alignment is set before the field font is applied, so the reset covers both. Then the panel
    // and the labels update their fonts, and the controls are read back last.
    fFieldFontInfo->SetAlignment(taCenter);
    ApplyFieldFont(this, nullptr, true, int(FieldFont().getAutoSizeFont()));
    for (TBaseDesigner* d : std::initializer_list<TBaseDesigner*>{fDesigner.get(), fLabeller.get()})
        d->UpdateLabelFont(true, -1, -1, -1);
    UpdateFontControls();
}

void TfrmPatchPanel::RefreshFavouriteState()
{
    if (!fFavourites || !actAddtoFavourites)
        return;
    // A light copy of the current design is built without an image, just to get its unique ID. If
    // the store has that ID, the same action offers removal in place of adding.
    std::unique_ptr<TPanelComposite> lite =
        TPanelComposite::CreateLite(fDesigner.get(), fLabeller.get(), fMeasurementUnit, QImage());
    const bool found = fFavourites->IndexOfUniqueID(lite->GetUniqueID()) >= 0;
    actAddtoFavourites->setText(found ? QStringLiteral("Unfavourite") : QStringLiteral("Add to Favourites"));
    showFavouriteGlyph(found);
}

void TfrmPatchPanel::AddToFavourites()
{
    // With several builds only the current one is saved, so the user is told which. In the text
    // "%0:d" refers to the first argument again, which puts the build number in twice.
    if (BuildCount() > 1
        && !ConfirmYesNo(plat::Format(QStringLiteral("Build %d is currently selected. Panel and Label Design from Build "
                                                     "%0:d will be saved as the favourite.\r\n\r\nDo you want to "
                                                     "continue?"),
                                      CurrentBuild()),
                         PatchPanelCaption, QString(), false))
        return;
    // The design box is saved as well when the design is a custom one; otherwise the panel
    // settings, image and current build are enough.
    TPanelSaveOptions options{savePanelConfig, savePanelImage, saveCurrentBuildOnly};
    if (fDesigner->Status() == dsCustom)
        options.Include(saveDesignBox);
    auto config = std::make_unique<plat::JsonObject>(ConfigurationJson(options));
    std::unique_ptr<TPanelComposite> lite =
        TPanelComposite::CreateLite(fDesigner.get(), fLabeller.get(), fMeasurementUnit, QImage());
    // The action works as a switch: a design already in the store is offered for removal, and
    // nothing is added, even if the user declines.
    const int existing = fFavourites->IndexOfUniqueID(lite->GetUniqueID());
    if (existing >= 0) {
        if (ConfirmYesNo(plat::Format(QStringLiteral("Remove the panel & label design \"%s\" from the favourites list?"),
                                      fFavourites->getDescription(existing)),
                         PatchPanelCaption, QString(), false)) {
            fFavourites->Delete(existing);
            FillFavourites();
        }
        RefreshFavouriteState();
        return;
    }
    // The message is used twice, before the name is asked for and again if the store refuses the
    // new item.
    auto full = [this] {
        return QStringLiteral("Could not save this panel, the maximum number of saved favourites has been "
                              "reached.\r\nManage your favourites now?");
    };
    // Checked before the name dialog, so the user does not type a name for something that cannot
    // be stored. Agreeing opens the manager, and the design is not added afterwards.
    if (!fFavourites->CanAddItems()) {
        if (ConfirmYesNo(full(), PatchPanelCaption, QString(), false))
            actOpenFavourites->trigger();
        return;
    }
    TdlgStringValue dlg(this, FavouriteNameHeader, FavouriteNameCaption, config->getString(QStringLiteral("defaultName")));
    if (dlg.ShowModal() != plat::mrOk)
        return;
    const QString name = dlg.StringValue();
    // A different design under the same name replaces the old one after a question; a refusal
    // saves nothing and says so.
    const int same = fFavourites->IndexOfName(name);
    if (same >= 0 && !ConfirmYesNo(QStringLiteral("A favourite with this name already exists, do you want to overwrite it?"),
                                   PatchPanelCaption, QString(), false)) {
        ShowInfo(QStringLiteral("Panel & label design not saved to favourites list"), PatchPanelCaption);
        return;
    }
    // The chosen name is stored as the panel's description, which ApplyFavourite shows when it is
    // given no name.
    if (plat::JsonObject* panel = config->getObject(QStringLiteral("panel")))
        panel->set(QStringLiteral("description"), name);
    bool added = true;
    // Replace keeps the favourite's place in the list. Add gets the owning pointer itself, so
    // config is not used again after it.
    if (same >= 0)
        fFavourites->Replace(same, *config);
    else
        added = fFavourites->Add(config, true, true);
    FillFavourites();
    RefreshFavouriteState();
    if (!added)
        ShowInfo(full(), PatchPanelCaption);
}

void TfrmPatchPanel::ApplySelectedFavourite()
{
    // Exactly one selected row is applied. For none or several, the message ends with the action's
    // own caption, so it keeps matching the button.
    const QList<QTreeWidgetItem*> selected = lvFavourites->selectedItems();
    if (selected.size() == 1) {
        if (const plat::JsonObject* c = FavouriteOfItem(selected.front()))
            ApplyFavourite(*c, selected.front()->text(1), true);
    } else if (selected.size() > 1) {
        ShowInfo(QStringLiteral("Please select only one favourite from the list before clicking ")
                     + actApplyFavourite->text(),
                 PatchPanelCaption);
    } else {
        ShowInfo(QStringLiteral("Please select a favourite from the list before clicking ") + actApplyFavourite->text(),
                 PatchPanelCaption);
    }
}

void TfrmPatchPanel::ApplyFavourite(const plat::JsonObject& config, const QString& aName, bool keepZoom)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Puts the cursor back on every way out, including when the user declines or an exception
    // passes through.
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    // An empty object stands in for a missing "panel" entry, so the reads below need no null test.
    // It is static so that the reference stays valid.
    static const plat::JsonObject none;
    const plat::JsonObject* p = config.getObject(QStringLiteral("panel"));
    const plat::JsonObject& panel = p ? *p : none;
    const QString name = aName.isEmpty() ? panel.getString(QStringLiteral("description")) : aName;
    // The largest integer means that the number of lines is not known; no line then counts as
    // lost.
    int splitCount = INT32_MAX;
    if (panel.contains(QStringLiteral("ActiveBuildIndex"))) {
        const int i = panel.getInt(QStringLiteral("ActiveBuildIndex"));
        // The configuration has either a list of builds with an active index or a single split
        // count. An index outside the list leaves the count unknown.
        if (const plat::JsonArray* builds = panel.getArray(QStringLiteral("buildConfigs"));
            builds && i >= 0 && i < builds->count())
            if (const plat::JsonObject* b = builds->at(i).toObject())
                splitCount = b->getInt(QStringLiteral("SplitCount"), INT32_MAX);
    } else if (panel.contains(QStringLiteral("SplitCount"))) {
        splitCount = panel.getInt(QStringLiteral("SplitCount"));
    }
    // The question comes only if there are unsaved changes in either designer.
    if (fDesigner->hasChanged() || fLabeller->hasChanged()) {
        TBuildDataStream* b = fDataStreams->ActiveBuildStream();
        TListDataStream* l = b ? b->ActiveListStream() : nullptr;
        const int lines = l ? l->Count() : GetSplitDown();
        bool loses = false;
        if (l && splitCount < lines)
            for (int s = splitCount; s < lines; ++s)
                if (TSplitDataStream* sp = l->GetSplit(s); sp && sp->Count() > 0)
                    loses = true;
        const QString q = loses ? plat::Format(QStringLiteral("Replace current panel configuration with \"%s\" ?\r\n\r\n%s"),
                                               name, QStringLiteral("SOME LABEL DATA WILL BE LOST. Continue anyway? "))
                                : plat::Format(QStringLiteral("Replace current panel configuration with \"%s\" ?"), name);
        if (!ConfirmYesNo(q, PatchPanelCaption, QString(), false))
            return;
    }
    ApplyConfiguration(config, keepZoom);
}

void TfrmPatchPanel::ApplyConfiguration(const plat::JsonObject& config, bool keepZoom)
{
    // A configuration that cannot be applied is told; the designers get
    // their own back (the store already restored them when it refused it).
    const auto design = [this] {
        return TPanelStorage::asJsonObject(*fDesigner, *fLabeller, fMeasurementUnit, QString(), {savePanelConfig});
    };
    // Taken before anything is applied, to compare with afterwards and to go back to.
    const plat::JsonObject before = design();
    try {
        applyConfiguration(config, keepZoom, true);
    } catch (const plat::Exception& e) {
        // The two texts differ only if the failed attempt left something changed, and only then is
        // the old design loaded again. An error during that is swallowed, so the user still sees
        // the first one.
        if (design().toJsonString() != before.toJsonString()) {
            try {
                applyConfiguration(before, keepZoom, false);
            } catch (const plat::Exception&) {
            }
        }
        ShowInfo(plat::Format(QStringLiteral("This panel configuration cannot be applied:\r\n%s"), e.Message()),
                 PatchPanelCaption);
    }
}

void TfrmPatchPanel::applyConfiguration(const plat::JsonObject& config, bool keepZoom, bool merge)
{
    fDesigner->BeginLayoutUpdate();
    fLabeller->BeginLayoutUpdate();
    // Closed by close() (which lays both out, the device first, and may
    // throw) or, on the way out of a failure, without a layout.
    struct End {
        TfrmPatchPanel* w;
        bool open = true;
        void close()
        {
            // Cleared first: should a layout throw, the destructor must not cancel updates that
            // close has already begun to end.
            open = false;
            w->fDesigner->EndLayoutUpdate();
            w->fLabeller->EndLayoutUpdate();
        }
        ~End()
        {
            if (open) {
                w->fLabeller->CancelLayoutUpdate();
                w->fDesigner->CancelLayoutUpdate();
            }
        }
    } end{this};
    // The document keeps no zoom: the user's stays.
    const int panelScale = fDesignBox->ScalePercent(), labelScale = fLabelBox->ScalePercent();
    LoadConfiguration(config, false, merge);
    // The zoom was noted before loading, which may set both canvases anew.
    if (keepZoom) {
        fDesignBox->SetScalePercent(panelScale);
        fLabelBox->SetScalePercent(labelScale);
    }
    SetTitleSpanOfBuild(CurrentBuild() - 1);
    // The loaded build's split is applied with at least one line, even if the configuration holds
    // 0.
    if (const TDesignerBuildConfig* c = fDesigner->ActiveBuildConfig())
        ChangeSplitConfig(1, std::max(1, c->SplitCount()), false, CurrentBuild() - 1, CurrentListIndex(), true, true);
    // Build colours are a view setting of the user, so they are taken from the action again after
    // loading.
    fDesigner->SetuseBuildColours(actUseBuildColours->isChecked());
    fLabeller->SetuseBuildColours(actUseBuildColours->isChecked());
    // The layouts run here, with everything set. The calls below read the finished layout, so they
    // must stay after it.
    end.close();
    RefreshDataEntryMap();
    ApplyMeasurementUnit();
    UpdatePortTitleControls();
    ShowDesignPage(0);
    // From the favourites page the user is taken to the panel design; any other page is left open.
    if (pagesRibbon->currentIndex() == 0)
        ShowSettingsPage(1);
}

// ---------------------------------------------------------------------------
// Data-entry map

void TfrmPatchPanel::RefreshDataEntryMap()
{
    // While the map is handling a click or an offset change it must not be refilled under its own
    // handler, so the call is dropped.
    if (fNavMapUpdate || !grdDataEntryMap || !fDataStreams)
        return;
    fMapStale = false;
    std::vector<TPortLabelSpan> ports;
    std::vector<TTitleLabelSpan> titles;
    for (int b = 0; b < fDataStreams->BuildCount(); ++b) {
        const TDesignerBuildConfig* c = fDesigner->GetBuildConfig(b, 0);
        // The lookup may return the configuration of another build, so its index is compared. A
        // build without its own gets no ports and no titles, which keeps both lists in step with
        // the builds.
        const bool own = c && c->BuildIndex() == b;
        ports.push_back(own ? c->PortLabelSpan() : spanNone);
        titles.push_back(own ? c->TitleLabelSpan() : titleNone);
    }
    grdDataEntryMap->verticalHeader()->setDefaultSectionSize(22);
    // The width left beside the button, less 24 for the gaps: a page of 900 and a button of 80
    // leave 796.
    const int available = grdDataEntryMap->parentWidget()->width() - btnAddBuild->sizeHint().width() - 24;
    const int width = FillDataEntryMap(*fDataStreams, *grdDataEntryMap, ports, available, titles);
    if (grdDataEntryMap->rowCount() > 0)
        grdDataEntryMap->setRowHeight(0, btnAddBuild->sizeHint().height());
    // As wide as it needs, no wider than the page leaves beside "Add Build".
    grdDataEntryMap->setFixedWidth(std::max(200, std::min(width, available)));
    // Refilling loses the selection, so the cell of the current line is selected again.
    if (CurrentBuild() > 0)
        SelectSplitStreamCell(*fDataStreams, *grdDataEntryMap, CurrentBuild(), CurrentSplitIndex(), CurrentListIndex());
    grdDataEntryMap->viewport()->update();
}

void TfrmPatchPanel::drawMapCell(QPainter& p, const QRect& rect, int row, int column)
{
    // An empty cell may have no item, and a cell outside the lines has no split; both are normal
    // and are tested for below.
    QTableWidgetItem* item = grdDataEntryMap->item(row, column);
    const QString text = item ? item->text() : QString();
    TSplitDataStream* split = DataEntryMapSplit(*grdDataEntryMap, row, column);
    // The last row is drawn as links, as a click there leads to the label design page.
    const bool link = row == grdDataEntryMap->rowCount() - 1 && column > 0;
    const bool colours = fDesigner->useBuildColours();
    // Column 0 holds the line captions, so a column number equals the build number counted from 1.
    const bool currentBuild = column == CurrentBuild();
    bool active = false;
    if (split)
        active = colours || (currentBuild && split->ListIndex() == CurrentListIndex()
                             && split->SplitIndex() == CurrentSplitIndex());
    QColor fill = column == 0 ? palette().window().color() : QColor(Qt::white);
    if (split && active)
        fill = getBuildColour(split->SplitIndex());
    p.fillRect(rect.adjusted(2, 1, -2, -1), fill);
    // The frame marks the selected line. With build colours on, all cells are filled and the
    // current build is told by its bold text alone.
    if (split && active && currentBuild && !colours) {
        QPen pen(fill.darker(143), 3);
        p.setPen(pen);
        p.drawRect(rect.adjusted(3, 2, -4, -3));
    }
    QFont f = grdDataEntryMap->font();
    f.setBold(split && active && currentBuild);
    if (link) {
        f.setUnderline(true);
        p.setPen(palette().link().color());
    } else {
        // White text on dark fills and black on light ones, divided at half of the lightness
        // range.
        p.setPen(fill.lightness() < 128 ? Qt::white : Qt::black);
    }
    p.setFont(f);
    p.drawText(rect, Qt::AlignCenter, text);
    const QRect fillRect = rect.adjusted(2, 1, -2, -1);
    // Offsets are drawn from the second build on, in line with OffsetChanged, which takes no
    // column below 2.
    if (TBuildDataStream* b = DataEntryMapBuild(*grdDataEntryMap, row, column); b && column > 1)
        drawOffsetCell(p, fillRect, rect, b->OffsetType, fill);
    if (column == 0)
        drawActiveLineArrow(p, fillRect, row);
    // The spacer under the header and the empty row above the offsets
    // close the blocks of lines with a rule.
    if (row == 1 || row == grdDataEntryMap->rowCount() - 3) {
        p.setPen(QPen(grdDataEntryMap->palette().color(QPalette::Mid), 1));
        p.drawLine(rect.topLeft(), rect.topRight());
    }
}

Qt::CursorShape TfrmPatchPanel::MapCursorAt(int row, int column) const
{
    if (row < 0 || column < 0)
        return Qt::ArrowCursor;
    // A hand is shown for the header row, the link row and any cell that stands for a line of
    // data.
    const bool clickable = row == 0 || row == grdDataEntryMap->rowCount() - 1
                           || DataEntryMapSplit(*grdDataEntryMap, row, column);
    return clickable ? Qt::PointingHandCursor : Qt::ArrowCursor;
}

void TfrmPatchPanel::MapCellClicked(int row, int column)
{
    if (column < 1)
        return;
    // Keeps RefreshDataEntryMap from rebuilding the table during the click; the helper clears the
    // flag on every return.
    fNavMapUpdate = true;
    struct Off {
        bool& f;
        ~Off() { f = false; }
    } off{fNavMapUpdate};
    const int last = grdDataEntryMap->rowCount() - 1;
    int build = column - 1, list = 0, split = 0;
    TSplitDataStream* s = DataEntryMapSplit(*grdDataEntryMap, row, column);
    // The last row opens the label design page for the build, and still goes on to select the
    // build below.
    if (row == last) {
        ShowSettingsPage(2);
        if (cmbPortTitle->isEnabled())
            cmbPortTitle->setFocus();
    } else if (row == 0) {
        // A click on the header takes the first line of data found below it in the same column.
        for (int r = 1; r < grdDataEntryMap->rowCount() && !s; ++r)
            s = DataEntryMapSplit(*grdDataEntryMap, r, column);
    } else if (!s) {
        if (DataEntryMapBuild(*grdDataEntryMap, row, column) && column > 1) {
            // The offset row: the in-place list.
            fSelectedDataEntryCell = QPoint(column, row);
            cmbOffsetInplace->setProperty("Tag", column);
            cmbOffsetInplace->setCurrentIndex(int(DataEntryMapBuild(*grdDataEntryMap, row, column)->OffsetType));
            grdDataEntryMap->setCellWidget(row, column, cmbOffsetInplace);
            cmbOffsetInplace->show();
            cmbOffsetInplace->showPopup();
        }
        // Neither the offset cell nor an empty one changes the selected line.
        return;
    }
    if (s && row != last) {
        build = s->BuildIndex();
        list = s->ListIndex();
        split = s->SplitIndex();
        // A build with titles but no ports has nothing to edit in list 0, so the title list is
        // selected instead.
        if (list == 0)
            if (const TDesignerBuildConfig* c = fDesigner->GetBuildConfig(build, 0);
                c && !c->HasPortLabels() && c->HasTitles())
                list = 1;
    } else if (row == last) {
        if (const TDesignerBuildConfig* c = fDesigner->GetBuildConfig(build, 0);
            c && !c->HasPortLabels() && c->HasTitles())
            list = 1;
    }
    // The flag holds just for this selection. SelectSplit counts builds from 1, so a click in
    // column 3 gives build 2 here and 3 in the call.
    fGotoStartOfBuild = true;
    SelectSplit(build + 1, list, split, true);
    fGotoStartOfBuild = false;
    if (OnFocusWheel)
        OnFocusWheel(this, true, true, nullptr, QChar());
    grdDataEntryMap->viewport()->update();
}

void TfrmPatchPanel::OffsetChanged(int column, int offset)
{
    // Column 2 is the second build. The first has none before it to be offset from, and -1 is no
    // choice.
    if (column < 2 || offset < 0)
        return;
    fNavMapUpdate = true;
    const int build = column - 1;
    TBuildDataStream* b = fDataStreams->GetItem(build);
    if (b) {
        // The offset is kept in three places: the data stream and the build in each designer. All
        // are set before the layouts are released.
        b->OffsetType = TPanelOffsetType(offset);
        fDesigner->BeginLayoutUpdate();
        fLabeller->BeginLayoutUpdate();
        for (TBaseDesigner* d : std::initializer_list<TBaseDesigner*>{fDesigner.get(), fLabeller.get()})
            if (TDesignerBuildConfig* c = d->GetBuildConfig(build, 0))
                c->SetOffsetType(TPanelOffsetType(offset));
        fLabeller->EndLayoutUpdate();
        fDesigner->EndLayoutUpdate();
        // If the designer settled on another offset, the data stream takes that one, so the map
        // shows what is in effect.
        if (const TDesignerBuildConfig* c = fDesigner->GetBuildConfig(build, 0); c && c->OffsetType() != offset)
            b->OffsetType = c->OffsetType();
    }
    grdDataEntryMap->removeCellWidget(fSelectedDataEntryCell.y(), fSelectedDataEntryCell.x());
    // The flag must be off before the refresh, which otherwise returns without doing anything.
    fNavMapUpdate = false;
    RefreshDataEntryMap();
}

void TfrmPatchPanel::BuildNavChosen(QComboBox* combo)
{
    if (IsUpdating())
        return;
    bool ok = false;
    // Accepts both "Build 3" and "3". Text that is not a number counts as the current build, and
    // so ends the call.
    const int build = combo->currentText().remove(QStringLiteral("Build")).trimmed().toInt(&ok);
    const int target = ok ? build : CurrentBuild();
    if (target == CurrentBuild())
        return;
    fGotoStartOfBuild = true;
    SetCurrentBuild(target);
    int list = CurrentListIndex(), split = CurrentSplitIndex();
    if (const TDesignerBuildConfig* c = fDesigner->ActiveBuildConfig()) {
        if (c->PortsAndTitles() == ptTitles)
            list = 1, split = 0;
        else if (c->PortsAndTitles() == ptPorts)
            list = 0, split = 0;
    }
    SelectSplit(target, list, split, false);
    fGotoStartOfBuild = false;
    // The labels are laid out for the new build first, then the navigators and font controls are
    // read from it.
    fLabeller->AutoLayout();
    RefreshNavigation();
    UpdateFontControls();
}

// Null while no shade exists, so callers have to test the result.
TfrmShader* TfrmPatchPanel::Shader() const { return frmShader.data(); }
