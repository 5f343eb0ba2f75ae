/*
 * Applies property changes to the selected items of a design box: fill, text background, rotation,
 * aspect lock, font, arrangement, barcode settings and the switch between text and barcode. Most
 * setters follow one path: open an update guard, change the suitable selected items, write their
 * job fields, then copy the result to the twins. Rotation instead gathers the twins first and is
 * then applied to that collected set. The conversion creates new items, hides the old ones and
 * returns both lists to the caller. Small helpers handle units, brush style names and item casts.
 */
#include "workshop/model/WorkshopProperties.h"

#include "designer/DesignBox.h"
#include "designer/DesignBoxPicture.h"
#include "designer/DesignBoxUnits.h"
#include "designitems/DesignBoxHelper.h"
#include "designitems/Design_Ridurado_Functions.h"
#include "designitems/design_FontUtils.h"
#include "document/BarCodeField.h"
#include "document/CNTSet.h"
#include "document/JobInfo.h"
#include "document/JobSet.h"
#include "document/TextField.h"

#include <algorithm>
#include <cmath>

namespace workshop {

namespace {

constexpr double kMMPerInch = 25.4;

// Gives null for an item of another class and also for a null item, so callers test the result.
template <class T>
T* as(TDesignBoxBaseItem* item)
{
    return dynamic_cast<T*>(item);
}

bool isTemplate(TDesignBoxBaseItem* item) { return as<ITemplateObject>(item) != nullptr; }

void itemToField(TDesignBoxBaseItem* item)
{
    // Only an item bound to a job field is written; others are changed on the canvas alone.
    if (auto* f = as<IFieldObject>(item); f && f->GetBaseField())
        f->toField();
}

// Keeps the order in which items were first added.
void addOnce(TDesignBoxItemArray& items, TDesignBoxBaseItem* item)
{
    if (std::find(items.begin(), items.end(), item) == items.end())
        items.push_back(item);
}

// A barcode field can also come back as a text field, so a caller that wants plain text must rule
// it out itself.
TQzTextField* textFieldOf(TDesignBoxBaseItem* item)
{
    auto* f = as<IFieldObject>(item);
    return f ? dynamic_cast<TQzTextField*>(f->GetBaseField()) : nullptr;
}

// One wheel with an object is enough. A missing job, counter set or counter counts as having none.
bool counterHasObjects(TJobSet* job, const QString& name)
{
    TCounter* counter = job && job->CounterSet ? job->CounterSet->GetCounterByUserName(name) : nullptr;
    if (!counter)
        return false;
    for (int i = 0; i < counter->WheelCount(); ++i)
        if (TWheel* w = counter->getWheel(i); w && w->HasObject())
            return true;
    return false;
}

} // namespace

// ---- lengths ----

TLengthEditSpec LengthEditSpec(TDesignMeasurementUnit unit)
{
    // The inch values are 0.1 mm expressed in inches, about 0.0039; the millimetre values are 0.25
    // mm.
    if (unit == unitInch)
        return {0.1 / kMMPerInch, 0.1 / kMMPerInch, 3, QStringLiteral("in")};
    return {0.25, 0.25, 2, QStringLiteral("mm")};
}

TLengthEditSpec GridSizeEditSpec(TDesignMeasurementUnit unit)
{
    // The inch values are 0.5 mm in inches, about 0.0197, against a whole millimetre in the other
    // unit.
    if (unit == unitInch)
        return {0.5 / kMMPerInch, 0.5 / kMMPerInch, 3, QStringLiteral("in")};
    return {1.0, 1.0, 0, QStringLiteral("mm")};
}

double ShownLength(double mm, TDesignMeasurementUnit unit) { return unit == unitInch ? mm / kMMPerInch : mm; }

int32_t ShownToMu(double value, TDesignMeasurementUnit unit)
{
    const double mu = unit == unitInch ? value * 25400.0 : value * 1000.0;
    // Cuts toward zero, so 0.5 in gives 12700. The clamp must come before the cast, because
    // converting a double outside the int32_t range is undefined.
    return int32_t(std::clamp(std::trunc(mu), double(INT32_MIN), double(INT32_MAX)));
}

double ShownPenWidth(int32_t pixels, TDesignMeasurementUnit unit)
{
    // The inch value goes through micrometres, 25400 to the inch; the millimetre value is
    // converted with the screen's pixels per inch.
    if (unit == unitInch)
        return DesignPixelsToMu(pixels) / 25400.0;
    return DesignPixelsToMM(ScreenPixelsPerInch(), float(pixels));
}

// ---- fill ----

TFillChange SetBrushColour(TDesignBox& box, TJobSet* job, TColor colour)
{
    TFillChange r;
    // Lives until the function returns, so it covers the item loop, the colour coding step and the
    // copy to the twins.
    TDesignBoxUpdateGuard update(box);
    TDesignBoxItemArray changed;
    bool dataText = false;
    for (TDesignBoxBaseItem* item : box.getSelectedItemsArray()) {
        TDesignBrush* brush = ItemBrush(item);
        // Items without a brush and template items are left as they are and do not count as
        // changed.
        if (!brush || isTemplate(item))
            continue;
        // Read before SetColor, so the tests below do not depend on what setting a colour does to
        // the style.
        const bool wasClear = brush->Style() == TBrushStyle::bsClear;
        brush->SetColor(colour);
        if (auto* t = as<TDesignBoxItemBaseText>(item)) {
            // For a text the background style decides, not the brush style: a clear one becomes
            // text-only, and the result records that for the caller.
            if (t->TextBackgroundStyle() == TTextBackgroundStyle::tbsClear) {
                t->SetTextBackgroundStyle(TTextBackgroundStyle::tbsTextOnly);
                r.BackgroundWasClear = true;
            }
            // The scheme's text colour is copied into the font before the flag goes off, so the
            // text keeps that colour as its own.
            if (t->ColourCoded()) {
                t->Font().SetColor(t->ColourSchemeFG());
                t->SetColourCoded(false);
            }
            // Only a data text with a job text field touches the job's colour coding further down;
            // fixed texts and shapes do not.
            if (as<IDynamicFieldObject>(item) && textFieldOf(item))
                dataText = true;
        } else if (wasClear) {
            // A clear brush would not show the new colour, so it becomes solid; a hatched one
            // keeps its pattern.
            brush->SetStyle(TBrushStyle::bsSolid);
            r.BrushWasClear = true;
        }
        item->Changed();
        itemToField(item);
        changed.push_back(item);
    }
    TJobInfo* info = job ? job->JobInfo : nullptr;
    // Colour coding is a setting of the whole job, so it is switched off once, after the loop, and
    // only when a data text was recoloured.
    if (dataText && info && info->FColourCoded) {
        for (TDesignBoxBaseItem* item : changed)
            if (auto* t = as<TDesignBoxItemBaseText>(item); t && as<IDynamicFieldObject>(item)) {
                t->FixColourSchemeColours();
                TDesignTextMods mods = t->TextMods();
                // Removes resistor coding alone and keeps the other text modifications.
                mods.Exclude(TDesignTextMod::tmResistorCoding);
                t->SetTextMods(mods);
                // Written a second time because the first write came before the scheme colours and
                // modifications were changed.
                itemToField(item);
            }
        info->FColourCoded = false;
        info->Altered = true;
    }
    // Runs last so that the twins receive the final state, including the changes of the colour
    // coding step.
    TDesignBoxHelper::ReplicateToTwins(box, changed, [](TDesignBox&, TDesignBoxBaseItem* s, TDesignBoxBaseItem* t) {
        TDesignBrush* a = ItemBrush(s);
        TDesignBrush* c = ItemBrush(t);
        if (a && c) {
            c->SetColor(a->Color());
            c->SetStyle(a->Style());
        }
        auto* ts = as<TDesignBoxItemBaseText>(s);
        auto* tt = as<TDesignBoxItemBaseText>(t);
        if (ts && tt) {
            tt->SetTextBackgroundStyle(ts->TextBackgroundStyle());
            tt->SetColourCoded(ts->ColourCoded());
            // A twin's font colour and modifications are overwritten only when the source is not
            // colour coded.
            if (!ts->ColourCoded()) {
                tt->Font().SetColor(ts->Font().Color());
                tt->SetTextMods(ts->TextMods());
            }
        }
        t->Changed();
    });
    r.Changed = int(changed.size());
    r.First = changed.empty() ? nullptr : changed.front();
    return r;
}

int SetBrushStyle(TDesignBox& box, TBrushStyle style)
{
    TDesignBoxUpdateGuard update(box);
    TDesignBoxItemArray changed;
    for (TDesignBoxBaseItem* item : box.getSelectedItemsArray()) {
        TDesignBrush* brush = ItemBrush(item);
        auto* shape = as<TDesignBoxItemFilledShape>(item);
        // Stricter than the colour change: the item must be a filled shape, because the remembered
        // colour is stored there.
        if (!brush || !shape || isTemplate(item))
            continue;
        const bool wasClear = brush->Style() == TBrushStyle::bsClear;
        // The colour is remembered when a shape turns clear and put back when it gets a visible
        // style again: red solid, then clear, then cross hatch gives a red hatch. Clear to clear
        // saves nothing, so the remembered colour survives, and a change between two visible
        // styles leaves the colour alone.
        if (style == TBrushStyle::bsClear && !wasClear)
            shape->SetSavedBrushColor(brush->Color());
        else if (wasClear && style != TBrushStyle::bsClear)
            brush->SetColor(shape->SavedBrushColor());
        brush->SetStyle(style);
        item->Changed();
        itemToField(item);
        changed.push_back(item);
    }
    TDesignBoxHelper::ReplicateToTwins(box, changed, [](TDesignBox&, TDesignBoxBaseItem* s, TDesignBoxBaseItem* t) {
        auto* a = as<TDesignBoxItemFilledShape>(s);
        auto* c = as<TDesignBoxItemFilledShape>(t);
        if (!a || !c)
            return;
        // Read before the style is copied, since afterwards the twin would look like the source.
        const bool twinClear = c->Brush().Style() == TBrushStyle::bsClear;
        c->SetSavedBrushColor(a->SavedBrushColor());
        // Only a twin that was clear takes the remembered colour; one that was already visible
        // keeps its own.
        if (twinClear && a->Brush().Style() != TBrushStyle::bsClear)
            c->Brush().SetColor(a->SavedBrushColor());
        c->Brush().SetStyle(a->Brush().Style());
        t->Changed();
    });
    return int(changed.size());
}

namespace {
struct TStyleName {
    TBrushStyle Style;
    const char* Name;
    const char* Display;
};
// One table serves the name lookup, the list of names and the display names, so a new row appears
// in all three, in this order.
constexpr TStyleName kBrushStyles[] = {
    {TBrushStyle::bsSolid, "bsSolid", "Solid"},
    {TBrushStyle::bsClear, "bsClear", "Transparent"},
    {TBrushStyle::bsHorizontal, "bsHorizontal", "Horizontal Lines"},
    {TBrushStyle::bsVertical, "bsVertical", "Vertical Lines"},
    {TBrushStyle::bsFDiagonal, "bsFDiagonal", "Forward Diagonal"},
    {TBrushStyle::bsBDiagonal, "bsBDiagonal", "Back Diagonal"},
    {TBrushStyle::bsCross, "bsCross", "Cross Hatch"},
    {TBrushStyle::bsDiagCross, "bsDiagCross", "Diagonal Cross Hatch"},
};
} // namespace

bool BrushStyleFromName(const QString& name, TBrushStyle& style)
{
    // The comparison is exact, with case; style is left untouched when no name matches.
    for (const TStyleName& s : kBrushStyles)
        if (name == QLatin1String(s.Name)) {
            style = s.Style;
            return true;
        }
    return false;
}

QStringList BrushStyleNames()
{
    QStringList names;
    for (const TStyleName& s : kBrushStyles)
        names << QLatin1String(s.Name);
    return names;
}

QString BrushStyleDisplayName(TBrushStyle style)
{
    for (const TStyleName& s : kBrushStyles)
        if (s.Style == style)
            return QLatin1String(s.Display);
    // A style that is not in the table has an empty display name.
    return QString();
}

int SetTextBackground(TDesignBox& box, TTextBackgroundStyle style, TDesignBoxBaseItem** first)
{
    TDesignBoxUpdateGuard update(box);
    TDesignBoxItemArray changed;
    TDesignBoxBaseItem* collected = nullptr;
    for (TDesignBoxBaseItem* item : box.getSelectedItemsArray()) {
        auto* t = as<TDesignBoxItemBaseText>(item);
        if (!t)
            continue;
        t->SetTextBackgroundStyle(style);
        // The job field is set directly here instead of through toField(), so it must also be
        // marked as altered.
        if (TQzTextField* f = textFieldOf(item)) {
            f->SetBackgroundType(style);
            f->SetbgTransparent(style == TTextBackgroundStyle::tbsClear);
            f->Altered = true;
            // Reports the first item with a job text field, which need not be the first one
            // changed.
            if (!collected)
                collected = item;
        }
        changed.push_back(item);
    }
    TDesignBoxHelper::ReplicateToTwins(box, changed, [](TDesignBox&, TDesignBoxBaseItem* s, TDesignBoxBaseItem* t) {
        if (auto *a = as<TDesignBoxItemBaseText>(s), *c = as<TDesignBoxItemBaseText>(t); a && c)
            c->SetTextBackgroundStyle(a->TextBackgroundStyle());
    });
    // Optional output; it is set to null when no changed item had a job text field.
    if (first)
        *first = collected;
    return int(changed.size());
}

// ---- rotation and aspect ----

bool HoldsPngImage(const TDesignBoxBaseItem* item)
{
    // A null item gives false, since the cast gives null. The picture must be loaded, and the
    // format is compared without regard to case.
    auto* g = dynamic_cast<const TDesignBoxItemBaseGraphic*>(item);
    return g && !g->Picture().isNull() && g->Format().compare(QStringLiteral("png"), Qt::CaseInsensitive) == 0;
}

TRotationSet CollectRotation(TDesignBox& box)
{
    TRotationSet set;
    for (TDesignBoxBaseItem* item : box.getSelectedItemsArray()) {
        addOnce(set.Items, item);
        // Twins join the set here, which is why ApplyRotation has no copying step of its own.
        // Adding each item once matters when an item is selected together with its twin: it would
        // otherwise be turned and counted twice.
        if (auto* f = as<IFieldObject>(item); f && f->GetBaseField())
            for (TDesignBoxBaseItem* twin : TDesignBoxHelper::GetTwinItems(box, item))
                addOnce(set.Items, twin);
    }
    // Counted after collecting, so PNG twins are included.
    for (TDesignBoxBaseItem* item : set.Items)
        if (HoldsPngImage(item))
            ++set.PngCount;
    return set;
}

void ExcludePngImages(TRotationSet& set)
{
    set.Items.erase(std::remove_if(set.Items.begin(), set.Items.end(), HoldsPngImage), set.Items.end());
    // Keeps the count in step with Items, which no longer holds any PNG image.
    set.PngCount = 0;
}

int ApplyRotation(TDesignBox& box, const TDesignBoxItemArray& items, int32_t angle, bool resize)
{
    TDesignBoxUpdateGuard update(box);
    int turned = 0;
    for (TDesignBoxBaseItem* item : items) {
        auto* picture = as<TDesignBoxItemBaseGraphic>(item);
        // Set before the angle, so it already applies when the picture turns.
        if (picture)
            picture->SetResizeRotated(resize);
        // Only items that can turn get the angle and are counted; the others still pass through
        // the steps below and are written to their job fields.
        if (auto* s = as<TDesignBoxItemFilledShape>(item); s && s->supportsRotation() != TDesignRotationType::drtNone) {
            s->SetAngle(angle);
            ++turned;
        }
        // A picture loses its aspect lock whether or not it could be turned.
        if (picture)
            item->SetLockAspect(false);
        // Angles such as 90 or 45 switch size-to-max off for a data text; 0, 180 and -180 leave it
        // as it was.
        if (auto* text = as<TDesignTextField>(item); text && angle % 180 != 0)
            text->SetSizeToMax(false);
        itemToField(item);
    }
    return turned;
}

int SetCharRotation(TDesignBox& box, int32_t angle)
{
    TDesignBoxUpdateGuard update(box);
    TDesignBoxItemArray changed;
    for (TDesignBoxBaseItem* item : box.getSelectedItemsArray())
        if (auto* t = as<TDesignBoxItemBaseText>(item)) {
            t->SetCharAngle(angle);
            // As with the text background, the job field gets the value directly and is marked by
            // hand; a text without such a field changes only on the canvas.
            if (TQzTextField* f = textFieldOf(item)) {
                f->SetCharRotation(angle);
                f->Altered = true;
            }
            changed.push_back(item);
        }
    TDesignBoxHelper::ReplicateToTwins(box, changed, [](TDesignBox&, TDesignBoxBaseItem* s, TDesignBoxBaseItem* t) {
        if (auto *a = as<TDesignBoxItemBaseText>(s), *c = as<TDesignBoxItemBaseText>(t); a && c)
            c->SetCharAngle(a->CharAngle());
    });
    return int(changed.size());
}

int SetLockAspect(TDesignBox& box, bool on)
{
    TDesignBoxUpdateGuard update(box);
    // The same local list serves the loop, the twins and the result, so the count covers the whole
    // selection, including items without a job field.
    const TDesignBoxItemArray selected = box.getSelectedItemsArray();
    for (TDesignBoxBaseItem* item : selected) {
        item->SetLockAspect(on);
        itemToField(item);
    }
    TDesignBoxHelper::ReplicateToTwins(box, selected, [](TDesignBox&, TDesignBoxBaseItem* s, TDesignBoxBaseItem* t) {
        t->SetLockAspect(s->LockAspect());
    });
    return int(selected.size());
}

// ---- fonts ----

TDesignBoxItemArray UpdateDesignItemsFont(TDesignBox& box, TJobSet* job, const TFieldFontInfo& info)
{
    TDesignBoxUpdateGuard update(box);
    TDesignBoxItemArray changed;
    for (TDesignBoxBaseItem* item : box.getSelectedItemsArray()) {
        auto* t = as<TDesignBoxItemBaseText>(item);
        TQzTextField* field = textFieldOf(item);
        // Barcode fields are passed over here even though they can be text fields.
        if (!t || !field || dynamic_cast<TQzBarCodeField*>(field))
            continue;
        // Symbols, pictures and dates draw in their own font.
        if (counterHasObjects(job, field->CounterName()))
            continue;
        const bool fixed = as<IFixedTextFieldObject>(item) != nullptr;
        // Stretch wins over auto size. Auto size sets the font mode only for a fixed text; a data
        // field gets no auto size mode and instead carries the setting as size-to-max below.
        t->SetTextAutoSize(info.Stretch()                ? TDesignTextAutoSize::tasStretch
                           : info.AutoSize() && fixed    ? TDesignTextAutoSize::tasFont
                                                         : TDesignTextAutoSize::tasNone);
        TDesignFont font = DesignFontFromField(info.Font());
        // The fit size replaces the size that came with the converted font, so it must be set
        // after the conversion.
        font.SetSize(info.GetFitSize());
        t->SetFont(font);
        if (auto* q = as<IQzDesignText>(item)) {
            q->SetSizeToMax(info.AutoSize());
            q->SetOwnFont(info.OwnFont());
        }
        // The job field takes the font information itself, not the values read back from the item.
        info.toField(*field);
        field->Altered = true;
        // Comes after both the item and its job field have the new settings.
        if (auto* tf = as<TDesignTextField>(item))
            tf->UpdateFontSize();
        changed.push_back(item);
    }
    // Twins are matched from the changed items in one pass at the end.
    TDesignBoxHelper::MatchQzFontDetails(box, changed);
    return changed;
}

// ---- arrange, align, size-to ----

std::vector<TMuCell> ArrangeCells(const TMuCell& label, int n, bool vertical)
{
    std::vector<TMuCell> cells;
    if (n <= 0)
        return cells;
    for (int i = 0; i < n; ++i)
        if (vertical) {
            // Whole division leaves any remainder uncovered at the end: a height of 1000 in three
            // gives cells of 333 at 0, 333 and 666, with 1 micrometre free below. The cells never
            // reach past the label.
            const int32_t h = label.Height / n;
            cells.push_back({label.Left, label.Top + i * h, label.Width, h});
        } else {
            const int32_t w = label.Width / n;
            cells.push_back({label.Left + i * w, label.Top, w, label.Height});
        }
    return cells;
}

TDesignBoxItemArray ArrangeCandidates(TDesignBox& box, TDesignBoxBaseItem* label, int choice)
{
    TDesignBoxItemArray items;
    if (!label)
        return items;
    for (TDesignBoxBaseItem* item : box.Items()) {
        auto* f = as<IFieldObject>(item);
        // An item qualifies only when it is visible, has a job field and this very label is its
        // container; merely overlapping the label is not enough.
        if (!f || !f->GetBaseField() || f->GetContainer() != label || !item->Visible())
            continue;
        const bool barcode = as<TDesignBarCode>(item) != nullptr;
        const bool text = as<TDesignBoxItemBaseText>(item) != nullptr;
        // Choice 0 leaves barcodes out, 1 admits texts and barcodes, 2 only data fields, and 3
        // skips the type tests altogether.
        if (choice == 0 && barcode)
            continue;
        if (choice == 1 && !text && !barcode)
            continue;
        if (choice == 2 && !as<IDynamicFieldObject>(item))
            continue;
        // Applies to choices 0 to 2 alike, so a barcode or data field also has to be a text item
        // to be taken there.
        if (choice != 3 && !text)
            continue;
        items.push_back(item);
    }
    return items;
}

std::vector<TQzBaseField*> ArrangeItems(TDesignBox& box, TDesignBoxBaseItem* label, int choice, bool vertical)
{
    TDesignBoxItemArray items = ArrangeCandidates(box, label, choice);
    if (items.empty())
        return {};
    // Sorting first gives the cells out in the items' present order, so a field that is already
    // topmost stays topmost in a vertical arrangement.
    TDesignBoxBaseItemListHelper::SortFieldsByPosition(items, vertical ? TDesignOrientation::doVert
                                                                       : TDesignOrientation::doHorz);
    const TMuCell area{label->muPos().x, label->muPos().y, label->WidthMu(), label->HeightMu()};
    const std::vector<TMuCell> cells = ArrangeCells(area, int(items.size()), vertical);
    TDesignBoxUpdateGuard update(box);
    for (size_t i = 0; i < items.size(); ++i) {
        TDesignBoxBaseItem* item = items[i];
        // The cell's width and height are set freely, which a locked aspect could prevent. The
        // lock is not restored afterwards.
        if (item->LockAspect())
            item->SetLockAspect(false);
        SetItemMuBounds(item, cells[i].Left, cells[i].Top, cells[i].Width, cells[i].Height);
    }
    // Stores the new bounds once all items are placed and passes on the job fields from that step.
    return TDesignBoxHelper::StoreItemGeometry(box, items);
}

bool SelectionOnOneLabel(TDesignBox& box)
{
    TDesignBoxBaseItem* container = nullptr;
    for (TDesignBoxBaseItem* item : box.getSelectedItemsArray()) {
        auto* f = as<IFieldObject>(item);
        // Items without a job field have no say, so an empty selection or one without any job
        // fields counts as being on one label.
        if (!f || !f->GetBaseField())
            continue;
        if (container && f->GetContainer() != container)
            return false;
        container = f->GetContainer();
    }
    return true;
}

} // namespace workshop

// ---- text and barcode conversion ----

namespace workshop {

TFieldConversion FieldConversionOf(const TQzBaseField* oldField, const TQzBaseField* newField)
{
    // A barcode field also passes the text field cast, so plain text needs both tests.
    const auto plainText = [](const TQzBaseField* f) {
        return dynamic_cast<const TQzTextField*>(f) && !dynamic_cast<const TQzBarCodeField*>(f);
    };
    if (dynamic_cast<const TQzBarCodeField*>(newField) && plainText(oldField))
        return TFieldConversion::ToBarCode;
    if (plainText(newField) && dynamic_cast<const TQzBarCodeField*>(oldField))
        return TFieldConversion::ToText;
    // Two fields of the same kind end here, and so does a null field, because its casts fail.
    return TFieldConversion::Rebind;
}

namespace {

// Whether an item of the old field changes kind: a data field or a fixed
// text (a named one, for text becoming a barcode).
bool convertsKind(TDesignBoxBaseItem* item, TFieldConversion kind)
{
    const bool data = as<IDynamicFieldObject>(item) != nullptr;
    if (kind == TFieldConversion::ToText)
        return as<TDesignBarCode>(item) && (data || as<IFixedTextFieldObject>(item));
    // The barcode test is needed because a barcode item can also pass as a text item.
    if (kind == TFieldConversion::ToBarCode)
        return as<TDesignBoxItemBaseText>(item) && !as<TDesignBarCode>(item) &&
               (data || (as<IFixedTextFieldObject>(item) && as<INamedObject>(item)));
    return false;
}

// The item is not removed from the box's list, only cut off and hidden: without its job field it
// can no longer write to it, and a barcode also loses its data callback. Clearing the selection
// here is why the caller must read it beforehand.
void retire(TDesignBoxBaseItem* item)
{
    if (auto* f = as<IFieldObject>(item))
        f->SetBaseField(nullptr);
    if (auto* bc = as<TDesignBarCode>(item))
        bc->SetOnGetBarCodeData(nullptr);
    item->SetSelected(false);
    item->SetOptions(TItemOptions{});
    item->SetVisible(false);
}

} // namespace

TFieldConversionResult ConvertFieldItems(TDesignBox& box, TJobSet& job, TQzBaseField* oldField,
                                         TQzBaseField* newField, const TFieldItemSource& source)
{
    TFieldConversionResult r;
    // Null or identical fields give an empty result and leave the box untouched.
    if (!oldField || !newField || oldField == newField)
        return r;
    const TFieldConversion kind = FieldConversionOf(oldField, newField);
    // A separate list taken before the loop, so the items appended below are not converted in
    // turn.
    const TDesignBoxItemArray items = TDesignBoxHelper::GetItemsOfField(box, oldField);
    TDesignBoxUpdateGuard update(box);
    // Shared by all items made in this call.
    TMaxStringCache maxStrings;
    for (TDesignBoxBaseItem* old : items) {
        auto* f = as<IFieldObject>(old);
        auto* label = f ? as<TDesignLabelBrick>(f->GetContainer()) : nullptr;
        // A new item is made only when the old one sits on a label brick and its kind really
        // changes; in all other cases made stays null and the old item is rebound.
        TDesignBoxBaseItem* made =
            label && convertsKind(old, kind)
                ? TDesignBoxHelper::MakeFieldItem(box, label, newField, job, job.GraphicPool, source.Handlers,
                                                  source.LabelColour, source.FieldOutline, source.FieldColouring,
                                                  job.CounterSet, &maxStrings)
                : nullptr;
        if (!made) {
            // Same kind (or nothing to show instead): the item follows the field.
            f->SetBaseField(newField);
            // A rebound barcode must take over the new field's symbology before it reloads its
            // data from that field.
            if (auto* bc = as<TDesignBarCode>(old); bc && dynamic_cast<TQzBarCodeField*>(newField)) {
                bc->SetBarcodeType(static_cast<TQzBarCodeField*>(newField)->GetBarCodeType());
                bc->fromField();
            }
            continue;
        }
        int32_t id = int32_t(old->ItemID());
        // The replacement takes over the old item's ID.
        made->SetID(id);
        const TPoint at = old->muPos();
        // The position stays either way. A text takes the size of the barcode it replaces, while a
        // barcode takes the size stored in the new field.
        const TSize size = kind == TFieldConversion::ToText ? old->muSize()
                                                            : TSize{newField->muWidth(), newField->muHeight()};
        SetItemMuBounds(made, at.x, at.y, size.cx, size.cy);
        auto* oldShape = as<TDesignBoxItemFilledShape>(old);
        auto* madeShape = as<TDesignBoxItemFilledShape>(made);
        // The turn is carried over after the bounds are set; an angle of 0 needs no call.
        if (oldShape && madeShape && oldShape->Angle() != 0)
            madeShape->SetAngle(oldShape->Angle());
        if (kind == TFieldConversion::ToBarCode) {
            // A barcode keeps the text's font and auto size; its text fits its
            // own font, not the longest value's.
            auto* t = as<TDesignBoxItemBaseText>(old);
            auto* bc = as<TDesignBarCode>(made);
            if (t && bc) {
                bc->SetFont(t->Font());
                bc->SetTextAutoSize(t->TextAutoSize());
                bc->SetAlignment(t->Alignment());
                if (auto* q = as<IQzDesignText>(old))
                    bc->SetMaxString(q->GetMaxString());
                bc->SetSizeToMax(false);
                bc->SetOwnFont(true);
            }
        }
        // Must be read before retire(), which clears it.
        const bool selected = old->Selected();
        retire(old);
        box.Items().Append(made);
        if (selected) {
            made->SetSelected(true);
            // Remembers the first replacement that was selected; it stays unset when none of the
            // converted items was.
            if (!r.FirstSelected)
                r.FirstSelected = made;
        }
        // Both lists grow together, so entry i of Made replaces entry i of Replaced. Rebound items
        // appear in neither.
        r.Made.push_back(made);
        r.Replaced.push_back(old);
    }
    return r;
}

// ---- two-dimensional barcodes ----

namespace {

// Shared path for barcode settings. Props picks the barcodes whose property object has that class;
// set is called with null to apply the new value and with the source's properties to copy it to a
// twin.
template <class Props, class Set>
int set2D(TDesignBox& box, Set set)
{
    TDesignBoxUpdateGuard update(box);
    TDesignBoxItemArray changed;
    for (TDesignBoxBaseItem* item : box.getSelectedItemsArray())
        if (auto* bc = as<TDesignBarCode>(item))
            if (auto* p = dynamic_cast<Props*>(bc->Properties())) {
                // The property object writes itself to the job field.
                set(*p, nullptr);
                // The barcode is invalidated after the property changed, so it does not keep an
                // image built from the old value.
                bc->InvalidateBarCode();
                changed.push_back(item);
            }
    TDesignBoxHelper::ReplicateToTwins(box, changed, [&set](TDesignBox&, TDesignBoxBaseItem* s, TDesignBoxBaseItem* t) {
        auto* a = as<TDesignBarCode>(s);
        auto* c = as<TDesignBarCode>(t);
        auto* pa = a ? dynamic_cast<Props*>(a->Properties()) : nullptr;
        auto* pc = c ? dynamic_cast<Props*>(c->Properties()) : nullptr;
        // A twin whose properties are of another class is left alone.
        if (pa && pc) {
            set(*pc, pa);
            c->InvalidateBarCode();
        }
    });
    return int(changed.size());
}

} // namespace

int SetBarCodeAlignment(TDesignBox& box, TBarCodeAlignment alignment)
{
    // Reaches every selected barcode whose properties derive from the two-dimensional base class.
    return set2D<TBase2DBarCodeProps>(box, [alignment](TBase2DBarCodeProps& p, const TBase2DBarCodeProps* from) {
        p.SetAlignment(from ? from->Alignment() : alignment);
    });
}

int SetPixelMode(TDesignBox& box, TPixelMode mode)
{
    // Limited to Data Matrix properties; other selected barcodes are skipped and not counted.
    return set2D<TDataMatrixProps>(box, [mode](TDataMatrixProps& p, const TDataMatrixProps* from) {
        p.SetPixelMode(from ? from->PixelMode() : mode);
    });
}

} // namespace workshop
