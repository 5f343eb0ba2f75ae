/*
 * Finds, styles and edits groups of items on a design page, asking each item by dynamic_cast which
 * interfaces it offers. An edit takes the selection, changes the items that qualify, often stores
 * the value in the field behind them, and then copies the result to their twins: items of the same
 * class that show the same base field in another container. A guard object brackets the changes
 * with BeginUpdate and Endupdate, and guards nest, since ReplicateToTwins opens its own inside
 * that of its caller. Item searches scan the box and give an empty array or null when nothing
 * fits.
 */
#include "designitems/DesignBoxHelper.h"

#include "designer/DesignBox.h"
#include "designer/DesignBoxPicture.h"
#include "designer/DesignBoxShapes.h"
#include "designer/DesignBoxUnits.h"
#include "designitems/constants_design.h"
#include "document/CNTSet.h"
#include "document/GraphicField.h"
#include "document/JobInfo.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/ShapeFields.h"
#include "document/TextField.h"
#include "document/TmpSet.h"
#include "foundation/ProductInfo.h"
#include "platform/gdi/Canvas.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The cast may go sideways from an item class to an interface it also implements. It gives null
// for an item that lacks T and for a null item, so callers test the result instead of checking the
// kind first.
template <class T>
T* as(TDesignBoxBaseItem* item)
{
    return dynamic_cast<T*>(item);
}
template <class T>
const T* as(const TDesignBoxBaseItem* item)
{
    return dynamic_cast<const T*>(item);
}

// Design-time outlines of templates, labels and fields.
constexpr TColor DesignTemplateOutlineColour = 0x00DCDCDC;

bool visibleSelectable(const TDesignBoxBaseItem* i) { return i->Visible() && i->HasOption(TItemOption::canSelect); }

bool isHeaderTemplate(const TDesignBoxBaseItem* i)
{
    const auto* t = as<ITemplateObject>(i);
    return t && t->GetisHeader();
}

// A field without a container counts as not on a header. Only the template flag is asked here,
// while IsHeaderContainer also looks at a label's data index.
bool fieldOnHeader(const TDesignBoxBaseItem* i)
{
    const auto* f = as<IFieldObject>(i);
    return f && f->GetContainer() && isHeaderTemplate(f->GetContainer());
}

// clNone and clDefault stand for "no colour chosen", which makes updatePen and updateBarCode leave
// the colour as it is.
bool isColour(TColor c) { return c != clNone && c != clDefault; }

// Smallest top, then smallest left; the first on a full tie.
TDesignBoxBaseItem* topLeftMost(const TDesignBoxItemArray& items)
{
    // Positions are compared in exact micrometres, with no tolerance for a row: of (500, 1001) and
    // (900, 1000) the second wins, though it lies further right. An empty array gives null.
    TDesignBoxBaseItem* best = nullptr;
    for (auto* i : items)
        if (!best || i->muPos().y < best->muPos().y ||
            (i->muPos().y == best->muPos().y && i->muPos().x < best->muPos().x))
            best = i;
    return best;
}

TDesignPen* penOf(TDesignBoxBaseItem* item) { return ItemPen(item); }

// Filled shapes and lines carry this flag in separate classes, so both are tried; other items are
// left alone, and staticPenWidth reports false for them.
void setStaticPenWidth(TDesignBoxBaseItem* item, bool v)
{
    if (auto* s = as<TDesignBoxItemFilledShape>(item))
        s->SetStaticPenWidth(v);
    else if (auto* l = as<TDesignBoxItemLine>(item))
        l->SetStaticPenWidth(v);
}

bool staticPenWidth(TDesignBoxBaseItem* item)
{
    if (auto* s = as<TDesignBoxItemFilledShape>(item))
        return s->StaticPenWidth();
    if (auto* l = as<TDesignBoxItemLine>(item))
        return l->StaticPenWidth();
    return false;
}

// Update methods call this after the item's setters, so that toField runs on the finished item.
// Items that are no fields are skipped.
void itemToField(TDesignBoxBaseItem* item)
{
    if (auto* f = as<IFieldObject>(item))
        f->toField();
}

// Thousandths of the ruler's unit to micrometres.
int64_t unitThousandthsToMu(TDesignBox& box, double thousandths)
{
    // An imperial 500 is half an inch, or 12700 micrometres. In metric, a thousandth of a
    // millimetre already is a micrometre, so 500 stays 500.
    if (box.RulerOptions().MeasurementSystem() == TDesignMeasurementSystem::dbImperial)
        return InchesToMu(thousandths / 1000.0);
    return int64_t(std::llround(thousandths));
}

// The shape of every update operation: walk the selection, apply to each
// item that qualifies, then copy to the twins of those changed.
template <class T>
int32_t updateSelected(TDesignBox& box, const std::function<void(TDesignBoxBaseItem*, T*)>& apply,
                       const std::function<void(T*, T*)>& copy)
{
    TDesignBoxUpdateGuard b(box);
    TDesignBoxItemArray changed;
    for (auto* item : box.getSelectedItemsArray())
        if (auto* t = as<T>(item)) {
            // Each selected item of type T counts, even if apply then finds nothing to change in
            // it. The returned number leaves out the twins.
            changed.push_back(item);
            apply(item, t);
        }
    // copy reads from the changed item and not from the caller's arguments, so a value that a
    // setter adjusted reaches the twins in its adjusted form.
    TDesignBoxHelper::ReplicateToTwins(box, changed, [&copy](TDesignBox&, TDesignBoxBaseItem* s, TDesignBoxBaseItem* t) {
        auto* a = as<T>(s);
        auto* c = as<T>(t);
        if (a && c)
            copy(a, c);
    });
    return int32_t(changed.size());
}

// Null covers three cases at once: the item is no field, it has no base field yet, or the base
// field is of another class than F.
template <class F>
F* fieldOf(TDesignBoxBaseItem* item)
{
    auto* f = as<IFieldObject>(item);
    return f ? dynamic_cast<F*>(f->GetBaseField()) : nullptr;
}

} // namespace

// ---- free functions ----

TDesignBoxUpdateGuard::TDesignBoxUpdateGuard(TDesignBox& box) : fBox(box) { fBox.BeginUpdate(); }
// Runs on every way out of the scope, so an early return or an exception cannot leave the box in
// its update state. The box has to outlive the guard.
TDesignBoxUpdateGuard::~TDesignBoxUpdateGuard() { fBox.Endupdate(true); }

bool IsHeaderContainer(const TDesignBoxBaseItem* container)
{
    // A label is decided here by its own flag or data index and does not go on to the template
    // test. Null fails both casts and so is no header.
    if (const auto* l = as<ILabelObject>(container))
        return l->GetisHeader() || l->GetDataIndex() == diHeader;
    return isHeaderTemplate(container);
}

// Twins share the base field, the class name and the kind of container, header or data. The same
// field on two data labels makes a pair; on a header and a data label it does not. Both items need
// a container and a base field.
bool IsTwinField(TDesignBoxBaseItem* a, TDesignBoxBaseItem* b, bool allowSameContainer)
{
    auto* fa = as<IFieldObject>(a);
    auto* fb = as<IFieldObject>(b);
    if (!fa || !fb)
        return false;
    if (!fa->GetBaseField() || !fb->GetBaseField() || !fa->GetContainer() || !fb->GetContainer())
        return false;
    // With allowSameContainer false this also rules out an item as its own twin, because it shares
    // its container with itself.
    if (!allowSameContainer && fa->GetContainer() == fb->GetContainer())
        return false;
    if (fa->GetBaseField() != fb->GetBaseField())
        return false;
    if (a->ClassName().compare(b->ClassName(), Qt::CaseInsensitive) != 0)
        return false;
    return IsHeaderContainer(fa->GetContainer()) == IsHeaderContainer(fb->GetContainer());
}

TLabelListSet* FindBuildListSet(const std::vector<TLabelListSet*>& sets, int32_t buildIndex)
{
    // Indexes start at 0 and the names at 1, so index 0 looks for "Build 1". Null entries are
    // passed over, and the first match wins.
    const QString name = QStringLiteral("Build %1").arg(buildIndex + 1);
    for (auto* s : sets)
        if (s && s->UserName().compare(name, Qt::CaseInsensitive) == 0)
            return s;
    return nullptr;
}

void SetDesignDocumentProperties(TDesignDocumentProperties& properties, const TJobSet& job)
{
    properties.Version = ProductInfo().FileVersion;
    properties.TemplateID = job.QzPartNum();
    const QString description = job.JobInfo ? job.JobInfo->FJobDescription : QString();
    const QString application = job.TemplateSet ? job.TemplateSet->FAPP : QString();
    // The two-argument arg() fills both places in one pass. Chained calls would treat a "%2"
    // inside the description as a place for the application.
    properties.Description = QStringLiteral("%1: %2").arg(description, application);
}

void SetItemMuBounds(TDesignBoxBaseItem* item, int32_t left, int32_t top, int32_t width, int32_t height)
{
    // A move keeps the size: nothing to fit again (a text field fits its
    // font on every size change, twice, which a page of twins pays 99 times).
    if (width == item->WidthMu() && height == item->HeightMu()) {
        item->SetMuBounds(left, top, width, height);
        // The qualified call runs the base version alone and bypasses any override, which is what
        // spares a plain move the refitting.
        item->TDesignBoxBaseItem::BoundsChanged();
        item->Changed();
        return;
    }
    // SetSize lets items react to a new size (text fitting); its millimetres
    // may be a micrometre off, which SetMuBounds then puts right.
    item->SetSize(width / 1000.0, height / 1000.0);
    item->SetMuBounds(left, top, width, height);
    // Unlike in the branch above, this call is virtual: overrides run, and they do so with the
    // exact micrometre size already in place.
    item->BoundsChanged();
    item->Changed();
}

QString TMaxStringCache::Get(const TCounter& counter, plat::Canvas& canvas)
{
    // The counter is known by its address and the font by name, size and style. A change inside
    // the counter does not alter the key, so a cached text stays until the cache itself goes; do
    // not keep one across counter edits.
    const Key key{&counter, canvas.font.Name, canvas.font.Size(), uint32_t(canvas.font.Style)};
    auto it = fValues.find(key);
    if (it != fValues.end())
        return it->second;
    int width = 0;
    QString text = counter.GetMaxString(canvas, width);
    fValues.emplace(key, text);
    return text;
}

// ---- list helpers ----

namespace TDesignBoxBaseItemListHelper {

void SortByZOrder(TDesignBoxItemArray& items, bool reverse)
{
    // Items that are no fields keep their order and come first, even when reverse is set. A field
    // with z 5, a label and a field with z 2 become label, 2, 5, or label, 5, 2 in reverse.
    TDesignBoxItemArray others, fields;
    for (auto* i : items)
        (as<IFieldObject>(i) ? fields : others).push_back(i);
    // The stable sort with strict comparisons in both directions keeps fields of equal z-order in
    // their old order, whether reversed or not.
    std::stable_sort(fields.begin(), fields.end(), [reverse](TDesignBoxBaseItem* a, TDesignBoxBaseItem* b) {
        const int32_t za = as<IFieldObject>(a)->GetZOrder(), zb = as<IFieldObject>(b)->GetZOrder();
        return reverse ? za > zb : za < zb;
    });
    items = std::move(others);
    items.insert(items.end(), fields.begin(), fields.end());
}

void SortByZOrder(TDesignBoxBaseItemList& list, bool reverse)
{
    // The items are copied out before Empty() clears the list, then appended in their new order.
    // The list version of SortFieldsByPosition works the same way.
    TDesignBoxItemArray items = list.asArray();
    SortByZOrder(items, reverse);
    list.Empty();
    for (auto* i : items)
        list.Append(i);
}

void SortFieldsByPosition(TDesignBoxItemArray& items, TDesignOrientation direction)
{
    // A row index or user name counts only for items that have one; the
    // others sort as row 0 and an empty name, which keeps the order total.
    auto rowOf = [](const TDesignBoxBaseItem* i) {
        const auto* d = as<IDynamicFieldObject>(i);
        return d ? d->GetRowIndex() : 0;
    };
    auto nameOf = [](const TDesignBoxBaseItem* i) {
        const auto* n = as<INamedObject>(i);
        return n ? n->Getusername() : QString();
    };
    TDesignBoxItemArrayHelper::SortByPositionRuns(
        items, direction, 1.0, false, [&](const TDesignBoxBaseItem* a, const TDesignBoxBaseItem* b) {
            // The row outranks the name: row 1 "B" comes before row 2 "A". Names are compared by
            // case, so "a" and "A" differ.
            const int32_t ra = rowOf(a), rb = rowOf(b);
            if (ra != rb)
                return ra < rb;
            return nameOf(a).compare(nameOf(b), Qt::CaseSensitive) < 0;
        });
}

void SortFieldsByPosition(TDesignBoxBaseItemList& list, TDesignOrientation direction)
{
    TDesignBoxItemArray items = list.asArray();
    SortFieldsByPosition(items, direction);
    list.Empty();
    for (auto* i : items)
        list.Append(i);
}

// The first twin in array order is returned, or -1. Items in the same container do not count, so
// an item that is itself in the array is not found.
int32_t IndexOfTwin(const TDesignBoxItemArray& items, TDesignBoxBaseItem* item)
{
    for (size_t i = 0; i < items.size(); ++i)
        if (IsTwinField(items[i], item, false))
            return int32_t(i);
    return -1;
}

} // namespace TDesignBoxBaseItemListHelper

// ---- styles ----

void TDesignBoxHelper::ApplyCutTemplateStyles(TDesignBox& box, bool labelOutline, TColor labelColour,
                                              bool labelColouring, bool fullPageColour, int32_t currentBuildNumber)
{
    TDesignBoxUpdateGuard b(box);
    // The label colour reaches the page only when both flags are set; colouring without
    // fullPageColour leaves the page grey or white, depending on its brush style.
    if (labelColouring && fullPageColour)
        box.SetPageColor(labelColour);
    else if (box.PageStyle() == TBrushStyle::bsBDiagonal)
        box.SetPageColor(DesignTemplateOutlineColour);
    else
        box.SetPageColor(clWhite);
    // Header templates are fetched as well, because ApplyCutTemplateStyle has its own look for
    // them.
    for (auto* item : GetCutTemplates(box, true)) {
        int32_t mode = 0;
        if (labelOutline) {
            const auto* d = as<IDataObject>(item);
            // Build indexes start at 0 and currentBuildNumber at 1, so index 2 matches number 3.
            // An item that has no build data gets mode 1.
            mode = d && d->GetBuildIndex() + 1 == currentBuildNumber ? 2 : 1;
        }
        ApplyCutTemplateStyle(item, labelColouring, mode, labelColour);
    }
}

void TDesignBoxHelper::ApplyCutTemplateStyle(TDesignBoxBaseItem* item, bool colouring, int32_t mode, TColor colour)
{
    TDesignBrush* brush = ItemBrush(item);
    // An item without a brush is left whole: its pen is not touched either.
    if (!brush)
        return;
    const auto* cut = as<TDesignCutTemplate>(item);
    const bool header = cut && cut->isHeaderDef();
    // The condition groups as (not colouring, or header), so a header is white in both settings,
    // and the next line makes its brush clear.
    brush->SetColor(!colouring || header ? clWhite : colour);
    brush->SetStyle(header ? TBrushStyle::bsClear : TBrushStyle::bsSolid);
    // Only zero against non-zero counts here: mode 0 hides the outline, and other values draw it.
    if (TDesignPen* pen = penOf(item))
        pen->SetStyle(mode == 0 ? TPenStyle::psClear : TPenStyle::psSolid);
}

void TDesignBoxHelper::ApplyLabelBrickStyles(TDesignBox& box, bool labelOutline, TColor labelColour,
                                             bool labelColouring, bool fullPageColour)
{
    TDesignBoxUpdateGuard b(box);
    for (auto* item : box.Items())
        if (as<TDesignLabelBrick>(item))
            ApplyLabelBrickStyle(item, labelOutline, labelColour, labelColouring, fullPageColour);
}

void TDesignBoxHelper::ApplyLabelBrickStyle(TDesignBoxBaseItem* item, bool outline, TColor colour, bool colouring,
                                            bool fullPageColour)
{
    // Outline and fill are independent here: a brick without a pen still gets its brush set below,
    // and one without a brush keeps its new pen.
    if (TDesignPen* pen = penOf(item)) {
        pen->SetStyle(outline ? TPenStyle::psSolid : TPenStyle::psClear);
        pen->SetColor(DesignTemplateOutlineColour);
        pen->SetWidth(1);
        setStaticPenWidth(item, true);
    }
    TDesignBrush* brush = ItemBrush(item);
    if (!brush)
        return;
    const auto* label = as<ILabelObject>(item);
    const bool header = label && label->GetisHeader();
    // Without colouring a header is solid white and a data label is clear. With colouring both are
    // solid, but the header stays white unless the full page is coloured, in which case it takes
    // the same colour.
    brush->SetStyle(header || colouring ? TBrushStyle::bsSolid : TBrushStyle::bsClear);
    brush->SetColor(!colouring || (!fullPageColour && header) ? clWhite : colour);
}

void TDesignBoxHelper::ApplyFieldOutlines(TDesignBox& box, bool fieldColouring, bool fieldOutline)
{
    TDesignBoxUpdateGuard b(box);
    for (auto* item : box.Items()) {
        // Header texts are dynamic fields too, but they have build colours switched off whatever
        // fieldColouring says.
        if (auto* d = as<IDynamicFieldObject>(item))
            d->SetUseBuildColours(fieldColouring && !as<TDesignHeaderText>(item));
        // Shape fields are left out, so their own pen style, colour and width survive a change of
        // the outline setting.
        if (as<IFieldObject>(item) && !as<IShapeObject>(item))
            if (TDesignPen* pen = penOf(item)) {
                pen->SetStyle(fieldOutline ? TPenStyle::psSolid : TPenStyle::psClear);
                pen->SetWidth(1);
                pen->SetColor(DesignTemplateOutlineColour);
                setStaticPenWidth(item, true);
            }
    }
}

void TDesignBoxHelper::RedrawTextItems(TDesignBox& box)
{
    // The texts are gathered first so that the box gets a single redraw request, and none at all
    // when there are no texts.
    TDesignBoxItemArray texts;
    for (auto* item : box.Items())
        if (as<TDesignBoxItemBaseText>(item))
            texts.push_back(item);
    if (!texts.empty())
        box.RedrawItems(texts, false);
}

// ---- queries ----

TDesignBoxItemArray TDesignBoxHelper::GetFieldItems(TDesignBox& box, bool includeHeader)
{
    TDesignBoxItemArray r;
    // An item may offer both interfaces; one that is a template is not listed as a field, even if
    // it also is one.
    for (auto* i : box.Items())
        if (as<IFieldObject>(i) && !as<ITemplateObject>(i) && (includeHeader || !fieldOnHeader(i)))
            r.push_back(i);
    return r;
}

TDesignBoxItemArray TDesignBoxHelper::GetTemplateItems(TDesignBox& box, bool includeHeader)
{
    TDesignBoxItemArray r;
    for (auto* i : box.Items())
        if (as<ITemplateObject>(i) && (includeHeader || !isHeaderTemplate(i)))
            r.push_back(i);
    return r;
}

TDesignBoxItemArray TDesignBoxHelper::GetCutTemplates(TDesignBox& box, bool includeHeader)
{
    TDesignBoxItemArray r;
    for (auto* i : box.Items())
        if (auto* c = as<TDesignCutTemplate>(i); c && (includeHeader || !c->isHeaderDef()))
            r.push_back(i);
    return r;
}

TDesignBoxItemArray TDesignBoxHelper::GetSortedCutTemplates(TDesignBox& box, bool includeHeader)
{
    TDesignBoxItemArray r = GetCutTemplates(box, includeHeader);
    TDesignBoxItemArrayHelper::SortByPosition(r, TDesignOrientation::doHorz);
    return r;
}

TDesignBoxItemArray TDesignBoxHelper::GetLabelBricks(TDesignBox& box, bool all)
{
    TDesignBoxItemArray r;
    for (auto* i : box.Items())
        if (auto* l = as<TDesignLabelBrick>(i); l && (all || l->isDataLabel()))
            r.push_back(i);
    return r;
}

TDesignBoxItemArray TDesignBoxHelper::GetListBricks(TDesignBox& box, int32_t buildIndex, bool headers, bool sorted)
{
    TDesignBoxItemArray r;
    // One brick stands for each list: bricks of lists 0, 0 and 1 in the wanted build give two
    // entries. Headers take no part in this; with the flag set all of them are added, whatever
    // their build.
    std::vector<int32_t> listsSeen;
    for (auto* i : box.Items()) {
        auto* t = as<ITemplateObject>(i);
        auto* d = as<IDataObject>(i);
        auto* l = as<ILabelObject>(i);
        if (!t || !d || !l)
            continue;
        if (t->GetisHeader()) {
            if (headers)
                r.push_back(i);
        } else if (d->GetBuildIndex() == buildIndex && l->GetDataIndex() >= 0 &&
                   std::find(listsSeen.begin(), listsSeen.end(), d->GetListIndex()) == listsSeen.end()) {
            listsSeen.push_back(d->GetListIndex());
            r.push_back(i);
        }
    }
    // Sorting comes after the choice, so a list is represented by its first brick in box order,
    // not by its leftmost one.
    if (sorted && !r.empty())
        TDesignBoxItemArrayHelper::SortByPosition(r, TDesignOrientation::doHorz);
    return r;
}

TDesignBoxBaseItem* TDesignBoxHelper::GetFirstCutTemplate(TDesignBox& box)
{
    return topLeftMost(GetCutTemplates(box, false));
}

TDesignBoxBaseItem* TDesignBoxHelper::GetFirstLabelBrick(TDesignBox& box, int32_t buildIndex, bool includeHeader)
{
    TDesignBoxItemArray candidates;
    for (auto* i : GetLabelBricks(box, false)) {
        auto* l = as<TDesignLabelBrick>(i);
        // A negative buildIndex accepts all builds.
        if (buildIndex >= 0 && l->GetBuildIndex() != buildIndex)
            continue;
        // The cast relies on a label brick's data being a TLabelBrick, as GetData gives no type to
        // check. A brick without data is kept even when headers are not wanted.
        const auto* brick = static_cast<const TLabelBrick*>(l->GetData());
        if (!includeHeader && brick && TLabelDefinition::IsHeader(brick->LabelDefinition))
            continue;
        candidates.push_back(i);
    }
    return topLeftMost(candidates);
}

TRectF TDesignBoxHelper::GetCutTemplateBounds(TDesignBox& box)
{
    const float cx = box.PageWidthMM() / 2.0f, cy = box.PageHeightMM() / 2.0f;
    // The rectangle starts as a point at the page centre and only grows, so it always holds the
    // centre. On a 200 x 100 page, one template from (10, 10) to (60, 40) gives (10, 10) to (100,
    // 50). Without templates it stays that point.
    TRectF r{cx, cy, cx, cy};
    for (auto* i : GetCutTemplates(box, false)) {
        const TRectF b = i->BoundsRectMM();
        r.Left = std::min(r.Left, b.Left);
        r.Top = std::min(r.Top, b.Top);
        r.Right = std::max(r.Right, b.Right);
        r.Bottom = std::max(r.Bottom, b.Bottom);
    }
    return r;
}

TDesignBoxBaseItem* TDesignBoxHelper::FindLabelBrick(TDesignBox& box, int32_t buildIndex, int32_t listIndex)
{
    // -1 stands for any build or any list. Headers are passed over, and the first match in box
    // order is returned.
    for (auto* i : box.Items())
        if (auto* l = as<TDesignLabelBrick>(i); l && !l->GetisHeader() &&
                                                (buildIndex == -1 || l->GetBuildIndex() == buildIndex) &&
                                                (listIndex == -1 || l->GetListIndex() == listIndex))
            return i;
    return nullptr;
}

TDesignBoxBaseItem* TDesignBoxHelper::FindLabelBrickFor(TDesignBox& box, const TDesignBoxBaseItem* item,
                                                        bool includeHeader)
{
    // The tests go from strict to loose: a label that contains the item, then one that touches it,
    // then the nearest. Separate loops matter, as a containing label later in the list has to beat
    // a touching one before it. The result is null only when the box has no data labels.
    const TDesignBoxItemArray bricks = GetLabelBricks(box, false);
    auto allowed = [includeHeader](TDesignBoxBaseItem* b) {
        return includeHeader || !as<TDesignLabelBrick>(b)->GetisHeader();
    };
    for (auto* b : bricks)
        if (allowed(b) && b->Contains(item))
            return b;
    for (auto* b : bricks)
        if (allowed(b) && b->IntersectsWith(item, 0, 0))
            return b;
    // The nearest label to the item's corner, in screen pixels.
    const TRect corner = item->RectPixels();
    TDesignBoxBaseItem* best = nullptr;
    int64_t bestDistance = std::numeric_limits<int64_t>::max();
    for (auto* b : bricks) {
        const TRect r = b->RectPixels();
        // Clamping gives the point of the label nearest to the corner. For corner (10, 10) and a
        // label from (40, 10) to (90, 50) that is (40, 10), so dx is -30 and d is 900. Squares
        // order just like distances, so no root is taken.
        const TPoint c = ClampPointToRect({corner.Left, corner.Top}, r);
        const float dx = float(corner.Left - c.x), dy = float(corner.Top - c.y);
        const int64_t d = std::llround(dx * dx + dy * dy);
        // The strict comparison keeps the earlier label when two are equally near.
        if (d < bestDistance) {
            bestDistance = d;
            best = b;
        }
    }
    return best;
}

TDesignBoxItemArray TDesignBoxHelper::GetBricksWithField(TDesignBox& box, const TQzBaseField* field,
                                                         bool includeHeader)
{
    TDesignBoxItemArray r;
    for (auto* i : GetLabelBricks(box, false)) {
        auto* l = as<TDesignLabelBrick>(i);
        if (!includeHeader && l->GetisHeader())
            continue;
        const auto* brick = static_cast<const TLabelBrick*>(l->GetData());
        // The brick, its definition and the definition's field set may each be missing; such a
        // brick counts as not having the field.
        const TLabelDefinition* def = brick ? brick->LabelDefinition : nullptr;
        if (def && def->FieldSet && def->FieldSet->IndexOf(field) >= 0)
            r.push_back(i);
    }
    return r;
}

TDesignBoxItemArray TDesignBoxHelper::GetDataFields(TDesignBox& box, bool includeHeader)
{
    TDesignBoxItemArray r;
    // Templates are dropped even when they are dynamic. ListDataFields applies the same test to
    // the selection, so a change to one usually belongs in both.
    for (auto* i : box.Items())
        if (as<IDynamicFieldObject>(i) && !as<ITemplateObject>(i) && (includeHeader || !as<TDesignHeaderText>(i)))
            r.push_back(i);
    return r;
}

TDesignBoxItemArray TDesignBoxHelper::ListDataFields(TDesignBox& box, bool includeHeader)
{
    TDesignBoxItemArray r;
    for (auto* i : box.getSelectedItemsArray())
        if (as<IDynamicFieldObject>(i) && !as<ITemplateObject>(i) && (includeHeader || !as<TDesignHeaderText>(i)))
            r.push_back(i);
    return r;
}

TDesignBoxItemArray TDesignBoxHelper::FindDataFields(TDesignBox& box, int32_t buildIndex, int32_t listIndex,
                                                     int32_t rowIndex)
{
    TDesignBoxItemArray r;
    // GetDataFields returns only dynamic fields, so d needs no null test. -1 is a wildcard for
    // list and row but not for the build, which has to match exactly, unlike in FindLabelBrick.
    for (auto* i : GetDataFields(box, true))
        if (auto* d = as<IDynamicFieldObject>(i); d->GetBuildIndex() == buildIndex &&
                                                  (listIndex == -1 || d->GetListIndex() == listIndex) &&
                                                  (rowIndex == -1 || d->GetRowIndex() == rowIndex))
            r.push_back(i);
    return r;
}

TDesignBoxBaseItem* TDesignBoxHelper::FindDataFieldItem(TDesignBox& box, int32_t buildIndex, int32_t listIndex)
{
    for (auto* i : GetDataFields(box, true)) {
        auto* d = as<IDynamicFieldObject>(i);
        auto* f = as<IFieldObject>(i);
        // Both indexes have to match exactly, with no wildcard, and a field that has no base field
        // yet is passed over.
        if (f && f->GetBaseField() && d->GetBuildIndex() == buildIndex && d->GetListIndex() == listIndex)
            return i;
    }
    return nullptr;
}

TDesignBoxBaseItem* TDesignBoxHelper::FindFirstField(TDesignBox& box, bool includeHeader)
{
    return topLeftMost(GetDataFields(box, includeHeader));
}

TDesignBoxItemArray TDesignBoxHelper::GetFieldsOfCounter(TDesignBox& box, const TCounter* counter)
{
    TDesignBoxItemArray r;
    if (!counter)
        return r;
    // Items are tied to a counter by its user name and not by pointer, so a renamed counter finds
    // only items that carry the new name.
    for (auto* i : box.Items())
        if (auto* d = as<IDynamicFieldObject>(i); d && as<IFieldObject>(i) && d->GetCounterName() == counter->UserName())
            r.push_back(i);
    return r;
}

TDesignBoxItemArray TDesignBoxHelper::GetItemsOfField(TDesignBox& box, const TQzBaseField* field)
{
    TDesignBoxItemArray r;
    // Hidden items and those that cannot be selected are left out, and GetLikeItemsOfField
    // inherits this.
    for (auto* i : box.Items())
        if (auto* f = as<IFieldObject>(i); f && visibleSelectable(i) && f->GetBaseField() == field)
            r.push_back(i);
    return r;
}

TDesignBoxItemArray TDesignBoxHelper::GetLikeItemsOfField(TDesignBox& box, const TDesignBoxBaseItem* item,
                                                          const TQzBaseField* field)
{
    TDesignBoxItemArray r;
    // This is looser than the twin test: containers are not compared, so a second item of the
    // field in the same container counts as well.
    for (auto* i : GetItemsOfField(box, field))
        if (i != item && i->ClassName() == item->ClassName())
            r.push_back(i);
    return r;
}

std::vector<TQzBaseField*> TDesignBoxHelper::GetSelectedBaseFields(TDesignBox& box)
{
    std::vector<TQzBaseField*> r;
    // The result follows the selection and may repeat a field: two selected twins give the same
    // pointer twice.
    for (auto* i : box.getSelectedItemsArray())
        if (auto* f = as<IFieldObject>(i); f && f->GetBaseField())
            r.push_back(f->GetBaseField());
    return r;
}

TDesignBoxItemArray TDesignBoxHelper::GetItemsWithInterface(TDesignBox& box, const TItemTest& offers,
                                                            bool selectedOnly)
{
    TDesignBoxItemArray r;
    for (auto* i : selectedOnly ? box.getSelectedItemsArray() : box.Items().asArray())
        if (offers(i))
            r.push_back(i);
    return r;
}

TDesignBoxBaseItem* TDesignBoxHelper::FindPrevSelectedWithInterface(TDesignBox& box, const TItemTest& offers)
{
    // Entry 0 is skipped so that the search looks only at earlier selections. Empty entries are
    // tolerated.
    for (int32_t n = 1; n < box.SelectedMRUCount(); ++n)
        if (auto* i = box.GetSelectedMRUItem(n); i && offers(i))
            return i;
    return nullptr;
}

// ---- twins ----

TDesignBoxItemArray TDesignBoxHelper::GetTwinItems(TDesignBox& box, TDesignBoxBaseItem* item)
{
    TDesignBoxItemArray r;
    auto* f = as<IFieldObject>(item);
    if (!f || !f->GetBaseField())
        return r;
    // Only the twins are returned, without the item itself. An item that is no field, or has no
    // base field, gives an empty array.
    for (auto* i : box.Items())
        if (i != item && IsTwinField(item, i, false))
            r.push_back(i);
    return r;
}

std::unique_ptr<TDesignBoxBaseItemList> TDesignBoxHelper::GetTwins(TDesignBox& box, TDesignBoxBaseItem* item)
{
    auto list = std::make_unique<TDesignBoxBaseItemList>(&box, false);
    for (auto* i : GetTwinItems(box, item))
        list->Append(i);
    return list;
}

void TDesignBoxHelper::ReplicateToTwins(TDesignBox& box, const TDesignBoxItemArray& items, const TCopyRule& rule)
{
    // If items holds two twins, the earlier one is copied onto the later one first, so its values
    // win. The rule must not add or remove items, since the box's list is being walked. Each
    // source scans the whole box, so the cost is the number of sources times the number of items.
    TDesignBoxUpdateGuard b(box);
    for (auto* item : items)
        for (auto* other : box.Items())
            if (other != item && other->ClassName() == item->ClassName() && IsTwinField(item, other, false))
                rule(box, item, other);
}

void TDesignBoxHelper::MatchQzFontDetails(TDesignBox& box, const TDesignBoxItemArray& items)
{
    ReplicateToTwins(box, items, [](TDesignBox&, TDesignBoxBaseItem* s, TDesignBoxBaseItem* t) {
        auto* a = as<TDesignBoxItemBaseText>(s);
        auto* c = as<TDesignBoxItemBaseText>(t);
        if (a && c) {
            c->SetFont(a->Font());
            c->SetTextAutoSize(a->TextAutoSize());
            c->SetAlignment(a->Alignment());
        }
        // The longest text and the own-font flag belong to a separate interface, so a plain text
        // item takes over only its font, auto-size, alignment and fit size.
        auto* qa = as<IQzDesignText>(s);
        auto* qc = as<IQzDesignText>(t);
        if (qa && qc) {
            qc->SetMaxString(qa->GetMaxString());
            qc->SetSizeToMax(qa->GetSizeToMax());
            qc->SetOwnFont(qa->GetOwnFont());
        }
        // Copied last, so that the source's fit size stands whatever the setters above did to it.
        if (a && c)
            c->SetFitSize(a->FitSize());
    });
}

std::vector<TQzBaseField*> TDesignBoxHelper::StoreItemGeometry(TDesignBox& box, const TDesignBoxItemArray& items)
{
    std::vector<TQzBaseField*> fields;
    TDesignBoxUpdateGuard b(box);
    for (auto* item : items) {
        auto* f = as<IFieldObject>(item);
        // Geometry is kept relative to the container, so an item without one has no origin to
        // measure from and is skipped.
        if (!f || !f->GetContainer())
            continue;
        const TDesignBoxItemArray twins = GetTwinItems(box, item);
        auto* text = as<TDesignBoxItemBaseText>(item);
        // Offsets in whole micrometres: through millimetres they would drift.
        const TPoint container = f->GetContainer()->muPos();
        // An item at x 12500 in a container at 10000 gives dx 2500; its twin in a container at
        // 60000 then moves to 62500.
        const int32_t dx = item->muPos().x - container.x, dy = item->muPos().y - container.y;
        TQzBaseField* field = f->GetBaseField();
        // A field is stored once, from the first item in the array that shows it. Later items with
        // the same field do not overwrite it but still place their twins below.
        if (field && std::find(fields.begin(), fields.end(), field) == fields.end()) {
            field->SetmuLeft(dx);
            field->SetmuTop(dy);
            field->SetmuWidth(item->WidthMu());
            field->SetmuHeight(item->HeightMu());
            auto* lineField = dynamic_cast<TQzLineFieldEx*>(field);
            // Item and field have separate orientation enums, so the value is mapped by hand: the
            // one rising diagonal is tested and everything else becomes the falling one.
            if (auto* line = as<TDesignBoxItemLine>(item); line && lineField)
                lineField->Orientation = line->Orientation() == TDesignLineOrientation::ldTopRightBottomLeft
                                             ? ldTopRightBottomLeft
                                             : ldTopLeftBottomRight;
            field->Altered = true;
            fields.push_back(field);
        }
        for (auto* twin : twins) {
            auto* tf = as<IFieldObject>(twin);
            if (!tf)
                continue;
            if (TDesignBoxBaseItem* tc = tf->GetContainer())
                SetItemMuBounds(twin, tc->muPos().x + dx, tc->muPos().y + dy, item->WidthMu(), item->HeightMu());
            else
                SetItemMuBounds(twin, twin->muPos().x, twin->muPos().y, item->WidthMu(), item->HeightMu());
            // Done after the new bounds are set, so that the bar code is not kept from the old
            // size.
            if (auto* bc = as<TDesignBoxBaseBarCodeText>(twin))
                bc->InvalidateBarCode();
            auto* tl = as<TDesignBoxItemLine>(twin);
            if (auto* line = as<TDesignBoxItemLine>(item); line && tl)
                tl->SetOrientation(line->Orientation());
            auto* tt = as<TDesignBoxItemBaseText>(twin);
            // The font size is copied only for text that does not size itself. With auto-sizing,
            // the resize in SetItemMuBounds lets the twin fit its own font, and a copied size
            // would override that.
            if (tt && text && text->TextAutoSize() == TDesignTextAutoSize::tasNone)
                tt->Font().SetSize(text->Font().Size());
        }
    }
    return fields;
}

// ---- update operations ----

int32_t TDesignBoxHelper::updateCharSpacing(TDesignBox& box, int32_t value)
{
    // The value goes to the item and to its text field. Twins share that same base field, so the
    // copy step only has to reach the twin items.
    return updateSelected<TDesignBoxItemBaseText>(
        box,
        [value](TDesignBoxBaseItem* item, TDesignBoxItemBaseText* t) {
            t->SetCharSpacing(value);
            if (auto* tf = fieldOf<TQzTextField>(item))
                tf->SetCharSpacingPc(value);
        },
        [](TDesignBoxItemBaseText* s, TDesignBoxItemBaseText* t) { t->SetCharSpacing(s->CharSpacing()); });
}

// A selected text whose base field is no TQzTextField still changes on the page; fieldOf gives
// null and only the storing is skipped.
int32_t TDesignBoxHelper::updateCharWidth(TDesignBox& box, int32_t value)
{
    return updateSelected<TDesignBoxItemBaseText>(
        box,
        [value](TDesignBoxBaseItem* item, TDesignBoxItemBaseText* t) {
            t->SetCharWidth(value);
            if (auto* tf = fieldOf<TQzTextField>(item))
                tf->SetCharWidthPc(value);
        },
        [](TDesignBoxItemBaseText* s, TDesignBoxItemBaseText* t) { t->SetCharWidth(s->CharWidth()); });
}

int32_t TDesignBoxHelper::updateClipToRect(TDesignBox& box, bool clip)
{
    return updateSelected<TDesignBoxItemBaseText>(
        box,
        [clip](TDesignBoxBaseItem* item, TDesignBoxItemBaseText* t) {
            t->SetClipped(clip);
            if (auto* tf = fieldOf<TQzTextField>(item))
                tf->SetClipped(clip);
        },
        [](TDesignBoxItemBaseText* s, TDesignBoxItemBaseText* t) { t->SetClipped(s->Clipped()); });
}

int32_t TDesignBoxHelper::updateCornerRadius(TDesignBox& box, double radius)
{
    // The radius comes in whole units here, not in thousandths as in updateDivider: 0.25 inch
    // becomes 6350 micrometres or 6.35 mm, while a metric value is already in millimetres.
    const double mm = box.RulerOptions().MeasurementSystem() == TDesignMeasurementSystem::dbImperial
                          ? InchesToMu(radius) / 1000.0
                          : radius;
    return updateSelected<TDesignBoxItemRectangle>(
        box,
        [mm](TDesignBoxBaseItem* item, TDesignBoxItemRectangle* r) {
            r->SetRoundnessMm(mm);
            itemToField(item);
        },
        [](TDesignBoxItemRectangle* s, TDesignBoxItemRectangle* t) { t->SetRoundnessMm(s->RoundnessMm()); });
}

int32_t TDesignBoxHelper::updateDataMatrix(TDesignBox& box, bool setShape, TECC200Shape shape, bool setSize,
                                           TECC200Size size)
{
    TDesignBoxUpdateGuard b(box);
    TDesignBoxItemArray changed;
    if (setShape || setSize)
        for (auto* item : box.getSelectedItemsArray()) {
            auto* bc = as<TDesignBarCode>(item);
            // The class of the properties object tells which kind of bar code it is; other kinds,
            // and bar codes without properties, give null and are passed over.
            auto* props = bc ? dynamic_cast<TDataMatrixProps*>(bc->Properties()) : nullptr;
            if (!props)
                continue;
            changed.push_back(item);
            if (setShape)
                props->SetShape(shape);
            if (setSize)
                props->SetSize(size);
        }
    // The whole selection is offered, and the casts in the rule drop what is no Data Matrix. Shape
    // and size are both copied even if one of them was set, so the twins end up equal in both.
    ReplicateToTwins(box, box.getSelectedItemsArray(), [](TDesignBox&, TDesignBoxBaseItem* s, TDesignBoxBaseItem* t) {
        auto* a = as<TDesignBarCode>(s);
        auto* c = as<TDesignBarCode>(t);
        auto* pa = a ? dynamic_cast<TDataMatrixProps*>(a->Properties()) : nullptr;
        auto* pc = c ? dynamic_cast<TDataMatrixProps*>(c->Properties()) : nullptr;
        if (pa && pc) {
            pc->SetShape(pa->Shape());
            pc->SetSize(pa->Size());
        }
    });
    return int32_t(changed.size());
}

int32_t TDesignBoxHelper::updateDivider(TDesignBox& box, int32_t width, TDesignOrientation orientation,
                                        bool setOrientation)
{
    // A negative width means "leave it", and -1 carries that through the conversion; 0 is a real
    // width. An imperial 250 becomes 6350 micrometres or 6.35 mm.
    const double widthMM = width >= 0 ? unitThousandthsToMu(box, width) / 1000.0 : -1;
    return updateSelected<TDesignBoxItemDivider>(
        box,
        [=](TDesignBoxBaseItem* item, TDesignBoxItemDivider* d) {
            if (widthMM >= 0)
                d->SetDividerWidthMM(widthMM);
            // An orientation has no spare value for "unchanged" as the width does, so it comes
            // with its own flag.
            if (setOrientation)
                d->SetOrientation(orientation);
            itemToField(item);
        },
        [](TDesignBoxItemDivider* s, TDesignBoxItemDivider* t) {
            t->SetDividerWidthMM(s->DividerWidthMM());
            t->SetOrientation(s->Orientation());
        });
}

int32_t TDesignBoxHelper::updateElectricalGround(TDesignBox& box, bool showFourthBar)
{
    return updateSelected<TDesignBoxItemGroundSymbol>(
        box,
        [showFourthBar](TDesignBoxBaseItem* item, TDesignBoxItemGroundSymbol* g) {
            g->SetShowFourthBar(showFourthBar);
            itemToField(item);
        },
        [](TDesignBoxItemGroundSymbol* s, TDesignBoxItemGroundSymbol* t) { t->SetShowFourthBar(s->ShowFourthBar()); });
}

int32_t TDesignBoxHelper::updateGrid(TDesignBox& box, int32_t columns, int32_t rows)
{
    return updateSelected<TDesignBoxItemGrid>(
        box,
        [=](TDesignBoxBaseItem* item, TDesignBoxItemGrid* g) {
            // A negative count leaves that side of the grid alone, so columns and rows can be
            // changed separately; 0 is passed to the setter.
            if (columns >= 0)
                g->SetColumns(columns);
            if (rows >= 0)
                g->SetRows(rows);
            itemToField(item);
        },
        [](TDesignBoxItemGrid* s, TDesignBoxItemGrid* t) {
            // Both counts are copied even if just one was changed, which also evens out a twin
            // that differed before.
            t->SetRows(s->Rows());
            t->SetColumns(s->Columns());
        });
}

int32_t TDesignBoxHelper::updateThunderbolt(TDesignBox& box, bool showPointer)
{
    return updateSelected<TDesignBoxItemThunderbolt>(
        box,
        [showPointer](TDesignBoxBaseItem* item, TDesignBoxItemThunderbolt* t) {
            t->SetShowPointer(showPointer);
            itemToField(item);
        },
        [](TDesignBoxItemThunderbolt* s, TDesignBoxItemThunderbolt* t) { t->SetShowPointer(s->ShowPointer()); });
}

int32_t TDesignBoxHelper::updateTextAlignment(TDesignBox& box, TAlignment alignment)
{
    return updateSelected<TDesignBoxItemBaseText>(
        box, [alignment](TDesignBoxBaseItem*, TDesignBoxItemBaseText* t) { t->SetAlignment(alignment); },
        [](TDesignBoxItemBaseText* s, TDesignBoxItemBaseText* t) { t->SetAlignment(s->Alignment()); });
}

int32_t TDesignBoxHelper::updateTextLayout(TDesignBox& box, TTextLayout layout)
{
    TDesignBoxUpdateGuard b(box);
    // The selection is taken once, so the loop and the copy to the twins work on the same items.
    const TDesignBoxItemArray selected = box.getSelectedItemsArray();
    for (auto* item : selected)
        if (auto* t = as<TDesignBoxItemBaseText>(item)) {
            t->SetLayout(layout);
            if (auto* tf = fieldOf<TQzTextField>(item))
                tf->SetLayout(layout);
        }
    ReplicateToTwins(box, selected, [](TDesignBox&, TDesignBoxBaseItem* s, TDesignBoxBaseItem* t) {
        auto* a = as<TDesignBoxItemBaseText>(s);
        auto* c = as<TDesignBoxItemBaseText>(t);
        if (a && c)
            c->SetLayout(a->Layout());
    });
    return int32_t(selected.size());
}

int32_t TDesignBoxHelper::updateImage(TDesignBox& box, bool stretch, bool setStretch, bool centre, bool setCentre)
{
    return updateSelected<TDesignBoxItemBaseGraphic>(
        box,
        [=](TDesignBoxBaseItem* item, TDesignBoxItemBaseGraphic* g) {
            if (setStretch)
                g->SetStretch(stretch);
            if (setCentre)
                g->SetCentre(centre);
            // The field takes both values from the item rather than from the arguments. When only
            // one was to be set, the other argument has no meaning and must not reach the field.
            if (auto* gf = fieldOf<TQzGraphicField>(item)) {
                gf->SetStretch(g->Stretch());
                gf->Center = g->Centre();
                itemToField(item);
            }
        },
        [](TDesignBoxItemBaseGraphic* s, TDesignBoxItemBaseGraphic* t) {
            t->SetStretch(s->Stretch());
            t->SetCentre(s->Centre());
        });
}

int32_t TDesignBoxHelper::updateBarCode(TDesignBox& box, bool textBelow, bool wideText, int32_t quietZone,
                                        TColor colour)
{
    // Decided once for items and twins alike: without a real colour each bar code keeps its own,
    // and none is copied between twins.
    const bool setColour = isColour(colour);
    return updateSelected<TDesignBarCode>(
        box,
        [=](TDesignBoxBaseItem*, TDesignBarCode* bc) {
            TBaseBarCodeProps* p = bc->Properties();
            // A bar code without properties is left as it is, though updateSelected still counts
            // it.
            if (!p)
                return;
            p->SetTextBelow(textBelow);
            p->SetWideText(wideText);
            p->SetQuietZone(quietZone);
            if (setColour)
                p->SetBarCodeColour(colour);
        },
        [setColour](TDesignBarCode* s, TDesignBarCode* t) {
            TBaseBarCodeProps* a = s->Properties();
            TBaseBarCodeProps* c = t->Properties();
            if (!a || !c)
                return;
            c->SetTextBelow(a->TextBelow());
            c->SetWideText(a->WideText());
            c->SetQuietZone(a->QuietZone());
            if (setColour)
                c->SetBarCodeColour(a->BarCodeColour());
        });
}

int32_t TDesignBoxHelper::updatePen(TDesignBox& box, TJobSet* job, TColor colour, int32_t width, TPenStyle style)
{
    TDesignBoxUpdateGuard b(box);
    // The width goes from thousandths of the ruler's unit to micrometres and then to pixels: an
    // imperial 10 is 254 micrometres before the last step. -1 means the width stays, while 0 is
    // applied.
    const int32_t widthPx = width >= 0 ? DesignMuToPixels(int32_t(unitThousandthsToMu(box, width))) : -1;
    const bool setColour = isColour(colour);
    // A colour chosen by hand ends the job's colour coding on every text item.
    if (job && job->JobInfo && job->JobInfo->FColourCoded && setColour) {
        // This walks the whole box and not just the selection, because colour coding is a property
        // of the job. Header texts and items that are hidden or cannot be selected are left out.
        for (auto* item : box.Items())
            if (auto* t = as<TDesignBoxItemBaseText>(item); t && visibleSelectable(item) && !as<TDesignHeaderText>(item)) {
                // The colours are fixed while tmResistorCoding is still set, and only then is the
                // modifier taken out. The set is changed in a local and handed back, so the change
                // goes through SetTextMods.
                t->FixColourSchemeColours();
                TDesignTextMods mods = t->TextMods();
                mods.Exclude(TDesignTextMod::tmResistorCoding);
                t->SetTextMods(mods);
            }
        // Clearing the flag makes this a one-time step: the next colour change skips the loop
        // above.
        job->JobInfo->FColourCoded = false;
        job->JobInfo->Altered = true;
    }
    TDesignBoxItemArray changed;
    for (auto* item : box.getSelectedItemsArray()) {
        TDesignPen* pen = penOf(item);
        // Templates are kept out because their pen is the design-time outline, which the style
        // methods control.
        if (!pen || as<ITemplateObject>(item))
            continue;
        changed.push_back(item);
        if (style != TPenStyle::psUserStyle)
            pen->SetStyle(style);
        if (setColour)
            pen->SetColor(colour);
        if (widthPx >= 0)
            pen->SetWidth(widthPx);
        style = pen->Style();
        item->Changed();
        itemToField(item);
    }
    ReplicateToTwins(box, changed, [](TDesignBox&, TDesignBoxBaseItem* s, TDesignBoxBaseItem* t) {
        TDesignPen* a = penOf(s);
        TDesignPen* c = penOf(t);
        if (a && c) {
            // Assign carries over the whole pen, so twins match in style, colour and width even if
            // one of them was changed. The static-width flag sits on the item and not in the pen,
            // so it is copied by itself.
            c->Assign(*a);
            setStaticPenWidth(t, staticPenWidth(s));
        }
    });
    return int32_t(changed.size());
}

int32_t TDesignBoxHelper::updateStar(TDesignBox& box, int32_t points, int32_t depth)
{
    return updateSelected<TDesignBoxItemStar>(
        box,
        [=](TDesignBoxBaseItem* item, TDesignBoxItemStar* s) {
            // Points and depth can be set one at a time: a negative value leaves that one alone,
            // and the twins then receive both from the changed star.
            if (points >= 0)
                s->SetPoints(points);
            if (depth >= 0)
                s->SetDelta(depth);
            itemToField(item);
        },
        [](TDesignBoxItemStar* s, TDesignBoxItemStar* t) {
            t->SetPoints(s->Points());
            t->SetDelta(s->Delta());
        });
}

int32_t TDesignBoxHelper::updateLegacyShapeType(TDesignBox& box, bool changeShape, int32_t shapeType,
                                                bool changeColor, TColor colour)
{
    // With nothing to change, this returns before the guard is opened, so the box goes through no
    // update cycle.
    if (!changeShape && !changeColor)
        return 0;
    TDesignBoxUpdateGuard b(box);
    TDesignBoxItemArray changed;
    for (auto* item : box.getSelectedItemsArray()) {
        auto* field = fieldOf<TQzShapeField>(item);
        if (!field)
            continue;
        changed.push_back(item);
        if (changeShape) {
            // The number is spread over two flags: 0 sets both, 1 only the rectangle, 2 only the
            // ellipse, and 3 or more neither.
            field->SetShapeRectAngle(shapeType < 2);
            field->SetShapeElipse(shapeType == 0 || shapeType == 2);
        }
        if (changeColor)
            field->SetShapeColor(colour);
        // The field leads here and the item follows it, the reverse of the methods that set the
        // item first and then call itemToField. The flags therefore have to be set before this
        // call.
        ApplyLegacyShape(item, field);
    }
    ReplicateToTwins(box, changed, [=](TDesignBox&, TDesignBoxBaseItem* s, TDesignBoxBaseItem* t) {
        auto* a = fieldOf<TQzShapeField>(s);
        auto* c = fieldOf<TQzShapeField>(t);
        if (!a || !c)
            return;
        if (changeShape) {
            c->SetShapeRectAngle(a->ShapeRectAngle());
            c->SetShapeElipse(a->ShapeElipse());
        }
        if (changeColor)
            c->SetShapeColor(a->ShapeColor());
        // Twins share one base field, which by now holds the new values; this call is what brings
        // them to the twin item itself.
        ApplyLegacyShape(t, c);
    });
    return int32_t(changed.size());
}

int32_t TDesignBoxHelper::updatePolygon(TDesignBox& box, int32_t sides, bool stretch, bool setStretch)
{
    return updateSelected<TDesignBoxItemPolygon>(
        box,
        [=](TDesignBoxBaseItem* item, TDesignBoxItemPolygon* p) {
            // A negative number of sides means "unchanged"; stretch is a bool with no such value,
            // so setStretch speaks for it.
            if (sides >= 0)
                p->Setsides(sides);
            if (setStretch)
                p->SetStretch(stretch);
            itemToField(item);
        },
        [](TDesignBoxItemPolygon* s, TDesignBoxItemPolygon* t) {
            t->Setsides(s->sides());
            t->SetStretch(s->Stretch());
        });
}

int32_t TDesignBoxHelper::updateQRCode(TDesignBox& box, TErrorCorrectionOrdinal errorCorrection)
{
    TDesignBoxUpdateGuard b(box);
    TDesignBoxItemArray changed;
    // Selected items that are no QR codes are passed over and not counted. The box reference is
    // valid for the lambda because the iteration ends before the method does.
    box.IterateSelectedItems([&](TDesignBox*, TDesignBoxBaseItem* item) {
        auto* bc = as<TDesignBarCode>(item);
        if (auto* p = bc ? dynamic_cast<TQRCodeProps*>(bc->Properties()) : nullptr) {
            p->SetErrorCorrection(errorCorrection);
            changed.push_back(item);
        }
    });
    ReplicateToTwins(box, changed, [](TDesignBox&, TDesignBoxBaseItem* s, TDesignBoxBaseItem* t) {
        auto* a = as<TDesignBarCode>(s);
        auto* c = as<TDesignBarCode>(t);
        auto* pa = a ? dynamic_cast<TQRCodeProps*>(a->Properties()) : nullptr;
        auto* pc = c ? dynamic_cast<TQRCodeProps*>(c->Properties()) : nullptr;
        // Both sides have to be QR codes: twins share class and field, but the kind of code sits
        // in the properties object, which is checked on its own.
        if (pa && pc)
            pc->SetErrorCorrection(pa->ErrorCorrection());
    });
    return int32_t(changed.size());
}

int32_t TDesignBoxHelper::updateArrow(TDesignBox& box, int32_t headRatio, int32_t stemRatio,
                                      TDesignDirection direction, bool setDirection)
{
    return updateSelected<TDesignBoxItemArrow>(
        box,
        [=](TDesignBoxBaseItem* item, TDesignBoxItemArrow* a) {
            // The ratios use a negative value for "unchanged" and the direction uses its flag, so
            // a caller can set one property and leave the others as they are.
            if (headRatio >= 0)
                a->SetHeadRatio(headRatio);
            if (stemRatio >= 0)
                a->SetStemRatio(stemRatio);
            if (setDirection)
                a->SetDirection(direction);
            itemToField(item);
        },
        [](TDesignBoxItemArrow* s, TDesignBoxItemArrow* t) {
            // All three values are taken from the changed arrow, so a twin matches it fully even
            // after a change to a single property.
            t->SetHeadRatio(s->HeadRatio());
            t->SetStemRatio(s->StemRatio());
            t->SetDirection(s->Direction());
        });
}
