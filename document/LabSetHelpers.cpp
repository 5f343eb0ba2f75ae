/*
 * Finds lists, definitions and fields by the numbers in their names, works out at which label the
 * lists of each build begin, and chooses font sizes for text fields. Walks over label lists start
 * from GetSortedListSets, whose build order UpdateListOffsets needs because it carries positions
 * from one build to the next. Fitting ends in FitTextField, whether reached from FitAllTextFields,
 * RefitField or the installed hook. Counter values for measuring come from the current job, not
 * from the set passed in. The canvas font is shared working state, which FitTextField and
 * extremeField change and put back.
 */
#include "document/LabSetHelpers.h"

#include "document/CNTSet.h"
#include "document/CntSetHelpers.h"
#include "document/Fieldobj.h"
#include "document/LabSet.h"
#include "document/ListObjHelper.h"
#include "document/NamedControlHelper.h"
#include "barcodes/SymbolsClass.h"
#include "barcodes/FldObjData.h"
#include "document/BarCodeField.h"
#include "document/JobSet.h"
#include "document/TextField.h"
#include "document/TmpSet.h"
#include "foundation/PrnRec.h"
#include "platform/gdi/Canvas.h"
#include "platform/rtl/DateTime.h"

#include <QImage>
#include <limits>
#include <memory>

#include <algorithm>
#include <cmath>

namespace {

using NH = TNamedControlHelper;

// Grows the table on demand, so builds and lists may arrive in any order and rows may differ in
// length. On an empty table b = 2, l = 1 leaves two empty rows and a third of {0, 0}. Both indexes
// must be 0 or more, and the reference holds only until the table grows again.
int32_t& cell(TBuildListTable& t, int b, int l)
{
    if (int(t.size()) <= b)
        t.resize(size_t(b) + 1);
    if (int(t[size_t(b)].size()) <= l)
        t[size_t(b)].resize(size_t(l) + 1, 0);
    return t[size_t(b)][size_t(l)];
}

// Reads without growing. Rows can be shorter than one another, so a missing cell is an ordinary
// case and counts as 0.
int32_t at(const TBuildListTable& t, int b, int l)
{
    return b >= 0 && b < int(t.size()) && l >= 0 && l < int(t[size_t(b)].size()) ? t[size_t(b)][size_t(l)] : 0;
}

// Bricks of a list per template of its template list; 0 without one.
int32_t perTemplate(const TLabelList& list, const TUserTemplateListSet* option)
{
    // List numbers start at 1 and the lookup at 0, hence the - 1. The quotient is rounded down: 12
    // bricks over 5 templates give 2, and 3 bricks over 5 give 0, which UpdateListOffsets later
    // raises to 1.
    const TUserTemplateList* utl = option ? option->getUTLByListIndex(NH::ListNumber(list) - 1) : nullptr;
    return utl && utl->Count() > 0 ? list.Count() / utl->Count() : 0;
}

// Distinct left edges, 200 micrometres apart at least.
int distinctLefts(const TListController& list)
{
    int across = 0, down = 0;
    TListControllerHelper::getGridDimensions(list, across, down);
    return across;
}

// Calls f for the lists in sorted build order, passing over empty slots and header lists, so f can
// take its argument as a real, non-header list.
template <typename F> void forEachNonHeaderList(const TLabelset& ls, F&& f)
{
    for (TLabelListSet* build : TLabelsetHelper::GetSortedListSets(ls))
        for (int i = 0; i < build->Count(); ++i)
            if (TLabelList* list = build->GetList(i); list && !list->isHeaderDef())
                f(*list);
}

} // namespace

std::vector<TLabelListSet*> TLabelsetHelper::GetSortedListSets(const TLabelset& ls)
{
    std::vector<TLabelListSet*> out;
    if (ls.LLSSet)
        for (int i = 0; i < ls.LLSSet->NumOfListSets(); ++i)
            if (TLabelListSet* s = ls.LLSSet->GetListSet(i))
                out.push_back(s);
    // The current build is held apart from the other builds, so it is added here and the sort
    // gives it its place among them.
    if (ls.LabelListSet)
        out.push_back(ls.LabelListSet);
    // The build number decides and the list number breaks ties: build 1 list 3 comes before build
    // 2 list 1.
    std::sort(out.begin(), out.end(), [](const TLabelListSet* a, const TLabelListSet* b) {
        const int ba = NH::BuildNumber(*a), bb = NH::BuildNumber(*b);
        return ba != bb ? ba < bb : NH::ListNumber(*a) < NH::ListNumber(*b);
    });
    return out;
}

TLabelList* TLabelsetHelper::GetLabelListByBuildList(const TLabelset& ls, int buildNumber, int listNumber)
{
    // Header lists are searched too, unlike in the per-template tables. If two lists carry the
    // same numbers, the one in the earlier set of the sorted order is returned.
    for (TLabelListSet* build : GetSortedListSets(ls))
        for (int i = 0; i < build->Count(); ++i)
            if (TLabelList* list = build->GetList(i);
                list && NH::BuildNumber(*list) == buildNumber && NH::ListNumber(*list) == listNumber)
                return list;
    return nullptr;
}

TBuildListTable TLabelsetHelper::GetLabelsPerTemplate(const TLabelset& ls, const TUserTemplateListSet* option)
{
    TBuildListTable table;
    forEachNonHeaderList(ls, [&](const TLabelList& list) {
        const int b = NH::BuildNumber(list) - 1, l = NH::ListNumber(list) - 1;
        // A number below 1 has no cell, and a negative index would turn into a huge size in the
        // conversion to size_t.
        if (b >= 0 && l >= 0)
            cell(table, b, l) = perTemplate(list, option);
    });
    return table;
}

std::vector<int32_t> TLabelsetHelper::GetMinLabelsPerTemplate(const TLabelset& ls, const TUserTemplateListSet* option)
{
    // Starts with one entry, so the result has a value for build 1 even when there are no lists.
    std::vector<int32_t> out(1, 0);
    forEachNonHeaderList(ls, [&](const TLabelList& list) {
        const int b = NH::BuildNumber(list) - 1;
        if (b < 0)
            return;
        if (int(out.size()) <= b)
            out.resize(size_t(b) + 1, 0);
        const int32_t q = perTemplate(list, option);
        int32_t& e = out[size_t(b)];
        // 0 means that no quotient is known yet, so it is replaced by whatever comes, while a
        // later 0 is ignored. Quotients 0, 6, 4, 0 leave the entry at 0, 6, 4, 4.
        if (e == 0 || (q != 0 && q < e))
            e = q;
    });
    return out;
}

void TLabelsetHelper::UpdateListOffsets(TLabelset& ls, const TCounterSet* counters, const TTemplateSet* templates,
                                        int startRow)
{
    if (!counters || !templates)
        return;
    const TJobDesignType type = templates->GetDesignType();
    if (type == dtPatchPanel || type == dtTerminalBlock)
        return;
    const TUserTemplateListSet* option = templates->GetUserTemplateListSet();
    TBuildListTable sizes = TCounterSetHelper::GetMaxCountPerBuildAndList(*counters);
    if (sizes.empty())
        sizes = {{0}};
    const TBuildListTable per = GetLabelsPerTemplate(ls, option);
    const std::vector<int32_t> minPer = GetMinLabelsPerTemplate(ls, option);
    // Next free position for each list number, counted in template labels and not in single
    // labels. It outlives the loop over the builds, which is how a build starts behind the ones
    // before it.
    std::vector<int64_t> next;
    for (TLabelListSet* build : GetSortedListSets(ls)) {
        const int b = NH::BuildNumber(*build) - 1;
        int64_t most = 0;
        if (b >= 0 && b < int(sizes.size()))
            for (int l = 0; l < int(sizes[size_t(b)].size()); ++l) {
                // A list with fewer labels than templates fills one per label.
                const int64_t d = std::max(1, at(per, b, l));
                // Division rounded up: 10 labels at 4 per template take (10 + 3) / 4 = 3
                // templates. The longest list of the build sets the step for all its lists, so
                // they advance together.
                most = std::max(most, (int64_t(sizes[size_t(b)][size_t(l)]) + d - 1) / d);
            }
        // Kept at 1 or more because it is a divisor in the page case and a factor of the start
        // row's offset.
        const int64_t minP = b >= 0 && b < int(minPer.size()) ? std::max(1, minPer[size_t(b)]) : 1;
        for (int i = 0; i < build->Count(); ++i) {
            TLabelList* L = build->GetList(i);
            if (!L || L->isHeaderDef())
                continue;
            const int n = NH::ListNumber(*L);
            const TUserTemplateList* T = option ? option->getUTLByListIndex(n - 1) : nullptr;
            if (n < 1 || !T || T->Count() == 0)
                continue;
            // A list number first met in a later build starts at position 0, since nothing has
            // used its positions yet.
            if (int(next.size()) < n)
                next.resize(size_t(n), 0);
            int64_t& nx = next[size_t(n - 1)];
            const int64_t across = distinctLefts(*T);
            const int64_t perL = L->Count() / T->Count();
            // Labels skipped for the sheet rows above startRow. Row 3 with 2 templates across and
            // 4 labels per template gives 2 * 2 * 4 = 16; row 1 or less gives 0.
            const int64_t base = startRow > 0 ? int64_t(startRow - 1) * across * minP : 0;
            // Rounds up to the start of a row of templates: position 5 with 4 across becomes 8,
            // and 8 stays 8. With one template across, every position already starts a row.
            if (L->FOffsetTo == OS_Line && across > 1) {
                nx = (nx + across - 1) / across * across;
            } else if (L->FOffsetTo == OS_Page) {
                const double t = double(T->Count()) / double(minP);
                // t falls below 1 when minP exceeds the template count, for example 4 templates
                // and minP 6. The next line divides by whole, so it must not become 0.
                const int64_t whole = std::max<int64_t>(1, int64_t(std::trunc(t)));
                nx = int64_t(std::trunc(t + double(nx) - 1)) / whole * L->Count();
            }
            const int64_t offset = nx * perL + base;
            // The sums run in 64 bits and are limited only here, so large counters end at the
            // 32-bit maximum instead of wrapping to a negative offset.
            L->SetOffset(int32_t(std::clamp<int64_t>(offset, 0, INT32_MAX)));
            // nx was aligned in place, so the step is added to the rounded position: 5 rounded to
            // 8, plus 3 templates, lets the next build begin at 11.
            nx += most;
        }
    }
}

void TLabelsetHelper::SizeFieldsToDefinitions(TLabelset& ls)
{
    for (int i = 0; i < ls.NumOfLabelDefinitions(); ++i) {
        TLabelDefinition* d = ls.GetLabelDefinition(i);
        if (!d || !d->FieldSet)
            continue;
        // Every field gets the full size of its definition, whatever its kind, so several fields
        // on one definition end up equally large.
        for (TQzBaseField* f : d->FieldSet->FieldList) {
            f->SetmuWidth(d->muWidth);
            f->SetmuHeight(d->muHeight);
        }
    }
}

TLabelDefinition* TLabelDefinitionSetHelper::GetLabelDefinitionByBuildList(const TLabelDefinitionSet& set,
                                                                           int buildIndex, int listIndex)
{
    for (int i = 0; i < set.NumOfLabelDefinitions(); ++i)
        if (TLabelDefinition* d = set.GetLabelDefinition(i);
            d && NH::ListNumber(*d) == listIndex + 1 && NH::BuildNumber(*d) == buildIndex + 1)
            return d;
    return nullptr;
}

TQzBaseField* TLabelDefinitionSetHelper::GetFieldByBuildListRow(const TLabelDefinitionSet& set, int build, int list,
                                                               int row)
{
    // The numbers go to MatchesNumbers as they are, without the shift by 1 that
    // GetLabelDefinitionByBuildList applies. The first match in definition order wins.
    for (int i = 0; i < set.NumOfLabelDefinitions(); ++i)
        if (TLabelDefinition* d = set.GetLabelDefinition(i); d && d->FieldSet)
            for (TQzBaseField* f : d->FieldSet->FieldList)
                if (NH::MatchesNumbers(*f, build, list, row))
                    return f;
    return nullptr;
}

TQzBaseField* TLabelDefinitionSetHelper::GetFieldByCounterName(const TLabelDefinitionSet& set,
                                                              const QString& counterName)
{
    // Several fields may show the same counter, and only the first is returned. An empty name
    // matches the first field that has no counter name.
    for (int i = 0; i < set.NumOfLabelDefinitions(); ++i)
        if (TLabelDefinition* d = set.GetLabelDefinition(i); d && d->FieldSet)
            for (TQzBaseField* f : d->FieldSet->FieldList)
                if (f->CounterName() == counterName)
                    return f;
    return nullptr;
}

// ---- fitting text fields

namespace {

QString subZero(QString s)
{
    // Has to happen before measuring, because the slashed letter can have another width than the
    // digit it replaces.
    if (PrnRec().SubZero)
        s.replace(QLatin1Char('0'), QChar(0x00D8));
    return s;
}

TCounter* jobCounter(const QString& name)
{
    // Looks in the current job, so the fields being measured must belong to that job for the
    // values to be theirs. A missing job, counter set or name gives nullptr, which callers treat
    // as having no counter.
    TJobSet* job = CurrentJob();
    return job && job->CounterSet && !name.isEmpty() ? job->CounterSet->GetCounterByUserName(name) : nullptr;
}

// Measures one field's widest (or narrowest) counter value at its fitted size.
bool measureField(TQzBaseField* f, plat::Canvas& canvas, bool widest, int& width, QString& text)
{
    auto* t = dynamic_cast<TQzTextField*>(f);
    // Only plain counter text competes. A fixed text or an image, on the field or in its counter,
    // takes the field out of the comparison.
    if (!t || !t->FixedText().isEmpty() || TNamedControlHelper::HasImage(*f) || t->CounterHasImage())
        return false;
    TCounter* c = jobCounter(f->CounterName());
    if (!c)
        return false;
    // The changed font stays on the canvas. extremeField restores it, but a direct caller of the
    // TFieldSetHelper methods gets the canvas back with the font of the last field measured.
    canvas.font.Assign(t->GetFont());
    if (t->GetFitSize() > 0)
        canvas.font.SetSize(t->GetFitSize());
    text = widest ? c->GetMaxString(canvas, width) : c->GetMinString(canvas, width);
    return true;
}

bool counterText(const TFieldSet& set, plat::Canvas& canvas, bool widest, int& width, QString& text,
                 TQzBaseField*& field)
{
    bool found = false;
    for (TQzBaseField* f : set.FieldList) {
        int w = 0;
        QString t;
        if (!measureField(f, canvas, widest, w, t))
            continue;
        // width is both the mark to beat and the result. The comparison is strict, so a tie keeps
        // the earlier field: starting at 40, widths 35, 52, 52 select the second field.
        if (widest ? w > width : w < width) {
            width = w;
            text = t;
            field = f;
            found = true;
        }
    }
    return found;
}

bool extremeField(const TLabelDefinitionSet& set, int buildIndex, plat::Canvas& canvas, bool widest,
                  TQzBaseField*& field, QString& text)
{
    const int saved = canvas.SaveDC();
    // Measuring assigns to canvas.font for each field, so a copy is kept beside the saved drawing
    // state. Both are put back whether or not a field was found.
    const plat::Font keep = canvas.font;
    field = nullptr;
    text.clear();
    // Starting marks that any real width beats: -1 lets even a text of width 0 count as the
    // widest.
    int width = widest ? -1 : std::numeric_limits<int>::max();
    bool found = false;
    for (int i = 0; i < set.NumOfLabelDefinitions(); ++i) {
        const TLabelDefinition* d = set.GetLabelDefinition(i);
        if (!d || !d->FieldSet || (buildIndex != -1 && NH::BuildNumber(*d) != buildIndex + 1))
            continue;
        // The call stands on the left of || on purpose. The other way round, the first hit would
        // stop the remaining definitions from being measured.
        found = counterText(*d->FieldSet, canvas, widest, width, text, field) || found;
    }
    canvas.font = keep;
    canvas.RestoreDC(saved);
    return found;
}

} // namespace

void TLabelDefinitionHelper::FitTextField(TLabelDefinition&, TQzTextField& field)
{
    plat::Canvas* cv = PrnRec().Canvas;
    // Before any page was drawn (a new job's first data entry) there is no
    // page canvas: the text is measured on one of its own, or the field keeps
    // no fitted size and prints at none.
    QImage scratch;
    // Declared after the image so that it is destroyed first, while the image it draws on still
    // exists.
    std::unique_ptr<plat::Canvas> own;
    if (!cv) {
        scratch = QImage(1, 1, QImage::Format_RGB32);
        own = std::make_unique<plat::Canvas>(&scratch);
        cv = own.get();
    }
    // With neither a counter nor a fixed text there is nothing to measure, and the field keeps the
    // fitted size it had.
    TCounter* counter = jobCounter(field.CounterName());
    if (!counter && field.FixedText().isEmpty())
        return;
    plat::Canvas& canvas = *cv;
    const plat::Font keep = canvas.font;
    const int pxW = MuToDevicePixels(field.muWidth()), pxH = MuToDevicePixels(field.muHeight());
    canvas.font.Assign(field.GetFont());
    // This size serves the first pass, where the wheels pick their widest strings and the totals
    // are taken. The search below tries sizes of its own.
    if (field.FitMe() && field.ActualFitSize() > 0)
        canvas.font.SetSize(field.ActualFitSize());
    int64_t totalW = 0;
    int totalH = 0;
    QStringList entries;
    if (counter)
        for (const TWheel* w : counter->Wheels()) {
            if (const TSymObject* sym = w->GetSymObj()) {
                // A symbol brings its own font. The field's font is put back afterwards, or the
                // following wheels would be measured in the symbol's.
                const plat::Font before = canvas.font;
                canvas.font.Name = sym->Name();
                canvas.font.Style = (sym->Bold() ? plat::fsBold : 0u) | (sym->Italic() ? plat::fsItalic : 0u) |
                                    (sym->ULine() ? plat::fsUnderline : 0u) | (sym->Strike() ? plat::fsStrikeOut : 0u);
                canvas.font.SetSize(sym->Size());
                canvas.font.FontColor = plat::clBlack;
                const QString ch(sym->Symbol());
                const plat::Size e = canvas.TextExtent(ch);
                totalW += e.cx;
                totalH = std::max(totalH, e.cy);
                entries << ch;
                canvas.font = before;
            } else if (const TDateObject* dat = w->GetDatObj()) {
                const plat::Size e = canvas.TextExtent(plat::FormatDateTime(dat->DateForm(), plat::Now()));
                totalW += e.cx;
                totalH = std::max(totalH, e.cy);
            } else if (!w->GetImgObj()) {
                // The width reported here is dropped, since subZero may change the text; the
                // extent is taken again from the final string.
                int unused = 0;
                const QString widest = subZero(w->GetMaxString(canvas, unused));
                const plat::Size e = canvas.TextExtent(widest);
                totalW += e.cx;
                totalH = std::max(totalH, e.cy);
                entries << widest;
            }
        }
    // A fixed text is shown as well: it has to fit too.
    QString fixed = field.FixedText();
    // The case is applied before measuring because capitals are usually wider than small letters.
    if (field.TextCase() == ttcUpper)
        fixed = fixed.toUpper();
    else if (field.TextCase() == ttcLower)
        fixed = fixed.toLower();
    fixed = subZero(fixed);
    if (!fixed.isEmpty()) {
        const plat::Size e = canvas.TextExtent(fixed);
        totalW += e.cx;
        totalH = std::max(totalH, e.cy);
    }
    const QString fitText = entries.join(QString());
    // Nothing has an extent, for instance when all wheels are images. Empty texts pass every size,
    // so a search would end at 999; the present size is kept instead.
    if (totalW + totalH == 0) {
        field.SetFitSize(canvas.font.Size());
        canvas.font = keep;
        return;
    }
    canvas.font.SetSize(std::clamp(canvas.font.Size(), 2, 999));
    // Tests one size against the field's box in device pixels. It leaves the canvas at the size
    // tried last, which is why the font is restored after the search.
    auto fits = [&](int size) {
        canvas.font.SetSize(size);
        for (const QString* t : {&fitText, static_cast<const QString*>(&fixed)}) {
            if (t->isEmpty())
                continue;
            const plat::Size e = canvas.TextExtent(*t);
            if (e.cx > pxW || e.cy > pxH)
                return false;
            // The screen's hinted glyphs can be a pixel a character narrower
            // than the text a printer or a PDF draws at the size scaled to
            // it, where a clipped field would then lose its last character.
            if (plat::UnhintedTextWidth(canvas.font, *t) > pxW)
                return false;
        }
        return true;
    };
    int fitted = 2;
    // If even the smallest size is too large, the search is skipped and the field gets 2.
    if (fits(2)) {
        int low = 2, high = 999;
        // Halves the range, relying on text not getting smaller as the size grows. If 40 is the
        // largest fitting size, the tries are 500, 250, 125, 63, 32, 47, 39, 43, 41 and 40, and
        // the last fitting one is kept.
        while (low <= high) {
            const int mid = (low + high) / 2;
            if (fits(mid)) {
                fitted = mid;
                low = mid + 1;
            } else {
                high = mid - 1;
            }
        }
    }
    field.SetFitSize(fitted); // also sizes the counter's symbol
    canvas.font = keep;
}

// Fits the field on the definition that holds it; a field on none of them stays as it is. FitMe is
// not asked here, so the caller decides whether a refit is wanted.
void TLabelDefinitionSetHelper::RefitField(TLabelDefinitionSet& set, TQzBaseField& field)
{
    auto* t = dynamic_cast<TQzTextField*>(&field);
    if (!t)
        return;
    for (int i = 0; i < set.NumOfLabelDefinitions(); ++i)
        if (TLabelDefinition* d = set.GetLabelDefinition(i); d && d->FieldSet && d->FieldSet->IndexOf(&field) >= 0)
            TLabelDefinitionHelper::FitTextField(*d, *t);
}

int32_t TLabelDefinitionSetHelper::FitAllTextFields(TLabelDefinitionSet& set)
{
    int32_t result = 0;
    for (int i = 0; i < set.NumOfLabelDefinitions(); ++i) {
        TLabelDefinition* d = set.GetLabelDefinition(i);
        if (!d || !d->FieldSet)
            continue;
        const bool header = d->IsHeader();
        for (TQzBaseField* f : d->FieldSet->FieldList) {
            auto* t = dynamic_cast<TQzTextField*>(f);
            // A barcode field can pass the cast to a text field, so it is excluded by a cast of
            // its own. Header fields are fitted even without FitMe.
            if (!t || dynamic_cast<TQzBarCodeField*>(f) || !(t->FitMe() || header))
                continue;
            TLabelDefinitionHelper::FitTextField(*d, *t);
            if (!header)
                result = t->ActualFitSize();
        }
    }
    return result;
}

bool TLabelDefinitionSetHelper::GetWidestField(const TLabelDefinitionSet& set, int buildIndex, plat::Canvas& canvas,
                                               TQzBaseField*& field, QString& text)
{
    // When no field qualifies, field is nullptr and text is empty, whatever the caller had put in
    // them.
    return extremeField(set, buildIndex, canvas, true, field, text);
}

bool TLabelDefinitionSetHelper::GetNarrowestField(const TLabelDefinitionSet& set, int buildIndex,
                                                  plat::Canvas& canvas, TQzBaseField*& field, QString& text)
{
    return extremeField(set, buildIndex, canvas, false, field, text);
}

bool TFieldSetHelper::GetWidestCounterText(const TFieldSet& set, plat::Canvas& canvas, int& width, QString& text,
                                           TQzBaseField*& field)
{
    // The caller must set width first, to -1 if any text is to count.
    return counterText(set, canvas, true, width, text, field);
}

bool TFieldSetHelper::GetNarrowestCounterText(const TFieldSet& set, plat::Canvas& canvas, int& width, QString& text,
                                              TQzBaseField*& field)
{
    // Here width must start high: from 0 nothing is found, as no text is narrower than that.
    return counterText(set, canvas, false, width, text, field);
}

int32_t TLabelsetHelper::FitAllTextFields(TLabelset& ls)
{
    return ls.LabelDefinitionSet ? TLabelDefinitionSetHelper::FitAllTextFields(*ls.LabelDefinitionSet) : 0;
}

void InstallLabelSetQueryHooks()
{
    // The hook hands over a base field, so the cast is made here and fields without text are
    // ignored. It must be installed before the first font change that is expected to refit a
    // field.
    FitTextFieldHook() = [](TLabelDefinition& def, TQzBaseField& field) {
        if (auto* t = dynamic_cast<TQzTextField*>(&field))
            TLabelDefinitionHelper::FitTextField(def, *t);
    };
}
