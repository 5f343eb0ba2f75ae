/*
 * Moves workshop state between three places: design items, their JSON and the job's fields.
 * Functions take a general item and probe it with dynamic_cast, so an item without the wanted
 * interface or base class skips that part. ApplyTextFieldToItem, ApplyShapeFieldStyle and
 * ApplyLegacyShape carry a field's look to an item; TextItemToField and ShapeItemToField carry
 * edits back, so a property changed in one direction usually needs its counterpart changed too.
 * The small font, pen and brush converters serve both directions. The one state kept between calls
 * is the table of field serial numbers in FieldIDToText.
 */
#include "designitems/Design_Ridurado_Functions.h"

#include "barcodes/BarData.h"
#include "barcodes/functions_ecc200.h"
#include "designer/DesignBox.h"
#include "designer/DesignBoxLine.h"
#include "designer/DesignBoxText.h"
#include "designitems/Design_Ridurado_Items.h"
#include "designer/DesignBoxUnits.h"
#include "designitems/constants_design.h"
#include "document/GraphicField.h"
#include "document/JobInfo.h"
#include "document/ShapeFields.h"
#include "document/TextField.h"
#include "document/LabSet.h"
#include "foundation/PrnRec.h"
#include "platform/json/Json.h"

#include <QHash>
#include <QImage>
#include <QMutex>

namespace {

// The block of workshop properties, group by group in the order documents carry them.
void writeDataGroup(const IDataObject& d, plat::JsonObject& json)
{
    json.set(QStringLiteral("buildIndex"), d.GetBuildIndex());
    json.set(QStringLiteral("listIndex"), d.GetListIndex());
}

// Like the two readers below, returns false and leaves out untouched when the key is missing or
// has another type, so callers keep their current value. A number not stored as an integer is cut
// towards zero: 2.7 gives 2.
bool readInt(const plat::JsonObject& json, const QString& key, int32_t& out)
{
    const plat::JsonValue* v = json.find(key);
    if (!v || !v->isNumber())
        return false;
    out = v->isInt() ? int32_t(v->toInt64()) : int32_t(v->toDouble());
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

bool readString(const plat::JsonObject& json, const QString& key, QString& out)
{
    const plat::JsonValue* v = json.find(key);
    if (!v || !v->isString())
        return false;
    out = v->toString();
    return true;
}

} // namespace

// Each interface the item implements adds its own group of keys, and the order of the blocks sets
// the order of the keys. classDescription, inHeader and baseFieldID are output only:
// ReadWorkshopItemJson does not take them back.
void WriteWorkshopItemJson(const TDesignBoxBaseItem& item, plat::JsonObject& json)
{
    if (const auto* t = dynamic_cast<const ITemplateObject*>(&item))
        json.set(QStringLiteral("isHeader"), t->GetisHeader());
    if (const auto* n = dynamic_cast<const INamedObject*>(&item)) {
        json.set(QStringLiteral("userName"), n->Getusername());
        json.set(QStringLiteral("classDescription"), n->getClassDescription());
    }
    // Looked up ahead of the data group because a dynamic field object is also an IDataObject. The
    // !dyn test below leaves its build and list index to the later dyn block, which puts them
    // after the label indexes and next to the row index.
    const auto* dyn = dynamic_cast<const IDynamicFieldObject*>(&item);
    if (const auto* d = dynamic_cast<const IDataObject*>(&item); d && !dyn)
        writeDataGroup(*d, json);
    if (const auto* f = dynamic_cast<const IFixedTextFieldObject*>(&item))
        json.set(QStringLiteral("fixedText"), f->GetFixedText());
    if (const auto* l = dynamic_cast<const ILabelObject*>(&item)) {
        json.set(QStringLiteral("labelIndex"), l->GetLabelIndex());
        json.set(QStringLiteral("dataIndex"), l->GetDataIndex());
    }
    if (dyn) {
        writeDataGroup(*dyn, json);
        json.set(QStringLiteral("rowIndex"), dyn->GetRowIndex());
        json.set(QStringLiteral("useBuildColours"), dyn->GetUseBuildColours());
        json.set(QStringLiteral("counterName"), dyn->GetCounterName());
    }
    if (const auto* q = dynamic_cast<const IQzDesignText*>(&item)) {
        json.set(QStringLiteral("maxString"), q->GetMaxString());
        json.set(QStringLiteral("sizeToMax"), q->GetSizeToMax());
    }
    if (const auto* fo = dynamic_cast<const IFieldObject*>(&item)) {
        json.set(QStringLiteral("zOrder"), fo->GetZOrder());
        json.set(QStringLiteral("altered"), fo->GetAltered());
        // A null container or one that is not a label brick fails the cast, and the key is then
        // left out rather than written as false.
        if (const auto* brick = dynamic_cast<const TDesignLabelBrick*>(fo->GetContainer()))
            json.set(QStringLiteral("inHeader"), brick->GetisHeader());
        json.set(QStringLiteral("baseFieldID"), FieldIDToText(fo->GetBaseField()));
    }
}

// Sets just the properties whose key is present with the right type; everything else on the item
// keeps its value, so a partial object is acceptable input.
void ReadWorkshopItemJson(TDesignBoxBaseItem& item, const plat::JsonObject& json)
{
    if (auto* t = dynamic_cast<ITemplateObject*>(&item)) {
        bool b = false;
        if (readBool(json, QStringLiteral("isHeader"), b))
            t->SetisHeader(b);
    }
    if (auto* n = dynamic_cast<INamedObject*>(&item)) {
        QString s;
        if (readString(json, QStringLiteral("userName"), s))
            n->Setusername(s);
    }
    auto* dyn = dynamic_cast<IDynamicFieldObject*>(&item);
    // buildIndex acts as the marker of the whole group: without it listIndex is ignored as well.
    // Dynamic items are left to their own block below, which looks for a different marker.
    if (auto* d = dynamic_cast<IDataObject*>(&item); d && !dyn && json.find(QStringLiteral("buildIndex"))) {
        int32_t v = d->GetBuildIndex();
        if (readInt(json, QStringLiteral("buildIndex"), v))
            d->SetBuildIndex(v);
        v = d->GetListIndex();
        if (readInt(json, QStringLiteral("listIndex"), v))
            d->SetListIndex(v);
    }
    if (auto* f = dynamic_cast<IFixedTextFieldObject*>(&item)) {
        QString s;
        if (readString(json, QStringLiteral("fixedText"), s))
            f->SetFixedText(s);
    }
    if (auto* l = dynamic_cast<ILabelObject*>(&item)) {
        int32_t v = 0;
        if (readInt(json, QStringLiteral("labelIndex"), v))
            l->SetLabelIndex(v);
        // Reusing v is harmless, because the setter runs only after a successful read has
        // overwritten it.
        if (readInt(json, QStringLiteral("dataIndex"), v))
            l->SetDataIndex(v);
    }
    // useBuildColours marks the dynamic group. An object lacking it changes none of the five
    // properties here, even if buildIndex or rowIndex is present.
    if (dyn && json.find(QStringLiteral("useBuildColours"))) {
        int32_t v = 0;
        if (readInt(json, QStringLiteral("buildIndex"), v))
            dyn->SetBuildIndex(v);
        if (readInt(json, QStringLiteral("listIndex"), v))
            dyn->SetListIndex(v);
        if (readInt(json, QStringLiteral("rowIndex"), v))
            dyn->SetRowIndex(v);
        bool b = false;
        if (readBool(json, QStringLiteral("useBuildColours"), b))
            dyn->SetUseBuildColours(b);
        QString s;
        if (readString(json, QStringLiteral("counterName"), s))
            dyn->SetCounterName(s);
    }
    // sizeToMax is read only when maxString is there too, since the writer always puts out the two
    // together.
    if (auto* q = dynamic_cast<IQzDesignText*>(&item); q && json.find(QStringLiteral("maxString"))) {
        QString s;
        if (readString(json, QStringLiteral("maxString"), s))
            q->SetMaxString(s);
        bool b = false;
        if (readBool(json, QStringLiteral("sizeToMax"), b))
            q->SetSizeToMax(b);
    }
    if (auto* fo = dynamic_cast<IFieldObject*>(&item)) {
        int32_t z = 0;
        if (readInt(json, QStringLiteral("zOrder"), z))
            fo->SetZOrder(z);
        bool b = false;
        if (readBool(json, QStringLiteral("altered"), b))
            fo->SetAltered(b);
    }
}

// Numbers are handed out on first request and kept for the run of the program, so they identify a
// field within one session and mean nothing in a later one.
QString FieldIDToText(const TQzBaseField* field)
{
    if (!field)
        return QStringLiteral("00000000");
    // A serial number per field object: unique among the live fields (a
    // freed field's address given to a new one may bring its number back).
    static QMutex mutex;
    static QHash<const void*, uint32_t> ids;
    // Counting starts at 1 so that no field gets the all-zero text that stands for a null pointer.
    static uint32_t next = 1;
    // Held to the end of the function, since the lookup, the insert, the counter step and the
    // final read through the iterator must not interleave with another thread's insert.
    QMutexLocker lock(&mutex);
    auto it = ids.find(field);
    if (it == ids.end())
        it = ids.insert(field, next++);
    // Padded to eight hex digits: the 26th field asked for gets "0000001A".
    return QStringLiteral("%1").arg(*it, 8, 16, QLatin1Char('0')).toUpper();
}

QString GetItemBaseFieldID(const TDesignBoxBaseItem& item)
{
    const auto* fo = dynamic_cast<const IFieldObject*>(&item);
    if (!fo || !fo->GetBaseField())
        return QString();
    return FieldIDToText(fo->GetBaseField());
}

// Takes the first non-empty name from the field's description, then the item's user name, then the
// class name. A field with an empty description therefore still falls through to the user name.
QString WorkshopItemName(const TDesignBoxBaseItem& item)
{
    QString name;
    if (const auto* fo = dynamic_cast<const IFieldObject*>(&item); fo && fo->GetBaseField())
        name = fo->GetBaseField()->FieldDescription();
    if (name.isEmpty())
        if (const auto* n = dynamic_cast<const INamedObject*>(&item))
            name = n->Getusername();
    if (name.isEmpty())
        name = item.ClassName();
    return name;
}

// The pointer refers to the item's own pen, so writing through it changes the item directly; it
// must not be used after the item is gone.
TDesignPen* ItemPen(TDesignBoxBaseItem* item)
{
    if (auto* f = dynamic_cast<TDesignBoxItemFilledShape*>(item))
        return &f->Pen();
    if (auto* l = dynamic_cast<TDesignBoxItemLine*>(item))
        return &l->Pen();
    return nullptr;
}

TDesignBrush* ItemBrush(TDesignBoxBaseItem* item)
{
    if (auto* f = dynamic_cast<TDesignBoxItemFilledShape*>(item))
        return &f->Brush();
    return nullptr;
}

void ApplyJobColourCoding(TDesignBoxBaseItem* item, const TJobInfo* jobInfo)
{
    auto* t = dynamic_cast<TDesignBoxItemBaseText*>(item);
    if (!t || !jobInfo)
        return;
    t->SetColourSchemeBG(jobInfo->FColourBG);
    t->SetColourSchemeFG(jobInfo->FColourFG);
    t->SetColourScheme(jobInfo->FColourType);
    t->SetColourCoded(jobInfo->FColourCoded);
    // The set is copied, changed and stored back, which keeps the other text modifiers as they
    // were. The Exclude branch matters when an item is reused: it clears a resistor mark left by
    // an earlier job. The mark needs both colour coding on and colour type 0.
    TDesignTextMods mods = t->TextMods();
    if (jobInfo->FColourCoded && jobInfo->FColourType == 0)
        mods.Include(TDesignTextMod::tmResistorCoding);
    else
        mods.Exclude(TDesignTextMod::tmResistorCoding);
    t->SetTextMods(mods);
}

void ApplyPrintCharMods(TDesignBoxBaseItem* item, const TPrnRec* prnRec)
{
    auto* t = dynamic_cast<TDesignBoxItemBaseText*>(item);
    if (!t || !prnRec)
        return;
    TDesignCharMods mods = t->CharMods();
    // Switches the mark off as well as on, so applying a record again leaves no stale marks, while
    // character modifiers not listed below survive.
    auto apply = [&mods](TDesignCharMod m, bool on) {
        if (on)
            mods.Include(m);
        else
            mods.Exclude(m);
    };
    apply(TDesignCharMod::cmUnderline6, prnRec->Underline6);
    apply(TDesignCharMod::cmUnderline8, prnRec->Underline8);
    apply(TDesignCharMod::cmUnderline9, prnRec->Underline9);
    apply(TDesignCharMod::cmSlashZero, prnRec->SubZero);
    t->SetCharMods(mods);
}

// Acts only on items whose constraint mode is cmNone and whose constraint rectangle has a real
// width and height. Returns false when it declines, otherwise the result of KeepItemOnContainer.
bool ConstrainItemToContainer(TDesignBoxBaseItem* item, TDesignBoxBaseItem* container)
{
    if (!item || !container || item->ConstraintMode() != TConstraintMode::cmNone)
        return false;
    const TRectF c = item->ConstraintRect();
    if (c.Width() == 0 || c.Height() == 0)
        return false;
    return KeepItemOnContainer(item, container);
}

bool KeepItemOnContainer(TDesignBoxBaseItem* item, TDesignBoxBaseItem* container)
{
    if (!item || !container)
        return false;
    const TRect ir = item->BoundsRectMu(), cr = container->BoundsRectMu();
    // The comparisons are strict, so rectangles that merely share an edge do not count as
    // overlapping. Any real overlap, however small, leaves the item where it is.
    const bool overlap = ir.Left < cr.Right && cr.Left < ir.Right && ir.Top < cr.Bottom && cr.Top < ir.Bottom;
    if (overlap)
        return false;
    // Each axis is handled by itself, and one on which the item starts within the container keeps
    // its coordinate. With a container from 0 to 50000 and an item 10000 wide starting at 60000,
    // left becomes 50000 - 10000 = 40000, so the item's right edge meets the container's.
    int32_t left = ir.Left, top = ir.Top;
    if (ir.Left < cr.Left)
        left = cr.Left;
    else if (ir.Left > cr.Right)
        left = cr.Left + cr.Width() - ir.Width();
    if (ir.Top < cr.Top)
        top = cr.Top;
    else if (ir.Top > cr.Bottom)
        top = cr.Top + cr.Height() - ir.Height();
    // The bounds are in thousandths of the unit SetPos takes: 40000 becomes 40.0.
    item->SetPos(left / 1000.0, top / 1000.0);
    return true;
}

// zOrder is both input and output: a negative value is handed to the field as it is, and the
// caller's variable is then raised to 0. On the early returns, with no item, no field or an item
// already updating, it stays unchanged.
void SetFieldZOrder(TDesignBoxBaseItem* item, int32_t& zOrder)
{
    if (!item || item->isUpdating())
        return;
    auto* fo = dynamic_cast<IFieldObject*>(item);
    TQzBaseField* field = fo ? fo->GetBaseField() : nullptr;
    if (!field)
        return;
    item->BeginUpdate();
    field->SetPosition(zOrder);
    // Sorting has to follow SetPosition, since it orders the set by the position just given;
    // UpdatePositions then runs on the sorted set. A field whose parent is not a TFieldSet just
    // keeps its new position.
    if (auto* set = dynamic_cast<TFieldSet*>(field->parent())) {
        set->SortControlsByPosition();
        set->UpdatePositions();
    }
    if (zOrder < 0)
        zOrder = 0;
    item->EndUpdate();
}

// Works in two steps: it first picks the auto-size mode from the kind of item and its text, then,
// for data items sized to their maximum string, computes a font size that fits that string.
// Stretched items are left alone entirely.
void FitTextItemFont(TDesignBoxBaseItem* item, plat::Canvas& canvas, bool force)
{
    auto* t = dynamic_cast<TDesignBoxItemBaseText*>(item);
    if (!t || t->TextAutoSize() == TDesignTextAutoSize::tasStretch)
        return;
    t->BeginUpdate();
    // Fixed text always fits its font to the box. Other items do so only while they have no text
    // but do have a hint; with real text, or with neither, the mode is tasNone and the size comes
    // from the step below, if that applies.
    if (dynamic_cast<IFixedTextFieldObject*>(item))
        t->SetTextAutoSize(TDesignTextAutoSize::tasFont);
    else if (!t->GetText().isEmpty())
        t->SetTextAutoSize(TDesignTextAutoSize::tasNone);
    else
        t->SetTextAutoSize(t->TextHint().isEmpty() ? TDesignTextAutoSize::tasNone : TDesignTextAutoSize::tasFont);
    auto* q = dynamic_cast<IQzDesignText*>(item);
    // A non-zero size offset means the box is being resized. Without a resize the font is refitted
    // only when the caller passes force.
    const bool resized = t->SizeOffset().x != 0 || t->SizeOffset().y != 0;
    if (q && t->TextAutoSize() == TDesignTextAutoSize::tasNone && (resized || force) && q->GetSizeToMax() &&
        !q->GetMaxString().isEmpty()) {
        ApplyDesignFont(canvas, t->Font(), t->Font().Size());
        QString s = q->GetMaxString();
        // Zeros are measured as the slashed O (U+00D8) when the slash-zero mark is on, so the
        // measured width belongs to the slashed character. Blank text skips the replacement.
        if (t->CharMods().Contains(TDesignCharMod::cmSlashZero) && !t->GetText().trimmed().isEmpty())
            s.replace(QLatin1Char('0'), QChar(0x00D8));
        const double scale = t->DesignBoxParent() ? t->DesignBoxParent()->Scale() : t->Scale();
        // Takes the bounds with the pending size offset included; abs below keeps width and height
        // positive if the rectangle is turned inside out.
        const TRect mu = t->BoundsRectMuSized();
        t->Font().sizeToRect(s, canvas, scale, std::abs(mu.Width()), std::abs(mu.Height()));
        // Read after sizeToRect, which leaves its result in the font. The size then goes both into
        // the font and into the item's fit size, which TextItemToField later writes to the field.
        const int32_t size = t->Font().FitSize();
        t->Font().SetSize(size);
        t->SetFitSize(size);
    }
    t->EndUpdate();
}

// The double modulo keeps the index within 0 to 7 for negative rows too: row 10 gives entry 2, and
// row -1 gives -1 + 8 = 7, where a plain % would index outside the table.
TColor getBuildColour(int32_t row)
{
    return BuildColourTable[size_t(((row % 8) + 8) % 8)];
}

// ---- design fonts, pens and brushes against the job's ----

TDesignFont DesignFontFromField(const plat::Font& f)
{
    TDesignFont d;
    d.SetName(f.Name);
    d.SetSize(f.Size());
    d.SetColor(f.FontColor);
    // Only the low four style bits exist on the design side; DesignFontToField replaces just those
    // four.
    d.SetStyle(TFontStyles::fromBits(f.Style & 0xF));
    return d;
}

void DesignFontToField(const TDesignFont& d, plat::Font& f)
{
    f.Name = d.Name();
    f.SetSize(d.Size());
    f.FontColor = d.Color();
    // Keeps the style bits above the low four, which the design font does not carry. The caller
    // must therefore pass in the field's present font, not a fresh one, to preserve them.
    f.Style = (f.Style & ~0xFu) | (d.Style().bits() & 0xF);
}

void DesignPenFromField(const plat::Pen& p, TDesignPen& d)
{
    d.SetColor(p.PenColor);
    d.SetWidth(p.Width);
    // Converted by number, here and in the other pen and brush converters, so the design and
    // platform enums must keep matching values; reordering one of them would silently change
    // styles.
    d.SetStyle(TPenStyle(int(p.Style)));
}

// The pen comes in by value as a starting point: colour, width and style are replaced, and
// anything else in it is returned as it was.
plat::Pen DesignPenToField(const TDesignPen& d, plat::Pen p)
{
    p.PenColor = d.Color();
    p.Width = d.Width();
    p.Style = plat::PenStyle(int(d.Style()));
    return p;
}

void DesignBrushFromField(const plat::Brush& b, TDesignBrush& d)
{
    d.SetColor(b.BrushColor);
    d.SetStyle(TBrushStyle(int(b.Style)));
}

plat::Brush DesignBrushToField(const TDesignBrush& d)
{
    return plat::Brush{d.Color(), plat::BrushStyle(int(d.Style()))};
}

// ---- copies between items and job fields ----

void ApplyTextFieldToItem(TDesignBoxBaseItem* item, const TJobInfo* jobInfo, TQzBaseField* field)
{
    auto* t = dynamic_cast<TDesignBoxItemBaseText*>(item);
    if (!t || !field)
        return;
    ApplyPrintCharMods(item, &PrnRec());
    ApplyJobColourCoding(item, jobInfo);
    t->SetAngle(field->Rotation());
    auto* tf = dynamic_cast<TQzTextField*>(field);
    TDesignTextAutoSize autoSize = TDesignTextAutoSize::tasNone;
    // Stretching wins over fitting. Fitting is shown as tasFont only for fixed text without a
    // counter name; a data field with FitMe on stays at tasNone, which is why TextItemToField
    // cannot read its fitting from the auto size.
    if (field->StretchToBorder)
        autoSize = TDesignTextAutoSize::tasStretch;
    else if (tf && tf->CounterName().isEmpty() && !tf->FixedText().isEmpty() && tf->FitMe())
        autoSize = TDesignTextAutoSize::tasFont;
    t->SetTextAutoSize(autoSize);
    if (!tf)
        return;
    t->SetClipped(tf->Clipped());
    t->SetLayout(tf->Layout());
    t->SetCharSpacing(tf->CharSpacingPc());
    t->SetCharWidth(tf->CharWidthPc());
    t->SetTextBackgroundStyle(tf->BackgroundType());
    DesignBrushFromField(tf->Brush(), t->Brush());
    // Must follow the brush copy: the field's background colour replaces the colour that came with
    // its brush.
    t->Brush().SetColor(tf->BGColor());
    DesignPenFromField(tf->Pen(), t->Pen());
    t->SetCharAngle(tf->CharRotation());
    TDesignFont font = DesignFontFromField(tf->GetFont());
    // A field never fitted yet has no fit size: it shows its own size.
    font.SetSize(tf->FitMe() && tf->GetFitSize() > 0 ? tf->GetFitSize() : tf->GetFont().Size());
    t->SetFont(font);
    t->SetFitSize(tf->GetFitSize());
    if (auto* q = dynamic_cast<IQzDesignText*>(item))
        q->SetOwnFont(tf->OwnFont());
    t->SetAlignment(AlignmentFromStr(tf->Alignment()));
}

void TextItemToField(TDesignBoxBaseItem* item, TQzTextField* field)
{
    auto* t = dynamic_cast<TDesignBoxItemBaseText*>(item);
    if (!t || !field)
        return;
    if (auto* f = dynamic_cast<IFixedTextFieldObject*>(item))
        field->SetFixedText(f->GetFixedText());
    auto* q = dynamic_cast<IQzDesignText*>(item);
    // Read before the font is set: a bound item reads the field's own-font
    // flag, which taking a font turns on.
    const bool ownFont = q ? q->GetOwnFont() : field->OwnFont();
    // Starts from the field's own font so that DesignFontToField can keep the style bits the
    // design font lacks.
    plat::Font font = field->GetFont();
    DesignFontToField(t->Font(), font);
    field->SetFont(&font);
    field->SetFitSize(t->FitSize());
    field->SetGivenSize(t->Font().Size());
    // A data item shows fitting as size-to-max with auto size none, so its
    // fitting comes from size-to-max; taking it from the auto size would
    // turn fitting off at every write-back.
    if (q && !dynamic_cast<IFixedTextFieldObject*>(item))
        field->SetFitMe(q->GetSizeToMax());
    else
        field->SetFitMe(t->TextAutoSize() == TDesignTextAutoSize::tasFont);
    field->SetClipped(t->Clipped());
    field->SetCharSpacingPc(t->CharSpacing());
    field->SetCharWidthPc(t->CharWidth());
    field->SetLayout(t->Layout());
    field->SetAlignment(AlignmentText(t->Alignment()));
    field->SetCharRotation(t->CharAngle());
    // Restores the flag read above, so it has to stay after SetFont, which turns it on.
    field->SetOwnFont(ownFont);
    field->SetBrush(DesignBrushToField(t->Brush()));
    // The field's current pen is passed in so that its other members survive the write-back.
    field->SetPen(DesignPenToField(t->Pen(), field->Pen()));
    field->SetBGColor(t->Brush().Color());
    field->SetbgTransparent(t->TextBackgroundStyle() == TTextBackgroundStyle::tbsClear);
    field->SetBackgroundType(t->TextBackgroundStyle());
}

QString AlignmentText(TAlignment a)
{
    switch (a) {
    case TAlignment::taLeftJustify: return QStringLiteral("Left");
    case TAlignment::taRightJustify: return QStringLiteral("Right");
    default: return QStringLiteral("Centre");
    }
}

// Handles two families of shape field. A TQzBaseShapeField takes pen and brush whole, plus the
// angle of a filled shape; a TQzShapeField takes only one colour and a line width. Pen or brush
// parts the item does not have are left as they are in the field.
void ShapeItemToField(TDesignBoxBaseItem* item, TQzBaseField* field)
{
    if (!item || !field)
        return;
    TDesignPen* pen = ItemPen(item);
    TDesignBrush* brush = ItemBrush(item);
    if (auto* sf = dynamic_cast<TQzBaseShapeField*>(field)) {
        if (pen)
            sf->SetPen(DesignPenToField(*pen, sf->Pen()));
        if (brush)
            sf->SetBrush(DesignBrushToField(*brush));
        if (auto* fs = dynamic_cast<TDesignBoxItemFilledShape*>(item))
            sf->SetRotation(fs->Angle());
    } else if (auto* old = dynamic_cast<TQzShapeField*>(field)) {
        // The single shape colour is taken from the brush, not the pen, which is why
        // ApplyLegacyShape stores it in both.
        if (brush)
            old->SetShapeColor(brush->Color());
        if (pen)
            old->SetmuShapeLineWidth(DesignPixelsToMu(pen->Width(), ScreenPixelsPerInch()));
    }
}

// Does nothing for a TQzShapeField, whose look is set by ApplyLegacyShape instead.
void ApplyShapeFieldStyle(TDesignBoxBaseItem* item, TQzBaseField* field)
{
    auto* sf = dynamic_cast<TQzBaseShapeField*>(field);
    if (!item || !sf)
        return;
    if (TDesignPen* pen = ItemPen(item))
        DesignPenFromField(sf->Pen(), *pen);
    if (TDesignBrush* brush = ItemBrush(item))
        DesignBrushFromField(sf->Brush(), *brush);
}

void ApplyLegacyShape(TDesignBoxBaseItem* item, TQzBaseField* field)
{
    auto* shape = dynamic_cast<TDesignBoxItemFilledShape*>(item);
    auto* old = dynamic_cast<TQzShapeField*>(field);
    if (!shape || !old)
        return;
    // The shape is drawn as an outline: a clear brush, with a solid pen in the shape colour.
    shape->Brush().SetStyle(TBrushStyle::bsClear);
    // The write-back takes the shape colour from the brush: keep it there too
    // (the brush is clear), or the colour would be lost on the first write-back.
    shape->Brush().SetColor(old->ShapeColor());
    shape->Pen().SetStyle(TPenStyle::psSolid);
    shape->Pen().SetColor(old->ShapeColor());
    if (auto* rect = dynamic_cast<TDesignBoxItemRectangle*>(item)) {
        const TRect px = rect->RectPixels();
        // Roundness starts from the shorter side, in pixels. For a 90 by 60 rectangle, r is 60
        // when ShapeElipse is set, 60 / 3 = 20 when ShapeRectAngle is set as well, and 0 for
        // square corners when ShapeElipse is off. abs allows for a rectangle with swapped edges.
        int32_t r = std::min(std::abs(px.Width()), std::abs(px.Height()));
        if (!old->ShapeElipse())
            r = 0;
        else if (old->ShapeRectAngle())
            r = r / 3;
        rect->SetRoundnessMm(DesignPixelsToMM(ScreenPixelsPerInch(), float(r)));
    }
}

