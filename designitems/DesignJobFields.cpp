// Every field of every label on the page as a design item bound to its job
// field; all labels showing one field get their own item (twins).
#include "designitems/DesignBoxHelper.h"

#include "designer/DesignBox.h"
#include "designer/DesignBoxCanvas.h"
#include "designitems/constants_design.h"
#include "document/BarCodeField.h"
#include "document/CNTSet.h"
#include "document/CntSetHelpers.h"
#include "document/GraphicField.h"
#include "document/GraphicPool.h"
#include "document/JobInfo.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/NamedControlHelper.h"
#include "document/ShapeFields.h"
#include "document/TextField.h"
#include "barcodes/FldObjData.h"
#include "barcodes/SymbolsClass.h"
#include "foundation/PrnRec.h"
#include "platform/rtl/Exception.h"

namespace {

using NH = TNamedControlHelper;

// A light grey with three equal channels of 220, given to the pens of items that are not shapes.
constexpr TColor FieldOutlineColour = 0x00DCDCDC;

// A missing pool, an empty name and a failed load all end in a null image, so callers need just
// the one isNull test. The image is returned by value and outlives the picture object freed here.
QImage poolPicture(TGraphicPool* pool, const QString& name)
{
    if (!pool || name.isEmpty())
        return {};
    std::unique_ptr<TPicture> p = pool->GraphicFromFile(name, false, false);
    return p ? p->Image() : QImage();
}

// The shape item of a shape field's class.
TDesignBoxBaseItem* makeShapeItem(TDesignBox* box, const TQzBaseShapeField* f)
{
    // The first matching class wins, so a field class derived from another one in this chain has
    // to be tested before its base.
    if (dynamic_cast<const TQzEllipseField*>(f))
        return new TDesignEllipseField(box);
    if (dynamic_cast<const TQzPolygonField*>(f))
        return new TDesignPolygonField(box);
    if (dynamic_cast<const TQzTriangleField*>(f))
        return new TDesignTriangleField(box);
    if (dynamic_cast<const TQzArrowField*>(f))
        return new TDesignArrowField(box);
    if (dynamic_cast<const TQzStarField*>(f))
        return new TDesignStarField(box);
    if (dynamic_cast<const TQzDividerField*>(f))
        return new TDesignDividerField(box);
    if (dynamic_cast<const TQzLineFieldEx*>(f))
        return new TDesignLineField(box);
    if (dynamic_cast<const TQzGridField*>(f))
        return new TDesignGridField(box);
    if (dynamic_cast<const TQzThunderboltField*>(f))
        return new TDesignThunderboltField(box);
    if (dynamic_cast<const TQzElectricGroundField*>(f))
        return new TDesignElectricalGroundField(box);
    // Plain rectangles end up here, and so does any shape class not tested above.
    return new TDesignRectangleField(box);
}

TDesignTextCase itemTextCase(TTextCase c)
{
    switch (c) {
    case ttcUpper: return TDesignTextCase::tcUpper;
    case ttcLower: return TDesignTextCase::tcLower;
    default: return TDesignTextCase::tcNone;
    }
}

// Editing is left out on purpose of the common set: MakeFieldItem adds canEdit for fixed texts and
// fixed barcodes.
constexpr TItemOptions FieldItemOptions{TItemOption::canSize, TItemOption::canMove, TItemOption::canDelete,
                                        TItemOption::canSelect, TItemOption::canPrint};

} // namespace

// Replaces the name and the whole style but leaves size and colour as they were. It changes the
// font passed in, so a caller working on a copy must set it back on the item.
void TDesignBoxHelper::ApplySymbolFont(TDesignFont& font, const TSymObject& symbol)
{
    font.SetName(symbol.Name());
    TFontStyles style;
    if (symbol.Bold())
        style.Include(TFontStyle::fsBold);
    if (symbol.Italic())
        style.Include(TFontStyle::fsItalic);
    if (symbol.ULine())
        style.Include(TFontStyle::fsUnderline);
    if (symbol.Strike())
        style.Include(TFontStyle::fsStrikeOut);
    font.SetStyle(style);
}

// Picks the labels that show data, and the headers if asked for, and lets LoadBrickFields make
// their items. The labels must already be on the box, as loadTemplateMB puts them there. The
// result gathers the new items of all labels, which have also been appended to the box.
TDesignBoxItemArray TDesignBoxHelper::LoadLabelFields(TDesignBox& box, TJobSet& job, bool includeHeader,
                                                      TGraphicPool* pool, TColor labelColour, bool fieldOutline,
                                                      bool fieldColouring, const TDesignFieldHandlers& handlers)
{
    TDesignBoxItemArray all;
    TDesignBoxUpdateGuard guard(box);
    // Shared by all labels of this call, because the same counter usually shows on many of them.
    TMaxStringCache maxStrings;
    for (auto* item : box.Items().asArray()) {
        auto* brick = dynamic_cast<TDesignLabelBrick*>(item);
        if (!brick)
            continue;
        // A label brick is expected to be a label object as well; one that is not stops the load
        // with an exception instead of being skipped.
        auto* label = dynamic_cast<ILabelObject*>(item);
        if (!label)
            throw plat::Exception(QStringLiteral("Unexpected template error"));
        if (!label->isDataLabel() || (!includeHeader && label->GetisHeader()))
            continue;
        TDesignBoxItemArray made = LoadBrickFields(box, brick, job, pool, handlers, labelColour, fieldOutline,
                                                   fieldColouring, job.CounterSet, &maxStrings);
        all.insert(all.end(), made.begin(), made.end());
    }
    return all;
}

// Makes the items of one label and appends them to the box. A label without a brick, definition or
// field set gives an empty result.
TDesignBoxItemArray TDesignBoxHelper::LoadBrickFields(TDesignBox& box, TDesignLabelBrick* label, TJobSet& job,
                                                      TGraphicPool* pool, const TDesignFieldHandlers& handlers,
                                                      TColor labelColour, bool fieldOutline, bool fieldColouring,
                                                      TCounterSet* counters, TMaxStringCache* maxStrings)
{
    TDesignBoxItemArray made;
    // The cast is unchecked: the item's data must be the label brick that MakeLabelBrickItem
    // stored there.
    auto* brick = static_cast<TLabelBrick*>(label->GetData());
    TLabelDefinition* def = brick ? brick->LabelDefinition : nullptr;
    if (!def || !def->FieldSet)
        return made;
    TMaxStringCache ownCache;
    // A caller loading a single label may pass no cache; the local one then serves just this call.
    TMaxStringCache& cache = maxStrings ? *maxStrings : ownCache;
    // Runs from the last field to the first, so three fields are made and appended in the order 2,
    // 1, 0. Fields that yield no item are left out.
    for (int i = def->NumOfFields() - 1; i >= 0; --i)
        if (TQzBaseField* field = def->FieldSet->getField(i))
            if (TDesignBoxBaseItem* item = MakeFieldItem(box, label, field, job, pool, handlers, labelColour,
                                                         fieldOutline, fieldColouring, counters, &cache))
                made.push_back(item);
    // The items join the box after the whole label has been worked through.
    for (auto* item : made)
        box.Items().Append(item);
    return made;
}

// Chooses an item class from the field's kind, its counter and the label's role, then applies the
// common settings, then those of the kind. The order matters, since later steps override earlier
// ones. The new item is not yet in the box; adding it is up to the caller. Null means that this
// field shows nothing on this label.
TDesignBoxBaseItem* TDesignBoxHelper::MakeFieldItem(TDesignBox& box, TDesignLabelBrick* label, TQzBaseField* field,
                                                    TJobSet& job, TGraphicPool* pool,
                                                    const TDesignFieldHandlers& handlers, TColor labelColour,
                                                    bool fieldOutline, bool fieldColouring, TCounterSet* counters,
                                                    TMaxStringCache* maxStrings)
{
    auto* brick = label ? static_cast<TLabelBrick*>(label->GetData()) : nullptr;
    TLabelDefinition* def = brick ? brick->LabelDefinition : nullptr;
    if (!def || !field)
        return nullptr;
    TMaxStringCache ownCache;
    TMaxStringCache& cache = maxStrings ? *maxStrings : ownCache;
    const TJobInfo* info = job.JobInfo;
    // The two modes exclude each other: a colour type above 0 paints items in the job's colours,
    // while type 0 asks for resistor coding, and that not on thermal jobs. Where coloured is true,
    // info is known to be non-null.
    const bool coloured = info && info->FColourCoded && info->FColourType > 0;
    const bool resistor = info && info->FColourCoded && info->FColourType == 0 && !job.Thermal();
    // loadTemplateMB gives placeholder labels negative data indexes such as -2 or -5, so they fail
    // this test.
    const bool dataLabel = label->GetDataIndex() >= 0;
    const bool header = def->IsHeader();
    TDesignBox* b = &box;

    // Null when there is no counter set, the field names no counter or the name is not found. Much
    // of what follows treats that as fixed content.
    TCounter* counter =
        counters && !field->CounterName().isEmpty() ? counters->GetCounterByUserName(field->CounterName()) : nullptr;
    const bool images = counter && TCounterHelper::HasImage(*counter);
    auto* textField = dynamic_cast<TQzTextField*>(field);
    auto* barField = dynamic_cast<TQzBarCodeField*>(field);
    auto* graphicField = dynamic_cast<TQzGraphicField*>(field);
    auto* shapeField = dynamic_cast<TQzBaseShapeField*>(field);

    // ---- the item of the field ----
    TDesignBoxBaseItem* item = nullptr;
    QImage picture;
    if (barField) {
        // Without a counter there are no rows to encode, so the barcode is fixed; header barcodes
        // are fixed even when they have one.
        auto* bc = header || !counter ? static_cast<TDesignBarCode*>(new TDesignBarCodeFixed(b))
                                      : new TDesignBarCodeField(b);
        // Needed before fromField below, which reads from the field set here.
        bc->SetBaseField(field);
        bc->SetContainer(label);
        bc->SetBarcodeType(barField->GetBarCodeType());
        if (auto* fixed = dynamic_cast<TDesignBarCodeFixed*>(bc)) {
            bc->fromField();
            fixed->SetTextHint(QStringLiteral("Type barcode data here…"));
            fixed->SetText(barField->FixedText());
        }
        if (bc->Properties())
            bc->Properties()->FromField(barField);
        item = bc;
    } else if (textField) {
        // Tested first, so a header shows its fixed text even if the field has a counter.
        if (header) {
            auto* t = new TDesignHeaderText(b);
            t->SetText(textField->FixedText());
            item = t;
        } else if (counter && images) {
            // A text field whose counter holds images is shown as a picture. If the pool cannot
            // supply it, the counter's name stands in as the file name.
            auto* g = new TDesignGraphicField(b);
            picture = poolPicture(pool, TCounterHelper::GetImgObj(*counter)->FileName());
            if (!picture.isNull())
                g->SetGraphic(picture);
            else
                g->SetFileName(counter->UserName());
            item = g;
        } else if (counter) {
            item = new TDesignTextField(b);
        } else if (dataLabel) {
            // Fixed text is made for labels with a data row. On a placeholder label the item stays
            // null and the method returns without one.
            auto* t = new TDesignFixedText(b);
            t->SetText(textField->FixedText());
            item = t;
        }
    } else if (graphicField) {
        if (dataLabel || header) {
            // An image counter names its own file. A counter without images gives an empty name
            // and so no picture, and with no counter at all the field's counter name is itself the
            // file name.
            const QString name = counter && images ? TCounterHelper::GetImgObj(*counter)->FileName()
                                                   : (counter ? QString() : field->CounterName());
            picture = poolPicture(pool, name);
            // With neither a picture nor a counter there is nothing to show, so no item is made.
            if (!picture.isNull() || counter) {
                auto* g = new TDesignGraphicFixed(b);
                if (!picture.isNull())
                    g->SetGraphic(picture);
                else
                    g->SetFileName(counter->UserName());
                item = g;
            }
        }
    } else if (shapeField) {
        // Shapes hold no data, so they are made whatever the label's role.
        item = makeShapeItem(b, shapeField);
    }
    if (!item)
        return nullptr;

    auto* text = dynamic_cast<TDesignBoxItemBaseText*>(item);
    auto* barcode = dynamic_cast<TDesignBarCode*>(item);
    const bool fixedText = dynamic_cast<TDesignFixedText*>(item) != nullptr; // header text too

    // ---- what every item gets ----
    item->SetOptions(FieldItemOptions);
    // For shapes this is where the base field is set, and their fromField call further down relies
    // on it.
    if (auto* f = dynamic_cast<IFieldObject*>(item)) {
        f->SetBaseField(field);
        f->SetContainer(label);
        f->SetZOrder(field->Position());
    }
    // Whole micrometres inside the label.
    SetItemMuBounds(item, label->muPos().x + field->muLeft(), label->muPos().y + field->muTop(),
                    field->muWidth(), field->muHeight());
    // Texts that are not fixed get a description of the field as their hint; fixed ones are
    // prompted to type instead.
    if (auto* n = dynamic_cast<INamedObject*>(item)) {
        n->Setusername(field->UserName());
        if (text && !dynamic_cast<IFixedTextFieldObject*>(item))
            text->SetTextHint(NH::Description(*field));
    }
    if (fixedText && textField) {
        TItemOptions all = FieldItemOptions;
        all.Include(TItemOption::canEdit);
        item->SetOptions(all);
        // Stretching to the border wins over fitting the font when the field asks for both.
        text->SetTextAutoSize(field->StretchToBorder ? TDesignTextAutoSize::tasStretch
                              : textField->FitMe()   ? TDesignTextAutoSize::tasFont
                                                     : TDesignTextAutoSize::tasNone);
    }
    // The second test leaves out pictures that stand for text fields, which have no graphic field
    // to read from.
    if (auto* g = dynamic_cast<TDesignGraphicFixed*>(item); g && graphicField) {
        // Replaces any file name given when the item was made.
        g->SetFileName(field->CounterName());
        g->SetLockAspect(graphicField->LockAspect());
        g->SetStretch(graphicField->Stretch());
        g->SetCentre(graphicField->Center);
        g->SetStoreImageData(false);
        g->SetShowPlaceholder(false);
    }
    if (coloured)
        if (TDesignBrush* brush = ItemBrush(item))
            brush->SetColor(info->FColourBG);
    // Shapes are left out because their pen is part of the drawing and comes from the field.
    if (!dynamic_cast<IShapeObject*>(item))
        if (TDesignPen* pen = ItemPen(item))
            pen->SetColor(FieldOutlineColour);

    // Barcodes are excluded and have their own block below.
    if (text && !barcode && textField) {
        // Headers are passed no job info, so the job's settings do not reach them by this way.
        ApplyTextFieldToItem(item, header ? nullptr : info, field);
        ApplyPrintCharMods(item, &PrnRec());
        // Comes after the field's font has been applied, so the symbol's font name and style win.
        if (counter && TCounterHelper::HasSymbol(*counter)) {
            TDesignFont font = text->Font();
            ApplySymbolFont(font, *TCounterHelper::GetSymObj(*counter));
            text->SetFont(font);
        }
        // Set after the symbol font, since SetFont would otherwise put back the colour of the
        // copied font.
        if (coloured && !dynamic_cast<TDesignHeaderText*>(item))
            text->Font().SetColor(info->FColourFG);
        // Resistor coding is switched on or off explicitly, so nothing left by the earlier steps
        // decides it.
        TDesignTextMods mods = text->TextMods();
        if (resistor && !header)
            mods.Include(TDesignTextMod::tmResistorCoding);
        else
            mods.Exclude(TDesignTextMod::tmResistorCoding);
        text->SetTextMods(mods);
        if (header) {
            text->SetColourCoded(false);
            text->SetTextHint(QStringLiteral("Header (type here)"));
        }
        text->SetAngle(field->Rotation());
        // Fitting the font is for fixed texts. A data text with FitMe set gets tasNone here and is
        // sized by its longest string through SetSizeToMax below.
        TDesignTextAutoSize size = TDesignTextAutoSize::tasNone;
        if (field->StretchToBorder)
            size = TDesignTextAutoSize::tasStretch;
        else if (textField->FitMe() && dynamic_cast<IFixedTextFieldObject*>(item))
            size = TDesignTextAutoSize::tasFont;
        text->SetTextAutoSize(size);
        text->SetAlignment(AlignmentFromStr(textField->Alignment()));
        text->SetLayout(textField->Layout());
        if (dynamic_cast<IFixedTextFieldObject*>(item) && !header)
            text->SetTextHint(QStringLiteral("Type here…"));
        text->SetTextCase(itemTextCase(textField->TextCase()));
    }
    if (barcode) {
        TItemOptions o = FieldItemOptions;
        if (dynamic_cast<TDesignBarCodeFixed*>(item))
            o.Include(TItemOption::canEdit);
        item->SetOptions(o);
        barcode->SetTextAutoSize(TDesignTextAutoSize::tasNone);
        barcode->SetOnGetBarCodeData(handlers.BarCodeData);
        // The label's colour is used here even in a colour-coded job.
        barcode->Brush().SetColor(labelColour);
    }
    // Filled shapes take the field's pen and brush first; fromField then runs for lines and filled
    // shapes alike.
    if (dynamic_cast<IShapeObject*>(item)) {
        if (auto* s = dynamic_cast<TDesignBoxItemFilledShape*>(item)) {
            ApplyShapeFieldStyle(item, shapeField);
            s->SetShowPlaceholder(false);
        } else if (auto* l = dynamic_cast<TDesignBoxItemLine*>(item)) {
            l->SetShowPlaceholder(false);
        }
        dynamic_cast<IShapeObject*>(item)->fromField();
    }
    // The label's angle turns the item on the canvas only: the field keeps its own rotation.
    if (auto* s = dynamic_cast<TDesignBoxItemFilledShape*>(item)) {
        // The two angles are not added: a field turned by 90 on a label turned by 180 shows at 90.
        // The qualified call in the other branch goes straight to the base class and bypasses any
        // override in the field items.
        if (field->Rotation() != 0)
            s->SetAngle(field->Rotation());
        else
            s->TDesignBoxItemFilledShape::SetAngle(label->Angle());
    }
    // Names count from 1 and indexes from 0, so a name with build 2 and list 1 gives build index 1
    // and list index 0. Fields without a counter carry these numbers in their own name.
    const QString numbersFrom = counter ? counter->UserName() : field->UserName();
    if (auto* d = dynamic_cast<IDataObject*>(item)) {
        d->SetBuildIndex(NH::BuildNumberOfName(numbersFrom) - 1);
        d->SetListIndex(NH::ListNumberOfName(numbersFrom) - 1);
    }
    if (auto* d = dynamic_cast<IDynamicFieldObject*>(item); d && counter) {
        d->SetRowIndex(NH::RowNumberOfName(counter->UserName()) - 1);
        d->SetCounterName(counter->UserName());
    }
    // Linked texts are left with the handlers they have.
    if (auto* v = dynamic_cast<IVirtualText*>(item); v && !v->isLinked()) {
        v->SetOnGetText(handlers.GetText);
        v->SetOnSetText(handlers.SetText);
    }
    if (auto* q = dynamic_cast<IQzDesignText*>(item); q && counter && textField && !barcode) {
        plat::Canvas& canvas = box.Canvas().getCanvas();
        // The longest string is looked up with this canvas, so its font must be set first. A fit
        // size above 0 replaces the font's own size.
        canvas.font = textField->GetFont();
        if (textField->GetFitSize() > 0)
            canvas.font.SetSize(textField->GetFitSize());
        q->SetMaxString(cache.Get(*counter, canvas));
        q->SetSizeToMax(textField->FitMe());
        q->SetOwnFont(textField->OwnFont());
    }
    // Only ever switches writing on for items that have it off; one that already writes is left
    // alone whatever the handlers say.
    if (auto* s = dynamic_cast<IStreamableObject*>(item); s && !s->GetWriteToStream())
        s->SetWriteToStream(handlers.WriteToStream);
    // The item takes over its label's indexes, which is how twins of one field show different
    // rows.
    if (auto* l = dynamic_cast<ILabelObject*>(item)) {
        l->SetLabelIndex(label->GetLabelIndex());
        l->SetDataIndex(label->GetDataIndex());
    }
    if (auto* t = dynamic_cast<TDesignTextField*>(item); t && counter) {
        t->SetUseBuildColours(fieldColouring);
        t->SetShowOutlines(fieldOutline);
    }
    return item;
}
