/*
 * Draws barcode items and moves their options between the property object, the barcode object,
 * JSON and the job field. A type change runs RebuildBarCode, which creates a property object by
 * class name and a barcode object of the same type, then puts back the options that carry over. A
 * changed option raises the generation and calls Changed, which leads to the item's toField; that
 * writes the job field and drops the cached bitmap. Paint copies the options into the barcode
 * object, then draws straight onto a vector device or through a bitmap cached under a key.
 */
#include "designitems/Design_Ridurado_Barcodes.h"

#include "barcodes/BarCodes.h"
#include "barcodes/BarData2D.h"
#include "designer/DesignBox.h"
#include "designer/DesignBoxItemList.h"
#include "designer/DesignBoxRegistry.h"
#include "designitems/Design_Ridurado_Functions.h"
#include "document/BarCodeField.h"
#include "document/LabSet.h"
#include "platform/json/Json.h"

#include <QHash>

#include <algorithm>

namespace {

// The position of the matching name becomes the enum value, so a name table must list its names in
// the order of the enum. The match is case-sensitive. With a missing key, a value that is not a
// string or an unknown name, out keeps what it held, which lets callers pass a field that already
// has its default.
template <class E, size_t N>
bool enumByName(const plat::JsonObject& json, const char* key, const std::array<const char*, N>& names, E& out)
{
    const plat::JsonValue* v = json.find(QLatin1String(key));
    if (!v || !v->isString())
        return false;
    const QString s = v->toString();
    for (size_t i = 0; i < N; ++i)
        if (s == QLatin1String(names[i])) {
            out = E(i);
            return true;
        }
    return false;
}

// Leaves out untouched unless the key holds a number. A fraction is cut towards zero, so 2.9 is
// read as 2.
bool jsonInt(const plat::JsonObject& json, const char* key, int& out)
{
    const plat::JsonValue* v = json.find(QLatin1String(key));
    if (!v || !v->isNumber())
        return false;
    out = v->isInt() ? int(v->toInt64()) : int(v->toDouble());
    return true;
}

bool jsonBool(const plat::JsonObject& json, const char* key, bool& out)
{
    const plat::JsonValue* v = json.find(QLatin1String(key));
    if (!v || !v->isBool())
        return false;
    out = v->toBool();
    return true;
}

// These tables serve both directions: saving indexes them by enum value and loading searches them
// through enumByName. Renaming an entry makes designs saved with the old name fall back to the
// value already set.
constexpr std::array<const char*, 3> AlignmentNames{"bcaLeft", "bcaRight", "bcaCentre"};
constexpr std::array<const char*, 2> PixelModeNames{"pmStandard", "pmDotPeen"};
constexpr std::array<const char*, 4> ErrorCorrectionNames{"ecoL", "ecoM", "ecoQ", "ecoH"};
constexpr std::array<const char*, BarCodeTypeCountValue> BarCodeTypeEnumNames{
    "bcNone",   "bcCode128", "bcCode25",     "bcCode39",        "bcCodeEAN13",
    "bcCodeEAN8", "bcCode2D", "bcDataMatrix", "bcGS1DataMatrix", "bcGS1Code128"};

bool isEAN(bcFontType t) { return t == bcCodeEAN13 || t == bcCodeEAN8; }

using TPropsFactory = std::unique_ptr<TBaseBarCodeProps> (*)(TDesignBarCode*);

template <class T>
std::unique_ptr<TBaseBarCodeProps> makeProps(TDesignBarCode* owner)
{
    return std::make_unique<T>(owner);
}

// The table is created on first call, so registration does not depend on the order in which static
// objects are set up.
QHash<QString, TPropsFactory>& propsClasses()
{
    static QHash<QString, TPropsFactory> classes;
    return classes;
}

// An instance without an owner is built just to ask for its class name. Names are stored in lower
// case, and CreateBarCodeProps lowers its argument too, so lookup ignores case.
template <class T>
void registerProps()
{
    T probe(nullptr);
    propsClasses().insert(probe.ClassName().toLower(), &makeProps<T>);
}

} // namespace

// ---- property objects ----

TBaseBarCodeProps::TBaseBarCodeProps(TDesignBarCode* owner) : fOwner(owner) {}

// The owner's toField writes the whole set of options, not just the changed one, then invalidates
// the symbol. Without an owner, as for the probe in registerProps, nothing happens.
void TBaseBarCodeProps::Changed()
{
    if (fOwner)
        fOwner->toField();
}

TBarcode* TBaseBarCodeProps::QzFieldBarCode() const
{
    TQzBarCodeField* f = fOwner ? fOwner->QzBarCodeField() : nullptr;
    return f ? f->BarCode() : nullptr;
}

// The value is clamped before the comparison: 35 becomes 20, and if 20 is already stored the call
// ends with no new generation and no write to the field.
void TBaseBarCodeProps::SetQuietZone(int v)
{
    v = std::clamp(v, MinQuietZone, MaxQuietZone);
    if (v == FQuietZone)
        return;
    FQuietZone = v;
    bump();
    if (TBarcode* bc = QzFieldBarCode())
        bc->SetIndentPercent(v);
    Changed();
}

void TBaseBarCodeProps::SetTextBelow(bool v)
{
    if (v == FTextBelow)
        return;
    FTextBelow = v;
    bump();
    if (TBarcode* bc = QzFieldBarCode())
        bc->SetTextBelow(v);
    Changed();
}

void TBaseBarCodeProps::SetWideText(bool v)
{
    if (v == FWideText)
        return;
    FWideText = v;
    bump();
    if (TBarcode* bc = QzFieldBarCode())
        bc->SetWideText(v);
    Changed();
}

// Nothing is sent to the field's barcode here, because Changed ends in toBarCode, which includes
// the caption.
void TBaseBarCodeProps::SetCaption(const QString& v)
{
    if (v == FCaption)
        return;
    FCaption = v;
    bump();
    Changed();
}

void TBaseBarCodeProps::SetBarCodeColour(TColor c)
{
    if (c == fColour)
        return;
    fColour = c;
    bump();
    Changed();
}

// This colour is not part of toBarCode. Paint picks it for a selected item in the editor, so the
// call to Changed matters here for dropping the cached symbol.
void TBaseBarCodeProps::SetDisabledColour(TColor c)
{
    if (c == fDisabledColour)
        return;
    fDisabledColour = c;
    bump();
    Changed();
}

// Keys that are absent or of the wrong type keep their present values. Changed is not called, so
// loading by itself does not write to the job field; the item copies the options into its barcode
// object afterwards.
void TBaseBarCodeProps::LoadFromJson(const plat::JsonObject& json)
{
    int q = FQuietZone;
    if (jsonInt(json, "quietZone", q))
        FQuietZone = std::clamp(q, MinQuietZone, MaxQuietZone);
    jsonBool(json, "textBelow", FTextBelow);
    jsonBool(json, "wideText", FWideText);
    if (const plat::JsonValue* v = json.find(QStringLiteral("caption")); v && v->isString())
        FCaption = v->toString();
    bump();
}

void TBaseBarCodeProps::SaveToJson(plat::JsonObject& json) const
{
    json.set(QStringLiteral("quietZone"), FQuietZone);
    json.set(QStringLiteral("textBelow"), FTextBelow);
    json.set(QStringLiteral("wideText"), FWideText);
    json.set(QStringLiteral("caption"), FCaption);
}

// Assigns the fields directly instead of using the setters, which would write each value straight
// back to the field being read. Without a field or a barcode in it, all options stay as they are.
void TBaseBarCodeProps::FromField(const TQzBarCodeField* field)
{
    const TBarcode* bc = field ? field->BarCode() : nullptr;
    if (!bc)
        return;
    FQuietZone = std::clamp(bc->IndentPercent(), MinQuietZone, MaxQuietZone);
    FTextBelow = bc->TextBelow();
    FWideText = bc->WideText();
    FCaption = bc->Caption();
    fColour = bc->BlackColor();
    bump();
}

void TBaseBarCodeProps::toBarCode(TBarcode& barCode) const
{
    barCode.SetIndentPercent(FQuietZone);
    barCode.SetTextBelow(FTextBelow);
    barCode.SetWideText(FWideText);
    barCode.SetCaption(FCaption);
    barCode.SetBlackColor(fColour);
}

// Marks the field as altered whenever it has a barcode to write to, even if the values written
// equal the ones it had.
void TBaseBarCodeProps::toField(TQzBarCodeField* field) const
{
    if (!field || !field->BarCode())
        return;
    toBarCode(*field->BarCode());
    field->Altered = true;
}

// The defaults are assigned to the fields because a setter would call the owner's toField, and
// while RebuildBarCode is creating this object the owner's FProperties is still null.
TEAN13Props::TEAN13Props(TDesignBarCode* owner) : TBaseBarCodeProps(owner)
{
    FTextBelow = true;
    FQuietZone = 2;
}

TEAN8Props::TEAN8Props(TDesignBarCode* owner) : TBaseBarCodeProps(owner)
{
    FTextBelow = true;
    FQuietZone = 2;
}

// The base call raises the generation once for the whole load. The numbers here are taken as they
// come, without a clamp like the one for the quiet zone.
void TBase2DBarCodeProps::LoadFromJson(const plat::JsonObject& json)
{
    TBaseBarCodeProps::LoadFromJson(json);
    enumByName(json, "alignment", AlignmentNames, FAlignment);
    enumByName(json, "pixelMode", PixelModeNames, FPixelMode);
    jsonInt(json, "pixelReduction", FPixelReduction);
    jsonBool(json, "pixelReductionActive", FPixelReductionActive);
    jsonInt(json, "pixelReductionThresholdMu", FPixelReductionThresholdMu);
}

void TBase2DBarCodeProps::SaveToJson(plat::JsonObject& json) const
{
    TBaseBarCodeProps::SaveToJson(json);
    json.set(QStringLiteral("alignment"), QString::fromLatin1(AlignmentNames[FAlignment]));
    json.set(QStringLiteral("pixelMode"), QString::fromLatin1(PixelModeNames[FPixelMode]));
    json.set(QStringLiteral("pixelReduction"), FPixelReduction);
    json.set(QStringLiteral("pixelReductionActive"), FPixelReductionActive);
    json.set(QStringLiteral("pixelReductionThresholdMu"), FPixelReductionThresholdMu);
}

// A null field makes the cast yield null, so neither the base options nor these change. A barcode
// of another class updates only the base part.
void TBase2DBarCodeProps::FromField(const TQzBarCodeField* field)
{
    TBaseBarCodeProps::FromField(field);
    if (const auto* bc = dynamic_cast<const TBarCodeWithHeight*>(field ? field->BarCode() : nullptr)) {
        FAlignment = bc->Alignment();
        FPixelMode = bc->PixelMode();
        FPixelReduction = bc->PixelReduction();
        FPixelReductionActive = bc->PixelReductionActive();
        FPixelReductionThresholdMu = bc->PixelReductionThresholdMu();
    }
}

// The cast lets the same property object be applied to a barcode without these options; such a
// barcode receives the base options only.
void TBase2DBarCodeProps::toBarCode(TBarcode& barCode) const
{
    TBaseBarCodeProps::toBarCode(barCode);
    if (auto* bc = dynamic_cast<TBarCodeWithHeight*>(&barCode)) {
        bc->SetAlignment(FAlignment);
        bc->SetPixelMode(FPixelMode);
        bc->SetPixelReduction(FPixelReduction);
        bc->SetPixelReductionActive(FPixelReductionActive);
        bc->SetPixelReductionThresholdMu(FPixelReductionThresholdMu);
    }
}

void TQRCodeProps::LoadFromJson(const plat::JsonObject& json)
{
    TBase2DBarCodeProps::LoadFromJson(json);
    enumByName(json, "errorCorrection", ErrorCorrectionNames, FErrorCorrection);
    jsonInt(json, "encoding", FEncoding);
}

void TQRCodeProps::SaveToJson(plat::JsonObject& json) const
{
    TBase2DBarCodeProps::SaveToJson(json);
    json.set(QStringLiteral("errorCorrection"), QString::fromLatin1(ErrorCorrectionNames[FErrorCorrection]));
    json.set(QStringLiteral("encoding"), FEncoding);
}

// Each level reads its own part after its parent's, so a QR field fills the base, two-dimensional
// and QR options in that order.
void TQRCodeProps::FromField(const TQzBarCodeField* field)
{
    TBase2DBarCodeProps::FromField(field);
    if (const auto* bc = dynamic_cast<const TBarCode2D*>(field ? field->BarCode() : nullptr)) {
        FErrorCorrection = bc->GetErrorCorrectionLevel();
        FEncoding = bc->GetEncoding();
    }
}

void TQRCodeProps::toBarCode(TBarcode& barCode) const
{
    TBase2DBarCodeProps::toBarCode(barCode);
    if (auto* bc = dynamic_cast<TBarCode2D*>(&barCode)) {
        bc->SetErrorCorrectionLevel(FErrorCorrection);
        bc->SetEncoding(FEncoding);
    }
}

// Choosing a fixed shape resets the size directly instead of through SetSize, so the pair changes
// with one generation step and one write to the field. Choosing shape_auto leaves a fixed size in
// place.
void TDataMatrixProps::SetShape(TECC200Shape v)
{
    if (v == FShape)
        return;
    FShape = v;
    if (v != shape_auto)
        fSize = ecc200_autosize;
    bump();
    Changed();
}

void TDataMatrixProps::SetSize(TECC200Size v)
{
    if (v == fSize)
        return;
    fSize = v;
    if (v != ecc200_autosize)
        FShape = shape_auto;
    bump();
    Changed();
}

// Takes shape and size as the barcode has them, without the mutual reset that SetShape and SetSize
// apply.
void TDataMatrixProps::FromField(const TQzBarCodeField* field)
{
    TBase2DBarCodeProps::FromField(field);
    if (const auto* bc = dynamic_cast<const TBarCodeDataMatrix*>(field ? field->BarCode() : nullptr)) {
        FShape = bc->Shape();
        fSize = bc->Size();
    }
}

void TDataMatrixProps::toBarCode(TBarcode& barCode) const
{
    TBase2DBarCodeProps::toBarCode(barCode);
    if (auto* bc = dynamic_cast<TBarCodeDataMatrix*>(&barCode)) {
        bc->SetSize(fSize);
        bc->SetShape(FShape);
    }
}

// An empty table triggers registration, so items can be created before the program has registered
// anything. The factory gets the owner but does not attach the result to it; the caller does that.
std::unique_ptr<TBaseBarCodeProps> CreateBarCodeProps(const QString& className, TDesignBarCode* owner)
{
    if (propsClasses().isEmpty())
        registerDesignItemsBarcodeClasses();
    const auto it = propsClasses().constFind(className.toLower());
    if (it == propsClasses().constEnd())
        return nullptr;
    return (*it)(owner);
}

// The table is indexed by barcode type, so it must keep the enum's order. A type at or past the
// end gets entry 0: with ten types, 12 gives TBaseBarCodeProps.
QString BarCodePropsClassName(bcFontType type)
{
    static const char* const names[BarCodeTypeCountValue] = {
        "TBaseBarCodeProps", "TCode128Props", "TCode25Props",     "TCode39Props",        "TEAN13Props",
        "TEAN8Props",        "TQRCodeProps",  "TDataMatrixProps", "TDataMatrixGS1Props", "TCode128GS1Props"};
    return QLatin1String(names[int(type) < BarCodeTypeCountValue ? int(type) : 0]);
}

// ---- the barcode item ----

TDesignBarCode::TDesignBarCode(TDesignBox* box) : TDesignBoxBaseBarCodeText(box)
{
    fTextAutoSize = TDesignTextAutoSize::tasNone;
    SetClipped(true);
    FFont.SetUpdatingFont(true);
    FFont.SetName(QStringLiteral("Segoe UI"));
    FFont.SetSize(9);
    FFont.SetStyle(TFontStyles{});
    FFont.SetUpdatingFont(false);
    FAlignment = TAlignment::taCenter;
    FLayout = TTextLayout::tlCenter;
    RebuildBarCode();
}

TDesignBarCode::~TDesignBarCode() = default;

TQzBarCodeField* TDesignBarCode::QzBarCodeField() const { return dynamic_cast<TQzBarCodeField*>(fBaseField); }

// Clearing the bitmap alone already forces a new drawing, since Paint tests for a null bitmap
// before it compares keys.
void TDesignBarCode::InvalidateBarCode()
{
    fBitmap = QImage();
    fBitmapKey.clear();
}

void TDesignBarCode::SetBarcodeType(bcFontType t)
{
    if (t == fBarCodeType)
        return;
    fBarCodeType = t;
    RebuildBarCode();
    Changed();
}

// A value from the event replaces the stored one, so fBarCodeData holds the latest answer. No
// invalidation is needed for drawing, because Paint puts the returned data into its key.
QString TDesignBarCode::GetBarCodeData()
{
    if (fOnGetBarCodeData)
        fBarCodeData = fOnGetBarCodeData(this);
    return fBarCodeData;
}

void TDesignBarCode::SetBarCodeData(const QString& v)
{
    if (v == fBarCodeData)
        return;
    fBarCodeData = v;
    InvalidateBarCode();
    Changed();
}

// The field receives fAngle, the value the base class kept, instead of the argument.
void TDesignBarCode::SetAngle(int32_t degrees)
{
    TDesignBoxBaseBarCodeText::SetAngle(degrees);
    InvalidateBarCode();
    if (fBaseField)
        fBaseField->SetRotation(fAngle);
}

QString TDesignBarCode::ItemName() const { return WorkshopItemName(*this); }

void TDesignBarCode::RebuildBarCode()
{
    // Caption, quiet zone and (except from EAN) the text flags survive a type change.
    bool remembered = false;
    QString caption;
    int quietZone = 0;
    bool textBelow = false, wideText = false;
    // The plain base object, used for bcNone, is not remembered, so its defaults do not displace
    // those of the new type. With no job field, going from bcNone to EAN-13 leaves the quiet zone
    // at 2, while going from Code 128 with a quiet zone of 10 carries the 10 over.
    if (FProperties && FProperties->ClassName() != QLatin1String("TBaseBarCodeProps")) {
        remembered = true;
        caption = FProperties->Caption();
        quietZone = FProperties->QuietZone();
        // An EAN symbol has its text flags forced on entry, so they say nothing about what the
        // user chose. Both are dropped on leaving: EAN-8 to Code 39 gives text below off and wide
        // text off.
        const bool ean = dynamic_cast<TEAN13Props*>(FProperties.get()) || dynamic_cast<TEAN8Props*>(FProperties.get());
        textBelow = ean ? false : FProperties->TextBelow();
        wideText = ean ? false : FProperties->WideText();
    }
    FProperties.reset();
    fBarCode.reset();
    InvalidateBarCode();

    FProperties = CreateBarCodeProps(BarCodePropsClassName(fBarCodeType), this);
    // Items made before any registration (the job's printing) still find their barcode class.
    static const bool barcodeClasses = (registerBarcodeClasses(), true);
    (void)barcodeClasses;
    fBarCode = TBarcode::CreateTyped(fBarCodeType);

    // A linked field is brought to the new type first, then its options replace the defaults of
    // the new property object.
    if (TQzBarCodeField* f = QzBarCodeField()) {
        if (f->GetBarCodeType() != fBarCodeType)
            f->SetBarCodeType(fBarCodeType);
        FProperties->FromField(f);
    }
    fEditorOption = isEAN(fBarCodeType) ? TDesignEditorOption::edoNumbersOnly : TDesignEditorOption::edoAllChars;
    // Remembered options come after the field's, so they win over both the field and the defaults.
    // These setters also write to the field through Changed, which works because FProperties is
    // set by now.
    if (remembered) {
        if (isEAN(fBarCodeType)) {
            FProperties->SetTextBelow(true);
            FProperties->SetWideText(false);
        } else {
            FProperties->SetTextBelow(textBelow);
            FProperties->SetWideText(wideText);
        }
        FProperties->SetQuietZone(quietZone);
        FProperties->SetCaption(caption);
    }
    // Done last so that the new barcode object starts with the final options.
    FProperties->toBarCode(*fBarCode);
    if (TQzBarCodeField* f = QzBarCodeField())
        f->SetBarCode(fBarCode.get());
}

// Updates the property object and the font; fBarCode gets the options when Paint next copies them.
// The font size is the fitted one if it is above zero, otherwise the field's own size.
void TDesignBarCode::fromField()
{
    TQzBarCodeField* f = QzBarCodeField();
    if (f) {
        FProperties->FromField(f);
        TDesignFont font;
        const plat::Font& ff = f->GetFont();
        font.SetName(ff.Name);
        font.SetStyle(TFontStyles::fromBits(ff.Style));
        font.SetColor(ff.FontColor);
        font.SetSize(f->ActualFitSize() > 0 ? f->ActualFitSize() : ff.Size());
        SetFont(font);
    }
    fTextAutoSize = TDesignTextAutoSize::tasNone;
    InvalidateBarCode();
    Changed();
}

// Without a barcode field the write is skipped, but the symbol is still dropped so that the
// changed option shows.
void TDesignBarCode::toField()
{
    FProperties->toField(QzBarCodeField());
    InvalidateBarCode();
    Changed();
}

// The container's bounds in millimetres are read at this moment and become the item's limits. A
// null container changes only the pointer.
void TDesignBarCode::SetContainer(TDesignBoxBaseItem* container)
{
    fContainer = container;
    if (container) {
        SetConstraintRect(container->BoundsRectMM());
        SetConstraintMode(TConstraintMode::cmContains);
    }
}

// The flag lives in the field: an item without one reads as unaltered and ignores SetAltered.
bool TDesignBarCode::GetAltered() const { return fBaseField && fBaseField->Altered; }

void TDesignBarCode::SetAltered(bool v)
{
    if (fBaseField)
        fBaseField->Altered = v;
}

// A linked field's position takes precedence over the number stored in the item.
int32_t TDesignBarCode::GetZOrder() const { return fBaseField ? fBaseField->Position() : fZorder; }

void TDesignBarCode::SetZOrder(int32_t v)
{
    if (v == fZorder)
        return;
    fZorder = v;
    SetFieldZOrder(this, fZorder);
}

bool TDesignBarCode::ConstrainToContainer() { return ConstrainItemToContainer(this, fContainer); }

// The options go into a nested object whose keys depend on the property class, so the type name
// beside it is needed to read them back.
void TDesignBarCode::SaveToJson(plat::JsonObject& json) const
{
    TDesignBoxBaseBarCodeText::SaveToJson(json);
    WriteWorkshopItemJson(*this, json);
    json.set(QStringLiteral("barCodeType"), QString::fromLatin1(BarCodeTypeEnumNames[fBarCodeType]));
    FProperties->SaveToJson(json.addObject(QStringLiteral("properties")));
}

// The order matters: the type is read first, RebuildBarCode then creates the property object for
// it, and only that object knows which keys to read from the nested options. An unknown type name
// keeps the present type.
void TDesignBarCode::LoadFromJson(const plat::JsonObject& json)
{
    TDesignBoxBaseBarCodeText::LoadFromJson(json);
    InvalidateBarCode();
    ReadWorkshopItemJson(*this, json);
    bcFontType t = fBarCodeType;
    enumByName(json, "barCodeType", BarCodeTypeEnumNames, t);
    fBarCodeType = t;
    RebuildBarCode();
    if (const plat::JsonObject* p = json.getObject(QStringLiteral("properties"))) {
        FProperties->LoadFromJson(*p);
        FProperties->toBarCode(*fBarCode);
    }
}

// The content comes last because a text such as "%3" would otherwise be taken as a place marker by
// a later arg call. Its length and the separators keep content, data and hint apart: "AB" with "C"
// differs from "A" with "BC".
QString TDesignBarCode::symbolKey(const QString& content, const QString& data, const TRect& r, TColor bar,
                                  TColor back) const
{
    return QStringLiteral("%1|%2|%3|%4x%5|%6|%7|%8|%9")
        .arg(int(fBarCodeType))
        .arg(FProperties->Generation())
        .arg(fAngle)
        .arg(r.Width())
        .arg(r.Height())
        .arg(bar)
        .arg(back)
        .arg(content.size())
        .arg(content + QChar(0x1F) + data + QChar(0x1F) + TextHint());
}

void TDesignBarCode::Paint(plat::Canvas& canvas)
{
    // The base class paints with text drawing switched off, since the text is shown by the symbol.
    // The flag is restored before the placeholder exit below.
    const bool drawText = fDrawText;
    fDrawText = false;
    TDesignBoxBaseBarCodeText::Paint(canvas);
    fDrawText = drawText;
    if (fShowPlaceholder)
        return;

    TRect r = RectPixels();
    // Mirrored edges are put in order and the rectangle shrinks by one pixel on each side, then
    // gets at least one pixel each way. Left 100 and right 20 become 21 and 99; left 10 and right
    // 11 become 11 and 12.
    r = TRect{std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
              std::max(r.Top, r.Bottom)};
    r = TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
    if (r.Right - r.Left < 1)
        r.Right = r.Left + 1;
    if (r.Bottom - r.Top < 1)
        r.Bottom = r.Top + 1;
    const bool selectedEditing = FDesignBox && FDesignBox->EditorMode() && FSelected;
    // Brings negative angles into 0..359, so -90 becomes 270.
    const int angle = ((fAngle % 360) + 360) % 360;
    const bool upright = angle == 0 || angle == 180;
    // The symbol is drawn unrotated and turned afterwards, so width and height swap for angles
    // other than 0 and 180. A 200 by 80 item at 90 degrees is drawn as 80 by 200 and turned back
    // into 200 by 80.
    const int bw = upright ? r.Width() : r.Height();
    const int bh = upright ? r.Height() : r.Width();

    const QString text = GetText();
    // An item without text shows a pale sample made from the name of its barcode type, and the
    // hint is written over it further down.
    const QString content = text.isEmpty() ? BarCodeNames[fBarCodeType] : text;
    const QString data = GetBarCodeData();
    const TColor bar = text.isEmpty()         ? plat::RGB(245, 245, 245)
                       : selectedEditing     ? FProperties->DisabledColour()
                                             : FProperties->BarCodeColour();
    const TColor back = FBrush.Color();
    // The Data Matrix dark-area control applies below a field height.
    const QString key = symbolKey(content, data, r, bar, back) + QLatin1Char('|') + QString::number(HeightMu());

    // Rotated or empty items take the bitmap route even on a vector device, because turning and
    // the hint are handled only there. This branch neither uses nor fills the cache, and
    // fRenderCount stays as it is.
    if (canvas.IsVectorDevice() && angle == 0 && !text.isEmpty()) {
        // A PDF or a page printer gets the symbol itself: a bar code's bars
        // as filled runs and its caption as text, a two-dimensional symbol's
        // work bitmap one bit deep, on the background the bitmap would have.
        FProperties->toBarCode(*fBarCode);
        if (auto* tall = dynamic_cast<TBarCodeWithHeight*>(fBarCode.get()))
            tall->SetHeightFieldMu(HeightMu());
        const plat::Rect target{r.Left, r.Top, r.Right, r.Bottom};
        // The canvas belongs to the caller, so its brush and pen are put back after drawing, also
        // when Render throws a plat::Exception.
        const plat::Brush savedBrush = canvas.brush;
        const plat::Pen savedPen = canvas.pen;
        canvas.brush = {back, plat::bsSolid};
        canvas.FillRect(target);
        canvas.brush = {back, plat::bsClear};
        canvas.pen = {back, 1, plat::psClear, plat::pmCopy};
        fBarCode->SetBlackColor(bar);
        fBarCode->SetWhiteColor(back);
        try {
            fBarCode->Render(content, canvas, target, data);
        } catch (const plat::Exception&) {
            // Data the symbology refuses draws no symbol.
        }
        // toBarCode sets the black colour on each use but not the white one, so the item's
        // background has to be taken out of the barcode object here.
        fBarCode->SetWhiteColor(clWhite);
        canvas.brush = savedBrush;
        canvas.pen = savedPen;
        return;
    }
    if (fBitmap.isNull() || key != fBitmapKey) {
        // The symbol is encoded again only when what it shows changed.
        ++fRenderCount;
        // The property object may have changed since the last drawing without fBarCode being told,
        // as after fromField.
        FProperties->toBarCode(*fBarCode);
        if (auto* tall = dynamic_cast<TBarCodeWithHeight*>(fBarCode.get()))
            tall->SetHeightFieldMu(HeightMu());
        fBarCode->PrepText(content, false, data);
        // After PrepText the barcode may hold another shape than the one asked for. The property
        // object and the field's barcode then follow it, so the options show the shape in use.
        if (auto* dm = dynamic_cast<TDataMatrixProps*>(FProperties.get()))
            if (auto* bc = dynamic_cast<TBarCodeDataMatrix*>(fBarCode.get()); bc && bc->Shape() != dm->Shape()) {
                dm->SetShape(bc->Shape());
                if (auto* fbc = dynamic_cast<TBarCodeDataMatrix*>(FProperties->QzFieldBarCode()))
                    fbc->SetShape(bc->Shape());
            }
        // The format has no transparency, so the whole image is filled with the background before
        // the symbol is drawn.
        QImage img(bw, bh, QImage::Format_RGB32);
        img.fill(QColor(plat::GetRValue(back), plat::GetGValue(back), plat::GetBValue(back)));
        {
            // The block ends this canvas before the image is rotated and stored.
            plat::Canvas bc(&img);
            bc.brush = {back, plat::bsClear};
            bc.pen = {back, 1, plat::psClear, plat::pmCopy};
            fBarCode->SetBlackColor(bar);
            fBarCode->SetWhiteColor(back);
            try {
                fBarCode->Render(content, bc, plat::Rect{0, 0, bw, bh}, data);
            } catch (const plat::Exception&) {
                // Data the symbology refuses draws no symbol; the hint still shows.
            }
            // The hint must fit inside a margin of 5 pixels: in a 100 by 60 image it has 90 by 50.
            // If it is too wide or too high, the font height goes from 16 to 12.
            if (text.isEmpty() && !TextHint().isEmpty()) {
                plat::Rect clip{5, 5, bw - 5, bh - 5};
                plat::Font f;
                f.Name = FFont.Name();
                f.Height = -16;
                bc.font = f;
                bc.font.FontColor = plat::RGB(128, 128, 128);
                const plat::Size ext = bc.TextExtent(TextHint());
                if (ext.cx > clip.Right - clip.Left || ext.cy > clip.Bottom - clip.Top)
                    bc.font.Height = -12;
                bc.brush.Style = plat::bsClear;
                bc.DrawText(TextHint(), clip,
                            plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE | plat::DT_WORDBREAK |
                                plat::DT_NOCLIP);
            }
            fBarCode->SetWhiteColor(clWhite);
        }
        if (angle != 0) {
            // Page styles 0 and 1 give RotateBitmap the page colour; other styles, or an item
            // outside a design box, give it white.
            const TColor pageBack =
                FDesignBox && (int(FDesignBox->PageStyle()) == 0 || int(FDesignBox->PageStyle()) == 1)
                    ? FDesignBox->PageColor()
                    : clWhite;
            RotateBitmap(img, angle, pageBack);
        }
        // Stored at the end because SetShape above can reach toField, which would clear a bitmap
        // stored earlier.
        fBitmap = img;
        fBitmapKey = key;
    }
    canvas.Draw(r.Left, r.Top, fBitmap);
}

// ---- fixed and data barcode items ----

QString TDesignBarCodeFixed::getClassDescription() const { return BarCodeNames[BarcodeType()]; }

// The text also becomes the caption, and SetCaption passes it on to the field's barcode. The
// field's fixed text is set separately, as it is not one of the options.
void TDesignBarCodeFixed::SetText(const QString& t)
{
    TDesignBarCode::SetText(t);
    FProperties->SetCaption(t);
    if (auto* f = QzBarCodeField())
        f->SetFixedText(t);
}

QString TDesignBarCodeField::getClassDescription() const { return BarCodeNames[BarcodeType()]; }

// With an event set, its answer is used even when it is empty, and the stored text is ignored. The
// cast is needed because the event takes an item that is not const.
QString TDesignBarCodeField::GetText() const
{
    if (fOnGetText) {
        QString s;
        fOnGetText(const_cast<TDesignBarCodeField*>(this), s);
        return s;
    }
    return TDesignBarCode::GetText();
}

// The event hears of the new text first; the item then stores it as well, so a text remains if the
// event is removed.
void TDesignBarCodeField::SetText(const QString& t)
{
    if (fOnSetText)
        fOnSetText(this, t);
    TDesignBarCode::SetText(t);
}

// Calls the event directly because GetBarCodeData would store the answer first, and SetBarCodeData
// would then find no difference and skip the invalidation.
void TDesignBarCodeField::RefreshData()
{
    if (OnGetBarCodeData())
        SetBarCodeData(OnGetBarCodeData()(this));
}

void TDesignBarCodeField::Paint(plat::Canvas& canvas)
{
    // The cache key holds the text and data the events give now, so a data
    // item shows new data without encoding unchanged data again.
    TDesignBarCode::Paint(canvas);
}

// The check keeps the property table from being filled twice, since CreateBarCodeProps may have
// come here earlier. A property class missing from this list makes CreateBarCodeProps return null
// for its name.
void registerDesignItemsBarcodeClasses()
{
    if (propsClasses().isEmpty()) {
        registerProps<TBaseBarCodeProps>();
        registerProps<TBase2DBarCodeProps>();
        registerProps<TCode128Props>();
        registerProps<TCode25Props>();
        registerProps<TCode39Props>();
        registerProps<TEAN8Props>();
        registerProps<TEAN13Props>();
        registerProps<TQRCodeProps>();
        registerProps<TDataMatrixProps>();
        registerProps<TDataMatrixGS1Props>();
        registerProps<TCode128GS1Props>();
    }
    RegisterDesignItemClass<TDesignBarCode>(QStringLiteral("TDesignBarCode"));
    RegisterDesignItemClass<TDesignBarCodeFixed>(QStringLiteral("TDesignBarCodeFixed"));
    RegisterDesignItemClass<TDesignBarCodeField>(QStringLiteral("TDesignBarCodeField"));
}
