#include "editing/EditingClasses.h"

#include "editing/PrnOpts.h"
#include "editing/frmSequence.h"
#include "import/classSequencer.h"
#include "import/frmXLSManageFrontBack.h"

namespace {

// The import windows edit their sequences in the sequence window.
bool editImportSequence(const TSequenceDialogRequest& r, TSeqData& d)
{
    TfrmSequence f(r.Owner);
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
    SequenceDialogHook() = editImportSequence;
}
