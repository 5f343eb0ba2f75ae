/*
 * Ties the parts of a job together: its information, templates, counters, labels and pictures are
 * child nodes, and most calls pass on to one of them or combine the answers of two. It also keeps
 * the current job and decides when a job may be replaced or freed. Drawing goes through one
 * guarded function that refuses nesting; a switch of the current job or a free asked for meanwhile
 * is remembered and done when the drawing ends. Holds delay a free in the same way. Page
 * arithmetic for double-sided printing builds on label brick counts, counter values and the print
 * record in force.
 */
#include "document/JobSet.h"

#include "barcodes/BarData.h"
#include "barcodes/classGS1Data.h"
#include "document/ChildNodes.h"
#include "document/CNTSet.h"
#include "document/Fieldobj.h"
#include "document/GraphicPool.h"
#include "document/JobInfo.h"
#include "document/LabSet.h"
#include "foundation/Features.h"
#include "foundation/PrnRec.h"
#include "foundation/Utils.h"
#include "foundation/regutils.h"
#include "platform/gdi/Canvas.h"
#include "platform/rtl/DateTime.h"
#include "platform/vcl/ComponentStream.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>

namespace {

TJobSet* g_current = nullptr;
TJobSet* g_pendingCurrent = nullptr;
// Kept apart from the pointer, because nullptr is itself a value that can be waiting to become
// current.
bool g_currentPending = false;
// Drawing is never re-entered, whichever job the messages it handles ask for.
int g_drawingDepth = 0;
// Counts holds on no job too, so JobHeld can be true without any job being held.
int g_holds = 0;

QStringList familySetting(const QString& name)
{
    // Read anew on each call. Blank entries are dropped, as an empty family would be a prefix of
    // any part number: "A, ,B" gives A and B.
    QStringList out;
    for (const QString& p : ReadRegString(0, QStringLiteral("Printers"), name).split(QLatin1Char(',')))
        if (!p.trimmed().isEmpty())
            out << p.trimmed();
    return out;
}

// Compares the exact type, so a brick of a derived class is refused where dynamic_cast would
// accept it.
bool isExactly(const TBrick* b, const std::type_info& t) { return b && typeid(*b) == t; }

} // namespace

QStringList ContinuousStockFamilies() { return familySetting(QStringLiteral("ContinuousStockFamilies")); }
QStringList DoubleSidedFamilies() { return familySetting(QStringLiteral("DoubleSidedFamilies")); }

TJobSet* CurrentJob() { return g_current; }

void SetCurrentJob(TJobSet* job)
{
    // The drawing code may still ask for the current job, so the switch waits until draw finishes.
    // A later call in the same drawing replaces the waiting job.
    if (g_current && g_current->IsDrawing()) {
        g_pendingCurrent = job;
        g_currentPending = true;
        return;
    }
    g_current = job;
}

void FreeJobSet(TJobSet* job)
{
    if (!job)
        return;
    // The caller gives the job up either way. If it is in use, the end of the drawing or the last
    // hold deletes it, whichever comes later.
    if (job->IsDrawing() || job->FHolds > 0) {
        job->FFreePending = true;
        return;
    }
    delete job;
}

TJobHold::TJobHold(TJobSet* job) : FJob(job)
{
    ++g_holds;
    if (FJob)
        ++FJob->FHolds;
}

TJobHold::~TJobHold()
{
    --g_holds;
    // When the job is still drawing, the delete is left to draw, which checks the holds once it
    // has finished.
    if (FJob && --FJob->FHolds == 0 && FJob->FFreePending && !FJob->IsDrawing())
        delete FJob;
}

bool JobHeld() { return g_holds > 0; }

// ---------------------------------------------------------------- TJobSet

PLAT_DEFINE_CLASS(TJobSet)

void TJobSet::declareProperties(plat::PropertyTable<TJobSet>&) {}

TJobSet::TJobSet(plat::Component* AOwner) : TBaseControl(AOwner)
{
    JobInfo = MakeChildNode<TJobInfo>(this);
    TemplateSet = MakeChildNode<TTemplateSet>(this);
    CounterSet = MakeChildNode<TCounterSet>(this);
    Labelset = MakeChildNode<TLabelset>(this);
    GraphicPool = MakeChildNode<TGraphicPool>(this);
    // A job owned by something that is not a window control gets an owner but no parent.
    if (auto* w = dynamic_cast<plat::WinControl*>(AOwner))
        setParent(w);
}

TJobSet::~TJobSet()
{
    if (g_current == this)
        g_current = nullptr;
    // The flag stays set, so the waiting switch ends with no current job instead of a pointer to
    // this freed one.
    if (g_currentPending && g_pendingCurrent == this)
        g_pendingCurrent = nullptr;
    delete JobInfo;
    delete TemplateSet;
    delete CounterSet;
    delete Labelset;
    delete GraphicPool;
}

void TJobSet::readState(plat::Reader& reader)
{
    // Reader errors inside this node are answered with true by this handler; the caller's own
    // handler is put back after the read.
    auto old = reader.setOnError([](const QString&) { return true; });
    TBaseControl::readState(reader);
    reader.setOnError(old);
}

bool TJobSet::GetAltered()
{
    // A change in any of these four children counts as a change of the job. The graphic pool is
    // not asked.
    return FAltered || (JobInfo && JobInfo->Altered) || (TemplateSet && TemplateSet->GetAltered()) ||
           (Labelset && Labelset->GetAltered()) || (CounterSet && CounterSet->GetAltered());
}

void TJobSet::SetAltered(bool Value)
{
    // Setting properties while the job is read must not mark it changed. Clearing is allowed at
    // any time.
    if (Value && isLoading())
        return;
    FAltered = Value;
    // Setting marks only the job itself, but clearing must reach the children, or GetAltered would
    // still report their changes.
    if (FAltered)
        return;
    if (JobInfo)
        JobInfo->Altered = false;
    if (TemplateSet)
        TemplateSet->SetAltered(false);
    if (Labelset)
        Labelset->SetAltered(false);
    if (CounterSet)
        CounterSet->SetAltered(false);
}

bool TJobSet::TemplateSetAltered() { return TemplateSet && TemplateSet->GetAltered(); }

void TJobSet::SetTemplateSetAltered(bool Value)
{
    if (TemplateSet)
        TemplateSet->SetAltered(Value);
}

void TJobSet::MakeNewTemplate(int32_t NewmuWidth, int32_t NewmuHeight)
{
    auto* fresh = new TTemplateSet(this);
    // The paper size is set before the swap, so the job does not show a template set without its
    // size.
    fresh->SetPaperMuWidth(NewmuWidth);
    fresh->SetPaperMuHeight(NewmuHeight);
    ReplaceTemplateSet(fresh);
}

int32_t TJobSet::GetTemplatemuLeftShift() const { return TemplateSet ? TemplateSet->FTemplatemuLeftShift : 0; }
int32_t TJobSet::GetTemplatemuTopShift() const { return TemplateSet ? TemplateSet->FTemplatemuTopShift : 0; }
int32_t TJobSet::GetTemplatemuWidthShift() const { return TemplateSet ? TemplateSet->FTemplatemuWidthShift : 0; }
int32_t TJobSet::GetTemplatemuHeightShift() const { return TemplateSet ? TemplateSet->FTemplatemuHeightShift : 0; }

void TJobSet::SetTemplatemuLeftShift(int32_t v)
{
    if (TemplateSet)
        TemplateSet->SetTemplatemuLeftShift(v);
}

void TJobSet::SetTemplatemuTopShift(int32_t v)
{
    if (TemplateSet)
        TemplateSet->SetTemplatemuTopShift(v);
}

void TJobSet::SetTemplatemuWidthShift(int32_t v)
{
    if (TemplateSet)
        TemplateSet->SetTemplatemuWidthShift(v);
}

void TJobSet::SetTemplatemuHeightShift(int32_t v)
{
    if (TemplateSet)
        TemplateSet->SetTemplatemuHeightShift(v);
}

bool TJobSet::TemplateValid() const { return TemplateSet && TemplateSet->IsValid(); }

bool TJobSet::CommitTemplateFineAdjust() { return TemplateSet && TemplateSet->CommitFineAdjust(); }

void TJobSet::ReplaceTemplateSet(TTemplateSet* aNewTemplateSet)
{
    // Takes over the new set and frees the old one, so pointers into the old set end here. Passing
    // the present set must do nothing, or it would be freed and then used.
    if (!aNewTemplateSet || aNewTemplateSet == TemplateSet)
        return;
    if (TTemplateSet* old = TemplateSet) {
        old->setParent(nullptr);
        // No selection may keep pointing into the freed template.
        for (TUserTemplateListSet* o : old->Options())
            for (int k = 0; TUserTemplateList* l = o->getUTL(k); ++k)
                for (TBrick* b : l->FBrickList)
                    b->Selectedby = nullptr;
        delete old;
    }
    aNewTemplateSet->setParent(this);
    // A set made with another owner is moved to this job, so that it lives as long as the job
    // does.
    if (aNewTemplateSet->owner() != this)
        insertComponent(aNewTemplateSet);
    TemplateSet = aNewTemplateSet;
}

void TJobSet::ClearLabelset()
{
    // Pointers to the old lists, definitions and label bricks are no longer valid after this call.
    delete Labelset;
    Labelset = MakeChildNode<TLabelset>(this);
}

int32_t TJobSet::PapermuWidth() const { return TemplateSet ? TemplateSet->GetPaperMuWidth() : 0; }
int32_t TJobSet::PapermuHeight() const { return TemplateSet ? TemplateSet->GetPaperMuHeight() : 0; }

void TJobSet::SetPapermuWidth(int32_t v)
{
    if (TemplateSet)
        TemplateSet->SetPaperMuWidth(v);
}

void TJobSet::SetPapermuHeight(int32_t v)
{
    if (TemplateSet)
        TemplateSet->SetPaperMuHeight(v);
}

QString TJobSet::QzPartNum() const { return TemplateSet ? TemplateSet->FQzPartNum : QString(); }

void TJobSet::SetQzPartNum(const QString& v)
{
    if (TemplateSet && TemplateSet->FQzPartNum != v)
        TemplateSet->SetQzPartNum(v);
}

plat::Font& TJobSet::Font()
{
    // Uses the current job's font, which need not be this job's. GetFont creates the job font on
    // first use, so merely asking can make one.
    TJobAccess* job = DocumentHooks().CurrentJob();
    TJobInfo* info = job ? job->GetJobInfo() : nullptr;
    return info ? info->GetFont() : BarcodeDefaultFont();
}

TJobDesignType TJobSet::DesignType() const { return TemplateSet ? TemplateSet->GetDesignType() : dtLW; }

QString TJobSet::JobInfo_Template_PathNoBackSlash() const
{
    QString path = QFileInfo(JobInfo->FJobInfo_Template_FullFileName).path();
    // The length test keeps a root path of "/" from becoming empty.
    while (path.size() > 1 && (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))))
        path.chop(1);
    return path;
}

QString TJobSet::JobInfo_Template_FileNameNoExt() const
{
    // Only the last extension is dropped: "a.b.tmp" gives "a.b".
    return QFileInfo(JobInfo->FJobInfo_Template_FullFileName).completeBaseName();
}

// ---- templates and items

bool TJobSet::TemplateExists() const
{
    // Both paper sides must be above 0. The cut and user template tests rest on this, while
    // PreprintExists does without a paper size.
    return TemplateSet && TemplateSet->GetPaperMuWidth() > 0 && TemplateSet->GetPaperMuHeight() > 0;
}

bool TJobSet::CutTemplateExists() const { return TemplateExists() && TemplateSet->CutTemplateExists(); }
bool TJobSet::UserTemplateExists() const { return TemplateExists() && TemplateSet->UserTemplateExists(); }
bool TJobSet::PreprintExists() const { return TemplateSet && TemplateSet->PrePrintExists(); }
bool TJobSet::isPatchPanel() const { return TemplateSet && TemplateSet->GetDesignType() == dtPatchPanel; }
int TJobSet::NumOfLabelBricks() { return Labelset ? Labelset->NumOfLabelBrickS() : 0; }

TBrick* TJobSet::GetItemATXY(int32_t muX, int32_t muY) const
{
    if (!Labelset)
        return nullptr;
    // Labels lie over the templates, so a label at the point is preferred to the template under
    // it.
    if (TBrick* b = Labelset->GetItemAtXY(muX, muY))
        return b;
    return TemplateSet ? TemplateSet->GetItematXY(muX, muY) : nullptr;
}

void TJobSet::GetItemsIn(const TBrick* ABrick, std::vector<TBrick*>& AList) const
{
    // A cut template holds user templates and is answered by the template set; a user template
    // holds labels and is answered by the label set. For another kind of brick AList stays as it
    // was.
    if (dynamic_cast<const TCutTemplate*>(ABrick))
        TemplateSet->GetItemsin(ABrick, AList);
    else if (dynamic_cast<const TUserTemplate*>(ABrick))
        Labelset->GetItemsin(ABrick, AList);
}

void TJobSet::GetSameTypeTouchedBy(const TBrick* ABrick, std::vector<TBrick*>& AList) const
{
    if (dynamic_cast<const TTemplateBrick*>(ABrick))
        TemplateSet->GetSameTypeTouchedby(ABrick, AList);
    else if (dynamic_cast<const TLabelBrick*>(ABrick))
        Labelset->GetSameTypeTouchedBy(ABrick, AList);
}

bool TJobSet::ItemValid(TDocItem anItem)
{
    // Fields are accepted without a test. An item with neither field nor brick falls through to
    // false, as the casts of a null pointer fail.
    if (anItem.field)
        return true;
    const TBrick* b = anItem.brick;
    if (dynamic_cast<const TCutTemplate*>(b))
        return TemplateSet->CutTemplateValid(b);
    if (dynamic_cast<const TUserTemplate*>(b))
        return TemplateSet->UserTemplateValid(b);
    if (dynamic_cast<const TLabelBrick*>(b))
        return LabelBrickValid(b);
    return false;
}

bool TJobSet::LabelBrickValid(const TBrick* ALabelBrick) const
{
    // The label must suit both its template and the other labels, so each set is asked for its own
    // part.
    return TemplateSet->LabelBrickValid(ALabelBrick) && Labelset->LabelBrickValid(ALabelBrick);
}

bool TJobSet::LabelBrickResizeValid(const TBrick* ALabelBrick) const
{
    const auto* lb = dynamic_cast<const TLabelBrick*>(ALabelBrick);
    if (!lb || !lb->LabelDefinition)
        return lb && LabelBrickValid(lb);
    // All label bricks of the same definition are tested, so one that no longer fits refuses the
    // resize for the whole group.
    for (TBrick* b : lb->LabelDefinition->LDBrickList)
        if (dynamic_cast<TLabelBrick*>(b) && !LabelBrickValid(b))
            return false;
    return true;
}

bool TJobSet::LabelListValid(const QString& AListName) const
{
    TLabelList* list = Labelset->GetLabelListByUserName(AListName);
    // An unknown name is not valid, but a known list without bricks is.
    if (!list)
        return false;
    for (TBrick* b : list->FBrickList)
        if (!LabelBrickValid(b))
            return false;
    return true;
}

bool TJobSet::MoveBricks(const std::vector<TBrick*>& AList, int32_t muDX, int32_t muDY)
{
    if (AList.empty() ||
        !(isExactly(AList.front(), typeid(TCutTemplate)) || isExactly(AList.front(), typeid(TUserTemplate))))
        return false;
    // Bricks from different containers are refused before any of them moves.
    const TBrick* container = TemplateSet->ContainerOf(AList.front());
    for (TBrick* b : AList)
        if (TemplateSet->ContainerOf(b) != container)
            return false;
    return TemplateSet->MoveSelectedBrickS(AList, muDX, muDY);
}

bool TJobSet::ResizeItems(const std::vector<TDocItem>& items, const std::vector<TDeltaBrick>& deltas)
{
    // Nothing to do, or lists that do not match, counts as success with nothing changed.
    if (items.empty() || items.size() != deltas.size())
        return true;
    // The first item decides for the whole selection, so the items must be all bricks or all
    // fields, and of one family.
    const TDocItem first = items.front();
    if (first.brick) {
        std::vector<TBrick*> bricks;
        for (const TDocItem& i : items)
            bricks.push_back(i.brick);
        if (dynamic_cast<TTemplateBrick*>(first.brick))
            return TemplateSet->ResizeBricks(bricks, deltas);
        if (dynamic_cast<TLabelBrick*>(first.brick))
            return ResizeLabels(bricks, deltas);
        return false;
    }
    std::vector<TQzBaseField*> fields;
    for (const TDocItem& i : items)
        fields.push_back(i.field);
    // Pre-print fields are told from label fields by their owner, the template set.
    if (first.field->owner() == TemplateSet)
        return TemplateSet->ResizePrePrintFields(fields, deltas);
    return Labelset->ResizeFields(fields, deltas);
}

bool TJobSet::ResizeLabels(const std::vector<TBrick*>& bricks, const std::vector<TDeltaBrick>& deltas)
{
    if (deltas.size() < bricks.size())
        return false;
    // Sign 1 applies the deltas and -1 takes them back: a left of 1000 with a delta of 50 goes to
    // 1050 and returns to 1000.
    auto apply = [&](int sign) {
        for (size_t i = 0; i < bricks.size(); ++i) {
            TBrick* b = bricks[i];
            const TDeltaBrick& d = deltas[i];
            b->SetmuLeft(b->FmuLeft + sign * d.dMuLeft);
            b->SetmuTop(b->FmuTop + sign * d.dMuTop);
            b->SetmuWidth(b->GetmuWidth() + sign * d.dMuWidth);
            b->SetmuHeight(b->GetmuHeight() + sign * d.dMuHeight);
        }
    };
    // Saved before the trial, since the setters can mark a brick as altered even if the resize is
    // then refused.
    std::vector<bool> wasAltered;
    for (TBrick* b : bricks)
        wasAltered.push_back(b->Altered);
    apply(1);
    // Tested only after all bricks have their new size; testing one at a time would compare it
    // with neighbours still in their old place.
    const bool valid = std::all_of(bricks.begin(), bricks.end(), [this](TBrick* b) { return LabelBrickResizeValid(b); });
    if (valid) {
        SetAltered(true);
        return true;
    }
    apply(-1);
    // The trial and its undo leave every brick as it was.
    for (size_t i = 0; i < bricks.size(); ++i)
        bricks[i]->Altered = wasAltered[i];
    return false;
}

bool TJobSet::ResizePreprintItems(const std::vector<TQzBaseField*>& fields, const std::vector<TDeltaBrick>& deltas)
{
    return TemplateSet->ResizePrePrintFields(fields, deltas);
}

bool TJobSet::DestroyBrick(TBrick* ABrick)
{
    // The template set is asked only if the label set did not destroy the brick.
    return Labelset->DestroyBrick(ABrick) || TemplateSet->DestroyBrick(ABrick);
}

bool TJobSet::DestroyField(TQzBaseField* AField)
{
    return Labelset->DestroyField(AField) || TemplateSet->DestroyPrePrintField(AField);
}

bool TJobSet::AutoCreateLabels()
{
    // One label brick anywhere in the label set is enough to refuse. The function below instead
    // looks at each template list by itself.
    if (Labelset->NumOfLabelBrickS() > 0)
        return false;
    return AutoCreateLabelsINEmptyLists();
}

bool TJobSet::AutoCreateLabelsINEmptyLists()
{
    bool any = false;
    TUserTemplateListSet* option = TemplateSet->GetUserTemplateListSet();
    for (int k = 0; TUserTemplateList* l = option->getUTL(k); ++k) {
        if (l->Count() == 0)
            continue;
        // A list counts as empty only if none of its templates holds a label, so partly filled
        // lists are left alone.
        bool empty = true;
        for (TBrick* u : l->FBrickList) {
            std::vector<TBrick*> inside;
            GetItemsIn(u, inside);
            empty = empty && inside.empty();
        }
        if (!empty)
            continue;
        const TUserTemplate* first = l->GetUserTemplate(0);
        TLabelDefinition* d = Labelset->MakeLabelDefinition(first->GetmuWidth(), first->GetmuHeight(),
                                                            first->GetRotation(), l->UserName());
        // The definition takes the smallest width and the smallest height separately, so that it
        // fits every template of the list: 50 by 30 and 40 by 35 give 40 by 30.
        for (TBrick* u : l->FBrickList) {
            d->muWidth = std::min(d->muWidth, u->GetmuWidth());
            d->muHeight = std::min(d->muHeight, u->GetmuHeight());
        }
        // Asked for once, before the bricks are made, so that they all go into the same new list.
        const QString listName = Labelset->GetLabelListUniqueUserName(l->UserName());
        for (TBrick* u : l->FBrickList)
            Labelset->MakeLabelBrick(u->FmuLeft, u->FmuTop, d->muWidth, d->muHeight,
                                     static_cast<TUserTemplate*>(u)->GetRotation(), listName, d->UserName());
        if (TLabelList* made = Labelset->GetLabelListByUserName(listName)) {
            // The new label list counts in the same steps and repeats as the template list it was
            // made from.
            made->SetStepValue(l->FStepValue);
            made->SetRepeatValue(l->FRepeatValue);
        }
        any = true;
    }
    return any;
}

void TJobSet::SetFont(const plat::Font& Font)
{
    // The job font is set for what is made later, and the label set is given the same font for
    // what it holds.
    JobInfo->SetFont(&Font);
    Labelset->SetFont(Font);
}

// ---- page arithmetic

int32_t TJobSet::PageCount(bool ForAllBuilds)
{
    const int32_t pages = Labelset ? Labelset->MaxPagesRequired(ForAllBuilds) : 0;
    // Without double-sided printing the page count is the label set's own.
    if (!HasFeature(swDoubleSided) || !JobInfo->FDoubleSided)
        return pages;
    int64_t labels = CounterSetCount(false);
    const int n = NumOfLabelBricks();
    // Half the label bricks belong to each side. With 4 bricks and 10 values, 10 / 2 = 5 is odd,
    // so the last back is dropped: 3 pages give 2 * 3 - 1 = 5 sides, before the double-print pages
    // that are added when printing.
    if (n > 1)
        labels /= n / 2;
    return int32_t(int64_t(DoublePages()) * (PrnRec().PrinterMode ? 1 : 0) + 2 * int64_t(pages) - labels % 2);
}

int32_t TJobSet::DoublePages() const
{
    TJobAccess* job = DocumentHooks().CurrentJob();
    TJobInfo* info = job ? job->GetJobInfo() : nullptr;
    // The double-sided setting comes from the current job, but the number of pages from this job's
    // template set.
    if (HasFeature(swDoubleSided) && info && info->FDoubleSided)
        return TemplateSet->GetDoublePrint();
    return 0;
}

bool TJobSet::DoubleAvailable() const
{
    if (!HasFeature(swDoubleSided))
        return false;
    TJobAccess* job = DocumentHooks().CurrentJob();
    TTemplateSet* t = job ? job->GetTemplateSet() : nullptr;
    if (!t)
        return false;
    // Part number and family are reduced in the same way before comparing, so separators in either
    // do not matter.
    const QString part = StripToAlphanumeric(t->FQzPartNum, false);
    for (const QString& family : DoubleSidedFamilies())
        if (part.startsWith(StripToAlphanumeric(family, false)))
            return true;
    return false;
}

int32_t TJobSet::GetDSInfo(int32_t AValue, int32_t& Spool)
{
    // Even values belong to spool 0 and odd ones to spool 1, and half the value is the index
    // within the spool: 7 gives spool 1, index 3. The result is -1 where that spool has nothing to
    // print.
    Spool = AValue % 2;
    const int64_t index = AValue / 2;
    const int64_t n = NumOfLabelBricks();
    const TPrnRec& pr = PrnRec();
    const bool printing = pr.PrinterMode;
    if (Spool == 0) {
        int64_t limit = 0;
        if (printing) {
            // The double-print pages are taken off the end of this spool. With 4 bricks, a last
            // page of 5 and 1 double page the limit is 16, so index 15 is kept and 16 gives -1.
            limit = n * (int64_t(pr.LastPage) - DoublePages());
        } else {
            TJobAccess* job = DocumentHooks().CurrentJob();
            limit = job ? job->CounterSetCount(false) : 0;
        }
        return index < limit ? int32_t(index) : -1;
    }
    // This spool starts later by the double-print pages and is shifted back by the same amount.
    // With 4 bricks, first page 0 and 1 double page, index 3 gives -1 and index 4 gives 0.
    const int64_t start = n * pr.FirstPage * (printing ? 1 : 0) + n * DoublePages();
    return index >= start ? int32_t(index - n * DoublePages()) : -1;
}

int32_t TJobSet::CountToPage(int32_t nPage)
{
    // Pages all taken by the double-print run hold no values.
    const int64_t pages = int64_t(PageCount(true)) - DoublePages();
    if (pages <= 0)
        return 0;
    // The values per page are rounded down before multiplying, so each page starts on a whole
    // step: 10 values on 3 pages are 3 a page, and page 2 starts at 6.
    return int32_t(int64_t(nPage) * (CounterSetCount(false) / pages));
}

int32_t TJobSet::PagesForLength(int32_t len) const
{
    const int64_t w = PapermuWidth();
    if (!CurrentJob() || w <= 0)
        return 0;
    // Rounds up, so a length of 250 on paper 100 wide takes 3 pages. The sum is made in 64 bits,
    // as a long length could overflow 32.
    return int32_t((int64_t(len) + w - 1) / w);
}

// Fewer than two label bricks give 0 here, unlike RealignAtPage, which then counts one label a
// page.
int32_t TJobSet::LabelsForLength(int32_t len) { return PagesForLength(len) * (NumOfLabelBricks() / 2); }

int32_t TJobSet::RealignAtPage()
{
    // Fewer than two bricks: one label a page.
    const int perPage = std::max(1, NumOfLabelBricks() / 2);
    // Rounds down to the page that holds the label: with 6 bricks, 3 a page, label 7 is on page 2
    // counted from 0.
    return JobInfo->FRealignAt / perPage;
}

// ---- drawing

template <typename F> bool TJobSet::draw(F&& drawing)
{
    // A nested request returns false without drawing, and so does one made while the application
    // shuts down.
    if (g_drawingDepth > 0 || QCoreApplication::closingDown())
        return false;
    // The shared depth refuses nesting across jobs, while the job's own count tells SetCurrentJob
    // and FreeJobSet that this job is busy.
    ++g_drawingDepth;
    ++FDrawing;
    bool result = false;
    try {
        result = drawing();
    } catch (...) {
        // Both counts must drop on an exception too, or no job could be drawn again.
        --FDrawing;
        --g_drawingDepth;
        throw;
    }
    --FDrawing;
    --g_drawingDepth;
    // Only the job that is current carries out the waiting switch. It comes before the delete
    // below, which would otherwise clear the current job in the destructor.
    if (g_currentPending && g_current == this) {
        g_currentPending = false;
        g_current = g_pendingCurrent;
        g_pendingCurrent = nullptr;
    }
    // If a hold is left, its destructor deletes the job instead. The result is a local value, so
    // it can still be returned.
    if (FFreePending && FHolds == 0)
        delete this; // asked for while the drawing ran; nothing of this job is touched after
    return result;
}

QString TJobSet::PageHeaderText(int32_t pageNumber, int32_t lastPage)
{
    // Page numbers count from 0 inside the program and from 1 on paper; lastPage is printed as
    // given.
    return QStringLiteral(" Page %1 of %2 [%3] ").arg(pageNumber + 1).arg(lastPage).arg(plat::DateToStr(plat::Date()));
}

bool TJobSet::Print(TPrnRec& rec)
{
    return draw([this, &rec] {
        // The record is in force until the drawing function returns, and the code below works on
        // the record it hands out, not on the argument.
        const TPrnRecInForce inForce(rec);
        TPrnRec& pr = inForce.Rec();
        LabelMessageCount() = 0;
        if (pr.PrinterMode && pr.PrintPageInfo && pr.Canvas) {
            plat::Canvas& cv = *pr.Canvas;
            const QString text = PageHeaderText(pr.PageNumber, pr.LastPage);
            cv.font.PixelsPerInch = pr.DPI > 0 ? pr.DPI : cv.PixelsPerInchY();
            cv.font.Name = BarcodeDefaultFont().Name;
            cv.font.SetSize(10);
            cv.font.FontColor = plat::clBlack;
            // Placed from the right edge, with the width of five W as a margin.
            cv.TextOut(cv.ClipRect().Right - cv.TextWidth(text + QStringLiteral("WWWWW")), 0, text);
        }
        Labelset->MaxXY();
        // The templates go first, so that the labels are drawn over them.
        if (pr.ShowTemplates || pr.ShowPrePrinting)
            TemplateSet->Print();
        if (pr.ShowLabels)
            Labelset->Print();
        return true;
    });
}

bool TJobSet::PrintItem(TBrick* obj)
{
    if (!obj)
        return false;
    return draw([this, obj] {
        const bool isTemplate = dynamic_cast<TTemplateBrick*>(obj) != nullptr;
        // While templates are designed only template bricks are drawn, and a label gives false.
        if (DocumentHooks().TemplateMode())
            return isTemplate && TemplateSet->PrintBrick(obj);
        if (dynamic_cast<TUserTemplate*>(obj)) {
            // The template is drawn before the labels inside it. The result is that of the last
            // label, or of the template when it holds none.
            bool result = TemplateSet->PrintBrick(obj);
            std::vector<TBrick*> inside;
            Labelset->GetItemsin(obj, inside);
            for (TBrick* b : inside)
                result = Labelset->PrintBrick(b);
            return result;
        }
        if (dynamic_cast<TLabelBrick*>(obj))
            return Labelset->PrintBrick(obj);
        return false;
    });
}

bool TJobSet::PrintItem(TLabelDefinition* obj)
{
    if (!obj)
        return false;
    return draw([this, obj] {
        // In template mode the definition is looked for among the pre-printed ones, otherwise
        // among the label definitions.
        if (DocumentHooks().TemplateMode())
            return TemplateSet->PrintPrePrintLabelDefinition(obj);
        return Labelset->PrintLabelDefinition(obj);
    });
}

bool TJobSet::PrintItem(TQzBaseField* obj)
{
    // The definition that holds the field: the parent of its field set.
    plat::WinControl* set = obj ? obj->parent() : nullptr;
    auto* definition = set ? dynamic_cast<TLabelDefinition*>(set->parent()) : nullptr;
    // A field without a set, or a set outside a definition, arrives as nullptr and gives false.
    return PrintItem(definition);
}

void TJobSet::PrintLabelBricksRELATIVE(plat::Color AColor, const TBrick* AUserTemplate)
{
    if (!AUserTemplate)
        return;
    std::vector<TBrick*> inside;
    Labelset->GetItemsin(AUserTemplate, inside);
    PrintOutlinesRelative(inside, *AUserTemplate, AColor);
}

// ---- material tests

bool TJobSet::GetThermal() const
{
    // An empty medium is not thermal, whatever the part number says. A medium starting with L or T
    // decides by itself, in capitals only; for others the part number's last letter decides, and
    // there a small t counts too.
    if (!TemplateSet || TemplateSet->FMedia.isEmpty())
        return false;
    if (TemplateSet->FMedia.startsWith(QLatin1Char('L')))
        return false;
    if (TemplateSet->FMedia.startsWith(QLatin1Char('T')))
        return true;
    const QString part = TemplateSet->FQzPartNum;
    return !part.isEmpty() && part.back().toUpper() == QLatin1Char('T');
}

bool TJobSet::JobIs(const QString& jobType) const
{
    // Compares beginnings after both texts are reduced, so a type names a whole family of part
    // numbers.
    return StripToAlphanumeric(QzPartNum(), false).startsWith(StripToAlphanumeric(jobType, false));
}

bool TJobSet::JobTemplate(const QString& jobType) const
{
    // Unlike JobIs this compares the file name as it stands, so case and punctuation must match.
    return QFileInfo(JobInfo->FJobInfo_Template_FullFileName).fileName().startsWith(jobType);
}

bool TJobSet::ContinuousStock() const
{
    for (const QString& family : ContinuousStockFamilies())
        if (JobIs(family))
            return true;
    return false;
}

// ---- forwarding

TCutTemplate* TJobSet::MakeCutTemplate(int32_t L, int32_t T, int32_t W, int32_t H)
{
    // The calls that create or look up parts use the child node without a test, so they need a
    // fully built job.
    return TemplateSet->MakeCutTemplate(L, T, W, H);
}

TUserTemplate* TJobSet::MakeUserTemplate(int32_t L, int32_t T, int32_t W, int32_t H, int32_t R, const QString& ListName)
{
    return TemplateSet->MakeUserTemplate(L, T, W, H, R, ListName);
}

TCutTemplateList* TJobSet::GetCutTemplateList() const { return TemplateSet->GetCutTemplateList(); }
TUserTemplateListSet* TJobSet::GetUserTemplateListset() const { return TemplateSet->GetUserTemplateListSet(); }
// Gives 1, not 0, when there is no template set.
int TJobSet::NumofUTLS() { return TemplateSet ? TemplateSet->NumofUTLS() : 1; }

TLabelBrick* TJobSet::MakeLabelBrick(int32_t L, int32_t T, int32_t W, int32_t H, int32_t R, const QString& AListName,
                                     const QString& ALabelDefinitionName)
{
    return Labelset->MakeLabelBrick(L, T, W, H, R, AListName, ALabelDefinitionName);
}

TLabelDefinition* TJobSet::MakeLabelDefinition(int32_t AmuWidth, int32_t AmuHeight, int32_t aRotation,
                                               const QString& AName)
{
    return Labelset->MakeLabelDefinition(AmuWidth, AmuHeight, aRotation, AName);
}

TLabelDefinition* TJobSet::MakePreprintLabelDefinition(int32_t AmuWidth, int32_t AmuHeight, const QString& AName)
{
    return TemplateSet->MakePrePrintLabelDefinition(AmuWidth, AmuHeight, AName);
}

TLabelListSet* TJobSet::GetLabelListset() const { return Labelset->GetLabelListSet(); }

TLabelList* TJobSet::GetLabelListByUserName(const QString& aname) const
{
    return Labelset->GetLabelListByUserName(aname);
}

TLabelDefinition* TJobSet::GetLabelDefinitionByUserName(const QString& aname) const
{
    return Labelset->GetLabelDefinitionByUserName(aname);
}

int TJobSet::NumOfCounters() const { return CounterSet->NumOfCounters(); }

// Without a counter set the count is 0, which makes CountToPage give 0 for any page.
int32_t TJobSet::CounterSetCount(bool) { return CounterSet ? CounterSet->CounterSetCount() : 0; }

int32_t TJobSet::GetCounterCount(const QString& ACounterName)
{
    return CounterSet ? CounterSet->CounterCount(ACounterName) : 0;
}

QString TJobSet::GetCounterString(const QString& ACounterName, int64_t AValue) const
{
    return CounterSet->GetCounterString(ACounterName, AValue);
}

TCounter* TJobSet::GetCounterByUserName(const QString& AName) const { return CounterSet->GetCounterByUserName(AName); }

// A reference to the job's own list, so changes made through it bypass the altered mark.
QStringList& TJobSet::Notes() { return JobInfo->Notes; }

int32_t TJobSet::CurrentTemplatePosition()
{
    // Gives 0 when there is no template set or it has no user template option.
    return TemplateSet && TemplateSet->GetUserTemplateListSet() ? TemplateSet->GetUserTemplateListSet()->FPosition : 0;
}

bool TJobSet::ListDown() { return JobInfo && JobInfo->FListDown; }
