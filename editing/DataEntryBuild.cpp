// TBuild and TBuildLayers: the wheel panels of one series kept in step with
// its wheels, and the stack of builds of the job's series.
#include "barcodes/FldObjData.h"
#include "barcodes/SymbolsClass.h"
#include "document/CNTSet.h"
#include "document/CntSetHelpers.h"
#include "document/CopiedJob.h"
#include "document/Fieldobj.h"
#include "document/LabSet.h"
#include "document/ListObj.h"
#include "document/NamedControlHelper.h"
#include "document/JobSet.h"
#include "document/TmpSet.h"
#include "editing/DataEntryClasses.h"
#include "editing/FormSELECT.h"
#include "editing/constants_builds.h"
#include "editing/frmColumns.h"
#include "foundation/ui/Confirm.h"
#include "foundation/Features.h"
#include "foundation/Utils.h"
#include "platform/json/Json.h"
#include "platform/rtl/Exception.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollArea>
#include <algorithm>

namespace {

int buildScale(int n) { return ScaleForDpi(n); }

int gPanelNumber = 0; // running number of the panels made (diagnostics)

// Multiplies two positive counts and stops at INT64_MAX. The test divides first because signed
// overflow is undefined: with a = 4 and b = 3e18, b is above INT64_MAX / 4 (about 2.3e18), so the
// result is INT64_MAX.
int64_t saturatingMul(int64_t a, int64_t b)
{
    if (a > 0 && b > INT64_MAX / a)
        return INT64_MAX;
    return a * b;
}

} // namespace

// ================================================================ TBuild

TBuild::TBuild(QWidget* aBuildPanel, TBuildEvent AfterModifyWheel, TBuildEvent AfterUpdateWheel,
               TButtonTagEventEx aOnPerformAction)
    : fOnPerformAction(std::move(aOnPerformAction)), fAfterWheelModify(std::move(AfterModifyWheel)),
      fAfterWheelUpdateWheel(std::move(AfterUpdateWheel)), fBuildPanel(aBuildPanel)
{
    ResetMaxWheels();
}

TBuild::~TBuild()
{
    for (TWheelPanel* p : fWheels)
        DetachEvents(p);
    Clear();
}

// Cuts the panel's hooks into this build. Their lambdas capture the build, and a panel handed to
// deleteLater lives on for a while, so a late event could otherwise reach a build that has dropped
// the panel or no longer exists.
void TBuild::DetachEvents(TWheelPanel* p)
{
    p->AfterUpdateWheel = nullptr;
    p->AfterModify = nullptr;
    p->OnPerformAction = nullptr;
    p->BeforeClearData = nullptr;
    p->OnWheelPanelHover = nullptr;
    p->OnActivateWheelPanel = nullptr;
}

void TBuild::Clear()
{
    // The selection and the list are emptied before the panels are let go, so code that runs
    // meanwhile cannot reach a departing panel through them. The counter and its wheels are not
    // touched.
    FSelected = nullptr;
    std::vector<TWheelPanel*> panels;
    panels.swap(fWheels);
    // Later, not now: a panel's own command may be what cleared the build.
    for (TWheelPanel* p : panels) {
        DetachEvents(p);
        p->hide();
        p->deleteLater();
    }
}

void TBuild::ResetMaxWheels() { SetMaxWheels(HasFeature(6) ? 0 : DefaultMaxWheels); }

void TBuild::SetMaxWheels(int v)
{
    if (v == FmaxWheels)
        return;
    FmaxWheels = v;
    // The limit is handed to the panels' buttons, so they are refreshed whenever it changes.
    UpdateControls();
}

// Keeps its own copies of the numbers and the name, so they stay readable after the counter is
// gone. The panels are not rebuilt here: a caller that swaps counters clears them and makes new
// ones. Null sets the three numbers to -1 and empties the name.
void TBuild::SetCounter(TCounter* c)
{
    FCounter = c;
    if (c) {
        FBuildNumber = TNamedControlHelper::BuildNumber(*c);
        FListNumber = TNamedControlHelper::ListNumber(*c);
        fRowNumber = TNamedControlHelper::RowNumber(*c);
        fCounterName = c->UserName();
    } else {
        FBuildNumber = FListNumber = fRowNumber = -1;
        fCounterName.clear();
    }
}

TWheelPanel* TBuild::WheelPanelByWheel(const TWheel* wheel) const
{
    for (TWheelPanel* p : fWheels)
        if (p->Wheel() == wheel)
            return p;
    return nullptr;
}

TWheelPanel* TBuild::getPanel(int index) const
{
    if (index < 0 || index >= WheelCount())
        throw plat::Exception(QStringLiteral("List index out of bounds (%1)").arg(index));
    return fWheels[size_t(index)];
}

bool TBuild::contains(const TWheelPanel* aWheelPanel) const
{
    return std::find(fWheels.begin(), fWheels.end(), aWheelPanel) != fWheels.end();
}

// The first wheel decides for the whole counter; a counter without wheels is not GS1.
bool TBuild::GS1Active() const
{
    return FCounter && FCounter->WheelCount() > 0 && FCounter->getWheel(0)->HasGS1Data();
}

QString TBuild::WheelName() const { return FSelected ? FSelected->WheelName() : QString(); }

int TBuild::IndexOfWheelName(const QString& name) const
{
    for (int i = 0; i < WheelCount(); ++i)
        if (fWheels[size_t(i)]->WheelName() == name)
            return i;
    return -1;
}

int TBuild::GetLineIndex() const { return FSelected ? FSelected->getLineIndex() : 0; }

void TBuild::SetLineIndex(int aLineIndex)
{
    if (FSelected)
        FSelected->setLineIndex(aLineIndex);
}

bool TBuild::UpdatingControls() const
{
    return std::any_of(fWheels.begin(), fWheels.end(), [](const TWheelPanel* p) { return p->Updating(); });
}

bool TBuild::Sequence()
{
    if (!FSelected)
        return false;
    FSelected->ClearObject();
    return FSelected->FillSequence();
}

bool TBuild::RepeatText()
{
    if (!FSelected)
        return false;
    FSelected->ClearObject();
    return FSelected->FillRepeat();
}

bool TBuild::Symbol() { return FSelected && FSelected->PickSymbol(tagSym); }

bool TBuild::ESymbol() { return FSelected && FSelected->PickSymbol(tagEsy); }

bool TBuild::ImportFile(const QString& aFilename) { return FSelected && FSelected->ImportFile(aFilename); }

void TBuild::ImportFromClipboard()
{
    if (FSelected)
        FSelected->PasteFromClipboard();
}

void TBuild::FocusMemo()
{
    if (FSelected && FSelected->Memo() && FSelected->Memo()->isEnabled() && FSelected->Memo()->isVisible())
        FSelected->Memo()->setFocus();
}

void TBuild::SetFocus()
{
    if (!FCounter)
        return;
    // Position 0 is the panel at the right end, because Sort puts the highest position first.
    TWheelPanel* p = WheelPanelByWheel(FCounter->getWheelByPos(0));
    if (!p || !p->Memo())
        return;
    if (!p->Memo()->toPlainText().trimmed().isEmpty())
        p->ClearHoverText();
    if (p->isVisible() && p->Memo()->isEnabled())
        p->Memo()->setFocus();
}

void TBuild::AppendStringToWheel(const QString& aString)
{
    SetFocus();
    if (!FCounter)
        return;
    TWheelPanel* p = WheelPanelByWheel(FCounter->getWheelByPos(0));
    if (!p || !p->Memo())
        return;
    TDataEntryMemo* m = p->Memo();
    // Moving the cursor also drops a selection, which insertPlainText would otherwise replace; the
    // text lands at the end wherever the caret stood.
    m->moveCursor(QTextCursor::End);
    m->insertPlainText(aString);
    m->moveCursor(QTextCursor::End);
    m->ensureCursorVisible();
}

void TBuild::UpdateControls()
{
    for (int i = WheelCount() - 1; i >= 0; --i) {
        TWheelPanel* p = fWheels[size_t(i)];
        p->SetLegacyToolbar(FLegacyToolbar);
        p->SetPanelIndex(i);
        p->SetisGS1Active(GS1Active());
        p->SetisLinkwareLoggedIn(fLinkwareLoggedIn);
        p->UpdateButtons(WheelCount(), FmaxWheels);
    }
}

// Writes the text of the panels back to their wheels. It first checks the size of the whole
// arrangement and then writes, so a refusal leaves every wheel unchanged. The AfterModify hook of
// a panel passes the change on only when this returns true.
bool TBuild::UpdateCounter()
{
    if (!FCounter) {
        ShowInfo(QStringLiteral("Critical Error: %1 output does not have an associated counter.")
                     .arg(DataEntryWheelWord()),
                 QStringLiteral("Unable to update counters"));
        return false;
    }
    // Each panel contributes its line count plus one, with at least one line assumed: panels of 9
    // and 99 lines give 10 * 100 = 1000, and an empty panel gives a factor of 2. The saturating
    // product keeps many long panels from wrapping round to a small number that would pass the
    // test.
    int64_t product = 1;
    for (TWheelPanel* p : fWheels) {
        const int lines = p->Memo() ? p->Memo()->LineCount() : 0;
        product = saturatingMul(product, int64_t(std::max(lines, 1)) + 1);
    }
    if (product > MaxAllowedValues) {
        ShowInfo(QStringLiteral("The current %1 arrangement would cause\r\none or more %2 outputs to exceed\r\nthe "
                                "maximum of %3.")
                     .arg(DataEntryWheelWord(), DataEntryWheelWord())
                     .arg(MaxAllowedValues),
                 QStringLiteral("Unable to update counters"));
        return false;
    }
    for (TWheelPanel* p : fWheels) {
        TWheel* w = p->Wheel();
        // GS1 wheels are not rewritten from the memo, and neither is a panel without a wheel or
        // memo.
        if (!w || w->HasGS1Data() || !p->Memo())
            continue;
        // A wheel that holds the panel's lines already is left as it is: a
        // key that changed nothing (a cursor key, the release of a key
        // pressed in a closing dialog) is no edit of the job.
        if (p->Data().empty() && !w->GetSymObj() && !w->GetDatObj() && !w->GetImgObj() &&
            w->Cogs.list() == p->Memo()->Lines())
            continue;
        w->Clear();
        w->Cogs = p->Memo()->Lines();
        w->UnSetObject();
        if (!HasFeature(28)) {
            // At most one object goes back on the wheel: sym comes before dat, and dat before pic.
            const TWheelObjectValue& o = p->Data();
            if (o.sym)
                w->SetSymObj(o.sym.get());
            else if (o.dat)
                w->SetDatObj(o.dat.get());
            else if (o.pic)
                w->SetImgObj(o.pic.get());
        }
        w->SetAltered(true);
    }
    return true;
}

void TBuild::UpdatePanelNames()
{
    // All names are emptied first, so that while the new ones are given no panel still carries a
    // name that now belongs to another.
    for (TWheelPanel* p : fWheels)
        p->setObjectName(QString());
    const QString series = FCounter ? FCounter->UserName() : QString();
    for (TWheelPanel* p : fWheels)
        p->setObjectName(QStringLiteral("WP") + StripToAlphanumeric(series + p->WheelName(), false));
}

// Makes a wheel in the counter but no panel for it; NewPanelCommand adds the panel. Returns null,
// after telling the user, when there is no counter or the limit is reached.
TWheel* TBuild::NewWheel()
{
    if (!FCounter || WheelCount() >= FmaxWheels) {
        ShowInfo(QStringLiteral("Data entry is at the maximum allowed number of panels"),
                 QStringLiteral("Unable to update counters"));
        return nullptr;
    }
    TWheel* w = FCounter->MakeNewWheel(FCounter->GetWheelUniqueUserName(QString()));
    // The loop ends at the first null definition, or at the first one that has a field for this
    // counter, which the wheel then refers to. Without a match myField is left as MakeNewWheel set
    // it.
    if (TJobSet* job = CurrentJob(); job && job->Labelset && job->Labelset->LabelDefinitionSet)
        for (int i = 0; TLabelDefinition* d = job->Labelset->LabelDefinitionSet->GetLabelDefinition(i); ++i)
            if (TQzBaseField* f = d->GetFieldByCounterName(FCounter->UserName())) {
                w->myField = f;
                break;
            }
    // Position 0 is the right end of the row, so a new wheel appears to the right of the others.
    FCounter->MoveWheelFromTo(w->FPosition, 0);
    UpdatePanelNames();
    return w;
}

int TBuild::GetWheelsWidth() const
{
    int sum = 0;
    for (TWheelPanel* p : fWheels)
        if (p->parentWidget() == fBuildPanel)
            sum += p->width();
    return sum;
}

int TBuild::getDefaultWidth() { return buildScale(150); }

// An equal share of the build's width, but never below the scaled minimum. At scale 1, a width of
// 600 for 3 panels gives 200 each, while 300 gives 100, which is raised to 150.
int TBuild::PanelWidth() const { return std::max(WheelCount() > 0 ? fWidth / WheelCount() : fWidth, buildScale(150)); }

// A stored width no larger than one minimum panel is ignored in favour of the minimum for all
// panels, so the result is 0 when there are no panels either.
int TBuild::Width() const { return fWidth > buildScale(150) ? fWidth : buildScale(150) * WheelCount(); }

void TBuild::SetWidth(int v)
{
    if (v == fWidth)
        return;
    fWidth = v;
    for (TWheelPanel* p : fWheels) {
        p->ClearHoverText();
        p->resize(PanelWidth(), p->height());
    }
    // Resizing alone would leave the panels at their old left edges, overlapping or with gaps; the
    // layout in Sort moves them.
    Sort(true);
}

int TBuild::CounterCount() const
{
    if (!FCounter)
        return 0;
    // A count too large to compute is reported as the maximum, so callers see a full counter and
    // not an exception.
    try {
        return FCounter->CounterCount();
    } catch (const ECounterOverflow&) {
        return MaxAllowedValues;
    }
}

void TBuild::SetLinkwareLoggedIn(bool v)
{
    if (v == fLinkwareLoggedIn)
        return;
    fLinkwareLoggedIn = v;
    for (TWheelPanel* p : fWheels)
        p->SetisLinkwareLoggedIn(v);
}

QColor TBuild::BuildColour() const
{
    if (fOnNeedBuildColor) {
        const QColor c = fOnNeedBuildColor(const_cast<TBuild*>(this));
        // An invalid colour from the hook means it has no preference, and the default is used.
        if (c.isValid())
            return c;
    }
    return TBuildLayers::DefaultBuildColour();
}

// Orders the panels by falling wheel position, so index 0 is the left end and holds the highest
// position. The rest of the class relies on this order, for example RebindPanels and ShiftPanel.
// With layout set it also places the panels side by side.
void TBuild::Sort(bool layout)
{
    std::stable_sort(fWheels.begin(), fWheels.end(), [](const TWheelPanel* a, const TWheelPanel* b) {
        // Panels without a wheel count as -1 and go to the right end; the stable sort keeps their
        // order among themselves.
        const int pa = a->Wheel() ? a->Wheel()->FPosition : -1;
        const int pb = b->Wheel() ? b->Wheel()->FPosition : -1;
        return pa > pb;
    });
    if (!layout || !fBuildPanel)
        return;
    int x = 0;
    const int h = fBuildPanel->height();
    for (TWheelPanel* p : fWheels) {
        if (p->parentWidget() != fBuildPanel)
            continue;
        p->setGeometry(x, 0, PanelWidth(), h);
        // One pixel is left between neighbours: panels 150 wide start at 0, 151 and 302.
        x += p->width() + 1;
    }
    // The builds of all layers share one parent widget, so only a build that is shown may set its
    // minimum width.
    if (fPanelsVisible)
        fBuildPanel->setMinimumWidth(x);
}

void TBuild::SetPanelsVisible(bool v)
{
    // Set before Sort, which reads it to decide whether this build may set the parent's minimum
    // width.
    fPanelsVisible = v;
    for (TWheelPanel* p : fWheels)
        p->setVisible(v);
    Sort(true);
}

void TBuild::SetSelected(TWheelPanel* panel)
{
    FSelected = panel;
    for (TWheelPanel* p : fWheels)
        p->SetIsActive(p == panel);
}

// Makes the panel for an existing wheel and connects it to this build. The panel is put at the end
// of fWheels, not at its sorted place, so callers that add several call Sort or SetPanelsVisible
// afterwards. The first panel, or one made while nothing is selected, becomes the selection.
TWheelPanel* TBuild::NewWheelPanel(TWheel* wheel, bool first)
{
    auto* p = new TWheelPanel(this);
    p->SetIndex(gPanelNumber++);
    fWheels.push_back(p);
    // The new panel is already counted here. When the share per panel falls below the minimum, the
    // build grows by one minimum width: at scale 1, a width of 300 for a third panel gives 100, so
    // it becomes 450.
    if (PanelWidth() > 0 && fWidth / std::max(1, WheelCount()) < buildScale(150))
        fWidth += buildScale(150);
    // The wheel is loaded and the hooks are attached inside the panel's update bracket, which is
    // closed again once the panel is set up.
    p->BeginUpdate();
    p->SetBuildIndex(FBuildNumber - 1);
    p->SetListIndex(FListNumber - 1);
    p->SetLegacyToolbar(FLegacyToolbar);
    p->SetisLinkwareLoggedIn(fLinkwareLoggedIn);
    p->SetisGS1Active(GS1Active());
    p->AfterUpdateWheel = [this](TWheelPanel*) {
        if (fAfterWheelUpdateWheel)
            fAfterWheelUpdateWheel(this);
    };
    p->AfterModify = [this](TWheelPanel* sender) {
        sender->ClearHoverText();
        // An edit is announced only when it reached the wheels; after a refusal in UpdateCounter
        // the outer hook stays silent.
        if (UpdateCounter() && fAfterWheelModify)
            fAfterWheelModify(this);
    };
    p->OnPerformAction = [this](QObject* s, TButtonTagEx tag, bool& handled, const QString& text) {
        PerformAction(s, tag, handled, text);
    };
    p->BeforeClearData = [this](TWheel* w) {
        if (fBeforeClearWheelData)
            fBeforeClearWheelData(w);
    };
    // Hover text is shown by one panel at a time, so entering one clears the others.
    p->OnWheelPanelHover = [this](TWheelPanel* sender) {
        for (TWheelPanel* other : fWheels)
            if (other != sender)
                other->ClearHoverText();
    };
    p->OnActivateWheelPanel = [this](TWheelPanel* sender) { SetSelected(sender); };
    p->SetWheel(wheel);
    p->SetImages(fImages);
    p->Initialise(first);
    p->EndUpdate();
    if (fBuildPanel) {
        // A panel made between layouts goes to the right end.
        int x = 0;
        for (TWheelPanel* q : fWheels)
            if (q != p)
                x += q->width() + 1;
        p->setGeometry(x, 0, PanelWidth(), fBuildPanel->height());
        p->setVisible(fPanelsVisible);
    }
    UpdateControls();
    if (WheelCount() == 1 || !FSelected)
        SetSelected(p);
    return p;
}

// First stop for a panel's command. The sending panel is selected before the switch, because most
// commands act on FSelected. Tags with no case here go up through fOnPerformAction, which for
// builds made by MakeBuild leads to TBuildLayers::PerformAction.
void TBuild::PerformAction(QObject* Sender, TButtonTagEx tag, bool& handled, const QString& text)
{
    handled = true;
    auto* panel = dynamic_cast<TWheelPanel*>(Sender);
    if (panel && contains(panel))
        SetSelected(panel);
    switch (tag) {
    case btNewPanel:
        NewPanelCommand();
        break;
    case btMoveTo:
        MoveCopy(true);
        break;
    case btCopyTo:
        MoveCopy(false);
        break;
    case btShiftLeft:
        // Left means a higher position, since Sort puts the highest position first.
        ShiftPanel(FSelected, +1);
        break;
    case btShiftRight:
        ShiftPanel(FSelected, -1);
        break;
    case btRemovePanel:
        RemovePanelCommand(panel ? panel : FSelected);
        break;
    case btRemoveAllPanels:
        RemoveAllPanelsCommand();
        break;
    default:
        if (fOnPerformAction)
            fOnPerformAction(Sender, tag, handled, text);
        break;
    }
}

void TBuild::NewPanelCommand()
{
    TWheel* w = NewWheel();
    if (!w)
        return;
    TWheelPanel* p = NewWheelPanel(w, false);
    for (TWheelPanel* other : fWheels)
        if (other != p)
            other->update();
    // Selected before the hook runs, so a listener that asks for the selection gets the new panel.
    SetSelected(p);
    if (fAfterAddWheel)
        fAfterAddWheel(p);
}

// Leaves the panels where they stand and loads the wheels into them again by position, highest
// first. With 3 panels, panel 0 gets the wheel at position 2 and panel 2 the wheel at position 0.
// It expects the counter to have a wheel for each panel.
void TBuild::RebindPanels()
{
    if (!FCounter)
        return;
    const int n = WheelCount();
    for (int i = 0; i < n; ++i) {
        TWheel* w = FCounter->getWheelByPos(n - 1 - i);
        TWheelPanel* p = fWheels[size_t(i)];
        p->LoadFromWheel(w);
        p->SetPanelIndex(i);
    }
}

void TBuild::ShiftPanel(TWheelPanel* panel, int delta)
{
    if (!panel || !FCounter || !panel->Wheel())
        return;
    // The text on screen is written to the wheels first, because RebindPanels loads every panel
    // from its wheel and would overwrite edits not yet stored.
    UpdateCounter();
    TWheel* moved = panel->Wheel();
    FCounter->MoveWheelFromTo(moved->FPosition, moved->FPosition + delta);
    UpdatePanelNames();
    RebindPanels();
    UpdatePanelNames();
    // The wheel has moved to another panel, so the selection is looked up again by wheel and
    // follows the data, not the place.
    SetSelected(WheelPanelByWheel(moved));
    UpdateControls();
    if (fAfterWheelUpdateWheel)
        fAfterWheelUpdateWheel(this);
}

// Removes a panel together with its wheel. To drop panels and keep the wheels, as Render does,
// this must not be used. A panel that is not in this build is ignored.
void TBuild::RemovePanel(TWheelPanel* panel)
{
    if (!panel || !contains(panel))
        return;
    panel->ClearGS1Data();
    QString wheelName;
    if (TWheel* w = panel->Wheel()) {
        w->Clear();
        w->UnSetObject();
        // The name is taken while the panel still has its wheel; the wheel itself is destroyed
        // further down, once the panel has left the list and its hooks are cut.
        wheelName = w->UserName();
    }
    const auto it = std::find(fWheels.begin(), fWheels.end(), panel);
    const int index = int(it - fWheels.begin());
    if (index > 0)
        fWheels[size_t(index - 1)]->UpdateButtons(WheelCount() - 1, FmaxWheels);
    // The selection passes to the left neighbour, or to the right one when the leftmost panel
    // goes, and becomes null with the last panel. It is chosen before the erase, while the indexes
    // still hold.
    if (FSelected == panel) {
        if (index > 0)
            FSelected = fWheels[size_t(index - 1)];
        else
            FSelected = WheelCount() > 1 ? fWheels[1] : nullptr;
    }
    fWheels.erase(it);
    DetachEvents(panel);
    panel->hide();
    panel->deleteLater();
    if (FCounter && !wheelName.isEmpty())
        FCounter->DestroyWheel(wheelName);
    if (fCounterset)
        fCounterset->SetAltered(true);
    // FSelected is right already; the call renews the active mark on the panels that remain.
    SetSelected(FSelected);
    UpdatePanelNames();
    UpdateControls();
    Sort(true);
}

void TBuild::RemovePanelCommand(TWheelPanel* panel)
{
    if (!panel)
        return;
    // The last panel is only ever emptied, so a build keeps a place to type in; hence the
    // different question to the panel.
    const bool ok = WheelCount() == 1 ? panel->CanClear() : panel->CanDelete();
    if (ok) {
        panel->ClearData(true);
        if (WheelCount() > 1)
            RemovePanel(panel);
    }
    UpdateCounter();
    if (fAfterDeleteWheel)
        fAfterDeleteWheel(this);
}

void TBuild::RemoveAllPanelsCommand()
{
    // Runs from the end so that each removal leaves the indexes still to be visited unchanged, and
    // stops before index 0, which stays as the build's one panel.
    for (int i = WheelCount() - 1; i >= 1; --i) {
        TWheelPanel* p = fWheels[size_t(i)];
        p->ClearData(true);
        RemovePanel(p);
    }
    if (WheelCount() > 0)
        SetSelected(fWheels[0]);
    UpdateCounter();
    if (fAfterDeleteWheel)
        fAfterDeleteWheel(this);
}

// Copies this counter's data to another one that the user picks, and with move set clears it here
// afterwards. Returns false when the build has nothing selected, holds GS1 data, has no
// destination to offer, or the dialog is cancelled.
bool TBuild::MoveCopy(bool move)
{
    if (!fCounterset || !FSelected || GS1Active() || !FCounter)
        return false;
    TJobSet* job = CurrentJob();
    TUserTemplateListSet* lists = job ? job->GetUserTemplateListset() : nullptr;
    QStringList names;
    std::vector<TCounter*> counters;
    for (int i = fCounterset->NumOfCounters() - 1; i >= 0; --i) {
        TCounter* c = fCounterset->getCounter(i);
        if (!c)
            continue;
        // A counter with wheels is offered when its list has a first template wider and higher
        // than 5, it holds no GS1 data, it is not this counter, and, for a move, it has the same
        // build number. A counter without wheels is offered without these tests.
        if (c->WheelCount() > 0) {
            const TUserTemplateList* list =
                lists ? lists->getUTLByListIndex(TNamedControlHelper::ListNumber(*c) - 1) : nullptr;
            const TBrick* firstPos = list && list->Count() > 0 ? list->GetUserTemplate(0) : nullptr;
            if (!firstPos || firstPos->GetmuWidth() <= 5 || firstPos->GetmuHeight() <= 5)
                continue;
            if (c->getWheel(0)->HasGS1Data() || c->UserName().compare(FCounter->UserName(), Qt::CaseInsensitive) == 0)
                continue;
            if (move && TNamedControlHelper::BuildNumber(*c) != FBuildNumber)
                continue;
        }
        // Both lists are filled from the front while the loop runs backwards, so they keep the
        // set's order and the same index means the same counter in each.
        names.prepend(c->UserName());
        counters.insert(counters.begin(), c);
    }
    if (names.isEmpty()) {
        ShowInfo(QStringLiteral("No available destination for copied data"), QStringLiteral("Data Entry"));
        return false;
    }
    TFormSELECT dlg(fBuildPanel ? fBuildPanel->window() : nullptr);
    dlg.setWindowTitle(QStringLiteral("Data Entry"));
    dlg.SetMode(move);
    dlg.SetCounterNames(FCounter->UserName(), names, counters);
    if (dlg.ShowModal() != plat::mrOk)
        return false;
    TCounter* dest = dlg.SelectedCounter();
    // The source may still come back from the dialog, since a source without wheels passes the
    // filter above.
    if (!dest || dest == FCounter) {
        ShowInfo(QStringLiteral("Cannot copy or move to the same data entry field"), QStringLiteral("Copy/Move Data"));
        return false;
    }
    // Brings text still in the memos into the wheels, as the copy reads the counter and not the
    // panels.
    UpdateCounter();
    TBuild* destBuild = fgetLayerByCounter ? fgetLayerByCounter(dest->UserName()) : nullptr;
    dest->Copy(*FCounter);
    if (destBuild) {
        // The panels were made for the wheels the destination had before the copy, so they are all
        // replaced by panels for its present wheels.
        destBuild->Clear();
        for (TWheel* w : dest->Wheels())
            destBuild->NewWheelPanel(w, false);
        destBuild->Sort(true);
        if (destBuild->WheelCount() > 0)
            destBuild->SetSelected(destBuild->fWheels[0]);
    }
    if (move)
        for (TWheelPanel* p : std::vector<TWheelPanel*>(fWheels))
            p->ClearData(true);
    if (AfterCopyMove)
        AfterCopyMove(this, destBuild);
    if (fOnNavigateTo)
        fOnNavigateTo(dest->UserName());
    return true;
}

// Replaces this build's data with that of another build and reuses its panels as far as they go.
// From 2 source wheels into 4 panels, two panels are removed and two reloaded; from 3 wheels into
// 1 panel, two are made. Nothing happens unless both builds have a counter.
void TBuild::CopyFrom(TBuild& Source)
{
    TCounter* src = Source.Counter();
    if (!src || !FCounter)
        return;
    const int n = src->WheelCount();
    // At least one panel stays, even when the source has no wheels. RemovePanel also destroys the
    // panel's wheel, so the counter shrinks along with the row.
    while (WheelCount() > std::max(n, 1)) {
        TWheelPanel* p = fWheels.back();
        p->ClearData(true);
        RemovePanel(p);
    }
    if (WheelCount() > 0)
        SetSelected(fWheels[0]);
    for (TWheelPanel* p : fWheels)
        p->ClearData(false);
    for (int i = 0; i < n; ++i) {
        // Existing wheels are filled first and new ones are made only when the counter runs out.
        TWheel* w = i < FCounter->WheelCount() ? FCounter->getWheel(i)
                                               : FCounter->MakeNewWheel(FCounter->GetWheelUniqueUserName(QString()));
        w->Copy(*src->getWheel(i));
        if (i < WheelCount())
            fWheels[size_t(i)]->LoadFromWheel(w);
        else
            NewWheelPanel(w, false);
    }
    UpdateCounter();
    Sort(true);
    UpdatePanelNames();
    UpdateControls();
}

void TBuild::ClearGS1Data()
{
    for (TWheelPanel* p : fWheels)
        p->ClearGS1Data();
    // Undoes a limit that TruncateWheels may have set for GS1 data.
    ResetMaxWheels();
    UpdateControls();
}

void TBuild::ClearAllWheelPanelData()
{
    for (TWheelPanel* p : fWheels)
        p->ClearData(true);
}

// Cuts the row down from the right end and may set a new panel limit; zero or less leaves the
// limit alone. The result is true only when a panel was removed, so false covers both a refusal by
// the user and a row that was short enough already.
bool TBuild::TruncateWheels(int aNewWheelCount, int aNewMaxWheels, bool showWarning)
{
    if (showWarning &&
        !ConfirmYesNo(QStringLiteral("Importing GS1 data will erase any information already entered and lock the "
                                     "field for data entry. Do you want to continue?"),
                      QStringLiteral("WARNING: About to reset data"), QString(), true))
        return false;
    bool removed = false;
    while (WheelCount() > std::max(0, aNewWheelCount)) {
        RemovePanel(fWheels.back());
        removed = true;
    }
    if (aNewMaxWheels > 0)
        SetMaxWheels(aNewMaxWheels);
    return removed;
}

void TBuild::RefreshData()
{
    {
        TRedrawSuspender redraw(fBuildPanel);
        // Goes backwards because RemovePanel erases from the list. A panel whose wheel has no cogs
        // after the refresh is removed, which can leave the build without panels.
        for (int i = WheelCount() - 1; i >= 0; --i) {
            TWheelPanel* p = fWheels[size_t(i)];
            p->ClearPanel();
            p->RefreshData();
            if (!p->Wheel() || p->Wheel()->CogCount() == 0)
                RemovePanel(p);
        }
    }
    SetSelected(WheelCount() > 0 ? fWheels[0] : nullptr);
}

// Makes the panels match the counter's wheels, with the counter as the authority: surplus panels
// go, panels bound to vanished wheels are reused, and missing ones are made. A counter without
// wheels gets a new one through NewPanelCommand.
void TBuild::Render()
{
    if (!FCounter)
        return;
    if (FCounter->WheelCount() > 0) {
        while (WheelCount() > FCounter->WheelCount()) {
            TWheelPanel* p = fWheels.back();
            if (FSelected == p)
                SetSelected(nullptr);
            // Taken out by hand and not with RemovePanel, which would also empty and destroy a
            // wheel of the counter.
            fWheels.pop_back();
            DetachEvents(p);
            p->hide();
            p->deleteLater();
        }
        // Panels still bound to wheels that left are rebound in order.
        std::vector<TWheelPanel*> free;
        for (TWheelPanel* p : fWheels)
            if (!p->Wheel() || std::find(FCounter->Wheels().begin(), FCounter->Wheels().end(), p->Wheel()) ==
                                   FCounter->Wheels().end())
                free.push_back(p);
        // A wheel that has a panel keeps it; otherwise it takes a freed panel, and a new one is
        // made only when none is left. The order in which this happens does not matter, as Sort
        // arranges the row afterwards.
        for (int i = FCounter->WheelCount() - 1; i >= 0; --i) {
            TWheel* w = FCounter->getWheel(i);
            if (TWheelPanel* p = WheelPanelByWheel(w)) {
                p->SetBuildColour(BuildColour());
                p->LoadFromWheel(w);
            } else if (!free.empty()) {
                free.back()->LoadFromWheel(w);
                free.pop_back();
            } else {
                NewWheelPanel(w, false);
            }
        }
        if (!FSelected)
            SetSelected(WheelPanelByWheel(FCounter->getWheel(0)));
        Sort(true);
    } else {
        NewPanelCommand();
        if (WheelCount() > 0)
            SetSelected(fWheels.back());
    }
    UpdateControls();
}

// ================================================================ TBuildLayers

TBuildLayers::TBuildLayers(bool AOwnsObjects, QWidget* aBuildPanel) : fOwnsObjects(AOwnsObjects), FBuildPanel(aBuildPanel)
{
    if (aBuildPanel)
        aBuildPanel->installEventFilter(this);
}

TBuildLayers::~TBuildLayers()
{
    if (FBuildPanel)
        FBuildPanel->removeEventFilter(this);
    if (fOwnsObjects)
        for (TBuild* b : fLayers)
            delete b;
}

QColor TBuildLayers::DefaultBuildColour() { return plat::ToQColor(plat::Color(0x60A4F4)); }

bool TBuildLayers::eventFilter(QObject* o, QEvent* e)
{
    // The row is laid out again for the new height. Returning false lets the resize event go on to
    // the widget.
    if (o == FBuildPanel && e->type() == QEvent::Resize)
        if (TBuild* b = CurrentLayer())
            b->Sort(true);
    return false;
}

// Makes the build for one counter and adds it as a layer. The lambdas look up this object's hooks
// when they run, so a hook assigned later also works for builds that exist already. counter must
// not be null, and layerIndex has to be the place the build takes in fLayers.
TBuild* TBuildLayers::MakeBuild(TCounter* counter, int layerIndex)
{
    auto* b = new TBuild(
        FBuildPanel,
        [this](TBuild* s) {
            if (AfterModifyWheel)
                AfterModifyWheel(s);
        },
        [this](TBuild* s) {
            if (AfterUpdateWheel)
                AfterUpdateWheel(s);
        },
        [this](QObject* s, TButtonTagEx tag, bool& handled, const QString& text) { PerformAction(s, tag, handled, text); });
    b->fBeforeClearWheelData = [this](TWheel* w) {
        if (BeforeClearWheelData)
            BeforeClearWheelData(w);
    };
    b->fAfterDeleteWheel = [this](TBuild* s) {
        // Keeps the current index within the list, or at -1 when there are no layers.
        if (FLayerIndex >= Count() && Count() > 0)
            FLayerIndex = 0;
        if (Count() == 0)
            FLayerIndex = -1;
        if (AfterDeleteWheel)
            AfterDeleteWheel(s);
    };
    b->fAfterAddWheel = [this](TWheelPanel* p) {
        if (FLayerIndex < 0)
            FLayerIndex = p ? std::max(0, IndexOfWheelPanel(p)) : 0;
        // While an update is open, wheels added by the rebuild itself are not announced.
        if (AfterAddWheel && fUpdateCount == 0)
            AfterAddWheel(p);
    };
    b->AfterCopyMove = [this](TBuild* s, TBuild* dest) {
        // The destination is made current here, before MoveCopy asks for navigation, so
        // RequestLayerChange then finds it current and does nothing.
        if (dest)
            SetLayerIndex(dest->LayerIndex());
        if (AfterCopyMoveWheel)
            AfterCopyMoveWheel(s, dest);
    };
    b->fgetLayerByCounter = [this](const QString& name) { return BuildByCounterName(name); };
    b->fOnNavigateTo = [this](const QString& name) { RequestLayerChange(name); };
    b->fOnNeedBuildColor = [this](TBuild* s) {
        return OnNeedBuildColor ? OnNeedBuildColor(s) : DefaultBuildColour();
    };
    b->SetCounter(counter);
    b->SetImages(fImages);
    b->SetLegacyToolbar(FLegacyToolbar);
    b->SetLayerIndex(layerIndex);
    b->SetisLegacy(fIsLegacy);
    b->SetCounterset(fCounterSet);
    if (fWidth > 0)
        b->SetWidth(fWidth);
    // The build joins the list before its panels are made: a counter without wheels goes through
    // NewPanelCommand, whose hook looks for the new panel among the layers.
    fLayers.push_back(b);
    if (counter->WheelCount() > 0)
        for (TWheel* w : counter->Wheels())
            b->NewWheelPanel(w, false);
    else
        b->NewPanelCommand();
    // Starts hidden, because all layers share the parent widget; ShowOnlyCurrent brings the
    // current one up.
    b->SetPanelsVisible(false);
    return b;
}

void TBuildLayers::ShowOnlyCurrent()
{
    // The others are hidden first and the current layer is shown last. With no current layer
    // everything ends up hidden.
    for (int i = 0; i < Count(); ++i)
        if (i != FLayerIndex)
            fLayers[size_t(i)]->SetPanelsVisible(false);
    if (TBuild* b = CurrentLayer())
        b->SetPanelsVisible(true);
}

void TBuildLayers::loadFrom(TCounterSet* aCounterset)
{
    Clear();
    fCounterSet = aCounterset;
    if (!aCounterset || aCounterset->NumOfCounters() == 0)
        return;
    {
        TRedrawSuspender redraw(FBuildPanel);
        BeginUpdate();
        for (int i = 0; i < aCounterset->NumOfCounters(); ++i)
            MakeBuild(aCounterset->getCounter(i), i);
        EndUpdate();
        FPreviousIndex = -1;
        // Set outright, since the add-wheel hook may have chosen a layer while the builds were
        // made. OnChangeLayer then runs once, after redrawing has resumed.
        FLayerIndex = 0;
        ShowOnlyCurrent();
    }
    if (OnChangeLayer)
        OnChangeLayer(this);
}

// Brings the layers in line with the set without rebuilding those that still fit. The result
// counts layers removed and added; a layer whose panels were only remade is not counted. Without
// makeLayersVisible the shown panels and OnChangeLayer are left to the caller.
int TBuildLayers::updateFrom(TCounterSet* aCounterset, bool makeLayersVisible)
{
    int count = 0;
    BeginUpdate();
    {
        TRedrawSuspender redraw(FBuildPanel && FBuildPanel->isVisible() ? FBuildPanel.data() : nullptr);
        if (aCounterset != fCounterSet) {
            Clear();
            fCounterSet = aCounterset;
        }
        const std::vector<TCounter*> series =
            aCounterset ? TCounterSetHelper::Counters(*aCounterset) : std::vector<TCounter*>{};
        // Backwards, because DeleteLayer erases from the list.
        for (int i = Count() - 1; i >= 0; --i) {
            TBuild* b = fLayers[size_t(i)];
            // The old counter is compared by address only and is read only once it has been found
            // in the set, since it may have been freed.
            if (std::find(series.begin(), series.end(), b->Counter()) != series.end()) {
                // Still the set's series; its panels must still edit its wheels.
                const std::vector<TWheel*>& wheels = b->Counter()->Wheels();
                // Wheels are compared by address for the same reason. A build without panels
                // passes as bound.
                const bool bound = std::all_of(b->Panels().begin(), b->Panels().end(), [&](TWheelPanel* p) {
                    return std::find(wheels.begin(), wheels.end(), p->Wheel()) != wheels.end();
                });
                if (!bound) {
                    b->Clear();
                    for (TWheel* w : wheels)
                        b->NewWheelPanel(w, false);
                    b->SetPanelsVisible(false);
                }
                continue;
            }
            // A series replaced under the same name: the layer follows the
            // set's series and never keeps one that may have been freed.
            TCounter* same = aCounterset ? aCounterset->GetCounterByUserName(b->CounterName()) : nullptr;
            if (same) {
                b->Clear();
                b->SetCounter(same);
                b->SetCounterset(aCounterset);
                for (TWheel* w : same->Wheels())
                    b->NewWheelPanel(w, false);
                b->SetPanelsVisible(false);
                continue;
            }
            // The counter is let go before the layer, as a build not owned here lives on and would
            // keep a pointer to it.
            b->SetCounter(nullptr);
            DeleteLayer(i);
            ++count;
        }
        for (TCounter* c : series)
            if (IndexOfCounter(c) < 0) {
                // Appended at the end, so the layer index equals the place in the list.
                MakeBuild(c, Count());
                ++count;
            }
        if (FLayerIndex < 0 && Count() > 0)
            FLayerIndex = 0;
        if (makeLayersVisible)
            ShowOnlyCurrent();
    }
    EndUpdate();
    if (makeLayersVisible && OnChangeLayer)
        OnChangeLayer(this);
    return count;
}

void TBuildLayers::SetActiveLayer(int aBuildIndex, int aListIndex, int aRowIndex)
{
    for (int i = 0; i < Count(); ++i) {
        TBuild* b = fLayers[size_t(i)];
        // The arguments count from 0 and the stored numbers from 1: build index 0 matches build
        // number 1. Without a match the current layer stays.
        if (b->BuildNumber() == aBuildIndex + 1 && b->ListNumber() == aListIndex + 1 &&
            b->RowNumber() == aRowIndex + 1) {
            SetLayerIndex(i);
            return;
        }
    }
}

void TBuildLayers::SetActiveLayer(int alayerIndex)
{
    // Forces a full render even for the layer that is current already, which SetLayerIndex would
    // skip. The previous index becomes -1 as a result.
    FLayerIndex = -1;
    SetLayerIndex(alayerIndex);
}

void TBuildLayers::Clear()
{
    {
        TRedrawSuspender redraw(FBuildPanel);
        std::vector<TBuild*> layers;
        // The list is emptied before the builds are deleted, so nothing that runs meanwhile can
        // find a half-destroyed layer in it. Builds not owned here are just forgotten.
        layers.swap(fLayers);
        if (fOwnsObjects)
            for (TBuild* b : layers)
                delete b;
    }
    FLayerIndex = FPreviousIndex = -1;
}

void TBuildLayers::Render()
{
    ShowOnlyCurrent();
    if (TBuild* b = CurrentLayer()) {
        b->Render();
        // Shown again because rendering may have made new panels, and the layout has to cover
        // them.
        b->SetPanelsVisible(true);
    }
}

void TBuildLayers::SetCurrentFromCounter(TCounter* Counter)
{
    const int i = IndexOfCounter(Counter);
    if (i >= 0 && i != FLayerIndex)
        SetLayerIndex(i);
}

TCounter* TBuildLayers::CurrentCounter() const
{
    TBuild* b = CurrentLayer();
    return b ? b->Counter() : nullptr;
}

TCounter* TBuildLayers::PrevCounter() const
{
    TBuild* b = PreviousLayer();
    // Without a previous layer the current counter stands in.
    return b ? b->Counter() : CurrentCounter();
}

void TBuildLayers::SetPrevCounter(TCounter* c)
{
    const int i = IndexOfCounter(c);
    if (i >= 0)
        FPreviousIndex = i;
}

int TBuildLayers::IndexOfCounter(const TCounter* ACounter) const
{
    for (int i = 0; i < Count(); ++i)
        if (fLayers[size_t(i)]->Counter() == ACounter)
            return i;
    return -1;
}

// Compares with case, unlike BuildByCounterName, which ignores it.
int TBuildLayers::IndexOfName(const QString& AName) const
{
    for (int i = 0; i < Count(); ++i)
        if (fLayers[size_t(i)]->Counter() && fLayers[size_t(i)]->Counter()->UserName() == AName)
            return i;
    return -1;
}

int TBuildLayers::IndexOfWheelPanel(const TWheelPanel* AWheelPanel) const
{
    for (int i = 0; i < Count(); ++i)
        if (fLayers[size_t(i)]->contains(AWheelPanel))
            return i;
    return -1;
}

int TBuildLayers::GetWheelsWidth() const
{
    int sum = 0;
    for (TBuild* b : fLayers)
        sum += b->GetWheelsWidth();
    return sum;
}

int TBuildLayers::GetDefaultWheelsWidth() const
{
    TBuild* b = CurrentLayer();
    return b ? b->WheelCount() * buildScale(150) : buildScale(150);
}

int TBuildLayers::GetCurrentLayerWidth() const
{
    TBuild* b = CurrentLayer();
    const int w = b ? b->Width() : 0;
    // A width of 0 means the layer is missing or has neither panels nor a width; the real widths
    // of all layers' panels are added up in that case.
    return w == 0 ? GetWheelsWidth() : w;
}

bool TBuildLayers::UpdatingControls() const
{
    return std::any_of(fLayers.begin(), fLayers.end(), [](const TBuild* b) { return b->UpdatingControls(); });
}

void TBuildLayers::SetLayerIndex(int v)
{
    if (v == FLayerIndex)
        return;
    // Both indexes are stored before rendering, since Render and ShowOnlyCurrent work on the
    // current layer. RepeatLastLine later uses the previous index as its source.
    FPreviousIndex = FLayerIndex;
    FLayerIndex = v;
    {
        TRedrawSuspender redraw(FBuildPanel);
        Render();
    }
    if (FBuildPanel)
        FBuildPanel->update();
    if (OnChangeLayer)
        OnChangeLayer(this);
}

void TBuildLayers::SetWidth(int v)
{
    fWidth = v;
    for (TBuild* b : fLayers)
        b->SetWidth(v);
}

bool TBuildLayers::RepeatLastLine(bool suppressWarning)
{
    // The source is the layer shown before this one; failing that, the one before it in order, and
    // from the first layer round to the last. With 3 layers, layer 0 current and no previous
    // layer, 0 - 1 = -1 leads to layer 2. A single layer would be its own source and is refused
    // below.
    int source = FPreviousIndex;
    if (!Layer(source))
        source = FLayerIndex - 1;
    if (source < 0)
        source = Count() - 1;
    TBuild* current = CurrentLayer();
    TBuild* from = Layer(source);
    if (!current || !from || from == current)
        return false;
    // The question is asked only when there is data to lose.
    if (current->CounterCount() > 0 && !suppressWarning &&
        !ConfirmYesNo(QStringLiteral("Copying the previous line means removing ALL EXISTING DATA from this "
                                     "line.\r\nContinue?"),
                      QStringLiteral("Confirm Repeat Last Line"), ApplicationTitle(), false))
        return false;
    current->CopyFrom(*from);
    if (AfterUpdateWheel)
        AfterUpdateWheel(current);
    return true;
}

// Copies one counter into another and remakes the target's panels if a layer shows it. An empty
// source, or one whose count cannot be had, is refused before the target is changed. The result is
// true when both hold values afterwards.
bool TBuildLayers::CopyTo(TCounter* aFrom, TCounter* aTo)
{
    if (!aFrom || !aTo)
        return false;
    int64_t n = 0;
    if (!aFrom->CounterCount64(n) || n == 0)
        return false;
    aTo->Copy(*aFrom);
    const int i = IndexOfCounter(aTo);
    if (TBuild* b = Layer(i)) {
        b->Clear();
        b->Render();
        // Render may have shown panels of a layer that is not current, so visibility is set again.
        b->SetPanelsVisible(i == FLayerIndex);
    }
    int64_t a = 0, t = 0;
    return aFrom->CounterCount64(a) && a > 0 && aTo->CounterCount64(t) && t > 0;
}

// Removes a layer and corrects each index that names a later one. Deleting layer 1 of 4 while 3 is
// current makes the current index 2. When the current layer goes, the previous one takes over, or
// none if there was no previous. OnChangeLayer is not called.
void TBuildLayers::DeleteLayer(int aLayerIndex)
{
    TBuild* b = Layer(aLayerIndex);
    if (!b)
        return;
    bool currentChanged = false;
    if (aLayerIndex == FPreviousIndex)
        FPreviousIndex = -1;
    if (aLayerIndex == FLayerIndex) {
        // This is still an index into the old list; the correction further down moves it if it
        // lies behind the deleted layer. With 2 current and 3 previous, deleting 2 gives first 3,
        // then 2.
        FLayerIndex = FPreviousIndex;
        FPreviousIndex = -1;
        currentChanged = true;
    }
    fLayers.erase(fLayers.begin() + aLayerIndex);
    if (fOwnsObjects)
        delete b;
    // Each build's own index must stay equal to its place in the list, as other methods pass
    // LayerIndex() where a place is expected.
    for (int i = aLayerIndex; i < Count(); ++i)
        fLayers[size_t(i)]->SetLayerIndex(fLayers[size_t(i)]->LayerIndex() - 1);
    // The later layers moved down one place, and so do indexes naming them.
    if (FLayerIndex > aLayerIndex)
        --FLayerIndex;
    if (FPreviousIndex > aLayerIndex)
        --FPreviousIndex;
    if (FLayerIndex >= Count())
        FLayerIndex = Count() - 1;
    if (currentChanged)
        ShowOnlyCurrent();
}

void TBuildLayers::DeleteLayer(int aBuildIndex, int aListIndex, int aRowIndex)
{
    // Backwards, so that a deletion does not shift layers still to be checked.
    for (int i = Count() - 1; i >= 0; --i) {
        TBuild* b = fLayers[size_t(i)];
        if (b->BuildNumber() == aBuildIndex + 1 && b->ListNumber() == aListIndex + 1 &&
            b->RowNumber() == aRowIndex + 1)
            DeleteLayer(b->LayerIndex());
    }
}

void TBuildLayers::UpdateControls()
{
    if (TBuild* b = CurrentLayer())
        b->UpdateControls();
}

void TBuildLayers::RemoveCounter(const QString& counterName)
{
    // The layer holding the counter goes, found by the counter itself: a
    // renumbering may have renamed it since the layer took its name, and a
    // layer left behind would hold the freed counter.
    const TCounter* counter = fCounterSet ? fCounterSet->GetCounterByUserName(counterName) : nullptr;
    for (int i = Count() - 1; i >= 0; --i) {
        const TBuild* b = fLayers[size_t(i)];
        // The name is compared, ignoring case, only when the set no longer knows the counter.
        if (counter ? b->Counter() == counter : b->CounterName().compare(counterName, Qt::CaseInsensitive) == 0)
            DeleteLayer(i);
    }
}

TBuild* TBuildLayers::BuildByCounterName(const QString& name) const
{
    for (TBuild* b : fLayers)
        if (b->Counter() && b->Counter()->UserName().compare(name, Qt::CaseInsensitive) == 0)
            return b;
    return nullptr;
}

void TBuildLayers::RequestLayerChange(const QString& name)
{
    TCounter* cur = CurrentCounter();
    TBuild* target = BuildByCounterName(name);
    // Nothing is announced when the named counter is current and its layer has the current build,
    // list and row numbers.
    if (cur && cur->UserName().compare(name, Qt::CaseInsensitive) == 0 && target && CurrentLayer() &&
        target->BuildNumber() == CurrentLayer()->BuildNumber() && target->ListNumber() == CurrentLayer()->ListNumber() &&
        target->RowNumber() == CurrentLayer()->RowNumber())
        return;
    if (OnChangeLayer)
        OnChangeLayer(this);
}

// Second stop for a panel's command, after TBuild::PerformAction. Copied data and repeating the
// last line are handled here; other tags go on to OnPerformAction, which may change handled.
void TBuildLayers::PerformAction(QObject* Sender, TButtonTagEx tag, bool& handled, const QString& text)
{
    auto* panel = dynamic_cast<TWheelPanel*>(Sender);
    if (panel && tag != btRemovePanel) {
        const int i = IndexOfWheelPanel(panel);
        // Set directly, without rendering or OnChangeLayer: the panel that sent the command is on
        // screen already, and the commands below need its layer as the current one.
        if (i >= 0)
            FLayerIndex = i;
    }
    handled = true;
    switch (tag) {
    case btRemovePanel:
        // TBuild handles this tag itself, so its arrival here means that the routing is broken.
        throw plat::Exception(QStringLiteral("Remove/Delete Panel event not handled"));
    case btApply:
        ApplyCopiedJob();
        break;
    case btRepeatLast:
        RepeatLastLine(false);
        break;
    default:
        if (OnPerformAction)
            OnPerformAction(Sender, tag, handled, text);
        break;
    }
}

void TBuildLayers::ApplyCopiedJob()
{
    BeginUpdate();
    TfrmColumns dlg(FBuildPanel ? FBuildPanel->window() : nullptr);
    dlg.setWindowTitle(QStringLiteral("Import Data"));
    dlg.fromJsonString(TCopiedJob::Instance().toJsonString());
    if (dlg.ShowModal() == plat::mrOk) {
        // When the dialog gives no text of its own, the text of the copied job is used. It goes
        // into the selected panel; without one nothing is inserted.
        const QString text = dlg.TheData.isEmpty() ? TCopiedJob::toText() : dlg.TheData;
        if (TBuild* b = CurrentLayer(); b && b->Selected())
            b->Selected()->InsertText(text);
        UpdateControls();
    }
    EndUpdate();
}
