// The ribbon designer's window: construction, layout, the initialisation
// sequence, the deferred first showing, the settings and the editor
// contract. Pages and builds are frmWorkshopPages.cpp and
// frmWorkshopBuilds.cpp; the canvas set-up frmWorkshopSurface.cpp.
#include "workshop/frmWorkshop.h"

#include "designer/ui/DesignBoxWidget.h"
#include "designitems/DesignBoxHelper.h"
#include "designitems/Design_Ridurado_Functions.h"
#include "document/CNTSet.h"
#include "document/DataStreams.h"
#include "document/JobInfo.h"
#include "document/JobSet.h"
#include "document/ListData.h"
#include "document/TextField.h"
#include "document/TmpSet.h"
#include "editing/BuildSettingsControls.h"
#include "editing/constants_builds.h"
#include "foundation/ui/dlgConfirm.h"
#include "foundation/ProductInfo.h"
#include "foundation/TimeTrack.h"
#include "foundation/Utils.h"
#include "foundation/regutils.h"
#include "platform/rtl/Format.h"
#include "foundation/ui/Ribbon.h"
#include "foundation/ui/Ui.h"
#include "workshop/WorkshopClasses.h"
#include "workshop/model/WorkshopPaging.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QThreadPool>
#include <QToolTip>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Hands the watched object's events to a callback; true swallows the event.
class TEventHook : public QObject {
public:
    // The watched object becomes the hook's parent, so the hook is deleted along with it. Callers
    // can therefore create one with new and keep no pointer.
    TEventHook(QObject* watched, std::function<bool(QEvent*)> hook) : QObject(watched), fHook(std::move(hook))
    {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override { return fHook(e); }

private:
    std::function<bool(QEvent*)> fHook;
};

} // namespace

namespace {

const QString kDesignerKey = QStringLiteral("Designer");

QToolButton* glyphButton(QWidget* parent, const QString& name, const QString& hint, QStyle::StandardPixmap pic)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setIcon(parent->style()->standardIcon(pic));
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

// Accepts Qt's own Accepted as well as the mr values, because the result comes either from a host
// dialog's finished signal or from the ModalResult property.
bool positiveResult(int r)
{
    using namespace plat;
    return r == QDialog::Accepted || r == mrOk || r == mrYes || r == mrAll || r == mrYesToAll;
}

} // namespace

// The layout has to be built first: the initialisation steps started by AfterConstruction set up
// widgets that must already exist.
TfrmWorkshop::TfrmWorkshop(QWidget* aOwner, TFieldChangedEvent aOnFieldChanged,
                           TSplitConfigChangedEvent aOnSplitConfigChanged)
    : TfrmBaseBuildSettings(aOwner, std::move(aOnFieldChanged), std::move(aOnSplitConfigChanged))
{
    setWindowTitle(QStringLiteral("VUZER OVODIROD"));
    buildLayout();
    AfterConstruction();
}

// While the band still sits inside this window, Qt deletes it with the other children. Only a band
// moved to another parent has to be deleted here.
TfrmWorkshop::~TfrmWorkshop()
{
    // Hosted elsewhere, the top band's controls still call into this window.
    if (pnlTopBand && !isAncestorOf(pnlTopBand))
        delete pnlTopBand.data();
}

// Sets the starting state before InitializeWorkshop, so that the initialisation steps find
// fSettings and the counters ready. A job may still be absent here; LoadSettings sets the part
// number again from the job.
void TfrmWorkshop::AfterConstruction()
{
    Profiler().Start(QStringLiteral("AFTER-CONSTRUCTION"));
    FUpdateTemplate = true;
    fFirstShow = true;
    fSetSizeDirect = true;
    fPageUpdateCount = 0;
    fSettings = std::make_unique<TWorkshopSettings>();
    if (CurrentJob())
        fSettings->QzPartNum = CurrentJob()->QzPartNum();
    fFocusDataEntry = true;
    fStartAtRow = fTemplatesAcross = fTemplatesDown = 1;
    fDesignModified = false;
    InitializeWorkshop();
}

void TfrmWorkshop::InitializeWorkshop()
{
    TProfiler& p = Profiler();
    p.Start(QStringLiteral("initUI"));
    initUI();
    p.Start(QStringLiteral("initActions"));
    initActions();
    p.Start(QStringLiteral("initMenus"));
    initMenus();
    p.Start(QStringLiteral("initDesignBox"));
    initDesignBox();
    initCanvasEvents();
    p.Start(QStringLiteral("initObjectList"));
    initObjectList();
    p.Start(QStringLiteral("initGuidanceNotice"));
    initGuidanceNotice();
    p.Start(QStringLiteral("initBarCodeMenus"));
    initBarCodeMenus();
    p.Start(QStringLiteral("initRibbonCaptions"));
    initRibbonCaptions();
    p.Start(QStringLiteral("initControls"));
    initControls();
    p.Stop(QStringLiteral("initControls"));
    initItemCommands();
    editTimer.setInterval(500);
    editTimer.setSingleShot(true);
    // Each start begins the 400 ms anew, so a burst of requests ends in one clean-up: starts at 0,
    // 100 and 300 ms lead to a single run at 700 ms.
    tmrGC.setInterval(400);
    tmrGC.setSingleShot(true);
    connect(&tmrGC, &QTimer::timeout, this, [this] {
        tmrGC.stop();
        TDesignBoxHelper::DeleteUnusedItems(*FDesignBox);
    });
}

// --- layout -----------------------------------------------------------------

void TfrmWorkshop::buildLayout()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    // Header and ribbon share one parent widget, so they can be moved into another window as a
    // unit.
    pnlTopBand = new QWidget(this);
    pnlTopBand->setObjectName(QStringLiteral("pnlTopBand"));
    auto* band = new QVBoxLayout(pnlTopBand);
    band->setContentsMargins(0, 0, 0, 0);
    band->setSpacing(0);
    buildHeader(pnlTopBand);
    band->addWidget(pnlHeader);
    buildRibbon(pnlTopBand);
    band->addWidget(Ribbon1);
    root->addWidget(pnlTopBand);

    pnlClient = new QWidget(this);
    pnlClient->setObjectName(QStringLiteral("pnlClient"));
    auto* client = new QHBoxLayout(pnlClient);
    client->setContentsMargins(0, 0, 0, 0);
    client->setSpacing(0);
    auto* designColumn = new QWidget(pnlClient);
    auto* column = new QVBoxLayout(designColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    pnlTemplateInfo = new QWidget(designColumn);
    pnlTemplateInfo->setObjectName(QStringLiteral("pnlTemplateInfo"));
    pnlTemplateInfo->setAutoFillBackground(true);
    QPalette info = pnlTemplateInfo->palette();
    info.setColor(QPalette::Window, QColor(255, 244, 191));
    pnlTemplateInfo->setPalette(info);
    auto* infoRow = new QHBoxLayout(pnlTemplateInfo);
    infoRow->setContentsMargins(8, 2, 4, 2);
    lblTemplateInfo = new QLabel(pnlTemplateInfo);
    lblTemplateInfo->setObjectName(QStringLiteral("lblTemplateInfo"));
    spdCloseTemplateInfo = new QToolButton(pnlTemplateInfo);
    spdCloseTemplateInfo->setObjectName(QStringLiteral("spdCloseTemplateInfo"));
    spdCloseTemplateInfo->setText(QStringLiteral("X"));
    spdCloseTemplateInfo->setAutoRaise(true);
    // A fixed height of 0 sets both the minimum and the maximum. TemplateNotice reads that maximum
    // as "no notice", and initGuidanceNotice has to lift it again before it can show a text.
    connect(spdCloseTemplateInfo, &QToolButton::clicked, this, [this] { pnlTemplateInfo->setFixedHeight(0); });
    infoRow->addWidget(lblTemplateInfo, 1);
    infoRow->addWidget(spdCloseTemplateInfo);
    column->addWidget(pnlTemplateInfo);
    pnlNonPrintingWarning =
        new QLabel(QStringLiteral("This is a non-printing page. Please add some data to print this page."), designColumn);
    pnlNonPrintingWarning->setObjectName(QStringLiteral("pnlNonPrintingWarning"));
    pnlNonPrintingWarning->setAlignment(Qt::AlignCenter);
    pnlNonPrintingWarning->setStyleSheet(QStringLiteral("background: #FFE4E1; padding: 4px;"));
    pnlNonPrintingWarning->hide();
    column->addWidget(pnlNonPrintingWarning);
    // Gets no layout of its own: layoutDesignBox sizes the canvas to this panel.
    pnlDesignBox = new QWidget(designColumn);
    pnlDesignBox->setObjectName(QStringLiteral("pnlDesignBox"));
    column->addWidget(pnlDesignBox, 1);
    buildFooter(designColumn);
    column->addWidget(fFooter);
    client->addWidget(designColumn, 1);
    buildSideBar(pnlClient);
    client->addWidget(pnlDesign);
    root->addWidget(pnlClient, 1);
}

void TfrmWorkshop::buildHeader(QWidget* parent)
{
    pnlHeader = new QWidget(parent);
    pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
    auto* row = new QHBoxLayout(pnlHeader);
    row->setContentsMargins(4, 2, 4, 2);
    SearchBox1 = new QLineEdit(pnlHeader);
    SearchBox1->setObjectName(QStringLiteral("SearchBox1"));
    row->addWidget(SearchBox1);
    spdDataEntry = glyphButton(pnlHeader, QStringLiteral("spdDataEntry"), QStringLiteral("Show or hide the data entry"),
                               QStyle::SP_ArrowLeft);
    row->addWidget(spdDataEntry);
    // Stands until UpdateRibbonHeader finds a job with a template.
    lblRibbonHeader = new QLabel(QStringLiteral("<no template>"), pnlHeader);
    lblRibbonHeader->setObjectName(QStringLiteral("lblRibbonHeader"));
    QFont f = lblRibbonHeader->font();
    f.setBold(true);
    lblRibbonHeader->setFont(f);
    row->addWidget(lblRibbonHeader, 1);
    spdSave = glyphButton(pnlHeader, QStringLiteral("spdSave"), QStringLiteral("Save the job"),
                          QStyle::SP_DialogSaveButton);
    spdPrint = glyphButton(pnlHeader, QStringLiteral("spdPrint"), QStringLiteral("Print the job"),
                           QStyle::SP_FileDialogDetailedView);
    spdHelp = glyphButton(pnlHeader, QStringLiteral("spdHelp"), QStringLiteral("Help videos"),
                          QStyle::SP_DialogHelpButton);
    spdClose = glyphButton(pnlHeader, QStringLiteral("spdClose"), QStringLiteral("Close"),
                           QStyle::SP_DialogCloseButton);
    for (QToolButton* b : {spdSave, spdPrint, spdHelp, spdClose})
        row->addWidget(b);
    // The header buttons are bound to their actions by buildRibbon.
}

// buildRibbon, the actions and their rules: frmWorkshopActions.cpp.

void TfrmWorkshop::buildFooter(QWidget* parent)
{
    // The footer fetches its actions by name through this callback, so it needs no knowledge of
    // the window itself. It is a child of the design column, and sbPages and btnScale are only
    // shortcuts to its widgets.
    fFooter = new TWorkshopFooter(parent, [this](const QString& name) { return Action(name); });
    sbPages = fFooter->sbPages;
    btnScale = fFooter->btnScale;
    TWorkshopFooter* f = fFooter;
    connect(f, &TWorkshopFooter::gotoPageClicked, this, [this] { ShowGotoPage(); });
    connect(f, &TWorkshopFooter::scaleClicked, this, [this] { ShowScaleDialog(); });
    connect(f, &TWorkshopFooter::pageScrolled, this, [this](int v) { sbPagesScroll(v); });
    connect(f, &TWorkshopFooter::trackDragged, this, [this] {
        QToolTip::showText(QCursor::pos(), trackPagesGetTrackHint(), fFooter->trackPages);
    });
    // The track is redrawn only when there are pages to show and no update is running.
    connect(f, &TWorkshopFooter::trackResized, this, [this] {
        if (fPageCount > 0 && !IsUpdating())
            fFooter->ShowPageTrack(fPageIndex, fPageCount);
    });
    // The track counts pages from 1 and SetPageIndex from 0, so page 1 becomes index 0. Signals
    // that arrive during an update are ignored, which keeps the program's own changes to the track
    // from turning the page.
    connect(f, &TWorkshopFooter::pageTracked, this, [this](int page) {
        if (!IsUpdating())
            SetPageIndex(page - 1);
    });
    connect(f, &TWorkshopFooter::formattingPageClicked, this, [this] { Ribbon1->SetActivePage(pageTextFormat); });
    connect(f, &TWorkshopFooter::propertiesPageClicked, this, [this] { Ribbon1->SetActivePage(pageObjectProps); });
}

void TfrmWorkshop::buildSideBar(QWidget* parent)
{
    pnlDesign = new TSideBarPanel(parent);
    pnlDesign->setObjectName(QStringLiteral("pnlDesign"));
    pnlDesign->setFrameShape(QFrame::StyledPanel);
    auto* col = new QVBoxLayout(pnlDesign);
    col->setContentsMargins(2, 2, 2, 2);
    auto* head = new QHBoxLayout();
    spdToggleSideBar = new QToolButton(pnlDesign);
    spdToggleSideBar->setObjectName(QStringLiteral("spdToggleSideBar"));
    spdToggleSideBar->setAutoRaise(true);
    spdToggleSideBar->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    lblObjectListTitle = new QLabel(QStringLiteral("Object List"), pnlDesign);
    lblObjectListTitle->setObjectName(QStringLiteral("lblObjectListTitle"));
    head->addWidget(spdToggleSideBar);
    head->addWidget(lblObjectListTitle, 1);
    col->addLayout(head);
    lblObjectListTitleVert = new QLabel(pnlDesign);
    lblObjectListTitleVert->setObjectName(QStringLiteral("lblObjectListTitleVert"));
    lblObjectListTitleVert->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblObjectListTitleVert->setWordWrap(true);
    // One letter a line: a long title is cut at the bar's foot rather than
    // making the window taller than the screen.
    lblObjectListTitleVert->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    col->addWidget(lblObjectListTitleVert, 1);
    // A click on the closed bar's title opens it, and it no longer opens by itself.
    new TEventHook(lblObjectListTitleVert, [this](QEvent* e) {
        // Only the release counts as a click; returning false hands other events on to the label.
        if (e->type() != QEvent::MouseButtonRelease)
            return false;
        if (!pnlDesign->Opened())
            pnlDesign->Open();
        fSettings->SetObjectListAutoOpen(false);
        // The bracket marks the new check state as the program's own change, not a click by the
        // user.
        BeginUpdate();
        actShowObjectListAuto->setChecked(false);
        EndUpdate();
        return true;
    });
    pnlObjectList = new QWidget(pnlDesign);
    pnlObjectList->setObjectName(QStringLiteral("pnlObjectList"));
    pnlObjectList->hide();
    col->addWidget(pnlObjectList, 1);
    connect(spdToggleSideBar, &QToolButton::clicked, this, [this] {
        pnlDesign->Toggle();
        fSettings->SetObjectListAutoOpen(false);
    });
    // Holds back canvas painting while the bar changes its width. The bracket is opened only if
    // the canvas is not updating already, and fCanvasUpdateOpen records that it is ours to close.
    // The canvas is tested for null because the bar is built before it.
    pnlDesign->OnOpening = pnlDesign->OnClosing = [this] {
        if (FDesignBox && !FDesignBox->isUpdating()) {
            FDesignBox->BeginUpdate();
            fCanvasUpdateOpen = true;
        }
    };
    // Ends the bracket only if the flag says one was opened, so begin and end stay balanced.
    // During initialisation it is left open, and FormShow closes it. The callbacks below copy this
    // lambda, as the local one is gone when buildSideBar returns.
    const auto closeUpdate = [this] {
        if (fCanvasUpdateOpen && !Initialising()) {
            fCanvasUpdateOpen = false;
            FDesignBox->Endupdate(true);
        }
    };
    // Besides swapping the titles, this records the open state in the settings, from which
    // LoadSettings restores the bar the next time.
    pnlDesign->OnOpened = [this, closeUpdate] {
        fSettings->ShowObjectList = true;
        spdToggleSideBar->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
        pnlObjectList->show();
        lblObjectListTitle->show();
        lblObjectListTitleVert->hide();
        closeUpdate();
    };
    pnlDesign->OnClosed = [this, closeUpdate] {
        fSettings->ShowObjectList = false;
        pnlObjectList->hide();
        lblObjectListTitle->hide();
        lblObjectListTitleVert->show();
        spdToggleSideBar->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
        closeUpdate();
    };
}

// Brings the finished widgets to their starting state: side bar closed at its compact width, no
// page navigation, and both search boxes wired alike. SearchBox2 must exist by now, although
// buildHeader creates only SearchBox1.
void TfrmWorkshop::initUI()
{
    for (QToolButton* b : {spdClose, spdHelp, spdSave, spdPrint, spdToggleSideBar, spdDataEntry})
        b->setText(QString());
    fFooter->ResetPages();
    fFooter->pnlNavScroll->hide();
    fFooter->spdGotoPage->hide();
    SetObjectListTitle(QStringLiteral("Object List"));
    lblObjectListTitle->hide();
    pnlDesign->CompactWidth = ScaleForDpi(30);
    pnlDesign->setFixedWidth(pnlDesign->CompactWidth);
    SearchBox1->setToolTip(QStringLiteral("Enter text and press enter to search for text within the job"));
    SearchBox1->setPlaceholderText(QStringLiteral("Type and press enter to search"));
    SearchBox2->setToolTip(SearchBox1->toolTip());
    SearchBox2->setPlaceholderText(SearchBox1->placeholderText());
    for (QLineEdit* box : {SearchBox1, SearchBox2}) {
        QAction* search = box->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                         QLineEdit::TrailingPosition);
        // Copies the text to the other box before searching, so both show the same term. Setting
        // text does not emit returnPressed, so the copy starts no second search. The box is
        // captured by value because the loop variable changes.
        const auto run = [this, box] {
            QLineEdit* other = box == SearchBox1 ? SearchBox2 : SearchBox1;
            other->setText(box->text());
            FindText(box->text());
        };
        connect(search, &QAction::triggered, this, run);
        connect(box, &QLineEdit::returnPressed, this, run);
        // Escape empties a box that holds text, and goes no further.
        new TEventHook(box, [box](QEvent* e) {
            // In an empty box Escape is not swallowed and has its usual effect.
            if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(e)->key() != Qt::Key_Escape ||
                box->text().isEmpty())
                return false;
            box->clear();
            return true;
        });
    }
}

// Works out the notice for the current template. A missing job or template gives an empty text,
// and that collapses the panel just as the close button does.
void TfrmWorkshop::initGuidanceNotice()
{
    TJobSet* job = CurrentJob();
    TTemplateSet* t = job ? job->TemplateSet : nullptr;
    const QString text = t ? workshop::GuidanceNotice(t->FGuide, t->FRemarks, t->FDials, job->Thermal()) : QString();
    if (text.isEmpty()) {
        pnlTemplateInfo->setFixedHeight(0);
        return;
    }
    lblTemplateInfo->setText(text);
    // Undoes the zero height left by an earlier notice or by the close button. Setting the text
    // alone would leave the panel closed, since its maximum would still be 0.
    pnlTemplateInfo->setMaximumHeight(QWIDGETSIZE_MAX);
    pnlTemplateInfo->setMinimumHeight(0);
    QPalette p = spdCloseTemplateInfo->palette();
    p.setColor(QPalette::ButtonText, lblTemplateInfo->palette().color(QPalette::WindowText));
    spdCloseTemplateInfo->setPalette(p);
}

// Judges by the maximum height, not by the label, because the label keeps its old text after the
// notice has been closed.
QString TfrmWorkshop::TemplateNotice() const
{
    return pnlTemplateInfo->maximumHeight() == 0 ? QString() : lblTemplateInfo->text();
}

// --- showing ----------------------------------------------------------------

void TfrmWorkshop::showEvent(QShowEvent* e)
{
    // The host is looked up at show time, when the window sits in its final parent. Show events
    // can come repeatedly, so both calls below guard themselves with a flag.
    TfrmBaseBuildSettings::showEvent(e);
    connectHostFinished();
    FormShow();
}

void TfrmWorkshop::FormShow()
{
    if (!fFirstShow)
        return;
    // Cleared before the work starts, so that a show event arriving in the middle cannot run it a
    // second time.
    fFirstShow = false;
    layoutDesignBox();
    // The settings load left the canvas unpainted, and a data-entry panel
    // that moved before the window showed may have left its bracket open.
    if (fCanvasUpdateOpen) {
        // Closed without painting because the full redraw follows at once.
        fCanvasUpdateOpen = false;
        FDesignBox->EndUpdateNoRedraw();
    }
    FDesignBox->Redraw(true);
    // The pool's task only queues the rest: the window finishes showing and
    // laying out before the ribbon and the first selection are made.
    QPointer<TfrmWorkshop> self(this);
    // The task runs on a worker thread, where widgets must not be touched. It therefore posts the
    // call to the application object, whose thread is the GUI thread. The guarded pointer is
    // tested only there, as the window may have been destroyed in the meantime.
    QThreadPool::globalInstance()->start([self] {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self] {
            if (self)
                self->firstShowQueued();
        }, Qt::QueuedConnection);
    });
}

// Second half of the first showing, run from the event loop. The guard holds the canvas in one
// update for the whole function, including the early return.
void TfrmWorkshop::firstShowQueued()
{
    TDesignBoxUpdateGuard update(*FDesignBox);
    TProfiler& p = Profiler();
    p.Start(QStringLiteral("initRibbon"));
    initRibbon();
    p.Start(QStringLiteral("FindFirstField"));
    TDesignBoxBaseItem* first = TDesignBoxHelper::FindFirstField(*FDesignBox, false);
    // A template without fields has nothing to select, so selection, default page and current
    // field are all skipped; only the data-entry actions are brought up to date.
    if (!first) {
        p.Stop(QStringLiteral("FindFirstField"));
        RefreshDataEntryActions();
        return;
    }
    p.Start(QStringLiteral("UpdateDesignUI etc"));
    SelectItem(first);
    if (fFocusDataEntry)
        FocusDataEntry(first);
    p.Start(QStringLiteral("_BrickCheck"));
    EnsureCurrentLabel();
    p.Start(QStringLiteral("UpdateDesignUI"));
    UpdateSelectionUI();
    p.Start(QStringLiteral("Ribbon.ActivePage"));
    // The program's choice of page, not the user's: no switch to designing.
    if (fDefaultPage && Ribbon1->PageVisible(fDefaultPage)) {
        BeginUpdate();
        Ribbon1->SetActivePage(fDefaultPage);
        EndUpdate();
    }
    p.Start(QStringLiteral("updateDataEntryFocus"));
    // Asked for a second time, so that data entry ends up with the focus whatever the selection
    // update and the page switch did to it.
    if (fFocusDataEntry)
        FocusDataEntry(first);
    p.Start(QStringLiteral("sets CurrentField"));
    // Both casts must succeed: the item has to be a field object and its base field a text field.
    // For other items the current field is left alone.
    if (auto* f = dynamic_cast<IFieldObject*>(first))
        if (auto* text = dynamic_cast<TQzTextField*>(f->GetBaseField()))
            SetCurrentField(text);
    p.Stop(QStringLiteral("sets CurrentField"));
}

// Uses rect(), which starts at 0,0, so the canvas covers the whole panel whatever the panel's own
// position in the column is.
void TfrmWorkshop::layoutDesignBox()
{
    if (FDesignBox)
        FDesignBox->setGeometry(pnlDesignBox->rect());
}

void TfrmWorkshop::resizeEvent(QResizeEvent* e)
{
    TfrmBaseBuildSettings::resizeEvent(e);
    // At a footer width of 250 the page track is hidden; from 251 it is shown.
    fFooter->trackPages->setVisible(fFooter->width() > 250);
}

// Connects at most once. If no dialog host is found, the flag stays false and the next show tries
// again. A window that is its own top level is left out, because closeEvent already handles it.
void TfrmWorkshop::connectHostFinished()
{
    if (fHostConnected)
        return;
    // Embedded, the window closes with its host: the host's result decides
    // whether the settings are stored.
    if (auto* host = qobject_cast<QDialog*>(window()); host && host != static_cast<QWidget*>(this)) {
        fHostConnected = true;
        connect(host, &QDialog::finished, this, [this](int r) { FormClose(r); });
    }
}

void TfrmWorkshop::closeEvent(QCloseEvent* e)
{
    // If the property was never set, toInt() gives 0, the value of QDialog::Rejected.
    FormClose(property("ModalResult").toInt());
    TfrmBaseBuildSettings::closeEvent(e);
}

// Can be reached both from closeEvent and from the host's finished signal; the flag lets only the
// first positive result save. A cancelled close does not set the flag, so a later accepted one
// still saves.
void TfrmWorkshop::FormClose(int modalResult)
{
    if (fSettingsStored || !positiveResult(modalResult))
        return;
    fSettingsStored = true;
    SaveSettings();
}

bool TfrmWorkshop::event(QEvent* e)
{
    // Both messages are counted and repaint the canvas; the collapse message also hides the
    // ribbon's page area. They are handled here completely and do not reach the base class.
    if (e->type() == TfrmWorkshop::RedrawMessage() || e->type() == TfrmWorkshop::CollapseRibbonMessage()) {
        ++fRedrawMessages;
        // The collapsed ribbon keeps its tabs; a click on one expands it again.
        if (e->type() == TfrmWorkshop::CollapseRibbonMessage() && Ribbon1->Stack()->isVisible())
            Ribbon1->Stack()->hide();
        if (FDesignBox)
            FDesignBox->Redraw(true);
        return true;
    }
    return TfrmBaseBuildSettings::event(e);
}

// Registered once and kept in a static, so each call returns the same type. The number passed is
// only a hint: Qt assigns User + 600, which is 1600, if it is free and another one if not. Compare
// against this function, not against the number.
QEvent::Type TfrmWorkshop::RedrawMessage()
{
    static const int t = QEvent::registerEventType(QEvent::User + 600);
    return QEvent::Type(t);
}

QEvent::Type TfrmWorkshop::CollapseRibbonMessage()
{
    static const int t = QEvent::registerEventType(QEvent::User + 501);
    return QEvent::Type(t);
}

// --- settings ---------------------------------------------------------------

void TfrmWorkshop::LoadSettings()
{
    TfrmBaseBuildSettings::LoadSettings();
    Profiler().Start(QStringLiteral("LoadSettings"));
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // The folders are set before LoadFromRegistry; set after it, they would overwrite what was
    // read.
    fSettings->SetLogoFolder(pictures);
    fSettings->SetImageFolder(pictures);
    fSettings->SetSymbolFolder(GetUserDataFolder() + QStringLiteral("Warning Symbols"));
    fSettings->QzPartNum = job().QzPartNum();
    fSettings->LoadFromRegistry();
    // Switched off after the load, so live updating starts off in each session whatever was
    // stored. The action below then takes its check mark from this value.
    fSettings->SetLiveUpdateTemplate(false);
    // The check marks are set inside an update so that they count as the program's doing and not
    // as choices by the user.
    BeginUpdate();
    actShowLabelColouring->setChecked(fSettings->LabelColouring);
    actShowBuildColours->setChecked(fSettings->FieldColouring);
    actShowFieldOutlines->setChecked(fSettings->FieldOutline);
    actShowLabelOutlines->setChecked(fSettings->LabelOutline);
    actShowAlignGuides->setChecked(fSettings->Guides);
    actShowPermalignGuides->setChecked(fSettings->PermalignGuides);
    actShowGrid->setChecked(fSettings->Grid);
    actShowObjectListAuto->setChecked(fSettings->ObjectListAutoOpen);
    actLiveUpdateTemplate->setChecked(fSettings->LiveUpdateTemplate);
    actShowPrePrint->setChecked(true);
    EndUpdate();
    FillPageColours();
    SetMeasurementUnit(MeasurementUnit());
    // The present list serves as the default, so a missing entry changes nothing. Empty parts are
    // dropped: "A,,B" gives two names, and an empty string gives none instead of one blank name.
    fRecentFonts = ReadRegString(0, kDesignerKey, QStringLiteral("RecentFonts"), fRecentFonts.join(QLatin1Char(',')))
                       .split(QLatin1Char(','), Qt::SkipEmptyParts);
    fNeverAskDesignQuestion = ReadRegBool(QStringLiteral("settings"), QStringLiteral("NeverAskAgainLW2DesignQuestion"),
                                          false);
    // One canvas update spans everything down to EndUpdateNoRedraw, so the half-loaded template is
    // not painted. FormShow does the first full redraw.
    FDesignBox->BeginUpdate();
    Profiler().Start(QStringLiteral("loadTemplate"));
    loadTemplate();
    Profiler().Start(QStringLiteral("initDesignBoxGraphics"));
    initDesignBoxGraphics();
    Profiler().Start(QStringLiteral("initSplitButtons"));
    initSplitButtons();
    Profiler().Stop(QStringLiteral("initSplitButtons"));
    // Needs the template loaded above. Left and top are used as they are, while right and bottom
    // become distances from the far page edges: on a page 210 mm wide, bounds from 5 to 205 give
    // offsets of 5 and 5.
    const TRectF r = TDesignBoxHelper::GetCutTemplateBounds(*FDesignBox);
    TDesignBoxGridOptions& grid = FDesignBox->GridOptions();
    grid.SetOffsetLeftMM(r.Left);
    grid.SetOffsetTopMM(r.Top);
    grid.SetOffsetRightMM(FDesignBox->PageWidthMM() - r.Right);
    grid.SetOffsetBottomMM(FDesignBox->PageHeightMM() - r.Bottom);
    TDesignBoxHelper::SetFieldOptions(*FDesignBox, FieldItemOptions());
    // The canvas is already updating here, so the bar's opening and closing callbacks add no
    // bracket of their own.
    if (fSettings->ShowObjectList)
        pnlDesign->Open(false);
    else
        pnlDesign->Close(false);
    FDesignBox->EndUpdateNoRedraw();
    // Has to come last: the steps above work on the design, and a freshly loaded job must not
    // count as modified.
    fDesignModified = false;
}

void TfrmWorkshop::SaveSettings()
{
    TfrmBaseBuildSettings::SaveSettings();
    fSettings->SaveToRegistry();
    // The streams are stored with the job, not in the registry, and only if there is something to
    // store and the job has an info object.
    const QString streams = DataStreamsAsJson();
    if (!streams.isEmpty() && job().Info())
        job().Info()->SetUserDate(streams);
    // Written only when true; the flag was read from the same entry in LoadSettings, so false
    // needs no writing.
    if (fNeverAskDesignQuestion)
        WriteRegBool(QStringLiteral("settings"), QStringLiteral("NeverAskAgainLW2DesignQuestion"), true);
    // Keeps the first ten names: from a list of 14 the last four are dropped, and a shorter list
    // is written whole.
    WriteRegString(0, kDesignerKey, QStringLiteral("RecentFonts"), fRecentFonts.mid(0, 10).join(QLatin1Char(',')));
}

// --- the editor contract ----------------------------------------------------

void TfrmWorkshop::CurrentBuildChanged() { ShowCurrentBuild(CurrentBuild()); }

// The base class always hears of the new build, but with no labels on the page there is nothing to
// show. The toolbar is rebuilt before GotoBuild so that it already covers the build being
// selected.
void TfrmWorkshop::BuildAdded(int buildNumber)
{
    TfrmBaseBuildSettings::BuildAdded(buildNumber);
    if (fLabelsPerPage == 0)
        return;
    TDesignBoxUpdateGuard update(*FDesignBox);
    RebuildBuildsToolbar();
    GotoBuild(buildNumber, true);
    UpdatePagination();
    MarkDesignModified();
}

// Without list data the answer is 1, meaning undivided, so a caller can still multiply or divide
// by it in that case.
int TfrmWorkshop::GetSplitAcross()
{
    TListData* ld = GetLData(CurrentListIndex());
    return ld ? ld->SplitAcross() : 1;
}

int TfrmWorkshop::GetSplitDown()
{
    TListData* ld = GetLData(CurrentListIndex());
    return ld ? ld->SplitDown() : 1;
}

// Refreshes what depends on the stream's contents: the text items first, then the header and the
// page count.
void TfrmWorkshop::DataStreamChanged(TSplitDataStream& split)
{
    TfrmBaseBuildSettings::DataStreamChanged(split);
    TDesignBoxHelper::RedrawTextItems(*FDesignBox);
    UpdateRibbonHeader();
    UpdatePagination();
}

void TfrmWorkshop::SplitAfterFillOutput(TDataStreamCollection& streams, TSplitDataStream& split)
{
    DataStreamsAfterFillOutput(streams, {&split});
}

void TfrmWorkshop::UpdateFontControls()
{
    TfrmBaseBuildSettings::UpdateFontControls();
    // During initialisation only the base class part runs; the window's own font displays are left
    // for later.
    if (Initialising())
        return;
    BeginUpdate();
    ShowFont();
    ShowFieldFontInfo();
    EndUpdate();
}

void TfrmWorkshop::SetLinkwareLoggedIn(bool value)
{
    TfrmBaseBuildSettings::SetLinkwareLoggedIn(value);
    actLinkwareLogout->setEnabled(value);
}

void TfrmWorkshop::RefreshDataEntryMap()
{
    TfrmBaseBuildSettings::RefreshDataEntryMap();
    RebuildBuildsToolbar();
    UpdatePagination();
}

// Fields refer to their counter by name, so each one that used the old name gets the new one, or
// it would point at a name that is gone. The comparison ignores case: "BOX" also matches "Box".
// The counter must already carry its new name, because that is where it is read from.
void TfrmWorkshop::CounterRenamed(TCounter* counter, const QString& oldName)
{
    TfrmBaseBuildSettings::CounterRenamed(counter, oldName);
    if (!counter)
        return;
    for (TDesignBoxBaseItem* i : TDesignBoxHelper::ListDataFields(*FDesignBox, true))
        if (auto* d = dynamic_cast<IDynamicFieldObject*>(i);
            d && d->GetCounterName().compare(oldName, Qt::CaseInsensitive) == 0)
            d->SetCounterName(counter->UserName());
}

// Put together anew at each call from three fixed abilities and two settings, so a changed setting
// shows up at the next call.
TBuildFormParams TfrmWorkshop::GetParams()
{
    TBuildFormParams p = BuildFormParam(bfHasPreview) | BuildFormParam(bfHasFontControls) |
                         BuildFormParam(bfHasBuildControls);
    if (fSettings->LiveUpdateTemplate)
        p |= BuildFormParam(bfImmediateUpdate);
    if (fSettings->FieldColouring)
        p |= BuildFormParam(bfUseBuildColours);
    return p;
}

void TfrmWorkshop::EndUpdate() { TfrmBaseBuildSettings::EndUpdate(); }

// Opens an update that EnableControls closes, so the two must be called in pairs. A missing
// EnableControls would leave the window updating, and the footer's page track would then be
// ignored.
void TfrmWorkshop::DisableControls()
{
    TfrmBaseBuildSettings::DisableControls();
    FDesignBox->setEnabled(false);
    BeginUpdate();
}

void TfrmWorkshop::EnableControls()
{
    TfrmBaseBuildSettings::EnableControls();
    FDesignBox->setEnabled(true);
    EndUpdate();
}

void TfrmWorkshop::UpdateFieldDisplay(TQzBaseField* field, bool focus)
{
    TfrmBaseBuildSettings::UpdateFieldDisplay(field, focus);
    TDesignBoxUpdateGuard update(*FDesignBox);
    // Done before the items are looked up, so the ones selected below belong to the refreshed
    // page.
    RefreshPage(false);
    if (!focus)
        return;
    FDesignBox->Items().DeselectAll();
    // One field can have several items, and all of them are selected, but the object list is moved
    // only to the first. If the field has no item here, the selection stays empty.
    const TDesignBoxItemArray items = TDesignBoxHelper::GetItemsOfField(*FDesignBox, field);
    for (TDesignBoxBaseItem* i : items)
        i->SetSelected(true);
    if (!items.empty()) {
        UpdateObjectList();
        ObjectListSelect(items.front());
    }
}

void TfrmWorkshop::AfterChangeFields(const std::vector<TQzBaseField*>& fields)
{
    TfrmBaseBuildSettings::AfterChangeFields(fields);
    {
        // The inner block ends this guard before UpdatePagination runs. Fields that are not text
        // fields are skipped.
        TDesignBoxUpdateGuard update(*FDesignBox);
        for (TQzBaseField* f : fields)
            if (dynamic_cast<TQzTextField*>(f))
                for (TDesignBoxBaseItem* i : TDesignBoxHelper::GetItemsOfField(*FDesignBox, f))
                    ApplyTextFieldToItem(i, job().Info(), f);
    }
    UpdatePagination();
}

// First half of a pair with DataEntryPanelVisibleChanged: painting stops before the panel moves
// and resumes after it. The flag is shared with the side bar, so if a bracket is already open no
// second one is begun, and a single end is enough.
void TfrmWorkshop::DataEntryPanelBeforeVisibleChanged(bool)
{
    if (!fCanvasUpdateOpen) {
        fCanvasUpdateOpen = true;
        FDesignBox->BeginUpdate();
    }
}

void TfrmWorkshop::DataEntryPanelVisibleChanged(bool visible)
{
    if (fCanvasUpdateOpen) {
        fCanvasUpdateOpen = false;
        FDesignBox->Endupdate(true);
    }
    // Button and icon follow what the panel really did, whoever moved it.
    actDataEntry->setChecked(visible);
    spdDataEntry->setIcon(style()->standardIcon(visible ? QStyle::SP_ArrowLeft : QStyle::SP_ArrowRight));
}

// Only asks for the opposite of the present state. The check mark and the arrow change later, in
// DataEntryPanelVisibleChanged, once the panel has moved. Without a callback the click does
// nothing.
void TfrmWorkshop::spdDataEntryClick()
{
    if (ToggleDataEntry)
        ToggleDataEntry(this, !actDataEntry->isChecked());
}

// Missing template texts become empty but the separators stay: part number A1 alone gives two
// spaces and "[A1]".
QString TfrmWorkshop::Description()
{
    TTemplateSet* t = job().TemplateSet;
    return plat::Format(QStringLiteral("%s %s [%s]"), t ? t->FTYP : QString(), t ? t->FAPP : QString(),
                        job().QzPartNum());
}

QString TfrmWorkshop::ClassDescription() { return QStringLiteral("Vuzer Ovodirod"); }

void TfrmWorkshop::SetPageNumber(int n)
{
    TfrmBaseBuildSettings::SetPageNumber(n);
    // Page numbers start at 1 and the index at 0, so page 3 is index 2. The field is set directly,
    // without going through SetPageIndex.
    fPageIndex = n - 1;
}

bool TfrmWorkshop::CheckCanClose()
{
    // An open text editor is closed first, so the base class decides about a canvas that is no
    // longer being edited.
    if (FDesignBox->EditorMode())
        FDesignBox->HideEditor(true);
    return TfrmBaseBuildSettings::CheckCanClose();
}

// Renders the canvas to a PNG in memory and reads it back as an image. The window keeps no pointer
// to the result, so deleting it falls to the caller, who must also expect null if the data cannot
// be read.
QImage* TfrmWorkshop::createPreviewImage()
{
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    FDesignBox->SaveAsPNG(png, false);
    auto* image = new QImage();
    if (!image->loadFromData(png.data(), "PNG")) {
        delete image;
        return nullptr;
    }
    return image;
}

// LoadSettings applies this set to the fields on the canvas after the template has been loaded.
TItemOptions TfrmWorkshop::FieldItemOptions()
{
    return TItemOptions{TItemOption::canSize, TItemOption::canMove, TItemOption::canDelete, TItemOption::canSelect,
                        TItemOption::canPrint};
}

// Restarts the countdown if it is already running, so items are deleted only after a pause in the
// requests.
void TfrmWorkshop::StartCleanUp() { tmrGC.start(); }

void TfrmWorkshop::UpdateRibbonHeader()
{
    // CurrentJob() is tested before job() is used. Without a job or template the header keeps its
    // present text.
    TTemplateSet* t = CurrentJob() ? job().TemplateSet : nullptr;
    if (!t)
        return;
    QString text = plat::Format(QStringLiteral("%s %s %s"), job().QzPartNum(), t->FTYP, t->FAPP);
    // The size is added only if the canvas has a label brick. It is shown with one decimal, so
    // 63.46 by 38.1 reads "Print Area 63.5mm x 38.1mm".
    if (auto* brick = TDesignBoxHelper::GetFirstLabelBrick(*FDesignBox, -1, false))
        text += QStringLiteral(" - ") + plat::Format(QStringLiteral("%s %3.1Fmm x %3.1Fmm"), QStringLiteral("Print Area"),
                                                     brick->WidthMM(), brick->HeightMM());
    lblRibbonHeader->setText(text);
}

// --- registration -----------------------------------------------------------

void registerWorkshopClasses()
{
    // Makes the window available by its class name through a factory. This has to run before the
    // name is asked for. Both callbacks are moved on into the new window.
    RegisterBuildFormClass(QStringLiteral("TfrmWorkshop"),
                           [](QWidget* owner, TFieldChangedEvent onField, TSplitConfigChangedEvent onSplit) {
                               return new TfrmWorkshop(owner, std::move(onField), std::move(onSplit));
                           });
}
