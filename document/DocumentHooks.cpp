#include "document/DocumentHooks.h"

#include "platform/vcl/Component.h"

namespace {

TDocumentHooks defaults()
{
    TDocumentHooks h;
    h.TemplateMode = [] { return false; };
    h.IsLabelEditorCanvas = [](const plat::Canvas*) { return false; };
    h.PrintCancelled = [] { return false; };
    h.MuToUnits = [](int32_t mu) { return mu / 1000.0; };
    h.GraphicExists = [](const QString&) { return false; };
    h.CurrentJob = []() -> TJobAccess* { return nullptr; };
    return h;
}

} // namespace

TDocumentHooks& DocumentHooks()
{
    static TDocumentHooks hooks = defaults();
    return hooks;
}

void ResetDocumentHooks() { DocumentHooks() = defaults(); }

TJobAccess* OwningJob(const plat::Component* node)
{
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
