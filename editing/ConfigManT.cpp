/*
 * Runs the modeless or modal window in which a template's configurations are picked as picture
 * tiles. The one-based Option is the state that the commands share: a tile click or an edit
 * command sets it, Apply makes that configuration current in the job, and BuildTiles redraws the
 * tiles from the template set. RefreshView then brings the main window and the order switch in
 * line with the job. The job is looked up again through CurrentJob for each command, so the window
 * holds no pointer to it between calls. Showing the window starts again at the first
 * configuration.
 */
#include "editing/ConfigManT.h"

#include "document/JobInfo.h"
#include "document/JobSet.h"
#include "document/TmpSet.h"
#include "editing/EditingShell.h"
#include "editing/JobOptions.h"
#include "editing/NewPos.h"
#include "foundation/ui/ButtonImages.h"
#include "foundation/ui/Confirm.h"
#include "foundation/ui/OnOff.h"
#include "foundation/Utils.h"
#include "foundation/regutils.h"
#include "foundation/ui/ImageMenu.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// The QPointer clears itself when the window is deleted, so FormConfigManT can build a new one
// after FreeFormConfigManT instead of handing out a dangling pointer.
QPointer<TFormConfigManT> g_configMan;

// Gives null when no job is open; callers test for that before they touch a configuration.
TTemplateSet* currentTemplateSet()
{
    TJobSet* job = CurrentJob();
    return job ? job->TemplateSet : nullptr;
}

// One nonzero value among the four shifts is enough to count as shifted. EditMenuOpening uses this
// to lock the commands that change the list.
bool templateHasShift(const TTemplateSet& ts)
{
    return ts.FTemplatemuLeftShift != 0 || ts.FTemplatemuTopShift != 0 || ts.FTemplatemuWidthShift != 0 ||
           ts.FTemplatemuHeightShift != 0;
}

} // namespace

// Returns a reference to one value that lives as long as the program, so a caller can assign
// through it and the choice outlasts the window.
bool& OptionsLabelOrderAcross()
{
    static bool across = true;
    return across;
}

TFormConfigManT::TFormConfigManT(QWidget* owner) : TBaseForm(owner)
{
    setObjectName(QStringLiteral("FormConfigManT"));
    setWindowTitle(QStringLiteral("Template options"));
    resize(640, 420);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    mnuConfigMan = new QMenuBar(this);
    root->setMenuBar(mnuConfigMan);
    mnuEdit = mnuConfigMan->addMenu(QStringLiteral("&Edit"));
    // The action is added to the window as well as to the menu, so its shortcut belongs to the
    // window and not just to a menu that may be hidden. The member pointer lets one helper connect
    // all the commands.
    auto add = [this](const QString& caption, void (TFormConfigManT::*cmd)(), const QKeySequence& key = {}) {
        QAction* a = mnuEdit->addAction(caption);
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        connect(a, &QAction::triggered, this, [this, cmd] { (this->*cmd)(); });
        return a;
    };
    actNew = add(QStringLiteral("&New..."), &TFormConfigManT::NewConfiguration);
    actApply = add(QStringLiteral("&Apply"), &TFormConfigManT::Apply);
    actRename = add(QStringLiteral("&Rename..."), &TFormConfigManT::RenameConfiguration, QKeySequence(Qt::Key_F2));
    actPosition = add(QStringLiteral("&Position in list..."), &TFormConfigManT::PositionInList);
    actDelete = add(QStringLiteral("&Delete..."), &TFormConfigManT::DeleteConfiguration, QKeySequence::Delete);
    mnuEdit->addSeparator();
    actClose = add(QStringLiteral("&Close"), &TFormConfigManT::Finish, QKeySequence(Qt::ALT | Qt::Key_F4));
    connect(mnuEdit, &QMenu::aboutToShow, this, [this] { EditMenuOpening(); });
    // Hidden until DoShow finds the shell in template mode.
    mnuEdit->menuAction()->setVisible(false);

    auto* header = new QLabel(QStringLiteral("Template Options"), this);
    QFont hf = header->font();
    hf.setBold(true);
    hf.setPointSize(hf.pointSize() + 3);
    header->setFont(hf);
    header->setContentsMargins(12, 8, 12, 8);
    root->addWidget(header);

    sbOptions = new QScrollArea(this);
    sbOptions->setObjectName(QStringLiteral("sbOptions"));
    pnlOptions = new QWidget;
    pnlOptions->setObjectName(QStringLiteral("pnlOptions"));
    sbOptions->setWidget(pnlOptions);
    root->addWidget(sbOptions, 1);

    pnlOrder = new plat::Panel(this);
    auto* ol = new QHBoxLayout(pnlOrder);
    ol->setContentsMargins(12, 6, 12, 6);
    selOrder = new TOnOff(pnlOrder);
    selOrder->SetOnPrompt(QStringLiteral("Across"));
    selOrder->SetOffPrompt(QStringLiteral("Along"));
    selOrder->setToolTip(QStringLiteral("Set the output order for labels"));
    selOrder->setMinimumSize(180, 32);
    auto* lblOrder = new plat::Label(QStringLiteral("Label &order:"), pnlOrder);
    lblOrder->SetFocusControl(selOrder->FTrackBar);
    ol->addWidget(lblOrder);
    ol->addWidget(selOrder);
    ol->addStretch();
    pnlOrder->setVisible(false);
    root->addWidget(pnlOrder);
    // FSetting is true while code moves the switch. Without the test, showing the job's state in
    // RefreshView would run LabelOrderChanged, which writes to the job and calls RefreshView
    // again.
    selOrder->OnChange = [this](QObject*) {
        if (!FSetting)
            LabelOrderChanged();
    };

    pnlButtons = new plat::Panel(this);
    pnlButtons->setFixedHeight(44);
    auto* bl = new QHBoxLayout(pnlButtons);
    bl->setContentsMargins(12, 6, 12, 6);
    btnUse = new plat::Button(QStringLiteral("&Use"), pnlButtons);
    btnUse->setFixedSize(96, 30);
    btnUse->setDefault(true);
    btnCancel = new plat::Button(QStringLiteral("&Cancel"), pnlButtons);
    btnCancel->setFixedSize(96, 30);
    btnCancel->SetCancel(true);
    TBtnImageChanger::SetButtonGlyph(btnUse, 34);
    TBtnImageChanger::SetButtonGlyph(btnCancel, 29);
    // Both close through Finish: the window also runs modeless.
    btnUse->OnClick = [this] { Finish(); };
    btnCancel->OnClick = [this] { Finish(); };
    bl->addStretch();
    bl->addWidget(btnUse);
    bl->addWidget(btnCancel);
    root->addWidget(pnlButtons);
}

TFormConfigManT::~TFormConfigManT() = default;

// The tile number counts from 1 and is part of the file name: part A12 with tile 3 looks for "A12
// - Option 3.jpg" in Browser/Option. When that file does not exist, the path of the general
// Unknown.jpg picture is returned instead.
QString TFormConfigManT::TilePicture(const QString& partNumber, int tileNumber)
{
    const QString name = StripToAlphanumeric(partNumber, false) + QStringLiteral(" - Option ") + QString::number(tileNumber);
    const QString path = GetDataFolder() + QStringLiteral("Browser/Option/") + name + QStringLiteral(".jpg");
    if (QFileInfo::exists(path))
        return QStringLiteral("file:") + path;
    return QStringLiteral("file:") + GetDataFolder() + QStringLiteral("Browser/Category/Unknown.jpg");
}

int TFormConfigManT::configurationCount() const
{
    TTemplateSet* ts = currentTemplateSet();
    return ts ? ts->NumofUTLS() : 0;
}

// Rebuilds the menu from the configuration names in list order, so it has to run after a
// configuration is added, renamed, moved or deleted. Without names the menu stays empty and has no
// base item.
void TFormConfigManT::BuildTiles()
{
    TTemplateSet* ts = currentTemplateSet();
    QStringList names;
    if (ts)
        ts->GetUTLSNameS(names);
    // The old menu goes first: make_unique builds the new one before the assignment would destroy
    // the old, and both would then share pnlOptions for a moment.
    ImageMenu.reset();
    ImageMenu = std::make_unique<TImageMenu>(pnlOptions, false,
                                             [this](TImageMenu*, TImageMenuItem* e) { tileClicked(e, false); });
    ImageMenu->OnImageDblClick = [this](TImageMenu*, TImageMenuItem* e) { tileClicked(e, true); };
    ImageMenu->SetMaxTopCols(8);
    ImageMenu->SetAllowSelect(true);
    ImageMenu->SetAllowUnknown(true);
    if (names.isEmpty())
        return;
    const QString part = ts->FQzPartNum;
    auto* first = new TImageMenuItem(names[0], nullptr, TilePicture(part, 1), nullptr, names[0]);
    ImageMenu->SetBase(first);
    TImageMenuItem* last = first;
    // Each item is given its predecessor, which chains the tiles in list order. Tile i shows
    // picture i + 1, as picture numbers count from 1.
    for (int i = 1; i < names.size(); ++i)
        last = new TImageMenuItem(names[i], last, TilePicture(part, i + 1), nullptr, names[i]);
    // After a deletion Option can point past the end; with 3 names left, an Option of 4 becomes 3.
    if (Option > names.size())
        Option = int(names.size());
    ImageMenu->ShowMenu(first);
    ImageMenu->SetSelected(Option - 1);
}

void TFormConfigManT::tileClicked(TImageMenuItem* item, bool doubleClick)
{
    if (!item)
        return;
    Option = item->ItemIndex() + 1;
    Apply();
    if (doubleClick)
        Finish();
}

// Option counts from 1 while the template set counts from 0, hence the - 1 here and in the other
// commands. Tiles are not rebuilt, just the selection moves, so this can run from within a tile's
// own click.
void TFormConfigManT::Apply()
{
    TJobSet* job = CurrentJob();
    if (!job)
        return;
    if (Option < 1)
        Option = 1;
    job->TemplateSet->MakeCurrentUTLS(Option - 1);
    RefreshView(true);
    job->SetAltered(true);
    ShowTemplateInfo();
    if (ImageMenu)
        ImageMenu->SetSelected(Option - 1);
}

// The order panel is settled first because the switch's state depends on it: with the panel hidden
// the switch shows "Across" whatever the job's list-down flag says.
void TFormConfigManT::RefreshView(bool listView)
{
    TJobSet* job = CurrentJob();
    TTemplateSet* ts = job ? job->TemplateSet : nullptr;
    const bool templateMode = EditingShell().GetTemplateMode();
    // The list of part-number families with an order switch of their own is
    // empty: the template's own ListOrder decides.
    pnlOrder->setVisible(Option != 1 && !templateMode && ts && ts->FListOrder);
    FSetting = true;
    selOrder->SetChecked(pnlOrder->isHidden() || !(job && job->JobInfo->FListDown));
    FSetting = false;
    // Executing the action is done just when its checked state differs from the one wanted, since
    // running it in the right state would turn the list view the other way.
    if (EditingShell().MainActionChecked(QStringLiteral("actViewLists")) != listView)
        EditingShell().ExecuteMainAction(QStringLiteral("actViewLists"));
    EditingShell().SetViewLabels(!listView);
    EditingShell().SetViewPrePrinting(!listView);
    EditingShell().RefreshImage();
}

// Keeps the shared switch value and the job's list-down flag opposite to each other: "Across"
// checked means FListDown is false. The job is marked altered only if its flag really changes, so
// showing the window does not by itself dirty a job that already agrees.
void TFormConfigManT::LabelOrderChanged()
{
    OptionsLabelOrderAcross() = selOrder->Checked();
    if (TJobSet* job = CurrentJob()) {
        const bool down = !selOrder->Checked();
        if (job->JobInfo->FListDown != down) {
            job->JobInfo->FListDown = down;
            job->SetAltered(true);
        }
    }
    RefreshView(true);
}

// In template mode a shifted template, or no template at all, blocks the four commands that change
// or apply the list. Renaming stays enabled because it touches just the name.
void TFormConfigManT::EditMenuOpening()
{
    TTemplateSet* ts = currentTemplateSet();
    const bool free = !EditingShell().GetTemplateMode() || (ts && !templateHasShift(*ts));
    for (QAction* a : {actNew, actApply, actPosition, actDelete})
        a->setEnabled(free);
    actRename->setEnabled(true);
}

// Loops until the name is free, offering the rejected name again as the start value. AUserName is
// written on success alone. The separators are removed before the tests, so "A,4@x" is checked and
// stored as "A4x", and a text of nothing but separators ends the call like a cancel.
bool TFormConfigManT::GetNewUTLSUserName(QString& AUserName)
{
    TTemplateSet* ts = currentTemplateSet();
    if (!ts)
        return false;
    QString name = AUserName;
    for (;;) {
        QString typed;
        if (!InputRequired(typed, QStringLiteral("Enter new configuration name."), QStringLiteral("Configuration Name"),
                           QStringLiteral("Configuration name"), name))
            return false;
        // Names never hold commas or at signs (they separate stored lists).
        typed.remove(QLatin1Char(','));
        typed.remove(QLatin1Char('@'));
        if (typed.trimmed().isEmpty())
            return false;
        name = typed;
        if (ts->GetUTLSBYUserName(name)) {
            ShowInfo(QStringLiteral("A configuration called '") + name + QStringLiteral("' already exists."));
            continue;
        }
        AUserName = name;
        return true;
    }
}

void TFormConfigManT::NewConfiguration()
{
    TTemplateSet* ts = currentTemplateSet();
    if (!ts)
        return;
    QString name = ts->GetUTLSUniqueUserName(QString());
    if (!GetNewUTLSUserName(name))
        return;
    ts->MakeNewUTLS(name);
    // The new configuration's place is read back from the set, so Option follows wherever
    // MakeNewUTLS put it.
    Option = ts->UserTemplateListSet->FPosition + 1;
    RefreshView(true);
    BuildTiles();
}

void TFormConfigManT::RenameConfiguration()
{
    TTemplateSet* ts = currentTemplateSet();
    if (!ts)
        return;
    if (Option < 1)
        Option = 1;
    TUserTemplateListSet* o = ts->GetUTLSBYPosition(Option - 1);
    if (!o)
        return;
    QString name = o->UserName();
    if (!GetNewUTLSUserName(name))
        return;
    o->SetUsername(name);
    BuildTiles();
    CurrentJob()->SetAltered(true);
}

// The dialog carries both positions as text, counted from 1. Text that is not a number fails toInt
// and moves nothing. With 3 configurations, typing 0 asks for index -1 and Option is clamped to 1,
// matching the place the model chooses.
void TFormConfigManT::PositionInList()
{
    TTemplateSet* ts = currentTemplateSet();
    if (!ts)
        return;
    if (Option < 1)
        Option = 1;
    TFormNewPos* dlg = FormNewPos();
    dlg->HOLDCURRENTPOSTEXT = QString::number(Option);
    dlg->HOLDNEWPOSTEXT = QString::number(Option);
    dlg->adjustSize();
    dlg->move(geometry().center() - dlg->rect().center());
    if (dlg->ShowModal() != plat::mrOk)
        return;
    bool ok = false;
    const int newPos = dlg->HOLDNEWPOSTEXT.toInt(&ok);
    // 0 passes the check; the model clamps it to the first place.
    if (ok && ts->MoveUTLSFromTo(Option - 1, newPos - 1)) {
        Option = std::clamp(newPos, 1, ts->NumofUTLS());
        BuildTiles();
    }
}

// The last remaining configuration cannot be deleted. A neighbour is made current before the
// chosen one is destroyed, so the job does not keep a destroyed configuration as current. Of 4,
// deleting number 2 applies 3, which then moves up to 2, so Option is set back to 2; deleting
// number 4 applies 3, and Option stays 3.
void TFormConfigManT::DeleteConfiguration()
{
    TTemplateSet* ts = currentTemplateSet();
    if (!ts || ts->NumofUTLS() <= 1)
        return;
    if (Option < 1)
        Option = 1;
    const int p = std::min(Option, ts->NumofUTLS());
    TUserTemplateListSet* doomed = ts->GetUTLSBYPosition(p - 1);
    if (!doomed)
        return;
    const QString name = doomed->UserName();
    const bool last = p == ts->NumofUTLS();
    Option = last ? p - 1 : p + 1;
    Apply();
    if (!ConfirmYesNo(QStringLiteral("Are you sure you want to delete configuration ") + QString::number(p) +
                      QStringLiteral(":\r\n'") + name + QStringLiteral("'?")))
        return;
    ts->DestroyUTLS(p - 1);
    // The neighbour after the deleted one moved up into its place.
    if (!last)
        Option = p;
    BuildTiles();
}

// Restores the list view that suits the shell's mode before the window goes. Modeless, the window
// is hidden and not destroyed, so FormConfigManT hands out the same one next time.
void TFormConfigManT::Finish()
{
    RefreshView(EditingShell().GetTemplateMode());
    if (isModal())
        SetModalResult(plat::mrOk);
    else
        hide();
}

// Option is reset before BuildTiles because that selects the tile Option names. The switch is set
// under FSetting, which mutes its handler, so LabelOrderChanged is called by hand afterwards to
// carry the remembered order into the job.
void TFormConfigManT::DoShow()
{
    mnuEdit->menuAction()->setVisible(EditingShell().GetTemplateMode());
    TBaseForm::DoShow();
    Option = 1;
    BuildTiles();
    if (ImageMenu)
        ImageMenu->SetSelected(0);
    FSetting = true;
    selOrder->SetChecked(OptionsLabelOrderAcross());
    FSetting = false;
    LabelOrderChanged();
    SpaceActionButtonsInPanel(pnlButtons);
}

// ResizeLoop stops re-entry, as laying out the tiles can itself cause another resize. Existing
// tiles are laid out again from the base item; an empty menu has none and is left alone.
void TFormConfigManT::resizeEvent(QResizeEvent* e)
{
    TBaseForm::resizeEvent(e);
    if (ResizeLoop || !isVisible())
        return;
    ResizeLoop = true;
    if (!ImageMenu)
        BuildTiles();
    else if (ImageMenu->Base())
        ImageMenu->ShowMenu(ImageMenu->Base());
    ResizeLoop = false;
}

void TFormConfigManT::closeEvent(QCloseEvent* e)
{
    RefreshView(EditingShell().GetTemplateMode());
    TBaseForm::closeEvent(e);
}

TFormConfigManT* FormConfigManT()
{
    if (!g_configMan)
        g_configMan = new TFormConfigManT(nullptr);
    return g_configMan.data();
}

void FreeFormConfigManT()
{
    delete g_configMan.data();
}
