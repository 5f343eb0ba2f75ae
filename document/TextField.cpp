/*
 * Works out what a text field shows for the current print record and draws it. BuildRenderList
 * turns the fixed text or the counter's wheels into a list of entries; Print stores the device box
 * in PX1 to PY2, sets up the canvas and calls Render, which sends text and symbols to the field
 * painter and pictures to the bitmap layout in RenderLayout. The print record is shared, global
 * state that supplies the value, the canvas, the scale and the digit marks. The rest keeps the
 * settings: streamed properties, JSON and property texts, with a font object that is created on
 * first use.
 */
#include "document/TextField.h"

#include "barcodes/BarData.h"
#include "barcodes/FldObjData.h"
#include "barcodes/SymbolsClass.h"
#include "document/CNTSet.h"
#include "document/FieldJson.h"
#include "document/FieldPainter.h"
#include "document/GraphicPool.h"
#include "document/JobInfo.h"
#include "document/JobSet.h"
#include "foundation/FieldDefs.h"
#include "foundation/PrnRec.h"
#include "foundation/Utils.h"
#include "platform/gdi/Bitmap.h"
#include "platform/json/Json.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Rtl.h"

#include <QPainter>
#include <QTransform>
#include <cmath>
#include <memory>
#include <optional>
#include <numbers>

namespace {

// Index equals enum value in all three lists, so their order must follow the enums. kCases serves
// both the streamed property and the JSON, and a changed name would affect both.
const std::initializer_list<const char*> kLayouts{"tlTop", "tlCenter", "tlBottom"};
const std::initializer_list<const char*> kBackgrounds{"tbsTextOnly", "tbsFullRect", "tbsClear"};
const std::initializer_list<const char*> kCases{"ttcNone", "ttcUpper", "ttcLower"};

int32_t roundInt(double v) { return int32_t(plat::RoundHalfEven(v)); }

QString propertyLine(const char* prefix, const QString& value)
{
    // Gives lines such as "CharRotation,PT_INTEGER,90,NONE"; SetProperty takes the number back
    // from part 3.
    return QLatin1String(prefix) + value + QStringLiteral(",NONE");
}

// The front entry as a text entry: a new empty one when the list is empty
// or the front carries a picture, symbol or date.
TRenderEntry& frontTextEntry(TRenderList& list)
{
    // Lists are built from right to left, so the front is the entry that is still growing. The
    // returned reference holds until the next insertion into the list.
    if (list.empty() || list.front().HasObject())
        list.insert(list.begin(), TRenderEntry());
    return list.front();
}

TRenderEntry objectEntry(const TWheel& w)
{
    TRenderEntry e;
    // The entry gets clones, so it does not depend on the wheel's objects. At most one is taken,
    // picture before symbol before date; a wheel with none of them gives an empty entry.
    if (w.GetImgObj())
        e.Picture = w.GetImgObj()->Clone();
    else if (w.GetSymObj())
        e.Symbol = w.GetSymObj()->Clone();
    else if (w.GetDatObj())
        e.Date = w.GetDatObj()->Clone();
    return e;
}

// Formats the moment of the call, so the text is worked out anew each time a list is built.
QString dateText(const TDateObject& d) { return plat::FormatDateTime(d.DateForm(), plat::Now()); }

TCounter* counterOf(const TJobSet* job, const QString& name)
{
    // A missing job, a missing counter set and an empty name all end as null, so callers need a
    // single check.
    return job && job->CounterSet && !name.isEmpty() ? job->CounterSet->GetCounterByUserName(name) : nullptr;
}

TJobInfo* jobInfoOf(const TJobSet* job)
{
    // The field's own job comes first; the current job stands in when that has no job info. The
    // result can still be null.
    if (job && job->JobInfo)
        return job->JobInfo;
    TJobSet* current = CurrentJob();
    return current ? current->JobInfo : nullptr;
}

} // namespace

// ---- render entries, colours and marks

TRenderEntry::TRenderEntry() = default;
TRenderEntry::~TRenderEntry() = default;
TRenderEntry::TRenderEntry(TRenderEntry&&) noexcept = default;
TRenderEntry& TRenderEntry::operator=(TRenderEntry&&) noexcept = default;

// Takes over the two strings alone; a picture, symbol or date stays with the original entry.
TRenderEntry TRenderEntry::TextCopy() const
{
    TRenderEntry e;
    e.Text = Text;
    e.GS1 = GS1;
    return e;
}

const TDigitColours& DigitColours(int digit)
{
    static const TDigitColours table[10] = {
        {0xFFFFFF, 0x000000}, {0xFFFFFF, 0x003366}, {0xFFFFFF, 0x0000E6}, {0xFFFFFF, 0x007BE8},
        {0x000000, 0x17FFFF}, {0xFFFFFF, 0x009900}, {0xFFFFFF, 0x500000}, {0xFFFFFF, 0x660066},
        {0x000000, 0x606060}, {0x000000, 0xFFFFFF},
    };
    // The clamp keeps the index inside the table: -1 gives the colours of 0, and 12 those of 9.
    return table[std::clamp(digit, 0, 9)];
}

TMarkedChar MarkCharacter(QChar c, bool underline6, bool underline8, bool underline9, bool subZero)
{
    TMarkedChar m{c, false};
    // Each flag acts on its own digit: with underline6 alone a 6 is underlined and a 9 is not. A
    // zero is replaced by a slashed letter O instead, and other characters pass unchanged.
    if ((c == QLatin1Char('6') && underline6) || (c == QLatin1Char('8') && underline8)
        || (c == QLatin1Char('9') && underline9))
        m.Underline = true;
    else if (c == QLatin1Char('0') && subZero)
        m.Char = QChar(0x00D8);
    return m;
}

bool CharacterMarksActive()
{
    // RenderLayout asks this to decide whether text must be measured and drawn character by
    // character.
    const TPrnRec& pr = PrnRec();
    return pr.Underline6 || pr.Underline8 || pr.Underline9 || pr.SubZero;
}

void RotateBitmap(plat::Bitmap& bmp, double angle, plat::Color fill)
{
    const float a = float(angle); // single precision, as the turn is specified
    const double c = std::cos(a), s = std::sin(a);
    const int W = bmp.Width(), H = bmp.Height();
    // Size of the upright box around the turned picture: 100 by 40 turned by 90 degrees needs 40
    // by 100.
    const int W2 = roundInt(W * std::abs(c) + H * std::abs(s));
    const int H2 = roundInt(W * std::abs(s) + H * std::abs(c));
    // Where the source's top left corner lands when both centres coincide. In the 90 degree
    // example this is (40, 0), the top right corner, so the turn is clockwise.
    const double x0 = (W2 - W * c + H * s) / 2;
    const double y0 = (H2 - W * s - H * c) / 2;
    plat::Bitmap turned(W2, H2, plat::pf32bit);
    turned.Transparent = bmp.Transparent;
    turned.TransparentColor = bmp.TransparentColor;
    QImage out(W2, H2, QImage::Format_ARGB32_Premultiplied);
    // A slanted picture does not cover the corners of the larger box; they keep this colour.
    out.fill(plat::ToQColor(fill));
    {
        // The parallelogram of the three corners is an affine map.
        const QPointF tl(std::round(x0), std::round(y0));
        // Corners are rounded to whole pixels, so the tiny errors of sine and cosine at quarter
        // turns do not shift the picture by a fraction.
        const QPointF tr(std::round(W * c + x0), std::round(W * s + y0));
        const QPointF bl(std::round(x0 - H * s), std::round(H * c + y0));
        // Each column step and row step is the distance between two corners divided by the source
        // size; an empty side gives 0 instead of a division by zero.
        const QTransform t(W ? (tr.x() - tl.x()) / W : 0, W ? (tr.y() - tl.y()) / W : 0,
                           H ? (bl.x() - tl.x()) / H : 0, H ? (bl.y() - tl.y()) / H : 0, tl.x(), tl.y());
        // The painter lives in this block so that it has finished with the image before Assign
        // reads it.
        QPainter p(&out);
        p.setTransform(t);
        p.drawImage(0, 0, bmp.Image());
    }
    turned.Assign(out);
    // The caller's bitmap changes its dimensions as well as its content, so sizes taken earlier no
    // longer apply.
    bmp = turned;
}

// ---- the field

PLAT_DEFINE_CLASS(TQzTextField)

void TQzTextField::declareProperties(plat::PropertyTable<TQzTextField>& p)
{
    using T = TQzTextField;
    p.integer("FitSize", &T::GetFitSize, &T::SetFitSize);
    // No setter is given: this size can be read through the table but not set.
    p.integer("ActualFitSize", &T::ActualFitSize, nullptr);
    p.boolean("FitMe", &T::FitMe, &T::SetFitMe).def(true);
    p.integer("GivenSize", &T::GivenSize, &T::SetGivenSize);
    p.object("Font", [](T& t) { return &t.FontObject(); });
    p.integer("CharRotation", &T::CharRotation, &T::SetCharRotation).def(0);
    p.boolean("Clipped", &T::Clipped, &T::SetClipped).def(true);
    p.string("Alignment", &T::Alignment, &T::SetAlignment);
    p.boolean("Border", &T::Border, &T::SetBorder).def(false);
    p.integer("BGColor", &T::BGColor, &T::SetBGColor);
    p.boolean("bgTransparent", &T::bgTransparent, &T::SetbgTransparent);
    p.string("FixedText", &T::FixedText, &T::SetFixedText);
    p.integer("MAXValue", &T::MAXValue, &T::SetMAXValue);
    p.boolean("OwnFont", &T::OwnFont, &T::SetOwnFontValue).def(false);
    p.enumeration("TextCase", &T::TextCase, &T::SetTextCase, kCases);
}

TQzTextField::TQzTextField(plat::Component* AOwner) : TQzBaseField(AOwner)
{
    // Gives an own size to start from, though GetFitSize uses it only once the field has a font of
    // its own.
    FGivenSize = BarcodeDefaultFont().Size();
    FPen = plat::Pen{plat::clBlack, 1, plat::psSolid, plat::pmCopy};
}

TQzTextField::~TQzTextField() = default;

plat::StreamedFont& TQzTextField::FontObject()
{
    // The starting font is chosen once, at the first request. Later changes to the job's font or
    // the default font do not reach an object that already exists.
    if (!FFont) {
        FFont = std::make_unique<plat::StreamedFont>();
        TJobSet* job = CurrentJob();
        if (isLoading())
            ; // the stream holds the font: start from the stored defaults
        // Asking must not make the job a font of its own (which it would then
        // save), as for the label definitions.
        else if (job && job->GetIsSet() && job->JobInfo && job->JobInfo->HasFont() &&
                 job->JobInfo->GetFont() != BarcodeDefaultFont())
            FFont->Value = job->JobInfo->GetFont();
        else
            FFont->Value = BarcodeDefaultFont();
    }
    return *FFont;
}

plat::Font& TQzTextField::GetFont() { return FontObject().Value; }

void TQzTextField::SetFont(const plat::Font* Value)
{
    // The default font is recognised by its address, not by its content: an equal copy still
    // counts as the field's own font. Null means going back to the default.
    FOwnFont = Value && Value != &BarcodeDefaultFont();
    plat::Font& font = GetFont();
    if (FOwnFont) {
        // Value may be the field's own font, edited in place and handed back; then there is
        // nothing to copy.
        if (Value != &font)
            font = *Value;
        // The given size follows the font directly, so the wheel's symbol is not resized here as
        // SetGivenSize would do.
        FGivenSize = font.Size();
    } else {
        font = BarcodeDefaultFont();
    }
    changed();
}

int32_t TQzTextField::GetFitSize() const
{
    // Three sources: the fitted size when fitting is on, the given size for an own font, and
    // otherwise the size of the font in use.
    if (FFitMe)
        return FFitSize;
    return FOwnFont ? FGivenSize : GetFont().Size();
}

void TQzTextField::SetFitSize(int32_t n)
{
    FFitSize = n;
    // The size is always stored but reaches the symbol only while fitting is on. SetGivenSize does
    // the same while fitting is off, so one of the two drives the symbol at a time.
    if (FFitMe && !isLoading())
        if (TSymObject* sym = getSymbol())
            sym->SetSize(n);
}

void TQzTextField::SetGivenSize(int32_t n)
{
    FGivenSize = n;
    // Counterpart of SetFitSize; during loading the number is stored and no symbol is touched.
    if (!FFitMe && !isLoading())
        if (TSymObject* sym = getSymbol())
            sym->SetSize(n);
}

void TQzTextField::SetClipped(bool v) { setMarked(FClipped, v); }
void TQzTextField::SetBorder(bool v) { setMarked(FBorder, v); }
void TQzTextField::SetbgTransparent(bool v) { setMarked(FbgTransparent, v); }
void TQzTextField::SetBGColor(plat::Color v) { setMarked(FBGColor, v); }
void TQzTextField::SetFixedText(const QString& v) { setMarked(FFixedText, v); }
void TQzTextField::SetMAXValue(int32_t v) { setMarked(FMAXValue, v); }

void TQzTextField::SetCharRotation(int32_t v)
{
    // Whole turns drop out and the sign stays: 450 becomes 90, -90 stays -90, and 360 becomes 0,
    // which takes the plain path in RenderLayout.
    setMarked(FCharRotation, v % 360);
}

void TQzTextField::SetAlignment(const QString& v)
{
    // Only ASCII letters lower-case to these: the first one decides.
    const char16_t first = v.isEmpty() ? u'c' : char16_t(v.front().unicode() | (v.front().unicode() < 0x80 ? 0x20 : 0));
    // Empty text also arrives here as c, so it means centred. "RIGHT" and "r" both store "Right";
    // this exact spelling matters because RenderLayout compares it literally. Other words are kept
    // in lower case and lay out from the left.
    if (first == u'c')
        setMarked(FAlignment, QStringLiteral("Centre"));
    else if (first == u'l')
        setMarked(FAlignment, QStringLiteral("Left"));
    else if (first == u'r')
        setMarked(FAlignment, QStringLiteral("Right"));
    else
        setMarked(FAlignment, v.toLower());
}

// Stretching takes precedence over fitting: 2 for stretch, 0 for fit, 1 for neither.
int TQzTextField::getAutoSizeFont() const { return StretchToBorder ? 2 : (FFitMe ? 0 : 1); }

bool TQzTextField::CounterHasImage() const
{
    if (TCounter* c = counterOf(CurrentJob(), CounterName()))
        for (TWheel* w : c->Wheels())
            if (w->GetImgObj())
                return true;
    return false;
}

TSymObject* TQzTextField::getSymbol() const
{
    // Returns the first symbol among the wheels. It still belongs to its wheel, so a size set
    // through it changes the counter's symbol and not a copy.
    if (TCounter* c = counterOf(FieldJob(), CounterName()))
        for (TWheel* w : c->Wheels())
            if (w->GetSymObj())
                return w->GetSymObj();
    return nullptr;
}

int32_t TQzTextField::MaxValueRequired() const
{
    // Without a counter the field's own limit applies; with one the base class answers.
    return CounterName().isEmpty() ? FMAXValue : TQzBaseField::MaxValueRequired();
}

void TQzTextField::Dump(const QString&, bool) {}

void TQzTextField::assignTo(plat::Persistent& Dest) const
{
    TQzBaseField::assignTo(Dest);
    auto* d = dynamic_cast<TQzTextField*>(&Dest);
    if (!d)
        return;
    // SetFont copies the font and brings the own-font flag and given size along; null puts the
    // target on the default font. The values below are copied straight to the members, having
    // passed the setters once already.
    d->SetFont(FOwnFont ? &GetFont() : nullptr);
    d->FCharRotation = FCharRotation;
    d->FAlignment = FAlignment;
    d->FClipped = FClipped;
    d->FBorder = FBorder;
    d->FBGColor = FBGColor;
    d->FbgTransparent = FbgTransparent;
    d->FFixedText = FFixedText;
    d->FMAXValue = FMAXValue;
}

// ---- extended properties

void TQzTextField::WriteJson(plat::JsonObject& json) const
{
    // Base members go first. Layout, background and case are written as names, so the file does
    // not depend on the enum numbers.
    TQzBaseField::WriteJson(json);
    json.add(QStringLiteral("layout"), fieldjson::Name(int(FLayout), kLayouts));
    json.add(QStringLiteral("charSpacingPc"), FCharSpacingPc);
    json.add(QStringLiteral("charWidthPc"), FCharWidthPc);
    json.add(QStringLiteral("textBackgroundStyle"), fieldjson::Name(int(FBackgroundType), kBackgrounds));
    json.add(QStringLiteral("textCase"), fieldjson::Name(FTextCase, kCases));
    fieldjson::WriteBrush(json, FBrush);
    fieldjson::WritePen(json, FPen);
}

namespace {

// What a text field takes from its extended properties: each member that is
// there and converts, on its own.
struct TTextJsonSettings {
    std::optional<TTextLayout> layout;
    std::optional<int> charSpacingPc, charWidthPc;
    std::optional<TTextBackgroundStyle> background;
    std::optional<TTextCase> textCase;
    std::optional<plat::Color> brushColor, penColor;
    std::optional<plat::BrushStyle> brushStyle;
    std::optional<plat::PenStyle> penStyle;
    std::optional<int> penWidth;
};

TTextJsonSettings decodeTextJson(const plat::JsonObject& json)
{
    TTextJsonSettings s;
    // Scratch value shared by the reads below; it is used only directly after a conversion has
    // succeeded.
    int n = 0;
    if (fieldjson::NameIndex(json.find(QStringLiteral("layout")), kLayouts, n))
        s.layout = TTextLayout(n);
    if (const plat::JsonValue* v = json.find(QStringLiteral("charSpacingPc")); v && fieldjson::ToInt(*v, n))
        s.charSpacingPc = n;
    if (const plat::JsonValue* v = json.find(QStringLiteral("charWidthPc")); v && fieldjson::ToInt(*v, n))
        s.charWidthPc = n;
    if (fieldjson::NameIndex(json.find(QStringLiteral("textBackgroundStyle")), kBackgrounds, n))
        s.background = TTextBackgroundStyle(n);
    if (fieldjson::NameIndex(json.find(QStringLiteral("textCase")), kCases, n))
        s.textCase = TTextCase(n);
    if (const plat::JsonObject* b = json.getObject(QStringLiteral("brush"))) {
        if (const plat::JsonValue* v = b->find(QStringLiteral("color")); v && fieldjson::ToInt(*v, n))
            s.brushColor = plat::Color(uint32_t(n));
        // A style outside the enum is dropped, so the field keeps its present one. The shape
        // fields clamp it instead.
        if (const plat::JsonValue* v = b->find(QStringLiteral("style")); v && fieldjson::ToInt(*v, n) && n >= 0
                                                                          && n <= plat::bsDiagCross)
            s.brushStyle = plat::BrushStyle(n);
    }
    if (const plat::JsonObject* p = json.getObject(QStringLiteral("pen"))) {
        if (const plat::JsonValue* v = p->find(QStringLiteral("color")); v && fieldjson::ToInt(*v, n))
            s.penColor = plat::Color(uint32_t(n));
        // Same rule as for the brush: a style of 99 leaves penStyle unset and the pen unchanged.
        if (const plat::JsonValue* v = p->find(QStringLiteral("style")); v && fieldjson::ToInt(*v, n) && n >= 0
                                                                          && n <= plat::psAlternate)
            s.penStyle = plat::PenStyle(n);
        if (const plat::JsonValue* v = p->find(QStringLiteral("width")); v && fieldjson::ToInt(*v, n))
            s.penWidth = n;
    }
    return s;
}

} // namespace

void TQzTextField::ReadJson(const plat::JsonObject& json)
{
    TQzBaseField::ReadJson(json);
    // Fields sharing a text share its decoding.
    std::shared_ptr<const void>* memo = JsonMemo(json, typeid(TTextJsonSettings));
    // The slot holds a pointer without its type. The cast is valid because the slot was requested
    // for TTextJsonSettings, and anything stored in it must be of that type.
    std::shared_ptr<const TTextJsonSettings> decoded =
        memo ? std::static_pointer_cast<const TTextJsonSettings>(*memo) : nullptr;
    // Decodes when there is no slot or the slot is still empty. The result is const, so fields
    // that share it cannot change each other's settings.
    if (!decoded) {
        decoded = std::make_shared<const TTextJsonSettings>(decodeTextJson(json));
        if (memo)
            *memo = decoded;
    }
    const TTextJsonSettings& s = *decoded;
    // Only settings found in the JSON are applied, so the shared result leaves each field's other
    // values alone.
    if (s.layout)
        FLayout = *s.layout;
    if (s.charSpacingPc)
        FCharSpacingPc = *s.charSpacingPc;
    if (s.charWidthPc)
        FCharWidthPc = *s.charWidthPc;
    if (s.background)
        FBackgroundType = *s.background;
    if (s.textCase)
        FTextCase = *s.textCase;
    if (s.brushColor)
        FBrush.BrushColor = *s.brushColor;
    if (s.brushStyle)
        FBrush.Style = *s.brushStyle;
    if (s.penColor)
        FPen.PenColor = *s.penColor;
    if (s.penStyle)
        FPen.Style = *s.penStyle;
    if (s.penWidth)
        FPen.Width = *s.penWidth;
}

// ---- property texts

void TQzTextField::GetProperties(QStringList& list) const
{
    TQzBaseField::GetProperties(list);
    // The limit is stored as the highest value counted from 0 and shown as a count: 9 appears as
    // 10 and -1 as 0. The sum is formed in 64 bits so the largest 32-bit value does not overflow.
    list << propertyLine("Alignment,PT_SPECIAL,", FAlignment)
         << propertyLine("Font,PT_FONT,", EscapePropertyValue(GetFont().Name))
         << propertyLine("FixedText,PT_STRING,", EscapePropertyValue(FFixedText))
         << propertyLine("MAXValue,PT_INTEGER,", QString::number(int64_t(FMAXValue) + 1))
         << propertyLine("CharRotation,PT_INTEGER,", QString::number(FCharRotation));
}

bool TQzTextField::SetProperty(const QString& AString)
{
    // Names are compared in upper case, so any spelling of the case is accepted. Names not handled
    // here go on to the base class.
    const QString name = GetPropertyName(AString).toUpper();
    if (name == QLatin1String("ALIGNMENT")) {
        SetAlignment(GetPropertyString(AString));
        return true;
    }
    if (name == QLatin1String("FONT")) {
        // Changes the name alone; size, style and the own-font flag stay as they are.
        GetFont().Name = GetPropertyString(AString);
        return true;
    }
    if (name == QLatin1String("FIXEDTEXT")) {
        SetFixedText(GetPropertyString(AString));
        return true;
    }
    int32_t n = 0;
    if (name == QLatin1String("MAXVALUE") || name == QLatin1String("CHARROTATION")) {
        // Text that is no number returns false before anything has changed.
        if (!plat::TryStrToInt(GetPropertyPart(AString, 3), n))
            return false;
        // Undoes the added 1 of GetProperties: 10 is stored as 9, and 0 as -1, which means no
        // limit.
        if (name == QLatin1String("MAXVALUE"))
            SetMAXValue(int32_t(int64_t(n) - 1));
        else
            SetCharRotation(n);
        return true;
    }
    return TQzBaseField::SetProperty(AString);
}

// ---- gathering the value

TRenderList TQzTextField::BuildRenderList() const
{
    TPrnRec& pr = PrnRec();
    // Guards the division below; the corrected repeat count stays in the shared print record.
    if (pr.RepeatValue == 0)
        pr.RepeatValue = 1;
    // Each value repeats RepeatValue times and then moves on by StepValue: record 7 with repeat 3
    // and step 2 gives 7 / 3 = 2, times 2 = 4.
    const int64_t v = int64_t(pr.Value / pr.RepeatValue) * pr.StepValue;
    TRenderList list;
    // One empty entry, unlike an empty list, still sends Print into Render.
    if (v < 0) {
        list.emplace_back();
        return list;
    }
    if (!FFixedText.isEmpty()) {
        // A negative limit means none. Otherwise the limit itself still prints: 9 admits the
        // values 0 to 9, and 10 leaves the list empty, so no text appears.
        if (FMAXValue < 0 || FMAXValue >= v) {
            list.emplace_back();
            list.back().Text = FFixedText;
        }
        return list;
    }
    TJobSet* job = FieldJob();
    TCounter* counter = counterOf(job, CounterName());
    if (!counter)
        return list;
    int64_t limit = 0;
    try {
        limit = job->CounterSetCount(false);
    } catch (const ECounterOverflow&) {
        limit = std::numeric_limits<int64_t>::max(); // too many values to count: none is beyond
    }
    // Values count from 0, so with 100 values 99 is the last one shown.
    if (v >= limit)
        return list;
    // A field tied to one wheel shows that wheel alone, either as its object or as its text.
    if (!WheelName().isEmpty()) {
        const TWheel* w = counter->GetWheelByUserName(WheelName());
        if (w && w->HasObject()) {
            list.insert(list.begin(), objectEntry(*w));
        } else {
            TRenderEntry& e = frontTextEntry(list);
            e.Text = counter->GetWheelString(WheelName(), v, false) + e.Text;
            e.GS1 = counter->GetWheelString(WheelName(), v, true);
        }
        return list;
    }
    // Each wheel goes in front of what is there: wheels giving A, B and C in this order read CBA.
    // A picture or symbol closes the text entry to its right, and the next text starts a new one.
    for (const TWheel* w : counter->Wheels()) {
        if (w->GetImgObj() || w->GetSymObj()) {
            list.insert(list.begin(), objectEntry(*w));
        } else {
            TRenderEntry& e = frontTextEntry(list);
            // Here a date joins the text, whereas the single-wheel branch above keeps it as a date
            // object.
            if (const TDateObject* d = w->GetDatObj())
                e.Text += dateText(*d);
        }
        TRenderEntry& front = list.front();
        // After a picture or symbol was inserted the front is that object, and no wheel string is
        // added to it.
        if (!front.HasObject()) {
            // Later wheels stand left of earlier ones.
            front.Text = counter->GetWheelString(w->UserName(), v, false) + front.Text;
            front.GS1 = counter->GetWheelString(w->UserName(), v, true);
        }
    }
    return list;
}

// ---- drawing

int TQzTextField::Print()
{
    TRenderList list = BuildRenderList();
    // The drawing methods below read the box from these members, so they must be set before Render
    // runs.
    PX1 = DevPX1();
    PY1 = DevPY1();
    PX2 = DevPX2();
    PY2 = DevPY2();
    TPrnRec& pr = PrnRec();
    if (!pr.Canvas)
        return 0;
    plat::Canvas& cv = *pr.Canvas;
    if (FbgTransparent) {
        cv.brush.Style = plat::bsClear;
    } else {
        // The job's background colour has priority; the field's own is used when no job info is
        // found. RenderLayout later fills the corners of turned text with this brush colour.
        TJobInfo* info = jobInfoOf(FieldJob());
        cv.brush.Style = plat::bsSolid;
        cv.brush.BrushColor = info ? info->FColourBG : FBGColor;
    }
    // The dotted outline is an aid on the screen and is left out in printer mode. The canvas pen
    // is put back afterwards.
    if (FBorder && !pr.PrinterMode) {
        const plat::Pen keep = cv.pen;
        cv.pen = plat::Pen{plat::RGB(128, 128, 128), 1, plat::psDot, plat::pmCopy};
        const plat::Point outline[] = {{PX1, PY1}, {PX2, PY1}, {PX2 - 1, PY2 - 1}, {PX1, PY2 - 1}, {PX1, PY1}};
        cv.MoveTo(outline[0].X, outline[0].Y);
        for (size_t i = 1; i < std::size(outline); ++i)
            cv.LineTo(outline[i].X, outline[i].Y);
        cv.pen = keep;
    }
    // Saved before the preparation and the base class run, so the canvas font is restored whatever
    // they or Render do to it.
    const plat::Font keptFont = cv.font;
    PrepareRenderList(list);
    TQzBaseField::Print();
    // An empty list means there is no value to show; border and base printing have been done by
    // then.
    if (!list.empty())
        Render(list);
    cv.font = keptFont;
    return 0;
}

bool TQzTextField::Render(TRenderList& list)
{
    if (list.empty()) {
        // RenderAsTextItem refuses an empty list, so an empty entry stands in for the call and is
        // removed again, leaving the caller's list as it came.
        list.emplace_back();
        const bool drawn = RenderAsTextItem(list);
        list.clear();
        return drawn;
    }
    // The front entry alone decides the way: text or a symbol goes to the field painter, a picture
    // or a date to the bitmap layout.
    const TRenderEntry& front = list.front();
    if (!front.HasObject() || front.Symbol)
        return RenderAsTextItem(list);
    return RenderLayout(list);
}

bool TQzTextField::RenderAsTextItem(const TRenderList& list)
{
    TPrnRec& pr = PrnRec();
    if (list.empty() || !pr.Canvas)
        return false;
    const TRenderEntry& front = list.front();
    TTextItemRequest q;
    q.FixedItem = !FFixedText.isEmpty();
    const int size = GetFitSize();
    // In printer mode the size scales from screen to printer resolution: 12 at 600 dpi against 96
    // becomes 75. On the screen the view factor applies.
    q.FontSize = pr.PrinterMode ? roundInt(size * double(PrnRecDpi()) / ScreenPixelsPerInch())
                                : roundInt(size * FieldViewFactor());
    if (front.Symbol) {
        // A borrowed pointer: the list must outlive the painter call below.
        q.Symbol = front.Symbol.get();
        q.Text = QString(front.Symbol->Symbol());
    } else {
        q.Text = front.Text;
    }
    q.ItemUserName = UserName() + QLatin1Char(':') + CounterName();
    q.DeviceRect = {PX1, PY1, PX2, PY2};
    return FieldPainter().RenderTextItem(*this, q, *pr.Canvas);
}

namespace {

// WholeText uses the job's two colours for the entire field; Digits gives each digit the pair from
// DigitColours.
enum class TColourMode { None, WholeText, Digits };

// Copies bmp stretched into r on the print canvas; what lies left of or
// above the field is cut from the destination and the source alike.
void drawBitmapToDevice(plat::Canvas& cv, plat::Rect r, const plat::Bitmap& bmp, int px1, int py1)
{
    // Offsets into the source: with the field starting at 10 and r at 4, the left edge moves to 10
    // and the first 6 bitmap columns are skipped.
    int sx = 0, sy = 0;
    if (r.Left < px1) {
        sx = px1 - r.Left;
        r.Left = px1;
    }
    if (r.Top < py1) {
        sy = py1 - r.Top;
        r.Top = py1;
    }
    // Nothing is left to draw when the cut took the whole target or ran past the bitmap.
    if (r.IsEmpty() || sx >= bmp.Width() || sy >= bmp.Height())
        return;
    const QImage& img = bmp.Image();
    cv.StretchDraw(r, sx || sy ? img.copy(sx, sy, img.width() - sx, img.height() - sy) : img);
}

} // namespace

bool TQzTextField::RenderLayout(const TRenderList& list)
{
    TPrnRec& pr = PrnRec();
    if (!pr.Canvas)
        return false;
    plat::Canvas& device = *pr.Canvas;
    // The line is laid out level and turned as a bitmap at the end. At 90 or 270 degrees its
    // length therefore runs along the field's height: a box of 200 by 50 gives bw 50 and H 200.
    const bool turned = Rotation() % 180 != 0;
    const int H = turned ? PX2 - PX1 : PY2 - PY1;
    const int bw = turned ? PY2 - PY1 : PX2 - PX1;
    if (bw <= 0 || H <= 0)
        return false;

    TJobSet* job = FieldJob();
    const TJobInfo* info = jobInfoOf(job);
    TColourMode mode = TColourMode::None;
    if (info && info->FColourCoded)
        mode = info->FColourType != 0 ? TColourMode::WholeText : TColourMode::Digits;
    const bool whole = mode == TColourMode::WholeText;
    // whole is true only when info is set, which is why info is read here and below without
    // another check.
    const plat::Color paper = whole ? info->FColourBG : plat::clWhite;

    plat::Bitmap bmp(bw, H, plat::pf32bit);
    auto clear = [&] {
        plat::Canvas& c = bmp.Canvas();
        c.brush = plat::Brush{paper, plat::bsSolid};
        c.FillRect({0, 0, bmp.Width(), bmp.Height()});
    };
    clear();

    plat::Font base = FOwnFont ? GetFont() : BarcodeDefaultFont();
    base.PixelsPerInch = PrnRecDpi();
    int size = GetFitSize();
    // Without a usable fit size the font's own size applies.
    if (size <= 0)
        size = base.Size();
    base.SetSize(size);
    if (!pr.PrinterMode)
        base.Height = roundInt(DevicePixelsToMu(base.Height) * pr.ScaleY);
    // The font starts level: turned characters set their angle just for their own output, and the
    // field's rotation is applied to the finished bitmap.
    base.Escapement = 0;
    if (whole)
        base.FontColor = info->FColourFG;

    TGraphicPool* pool = job && job->GraphicPool ? job->GraphicPool : CurrentGraphicPool();
    const bool marks = CharacterMarksActive();
    const bool anyUnderline = pr.Underline6 || pr.Underline8 || pr.Underline9;
    const bool stretch = StretchToBorder;
    // Line height. The measuring pass raises it to the tallest entry, and the drawing pass relies
    // on the final value to centre text and scale pictures.
    int T = 0;

    // Draws (or, in pass 1, only measures) c at x with the marks; its width.
    auto markedChar = [&](plat::Canvas& c, QChar ch, int x, int y, bool draw, bool digitColours) {
        const TMarkedChar m = MarkCharacter(ch, pr.Underline6, pr.Underline8, pr.Underline9, pr.SubZero);
        const plat::Font keepFont = c.font;
        const plat::Brush keepBrush = c.brush;
        // While an underline mark is active the font's own underline is removed, so that an
        // underline singles out the marked digits.
        if (anyUnderline)
            c.font.Style &= ~plat::fsUnderline;
        if (m.Underline)
            c.font.Style |= plat::fsUnderline;
        // isDigit also accepts digits of other scripts; the second test limits the colours to 0 to
        // 9.
        if (digitColours && ch.isDigit() && ch.unicode() < 128) {
            const TDigitColours& dc = DigitColours(ch.digitValue());
            c.font.FontColor = dc.Text;
            c.brush = plat::Brush{dc.Background, plat::bsSolid};
        }
        const QString s(m.Char);
        // Measured after the marks are applied, so both passes advance by the width of the
        // character really drawn.
        const int w = GetTextExtentABC(c, s).cx;
        if (draw)
            c.TextOut(x, y, s);
        c.font = keepFont;
        c.brush = keepBrush;
        return w;
    };

    // Walks the entries from left to right and returns the final x. It must run with drawing false
    // first, since that run finds the width and T; the second run draws with them.
    auto pass = [&](bool drawing, int startX, int startY) {
        plat::Canvas& c = bmp.Canvas();
        int x = startX, y = startY;
        for (const TRenderEntry& e : list) {
            c.font = base;
            c.brush = whole ? plat::Brush{info->FColourBG, plat::bsSolid} : plat::Brush{plat::clWhite, plat::bsClear};
            if (e.Picture) {
                TImage* img = pool ? pool->getImageDefault(e.Picture->FileName()) : nullptr;
                const TPicture* pic = img && img->HasPicture() ? img->Picture.get() : nullptr;
                if (!pic)
                    continue; // nothing to draw, and nothing to divide by
                const int pw = pic->Width(), ph = pic->Height();
                // A picture ahead of any text has no line height yet in the first pass and is
                // measured against the bitmap's height.
                const int h = T ? T : bmp.Height();
                // Scales to the line height, then to the field's width if still too wide: 400 by
                // 200 at height 50 would be 100 wide; with bw 80 the factor drops from 0.25 to
                // 0.2, giving 80 by 40, placed 5 pixels down.
                double k = double(h) / ph;
                if (roundInt(pw * k) > bw)
                    k = double(bw) / pw;
                plat::Rect box{0, 0, roundInt(pw * k), roundInt(ph * k)};
                box = plat::OffsetRect(box, x + (box.Width() - int(pw * k)) / 2, y + (h - int(ph * k)) / 2);
                if (drawing)
                    c.StretchDraw(box, pic->Image());
                else
                    T = std::max(T, box.Height()); // a picture alone still has a height
                x = box.Right;
            } else if (e.Symbol) {
                const TSymObject& s = *e.Symbol;
                c.font.Name = s.Name();
                c.font.Charset = s.Charset();
                // The symbol brings its own name, character set and style; the size remains that
                // of the base font.
                c.font.Style = (s.Bold() ? unsigned(plat::fsBold) : 0u) | (s.Italic() ? unsigned(plat::fsItalic) : 0u)
                               | (s.ULine() ? unsigned(plat::fsUnderline) : 0u)
                               | (s.Strike() ? unsigned(plat::fsStrikeOut) : 0u);
                const QString ch(s.Symbol());
                const plat::Size ext = GetTextExtentABC(c, ch);
                T = std::max(T, ext.cy);
                if (drawing)
                    c.TextOut(x, y, ch);
                x += ext.cx;
            } else if (e.Date) {
                // a date object alone draws nothing
            } else if (FCharRotation == 0) {
                const QString& text = e.Text;
                const plat::Size ext = GetTextExtentABC(c, text);
                T = std::max(T, ext.cy);
                // Centres lower text within the line: height 20 in a line of 30 starts at 5.
                // Turned lines and coloured fields keep the y they were given.
                if (!turned && !(drawing && whole))
                    y = (T - ext.cy) / 2;
                int width = ext.cx;
                // Marks can change widths, so they force the character loop in both passes. Digit
                // colours do not, so they need it only when drawing.
                const bool perChar = marks || (drawing && mode == TColourMode::Digits);
                if (perChar && (drawing || marks)) {
                    // Blank text is skipped unless a colour mode is on.
                    const bool draw = drawing && (whole || mode == TColourMode::Digits || !text.trimmed().isEmpty());
                    width = 0;
                    for (QChar ch : text)
                        width += markedChar(c, ch, x + width, y, draw, mode == TColourMode::Digits);
                } else if (drawing && (whole || !text.trimmed().isEmpty())) {
                    c.TextOut(x, y, text);
                }
                if (drawing)
                    y = startY;
                x += width;
            } else {
                // Turned characters take the box of the turned text: it grows
                // the line height and advances the cursor, and the text turns
                // about the centre of that box.
                const QString& text = e.Text;
                const plat::Size ext = GetTextExtentABC(c, text);
                const double a = FCharRotation * std::numbers::pi / 180.0;
                const double ca = std::cos(a), sa = std::sin(a);
                // Upright box of the turned text: 30 by 10 at 90 degrees takes 10 by 30.
                const int w = roundInt(std::abs(ext.cx * ca) + std::abs(ext.cy * sa));
                const int h = roundInt(std::abs(ext.cx * sa) + std::abs(ext.cy * ca));
                T = std::max(T, h);
                if (!turned && !(drawing && whole))
                    y = (T - h) / 2;
                if (drawing) {
                    // Counter-clockwise on the device, as the escapement turns.
                    const double dx = -ext.cx / 2.0, dy = -ext.cy / 2.0;
                    // Turns the offset from the centre to the text's top left corner. In the 90
                    // degree example it lands at x + 0 and y + 30, the lower left of the box, and
                    // the text reads upwards. Negative results are held at the bitmap's edge.
                    const int sx = std::max(0, roundInt(x + w / 2.0 + dx * ca + dy * sa));
                    const int sy = std::max(0, roundInt(y + h / 2.0 - dx * sa + dy * ca));
                    // Escapement counts tenths of a degree, so 90 is passed as 900.
                    c.font.Escapement = FCharRotation * 10;
                    c.TextOut(sx, sy, text);
                    c.font.Escapement = 0;
                    y = startY;
                }
                x += w;
            }
        }
        return x;
    };

    const int W = pass(false, 0, 0);
    const int F = bw;
    int ox = 0;
    // In a field of 200 a line of 120 starts at 40 when centred and at 80 when right aligned.
    if (FAlignment == QLatin1String("Centre"))
        ox = (F - W) / 2;
    else if (FAlignment == QLatin1String("Right"))
        ox = F - W;
    // A line longer than the field starts at its edge, so the excess falls off at the end.
    ox = std::max(ox, 0);
    int oy = (H - T) / 2;
    // On a turned field the offset along the line becomes the vertical one on the device.
    if (turned)
        std::swap(ox, oy);
    const bool cut = !whole || stretch;
    if (cut) {
        // Shrinks the bitmap to the text so that it can be placed, or stretched, by itself. In
        // whole-text colouring without stretching the bitmap keeps the field's size, so the
        // background covers all of it.
        bmp.SetSize(std::min(bmp.Width(), turned ? W + ox : W), std::min(bmp.Height(), T));
        // Nothing had an extent, for instance a date alone, so there is nothing to place.
        if (bmp.Width() <= 0 || bmp.Height() <= 0)
            return false;
        // The resized bitmap needs its paper again before the drawing pass.
        clear();
        pass(true, 0, 0);
    } else {
        pass(true, ox, oy);
    }

    // Stretched and fully coloured output fills the whole field.
    plat::Rect dest{PX1, PY1, PX2, PY2};
    if (!stretch && !whole) {
        // The bitmap is not turned yet, so for a turned field its sides are exchanged to match
        // what RotateBitmap will deliver.
        const int dw = turned ? bmp.Height() : bmp.Width();
        const int dh = turned ? bmp.Width() : bmp.Height();
        dest = {PX1 + ox, PY1 + oy, PX1 + ox + dw, PY1 + oy + dh};
    }
    // The field turns clockwise: the start of a turned line lies at the top,
    // where the alignment offsets above put it.
    if (Rotation() != 0)
        RotateBitmap(bmp, Rotation() * std::numbers::pi / 180.0, device.brush.BrushColor);
    drawBitmapToDevice(device, dest, bmp, PX1, PY1);
    return true;
}
