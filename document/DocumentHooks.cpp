/*
 * Keeps the one process-wide set of hooks and fills it on first use with defaults that need no
 * window. Callers replace single entries through the reference DocumentHooks() returns, and the
 * model calls whatever is there at that moment. Two helpers stand apart from the hooks: one climbs
 * the owner chain to a job, the other the base classes to a name.
 */
#include "document/DocumentHooks.h"

#include "document/GraphicPool.h"
#include "document/JobSet.h"
#include "platform/vcl/Component.h"
#include "printing/options/PrintServices.h"

namespace {

TDocumentHooks defaults()
{
    TDocumentHooks h;
    h.TemplateMode = [] { return false; };
    h.IsLabelEditorCanvas = [](const plat::Canvas*) { return false; };
    h.PrintCancelled = [] { return PrintCancelled.load(); };
    // Gives millimetres: 25400 becomes 25.4. The divisor is a double because integer division
    // would drop the fraction.
    h.MuToUnits = [](int32_t mu) { return mu / 1000.0; };
    h.GraphicExists = [](const QString& name) {
        const TGraphicPool* pool = CurrentGraphicPool();
        return pool && pool->Exists(name);
    };
    h.CurrentJob = []() -> TJobAccess* { return CurrentJob(); };
    // Outside template mode everything is drawn; the actions only narrow
    // what template mode shows.
    h.ShowTemplates = [] { return true; };
    h.ShowCutTemplates = [] { return true; };
    h.ShowUserTemplates = [] { return true; };
    h.StartRow = [] { return 1; };
    h.ProcessMessages = [] {};
    h.ShowPrinterPage = [](ThermalPrinter*, const QString&) {};
    h.SetLabelOrder = [](bool) {};
    h.TakeJobColourType = [] {};
    h.HasThermalPrinterPort = [] { return false; };
    h.FireUpLocateThread = [] {};
    h.EnableRefreshTimer = [](bool) {};
    h.ReloadTemplateCatalogue = [] {};
    h.AssignCatalogueTemplate = [](const QString&, const QString&, TTemplateSet&) { return false; };
    h.SetMainZoom = [](int) {};
    h.SetLayoutZoom = [](int) {};
    return h;
}

} // namespace

TDocumentHooks& DocumentHooks()
{
    static TDocumentHooks hooks = defaults();
    return hooks;
}

// Assigns over the same object, so references already held stay valid, but registered entries and
// changed list colours are lost.
void ResetDocumentHooks() { DocumentHooks() = defaults(); }

TJobAccess* OwningJob(const plat::Component* node)
{
    // Starts at the owner, so a node that is itself a job yields a job above it or nullptr, as a
    // null node does.
    for (const plat::Component* c = node ? node->owner() : nullptr; c; c = c->owner())
        if (auto* job = dynamic_cast<TJobAccess*>(const_cast<plat::Component*>(c)))
            return job;
    return nullptr;
}

bool InheritsClassNamed(const plat::Persistent& obj, const QString& className)
{
    for (const plat::ClassInfo* c = &obj.classInfo(); c; c = c->parent())
        if (c->name().compare(className, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
