// The designer's clipboard, find and data commands: copy and paste of
// objects, finding a text among the job's data, copying data between
// fields and repeating the last line, saving a picture, and the save and
// help commands.
#include "workshop/frmWorkshop.h"

#include "designer/DesignBoxPicture.h"
#include "designer/ui/DesignBoxWidget.h"
#include "designitems/DesignBoxHelper.h"
#include "designitems/Design_Ridurado_Functions.h"
#include "designitems/Design_Ridurado_Items.h"
#include "document/CNTSet.h"
#include "document/CntSetHelpers.h"
#include "document/CopiedJob.h"
#include "document/DataStreams.h"
#include "document/JobQueries.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/NamedControlHelper.h"
#include "document/TextField.h"
#include "foundation/ProductInfo.h"
#include "foundation/ui/Confirm.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "workshop/frmWorkshopCopyData.h"
#include "workshop/model/WorkshopPaging.h"

#include <QAction>
#include <QFileDialog>
#include <QLineEdit>

#include <algorithm>
#include <limits>

namespace {

const QString kClipTitle = QStringLiteral("Vuzer Ovodirod");
const QString kNotFound = QStringLiteral("Text Not Found");
const QString kOneField =
    QStringLiteral("Copy & move functions are only valid when there is more than one data field in the job");

void clipInfo(const QString& text, const QString& header = kClipTitle)
{
    ShowInfo(text, header, ProductInfo().ApplicationTitle);
}

bool clipAsk(const QString& text, const QString& header = kClipTitle)
{
    return ConfirmYesNo(text, header, ProductInfo().ApplicationTitle);
}

QString notInSelectedQuestion(const QString& text)
{
    return plat::Format(QStringLiteral("The text \"%s\" was not found in the selected data-fields"), text) +
           QStringLiteral("\r\n\r\n") + QStringLiteral("Do you want to search in all the data fields?");
}

bool isWildcard(const QString& text)
{
    return text.endsWith(QLatin1Char('*')) || text.endsWith(QLatin1Char('%'));
}

// The function-local static holds one replacement dialog for the whole program, not one for each
// form. It is returned by reference so that the setter can assign to it; while it is empty,
// actCopyDataExecute opens its built-in window.
TfrmWorkshop::TCopyDataDialog& copyDataDialog()
{
    static TfrmWorkshop::TCopyDataDialog d;
    return d;
}

TWorkshopPictureDialog& savePictureDialog()
{
    static TWorkshopPictureDialog d;
    return d;
}

// Finds a counter by identity, not by name, because the copy events take positions in the set
// rather than pointers. A null counter ends the loop before its first step and gives -1, the same
// answer as a counter that is not in the set.
int counterIndexOf(const TCounterSet& set, const TCounter* c)
{
    for (int i = 0; c && i < set.NumOfCounters(); ++i)
        if (set.getCounter(i) == c)
            return i;
    return -1;
}

} // namespace

// Passing an empty function brings the built-in window back.
void TfrmWorkshop::SetCopyDataDialog(TCopyDataDialog dialog) { copyDataDialog() = std::move(dialog); }

void TfrmWorkshop::SetSavePictureDialog(TWorkshopPictureDialog dialog) { savePictureDialog() = std::move(dialog); }

void TfrmWorkshop::bindClipboardCommands()
{
    // A command whose action is not found by name is skipped, so a missing action leaves it
    // unbound without an error. The form is the context object of the connection, which therefore
    // ends with the form.
    const auto on = [this](const char* name, std::function<void()> run) {
        if (QAction* a = Action(QLatin1String(name)))
            connect(a, &QAction::triggered, this, [run] { run(); });
    };
    on("actEditCopy", [this] { actEditCopyExecute(); });
    on("actEditPaste", [this] { actEditPasteExecute(); });
    // A read-only search box makes the command do nothing. Build numbers count from 1 and build
    // indexes from 0, so build 3 is searched as index 2.
    on("actFindText", [this] {
        if (!SearchBox2->isReadOnly()) {
            SearchBox1->setText(SearchBox2->text());
            FindText(SearchBox2->text(), CurrentBuild() - 1, false);
        }
    });
    on("actCopyData", [this] { actCopyDataExecute(); });
    on("actGraphicSaveToFile", [this] { actGraphicSaveToFileExecute(); });
    on("actHelp", [this] { actHelpExecute(); });
}

// --- clipboard --------------------------------------------------------------

void TfrmWorkshop::actEditCopyExecute()
{
    // Checked before the selection, so where copying is not allowed the user is not told to select
    // something either.
    if (!FDesignBox->ClipboardOptions().Contains(TDesignBoxClipboardOption::coAllowCopy))
        return;
    if (FDesignBox->SelCount() == 0) {
        clipInfo(QStringLiteral("Please select an object or objects to copy"));
        return;
    }
    FDesignBox->Copy();
}

void TfrmWorkshop::actEditPasteExecute()
{
    // The canvas hands the items to its paste filter (BeforePasteItems)
    // first; the pasted items are finished by AfterClipboard.
    if (FDesignBox->canPaste())
        FDesignBox->Paste();
}

// --- find -------------------------------------------------------------------

bool TfrmWorkshop::FindText(const QString& text, int buildIndex, bool all)
{
    // The text enters the history before the search, whether or not it is found later. The
    // duplicate test also keeps the second pass, which calls this method again with the same text,
    // from adding it twice.
    if (!text.isEmpty() && !fSearchHistory.contains(text)) {
        fSearchHistory << text;
        fSearchHistory.sort();
    }
    TJobSet* j = CurrentJob();
    if (!j || !j->CounterSet || text.isEmpty())
        return false;
    // Collects the counters behind the data fields of the wanted build. A negative build index
    // lets the fields of every build through. Fields with a fixed text and counters that hold
    // images are left out, and a counter used by several fields is taken once.
    std::vector<TCounter*> counters;
    if (!all)
        for (TDesignBoxBaseItem* i : TDesignBoxHelper::GetDataFields(*FDesignBox, false)) {
            auto* f = dynamic_cast<IFieldObject*>(i);
            auto* d = dynamic_cast<IDataObject*>(i);
            auto* field = f ? dynamic_cast<TQzTextField*>(f->GetBaseField()) : nullptr;
            if (!field || !d || (buildIndex >= 0 && d->GetBuildIndex() != buildIndex) || !field->FixedText().isEmpty())
                continue;
            TCounter* c = j->CounterSet->GetCounterByUserName(field->CounterName());
            if (c && !TCounterHelper::HasImage(*c) && std::find(counters.begin(), counters.end(), c) == counters.end())
                counters.push_back(c);
        }
    // The first counter (of those, when any) holding the value, and where:
    // one walk of its values finds both.
    const bool wildcard = isWildcard(text);
    for (TCounter* c : TCounterSetHelper::Counters(*j->CounterSet)) {
        // An empty list means no restriction: this is how a search with all set reaches every
        // counter, and also what happens when no field qualified above.
        if (!counters.empty() && std::find(counters.begin(), counters.end(), c) == counters.end())
            continue;
        // The first counter in the set's order wins, whatever the order of the fields on the
        // canvas. The position found is handed on so that NavigateToText need not walk the values
        // again.
        if (const int64_t index = TCounterHelper::IndexOfValue(*c, text, wildcard); index >= 0)
            return NavigateToText(c, text, buildIndex == -1 || all, index);
    }
    // The second pass runs with all set and so cannot get here again: the question is asked at
    // most once.
    if (!all && clipAsk(notInSelectedQuestion(text), kNotFound))
        return FindText(text, buildIndex, true);
    return false;
}

bool TfrmWorkshop::NavigateToText(TCounter* counter, const QString& text, bool all, int64_t knownIndex)
{
    const bool wildcard = isWildcard(text);
    TDesignBoxItemArray candidates;
    {
        // The guard lives only in this inner block, so canvas updates are released before the
        // question or message further down opens.
        TDesignBoxUpdateGuard update(*FDesignBox);
        if (counter) {
            // The counter's build shows its first page; the value's page follows.
            const int build = TNamedControlHelper::BuildNumber(*counter);
            // The build has to be switched before the page is worked out, because the first page
            // below is that of CurrentBuild().
            if (build >= 1 && build != CurrentBuild())
                switchToBuild(build);
            // A known index of -1 means the value is known to be absent and is not looked up
            // again; only a number below -1 starts a search here.
            const int64_t index = knownIndex >= -1 ? knownIndex : TCounterHelper::IndexOfValue(*counter, text, wildcard);
            if (index >= 0 && fLabelsPerPage > 0) {
                // With 10 labels a page and a build that starts at page index 4, value 23 is on
                // page 4 + 23 / 10 = 6. A negative first page counts as 0.
                const int first = workshop::BuildFirstPage(TJobSetQueries::GetBuildOffsets(job()), CurrentBuild(),
                                                           fLabelsPerPage);
                GoToPageIndex(std::max(0, first) + int(index / fLabelsPerPage));
            }
            candidates = all ? TDesignBoxHelper::GetDataFields(*FDesignBox, false)
                             : TDesignBoxHelper::GetFieldsOfCounter(*FDesignBox, counter);
        } else {
            // Without a counter there is no page to go to, so only what the field items show at
            // the moment is compared.
            candidates = TDesignBoxHelper::GetFieldItems(*FDesignBox, true);
        }
        // Both sides are put in upper case, so case does not matter. A wildcard loses its last
        // character and becomes a prefix: "ab*" looks for texts starting with "AB", and "*" alone
        // leaves an empty prefix that fits every visible text.
        const QString needle = (wildcard ? text.left(text.size() - 1) : text).toUpper();
        // The old selection goes before the matching, so a search that fails leaves nothing
        // selected.
        FDesignBox->Items().DeselectAll();
        TDesignBoxItemArray matches;
        for (TDesignBoxBaseItem* i : candidates) {
            auto* t = dynamic_cast<TDesignBoxItemBaseText*>(i);
            if (!t || !i->Visible())
                continue;
            const QString shown = t->GetText().toUpper();
            if (shown == needle || (wildcard && shown.startsWith(needle)))
                matches.push_back(i);
        }
        if (!matches.empty()) {
            // Every match is selected, but only the first is scrolled into view and made current.
            for (TDesignBoxBaseItem* m : matches)
                m->SetSelected(true);
            SelectItem(matches.front(), false);
            FDesignBox->ScrollIntoView(matches.front());
            MakeCurrentFromItem(matches.front());
            return true;
        }
    }
    if (!all) {
        // FindText with all set calls back with all set as well, so a second failure ends in the
        // message below and not in another question.
        if (clipAsk(notInSelectedQuestion(text), kNotFound))
            return FindText(text, CurrentBuild() - 1, true);
        return false;
    }
    clipInfo(plat::Format(QStringLiteral("The text \"%s\" was not found in the document"), text), kNotFound);
    return false;
}

// --- copy data and repeat last line ------------------------------------------

void TfrmWorkshop::actCopyDataExecute()
{
    TJobSet* j = CurrentJob();
    TCounterSet* set = j ? j->CounterSet : nullptr;
    // One field is enough when a copied job is at hand, since its entries can then serve as the
    // source.
    if (!set || (set->NumOfCounters() <= 1 && !TCopiedJob::Valid())) {
        clipInfo(kOneField);
        return;
    }
    // The current field is offered as the source; the -1 passed after it leaves the destination
    // for the user to choose.
    const int source = counterIndexOf(*set, CurrentCounter());
    if (copyDataDialog()) {
        copyDataDialog()(*this, set, source, -1);
        return;
    }
    TfrmWorkshopCopyData::Execute(
        this, set, source, -1,
        [this](QObject* dialog, int32_t from, const std::vector<int32_t>& to, TStreamOperation op) {
            return CopyDataMoveCopy(dialog, from, op, to);
        },
        [this](QObject* dialog, TCounter* counter) { CopyDataCounterUpdated(dialog, counter); });
}

// Brings the form up to date after a copy: the output layer is refilled first, then the listeners
// hear of the counter and of the fields using it, and last come the page, the preview and the
// modified mark.
void TfrmWorkshop::CopyDataCounterUpdated(QObject*, TCounter* counter)
{
    if (!counter)
        return;
    FillOutputLayer(counter);
    if (AfterUpdateCounter)
        AfterUpdateCounter(this, counter);
    if (AfterFieldsChanged)
        AfterFieldsChanged(this, TCounterHelper::GetFieldsUsing(*counter, *job().Labelset->LabelDefinitionSet));
    RefreshPage(true);
    if (OnNeedPreviewUpdate)
        OnNeedPreviewUpdate(this);
    MarkDesignModified();
}

bool TfrmWorkshop::CopyDataMoveCopy(QObject*, int source, TStreamOperation mode, const std::vector<int32_t>& targets)
{
    // Without a listener for OnMoveCopyData nothing can be copied, and the dialog is told that the
    // copy failed.
    if (source < 0 || targets.empty() || !OnMoveCopyData)
        return false;
    TDesignBoxUpdateGuard update(*FDesignBox);
    const std::vector<int> to(targets.begin(), targets.end());
    const bool ok = OnMoveCopyData(this, source, to, mode);
    TCounterSet* set = job().CounterSet;
    if (!ok || !set)
        return ok;
    // The copied data is sized like the source's.
    bool haveText = false, fit = false, ownFont = false;
    QString maxText;
    // The fit setting comes from the first field that has a text field behind it. The longest
    // string and the own-font setting come from the last design text, because each one met
    // replaces the values before it.
    for (TDesignBoxBaseItem* i : TDesignBoxHelper::GetFieldsOfCounter(*FDesignBox, set->getCounter(source))) {
        auto* f = dynamic_cast<IFieldObject*>(i);
        if (!haveText)
            if (auto* text = f ? dynamic_cast<TQzTextField*>(f->GetBaseField()) : nullptr) {
                haveText = true;
                fit = text->FitMe();
            }
        if (auto* q = dynamic_cast<IQzDesignText*>(i)) {
            maxText = q->GetMaxString();
            ownFont = q->GetOwnFont();
        }
    }
    // A source without a text field has no sizing to pass on, so the targets keep theirs; the copy
    // itself still counts as done.
    if (!haveText)
        return ok;
    for (int t : targets)
        for (TDesignBoxBaseItem* i : TDesignBoxHelper::GetFieldsOfCounter(*FDesignBox, set->getCounter(t)))
            if (auto* q = dynamic_cast<IQzDesignText*>(i)) {
                q->SetSizeToMax(fit);
                q->SetMaxString(maxText);
                q->SetOwnFont(ownFont);
            }
    return ok;
}

void TfrmWorkshop::actRepeatLastLineExecute()
{
    TJobSet* j = CurrentJob();
    TCounterSet* set = j ? j->CounterSet : nullptr;
    if (!set || set->NumOfCounters() <= 1) {
        clipInfo(kOneField);
        return;
    }
    // Only items with a dynamic field count as the previous field, because the counter name is
    // read through that interface.
    TDesignBoxBaseItem* previous = TDesignBoxHelper::FindPrevSelectedWithInterface(
        *FDesignBox, [](TDesignBoxBaseItem* i) { return dynamic_cast<IDynamicFieldObject*>(i) != nullptr; });
    TCounter* source = nullptr;
    if (auto* d = dynamic_cast<IDynamicFieldObject*>(previous))
        source = set->GetCounterByUserName(d->GetCounterName());
    if (!source) {
        if (clipAsk(QStringLiteral("The previous field could not be identified; would you like to use the Copy tool?")))
            actCopyDataExecute();
        return;
    }
    TCounter* current = CurrentCounter();
    // A field that shares its counter with the previous one already has the same data.
    if (!current || current == source)
        return;
    // The question counts the values that the copy overwrites: the current
    // field's, not the source's.
    int64_t existing = 0;
    // When the count cannot be had, the largest number stands in for it, so the copy still asks
    // before overwriting. A count of 0 skips the question, as nothing would be lost.
    if (!current->CounterCount64(existing))
        existing = std::numeric_limits<int64_t>::max();
    if (existing > 0 &&
        !clipAsk(plat::Format(
            QStringLiteral("This will overwrite %d existing data items\r\n- This CANNOT be UNDONE -\r\nContinue?"),
            existing)))
        return;
    const int from = counterIndexOf(*set, source), to = counterIndexOf(*set, current);
    if (from >= 0 && to >= 0 && OnMoveCopyData)
        OnMoveCopyData(this, from, {to}, soCopy);
}

// --- pictures, file and help -------------------------------------------------

void TfrmWorkshop::actGraphicSaveToFileExecute()
{
    const TDesignBoxItemArray selected = FDesignBox->getSelectedItemsArray();
    // Works for exactly one selected picture; with none, several or another kind of item the
    // command ends silently.
    auto* picture = selected.size() == 1 ? dynamic_cast<TDesignBoxItemBaseGraphic*>(selected.front()) : nullptr;
    if (!picture)
        return;
    const QString ext = picture->GraphicFileExtension();
    // The extension is expected to carry its dot: ".png" gives the filter "PNG (*.png)".
    const QString filter = plat::Format(QStringLiteral("%s (*%s)"), ext.mid(1).toUpper(), ext);
    const QString caption = QStringLiteral("Save Image…");
    const QString file = savePictureDialog() ? savePictureDialog()(this, caption, QString(), filter)
                                             : QFileDialog::getSaveFileName(this, caption, QString(), filter);
    // An empty name means that the user cancelled.
    if (file.isEmpty())
        return;
    try {
        picture->SaveToFile(file, true);
    } catch (const plat::Exception& e) {
        clipInfo(e.Message());
    }
}

void TfrmWorkshop::actSaveExecute()
{
    SaveJob();
    // Cleared after the save, so an exception leaving SaveJob keeps the design marked as modified.
    fDesignModified = false;
}

void TfrmWorkshop::actHelpExecute()
{
    ShowHelpVideoMenu(QStringLiteral("DavivUredozer"));
}

QString TfrmWorkshop::DataStreamsAsJson()
{
    plat::JsonObject o;
    o.add(QStringLiteral("data"), DataStreams().toJsonObject());
    return o.toJsonString();
}
