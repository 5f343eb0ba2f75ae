/*
 * Holds the rules for placing, arranging, dividing, layering, deleting and converting items on a
 * label, apart from the windows that ask for them. Geometry is in micrometres, except where a name
 * says MM. The row functions build on each other: the fields overlapping a label are collected,
 * tested for lying in full-width rows, and then restacked evenly, with the result stored back into
 * the job fields. The question and refusal functions only produce text, and an empty text means
 * there is nothing to ask or refuse.
 */
#include "workshop/model/WorkshopCreation.h"

#include "designer/DesignBox.h"
#include "designitems/DesignBoxHelper.h"
#include "designitems/Design_Ridurado_Interfaces.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Exception.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace workshop {

namespace {

// A cross-cast from the item to one of its interfaces; null when the item is null or lacks the
// interface.
template <class T>
const T* as(const TDesignBoxBaseItem* item)
{
    return dynamic_cast<const T*>(item);
}

} // namespace

// Half the label each way, but no side below the minimum, and centred. A QR code takes the shorter
// side for both: a 60000 x 40000 label gives 30000 x 20000, then 20000 square at (20000, 10000),
// if the minimum is smaller. On a label smaller than the minimum the offsets turn negative and the
// box overhangs evenly.
TMuBox DefaultBarcodeBox(int32_t labelW, int32_t labelH, int symbology)
{
    int32_t w = std::max(labelW / 2, SmallestBarcodeSideMu);
    int32_t h = std::max(labelH / 2, SmallestBarcodeSideMu);
    if (symbology == SymbologyQRCode)
        w = h = std::min(w, h);
    return {(labelW - w) / 2, (labelH - h) / 2, w, h};
}

TSizeMM FixedBarcodeItemSizeMM(int32_t fieldWidthMu, int32_t fieldHeightMu)
{
    // Each side is capped on its own, so a very long field changes its proportions.
    return {std::min(fieldWidthMu / 1000.0, LargestFixedSideMM), std::min(fieldHeightMu / 1000.0, LargestFixedSideMM)};
}

// The ratio is height divided by width; zero or less leaves the item as it is. Width is fitted
// first and height second, since fitting the width sets a new height that may still be too tall:
// 100 x 50 at ratio 0.5 on a 60 x 20 label becomes 60 x 30, then 40 x 20 (with the side limit
// above 60).
TSizeMM FitPictureMM(TSizeMM item, double ratio, TSizeMM label)
{
    if (ratio <= 0)
        return item;
    if (item.Width > label.Width) {
        item.Width = std::min(label.Width, LargestFixedSideMM);
        item.Height = item.Width * ratio;
    }
    if (item.Height > label.Height) {
        item.Height = label.Height;
        item.Width = item.Height / ratio;
    }
    return item;
}

QString SymbologyName(int symbology)
{
    // The position in this table is the symbology number, so the order must stay and the bound of
    // 10 below must follow its length.
    static const char* const names[] = {"Text",    "Code 128", "Code 2 of 5", "Code 3 of 9",     "EAN-13",
                                        "EAN-8",   "QR Code®", "Datamatrix",  "GS1 Data Matrix", "GS1 Code 128"};
    return symbology >= 0 && symbology < 10 ? QString::fromUtf8(names[symbology]) : QString();
}

// ---- rows ----

bool IsArrangedInBrick(const TRect& label, const TRect& item)
{
    const int32_t h = item.Height();
    // A zero-height item divides nothing: it sits in no row.
    if (h <= 0)
        return false;
    // Left edge and width may each differ from the label's by up to 1000 micrometres (1 mm).
    if (std::abs(item.Left - label.Left) > 1000 || std::abs(item.Width() - label.Width()) > 1000)
        return false;
    // The label's height must be close to a whole number of item heights: 30000 over 9900 leaves
    // 300 and passes, while 30000 over 8000 leaves 6000 and fails.
    const int32_t rest = label.Height() % h;
    if (rest < -1000 || rest > 1000)
        return false;
    const int32_t d = item.Top - label.Top;
    if (std::abs(d) <= 1000)
        return true;
    // The distance from the top, in item heights, cut to three decimals. It must be whole or at
    // least 0.98 of the way to the next row: with a height of 10000, an offset of 19900 gives 1.99
    // and passes, 20100 gives 2.01 and fails.
    const double q = std::trunc(double(d) / h * 1000.0) / 1000.0;
    const double frac = q - std::trunc(q);
    return frac == 0.0 || frac * 100.0 >= 98.0;
}

bool IsArrangedInBrick(const TDesignBoxBaseItem* label, const TDesignBoxBaseItem* item)
{
    return label && item && IsArrangedInBrick(label->BoundsRectMu(), item->BoundsRectMu());
}

// Overlap is enough, so a field lying across two labels is returned for both. Hidden items and
// items with no options set are left out.
TDesignBoxItemArray DataFieldsOnLabel(TDesignBox& box, const TDesignBoxBaseItem* label)
{
    TDesignBoxItemArray r;
    if (!label)
        return r;
    const TRect bounds = label->BoundsRectMu();
    for (TDesignBoxBaseItem* i : box.Items())
        if (as<IDynamicFieldObject>(i) && i->Visible() && !i->Options().IsEmpty() &&
            IntersectRect(i->BoundsRectMu(), bounds))
            r.push_back(i);
    return r;
}

bool BrickFieldsArranged(TDesignBox& box, const TDesignBoxBaseItem* label)
{
    const TDesignBoxItemArray fields = DataFieldsOnLabel(box, label);
    // Needed because all_of is true for an empty list, and a label without fields must not count
    // as arranged.
    if (fields.empty())
        return false;
    return std::all_of(fields.begin(), fields.end(),
                       [label](const TDesignBoxBaseItem* i) { return IsArrangedInBrick(label, i); });
}

std::vector<TRect> StackedRows(const TRect& label, int count)
{
    std::vector<TRect> rows;
    if (count <= 0)
        return rows;
    // Whole-number division keeps the rows equal and leaves the remainder free at the bottom: a
    // height of 10000 in 3 rows gives 3333 each, ending at 9999.
    const int32_t h = label.Height() / count;
    for (int i = 0; i < count; ++i)
        rows.push_back({label.Left, label.Top + i * h, label.Right, label.Top + (i + 1) * h});
    return rows;
}

// Only fields already lying in rows are restacked, and for a label with a list index only those
// sharing it; the others stay where they are. The rows are cut by the number of fields found, so
// gaps between them close. Without sorting, the box's item order decides who gets which row.
std::vector<TQzBaseField*> AutoArrange(TDesignBox& box, TDesignBoxBaseItem* label, bool sort)
{
    const auto* data = as<IDataObject>(label);
    TDesignBoxItemArray items;
    for (TDesignBoxBaseItem* i : DataFieldsOnLabel(box, label))
        if (IsArrangedInBrick(label, i) && (!data || as<IDataObject>(i)->GetListIndex() == data->GetListIndex()))
            items.push_back(i);
    if (items.empty())
        return {};
    if (sort)
        std::stable_sort(items.begin(), items.end(), [](TDesignBoxBaseItem* a, TDesignBoxBaseItem* b) {
            // Tops within 0.01 mm count as level, and the left edge then decides.
            if (std::abs(a->TopMM() - b->TopMM()) > 0.01)
                return a->TopMM() < b->TopMM();
            return a->LeftMM() < b->LeftMM();
        });
    const std::vector<TRect> rows = StackedRows(label->BoundsRectMu(), int(items.size()));
    // Lives until the function returns, so it also covers the storing of the geometry.
    TDesignBoxUpdateGuard update(box);
    for (size_t i = 0; i < items.size(); ++i) {
        // A row dictates both width and height, which a locked aspect would contradict; the lock
        // is not put back here.
        if (items[i]->LockAspect())
            items[i]->SetLockAspect(false);
        SetItemMuBounds(items[i], rows[i].Left, rows[i].Top, rows[i].Width(), rows[i].Height());
    }
    // The job fields take the rows, and the same fields on the other labels follow.
    return TDesignBoxHelper::StoreItemGeometry(box, items);
}

// ---- divisions ----

std::vector<TSplitButtonSpec> SplitButtonSpecs(const QString& split1, const QString& split2)
{
    QString all = split1;
    if (!split2.isEmpty())
        all += QLatin1Char(',') + split2;
    const QStringList codes = all.split(QLatin1Char(','));
    std::vector<TSplitButtonSpec> r;
    bool vertical = false;
    for (int i = 0; i < codes.size(); ++i) {
        const QString code = codes[i].trimmed();
        if (code == QLatin1String("99"))
            break;
        if (code.size() < 2 || code.contains(QLatin1Char('0')))
            continue;
        bool okC = false, okR = false;
        const int half = int(code.size() / 2);
        const int columns = code.left(half).toInt(&okC);
        const int rows = code.mid(half).toInt(&okR);
        if (!okC || !okR)
            continue;
        const bool vert = code.at(0) != QLatin1Char('1');
        // The first code not starting with 1 opens the vertical group, which gets its own
        // undivided 1 x 1 button in front.
        if (vert && !vertical) {
            vertical = true;
            r.push_back({QStringLiteral("btnSplit11V%1").arg(i + 1), QStringLiteral("11"), 1, 1, true, true});
        }
        // The name ends in the code's position, counting skipped ones, so a code listed twice gets
        // two names: "11,21" gives btnSplit111, btnSplit11V2 and btnSplit212.
        r.push_back({QStringLiteral("btnSplit%1%2").arg(code).arg(i + 1), code, columns, rows, vert, false});
    }
    return r;
}

QString SplitSizeRefusal(int32_t labelWidthMu, int32_t labelHeightMu, int across, int down, bool checkWidth,
                         bool checkHeight)
{
    // The value shown is millimetres, so the width message says so too.
    if (checkWidth && (across <= 0 || labelWidthMu / across <= 999))
        return plat::Format(QStringLiteral("New width (%3.2Fmm) is smaller than the minimum (%3.2Fmm)"),
                            across > 0 ? labelWidthMu / double(across) / 1000.0 : 0.0, 1.0);
    if (checkHeight && (down <= 0 || labelHeightMu / down <= 999))
        return plat::Format(QStringLiteral("New height (%3.2Fmm) is smaller than the minimum (%3.2Fmm)"),
                            down > 0 ? labelHeightMu / double(down) / 1000.0 : 0.0, 1.0);
    return QString();
}

// Fields out of their rows always lead to a question, worded by whether the division changed.
// Arranged fields are reset without asking, and only when the column count changed; a change of
// rows alone gives No.
TSplitReset SplitResetRule(bool columnsChanged, bool changed, bool arranged)
{
    if (changed)
        return arranged ? (columnsChanged ? TSplitReset::Yes : TSplitReset::No) : TSplitReset::AskChange;
    return arranged ? TSplitReset::No : TSplitReset::AskReset;
}

QString SplitResetQuestion(TSplitReset rule, int columns, int rows, int across, int down)
{
    if (rule == TSplitReset::AskChange)
        return plat::Format(
            QStringLiteral("Do you want to reset the positions of existing data fields when changing from %dx%d to "
                           "%dx%d ?"),
            columns, rows, across, down);
    if (rule == TSplitReset::AskReset)
        return plat::Format(QStringLiteral("Do you want to reset the %d x %d position of data fields ?"), across,
                            down);
    // Yes and No need no question.
    return QString();
}

// ---- layers, deletion, conversion ----

void MoveFieldLayers(TFieldSet* list, const std::vector<TQzBaseField*>& fields, int kind)
{
    switch (kind) {
    case 0: TDesignBoxHelper::BringFieldsToFront(list, fields); break;
    case 1: TDesignBoxHelper::BringFieldsForward(list, fields); break;
    case 2: TDesignBoxHelper::SendFieldsBackward(list, fields); break;
    case 3: TDesignBoxHelper::SendFieldsToBack(list, fields); break;
    default: throw plat::Exception(QStringLiteral("Unknown layer request"));
    }
}

TDeleteLists DeleteLists(const TDesignBoxItemArray& items)
{
    TDeleteLists r;
    for (TDesignBoxBaseItem* i : items) {
        const auto* f = as<IFieldObject>(i);
        TQzBaseField* field = f ? f->GetBaseField() : nullptr;
        // Several items can show the same job field; only the first is kept, so the field is
        // listed and counted once. Items without a field are compared by pointer alone.
        const bool copy = field && std::any_of(r.Items.begin(), r.Items.end(), [field](TDesignBoxBaseItem* o) {
                              const auto* of = as<IFieldObject>(o);
                              return of && of->GetBaseField() == field;
                          });
        if (!copy && std::find(r.Items.begin(), r.Items.end(), i) == r.Items.end())
            r.Items.push_back(i);
    }
    for (TDesignBoxBaseItem* i : r.Items)
        (as<IDynamicFieldObject>(i) ? r.DataFields : r.Others).push_back(i);
    return r;
}

QString DeleteQuestion(int count)
{
    return plat::Format(QStringLiteral("Delete %d item(s)?\r\nWARNING: This action cannot be undone"), count);
}

QString ConvertQuestion(int count, bool barcodes, int target)
{
    const QString noun = barcodes ? (count == 1 ? QStringLiteral("Barcode") : QStringLiteral("Barcodes"))
                                  : (count == 1 ? QStringLiteral("Text Field") : QStringLiteral("Text Fields"));
    // An unknown target yields an empty name in the text; a valid call reads like "Convert 2
    // barcodes to EAN-13?".
    return plat::Format(QStringLiteral("Convert %d %s to %s?"), count, noun.toLower(), SymbologyName(target));
}

std::vector<TBarCodeMenuEntry> BarCodeMenuEntries()
{
    // Same order as the first eight names of SymbologyName, so the index stored in each entry is
    // also its symbology number. It ends the name too: the second entry is mnuTBarCode128Add1.
    static const char* const entries[][2] = {{"Text", "TBarCode"},           {"Code 128", "TBarCode128"},
                                             {"Code 2 of 5", "TBarCode25"},  {"Code 3 of 9", "TBarCode39"},
                                             {"EAN-13", "TBarCodeEAN13"},    {"EAN-8", "TBarCodeEAN8"},
                                             {"QR Code®", "TBarCode2D"},     {"Datamatrix", "TBarCodeDataMatrix"}};
    std::vector<TBarCodeMenuEntry> r;
    for (int i = 0; i < 8; ++i)
        r.push_back({QString::fromUtf8(entries[i][0]) + QStringLiteral("…"),
                     QStringLiteral("mnu%1Add%2").arg(QLatin1String(entries[i][1])).arg(i), i});
    return r;
}

} // namespace workshop
