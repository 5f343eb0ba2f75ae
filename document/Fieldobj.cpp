/*
 * Implements what label fields have in common: marked changes, the published JSON text, device
 * coordinates, property texts and copying. Most setters go through setMarked, so only a real
 * change reaches changed(), which sets Altered and refreshes the open editor. SetJson parses a
 * text, or finds it among those parsed lately on the thread, and hands the object to the virtual
 * ReadJson; during that call JsonMemo lets a class reuse what it decoded from the same text for
 * another field. Print stores the device rectangle before it decides whether to draw anything.
 */
#include "document/Fieldobj.h"

#include "document/JobSet.h"
#include "document/ListObj.h"
#include "foundation/FieldDefs.h"
#include "platform/json/Json.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Rtl.h"

#include <functional>
#include <iterator>
#include <memory>
#include <typeinfo>

#include "foundation/PrnRec.h"
#include "platform/gdi/Canvas.h"

PLAT_DEFINE_CLASS(TQzBaseField)

void TQzBaseField::declareProperties(plat::PropertyTable<TQzBaseField>& p)
{
    p.boolean("Altered", &TQzBaseField::Altered).stored(false);
    p.integer("muLeft", &TQzBaseField::muLeft, &TQzBaseField::SetmuLeft);
    p.integer("muTop", &TQzBaseField::muTop, &TQzBaseField::SetmuTop);
    // Width and height go through the virtual setters, so a derived class's override also runs
    // when the property is set. StretchToBorder below is bound to its member directly and does not
    // pass through changed().
    p.integer("muWidth", &TQzBaseField::muWidth, [](TQzBaseField& f, int32_t v) { f.SetmuWidth(v); });
    p.integer("muHeight", &TQzBaseField::muHeight, [](TQzBaseField& f, int32_t v) { f.SetmuHeight(v); });
    p.integer("Rotation", &TQzBaseField::Rotation, &TQzBaseField::SetRotation).def(0);
    p.boolean("StretchToBorder", &TQzBaseField::StretchToBorder).def(false);
    p.string("CounterName", &TQzBaseField::CounterName, &TQzBaseField::SetCounterName);
    p.string("WheelName", &TQzBaseField::WheelName, &TQzBaseField::SetWheelName);
    p.integer("Position", &TQzBaseField::Position, &TQzBaseField::SetPosition).def(0);
    p.string("Json", &TQzBaseField::GetJson, &TQzBaseField::SetJson);
}

TQzBaseField::TQzBaseField(plat::Component* AOwner) : TNamedControl(AOwner) {}

TQzBaseField::~TQzBaseField()
{
    // The editor and the selection hold references to this field, so both must let go of it before
    // it is destroyed.
    if (MyFieldEditor)
        MyFieldEditor->SetField({});
    if (SelectedBy)
        SelectedBy->Remove({nullptr, this});
}

void TQzBaseField::changed()
{
    if (isLoading())
        return; // reading a file alters nothing
    Altered = true;
    if (MyFieldEditor)
        MyFieldEditor->SetField({nullptr, this});
}

void TQzBaseField::SetmuLeft(int32_t v) { setMarked(FmuLeft, v); }

void TQzBaseField::SetmuTop(int32_t v) { setMarked(FmuTop, v); }

void TQzBaseField::SetmuWidth(int32_t v) { setMarked(FmuWidth, v); }

void TQzBaseField::SetmuHeight(int32_t v) { setMarked(FmuHeight, v); }

void TQzBaseField::SetRotation(int32_t v)
{
    // The reduced value is what gets compared: setting 360 on a field at 0 stores nothing and does
    // not mark it altered.
    setMarked(FRotation, v % 360); // truncating: the sign of the value stays
}

void TQzBaseField::SetCounterName(const QString& v) { setMarked(FCounterName, v); }

void TQzBaseField::SetWheelName(const QString& v) { setMarked(FWheelName, v); }

void TQzBaseField::SetPosition(int32_t v) { setMarked(FPosition, v); }

void TQzBaseField::WriteJson(plat::JsonObject&) const {}

void TQzBaseField::ReadJson(const plat::JsonObject&) {}

QString TQzBaseField::GetJson() const
{
    plat::JsonObject json;
    WriteJson(json);
    return json.toJsonString(plat::JsonFormat::compact());
}

namespace {

// A text parsed once, with what field classes decoded from it.
struct TParsedFieldJson {
    // A null value is kept as well, so a text that failed to parse is not parsed again while its
    // entry lasts. The memos live as long as the entry and are shared by the fields that carry the
    // same text, so what is stored there must depend on the text alone, not on the field reading
    // it.
    std::shared_ptr<const plat::JsonValue> value; // null: not JSON
    std::pair<const std::type_info*, std::shared_ptr<const void>> memos[4];
};

// The parsed object SetJson is reading, on this thread.
struct TJsonReading {
    const plat::JsonObject* object = nullptr;
    TParsedFieldJson* parsed = nullptr;
};
thread_local TJsonReading g_jsonReading;

} // namespace

bool& TQzBaseField::JsonMemos()
{
    static bool on = true;
    return on;
}

std::shared_ptr<const void>* TQzBaseField::JsonMemo(const plat::JsonObject& json, const std::type_info& kind)
{
    // Only the very object SetJson passed to ReadJson has slots; a nested object or a copy has
    // another address and gets nullptr.
    if (!JsonMemos() || g_jsonReading.object != &json || !g_jsonReading.parsed)
        return nullptr;
    for (auto& [k, memo] : g_jsonReading.parsed->memos) {
        // The first free slot is claimed for a new kind. Once four other kinds hold the slots the
        // loop finds none, and the caller must decode without a memo.
        if (!k)
            k = &kind;
        if (*k == kind)
            return &memo;
    }
    return nullptr;
}

void TQzBaseField::SetJson(const QString& text)
{
    if (text.isEmpty())
        return;
    // The fields of a job mostly carry the same few texts, one per kind: the
    // texts this thread parsed lately are kept with their values (shared, so
    // that a nested SetJson cannot free the value being read).
    struct Parsed {
        QString text;
        std::shared_ptr<TParsedFieldJson> parsed;
    };
    thread_local Parsed recent[8];
    thread_local size_t next = 0;
    const Parsed* hit = nullptr;
    // Unused entries have a null text and are skipped. Strings sharing one buffer match by pointer
    // and size, which saves comparing their characters. A text is added only when it was not
    // found, so at most one entry matches.
    for (const Parsed& p : recent)
        if (!p.text.isNull() && p.text.size() == text.size() && (p.text.constData() == text.constData() || p.text == text))
            hit = &p;
    if (!hit) {
        auto parsed = std::make_shared<TParsedFieldJson>();
        try {
            parsed->value = std::make_shared<const plat::JsonValue>(plat::JsonValue::parse(text));
        } catch (const plat::Exception&) {
        }
        // The eight entries are replaced in turn, the one inserted longest ago first, however
        // recently it was used.
        recent[next] = {text, std::move(parsed)};
        hit = &recent[next];
        next = (next + 1) % std::size(recent);
    }
    // From here on only this copy is used: hit points into recent, where a nested SetJson may
    // overwrite the entry. The copy also keeps obj alive, which points into the parsed value.
    const std::shared_ptr<TParsedFieldJson> parsed = hit->parsed;
    if (!parsed->value)
        return; // not JSON: the field keeps its values
    const plat::JsonObject* obj = parsed->value->toObject();
    if (!obj)
        return;
    // ReadJson may lead to another SetJson, so the outer reading is saved and put back. It is
    // restored on an exception too, otherwise g_jsonReading would keep pointers to an object that
    // may be freed.
    const TJsonReading outer = g_jsonReading;
    g_jsonReading = {obj, parsed.get()};
    try {
        ReadJson(*obj);
    } catch (...) {
        g_jsonReading = outer;
        throw;
    }
    g_jsonReading = outer;
}

bool TQzBaseField::Intersects(const TMuRect& r) const
{
    // The comparisons are strict, so rectangles that only touch do not intersect: a field from 0
    // to 1000 misses one that starts at 1000.
    return FmuLeft < r.Right && r.Left < FmuLeft + FmuWidth && FmuTop < r.Bottom && r.Top < FmuTop + FmuHeight;
}

int32_t TQzBaseField::MuToDev(int32_t origin, int32_t mu, double scale)
{
    // The sum is made in 64 bits so that it cannot overflow before scaling. At scale 0.5 a sum of
    // 5 gives 2.5 and rounds to 2, while 7 gives 3.5 and rounds to 4.
    return int32_t(plat::RoundHalfEven(double(int64_t(origin) + mu) * scale));
}

int32_t TQzBaseField::DevPX1() const { return MuToDev(PrnRec().X1, FmuLeft, PrnRec().ScaleX); }
int32_t TQzBaseField::DevPY1() const { return MuToDev(PrnRec().Y1, FmuTop, PrnRec().ScaleY); }
int32_t TQzBaseField::DevPX2() const
{
    // With origin 0, left 5, width 5 and scale 0.5 the right edge is 10 * 0.5 = 5; rounding left
    // and width separately would give 2 + 2 = 4.
    return MuToDev(PrnRec().X1, int32_t(int64_t(FmuLeft) + FmuWidth), PrnRec().ScaleX);
}
int32_t TQzBaseField::DevPY2() const
{
    return MuToDev(PrnRec().Y1, int32_t(int64_t(FmuTop) + FmuHeight), PrnRec().ScaleY);
}

int TQzBaseField::Print()
{
    // The rectangle is stored before the early return, so it is up to date even for line fields,
    // without a canvas or when nothing is to be shown.
    PX1 = DevPX1();
    PY1 = DevPY1();
    PX2 = DevPX2();
    PY2 = DevPY2();
    TPrnRec& pr = PrnRec();
    if ((!pr.ShowFieldOutline && !Selected) || InheritsClassNamed(*this, QStringLiteral("TQzLineField")) || !pr.Canvas)
        return 0;
    plat::Canvas& cv = *pr.Canvas;
    const int saved = cv.SaveDC();
    if (pr.ShowFieldOutline && !pr.PrinterMode) {
        cv.pen.Mode = plat::pmCopy;
        cv.pen.Style = plat::psDot;
        cv.pen.Width = 1;
        cv.pen.PenColor = DocumentHooks().IsLabelEditorCanvas(&cv) ? plat::RGB(128, 128, 128) : plat::clWhite;
    }
    // Selection corners belong to the screen view and are left out in printer mode, even for a
    // selected field.
    if (Selected && !pr.PrinterMode)
        PaintSelectionCorners(cv, {PX1, PY1, PX2, PY2});
    cv.RestoreDC(saved);
    return 0;
}

void TQzBaseField::GetProperties(QStringList& list) const
{
    // Each entry reads name, type, value, NONE, for example "muLeft,PT_INTEGER,500,NONE";
    // SetProperty takes entries by the same names, in either case.
    list << QStringLiteral("muLeft,PT_INTEGER,%1,NONE").arg(FmuLeft)
         << QStringLiteral("muTop,PT_INTEGER,%1,NONE").arg(FmuTop)
         << QStringLiteral("muWidth,PT_INTEGER,%1,NONE").arg(FmuWidth)
         << QStringLiteral("muHeight,PT_INTEGER,%1,NONE").arg(FmuHeight)
         << QStringLiteral("StretchToBorder,PT_INTEGER,%1,NONE").arg(StretchToBorder ? 1 : 0)
         << QStringLiteral("Rotation,PT_INTEGER,%1,NONE").arg(FRotation)
         << QStringLiteral("CounterName,PT_STRING,") + EscapePropertyValue(FCounterName) + QStringLiteral(",NONE")
         << QStringLiteral("WheelName,PT_STRING,") + EscapePropertyValue(FWheelName) + QStringLiteral(",NONE");
}

bool TQzBaseField::SetProperty(const QString& AString)
{
    const QString name = GetPropertyName(AString).toUpper();
    if (name == QLatin1String("COUNTERNAME")) {
        SetCounterName(GetPropertyString(AString));
        return true;
    }
    if (name == QLatin1String("WHEELNAME")) {
        SetWheelName(GetPropertyString(AString));
        return true;
    }
    // For the numeric properties the branches only record the old value and a setter; parsing, the
    // validity check and the undo are then shared below. The counter and wheel names above are set
    // without that check.
    int32_t old = 0;
    std::function<void(int32_t)> set;
    if (name == QLatin1String("MULEFT")) {
        old = FmuLeft;
        set = [this](int32_t v) { SetmuLeft(v); };
    } else if (name == QLatin1String("MUTOP")) {
        old = FmuTop;
        set = [this](int32_t v) { SetmuTop(v); };
    } else if (name == QLatin1String("MUWIDTH")) {
        old = FmuWidth;
        set = [this](int32_t v) { SetmuWidth(v); };
    } else if (name == QLatin1String("MUHEIGHT")) {
        old = FmuHeight;
        set = [this](int32_t v) { SetmuHeight(v); };
    } else if (name == QLatin1String("ROTATION")) {
        old = FRotation;
        set = [this](int32_t v) { SetRotation(v); };
    } else if (name == QLatin1String("STRETCHTOBORDER")) {
        old = StretchToBorder ? 1 : 0;
        set = [this](int32_t v) { StretchToBorder = v != 0; };
    } else {
        return false;
    }
    int32_t value = 0;
    if (!plat::TryStrToInt(GetPropertyPart(AString, 3), value))
        return false; // not a number: nothing changes
    set(value);
    // The job judges the field with the new value already in place, so a refusal is undone by
    // calling the same setter with the old value. A field without a job accepts the value
    // unchecked.
    TJobAccess* job = OwningJob(this);
    if (!job || job->ItemValid({nullptr, this}))
        return true;
    set(old);
    return false;
}

int32_t TQzBaseField::MaxValueRequired() const
{
    TJobAccess* job = OwningJob(this);
    // Counter values start at 0, so a count of 10 gives 9; without a job the result is -1.
    return (job ? job->GetCounterCount(FCounterName) : 0) - 1;
}

void TQzBaseField::Dump(const QString& caption, bool) { TNamedControl::Dump(caption, true); }

void TQzBaseField::assignTo(plat::Persistent& Dest) const
{
    auto* d = dynamic_cast<TQzBaseField*>(&Dest);
    if (!d) {
        TNamedControl::assignTo(Dest);
        return;
    }
    // Members are copied directly rather than through the setters, so the target's changed() does
    // not run and Altered is taken over as it is. Selected, the editor and the selection are not
    // copied: they describe the target's own state. A new member of this class must be added here
    // to be copied.
    d->Altered = Altered;
    d->FmuLeft = FmuLeft;
    d->FmuTop = FmuTop;
    d->FmuWidth = FmuWidth;
    d->FmuHeight = FmuHeight;
    d->FCounterName = FCounterName;
    d->FWheelName = FWheelName;
    d->FUserName = FUserName;
    d->PX1 = PX1;
    d->PY1 = PY1;
    d->PX2 = PX2;
    d->PY2 = PY2;
    d->FPosition = FPosition;
    d->StretchToBorder = StretchToBorder;
    d->FRotation = FRotation;
}

TJobSet* TQzBaseField::FieldJob() const
{
    // The cast gives null both when there is no owning job and when the owner is not a TJobSet;
    // either way the current job is used.
    if (auto* job = dynamic_cast<TJobSet*>(OwningJob(this)))
        return job;
    return CurrentJob();
}
