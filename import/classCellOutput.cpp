/*
 * Merges the picked cells of one data-entry line into label texts and keeps the stream object that
 * holds those cells. UpdateFrom works in passes: it gathers the interval texts and decorators in
 * use, turns the cells into items, repeats the items by quantity into lines, then interleaves
 * them, adds head and tail texts and may sort. A line holds a bare pointer to its object while
 * m_lineObjects owns it, so both must be cleared together. The stream owns or borrows its five
 * parts as a set, and saves cells and settings but not the output, which Update rebuilds.
 */
#include "import/classCellOutput.h"

#include <QElapsedTimer>
#include <algorithm>
#include <limits>
#include <unordered_set>

namespace {

[[noreturn]] void MergeAssert(const char* what)
{
    throw plat::Exception(QStringLiteral("%1 (classCellOutput)").arg(QLatin1String(what)));
}

// Characters up to U+0020 count as blank, so tabs and line breaks do too, and an empty text is
// blank. A no-break space (U+00A0) is not.
bool IsBlank(const QString& s)
{
    for (QChar c : s)
        if (c.unicode() > ' ')
            return false;
    return true;
}

} // namespace

// Compares addresses, not contents: two cell objects at the same position count as different.
bool TOutputCellList::Contains(const TObjectBase* o) const
{
    return std::find(Items.begin(), Items.end(), o) != Items.end();
}

// ---- output strings ------------------------------------------------------------

void TOutputStrings::KeepExtremes(const QString& s)
{
    if (s.size() > m_longest.size())
        m_longest = s;
    // Empty texts are left out, since an empty m_shortest means that none is recorded yet: "AB",
    // "" and "C" give "C".
    if (!s.isEmpty() && (m_shortest.isEmpty() || s.size() < m_shortest.size()))
        m_shortest = s;
}

// Measures the text before storing it. The interleaving step calls the base method instead, as its
// lines were measured when first added.
int TOutputStrings::AddObject(const QString& s, TObjectBase* obj)
{
    KeepExtremes(s);
    return TStringObjectList::AddObject(s, obj);
}

void TOutputStrings::InsertObject(int index, const QString& s, TObjectBase* obj)
{
    KeepExtremes(s);
    TStringObjectList::InsertObject(index, s, obj);
}

void TOutputStrings::Clear()
{
    // The lines go before the objects they point to, so no line is left with a dangling pointer.
    TStringObjectList::Clear();
    m_lineObjects.clear();
    m_dirty = false;
}

// Compares by value when both texts parse as numbers, so "9" comes before "10". If one does not,
// both are compared as text, and "10" comes before "9a".
int CompareOutputLines(const QString& a, const QString& b)
{
    double x = 0, y = 0;
    int64_t i = 0;
    auto num = [&i](const QString& s, double& v) {
        if (TryParseLocaleFloat(s, v))
            return true;
        if (TryParseInt64(s, i)) {
            v = double(i);
            return true;
        }
        return false;
    };
    if (num(a, x) && num(b, y))
        return x < y ? -1 : (x > y ? 1 : 0);
    return a.compare(b, Qt::CaseInsensitive);
}

// State of one merge.
struct TOutputStrings::Merge {
    TOutputStrings& out;
    TCellList* cells;
    // The three lists hold items that still belong to the caller's interval list and decorator
    // set, so they must not delete them.
    TIntervalTextList active{false};
    TCellDecoratorList cogged{false};
    TCellDecoratorList uncogged{false};
    TAttachedObjects intervalObjects;
    // Copied when the merge starts, so a limit changed by an event handler does not move the point
    // where this merge stops.
    int limit;

    Merge(TOutputStrings& o, TCellList* c) : out(o), cells(c), limit(o.m_outputLimit) {}

    // With a limit of 5 the loops stop once a sixth line is there; exactly five lines are not
    // full.
    bool Full() const { return out.Count() > limit; }

    // Interval texts due before line j + 1; their objects go to the output's objects.
    void Intervals(int& j)
    {
        // j counts the entries so far and goes on by reference, because inserted texts can count
        // as entries too. Nothing is due before the first line.
        if (j <= 0 || active.Count() == 0)
            return;
        active.AddIntervals(out, &intervalObjects, j, true);
        // The lines just added point at these objects, so their owners move to m_lineObjects,
        // which lives as long as the lines do.
        for (auto& o : intervalObjects)
            out.m_lineObjects.push_back(std::move(o));
        intervalObjects.clear();
    }
};

int TOutputStrings::UpdateFrom(TCellList* aCells, TQuantityCellList* aQuantities, TCellDecoratorSet* aDecorators,
                               const TXLSNotifyEvent& aBeforeOutputEvent, const TCellAfterOutputEvent& aAfterOutputEvent,
                               const TCellOutputEvent& aHandleOutputEvent)
{
    // An event handler that calls this again during a merge gets the current count and leaves the
    // half-built lines alone. A null cell list returns the same way, without clearing.
    if (m_running || !aCells)
        return Count();
    m_running = true;
    QElapsedTimer watch;
    watch.start();
    Clear();
    m_truncated = false;
    Merge mg(*this, aCells);
    try {
        aCells->InvalidateIndexes();
        const bool blanks = aCells->Options().contains(ooIncludeBlankCells);
        TIntervalTextList* intervals = aCells->Intervals();
        mg.active.SetCollisionPolicy(intervals->CollisionPolicy());
        std::vector<TNthOutput*> heads, tails;
        if (intervals->Enabled()) {
            for (int i = 0; i < intervals->Count(); ++i) {
                auto* n = intervals->NthOutput(i);
                if (!n || !n->Enabled())
                    continue;
                // The three tests are independent: one text can be an interval text, a head and a
                // tail at once.
                if (n->IntervalActive())
                    mg.active.Add(n);
                if (n->OutputAtTop())
                    heads.push_back(n);
                if (n->OutputAtTail())
                    tails.push_back(n);
            }
        }
        if (aDecorators) {
            // Prefixes are walked last to first, suffixes first to last, into the same lists: P1,
            // P2 and S1, S2 of one kind end up as P2, P1, S1, S2.
            auto walk = [&](TCellDecoratorList* list, bool reverse) {
                if (!list->Enabled())
                    return;
                const int n = list->Count();
                for (int k = 0; k < n; ++k) {
                    TBaseCellDecorator* d = list->items(reverse ? n - 1 - k : k);
                    d->SetDecoratorType(list->ListType());
                    // Cogged decorators are applied anew for each line and can turn one repetition
                    // into several lines; the others are applied once per item.
                    if (d->Enabled())
                        (d->Cogged() ? mg.cogged : mg.uncogged).Add(d);
                }
            };
            walk(aDecorators->Prefixes(), true);
            walk(aDecorators->Suffixes(), false);
        }

        // Working size from an estimate, as a hint only.
        {
            const double meanQty = aQuantities ? std::max(aQuantities->MeanQuantity(), 1.0) : 1.0;
            const double meanCog = mg.cogged.Count() > 0 ? std::max(mg.cogged.MeanCount(), 1) : 1;
            // For example, 100 cells, mean quantity 3 and mean cog count 2 give 600. An interval
            // of 5 adds 120, and writing originals as well doubles the 720 to 1440.
            int64_t est = int64_t(std::min(double(aCells->Count()) * meanQty * meanCog, 21474836.0));
            int64_t extra = 0;
            for (int i = 0; i < mg.active.Count(); ++i)
                extra += est / std::max(static_cast<TNthOutput*>(mg.active.items(i))->Interval(), 2);
            est += extra;
            const TOutputTransformList* tr = aCells->Transforms();
            if (tr->Enabled() && tr->Count() > 0 && tr->OutputMode() == tomOriginalAndTransformed)
                est *= 2;
            m_lastEstimate = est;
            // The reserve is capped but m_lastEstimate is not: an estimate of 5000000 with a limit
            // of 1000000 and two heads reserves 1000003.
            SetCapacity(int(std::min<int64_t>(est, int64_t(m_outputLimit) + 1) + int64_t(heads.size() + tails.size())));
        }

        // Interval texts and decorators are already collected here, so the handler must not delete
        // them. Cells and transforms are read afterwards, and its changes to those count.
        if (aBeforeOutputEvent)
            aBeforeOutputEvent(this);

        // Items.
        struct Item {
            QString text;
            TOutputCellList* list;
            // False for a blank text that is not wanted. The item still takes up an index p, which
            // the uncogged decorators receive.
            bool toEmit;
        };
        std::vector<Item> items;
        items.reserve(size_t(aCells->Count()));
        // Cells already merged into an earlier item, which must not start an item of their own.
        std::unordered_set<const TWorksheetCell*> visited;
        visited.reserve(size_t(aCells->Count()));
        const TOutputTransformList* transforms = aCells->Transforms();
        const bool transforming = transforms->Enabled() && transforms->Count() > 0;
        for (int i = 0; i < aCells->Count(); ++i) {
            TWorksheetCell* cell = aCells->GetItem(i);
            if ((cell->IsEmpty() && !blanks) || visited.count(cell))
                continue;
            auto makeList = [&](bool transformed) {
                auto list = std::make_unique<TOutputCellList>();
                // Related() describes the output fetched last, so makeList has to follow
                // MergedOutput or TransformedOutput directly, before the next fetch.
                list->Items.assign(aCells->Related().begin(), aCells->Related().end());
                if (transformed || transforming) {
                    list->Flags = std::make_unique<TOutputFlags>(transformed);
                    // The flag goes behind the cells because later steps take the front entry as
                    // the item's first cell.
                    list->Items.push_back(list->Flags.get());
                }
                TOutputCellList* raw = list.get();
                m_lineObjects.push_back(std::move(list));
                return raw;
            };
            if (transforming && transforms->OutputMode() == tomOriginalAndTransformed) {
                // The original comes before its transformed twin as a separate item. With quantity
                // 2 and no cogs, A and its twin B give the lines A, A, B, B.
                const QString text = aCells->MergedOutput(i);
                TOutputCellList* l = makeList(false);
                items.push_back({text, l, blanks || !IsBlank(text)});
            }
            const QString text = aCells->TransformedOutput(i, blanks);
            TOutputCellList* l = makeList(transforming);
            items.push_back({text, l, blanks || !IsBlank(text)});
            for (TWorksheetCell* c : aCells->Related())
                visited.insert(c);
        }

        // Lines.
        const bool interleaving = aCells->Interleave() && aCells->InterleavedCount() > 0;
        int j = 0;
        // Lines per repetition when cogs are in use: a range count of 3 and a quantity of 2 give 6
        // lines.
        const int64_t cogLines = mg.cogged.Count() > 0 ? std::max(mg.cogged.MaxRangeCount(), 0) : 0;
        for (size_t p = 0; p < items.size() && !mg.Full(); ++p) {
            Item& item = items[p];
            if (!item.list)
                MergeAssert("Unexpected empty TList");
            if (item.list->Items.empty())
                MergeAssert("No cells in the cell list");
            int64_t count = 1;
            TQuantityCell* qcell = nullptr;
            if (aQuantities) {
                // The first cell alone decides the quantity of a merged item. Without a quantity
                // cell at its position the default applies, and zero or less skips the item.
                if (auto* sel = dynamic_cast<TSelectedCell*>(item.list->Items.front())) {
                    qcell = aQuantities->GetQuantityCell(sel->TabIndex(), sel->Col(), sel->Row());
                    count = qcell ? qcell->Quantity() : aQuantities->DefaultQuantity();
                }
            }
            if (count <= 0)
                continue;
            bool decorated = false;
            for (int64_t rep = 0; rep < count && !mg.Full(); ++rep) {
                const int before = Count();
                // Interval positions depend on the final line order, so with interleaving they
                // wait until the lines have been rearranged.
                if (j > 0 && !interleaving)
                    mg.Intervals(j);
                if (!item.toEmit) {
                    // Nothing is written for this item: once no interval text
                    // is due either, further repetitions change nothing.
                    if (Count() == before)
                        break;
                    continue;
                }
                // The item's lines share this list, so the quantity cell is added once and not
                // again for each repetition.
                if (qcell && !item.list->Contains(qcell))
                    item.list->Items.push_back(qcell);
                // AddTo overwrites item.text, so running it for each repetition would decorate an
                // already decorated text.
                if (!decorated) {
                    item.text = mg.uncogged.AddTo(item.text, int64_t(p));
                    decorated = true;
                }
                if (mg.cogged.Count() == 0) {
                    AddObject(item.text, item.list);
                    if (aHandleOutputEvent)
                        aHandleOutputEvent(this, item.text, item.list);
                    ++j;
                } else {
                    for (int64_t k = 0; k < cogLines && !mg.Full(); ++k) {
                        // Starts from item.text each time, so cogs do not pile up. j runs on
                        // across items and includes interval texts that count as entries.
                        const QString s = mg.cogged.AddTo(item.text, j);
                        AddObject(s, item.list);
                        if (aHandleOutputEvent)
                            aHandleOutputEvent(this, s, item.list);
                        ++j;
                    }
                }
            }
        }

        // Interleave the marked cells' lines with the plain ones.
        if (Count() > 1 && interleaving && !mg.Full()) {
            auto isInterleaved = [](const Line& l) {
                auto* list = dynamic_cast<TOutputCellList*>(l.Object);
                if (!list || list->Items.empty())
                    return false;
                auto* s = dynamic_cast<TSelectedCell*>(list->Items.front());
                return s && s->InterleaveMode() == cilInterleaved;
            };
            // Lines follow the cell list's order, which puts interleaved cells last.
            const auto split = std::partition_point(m_lines.begin(), m_lines.end(),
                                                    [&](const Line& l) { return !isInterleaved(l); });
            std::vector<Line> plain(m_lines.begin(), split), inter(split, m_lines.end());
            if (plain.empty()) {
                inter.swap(plain); // no interleaved line found: the split is 0
            }
            // The base Clear drops the lines but keeps m_lineObjects, to which the copied lines
            // still point. The overridden Clear would delete those objects.
            TStringObjectList::Clear();
            int jj = 0;
            const size_t n = std::max(plain.size(), inter.size());
            // Takes one line from each side in turn until both run out: plain A, B, C with
            // interleaved X gives A, X, B, C.
            for (size_t k = 0; k < n; ++k) {
                if (k < plain.size()) {
                    mg.Intervals(jj);
                    TStringObjectList::AddObject(plain[k].Text, plain[k].Object);
                    ++jj;
                }
                if (k < inter.size()) {
                    mg.Intervals(jj);
                    TStringObjectList::AddObject(inter[k].Text, inter[k].Object);
                    ++jj;
                }
            }
        }

        // Head and tail texts.
        for (size_t h = 0; h < heads.size(); ++h) {
            auto obj = std::make_unique<TOutputItemTransformList>(heads[h], -1);
            InsertObject(int(h), heads[h]->Text(), obj.get());
            m_lineObjects.push_back(std::move(obj));
        }
        // Tails are added in reverse, so T1 and T2 end up as T2, T1. Their objects carry -2 as
        // index, those of the heads -1.
        for (auto it = tails.rbegin(); it != tails.rend(); ++it) {
            auto obj = std::make_unique<TOutputItemTransformList>(*it, -2);
            AddObject((*it)->Text(), obj.get());
            m_lineObjects.push_back(std::move(obj));
        }

        // The stable sort keeps the order of lines that compare as equal, such as "a" and "A".
        if (aCells->MergeMode() != clmmNone && aCells->SortOrder() == clsoAlpha)
            std::stable_sort(m_lines.begin(), m_lines.end(),
                             [](const Line& a, const Line& b) { return CompareOutputLines(a.Text, b.Text) < 0; });
    } catch (...) {
        // A failed merge still reports its lines so far. The running flag must be reset before
        // rethrowing, or later calls would return at the guard.
        m_truncated = m_truncated || mg.Full();
        m_dirty = false;
        if (aAfterOutputEvent)
            aAfterOutputEvent(this, Count(), watch.elapsed());
        m_running = false;
        throw;
    }
    m_truncated = mg.Full();
    m_dirty = false;
    if (aAfterOutputEvent)
        aAfterOutputEvent(this, Count(), watch.elapsed());
    m_running = false;
    return Count();
}

// ---- output streams -------------------------------------------------------------

TOutputStream::TOutputStream(TCellList* aSelectionList, TQuantityCellList* aQuantityList, TDeselectedList* aDeselectedList,
                             TCellDecoratorSet* aDecorators, TOutputStrings* aOutput, TColor aColor, bool aOwnsObjects)
    : m_ownsObjects(true), m_color(aColor)
{
    // Parts not given are created here; they are then owned whatever aOwnsObjects says.
    const bool all = !aSelectionList && !aQuantityList && !aDeselectedList && !aDecorators && !aOutput;
    // Either all five parts are given or none. The destructor does not run after this throw, so
    // the given parts stay with the caller.
    if (!all && (!aSelectionList || !aQuantityList || !aDeselectedList || !aDecorators || !aOutput))
        throw plat::Exception(QStringLiteral("An output stream needs all five parts"));
    m_ownsObjects = all || aOwnsObjects;
    m_selected = aSelectionList ? aSelectionList : new TCellList;
    m_quantity = aQuantityList ? aQuantityList : new TQuantityCellList;
    m_deselected = aDeselectedList ? aDeselectedList : new TDeselectedList;
    m_decorators = aDecorators ? aDecorators : new TCellDecoratorSet;
    m_output = aOutput ? aOutput : new TOutputStrings;
}

TOutputStream::TOutputStream() : TOutputStream(nullptr, nullptr, nullptr, nullptr, nullptr, 0, true) {}

TOutputStream::~TOutputStream()
{
    if (m_ownsObjects) {
        delete m_output; // first: its lines point at cells of the lists
        delete m_quantity;
        delete m_selected;
        delete m_decorators;
        delete m_deselected;
    }
}

const TPropClass& TOutputStream::ClassProps()
{
    using T = TOutputStream;
    // The names are the keys under which asJSON and fromJson store the values, so renaming one
    // cuts it off from saved data.
    static const TPropClass c("TOutputStream", nullptr,
                              {xlsprops::Str("StreamName", &T::StreamName, &T::SetStreamName),
                               xlsprops::Color("Color", &T::Color, &T::SetColor),
                               xlsprops::Bool("Visible", &T::Visible, &T::SetVisible),
                               xlsprops::Int<T, int>("LineNumber", &T::LineNumber, &T::SetLineNumber)});
    return c;
}

QString TOutputStream::DisplayName() const
{
    return QStringLiteral("%1 (%2 items)").arg(m_streamName).arg(Count());
}

void TOutputStream::BeginUpdateAll()
{
    m_selected->BeginUpdate();
    m_quantity->BeginUpdate();
}

void TOutputStream::EndUpdateAll(bool FireEvents)
{
    m_selected->EndUpdate(FireEvents);
    m_quantity->EndUpdate(FireEvents);
}

void TOutputStream::ClearCells(TClearCellTypes aCellTypes, TClearMiscOptions aMiscOptions)
{
    if (aCellTypes.contains(ctSelected))
        m_selected->Clear(aMiscOptions);
    if (aCellTypes.contains(ctQuantity))
        m_quantity->Clear();
    m_deselected->Clear(aCellTypes);
}

void TOutputStream::ClearStreamOptions(TClearMiscOptions aOptions)
{
    // Decorators are also switched off, and UpdateFrom skips a disabled list, so newly added ones
    // have no effect until it is enabled again.
    if (aOptions.contains(cmPrefixes)) {
        m_decorators->Prefixes()->Clear();
        m_decorators->Prefixes()->SetEnabled(false);
    }
    if (aOptions.contains(cmSuffixes)) {
        m_decorators->Suffixes()->Clear();
        m_decorators->Suffixes()->SetEnabled(false);
    }
    if (aOptions.contains(cmTransformations))
        m_selected->ClearTransformations();
    if (aOptions.contains(cmIntervals))
        m_selected->ClearIntervals();
}

void TOutputStream::ClearCellsForTab(int aWorksheetIndex, TClearCellTypes aCellTypes)
{
    if (aCellTypes.contains(ctSelected)) {
        m_selected->ClearForTab(aWorksheetIndex);
        m_deselected->ClearForTab(aWorksheetIndex, TClearCellTypes{ctSelected, ctQuantity, ctEdited});
    }
    if (aCellTypes.contains(ctQuantity))
        m_quantity->ClearForTab(aWorksheetIndex);
}

void TOutputStream::ClearEventHandlers()
{
    m_selected->OnChange = nullptr;
    m_quantity->OnChange = nullptr;
}

void TOutputStream::Quarantine(int T, int C, int R)
{
    // Runs backwards because Extract shrinks the list. The inner bounds check covers a list that
    // lost more than one cell in a step.
    for (TBaseCellList* list : {static_cast<TBaseCellList*>(m_selected), static_cast<TBaseCellList*>(m_quantity)})
        for (int i = list->Count() - 1; i >= 0; --i) {
            if (i >= list->Count())
                continue;
            TWorksheetCell* c = list->GetItem(i);
            if (c->TabIndex() == T && c->Col() == C && c->Row() == R)
                m_deselected->Add(list->Extract(c));
        }
}

TWorksheetCell* TOutputStream::ReApply(int T, int C, int R)
{
    // Brings back one cell per call, searching from the end, and its type picks the list. Call
    // again for a second cell at that position; null means none is left.
    for (int i = m_deselected->Count() - 1; i >= 0; --i) {
        TWorksheetCell* c = m_deselected->GetItem(i);
        if (c->TabIndex() != T || c->Col() != C || c->Row() != R)
            continue;
        m_deselected->Extract(c);
        if (dynamic_cast<TQuantityCell*>(c))
            m_quantity->Add(c);
        else
            m_selected->Add(c);
        return c;
    }
    return nullptr;
}

void TOutputStream::RemoveCell(TWorksheetCell* aCellObj)
{
    if (m_deselected->IndexOf(aCellObj) >= 0)
        m_deselected->Remove(aCellObj);
    else if (m_selected->IndexOf(aCellObj) >= 0)
        m_selected->Remove(aCellObj);
    else if (m_quantity->IndexOf(aCellObj) >= 0)
        m_quantity->Remove(aCellObj);
}

void TOutputStream::CopyTo(TOutputStream* aNewStream, TClearMiscOptions& AffectedItems) const
{
    if (!aNewStream || aNewStream == this)
        return;
    TCellList* dst = aNewStream->Selected();
    // Settings are copied just where the target has none, and AffectedItems is added to, not
    // reset. Going through JSON gives the target its own objects.
    if (dst->Intervals()->Count() == 0 && m_selected->Intervals()->Count() > 0) {
        dst->Intervals()->fromJson(m_selected->Intervals()->asJSON());
        AffectedItems += cmIntervals;
    }
    if (dst->Transforms()->Count() == 0 && m_selected->Transforms()->Count() > 0) {
        dst->Transforms()->fromJson(m_selected->Transforms()->asJSON());
        AffectedItems += cmTransformations;
    }
    if (aNewStream->Decorators()->Prefixes()->Count() == 0 && m_decorators->Prefixes()->Count() > 0) {
        aNewStream->Decorators()->Prefixes()->fromJson(m_decorators->Prefixes()->AsJson());
        AffectedItems += cmPrefixes;
    }
    if (aNewStream->Decorators()->Suffixes()->Count() == 0 && m_decorators->Suffixes()->Count() > 0) {
        aNewStream->Decorators()->Suffixes()->fromJson(m_decorators->Suffixes()->AsJson());
        AffectedItems += cmSuffixes;
    }
    auto hasAt = [](const TBaseCellList* list, const TWorksheetCell* c, bool quantity) {
        for (int i = 0; i < list->Count(); ++i) {
            const TWorksheetCell* d = list->GetItem(i);
            const bool kind = quantity ? dynamic_cast<const TQuantityCell*>(d) != nullptr
                                       : dynamic_cast<const TSelectedCell*>(d) != nullptr;
            if (kind && d->TabIndex() == c->TabIndex() && d->Sheet() == c->Sheet() && d->Col() == c->Col() && d->Row() == c->Row())
                return true;
        }
        return false;
    };
    dst->BeginUpdate();
    aNewStream->Quantity()->BeginUpdate();
    for (int i = 0; i < m_selected->Count(); ++i) {
        const TWorksheetCell* c = m_selected->GetItem(i);
        // The copy is built from position, sheet and value; other properties of the cell, such as
        // its interleave mode, are not passed on.
        if (dynamic_cast<const TSelectedCell*>(c) && !hasAt(dst, c, false))
            dst->Add(new TSelectedCell(c->TabIndex(), c->Sheet(), c->Col(), c->Row(), 0, c->Value()));
    }
    for (int i = 0; i < m_quantity->Count(); ++i) {
        const TWorksheetCell* c = m_quantity->GetItem(i);
        if (dynamic_cast<const TQuantityCell*>(c) && !hasAt(aNewStream->Quantity(), c, true))
            aNewStream->Quantity()->Add(new TQuantityCell(c->TabIndex(), c->Sheet(), c->Col(), c->Row(), 0, c->Value()));
    }
    // Unlike the lists above, these settings overwrite what the target had.
    dst->SetSortOrder(m_selected->SortOrder());
    aNewStream->Quantity()->SetSortOrder(m_quantity->SortOrder());
    dst->SetOptions(m_selected->Options());
    dst->SetMergeMode(m_selected->MergeMode());
    dst->SetMergeSeparator(m_selected->MergeSeparator());
    dst->SetStringReduceOption(m_selected->StringReduceOption());
    aNewStream->Quantity()->SetDefaultQuantity(m_quantity->DefaultQuantity());
    aNewStream->Quantity()->EndUpdate(true);
    dst->EndUpdate(true);
}

plat::JsonObject TOutputStream::asJSON() const
{
    plat::JsonObject o;
    TRttiObjectStreamer::WritePropsToJson(o, this);
    o.add(QStringLiteral("Selected"), m_selected->asJSON());
    o.add(QStringLiteral("Quantity"), m_quantity->asJSON());
    o.add(QStringLiteral("Deselected"), m_deselected->asJSON());
    o.add(QStringLiteral("Decorators"), m_decorators->AsJson());
    return o;
}

void TOutputStream::fromJson(const plat::JsonObject& aJsonObject, const IWorksheetCellLookup* aWorkbookSheets)
{
    // The properties are read before the check, so after the exception the stream has its new
    // properties but its old cells.
    TRttiObjectStreamer::ReadPropsFromJson(aJsonObject, this);
    if (!aJsonObject.contains(QStringLiteral("Selected")) || !aJsonObject.contains(QStringLiteral("Quantity")))
        throw EJsonLoadException(QStringLiteral("Stream has no Selected or Quantity cells"));
    m_selected->fromJson(JsonObjectMember(aJsonObject, QStringLiteral("Selected")), aWorkbookSheets);
    m_quantity->fromJson(JsonObjectMember(aJsonObject, QStringLiteral("Quantity")), aWorkbookSheets);
    if (aJsonObject.contains(QStringLiteral("Decorators")))
        m_decorators->fromJson(*aJsonObject.find(QStringLiteral("Decorators")));
}
