/*
 * Keeps a table of roll widths, each owning its strip layouts, and converts it to and from JSON.
 * Reading goes down from TQzPaperSizeList through TQzPaperSize and TQzPaperLayoutList to
 * TQzPaperLayout, and each level decides whether its own entry is usable before storing it. The
 * list builds a complete new table before it replaces the old one, so a rejected text does no harm
 * to the current one. ThermalRollPapers holds the shared table, filled from the built-in resource
 * on first use; LoadFromFile may then replace its content, and Save writes to the name remembered
 * there.
 */
#include "panels/model/classQzThermalRollPapers.h"

#include "foundation/regutils.h"
#include "platform/json/Json.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <cmath>
#include <cstdlib>

// Q_INIT_RESOURCE must not be used inside a namespace, so this function stands outside the
// anonymous one. The call makes the resource available even when it is linked in from a static
// library.
static void initPanelsModelResources() { Q_INIT_RESOURCE(panels_model); }

namespace {

// These names become part of the JSON keys, such as "minHeightForTitles_matAdhesive", so changing
// one makes the value in existing files unreadable. Their order has to match fMinHeightForTitles,
// which GetMinHeightForTitle indexes by TMaterialType.
const std::array<QString, 2> MaterialEnumNames{QStringLiteral("matNonAdhesive"), QStringLiteral("matAdhesive")};

QString minHeightKey(size_t material)
{
    return QStringLiteral("minHeightForTitles_") + MaterialEnumNames[material];
}

// A whole number of the object's key, or false when it is missing or no
// whole number in range (a fraction, a text, a Boolean).
bool readInt(const plat::JsonObject& json, const QString& key, int32_t& out)
{
    const plat::JsonValue* v = json.find(key);
    if (!v || !v->isNumber())
        return false;
    // One above the largest int32, 2147483648, handed to toInt64 as its fallback, so that a number
    // it cannot convert fails the same range test as one that is too large.
    constexpr int64_t outOfRange = int64_t(std::numeric_limits<int32_t>::max()) + 1;
    const int64_t n = v->toInt64(outOfRange);
    if (n > std::numeric_limits<int32_t>::max() || n < std::numeric_limits<int32_t>::min())
        return false;
    out = int32_t(n);
    return true;
}

bool readBool(const plat::JsonObject& json, const QString& key, bool& out)
{
    const plat::JsonValue* v = json.find(key);
    if (!v || !v->isBool())
        return false;
    out = v->toBool();
    return true;
}

// Text with byte-order-mark detection (UTF-8 without one).
QString decodeText(const QByteArray& bytes)
{
    const auto encoding = QStringConverter::encodingForData(bytes);
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8), QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    // A mark left in place would stand before the opening brace of the JSON text.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

// Success is reported through ok because an empty object is a valid result as well. A syntax error
// and a text whose top level is no object both end as false, so callers need not catch anything.
plat::JsonObject parseObject(const QString& text, bool& ok)
{
    ok = false;
    try {
        plat::JsonValue v = plat::JsonValue::parse(text);
        if (const plat::JsonObject* o = v.toObject()) {
            ok = true;
            return *o;
        }
    } catch (const plat::EJsonError&) {
    }
    return {};
}

QString indented(const plat::JsonObject& json)
{
    return json.toJsonString(plat::JsonFormat::indented(2));
}

} // namespace

// ---- TQzPaperLayout ----

TQzPaperLayout::TQzPaperLayout(int32_t stripHeightMu, int32_t stripCount, int32_t leftMarginMu, int32_t rightMarginMu,
                               int32_t leftOffsetMu, int32_t stripAdjustMu)
    : fLeftMarginMu(leftMarginMu), fRightMarginMu(rightMarginMu), fStripHeightMu(stripHeightMu),
      fStripCount(stripCount), fLeftOffsetMu(leftOffsetMu), fStripAdjustMu(stripAdjustMu)
{
}

QString TQzPaperLayout::GetDescription(TDesignMeasurementUnit aMeasurementUnit) const
{
    // Millimetres are cut, not rounded: a strip of 4800 micrometres reads "4mm". Inches keep up to
    // two decimals, so 5080 micrometres read "0.2in".
    if (aMeasurementUnit == unitMM)
        return plat::Format(QStringLiteral("%dmm"), int(std::trunc(StripHeightMM())));
    return plat::Format(QStringLiteral("%sin"), plat::FormatFloat(QStringLiteral("0.##"), StripHeightIn()));
}

bool TQzPaperLayout::fromJsonObject(const plat::JsonObject& json)
{
    // Everything is read into locals first, so a refusal halfway leaves the layout untouched. An
    // absent fine-tuning value becomes 0 and does not keep the one held before.
    int32_t left = 0, right = 0, height = 0, count = 0, offset = 0, adjust = 0;
    if (!readInt(json, QStringLiteral("leftMarginMu"), left) || !readInt(json, QStringLiteral("rightMarginMu"), right)
        || !readInt(json, QStringLiteral("stripHeightMu"), height)
        || !readInt(json, QStringLiteral("stripCount"), count))
        return false;
    // The two fine-tuning values are optional, but a present one must be a number.
    if (json.contains(QStringLiteral("leftOffsetMu")) && !readInt(json, QStringLiteral("leftOffsetMu"), offset))
        return false;
    if (json.contains(QStringLiteral("stripAdjustMu")) && !readInt(json, QStringLiteral("stripAdjustMu"), adjust))
        return false;
    // Only height and count must be positive; margins, offset and adjustment may be negative.
    if (height <= 0 || count <= 0)
        return false;
    fLeftMarginMu = left;
    fRightMarginMu = right;
    fStripHeightMu = height;
    fStripCount = count;
    fLeftOffsetMu = offset;
    fStripAdjustMu = adjust;
    return true;
}

bool TQzPaperLayout::fromJson(const QString& text)
{
    bool ok = false;
    const plat::JsonObject o = parseObject(text, ok);
    return ok && fromJsonObject(o);
}

// The keys must match those in fromJsonObject, or a saved layout is refused or loses its fine
// tuning when read again.
plat::JsonObject TQzPaperLayout::asJson() const
{
    plat::JsonObject o;
    o.add(QStringLiteral("leftMarginMu"), fLeftMarginMu);
    o.add(QStringLiteral("rightMarginMu"), fRightMarginMu);
    o.add(QStringLiteral("stripHeightMu"), fStripHeightMu);
    o.add(QStringLiteral("stripCount"), fStripCount);
    o.add(QStringLiteral("leftOffsetMu"), fLeftOffsetMu);
    o.add(QStringLiteral("stripAdjustMu"), fStripAdjustMu);
    return o;
}

QString TQzPaperLayout::toJson() const { return indented(asJson()); }

// ---- TQzPaperLayoutList ----

TQzPaperLayout* TQzPaperLayoutList::Add(std::unique_ptr<TQzPaperLayout> layout)
{
    // The list takes ownership and points the layout back at its roll. The returned pointer stays
    // valid while the list grows, since the vector moves only the owning pointers, and ends with
    // Clear or the list itself.
    layout->SetPaperSize(fSize);
    fItems.push_back(std::move(layout));
    return fItems.back().get();
}

void TQzPaperLayoutList::fromJsonObject(const plat::JsonArray& aJsonArray, TQzPaperSize* aPaperSize)
{
    if (aPaperSize)
        fSize = aPaperSize;
    // The owner's width must be set before this call. Without an owner the width is 0 and no
    // element passes, because a readable layout has a height of at least 1.
    const int32_t width = fSize ? fSize->HeightMu() : 0;
    for (const plat::JsonValue& element : aJsonArray) {
        const plat::JsonObject* o = element.toObject();
        if (!o)
            continue;
        auto layout = std::make_unique<TQzPaperLayout>();
        // The comparison is strict: on a roll of 50000 a strip of 49999 is taken and one of 50000
        // is not.
        if (layout->fromJsonObject(*o) && layout->stripHeightMu() < width)
            Add(std::move(layout));
    }
}

plat::JsonObject TQzPaperLayoutList::asJson() const
{
    plat::JsonObject o;
    plat::JsonArray& a = o.addArray(QStringLiteral("layouts"));
    for (const auto& l : fItems)
        a.add(l->asJson());
    return o;
}

QString TQzPaperLayoutList::toJson() const { return indented(asJson()); }

// With several layouts of the same height the first one in the list wins.
TQzPaperLayout* TQzPaperLayoutList::FindByHeightMu(int32_t aHeightMu) const
{
    for (const auto& l : fItems)
        if (l->stripHeightMu() == aHeightMu)
            return l.get();
    return nullptr;
}

TQzPaperLayout* TQzPaperLayoutList::FindByHeightMM(float aHeightMM) const
{
    return FindByHeightMu(int32_t(std::trunc(double(aHeightMM) * 1000)));
}

// Relies on layouts in ascending strip height, which nothing here sorts or checks: lower is the
// last entry not above the wanted height, upper the first not below it. With 6000, 9000 and 12000,
// a wanted 10000 finds 9000 (1000 away) and 12000 (2000 away) and returns 9000.
TQzPaperLayout* TQzPaperLayoutList::FindClosestMu(int32_t aHeightMu) const
{
    if (aHeightMu == 0)
        return nullptr;
    if (TQzPaperLayout* exact = FindByHeightMu(aHeightMu))
        return exact;
    TQzPaperLayout* lower = nullptr;
    for (auto it = fItems.rbegin(); it != fItems.rend() && !lower; ++it)
        if ((*it)->stripHeightMu() <= aHeightMu)
            lower = it->get();
    TQzPaperLayout* upper = nullptr;
    for (auto it = fItems.begin(); it != fItems.end() && !upper; ++it)
        if ((*it)->stripHeightMu() >= aHeightMu)
            upper = it->get();
    // Beyond either end only one neighbour exists and is returned however far away it is; an empty
    // list gives null.
    if (!lower || !upper)
        return upper ? upper : lower;
    const int64_t below = int64_t(aHeightMu) - lower->stripHeightMu();
    const int64_t above = int64_t(upper->stripHeightMu()) - aHeightMu;
    // A tie fails the strict comparison: 7500 lies 1500 from both 6000 and 9000 and gives 9000.
    return below < above ? lower : upper;
}

// ---- TQzPaperSize ----

TQzPaperSize::TQzPaperSize(int32_t heightMu, bool continuous, bool thermal)
    : fHeightMu(heightMu), fContinuous(continuous), fThermal(thermal), fLayouts(this)
{
}

QString TQzPaperSize::GetDescription(TDesignMeasurementUnit aMeasurementUnit) const
{
    const QString width = aMeasurementUnit == unitMM ? plat::FormatFloat(QStringLiteral("0.##"), HeightMM())
                                                     : plat::FormatFloat(QStringLiteral("0.###"), HeightInch());
    return plat::Format(QStringLiteral("%s%s %s"), width, MeasurementUnitAbbreviations[size_t(aMeasurementUnit)],
                        QStringLiteral("Roll Width"));
}

int32_t TQzPaperSize::MaxLeftMarginMu() const
{
    int32_t m = 0;
    bool any = false;
    for (const auto& l : fLayouts) {
        // The first margin is taken as it is, so a roll with only negative margins reports a
        // negative result: -500 and -200 give -200. A roll without layouts gives 0.
        m = any ? std::max(m, l->leftMarginMu()) : l->leftMarginMu();
        any = true;
    }
    return m;
}

bool TQzPaperSize::fromJsonObject(const plat::JsonObject& json)
{
    int32_t height = 0;
    bool continuous = false, thermal = false;
    if (!readInt(json, QStringLiteral("heightMu"), height) || !readBool(json, QStringLiteral("continuous"), continuous)
        || !readBool(json, QStringLiteral("thermal"), thermal) || height <= 0)
        return false;
    const plat::JsonValue* layouts = json.find(QStringLiteral("layouts"));
    // A missing "layouts" key is accepted and adds no layouts; one that is no array refuses the
    // whole entry before any field is changed.
    if (layouts && !layouts->isArray())
        return false;
    // The width has to be stored before the layouts are read, because their list compares each
    // strip height with it.
    fHeightMu = height;
    fContinuous = continuous;
    fThermal = thermal;
    if (layouts)
        fLayouts.fromJsonObject(*layouts->toArray(), this);
    return true;
}

bool TQzPaperSize::fromJson(const QString& text)
{
    bool ok = false;
    const plat::JsonObject o = parseObject(text, ok);
    return ok && fromJsonObject(o);
}

plat::JsonObject TQzPaperSize::asJson() const
{
    plat::JsonObject o;
    o.add(QStringLiteral("heightMu"), fHeightMu);
    o.add(QStringLiteral("continuous"), fContinuous);
    o.add(QStringLiteral("thermal"), fThermal);
    plat::JsonArray& a = o.addArray(QStringLiteral("layouts"));
    for (const auto& l : fLayouts)
        a.add(l->asJson());
    return o;
}

QString TQzPaperSize::toJson() const { return indented(asJson()); }

// ---- TQzPaperSizeList ----

TQzPaperSizeList::TQzPaperSizeList() = default;

TQzPaperSize* TQzPaperSizeList::Add(std::unique_ptr<TQzPaperSize> size)
{
    fItems.push_back(std::move(size));
    return fItems.back().get();
}

QString TQzPaperSizeList::BuiltInJson()
{
    initPanelsModelResources();
    QFile f(QStringLiteral(":/panels/qzpapers.json"));
    // An empty text is no JSON object, so ResetToBuiltIn would leave the table without any widths.
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return decodeText(f.readAll());
}

void TQzPaperSizeList::ResetToBuiltIn()
{
    // The old entries go before the new text is read, so pointers to earlier sizes and layouts are
    // invalid afterwards. The file name is forgotten too, which makes Save do nothing until a file
    // is loaded or saved by name.
    fItems.clear();
    fMinHeightForTitles = {9000, 8000};
    fromJson(BuiltInJson());
    fFileName.clear();
    fModified = false;
}

void TQzPaperSizeList::LoadFromFile()
{
    QString folder = GetUserDataFolder();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    ThermalRollPapers().LoadFromFile(folder + QStringLiteral("qzpapers.json"));
}

void TQzPaperSizeList::LoadFromFile(const QString& aFileName)
{
    // Remembered before the file is looked for, so that a later Save can create a file which does
    // not exist yet.
    fFileName = aFileName;
    QFile f(aFileName);
    if (!f.exists())
        return;
    if (!f.open(QIODevice::ReadOnly))
        throw plat::EStreamError(QStringLiteral("Unable to read %1: %2").arg(aFileName, f.errorString()));
    // The result is ignored on purpose of the table: a text that is not taken leaves the current
    // entries in use.
    fromJson(decodeText(f.readAll()));
}

bool TQzPaperSizeList::fromJson(const QString& aJsonString)
{
    bool ok = false;
    const plat::JsonObject o = parseObject(aJsonString, ok);
    return ok && fromJsonObject(o);
}

bool TQzPaperSizeList::fromJsonObject(const plat::JsonObject& aJsonObject)
{
    const plat::JsonValue* sizes = aJsonObject.find(QStringLiteral("sizes"));
    if (!sizes || !sizes->isArray())
        return false;
    // Read into a list of its own: the table changes only when the text
    // leaves at least one roll width the designers can lay strips on.
    std::vector<std::unique_ptr<TQzPaperSize>> read;
    bool usable = false;
    for (const plat::JsonValue& element : *sizes->toArray()) {
        const plat::JsonObject* o = element.toObject();
        if (!o)
            continue;
        auto size = std::make_unique<TQzPaperSize>();
        if (!size->fromJsonObject(*o))
            continue;
        // One width with a layout is enough to accept the text; widths without any are then kept
        // alongside it.
        usable = usable || size->Layouts().Count() > 0;
        read.push_back(std::move(size));
    }
    if (!usable)
        return false;
    // Starts from the defaults, not from the current table, so a missing or unreadable key gives
    // 9000 or 8000 again. A value below the floor is raised to it: 5000 becomes 8000.
    std::array<int32_t, 2> minimum{9000, 8000};
    for (size_t m = 0; m < minimum.size(); ++m) {
        int32_t v = 0;
        if (readInt(aJsonObject, minHeightKey(m), v))
            minimum[m] = std::max(v, MinHeightForTitlesFloorMu);
    }
    // Destroys the previous sizes with their layouts; a pointer obtained from the table earlier
    // must be looked up again.
    fItems = std::move(read);
    fMinHeightForTitles = minimum;
    return true;
}

plat::JsonObject TQzPaperSizeList::asJson() const
{
    plat::JsonObject o;
    for (size_t m = 0; m < fMinHeightForTitles.size(); ++m)
        o.add(minHeightKey(m), fMinHeightForTitles[m]);
    plat::JsonArray& a = o.addArray(QStringLiteral("sizes"));
    for (const auto& s : fItems)
        a.add(s->asJson());
    return o;
}

QString TQzPaperSizeList::toJson() const { return indented(asJson()); }

void TQzPaperSizeList::SaveToFile(const QString& aFileName)
{
    fFileName = aFileName;
    QSaveFile f(aFileName);
    const QByteArray bytes = toJson().toUtf8();
    // QSaveFile replaces the target only in commit, so a failed open or a short write leaves the
    // existing file as it was. The exception also skips the line below, and the modified flag
    // stays set.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw plat::EStreamError(QStringLiteral("Unable to write %1: %2").arg(aFileName, f.errorString()));
    fModified = false;
}

void TQzPaperSizeList::Save()
{
    if (!fFileName.isEmpty())
        SaveToFile(fFileName);
}

TQzPaperSize* TQzPaperSizeList::FindByHeightMu(int32_t aHeightMu) const
{
    for (const auto& s : fItems)
        if (s->HeightMu() == aHeightMu)
            return s.get();
    return nullptr;
}

TQzPaperSize* TQzPaperSizeList::FindByHeightMM(float aHeightMM) const
{
    return FindByHeightMu(int32_t(std::trunc(double(aHeightMM) * 1000)));
}

int32_t TQzPaperSizeList::MaxLeftMarginMu() const
{
    // Starts at 0, so unlike the method of a single size the result is not negative even when all
    // margins are.
    int32_t m = 0;
    for (const auto& s : fItems)
        for (const auto& l : s->Layouts())
            m = std::max(m, l->leftMarginMu());
    return m;
}

TQzPaperSizeList& ThermalRollPapers()
{
    static TQzPaperSizeList table;
    // The second static makes the fill run once, after the table exists and before the first
    // caller gets it. ResetToBuiltIn must not call ThermalRollPapers itself, since entering this
    // function again during that initialisation is undefined.
    static const bool filled = (table.ResetToBuiltIn(), true);
    (void)filled;
    return table;
}
