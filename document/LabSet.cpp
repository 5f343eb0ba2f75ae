/*
 * Builds, edits, measures and prints the label side of a job: definitions holding fields, bricks
 * placing a definition at a position, lists of bricks, and builds grouping lists. Many bricks may
 * share one definition, so size and fields live there, and BindBrickToDefinition keeps pointer,
 * reference count and back list in step. Printing runs from TLabelset through builds, lists and
 * bricks to the fields, with position and scale passed along in the shared PrnRec. After a file is
 * read, the loaded methods replace the child nodes made by the constructors with those read, and
 * brick names are then bound to definitions.
 */
#include "document/LabSet.h"

#include "barcodes/BarData.h"
#include "document/ChildNodes.h"
#include "document/CNTSet.h"
#include "document/FieldKinds.h"
#include "document/Fieldobj.h"
#include "document/JobInfo.h"
#include "document/ListEditHost.h"
#include "document/NamedControlHelper.h"
#include "document/TmpSet.h"
#include "foundation/Features.h"
#include "foundation/FieldDefs.h"
#include "foundation/PrnRec.h"
#include "foundation/Utils.h"
#include "platform/gdi/Canvas.h"
#include "platform/rtl/Rtl.h"
#include "platform/vcl/ClassRegistry.h"

#include <algorithm>
#include <cmath>

// Handed out by reference so that printing code can both count and reset it: TLabelset::Print sets
// it to 0 and TLabelDefinition::Print adds one per field, so after a run it holds the fields
// printed in that run.
int32_t& PrintedFieldCount()
{
    static int32_t count = 0;
    return count;
}

// Runs round from 0 to 201 across all labels printed and is not reset per job;
// TLabelDefinition::Print uses it to decide when to let messages through.
int32_t& LabelMessageCount()
{
    static int32_t count = 0;
    return count;
}

// Starts as a function that does nothing, so SetFont can call it without testing for an empty
// hook. It is replaced by assigning to the returned reference.
TFitTextFieldHook& FitTextFieldHook()
{
    static TFitTextFieldHook hook = [](TLabelDefinition&, TQzBaseField&) {};
    return hook;
}

namespace {

// Equality that ignores case, used for the names of fields, definitions and lists. "Label a"
// equals "LABEL A".
bool sameUpper(const QString& a, const QString& b)
{
    // Compared in place while both are ASCII, without two upper-cased copies
    // (a job load binds every brick by name); past the first other character
    // upper-casing may change lengths, so the copies decide.
    const QChar* x = a.constData();
    const QChar* y = b.constData();
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t p = x[i].unicode(), q = y[i].unicode();
        if (p >= 0x80 || q >= 0x80)
            return a.toUpper() == b.toUpper();
        // Setting bit 0x20 folds ASCII letters to lower case, but it also makes '@' (0x40) and '`'
        // (0x60) look alike. The range test on a to z therefore keeps such pairs of non-letters
        // different.
        if (p != q && ((p | 0x20) != (q | 0x20) || (p | 0x20) < 'a' || (p | 0x20) > 'z'))
            return false;
    }
    // The common part matched. With plain ASCII left over the lengths decide, but a non-ASCII
    // character in the tail sends the question to the upper-cased copies, as in the loop above.
    const QString& rest = a.size() > n ? a : b;
    for (qsizetype i = n; i < rest.size(); ++i)
        if (rest.at(i).unicode() >= 0x80)
            return a.toUpper() == b.toUpper();
    return a.size() == b.size();
}

// Device pixel of a micrometre position, halves to even.
int dev(int64_t mu, double scale) { return int(plat::RoundHalfEven(double(mu) * scale)); }

// Gives null for a field without text access and also for a null field, which lets MakeTextField
// pass on a failed creation untested.
ITextFieldAccess* textAccess(TQzBaseField* f) { return dynamic_cast<ITextFieldAccess*>(f); }

TJobInfo* currentJobInfo()
{
    TJobAccess* job = DocumentHooks().CurrentJob();
    return job ? job->GetJobInfo() : nullptr;
}

// Rounds up: 10 by 3 is (10 + 2) / 3 = 4, and 0 by 3 stays 0. A divisor of zero or less hands back
// the dividend instead of dividing.
int64_t ceilDiv(int64_t a, int64_t b) { return b <= 0 ? a : (a + b - 1) / b; }

} // namespace

// ---------------------------------------------------------------- TFieldSet

PLAT_DEFINE_CLASS(TFieldSet)

void TFieldSet::declareProperties(plat::PropertyTable<TFieldSet>&) {}

TFieldSet::TFieldSet(plat::Component* AOwner) : TBaseControl(AOwner) {}

// FieldList holds plain pointers and does not own the fields, so clearing it frees none of them.
TFieldSet::~TFieldSet() { FieldList.clear(); }

int TFieldSet::NumOfFields(const TFieldSet* set) { return set ? set->controlCount() : 0; }

// Index 0 is the front-most field, the reverse of the child order. An index outside the list gives
// null.
TQzBaseField* TFieldSet::getField(int Index) const
{
    return Index >= 0 && Index < int(FieldList.size()) ? FieldList[size_t(Index)] : nullptr;
}

// Searches the child controls, not FieldList, so it also finds a field that has a parent but is
// not yet listed. With equal names the back-most field wins, as children stand back-most first.
TQzBaseField* TFieldSet::FieldbyName(const QString& aUsername) const
{
    for (int i = 0; i < controlCount(); ++i)
        if (auto* f = dynamic_cast<TQzBaseField*>(control(i)); f && f->UserName().compare(aUsername, Qt::CaseInsensitive) == 0)
            return f;
    return nullptr;
}

int TFieldSet::IndexOf(const TQzBaseField* field) const
{
    auto it = std::find(FieldList.begin(), FieldList.end(), field);
    return it == FieldList.end() ? -1 : int(it - FieldList.begin());
}

// FieldList is not streamed; it is rebuilt here from the children that were read. Children of
// other classes are left out, and the sort then puts list, child order and position numbers in
// agreement.
void TFieldSet::loaded()
{
    TBaseControl::loaded();
    FieldList.clear();
    FieldList.reserve(size_t(controlCount()));
    for (int i = 0; i < controlCount(); ++i)
        if (auto* f = plat::ClassCast<TQzBaseField>(control(i)))
            FieldList.push_back(f);
    SortControlsByPosition();
}

void TFieldSet::SortControlsByPosition()
{
    const auto byPosition = [](const TQzBaseField* a, const TQzBaseField* b) { return a->Position() < b->Position(); };
    // Read from a file, the fields come back-most first: positions strictly
    // falling, whose stable sort is the list turned round.
    // (is_sorted with this order: each next position below the one before.)
    const auto notBelow = [](const TQzBaseField* a, const TQzBaseField* b) { return a->Position() >= b->Position(); };
    // The test must be for strictly falling positions: turning the list round would swap two
    // fields of equal position, which the stable sort keeps in the order read. Positions 2, 1, 0
    // take this branch and come out as 0, 1, 2.
    if (std::is_sorted(FieldList.begin(), FieldList.end(), notBelow))
        std::reverse(FieldList.begin(), FieldList.end());
    else if (!std::is_sorted(FieldList.begin(), FieldList.end(), byPosition))
        std::stable_sort(FieldList.begin(), FieldList.end(), byPosition);
    // A set read from a file is mostly in order already: children back-most
    // first, positions counted from 0. Then the loop below would move nothing.
    const size_t n = FieldList.size();
    // With three fields the test wants child 0 to be FieldList[2] at position 2, child 1 to be
    // FieldList[1] at position 1, and so on. A child that is no field makes the counts differ and
    // forces the full loop.
    bool inOrder = controlCount() == int(n);
    for (size_t i = 0; inOrder && i < n; ++i)
        inOrder = control(int(i)) == FieldList[n - 1 - i] && FieldList[n - 1 - i]->Position() == int32_t(n - 1 - i);
    if (inOrder)
        return;
    // Each field in turn is moved to child index 0, pushing the earlier ones up. A list A, B, C
    // therefore ends as children C, B, A with positions 0, 1, 2 for A, B, C.
    for (size_t k = 0; k < FieldList.size(); ++k) {
        setChildOrder(FieldList[k], 0);
        FieldList[k]->SetPosition(int32_t(k));
    }
}

// To be called after every change of FieldList, which is the authority here: positions and child
// order are derived from it, not the other way round.
void TFieldSet::UpdatePositions()
{
    // The child order mirrors the position list (back-most first), so a set
    // streams the same before and after it was read.
    for (size_t k = 0; k < FieldList.size(); ++k) {
        setChildOrder(FieldList[k], 0);
        FieldList[k]->SetPosition(int32_t(k));
    }
    // Only the counts are compared. A field that was given this parent but not inserted in
    // FieldList shows up here, so new fields need both steps before this call.
    if (controlCount() != int(FieldList.size()))
        LogAndShowError(46, QStringLiteral("TFieldSet.UpdatePositions has found child fields not in FieldList"), true);
}

// Names are rewritten from the list order: the field at index 0 gets MakeFieldName(1) and position
// 0. Any name a caller kept from before is stale afterwards and has to be looked up again.
void TFieldSet::RenumberFields()
{
    for (size_t k = 0; k < FieldList.size(); ++k) {
        FieldList[k]->SetUsername(MakeFieldName(int(k) + 1));
        FieldList[k]->SetPosition(int32_t(k));
    }
}

// Once a field reports a change, the answer is kept in FAltered, so it stays true until
// SetAltered(false), even if that field's own flag is cleared.
bool TFieldSet::GetAltered()
{
    if (!FAltered)
        FAltered = std::any_of(FieldList.begin(), FieldList.end(), [](TQzBaseField* f) { return f->Altered; });
    return FAltered;
}

// Setting marks the set alone, while clearing also clears the fields; otherwise the next
// GetAltered would find a field's old flag and turn true again.
void TFieldSet::SetAltered(bool Value)
{
    FAltered = Value;
    if (!Value)
        for (int i = 0; i < controlCount(); ++i)
            if (auto* f = dynamic_cast<TQzBaseField*>(control(i)))
                f->Altered = false;
}

// ---------------------------------------------------------------- TLabelDefinition

PLAT_DEFINE_CLASS(TLabelDefinition)

void TLabelDefinition::declareProperties(plat::PropertyTable<TLabelDefinition>& p)
{
    using D = TLabelDefinition;
    p.integer("Rotation", &D::FRotation, &D::SetRotation).def(0);
    p.integer("muWidth", &D::muWidth);
    p.integer("muHeight", &D::muHeight);
    p.integer("LabelBGColor", &D::LabelBGColor).def(16777215);
    p.boolean("LabelTransparent", &D::LabelTransparent);
    p.boolean("BorderVisible", &D::BorderVisible);
    p.integer("BorderColor", &D::BorderColor);
    p.integer("BorderSelectedColor", &D::BorderSelectedColor);
    p.integer("BordermuWidth", &D::BordermuWidth);
    // Goes through the accessor so that the font object exists as soon as the property is read or
    // written; until then FFont is empty.
    p.object("Font", [](D& d) { return &d.FontObject(); });
    p.boolean("Selected", &D::Selected);
}

// The field set has the same owner as the definition but the definition as its parent. It makes a
// fresh definition usable at once and gives way in loaded() to one read from a file.
TLabelDefinition::TLabelDefinition(plat::Component* AOwner) : TNamedControl(AOwner)
{
    FieldSet = new TFieldSet(AOwner);
    FieldSet->setParent(this);
}

// The bricks are released, not destroyed. Their pointers are cleared directly rather than through
// BindBrickToDefinition, which would erase from LDBrickList while this loop walks it.
TLabelDefinition::~TLabelDefinition()
{
    // Bricks still bound lose the definition instead of keeping a dangling one.
    for (TBrick* b : LDBrickList) {
        if (auto* lb = dynamic_cast<TLabelBrick*>(b))
            lb->LabelDefinition = nullptr;
        else if (auto* tb = dynamic_cast<TTemplateBrick*>(b))
            tb->FLabelDefinition = nullptr;
    }
    LDBrickList.clear();
}

// Stops at zero, so one release too many cannot make the count negative and hide the definition
// from DestroyUnusedLabelDefinitions, which looks for exactly 0.
void TLabelDefinition::DecRef()
{
    if (FReferenceCount > 0)
        --FReferenceCount;
}

// Full turns are dropped: 450 becomes 90 and 360 becomes 0. The remainder keeps its sign, so -90
// stays -90 and counts as different from 270. A value read from a file does not mark the
// definition as altered.
void TLabelDefinition::SetRotation(int32_t Value)
{
    Value %= 360;
    if (Value != FRotation) {
        FRotation = Value;
        if (!isLoading())
            FAltered = true;
    }
}

// The role hangs on the name alone, so renaming a definition can change how it prints. The blank
// in "job " matters: "Job 1" is a header, "Jobs" is not.
bool TLabelDefinition::IsHeader(const TLabelDefinition* definition)
{
    if (!definition)
        return false;
    const QString name = definition->UserName().toLower();
    return name.contains(QLatin1String("header")) || name.contains(QLatin1String("job "));
}

// Made on first use as a copy of the job's font or the default font. A later change of the job's
// font does not reach a definition whose font object already exists.
plat::StreamedFont& TLabelDefinition::FontObject()
{
    if (!FFont) {
        FFont = std::make_unique<plat::StreamedFont>();
        TJobAccess* job = DocumentHooks().CurrentJob();
        TJobInfo* info = job && job->IsSet() ? job->GetJobInfo() : nullptr;
        // Asking must not make the job a font of its own (which it would then
        // save): a job without one uses the default font.
        if (info && info->HasFont() && info->GetFont() != BarcodeDefaultFont())
            FFont->Value = info->GetFont();
        else
            FFont->Value = BarcodeDefaultFont();
    }
    return *FFont;
}

// Returns the font itself, so a caller writing through the reference changes the definition
// without setting FAltered.
plat::Font& TLabelDefinition::GetFFont() { return FontObject().Value; }

// Sets the definition's font and hands it to those text fields that have none of their own; null
// means the job's font. The result tells whether a field took it, not whether the definition's
// font changed.
bool TLabelDefinition::SetFont(const plat::Font* Value)
{
    TJobInfo* info = currentJobInfo();
    // Comparing must not make the job a font of its own either.
    const plat::Font& jobFont = info && info->HasFont() ? info->GetFont() : BarcodeDefaultFont();
    const bool isJobFont = info && Value && *Value == jobFont;
    plat::Font& font = GetFFont();
    // The default font is recognised by its address, not its value: an equal font held elsewhere
    // is treated as an explicit choice, and the fields that take it are then marked as having
    // their own.
    const bool isDefaultObject = Value == &BarcodeDefaultFont();
    if (isDefaultObject)
        font = BarcodeDefaultFont();
    else if (isJobFont || !Value)
        font = jobFont;
    else
        font = *Value;
    bool any = false;
    // Walks a copy of the list, so a fitting hook that adds, removes or reorders fields cannot
    // invalidate the loop. The hook runs after the new font is in place, as fitting depends on it.
    for (TQzBaseField* f : std::vector<TQzBaseField*>(FieldSet ? FieldSet->FieldList : std::vector<TQzBaseField*>())) {
        ITextFieldAccess* t = textAccess(f);
        if (!t || t->GetOwnFont())
            continue;
        t->GetFieldFont() = font;
        t->SetOwnFont(!isDefaultObject);
        any = true;
        if (t->GetFitMe())
            FitTextFieldHook()(*this, *f);
    }
    FAltered = FAltered || any;
    return any;
}

// Unlike SetFont this reaches every listed field with text access, own font or not. True means
// that at least one such field exists, even if it already had this alignment.
bool TLabelDefinition::SetAlignment(int Align)
{
    const QString text = AlignmentToText(Align);
    bool any = false;
    if (FieldSet)
        for (TQzBaseField* f : FieldSet->FieldList)
            if (ITextFieldAccess* t = textAccess(f)) {
                t->SetAlignmentText(text);
                any = true;
            }
    FAltered = FAltered || any;
    return any;
}

// Trailing digits are dropped and numbering starts again from 1, so copying a field with a high
// number can give a lower one that is free. A name with nothing before its digits falls back to
// the standard field stem.
QString TLabelDefinition::GetFieldUniqueUserName(const QString& AUserName) const
{
    QString stem = StripTrailingDigits(AUserName);
    if (stem.isEmpty())
        stem = DocNames::Field;
    return NumberedName(stem, 1, [this](const QString& n) { return GetFieldByUserName(n) != nullptr; });
}

// Searches the children, so a freshly parented field is found at once. Case is ignored, and of two
// equal names the back-most field is returned.
TQzBaseField* TLabelDefinition::GetFieldByUserName(const QString& aname) const
{
    for (int i = 0; FieldSet && i < FieldSet->controlCount(); ++i)
        if (auto* f = dynamic_cast<TQzBaseField*>(FieldSet->control(i)); f && sameUpper(f->UserName(), aname))
            return f;
    return nullptr;
}

TQzBaseField* TLabelDefinition::GetFieldByCounterName(const QString& aname) const
{
    for (int i = 0; FieldSet && i < FieldSet->controlCount(); ++i)
        if (auto* f = dynamic_cast<TQzBaseField*>(FieldSet->control(i)); f && sameUpper(f->CounterName(), aname))
            return f;
    return nullptr;
}

// Returns the front-most field containing the point, edges included, or else the nearest one. Null
// comes back without fields, or when none lies nearer than the starting bestDistance.
TQzBaseField* TLabelDefinition::GetFieldAtXY(int32_t muX, int32_t muY) const
{
    if (!FieldSet)
        return nullptr;
    TQzBaseField* best = nullptr;
    int64_t bestDistance = 99999999;
    for (TQzBaseField* f : FieldSet->FieldList) {
        const int64_t l = f->muLeft(), t = f->muTop(), r = l + f->muWidth(), b = t + f->muHeight();
        if (l <= muX && muX <= r && t <= muY && muY <= b)
            return f;
        // The distance is the horizontal gap plus the vertical gap, not the straight line. For a
        // field from 0 to 100 across and 0 to 50 down, the point 130, 60 gives 30 + 10 = 40. On a
        // tie the field further to the front stays, since only a smaller distance replaces it.
        const int64_t dx = muX >= r ? muX - r : (muX < l ? l - muX : 0);
        const int64_t dy = muY >= b ? muY - b : (muY < t ? t - muY : 0);
        if (dx + dy < bestDistance) {
            bestDistance = dx + dy;
            best = f;
        }
    }
    return best;
}

// Parent and list entry come first because UpdatePositions reorders children and compares both
// counts. Inserting at the start makes the new field front-most.
void TLabelDefinition::adopt(TQzBaseField* field, int32_t L, int32_t T, int32_t W, int32_t H, const QString& AUserName)
{
    field->setParent(FieldSet);
    FieldSet->FieldList.insert(FieldSet->FieldList.begin(), field);
    FieldSet->UpdatePositions();
    field->SetUsername(GetFieldUniqueUserName(AUserName));
    field->SetmuLeft(L);
    field->SetmuTop(T);
    field->SetmuWidth(W);
    field->SetmuHeight(H);
    FAltered = true;
}

TQzBaseField* TLabelDefinition::MakeField(const plat::ClassInfo* aFieldClass, int32_t L, int32_t T, int32_t W,
                                          int32_t H, const QString& AUserName)
{
    if (!aFieldClass || !FieldSet)
        return nullptr;
    // The field belongs to the definition's owner, while the field set becomes its parent in
    // adopt(). A class that does not yield a field is deleted again, and null is returned with the
    // definition unchanged.
    plat::Component* c = aFieldClass->create(owner());
    auto* field = dynamic_cast<TQzBaseField*>(c);
    if (!field) {
        delete c;
        return nullptr;
    }
    adopt(field, L, T, W, H, AUserName);
    return field;
}

// A text field takes over the definition's rotation, which the graphic, shape and line makers do
// not do. When the class is not registered, MakeField returns null and both later steps are
// skipped.
TQzBaseField* TLabelDefinition::MakeTextField(int32_t L, int32_t T, int32_t W, int32_t H, const QString& AUserName)
{
    TQzBaseField* f = MakeField(plat::FindClass(FieldClassNames::Text), L, T, W, H, AUserName);
    if (ITextFieldAccess* t = textAccess(f))
        t->SetFieldFont(nullptr);
    if (f)
        f->SetRotation(FRotation);
    return f;
}

// Name, size and barcode are set before the field joins the set. The unique name search therefore
// does not meet the new field itself, and setType finds the final size in place.
TQzBaseField* TLabelDefinition::makeBarCodeField(int32_t L, int32_t T, int32_t W, int32_t H, const QString& AUserName,
                                                 const std::function<void(TQzBaseField&)>& setType)
{
    const plat::ClassInfo* cls = plat::FindClass(FieldClassNames::BarCode);
    if (!cls || !FieldSet)
        return nullptr;
    plat::Component* c = cls->create(owner());
    auto* field = dynamic_cast<TQzBaseField*>(c);
    if (!field) {
        delete c;
        return nullptr;
    }
    field->SetUsername(GetFieldUniqueUserName(AUserName));
    if (ITextFieldAccess* t = textAccess(field))
        t->SetFieldFont(nullptr);
    field->SetmuLeft(L);
    field->SetmuTop(T);
    field->SetmuWidth(W);
    field->SetmuHeight(H);
    setType(*field);
    field->setParent(FieldSet);
    FieldSet->FieldList.insert(FieldSet->FieldList.begin(), field);
    FieldSet->UpdatePositions();
    FAltered = true;
    return field;
}

TQzBaseField* TLabelDefinition::MakeBarCodeField(int32_t L, int32_t T, int32_t W, int32_t H, const QString& AUserName,
                                                 int bcType)
{
    return makeBarCodeField(L, T, W, H, AUserName, [bcType](TQzBaseField& f) {
        if (auto* b = dynamic_cast<IBarCodeFieldAccess*>(&f))
            b->SetBarcodeType(bcType);
    });
}

// The barcode is captured by reference, which holds because makeBarCodeField calls the function
// before it returns and does not keep it.
TQzBaseField* TLabelDefinition::MakeBarCodeField(int32_t L, int32_t T, int32_t W, int32_t H, const QString& AUserName,
                                                 const TBarcode& bc)
{
    return makeBarCodeField(L, T, W, H, AUserName, [&bc](TQzBaseField& f) {
        if (auto* b = dynamic_cast<IBarCodeFieldAccess*>(&f))
            b->AssignBarcode(bc);
    });
}

TQzBaseField* TLabelDefinition::MakeGraphicField(int32_t L, int32_t T, int32_t W, int32_t H, const QString& AUserName)
{
    return MakeField(plat::FindClass(FieldClassNames::Graphic), L, T, W, H, AUserName);
}

TQzBaseField* TLabelDefinition::MakeShapeField(int32_t L, int32_t T, int32_t W, int32_t H, const QString& AUserName)
{
    return MakeField(plat::FindClass(FieldClassNames::Shape), L, T, W, H, AUserName);
}

TQzBaseField* TLabelDefinition::MakeLineField(int32_t L, int32_t T, int32_t W, int32_t H, const QString& AUserName)
{
    return MakeField(plat::FindClass(FieldClassNames::Line), L, T, W, H, AUserName);
}

// Takes the field out of its parent, its owner and the list but does not free it, so from here on
// neither parent nor owner will delete it. Returns the former list index, or -1. The caller has to
// run UpdatePositions afterwards.
int TLabelDefinition::detach(TQzBaseField* field)
{
    const int index = FieldSet ? FieldSet->IndexOf(field) : -1;
    field->setParent(nullptr);
    if (plat::Component* o = field->owner())
        o->removeComponent(field);
    if (index >= 0)
        FieldSet->FieldList.erase(FieldSet->FieldList.begin() + index);
    return index;
}

// All conditions, including the registered text class, are tested before anything is detached, so
// a refusal leaves the barcode field where it was. The replaced field is not deleted here.
TQzBaseField* TLabelDefinition::MakeBarCodeIntoTextField(TQzBaseField* bc)
{
    if (!bc || !FieldSet || FieldSet->IndexOf(bc) < 0 || !plat::FindClass(FieldClassNames::Text))
        return nullptr;
    const int index = detach(bc);
    TQzBaseField* text = MakeTextField(bc->muLeft(), bc->muTop(), bc->muWidth(), bc->muHeight(), QString());
    auto& list = FieldSet->FieldList;
    // MakeTextField puts the new field at the front; this moves it to the old place. Turning B of
    // A, B, C (index 1) into T gives A, C, then T, A, C, then A, C, and finally A, T, C.
    list.erase(list.begin());
    list.insert(list.begin() + std::min<size_t>(size_t(std::max(index, 0)), list.size()), text);
    text->assign(*bc);
    // Set after assign() so that the old name stands whatever assign() copied. It cannot clash,
    // since the old field has already left the set.
    text->SetUsername(bc->UserName());
    FieldSet->UpdatePositions();
    return text;
}

// The same exchange in the other direction. The old field's size and place are read after
// detaching, which works because detach() leaves the object alive. The barcode field ends up
// front-most, where makeBarCodeField inserts it.
TQzBaseField* TLabelDefinition::MakeTextIntoBarCodeField(TQzBaseField* text, const TBarcode& bc)
{
    if (!text || !FieldSet || FieldSet->IndexOf(text) < 0 || !plat::FindClass(FieldClassNames::BarCode))
        return nullptr;
    detach(text);
    TQzBaseField* field = MakeBarCodeField(text->muLeft(), text->muTop(), text->muWidth(), text->muHeight(),
                                           QString(), bc);
    field->assign(*text);
    field->SetUsername(text->UserName());
    FieldSet->UpdatePositions();
    return field;
}

TQzBaseField* TLabelDefinition::MakeTextIntoBarCodeField(TQzBaseField* text, int bcType)
{
    if (!text || !FieldSet || FieldSet->IndexOf(text) < 0 || !plat::FindClass(FieldClassNames::BarCode))
        return nullptr;
    detach(text);
    TQzBaseField* field = MakeBarCodeField(text->muLeft(), text->muTop(), text->muWidth(), text->muHeight(),
                                           QString(), bcType);
    field->assign(*text);
    field->SetUsername(text->UserName());
    FieldSet->UpdatePositions();
    return field;
}

// False for null or a field of another definition, with nothing touched;
// TLabelDefinitionSet::DestroyField relies on this to try one definition after the other. The list
// entry goes before the object, and the remaining fields are then renamed by their new index.
bool TLabelDefinition::DestroyField(TQzBaseField* AField)
{
    const int index = FieldSet ? FieldSet->IndexOf(AField) : -1;
    if (index < 0)
        return false;
    FieldSet->FieldList.erase(FieldSet->FieldList.begin() + index);
    delete AField;
    FieldSet->RenumberFields();
    FAltered = true;
    return true;
}

// Adds deltas[i] to the field matching items[i]. The items serve only as descriptions: a field
// matches by user name, ignoring case, and by exact counter name, so they need not be the
// definition's own objects. Null items and items without a delta are passed over.
bool TLabelDefinition::ResizeFields(const std::vector<TQzBaseField*>& items, const std::vector<TDeltaBrick>& deltas)
{
    bool any = false;
    for (size_t i = 0; i < items.size() && i < deltas.size() && FieldSet; ++i) {
        const TQzBaseField* item = items[i];
        if (!item)
            continue;
        for (TQzBaseField* f : FieldSet->FieldList) {
            if (!sameUpper(f->UserName(), item->UserName()) || f->CounterName() != item->CounterName())
                continue;
            const TDeltaBrick& d = deltas[i];
            // The deltas are added to the present values, so applying the same list twice moves
            // the field twice. A left edge of 500 with dMuLeft -200 becomes 300.
            f->SetmuLeft(f->muLeft() + d.dMuLeft);
            f->SetmuTop(f->muTop() + d.dMuTop);
            f->SetmuWidth(f->muWidth() + d.dMuWidth);
            f->SetmuHeight(f->muHeight() + d.dMuHeight);
            f->Altered = true;
            any = true;
            break;
        }
    }
    return any;
}

// The highest value any field asks for, counted from 0. The result -1 means that no field needs
// one, and labelsFor() turns it into 0 labels.
int32_t TLabelDefinition::MaxValueRequired() const
{
    int32_t most = -1;
    if (FieldSet)
        for (TQzBaseField* f : FieldSet->FieldList)
            most = std::max(most, f->MaxValueRequired());
    return most;
}

// Counts fields without an image whose counter name exists in the current job's counter set.
// Without a job or counter set the result is 0, whatever the fields say.
int TLabelDefinition::DataFieldCount() const
{
    TJobAccess* job = DocumentHooks().CurrentJob();
    TCounterSet* counters = job ? job->GetCounterSet() : nullptr;
    int n = 0;
    if (FieldSet && counters)
        for (TQzBaseField* f : FieldSet->FieldList)
            n += !TNamedControlHelper::HasImage(*f) && counters->GetCounterByUserName(f->CounterName());
    return n;
}

// A wheel name is replaced only in fields whose counter matched, so a wheel of the same name in
// another counter is left alone. To rename just a counter, pass the same wheel name twice.
bool TLabelDefinition::RenameCounterWheelReferences(const QString& FromCounterName, const QString& FromWheelName,
                                                    const QString& ToCounterName, const QString& ToWheelName)
{
    if (FieldSet)
        for (TQzBaseField* f : FieldSet->FieldList) {
            if (f->CounterName() != FromCounterName)
                continue;
            f->SetCounterName(ToCounterName);
            if (f->WheelName() == FromWheelName)
                f->SetWheelName(ToWheelName);
        }
    return true;
}

// Index 0 is the front, since Print() walks the list from its end and paints that field last.
// SendFieldToBack puts the field at the end for the same reason.
void TLabelDefinition::BringFieldToFront(TQzBaseField* AField)
{
    const int i = FieldSet ? FieldSet->IndexOf(AField) : -1;
    if (i < 0)
        return;
    auto& list = FieldSet->FieldList;
    list.erase(list.begin() + i);
    list.insert(list.begin(), AField);
    FieldSet->UpdatePositions();
}

void TLabelDefinition::SendFieldToBack(TQzBaseField* AField)
{
    const int i = FieldSet ? FieldSet->IndexOf(AField) : -1;
    if (i < 0)
        return;
    auto& list = FieldSet->FieldList;
    list.erase(list.begin() + i);
    list.push_back(AField);
    FieldSet->UpdatePositions();
}

// Expects X1, Y1 in the print record to be the label's corner already, as TLabelBrick::Print
// leaves them, and fills in X2, Y2 and the clip rectangle for the fields.
int TLabelDefinition::Print()
{
    TPrnRec& pr = PrnRec();
    pr.X2 = pr.X1 + muWidth;
    pr.Y2 = pr.Y1 + muHeight;
    // Both edges are scaled from absolute positions instead of scaling the width, so two labels
    // that touch share the same pixel edge with neither gap nor overlap from rounding. At a scale
    // of 0.01 an edge at 25400 lands on pixel 254.
    pr.LabClipRect = {dev(pr.X1, pr.ScaleX), dev(pr.Y1, pr.ScaleY), dev(pr.X2, pr.ScaleX), dev(pr.Y2, pr.ScaleY)};
    if (plat::Canvas* cv = pr.Canvas) {
        // The saved state keeps the changes made for background and outline out of the device
        // context that the fields draw with next.
        const int saved = cv->SaveDC();
        if (pr.ShowPrePrinting && !pr.PrinterMode) {
            cv->brush.Style = plat::bsSolid;
            cv->brush.BrushColor = plat::clWhite;
            cv->FillRect(pr.LabClipRect);
        }
        if ((pr.ShowLabelOutlines || pr.ShowPrePrintOutlines) && (DocumentHooks().TemplateMode() || !pr.PrinterMode)) {
            cv->pen.Mode = plat::pmCopy;
            cv->pen.Style = plat::psDot;
            cv->pen.Width = int(std::ceil(BordermuWidth * pr.ScaleX));
            cv->pen.PenColor = pr.ShowPrePrinting ? plat::RGB(128, 128, 128) : plat::clWhite;
            const plat::Rect& r = pr.LabClipRect;
            // Right and Bottom of the rectangle lie just outside the label, so the outline is
            // drawn one pixel further in to stay within its own area.
            cv->MoveTo(r.Left, r.Top);
            cv->LineTo(r.Right - 1, r.Top);
            cv->LineTo(r.Right - 1, r.Bottom - 1);
            cv->LineTo(r.Left, r.Bottom - 1);
            cv->LineTo(r.Left, r.Top);
        }
        cv->RestoreDC(saved);
    }
    int result = 0;
    const bool header = IsHeader();
    TJobInfo* info = header ? currentJobInfo() : nullptr;
    const std::vector<TQzBaseField*> fields = FieldSet ? FieldSet->FieldList : std::vector<TQzBaseField*>();
    // From the last list entry to the first, so back fields are painted first and front ones over
    // them. The loop runs on a copy of the list, taken before any field's Print() can change it.
    for (auto it = fields.rbegin(); it != fields.rend(); ++it) {
        TQzBaseField* f = *it;
        // A field with rotation 0 borrows the definition's rotation while it prints and gives it
        // back afterwards. A field with a rotation of its own is printed with that one, unchanged.
        const bool lend = f->Rotation() == 0;
        if (lend)
            f->SetDrawingRotation(FRotation);
        // On header definitions the job's colour coding is switched off around each field and put
        // back straight after, so that other labels still see the real setting.
        const bool coded = info && info->FColourCoded;
        if (info)
            info->FColourCoded = false;
        // Each field overwrites the result of the one before, so the caller gets that of the
        // front-most field, or 0 without fields.
        result = f->Print();
        if (info)
            info->FColourCoded = coded;
        if (lend)
            f->SetDrawingRotation(0);
        ++PrintedFieldCount();
        if (HasFeature(swBitmapPreview) && pr.ThermPR)
            DocumentHooks().ShowPrinterPage(pr.ThermPR, UserName() + QLatin1Char('.') + f->UserName());
    }
    // The remainder reaches 0 on every 202nd label, when 201 + 1 wraps round. On screen messages
    // are let through only then, to keep painting quick; in printer mode it happens after each
    // label.
    LabelMessageCount() = (LabelMessageCount() + 1) % 202;
    if (pr.PrinterMode || LabelMessageCount() == 0)
        DocumentHooks().ProcessMessages();
    return result;
}

// The definition's own flag stays as it is when only a field has changed; the field set remembers
// that part.
bool TLabelDefinition::GetAltered()
{
    return FAltered || (FieldSet && FieldSet->GetAltered());
}

void TLabelDefinition::SetAltered(bool Value)
{
    FAltered = Value;
    if (!Value && FieldSet)
        FieldSet->SetAltered(false);
}

// Reading adds a second field set beside the one from the constructor, as both have this
// definition as their parent. The one that was read wins, and without any the constructor's stays,
// so FieldSet is not null afterwards.
void TLabelDefinition::loaded()
{
    TNamedControl::loaded();
    // The field set read from the file replaces the constructor's.
    TFieldSet* made = FieldSet;
    FieldSet = nullptr;
    for (int i = 0; i < controlCount() && !FieldSet; ++i)
        if (auto* s = dynamic_cast<TFieldSet*>(control(i)); s && s != made)
            FieldSet = s;
    // Deleted only after the search, since removing a child would shift the indices the loop runs
    // over. Leaving it would keep two field sets under the definition.
    if (FieldSet)
        delete made;
    else
        FieldSet = made;
}

// ---------------------------------------------------------------- TLabelDefinitionSet

PLAT_DEFINE_CLASS(TLabelDefinitionSet)

void BindBrickToDefinition(TBrick& brick, TLabelDefinition*& bound, TLabelDefinition* Value)
{
    // Binding to the definition already held is no change: neither the altered flag nor the count
    // moves. This also makes unbinding an unbound brick harmless.
    if (Value == bound)
        return;
    brick.Altered = true;
    if (bound) {
        bound->DecRef();
        // A brick is listed once. Bricks are freed last made first, so the
        // search starts at the end.
        auto& bricks = bound->LDBrickList;
        const auto it = std::find(bricks.rbegin(), bricks.rend(), &brick);
        // base() of a reverse iterator points one element behind the one it refers to, hence the
        // step forward first. In a, b, c with the search stopped at c, base() is the end, while
        // next(it).base() is c.
        if (it != bricks.rend())
            bricks.erase(std::next(it).base());
    }
    // Pointer, count and back list have to change together. The definition's destructor finds its
    // bricks through the list, and DestroyUnusedLabelDefinitions deletes whatever has a count of
    // 0.
    bound = Value;
    if (Value) {
        Value->IncRef();
        Value->LDBrickList.push_back(&brick);
    }
}

void TLabelDefinitionSet::declareProperties(plat::PropertyTable<TLabelDefinitionSet>&) {}

TLabelDefinitionSet::TLabelDefinitionSet(plat::Component* AOwner) : TBaseControl(AOwner) {}

int TLabelDefinitionSet::NumOfLabelDefinitions() const { return CountChildren<TLabelDefinition>(*this); }

TLabelDefinition* TLabelDefinitionSet::GetLabelDefinition(int I) const { return ChildAt<TLabelDefinition>(*this, I); }

TLabelDefinition* TLabelDefinitionSet::MakeLabelDefinition(int32_t aMuWidth, int32_t aMuHeight, int32_t aRotation,
                                                           const QString& aName)
{
    auto* d = new TLabelDefinition(owner());
    // The name is chosen before the definition gets its parent, so the search for a free name does
    // not run into the new definition.
    d->FUserName = GetLabelDefinitionUniqueUserName(aName);
    d->setParent(this);
    d->muWidth = aMuWidth;
    d->muHeight = aMuHeight;
    d->LabelTransparent = true;
    d->BorderVisible = true;
    d->BorderColor = 0;
    d->BorderSelectedColor = 0;
    d->BordermuWidth = 100;
    d->Selected = false;
    d->SetRotation(aRotation);
    FAltered = true;
    return d;
}

// Brick lists are stored with definition names, so this search decides what a brick is bound to
// after loading. It returns the first match and ignores case; two names differing only in case
// would not be told apart.
TLabelDefinition* TLabelDefinitionSet::GetLabelDefinitionByUserName(const QString& AUserName) const
{
    for (int i = 0; i < controlCount(); ++i)
        if (auto* d = plat::ClassCast<TLabelDefinition>(control(i)); d && sameUpper(d->UserName(), AUserName))
            return d;
    return nullptr;
}

QString TLabelDefinitionSet::GetLabelDefinitionUniqueUserName(const QString& AUserName) const
{
    QString stem = StripTrailingDigits(AUserName);
    if (stem.isEmpty())
        stem = QStringLiteral("Definition");
    // Numbering goes on from the number already in the name when that is above 0, unlike field
    // names, which start again from 1.
    const int first = TNamedControlHelper::ListNumberOfName(AUserName);
    return NumberedName(stem, first > 0 ? first : 1,
                        [this](const QString& n) { return GetLabelDefinitionByUserName(n) != nullptr; });
}

// When objects is given, both lists run in parallel: names[i] belongs to objects[i]. Whatever they
// held before is dropped.
void TLabelDefinitionSet::GetLabelDefinitionNames(QStringList& names, std::vector<TLabelDefinition*>* objects) const
{
    names.clear();
    if (objects)
        objects->clear();
    for (int i = 0; TLabelDefinition* d = GetLabelDefinition(i); ++i) {
        names << d->UserName();
        if (objects)
            objects->push_back(d);
    }
}

TLabelDefinition* TLabelDefinitionSet::GetHeaderLabelDefinition() const
{
    for (int i = 0; TLabelDefinition* d = GetLabelDefinition(i); ++i)
        if (d->IsHeader())
            return d;
    return nullptr;
}

// A null definition or one that belongs to another set prints nothing.
bool TLabelDefinitionSet::PrintLabelDefinition(TLabelDefinition* ALabelDefinition)
{
    if (ALabelDefinition && ALabelDefinition->parent() == this)
        ALabelDefinition->Print();
    return false;
}

bool TLabelDefinitionSet::DestroyField(TQzBaseField* AField)
{
    for (int i = 0; TLabelDefinition* d = GetLabelDefinition(i); ++i)
        if (d->DestroyField(AField))
            return true;
    return false;
}

bool TLabelDefinitionSet::DestroyUnusedLabelDefinitions()
{
    // Runs from the end because each delete shortens the child list; the indices still to come
    // stay valid. Bricks of every build count as references, so a definition used only in another
    // build is kept.
    for (int i = NumOfLabelDefinitions() - 1; i >= 0; --i)
        if (TLabelDefinition* d = GetLabelDefinition(i); d->ReferenceCount() == 0) {
            delete d;
            FAltered = true;
        }
    return true;
}

// Stops at the first definition in which at least one item matched, so a single call changes the
// fields of one definition and no more.
bool TLabelDefinitionSet::ResizeFields(const std::vector<TQzBaseField*>& items, const std::vector<TDeltaBrick>& deltas)
{
    for (int i = 0; TLabelDefinition* d = GetLabelDefinition(i); ++i)
        if (d->ResizeFields(items, deltas)) {
            FAltered = true;
            return true;
        }
    return false;
}

bool TLabelDefinitionSet::AnyFieldExists() const
{
    for (int i = 0; TLabelDefinition* d = GetLabelDefinition(i); ++i)
        if (d->AnyFieldExists())
            return true;
    return false;
}

void TLabelDefinitionSet::RenameCounterWheelReferences(const QString& FromCounterName, const QString& FromWheelName,
                                                       const QString& ToCounterName, const QString& ToWheelName)
{
    for (int i = 0; TLabelDefinition* d = GetLabelDefinition(i); ++i)
        d->RenameCounterWheelReferences(FromCounterName, FromWheelName, ToCounterName, ToWheelName);
}

// The loop ends as soon as FAltered is true, and the answer is then kept until SetAltered(false).
bool TLabelDefinitionSet::GetAltered()
{
    for (int i = 0; !FAltered && GetLabelDefinition(i); ++i)
        FAltered = GetLabelDefinition(i)->GetAltered();
    return FAltered;
}

void TLabelDefinitionSet::SetAltered(bool Value)
{
    FAltered = Value;
    if (!Value)
        for (int i = 0; TLabelDefinition* d = GetLabelDefinition(i); ++i)
            d->SetAltered(false);
}

// ---------------------------------------------------------------- TLabelBrick

TLabelBrick::~TLabelBrick()
{
    // Lists free their bricks last made first: mostly the definition's last.
    if (LabelDefinition && !LabelDefinition->LDBrickList.empty() && LabelDefinition->LDBrickList.back() == this) {
        // The quick way out does what unbinding does, without the search and without marking a
        // brick that is about to vanish.
        LabelDefinition->LDBrickList.pop_back();
        LabelDefinition->DecRef();
        LabelDefinition = nullptr;
        return;
    }
    SetLabelDefinition(nullptr);
}

void TLabelBrick::SetLabelDefinition(TLabelDefinition* Value) { BindBrickToDefinition(*this, LabelDefinition, Value); }

// "@" stands for a brick without a definition, so that it still takes a place in the stored name
// list. SetALL_LDUN turns it back into an empty name.
QString TLabelBrick::GetLDUserName() const { return LabelDefinition ? LabelDefinition->UserName() : QStringLiteral("@"); }

// A brick has no size of its own. The new width goes into the shared definition, so every brick
// showing it changes along; without a definition the value is dropped.
void TLabelBrick::SetmuWidth(int32_t Value)
{
    if (LabelDefinition) {
        LabelDefinition->muWidth = Value;
        Altered = true;
    }
}

int32_t TLabelBrick::GetmuWidth() const { return LabelDefinition ? LabelDefinition->muWidth : 0; }

void TLabelBrick::SetmuHeight(int32_t Value)
{
    if (LabelDefinition) {
        LabelDefinition->muHeight = Value;
        Altered = true;
    }
}

int32_t TLabelBrick::GetmuHeight() const { return LabelDefinition ? LabelDefinition->muHeight : 0; }

// Moves the print position by the brick's own offset and leaves it there, so whoever prints
// several bricks has to set X1 and Y1 again before each one.
int TLabelBrick::Print()
{
    TPrnRec& pr = PrnRec();
    if (pr.ListView)
        return TBrick::Print();
    pr.X1 += FmuLeft;
    pr.Y1 += FmuTop;
    int result = 0;
    if (LabelDefinition) {
        auto* list = dynamic_cast<TLabelList*>(myList);
        const int64_t needed = list ? list->MaxLabelsRequired() : 0;
        // Values count from 0: with 10 labels needed, the values 0 to 9 print and 10 leaves the
        // place empty. Headers print whatever the value.
        if ((pr.Value >= 0 && pr.Value < needed) || LabelDefinition->IsHeader())
            result = LabelDefinition->Print();
    }
    // Drawn after the label so that the corners lie on top. The sums are made in 64 bits, since a
    // position plus a width may leave the 32-bit range before scaling.
    if (Selected && pr.Canvas && LabelDefinition && !pr.PrinterMode) {
        const int x1 = dev(pr.X1, pr.ScaleX), y1 = dev(pr.Y1, pr.ScaleY);
        const int x2 = dev(int64_t(pr.X1) + LabelDefinition->muWidth, pr.ScaleX);
        const int y2 = dev(int64_t(pr.Y1) + LabelDefinition->muHeight, pr.ScaleY);
        PaintSelectionCorners(*pr.Canvas, {x1, y1, x2, y2});
    }
    return result;
}

void TLabelBrick::GetProperties(QStringList& list) const
{
    list << QStringLiteral("muLeft,PT_Integer,%1,NONE").arg(FmuLeft)
         << QStringLiteral("muToP,PT_Integer,%1,NONE").arg(FmuTop);
}

// Width and height are refused because they belong to the shared definition; GetProperties
// accordingly offers only the position. Other names go to the base class.
bool TLabelBrick::SetProperty(const QString& AString)
{
    const QString name = GetPropertyName(AString);
    if (name.compare(QLatin1String("muWidth"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("muHeight"), Qt::CaseInsensitive) == 0)
        return false;
    return TBrick::SetProperty(AString);
}

// Header definitions keep their alignment. The result is true only if the definition had a text
// field to align.
bool TLabelBrick::AlignDefinition(int Align)
{
    return LabelDefinition && !LabelDefinition->IsHeader() && LabelDefinition->SetAlignment(Align);
}

bool TLabelBrick::SetDefinitionFont(const plat::Font& Font) { return LabelDefinition && LabelDefinition->SetFont(&Font); }

// ---------------------------------------------------------------- TLabelList

PLAT_DEFINE_CLASS(TLabelList)

void TLabelList::declareProperties(plat::PropertyTable<TLabelList>& p)
{
    using L = TLabelList;
    // Not stored, as the sizes come from the definitions. ALL_LDUN below is stored and carries the
    // tie from brick to definition by name.
    p.string("ALL_W", &L::GetAll_W, &L::SetALL_W).stored(false);
    p.string("ALL_H", &L::GetAll_H, &L::SetALL_H).stored(false);
    p.integer("StepValue", &L::FStepValue, &L::SetStepValue).def(1);
    p.integer("RepeatValue", &L::FRepeatValue, &L::SetRepeatValue).def(1);
    p.string("ALL_LDUN", &L::GetALL_LDUN, &L::SetALL_LDUN);
    p.integer("Offset", &L::FOffset, &L::SetOffset).def(0);
    p.integer("Volume", &L::FVolume, &L::SetVolume).def(0);
    p.boolean("AutoOffset", &L::FAutoOffset, &L::SetAutoOffset).def(false);
    p.boolean("AutoVolume", &L::FAutoVolume, &L::SetAutoVolume).def(true);
    p.enumeration("OffsetTo", &L::FOffsetTo, &L::SetOffsetTo, {"OS_Label", "OS_Line", "OS_Page"}).def(OS_Label);
    p.boolean("PrimaryList", &L::PrimaryList).def(false);
}

// The factory makes every brick of this list a TLabelBrick, which the unchecked casts in
// GetLabelBrick and MakeLabelBrick depend on. Putting another kind of brick in such a list would
// break them.
TLabelList::TLabelList(plat::Component* AOwner) : TListController(AOwner)
{
    Brickclass = &typeid(TLabelBrick);
    BrickFactory = [] { return new TLabelBrick; };
    const TListColours& c = DocumentHooks().LabelListColours;
    FbgColor = c.bg;
    FOutlineColor = c.outline;
    FTextColor = c.text;
}

TLabelBrick* TLabelList::GetLabelBrick(int I) const { return static_cast<TLabelBrick*>(GetBrick(I)); }

TLabelBrick* TLabelList::MakeLabelBrick(int32_t aMuLeft, int32_t aMuToP, TLabelDefinition* d)
{
    if (!d)
        return nullptr;
    auto* b = static_cast<TLabelBrick*>(MakeBrick(aMuLeft, aMuToP, d->muWidth, d->muHeight, d->Rotation()));
    b->SetLabelDefinition(d);
    return b;
}

// One name per brick in list order, so the position in the text is what ties a name to its brick
// when it is read back.
QString TLabelList::GetALL_LDUN() const
{
    QStringList names;
    for (int i = 0; i < Count(); ++i)
        names << GetLabelBrick(i)->GetLDUserName();
    return BrickNamesToCommaText(names);
}

// Only notes the names; loaded() does the binding, as the definitions may not have been read yet.
// A, A, A, B, B is kept as the runs (0, A) and (3, B), each reaching up to the start of the next
// or the end of the list.
void TLabelList::SetALL_LDUN(const QString& Value)
{
    // A run of equal names is kept once, from its first brick.
    std::vector<PendingRun> before = std::move(FPendingRuns);
    FPendingRuns.clear();
    int read = 0;
    try {
        ForEachBrickNameRun(Value, Count(), QString(), read, [&](int first, const QString& name) {
            FPendingRuns.push_back({size_t(first), name == QLatin1String("@") ? QString() : name});
        });
    } catch (...) {
        const size_t reached = size_t(read);
        // The bricks read keep their names; those after them the ones they had.
        for (size_t k = 0; k < before.size(); ++k) {
            // Rebuilds the old runs behind the point reached. With old runs (0, A), (4, B), six
            // bricks and a failure after 2, A ends at 4 and is kept from 2 on, and B ends at 6 and
            // is kept from 4 on. Runs wholly before that point fall away.
            const size_t end = k + 1 < before.size() ? before[k + 1].first : FBrickList.size();
            if (end > reached)
                FPendingRuns.push_back({std::max(before[k].first, reached), before[k].name});
        }
        throw;
    }
}

// Marks the list as altered only for a real change made outside loading, and does not clear a flag
// already set. The setters that follow keep the same rule.
void TLabelList::SetOffset(int32_t Value)
{
    if (Value != FOffset) {
        FOffset = Value;
        FAltered = FAltered || !isLoading();
    }
}

void TLabelList::SetVolume(int32_t Value)
{
    if (Value != FVolume) {
        FVolume = Value;
        FAltered = FAltered || !isLoading();
    }
}

void TLabelList::SetAutoOffset(bool Value)
{
    if (Value != FAutoOffset) {
        FAutoOffset = Value;
        FAltered = FAltered || !isLoading();
    }
}

void TLabelList::SetAutoVolume(bool Value)
{
    if (Value != FAutoVolume) {
        FAutoVolume = Value;
        FAltered = FAltered || !isLoading();
    }
}

void TLabelList::SetOffsetTo(TOFFsetType Value)
{
    if (Value != FOffsetTo) {
        FOffsetTo = Value;
        FAltered = FAltered || !isLoading();
    }
}

// Again a matter of the name. Lists recognised here are left out of the extent in TLabelset::MaxXY
// and are not counted by GetNHListByIndex.
bool TLabelList::isHeaderDef(const TLabelList* list)
{
    if (!list)
        return false;
    const QString name = list->UserName().toLower();
    return name.contains(QLatin1String("header")) || name.contains(QLatin1String("detail"));
}

bool TLabelList::isLineDef(const TLabelList* list)
{
    return list && list->UserName().toLower().contains(QLatin1String("line"));
}

void TLabelList::DestroyAllBricksUsingDefinition(const TLabelDefinition* d)
{
    // Runs backwards, since each destroyed brick closes the gap in the list and would make a
    // forward loop skip the next one.
    for (int i = Count() - 1; i >= 0; --i)
        if (GetLabelBrick(i)->LabelDefinition == d)
            DestroyBrick(GetBrick(i));
}

int TLabelList::NumOfBricksByDefinition(const TLabelDefinition* d) const
{
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        n += GetLabelBrick(i)->LabelDefinition == d;
    return n;
}

int64_t TLabelList::labelsFor(const TLabelDefinition& d) const
{
    // A step set to 0 after loading counts as 1: it is no divisor.
    const int64_t step = FStepValue > 0 ? FStepValue : 1;
    // The highest value counts from 0, so one more gives the number of values. A highest value of
    // 9 with step 3 and repeat 2 makes 10 values, 4 steps and 8 labels; -1 makes 0. It is all done
    // in 64 bits, so neither the addition nor the product wraps.
    return ceilDiv(int64_t(d.MaxValueRequired()) + 1, step) * FRepeatValue;
}

// With automatic volume off, the set volume is the answer and the definitions are not asked.
// Otherwise it is the largest need of any definition shown, or -1 when no brick has one.
int32_t TLabelList::MaxLabelsRequired() const
{
    if (!FAutoVolume)
        return FVolume;
    int64_t most = -1;
    std::vector<const TLabelDefinition*> seen; // a list shows few definitions
    for (int i = 0; i < Count(); ++i) {
        const TLabelDefinition* d = GetLabelBrick(i)->LabelDefinition;
        if (d && std::find(seen.begin(), seen.end(), d) == seen.end()) {
            seen.push_back(d);
            most = std::max(most, labelsFor(*d));
        }
    }
    return int32_t(std::clamp<int64_t>(most, INT32_MIN, INT32_MAX));
}

// The list puts n labels on a page, so the number of pages depends on which brick of the page is
// looked at. An empty list skips the loop and with it the division by n, giving 0.
int32_t TLabelList::MaxPagesRequired(bool ForAllBuilds) const
{
    const int64_t n = Count();
    int64_t most = 0;
    std::vector<const TLabelDefinition*> seen;
    for (int k = 0; k < n; ++k) {
        const TLabelDefinition* d = GetLabelBrick(k)->LabelDefinition;
        // Looking only at a definition's first brick is enough: it has the smallest k, and a later
        // brick of the same definition can never need more pages.
        if (!d || std::find(seen.begin(), seen.end(), d) != seen.end())
            continue;
        seen.push_back(d);
        int64_t labels = labelsFor(*d);
        if (ForAllBuilds || !FAutoOffset)
            labels += FOffset;
        // A fixed volume replaces the need worked out above and takes in the offset even where the
        // line before left it out.
        if (!FAutoVolume)
            labels = int64_t(FVolume) + FOffset;
        // Full pages plus one if the rest reaches brick k. With 10 labels and 4 bricks, 10 / 4 is
        // 2 with 2 left over, so bricks 0 and 1 need 3 pages while bricks 2 and 3 need 2.
        const int64_t pages = labels / n + (labels % n >= k + 1 ? 1 : 0);
        most = std::max(most, pages);
    }
    return int32_t(std::clamp<int64_t>(most, INT32_MIN, INT32_MAX));
}

void TLabelList::loaded()
{
    TListController::loaded();
    auto* labelset = dynamic_cast<TLabelset*>(owner());
    const std::vector<PendingRun> runs = std::move(FPendingRuns);
    FPendingRuns.clear();
    // One search per run of bricks that share a name.
    for (size_t k = 0; k < runs.size() && labelset; ++k) {
        if (runs[k].name.isEmpty())
            continue;
        // The search goes through the label set's current definition set, so TLabelset::loaded
        // must already have taken up the one read from the file; before that the lookup would meet
        // the empty one from the constructor.
        TLabelDefinition* d = labelset->GetLabelDefinitionByUserName(runs[k].name);
        const size_t end = std::min(FBrickList.size(), k + 1 < runs.size() ? runs[k + 1].first : FBrickList.size());
        if (d && end > runs[k].first) {
            std::vector<TBrick*>& listed = d->LDBrickList;
            const size_t need = listed.size() + (end - runs[k].first);
            // Reserves at least double, because reserving just enough for each run would copy the
            // list again for every run. With 10 entries at capacity 10 and a run of 3, need is 13
            // and 20 are reserved.
            if (need > listed.capacity())
                listed.reserve(std::max(need, 2 * listed.capacity()));
        }
        for (size_t i = runs[k].first; i < end; ++i) {
            auto* b = static_cast<TLabelBrick*>(FBrickList[i]);
            if (d && !b->LabelDefinition) {
                // A brick just read: what SetLabelDefinition does for it.
                b->LabelDefinition = d;
                d->IncRef();
                d->LDBrickList.push_back(b);
                continue;
            }
            // Reached by bricks that already have a definition and by names no definition carries.
            // In the second case d is null and the brick ends up unbound.
            const bool was = b->Altered; // binding what was read alters nothing
            b->SetLabelDefinition(d);
            b->Altered = was;
        }
    }
    // A step of 0 is not kept after loading, as the step is used as a divisor when labels are
    // counted.
    if (FStepValue == 0)
        FStepValue = 1;
}

// ---------------------------------------------------------------- TLabelListSet

PLAT_DEFINE_CLASS(TLabelListSet)

void TLabelListSet::declareProperties(plat::PropertyTable<TLabelListSet>& p)
{
    p.integer("Position", &TLabelListSet::FPosition);
}

TLabelListSet::TLabelListSet(plat::Component* AOwner) : TNamedControl(AOwner) {}

int TLabelListSet::Count() const { return CountChildren<TLabelList>(*this); }

TLabelList* TLabelListSet::GetList(int I) const { return ChildAt<TLabelList>(*this, I); }

TLabelList* TLabelListSet::PGetLabelListByUserName(const QString& ListName) const
{
    for (int i = 0; TLabelList* l = GetList(i); ++i)
        if (sameUpper(l->UserName(), ListName))
            return l;
    return nullptr;
}

// Checks the name against the lists of this build only; TLabelset::MakeLabelList is the one that
// looks through all builds. A taken name is reported and gives null.
TLabelList* TLabelListSet::PMakeLabelList(const QString& AValidListName)
{
    if (PGetLabelListByUserName(AValidListName)) {
        LogAndShowError(18, QStringLiteral("ERROR : This list set already has a list called '") + AValidListName +
                                QLatin1Char('\''),
                        true);
        return nullptr;
    }
    auto* l = new TLabelList(owner());
    l->FUserName = AValidListName;
    l->setParent(this);
    FAltered = true;
    return l;
}

// Makes the target list if it does not exist, then moves each brick from whichever list of this
// build holds it. A brick found in none is reported and the rest still move.
void TLabelListSet::PMoveBrickSToList(const std::vector<TBrick*>& AList, const QString& ListName)
{
    TLabelList* target = PGetLabelListByUserName(ListName);
    if (!target)
        target = PMakeLabelList(ListName);
    if (!target)
        return;
    for (size_t i = 0; i < AList.size(); ++i) {
        bool moved = false;
        for (int k = 0; TLabelList* l = GetList(k); ++k)
            if (l->Remove(AList[i])) {
                target->Add(AList[i]);
                FAltered = true;
                moved = true;
                break;
            }
        if (!moved)
            LogAndShowError(24,
                            QStringLiteral("ERROR : Cannot find selected brick %1 in LabelListSet \"%2\"")
                                .arg(i)
                                .arg(UserName()),
                            true);
    }
    // Lists left empty are removed, which includes a target just created when no brick could be
    // moved. Going backwards keeps the remaining indices valid.
    for (int k = Count() - 1; k >= 0; --k)
        if (TLabelList* l = GetList(k); l->Count() == 0) {
            delete l;
            FAltered = true;
        }
}

void TLabelListSet::PAddListToList(const QString& FromList, const QString& ToList)
{
    TLabelList* from = PGetLabelListByUserName(FromList);
    // Merging a list into itself must end here: the loop below would take the first brick out and
    // put it back for ever, and the list would be deleted at the end.
    if (!from || PGetLabelListByUserName(ToList) == from)
        return;
    TLabelList* to = PGetLabelListByUserName(ToList);
    if (!to)
        to = PMakeLabelList(ToList);
    if (!to)
        return;
    // Takes the first brick each time, so the bricks arrive in their old order. They are handed
    // over, not destroyed, and the source list is empty when it is deleted.
    while (from->Count() > 0) {
        TBrick* b = from->GetBrick(0);
        from->Remove(b);
        to->Add(b);
        FAltered = true;
    }
    delete from;
}

bool TLabelListSet::DestroyList(const QString& AListName)
{
    TLabelList* l = PGetLabelListByUserName(AListName);
    if (!l)
        return false;
    while (l->Count() > 0)
        l->DestroyBrick(l->GetBrick(0));
    delete l;
    FAltered = true;
    return true;
}

bool TLabelListSet::PRenameList(const QString& AListName, const QString& NewListName)
{
    // Case is ignored, so the list itself answers to a new name differing only in upper and lower
    // case, and that change is refused as well.
    if (PGetLabelListByUserName(NewListName))
        return false;
    TLabelList* l = PGetLabelListByUserName(AListName);
    if (!l)
        return false;
    l->FUserName = NewListName;
    FAltered = true;
    return true;
}

bool TLabelListSet::SortLabelList(const QString& AListName, const QString& ASortOrderString)
{
    for (int i = 0; TLabelList* l = GetList(i); ++i)
        if (l->UserName() == AListName)
            return l->SortBrickList(ASortOrderString);
    return false;
}

bool TLabelListSet::DestroyBrick(TBrick* ABrick)
{
    // Bricks of another kind and null are turned away before any list is asked.
    if (!dynamic_cast<TLabelBrick*>(ABrick))
        return false;
    for (int i = 0; TLabelList* l = GetList(i); ++i) {
        const bool done = l->DestroyBrick(ABrick);
        FAltered = FAltered || done;
        if (done)
            return true;
    }
    return false;
}

void TLabelListSet::DestroyAllBricksUsingDefinition(const TLabelDefinition* d)
{
    for (int i = Count() - 1; i >= 0; --i)
        GetList(i)->DestroyAllBricksUsingDefinition(d);
    FAltered = true;
}

bool TLabelListSet::PrintBrick(TBrick* ABrick)
{
    for (int i = 0; TLabelList* l = GetList(i); ++i)
        if (l->PrintBrick(ABrick))
            return true;
    return false;
}

TBrick* TLabelListSet::GetItemAtXY(int32_t muX, int32_t muY) const
{
    for (int i = 0; TLabelList* l = GetList(i); ++i)
        if (TBrick* b = l->GetItemAtXY(muX, muY))
            return b;
    return nullptr;
}

void TLabelListSet::GetItemsin(const TBrick* ABrick, std::vector<TBrick*>& AList) const
{
    for (int i = 0; TLabelList* l = GetList(i); ++i)
        l->GetItemsin(ABrick, AList);
}

void TLabelListSet::GetSameTypeTouchedBy(const TBrick* ABrick, std::vector<TBrick*>& AList) const
{
    for (int i = 0; TLabelList* l = GetList(i); ++i)
        l->GetSameTypeTouchedBy(ABrick, AList);
}

// Every list of the build has to accept the brick; the first one that objects settles the answer.
// A build without lists accepts it.
bool TLabelListSet::LabelBrickValid(const TBrick* ALabelBrick) const
{
    for (int i = 0; TLabelList* l = GetList(i); ++i)
        if (!l->BrickValid(ALabelBrick))
            return false;
    return true;
}

QString TLabelListSet::GetListNameOFLabelBrick(const TBrick* ALabelBrick) const
{
    for (int i = 0; TLabelList* l = GetList(i); ++i)
        if (l->IndexOf(ALabelBrick) >= 0)
            return l->UserName();
    return QString();
}

int32_t TLabelListSet::MaxValueONPageZero() const
{
    int64_t most = -1;
    // Takes the step times the number of bricks, less one brick when labels are not repeated: step
    // 2 with 12 bricks gives 2 * 11 = 22, and with a repeat of 3 it gives 2 * 12 = 24. Without
    // lists the result is -1.
    for (int i = 0; TLabelList* l = GetList(i); ++i)
        most = std::max(most, int64_t(l->FStepValue) * (l->Count() - (l->FRepeatValue > 1 ? 0 : 1)));
    return int32_t(std::clamp<int64_t>(most, INT32_MIN, INT32_MAX));
}

int32_t TLabelListSet::MaxPagesRequired(bool ForAllBuilds) const
{
    int32_t most = 0;
    for (int i = 0; TLabelList* l = GetList(i); ++i)
        most = std::max(most, l->MaxPagesRequired(ForAllBuilds));
    return most;
}

int TLabelListSet::NumOfLabelBricks() const
{
    int n = 0;
    for (int i = 0; TLabelList* l = GetList(i); ++i)
        n += l->Count();
    return n;
}

int TLabelListSet::NumOfLabelBricksByDefinition(const TLabelDefinition* d) const
{
    int n = 0;
    for (int i = 0; TLabelList* l = GetList(i); ++i)
        n += l->NumOfBricksByDefinition(d);
    return n;
}

void TLabelListSet::GetListNames(QStringList& AStringList) const
{
    AStringList.clear();
    for (int i = 0; TLabelList* l = GetList(i); ++i)
        AStringList << l->UserName();
}

TLabelList* TLabelListSet::GetNHListByIndex(int index) const
{
    // k advances only on lists that are no header, because the && skips the increment for the
    // others. With the lists Header, A, B, index 1 gives B.
    for (int i = 0, k = 0; TLabelList* l = GetList(i); ++i)
        if (!l->isHeaderDef() && k++ == index)
            return l;
    return nullptr;
}

// Not a pure query: when no list carries the flag, the one with the most bricks, the first among
// equals, is made primary and the build is marked as altered. Empty lists are never chosen this
// way, so the result may be null.
TLabelList* TLabelListSet::PrimaryList()
{
    TLabelList* most = nullptr;
    for (int i = 0; TLabelList* l = GetList(i); ++i) {
        if (l->PrimaryList)
            return l;
        if (l->Count() > 0 && (!most || l->Count() > most->Count()))
            most = l;
    }
    if (most)
        SetPrimaryListByName(most->UserName());
    return most;
}

QString TLabelListSet::GetPrimaryListName()
{
    TLabelList* l = PrimaryList();
    return l ? l->UserName() : QString();
}

void TLabelListSet::SetPrimaryListByName(const QString& aname)
{
    // An unknown name must change nothing, so it is looked up before any flag is cleared;
    // otherwise the build would be left without a primary list. The comparison is exact, case
    // included.
    bool known = false;
    for (int i = 0; TLabelList* l = GetList(i); ++i)
        known = known || l->UserName() == aname;
    if (!known)
        return;
    for (int i = 0; TLabelList* l = GetList(i); ++i) {
        const bool primary = l->UserName() == aname;
        if (l->PrimaryList != primary) {
            l->PrimaryList = primary;
            FAltered = true;
        }
    }
}

bool TLabelListSet::GetAltered()
{
    if (FAltered)
        return true;
    for (int i = 0; TLabelList* l = GetList(i); ++i)
        if (l->GetAltered())
            return true;
    return false;
}

void TLabelListSet::SetAltered(bool Value)
{
    // While loading, a request to mark the build is not taken over into its own flag, so that
    // reading a file does not look like an edit.
    if (!(isLoading() && Value))
        FAltered = Value;
    if (!FAltered)
        for (int i = 0; TLabelList* l = GetList(i); ++i)
            l->SetAltered(Value);
}

// ---------------------------------------------------------------- TLLSSet

PLAT_DEFINE_CLASS(TLLSSet)

void TLLSSet::declareProperties(plat::PropertyTable<TLLSSet>&) {}

TLLSSet::TLLSSet(plat::Component* AOwner) : TBaseControl(AOwner) {}

TLabelListSet* TLLSSet::GetListSet(int I) const { return ChildAt<TLabelListSet>(*this, I); }

// ---------------------------------------------------------------- TLabelset

PLAT_DEFINE_CLASS(TLabelset)

void TLabelset::declareProperties(plat::PropertyTable<TLabelset>&) {}

// The current build is a direct child of the label set, while all other builds sit under LLSSet.
// The parent alone tells them apart, and switching builds means exchanging parents.
TLabelset::TLabelset(plat::Component* AOwner) : TBaseControl(AOwner)
{
    LabelDefinitionSet = MakeChildNode<TLabelDefinitionSet>(this);
    LabelListSet = MakeChildNode<TLabelListSet>(this);
    LabelListSet->FUserName = MakeBuildName(1);
    LLSSet = MakeChildNode<TLLSSet>(this);
}

TLabelset::~TLabelset()
{
    // Bricks unbind their definitions: the builds go first.
    delete LLSSet;
    delete LabelListSet;
    delete LabelDefinitionSet;
}

void TLabelset::loaded()
{
    TBaseControl::loaded();
    // The nodes from the constructor go first, so that the children found below are only those
    // read from the file. The pointers are then cleared to let the later tests see what is absent.
    delete LLSSet;
    delete LabelListSet;
    delete LabelDefinitionSet;
    LLSSet = nullptr;
    LabelListSet = nullptr;
    LabelDefinitionSet = nullptr;
    // Counting down lets the first child of each kind win, since a later assignment replaces an
    // earlier one. Whatever kind was not found is made new and empty, so the other methods can use
    // all three pointers untested.
    for (int i = controlCount() - 1; i >= 0; --i) {
        plat::Control* c = control(i);
        if (auto* d = dynamic_cast<TLabelDefinitionSet*>(c))
            LabelDefinitionSet = d;
        else if (auto* b = dynamic_cast<TLabelListSet*>(c))
            LabelListSet = b;
        else if (auto* h = dynamic_cast<TLLSSet*>(c))
            LLSSet = h;
    }
    if (!LabelDefinitionSet)
        LabelDefinitionSet = MakeChildNode<TLabelDefinitionSet>(this);
    if (!LabelListSet)
        LabelListSet = MakeChildNode<TLabelListSet>(this);
    if (!LLSSet)
        LLSSet = MakeChildNode<TLLSSet>(this);
    if (LabelListSet->UserName().isEmpty())
        LabelListSet->FUserName = MakeBuildName(1);
}

int TLabelset::NumOfLabelDefinitions() const { return LabelDefinitionSet->controlCount(); }

TLabelDefinition* TLabelset::GetLabelDefinition(int I) const { return LabelDefinitionSet->GetLabelDefinition(I); }

TLabelDefinition* TLabelset::GetLabelDefinitionByUserName(const QString& aname) const
{
    return LabelDefinitionSet ? LabelDefinitionSet->GetLabelDefinitionByUserName(aname) : nullptr;
}

TLabelDefinition* TLabelset::GetHeaderLabelDefinition() const { return LabelDefinitionSet->GetHeaderLabelDefinition(); }

TLabelDefinition* TLabelset::MakeLabelDefinition(int32_t aMuWidth, int32_t aMuHeight, int32_t aRotation,
                                                 const QString& aName)
{
    return LabelDefinitionSet->MakeLabelDefinition(aMuWidth, aMuHeight, aRotation, aName);
}

QString TLabelset::GetLabelDefinitionUniqueUserName(const QString& aname) const
{
    return LabelDefinitionSet->GetLabelDefinitionUniqueUserName(aname);
}

void TLabelset::GetLabelDefinitionNames(QStringList& DefinitionNames) const
{
    LabelDefinitionSet->GetLabelDefinitionNames(DefinitionNames);
}

bool TLabelset::ResizeFields(const std::vector<TQzBaseField*>& items, const std::vector<TDeltaBrick>& deltas)
{
    return LabelDefinitionSet->ResizeFields(items, deltas);
}

bool TLabelset::DestroyUnusedLabelDefinitions() { return LabelDefinitionSet->DestroyUnusedLabelDefinitions(); }

bool TLabelset::AnyFieldExists() const { return LabelDefinitionSet->AnyFieldExists(); }

void TLabelset::RenameCounterWheelReferences(const QString& FromCounterName, const QString& FromWheelName,
                                             const QString& ToCounterName, const QString& ToWheelName)
{
    LabelDefinitionSet->RenameCounterWheelReferences(FromCounterName, FromWheelName, ToCounterName, ToWheelName);
}

bool TLabelset::PrintLabelDefinition(TLabelDefinition* ALabelDefinition)
{
    return LabelDefinitionSet->PrintLabelDefinition(ALabelDefinition);
}

bool TLabelset::DestroyField(TQzBaseField* AField)
{
    if (!AField)
        return false;
    const bool result = LabelDefinitionSet->DestroyField(AField);
    FAltered = true;
    return result;
}

// Bricks go first, in all builds, and only then the definition they point to. The definition must
// not be null, since bricks without a definition would then count as using it.
bool TLabelset::DestroyLabelDefinition(TLabelDefinition* ALabelDefinition)
{
    DestroyAllBricksForDefinition(ALabelDefinition);
    delete ALabelDefinition;
    FAltered = true;
    return true;
}

void TLabelset::DestroyAllBricksForDefinition(const TLabelDefinition* d)
{
    for (TLabelListSet* b : Builds())
        b->DestroyAllBricksUsingDefinition(d);
}

// This and the brick queries after it look at the current build only; bricks of the other builds
// are not seen until MakeCurrentLLS brings their build forward.
int TLabelset::NumOfLabelBrickS() const { return LabelListSet->NumOfLabelBricks(); }

bool TLabelset::LabelBrickValid(const TBrick* ALabelBrick) const { return LabelListSet->LabelBrickValid(ALabelBrick); }

int32_t TLabelset::MaxValueONPageZero() const { return LabelListSet->MaxValueONPageZero(); }

bool TLabelset::PrintBrick(TBrick* ABrick) { return LabelListSet->PrintBrick(ABrick); }

void TLabelset::GetItemsin(const TBrick* ABrick, std::vector<TBrick*>& AList) const
{
    LabelListSet->GetItemsin(ABrick, AList);
}

TBrick* TLabelset::GetItemAtXY(int32_t muX, int32_t muY) const { return LabelListSet->GetItemAtXY(muX, muY); }

QString TLabelset::GetListNameOFLabelBrick(const TBrick* ALabelBrick) const
{
    return LabelListSet->GetListNameOFLabelBrick(ALabelBrick);
}

void TLabelset::GetSameTypeTouchedBy(const TBrick* ABrick, std::vector<TBrick*>& AList) const
{
    if (dynamic_cast<const TLabelBrick*>(ABrick))
        LabelListSet->GetSameTypeTouchedBy(ABrick, AList);
}

TLabelBrick* TLabelset::MakeLabelBrick(int32_t L, int32_t T, int32_t W, int32_t H, int32_t aRotation,
                                       const QString& AListName, const QString& ALabelDefinitionName)
{
    // An existing definition is used as it is: W and H matter only when a new one has to be made.
    // The rotation, by contrast, is given to the brick in either case.
    TLabelDefinition* d = GetLabelDefinitionByUserName(ALabelDefinitionName);
    if (!d)
        d = MakeLabelDefinition(W, H, aRotation, ALabelDefinitionName);
    // The list is looked up in all builds, so the brick may land in a build that is not the
    // current one. Only a name unknown everywhere makes a new list, and that one goes into the
    // current build.
    TLabelList* list = GetLabelListByUserName(AListName);
    if (!list)
        list = LabelListSet->PMakeLabelList(AListName);
    if (!list)
        return nullptr;
    TLabelBrick* b = list->MakeLabelBrick(L, T, d);
    b->SetRotation(aRotation);
    FAltered = true;
    return b;
}

TLabelList* TLabelset::GetLabelListByUserName(const QString& aname) const
{
    // This loop runs at most once; it is a test for a null current build written like the loop
    // below. The current build is asked first, so its list wins over one of the same name
    // elsewhere.
    for (TLabelListSet* b = LabelListSet; b; b = nullptr)
        if (TLabelList* l = b->PGetLabelListByUserName(aname))
            return l;
    for (int i = 0; TLabelListSet* b = LLSSet->GetListSet(i); ++i)
        if (TLabelList* l = b->PGetLabelListByUserName(aname))
            return l;
    return nullptr;
}

QString TLabelset::GetLabelListUniqueUserName(const QString& AListName) const
{
    QString stem = StripTrailingDigits(AListName);
    if (stem.isEmpty())
        stem = DocNames::List;
    return NumberedName(stem, 1, [this](const QString& n) { return GetLabelListByUserName(n) != nullptr; });
}

TLabelList* TLabelset::MakeLabelList(const QString& aname)
{
    const QString name = aname.isEmpty() ? GetLabelListUniqueUserName(QStringLiteral("Build ")) : aname;
    // List names are kept unique over all builds, because GetLabelListByUserName takes a name
    // without saying which build is meant.
    if (GetLabelListByUserName(name)) {
        ListEditHost().ListNameTaken({QStringLiteral("Error : Cannot create new LabelList with Name = \"") + name +
                                          QStringLiteral("\"\n\rbecause a LabelList already exists with this name."),
                                      QString(), QString()});
        return nullptr;
    }
    auto* l = new TLabelList(this);
    l->FUserName = name;
    l->setParent(LabelListSet);
    FAltered = true;
    return l;
}

// True when the name is free everywhere or belongs to a list of the current build. The calls below
// use it to refuse a name that exists only in another build.
bool TLabelset::usableInCurrentBuild(const QString& ListName) const
{
    return !GetLabelListByUserName(ListName) || LabelListSet->PGetLabelListByUserName(ListName);
}

void TLabelset::MoveBrickSToList(const std::vector<TBrick*>& AList, const QString& ListName)
{
    if (usableInCurrentBuild(ListName))
        LabelListSet->PMoveBrickSToList(AList, ListName);
    else
        LogAndShowError(19, QStringLiteral("Error : Cannot move labels across builds."), true);
}

void TLabelset::AddListToList(const QString& FromList, const QString& ToList)
{
    if (usableInCurrentBuild(ToList))
        LabelListSet->PAddListToList(FromList, ToList);
    else
        LogAndShowError(21, QStringLiteral("Error : Cannot merge lists across builds."), true);
}

// A name taken within the current build passes the first test and is then refused by PRenameList
// without a message; only a clash with another build is reported.
bool TLabelset::RenameList(const QString& AListName, const QString& NewListName)
{
    if (usableInCurrentBuild(NewListName))
        return LabelListSet->PRenameList(AListName, NewListName);
    LogAndShowError(22,
                    QStringLiteral("Error : Cannot rename list because \"") + NewListName +
                        QStringLiteral("\" exists in another build."),
                    true);
    return false;
}

TBrick* TLabelset::GetLabelBrick_IJ(int I, int J) const
{
    // A negative list index is caught here rather than passed on. A wrong list and a wrong brick
    // index are reported separately, and both give null.
    TLabelList* l = I >= 0 ? LabelListSet->GetList(I) : nullptr;
    if (!l) {
        ListEditHost().IndexOutOfRange(
            {QStringLiteral("Error : Label List index [%1] out of range.").arg(I), QString(), QString()});
        return nullptr;
    }
    if (J < 0 || J >= l->Count()) {
        ListEditHost().IndexOutOfRange(
            {QStringLiteral("Error : Label index [%1] out of range in List[%2]").arg(J).arg(l->UserName()), QString(),
             QString()});
        return nullptr;
    }
    return l->GetBrick(J);
}

bool TLabelset::DestroyBrick(TBrick* ABrick)
{
    if (!dynamic_cast<TLabelBrick*>(ABrick))
        return false;
    const bool result = LabelListSet->DestroyBrick(ABrick);
    FAltered = true;
    return result;
}

bool TLabelset::AlignFields(int Align)
{
    bool any = false;
    // The call stands left of || on purpose: the other way round, the first list that changed
    // would keep all later ones from being aligned. SetFont below is written the same way.
    for (TLabelListSet* b : Builds())
        for (int i = 0; TLabelList* l = b->GetList(i); ++i)
            any = l->AlignFields(Align) || any;
    FAltered = FAltered || any;
    return any;
}

bool TLabelset::SetFont(const plat::Font& Font)
{
    bool any = false;
    for (TLabelListSet* b : Builds())
        for (int i = 0; TLabelList* l = b->GetList(i); ++i)
            any = l->SetFont(Font) || any;
    FAltered = FAltered || any;
    return any;
}

// For a single build the automatic offset is left out of the page count, while over all builds it
// is counted in. The result for all builds is the largest of them, not their sum.
int32_t TLabelset::MaxPagesRequired(bool ForAllBuilds) const
{
    if (!ForAllBuilds)
        return LabelListSet->MaxPagesRequired(false);
    int32_t most = 0;
    for (TLabelListSet* b : Builds())
        most = std::max(most, b->MaxPagesRequired(true));
    return most;
}

// Leaves the extent of the labels in MinY, MaxX and MaxY of the print record. When all lines are
// wanted, all three stay 0.
void TLabelset::MaxXY()
{
    TPrnRec& pr = PrnRec();
    pr.MinY = pr.MaxY = pr.MaxX = 0;
    if (HasFeature(swAllLines) || pr.AllLines)
        return;
    TJobAccess* job = DocumentHooks().CurrentJob();
    TTemplateSet* templateSet = job ? job->GetTemplateSet() : nullptr;
    if (DocumentHooks().StartRow() > 0 && templateSet)
        pr.MinY = templateSet->GetPaperMuHeight();
    // A list view shows one build even when all are asked for, so only the current one is measured
    // then. Print() applies the same rule, and the two have to agree.
    const bool allBuilds = pr.ShowAllBuilds && !pr.ListView;
    for (TLabelListSet* b : Builds()) {
        if (!allBuilds && b != LabelListSet)
            continue;
        for (int i = 0; TLabelList* l = b->GetList(i); ++i)
            if (!l->isHeaderDef() && !l->isLineDef())
                l->GetMaxXY();
    }
    if (!templateSet)
        return;
    TCutTemplateList* cuts = templateSet->GetCutTemplateList();
    // Widens the extent to the whole cut template found at its edges. One unit is added to MinY so
    // that the point lies inside the template and not on its border. This lookup has to come
    // first, as the next block changes MaxX.
    if (TBrick* c = cuts->GetItemAtXY(pr.MaxX, pr.MinY + 1))
        pr.MinY = c->FmuTop + pr.Y1;
    if (TBrick* c = cuts->GetItemAtXY(pr.MaxX, pr.MaxY)) {
        pr.MaxY = c->GetmuBottom() + pr.Y1;
        pr.MaxX = c->GetmuRight() + pr.X1;
    }
}

int TLabelset::Print()
{
    TPrnRec& pr = PrnRec();
    const bool keepOutlines = pr.ShowPrePrintOutlines;
    // Outlines of the pre-print are held back while labels print and restored afterwards, so here
    // a definition draws its outline only if ShowLabelOutlines asks for it.
    pr.ShowPrePrintOutlines = false;
    PrintedFieldCount() = 0;
    const bool allBuilds = pr.ShowAllBuilds && !pr.ListView;
    int sum = 0;
    for (TLabelListSet* b : Builds()) {
        if (!allBuilds && b != LabelListSet)
            continue;
        for (int i = 0; TLabelList* l = b->GetList(i); ++i)
            sum += l->Print();
    }
    pr.ShowPrePrintOutlines = keepOutlines;
    return sum;
}

// The current build is not a child of LLSSet, hence the one added.
int TLabelset::NumOfLLS() const { return (LLSSet ? LLSSet->NumOfListSets() : 0) + 1; }

int TLabelset::GetCurrentLLSnum() const { return LabelListSet->FPosition; }

TLabelListSet* TLabelset::GetLLSByUserName(const QString& AUserName) const
{
    if (LabelListSet->UserName() == AUserName)
        return LabelListSet;
    for (int i = 0; TLabelListSet* b = LLSSet->GetListSet(i); ++i)
        if (b->UserName() == AUserName)
            return b;
    return nullptr;
}

TLabelListSet* TLabelset::GetLLSByPosition(int APosition) const
{
    if (LabelListSet->FPosition == APosition)
        return LabelListSet;
    for (int i = 0; TLabelListSet* b = LLSSet->GetListSet(i); ++i)
        if (b->FPosition == APosition)
            return b;
    return nullptr;
}

std::vector<TLabelListSet*> TLabelset::Builds() const
{
    std::vector<TLabelListSet*> all;
    const int n = NumOfLLS();
    // Gathers the builds by position first, so callers get them in the order shown to the user.
    // With positions 0, 1 and 7, the loop over 0 to 2 finds two and the part below adds the third
    // at the end. The result is a copy, so positions may be changed while walking it.
    for (int p = 0; p < n; ++p)
        if (TLabelListSet* b = GetLLSByPosition(p))
            all.push_back(b);
    // A build whose position lies outside 0 ... n-1 (a damaged file) still counts.
    auto add = [&all](TLabelListSet* b) {
        if (b && std::find(all.begin(), all.end(), b) == all.end())
            all.push_back(b);
    };
    add(LabelListSet);
    for (int i = 0; TLabelListSet* b = LLSSet->GetListSet(i); ++i)
        add(b);
    return all;
}

int TLabelset::GetLLSNames(QStringList& AStringList) const
{
    AStringList.clear();
    for (int p = 0; p < NumOfLLS(); ++p)
        if (TLabelListSet* b = GetLLSByPosition(p))
            AStringList << b->UserName();
    // As long as positions run from 0 without gaps, this is also the index of the current build's
    // name in the list.
    return LabelListSet->FPosition;
}

QString TLabelset::GetLLSUniqueUserName(const QString& AUserName) const
{
    // A free name is taken as it stands, digits included. Only a taken or empty one is cut to its
    // stem and numbered from 1.
    if (!AUserName.isEmpty() && !GetLLSByUserName(AUserName))
        return AUserName;
    QString stem = StripTrailingDigits(AUserName);
    if (stem.isEmpty())
        stem = QStringLiteral("Build ");
    return NumberedName(stem, 1, [this](const QString& n) { return GetLLSByUserName(n) != nullptr; });
}

bool TLabelset::MakeNewLLS(const QString& AUserName)
{
    // A lone build is put at position 0, so that the new one, which gets the last position,
    // follows it without a gap.
    if (NumOfLLS() == 1)
        LabelListSet->FPosition = 0;
    const QString name = GetLLSUniqueUserName(AUserName);
    LabelListSet->setParent(LLSSet);
    auto* build = new TLabelListSet(this);
    build->FUserName = name;
    build->setParent(this);
    LabelListSet = build;
    // Counted after the old build has moved under LLSSet: from two builds there are now two below
    // plus the current one, so NumOfLLS() is 3 and the new position is 2.
    build->FPosition = NumOfLLS() - 1;
    FAltered = true;
    return true;
}

// Only the parents are exchanged; each build keeps its position, so the order of builds does not
// change. False means that there is no such build or that it is already current.
bool TLabelset::MakeCurrentLLS(int APosition)
{
    TLabelListSet* found = GetLLSByPosition(APosition);
    if (!found || found == LabelListSet)
        return false;
    LabelListSet->setParent(LLSSet);
    found->setParent(this);
    LabelListSet = found;
    FAltered = true;
    return true;
}

bool TLabelset::MoveLLSFromTo(int CurrentPos, int NewPos)
{
    TLabelListSet* moving = GetLLSByPosition(CurrentPos);
    if (!moving)
        return false;
    NewPos = std::clamp(NewPos, 0, NumOfLLS() - 1);
    if (NewPos == CurrentPos)
        return false;
    const int step = NewPos > CurrentPos ? 1 : -1;
    // Moves one place at a time by trading positions with the neighbour. Taking A from 0 to 2 in
    // A, B, C, D first gives B, A, C, D and then B, C, A, D. If a position is vacant, the steps
    // made so far remain and the result is false.
    for (int p = CurrentPos; p != NewPos; p += step) {
        // Has to be found before any position is written: for a moment both builds carry the
        // position p, and a search then could return the wrong one.
        TLabelListSet* neighbour = GetLLSByPosition(p + step);
        if (!neighbour)
            return false;
        neighbour->FPosition = p;
        moving->FPosition = p + step;
        FAltered = true;
    }
    return true;
}

// The current build cannot be destroyed; another must be made current first. This keeps
// LabelListSet valid for all the methods that use it untested.
void TLabelset::DestroyLLS(int APosition)
{
    TLabelListSet* build = GetLLSByPosition(APosition);
    if (!build || build == LabelListSet)
        return;
    // Builds behind the gap move up by one: destroying 1 of 0, 1, 2, 3 turns 2 into 1 and 3 into
    // 2. The current build's position is corrected in the same way.
    for (TLabelListSet* b : Builds())
        if (b->FPosition > APosition)
            --b->FPosition;
    delete build;
    FAltered = true;
}

// Asks the definitions and the current build. A build put aside is not asked, but the calls that
// put one aside set FAltered here themselves.
bool TLabelset::GetAltered()
{
    if (!FAltered)
        FAltered = LabelDefinitionSet->GetAltered() || LabelListSet->GetAltered();
    return FAltered;
}

void TLabelset::SetAltered(bool Value)
{
    FAltered = Value;
    if (!Value) {
        LabelDefinitionSet->SetAltered(false);
        LabelListSet->SetAltered(false);
    }
}
