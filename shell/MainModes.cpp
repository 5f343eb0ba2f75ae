// How the main window presents what is open: modes, the command-update
// rules, separators, caption, job information panel, status bar, build tabs,
// paging, zoom, view toggles, recent-file menus and start tiles.
#include "shell/Main.h"

#include "barcodes/BarData.h"
#include "document/CNTSet.h"
#include "document/JobInfo.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/LabSetHelpers.h"
#include "document/TmpSet.h"
#include "editing/EdObj.h"
#include "editing/JobOptions.h"
#include "foundation/Features.h"
#include "foundation/FieldDefs.h"
#include "foundation/PrnRec.h"
#include "foundation/ProductInfo.h"
#include "foundation/Utils.h"
#include "foundation/Version.h"
#include "foundation/regutils.h"
#include "printing/PrinterSetup.h"
#include "printing/pageprinter/PagePrinterSetup.h"
#include "printing/RFIDUtils.h"
#include "printing/options/PrintServices.h"
#include "shell/StartTiles.h"
#include "foundation/ui/Confirm.h"
#include "foundation/ui/ImageMenu.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QSlider>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <cmath>

namespace {

// Brands: the maker's own, the cable maker, the network-infrastructure
// brand and the distributor.
bool ownBrand() { return CurrentOEMVersion() == oemQz || CurrentOEMVersion() == oemQzLaser; }
bool cableMakerBrand() { return CurrentOEMVersion() == oemTormaque; }

// Turns a menu caption back into the plain text behind it, so it can be compared with a path or
// opened: "/jobs/&new" becomes "/jobs/new". Text without an ampersand comes back unchanged.
QString withoutFirstAmpersand(QString text)
{
    const int i = text.indexOf(QLatin1Char('&'));
    if (i >= 0)
        text.remove(i, 1);
    return text;
}

} // namespace

// --- modes -----------------------------------------------------------------

bool TformMain::GetTemplateMode() const { return HasFeature(swTemplateEdit) && bTemplateEditing; }

// Stores the flag and nothing else. Without swTemplateEdit GetTemplateMode stays false whatever is
// set here, and the menus keep their old state until the caller runs UpdateMenus, as
// AfterJobOpened does.
void TformMain::SetTemplateMode(bool on) { bTemplateEditing = on; }

// Job mode needs a job with user templates and template mode switched off, so this and
// GetTemplateMode are not true together. With neither true the window is in its start state.
bool TformMain::JobMode() const
{
    TJobSet* job = CurrentJob();
    return !GetTemplateMode() && job && job->TemplateSet && job->UserTemplateExists();
}

// Asks whether a template with a file name is open, not whether template mode is switched on, so
// it can hold while JobMode holds too. A name of one space counts as no name.
bool TformMain::TemplateEditMode() const
{
    TJobSet* job = CurrentJob();
    return HasFeature(swTemplateEdit) && job && job->TemplateSet && job->TemplateExists() &&
           !FTemplateFullFileName.isEmpty() && FTemplateFullFileName != QLatin1String(" ");
}

bool TformMain::VuvizerodMode() const { return HasFeature(swVuvizerod); }

// --- command update --------------------------------------------------------

void TformMain::UpdateMenus()
{
    // The work runs in a fixed order: the mode view, the rules worked out from the job,
    // applyRules, then everything that reads the result. Shortcuts, the copy button and the
    // separators look at the visible and enabled states of the actions, so they must stay below
    // applyRules.
    UpdateModeView();
    TJobSet* job = CurrentJob();
    const bool hasJob = job && job->TemplateSet;
    // A locked job never counts as changed.
    if (hasJob && job->JobInfo && job->JobInfo->FLock && job->GetAltered())
        job->SetAltered(false);
    const bool T = GetTemplateMode(), J = JobMode(), S = VuvizerodMode();
    const bool X = hasJob && job->TemplateExists();
    auto F = [](int n) { return HasFeature(n); };
    const bool patch = hasJob && job->isPatchPanel();
    const bool cutTemplates = hasJob && job->CutTemplateExists();
    const bool userTemplates = hasJob && job->UserTemplateExists();
    const int selected = FSelectedBricks ? FSelectedBricks->GetCount() : 0;
    // The selection's front is read only when something is selected; otherwise first is null and
    // the casts on it below fail as wanted.
    const TBrick* first = selected > 0 ? FSelectedBricks->BrickList().front().brick : nullptr;
    // Counts the pages of all builds. A counter overflow comes back as 0, which is enough to
    // switch off printing in the actFilePrint rule.
    const int pages = hasJob ? jobPageCount(job, true) : 0;

    // The table is built anew on each update. An action that gets no rule here falls back to a
    // default-made TCommandRule in applyRules, so a new action needs a line in this list.
    FRules.clear();
    auto rule = [this](const char* name, bool visible, bool enabled) { FRules.insert(QLatin1String(name), {visible, enabled}); };
    rule("actFileNew", !S, !T);
    rule("actFileOpen", true, true);
    rule("actFileReopen", true, !T && !mnuReopen->isEmpty());
    // Save is offered only when there is something to save: a changed job in job mode, or a
    // changed template set in template mode.
    rule("actFileSave", !S, !S && ((J && hasJob && job->GetAltered()) || (T && hasJob && job->TemplateSetAltered())));
    rule("actFileSaveAs", !S, !S && (J || T));
    rule("actFileClose", true, J || T);
    rule("actFileSendToSat", F(swSendToVuvizerod), J && F(swSendToVuvizerod));
    rule("actEditNotes", true, J);
    rule("actFileShowPrinters", true, true);
    rule("actFileFineTune", J, J);
    rule("actFilePrint", true, !T && X && pages >= 1 && !printing());
    rule("actFileExport", F(swListExport), !S);
    rule("actFileCopy", !S, J);
    rule("actFileReadGOOJ", F(swRFID), !T);
    rule("actHelpRFIDInfo", F(swRFID), !T);
    rule("actFileTFineTune", F(swTemplateEdit), T);
    rule("actFileTPrint", F(swTemplateEdit), T);
    rule("actEditSetFont", !S, !S);
    rule("actEditColourCoding", true, J && !S);
    rule("actEditAlign", false, J);
    rule("actEditStartAt", !S && !patch, J);
    // Sizing needs at least two items. Outside template mode the first of them must also be a
    // label; in template mode the kind is not tested.
    rule("actEditSize", F(swTemplateEdit), selected >= 2 && (T || dynamic_cast<const TLabelBrick*>(first)));
    // The template configuration can be chosen while the job has no labels yet and there is more
    // than one user template list to choose from.
    rule("actEditSelConfig", X && !T && hasJob && job->NumOfLabelBricks() == 0 && job->NumofUTLS() > 1,
         true);
    const bool layout = F(swLayout) && X && (J || T);
    // Visible and enabled are decided apart here. A patch panel job shows the command even without
    // swLayout, but it then stays grey, because layout requires that feature.
    rule("actEditLayout", (F(swLayout) && F(swVivor)) || patch, layout);
    rule("actEditListMan", F(swTemplateEdit), J);
    rule("actEditDavivUredozer", !S, !S && !T && J);
    rule("actEditProperties", true, X);
    rule("actEditCreateLabels", true, T && cutTemplates);
    rule("actEditAutoCreate", true, true);
    rule("actEditHeader", false, false);
    rule("actViewTemplateInfo", true, X);
    rule("actViewTemplates", true, X);
    rule("actViewFields", true, !T);
    rule("actViewPrePrinting", true, J || (hasJob && job->PreprintExists()));
    rule("actViewLists", F(swTemplateEdit), X);
    rule("actViewLabels", F(swTemplateEdit), X);
    rule("actSetOptions", true, true);
    // With swAllLines the choice is fixed: both line commands disappear, and the check for
    // printing all lines is held on further down.
    rule("actSetShowLines", !F(swAllLines), !F(swAllLines));
    rule("actSetPrintAllLines", !F(swAllLines), !F(swAllLines));
    rule("actTempNew", F(swTemplateEdit), F(swTemplateEdit) && !J);
    rule("actTempOpen", F(swTemplateEdit), F(swTemplateEdit) && !J);
    rule("actTempReopen", F(swTemplateEdit), F(swTemplateEdit) && !J && !mnuReopenTemplate->isEmpty());
    for (const char* n : {"actTempNotes", "actTempCutCreate", "actTempConfigManager", "actTempCreatePPLabel"})
        rule(n, F(swTemplateEdit), T);
    rule("actTempUserCreate", F(swTemplateEdit), T && cutTemplates);
    rule("actTempCutSelAll", F(swTemplateEdit), T && cutTemplates);
    rule("actTempEditSel", F(swTemplateEdit), T && selected >= 1);
    rule("actTempApplyLabel", F(swTemplateEdit), T && selected >= 1);
    rule("actTempListMan", F(swTemplateEdit), T && userTemplates);
    rule("actTempConvTypeToQzPN", false, T && !X);
    rule("actTempRefresh", F(swTemplateEdit), true);
    rule("actSetOutputDev", F(swTemplateEdit), true);
    rule("actTempReloadXML", true, true);
    rule("actHelpWelkorWeb", ownBrand(), true);
    rule("actHelpContactList", ownBrand(), true);
    rule("actHelpOrderLabels", false, true);
    rule("actHelpReadme", false, true);
    rule("actHelpUpdateFromWeb", F(swWebUpdateMenu), true);
    rule("actHelpFeedback", true, true);
    rule("actHelpWhatsApp", true, true);
    rule("actVidOverview", true, true);
    applyRules();

    // Captions, shortcuts and checks that follow the mode.
    QAction* exportList = Action(QStringLiteral("actFileExport"));
    if (F(swListExportCSV)) {
        exportList->setText(QStringLiteral("Export label list to .CSV file..."));
        exportList->setToolTip(QStringLiteral("Export label list to .CSV file..."));
    } else {
        exportList->setText(QStringLiteral("Export label list for Flu&ke tester..."));
        exportList->setToolTip(QStringLiteral("Export label list for Fluke tester..."));
    }
    QAction* fineTune = Action(QStringLiteral("actFileFineTune"));
    fineTune->setText(QStringLiteral("Graphical Fine Tune"));
    fineTune->setToolTip(QStringLiteral("Graphically fine tune the printed output position"));
    QAction* layoutAction = Action(QStringLiteral("actEditLayout"));
    // Relies on applyRules having just set the enabled state. While the command is off it gives up
    // its key, and the next update hands it back.
    layoutAction->setShortcut(layoutAction->isEnabled() ? QKeySequence(QStringLiteral("F2")) : QKeySequence());
    QAction* listMan = Action(QStringLiteral("actEditListMan"));
    listMan->setShortcut(listMan->isEnabled() ? QKeySequence(QStringLiteral("F3")) : QKeySequence());
    Action(QStringLiteral("actEditDavivUredozer"))
        ->setText((patch ? QStringLiteral("Dozod Ezezo Zadudedi") : QStringLiteral("Vuzer Ovodirod")) + QChar(0x2026));
    Action(QStringLiteral("actEditAutoCreate"))->setChecked(true);
    if (!T)
        Action(QStringLiteral("actViewPrePrinting"))->setChecked(true);
    if (T)
        Action(QStringLiteral("actViewLists"))->setChecked(true);
    Action(QStringLiteral("actViewLabels"))->setChecked(true);
    QAction* allLines = Action(QStringLiteral("actSetPrintAllLines"));
    // Shows the stored setting only while the user can change it. With the feature on, or the
    // command disabled, the check stands at true.
    allLines->setChecked(F(swAllLines) || !allLines->isEnabled() ? true : GetAllLines());
    mnuEdit->menuAction()->setVisible(!S);
    mnuTemplate->menuAction()->setVisible(F(swTemplateEdit));
    btnClose->setEnabled(J || T);
    // Copy Job's tool-bar button stands for the export group too.
    const bool copyGroup = Action(QStringLiteral("actFileCopy"))->isVisible() ||
                           Action(QStringLiteral("actFileExport"))->isVisible() ||
                           Action(QStringLiteral("actFileSendToSat"))->isVisible();
    // Overrides the visibility the button took from its own action, so it remains while any
    // command of the group is available. widgetForAction returns null when the action is not on
    // the bar.
    if (QWidget* copyButton = tbarMain->widgetForAction(Action(QStringLiteral("actFileCopy"))))
        copyButton->setVisible(copyGroup);

    ShowJobDetails();
    CheckBoxViewAllBuilds->setChecked(true);
    PanelBuildBase->hide();
    tbPageControl->setEnabled(J || T);
    edPageNum->setEnabled(J);
    // Runs after the rules because the places of some separators depend on which commands are
    // visible.
    ArrangeActionBars();
    RecreateRFIDUtils();
    // A thermal job shown with no printer port yet starts the search.
    if (F(swThermal) && hasJob && job->Thermal() && !TemplateEditMode() && FPort.isEmpty() &&
        ReadRegBool(QStringLiteral("settings\\Options"), QStringLiteral("PrinterAutoLocate"), true)) {
        FireUpLocateThread();
        if (F(swLogFindTherm))
            PrintServices().Dump(QStringLiteral("Main: Locate thread initiated"), QString());
    }
    buildStartTiles();
    if (!J && !T)
        RefreshImage();
    // In the start state the page is hidden and the keyboard works the tiles.
    (ScrollBoxGraphicMenu->isHidden() ? PanelMainBase : pnlGraphicMenu)->setFocus();
}

void TformMain::applyRules()
{
    // Goes through the actions, not the rules, so each action gets a fresh state on every update
    // and none keeps an old one.
    for (auto it = FActions.constBegin(); it != FActions.constEnd(); ++it) {
        const TCommandRule r = FRules.value(it.key());
        QAction* a = it.value();
        a->setVisible(r.Visible);
        // A command nobody runs yet stays off; a menu parent needs none.
        a->setEnabled(r.Enabled && (HasCommandHandler(it.key()) || a->menu()));
    }
}

void TformMain::UpdateModeView()
{
    TJobSet* job = CurrentJob();
    const bool X = job && job->TemplateSet && job->TemplateExists();
    // Must come before LayoutToolBars, which tests whether this bar is hidden to decide if it
    // needs a width limit.
    pnlTempBar->setVisible(HasFeature(swTemplateEdit) && !JobMode());
    LayoutToolBars();
    Action(QStringLiteral("actViewPrePrinting"))->setChecked(X);
    Action(QStringLiteral("actViewTemplateInfo"))->setChecked(X);
    applyTemplateInfoToggle();
    QPalette pal = ScrollBoxMainEdit->palette();
    // Red marks an open template file; in other cases the usual button colour returns. The palette
    // goes to the scroll area and to its viewport, which is the part that shows behind the page.
    pal.setColor(QPalette::Window, TemplateEditMode() ? QColor(Qt::red) : palette().color(QPalette::Button));
    ScrollBoxMainEdit->setPalette(pal);
    ScrollBoxMainEdit->viewport()->setPalette(pal);
    FTemplateInfoVisible = TemplateEditMode() || JobMode();
    pnlTemplateInfo->setVisible(FTemplateInfoVisible);
    // Called without an event just to lay the window out again, so resizeEvent must not read its
    // argument without a test for null.
    resizeEvent(nullptr);
}

// Takes the old separators out of the bars and menus and sets new ones for the commands now
// visible, so repeated updates do not pile them up.
void TformMain::ArrangeActionBars()
{
    auto clear = [](QWidget* w) {
        // actions() returns a copy of the list, which is why entries may be removed from the
        // widget inside the loop.
        for (QAction* a : w->actions())
            if (a->isSeparator())
                w->removeAction(a);
    };
    auto after = [this](QWidget* w, const char* name) {
        const QList<QAction*> list = w->actions();
        const int i = list.indexOf(Action(QLatin1String(name)));
        // The action may not be on this widget at all; then no separator is added.
        if (i < 0)
            return;
        auto* sep = new QAction(w);
        sep->setSeparator(true);
        // Qt can only insert in front of an action, so "after" means in front of the next one, or
        // at the end when the action is the last.
        if (i + 1 < list.size())
            w->insertAction(list[i + 1], sep);
        else
            w->addAction(sep);
    };
    auto before = [this](QWidget* w, const char* name) {
        QAction* a = Action(QLatin1String(name));
        // Without this test a missing action would not stop the insertion: Qt would append the
        // separator at the end of the widget.
        if (!w->actions().contains(a))
            return;
        auto* sep = new QAction(w);
        sep->setSeparator(true);
        w->insertAction(a, sep);
    };
    auto visible = [this](const char* name) { return Action(QLatin1String(name))->isVisible(); };
    for (QWidget* w : {static_cast<QWidget*>(tbarMain), static_cast<QWidget*>(mnuFile), static_cast<QWidget*>(mnuEdit),
                       static_cast<QWidget*>(mnuTemplate), static_cast<QWidget*>(mnuHelp)})
        clear(w);
    before(tbarMain, "actFilePrint");
    after(tbarMain, "actFilePrint");
    before(tbarMain, "actEditDavivUredozer");
    // These commands form one group that closes with one separator. It goes behind the last
    // visible one: fine tune if shown, else layout, else actEditDavivUredozer.
    if (visible("actFileFineTune"))
        after(tbarMain, "actFileFineTune");
    else if (visible("actEditLayout"))
        after(tbarMain, "actEditLayout");
    else
        after(tbarMain, "actEditDavivUredozer");
    after(tbarMain, "actSetOptions");
    after(mnuFile, "actFileSendToSat");
    after(mnuFile, "actFilePrint");
    if (visible("actFileFineTune"))
        after(mnuFile, "actFileFineTune");
    // Again one separator for a group whose last command varies: behind the reload command when
    // that is visible, otherwise behind Copy Job.
    if (visible("actTempReloadXML"))
        after(mnuFile, "actTempReloadXML");
    else if (visible("actFileCopy"))
        after(mnuFile, "actFileCopy");
    before(mnuFile, "actFileExit");
    before(mnuEdit, "actEditDavivUredozer");
    before(mnuEdit, "actEditNotes");
    after(mnuTemplate, "actTempReloadXML");
    before(mnuTemplate, "actTempListMan");
    after(mnuHelp, "actHelpIntro");
}

void TformMain::SetCaption(bool aDoSetLayout)
{
    QString caption;
    // The cable maker's title starts with the product name; other brands put the company's short
    // name and a space in front.
    if (!cableMakerBrand())
        caption = ProductInfo().CompanyShortName + QLatin1Char(' ');
    caption += ProductInfo().ProductTitle + QStringLiteral(" - v") + TVersionNumber().GetVersionMessage();
    // Template mode is asked first, then job mode. A job without a file name shows "(new job)",
    // and the bare template editor is named only when neither mode is on.
    if (GetTemplateMode())
        caption += QStringLiteral(" - ") + FTemplateFullFileName;
    else if (JobMode())
        caption += FJobFullFileName.isEmpty() ? QStringLiteral(" - (new job)") : QStringLiteral(" - ") + FJobFullFileName;
    else if (HasFeature(swTemplateEdit))
        caption += QStringLiteral(" - Template Editor");
    setWindowTitle(caption);
    // With true this is a full update of the commands as well as the title. UpdateStatusBarMain
    // passes false to change the title alone.
    if (aDoSetLayout)
        UpdateMenus();
}

void TformMain::ShowJobDetails()
{
    TJobSet* job = CurrentJob();
    const bool T = GetTemplateMode();
    // The earlier value is put back at the end instead of false, so a caller that had already set
    // the flag does not lose it halfway through its own update.
    const bool keep = fUpdatingControls;
    fUpdatingControls = true;
    if (job && job->TemplateSet) {
        EditJobDesc1->setText(job->JobInfo ? job->JobInfo->FJobDescription : QString());
        // The quantity shown is a constant; pnlTemplateInfoResize gives its panel no size, so it
        // takes no room.
        EditQTY1->setText(QStringLiteral("0"));
        EditApp1->setText(job->TemplateSet->FAPP);
        EditTyp1->setText(job->TemplateSet->FTYP);
        editQzp1->setText(job->TemplateSet->FQzPartNum);
    }
    // These boxes belong to the template and can be edited in template mode only. The description
    // box is not among them, as it belongs to the job.
    for (QLineEdit* e : {EditQTY1, EditApp1, EditTyp1, editQzp1})
        e->setReadOnly(!T);
    PanelJobDESCBASE1->setVisible(job && job->Labelset && !T && job->Labelset->GetHeaderLabelDefinition());
    fUpdatingControls = keep;
    // Comes last because the widths depend on the texts and on which panels are visible.
    pnlTemplateInfoResize();
}

void TformMain::pnlTemplateInfoResize()
{
    TJobSet* job = CurrentJob();
    // The changed state is noted here and restored at the end, so laying out the boxes cannot make
    // the job look edited.
    const bool altered = job ? job->GetAltered() : false;
    const QFontMetrics fm(EditTyp1->font());
    if (EditApp1->text().isEmpty())
        EditApp1->setPlaceholderText(QStringLiteral("Application"));
    struct Box {
        QWidget* panel;
        QLineEdit* edit;
        int margin;
        int width = 0;
    };
    // The order of this array is the order of the boxes from left to right. The margin is added to
    // the measured width of the text.
    Box boxes[] = {{PanelJobDESCBASE1, EditJobDesc1, 8}, {PanelQZPBASE1, editQzp1, 12}, {PanelAPPBASE1, EditApp1, 8},
                   {PanelTYPBASE1, EditTyp1, 8}};
    int used = 0, visible = 0;
    for (Box& b : boxes) {
        // Width 0 marks a box to be skipped by all the loops below. isHidden is true for a panel
        // hidden on purpose, not for one whose window is not on screen yet, so the layout also
        // works before the first showing.
        if (b.panel->isHidden()) {
            b.width = 0;
            continue;
        }
        const QString text = b.edit->text().isEmpty() ? b.edit->placeholderText() : b.edit->text();
        // A box is at least 100 wide: with a margin of 8, a text of 60 gives 100 and a text of 200
        // gives 208.
        b.width = std::max(100, fm.horizontalAdvance(text) + b.margin);
        used += b.width;
        ++visible;
    }
    // The boxes stand 2 pixels apart, so three visible boxes leave the panel's width less 4.
    const int room = pnlTemplateInfo->width() - 2 * std::max(0, visible - 1);
    // The spare room per box, negative when the texts do not fit. With room 596, 500 used and
    // three boxes, each one gains 32.
    const int extra = visible > 0 ? (room - used) / visible : 0;
    Box* widest = nullptr;
    int total = 0;
    for (Box& b : boxes) {
        if (b.width == 0)
            continue;
        // Spare room is shared equally, a shortage in proportion: with room 600 and 900 used, a
        // box of 300 shrinks to 200, though not below 40. The product is taken in 64 bits so that
        // long texts cannot overflow it.
        if (extra >= 0)
            b.width += extra;
        else // texts wider than the window: every box gives up its share, none leaves the window
            b.width = std::max(40, int(qint64(b.width) * room / std::max(1, used)));
        total += b.width;
        if (!widest || b.width > widest->width)
            widest = &b;
    }
    // The floor of 40 can push the sum past the room again, and the widest box pays for it: with
    // total 620, room 600 and a widest box of 300, that box becomes 280.
    if (extra < 0 && widest && total > room)
        widest->width = std::max(40, widest->width - (total - room));
    int left = 0;
    for (Box& b : boxes) {
        if (b.width == 0)
            continue;
        b.panel->setGeometry(left, 0, b.width, 40);
        b.edit->setFixedWidth(b.width - 2);
        left += b.width + 2;
    }
    // Some panels are given no width instead of being hidden, so they take no space in the row
    // while their hidden state stays as it is.
    PanelQtyBASE1->setGeometry(0, 0, 0, 0);
    PanelCOLBASE1->setGeometry(left, 0, 0, 0);
    lblPrintPreview->setGeometry(0, 42, pnlTemplateInfo->width(), 16);
    cboPartNums->hide();
    PanelQZPBASE1->show();
    if (job)
        job->SetAltered(altered);
}

void TformMain::UpdateStatusBarMain()
{
    const int n = FSelectedBricks ? FSelectedBricks->GetCount() : 0;
    QString text;
    // A count appears from two items on and only with the template editor. The first item names
    // the kind for the whole selection, giving for example "3 Labels Selected".
    if (n > 1 && HasFeature(swTemplateEdit)) {
        const TBrick* first = FSelectedBricks->BrickList().front().brick;
        const char* kind = dynamic_cast<const TLabelBrick*>(first)    ? "Labels"
                           : dynamic_cast<const TUserTemplate*>(first) ? "UserTemplates"
                                                                       : "CutTemplates";
        text = QString::number(n) + QLatin1Char(' ') + QLatin1String(kind) + QStringLiteral(" Selected");
    }
    StatusPanels[1]->setText(text);
    // When printing ends, the panel is cleared only if it still holds one of these two texts.
    // "rinting" matches both "Printing" and "Aborting printing", so a message put there by
    // something else survives.
    if (printing())
        StatusPanels[2]->setText(PrintAbort ? QStringLiteral("Aborting printing") : QStringLiteral("Printing"));
    else if (StatusPanels[2]->text().contains(QLatin1String("rinting")))
        StatusPanels[2]->clear();
    SetCaption(false);
}

void TformMain::UpdateBuildTabs()
{
    TJobSet* job = CurrentJob();
    if (!job || !job->Labelset) {
        LogError(23, QStringLiteral("Warning - TformMain.UpdateBuildTabs entered with Job= nil"));
        return;
    }
    QStringList names;
    job->Labelset->GetLLSNames(names);
    // Emptying and refilling the tab bar changes its current tab on the way; the flag marks these
    // as changes made by the program. The earlier value is restored for a caller that had set it.
    const bool keep = fUpdatingControls;
    fUpdatingControls = true;
    while (TabControlBuild->count() > 0)
        TabControlBuild->removeTab(0);
    for (const QString& n : names)
        TabControlBuild->addTab(n);
    // A tab's index serves as the build's number, here and in TabControlBuildChange, so the tabs
    // must stay in the order GetLLSNames gives.
    TabControlBuild->setCurrentIndex(job->Labelset->GetCurrentLLSnum());
    fUpdatingControls = keep;
    PanelBuildBase->setVisible(HasFeature(swTemplateEdit) && names.size() > 1);
    CheckBoxViewAllBuilds->setVisible(MainActionChecked(QStringLiteral("actViewLabels")) && !GetTemplateMode());
}

void TformMain::TabControlBuildChange()
{
    TJobSet* job = CurrentJob();
    if (!job || !job->Labelset)
        return;
    job->Labelset->MakeCurrentLLS(TabControlBuild->currentIndex());
    // When labels of all builds are shown, the pages do not depend on the chosen tab and the page
    // is kept. In any other view the new build may have fewer pages, so paging starts again.
    if (!(MainActionChecked(QStringLiteral("actViewLabels")) && CheckBoxViewAllBuilds->isChecked()))
        SetToFirstPage();
    RefreshImage();
}

void TformMain::UpdateListOffsets()
{
    TJobSet* job = CurrentJob();
    if (job && job->Labelset)
        TLabelsetHelper::UpdateListOffsets(*job->Labelset, job->CounterSet, job->TemplateSet, iStartRow);
}

bool TformMain::PrinterSetup()
{
    TJobSet* job = CurrentJob();
    QPrinter printer;
    // Without a template set the printer keeps its own default page; a job without Info is set up
    // as portrait.
    if (job && job->TemplateSet)
        SetPrinterPageMu(printer, job->Info() && job->Info()->FLandSCAPE, job->PapermuWidth(), job->PapermuHeight());
    QPageSetupDialog dialog(&printer, this);
    const bool ok = dialog.exec() == QDialog::Accepted;
    if (job && job->Info())
        job->Info()->SetLandscape(printer.pageLayout().orientation() == QPageLayout::Landscape);
    return ok;
}

void TformMain::ProcSetScreenPrnRecModes(TPrnRec& rec)
{
    TJobSet* job = CurrentJob();
    const bool T = GetTemplateMode();
    const bool labelView = MainActionChecked(QStringLiteral("actViewLabels"));
    rec.PageNumber = PageNumMain;
    // A job whose counters overflow gets 0 here, like no job at all.
    rec.LastPage = job && job->TemplateSet ? jobPageCount(job, true) : 0;
    rec.CollatePrints = 1;
    // List view and text view are switched together, both as the opposite of the Labels view.
    rec.ListView = rec.ShowText = !labelView;
    rec.ShowFieldOutline = MainActionChecked(QStringLiteral("actViewFields"));
    rec.ShowTemplates = MainActionChecked(QStringLiteral("actViewTemplates"));
    rec.ShowLabelOutlines = MainActionChecked(QStringLiteral("actViewLabelOutlines"));
    rec.ShowPrePrinting = MainActionChecked(QStringLiteral("actViewPrePrinting"));
    rec.ShowLines = MainActionChecked(QStringLiteral("actSetShowLines"));
    rec.ShowLabels = true;
    rec.ShowPrePrintOutlines = T && MainActionChecked(QStringLiteral("actViewPrePrintOutlines"));
    // These values replace some set above, so this block must stay below them: a template has a
    // single page, and its text is shown whatever the view.
    if (T) {
        rec.PageNumber = 0;
        rec.ShowText = true;
        rec.ListBGColor = plat::Color(0xFFFF00);
    } else {
        rec.ListBGColor = plat::Color(0xFFFFFF);
    }
    rec.ShowAllBuilds = CheckBoxViewAllBuilds->isChecked();
    rec.DPI = ScreenPixelsPerInch();
}

// --- recent files ----------------------------------------------------------

void TformMain::InsertMenuEntry(QMenu* client, const QString& txt, int index, QAction* act)
{
    // An entry for the same path is removed first, so a reopened file moves to its new place
    // instead of being listed twice. Captions are compared without the ampersand that may have
    // been put into them.
    for (QAction* a : client->actions())
        if (withoutFirstAmpersand(a->text()) == txt) {
            client->removeAction(a);
            delete a;
        }
    QList<QAction*> entries = client->actions();
    for (int i = MaxReopenItems; i < entries.size(); ++i) {
        client->removeAction(entries[i]);
        delete entries[i];
    }
    auto* entry = new QAction(txt, this);
    entry->setObjectName(act->objectName() + QStringLiteral("Entry"));
    // The action passed in decides for good whether this entry opens a job or a template; the
    // caption holds nothing but the path.
    const bool job = act == Action(QStringLiteral("actFileReopen"));
    connect(entry, &QAction::triggered, this, [this, entry, job] {
        if (ActionRefused())
            return;
        const QString file = withoutFirstAmpersand(entry->text());
        if (job ? OpenJobFile(file) : OpenTemplateFile(file)) {
            if (job)
                SetTemplateMode(false);
            UpdateMenus();
        }
        SetCaption(true);
    });
    // Read again because the list above still names entries that were just deleted. The index is
    // then held within the menu: 5 in a menu of two entries becomes 2, which appends the entry.
    entries = client->actions();
    index = std::clamp(index, 0, int(entries.size()));
    if (index < entries.size())
        client->insertAction(entries[index], entry);
    else
        client->addAction(entry);
}

void TformMain::SetJobFullFileName(const QString& name)
{
    if (name != FJobFullFileName) {
        const QFileInfo fi(name);
        // The jobs folder follows the file only when the name holds a path and its suffix is not
        // "sje"; files with that suffix leave the remembered folder alone.
        if (name.contains(QLatin1Char('/')) && fi.suffix().toLower() != QLatin1String("sje")) {
            JobFolder = fi.absolutePath();
            RememberJobsFolder(JobFolder);
        }
        FJobFullFileName = name;
    }
    // Reopen lists the files a job was read from or written to: not a name
    // given before an open that failed, nor one made up for a job never
    // saved. The list is kept at once, so a crash does not lose it.
    if (!name.isEmpty() && QFileInfo::exists(name) && JobFileIsOwn(name)) {
        InsertMenuEntry(mnuReopen, name, 0, Action(QStringLiteral("actFileReopen")));
        SaveReopenList();
    }
}

void TformMain::LayoutToolBars()
{
    // The bars may not exist yet when this is first called; then there is nothing to lay out.
    if (!tbarMain || !pnlTempBar || !tbPageControl)
        return;
    // The template bar takes only what the main bar's commands leave. It is
    // the template bar that is held narrow, not the main bar wide: a minimum
    // on the main bar would keep the window from being made narrower.
    tbarMain->setMinimumWidth(0);
    tbarMain->setMaximumWidth(QWIDGETSIZE_MAX);
    if (!pnlTempBar->isHidden()) {
        // In a window 1200 wide, with 150 for the page control and 700 wanted by the main bar, the
        // template bar may take 350. It is not squeezed below the smallest width of tbTempMan.
        const int room = width() - tbPageControl->width() - tbarMain->sizeHint().width();
        pnlTempBar->setMaximumWidth(std::max(tbTempMan->minimumSizeHint().width(), room));
    } else {
        // A hidden bar has its limit lifted, so an old narrow width does not remain on it.
        pnlTempBar->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

void TformMain::SaveReopenList()
{
    QStringList closed;
    for (QAction* a : mnuReopen->actions()) {
        QString caption = a->text();
        // The count is 0 when there is no ampersand, so such a caption is left whole even though
        // indexOf returns -1.
        caption.remove(caption.indexOf(QLatin1Char('&')), caption.contains(QLatin1Char('&')) ? 1 : 0);
        // The open job is left out here and put at the front below, so it is stored once and first
        // wherever its entry stood in the menu.
        if (caption != FJobFullFileName)
            closed << caption;
    }
    if (JobMode() && !FJobFullFileName.isEmpty())
        closed.prepend(FJobFullFileName);
    // The stored list is replaced as a whole, so entries that have dropped out of the menu do not
    // linger in the settings.
    ReplaceRegStrings(0, ClosedFilesKey(), QStringLiteral("Job"), closed);
    WriteRegString(0, CurrentFilesKey(), QStringLiteral("Job"), FJobFullFileName);
}

void TformMain::SetTemplateFullFileName(const QString& name)
{
    if (name.contains(QLatin1Char('/')))
        TemplateFolder = QFileInfo(name).absolutePath();
    // It is the template being left that goes into the menu, so this must run before the name is
    // overwritten. A job is listed under its new name instead. Blank names and files that no
    // longer exist are passed over.
    if (!FTemplateFullFileName.trimmed().isEmpty() && QFileInfo::exists(FTemplateFullFileName))
        InsertMenuEntry(mnuReopenTemplate, FTemplateFullFileName, 0, Action(QStringLiteral("actTempReopen")));
    FTemplateFullFileName = name;
}

// --- paging ----------------------------------------------------------------

int TformMain::PageCount() const
{
    TJobSet* job = CurrentJob();
    if (!job || !job->TemplateSet)
        return 0;
    // Counts all builds only when the Labels view shows them all; otherwise the pages of the
    // current build. LastPage and the page box ask for all builds regardless.
    const bool all = MainActionChecked(QStringLiteral("actViewLabels")) && CheckBoxViewAllBuilds->isChecked();
    return jobPageCount(job, all);
}

// Turns a counter overflow into 0 pages, so callers treat the job as having nothing to page and
// need no exception handling of their own.
int32_t TformMain::jobPageCount(TJobSet* job, bool all) const
{
    try {
        return job->PageCount(all);
    } catch (const ECounterOverflow& e) {
        tellCounterOverflow(e.Message());
        return 0;
    }
}

void TformMain::tellCounterOverflow(const QString& message) const
{
    // Page counts are asked for again and again during updates, so the same message is shown once.
    // A different message is shown, and remembered in its place.
    if (message == FToldOverflow)
        return;
    FToldOverflow = message;
    // The box opens from the event loop, not in the middle of the update or drawing that asked for
    // the count. With the window as context object, the call is dropped if the window is destroyed
    // first.
    QTimer::singleShot(0, const_cast<TformMain*>(this), [message] {
        ShowInfo(message + QStringLiteral("\r\nReduce the values of its wheels to print or page the job."),
                 QStringLiteral("Too many values"));
    });
}

void TformMain::setPageBox(int page)
{
    // The flag makes EdPageNumChange ignore this write. Pages are counted from 0 inside and from 1
    // in the box, so page 0 reads "1".
    loopEdPageNum = true;
    edPageNum->setText(QString::number(page + 1));
    loopEdPageNum = false;
}

void TformMain::EdPageNumChange()
{
    // Ignores the program's own writes through setPageBox and anything typed while a thermal print
    // is running.
    if (loopEdPageNum || (MainHooks().ThermalPrinting && MainHooks().ThermalPrinting()))
        return;
    const QString text = edPageNum->text().trimmed();
    // An empty box is taken as typing in progress: the page stays and nothing beeps.
    if (text.isEmpty())
        return;
    bool ok = false;
    const int n = text.toInt(&ok);
    if (ok) {
        TJobSet* job = CurrentJob();
        const int pages = job && job->TemplateSet ? jobPageCount(job, true) : 0;
        // Typed numbers are brought into range: with 5 pages, 9 gives index 4. With no pages the
        // upper bound is still 1, so the index becomes 0 and not -1.
        PageNumMain = std::clamp(n, 1, std::max(1, pages)) - 1;
        // The box is rewritten only when the number was changed, so the cursor stays put while
        // valid numbers are typed.
        if (PageNumMain + 1 != n)
            setPageBox(PageNumMain);
        RefreshImage();
        return;
    }
    // Text that is not a number leaves the page alone, and the box goes back to the page shown.
    ++BeepCount;
    QApplication::beep();
    setPageBox(PageNumMain);
    edPageNum->setCursorPosition(edPageNum->text().size());
}

// Sets the page and the box but does not redraw; the caller follows with RefreshImage, as
// TabControlBuildChange does.
void TformMain::SetToFirstPage()
{
    PageNumMain = 0;
    setPageBox(0);
}

void TformMain::PrevPage()
{
    if (PageNumMain <= 0) {
        ++BeepCount;
        QApplication::beep();
        return;
    }
    // The box counts from 1, so writing the current index names the page before it: on index 3,
    // shown as 4, it writes 3. PageNumMain itself changes when EdPageNumChange handles the new
    // text, so setPageBox, which mutes that, would not do here.
    edPageNum->setText(QString::number(PageNumMain));
}

void TformMain::NextPage()
{
    if (PageNumMain + 1 >= PageCount()) {
        ++BeepCount;
        QApplication::beep();
        return;
    }
    // From index 0 this writes 2, the next page in the box's counting; the change then runs
    // through EdPageNumChange as in PrevPage.
    edPageNum->setText(QString::number(PageNumMain + 2));
}

void TformMain::LastPage()
{
    TJobSet* job = CurrentJob();
    const int pages = job && job->TemplateSet ? jobPageCount(job, true) : 0;
    // Sets the page directly because setPageBox mutes the box's own handling, which is why this
    // method redraws itself. Without pages the index stays 0.
    PageNumMain = std::max(0, pages - 1);
    setPageBox(pages > 0 ? PageNumMain : 0);
    RefreshImage();
}

// --- zoom ------------------------------------------------------------------

void TformMain::SetZoomPosition(int position, Qt::KeyboardModifiers mods)
{
    // The label follows the bar even when the program moves it; the zoom itself then stays as it
    // is, because of the return below.
    ShowZoomLabel(position);
    if (fUpdatingControls)
        return;
    QToolTip::hideText();
    // Signals are blocked so that moving the bar from here does not call this method again.
    auto setBar = [this](int v) {
        const QSignalBlocker block(tbViewScale);
        tbViewScale->setValue(v);
    };
    // Control and Shift together reset to 100. The Shift step below runs as well and leaves 100
    // unchanged.
    if ((mods & Qt::ControlModifier) && (mods & Qt::ShiftModifier)) {
        position = 100;
        setBar(position);
    }
    Zoom = position / 100.0;
    // Shift rounds to whole hundreds and not below 100: 260 becomes 300 and 130 becomes 100.
    // Halves go to the even number in the usual rounding mode, so 250 gives 200 and 350 gives 400.
    if (mods & Qt::ShiftModifier) {
        Zoom = std::max(1.0, std::nearbyint(Zoom));
        position = int(Zoom * 100);
        setBar(position);
    }
    ShowZoomLabel(position);
    const QString hint = QString::number(position) + QStringLiteral("% zoom\r\nCtrl=Reset, Shift=100s");
    tbViewScale->setToolTip(hint);
    if (tbViewScale->isVisible())
        QToolTip::showText(tbViewScale->mapToGlobal(QPoint(tbViewScale->width() / 2, tbViewScale->height() - 10)), hint,
                           tbViewScale);
    RefreshImage();
}

void TformMain::ZoomIn()
{
    // Steps by 50 and stops at 400, so 380 goes to 400. The value reached is also stored in the
    // template set, which SetZoomPosition does not do.
    tbViewScale->setValue(std::min(400, tbViewScale->value() + 50));
    if (TJobSet* job = CurrentJob(); job && job->TemplateSet)
        job->TemplateSet->SetMainZoom(tbViewScale->value());
    RefreshImage();
}

void TformMain::ZoomOut()
{
    // The mirror of ZoomIn, with its floor at 50: 80 goes to 50, not to 30.
    tbViewScale->setValue(std::max(50, tbViewScale->value() - 50));
    if (TJobSet* job = CurrentJob(); job && job->TemplateSet)
        job->TemplateSet->SetMainZoom(tbViewScale->value());
    RefreshImage();
}

void TformMain::Zoom100()
{
    // The bar is moved with its signals blocked, so the factor, the label and the redraw are all
    // done here. The zoom stored in the template set is left alone.
    Zoom = 1.0;
    {
        const QSignalBlocker block(tbViewScale);
        tbViewScale->setValue(100);
    }
    ShowZoomLabel(100);
    RefreshImage();
}

// --- view toggles ----------------------------------------------------------

void TformMain::ViewToggled(const QString& name)
{
    auto checked = [this](const char* n) { return MainActionChecked(QLatin1String(n)); };
    if (name == QLatin1String("actViewTemplates")) {
        // Switching the templates view on drops a selection that starts with a user template.
        if (checked("actViewTemplates") && FSelectedBricks && FSelectedBricks->GetCount() > 0 &&
            dynamic_cast<TUserTemplate*>(FSelectedBricks->BrickList().front().brick))
            FSelectedBricks->Clear();
        // Outside template mode pre-printing and templates take turns: showing one switches the
        // other off. In template mode pre-printing stays on.
        Action(QStringLiteral("actViewPrePrinting"))->setChecked(GetTemplateMode() || !checked("actViewTemplates"));
    } else if (name == QLatin1String("actViewPrePrinting")) {
        PrnRec().ShowPrePrinting = checked("actViewPrePrinting");
        // The line setting is applied and stored along with this one. The inner call also redraws,
        // so returning here avoids drawing the page twice.
        ViewToggled(QStringLiteral("actSetShowLines"));
        return;
    } else if (name == QLatin1String("actSetShowLines")) {
        PrnRec().ShowLines = checked("actSetShowLines");
        WriteRegString(0, QStringLiteral("settings"), QStringLiteral("ShowLinePrinting"),
                       checked("actSetShowLines") ? QStringLiteral("True") : QStringLiteral("False"));
    } else if (name == QLatin1String("actSetPrintAllLines")) {
        if (!HasFeature(swAllLines)) {
            WriteRegInteger(0, QStringLiteral("settings\\Options"), QStringLiteral("AllLines"),
                            checked("actSetPrintAllLines") ? 1 : 0);
            // The check is set back from the setting just written, so it shows what GetAllLines
            // returns and not merely what was clicked.
            Action(QStringLiteral("actSetPrintAllLines"))->setChecked(GetAllLines());
        }
    } else if (name == QLatin1String("actViewLists")) {
        // Lists are not paged, so the box is disabled and reads 1. PageNumMain is not touched by
        // this; switching to the Labels view enables the box again.
        CheckBoxViewAllBuilds->hide();
        setPageBox(0);
        edPageNum->setEnabled(false);
    } else if (name == QLatin1String("actViewLabels")) {
        CheckBoxViewAllBuilds->setVisible(HasFeature(swTemplateEdit));
        edPageNum->setEnabled(true);
    } else if (name == QLatin1String("actViewTemplateInfo")) {
        applyTemplateInfoToggle();
    } else if (name == QLatin1String("actViewLabelOutlines")) {
        PrnRec().ShowLabelOutlines = checked("actViewLabelOutlines");
    } else if (name == QLatin1String("actViewFields")) {
        PrnRec().ShowFieldOutline = checked("actViewFields");
    } else if (name == QLatin1String("actViewPrePrintOutlines")) {
        PrnRec().ShowPrePrintOutlines = checked("actViewPrePrintOutlines");
    }
    RefreshImage();
}

void TformMain::applyTemplateInfoToggle()
{
    const bool on = MainActionChecked(QStringLiteral("actViewTemplateInfo"));
    if (on) {
        for (QLineEdit* e : {EditQTY1, EditApp1, EditTyp1, editQzp1})
            e->setReadOnly(!GetTemplateMode());
        pnlTemplateInfoResize();
    }
    // The check alone does not show the panel: an open template file or job mode is needed too, so
    // it stays away in the start state.
    pnlTemplateInfo->setVisible(on && (TemplateEditMode() || JobMode()));
}

// --- start tiles -----------------------------------------------------------

void TformMain::buildStartTiles()
{
    // Freeing the old menu here is safe even when one of its tiles' clicks
    // led here: the click ran through a queued call and has returned, and
    // the tiles' controls go once the current event is done.
    BuildStartTiles(GraphicMenu, pnlGraphicMenu, CurrentOEMVersion(),
                    [this](TImageMenu* menu, TImageMenuItem* item) { startTileClicked(menu, item); });
    FStartTilesShownAt = QSize();
    // The tiles are rebuilt on each call but shown only while no template is open; otherwise the
    // page has that space.
    TJobSet* job = CurrentJob();
    if (!job || !job->TemplateExists())
        showStartTiles();
}

void TformMain::startTileClicked(TImageMenu* menu, TImageMenuItem* item)
{
    // The hook may be unset, so it is tested before the call. While the viewer is open or
    // templates are loading, StartTileCommand is told that tiles are blocked.
    const bool blocked = (MainHooks().ViewerVisible && MainHooks().ViewerVisible()) || LoadingTemplates;
    QString command;
    switch (StartTileCommand(menu, item, blocked)) {
    case TStartTileCommand::Brochure: command = QStringLiteral("actHelpBrochure"); break;
    case TStartTileCommand::VideoMenu: command = QStringLiteral("actVidOverview"); break;
    case TStartTileCommand::NewJob: command = QStringLiteral("actFileNew"); break;
    case TStartTileCommand::OpenJob: command = QStringLiteral("actFileOpen"); break;
    case TStartTileCommand::None: return;
    }
    // The command rebuilds the tiles (every command update does): it runs
    // after the menu's click handling has returned.
    QMetaObject::invokeMethod(this, [this, command] { ExecuteMainAction(command); }, Qt::QueuedConnection);
}

void TformMain::ShowZoomLabel(int position)
{
    // At 100 % the "100%" button beside it already says so.
    lblZoom->setText(position == 100 ? QString() : QString::number(position) + QStringLiteral("%"));
}
