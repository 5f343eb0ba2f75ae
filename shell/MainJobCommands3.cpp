/*
 * Runs the label and layout commands and keeps the job detail boxes tied to the open job. Dialogs
 * are filled from the job or the program options, and their values are written back only when the
 * user accepts. A job's header text lives in two places, the job description and a text field of
 * the header label, and both the header command and typing in the description box keep them
 * together. The options window and the label maker are reused between calls, so each command sets
 * the state it needs before showing them.
 */
#include "shell/MainJobCommands3.h"

#include "document/JobInfo.h"
#include "document/JobQueries.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/ListObj.h"
#include "document/TextField.h"
#include "document/TmpSet.h"
#include "editing/AlignDialogs.h"
#include "editing/EdObj.h"
#include "editing/MakeLab.h"
#include "editing/frmJobOptions.h"
#include "barcodes/BarData.h"
#include "foundation/ui/Confirm.h"
#include "foundation/PrnRec.h"
#include "foundation/Utils.h"
#include "platform/gdi/Canvas.h"
#include "printing/ui/FormOptions.h"
#include "shell/AppSettings.h"
#include "shell/Main.h"
#include "shell/NewJobWizard.h"
#include "shell/OneOrAll.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include <vector>

namespace {

// Runs the options window modally in a mode; true on OK.
bool runOptionsWindow(TformMain& main, TOptMode mode)
{
    // The stored options are loaded into the shared window on every call, so edits left over from
    // a cancelled run are not shown again. They travel back only on OK.
    TFormOptions& window = MainOptionsWindow(main);
    OptionsWindowFromAppOptions(window);
    window.SetOptMode(mode);
    const bool ok = window.ShowModal() == plat::mrOk;
    if (ok)
        AppOptionsFromOptionsWindow(window);
    return ok;
}

// The job's header list: its first user template list of one template whose
// name holds "HEADER" or "DETAIL".
TUserTemplateList* headerList(const TJobSet& job)
{
    // Without a list set the loop does not run and the result is null. Names are compared in upper
    // case, so "Header" matches too, and the first match wins.
    TUserTemplateListSet* set = job.GetUserTemplateListset();
    for (int i = 0; set && i < set->GetCount(); ++i) {
        TUserTemplateList* list = set->getUTL(i);
        const QString name = list ? list->UserName().toUpper() : QString();
        if (list && list->Count() == 1 && (name.contains(QLatin1String("HEADER")) || name.contains(QLatin1String("DETAIL"))))
            return list;
    }
    return nullptr;
}

TQzTextField* headerField(const TJobSet& job)
{
    TUserTemplateList* list = headerList(job);
    // The definition of a list's first template bears the list's name with 1 added: list "Header"
    // leads to "Header1". A missing definition, a missing field or a field that is not a text
    // field all give null.
    TLabelDefinition* def = list ? job.GetLabelDefinitionByUserName(list->UserName() + QLatin1Char('1')) : nullptr;
    return def ? dynamic_cast<TQzTextField*>(def->GetFieldByUserName(QStringLiteral("Field1"))) : nullptr;
}

// The description box types the header of a double-sided job.
void descriptionTyped(TformMain& main, const QString& text)
{
    TJobSet* job = CurrentJob();
    if (!job || !job->JobInfo)
        return;
    const QString& description = job->JobInfo->FJobDescription;
    // The first 11 characters decide, that is "Double side", and case counts. Other jobs ignore
    // what is typed here.
    if (text == description || description.left(11) != QStringLiteral("Double sided").left(11))
        return;
    job->JobInfo->FJobDescription = text;
    job->SetAltered(true);
    // The header label goes by one of two names; when neither is found, the description alone
    // changes.
    TLabelDefinition* def = job->GetLabelDefinitionByUserName(QStringLiteral("Header1"));
    if (!def)
        def = job->GetLabelDefinitionByUserName(QStringLiteral("Job Details1"));
    auto* field = def ? dynamic_cast<TQzTextField*>(def->GetFieldByUserName(QStringLiteral("Field1"))) : nullptr;
    if (field) {
        field->SetFixedText(text);
        field->SetFont(&BarcodeDefaultFont());
        field->SetAlignment(QStringLiteral("Centre"));
        field->SetMAXValue(-1);
        // Fitting has to measure the text, so it is left out while there is no canvas.
        if (PrnRec().Canvas)
            FitTextFieldHook()(*def, *field);
    }
    main.RefreshImage();
}

void connectJobDetailBoxes(TformMain& main)
{
    // textEdited reports typing by the user, not setText. Filling the boxes from the job, as
    // ShowJobDetails does, therefore does not write back or mark the job as changed.
    QObject::connect(main.EditJobDesc1, &QLineEdit::textEdited, &main,
                     [&main](const QString& text) { descriptionTyped(main, text); });
    // The setter is passed as a member pointer, so one function serves the three boxes. The job is
    // looked up at each edit because another one may have been opened since the connection was
    // made.
    auto templateBox = [&main](QLineEdit* box, void (TTemplateSet::*set)(const QString&)) {
        QObject::connect(box, &QLineEdit::textEdited, &main, [set](const QString& text) {
            if (TJobSet* job = CurrentJob(); job && job->TemplateSet)
                (job->TemplateSet->*set)(text);
        });
    };
    templateBox(main.EditApp1, &TTemplateSet::SetApplication);
    templateBox(main.EditTyp1, &TTemplateSet::SetTemplateName);
    templateBox(main.editQzp1, &TTemplateSet::SetQzPartNum);
}

} // namespace

TFormOptions& MainOptionsWindow(TformMain& main)
{
    if (TFormOptions* o = OptionsWindow())
        return *o;
    return *new TFormOptions(&main); // the main window frees it
}

void SizeSelection(TformMain& main)
{
    TSelectedBricks* selection = main.SelectedBricks();
    // Both "No change" choices change nothing and draw nothing.
    if (selection && ExecuteSize(*selection, &main))
        main.RefreshImage();
}

void AlignJobFields(TformMain& main)
{
    if (main.VuvizerodMode())
        return;
    TJobSet* job = CurrentJob();
    if (!job || !job->Labelset)
        return;
    TfrmJobOptions window(&main);
    // The job counts as changed only when the user accepted and AlignFields returned true;
    // pressing OK alone is not enough.
    if (window.EditAlignment() == plat::mrOk && job->Labelset->AlignFields(TextToAlignment(window.Alignment())))
        job->SetAltered(true);
    main.RefreshImage();
    main.raise();
}

void ColourOptions(TformMain& main)
{
    runOptionsWindow(main, optColour);
    // The window is shared and outlives this command, so it is put back into its normal mode
    // whether the user accepted or cancelled.
    MainOptionsWindow(main).SetOptMode(optOptions);
    main.RefreshImage();
}

void ProgramOptions(TformMain& main)
{
    if (runOptionsWindow(main, optOptions))
        main.UpdateMenus();
    main.RefreshImage();
}

void EditJobHeader(TformMain& main)
{
    TJobSet* job = CurrentJob();
    if (!job || !job->JobInfo)
        return;
    // Null when the job has no header label; the description then stands in for the header text,
    // both in the dialog and when saving.
    TQzTextField* field = headerField(*job);
    TfrmJobOptions window(&main);
    window.SetHeader(field ? field->FixedText() : job->JobInfo->FJobDescription);
    if (window.EditHeader() != plat::mrOk)
        return;
    // Text and alignment are set before the fit, which works on the field as it then stands. The
    // list is looked up again because headerField hands back the field without its label
    // definition, and the fit needs both.
    if (field) {
        field->SetFixedText(window.Header());
        field->SetAlignment(window.Alignment());
        if (TUserTemplateList* list = headerList(*job))
            if (TLabelDefinition* def = job->GetLabelDefinitionByUserName(list->UserName() + QLatin1Char('1')))
                FitTextFieldHook()(*def, *field);
    }
    job->JobInfo->FJobDescription = window.Header();
    job->SetAltered(true);
    // Setting the text from code does not raise textEdited, so descriptionTyped does not run on
    // top of this change.
    main.EditJobDesc1->setText(window.Header());
    main.RefreshImage();
}

void CreateLabels(TformMain& main)
{
    TJobSet* job = CurrentJob();
    TSelectedBricks* selection = main.SelectedBricks();
    if (!job || !job->TemplateSet || !selection)
        return;
    const std::vector<TDocItem>& items = selection->BrickList();
    // Null for an empty selection. A dynamic_cast of null gives null, so the test for a user
    // template below also catches the case of nothing selected.
    TBrick* first = items.empty() ? nullptr : items.front().brick;
    const bool templatesSelected =
        first && (dynamic_cast<TUserTemplate*>(first) || dynamic_cast<TCutTemplate*>(first));
    if (main.GetTemplateMode() && templatesSelected)
        ShowInfoOK(QStringLiteral("Creating Label definition in Template Mode."));
    // The first item decides whether the command goes on. Items of other kinds further back in the
    // selection are left out when the templates are collected.
    if (!dynamic_cast<TUserTemplate*>(first)) {
        ShowInfo(QStringLiteral("Select one or more Templates first."));
        return;
    }
    std::vector<TBrick*> templates;
    for (const TDocItem& item : items)
        if (dynamic_cast<TUserTemplate*>(item.brick))
            templates.push_back(item.brick);
    // With one template selected the user chooses between that one and its whole list; with
    // several selected, the selection itself is taken as the answer.
    if (items.size() == 1) {
        TFormONEORALL choice(&main);
        if (choice.ShowModal() != plat::mrOk)
            return;
        if (choice.RadioButtonALL->isChecked())
            if (TUserTemplateList* list = job->TemplateSet->GetUserTemplateListContaining(first)) {
                // Selection and vector are both emptied before the list is added, since the list
                // contains the first template as well and it would otherwise appear twice. A list
                // of 24 templates thus gives 24 entries, not 25.
                selection->ClearNOReDraw();
                templates.clear();
                for (int i = 0; i < list->Count(); ++i) {
                    templates.push_back(list->GetBrick(i));
                    selection->Add({list->GetBrick(i), nullptr}, false);
                }
            }
    }
    // One maker for the main window's life: it reopens with the values last accepted.
    auto* maker = main.findChild<TFormMakeLAB*>(QString(), Qt::FindDirectChildrenOnly);
    if (!maker)
        maker = new TFormMakeLAB(&main);
    // Set before each showing, because the kept window still holds the templates of the previous
    // call.
    maker->SelectedUserTemplates = templates;
    if (maker->ShowModal() == plat::mrOk) {
        job->SetAltered(true);
        main.RefreshImage();
        main.UpdateMenus();
    }
}

void InstallMainJobCommands3(TformMain& main)
{
    main.SetCommandHandler(QStringLiteral("actEditSize"), [&main] { SizeSelection(main); });
    main.SetCommandHandler(QStringLiteral("actEditAlign"), [&main] { AlignJobFields(main); });
    main.SetCommandHandler(QStringLiteral("actEditColourCoding"), [&main] { ColourOptions(main); });
    main.SetCommandHandler(QStringLiteral("actSetOptions"), [&main] { ProgramOptions(main); });
    main.SetCommandHandler(QStringLiteral("actEditHeader"), [&main] { EditJobHeader(main); });
    main.SetCommandHandler(QStringLiteral("actEditCreateLabels"), [&main] { CreateLabels(main); });
    InstallNewJobCommands(main);
    connectJobDetailBoxes(main);
}
