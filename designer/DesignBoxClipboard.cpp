/*
 * Moves design items between the box and the system clipboard, within what the clipboard options
 * allow. Copy writes the items as JSON twice, under a private type and as text that may be
 * disguised. Paste tries those two forms in that order, then takes the text as plain lines, and
 * uses an image only when there is no text. Pasted items become the new selection, and the events
 * around both operations receive the items concerned.
 */
#include "designer/DesignBox.h"
#include "designer/DesignBoxJson.h"

#include "designer/DesignBoxCanvas.h"
#include "designer/DesignBoxPicture.h"
#include "designer/DesignBoxRegistry.h"
#include "designer/DesignBoxText.h"
#include "designer/DesignBoxUnits.h"
#include "platform/json/Json.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QRegularExpression>

#include <cmath>
#include <limits>
#include <memory>

namespace {

using Opt = TDesignBoxClipboardOption;

// Marks disguised item text: U+00D0 U+00DF U+00F0 U+00D7.
const QString& clipboardMarker()
{
    static const QString m = QStringLiteral(u"\u00D0\u00DF\u00F0\u00D7");
    return m;
}

QClipboard* systemClipboard()
{
    // Without a GUI application object Qt has no clipboard to give, so callers must be ready for
    // null.
    return qGuiApp ? QGuiApplication::clipboard() : nullptr;
}

// What the clipboard offers to a paste; nothing when pasting is not allowed.
const QMimeData* pasteData(TDesignBoxClipboardOptions options)
{
    if (!options.Contains(Opt::coAllowPaste))
        return nullptr;
    const QClipboard* clipboard = systemClipboard();
    // The data belongs to the clipboard: callers must not delete it, nor keep it beyond the
    // current paste.
    return clipboard ? clipboard->mimeData() : nullptr;
}

// An item of the named class, or of the fallback when that name is not
// registered or makes an item of another kind.
template <class T>
T* createPasteItem(const QString& className, TDesignBox* box)
{
    // An empty name, or an item that is not a T, ends in null, and the caller then makes its own
    // default item. The unique_ptr frees an item of the wrong kind; one that fits is released to
    // the caller.
    std::unique_ptr<TDesignBoxBaseItem> item(className.isEmpty() ? nullptr : CreateDesignItem(className, box));
    if (auto* typed = dynamic_cast<T*>(item.get())) {
        item.release();
        return typed;
    }
    return nullptr;
}

// The items of a pasted JSON value: the value itself when it is an array,
// its "items" when it is an object with them.
const plat::JsonArray* pastedItems(const plat::JsonValue& v)
{
    if (const plat::JsonArray* a = v.toArray())
        return a;
    // Null is the answer for an object without "items", for "items" that is not an array, and for
    // any other value. A pointer that is returned points into v, so v must outlive its use.
    if (const plat::JsonObject* o = v.toObject())
        if (const plat::JsonValue* items = o->find(QStringLiteral("items")))
            return items->toArray();
    return nullptr;
}

} // namespace

QString TDesignBox::ClipboardItemsMimeType()
{
    return QStringLiteral("application/x-quibrel-vextane-design-items");
}

void TDesignBox::Copy()
{
    if (!fClipboardOptions.Contains(Opt::coAllowCopy))
        return;
    const TDesignBoxItemArray selected = getSelectedItemsArray();
    // The handler runs before the JSON is built, so changes it makes to the items are part of what
    // is copied.
    if (BeforeClipboardEvent)
        BeforeClipboardEvent(this, TClipboardOperation::clpCopy, selected);
    // With nothing selected the whole box is copied, as an object instead of an array; pastedItems
    // accepts both shapes.
    const QString json = selected.empty() ? toJsonObject().toJsonString()
                                          : getSelectedItems().SaveToJsonArray(false, false, false).toJsonString();
    // Only the text form is disguised. The marker in front tells Paste that the rest must be
    // inverted back.
    const QString text = fClipboardOptions.Contains(Opt::coObfuscateClipboard)
                             ? clipboardMarker() + InvertChars(json)
                             : json;
    if (QClipboard* clipboard = systemClipboard()) {
        auto* data = new QMimeData;
        data->setData(ClipboardItemsMimeType(), json.toUtf8());
        data->setText(text);
        // The clipboard takes ownership of data here, so it is not deleted.
        clipboard->setMimeData(data);
    }
    if (AfterClipboardEvent)
        AfterClipboardEvent(this, TClipboardOperation::clpCopy, selected);
}

void TDesignBox::Cut()
{
    if (!fClipboardOptions.Contains(Opt::coAllowCut))
        return;
    // The copy has to come first, because it reads the selection that the next line deletes.
    Copy();
    FItems->DeleteSelected();
}

bool TDesignBox::canPaste() const
{
    const QMimeData* data = pasteData(fClipboardOptions);
    if (!data)
        return false;
    // Looks only at the formats on offer and parses nothing, so true does not promise that Paste
    // will succeed. Text counts whatever the text options say, since it may hold item JSON.
    return data->hasFormat(ClipboardItemsMimeType()) || data->hasText()
           || (data->hasImage() && fClipboardOptions.Contains(Opt::coAllowPasteBitmap))
           || (data->hasUrls() && fClipboardOptions.Contains(Opt::coAllowPasteFile));
}

bool TDesignBox::Paste()
{
    const QMimeData* data = pasteData(fClipboardOptions);
    if (!data)
        return false;

    bool result = false;
    // Kept apart from result because JSON without any items makes Paste answer false and still
    // raises the after event, with an empty array.
    bool afterEventDue = false;
    TDesignBoxItemArray pasted;

    // The private form first; a text form that is item JSON (perhaps
    // disguised) when the private form is missing or unreadable.
    const QString text = data->hasText() ? data->text() : QString();
    QStringList candidates;
    if (data->hasFormat(ClipboardItemsMimeType()))
        candidates << QString::fromUtf8(data->data(ClipboardItemsMimeType()));
    // InvertChars undoes itself, so the same call that disguised the text restores it once the
    // marker is cut off.
    candidates << (text.startsWith(clipboardMarker()) ? InvertChars(text.mid(clipboardMarker().size())) : text);
    plat::JsonValue parsed;
    bool isJson = false;
    for (const QString& json : candidates) {
        if (json.isEmpty())
            continue;
        try {
            parsed = dbjson::parseDesignText(json);
            isJson = true;
            break;
        } catch (const plat::Exception&) {
            // not items: the next candidate, else pasted as text
        }
    }

    // Text that parses as JSON never falls through to the plain text branch, even when it holds no
    // items.
    if (isJson) {
        afterEventDue = true;
        if (const plat::JsonArray* items = pastedItems(parsed)) {
            result = true;
            TDesignUpdateBracket bracket(*this);
            // The list owns what it made until the box takes it, so neither a
            // failing element nor an item the handler takes out is lost.
            TDesignBoxBaseItemList list(this, true);
            list.LoadFromJsonArray(*items, 0, 0);
            if (BeforePasteItems)
                BeforePasteItems(this, list);
            // When the handler has emptied the list, the old selection stays.
            if (list.Count() > 0)
                FItems->DeselectAll();
            for (TDesignBoxBaseItem* item : list.asArray()) {
                // Taken out of the owning list before the box gets it, otherwise the list would
                // still own the item when it goes out of scope.
                list.Extract(item);
                item->SetSelected(true);
                item->SetLeftMM(item->LeftMM());
                item->SetTopMM(item->TopMM());
                FItems->Append(item);
                pasted.push_back(item);
            }
        }
    } else if (data->hasText()) {
        // An empty text is a paste of nothing: it still answers true.
        if (!fClipboardOptions.Contains(Opt::coAllowPasteText)
            && !fClipboardOptions.Contains(Opt::coAllowPasteMultiLineText))
            return false;
        result = true;
        afterEventDue = true;
        TDesignUpdateBracket bracket(*this);
        FItems->DeselectAll();
        // The two-character break comes first in the pattern; otherwise a Windows line end would
        // split twice and add an empty line.
        const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
        int32_t y = 5000;
        TDesignBoxItemTextBox* box = nullptr;
        for (const QString& line : lines) {
            if (line.trimmed().isEmpty())
                continue;
            const TPointF e = FCanvas->TextExtent(line);
            // A line becomes its own item when splitting is on or the text is one line. Blank
            // lines count in lines.size(), so "abc" with a line end after it counts as two.
            const bool oneItemPerLine = fClipboardOptions.Contains(Opt::coAllowPasteText)
                                        && (fClipboardOptions.Contains(Opt::coPasteTextSplitLines) || lines.size() == 1);
            if (oneItemPerLine) {
                TDesignBoxItemBaseText* item = createPasteItem<TDesignBoxItemBaseText>(fDefaults->PasteTextClass, this);
                if (!item)
                    item = new TDesignBoxItemText(this);
                item->SetText(line);
                item->SetMuBounds(5000, y, DesignMMToMu(e.x), DesignMMToMu(e.y));
                item->SetSelected(true);
                FItems->Append(item);
                pasted.push_back(item);
                y += int32_t(std::trunc(double(e.y) * 1000)) + 1000;
            } else if (fClipboardOptions.Contains(Opt::coAllowPasteMultiLineText)) {
                // The first line that is not blank makes one box for the whole text; later lines
                // can only widen it.
                if (!box) {
                    box = createPasteItem<TDesignBoxItemTextBox>(fDefaults->PasteTextBoxClass, this);
                    if (!box)
                        box = new TDesignBoxItemTextBox(this);
                    box->SetText(text);
                    box->SetDrawBounds(false);
                    box->SetJustification(TDesignTextJustification::jFull);
                    box->SetTextAutoSize(TDesignTextAutoSize::tasNone);
                    // The height allows for every line, blank ones too, at the height of this
                    // first one: five lines of 4.5 mm give 22500.
                    box->SetMuBounds(5000, y, DesignMMToMu(e.x), DesignMMToMu(double(lines.size()) * e.y));
                    box->SetSelected(true);
                    FItems->Append(box);
                    pasted.push_back(box);
                }
                // Grows the box to the widest line and never shrinks it, so the order of the lines
                // does not matter.
                if (DesignMMToMu(e.x) > box->WidthMu())
                    box->SetMuBounds(box->muPos().x, box->muPos().y, DesignMMToMu(e.x), box->HeightMu());
            }
        }
        // Left until after the loop, because a later line may still have widened the box.
        for (TDesignBoxBaseItem* item : pasted)
            item->SnapshotSize();
    } else if (data->hasImage() && fClipboardOptions.Contains(Opt::coAllowPasteBitmap)) {
        QImage bitmap = qvariant_cast<QImage>(data->imageData());
        // An image that cannot be read as a QImage comes out null; nothing is pasted, the
        // selection stays and no event is raised.
        if (!bitmap.isNull()) {
            result = true;
            afterEventDue = true;
            TDesignUpdateBracket bracket(*this);
            FItems->DeselectAll();
            TDesignBoxItemBaseGraphic* item =
                createPasteItem<TDesignBoxItemBaseGraphic>(fDefaults->PasteBitmapClass, this);
            if (!item)
                item = new TDesignBoxItemPicture(this);
            item->SetMuBounds(5, 5, 0, 0);
            // A zero limit leaves that side free; with both free the bitmap keeps its size.
            const int32_t maxW = fDefaults->MaxGraphicPasteWidth, maxH = fDefaults->MaxGraphicPasteHeight;
            if (maxW > 0 || maxH > 0) {
                const int32_t free = std::numeric_limits<int32_t>::max() / 4;
                // The bitmap itself is fitted, so the bounds below follow the reduced size. A
                // width limit of 800 with no height limit asks for 800 by 536870911, which in
                // effect limits only the width.
                FitBitmapToSize(bitmap, {maxW > 0 ? maxW : free, maxH > 0 ? maxH : free});
            }
            item->SetGraphic(bitmap);
            const int32_t dpi = ScreenPixelsPerInch();
            // The size on the page comes from the pixels at screen resolution: 480 pixels at 96
            // dpi give 127000.
            item->SetMuBounds(5, 5, DesignMMToMu(DesignPixelsToMM(dpi, float(bitmap.width()))),
                              DesignMMToMu(DesignPixelsToMM(dpi, float(bitmap.height()))));
            item->SnapshotSize();
            item->SetLockAspect(true);
            item->SetSelected(true);
            FItems->Append(item);
            pasted.push_back(item);
        }
    }

    // The bracket has closed by now, and the redraw comes before the event, so the handler runs
    // after the paste is complete.
    if (result)
        Redraw(false);
    if (afterEventDue && AfterClipboardEvent)
        AfterClipboardEvent(this, TClipboardOperation::clpPaste, pasted);
    return result;
}
