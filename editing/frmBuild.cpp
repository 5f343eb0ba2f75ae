/*
 * Implements a Qt form that lets the user choose a list, a split into columns and rows, and a
 * field of the current label job. The constructor creates the fixed controls and PlaceSections
 * stacks them from top to bottom, while the list panels, split buttons and field panels are
 * deleted and rebuilt whenever the job data calls for it. A click stores the new selection in the
 * form and in the active data streams, then reports it through callbacks or the base class.
 * BeginUpdate and EndUpdate bracket changes made by the code itself, and several handlers return
 * early while IsUpdating() holds. Panels record a snapshot when they are built, and later resizes
 * scale them from that snapshot instead of rebuilding them.
 */
#include "editing/frmBuild.h"

#include "document/CNTSet.h"
#include "document/DataStreams.h"
#include "document/JobSet.h"
#include "document/ListData.h"
#include "document/ListObj.h"
#include "document/TextField.h"
#include "document/TmpSet.h"
#include "editing/BuildSettingsControls.h"
#include "editing/EditingShell.h"
#include "foundation/ui/Arrow.h"
#include "foundation/ui/Confirm.h"
#include "foundation/Features.h"
#include "foundation/PrnRec.h"
#include "foundation/Utils.h"
#include "platform/rtl/Format.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// A panel that reports clicks (list and field panels).
template <class Panel> class TClickPanel : public Panel {
public:
    // The callback may be empty, because mousePressEvent tests it before the call.
    TClickPanel(QWidget* owner, std::function<void(Panel*)> onClick) : Panel(owner), fOnClick(std::move(onClick)) {}

protected:
    // Reacts to the press, not the release, and does not pass the event on to Panel's own handler.
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton && fOnClick)
            fOnClick(this);
    }

private:
    std::function<void(Panel*)> fOnClick;
};

int scaledBuild(int v) { return ScaleForDpi(v); }

// Only the three colour channels are carried over; the alpha of the QColor is dropped.
plat::Color toColor(QColor c) { return plat::RGB(c.red(), c.green(), c.blue()); }

} // namespace

TfrmBuild::TfrmBuild(QWidget* aOwner, TFieldChangedEvent aOnFieldChanged,
                     TSplitConfigChangedEvent aOnSplitConfigChanged)
    : TfrmBaseBuildSettings(aOwner, std::move(aOnFieldChanged), std::move(aOnSplitConfigChanged))
{
    setWindowTitle(QStringLiteral("Build"));
    // A child widget paints the Window colour of its palette only when auto fill is on, so the
    // colour set below depends on this.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xE0, 0xFF, 0xFF));
    setPalette(pal);

    pnlClientLarge = new QWidget(this);

    pnlBuildTools = new QWidget(pnlClientLarge);
    auto* tools = new QHBoxLayout(pnlBuildTools);
    tools->setContentsMargins(4, 2, 4, 2);
    tools->setSpacing(2);
    // The form owns each action as its QObject parent. addAction also attaches it to the widget,
    // which is what lets a shortcut on the action work there.
    const auto makeAction = [this](const QString& name, const QString& caption, const QString& hint) {
        auto* a = new QAction(caption, this);
        a->setObjectName(name);
        SetActionHint(a, nullptr, hint);
        addAction(a);
        return a;
    };
    actFileSaveAs = makeAction(QStringLiteral("actFileSaveAs"), QStringLiteral("Save &As"),
                               QStringLiteral("Save the job under a new name"));
    actPrintJob = makeAction(QStringLiteral("actPrintJob"), QStringLiteral("&Print"), QStringLiteral("Print the job"));
    actSetFont = makeAction(QStringLiteral("actSetFont"), QStringLiteral("&Font"),
                            QStringLiteral("Choose the font of the selected field"));
    actResetFont = makeAction(QStringLiteral("actResetFont"), QStringLiteral("&Reset font"),
                              QStringLiteral("Use the job font for the selected field"));
    actAutosize = makeAction(QStringLiteral("actAutosize"), QStringLiteral("Fi&t"),
                             QStringLiteral("Fit the text to the field"));
    // A checkable action flips its state before it emits triggered, so toggleAutosize can read the
    // new state with isChecked().
    actAutosize->setCheckable(true);
    actAutosize->setChecked(true);
    actHelp = makeAction(QStringLiteral("actHelp"), QStringLiteral("&Help"), QStringLiteral("Help videos"));
    // The default action keeps the button's text, enabled state and check mark in step, so code
    // elsewhere changes the actions and not the buttons. The lambda captures by reference and is
    // only used inside this constructor.
    const auto makeButton = [&](QAction* a) {
        auto* b = new QToolButton(pnlBuildTools);
        b->setDefaultAction(a);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setFocusPolicy(Qt::StrongFocus);
        tools->addWidget(b);
        return b;
    };
    btnSaveAs = makeButton(actFileSaveAs);
    btnPrint = makeButton(actPrintJob);
    btnSetFont = makeButton(actSetFont);
    btnResetFont = makeButton(actResetFont);
    btnAutosize = makeButton(actAutosize);
    btnHelp = makeButton(actHelp);
    tools->addStretch();
    // Each lambda drops the checked argument that triggered carries. Passing this as context ends
    // the connection when the form is destroyed.
    connect(actFileSaveAs, &QAction::triggered, this, [this] { SaveJobAs(); });
    connect(actPrintJob, &QAction::triggered, this, [this] { PrintJob(); });
    connect(actSetFont, &QAction::triggered, this, [this] { ChangeFieldFont(); });
    connect(actResetFont, &QAction::triggered, this, [this] { resetFont(); });
    connect(actAutosize, &QAction::triggered, this, [this] { toggleAutosize(); });
    connect(actHelp, &QAction::triggered, this, [this] { showHelp(); });

    fFieldInfoLabel = new QLabel(pnlClientLarge);

    pnlJobHeader = new QWidget(pnlClientLarge);
    auto* hdr = new QVBoxLayout(pnlJobHeader);
    hdr->setContentsMargins(8, 2, 8, 2);
    lblJobHeader = new QLabel(QStringLiteral("Job header"), pnlJobHeader);
    edJobHeader = new QLineEdit(pnlJobHeader);
    edJobHeader->setObjectName(QStringLiteral("edJobHeader"));
    lblJobHeader->setBuddy(edJobHeader);
    hdr->addWidget(lblJobHeader);
    hdr->addWidget(edJobHeader);
    // textEdited fires for typing but not for setText, so the setText in SetJobHeaderText cannot
    // come back here.
    connect(edJobHeader, &QLineEdit::textEdited, this, [this](const QString& t) { SetJobHeaderText(t); });

    pnlListSelect = new QWidget(pnlClientLarge);
    lblListSelect = new QLabel(pnlListSelect);
    pnlListSelector = new QWidget(pnlListSelect);
    // The filter lets eventFilter see resizes of this child and rescale the list panels.
    pnlListSelector->installEventFilter(this);
    // Created before any list panel, so the panels, as later siblings, are stacked above it.
    shpHatch = new TLabelBackgroundShape(pnlListSelector);

    bvListSpace = new QFrame(pnlClientLarge);
    faListSel = new TArrow(bvListSpace);
    faListSel->SetDirection(dirDown);
    faListSel->SetArrowColour(plat::clWhite);

    pnlSplitParent = new QWidget(pnlClientLarge);
    pnlSplitParent->setAutoFillBackground(false);
    pnlSplits = new QWidget(pnlSplitParent);
    lblSplits = new QLabel(QStringLiteral("Split"), pnlSplits);
    // The caption's height is also the height of the collapsed chooser, as pnlSplits shrinks to
    // exactly this label.
    lblSplits->setGeometry(0, 0, 200, scaledBuild(18));
    lblSplits->setIndent(scaledBuild(8));
    // A QLabel has no clicked signal; the filter turns a left-button release on it into the same
    // toggle as the arrow button.
    lblSplits->installEventFilter(this);
    arrSplits = new QToolButton(pnlSplits);
    arrSplits->setObjectName(QStringLiteral("arrSplits"));
    arrSplits->setArrowType(Qt::UpArrow);
    arrSplits->setAutoRaise(true);
    arrSplits->setToolTip(QStringLiteral("Show or hide the splits"));
    arrSplits->setFixedSize(scaledBuild(18), scaledBuild(18));
    connect(arrSplits, &QToolButton::clicked, this, [this] { ToggleSplitPanel(); });
    // This size also serves as the size of every split button and as the row height in
    // RebuildSplitButtons, so changing it moves the whole chooser.
    pnlOther = new QWidget(pnlSplits);
    pnlOther->setFixedSize(scaledBuild(64), scaledBuild(48));
    auto* other = new QHBoxLayout(pnlOther);
    other->setContentsMargins(2, 2, 2, 2);
    edAcross = new QLineEdit(pnlOther);
    edDown = new QLineEdit(pnlOther);
    // Each box takes a single digit. The validator lets 0 through, and customSplitChanged then
    // ignores it. The lambda copies e, since the loop variable is gone by the time the signal
    // fires.
    for (QLineEdit* e : {edAcross, edDown}) {
        e->setMaxLength(1);
        e->setValidator(new QIntValidator(0, 9, e));
        e->setContextMenuPolicy(Qt::NoContextMenu);
        other->addWidget(e);
        connect(e, &QLineEdit::textEdited, this, [this, e] { customSplitChanged(e); });
    }
    edAcross->setObjectName(QStringLiteral("edAcross"));
    edDown->setObjectName(QStringLiteral("edDown"));
    edAcross->setToolTip(QStringLiteral("Columns"));
    edDown->setToolTip(QStringLiteral("Rows"));
    edAcross->setText(QStringLiteral("1"));
    edDown->setText(QStringLiteral("1"));
    pnlOther->hide();

    bvSplitSpacer = new QFrame(pnlClientLarge);
    faSplitSel = new TArrow(bvSplitSpacer);
    faSplitSel->SetDirection(dirDown);
    faSplitSel->SetArrowColour(plat::clWhite);
    faSplitSel->hide();

    pnlFieldOuter = new QWidget(pnlClientLarge);
    pnlFieldOuter->installEventFilter(this);
    pnlFieldSelector = new QWidget(pnlFieldOuter);
    pnlFieldSelector->installEventFilter(this);
    pnlFieldSelector->hide();

    // The arrow is a child of pnlClientLarge and not of the pad, so its position has to be worked
    // out by adding up the offsets of the nested panels.
    faDataEntry = new TArrow(pnlClientLarge);
    faDataEntry->SetDirection(dirRight);
    faDataEntry->resize(scaledBuild(24), scaledBuild(20));
    faDataEntry->hide();

    // InitLayout.
    fDesignWidth = DesignWidth();
    resize(fDesignWidth, 540);
    pnlClientLarge->setGeometry(rect());
    fUpdatingControls = false;
    fPanelCaptionHeight = lblSplits->height();
    // PlaceSections takes the header's present height as given, so it has to be fixed before the
    // call below.
    pnlJobHeader->setFixedHeight(hdr->contentsMargins().top() + hdr->contentsMargins().bottom()
                                 + lblJobHeader->sizeHint().height() + edJobHeader->sizeHint().height());
    // The caption is dropped only when an icon is there to take its place, so the button is never
    // left blank.
    if (btnAutosize->width() <= scaledBuild(45) && !btnAutosize->icon().isNull())
        btnAutosize->setText(QString());
    PlaceSections();
}

void TfrmBuild::PlaceSections()
{
    // Stacks the sections with y as the running top edge; hidden sections add nothing to it.
    // Setting these geometries can resize the selector and the field frame, which eventFilter
    // answers by rescaling their contents. A caller that does not want that wraps the call in
    // BeginUpdate and EndUpdate, as ToggleSplitPanel does.
    const int w = pnlClientLarge->width();
    int y = 0;
    pnlBuildTools->setGeometry(0, y, w, scaledBuild(30));
    y += pnlBuildTools->height();
    fFieldInfoLabel->setGeometry(scaledBuild(8), y, std::max(1, w - scaledBuild(16)),
                                 fFieldInfoLabel->sizeHint().height());
    y += fFieldInfoLabel->height();
    pnlJobHeader->setGeometry(0, y, w, pnlJobHeader->height());
    // The list selector sits a little below the header when there is one.
    y = pnlJobHeader->y() + (pnlJobHeader->isVisibleTo(this) ? pnlJobHeader->height() + scaledBuild(6) : 0);
    // Leaves 8 scaled pixels on either side: at a scale of 1, a width of 300 gives 284, placed at
    // x = 8.
    const int selectWidth = std::max(1, w - scaledBuild(16));
    pnlListSelect->setGeometry((w - selectWidth) / 2, y, selectWidth, scaledBuild(90));
    lblListSelect->setGeometry(0, 0, selectWidth, scaledBuild(16));
    pnlListSelector->setGeometry(0, scaledBuild(18), selectWidth, pnlListSelect->height() - scaledBuild(18));
    shpHatch->setGeometry(pnlListSelector->rect());
    // isVisibleTo tells whether the panel would show once the form does, so the layout is also
    // right before the form is first shown.
    const bool listSelect = pnlListSelect->isVisibleTo(this);
    if (listSelect)
        y += pnlListSelect->height();
    bvListSpace->setVisible(listSelect);
    bvListSpace->setGeometry(0, y, w, scaledBuild(26));
    if (listSelect)
        y += bvListSpace->height();
    // The parent takes the height of pnlSplits, so collapsing or expanding that panel shifts
    // everything below it.
    pnlSplitParent->setGeometry(0, y, w, pnlSplits->height());
    pnlSplits->move(std::max(0, (w - pnlSplits->width()) / 2), 0);
    y += pnlSplitParent->height();
    bvSplitSpacer->setGeometry(0, y, w, scaledBuild(26));
    y += bvSplitSpacer->height();
    // The field frame takes whatever height is left, but at least one pixel, so a very low form
    // never yields a negative size.
    pnlFieldOuter->setGeometry(0, y, w, std::max(1, pnlClientLarge->height() - y));
}

std::vector<TSplitSpeedButton*> TfrmBuild::SplitButtons() const
{
    // Returns a copy, not a view of children(). RebuildSplitButtons deletes the buttons while
    // looping, and each deletion takes the button out of the parent's child list.
    std::vector<TSplitSpeedButton*> out;
    for (QObject* o : pnlSplits->children())
        if (auto* b = dynamic_cast<TSplitSpeedButton*>(o))
            out.push_back(b);
    return out;
}

std::vector<TListPanel*> TfrmBuild::ListPanels() const
{
    // Picks out the list panels only, so the hatch shape that shares the parent survives when
    // DrawListSelector deletes the result.
    std::vector<TListPanel*> out;
    for (QObject* o : pnlListSelector->children())
        if (auto* p = dynamic_cast<TListPanel*>(o))
            out.push_back(p);
    return out;
}

std::vector<TFieldPanel*> TfrmBuild::FieldPanels() const
{
    // The order is that of creation unless a child is raised or lowered: label by label, then
    // column by column, then row by row.
    std::vector<TFieldPanel*> out;
    for (QObject* o : pnlFieldSelector->children())
        if (auto* p = dynamic_cast<TFieldPanel*>(o))
            out.push_back(p);
    return out;
}

// --- contract -------------------------------------------------------------------

TBuildFormParams TfrmBuild::GetParams()
{
    return BuildFormParam(bfLegacyWorkshop) | BuildFormParam(bfImmediateUpdate) | BuildFormParam(bfHasFontControls)
           | BuildFormParam(bfLegacyDataEntry) | BuildFormParam(bfUseBuildColours);
}

QString TfrmBuild::ClassDescription() { return QStringLiteral("Vuzer Ovodirod"); }

void TfrmBuild::CurrentBuildChanged()
{
    // The split chooser comes before the pad, because it settles through PlaceSections where the
    // field frame starts and how high it is, and RebuildFieldPad fits its panels to that.
    RebuildSplitButtons();
    DrawListSelector();
    RebuildFieldPad();
}

int TfrmBuild::GetSplitAcross()
{
    // An empty box fails the conversion and counts as one column, while a typed 0 is returned as
    // 0.
    bool ok = false;
    const int n = edAcross->text().toInt(&ok);
    return ok ? n : 1;
}

int TfrmBuild::GetSplitDown()
{
    // Follows the same rule as the columns: only text that is not a number falls back to 1.
    bool ok = false;
    const int n = edDown->text().toInt(&ok);
    return ok ? n : 1;
}

void TfrmBuild::SetSplitAcross(int n)
{
    // The base class takes the value first and the box then mirrors it. The bracket marks the
    // change as coming from code and not from the user.
    TfrmBaseBuildSettings::SetSplitAcross(n);
    BeginUpdate();
    edAcross->setText(QString::number(n));
    EndUpdate();
}

void TfrmBuild::SetSplitDown(int n)
{
    TfrmBaseBuildSettings::SetSplitDown(n);
    BeginUpdate();
    edDown->setText(QString::number(n));
    EndUpdate();
}

QString TfrmBuild::GetJobHeaderText() { return edJobHeader->text(); }

void TfrmBuild::SetJobHeaderText(const QString& text)
{
    TfrmBaseBuildSettings::SetJobHeaderText(text);
    // Writing the text moves the cursor to the end. The comparison avoids that while the user
    // types, as the box then already holds the same text.
    if (edJobHeader->text() != text)
        edJobHeader->setText(text);
}

void TfrmBuild::UpdateFontControls()
{
    TfrmBaseBuildSettings::UpdateFontControls();
    TQzTextField* f = CurrentField();
    actAutosize->setEnabled(true);
    // Without a current field the mark is cleared. setChecked does not emit triggered, so this
    // cannot start toggleAutosize.
    actAutosize->setChecked(f && f->GetFitMe());
    UpdateFieldInfo();
}

void TfrmBuild::SetCurrentSplitIndex(int index)
{
    TfrmBaseBuildSettings::SetCurrentSplitIndex(index);
    if (TBuildDataStream* b = DataStreams().ActiveBuildStream())
        if (TListDataStream* l = b->ActiveListStream()) {
            // The stream has to switch first, because ActiveSplit() is asked afterwards for the
            // split that needs the change handler. If any stream on the way is missing, only the
            // panel marks are refreshed.
            l->SetActiveSplit(index);
            if (TSplitDataStream* s = l->ActiveSplit())
                s->OnDataChange = streamChangeHandler();
        }
    markSelectedFieldPanels();
}

void TfrmBuild::DisableControls()
{
    TfrmBaseBuildSettings::DisableControls();
    // While this is set, UpdateUI leaves the field pad alone. fieldPanelClick relies on it, as a
    // rebuild would delete the panel whose click is still being handled. It is a plain flag and
    // not a counter, so the first EnableControls ends it even after nested calls.
    fUpdatingControls = true;
}

void TfrmBuild::EnableControls()
{
    TfrmBaseBuildSettings::EnableControls();
    fUpdatingControls = false;
}

void TfrmBuild::SetLayout(bool, bool updateFields)
{
    // A call made during an update is dropped and not queued.
    if (IsUpdating())
        return;
    BeginUpdate();
    try {
        // The header and the list selector come first, since whether they are visible decides
        // where the split chooser and the pad end up. OnLayoutChanged is called once the chooser
        // stands, but before the pad is rebuilt.
        updateHeaderPanel();
        updateListSelector();
        RebuildSplitButtons();
        if (OnLayoutChanged)
            OnLayoutChanged(this, 0);
        if (updateFields)
            RebuildFieldPad();
    } catch (...) {
        // Closes the bracket before passing the exception on; otherwise IsUpdating() would stay
        // true and the form would ignore clicks and resizes.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TfrmBuild::UpdateUI()
{
    TfrmBaseBuildSettings::UpdateUI();
    if (!fUpdatingControls)
        RebuildFieldPad();
}

void TfrmBuild::resizeEvent(QResizeEvent* e)
{
    TfrmBaseBuildSettings::resizeEvent(e);
    // Resizing the form only sets the outer geometry here; the panels inside follow through the
    // resize events caught by eventFilter.
    pnlClientLarge->setGeometry(rect());
    PlaceSections();
}

bool TfrmBuild::eventFilter(QObject* watched, QEvent* event)
{
    // Resizes during an update are ignored, because the rebuild routines set sizes and snapshots
    // themselves. The event is still handed to the base class below, so the watched widget is not
    // cut off from it.
    if (event->type() == QEvent::Resize && !IsUpdating()) {
        if (watched == pnlListSelector)
            rescaleListPanels();
        else if (watched == pnlFieldOuter)
            followFieldOuter();
        else if (watched == pnlFieldSelector)
            rescaleFieldPad();
    } else if (watched == lblSplits && event->type() == QEvent::MouseButtonRelease
               && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // Returning true consumes the release, so the label does not get it as well.
        ToggleSplitPanel();
        return true;
    }
    return TfrmBaseBuildSettings::eventFilter(watched, event);
}

// The list panels follow the selector's width from their snapshots.
void TfrmBuild::rescaleListPanels()
{
    shpHatch->setGeometry(pnlListSelector->rect());
    // The tag is the selector width at the time the panels were drawn. Until there is one there is
    // no scale to work from.
    if (fListSelectorTag <= 0)
        return;
    // The factor is relative to the width when drawn, not to the last resize: drawn at 400 and now
    // 600 wide, it is 1.5, and it is 1.0 again when the width returns to 400.
    const double h = double(pnlListSelector->width()) / fListSelectorTag;
    for (TListPanel* p : ListPanels()) {
        p->Scale(1.0, h);
        // The captions are not in a layout, so each has to be fitted to its panel again after
        // scaling.
        for (QLabel* caption : p->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            caption->setGeometry(p->rect());
            caption->show();
        }
    }
}

// The pad keeps its distance to the bottom of its frame, as if anchored.
void TfrmBuild::followFieldOuter()
{
    // RebuildFieldPad sets the reference height to 0 when it builds no panels, which switches this
    // off.
    if (!pnlFieldSelector->isVisibleTo(this) || fPadReferenceHeight <= 0)
        return;
    // Adds the change in frame height to the pad's original height. With a pad of 200 in a frame
    // of 300, a frame of 340 gives 240, while a frame of 50 gives -50, which is clamped to 1.
    const int height = std::clamp(fPadReferenceHeight + pnlFieldOuter->height() - fOuterReferenceHeight, 1,
                                  std::max(1, pnlFieldOuter->height()));
    // This resize reaches rescaleFieldPad through eventFilter, which then scales the panels.
    pnlFieldSelector->resize(pnlFieldSelector->width(), height);
}

// The field panels follow the pad's height from their snapshots (their
// widths stay), and the data-entry arrow stays beside the selected row.
void TfrmBuild::rescaleFieldPad()
{
    if (fPadReferenceHeight <= 0)
        return;
    // Measured against the height at build time, so repeated resizing does not pile up rounding
    // errors.
    const double v = double(pnlFieldSelector->height()) / fPadReferenceHeight;
    for (TFieldPanel* p : FieldPanels())
        p->Scale(v, 1.0);
    // dynamic_cast, not findChildren: the shape has no meta-object of its own.
    for (QObject* o : pnlFieldSelector->children())
        if (auto* shape = dynamic_cast<TLabelBackgroundShape*>(o))
            shape->ScaleBy(v, 1.0);
    // Several panels can be selected at once, one for each column and label; the first one found
    // sets the arrow's position.
    for (TFieldPanel* p : FieldPanels())
        if (p->Selected()) {
            // Adds the offsets of frame, pad and panel to get a position inside pnlClientLarge.
            // The present visibility is passed on, so a resize does not bring up a hidden arrow.
            placeDataEntryArrow(pnlFieldOuter->y() + pnlFieldSelector->y() + p->y()
                                    + (p->height() - faDataEntry->height()) / 2,
                                p->palette().color(QPalette::Window), faDataEntry->isVisible());
            break;
        }
}

// --- layout -----------------------------------------------------------------------

void TfrmBuild::updateHeaderPanel()
{
    // The header can be edited only while the first list has build number 1; with no list at all
    // the box is disabled.
    TListData* first = CurrentListDataList().ListCount() > 0 ? CurrentListDataList().GetItem(0) : nullptr;
    edJobHeader->setEnabled(first && first->BuildNumber() == 1);
    pnlJobHeader->setVisible(fHeaderIndex != -2 && fHeaderIndex >= 0);
}

void TfrmBuild::updateListSelector()
{
    const bool several = CurrentListDataList().ListCount() > 1;
    pnlListSelect->setVisible(several);
    // Has to run before DrawListSelector, which takes its scale from the selector's size.
    PlaceSections();
    if (several && pnlListSelect->height() != fPanelCaptionHeight) {
        faListSel->hide();
        faListSel->SetArrowText(QString::number(CurrentListIndex() + 1));
        DrawListSelector();
    }
    // The arrow shows only when there are several lists and the split chooser it points to is
    // visible.
    faListSel->Change(several && pnlSplits->isVisibleTo(this), plat::clWhite,
                      (bvListSpace->width() - faListSel->width()) / 2, scaledBuild(2));
}

void TfrmBuild::DrawListSelector()
{
    if (CurrentListDataList().ListCount() < 2)
        return;
    // The panels are deleted before the checks further down, so the selector is left empty when
    // there is no usable reference area.
    for (TListPanel* p : ListPanels())
        delete p;
    shpHatch->setGeometry(pnlListSelector->rect());
    shpHatch->update();
    // Kept as the reference width for rescaleListPanels.
    fListSelectorTag = pnlListSelector->width();
    TJobSet* j = CurrentJob();
    TBrick* area = j ? j->TemplateSet->GetNonHeaderCT() : nullptr;
    // Without a reference area of some size nothing is drawn.
    if (!area || area->GetmuWidth() <= 0 || area->GetmuHeight() <= 0)
        return;
    // Pixels per label unit, separate for each direction so that the area fills the selector. With
    // 256 pixels for a width of 65536, a label 12800 units from the area's left edge lands at x =
    // 50.
    const float hf = float(pnlListSelector->width()) / float(area->GetmuWidth());
    const float vf = float(pnlListSelector->height()) / float(area->GetmuHeight());
    TListDataList& data = CurrentListDataList();
    for (int i = 0; i < data.ListCount(); ++i) {
        TUserTemplateList* utl = data.GetItem(i)->UTL();
        if (!utl)
            continue;
        // INT32_MIN means that no label has been seen yet. The first label that is not null then
        // sets the limit, and any label lying lower is skipped.
        int firstTop = INT32_MIN;
        for (int b = 0; b < utl->Count(); ++b) {
            TBrick* label = utl->GetUserTemplate(b);
            if (!label)
                continue;
            if (firstTop == INT32_MIN)
                firstTop = label->muTop();
            if (label->muTop() > firstTop)
                continue; // the top row only
            auto* p = new TClickPanel<TListPanel>(pnlListSelector, [this](TListPanel* lp) { listPanelClick(lp); });
            // Positions are taken relative to the area's corner. The minimum height keeps the
            // caption of a very flat label readable.
            p->setGeometry(int((label->muLeft() - area->muLeft()) * hf), int((label->muTop() - area->muTop()) * vf),
                           int(label->GetmuWidth() * hf), std::max(scaledBuild(12), int(label->GetmuHeight() * vf)));
            // The list and label numbers at the end keep the names apart even when two lists share
            // a user name.
            p->setObjectName(StripToAlphanumeric(utl->UserName(), false) + QStringLiteral("_%1_%2").arg(i).arg(b));
            p->BrickIndex = b;
            p->ListIndex = i;
            p->MinWidth = scaledBuild(150);
            p->SetSelected(i == CurrentListIndex());
            auto* caption = new QLabel(QString::number(i + 1), p);
            caption->setAlignment(Qt::AlignCenter);
            caption->setGeometry(p->rect());
            // Lets the mouse press go straight to the panel under the caption.
            caption->setAttribute(Qt::WA_TransparentForMouseEvents);
            // Has to follow setGeometry, because the snapshot is what later scaling starts from.
            p->SnapshotPos();
            p->show();
        }
    }
    if (TListData* ld = data.GetItem(-1); ld && ld->UTL())
        lblListSelect->setText(QStringLiteral("'%1' Selected").arg(ld->UTL()->UserName()));
}

void TfrmBuild::listPanelClick(TListPanel* p)
{
    if (IsUpdating())
        return;
    // The panels are only marked anew and not redrawn, as redrawing would delete the panel whose
    // press handler is still running.
    for (TListPanel* other : ListPanels())
        other->SetSelected(other == p);
    // The form, the list data and the stream each hold a list index. All of them move together so
    // that later lookups agree on the list.
    fCurrentListIndex = p->ListIndex;
    CurrentListDataList().ListIndex = p->ListIndex;
    // The split and the row go back to the first one, since the newly chosen list may have fewer
    // rows than the old index needs.
    fCurrentSplitIndex = 0;
    if (TBuildDataStream* b = DataStreams().ActiveBuildStream()) {
        b->SetActiveListIndex(p->ListIndex);
        if (TListDataStream* l = b->ActiveListStream())
            l->SetActiveRowIndex(0);
    }
    if (TListData* ld = GetLData(-1); ld && ld->UTL())
        lblListSelect->setText(QStringLiteral("'%1' Selected").arg(ld->UTL()->UserName()));
    faListSel->SetArrowText(QString::number(p->ListIndex + 1));
    ListChanged();
    if (TListData* ld = GetLData(-1)) {
        edAcross->setText(QString::number(ld->SplitAcross()));
        edDown->setText(QString::number(ld->SplitDown()));
    }
    // The chooser is rebuilt first because the pad takes its place from the resulting layout.
    RebuildSplitButtons();
    RebuildFieldPad();
}

// --- split chooser ----------------------------------------------------------------

void TfrmBuild::RebuildSplitButtons()
{
    // Starts from nothing: the old buttons go, and pnlOther is hidden until a token asks for it.
    // Up to two rows of buttons are then laid out from the strings FSplit1 and FSplit2 of the
    // template set.
    for (TSplitSpeedButton* b : SplitButtons())
        delete b;
    pnlSplits->show();
    lblSplits->show();
    arrSplits->show();
    pnlOther->hide();
    pnlSplits->move(pnlSplits->x(), 0);
    fCustomPlaced = false;
    TJobSet* j = CurrentJob();
    const QString split1 = j ? j->TemplateSet->FSplit1 : QString();
    const QString split2 = j ? j->TemplateSet->FSplit2 : QString();
    // At a scale of 1 the controls are 64 wide with a gap of 8, so three buttons stand at x = 8,
    // 80 and 152 and leave x at 224.
    int x = scaledBuild(8);
    int y = scaledBuild(8) + lblSplits->height();
    // Places up to `count` tokens of two digits, one separator after each;
    // true when the last placement made a control.
    const auto placeRow = [&](QString rest, int count) {
        bool placed = false;
        for (int t = 0; t < count; ++t) {
            if (rest.size() < 2)
                break;
            // digitValue() gives -1 for a character that is not a digit; addSplitButton then
            // creates nothing and x stays where it is.
            const int across = rest.at(0).digitValue(), down = rest.at(1).digitValue();
            rest.remove(0, 3);
            placed = across > 0;
            if (across == 9 && down == 9)
                fCustomPlaced = true;
            addSplitButton(across, down, x, y);
        }
        return placed;
    };
    // The next row moves down only if this one ended in a control. At a scale of 1, y starts at
    // 26, is 82 after one row and 138 after two.
    if (placeRow(split1, 3))
        y += scaledBuild(8) + pnlOther->height();
    const int firstRowWidth = scaledBuild(8) + x;
    x = scaledBuild(8);
    bool secondPlaced;
    // When the custom box is forced, the second row reads only two tokens, leaving the third place
    // for the box. It is added there unless a token in either row has already placed it.
    if (IsCustomSplitForced()) {
        secondPlaced = placeRow(split2, 2);
        if (!fCustomPlaced) {
            addSplitButton(9, 9, x, y);
            secondPlaced = true;
        }
    } else {
        secondPlaced = placeRow(split2, 3);
    }
    if (secondPlaced)
        y += scaledBuild(8) + pnlOther->height();
    // The panel is as wide as the wider row, and y has by now reached the full height of the
    // chooser.
    const int w = std::max(firstRowWidth, x);
    pnlSplits->setGeometry(std::max(0, (pnlSplitParent->width() - w) / 2), 0, w, y);
    lblSplits->setGeometry(0, 0, std::max(1, w - arrSplits->width()), lblSplits->height());
    arrSplits->move(w - arrSplits->width(), (lblSplits->height() - arrSplits->height()) / 2);
    SplitHeight = y;
    faSplitSel->Change(faSplitSel->isVisibleTo(this), plat::clNone,
                       (bvSplitSpacer->width() - faSplitSel->width()) / 2, scaledBuild(2));
    // A collapsed chooser stays collapsed, unless a build is being added.
    if (fSplitsTag < 1 || fAddingBuild) {
        // fSplitsTag is 0 while the chooser is open. While it is collapsed, it holds the full
        // height to restore.
        arrSplits->setArrowType(Qt::UpArrow);
        fSplitsTag = 0;
        showSplitButtons(true);
    } else {
        pnlSplits->resize(w, lblSplits->height());
        arrSplits->setArrowType(Qt::DownArrow);
        // Stores the new full height, as the rebuilt rows may need more or less room than the ones
        // before.
        fSplitsTag = y;
        showSplitButtons(false);
    }
    // Runs after pnlSplits has its final height, since every section below is placed from it.
    PlaceSections();
    // The custom box shows the current list's split after every rebuild
    // (programmatic texts raise no edit).
    if (TListData* ld = GetLData(-1)) {
        edAcross->setText(QString::number(ld->SplitAcross()));
        edDown->setText(QString::number(ld->SplitDown()));
    }
    fUpdatingControls = false;
}

void TfrmBuild::showSplitButtons(bool visible)
{
    // Hidden, not only clipped, so that the keyboard cannot reach them.
    for (TSplitSpeedButton* b : SplitButtons())
        b->setVisible(visible);
    // The custom box comes back only if the last rebuild gave it a place; otherwise it would
    // appear at an old position.
    pnlOther->setVisible(visible && fCustomPlaced);
}

void TfrmBuild::ToggleSplitPanel()
{
    // Taken before anything is resized, to work out below how far the sections under the chooser
    // move.
    const int before = pnlSplitParent->height();
    if (fSplitsTag <= 0) {
        // The full height is saved before shrinking, as it cannot be recovered from the collapsed
        // panel.
        fSplitsTag = pnlSplits->height();
        pnlSplits->resize(pnlSplits->width(), lblSplits->height());
        arrSplits->setArrowType(Qt::DownArrow);
        showSplitButtons(false);
    } else {
        pnlSplits->resize(pnlSplits->width(), fSplitsTag);
        fSplitsTag = 0;
        arrSplits->setArrowType(Qt::UpArrow);
        showSplitButtons(true);
    }
    // The pad moves with its frame; it is not resized.
    const int outerBefore = pnlFieldOuter->height();
    // The open update makes eventFilter ignore the frame's new size, so followFieldOuter does not
    // stretch the pad.
    BeginUpdate();
    PlaceSections();
    EndUpdate();
    // Moves the reference along with the frame, so a later resize counts only its own change. If a
    // pad of 200 sits in a frame that grows from 300 to 400 here, the reference rises by 100, and
    // a frame of 420 later gives a pad of 220.
    fOuterReferenceHeight += pnlFieldOuter->height() - outerBefore;
    // Negative when collapsing. The arrow is not inside the pad, so it needs the same shift to
    // stay beside its row; without a pad it is centred on the chooser instead.
    const int change = pnlSplitParent->height() - before;
    if (pnlFieldSelector->isVisibleTo(this))
        faDataEntry->move(faDataEntry->x(), faDataEntry->y() + change);
    else
        faDataEntry->move(faDataEntry->x(),
                          pnlSplitParent->y() + (pnlSplitParent->height() - faDataEntry->height()) / 2);
    TListData* ld = GetLData(-1);
    faSplitSel->Change(ld && ld->SplitDown() > 1, plat::clNone, (bvSplitSpacer->width() - faSplitSel->width()) / 2,
                       scaledBuild(2));
}

void TfrmBuild::addSplitButton(int across, int down, int& x, int y)
{
    // Nine columns stand for the custom box, whatever the row digit says. There is only one such
    // box, and it is moved here, not created. x is passed by reference and ends at the next free
    // place; y belongs to the caller, which moves it once per row.
    if (across == 9) {
        fCustomPlaced = true;
        pnlOther->move(x, y);
        pnlOther->show();
        pnlOther->raise();
        x += pnlOther->width();
        return;
    }
    if (across <= 0)
        return;
    auto* b = new TSplitSpeedButton(pnlSplits);
    b->setFixedSize(pnlOther->size());
    b->move(x, y);
    // Buttons under the same parent then behave like radio buttons: checking one clears the
    // others.
    b->setAutoExclusive(true);
    b->SetSplitAcross(across);
    // A row digit of 0 or an unreadable one counts as one row.
    b->SetSplitDown(std::max(1, down));
    // Falls back to 96 dots per inch while the form has no screen.
    b->SetPixelsPerInch(screen() ? int(screen()->logicalDotsPerInch()) : 96);
    connect(b, &QToolButton::clicked, this, [this, b] { splitButtonClick(b); });
    b->setObjectName(b->GetName());
    b->setToolTip(TSplitButtonUtils::SplitHint(down, across, QStringLiteral("One label without splits"),
                                               QStringLiteral("Sub-divide the labels into "), QStringLiteral(" rows"),
                                               QStringLiteral(" and "), QStringLiteral(" columns")));
    TListData* ld = GetLData(-1);
    // Marks the split the current list already has. setChecked does not emit clicked, so
    // splitButtonClick is not called.
    b->setChecked(ld && ld->SplitAcross() == across && ld->SplitDown() == down);
    b->SetLabelType(ltNumbering);
    b->show();
    x += b->width() + scaledBuild(8);
}

void TfrmBuild::splitButtonClick(TSplitSpeedButton* b)
{
    if (IsUpdating())
        return;
    TListData* ld = GetLData(-1);
    // Clicking the split already in use changes nothing.
    if (!ld || (ld->SplitAcross() == b->SplitAcross() && ld->SplitDown() == b->SplitDown()))
        return;
    // The build is passed counting from zero, while CurrentBuild() counts from one. The button is
    // not touched after this call, since a rebuild of the chooser deletes it.
    ChangeSplitConfig(b->SplitAcross(), b->SplitDown(), false, CurrentBuild() - 1, -1, false, true);
}

void TfrmBuild::customSplitChanged(QLineEdit* box)
{
    if ((box != edAcross && box != edDown) || IsUpdating())
        return;
    // Every way out of this method from here on has to close the update, either directly or
    // through refuse.
    BeginUpdate();
    // Remembered because the message in refuse takes the focus away.
    QWidget* active = focusWidget();
    const int n = box->text().toInt();
    TListData* ld = GetLData(-1);
    TUserTemplate* label = ld ? ld->UT(0) : nullptr;
    // An empty box converts to 0 and is treated as typing in progress: no message, and the text
    // stays as it is.
    if (n == 0 || !ld || !label) {
        EndUpdate();
        return;
    }
    int across = ld->SplitAcross(), down = ld->SplitDown();
    // Puts the old number back and selects it, so that the next digit typed replaces it. It also
    // ends the update, so the caller has to return straight after it.
    const auto refuse = [&](const QString& message, int current) {
        ShowInfo(message);
        box->setText(QString::number(current));
        box->selectAll();
        if (active)
            active->setFocus();
        EndUpdate();
    };
    if (box == edAcross) {
        // Checks the width of one column in label units, with whole-number division: a label of
        // 12000 allows 4 columns of exactly 3000, but 5 would give 2400 and are refused.
        if (label->GetmuWidth() / n < 3000)
            return refuse(QStringLiteral("The resulting columns will be too narrow"), across);
        across = n;
    } else {
        // Checks the height of one row in screen pixels. The fraction is cut off, so 4.9 counts as
        // 4 and is refused, while 5 passes.
        const int rowMu = label->GetmuHeight() / n;
        const qreal dpi = screen() ? screen()->logicalDotsPerInch() : 96.0;
        const int px = int(MuToInch(rowMu) * dpi);
        if (px <= 4)
            return refuse(plat::Format(QStringLiteral("Too many rows. H=%d (%3.2f), Rows=%d."), px,
                                       double(label->GetmuHeight()) / n, n),
                          down);
        down = n;
    }
    if (across != ld->SplitAcross() || down != ld->SplitDown()) {
        // The update is closed around the change because SetLayout returns at once while one is
        // open. It is opened again so that the EndUpdate at the end has its partner.
        EndUpdate();
        ChangeSplitConfig(across, down, false, CurrentBuild() - 1, -1, false, true);
        BeginUpdate();
    }
    // Leaves the cursor behind the digit with nothing selected, and gives the focus back to the
    // box so typing can go on.
    box->setCursorPosition(int(box->text().size()));
    box->deselect();
    if (isVisible() && box->focusPolicy() != Qt::NoFocus)
        box->setFocus();
    EndUpdate();
}

// --- field pad --------------------------------------------------------------------

void TfrmBuild::placeDataEntryArrow(int top, QColor colour, bool visible)
{
    // The arrow sits at the right edge of pnlClientLarge, and top is counted from the top of that
    // panel, not from the pad.
    faDataEntry->Change(visible, toColor(colour), pnlClientLarge->width() - faDataEntry->width(), top);
    faDataEntry->raise();
}

void TfrmBuild::RebuildFieldPad()
{
    // Keeps eventFilter from scaling panels that are only half built. Each early return below
    // closes the update itself.
    BeginUpdate();
    // Takes the panels and the background shape together. The list is a copy, so deleting its
    // widgets does not disturb it.
    const QList<QWidget*> old = pnlFieldSelector->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    qDeleteAll(old);
    pnlFieldSelector->hide();
    TListData* ld = GetLData(-1);
    const int across = ld ? std::max(1, ld->SplitAcross()) : 1;
    const int down = ld ? std::max(1, ld->SplitDown()) : 1;
    // A list of one column and one row has nothing to choose from, so it gets no pad and the arrow
    // points at the split chooser.
    const bool enabled = across > 1 || down > 1;
    pnlFieldSelector->setEnabled(enabled);
    // Leaves a margin of 20 scaled pixels on each side.
    const int padWidth = std::max(1, pnlFieldOuter->width() - scaledBuild(40));
    pnlFieldSelector->setGeometry(scaledBuild(20), 0, padWidth, pnlFieldSelector->height());
    faSplitSel->Change(pnlSplits->isVisibleTo(this) && enabled, plat::clNone,
                       (bvSplitSpacer->width() - faSplitSel->width()) / 2, scaledBuild(2));
    faDataEntry->setVisible(enabled || !pnlSplits->isVisibleTo(this));
    // Cleared first, so that after an early return followFieldOuter and rescaleFieldPad find no
    // pad to scale.
    fPadReferenceHeight = 0;
    // With a single row the arrow goes beside the chooser for now. If there are several columns
    // and a pad is built, the call near the end moves it there.
    if (down == 1)
        placeDataEntryArrow(pnlSplitParent->y() + pnlSplits->y() + (pnlOther->height() - faDataEntry->height()) / 2,
                            getBuildColour(0), true);
    TJobSet* j = CurrentJob();
    TBrick* cut = j ? j->TemplateSet->GetNonHeaderCT() : nullptr;
    TUserTemplateList* utl = ld ? ld->UTL() : nullptr;
    if (!enabled || !cut || !utl) {
        EndUpdate();
        return;
    }
    // These become the smallest box around all labels that lie inside the cut template; the pad
    // shows that box.
    int32_t left = 99999, top = 99999, right = -1, bottom = -1;
    std::vector<TBrick*> labels;
    for (int b = 0; b < utl->Count(); ++b)
        if (TBrick* label = utl->GetUserTemplate(b); label && cut->Contains(*label)) {
            labels.push_back(label);
            left = std::min(left, label->muLeft());
            top = std::min(top, label->muTop());
            right = std::max(right, label->muLeft() + label->GetmuWidth());
            bottom = std::max(bottom, label->muTop() + label->GetmuHeight());
        }
    // No label inside a cut template, or a box without size: no panels.
    if (labels.empty() || right <= left || bottom <= top) {
        EndUpdate();
        return;
    }
    // Pixels per label unit, from the width. The height starts with the same factor, which keeps
    // the labels' proportions.
    const float h = float(padWidth) / float(right - left);
    float v = h;
    const int outerHeight = pnlFieldOuter->height();
    int padHeight = int((bottom - top) * h);
    // For a box 65536 wide and 32768 high in a pad of 256, the height would be 128. A frame of
    // only 100 squeezes it to 100, while a box 8192 high would get 32 and is raised to 80.
    if (outerHeight < padHeight) {
        padHeight = outerHeight;
        v = float(outerHeight) / float(bottom - top);
    } else if (padHeight < 80) {
        padHeight = 80;
        v = 80.0f / float(bottom - top);
    }
    // The minimum of 80 can be more than a low frame offers, so the height is limited once more.
    padHeight = std::min(padHeight, std::max(1, outerHeight));
    pnlFieldSelector->resize(padWidth, padHeight);
    // Both heights are kept as the starting point for followFieldOuter and rescaleFieldPad.
    fPadReferenceHeight = padHeight;
    fOuterReferenceHeight = outerHeight;
    auto* background = new TLabelBackgroundShape(pnlFieldSelector);
    background->setGeometry(pnlFieldSelector->rect());
    background->SnapshotSize();
    background->lower();
    fSelectedFieldIndex = 0;
    fFieldPadHeight = 0;
    const int activeRow = CurrentSplitIndex();
    const bool oneList = CurrentListDataList().ListCount() <= 1;
    int running = 0, cellHeight = 0;
    for (size_t li = 0; li < labels.size(); ++li) {
        TBrick* label = labels[li];
        // Fractions are cut off, so a label 200 pixels wide with three columns gets cells of 66
        // and leaves 2 pixels free at its right edge.
        const int cellW = int(label->GetmuWidth() * h / across);
        cellHeight = int(label->GetmuHeight() * v / down);
        // Rows run inside columns, so numbering goes down first: with two columns and three rows
        // the first column has 0 to 2 and the second 3 to 5, and the next label goes on from 6.
        for (int c = 1; c <= across; ++c)
            for (int r = 1; r <= down; ++r) {
                auto* p =
                    new TClickPanel<TFieldPanel>(pnlFieldSelector, [this](TFieldPanel* fp) { fieldPanelClick(fp); });
                // The name depends on the row only, so all columns of a row share it;
                // fieldPanelClick uses it to find the counter.
                p->BuildName = ld->BuildName(r);
                p->setObjectName(StripToAlphanumeric(p->BuildName, false)
                                 + QStringLiteral("F%1T%2").arg(int(li)).arg(running + 1));
                QPalette pal = p->palette();
                pal.setColor(QPalette::Window, getBuildColour(r - 1));
                p->setPalette(pal);
                p->setGeometry(int((label->muLeft() - left) * h) + (c - 1) * cellW,
                               int((label->muTop() - top) * v) + (r - 1) * cellHeight, cellW, cellHeight);
                // Has to follow setGeometry, as rescaleFieldPad scales from this snapshot.
                p->SnapshotPos();
                p->HorzPos = c;
                p->VertPos = r;
                p->BrickNum = running;
                p->ListData = ld;
                // activeRow counts from zero and r from one. If no row matches,
                // fSelectedFieldIndex stays 0 and the arrow points at the first row.
                if (r - 1 == activeRow) {
                    p->SetSelected(true);
                    fSelectedFieldIndex = r - 1;
                }
                QFont f = p->font();
                // Half the cell height, kept between 1 and 18 pixels: a cell of 24 gives 12, one
                // of 60 gives 18.
                f.setPixelSize(std::max(1, std::min(cellHeight / 2, 18)));
                f.setBold(true);
                p->setFont(f);
                QString text = oneList ? QStringLiteral("Line %1").arg(r)
                                       : QStringLiteral("%1 Row %2").arg(utl->UserName()).arg(r);
                // If the text needs more than nine tenths of the cell, only the row number is
                // used.
                if (QFontMetrics(f).horizontalAdvance(text) > cellW * 9 / 10)
                    text = QString::number(r);
                p->setAccessibleName(text);
                // The row counted from zero, which fieldPanelClick hands to OnFieldChanged.
                p->setProperty("Tag", r - 1);
                p->show();
                fFieldPadHeight += cellHeight;
                ++running;
            }
    }
    pnlFieldSelector->show();
    faSplitSel->Change(faSplitSel->isVisibleTo(this), plat::clNone,
                       pnlFieldSelector->x() + (pnlFieldSelector->width() - faSplitSel->width()) / 2, -1);
    // Centres the arrow on the selected row: with cells 40 high and an arrow of 20, row index 2
    // adds 80 + 10 = 90 to the pad's top edge.
    placeDataEntryArrow(pnlFieldOuter->y() + pnlFieldSelector->y() + fSelectedFieldIndex * cellHeight
                            + (cellHeight - faDataEntry->height()) / 2,
                        getBuildColour(fSelectedFieldIndex), true);
    EndUpdate();
}

void TfrmBuild::markSelectedFieldPanels()
{
    int row = CurrentSplitIndex();
    // The row held by the active list stream takes precedence; the form's own split index is used
    // only when there is no such stream.
    if (TBuildDataStream* b = DataStreams().ActiveBuildStream())
        if (TListDataStream* l = b->ActiveListStream())
            row = l->ActiveRowIndex();
    for (TFieldPanel* p : FieldPanels())
        p->SetSelected(p->VertPos - 1 == row);
}

void TfrmBuild::fieldPanelClick(TFieldPanel* p)
{
    placeDataEntryArrow(pnlFieldOuter->y() + pnlFieldSelector->y() + p->y() + (p->height() - faDataEntry->height()) / 2,
                        p->palette().color(QPalette::Window), pnlFieldSelector->isVisible());
    // VertPos counts from one, the split index from zero.
    fCurrentSplitIndex = p->VertPos - 1;
    if (TBuildDataStream* b = DataStreams().ActiveBuildStream())
        if (TListDataStream* l = b->ActiveListStream()) {
            l->SetActiveSplit(fCurrentSplitIndex);
            if (TSplitDataStream* s = l->ActiveSplit())
                s->OnDataChange = streamChangeHandler();
        }
    // Blocks the pad rebuild in UpdateUI while the callback runs, since p is still needed
    // afterwards for its name. The catch block lifts it again if the callback throws.
    DisableControls();
    try {
        if (OnFieldChanged)
            OnFieldChanged(this, p->property("Tag").toInt(), CurrentBuild() - 1, CurrentListIndex());
    } catch (...) {
        EnableControls();
        throw;
    }
    EnableControls();
    markSelectedFieldPanels();
    // The first counter whose name matches the panel's, ignoring case, becomes the current one. If
    // none matches, null is passed on.
    TCounter* counter = nullptr;
    if (TJobSet* j = CurrentJob())
        for (int i = 0; i < j->CounterSet->NumOfCounters() && !counter; ++i)
            if (TCounter* c = j->CounterSet->getCounter(i);
                c && c->UserName().compare(p->BuildName, Qt::CaseInsensitive) == 0)
                counter = c;
    SetCurrentCounter(counter);
    updateCurrentFieldFrom(counter);
    if (OnFocusWheel)
        OnFocusWheel(this, true, true, CurrentBaseField(), QChar());
}

// --- field info and fonts -----------------------------------------------------------

void TfrmBuild::UpdateFieldInfo()
{
    TQzTextField* f = CurrentField();
    // Without a field the label keeps its last text.
    if (!f)
        return;
    const plat::Font& font = f->GetFont();
    QStringList styles;
    if (font.Style & plat::fsBold)
        styles << QStringLiteral("Bold");
    if (font.Style & plat::fsItalic)
        styles << QStringLiteral("Italic");
    if (font.Style & plat::fsUnderline)
        styles << QStringLiteral("Underline");
    if (font.Style & plat::fsStrikeOut)
        styles << QStringLiteral("StrikeOut");
    const int row = CurrentCounter() ? TNamedControlHelper::RowNumber(*CurrentCounter()) : 0;
    // A fitted field shows the size that fitting produced, any other field the size of its font.
    int size = f->GetFitMe() ? f->GetFitSize() : font.Size();
    // A field not fitted yet (its label was never drawn) has no fitted size:
    // the size it starts from is the one in use.
    if (size < 1)
        size = f->GivenSize() > 0 ? f->GivenSize() : font.Size();
    fFieldInfoLabel->setText(QStringLiteral("%1 - %2 = %3 %4 %5")
                                 .arg(Description(), QStringLiteral("Line %1").arg(row), font.Name,
                                      QStringLiteral("%1pt").arg(size), styles.join(u',')));
}

void TfrmBuild::toggleAutosize()
{
    TQzTextField* f = CurrentField();
    if (!f)
        return;
    const bool fit = actAutosize->isChecked();
    f->SetFitMe(fit);
    // With fitting switched off the font goes back to the field's given size. This comes before
    // UpdateFontControls, so the info line shows that size.
    if (!fit)
        f->GetFont().SetSize(f->GivenSize());
    UpdateFontControls();
    // The third argument tells the sizing mode: 0 for fitted, 2 for stretched to the border, 1 for
    // neither.
    if (OnFontChanged)
        OnFontChanged(this, f->GetFont(), fit ? 0 : (f->StretchToBorder ? 2 : 1), false);
}

void TfrmBuild::resetFont()
{
    TQzTextField* f = CurrentField();
    if (!f)
        return;
    // A null font takes away the field's own font; the callback below then reports the font of the
    // job set, with true as its last argument where toggleAutosize passes false.
    f->SetFont(nullptr);
    UpdateFontControls();
    if (OnFontChanged)
        OnFontChanged(this, TJobSet::Font(), f->getAutoSizeFont(), true);
}

void TfrmBuild::showHelp()
{
    ShowHelpVideoMenu(QStringLiteral("DavivUredozer"));
}

void RegisterBuildEditor()
{
    // Registers a factory under the class name, so the form can be created from that name alone.
    // The callbacks are moved through to the constructor.
    RegisterBuildFormClass(QStringLiteral("TfrmBuild"),
                           [](QWidget* owner, TFieldChangedEvent a, TSplitConfigChangedEvent b) {
                               return new TfrmBuild(owner, std::move(a), std::move(b));
                           });
}
