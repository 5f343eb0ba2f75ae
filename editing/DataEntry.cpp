/*
 * Hosts a job's data entry window: the build editor on one side, the wheels for typing data and
 * the list of output lines on the other. OpenSession creates the editor, wires its callbacks, runs
 * it and sizes the window; Execute and EditBuild then show it modally. Editor callbacks move the
 * active layer, and layer callbacks pass changed data back through FillOutput and FillOutput2 to
 * the editor's streams and the preview. The window, the layers and the editor work on the job's
 * counter set, so FCounterset must be fetched again whenever that set may be replaced. Timers
 * gather bursts of changes into one refresh.
 */
#include "editing/DataEntry.h"

#include "document/CNTSet.h"
#include "document/CntSetHelpers.h"
#include "document/DataStreams.h"
#include "document/JobInfo.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/LabSetHelpers.h"
#include "document/ListData.h"
#include "document/NamedControlHelper.h"
#include "document/TextField.h"
#include "editing/DataEntryClasses.h"
#include "editing/EditingShell.h"
#include "editing/constants_builds.h"
#include "foundation/ui/Arrow.h"
#include "foundation/ui/ButtonImages.h"
#include "foundation/ui/QzToggleButton.h"
#include "foundation/ui/frmPleaseWait2.h"
#include "foundation/ui/Confirm.h"
#include "foundation/Features.h"
#include "foundation/classQzProfiler.h"
#include "foundation/ProductInfo.h"
#include "foundation/Utils.h"
#include "foundation/Version.h"
#include "foundation/regutils.h"
#include "linkware/classLinkwareLiveAPI.h"

#include <QAbstractListModel>
#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QLabel>
#include <QListView>
#include <QIcon>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

namespace {

// The editor's top band shows and hides with the editor.
class TBandFollower : public QObject {
public:
    // The filter is a child of the band, so it goes when the band goes, and Qt then drops it from
    // the editor's filters by itself.
    TBandFollower(QWidget* editor, QWidget* band) : QObject(band), fBand(band) { editor->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // The ToParent events arrive when the editor's own shown state changes, even while the
        // window around it is not yet visible. isHidden reads that same state, so the band is
        // right before the window first shows. Returning false lets the editor handle the event
        // too.
        if (e->type() == QEvent::ShowToParent || e->type() == QEvent::HideToParent)
            fBand->setVisible(!static_cast<QWidget*>(watched)->isHidden());
        return false;
    }

private:
    QWidget* fBand;
};

// The output column's splitter: dragging it left widens the column.
class TOutputSplitter : public QWidget {
public:
    explicit TOutputSplitter(QWidget* parent) : QWidget(parent) { setCursor(Qt::SplitHCursor); }
    std::function<void()> OnStart;
    std::function<void(int dx)> OnMoved;

protected:
    // The start point is kept in screen coordinates because the splitter itself moves while the
    // column is resized; a local x would shift under the pointer. OnStart lets the owner note the
    // column's width at this moment.
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        fStart = e->globalPosition().toPoint().x();
        fDragging = true;
        if (OnStart)
            OnStart();
    }
    // Reports the whole distance since the press, not the step since the last move, so rounding or
    // a refused width does not add up. Pressed at 500 and now at 470 gives -30.
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (fDragging && OnMoved)
            OnMoved(e->globalPosition().toPoint().x() - fStart);
    }
    void mouseReleaseEvent(QMouseEvent*) override { fDragging = false; }

private:
    int fStart = 0;
    bool fDragging = false;
};

const QString kTitle = QStringLiteral("Vuzer Ovodirod");
const QString kPatchTitle = QStringLiteral("Dozod Ezezo Zadudedi");
const QString kDesignerKey = QStringLiteral("Designer");

// A function-local static is built on first use, so it is ready whenever another file sets the
// query. Empty means that the system is asked.
TKeyboardModifiersQuery& keyboardQuery()
{
    static TKeyboardModifiersQuery q;
    return q;
}

// Pixels of the 96 dpi layout on the primary screen.
int scaled(int px)
{
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? qRound(px * s->logicalDotsPerInch() / 96.0) : px;
}

bool positiveResult(int r) { return r == QDialog::Accepted; }

// The toggle button's pictures: a double angle pointing left or right.
QIcon DoubleAngleIcon(bool left)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 2));
    for (int x : {3, 9}) {
        const int tip = left ? x : x + 5, back = left ? x + 5 : x;
        p.drawLine(back, 3, tip, 8);
        p.drawLine(tip, 8, back, 13);
    }
    return QIcon(pm);
}

} // namespace

// The output column: a virtual list over the window's output lines.
class TDataEntryOutputModel : public QAbstractListModel {
public:
    // Keeps a pointer to the window's list and copies nothing, so the list must outlive the model
    // and Reset must follow each change to it.
    explicit TDataEntryOutputModel(const QStringList* lines, QObject* parent)
        : QAbstractListModel(parent), fLines(lines)
    {
    }
    // A flat list has rows under the root alone; a valid parent is an item and has no children.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(fLines->size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole && index.row() >= 0 && index.row() < fLines->size())
            return fLines->at(index.row());
        return {};
    }
    // Tells the views to forget rows and selection and to read the list afresh. Without it they
    // would go on with the old row count.
    void Reset()
    {
        beginResetModel();
        endResetModel();
    }

private:
    const QStringList* fLines;
};

namespace {

// Items of 21 pixels: one line, 6 pixels in, an ellipsis, a separator below.
class OutputItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The height is the same for each row, which outputControl relies on through
    // setUniformItemSizes: the view measures one row and skips the rest, however long the output
    // is.
    QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const override
    {
        return {QStyledItemDelegate::sizeHint(o, i).width(), 21};
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QPalette& pal = option.palette;
        const bool selected = option.state & QStyle::State_Selected;
        const bool focused = option.state & QStyle::State_HasFocus;
        QColor back = pal.color(QPalette::Base), text = pal.color(QPalette::Text);
        // A selection without focus gets the darker neutral colour, so the user can tell whether
        // the list has the keyboard.
        if (selected) {
            back = focused ? pal.color(QPalette::Highlight) : pal.color(QPalette::Dark);
            text = pal.color(QPalette::Base);
        }
        p->fillRect(option.rect, back);
        const QRect r = option.rect.adjusted(6, 0, -6, 0);
        p->setPen(text);
        p->setFont(option.font);
        p->drawText(r, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                    option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, r.width()));
        if (!selected) {
            p->setPen(pal.color(QPalette::Button));
            p->drawLine(option.rect.left() + 8, option.rect.bottom(), option.rect.right() - 8, option.rect.bottom());
        }
    }
};

} // namespace

// Alt held down swaps the two editors for this design type: with the feature off and Alt up the
// flags are equal and give TfrmWorkshop, with the feature on and Alt up they differ and give
// TfrmBuild. An empty result means that the design type has no editor of its own, and
// CreateBuildForm falls back to TfrmBuild.
QString DataEntryEditorClassName(int designType, bool altDown, bool vivorOn)
{
    switch (designType) {
    case dtLW:
        return altDown == vivorOn ? QStringLiteral("TfrmWorkshop") : QStringLiteral("TfrmBuild");
    case dtPatchPanel:
        return QStringLiteral("TfrmPatchPanel");
    case dtTerminalBlock:
        return QStringLiteral("TfrmTerminalBlock");
    default:
        return QString();
    }
}

void SetDataEntryKeyboardQuery(TKeyboardModifiersQuery query) { keyboardQuery() = std::move(query); }

// Without a replacement query the live keyboard state is read, not the state at the last event Qt
// handled, so a key held while the window loads is noticed.
Qt::KeyboardModifiers DataEntryKeyboardModifiers()
{
    return keyboardQuery() ? keyboardQuery()() : QGuiApplication::queryKeyboardModifiers();
}

int ClampOutputFontSize(int points) { return std::clamp(points, 8, 12); }

// On screens up to 2560 wide the window opens maximised; on wider ones it does so just when its
// owner is maximised.
bool DataEntryOpensMaximised(int screenWidth, bool ownerMaximised) { return screenWidth <= 2560 || ownerMaximised; }

// The type is registered once, on the first call, and the same number is used by the event's
// constructor and by event(). Registering again would give another number and the two would no
// longer match.
int TfrmDataEntry::CloseRequestEventType()
{
    static const int type = QEvent::registerEventType();
    return type;
}

// BuildControls comes first because the model is attached to outputControl and the later parts
// work on the finished controls. The model gets the address of fVirtualOutput, which is a member
// and keeps its place.
TfrmDataEntry::TfrmDataEntry(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmDataEntry"));
    setWindowTitle(kTitle);
    resize(1171, 732);
    BuildControls();
    fOutputModel = new TDataEntryOutputModel(&fVirtualOutput, this);
    outputControl->setModel(fOutputModel);
    tmrRefresh = new QTimer(this);
    // The first refresh waits 600 ms; tmrRefreshTimer shortens the interval to 100 ms once it has
    // run.
    tmrRefresh->setInterval(600);
    connect(tmrRefresh, &QTimer::timeout, this, [this] { tmrRefreshTimer(); });
    tmrDataEntryBuffer = new QTimer(this);
    tmrDataEntryBuffer->setInterval(50);
    connect(tmrDataEntryBuffer, &QTimer::timeout, this, [this] { tmrDataEntryBufferTimer(); });
    fActions = std::make_unique<TDataEntryActions>(this, nullptr);
    MakeActions();
}

// The window's actions: what the editors' action requests name.
void TfrmDataEntry::MakeActions()
{
    // The object name is the key by which RunActionRequest finds an action, so it must match the
    // name the editors send. As children of the window the actions are found by findChildren.
    auto add = [this](const char* name, const QString& caption, std::function<void()> run) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, std::move(run));
    };
    add("actSegImpIDS", QStringLiteral("Import Fluke Cable ID Files"), [this] { actSegImpIDSExecute(); });
    add("actSegImpCSV", QStringLiteral("Import a CSV File"), [this] { actSegImpCSVExecute(); });
    add("actSegImpGS1", QStringLiteral("Import a CSV File Containing GS1 Data"), [this] { actSegImpGS1Execute(); });
    add("actSegImpXLS", QStringLiteral("Import an Excel file, CSV File or saved macro file"),
        [this] { actSegImpXLSExecute(); });
    add("actSegImpLinkwareLiveLabels", QStringLiteral("Linkware Live Import"),
        [this] { actSegImpLinkwareLiveLabelsExecute(); });
    add("actSegImpLinkwareLiveAssets", QStringLiteral("Linkware Live Assets"),
        [this] { actSegImpLinkwareLiveAssetsExecute(); });
    add("actSegLinkwareLogout", QStringLiteral("Linkware Live Logout"), [this] { actSegLinkwareLogoutExecute(); });
    add("actCloseDataEntry", QStringLiteral("Close Data Entry"), [this] { ShowDataEntryPanel(false); });
    add("actHelpVideo", QStringLiteral("Help"), [] { ShowHelpVideoMenu(QStringLiteral("DavivUredozer")); });
}

// The editor is deleted here and not left to the base class, because its callbacks capture this
// window: the base destructor runs after the members are gone, and a late callback would then use
// dead members. The timers are stopped and the layers released before it for the same reason.
TfrmDataEntry::~TfrmDataEntry()
{
    tmrRefresh->stop();
    tmrDataEntryBuffer->stop();
    fLinkwareLogin.reset();
    FBuildLayers.reset();
    if (frmBuild) {
        // Taken out of the splitter side first, so no parent widget still counts it as a child
        // when it is deleted.
        frmBuild->setParent(nullptr);
        delete frmBuild;
        frmBuild = nullptr;
    }
    FCounterset = nullptr;
}

// Builds the whole frame before an editor exists, which is why the button handlers test frmBuild
// when they are clicked and not here. The places left empty are filled later: fMiddle may take the
// editor's top band, pnlBuildSettings the editor, and sbBuildPanel the wheels.
void TfrmDataEntry::BuildControls()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    pnlTop = new QWidget(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlTop->setFixedHeight(39);
    pnlTop->setAutoFillBackground(true);
    pnlTop->setStyleSheet(QStringLiteral("#pnlTop { background: white; }"));
    auto* top = new QHBoxLayout(pnlTop);
    pnlDataEntryActions = new QWidget(this);
    pnlDataEntryActions->setObjectName(QStringLiteral("pnlDataEntryActions"));
    auto* actLay = new QHBoxLayout(pnlDataEntryActions);
    actLay->setContentsMargins(4, 2, 4, 2);
    btnToggleDataEntry = new TQzToggleButton(pnlDataEntryActions);
    btnToggleDataEntry->setObjectName(QStringLiteral("btnToggleDataEntry"));
    btnToggleDataEntry->SetCaptionTrue(QStringLiteral("Hide Data Entry Box"));
    btnToggleDataEntry->SetCaptionFalse(QStringLiteral("Show Data Entry Box"));
    btnToggleDataEntry->setMinimumWidth(160);
    btnToggleDataEntry->SetChecked(true);
    actLay->addWidget(btnToggleDataEntry);
    // The handler asks for the opposite of the panel's real state; ShowDataEntryPanel then sets
    // the button's checked state to match the result.
    connect(btnToggleDataEntry, &QAbstractButton::clicked, this, [this] { ShowDataEntryPanel(!DataEntryPanelOpen()); });
    lblHeader = new QLabel(kTitle, pnlTop);
    lblHeader->setObjectName(QStringLiteral("lblHeader"));
    lblHeader->setAlignment(Qt::AlignCenter);
    QFont hf(QStringLiteral("Segoe UI"));
    hf.setPointSize(14);
    lblHeader->setFont(hf);
    lblHeader->setStyleSheet(QStringLiteral("color: maroon;"));
    spacerPadding = new QWidget(pnlTop);
    pnlJobTools = new QWidget(pnlTop);
    auto* tools = new QHBoxLayout(pnlJobTools);
    tools->setContentsMargins(0, 0, 0, 0);
    btnSave = new QToolButton(pnlJobTools);
    btnSave->setText(QStringLiteral("Save"));
    btnSave->setToolTip(QStringLiteral("Saves the current job, asks for a filename if job has not been saved previously."));
    connect(btnSave, &QToolButton::clicked, this, [this] {
        if (frmBuild)
            frmBuild->SaveJobAs();
    });
    btnPrint = new QToolButton(pnlJobTools);
    btnPrint->setText(QStringLiteral("Print"));
    connect(btnPrint, &QToolButton::clicked, this, [this] {
        if (frmBuild)
            frmBuild->PrintJob();
    });
    tools->addWidget(btnSave);
    tools->addWidget(btnPrint);
    top->addWidget(lblHeader, 1);
    top->addWidget(pnlJobTools);
    top->addWidget(spacerPadding);
    root->addWidget(pnlTop);

    // The toggle strip stands above the data-entry panel's side.
    auto* middle = new QVBoxLayout;
    fMiddle = middle;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    splitDataEntry = new QSplitter(Qt::Horizontal, this);
    splitDataEntry->setObjectName(QStringLiteral("splitDataEntry"));
    splitDataEntry->setHandleWidth(6);
    splitDataEntry->setChildrenCollapsible(true);
    middle->addWidget(pnlDataEntryActions, 0, Qt::AlignLeft);
    middle->addWidget(splitDataEntry, 1);
    root->addLayout(middle, 1);

    pnlDataEntry = new QWidget;
    pnlDataEntry->setObjectName(QStringLiteral("pnlDataEntry"));
    pnlDataEntry->setMinimumWidth(0);
    auto* deLay = new QHBoxLayout(pnlDataEntry);
    deLay->setContentsMargins(0, 0, 0, 0);
    pnlDataEntryInner = new QWidget(pnlDataEntry);
    pnlDataEntryInner->setObjectName(QStringLiteral("pnlDataEntryInner"));
    deLay->addWidget(pnlDataEntryInner);
    auto* inner = new QHBoxLayout(pnlDataEntryInner);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);

    pnlBase = new QWidget(pnlDataEntryInner);
    pnlBase->setObjectName(QStringLiteral("pnlBase"));
    auto* base = new QVBoxLayout(pnlBase);
    base->setContentsMargins(0, 0, 0, 0);
    base->setSpacing(0);
    pnlDataEntryHeader = new QLabel(QStringLiteral("Data Entry"), pnlBase);
    pnlDataEntryHeader->setObjectName(QStringLiteral("pnlDataEntryHeader"));
    pnlDataEntryHeader->setAlignment(Qt::AlignCenter);
    pnlDataEntryHeader->setFixedHeight(28);
    pnlDataEntryHeader->setAutoFillBackground(true);
    base->addWidget(pnlDataEntryHeader);
    pnlNoDataEntry = new QWidget(pnlBase);
    pnlNoDataEntry->setObjectName(QStringLiteral("pnlNoDataEntry"));
    auto* nd = new QVBoxLayout(pnlNoDataEntry);
    lblNoData = new QLabel(QStringLiteral("Data entry window will show here when a data field is selected"), pnlNoDataEntry);
    lblNoData->setObjectName(QStringLiteral("lblNoData"));
    lblNoData->setWordWrap(true);
    lblNoData->setAlignment(Qt::AlignCenter);
    nd->addWidget(lblNoData);
    pnlNoDataEntry->hide();
    base->addWidget(pnlNoDataEntry);
    sbBuild = new QScrollArea(pnlBase);
    sbBuild->setObjectName(QStringLiteral("sbBuild"));
    sbBuild->setWidgetResizable(true);
    sbBuildPanel = new QWidget;
    sbBuildPanel->setObjectName(QStringLiteral("sbDataEntry"));
    sbBuild->setWidget(sbBuildPanel);
    base->addWidget(sbBuild, 1);
    inner->addWidget(pnlBase, 1);

    auto* outputSplitter = new TOutputSplitter(pnlDataEntryInner);
    splitterOutput = outputSplitter;
    splitterOutput->setObjectName(QStringLiteral("splitterOutput"));
    splitterOutput->setFixedWidth(OutputSplitterWidth());
    inner->addWidget(splitterOutput);
    // The width at the press is noted and moves are subtracted from it, since the column lies to
    // the right of the splitter. From 200, a move of -30 gives 230.
    outputSplitter->OnStart = [this] { fOutputDragWidth = pnlOutputParent->maximumWidth(); };
    outputSplitter->OnMoved = [this](int dx) { splitterOutputMoved(fOutputDragWidth - dx); };

    // The arrow beside the output column folds and unfolds it.
    pnlOutputArrowParent = new QWidget(pnlDataEntryInner);
    pnlOutputArrowParent->setObjectName(QStringLiteral("pnlOutputArrowParent"));
    pnlOutputArrowParent->setFixedWidth(OutputArrowWidth());
    faOutput = new TArrow(pnlOutputArrowParent);
    faOutput->setObjectName(QStringLiteral("faOutput"));
    faOutput->SetDirection(dirRight);
    faOutput->setGeometry(0, 0, OutputArrowWidth(), 28);
    faOutput->setCursor(Qt::PointingHandCursor);
    faOutput->setToolTip(QStringLiteral("Show or hide the output"));
    faOutput->OnClick = [this] { ToggleOutputColumn(); };
    inner->addWidget(pnlOutputArrowParent);

    pnlOutputParent = new QWidget(pnlDataEntryInner);
    pnlOutputParent->setObjectName(QStringLiteral("pnlOutputParent"));
    // A fixed width sets minimum and maximum alike, so maximumWidth serves elsewhere as the
    // column's current width, even before a layout has run. A width of 0 means folded.
    pnlOutputParent->setFixedWidth(fOutputWidthTag);
    auto* out = new QVBoxLayout(pnlOutputParent);
    out->setContentsMargins(0, 0, 0, 0);
    out->setSpacing(0);
    pnlOutHeader = new QLabel(QStringLiteral("Output"), pnlOutputParent);
    pnlOutHeader->setObjectName(QStringLiteral("pnlOutHeader"));
    pnlOutHeader->setAlignment(Qt::AlignCenter);
    pnlOutHeader->setFixedHeight(28);
    pnlOutHeader->setAutoFillBackground(true);
    out->addWidget(pnlOutHeader);
    outputControl = new QListView(pnlOutputParent);
    outputControl->setObjectName(QStringLiteral("outputControl"));
    outputControl->setFrameShape(QFrame::NoFrame);
    outputControl->setUniformItemSizes(true);
    outputControl->setItemDelegate(new OutputItemDelegate(outputControl));
    outputControl->setToolTip(QStringLiteral("This panel shows the output that will be generated for the current build"));
    out->addWidget(outputControl, 1);
    inner->addWidget(pnlOutputParent);
    connect(outputControl, &QListView::clicked, this, [this](const QModelIndex& i) {
        // A click needs both an editor and a current layer, whose build, list and row numbers say
        // which field the clicked output line belongs to.
        TBuild* l = FBuildLayers ? FBuildLayers->CurrentLayer() : nullptr;
        if (frmBuild && l)
            frmBuild->NavigateToDataItem(l->BuildNumber(), l->ListNumber(), l->RowNumber(), i.row());
    });

    pnlBuildSettings = new QWidget;
    pnlBuildSettings->setObjectName(QStringLiteral("pnlBuildSettings"));
    auto* bs = new QVBoxLayout(pnlBuildSettings);
    bs->setContentsMargins(0, 0, 0, 0);
    // The editor's side starts at index 0 and the data entry at index 1; PostCreateSetup may swap
    // them once it knows the kind of editor.
    splitDataEntry->addWidget(pnlBuildSettings);
    splitDataEntry->addWidget(pnlDataEntry);
    connect(splitDataEntry, &QSplitter::splitterMoved, this, [this] { splitDataEntryMoved(); });

    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    pnlBottom->setFixedHeight(41);
    pnlBuildControl = new QWidget(pnlBottom);
    pnlBuildControl->setObjectName(QStringLiteral("pnlBuildControl"));
    pnlBuildControl->setGeometry(0, 0, 800, 41);
    btnAddBuild = new QToolButton(pnlBuildControl);
    btnAddBuild->setObjectName(QStringLiteral("btnAddBuild"));
    btnAddBuild->setText(QStringLiteral("+"));
    btnAddBuild->setToolTip(QStringLiteral("Add another build to this job"));
    btnAddBuild->setGeometry(2, 4, scaled(32), scaled(32));
    connect(btnAddBuild, &QToolButton::clicked, this, [this] { btnAddBuildClick(); });
    pnlStartAt = new QWidget(pnlBuildControl);
    pnlStartAt->setObjectName(QStringLiteral("pnlStartAt"));
    lblStartingAt = new QLabel(QStringLiteral("From next:"), pnlStartAt);
    lblStartingAt->setObjectName(QStringLiteral("lblStartingAt"));
    lblStartingAt->setGeometry(0, 12, 72, 16);
    pnlStartAt->setGeometry(36, 0, 300, 41);
    pnlStartAt->hide();
    btnFinish = new QToolButton(pnlBottom);
    btnFinish->setObjectName(QStringLiteral("btnFinish"));
    btnFinish->setText(QStringLiteral("Close"));
    btnFinish->setFixedSize(90, 32);
    // The code given here does not decide the outcome; done works out its own result.
    connect(btnFinish, &QToolButton::clicked, this, [this] { done(QDialog::Accepted); });
    auto* bottom = new QHBoxLayout(pnlBottom);
    bottom->setContentsMargins(0, 0, 6, 0);
    bottom->addWidget(pnlBuildControl, 1);
    bottom->addWidget(btnFinish);
    root->addWidget(pnlBottom);
    // One slot each for Label, Line and Page, indexed by DrawBuildPanel; the slots hold null until
    // a button is needed.
    fNextButtons.resize(3);
}

// Dereferences without a test, so it may be called only while a job is open. Code that can run
// without one asks CurrentJob first.
TJobSet& TfrmDataEntry::job() const { return *CurrentJob(); }

QString TfrmDataEntry::Title() const
{
    return CurrentJob() && CurrentJob()->isPatchPanel() ? kPatchTitle : kTitle;
}

// --- session --------------------------------------------------------------

void TfrmDataEntry::CreateBuildForm(TfrmPleaseWait2* pleaseWait)
{
    const QString name = DataEntryEditorClassName(CurrentJob() ? int(job().DesignType()) : 0,
                                                  DataEntryKeyboardModifiers().testFlag(Qt::AltModifier),
                                                  HasFeature(swVivor));
    TQzTaskProfiler& profiler = GetTaskProfiler();
    profiler.Start(QStringLiteral("  CREATE BUILD FORM - LW2"));
    if (!frmBuild) {
        if (pleaseWait)
            pleaseWait->SetAMessage(QStringLiteral("Please wait...loading\n\ntemplate"));
        // The two layer callbacks go into the creation call, so changes of split or field are
        // heard before WireEditor sets the full set. Builds count from 1 in the editor and from 0
        // in the layers, hence the - 1; the field callback passes its numbers as they come.
        auto onSplit = [this](TfrmBaseBuildSettings* ed, int, int, int, int) {
            if (HasLayers())
                FBuildLayers->SetActiveLayer(ed->CurrentBuild() - 1, ed->CurrentListIndex(), ed->CurrentSplitIndex());
        };
        auto onField = [this](TfrmBaseBuildSettings*, int split, int build, int list) {
            if (FBuildLayers)
                FBuildLayers->SetActiveLayer(build, list, split);
        };
        // An unregistered or empty class name falls back to TfrmBuild, so a job of unknown design
        // type still gets an editor.
        const QString cls = IsBuildFormClassRegistered(name) ? name : QStringLiteral("TfrmBuild");
        frmBuild = ::CreateBuildForm(cls, this, onField, onSplit);
        if (!frmBuild)
            return;
        // A time stamp down to the millisecond keeps the object names of editors opened one after
        // another apart.
        frmBuild->setObjectName(name.isEmpty() ? cls : name + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz")));
    }
    profiler.Start(QStringLiteral("  AFTER BUILD FORM CREATE"));
    if (!frmBuild->parentWidget() || frmBuild->parentWidget() == this) {
        if (pleaseWait)
            pleaseWait->SetAMessage(QStringLiteral("Please wait\n\nsetting up the user interface"));
        frmBuild->setParent(pnlBuildSettings, Qt::Widget);
        frmBuild->hide();
        // The editor's band spans the window above the columns: showing or
        // hiding the data entry does not move what is under the pointer.
        if (QWidget* band = frmBuild->HostedTopBand()) {
            // The band's own minimum would hold the window wider than the
            // columns need; its groups give way as the window narrows.
            band->setSizePolicy(QSizePolicy::Ignored, band->sizePolicy().verticalPolicy());
            fMiddle->insertWidget(0, band);
            band->setVisible(false);
            // Has the band as parent, which frees it; nothing here needs to keep the pointer.
            new TBandFollower(frmBuild, band);
        }
        profiler.Start(QStringLiteral("  Attach event handlers"));
        WireEditor();
        // Pages count from 1 in the editor and from 0 in fHoldPageIdx.
        frmBuild->SetPageNumber(fHoldPageIdx + 1);
    }
    profiler.Start(QStringLiteral("  Post create build form setup"));
    PostCreateSetup();
    profiler.Stop();
}

// Arranges the frame for the kind of editor, which is known only now through its parameters.
// fLegacyWorkshop is set first because the other steps, and later much of the sizing, branch on
// it.
void TfrmDataEntry::PostCreateSetup()
{
    const TBuildFormParams p = frmBuild->Params();
    fLegacyWorkshop = HasBuildFormParam(p, bfLegacyWorkshop);
    pnlTop->setVisible(fLegacyWorkshop);
    setWindowIcon(frmBuild->windowIcon());
    SetOutputFont(nullptr);
    if (fLegacyWorkshop)
        fOpenedWidth = LegacyWidth();
    // Legacy editors take the data entry on their right; the others on their left.
    splitDataEntry->insertWidget(fLegacyWorkshop ? 0 : 1, pnlBuildSettings);
    // A legacy editor has a fixed design width, so its user cannot drag the divider.
    splitDataEntry->handle(1)->setEnabled(!fLegacyWorkshop);
    pnlDataEntryActions->setVisible(!fLegacyWorkshop);
    UpdateToggleImage();
    pnlBottom->setVisible(!HasBuildFormParam(p, bfHasBuildControls));
    pnlJobTools->hide();
    spacerPadding->setFixedWidth((pnlJobTools->isVisible() ? pnlJobTools->width() : 0)
                                 + (pnlDataEntryActions->isVisible() ? pnlDataEntryActions->sizeHint().width() : 0));
}

// Null means the application's font. A font set in pixels reports a point size of -1 and is taken
// as 9; the result is then held to 8 to 12 points, so a label font of 40 points shows as 12 and
// the text still fits the 21 pixel rows.
void TfrmDataEntry::SetOutputFont(const plat::Font* font)
{
    QFont f = QApplication::font();
    if (font)
        f = QFont(font->Name, font->Size());
    f.setPointSize(ClampOutputFontSize(f.pointSize() > 0 ? f.pointSize() : 9));
    outputControl->setFont(f);
    outputControl->viewport()->update();
}

// Connects the editor to the window. Many handlers just pass the call on if the owner has set the
// matching callback; the others keep layers, output and header in step with the editor. Handlers
// that use the layers test for them, as the editor can call before LoadLayers2 has created them.
void TfrmDataEntry::WireEditor()
{
    TfrmBaseBuildSettings* e = frmBuild;
    e->OnLayoutChanged = [this](TfrmBaseBuildSettings*, uint32_t flags) {
        // Adds bit 4, so a change of layout also fills the output again, whatever else the editor
        // asked for.
        if (HasLayers())
            RequestUpdate(int(flags) | 4);
    };
    e->OnNewUserTemplateListSet = [this](TfrmBaseBuildSettings*, TUserTemplateListSet* s) {
        if (OnNewUserTemplateListSet)
            OnNewUserTemplateListSet(this, s);
    };
    e->OnHeaderChanged = [this](TfrmBaseBuildSettings*, const QString& t) {
        if (ImmediateUpdate() && OnHeaderChanged)
            OnHeaderChanged(this, t);
    };
    e->OnInitSession = [this](TfrmBaseBuildSettings*) {
        if (OnInitSession)
            OnInitSession(this);
    };
    // The first build of a session finds no layers and creates them through LoadLayers2; later
    // ones update the existing layers and return to the first list and split of the current build.
    e->OnPreBuild = [this](TfrmBaseBuildSettings* ed) {
        if (OnPreBuild)
            OnPreBuild(this);
        if (FBuildLayers) {
            FBuildLayers->updateFrom(FCounterset, true);
            FBuildLayers->SetActiveLayer(ed->CurrentBuild() - 1, 0, 0);
        } else {
            LoadLayers2();
        }
    };
    e->AfterExecute = [this](TfrmBaseBuildSettings*) {
        if (fNewJob && OnNeedLocatePrinter)
            OnNeedLocatePrinter(this);
    };
    e->BeforeDrawFieldPad = [this](TfrmBaseBuildSettings*) {
        TBuild* l = FBuildLayers ? FBuildLayers->CurrentLayer() : nullptr;
        const QColor c = LayerColour(l);
        pnlOutHeader->setStyleSheet(QStringLiteral("background: %1;").arg(c.name()));
        faOutput->SetArrowColour(plat::RGB(c.red(), c.green(), c.blue()));
    };
    e->OnSplitConfigChanged = [this](TfrmBaseBuildSettings* ed, int, int, int, int) {
        if (HasLayers())
            FBuildLayers->SetActiveLayer(ed->CurrentBuild() - 1, ed->CurrentListIndex(), ed->CurrentSplitIndex());
    };
    e->OnFieldChanged = [this](TfrmBaseBuildSettings*, int split, int build, int list) {
        if (FBuildLayers)
            FBuildLayers->SetActiveLayer(build, list, split);
    };
    e->AfterTruncateBuilds = [this](TfrmBaseBuildSettings*) {
        // The job's counter set is fetched again, since the builds that were cut off may have
        // changed it and FCounterset is used all over the window.
        FCounterset = job().CounterSet;
        DrawBuildPanel(true);
    };
    e->OnNeedPreviewUpdate = [this](TfrmBaseBuildSettings*) {
        if (OnNeedPreviewUpdate)
            OnNeedPreviewUpdate(this);
    };
    e->OnNeedDataCount = [this](TfrmBaseBuildSettings*, const QString& n) { return GetDataCount(n); };
    e->OnListChanged = [this](TfrmBaseBuildSettings* ed, int list) {
        // The shared list index is brought up to date before the layer changes, because activating
        // a layer runs handlers that may ask for the current list.
        if (list != CurrentListDataList().ListIndex)
            CurrentListDataList().ListIndex = list;
        if (FBuildLayers)
            FBuildLayers->SetActiveLayer(ed->CurrentBuild() - 1, list, 0);
    };
    e->AfterAddQzField = [this](TfrmBaseBuildSettings*, TQzBaseField*) {
        if (FBuildLayers)
            FBuildLayers->updateFrom(FCounterset, true);
    };
    e->AfterFieldsChanged = [this](TfrmBaseBuildSettings*, const std::vector<TQzBaseField*>& fields) {
        // Fields other than text fields are skipped; new text can need a new fit, so each text
        // field is fitted before the owner hears of the change.
        for (TQzBaseField* f : fields)
            if (dynamic_cast<TQzTextField*>(f))
                TLabelDefinitionSetHelper::RefitField(*job().Labelset->LabelDefinitionSet, *f);
        if (AfterDataModify)
            AfterDataModify(this);
    };
    e->BeforeDeleteCounter = [this](TfrmBaseBuildSettings*, const QString& name) {
        if (FBuildLayers)
            FBuildLayers->RemoveCounter(name);
    };
    e->AfterMakeTemplate = [this](TfrmBaseBuildSettings* ed, const TViewFlags& opts, bool immediate) {
        if (FBuildLayers && FBuildLayers->CurrentLayer())
            FBuildLayers->CurrentLayer()->UpdateControls();
        UpdateDataEntryHeader(FBuildLayers ? FBuildLayers->CurrentCounter() : nullptr);
        const QString t = kTitle + QStringLiteral(" - ") + ed->Description();
        lblHeader->setText(t);
        setWindowTitle(t);
        if (AfterMakeTemplate)
            AfterMakeTemplate(this, opts, immediate);
    };
    e->BeforeMakeTemplate = [this](TfrmBaseBuildSettings*) {
        // A pending refresh would otherwise run in the middle of the rebuild.
        tmrRefresh->stop();
        if (BeforeMakeTemplate)
            BeforeMakeTemplate(this);
    };
    e->AfterUpdateTemplate = [this](TfrmBaseBuildSettings*) {
        if (AfterUpdateTemplate)
            AfterUpdateTemplate(this);
    };
    e->AfterPageChange = [this](TfrmBaseBuildSettings*, int page) {
        if (AfterPageChanged)
            AfterPageChanged(this, page);
    };
    e->AfterOffsetChange = [this](TfrmBaseBuildSettings*, TOFFsetType kind, const QString& text, int index) {
        // The offset goes into the label lists first, so the owner's handler already finds the new
        // value there.
        SetOffsetTo(kind);
        if (AfterOffsetChange)
            AfterOffsetChange(this, kind, text, index);
    };
    e->AfterUnitsChanged = [this](TfrmBaseBuildSettings*, int kind) {
        if (AfterUnitsChanged)
            AfterUnitsChanged(this, kind);
    };
    e->OnFontChanged = [this](QObject*, const plat::Font& font, int, bool) {
        if (fLegacyWorkshop)
            SetOutputFont(&font);
    };
    // Stops the pending refresh, as this handler draws everything itself. The layer is rendered
    // before the panel is sized, and the output is filled here just for editors without a preview
    // of their own.
    e->AfterBuildChanged = [this](TfrmBaseBuildSettings* ed, int build) {
        tmrRefresh->stop();
        if (AfterBuildChanged)
            AfterBuildChanged(this, build);
        if (FBuildLayers && FBuildLayers->CurrentLayer()) {
            SetLayout();
            FBuildLayers->Render();
            SizeDataEntryPanel();
            if (!HasBuildFormParam(ed->Params(), bfHasPreview)) {
                BeginUpdate();
                FillOutput();
                EndUpdate();
            }
        }
        DrawBuildPanel(false);
    };
    e->OnFocusWheel = [this](TfrmBaseBuildSettings*, bool show, bool focus, TQzBaseField* f, QChar key) {
        HandleFocusWheel(show, focus, f, key);
    };
    e->ToggleDataEntry = [this](TfrmBaseBuildSettings*, bool show) {
        // The test keeps a request for the present state from sending the editor another pair of
        // visibility calls.
        if (show != DataEntryPanelOpen())
            ShowDataEntryPanel(show);
    };
    e->onCancelUpdateRequest = [this](TfrmBaseBuildSettings*) {
        // Drops the pending flags together with the timer, then leaves the short interval in place
        // for the next request.
        ClearTimer();
        tmrRefresh->setInterval(100);
        if (OnCancelRefresh)
            OnCancelRefresh(this);
    };
    e->OnTemplateChanged = [this](TfrmBaseBuildSettings*) {
        if (OnChangeBrickSize)
            OnChangeBrickSize(this);
    };
    e->OnActionRequest = [this](TfrmBaseBuildSettings*, const QString& name) { RunActionRequest(name); };
    e->OnPrintJob = [this](TfrmBaseBuildSettings*) {
        if (OnPrintJob)
            OnPrintJob(this);
    };
    e->OnDataEntryAction = [this](QObject* s, int tag, bool& handled, const QString& text) {
        fActions->PerformDataEntryAction(s, TButtonTagEx(tag), handled, text);
    };
    e->AfterZoomChange = [this](TfrmBaseBuildSettings*, int z) {
        if (AfterZoomChange)
            AfterZoomChange(this, z);
    };
    e->NeedDataEntryRefresh = [this](TfrmBaseBuildSettings*) {
        if (FBuildLayers)
            FBuildLayers->Render();
    };
    // Does the same loading as LoadLayers2 but does not create layers, so a request that comes too
    // early is ignored.
    e->NeedDataEntryUpdate = [this](TfrmBaseBuildSettings* ed) {
        if (!FBuildLayers)
            return;
        FBuildLayers->SetLegacyToolbar(HasBuildFormParam(ed->Params(), bfLegacyDataEntry));
        FBuildLayers->SetImages(&DataEntryPanelImages());
        FBuildLayers->loadFrom(FCounterset);
    };
    e->OnMoveCopyData = [this](TfrmBaseBuildSettings*, int from, const std::vector<int>& to, TStreamOperation op) {
        return MoveCopyData(from, to, op);
    };
    e->AfterUpdateCounter = [this](TfrmBaseBuildSettings*, TCounter* c) {
        if (!FBuildLayers)
            return;
        // A counter without a layer is passed over by the null test. The layer on show is
        // activated again after its data is read, so the visible wheels follow the change.
        const int i = FBuildLayers->IndexOfCounter(c);
        if (TBuild* l = FBuildLayers->Layer(i)) {
            l->RefreshData();
            if (i == FBuildLayers->LayerIndex())
                FBuildLayers->SetActiveLayer(i);
        }
    };
    e->AfterDeleteFields = [this](TfrmBaseBuildSettings*) {
        if (FBuildLayers)
            FBuildLayers->updateFrom(FCounterset, false);
        // No field is left to be current, so the panel shows its hint text in place of the wheels.
        HandleFocusWheel(true, false, nullptr, QChar());
    };
}

// Sets up a session up to the point where the dialog can be shown. The editor runs before the
// bounds are set and is put into the layout after them, so its size hints do not influence the
// chosen bounds. The sliding of the panel is switched on last.
void TfrmDataEntry::OpenSession(bool newJob, int pageIndex)
{
    fNewJob = newJob;
    fHoldPageIdx = newJob ? 0 : pageIndex;
    const QString title = Title();
    TfrmPleaseWait2* pw = nullptr;
    if (!DialogsAnswerAutomatically())
        pw = ShowPleaseWait(QStringLiteral("Please wait...loading\n\n") + title, title, this);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor puts back the cursor and hides the wait window on each way out, including the
    // early return when no editor could be made and an exception.
    struct Restore {
        ~Restore()
        {
            QApplication::restoreOverrideCursor();
            HidePleaseWait(true);
        }
    } restore;
    TQzTaskProfiler& profiler = GetTaskProfiler();
    profiler.Clear();
    profiler.Start(QStringLiteral("LOADING DATA ENTRY"));
    if (pw)
        pw->SetAMessage(QStringLiteral("Please wait\n\ncreating data & fields"));
    FCounterset = job().CounterSet;
    profiler.Start(QStringLiteral("CREATE BUILD FORM"));
    CreateBuildForm(pw);
    if (!frmBuild) {
        profiler.Stop();
        return;
    }
    profiler.Start(QStringLiteral("frmBUILD.EXECUTE"));
    frmBuild->Execute(newJob);
    profiler.Stop();
    tmrRefresh->stop();
    SetInitialBounds();
    // The cast relies on BuildControls having given pnlBuildSettings a QVBoxLayout.
    static_cast<QVBoxLayout*>(pnlBuildSettings->layout())->addWidget(frmBuild);
    ShowingSetup();
    // The panel opened without sliding; from now on it slides.
    fAnimatePanel = true;
}

// Legacy editors with an owner take the owner's bounds, a new job takes a centred default or the
// owner's bounds if these are at least as wide, and an existing job takes the stored ones.
// Whichever it is, the result is then fitted to the usable screen.
void TfrmDataEntry::SetInitialBounds()
{
    QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    const QRect screenRect = (screen() ? screen() : QGuiApplication::primaryScreen())->geometry();
    const TBuildFormParams p = frmBuild->Params();
    QRect r = geometry();
    if ((HasBuildFormParam(p, bfLegacyWorkshop) || HasBuildFormParam(p, bfLegacySize)) && owner) {
        r = owner->geometry();
    } else if (fNewJob) {
        // A tenth of the height is left free above and below, and the width is one and a half
        // times the height. On 1920 x 1080 this gives top 108, height 864, width 1296 and left
        // 312.
        const int top = screenRect.height() / 10, bottom = screenRect.height() - screenRect.height() / 10;
        const int width = int((bottom - top) * 1.5);
        QRect def((screenRect.width() - width) / 2, top, width, bottom - top);
        const QRect ownerRect = owner ? owner->geometry() : QRect(1, 1, 1, 1);
        r = ownerRect.width() >= def.width() ? ownerRect : def;
    } else {
        // A missing or unreadable number falls back to the window's present value, so one bad
        // entry does not spoil the other three.
        auto read = [](const QString& name, int def) {
            bool ok = false;
            const int v = ReadRegString(0, kDesignerKey, QStringLiteral("TfrmDataEntry.") + name, QString::number(def))
                              .toInt(&ok);
            return ok ? v : def;
        };
        const QRect stored(read(QStringLiteral("left"), r.left()), read(QStringLiteral("right"), r.top()),
                           read(QStringLiteral("width"), r.width()), read(QStringLiteral("height"), r.height()));
        if (stored.width() > 0 && stored.height() > 0)
            r = stored;
    }
    // Stored or default bounds from a larger screen would leave the window's
    // edges and its buttons out of reach once it is restored from maximised.
    const QRect avail = (screen() ? screen() : QGuiApplication::primaryScreen())->availableGeometry();
    if (avail.isValid()) {
        // The size is cut down before the position is clamped: with a window larger than the
        // screen the upper bound of std::clamp would lie below the lower one, which is undefined.
        // The + 1 is there because QRect's right and bottom are the last pixel inside.
        r.setSize(r.size().boundedTo(avail.size()));
        if (!avail.contains(r))
            r.moveTo(std::clamp(r.left(), avail.left(), avail.right() + 1 - r.width()),
                     std::clamp(r.top(), avail.top(), avail.bottom() + 1 - r.height()));
    }
    setGeometry(r);
    // The normal bounds are set first, so restoring the maximised window returns to them.
    if (DataEntryOpensMaximised(screenRect.width(), owner && owner->isMaximized()))
        setWindowState(windowState() | Qt::WindowMaximized);
}

// Stores the normal bounds when the window is maximised or minimised, as the present ones would
// make it open full size once restored.
void TfrmDataEntry::StoreGeometry()
{
    QRect r = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    // A window opened maximised and never restored has no normal bounds.
    if (!r.isValid())
        r = geometry();
    const QString k = QStringLiteral("TfrmDataEntry.");
    WriteRegString(0, kDesignerKey, k + QStringLiteral("left"), QString::number(r.left()));
    // "right" has always held the top; stored files rely on it.
    WriteRegString(0, kDesignerKey, k + QStringLiteral("right"), QString::number(r.top()));
    WriteRegString(0, kDesignerKey, k + QStringLiteral("width"), QString::number(r.width()));
    WriteRegString(0, kDesignerKey, k + QStringLiteral("height"), QString::number(r.height()));
}

void TfrmDataEntry::ShowingSetup()
{
    btnFinish->setEnabled(true);
    btnFinish->setVisible(true);
    SetLayout();
    lblHeader->setText(QStringLiteral("%1 - %2").arg(Title(), frmBuild->Description()));
    // The caption is saved before the title changes to product and version; changeEvent shows the
    // saved one while the window is minimised.
    fMainCaption = windowTitle();
    setWindowTitle(QStringLiteral("%1 version %2")
                       .arg(ProductInfo().ProductTitle,
                            ProgramVersionInfo().strings.value(QStringLiteral("FileVersion"))));
    frmBuild->show();
    DrawBuildPanel(true);
    SizeDataEntryPanel();
    RefreshMinimumWidth();
    if (AfterUpdateTemplate)
        AfterUpdateTemplate(this);
}

// The altered flag is read before the session because opening one can change the job. A rejected
// result puts it back, so looking in without entering data does not leave the job marked as
// changed. EditBuild does the same for an existing job.
bool TfrmDataEntry::Execute()
{
    const bool altered = job().GetAltered();
    OpenSession(true, 0);
    const bool ok = positiveResult(exec());
    if (!ok)
        job().SetAltered(altered);
    return ok;
}

bool TfrmDataEntry::EditBuild(int pageIndex)
{
    const bool altered = job().GetAltered();
    OpenSession(false, pageIndex);
    const bool ok = positiveResult(exec());
    if (!ok)
        job().SetAltered(altered);
    return ok;
}

// Decides whether the window may close and with what result. A new job without counters is
// Rejected, otherwise the result is Accepted; the question comes just when a rejected job also has
// a modified configuration that would be lost. The bounds are stored on acceptance alone.
bool TfrmDataEntry::CloseQuery(int& modalResult)
{
    tmrRefresh->stop();
    if (frmBuild && !frmBuild->CheckCanClose()) {
        modalResult = QDialog::Rejected;
        return false;
    }
    modalResult = fNewJob && job().CounterSetCount(false) == 0 ? QDialog::Rejected : QDialog::Accepted;
    if (modalResult == QDialog::Rejected && frmBuild && frmBuild->ConfigModified()
        && !ConfirmYesNo(QStringLiteral("There is no data in this job.\r\n\r\nClosing will lose your current design and "
                                        "settings. Are you sure?\r\n\r\n(Add some data to save your work)"),
                         kTitle, ProductInfo().ApplicationTitle))
        return false;
    if (modalResult == QDialog::Accepted)
        StoreGeometry();
    return true;
}

// Ignores the code passed in. Escape and the close box reach this through QDialog's reject, so
// they go through CloseQuery like the button, and its result is the one the caller of exec gets.
void TfrmDataEntry::done(int)
{
    int result = QDialog::Rejected;
    if (!CloseQuery(result))
        return;
    fCloseConfirmed = true;
    QDialog::done(result);
}

bool TfrmDataEntry::event(QEvent* e)
{
    if (e->type() == CloseRequestEventType()) {
        // Calls the base class directly, so a posted close request ends the dialog with its own
        // result and without the questions of CloseQuery.
        QDialog::done(static_cast<TDataEntryCloseRequest*>(e)->Result);
        return true;
    }
    return QDialog::event(e);
}

void TfrmDataEntry::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F10 && frmBuild) {
        frmBuild->ActivateMenu();
        return;
    }
    QDialog::keyPressEvent(e);
}

// F10 up goes on to the editor (its own menu key handling); the guard stops
// the copy the editor ignores from coming back up through its parents.
void TfrmDataEntry::keyReleaseEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F10 && HasCountersAndEditor() && !fForwardingKey) {
        fForwardingKey = true;
        QKeyEvent copy(QEvent::KeyRelease, e->key(), e->modifiers(), e->text(), e->isAutoRepeat());
        QCoreApplication::sendEvent(frmBuild, &copy);
        fForwardingKey = false;
        return;
    }
    QDialog::keyReleaseEvent(e);
}

// The editor hears of the window's moves (floating tool windows follow it) as
// a posted move event with both positions at 0.
void TfrmDataEntry::moveEvent(QMoveEvent* e)
{
    QDialog::moveEvent(e);
    // Posted and not sent, so the editor gets it after the window has finished its own move; Qt
    // owns and deletes a posted event, which is why it is made with new.
    if (frmBuild)
        QCoreApplication::postEvent(frmBuild, new QMoveEvent(QPoint(0, 0), QPoint(0, 0)));
}

void TfrmDataEntry::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    // A legacy editor lays itself out on the size message it is sent, as it
    // hears of the window's moves.
    if (fLegacyWorkshop && frmBuild) {
        fOpenedWidth = LegacyWidth();
        QCoreApplication::postEvent(frmBuild, new QResizeEvent(frmBuild->size(), frmBuild->size()));
    }
    // The opened width is applied again because the splitter would otherwise share out the new
    // space in proportion.
    if (!pnlDataEntry->isHidden())
        ApplyOpenedWidth();
}

// Minimised while modal: the window takes the main window's caption and a
// task-bar entry of its own, and the main window goes out of sight.
void TfrmDataEntry::changeEvent(QEvent* e)
{
    QDialog::changeEvent(e);
    // Changes such as maximising also arrive here; they do nothing unless a caption or owner was
    // saved by an earlier minimising.
    if (e->type() != QEvent::WindowStateChange || !isModal())
        return;
    QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (isMinimized()) {
        fSaveCaption = windowTitle();
        setWindowTitle(fMainCaption);
        fParentWnd = owner;
        if (owner) {
            // The link to the owner is cut before the owner is hidden, since a transient window
            // can vanish together with its parent. On the way back the owner is shown first and
            // linked again after.
            if (windowHandle())
                windowHandle()->setTransientParent(nullptr);
            owner->hide();
        }
    } else if (!fSaveCaption.isEmpty() || fParentWnd) {
        setWindowTitle(fSaveCaption);
        fSaveCaption.clear();
        if (fParentWnd) {
            fParentWnd->show();
            if (windowHandle() && fParentWnd->windowHandle())
                windowHandle()->setTransientParent(fParentWnd->windowHandle());
            fParentWnd = nullptr;
        }
    }
}

// --- state ----------------------------------------------------------------

void TfrmDataEntry::BeginUpdate()
{
    ++fUpdateCount;
    if (frmBuild)
        frmBuild->BeginUpdate();
}

void TfrmDataEntry::EndUpdate()
{
    fUpdateCount = std::max(0, fUpdateCount - 1);
    if (frmBuild)
        frmBuild->EndUpdate();
}

// Finds the counter by name without regard to case. A count that cannot be given, or one beyond
// the range of int, is reported as INT32_MAX, so callers can read that value as "very many"; an
// unknown name gives 0.
int TfrmDataEntry::GetDataCount(const QString& name) const
{
    if (!FCounterset)
        return 0;
    for (int i = 0; i < FCounterset->NumOfCounters(); ++i) {
        TCounter* c = FCounterset->getCounter(i);
        if (c && c->UserName().compare(name, Qt::CaseInsensitive) == 0) {
            int64_t n = 0;
            return c->CounterCount64(n) ? int(std::min<int64_t>(n, INT32_MAX)) : INT32_MAX;
        }
    }
    return 0;
}

void TfrmDataEntry::DeleteCounter(const QString& name, bool visual)
{
    if (!FCounterset)
        return;
    FCounterset->destroyCounter(name);
    // 5 is 1 + 4: repaint the window and fill the output again.
    if (visual)
        RequestUpdate(5);
}

void TfrmDataEntry::SetLayout()
{
    if (UpdatingControls() || !isVisible())
        return;
    BeginUpdate();
    UpdateRepeatAvailability();
    DrawBuildPanel(false);
    EndUpdate();
}

// Flags add up until the timer runs, and each request restarts the wait, so a burst of changes
// ends in one refresh. Bit 1 repaints, 2 calls OnRefresh, 4 fills the output and 64 updates the
// current layer's counter.
void TfrmDataEntry::RequestUpdate(int flags)
{
    fPendingFlags |= flags;
    tmrRefresh->start();
}

void TfrmDataEntry::ClearTimer()
{
    tmrRefresh->stop();
    fPendingFlags = 0;
}

void TfrmDataEntry::tmrRefreshTimer()
{
    // The timer is left running, so the refresh is put off and its flags are kept.
    if (UpdatingControls() || !isVisible())
        return; // runs again
    tmrRefresh->stop();
    const bool patch = CurrentJob() && job().isPatchPanel();
    if ((fPendingFlags & 1) && !patch)
        update();
    if ((fPendingFlags & 2) && OnRefresh)
        OnRefresh(this);
    if (fPendingFlags & 4)
        FillOutput();
    if ((fPendingFlags & 64) && !patch && FBuildLayers && FBuildLayers->CurrentLayer())
        FBuildLayers->CurrentLayer()->UpdateCounter();
    fPendingFlags = 0;
    tmrRefresh->setInterval(100);
}

void TfrmDataEntry::tmrDataEntryBufferTimer()
{
    // Stopped at once, which makes the repeating timer fire once for each start.
    tmrDataEntryBuffer->stop();
    if (OnRefreshFields)
        OnRefreshFields(this, ImmediateUpdate());
    if (AfterDataModify)
        AfterDataModify(this);
    // An editor with a preview has no output column, so the streams are updated directly;
    // otherwise FillOutput fills the column first.
    if (frmBuild && HasBuildFormParam(frmBuild->Params(), bfHasPreview))
        FillOutput2();
    else
        FillOutput();
}

bool TfrmDataEntry::HasLayers() const { return FBuildLayers && FBuildLayers->Count() > 0; }

bool TfrmDataEntry::HasCountersAndEditor() const
{
    return FCounterset && FCounterset->NumOfCounters() > 0 && frmBuild;
}

QWidget* TfrmDataEntry::BuildPanel() const { return sbBuild; }

int TfrmDataEntry::BuildCount() const { return frmBuild ? frmBuild->BuildCount() : 0; }

bool TfrmDataEntry::ImmediateUpdate() const
{
    return frmBuild && HasBuildFormParam(frmBuild->Params(), bfImmediateUpdate);
}

int TfrmDataEntry::getpageIndex() const { return frmBuild ? frmBuild->PageIndex() : 0; }

// A field that names no known counter leaves the current layer as it is.
void TfrmDataEntry::SetLayerFromField(TQzBaseField* field)
{
    if (!field || !FBuildLayers || !FCounterset)
        return;
    if (TCounter* c = FCounterset->GetCounterByUserName(field->CounterName()))
        FBuildLayers->SetCurrentFromCounter(c);
}

// Rows count from 1 and colours from 0. Without an editor, a layer or its counter the first line's
// colour is used, so the headers are always given a colour.
QColor TfrmDataEntry::LayerColour(TBuild* layer) const
{
    if (frmBuild && layer && layer->Counter())
        return frmBuild->getBuildColour(layer->RowNumber() - 1);
    return BuildLineColour(0);
}

// --- layers ---------------------------------------------------------------

void TfrmDataEntry::LoadLayers2()
{
    if (!HasCountersAndEditor())
        return;
    BeginUpdate();
    if (!FBuildLayers) {
        FBuildLayers = std::make_unique<TBuildLayers>(true, sbBuildPanel);
        FBuildLayers->SetisLegacy(fLegacyWorkshop);
        ConnectLayers();
        FBuildLayers->SetImages(&DataEntryPanelImages());
        // The actions get a plain pointer; FBuildLayers stays the owner.
        fActions->SetLayers(FBuildLayers.get());
    }
    FBuildLayers->SetLegacyToolbar(HasBuildFormParam(frmBuild->Params(), bfLegacyDataEntry));
    FBuildLayers->loadFrom(FCounterset);
    EndUpdate();
}

// Connects the wheels to the window. Typing goes through the 50 ms buffer so that quick key
// strokes cause one update, while a finished change fills the output at once. In both cases the
// layer's index is queued first, since FillOutput2 updates the queued layers and no others.
void TfrmDataEntry::ConnectLayers()
{
    TBuildLayers& l = *FBuildLayers;
    l.OnPerformAction = [this](QObject* s, TButtonTagEx t, bool& h, const QString& text) {
        fActions->PerformWheelPanelAction(s, t, h, text);
    };
    // Starting a running timer begins its 50 ms again, so the update comes after the last stroke
    // of a burst.
    l.AfterModifyWheel = [this](TBuild* b) {
        if (!HasLayers() || !b)
            return;
        fLayerQueue.push_back(b->LayerIndex());
        tmrDataEntryBuffer->start(50);
    };
    l.AfterUpdateWheel = [this](TBuild* b) {
        if (!frmBuild || !FBuildLayers->CurrentLayer() || !b)
            return;
        fLayerQueue.push_back(b->LayerIndex());
        FillOutput();
    };
    l.AfterDeleteWheel = [this](TBuild*) {
        fLayerQueue.push_back(FBuildLayers->LayerIndex());
        SizeDataEntryPanel();
        if (AfterDataModify)
            AfterDataModify(this);
        FillOutput();
    };
    l.AfterAddWheel = [this](TWheelPanel*) {
        if (HasCountersAndEditor())
            SizeDataEntryPanel();
    };
    // Both ends of the operation get new output, as a move also empties its source. The fields
    // that use the target are then redrawn one by one.
    l.AfterCopyMoveWheel = [this](TBuild* from, TBuild* to) {
        if (!frmBuild)
            return;
        for (TBuild* b : {from, to})
            if (b && b->Counter())
                frmBuild->FillOutputLayer(b->Counter());
        if (to && to->Counter())
            for (TQzBaseField* f :
                 TCounterHelper::GetFieldsUsing(*to->Counter(), *job().Labelset->LabelDefinitionSet))
                frmBuild->UpdateFieldDisplay(f, true);
    };
    // The lambda calls the window's method of the same name, not the layers' callback.
    l.OnChangeLayer = [this](TBuildLayers*) { OnChangeLayer(); };
    l.OnNeedBuildColor = [this](TBuild* b) { return LayerColour(b); };
    l.BeforeClearWheelData = [this](TWheel*) {
        // A GS1 barcode loses its data: it goes back to a text field.
        if (!frmBuild)
            return;
        TListData* ld = frmBuild->GetLData(-1);
        TLabelDefinition* def =
            ld ? job().Labelset->LabelDefinitionSet->GetLabelDefinitionByUserName(ld->BuildName(-1)) : nullptr;
        if (def && IsGS1BarcodeField(frmBuild->CurrentBaseField()))
            ConvertGS1BarcodeToText(def, frmBuild->CurrentBaseField());
    };
}

// Carries a change of layer to the editor: header and current counter first, then the field, its
// font and the repeat button, and last the output and the panel's size, which depend on them. The
// update pair holds the editor's redrawing until the end.
void TfrmDataEntry::OnChangeLayer()
{
    if (!frmBuild || !FBuildLayers)
        return;
    BeginUpdate();
    TCounter* c = FBuildLayers->CurrentCounter();
    UpdateDataEntryHeader(c);
    frmBuild->SetCurrentCounter(c);
    frmBuild->updateCurrentFieldFrom(c);
    if (FBuildLayers && frmBuild->CurrentField())
        frmBuild->SetFieldFontInfo(frmBuild->CurrentField());
    UpdateRepeatAvailability();
    SetLayout();
    FillOutput();
    SizeDataEntryPanel();
    EndUpdate();
}

// Goes the other way from OnChangeLayer: the editor's current build, list and split choose the
// layer.
void TfrmDataEntry::ActivateCurrentLayer()
{
    if (FBuildLayers && frmBuild)
        FBuildLayers->SetActiveLayer(frmBuild->CurrentBuild() - 1, frmBuild->CurrentListIndex(),
                                     frmBuild->CurrentSplitIndex());
}

// Repeating needs a second layer that holds values and no GS1 data. If the previous layer does not
// qualify, the first one that does is made the previous one. The button is enabled only if one was
// found and the current layer has no GS1 data itself.
void TfrmDataEntry::UpdateRepeatAvailability()
{
    if (!FBuildLayers)
        return;
    TBuild* cur = FBuildLayers->CurrentLayer();
    if (!cur)
        return;
    auto usable = [&](TBuild* b) { return b && b != cur && b->CounterCount() > 0 && !b->GS1Active(); };
    bool can = false;
    if (FBuildLayers->Count() >= 2 && !cur->GS1Active()) {
        if (!usable(FBuildLayers->PreviousLayer()))
            for (int i = 0; i < FBuildLayers->Count(); ++i)
                if (usable(FBuildLayers->Layer(i))) {
                    FBuildLayers->SetPrevCounter(FBuildLayers->Layer(i)->Counter());
                    break;
                }
        can = usable(FBuildLayers->PreviousLayer());
    }
    cur->SetCanRepeat(can);
    FBuildLayers->UpdateControls();
    UpdateDataEntryHeader(FBuildLayers->CurrentCounter());
}

// Adds the build and the list to the row number just where there are at least two to tell apart.
// Row 2 of build 1 reads "Data field 2 (Build 1)" in a job with two builds and one list, and "Data
// field 2" with one of each. A null counter leaves the old text.
void TfrmDataEntry::UpdateDataEntryHeader(TCounter* counter)
{
    if (!counter)
        return;
    QStringList parts;
    if (BuildCount() >= 2)
        parts << QStringLiteral("%1 %2").arg(QStringLiteral("Build")).arg(TNamedControlHelper::BuildNumber(*counter));
    if (job().TemplateSet && job().GetUserTemplateListset() && job().GetUserTemplateListset()->GetCount() >= 2)
        parts << QStringLiteral("%1 %2")
                     .arg(TNamedControlHelper::ListKindText(*counter))
                     .arg(TNamedControlHelper::ListNumber(*counter));
    const QString suffix = parts.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(parts.join(QLatin1Char(' ')));
    pnlDataEntryHeader->setText(
        QStringLiteral("%1 %2%3").arg(QStringLiteral("Data field")).arg(TNamedControlHelper::RowNumber(*counter)).arg(suffix));
    TBuild* l = FBuildLayers ? FBuildLayers->BuildByCounterName(counter->UserName()) : nullptr;
    pnlDataEntryHeader->setStyleSheet(QStringLiteral("background: %1;").arg(LayerColour(l).name()));
}

QString TfrmDataEntry::DataEntryHeaderText() const { return pnlDataEntryHeader->text(); }
QString TfrmDataEntry::OutputHeaderText() const { return pnlOutHeader->text(); }

// --- data-entry panel -----------------------------------------------------

bool TfrmDataEntry::DataEntryPanelOpen() const { return pnlDataEntry->isVisible() || !pnlDataEntry->isHidden(); }

// The one place that opens or closes the panel. It may be called for the state already held: then
// no notice and no sliding happen, but the opened width is applied again, which SizeDataEntryPanel
// relies on.
void TfrmDataEntry::ShowDataEntryPanel(bool show)
{
    const bool open = !pnlDataEntry->isHidden();
    // The editor hears of a change before and after it, as a pair: an editor
    // that holds its drawing in between would otherwise never draw again.
    if (open != show && frmBuild)
        frmBuild->DataEntryPanelBeforeVisibleChanged(show);
    if (open != show && fAnimatePanel && isVisible())
        AnimateDataEntryPanel(show);
    // Sets the final state, with or without sliding. The slide stops short of the end, so the
    // exact width comes from ApplyOpenedWidth.
    pnlDataEntry->setVisible(show);
    if (show)
        ApplyOpenedWidth();
    btnToggleDataEntry->SetChecked(show);
    UpdateToggleImage();
    if (open != show && frmBuild)
        frmBuild->DataEntryPanelVisibleChanged(show);
}

// The panel slides by a third of its opened width every 10 ms. The steps
// run here, so that the panel is open or closed when the call returns.
void TfrmDataEntry::AnimateDataEntryPanel(bool opening)
{
    // With an opened width of 300 the step is 100: opening shows 100 and 200, closing from 300
    // shows 200 and 100. At least 1 keeps the loops moving when the width is under 3.
    const int step = std::max(1, fOpenedWidth / 3);
    // A set minimum of 1 lets the splitter give less than the content's own minimum.
    const int minimum = pnlDataEntry->minimumWidth();
    pnlDataEntry->setMinimumWidth(1);
    const int total = std::max(splitDataEntry->width(), width()) - splitDataEntry->handleWidth();
    const bool left = splitDataEntry->indexOf(pnlDataEntry) == 0;
    auto place = [&](int w) {
        splitDataEntry->setSizes(left ? QList<int>{w, total - w} : QList<int>{total - w, w});
        // repaint draws at once; an update would wait for the event loop, which does not run
        // during these steps.
        splitDataEntry->repaint();
        QThread::msleep(PanelAnimationDelayMs);
    };
    if (opening) {
        pnlDataEntry->setVisible(true);
        for (int w = step; w < fOpenedWidth; w += step)
            place(w);
    } else {
        for (int w = pnlDataEntry->width() - step; w > 0; w -= step)
            place(w);
    }
    pnlDataEntry->setMinimumWidth(minimum);
}

// Shown, the picture points to the side the panel folds to; hidden, to where it opens.
void TfrmDataEntry::UpdateToggleImage()
{
    const bool panelLeft = splitDataEntry->indexOf(pnlDataEntry) == 0;
    const bool shown = !pnlDataEntry->isHidden();
    // Comparing the two flags covers the four cases: shown on the left folds left, hidden on the
    // right opens to the left, and the other two point right.
    btnToggleDataEntry->setIcon(DoubleAngleIcon(shown == panelLeft));
    btnToggleDataEntry->setProperty("PointsLeft", shown == panelLeft);
}

// The splitter gives the open panel its opened width; the editor keeps at
// least the splitter's minimum.
void TfrmDataEntry::ApplyOpenedWidth()
{
    const int total = std::max(splitDataEntry->width(), width()) - splitDataEntry->handleWidth();
    // With 1000 pixels in all and an opened width of 900 the panel gets 850. The inner max keeps
    // the upper bound from going below 0 in a window narrower than 150.
    const int w = std::clamp(fOpenedWidth, 0, std::max(0, total - 150));
    const bool left = splitDataEntry->indexOf(pnlDataEntry) == 0;
    splitDataEntry->setSizes(left ? QList<int>{w, total - w} : QList<int>{total - w, w});
}

// What the window has left beside the editor's fixed design width and the divider. Other editors
// size the panel from the wheels instead.
int TfrmDataEntry::LegacyWidth() const
{
    return width() - (frmBuild ? frmBuild->DesignWidth() : 0) - splitDataEntry->handleWidth();
}

// Columns closed or narrowed before the window first shows (the output
// column beside an editor with a preview) still count in the minimum
// widths the layouts between them and the window hold, until each of those
// layouts has run again: shown with them, the window grew by the closed
// column past the screen.
void TfrmDataEntry::RefreshMinimumWidth()
{
    for (QWidget* w : {pnlBase, pnlOutputArrowParent, pnlOutputParent, pnlDataEntryInner, pnlDataEntry,
                       pnlBuildSettings, static_cast<QWidget*>(splitDataEntry)})
        w->updateGeometry();
}

// Works out the panel's minimum and opened width from the current layer, the output column and the
// kind of editor, then applies them if the panel is open. fAutoSizing stops the calls that the
// editor may make in reply from starting the sizing again.
void TfrmDataEntry::SizeDataEntryPanel()
{
    if (fAutoSizing || !frmBuild)
        return;
    fAutoSizing = true;
    const bool wasOpen = !pnlDataEntry->isHidden();
    const int oldWidth = fOpenedWidth;
    const bool preview = HasBuildFormParam(frmBuild->Params(), bfHasPreview);
    // The output column, its splitter and its arrow belong to editors without a preview.
    pnlOutputArrowParent->setFixedWidth(preview ? 0 : OutputArrowWidth());
    // Going to an editor with a preview, the column's width is remembered and set to 0; coming
    // back it is restored, but only if the arrow still points right, so a column the user folded
    // stays folded.
    if (preview && pnlOutputParent->width() > 0 && pnlOutputParent->maximumWidth() > 0) {
        fOutputWidthTag = pnlOutputParent->maximumWidth();
        pnlOutputParent->setFixedWidth(0);
    } else if (!preview && pnlOutputParent->maximumWidth() == 0 && faOutput->Direction() == dirRight) {
        pnlOutputParent->setFixedWidth(fOutputWidthTag);
    }
    splitterOutput->setVisible(!preview && pnlOutputParent->maximumWidth() > 0);
    const int outW = pnlOutputParent->maximumWidth();
    const int sideW = outW + (splitterOutput->isHidden() ? 0 : splitterOutput->width()) + pnlOutputArrowParent->maximumWidth();
    const int layerW = FBuildLayers ? FBuildLayers->GetCurrentLayerWidth() : TBuild::getDefaultWidth();
    // The editor's side may shrink freely, so the data entry side alone sets the limits of the
    // divider.
    splitDataEntry->widget(0)->setMinimumWidth(0);
    // The user cannot drag the panel narrower than its side columns and one line of wheels.
    if (!fLegacyWorkshop)
        pnlDataEntry->setMinimumWidth(
            std::min(sideW + (FBuildLayers ? FBuildLayers->GetDefaultWheelsWidth() : TBuild::getDefaultWidth()),
                     std::max(0, width() / 2)));
    int target;
    if (fLegacyWorkshop) {
        target = LegacyWidth();
    } else {
        target = std::min(sideW + layerW, width() / 2);
        if (!preview)
            target += outW;
    }
    if (target != fOpenedWidth)
        fOpenedWidth = target;
    if (wasOpen) {
        TBuild* cur = FBuildLayers ? FBuildLayers->CurrentLayer() : nullptr;
        // A single wheel is widened to fill the view, as there are no others to share the space
        // with. With several wheels wider than the view, the last one is scrolled into sight.
        if (cur && cur->WheelCount() == 1 && cur->getPanel(0)->width() < sbBuild->viewport()->width())
            cur->getPanel(0)->resize(sbBuild->viewport()->width(), cur->getPanel(0)->height());
        if (cur && cur->WheelCount() > 0 && sbBuild->viewport()->width() < cur->GetWheelsWidth())
            sbBuild->ensureWidgetVisible(cur->getPanel(cur->WheelCount() - 1));
        ShowDataEntryPanel(true);
    }
    pnlDataEntryInner->setMinimumWidth(0);
    if (wasOpen != !pnlDataEntry->isHidden() || oldWidth != fOpenedWidth)
        frmBuild->DataEntryPanelVisibleChanged(true);
    fAutoSizing = false;
}

// Reacts to a change of the editor's current field. It decides between the wheels and the hint
// text, moves to the field's layer, sets the panel's opened width and shows or hides it, then
// gives the wheel the focus and adds the key that was typed. The layer is chosen before the width,
// because the width is that of the current layer.
void TfrmDataEntry::HandleFocusWheel(bool show, bool focus, TQzBaseField* field, QChar key)
{
    if (!frmBuild)
        return;
    TQzTaskProfiler& profiler = GetTaskProfiler();
    frmBuild->SetCurrentBaseField(field);
    bool lines;
    // Patch panels and legacy editors always show the wheels; elsewhere a field does so if it has
    // a counter and no image.
    if (job().isPatchPanel() || fLegacyWorkshop) {
        lines = true;
    } else if (field) {
        lines = !TNamedControlHelper::HasImage(*field) && !field->CounterName().isEmpty();
        if (!lines)
            lblNoData->setText(QStringLiteral("Data entry window  will show here when a data field is selected\r\n\r\n")
                               + QStringLiteral("Current field is:\r\n%1").arg(TNamedControlHelper::Description(*field)));
    } else {
        lines = false;
        lblNoData->setText(QStringLiteral("Data entry window will show here when a data field is selected"));
    }
    profiler.Start(QStringLiteral("SetActiveLayer"));
    if (field)
        SetLayerFromField(field);
    profiler.Start(QStringLiteral("Set panel visible"));
    sbBuild->setVisible(lines);
    profiler.Start(QStringLiteral("Set panel align"));
    pnlNoDataEntry->setVisible(!lines);
    profiler.Start(QStringLiteral("Set panel opened width"));
    const int def = TBuild::getDefaultWidth();
    // Wheels get at least the default width and more if the layer is wider; the hint text gets the
    // default.
    if (fLegacyWorkshop)
        fOpenedWidth = LegacyWidth();
    else if (field || def >= fOpenedWidth)
        fOpenedWidth = !lines || !FBuildLayers ? def : std::max(def, FBuildLayers->GetCurrentLayerWidth());
    else
        fOpenedWidth = def;
    profiler.Start(QStringLiteral("HandleToggleDataEntry"));
    if (show != DataEntryPanelOpen())
        ShowDataEntryPanel(show);
    profiler.Start(QStringLiteral("UpdateDataEntryHeader"));
    UpdateDataEntryHeader(FBuildLayers ? FBuildLayers->CurrentCounter() : nullptr);
    TBuild* cur = FBuildLayers ? FBuildLayers->CurrentLayer() : nullptr;
    // Focus is moved just when the panel can really be seen, as a hidden widget cannot take it.
    if (DataEntryPanelOpen() && isVisible() && show && focus && cur) {
        cur->SetFocus();
        if (!fLegacyWorkshop)
            frmBuild->SetDataLineIndex(cur->GetLineIndex());
        cur->FocusMemo();
    }
    profiler.Start(QStringLiteral("frmBuild.UpdateFieldFontInfo"));
    if (show)
        frmBuild->UpdateFieldFontInfo();
    profiler.Stop();
    // A null key means that the field was chosen without typing. The first character typed on the
    // label would otherwise be lost while the focus moves to the wheel.
    if (show && !key.isNull() && cur)
        cur->AppendStringToWheel(QString(key));
}

// Copies the data of one counter to others and reports whether at least one copy was made. Targets
// that are missing, equal to the source, or hold GS1 data or an image are skipped, and the rest
// still go through. The changed layers are queued, so the FillOutput or FillOutput2 call near the
// end updates their streams.
bool TfrmDataEntry::MoveCopyData(int from, const std::vector<int>& to, TStreamOperation op)
{
    if (!FCounterset || !FBuildLayers || !frmBuild)
        return false;
    TCounter* src = FCounterset->getCounter(from);
    std::vector<TQzBaseField*> fields;
    TLabelDefinitionSet& defs = *job().Labelset->LabelDefinitionSet;
    bool copied = false;
    for (int i : to) {
        TCounter* dst = FCounterset->getCounter(i);
        // A picture line holds its image in the wheel, not in values: copying
        // would replace it with text.
        if (!src || !dst || dst == src || TCounterHelper::HasGS1Data(*dst) || TCounterHelper::HasImage(*dst))
            continue;
        if (!FBuildLayers->CopyTo(src, dst))
            continue;
        copied = true;
        for (TQzBaseField* f : TCounterHelper::GetFieldsUsing(*dst, defs))
            fields.push_back(f);
        // On a move the source's fields are added as well, so they are fitted and reported along
        // with the target's.
        if (op == soMove)
            for (TQzBaseField* f : TCounterHelper::GetFieldsUsing(*src, defs))
                fields.push_back(f);
        const int li = FBuildLayers->IndexOfCounter(dst);
        if (li >= 0) {
            fLayerQueue.push_back(li);
            // Just the layer on show has wheels to refresh at once; the others are handled through
            // the queue.
            if (li == FBuildLayers->LayerIndex())
                FBuildLayers->CurrentLayer()->RefreshData();
        }
    }
    // Fitting waits until the copies are done, so each field is fitted to its final text.
    for (TQzBaseField* f : fields)
        if (dynamic_cast<TQzTextField*>(f))
            TLabelDefinitionSetHelper::RefitField(defs, *f);
    const TBuildFormParams p = frmBuild->Params();
    if (HasBuildFormParam(p, bfHasPreview) && !HasBuildFormParam(p, bfLegacyWorkshop))
        FillOutput2();
    else
        FillOutput();
    frmBuild->AfterChangeFields(fields);
    return copied;
}

// Falls back to OS_Label when there is no list, no job or no label list of that name.
TOFFsetType TfrmDataEntry::OffsetTo() const
{
    TListData* ld = CurrentListDataList().GetItem(-1);
    TLabelList* l = ld && CurrentJob() ? job().GetLabelListByUserName(ld->BuildName(-1)) : nullptr;
    return l ? l->FOffsetTo : OS_Label;
}

// Writes the kind to the label lists of all lists of the job, so OffsetTo may read it from one of
// them.
void TfrmDataEntry::SetOffsetTo(TOFFsetType kind)
{
    if (!CurrentJob())
        return;
    TListDataList& lists = CurrentListDataList();
    for (int i = 0; i < lists.ListCount(); ++i)
        if (TLabelList* l = job().GetLabelListByUserName(lists.GetItem(i)->BuildName(-1)))
            l->SetOffsetTo(kind);
}

// Names are compared without regard to case. trigger runs the action as a click would, so a
// disabled action does nothing; an unknown name is shown to the user.
void TfrmDataEntry::RunActionRequest(const QString& name)
{
    for (QAction* a : findChildren<QAction*>())
        if (a->objectName().compare(name, Qt::CaseInsensitive) == 0) {
            a->trigger();
            return;
        }
    ShowInfo(name + QStringLiteral(" not found"));
}

// The arrow's direction is the record of the state: right means open, left means folded. The width
// is remembered before it becomes 0, and on opening it is at least 100 more than the arrow's, so
// the column does not come back as a sliver.
void TfrmDataEntry::ToggleOutputColumn()
{
    if (faOutput->Direction() == dirRight) {
        pnlOutHeader->clear();
        if (pnlOutputParent->maximumWidth() > 0)
            fOutputWidthTag = pnlOutputParent->maximumWidth();
        pnlOutputParent->setFixedWidth(0);
        splitterOutput->hide();
        faOutput->SetDirection(dirLeft);
    } else {
        pnlOutHeader->setText(fVirtualOutput.isEmpty() ? QStringLiteral("Output")
                                                       : QStringLiteral("Output (%1)").arg(fVirtualOutput.size()));
        pnlOutputParent->setFixedWidth(std::max(fOutputWidthTag, pnlOutputArrowParent->width() + 100));
        splitterOutput->show();
        faOutput->SetDirection(dirRight);
    }
    faOutput->setGeometry(0, 0, OutputArrowWidth(), 28);
}

void TfrmDataEntry::splitterOutputMoved(int width)
{
    // Narrower than the splitter's minimum the column folds away, as its arrow would fold it.
    if (width < OutputSplitterMinimum) {
        // Drag moves keep coming while the button is down, so the test folds the column once and
        // does not open it again on the next move.
        if (faOutput->Direction() == dirRight)
            ToggleOutputColumn();
        return;
    }
    pnlOutputParent->setFixedWidth(width);
    fOutputWidthTag = width;
    // Dragging back out during the same drag opens the column, so the arrow is turned to agree.
    if (faOutput->Direction() != dirRight) {
        faOutput->SetDirection(dirRight);
        faOutput->setGeometry(0, 0, OutputArrowWidth(), 28);
    }
}

void TfrmDataEntry::splitDataEntryMoved()
{
    if (FBuildLayers)
        FBuildLayers->SetWidth(sbBuild->viewport()->width());
}

int TfrmDataEntry::OutputArrowWidth() const { return ScaleForDpi(16); }
int TfrmDataEntry::OutputSplitterWidth() const { return ScaleForDpi(6); }

// --- output ---------------------------------------------------------------

void TfrmDataEntry::FillOutput()
{
    if (frmBuild && !HasBuildFormParam(frmBuild->Params(), bfHasPreview)) {
        TBuild* cur = FBuildLayers ? FBuildLayers->CurrentLayer() : nullptr;
        pnlOutHeader->setStyleSheet(QStringLiteral("background: %1;").arg(LayerColour(cur).name()));
        const QColor c = LayerColour(cur);
        faOutput->SetArrowColour(plat::RGB(c.red(), c.green(), c.blue()));
        fVirtualOutput.clear();
        if (cur && cur->Counter()) {
            int64_t n = 0;
            // A count that cannot be given, like a count of 0, leaves the list empty, so no
            // attempt is made to list an unbounded output.
            if (cur->Counter()->CounterCount64(n) && n > 0) {
                fVirtualOutput.reserve(int(std::min<int64_t>(n, INT32_MAX)));
                // The texts as the labels print them: the last wheel's cog
                // (the first panel) first.
                TCounterHelper::ForEachString(*cur->Counter(), [this](const QString& t) {
                    fVirtualOutput.push_back(t);
                    // Turns false when the list reaches INT32_MAX lines, the most that the model's
                    // int row count can express.
                    return fVirtualOutput.size() < INT32_MAX;
                });
            }
        }
        // The list was rewritten in place, so the view must be told before it next reads a row.
        fOutputModel->Reset();
        if (fLegacyWorkshop) {
            TQzBaseField* f = cur && cur->Counter()
                                  ? TLabelDefinitionSetHelper::GetFieldByCounterName(*job().Labelset->LabelDefinitionSet,
                                                                                     cur->Counter()->UserName())
                                  : nullptr;
            auto* tf = dynamic_cast<TQzTextField*>(f);
            // A line without a text field shows in the job's default font.
            SetOutputFont(tf ? &tf->GetFont() : &TJobSet::Font());
        }
        pnlOutHeader->setText(QStringLiteral("Output (%1)").arg(fVirtualOutput.size()));
    }
    if (UpdatingControls()) {
        if (OnNeedPreviewUpdate && ImmediateUpdate())
            OnNeedPreviewUpdate(this);
    } else {
        FillOutput2();
    }
}

// Sends the queued layers' data to the editor's streams. The queue is swapped out first, so layers
// queued by handlers during the work go into a fresh queue for the next call and do not disturb
// this loop.
void TfrmDataEntry::FillOutput2()
{
    std::vector<int> queue;
    queue.swap(fLayerQueue);
    std::vector<int> unique;
    // Drops repeats but keeps the order of first entry: 2, 0, 2 becomes 2, 0, so a layer typed
    // into many times is filled once.
    for (int i : queue)
        if (std::find(unique.begin(), unique.end(), i) == unique.end())
            unique.push_back(i);
    if (!frmBuild)
        return;
    std::vector<TSplitDataStream*> streams;
    TDataStreamCollection& ds = frmBuild->DataStreams();
    ds.BeginUpdate();
    try {
        if (FBuildLayers && FBuildLayers->CurrentLayer())
            frmBuild->SetDataLineIndex(FBuildLayers->CurrentLayer()->GetLineIndex());
        for (int i : unique) {
            // An index may be out of date if layers were removed after it was queued; a layer or
            // counter that is null is passed over.
            TBuild* l = FBuildLayers ? FBuildLayers->Layer(i) : nullptr;
            if (l && l->Counter())
                if (TSplitDataStream* s = frmBuild->FillOutputLayer(l->Counter()))
                    streams.push_back(s);
        }
    } catch (...) {
        ds.EndUpdate();
        throw;
    }
    ds.EndUpdate();
    frmBuild->DataStreamsAfterFillOutput(ds, streams);
    if (OnNeedPreviewUpdate && ImmediateUpdate())
        OnNeedPreviewUpdate(this);
}

// --- build and offset buttons ---------------------------------------------

TNextButtonsNeeded TfrmDataEntry::NextButtonsNeeded()
{
    TNextButtonsNeeded n;
    TListDataList& lists = CurrentListDataList();
    for (int i = 0; i < lists.ListCount(); ++i) {
        TListData* l = lists.GetItem(i);
        n.label |= l->Across() > 1;
        n.line |= l->Down() > 1;
    }
    n.page = n.label || n.line;
    return n;
}

// Builds the numbered buttons afresh on each call and places the "From next:" buttons, so it may
// be called after any change to the builds, the current build or the template.
void TfrmDataEntry::DrawBuildPanel(bool)
{
    if (!frmBuild)
        return;
    const int max = TBuildConstants::MaxBuildCount();
    const bool barVisible = max >= 2 && !HasBuildFormParam(frmBuild->Params(), bfHasBuildControls);
    pnlBuildControl->setVisible(barVisible);
    btnAddBuild->setVisible(BuildCount() < max);
    for (QPointer<QToolButton>& b : fBuildButtons)
        delete b.data();
    fBuildButtons.clear();
    const int count = barVisible ? BuildCount() : 0;
    for (int n = 1; n <= count; ++n) {
        auto* b = new QToolButton(pnlBuildControl);
        b->setObjectName(QStringLiteral("btnBuild%1").arg(n));
        b->setText(QString::number(n));
        b->setProperty("Tag", n);
        QFont f(QStringLiteral("Arial"));
        f.setPixelSize(16);
        b->setFont(f);
        // Buttons are 32 wide and 34 apart: at 96 dpi build 1 stands at 2 and build 2 at 36. The
        // add button follows at 34 * count + 2, which is 104 after three builds.
        b->setGeometry(scaled(34 * n - 32), btnAddBuild->y(), scaled(32), scaled(32));
        const bool current = n == frmBuild->CurrentBuild();
        b->setStyleSheet(current ? QStringLiteral("background: yellow; border: 2px inset gray;")
                                 : QStringLiteral("border: 2px outset gray;"));
        b->setToolTip(current ? QStringLiteral("This is the current build")
                              : QStringLiteral("Click here to show build %1").arg(n));
        connect(b, &QToolButton::clicked, this, [this, n] { btnBuildSelectClick(n); });
        b->show();
        fBuildButtons.emplace_back(b);
    }
    btnAddBuild->move(scaled(34 * count + 2), btnAddBuild->y());
    pnlStartAt->move(btnAddBuild->x() + (btnAddBuild->isVisible() ? btnAddBuild->width() + 2 : 0), 0);

    // "From next:" buttons.
    const TNextButtonsNeeded need = NextButtonsNeeded();
    const bool wanted[3] = {need.label, need.line, need.page};
    const QString captions[3] = {QStringLiteral("Label"), QStringLiteral("Line"), QStringLiteral("Page")};
    const int glyphs[3] = {31, 19, 105}; // of the shared button images, right of the caption
    int placed = 0;
    for (int k = 0; k < 3; ++k) {
        // These buttons are kept between calls and not rebuilt; one no longer wanted is deleted
        // and its slot cleared, so it can be made again later.
        QPointer<QToolButton>& b = fNextButtons[k];
        if (!wanted[k]) {
            delete b.data();
            b = nullptr;
            continue;
        }
        if (!b) {
            b = new QToolButton(pnlStartAt);
            b->setObjectName(QStringLiteral("btnNext") + captions[k]);
            b->setCheckable(true);
            b->setAutoRaise(true);
            QToolButton* raw = b;
            connect(raw, &QToolButton::clicked, this, [this, raw] { btnNextClick(raw); });
        }
        b->setText(captions[k]);
        b->setIcon(dmButtonImages().ButtonIcon(glyphs[k], glyphs[k] + 135));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setLayoutDirection(Qt::RightToLeft);
        // The index is cast to TOFFsetType in btnNextClick, so the order of the captions has to
        // follow the order of that enumeration.
        b->setProperty("Tag", k);
        // placed counts just the buttons shown, so they close up without gaps: with a 72 wide
        // label at 96 dpi they stand at 74, 140 and 206.
        b->setGeometry(lblStartingAt->width() + 66 * placed + 2, scaled(4), scaled(64), scaled(32));
        b->show();
        ++placed;
    }
    // The first build has nothing before it to continue from, so the choice appears from build 2
    // on.
    const bool visible = frmBuild->CurrentBuild() >= 2 && placed > 0 && !job().isPatchPanel();
    pnlStartAt->setVisible(visible);
    if (visible)
        SyncNextButtons();
}

// A null button means "show the stored choice" and not "choose".
void TfrmDataEntry::SyncNextButtons() { btnNextClick(nullptr); }

// Writes the kind to the lists and makes the buttons act as a group: one is checked and bold, the
// others are not. Called without a button it reads the stored kind and writes it back, which
// brings lists that differ into line. Bit 2 then asks the owner to refresh.
void TfrmDataEntry::btnNextClick(QAbstractButton* clicked)
{
    const TOFFsetType kind = clicked ? TOFFsetType(clicked->property("Tag").toInt()) : OffsetTo();
    SetOffsetTo(kind);
    for (QPointer<QToolButton>& b : fNextButtons)
        if (b) {
            const bool on = b->property("Tag").toInt() == int(kind);
            b->setChecked(on);
            QFont f = b->font();
            f.setBold(on);
            b->setFont(f);
        }
    RequestUpdate(2);
}

void TfrmDataEntry::btnBuildSelectClick(int buildNumber)
{
    if (!frmBuild)
        return;
    // A click on the current build changes no data; the buttons are still redrawn, so their look
    // is right either way.
    if (buildNumber != frmBuild->CurrentBuild()) {
        tmrRefresh->stop();
        BeginUpdate();
        frmBuild->SetCurrentBuild(buildNumber);
        // The editor's build must be set first, because the layer is chosen from the editor's
        // current build, list and split.
        ActivateCurrentLayer();
        SizeDataEntryPanel();
        FillOutput();
        EndUpdate();
    }
    DrawBuildPanel(false);
}

// A new build is added only if the existing ones all hold data. Otherwise the user is taken to the
// first empty one and told to fill it, so a job does not gather empty builds.
void TfrmDataEntry::btnAddBuildClick()
{
    if (!frmBuild)
        return;
    const int max = TBuildConstants::MaxBuildCount();
    if (BuildCount() >= max) {
        ShowInfo(QStringLiteral("No more than %1 builds per job").arg(max));
        return;
    }
    // The first build none of whose counters holds a line.
    int empty = 0;
    for (int b = 1; b <= BuildCount() && !empty; ++b) {
        bool hasData = false;
        for (int i = 0; FCounterset && i < FCounterset->NumOfCounters() && !hasData; ++i) {
            TCounter* c = FCounterset->getCounter(i);
            if (TNamedControlHelper::BuildNumber(*c) != b)
                continue;
            int64_t n = 0;
            // A count that cannot be given is taken as data, so an unbounded counter does not make
            // its build look empty.
            hasData = !c->CounterCount64(n) || n > 0;
        }
        if (!hasData)
            empty = b;
    }
    if (!empty) {
        tmrRefresh->stop();
        frmBuild->DisableControls();
        frmBuild->AddBuild();
        // The editor may have given the job another counter set while adding the build, so it is
        // fetched again before the layers load from it. The new layer can be activated just after
        // that loading.
        FCounterset = job().CounterSet;
        LoadLayers2();
        ActivateCurrentLayer();
        DrawBuildPanel(false);
        frmBuild->UpdateUI();
        if (FBuildLayers)
            FBuildLayers->Render();
        SizeDataEntryPanel();
        frmBuild->EnableControls();
        BeginUpdate();
        FillOutput();
        EndUpdate();
    } else if (empty == frmBuild->CurrentBuild()) {
        ShowInfo(QStringLiteral("Please fill the current build before adding another"), QStringLiteral("Empty Build Found"));
    } else {
        btnBuildSelectClick(empty);
        ShowInfo(QStringLiteral("Please fill this build before adding another"), QStringLiteral("Empty Build Found"));
        update();
    }
}

// The type must be the registered one, since TfrmDataEntry::event recognises the request by it and
// then casts to this class to read the result.
TDataEntryCloseRequest::TDataEntryCloseRequest(int result)
    : QEvent(QEvent::Type(TfrmDataEntry::CloseRequestEventType())), Result(result)
{
}
