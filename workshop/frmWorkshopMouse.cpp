// The designer's side of the mouse on the canvas: a click on an empty part
// of a label makes that label, its build and its list current; the
// dimension edits follow a drag while the Size && Position page shows; a
// page that grows or shrinks takes the job's paper size with it; the object
// list's handlers; the custom division edits and the roll width.
#include "workshop/frmWorkshop.h"

#include "designer/ui/DesignBoxWidget.h"
#include "designer/DesignBoxOptions.h"
#include "designitems/DesignBoxHelper.h"
#include "designitems/Design_Ridurado_Items.h"
#include "document/CNTSet.h"
#include "document/JobSet.h"
#include "foundation/ui/Ribbon.h"
#include "workshop/model/WorkshopSettings.h"

#include <QAction>
#include <QLabel>
#include <QSpinBox>

#include <algorithm>

namespace {

// Connects the canvas's events and the custom tool bar's edits to the form's current label, build,
// list and page size. Page width travels both ways between the canvas and spinPageWidth, so the
// handlers leave early on IsUpdating and hold a TBuildFormUpdate while they make changes
// themselves. A click sets fCurrentBrick first, and build and list follow from that label.
// initMouseAndDrawing has to run before any of this works, and the edits exist only if the ribbon
// has their group, which is why later code tests them for null. The constant caps the values
// listed for one counter.
constexpr int64_t MaxObjectListValues = 100000;

} // namespace

void TfrmWorkshop::initMouseAndDrawing()
{
    // The callbacks capture the form, so they may be called only while it exists. Keyboard
    // modifiers are dropped here.
    FDesignBox->OnMouseDown = [this](TDesignBox*, Qt::MouseButton b, Qt::KeyboardModifiers, int32_t x, int32_t y) {
        HandleDesignBoxMouseDown(b, x, y);
    };
    FDesignBox->OnMouseUp = [this](TDesignBox*, Qt::MouseButton b, Qt::KeyboardModifiers, int32_t x, int32_t y) {
        HandleDesignBoxMouseUp(b, x, y);
    };
    FDesignBox->OnMovingItems = [this](TDesignBox*, const TDesignBoxItemArray& items, TPointF offset) {
        HandleDesignBoxMovingItems(items, offset);
    };
    FDesignBox->OnSizingItems = [this](TDesignBox*, const TDesignBoxItemArray& items, TPointF offset) {
        HandleDesignBoxSizingItems(items, offset);
    };
    FDesignBox->OnPageResize = [this](TDesignBox*) { HandleDesignBoxPageResize(); };
    FDesignBox->AfterDrawItem = [this](TDesignBox*, TDesignBoxBaseItem* item) { AfterDrawOrPaste(item, false); };
    FDesignBox->BeforePasteItems = [this](TDesignBox*, TDesignBoxBaseItemList& items) { HandleBeforePasteItems(items); };
    // Drawing commands are found by their Category property, so an action without "Draw" there is
    // not connected here.
    for (QAction* a : Actions())
        if (a->property("Category").toString() == QLatin1String("Draw"))
            connect(a, &QAction::triggered, this, [this, a](bool on) { actDrawExecute(a, on); });

    // The custom division edits and the roll width share the "Custom" tool bar.
    if (plat::TRibbonGroup* g = RibbonGroup(QStringLiteral("tbCustomSplits"))) {
        const auto spin = [this, g](const char* name, const QString& caption, const QString& hint, int lo, int hi) {
            auto* s = new QSpinBox(g);
            s->setObjectName(QLatin1String(name));
            s->setRange(lo, hi);
            s->setToolTip(hint);
            auto* l = new QLabel(caption, g);
            // ShowCustomSplitControls finds the label again by this name, for example
            // "edDownLabel" for "edDown". Change both places together.
            l->setObjectName(QLatin1String(name) + QStringLiteral("Label"));
            l->setBuddy(s);
            g->AddLabeledWidget(l, s);
            return s;
        };
        edDown = spin("edDown", QStringLiteral("No. of Fields Down"), QStringLiteral("No. of fields down"), 1, 9);
        // The tag tells customSplitChange which edit spoke: 0 for down, 1 for across.
        edDown->setProperty("Tag", 0);
        edAcross = spin("edAcross", QStringLiteral("No. of Divisions Along"), QStringLiteral("No of divisions across"),
                        1, 9);
        edAcross->setProperty("Tag", 1);
        spinPageWidth = spin("spinPageWidth", QStringLiteral("Roll Width"),
                             QStringLiteral("Adjust the roll length for this job"), 25, 1000);
        spinPageWidth->setSingleStep(5);
        spinPageWidth->setSuffix(QStringLiteral(" mm"));
        // Without this, typing 250 would report 25 on the way and resize the page to it. The value
        // is now reported when editing ends.
        spinPageWidth->setKeyboardTracking(false);
        for (QSpinBox* s : {edDown, edAcross}) {
            s->setKeyboardTracking(false);
            connect(s, qOverload<int>(&QSpinBox::valueChanged), this,
                    [this, s](int) { customSplitChange(s->property("Tag").toInt()); });
        }
        // Connected last on purpose: setRange has already moved the new edit from 0 to its minimum
        // of 25, and that change must not reach the page. The division edits follow the same
        // order.
        connect(spinPageWidth, qOverload<int>(&QSpinBox::valueChanged), this,
                [this](int value) { spinPageWidthChange(value); });
    }
}

// --- the mouse ------------------------------------------------------------------------

void TfrmWorkshop::HandleDesignBoxMouseDown(Qt::MouseButton button, int32_t x, int32_t y)
{
    // Recorded before any return, so position and button are known for every press.
    fMouseDownPos = QPoint(x, y);
    fMouseDownBtn = button;
    // A selectable item takes the click: the selection decides what is current.
    if (FDesignBox->Mode() != TDesignBoxMode::dbmDraw)
        for (TDesignBoxBaseItem* i : FDesignBox->Items().ItemsAtPos(x, y))
            if (i->HasOption(TItemOption::canSelect))
                return;
    TDesignLabelBrick* brick = nullptr;
    for (TDesignBoxBaseItem* i : FDesignBox->Items().ItemsAtPos(x, y))
        if (auto* l = dynamic_cast<TDesignLabelBrick*>(i); l && l->isDataLabel()) {
            brick = l;
            break;
        }
    if (!brick)
        return;
    fCurrentBrick = brick;
    EnsureCurrentLabel();
    // A label with a negative build index becomes the current one, but build and list stay as they
    // were.
    if (brick->GetBuildIndex() < 0)
        return;
    // The label counts builds from 0 and the form from 1, so index 2 means build 3. If BuildCount
    // is 2, the build is left alone. The list index is used unshifted.
    const int build = brick->GetBuildIndex() + 1, list = brick->GetListIndex();
    const bool buildChanged = build != CurrentBuild() && build <= BuildCount();
    const bool listChanged = list != CurrentListIndex();
    if (buildChanged) {
        SetCurrentBuild(build);
        ShowCurrentBuild(build);
        UpdateObjectList();
    }
    // A new build refreshes the list even when its index is equal: going from build 1, list 0 to
    // build 2, list 0 is still a different list.
    if (buildChanged || listChanged) {
        SetCurrentListIndex(list);
        ListChanged();
    }
}

void TfrmWorkshop::HandleDesignBoxMouseUp(Qt::MouseButton button, int32_t x, int32_t y)
{
    if (button != Qt::LeftButton && button != Qt::RightButton)
        return;
    // Selectable labels are left to the selection. Build and list are not touched on release, only
    // the current label.
    for (TDesignBoxBaseItem* i : FDesignBox->Items().ItemsAtPos(x, y))
        if (auto* l = dynamic_cast<TDesignLabelBrick*>(i);
            l && l->isDataLabel() && !l->HasOption(TItemOption::canSelect)) {
            fCurrentBrick = l;
            EnsureCurrentLabel();
        }
}

void TfrmWorkshop::HandleDesignBoxMovingItems(const TDesignBoxItemArray& items, TPointF offset)
{
    if (Ribbon1->ActivePage() != pageObjectProps)
        return;
    // A move passes its offset last and leaves the size change at zero; sizing, below, does the
    // reverse.
    fProps->ShowDimensions(items, {}, offset);
}

void TfrmWorkshop::HandleDesignBoxSizingItems(const TDesignBoxItemArray& items, TPointF offset)
{
    if (Ribbon1->ActivePage() != pageObjectProps)
        return;
    fProps->ShowDimensions(items, offset, {});
}

// --- the page size ----------------------------------------------------------------------

void TfrmWorkshop::HandleDesignBoxPageResize()
{
    TJobSet* job = CurrentJob();
    if (IsUpdating() || !job)
        return;
    // Keeps setValue from coming back as a user's edit. A page 1200 mm wide is clamped to 1000 by
    // the edit, and spinPageWidthChange would otherwise resize the page to that.
    TBuildFormUpdate hold(*this);
    if (spinPageWidth)
        spinPageWidth->setValue(FDesignBox->PageWidthMM());
    if (TDesignBoxHelper::ResizePage(*FDesignBox, *job, FDesignBox->PageWidthMM(), FDesignBox->PageHeightMM()))
        fDesignModified = true;
}

void TfrmWorkshop::spinPageWidthChange(int widthMM)
{
    TJobSet* job = CurrentJob();
    // An unchanged width ends here, so the design is not marked as modified for nothing.
    if (IsUpdating() || !job || widthMM == FDesignBox->PageWidthMM())
        return;
    TBuildFormUpdate hold(*this);
    // Declared after hold and therefore released before it: a page-resize event raised as the
    // canvas update ends still finds the form updating and is ignored.
    TDesignBoxUpdateGuard update(*FDesignBox);
    if (TDesignBoxHelper::ResizePage(*FDesignBox, *job, widthMM, FDesignBox->PageHeightMM()))
        MarkDesignModified();
}

// --- the object list's handlers -----------------------------------------------------------

void TfrmWorkshop::ObjectListSelect(const std::vector<int64_t>& itemIds)
{
    TDesignBoxUpdateGuard update(*FDesignBox);
    TBuildFormUpdate hold(*this);
    // Lowers both flags on every way out, an exception included. It sets them to false rather than
    // to their earlier values.
    struct Clear {
        bool& a;
        bool& b;
        ~Clear() { a = b = false; }
    } clear{fDontChangeFocus, fDontSetObjectList};
    FDesignBox->Items().DeselectAll();
    TDesignBoxBaseItem* first = nullptr;
    // The order of the ids decides which item comes first: for 7, 3 it is item 7, wherever it lies
    // on the canvas. Ids of hidden or unselectable items are passed over, and an empty list just
    // clears the selection.
    for (int64_t id : itemIds)
        for (TDesignBoxBaseItem* i : FDesignBox->Items())
            if (i->ItemID() == id && i->Visible() && i->HasOption(TItemOption::canSelect)) {
                i->SetSelected(true);
                FDesignBox->ScrollIntoView(i);
                if (!first)
                    first = i;
            }
    if (first) {
        // Raised only now, because they have to be set while SelectItem runs.
        fDontChangeFocus = true;
        fDontSetObjectList = true;
        SelectItem(first);
    }
}

void TfrmWorkshop::ObjectListGetData(const QString& counterName, QStringList& values)
{
    // Cleared first, so a missing job, an unknown counter or a failed count leaves an empty list.
    values.clear();
    TJobSet* job = CurrentJob();
    TCounter* c = job && job->CounterSet ? job->CounterSet->GetCounterByUserName(counterName) : nullptr;
    int64_t count = 0;
    if (!c || !c->CounterCount64(count))
        return;
    // A counter of millions of values is shown by its first ones: the list
    // is for reading, and building it must not stall the window.
    count = std::min<int64_t>(count, MaxObjectListValues);
    // The cap also makes the cast to int fit: a count of 3000000 becomes 100000, giving the values
    // at 0 to 99999.
    values.reserve(int(count));
    for (int64_t i = 0; i < count; ++i)
        values << c->GetString(i);
}

void TfrmWorkshop::ObjectListObjectEvent(TDesignBoxBaseItem*, int kind)
{
    // Only kind 2 has an effect, and the item passed in is not used.
    if (kind == 2)
        actDeleteItemsExecute();
}

void TfrmWorkshop::ObjectListLayerEvent(TDesignBoxBaseItem*, int kind) { LayerCommand(kind); }

void TfrmWorkshop::ObjectListNeedRefresh() { UpdateObjectList(); }

// --- the custom division edits ------------------------------------------------------------

void TfrmWorkshop::customSplitChange(int tag)
{
    if (IsUpdating())
        return;
    QSpinBox* edit = tag == 0 ? edDown : edAcross;
    // ShowSplits runs only when ApplyCustomSplit returns false for the new value.
    if (edit && !ApplyCustomSplit(tag, edit->value()))
        ShowSplits();
}

void TfrmWorkshop::ShowCustomSplitControls()
{
    plat::TRibbonGroup* custom = RibbonGroup(QStringLiteral("tbCustomSplits"));
    if (!custom || !edAcross || !edDown || !spinPageWidth)
        return;
    // The two conditions are independent: division edits follow the forced split, the roll width
    // follows StretchWidth.
    const bool splits = IsCustomSplitForced(), roll = FDesignBox->PageOptions().StretchWidth;
    const auto show = [custom](QWidget* w, bool on) {
        w->setVisible(on);
        if (auto* l = custom->findChild<QLabel*>(w->objectName() + QStringLiteral("Label")))
            l->setVisible(on);
    };
    show(edAcross, splits);
    show(edDown, splits);
    show(spinPageWidth, roll);
    {
        // Held just for setValue, so that showing the page's width is not taken as a request to
        // change it.
        TBuildFormUpdate hold(*this);
        spinPageWidth->setValue(FDesignBox->PageWidthMM());
    }
    // The group stays as long as one part is needed. With StretchWidth alone it shows just the
    // roll width.
    custom->setVisible(splits || roll);
}
