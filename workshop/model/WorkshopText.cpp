/*
 * Applies text settings to the items of a design box and carries them into the bound fields and
 * the font information the caller holds. The commands that act on the selection mostly gather the
 * items they changed and then hand that list to TDesignBoxHelper, which passes the settings on to
 * the twins. ApplyCharMods and ApplyDefaultFont walk all items of the box instead and leave twins
 * alone. Item kinds are told apart by casts, so an item that lacks the needed interface is skipped
 * rather than treated as an error.
 */
#include "workshop/model/WorkshopText.h"

#include "designer/DesignBox.h"
#include "designer/DesignBoxText.h"
#include "designitems/DesignBoxHelper.h"
#include "designitems/Design_Ridurado_Functions.h"
#include "designitems/Design_Ridurado_Items.h"
#include "designitems/design_FontUtils.h"
#include "barcodes/BarData.h"
#include "document/BarCodeField.h"
#include "document/JobInfo.h"
#include "document/JobSet.h"
#include "document/TextField.h"
#include "foundation/PrnRec.h"
#include "platform/rtl/Format.h"

#include <algorithm>

namespace workshop {

namespace {

// A failed cast gives null, and so does a null item, so callers test the result instead of asking
// for the item's kind first. It also reaches interfaces such as IFieldObject that an item
// implements beside its base class.
template <class T>
T* textAs(TDesignBoxBaseItem* item)
{
    return dynamic_cast<T*>(item);
}

// Null has two meanings here: the item cannot hold a field, or it can but none is bound. Callers
// treat both as unbound.
TQzBaseField* boundFieldOf(TDesignBoxBaseItem* item)
{
    auto* f = textAs<IFieldObject>(item);
    return f ? f->GetBaseField() : nullptr;
}

TQzTextField* boundTextFieldOf(TDesignBoxBaseItem* item) { return dynamic_cast<TQzTextField*>(boundFieldOf(item)); }

// An unbound item is left alone, so callers may pass any item without checking for a field first.
void writeItemBack(TDesignBoxBaseItem* item)
{
    if (auto* f = textAs<IFieldObject>(item); f && f->GetBaseField())
        f->toField();
}

bool isHeaderItem(TDesignBoxBaseItem* item) { return textAs<TDesignHeaderText>(item) != nullptr; }

// Unlike the cast helpers, this one dereferences the item directly and must not be given null.
bool isOnPage(TDesignBoxBaseItem* item)
{
    return item->Visible() && item->Options().Contains(TItemOption::canSelect);
}

TTextCase fieldTextCase(TDesignTextCase c)
{
    return c == TDesignTextCase::tcUpper ? ttcUpper : c == TDesignTextCase::tcLower ? ttcLower : ttcNone;
}

} // namespace

// ---- sizes ----

TFontSizeStep AlterFontSize(TDesignBox& box, TFieldFontInfo& info, TQzTextField* currentField, int32_t step)
{
    TFontSizeStep r;
    // The guard lives until the function returns, so it spans both the loop over the selection and
    // the twin step after it.
    TDesignBoxUpdateGuard update(box);
    // The information leaves auto size and stretch even when no selected item qualifies below.
    info.SetAutoSize(false);
    info.SetStretch(false);
    for (TDesignBoxBaseItem* item : box.getSelectedItemsArray()) {
        auto* t = textAs<TDesignBoxItemBaseText>(item);
        if (!t || !boundFieldOf(item))
            continue;
        t->SetTextAutoSize(TDesignTextAutoSize::tasNone);
        TQzTextField* tf = boundTextFieldOf(item);
        int32_t size = t->Font().Size();
        if (tf) {
            // For a text field the step starts from the field's fit size, not from the item's font
            // size, and it is read before fitting is switched off. A fit size of 12 with step -2
            // gives 10; a size of 5 with step -2 would give 3 and is held at 4.
            size = tf->GetFitSize();
            tf->SetFitMe(false);
        }
        size = std::max(MinimumFontPoints, size + step);
        t->Font().SetSize(size);
        t->SetFitSize(size);
        if (auto* q = textAs<IQzDesignText>(item)) {
            q->SetSizeToMax(false);
            q->SetOwnFont(false);
        }
        if (tf) {
            tf->SetOwnFont(false);
            tf->GetFont().SetSize(size);
            tf->SetGivenSize(size);
            tf->Altered = true;
            // The information describes one field only, so it follows just when that very field
            // object is among the selected ones.
            if (tf == currentField) {
                info.Font().SetSize(size);
                info.SetGivenSize(size);
                r.CurrentField = true;
            }
        }
        item->Changed();
        r.LastSize = size;
        r.Changed.push_back(item);
    }
    // Twins copy the finished values from the source item rather than adding the step to their own
    // size, so they end up equal even if they differed before.
    TDesignBoxHelper::ReplicateToTwins(box, r.Changed, [](TDesignBox&, TDesignBoxBaseItem* s, TDesignBoxBaseItem* t) {
        auto* a = textAs<TDesignBoxItemBaseText>(s);
        auto* c = textAs<TDesignBoxItemBaseText>(t);
        if (!a || !c)
            return;
        c->SetTextAutoSize(a->TextAutoSize());
        c->Font().SetSize(a->Font().Size());
        c->SetFitSize(a->FitSize());
        if (auto* q = textAs<IQzDesignText>(t))
            q->SetSizeToMax(false);
        t->Changed();
    });
    return r;
}

TDesignBoxItemArray FontAutoSizeOn(TDesignBox& box, TFieldFontInfo& info)
{
    TDesignBoxItemArray changed;
    TDesignBoxUpdateGuard update(box);
    info.SetAutoSize(true);
    for (TDesignBoxBaseItem* item : box.getSelectedItemsArray()) {
        auto* t = textAs<TDesignBoxItemBaseText>(item);
        auto* q = textAs<IQzDesignText>(item);
        // Barcodes are passed over even if they offer both text interfaces, so they keep their
        // size settings and are missing from the returned list.
        if (!t || !q || textAs<TDesignBarCode>(item))
            continue;
        t->SetTextAutoSize(TDesignTextAutoSize::tasNone);
        q->SetSizeToMax(true);
        if (auto* tf = textAs<TDesignTextField>(item)) {
            // Size-to-max is already on at this point, and the fit size is read only after the
            // update. With several text fields selected, the last one leaves its fit size in the
            // information.
            tf->UpdateFontSize();
            info.SetFitSize(t->FitSize());
        }
        // The field fits at the size the item shows.
        writeItemBack(item);
        q->SetOwnFont(info.OwnFont());
        item->Changed();
        changed.push_back(item);
    }
    TDesignBoxHelper::MatchQzFontDetails(box, changed);
    return changed;
}

void FontAutoSizeOff(TDesignBox& box, TFieldFontInfo& info)
{
    // Only the information changes in this method, not the items. The first selected item with a
    // positive fit size and a bound text field supplies the size; if there is none, the fit size
    // already in the information is used. Without auto size the given size stays as it was.
    if (info.AutoSize()) {
        // The size the fitting text shows now.
        for (TDesignBoxBaseItem* item : box.getSelectedItemsArray())
            if (auto* t = textAs<TDesignBoxItemBaseText>(item); t && t->FitSize() > 0 && boundTextFieldOf(item)) {
                info.SetFitSize(t->FitSize());
                break;
            }
        const int32_t fit = info.GetFitSize();
        info.SetGivenSize(fit);
        info.Font().SetSize(fit);
    }
    info.SetAutoSize(false);
    info.SetStretch(false);
}

// ---- colour ----

bool ColourCodingAsks(const TJobSet* job)
{
    // Only colour type 0 asks, while SetFontColour ends a coding of any type.
    return job && job->JobInfo && job->JobInfo->FColourCoded && job->JobInfo->FColourType == 0;
}

TFontColourChange SetFontColour(TDesignBox& box, TJobSet* job, plat::Color colour, TQzTextField* currentField,
                                TFieldFontInfo& info)
{
    TFontColourChange r;
    TDesignBoxUpdateGuard update(box);
    TJobInfo* jobInfo = job ? job->JobInfo : nullptr;
    // This runs over all items on the page, not just the selection, because the coding belongs to
    // the whole job: once its flag is cleared, unselected texts can keep the scheme's look only as
    // their own colours. Headers and items not on the page are skipped. It has to come before the
    // selection loop, so that the chosen colour is laid over the fixed scheme colours and not
    // replaced by them.
    if (jobInfo && jobInfo->FColourCoded) {
        // The scheme's colours stay as each text's own.
        for (TDesignBoxBaseItem* item : box.Items())
            if (auto* t = textAs<TDesignBoxItemBaseText>(item); t && isOnPage(item) && !isHeaderItem(item)) {
                t->FixColourSchemeColours();
                TDesignTextMods mods = t->TextMods();
                mods.Exclude(TDesignTextMod::tmResistorCoding);
                t->SetTextMods(mods);
                t->SetColourCoded(false);
                writeItemBack(item);
            }
        jobInfo->FColourCoded = false;
        jobInfo->Altered = true;
        r.CodingEnded = true;
    }
    for (TDesignBoxBaseItem* item : box.getSelectedItemsArray()) {
        auto* t = textAs<TDesignBoxItemBaseText>(item);
        if (!t || !boundFieldOf(item))
            continue;
        t->Font().SetColor(colour);
        bool background = false;
        plat::Color brush = plat::clNone;
        // Catches items still marked as coded, such as a selected header, which the step above
        // skips. The scheme background is moved into the brush before the mark is removed.
        if (t->ColourCoded()) {
            brush = t->ColourSchemeBG();
            t->Brush().SetColor(brush);
            background = true;
            t->SetColourCoded(false);
            TDesignTextMods mods = t->TextMods();
            mods.Exclude(TDesignTextMod::tmResistorCoding);
            t->SetTextMods(mods);
        }
        if (TQzTextField* tf = boundTextFieldOf(item)) {
            if (background) {
                // The brush is copied, changed and set back, so its other properties survive. A
                // field whose item was not coded here keeps its background.
                plat::Brush b = tf->Brush();
                b.BrushColor = brush;
                tf->SetBrush(b);
                tf->SetBGColor(brush);
            }
            tf->GetFont().FontColor = colour;
            tf->Altered = true;
            if (tf == currentField) {
                info.Font().FontColor = colour;
                r.CurrentField = true;
            }
        }
        item->Changed();
        r.Changed.push_back(item);
    }
    TDesignBoxHelper::ReplicateToTwins(box, r.Changed, [](TDesignBox&, TDesignBoxBaseItem* s, TDesignBoxBaseItem* t) {
        auto* a = textAs<TDesignBoxItemBaseText>(s);
        auto* c = textAs<TDesignBoxItemBaseText>(t);
        if (!a || !c)
            return;
        c->Font().SetColor(a->Font().Color());
        c->SetColourCoded(a->ColourCoded());
        if (!a->ColourCoded()) {
            c->Brush().SetColor(a->Brush().Color());
            c->SetTextMods(a->TextMods());
        }
        t->Changed();
    });
    return r;
}

plat::Color InitialBrushColour(TDesignBox& box)
{
    for (TDesignBoxBaseItem* item : box.getSelectedItemsArray())
        if (TDesignBrush* b = ItemBrush(item); b && b->Color() != plat::clNone && b->Color() != plat::clDefault)
            return b->Color();
    return plat::clBlack;
}

plat::Color InitialPenColour(TDesignBox& box)
{
    for (TDesignBoxBaseItem* item : box.getSelectedItemsArray())
        if (TDesignPen* p = ItemPen(item); p && p->Color() != plat::clNone && p->Color() != plat::clDefault)
            return p->Color();
    return plat::clBlack;
}

plat::Color ThermalPreselection(plat::Color colour) { return colour == plat::clWhite ? plat::clWhite : plat::clBlack; }

// ---- reset, case, marks, default font ----

TResetFont ResetFont(TDesignBox& box, TFieldFontInfo& info, const plat::Font& defaultFont, plat::Color labelColour)
{
    TResetFont r;
    // The default font, auto size and own-font setting go into the information only. The loop
    // below gives the items their brush colour, hint colour and centring.
    info.SetFont(&defaultFont);
    info.SetStretch(false);
    info.SetAutoSize(true);
    info.SetAlignment(TAlignment::taCenter);
    info.SetOwnFont(false);
    TDesignBoxItemArray changed;
    TDesignBoxUpdateGuard update(box);
    for (TDesignBoxBaseItem* item : box.getSelectedItemsArray()) {
        if (TDesignBrush* b = ItemBrush(item))
            b->SetColor(labelColour);
        if (auto* t = textAs<TDesignBoxItemBaseText>(item)) {
            t->SetTextHintColour(plat::RGB(0xD3, 0xD3, 0xD3));
            t->SetAlignment(TAlignment::taCenter);
            t->SetLayout(TTextLayout::tlCenter);
        }
        if (TQzTextField* tf = boundTextFieldOf(item)) {
            tf->SetBGColor(plat::clWhite);
            r.TextField = true;
        }
        // Every selected item counts as changed, including one with neither brush nor text, so
        // Changed equals the size of the selection.
        item->Changed();
        changed.push_back(item);
    }
    TDesignBoxHelper::ReplicateToTwins(box, changed, [](TDesignBox&, TDesignBoxBaseItem* s, TDesignBoxBaseItem* t) {
        TDesignBrush* a = ItemBrush(s);
        TDesignBrush* c = ItemBrush(t);
        if (a && c)
            c->SetColor(a->Color());
        auto* ts = textAs<TDesignBoxItemBaseText>(s);
        auto* tt = textAs<TDesignBoxItemBaseText>(t);
        if (ts && tt) {
            tt->SetTextHintColour(ts->TextHintColour());
            tt->SetAlignment(ts->Alignment());
            tt->SetLayout(ts->Layout());
        }
        TQzTextField* fs = boundTextFieldOf(s);
        // A twin may be bound to the same field object as its source; the field then already has
        // the colour and is not set again.
        if (TQzTextField* ft = boundTextFieldOf(t); fs && ft && ft != fs)
            ft->SetBGColor(fs->BGColor());
        t->Changed();
    });
    r.Changed = int(changed.size());
    return r;
}

int SetTextCase(TDesignBox& box, int textCase)
{
    // Out-of-range input is pulled to the nearest case before the cast: -1 becomes 0 and 7 becomes
    // 2.
    const TDesignTextCase c = TDesignTextCase(std::clamp(textCase, 0, 2));
    TDesignBoxItemArray changed;
    TDesignBoxUpdateGuard update(box);
    for (TDesignBoxBaseItem* item : box.getSelectedItemsArray())
        if (auto* t = textAs<TDesignBoxItemBaseText>(item)) {
            t->SetTextCase(c);
            if (TQzTextField* tf = boundTextFieldOf(item)) {
                tf->SetTextCase(fieldTextCase(c));
                tf->Altered = true;
            }
            changed.push_back(item);
        }
    TDesignBoxHelper::ReplicateToTwins(box, changed, [](TDesignBox&, TDesignBoxBaseItem* s, TDesignBoxBaseItem* t) {
        auto* a = textAs<TDesignBoxItemBaseText>(s);
        if (auto* b = textAs<TDesignBoxItemBaseText>(t); a && b)
            b->SetTextCase(a->TextCase());
    });
    return int(changed.size());
}

int ApplyCharMods(TDesignBox& box, const TPrnRec& rec)
{
    int n = 0;
    TDesignBoxUpdateGuard update(box);
    // Works on the whole page whatever is selected; the result counts the text items visited, not
    // those whose look really changed.
    for (TDesignBoxBaseItem* item : box.Items())
        if (textAs<TDesignBoxItemBaseText>(item) && isOnPage(item)) {
            ApplyPrintCharMods(item, &rec);
            ++n;
        }
    return n;
}

int ApplyDefaultFont(TDesignBox& box, const plat::Font& font)
{
    int n = 0;
    TDesignBoxUpdateGuard update(box);
    for (TDesignBoxBaseItem* item : box.Items()) {
        auto* t = textAs<TDesignBoxItemBaseText>(item);
        auto* q = textAs<IQzDesignText>(item);
        // An own font set on either the item or its field is enough to keep the item out, so both
        // are checked before anything is altered.
        if (!t || !isOnPage(item) || (q && q->GetOwnFont()))
            continue;
        if (TQzTextField* tf = boundTextFieldOf(item); tf && tf->OwnFont())
            continue;
        TQzTextField* tf = boundTextFieldOf(item);
        // The field follows the program's font, not a copy of it.
        if (tf)
            tf->SetFont(&BarcodeDefaultFont());
        // Only the typeface side of the new font is taken over. The size comes from the field's
        // fit size if that is positive, otherwise from the item, and the colour stays the item's.
        // With a 10 point default and a fit size of 14, the text stays at 14.
        TDesignFont f = DesignFontFromField(font);
        f.SetSize(tf && tf->GetFitSize() > 0 ? tf->GetFitSize() : t->Font().Size());
        f.SetColor(t->Font().Color());
        t->SetFont(f);
        // Size-to-max is matched to the field before UpdateFontSize runs, so the update works with
        // the current fitting mode.
        if (tf && q)
            q->SetSizeToMax(tf->FitMe());
        if (auto* df = textAs<TDesignTextField>(item))
            df->UpdateFontSize();
        item->Changed();
        ++n;
    }
    return n;
}

// ---- fixed text and barcode text ----

int SetFixedText(TDesignBox& box, const QString& text, bool& headerChanged)
{
    // Cleared first, so an empty selection or one without a header reports false whatever the
    // caller passed in.
    headerChanged = false;
    TDesignBoxItemArray changed;
    TDesignBoxUpdateGuard update(box);
    for (TDesignBoxBaseItem* item : box.getSelectedItemsArray())
        if (auto* f = textAs<IFixedTextFieldObject>(item)) {
            f->SetFixedText(text);
            // The text must be on the item before it is written back, since the field is filled
            // from the item.
            writeItemBack(item);
            if (isHeaderItem(item))
                headerChanged = true;
            changed.push_back(item);
        }
    TDesignBoxHelper::ReplicateToTwins(box, changed, [](TDesignBox&, TDesignBoxBaseItem* s, TDesignBoxBaseItem* t) {
        auto* a = textAs<IFixedTextFieldObject>(s);
        if (auto* b = textAs<IFixedTextFieldObject>(t); a && b)
            b->SetFixedText(a->GetFixedText());
    });
    return int(changed.size());
}

QString BarcodeLengthText(const QString& text)
{
    // QString counts UTF-16 units, so a character outside the basic plane adds 2 to the number
    // shown.
    return plat::Format(QStringLiteral("%s=%d"), QStringLiteral("Length"), int(text.length()));
}

void FollowTextBelow(bool& textBelow, bool& cutIn, bool textBelowChanged)
{
    // The switch that was just changed wins. Turning text below off takes cut-in off with it;
    // turning cut-in on while text below is off turns text below on. Other combinations are left
    // as they are.
    if (textBelowChanged && !textBelow)
        cutIn = false;
    else if (!textBelowChanged && cutIn && !textBelow)
        textBelow = true;
}

// ---- colour scheme ----

void ApplyColourSchemeToItem(TDesignBoxBaseItem* item, TJobSet* job)
{
    auto* t = textAs<TDesignBoxItemBaseText>(item);
    if (!t || !job || !job->JobInfo || !isOnPage(item) || isHeaderItem(item))
        return;
    const TJobInfo& info = *job->JobInfo;
    const bool coded = info.FColourCoded;
    const int type = info.FColourType;
    TDesignTextMods mods = t->TextMods();
    // Resistor coding belongs to colour type 0 alone, so the mark is removed for other types and
    // for a job without coding. With type 0 the brush also becomes white.
    if (type != 0 || !coded) {
        mods.Exclude(TDesignTextMod::tmResistorCoding);
    } else {
        mods.Include(TDesignTextMod::tmResistorCoding);
        t->Brush().SetColor(plat::clWhite);
    }
    t->SetTextMods(mods);
    t->SetColourScheme(type);
    t->SetColourCoded(coded);
    // Without coding, the item's stored scheme colours and background style are left untouched.
    if (coded) {
        t->SetColourSchemeBG(info.FColourBG);
        t->SetColourSchemeFG(info.FColourFG);
        t->SetTextBackgroundStyle(type != 0 ? TTextBackgroundStyle::tbsFullRect : TTextBackgroundStyle::tbsClear);
    }
    // On a thermal job, text without coding is forced to black on white, replacing whatever
    // colours it had.
    if (job->GetThermal() && !coded) {
        t->Font().SetColor(plat::clBlack);
        t->Brush().SetColor(plat::clWhite);
    }
    t->Changed();
    // Writing back comes last, when the mods, scheme and colours have their final values.
    writeItemBack(item);
}

} // namespace workshop
