/*
 * Models the rectangles of a label page: bricks with position, size and rotation, held by a list
 * that owns, streams, sorts and draws them. On load the count comes first and makes the bricks,
 * then one comma text per coordinate fills them in list order. Drawing goes from the list's Print
 * to PrintBrick, which works out a label's numbers and puts them with the colours into the shared
 * PrnRec, and on to the brick's Print, which reads them there. Edits raise a flag on the brick or
 * the list, and GetAltered gathers both.
 */
#include "document/ListObj.h"

#include "platform/vcl/ComponentStream.h"

#include "foundation/FieldDefs.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Rtl.h"

#include "foundation/PrnRec.h"
#include "platform/gdi/Canvas.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <cmath>
#include <cstdlib>

namespace {

// More bricks than any page can hold: a damaged count.
constexpr int32_t MaxBricksPerList = 1000000;

} // namespace

int32_t& PositionTolerance()
{
    static int32_t tolerance = 3500;
    return tolerance;
}

// ---------------------------------------------------------------- comma texts

QString BrickValuesToCommaText(const std::vector<int32_t>& values)
{
    // A value equal to the one before becomes a bare comma, and 0 counts as the value before the
    // first: 0, 0, 5, 5, 7 gives ",,5,,7,". BrickValuesFromCommaText starts from the same 0.
    QString text;
    int32_t previous = 0;
    for (int32_t v : values) {
        if (v != previous)
            text += QString::number(v);
        text += QLatin1Char(',');
        previous = v;
    }
    return text;
}

QString BrickNamesToCommaText(const QStringList& names)
{
    QString text, previous;
    for (const QString& name : names) {
        if (name != previous)
            text += name;
        text += QLatin1Char(',');
        previous = name;
    }
    return text;
}

namespace {

[[noreturn]] void TooFewBrickEntries(const QString& text, int entries, int count)
{
    throw plat::EConvertError(plat::Format(QStringLiteral("The list of brick values \"%s\" holds %d entries for %d bricks"),
                                           text.left(80), entries, count));
}

// Calls each(entry) for the first count entries of a brick list, each entry
// as it lies in the text; too few entries is an error. Entries are a few
// characters long: a plain scan beats a library search per entry.
template <typename Each> void ForEachBrickEntry(const QString& text, int count, Each each)
{
    // The view handed to each points into text, so a callback that keeps an entry must copy it.
    // Entries beyond count are ignored.
    const QChar* const data = text.constData();
    const qsizetype size = text.size();
    qsizetype pos = 0;
    for (int i = 0; i < count; ++i) {
        if (pos >= size)
            TooFewBrickEntries(text, i, count);
        qsizetype end = pos;
        while (end < size && data[end] != QLatin1Char(','))
            ++end; // a last entry may lack its closing comma
        each(QStringView(data + pos, end - pos));
        pos = end + 1;
    }
}

} // namespace

void ForEachBrickName(const QString& text, int count, const QString& previous, bool emptyRepeats,
                      const std::function<void(int, const QString&)>& each)
{
    // With "A,,B,,", a count of 4 and previous P, emptyRepeats gives A, A, B, B. Without it the
    // result is A, P, B, P, because last then keeps its first value.
    QString last = previous, entry;
    int i = 0;
    ForEachBrickEntry(text, count, [&](QStringView e) {
        // Neighbours mostly share a name: the one text is handed on.
        if (e.isEmpty()) {
            each(i++, last);
            return;
        }
        if (emptyRepeats) {
            if (e != last)
                last = e.toString();
            each(i++, last);
        } else {
            entry = e.toString();
            each(i++, entry);
        }
    });
}

void ForEachBrickNameRun(const QString& text, int count, const QString& previous, int& reached,
                         const std::function<void(int, const QString&)>& each)
{
    // Calls each only where a run of equal names starts: "A,,A,B," with a count of 4 gives (0, A)
    // and (3, B). Entry 0 is reported even when empty, then carrying previous.
    QString last = previous;
    int i = 0;
    reached = 0;
    ForEachBrickEntry(text, count, [&](QStringView e) {
        if (i == 0 || (!e.isEmpty() && e != last)) {
            if (!e.isEmpty() && e != last)
                last = e.toString();
            each(i, last);
        }
        // Kept in the caller's variable, so the caller knows where the last run ends, and how far
        // the entries got if the text runs short.
        reached = ++i;
    });
}

QStringList BrickEntriesFromCommaText(const QString& text, int count, const QString& previous, bool emptyRepeats)
{
    QStringList entries;
    entries.reserve(std::max(0, count));
    ForEachBrickName(text, count, previous, emptyRepeats, [&](int, const QString& name) { entries << name; });
    return entries;
}

std::vector<int32_t> BrickValuesFromCommaText(const QString& text, int count)
{
    // BrickEntriesFromCommaText with "0" first and empty entries repeating,
    // without a string per entry (a job load reads four lists per build).
    // The plain decimals they are written in are read as the scan for the
    // comma passes; any other entry goes through StrToInt.
    std::vector<int32_t> values(size_t(std::max(0, count)));
    int32_t* out = values.data();
    int32_t last = 0;
    const char16_t* const begin = QStringView(text).utf16();
    const char16_t* const end = begin + text.size();
    const char16_t* p = begin;
    for (int i = 0; i < count; ++i) {
        if (p >= end)
            TooFewBrickEntries(text, i, count);
        if (*p == u',') {
            // An empty entry: the value before again (most of a list's tops).
            out[i] = last;
            ++p;
            continue;
        }
        const char16_t* q = p;
        const bool neg = *q == u'-';
        q += neg;
        // Nine digits at most: no overflow, and a tenth one takes StrToInt.
        const char16_t* const digits = q;
        const char16_t* const stop = end - digits > 9 ? digits + 9 : end;
        uint32_t v = 0;
        // The subtraction is unsigned, so a character below '0' wraps to a huge number and the one
        // comparison rejects both sides of the digit range.
        for (uint32_t d; q < stop && (d = uint32_t(*q) - u'0') <= 9; ++q)
            v = v * 10 + d;
        // The quick result counts only if there was a digit and the entry ends right behind it.
        // "12a", a lone "-" or ten digits go to StrToInt whole.
        if (q > digits && (q == end || *q == u',')) {
            last = neg ? -int32_t(v) : int32_t(v);
        } else {
            q = p;
            while (q < end && *q != u',')
                ++q; // a last entry may lack its closing comma
            last = plat::StrToInt(QStringView(p, q).toString());
        }
        out[i] = last;
        p = q + 1;
    }
    return values;
}

// ---------------------------------------------------------------- TBrick

namespace {

// A block of bricks: each brick is preceded by a header naming its block
// (none for a brick allocated on its own). The thread filling a block holds
// one reference on it; every brick in it holds one.
struct TBrickBlock {
    // The filling thread's reference keeps the block alive while bricks are still being placed,
    // even if the earlier ones are already deleted.
    std::atomic<int64_t> references{1};
    size_t used = 0;
};

struct alignas(std::max_align_t) TBrickHeader {
    TBrickBlock* block;
};

// One surviving brick keeps a whole block of this size allocated.
constexpr size_t kBrickBlockBytes = 64 * 1024;
constexpr size_t kBrickBlockStart = (sizeof(TBrickBlock) + alignof(std::max_align_t) - 1)
                                    / alignof(std::max_align_t) * alignof(std::max_align_t);

// A brick may be deleted on another thread than the one that made it, hence the atomic count.
// Acquire and release order make each thread's last writes to the block visible before the final
// owner frees it.
void releaseBrickBlock(TBrickBlock* b) noexcept
{
    if (b->references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        b->~TBrickBlock();
        ::operator delete(static_cast<void*>(b));
    }
}

// Its destructor runs when the thread ends and gives up only the filler's own reference; bricks
// that outlive the thread keep the block.
struct TBrickFiller {
    TBrickBlock* block = nullptr;
    ~TBrickFiller()
    {
        if (block)
            releaseBrickBlock(block);
    }
};

} // namespace

// Switching this affects later allocations only: operator delete goes by the header of each brick,
// so pooled and single bricks can exist side by side.
bool& TBrick::PooledAllocation()
{
    // AddressSanitizer watches each brick only when each has its own memory.
#if defined(__SANITIZE_ADDRESS__)
    static bool on = false;
#else
    static bool on = true;
#endif
    return on;
}

void* TBrick::operator new(std::size_t size)
{
    // The size is rounded up so that the next header is aligned too: with 16-byte headers and
    // alignment, a brick of 100 bytes takes 16 + 112 = 128.
    const size_t need = sizeof(TBrickHeader)
                        + (size + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);
    // A pooled brick needs at most an eighth of the usable block, so less than that is left unused
    // when a block is given up as full.
    if (!PooledAllocation() || need > (kBrickBlockBytes - kBrickBlockStart) / 8) {
        auto* h = static_cast<TBrickHeader*>(::operator new(sizeof(TBrickHeader) + size));
        h->block = nullptr;
        return h + 1;
    }
    thread_local TBrickFiller filler;
    if (!filler.block || filler.block->used + need > kBrickBlockBytes) {
        void* raw = ::operator new(kBrickBlockBytes);
        auto* fresh = new (raw) TBrickBlock;
        fresh->used = kBrickBlockStart;
        if (filler.block)
            releaseBrickBlock(filler.block);
        filler.block = fresh;
    }
    TBrickBlock* b = filler.block;
    auto* h = reinterpret_cast<TBrickHeader*>(reinterpret_cast<char*>(b) + b->used);
    b->used += need;
    // Relaxed order is enough, since the filler's own reference keeps the block alive during the
    // increment.
    b->references.fetch_add(1, std::memory_order_relaxed);
    h->block = b;
    return h + 1;
}

void TBrick::operator delete(void* p, std::size_t) noexcept
{
    if (!p)
        return;
    TBrickHeader* h = static_cast<TBrickHeader*>(p) - 1;
    if (TBrickBlock* b = h->block)
        releaseBrickBlock(b);
    else
        ::operator delete(static_cast<void*>(h));
}

// The field editor and the selection would otherwise keep pointing at a dead brick. The owning
// list is not told: a brick still in FBrickList must go through DestroyBrick, or the list would
// delete it a second time.
TBrick::~TBrick()
{
    if (myFieldEditor)
        myFieldEditor->SetField({});
    if (Selectedby)
        Selectedby->Remove({this, nullptr});
}

void TBrick::SetmuLeft(int32_t Value)
{
    FmuLeft = Value;
    Altered = true;
}

void TBrick::SetmuTop(int32_t Value)
{
    FmuTop = Value;
    Altered = true;
}

void TBrick::SetmuWidth(int32_t Value)
{
    FmuWidth = Value;
    Altered = true;
}

void TBrick::SetmuHeight(int32_t Value)
{
    FmuHeight = Value;
    Altered = true;
}

// Takes quarter turns and silently keeps the old rotation otherwise: 270 is stored, 45 and 360 are
// not.
void TBrick::SetRotation(int32_t Value)
{
    if (Value < 360 && Value % 90 == 0)
        FRotation = Value;
}

bool TBrick::Contains(const TBrick& inner) const
{
    return inner.FmuLeft >= FmuLeft && inner.FmuTop >= FmuTop && inner.GetmuRight() <= GetmuRight() &&
           inner.GetmuBottom() <= GetmuBottom();
}

// The comparisons are strict, so bricks that only share an edge do not intersect. BrickValid
// depends on this to let labels lie side by side.
bool TBrick::Intersects(const TMuRect& r) const
{
    return FmuLeft < r.Right && r.Left < GetmuRight() && FmuTop < r.Bottom && r.Top < GetmuBottom();
}

void TBrick::GetProperties(QStringList& list) const
{
    list << QStringLiteral("muLeft,PT_Integer,%1,NONE").arg(FmuLeft)
         << QStringLiteral("muTop,PT_Integer,%1,NONE").arg(FmuTop)
         << QStringLiteral("muWidth,PT_Integer,%1,NONE").arg(GetmuWidth())
         << QStringLiteral("muHeight,PT_Integer,%1,NONE").arg(GetmuHeight());
}

bool TBrick::SetProperty(const QString& AString)
{
    const QString name = GetPropertyName(AString);
    int32_t value = 0;
    if (!plat::TryStrToInt(GetPropertyPart(AString, 3), value))
        return false; // not a number: nothing changes
    // ItemValid gets the brick and not the proposed value, so it must be asked after the value is
    // set. Without a list or a job there is nobody to refuse.
    auto valid = [this] {
        TJobAccess* job = myList ? OwningJob(myList) : nullptr;
        return !job || job->ItemValid({this, nullptr});
    };
    auto apply = [&](int32_t old, auto set) {
        set(value);
        if (valid())
            return true;
        set(old);
        return false;
    };
    if (name.compare(QLatin1String("muLeft"), Qt::CaseInsensitive) == 0)
        return apply(FmuLeft, [this](int32_t v) { SetmuLeft(v); });
    if (name.compare(QLatin1String("muTop"), Qt::CaseInsensitive) == 0)
        return apply(FmuTop, [this](int32_t v) { SetmuTop(v); });
    if (name.compare(QLatin1String("muWidth"), Qt::CaseInsensitive) == 0)
        return apply(GetmuWidth(), [this](int32_t v) { SetmuWidth(v); });
    if (name.compare(QLatin1String("muHeight"), Qt::CaseInsensitive) == 0)
        return apply(GetmuHeight(), [this](int32_t v) { SetmuHeight(v); });
    if (name.compare(QLatin1String("Rotation"), Qt::CaseInsensitive) == 0) {
        const int32_t old = FRotation;
        SetRotation(value);
        if (valid())
            return true;
        FRotation = old;
        return false;
    }
    return false;
}

plat::Rect TBrick::DeviceRect() const
{
    // Both edges are rounded from their absolute positions, so adjoining bricks meet without a
    // gap. At scale 0.01 and no offset, left 130 and width 130 give 1 to 3, and a neighbour at 260
    // starts at 3; adding a rounded width of 1 would end at 2.
    const TPrnRec& pr = PrnRec();
    auto dev = [](int32_t v, double scale) { return int(plat::RoundHalfEven(double(v) * scale)); };
    return {dev(pr.X1 + FmuLeft, pr.ScaleX), dev(pr.Y1 + FmuTop, pr.ScaleY),
            dev(pr.X1 + FmuLeft + GetmuWidth(), pr.ScaleX), dev(pr.Y1 + FmuTop + GetmuHeight(), pr.ScaleY)};
}

int TBrick::Print()
{
    TPrnRec& pr = PrnRec();
    if (!pr.Canvas)
        return 0;
    plat::Canvas& cv = *pr.Canvas;
    const plat::Pen keepPen = cv.pen;
    const plat::Brush keepBrush = cv.brush;
    const plat::Font keepFont = cv.font;
    const bool templateMode = DocumentHooks().TemplateMode();
    const bool editorCanvas = DocumentHooks().IsLabelEditorCanvas(&cv);

    cv.pen.Mode = plat::pmCopy;
    cv.pen.Style = plat::psDot;
    cv.pen.Width = 1;
    cv.pen.PenColor = (pr.PrinterMode || editorCanvas || !templateMode) ? plat::clWhite : pr.ListOutlineColor;
    cv.brush.Style = plat::bsSolid;
    cv.brush.BrushColor = pr.ListBGColor;

    const plat::Rect d = DeviceRect();
    const plat::Point outline[] = {{d.Left, d.Top}, {d.Right - 1, d.Top}, {d.Right - 1, d.Bottom - 1},
                                   {d.Left, d.Bottom - 1}, {d.Left, d.Top}};
    cv.MoveTo(outline[0].X, outline[0].Y);
    for (int i = 1; i < 5; ++i)
        cv.LineTo(outline[i].X, outline[i].Y);

    const plat::Rect r(d.Left + 1, d.Top + 1, d.Right - 1, d.Bottom - 1);
    cv.font.FontColor = pr.ListTextColor;
    const QString caption = pr.ShowText ? TListController::BrickCaption(pr.Value, pr.RepeatValue, pr.StepValue,
                                                                         templateMode, pr.ListName)
                                        : QString();
    cv.brush.Style = plat::bsSolid;
    cv.font.Name = QStringLiteral("Arial");
    int size = 10;
    cv.font.SetSize(size);
    while (cv.TextHeight(caption) > r.Height() && size > 6)
        cv.font.SetSize(--size);
    while (cv.TextWidth(caption) > r.Width() && size > 6)
        cv.font.SetSize(--size);
    const int th = cv.TextHeight(caption), tw = cv.TextWidth(caption);
    int y = (r.Top + r.Bottom - th) / 2;
    int x = (r.Left + r.Right - tw) / 2;
    // True only if the caption is still wider than the box at the smallest size. Lining it up on
    // the right keeps its end, where the numbers are, in view.
    if (r.Right < x + tw)
        x = r.Right - tw;
    // Orientation counts tenths of a degree. Text turned by half a circle runs left and up from
    // its anchor, so the anchor moves to the opposite corner.
    if (cv.font.Orientation >= 1800) {
        y += th;
        x += tw;
    }
    cv.TextRect(r, x, y, caption);

    if ((editorCanvas || templateMode) && Selected && !pr.PrinterMode)
        PaintSelectionCorners(cv, d);
    cv.pen = keepPen;
    cv.brush = keepBrush;
    cv.font = keepFont;
    return 0;
}

void TBrick::PrintOutline(plat::Color AColor)
{
    TPrnRec& pr = PrnRec();
    if (!pr.Canvas)
        return;
    plat::Canvas& cv = *pr.Canvas;
    cv.pen.Mode = plat::pmCopy;
    cv.pen.Style = plat::psDot;
    cv.pen.Width = 1;
    cv.pen.PenColor = AColor;
    cv.brush.Style = plat::bsSolid;
    cv.brush.BrushColor = AColor;
    const plat::Rect d = DeviceRect();
    // FrameRect draws with the brush, so the brush colour is what shows. The extra pixel puts the
    // right and bottom lines on the first pixels of adjoining bricks, so neighbours share one
    // line.
    cv.FrameRect({d.Left, d.Top, d.Right + 1, d.Bottom + 1});
}

void PaintSelectionCorners(plat::Canvas& cv, const plat::Rect& r)
{
    const plat::Brush keep = cv.brush;
    cv.brush.Style = plat::bsSolid;
    cv.brush.BrushColor = plat::RGB(128, 128, 128);
    cv.FillRect({r.Left + 1, r.Top + 1, r.Left + 6, r.Top + 6});
    cv.FillRect({r.Right - 5, r.Top + 1, r.Right, r.Top + 6});
    cv.FillRect({r.Right - 5, r.Bottom - 5, r.Right, r.Bottom});
    cv.FillRect({r.Left + 1, r.Bottom - 5, r.Left + 6, r.Bottom});
    cv.brush = keep;
}

// Draws with the container's corner as origin: with the container at 5000, a brick at 7000 lands
// at 2000. X1 and Y1 keep the shifted origin afterwards.
void PrintOutlinesRelative(const std::vector<TBrick*>& bricks, const TBrick& container, plat::Color AColor)
{
    TPrnRec& pr = PrnRec();
    for (TBrick* b : bricks) {
        pr.X1 = -container.FmuLeft;
        pr.Y1 = -container.FmuTop;
        b->PrintOutline(AColor);
    }
}

// ---------------------------------------------------------------- TListController

PLAT_DEFINE_CLASS(TListController)

void TListController::declareProperties(plat::PropertyTable<TListController>& p)
{
    // All_Count has to be read before the four texts: it creates the bricks, and each text setter
    // reads exactly as many entries as there are bricks.
    p.integer("All_Count", &TListController::GetAll_Count, &TListController::SetAll_Count);
    p.string("All_L", &TListController::GetAll_L, &TListController::SetAll_L);
    p.string("All_T", &TListController::GetAll_T, &TListController::SetAll_T);
    p.string("All_W", &TListController::GetAll_W, &TListController::SetALL_W);
    p.string("All_H", &TListController::GetAll_H, &TListController::SetALL_H);
}

TListController::TListController(plat::Component* AOwner) : TNamedControl(AOwner) {}

TListController::~TListController() { freeBricks(); }

// Each brick leaves the list before it is deleted, so code reached from its destructor cannot find
// a dying brick there.
void TListController::freeBricks()
{
    while (!FBrickList.empty()) {
        TBrick* b = FBrickList.back();
        FBrickList.pop_back();
        delete b;
    }
}

void TListController::readState(plat::Reader& reader)
{
    // Every brick of a record holds an entry in each comma text that
    // follows: a count beyond the bytes left is a damaged one, refused
    // before its bricks are made.
    const qsizetype kept = FReadBound;
    FReadBound = reader.remaining();
    try {
        TNamedControl::readState(reader);
    } catch (...) {
        FReadBound = kept;
        throw;
    }
    FReadBound = kept;
}

void TListController::SetAll_Count(int32_t Value)
{
    // A negative FReadBound means that no record is being read and only the fixed limit counts.
    // Checking before freeBricks leaves the present bricks in place when a count is refused.
    if (Value < 0 || Value > MaxBricksPerList || (FReadBound >= 0 && Value > FReadBound))
        throw plat::EConvertError(
            plat::Format(QStringLiteral("The brick count %d of list \"%s\" is out of range"), Value, UserName()));
    freeBricks();
    FBrickList.reserve(size_t(Value));
    for (int32_t i = 0; i < Value; ++i) {
        TBrick* b = BrickFactory();
        b->myList = this;
        FBrickList.push_back(b);
    }
    bricksRemade();
}

QString TListController::writeCommaText(const std::function<int32_t(const TBrick&)>& get) const
{
    std::vector<int32_t> values;
    values.reserve(FBrickList.size());
    for (const TBrick* b : FBrickList)
        values.push_back(get(*b));
    return BrickValuesToCommaText(values);
}

template <typename Set> void TListController::readCommaText(const QString& text, Set set)
{
    // The whole text is read before the first brick is touched, so a malformed one throws without
    // leaving the list half changed.
    const std::vector<int32_t> values = BrickValuesFromCommaText(text, Count());
    const bool loading = isLoading();
    for (size_t i = 0; i < values.size(); ++i) {
        TBrick& b = *FBrickList[i];
        const bool was = b.Altered;
        set(b, values[i]);
        if (loading)
            b.Altered = was; // reading a file alters nothing
    }
}

QString TListController::GetAll_L() const { return writeCommaText([](const TBrick& b) { return b.FmuLeft; }); }
QString TListController::GetAll_T() const { return writeCommaText([](const TBrick& b) { return b.FmuTop; }); }
QString TListController::GetAll_W() const { return writeCommaText([](const TBrick& b) { return b.GetmuWidth(); }); }
QString TListController::GetAll_H() const { return writeCommaText([](const TBrick& b) { return b.GetmuHeight(); }); }
void TListController::SetAll_L(const QString& v) { readCommaText(v, [](TBrick& b, int32_t x) { b.SetmuLeft(x); }); }
void TListController::SetAll_T(const QString& v) { readCommaText(v, [](TBrick& b, int32_t x) { b.SetmuTop(x); }); }
void TListController::SetALL_W(const QString& v) { readCommaText(v, [](TBrick& b, int32_t x) { b.SetmuWidth(x); }); }
void TListController::SetALL_H(const QString& v) { readCommaText(v, [](TBrick& b, int32_t x) { b.SetmuHeight(x); }); }

// A find among the bricks is kept in FAltered, so the list stays altered even after the changed
// brick has been removed.
bool TListController::GetAltered()
{
    if (!FAltered)
        FAltered = std::any_of(FBrickList.begin(), FBrickList.end(), [](TBrick* b) { return b->Altered; });
    return FAltered;
}

// Clearing has to reach the bricks too, or the next GetAltered would raise the flag again from one
// of them.
void TListController::SetAltered(bool Value)
{
    FAltered = Value;
    if (!Value)
        for (TBrick* b : FBrickList)
            b->Altered = false;
}

TBrick* TListController::MakeBrick(int32_t L, int32_t T, int32_t W, int32_t H, int32_t R)
{
    TBrick* b = BrickFactory();
    b->SetmuLeft(L);
    b->SetmuTop(T);
    b->SetmuWidth(W);
    b->SetmuHeight(H);
    b->SetRotation(R);
    Add(b);
    FAltered = true;
    return b;
}

// The type must be exactly Brickclass; a derived one is refused as well. On success the list owns
// the brick, on -1 the caller still does.
int TListController::Add(TBrick* ABrick)
{
    if (!ABrick || typeid(*ABrick) != *Brickclass)
        return -1;
    FBrickList.push_back(ABrick);
    ABrick->myList = this;
    FAltered = true;
    return int(FBrickList.size()) - 1;
}

// Hands the brick back without deleting it, so the caller must then add it elsewhere or delete it.
bool TListController::Remove(TBrick* ABrick)
{
    auto it = std::find(FBrickList.begin(), FBrickList.end(), ABrick);
    if (it == FBrickList.end())
        return false;
    FBrickList.erase(it);
    FAltered = true;
    return true;
}

bool TListController::DestroyBrick(TBrick* ABrick)
{
    if (!Remove(ABrick))
        return false;
    delete ABrick;
    return true;
}

TBrick* TListController::GetBrick(int I) const { return I >= 0 && I < Count() ? FBrickList[size_t(I)] : nullptr; }

int TListController::IndexOf(const TBrick* ABrick) const
{
    auto it = std::find(FBrickList.begin(), FBrickList.end(), ABrick);
    return it == FBrickList.end() ? -1 : int(it - FBrickList.begin());
}

void TListController::SetStepValue(int32_t Value)
{
    FStepValue = Value;
    FAltered = FAltered || !isLoading();
}

void TListController::SetRepeatValue(int32_t Value)
{
    // |INT_MIN| does not fit: keep the largest positive value instead.
    const int64_t a = std::llabs(int64_t(Value));
    FRepeatValue = a == 0 ? 1 : int32_t(std::min<int64_t>(a, INT32_MAX));
    FAltered = FAltered || !isLoading();
}

int TListController::Print()
{
    int sum = 0;
    // Walks a copy, so printing may add or remove bricks without breaking the loop. PrintBrick
    // looks each pointer up before using it and passes over a removed one.
    for (TBrick* b : std::vector<TBrick*>(FBrickList))
        if (PrintBrick(b))
            sum += LastBrickResult;
    return sum;
}

void TListController::PrintOutline(plat::Color AColor)
{
    for (TBrick* b : FBrickList)
        b->PrintOutline(AColor);
}

QString TListController::BrickCaption(int32_t Value, int32_t RepeatValue, int32_t StepValue, bool templateMode,
                                      const QString& listName)
{
    // Value counts from 0 and is shown from 1. With Value 6, RepeatValue 3 and StepValue 2 the
    // second number is 6 / 3 * 2 + 1 = 5, giving "7 5", or "Name[7] 5" in template mode.
    QString caption;
    if (templateMode)
        caption += listName + QLatin1Char('[');
    caption += QString::number(int64_t(Value) + 1);
    if (templateMode)
        caption += QLatin1Char(']');
    if (RepeatValue > 1 || StepValue > 1) {
        const int64_t rep = RepeatValue > 0 ? RepeatValue : 1; // never a zero divisor
        caption += QLatin1Char(' ') + QString::number((int64_t(Value) / rep) * StepValue + 1);
    }
    return caption;
}

bool TListController::PrintBrick(TBrick* ABrick)
{
    LastBrickResult = 0;
    const int idx = IndexOf(ABrick);
    if (idx < 0 || DocumentHooks().PrintCancelled())
        return false;
    TPrnRec& pr = PrnRec();
    const bool templateMode = DocumentHooks().TemplateMode();
    pr.ListBGColor = (!pr.PrinterMode && templateMode) ? FbgColor : plat::clWhite;
    pr.ListName = UserName();
    pr.ListOutlineColor = FOutlineColor;
    pr.ListTextColor = FTextColor;
    pr.StepValue = FStepValue;
    pr.RepeatValue = FRepeatValue;

    TJobAccess* job = DocumentHooks().CurrentJob();
    int64_t pages = pr.PrinterMode ? pr.LastPage : (job ? job->PageCount(true) : 1);
    if (pages == 0)
        pages = 1;
    const int64_t nLB = job ? job->NumOfLabelBricks() : 0;
    const int64_t count = Count();
    const int64_t total = pages * count;
    const int64_t g = int64_t(pr.PageNumber) * count + idx;
    int64_t n = (job ? job->CurrentTemplatePosition() : 0) + 1;
    if (n <= 0)
        n = 1; // a damaged option position is no divisor
    // Labels are dealt out to n groups in turn, then numbered group by group. d is the group, q
    // the place in it, e the labels left over for the first groups and f the size of a full group.
    // With total 10 and n 3, f is 4 and e is 1; label 7 has d 1 and q 2, so along is 1 * 4 + 2 =
    // 6.
    const int64_t d = g % n, q = g / n, e = total % n, f = (total + n - 1) / n;
    int64_t pagePos = idx / n + int64_t(pr.PageNumber) * nLB + (nLB / n) * d;
    int64_t along = d * f + q;
    // Groups from e on are one label short, which d * f leaves out of account, so the gaps are
    // taken off here. In the same example label 8 has d 2 and q 2: 10 - (2 - 1) = 9, the last of
    // the ten numbers.
    if (0 < e && e < n - 1 && e < d) {
        along -= d - e;
        pagePos -= d - e;
    }
    const bool listDown = job && job->ListDown() && job->NumofUTLS() > 1;
    if (pr.ListView) {
        pr.Value = int32_t(listDown ? along : idx);
    } else {
        along -= FOffset;
        pagePos -= FOffset;
        // When neither branch applies, with FAutoOffset set and ShowAllBuilds off, pr.Value stays
        // as it was on entry.
        if (listDown) {
            if (along >= f * (d + 1) && along < int64_t(job->CounterSetCount(false)) - 1) {
                pr.AlongValue = int32_t(along);
                pr.PagePosValue = int32_t(pagePos);
                return false;
            }
            pr.Value = int32_t(along);
        } else if (pr.ShowAllBuilds || !FAutoOffset) {
            pr.Value = int32_t(idx + int64_t(pr.PageNumber) * count - FOffset);
        }
    }
    pr.AlongValue = int32_t(along);
    pr.PagePosValue = int32_t(pagePos);
    // The brick's Print may move these corners, and the next brick must start from the same ones.
    const int32_t x1 = pr.X1, y1 = pr.Y1, x2 = pr.X2, y2 = pr.Y2;
    // LastPage is exclusive. On the printer, a brick from that page on still gets its numbers and
    // a true result, but is not drawn.
    if (pr.PageNumber < pr.LastPage || !pr.PrinterMode)
        LastBrickResult = ABrick->Print();
    pr.X1 = x1;
    pr.Y1 = y1;
    pr.X2 = x2;
    pr.Y2 = y2;
    return true;
}

void TListController::GetMaxXY()
{
    if (FBrickList.empty())
        return;
    TPrnRec& pr = PrnRec();
    const int64_t count = Count();
    TJobAccess* job = DocumentHooks().CurrentJob();
    int64_t c = (job ? job->GetCounterCount(UserName()) : 0) + int64_t(FOffset);
    int64_t page = 0, last = 0;
    // Finds the page and place of the last label. With 24 bricks and c 50, page is 49 / 24 = 2 and
    // last is 49 % 24 + 1 = 2, lowered below to index 1.
    if (c > count) {
        page = (c - 1) / count;
        last = (c - 1) % count + 1;
    } else {
        last = c;
    }
    if (last > 0)
        --last;
    const int64_t first = FOffset != 0 ? FOffset % count : 0;
    if (TBrick* b = GetBrick(int(first))) {
        if (b->FmuTop < pr.MinY)
            pr.MinY = b->FmuTop;
    }
    if (TBrick* b = GetBrick(int(last))) {
        if (b->GetmuRight() > pr.MaxX)
            pr.MaxX = b->GetmuRight();
    }
    // The lowest label printed, not the last: a strip layout places its
    // labels panel by panel, so the last can lie on the top strip.
    if (pr.LastPage - 1 == page)
        for (int64_t i = 0; i <= last; ++i)
            if (TBrick* b = GetBrick(int(i)); b && b->GetmuBottom() > pr.MaxY)
                pr.MaxY = b->GetmuBottom();
}

// All four edges count as hit, so on a border shared by two bricks the one earlier in the list is
// returned.
TBrick* TListController::GetItemAtXY(int32_t muX, int32_t muY) const
{
    for (TBrick* b : FBrickList)
        if (b->FmuLeft <= muX && muX <= b->GetmuRight() && b->FmuTop <= muY && muY <= b->GetmuBottom())
            return b;
    return nullptr;
}

TBrick* TListController::ContainerOf(const TBrick* ABrick) const
{
    if (!ABrick)
        return nullptr;
    for (TBrick* b : FBrickList)
        if (b->Contains(*ABrick))
            return b;
    return nullptr;
}

// Adds to AList without clearing it and skips bricks already there, so several calls can gather
// into one list.
void TListController::GetItemsin(const TBrick* ABrick, std::vector<TBrick*>& AList) const
{
    if (!ABrick)
        return;
    for (TBrick* b : FBrickList)
        if (b != ABrick && ABrick->Contains(*b) && std::find(AList.begin(), AList.end(), b) == AList.end())
            AList.push_back(b);
}

void TListController::GetSameTypeTouchedBy(const TBrick* ABrick, std::vector<TBrick*>& AList) const
{
    if (!ABrick)
        return;
    const TMuRect r = ABrick->MuRect();
    for (TBrick* b : FBrickList)
        if (b->Intersects(r))
            AList.push_back(b);
}

// ABrick need not be in the list, so a place can be tested before the brick is added.
bool TListController::BrickValid(const TBrick* ABrick) const
{
    if (!ABrick)
        return false;
    const TMuRect r = ABrick->MuRect();
    for (TBrick* b : FBrickList)
        if (b != ABrick && b->Intersects(r))
            return false;
    return true;
}

int32_t CompareBricksByOrder(const TBrick& A, const TBrick& B, const QString& Order)
{
    // L and T put the left and top of A into a slot, R and B those of B. With "LRTB", slot 2 minus
    // slot 3 compares the tops, which decide first, and slot 0 minus slot 1 the lefts; "RLTB"
    // turns the horizontal direction round.
    int64_t slot[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4 && i < Order.size(); ++i) {
        switch (Order[i].toUpper().unicode()) {
        case 'L': slot[i] = A.FmuLeft; break;
        case 'R': slot[i] = B.FmuLeft; break;
        case 'T': slot[i] = A.FmuTop; break;
        case 'B': slot[i] = B.FmuTop; break;
        default: break;
        }
    }
    const auto clampTo32 = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    // With "LRTB" and a tolerance of 3500, tops of 10000 and 12000 count as one row, and the left
    // edges decide.
    int64_t d = slot[2] - slot[3];
    if (std::llabs(d) >= PositionTolerance())
        return clampTo32(d);
    d = slot[0] - slot[1];
    return std::llabs(d) >= PositionTolerance() ? clampTo32(d) : 0;
}

bool TListController::SortBrickList(const QString& order)
{
    if (order.size() != 4)
        return false;
    for (const char* letter : {"L", "T", "R", "B"})
        if (!order.contains(QLatin1String(letter)))
            return false;
    if (Count() <= 1)
        return false;
    FAltered = true;
    auto& v = FBrickList;
    // An insertion sort on neighbours. Being equal within a tolerance does not carry over: at
    // 3500, 0 equals 3000 and 3000 equals 6000, yet 0 comes before 6000. std::sort requires a
    // consistent order and must not be given this comparison.
    size_t i = 0;
    while (i + 1 < v.size()) {
        if (CompareBricksByOrder(*v[i + 1], *v[i], order) >= 0) {
            ++i;
            continue;
        }
        std::swap(v[i], v[i + 1]);
        for (size_t g = i; g >= 1; --g) {
            if (CompareBricksByOrder(*v[g - 1], *v[g], order) > 0)
                std::swap(v[g - 1], v[g]);
            else
                break;
        }
    }
    return true;
}

// Only the sizes are compared, each with the first brick's; positions play no part.
bool TListController::isAGrid() const
{
    if (FBrickList.empty())
        return false;
    const int32_t w = FBrickList.front()->GetmuWidth(), h = FBrickList.front()->GetmuHeight();
    return std::all_of(FBrickList.begin(), FBrickList.end(),
                       [w, h](TBrick* b) { return b->GetmuWidth() == w && b->GetmuHeight() == h; });
}

bool TListController::AdjustBy(int32_t muLeftShift, int32_t muTopShift, double WidthScale, double HeightScale)
{
    for (TBrick* b : FBrickList) {
        const double L = b->FmuLeft, T = b->FmuTop, W = b->GetmuWidth(), H = b->GetmuHeight();
        // Left and top round up, right and bottom round down, so scaled neighbours do not overlap.
        // At scale 0.5, left 3 and width 4 cover 3 to 6, which becomes 2 to 3, and a neighbour at
        // 7 moves to 4.
        const auto nl = int32_t(std::ceil(WidthScale * L));
        const auto nt = int32_t(std::ceil(HeightScale * T));
        const auto nr = int32_t(std::floor(WidthScale * (L + W - 1)));
        const auto nb = int32_t(std::floor(HeightScale * (T + H - 1)));
        b->SetmuLeft(muLeftShift + nl);
        b->SetmuTop(muTopShift + nt);
        b->SetmuWidth(nr - nl + 1);
        b->SetmuHeight(nb - nt + 1);
    }
    return true;
}

bool TListController::AlignFields(int Align)
{
    bool any = false;
    // The call stands before any, since the other way round the loop would stop calling bricks
    // after the first change.
    for (TBrick* b : FBrickList)
        any = b->AlignDefinition(Align) || any;
    FAltered = FAltered || any;
    return any;
}

bool TListController::SetFont(const plat::Font& Font)
{
    bool any = false;
    for (TBrick* b : FBrickList)
        any = b->SetDefinitionFont(Font) || any;
    FAltered = FAltered || any;
    return any;
}
