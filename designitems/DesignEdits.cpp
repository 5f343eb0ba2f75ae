// Edits that reach from the workshop's design into the job: clearing field
// and template items, field options and colours, hiding and deleting items,
// a new page size for design and job together, and the layer order of a
// label's fields.
#include "designitems/DesignBoxHelper.h"

#include "designer/DesignBox.h"
#include "designer/DesignBoxFontObject.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/TextField.h"
#include "document/TmpSet.h"

#include <algorithm>

namespace {

bool editVisibleSelectable(const TDesignBoxBaseItem* i) { return i->Visible() && i->HasOption(TItemOption::canSelect); }

void deleteLastFirst(TDesignBox& box, const TDesignBoxItemArray& items)
{
    TDesignBoxUpdateGuard b(box);
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        box.Items().DeleteItem(*it, true);
}

// The given fields that are in the list, once each, in the order given.
std::vector<TQzBaseField*> fieldsIn(const TFieldSet& list, const std::vector<TQzBaseField*>& fields)
{
    std::vector<TQzBaseField*> r;
    for (TQzBaseField* f : fields)
        if (f && list.IndexOf(f) >= 0 && std::find(r.begin(), r.end(), f) == r.end())
            r.push_back(f);
    return r;
}

// The job's field list holds the front-most field first; a field moves
// forward by going one index towards the start. Visiting the given fields
// from the front-most (or, going back, the back-most) lets adjacent fields
// move together instead of swapping places with each other.
void stepFields(TFieldSet* list, const std::vector<TQzBaseField*>& fields, bool forward)
{
    if (!list || fields.empty())
        return;
    auto& order = list->FieldList;
    std::vector<TQzBaseField*> given = fieldsIn(*list, fields);
    std::sort(given.begin(), given.end(), [&](TQzBaseField* a, TQzBaseField* b) {
        return forward ? list->IndexOf(a) < list->IndexOf(b) : list->IndexOf(a) > list->IndexOf(b);
    });
    for (TQzBaseField* f : given) {
        const int i = list->IndexOf(f);
        const int j = forward ? i - 1 : i + 1;
        // A given field that could not move holds the ones behind it back.
        if (j >= 0 && j < int(order.size()) && std::find(given.begin(), given.end(), order[size_t(j)]) == given.end())
            std::swap(order[size_t(i)], order[size_t(j)]);
    }
    list->UpdatePositions();
}

// The given fields taken out and put back together, in the order given, at
// the front or the back of the stack.
void stackFields(TFieldSet* list, const std::vector<TQzBaseField*>& fields, bool front)
{
    if (!list || fields.empty())
        return;
    const std::vector<TQzBaseField*> given = fieldsIn(*list, fields);
    auto& order = list->FieldList;
    for (TQzBaseField* f : given)
        order.erase(std::find(order.begin(), order.end(), f));
    order.insert(front ? order.begin() : order.end(), given.begin(), given.end());
    list->UpdatePositions();
}

} // namespace

void TDesignBoxHelper::ClearFields(TDesignBox& box, bool includeHeader)
{
    deleteLastFirst(box, GetFieldItems(box, includeHeader));
}

void TDesignBoxHelper::ClearTemplates(TDesignBox& box, bool includeHeader)
{
    deleteLastFirst(box, GetTemplateItems(box, includeHeader));
}

void TDesignBoxHelper::SetFieldOptions(TDesignBox& box, TItemOptions options)
{
    box.BeginUpdate();
    for (auto* item : box.Items().asArray()) {
        if (!editVisibleSelectable(item) || dynamic_cast<ITemplateObject*>(item))
            continue;
        const bool field = dynamic_cast<IFieldObject*>(item);
        const bool editable = dynamic_cast<IEditableField*>(item);
        if (field)
            item->SetOptions(options);
        else if (!dynamic_cast<IDynamicFieldObject*>(item) && !editable &&
                 dynamic_cast<TDesignBoxItemFilledShape*>(item))
            item->SetOptions(options);
        if (editable || dynamic_cast<IFixedTextFieldObject*>(item)) {
            TItemOptions withEdit = item->Options();
            withEdit.Include(TItemOption::canEdit);
            item->SetOptions(withEdit);
        }
    }
    box.EndUpdateNoRedraw();
}

void TDesignBoxHelper::RefreshFieldColours(TDesignBox& box)
{
    TDesignBoxUpdateGuard b(box);
    for (auto* item : GetFieldItems(box, true)) {
        auto* fieldObject = dynamic_cast<IFieldObject*>(item);
        auto* field = fieldObject ? dynamic_cast<TQzTextField*>(fieldObject->GetBaseField()) : nullptr;
        if (!field)
            continue;
        // Any item that draws in a font takes the field's colour; only text
        // items have a text background.
        if (IFontObject* font = item->AsFontObject())
            font->ItemFont().SetColor(field->GetFont().FontColor);
        if (auto* text = dynamic_cast<TDesignBoxItemBaseText*>(item)) {
            text->SetTextBackgroundStyle(field->BackgroundType());
            text->Brush().SetColor(field->BGColor());
        }
    }
}

TDesignBoxItemArray TDesignBoxHelper::HideNonSelectableItems(TDesignBox& box)
{
    TDesignBoxItemArray hidden;
    TDesignBoxUpdateGuard b(box);
    for (auto* item : box.Items())
        if (!item->HasOption(TItemOption::canSelect) && !dynamic_cast<ITemplateObject*>(item)) {
            item->SetVisible(false);
            hidden.push_back(item);
        }
    return hidden;
}

void TDesignBoxHelper::InvalidateBarCodes(TDesignBox& box)
{
    bool any = false;
    for (auto* item : box.Items())
        if (auto* bc = dynamic_cast<TDesignBoxBaseBarCodeText*>(item)) {
            bc->InvalidateBarCode();
            any = true;
        }
    if (any)
        box.Redraw(false);
}

int32_t TDesignBoxHelper::DeleteUnusedItems(TDesignBox& box)
{
    TDesignBoxItemArray unused;
    for (auto* item : box.Items())
        if (!item->Visible() && item->Options().IsEmpty())
            unused.push_back(item);
    if (!unused.empty())
        box.Items().DeleteItems(unused, true, false);
    return int32_t(unused.size());
}

bool TDesignBoxHelper::ResizePage(TDesignBox& box, TJobSet& job, int32_t widthMM, int32_t heightMM)
{
    TTemplateSet* ts = job.TemplateSet;
    if (!ts)
        return false;
    const int32_t newWidth = widthMM * 1000, newHeight = heightMM * 1000;
    const int32_t dW = newWidth - job.PapermuWidth(), dH = newHeight - job.PapermuHeight();
    if (dW == 0 && dH == 0)
        return false;

    TDesignBoxUpdateGuard b(box);
    for (auto* item : GetSortedCutTemplates(box, false)) {
        const TSize size = item->muSize();
        SetItemMuBounds(item, item->muPos().x, item->muPos().y, size.cx + dW, size.cy + dH);
        if (auto* cut = dynamic_cast<TDesignCutTemplate*>(item))
            if (auto* ct = static_cast<TCutTemplate*>(cut->CutTemplate())) {
                ct->SetmuWidth(ct->GetmuWidth() + dW);
                ct->SetmuHeight(ct->GetmuHeight() + dH);
            }
    }
    // Small user templates mark positions rather than labels: they keep their size.
    for (TUserTemplateListSet* option : ts->Options())
        for (int l = 0; TUserTemplateList* list = option->getUTL(l); ++l)
            for (int i = 0; TUserTemplate* t = list->GetUserTemplate(i); ++i)
                if (t->GetmuWidth() > 1000) {
                    t->SetmuWidth(t->GetmuWidth() + dW);
                    t->SetmuHeight(t->GetmuHeight() + dH);
                }
    if (dW != 0) {
        box.SetPageWidthMM(widthMM);
        job.SetPapermuWidth(newWidth);
    }
    if (dH != 0) {
        box.SetPageHeightMM(heightMM);
        job.SetPapermuHeight(newHeight);
    }
    for (int i = 0; job.Labelset && i < job.Labelset->NumOfLabelDefinitions(); ++i) {
        TLabelDefinition* def = job.Labelset->GetLabelDefinition(i);
        def->muWidth += dW;
        def->muHeight += dH;
    }
    for (auto* item : GetLabelBricks(box, false))
        if (auto* brick = static_cast<TBrick*>(dynamic_cast<TDesignLabelBrick*>(item)->GetData()))
            SetItemMuBounds(item, item->muPos().x, item->muPos().y, brick->GetmuWidth(), brick->GetmuHeight());
    job.SetAltered(true);
    return true;
}

void TDesignBoxHelper::BringFieldsForward(TFieldSet* fieldList, const std::vector<TQzBaseField*>& fields)
{
    stepFields(fieldList, fields, true);
}

void TDesignBoxHelper::SendFieldsBackward(TFieldSet* fieldList, const std::vector<TQzBaseField*>& fields)
{
    stepFields(fieldList, fields, false);
}

void TDesignBoxHelper::BringFieldsToFront(TFieldSet* fieldList, const std::vector<TQzBaseField*>& fields)
{
    // The first given field ends front-most.
    stackFields(fieldList, fields, true);
}

void TDesignBoxHelper::SendFieldsToBack(TFieldSet* fieldList, const std::vector<TQzBaseField*>& fields)
{
    // The last given field ends back-most.
    stackFields(fieldList, fields, false);
}
