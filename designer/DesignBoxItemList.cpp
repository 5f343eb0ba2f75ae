/*
 * Keeps an ordered list of design items and does the bulk work on them: hit tests, JSON loading
 * and saving, alignment, sizing, stacking, sorting and deletion. Vector order is stacking order,
 * with index 0 rearmost and the last element frontmost, so a search for the top item starts at the
 * end. An owning list deletes the items it removes or clears, while Extract only unlinks one.
 * Array loading funnels through appendLoaded, which builds, fills and appends a single item.
 * DeleteItem, DeleteItems and DeleteSelected share one order of calls: ask the box, extract,
 * notify the box, then free.
 */
#include "designer/DesignBoxItemList.h"

#include "designer/DesignBox.h"
#include "designer/DesignBoxCanvas.h"
#include "designer/DesignBoxLine.h"
#include "designer/DesignBoxRegistry.h"
#include "designer/DesignBoxJson.h"
#include "designer/DesignBoxUnits.h"
#include "platform/json/Json.h"
#include "platform/rtl/Exception.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {
using BoxBracket = TDesignUpdateBracket;

// Scope guard that pairs the list's BeginUpdate with EndUpdate, so the count is restored even when
// loading throws halfway through an array.
class ListBracket {
public:
    explicit ListBracket(TDesignBoxBaseItemList& l) : m_l(l) { m_l.BeginUpdate(); }
    ~ListBracket() { m_l.EndUpdate(); }

private:
    TDesignBoxBaseItemList& m_l;
};

// Orders by the main coordinate; items within `tolerance` mm of the first
// item of their run count as level and are ordered by the other coordinate.
// Grouping runs instead of comparing with a tolerance keeps the order a strict
// weak ordering, whatever order the items come in.
void sortByPositionTolerance(std::vector<TDesignBoxBaseItem*>& v, TDesignOrientation dir, double tolerance,
                             bool inclusive)
{
    // Only the cross coordinate is chosen here (top for a horizontal sort, left for a vertical
    // one); the main coordinate and the grouping into runs belong to SortByPositionRuns.
    const bool horz = dir == TDesignOrientation::doHorz;
    auto otherOf = [horz](const TDesignBoxBaseItem* i) { return horz ? i->TopMM() : i->LeftMM(); };
    TDesignBoxItemArrayHelper::SortByPositionRuns(
        v, dir, tolerance, inclusive,
        [&](const TDesignBoxBaseItem* a, const TDesignBoxBaseItem* b) { return otherOf(a) < otherOf(b); });
}
} // namespace

TDesignBoxBaseItemList::TDesignBoxBaseItemList(TDesignBox* designBox, bool ownsItems)
    : FDesignBox(designBox), fOwns(ownsItems)
{
}

TDesignBoxBaseItemList::~TDesignBoxBaseItemList()
{
    ClearItems();
}

// Compares addresses only and never reads the item. DeleteItems depends on this, because it looks
// up pointers whose items may be gone already.
int32_t TDesignBoxBaseItemList::IndexOf(const TDesignBoxBaseItem* item) const
{
    auto it = std::find(fItems.begin(), fItems.end(), item);
    return it == fItems.end() ? -1 : int32_t(it - fItems.begin());
}

void TDesignBoxBaseItemList::Insert(int32_t index, TDesignBoxBaseItem* item)
{
    // Out-of-range positions are pulled to the nearest end: in a list of three, -5 inserts at 0
    // and 99 appends at 3. Duplicates are not checked for.
    index = std::clamp(index, 0, Count());
    fItems.insert(fItems.begin() + index, item);
}

// Unlinks the item without deleting it, whatever fOwns says; after a true result the caller must
// decide who frees it.
bool TDesignBoxBaseItemList::Extract(TDesignBoxBaseItem* item)
{
    const int32_t i = IndexOf(item);
    if (i < 0)
        return false;
    fItems.erase(fItems.begin() + i);
    return true;
}

bool TDesignBoxBaseItemList::Remove(TDesignBoxBaseItem* item)
{
    if (!Extract(item))
        return false;
    // In an owning list the caller's pointer dangles once true is returned; a false result leaves
    // the item untouched.
    if (fOwns)
        delete item;
    return true;
}

void TDesignBoxBaseItemList::Exchange(int32_t a, int32_t b)
{
    // at() throws std::out_of_range for a bad index, and a negative one becomes a huge size_t and
    // throws as well. Move, in contrast, ignores bad indexes silently.
    std::swap(fItems.at(size_t(a)), fItems.at(size_t(b)));
}

void TDesignBoxBaseItemList::Move(int32_t from, int32_t to)
{
    if (from < 0 || from >= Count() || to < 0 || to >= Count() || from == to)
        return;
    TDesignBoxBaseItem* item = fItems[size_t(from)];
    fItems.erase(fItems.begin() + from);
    // The target is the item's final index, counted after the removal. Moving 1 to 3 in A,B,C,D
    // first leaves A,C,D and then gives A,C,D,B. The range check above keeps the insertion point
    // within the shortened vector.
    fItems.insert(fItems.begin() + to, item);
}

void TDesignBoxBaseItemList::ClearItems()
{
    std::vector<TDesignBoxBaseItem*> items;
    // The vector is emptied before the first delete, so code that runs from an item's destructor
    // finds an empty list and not half-freed pointers. A list that does not own its items simply
    // forgets them.
    items.swap(fItems);
    if (fOwns)
        for (auto* i : items)
            delete i;
}

int32_t TDesignBoxBaseItemList::Add(TDesignBoxBaseItem* item, const TRectF& b)
{
    item->SetLeftMM(b.Left);
    item->SetTopMM(b.Top);
    // A rectangle without a positive width or height leaves that dimension of the item as it was,
    // so an empty rectangle gives just a position of 0,0 and the item keeps its own size.
    if (b.Width() > 0)
        item->SetWidthMM(b.Width());
    if (b.Height() > 0)
        item->SetHeightMM(b.Height());
    fItems.push_back(item);
    // Inside a list update neither the redraw nor the change notice is sent; the item is appended
    // all the same.
    if (FDesignBox && fUpdateCount == 0) {
        FDesignBox->Redraw(false);
        FDesignBox->DoChange();
    }
    return Count() - 1;
}

TDesignBoxBaseItem* TDesignBoxBaseItemList::Add(const QString& className, const TRectF& b)
{
    // Creation by name needs a box, both for the factory and for the styles copied below. Null is
    // returned without one, or when the factory yields no item for the name.
    if (!FDesignBox)
        return nullptr;
    TDesignBoxBaseItem* item = CreateDesignItem(className, FDesignBox);
    if (!item)
        return nullptr;
    item->SetSelectionStyle(FDesignBox->SelectionStyle());
    // Made by name, the item takes the surface's current drawing style.
    TDesignBoxCanvas& surface = FDesignBox->Canvas();
    // A filled shape takes brush and pen, a line only the pen. The font is tested separately, not
    // as a further else branch, so an item that is both a shape and a text receives all of them.
    if (auto* shape = dynamic_cast<TDesignBoxItemFilledShape*>(item)) {
        shape->Brush().Assign(surface.Brush());
        shape->Pen().Assign(surface.Pen());
    } else if (auto* line = dynamic_cast<TDesignBoxItemLine*>(item)) {
        line->Pen().Assign(surface.Pen());
    }
    if (auto* text = dynamic_cast<TDesignBoxItemBaseText*>(item))
        text->SetFont(surface.Font());
    Add(item, b);
    return item;
}

namespace {

// The union of one rectangle of every item; empty for an empty list.
template <typename R, typename Get, typename Unite>
R UnionOfItems(const std::vector<TDesignBoxBaseItem*>& items, Get get, Unite unite)
{
    if (items.empty())
        return {};
    // Seeding with the first item's rectangle keeps an empty one at 0,0 out of the union; a single
    // item therefore yields exactly its own rectangle.
    R r = get(*items.front());
    for (size_t i = 1; i < items.size(); ++i)
        r = unite(r, get(*items[i]));
    return r;
}

} // namespace

// Hidden items count towards the result too, as they do in the other bounds methods below.
TRect TDesignBoxBaseItemList::BoundsRect() const
{
    return UnionOfItems<TRect>(fItems, [](const TDesignBoxBaseItem& it) { return it.RectPixels(); }, UnionRect);
}

TRect TDesignBoxBaseItemList::UnscaledBoundsRect() const
{
    return UnionOfItems<TRect>(fItems, [](const TDesignBoxBaseItem& it) { return it.UnscaledRectPixels(); }, UnionRect);
}

TRectF TDesignBoxBaseItemList::OffsetBoundsRectMM() const
{
    return UnionOfItems<TRectF>(fItems, [](const TDesignBoxBaseItem& it) { return it.OffsetBoundsRectMM(); }, UnionRectF);
}

TRect TDesignBoxBaseItemList::BoundsRectMu() const
{
    return UnionOfItems<TRect>(fItems, [](const TDesignBoxBaseItem& it) { return it.BoundsRectMu(); }, UnionRect);
}

TDesignBoxBaseItem* TDesignBoxBaseItemList::ItemByID(int64_t itemID) const
{
    for (auto* i : fItems)
        if (i->ItemID() == itemID)
            return i;
    return nullptr;
}

TDesignBoxBaseItem* TDesignBoxBaseItemList::ItemAtPos(int32_t x, int32_t y) const
{
    // Walks from front to back, so the first visible hit is the topmost item. Items without
    // canSelect are found as well, unlike in ItemAtPosAboveItem.
    for (auto it = fItems.rbegin(); it != fItems.rend(); ++it) {
        TDesignBoxBaseItem* i = *it;
        if (!i->Visible())
            continue;
        // The handle test runs only when the region test misses. It is not a pure query, since a
        // sizable item records the handle that was hit.
        if (i->PointInRgn(x, y) || i->SelectHandleAtPos(x, y))
            return i;
    }
    return nullptr;
}

TDesignBoxBaseItem* TDesignBoxBaseItemList::ItemAtPosAboveItem(const TDesignBoxBaseItem* bItem, int32_t x,
                                                               int32_t y) const
{
    TDesignBoxBaseItem* hit = nullptr;
    // Runs from the front down to bItem and overwrites hit each time, so the result is the lowest
    // selectable hit still above bItem, its nearest neighbour upwards. With bItem,P,Q all under
    // the point, Q is found first and then P, and P is returned. If bItem is not in the list, the
    // walk covers the whole list.
    for (auto it = fItems.rbegin(); it != fItems.rend(); ++it) {
        TDesignBoxBaseItem* i = *it;
        if (i == bItem)
            break;
        if (!i->Visible() || !i->HasOption(TItemOption::canSelect))
            continue;
        if (i->PointInRgn(x, y) || i->SelectHandleAtPos(x, y))
            hit = i;
    }
    return hit;
}

// Returns hits in list order, rearmost first, the reverse of the order in which ItemAtPos
// searches.
TDesignBoxItemArray TDesignBoxBaseItemList::ItemsAtPos(int32_t x, int32_t y) const
{
    TDesignBoxItemArray out;
    for (auto* i : fItems)
        if (i->Visible() && (i->PointInRgn(x, y) || i->SelectHandleAtPos(x, y)))
            out.push_back(i);
    return out;
}

QString TDesignBoxBaseItemList::ListSummary() const
{
    // The names are kept beside the hash because QHash has no defined order; this way classes
    // appear in order of first occurrence. Items of classes A,B,A give "A=2,B=1".
    QStringList names;
    QHash<QString, int> counts;
    for (auto* i : fItems) {
        const QString n = i->ClassName();
        if (!counts.contains(n))
            names << n;
        ++counts[n];
    }
    QStringList parts;
    for (const QString& n : names) {
        QString e = n + QLatin1Char('=') + QString::number(counts.value(n));
        // An entry holding a space or comma is wrapped in quotes, with inner quotes doubled, so
        // that the joining commas stay distinguishable from commas in a name.
        if (e.contains(QLatin1Char(' ')) || e.contains(QLatin1Char(',')))
            e = QLatin1Char('"') + e.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        parts << e;
    }
    return parts.join(QLatin1Char(','));
}

// Writes one creation statement and four geometry statements per item, followed by a blank line.
// Geometry is converted from Mu, so a stored left of 12500 is written as 12.5.
QString TDesignBoxBaseItemList::asSourceText() const
{
    QStringList lines;
    for (auto* i : fItems) {
        lines << QStringLiteral("item = box.Items().Add(QStringLiteral(\"%1\"), {});").arg(i->ClassName());
        lines << QStringLiteral("item->SetLeftMM(%1);").arg(i->muPos().x / 1000.0);
        lines << QStringLiteral("item->SetTopMM(%1);").arg(i->muPos().y / 1000.0);
        lines << QStringLiteral("item->SetWidthMM(%1);").arg(i->WidthMu() / 1000.0);
        lines << QStringLiteral("item->SetHeightMM(%1);").arg(i->HeightMu() / 1000.0);
        lines << QString();
    }
    return lines.join(QLatin1Char('\n'));
}

// ---- JSON ----

plat::JsonArray TDesignBoxBaseItemList::SaveToJsonArray(bool visualOnly, bool printableOnly, bool selectableOnly) const
{
    plat::JsonArray a;
    for (auto* i : fItems) {
        // The filters add up: an item must pass each one that is switched on. With all three
        // false, as in asJsonArray, the complete list is written.
        if ((visualOnly && !i->Visible()) || (printableOnly && !i->HasOption(TItemOption::canPrint))
            || (selectableOnly && !i->HasOption(TItemOption::canSelect)))
            continue;
        i->SaveToJson(a.addObject());
    }
    return a;
}

void TDesignBoxBaseItemList::SaveToJson(plat::JsonObject& json, bool visualOnly, bool printableOnly,
                                        bool selectableOnly) const
{
    json.add(QStringLiteral("items"), SaveToJsonArray(visualOnly, printableOnly, selectableOnly));
}

QString TDesignBoxBaseItemList::asJson(bool visibleOnly, bool printableOnly, bool selectableOnly) const
{
    plat::JsonObject o;
    SaveToJson(o, visibleOnly, printableOnly, selectableOnly);
    return o.toJsonString();
}

QString TDesignBoxBaseItemList::asJsonArray() const
{
    return SaveToJsonArray(false, false, false).toJsonString();
}

TDesignBoxBaseItem* TDesignBoxBaseItemList::appendLoaded(const QString& className, const plat::JsonObject& json,
                                                         float xOffsetMM, float yOffsetMM)
{
    // An unregistered class name does not fail the load; a TDesignBoxUnknownItem takes its place
    // and keeps the stored object so that it can be written back.
    TDesignBoxBaseItem* item = CreateDesignItem(className, FDesignBox);
    const bool known = item != nullptr;
    if (!known)
        item = new TDesignBoxUnknownItem(FDesignBox);
    try {
        item->LoadFromJson(json);
        // The paste offset moves only items of a registered class; a placeholder stays where its
        // stored data put it.
        if (known) {
            item->SetLeftMM(item->LeftMM() + xOffsetMM);
            item->SetTopMM(item->TopMM() + yOffsetMM);
        }
    } catch (...) {
        // Until push_back the item belongs to this method alone, so it must be freed here before
        // the exception travels on.
        delete item;
        throw;
    }
    fItems.push_back(item);
    return item;
}

TDesignBoxItemArray TDesignBoxBaseItemList::LoadFromJsonArray(const plat::JsonArray& items, float xOffsetMM,
                                                              float yOffsetMM)
{
    TDesignBoxItemArray result;
    // The box bracket is opened first and therefore closed last, after the list has left its own
    // update.
    BoxBracket boxBracket(FDesignBox);
    ListBracket listBracket(*this);
    int index = 0;
    for (const auto& e : items) {
        const plat::JsonObject* element = e.toObject();
        // A bad element ends the load with an exception, but the items appended before it stay in
        // the list.
        if (!element)
            throw plat::Exception(QStringLiteral("Design item %1 is not a JSON object.").arg(index));
        const plat::JsonValue* obj = element->find(QStringLiteral("obj"));
        if (!obj || !obj->isString())
            throw plat::Exception(QStringLiteral("A design item has no class name (\"obj\")."));
        TDesignBoxBaseItem* item = appendLoaded(obj->toString(), *element, xOffsetMM, yOffsetMM);
        result.push_back(item);
        // The hook gets the JSON element here and no source item; LoadFromArray passes the
        // reverse. It runs after the item has been appended and shifted.
        if (FDesignBox)
            FDesignBox->DoAfterLoadItem(element, nullptr, item);
        ++index;
    }
    return result;
}

TDesignBoxItemArray TDesignBoxBaseItemList::LoadFromArray(const TDesignBoxItemArray& items, float xOffsetMM,
                                                          float yOffsetMM)
{
    TDesignBoxItemArray result;
    BoxBracket boxBracket(FDesignBox);
    ListBracket listBracket(*this);
    for (const TDesignBoxBaseItem* source : items) {
        if (!source)
            continue;
        // Copies go through the JSON form instead of Assign, so a copy carries what the class
        // saves and loads. The source items are only read, and null entries are skipped.
        TDesignBoxBaseItem* item = appendLoaded(source->ClassName(), source->asJsonObject(), xOffsetMM, yOffsetMM);
        result.push_back(item);
        if (FDesignBox)
            FDesignBox->DoAfterLoadItem(nullptr, source, item);
    }
    return result;
}

void TDesignBoxBaseItemList::LoadFromJson(const plat::JsonObject& json)
{
    BoxBracket boxBracket(FDesignBox);
    // The old items go before the new data is examined. An object without "items" thus leaves an
    // empty list, and so does one whose "items" is not an array, which also throws.
    ClearItems();
    if (const plat::JsonValue* v = json.find(QStringLiteral("items"))) {
        const plat::JsonArray* a = v->toArray();
        if (!a)
            throw plat::Exception(QStringLiteral("\"items\" is not a JSON array."));
        LoadFromJsonArray(*a, 0, 0);
    }
}

void TDesignBoxBaseItemList::LoadFromJson(const QString& jsonText)
{
    if (jsonText.trimmed().isEmpty())
        return;
    // The top-level form decides the effect: an object replaces the contents, a bare array is
    // appended to them, and other values are ignored. Blank text returns earlier and changes
    // nothing.
    const plat::JsonValue v = dbjson::parseDesignText(jsonText);
    if (const plat::JsonObject* o = v.toObject())
        LoadFromJson(*o);
    else if (const plat::JsonArray* a = v.toArray())
        LoadFromJsonArray(*a, 0, 0);
}

TDesignBoxItemArray TDesignBoxBaseItemList::LoadFromFile(const QString& fileName, bool clearFirst)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw plat::EStreamError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, f.errorString()));
    const QString text = TDesignBox::DecodeDocumentText(f.readAll());
    plat::JsonValue v;
    try {
        v = dbjson::parseDesignText(text);
    } catch (const plat::Exception& e) {
        // Parser errors are rethrown with the file name, which the parser does not receive.
        throw plat::Exception(QStringLiteral("\"%1\" is not a design document: %2").arg(fileName, e.Message()));
    }
    const plat::JsonObject* o = v.toObject();
    if (!o)
        throw plat::Exception(QStringLiteral("\"%1\" is not a design document.").arg(fileName));
    const plat::JsonValue* items = o->find(QStringLiteral("items"));
    if (!items)
        return {};
    const plat::JsonArray* a = items->toArray();
    if (!a)
        throw plat::Exception(QStringLiteral("\"items\" is not a JSON array."));
    // Clearing waits until the file has been read, parsed and found to hold an item array, so an
    // unreadable file costs no existing items. A document without "items" returns earlier and
    // clears nothing either.
    if (clearFirst)
        ClearItems();
    return LoadFromJsonArray(*a, 0, 0);
}

// ---- arrangement ----

static void alignOne(TDesignBoxBaseItem* i, TItemAlignment a, const TRectF& r)
{
    // Right and bottom alignment move the item and keep its size: with a right edge at 100 and a
    // width of 30, the left side goes to 70. Grid alignment ignores the reference rectangle.
    switch (a) {
    case TItemAlignment::ialLeftSides: i->SetLeftMM(r.Left); break;
    case TItemAlignment::ialTopSides: i->SetTopMM(r.Top); break;
    case TItemAlignment::ialRightSides: i->SetLeftMM(r.Right - i->WidthMM()); break;
    case TItemAlignment::ialBottomSides: i->SetTopMM(r.Bottom - i->HeightMM()); break;
    case TItemAlignment::ialToGrid: i->SnapToGrid(); break;
    // Vertical centres means a shared vertical centre line, so only x changes and the item keeps
    // its own y; the next case is the counterpart.
    case TItemAlignment::ialVertCenters:
        i->SetCenterPtMm({(r.Left + r.Right) / 2, i->CenterPtMm().y});
        break;
    case TItemAlignment::ialHorzCenters:
        i->SetCenterPtMm({i->CenterPtMm().x, (r.Top + r.Bottom) / 2});
        break;
    }
}

void TDesignBoxBaseItemList::AlignItems(TItemAlignment alignment)
{
    // Measured once before anything moves. Taking it again inside the loop would let the reference
    // shift as items are placed.
    const TRectF r = OffsetBoundsRectMM();
    for (auto* i : fItems)
        alignOne(i, alignment, r);
}

void TDesignBoxBaseItemList::AlignTo(TItemAlignment alignment, const TDesignBoxBaseItem* target)
{
    if (!target)
        return;
    // Held by value, so the reference stays fixed even if the target is itself in this list.
    const TRectF r = target->OffsetBoundsRectMM();
    for (auto* i : fItems)
        alignOne(i, alignment, r);
}

void TDesignBoxBaseItemList::AlignItemsToCanvas(TItemAlign align)
{
    if (!FDesignBox || align == TItemAlign::iaNone)
        return;
    const double pw = FDesignBox->PageWidthMM(), ph = FDesignBox->PageHeightMM();
    for (auto* i : fItems) {
        // Half the pen width in millimetres, and zero for items that are not filled shapes. It is
        // the margin that keeps the outline inside the page: on a page 210 wide, a shape 40 wide
        // with a margin of 0.5 gets left 169.5 for iaRight and width 209 for iaClient. The two
        // centring cases do not need it.
        const double m =
            i->IsFilledShape() ? DesignPixelsToMM(ScreenPixelsPerInch(), float(i->HitPenWidthPx())) / 2.0 : 0.0;
        switch (align) {
        case TItemAlign::iaNone: break;
        case TItemAlign::iaTop: i->SetTopMM(m); break;
        case TItemAlign::iaBottom: i->SetTopMM(ph - i->HeightMM() - m); break;
        case TItemAlign::iaLeft: i->SetLeftMM(m); break;
        case TItemAlign::iaRight: i->SetLeftMM(pw - i->WidthMM() - m); break;
        case TItemAlign::iaClient:
            i->SetTopMM(m);
            i->SetLeftMM(m);
            i->SetWidthMM(pw - 2 * m);
            i->SetHeightMM(ph - 2 * m);
            break;
        case TItemAlign::iaHCentre: i->SetLeftMM(pw / 2 - i->WidthMM() / 2); break;
        case TItemAlign::iaVCentre: i->SetTopMM(ph / 2 - i->HeightMM() / 2); break;
        case TItemAlign::iaPageWidth:
            i->SetLeftMM(m);
            i->SetWidthMM(pw - 2 * m);
            break;
        case TItemAlign::iaPageHeight:
            i->SetTopMM(m);
            i->SetHeightMM(ph - 2 * m);
            break;
        }
    }
}

void TDesignBoxBaseItemList::SizeItems(TItemSizeOption horz, TItemSizeOption vert)
{
    if (Count() <= 1)
        return;
    float minW = float(fItems[0]->WidthMM()), maxW = minW;
    float minH = float(fItems[0]->HeightMM()), maxH = minH;
    // The extremes come from all items, including those that may not be sized, and are complete
    // before the first size changes. Such an item can set the size for the others without being
    // altered itself.
    for (auto* i : fItems) {
        minW = std::min(minW, float(i->WidthMM()));
        maxW = std::max(maxW, float(i->WidthMM()));
        minH = std::min(minH, float(i->HeightMM()));
        maxH = std::max(maxH, float(i->HeightMM()));
    }
    for (auto* i : fItems) {
        if (!i->HasOption(TItemOption::canSize))
            continue;
        if (horz == TItemSizeOption::izoSmallest)
            i->SetWidthMM(minW);
        else if (horz == TItemSizeOption::izoLargest)
            i->SetWidthMM(maxW);
        if (vert == TItemSizeOption::izoSmallest)
            i->SetHeightMM(minH);
        else if (vert == TItemSizeOption::izoLargest)
            i->SetHeightMM(maxH);
    }
}

void TDesignBoxBaseItemList::SizeItemsTo(TItemSizeOption horz, TItemSizeOption vert,
                                         const TDesignBoxBaseItem* target, bool forceSize)
{
    if (fItems.empty() || !target)
        return;
    const float w = float(target->WidthMM()), h = float(target->HeightMM());
    for (auto* i : fItems) {
        if (!forceSize && !i->HasOption(TItemOption::canSize))
            continue;
        // Smallest and largest mean the same here: anything but izoUnchanged takes the target's
        // dimension. forceSize overrides a missing canSize option.
        if (horz != TItemSizeOption::izoUnchanged)
            i->SetWidthMM(w);
        if (vert != TItemSizeOption::izoUnchanged)
            i->SetHeightMM(h);
    }
}

// Indexes of visible, selectable items in ascending order. The stacking methods built on it treat
// neighbours in this result as neighbours in the stack, so hidden or locked items in between keep
// their places.
std::vector<int32_t> TDesignBoxBaseItemList::selectablePositions() const
{
    std::vector<int32_t> s;
    for (int32_t k = 0; k < Count(); ++k)
        if (fItems[size_t(k)]->Visible() && fItems[size_t(k)]->HasOption(TItemOption::canSelect))
            s.push_back(k);
    return s;
}

// Redistributes items among the given slots only, keeping the relative order inside the selected
// and unselected groups. For A,B,C,D with slots 0,2,3, A selected and selectedFirst false, the
// order becomes C,D,A and the list C,B,D,A; B never moves.
void TDesignBoxBaseItemList::refillPositions(const std::vector<int32_t>& s, bool selectedFirst)
{
    std::vector<TDesignBoxBaseItem*> sel, unsel;
    for (int32_t p : s)
        (fItems[size_t(p)]->Selected() ? sel : unsel).push_back(fItems[size_t(p)]);
    std::vector<TDesignBoxBaseItem*> order;
    if (selectedFirst) {
        order = sel;
        order.insert(order.end(), unsel.begin(), unsel.end());
    } else {
        order = unsel;
        order.insert(order.end(), sel.begin(), sel.end());
    }
    for (size_t k = 0; k < s.size(); ++k)
        fItems[size_t(s[k])] = order[k];
}

void TDesignBoxBaseItemList::BringToFront()
{
    const auto s = selectablePositions();
    if (Count() > 1 && s.size() > 1)
        refillPositions(s, false);
}

void TDesignBoxBaseItemList::SendToBack()
{
    const auto s = selectablePositions();
    if (Count() > 1 && s.size() > 1)
        refillPositions(s, true);
}

void TDesignBoxBaseItemList::BringForwards()
{
    const auto s = selectablePositions();
    // Goes from front to back so that each selected item rises by one slot at most. With A and B
    // selected in A,B,C, B passes C first and then A does, giving C,A,B. The opposite direction
    // would carry a lone item all the way up. A selected neighbour blocks the swap, which holds a
    // block at the front together.
    for (int k = int(s.size()) - 2; k >= 0; --k) {
        auto& a = fItems[size_t(s[size_t(k)])];
        auto& b = fItems[size_t(s[size_t(k) + 1])];
        if (a->Selected() && !b->Selected())
            std::swap(a, b);
    }
}

void TDesignBoxBaseItemList::SendBackwards()
{
    const auto s = selectablePositions();
    // Mirror of BringForwards: running upwards from the second slot limits each selected item to
    // one step down.
    for (size_t k = 1; k < s.size(); ++k) {
        auto& a = fItems[size_t(s[k])];
        auto& b = fItems[size_t(s[k - 1])];
        if (a->Selected() && !b->Selected())
            std::swap(a, b);
    }
}

void TDesignBoxBaseItemList::BringToFront(const TDesignBoxItemArray& items)
{
    // Items are moved one after another, so the last one in the array ends up frontmost. Pointers
    // not in this list are skipped.
    for (auto* i : items) {
        const int32_t k = IndexOf(i);
        if (k >= 0)
            Move(k, Count() - 1);
    }
}

void TDesignBoxBaseItemList::SendToBack(const TDesignBoxItemArray& items)
{
    // Each item goes to index 0 in turn, so the last one in the array ends up rearmost.
    for (auto* i : items) {
        const int32_t k = IndexOf(i);
        if (k >= 0)
            Move(k, 0);
    }
}

void TDesignBoxBaseItemList::SortByPosition(TDesignOrientation direction)
{
    // Lefts or tops less than 1 mm from the start of a run count as level here; the array helper
    // uses a much finer 0.01 mm and includes the limit itself.
    sortByPositionTolerance(fItems, direction, 1.0, false);
}

void TDesignBoxBaseItemList::SortByID()
{
    std::stable_sort(fItems.begin(), fItems.end(),
                     [](const TDesignBoxBaseItem* a, const TDesignBoxBaseItem* b) { return a->ItemID() < b->ItemID(); });
}

// ---- selection and deletion ----

void TDesignBoxItemList::DeselectAll()
{
    BoxBracket b(FDesignBox);
    for (auto* i : fItems)
        i->SetSelected(false);
}

void TDesignBoxItemList::SelectAll()
{
    BoxBracket b(FDesignBox);
    for (auto* i : fItems)
        if (i->Visible() && i->HasOption(TItemOption::canSelect))
            i->SetSelected(true);
}

void TDesignBoxItemList::SelectItems(const TDesignBoxItemArray& items, bool deselectOthers)
{
    BoxBracket b(FDesignBox);
    // Deselection goes through the box's own item list, which need not be this one, so items
    // outside this list lose their selection too. It must come before the loop that selects.
    if (deselectOthers && FDesignBox)
        FDesignBox->Items().DeselectAll();
    for (auto* i : items)
        if (i && i->Visible() && i->HasOption(TItemOption::canSelect))
            i->SetSelected(true);
}

void TDesignBoxItemList::Clear()
{
    // Deselecting has to come first, while the items still exist to be told. The box's delete
    // hooks are not called on this path.
    DeselectAll();
    ClearItems();
}

void TDesignBoxItemList::DeleteItem(TDesignBoxBaseItem* item, bool force)
{
    // The option is read before the list is searched, so the item must still be alive on entry.
    // force overrides canDelete, but not a refusal by the box below.
    if (!item || (!force && !item->HasOption(TItemOption::canDelete)))
        return;
    bool canDelete = true;
    if (FDesignBox)
        FDesignBox->DoBeforeDelete({item}, canDelete);
    // Membership is checked after the hook has run, so an item that the hook itself removed is not
    // deleted a second time.
    if (!canDelete || !Extract(item))
        return;
    // The box is told after the item has left the list but before it is freed, while the pointer
    // is still valid.
    if (FDesignBox)
        FDesignBox->ItemRemoved(item);
    if (fOwns)
        delete item;
    if (FDesignBox) {
        FDesignBox->Redraw(false);
        FDesignBox->DoAfterDelete();
    }
}

void TDesignBoxItemList::DeleteItems(const TDesignBoxItemArray& items, bool force, bool redraw)
{
    bool canDelete = true;
    // The box is asked once for the whole array, and a refusal stops everything, even with force.
    if (FDesignBox)
        FDesignBox->DoBeforeDelete(items, canDelete);
    if (!canDelete)
        return;
    bool anyVisible = false;
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        TDesignBoxBaseItem* item = *it;
        // An element that is not (or no longer) in the list may already be freed.
        if (!item || IndexOf(item) < 0)
            continue;
        // Visibility must be noted before the delete below. One visible item is enough for a
        // redraw at the end, even if the caller passed redraw as false.
        anyVisible = anyVisible || item->Visible();
        if (!force && !item->HasOption(TItemOption::canDelete))
            continue;
        Extract(item);
        if (FDesignBox)
            FDesignBox->ItemRemoved(item);
        if (fOwns)
            delete item;
        if (FDesignBox)
            FDesignBox->DoAfterDelete();
    }
    if (FDesignBox && (redraw || anyVisible))
        FDesignBox->Redraw(false);
}

void TDesignBoxItemList::DeleteSelected()
{
    // The items are gathered first because Extract erases from fItems, which would invalidate the
    // iterators of this loop.
    TDesignBoxItemArray doomed;
    for (auto it = fItems.rbegin(); it != fItems.rend(); ++it)
        if ((*it)->Selected() && (*it)->HasOption(TItemOption::canDelete))
            doomed.push_back(*it);
    if (doomed.empty())
        return;
    bool canDelete = true;
    if (FDesignBox)
        FDesignBox->DoBeforeDelete(doomed, canDelete);
    if (!canDelete)
        return;
    int removed = 0;
    for (auto* item : doomed) {
        if (!Extract(item))
            continue;
        if (FDesignBox)
            FDesignBox->ItemRemoved(item);
        if (fOwns)
            delete item;
        ++removed;
    }
    if (FDesignBox) {
        FDesignBox->Redraw(false);
        // DoAfterDelete is sent once for the whole batch, and only if something was removed;
        // DeleteItems sends it for each item.
        if (removed > 0)
            FDesignBox->DoAfterDelete();
    }
}

// ---- arrays ----

void TDesignBoxItemArrayHelper::SortByPosition(TDesignBoxItemArray& items, TDesignOrientation direction)
{
    sortByPositionTolerance(items, direction, 0.01, true);
}

void TDesignBoxItemArrayHelper::SortByPositionRuns(TDesignBoxItemArray& v, TDesignOrientation dir, double tolerance,
                                                   bool inclusive, const TItemLess& within)
{
    const bool horz = dir == TDesignOrientation::doHorz;
    auto mainOf = [horz](const TDesignBoxBaseItem* i) { return horz ? i->LeftMM() : i->TopMM(); };
    // Sorting strictly by the main coordinate first makes each run a contiguous stretch that a
    // single forward pass can find.
    std::stable_sort(v.begin(), v.end(),
                     [&](const TDesignBoxBaseItem* a, const TDesignBoxBaseItem* b) { return mainOf(a) < mainOf(b); });
    size_t start = 0;
    while (start < v.size()) {
        // Distances are measured from the first item of the run, not from the previous one, so a
        // chain of small steps cannot stretch a run. With tolerance 1.0, positions 10.0, 10.6 and
        // 11.2 give the runs 10.0,10.6 and 11.2.
        const double anchor = mainOf(v[start]);
        size_t end = start + 1;
        while (end < v.size()) {
            const double d = mainOf(v[end]) - anchor;
            // A distance equal to the tolerance stays in the run when inclusive is set and starts
            // a new one otherwise.
            if (inclusive ? d > tolerance : d >= tolerance)
                break;
            ++end;
        }
        // The sort is stable, so items that are equal in the cross coordinate keep their order by
        // the main one.
        std::stable_sort(v.begin() + ptrdiff_t(start), v.begin() + ptrdiff_t(end), within);
        start = end;
    }
}

int32_t TDesignBoxItemArrayHelper::Count(const TDesignBoxItemArray& items)
{
    return int32_t(items.size());
}

int32_t TDesignBoxItemArrayHelper::FindItem(const TDesignBoxItemArray& items, const TDesignBoxBaseItem* item)
{
    auto it = std::find(items.begin(), items.end(), item);
    return it == items.end() ? -1 : int32_t(it - items.begin());
}
