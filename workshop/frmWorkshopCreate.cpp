// New data fields, fixed texts and fixed barcodes on the current label,
// rows of data fields stacked again, deletion of items with their job
// fields, the layer order of a label's fields, the typed dimensions and the
// label divisions. Every new item is a job field first: the page is laid out
// again from the job, so every label of the build shows it at the same place
// and the copies share the one field.
#include "workshop/frmWorkshop.h"

#include "designer/ui/DesignBoxWidget.h"
#include "designitems/DesignBoxHelper.h"
#include "designitems/Design_Ridurado_Barcodes.h"
#include "designitems/Design_Ridurado_Items.h"
#include "document/BarCodeField.h"
#include "document/CNTSet.h"
#include "document/DataStreams.h"
#include "document/GraphicField.h"
#include "document/GraphicPool.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/NamedControlHelper.h"
#include "document/TextField.h"
#include "editing/constants_builds.h"
#include "foundation/ui/Confirm.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "workshop/frmSelectBarCodeType.h"
#include "workshop/model/WorkshopCreation.h"
#include "workshop/model/WorkshopProperties.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionSpinBox>

#include <algorithm>
#include <cmath>

namespace {

// A null item gives null, and so does an item of another kind, so callers can chain casts and test
// once at the end. The cast also reaches sideways, from the item base to interfaces such as
// IFieldObject.
template <class T>
T* cAs(TDesignBoxBaseItem* item)
{
    return dynamic_cast<T*>(item);
}

const QString kTitle = QStringLiteral("Vuzer Ovodirod");

// Null for an item that is no label brick and for a brick whose data is no TLabelBrick. The step
// to TBrick is taken on trust, since static_cast checks nothing; the step from TBrick to
// TLabelBrick is tested at run time.
TLabelDefinition* definitionOfBrick(TDesignBoxBaseItem* brick)
{
    auto* l = cAs<TDesignLabelBrick>(brick);
    auto* b = l ? dynamic_cast<TLabelBrick*>(static_cast<TBrick*>(l->GetData())) : nullptr;
    return b ? b->LabelDefinition : nullptr;
}

// A label of the page by its build, list and place in the list: label
// numbers count within a list, so two lists on a page share them.
struct TLabelPlace {
    // With -1 in all three a default place matches no brick that has real indexes, so labelAt
    // answers null for it. LayerCommand relies on this when it has no brick to start from.
    int Build = -1, List = -1, Label = -1;
};

// Take the place before RefreshPage and find the brick again with labelAt afterwards: the layout
// is made anew, so a brick pointer from before must not be relied on.
TLabelPlace placeOf(const TDesignLabelBrick* brick)
{
    return {brick->GetBuildIndex(), brick->GetListIndex(), brick->GetLabelIndex()};
}

// All three numbers have to agree. Null means the new layout has no label at that place; callers
// then leave fCurrentBrick as it is and let EnsureCurrentLabel settle it.
TDesignLabelBrick* labelAt(TDesignBox& box, const TLabelPlace& place)
{
    for (TDesignBoxBaseItem* l : TDesignBoxHelper::GetLabelBricks(box, false))
        if (auto* brick = dynamic_cast<TDesignLabelBrick*>(l);
            brick && brick->GetLabelIndex() == place.Label && brick->GetListIndex() == place.List &&
            brick->GetBuildIndex() == place.Build)
            return brick;
    return nullptr;
}

// Null when the item holds no field, has no container, or sits in something other than a label
// brick. Comparing the result with fCurrentBrick is how the commands tell the copy on the current
// label from the copies on the others.
TDesignLabelBrick* containerBrick(TDesignBoxBaseItem* item)
{
    auto* f = cAs<IFieldObject>(item);
    return f ? cAs<TDesignLabelBrick>(f->GetContainer()) : nullptr;
}

// Notes a spin step (arrow buttons, arrow keys, wheel) so that the change it
// makes applies at once instead of after the typing pause.
class TSpinStepFilter : public QObject {
public:
    // The parent owns the filter, and the callback must stay valid as long as the parent does. One
    // filter can watch several spin boxes because the box is taken from the event, not stored.
    TSpinStepFilter(QObject* parent, std::function<void()> onStep) : QObject(parent), fOnStep(std::move(onStep)) {}

protected:
    // An event filter runs before the watched box handles the event, so the step is noted by the
    // time valueChanged fires. The result is false on every path: the event is only observed and
    // the box still does its own work.
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        auto* spin = qobject_cast<QAbstractSpinBox*>(watched);
        if (!spin)
            return false;
        if (e->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(e)->key();
            if (k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_PageUp || k == Qt::Key_PageDown)
                fOnStep();
        } else if (e->type() == QEvent::Wheel) {
            fOnStep();
        } else if (e->type() == QEvent::MouseButtonPress) {
            // A press in the text part of the box is no step. The option is rebuilt here because
            // the style needs the box's rectangle, its button kind and the two button sub-controls
            // to tell which part the mouse is over.
            QStyleOptionSpinBox opt;
            opt.initFrom(spin);
            opt.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
            opt.buttonSymbols = spin->buttonSymbols();
            const QStyle::SubControl hit = spin->style()->hitTestComplexControl(
                QStyle::CC_SpinBox, &opt, static_cast<QMouseEvent*>(e)->position().toPoint(), spin);
            if (hit == QStyle::SC_SpinBoxUp || hit == QStyle::SC_SpinBoxDown)
                fOnStep();
        }
        return false;
    }

private:
    std::function<void()> fOnStep;
};

} // namespace

// --- new items ----------------------------------------------------------------

void TfrmWorkshop::AddNewDataField(int symbology)
{
    // Forgetting the brick first makes the label below the one EnsureCurrentLabel chooses, not the
    // one remembered from an earlier command. Either way the result may still be null, hence the
    // check.
    fCurrentBrick = nullptr;
    EnsureCurrentLabel();
    FDesignBox->SetMode(TDesignBoxMode::dbmSelect);
    TLabelDefinition* def = CurrentLabel();
    if (!def || !fCurrentBrick)
        return;
    if (def->IsHeader()) {
        ShowInfo(QStringLiteral("Data fields cannot be added to the header."), QStringLiteral("New data field"));
        return;
    }
    // The build is passed less one because CurrentBuild counts from 1 and the callee from 0: build
    // 1 becomes index 0. The list index is passed as it is.
    const int count = CountListCounters(CurrentBuild() - 1, CurrentListIndex());
    // Reaching the maximum already refuses: with a maximum of 20, a list of 19 fields takes one
    // more and a list of 20 does not.
    if (count >= GetMaxSplits()) {
        ShowInfo(plat::Format(QStringLiteral("You have reached the maximum number of data fields (%d)"), count),
                 QStringLiteral("New data field"));
        return;
    }
    // The GS1 kinds are refused with an exception before a field is made, so the job is unchanged
    // when it is thrown.
    if (symbology == workshop::SymbologyGS1DataMatrix || symbology == workshop::SymbologyGS1Code128)
        throw plat::Exception(plat::Format(QStringLiteral("%s cannot be created directly"),
                                           symbology == workshop::SymbologyGS1DataMatrix
                                               ? QStringLiteral("Datamatrix (GS1)")
                                               : QStringLiteral("Code 128 (GS1)")));
    // Noted while the brick still belongs to the present layout; RefreshPage below replaces that
    // layout.
    const TLabelPlace place = placeOf(fCurrentBrick);
    // The field, the page laid out anew and the new item selected are one
    // redraw of the page, not one for each step.
    {
        TDesignBoxUpdateGuard update(*FDesignBox);
        // A symbology of 0 asks for a text field, anything above it for a barcode. An action
        // without a Tag property also arrives here as 0 and so adds text.
        TQzBaseField* field =
            AddQzDataField(symbology > 0 ? &TQzBarCodeField::staticClassInfo() : &TQzTextField::staticClassInfo(),
                           def->UserName(), CurrentBuild() - 1, CurrentListIndex());
        // Nothing was added, so the page, the split display and the modified mark are left alone;
        // the guard still releases the page on the way out.
        if (!field)
            return;
        // The job field covers its label; a barcode takes half of it, centred.
        bool arranged = true;
        if (auto* bc = dynamic_cast<TQzBarCodeField*>(field)) {
            bc->SetBarCodeType(symbology);
            // The box is measured from the label's own corner in thousandths of a millimetre, like
            // muWidth and muHeight.
            const workshop::TMuBox b = workshop::DefaultBarcodeBox(def->muWidth, def->muHeight, symbology);
            field->SetmuLeft(b.Left);
            field->SetmuTop(b.Top);
            field->SetmuWidth(b.Width);
            field->SetmuHeight(b.Height);
            // Both rectangles start from the label's corner at 0, 0, and the second pair is right
            // and bottom, not a size: a box with Left 25000 and Width 50000 has its right edge at
            // 75000.
            arranged = workshop::IsArrangedInBrick(TRect{0, 0, def->muWidth, def->muHeight},
                                                   TRect{b.Left, b.Top, b.Left + b.Width, b.Top + b.Height});
        }
        field->Altered = true;
        // The new field has no item on the page until this has run, so the search for its items
        // has to come after it.
        RefreshPage(false);
        // The label the user worked in, laid out anew.
        if (TDesignLabelBrick* brick = labelAt(*FDesignBox, place))
            fCurrentBrick = brick;
        EnsureCurrentLabel();
        // A text field fills its label, so it joins rows that were stacked;
        // a barcode, half the label, re-stacks nothing.
        if (arranged)
            AutoArrange(false);
        // The field has an item on each label that shows it. The one to select is the copy inside
        // the current brick; the others are passed over.
        TDesignBoxBaseItem* pick = nullptr;
        for (TDesignBoxBaseItem* i : TDesignBoxHelper::GetItemsOfField(*FDesignBox, field))
            if (containerBrick(i) == fCurrentBrick)
                pick = i;
        if (pick) {
            FDesignBox->Items().DeselectAll();
            pick->SetSelected(true);
            SelectItem(pick, true);
        }
    }
    // These run after the guard's block has closed, so they read the finished layout with the new
    // item already selected.
    UpdateSplitButtons();
    ShowSplits();
    UpdateObjectList();
    MarkDesignModified();
}

// With a null field a new text is made, or an empty one found and reused. With a given field, as
// from AddDesignField, creation is skipped and the field is only laid out and selected. The flag
// opens the editor on the new item at once.
void TfrmWorkshop::AddFixedText(TQzBaseField* field, bool edit)
{
    EnsureCurrentLabel();
    TLabelDefinition* def = CurrentLabel();
    if (!def || !fCurrentBrick)
        return;
    if (def->IsHeader()) {
        ShowInfo(QStringLiteral("Fixed text objects cannot be added.\r\nThere can be only one text field on the header"),
                 QStringLiteral("Add fixed text"));
        return;
    }
    // An open editor is closed before the texts are searched and before the refresh replaces the
    // layout it was opened on.
    FDesignBox->HideEditor(false);
    // A new text that is still empty is reused, never doubled.
    if (!field)
        for (TDesignBoxBaseItem* i : FDesignBox->Items())
            if (auto* t = cAs<IFixedTextFieldObject>(i); t && i->Visible() && !i->Options().IsEmpty() &&
                                                        !cAs<TDesignHeaderText>(i) && !cAs<TDesignBarCode>(i) &&
                                                        t->GetFixedText().isEmpty()) {
                // Nothing was added to the job here, so the design is not marked as modified. The
                // search runs over the whole page, so the text found may lie on another label.
                // Deleted items are passed over by it, as DeleteFields leaves them invisible and
                // without options.
                FDesignBox->Items().DeselectAll();
                i->SetSelected(true);
                SelectItem(i, true);
                FDesignBox->setFocus();
                return;
            }
    const TLabelPlace place = placeOf(fCurrentBrick);
    if (!field) {
        // The suggested number is one more than the fields present, so a label with 3 fields asks
        // for the name made from 4. After deletions that name may still be in use, which is why it
        // goes through GetFieldUniqueUserName.
        const QString name = def->GetFieldUniqueUserName(MakeFieldName(def->NumOfFields() + 1));
        // The new text is centred on the extent of its name.
        const plat::Font& font = TJobSet::Font();
        QFont qf(font.Name);
        // Qt does not accept a point size of zero or less, so a font without a size is measured at
        // 10 points.
        qf.setPointSizeF(font.Size() > 0 ? font.Size() : 10);
        const QSizeF px = QFontMetricsF(qf).size(Qt::TextSingleLine, name);
        // Pixels become thousandths of a millimetre at 96 to the inch: 48 pixels give 48 * 25400 /
        // 96 = 12700. A name wider than the label is cut to the label's width.
        const int32_t w = std::min(def->muWidth, int32_t(px.width() * 25400.0 / 96.0));
        const int32_t h = std::min(def->muHeight, int32_t(px.height() * 25400.0 / 96.0));
        // Half of the room left over goes on each side: a text 12700 wide on a label of 100000
        // starts at 43650. The definition creates the field, so it is already part of the label
        // here.
        auto* text = static_cast<TQzTextField*>(def->MakeTextField(std::max(0, (def->muWidth - w) / 2),
                                                                   std::max(0, (def->muHeight - h) / 2), w, h, name));
        text->SetFont(&font);
        // The name served only to give the field a size. The text itself starts empty, and this
        // emptiness is what the search above looks for when the command is given again.
        text->SetFixedText(QString());
        text->SetbgTransparent(true);
        field = text;
    }
    field->Altered = true;
    RefreshPage(false);
    if (TDesignLabelBrick* brick = labelAt(*FDesignBox, place))
        fCurrentBrick = brick;
    EnsureCurrentLabel();
    TDesignBoxBaseItem* pick = nullptr;
    // The item is looked up by its field because the refresh has just made the page anew; only the
    // copy on the current label is selected.
    for (TDesignBoxBaseItem* i : TDesignBoxHelper::GetItemsOfField(*FDesignBox, field))
        if (containerBrick(i) == fCurrentBrick)
            pick = i;
    if (pick) {
        FDesignBox->Items().DeselectAll();
        pick->SetSelected(true);
        SelectItem(pick, true);
        FDesignBox->setFocus();
        // Editing starts after selection and focus, so that typing goes to the new item.
        if (edit)
            FDesignBox->EditItem(pick);
    }
    UpdateObjectList();
    MarkDesignModified();
}

// Unlike AddNewDataField this returns without a message for the header, for a symbology of 0 or
// less and for the GS1 kinds. A caller that wants to tell the user has to check first.
void TfrmWorkshop::AddFixedBarCodeItem(int symbology)
{
    EnsureCurrentLabel();
    TLabelDefinition* def = CurrentLabel();
    if (!def || !fCurrentBrick || def->IsHeader() || symbology <= 0 ||
        symbology == workshop::SymbologyGS1DataMatrix || symbology == workshop::SymbologyGS1Code128)
        return;
    FDesignBox->SetMode(TDesignBoxMode::dbmSelect);
    const workshop::TMuBox b = workshop::DefaultBarcodeBox(def->muWidth, def->muHeight, symbology);
    // The label's definition makes the field itself; AddQzDataField and its limit on data fields
    // play no part here.
    TQzBaseField* field = def->MakeBarCodeField(b.Left, b.Top, b.Width, b.Height, QString(), symbology);
    if (!field)
        return;
    field->Altered = true;
    // The field is already in the definition, but the old layout is still on the page, so the
    // brick can still be asked for its place.
    const TLabelPlace place = placeOf(fCurrentBrick);
    RefreshPage(false);
    if (TDesignLabelBrick* brick = labelAt(*FDesignBox, place))
        fCurrentBrick = brick;
    EnsureCurrentLabel();
    TDesignBoxBaseItem* pick = nullptr;
    {
        TDesignBoxUpdateGuard update(*FDesignBox);
        // The item shows at most 100 mm either way; the field keeps its size.
        const workshop::TSizeMM size = workshop::FixedBarcodeItemSizeMM(b.Width, b.Height);
        // Each copy gets the display size, not just the selected one; otherwise the labels would
        // show the same barcode at different sizes.
        for (TDesignBoxBaseItem* i : TDesignBoxHelper::GetItemsOfField(*FDesignBox, field)) {
            i->SetWidthMM(size.Width);
            i->SetHeightMM(size.Height);
            if (containerBrick(i) == fCurrentBrick)
                pick = i;
        }
    }
    if (pick) {
        FDesignBox->Items().DeselectAll();
        pick->SetSelected(true);
        SelectItem(pick, true);
        // A fixed barcode is made without content, so its editor opens straight away.
        FDesignBox->EditItem(pick);
    }
    UpdateObjectList();
    MarkDesignModified();
}

// The selector opens when asked for or when no symbology is given, and starts on the given type or
// else on Code 128. Cancelling it adds nothing.
void TfrmWorkshop::AddFixedBarCode(int symbology, bool ask)
{
    FDesignBox->SetMode(TDesignBoxMode::dbmSelect);
    if (ask || symbology == 0) {
        bcFontType type = symbology > 0 ? bcFontType(symbology) : bcCode128;
        if (!TBarCodeSelector::Execute(type, false, false))
            return;
        symbology = int(type);
    }
    // A negative symbology passes the question above unasked and is stopped here.
    if (symbology > 0)
        AddFixedBarCodeItem(symbology);
}

// The base class does its part first; a plain text field is then laid out and selected through
// AddFixedText without opening the editor. The second cast keeps barcodes out, even where a
// barcode field would also pass as a text field.
void TfrmWorkshop::AddDesignField(TQzBaseField* field)
{
    TfrmBaseBuildSettings::AddDesignField(field);
    if (dynamic_cast<TQzTextField*>(field) && !dynamic_cast<TQzBarCodeField*>(field))
        AddFixedText(field, false);
}

// --- rows ---------------------------------------------------------------------

bool TfrmWorkshop::IsArrangedInBrick(TDesignBoxBaseItem* label, TDesignBoxBaseItem* item) const
{
    return workshop::IsArrangedInBrick(label, item);
}

bool TfrmWorkshop::BrickFieldsArranged(TDesignBoxBaseItem* label)
{
    return workshop::BrickFieldsArranged(*FDesignBox, label);
}

// The model moves the items of the current label and returns the job fields it touched. Listeners
// hear of it only when that list is not empty, so a label that needed no change causes no further
// work.
void TfrmWorkshop::AutoArrange(bool sort)
{
    EnsureCurrentLabel();
    if (!fCurrentBrick)
        return;
    const std::vector<TQzBaseField*> fields = workshop::AutoArrange(*FDesignBox, fCurrentBrick, sort);
    if (!fields.empty() && AfterFieldsChanged)
        AfterFieldsChanged(this, fields);
}

// --- deletion -------------------------------------------------------------------

int TfrmWorkshop::CurrentLabelDataFieldCount() const
{
    // Having no label is -1, not 0. In DeleteFields any number of data fields is at least -1, so
    // without a current label a deletion that includes data fields is refused.
    return CurrentLabel() ? CurrentLabel()->DataFieldCount() : -1;
}

// Header texts are set aside and the rest is deleted without comment: a selection of the header
// and two barcodes deletes the two barcodes. The header message appears only when nothing else was
// selected.
void TfrmWorkshop::actDeleteItemsExecute()
{
    TDesignBoxItemArray list;
    bool header = false;
    for (TDesignBoxBaseItem* i : FDesignBox->getSelectedItemsArray()) {
        if (cAs<TDesignHeaderText>(i))
            header = true;
        else
            list.push_back(i);
    }
    if (!list.empty())
        DeleteFields(list);
    else if (header)
        ShowInfo(QStringLiteral("Cannot delete the text field from the header."), kTitle);
    else
        ShowInfo(plat::Format(QStringLiteral("Select an item on the designer before executing the %s function."),
                              QStringLiteral("delete")),
                 QStringLiteral("Select an item first"));
}

// False means refused or cancelled, with nothing changed. Otherwise fixed items go first, then
// data fields, then the items of both are taken off the page together. The items are detached and
// hidden here, not freed, because pointers to them are still in use until the end.
bool TfrmWorkshop::DeleteFields(const TDesignBoxItemArray& items)
{
    // The clean-up must not free items this walk still holds.
    tmrGC.stop();
    // As a destructor this restarts the clean-up on every way out, including the refusal and the
    // cancelled question.
    struct Restart {
        QTimer& t;
        ~Restart() { t.start(); }
    } restart{tmrGC};
    workshop::TDeleteLists lists = workshop::DeleteLists(items);
    // The whole command is refused, fixed items included, if it would leave the label without a
    // data field: 3 of 3 is refused, 2 of 3 goes on.
    if (!lists.DataFields.empty() && int(lists.DataFields.size()) >= CurrentLabelDataFieldCount()) {
        ShowInfo(QStringLiteral("WARNING: Objects were not deleted, as it would remove all data fields."),
                 QStringLiteral("Delete items"));
        return false;
    }
    if (!ConfirmYesNo(workshop::DeleteQuestion(int(lists.Items.size())), QStringLiteral("Delete items")))
        return false;
    // A reference, not a copy: the copies on other labels and the deleted data items are added to
    // this list, which ends up holding everything the hiding pass below must take off the page.
    TDesignBoxItemArray& nonDataFields = lists.Others;
    bool deleted = false, restack = false;
    TDesignBoxBaseItem* restackLabel = nullptr;
    // Remembers that an item lay in stacked rows, so that the gap can be closed later. It has to
    // run before the hiding pass clears the containers. With several labels involved the last one
    // noted is the one stacked again.
    const auto noteRows = [&](TDesignBoxBaseItem* item) {
        TDesignLabelBrick* label = containerBrick(item);
        if (label && workshop::IsArrangedInBrick(label, item)) {
            restack = true;
            restackLabel = label;
        }
    };
    // The loop walks a copy because its body appends to nonDataFields, which would invalidate
    // iterators over the list itself. The appended twins need no turn of their own: they share the
    // field that is destroyed with the first item.
    for (TDesignBoxBaseItem* item : TDesignBoxItemArray(nonDataFields)) {
        auto* f = cAs<IFieldObject>(item);
        TQzBaseField* field = f ? f->GetBaseField() : nullptr;
        if (!field)
            continue;
        for (TDesignBoxBaseItem* brick : TDesignBoxHelper::GetBricksWithField(*FDesignBox, field, true))
            if (TLabelDefinition* def = definitionOfBrick(brick)) {
                // The current field is let go before the field is destroyed, so the form does not
                // keep a pointer to it.
                if (CurrentBaseField() == field)
                    SetCurrentBaseField(nullptr);
                // The copies on the other labels are found through the item
                // before the field goes.
                TDesignBoxHelper::ReplicateToTwins(*FDesignBox, {item},
                                                   [&nonDataFields](TDesignBox&, TDesignBoxBaseItem*,
                                                                    TDesignBoxBaseItem* twin) {
                                                       // A twin may have been selected by the user as well
                                                       // and so be in the list already; it is entered once.
                                                       if (std::find(nonDataFields.begin(), nonDataFields.end(),
                                                                     twin) == nonDataFields.end())
                                                           nonDataFields.push_back(twin);
                                                   });
                noteRows(item);
                def->DestroyField(field);
                deleted = true;
                // One definition has destroyed the field, so the remaining bricks must not be
                // asked to do it again.
                break;
            }
    }
    // A second limit, this time against FieldCount rather than the count of the current label.
    // When it is reached the data fields are passed over, while the fixed items above are already
    // gone.
    if (!lists.DataFields.empty() && int(lists.DataFields.size()) < FieldCount())
        for (TDesignBoxBaseItem* item : lists.DataFields) {
            auto* f = cAs<IFieldObject>(item);
            TQzBaseField* field = f ? f->GetBaseField() : nullptr;
            if (!field || !containerBrick(item))
                continue;
            TDesignBoxHelper::ReplicateToTwins(*FDesignBox, {item},
                                               [&nonDataFields](TDesignBox&, TDesignBoxBaseItem*,
                                                                TDesignBoxBaseItem* twin) {
                                                   nonDataFields.push_back(twin);
                                               });
            if (CurrentBaseField() == field)
                SetCurrentBaseField(nullptr);
            // The job removes the field together with its counter; the selected item joins the
            // hiding list only after that has succeeded.
            if (DeleteQzDataField(field)) {
                nonDataFields.push_back(item);
                deleted = true;
                noteRows(item);
            }
        }
    {
        TDesignBoxUpdateGuard update(*FDesignBox);
        for (auto it = nonDataFields.rbegin(); it != nonDataFields.rend(); ++it) {
            (*it)->SetVisible(false);
            (*it)->SetOptions({});
            if (auto* f = cAs<IFieldObject>(*it)) {
                // The field behind the item no longer exists, so the link has to go before the
                // loop below, which reads the field of every item that still has one.
                f->SetBaseField(nullptr);
                f->SetContainer(nullptr);
            }
            (*it)->SetSelected(false);
        }
        if (deleted) {
            // Deleting a field renumbers the counters: the items follow.
            TJobSet* j = CurrentJob();
            for (TDesignBoxBaseItem* i : FDesignBox->Items()) {
                auto* f = cAs<IFieldObject>(i);
                auto* d = cAs<IDynamicFieldObject>(i);
                // Only items that show data and still have a field are brought up to date; those
                // just hidden lost theirs above.
                if (!f || !d || !f->GetBaseField())
                    continue;
                TQzBaseField* field = f->GetBaseField();
                d->SetCounterName(field->CounterName());
                // Row numbers count from 1 and row indexes from 0. If the second of three rows is
                // deleted, the former third becomes number 2 and its item gets index 1.
                if (TCounter* c = j && j->CounterSet ? j->CounterSet->GetCounterByUserName(field->CounterName())
                                                     : nullptr)
                    d->SetRowIndex(TNamedControlHelper::RowNumber(*c) - 1);
                if (auto* n = cAs<INamedObject>(i))
                    n->Setusername(field->UserName());
                // The hint shows the description of the data, which may change with the numbering.
                // Fixed texts are left out.
                if (auto* t = cAs<TDesignBoxItemBaseText>(i); t && !cAs<IFixedTextFieldObject>(i))
                    t->SetTextHint(TNamedControlHelper::Description(*field));
            }
        }
        UpdateSplitButtons();
        // Stacking waits until the deleted items are hidden and cut from their label, so that the
        // remaining rows are arranged without them. AutoArrange works on fCurrentBrick, which is
        // why that is set first.
        if (restack && restackLabel) {
            fCurrentBrick = cAs<TDesignLabelBrick>(restackLabel);
            AutoArrange(false);
        }
    }
    NothingSelected();
    ShowSplits();
    UpdateObjectList();
    MarkDesignModified();
    if (actDeleteItems)
        actDeleteItems->setEnabled(false);
    // Listeners are told last, when page, lists and selection already agree with the job.
    if (deleted && AfterDeleteFields)
        AfterDeleteFields(this);
    return true;
}

// --- layers -------------------------------------------------------------------

void TfrmWorkshop::LayerCommand(int kind)
{
    // The kinds are 0 to front, 1 forward, 2 backward and 3 to back, as bindItemActions passes
    // them. The list holds each job field once, even if several of its copies are selected, so
    // that a single step does not move it twice.
    std::vector<TQzBaseField*> fields;
    // The smallest integer stands for no label seen yet, since 0 may be a real data index.
    int dataIndex = INT32_MIN;
    bool differentLabels = false;
    TDesignLabelBrick* from = nullptr;
    for (TDesignBoxBaseItem* i : FDesignBox->getSelectedItemsArray()) {
        auto* f = cAs<IFieldObject>(i);
        auto* label = f ? cAs<ILabelObject>(f->GetContainer()) : nullptr;
        if (!label)
            continue;
        // Each label is compared with the one before it, and the flag stays set once raised:
        // indexes 4, 4, 7 raise it at the third item, and a following 7 does not clear it.
        if (dataIndex != INT32_MIN && label->GetDataIndex() != dataIndex)
            differentLabels = true;
        dataIndex = label->GetDataIndex();
        if (!from)
            from = cAs<TDesignLabelBrick>(f->GetContainer());
        if (f->GetBaseField() && std::find(fields.begin(), fields.end(), f->GetBaseField()) == fields.end())
            fields.push_back(f->GetBaseField());
    }
    if (fields.empty()) {
        ShowInfo(QStringLiteral("No field(s) selected"), kTitle);
        return;
    }
    if (differentLabels) {
        ShowInfo(QStringLiteral("Please select objects from the same label before attempting a layer-related command"),
                 kTitle);
        return;
    }
    // The fields move in their own label's definition (with two lists on a
    // page the current label may show the other one).
    if (from)
        fCurrentBrick = from;
    EnsureCurrentLabel();
    TLabelDefinition* def = CurrentLabel();
    const TLabelPlace place = from ? placeOf(from) : TLabelPlace{};
    {
        TDesignBoxUpdateGuard update(*FDesignBox);
        // Without a definition a null field set is passed on, so MoveFieldLayers has to cope with
        // null.
        workshop::MoveFieldLayers(def ? def->FieldSet : nullptr, fields, kind);
        for (TQzBaseField* f : fields)
            f->Altered = true;
        RefreshPage(false);
        // The moved fields are selected again on the label the command came
        // from, so that the next layer command works on the same selection.
        if (TDesignLabelBrick* brick = labelAt(*FDesignBox, place))
            fCurrentBrick = brick;
        // The selection is restored by field, not by item, because the refresh has replaced the
        // layout in which the items were selected.
        SelectItemsOfFields(fields);
    }
    UpdateObjectList();
    MarkDesignModified();
}

// Looks for the items that now show the given fields, on the current label if there is one and on
// the whole page otherwise. Hidden items and those that cannot be selected are left out. The first
// one found becomes the item reported to the form.
void TfrmWorkshop::SelectItemsOfFields(const std::vector<TQzBaseField*>& fields)
{
    TDesignBoxItemArray pick;
    for (TDesignBoxBaseItem* i : FDesignBox->Items()) {
        auto* f = cAs<IFieldObject>(i);
        if (f && i->Visible() && i->HasOption(TItemOption::canSelect) &&
            (!fCurrentBrick || f->GetContainer() == fCurrentBrick) &&
            std::find(fields.begin(), fields.end(), f->GetBaseField()) != fields.end())
            pick.push_back(i);
    }
    FDesignBox->Items().SelectItems(pick, true);
    if (!pick.empty()) {
        if (TDesignLabelBrick* b = containerBrick(pick.front()))
            fCurrentBrick = b;
        SelectItem(pick.front(), false);
    }
}

// --- typed dimensions -------------------------------------------------------------

void TfrmWorkshop::initItemCommands()
{
    FDesignBox->OnKeyDown = [this](TDesignBox*, int& key, Qt::KeyboardModifiers) { DesignBoxKeyDown(key); };
    bindItemActions();
    initMouseAndDrawing();
    // Stopping the timer in its own handler makes the pause end once, whatever kind of timer it
    // is. If the selection has changed since typing began, the typed values belong to other items
    // and are dropped instead of being applied to the new ones.
    connect(&editTimer, &QTimer::timeout, this, [this] {
        editTimer.stop();
        if (FDesignBox->getSelectedItemsArray() != fDimensionTargets) {
            fDesignEdges = 0;
            return;
        }
        ApplyDimensionEdits(fDesignEdges);
    });
    // A single filter serves all four edits. It only raises the flag; the valueChanged handler
    // that follows reads and clears it.
    auto* filter = new TSpinStepFilter(this, [this] { fStepPending = true; });
    const QDoubleSpinBox* edits[] = {fProps->edtLeft, fProps->edtTop, fProps->edtWidth, fProps->edtHeight};
    // The position in the array is the bit number of the edge: left is 1, top 2, width 4 and
    // height 8. ApplyDimensionEdits tests these values, so the order of the array must not change.
    for (int edge = 0; edge < 4; ++edge) {
        auto* e = const_cast<QDoubleSpinBox*>(edits[edge]);
        // These edits apply through the typing pause below, for the whole selection.
        disconnect(e, qOverload<double>(&QDoubleSpinBox::valueChanged), this, nullptr);
        e->installEventFilter(filter);
        // Each key counts: the pause after the last one applies them all.
        e->setKeyboardTracking(true);
        // Connected after the disconnect above, which would otherwise remove this handler too.
        connect(e, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this, edge](double) {
            // Values the form itself puts into the boxes while updating are not edits by the user.
            if (IsUpdating())
                return;
            if (fStepPending) {
                fStepPending = false;
                fSetSizeDirect = false;
                // A step applies its own edge alone: a step on the width gives 1 << 2 = 4 and
                // replaces the edges marked so far.
                fDesignEdges = 1 << edge;
                ApplyDimensionEdits(fDesignEdges);
                return;
            }
            fSetSizeDirect = true;
            MarkDimensionEdge(edge);
        });
    }
}

// Each call starts the pause again, so the values apply only after typing stops. The edges add up
// meanwhile: left and then width give 1 + 4 = 5. The selection is kept at the first edge only, as
// that is what the typing was meant for. An edge outside 0 to 7 restarts the pause without marking
// anything.
void TfrmWorkshop::MarkDimensionEdge(int edge)
{
    editTimer.stop();
    if (fDesignEdges == 0)
        fDimensionTargets = FDesignBox->getSelectedItemsArray();
    if (edge >= 0 && edge <= 7)
        fDesignEdges |= 1 << edge;
    editTimer.start();
}

void TfrmWorkshop::ApplyDimensionEdits(int edges)
{
    // A pause that is still running would apply the same values a second time.
    editTimer.stop();
    if (IsUpdating())
        return;
    // Clears the marked edges on every return from here on, so the next typed key begins a new set
    // with a new selection. The edges to apply are a parameter passed by value and are not
    // affected.
    struct Done {
        int& e;
        ~Done() { e = 0; }
    } done{fDesignEdges};
    // Form and page are both held, so the changes to many items show as one.
    TBuildFormUpdate hold(*this);
    TDesignBoxUpdateGuard update(*FDesignBox);
    TDesignBoxItemArray items;
    for (TDesignBoxBaseItem* i : FDesignBox->getSelectedItemsArray())
        if (std::find(items.begin(), items.end(), i) == items.end())
            items.push_back(i);
    if (items.empty())
        return;
    FDesignBox->HideEditor(false);
    const TDesignMeasurementUnit unit = MeasurementUnit();
    // Converts a shown value to millimetres by way of thousandths, so 12500 becomes 12.5. A value
    // below the minimum of its box is replaced by that minimum; an upper limit comes from the page
    // below.
    const auto mm = [unit](QDoubleSpinBox* e, double value) {
        return std::max(e->minimum(), value) == value ? workshop::ShownToMu(value, unit) / 1000.0
                                                      : workshop::ShownToMu(e->minimum(), unit) / 1000.0;
    };
    const double pageW = FDesignBox->PageWidthMM(), pageH = FDesignBox->PageHeightMM();
    // No value goes beyond the page: 300 typed for the left edge on a page 210 mm wide counts as
    // 210.
    const double left = std::min(pageW, mm(fProps->edtLeft, fProps->edtLeft->value()));
    const double top = std::min(pageH, mm(fProps->edtTop, fProps->edtTop->value()));
    const double width = std::min(pageW, mm(fProps->edtWidth, fProps->edtWidth->value()));
    const double height = std::min(pageH, mm(fProps->edtHeight, fProps->edtHeight->value()));
    for (TDesignBoxBaseItem* item : items) {
        if (cAs<ITemplateObject>(item))
            continue;
        // Left and top are shown relative to the label, but items are placed on the page. On a
        // label that begins at 50 mm a typed 10 puts the item at 60. An item without a container
        // is measured from the page itself.
        double ox = 0, oy = 0;
        if (auto* f = cAs<IFieldObject>(item); f && f->GetContainer()) {
            ox = f->GetContainer()->LeftMM();
            oy = f->GetContainer()->TopMM();
        }
        // Each edge needs its mark and the item's leave: canMove for the position, canSize for the
        // size. Within one selection some items may follow and others stay as they are.
        if ((edges & 1) && item->HasOption(TItemOption::canMove))
            item->SetLeftMM(ox + left);
        if ((edges & 2) && item->HasOption(TItemOption::canMove))
            item->SetTopMM(oy + top);
        if ((edges & 4) && item->HasOption(TItemOption::canSize))
            item->SetWidthMM(width);
        if ((edges & 8) && item->HasOption(TItemOption::canSize))
            item->SetHeightMM(height);
    }
    // Only a changed left or top, bits 1 and 2, can have moved an item. This comes before the
    // geometry is stored, so that the job receives the corrected position.
    if (edges & 3)
        ConstrainMovedItems(items);
    StoreSelectionGeometry(items);
    // With a locked aspect the item changes its other side by itself, so the box of that side is
    // brought up to date. This is done for a single item only, as several items have no common
    // value to show.
    if (items.size() == 1 && items.front()->LockAspect()) {
        if (edges & 4)
            fProps->edtHeight->setValue(workshop::ShownLength(items.front()->HeightMM(), unit));
        if (edges & 8)
            fProps->edtWidth->setValue(workshop::ShownLength(items.front()->WidthMM(), unit));
    }
}

// While a text is being edited, Delete belongs to the editor and is passed on unchanged. Otherwise
// the key is set to 0, so that nothing after this handler acts on it as well.
void TfrmWorkshop::DesignBoxKeyDown(int& key)
{
    if (key == Qt::Key_Delete && FDesignBox->Mode() != TDesignBoxMode::dbmEditing) {
        key = 0;
        actDeleteItemsExecute();
    }
}

// --- builds -------------------------------------------------------------------

void TfrmWorkshop::actAddBuildExecute()
{
    if (BuildCount() >= TBuildConstants::MaxBuildCount()) {
        ShowInfo(plat::Format(QStringLiteral("Limit of %d builds per job reached"), TBuildConstants::MaxBuildCount()));
        return;
    }
    // Builds count from 0 in the streams, so the last one is at BuildCount less one.
    TBuildDataStream* last = DataStreams().GetItem(BuildCount() - 1);
    // One split with a record in it is enough to call the build filled, and it ends all the loops.
    // A missing stream, list or split counts as empty.
    bool empty = true;
    for (int l = 0; last && l < last->Count() && empty; ++l)
        if (TListDataStream* list = last->List(l))
            for (int s = 0; s < list->Count() && empty; ++s)
                empty = !list->Split(s) || list->Split(s)->Count() == 0;
    if (empty) {
        ShowInfo(QStringLiteral("Please add data to the current build before adding another"),
                 QStringLiteral("Empty Build Found"));
        return;
    }
    if (onCancelUpdateRequest)
        onCancelUpdateRequest(this);
    TDesignBoxUpdateGuard update(*FDesignBox);
    DisableControls();
    // Declared after the page guard and so destroyed before it: the controls come back first and
    // the page is redrawn last, also when AddBuild throws.
    struct Enable {
        TfrmWorkshop* w;
        ~Enable() { w->EnableControls(); }
    } enable{this};
    AddBuild();
}

// --- text and barcode conversion ----------------------------------------------------

void TfrmWorkshop::convertBarCodeAction(int target, bool ask)
{
    // A target of 0 means back to text, a higher one is the symbology to convert to. The steps are
    // to collect the fields, ask once, replace or change each field, and lay the page out again a
    // single time.
    FDesignBox->SetMode(TDesignBoxMode::dbmSelect);
    // Each job field once: the first item stands for its copies.
    std::vector<TQzBaseField*> texts, barcodes;
    int selectedBarcodes = 0;
    bool gs1 = false;
    for (TDesignBoxBaseItem* i : FDesignBox->getSelectedItemsArray()) {
        auto* f = cAs<IFieldObject>(i);
        TQzBaseField* field = f ? f->GetBaseField() : nullptr;
        if (!field || cAs<TDesignHeaderText>(i))
            continue;
        // Barcodes are tested first, so a barcode field cannot end up among the texts. GS1
        // barcodes are counted but not collected, which lets the message below tell a selection of
        // only those from an unsuitable one.
        if (auto* bc = dynamic_cast<TQzBarCodeField*>(field)) {
            ++selectedBarcodes;
            const int type = bc->GetBarCodeType();
            if (type == workshop::SymbologyGS1DataMatrix || type == workshop::SymbologyGS1Code128) {
                gs1 = true;
                continue;
            }
            if (std::find(barcodes.begin(), barcodes.end(), field) == barcodes.end())
                barcodes.push_back(field);
        } else if (dynamic_cast<TQzTextField*>(field)) {
            if (std::find(texts.begin(), texts.end(), field) == texts.end())
                texts.push_back(field);
        }
    }
    // Texts go first: with texts selected the barcodes are left alone.
    if (!texts.empty())
        barcodes.clear();
    if (texts.empty() && barcodes.empty()) {
        ShowInfo(selectedBarcodes > 0 && gs1 ? QStringLiteral("GS1 barcodes cannot be converted")
                                             : QStringLiteral("Please select text or barcode fields to convert"),
                 kTitle);
        return;
    }
    const bool converting = !barcodes.empty();
    // A given symbology opens the selector only on request. With target 0 it also opens for texts,
    // which need a type to become, while barcodes can go back to text after a plain confirmation.
    if (target > 0 ? ask : (ask || !converting)) {
        bcFontType type = bcFontType(target > 0 ? target : 1);
        if (!TBarCodeSelector::Execute(type, true, converting))
            return;
        target = int(type);
    } else if (converting || target > 0) {
        // Distinct data fields by counter name; fixed ones count each.
        QStringList seen;
        int count = 0;
        // Fields with counters A, A and two without a counter count as 3: A once and each fixed
        // field by itself.
        for (TQzBaseField* f : converting ? barcodes : texts)
            if (f->CounterName().isEmpty() || !seen.contains(f->CounterName())) {
                seen << f->CounterName();
                ++count;
            }
        if (!ConfirmCustom(workshop::ConvertQuestion(count, converting, target), QStringLiteral("Barcodes"), QString(),
                           QStringLiteral("Convert"), -1, QStringLiteral("Cancel"), -1))
            return;
    }
    int converted = 0;
    // Takes the first label brick showing the field that has a definition. Null leaves the field
    // as it is and out of the count.
    const auto definitionOf = [this](TQzBaseField* f) -> TLabelDefinition* {
        for (TDesignBoxBaseItem* brick : TDesignBoxHelper::GetBricksWithField(*FDesignBox, f, true))
            if (TLabelDefinition* d = definitionOfBrick(brick))
                return d;
        return nullptr;
    };
    // The order matters: references in the page and the form are moved to the new field while the
    // old one still exists, and only then is the old one deleted. If the definition made no new
    // field, the old one stays untouched.
    const auto replace = [this, &converted](TQzBaseField* old, TQzBaseField* made) {
        if (!made)
            return;
        ReplaceField(old, made);
        ConvertField(old, made);
        if (CurrentBaseField() == old)
            SetCurrentBaseField(made);
        delete old; // detached by its definition
        made->Altered = true;
        ++converted;
    };
    if (target == 0 && converting) {
        for (TQzBaseField* f : barcodes)
            if (TLabelDefinition* d = definitionOf(f))
                replace(f, d->MakeBarCodeIntoTextField(f));
    } else if (target > 0 && !texts.empty()) {
        for (TQzBaseField* f : texts)
            if (TLabelDefinition* d = definitionOf(f))
                replace(f, d->MakeTextIntoBarCodeField(f, target));
    } else if (target > 0 && converting) {
        // A barcode that stays a barcode keeps its field object and only changes its type, so no
        // references need to be moved. The cast holds because the list took in only fields that
        // passed the dynamic cast above.
        for (TQzBaseField* f : barcodes) {
            static_cast<TQzBarCodeField*>(f)->SetBarCodeType(target);
            f->Altered = true;
            ++converted;
        }
    }
    // Without a change the page keeps its layout and selection, and the design is not marked as
    // modified.
    if (converted == 0)
        return;
    RefreshPage(false);
    NothingSelected();
    UpdateObjectList();
    if (gs1 && converting)
        ShowInfo(QStringLiteral("Conversion complete (GS1 barcodes were skipped)"), kTitle);
    MarkDesignModified();
}

void TfrmWorkshop::initBarCodeMenus()
{
    // The menu is created once, but the entries are appended on every call, so this is to be
    // called once per form.
    if (!mnuBarcodes)
        mnuBarcodes = new QMenu(this);
    for (const workshop::TBarCodeMenuEntry& e : workshop::BarCodeMenuEntries()) {
        QAction* a = mnuBarcodes->addAction(e.Caption);
        a->setObjectName(e.Name);
        a->setProperty("Tag", e.Symbology);
        a->setProperty("ImageIndex", 33);
        connect(a, &QAction::triggered, this, [this, a] { BarCodeMenuItemClick(a); });
    }
}

void TfrmWorkshop::BarCodeMenuItemClick(QAction* entry)
{
    // Two Tags are in play: that of the entry is the symbology, that of the menu tells what the
    // menu was opened for, 1 to add a fixed barcode and 2 to convert the selection. It must be set
    // before the menu opens; an unset one reads as 0 and gives the message below.
    const int symbology = entry->property("Tag").toInt();
    const int tag = mnuBarcodes->property("Tag").toInt();
    if (tag == 1) {
        AddFixedBarCode(symbology, false);
    } else if (tag == 2) {
        convertBarCodeAction(symbology, false);
    } else {
        ShowInfo(plat::Format(QStringLiteral("Unrecognised Command: %d"), tag));
    }
}

// --- the actions of these commands ---------------------------------------------------

void TfrmWorkshop::bindItemActions()
{
    // An action that cannot be found by its name is passed over, so a form without it still binds
    // the others.
    const auto on = [this](const char* n, auto f) {
        if (QAction* a = Action(QLatin1String(n)))
            connect(a, &QAction::triggered, this, f);
    };
    // The Tag is read when the action is triggered, not here, so it may be set or changed after
    // binding. These actions create data fields; the next group creates fixed barcodes.
    for (const char* n : {"actAddDataField", "actBarCode128Field", "actBarcode25Field", "actBarCode39Field",
                          "actBarEAN13Field", "actBarEAN8Field", "actQRCodeField", "actDatamatrixField"})
        if (QAction* a = Action(QLatin1String(n)))
            connect(a, &QAction::triggered, this, [this, a] { AddNewDataField(a->property("Tag").toInt()); });
    for (const char* n : {"actBarCode128", "actBarCode2of5", "actBarCode3of9", "actEAN13", "actEAN8", "actQRCode",
                          "actDatamatrix"})
        if (QAction* a = Action(QLatin1String(n)))
            connect(a, &QAction::triggered, this, [this, a] { AddFixedBarCodeItem(a->property("Tag").toInt()); });
    on("actAddBarCode", [this] { AddFixedBarCode(0, true); });
    on("actAddFixedText_Deprecated", [this] { AddFixedText(nullptr, true); });
    on("actAddImage", [this] { AddPictureFromDialog(0); });
    on("actAddLogo", [this] { AddPictureFromDialog(1); });
    on("actAddWarningSymbol", [this] { AddPictureFromDialog(2); });
    on("actDeleteItems", [this] { actDeleteItemsExecute(); });
    on("actBringToFront", [this] { LayerCommand(0); });
    on("actBringForward", [this] { LayerCommand(1); });
    on("actSendBackward", [this] { LayerCommand(2); });
    on("actSendToBack", [this] { LayerCommand(3); });
    // Both pass target 0, and the flag makes the difference: true opens the selector, false turns
    // selected barcodes back into text after a question.
    on("actTextToBarcode", [this] { convertBarCodeAction(0, true); });
    on("actResetToText", [this] { convertBarCodeAction(0, false); });
    // The add-build command checks the limit and an empty last build first.
    if (QAction* a = Action(QStringLiteral("actAddBuild"))) {
        // Handlers this form connected earlier are removed first; otherwise one click would run
        // both and could add two builds.
        disconnect(a, &QAction::triggered, this, nullptr);
        connect(a, &QAction::triggered, this, [this] { actAddBuildExecute(); });
    }
}

// --- pictures -----------------------------------------------------------------------

namespace {

TWorkshopPictureDialog& pictureDialog()
{
    // Created at first use and shared by all forms, so a dialog set once holds for each of them.
    static TWorkshopPictureDialog d;
    return d;
}

} // namespace

// Replaces the file dialog for every form at once. Setting an empty one brings the standard Qt
// dialog back.
void TfrmWorkshop::SetPictureDialog(TWorkshopPictureDialog dialog) { pictureDialog() = std::move(dialog); }

QString TfrmWorkshop::PictureFilter()
{
    return QStringLiteral("All (*.png *.jpg *.jpeg *.bmp);;Portable Network Graphics (*.png);;JPEG Image File (*.jpg);;"
                          "JPEG Image File (*.jpeg);;Bitmaps (*.bmp)");
}

void TfrmWorkshop::AddPictureFromDialog(int kind)
{
    // Kind 1 is a logo, 2 a warning symbol, and any other value a plain image; folder and caption
    // follow the same rule.
    const QString folder = kind == 1 ? fSettings->LogoFolder : kind == 2 ? fSettings->SymbolFolder : fSettings->ImageFolder;
    // A start folder that does not exist would stand in the file name box.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // The remembered folder is used if it still exists, then the user's picture folder, then the
    // home folder.
    const QString start = !folder.isEmpty() && QFileInfo(folder).isDir() ? folder
                          : QFileInfo(pictures).isDir()                  ? pictures
                                                                         : QDir::homePath();
    const QString caption = kind == 1 ? QStringLiteral("Add Logo") : kind == 2 ? QStringLiteral("Add Warning Symbol")
                                                                              : QStringLiteral("Add Image");
    const QString file = pictureDialog() ? pictureDialog()(this, caption, start, PictureFilter())
                                         : QFileDialog::getOpenFileName(this, caption, start, PictureFilter(), nullptr,
                                                                        QFileDialog::ReadOnly);
    // An empty name means the dialog was cancelled; the remembered folder then stays as it was.
    if (file.isEmpty())
        return;
    AddImageItem(file);
    // The folder of the chosen file becomes the next start folder for images and for logos. For
    // warning symbols the configured folder stays in place.
    if (kind == 0)
        fSettings->SetImageFolder(QFileInfo(file).absolutePath());
    else if (kind == 1)
        fSettings->SetLogoFolder(QFileInfo(file).absolutePath());
}

void TfrmWorkshop::AddImageItem(const QString& fileName)
{
    // A missing file and a folder are both turned away before the mode or the job is touched.
    if (!QFileInfo(fileName).isFile())
        return;
    FDesignBox->SetMode(TDesignBoxMode::dbmSelect);
    EnsureCurrentLabel();
    TLabelDefinition* def = CurrentLabel();
    TJobSet* job = CurrentJob();
    if (!def || !fCurrentBrick || !job || !job->GraphicPool)
        return;
    // The picture joins the job's graphic pool; the field names it.
    std::unique_ptr<TPicture> picture = job->GraphicPool->GraphicFromFile(fileName, true, false);
    // The width is the divisor of the ratio below, so a picture without extent must not get that
    // far.
    if (!picture || picture->Width() <= 0 || picture->Height() <= 0)
        return;
    // The ratio is height by width: 400 by 200 pixels give 0.5. The size in millimetres assumes 96
    // pixels to the inch, so 96 pixels are 25.4 mm, while the label's measures are divided by 1000
    // to match.
    const double ratio = double(picture->Height()) / picture->Width();
    const workshop::TSizeMM size =
        workshop::FitPictureMM({picture->Width() * 25.4 / 96.0, picture->Height() * 25.4 / 96.0}, ratio,
                               {def->muWidth / 1000.0, def->muHeight / 1000.0});
    // Back from millimetres to the thousandths the job uses: 25.4 becomes 25400, and any finer
    // fraction is cut off.
    TQzBaseField* field = def->MakeGraphicField(0, 0, int32_t(size.Width * 1000), int32_t(size.Height * 1000),
                                                QString());
    if (!field)
        return;
    // The file name goes into both names of the field, the same name under which the picture was
    // read for the pool.
    field->SetCounterName(fileName);
    field->SetWheelName(fileName);
    if (auto* g = dynamic_cast<TQzGraphicField*>(field))
        g->SetLockAspect(true);
    // Fitted to the label the picture covers it: it goes behind what the
    // user placed there, so no text of the label disappears under it.
    workshop::MoveFieldLayers(def->FieldSet, {field}, 3);
    field->Altered = true;
    // Taken after the field has gone into the definition but before the refresh, while the brick
    // is still the one on the page.
    const TLabelPlace place = placeOf(fCurrentBrick);
    RefreshPage(false);
    if (TDesignLabelBrick* brick = labelAt(*FDesignBox, place))
        fCurrentBrick = brick;
    EnsureCurrentLabel();
    // The first copy found on the current label is selected and ends the search.
    for (TDesignBoxBaseItem* i : TDesignBoxHelper::GetItemsOfField(*FDesignBox, field))
        if (containerBrick(i) == fCurrentBrick) {
            FDesignBox->Items().DeselectAll();
            i->SetSelected(true);
            SelectItem(i, true);
            break;
        }
    UpdateObjectList();
    MarkDesignModified();
}
