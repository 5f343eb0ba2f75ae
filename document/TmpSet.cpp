/*
 * Keeps a label template as cut templates on the paper, user templates grouped in named lists,
 * pre-print definitions and thermal settings, and edits, draws, loads and saves them. TTemplateSet
 * is the centre: it owns one list of cut templates, one current option (a set of user template
 * lists) and a holder where the other options wait. Edits of bricks are checked against the paper,
 * the cut templates and the lists, and refused edits are undone. Paper size and printer values
 * live in the thermal options, which must exist before the setters have an effect there. Loading
 * rebuilds the part pointers from the children read from the record.
 */
#include "document/TmpSet.h"

#include "document/ChildNodes.h"
#include "document/LabSet.h"
#include "document/NamedControlHelper.h"
#include "document/JobLoadHost.h"
#include "foundation/FieldDefs.h"
#include "foundation/FileUtil.h"
#include "foundation/PrnRec.h"
#include "platform/json/Json.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/ComponentStream.h"
#include "printing/options/ThermalOptions.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// A null brick gives false in both tests, because dynamic_cast of nullptr is nullptr. The
// functions below rely on this to turn null bricks away.
bool isCut(const TBrick* b) { return dynamic_cast<const TCutTemplate*>(b) != nullptr; }
bool isUser(const TBrick* b) { return dynamic_cast<const TUserTemplate*>(b) != nullptr; }

// User template lists are mostly looked up with this, so "List" and "LIST" are the same list
// there. Options are compared with their exact case instead.
bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Moves a brick without marking it (validity trials put it back).
void shift(TBrick& b, int32_t dx, int32_t dy)
{
    // Writes the fields directly, because the setters would leave their effects behind even after
    // the trial is taken back.
    b.FmuLeft += dx;
    b.FmuTop += dy;
}

// Restores the print record's show flags when a drawing step ends.
struct ShowFlagsKeeper {
    // The reference must stay the first member. Members are initialised in the order of
    // declaration, and the saved flags below are read through it.
    TPrnRec& pr;
    bool labelOutlines = pr.ShowLabelOutlines, templates = pr.ShowTemplates, prePrinting = pr.ShowPrePrinting,
         text = pr.ShowText;
    // Runs on every way out of the scope, also when drawing raises, so the functions that use the
    // keeper can change the flags freely.
    ~ShowFlagsKeeper()
    {
        pr.ShowLabelOutlines = labelOutlines;
        pr.ShowTemplates = templates;
        pr.ShowPrePrinting = prePrinting;
        pr.ShowText = text;
    }
};

} // namespace

// ---------------------------------------------------------------- TCutTemplate

int TCutTemplate::Print()
{
    // Outside template mode a cut template appears only in the pre-printing pass. The result is 0
    // whether or not something was drawn.
    if (DocumentHooks().TemplateMode() || PrnRec().ShowPrePrinting)
        printTemplateBrick();
    return 0;
}

// Changes one property from its text form and keeps the contents of the cut template consistent. A
// new position takes the bricks inside along; a new size is taken back when it would change which
// bricks are inside. Other properties go straight to the base class.
bool TCutTemplate::SetProperty(const QString& AString)
{
    const QString name = GetPropertyName(AString);
    const bool geometry = name.startsWith(QLatin1String("mu"), Qt::CaseInsensitive);
    auto* templateSet = myList ? dynamic_cast<TTemplateSet*>(myList->owner()) : nullptr;
    int32_t old = 0;
    // The contents as they were before the change. Both the move and the size check below compare
    // with this list.
    std::vector<TBrick*> inside;
    if (geometry) {
        if (sameName(name, QStringLiteral("muLeft")))
            old = FmuLeft;
        else if (sameName(name, QStringLiteral("muTop")))
            old = FmuTop;
        else if (sameName(name, QStringLiteral("muWidth")))
            old = GetmuWidth();
        else if (sameName(name, QStringLiteral("muHeight")))
            old = GetmuHeight();
        // Must run before the base class applies the value, since afterwards the brick covers
        // another area. A brick whose list does not belong to a template set has an empty list
        // here and is not held back.
        if (templateSet)
            templateSet->GetItemsin(this, inside);
    }
    const bool result = TBrick::SetProperty(AString);
    if (!result || !geometry)
        return result;
    if (sameName(name, QStringLiteral("muLeft")) || sameName(name, QStringLiteral("muTop"))) {
        const bool horizontal = sameName(name, QStringLiteral("muLeft"));
        // Taken from the stored position rather than from the text. With muLeft going from 1000 to
        // 1500 the delta is 500, and a brick inside at 1200 goes to 1700.
        const int32_t delta = (horizontal ? FmuLeft : FmuTop) - old;
        for (TBrick* b : inside)
            horizontal ? b->SetmuLeft(b->FmuLeft + delta) : b->SetmuTop(b->FmuTop + delta);
        return true;
    }
    // The size case: gather the contents again with the new size in place. The vectors must hold
    // the same pointers in the same order, so a brick lost and a brick gained both count as a
    // change.
    std::vector<TBrick*> now;
    if (templateSet)
        templateSet->GetItemsin(this, now);
    if (now == inside)
        return true;
    // Puts the old size back through the setter and reports the edit as refused.
    if (sameName(name, QStringLiteral("muWidth")))
        SetmuWidth(old);
    else
        SetmuHeight(old);
    return false;
}

// Draws in template mode, or when the hooks ask for templates to be shown; otherwise nothing is
// drawn and the result is 0.
int TUserTemplate::Print()
{
    TPrnRec& pr = PrnRec();
    const bool templateMode = DocumentHooks().TemplateMode();
    const bool keepText = pr.ShowText;
    // Outside template mode text is left out, except in a list view. The flag belongs to the
    // shared print record, so it is put back before returning.
    if (!templateMode && !pr.ListView)
        pr.ShowText = false;
    int result = 0;
    if (templateMode || DocumentHooks().ShowTemplates())
        result = printTemplateBrick();
    pr.ShowText = keepText;
    return result;
}

// ---------------------------------------------------------------- TCutTemplateList

PLAT_DEFINE_CLASS(TCutTemplateList)

void TCutTemplateList::declareProperties(plat::PropertyTable<TCutTemplateList>&) {}

// Sets up what the base list needs to create bricks of the right type. The colours are taken from
// the hooks once, at construction.
TCutTemplateList::TCutTemplateList(plat::Component* AOwner) : TTemplateList(AOwner)
{
    Brickclass = &typeid(TCutTemplate);
    BrickFactory = [] { return new TCutTemplate; };
    const TListColours& c = DocumentHooks().CutListColours;
    FbgColor = c.bg;
    FOutlineColor = c.outline;
    FTextColor = c.text;
}

// The static cast holds because BrickFactory creates TCutTemplate objects for this list. Cut
// templates are made with rotation 0.
TCutTemplate* TCutTemplateList::MakeCutTemplate(int32_t L, int32_t T, int32_t W, int32_t H)
{
    return static_cast<TCutTemplate*>(MakeBrick(L, T, W, H, 0));
}

// Relies on the list holding nothing but cut templates, as the cast is not checked at run time.
TCutTemplate* TCutTemplateList::GetCutTemplate(int I) const { return static_cast<TCutTemplate*>(GetBrick(I)); }

// Tests the bricks of another list against the rules of this one. A null list is refused, while an
// empty one passes.
bool TCutTemplateList::CutTemplateListValid(const TCutTemplateList* AList) const
{
    if (!AList)
        return false;
    for (TBrick* b : AList->FBrickList)
        if (!CutTemplateValid(b))
            return false;
    return true;
}

// The bricks must be valid within their own list. When the list sits directly on a template set,
// negative positions and sizes are refused as well; a list with another parent is spared that
// test.
bool TCutTemplateList::ListIsValid() const
{
    const bool onTemplate = dynamic_cast<const TTemplateSet*>(parent()) != nullptr;
    for (TBrick* b : FBrickList) {
        if (!CutTemplateValid(b))
            return false;
        if (onTemplate && (b->FmuLeft < 0 || b->FmuTop < 0 || b->GetmuWidth() < 0 || b->GetmuHeight() < 0))
            return false;
    }
    return true;
}

// True when each user template of the list has a container among these cut templates. One brick
// without a container is enough for false; an empty list passes and a null one does not.
bool TCutTemplateList::ContainsUserTemplateList(const TUserTemplateList* AUserTemplateList) const
{
    if (!AUserTemplateList)
        return false;
    for (TBrick* u : AUserTemplateList->FBrickList)
        if (!ContainerOf(u))
            return false;
    return true;
}

// Cut templates are drawn without text. The keeper must be created before the flag is changed, or
// it would save and restore the changed value.
int TCutTemplateList::Print()
{
    ShowFlagsKeeper keep{PrnRec()};
    PrnRec().ShowText = false;
    return TTemplateList::Print();
}

// The same rule as in Print, for a single brick, so that drawing it alone gives no text either.
bool TCutTemplateList::PrintBrick(TBrick* ABrick)
{
    ShowFlagsKeeper keep{PrnRec()};
    PrnRec().ShowText = false;
    return TTemplateList::PrintBrick(ABrick);
}

// ---------------------------------------------------------------- TUserTemplateList

PLAT_DEFINE_CLASS(TUserTemplateList)

void TUserTemplateList::declareProperties(plat::PropertyTable<TUserTemplateList>& p)
{
    p.integer("StepValue", &TUserTemplateList::GetStepValue, &TUserTemplateList::SetStepValue).def(1);
    p.integer("RepeatValue", &TUserTemplateList::GetRepeatValue, &TUserTemplateList::SetRepeatValue).def(1);
}

// Same set-up as for the cut list, with the factory for user templates and their own colours.
TUserTemplateList::TUserTemplateList(plat::Component* AOwner) : TTemplateList(AOwner)
{
    Brickclass = &typeid(TUserTemplate);
    BrickFactory = [] { return new TUserTemplate; };
    const TListColours& c = DocumentHooks().UserListColours;
    FbgColor = c.bg;
    FOutlineColor = c.outline;
    FTextColor = c.text;
}

// Creates the brick through the list's factory, which makes the cast valid. R is handed to the
// brick as its rotation.
TUserTemplate* TUserTemplateList::MakeUserTemplate(int32_t L, int32_t T, int32_t W, int32_t H, int32_t R)
{
    return static_cast<TUserTemplate*>(MakeBrick(L, T, W, H, R));
}

TUserTemplate* TUserTemplateList::GetUserTemplate(int I) const { return static_cast<TUserTemplate*>(GetBrick(I)); }

// Tests the given list against the rules of this list; null is refused and an empty list passes.
// ListIsValid uses it with the list itself as the argument.
bool TUserTemplateList::UserTemplateListValid(const TUserTemplateList* AList) const
{
    if (!AList)
        return false;
    for (TBrick* b : AList->FBrickList)
        if (!UserTemplateValid(b))
            return false;
    return true;
}

bool TUserTemplateList::ListIsValid() const { return UserTemplateListValid(this); }

// ---------------------------------------------------------------- TUserTemplateListSet

PLAT_DEFINE_CLASS(TUserTemplateListSet)

void TUserTemplateListSet::declareProperties(plat::PropertyTable<TUserTemplateListSet>& p)
{
    p.integer("Position", &TUserTemplateListSet::FPosition);
}

TUserTemplateListSet::TUserTemplateListSet(plat::Component* AOwner) : TNamedControl(AOwner) {}

int TUserTemplateListSet::GetCount() const { return CountChildren<TUserTemplateList>(*this); }

// The loops of this class count up until this gives nullptr, so the lists must be reachable
// without gaps from index 0. Deleting a list moves the indices of those behind it.
TUserTemplateList* TUserTemplateListSet::getUTL(int Index) const { return ChildAt<TUserTemplateList>(*this, Index); }

// The index counts from 0 and the list numbers from 1, so listindex 0 looks for the list with
// number 1. Header lists are passed over even when their number fits.
TUserTemplateList* TUserTemplateListSet::getUTLByListIndex(int listindex) const
{
    for (int i = 0; TUserTemplateList* l = getUTL(i); ++i)
        if (TNamedControlHelper::ListNumber(*l) == listindex + 1 && !l->isHeaderDef())
            return l;
    return nullptr;
}

// Gives the first list whose name matches regardless of case, or nullptr. Creating and renaming
// use this same lookup to keep names apart.
TUserTemplateList* TUserTemplateListSet::GetUserTemplateListBYName(const QString& ListName) const
{
    for (int i = 0; TUserTemplateList* l = getUTL(i); ++i)
        if (sameName(l->UserName(), ListName))
            return l;
    return nullptr;
}

// Compares names with their exact case, not pointers, so a list from another set finds its
// namesake here. Gives -1 for null or when no name fits.
int TUserTemplateListSet::GetIndexOfUTL(const TUserTemplateList* list) const
{
    if (!list)
        return -1;
    for (int i = 0; TUserTemplateList* l = getUTL(i); ++i)
        if (l->UserName() == list->UserName())
            return i;
    return -1;
}

// Builds a free name from the stem of the wanted one and a number, counting from 1. When only
// digits or nothing were given, the general list name serves as the stem.
QString TUserTemplateListSet::GetUserTemplateListUniqueUserName(const QString& ListName) const
{
    QString stem = StripTrailingDigits(ListName);
    if (stem.isEmpty())
        stem = DocNames::List;
    return NumberedName(stem, 1, [this](const QString& n) { return GetUserTemplateListBYName(n) != nullptr; });
}

// Creates an empty list. A name that is empty or already taken is replaced by a numbered one, so
// callers should go on with the returned pointer and not search for the name they asked for.
TUserTemplateList* TUserTemplateListSet::MakeUserTemplateList(const QString& ListName)
{
    QString name = ListName;
    if (name.isEmpty() || GetUserTemplateListBYName(name))
        name = GetUserTemplateListUniqueUserName(name);
    auto* list = new TUserTemplateList(owner());
    list->FUserName = name;
    // The parent makes the list part of this set: the child lookup behind getUTL finds it from
    // here on. The owner is the one this set has.
    list->setParent(this);
    FAltered = true;
    return list;
}

TUserTemplate* TUserTemplateListSet::MakeUserTemplate(int32_t L, int32_t T, int32_t W, int32_t H, int32_t R,
                                                      const QString& ListName)
{
    // Uses the list with that name when there is one and creates it otherwise, so adding templates
    // needs no list prepared beforehand.
    TUserTemplateList* list = GetUserTemplateListBYName(ListName);
    if (!list)
        list = MakeUserTemplateList(ListName);
    return list->MakeUserTemplate(L, T, W, H, R);
}

// Adds a copy of the list as a new list, never merging it into one of the same name: if the name
// is taken, the copy gets a numbered one. A null or empty source adds nothing, so no empty list
// appears.
void TUserTemplateListSet::AddUserTemplateList(const TUserTemplateList* from)
{
    if (!from || from->Count() == 0)
        return;
    TUserTemplateList* list = MakeUserTemplateList(from->UserName());
    for (int i = 0; i < from->Count(); ++i) {
        const TUserTemplate* u = from->GetUserTemplate(i);
        TUserTemplate* copy = list->MakeUserTemplate(u->FmuLeft, u->FmuTop, u->GetmuWidth(), u->GetmuHeight(),
                                                     u->GetRotation());
        // The brick rotation takes only right angles: keep the template's own too.
        copy->SetRotation(u->GetRotation());
    }
}

// The new name must be free in this set, regardless of case. A taken new name or an unknown old
// one returns false and leaves everything unchanged.
bool TUserTemplateListSet::RenameList(const QString& AListName, const QString& NewListName)
{
    if (GetUserTemplateListBYName(NewListName))
        return false;
    TUserTemplateList* list = GetUserTemplateListBYName(AListName);
    if (!list)
        return false;
    list->FUserName = NewListName;
    FAltered = true;
    return true;
}

// Moves the bricks of one list to the end of its life into another list, which is created when
// needed. An unknown source returns before that, so no empty target is left behind.
void TUserTemplateListSet::AddListToList(const QString& FromList, const QString& ToList)
{
    if (FromList == ToList)
        return;
    TUserTemplateList* from = GetUserTemplateListBYName(FromList);
    if (!from)
        return;
    TUserTemplateList* to = GetUserTemplateListBYName(ToList);
    if (!to)
        to = MakeUserTemplateList(ToList);
    // Names that differ only in case pass the first comparison but lead to the same list. Without
    // this test the loop below would take out and put back the same bricks without end.
    if (to == from)
        return;
    // Remove only detaches the brick, and Add hands the same object to the target, so pointers to
    // the bricks stay good. Pointers to the source list do not, because it is deleted afterwards.
    while (from->Count() > 0) {
        TBrick* b = from->GetBrick(0);
        from->Remove(b);
        to->Add(b);
    }
    delete from;
    FAltered = true;
}

// Gathers the given bricks in one list, wherever in this set they were, and then deletes the lists
// left empty.
void TUserTemplateListSet::MoveBrickSToList(const std::vector<TBrick*>& AList, const QString& ListName)
{
    TUserTemplateList* target = GetUserTemplateListBYName(ListName);
    if (!target)
        target = MakeUserTemplateList(ListName);
    for (size_t i = 0; i < AList.size(); ++i) {
        bool moved = false;
        for (int k = 0; TUserTemplateList* l = getUTL(k); ++k) {
            // Remove answers true only for the list that held the brick, so the search ends there.
            // The brick itself is kept and goes to the target.
            if (l->Remove(AList[i])) {
                target->Add(AList[i]);
                FAltered = true;
                moved = true;
                break;
            }
        }
        // A brick that is in none of the lists is reported with its index in the selection, and
        // the loop goes on with the next one.
        if (!moved)
            LogAndShowError(25,
                            QStringLiteral("ERROR : Cannot find selected brick %1 in UserTemplateListSet '%2'")
                                .arg(i)
                                .arg(UserName()),
                            true);
    }
    // Runs from the back because deleting a list shifts the indices of those behind it. The target
    // goes too when nothing reached it, for example after an empty selection.
    for (int k = GetCount() - 1; k >= 0; --k) {
        TUserTemplateList* l = getUTL(k);
        if (l->Count() == 0) {
            delete l;
            FAltered = true;
        }
    }
}

// Takes user templates only; null and other bricks give false. On success the brick pointer is
// dead, and so is its list when this was the last brick in it.
bool TUserTemplateListSet::DestroyBrick(TBrick* ABrick)
{
    if (!isUser(ABrick))
        return false;
    for (int k = 0; TUserTemplateList* l = getUTL(k); ++k) {
        if (l->DestroyBrick(ABrick)) {
            if (l->Count() == 0)
                delete l;
            FAltered = true;
            // Leaves at once, since the list may just have been deleted and the indices may have
            // moved.
            return true;
        }
    }
    return false;
}

bool TUserTemplateListSet::DestroyList(const QString& AListName)
{
    TUserTemplateList* l = GetUserTemplateListBYName(AListName);
    if (!l)
        return false;
    // Destroys the bricks one by one from the front until none is left, and only then the list.
    while (l->Count() > 0)
        l->DestroyBrick(l->GetBrick(0));
    delete l;
    FAltered = true;
    return true;
}

// Here the name must match in case too, unlike the lookup by name. No match leaves the lists as
// they are.
void TUserTemplateListSet::SORTUserTemplateList(const QString& AListName, const QString& ASortOrderString)
{
    for (int k = 0; TUserTemplateList* l = getUTL(k); ++k)
        if (l->UserName() == AListName)
            l->SortBrickList(ASortOrderString);
}

// Applies one shift and one scale to each list. The result is true in every case.
bool TUserTemplateListSet::ADJUSTBY(int32_t muLeftShift, int32_t muTopShift, double WidthSCALE, double HeightSCALE)
{
    for (int k = 0; TUserTemplateList* l = getUTL(k); ++k)
        l->AdjustBy(muLeftShift, muTopShift, WidthSCALE, HeightSCALE);
    return true;
}

// The rectangle gives edges, so Left 1000 and Right 4000 make a width of 3000. The brick must not
// be null, and its new place is not checked here.
bool TUserTemplateListSet::ResizeBrick(TBrick* ABrick, const TMuRect& r)
{
    ABrick->SetmuLeft(r.Left);
    ABrick->SetmuTop(r.Top);
    ABrick->SetmuWidth(r.Right - r.Left);
    ABrick->SetmuHeight(r.Bottom - r.Top);
    return true;
}

// All lists add to the same vector, list after list. The edits that compare contents before and
// after a change depend on this order staying the same between two calls.
void TUserTemplateListSet::GetItemsin(const TBrick* ABrick, std::vector<TBrick*>& AList) const
{
    for (int k = 0; TUserTemplateList* l = getUTL(k); ++k)
        l->GetItemsin(ABrick, AList);
}

void TUserTemplateListSet::GetSameTypeTouchedby(const TBrick* ABrick, std::vector<TBrick*>& AList) const
{
    for (int k = 0; TUserTemplateList* l = getUTL(k); ++k)
        l->GetSameTypeTouchedBy(ABrick, AList);
}

// The first list with a brick at the point decides, so with overlapping lists the order of the
// lists matters.
TBrick* TUserTemplateListSet::GetItematXY(int32_t muX, int32_t muY) const
{
    for (int k = 0; TUserTemplateList* l = getUTL(k); ++k)
        if (TBrick* b = l->GetItemAtXY(muX, muY))
            return b;
    return nullptr;
}

TBrick* TUserTemplateListSet::ContainerOf(const TBrick* ABrick) const
{
    for (int k = 0; TUserTemplateList* l = getUTL(k); ++k)
        if (TBrick* b = l->ContainerOf(ABrick))
            return b;
    return nullptr;
}

// Finds the list by the brick object itself, not by its position. Gives nullptr when the brick is
// in none of the lists.
TUserTemplateList* TUserTemplateListSet::GetUserTemplateListContaining(const TBrick* AUserTemplate) const
{
    for (int k = 0; TUserTemplateList* l = getUTL(k); ++k)
        if (l->IndexOf(AUserTemplate) >= 0)
            return l;
    return nullptr;
}

// The template must satisfy each list of the set, not just the one it belongs to. A set without
// lists accepts everything.
bool TUserTemplateListSet::UserTemplateValid(const TBrick* AUserTemplate) const
{
    for (int k = 0; TUserTemplateList* l = getUTL(k); ++k)
        if (!l->UserTemplateValid(AUserTemplate))
            return false;
    return true;
}

// Asks each list in turn, so without lists the answer is true whatever is passed. TTemplateSet
// tests for a null list before it calls this.
bool TUserTemplateListSet::UserTemplateListValid(const TUserTemplateList* AList) const
{
    for (int k = 0; TUserTemplateList* l = getUTL(k); ++k)
        if (!l->UserTemplateListValid(AList))
            return false;
    return true;
}

bool TUserTemplateListSet::ISValid() const
{
    for (int k = 0; TUserTemplateList* l = getUTL(k); ++k)
        if (!l->ListIsValid())
            return false;
    return true;
}

// Header and other lists add nothing; each list that defines labels adds 1.
int TUserTemplateListSet::CountLabelLists() const
{
    int n = 0;
    for (int k = 0; TUserTemplateList* l = getUTL(k); ++k)
        n += l->isLabelListDef();
    return n;
}

int TUserTemplateListSet::Print()
{
    int sum = 0;
    for (int k = 0; TUserTemplateList* l = getUTL(k); ++k)
        sum += l->Print();
    return sum;
}

// The first list that draws the brick ends the search; false means that none of them did.
bool TUserTemplateListSet::PrintBrick(TBrick* ABrick)
{
    for (int k = 0; TUserTemplateList* l = getUTL(k); ++k)
        if (l->PrintBrick(ABrick))
            return true;
    return false;
}

void TUserTemplateListSet::UnHookAllTemplatesUsingDefinition(const TLabelDefinition* ALabelDefinition)
{
    for (int k = 0; TUserTemplateList* l = getUTL(k); ++k)
        l->UnhookAllTemplatesUsingDefinition(ALabelDefinition);
}

// The own flag covers changes in the set of lists, such as adding or renaming one. Changes inside
// a list are asked from the list.
bool TUserTemplateListSet::GetAltered()
{
    if (FAltered)
        return true;
    for (int k = 0; TUserTemplateList* l = getUTL(k); ++k)
        if (l->GetAltered())
            return true;
    return false;
}

// Clearing reaches down to the lists, or GetAltered would still report their old edits. Setting
// touches the own flag alone, which is enough to make GetAltered true.
void TUserTemplateListSet::SetAltered(bool Value)
{
    FAltered = Value;
    if (!Value)
        for (int k = 0; TUserTemplateList* l = getUTL(k); ++k)
            l->SetAltered(false);
}

// ---------------------------------------------------------------- TUTLSSet

PLAT_DEFINE_CLASS(TUTLSSet)

void TUTLSSet::declareProperties(plat::PropertyTable<TUTLSSet>&) {}

// The holder for options not in use. TTemplateSet changes the parent of an option to put it in
// here or take it out again.
TUTLSSet::TUTLSSet(plat::Component* AOwner) : TBaseControl(AOwner) {}

TUserTemplateListSet* TUTLSSet::GetOption(int I) const { return ChildAt<TUserTemplateListSet>(*this, I); }

// ---------------------------------------------------------------- TTemplateSet

PLAT_DEFINE_CLASS(TTemplateSet)

void TTemplateSet::declareProperties(plat::PropertyTable<TTemplateSet>& p)
{
    using T = TTemplateSet;
    const std::initializer_list<const char*> sensors{"tseNone", "tseReflect", "tseSeeThrough"};
    p.integer("IdWord", &T::FIdWord);
    p.integer("IdStamp", &T::FIdStamp);
    p.boolean("Altered", &T::GetAltered, &T::SetAltered).stored(false);
    // Category, Application and TemplateName are second names for the values stored as CAT, APP
    // and TYP. The long names can be read but are not stored, which avoids writing a value twice.
    p.string("Category", &T::FCAT, &T::SetCategory).stored(false);
    p.string("CAT", &T::FCAT, &T::SetCategory);
    p.string("Application", &T::FAPP, &T::SetApplication).stored(false);
    p.string("APP", &T::FAPP, &T::SetApplication);
    p.string("TemplateName", &T::FTYP, &T::SetTemplateName).stored(false);
    p.string("TYP", &T::FTYP, &T::SetTemplateName);
    p.string("QzPartNum", &T::FQzPartNum, &T::SetQzPartNum);
    p.string("PartNumsCOMMAText", &T::GetPartNumsCommaText, &T::SetPartNumsCommaText);
    p.string("NotesCommaText", &T::GetNotesCommaText, &T::SetNotesCommaText);
    p.string("FileId", &T::FFileId, &T::SetFileId);
    p.string("Remarks", &T::FRemarks, &T::SetRemarks);
    p.boolean("ListOrder", &T::FListOrder);
    p.integer("PaperMuWidth", &T::GetPaperMuWidth, &T::SetPaperMuWidth);
    p.integer("PaperMuHeight", &T::GetPaperMuHeight, &T::SetPaperMuHeight);
    p.integer("TemplatemuLeftShift", &T::FTemplatemuLeftShift, &T::SetTemplatemuLeftShift).def(0);
    p.integer("TemplatemuTopShift", &T::FTemplatemuTopShift, &T::SetTemplatemuTopShift).def(0);
    p.integer("TemplatemuWidthShift", &T::FTemplatemuWidthShift, &T::SetTemplatemuWidthShift).def(0);
    p.integer("TemplatemuHeightShift", &T::FTemplatemuHeightShift, &T::SetTemplatemuHeightShift).def(0);
    p.string("VHS", &T::FVHS);
    p.string("Media", &T::FMedia);
    // Split1 has to come before Split2: its setter clears the second value on "00", which would
    // wipe out a Split2 read earlier.
    p.string("Split1", &T::FSplit1, &T::SetSplit1);
    p.string("Split2", &T::FSplit2);
    p.enumeration("Sensor", &T::GetSensor, &T::SetSensor, sensors);
    p.enumeration("Sensitivity", &T::GetSensitivity, &T::SetSensitivity, {"tsvLow", "tsvMedium", "tsvHigh"});
    p.integer("OffsetX", &T::GetOffsetX, &T::SetOffsetX);
    p.integer("OffsetY", &T::GetOffsetY, &T::SetOffsetY);
    p.boolean("Rotated", &T::GetRotated, &T::SetRotated);
    p.integer("Darkness", &T::GetDarkness, &T::SetDarkness);
    p.integer("MainZoom", &T::FMainZoom, &T::SetMainZoom);
    p.integer("LayoutZoom", &T::FLayoutZoom);
    p.enumeration("LineStyle", &T::FLineStyle,
                  {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame", "psUserStyle",
                   "psAlternate"});
    p.integer("LineSize", &T::FLineSize);
    p.boolean("HSLineFull", &T::FHSLineFull);
    p.boolean("LineOverride", &T::FLineOverride);
    p.integer("PaperHPos", &T::GetPaperHPos, &T::SetPaperHPos);
    p.integer("PaperVPos", &T::GetPaperVPos, &T::SetPaperVPos);
    p.integer("HShift", &T::GetHShift, &T::SetHShift);
    p.boolean("Feed", &T::FFeed, &T::SetFeed);
    // The three Dials texts are stored only while the set has thermal options. The cast is valid
    // because this table describes TTemplateSet objects.
    const auto withThermal = [](const plat::Persistent& o) { return static_cast<const T&>(o).FThermOpts != nullptr; };
    p.string("Dials", &T::FDials).storedWhen(withThermal);
    p.string("DialsImage", &T::FDialsImage).storedWhen(withThermal);
    p.string("DialsVideo", &T::FDialsVideo).storedWhen(withThermal);
    p.string("Guide", &T::FGuide);
    p.string("GuideImage", &T::FGuideImage);
    p.string("GuideVideo", &T::FGuideVideo);
    p.string("SensorPositionImage", &T::FSensorPositionImage);
    p.string("SensorPositionVideo", &T::FSensorPositionVideo);
    p.string("Ribbon", &T::FRibbon);
    p.string("RibbonImage", &T::FRibbonImage);
    p.string("RibbonVideo", &T::FRibbonVideo);
    p.integer("Delay", &T::GetDelay, &T::SetDelay);
    p.integer("CutPos", &T::GetCutPos, &T::SetCutPos);
    p.integer("CutFreq", &T::GetCutFreq, &T::SetCutFreq).stored(false);
    p.integer("DoublePrint", &T::GetDoublePrint, &T::SetDoublePrint);
    p.boolean("DoubleHeat", &T::GetDoubleHeat, &T::SetDoubleHeat);
    p.boolean("RollBack", &T::GetRollBack, &T::SetRollBack);
    p.boolean("RollBackTestPrint", &T::GetRollBack, &T::SetRollBack).def(true);
    p.string("CutterAction", &T::GetCutterAction, &T::SetCutterAction);
    p.boolean("CutterOn", &T::GetCutterOn, &T::SetCutterOn).def(false);
    p.integer("BFTLeft", &T::FBFTLeft);
    p.integer("BFTTop", &T::FBFTTop);
    p.integer("BFTWidth", &T::FBFTWidth);
    p.integer("BFTHeight", &T::FBFTHeight);
    p.integer("MaxFineTuneY", &T::FMaxFTV);
    p.integer("MaxFineTuneX", &T::FMaxFTH);
    // The top image comes first, because an empty bottom name takes over whatever top name is set
    // at that moment.
    p.string("TopImgName", &T::FTopImgName, &T::SetTopImgName);
    p.string("BotImgName", &T::FBotImgName, &T::SetBotImgName);
    p.integer("ImgMuWidth", &T::FImgMuWidth);
    p.integer("ImgMuHeight", &T::FImgMuHeight);
    p.enumeration("GFTLayout", &T::FGFTLayout,
                  {"gftPaged", "gftSingle", "gftAcross", "gftVertical", "gftMultiRoll", "gftPagedReversed",
                   "gftReversed", "gftVerticalReversed"});
    // Carries the slice and panel widths, which have no property of their own in this table.
    p.string("JSON", &T::GetJSON, &T::SetJSON);
    p.boolean("AutoOffsetPage", &T::FAutoOffsetPage).def(false);
}

// The thermal options are created in the initialiser list, since the setters in the body write
// through them. The four parts are made here too, so a set that was never loaded can be used at
// once.
TTemplateSet::TTemplateSet(plat::Component* AOwner) : TBaseControl(AOwner), FThermOpts(new TThermalOptions)
{
    CutTemplateList = MakeChildNode<TCutTemplateList>(this);
    UserTemplateListSet = MakeChildNode<TUserTemplateListSet>(this);
    UserTemplateListSet->FUserName = QStringLiteral("Option 1");
    UTLSSet = MakeChildNode<TUTLSSet>(this);
    PrePrintLabelDefinitionset = MakeChildNode<TLabelDefinitionSet>(this);

    SetPaperMuWidth(0);
    SetPaperMuHeight(0);
    FSplit1 = QStringLiteral("00");
    SetSensor(tseReflect);
    SetSensitivity(tsvMedium);
    SetOffsetX(0);
    SetOffsetY(0);
    SetRotated(false);
    SetDarkness(20);
    SetPaperHPos(0);
    SetPaperVPos(0);
    SetHShift(0);
    // The setters above count as edits. Both flags are cleared last, so that a new set starts
    // unaltered.
    FThermOpts->SetAltered(false);
    FAltered = false;
}

TTemplateSet::~TTemplateSet()
{
    // Template bricks unbind their pre-print definitions: free them first.
    delete CutTemplateList;
    delete UserTemplateListSet;
    delete UTLSSet;
    delete PrePrintLabelDefinitionset;
}

// Values that arrive while the set is being read are not edits, so they leave the flag alone.
void TTemplateSet::markAltered()
{
    if (!isLoading())
        FAltered = true;
}

// The cut templates are shared by all options. With two or more options they are locked, so this
// must run whenever the number of options may have changed.
void TTemplateSet::lockCutTemplates()
{
    if (CutTemplateList)
        CutTemplateList->Locked = NumofUTLS() > 1;
}

bool TTemplateSet::GetAltered()
{
    // The pre-print definitions count too: their edits would be lost otherwise.
    return FAltered || (CutTemplateList && CutTemplateList->GetAltered()) ||
           (UserTemplateListSet && UserTemplateListSet->GetAltered()) ||
           (PrePrintLabelDefinitionset && PrePrintLabelDefinitionset->GetAltered()) ||
           (FThermOpts && FThermOpts->Altered());
}

// False clears the parts as well, because GetAltered asks them; true needs the own flag only.
void TTemplateSet::SetAltered(bool Value)
{
    FAltered = Value;
    if (Value)
        return;
    if (CutTemplateList)
        CutTemplateList->SetAltered(false);
    if (UserTemplateListSet)
        UserTemplateListSet->SetAltered(false);
    if (PrePrintLabelDefinitionset)
        PrePrintLabelDefinitionset->SetAltered(false);
    if (FThermOpts)
        FThermOpts->SetAltered(false);
}

// Like most of the plain setters here, it marks the set altered even when the value stays the
// same.
void TTemplateSet::SetCategory(const QString& Value)
{
    FCAT = Value;
    markAltered();
}

void TTemplateSet::SetApplication(const QString& Value)
{
    FAPP = Value;
    markAltered();
}

void TTemplateSet::SetTemplateName(const QString& Value)
{
    FTYP = Value;
    markAltered();
}

// The part number is kept twice, here and in the thermal options, so it should be changed through
// this setter to keep both equal. GetDesignType and isPatchPanel read the copy kept here.
void TTemplateSet::SetQzPartNum(const QString& Value)
{
    FQzPartNum = Value;
    if (FThermOpts)
        FThermOpts->QzPartNum = Value;
    markAltered();
}

QString TTemplateSet::GetPartNumsCommaText() const { return plat::GetCommaText(PartNums); }

void TTemplateSet::SetPartNumsCommaText(const QString& Value)
{
    // The text replaces the whole list; nothing is added to the earlier part numbers.
    PartNums = plat::ParseCommaText(Value);
    markAltered();
}

QString TTemplateSet::GetNotesCommaText() const { return plat::GetCommaText(Notes); }

void TTemplateSet::SetNotesCommaText(const QString& Value)
{
    Notes = plat::ParseCommaText(Value);
    markAltered();
}

void TTemplateSet::SetFileId(const QString& Value)
{
    FFileId = Value;
    markAltered();
}

void TTemplateSet::SetRemarks(const QString& Value)
{
    FRemarks = Value;
    markAltered();
}

// The paper size is read from the thermal options, not from the field the setter also fills.
// Without options the paper is 0 wide, and no template with a real size fits on it.
int32_t TTemplateSet::GetPaperMuWidth() const { return FThermOpts ? FThermOpts->PaperMuWidth() : 0; }
int32_t TTemplateSet::GetPaperMuHeight() const { return FThermOpts ? FThermOpts->PaperMuHeight() : 0; }

void TTemplateSet::SetPaperMuWidth(int32_t Value)
{
    FPaperMuWidth = Value;
    if (FThermOpts)
        FThermOpts->SetPaperMuWidth(Value);
    markAltered();
}

void TTemplateSet::SetPaperMuHeight(int32_t Value)
{
    FPaperMuHeight = Value;
    if (FThermOpts)
        FThermOpts->SetPaperMuHeight(Value);
    markAltered();
}

namespace {
// Marks only a real change: writing 0 over 0 leaves the set unaltered. The caller passes the
// marking as a function because this helper is no member.
void setShift(int32_t& field, int32_t value, const std::function<void()>& mark)
{
    if (field != value) {
        field = value;
        mark();
    }
}
} // namespace

void TTemplateSet::SetTemplatemuLeftShift(int32_t v) { setShift(FTemplatemuLeftShift, v, [this] { markAltered(); }); }
void TTemplateSet::SetTemplatemuTopShift(int32_t v) { setShift(FTemplatemuTopShift, v, [this] { markAltered(); }); }
void TTemplateSet::SetTemplatemuWidthShift(int32_t v) { setShift(FTemplatemuWidthShift, v, [this] { markAltered(); }); }
void TTemplateSet::SetTemplatemuHeightShift(int32_t v)
{
    setShift(FTemplatemuHeightShift, v, [this] { markAltered(); });
}

// "00" stands alone, so the second value is cleared with it. To set both, give Split1 first or use
// SetSplits.
void TTemplateSet::SetSplit1(const QString& Value)
{
    FSplit1 = Value;
    if (Value == QLatin1String("00"))
        FSplit2.clear();
}

// Stores both texts as given, without the clearing that SetSplit1 does for "00".
void TTemplateSet::SetSplits(const QString& s1, const QString& s2)
{
    FSplit1 = s1;
    FSplit2 = s2;
}

void TTemplateSet::SetMainZoom(int32_t Value)
{
    FMainZoom = Value;
    markAltered();
}

void TTemplateSet::SetFeed(bool Value)
{
    FFeed = Value;
    markAltered();
}

void TTemplateSet::SetTopImgName(const QString& Value)
{
    FTopImgName = Value.isEmpty() ? QStringLiteral("Rectangle.jpg") : Value;
}

// Falls back to the top name of this moment; a later change of the top image does not carry over.
void TTemplateSet::SetBotImgName(const QString& Value) { FBotImgName = Value.isEmpty() ? FTopImgName : Value; }

QString TTemplateSet::GetJSON() const
{
    plat::JsonObject o;
    o.add(QStringLiteral("SliceMuWidth"), FSliceMuWidth);
    o.add(QStringLiteral("panelMuWidth"), fPanelMuWidth);
    return o.toJsonString(plat::JsonFormat::compact());
}

// Reads what GetJSON writes. Text that cannot be parsed changes nothing.
void TTemplateSet::SetJSON(const QString& Value)
{
    plat::JsonObject o;
    try {
        o = plat::JsonObject::parse(Value);
    } catch (const plat::Exception&) {
        return; // not an object: the slice settings stay
    }
    // The two keys differ when missing: the slice width becomes 0, while the panel width keeps its
    // value. So {"panelMuWidth":3000} sets the panel to 3000 and the slice to 0.
    FSliceMuWidth = o.getInt(QStringLiteral("SliceMuWidth"), 0);
    if (o.contains(QStringLiteral("panelMuWidth")))
        fPanelMuWidth = o.getInt(QStringLiteral("panelMuWidth"), 0);
}

// Thermal values: the options hold them; without options the getters give
// the template's defaults and the setters do nothing.
void TTemplateSet::SetThermOpts(const TThermalOptions& Value)
{
    // Copies the values into the options object this set already has, so pointers to that object
    // stay good.
    if (FThermOpts)
        FThermOpts->Assign(Value);
}

// Makes one getter and setter pair for a thermal value. The getter reads the field of the options,
// the setter goes through their own setter. No altered flag is set here because GetAltered asks
// the options for theirs.
#define QV_THERMAL(Type, Get, Set, Field, Setter, Default)                                                         \
    Type TTemplateSet::Get() const { return FThermOpts ? Type(FThermOpts->Field) : Default; }                     \
    void TTemplateSet::Set(Type Value)                                                                           \
    {                                                                                                              \
        if (FThermOpts)                                                                                            \
            FThermOpts->Setter(Value);                                                                             \
    }

// The last argument counts only when there are no options: GetCutPos then gives 120, otherwise
// whatever the options hold.
QV_THERMAL(int32_t, GetOffsetX, SetOffsetX, FOffsetX, SetOffsetX, 0)
QV_THERMAL(int32_t, GetOffsetY, SetOffsetY, FOffsetY, SetOffsetY, 0)
QV_THERMAL(bool, GetRotated, SetRotated, FRotated, SetRotated, false)
QV_THERMAL(int32_t, GetDarkness, SetDarkness, FDarkness, SetDarkness, 0)
QV_THERMAL(int32_t, GetPaperHPos, SetPaperHPos, FPaperHPos, SetPaperHPos, 0)
QV_THERMAL(int32_t, GetPaperVPos, SetPaperVPos, FPaperVPos, SetPaperVPos, 0)
QV_THERMAL(int32_t, GetHShift, SetHShift, FHShift, SetHShift, 0)
QV_THERMAL(int32_t, GetDelay, SetDelay, FDelay, SetDelay, 0)
QV_THERMAL(int32_t, GetCutPos, SetCutPos, FCutPos, SetCutPos, 120)
QV_THERMAL(int32_t, GetCutFreq, SetCutFreq, FCutFreq, SetCutFreq, 1)
QV_THERMAL(int32_t, GetDoublePrint, SetDoublePrint, FDoublePrint, SetDoublePrint, 65)
QV_THERMAL(bool, GetDoubleHeat, SetDoubleHeat, FDoubleHeat, SetDoubleHeat, false)
QV_THERMAL(bool, GetRollBack, SetRollBack, FRollBack, SetRollBack, false)
QV_THERMAL(bool, GetCutterOn, SetCutterOn, FCutter, SetCutter, false)
#undef QV_THERMAL

int TTemplateSet::GetSensor() const { return FThermOpts ? FThermOpts->FSensor : tseNone; }
// The property table works with plain integers, so the value is converted here. Callers must pass
// one of the sensor enumeration's values.
void TTemplateSet::SetSensor(int Value)
{
    if (FThermOpts)
        FThermOpts->SetSensor(TThermalSensor(Value));
}
int TTemplateSet::GetSensitivity() const { return FThermOpts ? FThermOpts->FSensitivity : tsvMedium; }
void TTemplateSet::SetSensitivity(int Value)
{
    if (FThermOpts)
        FThermOpts->SetSensitivity(TThermalSensitivy(Value));
}
// The text "THROUGH" is the answer only when the set has no thermal options.
QString TTemplateSet::GetCutterAction() const
{
    return FThermOpts ? FThermOpts->FCutterAction : QStringLiteral("THROUGH");
}
void TTemplateSet::SetCutterAction(const QString& Value)
{
    if (FThermOpts)
        FThermOpts->SetCutterAction(Value);
}

// ---- template bricks

bool TTemplateSet::CutTemplateExists() const { return CutTemplateList && CutTemplateList->Count() > 0; }

// Counts lists, not bricks, and looks at the current option only. CutTemplateExists, in contrast,
// needs at least one brick.
bool TTemplateSet::UserTemplateExists() const { return UserTemplateListSet && UserTemplateListSet->GetCount() > 0; }

// Adds the brick without testing it; whether it fits is the business of CutTemplateValid.
TCutTemplate* TTemplateSet::MakeCutTemplate(int32_t L, int32_t T, int32_t W, int32_t H)
{
    markAltered();
    return CutTemplateList->MakeCutTemplate(L, T, W, H);
}

void TTemplateSet::AddCutTemplate(TCutTemplate* ACutTemplate)
{
    CutTemplateList->AddCutTemplate(ACutTemplate);
    markAltered();
}

TUserTemplate* TTemplateSet::MakeUserTemplate(int32_t L, int32_t T, int32_t W, int32_t H, int32_t R,
                                              const QString& ListName)
{
    markAltered();
    return UserTemplateListSet->MakeUserTemplate(L, T, W, H, R, ListName);
}

// Makes new bricks with the same geometry and leaves the source untouched. Null adds nothing.
void TTemplateSet::AddCutTemplateList(const TCutTemplateList* from)
{
    if (!from)
        return;
    for (TBrick* b : from->FBrickList)
        CutTemplateList->MakeCutTemplate(b->FmuLeft, b->FmuTop, b->GetmuWidth(), b->GetmuHeight());
    // The list parameters are replaced by those of the source, also when there were cut templates
    // here before.
    CutTemplateList->Params.Assign(from->Params);
    markAltered();
}

void TTemplateSet::AddUserTemplateList(const TUserTemplateList* AUserTemplateList)
{
    UserTemplateListSet->AddUserTemplateList(AUserTemplateList);
    markAltered();
}

// The far edges may touch the paper's edge: on paper 50000 wide a brick at 0 with width 50000
// fits, and one at 1 with that width does not.
bool TTemplateSet::onPaper(const TBrick& b) const
{
    return b.FmuLeft >= 0 && b.FmuTop >= 0 && b.GetmuRight() <= GetPaperMuWidth() &&
           b.GetmuBottom() <= GetPaperMuHeight();
}

// Three things must hold: it agrees with the other cut templates, lies on the paper and measures
// at least 1000 in both directions. A side of 999 is refused.
bool TTemplateSet::CutTemplateValid(const TBrick* C) const
{
    return C && CutTemplateList->BrickValid(C) && onPaper(*C) && C->GetmuWidth() >= 1000 && C->GetmuHeight() >= 1000;
}

// In addition to the paper and the smallest size of 1000, a user template needs a cut template
// around it and must satisfy each list of the current option.
bool TTemplateSet::UserTemplateValid(const TBrick* U) const
{
    return U && CutTemplateList->ContainerOf(U) && UserTemplateListSet->UserTemplateValid(U) && onPaper(*U) &&
           U->GetmuWidth() >= 1000 && U->GetmuHeight() >= 1000;
}

bool TTemplateSet::LabelBrickValid(const TBrick* B) const { return B && UserTemplateListSet->ContainerOf(B); }

bool TTemplateSet::CutTemplateListValid(const TCutTemplateList* L) const
{
    return L && CutTemplateList->CutTemplateListValid(L);
}

bool TTemplateSet::UserTemplateListValid(const TUserTemplateList* L) const
{
    return L && CutTemplateList->ContainsUserTemplateList(L) && UserTemplateListSet->UserTemplateListValid(L);
}

// Goes one level up, from label brick to user template and from user template to cut template. A
// cut template has nothing above it and gives nullptr, as does null.
TBrick* TTemplateSet::ContainerOf(const TBrick* ABrick) const
{
    if (isUser(ABrick))
        return CutTemplateList->ContainerOf(ABrick);
    if (dynamic_cast<const TLabelBrick*>(ABrick))
        return UserTemplateListSet->ContainerOf(ABrick);
    return nullptr;
}

// User templates are asked first because they lie on the cut templates, which would otherwise
// catch each click. Cut templates can be hit only in template mode, and both kinds only while
// shown there.
TBrick* TTemplateSet::GetItematXY(int32_t muX, int32_t muY) const
{
    const bool templateMode = DocumentHooks().TemplateMode();
    TBrick* b = nullptr;
    if (!templateMode || DocumentHooks().ShowUserTemplates())
        b = UserTemplateListSet->GetItematXY(muX, muY);
    if (!b && templateMode && DocumentHooks().ShowCutTemplates())
        b = CutTemplateList->GetItemAtXY(muX, muY);
    return b;
}

void TTemplateSet::GetItemsin(const TBrick* ABrick, std::vector<TBrick*>& AList) const
{
    if (!ABrick)
        return;
    if (isCut(ABrick))
        CutTemplateList->GetItemsin(ABrick, AList);
    else
        UserTemplateListSet->GetItemsin(ABrick, AList);
}

// Cut templates are compared with cut templates and user templates with those of the current
// option. Other bricks, and null, add nothing to the list.
void TTemplateSet::GetSameTypeTouchedby(const TBrick* ABrick, std::vector<TBrick*>& AList) const
{
    if (isCut(ABrick))
        CutTemplateList->GetSameTypeTouchedBy(ABrick, AList);
    else if (isUser(ABrick))
        UserTemplateListSet->GetSameTypeTouchedby(ABrick, AList);
}

// Moves all selected bricks or none. The move is first tried on the raw positions and taken back,
// and only a valid one is then done through the setters. An empty selection counts as moved.
bool TTemplateSet::MoveSelectedBrickS(const std::vector<TBrick*>& AList, int32_t muDX, int32_t muDY)
{
    if (AList.empty())
        return true;
    // The first brick decides for the whole selection, so it must hold bricks of one kind only.
    // Cut templates are bounded by the paper, user templates by the cut template around the first
    // one.
    const bool cut = isCut(AList.front());
    TMuRect area;
    if (cut) {
        area = {0, 0, GetPaperMuWidth(), GetPaperMuHeight()};
    } else if (const TBrick* container = CutTemplateList->ContainerOf(AList.front())) {
        area = container->MuRect();
    }
    // All bricks are shifted before one is tested. Tested one at a time, a brick could collide
    // with the old place of a neighbour that moves along.
    for (TBrick* b : AList)
        shift(*b, muDX, muDY);
    bool ok = true;
    for (TBrick* b : AList) {
        const TMuRect r = b->MuRect();
        // The edges may touch the bounds. A cut template at 0 with muDX of -10 gets Left -10 and
        // fails, and with it the whole move.
        ok = ok && r.Left >= area.Left && r.Right <= area.Right && r.Top >= area.Top && r.Bottom <= area.Bottom;
        ok = ok && (cut ? CutTemplateList->BrickValid(b) : UserTemplateListSet->UserTemplateValid(b));
    }
    // Taken back in both outcomes, since a successful move is repeated below through the setters.
    for (TBrick* b : AList)
        shift(*b, -muDX, -muDY);
    if (!ok)
        return false;
    if (cut) {
        std::vector<TBrick*> inside;
        // The user templates on the cut templates must be gathered while the cut templates are
        // still at their old place. They then move by the same distance, which keeps them inside.
        for (TBrick* b : AList)
            UserTemplateListSet->GetItemsin(b, inside);
        for (TBrick* u : inside) {
            u->SetmuLeft(u->FmuLeft + muDX);
            u->SetmuTop(u->FmuTop + muDY);
        }
    }
    for (TBrick* b : AList) {
        b->SetmuLeft(b->FmuLeft + muDX);
        b->SetmuTop(b->FmuTop + muDY);
    }
    markAltered();
    return true;
}

// Changes position and size of several bricks, all or none. Unlike the move above, the trial goes
// through the setters and is undone with the opposite sign when a test fails.
bool TTemplateSet::ResizeBricks(const std::vector<TBrick*>& bricks, const std::vector<TDeltaBrick>& deltas)
{
    // Nothing to do counts as success, while fewer deltas than bricks is refused before anything
    // is touched.
    if (bricks.empty() || deltas.size() < bricks.size())
        return bricks.empty();
    const bool cut = isCut(bricks.front());
    std::vector<TBrick*> containers;
    // Has one entry for each brick, so the indices agree with bricks and deltas. For user
    // templates the entries stay empty and the inner loops do nothing.
    std::vector<std::vector<TBrick*>> contents(bricks.size());
    for (size_t i = 0; i < bricks.size(); ++i) {
        if (cut)
            UserTemplateListSet->GetItemsin(bricks[i], contents[i]);
        else
            containers.push_back(CutTemplateList->ContainerOf(bricks[i]));
    }
    // With sign 1 it applies the deltas and with -1 it takes them back. Contents of a cut template
    // follow its left and top edge but keep their size: dMuLeft 500 with dMuWidth -500 holds the
    // right edge and moves the contents by 500.
    auto apply = [&](int sign) {
        for (size_t i = 0; i < bricks.size(); ++i) {
            const TDeltaBrick& d = deltas[i];
            TBrick* b = bricks[i];
            b->SetmuLeft(b->FmuLeft + sign * d.dMuLeft);
            b->SetmuTop(b->FmuTop + sign * d.dMuTop);
            b->SetmuWidth(b->GetmuWidth() + sign * d.dMuWidth);
            b->SetmuHeight(b->GetmuHeight() + sign * d.dMuHeight);
            for (TBrick* u : contents[i]) {
                u->SetmuLeft(u->FmuLeft + sign * d.dMuLeft);
                u->SetmuTop(u->FmuTop + sign * d.dMuTop);
            }
        }
    };
    // Remembers the flags before the trial, because the setters used in it may set them.
    std::vector<std::pair<TBrick*, bool>> flags;
    for (size_t i = 0; i < bricks.size(); ++i) {
        flags.emplace_back(bricks[i], bricks[i]->Altered);
        for (TBrick* u : contents[i])
            flags.emplace_back(u, u->Altered);
    }
    apply(1);
    const int32_t w = GetPaperMuWidth(), h = GetPaperMuHeight();
    bool ok = true;
    for (size_t i = 0; ok && i < bricks.size(); ++i) {
        TBrick* b = bricks[i];
        if (!cut) {
            // A user template must stay in the very cut template it was in before; sliding into a
            // neighbour is refused even if it would fit there.
            ok = CutTemplateList->ContainerOf(b) == containers[i] && UserTemplateListSet->UserTemplateValid(b);
            continue;
        }
        const TMuRect r = b->MuRect();
        // Each edge is tested against both limits, so a size that has turned negative cannot slip
        // past by its far edge alone.
        ok = r.Left >= 0 && r.Left <= w && r.Top >= 0 && r.Top <= h && r.Right >= 0 && r.Right <= w &&
             r.Bottom >= 0 && r.Bottom <= h && CutTemplateList->BrickValid(b);
        std::vector<TBrick*> now;
        UserTemplateListSet->GetItemsin(b, now);
        // The cut template must hold exactly the user templates it held before, in the same order,
        // so none is cut off and no foreign one is taken in.
        ok = ok && now == contents[i];
    }
    if (ok) {
        markAltered();
        return true;
    }
    apply(-1);
    for (auto& [b, was] : flags)
        b->Altered = was; // the trial and its undo change nothing
    return false;
}

// A cut template goes together with the user templates of the current option that lie in it. Other
// bricks are left to the lists of the option, which refuse null.
bool TTemplateSet::DestroyBrick(TBrick* ABrick)
{
    if (!isCut(ABrick))
        return UserTemplateListSet->DestroyBrick(ABrick);
    // Tested before anything is destroyed, so a cut template of another set does not cost user
    // templates here.
    if (CutTemplateList->IndexOf(ABrick) < 0)
        return false;
    // Collected into a vector of its own first, because destroying the bricks changes the lists,
    // and while the cut template still exists to compare with.
    std::vector<TBrick*> inside;
    UserTemplateListSet->GetItemsin(ABrick, inside);
    for (TBrick* u : inside)
        UserTemplateListSet->DestroyBrick(u);
    CutTemplateList->DestroyBrick(ABrick);
    markAltered();
    return true;
}

TUserTemplateList* TTemplateSet::GetUserTemplateListContaining(const TBrick* AUserTemplate) const
{
    return UserTemplateListSet->GetUserTemplateListContaining(AUserTemplate);
}

// Gives the first cut template, in list order, that contains a template of a header list; nullptr
// when there is no header list or none of its templates is contained.
TBrick* TTemplateSet::GetHeaderCT() const
{
    for (TBrick* c : CutTemplateList->FBrickList)
        for (int k = 0; TUserTemplateList* l = UserTemplateListSet->getUTL(k); ++k)
            if (l->isHeaderDef())
                for (TBrick* u : l->FBrickList)
                    if (c->Contains(*u))
                        return c;
    return nullptr;
}

// The counterpart for ordinary lists. A cut template that holds both kinds can be the answer to
// both functions.
TBrick* TTemplateSet::GetNonHeaderCT() const
{
    for (TBrick* c : CutTemplateList->FBrickList)
        for (int k = 0; TUserTemplateList* l = UserTemplateListSet->getUTL(k); ++k)
            if (!l->isHeaderDef())
                for (TBrick* u : l->FBrickList)
                    if (c->Contains(*u))
                        return c;
    return nullptr;
}

// ---- drawing

void TTemplateSet::Print()
{
    TPrnRec& pr = PrnRec();
    // Holds the flags the caller asked for. The live ones are changed from pass to pass, so the
    // conditions below read the saved values, and the keeper restores all of them at the end.
    ShowFlagsKeeper keep{pr};
    const bool templateMode = DocumentHooks().TemplateMode();
    const bool showCut = !templateMode || DocumentHooks().ShowCutTemplates();
    const bool showUser = !templateMode || DocumentHooks().ShowUserTemplates();
    // Label outlines and pre-printing are off while the templates themselves are drawn.
    pr.ShowLabelOutlines = false;
    pr.ShowPrePrinting = false;
    if (keep.templates) {
        if (showCut)
            CutTemplateList->Print();
        if (keep.prePrinting) {
            pr.ShowTemplates = false;
            CutTemplateList->Print();
        }
        pr.ShowTemplates = false;
        // Drawn after the cut templates, so that the user templates come out on top of them.
        if (showUser)
            UserTemplateListSet->Print();
        if (keep.prePrinting) {
            pr.ShowPrePrinting = true;
            UserTemplateListSet->Print();
        }
    }
    // The last pass draws the pre-printing with the templates switched off. It runs even when
    // templates are hidden, and does not ask whether cut or user templates are shown.
    pr.ShowPrePrinting = keep.prePrinting;
    if (keep.prePrinting) {
        pr.ShowTemplates = false;
        CutTemplateList->Print();
        UserTemplateListSet->Print();
    }
}

bool TTemplateSet::PrintBrick(TBrick* ABrick)
{
    if (isCut(ABrick)) {
        bool result = CutTemplateList->PrintBrick(ABrick);
        std::vector<TBrick*> inside;
        GetItemsin(ABrick, inside);
        for (TBrick* b : inside)
            result = UserTemplateListSet->PrintBrick(b);
        return result;
    }
    if (isUser(ABrick))
        return UserTemplateListSet->PrintBrick(ABrick);
    return false;
}

void TTemplateSet::PrintCutTemplatesOutline(plat::Color AColor) { CutTemplateList->PrintOutline(AColor); }

// Draws the outlines of the user templates lying in one cut template, with that cut template as
// the reference. Null draws nothing.
void TTemplateSet::PrintUserTemplatesRelative(plat::Color AColor, const TBrick* ACutTemplate)
{
    if (!ACutTemplate)
        return;
    std::vector<TBrick*> inside;
    UserTemplateListSet->GetItemsin(ACutTemplate, inside);
    PrintOutlinesRelative(inside, *ACutTemplate, AColor);
}

// ---- template options

int TTemplateSet::NumofUTLS() const { return (UTLSSet ? UTLSSet->Count() : 0) + 1; }

// The current option comes first, then the waiting ones in the order of the holder. This is not
// the order of their positions, for which GetUTLSBYPosition is meant.
std::vector<TUserTemplateListSet*> TTemplateSet::Options() const
{
    std::vector<TUserTemplateListSet*> all;
    if (UserTemplateListSet)
        all.push_back(UserTemplateListSet);
    for (int i = 0; UTLSSet && i < UTLSSet->Count(); ++i)
        if (TUserTemplateListSet* o = UTLSSet->GetOption(i))
            all.push_back(o);
    return all;
}

// Compares with exact case, so "Option 1" and "option 1" are two options.
TUserTemplateListSet* TTemplateSet::GetUTLSBYUserName(const QString& AUserName) const
{
    for (TUserTemplateListSet* o : Options())
        if (o->UserName() == AUserName)
            return o;
    return nullptr;
}

// Positions are expected to run from 0 to the number of options less one, each used once.
// MakeNewUTLS, MoveUTLSFromTo and DestroyUTLS keep it that way.
TUserTemplateListSet* TTemplateSet::GetUTLSBYPosition(int aPosition) const
{
    for (TUserTemplateListSet* o : Options())
        if (o->FPosition == aPosition)
            return o;
    return nullptr;
}

// Replaces the list by the option names in the order of their positions and returns the position
// of the current option, or -1 when that lies outside the range.
int TTemplateSet::GetUTLSNameS(QStringList& AStringList) const
{
    AStringList.clear();
    const int n = NumofUTLS();
    for (int p = 0; p < n; ++p)
        if (TUserTemplateListSet* o = GetUTLSBYPosition(p))
            AStringList << o->UserName();
    const int current = UserTemplateListSet ? UserTemplateListSet->FPosition : -1;
    return current >= 0 && current < n ? current : -1;
}

// A name that is free is kept as it is. Otherwise its stem is numbered from 1 until free, with
// "Configuration" as the stem when nothing else is left.
QString TTemplateSet::GetUTLSUniqueUserName(const QString& AUserName) const
{
    if (!AUserName.isEmpty() && !GetUTLSBYUserName(AUserName))
        return AUserName;
    QString stem = StripTrailingDigits(AUserName);
    if (stem.isEmpty())
        stem = QStringLiteral("Configuration");
    return NumberedName(stem, 1, [this](const QString& n) { return GetUTLSBYUserName(n) != nullptr; });
}

// Parks the current option and makes a new, empty one current.
bool TTemplateSet::MakeNewUTLS(const QString& AUserName)
{
    // A single option may not have been given a position yet; it becomes the first one before a
    // second is added.
    if (NumofUTLS() == 1)
        UserTemplateListSet->FPosition = 0;
    const QString name = GetUTLSUniqueUserName(AUserName);
    UserTemplateListSet->setParent(UTLSSet);
    auto* option = new TUserTemplateListSet(this);
    option->FUserName = name;
    option->setParent(this);
    UserTemplateListSet = option;
    // Must follow the change of parent, as the parked option is counted now. With one option
    // before, NumofUTLS gives 2 and the new one gets position 1.
    option->FPosition = NumofUTLS() - 1;
    lockCutTemplates();
    markAltered();
    return true;
}

// Swaps the current option with a waiting one. Positions stay as they are, only the parents
// change. An unknown position and the option already current both give false.
bool TTemplateSet::MakeCurrentUTLS(int aPosition)
{
    TUserTemplateListSet* found = GetUTLSBYPosition(aPosition);
    if (!found || found == UserTemplateListSet)
        return false;
    UserTemplateListSet->setParent(UTLSSet);
    // The parent is what tells the current option from the others in a stored record: loaded takes
    // the one that sits directly on the template set.
    found->setParent(this);
    UserTemplateListSet = found;
    markAltered();
    return true;
}

// Moves an option step by step, trading places with each neighbour on the way. Moving A from 0 to
// 2 among A, B, C gives B, A, C and then B, C, A.
bool TTemplateSet::MoveUTLSFromTo(int CurrentPos, int NewPos)
{
    TUserTemplateListSet* moving = GetUTLSBYPosition(CurrentPos);
    if (!moving)
        return false;
    // A target beyond either end means the first or last place, so a move past the end from the
    // last place changes nothing and gives false.
    NewPos = std::clamp(NewPos, 0, NumofUTLS() - 1);
    if (NewPos == CurrentPos)
        return false;
    const int step = NewPos > CurrentPos ? 1 : -1;
    for (int p = CurrentPos; p != NewPos; p += step) {
        TUserTemplateListSet* neighbour = GetUTLSBYPosition(p + step);
        if (!neighbour)
            return false;
        neighbour->FPosition = p;
        moving->FPosition = p + step;
        markAltered();
    }
    return true;
}

void TTemplateSet::DestroyUTLS(int aPosition)
{
    TUserTemplateListSet* option = GetUTLSBYPosition(aPosition);
    // The current option is never destroyed; another one has to be made current first.
    if (option && option != UserTemplateListSet) {
        // Closes the gap in the positions: with 0, 1 and 2 in use, destroying 1 turns 2 into 1.
        for (TUserTemplateListSet* o : Options())
            if (o->FPosition > aPosition)
                --o->FPosition;
        delete option;
        markAltered();
    }
    // Comes after the deletion so that the count is right. When only one option remains, the cut
    // templates are unlocked again.
    lockCutTemplates();
}

// ---- pre-print definitions

TLabelDefinition* TTemplateSet::MakePrePrintLabelDefinition(int32_t AmuWidth, int32_t AmuHeight, const QString& AName)
{
    return PrePrintLabelDefinitionset->MakeLabelDefinition(AmuWidth, AmuHeight, 0, AName);
}

// Detaches the definition from the cut templates and from the user templates of all options, the
// waiting ones included, before it is deleted. Otherwise bricks would keep a pointer to a deleted
// object.
bool TTemplateSet::DestroyPrePrintLabelDefinition(TLabelDefinition* ALabelDefinition)
{
    CutTemplateList->UnhookAllTemplatesUsingDefinition(ALabelDefinition);
    for (TUserTemplateListSet* o : Options())
        o->UnHookAllTemplatesUsingDefinition(ALabelDefinition);
    delete ALabelDefinition;
    markAltered();
    return true;
}

bool TTemplateSet::DestroyUnusedPrePrintLabelDefinitions()
{
    return PrePrintLabelDefinitionset->DestroyUnusedLabelDefinitions();
}

void TTemplateSet::GetPrePrintLabelDefinitionNameS(QStringList& DefinitionNameS) const
{
    PrePrintLabelDefinitionset->GetLabelDefinitionNames(DefinitionNameS);
}

TLabelDefinition* TTemplateSet::GetPrePrintLabelDefinitionBYUserName(const QString& AName) const
{
    return PrePrintLabelDefinitionset ? PrePrintLabelDefinitionset->GetLabelDefinitionByUserName(AName) : nullptr;
}

bool TTemplateSet::PrintPrePrintLabelDefinition(TLabelDefinition* ALabelDefinition)
{
    return PrePrintLabelDefinitionset->PrintLabelDefinition(ALabelDefinition);
}

bool TTemplateSet::ResizePrePrintFields(const std::vector<TQzBaseField*>& ANItemList,
                                        const std::vector<TDeltaBrick>& ADELTAList)
{
    return PrePrintLabelDefinitionset->ResizeFields(ANItemList, ADELTAList);
}

QString TTemplateSet::GetPrePrintLabelDefinitionUniqueUserName(const QString& AName) const
{
    return PrePrintLabelDefinitionset->GetLabelDefinitionUniqueUserName(AName);
}

// Null is refused before the set is marked altered. On success the field pointer must not be used
// any more.
bool TTemplateSet::DestroyPrePrintField(TQzBaseField* AField)
{
    if (!AField)
        return false;
    const bool result = PrePrintLabelDefinitionset->DestroyField(AField);
    markAltered();
    return result;
}

bool TTemplateSet::PrePrintExists() const
{
    return PrePrintLabelDefinitionset && PrePrintLabelDefinitionset->NumOfLabelDefinitions() > 0;
}

// ---- slices, design type, fine adjustment

void TTemplateSet::SetSliceMuWidth(int32_t panelMuWidth, int32_t nonCutterSliceMuWidth)
{
    fPanelMuWidth = panelMuWidth;
    FSliceMuWidth = nonCutterSliceMuWidth;
}

// Either width alone is enough to turn slices on.
bool TTemplateSet::useSlices() const { return FSliceMuWidth > 0 || fPanelMuWidth > 0; }

// With the cutter on, or for patch panels, a slice covers as many panels as are printed between
// cuts: a cut frequency of 3 and a panel width of 20000 give 60000. Otherwise the stored slice
// width counts.
int32_t TTemplateSet::getSliceMuWidth() const
{
    if (GetCutterOn() || GetDesignType() == dtPatchPanel)
        return GetCutFreq() * fPanelMuWidth;
    return FSliceMuWidth;
}

// The order of the tests decides. The own prefix "Qz-PP" wins, then a "PP/" number on the template
// set of the current job, which goes before an own "TB/" number. The prefixes are compared with
// their case, and everything else is dtLW.
TJobDesignType TTemplateSet::GetDesignType() const
{
    if (FQzPartNum.startsWith(QLatin1String("Qz-PP")))
        return dtPatchPanel;
    TJobAccess* job = DocumentHooks().CurrentJob();
    // The job may be missing, and so may its template set; both cases fall through to the next
    // test.
    if (TTemplateSet* current = job ? job->GetTemplateSet() : nullptr;
        current && current->FQzPartNum.startsWith(QLatin1String("PP/")))
        return dtPatchPanel;
    if (FQzPartNum.startsWith(QLatin1String("TB/")))
        return dtTerminalBlock;
    return dtLW;
}

// Looks at the own part number only, so unlike GetDesignType the answer does not depend on the
// current job.
bool TTemplateSet::isPatchPanel() const
{
    return FQzPartNum.startsWith(QLatin1String("Qz-PP")) || FQzPartNum.startsWith(QLatin1String("PP/"));
}

// Works the pending fine adjustment into the positions and sizes of the bricks and resets it.
bool TTemplateSet::CommitFineAdjust()
{
    const int32_t w = GetPaperMuWidth(), h = GetPaperMuHeight();
    if (w == 0 || h == 0)
        return false; // no scale to form: the shifts stay pending
    // The shift becomes a scale relative to the paper: height 100000 with a shift of 500 gives
    // 1.005. The sum is formed in 64 bits so that it cannot overflow, and h was tested for 0
    // above.
    const double heightScale = double(int64_t(h) + FTemplatemuHeightShift) / h;
    const double widthScale = double(int64_t(w) + FTemplatemuWidthShift) / w;
    CutTemplateList->AdjustBy(FTemplatemuLeftShift, FTemplatemuTopShift, widthScale, heightScale);
    UserTemplateListSet->ADJUSTBY(FTemplatemuLeftShift, FTemplatemuTopShift, widthScale, heightScale);
    // The shifts are now part of the bricks. Left in place, they would be applied a second time by
    // the next commit.
    SetTemplatemuLeftShift(0);
    SetTemplatemuTopShift(0);
    SetTemplatemuWidthShift(0);
    SetTemplatemuHeightShift(0);
    return true;
}

// ---- copying and loading

void TTemplateSet::assignTo(plat::Persistent& Dest) const
{
    // Copies the values of the set itself. The template lists, options and pre-print definitions
    // are not among them. A destination of another type is left to the base class.
    auto* d = dynamic_cast<TTemplateSet*>(&Dest);
    if (!d) {
        TBaseControl::assignTo(Dest);
        return;
    }
    // GetAltered is not a const method, although it is only used for reading here.
    auto* self = const_cast<TTemplateSet*>(this);
    d->FIdWord = FIdWord;
    d->FIdStamp = FIdStamp;
    d->SetAltered(self->GetAltered());
    d->SetCategory(FCAT);
    d->SetApplication(FAPP);
    d->SetTemplateName(FTYP);
    d->SetQzPartNum(FQzPartNum);
    d->SetPartNumsCommaText(GetPartNumsCommaText());
    d->SetNotesCommaText(GetNotesCommaText());
    d->SetFileId(FFileId);
    d->SetRemarks(FRemarks);
    d->FListOrder = FListOrder;
    // Goes through the setter, since the paper size has to reach the thermal options of the
    // destination, where its getter looks.
    d->SetPaperMuWidth(GetPaperMuWidth());
    d->SetPaperMuHeight(GetPaperMuHeight());
    d->SetTemplatemuLeftShift(FTemplatemuLeftShift);
    d->SetTemplatemuTopShift(FTemplatemuTopShift);
    d->SetTemplatemuWidthShift(FTemplatemuWidthShift);
    d->SetTemplatemuHeightShift(FTemplatemuHeightShift);
    d->FVHS = FVHS;
    d->FMedia = FMedia;
    d->SetSplit1(FSplit1);
    // Must follow SetSplit1, which empties this field when the first value is "00".
    d->FSplit2 = FSplit2;
    d->SetSensor(GetSensor());
    d->SetSensitivity(GetSensitivity());
    d->SetOffsetX(GetOffsetX());
    d->SetOffsetY(GetOffsetY());
    d->SetRotated(GetRotated());
    d->SetDarkness(GetDarkness());
    d->FSpeed = FSpeed;
    d->SetMainZoom(FMainZoom);
    d->FLayoutZoom = FLayoutZoom;
    d->FLineStyle = FLineStyle;
    d->FLineSize = FLineSize;
    d->FHSLineFull = FHSLineFull;
    d->FLineOverride = FLineOverride;
    d->SetPaperHPos(GetPaperHPos());
    d->SetPaperVPos(GetPaperVPos());
    d->SetHShift(GetHShift());
    d->SetFeed(FFeed);
    d->FDials = FDials;
    d->FDialsImage = FDialsImage;
    d->FDialsVideo = FDialsVideo;
    d->FGuide = FGuide;
    d->FGuideImage = FGuideImage;
    d->FGuideVideo = FGuideVideo;
    d->FSensorPositionImage = FSensorPositionImage;
    d->FSensorPositionVideo = FSensorPositionVideo;
    d->FRibbon = FRibbon;
    d->FRibbonImage = FRibbonImage;
    d->FRibbonVideo = FRibbonVideo;
    d->SetDelay(GetDelay());
    d->SetCutPos(GetCutPos());
    d->SetCutFreq(GetCutFreq());
    d->SetDoublePrint(GetDoublePrint());
    d->SetDoubleHeat(GetDoubleHeat());
    d->SetRollBack(GetRollBack());
    d->SetCutterAction(GetCutterAction());
    d->SetCutterOn(GetCutterOn());
    d->FBFTLeft = FBFTLeft;
    d->FBFTTop = FBFTTop;
    d->FBFTWidth = FBFTWidth;
    d->FBFTHeight = FBFTHeight;
    d->FMaxFTV = FMaxFTV;
    d->FMaxFTH = FMaxFTH;
    // Copied directly, so an empty name stays empty and is not replaced as the setters would do.
    d->FTopImgName = FTopImgName;
    d->FBotImgName = FBotImgName;
    d->FImgMuWidth = FImgMuWidth;
    d->FImgMuHeight = FImgMuHeight;
    d->FGFTLayout = FGFTLayout;
    // Carries the slice and panel widths across in one step.
    d->SetJSON(GetJSON());
    d->FAutoOffsetPage = FAutoOffsetPage;
}

// Runs once the record has been read. The set then has the old parts and the read ones as
// children, so the old ones are deleted and the pointers are set anew.
void TTemplateSet::loaded()
{
    TBaseControl::loaded();
    // The parts the constructor made give way to those read.
    delete CutTemplateList;
    delete UserTemplateListSet;
    delete UTLSSet;
    delete PrePrintLabelDefinitionset;
    // The search below takes a child only while its pointer is still null, so the pointers to the
    // deleted parts have to be cleared first.
    CutTemplateList = nullptr;
    UserTemplateListSet = nullptr;
    UTLSSet = nullptr;
    PrePrintLabelDefinitionset = nullptr;
    setName(QString());
    // Looks at direct children only and keeps the first of each type. The option found here is
    // therefore the current one, while the others sit inside the holder.
    for (int i = 0; i < controlCount(); ++i) {
        plat::Control* c = control(i);
        if (auto* l = dynamic_cast<TCutTemplateList*>(c); l && !CutTemplateList)
            CutTemplateList = l;
        else if (auto* o = dynamic_cast<TUserTemplateListSet*>(c); o && !UserTemplateListSet)
            UserTemplateListSet = o;
        else if (auto* h = dynamic_cast<TUTLSSet*>(c); h && !UTLSSet)
            UTLSSet = h;
        else if (auto* s = dynamic_cast<TLabelDefinitionSet*>(c); s && !PrePrintLabelDefinitionset)
            PrePrintLabelDefinitionset = s;
    }
    // A record without one of the parts gets an empty one.
    if (!CutTemplateList)
        CutTemplateList = MakeChildNode<TCutTemplateList>(this);
    // The replacement gets the same name the constructor gives, so a record without options looks
    // like a new set.
    if (!UserTemplateListSet) {
        UserTemplateListSet = MakeChildNode<TUserTemplateListSet>(this);
        UserTemplateListSet->FUserName = QStringLiteral("Option 1");
    }
    if (!UTLSSet)
        UTLSSet = MakeChildNode<TUTLSSet>(this);
    if (!PrePrintLabelDefinitionset)
        PrePrintLabelDefinitionset = MakeChildNode<TLabelDefinitionSet>(this);
    // The number of options is known only now that the holder has been found.
    lockCutTemplates();
    SetAltered(false);
}

// ---------------------------------------------------------------- template file

bool TTemplateSet::Save(const QString& filename)
{
    TLockedStream stream;
    // Writes the whole set with its children as one resource record, the form that load looks for.
    // The file is saved and read with the same key.
    const QByteArray resource = plat::WriteComponentRes(className(), *this);
    if (stream.write(resource) != resource.size())
        throw plat::EWriteError(QStringLiteral("Stream write error"));
    return stream.SaveToFile(filename, DataFileKey());
}

// Tries the record on a scratch set first, so that a damaged file does not destroy the templates
// held here.
bool TTemplateSet::Load(const QString& filename) { return load(filename, true); }

// Reads straight into this set and saves the second pass; meant for a set whose content need not
// survive a failure.
bool TTemplateSet::LoadFresh(const QString& filename) { return load(filename, false); }

// Gives true only for a valid template. A damaged record raises, while a wrong format or an
// unreadable file is reported to the host and ends in false.
bool TTemplateSet::load(const QString& filename, bool keepOnError)
{
    // Cleared first, so that IsValid fails after each exit on which no record was read.
    FIdWord = 0;
    FLoadReported = false;
    // A missing file returns false without a report, and FLoadReported stays false, which lets the
    // caller tell this case from the reported ones.
    if (!QFileInfo(filename).isFile())
        return false;
    TLockedStream stream;
    try {
        stream.LoadFromFile(filename, DataFileKey());
        qsizetype start = 0, length = 0;
        if (!plat::ComponentResRecord(stream.Content(), start, length)) {
            // No exception here: the host is told, and the function goes on to the end, where the
            // cleared FIdWord makes the result false.
            JobLoadHost().TemplateNotLoaded({QStringLiteral("Invalid Template format"), QString(), QString()});
            FLoadReported = true;
        }
        else {
            // Read into a scratch set first: a damaged record raises there
            // and leaves this set as it was.
            const QByteArray record = stream.Content().mid(start, length);
            if (keepOnError) {
                // Has no owner and lives only for this block. If reading raises, the real read
                // below is not reached.
                TTemplateSet scratch(nullptr);
                plat::ReadComponent(record, scratch);
            }
            plat::ReadComponent(record, *this);
        }
    } catch (const plat::EFilerError&) {
        // Never valid, also when the record was read into this set part-way.
        FIdWord = 0;
        SetAltered(false);
        throw;
    } catch (const plat::EStreamError& e) {
        // The file could not be opened or is cut short.
        JobLoadHost().TemplateNotLoaded({e.Message(), QString(), QString()});
        FLoadReported = true;
    }
    // What reading set or marked is no edit by the user, so the flags are cleared in all parts.
    SetAltered(false);
    return IsValid();
}

// Needs valid cut templates, valid user template lists in the current option and the expected
// identification word. A set that was only constructed or failed to load does not pass unless that
// word has been set.
bool TTemplateSet::IsValid() const
{
    if (!CutTemplateList || !CutTemplateList->ListIsValid() || !UserTemplateListSet)
        return false;
    for (int k = 0; TUserTemplateList* l = UserTemplateListSet->getUTL(k); ++k)
        if (!l->ListIsValid())
            return false;
    return FIdWord == 19792;
}
