// What the label stock carries beside the user's design: the template's
// pre-printed lines and shapes, the extra areas of wrap-around and two-part
// stock, and the maker's artwork.
#include "designitems/DesignBoxHelper.h"

#include "designer/DesignBox.h"
#include "designer/DesignBoxCanvas.h"
#include "designer/DesignBoxUnits.h"
#include "designitems/classWorkshopTemplatesEx.h"
#include "designitems/functions_Pardelle.h"
#include "document/GraphicField.h"
#include "document/LabSet.h"
#include "document/TmpSet.h"
#include "foundation/regutils.h"

#include <QDir>
#include <QFileInfo>

namespace {

// One grey serves both the outline and the brush of each stock area, so change it here and the two
// stay alike.
constexpr TColor StockAreaColour = 0x00DCDCDC;

// The cast back to Item holds because the lambda given to Shape creates exactly that class. Shape
// itself deals only in TDesignBoxItemSizable, so Item has to derive from it.
template <class Item>
Item* addStockItem(TDesignBox& box, const TRectF& mm)
{
    return static_cast<Item*>(box.Canvas().Shape([](TDesignBox* b) -> TDesignBoxItemSizable* { return new Item(b); }, mm));
}

// Field positions are relative to the cut template, and both are in micrometres. A cut template at
// 10000 with a field at 2500 that is 30000 wide gives left 12.5 and right 42.5 mm.
TRectF fieldRectMM(const TDesignBoxBaseItem& cut, const TQzBaseField& f)
{
    const double left = (cut.muPos().x + f.muLeft()) / 1000.0, top = (cut.muPos().y + f.muTop()) / 1000.0;
    return {float(left), float(top), float(left + f.muWidth() / 1000.0), float(top + f.muHeight() / 1000.0)};
}

// The pre-print definitions a cut template shows: its own when it carries
// one (each roll strip has its own lines), else every definition.
std::vector<TLabelDefinition*> prePrintsOf(const TTemplateSet& ts, TDesignBoxBaseItem* cutItem)
{
    TLabelDefinitionSet* set = ts.PrePrintLabelDefinitionset;
    std::vector<TLabelDefinition*> all;
    // A missing set ends the loop before its first pass, so the caller gets an empty list and
    // draws nothing.
    for (int i = 0; set && i < set->NumOfLabelDefinitions(); ++i)
        all.push_back(set->GetLabelDefinition(i));
    const auto* cut = dynamic_cast<TDesignCutTemplate*>(cutItem);
    const auto* ct = cut ? static_cast<const TCutTemplate*>(cut->CutTemplate()) : nullptr;
    // The template's own definition counts only when the same object is also in the set, compared
    // by pointer. A definition from elsewhere, or an item that is no cut template, falls through
    // to the whole list.
    if (ct && ct->LabelDefinition() && std::find(all.begin(), all.end(), ct->LabelDefinition()) != all.end())
        return {ct->LabelDefinition()};
    return all;
}

bool hasDistributorPrefix(const QString& partNumber)
{
    for (const QString& p : DistributorOrderCodePrefixes())
        if (partNumber.startsWith(p, Qt::CaseSensitive))
            return true;
    return false;
}

} // namespace

// Turns the pre-print fields into items placed relative to one cut template and returns the new
// items. A null argument or a set without pre-print gives an empty list. Only lines, rectangles
// and ellipses get an item; other fields are passed over.
TDesignBoxItemArray TDesignBoxHelper::MakePrePrintItems(TDesignBox& box, TTemplateSet* templateSet,
                                                        TDesignBoxBaseItem* cutTemplate)
{
    TDesignBoxItemArray made;
    if (!templateSet || !cutTemplate || !templateSet->PrePrintExists())
        return made;
    // Back to front, so that the front-most field's item lies on top.
    for (TLabelDefinition* def : prePrintsOf(*templateSet, cutTemplate))
        for (int i = def->NumOfFields() - 1; i >= 0; --i) {
            TQzBaseField* f = def->FieldSet->getField(i);
            const TRectF r = fieldRectMM(*cutTemplate, *f);
            TDesignBoxBaseItem* item = nullptr;
            if (auto* line = dynamic_cast<TQzLineField*>(f)) {
                auto* l = addStockItem<TDesignLinePrePrint>(box, r);
                l->SetBaseField(f);
                l->SetPenWidthMM(line->muLineWidth() / 1000.0);
                // The item's angle runs the opposite way to the field's rotation: a field turned
                // by 90 gets 270, and an unturned one gets 360.
                l->SetAngle(360 - line->Rotation());
                item = l;
            } else if (auto* shape = dynamic_cast<TQzShapeField*>(f); shape && (shape->ShapeRectAngle() || shape->ShapeElipse())) {
                TDesignBoxItemFilledShape* s = nullptr;
                if (shape->ShapeRectAngle()) {
                    auto* rect = addStockItem<TDesignRectanglePrePrint>(box, r);
                    rect->SetBaseField(f);
                    s = rect;
                } else {
                    auto* ellipse = addStockItem<TDesignEllipsePrePrint>(box, r);
                    ellipse->SetBaseField(f);
                    s = ellipse;
                }
                s->Brush().SetColor(box.PageColor());
                // With a clear brush only the outline is painted, so whatever lies beneath the
                // shape stays visible.
                s->Brush().SetStyle(TBrushStyle::bsClear);
                s->Pen().SetWidth(DesignMuToPixels(shape->muShapeLineWidth()));
                s->Pen().SetStyle(TPenStyle::psSolid);
                s->Pen().SetColor(shape->ShapeColor());
                item = s;
            }
            if (item) {
                // The empty option set leaves out canPrint, unlike the stock areas and the
                // artwork, which are given it.
                item->SetOptions(TItemOptions{});
                made.push_back(item);
            }
        }
    return made;
}

// Runs MakePrePrintItems for each cut template except header definitions. Templates without a
// definition of their own each get the full set, so three of them with two definitions show six
// definitions' worth of fields.
TDesignBoxItemArray TDesignBoxHelper::AddPrePrintItems(TDesignBox& box, TTemplateSet* templateSet,
                                                       const TDesignBoxItemArray& cutTemplates)
{
    TDesignBoxItemArray all;
    TDesignBoxUpdateGuard b(box);
    for (auto* cut : cutTemplates) {
        const auto* c = dynamic_cast<TDesignCutTemplate*>(cut);
        if (c && c->isHeaderDef())
            continue;
        const TDesignBoxItemArray made = MakePrePrintItems(box, templateSet, cut);
        all.insert(all.end(), made.begin(), made.end());
    }
    return all;
}

// Adds one rectangle per cut template for the stock area that the part number describes. An
// unknown part number returns before anything is added.
TDesignBoxItemArray TDesignBoxHelper::AddLabelStockShapes(TDesignBox& box, const QString& partNumber, bool thermal)
{
    TDesignBoxItemArray made;
    const TWorkshopTemplate* stock = BuiltInWorkshopTemplates().getItemByPartNum(partNumber);
    if (!stock)
        return made;
    TDesignBoxBaseItem* firstBrick = GetFirstLabelBrick(box, -1, false);
    TDesignBoxBaseItem* firstCut = GetFirstCutTemplate(box);
    // The gap is measured once, on the first brick and first cut template, and then used for every
    // template. It is zero when either is missing.
    const double g = firstBrick && firstCut ? firstBrick->TopMM() - firstCut->TopMM() : 0.0;
    const double w = stock->WidthMM(), h = stock->HeightMM();
    const bool wrapAround = stock->LabelType().compare(QStringLiteral("WA"), Qt::CaseInsensitive) == 0;
    const bool twoPart = stock->LabelType().compare(QStringLiteral("2P"), Qt::CaseInsensitive) == 0;
    // The prefix matters only for wrap-around stock; on other types it changes nothing.
    const bool distributor = wrapAround && hasDistributorPrefix(partNumber);

    TDesignBoxUpdateGuard b(box);
    for (auto* c : GetCutTemplates(box, false)) {
        const double cl = c->LeftMM(), ct = c->TopMM(), cw = c->WidthMM(), ch = c->HeightMM();
        // Stock that is neither wrap-around nor two-part keeps this default: its full size, laid
        // from the template's top left corner.
        double left = cl, top = ct, right = cl + w, bottom = ct + h;
        if (distributor) {
            // The area starts below the brick with the gap counted twice: a template at 0 with a
            // brick 20 mm high and a gap of 1 gives a top of 22. Without a brick it starts at the
            // template's top.
            top = firstBrick ? ct + firstBrick->HeightMM() + 2 * g : ct;
            right = cl + cw;
            bottom = ct + h - 1;
        } else if (wrapAround) {
            top = ct + ch;
            right = cl + cw;
            // The area ends 1 mm short of the stock height: 60 mm of stock ends 59 mm below the
            // template's top.
            bottom = ct + h - 1;
        } else if (twoPart) {
            // The second part lies after the label in the thermal printer's
            // feed, before it on a sheet.
            left = thermal ? cl + cw : cl - w;
            // Centres the part on the template's height. A part taller than the template gives a
            // negative offset and sticks out equally above and below.
            top = ct + (ch - h) / 2;
            right = left + w;
            bottom = top + h;
        }
        auto* item = addStockItem<TDesignBoxItemRectangleQz>(box, {float(left), float(top), float(right), float(bottom)});
        item->SetOptions(TItemOptions{TItemOption::canPrint});
        item->Pen().SetWidth(1);
        item->Pen().SetStyle(TPenStyle::psSolid);
        item->Pen().SetColor(StockAreaColour);
        item->SetStaticPenWidth(true);
        item->Brush().SetColor(StockAreaColour);
        item->Brush().SetStyle(stock->Transparent() ? TBrushStyle::bsFDiagonal : TBrushStyle::bsClear);
        made.push_back(item);
    }
    return made;
}

// Adds the artwork stored for a part number to the box and returns its items. A missing folder, an
// empty file name, a missing file and a failed load all give the same empty list.
TDesignBoxItemArray TDesignBoxHelper::LoadArtworkItems(TDesignBox& box, const QString& partNumber)
{
    const QDir folder(GetDataFolder() + QStringLiteral("Browser/Artwork"));
    if (!folder.exists())
        return {};
    const QString name = TPardelleFunc::MakeValidFileName(partNumber);
    if (name.isEmpty())
        return {};
    const QString file = folder.filePath(name + QStringLiteral(".bga"));
    if (!QFileInfo(file).isFile())
        return {};
    // Read into a list of its own: a damaged file adds nothing, not half its items.
    TDesignBoxBaseItemList loaded(&box, true);
    try {
        loaded.LoadFromFile(file, true);
    } catch (const plat::Exception&) {
        return {};
    }
    TDesignBoxUpdateGuard b(box);
    box.Canvas().Brush().SetStyle(TBrushStyle::bsClear);
    // The array is a separate copy, so taking items out of the list inside the loop does not
    // disturb the iteration.
    const TDesignBoxItemArray items = loaded.asArray();
    for (auto* item : items) {
        // Each item leaves the temporary list before the box takes it, so it never belongs to both
        // when that list is destroyed.
        loaded.Extract(item);
        box.Items().Append(item);
        // This replaces the options read from the file, whatever they were.
        item->SetOptions(TItemOptions{TItemOption::canPrint});
        if (auto* text = dynamic_cast<TDesignBoxItemBaseText*>(item))
            text->SetTextBackgroundStyle(TTextBackgroundStyle::tbsClear);
    }
    return items;
}
