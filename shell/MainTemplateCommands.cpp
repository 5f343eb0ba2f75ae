/*
 * Carries out the main window's template commands: making, opening and reloading templates,
 * editing their details, cutting them into grids, attaching pre-print labels and converting object
 * files to text. Commands work on the template set of the current job and on the window's
 * selection, both looked up when the command runs, and mostly end by redrawing the page. A dialog
 * is run modally and its values are taken over only when it closes with OK.
 * InstallMainTemplateCommands binds the functions to the window's action names and has to run
 * before the menu can reach them.
 */
#include "shell/MainTemplateCommands.h"

#include "document/DocumentHooks.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/PrePrint.h"
#include "document/TmpSet.h"
#include "editing/ConfigManT.h"
#include "editing/EdObj.h"
#include "editing/FormSELECT.h"
#include "editing/JobOptions.h"
#include "editing/MakeTemp.h"
#include "editing/NewLabSize.h"
#include "editing/LabMan.h"
#include "editing/TLISTMAN.h"
#include "editing/TempDetails.h"
#include "foundation/ui/Confirm.h"
#include "foundation/Features.h"
#include "foundation/FileUtil.h"
#include "platform/rtl/Ansi.h"
#include "platform/rtl/Exception.h"
#include "platform/vcl/ComponentStream.h"
#include "platform/vcl/ObjectText.h"
#include "shell/Browser.h"
#include "shell/Main.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <algorithm>
#include <memory>
#include <vector>

// The table is made at the first call, so it can be filled at any point of the start-up.
TTemplateCommandHooks& TemplateCommandHooks()
{
    static TTemplateCommandHooks hooks;
    return hooks;
}

namespace {

// Null both without a job and with a job that has no template set, so one test by the caller
// covers the two cases.
TTemplateSet* currentTemplateSet()
{
    TJobSet* job = CurrentJob();
    return job ? job->TemplateSet : nullptr;
}

bool hasTemplateFileName(const TformMain& main)
{
    // A single blank names the folder of a new template, not a file.
    return !FileNameWithoutExt(main.TemplateFullFileName()).trimmed().isEmpty();
}

// The start tiles lie over the page exactly while the job has no template.
void followTemplate(TformMain& main)
{
    TJobSet* job = CurrentJob();
    main.SetCaption(true); // the command update rebuilds the tiles and shows them without a template
    if (job && job->TemplateExists())
        main.HideGraphicMenu();
}

// Keeps the order of the selection and leaves out entries without a brick. The pointers are
// borrowed and are valid only as long as the bricks themselves.
std::vector<TBrick*> selectedBricks(TformMain& main)
{
    std::vector<TBrick*> bricks;
    if (TSelectedBricks* sel = main.SelectedBricks())
        for (const TDocItem& item : sel->BrickList())
            if (item.brick)
                bricks.push_back(item.brick);
    return bricks;
}

// The first selected item decides whether the selection is of cut templates.
bool firstSelectedIsCutTemplate(TformMain& main)
{
    // The count is tested before front() is taken, which an empty list does not allow. An entry
    // without a brick gives a null cast and so counts as no cut template.
    TSelectedBricks* sel = main.SelectedBricks();
    return sel && sel->GetCount() > 0 && dynamic_cast<TCutTemplate*>(sel->BrickList().front().brick);
}

// Name of the dynamic property on the "select all" action that remembers its state between runs.
const char* const kSelectAllChecked = "qvSelectAllChecked";

} // namespace

// Offers to save the present template, asks for size and texts, and leaves the rest to a callback
// given to NewTemplate. The texts are captured by value, so the callback does not depend on the
// dialog or its edit boxes.
void NewTemplateCommand(TformMain& main)
{
    if (!HasFeature(swTemplateEdit) || !QuerySaveTemplate())
        return;
    TfrmTempDetails details(&main);
    const TTemplateInfoBoxes boxes = main.GetTemplateInfo();
    details.edApp->setText(boxes.Application);
    details.edTyp->setText(boxes.Type);
    details.edOrd->setText(boxes.OrderCode);
    if (details.ShowModal() != plat::mrOk)
        return;
    // Starts from the window's present values and replaces the three texts that the dialog edits.
    TTemplateInfoBoxes typed = main.GetTemplateInfo();
    typed.Application = details.edApp->text();
    typed.Type = details.edTyp->text();
    typed.OrderCode = details.edOrd->text();
    const QString remarks = details.edRemarks->text();
    NewTemplate(details.PaperMuWidth, details.PaperMuHeight, [&main, typed, remarks] {
        if (TSelectedBricks* sel = main.SelectedBricks())
            sel->ClearNOReDraw();
        const QString folder = QFileInfo(main.TemplateFullFileName()).path();
        // For a bare file name QFileInfo gives "." as the path, which is treated like having no
        // folder. So "/t/a.qzt" becomes "/t/", while "a.qzt" or an empty name becomes a single
        // blank.
        const bool noFolder = main.TemplateFullFileName().trimmed().isEmpty() || folder == QLatin1String(".");
        main.SetTemplateFullFileName(noFolder ? QStringLiteral(" ") : folder + QLatin1Char('/'));
        main.SetTemplateMode(true);
        // Looked up inside the callback, so that the texts go to the set that is current then and
        // not to the one from before the command.
        if (TTemplateSet* ts = currentTemplateSet()) {
            ts->SetApplication(typed.Application);
            ts->SetTemplateName(typed.Type);
            ts->SetQzPartNum(typed.OrderCode);
            ts->SetRemarks(remarks);
        }
        main.ShowJobDetails();
        main.PutImagePaperOnPanel();
        main.ShowMainPanel();
        followTemplate(main);
    });
}

void OpenTemplateCommand(TformMain& main)
{
    // When a close command is installed it deals with the open job. Without one the save question
    // is asked here, and a refusal ends the command before anything is loaded.
    if (main.HasCommandHandler(QStringLiteral("actFileClose")))
        main.ExecuteMainAction(QStringLiteral("actFileClose"));
    else if (!QuerySaveJob())
        return;
    if (!OpenTemplate(QString(), false))
        return;
    main.SetTemplateMode(main.TemplateEditMode());
    followTemplate(main);
    main.RefreshImage();
}

// An empty name means the template that is open now. The result of loading is passed on as the
// template mode, so a failed load switches that mode off.
void ReopenTemplateCommand(TformMain& main, const QString& fileName)
{
    const QString file = fileName.isEmpty() ? main.TemplateFullFileName() : fileName;
    main.SetTemplateMode(OpenTemplateFile(file));
    followTemplate(main);
}

void RefreshTemplateCommand(TformMain& main)
{
    if (!hasTemplateFileName(main)) {
        ShowInfo(QStringLiteral("Please save this template at least once before using Refresh. Once it has been "
                                "named, this refresh function will auto-save before reloading."));
        return;
    }
    // Reloading after a save that failed would throw the edits away.
    if (!fnTemplateSaveSuccessful())
        return;
    main.SetTemplateMode(OpenTemplateFile(main.TemplateFullFileName()));
    followTemplate(main);
    main.RefreshImage();
}

void ReloadTemplateCatalogueCommand(TformMain& main)
{
    // The guard clears LoadingTemplates on every way out, including the early return below and an
    // exception from a hook.
    struct Loading {
        TformMain& m;
        explicit Loading(TformMain& w) : m(w) { m.LoadingTemplates = true; }
        ~Loading() { m.LoadingTemplates = false; }
    } loading(main);
    if (MainHooks().ReloadTemplateCatalogue)
        MainHooks().ReloadTemplateCatalogue(true);
    // Outside job mode the work ends with the reloaded catalogue, as there is no job whose
    // template should follow it.
    TJobSet* job = CurrentJob();
    if (!main.JobMode() || !job || !job->TemplateSet)
        return;
    // Assigning the catalogue's template could change the job's altered mark, so the mark is kept
    // here and put back afterwards. A reload thus neither makes an unchanged job look edited nor
    // hides real edits.
    const bool changed = job->GetAltered();
    const QString browserFile = FormBrowser ? QFileInfo(FormBrowser->CurrentFile).fileName() : QString();
    DocumentHooks().AssignCatalogueTemplate(browserFile, job->TemplateSet->FTYP, *job->TemplateSet);
    job->SetAltered(changed);
}

// Fills the details dialog from the window's boxes and the template set, and on OK writes the
// answers back to both. The job needs no null test of its own, because a template set is found
// only through a job.
void TemplateDetailsCommand(TformMain& main)
{
    TJobSet* job = CurrentJob();
    TTemplateSet* ts = currentTemplateSet();
    if (!ts)
        return;
    TfrmTempDetails details(&main);
    TTemplateInfoBoxes boxes = main.GetTemplateInfo();
    details.edApp->setText(boxes.Application);
    details.edTyp->setText(boxes.Type);
    details.edOrd->setText(boxes.OrderCode);
    details.PaperMuWidth = ts->GetPaperMuWidth();
    details.PaperMuHeight = ts->GetPaperMuHeight();
    details.edGuide->setText(ts->FGuide);
    details.edRemarks->setText(ts->FRemarks);
    if (details.ShowModal() == plat::mrOk) {
        // The size is written only when one of the two measures differs, so confirming the dialog
        // with the old size does not set the job's altered mark here.
        if (details.PaperMuWidth != ts->GetPaperMuWidth() || details.PaperMuHeight != ts->GetPaperMuHeight()) {
            ts->SetPaperMuWidth(details.PaperMuWidth);
            ts->SetPaperMuHeight(details.PaperMuHeight);
            job->SetAltered(true);
        }
        // The boxes show the template set's identity again at every command
        // update: it takes the texts too.
        ts->SetApplication(details.edApp->text());
        ts->SetTemplateName(details.edTyp->text());
        ts->SetQzPartNum(details.edOrd->text());
        const std::pair<QLineEdit*, QString> edits[] = {{main.EditApp1, details.edApp->text()},
                                                        {main.EditTyp1, details.edTyp->text()},
                                                        {main.editQzp1, details.edOrd->text()}};
        // Boxes that already show the text keep their modified state. For the others the order
        // matters: QLineEdit::setText clears the modified flag, so setModified has to come after
        // it.
        for (const auto& [box, text] : edits) {
            if (box->text() == text)
                continue;
            box->setText(text);
            box->setModified(true);
        }
        // Only a thermal job keeps a guide text; for other jobs OK empties it.
        ts->FGuide = job->GetThermal() ? details.edGuide->text() : QString();
        ts->SetRemarks(details.edRemarks->text());
        job->SetTemplateSetAltered(true);
        main.PutImagePaperOnPanel();
        main.RefreshImage();
    }
    main.UpdateStatusBarMain();
    main.SetCaption(false); // a command update would refill the boxes and drop their modified marks
}

void CreateCutTemplatesCommand(TformMain& main)
{
    TformMakeCT editor(&main);
    if (editor.ShowModal() != plat::mrOk)
        return;
    main.Action(QStringLiteral("actViewTemplates"))->setChecked(true);
    main.UpdateMenus();
    QAction* selectAll = main.Action(QStringLiteral("actTempCutSelAll"));
    // Clearing the remembered state makes the next call take its selecting branch. If it were
    // still true from an earlier run, that call would only clear the selection and the new cut
    // templates would stay unselected.
    selectAll->setProperty(kSelectAllChecked, false);
    SelectAllCutTemplatesCommand(main);
}

void CreateUserTemplatesCommand(TformMain& main)
{
    if (!firstSelectedIsCutTemplate(main)) {
        ShowInfo(QStringLiteral("Select one or more cut Templates first."));
        return;
    }
    TFormMakeUT editor(&main);
    // Only the first item was tested above, so a mixed selection can get this far. Bricks of other
    // kinds are left out here.
    for (TBrick* b : selectedBricks(main))
        if (dynamic_cast<TCutTemplate*>(b))
            editor.SelectedCutTemplates.push_back(b);
    if (editor.ShowModal() != plat::mrOk)
        return;
    main.Action(QStringLiteral("actTempShowUser"))->setChecked(true);
    main.UpdateMenus();
    main.RefreshImage();
}

void SelectAllCutTemplatesCommand(TformMain& main)
{
    // The command keeps its own check: a checkable action has already
    // toggled itself by the time it runs.
    QAction* action = main.Action(QStringLiteral("actTempCutSelAll"));
    const bool wasChecked = action->property(kSelectAllChecked).toBool();
    TSelectedBricks* sel = main.SelectedBricks();
    TTemplateSet* ts = currentTemplateSet();
    if (sel) {
        // The selection is emptied in both directions. When the state was checked, that is the
        // whole job; otherwise every cut template is then added to the empty selection.
        sel->Clear();
        if (!wasChecked && ts && ts->GetCutTemplateList()) {
            TCutTemplateList* cuts = ts->GetCutTemplateList();
            for (int i = 0; i < cuts->Count(); ++i)
                sel->ChangeStatus({cuts->GetBrick(i), nullptr});
        }
    }
    // The check mark follows what really got selected. With no cut templates it stays off, so the
    // next run tries to select again instead of clearing.
    const bool checked = sel && sel->GetCount() > 0;
    action->setProperty(kSelectAllChecked, checked);
    action->setChecked(checked);
    main.RefreshImage();
    main.UpdateMenus();
}

// Replaces the selected cut templates by a new grid that starts from their present layout. All
// refusals and the question come before the bricks are destroyed, so leaving early changes
// nothing; after that point a cancelled editor has to rebuild them from copies.
void RegridCutTemplatesCommand(TformMain& main)
{
    TTemplateSet* ts = currentTemplateSet();
    TSelectedBricks* sel = main.SelectedBricks();
    if (!ts || !sel || !firstSelectedIsCutTemplate(main)) {
        ShowInfo(QStringLiteral("Select Cut Templates to edit."));
        return;
    }
    std::vector<TBrick*> bricks = selectedBricks(main);
    // True as soon as one selected cut template contains a user template, which is when the
    // deletion has to be confirmed.
    const bool holdsUserTemplates = std::any_of(bricks.begin(), bricks.end(), [ts](TBrick* b) {
        std::vector<TBrick*> inside;
        if (dynamic_cast<TCutTemplate*>(b))
            ts->GetUserTemplateListSet()->GetItemsin(b, inside);
        return !inside.empty();
    });
    if (holdsUserTemplates &&
        !ConfirmYesNo(QStringLiteral("This operation will delete all the User Templates\r\nthat are contained by the "
                                     "Selected Cut Templates.\r\n\r\nDo you wish to continue?"),
                      QStringLiteral("Confirm deletion")))
        return;
    TBrickGrid grid;
    // Margins, gaps and counts for the editor can be derived only from a regular arrangement, so
    // anything else is refused while the bricks still exist.
    if (!DetectBrickGrid(bricks, grid)) {
        ShowInfo(QStringLiteral("Selected items are not in a grid."));
        return;
    }
    // The cut templates as they were, for a cancelled editor, with the
    // pre-print labels they showed (the definitions outlive the bricks).
    auto kept = std::make_unique<TCutTemplateList>(nullptr);
    // Holds one entry for each brick, null ones included, so that an index here matches the same
    // index in the kept copies.
    std::vector<TLabelDefinition*> labels;
    for (TBrick* b : bricks) {
        kept->MakeCutTemplate(b->muLeft(), b->muTop(), b->GetmuWidth(), b->GetmuHeight());
        labels.push_back(static_cast<TTemplateBrick*>(b)->LabelDefinition());
    }
    // The pointers in bricks must not be used after this call.
    sel->DestroyBricks();

    TTemplateListParams p;
    p.FByPitch = true;
    p.LeftMargin = grid.Left;
    p.TopMargin = grid.Top;
    p.LabelsAcross = grid.Columns;
    p.LabelsDown = grid.Rows;
    p.LabelWidth = grid.Width;
    p.LabelHeight = grid.Height;
    p.HGap = grid.HGap;
    p.VGap = grid.VGap;
    p.HPitch = grid.Width + grid.HGap;
    p.VPitch = grid.Height + grid.VGap;
    // The far margins are what the grid leaves of the paper. With Left 5000, 3 columns, width
    // 50000 and gap 2000 the pitch is 52000 and the grid ends at 5000 + 2 * 52000 + 50000 =
    // 159000, so paper 210000 wide leaves 51000.
    p.RightMargin = ts->GetPaperMuWidth() - (grid.Left + (grid.Columns - 1) * p.HPitch + grid.Width);
    p.BottomMargin = ts->GetPaperMuHeight() - (grid.Top + (grid.Rows - 1) * p.VPitch + grid.Height);
    TformMakeCT editor(&main);
    editor.SetOpeningParams(p);
    if (editor.ShowModal() != plat::mrOk) {
        TCutTemplateList* cuts = ts->GetCutTemplateList();
        // The count before the copies are added tells where they begin. With 4 cut templates left
        // and 3 restored, bricks 4 to 6 take labels 0 to 2. This relies on the copies being
        // appended in their order; the size test keeps the index inside the labels.
        const int first = cuts->Count();
        ts->AddCutTemplateList(kept.get());
        for (int i = first; i < cuts->Count() && size_t(i - first) < labels.size(); ++i)
            if (labels[size_t(i - first)])
                static_cast<TTemplateBrick*>(cuts->GetBrick(i))->SetLabelDefinition(labels[size_t(i - first)]);
    }
    main.RefreshImage();
}

// Adds a pre-print label definition to the job in the size confirmed in the dialog. The first
// selected brick, if there is one, supplies the size proposed.
void CreatePrePrintLabelCommand(TformMain& main)
{
    TJobSet* job = CurrentJob();
    if (!job || !job->TemplateSet)
        return;
    TFormNEWLABSIZE size(&main);
    const std::vector<TBrick*> bricks = selectedBricks(main);
    if (!bricks.empty()) {
        size.LABELDEFMUWIDTH = bricks.front()->GetmuWidth();
        size.LABELDEFMUHEIGHT = bricks.front()->GetmuHeight();
    }
    if (size.ShowModal() != plat::mrOk)
        return;
    ShowInfo(QStringLiteral("New Label def Width =") + QString::number(size.LABELDEFMUWIDTH) +
             QStringLiteral(" Height =") + QString::number(size.LABELDEFMUHEIGHT));
    job->MakePreprintLabelDefinition(size.LABELDEFMUWIDTH, size.LABELDEFMUHEIGHT, QStringLiteral("PrePrint"));
    // An open label editor shows the new label at once, ready to draw on.
    if (TFormLabMan* editor = FormLabManIfMade(); editor && editor->isVisible())
        editor->RefreshLabNamesCombo(QStringLiteral("PrePrint"));
    main.RefreshImage();
}

void ApplyPrePrintLabelCommand(TformMain& main)
{
    TTemplateSet* ts = currentTemplateSet();
    if (!ts)
        return;
    QStringList names;
    ts->GetPrePrintLabelDefinitionNameS(names);
    TFormSELECT select(&main);
    select.setWindowTitle(QStringLiteral("Pre print Labels."));
    select.lblHeader->setText(QStringLiteral("Pre print Labels."));
    select.SetLabel(QStringLiteral("Select Label to apply."));
    select.SetCounterNames(QString(), names, {});
    // The label editor's current label, if that window was made.
    const TFormLabMan* editor = FormLabManIfMade();
    const TLabelDefinition* current = editor ? editor->CurrentLabel() : nullptr;
    if (current) {
        // findText gives -1 for a name that is not in the list, for example when the editor's
        // label is no pre-print label; the box then keeps its own choice.
        const int at = select.cmbCounterNames->findText(current->UserName());
        if (at >= 0)
            select.cmbCounterNames->setCurrentIndex(at);
    }
    if (select.ShowModal() != plat::mrOk)
        return;
    // The definition is found again by the name shown in the box. Nothing is applied when no
    // definition has that name, as with an empty list.
    TLabelDefinition* chosen = ts->GetPrePrintLabelDefinitionBYUserName(select.cmbCounterNames->currentText());
    if (!chosen)
        return;
    for (TBrick* b : selectedBricks(main))
        if (auto* t = dynamic_cast<TTemplateBrick*>(b))
            t->SetLabelDefinition(chosen);
    ts->SetAltered(true);
    main.RefreshImage();
}

void ConfigurationsManagerCommand(TformMain& main)
{
    TTemplateSet* ts = currentTemplateSet();
    // A single shift that is not zero is enough to refuse, but only in template mode.
    if (main.GetTemplateMode() && ts &&
        (ts->FTemplatemuLeftShift || ts->FTemplatemuTopShift || ts->FTemplatemuWidthShift ||
         ts->FTemplatemuHeightShift)) {
        ShowInfo(QStringLiteral("Cannot create multiple configurations with temporary fine adjustmets pending.\r\n"
                                "Either FIX adjustments or set all adjustment values to zero."));
        return;
    }
    // The window is not modal, so the command returns at once. Raising and activating bring it
    // forward when it was already open behind others.
    QWidget* w = FormConfigManT();
    w->show();
    w->raise();
    w->activateWindow();
}

// Writes a text form of an object file beside it and returns the new file's path, or an empty
// string when nothing was converted. Files ending in .txt are refused, since the target would have
// the same name as the source.
QString ObjectFileToText(const QString& fileName)
{
    const QFileInfo fi(fileName);
    if (fi.suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0) {
        ShowInfo(QStringLiteral("Can't convert .txt files."));
        return QString();
    }
    // completeBaseName drops only the last extension, so "/t/a.b.qzt" gives "/t/a.b.txt".
    const QString target = fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".txt");
    try {
        QString text;
        // suffix() comes without its dot, so one is put in front before the comparison, which
        // ignores case.
        if (QLatin1Char('.') + fi.suffix().toLower() == TemplateFileExt().toLower()) {
            // A template is loaded into a temporary job and streamed out again, so the text
            // describes the loaded template set and not the file's own bytes. The holder has to
            // live until WriteComponent is done.
            TJobSet holder(nullptr);
            if (!holder.LoadTemplateSet(fileName))
                return QString(); // it said why
            const QByteArray binary = plat::WriteComponent(*holder.TemplateSet);
            qsizetype pos = 0;
            text = plat::ObjectBinaryToText(binary, pos);
        } else {
            TLockedStream in;
            if (!in.LoadFromFile(fileName, DataFileKey()))
                return QString();
            const QByteArray binary = in.Content();
            qsizetype pos = 0;
            // Such a file can hold several objects one after another. Each call continues at pos,
            // where the last one stopped, and the loop ends with the data or after four objects.
            for (int i = 0; i < 4 && pos < binary.size(); ++i)
                text += plat::ObjectBinaryToText(binary, pos);
        }
        // The text is saved through the same kind of stream and with the same key as the data
        // files are read.
        TLockedStream out;
        out.SetContent(plat::ToAnsi(text));
        out.SaveToFile(target, DataFileKey());
    } catch (const plat::Exception& e) {
        ShowInfo(QStringLiteral("Unable to convert ") + fi.fileName() + QStringLiteral(":\r\n") + e.Message());
        return QString();
    }
    return target;
}

void ObjToTextCommand(TformMain& main)
{
    QString file;
    // A hook, when set, supplies the file name in place of the file dialog. An empty name from
    // either means that nothing is converted.
    if (TemplateCommandHooks().ObjToTextFile)
        file = TemplateCommandHooks().ObjToTextFile();
    else
        file = QFileDialog::getOpenFileName(&main, QStringLiteral("Open"), main.TemplateFolder,
                                            QStringLiteral("Templates (*.QZT *.qzt);;Jobs (*.QZJ *.qzj);;"
                                                           "Group Registries (*.QZG *.qzg);;All files (*)"));
    if (!file.isEmpty())
        ObjectFileToText(file);
}

void ShowTemplateListManager(TformMain& main, QWidget* window)
{
    // The mark is kept on the window itself, so later calls leave it wherever the user has moved
    // it.
    const bool first = !window->property("qvPlaced").toBool();
    window->show();
    // Placed once shown: its size is known only then.
    if (first) {
        window->setProperty("qvPlaced", true);
        const QRect m = main.frameGeometry();
        const QSize own = window->frameGeometry().size();
        // The window goes to the left of the main window as far as the space allows: with the main
        // window at 500 and a width of 400 it lands at 100, while at 300 the result of -100 is
        // raised to 0.
        window->move(std::max(0, m.left() - own.width()), std::max(0, m.top() + own.height()));
    }
    window->raise();
    window->activateWindow();
}

void InstallMainTemplateCommands(TformMain& main)
{
    // The handlers keep a reference to the window, so they must not be run after it is gone.
    auto set = [&main](const char* name, std::function<void()> run) {
        main.SetCommandHandler(QLatin1String(name), std::move(run));
    };
    set("actTempNew", [&main] { NewTemplateCommand(main); });
    set("actTempOpen", [&main] { OpenTemplateCommand(main); });
    set("actTempReopen", [&main] { ReopenTemplateCommand(main, QString()); });
    set("actTempRefresh", [&main] { RefreshTemplateCommand(main); });
    set("actTempReloadXML", [&main] { ReloadTemplateCatalogueCommand(main); });
    set("actTempNotes", [&main] { TemplateDetailsCommand(main); });
    set("actTempCutCreate", [&main] { CreateCutTemplatesCommand(main); });
    set("actTempUserCreate", [&main] { CreateUserTemplatesCommand(main); });
    set("actTempEditSel", [&main] { RegridCutTemplatesCommand(main); });
    set("actTempCreatePPLabel", [&main] { CreatePrePrintLabelCommand(main); });
    set("actTempApplyLabel", [&main] { ApplyPrePrintLabelCommand(main); });
    set("actTempListMan", [&main] { ShowTemplateListManager(main, FormTLISTMAN()); });
    set("actTempConfigManager", [&main] { ConfigurationsManagerCommand(main); });
    set("actTempConvTypeToQzPN", [] {});
    QAction* selectAll = main.Action(QStringLiteral("actTempCutSelAll"));
    // Only a checkable action can show the check mark that SelectAllCutTemplatesCommand sets.
    selectAll->setCheckable(true);
    set("actTempCutSelAll", [&main] { SelectAllCutTemplatesCommand(main); });

    // Development.
    set("actDevObjToText", [&main] { ObjToTextCommand(main); });
    set("actDevSaveTemplateFromJob", [&main] {
        main.ExecuteMainAction(QStringLiteral("actFileSaveAs"));
        main.SetCaption(true);
    });
    set("actDevAddPrintLog", [] {});
    set("actDevTestForm", [] {});
}
