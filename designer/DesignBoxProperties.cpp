/*
 * Keeps three kinds of data that accompany a design: the document's descriptive texts, the page
 * measurements of a printer, and a list of named custom values. The printer measurements come from
 * one replaceable source shared by the process; they are read by briefly selecting a printer
 * there, and are then converted to screen pixels. All three kinds are exchanged as JSON, and the
 * two text-based ones use the same rule for turning a JSON value into text.
 */
#include "designer/DesignBoxProperties.h"

#include "designer/DesignBoxUnits.h"
#include "platform/json/Json.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Rtl.h"

#include <QPageLayout>

#include <mutex>

// ---- document properties ----

void TDesignDocumentProperties::Clear()
{
    Version.clear();
    TemplateID.clear();
    Description.clear();
}

void TDesignDocumentProperties::SaveToJson(plat::JsonObject& parent) const
{
    auto& o = parent.addObject(QStringLiteral("DesignDocumentProperties"));
    o.add(QStringLiteral("Version"), Version);
    o.add(QStringLiteral("TemplateID"), TemplateID);
    o.add(QStringLiteral("Description"), Description);
}

// Counterpart of SaveToJson: looks under the same key. If that object is missing, the null check
// in LoadFromJson leaves the properties as they are.
void TDesignDocumentProperties::LoadFromJsonParent(const plat::JsonObject* parent)
{
    if (parent)
        LoadFromJson(parent->getObject(QStringLiteral("DesignDocumentProperties")));
}

// Turns a JSON value into text and returns false for null, which callers take as "keep what is
// there". An array or object gives an empty text but still returns true, so it does overwrite.
// Numbers and booleans become their JSON spelling, such as 12 to "12".
static bool valueText(const plat::JsonValue& v, QString& out)
{
    switch (v.type()) {
    case plat::JsonType::String: out = v.toString(); return true;
    case plat::JsonType::Null: return false;
    case plat::JsonType::Array:
    case plat::JsonType::Object: out.clear(); return true;
    default: out = v.toJsonString(); return true;
    }
}

// Merges into the present values: a field that is absent or null keeps its text. Call Clear first
// if nothing of the former document may remain.
void TDesignDocumentProperties::LoadFromJson(const plat::JsonObject* json)
{
    if (!json)
        return;
    QString t;
    if (auto* v = json->find(QStringLiteral("Version")); v && valueText(*v, t))
        Version = t;
    if (auto* v = json->find(QStringLiteral("TemplateID")); v && valueText(*v, t))
        TemplateID = t;
    if (auto* v = json->find(QStringLiteral("Description")); v && valueText(*v, t))
        Description = t;
}

// Blank text counts as no data and changes nothing. A parse error is rethrown as plat::Exception,
// so callers meet the same type for bad syntax and for a root that is not an object.
void TDesignDocumentProperties::LoadFromJson(const QString& text)
{
    if (text.trimmed().isEmpty())
        return;
    plat::JsonValue v;
    try {
        v = plat::JsonValue::parse(text);
    } catch (const plat::EJsonError&) {
        throw plat::Exception(QStringLiteral("Invalid JSON: parse failed."));
    }
    if (!v.isObject())
        throw plat::Exception(QStringLiteral("Invalid JSON: root must be an object."));
    LoadFromJson(v.toObject());
}

// ---- printers ----

namespace {
// Until a program installs the system's printers (printing/pageprinter),
// there is none: the metrics measure at the screen's resolution.
class NoPrinterSource : public TDesignPrinterSource {
public:
    // A count of 0 puts every index out of range, so RefreshMetrics stops at the screen resolution
    // before it would ask for capabilities, and SetPrinterIndex throws.
    int32_t PrinterCount() const override { return 0; }
    int32_t CurrentPrinter() const override { return -1; }
    void SelectPrinter(int32_t) override {}
    Caps ReadCaps() const override { return {}; }
};

// Guards the pointer below, not the calls made on the source it points to.
std::mutex g_sourceLock;
std::shared_ptr<TDesignPrinterSource> g_source;
} // namespace

// Creates the source without printers on first use, and again after a null source has been
// installed. The caller gets a plain reference without ownership, so fetch it anew after
// SetDesignPrinterSource instead of keeping it.
TDesignPrinterSource& DesignPrinterSource()
{
    std::lock_guard g(g_sourceLock);
    if (!g_source)
        g_source = std::make_shared<NoPrinterSource>();
    return *g_source;
}

// Existing metrics objects are not told of the change; they keep their numbers until their next
// refresh.
void SetDesignPrinterSource(std::shared_ptr<TDesignPrinterSource> source)
{
    std::lock_guard g(g_sourceLock);
    g_source = std::move(source);
}

// ---- printer metrics ----

TDesignPrinterMetrics::TDesignPrinterMetrics()
{
    // The index must be set first, since RefreshMetrics reads it to choose the printer.
    FPrinterIndex = DesignPrinterSource().CurrentPrinter();
    RefreshMetrics();
}

// Measures the printer at FPrinterIndex by selecting it in the shared source, reading its
// capabilities and selecting the former printer again.
void TDesignPrinterMetrics::RefreshMetrics()
{
    auto& src = DesignPrinterSource();
    const int32_t remembered = src.CurrentPrinter();
    // The selection is shared by all users of the source, so the destructor puts it back on every
    // way out, including the early return and an exception from ReadCaps.
    struct Restore {
        TDesignPrinterSource& s;
        int32_t i;
        ~Restore() { s.SelectPrinter(i); }
    } restore{src, remembered};
    // Without a valid printer only the screen resolution is set; the printer measurements keep the
    // values they had.
    if (FPrinterIndex < 0 || FPrinterIndex >= src.PrinterCount()) {
        FScrDpiX = FScrDpiY = ScreenPixelsPerInch();
        return;
    }
    src.SelectPrinter(FPrinterIndex);
    const auto c = src.ReadCaps();
    fOrientation = c.orientation;
    fHorzRes = c.horzRes;
    fVertRes = c.vertRes;
    FPrnWidth = fHorzRes;
    FPrnHeight = fVertRes;
    FPrnLeft = c.offsetX;
    FPrnTop = c.offsetY;
    // The source gives no right or bottom margin, so each is what the sheet has left. A sheet 5100
    // wide with offset 150 and a printable width of 4800 leaves 5100 - 150 - 4800 = 150.
    FPrnRight = c.physicalWidth - c.offsetX - FPrnWidth;
    FPrnBottom = c.physicalHeight - c.offsetY - FPrnHeight;
    FPrnDpiX = c.dpiX;
    FPrnDpiY = c.dpiY;
    // Must come before UpdateScreenMetrics, which scales by the screen and printer resolutions.
    FScrDpiX = FScrDpiY = ScreenPixelsPerInch();
    UpdateScreenMetrics();
}

// Converts printer pixels to screen pixels by the ratio of the resolutions, separately for each
// axis: 4800 pixels at 600 dpi become 768 at 96 dpi. A printer resolution of 0 gives 0 instead of
// a division by zero.
void TDesignPrinterMetrics::UpdateScreenMetrics()
{
    auto h = [this](int32_t v) { return FPrnDpiX == 0 ? 0 : plat::MulDiv(v, FScrDpiX, FPrnDpiX); };
    auto v = [this](int32_t x) { return FPrnDpiY == 0 ? 0 : plat::MulDiv(x, FScrDpiY, FPrnDpiY); };
    FScrWidth = h(FPrnWidth);
    FScrLeft = h(FPrnLeft);
    FScrRight = h(FPrnRight);
    FScrHeight = v(FPrnHeight);
    FScrTop = v(FPrnTop);
    FScrBottom = v(FPrnBottom);
}

// An invalid index throws before anything changes. The present index is accepted without a new
// measurement or a callback; call RefreshMetrics to measure the same printer again.
void TDesignPrinterMetrics::SetPrinterIndex(int32_t index)
{
    if (index < 0 || index >= DesignPrinterSource().PrinterCount())
        throw plat::Exception(QStringLiteral("Invalid printer index"));
    if (index == FPrinterIndex)
        return;
    FPrinterIndex = index;
    RefreshMetrics();
    // Called after the refresh, so the handler sees the new printer's numbers.
    if (OnChangePrinter)
        OnChangePrinter(this);
}

// Reports through the same callback as a change of printer, so a handler must not conclude that
// the printer is a different one.
void TDesignPrinterMetrics::SetShowMargins(bool b)
{
    if (b == fShowMargins)
        return;
    fShowMargins = b;
    if (OnChangePrinter)
        OnChangePrinter(this);
}

// Shared by all the millimetre getters below. Each passes the resolution of its own axis, as the
// two may differ; a resolution of 0 gives 0.
static double mmAt(int32_t dpi, int32_t px)
{
    return dpi == 0 ? 0.0 : static_cast<double>(DesignPixelsToMM(dpi, static_cast<float>(px)));
}

double TDesignPrinterMetrics::PrintableWidthMM() const { return mmAt(FPrnDpiX, FPrnWidth); }
double TDesignPrinterMetrics::PrintableHeightMM() const { return mmAt(FPrnDpiY, FPrnHeight); }
double TDesignPrinterMetrics::LeftMarginMM() const { return mmAt(FPrnDpiX, FPrnLeft); }
double TDesignPrinterMetrics::TopMarginMM() const { return mmAt(FPrnDpiY, FPrnTop); }
double TDesignPrinterMetrics::RightMarginMM() const { return mmAt(FPrnDpiX, FPrnRight); }
double TDesignPrinterMetrics::BottomMarginMM() const { return mmAt(FPrnDpiY, FPrnBottom); }
double TDesignPrinterMetrics::ScreenPxToMM_X(int32_t px) const { return mmAt(FScrDpiX, px); }
double TDesignPrinterMetrics::ScreenPxToMM_Y(int32_t px) const { return mmAt(FScrDpiY, px); }

void TDesignPrinterMetrics::Assign(const TDesignPrinterMetrics& s)
{
    // Comes first because its refresh would otherwise overwrite the copied numbers. If the index
    // is not valid in the present source it throws, and nothing has been copied.
    SetPrinterIndex(s.FPrinterIndex);
    FPrnWidth = s.FPrnWidth;
    FPrnHeight = s.FPrnHeight;
    FPrnLeft = s.FPrnLeft;
    FPrnTop = s.FPrnTop;
    FPrnRight = s.FPrnRight;
    FPrnBottom = s.FPrnBottom;
    FScrWidth = s.FScrWidth;
    FScrHeight = s.FScrHeight;
    FScrLeft = s.FScrLeft;
    FScrTop = s.FScrTop;
    FScrRight = s.FScrRight;
    FScrBottom = s.FScrBottom;
    FPrnDpiX = s.FPrnDpiX;
    FPrnDpiY = s.FPrnDpiY;
    FScrDpiX = s.FScrDpiX;
    FScrDpiY = s.FScrDpiY;
}

// Of these values LoadFromJsonObject reads back just the printer index; the measurements are for
// other readers of the document and are taken afresh from the printer on loading.
void TDesignPrinterMetrics::SaveToJsonObject(plat::JsonObject& o) const
{
    o.add(QStringLiteral("PrinterIndex"), FPrinterIndex);
    o.add(QStringLiteral("PrintableWidth"), PrintableWidth());
    o.add(QStringLiteral("PrintableHeight"), PrintableHeight());
    o.add(QStringLiteral("LeftMargin"), LeftMargin());
    o.add(QStringLiteral("TopMargin"), TopMargin());
    o.add(QStringLiteral("RightMargin"), RightMargin());
    o.add(QStringLiteral("BottomMargin"), BottomMargin());
    o.add(QStringLiteral("PrintableWidthMM"), PrintableWidthMM());
    o.add(QStringLiteral("PrintableHeightMM"), PrintableHeightMM());
    o.add(QStringLiteral("LeftMarginMM"), LeftMarginMM());
    o.add(QStringLiteral("TopMarginMM"), TopMarginMM());
    o.add(QStringLiteral("RightMarginMM"), RightMarginMM());
    o.add(QStringLiteral("BottomMarginMM"), BottomMarginMM());
}

// Without an index the present printer is measured again. An index may be a number or a numeric
// string, so " 2 " selects 2, while other content falls back to the present index. The result
// still passes the range check in SetPrinterIndex, which may throw.
void TDesignPrinterMetrics::LoadFromJsonObject(const plat::JsonObject* o)
{
    if (!o)
        return;
    const plat::JsonValue* v = o->find(QStringLiteral("PrinterIndex"));
    if (!v) {
        RefreshMetrics();
        return;
    }
    int32_t index = FPrinterIndex;
    if (v->isNumber())
        index = v->toInt(FPrinterIndex);
    else if (v->isString()) {
        bool ok = false;
        const int32_t i = v->toString().trimmed().toInt(&ok);
        if (ok)
            index = i;
    }
    SetPrinterIndex(index);
}

// Gives the sheet and its printable area in scaled screen pixels, both shifted by off, which is
// not scaled itself.
TDesignPrinterMetrics::MarginRects TDesignPrinterMetrics::MarginRectangles(TPoint off, double scale) const
{
    // The lengths are rounded one by one and then added up, so the edges of both rectangles agree
    // to the pixel. Margins of 24 and a width of 768 at scale 0.5 give a page from 0 to 408 and a
    // printable area from 12 to 396.
    auto s = [scale](int32_t v) { return static_cast<int32_t>(plat::RoundHalfEven(v * scale)); };
    const int32_t L = s(FScrLeft), T = s(FScrTop), W = s(FScrWidth), H = s(FScrHeight), R = s(FScrRight),
                  B = s(FScrBottom);
    MarginRects r{{0, 0, L + W + R, T + H + B}, {L, T, L + W, T + H}};
    r.page.Offset(off.x, off.y);
    r.printable.Offset(off.x, off.y);
    return r;
}

// ---- custom properties ----

int TDesignBoxCustomProperties::indexOf(const QString& n) const
{
    for (size_t i = 0; i < FMap.size(); ++i)
        if (FMap[i].first == n)
            return int(i);
    return -1;
}

// Replacing a value keeps the entry's place in the list, and a new name goes to the end. Since the
// lookup comes first, a normalized name occurs once at most. The test for an empty name applies to
// the name as given, before normalizing.
void TDesignBoxCustomProperties::AddOrSet(const QString& name, const QString& value)
{
    if (name.isEmpty())
        throw plat::Exception(QStringLiteral("Name cannot be empty"));
    const QString n = NormalizeName(name);
    const int i = indexOf(n);
    if (i >= 0)
        FMap[size_t(i)].second = value;
    else
        FMap.emplace_back(n, value);
}

// A missing name and a stored empty value both give an empty string here; use TryGet or Contains
// to tell them apart.
QString TDesignBoxCustomProperties::GetItem(const QString& name) const
{
    return GetValue(name, QString());
}

QString TDesignBoxCustomProperties::GetValue(const QString& name, const QString& def) const
{
    const int i = indexOf(NormalizeName(name));
    return i >= 0 ? FMap[size_t(i)].second : def;
}

bool TDesignBoxCustomProperties::TryGet(const QString& name, QString& value) const
{
    const int i = indexOf(NormalizeName(name));
    // Written on failure too, so the caller's former value does not survive a miss.
    value = i >= 0 ? FMap[size_t(i)].second : QString();
    return i >= 0;
}

bool TDesignBoxCustomProperties::Contains(const QString& name) const
{
    return indexOf(NormalizeName(name)) >= 0;
}

bool TDesignBoxCustomProperties::Remove(const QString& name)
{
    const int i = indexOf(NormalizeName(name));
    if (i < 0)
        return false;
    FMap.erase(FMap.begin() + i);
    return true;
}

QStringList TDesignBoxCustomProperties::Names() const
{
    QStringList out;
    for (const auto& e : FMap)
        out << e.first;
    return out;
}

plat::JsonObject TDesignBoxCustomProperties::AsJsonObject() const
{
    plat::JsonObject o;
    for (const auto& e : FMap)
        o.add(e.first, e.second);
    return o;
}

// With clearFirst off, the entries are merged into the present ones, and keys that normalize to
// the same name leave the last value. A null object returns before the clearing, so it leaves the
// list untouched.
void TDesignBoxCustomProperties::LoadFromJsonObject(const plat::JsonObject* obj, bool clearFirst)
{
    if (!obj)
        return;
    if (clearFirst)
        Clear();
    for (const auto& m : *obj) {
        QString text;
        // A null value is skipped, which in a merge keeps the value already stored under that
        // name.
        if (!valueText(m.value, text))
            continue;
        AddOrSet(m.key, text);
    }
}
