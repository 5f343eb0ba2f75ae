/*
 * Connects the editing library to code that must not depend on its windows, by filling hook slots
 * with functions that open or query those windows. The label editor is looked up anew in each hook
 * call, so the hooks can be installed before that window exists: without it the canvas question
 * answers false and the zoom request does nothing.
 */
#include "editing/EditingClasses.h"

#include "editing/DataEntry.h"

#include "document/DocumentHooks.h"

#include "editing/LabMan.h"
#include "editing/PrnOpts.h"
#include "editing/classDataSources.h"
#include "editing/frmBuild.h"
#include "foundation/ui/frmPleaseWait2.h"
#include "editing/frmSequence.h"
#include "import/classSequencer.h"
#include "import/ui/frmXLSManageFrontBack.h"
#include "linkware/ui/frmLinkwareAPIMain1.h"

#include <QSlider>

namespace {

// The import windows edit their sequences in the sequence window.
bool editImportSequence(const TSequenceDialogRequest& r, TSeqData& d)
{
    TfrmSequence f(r.Owner);
    // The dialog edits its own data, and d is written only after OK, so cancelling leaves the
    // caller's sequence as it was and returns false.
    f.data->SetFrom(d);
    f.SetShowCogged(r.ShowCogged);
    f.SetShowAddToStream(r.ShowAddToStream);
    f.SetHeaderColor(r.HeaderColor);
    if (f.ShowModal() != plat::mrOk)
        return false;
    d.SetFrom(*f.data);
    return true;
}

} // namespace

void registerEditingClasses()
{
    InstallEditingDocumentHooks();
    RegisterBuildEditor();
    // The label editor's image and zoom, while the window exists.
    DocumentHooks().IsLabelEditorCanvas = [](const plat::Canvas* c) {
        const TFormLabMan* f = FormLabManIfMade();
        return f && f->IsLabelCanvas(c);
    };
    DocumentHooks().SetLayoutZoom = [](int position) {
        if (TFormLabMan* f = FormLabManIfMade())
            f->tbViewScale->setValue(position);
    };
    RegisterImportSourceClasses();
    RegisterStandardDataEntryImports();
    SequenceDialogHook() = editImportSequence;
    // The LinkWare Live window waits in the shared please-wait window.
    LinkwareWindowHooks().ShowPleaseWait = [](const QString& prompt, const QString& caption, TColor colour) {
        ShowPleaseWait(prompt, caption, nullptr, colour);
    };
    LinkwareWindowHooks().HidePleaseWait = [] { HidePleaseWait(); };
}
