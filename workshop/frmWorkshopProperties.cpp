// The edits of the designer's property pages: binding the controls and
// actions of the property panel (TWorkshopPropertyPanel, which builds them
// and shows the selection) to the changes of the selected items, their job
// fields and their twins. The rules themselves live in
// workshop/model/WorkshopProperties.
#include "workshop/frmWorkshop.h"

#include "designer/DesignBoxCanvas.h"
#include "designer/DesignBoxPicture.h"
#include "designer/DesignBoxShapes.h"
#include "designer/DesignBoxUnits.h"
#include "designer/ui/DesignBoxWidget.h"
#include "designitems/DesignBoxHelper.h"
#include "designitems/Design_Ridurado_Barcodes.h"
#include "designitems/Design_Ridurado_Functions.h"
#include "designitems/ui/DesignItemListDelegates.h"
#include "barcodes/functions_ecc200.h"
#include "barcodes/ui/functions_ecc200Ui.h"
#include "document/JobSet.h"
#include "document/GraphicField.h"
#include "document/TextField.h"
#include "foundation/ProductInfo.h"
#include "foundation/TimeTrack.h"
#include "foundation/Utils.h"
#include "foundation/ui/Confirm.h"
#include "foundation/ui/dlgConfirm.h"
#include "platform/rtl/Format.h"
#include "foundation/ui/Ribbon.h"
#include "workshop/dlgRadio.h"
#include "workshop/model/WorkshopProperties.h"
#include "workshop/model/WorkshopSwatch.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// An update bracket of the window for a scope.
struct TPropWindowUpdate {
    // The destructor closes the bracket on early returns too. While it is open, controls can be
    // set from code: the handlers here test IsUpdating() and ignore the signals this causes.
    explicit TPropWindowUpdate(TfrmWorkshop* w) : fW(w) { fW->BeginUpdate(); }
    ~TPropWindowUpdate() { fW->EndUpdate(); }
    TfrmWorkshop* fW;
};

// Gives null for a null item or one of another type. T may also be an interface such as
// IFieldObject, which the item's concrete class implements beside its item base.
template <class T>
T* propAs(TDesignBoxBaseItem* item)
{
    return dynamic_cast<T*>(item);
}

// What the property panel asks of the window.
TWorkshopPropertyHost propertyHost(TfrmWorkshop* w)
{
    // The lambdas hold the bare window pointer and look things up when called, so the host must
    // not be used after the window is gone.
    TWorkshopPropertyHost host;
    host.Window = w;
    host.Action = [w](const QString& name) { return w->Action(name); };
    host.Group = [w](const QString& name) { return w->RibbonGroup(name); };
    host.Box = [w]() -> TDesignBoxWidget& { return w->DesignBox(); };
    host.Unit = [w] { return w->MeasurementUnit(); };
    host.Button = [w](const QString& name) { return w->Control<QToolButton>(name); };
    host.Labels = [w] { return w->Controls<QLabel>(); };
    // The panel opens and closes the window's own update bracket through this one call, so a call
    // with true needs a later one with false, or the handlers stay silent.
    host.Updating = [w](bool open) {
        if (open)
            w->BeginUpdate();
        else
            w->EndUpdate();
    };
    return host;
}

} // namespace

void TfrmWorkshop::initPropertyPages()
{
    // An action already set, or one found by name, is kept. Otherwise one is made with the window
    // as its parent and the same object name.
    if (!actDeleteItems) {
        actDeleteItems = Action(QStringLiteral("actDeleteItems"));
        if (!actDeleteItems) {
            actDeleteItems = new QAction(QStringLiteral("Delete"), this);
            actDeleteItems->setObjectName(QStringLiteral("actDeleteItems"));
            addAction(actDeleteItems);
        }
    }
    // The panel must exist before the two bind calls: they connect to its signals and capture
    // lambdas that read its controls.
    fProps = new TWorkshopPropertyPanel(propertyHost(this), {pageObjectProps, pageTextFormat, pageBarCodeProperties,
                                                             pageShapes, pageSettings});
    bindNumericControls();
    bindPropertyActions();
}

// The commands of the catalogue whose work is the property panel's.
void TfrmWorkshop::bindPropertyActions()
{
    // Connects the actions of one category to one routine and hands over the action's tag as the
    // argument. The actions must therefore exist by now; one added later stays unconnected.
    const auto tagged = [this](const char* category, std::function<void(int)> run) {
        for (QAction* a : Actions())
            // The space-equally pair is of the category too, with tag 0.
            if (a->property("Category").toString() == QLatin1String(category) &&
                !a->objectName().startsWith(QLatin1String("actSpaceEqually")))
                connect(a, &QAction::triggered, this, [this, a, run] {
                    // The tag is read when the action fires, so a tag changed after binding still
                    // counts.
                    if (!IsUpdating())
                        run(a->property("Tag").toInt());
                });
    };
    // Tags 0 to 11 go straight through as operation numbers of AlignSelection. The two spacing
    // commands are bound by name further down, with 12 and 13.
    tagged("Align", [this](int tag) { AlignSelection(tag); });
    tagged("SizeTo", [this](int tag) { SizeSelectionTo(tag); });
    // Here the tag is the angle itself, and the check box is read at the moment of the click.
    tagged("Rotation", [this](int angle) { SetRotation(angle, fProps->chkResizeOnRotate->isChecked()); });
    // Binds one action by name. A name without an action is passed over silently, so a window
    // lacking the command still starts.
    const auto on = [this](const char* name, std::function<void()> run) {
        if (QAction* a = Action(QLatin1String(name)))
            connect(a, &QAction::triggered, this, [this, run] {
                if (!IsUpdating())
                    run();
            });
    };
    on("actArrangeHorz", [this] { ArrangeFields(false); });
    on("actArrangeVert", [this] { ArrangeFields(true); });
    // The spacing actions carry tag 0, which would mean "align left sides", so their operation
    // numbers are given here.
    on("actSpaceEquallyHorz", [this] { AlignSelection(12); });
    on("actSpaceEquallyVert", [this] { AlignSelection(13); });
}

// --- filling the controls ---------------------------------------------------

void TfrmWorkshop::initControls()
{
    // Filling the lists changes the controls. The bracket keeps those changes from coming back as
    // edits of the selection.
    BeginUpdate();
    TProfiler& p = Profiler();
    // Comes first, since FillLists and the later ApplyMeasurementUnit both need the panel.
    initPropertyPages();
    fProps->FillLists(p);
    p.Start(QStringLiteral("   CSV Import Action Switch"));
    // Thermal jobs import GS1 data from CSV through the same button and entry.
    {
        // With no current job the plain CSV import is used.
        const bool thermal = CurrentJob() && CurrentJob()->Thermal();
        QAction* plain = Action(QStringLiteral("actImportCSV"));
        QAction* gs1 = Action(QStringLiteral("actImportCSVGS1"));
        // "from" is the action to be taken out of the menus and "to" the one that takes its place.
        // For a thermal job, from is actImportCSV and to is actImportCSVGS1.
        QAction* from = thermal ? plain : gs1;
        QAction* to = thermal ? gs1 : plain;
        if (plat::TRibbonGroup* import = RibbonGroup(QStringLiteral("tbImport")))
            for (QToolButton* b : import->ActionButtons())
                if (b->objectName() == QLatin1String("btnImportCSV") || b->defaultAction() == plain) {
                    // Once named, the button is found again on a later run even though its default
                    // action may then be the GS1 one.
                    b->setObjectName(QStringLiteral("btnImportCSV"));
                    b->setDefaultAction(to);
                    break;
                }
        for (QMenu* m : mnuDesigner->findChildren<QMenu*>())
            for (QAction* entry : m->actions())
                if (entry == from) {
                    // Inserting before removing keeps the entry's place in the menu. A menu that
                    // already shows the wanted action has no "from" entry and stays as it is.
                    m->insertAction(entry, to);
                    m->removeAction(entry);
                    break;
                }
    }
    p.Start(QStringLiteral("   Init DPI Aware Controls"));
    pnlDesign->CompactWidth = ScaleForDpi(30);
    p.Stop(QStringLiteral("   Init DPI Aware Controls"));
    EndUpdate();
    // Runs after the lists are filled and the bracket is closed; it opens a bracket of its own for
    // the part that needs one.
    ApplyMeasurementUnit();
}

void TfrmWorkshop::ApplyMeasurementUnit()
{
    // The inherited part runs even when there is no panel yet; the rest needs the panel's
    // controls.
    TfrmBaseBuildSettings::ApplyMeasurementUnit();
    if (!fProps)
        return;
    const TDesignMeasurementUnit unit = MeasurementUnit();
    BeginUpdate();
    TDesignBoxRulerOptions& rulers = FDesignBox->RulerOptions();
    // Units other than millimetres share the imperial rulers.
    rulers.SetMeasurementSystem(unit == unitMM ? TDesignMeasurementSystem::dbMetric
                                               : TDesignMeasurementSystem::dbImperial);
    fProps->ShowUnit(unit);
    EndUpdate();
    // The values come afresh from the items and from the grid size, which is kept in thousandths
    // of a millimetre. A change of unit so alters what is shown and not what is stored.
    const TDesignBoxItemArray selected = FDesignBox->getSelectedItemsArray();
    fProps->ShowDimensions(selected);
    fProps->ShowNumbers(selected, fSettings->GridSizeMu);
}

// --- showing the selection --------------------------------------------------

void TfrmWorkshop::RefreshBarcodeProperties(TDesignBoxBaseItem* item)
{
    // A null item or one that is no barcode hides the page and leaves its controls untouched.
    auto* bc = propAs<TDesignBarCode>(item);
    Ribbon1->SetPageVisible(pageBarCodeProperties, bc != nullptr);
    if (!bc)
        return;
    const int type = bc->BarcodeType();
    fProps->SelectBarcodeType(type);
    if (TBaseBarCodeProps* p = bc->Properties()) {
        SetCheckedActionImage(fProps->actTextBelow, p->TextBelow(), false);
        // Cut-in text is the opposite of wide text and needs text below the bars. The QuietZone
        // edit turns the action's state back into the wide-text flag the same way.
        SetCheckedActionImage(fProps->actCutInText, p->TextBelow() && !p->WideText(), false);
    }
    // The two-dimensional types have no bars for the text to cut into, so the command is greyed
    // for them.
    fProps->actCutInText->setEnabled(type != bcCode2D && type != bcDataMatrix && type != bcGS1DataMatrix);
    if (tbTextBelowCntnr)
        tbTextBelowCntnr->setVisible(type != bcCodeEAN13 && type != bcCodeEAN8);
    // An item that offers both interfaces counts as dynamic, and its data group stays hidden.
    const bool fixed = propAs<IFixedTextFieldObject>(item) && !propAs<IDynamicFieldObject>(item);
    const auto show = [this](const char* name, bool on) {
        if (plat::TRibbonGroup* g = RibbonGroup(QLatin1String(name)))
            g->setVisible(on);
    };
    show("tbBarCodeData", fixed);
    // The groups overlap. A bcDataMatrix shows both this one and the Data Matrix group, a
    // bcGS1DataMatrix just the latter, and a bcCode2D this one and the QR group.
    show("tb2DProps", type == bcNone || type == bcCode2D || type == bcDataMatrix);
    show("tbDataMatrixProps", type == bcDataMatrix || type == bcGS1DataMatrix);
    show("tbQRCodeProps", type == bcCode2D);
}

// --- property changes -------------------------------------------------------

void TfrmWorkshop::UpdateDesignItemsFont(const TFieldFontInfo& info)
{
    workshop::UpdateDesignItemsFont(*FDesignBox, CurrentJob(), info);
}

void TfrmWorkshop::SetBrushStyle(TBrushStyle style)
{
    // The rule returns how many items changed, so a style that changes nothing leaves the design
    // unmodified.
    if (workshop::SetBrushStyle(*FDesignBox, style) > 0)
        MarkDesignModified();
}

bool TfrmWorkshop::SetBrushColor(TColor colour)
{
    // Returns whether something changed and leaves marking the design as modified to the caller.
    const workshop::TFillChange r = workshop::SetBrushColour(*FDesignBox, CurrentJob(), colour);
    {
        // Colouring a clear brush or background gives it a style as well, so the list and the
        // action must follow. In the bracket, these changes do not come back as new edits.
        TPropWindowUpdate w(this);
        if (r.BrushWasClear)
            fProps->cmbBrushStyle->setCurrentIndex(0);
        if (r.BackgroundWasClear)
            fProps->actTBSTextOnly->setChecked(true);
    }
    // Both buttons take the colour as the last one chosen, even if no item changed.
    fProps->SetColourButtonGlyph(fProps->btnTextColourBG, colour, 1);
    fProps->SetColourButtonGlyph(fProps->btnFillColour, colour, 1);
    return r.Changed > 0;
}

void TfrmWorkshop::SetRotation(int angle, bool resize)
{
    // The items are collected first and rotated last, so a cancelled question leaves the selection
    // as it was.
    workshop::TRotationSet set = workshop::CollectRotation(*FDesignBox);
    if (set.PngCount > 0) {
        // 0 cancels, 1 rotates the whole set, 2 leaves the PNG images out. A RotationQuestion
        // handler, when set, answers in these numbers in place of the dialog.
        int answer = 0;
        if (RotationQuestion) {
            answer = RotationQuestion(set.PngCount, set.AllPng());
        } else {
            const QString prompt = plat::Format(QStringLiteral("Your selection contains %d PNG images. Rotating a "
                                                               "transparent PNG image will remove transparency. "
                                                               "Please choose an option."),
                                                set.PngCount);
            // With nothing but PNG images selected, the button to exclude them is not offered, as
            // no item would be left to rotate.
            const int r = set.AllPng()
                              ? ConfirmDialog(this, prompt, QStringLiteral("Vuzer Ovodirod"), {mbYes, mbCancel},
                                              {QStringLiteral("Yes, Rotate"), QStringLiteral("Cancel")}, mbCancel, 2,
                                              ProductInfo().ApplicationTitle)
                              : ConfirmDialog(this, prompt, QStringLiteral("Vuzer Ovodirod"), {mbYes, mbNo, mbCancel},
                                              {QStringLiteral("Yes, Rotate All"), QStringLiteral("Exclude PNG Images"),
                                               QStringLiteral("Cancel")},
                                              mbCancel, 2, ProductInfo().ApplicationTitle);
            // A result other than yes or no, such as a closed dialog, counts as cancel.
            answer = r == plat::mrYes ? 1 : r == plat::mrNo ? 2 : 0;
        }
        if (answer == 0)
            return;
        if (answer == 2)
            workshop::ExcludePngImages(set);
    }
    workshop::ApplyRotation(*FDesignBox, set.Items, angle, resize);
    MarkDesignModified();
}

void TfrmWorkshop::LockAspectExecute(bool on)
{
    // Showing the new state below may fire the lock action again; the bracket and this test stop
    // that second round.
    if (IsUpdating())
        return;
    {
        TPropWindowUpdate w(this);
        fProps->ShowLockAspect(on);
        // The items are changed before the images are refreshed, while the bracket is still open.
        workshop::SetLockAspect(*FDesignBox, on);
        fProps->UpdateLockAspectImages();
    }
    MarkDesignModified();
}

void TfrmWorkshop::SetTextBackground(int style)
{
    TDesignBoxBaseItem* first = nullptr;
    // Clamping keeps the cast within the three styles: -1 becomes 0 and 5 becomes 2.
    workshop::SetTextBackground(*FDesignBox, TTextBackgroundStyle(std::clamp(style, 0, 2)), &first);
    MarkDesignModified();
}

void TfrmWorkshop::SetFontStyle(plat::FontStyle style, bool on)
{
    // Works on a copy of the current font, so its name, size and other style bits survive.
    // Switching bold on for an italic font adds one bit and gives bold italic; switching it off
    // clears just that bit.
    plat::Font f = FieldFont().Font();
    f.Style = on ? (f.Style | style) : (f.Style & ~plat::FontStyles(style));
    // The font info must have the new font before the next call, which passes it on to the items.
    fFieldFontInfo->SetFont(&f);
    UpdateDesignItemsFont(*fFieldFontInfo);
    UpdateFontControls();
    // Without a current field, just the font info and the selected items take the style.
    if (CurrentField())
        ApplyFieldFont(this, &f, false, int(fFieldFontInfo->getAutoSizeFont()));
    MarkDesignModified();
}

void TfrmWorkshop::ApplyFontSizeEdit()
{
    if (IsUpdating())
        return;
    // ShownToMu yields thousandths of a millimetre and the font info wants millimetres. With
    // millimetres shown, 3.5 becomes 3500 and then 3.5 again.
    const double mm = workshop::ShownToMu(fProps->spinFontSize->value(), MeasurementUnit()) / 1000.0;
    fFieldFontInfo->SetFitSizeMM(mm);
    // The current field takes the size directly, before the selected items are updated from the
    // same font info.
    if (TQzTextField* f = CurrentField())
        fFieldFontInfo->toField(*f);
    UpdateDesignItemsFont(*fFieldFontInfo);
    // The size just set is shown again in the automatic-size action and the size list; the bracket
    // keeps this from starting another font edit.
    TPropWindowUpdate w(this);
    fProps->actFontAutoSize->setChecked(fFieldFontInfo->AutoSize());
    fProps->cmbFontSize->setCurrentText(QString::number(fFieldFontInfo->GetFitSize()));
}

void TfrmWorkshop::ShowFont()
{
    // Can be called before the panel is built, and then does nothing.
    if (fProps)
        fProps->ShowFont(FieldFont().Font());
}

void TfrmWorkshop::ShowFieldFontInfo()
{
    if (fProps)
        fProps->ShowFieldFont(*fFieldFontInfo);
}

void TfrmWorkshop::ArrangeFields(bool vertical)
{
    // Stays -1 unless a choice is made; ArrangeChoice, when set, stands in for the dialog. The
    // number is the position in the dialog's list, from 0 for text only to 3 for all objects, so
    // the order of the entries matters.
    int choice = -1;
    if (ArrangeChoice)
        choice = ArrangeChoice();
    else
        if (!ShowRadioChoice(this, QStringLiteral("Arrange Item Types"),
                             QStringLiteral("Select which type of items to arrange"), 0,
                             {QStringLiteral("Text objects only"), QStringLiteral("Text and barcode objects"),
                              QStringLiteral("All data fields"), QStringLiteral("All objects")},
                             0, choice))
            choice = -1;
    if (choice < 0)
        return;
    // Sets up the current label before fCurrentBrick is handed to the two calls below.
    EnsureCurrentLabel();
    // Looks first whether there is anything to arrange. With no candidates the routine ends before
    // moving an item or marking the design.
    const TDesignBoxItemArray items = workshop::ArrangeCandidates(*FDesignBox, fCurrentBrick, choice);
    if (items.empty())
        return;
    const std::vector<TQzBaseField*> fields = workshop::ArrangeItems(*FDesignBox, fCurrentBrick, choice, vertical);
    // Arranged items need not have data fields, so the callback is left out when the list is
    // empty, while the design still counts as modified.
    if (AfterFieldsChanged && !fields.empty())
        AfterFieldsChanged(this, fields);
    MarkDesignModified();
}

namespace {

// A selection to align or size: something selected, all on one label (the
// user is told when not).
bool selectionOnOneLabel(TDesignBox& box)
{
    // An empty selection is refused without a message; the message is for items on different
    // labels.
    if (box.SelCount() == 0)
        return false;
    if (workshop::SelectionOnOneLabel(box))
        return true;
    ShowInfo(QStringLiteral("All selected objects must be on the same label."), QStringLiteral("Vuzer Ovodirod"),
             ProductInfo().ApplicationTitle);
    return false;
}

} // namespace

void TfrmWorkshop::AlignSelection(int operation)
{
    // The range test protects the table below, and a selection that passes has at least one item,
    // so front() is valid later.
    if (operation < 0 || operation > 13 || !selectionOnOneLabel(*FDesignBox))
        return;
    // The order is fixed by the tags of the align actions. Operation 2 aligns top sides within the
    // selection, and operation 8, less 6, picks the same entry for the label.
    static const TItemAlignment kAlign[] = {TItemAlignment::ialLeftSides,   TItemAlignment::ialRightSides,
                                            TItemAlignment::ialTopSides,    TItemAlignment::ialBottomSides,
                                            TItemAlignment::ialVertCenters, TItemAlignment::ialHorzCenters};
    // Operations 0-5 align the selection, 6-11 the same to its label.
    TDesignBoxItemArray selected = FDesignBox->getSelectedItemsArray();
    {
        TDesignBoxUpdateGuard update(*FDesignBox);
        if (operation < 6) {
            FDesignBox->AlignItems(kAlign[operation]);
        } else if (operation < 12) {
            // The first item decides the label. If it is no field, the current label is used; a
            // field without a container leaves the selection unaligned.
            auto* f = propAs<IFieldObject>(selected.front());
            if (TDesignBoxBaseItem* label = f ? f->GetContainer() : fCurrentBrick)
                FDesignBox->AlignTo(kAlign[operation - 6], label);
        } else if (operation == 12) {
            FDesignBox->SpaceEqually(selected);
        } else {
            FDesignBox->SpaceEquallyVert(selected);
        }
    }
    // Done after the guard has closed, so that the boxes show the final positions before these are
    // stored.
    fProps->ShowDimensions(selected);
    StoreSelectionGeometry(selected);
}

void TfrmWorkshop::SizeSelectionTo(int kind)
{
    // Kinds 0 to 2 set the width and 3 to 5 the height, in the order largest, smallest, as the
    // label.
    if (kind < 0 || kind > 5 || !selectionOnOneLabel(*FDesignBox))
        return;
    TDesignBoxItemArray selected = FDesignBox->getSelectedItemsArray();
    {
        TDesignBoxUpdateGuard update(*FDesignBox);
        if (kind == 2 || kind == 5) {
            auto* f = propAs<IFieldObject>(selected.front());
            // A field without a container falls back to the current label, and with no label at
            // all no item is sized.
            TDesignBoxBaseItem* label = f && f->GetContainer() ? f->GetContainer() : fCurrentBrick;
            if (label) {
                using O = TItemSizeOption;
                // Just one direction is changed; the other is passed as unchanged.
                FDesignBox->SizeItemsTo(kind == 2 ? O::izoLargest : O::izoUnchanged,
                                        kind == 5 ? O::izoLargest : O::izoUnchanged, label);
                // An item as wide as the label must also start at its edge, or it would stick out.
                // With a label at 10 mm and 50 mm wide, an item left at 15 mm would end at 65 mm;
                // moved to 10 it ends at 60 with the label.
                for (TDesignBoxBaseItem* i : selected)
                    if (kind == 2)
                        i->SetLeftMM(label->LeftMM());
                    else
                        i->SetTopMM(label->TopMM());
            }
        } else {
            using O = TItemSizeOption;
            // Both tables are indexed by kind: 0 gives the largest width and an unchanged height,
            // 4 an unchanged width and the smallest height. The entries for 2 and 5 are fillers,
            // as the branch above takes those kinds.
            const O widths[] = {O::izoLargest, O::izoSmallest, O::izoUnchanged,
                                O::izoUnchanged, O::izoUnchanged, O::izoUnchanged};
            const O heights[] = {O::izoUnchanged, O::izoUnchanged, O::izoUnchanged,
                                 O::izoLargest, O::izoSmallest, O::izoUnchanged};
            FDesignBox->SizeItems(widths[kind], heights[kind]);
        }
    }
    fProps->ShowDimensions(selected);
    StoreSelectionGeometry(selected);
}

void TfrmWorkshop::ShowSplits() { ShowSplitCounts(GetSplitAcross(), GetSplitDown()); }

void TfrmWorkshop::ShowSplitCounts(int across, int down)
{
    // The counts are kept as properties of the window as well, so they are recorded even where the
    // two edit boxes do not exist. The bracket hides the boxes' change signals from handlers that
    // test it.
    TPropWindowUpdate w(this);
    setProperty("SplitAcross", across);
    setProperty("SplitDown", down);
    if (edAcross && edAcross->value() != across)
        edAcross->setValue(across);
    if (edDown && edDown->value() != down)
        edDown->setValue(down);
}

void TfrmWorkshop::MarkDesignModified()
{
    // The flag is set before the callback runs, so a handler that looks at it sees the design as
    // modified.
    fDesignModified = true;
    if (fSettings->LiveUpdateTemplate && AfterUpdateTemplate)
        AfterUpdateTemplate(this);
}

// --- the numeric controls ---------------------------------------------------

namespace {

// An edit of the panel that changes the selected items, their fields and
// twins: how many changed (-1: not such an edit, or nothing to do).
int applyItemEdit(TDesignBox& box, TJobSet* job, const TWorkshopPropertyPanel& panel, TPropertyEdit edit,
                  double value)
{
    using E = TPropertyEdit;
    using H = TDesignBoxHelper;
    // List positions, flags and whole numbers arrive as double as well; the cast drops a fraction,
    // so 2.9 gives 2.
    const int v = int(value);
    // Takes the value as millimetres and cuts it to whole thousandths: 0.35 becomes about 350.
    // Just the line widths use it.
    const int32_t mu = int32_t(std::trunc(value * 1000));
    switch (edit) {
    case E::CharRotation: return workshop::SetCharRotation(box, v);
    // In these calls -1, or false after a direction, stands for the part this edit leaves alone,
    // so changing the head keeps the stem.
    case E::ArrowHead: return H::updateArrow(box, v, -1, TDesignDirection::adRight, false);
    case E::ArrowStem: return H::updateArrow(box, -1, v, TDesignDirection::adRight, false);
    // A list without a current entry reports -1, which must not be cast to an enum value.
    case E::ArrowDirection: return v < 0 ? -1 : H::updateArrow(box, -1, -1, TDesignDirection(v), true);
    case E::CharSpacing: return H::updateCharSpacing(box, v);
    case E::CharWidth: return H::updateCharWidth(box, v);
    case E::CornerRadius: return H::updateCornerRadius(box, value);
    case E::DividerWidth: return H::updateDivider(box, mu, TDesignOrientation::doHorz, false);
    case E::DividerOrientation: return v < 0 ? -1 : H::updateDivider(box, -1, TDesignOrientation(v), true);
    case E::PenWidth: return H::updatePen(box, job, plat::clNone, mu, TPenStyle::psUserStyle);
    // Rows and columns are set together, so both are read from their boxes and the passed value is
    // not used.
    case E::Grid: return H::updateGrid(box, panel.spinGridColumns->value(), panel.spinGridRows->value());
    case E::StarPoints: return H::updateStar(box, v, -1);
    case E::StarDepth: return H::updateStar(box, -1, v);
    case E::PolygonSides: return H::updatePolygon(box, v, false, false);
    // The two lists run in opposite senses: here the second entry gives true, for the thunderbolt
    // the first.
    case E::GroundStyle: return v < 0 ? -1 : H::updateElectricalGround(box, v == 1);
    case E::Thunderbolt: return v < 0 ? -1 : H::updateThunderbolt(box, v == 0);
    case E::QRErrorCorrection: return v < 0 ? -1 : H::updateQRCode(box, TErrorCorrectionOrdinal(v));
    case E::QuietZone:
        // The update sets the text flags along with the quiet zone, so the present state of both
        // actions is sent too. Cut-in is negated because the parameter means wide text.
        return H::updateBarCode(box, panel.actTextBelow->isChecked(), !panel.actCutInText->isChecked(), v,
                                plat::clNone);
    default: return -1;
    }
}

} // namespace

// The panel's boxes, sliders and lists, and the text commands.
void TfrmWorkshop::bindNumericControls()
{
    // The panel reports its edits through this one signal. Changes made while the window fills the
    // controls are dropped here, before they reach an item.
    connect(fProps, &TWorkshopPropertyPanel::edited, this, [this](TPropertyEdit edit, double value) {
        if (!IsUpdating())
            ApplyPropertyEdit(edit, value);
    });
    connect(fProps, &TWorkshopPropertyPanel::textEdited, this, &TfrmWorkshop::ApplyTextEdit);
    // A swatch, or the colour dialog ("More Colours…").
    connect(fProps, &TWorkshopPropertyPanel::colourChosen, this, [this](QToolButton* b, bool swatch, uint colour) {
        if (!IsUpdating())
            ColourButtonChosen(b, swatch, colour);
    });
    initTextCommands();
}

void TfrmWorkshop::ApplyPropertyEdit(TPropertyEdit edit, double value)
{
    using E = TPropertyEdit;
    const int v = int(value);
    switch (edit) {
    case E::Angle:
    case E::ResizeOnRotate: SetRotation(v, true); return;
    // The value is not passed on: the font size and the dimensions are read from their boxes, in
    // the unit shown.
    case E::FontSize: ApplyFontSizeEdit(); return;
    case E::GridSize:
        // Stored in thousandths of a millimetre, whatever the unit shown; the view settings are
        // applied afterwards so that the canvas takes the new grid.
        fSettings->GridSizeMu = workshop::ShownToMu(value, MeasurementUnit());
        ApplyViewSettings();
        return;
    case E::Units:
        // A new unit rewrites the numbers in the panel, and the bracket keeps those from being
        // taken for edits.
        BeginUpdate();
        SetMeasurementUnit(ToggleToMeasurementUnit(v == 1));
        EndUpdate();
        return;
    case E::BrushStyle: {
        TBrushStyle s = TBrushStyle::bsSolid;
        // The style goes by the name stored with the list entry and not by its position. An
        // unknown name changes nothing.
        if (workshop::BrushStyleFromName(fProps->cmbBrushStyle->itemData(v).toString(), s))
            SetBrushStyle(s);
        return;
    }
    case E::BarcodeType: ChangeBarcodeType(v); return;
    case E::Dimension: ApplyDimensionEdit(); return;
    case E::PenStyle: cmbPenStyleChange(v); return;
    case E::LegacyShape: cmbLegacyShapeTypeChange(v); return;
    case E::DataMatrixShapeSize: cmbDMShapeSizeSelect(v); return;
    case E::PixelMode: cmbPixelModeSelect(v); return;
    case E::Bold: SetFontStyle(plat::fsBold, v != 0); return;
    case E::Italic: SetFontStyle(plat::fsItalic, v != 0); return;
    case E::Underline: SetFontStyle(plat::fsUnderline, v != 0); return;
    case E::StrikeOut: SetFontStyle(plat::fsStrikeOut, v != 0); return;
    case E::LockAspect: LockAspectExecute(v != 0); return;
    case E::TextBackground: SetTextBackground(v); return;
    case E::BarcodeAlignment: setBarCodeAlignment(v); return;
    case E::BarcodeColour:
    case E::ShapeColour: ChooseSymbolColour(edit == E::BarcodeColour); return;
    default:
        // Both -1, for an edit not handled or without a choice, and 0, for no item changed, leave
        // the design unmodified.
        if (applyItemEdit(*FDesignBox, CurrentJob(), *fProps, edit, value) > 0)
            MarkDesignModified();
    }
}

void TfrmWorkshop::ChangeBarcodeType(int index)
{
    if (index < 0)
        return;
    // The type is stored with the entry, so the order of the list is free.
    const int type = fProps->cmbBarCodeType->itemData(index, Qt::UserRole).toInt();
    // "Text" turns the barcodes into text fields, as the convert menu's
    // entry does; the header holds one text only.
    if (type == 0) {
        // The header test needs the current label, so it is made sure of first.
        EnsureCurrentLabel();
        if (fCurrentBrick && fCurrentBrick->GetisHeader())
            ShowInfo(QStringLiteral("Barcodes cannot be converted to a text field.\n"
                                    "There can be only one text field on the header"),
                     QStringLiteral("Add fixed text"));
        else
            convertBarCodeAction(0, false);
        // Declined or refused, the list shows the barcode's own type again.
        const TDesignBoxItemArray selected = FDesignBox->getSelectedItemsArray();
        // After a conversion that went through, the first selected item may no longer be a
        // barcode, and the same call then hides the barcode page.
        if (!selected.empty())
            RefreshBarcodeProperties(selected.front());
        return;
    }
    TDesignBoxItemArray changed;
    {
        TDesignBoxUpdateGuard update(*FDesignBox);
        // In a mixed selection the items that are not barcodes are passed over, and they stay out
        // of the list handed to the twins.
        for (TDesignBoxBaseItem* item : FDesignBox->getSelectedItemsArray())
            if (auto* bc = propAs<TDesignBarCode>(item)) {
                bc->SetBarcodeType(bcFontType(type));
                // Writes the item to its job field, so it must follow the change of type or the
                // field would keep the old one.
                bc->toField();
                changed.push_back(item);
            }
        // Twins are brought in line while the guard is still open. Both sides are tested, since a
        // twin need not be a barcode.
        TDesignBoxHelper::ReplicateToTwins(*FDesignBox, changed,
                                           [](TDesignBox&, TDesignBoxBaseItem* s, TDesignBoxBaseItem* t) {
                                               auto* a = propAs<TDesignBarCode>(s);
                                               auto* c = propAs<TDesignBarCode>(t);
                                               if (a && c)
                                                   c->SetBarcodeType(a->BarcodeType());
                                           });
    }
    if (!changed.empty()) {
        // The first changed barcode decides which groups the page shows for the new type.
        RefreshBarcodeProperties(changed.front());
        MarkDesignModified();
    }
}

void TfrmWorkshop::ApplyDimensionEdit()
{
    // The boxes describe one item. Applied to several, they would put them on top of each other in
    // one size.
    if (FDesignBox->SelCount() != 1)
        return;
    TDesignBoxItemArray selected = FDesignBox->getSelectedItemsArray();
    TDesignBoxBaseItem* item = selected.front();
    // The boxes show positions relative to the label, so its origin is added. With the label at
    // 20000 and 5 mm in the left box, the item goes to 20000 + 5000 = 25000. Without a container
    // the offset is 0.
    int32_t ox = 0, oy = 0;
    if (auto* f = propAs<IFieldObject>(item); f && f->GetContainer()) {
        ox = f->GetContainer()->muPos().x;
        oy = f->GetContainer()->muPos().y;
    }
    const TDesignMeasurementUnit unit = MeasurementUnit();
    {
        TDesignBoxUpdateGuard update(*FDesignBox);
        SetItemMuBounds(item, ox + workshop::ShownToMu(fProps->edtLeft->value(), unit),
                        oy + workshop::ShownToMu(fProps->edtTop->value(), unit),
                        workshop::ShownToMu(fProps->edtWidth->value(), unit),
                        workshop::ShownToMu(fProps->edtHeight->value(), unit));
    }
    // Follows the closing of the guard, so the fields get the bounds the item has in the end.
    StoreSelectionGeometry(selected);
}

// --- text and barcode conversion, two-dimensional barcodes ------------------

void TfrmWorkshop::ConvertField(TQzBaseField* oldField, TQzBaseField* newField)
{
    TfrmBaseBuildSettings::ConvertField(oldField, newField);
    TJobSet* j = CurrentJob();
    // The inherited conversion has run by now; without a job, or with the same field twice, there
    // are no items to exchange.
    if (!j || !oldField || !newField || oldField == newField)
        return;
    // The callers have usually replaced it already; a second call finds nothing.
    ReplaceField(oldField, newField);
    // The current field must move on before items are made and selected, or later edits would go
    // to the field just replaced.
    if (CurrentBaseField() == oldField)
        SetCurrentBaseField(newField);
    workshop::TFieldItemSource source;
    source.Handlers = FieldHandlers();
    source.LabelColour = fSettings->getActiveLabelColour();
    source.FieldOutline = fSettings->FieldOutline;
    source.FieldColouring = fSettings->FieldColouring;
    const workshop::TFieldConversionResult r = workshop::ConvertFieldItems(*FDesignBox, *j, oldField, newField, source);
    // The old field had no items on the canvas, so there is nothing to select or clean up.
    if (r.Made.empty())
        return;
    // The replaced items wait hidden for the clean-up; nothing here may keep them.
    for (size_t i = 0; i < r.Replaced.size(); ++i) {
        // The two lists run in parallel: Made[i] takes the place of Replaced[i]. Replacing in
        // position keeps the order of the user objects and of the selection history.
        std::replace(fUserObjects.begin(), fUserObjects.end(), r.Replaced[i], r.Made[i]);
        std::replace(fSelectionHistory.begin(), fSelectionHistory.end(), r.Replaced[i], r.Made[i]);
    }
    UpdateObjectList();
    // Selection moves to the new item just when one of the converted items had been selected.
    if (r.FirstSelected)
        SelectItem(r.FirstSelected);
    // Comes last, once the lists and the selection no longer point to the replaced items.
    StartCleanUp();
}

void TfrmWorkshop::setBarCodeAlignment(int alignment)
{
    if (workshop::SetBarCodeAlignment(*FDesignBox, ClampAlignment(alignment)) > 0)
        MarkDesignModified();
}

void TfrmWorkshop::cmbPixelModeSelect(int index)
{
    // An index of -1 means no entry, which the clamp below would otherwise turn into a real mode.
    if (IsUpdating() || index < 0)
        return;
    if (workshop::SetPixelMode(*FDesignBox, ClampPixelMode(index)) > 0)
        MarkDesignModified();
}

void TfrmWorkshop::UpdateDataMatrixShapeSizes()
{
    if (fProps)
        fProps->ShowDataMatrixSizes();
}

void TfrmWorkshop::cmbDMShapeSizeSelect(int index)
{
    if (IsUpdating() || index < 0)
        return;
    // Kind 1 is an entry for a size and kind 2 one for a shape; entries of another kind, or with
    // no kind stored, which reads as 0, are ignored.
    const int kind = fProps->cmbDMShapeSize->itemData(index, ecc200KindRole).toInt();
    const int value = fProps->cmbDMShapeSize->itemData(index, ecc200ValueRole).toInt();
    if (kind != 1 && kind != 2)
        return;
    bool setShape = kind == 2, setSize = kind == 1;
    // Both start as automatic, the value sent when an automatic choice sets the other property
    // too. A fixed size sends setSize alone; ecc200_autosize sends both flags, with shape_auto as
    // the shape.
    TECC200Shape shape = shape_auto;
    TECC200Size size = ecc200_autosize;
    if (setShape) {
        shape = TECC200Shape(std::clamp(value, 0, int(shape_auto)));
        // The automatic shape frees the size too.
        setSize = shape == shape_auto;
    } else {
        size = TECC200Size(std::clamp(value, 0, kEcc200SizeCount - 1));
        // The automatic size frees the shape too.
        setShape = size == ecc200_autosize;
    }
    // The fit is read from the entry, and one without that mark counts as not fitting. An answer
    // other than yes, such as closing the dialog, counts as no.
    if (!fProps->cmbDMShapeSize->itemData(index, ecc200CanFitRole).toBool() &&
        ConfirmDialog(this,
                      QStringLiteral("Your data may not fit into the selected barcode type \nand could result in data "
                                     "loss. Continue anyway?"),
                      QStringLiteral("Barcode data warning"), {mbYes, mbNo}, {}, mbNo, 0,
                      QStringLiteral("Barcode data warning")) != plat::mrYes) {
        // No: the list shows the barcode as it stays.
        UpdateDataMatrixShapeSizes();
        return;
    }
    // The list is refreshed before the design is marked, so a live template update starts with the
    // panel already showing the new state.
    if (TDesignBoxHelper::updateDataMatrix(*FDesignBox, setShape, shape, setSize, size) > 0) {
        UpdateDataMatrixShapeSizes();
        MarkDesignModified();
    }
}
