// The designer's selection and the canvas's item events: making an item
// current with its build, list, row, counter and label, the empty
// selection, typing on a data field, moving, sizing and editing items (each
// written back to the job field and its twins), the clipboard and files
// dropped on the canvas.
#include "workshop/frmWorkshop.h"

#include "designer/DesignBoxUnits.h"
#include "designer/ui/DesignBoxWidget.h"
#include "designitems/DesignBoxHelper.h"
#include "designitems/Design_Ridurado_Barcodes.h"
#include "document/CNTSet.h"
#include "document/DataStreams.h"
#include "document/GraphicField.h"
#include "document/GraphicPool.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/NamedControlHelper.h"
#include "document/TextField.h"
#include "editing/classDataSources.h"
#include "foundation/ProductInfo.h"
#include "foundation/ui/Confirm.h"
#include "foundation/ui/dlgConfirm.h"
#include "foundation/ui/Ribbon.h"
#include "platform/rtl/Format.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

namespace {

// Selection events lead to SelectItem or NothingSelected. SelectItem lets MakeCurrentFromItem set
// the current label, field and counter, refreshes the property and ribbon controls, and then tells
// the host through OnFieldChanged when the data position has changed. Moves, sizes and edits run
// the other way, from the item into its job field, and end by marking the design modified.
// fCurrentBrick is shared by these paths and may be assigned directly, so EnsureCurrentLabel has
// to follow before the current label is used.
template <class T>
T* selAs(TDesignBoxBaseItem* item)
{
    return dynamic_cast<T*>(item);
}

// Keeps the window in its updating state for a scope, while property controls are filled from an
// item, and ends it on every way out.
struct TSelWindowUpdate {
    explicit TSelWindowUpdate(TfrmWorkshop* w) : fW(w) { fW->BeginUpdate(); }
    ~TSelWindowUpdate() { fW->EndUpdate(); }
    TfrmWorkshop* fW;
};

// The first cast is unchecked, so the data attached to a label brick must be a TBrick; the second
// is checked and gives null for another kind of brick. A null brick also gives null, which lets
// callers pass a failed search straight in.
TLabelDefinition* definitionOf(TDesignLabelBrick* brick)
{
    auto* b = brick ? static_cast<TBrick*>(brick->GetData()) : nullptr;
    auto* label = dynamic_cast<TLabelBrick*>(b);
    return label ? label->LabelDefinition : nullptr;
}

// A header text counts by its type, any other field item by the container it sits in. An item
// without a container, or null, is no header item.
bool isHeaderItem(TDesignBoxBaseItem* item)
{
    if (selAs<TDesignHeaderText>(item))
        return true;
    auto* f = selAs<IFieldObject>(item);
    return f && f->GetContainer() && IsHeaderContainer(f->GetContainer());
}

// Returns null when the page has no such label, so callers must cope with that; definitionOf does.
TDesignLabelBrick* firstDataLabel(TDesignBox& box)
{
    for (TDesignBoxBaseItem* i : TDesignBoxHelper::GetLabelBricks(box, false))
        if (auto* l = selAs<TDesignLabelBrick>(i); l && l->isDataLabel() && !l->GetisHeader())
            return l;
    return nullptr;
}

} // namespace

void TfrmWorkshop::initCanvasEvents()
{
    TDesignBoxWidget& box = *FDesignBox;
    box.OnSelectItem = [this](TDesignBox*, TDesignBoxBaseItem* item) { SelectItem(item, true); };
    box.OnSelectItems = [this](TDesignBox*, const TDesignBoxItemArray& items) {
        // With several items selected, the first one stands for them as the current item; an empty
        // list changes nothing.
        if (!items.empty())
            SelectItem(items.front(), true);
    };
    // Deselecting part of a selection makes the first remaining item current; the empty state is
    // entered when none is left.
    box.OnDeselectItems = [this](TDesignBox*) {
        if (FDesignBox->SelCount() == 0)
            NothingSelected();
        else
            SelectItem(FDesignBox->getSelectedItemsArray().front(), true);
    };
    box.OnKeyPress = [this](TDesignBox*, int key, const QString& text) { canvasKeyPress(key, text); };
    box.OnMoveAttempt = [this](TDesignBox*) { MoveAttempt(); };
    // During a drag just the displayed dimensions follow: the offset is the third argument for a
    // move and the second for sizing. The job fields are written when the After events arrive.
    box.OnMovingItems = [this](TDesignBox*, const TDesignBoxItemArray& items, TPointF offset) {
        fProps->ShowDimensions(items, {}, offset);
    };
    box.OnSizingItems = [this](TDesignBox*, const TDesignBoxItemArray& items, TPointF offset) {
        fProps->ShowDimensions(items, offset, {});
    };
    box.AfterMoveItems = [this](TDesignBox*, const TDesignBoxItemArray& items) { AfterMoveItems(items); };
    box.AfterSizeItems = [this](TDesignBox*, const TDesignBoxItemArray& items) { AfterSizeItems(items); };
    box.AfterEditItem = [this](TDesignBox*, TDesignBoxBaseItem* item) { AfterEditItem(item); };
    box.AfterClipboardEvent = [this](TDesignBox*, TClipboardOperation op, const TDesignBoxItemArray& items) {
        AfterClipboard(int(op), items);
    };
    box.OnDropFiles = [this](TDesignBox*, int32_t x, int32_t y, const QStringList& files) { DropFiles(x, y, files); };
}

// --- the current label and item ---------------------------------------------

void TfrmWorkshop::EnsureCurrentLabel()
{
    // Tried in order: the brick already set, the label of the current build and list, then the
    // first data label. CurrentBuild counts from 1 and the search from 0, so build 2 looks for
    // index 1.
    if (!fCurrentBrick)
        fCurrentBrick = dynamic_cast<TDesignLabelBrick*>(
            TDesignBoxHelper::FindLabelBrick(*FDesignBox, CurrentBuild() - 1, CurrentListIndex()));
    if (!fCurrentBrick)
        fCurrentBrick = firstDataLabel(*FDesignBox);
    // Set even when the brick was already there, because other methods assign fCurrentBrick
    // directly and rely on this call to bring the label definition in line.
    SetCurrentLabel(definitionOf(fCurrentBrick));
}

void TfrmWorkshop::MakeCurrentFromItem(TDesignBoxBaseItem* item)
{
    // Everything is cleared first, so nothing of the previously selected item survives when the
    // new one has no field, counter or label.
    fCurrentBrick = nullptr;
    SetCurrentBaseField(nullptr);
    SetCurrentCounter(nullptr);
    SetCurrentLabel(nullptr);
    TJobSet* j = CurrentJob();
    // A field item without a job field, or one whose container is no label brick, leaves
    // fCurrentBrick null, and EnsureCurrentLabel then picks a label.
    if (auto* f = selAs<IFieldObject>(item); f && f->GetBaseField()) {
        SetCurrentBaseField(f->GetBaseField());
        fCurrentBrick = selAs<TDesignLabelBrick>(f->GetContainer());
    } else if (auto* brick = selAs<TDesignLabelBrick>(item)) {
        fCurrentBrick = brick;
    }
    EnsureCurrentLabel();
    if (TQzBaseField* field = CurrentBaseField(); field && j && j->CounterSet)
        SetCurrentCounter(j->CounterSet->GetCounterByUserName(field->CounterName()));
}

// switchPage is passed on to the ribbon, which may then bring another page to the front. Callers
// that select on the user's behalf, such as ChangeSplit or a file drop, pass false.
void TfrmWorkshop::SelectItem(TDesignBoxBaseItem* item, bool switchPage)
{
    // In draw mode the item is not settled yet: AfterDrawOrPaste returns to select mode and makes
    // the final selection itself.
    if (!item || FInSelectItem || FDesignBox->Mode() == TDesignBoxMode::dbmDraw)
        return;
    // An event raised further down that calls SelectItem again returns at once. The flag is
    // cleared by a destructor, so an exception cannot leave selection blocked for good.
    FInSelectItem = true;
    struct TClear {
        bool& flag;
        ~TClear() { flag = false; }
    } clear{FInSelectItem};
    TDesignBoxUpdateGuard update(*FDesignBox);
    if (!item->Selected())
        item->SetSelected(true);
    // Keeps the last 64 selections; the 65th pushes out the oldest. The entries are plain pointers
    // and do not keep an item alive.
    fSelectionHistory.push_back(item);
    if (fSelectionHistory.size() > 64)
        fSelectionHistory.erase(fSelectionHistory.begin());
    // Taken before anything below changes them, and raised to count from 1 where needed, to
    // compare directly with what ItemDataPosition gives.
    const int oldBuild = CurrentBuild(), oldList = CurrentListIndex() + 1, oldSplit = CurrentSplitIndex() + 1;

    MakeCurrentFromItem(item);
    // A bound text field shows the font stored in the job field; a text item without one shows the
    // font it is drawn with.
    if (auto* text = dynamic_cast<TQzTextField*>(CurrentBaseField())) {
        fFieldFontInfo->fromField(*text);
        UpdateFontControls();
    } else if (auto* t = selAs<TDesignBoxItemBaseText>(item)) {
        fProps->ShowItemFont(t);
    }
    UpdateSelectionUI(FDesignBox->getSelectedItemsArray(), switchPage);

    // The item's build, list and row (1-based) make the data entry follow.
    int build = 0, list = 0, split = 0;
    QString counterName;
    ItemDataPosition(item, build, list, split, counterName);
    // Numbers of a list the job's data does not hold (a fixed item's read
    // from its name) leave the data entry where it is.
    if (const TBuildDataStream* b = build > 0 ? DataStreams().GetItem(build - 1) : nullptr; !b || !b->GetList(list - 1))
        build = 0;
    if (build > 0) {
        TJobSet* j = CurrentJob();
        // The counter named by the data position replaces the one MakeCurrentFromItem found, but
        // an unknown name leaves that one in place.
        if (j && j->CounterSet)
            if (TCounter* c = j->CounterSet->GetCounterByUserName(counterName))
                SetCurrentCounter(c);
        // The host hears of the new position before the window's own build, list and row are
        // changed, and not at all when nothing moved. The order is row, build, list, counted from
        // 0: row 3 of list 1 in build 2 is sent as 2, 1, 0.
        if ((build != oldBuild || list != oldList || split != oldSplit) && OnFieldChanged)
            OnFieldChanged(this, split - 1, build - 1, list - 1);
        if (build != oldBuild && build <= BuildCount()) {
            SetCurrentBuild(build);
            ShowCurrentBuild(build);
            UpdateObjectList();
        }
        // A new build means a new list even when the list number is the same: list 1 of build 2 is
        // not list 1 of build 1.
        if (build != oldBuild || list != oldList) {
            SetCurrentListIndex(list - 1);
            ListChanged();
        }
        if (build != oldBuild || list != oldList || split != oldSplit)
            SetCurrentSplitIndex(split - 1);
        // A negative index means that the label stands for no data line, so the current line is
        // kept.
        if (auto* l = selAs<ILabelObject>(item); l && l->GetDataIndex() >= 0)
            SetDataLineIndex(l->GetDataIndex());
    }
    // Outside the block above, because the current label may have changed even when the item has
    // no data position.
    UpdateSplitButtons();
    ShowSplits();
    // The selected object's name is shown while the side panel is closed; an open panel, or an
    // object without an entry, gives the plain title.
    if (!fDontSetObjectList && lblObjectListTitleVert) {
        const QString selected = ObjectListSelect(item);
        SetObjectListTitle(selected.isEmpty() || pnlDesign->Opened() ? QStringLiteral("Object List") : selected);
    }
    if (fFocusDataEntry && selAs<IDynamicFieldObject>(item) && !isHeaderItem(item))
        FocusDataEntry(item);
}

// Gives build, list and row counted from 1, or zeros for all three when the place is unknown.
// Callers must pass in zeros, since an item that matches neither branch, such as a header item,
// leaves the values untouched.
void TfrmWorkshop::ItemDataPosition(TDesignBoxBaseItem* item, int& build, int& list, int& split,
                                    QString& counterName) const
{
    using NH = TNamedControlHelper;
    auto* f = selAs<IFieldObject>(item);
    TQzBaseField* field = f ? f->GetBaseField() : nullptr;
    const bool header = isHeaderItem(item);
    // A row part missing from a name is the first row.
    const auto rowOf = [](int row) { return std::max(row, 1); };
    if (auto* d = selAs<IDataObject>(item); d && !header) {
        build = d->GetBuildIndex() + 1;
        list = d->GetListIndex() + 1;
        // The row comes from the field's name when there is a field, else from the item's own
        // index, which counts from 0, else it is row 1.
        if (field) {
            split = rowOf(NH::RowNumber(*field));
            counterName = field->CounterName();
        } else if (auto* dyn = selAs<IDynamicFieldObject>(item)) {
            split = dyn->GetRowIndex() + 1;
            counterName = dyn->GetCounterName();
        } else {
            split = 1;
        }
    } else if (field && !header) {
        // Items that carry no numbers of their own: the field's name holds them.
        build = NH::BuildNumber(*field);
        list = NH::ListNumber(*field);
        split = rowOf(NH::RowNumber(*field));
        counterName = field->CounterName();
    }
    // A partly known place counts as unknown: build 2 with list 0 becomes 0, 0, 0, so the data
    // entry never follows half a position.
    if (build <= 0 || list <= 0 || split <= 0)
        build = list = split = 0;
}

void TfrmWorkshop::SetObjectListTitle(const QString& text)
{
    // The closed side bar shows its title one letter a line.
    QString vertical;
    // "AB" becomes A, line break, B, line break, and trimming takes off the last break. The
    // comparison needs the trimmed form too, or the text would be set again on every call.
    for (QChar c : text)
        vertical += c + QLatin1Char('\n');
    vertical = vertical.trimmed();
    if (lblObjectListTitleVert->text() != vertical)
        lblObjectListTitleVert->setText(vertical);
}

void TfrmWorkshop::NothingSelected()
{
    // Outside select mode the current field and label are kept, so a deselection that happens
    // while drawing does not disturb them.
    if (FDesignBox->Mode() != TDesignBoxMode::dbmSelect)
        return;
    SetCurrentBaseField(nullptr);
    SetCurrentCounter(nullptr);
    // The first data label becomes current, so that actions on a label still have a target without
    // a selection.
    fCurrentBrick = firstDataLabel(*FDesignBox);
    SetCurrentLabel(definitionOf(fCurrentBrick));
    ShowRibbonPagesForSelection({}, true);
    EnableActionsForSelection({});
    UpdateRibbonHeader();
    fProps->ClearDimensions();
    fProps->ShowSelection({});
    if (actDeleteItems)
        actDeleteItems->setEnabled(false);
    // The null field tells the host that no field is current; the false keeps the keyboard focus
    // where it is.
    if (OnFocusWheel)
        OnFocusWheel(this, true, false, nullptr, QChar());
}

// For refreshes without a new selection: the ribbon is not asked to change pages.
void TfrmWorkshop::UpdateSelectionUI()
{
    UpdateSelectionUI(FDesignBox->getSelectedItemsArray(), false);
}

void TfrmWorkshop::UpdateSelectionUI(const TDesignBoxItemArray& items, bool switchPage)
{
    if (!fProps)
        return;
    TDesignBoxUpdateGuard update(*FDesignBox);
    UpdateActionStates();
    fProps->ShowDimensions(items);
    fProps->ShowSelection(items);
    EnableActionsForSelection(items);
    ShowRibbonPagesForSelection(items, switchPage);
}

void TfrmWorkshop::FocusDataEntry(TDesignBoxBaseItem* item)
{
    if (!OnFocusWheel)
        return;
    auto* f = selAs<IFieldObject>(item);
    // A click on the canvas gives it the keyboard (Delete, the arrows,
    // Escape act on the item): the data entry shows the field without
    // taking the focus; a typed character still goes there.
    const bool canvasHasKeyboard = FDesignBox->hasFocus();
    OnFocusWheel(this, true, !fDontChangeFocus && !canvasHasKeyboard, f ? f->GetBaseField() : nullptr, QChar());
}

// --- typing, moving, sizing, editing ----------------------------------------

void TfrmWorkshop::canvasKeyPress(int, const QString& text)
{
    // Characters up to code 31, such as Enter (13) and Escape (27), are not text to pass on.
    if (FDesignBox->SelCount() == 0 || text.isEmpty() || text.at(0).unicode() <= 31 || !OnFocusWheel)
        return;
    TDesignBoxBaseItem* item = FDesignBox->getSelectedItemsArray().front();
    auto* f = selAs<IFieldObject>(item);
    // Typing is forwarded for text items bound to a job field. Fixed texts are left out, since
    // their content belongs to the label and not to the data entry.
    if (!selAs<TDesignBoxItemBaseText>(item) || !f || !f->GetBaseField() || selAs<IFixedTextFieldObject>(item))
        return;
    // Both the item and the canvas must allow editing in place; then the key stays with the
    // canvas.
    const bool inPlace = item->HasOption(TItemOption::canEdit) &&
                         FDesignBox->TextOptions().Contains(TDesignBoxTextOption::doInplaceEditing);
    if (inPlace)
        return;
    // The typed character goes along, so that it is not lost when the focus moves. Unlike
    // FocusDataEntry, this takes the focus even though the canvas has the keyboard, because the
    // typing is meant for the data.
    OnFocusWheel(this, true, !fDontChangeFocus, f->GetBaseField(), text.at(0));
}

void TfrmWorkshop::MoveAttempt()
{
    if (fNeverAskDesignQuestion)
        return;
    bool never = false;
    const int r = ShowConfirmDialog(this, never,
                                    QStringLiteral("Looks like you're trying to move an object?\nSelect one the "
                                                   "\"Design\" ribbon tab to design this label."),
                                    QStringLiteral("Vuzer Ovodirod"), {mbYes, mbNo},
                                    {QStringLiteral("Yes"), QStringLiteral("No thanks")}, mbYes, 1,
                                    ProductInfo().ApplicationTitle, true);
    // Ticking "never" counts with either answer, and with Yes the Design page still opens this
    // once.
    if (never)
        fNeverAskDesignQuestion = true;
    if (r == plat::mrYes)
        Ribbon1->SetActivePage(pageDesign);
}

// Writes the items' geometry into their job fields and reports the fields concerned to the host.
// The design is marked modified even when no field was concerned, as with items that have none.
void TfrmWorkshop::StoreSelectionGeometry(const TDesignBoxItemArray& items)
{
    if (items.empty())
        return;
    const std::vector<TQzBaseField*> fields = TDesignBoxHelper::StoreItemGeometry(*FDesignBox, items);
    if (!fields.empty() && AfterFieldsChanged)
        AfterFieldsChanged(this, fields);
    MarkDesignModified();
}

void TfrmWorkshop::ConstrainMovedItems(const TDesignBoxItemArray& items)
{
    bool moved = false;
    for (TDesignBoxBaseItem* i : items)
        if (auto* f = selAs<IFieldObject>(i); f && f->GetContainer())
            moved = f->ConstrainToContainer() || moved;
    if (moved)
        fProps->ShowDimensions(items);
}

void TfrmWorkshop::AfterMoveItems(const TDesignBoxItemArray& items)
{
    // One update for the item, its field and its twins: the page repaints once.
    TDesignBoxUpdateGuard update(*FDesignBox);
    {
        TSelWindowUpdate w(this);
        fProps->ShowDimensions(items);
    }
    // Constrained before storing, so that the job field and its twins receive the corrected place
    // and not the one where the mouse let go.
    ConstrainMovedItems(items);
    StoreSelectionGeometry(items);
    UpdateObjectList();
}

void TfrmWorkshop::AfterSizeItems(const TDesignBoxItemArray& items)
{
    if (items.empty())
        return;
    TDesignBoxUpdateGuard update(*FDesignBox);
    // Stored first, because the font shown below is read back from the job field and not from the
    // item.
    StoreSelectionGeometry(items);
    {
        TSelWindowUpdate w(this);
        // Only the first of several sized items supplies the font display.
        if (auto* t = selAs<TDesignBoxItemBaseText>(items.front())) {
            if (auto* f = selAs<IFieldObject>(items.front()))
                if (auto* tf = dynamic_cast<TQzTextField*>(f->GetBaseField()))
                    fFieldFontInfo->fromField(*tf);
            ShowFont();
            fProps->ShowFontSize(t->GetFontSizeMM());
            ShowFieldFontInfo();
        }
        fProps->ShowDimensions(items);
    }
    UpdateObjectList();
}

void TfrmWorkshop::AfterEditItem(TDesignBoxBaseItem* item)
{
    auto* fixed = selAs<IFixedTextFieldObject>(item);
    auto* f = selAs<IFieldObject>(item);
    // Items that hold no fixed text, or have no job field to write to, are ignored.
    if (!fixed || !f || !f->GetBaseField())
        return;
    const QString text = fixed->GetFixedText();
    {
        TSelWindowUpdate w(this);
        fProps->txtTextField->setText(text);
        // A header text also exists as the job's header text, so that copy and the ribbon header
        // are kept in step.
        if (selAs<TDesignHeaderText>(item)) {
            SetJobHeaderText(text);
            UpdateRibbonHeader();
        }
        if (auto* bc = selAs<TDesignBarCode>(item)) {
            bc->InvalidateBarCode();
            fProps->txtBarCode->setText(text);
        }
        TDesignBoxUpdateGuard update(*FDesignBox);
        // The edited item is skipped because it already holds the text; the other items of the
        // same job field receive it here.
        for (TDesignBoxBaseItem* other : TDesignBoxHelper::GetItemsOfField(*FDesignBox, f->GetBaseField()))
            if (other != item)
                if (auto* o = selAs<IFixedTextFieldObject>(other))
                    o->SetFixedText(text);
        if (auto* tf = dynamic_cast<TQzTextField*>(f->GetBaseField())) {
            tf->SetFixedText(text);
            tf->Altered = true;
            // The host is given the changed field without the focus, so the user can go on working
            // on the canvas.
            if (OnFocusWheel)
                OnFocusWheel(this, true, false, tf, QChar());
        }
    }
    MarkDesignModified();
    UpdateObjectList();
}

void TfrmWorkshop::AfterClipboard(int operation, const TDesignBoxItemArray& items)
{
    // Copying affects nothing but the paste action. Operations other than copy and paste end at
    // the next check.
    if (operation == int(TClipboardOperation::clpCopy)) {
        if (QAction* paste = findChild<QAction*>(QStringLiteral("actEditPaste")))
            paste->setEnabled(FDesignBox->ClipboardValid());
        return;
    }
    if (operation != int(TClipboardOperation::clpPaste) || items.empty())
        return;
    TDesignBoxUpdateGuard update(*FDesignBox);
    // Each pasted item becomes a job field of the current label, as a drawn
    // one does; an item that handed itself to new copies on every label is
    // left without a container (and not selected below).
    for (TDesignBoxBaseItem* i : items)
        AfterDrawOrPaste(i, false);
    // The step shrinks as the screen resolution grows: at 96 pixels per inch it is 50.8 / 300,
    // about 0.17 mm, and at 192 it is 50.8 / 600, about 0.085 mm.
    const double step = 2.0 * 25.4 / (300.0 * ScreenPixelsPerInch() / 96.0);
    TDesignBoxItemArray select;
    for (TDesignBoxBaseItem* i : items) {
        auto* f = selAs<IFieldObject>(i);
        // A field item still on a label is kept inside it. An item that is no field is shifted by
        // the step, right and down.
        if (f && f->GetContainer()) {
            f->ConstrainToContainer();
            select.push_back(i);
        } else if (!f) {
            i->SetLeftMM(i->LeftMM() + step);
            i->SetTopMM(i->TopMM() + step);
            select.push_back(i);
        }
    }
    // When every pasted item was replaced by copies, AfterDrawOrPaste has already selected one of
    // them, and that selection must stand.
    if (select.empty())
        return;
    FDesignBox->Items().DeselectAll();
    for (TDesignBoxBaseItem* i : select)
        i->SetSelected(true);
    SelectItem(select.front(), false);
}

void TfrmWorkshop::DropFiles(int32_t x, int32_t y, const QStringList& files)
{
    TDesignBoxBaseItem* cut = nullptr;
    TDesignBoxBaseItem* dataField = nullptr;
    bool headerCut = false;
    // The first hit of each kind under the drop point counts. A header text is passed over as a
    // data field.
    for (TDesignBoxBaseItem* i : FDesignBox->Items().ItemsAtPos(x, y)) {
        if (!cut && selAs<TDesignCutTemplate>(i)) {
            cut = i;
            headerCut = selAs<ITemplateObject>(i)->GetisHeader();
        }
        if (!dataField && selAs<IDynamicFieldObject>(i) && selAs<IFieldObject>(i) && !selAs<TDesignHeaderText>(i))
            dataField = i;
    }
    // Done before the label search, because SelectItem sets fCurrentBrick as well and the label
    // under the drop point has to have the last word.
    if (dataField) {
        FDesignBox->Items().DeselectAll();
        SelectItem(dataField, false);
    }
    if (cut) {
        // The cut shape does not name its label, so the first data label that overlaps it is
        // taken. If none does, the brick already current stays.
        for (TDesignBoxBaseItem* l : TDesignBoxHelper::GetLabelBricks(*FDesignBox, false))
            if (auto* brick = selAs<TDesignLabelBrick>(l); brick && brick->isDataLabel() &&
                                                     IntersectRect(brick->BoundsRectMu(), cut->BoundsRectMu())) {
                fCurrentBrick = brick;
                break;
            }
        EnsureCurrentLabel();
    }
    const QString title = ProductInfo().ApplicationTitle;
    if (cut && headerCut) {
        ShowInfo(QStringLiteral("Header fields do not support importing content"), QStringLiteral("Import Files"), title);
        return;
    }
    if (!cut) {
        ShowInfo(QStringLiteral("Please drop files on to a label in the designer"), QStringLiteral("Import Files"),
                 title);
        return;
    }
    // The limit depends on the target: several files are accepted on a label away from its data
    // fields, but on a data field even several pictures are refused.
    if (dataField && files.size() > 1) {
        ShowInfo(QStringLiteral("Please import 1 data file at a time"), QStringLiteral("Import Files"), title);
        return;
    }
    QStringList failed;
    for (const QString& file : files) {
        bool handled = false;
        TButtonTagEx tag{};
        // Pictures become image items whether or not a data field was hit. Other files need a
        // bound data field, a host handler and a supported type, and count as failed unless
        // handled comes back true.
        if (TGraphicPool::SupportedFile(file)) {
            AddImageItem(file);
            handled = true;
        } else if (dataField && selAs<IFieldObject>(dataField)->GetBaseField() && OnDataEntryAction &&
            TButtonTagAuth::supportedFile(file, tag))
            OnDataEntryAction(this, int(tag), handled, file);
        if (!handled)
            failed << QFileInfo(file).fileName();
    }
    // One message names the files that failed; the others of the same drop remain imported.
    if (!failed.isEmpty())
        ShowInfo(plat::Format(QStringLiteral("The following files could not be processed: %s"),
                              failed.join(QLatin1Char(','))),
                 QStringLiteral("Import Files"), title);
}
