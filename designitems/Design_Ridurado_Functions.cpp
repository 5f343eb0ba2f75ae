#include "designitems/Design_Ridurado_Functions.h"

#include "designer/DesignBox.h"
#include "designer/DesignBoxLine.h"
#include "designer/DesignBoxText.h"
#include "designitems/Design_Ridurado_Items.h"
#include "document/JobInfo.h"
#include "document/LabSet.h"
#include "foundation/PrnRec.h"
#include "platform/json/Json.h"

#include <QHash>
#include <QMutex>

namespace {

// The block of workshop properties, group by group in the order documents carry them.
void writeDataGroup(const IDataObject& d, plat::JsonObject& json)
{
    json.set(QStringLiteral("buildIndex"), d.GetBuildIndex());
    json.set(QStringLiteral("listIndex"), d.GetListIndex());
}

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

void WriteWorkshopItemJson(const TDesignBoxBaseItem& item, plat::JsonObject& json)
{
    if (const auto* t = dynamic_cast<const ITemplateObject*>(&item))
        json.set(QStringLiteral("isHeader"), t->GetisHeader());
    if (const auto* n = dynamic_cast<const INamedObject*>(&item)) {
        json.set(QStringLiteral("userName"), n->Getusername());
        json.set(QStringLiteral("classDescription"), n->getClassDescription());
    }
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
        if (const auto* brick = dynamic_cast<const TDesignLabelBrick*>(fo->GetContainer()))
            json.set(QStringLiteral("inHeader"), brick->GetisHeader());
        json.set(QStringLiteral("baseFieldID"), FieldIDToText(fo->GetBaseField()));
    }
}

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
        if (readInt(json, QStringLiteral("dataIndex"), v))
            l->SetDataIndex(v);
    }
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

QString FieldIDToText(const TQzBaseField* field)
{
    if (!field)
        return QStringLiteral("00000000");
    // A serial number per field object: unique among the live fields (a
    // freed field's address given to a new one may bring its number back).
    static QMutex mutex;
    static QHash<const void*, uint32_t> ids;
    static uint32_t next = 1;
    QMutexLocker lock(&mutex);
    auto it = ids.find(field);
    if (it == ids.end())
        it = ids.insert(field, next++);
    return QStringLiteral("%1").arg(*it, 8, 16, QLatin1Char('0')).toUpper();
}

QString GetItemBaseFieldID(const TDesignBoxBaseItem& item)
{
    const auto* fo = dynamic_cast<const IFieldObject*>(&item);
    if (!fo || !fo->GetBaseField())
        return QString();
    return FieldIDToText(fo->GetBaseField());
}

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

bool ConstrainItemToContainer(TDesignBoxBaseItem* item, TDesignBoxBaseItem* container)
{
    if (!item || !container || item->ConstraintMode() != TConstraintMode::cmNone)
        return false;
    const TRectF c = item->ConstraintRect();
    if (c.Width() == 0 || c.Height() == 0)
        return false;
    const TRect ir = item->BoundsRectMu(), cr = container->BoundsRectMu();
    const bool overlap = ir.Left < cr.Right && cr.Left < ir.Right && ir.Top < cr.Bottom && cr.Top < ir.Bottom;
    if (overlap)
        return false;
    int32_t left = ir.Left, top = ir.Top;
    if (ir.Left < cr.Left)
        left = cr.Left;
    else if (ir.Left > cr.Right)
        left = cr.Left + cr.Width() - ir.Width();
    if (ir.Top < cr.Top)
        top = cr.Top;
    else if (ir.Top > cr.Bottom)
        top = cr.Top + cr.Height() - ir.Height();
    item->SetPos(left / 1000.0, top / 1000.0);
    return true;
}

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
    if (auto* set = dynamic_cast<TFieldSet*>(field->parent())) {
        set->SortControlsByPosition();
        set->UpdatePositions();
    }
    if (zOrder < 0)
        zOrder = 0;
    item->EndUpdate();
}

void FitTextItemFont(TDesignBoxBaseItem* item, plat::Canvas& canvas, bool force)
{
    auto* t = dynamic_cast<TDesignBoxItemBaseText*>(item);
    if (!t || t->TextAutoSize() == TDesignTextAutoSize::tasStretch)
        return;
    t->BeginUpdate();
    if (dynamic_cast<IFixedTextFieldObject*>(item))
        t->SetTextAutoSize(TDesignTextAutoSize::tasFont);
    else if (!t->GetText().isEmpty())
        t->SetTextAutoSize(TDesignTextAutoSize::tasNone);
    else
        t->SetTextAutoSize(t->TextHint().isEmpty() ? TDesignTextAutoSize::tasNone : TDesignTextAutoSize::tasFont);
    auto* q = dynamic_cast<IQzDesignText*>(item);
    const bool resized = t->SizeOffset().x != 0 || t->SizeOffset().y != 0;
    if (q && t->TextAutoSize() == TDesignTextAutoSize::tasNone && (resized || force) && q->GetSizeToMax() &&
        !q->GetMaxString().isEmpty()) {
        ApplyDesignFont(canvas, t->Font(), t->Font().Size());
        QString s = q->GetMaxString();
        if (t->CharMods().Contains(TDesignCharMod::cmSlashZero) && !t->GetText().trimmed().isEmpty())
            s.replace(QLatin1Char('0'), QChar(0x00D8));
        const double scale = t->DesignBoxParent() ? t->DesignBoxParent()->Scale() : t->Scale();
        const TRect mu = t->BoundsRectMuSized();
        t->Font().sizeToRect(s, canvas, scale, std::abs(mu.Width()), std::abs(mu.Height()));
        const int32_t size = t->Font().FitSize();
        t->Font().SetSize(size);
        t->SetFitSize(size);
    }
    t->EndUpdate();
}

TColor getBuildColour(int32_t row)
{
    return BuildColourTable[size_t(((row % 8) + 8) % 8)];
}
