// The build selector: the numbered strip under the canvas, the large build
// buttons of the builds page, the builds menus and box, the offset and
// start-row choices, and the switch to another build.
#include "workshop/frmWorkshop.h"

#include "designer/ui/DesignBoxWidget.h"
#include "designitems/DesignBoxHelper.h"
#include "document/DataStreams.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/ListData.h"
#include "editing/BuildSettingsControls.h"
#include "editing/constants_builds.h"
#include "foundation/Utils.h"
#include "foundation/ui/Ribbon.h"
#include "foundation/ui/Ui.h"
#include "platform/rtl/Format.h"
#include "workshop/model/WorkshopPaging.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>

namespace {

const QColor kDarkGrey(72, 70, 68);

// Empties a bar at once but destroys its widgets later. Detaching each child takes it out of
// children() immediately, so buttonsOf never returns a stale button, while deleteLater lets a
// button whose own click led here finish its signal first. The layout object is a child too, but
// it is no QWidget, so it stays for the new buttons.
void clearLayout(QWidget* w)
{
    const QObjectList children = w->children(); // a copy: the loop takes them out
    for (QObject* c : children)
        if (auto* b = qobject_cast<QWidget*>(c)) {
            b->hide();
            b->deleteLater();
            b->setParent(nullptr);
        }
}

// Looks at direct children only. The cast drops the layout and other kinds of widget before pred
// sees them.
template <class Pred> std::vector<TAdvBuildToolbarButton*> buttonsOf(QWidget* w, Pred pred)
{
    std::vector<TAdvBuildToolbarButton*> out;
    for (QObject* c : w->children())
        if (auto* b = dynamic_cast<TAdvBuildToolbarButton*>(c); b && pred(b))
            out.push_back(b);
    return out;
}

} // namespace

// The result includes the add button, whose BuildNumber is -1, so callers that set checks test for
// numbers above 0.
std::vector<TAdvBuildToolbarButton*> TfrmWorkshop::BuildStripButtons() const
{
    return buttonsOf(fFooter->pnlBuild, [](TAdvBuildToolbarButton*) { return true; });
}

std::vector<TAdvBuildToolbarButton*> TfrmWorkshop::BuildToolbarButtons() const
{
    return buttonsOf(tbBuilds, [](TAdvBuildToolbarButton*) { return true; });
}

// Refills every build control from the data streams and the template grid. The menus step fills
// cmbBuilds, so it has to run before the current row is chosen below.
void TfrmWorkshop::RebuildBuildsToolbar()
{
    BeginUpdate();
    clearLayout(tbBuilds);
    for (int i = 0; i < DataStreams().BuildCount(); ++i)
        AddBuildButton(DataStreams().GetItem(i)->BuildNumber());
    RebuildBuildMenus();
    RebuildBuildStrip(CurrentBuild());
    cmbStartAtRow->clear();
    for (int r = 1; r <= fTemplatesDown; ++r)
        cmbStartAtRow->addItem(QString::number(r));
    // Rows count from 1 and box indexes from 0: start row 3 selects index 2. A start row beyond
    // the grid is not applied.
    if (fStartAtRow > 0 && fStartAtRow <= cmbStartAtRow->count())
        cmbStartAtRow->setCurrentIndex(fStartAtRow - 1);
    cmbStartAtRow->setMaxVisibleItems(std::max(1, fTemplatesDown));
    tbStartAtRow->setVisible(fTemplatesDown >= 2);
    RebuildOffsets();
    cmbBuilds->setCurrentIndex(CurrentBuild() - 1);
    if (cmbBuildNav)
        cmbBuildNav->setCurrentIndex(CurrentBuild() - 1);
    EndUpdate();
}

// Returns false and adds nothing when the bar already holds a button for this number, so two
// streams with the same build number share one button.
bool TfrmWorkshop::AddBuildButton(int buildNumber)
{
    if (!buttonsOf(tbBuilds, [buildNumber](TAdvBuildToolbarButton* b) { return b->BuildNumber == buildNumber; })
             .empty())
        return false;
    auto* b = new TAdvBuildToolbarButton(tbBuilds);
    b->setObjectName(QStringLiteral("btnBuild") + QString::number(buildNumber));
    b->BuildNumber = buildNumber;
    b->setCheckable(true);
    // Buttons do not uncheck each other; ShowCurrentBuild sets the check on each one.
    b->setAutoExclusive(false);
    b->setFixedSize(ScaleForDpi(45), ScaleForDpi(68));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setText(QStringLiteral("Build\n") + QString::number(buildNumber));
    QFont f = font();
    f.setPointSize(11);
    b->setFont(f);
    QPalette p = b->palette();
    p.setColor(QPalette::ButtonText, kDarkGrey);
    b->setPalette(p);
    b->setChecked(buildNumber == CurrentBuild());
    tbBuilds->layout()->addWidget(b);
    tbBuilds->layout()->setContentsMargins(0, 0, ScaleForDpi(10), 0);
    connect(b, &QToolButton::clicked, this, [this, b] { BuildButtonClick(b); });
    b->show();
    return true;
}

// Builds one button per build, then the add button. With 2 builds in the job and buildNumber 3,
// count is 3 and the third button is checked.
void TfrmWorkshop::RebuildBuildStrip(int buildNumber)
{
    clearLayout(fFooter->pnlBuild);
    // While a build is being added the job may not count it yet.
    const int count = std::max(BuildCount(), buildNumber);
    auto* strip = static_cast<QHBoxLayout*>(fFooter->pnlBuild->layout());
    for (int n = 1; n <= count; ++n) {
        auto* b = new TAdvBuildToolbarButton(fFooter->pnlBuild);
        b->setObjectName(QStringLiteral("btnStripBuild") + QString::number(n));
        b->BuildNumber = n;
        plat::SetTag(b, n);
        b->setCheckable(true);
        b->setChecked(n == buildNumber);
        // Two-digit numbers get a wider button.
        b->setFixedWidth(n > 9 ? 42 : 32);
        QFont f = font();
        f.setPointSize(13);
        b->setFont(f);
        b->setText(QString::number(n));
        b->setToolTip(plat::Format(QStringLiteral("%s %d"), QStringLiteral("Build"), n));
        strip->addWidget(b);
        strip->addSpacing(n == count ? 8 : 2);
        connect(b, &QToolButton::clicked, this, [this, b] { BuildButtonClick(b); });
    }
    // The previous add button was a child of the panel and went with clearLayout, so the member
    // must be pointed at a new one on each rebuild. Its number of -1 keeps it out of the
    // highest-number search and the check loops.
    spdAddBuild = new TAdvBuildToolbarButton(fFooter->pnlBuild);
    spdAddBuild->setObjectName(QStringLiteral("spdAddBuild"));
    static_cast<TAdvBuildToolbarButton*>(spdAddBuild)->BuildNumber = -1;
    spdAddBuild->setDefaultAction(actAddBuild);
    spdAddBuild->setToolButtonStyle(Qt::ToolButtonIconOnly);
    spdAddBuild->setFixedWidth(32);
    // setDefaultAction copies the action's enabled state to the button, so the limit on builds is
    // applied after it.
    spdAddBuild->setEnabled(count < TBuildConstants::MaxBuildCount());
    strip->addWidget(spdAddBuild);
}

// Rebuilds the strip only when it has no button for this build yet; otherwise it just moves the
// check.
void TfrmWorkshop::ShowBuildDown(int buildNumber)
{
    if (HighestBuildButton() < buildNumber) {
        RebuildBuildStrip(buildNumber);
        return;
    }
    for (TAdvBuildToolbarButton* b : BuildStripButtons())
        if (b->BuildNumber > 0)
            b->setChecked(b->BuildNumber == buildNumber);
}

// Starts at 1, so an empty strip gives 1 and the add button's -1 never counts.
int TfrmWorkshop::HighestBuildButton() const
{
    int most = 1;
    for (TAdvBuildToolbarButton* b : BuildStripButtons())
        most = std::max(most, b->BuildNumber);
    return most;
}

void TfrmWorkshop::RebuildBuildMenus()
{
    for (QMenu* menu : {mnuBuilds, mnuDesignerBuilds}) {
        menu->clear();
        for (int n = 1; n <= BuildCount(); ++n) {
            QAction* a = menu->addAction(plat::Format(QStringLiteral("%s %s %d"), QStringLiteral("Go to"),
                                                      QStringLiteral("Build"), n));
            // BuildButtonClick reads the number back from this property, as a menu action has no
            // BuildNumber.
            a->setProperty("Tag", n);
            connect(a, &QAction::triggered, this, [this, a] { BuildButtonClick(a); });
        }
        menu->addSeparator();
        menu->addAction(actAddBuild);
    }
    QStringList numbers;
    for (int n = 1; n <= BuildCount(); ++n)
        numbers << QString::number(n);
    // Clearing and refilling moves the box's current index, which must not look like a user's
    // choice. The box is left on its first row, so callers set the current build afterwards.
    const QSignalBlocker block(cmbBuilds);
    cmbBuilds->clear();
    cmbBuilds->addItems(numbers);
    // The navigator names each build, and offers a new one last (number 0).
    if (cmbBuildNav) {
        const QSignalBlocker blockNav(cmbBuildNav);
        cmbBuildNav->clear();
        for (int n = 1; n <= BuildCount(); ++n)
            cmbBuildNav->addItem(plat::Format(QStringLiteral("%s %d"), QStringLiteral("Build"), n), n);
        cmbBuildNav->addItem(QStringLiteral("Add New Build"), 0);
        cmbBuildNav->setCurrentIndex(CurrentBuild() - 1);
    }
}

// Each item carries its offset code as data, which offsetOfCurrentBuild searches for and
// cmbOffsetSelect casts back.
void TfrmWorkshop::RebuildOffsets()
{
    cmbOffset->clear();
    for (const workshop::TOffsetChoice& c : workshop::OffsetChoices(fTemplatesAcross, fTemplatesDown))
        cmbOffset->addItem(c.Caption, int(c.Code));
    tbOffset->setVisible(cmbOffset->count() > 0);
}

// Finds the label list through the build name of the current list's data. Gives null without list
// data or a job, so callers must check.
TLabelList* TfrmWorkshop::currentBuildLabelList() const
{
    TListData* ld = GetLData(CurrentListIndex());
    return ld && CurrentJob() ? CurrentJob()->GetLabelListByUserName(ld->BuildName(-1)) : nullptr;
}

// With no list or no matching choice the index is -1, which leaves the box blank.
void TfrmWorkshop::offsetOfCurrentBuild()
{
    TLabelList* list = currentBuildLabelList();
    const int i = list ? cmbOffset->findData(int(list->FOffsetTo)) : -1;
    cmbOffset->setCurrentIndex(i);
}

// The menus are rebuilt before ShowBuildState because refilling cmbBuilds loses its current row,
// which ShowBuildState then restores.
void TfrmWorkshop::ShowCurrentBuild(int buildNumber)
{
    BeginUpdate();
    for (TAdvBuildToolbarButton* b : BuildToolbarButtons())
        b->setChecked(b->BuildNumber == buildNumber);
    RebuildBuildMenus();
    ShowBuildState(buildNumber);
    ShowBuildDown(buildNumber);
    offsetOfCurrentBuild();
    tbSplits->SetCaption(plat::Format(QStringLiteral("%s (%s %d)"), QStringLiteral("Field Layout"),
                                   QStringLiteral("Build"), buildNumber));
    tbVerticalSplits->SetCaption(plat::Format(QStringLiteral("%s (%s %d)"), QStringLiteral("Divisions"),
                                           QStringLiteral("Build"), buildNumber));
    EndUpdate();
}

// Checks and the box follow CurrentBuild(), while the caption and visibility follow the argument,
// so SetCurrentBuild must come first when switching.
void TfrmWorkshop::ShowBuildState(int buildNumber)
{
    BeginUpdate();
    for (TAdvBuildToolbarButton* b : BuildStripButtons())
        if (b->BuildNumber > 0)
            b->setChecked(b->BuildNumber == CurrentBuild());
    cmbBuilds->setCurrentIndex(CurrentBuild() - 1);
    lblOffset->setText(plat::Format(QStringLiteral("%s %s %d"), QStringLiteral("Offset for"), QStringLiteral("Build"),
                                    buildNumber));
    tbBuildControl->show();
    // Offset and start row exclude each other. Build 1 on a grid 10 rows down shows only the start
    // row; build 2 of 3 shows only the offset, provided there are choices.
    tbOffset->setVisible(BuildCount() >= 2 && buildNumber >= 2 && cmbOffset->count() > 0);
    tbStartAtRow->setVisible(buildNumber == 1 && fTemplatesDown > 1);
    EndUpdate();
}

// Serves both strip and toolbar buttons and menu actions. A sender with no number leaves the
// current build, which ends in the branch below.
void TfrmWorkshop::BuildButtonClick(QObject* sender)
{
    int build = CurrentBuild();
    if (auto* b = dynamic_cast<TAdvBuildToolbarButton*>(sender))
        build = b->BuildNumber;
    else if (sender && sender->property("Tag").isValid())
        build = sender->property("Tag").toInt();
    // Clicking the checked button of the current build has just unchecked it, so the strip's
    // checks are set again.
    if (build == CurrentBuild() || build < 0) {
        ShowBuildDown(CurrentBuild());
        return;
    }
    switchToBuild(build);
}

void TfrmWorkshop::switchToBuild(int build)
{
    BeginUpdate();
    {
        // The inner scope ends the design box's update before the form's own EndUpdate.
        TDesignBoxUpdateGuard update(*FDesignBox);
        SetCurrentBuild(build);
        ShowBuildState(build);
        GotoBuild(build, false);
    }
    EndUpdate();
}

void TfrmWorkshop::cmbBuildNavSelect(int build)
{
    // "Add New Build" adds one as the ribbon's command does, with its checks.
    if (build < 1) {
        Action(QStringLiteral("actAddBuild"))->trigger();
        // The box still stands on the add entry if no build was added, so its row is put back
        // without signalling another selection.
        const QSignalBlocker block(cmbBuildNav);
        cmbBuildNav->setCurrentIndex(CurrentBuild() - 1);
        return;
    }
    if (build == CurrentBuild())
        return;
    SetCurrentBuild(build);
    ShowBuildState(build);
    GotoBuild(build, false);
}

// Takes the build from the item's text, and ignores changes made while the form is updating, an
// empty selection and the build already shown.
void TfrmWorkshop::cmbBuildsChange()
{
    bool ok = false;
    const int build = cmbBuilds->currentText().toInt(&ok);
    if (cmbBuilds->currentIndex() < 0 || !ok || IsUpdating() || build == CurrentBuild())
        return;
    switchToBuild(build);
}

void TfrmWorkshop::cmbOffsetSelect()
{
    if (IsUpdating() || cmbOffset->currentIndex() < 0)
        return;
    TListData* ld = GetLData(CurrentListIndex());
    TLabelList* list = currentBuildLabelList();
    const auto offset = TOFFsetType(cmbOffset->currentData().toInt());
    // Picking the offset already in use stops here, so the design is not marked modified without a
    // change.
    if (!list || list->FOffsetTo == offset)
        return;
    list->SetOffsetTo(offset);
    // The callback is optional and runs once the list holds the new offset.
    if (AfterOffsetChange)
        AfterOffsetChange(this, offset, ld ? ld->BuildName(-1) : QString(), fStartAtRow);
    RefreshPage(false);
    UpdatePagination();
    MarkDesignModified();
}
